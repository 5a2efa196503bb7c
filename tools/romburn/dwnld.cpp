/*
 * Speaks the serial protocol that loads a program into the target and fills its flash. SendB and
 * RecvLB move raw bytes, chrEchoB joins them into one request with a checked answer, and the dwLd
 * routines build the larger steps from that. In mode 0 the order is dwLdComInit, dwLdWrCtl,
 * dwLdApp; in the other modes dwLdErase comes before dwLdApp and leaves it the block counts in
 * Rom(). Failures return false, with the user's text in ErrText and the call path in ErrTrace.
 */
#include "tools/romburn/dwnld.h"

#include "platform/clock.h"
#include "platform/serialport.h"
#include "tools/romburn/common.h"

#include <QFile>
#include <QFileInfo>

namespace romburn {

namespace {
const QString DwnldCrLf = QStringLiteral("\r\n");

// Keeps only the low eight bits of each value, so callers must split larger numbers themselves.
QByteArray Bytes(std::initializer_list<int> v) {
    QByteArray b;
    for (int x : v)
        b.append(char(x));
    return b;
}

// Appends the highest byte first: 0x00012000 goes out as 00 01 20 00.
void Be32(QByteArray& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        b.append(char((v >> s) & 0xFF));
}

// Outer routines put their text in front of the inner one's.
void Outer(int text) { Rom().ErrText = ResText(text) + DwnldCrLf + Rom().ErrText; }

// Turns a thrown RunFail into the usual false return. It replaces ErrText, where Outer puts a line
// in front of it.
void OnError(const char* routine, const RunFail& e) {
    Rom().ErrText = e.Text();
    ErrAdd(QString::fromLatin1(routine) + "/ON ERROR", "", Rom().ErrText);
}
} // namespace

// Inverts the low byte of the sum, so data and check byte together add up to 0xFF modulo 256: 01
// 02 03 sums to 06 and gives F9.
uint8_t BlockSum(const QByteArray& data) {
    uint sum = 0;
    for (char c : data)
        sum += uchar(c);
    return uint8_t(~sum & 0xFF);
}

bool ComOpen(platform::SerialPort& port, int portNo) {
    port.close();
    port.setComPort(portNo);
    const RomState& s = Rom();
    // Modes 1 and 2 run at 38400 whatever the information file says; the other modes use InfBaud,
    // with 38400 again when it is below 1.
    const int rate = (s.DlMode == 1 || s.DlMode == 2 || s.InfBaud < 1) ? 38400 : s.InfBaud;
    port.setSettings(QString::number(rate) + ",N,8,1");
    port.setInBufferSize(2048);
    const platform::PortStatus st = port.open();
    if (st == platform::PortStatus::Ok)
        return true;
    if (st == platform::PortStatus::NotFound)
        Box(port.errorString(), ResText(603), MsgIcon::Error);
    else
        Box(ResText(764) + DwnldCrLf + DwnldCrLf + ResText(765), ResText(602), MsgIcon::Error);
    DoEvents();
    return false;
}

// Returns once the port has taken the bytes, without waiting for an answer. Since it empties the
// input first, an answer must be read before the next send or it is lost.
bool SendB(platform::SerialPort& port, const QByteArray& bytes) {
    // Whatever waits now is late or stray and must never count as the answer.
    if (port.inBufferCount() > 0)
        port.clearInput();
    if (!port.write(bytes)) {
        Rom().ErrText = ResText(749) + DwnldCrLf + "(" + (port.isOpen() ? "Write failed" : "Port not open") + ")";
        ErrAdd("SendB/ON ERROR", "", Rom().ErrText);
        return false;
    }
    return true;
}

// Waits until n bytes are there and takes exactly that many. The input is looked at before the
// clock, so bytes that arrive during the last wait still count.
bool RecvLB(platform::SerialPort& port, QByteArray& bytes, int n) {
    platform::Clock& clock = platform::CurrentClock();
    const uint32_t start = clock.TickMs();
    for (;;) {
        // Tested on every pass because DoEvents below may run a handler that closes the port.
        if (!port.isOpen()) {
            Rom().ErrText = ResText(750) + DwnldCrLf + "(Port not open)";
            ErrAdd("RecvLB/ON ERROR", "", Rom().ErrText);
            return false;
        }
        if (port.inBufferCount() >= n) {
            bytes = port.read(n);
            if (bytes.size() == n)
                return true;
            Rom().ErrText = ResText(750) + DwnldCrLf + "(Read failed)";
            ErrAdd("RecvLB/ON ERROR", "", Rom().ErrText);
            return false;
        }
        DoEvents();
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        const uint32_t spent = clock.TickMs() - start;
        if (spent > uint32_t(Rom().RecvTimeout)) {
            Rom().ErrText = ResText(751);
            ErrAdd("RecvLB/" + ResText(510), "", ResText(511));
            return false;
        }
        // Sleep in poll() until the bytes come or a slice of the time-out is
        // gone, so that window events still get their turn.
        const int left = clock.RealMs((Rom().RecvTimeout - int(spent)) / 1000.0) + 1;
        // The wait is cut to 50 ms at most, so a time-out of 5000 ms is served in many short
        // slices.
        port.waitForInput(std::min(left, 50), n);
    }
}

// Sends and then demands an answer equal to expect, byte for byte. RecvLB delivers exactly that
// length, so the loop can index both arrays. The first wrong byte is reported in hexadecimal.
bool chrEchoB(platform::SerialPort& port, const QByteArray& send, const QByteArray& expect) {
    QByteArray got;
    if (!SendB(port, send) || !RecvLB(port, got, int(expect.size()))) {
        ErrAdd("chrEchoB", "", "");
        return false;
    }
    for (int i = 0; i < expect.size(); ++i) {
        if (got[i] != expect[i]) {
            const QString code = Hex(uchar(got[i]));
            Rom().ErrText = ResText(752) + code;
            ErrAdd("chrEchoB/" + ResText(512), "RECV:" + code, ResText(513));
            return false;
        }
    }
    return true;
}

// Sends three zero bytes without reading answers, then tries up to 16 times to get a zero echoed.
// Each try waits about one second at most, so a silent target costs some 16 seconds.
bool dwLdComInit(platform::SerialPort& port) {
    RomState& s = Rom();
    // The short time-out is for this step only; every return below must put the kept value back.
    const int kept = s.RecvTimeout;
    s.RecvTimeout = 1000;
    for (int i = 0; i < 3; ++i) {
        if (!SendB(port, Bytes({0x00}))) {
            s.RecvTimeout = kept;
            ErrAdd("dwLdComInit", "", "");
            return false;
        }
    }
    for (int t = 0; t < 16; ++t) {
        // Drops the trace of the previous try, so a late success leaves no old failure behind.
        if (!s.ErrTrace.empty())
            ErrTake(s.ErrTrace, s.ErrTrace);
        if (chrEchoB(port, Bytes({0x00}), Bytes({0x00}))) {
            s.RecvTimeout = kept;
            return true;
        }
        DoEvents();
    }
    s.RecvTimeout = kept;
    s.ErrText = ResText(762) + "(" + QString::number(s.InfBaud) + " bps)" + DwnldCrLf + ResText(763);
    ErrAdd("dwLdComInit/" + ResText(518), "", ResText(519));
    return false;
}

// Shared by the early check and by dwLdWrCtl, and reports under the latter's name in both cases.
// An empty file is refused as well as one above kMaxWrCtlBytes.
bool LoadWrCtl(const QString& path, QByteArray& program) {
    if (!QFileInfo::exists(path)) {
        Rom().ErrText = ResText(718) + DwnldCrLf + "(" + path + ")";
        ErrAdd("dwLdWrCtl/NO FILE", "", path);
        return false;
    }
    try {
        program = ReadFileBytes(path);
        if (program.isEmpty() || program.size() > kMaxWrCtlBytes)
            throw rt::Subscript("Subscript out of range: program size " + QString::number(program.size()));
        return true;
    } catch (const RunFail& e) {
        OnError("dwLdWrCtl", e);
        return false;
    }
}

bool dwLdWrCtl(platform::SerialPort& port, const QString& path) {
    RomState& s = Rom();
    QByteArray prog;
    if (!LoadWrCtl(path, prog))
        return false;
    const int L = int(prog.size());
    // Common failure path once sending has begun: it puts text 761 in front of the inner reason
    // and adds the routine's name to the trace.
    auto commonExit = [&] {
        Outer(761);
        ErrAdd("dwLdWrCtl", "", "");
        return false;
    };
    // The maximum is the last index, which matches the setCnt(i) calls below.
    if (Progress())
        Progress()->setIni(L - 1, ResText(759), QString());
    // After the opening 0x55 is answered by 0xAA, the length goes high byte first, each half
    // echoed: 600 bytes are sent as 2 and 88.
    if (!chrEchoB(port, Bytes({0x55}), Bytes({0xAA})) ||
        !chrEchoB(port, Bytes({L / 256}), Bytes({L / 256})) ||
        !chrEchoB(port, Bytes({L % 256}), Bytes({L % 256})))
        return commonExit();
    // One byte per exchange, and the next goes out only after the echo matched, so a damaged byte
    // stops the transfer at once.
    for (int i = 0; i < L; ++i) {
        QByteArray got;
        const QByteArray one = prog.mid(i, 1);
        if (!SendB(port, one) || !RecvLB(port, got, 1))
            return commonExit();
        if (got != one) {
            const QString code = Hex(uchar(got[0]));
            s.ErrText = ResText(752) + code;
            ErrAdd(ResText(512), "RECV:" + code, ResText(513));
            return commonExit();
        }
        if (Progress())
            Progress()->setCnt(i, QString());
        DoEvents();
    }
    // Waits for the verdict on the transferred program: 0xAA ends in success, 0xFF in failure. A
    // time-out or other byte uses up one of 21 rounds, about 105 seconds in all at 5000 ms each.
    for (int w = 0; w < 21; ++w) {
        if (!s.ErrTrace.empty())
            ErrTake(s.ErrTrace, s.ErrTrace);
        QByteArray got;
        if (!RecvLB(port, got, 1))
            continue;
        if (uchar(got[0]) == 0xAA)
            return true;
        if (uchar(got[0]) == 0xFF) {
            s.ErrText = ResText(760);
            ErrAdd("dwLdWrCtl/" + ResText(516), "", ResText(517));
            return commonExit();
        }
    }
    ErrAdd("dwLdWrCtl", "", "");
    return false;
}

// Sends one command with the number of blocks to erase and the start address of each, then expects
// 0x06. Only blocks up to the one holding the image's last byte are listed.
bool dwLdErase(platform::SerialPort& port, const QString& path) {
    RomState& s = Rom();
    try {
        const qint64 L = QFileInfo(path).size();
        if (!QFileInfo::exists(path))
            throw rt::FileNotFound("File not found: " + path);
        s.EraseCount[0] = s.EraseCount[1] = 0;
        // With blocks starting at 0, 0x1000, 0x2000 and 0x3000, each 0x1000 long, and an image of
        // 0x3800 bytes, mode 1 skips two and counts two. The skipped blocks must come first in the
        // list, because their count serves as the index of the first erased one.
        for (size_t i = 0; i < s.FlashBlocks(); ++i) {
            if (s.DlMode == 1 && s.FlashStart[i] < 0x2000) {
                ++s.EraseCount[1];
                continue;
            }
            ++s.EraseCount[0];
            if (qint64(s.FlashEnd[i]) + 1 >= L)
                break;
        }
        // The count travels in a single byte of the command.
        if (s.EraseCount[0] > 255)
            throw rt::Subscript("Subscript out of range: " + QString::number(s.EraseCount[0]) + " blocks");
        QByteArray cmd = Bytes({0x57, s.EraseCount[0]});
        for (int k = 0; k < s.EraseCount[0]; ++k)
            Be32(cmd, s.FlashStart[size_t(s.EraseCount[1] + k)]);
        if (!chrEchoB(port, cmd, Bytes({0x06}))) {
            Outer(767);
            ErrAdd("dwLdErase", ResText(520), "");
            return false;
        }
        return true;
    } catch (const RunFail& e) {
        OnError("dwLdErase", e);
        return false;
    }
}

// Cuts the image along the flash blocks and sends each piece with sendBlock. File offsets equal
// flash addresses, and blocks skipped by dwLdErase are skipped here too.
bool dwLdApp(platform::SerialPort& port, const QString& path) {
    const RomState& s = Rom();
    try {
        const QByteArray image = ReadFileBytes(path);
        const qint64 T = image.size();
        if (Progress())
            Progress()->setIni(double(T), ResText(757), QString());
        // In mode 0 the first block also needs the start command. In the other modes dwLdErase has
        // just sent its own 0x57 command, so only the later blocks get one.
        bool withStart = s.DlMode == 0;
        for (size_t i = 0; i < s.FlashBlocks(); ++i) {
            const qint64 start = s.FlashStart[i];
            const qint64 end = s.FlashEnd[i];
            if (int(i) < s.EraseCount[1])
                continue;
            // The image ends before this block, so everything has been sent.
            if (T <= start)
                return true;
            // The last piece may be short: an image of 0x3800 bytes gives the block at 0x3000 only
            // 0x800 bytes.
            const QByteArray block = image.mid(start, std::min(T, end + 1) - start);
            if (!sendBlock(port, uint32_t(start), block, withStart)) {
                if (!s.ErrTrace.empty())
                    ErrAdd("dwLdApp", "", "");
                return false;
            }
            withStart = true;
        }
        return true;
    } catch (const RunFail& e) {
        OnError("dwLdApp", e);
        return false;
    }
}

bool sendBlock(platform::SerialPort& port, uint32_t start, const QByteArray& data, bool withStart) {
    const RomState& s = Rom();
    try {
        const int n = int(data.size());
        // A size below 1 must be refused, since the chunk loop advances by it and would never end
        // at 0.
        const int size = s.InfBlockSize;
        if (size < 1)
            throw rt::Subscript("Subscript out of range: block size " + QString::number(size));
        if (withStart && !chrEchoB(port, Bytes({0x57, 0x00}), Bytes({0x06}))) {
            Outer(753);
            ErrAdd("sendBlock", "SEND:W00", "");
            return false;
        }
        // Address and length, four bytes each: 0x1000 bytes at 0x2000 give 00 00 20 00 00 00 10
        // 00.
        QByteArray header;
        Be32(header, start);
        Be32(header, uint32_t(n));
        if (!chrEchoB(port, header, Bytes({0x11}))) {
            Outer(754);
            ErrAdd("sendBlock", ResText(514), "");
            return false;
        }
        // Each chunk is preceded by 0x11, for which no answer is awaited; the 0x11 that comes back
        // belongs to the chunk. The last chunk may be shorter than the block size.
        for (int at = 0; at < n; at += size) {
            const QByteArray chunk = data.mid(at, size);
            if (!SendB(port, Bytes({0x11})) || !chrEchoB(port, chunk, Bytes({0x11}))) {
                Outer(755);
                // The address of the chunk that failed.
                ErrAdd("sendBlock", "ADDRESS:" + Hex(start + uint32_t(at)), "");
                return false;
            }
            if (Progress())
                Progress()->setCnt(double(start) + at + chunk.size() - 1, QString());
            DoEvents();
        }
        // The sum covers the data of the whole block, not the header or the 0x11 bytes between
        // chunks.
        const uint8_t sum = BlockSum(data);
        if (!chrEchoB(port, Bytes({0x11, sum}), Bytes({0x06}))) {
            Outer(756);
            ErrAdd("sendBlock", ResText(515) + Hex(sum), "");
            return false;
        }
        return true;
    } catch (const RunFail& e) {
        OnError("sendBlock", e);
        return false;
    }
}

} // namespace romburn
