// The sampling run: set up the amplifier, start it, wait until it has
// sampled, read the buffer back sample by sample and scale it.
#include "graph/graph2.h"
#include "graph/graphstate.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/stations.h"
#include "platform/letevents.h"
#include "platform/waitrule.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <cctype>
#include <cmath>

namespace graph {

namespace {

using sslink::GuardValue;

QByteArray Hex(long long v, int digits) {
    const quint64 mask = digits >= 16 ? ~0ULL : ((1ULL << (4 * digits)) - 1);
    return QByteArray::number(quint64(v) & mask, 16).toUpper().rightJustified(digits, '0');
}

int Signed16(const QByteArray& h, bool* ok) {
    const int v = h.toInt(ok, 16);
    return v >= 0x8000 ? v - 0x10000 : v;
}

// A reply field of hexadecimal digits only; anything else is a reply the
// amplifier cannot have meant, reported with its text.
bool HexField(const QByteArray& f, int& v) {
    bool ok = !f.isEmpty();
    for (char c : f)
        ok = ok && std::isxdigit(static_cast<unsigned char>(c));
    v = ok ? f.toInt(&ok, 16) : 0;
    if (!ok)
        sslink::MsgShow(QStringLiteral("0039"), QString::fromLatin1(f), 48);
    return ok;
}

} // namespace

QByteArray graph2_frm::RowCmd(int row) const {
    return row < int(CmdRow.size()) ? CmdRow[size_t(row)].left(2) : QByteArray();
}
QByteArray graph2_frm::RowDn(int row) const {
    return row < int(CmdRow.size()) ? CmdRow[size_t(row)].mid(3, 2) : QByteArray();
}

bool graph2_frm::MultiAxis() const {
    const int t = sslink::Sys().AmpType;
    return t == 12 || t == 13;
}

bool graph2_frm::Xchg(int row, const QByteArray& data, int length, QByteArray& reply) {
    if (row >= int(CmdRow.size()))
        throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("command row %1").arg(row));
    QPointer<graph2_frm> self(this);
    const bool multi = MultiAxis();
    if (multi && curSta_.isEmpty())
        curSta_ = sslink::Link().StaChar; // the tables come from the current station
    if (multi)
        sslink::SendCmdTo(curSta_, RowCmd(row), data);
    else
        sslink::SendCmd(RowCmd(row), data);
    reply = sslink::RecvReply(length);
    if (!self)
        return false;
    sslink::Sys().ReplyStation = multi ? curSta_ : QByteArray();
    if (sslink::ChkReply(multi ? QString::fromLatin1(curSta_) : QString(), reply) != 0)
        return false;
    return self && !unloaded_ && reply.size() == length;
}

double graph2_frm::ScaleFactor(const QByteArray& code) {
    static const struct {
        const char* code;
        double f;
    } table[] = {{"0000", 1},       {"0001", 2},        {"0002", 4},       {"0003", 8},
                 {"0004", 16},      {"0005", 32},       {"FFFF", 1.0 / 2}, {"FFFE", 1.0 / 4},
                 {"FFFD", 1.0 / 8}, {"FFFC", 1.0 / 16}, {"FFFB", 1.0 / 32}};
    for (const auto& e : table)
        if (code == e.code)
            return e.f;
    return 1;
}

int graph2_frm::StaSlot(int ampType, int station) {
    if (ampType == 13)
        return station >= 1 && station <= 8 ? station - 1 : -1;
    if (ampType == 12) {
        const auto& list = sslink::Sys().UnitStaList;
        for (int p = 1; p <= 8; ++p)
            if (!list[size_t(p)].isEmpty() && list[size_t(p)].toInt() == station)
                return p - 1;
        return -1;
    }
    return 0;
}

