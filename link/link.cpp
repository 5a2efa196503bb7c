#include "link/link.h"

#include "link/frame.h"
#include "link/globals.h"
#include "link/trace.h"
#include "link/messages.h"
#include "platform/clock.h"
#include "platform/serialport.h"
#include "platform/waitrule.h"

#include <QCoreApplication>
#include <cmath>

namespace sslink {

LinkState& Link() {
    static LinkState s;
    return s;
}

commun_frm& commun_frm::Get() {
    static commun_frm* f = new commun_frm; // lives for the whole run
    return *f;
}

commun_frm::commun_frm() : comm1_(new platform::SerialPort(this)) {
    // A person's action refused while the program waits on the amplifier.
    // It goes by itself: a box would halt the exchange it interrupts.
    platform::SetBusyReporter([] { MsgNote(QStringLiteral("0210")); });
    // A stop or a poll that takes its turn between two exchanges of another
    // handler leaves that handler's station and last frame as they were.
    platform::SetTurnState([] {
        const LinkState l = Link();
        const SysState& s = Sys();
        return [frame = l.LastFrame, sta = l.StaChar, no = s.StaNo, index = s.StaIndex,
                act = s.ActStation] {
            Link().LastFrame = frame;
            Link().StaChar = sta;
            SysState& s = Sys();
            s.StaNo = no;
            s.StaIndex = index;
            s.ActStation = act;
        };
    });
    // Queued: the handler runs where window events run, never inside a wait.
    connect(comm1_, &platform::SerialPort::commEvent, this, &commun_frm::Comm1_OnComm,
            Qt::QueuedConnection);
}

void commun_frm::Comm1_OnComm(int event) {
    if (event != platform::SerialPort::OverflowEvent || Link().RxOverDone == 1)
        return;
    // The line's answer to an overflow is an exchange of its own: never
    // inside another's wait, after it.
    if (platform::LaterIfWaiting(this, [this, event] { Comm1_OnComm(event); }))
        return;
    Link().RxOverDone = 1;
    comm1_->clearInput();
    comm1_->clearOutput();
    comm1_->write(QByteArray(1, EOT));
    LinkTrace::Get().add("TX", QByteArray(1, EOT));
}

namespace {

struct WaitState {
    WaitWatcher* watcher = nullptr;
};

WaitState& Waits() {
    static WaitState w;
    return w;
}

platform::SerialPort& Port() {
    return commun_frm::Get().Comm1();
}

// Time of the clock at which the seconds field has moved on by two from the
// reading at `start` (a wait of one to two seconds).
double TwoSecondMark(double start) {
    return std::floor(start) + 2.0;
}

// Waits until `count` characters wait or the seconds field has moved on by
// two. The thread sleeps on the port meanwhile; no window events run.
bool WaitCount(int count) {
    platform::Clock& clk = platform::CurrentClock();
    const double mark = TwoSecondMark(clk.Now());
    platform::SerialPort& port = Port();
    for (;;) {
        const double left = mark - clk.Now();
        if (left <= 0)
            return port.inBufferCount() >= count;
        if (!port.isOpen()) {
            clk.Sleep(left);
            continue;
        }
        if (port.waitForInput(std::max(1, clk.RealMs(left)), count))
            return true;
    }
}

void Send(const QByteArray& frame) {
    platform::SerialPort& port = Port();
    port.write(frame);
    LinkTrace::Get().add("TX", frame);
}

void ClearAndResend() {
    platform::SerialPort& port = Port();
    port.clearInput();
    port.clearOutput();
    Send(Link().LastFrame);
}

void SendFrame(const QByteArray& station, const QByteArray& cmd, const QByteArray& data) {
    // Asked for from inside another exchange's wait: a second sequence
    // inside the first. It never goes out; the handler that asked ends. A
    // stop or a poll's turn goes between two exchanges of the one below.
    if (!platform::ExchangeAllowed()) {
        if (WaitWatcher* w = Waits().watcher)
            w->Refused(cmd, data);
        platform::RefuseNested(QString::fromLatin1(cmd + ' ' + data));
    }
    platform::SerialPort& port = Port();
    if (!port.isOpen())
        return;
    Link().LastFrame = BuildRequest(Link().StaNoMode == 1 ? station : QByteArray(), cmd, data);
    if (WaitWatcher* w = Waits().watcher)
        w->Sent(cmd, data, platform::WaitDepth());
    port.clearOutput();
    port.clearInput();
    Send(Link().LastFrame);
}

// After the third failure the frame has been sent a fourth time. Its
// answer is read and thrown away, with the usual character wait, so that a
// late answer never passes for the answer to the next request.
void DrainLastAnswer(int L, int P) {
    platform::SerialPort& port = Port();
    if (!port.isOpen())
        return;
    QByteArray r;
    while (r.size() < L && WaitCount(1)) {
        const int c = port.readChar();
        if (c < 0)
            continue;
        r.append(char(c));
        if (r.size() == P && r[0] == STX && !StatusContinues(char(c))) {
            WaitCount(3); // an error reply: its ETX and sum
            break;
        }
    }
    LinkTrace::Get().add("RX thrown away", r);
    port.clearInput();
}

} // namespace

void SendCmd(const QByteArray& cmd, const QByteArray& data) {
    SendFrame(Link().StaChar, cmd, data);
}

void SendCmdTo(const QByteArray& station, const QByteArray& cmd, const QByteArray& data) {
    SendFrame(station, cmd, data);
}

namespace {

// EOT and the wait that lets the amplifier drop what it had taken in.
void ResetLineOnly() {
    platform::SerialPort& port = Port();
    port.clearInput();
    port.clearOutput();
    Send(QByteArray(1, EOT));
    platform::Clock& clk = platform::CurrentClock();
    const double mark = TwoSecondMark(clk.Now());
    clk.Sleep(mark - clk.Now());
}

} // namespace

void LineReset() {
    platform::SerialPort& port = Port();
    if (!port.isOpen())
        return;
    ResetLineOnly();
    ClearAndResend();
}

namespace {

// tries: 3, or 1 for a request that must never be sent twice.
QByteArray Receive(int length, int tries) {
    platform::SerialPort& port = Port();
    QByteArray r;
    int n = 0;
    int k = 0;
    int L = length;
    int P = 2;
    if (Link().StaNoMode == 1) {
        L += 1;
        P = 3;
    }
    const bool once = tries == 1;
    while (n != L && k != 3) {
        if (!WaitCount(1)) {
            if (once) {
                if (port.isOpen()) {
                    ResetLineOnly();
                    port.clearInput(); // a late answer never counts
                }
                r.clear();
                k = 3;
                break;
            }
            LineReset();
            r.clear();
            n = 0;
            ++k;
            if (k == 3)
                break;
        }
        if (port.inBufferCount() == 0)
            continue;
        const int c = port.readChar();
        if (c < 0)
            continue;
        r.append(char(c));
        ++n;
        if (n == P && r[0] == STX && !StatusContinues(char(c))) {
            // Error reply: let ETX and the sum arrive, then resend.
            WaitCount(3);
            if (once) {
                port.clearInput();
                k = 3;
                break;
            }
            ++k;
            n = 0;
            if (k != 3)
                r.clear();
            ClearAndResend();
        } else if (n == L) {
            if (ReplyFrameGood(r))
                break;
            if (once) {
                port.clearInput();
                r = "Err";
                k = 3;
                break;
            }
            ++k;
            n = 0;
            r = (k == 3) ? QByteArray("Err") : QByteArray();
            ClearAndResend();
        }
    }
    LinkTrace::Get().add("RX", r);
    if (k == 3 && !once)
        DrainLastAnswer(L, P);
    if (Link().StaNoMode == 1 && r.size() >= 2 && r != "Err")
        r.remove(1, 1);
    if (WaitWatcher* w = Waits().watcher)
        w->AtWait();
    if (QCoreApplication::instance()) {
        platform::WaitEvents wait;
        QCoreApplication::processEvents();
        wait.Done();
    }
    return r;
}

} // namespace

void SetWaitWatcher(WaitWatcher* w) {
    Waits().watcher = w;
}

int WaitDepth() {
    return platform::WaitDepth();
}

QByteArray RecvReply(int length) {
    return Receive(length, 3);
}

QByteArray RecvReplyOnce(int length) {
    return Receive(length, 1);
}

} // namespace sslink
