// The channel and trigger settings of the graph window: the labels, scale
// lists and setting strings built from the model, after their dialogs or
// without them; and the time per division.
#include "graph/graph2.h"
#include "graph/graphcodes.h"
#include "graph/graphdlgs.h"
#include "graph/graphlayout.h"
#include "graph/graphstate.h"
#include "graph/picturebox.h"
#include "graph/scaleentry.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "platform/caught.h"
#include "platform/windows.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace graph {

namespace {

void SetFore(QLabel* l, const QColor& c) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

// Makes the dialog afresh, sets it up and, when that went through, shows
// it modally. True after an accepted OK. The dialog goes with this call; a
// window closed meanwhile takes it along.
template <class D> bool RunDialog(graph2_frm& owner) {
    QPointer<D> d = new D(owner);
    platform::ModalFrame(d);
    bool ok = false;
    if (d->Form_Load() && d) {
        d->exec();
        ok = d && !d->m_bCancel;
    }
    delete d.data();
    return ok;
}

QString StationText(int station) {
    return station == -1 ? QString() : Graph().ChSelText[14] + QString::number(station);
}

} // namespace

std::vector<QLabel*> graph2_frm::HeadingLabels() const {
    std::vector<QLabel*> all{lblCH1, lblCH2, lblDig, LblTrgJK, picTrig};
    auto add = [&all](const auto& group) { all.insert(all.end(), group.begin(), group.end()); };
    add(LblCh);
    add(lblCHJK);
    add(LblDigital);
    add(LblDigJK);
    add(lblTrig);
    return all;
}

void graph2_frm::ClickLabelsInstall() {
    std::vector<QLabel*> all = HeadingLabels();
    all.insert(all.end(), lblClick.begin(), lblClick.end());
    for (QLabel* l : all)
        l->installEventFilter(this);
}

bool graph2_frm::eventFilter(QObject* o, QEvent* e) {
    return platform::CaughtOr(true, [&]() -> bool {
        if (CursorBarEvent(o, e) || ScaleBoxEvent(o, e))
            return true;
        if (o == CmbXDiv || o == CmbYDiv_[0] || o == CmbYDiv_[1])
            return platform::Form<QWidget>::eventFilter(o, e);
        for (QWidget* bar : {PicCursorH[0], PicCursorH[1], PicCursorV[0], PicCursorV[1]})
            if (o == bar)
                return platform::Form<QWidget>::eventFilter(o, e);
        if (o == txtHardName) {
            // After the click that gave the focus has placed the caret.
            if (e->type() == QEvent::FocusIn)
                QTimer::singleShot(0, txtHardName,
                                   platform::Slot([box = txtHardName] { box->selectAll(); }));
            return platform::Form<QWidget>::eventFilter(o, e);
        }
        if (e->type() != QEvent::MouseButtonRelease)
            return platform::Form<QWidget>::eventFilter(o, e);
        for (int i = 0; i < 4; ++i)
            if (o == lblClick[size_t(i)]) {
                lblClick_Click(i);
                return true;
            }
        const bool trig =
            o == LblTrgJK || o == picTrig || o == lblTrig[0] || o == lblTrig[1] || o == lblTrig[2];
        if (trig)
            BtnTrigger_Click();
        else
            BtnWave_Click();
        return true;
    });
}

void graph2_frm::lblClick_Click(int i) {
    if (i >= 0 && i <= 2)
        BtnWave_Click();
    else if (i == 3)
        BtnTrigger_Click();
}

// A run-time error in a setting (a command table without the graph's rows,
// a dialog that cannot be set up) is reported and leaves the settings free
// to be opened again.
void graph2_frm::SettingFailed(const std::exception& e) {
    const auto* run = dynamic_cast<const sslink::RunError*>(&e);
    sslink::MsgShow(QStringLiteral("0039"),
                    run ? QString::number(run->number()) : QString::fromLocal8Bit(e.what()), 48);
    Graph().GraphBusy = 0;
}

// One setting at a time: a second one asked for while the first is busy is
// ignored, and a failure is reported only while the window still exists.
void graph2_frm::SettingRun(void (graph2_frm::*steps)(bool), bool flag) {
    GraphShared& g = Graph();
    if (g.GraphBusy == 1)
        return;
    g.GraphBusy = 1;
    QPointer<graph2_frm> self(this);
    try {
        (this->*steps)(flag);
    } catch (const std::exception& e) {
        if (self)
            SettingFailed(e);
    }
}

void graph2_frm::WaveSet(bool flag) {
    SettingRun(&graph2_frm::WaveSteps, flag);
}