int graph2_frm::IntervalCalc() {
    QByteArray r;
    int u = 0, b = 0;
    if (!Xchg(4, RowDn(4), 9, r) || !HexField(r.mid(2, 4), u) || !Xchg(14, RowDn(14), 9, r) ||
        !HexField(r.mid(2, 4), b))
        return -1;
    const double d = (u + 1) * 1000.0 / 4500, f = (b + 1) * 1000.0 / 4500;
    double a =
        std::nearbyint((m_clsGraph2->TimeDev * 10.0 / (m_clsGraph2->BuffSize() + 1) - f) / d);
    a = std::clamp(a, 0.0, 65535.0);
    SamplePeriod = f + a * d;
    return int(a);
}

bool graph2_frm::IdleWait(int mode) {
    QPointer<graph2_frm> self(this);
    for (;;) {
        platform::LetEventsRun();
        if (!self || unloaded_)
            return false;
        if (StopReq) {
            lblMsg->hide();
            return true;
        }
        QByteArray r;
        int n = 0;
        if (!Xchg(3, RowDn(3), 9, r) || !HexField(r.mid(5, 1), n)) {
            if (self)
                lblMsg->hide();
            return false;
        }
        if (n == 0) {
            lblMsg->hide();
            return true;
        }
        // Digits without a text of their own show the digit.
        lblMsg->setText(n <= 10 ? MsgText[size_t(n)] : QString::number(n));
        lblMsg->show();
        if (MultiAxis() && mode == 1)
            return true;
    }
}

bool graph2_frm::SampleRun(int station, int mode) {
    try {
        return SampleSteps(station, mode);
    } catch (const sslink::RunError& e) {
        // The hourglass has gone with the steps' unwinding.
        sslink::MsgShow(QStringLiteral("0039"), QString::number(e.number()), 48);
    } catch (const std::exception& e) {
        sslink::MsgShow(QStringLiteral("0039"), QString::fromLocal8Bit(e.what()), 48);
    }
    return false;
}

