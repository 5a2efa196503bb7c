// The read-only parameter list window.
#include "params/paralist2.h"

#include "link/checks.h"
#include "link/cmdtable.h"
#include "link/dataitem.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/stations.h"
#include "params/paraint.h"
#include "params/pararules.h"
#include "platform/caught.h"
#include "platform/waitrule.h"

#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

namespace ssparams {

using sslink::Sys;

namespace {

constexpr int Paralist2TwipsPerPixel = 15;
// The most parameters the list takes; FillList raises an overflow error at the next one.
constexpr int MaxListed = 256;

// Rounds down: 5880 twips give 392 pixels, while 1 twip gives 0.
int Px(int twips) {
    return twips / Paralist2TwipsPerPixel;
}

QString Paralist2TrimRight(QString s) {
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

bool UnitType(int t) {
    return t == 12 || t == 13;
}

// The station the list talks to on the unit types; "" = the current one.
// On type 12 a two-digit station goes by its letter, and `ActStation`
// keeps the letter form.
QByteArray TargetStation() {
    const int t = Sys().AmpType;
    if (!UnitType(t) || sslink::StaToNum(Sys().ActStation) == QStringLiteral("-1"))
        return {};
    // Station 10 becomes A and 12 becomes C; 1 to 9 stay digits. A letter does not convert to a
    // number, so calling this again changes nothing. The new form is written to the shared
    // ActStation, where other code sees it as well.
    if (t == 12) {
        bool ok = false;
        const int n = Sys().ActStation.toInt(&ok);
        if (ok && n >= 10)
            Sys().ActStation = QString(QChar(u'A' + (n - 10)));
    }
    return Sys().ActStation.toLatin1();
}

} // namespace

// Finds the line whose characters 4 to 14 equal the software number and takes the character before
// that line's first blank as the class. A line starting with 12S and a blank gives S; one starting
// with 123 and a blank gives an empty class. `matched` tells that empty class from a number not
// found.
QString SwClass(const QStringList& lines, const QByteArray& softwareNo, bool& matched) {
    matched = false;
    QString used;
    // The first matching line wins; later duplicates are not looked at.
    for (const QString& l : lines) {
        if (l.mid(4, 11).toLatin1() == softwareNo) {
            matched = true;
            used = l;
            break;
        }
    }
    if (!matched)
        return {};
    // Without a blank, or with one at the very start, there is no character before it to take.
    const qsizetype blank = used.indexOf(u' ');
    if (blank <= 0)
        throw sslink::RunError(sslink::ErrInvalidCall, QStringLiteral("Invalid procedure call"));
    const QChar c = used[blank - 1];
    return c.isDigit() ? QString() : QString(c);
}

paralist2_frm::paralist2_frm(QWidget* parent) : platform::Form<QWidget>(parent) {
    setObjectName(QStringLiteral("paralist2_frm"));
    // Closing the window does not delete it, so the clean-up in the destructor waits until the
    // object itself is deleted.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(Px(5880), Px(5400));
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("Picture1"));
    frame->setGeometry(Px(240), Px(600), Px(5400), Px(3900));
    Grid1 = new QTableWidget(frame);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setGeometry(0, 0, Px(5400), Px(3900));
    Grid1->setColumnCount(5);
    // One row more than the limit, because row 0 is kept free and hidden.
    Grid1->setRowCount(MaxListed + 1);
    Grid1->verticalHeader()->hide();
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionMode(QAbstractItemView::NoSelection);
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(Px(2160), Px(4680), Px(1575), Px(495));
    connect(Command1, &QPushButton::clicked, this, platform::Slot([this] { Command1_Click(); }));
    // Closing while the list is read stops the reading at its next reply.
    platform::ClosesDuringWaits(this);
    platform::ActsDuringWaits(Command1);
}

paralist2_frm::~paralist2_frm() {
    if (unloaded_)
        return;
    unloaded_ = true;
    if (UnitType(Sys().AmpType))
        sslink::StaFixSelect();
    sslink::HelpMenuEnable(1);
    sslink::FormHook(this);
}

// Returns false only when the texts cannot be loaded. Other failures set LoadFailed and still
// return true; Form_Activate then closes the window.
bool paralist2_frm::Form_Load() {
    LoadFailed = ListFilled = CloseReq = 0;
    sslink::SetFormFont(this, -1);
    sslink::FormCenter(this);
    Hourglass hg;
    try {
        CmdRow.clear();
        // Three rows are needed: row 0 reads a parameter, row 1 the parameter count, row 2 the
        // software number. In each, the command is characters 0 and 1 and the data characters 3
        // and 4.
        if (sslink::CmdGroupRead("22", 4, sslink::CmdGroupReq::Rows(8), CmdRow) != 0 ||
            CmdRow.size() < 3) {
            LoadFailed = 1;
            return true;
        }
        Texts = QStringList(101, QString());
        if (!sslink::DispTextLoad(Texts, QStringLiteral("2201"), QStringLiteral("23")))
            return false;
        setWindowTitle(Texts[1]);
        QStringList heads;
        for (int c = 0; c < 4; ++c)
            heads << Texts[2 + c];
        heads << QString();
        Grid1->setHorizontalHeaderLabels(heads);
        Command1->setText(Sys().BtnText[3]);
        // In twips. The last column comes to 0 pixels and is held at 1.
        const int widths[5] = {600, 2800, 850, 850, 1};
        for (int c = 0; c < 5; ++c)
            Grid1->setColumnWidth(c, std::max(1, Px(widths[c])));
    } catch (const sslink::RunError& e) {
        sslink::MsgShow("0039", QStringLiteral(" %1").arg(e.number()), StyleOk);
        LoadFailed = 1;
    }
    return true;
}

void paralist2_frm::Close() {
    platform::WindowUnload(this);
}

// Waits for a reply of `length` characters and sets `reply` only on success. False may mean a bad
// or short reply, a close request or a destroyed window, so callers holding a pointer to the
// window must test it before touching members. ReplyStation has to be set or cleared before the
// call, since the check uses it.
bool paralist2_frm::Recv(int length, QByteArray& reply) {
    QPointer<paralist2_frm> self(this);
    const QByteArray r = sslink::RecvReply(length);
    if (!self)
        return false;
    if (sslink::ChkReply(QString::fromLatin1(Sys().ReplyStation), r) != 0)
        return false;
    if (!self || CloseReq || r.size() < length)
        return false;
    reply = r;
    return true;
}

bool paralist2_frm::Dataget(const QByteArray& cmd, const QByteArray& data, QString& text,
                            QByteArray& format, QByteArray& digits) {
    // Asked anew for each read, so each request goes to the station current at that moment.
    const QByteArray station = TargetStation();
    if (!station.isEmpty()) {
        sslink::SendCmdTo(station, cmd, data);
        Sys().ReplyStation = station;
    } else {
        sslink::SendCmd(cmd, data);
        Sys().ReplyStation.clear();
    }
    QByteArray r;
    if (!Recv(13, r))
        return false;
    // Characters 2 and 3 are the format, 4 to 9 the digits. Both are also handed back raw, because
    // FillList needs them for the range check and the type bits.
    format = r.mid(2, 2);
    digits = r.mid(4, 6);
    text = sslink::DataDecode(format + digits, sslink::F1Rule::HexBit0);
    return true;
}

// Types below 4: the class from the software number. False when the window
// must close.
bool paralist2_frm::SoftwareClass() {
    QPointer<paralist2_frm> self(this);
    sslink::SendCmd(CmdRow[2].left(2), CmdRow[2].mid(3, 2));
    Sys().ReplyStation.clear();
    QByteArray r;
    if (!Recv(21, r))
        return false;
    // The 11 characters here are compared with 11 characters of each line in SwClass, so the two
    // lengths must stay equal.
    const QByteArray softwareNo = r.mid(3, 11);
    QFile f(sslink::Link().SysPath + QStringLiteral("swnum.dat"));
    if (!f.open(QIODevice::ReadOnly))
        throw sslink::RunError(sslink::ErrFileNotFound, QStringLiteral("File not found"));
    QStringList lines;
    // Line ends with or without a carriage return are accepted, and empty lines dropped, so the
    // file's final line break adds no record.
    for (const QByteArray& l : f.readAll().split('\n')) {
        QByteArray line = l;
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines << QString::fromLatin1(line);
    }
    if (lines.isEmpty())
        throw sslink::RunError(62, QStringLiteral("Input past end of file"));
    bool matched = false;
    // A match may also give an empty class, which then replaces the one in use.
    const QString cls = SwClass(lines, softwareNo, matched);
    // A software number no line names says nothing of the class: the one
    // in use stays.
    if (matched)
        Sys().ParaClass = cls;
    return true;
}

// Reads every parameter and lists those whose value differs from the initial one. False means a
// read failed or the window is closing; bad data raises a RunError, which Form_Activate reports.
bool paralist2_frm::FillList() {
    QPointer<paralist2_frm> self(this);
    Hourglass hg;
    const int t = Sys().AmpType;
    const QByteArray station = TargetStation();
    if (!station.isEmpty()) {
        sslink::SendCmdTo(station, CmdRow[1].left(2), CmdRow[1].mid(3, 2));
        Sys().ReplyStation = station;
    } else {
        sslink::SendCmd(CmdRow[1].left(2), CmdRow[1].mid(3, 2));
        Sys().ReplyStation.clear();
    }
    QByteArray r;
    if (!Recv(9, r))
        return false;
    const QByteArray countHex = r.mid(2, 4);
    // Checked first, because toInt would quietly turn unreadable text into a count of 0.
    if (!sslink::IsHexDigits(countHex))
        throw sslink::RunError(13, QStringLiteral("Type mismatch"));
    const int count = countHex.toInt(nullptr, 16);
    // TargetStation may have just put a letter in ActStation, so it is converted back before the
    // numbers are compared.
    const int staNo = sslink::StaToNum(Sys().ActStation).toInt();
    // Type 13 at station 0 and type 12 at the station in UnitStaNo use ParaIdxFile; the rest use
    // ParaDefFile.
    const bool unitFile =
        (t == 13 && staNo == 0) || (t == 12 && staNo == Sys().UnitStaNo.trimmed().toInt());
    const QString file = unitFile ? Sys().ParaIdxFile : Sys().ParaDefFile;
    const std::vector<ParaDefRec> records = ParaDefLoad(sslink::Link().SysPath + file);
    bool ok = false;
    // Unlike the count, the first number is decimal text. It also anchors ParaDefOf, which finds a
    // record from `first` and n.
    const int first = QString::fromLatin1(CmdRow[0].mid(3, 2)).toInt(&ok);
    if (!ok)
        throw sslink::RunError(13, QStringLiteral("Type mismatch"));
    const QByteArray readCmd = CmdRow[0].left(2);
    // Must come before the records are chosen, as the choice depends on the letter: a value ending
    // in 0 gives R, anything else P.
    if (t == 3 || t == 8) {
        QString mode;
        QByteArray format, digits;
        if (!Dataget(readCmd, "02", mode, format, digits))
            return false;
        Sys().CtrlModeLetter = mode.endsWith(u'0') ? QStringLiteral("R") : QStringLiteral("P");
    }
    // Each parameter's own record: the alternatives of the older types are
    // chosen as the parameter list chooses them, by the class the software
    // number gave and the control mode just read.
    const std::vector<ParaDef> defs =
        ParaDefChoose(t, records, Sys().ParaClass, Sys().CtrlModeLetter);
    // The rows are gathered first: the grid changes only once the reading
    // has gone through.
    std::vector<std::array<QString, 4>> listed;
    // The count is an exclusive end: with a first number of 01 and a count of 0064, numbers 1 to
    // 99 are read.
    for (int n = first; n < count; ++n) {
        QString text;
        QByteArray format, digits;
        if (!Dataget(readCmd, sslink::Hex2(n).toLatin1(), text, format, digits))
            return false;
        // A number without a record ends the list; what was gathered so far is still shown.
        const ParaDef* def = ParaDefOf(defs, first, n);
        if (!def)
            break;
        const ParaDefRec& d = def->Rec;
        const QString range = Paralist2TrimRight(d.DefRange);
        // A value that fails this check is shown as dashes, which differ from a numeric initial
        // value, so the parameter is listed.
        if (sslink::ParaToHex(format + digits, range) == 1)
            text = t == 4 ? QStringLiteral("---") : QStringLiteral("----");
        const QString initial = Paralist2TrimRight(d.DefInitial);
        // Parameters with type bit 8 set are left out, and so are those with a blank initial
        // value, as there is nothing to compare with.
        const int bits = TypeBits(format.isEmpty() ? '0' : format[0]);
        if ((bits & 8) != 0 || initial.trimmed().isEmpty())
            continue;
        // The value is compared with both spellings of the initial one: where the decimal sign is
        // a comma, 1.5 and 1,5 both count as unchanged.
        QString localInitial = initial;
        sslink::DotToLocal(localInitial);
        if (text == initial || text == localInitial)
            continue;
        // The 257th difference ends in an error, and the grid keeps its former contents.
        if (int(listed.size()) >= MaxListed)
            throw sslink::RunError(sslink::ErrOverflow, QStringLiteral("Overflow"));
        listed.push_back({ShownNo(t, d.DefNo), Paralist2TrimRight(d.DefName), localInitial, text});
    }
    // Row 0 stays hidden and entries start at row 1; with no differences only the hidden row
    // remains.
    Grid1->setRowCount(int(listed.size()) + 1);
    Grid1->setRowHidden(0, true);
    for (int row = 1; row <= int(listed.size()); ++row)
        for (int c = 0; c < 4; ++c) {
            auto* it = new QTableWidgetItem(listed[size_t(row - 1)][size_t(c)]);
            if (c >= 2)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid takes ownership of the item and deletes the one it replaces.
            Grid1->setItem(row, c, it);
        }
    // Set only after a full pass, so later activations do not read the list again.
    ListFilled = 1;
    return true;
}

void paralist2_frm::Form_Activate() {
    QPointer<paralist2_frm> self(this);
    sslink::HelpMenuEnable(0);
    sslink::FileMenuEnable(0);
    if (LoadFailed) {
        Close();
        return;
    }
    try {
        // Has to run before FillList, which chooses the records by ParaClass.
        if (Sys().AmpType < 4) {
            if (!SoftwareClass()) {
                // False can also mean that the window is gone or already closing; Close() is
                // called only if neither holds.
                if (self && !CloseReq)
                    Close();
                return;
            }
        }
        if (!self || CloseReq || ListFilled)
            return;
        // FillList runs first, and `self` is tested after it, since the window can disappear
        // during its reads.
        if (!FillList() && self && !CloseReq)
            Close();
    } catch (const sslink::RunError& e) {
        sslink::MsgShow("0039", QStringLiteral(" %1").arg(e.number()), StyleOk);
        // Tested again here, because the window may have gone during the reading or the message.
        if (self)
            Close();
    }
}

void paralist2_frm::Form_Deactivate() {
    sslink::HelpMenuEnable(1);
}

void paralist2_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        // However it closes (its close box too), a reading under way stops at
        // its next reply.
        CloseReq = 1;
        platform::Form<QWidget>::closeEvent(e);
    });
}

void paralist2_frm::Command1_Click() {
    // Set before closing, so that a reading under way ends in Recv and Form_Activate does not
    // close the window a second time.
    CloseReq = 1;
    Close();
}

} // namespace ssparams
