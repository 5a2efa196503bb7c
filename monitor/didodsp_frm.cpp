/*
 * Shows the amplifier's input and output signals as two blocks of labels and refreshes them from a
 * timer. Form_Load sets texts and command rows; the first Form_Activate asks for the counts and
 * starts Timer1; a tick then runs OldRead, one signal per exchange, or DiDoRead, one word per
 * exchange, by amplifier type. Events run during an exchange, so ticking_ keeps a second one from
 * starting, CloseReq asks a running read to stop, and a QPointer tells whether the window still
 * exists. For type 12 the combo box picks one of two units, whose words and pins come from map
 * files.
 */
#include "monitor/didodsp_frm.h"

#include "link/cmdtable.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/runerror.h"
#include "link/stations.h"
#include "monitor/detinf_frm.h"
#include "platform/caught.h"
#include "platform/clock.h"
#include "platform/waitrule.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

namespace monitor {

namespace {

constexpr int kLabels = 50;
// Code in bytes 0 to 2, name in bytes 4 to 9, then two bytes that the last record may lack.
constexpr int kSigRecLen = 12;
constexpr int kMacIdxRecLen = 14;
// On types 7 and 14 DualPinMode decides in WordShow whether this pin shows among the inputs or the
// outputs.
const char kDualPin[] = "CN1A-19";

QString TrimRight(const QByteArray& b) {
    QString s = QString::fromLatin1(b);
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

QByteArray ReadWhole(const QString& name) {
    QFile f(sslink::Link().SysPath + name);
    if (name.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw sslink::RunError(sslink::ErrFileNotFound,
                               QStringLiteral("File not found: %1").arg(name));
    return f.readAll();
}

// A number field of a unit map: it must hold one.
int NumberField(const QByteArray& f) {
    bool ok = false;
    const int v = f.trimmed().toInt(&ok);
    if (!ok)
        throw sslink::RunError(
            sslink::ErrBadFileFormat,
            QStringLiteral("Unit map field %1 is no number").arg(QLatin1String(f)));
    return v;
}

QLabel* SignalLabel(QWidget* parent, const char* name, int i) {
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i));
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumSize(76, 20);
    return l;
}

} // namespace

// The name starts at byte 0, the word number at 16 (three bytes) and the bit number at 19 (two
// bytes). The last record may lack its final two bytes; a shorter rest is dropped without an
// error.
std::vector<PinMapRec> PinMapParse(const QByteArray& data) {
    std::vector<PinMapRec> out;
    for (qsizetype at = 0; at + PinRecLen - 2 <= data.size(); at += PinRecLen) {
        const QByteArray rec = data.mid(at, PinRecLen - 2);
        out.push_back(
            {TrimRight(rec.left(16)), LeadingInt(rec.mid(16, 3)), LeadingInt(rec.mid(19, 2))});
    }
    return out;
}

// The three fields from byte 20 must hold numbers, so a blank one throws; the four bytes in front
// go through LeadingInt instead. A record that lacks more than its last two bytes counts as past
// the end.
UnitMapRec UnitMapParse(const QByteArray& rec) {
    if (rec.size() < UnitRecLen - 2)
        throw sslink::RunError(sslink::ErrPastEnd, QStringLiteral("Input past end of file"));
    return {LeadingInt(rec.left(4)), NumberField(rec.mid(20, 3)), NumberField(rec.mid(23, 3)),
            NumberField(rec.mid(26, 3))};
}

didodsp_frm::didodsp_frm(QWidget* parent) : MoniPage(parent) {
    auto* top = new QVBoxLayout(this);
    auto* unit = new QHBoxLayout;
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    unit->addWidget(Label6);
    unit->addWidget(Combo1);
    unit->addStretch();
    top->addLayout(unit);
    auto* heads = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        Label1[size_t(i)] = SignalLabel(this, "Label1", i);
        Label2[size_t(i)] = SignalLabel(this, "Label2", i);
        Label3[size_t(i)] = SignalLabel(this, "Label3", i);
        heads->addWidget(Label2[size_t(i)], 0, i * 2);
        heads->addWidget(Label3[size_t(i)], 0, i * 2 + 1);
    }
    Label1[0]->hide();
    Label1[1]->hide();
    top->addLayout(heads);
    // Inputs on the left (five columns of ten), outputs on the right.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < kLabels; ++i) {
        Label4[size_t(i)] = SignalLabel(this, "Label4", i);
        Label5[size_t(i)] = SignalLabel(this, "Label5", i);
        // Ten rows to a column: label 23 stands in row 3 of column 2, the output label of the same
        // index in column 8. Column 5 stays empty as the gap.
        grid->addWidget(Label4[size_t(i)], i % 10, i / 10);
        grid->addWidget(Label5[size_t(i)], i % 10, 6 + i / 10);
    }
    grid->setColumnMinimumWidth(5, 16);
    top->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < 2; ++i) {
        Command1[size_t(i)] = new QPushButton(this);
        Command1[size_t(i)]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        connect(Command1[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
        buttons->addWidget(Command1[size_t(i)]);
    }
    top->addLayout(buttons);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, platform::Slot(this, &didodsp_frm::Timer1_Timer));
    // Its pass only reads: it ends at any wait where a person's input waits.
    platform::PollYields(Timer1);
    // activated comes from a choice by the user and not from the setCurrentIndex in Form_Load, so
    // loading starts no read.
    connect(Combo1, &QComboBox::activated, this, platform::Slot(this, &didodsp_frm::Combo1_Click));
}

