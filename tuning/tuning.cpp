/*
 * Moves tuning values between the amplifier, the cache in Sys().TunVal and the tuning windows.
 * ReadTune fills the cache, dialogs and pages change it, VerifyTune compares it with fresh reads,
 * and the write operations send it back entry by entry. While TunOnline is 1, an accepted inertia
 * value is also written at once. Most operations run inside Guarded, which turns a run-time error
 * into a message, so callers learn of a failure only through a result or the state left behind.
 * Events can run during an exchange and a page may close, so page data is taken beforehand or the
 * page is held by a QPointer.
 */
#include "tuning/tuning.h"

#include "link/checks.h"
#include "link/dataitem.h"
#include "link/gainprep.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/paratbl.h"
#include "link/runerror.h"
#include "platform/windows.h"
#include "tuning/tunform.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPointer>

#include <vector>

namespace tuning {

using sslink::Sys;

TuningState& Tun() {
    static TuningState s;
    return s;
}

namespace {

// Returns a reference, so assigning to the result changes the shared cache itself.
QString& TuningVal(int entry) {
    return Sys().TunVal[size_t(entry)];
}

// Showing the message can itself raise a run-time error; that one is dropped so that reporting
// never throws a RunError to the caller.
void ShowRunError(const sslink::RunError& e) {
    try {
        sslink::MsgShow("0039", QStringLiteral(" %1").arg(e.number()), 48);
    } catch (const sslink::RunError&) {
    }
}

// Runs `f`; a run-time error becomes message "0039".
template <class F> void Guarded(F&& f) {
    // Only RunError is caught, and whatever is left of f is skipped. A return inside f leaves just
    // f, so callers pass results out through captured variables set to the failure value first.
    try {
        f();
    } catch (const sslink::RunError& e) {
        ShowRunError(e);
    }
}

void Dialog(const QString& name) {
    OpenTuneDialog(name);
}

// The fourth character of `text` as a digit of `base`; -1 when there is
// none or it is no such digit.
int FourthDigit(const QString& text, int base) {
    if (text.size() < 4)
        return -1;
    bool ok = false;
    // With base 16 "000A" gives 10, with base 10 it gives -1; "0105" gives 5 in both.
    const int v = QString(text[3]).toInt(&ok, base);
    return ok ? v : -1;
}

// Data number of the position command filter (entry 19) on the types that
// write the command filters.
constexpr const char* kCmdFilterDataNo = "07";

// On this one model the digits 0 to 3 become the codes 2 to 5, so that the code tests elsewhere
// can use one numbering.
int ModelShift() {
    return Sys().AmpType == 15 && Sys().ModelVariant == 1 ? 2 : 0;
}

// Control-mode code from entry 24, its fourth character read as a decimal
// digit (anything else counts as 0).
int ReadCtlModeDecimal() {
    const QString v = TunRead(24);
    if (v.isEmpty())
        return 0;
    // The -1 of an unreadable digit is raised to 0 before the shift is added: "0003" gives 3, or 5
    // on the shifted model, and "000A" gives 0 or 2.
    return std::max(0, FourthDigit(v, 10)) + ModelShift();
}

bool CheckedBox(QWidget* page) {
    auto* c = qobject_cast<QCheckBox*>(Ctl(page, QStringLiteral("Check1")));
    return c && c->isChecked();
}

void CloseWindow(QWidget* w) {
    if (w)
        platform::WindowUnload(w);
}

// Command-filter entries of control-mode code `code`.
std::vector<int> CmdFilterEntries(int code) {
    // Code 4 and the -1 of types without command filters fall to the default and yield no entries.
    switch (code) {
    case 0:
    case 5:
        return {19, 20};
    case 1:
        return {19, 20, 21, 22, 23};
    case 2:
    case 3:
        return {21, 22, 23};
    default:
        return {};
    }
}

} // namespace

QWidget* Ctl(QWidget* window, const QString& name) {
    if (!window)
        return nullptr;
    return window->findChild<QWidget*>(name);
}

void PicLoad(QWidget* picture, const QString& file) {
    if (!picture)
        return;
    // The file name is remembered even when the file can't be loaded, in which case the pixmap is
    // null and the picture is emptied.
    picture->setProperty("PicFile", file);
    const QPixmap pm(file);
    if (auto* l = qobject_cast<QLabel*>(picture)) {
        l->setPixmap(pm);
    } else if (auto* b = qobject_cast<QAbstractButton*>(picture)) {
        b->setIcon(pm);
        if (!pm.isNull())
            b->setIconSize(pm.size()); // the picture is the button's face
    }
}

bool TypeIn(std::initializer_list<int> types) {
    for (int t : types)
        if (Sys().AmpType == t)
            return true;
    return false;
}

QString TuneModeDigit() {
    const int p = Sys().TunDigitPos;
    const QString& v = TuningVal(2);
    // TunDigitPos counts from 1: position 2 of "0105" gives "1". The callers compare the result
    // with "1", so an empty result counts as a mode in which entry 8 is written.
    if (p < 1 || p > v.size())
        return {};
    return v.mid(p - 1, 1);
}

QString TunRead(int entry) {
    QByteArray fmt, digits;
    return sslink::DataRead("05", sslink::TunNo(entry), fmt, digits);
}

int TunWrite(int entry, const QString& value) {
    return sslink::DataWrite("0", sslink::TunNo(entry), value);
}

bool PlainDecimal(const QString& text) {
    const QString sep = sslink::LocaleSep();
    int digits = 0, seps = 0;
    // The separator is counted only when the character is one, and a second one fails the test:
    // with a point as separator "12.5" passes, "1.2.5" does not, and "." alone fails for want of a
    // digit.
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (QString(c) == sep && ++seps == 1)
            continue;
        else
            return false;
    }
    return digits > 0;
}

