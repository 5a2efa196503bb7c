/*
 * Takes a flash layout from an information file and plays the loader's side of the download
 * protocol on a pseudo-terminal. Once started, a thread polls the master and feeds each byte to a
 * state machine; its regular replies go through one function that counts them and applies the
 * chosen faults. An erase is only scheduled by the state machine and finished later by the serving
 * loop. One mutex guards the protocol state, so settings and results can be used from other
 * threads while the target runs.
 */
#include "sim/romburn/flashsim.h"
#include "sim/pty.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <termios.h>
#include <unistd.h>

namespace flashsim {

namespace {
long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string Trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t");
    // A blank string must leave here: substr throws when its start is npos.
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The speed constants are codes, not necessarily bit rates, hence the table. A rate not listed
// gives -1, so it matches no real rate.
int RateOf(speed_t s) {
    switch (s) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return -1;
    }
}
} // namespace

// The parts must come in order: the "byte" line, the "baud" line, the block ranges, then the user
// program area, which ends the reading.
bool ReadLayout(const std::string& path, Layout& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // CR LF becomes two line ends, and the empty line between them is dropped below, so a
    // heading's values stay at the next two entries.
    for (char& c : text)
        if (c == '\r')
            c = '\n';
    std::vector<std::string> lines;
    std::istringstream ls(text);
    for (std::string l; std::getline(ls, l);)
        if (!l.empty())
            lines.push_back(l);
    out = Layout{};
    size_t i = 0;
    // Searches on from the shared index and steps past the line it used, so the second key is
    // looked for only after the first. Lines starting with ':' are headings and are passed over.
    auto keyed = [&](const char* key, int& value) {
        for (; i < lines.size(); ++i) {
            const std::string t = Trim(lines[i]);
            const auto at = lines[i].find(key);
            if (!t.empty() && t[0] != ':' && at != std::string::npos) {
                value = std::stoi(lines[i].substr(at + std::string(key).size()));
                ++i;
                return true;
            }
        }
        return false;
    };
    if (!keyed("byte", out.chunk) || !keyed("baud", out.baud))
        return false;
    auto hex = [&](size_t k) { return uint32_t(std::stoul(Trim(lines.at(k)), nullptr, 16)); };
    for (; i < lines.size(); ++i) {
        if (lines[i].find(": Flash Memory Range BLOCK") != std::string::npos) {
            // A heading is followed by the first and the last address, both inclusive, in
            // hexadecimal.
            out.start.push_back(hex(i + 1));
            out.end.push_back(hex(i + 2));
            i += 2;
        } else if (lines[i].find(": User Program Area") != std::string::npos) {
            out.userStart = hex(i + 1);
            out.userEnd = hex(i + 2);
            return true;
        }
    }
    return false;
}

FlashTarget::FlashTarget(const Layout& layout, Mode mode) : layout_(layout), mode_(mode) {
    // The flash is indexed by absolute address, so the last block listed must have the highest
    // end. An end of 0x1FFFF gives 131072 bytes.
    const size_t size = layout_.end.empty() ? 0 : size_t(layout_.end.back()) + 1;
    flash_.assign(size, OldByte);
    erased_.assign(layout_.start.size(), false);
    st_ = mode_ == Mode::Boot ? St::BaudWait : St::EraseCmd;
}

FlashTarget::~FlashTarget() { Stop(); }

bool FlashTarget::Start() {
    master_ = sim::OpenPseudoTerminal(&slave_);
    if (master_ < 0)
        return false;
    // Holding the slave open keeps the master readable while the program
    // closes and reopens its port. Set up before the program can open the
    // line: done later, it could undo the program's bit rate.
    keep_ = open(slave_.c_str(), O_RDWR | O_NOCTTY);
    if (keep_ >= 0) {
        termios t{};
        tcgetattr(keep_, &t);
        // Raw mode stops the line from echoing or changing binary data; with flow control on, for
        // instance, 0x11 would be taken as XON and never reach the reader.
        cfmakeraw(&t);
        tcsetattr(keep_, TCSANOW, &t);
    }
    stop_ = false;
    thread_ = std::thread([this] { Serve(); });
    return true;
}

// Joins the thread before closing the descriptors it polls and writes. Calling it again is
// harmless, since the thread is no longer joinable and both descriptors are -1; the destructor
// relies on that.
void FlashTarget::Stop() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    stall_.Reset();
    if (keep_ >= 0)
        close(keep_);
    keep_ = -1;
    if (master_ >= 0)
        close(master_);
    master_ = -1;
}