// Types 1 to 4 and 8 are read signal by signal in OldRead, the others word by word in DiDoRead.
bool didodsp_frm::Older() const {
    const int t = sslink::Sys().AmpType;
    return (t >= 1 && t <= 4) || t == 8;
}

// Returns false when the display texts fail to load. Later errors set LoadFailed and still return
// true; Form_Activate then closes the window.
bool didodsp_frm::Form_Load() {
    LoadFailed = Activated = Primed = CloseReq = false;
    sslink::SysState& s = sslink::Sys();
    s.CommErrFlag = 0;
    sslink::SetFormFont(this, -1);
    texts_ = QStringList(101, QString());
    if (!sslink::DispTextLoad(texts_, QStringLiteral("1301"), QStringLiteral("14")))
        return false;
    try {
        setWindowTitle(texts_[1]);
        Label2[0]->setText(texts_[2]);
        Label2[1]->setText(texts_[3]);
        Label3[0]->setText(texts_[4]);
        Label3[1]->setText(texts_[5]);
        Command1[0]->setText(texts_[6]);
        Command1[1]->setText(s.BtnText[3]);
        const bool unit = s.AmpType == 12;
        if (unit) {
            Combo1->addItem(texts_[8]);
            Combo1->addItem(texts_[9]);
            Combo1->setCurrentIndex(0);
            Label6->setText(texts_[7]);
        }
        Combo1->setVisible(unit);
        Label6->setVisible(unit);
        // Rows 0 and 1 give the counts, 2 and 3 read inputs and outputs, and 4 gives the dual pin
        // mode. Later code takes all five for granted.
        if (sslink::CmdGroupRead("13", 5, sslink::CmdGroupReq::Fixed(5), rows_) != 0 ||
            rows_.size() < 5)
            LoadFailed = true; // the table read said why
        UnitIndex = 0;
        Labelinit();
    } catch (const std::exception& e) {
        ReportException(e);
        LoadFailed = true;
    }
    return true;
}

// Finds the map file through the index record of the amplifier type, then takes the unit's record
// from it. With `search` it looks for the record whose unit number matches and throws when there
// is none; without it `unit` is the record's position, counted from 1. Both callers come here with
// type 12 alone.
UnitMapRec didodsp_frm::UnitMap(bool output, int unit, bool search) const {
    const QByteArray idx =
        ReadWhole(output ? QStringLiteral("dopmac.idx") : QStringLiteral("dipmac.idx"));
    const int type = sslink::Sys().AmpType;
    // Type 12 needs 12 * 14 - 2 = 166 bytes: its record starts at byte 154 and may lack its last
    // two.
    if (idx.size() < qsizetype(type) * kMacIdxRecLen - 2)
        throw sslink::RunError(sslink::ErrPastEnd, QStringLiteral("Input past end of file"));
    QString name = QString::fromLatin1(idx.mid((type - 1) * kMacIdxRecLen, kMacIdxRecLen));
    sslink::CutAtBlank(name);
    const QByteArray map = ReadWhole(name);
    // A position past the end gives an empty record, which UnitMapParse refuses.
    if (!search)
        return UnitMapParse(map.mid((unit - 1) * UnitRecLen, UnitRecLen));
    for (qsizetype at = 0; at + UnitRecLen - 2 <= map.size(); at += UnitRecLen) {
        const UnitMapRec r = UnitMapParse(map.mid(at, UnitRecLen));
        if (r.Unit == unit)
            return r;
    }
    throw sslink::RunError(
        sslink::ErrPastEnd,
        QStringLiteral("Input past end of file: no unit %1 in %2").arg(unit).arg(name));
}

