/*
 * Carries the assignment windows' exchanges with the amplifier. A write turns its value into a
 * field, takes its command code from the loaded command rows and passes through the one exchange
 * routine, which picks the addressing for the amplifier type. The command rows must be loaded
 * beforehand, since a lookup in an empty table throws. Each exchange also sets the reply station
 * in the shared link state, because the check of the reply is given that station.
 */
#include "devassign/devlink.h"

#include "devassign/codec.h"
#include "devassign/devtables.h"
#include "link/dataitem.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/sigbits.h"

#include <QApplication>

#include <vector>

namespace devassign {

QByteArray DevCmdRow(int row) {
    const std::vector<QByteArray>& rows = Dev().DevCmdRow;
    if (row < 0 || size_t(row) >= rows.size())
        throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("command row"));
    return rows[size_t(row)];
}

QByteArray DevDataNo(int paraNo) {
    return sslink::Hex2(qint64(paraNo)).toLatin1();
}

bool DevBlockOpen(int ampType, const QString& v) {
    const int last = ampType == 14 ? 6 : 5;
    for (int b = 2; b <= last; ++b)
        if (v == QLatin1String(sslink::ParaBlockSet[size_t(b)]))
            return true;
    return false;
}

bool DevBlockGate(const QString& b) {
    if (b == QLatin1String("1"))
        sslink::MsgShow(sslink::Sys().AmpType == 12 ? QStringLiteral("0170") : QStringLiteral("0171"),
                        QString(), 48);
    return b == QLatin1String("0");
}

bool DevRunConfirm(const QPointer<QWidget>& alive) {
    const QByteArray row2 = DevCmdRow(2);
    const QString running = sslink::SigRead(row2.left(2), row2.mid(3, 2), 13);
    if (running.isEmpty() || !alive)
        return false;
    // The question is put only when the state reads "1"; any other non-empty answer lets the write
    // go on at once.
    return running != QLatin1String("1") || sslink::MsgShow("0201", QString(), 49) != 2;
}

bool DevAsk(const QString& station, const QByteArray& cmd, const QByteArray& data, int length,
            QByteArray& reply) {
    sslink::SysState& s = sslink::Sys();
    if (s.AmpType == 12) {
        sslink::SendCmdTo(station.toLatin1(), cmd, data);
        s.ReplyStation = station.toLatin1();
    } else {
        sslink::SendCmd(cmd, data);
        // Emptied so that the check is not given the station of an earlier type 12 exchange.
        s.ReplyStation.clear();
    }
    reply = sslink::RecvReply(length);
    return sslink::ChkReply(QString::fromLatin1(s.ReplyStation), reply) == 0;
}

// The first character of the type is read as a hexadecimal digit, so the type must not be empty.
// Its bit 8 marks a read-only item: "A" (10) is left alone, "2" is written.
int DevParaWrite(const QString& station, char writeMode, const QString& value,
                 const QByteArray& dn, const QByteArray& type) {
    // A read-only item is left alone.
    if ((QByteArray(1, type[0]).toInt(nullptr, 16) & 8) != 0)
        return 0;
    const QByteArray field = WriteField(dn, writeMode, type, value);
    if (field.isEmpty()) {
        // Nothing that does not fit the item goes into a frame.
        sslink::MsgShow("0014", QStringLiteral("\r\n") + value, 48);
        return 1;
    }
    QByteArray reply;
    return DevAsk(station, DevCmd(1), field, 5, reply) ? 0 : 1;
}

// Keeps a reference, so the flag must outlive this object.
DevBusy::DevBusy(int& flag) : flag_(flag) {
    flag_ = 1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

DevBusy::~DevBusy() {
    flag_ = 0;
    QApplication::restoreOverrideCursor();
}

} // namespace devassign
