/*
 * Drives a download from a table: States() picks the rows for the mode, and Run() calls each row's
 * member function in order until one returns false. The rows are thin wrappers around the
 * conversion and the dwLd routines, which talk to each other through Rom(): conversion comes first
 * because the later steps need the image file and the flash layout.
 */
#include "tools/romburn/download.h"

#include "tools/romburn/common.h"
#include "tools/romburn/dwnld.h"
#include "tools/romburn/sfmt.h"

#include <QFile>
#include <QFileInfo>

namespace romburn {

struct DownloadRun::State {
    const char* name;
    bool (DownloadRun::*run)();
    int timeoutMs;
    // Bytes of this state may change the flash.
    bool touchesFlash;
};

DownloadRun::DownloadRun(platform::SerialPort& port, const QString& source, const QString& imagePath)
    : port_(port), source_(source), image_(imagePath) {}

// Refuses an image that reaches past the end of the last flash block. With a last end of 0x3FFFF,
// a size of 0x40001 has its last byte at 0x40000 and fails. The test takes the last entry as the
// highest, so the blocks must be in ascending order.
bool DownloadRun::Convert() {
    if (!makeMap(source_, image_, false))
        return false;
    // Bytes beyond the last flash block would silently not be written.
    const RomState& s = Rom();
    const qint64 size = QFileInfo(image_).size();
    const size_t blocks = s.FlashBlocks();
    // Without blocks the limit is -1, so an image of even one byte is refused. The 64-bit type
    // keeps ends above 0x7FFFFFFF positive.
    const qint64 flashEnd = blocks == 0 ? -1 : qint64(s.FlashEnd[blocks - 1]);
    if (size - 1 > flashEnd) {
        const RunFail e = rt::Subscript("Subscript out of range: image ends at " + Hex(uint32_t(size - 1)) +
                                        ", flash at " + Hex(uint32_t(std::max<qint64>(flashEnd, 0))));
        Rom().ErrText = ResText(743) + "\r\n" + e.Text();
        ErrAdd("makeMap/ON ERROR", "", Rom().ErrText);
        return false;
    }
    return true;
}

// The bytes are dropped here; dwLdWrCtl loads the file again when it sends it. This early pass
// makes a missing, empty or oversized program fail before the port is used.
bool DownloadRun::CheckWrCtl() {
    QByteArray prog;
    return LoadWrCtl(Rom().WrCtlPath, prog);
}

bool DownloadRun::BaudMatch() { return dwLdComInit(port_); }
bool DownloadRun::WriteControl() { return dwLdWrCtl(port_, Rom().WrCtlPath); }
bool DownloadRun::Erase() { return dwLdErase(port_, image_); }
bool DownloadRun::Application() { return dwLdApp(port_, image_); }

// Boot mode: image and write-control program are checked first; the boot
// loader's bit-rate match changes nothing, the write-control program erases.
const DownloadRun::State* DownloadRun::States(int mode, int& n) {
    using S = DownloadRun;
    static const State boot[] = {
        {"convert", &S::Convert, 0, false},
        {"check write-control program", &S::CheckWrCtl, 0, false},
        {"bit-rate match", &S::BaudMatch, BootTimeout, false},
        {"write-control program", &S::WriteControl, BootTimeout, true},
        {"application", &S::Application, BootTimeout, true},
    };
    static const State program[] = {
        {"convert", &S::Convert, 0, false},
        {"erase", &S::Erase, ProgramTimeout, true},
        {"application", &S::Application, ProgramTimeout, true},
    };
    if (mode == 0) {
        n = int(std::size(boot));
        return boot;
    }
    n = int(std::size(program));
    return program;
}

DownloadOutcome DownloadRun::Run() {
    RomState& s = Rom();
    DownloadOutcome out;
    int n = 0;
    const State* states = States(s.DlMode, n);
    // The boot table has no erase state, yet dwLdApp skips as many blocks as EraseCount[1] says,
    // so counts left from an earlier run must go.
    s.EraseCount[0] = s.EraseCount[1] = 0;
    out.ok = true;
    for (int i = 0; i < n && out.ok; ++i) {
        const State& st = states[i];
        // A time-out of 0 marks a state that leaves RecvTimeout alone.
        if (st.timeoutMs > 0)
            s.RecvTimeout = st.timeoutMs;
        // Set before the call, so a state that fails halfway still raises the warning.
        if (st.touchesFlash)
            out.eraseWarn = true;
        out.ok = (this->*st.run)();
    }
    // The one way out: the temporary image goes whatever happened.
    if (QFileInfo::exists(image_))
        QFile::remove(image_);
    return out;
}

} // namespace romburn