bool graph2_frm::SampleSteps(int station, int mode) {
    const int type = sslink::Sys().AmpType;
    const bool multi = MultiAxis();
    clsGraph2& m = *m_clsGraph2;
    GraphShared& g = Graph();
    QPointer<graph2_frm> self(this);
    QByteArray r;
    if (!(multi && mode == 2)) {
        int slot = StaSlot(type, station);
        if (slot < 0 && type == 12) {
            // The unit's list of axes has not been read in this session
            // (no setting dialog has asked for it yet).
            if (sslink::UnitStaListRead() != 0 || !self || unloaded_)
                return false;
            slot = StaSlot(type, station);
        }
        if (slot < 0) {
            // A station without a slot could never be stopped: nothing goes
            // to it.
            sslink::MsgShow(QStringLiteral("0039"), QStringLiteral("station %1").arg(station), 48);
            return false;
        }
        if (!IdleWait(mode))
            return false;
        if (StopReq)
            return true;
        if (!Xchg(2, RowDn(2), 9, r))
            return false;
        bool ok = false;
        const int n = r.mid(2, 4).toInt(&ok, 16);
        if (!ok || n < 1 || n > 32767) {
            // The store holds at most 32767 samples.
            sslink::MsgShow(QStringLiteral("0039"), QString::fromLatin1(r.mid(2, 4)), 48);
            return false;
        }
        m.SetBuffSize(n);
        const int a = IntervalCalc();
        if (a < 0)
            return false;
        if (!Xchg(5, RowDn(5) + ChSetStr, 5, r) || !Xchg(6, RowDn(6) + Hex(a, 4), 5, r))
            return false;
        QByteArray field = TrigSetStr;
        if (multi && station != g.TrgStaSel[0])
            field = TrigSetStr.left(2) + (TrigSetStr.right(2) == "FF" ? "F1" : "F0");
        // The rows follow the setting that was built and shown, not the
        // model, which a refused dialog may have changed since; only an
        // analog source the tables hold has a level.
        if (!TrigLevStr.isEmpty()) {
            if (!Xchg(8, RowDn(8) + field, 5, r) || !Xchg(9, RowDn(9) + TrigLevStr, 5, r))
                return false;
        } else if (!Xchg(7, RowDn(7) + field, 5, r)) {
            return false;
        }
        for (int e = 129; e <= 128 + g.AnaChCount; ++e)
            if (!Xchg(10, Hex(e, 2) + "0000", 5, r))
                return false;
        // Marked before the start goes out: a Stop or a closing that runs
        // while its reply is awaited must stop this station too.
        StaStarted[size_t(slot)] = true;
        if (!Xchg(11, RowDn(11) + GuardValue, 5, r))
            return false;
        if (multi && mode == 1)
            return true;
    }
    if (!IdleWait(mode))
        return false;
    if (StopReq)
        return true;
    const int slot = StaSlot(type, station);
    if (slot >= 0)
        StaStarted[size_t(slot)] = false;

    const bool prevOK = m.GraphDataOK;
    m.GraphDataOK = false;
    // The hourglass goes however the reading ends (a thrown error included).
    struct Hourglass {
        bool on = true;
        Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        void Off() {
            if (on)
                QApplication::restoreOverrideCursor();
            on = false;
        }
        ~Hourglass() { Off(); }
    } hourglass;
    auto normal = [&] { hourglass.Off(); };
    lblMsg->setText(MsgText[6]);
    lblMsg->show();
    std::array<double, 2> factor{1, 1}, scale{0, 0};
    const int dn16 = RowDn(16).toInt(nullptr, 16);
    // The channels the amplifier was told to sample: one the setting shows
    // as off (not among those the amplifier offers) is not read.
    const std::array<int, 2> built = ChBuilt;
    for (int c = 0; c < 2; ++c) {
        const int sel = built[size_t(c)];
        if (sel < 0 || sel > 255)
            continue;
        const AnaChRec& a = g.AnaChTbl[size_t(sel)];
        scale[size_t(c)] = a.ChScale;
        if (!Xchg(16, Hex(dn16 + a.ChDataNo - 17, 2), 9, r)) {
            normal();
            return false;
        }
        factor[size_t(c)] = ScaleFactor(r.mid(2, 4));
    }
    const int dn12 = RowDn(12).toInt(nullptr, 16);
    double t = 0;
    for (int j = 0; j < m.BuffSize(); ++j) {
        if (!Xchg(12, Hex(dn12 + j, 2), 17, r)) {
            normal();
            return false;
        }
        if (StopReq) {
            // Stopped while reading: the kept record is back; a half-read
            // one must not be marked whole.
            m.GraphDataOK = prevOK;
            lblMsg->hide();
            normal();
            return true;
        }
        bool ok1 = false, ok2 = false, ok3 = false;
        const int a1 = Signed16(r.mid(6, 4), &ok1), a2 = Signed16(r.mid(10, 4), &ok2);
        const int dig = QByteArray(1, r[5]).toInt(&ok3, 16);
        if (!ok1 || !ok2 || !ok3) {
            normal();
            sslink::MsgShow(QStringLiteral("0039"), QString::fromLatin1(r.mid(2, 12)), 48);
            return false;
        }
        const int raw[2] = {a1, a2};
        for (int c = 0; c < 2; ++c)
            if (built[size_t(c)] >= 0 && built[size_t(c)] <= 255)
                m.SetACh(c, j, raw[c] * scale[size_t(c)] * factor[size_t(c)]);
        for (int k = 0; k < 4; ++k)
            m.SetDCh(k, j, (dig >> k) & 1);
        m.SetTimeSum(j, t);
        t += SamplePeriod;
    }
    m.GraphTrigPos = m.TrigPos;
    normal();
    m.GraphDataOK = true;
    lblMsg->hide();
    if (!multi) {
        m.DrawGraph();
        m.BefDataStr();
    }
    return true;
}

