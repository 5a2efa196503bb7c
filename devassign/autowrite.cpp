// Writing the automatic-ON settings to the amplifier with read-back, and
// comparing them with it. Both work from the shared tables and never
// change them; a failed exchange ends the operation at once (the link has
// shown why) and shows no list.
#include "devassign/autowin.h"
#include "devassign/codec.h"
#include "devassign/devlink.h"
#include "link/dataitem.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/sigbits.h"
#include "link/stations.h"

#include <QApplication>
#include <QPointer>

namespace devassign {

namespace {

constexpr int kAutowriteStyleExcl = 48;
constexpr int kStyleExclCancel = 49;
constexpr int kCancel = 2;
const QString kCrLf = QStringLiteral("\r\n");

// A flag goes out as the digit it is; anything else the tables may hold
// goes out as off.
QString FlagDigit(const QString& f) {
    // An empty, longer or non-digit entry becomes "0". The replies are compared through this
    // function too, so a blank flag agrees with a "0" from the amplifier.
    return f.size() == 1 && f[0].isDigit() ? f : QStringLiteral("0");
}

struct AutoRange {
    int first = 0;
    int last = -1;
};

// The count is checked before the callers' loops start: for type 12 their counter k indexes
// AutoOnTbl, so at most 8 parameters pass, giving k from 0 to 7. A bad count throws RunError,
// which both operations catch and report by number.
AutoRange Range(int ampType) {
    AutoRange r{FuncDevNo(5), FuncDevNo(6)};
    const int n = r.last - r.first + 1;
    if (n < 1 || (ampType == 12 && n > 8) || n > 64)
        throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("automatic-ON range"));
    return r;
}

// Bits count from 0 at the low end: with word 0x0A, "3" gives true and "2" gives false. An
// unusable bit number reads as clear. The range test must precede the shift, since shifting a
// 32-bit word by 32 or more is undefined.
bool BitSet(quint32 word, const QString& bitNo) {
    bool ok = false;
    const int b = bitNo.trimmed().toInt(&ok);
    return ok && b >= 0 && b < 32 && ((word >> b) & 1u);
}

bool OfPara(const AutoDevRec& a, int p) {
    const QString n = a.AutoPara.trimmed();
    // Without the blank test, toInt would turn an empty entry into 0 and match it to parameter 0.
    return !n.isEmpty() && n.toInt() == p;
}

// Type 14: the devices of parameter `p` whose state disagrees with `word`,
// from entry `from` on, each as ":" and its abbreviation.
QString BitList(int p, quint32 word, size_t from) {
    const DevState& d = Dev();
    QString list;
    for (size_t e = from; e < d.InDevAuto.size(); ++e) {
        const AutoDevRec& a = d.InDevAuto[e];
        if (!OfPara(a, p))
            continue;
        const bool on = a.AutoState == QLatin1String("1");
        // A device is listed for a difference either way. With word 0x0005, one on bit 1 marked
        // "1" and one on bit 2 not marked "1" both appear. The abbreviation comes from the same
        // index e, so both tables must keep the same order.
        if (on != BitSet(word, a.BitNo))
            list += QStringLiteral(":") + (e < d.InDevList.size() ? d.InDevList[e].DevAbbr.trimmed() : QString()) +
                    kCrLf;
    }
    return list;
}

} // namespace

// The item is read first because the write needs the display type that Dataget hands back. An
// empty reply gives 1 with nothing written; AllAutoWrite stops on any result but 0.
int DEVCHK_FRM::Servowrite(char writeMode, const QString& value, int paraNo) {
    const QByteArray dn = DevDataNo(paraNo);
    QByteArray type;
    if (Dataget(DevCmd(0), dn, &type).isEmpty())
        return 1;
    return DevParaWrite(DevChkSta, writeMode, value, dn, type);
}