QString Fmt01(const QString& text) {
    QLocale loc;
    bool ok = false;
    double v = loc.toDouble(text.trimmed(), &ok);
    if (!ok)
        v = 0;
    return sslink::EntryNumber(v, 1);
}

void ReadTune(bool varGain, int mode, QLabel* label) {
    Q_UNUSED(varGain);
    // The page may close while a reply is awaited.
    QPointer<QLabel> picture(label);
    Guarded([&] {
        Tun().TunChanged = 0;
        const bool unitLike = TypeIn({11, 13});
        struct Read {
            int entry;
            const char* dflt;
        };
        // Each entry is paired with the text cached when its read comes back empty, so a failed
        // read still leaves a usable value. A mode outside the three page modes reads none of
        // them.
        std::vector<Read> reads;
        if (mode == ModeManual1)
            reads = {{8, "0"}, {3, "0"}, {6, "0"}, {7, "0"}};
        else if (mode == ModeManual2)
            reads = {{8, "0"}, {3, "0"}, {5, "0"}, {4, "0"}, {6, "0"}, {7, "0"}};
        else if (mode == ModeAuto && unitLike)
            reads = {{8, "0"}, {2, "0001"}, {25, "0005"}};
        else if (mode == ModeAuto)
            reads = {{8, "0"}, {2, "0105"}};
        for (const Read& r : reads) {
            QString v = TunRead(r.entry);
            if (v.isEmpty())
                v = QString::fromLatin1(r.dflt);
            TuningVal(r.entry) = r.entry == 8 ? Fmt01(v) : v;
        }
        if (mode == ModeAuto) {
            // The level is a hexadecimal digit, but the picture's name carries it as two decimal
            // digits: "0105" gives level 5 and "12m05.bmp", "010A" gives level 10 and "12m10.bmp".
            // A digit that can't be read counts as level 0.
            Tun().TunRespLevel = std::max(0, FourthDigit(TuningVal(unitLike ? 25 : 2), 16));
            PicLoad(
                picture,
                Sys().PicPath +
                    QStringLiteral("12m%1.bmp").arg(Tun().TunRespLevel, 2, 10, QLatin1Char('0')));
        }
        // The code must be set before the gain block is read, which takes it as its argument. It
        // also stays in Sys() to pick the command filters for a later verify or write; -1 picks
        // none.
        Sys().TunMode[0] = TypeIn({10, 12, 15}) ? ReadCtlModeDecimal() : -1;
        sslink::GainBlockRead(Sys().TunMode[0]);
    });
}

