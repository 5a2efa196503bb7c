/*
 * Polls the input and output function words and turns their bits into label states, for one
 * station or for a grid of axes. Form_Load fetches texts and four command rows: 0 and 1 ask for
 * the input and output word counts, 2 and 3 read the words. The first successful Form_Activate
 * gets the counts and starts the timer, whose ticks fetch words one by one and map them through
 * FuncWalk. A page may close or vanish while a reply is awaited, so ticking_ keeps passes from
 * nesting, CloseReq ends them, and a QPointer is tested before members are used again.
 */
#include "monitor/funcdsp_frm.h"

#include "link/cmdtable.h"
#include "link/dataitem.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/stations.h"
#include "platform/caught.h"
#include "platform/clock.h"
#include "platform/waitrule.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace monitor {

namespace {

// Must equal the array size of Label4 and Label5 in funcdsp_frm, since the loops index both arrays
// up to this bound.
constexpr int kFuncdspLabels = 50;
// Row limits of the axis grid. They match the name and cell arrays of funcdsp2_frm, and the
// constructor lays the 40 input rows out as two blocks of 20.
constexpr int kInRows = 40, kOutRows = 20;
constexpr int kHelpContext = 500;

// Only trailing blanks go, so a field of four blanks becomes an empty string, which the walks over
// the map take as "no function".
QString FuncdspTrimRight(const QByteArray& b) {
    QString s = QString::fromLatin1(b);
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

// Reads the whole map file anew at each call. An empty name is refused before the open, because
// the path would then be SysPath alone; both failures leave as a RunError, so callers never see a
// half-read map.
std::vector<FuncMapRec> MapRead(const QString& name) {
    QFile f(sslink::Link().SysPath + name);
    if (name.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw sslink::RunError(sslink::ErrFileNotFound,
                               QStringLiteral("File not found: %1").arg(name));
    return FuncMapParse(f.readAll());
}

// Does nothing when no menu action has been registered.
void ForcedOutputEnable(bool on) {
    if (QAction* a = sslink::MainMenus().ForcedOutput)
        a->setEnabled(on);
}

QLabel* NewLabel(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Builds names in the style of a control array: "Label4" with 7 gives "Label4(7)".
QString Indexed(const char* name, int i) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i);
}

} // namespace

// A record is 8 bytes, of which the first 6 are used: 4 for the name, 2 for the bit. The loop asks
// only for those 6, so the last record may lack its final two bytes: 14 bytes give two records, 13
// give one. Records with an empty name are kept, and it is left to the readers to skip them.
std::vector<FuncMapRec> FuncMapParse(const QByteArray& data) {
    std::vector<FuncMapRec> out;
    for (qsizetype at = 0; at + FuncRecLen - 2 <= data.size(); at += FuncRecLen)
        out.push_back({FuncdspTrimRight(data.mid(at, 4)), LeadingInt(data.mid(at + 4, 2))});
    return out;
}

// ---------------------------------------------------------------------------
// Type 14: the current station's functions as labels.

funcdsp_frm::funcdsp_frm(QWidget* parent) : MoniPage(parent) {
    auto* top = new QVBoxLayout(this);
    auto* heads = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        Label1[size_t(i)] = NewLabel(this, Indexed("Label1", i));
        Label2[size_t(i)] = NewLabel(this, Indexed("Label2", i));
        Label3[size_t(i)] = NewLabel(this, Indexed("Label3", i));
        // These two labels are in no layout, so without the hide they would lie over the page's
        // top left corner.
        Label1[size_t(i)]->hide();
        heads->addWidget(Label2[size_t(i)], 0, i * 2);
        heads->addWidget(Label3[size_t(i)], 0, i * 2 + 1);
    }
    top->addLayout(heads);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < kFuncdspLabels; ++i) {
        Label4[size_t(i)] = NewLabel(this, Indexed("Label4", i));
        Label5[size_t(i)] = NewLabel(this, Indexed("Label5", i));
        Label4[size_t(i)]->setMinimumSize(56, 20);
        Label5[size_t(i)]->setMinimumSize(56, 20);
        // Fills column by column, ten labels to a column: input 23 lands in row 3, column 2, and
        // output 23 in row 3, column 8.
        grid->addWidget(Label4[size_t(i)], i % 10, i / 10);
        grid->addWidget(Label5[size_t(i)], i % 10, 6 + i / 10);
    }
    // Inputs take columns 0 to 4 and outputs 6 to 10; the empty column 5 is the gap between them.
    grid->setColumnMinimumWidth(5, 16);
    top->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < 2; ++i) {
        Command1[size_t(i)] = new QPushButton(this);
        Command1[size_t(i)]->setObjectName(Indexed("Command1", i));
        connect(Command1[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
        buttons->addWidget(Command1[size_t(i)]);
    }
    top->addLayout(buttons);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, platform::Slot(this, &funcdsp_frm::Timer1_Timer));
    // Its pass only reads: it ends at any wait where a person's input waits.
    platform::PollYields(Timer1);
}