void FlashTarget::AddFault(const Fault& f) {
    std::lock_guard<std::mutex> g(mu_);
    faults_.push_back(f);
}
void FlashTarget::SetBaudMatchFrom(int tryNo) {
    std::lock_guard<std::mutex> g(mu_);
    matchFrom_ = tryNo;
}
void FlashTarget::SetEraseDelayMs(int ms) {
    std::lock_guard<std::mutex> g(mu_);
    eraseDelayMs_ = ms;
}
void FlashTarget::SetCheckRate(bool on) {
    std::lock_guard<std::mutex> g(mu_);
    checkRate_ = on;
}

// The results are copied under the lock, so a caller may ask in mid-download and keep what it
// gets.
std::vector<uint8_t> FlashTarget::Flash() const {
    std::lock_guard<std::mutex> g(mu_);
    return flash_;
}
std::vector<int> FlashTarget::ErasedBlocks() const {
    std::lock_guard<std::mutex> g(mu_);
    return eraseLog_;
}
size_t FlashTarget::BytesWritten() const {
    std::lock_guard<std::mutex> g(mu_);
    return written_;
}
std::vector<uint8_t> FlashTarget::WriteControlProgram() const {
    std::lock_guard<std::mutex> g(mu_);
    return prog_;
}
std::vector<std::string> FlashTarget::Violations() const {
    std::lock_guard<std::mutex> g(mu_);
    return violations_;
}
size_t FlashTarget::BytesReceived() const {
    std::lock_guard<std::mutex> g(mu_);
    return received_;
}
int FlashTarget::Count(Xchg x) const {
    std::lock_guard<std::mutex> g(mu_);
    return counts_[int(x)];
}

void FlashTarget::Serve() {
    uint8_t buf[4096];
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        // The wait is outside the lock, so other threads can get in. Its 5 ms limit lets a stop
        // request or a due erase be noticed on a quiet line.
        const int r = poll(&p, 1, 5);
        std::lock_guard<std::mutex> g(mu_);
        if (r > 0 && (p.revents & POLLIN)) {
            sim::StallMeter::Work w(stall_);
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n > 0)
                stall_.Read(n);
            for (ssize_t i = 0; i < n; ++i)
                Feed(buf[i]);
            // An erase without a set duration is answered with the bytes
            // that asked for it: its answer is on its way, not waited for
            // on purpose.
            EraseIfDue();
        }
        // Runs on every turn, also without input, to finish an erase whose delay ran out while the
        // line was quiet.
        EraseIfDue();
    }
}

double FlashTarget::Stalled(const sim::StallMeter::ProgramSide& program, double* at) {
    return stall_.Stalled(thread_.joinable() ? master_ : -1, program, at);
}

// A write may take only part of the bytes, so the rest is offered again; an error drops what
// remains. Each part is reported to the stall meter as it goes out.
void FlashTarget::Send(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return;
        stall_.Wrote(n);
        done += size_t(n);
    }
}

void FlashTarget::Violation(const std::string& what) { violations_.push_back(what); }

int FlashTarget::BlockOf(uint32_t addr) const {
    for (size_t i = 0; i < layout_.start.size(); ++i)
        if (addr >= layout_.start[i] && addr <= layout_.end[i])
            return int(i);
    return -1;
}

// On Linux the master reports the slave's settings, so this is the rate the program has set on its
// port.
int FlashTarget::SlaveRate() const {
    termios t{};
    if (tcgetattr(master_, &t) != 0)
        return -1;
    return RateOf(cfgetospeed(&t));
}

// The index is -1 for an address outside the blocks, which erases nothing. A block erased twice is
// logged twice.
void FlashTarget::EraseBlock(int i) {
    if (i < 0)
        return;
    std::fill(flash_.begin() + layout_.start[size_t(i)], flash_.begin() + layout_.end[size_t(i)] + 1, 0xFF);
    erased_[size_t(i)] = true;
    eraseLog_.push_back(i);
}

