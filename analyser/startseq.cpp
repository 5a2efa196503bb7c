/*
 * Brings the amplifier to the point where an analyser measurement can begin, one command and reply
 * at a time, and undoes its changes when the start is broken off. Run is the entry: it bars a
 * second start while one is under way, calls Sequence for the numbered steps and, short of a
 * Confirm, has Restore put things back. Sequence raises a flag for each change it sends, and
 * Restore goes by these flags. Station state lives in Sys(), the saved parameter and excitation
 * settings in Ana(), and the screen's entries pass through StartSeqUi.
 */
#include "analyser/startseq.h"

#include "analyser/anastate.h"
#include "link/checks.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/paratbl.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/sigbits.h"

#include <QApplication>

namespace analyser {

namespace {

using sslink::Sys;

constexpr int kOk = 1;
constexpr int kExcl = 48;

// Data character n (1-based) of a reply: character 3 is d1.
QChar D(const QByteArray& r, int n) {
    // d1 is at index 2, so d4 is at index 5. A reply too short gives a null character, which
    // equals no digit and so fails the comparisons in Sequence.
    const int i = n + 1;
    return i < r.size() ? QChar::fromLatin1(r[i]) : QChar();
}
// Counts like D, so (1, 8) takes indexes 2 to 9. A short reply gives a shorter or empty text, not
// an error.
QString Dn(const QByteArray& r, int from, int count) {
    return QString::fromLatin1(r.mid(from + 1, count));
}

QByteArray Exchange(const QByteArray& cmd, const QByteArray& data, int len) {
    sslink::SendCmd(cmd, data);
    return sslink::RecvReply(len);
}

bool Alarm(const QByteArray& r) {
    if (sslink::AlarmChk(r) == 0)
        return false;
    // The mask keeps the index within 0 to 31: a StaIndex of 33 would use entry 1.
    Sys().AlarmSeen[size_t(Sys().StaIndex & 31)] = false;
    return true;
}

bool Failed(const QByteArray& r) {
    return sslink::ChkReply(QString(), r) != 0;
}

// A value reply that carries its eight characters: good or alarm status.
bool HasValue(const QByteArray& r) {
    // Two leading characters and the eight of the value make ten.
    if (r.size() < 10)
        return false;
    const char st = r[1];
    return st == 'A' || st == 'a' || st == 'J' || st == 'j';
}

bool Types(std::initializer_list<int> types) {
    for (int t : types)
        if (Sys().AmpType == t)
            return true;
    return false;
}

} // namespace

// Compares with entries 1 to 5 or 1 to 6 of the table, depending on the type; entry 0 is not
// tried. For other types the count stays 0 and the answer is false.
bool AnaBlockOpen(int ampType, const QString& last4) {
    int count = 0;
    if (ampType == 10 || ampType == 12 || ampType == 14 || ampType == 15)
        count = 5;
    else if (ampType == 11 || ampType == 13)
        count = 6;
    for (int k = 1; k <= count; ++k)
        if (last4 == QLatin1String(sslink::ParaBlockSet[size_t(k)]))
            return true;
    return false;
}

QString AnaParaMark(const QString& field) {
    bool ok = false;
    const quint32 v = field.size() == 8 ? field.toUInt(&ok, 16) : 0;
    // toUInt in base 16 would also take a prefix such as 0x, so ChkHexText has to agree as well.
    // An empty result tells the caller to send nothing.
    if (!ok || sslink::ChkHexText(field.toUpper(), 8) != 0)
        return {};
    // Replaces the second hex digit from the right by 1 and keeps the rest: "0000ABCD" becomes
    // "0000AB1D". The padding restores leading zeros that number() drops.
    return QString::number((v & ~0xF0u) | 0x10u, 16).toUpper().rightJustified(8, '0');
}

// Stops at the first entry out of range and leaves its index in SelectedField, so that the screen
// can tell which one was refused.
int AnaStartSeq::InputChk(StartSeqUi& ui) {
    static const int kMax[2] = {100, 1000};
    for (int i = 0; i < 2; ++i) {
        if (sslink::ChkNumRange(ui.Text1[size_t(i)], 1, kMax[i]) != 0) {
            sslink::MsgShow("0014", QString(), kExcl);
            ui.SelectedField = i;
            return 1;
        }
    }
    return 0;
}

int AnaStartSeq::Datawrite(StartSeqUi& ui) {
    if (InputChk(ui) != 0)
        return 1;
    for (int i = 0; i < 2; ++i) {
        const int v = ui.Text1[size_t(i)].toInt();
        // The value goes out as four hex digits after the item number: an amplitude of 100 is sent
        // as "010064", and 1000 in the second field as "0203E8".
        const QByteArray hex = QByteArray::number(v, 16).toUpper().rightJustified(4, '0');
        if (i == 0)
            Ana().AnaExcAmp = v;
        const QByteArray r = Exchange("AD", (i == 0 ? "01" : "02") + hex, 5);
        if (Failed(r))
            break;
    }
    return 0;
}

// Returns 1 when the block setting allows the analyser, 0 when it does not and 2 when the reply
// was bad or carried an alarm. Sequence closes the screen on 0 but merely stops on 2.
int AnaStartSeq::AnaBlockChk() {
    // Only types 10 to 15 have the setting (and an analyser table to find it).
    if (Sys().AmpType < 10 || Sys().AmpType > 15)
        return 0;
    const QByteArray r = Exchange("05", sslink::AnaNo(1), 13);
    if (Failed(r) || sslink::AlarmChk(r) != 0)
        return 2;
    return AnaBlockOpen(Sys().AmpType, Dn(r, 5, 4)) ? 1 : 0;
}

AnaStartSeq::Result AnaStartSeq::Run(StartSeqUi& ui, const QByteArray& row6) {
    if (busy_)
        return Result::Busy;
    busy_ = true;
    // Cleared on each start, so that Restore undoes changes of this run and not of an earlier one.
    selectSent_ = testEntered_ = paraChanged_ = anaModeSent_ = false;
    Result res = Result::Stop;
    // A RunError may break off Sequence at any step. The flags are members and outlive the throw,
    // so the clean-up below still knows how far the run got.
    try {
        res = Sequence(ui, row6);
    } catch (const sslink::RunError& e) {
        sslink::MsgShow("0039", QString::number(e.number()), kExcl);
        res = Result::Stop;
    }
    // On Confirm the modes and the changed parameter stay in force for the measurement.
    if (res != Result::Confirm && (testEntered_ || paraChanged_))
        Restore();
    busy_ = false;
    return res;
}

void AnaStartSeq::Restore() {
    // Leave the amplifier as it was before the click: a stop after the test
    // mode was entered or the parameter changed must not leave either in force.
    // Type 14 and the variant-2 models stay in their modes, as on every
    // cancel of a measurement; the parameter is written back all the same.
    const bool keepModes = Sys().AmpType == 14 || Sys().ModelVariant == 2;
    // False means no reply at all and ends the whole clean-up. A bad reply is only reported, and
    // the remaining commands are still sent.
    auto send = [](const QByteArray& cmd, const QByteArray& data) {
        const QByteArray r = Exchange(cmd, data, 5);
        if (r.isEmpty())
            return false; // the link is gone: no point in waiting for more
        sslink::ChkReply(QString(), r);
        return true;
    };
    if (!keepModes) {
        if (anaModeSent_ && !send("8B", "000000"))
            return;
        if (selectSent_ && !send("92", "0000000000"))
            return;
        // The leading "10" leaves the test mode that "00" entered in step 11.
        if (testEntered_ && !send("90", QByteArray("10") + sslink::GuardValue))
            return;
    }
    // paraChanged_ is raised only after AnaParaSave was filled, so the text written back is the
    // one read in this run.
    if (paraChanged_)
        send("84", sslink::AnaNo(3) + Ana().AnaParaSave.toLatin1());
}

// The order matters: steps 4 to 8 only read, so a refusal there leaves nothing to undo. The first
// change to the amplifier is the select in step 9, 10 or else the test mode in step 11.
AnaStartSeq::Result AnaStartSeq::Sequence(StartSeqUi& ui, const QByteArray& row6) {
    sslink::SysState& s = Sys();
    const int type = s.AmpType;
    // 1, 2: entries and the confirmation of the second mode.
    if (InputChk(ui) != 0)
        return Result::Stop;
    if (ui.Option1 == 1) {
        QApplication::beep();
        if (sslink::MsgShow("0068", QString(), 49) != kOk)
            return Result::Stop;
    }
    s.AlarmSeen[size_t(s.StaIndex & 31)] = false;

    // 4: identification, once per opening of the screen.
    if (ui.IdRead == 0) {
        const QByteArray r = Exchange("1F", "80", 13);
        if (Failed(r))
            return Result::Stop;
        Ana().AnaAmpId = Dn(r, 1, 8);
        QString name;
        // Each pair of hex digits is one character of the name: "41424344" becomes "ABCD".
        for (int k = 0; k < 4; ++k)
            name += QChar::fromLatin1(char(Ana().AnaAmpId.mid(2 * k, 2).toInt(nullptr, 16)));
        ui.Label2_1 = name;
        ui.Label1_1Visible = true;
        // Set before the alarm test, so that an alarm in this reply does not make the next start
        // read the identification again.
        ui.IdRead = 1;
        if (Alarm(r))
            return Result::Stop;
    }

    // 5: parameter block.
    switch (AnaBlockChk()) {
    case 0:
        sslink::MsgShow("0070", QString(), 1);
        return Result::CloseScreen;
    case 2:
        s.AlarmSeen[size_t(s.StaIndex & 31)] = false;
        return Result::Stop;
    default:
        break;
    }

    // 6: alarm of the unit.
    if (!sslink::AlarmPreChk(row6))
        return Result::Stop;

    // 7: test mode in force.
    {
        const QByteArray r = Exchange("00", "12", 9);
        if (Failed(r))
            return Result::CloseScreen;
        if (Alarm(r))
            return Result::Stop;
        const QChar d4 = D(r, 4);
        if (d4 != '0' && d4 != '6') {
            sslink::StopCauseMsg(QString(d4));
            QApplication::beep();
            return Result::CloseScreen;
        }
    }

    // Types 11 and 13 pass step 5 but skip steps 8 and 13. Their entry 3 is not touched, and
    // Restore has no parameter to write back.
    const bool paraTypes = Types({10, 12, 14, 15});
    // 8: analyser-table entry 2 must be in its normal setting.
    if (paraTypes) {
        const QByteArray r = Exchange("05", sslink::AnaNo(2), 13);
        if (r.isEmpty())
            return Result::Stop;
        if (Alarm(r))
            return Result::Stop;
        // An error reply too short to hold d5 ends here too, as a null character is not '0'.
        if (D(r, 5) != '0') {
            sslink::MsgShow("0077", QString(), 0);
            return Result::Stop;
        }
    }

    // 9, 10: the signal that asks for the test-operation select.
    s.ActStation = QStringLiteral("-1");
    const QString bit = sslink::SigRead("12", "00", 13);
    if (bit.isEmpty())
        return Result::CloseScreen;
    // Any other non-empty answer means that no select is needed, and selectSent_ stays false.
    if (bit == QLatin1String("1")) {
        const QByteArray r = Exchange("00", "40", 9);
        if (Failed(r))
            return Result::CloseScreen;
        if (Alarm(r))
            return Result::Stop;
        if (D(r, 4) != '1') {
            sslink::MsgShow("0071", QString(), kExcl);
            return Result::CloseScreen;
        }
        sslink::MsgShow("0091", QString(), kExcl);
        const QByteArray r2 = Exchange("92", "0000000001", 5);
        selectSent_ = true;
        if (Failed(r2) || Alarm(r2))
            return Result::Stop;
    }

    // 11: test mode (a bad reply is reported and the sequence goes on).
    {
        const QByteArray r = Exchange("90", QByteArray("00") + sslink::GuardValue, 5);
        // Raised before the reply is judged: the amplifier may have acted on the command even if
        // its answer was bad or lost. The same holds for the flags after the other writes.
        testEntered_ = true;
        sslink::ChkReply(QString(), r);
        if (Alarm(r))
            return Result::Stop;
    }

    // 12: ready bits of types 7 and 14.
    if (Types({7, 14})) {
        const QByteArray r = Exchange("12", "00", 13);
        if (Failed(r))
            return Result::CloseScreen;
        if (Alarm(r))
            return Result::Stop;
        const quint32 word = Dn(r, 1, 8).toUInt(nullptr, 16);
        // Bits 1 and 2 must both be set: 6 passes, 2 or 4 alone does not. Text that is no hex
        // number converts to 0 and is refused.
        if ((word & 6u) != 6u) {
            sslink::MsgShow("0195", QString(), kExcl);
            return Result::Stop;
        }
    }

    // 13: mark analyser-table entry 3, keeping its old value.
    if (paraTypes) {
        const QByteArray r = Exchange("05", sslink::AnaNo(3), 13);
        if (r.isEmpty())
            return Result::Stop;
        if (Alarm(r))
            return Result::Stop;
        const QString field = HasValue(r) ? Dn(r, 1, 8) : QString();
        const QString marked = AnaParaMark(field);
        if (marked.isEmpty()) {
            // No value to change ("Err" or an error letter): say why, send
            // nothing.
            sslink::ChkReply(QString(), r);
            return Result::Stop;
        }
        // Saved before the write, since Restore needs the old value as soon as the change may have
        // taken effect.
        Ana().AnaParaSave = field;
        const QByteArray w = Exchange("84", sslink::AnaNo(3) + marked.toLatin1(), 5);
        paraChanged_ = true;
        if (w.isEmpty())
            return Result::Stop;
        if (Alarm(w))
            return Result::Stop;
    }

    // 14: excitation settings and analyser mode.
    if (Datawrite(ui) != 0)
        return Result::Stop;
    {
        const QByteArray mode = ui.Option1 == 1 ? "0001" : "0000";
        const QByteArray r = Exchange("AD", "04" + mode, 5);
        if (Failed(r) || Alarm(r))
            return Result::Stop;
        // Recorded only once the amplifier has accepted the mode.
        Ana().AnaExcMode = ui.Option1 == 1 ? 1 : 0;
    }
    {
        const QByteArray r = Exchange("8B", "000006", 5);
        anaModeSent_ = true;
        if (Failed(r))
            return Result::CloseScreen;
        if (Alarm(r))
            return Result::Stop;
    }

    // 15.
    if (type == 14 && s.ModelVariant == 2)
        sslink::MsgShow("9606", QString(), kExcl);
    // The one exit after which Run does not call Restore; AnaParaSave still holds the old
    // parameter.
    return Result::Confirm;
}

} // namespace analyser
