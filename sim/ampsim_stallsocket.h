#pragma once
// The stall meter of a simulator that runs as a process of its own, served
// on a UNIX-domain socket: a test clock in the program's process sends what
// the program's side of the line shows (StallMeter::ProgramSide) and gets
// back the seconds the simulator has stalled so far, so that it can leave
// them out as it does for a simulator in its own process.
//
// The exchange: each request is one StallRequest (fixed size, this
// machine's byte order: both ends run on one machine), each answer one
// double. A request that is short or malformed ends its connection, with a
// message, and nothing else: the simulator serves on and the next
// connection is answered as before.
#include "sim/stallmeter.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace sim {

struct StallRequest {
    static constexpr uint64_t Tag = 0x334C4C4154535353ULL; // "SSSTALL3" read little-endian
    uint64_t tag = Tag;
    int64_t sent = -1;
    int64_t received = -1;
    int64_t receivedAtInFlush = 0;
    int64_t sentAtOutFlush = 0;
    int64_t arrived = -1;
    double inFlushAt = -1;
    double outFlushAt = -1;
    double openedAt = -1;
    int64_t sentAtOpen = 0;
    int64_t receivedAtOpen = 0;
    double sentAt = -1;
};
static_assert(sizeof(StallRequest) == 96, "the request's size is part of the exchange");

StallRequest EncodeStallRequest(const StallMeter::ProgramSide& p);
// False, with what is wrong, for a request no program's side could show:
// a wrong tag, counts below -1, times that are not numbers.
bool DecodeStallRequest(const StallRequest& r, StallMeter::ProgramSide& out, QString& why);
// Sends all `n` bytes on the connected socket `fd` (a peer gone raises no
// SIGPIPE); false when the connection broke first.
bool SendAll(int fd, const char* p, size_t n);

class StallSocket {
public:
    using Meter = std::function<double(const StallMeter::ProgramSide&)>;
    // `meter` answers each request (called on the socket's own thread);
    // `complain` hears of each connection ended for a bad request.
    StallSocket(QString path, Meter meter, std::function<void(const QString&)> complain);
    // Stops serving and removes the socket file.
    ~StallSocket();
    StallSocket(const StallSocket&) = delete;
    StallSocket& operator=(const StallSocket&) = delete;

    // Makes the socket (owner-only; a stale socket at the path is replaced,
    // anything else there is refused) and starts serving; false with why.
    bool Start(QString* why);

    // The longest path a UNIX-domain socket takes, in bytes.
    static int MaxPath();
    // A request begun must be whole within this many seconds.
    static constexpr double RequestLimit = 10.0;

private:
    void Serve();
    void ServeConnection(int fd);
    // Reads `n` bytes; false at the end of the connection or on stopping.
    // `got` tells how many came.
    bool ReadAll(int fd, char* buf, int n, int& got);

    const QString path_;
    Meter meter_;
    std::function<void(const QString&)> complain_;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    bool bound_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace sim
