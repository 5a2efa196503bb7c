/*
 * Builds and fills the dialogs that list tuning values for confirmation, and sends those values to
 * the amplifier on OK. One class serves six pages: the page name picks a layout record, `Build`
 * creates named labels from it, and `Form_Load` then puts texts and values into those labels by
 * name. Because creation and filling meet only in the label names, both sides take them from the
 * same name helpers. The values live in the shared `Sys().TunVal` cache; the labels are a picture
 * of it taken at load, while `Command1_Click` checks and writes the cache itself. The control-mode
 * code in `Sys().TunMode[0]` decides which rows are moved up or blanked.
 */
#include "tuning/wrtpages.h"

#include "link/forms.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/paratbl.h"
#include "link/runerror.h"
#include "tuning/tuning.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPointer>

#include <array>

namespace tuning {

using sslink::Sys;

// One row of a page's gain list: the tuning entry, the text items of its
// number, abbreviation and unit (0: none), and its slot (the index of its
// labels: `Label1(slot)`, `Label1(slot + 6)`, `Label6(slot + 1)`,
// `Label1(slot + 18)`).
struct GainRowDef {
    // Slots must stay within 0 to 5: the number, abbreviation and unit labels share the `Label1`
    // array at offsets 0, 6 and 18, so slot 6 would land its number on `Label1(6)`, the
    // abbreviation of slot 0.
    int entry, no, abbr, unit, slot;
};

// Layout record of one page. The integers are item numbers in the page's own text list, not tuning
// entries, except `GainRowDef::entry` and `slot`. The record also steers which label family the
// command-filter rows use, so a change here affects names as well as captions.
struct WrtPageDef {
    WrtPageDef(const char* n, const char* k, const char* e) : name(n), key(k), end(e) {}
    const char* name;
    const char* key;
    const char* end;
    bool filterOnly = false;
    int filterHead = 0, cmdHead = 0, vgHead = 0, vgCol1 = 0, vgCol2 = 0;
    int ratio = 0, percent = 0, speed = 0, time = 0; // unit texts
    std::vector<GainRowDef> gains;                   // display order, full layout
    std::array<int, 3> fltNo{}, fltAbbr{};
    std::array<int, 5> cmdNo{}, cmdAbbr{};
    // Variable-gain rows (entries 12 to 18); 0 = none.
    std::array<int, 7> vgNo{}, vgAbbr{}, vgUnit{};
    // Units of the values after switching, for the first four variable-gain rows. They are looked
    // up without a test for 0, so a page with variable gains has to fill all four.
    std::array<int, 4> vgAfterUnit{};
    // The heading item doubles as the flag for the whole variable-gain block; it also switches the
    // names given by `CmdNames`, `CmdHeading` and `Field19Name`.
    bool varGain() const { return vgHead != 0; }
    bool manual() const { return QLatin1String(name).startsWith(QLatin1String("ampprwrtmn")); }
    bool auto2() const { return QLatin1String(name) == QLatin1String("ampprwrtrl2_frm"); }
};

namespace {

// The table is built on first use and not changed afterwards. Pages keep a pointer to their record
// for their whole life, so the vector must not grow or be reordered once a page exists.
const std::vector<WrtPageDef>& Defs() {
    static const std::vector<WrtPageDef> defs = [] {
        std::vector<WrtPageDef> d;
        WrtPageDef mn11{"ampprwrtmn11_frm", "7201", "73"};
        mn11.filterHead = 4, mn11.cmdHead = 5, mn11.vgHead = 6, mn11.vgCol1 = 8, mn11.vgCol2 = 9;
        mn11.ratio = 7, mn11.percent = 41, mn11.speed = 42, mn11.time = 43;
        mn11.gains = {{8, 11, 26, 7, 0}, {3, 12, 27, 42, 1}, {6, 13, 28, 42, 2}, {7, 14, 29, 43, 3}};
        mn11.fltNo = {15, 16, 17}, mn11.fltAbbr = {30, 31, 32};
        mn11.cmdNo = {18, 45, 46, 47, 48}, mn11.cmdAbbr = {33, 49, 50, 51, 52};
        mn11.vgNo = {19, 20, 21, 22, 23, 24, 25}, mn11.vgAbbr = {34, 35, 36, 37, 38, 39, 40};
        mn11.vgUnit = {41, 41, 41, 41, 0, 0, 43}, mn11.vgAfterUnit = {7, 42, 42, 43};
        d.push_back(mn11);

        WrtPageDef mn12{"ampprwrtmn12_frm", "7301", "74"};
        mn12.filterHead = 5, mn12.cmdHead = 4;
        mn12.ratio = 6, mn12.speed = 31, mn12.time = 32;
        mn12.gains = {{8, 7, 19, 6, 0}, {3, 8, 20, 31, 1}, {6, 9, 21, 31, 2}, {7, 10, 22, 32, 3}};
        mn12.fltNo = {11, 12, 13}, mn12.fltAbbr = {23, 24, 25};
        mn12.cmdNo = {14, 15, 16, 17, 18}, mn12.cmdAbbr = {26, 27, 28, 29, 30};
        d.push_back(mn12);

        WrtPageDef mn21{"ampprwrtmn21_frm", "7401", "75"};
        mn21.filterHead = 4, mn21.cmdHead = 5, mn21.vgHead = 6, mn21.vgCol1 = 7, mn21.vgCol2 = 8;
        mn21.ratio = 9, mn21.percent = 52, mn21.speed = 53, mn21.time = 54;
        mn21.gains = {{8, 10, 31, 9, 0},  {3, 11, 32, 53, 1}, {4, 12, 33, 53, 2},
                      {5, 13, 34, 53, 3}, {6, 14, 35, 53, 4}, {7, 15, 36, 54, 5}};
        mn21.fltNo = {16, 17, 18}, mn21.fltAbbr = {37, 38, 39};
        mn21.cmdNo = {26, 27, 28, 29, 30}, mn21.cmdAbbr = {47, 48, 49, 50, 51};
        mn21.vgNo = {19, 20, 21, 22, 23, 24, 25}, mn21.vgAbbr = {40, 41, 42, 43, 44, 45, 46};
        mn21.vgUnit = {9, 52, 52, 52, 0, 0, 54}, mn21.vgAfterUnit = {9, 53, 53, 54};
        d.push_back(mn21);

        WrtPageDef mn22{"ampprwrtmn22_frm", "7501", "76"};
        mn22.filterHead = 5, mn22.cmdHead = 4;
        mn22.ratio = 6, mn22.speed = 35, mn22.time = 36;
        mn22.gains = {{8, 7, 21, 6, 0},   {3, 8, 22, 35, 1},  {4, 9, 23, 35, 2},
                      {5, 10, 24, 35, 3}, {6, 11, 25, 35, 4}, {7, 12, 26, 36, 5}};
        mn22.fltNo = {18, 19, 20}, mn22.fltAbbr = {32, 33, 34};
        mn22.cmdNo = {13, 14, 15, 16, 17}, mn22.cmdAbbr = {27, 28, 29, 30, 31};
        d.push_back(mn22);

        WrtPageDef rl2{"ampprwrtrl2_frm", "7601", "77"};
        rl2.filterHead = 5, rl2.cmdHead = 4;
        rl2.ratio = 6, rl2.time = 28;
        // The display order differs from the slot order here: entry 2 sits in slot 1 but is shown
        // first, and entry 8 keeps slot 0, so that its value stays in `Label6(1)`, where
        // `LoadGainPage` puts the inertia ratio.
        rl2.gains = {{2, 7, 17, 0, 1}, {8, 8, 18, 6, 0}};
        rl2.fltNo = {14, 15, 16}, rl2.fltAbbr = {24, 25, 26};
        rl2.cmdNo = {9, 10, 11, 12, 13}, rl2.cmdAbbr = {19, 20, 21, 22, 23};
        d.push_back(rl2);

        WrtPageDef flt{"ampprwrtflt_frm", "7101", "72"};
        flt.filterOnly = true;
        flt.fltNo = {3, 4, 5}, flt.fltAbbr = {6, 7, 8};
        d.push_back(flt);
        return d;
    }();
    return defs;
}

// A name that matches no record gets the first one, the layout of `ampprwrtmn11_frm`, so the
// reference is valid for any name.
const WrtPageDef& DefOf(const QString& name) {
    for (const WrtPageDef& d : Defs())
        if (name == QLatin1String(d.name))
            return d;
    return Defs().front();
}

// Returns a reference into the live cache, not a copy, and does no range check; the callers pass
// entry numbers fixed in this code or in the layout table.
QString& WrtpagesVal(int entry) {
    return Sys().TunVal[size_t(entry)];
}

QString WrtpagesLbl(const char* base, int i) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(i);
}

// Label names of gain row `slot`: number, abbreviation, value, unit.
QStringList GainNames(int slot) {
    // Slot 1, for example, gives `Label1(1)`, `Label1(7)`, `Label6(2)` and `Label1(19)`. The order
    // of the four names is relied on everywhere: index 2 is the value.
    return {WrtpagesLbl("Label1", slot), WrtpagesLbl("Label1", slot + 6), WrtpagesLbl("Label6", slot + 1),
            WrtpagesLbl("Label1", slot + 18)};
}
// The entry-19 row of `ampprwrtmn22_frm`.
const QStringList& PstNames() {
    static const QStringList n{QStringLiteral("Label1(12)"), QStringLiteral("Label1(13)"),
                               QStringLiteral("Label6(7)"), QStringLiteral("Label1(24)")};
    return n;
}
// Filter rows NH1, NH2, LPF (no unit).
QStringList FilterNames(int row) {
    // The numbering is not regular, hence the tables: row 1 gives `Label3(1)`, `Label3(3)` and
    // `Label6(19)`, the same three labels that `Form_KeyDown` makes visible.
    static const int no[] = {0, 1, 4}, abbr[] = {2, 3, 5};
    return {WrtpagesLbl("Label3", no[row]), WrtpagesLbl("Label3", abbr[row]), WrtpagesLbl("Label6", 18 + row)};
}
// Command-filter row `row` (0 to 4).
QStringList CmdNames(const WrtPageDef& d, int row) {
    if (d.varGain()) {
        // `ampprwrtmn21_frm` leaves its unit label 3 to another row.
        const int unit = QLatin1String(d.name) == QLatin1String("ampprwrtmn21_frm") && row >= 3
                             ? row + 1
                             : row;
        // On `ampprwrtmn21_frm` rows 0 to 4 therefore use unit labels 0, 1, 2, 4 and 5; the
        // skipped number 3 is what `VgHeadName` returns, and the two must be changed together.
        return {WrtpagesLbl("Label9", row), WrtpagesLbl("Label10", row), WrtpagesLbl("Label11", row), WrtpagesLbl("Label12", unit)};
    }
    return {WrtpagesLbl("Label5", row), WrtpagesLbl("Label8", row), WrtpagesLbl("Label9", row), WrtpagesLbl("Label10", row)};
}
QString CmdHeading(const WrtPageDef& d) {
    return d.varGain() ? QStringLiteral("Label8") : QStringLiteral("Label2");
}
// Variable-gain row `row` (entries 12 + row): number, abbreviation, value,
// unit, and for the first four "(", the value after switching, ")" and
// its unit.
QStringList VgNames(int row) {
    // Eight names come back for every row, but `Build` creates the last four only for rows 0 to 3.
    // Looking up indexes 4 to 7 of a later row finds no label.
    return {WrtpagesLbl("Label14", row), WrtpagesLbl("Label15", row), WrtpagesLbl("Label16", row), WrtpagesLbl("Label17", row),
            WrtpagesLbl("Label22", row), WrtpagesLbl("Label23", row), WrtpagesLbl("Label24", row), WrtpagesLbl("Label25", row)};
}
// The column head of the variable gains; on `ampprwrtmn21_frm` it is the
// unit label 3 the command-filter rows leave out.
QString VgHeadName(const WrtPageDef& d) {
    return QLatin1String(d.name) == QLatin1String("ampprwrtmn21_frm") ? QStringLiteral("Label12(3)")
                                                                      : QStringLiteral("Heading(4)");
}
QString Field19Name(const WrtPageDef& d) {
    // `Label6(7)` is also the value label in `PstNames`, so on `ampprwrtmn22_frm` this name finds
    // a visible row, while the other gain pages get a separate hidden label.
    return d.varGain() ? QStringLiteral("Label6(21)") : QStringLiteral("Label6(7)");
}
const QStringList& RspNames() {
    static const QStringList n{QStringLiteral("Label20(0)"), QStringLiteral("Label20(1)"),
                               QStringLiteral("Label20(2)"), QStringLiteral("Label20(3)")};
    return n;
}

// The leading number of a text, "." its decimal point; 0 when there is none.
double LeadingValue(const QString& text) {
    // Scans an optional sign, digits and at most one point, then converts just that part: "12.5
    // Hz" gives 12.5, "1.2.3" gives 1.2, and "3,5" gives 3 because a comma ends the scan in every
    // locale.
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    bool point = false;
    while (i < t.size() && (t[i].isDigit() || (t[i] == u'.' && !point))) {
        point = point || t[i] == u'.';
        ++i;
    }
    bool ok = false;
    const double v = t.left(i).toDouble(&ok);
    return ok ? v : 0.0;
}

// A number of the locale; a run-time error when the text is none.
double LocaleNumber(const QString& text) {
    // Unlike `LeadingValue`, this takes the whole trimmed text or nothing, so an empty text or a
    // trailing unit throws. `Form_Load` catches the error, which ends the filling of the page at
    // that point.
    bool ok = false;
    const double v = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw sslink::RunError(13, QStringLiteral("Type mismatch: \"%1\"").arg(text));
    return v;
}

// The plain decimal text of a result: up to 15 significant digits, no
// trailing zeros, the locale's separator.
QString PlainNumber(double v) {
    return QLocale().toString(v, 'g', 15);
}

} // namespace