void DEVCHK_FRM::AllAutoWrite() {
    sslink::SysState& s = sslink::Sys();
    const bool t12 = s.AmpType == 12;
    if (!t12 && s.AmpType != 14)
        return;
    if (sslink::MsgShow("0175", QString(), kStyleExclCancel) == kCancel)
        return;
    // Turns null if the window is destroyed during an exchange; the loop tests it before touching
    // members again.
    QPointer<DEVCHK_FRM> self(this);
    QString list;
    try {
        DevBusy hg(AutoWriteBusy);
        if (t12) {
            SelectStation();
        } else {
            DevChkSta.clear();
            if (!DevRunConfirm(QPointer<QWidget>(this)))
                return;
        }
        if (!DevBlockGate(PrBlkChk()) || !self)
            return;
        const AutoRange r = Range(s.AmpType);
        const QByteArray read = DevCmd(0);
        const DevState& d = Dev();
        // Each parameter is read, written and read back before the next. A return in between
        // leaves the earlier parameters written; nothing is rolled back.
        for (int k = 0; r.first + k <= r.last; ++k) {
            const int p = r.first + k;
            if (Dataget(read, DevDataNo(p)).isEmpty() || !self)
                return;
            QString value;
            if (t12) {
                const AutoOnRec& a = d.AutoOnTbl[size_t(k)];
                // Flag 1 takes the last place: AutoFlag[0] and [1] at "1" with [2] at "0" give
                // "0011".
                value = QStringLiteral("0") + FlagDigit(a.AutoFlag[2]) + FlagDigit(a.AutoFlag[1]) +
                        FlagDigit(a.AutoFlag[0]);
            } else {
                // The whole word is rebuilt, so a bit without a device marked "1" is written as 0.
                // Devices on bits 1 and 3 give 2 + 8 = 10, sent as "A". Stopping at bit 15 keeps
                // the word within four hex digits.
                quint32 word = 0;
                for (size_t e = 1; e < d.InDevAuto.size(); ++e) {
                    const AutoDevRec& a = d.InDevAuto[e];
                    bool ok = false;
                    const int bit = a.BitNo.trimmed().toInt(&ok);
                    if (OfPara(a, p) && a.AutoState == QLatin1String("1") && ok && bit >= 0 &&
                        bit < 16)
                        word |= 1u << bit;
                }
                value = QString::number(word, 16).toUpper();
            }
            if (Servowrite('0', value, p) != 0 || !self)
                return;
            QString back = Dataget(read, DevDataNo(p));
            if (back.isEmpty() || !self)
                return;
            // Fixes the character positions for the comparison: "A" becomes "000A". The last
            // argument cuts a longer reply to its first four characters.
            back = back.rightJustified(4, QLatin1Char('0'), true);
            if (t12) {
                const AutoOnRec& a = d.AutoOnTbl[size_t(k)];
                for (int c = 1; c <= 3; ++c) {
                    // Characters 2, 3, 4 carry flags 3, 2, 1.
                    if (back.mid(c, 1) != FlagDigit(a.AutoFlag[size_t(3 - c)]))
                        list += DevChkText.value(19) + QString::number(k + 1) + QStringLiteral(":") +
                                DevChkText.value(15 + c) + kCrLf;
                }
            } else if (back != value.rightJustified(4, QLatin1Char('0'))) {
                list += BitList(p, back.toUInt(nullptr, 16), 0);
            }
        }
    } catch (const sslink::RunError& e) {
        sslink::MsgShow("0039", QString::number(e.number()), kAutowriteStyleExcl);
        return;
    }
    // "Written" only when everything came back as written.
    if (!list.isEmpty())
        sslink::MsgShow("0177", kCrLf + list, kAutowriteStyleExcl);
    else
        sslink::MsgShow("0178", QString(), kAutowriteStyleExcl);
}

// Makes the comparison without asking first and without calling Servowrite. Differences from all
// parameters collect in one list, so the user gets a single message at the end.
void DEVCHK_FRM::AutoVerify() {
    sslink::SysState& s = sslink::Sys();
    const bool t12 = s.AmpType == 12;
    if (!t12 && s.AmpType != 14)
        return;
    QPointer<DEVCHK_FRM> self(this);
    QString list;
    try {
        DevBusy hg(AutoWriteBusy);
        if (t12)
            SelectStation();
        else
            DevChkSta.clear();
        if (!DevBlockGate(PrBlkChk()) || !self)
            return;
        const AutoRange r = Range(s.AmpType);
        const QByteArray read = DevCmd(0);
        const DevState& d = Dev();
        for (int k = 0; r.first + k <= r.last; ++k) {
            const int p = r.first + k;
            QString v = Dataget(read, DevDataNo(p));
            if (v.isEmpty() || !self)
                return;
            v = v.rightJustified(4, QLatin1Char('0'), true);
            if (t12) {
                const AutoOnRec& a = d.AutoOnTbl[size_t(k)];
                // Running backwards lists flag 1 first: c = 3 pairs AutoFlag[0] with text 18, c =
                // 1 pairs AutoFlag[2] with text 16.
                for (int c = 3; c >= 1; --c) {
                    if (v.mid(c, 1) != FlagDigit(a.AutoFlag[size_t(3 - c)]))
                        list += DevChkText.value(19) + QString::number(k + 1) + QStringLiteral(":") +
                                DevChkText.value(15 + c) + kCrLf;
                }
            } else {
                list += BitList(p, v.toUInt(nullptr, 16), 1);
            }
        }
    } catch (const sslink::RunError& e) {
        sslink::MsgShow("0039", QString::number(e.number()), kAutowriteStyleExcl);
        return;
    }
    if (!list.isEmpty())
        sslink::MsgShow("0010", list, kAutowriteStyleExcl);
    else
        sslink::MsgShow("0174", QString(), kAutowriteStyleExcl);
}

} // namespace devassign
