// The reply check and the value decoders on arbitrary replies: the reply's
// status letter, its frame and sum, the eight data characters of a value
// reply and the hexadecimal and range texts the parameter windows convert.
#include "fuzzcommon.h"
#include "link/checks.h"
#include "link/dataitem.h"
#include "link/frame.h"
#include "link/replycheck.h"
#include "devassign/codec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Start();
    fuzzing::SelectKind(0);
    return 0;
}

// Input: byte 0 picks the routine, the rest is the reply or text (a "|"
// splits two texts where a routine takes two).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    fuzzing::SelectKind(data[0] % fuzzing::Kinds().size());
    const QByteArray in(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const qsizetype bar = in.indexOf('|');
    const QByteArray a = bar < 0 ? in : in.left(bar);
    const QByteArray b = bar < 0 ? QByteArray() : in.mid(bar + 1);
    try {
        switch (data[0] % 12) {
        case 0:
            sslink::ChkReply(QString::fromLatin1(a), b);
            break;
        case 1:
            sslink::AlarmChk(in);
            sslink::AlarmRiseChk(in);
            sslink::AlarmPreChk(in);
            sslink::ChkStatDigit(in);
            break;
        case 2:
            sslink::ReplyFrameGood(in);
            break;
        case 3:
            sslink::DataDecode(in, sslink::F1Rule::DecimalDigit);
            sslink::DataDecode(in, sslink::F1Rule::HexBit0);
            break;
        case 4:
            sslink::HexToVal(QString::fromLatin1(in));
            sslink::Hex2(QString::fromLatin1(in));
            break;
        case 5:
            sslink::ParaToHex(a, QString::fromLatin1(b));
            break;
        case 6:
            sslink::DecPointIns(QString::fromLatin1(a), b.isEmpty() ? 0 : int(uint8_t(b[0])) - 8);
            break;
        case 7:
            sslink::DataWriteField(a, QString::fromLatin1(b));
            break;
        case 8:
            if (!a.isEmpty())
                devassign::DevValueText(a[0], a.size() > 1 ? a[1] : '0', b);
            break;
        case 9:
            sslink::StopCauseMsg(QString::fromLatin1(in));
            break;
        case 10: {
            const QString t = QString::fromLatin1(in);
            sslink::ChkHexText(t, 8);
            sslink::ChkSignedDigits(t, 6);
            sslink::ChkNumRange(t, -99999, 99999);
            break;
        }
        default: {
            QString t = QString::fromLatin1(in);
            sslink::CommaToDot(t);
            sslink::JMid(QString::fromLatin1(a), b.size(), b.size() / 2);
            break;
        }
        }
    } catch (const sslink::RunError&) {
    }
    return 0;
}