int ReadCtlModeHex() {
    QString v = TunRead(24);
    if (v.isEmpty())
        v = QStringLiteral("0000");
    bool ok = false;
    // A text shorter than four characters, or a fourth character that is no hexadecimal digit,
    // counts as 0.
    int d = v.size() >= 4 ? QString(v[3]).toInt(&ok, 16) : 0;
    if (!ok)
        d = 0;
    // The addition also applies to a failed read: on type 15 with model variant 1 the fallback 0
    // becomes 2, and a digit of 1 becomes 3, both of which `LoadGainPage` treats as having no
    // position command filter.
    return d + (Sys().AmpType == 15 && Sys().ModelVariant == 1 ? 2 : 0);
}

ampprwrt_frm::ampprwrt_frm(const QString& name) : def_(&DefOf(name)) {
    // The object name has to be set here because `LoadGainPage` and `Command1_Click` later select
    // page-specific behaviour by it.
    setObjectName(name);
    Build();
    KeyPreview();
}

QLabel* ampprwrt_frm::Field19() const {
    return L(Field19Name(*def_));
}

// Creates the labels only; texts come with `Form_Load`. `row` is the next free grid row and is
// advanced by the helpers below, so the order of the calls is the order on the screen.
void ampprwrt_frm::Build() {
    const WrtPageDef& d = *def_;
    grid_ = new QGridLayout(this);
    // Ties the dialog to the layout's size hint, so it follows the rows as texts are filled in or
    // blanked.
    grid_->setSizeConstraint(QLayout::SetFixedSize);
    grid_->setHorizontalSpacing(12);
    int row = 0;
    auto span = [&](const QString& name) {
        QLabel* l = NewLabel(name);
        grid_->addWidget(l, row++, 0, 1, -1);
        return l;
    };
    auto heading = [&](const QString& name) {
        QLabel* l = span(name);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    };
    auto valueLabel = [&](const QString& name) {
        QLabel* v = NewLabel(name);
        v->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // `SetRow` looks for this property to tell a value box, whose frame it switches, from a
        // plain caption.
        v->setProperty("valueBox", true);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Room for nine digits, so the column has its width before any value is set.
        v->setMinimumWidth(v->fontMetrics().horizontalAdvance(QStringLiteral("000000000")));
        return v;
    };
    auto addRow = [&](const QStringList& n) {
        grid_->addWidget(NewLabel(n[0]), row, 0);
        grid_->addWidget(NewLabel(n[1]), row, 1);
        grid_->addWidget(valueLabel(n[2]), row, 2);
        // Filter rows carry three names, having no unit label.
        if (n.size() > 3)
            grid_->addWidget(NewLabel(n[3]), row, 3);
        ++row;
    };
    if (d.filterOnly) {
        heading(QStringLiteral("Heading(2)"));
        for (int r = 0; r < 3; ++r)
            addRow(FilterNames(r).mid(0, 3));
        grid_->setColumnMinimumWidth(3, 0);
        AddOkCancel(grid_);
        return;
    }
    span(QStringLiteral("Heading(0)"));
    heading(QStringLiteral("Heading(1)"));
    for (const GainRowDef& g : d.gains)
        addRow(GainNames(g.slot));
    if (QLatin1String(d.name) == QLatin1String("ampprwrtmn22_frm"))
        addRow(PstNames());
    if (d.auto2())
        addRow(RspNames());
    heading(QStringLiteral("Heading(2)"));
    for (int r = 0; r < 3; ++r)
        addRow(FilterNames(r));
    heading(CmdHeading(d));
    for (int r = 0; r < 5; ++r)
        addRow(CmdNames(d, r));
    if (d.varGain()) {
        heading(QStringLiteral("Heading(3)"));
        grid_->addWidget(NewLabel(VgHeadName(d)), row, 0, 1, 4);
        grid_->addWidget(NewLabel(QStringLiteral("Heading(5)")), row, 4, 1, 4);
        ++row;
        for (int r = 0; r < 7; ++r) {
            const QStringList n = VgNames(r);
            addRow(n.mid(0, 4));
            if (r < 4) {
                // `addRow` has already moved on, so the counter steps back to put the value after
                // switching in columns 4 to 7 of the same grid row, then forward again.
                --row;
                grid_->addWidget(NewLabel(n[4], QStringLiteral("(")), row, 4);
                grid_->addWidget(valueLabel(n[5]), row, 5);
                grid_->addWidget(NewLabel(n[6], QStringLiteral(")")), row, 6);
                grid_->addWidget(NewLabel(n[7]), row, 7);
                ++row;
            }
        }
    }
    // The entry-19 field of the pages that do not show it: outside what
    // the page shows.
    if (!L(Field19Name(d))) {
        // The hidden label carries data: `LoadGainPage` may fill it, and `Command1_Click` tests
        // whether it is empty and hands it to `WriteTunePage`. It must exist even though the user
        // does not see it.
        QLabel* f = NewLabel(Field19Name(d));
        f->setVisible(false);
    }
    AddOkCancel(grid_);
}

