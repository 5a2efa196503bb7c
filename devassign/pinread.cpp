// The pin assignment window's traffic: one parameter read or written, the
// parameter-block gate, and the bulk reads of the assignment and of the
// automatic-ON settings.
#include "devassign/codec.h"
#include "devassign/devlink.h"
#include "devassign/pinwin.h"

#include "link/dataitem.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/stations.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>

namespace devassign {

namespace {

constexpr int kPinreadStyleExcl = 48;

} // namespace

// Display text of a value reply's type, decimals and six digits.
QString DevValueText(char type, char decimals, const QByteArray& raw) {
    // An odd type digit marks a decimal value; an even one, or a character that is no digit, leads
    // to the character forms below.
    const bool decimal = type >= '0' && type <= '9' && ((type - '0') % 2) == 1;
    if (decimal) {
        // The six hex digits are a 24-bit two's complement number: "FFFFFE" is 16777214, above the
        // sign limit, and becomes -2.
        qint64 n = qint64(raw.toUInt(nullptr, 16) & 0xFFFFFF);
        if (n >= 0x800000)
            n -= 0x1000000;
        QString text = QString::number(n);
        if (decimals != '0' && decimals >= '1' && decimals <= '9')
            text = sslink::DecPointIns(text, decimals - '0');
        return text;
    }
    if (decimals != '0') {
        // The value's digits stand behind "F" fillers: every F is a blank.
        QString text = QString::fromLatin1(raw);
        // "FF1F20" becomes two blanks and "1 20"; the loop below drops the leading blanks and
        // keeps the inner one.
        text.replace(QLatin1Char('F'), QLatin1Char(' '));
        int i = 0;
        while (i < text.size() && text[i] == QLatin1Char(' '))
            ++i;
        return text.mid(i);
    }
    // Without decimals only the low four digits count: "00A1B2" gives "A1B2".
    return QString::fromLatin1(raw.right(4));
}

// Reads one parameter from the station in StaText, which must be set beforehand. An empty result
// tells the callers that the read failed; dispType and raw are then left unchanged.
QString FUNCDEV2_frm::Dataget(const QByteArray& cmd, const QByteArray& dataNo, QByteArray& dispType,
                              QByteArray& raw) {
    QByteArray reply;
    // Type and decimals stand at offsets 2 and 3 and the value at 4 to 9, so a reply under 10
    // bytes cannot be cut up.
    if (!DevAsk(StaText, cmd, dataNo, 13, reply) || reply.size() < 10)
        return QString();
    raw = reply.mid(4, 6);
    dispType = reply.mid(2, 2);
    return DevValueText(reply[2], reply[3], raw);
}

int FUNCDEV2_frm::Servowrite(char writeMode, const QString& value, int paraNo) {
    const QByteArray dn = DevDataNo(paraNo);
    QByteArray type, raw;
    // The parameter is read first because the write needs its type and decimals bytes. If that
    // read fails, nothing is written and the result is 1.
    if (Dataget(DevCmd(0), dn, type, raw).isEmpty())
        return 1;
    return DevParaWrite(StaText, writeMode, value, dn, type);
}

// Gives "0" for an open parameter block, "1" for a closed one and an empty string when the value
// could not be read. It asks through Dataget, so the station has to be chosen before.
QString FUNCDEV2_frm::PrBlkChk() {
    const sslink::SysState& s = sslink::Sys();
    if (s.AnaTbl.size() < 2)
        throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("analyser table"));
    const int no = s.AnaTbl[1].No.trimmed().toInt();
    QByteArray type, raw;
    const QString v = Dataget(DevCmd(0), DevDataNo(no), type, raw);
    if (v.isEmpty())
        return QString();
    return DevBlockOpen(s.AmpType, v) ? QStringLiteral("0") : QStringLiteral("1");
}