void FlashTarget::EraseIfDue() {
    if (eraseDueMs_ < 0 || NowMs() < eraseDueMs_)
        return;
    // Cleared first, because the serving loop may call this twice in one turn and the erase must
    // be answered once.
    eraseDueMs_ = -1;
    if (mode_ == Mode::Boot) {
        for (size_t b = 0; b < erased_.size(); ++b)
            EraseBlock(int(b));
        // The state is set before the answer here and throughout the state machine, because a
        // fault in Answer may replace it with Dead.
        st_ = St::BlockStart0;
        Answer(Xchg::EraseResult, 0xAA);
    } else {
        for (uint32_t a : eraseAddr_)
            EraseBlock(BlockOf(a));
        // Program mode takes the first block header straight after the erase; later blocks need
        // the block start bytes, as in boot mode.
        st_ = St::Header;
        collect_.clear();
        Answer(Xchg::EraseCmd, 0x06);
    }
}

void FlashTarget::Answer(Xchg x, uint8_t right) {
    // Counts run over the whole session, so a fault on the third Chunk may fall in the second
    // block. The first matching fault decides the answer, except Junk, which goes on to the right
    // byte.
    const int n = ++counts_[int(x)];
    for (const Fault& f : faults_) {
        if (f.at != x || f.nth != n)
            continue;
        switch (f.kind) {
        case FaultKind::WrongEcho: Send({f.byte}); return;
        case FaultKind::Silence: st_ = St::Dead; return;
        case FaultKind::Nak: Send({0x15}); return;
        case FaultKind::Stray: Send({right, 0xEE}); return;
        case FaultKind::EraseFail:
            Send({uint8_t(x == Xchg::EraseResult ? 0xFF : 0x15)});
            st_ = St::Dead;
            return;
        case FaultKind::Junk: Send(std::vector<uint8_t>(size_t(f.count), f.byte)); break;
        }
    }
    Send({right});
}