void ChkTunePara(int& count, int entry, const QString& cached) {
    const QString now = TunRead(entry);
    // Compared as text, not as numbers, so "0105" and "105" differ. A failed read gives an empty
    // text and counts as a mismatch unless the cached value is empty too.
    if (now == cached)
        return;
    // The last slot stays for the end mark.
    if (count < MismatchSlots - 1) {
        Tun().TunMismatch[size_t(count)] = Sys().TunTbl[size_t(entry)].No.trimmed().toInt();
        ++count;
    }
}

void VerifyTune(bool varGain, int mode) {
    Guarded([&] {
        if (sslink::MsgShow("0098", QString(), 257) != 1)
            return;
        // The longest list is 6 entries of the second manual page, 7 of variable gain, 3 filters
        // and 5 command filters, 21 in all. With the end mark that fills the 22 slots exactly, so
        // a further entry needs a larger MismatchSlots.
        std::vector<int> order;
        if (mode == ModeManual1)
            order = {8, 3, 6, 7};
        else if (mode == ModeManual2)
            order = {8, 3, 4, 5, 6, 7};
        else if (mode == ModeAuto) {
            order = {2, 8};
            if (TypeIn({11, 13}))
                order.push_back(25);
        }
        if (varGain)
            for (int e = 12; e <= 18; ++e)
                order.push_back(e);
        for (int e : {9, 10, 11})
            order.push_back(e);
        if (TypeIn({10, 12, 15}))
            for (int e : CmdFilterEntries(Sys().TunMode[0]))
                order.push_back(e);
        int count = 0;
        for (int e : order)
            ChkTunePara(count, e, TuningVal(e));
        // The list ends at this -1. Slots behind it may still hold numbers from an earlier verify,
        // so a reader must stop here.
        Tun().TunMismatch[size_t(count)] = -1;
        if (count > 0)
            Dialog(QStringLiteral("fuicchi_frm"));
        else
            sslink::MsgShow("0099", QString(), 0);
    });
}

void OnlineToggle(QWidget* page) {
    Guarded([&] {
        TuningState& t = Tun();
        // Taken before any exchange: the page may close while one waits.
        const QString name =
            platform::WindowName(page).isEmpty() ? page->objectName() : platform::WindowName(page);
        const bool vg = CheckedBox(page);
        QWidget* pic = Ctl(page, QStringLiteral("Picture10"));
        QWidget* write = Ctl(page, QStringLiteral("Command8"));
        // Switching off sends nothing to the amplifier; it clears the flag, changes the indicator
        // and gives the write button back.
        if (t.TunOnline != 0) {
            t.TunOnline = 0;
            PicLoad(pic, Sys().PicPath + QStringLiteral("OFF.bmp"));
            if (write)
                write->setEnabled(true);
            return;
        }
        QString group;
        if (name == QLatin1String("tunman1_frm"))
            group = vg ? QStringLiteral("ampprwrtmn11_frm") : QStringLiteral("ampprwrtmn12_frm");
        else if (name == QLatin1String("tunman2_frm"))
            group = vg ? QStringLiteral("ampprwrtmn21_frm") : QStringLiteral("ampprwrtmn22_frm");
        else if (name == QLatin1String("tunreal_frm"))
            group = QStringLiteral("ampprwrtrl2_frm");
        // With control-mode code 4 just the entries 9, 10 and 11 are checked and written, whatever
        // page is open.
        const bool filtersOnly = Sys().TunMode[0] == 4;
        // Switching on writes every value of the page at once: refused, as
        // the write pages refuse it, while one of them was never read (an
        // empty text would reach the amplifier as a refusal or a zero).
        std::vector<int> entries{9, 10, 11};
        // The list covers what the code below will write, including entry 8 where the mode digit
        // calls for it. The false leaves out the extra write of entry 19 that a confirmation page
        // makes; the command filters still come in through the list.
        if (!filtersOnly && !group.isEmpty())
            entries = WriteTuneEntries(group, false);
        else if (!filtersOnly)
            entries =
                TuneModeDigit() != QLatin1String("1") ? std::vector<int>{8} : std::vector<int>{};
        for (int e : entries)
            if (TuningVal(e).isEmpty()) {
                sslink::MsgShow("0381", QString(), 0);
                return;
            }
        // Flag, picture and button are all set before the first write, since the page and its
        // controls may be gone once an exchange has run.
        t.TunOnline = 1;
        PicLoad(pic, Sys().PicPath + QStringLiteral("ON.bmp"));
        if (write)
            write->setEnabled(false);
        if (filtersOnly) {
            for (int e : {9, 10, 11})
                TunWrite(e, TuningVal(e));
            return;
        }
        if (TuneModeDigit() != QLatin1String("1")) {
            TuningVal(8) = Fmt01(TuningVal(8));
            TunWrite(8, TuningVal(8));
        }
        if (!group.isEmpty())
            WriteTunePara(group);
    });
}

