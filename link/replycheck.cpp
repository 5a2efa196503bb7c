#include "link/replycheck.h"

#include "link/cmdtable.h"
#include "link/frame.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "link/stations.h"
#include "platform/serialport.h"

#include <QFile>
#include <QTime>

namespace sslink {

namespace {

constexpr int Style = 48;

// Detail code shown with "0002" for an error letter, after the message's
// text, which reads whole without one (a reply of any other letter, three
// damaged frames).
QString DetailCode(char l) {
    const char u = char(l >= 'a' && l <= 'z' ? l - 32 : l);
    if (u >= 'B' && u <= 'F')
        return QStringLiteral(" Code: 00%1").arg(u - 'A');
    return {};
}

// First line of "macsts.dat" as a number; anything unreadable is 0.
int MacSts() {
    QFile f(Link().SysPath + QStringLiteral("macsts.dat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readLine(64).trimmed().toInt();
}

// The alarm number of station `t` (item "1001"); 1 when the read failed
// (and says why), else 0.
int AlarmNumberRead(const QString& t) {
    QByteArray cmd, dn;
    if (CmdItemGet("1001", cmd, dn) != 0)
        return 1;
    const int type = Sys().AmpType;
    if (!t.isEmpty() && (type == 12 || type == 13))
        SendCmdTo(t.toLatin1(), cmd, dn);
    else
        SendCmd(cmd, dn);
    const QByteArray r2 = RecvReply(9);
    if (r2.isEmpty()) {
        MsgShow("0001", QString(), Style);
        return 1;
    }
    // The reply is judged before its number is used.
    if (r2.size() != 9 || r2[0] != STX || !StatusContinues(r2[1])) {
        MsgShow("0002", r2.size() >= 2 && r2 != "Err" ? DetailCode(r2[1]) : QString(), Style);
        return 1;
    }
    const QByteArray no = r2.mid(4, 2);
    if (no != "FF")
        MsgShow("0004", QStringLiteral(" ") + QString::fromLatin1(no), Style); // "number: 16"
    return 0;
}

} // namespace

int ChkReply(const QString& station, const QByteArray& reply) {
    if (reply.isEmpty()) {
        // No answer: every error here is ignored, the result is 1 anyway.
        try {
            const int m = MacSts();
            const bool closed = !commun_frm::Get().Comm1().isOpen();
            if (closed && m == 1)
                MsgShow("0062", QString(), Style);
            else if (closed && Link().OfflineFlag == 1)
                MsgShow("0059", QString(), Style);
            else
                MsgShow("0001", QString(), Style);
        } catch (const RunError&) {
        }
        return 1;
    }
    try {
        if (reply.startsWith("Err")) {
            MsgShow("0002", QString(), Style);
            return 1;
        }
        const char l = reply.size() >= 2 ? reply[1] : '\0';
        int result = 0;
        if (!StatusContinues(l)) {
            MsgShow("0002", DetailCode(l), Style);
            result = 1;
        }
        SysState& s = Sys();
        const int type = s.AmpType;
        int index = 0;
        if (!station.isEmpty() && (type == 12 || type == 13))
            index = StaToNum(station).toInt();
        else if (type == 12 || type == 13)
            index = s.StaNo;
        if (index < 0 || index > 31)
            throw RunError(ErrSubscript,
                           QStringLiteral("Subscript out of range: station %1").arg(index));
        s.StaIndex = index;
        if (l >= 'a' && l <= 'f') {
            if (!s.AlarmSeen[size_t(index)]) {
                s.AlarmTime = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
                if (!s.AlarmWinOpen && AlarmNumberRead(station) != 0)
                    return 1;
                s.AlarmSeen[size_t(index)] = true;
            }
            return l == 'a' ? 0 : 1;
        }
        s.AlarmSeen[size_t(index)] = false;
        return result;
    } catch (const RunError& e) {
        try {
            MsgShow("0039", QString::number(e.number()), Style);
        } catch (const RunError&) {
        }
        return 1;
    }
}

// The answer to a request that is sent once (a move by a distance): lost on
// an open line or damaged, the request may still have reached the
// amplifier, so the message says the move may have started ("0198") and
// never that it failed. A refusal by error letter, an off-line port and a
// good answer are judged as every reply is.
int ChkReplyOnce(const QString& station, const QByteArray& reply) {
    const bool sent = commun_frm::Get().Comm1().isOpen();
    if ((reply.isEmpty() && sent) || reply.startsWith("Err")) {
        try {
            MsgShow("0198", QString(), Style);
        } catch (const RunError&) {
        }
        return 1;
    }
    return ChkReply(station, reply);
}

int AlarmChk(const QByteArray& reply) {
    return reply.size() >= 2 && reply[1] == 'a' ? 1 : 0;
}

int AlarmRiseChk(const QByteArray& reply) {
    const QByteArray l = reply.mid(1, 1);
    const int rise = (l == "a" && Sys().LastStatus == "A") ? 1 : 0;
    Sys().LastStatus = l;
    return rise;
}

bool AlarmPreChk(const QByteArray& row) {
    SysState& s = Sys();
    const int type = s.AmpType;
    if (type != 12 && type != 13)
        return true;
    const int unit = type == 12 ? s.UnitStaNo.trimmed().toInt() : 0;
    if (unit < 0 || unit > 31) {
        MsgShow("0039", QString::number(int(ErrSubscript)), Style);
        return false;
    }
    // The unit's own alarm is the subject here: no notice of the check's own.
    s.AlarmSeen[size_t(unit)] = true;
    QString c = QStringLiteral("-1");
    bool ok = false;
    try {
        StaSelect(c, unit, 0);
        SendCmdTo(c.toLatin1(), row.left(2), row.mid(3, 2));
        const QByteArray r = RecvReply(9);
        if (ChkReply(c, r) != 0) {
            s.CommErrFlag = -1;
        } else {
            const QByteArray no = r.mid(4, 2);
            if (no != "FF")
                MsgShow("0156", QStringLiteral(" ") + QString::fromLatin1(no), Style);
            else
                ok = true;
        }
    } catch (const RunError& e) {
        try {
            MsgShow("0039", QString::number(e.number()), Style);
        } catch (const RunError&) {
        }
    }
    // Clear the flag set above, so that a later alarm of the unit is noticed.
    s.AlarmSeen[size_t(unit)] = false;
    StaFixSelect();
    return ok;
}

bool ChkStatDigit(const QByteArray& reply) {
    const int type = Sys().AmpType;
    if (type != 2 && type != 6 && type != 11 && type != 13)
        return true;
    if (reply.size() >= 3 && reply[2] == '0')
        return true;
    MsgShow("0124", QString(), Style);
    return false;
}

void StopCauseMsg(const QString& code) {
    if (code == QLatin1String("1"))
        MsgShow("0043", QString(), Style);
    else if (code == QLatin1String("2"))
        MsgShow("0044", QString(), Style);
    else if (code == QLatin1String("3"))
        MsgShow("0045", QString(), Style);
    else if (code == QLatin1String("4"))
        MsgShow("0046", QString(), Style);
    else if (code == QLatin1String("5") && Sys().AmpType == 14 && Sys().ModelVariant == 1)
        MsgShow("9438", QString(), Style);
    else if (code == QLatin1String("5"))
        MsgShow("0047", QString(), Style);
    else if (code == QLatin1String("6"))
        MsgShow("0069", QString(), Style);
}

} // namespace sslink
