/*
 * Shows a multi-axis unit and its axes as a fixed grid: a heading row, the unit, axes 1 to 8 and
 * one closing row. Form_Load fetches the command rows and display texts, and the first activation
 * then fills type names, stations, states, motors and versions column by column. After that a
 * timer re-reads only the state column. The window can be closed while a read waits, so code that
 * follows a read checks a QPointer to the window before touching members. `busy_` keeps activation
 * and timer passes from overlapping, and `CloseReq` makes a running sequence stop early.
 */
#include "monitor/unitlst_frm.h"

#include "link/cmdtable.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/runerror.h"
#include "link/stations.h"
#include "monitor/mottype.h"
#include "platform/caught.h"
#include "platform/clock.h"
#include "platform/waitrule.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace monitor {

namespace {

constexpr int kRows = 11, kCols = 6;
// The division by kTwipsPerPixel drops the remainder: 1250 twips become 83 pixels, and the six
// columns add up to 625.
constexpr int kWidthTwips[kCols] = {1250, 1950, 1380, 1230, 1800, 1770};
constexpr int kTwipsPerPixel = 15;
constexpr int kRowHeight = 22;
// The hexadecimal form is in blue-green-red order, so its leading C0 is the blue value 192.
const QColor kPaleYellow(255, 255, 192); // &HC0FFFF

// Type 12 differs in how stations are numbered: the unit has a configured station and axis n goes
// by n, where other types use 0 for the unit and n - 1 when selecting an axis.
bool Type12() {
    return sslink::Sys().AmpType == 12;
}

} // namespace

// Only builds the widgets; captions wait for Form_Load, and the timer is not started until
// Activate has filled the grid.
unitlst_frm::unitlst_frm(QWidget* parent) : MoniPage(parent) {
    auto* top = new QVBoxLayout(this);
    // The page takes the size its grid and texts need: the list is fixed.
    top->setSizeConstraint(QLayout::SetMinimumSize);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    top->addWidget(Label1);
    MSFlexGrid1 = new QTableWidget(kRows, kCols, this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->horizontalHeader()->hide();
    MSFlexGrid1->verticalHeader()->hide();
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    MSFlexGrid1->setFocusPolicy(Qt::NoFocus);
    MSFlexGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MSFlexGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid's measures are fixed, so the page has its whole size before
    // the main window gives it a frame.
    int width = 0;
    // Summed from the truncated pixel widths, not from the twips, so that the fixed size below
    // matches the real columns and no scroll bar is needed.
    for (int c = 0; c < kCols; ++c) {
        MSFlexGrid1->setColumnWidth(c, kWidthTwips[c] / kTwipsPerPixel);
        width += kWidthTwips[c] / kTwipsPerPixel;
    }
    for (int r = 0; r < kRows; ++r)
        MSFlexGrid1->setRowHeight(r, kRowHeight);
    MSFlexGrid1->setFixedSize(width + 2 * MSFlexGrid1->frameWidth(),
                              kRows * kRowHeight + 2 * MSFlexGrid1->frameWidth());
    top->addWidget(MSFlexGrid1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    connect(Command1, &QPushButton::clicked, this,
            platform::Slot(this, &unitlst_frm::Command1_Click));
    buttons->addWidget(Command1);
    top->addLayout(buttons);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, platform::Slot(this, &unitlst_frm::Timer1_Timer));
    // Its pass only reads: it ends at any wait where a person's input waits.
    platform::PollYields(Timer1);
}

// A cell that was never filled has no item and reads as an empty string.
QString unitlst_frm::Cell(int row, int col) const {
    const QTableWidgetItem* it = MSFlexGrid1->item(row, col);
    return it ? it->text() : QString();
}

// The item is created on first use and then belongs to the table; later calls only replace its
// text, so alignment and background set in Form_Load survive.
void unitlst_frm::SetCell(int row, int col, const QString& text) {
    QTableWidgetItem* it = MSFlexGrid1->item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        MSFlexGrid1->setItem(row, col, it);
    }
    it->setText(text);
}