void didodsp_frm::Labelinit() {
    const bool unit = sslink::Sys().AmpType == 12;
    for (int i = 0; i < kLabels; ++i) {
        SignalClear(Label4[size_t(i)]);
        SignalClear(Label5[size_t(i)]);
    }
    for (QLabel* l : {Label3[0], Label3[1], Label2[0], Label2[1], Label1[1]})
        SignalShow(l, false);
    if (!unit)
        return;
    const sslink::SysState& s = sslink::Sys();
    int inCount = kLabels, outCount = kLabels;
    // The second unit's pins run from FirstRec to the end of the map file: with 80 records and a
    // FirstRec of 61, 80 - 61 + 1 = 20 labels stay visible. For the first unit the counts stay at
    // 50.
    if (UnitIndex == 1) {
        const UnitMapRec di = UnitMap(false, UnitIndex + 1, false);
        const UnitMapRec dout = UnitMap(true, UnitIndex + 1, false);
        inCount = int(ReadWhole(s.DipMapFile).size() / PinRecLen) - di.FirstRec + 1;
        outCount = int(ReadWhole(s.DopMapFile).size() / PinRecLen) - dout.FirstRec + 1;
    }
    for (int i = 0; i < kLabels; ++i) {
        Label4[size_t(i)]->setVisible(i < inCount);
        Label5[size_t(i)]->setVisible(i < outCount);
    }
}

void didodsp_frm::Form_Activate() {
    if (LoadFailed) {
        CloseLater(this);
        return;
    }
    // An activation that comes in during a running exchange must not start another.
    if (ticking_)
        return;
    QPointer<didodsp_frm> self(this);
    ticking_ = true;
    // Clears ticking_ on each of the returns below, unless the window is gone. It holds a
    // reference to self, so self has to be declared first.
    struct Done {
        QPointer<didodsp_frm>& w;
        ~Done() {
            if (w)
                w->ticking_ = false;
        }
    } done{self};
    // Stands before the Activated test, so type 12 reads the axis list again at later activations,
    // while the counts are not asked again.
    if (sslink::Sys().AmpType == 12) {
        const bool ok = sslink::AxisListRead("00 80", "00 90");
        if (!self)
            return;
        if (!ok) {
            CloseLater(this);
            return;
        }
    }
    if (Activated)
        return;
    // Rows 0 and 1 count what rows 2 and 3 read.
    auto count = [&](size_t row, int& out) {
        QByteArray r;
        const bool ok = Exchange(RowCmd(rows_.at(row)), RowDn(rows_.at(row)), 9, r);
        // The window may have gone during the exchange, so self is tested before CloseLater or
        // CloseReq touch it.
        if (!self)
            return false;
        if (!ok) {
            CloseLater(this);
            return false;
        }
        if (CloseReq)
            return false;
        try {
            // Row 4 answers with four hex digits from offset 2. For rows 0 and 1 CountOf also gets
            // the row that will do the reading, two further on.
            out = row == 4 ? r.mid(2, 4).toInt(nullptr, 16) : CountOf(r, rows_.at(row + 2));
        } catch (const std::exception& e) {
            ReportException(e);
            if (self)
                CloseLater(this);
            return false;
        }
        return true;
    };
    // The || stops at the first failure, so no further command goes out once the window is to
    // close.
    if (!count(0, DiCount) || !count(1, DoCount))
        return;
    const int t = sslink::Sys().AmpType;
    if ((t == 7 || t == 14) && !count(4, DualPinMode))
        return;
    Timer1->start(platform::TimerMs(200));
    Activated = true;
}