// Returns false only when the display texts cannot be loaded. Later failures set LoadFailed and
// still return true; Form_Activate then closes the page.
bool funcdsp_frm::Form_Load() {
    LoadFailed = Activated = Primed = CloseReq = false;
    sslink::SysState& s = sslink::Sys();
    // Timer1_Timer closes the page when this shared flag is -1, so a value left from an earlier
    // failure would end the new page at its first tick.
    s.CommErrFlag = 0;
    sslink::SetFormFont(this, -1);
    texts_ = QStringList(20, QString());
    if (!sslink::DispTextLoad(texts_, QStringLiteral("4501"), QStringLiteral("46")))
        return false;
    try {
        setWindowTitle(texts_[1]);
        Label2[0]->setText(texts_[2]);
        Label2[1]->setText(texts_[3]);
        Label3[0]->setText(texts_[4]);
        Label3[1]->setText(texts_[5]);
        Command1[0]->setText(texts_[6]);
        Command1[1]->setText(s.BtnText[3]);
        // All four rows are needed: the counts use 0 and 1, the word reads 2 and 3. The size is
        // tested as well as the result, since later code indexes the rows directly.
        if (sslink::CmdGroupRead("45", 4, sslink::CmdGroupReq::Fixed(4), rows_) != 0 ||
            rows_.size() < 4)
            LoadFailed = true; // the table read said why
        Labelinit();
        // Switched off for as long as the page is open; closeEvent switches it on again.
        ForcedOutputEnable(false);
    } catch (const std::exception& e) {
        ReportException(e);
        LoadFailed = true;
    }
    return true;
}

void funcdsp_frm::Labelinit() {
    for (int i = 0; i < kFuncdspLabels; ++i) {
        SignalClear(Label4[size_t(i)]);
        SignalClear(Label5[size_t(i)]);
    }
}

// May be called repeatedly. Activated lets the counts be read only once, and ticking_ turns away
// an activation that arrives while Exchange still waits for a reply.
void funcdsp_frm::Form_Activate() {
    if (LoadFailed || CloseReq) {
        CloseLater(this);
        return;
    }
    if (Activated || ticking_)
        return;
    QPointer<funcdsp_frm> self(this);
    ticking_ = true;
    // The first turn reads the input count with row 0, the second the output count with row 1.
    // CountOf also gets the matching word-read row, two further on.
    for (int* out : {&DiCount, &DoCount}) {
        const size_t row = out == &DiCount ? 0 : 1;
        QByteArray r;
        const bool ok = Exchange(RowCmd(rows_.at(row)), RowDn(rows_.at(row)), 9, r);
        if (!self)
            return;
        if (!ok) {
            // No guard object is used here, so each way out that leaves the page alive has to
            // clear the flag itself.
            ticking_ = false;
            CloseLater(this);
            return;
        }
        try {
            *out = CountOf(r, rows_.at(row + 2));
        } catch (const std::exception& e) {
            ticking_ = false;
            ReportException(e);
            if (self)
                CloseLater(this);
            return;
        }
    }
    ticking_ = false;
    // Started only once both counts are known, because DiDoRead takes its word ranges from them.
    Timer1->start(platform::TimerMs(200));
    Activated = true;
}