void graph2_frm::BtnStart_Click() {
    if (RunFlag)
        return;
    RunFlag = true;
    StaStarted.fill(false);
    if (!m_bWaveOK) {
        RunFlag = false; // a refused start leaves Start usable
        sslink::MsgShow(QStringLiteral("0088"), QString(), 0);
        return;
    }
    if (!TrigOK) {
        RunFlag = false;
        sslink::MsgShow(QStringLiteral("0089"), QString(), 0);
        return;
    }
    QPointer<graph2_frm> self(this);
    GraphShared& g = Graph();
    clsGraph2& m = *m_clsGraph2;
    const bool multi = MultiAxis();
    const int type = sslink::Sys().AmpType;
    curSta_ = sslink::Link().StaChar;
    // However the start ends (the window closed during the run included),
    // the settings are free again afterwards: the busy mark that the
    // rebuilds below leave is module state and outlives this window.
    struct BusyEnd {
        ~BusyEnd() { Graph().GraphBusy = 0; }
    } busyEnd;
    try {
        StopReq = false;
        m.CursorBtn = true;
        BtnCursor_Click();
        if (!m_bAnaOK) {
            const bool ok = GraphInfoRead();
            if (!self || unloaded_)
                return;
            if (!ok) {
                RunFlag = false;
                StopReq = true;
                return;
            }
            m_bAnaOK = true;
            if (!ModelName.isEmpty())
                lblHardName2->setText(ModelName);
            WaveSet(true);
            g.GraphBusy = 0;
            TrigSet(true);
            FileLoaded = 0;
            StopReq = false;
        }
        if (ChSetStr.isEmpty()) {
            WaveSet(true);
            StopReq = false;
        }
        if (TrigSetStr.isEmpty()) {
            g.GraphBusy = 0;
            TrigSet(true);
            StopReq = false;
        }
        // The rebuilds stop the run they find, which clears the flag the
        // start has set.
        RunFlag = true;
        if (!m_bWaveOK || !TrigOK) {
            // The channels chosen are not among those the amplifier offers,
            // or the stored trigger level cannot be scaled.
            RunFlag = false;
            StopReq = true;
            g.GraphBusy = 0;
            sslink::MsgShow(m_bWaveOK ? QStringLiteral("0089") : QStringLiteral("0088"), QString(), 0);
            return;
        }
        m.SaveMenu = false;
        m.LoadMenu = false;
        m.MenuSetting();
        ShowRunPictures(true);
        BtnYOptimaze->setEnabled(false);

        for (;;) {
            if (StopReq) {
                BtnStop_Click();
                break;
            }
            if (!multi) {
                const bool ok = SampleRun(1, 2);
                if (!self || unloaded_)
                    return;
                if (!ok) {
                    BtnStop_Click();
                    break;
                }
            } else {
                std::array<int, 7> list{};
                const int none = type == 12 ? -1 : 0;
                list.fill(none);
                list[6] = g.TrgStaSel[0];
                int next = 0;
                const int cand[6] = {g.AChStaSel[0][0], g.AChStaSel[1][0], g.DChStaSel[0][0],
                                     g.DChStaSel[1][0], g.DChStaSel[2][0], g.DChStaSel[3][0]};
                for (int c : cand) {
                    if (c == -1 || std::find(list.begin(), list.end(), c) != list.end())
                        continue;
                    list[size_t(next++)] = c;
                }
                bool failed = false;
                for (int pass = 1; pass <= 2 && !failed; ++pass) {
                    for (int s = 0; s < 7; ++s) {
                        if (StopReq)
                            break;
                        const int st = list[size_t(s)];
                        if (st == none || st < 0)
                            continue;
                        QString ch = QStringLiteral("-1");
                        sslink::StaSelect(ch, st, 0);
                        curSta_ = ch.toLatin1();
                        const bool ok = SampleRun(st, pass);
                        if (!self || unloaded_)
                            return;
                        if (!ok) {
                            BtnStop_Click();
                            sslink::StaFixSelect();
                            failed = true;
                            break;
                        }
                        if (pass == 2)
                            m.GrpDtStre(st);
                    }
                    if (StopReq)
                        break;
                }
                if (failed)
                    break;
            }
            if (CmbTrMode->currentIndex() == 0)
                break;
            platform::LetEventsRun();
            if (!self || unloaded_)
                return;
            if (multi) {
                if (StopReq) {
                    BtnStop_Click();
                    break;
                }
                m.GrpDtRet();
                m.DrawGraph();
                m.BefDataStr();
                sslink::StaFixSelect();
            }
        }
        const bool single = CmbTrMode->currentIndex() == 0;
        if (multi && single && !StopReq) {
            m.GrpDtRet();
            m.DrawGraph();
            m.BefDataStr();
            sslink::StaFixSelect();
        }
        if (single)
            BtnStop_Click();
        m.SaveMenu = m.PrintMenu = m.GraphDataOK;
        m.LoadMenu = true;
        m.MenuSetting();
        ScrollRangeSet(); // a longer record scrolls
        if (multi && StopReq)
            sslink::StaFixSelect();
        g.GraphBusy = 0;
    } catch (const sslink::RunError& e) {
        if (!self)
            return;
        sslink::MsgShow(QStringLiteral("0039"), QString::number(e.number()), 48);
        RunEnded();
    } catch (const std::exception& e) {
        if (!self)
            return;
        sslink::MsgShow(QStringLiteral("0039"), QString::fromLocal8Bit(e.what()), 48);
        RunEnded();
    }
}