// Pairs names and texts up to the shorter list. Leaving a text out keeps that label as it is,
// whereas passing an empty string clears it; names without a label are skipped.
void ampprwrt_frm::SetRow(const QStringList& names, const QStringList& texts) {
    for (int i = 0; i < names.size() && i < texts.size(); ++i)
        if (QLabel* l = L(names[i])) {
            l->setText(texts[i]);
            // A row left blank shows no empty value box.
            if (l->property("valueBox").toBool())
                l->setFrameStyle(texts[i].isEmpty() ? int(QFrame::NoFrame)
                                                    : QFrame::Panel | QFrame::Sunken);
        }
}

// Returns false only when the texts cannot be loaded. An exception while filling is reported, and
// the page still counts as loaded, with whatever had been set by then.
bool ampprwrt_frm::Form_Load() {
    try {
        sslink::SetFormFont(this, 0);
        if (!LoadTexts(def_->key, def_->end))
            return false;
        if (def_->filterOnly)
            LoadFilterPage();
        else
            LoadGainPage();
    } catch (const std::exception& e) {
        ReportErrNo(e);
    }
    DialogBorder();
    return true;
}

// Entries 9, 10 and 11 fill rows 0 to 2, the same three that `Command1_Click` writes for this
// page.
void ampprwrt_frm::LoadFilterPage() {
    const WrtPageDef& d = *def_;
    setWindowTitle(T(1));
    L(QStringLiteral("Heading(2)"))->setText(T(2));
    for (int r = 0; r < 3; ++r)
        SetRow(FilterNames(r), {T(d.fltNo[size_t(r)]), T(d.fltAbbr[size_t(r)])});
    DialogBorder();
    sslink::FormCenter(this);
    for (int r = 0; r < 3; ++r)
        L(FilterNames(r)[2])->setText(WrtpagesVal(9 + r));
}