// Words are numbered from 1 and the row's data number is hexadecimal, so word w is read at base +
// w - 1: with a base of 10 hex, word 3 is asked for as 12 hex.
bool funcdsp_frm::Read(bool output, int w, QByteArray& reply) {
    if (CloseReq)
        return false;
    const QByteArray row = rows_.at(output ? 3 : 2);
    const int base = RowDn(row).toInt(nullptr, 16);
    return PollRead(this, Timer1, CloseReq, RowCmd(row), sslink::Hex2(base + w - 1).toLatin1(), 13,
                    reply);
}

// SignalPass chooses which word comes next and calls the lambda for it. A false from the lambda
// ends the pass early, and the empty string returned then makes Timer1_Timer close the page.
QString funcdsp_frm::DiDoRead() {
    const sslink::SysState& s = sslink::Sys();
    const std::vector<FuncMapRec> in = MapRead(s.DifMapFile);
    const std::vector<FuncMapRec> out = MapRead(s.DofMapFile);
    const WordRange ins{1, DiCount}, outs{1, DoCount};
    const bool whole = SignalPass(pass_, Primed, ins, outs, [&](bool output, int w, bool show) {
        QByteArray reply;
        if (!Read(output, w, reply))
            return false;
        // The reply has been fetched and checked at this point; without `show` its value is
        // dropped and the labels stay as they are.
        if (!show)
            return true;
        // The value is the eight hex digits after the first two characters. "00000005" sets bits 0
        // and 2; text that is no hex number converts to 0, which shows the word's functions as
        // off.
        const quint32 word = reply.mid(2, 8).toUInt(nullptr, 16);
        std::array<QLabel*, 50>& labels = output ? Label5 : Label4;
        // The functions of the words before `w` only count their labels.
        FuncWalk walk{output ? &out : &in};
        // The walk starts afresh for each word, so the label number has to be counted up from word
        // 1. If word 1 holds five named functions, the first one of word 2 gets label 5. The value
        // 0 is a dummy, as nothing is shown for these words.
        for (int v = 1; v < w; ++v)
            walk.Word(v, 0, [](int, const QString&, bool) {});
        walk.Word(w, word, [&](int k, const QString& name, bool on) {
            // Functions past the last label are dropped, which keeps the index inside the arrays.
            if (k >= kFuncdspLabels)
                return;
            // The name is written only while the label has no text; later passes change just the
            // state.
            if (labels[size_t(k)]->text().isEmpty())
                labels[size_t(k)]->setText(name);
            SignalShow(labels[size_t(k)], on);
        });
        return true;
    });
    return whole ? QStringLiteral("0") : QString();
}

// A tick that fires while an earlier pass still waits for a reply is skipped, not queued.
void funcdsp_frm::Timer1_Timer() {
    if (ticking_)
        return;
    sslink::SysState& s = sslink::Sys();
    if (s.CommErrFlag == -1 || CloseReq) {
        Timer1->stop();
        close();
        return;
    }
    QPointer<funcdsp_frm> self(this);
    ticking_ = true;
    // Whichever receive ends the pass, the next tick runs as usual.
    const auto done = qScopeGuard([&] {
        // Runs on the early returns and on exceptions too, and the page may be gone by then, so
        // the flag is touched only through the live pointer.
        if (self)
            ticking_ = false;
    });
    try {
        const QString r = DiDoRead();
        if (!self)
            return;
        if (r.isEmpty()) {
            // An empty result means either a failed check or a closing page. Only the failure is
            // recorded in the shared flag; an ordinary close must not leave -1 behind.
            if (!CloseReq)
                s.CommErrFlag = -1;
            Timer1->stop();
            close();
            return;
        }
    } catch (const std::exception& e) {
        // With the page deleted there is nothing left to stop or close, and the exception is
        // dropped without a report.
        if (!self)
            return;
        Timer1->stop();
        ReportException(e);
        // Tested a second time because the page may also go away during the report.
        if (self)
            close();
        return;
    }
    ticking_ = false;
}

