#pragma once
// The serial link: one port, one request at a time. Callers send with
// SendCmd (or SendCmdTo), read the fixed-length reply with RecvReply and
// judge it with the reply check.
#include <QByteArray>
#include <QObject>
#include <QString>

namespace platform {
class SerialPort;
}

namespace sslink {

// Shared state of the link.
struct LinkState {
    QByteArray LastFrame;      // the last frame sent, SOH to sum; every resend repeats it
    int StaNoMode = 0;         // 1 = frames carry a station character
    QByteArray StaChar = "0";  // station character of the current station
    int RxOverDone = 0;        // 1 after the first receive-overflow reset of the run
    int OfflineFlag = 0;       // 1 when the configured port failed to open
    QString SysPath;           // system folder, with a trailing separator

    void Reset() { *this = LinkState(); }
};
LinkState& Link();

// Holder of the one serial port (a hidden object in place of a window).
class commun_frm : public QObject {
    Q_OBJECT
public:
    static commun_frm& Get();
    platform::SerialPort& Comm1() { return *comm1_; }

public slots:
    // Receive overflow (event 1008): the first one of the run resets the
    // line; every later one and every other event does nothing.
    void Comm1_OnComm(int event);

private:
    commun_frm();
    platform::SerialPort* comm1_;
};

void SendCmd(const QByteArray& cmd, const QByteArray& data);
void SendCmdTo(const QByteArray& station, const QByteArray& cmd, const QByteArray& data);
// Reply of `length` characters (without the station character): the good
// reply with the station character removed; "" after the third silence;
// STX and the status letter after the third error reply; "Err" after the
// third damaged frame. After a silence or a resend the answers the
// amplifier may still owe are read and thrown away before it returns; a
// line that does not settle then gives "Err" in place of the reply.
QByteArray RecvReply(int length);
// The reply to a request that acts rather than sets (a move or a feed by a
// distance): the request is never sent again. A lost or damaged answer may
// follow a request the amplifier has carried out, and a second copy would
// start a second move; a resend of a value write only writes the same value
// again. The first failure is the result, in RecvReply's forms: "" after a
// silence (the line is reset, the request not repeated), STX and the status
// letter after an error reply, "Err" after a damaged frame.
QByteArray RecvReplyOnce(int length);
void LineReset();

// The one point where the link lets window events run while a window waits
// on the amplifier: at the end of every receive, under the program's wait
// rule (platform/waitrule.h). A request asked for while those events run is
// never sent. How many of these waits are running window events now:
int WaitDepth();

} // namespace sslink