void graph2_frm::WaveSteps(bool flag) {
    GraphShared& g = Graph();
    QPointer<graph2_frm> self(this);
    clsGraph2& m = *m_clsGraph2;
    m.CursorBtn = true;
    BtnCursor_Click();
    BtnStop_Click();
    if (!self)
        return;
    if (!flag && !m_bAnaOK) {
        const bool ok = GraphInfoRead();
        if (!self)
            return;
        if (!ok) {
            g.GraphBusy = 0;
            return;
        }
        m_bAnaOK = true;
        if (!ModelName.isEmpty())
            lblHardName2->setText(ModelName);
    }
    const std::array<int, 2> before = m.AChSel;
    bool accepted = flag;
    if (!flag) {
        g.GraphDlgFail = false;
        accepted = RunDialog<graph2Sel_frm>(*this);
        if (!self)
            return;
        if (g.GraphDlgFail) {
            m_bWaveOK = false;
            return;
        }
    }
    if (accepted) {
        WaveBuild(before, false);
        if (!flag) {
            m.GraphDataOK = false;
            BtnStop_Click();
            if (!self)
                return;
        }
        m.DrawGraph();
    }
    for (int ch = 0; ch < 2; ++ch)
        YDivLast[size_t(ch)] = CmbYDiv_[size_t(ch)]->currentText();
}

void graph2_frm::ChannelNameShow(int ch, const QString& name) {
    QLabel* l = LblCh[size_t(ch)];
    l->setText(name);
    // From the window's type down to a size still read at a glance.
    QFont f = l->font();
    if (!l->property("namePt").isValid())
        l->setProperty("namePt", f.pointSizeF() > 0 ? f.pointSizeF() : 9.0);
    const double base = l->property("namePt").toDouble();
    for (double pt = base; pt >= 6; pt -= 0.5) {
        f.setPointSizeF(pt);
        l->setFont(f);
        if (l->heightForWidth(l->width()) <= l->height())
            break;
    }
}

void graph2_frm::LabelColours() {
    const clsGraph2& m = *m_clsGraph2;
    const bool multi = MultiAxis();
    const std::array<QLabel*, 2> heading{lblCH1, lblCH2};
    for (int ch = 0; ch < 2; ++ch) {
        const QColor c = clsGraph2::ColorOf(m.AChColor[size_t(ch)]);
        SetFore(heading[size_t(ch)], c);
        SetFore(LblCh[size_t(ch)], c);
        if (multi)
            SetFore(lblCHJK[size_t(ch)], c);
    }
    for (int k = 0; k < 4; ++k) {
        const QColor c = clsGraph2::ColorOf(m.DChColor[size_t(k)]);
        SetFore(LblDigital[size_t(k)], c);
        if (multi)
            SetFore(LblDigJK[size_t(k)], c);
    }
}

void graph2_frm::reload_wave() {
    WaveBuild({-2, -2}, true); // both scale lists afresh
    for (int ch = 0; ch < 2; ++ch)
        YDivLast[size_t(ch)] = CmbYDiv_[size_t(ch)]->currentText();
}