void funcdsp_frm::Command1_Click(int index) {
    if (index == 0) {
        sslink::HelpShow(kHelpContext);
        return;
    }
    Timer1->stop();
    close();
}

// CloseReq is what ends a pass still under way: Read tests it before each word and hands it on to
// PollRead.
void funcdsp_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        Timer1->stop();
        CloseReq = true;
        ForcedOutputEnable(true);
        sslink::FormHook(this);
        e->accept();
    });
}

// ---------------------------------------------------------------------------
// Type 12: functions by axis.

funcdsp2_frm::funcdsp2_frm(QWidget* parent) : MoniPage(parent) {
    auto* top = new QVBoxLayout(this);
    // The page takes the size its texts need once they are loaded: the
    // cells are fixed, so nothing gains by a smaller or larger frame.
    top->setSizeConstraint(QLayout::SetMinimumSize);
    auto* heads = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        Label1[size_t(i)] = NewLabel(this, Indexed("Label1", i));
        Label2[size_t(i)] = NewLabel(this, Indexed("Label2", i));
        Label3[size_t(i)] = NewLabel(this, Indexed("Label3", i));
        Label1[size_t(i)]->hide();
        heads->addWidget(Label2[size_t(i)], 0, i * 2);
        heads->addWidget(Label3[size_t(i)], 0, i * 2 + 1);
    }
    top->addLayout(heads);
    // Three blocks side by side: input rows 0-19, input rows 20-39, outputs.
    auto* blocks = new QHBoxLayout;
    // Each block is a grid of its own: title in row 0, axis headings in row 1, a line in row 2,
    // data from row 3, and Label27 below the data. Column 0 holds the function names, columns 1 to
    // 8 the axes.
    for (int b = 0; b < 3; ++b) {
        auto* g = new QGridLayout;
        g->setHorizontalSpacing(2);
        g->setVerticalSpacing(1);
        Label22[size_t(b)] = NewLabel(this, Indexed("Label22", b));
        Label26[size_t(b)] = NewLabel(this, Indexed("Label26", b));
        Label27[size_t(b)] = NewLabel(this, Indexed("Label27", b));
        Line1[size_t(b)] = new QFrame(this);
        Line1[size_t(b)]->setObjectName(Indexed("Line1", b));
        Line1[size_t(b)]->setFrameShape(QFrame::HLine);
        g->addWidget(Label26[size_t(b)], 0, 1, 1, 8);
        g->addWidget(Label22[size_t(b)], 1, 0);
        for (int a = 0; a < 8; ++a) {
            QLabel* h = nullptr;
            if (b == 0)
                h = Label23[size_t(a)] = NewLabel(this, Indexed("Label23", a));
            else if (b == 1)
                h = Label23[size_t(8 + a)] = NewLabel(this, Indexed("Label23", 8 + a));
            else
                h = Label25[size_t(a)] = NewLabel(this, Indexed("Label25", a));
            g->addWidget(h, 1, 1 + a);
        }
        g->addWidget(Line1[size_t(b)], 2, 0, 1, 9);
        const int rows = b == 2 ? kOutRows : 20;
        for (int i = 0; i < rows; ++i) {
            const int row = b == 1 ? 20 + i : i;
            QLabel* name = b == 2 ? (Label5[size_t(i)] = NewLabel(this, Indexed("Label5", i)))
                                  : (Label4[size_t(row)] = NewLabel(this, Indexed("Label4", row)));
            name->setMinimumSize(44, 16);
            g->addWidget(name, 3 + i, 0);
            for (int a = 0; a < 8; ++a) {
                // Gives each axis column its own array name: Label6 to Label13 for inputs, Label14
                // to Label21 for outputs. Axis index 2, row 5 is "Label8(5)" as an input and
                // "Label16(5)" as an output.
                const int arr = b == 2 ? a + 14 : a + 6;
                QLabel* cell =
                    NewLabel(this, Indexed(QStringLiteral("Label%1").arg(arr).toLatin1(), row));
                cell->setMinimumSize(18, 16);
                if (b == 2)
                    OutCell[size_t(a)][size_t(i)] = cell;
                else
                    InCell[size_t(a)][size_t(row)] = cell;
                g->addWidget(cell, 3 + i, 1 + a);
            }
        }
        g->addWidget(Label27[size_t(b)], 3 + rows, 0, 1, 9);
        // The empty row below takes up spare height, so the shorter blocks keep their rows packed
        // at the top.
        g->setRowStretch(4 + rows, 1);
        blocks->addLayout(g);
    }
    top->addLayout(blocks);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < 2; ++i) {
        Command1[size_t(i)] = new QPushButton(this);
        Command1[size_t(i)]->setObjectName(Indexed("Command1", i));
        connect(Command1[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
        buttons->addWidget(Command1[size_t(i)]);
    }
    top->addLayout(buttons);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, platform::Slot(this, &funcdsp2_frm::Timer1_Timer));
    // Its pass only reads: it ends at any wait where a person's input waits.
    platform::PollYields(Timer1);
}

