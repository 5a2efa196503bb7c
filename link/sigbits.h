#pragma once
// One signal of the amplifier's 32-bit signal word: its bit number comes
// from "bitpos.dat" for the amplifier type, the request from the caller.
// Results: "1" (set, or write accepted), "0" (clear), "" (the request
// failed; the reply check has said why). A missing "bitpos.dat" or a bit
// of 31 or more raises RunError in the caller.
#include <QByteArray>
#include <QString>

#include <functional>

namespace sslink {

// Bit of field 1. Types 12 and 13 address `ActStation` when it names a
// station, else the current station; ReplyStation follows.
QString SigRead(const QByteArray& cmd, const QByteArray& data, int length);
// Bit of field 6, current station.
QString SigRead1(const QByteArray& cmd, const QByteArray& data, int length);
// Bit of field 7, current station, 13-character reply.
QString SigReadBit(const QByteArray& cmd, const QByteArray& data);
// Sends `prefix` and the word with only the field-1 bit set (on = 1) or no
// bit at all; "1" when the reply check passes, else "".
QString SigWordSend(const QByteArray& cmd, const QByteArray& prefix, int length, int on);
// Reads the field-7 bit until it is set, a read fails, or `limit` + 1
// seconds of the monotonic clock have passed (0: one read). Window events
// run before every read; when `ended` says so after them, no further read
// goes out and the result is "-".
QString SigWait(const QByteArray& cmd, const QByteArray& data, double limit,
                const std::function<bool()>& ended = {});

} // namespace sslink
