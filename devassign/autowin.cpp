#include "devassign/autowin.h"

#include "devassign/codec.h"
#include "devassign/palette.h"
#include "link/dataitem.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/stations.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace devassign {

namespace {

constexpr int kStyleExcl = 48;
constexpr int kDefRecLen = 71;

int Tw(int twips) {
    return twips / 15;
}

QByteArray CmdOf(int row) {
    const std::vector<QByteArray>& rows = Dev().DevCmdRow;
    if (row < 0 || size_t(row) >= rows.size())
        throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("command row"));
    return rows[size_t(row)];
}

bool BlockOpen(int ampType, const QString& v) {
    const int last = ampType == 14 ? 6 : 5;
    for (int b = 2; b <= last; ++b)
        if (v == QLatin1String(sslink::ParaBlockSet[size_t(b)]))
            return true;
    return false;
}

QString Caption(const FuncDevRec& r) {
    return r.HiddenFlag == QLatin1String("1") ? QString() : r.DevAbbr;
}

QLabel* Cell(QWidget* parent, int x, int y, int w, int h, bool boxed) {
    auto* l = new QLabel(parent);
    l->setGeometry(Tw(x), Tw(y), Tw(w), Tw(h));
    if (boxed) {
        l->setFrameShape(QFrame::Box);
        l->setAutoFillBackground(true);
        l->setAlignment(Qt::AlignCenter);
    }
    return l;
}

void SetBack(QLabel* l, const QColor& c) {
    QPalette p = l->palette();
    p.setColor(QPalette::Window, c);
    l->setPalette(p);
}

struct Busy {
    explicit Busy(int& flag) : flag_(flag) {
        flag_ = 1;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Busy() {
        flag_ = 0;
        QApplication::restoreOverrideCursor();
    }
    int& flag_;
};

} // namespace

const QColor DEVCHK_FRM::OffColor(255, 255, 255);
const QColor DEVCHK_FRM::OnColor(192, 192, 192);