bool funcdsp2_frm::Form_Load() {
    LoadFailed = Activated = Primed = CloseReq = false;
    sslink::SysState& s = sslink::Sys();
    // The station to go back to after reading at the stations of the axes.
    SavedSta = s.StaNo;
    sslink::SetFormFont(this, -1);
    texts_ = QStringList(20, QString());
    if (!sslink::DispTextLoad(texts_, QStringLiteral("4501"), QStringLiteral("46")))
        return false;
    try {
        setWindowTitle(texts_[1]);
        Label2[0]->setText(texts_[2]);
        Label2[1]->setText(texts_[3]);
        Label3[0]->setText(texts_[4]);
        Label3[1]->setText(texts_[5]);
        Command1[0]->setText(texts_[6]);
        Command1[1]->setText(s.BtnText[3]);
        for (int b = 0; b < 3; ++b) {
            Label22[size_t(b)]->setText(texts_[8]);
            Label26[size_t(b)]->setText(texts_[7]);
        }
        for (int a = 0; a < 8; ++a) {
            Label23[size_t(a)]->setText(QString::number(a + 1));
            Label23[size_t(8 + a)]->setText(QString::number(a + 1));
            Label25[size_t(a)]->setText(QString::number(a + 1));
        }
        if (sslink::CmdGroupRead("45", 4, sslink::CmdGroupReq::Fixed(4), rows_) != 0 ||
            rows_.size() < 4)
            LoadFailed = true; // the table read said why
        // The order matters: mode 0 clears the names and frames all rows, SigNameLoad then fills
        // names and counts the rows in use, and mode 1 blanks the rest by those counts.
        Labelinit(0);
        // Starting values only; Form_Activate replaces them with the counts it reads.
        DiCount = DoCount = 1;
        if (SigNameLoad() == QLatin1String("0")) {
            Labelinit(1);
            ForcedOutputEnable(false);
        } else {
            LoadFailed = true;
        }
    } catch (const std::exception& e) {
        ReportException(e);
        LoadFailed = true;
    }
    FitFrame(this);
    return true;
}

