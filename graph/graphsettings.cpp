// What the run needs of the channel and trigger settings, built from the
// model without their dialogs: the channel tables read from the amplifier,
// the setting strings and labels, and the time per division.
#include "graph/graph2.h"
#include "graph/graphstate.h"
#include "graph/picturebox.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/replycheck.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include <cmath>

namespace graph {

namespace {

QByteArray Hex2(int v) {
    return QByteArray::number(v & 0xFF, 16).toUpper().rightJustified(2, '0');
}

// Signals of a map file: 8-byte records, name 1-4 (blank = none), decimal
// bit 5-6.
std::vector<SigRec> ReadSignals(const QString& file) {
    std::vector<SigRec> out;
    if (file.isEmpty())
        return out;
    QFile f(sslink::Link().SysPath + file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray all = f.readAll();
    for (int i = 0; i + 6 <= all.size(); i += 8) {
        const QByteArray name = all.mid(i, 4);
        bool ok = false;
        const int bit = all.mid(i + 4, 2).trimmed().toInt(&ok);
        if (name.trimmed().isEmpty() || !ok || bit < 0 || bit > 127)
            continue;
        out.push_back({QString::fromLatin1(name).trimmed(), bit});
    }
    return out;
}

const QStringList DefaultYDivList = {"1", "2", "5", "10", "20", "50", "100", "200", "500", "1000"};

} // namespace

bool graph2_frm::GraphInfoRead() {
    GraphShared& g = Graph();
    QByteArray r;
    if (!Xchg(0, RowDn(0), 9, r))
        return false;
    bool ok = false;
    const int count = r.mid(2, 4).toInt(&ok, 16);
    // The count sets the entries zeroed before each run ("81" upward): more
    // than 127 would leave two hexadecimal digits.
    if (!ok || count < 0 || count > 127) {
        sslink::MsgShow(QStringLiteral("0039"), QString::fromLatin1(r.mid(2, 4)), 48);
        return false;
    }
    for (AnaChRec& a : g.AnaChTbl)
        a = AnaChRec();
    const int dn = RowDn(1).toInt(nullptr, 16);
    for (int k = 0; k < count; ++k) {
        const QByteArray data = QByteArray::number(dn + k, 16).toUpper();
        if (!Xchg(1, data, 9, r))
            return false;
        const int code = r.mid(4, 2).toInt(&ok, 16);
        if (!ok) {
            sslink::MsgShow(QStringLiteral("0039"), QString::fromLatin1(r.mid(4, 2)), 48);
            return false;
        }
        AnaChRec& a = g.AnaChTbl[size_t(code)];
        a.ChDataNo = dn + k;
        a.Name = QStringLiteral("CH%1").arg(QString::fromLatin1(Hex2(code)));
        a.ChScale = 1.0;
        a.YDivList = DefaultYDivList.join('\t');
    }
    g.AnaChCount = count;
    g.DiSigList = ReadSignals(sslink::Sys().DifMapFile);
    g.DoSigList = ReadSignals(sslink::Sys().DofMapFile);
    if (!Xchg(13, RowDn(13), 13, r))
        return false;
    QByteArray name;
    for (int i = 0; i < 4; ++i) {
        const int c = r.mid(2 + 2 * i, 2).toInt(&ok, 16);
        if (ok && c >= 0x20 && c < 0x7F)
            name += char(c);
    }
    ModelName = QString::fromLatin1(name).trimmed();
    return true;
}

void graph2_frm::WaveSet(bool flag) {
    if (!flag)
        return; // the channel dialog builds its own setting
    GraphShared& g = Graph();
    const clsGraph2& m = *m_clsGraph2;
    QByteArray s;
    bool any = false;
    for (int k = 0; k < 4; ++k) {
        const int sel = m.DChSel[size_t(k)];
        QByteArray code = "FF";
        QString name = WinText.value(44);
        if (sel >= 1000 && sel - 1000 < int(g.DoSigList.size())) {
            code = Hex2(g.DoSigList[size_t(sel - 1000)].SigBit + 0x80);
            name = g.DoSigList[size_t(sel - 1000)].Name;
        } else if (sel >= 0 && sel < int(g.DiSigList.size())) {
            code = Hex2(g.DiSigList[size_t(sel)].SigBit);
            name = g.DiSigList[size_t(sel)].Name;
        }
        any = any || code != "FF";
        s += code;
        LblDigital[size_t(k)]->setText(name.left(10).trimmed());
    }
    for (int ch = 0; ch < 2; ++ch) {
        const int sel = m.AChSel[size_t(ch)];
        QByteArray code = "FF";
        if (sel >= 0 && sel <= 255 && g.AnaChTbl[size_t(sel)].ChDataNo != 0) {
            const AnaChRec& a = g.AnaChTbl[size_t(sel)];
            code = Hex2(a.ChDataNo - 0x11);
            LblCh[size_t(ch)]->setText(a.Name.left(10).trimmed());
            LblChScl[size_t(ch)]->setText(a.Unit + DivSuffix);
            QComboBox* c = CmbYDiv_[size_t(ch)];
            const QString keep = c->currentText();
            c->clear();
            c->addItems(a.YDivList.split('\t', Qt::SkipEmptyParts));
            c->setEnabled(true);
            c->setEditText(keep.isEmpty() ? c->itemText(0) : keep);
            m_clsGraph2->unit[size_t(ch)] = a.Unit;
        } else {
            LblCh[size_t(ch)]->setText(WinText.value(44));
            LblChScl[size_t(ch)]->clear();
            CmbYDiv_[size_t(ch)]->clear();
            CmbYDiv_[size_t(ch)]->setEnabled(false);
        }
        any = any || code != "FF";
        s += code;
        BtnGraphUp[size_t(ch)]->setEnabled(code != "FF");
        BtnGraphDown[size_t(ch)]->setEnabled(code != "FF");
        m_clsGraph2->BtnGraph(ch);
    }
    const bool digital = s.left(8) != "FFFFFFFF";
    BtnGraphUp[2]->setEnabled(digital);
    BtnGraphDown[2]->setEnabled(digital);
    ChSetStr = s;
    m_bWaveOK = any;
    m_clsGraph2->DrawGraph();
}

void graph2_frm::reload_wave() {
    WaveSet(true);
}

void graph2_frm::TrigSet(bool flag) {
    if (!flag)
        return; // the trigger dialog builds its own setting
    GraphShared& g = Graph();
    const clsGraph2& m = *m_clsGraph2;
    const int src = m.TrigSrc;
    TrigLevStr.clear();
    QByteArray s;
    if (src == -1) {
        s = "00FF";
        lblTrig[0]->setText(WinText.value(44));
        lblTrig[1]->clear();
        picTrig->clear();
    } else {
        s += QString::number(10 - m.TrigPos / 10.0 - 1, 'g', 15).left(1).toLatin1();
        s += m.TrigUp ? "0" : "1";
        picTrig->setPixmap(g.GraphPic[m.TrigUp ? 0 : 2]);
        if (src >= 0 && src <= 999) {
            const AnaChRec& a = g.AnaChTbl[size_t(src & 0xFF)];
            s += Hex2(a.ChDataNo - 0x11);
            lblTrig[0]->setText(a.Name);
            const double scale = a.ChScale != 0 ? a.ChScale : 1.0;
            const long long n = std::llrint(m.TrigLevVal / scale);
            TrigLevStr =
                QByteArray::number(quint16(n & 0xFFFF), 16).toUpper().rightJustified(4, '0');
            lblTrig[1]->setText(QString::number(m.TrigLevVal, 'g', 15) + ' ' + a.Unit);
        } else {
            const bool out = src >= 2000;
            const int i = src - (out ? 2000 : 1000);
            const auto& list = out ? g.DoSigList : g.DiSigList;
            const int bit = i >= 0 && i < int(list.size()) ? list[size_t(i)].SigBit : 0;
            s += Hex2(bit + (out ? 0x80 : 0));
            lblTrig[0]->setText(i >= 0 && i < int(list.size()) ? list[size_t(i)].Name : QString());
            lblTrig[1]->clear();
        }
    }
    TrigSetStr = s;
    TrigOK = true;
}

void graph2_frm::reload_trigger() {
    TrigSet(true);
}

void graph2_frm::CmbXDiv_Click() {
    const QString t = CmbXDiv->currentText().trimmed();
    bool digits = !t.isEmpty();
    for (QChar c : t)
        digits = digits && c.isDigit();
    if (!digits) {
        CmbXDiv->setEditText(XDivLast_);
        return;
    }
    long long v = t.left(8).toLongLong();
    v = std::clamp<long long>(v, 1, 9999999);
    XDivLast_ = QString::number(v);
    CmbXDiv->setEditText(XDivLast_);
    m_clsGraph2->TimeDev = int(v);
    ScrollRangeSet();
}

void graph2_frm::ScrollRangeSet() {
    const int mx = std::max(m_clsGraph2->HScrollMax(), 0);
    HScroll1->blockSignals(true);
    HScroll1->setRange(0, mx);
    if (m_clsGraph2->GrapgXPos > mx)
        m_clsGraph2->GrapgXPos = mx;
    HScroll1->setValue(m_clsGraph2->GrapgXPos);
    HScroll1->setEnabled(mx > 0);
    HScroll1->blockSignals(false);
    HScroll1_Change();
}

void graph2_frm::HScroll1_Change() {
    clsGraph2& m = *m_clsGraph2;
    m.GrapgXPos = HScroll1->value();
    const long long left = (long long)m.TimeDev * m.GrapgXPos;
    lblMsec[2]->setText(QString::number(left));
    lblMsec[0]->setText(QString::number(left + 5LL * m.TimeDev));
    lblMsec[1]->setText(QString::number(left + 10LL * m.TimeDev));
    m.KeyInput = {false, false};
    m.DrawGraph();
    if (m.CursorBtn)
        CursorRecalc(2);
}

void graph2_frm::BtnCursor_Click() {
    // The cursor panel: turning it off is what the set-up, a run's start and
    // the setting dialogs ask for.
    m_clsGraph2->CursorBtn = !m_clsGraph2->CursorBtn;
}

} // namespace graph