DEVCHK_FRM::DEVCHK_FRM(QWidget* parent) : platform::Form<QWidget>(parent) {
    setObjectName(QStringLiteral("DEVCHK_FRM"));
    for (int i = 0; i < 2; ++i)
        Label28[size_t(i)] = Cell(this, i == 0 ? 120 : 6000, 120, 4000, 255, false);
    // Type 12: inputs on the left, outputs on the right, one column per slot.
    for (int k = 0; k < 8; ++k) {
        Label21[size_t(k)] = Cell(this, 1800 + 450 * k, 420, 420, 240, false);
        Label21[size_t(k)]->setAlignment(Qt::AlignCenter);
        Label22[size_t(k)] = Cell(this, 7200 + 400 * k, 420, 380, 240, false);
        Label22[size_t(k)]->setAlignment(Qt::AlignCenter);
    }
    for (int r = 0; r < 19; ++r) {
        Label1[size_t(r)] = Cell(this, 120, 690 + 285 * r, 1650, 270, false);
        for (int k = 0; k < 8; ++k)
            InCell[size_t(k)][size_t(r)] = Cell(this, 1800 + 450 * k, 690 + 285 * r, 420, 270, true);
    }
    for (int r = 0; r < 10; ++r) {
        Label10[size_t(r)] = Cell(this, 5700, 690 + 285 * r, 1470, 270, false);
        for (int k = 0; k < 8; ++k)
            OutCell[size_t(k)][size_t(r)] = Cell(this, 7200 + 400 * k, 690 + 285 * r, 380, 270, true);
    }
    // Type 14: one row per device, inputs in two columns of fifteen.
    for (int r = 0; r < 30; ++r) {
        const int x = r < 15 ? 120 : 2800, y = 690 + 390 * (r % 15);
        Label31[size_t(r)] = Cell(this, x, y, 1800, 360, false);
        Label40[size_t(r)] = Cell(this, x + 1850, y, 600, 360, true);
        const int ox = r < 15 ? 5700 : 8200;
        Label32[size_t(r)] = Cell(this, ox, y, 1800, 360, false);
        Label41[size_t(r)] = Cell(this, ox + 1850, y, 600, 360, true);
    }
    for (int i = 0; i < 5; ++i) {
        Command1[size_t(i)] = new QPushButton(this);
        Command1[size_t(i)]->setGeometry(Tw(600 + 1950 * i), Tw(6900), Tw(1800), Tw(495));
        connect(Command1[size_t(i)], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    // Writing and comparing are not part of this window yet.
    Command1[1]->setEnabled(false);
    Command1[2]->setEnabled(false);
}

bool DEVCHK_FRM::Form_Load() {
    sslink::SysState& s = sslink::Sys();
    sslink::SetFormFont(this, 0);
    DevChkClose = 0;
    if (s.AmpType != 12 && s.AmpType != 14)
        return false;
    DevChkText = QStringList();
    for (int i = 0; i <= 100; ++i)
        DevChkText << QString();
    if (!sslink::DispTextLoad(DevChkText, QStringLiteral("A301"), QStringLiteral("A4")))
        return false;
    setWindowTitle(DevChkText[1]);
    Label28[0]->setText(DevChkText[2]);
    Label28[1]->setText(DevChkText[3]);
    for (int i = 0; i < 4; ++i)
        Command1[size_t(i)]->setText(DevChkText[11 + i]);
    Command1[4]->setText(s.BtnText[3]);
    for (int k = 0; k < 8; ++k) {
        Label21[size_t(k)]->setText(QString::number(k + 1));
        Label22[size_t(k)]->setText(QString::number(k + 1));
    }
    const bool t12 = s.AmpType == 12;
    for (auto* l : Label1) l->setVisible(t12);
    for (auto* l : Label10) l->setVisible(t12);
    for (auto* l : Label21) l->setVisible(t12);
    for (auto* l : Label22) l->setVisible(t12);
    for (auto& c : InCell) for (auto* l : c) l->setVisible(t12);
    for (auto& c : OutCell) for (auto* l : c) l->setVisible(t12);
    for (auto* l : Label31) l->setVisible(!t12);
    for (auto* l : Label40) l->setVisible(!t12);
    for (auto* l : Label32) l->setVisible(!t12);
    for (auto* l : Label41) l->setVisible(!t12);
    NamesInit();
    sslink::FitFrame(this, QSize(Tw(10680), Tw(7845)));
    try {
        if (s.DevReadAtOpen == -1) {
            SelectStation();
            const QString b = PrBlkChk();
            if (b != QLatin1String("0")) {
                s.DevOpenAbort = 1;
                sslink::MsgShow(t12 ? QStringLiteral("0170") : QStringLiteral("0171"), QString(),
                                kStyleExcl);
                DevChkClose = 1;
                return false;
            }
        }
    } catch (const sslink::RunError& e) {
        sslink::MsgShow("0039", QString::number(e.number()), kStyleExcl);
        return false;
    }
    PaintAuto();
    sslink::FileMenuEnable(0);
    return true;
}

void DEVCHK_FRM::NamesInit() {
    const DevState& d = Dev();
    const bool t12 = sslink::Sys().AmpType == 12;
    for (size_t j = 1; j < d.InDevList.size(); ++j) {
        QLabel* l = t12 ? (j - 1 < Label1.size() ? Label1[j - 1] : nullptr)
                        : (j - 1 < Label31.size() ? Label31[j - 1] : nullptr);
        if (l)
            l->setText(Caption(d.InDevList[j]));
    }
    for (size_t j = 1; j < d.OutDevList.size(); ++j) {
        QLabel* l = t12 ? (j - 1 < Label10.size() ? Label10[j - 1] : nullptr)
                        : (j - 1 < Label32.size() ? Label32[j - 1] : nullptr);
        if (l)
            l->setText(Caption(d.OutDevList[j]));
    }
}

void DEVCHK_FRM::SelectStation() {
    sslink::SysState& s = sslink::Sys();
    DevChkSta = QStringLiteral("-1");
    if (s.AmpType == 12) {
        sslink::StaSelect(DevChkSta, s.UnitStaNo.trimmed().toInt(), 0);
        s.ActStation = DevChkSta;
    }
}

QString DEVCHK_FRM::Dataget(const QByteArray& cmd, const QByteArray& dataNo) {
    sslink::SysState& s = sslink::Sys();
    if (s.AmpType == 12) {
        sslink::SendCmdTo(DevChkSta.toLatin1(), cmd, dataNo);
        s.ReplyStation = DevChkSta.toLatin1();
    } else {
        sslink::SendCmd(cmd, dataNo);
        s.ReplyStation.clear();
    }
    const QByteArray reply = sslink::RecvReply(13);
    if (sslink::ChkReply(QString::fromLatin1(s.ReplyStation), reply) != 0 || reply.size() < 10)
        return QString();
    return DevValueText(reply[2], reply[3], reply.mid(4, 6));
}

QString DEVCHK_FRM::PrBlkChk() {
    const sslink::SysState& s = sslink::Sys();
    if (s.AnaTbl.size() < 2)
        throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("analyser table"));
    const int no = s.AnaTbl[1].No.trimmed().toInt();
    const QString v = Dataget(CmdOf(0).left(2), sslink::Hex2(qint64(no)).toLatin1());
    if (v.isEmpty())
        return QString();
    return BlockOpen(s.AmpType, v) ? QStringLiteral("0") : QStringLiteral("1");
}

void DEVCHK_FRM::AllautoRead() {
    sslink::SysState& s = sslink::Sys();
    QPointer<DEVCHK_FRM> self(this);
    try {
        Busy busy(AutoReadBusy);
        const QByteArray row8 = CmdOf(8);
        if (s.AmpType == 12) {
            SelectStation();
            sslink::SendCmdTo(DevChkSta.toLatin1(), row8.left(2), row8.mid(3, 2));
            s.ReplyStation = DevChkSta.toLatin1();
        } else {
            sslink::SendCmd(row8.left(2), row8.mid(3, 2));
            s.ReplyStation.clear();
        }
        const QByteArray reply = sslink::RecvReply(9);
        if (!self || sslink::ChkReply(QString::fromLatin1(s.ReplyStation), reply) != 0)
            return;
        const QString b = PrBlkChk();
        if (b == QLatin1String("1"))
            sslink::MsgShow(s.AmpType == 12 ? QStringLiteral("0170") : QStringLiteral("0171"),
                            QString(), kStyleExcl);
        if (!self || b != QLatin1String("0"))
            return;
        const int first = FuncDevNo(5), last = FuncDevNo(6);
        if (last < first || (s.AmpType == 12 && last - first + 1 > 8) || last - first + 1 > 64)
            throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("automatic-ON range"));
        // Everything is read before any table changes: a failure midway
        // leaves the settings as they were.
        QStringList values;
        for (int p = first; p <= last; ++p) {
            const QString v = Dataget(CmdOf(0).left(2), sslink::Hex2(qint64(p)).toLatin1());
            if (!self || v.isEmpty())
                return;
            values << v.rightJustified(4, QLatin1Char('0'), true);
        }
        DevState& d = Dev();
        if (s.AmpType == 12) {
            for (int k = 0; k < values.size(); ++k) {
                AutoOnRec& r = d.AutoOnTbl[size_t(k)];
                r.AutoFlag[0] = values[k].mid(3, 1);
                r.AutoFlag[1] = values[k].mid(2, 1);
                r.AutoFlag[2] = values[k].mid(1, 1);
            }
        } else {
            for (int k = 0; k < values.size(); ++k) {
                const quint32 word = values[k].toUInt(nullptr, 16);
                for (AutoDevRec& a : d.InDevAuto) {
                    if (a.AutoPara.trimmed().isEmpty() || a.AutoPara.trimmed().toInt() != first + k)
                        continue;
                    const int bit = a.BitNo.trimmed().toInt();
                    a.AutoState = (bit >= 0 && bit < 32 && (word >> bit) & 1u)
                                      ? QStringLiteral("1")
                                      : QStringLiteral("0");
                }
            }
        }
        PaintAuto();
    } catch (const sslink::RunError& e) {
        sslink::MsgShow("0039", QString::number(e.number()), kStyleExcl);
    }
}