// Fills the name column and sets DiRows and DoRows. A map file that cannot be read comes out as an
// exception from MapRead, not as another return value.
QString funcdsp2_frm::SigNameLoad() {
    const sslink::SysState& s = sslink::Sys();
    // A record without a function takes no row, as in the poll: the names
    // stand on the rows whose states the poll shows.
    auto names = [](const std::vector<FuncMapRec>& recs, auto& labels, int max) {
        // Counts named records only: a map of A, blank, B puts A in row 0 and B in row 1 and
        // returns 2. FuncWalk skips blanks the same way, so both must change together or states
        // would appear beside the wrong names.
        int i = 0;
        for (const FuncMapRec& r : recs) {
            // The count returned never exceeds the label array, which keeps the loops of Labelinit
            // in range.
            if (i >= max)
                break;
            if (r.Name.isEmpty())
                continue;
            if (labels[size_t(i)]->text().isEmpty())
                labels[size_t(i)]->setText(r.Name);
            ++i;
        }
        return i;
    };
    DiRows = names(MapRead(s.DifMapFile), Label4, kInRows);
    DoRows = names(MapRead(s.DofMapFile), Label5, kOutRows);
    return QStringLiteral("0");
}

// Mode 0 restores the full grid and empties the name cells. Any other mode takes frame and fill
// from unused rows and relies on DiRows and DoRows being set.
void funcdsp2_frm::Labelinit(int mode) {
    // An unused cell loses its frame and fill but is not hidden: the grid would collapse hidden
    // rows and move what lies below them.
    auto cellStyle = [](QLabel* l, bool shown) {
        l->setFrameStyle(shown ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
        l->setAutoFillBackground(shown);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, l->palette().color(QPalette::Base));
        l->setPalette(p);
    };
    if (mode == 0) {
        Label22[2]->show();
        Label26[2]->show();
        Label27[1]->show();
        Line1[1]->show();
        for (int a = 8; a < 16; ++a)
            Label23[size_t(a)]->show();
        for (int i = 0; i < kInRows; ++i) {
            Label4[size_t(i)]->clear();
            cellStyle(Label4[size_t(i)], true);
            for (int a = 0; a < 8; ++a)
                cellStyle(InCell[size_t(a)][size_t(i)], true);
        }
        for (int i = 0; i < kOutRows; ++i) {
            Label5[size_t(i)]->clear();
            cellStyle(Label5[size_t(i)], true);
            for (int a = 0; a < 8; ++a)
                cellStyle(OutCell[size_t(a)][size_t(i)], true);
        }
        return;
    }
    // The second input block shows only when its rows are in use.
    const bool second = DiRows >= 20;
    for (QWidget* w : std::initializer_list<QWidget*>{Label22[2], Label26[2], Label27[1], Line1[1]})
        w->setVisible(second);
    for (int a = 8; a < 16; ++a)
        Label23[size_t(a)]->setVisible(second);
    // With 12 input rows in use, rows 12 to 39 are blanked; with all 40 in use the loop does
    // nothing.
    for (int i = DiRows; i < kInRows; ++i) {
        cellStyle(Label4[size_t(i)], false);
        for (int a = 0; a < 8; ++a)
            cellStyle(InCell[size_t(a)][size_t(i)], false);
    }
    for (int i = DoRows; i < kOutRows; ++i) {
        cellStyle(Label5[size_t(i)], false);
        for (int a = 0; a < 8; ++a)
            cellStyle(OutCell[size_t(a)][size_t(i)], false);
    }
}

void funcdsp2_frm::CurrentStation(int number) {
    QString none;
    sslink::StaSelect(none, number, 0);
}