// Returns false only when the display texts cannot be loaded. A failed command table read or an
// exception sets `LoadFailed` and still returns true; Activate then closes the window.
bool unitlst_frm::Form_Load() {
    LoadFailed = CloseReq = Activated = false;
    sslink::SetFormFont(this, -1);
    try {
        // Rows 0 to 7 are used by the later reads, so a shorter table counts as a failure.
        if (sslink::CmdGroupRead("62", 10, sslink::CmdGroupReq::Rows(), rows_) != 0 ||
            rows_.size() < 8)
            LoadFailed = true; // the table read said why
        texts_ = QStringList(20, QString());
        if (!sslink::DispTextLoad(texts_, QStringLiteral("8901"), QStringLiteral("90")))
            return false;
        setWindowTitle(texts_[1]);
        Label1->setText(texts_[2]);
        for (int c = 0; c < kCols; ++c)
            SetCell(0, c, texts_[3 + c]);
        SetCell(1, 0, texts_[9]);
        SetCell(10, 0, texts_[10]);
        for (int n = 1; n <= 8; ++n)
            SetCell(n + 1, 0, texts_[12] + QString::number(n));
        Command1->setText(sslink::Sys().BtnText[3]);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kCols; ++c) {
                // Alignment and colour need an item to hold them, so cells still without one get
                // an empty text first.
                if (!MSFlexGrid1->item(r, c))
                    SetCell(r, c, QString());
                QTableWidgetItem* it = MSFlexGrid1->item(r, c);
                const bool centred = r == 0 || c == 0;
                it->setTextAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) |
                                     Qt::AlignVCenter);
                if ((r == 1 || r == kRows - 1) && c >= 1)
                    it->setBackground(kPaleYellow);
            }
        }
        MSFlexGrid1->setCurrentCell(1, 1);
    } catch (const std::exception& e) {
        ReportException(e);
        LoadFailed = true;
    }
    // A fixed border without minimize and maximize buttons; the frame is
    // fitted after, since the border decides the room left to the page.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                              Qt::MSWindowsFixedSizeDialogHint);
    FitFrame(this);
    return true;
}

// `n` counts from 1 while the array counts from 0; 0, which stands for the unit elsewhere, must
// not be passed here.
bool unitlst_frm::AxisOn(int n) const {
    return sslink::Sys().AxisPresent[size_t(n - 1)];
}

// On type 12 a station text that is not a number converts to 0, the same number the other types
// use.
QByteArray unitlst_frm::UnitStation() {
    return StationChar(Type12() ? sslink::Sys().UnitStaNo.trimmed().toInt() : 0);
}

// "-1" is the mark for no station: if StaSelect leaves it in place the result is empty, and
// callers treat that as a failed read. For axis 3 the number passed is 3 on type 12 and 2
// otherwise.
QByteArray unitlst_frm::AxisStation(int n) {
    QString s = QStringLiteral("-1");
    sslink::StaSelect(s, Type12() ? n : n - 1, 1);
    return s == QLatin1String("-1") ? QByteArray() : s.toLatin1();
}

// Runs the full read once. `Activated` is set only at its end, so a read cut short by an exception
// is tried again at the next activation.
void unitlst_frm::Form_Activate() {
    if (Activated || busy_)
        return;
    QPointer<unitlst_frm> self(this);
    busy_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out, including the return after the window has gone,
    // because it touches no member of the window.
    struct Pointer {
        ~Pointer() { QApplication::restoreOverrideCursor(); }
    } pointer;
    try {
        Activate();
    } catch (const std::exception& e) {
        if (!self)
            return;
        ReportException(e);
    }
    if (self)
        busy_ = false;
}