void DEVCHK_FRM::AutoInit() {
    sslink::SysState& s = sslink::Sys();
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        for (auto& c : InCell)
            for (int r = 0; r <= 16; ++r)
                SetBack(c[size_t(r)], OffColor);
        for (auto* l : Label40)
            SetBack(l, OffColor);
        const int first = FuncDevNo(5), last = FuncDevNo(6);
        if (last < first || (s.AmpType == 12 && last - first + 1 > 8))
            throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("automatic-ON range"));
        QFile f(sslink::Link().SysPath + (s.AmpType == 12 ? s.ParaIdxFile : s.ParaDefFile));
        if (!f.open(QIODevice::ReadOnly))
            throw sslink::RunError(53, QStringLiteral("File not found"));
        const QByteArray all = f.readAll();
        DevState& d = Dev();
        for (int i = 0; i <= last - first; ++i) {
            const qint64 at = qint64(first + i) * kDefRecLen;
            const QByteArray rec = all.mid(at, 69);
            if (rec.size() < 69)
                throw sslink::RunError(sslink::ErrBadFileFormat, QStringLiteral("definition record"));
            const QString init = QString::fromLatin1(rec.mid(63, 6));
            if (s.AmpType == 12) {
                AutoOnRec& r = d.AutoOnTbl[size_t(i)];
                r.AutoFlag[0] = init.mid(3, 1);
                r.AutoFlag[1] = init.mid(2, 1);
                r.AutoFlag[2] = init.mid(1, 1);
                continue;
            }
            const quint32 word = init.left(4).trimmed().toUInt(nullptr, 16);
            for (size_t e = 1; e < d.InDevAuto.size(); ++e) {
                AutoDevRec& a = d.InDevAuto[e];
                if (a.AutoPara.trimmed().isEmpty() || a.AutoPara.trimmed().toInt() != first + i)
                    continue;
                const int bit = a.BitNo.trimmed().toInt();
                a.AutoState = (bit >= 0 && bit < 32 && (word >> bit) & 1u) ? QStringLiteral("1")
                                                                           : QStringLiteral("0");
            }
        }
        PaintAuto();
    } catch (const sslink::RunError& e) {
        sslink::MsgShow("0039", QString::number(e.number()), kStyleExcl);
    }
}