// The channel labels, colours, scale lists and setting string from the
// model. A selection the tables do not hold (a setting stored for another
// amplifier) counts as off.
void graph2_frm::WaveBuild(const std::array<int, 2>& before, bool wholeName) {
    GraphShared& g = Graph();
    clsGraph2& m = *m_clsGraph2;
    QByteArray s;
    m_bWaveOK = false;
    int firstDig = -1;
    for (int k = 0; k < 4; ++k) {
        LblDigJK[size_t(k)]->setText(StationText(g.DChStaSel[size_t(k)][0]));
        const int sel = m.DChSel[size_t(k)];
        const bool out = sel >= 1000;
        const int i = out ? sel - 1000 : sel;
        const auto& list = out ? g.DoSigList : g.DiSigList;
        if (sel < 0 || i >= int(list.size())) {
            LblDigital[size_t(k)]->setText(g.ChSelText[10]);
            s += "FF";
            continue;
        }
        LblDigital[size_t(k)]->setText(list[size_t(i)].SigName.trimmed());
        s += SigCode(list[size_t(i)].SigBit, out);
        m_bWaveOK = true;
        if (firstDig < 0)
            firstDig = k;
    }
    std::array<const AnaChRec*, 2> on{};
    for (int ch = 0; ch < 2; ++ch) {
        lblCHJK[size_t(ch)]->setText(StationText(g.AChStaSel[size_t(ch)][0]));
        const int sel = m.AChSel[size_t(ch)];
        if (sel >= 0 && sel <= 255 && !g.AnaChTbl[size_t(sel)].ChName.isEmpty())
            on[size_t(ch)] = &g.AnaChTbl[size_t(sel)];
        if (!on[size_t(ch)]) {
            ChannelNameShow(ch, g.ChSelText[10]);
            s += "FF";
            continue;
        }
        const QString& name = on[size_t(ch)]->ChName;
        ChannelNameShow(ch, wholeName ? name : name.left(10).trimmed());
        s += AnaCode(on[size_t(ch)]->ChDataNo);
        m_bWaveOK = true;
    }
    ChSetStr = s;
    for (int ch = 0; ch < 2; ++ch)
        ChBuilt[size_t(ch)] = on[size_t(ch)] ? m.AChSel[size_t(ch)] : -1;
    LabelColours();
    for (int ch = 0; ch < 2; ++ch) {
        QComboBox* box = CmbYDiv_[size_t(ch)];
        // A channel that is on without its scale list (chosen before the
        // tables were read) gets it too.
        if (m.AChSel[size_t(ch)] == before[size_t(ch)] && !(on[size_t(ch)] && box->count() == 0))
            continue;
        box->clear();
        const AnaChRec* a = on[size_t(ch)];
        if (!a) {
            box->setEnabled(false);
            LblChScl[size_t(ch)]->clear();
            BtnGraphUp[size_t(ch)]->setEnabled(false);
            BtnGraphDown[size_t(ch)]->setEnabled(false);
            m.unit[size_t(ch)].clear();
        } else {
            LblChScl[size_t(ch)]->setText(a->ChUnit + DivSuffix);
            QStringList choices = a->YDivList.split('\t');
            if (choices.last().isEmpty())
                choices.removeLast();
            box->addItems(choices);
            box->setEditText(a->YDivDef);
            box->setEnabled(true);
            m.GraphZeroPos[size_t(ch)] = 5;
            BtnGraphUp[size_t(ch)]->setEnabled(true);
            BtnGraphDown[size_t(ch)]->setEnabled(true);
            m.unit[size_t(ch)] = a->ChUnit;
        }
        m.BtnGraph(ch);
    }
    if (firstDig >= 0) {
        m.GraphZeroPos[2] = 6;
        BtnGraphUp[2]->setEnabled(true);
        BtnGraphDown[2]->setEnabled(true);
    }
}

void graph2_frm::TrigSet(bool flag) {
    SettingRun(&graph2_frm::TrigSteps, flag);
}

void graph2_frm::TrigSteps(bool flag) {
    GraphShared& g = Graph();
    QPointer<graph2_frm> self(this);
    m_clsGraph2->CursorBtn = true;
    BtnCursor_Click();
    BtnStop_Click();
    if (!self)
        return;
    if (!flag && !m_bAnaOK) {
        const bool ok = GraphInfoRead();
        if (!self)
            return;
        if (!ok) {
            g.GraphBusy = 0;
            return;
        }
        m_bAnaOK = true;
        if (!ModelName.isEmpty())
            lblHardName2->setText(ModelName);
    }
    bool accepted = flag;
    if (!flag) {
        g.GraphDlgFail = false;
        accepted = RunDialog<graph2Trigger_frm>(*this);
        if (!self)
            return;
        if (g.GraphDlgFail) {
            TrigOK = false;
            return;
        }
    }
    if (accepted)
        TrigBuild();
}

void graph2_frm::reload_trigger() {
    TrigBuild();
}

