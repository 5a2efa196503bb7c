/*
 * Builds and runs the small tuning dialogs, all from one class whose behaviour is chosen by the
 * form name it is given. The constructor creates the named controls and fills ValueLabel, the map
 * from tuning entry to control; Form_Load then loads the title, copies the cached values of
 * Sys().TunVal into those controls and applies the layout. Buttons end in Command1_Click, which
 * writes entries, checks and stores edited boxes, or just closes. The monitors instead refill
 * themselves from a one-second timer that starts when the window is shown. OpenTuneDialog performs
 * construction and loading in that order, and InstallDialogHooks lets the shared tuning operations
 * open these windows.
 */
#include "tuning/tundialogs.h"

#include "link/checks.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "mainwin/mdimain.h"
#include "mainwin/version.h"
#include "tuning/tuning.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

namespace tuning {

using sslink::Sys;

namespace {

// The filter write page ampprwrtflt_frm does not match here, so Build and Command1_Click give it
// branches of their own.
bool IsWritePage(const QString& n) {
    return n.startsWith(QLatin1String("ampprwrtmn")) || n == QLatin1String("ampprwrtrl2_frm");
}
bool IsMonitor(const QString& n) {
    return n == QLatin1String("ampprmoni1_frm") || n == QLatin1String("ampprmoni2_frm");
}

// Both ends are included: base "Label9" with 0 and 5 gives six names, Label9(0) to Label9(5).
QStringList Elements(const QString& base, int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QStringLiteral("%1(%2)").arg(base).arg(i);
    return out;
}

// Entries a write page lists, in the order shown: the gains its OK writes
// (the load inertia ratio first), the filters, the command filter and the
// variable gains.
std::vector<int> WritePageRows(const QString& n) {
    if (n == QLatin1String("ampprwrtrl2_frm"))
        return {2, 8, 25, 9, 10, 11, 19};
    if (n == QLatin1String("ampprwrtflt_frm"))
        return {9, 10, 11};
    // The list is put together from the name. ampprwrtmn11_frm gives 8, 3, 6, 7, 9, 10, 11, 19 and
    // then 12 to 18; ampprwrtmn22_frm gives 8, 3, 4, 5, 6, 7, 9, 10, 11, 19. Names starting with
    // ampprwrtmn1 leave out 4 and 5, and those ending in 1_frm add the variable gains.
    const bool manual1 = n.startsWith(QLatin1String("ampprwrtmn1"));
    std::vector<int> rows{8, 3};
    if (!manual1)
        rows.insert(rows.end(), {4, 5});
    rows.insert(rows.end(), {6, 7, 9, 10, 11, 19});
    if (n.endsWith(QLatin1String("1_frm")))
        for (int e = 12; e <= 18; ++e)
            rows.push_back(e);
    return rows;
}

// Value label of each listed entry. Entry 19 sits in `Label6(21)` (pages
// with variable gain) or `Label6(7)`; filter 2 in the filter-2 row's
// `Label6(19)`; the ratio in the inertia row's `Label6(1)`.
std::map<int, QString> WritePageLabels(const QString& n) {
    auto l6 = [](int i) { return QStringLiteral("Label6(%1)").arg(i); };
    if (n == QLatin1String("ampprwrtflt_frm"))
        return {{9, l6(0)}, {10, l6(1)}, {11, l6(2)}};
    const bool varGain =
        n == QLatin1String("ampprwrtmn11_frm") || n == QLatin1String("ampprwrtmn21_frm");
    // Entries 2 and 3 both lead to Label6(2), which works because no page lists both. A new entry
    // in WritePageRows needs a branch here, otherwise its value label gets an empty name. The map
    // is sorted by entry, so the order on screen comes from WritePageRows and not from this map.
    std::map<int, QString> m;
    for (int e : WritePageRows(n)) {
        if (e == 2)
            m[e] = l6(2);
        else if (e == 8)
            m[e] = l6(1);
        else if (e >= 3 && e <= 7)
            m[e] = l6(e - 1); // 2 to 6
        else if (e >= 9 && e <= 11)
            m[e] = l6(e + 9); // 18 to 20
        else if (e >= 12 && e <= 18)
            m[e] = l6(e - 2); // 10 to 16
        else if (e == 19)
            m[e] = l6(varGain ? 21 : 7);
        else if (e == 25)
            m[e] = QStringLiteral("Label20(2)");
    }
    return m;
}

// The number, name and unit labels of a row that has its own in the page's
// layout rules: the filter-2 row, and on the auto-tuning page the inertia
// and the response-setting rows.
std::array<QString, 3> RowLabels(const QString& page, int entry) {
    // The filter write page keeps the general names for entry 10, so its row is CaptionNo(10),
    // CaptionName(10) and CaptionUnit(10).
    if (entry == 10 && page != QLatin1String("ampprwrtflt_frm"))
        return {QStringLiteral("Label3(1)"), QStringLiteral("Label3(3)"),
                QStringLiteral("CaptionUnit(10)")};
    if (page == QLatin1String("ampprwrtrl2_frm") && entry == 8)
        return {QStringLiteral("Label1(0)"), QStringLiteral("Label1(6)"),
                QStringLiteral("Label1(18)")};
    if (page == QLatin1String("ampprwrtrl2_frm") && entry == 25)
        return {QStringLiteral("Label20(0)"), QStringLiteral("Label20(1)"),
                QStringLiteral("Label20(3)")};
    return {QStringLiteral("CaptionNo(%1)").arg(entry), QStringLiteral("CaptionName(%1)").arg(entry),
            QStringLiteral("CaptionUnit(%1)").arg(entry)};
}

// Number, name and unit of the parameter behind tuning entry `entry`, from
// the parameter definition file; empty texts where there is none.
struct EntryCaption {
    QString no, name, unit;
};
// The parameter number from the tuning table is also the record index in the file: records are 71
// bytes long, so number 12 starts at byte 852. If the number is not numeric or the file cannot be
// read, the number text is still returned and only name and unit stay empty.
EntryCaption CaptionOf(int entry) {
    constexpr qint64 kDefRecLen = 71;
    EntryCaption c;
    const auto& tbl = Sys().TunTbl;
    if (entry < 1 || size_t(entry) >= tbl.size())
        return c;
    c.no = tbl[size_t(entry)].No.trimmed();
    bool ok = false;
    const int no = c.no.toInt(&ok);
    QFile f(sslink::Link().SysPath + Sys().ParaDefFile);
    if (!ok || no < 0 || !f.open(QIODevice::ReadOnly) || !f.seek(no * kDefRecLen))
        return c;
    const QByteArray rec = f.read(kDefRecLen);
    // Name and unit take bytes 6 to 34 and 35 to 49, so 50 bytes are enough. A shorter read, as at
    // the end of the file, leaves both empty.
    if (rec.size() >= 50) {
        c.name = QString::fromLatin1(rec.mid(6, 29)).trimmed();
        c.unit = QString::fromLatin1(rec.mid(35, 15)).trimmed();
    }
    return c;
}

// Showing the message can itself raise a RunError. It is swallowed here because the callers are
// already inside their own catch blocks, and a second error would escape from them.
void ShowRunError(const sslink::RunError& e) {
    try {
        sslink::MsgShow("0039", QStringLiteral(" %1").arg(e.number()), 48);
    } catch (const sslink::RunError&) {
    }
}

} // namespace

tundlg_frm::tundlg_frm(const QString& name, QWidget* parent)
    : platform::Form<QWidget>(parent), name_(name) {
    setObjectName(name);
    // The grid has to exist before Build runs, because the Add helpers place their controls
    // through layout().
    auto* grid = new QGridLayout(this);
    Build();
    // The buttons in a row of their own under everything else.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (int i = 0; i < 2; ++i) {
        if (IsMonitor(name_) && i == 1)
            break;
        auto* b = new QPushButton(this);
        b->setObjectName(IsMonitor(name_) ? QStringLiteral("Command1")
                                          : QStringLiteral("Command1(%1)").arg(i));
        // A monitor has a single button, named Command1 without an index and captioned with
        // BtnText[3]. The other dialogs get Command1(0) with BtnText[1] and Command1(1) with
        // BtnText[2].
        b->setText(Sys().BtnText[size_t(IsMonitor(name_) ? 3 : i + 1)]);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    // rowCount() is read after Build, so the buttons land below whatever rows it made; the column
    // span of -1 stretches them to the right edge.
    grid->addLayout(buttons, grid->rowCount(), 0, 1, -1);
}

void tundlg_frm::AddLabel(const QString& n) {
    if (findChild<QWidget*>(n))
        return;
    auto* l = new QLabel(this);
    l->setObjectName(n);
    layout()->addWidget(l);
}

void tundlg_frm::AddBox(const QString& n) {
    auto* b = new QLineEdit(this);
    b->setObjectName(n);
    layout()->addWidget(b);
}

// clicked is emitted for the user's clicks but not for setChecked, so a state set by code does not
// run the rule. Form_Load therefore calls FltChkRule itself for the starting state.
void tundlg_frm::AddCheck(const QString& n) {
    auto* c = new QCheckBox(this);
    c->setObjectName(n);
    layout()->addWidget(c);
    connect(c, &QCheckBox::clicked, this, [this, n] { FltChkRule(this, n); });
}

void tundlg_frm::AddCombo(const QString& n) {
    auto* c = new QComboBox(this);
    c->setObjectName(n);
    layout()->addWidget(c);
}

// ValueLabel must be filled before this runs: the lookup with [] would otherwise insert an empty
// name for the entry. The names kept in Captions are what ShowCaptions and SyncCaptions work from
// later.
void tundlg_frm::AddValueRows() {
    auto* grid = static_cast<QGridLayout*>(layout());
    for (int e : WritePageRows(name_)) {
        const std::array<QString, 3> cap = RowLabels(name_, e);
        const int row = grid->rowCount();
        for (int k = 0; k < 3; ++k) {
            auto* l = new QLabel(this);
            l->setObjectName(cap[size_t(k)]);
            // Number and name go to columns 0 and 1 and the unit to column 3, which leaves column
            // 2 for the value.
            grid->addWidget(l, row, k < 2 ? k : 3);
        }
        auto* v = new QLabel(this);
        v->setObjectName(ValueLabel[e]);
        v->setMinimumWidth(v->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
        grid->addWidget(v, row, 2, Qt::AlignRight);
        Captions[e] = cap;
    }
}

// A name that already exists is left alone, so a placeholder never doubles a real control. The
// labels are children of one zero-sized widget outside the grid; findChild searches through all
// levels and still finds them from the dialog.
void tundlg_frm::AddPlaceholder(const QString& n) {
    if (findChild<QWidget*>(n))
        return;
    // Controls the layout rules address that this page shows nothing in:
    // they take no room.
    if (!placeholders_) {
        placeholders_ = new QWidget(this);
        placeholders_->setFixedSize(0, 0);
    }
    auto* l = new QLabel(placeholders_);
    l->setObjectName(n);
}

// Fills the rows from the parameter definition file, then matches their visibility to the values.
// It has to come after SetTuneLayout, since SyncCaptions copies the state the value labels have at
// that moment.
void tundlg_frm::ShowCaptions() {
    for (const auto& [e, cap] : Captions) {
        const EntryCaption c = CaptionOf(e);
        const QString text[3] = {c.no, c.name, c.unit};
        for (int k = 0; k < 3; ++k)
            if (auto* l = findChild<QLabel*>(cap[size_t(k)]))
                l->setText(text[k]);
    }
    SyncCaptions();
}

void tundlg_frm::SyncCaptions() {
    // A row's labels are shown exactly when its value is.
    for (const auto& [e, cap] : Captions) {
        // isHidden() is used and not isVisible(), because this first runs before the dialog is on
        // screen, when isVisible() is false for every child. isHidden() tells only whether the
        // label itself was hidden.
        auto* v = findChild<QLabel*>(ValueLabel[e]);
        for (const QString& n : cap)
            if (auto* l = findChild<QLabel*>(n); l && v)
                l->setVisible(!v->isHidden());
    }
}

// Creates the controls by form name and fills ValueLabel where the dialog shows or edits cached
// entries. The object names matter: later steps find the controls by name, and a misspelt one is
// mostly skipped without a message.
void tundlg_frm::Build() {
    if (IsWritePage(name_)) {
        ValueLabel = WritePageLabels(name_);
        AddValueRows();
        // The command-filter block the type layout hides.
        if (name_ == QLatin1String("ampprwrtmn11_frm") ||
            name_ == QLatin1String("ampprwrtmn21_frm")) {
            AddPlaceholder(QStringLiteral("Label8"));
            for (const char* b : {"Label9", "Label10", "Label11", "Label12"})
                for (const QString& n : Elements(QLatin1String(b), 0, 5))
                    AddPlaceholder(n);
        } else {
            AddPlaceholder(QStringLiteral("Label2"));
            for (const char* b : {"Label5", "Label8", "Label9", "Label10"})
                for (const QString& n : Elements(QLatin1String(b), 0, 4))
                    AddPlaceholder(n);
        }
    } else if (name_ == QLatin1String("ampprwrtflt_frm")) {
        ValueLabel = WritePageLabels(name_);
        AddValueRows();
    } else if (IsMonitor(name_)) {
        // The first monitor gets Label6 to Label21, the second Label6 to Label11.
        const int last = name_ == QLatin1String("ampprmoni1_frm") ? 21 : 11;
        for (int i = 6; i <= last; ++i)
            AddLabel(QStringLiteral("Label%1").arg(i));
        Timer1 = new QTimer(this);
        Timer1->setObjectName(QStringLiteral("Timer1"));
        // The timer is only prepared here; showEvent starts it after a first fill.
        Timer1->setInterval(1000);
        connect(Timer1, &QTimer::timeout, this, &tundlg_frm::Timer1_Timer);
    } else if (name_ == QLatin1String("chggainset_frm")) {
        for (int e = 12; e <= 18; ++e) {
            // Entry 12 is edited in Text1(0) and entry 18 in Text1(6).
            ValueLabel[e] = QStringLiteral("Text1(%1)").arg(e - 12);
            AddBox(ValueLabel[e]);
        }
    } else if (name_ == QLatin1String("comflt1_frm")) {
        ValueLabel = {{19, QStringLiteral("Text1(0)")}, {20, QStringLiteral("Text1(1)")}};
        for (const auto& [e, n] : ValueLabel)
            AddBox(n);
    } else if (name_ == QLatin1String("comflt2_frm")) {
        ValueLabel = {{21, QStringLiteral("Text1(0)")},
                      {22, QStringLiteral("Text1(1)")},
                      {23, QStringLiteral("Text1(2)")}};
        for (const auto& [e, n] : ValueLabel)
            AddBox(n);
    } else if (name_ == QLatin1String("fltset_frm")) {
        for (const char* c : {"Check2", "Check3", "Check4", "Check5"})
            AddCheck(QLatin1String(c));
        for (const char* c : {"Combo2", "Combo3", "Combo4", "Combo5", "Combo6"})
            AddCombo(QLatin1String(c));
        for (const char* l : {"Picture5", "Label4", "Label5", "Label13", "Label14"})
            AddLabel(QLatin1String(l));
    } else if (name_ == QLatin1String("fuicchi_frm")) {
        auto* g = new QTableWidget(0, 3, this);
        g->setObjectName(QStringLiteral("Grid1"));
        layout()->addWidget(g);
    }
}

QLabel* tundlg_frm::LabelNamed(const QString& n) const {
    return findChild<QLabel*>(n);
}

// Returns false only when the texts fail to load, and the dialog is then not opened. A RunError in
// any later step is reported and the result is still true, so the dialog opens with what was
// filled up to then.
bool tundlg_frm::Form_Load() {
    try {
        sslink::SetFormFont(this, 0);
        static const std::map<QString, std::pair<const char*, const char*>> keys{
            {"ampprmoni1_frm", {"6901", "70"}},   {"ampprmoni2_frm", {"7001", "71"}},
            {"ampprwrtflt_frm", {"7101", "72"}},  {"ampprwrtmn11_frm", {"7201", "73"}},
            {"ampprwrtmn12_frm", {"7301", "74"}}, {"ampprwrtmn21_frm", {"7401", "75"}},
            {"ampprwrtmn22_frm", {"7501", "76"}}, {"ampprwrtrl2_frm", {"7601", "77"}},
            {"chggainset_frm", {"7701", "78"}},   {"comflt1_frm", {"7801", "79"}},
            {"comflt2_frm", {"7901", "80"}},      {"fltset_frm", {"8001", "81"}},
            {"fuicchi_frm", {"8101", "82"}}};
        const auto k = keys.find(name_);
        if (k != keys.end()) {
            QStringList texts;
            for (int i = 0; i <= 100; ++i)
                texts << QString();
            if (!sslink::DispTextLoad(texts, QLatin1String(k->second.first),
                                      QLatin1String(k->second.second)))
                return false;
            setWindowTitle(texts[1]);
        }
        // The control behind a name is a label on the write pages and an edit box on the setting
        // dialogs; whichever is found receives the cached value.
        for (const auto& [e, n] : ValueLabel) {
            const QString& v = Sys().TunVal[size_t(e)];
            if (auto* l = findChild<QLabel*>(n))
                l->setText(v);
            else if (auto* b = findChild<QLineEdit*>(n))
                b->setText(v);
        }
        if (name_ == QLatin1String("fltset_frm")) {
            for (const char* c : {"Check2", "Check3", "Check4"})
                FltChkRule(this, QLatin1String(c));
        }
        if (name_ == QLatin1String("fuicchi_frm")) {
            auto* g = findChild<QTableWidget*>(QStringLiteral("Grid1"));
            // The list ends at the first -1 or, when it is full, at MismatchListMax.
            for (int i = 0; i < MismatchListMax && Tun().TunMismatch[size_t(i)] != -1; ++i) {
                const QString no = QString::number(Tun().TunMismatch[size_t(i)]);
                // Entry 0 stands for "not in the table", which is why the search starts at 1. Such
                // a parameter is still listed by its number, with the other two columns empty.
                int entry = 0;
                for (size_t k = 1; k < Sys().TunTbl.size(); ++k)
                    if (Sys().TunTbl[k].No.trimmed() == no)
                        entry = int(k);
                const int row = g->rowCount();
                g->insertRow(row);
                g->setItem(row, 0, new QTableWidgetItem(no));
                g->setItem(row, 1, new QTableWidgetItem(entry ? TunRead(entry) : QString()));
                g->setItem(row, 2,
                           new QTableWidgetItem(entry ? Sys().TunVal[size_t(entry)] : QString()));
            }
        }
        SetTuneLayout(this);
        ShowCaptions();
    } catch (const sslink::RunError& e) {
        ShowRunError(e);
    }
    return true;
}

// Gives a monitor its first values at once instead of after the first second. Closing is tested
// again after the fill, because the window may be closed while the fill waits for its reply, and
// the timer must not start then.
void tundlg_frm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (Timer1 && Closing == 0) {
        Timer1_Timer();
        if (Closing == 0)
            Timer1->start();
    }
}

// Runs one fill at a time: a tick that arrives while an earlier fill is still waiting returns at
// once, as does one after closing has begun.
void tundlg_frm::Timer1_Timer() {
    if (busy_ || Closing == 1)
        return; // a fill is still waiting for a reply
    busy_ = true;
    // The dialog can be destroyed while MoniTunePara waits. The QPointer turns null in that case,
    // so busy_ is reset only on a dialog that still exists.
    QPointer<tundlg_frm> self(this);
    MoniTunePara(this, Closing);
    if (self)
        busy_ = false;
}

// Serves the dialogs with edit boxes. It works in two passes, checking first and storing after, so
// one value out of range leaves the whole cache unchanged and the dialog open with that box
// selected.
void tundlg_frm::AcceptBoxes() {
    // Every box must pass its range before anything is kept.
    std::map<int, QString> typed;
    for (const auto& [e, n] : ValueLabel) {
        auto* b = findChild<QLineEdit*>(n);
        if (!b)
            continue;
        // Entry 12 must also be in plain decimal form; any other text is handed to the range check
        // as an empty string.
        const bool plain = e != 12 || PlainDecimal(b->text());
        if (!sslink::ChkTunRange(e, plain ? b->text() : QString())) {
            b->selectAll();
            b->setFocus();
            return;
        }
        typed[e] = b->text();
    }
    // Both comparisons must come before the loop that stores the boxes, since afterwards the cache
    // already holds the typed values. The count() test keeps [] from adding entries this dialog
    // does not edit: 16 belongs to the variable gains, 20 to the first command filter dialog.
    const bool switched = typed.count(16) && typed[16] != Sys().TunVal[16];
    const bool cmdFilter = typed.count(20) && typed[20] != Sys().TunVal[20];
    for (const auto& [e, v] : typed)
        Sys().TunVal[size_t(e)] = e == 12 ? Fmt01(v) : v;
    if (switched || cmdFilter)
        Tun().TunChanged = 1;
    // The values written are taken from the cache, not from the boxes, so entry 12 goes out as
    // Fmt01 formatted it. Offline nothing is written, and TunChanged stays at 1 with no message
    // shown.
    if (Tun().TunOnline == 1) {
        for (const auto& [e, v] : typed)
            TunWrite(e, Sys().TunVal[size_t(e)]);
        if (Tun().TunChanged == 1) {
            sslink::MsgShow("0090", QString(), 0);
            Tun().TunChanged = 0;
        }
    }
    platform::WindowUnload(this);
}

// The order of the tests matters. A monitor's only button has index 0 and has to be caught first,
// and the write pages pass both buttons on to WriteTunePage. For the remaining dialogs index 1
// closes without writing, and the mismatch list closes on either button.
void tundlg_frm::Command1_Click(int index) {
    try {
        if (IsMonitor(name_)) {
            Closing = 1;
            Timer1->stop();
            platform::WindowUnload(this);
        } else if (IsWritePage(name_)) {
            const QString l19 = ValueLabel.count(19) ? ValueLabel[19] : QString();
            WriteTunePage(this, LabelNamed(l19), index);
        } else if (index == 1 || name_ == QLatin1String("fuicchi_frm")) {
            platform::WindowUnload(this);
        } else if (name_ == QLatin1String("ampprwrtflt_frm")) {
            // This page writes its three filters whenever OK is pressed, while the filter settings
            // below write the same entries only when TunOnline is 1.
            for (int e : {9, 10, 11})
                TunWrite(e, Sys().TunVal[size_t(e)]);
            platform::WindowUnload(this);
        } else if (name_ == QLatin1String("fltset_frm")) {
            if (Tun().TunOnline == 1)
                for (int e : {9, 10, 11})
                    TunWrite(e, Sys().TunVal[size_t(e)]);
            platform::WindowUnload(this);
        } else {
            AcceptBoxes();
        }
    } catch (const sslink::RunError& e) {
        ShowRunError(e);
    }
}

// Acts only on types 11 and 13, and only in the filter settings and on the write pages; any other
// key goes on to the base class.
void tundlg_frm::keyPressEvent(QKeyEvent* e) {
    // The hidden combination brings back the filter-2 items of the unit
    // types; the block check only warns.
    const bool unitLike = Sys().AmpType == 11 || Sys().AmpType == 13;
    const bool fltset = name_ == QLatin1String("fltset_frm");
    if (e->keyCombination() != mainwin::HiddenKey() || !unitLike ||
        !(fltset || IsWritePage(name_))) {
        QWidget::keyPressEvent(e);
        return;
    }
    ChkParaBlock();
    const QStringList row = fltset ? QStringList{"Check3",  "Picture5", "Label5", "Combo5",
                                                 "Label13", "Label4",   "Combo6", "Label14"}
                                   : QStringList{"Label3(1)", "Label3(3)", "Label6(19)"};
    // Names this dialog does not have are passed over.
    for (const QString& n : row)
        if (QWidget* c = findChild<QWidget*>(n))
            c->setVisible(true);
    // The unit label CaptionUnit(10) is not in the list above; it reappears here because it
    // follows its value label Label6(19). The filter settings have no Captions, so nothing happens
    // there.
    SyncCaptions();
}

// Also covers closing by the title bar, where Command1_Click does not run. With Closing set, a
// tick that still arrives does nothing.
void tundlg_frm::closeEvent(QCloseEvent* e) {
    Closing = 1;
    if (Timer1)
        Timer1->stop();
    e->accept();
}

// Both ways run Form_Load on a newly built dialog. Inside the main window OpenChild is given the
// construction and the loading as two functions; standing alone, the one function given to
// WindowOpen does both.
QWidget* OpenTuneDialog(const QString& name) {
    auto load = [](QWidget* w) { return static_cast<tundlg_frm*>(w)->Form_Load(); };
    if (mainwin::MainForm())
        return mainwin::OpenChild(
            name, [name] { return new tundlg_frm(name); }, load);
    return platform::WindowOpen(name, [&]() -> QWidget* {
        auto* w = new tundlg_frm(name);
        platform::WindowLoad(w, name);
        // The window was already announced with WindowLoad, so a failed load has to take that back
        // with WindowClosed before the widget is dropped. The null result tells WindowOpen that
        // there is no window.
        if (!load(w)) {
            platform::WindowClosed(w);
            w->deleteLater();
            return nullptr;
        }
        return w;
    });
}

// Blocks in exec() until the user closes the page. If the texts cannot be loaded it returns
// without showing anything, and the caller gets no sign of that.
void ShowWriteCaution() {
    QDialog d(mainwin::MainForm());
    d.setObjectName(QStringLiteral("prwrtmsg_frm"));
    QStringList texts(100);
    if (!sslink::DispTextLoad(texts, QStringLiteral("8701"), QStringLiteral("88")))
        return;
    d.setWindowTitle(texts[1]);
    auto* lay = new QVBoxLayout(&d);
    for (int i : {2, 3})
        lay->addWidget(new QLabel(texts[i], &d));
    auto* ok = new QPushButton(Sys().BtnText[1], &d);
    ok->setObjectName(QStringLiteral("Command1"));
    lay->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    sslink::SetFormFont(&d, 0);
    d.exec();
}

// Has to run before the shared operations use these hooks. The lambda is there to drop the widget
// pointer that OpenTuneDialog returns.
void InstallDialogHooks() {
    Hooks().ShowDialog = [](const QString& n) { OpenTuneDialog(n); };
    Hooks().ShowCaution = &ShowWriteCaution;
}

} // namespace tuning