// Returns true only when the value has passed the range check and reached the cache; a missing
// box, a refused value or a run-time error leaves it false.
bool ChkInertia(QWidget* window, const QString& boxName) {
    bool accepted = false;
    Guarded([&] {
        auto* box = qobject_cast<QLineEdit*>(Ctl(window, boxName));
        if (!box)
            return;
        QString text = box->text();
        // Plain digits with at most one separator: no exponent, sign or
        // blanks reach the cache (the empty text makes the check refuse).
        if (!sslink::ChkTunRange(8, PlainDecimal(text) ? text : QString())) {
            box->selectAll();
            box->setFocus();
            return;
        }
        // While writing is continuous, "12" becomes "12.0" before it is sent, and the cache keeps
        // that form. Otherwise the cache keeps the text as typed and only the box shows the
        // formatted number; the write operations format it before sending.
        if (Tun().TunOnline == 1) {
            text = Fmt01(text);
            TunWrite(8, text);
        }
        TuningVal(8) = text;
        box->setText(Fmt01(text));
        accepted = true;
    });
    return accepted;
}

void WriteTunePage(QWidget* page, QLabel* label19, int index) {
    if (index == 1) {
        CloseWindow(page);
        return;
    }
    // Index 0 writes and then closes, 1 closes without writing, and other indexes do nothing.
    if (index != 0)
        return;
    // Taken before any exchange: the page may close while one waits.
    const QString name =
        platform::WindowName(page).isEmpty() ? page->objectName() : platform::WindowName(page);
    const bool has19 = label19 && !label19->text().isEmpty();
    QPointer<QWidget> guard(page);
    Guarded([&] {
        if (TypeIn({11, 13})) {
            // The caution is modal and lets events run, so the page is checked again before
            // anything is written.
            ShowWriteCaution();
            if (!guard)
                return;
        }
        if (TuneModeDigit() != QLatin1String("1")) {
            TuningVal(8) = Fmt01(TuningVal(8));
            TunWrite(8, TuningVal(8));
        }
        // This goes by the entry's own table number. WriteTunePara may send the same value again
        // under the fixed data number, when the control-mode code includes entry 19.
        if (TypeIn({10, 12, 15}) && has19)
            TunWrite(19, TuningVal(19));
        WriteTunePara(name);
    });
    // Reached after a run-time error as well, since Guarded swallows it; the page closes either
    // way. If it has already gone, guard is null and nothing happens.
    CloseWindow(guard);
}

namespace {

struct TunWriteItem {
    int entry;
    bool fixed07; // entry 19 by the position command filter's fixed data number
};

// What WriteTunePara writes for `pageName`, in order.
std::vector<TunWriteItem> WriteTuneList(const QString& pageName) {
    std::vector<int> entries;
    if (pageName == QLatin1String("ampprwrtrl2_frm")) {
        entries = {2};
        if (TypeIn({11, 13}))
            entries.push_back(25);
    } else if (pageName == QLatin1String("ampprwrtmn11_frm") ||
               pageName == QLatin1String("ampprwrtmn12_frm")) {
        entries = {3, 6, 7};
    } else if (pageName == QLatin1String("ampprwrtmn21_frm") ||
               pageName == QLatin1String("ampprwrtmn22_frm")) {
        entries = {3, 4, 5, 6, 7};
    }
    if (pageName == QLatin1String("ampprwrtmn11_frm") ||
        pageName == QLatin1String("ampprwrtmn21_frm"))
        for (int e = 12; e <= 18; ++e)
            entries.push_back(e);
    // Every page writes these three, and a name not matched above, such as ampprwrtflt_frm, writes
    // them alone apart from command filters. For ampprwrtmn21_frm on type 10 with code 0 the order
    // is 3 to 7, 12 to 18, 9 to 11, then 19 and 20.
    for (int e : {9, 10, 11})
        entries.push_back(e);
    std::vector<TunWriteItem> list;
    for (int e : entries)
        list.push_back({e, false});
    // The position command filter goes to its fixed data number, the
    // others by their table numbers.
    if (TypeIn({10, 12, 15}))
        for (int e : CmdFilterEntries(Sys().TunMode[0]))
            list.push_back({e, e == 19});
    return list;
}

} // namespace