// Works in two passes: first the captions of the full layout, then the values, with the control
// mode moving or blanking rows. The second pass overwrites captions of the first, so the passes
// cannot be swapped.
void ampprwrt_frm::LoadGainPage() {
    const WrtPageDef& d = *def_;
    const QString name = objectName();
    auto t = [&](int item) { return item ? T(item) : QString(); };
    // Captions of the full layout.
    setWindowTitle(T(1));
    L(QStringLiteral("Heading(0)"))->setText(T(2));
    L(QStringLiteral("Heading(1)"))->setText(T(3));
    L(QStringLiteral("Heading(2)"))->setText(t(d.filterHead));
    L(CmdHeading(d))->setText(t(d.cmdHead));
    for (const GainRowDef& g : d.gains)
        SetRow(GainNames(g.slot), {t(g.no), t(g.abbr), QString(), t(g.unit)});
    // Items 13, 27 and 36 are also the captions and unit of this page's first command-filter row,
    // since both rows stand for entry 19. The value follows through `Field19`.
    if (name == QLatin1String("ampprwrtmn22_frm"))
        SetRow(PstNames(), {T(13), T(27), QString(), T(36)});
    if (d.auto2()) {
        // The response-setting row names the tuning table's own parameter.
        const auto& tbl = Sys().TunTbl;
        // With a table of 25 rows or fewer the label shows just "No.", and the missing row is not
        // accessed.
        const QString no = tbl.size() > 25 ? tbl[25].No.trimmed() : QString();
        SetRow(RspNames(), {QStringLiteral("No.") + no, QStringLiteral("RESP")});
    }
    for (int r = 0; r < 3; ++r)
        SetRow(FilterNames(r), {T(d.fltNo[size_t(r)]), T(d.fltAbbr[size_t(r)])});
    for (int r = 0; r < 5; ++r)
        SetRow(CmdNames(d, r),
               {T(d.cmdNo[size_t(r)]), T(d.cmdAbbr[size_t(r)]), QString(), r == 1 ? QString() : T(d.time)});
    if (d.varGain()) {
        L(QStringLiteral("Heading(3)"))->setText(T(d.vgHead));
        L(VgHeadName(d))->setText(T(d.vgCol1));
        L(QStringLiteral("Heading(5)"))->setText(T(d.vgCol2));
        for (int r = 0; r < 7; ++r) {
            // On `ampprwrtmn11_frm` with type 14 the first row takes the ratio's unit text, item
            // 7, in place of item 41.
            int unit = d.vgUnit[size_t(r)];
            if (r == 0 && name == QLatin1String("ampprwrtmn11_frm") && TypeIn({14}))
                unit = d.ratio;
            const QStringList n = VgNames(r);
            // Only four texts are passed for eight names, so the labels for the value after
            // switching are left alone; their unit is set separately for the rows that have one.
            SetRow(n, {T(d.vgNo[size_t(r)]), T(d.vgAbbr[size_t(r)]), QString(), t(unit)});
            if (r < 4)
                L(n[7])->setText(T(d.vgAfterUnit[size_t(r)]));
        }
    }
    DialogBorder();
    sslink::FormCenter(this);

    // The inertia ratio.
    L(QStringLiteral("Label6(1)"))->setText(WrtpagesVal(8));
    // The entry-19 field: filled unless the control mode has no position
    // command filter.
    if (TypeIn({10, 12, 15})) {
        const int digit = ReadCtlModeHex();
        // When the field is not filled here, its empty text later makes `has19` false in
        // `Command1_Click`. Types outside the three listed skip both the read and the filling.
        if (digit != 2 && digit != 3)
            Field19()->setText(WrtpagesVal(19));
    }
    if (d.auto2()) {
        if (TypeIn({11, 13}))
            L(RspNames()[2])->setText(WrtpagesVal(25));
        L(GainNames(1)[2])->setText(WrtpagesVal(2));
    }
    const int code = Sys().TunMode[0];
    if (d.manual()) {
        // Without a position loop the first position gain is left out and
        // the rows below move up.
        const bool shift = (TypeIn({10, 12}) || (Sys().AmpType == 15 && Sys().ModelVariant == 0)) &&
                           code == 2;
        // Slots stay put and the rows move through them. On `ampprwrtmn11_frm` the entries 8, 3,
        // 6, 7 become 8, 6, 7: slot 1 then shows entry 6, slot 2 entry 7, and slot 3 is blanked.
        // Number, abbreviation, value and unit move together, so after this a slot no longer tells
        // which entry it shows.
        std::vector<GainRowDef> shown;
        for (const GainRowDef& g : d.gains)
            if (!(shift && g.entry == 3))
                shown.push_back(g);
        for (size_t p = 0; p < d.gains.size(); ++p) {
            const QStringList n = GainNames(d.gains[p].slot);
            if (p < shown.size())
                SetRow(n, {t(shown[p].no), t(shown[p].abbr), WrtpagesVal(shown[p].entry), t(shown[p].unit)});
            else
                SetRow(n, {QString(), QString(), QString(), QString()});
        }
    }
    if (d.varGain()) {
        // An empty or non-numeric entry 12 throws here, and the command-filter and filter values
        // below are then not filled. A valid one is shown with one decimal, 80 as 80.0 where the
        // point is the separator.
        L(VgNames(0)[2])->setText(QLocale().toString(LocaleNumber(WrtpagesVal(12)), 'f', 1));
        for (int r = 1; r < 7; ++r)
            L(VgNames(r)[2])->setText(WrtpagesVal(12 + r));
        const QString e8 = WrtpagesVal(8).isEmpty() ? QStringLiteral("0") : WrtpagesVal(8);
        // The value after switching is a percentage of the present one: an inertia ratio of 250
        // with entry 12 at 80 gives 200. An empty ratio counts as 0, but other text that is no
        // number throws.
        L(VgNames(0)[5])->setText(PlainNumber(LocaleNumber(e8) * LocaleNumber(WrtpagesVal(12)) / 100));
        // The gains that entries 13, 14 and 15 scale, in that order. With entry 6 at 40 and entry
        // 14 at 150, row 2 shows 60; texts without a leading number count as 0 here instead of
        // throwing.
        const int base[] = {4, 6, 7};
        for (int r = 1; r < 4; ++r)
            L(VgNames(r)[5])->setText(
                PlainNumber(LeadingValue(WrtpagesVal(base[r - 1])) * LeadingValue(WrtpagesVal(12 + r)) / 100));
    }
    // Command filters by the control mode.
    auto blank = [&](int r) { SetRow(CmdNames(d, r), {QString(), QString(), QString(), QString()}); };
    // Codes 0 and 5 use entries 19 and 20, code 1 uses all five, and codes 2 and 3 use entries 21
    // to 23. Any other code keeps the captions without values.
    if (code == 0 || code == 5) {
        L(CmdNames(d, 0)[2])->setText(WrtpagesVal(19));
        L(CmdNames(d, 1)[2])->setText(WrtpagesVal(20));
        for (int r = 2; r < 5; ++r)
            blank(r);
    } else if (code == 1) {
        for (int r = 0; r < 5; ++r)
            L(CmdNames(d, r)[2])->setText(WrtpagesVal(19 + r));
    } else if (code == 2 || code == 3) {
        // Entries 21 to 23 move up into rows 0 to 2 with their own captions. The unit is passed
        // again because row 1, which normally holds entry 20, was given none.
        for (int r = 0; r < 3; ++r)
            SetRow(CmdNames(d, r), {T(d.cmdNo[size_t(r + 2)]), T(d.cmdAbbr[size_t(r + 2)]),
                                    WrtpagesVal(21 + r), T(d.time)});
        blank(3);
        blank(4);
    }
    for (int r = 0; r < 3; ++r)
        L(FilterNames(r)[2])->setText(WrtpagesVal(9 + r));
    SetTuneLayout(this);
    DialogBorder();
}

