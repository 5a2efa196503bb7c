/*
 * Fills a grid with the values the amplifier stored at its last alarm, one row per value.
 * Form_Load gets the window texts and three command rows; the first button runs AlarmRead, which
 * asks for the count, takes names and units with the help of the definition file and ends in
 * AlarmData for the values. An exchange can let events run, so the window may be closed or
 * destroyed in the middle of a read: after one, the code tests a QPointer to itself and CloseReq
 * before it touches a label.
 */
#include "monitor/alarmdsp_frm.h"

#include "link/cmdtable.h"
#include "link/dataitem.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/runerror.h"
#include "monitor/monicommon.h"
#include "platform/caught.h"
#include "platform/waitrule.h"

#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace monitor {

alarmdsp_frm::alarmdsp_frm(QWidget* parent) : MoniPage(parent) {
    auto* top = new QVBoxLayout(this);
    auto* file = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        Label5[size_t(i)] = new QLabel(this);
        Label5[size_t(i)]->setObjectName(QStringLiteral("Label5(%1)").arg(i));
        // The index doubles as the stretch factor: Label5(0) gets 0 and keeps its natural width,
        // Label5(1) gets 1 and takes the rest of the line.
        file->addWidget(Label5[size_t(i)], i);
    }
    top->addLayout(file);
    auto* grid = new QGridLayout;
    for (int c = 0; c < 2; ++c) {
        Label4[size_t(c)] = new QLabel(this);
        Label4[size_t(c)]->setObjectName(QStringLiteral("Label4(%1)").arg(c));
        grid->addWidget(Label4[size_t(c)], 0, c);
    }
    for (int r = 0; r < 18; ++r) {
        auto make = [&](const char* name, int col) {
            auto* l = new QLabel(this);
            l->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(r));
            grid->addWidget(l, r + 1, col);
            return l;
        };
        Label1[size_t(r)] = make("Label1", 0);
        Label1[size_t(r)]->setMinimumWidth(240);
        Label2[size_t(r)] = make("Label2", 1);
        Label2[size_t(r)]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        Label2[size_t(r)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label2[size_t(r)]->setMinimumWidth(110);
        Label3[size_t(r)] = make("Label3", 2);
        Label3[size_t(r)]->setMinimumWidth(50);
    }
    top->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < 3; ++i) {
        Command1[size_t(i)] = new QPushButton(this);
        Command1[size_t(i)]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        connect(Command1[size_t(i)], &QPushButton::clicked, this,
                platform::Slot([this, i] { Command1_Click(i); }));
        buttons->addWidget(Command1[size_t(i)]);
    }
    top->addLayout(buttons);
    // Closing while the values are read stops the read after the reply it
    // awaits (CloseReq); Close only closes.
    platform::ClosesDuringWaits(this);
    platform::ActsDuringWaits(Command1[2]);
}

// Returns false only when the display texts fail to load. A command table that cannot be read, or
// an exception, sets LoadFailed and still returns true; Form_Activate then closes the window.
bool alarmdsp_frm::Form_Load() {
    LoadFailed = CloseReq = false;
    sslink::SetFormFont(this, -1);
    sslink::Sys().AlarmWinOpen = true;
    texts_ = QStringList(16, QString());
    if (!sslink::DispTextLoad(texts_, QStringLiteral("1101"), QStringLiteral("12")))
        return false;
    try {
        setWindowTitle(texts_[1]);
        Label5[0]->setText(texts_[2]);
        Label4[0]->setText(texts_[3]);
        Label4[1]->setText(texts_[4]);
        Command1[0]->setText(texts_[5]);
        Command1[1]->setText(texts_[6]);
        Command1[2]->setText(sslink::Sys().BtnText[3]);
        if (sslink::CmdGroupRead("11", 3, sslink::CmdGroupReq::Fixed(3), rows_) != 0 ||
            rows_.size() < 3)
            LoadFailed = true; // the table read said why
        const int t = sslink::Sys().AmpType;
        // Only the oldest types have the second button.
        Command1[1]->setVisible(!((t >= 4 && t <= 7) || (t >= 9 && t <= 15)));
    } catch (const std::exception& e) {
        ReportException(e);
        LoadFailed = true;
    }
    return true;
}

void alarmdsp_frm::Form_Activate() {
    if (LoadFailed) {
        CloseLater(this);
        return;
    }
    sslink::FileMenuEnable(1);
    // Alarm notices of the reply check stay away only while this page is the
    // active window.
    sslink::Sys().AlarmWinOpen = true;
}

void alarmdsp_frm::Form_Deactivate() {
    sslink::FileMenuEnable(0);
    sslink::Sys().AlarmWinOpen = false;
}

