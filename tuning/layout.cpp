// Items hidden or disabled by amplifier type, the enable rules between the
// filter check boxes and their lists, and the fill of the parameter
// monitors.
#include "tuning/tuning.h"

#include "link/globals.h"
#include "link/messages.h"
#include "link/runerror.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QStringList>

namespace tuning {

using sslink::Sys;

namespace {

// A name for which Ctl gives null is skipped, so a list may hold items that the page lacks.
void Show(QWidget* w, const QStringList& names, bool visible) {
    for (const QString& n : names)
        if (QWidget* c = Ctl(w, n))
            c->setVisible(visible);
}

void Enable(QWidget* w, const QStringList& names, bool enabled) {
    for (const QString& n : names)
        if (QWidget* c = Ctl(w, n))
            c->setEnabled(enabled);
}

QStringList Elements(const QString& base, std::initializer_list<int> idx) {
    QStringList out;
    for (int i : idx)
        out << QStringLiteral("%1(%2)").arg(base).arg(i);
    return out;
}

// Names the labels that SetTuneLayout hides on types 11, 13 and 14. The numbering depends on the
// window: on `ampprwrtmn21_frm` the last group has index 5 in place of 3, and a window not tested
// here takes the second set.
QStringList CmdFilterBlock(const QString& window) {
    if (window == QLatin1String("ampprwrtmn11_frm") ||
        window == QLatin1String("ampprwrtmn21_frm")) {
        QStringList b{QStringLiteral("Label8")};
        for (const char* n : {"Label9", "Label10", "Label11"})
            b << Elements(QLatin1String(n), {0, 1, 2, 3, 4});
        b << (window == QLatin1String("ampprwrtmn11_frm")
                  ? Elements(QStringLiteral("Label12"), {0, 1, 2, 3, 4})
                  : Elements(QStringLiteral("Label12"), {0, 1, 2, 4, 5}));
        return b;
    }
    QStringList b{QStringLiteral("Label2")};
    for (const char* n : {"Label5", "Label8", "Label9", "Label10"})
        b << Elements(QLatin1String(n), {0, 1, 2, 3, 4});
    return b;
}

const QStringList& Filter2Row() {
    static const QStringList r{QStringLiteral("Label3(1)"), QStringLiteral("Label3(3)"),
                               QStringLiteral("Label6(19)")};
    return r;
}

bool IsChecked(QWidget* w, const char* name) {
    auto* c = qobject_cast<QCheckBox*>(Ctl(w, QLatin1String(name)));
    return c && c->isChecked();
}

// A box set by program runs its own rule, as a click would.
void Uncheck(QWidget* w, const char* name) {
    // The box is cleared before its rule runs, so that rule takes its off branch, and a box that
    // is already off starts nothing. This ends the mutual calls between Uncheck and the enable
    // rules: Check2 clears Check4, whose off branch clears Check5, and Check5 has no rule.
    auto* c = qobject_cast<QCheckBox*>(Ctl(w, QLatin1String(name)));
    if (c && c->isChecked()) {
        c->setChecked(false);
        FltChkRule(w, QLatin1String(name));
    }
}

void En(QWidget* w, std::initializer_list<const char*> names, bool on) {
    for (const char* n : names)
        if (QWidget* c = Ctl(w, QLatin1String(n)))
            c->setEnabled(on);
}

} // namespace

// Fits a page, known by its object name, to the amplifier type. It only hides and disables;
// nothing is shown or enabled again here, so a later call for another type does not bring items
// back.
void SetTuneLayout(QWidget* w) {
    if (!w)
        return;
    const QString name = w->objectName();
    const bool unitLike = TypeIn({11, 13});
    const bool t14 = TypeIn({14});
    const bool axis = TypeIn({10, 12, 15});
    const bool writePage = name.startsWith(QLatin1String("ampprwrtmn"));
    if (name == QLatin1String("tunman1_frm") || name == QLatin1String("tunman2_frm") ||
        name == QLatin1String("tunreal_frm")) {
        if (unitLike || t14)
            Enable(w, {QStringLiteral("Command14")}, false);
        if (unitLike && name != QLatin1String("tunreal_frm"))
            Show(w,
                 {QStringLiteral("Check1"),
                  name == QLatin1String("tunman1_frm") ? QStringLiteral("Label20")
                                                       : QStringLiteral("Label28"),
                  QStringLiteral("Command2")},
                 false);
    } else if (writePage || name == QLatin1String("ampprwrtrl2_frm")) {
        if (unitLike || t14)
            Show(w, CmdFilterBlock(name), false);
        if (unitLike)
            Show(w, Filter2Row(), false);
        if (name == QLatin1String("ampprwrtrl2_frm") && (axis || t14))
            Show(w, Elements(QStringLiteral("Label20"), {0, 1, 2, 3}), false);
    } else if (name == QLatin1String("fltset_frm")) {
        // Hiding is separate from enabling: FltEnable2 may still enable Check3 and its lists on
        // these types, and they stay hidden.
        if (unitLike)
            Show(w,
                 {QStringLiteral("Check3"), QStringLiteral("Picture5"), QStringLiteral("Label5"),
                  QStringLiteral("Combo5"), QStringLiteral("Label13"), QStringLiteral("Label4"),
                  QStringLiteral("Combo6"), QStringLiteral("Label14")},
                 false);
    }
    // The amplifier estimates the ratio itself in auto-tuning mode 1.
    if (name == QLatin1String("ampprwrtrl2_frm") && TuneModeDigit() == QLatin1String("1"))
        Enable(w,
               {QStringLiteral("Label1(0)"), QStringLiteral("Label1(6)"),
                QStringLiteral("Label6(1)"), QStringLiteral("Label1(18)")},
               false);
}

// Runs the rule of the box named `check`, after its state has changed. On types 10, 12, 14 and 15
// Check2 and Check4 exclude each other, on 11 and 13 Check3 and Check4 do. On other types nothing
// happens.
void FltChkRule(QWidget* w, const QString& check) {
    if (TypeIn({10, 12, 14, 15}))
        FltEnable1(w, check);
    else if (TypeIn({11, 13}))
        FltEnable2(w, check);
}

// The box just switched on wins: Check2 clears Check4 and the reverse, but the loser stays enabled
// so that one click changes over. If both are on and the rules run in the order Check2, Check3,
// Check4, then Check2 wins, because its rule clears Check4 before Check4 has its turn.
void FltEnable1(QWidget* w, const QString& check) {
    const bool on = IsChecked(w, check.toLatin1().constData());
    if (check == QLatin1String("Check2")) {
        if (!on) {
            En(w, {"Combo3", "Combo4"}, false);
            return;
        }
        En(w, {"Combo3", "Combo4", "Check3"}, true);
        // The other filter's lists are opened only if its box is on; enabling the box alone must
        // not make them usable.
        if (IsChecked(w, "Check3"))
            En(w, {"Combo5", "Combo6"}, true);
        Uncheck(w, "Check4");
        // Uncheck does nothing if Check4 was already off, so the items that depend on it are
        // closed here whatever their state was.
        En(w, {"Combo2"}, false);
        Uncheck(w, "Check5");
        En(w, {"Check5"}, false);
    } else if (check == QLatin1String("Check3")) {
        if (!on) {
            En(w, {"Combo5", "Combo6"}, false);
            return;
        }
        En(w, {"Combo5", "Combo6", "Check2"}, true);
        if (IsChecked(w, "Check2"))
            En(w, {"Combo3", "Combo4"}, true);
        En(w, {"Check4"}, true);
        if (IsChecked(w, "Check4"))
            En(w, {"Combo2", "Check5"}, true);
    } else if (check == QLatin1String("Check4")) {
        if (!on) {
            En(w, {"Combo2", "Check5"}, false);
            // Disabling a box keeps its check mark, so Check5 is cleared as well and cannot stay
            // on without Check4.
            Uncheck(w, "Check5");
            return;
        }
        En(w, {"Combo2", "Check5"}, true);
        Uncheck(w, "Check2");
        En(w, {"Combo3", "Combo4"}, false);
        En(w, {"Check3"}, true);
        if (IsChecked(w, "Check3"))
            En(w, {"Combo5", "Combo6"}, true);
    }
}

// Here Check2 may be on together with either of the others. With Check2 and Check4 on, switching
// on Check3 clears Check4 and Check5 and disables Combo2, while Check2 keeps Combo3 and Combo4
// usable.
void FltEnable2(QWidget* w, const QString& check) {
    const bool on = IsChecked(w, check.toLatin1().constData());
    if (check == QLatin1String("Check2")) {
        if (!on) {
            En(w, {"Combo3", "Combo4"}, false);
            return;
        }
        En(w, {"Combo3", "Combo4", "Check3"}, true);
        if (IsChecked(w, "Check3"))
            En(w, {"Combo5", "Combo6"}, true);
        En(w, {"Check4"}, true);
        if (IsChecked(w, "Check4"))
            En(w, {"Combo2", "Check5"}, true);
    } else if (check == QLatin1String("Check3")) {
        if (!on) {
            En(w, {"Combo5", "Combo6"}, false);
            return;
        }
        En(w, {"Combo5", "Combo6", "Check2"}, true);
        if (IsChecked(w, "Check2"))
            En(w, {"Combo3", "Combo4"}, true);
        Uncheck(w, "Check4");
        En(w, {"Combo2"}, false);
        Uncheck(w, "Check5");
        En(w, {"Check5"}, false);
    } else if (check == QLatin1String("Check4")) {
        if (!on) {
            En(w, {"Combo2", "Check5"}, false);
            Uncheck(w, "Check5");
            return;
        }
        En(w, {"Combo2", "Check5", "Check2"}, true);
        if (IsChecked(w, "Check2"))
            En(w, {"Combo3", "Combo4"}, true);
        Uncheck(w, "Check3");
        En(w, {"Combo5", "Combo6"}, false);
    }
}

// Reads one entry into `label`, an empty reply as 0. False means that the window is gone or
// closing and the caller must stop without touching it. `closing` is a reference so that a change
// made during the read is seen.
bool MoniOnePara(int entry, const QString& label, QWidget* window, const int& closing) {
    // Tested before `closing`, which can be a member of the window itself and must not be read
    // once the window is destroyed.
    QPointer<QWidget> guard(window);
    const QString v = TunRead(entry);
    // The window may have been closed while the reply was awaited.
    if (!guard || closing == 1)
        return false;
    if (auto* l = qobject_cast<QLabel*>(Ctl(window, label)))
        l->setText(v.isEmpty() ? QStringLiteral("0") : v);
    return true;
}

void MoniTunePara(QWidget* window, const int& closing) {
    QPointer<QWidget> guard(window);
    QLocale loc;
    auto text = [&](const char* name) -> QString {
        auto* l = qobject_cast<QLabel*>(Ctl(window, QLatin1String(name)));
        return l ? l->text() : QString();
    };
    auto set = [&](const char* name, const QString& t) {
        if (auto* l = qobject_cast<QLabel*>(Ctl(window, QLatin1String(name))))
            l->setText(t);
    };
    auto num = [&](const char* name) { return loc.toDouble(text(name)); };
    try {
        // The same test as for SpeedLayout in ampprmoni_frm::Form_Load, which sets the captions;
        // if the two differ, values stand beside the wrong names.
        const bool reduced =
            Sys().TunMode[0] == 2 && !(Sys().AmpType == 15 && Sys().ModelVariant == 1);
        if (!MoniOnePara(8, QStringLiteral("Label6"), window, closing))
            return;
        set("Label6", Fmt01(text("Label6")));
        // The reduced layout leaves out entry 3, so entry 4 moves up to Label7 and entry 7 to
        // Label10, and Label11 is emptied below.
        const std::vector<int> gains =
            reduced ? std::vector<int>{4, 5, 6, 7} : std::vector<int>{3, 4, 5, 6, 7};
        const char* labels[] = {"Label7", "Label8", "Label9", "Label10", "Label11"};
        for (size_t i = 0; i < gains.size(); ++i)
            if (!MoniOnePara(gains[i], QLatin1String(labels[i]), window, closing))
                return;
        if (reduced)
            set("Label11", QString());
        if (!guard || window->objectName() != QLatin1String("ampprmoni1_frm"))
            return;
        if (!MoniOnePara(12, QStringLiteral("Label12"), window, closing))
            return;
        set("Label12", Fmt01(text("Label12")));
        for (int e : {13, 14, 15})
            if (!MoniOnePara(e, QStringLiteral("Label%1").arg(e), window, closing))
                return;
        // "0.0": no group separator, whatever the product's size.
        QLocale plain = loc;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        // Percent ratio times gain, both taken from the label texts: 150 and 40 give 60.0. The
        // gain's label shifts with the layout but its entry does not: ratio 13 goes with entry 4,
        // 14 with entry 6, 15 with entry 7.
        auto prod = [&](const char* ratio, const char* gain) {
            return plain.toString(num(ratio) * num(gain) / 100.0, 'f', 1);
        };
        set("Label18", prod("Label12", "Label6"));
        set("Label19", prod("Label13", reduced ? "Label7" : "Label8"));
        set("Label20", prod("Label14", reduced ? "Label9" : "Label10"));
        set("Label21", prod("Label15", reduced ? "Label10" : "Label11"));
    } catch (const sslink::RunError& e) {
        // The message can raise a RunError of its own; it is dropped so that it does not leave a
        // pass started by the timer or by activation.
        try {
            sslink::MsgShow("0039", QStringLiteral(" %1").arg(e.number()), 48);
        } catch (const sslink::RunError&) {
        }
    }
}

} // namespace tuning
