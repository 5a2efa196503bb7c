#pragma once
// The judgement of every reply, and the alarm notice: a lower-case status
// letter means the amplifier has an alarm, whose number is read and shown
// once per station until a reply without alarm comes.
#include <QByteArray>
#include <QString>

namespace sslink {

// 0 = go on, 1 = stop (the reason has been shown). `station` is the
// station character the request went to with SendCmdTo, "" after SendCmd.
int ChkReply(const QString& station, const QByteArray& reply);
// ChkReply for the answer of a request sent once (RecvReplyOnce): a lost or
// damaged answer says that the action may have started.
int ChkReplyOnce(const QString& station, const QByteArray& reply);

int AlarmChk(const QByteArray& reply);     // 1 when the status letter is "a"
int AlarmRiseChk(const QByteArray& reply); // 1 when "a" follows an "A"
// Types 12 and 13: sends `row` (command at 1-2, data number at 4-5) to the
// unit station; true when the unit reports no alarm.
bool AlarmPreChk(const QByteArray& row);
// Types 2, 6, 11 and 13: false with "0124" when the status digit is not 0.
bool ChkStatDigit(const QByteArray& reply);
// Shows the message of stop cause `code` ("1" to "6").
void StopCauseMsg(const QString& code);

} // namespace sslink