// Repeats the conditions and order of WriteTunePage without sending anything, so a change to what
// is written there must be made here too. OnlineToggle relies on it to find values that are still
// empty.
std::vector<int> WriteTuneEntries(const QString& pageName, bool has19) {
    std::vector<int> out;
    if (TuneModeDigit() != QLatin1String("1"))
        out.push_back(8);
    if (TypeIn({10, 12, 15}) && has19)
        out.push_back(19);
    for (const TunWriteItem& w : WriteTuneList(pageName))
        out.push_back(w.entry);
    return out;
}

// Has its own Guarded, so a run-time error stops the remaining writes and is reported here, and
// the caller carries on as after a success.
void WriteTunePara(const QString& pageName) {
    Guarded([&] {
        for (const TunWriteItem& w : WriteTuneList(pageName)) {
            if (w.fixed07)
                sslink::DataWrite("0", kCmdFilterDataNo, TuningVal(19));
            else
                TunWrite(w.entry, TuningVal(w.entry));
        }
        // The flag is cleared only after the whole list has been sent, so a run-time error on the
        // way leaves the change marked for the next write.
        if (Tun().TunChanged == 1) {
            sslink::MsgShow("0090", QString(), 0);
            Tun().TunChanged = 0;
        }
    });
}

void ShowParaMoni(bool varGain) {
    Dialog(varGain ? QStringLiteral("ampprmoni1_frm") : QStringLiteral("ampprmoni2_frm"));
}

void ShowChgGain(bool varGain, int mode) {
    Q_UNUSED(varGain);
    Guarded([&] {
        bool full = true;
        for (int e : {12, 13, 14, 16, 17, 18})
            full = full && !TuningVal(e).isEmpty();
        // One empty value among the six is enough to read the whole gain block again. The dialog
        // opens afterwards even if that read failed.
        if (mode != ModeAuto && !full) {
            Sys().TunMode[0] = TypeIn({11, 13}) ? -1 : ReadCtlModeDecimal();
            sslink::GainBlockRead(Sys().TunMode[0]);
        }
    });
    Dialog(QStringLiteral("chggainset_frm"));
}

void ShowCmdFilter() {
    int code = -1; // stays so after a run-time error: no dialog
    Guarded([&] {
        QString v = TunRead(24);
        if (v.isEmpty())
            v = QStringLiteral("0000");
        const int d = FourthDigit(v, 16);
        // The shift is added only to a readable digit; otherwise -1 plus a shift of 2 would give 1
        // and open both dialogs.
        code = d < 0 ? -1 : d + ModelShift();
    });
    if (code == 0 || code == 5) {
        Dialog(QStringLiteral("comflt1_frm"));
    } else if (code == 1) {
        Dialog(QStringLiteral("comflt1_frm"));
        Dialog(QStringLiteral("comflt2_frm"));
    } else if (code == 2 || code == 3) {
        Dialog(QStringLiteral("comflt2_frm"));
    }
}

// True only when entry 1 equals one of the tuning blocks. An empty read gives false without the
// "0118" message, which is kept for a value that was read but doesn't match.
bool ChkParaBlock() {
    bool result = false;
    Guarded([&] {
        const QString v = TunRead(1);
        if (v.isEmpty())
            return;
        for (int b : sslink::TuningBlocks)
            if (v == QLatin1String(sslink::ParaBlockSet[size_t(b)])) {
                result = true;
                return;
            }
        sslink::MsgShow("0118", QString(), 0);
    });
    return result;
}

} // namespace tuning