// After an error the start did not expect: armed stations stopped and the
// window idle, its File items as after a run.
void graph2_frm::RunEnded() {
    Graph().GraphBusy = 0;
    if (unloaded_)
        return;
    BtnStop_Click();
    m_clsGraph2->SaveMenu = m_clsGraph2->PrintMenu = m_clsGraph2->GraphDataOK;
    m_clsGraph2->LoadMenu = true;
    m_clsGraph2->MenuSetting();
}

void graph2_frm::BtnStop_Click() {
    RunFlag = false;
    // Pressed (or the window closed) while the run waits on the amplifier:
    // what the run reads is set now, and the run stops its stations at its
    // next check; whatever it has not stopped by the end of the wait is
    // stopped then.
    if (!platform::LaterIfWaiting(this, [this] { StopStations(); })) {
        QPointer<graph2_frm> self(this);
        StopStations();
        if (!self)
            return;
    }
    StopReq = true;
    ShowRunPictures(false);
    m_clsGraph2->BefDataSet();
    if (m_clsGraph2->GraphDataOK)
        BtnYOptimaze->setEnabled(true);
}

// The stop row to every station started and not yet finished.
void graph2_frm::StopStations() {
    const int type = sslink::Sys().AmpType;
    QPointer<graph2_frm> self(this);
    bool listRead = false, listOk = false;
    for (int i = 0; i < 8; ++i) {
        if (!StaStarted[size_t(i)])
            continue;
        QByteArray r;
        if (type == 12 || type == 13) {
            int st = i + 1;
            if (type == 12) {
                if (!listRead) {
                    listOk = sslink::UnitStaListRead() == 0;
                    listRead = true;
                }
                if (listOk)
                    st = sslink::Sys().UnitStaList[size_t(i + 1)].toInt();
            }
            const QByteArray c = sslink::StaCharOf(st);
            sslink::SendCmdTo(c, RowCmd(15), RowDn(15) + GuardValue);
            r = sslink::RecvReply(5);
            if (!self)
                return;
            sslink::Sys().ReplyStation = c;
            sslink::ChkReply(QString::fromLatin1(c), r);
        } else {
            sslink::SendCmd(RowCmd(15), RowDn(15) + GuardValue);
            r = sslink::RecvReply(5);
            if (!self)
                return;
            sslink::Sys().ReplyStation.clear();
            sslink::ChkReply(QString(), r);
        }
        StaStarted[size_t(i)] = false;
    }
}

} // namespace graph
