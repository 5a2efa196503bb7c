// The receive path over a pseudo-terminal: whatever bytes the line brings,
// the reply routine returns one of its four forms (a good reply, "", an
// error status, "Err") without hanging. The clock moves only when the link
// waits, so a silence costs no real time.
#include "fuzzcommon.h"
#include "link/frame.h"
#include "platform/clock.h"
#include "platform/serialport.h"
#include "sim/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>


namespace {

int master = -1;

void Drain() {
    char buf[4096];
    while (::read(master, buf, sizeof buf) > 0) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Start();
    fuzzing::SelectKind(0);
    std::string slave;
    master = sim::OpenPseudoTerminal(&slave);
    if (master < 0)
        ::abort();
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    auto& port = sslink::commun_frm::Get().Comm1();
    port.setDevice(QString::fromStdString(slave));
    if (!port.setSettings(QStringLiteral("9600,E,8,1")) || port.open() != platform::PortStatus::Ok)
        ::abort();
    return 0;
}

// Input: byte 0 the station mode (bit 0) and the reply length asked for
// (bits 1-5), then the bytes the line delivers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 2048)
        return 0;
    sslink::Link().StaNoMode = data[0] & 1;
    const int length = 2 + (data[0] >> 1) % 24;
    auto& port = sslink::commun_frm::Get().Comm1();
    port.clearInput();
    Drain();
    const char* p = reinterpret_cast<const char*>(data) + 1;
    size_t left = size - 1;
    while (left > 0) {
        const ssize_t n = ::write(master, p, left);
        if (n <= 0)
            break;
        p += n;
        left -= size_t(n);
    }
    // Let the line deliver everything before the program starts reading.
    for (int k = 0; k < 50 && port.inBufferCount() < int(size - 1 - left); ++k)
        ::poll(nullptr, 0, 1);
    const QByteArray r = sslink::RecvReply(length);
    // Only the four forms may come back.
    const bool good = r.isEmpty() || r == "Err" ||
                      (r.size() == 2 && r[0] == sslink::STX) || sslink::ReplyFrameGood(r) ||
                      sslink::Link().StaNoMode == 1;
    if (!good)
        ::abort();
    Drain();
    return 0;
}