// The trigger read-out and setting strings from the model. A source the
// tables do not hold counts as no source; a level that gives no raw count
// (a zero scale, a stored level far out of range) is refused and leaves the
// previous setting with the trigger not set.
void graph2_frm::TrigBuild() {
    GraphShared& g = Graph();
    const clsGraph2& m = *m_clsGraph2;
    const int src = m.TrigSrc;
    const AnaChRec* ana = nullptr;
    const SigRec* sig = nullptr;
    bool out = false;
    if (src >= 0 && src <= 999 && src <= 255 && !g.AnaChTbl[size_t(src)].ChName.isEmpty())
        ana = &g.AnaChTbl[size_t(src)];
    if (src >= 1000) {
        out = src >= 2000;
        const auto& list = out ? g.DoSigList : g.DiSigList;
        const int i = src - (out ? 2000 : 1000);
        if (i < int(list.size()))
            sig = &list[size_t(i)];
    }
    const bool none = !ana && !sig;
    QByteArray lev;
    if (ana && !TrigLevHex(m.TrigLevVal, ana->ChScale, lev)) {
        sslink::MsgShow(QStringLiteral("0014"), QString(), 48);
        TrigOK = false;
        return;
    }
    // The digits follow the model even for a source the tables do not
    // hold yet (a stored setting before the first read).
    QByteArray s = src == -1 ? QByteArray("0") : TrigPosDigit(m.TrigPos);
    s += (src == -1 || m.TrigUp) ? "0" : "1";
    LblTrgJK->setText(StationText(g.TrgStaSel[0]));
    if (none) {
        picTrig->clear();
        lblTrig[0]->setText(g.TrgSelText[6]);
        lblTrig[1]->clear();
        s += "FF";
    } else {
        picTrig->setPixmap(g.GraphPic[m.TrigUp ? 0 : 2]);
        picTrig->setProperty("picture", m.TrigUp ? "GraphUpOn.bmp" : "GraphDwnOn.bmp");
        if (sig) {
            lblTrig[0]->setText(sig->SigName.trimmed());
            lblTrig[1]->clear();
            s += SigCode(sig->SigBit, out);
        } else {
            lblTrig[0]->setText(ana->ChName);
            s += AnaCode(ana->ChDataNo);
            // The same number in the locale's own form, as the window shows numbers.
            QLocale loc;
            loc.setNumberOptions(QLocale::OmitGroupSeparator);
            const double shown = LevelText(m.TrigLevVal).toDouble();
            lblTrig[1]->setText(loc.toString(shown, 'g', 15) + ' ' + ana->ChUnit);
        }
    }
    if (none)
        picTrig->setProperty("picture", QString());
    TrigSetStr = s;
    TrigLevStr = lev;
    TrigOK = true;
}

void graph2_frm::CmbXDiv_Click() {
    CmbXDiv_LostFocus();
}

namespace {

void Refuse(QComboBox* box, const QString& last) {
    box->setEditText(last);
    box->lineEdit()->selectAll();
    box->setFocus();
}

} // namespace

bool graph2_frm::IsActiveForm() const {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        if (QMdiArea* area = sub->mdiArea())
            return area->activeSubWindow() == sub && window()->isActiveWindow();
    return isActiveWindow();
}

void graph2_frm::CmbXDiv_LostFocus() {
    // The box lost the focus because a setting dialog opened (it is the
    // active window, or about to become it as the modal window on top).
    for (QWidget* active : {QApplication::activeWindow(), QApplication::activeModalWidget()})
        if (qobject_cast<graph2Sel_frm*>(active) || qobject_cast<graph2Trigger_frm*>(active))
            return;
    try {
        clsGraph2& m = *m_clsGraph2;
        // The record never spans more than 32767 divisions.
        const bool has = m.BuffSize() > 0;
        QString text;
        if (!XDivAccept(CmbXDiv->currentText(), has, has ? m.TimeSum(m.BuffSize() - 1) : 0, text)) {
            Refuse(CmbXDiv, XDivLast_);
            return;
        }
        CmbXDiv->setEditText(text);
        m.TimeDev = text.toInt();
        ScrollRangeSet();
        XDivLast_ = text;
    } catch (const std::exception& e) {
        const auto* run = dynamic_cast<const sslink::RunError*>(&e);
        sslink::MsgShow(QStringLiteral("0039"),
                        run ? QString::number(run->number()) : QString::fromLocal8Bit(e.what()),
                        48);
    }
}

void graph2_frm::CmbYDiv_LostFocus(int i) {
    QComboBox* box = CmbYDiv_[size_t(i)];
    box->lineEdit()->deselect();
    if (IsActiveForm() && box->isEnabled()) {
        QString text;
        if (!YDivAccept(box->currentText(), text)) {
            Refuse(box, YDivLast[size_t(i)]);
            return;
        }
        box->setEditText(text);
    }
    YDivApply(i);
    m_clsGraph2->DrawGraph();
    if (m_clsGraph2->CursorBtn)
        CursorRecalc(2);
    YDivLast[size_t(i)] = box->currentText();
}

void graph2_frm::YDivApply(int i) {
    m_clsGraph2->BtnGraph(i);
}

bool graph2_frm::ScaleBoxEvent(QObject* o, QEvent* e) {
    if (o == CmbXDiv)
        return graph::ScaleBoxEvent(CmbXDiv, e, [this] { CmbXDiv_LostFocus(); });
    for (int i = 0; i < 2; ++i)
        if (o == CmbYDiv_[size_t(i)])
            return graph::ScaleBoxEvent(CmbYDiv_[size_t(i)], e,
                                        [this, i] { CmbYDiv_LostFocus(i); });
    return false;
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
    SetTimeTexts(lblMsec, m.TimeDev, m.GrapgXPos);
    m.KeyInput = {false, false};
    m.DrawGraph();
    if (m.CursorBtn)
        CursorRecalc(2);
}

} // namespace graph