// Index 1 closes without writing, 0 writes, and any other index is ignored.
void ampprwrt_frm::Command1_Click(int index) {
    if (index == 1) {
        platform::WindowUnload(this);
        return;
    }
    if (index != 0)
        return;
    // Nothing is written while a value to write was never read: an empty
    // text would reach the amplifier as a refusal or a zero.
    const bool has19 = !Field19() || !Field19()->text().isEmpty();
    // The check covers the cache entries about to be written, not the labels. A single empty one
    // stops the whole write, and the page stays open after the message.
    const std::vector<int> entries = def_->filterOnly ? std::vector<int>{9, 10, 11}
                                                      : WriteTuneEntries(objectName(), has19);
    for (int e : entries)
        if (WrtpagesVal(e).isEmpty()) {
            sslink::MsgShow("0381", QString(), 0);
            return;
        }
    // The page may be destroyed while a write is running, so the loop below touches no member and
    // the pointer is tested before the page is unloaded.
    QPointer<ampprwrt_frm> self(this);
    if (def_->filterOnly) {
        for (int e : {9, 10, 11})
            TunWrite(e, WrtpagesVal(e));
        if (self)
            platform::WindowUnload(self);
        return;
    }
    WriteTunePage(this, Field19(), 0);
}

// Brings up the second filter row, entry 10, on types 11 and 13. Returns false when the page does
// not take the key, and true once `ChkParaBlock` has run, even if the page is gone by then; the
// guard keeps the label lookups off a deleted object.
bool ampprwrt_frm::Form_KeyDown(QKeyEvent* e) {
    if (def_->filterOnly || !IsHiddenKey(e) || !TypeIn({11, 13}))
        return false;
    QPointer<ampprwrt_frm> self(this);
    ChkParaBlock();
    if (!self)
        return true;
    for (const QString& n : {QStringLiteral("Label3(1)"), QStringLiteral("Label3(3)"),
                             QStringLiteral("Label6(19)")})
        if (QWidget* w = C<QWidget>(n))
            w->setVisible(true);
    DialogBorder();
    return true;
}

} // namespace tuning
