/*
 * Plays one or more amplifiers on a pseudo-terminal, so that a program can talk to them as over a
 * serial line, with faults and wire timing on request. After Start, a serving thread reads the
 * line in Serve, cuts it into frames in Feed, works out reply and fault in HandleFrame, and sends
 * through Answer and WritePaced. Other threads may set items, queue faults and wait on the log
 * meanwhile; mu_ guards that shared state and wireMu_ the wire log. The partial frame and bytes
 * read early belong to the serving thread and have no lock.
 */
#include "sim/ampsim.h"
#include "sim/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace sim {

namespace {

// A request is SOH, a station character in station mode, a two-character command, STX, data, ETX
// and two sum digits. An answer opens with STX and has a status letter in place of the command. A
// lone EOT resets the line.
constexpr char SOH = 0x01, STX = 0x02, ETX = 0x03, EOT = 0x04;
constexpr int MaxFrame = 512; // longer runs without ETX are line noise

// Seconds on the steady clock, so setting the system time does not disturb pacing or log times.
double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Keeps the low byte of the sum as upper-case hex: 0x1A5 becomes "A5". The body runs up to and
// including ETX, without the frame's opening character.
QByteArray Sum(const QByteArray& body) {
    unsigned s = 0;
    for (char c : body)
        s += static_cast<unsigned char>(c);
    return QByteArray::number(s, 16).toUpper().right(2);
}

} // namespace

// Stations 10 to 31 go on the line as 'A' to 'V'; a number outside 0 to 31 gives '?', which
// StationNumber turns into -1.
char StationChar(int n) {
    if (n >= 0 && n <= 9)
        return char('0' + n);
    if (n >= 10 && n <= 31)
        return char('A' + n - 10);
    return '?';
}

int StationNumber(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'V')
        return c - 'A' + 10;
    return -1;
}

AmpSim::AmpSim(AmpOptions o) : opt_(std::move(o)) {
    LoadTestBits();
    // The amplifier's clock starts at the real time.
    real0_ = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    for (int s : opt_.stations)
        Seed(s, stations_[s]);
}

AmpSim::~AmpSim() { Stop(); }

// Opens things in the order they depend on each other and starts the thread last, since Serve uses
// the descriptors, the pipe and the wire log. A failure at any step runs Stop, which closes what
// was opened so far.
bool AmpSim::Start(QString* error) {
    auto fail = [&](const char* what) {
        if (error)
            *error = QString::fromLatin1(what);
        Stop();
        return false;
    };
    std::string slave;
    master_ = OpenPseudoTerminal(&slave);
    if (master_ < 0)
        return fail("cannot open a pseudo-terminal");
    slavePath_ = QString::fromStdString(slave);
    // Keep one slave descriptor so the master never sees a hang-up between
    // the client's opens, and make the line raw before the client comes.
    slaveHold_ = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    if (slaveHold_ < 0)
        return fail("cannot open the pseudo-terminal's slave");
    termios t{};
    tcgetattr(slaveHold_, &t);
    cfmakeraw(&t);
    tcsetattr(slaveHold_, TCSANOW, &t);
    // Serve waits without a timeout, so Stop needs this pipe to wake it.
    if (pipe(wake_) != 0)
        return fail("cannot make the wake-up pipe");
    // Non-blocking, so a full line makes the write in WritePaced return and wait in poll instead
    // of hanging in the call.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (!opt_.wireLog.isEmpty()) {
        wire_ = std::fopen(QFile::encodeName(opt_.wireLog).constData(), "w");
        if (!wire_) {
            // The text is built before Stop, whose close calls may change errno.
            const QString why =
                QStringLiteral("cannot write the wire log %1: %2")
                    .arg(opt_.wireLog, QString::fromLocal8Bit(std::strerror(errno)));
            Stop();
            if (error)
                *error = why;
            return false;
        }
        wire0_ = Now();
        const std::time_t t = std::time(nullptr);
        char started[32] = "";
        std::strftime(started, sizeof started, "%Y-%m-%d %H:%M:%S", std::localtime(&t));
        std::fprintf(wire_,
                     "# ampsim wire log, started %s: each frame as its first character went "
                     "on the line, in seconds since the start; \"in\" from the program, "
                     "\"out\" to it\n",
                     started);
        std::fflush(wire_);
    }
    thread_ = std::thread([this] { Serve(); });
    return true;
}

