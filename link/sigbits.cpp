/*
 * Reads or writes one bit of the amplifier's signal word. Each request looks up its bit number by
 * field, sends the command and passes the reply through ChkReply, and a read decodes the word only
 * after that check passes. SigWait repeats SigReadBit until the bit is set, a read fails, the
 * caller ends it or the time runs out.
 */
#include "link/sigbits.h"

#include "link/globals.h"
#include "link/link.h"
#include "link/paratbl.h"
#include "link/replycheck.h"
#include "link/stations.h"
#include "platform/clock.h"
#include "platform/waitrule.h"

#include <QCoreApplication>

namespace sslink {

namespace {

// The signal word: reply characters 3 to 10 as hexadecimal digits.
quint32 SignalWord(const QByteArray& reply) {
    quint32 w = 0;
    for (char c : reply.mid(2, 8)) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            break; // a shorter reply carries fewer digits
        // Digits shift in from the right, so "0000000A" becomes 10, with bits 1 and 3 set.
        w = (w << 4) | quint32(d);
    }
    return w;
}

QString Judge(const QByteArray& reply, const QString& station, int bit) {
    if (ChkReply(station, reply) != 0)
        return {};
    return (SignalWord(reply) >> bit) & 1u ? QStringLiteral("1") : QStringLiteral("0");
}

QString ReadCurrent(const QByteArray& cmd, const QByteArray& data, int length, int field) {
    // Looked up before sending, so an exception here leaves no reply waiting on the line.
    const int bit = BitPosField(field);
    SendCmd(cmd, data);
    return Judge(RecvReply(length), QString(), bit);
}

} // namespace

QString SigRead(const QByteArray& cmd, const QByteArray& data, int length) {
    const int bit = BitPosField(1);
    const QString act = Sys().ActStation;
    const int type = Sys().AmpType;
    if (StaToNum(act) != QLatin1String("-1") && (type == 12 || type == 13)) {
        // The station is kept for the reply check below, so that an alarm is noted for the station
        // asked; an empty text there stands for the current one.
        Sys().ReplyStation = act.toLatin1();
        SendCmdTo(Sys().ReplyStation, cmd, data);
    } else {
        Sys().ReplyStation.clear();
        SendCmd(cmd, data);
    }
    return Judge(RecvReply(length), QString::fromLatin1(Sys().ReplyStation), bit);
}

QString SigRead1(const QByteArray& cmd, const QByteArray& data, int length) {
    return ReadCurrent(cmd, data, length, 6);
}

QString SigReadBit(const QByteArray& cmd, const QByteArray& data) {
    return ReadCurrent(cmd, data, 13, 7);
}

QString SigWordSend(const QByteArray& cmd, const QByteArray& prefix, int length, int on) {
    const int bit = BitPosField(1);
    const quint32 word = on == 1 ? (1u << bit) : 0u;
    // Bit 4 gives "00000010"; an `on` other than 1 sends eight zeros.
    SendCmd(cmd, prefix + QByteArray::number(word, 16).toUpper().rightJustified(8, '0'));
    return ChkReply(QString(), RecvReply(length)) == 0 ? QStringLiteral("1") : QString();
}

QString SigWait(const QByteArray& cmd, const QByteArray& data, double limit,
                const std::function<bool()>& ended) {
    // This single read runs no events and does not ask `ended`.
    if (limit == 0)
        return SigReadBit(cmd, data);
    // Elapsed time on the monotonic clock: a wait across midnight ends too.
    const platform::Clock& clk = platform::CurrentClock();
    const double start = clk.Now();
    QString r;
    // With a limit of 2, a new read may start until 3 seconds have passed; after that the last "0"
    // is returned.
    do {
        // Between two reads: a wait like the one after each reply.
        if (QCoreApplication::instance())
            platform::RunEventsAsWait();
        if (ended && ended())
            return QStringLiteral("-");
        r = SigReadBit(cmd, data);
        if (r.isEmpty() || r == QLatin1String("1"))
            return r;
    } while (start + limit + 1 > clk.Now());
    return r;
}

} // namespace sslink