// Each step must succeed before the next starts; a failure asks for the window to close and leaves
// `Activated` false and the timer stopped.
void unitlst_frm::Activate() {
    QPointer<unitlst_frm> self(this);
    if (LoadFailed) {
        CloseLater(this);
        return;
    }
    // These cells have no reading of their own, and none of the later steps or timer passes write
    // to them.
    for (int c = 2; c <= 5; ++c)
        SetCell(10, c, texts_[11]);
    SetCell(1, 4, texts_[11]);
    TypeNames.fill(QString());
    States.fill(QString());
    Motors.fill(QString());
    SwVers.fill(QString());
    const bool listOk = sslink::AxisListRead(rows_.at(0), rows_.at(1));
    if (!self)
        return;
    if (!listOk) {
        CloseLater(this);
        return;
    }
    bool ok = RdTypeName();
    if (!self)
        return;
    if (!ok) {
        CloseLater(this);
        return;
    }
    // Entry r belongs to grid row r + 1: 0 is the unit, 1 to 8 the axes and 9 the closing row. The
    // other columns use the same offset.
    for (int r = 0; r <= 9; ++r)
        SetCell(r + 1, 1, TypeNames[size_t(r)]);
    const sslink::SysState& s = sslink::Sys();
    SetCell(1, 2, Type12() ? s.UnitStaList[0] : QStringLiteral("0"));
    // UnitStaList holds the unit at index 0, so axis n is at n; AxisStaNo holds axes only, so axis
    // n is at n - 1.
    for (int n = 1; n <= 8; ++n)
        if (!s.AxisStaNo[size_t(n - 1)].isEmpty())
            SetCell(n + 1, 2, Type12() ? s.UnitStaList[size_t(n)] : s.AxisStaNo[size_t(n - 1)]);
    ok = RdState();
    if (!self)
        return;
    if (!ok) {
        CloseLater(this);
        return;
    }
    for (int r = 0; r <= 8; ++r)
        SetCell(r + 1, 3, States[size_t(r)]);
    ok = RdMotor();
    if (!self)
        return;
    if (!ok) {
        CloseLater(this);
        return;
    }
    for (int n = 1; n <= 8; ++n)
        SetCell(n + 1, 4, Motors[size_t(n)]);
    ok = RdSWVer();
    if (!self)
        return;
    if (!ok) {
        CloseLater(this);
        return;
    }
    for (int r = 0; r <= 8; ++r)
        SetCell(r + 1, 5, SwVers[size_t(r)]);
    sslink::StaFixSelect();
    sslink::FileMenuEnable(0);
    Activated = true;
    MSFlexGrid1->setCurrentCell(1, 1);
    Timer1->start(platform::TimerMs(50));
}

// A failed read puts the error text in its entry and the loop carries on, but the final result is
// false. A closed or closing window ends it at once.
bool unitlst_frm::RdTypeName() {
    QPointer<unitlst_frm> self(this);
    bool result = true;
    auto read = [&](const QByteArray& sta, const QByteArray& row, size_t entry) {
        QByteArray r;
        const bool ok = !sta.isEmpty() && ExchangeTo(sta, RowCmd(row), RowDn(row), 21, r);
        if (!self) // closed while the read waited
            return;
        if (!ok) {
            TypeNames[entry] = texts_[15];
            result = false;
        } else {
            TypeNames[entry] = QString::fromLatin1(r.mid(2, 16));
        }
    };
    const QByteArray unit = UnitStation();
    read(unit, rows_.at(2), 0);
    if (!self || CloseReq)
        return false;
    // The closing row's name is asked from the unit's own station with a different command row,
    // and only when flag 16 is set.
    if (sslink::Sys().AxisPresent[16]) {
        read(unit, rows_.at(3), 9);
        if (!self || CloseReq)
            return false;
    }
    for (int n = 1; n <= 8; ++n) {
        if (!AxisOn(n))
            continue;
        const QByteArray sta = AxisStation(n);
        if (!self)
            return false;
        read(sta, rows_.at(2), size_t(n));
        if (!self || CloseReq)
            return false;
    }
    return result;
}

// The return value says whether to go on, while `ok` says whether the read worked. A failed read
// therefore stores the error text and still returns true unless the window is closing.
bool unitlst_frm::StateRead(int n, bool& ok) {
    QPointer<unitlst_frm> self(this);
    const sslink::SysState& s = sslink::Sys();
    const QByteArray row = rows_.at(4);
    const int base = RowDn(row).toInt(nullptr, 16);
    // States of the axes are asked from the unit's station too, and the axis is picked by adding
    // this offset to the hexadecimal data number. A base of 0A with offset 6 gives 16, sent as
    // "10".
    const int add = n == 0 ? 0 : Type12() ? n : s.AxisStaNo[size_t(n - 1)].toInt();
    QByteArray r;
    ok = ExchangeTo(UnitStation(), RowCmd(row), QByteArray::number(base + add, 16).toUpper(), 9, r);
    if (!self)
        return false;
    States[size_t(n)] = ok ? QString::fromLatin1(r.mid(4, 2)) : texts_[15];
    return !CloseReq;
}

// The unit comes first, then the present axes in ascending order: with axes 1 and 3 present the
// result is 0, 1, 3.
std::vector<int> unitlst_frm::StateAxes() const {
    std::vector<int> axes;
    for (int n = 0; n <= 8; ++n)
        if (n == 0 || AxisOn(n))
            axes.push_back(n);
    return axes;
}

bool unitlst_frm::RdState() {
    bool result = true;
    for (const int n : StateAxes()) {
        bool ok = true;
        if (!StateRead(n, ok))
            return false;
        result = result && ok;
    }
    return result;
}