// Can be called repeatedly: the thread is joined only while joinable, and closed descriptors
// become -1. The join comes before the closing because Serve still uses the descriptors, and it
// waits for an answer in progress. Call it from another thread than the serving one, so not from
// the frame hook, as a thread cannot join itself.
void AmpSim::Stop() {
    if (thread_.joinable()) {
        const char c = 'q';
        [[maybe_unused]] auto w = ::write(wake_[1], &c, 1);
        thread_.join();
    }
    stall_.Reset();
    for (int* fd : {&master_, &slaveHold_, &wake_[0], &wake_[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    std::lock_guard lk(wireMu_);
    if (wire_)
        std::fclose(wire_);
    wire_ = nullptr;
}

// Feed calls this with mu_ held, so wireMu_ is the inner lock: code that holds wireMu_ must not
// take mu_.
void AmpSim::WireLog(double at, const char* direction, const QByteArray& frame) {
    std::lock_guard lk(wireMu_);
    if (!wire_)
        return;
    QByteArray text;
    for (char c : frame) {
        const auto u = static_cast<unsigned char>(c);
        // '<' itself is written as <3C>, so a bracketed name or number in the log cannot be
        // mistaken for characters of the frame.
        if (c == SOH)
            text += "<SOH>";
        else if (c == STX)
            text += "<STX>";
        else if (c == ETX)
            text += "<ETX>";
        else if (c == EOT)
            text += "<EOT>";
        else if (u < 0x20 || u >= 0x7F || c == '<')
            text += '<' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0') + '>';
        else
            text += c;
    }
    std::fprintf(wire_, "%12.6f %-3s %s\n", at - wire0_, direction, text.constData());
    std::fflush(wire_);
}

// Seeds every station in the map anew, including those that a setter added. Queued faults, held
// answers and the log stay as they are.
void AmpSim::Fresh() {
    std::lock_guard lk(mu_);
    for (auto& [no, st] : stations_) {
        st = Station();
        Seed(no, st);
    }
}

// Each frame takes one fault off the queue, unless its station has a fault of its own waiting. The
// fault is used up even when the frame gets no answer.
void AmpSim::PushFault(Fault f, int times) {
    std::lock_guard lk(mu_);
    for (int i = 0; i < times; ++i)
        faults_.push_back(f);
}

void AmpSim::PushStationFault(int station, Fault f, int times) {
    std::lock_guard lk(mu_);
    for (int i = 0; i < times; ++i)
        stationFaults_[station].push_back(f);
}

// Held answers are dropped too and will not be sent. The periodic fault from the options stays in
// force.
void AmpSim::ClearFaults() {
    std::lock_guard lk(mu_);
    faults_.clear();
    stationFaults_.clear();
    held_.clear();
}

// Values are kept to 24 bits: 0x01000005 is stored as 0x000005. A station not yet in the map is
// created without seeding, and its requests are answered from then on.
void AmpSim::SetItem(int station, int dataNo, Item it) {
    std::lock_guard lk(mu_);
    it.raw &= 0xFFFFFF;
    stations_[station].items[dataNo] = it;
}

// Looks up with find, since operator[] would add the missing station and make it answer. On false,
// `it` is left untouched.
bool AmpSim::GetItem(int station, int dataNo, Item& it) const {
    std::lock_guard lk(mu_);
    auto s = stations_.find(station);
    if (s == stations_.end())
        return false;
    auto i = s->second.items.find(dataNo);
    if (i == s->second.items.end())
        return false;
    it = i->second;
    return true;
}

void AmpSim::SetParam(int station, int paraNo, Item it) {
    std::lock_guard lk(mu_);
    it.raw &= 0xFFFFFF;
    stations_[station].params[paraNo] = it;
}

bool AmpSim::GetParam(int station, int paraNo, Item& it) const {
    std::lock_guard lk(mu_);
    auto s = stations_.find(station);
    if (s == stations_.end())
        return false;
    auto i = s->second.params.find(paraNo);
    if (i == s->second.params.end())
        return false;
    it = i->second;
    return true;
}

void AmpSim::SetOpStatus(int station, char statusDigit, char stopCause) {
    std::lock_guard lk(mu_);
    stations_[station].statusDigit = statusDigit;
    stations_[station].stopCause = stopCause;
}

void AmpSim::SetAlarm(int station, int alarmNo) {
    std::lock_guard lk(mu_);
    AlarmRaise(stations_[station], alarmNo);
}

// Turns a reply's status 'A' into 'J', or 'j' while the station has an alarm; other letters are
// unaffected.
void AmpSim::SetJStatus(bool on) {
    std::lock_guard lk(mu_);
    jStatus_ = on;
}

// Writes from the caller's thread without a lock, so call it while no answer is being sent, or the
// bytes mix. The time is taken first, because the log gives the moment a frame began.
void AmpSim::SendRaw(const QByteArray& bytes) {
    const double at = Now();
    WritePaced(bytes, 0);
    WireLog(at, "out", bytes);
}

std::vector<LogEntry> AmpSim::Log() const {
    std::lock_guard lk(mu_);
    return log_;
}

// The hook runs on the serving thread without mu_ held, so it may call the methods that take the
// lock. An empty function turns it off.
void AmpSim::SetFrameHook(std::function<void(const LogEntry&)> hook) {
    std::lock_guard lk(mu_);
    frameHook_ = std::move(hook);
}

void AmpSim::ClearLog() {
    std::lock_guard lk(mu_);
    // With 5 frames logged and 4 handled this gives -1, so WaitIdle still waits with an empty log
    // until the fifth is done and the count reaches 0.
    handled_ -= CountLocked(LogEntry::Frame); // a frame in hand still counts when done
    log_.clear();
}

// The caller holds mu_. Counts go back to zero with ClearLog, as they are taken from the log
// itself.
int AmpSim::CountLocked(LogEntry::Kind kind) const {
    int n = 0;
    for (const auto& e : log_)
        n += e.kind == kind;
    return n;
}

int AmpSim::FrameCount() const {
    std::lock_guard lk(mu_);
    return CountLocked(LogEntry::Frame);
}

int AmpSim::EotCount() const {
    std::lock_guard lk(mu_);
    return CountLocked(LogEntry::Eot);
}

// Returns once the frames are logged, which is before their answers go out. Follow it with
// WaitIdle when the answers matter.
bool AmpSim::WaitFrames(int frames, int timeoutMs) const {
    std::unique_lock lk(mu_);
    return cv_.wait_for(lk, std::chrono::milliseconds(timeoutMs),
                        [&] { return CountLocked(LogEntry::Frame) >= frames; });
}

// Knows only of frames already logged, so it returns true at once while a request is still on its
// way. A frame whose answer is held back counts as handled.
bool AmpSim::WaitIdle(int timeoutMs) const {
    std::unique_lock lk(mu_);
    return cv_.wait_for(lk, std::chrono::milliseconds(timeoutMs),
                        [&] { return handled_ >= CountLocked(LogEntry::Frame); });
}

double AmpSim::Stalled(const StallMeter::ProgramSide& program, double* at) {
    return stall_.Stalled(thread_.joinable() ? master_ : -1, program, at);
}

void AmpSim::Serve() {
    // Wire-time pacing sleeps to the microsecond; the default timer slack
    // (50 us) would add to every paced character.
    prctl(PR_SET_TIMERSLACK, 1UL);
    char buf[1024];
    for (;;) {
        pollfd p[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // An interrupted poll is simply repeated.
        if (poll(p, 2, -1) < 0)
            continue;
        if (p[1].revents)
            return;
        if (p[0].revents & POLLIN) {
            StallMeter::Work w(stall_);
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) {
                stall_.Read(n);
                Feed(buf, int(n), Now());
                // What was taken off the line while an answer was on its way.
                while (!early_.isEmpty()) {
                    // Emptied before feeding, because answering these frames can read still more
                    // into early_; the loop then takes that in turn.
                    const QByteArray more = std::exchange(early_, QByteArray());
                    Feed(more.constData(), int(more.size()), Now());
                }
            }
        } else if (p[0].revents & (POLLHUP | POLLERR)) {
            // No client on the line: wait without spinning.
            pollfd w{wake_[0], POLLIN, 0};
            if (poll(&w, 1, 20) > 0)
                return;
        }
    }
}

// The state lives in members, so a frame may be spread over several reads. afterEtx_ is -1 until
// ETX and then counts the sum characters; the frame is complete at 2.
void AmpSim::Feed(const char* bytes, int n, double now) {
    for (int i = 0; i < n; ++i) {
        const char c = bytes[i];
        // Tested before anything else, so an EOT also ends a frame that is half received.
        if (c == EOT) {
            partial_.clear();
            inFrame_ = false;
            std::lock_guard lk(mu_);
            LogEntry e;
            e.kind = LogEntry::Eot;
            e.bytes = QByteArray(1, EOT);
            e.time = now;
            log_.push_back(e);
            cv_.notify_all();
            WireLog(now, "in", e.bytes);
            continue;
        }
        if (c == SOH) { // a new frame; a partial one is dropped
            partial_ = QByteArray(1, SOH);
            inFrame_ = true;
            afterEtx_ = -1;
            frameStart_ = now;
            continue;
        }
        if (!inFrame_)
            continue; // noise between frames
        partial_.append(c);
        if (afterEtx_ >= 0) {
            if (++afterEtx_ == 2) {
                inFrame_ = false;
                // Lets Overtaken see what follows this frame in the same read. The length is
                // cleared afterwards, as the pointer holds only while this buffer is being fed.
                feedRest_ = bytes + i + 1;
                feedRestLen_ = n - i - 1;
                HandleFrame(partial_, frameStart_);
                feedRestLen_ = 0;
                partial_.clear();
            }
        } else if (c == ETX) {
            // The two characters that follow are the sum and are not searched for another ETX.
            afterEtx_ = 0;
        } else if (partial_.size() > MaxFrame) {
            inFrame_ = false;
            partial_.clear();
        }
    }
}

void AmpSim::HandleFrame(const QByteArray& frame, double firstByteTime) {
    // Counted as handled once the whole answer (or the silence) is done.
    struct Done {
        // The destructor runs after Answer has returned, on every path, so WaitIdle does not end
        // early.
        AmpSim* sim;
        ~Done() {
            std::lock_guard lk(sim->mu_);
            ++sim->handled_;
            sim->cv_.notify_all();
        }
    } done{this};
    LogEntry e;
    e.bytes = frame;
    e.time = Now();
    // Set while the previous answer was still owed and this frame was already waiting; taking it
    // clears it for the next one.
    e.whileOwed = std::exchange(overtaken_, false);
    // Drops SOH and the two sum digits but keeps ETX. Without station mode, SOH "02" STX "12" ETX
    // "CA" is 9 characters and leaves 6: the command is "02", the data "12", and the sum 0xCA
    // covers STX and ETX.
    const QByteArray body = frame.mid(1, frame.size() - 3);
    e.sumOk = frame.right(2) == Sum(body);
    int pos = 0;
    if (opt_.stationMode && !body.isEmpty())
        e.station = StationNumber(body[pos++]);
    e.cmd = body.mid(pos, 2);
    pos += 2;
    const bool shaped = body.size() > pos && body[pos] == STX && body.endsWith(ETX);
    if (shaped)
        e.data = body.mid(pos + 1, body.size() - pos - 2);
    WireLog(firstByteTime, "in", frame);

    std::function<void(const LogEntry&)> hook;
    {
        // Copied under the lock and called outside it. The call comes before the fault is chosen
        // and the reply worked out, so what the hook sets already applies to this frame.
        std::lock_guard lk(mu_);
        hook = frameHook_;
    }
    if (hook)
        hook(e);
    Fault fault;
    Reply reply;
    bool answer = false;
    {
        std::lock_guard lk(mu_);
        log_.push_back(e);
        cv_.notify_all();
        const int stationNo = opt_.stationMode ? e.station : (opt_.stations.empty() ? 0 : opt_.stations[0]);
        // The station's own queue goes first, then the common one, then the periodic fault. With
        // faultEvery at 3 that falls on the third, sixth and ninth request; unanswered frames
        // count too, and a queued fault on such a request takes its place.
        if (auto sf = stationFaults_.find(stationNo); sf != stationFaults_.end() && !sf->second.empty()) {
            fault = sf->second.front();
            sf->second.pop_front();
        } else if (!faults_.empty()) {
            fault = faults_.front();
            faults_.pop_front();
        } else if (opt_.faultEvery > 0 && (requests_ + 1) % opt_.faultEvery == 0) {
            fault = opt_.fault;
        }
        ++requests_;
        auto st = stations_.find(stationNo);
        // A frame with a bad sum, a malformed frame or one to an absent
        // station is not answered.
        if (e.sumOk && shaped && st != stations_.end()) {
            answer = true;
            reply = Dispatch(st->second, e.cmd, e.data);
            // Read after Dispatch, so a command that changes the alarm shows the new state in its
            // own answer.
            const bool alarm = st->second.alarm != 0;
            if (reply.status == 'A' && jStatus_)
                reply.status = 'J';
            if (alarm)
                reply.status = char(tolower(reply.status));
        }
    }
    // Stays empty when nothing is to be sent, yet still goes to Answer, where the frame counts for
    // the answers held back.
    QByteArray out;
    if (answer && fault.kind != FaultKind::Silence) {
        // This fault and the data fault change the reply before the sum is made, so the frame is
        // well formed with a matching sum. The letter goes out as given, whatever the alarm.
        if (fault.kind == FaultKind::ErrorLetter) {
            reply.status = fault.letter;
            reply.data.clear();
        }
        if (fault.kind == FaultKind::Data)
            reply.data = fault.data;
        QByteArray body2;
        if (opt_.stationMode)
            body2.append(StationChar(e.station));
        body2.append(reply.status);
        body2.append(reply.data);
        body2.append(ETX);
        // The sum leaves out STX: status 'A' without data and station is 0x41 + 0x03 = 0x44, sent
        // as "44".
        out = STX + body2 + Sum(body2);
        // These faults damage the finished frame, after its sum. A lower-case sum differs only
        // where it has letters, so "44" stays the same. A cut leaves the first half: 2 of 5
        // characters.
        switch (fault.kind) {
        case FaultKind::BadSum: out[out.size() - 1] = out[out.size() - 1] == '0' ? '1' : '0'; break;
        case FaultKind::LowerSum:
            out[out.size() - 1] = char(tolower(out[out.size() - 1]));
            out[out.size() - 2] = char(tolower(out[out.size() - 2]));
            break;
        case FaultKind::NoEtx: out[out.size() - 3] = 'X'; break;
        case FaultKind::NoStx: out[0] = 'X'; break;
        case FaultKind::Cut: out.truncate(out.size() / 2); break;
        case FaultKind::Garbage: out.append("\x7f?Z"); break;
        default: break;
        }
    }
    // The request itself took its wire time to arrive.
    Answer(out, fault, firstByteTime + frame.size() * double(opt_.bitsPerChar) / std::max(1, opt_.baud));
}

// An answer with pastFrames at 1 is held until one more frame has come; then it goes out first and
// that frame's answer follows. Answers keep the order of their requests, because one that is due
// still waits behind an earlier one that is not.
void AmpSim::Answer(const QByteArray& out, const Fault& fault, double arrivedAt) {
    const int slowMs = fault.kind == FaultKind::Slow ? fault.delayMs : 0;
    std::vector<HeldAnswer> ready;
    {
        std::lock_guard lk(mu_);
        if (fault.pastFrames > 0 || !held_.empty()) {
            // This frame is one more that the held answers waited for; its
            // own answer goes behind theirs.
            for (HeldAnswer& h : held_)
                h.framesLeft = std::max(0, h.framesLeft - 1);
            held_.push_back({out, fault.pastFrames, fault.gapMs, slowMs});
            const int gap = held_.front().gapMs;
            while (!held_.empty() && held_.front().framesLeft == 0) {
                ready.push_back(held_.front());
                // The whole batch uses the gap of the answer at its head, the one that held up the
                // others.
                ready.back().gapMs = gap;
                held_.pop_front();
            }
            if (ready.empty())
                return;
        }
    }
    if (ready.empty()) {
        if (out.isEmpty())
            return;
        ready.push_back({out, 0, 0, slowMs});
    }
    // An answer must not start before the request's last character would have arrived: 9
    // characters of 11 bits at 9600 bit/s take about 10.3 ms. A baud of 0 means no wire time.
    if (opt_.baud > 0)
        WaitUntil(arrivedAt);
    if (fault.kind == FaultKind::Late) {
        StallMeter::Pause onPurpose(stall_);
        std::this_thread::sleep_for(std::chrono::milliseconds(fault.delayMs));
    }
    // Checked at the last moment before writing, so that a request sent during the waits above is
    // noticed.
    overtaken_ = overtaken_ || Overtaken();
    bool first = true;
    for (const HeldAnswer& h : ready) {
        if (h.out.isEmpty())
            continue;
        // Without a gap the next goes at once: no wait on purpose between
        // them that a busy machine could stretch.
        if (!first && h.gapMs > 0)
            WaitAmpClock(h.gapMs / 1000.0);
        first = false;
        const double at = Now();
        WritePaced(h.out, h.slowMs);
        WireLog(at, "out", h.out);
    }
}

// Tells whether the program began a new frame before its answer came. Bytes taken off the line to
// find out go to early_, which Serve feeds later, so none are lost.
bool AmpSim::Overtaken() {
    int waiting = 0;
    if (ioctl(master_, FIONREAD, &waiting) == 0 && waiting > 0) {
        QByteArray more(waiting, '\0');
        const ssize_t got = ::read(master_, more.data(), size_t(waiting));
        if (got > 0) {
            stall_.Read(got);
            early_.append(more.constData(), got);
        }
    }
    // An EOT first is the program giving up on the answer: the line reset.
    const char next = feedRestLen_ > 0 ? feedRest_[0] : !early_.isEmpty() ? early_[0] : '\0';
    return next == SOH;
}

// Call without mu_ held: the clock is read under that lock, which is released between readings so
// that other threads can go on.
void AmpSim::WaitAmpClock(double seconds) {
    StallMeter::Pause onPurpose(stall_);
    auto now = [this] {
        std::lock_guard lk(mu_);
        return AmpClock();
    };
    const double until = now() + seconds;
    while (now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void AmpSim::WaitUntil(double t) {
    StallMeter::Pause onPurpose(stall_); // wire time
    // Sleep to shortly before the moment, then watch the clock: a thread
    // woken from sleep arrives tens of microseconds late, which at 57600
    // bit/s is a good part of a character's wire time.
    constexpr double Margin = 150e-6;
    const double left = t - Now();
    if (left <= 0)
        return;
    if (left > Margin) {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // An absolute wake-up time, so a sleep broken by a signal resumes towards the same moment.
        // With 1 ms left it sleeps 850 us and spins for the last 150.
        const double abs = ts.tv_sec + ts.tv_nsec * 1e-9 + left - Margin;
        timespec until{time_t(abs), long((abs - std::floor(abs)) * 1e9)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
    }
    while (Now() < t) {
    }
}

void AmpSim::WritePaced(const QByteArray& bytes, int gapMs) {
    // Handles partial writes, and keeps trying until all n bytes are taken; a full line is waited
    // on for up to 50 ms at a time.
    auto put = [&](const char* p, qsizetype n) {
        while (n > 0) {
            const ssize_t w = ::write(master_, p, size_t(n));
            if (w > 0) {
                stall_.Wrote(w);
                p += w;
                n -= w;
            } else {
                pollfd o{master_, POLLOUT, 0};
                poll(&o, 1, 50);
            }
        }
    };
    if (opt_.baud <= 0 && gapMs <= 0) {
        put(bytes.constData(), bytes.size());
        return;
    }
    const double charTime = opt_.baud > 0 ? double(opt_.bitsPerChar) / opt_.baud : 0.0;
    const double start = Now();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // A gap replaces the wire time between characters; the first one still takes its character
        // time when a baud is set.
        if (gapMs > 0 && i > 0) {
            StallMeter::Pause onPurpose(stall_);
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        }
        else if (charTime > 0)
            WaitUntil(start + double(i + 1) * charTime);
        put(bytes.constData() + i, 1);
    }
}

} // namespace sim