// The axis and station lists are read again at each activation that gets past the first tests, as
// the axes may differ by then. Activated skips only the word counts and the timer start.
void funcdsp2_frm::Form_Activate() {
    if (LoadFailed || CloseReq) {
        Timer1->stop();
        CloseLater(this);
        return;
    }
    if (ticking_)
        return;
    QPointer<funcdsp2_frm> self(this);
    ticking_ = true;
    // Clears ticking_ on each way out, exceptions included. It refers to `self`, which is declared
    // earlier and therefore outlives it.
    struct Done {
        QPointer<funcdsp2_frm>& w;
        ~Done() {
            if (w)
                w->ticking_ = false;
        }
    } done{self};
    sslink::SysState& s = sslink::Sys();
    try {
        const bool axes = sslink::AxisListRead("00 80", "00 90");
        if (!self)
            return;
        // The station list is asked for only after the axis list succeeded and while no close is
        // pending; otherwise the page is closed below.
        const bool list = axes && !CloseReq && sslink::UnitStaListRead() == 0;
        if (!self)
            return;
        if (!list || CloseReq) {
            CloseLater(this);
            return;
        }
        if (Activated)
            return;
        for (int* out : {&DiCount, &DoCount}) {
            const size_t row = out == &DiCount ? 0 : 1;
            SavedSta = s.StaNo;
            // Finds the first axis present. Only that one is asked for the counts, and WordsRead
            // applies them to all axes.
            int a = 0;
            while (a < 8 && !s.AxisPresent[size_t(a)])
                ++a;
            *out = 0;
            // The count stays 0, so no words are read; the timer still starts, and its ticks pass
            // over the missing axes.
            if (a == 8)
                continue; // no axis: nothing to read
            // Entry 0 of the station list is not an axis entry here: axis index 2 takes its
            // station from entry 3. LastAxisChar is kept because closeEvent needs it to tell
            // whether the station must be put back.
            LastAxisChar = StationChar(s.UnitStaList[size_t(a + 1)].toInt());
            sslink::SendCmdTo(LastAxisChar, RowCmd(rows_.at(row)), RowDn(rows_.at(row)));
            const QByteArray r = sslink::RecvReply(9);
            const bool ok = sslink::ChkReply(QString(), r) == 0;
            if (!self)
                return;
            if (!ok || CloseReq) {
                CloseLater(this);
                return;
            }
            // Put back before CountOf, so an exception from there does not leave the axis's
            // station current.
            CurrentStation(SavedSta);
            *out = CountOf(r, rows_.at(row + 2));
        }
    } catch (const std::exception& e) {
        if (!self)
            return;
        ReportException(e);
        if (self)
            CloseLater(this);
        return;
    }
    Timer1->start(platform::TimerMs(200));
    Activated = true;
}

// Reads the words of one axis and one direction. Stop means the page is gone or closing, Failed
// that an exchange went wrong; after Stop the caller must not touch members.
funcdsp2_frm::ReadEnd funcdsp2_frm::WordsRead(const QByteArray& station, int axis, bool output) {
    QPointer<funcdsp2_frm> self(this);
    const sslink::SysState& s = sslink::Sys();
    const std::vector<FuncMapRec> recs = MapRead(output ? s.DofMapFile : s.DifMapFile);
    const QByteArray row = rows_.at(output ? 3 : 2);
    const int base = RowDn(row).toInt(nullptr, 16);
    // One walk serves the whole loop, since the words come in ascending order and the row number
    // simply runs on from word to word.
    FuncWalk walk{&recs};
    for (int w = 1; w <= (output ? DoCount : DiCount); ++w) {
        QByteArray reply;
        const bool ok =
            ExchangeTo(station, RowCmd(row), sslink::Hex2(base + w - 1).toLatin1(), 13, reply);
        if (!self)
            return ReadEnd::Stop;
        if (!ok)
            return ReadEnd::Failed;
        if (CloseReq)
            return ReadEnd::Stop;
        // The very first readings are thrown away: one input word, then one output word, which
        // sets Primed. The first axis polled goes through this, so its cells are not filled until
        // a later tick, while the next axis is shown at once.
        if (!Primed) {
            if (!output)
                return ReadEnd::Done;
            Primed = true;
            return ReadEnd::Primed;
        }
        const quint32 word = reply.mid(2, 8).toUInt(nullptr, 16);
        walk.Word(w, word, [&](int k, const QString&, bool on) {
            QLabel* cell = nullptr;
            // Rows beyond the grid still count in the walk but find no cell and are skipped.
            if (!output && k < kInRows)
                cell = InCell[size_t(axis)][size_t(k)];
            else if (output && k < kOutRows)
                cell = OutCell[size_t(axis)][size_t(k)];
            if (cell)
                SignalShow(cell, on, false);
        });
    }
    return ReadEnd::Done;
}