// Works in two stages: all values are collected first, and only a complete set is unpacked into
// the rows. A failed read halfway therefore cannot leave a mixture of old and new assignments.
void FUNCDEV2_frm::AllDevread() {
    sslink::SysState& s = sslink::Sys();
    // Becomes null if the window is destroyed while a request is under way; it is tested before
    // members are used again.
    QPointer<FUNCDEV2_frm> self(this);
    try {
        DevBusy busy(ReadBusy);
        if (s.AmpType == 12) {
            StaText = QStringLiteral("-1");
            sslink::StaSelect(StaText, s.UnitStaNo.trimmed().toInt(), 0);
            s.ActStation = StaText;
        } else {
            StaText.clear();
        }
        if (!DevBlockGate(PrBlkChk()))
            return;
        int first = 0, last = -1, outputs = 0;
        if (s.AmpType == 12) {
            if (CurUnit == 0) {
                first = FuncDevNo(1);
                last = FuncDevNo(4);
                // Type 12 reads inputs and outputs as one run and splits it by counting the
                // outputs from its end, so the output range must follow the input range without a
                // gap.
                outputs = FuncDevNo(4) - FuncDevNo(3) + 1;
            } else if (CurUnit == 1) {
                first = FuncDevNo(7);
                last = FuncDevNo(10);
                outputs = FuncDevNo(10) - FuncDevNo(9) + 1;
            } else {
                return;
            }
        } else {
            // Type 14 starts one parameter earlier, which makes the option parameter values[0] and
            // the first input values[1].
            first = FuncDevNo(1) - 1;
            last = FuncDevNo(4);
        }
        if (last - first + 1 > 256)
            throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("parameter range"));
        QStringList values;
        for (int p = first; p <= last; ++p) {
            QByteArray type, raw;
            const QString v = Dataget(DevCmd(0), DevDataNo(p), type, raw);
            if (!self)
                return;
            if (v.isEmpty())
                return; // nothing is unpacked: the rows stay as they were
            // Padded on the right and cut to exactly four characters, so the fixed positions used
            // below exist: "12" becomes "1200".
            values << v.leftJustified(4, QLatin1Char('0'), true);
        }
        if (s.AmpType == 12) {
            const int n = int(values.size());
            const int inputs = n - outputs;
            const int inRows = CurUnit == 0 ? DiIfuRows : DiExtRows;
            const int outRows = CurUnit == 0 ? DoIfuRows : DoExtRows;
            // Both counts are checked before the first row is unpacked, so a misfitting range
            // changes no row.
            if (inputs < 0 || inputs > inRows || outputs > outRows)
                throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("pin rows"));
            auto unpack = [&](int dir, int row, const QString& v) {
                GetDspData(row, v.left(1), v.mid(2, 2), dir);
                // The slot text is read back from the row's label, hence after GetDspData has run
                // for that row.
                SetDevData(dir, row, Cell(dir, 1, row)->text());
            };
            for (int i = 0; i < inputs; ++i)
                unpack(1, i, values[i]);
            for (int i = 0; i < outputs; ++i)
                unpack(2, i, values[inputs + i]);
            return;
        }
        const QString opt = values[0];
        Option1[opt.at(3) == QLatin1Char('1') ? 0 : 1]->setChecked(true);
        DevState& d = Dev();
        d.OptParaHead = opt.left(1);
        d.OptPara.ParaNo = FuncDevNo(1) - 1;
        d.OptPara.ParaValue = opt.left(4);
        auto pairs = [&](int dir, int firstPara, int lastPara, int rows) {
            for (int j = 0; j <= lastPara - firstPara; ++j) {
                // Converts a parameter number into its place among the values read. Parameters
                // lying between the input and output ranges are read too but skipped here.
                const int idx = firstPara - first + j;
                if (idx < 0 || idx >= values.size() || 2 * j + 1 >= rows)
                    throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("pin pairs"));
                const QString& v = values[idx];
                for (int half = 0; half < 2; ++half) {
                    const int row = 2 * j + half;
                    const QString key = half == 0 ? v.mid(2, 2) : v.mid(0, 2);
                    GetDspData(row, QStringLiteral("0"), key, dir);
                    // Type 14 stores the pair number in place of a slot, as DragDrop does with r /
                    // 2: rows 6 and 7 both get "3".
                    SetDevData(dir, row, QString::number(j));
                }
            }
        };
        pairs(1, FuncDevNo(1), FuncDevNo(2), DiIfuRows);
        pairs(2, FuncDevNo(3), FuncDevNo(4), DoIfuRows);
    } catch (const sslink::RunError& e) {
        if (self)
            ReadBusy = 0;
        sslink::MsgShow("0039", QString::number(e.number()), kPinreadStyleExcl);
    }
}

// Reads the automatic-ON parameters with the same station choice, block gate and all-or-nothing
// rule as AllDevread, and stores them in Dev() without touching the rows.
void FUNCDEV2_frm::AllautoRead() {
    sslink::SysState& s = sslink::Sys();
    QPointer<FUNCDEV2_frm> self(this);
    try {
        DevBusy busy(ReadBusy);
        if (s.AmpType == 12) {
            StaText = QStringLiteral("-1");
            sslink::StaSelect(StaText, s.UnitStaNo.trimmed().toInt(), 0);
            s.ActStation = StaText;
        } else {
            StaText.clear();
        }
        if (!DevBlockGate(PrBlkChk()))
            return;
        const int first = FuncDevNo(5), last = FuncDevNo(6);
        if (last - first + 1 > 64)
            throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("parameter range"));
        QStringList values;
        for (int p = first; p <= last; ++p) {
            QByteArray type, raw;
            const QString v = Dataget(DevCmd(0), DevDataNo(p), type, raw);
            if (!self || v.isEmpty())
                return;
            // Padded on the left, unlike the pin values, because flags and bits count from the
            // right: "5" becomes "0005".
            values << v.rightJustified(4, QLatin1Char('0'), true);
        }
        DevState& d = Dev();
        if (s.AmpType == 12) {
            for (int f = 0; f < values.size() && f < int(d.AutoOnTbl.size()); ++f) {
                AutoOnRec& r = d.AutoOnTbl[size_t(f)];
                r.AutoFlag[0] = values[f].mid(3, 1);
                r.AutoFlag[1] = values[f].mid(2, 1);
                r.AutoFlag[2] = values[f].mid(1, 1);
            }
            return;
        }
        for (int f = 0; f < values.size(); ++f) {
            // For type 14 each parameter is a hex word with one bit per device: "0012" has bits 1
            // and 4 set, so the devices with those BitNo values get "1" and the others of this
            // parameter "0".
            const quint32 word = values[f].toUInt(nullptr, 16);
            for (AutoDevRec& a : d.InDevAuto) {
                // An empty entry is skipped explicitly, since toInt would read it as parameter 0.
                // The loop goes on after a match because several devices can share one parameter.
                if (a.AutoPara.isEmpty() || a.AutoPara.toInt() != first + f)
                    continue;
                const int bit = a.BitNo.toInt();
                // The range test comes first because shifting a 32-bit word by a negative count or
                // by 32 and more is undefined.
                a.AutoState = (bit >= 0 && bit < 32 && (word >> bit) & 1u) ? QStringLiteral("1")
                                                                           : QStringLiteral("0");
            }
        }
    } catch (const sslink::RunError& e) {
        // The busy state belongs to the window and is reset only while that exists; the message is
        // shown either way.
        if (self)
            ReadBusy = 0;
        sslink::MsgShow("0039", QString::number(e.number()), kPinreadStyleExcl);
    }
}

} // namespace devassign