// AlarmRead hands this to MoniUnitTextOf as its way to read a memory cell. The address follows the
// data number of command row 2, and position counts from 1 over the whole reply, so position 3 is
// the character at offset 2.
QString alarmdsp_frm::UnitGet(const QString& address, int position) {
    QPointer<alarmdsp_frm> self(this);
    QByteArray r;
    const bool ok = Exchange(RowCmd(rows_.at(2)), RowDn(rows_.at(2)) + address.toLatin1(), 9, r);
    if (!self || !ok || CloseReq)
        return {};
    return QString::fromLatin1(r.mid(position - 1, 1));
}

// True only when names, units and values have all been read. A failure part way leaves the rows
// written so far on the page, and a failure before AlarmData leaves the value column without new
// values.
bool alarmdsp_frm::AlarmRead() {
    QPointer<alarmdsp_frm> self(this);
    const int type = sslink::Sys().AmpType;
    if (type == 12 || type == 13) {
        for (int r = 0; r < 16; ++r) {
            Label1[size_t(r)]->clear();
            Label2[size_t(r)]->clear();
            Label3[size_t(r)]->clear();
        }
    }
    QFile f;
    try {
        QByteArray r;
        const bool ok = Exchange(RowCmd(rows_.at(0)), RowDn(rows_.at(0)), 9, r);
        if (!self || !ok || CloseReq)
            return false;
        bool num = false;
        // Characters 2 to 5 of the reply are the count in hexadecimal: "0010" is 16 values and
        // makes LastRow 15. A count of 0 makes LastRow -1, so both row loops are skipped and the
        // read still succeeds.
        const int n = r.mid(2, 4).toInt(&num, 16);
        if (!num)
            throw sslink::RunError(
                sslink::ErrBadFileFormat,
                QStringLiteral("Value count %1 is no number").arg(QLatin1String(r.mid(2, 4))));
        LastRow = n - 1;
        MoniFileOpen(f, MoniFileChoose());
        for (int row = 0; row <= LastRow; ++row) {
            // The page holds 18 rows: a longer list ends here with "0039".
            if (row >= MoniRows)
                throw sslink::RunError(
                    sslink::ErrSubscript,
                    QStringLiteral("Subscript out of range: %1 stored values").arg(n));
            // Definition records count from 1, page rows from 0.
            const MoniDefRec rec = MoniDefRead(f, row + 1);
            Label1[size_t(row)]->setText(rec.Name);
            QString unit;
            const bool good = MoniUnitTextOf(
                row, rec.Unit, [this](const QString& a, int p) { return UnitGet(a, p); }, unit);
            if (!self)
                return false;
            if (!good)
                return false;
            Label3[size_t(row)]->setText(unit);
        }
        f.close();
    } catch (const std::exception& e) {
        if (!self)
            return false;
        f.close();
        ReportException(e);
        return false;
    }
    return AlarmData();
}

bool alarmdsp_frm::AlarmData() {
    QPointer<alarmdsp_frm> self(this);
    // The values lie under consecutive data numbers, counted in hexadecimal from the one in
    // command row 1: with a base of 10, row 10 is read at 1A.
    const int base = RowDn(rows_.at(1)).toInt(nullptr, 16);
    for (int row = 0; row <= LastRow && row < MoniRows; ++row) {
        QByteArray r;
        const bool ok = Exchange(RowCmd(rows_.at(1)), sslink::Hex2(base + row).toLatin1(), 17, r);
        if (!self || !ok || CloseReq)
            return false;
        Label2[size_t(row)]->setText(MoniValueDecode(r));
    }
    return true;
}

void alarmdsp_frm::Command1_Click(int index) {
    if (index == 2) {
        close();
        return;
    }
    // AlarmRead and its helpers take command rows 0 to 2 with at(), which throws on a short table,
    // so such a table is turned away here.
    if (index != 0 || rows_.size() < 3)
        return;
    QPointer<alarmdsp_frm> self(this);
    // The result is not needed: even a failed read may have replaced some rows, so the path below
    // is cleared in either case.
    AlarmRead();
    if (!self)
        return;
    // The rows no longer come from a file.
    if (!CloseReq)
        sslink::LabelClear(Label5[1]);
}

void alarmdsp_frm::closeEvent(QCloseEvent* e) {
    platform::Caught([&] {
        // Set before the rest, so that a read still waiting for its reply finds it when the
        // exchange returns and stops without writing to the labels.
        CloseReq = true;
        sslink::FileMenuEnable(0);
        sslink::Sys().AlarmWinOpen = false;
        sslink::FormHook(this);
        e->accept();
    });
}

} // namespace monitor