// Inputs first, then outputs; a failed input read leaves the outputs unread. Stop gives "0" so
// that a closing page is not taken for a failed check, and it returns at once because the page may
// no longer exist.
QString funcdsp2_frm::DiDoRead(const QByteArray& station, int axis) {
    const ReadEnd in = WordsRead(station, axis, false);
    if (in == ReadEnd::Failed)
        return {};
    if (in == ReadEnd::Stop)
        return QStringLiteral("0");
    const ReadEnd out = WordsRead(station, axis, true);
    return out == ReadEnd::Failed ? QString() : QStringLiteral("0");
}

void funcdsp2_frm::Timer1_Timer() {
    if (ticking_)
        return;
    QPointer<funcdsp2_frm> self(this);
    ticking_ = true;
    sslink::SysState& s = sslink::Sys();
    bool atAxis = false; // an axis's station is shown as current
    // Whichever receive ends the pass, the next tick runs as usual; a pass
    // ended for a person's input leaves the station shown as it found it,
    // for what goes next.
    const auto done = qScopeGuard([&] {
        if (!self)
            return;
        ticking_ = false;
        // Exceptions caught below are no longer in flight when this runs, so the test holds only
        // for one that passes through, such as the end of a pass for a person's input.
        if (atAxis && std::uncaught_exceptions() > 0) {
            // An exception leaving a guard while another is unwinding would terminate the program,
            // so it has to be held here.
            try {
                CurrentStation(SavedSta);
            } catch (const std::exception&) {
                // The station it found was one the program could show.
            }
        }
    });
    try {
        // Taken afresh at each tick, so a station selected between ticks is the one that is put
        // back.
        SavedSta = s.StaNo;
        for (int a = 0; a < 8; ++a) {
            // Cells of a missing axis are left as they are.
            if (!s.AxisPresent[size_t(a)])
                continue;
            LastAxisChar = StationChar(s.UnitStaList[size_t(a + 1)].toInt());
            atAxis = true;
            const QString r = DiDoRead(LastAxisChar, a);
            if (!self)
                return;
            if (r.isEmpty() || CloseReq)
                break; // the next tick tries again
            // Done after each axis, not once at the end, so the wait for the next axis begins with
            // the user's station current.
            CurrentStation(SavedSta);
            atAxis = false;
        }
    } catch (const std::exception& e) {
        if (!self)
            return;
        ReportException(e);
        if (self) {
            Timer1->stop();
            close();
        }
        return;
    }
    if (self)
        ticking_ = false;
}

void funcdsp2_frm::Command1_Click(int index) {
    if (index == 0) {
        sslink::HelpShow(kHelpContext);
        return;
    }
    Timer1->stop();
    close();
}

// Also covers a pass that was cut short at an axis: the station is put back here before forced
// output is decided. That decision compares both station numbers padded to two digits, so 5 and
// "05" count as the same.
void funcdsp2_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        Timer1->stop();
        const sslink::SysState& s = sslink::Sys();
        // Turns the last station character polled back into a number, so the station is selected
        // again only when it differs from the saved one.
        const QString last = sslink::StaToNum(QString::fromLatin1(LastAxisChar));
        if (last != QString::number(SavedSta))
            CurrentStation(SavedSta);
        // Forced output belongs to the unit: it comes back only there.
        if (QStringLiteral("%1").arg(SavedSta, 2, 10, QLatin1Char('0')) ==
            QStringLiteral("%1").arg(s.UnitStaNo.trimmed().toInt(), 2, 10, QLatin1Char('0')))
            ForcedOutputEnable(true);
        CloseReq = true;
        sslink::FormHook(this);
        e->accept();
    });
}

} // namespace monitor