void didodsp_frm::PinShow(bool output, int k, const PinMapRec& rec, quint32 word) {
    QLabel* l = (output ? Label5 : Label4)[size_t(k)];
    l->setText(rec.Name);
    // A bit number outside 0 to 31 shows the signal as off and keeps the shift defined. With word
    // 8, bit 3 is on.
    SignalShow(l, rec.Bit >= 0 && rec.Bit <= 31 && (word >> rec.Bit & 1u));
}

// Puts together what a pass needs for one side. The range ends at the count read at activation,
// but type 12 takes the chosen unit's words from its map. FirstRec counts from 1 and becomes an
// index from 0, with values below 1 taken as 1.
didodsp_frm::WordList didodsp_frm::Words(bool output) const {
    const sslink::SysState& s = sslink::Sys();
    WordList out;
    out.recs = PinMapParse(ReadWhole(output ? s.DopMapFile : s.DipMapFile));
    out.range.last = output ? DoCount : DiCount;
    if (s.AmpType == 12) {
        const UnitMapRec u = UnitMap(output, UnitIndex + 1, true);
        out.range = {u.FirstWord, u.LastWord};
        out.start = size_t(std::max(u.FirstRec, 1) - 1);
    }
    return out;
}

// Draws the pins of word `w`. With three named pins in the first word, those of the second begin
// at label 3. The map has to list its records by ascending word number, since the pointer does not
// go back: a record with a smaller word than the one before it is skipped.
void didodsp_frm::WordShow(bool output, const WordList& list, int w, quint32 word) {
    const int type = sslink::Sys().AmpType;
    const std::vector<PinMapRec>& recs = list.recs;
    // The pointer runs on from word to word: each word's records follow the
    // previous word's; a word without pins passes none. The words before
    // `w` only count the labels their pins take.
    size_t r = list.start;
    int k = 0;
    for (int v = list.range.first; v <= w; ++v) {
        while (r < recs.size() && recs[r].Word < v)
            ++r;
        for (; r < recs.size() && recs[r].Word == v; ++r) {
            const PinMapRec& rec = recs[r];
            if (rec.Name.isEmpty())
                continue;
            // In mode 1 the pin shows among the outputs, in mode 0 among the inputs. On the other
            // side it takes no label, so the pins after it move up.
            if ((type == 7 || type == 14) && rec.Name == QLatin1String(kDualPin) &&
                DualPinMode != (output ? 1 : 0))
                continue;
            // Labels run out at 50; further pins are counted but not drawn.
            if (v == w && k < kLabels)
                PinShow(output, k, rec, word);
            ++k;
        }
    }
}

// `n` counts from 1, so the data number is the row's own plus n - 1, in hex: 1A with n = 6 gives
// 1F.
bool didodsp_frm::Read(bool output, int n, int length, QByteArray& reply) {
    const QByteArray row = rows_.at(output ? 3 : 2);
    const int base = RowDn(row).toInt(nullptr, 16);
    return PollRead(this, Timer1, CloseReq, RowCmd(row),
                    QByteArray::number(base + n - 1, 16).toUpper(), length, reply);
}

// Reads the words of both sides through SignalPass and returns "0" for a whole pass, an empty
// string for one cut short. The maps are read afresh at each pass, before its first exchange.
QString didodsp_frm::DiDoRead() {
    const WordList in = Words(false);
    const WordList out = Words(true);
    const bool whole =
        SignalPass(pass_, Primed, in.range, out.range, [&](bool output, int w, bool show) {
            QByteArray reply;
            if (!Read(output, w, 13, reply))
                return false;
            bool num = false;
            // The word stands as hex digits from offset 2, eight at most; a reply that holds no
            // number there draws the word's pins as off.
            const quint32 word = reply.mid(2, 8).toUInt(&num, 16);
            if (show)
                WordShow(output, output ? out : in, w, num ? word : 0);
            return true;
        });
    return whole ? QStringLiteral("0") : QString();
}

