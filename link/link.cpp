#include "link/link.h"

#include "link/frame.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/trace.h"
#include "platform/caught.h"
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
        return [frame = l.LastFrame, sta = l.StaChar, reply = s.ReplyStation, no = s.StaNo,
                index = s.StaIndex, act = s.ActStation] {
            Link().LastFrame = frame;
            Link().StaChar = sta;
            SysState& s = Sys();
            s.ReplyStation = reply;
            s.StaNo = no;
            s.StaIndex = index;
            s.ActStation = act;
        };
    });
    // Queued: the handler runs where window events run, never inside a wait.
    connect(comm1_, &platform::SerialPort::commEvent, this,
            platform::Slot(this, &commun_frm::Comm1_OnComm), Qt::QueuedConnection);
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
        if (left <= 0) {
            const bool came = port.inBufferCount() >= count;
            if (!came)
                LinkTrace::Get().add("RX wait ran out", QByteArray());
            return came;
        }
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

// Clears what has come in; returns how many answers began in what was
// thrown away (each begins with STX), so that a receive does not wait for
// an answer it has already thrown away.
int ClearInputCounting() {
    platform::SerialPort& port = Port();
    int begun = 0;
    QByteArray thrown;
    for (int guard = 0; guard < 4096 && port.inBufferCount() > 0; ++guard) {
        const int c = port.readChar();
        if (c < 0)
            break;
        thrown.append(char(c));
        if (c == STX)
            ++begun;
    }
    if (!thrown.isEmpty())
        LinkTrace::Get().add("RX thrown away", thrown);
    port.clearInput();
    return begun;
}

// Returns the answers begun in what it threw away.
int ClearAndResend() {
    platform::SerialPort& port = Port();
    const int begun = ClearInputCounting();
    port.clearOutput();
    Send(Link().LastFrame);
    return begun;
}

void SendFrame(const QByteArray& station, const QByteArray& cmd, const QByteArray& data) {
    // Asked for from inside another exchange's wait: a second sequence
    // inside the first. It never goes out; the handler that asked ends. A
    // stop or a poll's turn goes between two exchanges of the one below. A
    // handler the rule has ended asks for nothing more.
    platform::EndIfEnded();
    if (!platform::ExchangeAllowed()) {
        platform::RefuseNested(QString::fromLatin1(cmd + ' ' + data));
    }
    platform::SerialPort& port = Port();
    if (!port.isOpen())
        return;
    Link().LastFrame = BuildRequest(Link().StaNoMode == 1 ? station : QByteArray(), cmd, data);
    port.clearOutput();
    port.clearInput();
    Send(Link().LastFrame);
    platform::NoteRequest();
}

// Answers the amplifier may still owe when a receive ends: it may answer
// every sending it took in, in order, however late the first answer came
// (past the silence, the EOT and the resend), and the reply frame names no
// command. Every answer begins with STX, which nothing inside an answer
// holds, so the answers begun are counted by it; those owed are read and
// thrown away, each within the usual character wait, the first wait with
// nothing ending it (the amplifier dropped the rest). More answers than
// sendings, or a line that does not settle within twice the characters of
// the answers owed, leave the reply in doubt: false.
bool DrainOwed(int owed, int L, int P) {
    platform::SerialPort& port = Port();
    if (owed <= 0 || !port.isOpen())
        return true;
    const int limit = 2 * owed * L;
    QByteArray thrown;
    int at = -1; // characters of the answer being read; -1 between answers
    int want = L;
    bool settled = false;
    while (thrown.size() < limit) {
        if ((owed <= 0 && at < 0) || !WaitCount(1)) {
            settled = true;
            break;
        }
        const int c = port.readChar();
        if (c < 0)
            continue;
        thrown.append(char(c));
        if (c == STX) {
            --owed; // below none: more answers than sendings, one maybe not ours
            at = 1;
            want = L;
            continue;
        }
        if (at < 0)
            continue; // noise, or the rest of an answer a flush cut
        if (++at == P && !StatusContinues(char(c)))
            want = P + 3; // an error reply: its ETX and sum
        if (at == want)
            at = -1;
    }
    LinkTrace::Get().add("RX thrown away", thrown);
    port.clearInput();
    return settled && owed >= 0;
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
// Returns the answers begun in what it threw away.
int ResetLineOnly() {
    platform::SerialPort& port = Port();
    int begun = ClearInputCounting();
    port.clearOutput();
    Send(QByteArray(1, EOT));
    platform::Clock& clk = platform::CurrentClock();
    const double mark = TwoSecondMark(clk.Now());
    clk.Sleep(mark - clk.Now());
    return begun;
}

// The line reset; returns the answers begun in what it threw away.
int LineResetCounting() {
    platform::SerialPort& port = Port();
    if (!port.isOpen())
        return 0;
    const int begun = ResetLineOnly();
    return begun + ClearAndResend();
}

} // namespace

void LineReset() {
    LineResetCounting();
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
    int sent = 1;  // sendings of the frame in this receive
    int begun = 0; // answers begun (their STX read)
    while (n != L && k != 3) {
        if (!WaitCount(1)) {
            if (once) {
                if (port.isOpen())
                    begun += ResetLineOnly();
                r.clear();
                k = 3;
                break;
            }
            begun += LineResetCounting();
            ++sent;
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
        // The first character of an answer begins it, damaged or not.
        if (n == 0)
            ++begun;
        r.append(char(c));
        ++n;
        if (n == P && r[0] == STX && !StatusContinues(char(c))) {
            // Error reply: let ETX and the sum arrive, then resend.
            WaitCount(3);
            if (once) {
                begun += ClearInputCounting();
                k = 3;
                break;
            }
            ++k;
            n = 0;
            if (k != 3)
                r.clear();
            begun += ClearAndResend();
            ++sent;
        } else if (n == L) {
            if (ReplyFrameGood(r))
                break;
            if (once) {
                begun += ClearInputCounting();
                r = "Err";
                k = 3;
                break;
            }
            ++k;
            n = 0;
            r = (k == 3) ? QByteArray("Err") : QByteArray();
            begun += ClearAndResend();
            ++sent;
        }
    }
    LinkTrace::Get().add("RX", r);
    // A late answer never passes for the next request's. After a silence
    // or a resend (the fourth sending after the third failure included)
    // the answers still owed are drained before anything else is sent.
    if (!DrainOwed(sent - begun, L, P) && ReplyFrameGood(r))
        r = "Err";
    if (Link().StaNoMode == 1 && r.size() >= 2 && r != "Err")
        r.remove(1, 1);
    if (QCoreApplication::instance())
        platform::RunEventsAsWait();
    return r;
}

} // namespace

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