void FlashTarget::Feed(uint8_t b) {
    ++received_;
    switch (st_) {
    case St::BaudWait:
        if (b != 0x00) {
            Violation("bit-rate match: byte " + std::to_string(b));
            return;
        }
        // The first three zeros are the preamble the loader measures.
        if (++zeros_ <= 3)
            return;
        // A zero at the wrong rate still counts as a try, as it was counted above. With matchFrom_
        // at 2, the fourth zero is try 1 and gets no answer, and the fifth is answered.
        if (checkRate_ && SlaveRate() != layout_.baud)
            return;
        if (matchFrom_ > 0 && zeros_ - 3 >= matchFrom_) {
            st_ = St::BootStart;
            Answer(Xchg::BaudMatch, 0x00);
        }
        return;
    case St::BootStart:
        if (b != 0x55) {
            Violation("boot start: byte " + std::to_string(b));
            // Sent directly, so a refusal is neither counted nor open to faults. The state stays,
            // and the program may try again.
            Send({0x15});
            return;
        }
        st_ = St::SizeHi;
        Answer(Xchg::BootStart, 0xAA);
        return;
    case St::SizeHi:
        // High byte first: 0x12 then 0x34 gives 0x1234, 4660 bytes.
        progSize_ = b << 8;
        st_ = St::SizeLo;
        Answer(Xchg::SizeHi, b);
        return;
    case St::SizeLo:
        progSize_ |= b;
        if (progSize_ == 0 || progSize_ > 32768)
            Violation("write-control program size " + std::to_string(progSize_));
        st_ = St::ProgByte;
        prog_.clear();
        Answer(Xchg::SizeLo, b);
        return;
    case St::ProgByte:
        prog_.push_back(b);
        if (int(prog_.size()) == progSize_) {
            st_ = St::Erasing;
            // Only the due time is set here, so the echo of the last byte goes out before the
            // erase result.
            eraseDueMs_ = NowMs() + eraseDelayMs_;
        }
        Answer(Xchg::ProgByte, b);
        return;
    case St::Erasing:
        Violation("byte while erasing");
        return;
    case St::EraseCmd:
        if (checkRate_ && SlaveRate() != 38400) {
            Violation("program mode at " + std::to_string(SlaveRate()) + " bit/s");
            return;
        }
        if (b != 0x57) {
            Violation("erase command: byte " + std::to_string(b));
            Send({0x15});
            return;
        }
        st_ = St::EraseCount;
        return;
    case St::EraseCount:
        // Four bytes per address: a count of 3 expects 12. Neither the command nor the count is
        // answered; the one acknowledgement follows the erase.
        eraseLeft_ = b * 4;
        eraseAddr_.clear();
        collect_.clear();
        if (b == 0) {
            Violation("erase of no block");
            Send({0x15});
            st_ = St::Dead;
            return;
        }
        st_ = St::EraseAddr;
        return;
    case St::EraseAddr:
        collect_.push_back(b);
        if (collect_.size() % 4 == 0) {
            // The latest four bytes form one address, high byte first. An address inside a block
            // but not at its start is recorded as a violation, yet its block is still erased.
            const size_t k = collect_.size() - 4;
            const uint32_t a = uint32_t(collect_[k]) << 24 | uint32_t(collect_[k + 1]) << 16 |
                               uint32_t(collect_[k + 2]) << 8 | collect_[k + 3];
            const int blk = BlockOf(a);
            if (blk < 0 || layout_.start[size_t(blk)] != a)
                Violation("erase of a non-block address " + std::to_string(a));
            eraseAddr_.push_back(a);
        }
        if (int(collect_.size()) == eraseLeft_) {
            st_ = St::Erasing;
            eraseDueMs_ = NowMs() + eraseDelayMs_;
        }
        return;
    case St::BlockStart0:
        if (b != 0x57) {
            Violation("block start: byte " + std::to_string(b));
            Send({0x15});
            return;
        }
        st_ = St::BlockStart1;
        return;
    case St::BlockStart1:
        if (b != 0x00) {
            Violation("block start: second byte " + std::to_string(b));
            Send({0x15});
            st_ = St::BlockStart0;
            return;
        }
        st_ = St::Header;
        collect_.clear();
        Answer(Xchg::BlockStart, 0x06);
        return;
    case St::Header: {
        collect_.push_back(b);
        if (collect_.size() < 8)
            return;
        auto be = [&](size_t k) {
            return uint32_t(collect_[k]) << 24 | uint32_t(collect_[k + 1]) << 16 |
                   uint32_t(collect_[k + 2]) << 8 | collect_[k + 3];
        };
        addr_ = be(0);
        left_ = be(4);
        collect_.clear();
        const int blk = BlockOf(addr_);
        // A block must start at its first address, fit within its end and have been erased. The
        // index is tested first because -1 must not reach the arrays, and the sum is 64 bits wide
        // so that a huge length cannot wrap.
        if (blk < 0 || layout_.start[size_t(blk)] != addr_ || left_ == 0 ||
            uint64_t(addr_) + left_ - 1 > layout_.end[size_t(blk)] || !erased_[size_t(blk)]) {
            Violation("bad block header " + std::to_string(addr_) + " " + std::to_string(left_));
            Send({0x15});
            st_ = St::Dead;
            return;
        }
        sum_ = 0;
        st_ = St::ChunkLead;
        Answer(Xchg::Header, 0x11);
        return;
    }
    case St::ChunkLead:
        if (b != 0x11) {
            Violation("chunk lead: byte " + std::to_string(b));
            return;
        }
        // The last chunk may be short: 300 bytes in chunks of 128 come as 128, 128 and 44.
        chunkLen_ = int(std::min<uint32_t>(uint32_t(layout_.chunk), left_));
        collect_.clear();
        st_ = St::ChunkData;
        return;
    case St::ChunkData:
        collect_.push_back(b);
        if (int(collect_.size()) < chunkLen_)
            return;
        for (uint8_t d : collect_) {
            flash_[addr_] &= d;  // flash bits only clear without an erase
            // Sums the bytes as received, not as they end up in the flash.
            sum_ += d;
            ++addr_;
            ++written_;
        }
        left_ -= uint32_t(chunkLen_);
        st_ = left_ ? St::ChunkLead : St::SumLead;
        Answer(Xchg::Chunk, 0x11);
        return;
    case St::SumLead:
        if (b != 0x11) {
            Violation("sum lead: byte " + std::to_string(b));
            return;
        }
        st_ = St::SumByte;
        return;
    case St::SumByte: {
        // The sum byte is the complement of the low eight bits: data 0x01 and 0x02 add up to 3, so
        // 0xFC is right.
        const bool ok = b == uint8_t(~sum_ & 0xFF);
        if (!ok)
            Violation("block sum " + std::to_string(b));
        // A wrong sum is refused, but the data stays written and the next block start is awaited.
        st_ = St::BlockStart0;
        Answer(Xchg::Checksum, ok ? 0x06 : 0x15);
        return;
    }
    case St::Dead:
        return;
    }
}

} // namespace flashsim