// Takes up to two reads per axis: a motor code, then a resolution, which together look up the
// name. A failed first read marks the axis and goes on; a failed second one ends the whole step.
bool unitlst_frm::RdMotor() {
    QPointer<unitlst_frm> self(this);
    bool result = true;
    for (int n = 1; n <= 8; ++n) {
        if (!AxisOn(n))
            continue;
        const QByteArray sta = AxisStation(n);
        if (!self)
            return false;
        QByteArray r;
        if (sta.isEmpty() || !ExchangeTo(sta, RowCmd(rows_.at(5)), RowDn(rows_.at(5)), 13, r)) {
            if (!self)
                return false;
            Motors[size_t(n)] = texts_[15];
            result = false;
        } else {
            if (!self)
                return false;
            // Copied out before the second read, which reuses `r`. Six characters plus "00" make
            // eight, so six zeros match the comparison below and skip the second read.
            const QByteArray code = r.mid(2, 6) + "00";
            if (code == "00000000") {
                Motors[size_t(n)] = texts_[14];
            } else {
                const bool ok = ExchangeTo(sta, RowCmd(rows_.at(7)), RowDn(rows_.at(7)), 13, r);
                if (!self || !ok || CloseReq)
                    return false;
                // Eight hexadecimal digits just fit 32 bits; "00020000" gives 131072.
                const quint32 resolution = r.mid(2, 8).toUInt(nullptr, 16);
                QString name;
                Motors[size_t(n)] =
                    MotTypeName(sslink::Link().SysPath, code, resolution, name) ? name : texts_[13];
            }
        }
        if (CloseReq)
            return false;
    }
    return result;
}

// Follows the same failure rule as RdTypeName, but takes 15 characters from offset 3 and has no
// entry for the closing row.
bool unitlst_frm::RdSWVer() {
    QPointer<unitlst_frm> self(this);
    bool result = true;
    auto read = [&](const QByteArray& sta, size_t entry) {
        QByteArray r;
        const bool ok =
            !sta.isEmpty() && ExchangeTo(sta, RowCmd(rows_.at(6)), RowDn(rows_.at(6)), 21, r);
        if (!self) // closed while the read waited
            return;
        if (!ok) {
            SwVers[entry] = texts_[15];
            result = false;
        } else {
            SwVers[entry] = QString::fromLatin1(r.mid(3, 15));
        }
    };
    read(UnitStation(), 0);
    if (!self || CloseReq)
        return false;
    for (int n = 1; n <= 8; ++n) {
        if (!AxisOn(n))
            continue;
        const QByteArray sta = AxisStation(n);
        if (!self)
            return false;
        read(sta, size_t(n));
        if (!self || CloseReq)
            return false;
    }
    return result;
}

void unitlst_frm::Timer1_Timer() {
    if (busy_)
        return;
    QPointer<unitlst_frm> self(this);
    busy_ = true;
    // No tick while the reply check's message of a failed read is open: the
    // next one comes when it has been answered, or when whichever receive
    // ended the pass has let what waited go.
    Timer1->stop();
    // Runs on every exit, also after a reported exception, so polling resumes after an error. Once
    // `CloseReq` is set the timer stays stopped.
    const auto done = qScopeGuard([&] {
        if (!self)
            return;
        busy_ = false;
        if (!CloseReq)
            Timer1->start(platform::TimerMs(50));
    });
    try {
        // The states in turn from where the last pass stopped, each shown
        // as it comes.
        const std::vector<int> axes = StateAxes();
        // Returning false stops the pass before the grid is touched, which matters when the window
        // has gone. A failed read shows its error text and the pass continues with the next axis.
        pass_.Pass(axes.size(), [&](size_t i) {
            bool ok = true;
            if (!StateRead(axes[i], ok))
                return false;
            SetCell(axes[i] + 1, 3, States[size_t(axes[i])]);
            return true;
        });
    } catch (const std::exception& e) {
        if (!self)
            return;
        ReportException(e);
    }
}

// The flag is set before close() so that a read sequence still waiting further up the call stack
// ends at its next check.
void unitlst_frm::Command1_Click() {
    Timer1->stop();
    CloseReq = true;
    close();
}

void unitlst_frm::Form_Deactivate() {
    sslink::StaFixSelect();
}

// Also reached by the title bar's close button, so it repeats the timer stop and the flag that
// Command1_Click sets.
void unitlst_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        Timer1->stop();
        sslink::StaFixSelect();
        CloseReq = true;
        sslink::FormHook(this);
        e->accept();
    });
}

} // namespace monitor