void DEVCHK_FRM::PaintAuto() {
    const DevState& d = Dev();
    if (sslink::Sys().AmpType == 12) {
        static constexpr int kRows[3] = {0, 15, 16};
        for (size_t k = 0; k < 8; ++k)
            for (int f = 0; f < 3; ++f)
                SetBack(InCell[k][size_t(kRows[f])],
                        d.AutoOnTbl[k].AutoFlag[size_t(f)] == QLatin1String("1") ? OnColor
                                                                                 : OffColor);
        return;
    }
    for (size_t i = 1; i < d.InDevAuto.size() && i - 1 < Label40.size(); ++i)
        SetBack(Label40[i - 1],
                d.InDevAuto[i].AutoState == QLatin1String("1") ? OnColor : OffColor);
}

void DEVCHK_FRM::Command1_Click(int index) {
    if (index == 0)
        AllautoRead();
    else if (index == 3)
        AutoInit();
    else if (index == 4)
        platform::WindowUnload(this);
}

void DEVCHK_FRM::Form_Activate() {
    sslink::SysState& s = sslink::Sys();
    s.MoniHold = 1;
    NamesInit();
    PaintAuto();
    sslink::FileMenuEnable(0);
    if (s.DevReadAtOpen != 0)
        SelectStation();
}

void DEVCHK_FRM::Form_Deactivate() {
    sslink::SysState& s = sslink::Sys();
    sslink::FileMenuEnable(0);
    s.MoniHold = 0;
    if (s.AmpType != 12)
        return;
    if (AutoReadBusy == 1) {
        sslink::MsgShow("0137", DevChkSta + DevChkText.value(16), kStyleExcl);
        platform::WindowToFront(this);
        return;
    }
    sslink::StaFixSelect();
}

void DEVCHK_FRM::closeEvent(QCloseEvent* e) {
    // A read still waiting on the amplifier finishes first.
    if (AutoReadBusy == 1) {
        e->ignore();
        return;
    }
    sslink::Sys().MoniHold = 0;
    e->accept();
}

} // namespace devassign