bool didodsp_frm::OldRead() {
    const QByteArray names = ReadWhole(QStringLiteral("didoinf.dat"));
    // Both sides share one run of indexes: with 10 inputs, index 10 is output number 1. The extra
    // element of oldLabel_ takes the entry written after the last signal.
    const size_t ins = size_t(std::max(0, DiCount));
    const size_t outs = size_t(std::max(0, DoCount));
    oldLabel_.resize(ins + outs + 1);
    // The signals in turn from where the last pass stopped; a signal's label
    // follows the labels the signals before it took (the count a pass that
    // came by them left).
    return pass_.Pass(ins + outs, [&](size_t i) {
        const bool output = i >= ins;
        const int n = int(output ? i - ins : i) + 1;
        // The first input and the first output each start at label 0 of their own block.
        if (n == 1)
            oldLabel_[i] = 0;
        int k = oldLabel_[i];
        QByteArray reply;
        if (!Read(output, n, 9, reply))
            return false;
        // Offsets 3 to 5 hold the signal's code; offset 2 holds its state, "8" for on.
        const QByteArray code = reply.mid(3, 3);
        // No signal at this number ("   "): no label.
        if (code != "   ") {
            // A code the file does not name shows as it came.
            QString name = QString::fromLatin1(code);
            for (qsizetype at = 0; at + kSigRecLen - 2 <= names.size(); at += kSigRecLen)
                if (names.mid(at, 3) == code) {
                    name = TrimRight(names.mid(at + 4, 6));
                    break;
                }
            if (k < kLabels) {
                QLabel* l = (output ? Label5 : Label4)[size_t(k)];
                l->setText(name);
                SignalShow(l, reply.mid(2, 1) == "8");
            }
            ++k;
        }
        // With signals 1 and 3 present and 2 blank, the entries run 0, 1, 1, 2, so signal 3 takes
        // label 1. The entry is written after a successful read, so a pass that resumes at the
        // next signal finds its label here.
        oldLabel_[i + 1] = k;
        return true;
    });
}

void didodsp_frm::Timer1_Timer() {
    // A receive lets events run: a second tick must not start inside one.
    if (ticking_)
        return;
    sslink::SysState& s = sslink::Sys();
    // A flag of -1 ends the polling and closes the window, while MoniHold at 1 skips this tick and
    // leaves the timer running.
    if (s.CommErrFlag == -1) {
        Timer1->stop();
        close();
        return;
    }
    if (s.MoniHold == 1)
        return;
    QPointer<didodsp_frm> self(this);
    ticking_ = true;
    // Whichever receive ends the pass, the next tick runs as usual.
    const auto done = qScopeGuard([&] {
        if (self)
            ticking_ = false;
    });
    try {
        if (Older())
            OldRead();
        else
            DiDoRead();
    } catch (const std::exception& e) {
        // The exception may arrive after the window has gone; then nothing is reported.
        if (!self)
            return;
        ReportException(e);
    }
}

void didodsp_frm::Combo1_Click(int index) {
    if (ticking_)
        return;
    QPointer<didodsp_frm> self(this);
    Timer1->stop();
    ticking_ = true;
    try {
        // Set before Labelinit and DiDoRead, which both work by UnitIndex. DiDoRead needs no look
        // at Older() here, because the combo box is visible for type 12 alone.
        if (index == 0 || index == 1)
            UnitIndex = index;
        Labelinit();
        // The other unit's words, from the first.
        pass_.Restart();
        DiDoRead();
    } catch (const std::exception& e) {
        if (!self)
            return;
        ReportException(e);
    }
    // ticking_ and Timer1 are members, so self is tested first. The timer starts again after a
    // reported exception too, but not once a close has been asked for.
    if (!self)
        return;
    ticking_ = false;
    if (!CloseReq)
        Timer1->start(platform::TimerMs(200));
}

void didodsp_frm::Command1_Click(int index) {
    if (index == 1) {
        // Set before the close so that a read still running gives up.
        CloseReq = true;
        Timer1->stop();
        close();
        return;
    }
    QPointer<didodsp_frm> self(this);
    // Noted before the stop: the timer rests while the help is opened and starts again afterwards
    // if it ran before, the window still exists and no close was asked for.
    const bool running = Timer1->isActive();
    Timer1->stop();
    const int t = sslink::Sys().AmpType;
    if (t >= 10 && t <= 15)
        sslink::HelpShow(500);
    else
        detinf_frm::ShowModal(this);
    if (self && running && !CloseReq)
        Timer1->start(platform::TimerMs(200));
}

void didodsp_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        // Done here as well as in Command1_Click, since a close can come without that button.
        Timer1->stop();
        CloseReq = true;
        sslink::FormHook(this);
        e->accept();
    });
}

} // namespace monitor
