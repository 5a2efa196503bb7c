/*
 * Gives blocking, time-limited access to a QSerialPort without needing the event loop. Bytes come
 * in through pullPending or Qt's readyRead, are added once to a process-wide total by
 * countReceived, and go out through read, readChar or clearInput, which then set the mark counted_
 * to what is left. open checks the settings text before it touches the device, and registers the
 * descriptor that close takes out again. The totals are atomics, the time stamps with their byte
 * counts share one mutex and the descriptor list has another.
 */
#include "platform/serialport.h"

#include "platform/caught.h"
#include "platform/registry.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include <sys/ioctl.h>

namespace platform {

namespace {
std::atomic<qint64> g_sent{0};
std::atomic<qint64> g_received{0};
// The last throw-away of waiting input: when (steady clock) and how many
// bytes had been taken off the lines by then.
std::mutex g_flushMu;
// g_flushMu guards all three snapshots, so a time is read together with the totals stored beside
// it.
SerialPort::InputFlush g_flush;
SerialPort::OutputFlush g_outFlush;
SerialPort::Opening g_opening;
std::atomic<double> g_lastSendAt{-1};
// The descriptors of the open ports, for WaitingInDevices: one is taken out
// before its port closes, under the lock, so it is never asked once closed.
std::mutex g_openMu;
std::vector<int> g_openFds;

double SteadyNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Valid only when ParseSettings returned true: a text refused at its last field has already filled
// the first three.
struct ParsedSettings {
    qint32 baud;
    QSerialPort::Parity parity;
    QSerialPort::DataBits data;
    QSerialPort::StopBits stop;
};

// "9600,E,8,1" gives 9600, EvenParity, 8 data bits and OneStop. Spaces around a field and a small
// parity letter are accepted; a missing or extra field, or stop bits of "1.5", refuse the whole
// text.
bool ParseSettings(const QString& text, ParsedSettings& out) {
    const QStringList f = text.split(',');
    if (f.size() != 4)
        return false;
    bool ok = false;
    const int baud = f[0].trimmed().toInt(&ok);
    if (!ok || baud <= 0)
        return false;
    out.baud = baud;
    const QString p = f[1].trimmed().toUpper();
    if (p == "N")
        out.parity = QSerialPort::NoParity;
    else if (p == "E")
        out.parity = QSerialPort::EvenParity;
    else if (p == "O")
        out.parity = QSerialPort::OddParity;
    else
        return false;
    const int d = f[2].trimmed().toInt(&ok);
    if (!ok || d < 5 || d > 8)
        return false;
    // The cast holds because Qt's DataBits values are the bit counts themselves, 5 to 8, and the
    // range was checked just above.
    out.data = QSerialPort::DataBits(d);
    const QString s = f[3].trimmed();
    if (s == "1")
        out.stop = QSerialPort::OneStop;
    else if (s == "2")
        out.stop = QSerialPort::TwoStop;
    else
        return false;
    return true;
}

// The program holding `device` open: a process with a descriptor on it
// (only our own user's processes can be looked into, or every one as root),
// else the lock file a serial program left, which names its process.
QString PortHolder(const QString& device) {
    // Links are resolved first, since the descriptor links under /proc name the real device and
    // not an alias of it.
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return QString();
    const auto nameOf = [](const QString& pid) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        QString name;
        if (comm.open(QIODevice::ReadOnly))
            name = QString::fromLocal8Bit(comm.readAll()).trimmed();
        return name;
    };
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
        // Entries here are links to what the process has open; those leading to a character device
        // are listed only with QDir::System.
        for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot))
            if (QFile::symLinkTarget(fds.filePath(fd)) == target)
                return QStringLiteral("%1 (process %2)").arg(nameOf(pid), pid);
    }
    // "/dev/ttyS0" looks for "LCK..ttyS0", and "/dev/pts/3" for "LCK..pts_3", as a file name can
    // hold no slash.
    QString base = target.mid(QStringLiteral("/dev/").size());
    base.replace('/', '_');
    for (const char* dir : {"/var/lock", "/run/lock", "/etc/locks", "/var/spool/locks",
                            "/var/spool/uucp", "/tmp", "/var/tmp"}) {
        QFile lock(QString::fromLatin1(dir) + QStringLiteral("/LCK..") + base);
        if (!lock.open(QIODevice::ReadOnly))
            continue;
        // The process number is expected on the first line and the name on the second. Without a
        // name /proc is asked for it; without a number the file is passed over.
        const QList<QByteArray> lines = lock.readAll().split('\n');
        const QString pid = QString::fromLatin1(lines.value(0).trimmed());
        QString name = QString::fromLocal8Bit(lines.value(1).trimmed());
        if (name.isEmpty())
            name = nameOf(pid);
        if (!pid.isEmpty())
            return QStringLiteral("%1 (process %2)")
                .arg(name.isEmpty() ? QStringLiteral("?") : name, pid);
    }
    return QString();
}

// Resolving links also recognizes an alias, such as a link in /tmp that leads to /dev/pts/4.
bool IsPseudoTerminal(const QString& device) {
    return QFileInfo(device).canonicalFilePath().startsWith(QLatin1String("/dev/pts/"));
}

bool Apply(QSerialPort& port, const ParsedSettings& s, bool pty) {
    // A pseudo-terminal carries bytes without line framing: the kernel keeps
    // no parity bit for it, so parity is not asked of one.
    const bool parityOk = port.setParity(s.parity) || pty;
    // The chain stops at the first setting refused, so the later ones are not tried.
    return port.setBaudRate(s.baud) && parityOk && port.setDataBits(s.data) &&
           port.setStopBits(s.stop) && port.setFlowControl(QSerialPort::NoFlowControl);
}
} // namespace

SerialPort::SerialPort(QObject* parent) : QObject(parent), port_(new QSerialPort(this)) {
    connect(port_, &QSerialPort::readyRead, this, platform::Slot([this] {
                countReceived();
                checkOverflow();
            }));
}

// The port object is a child and still exists here, so close can take its descriptor off the list
// before Qt destroys it.
SerialPort::~SerialPort() {
    close();
}

// Without a registry setting COM1 is /dev/ttyS0 and COM3 is /dev/ttyS2.
QString SerialPort::ComDevice(int n) {
    const QString key = QStringLiteral("Ports/COM%1").arg(n);
    return RegSetting(key, QStringLiteral("/dev/ttyS%1").arg(n - 1));
}

void SerialPort::setComPort(int n) {
    comNo_ = n;
    device_ = ComDevice(n);
}

// Number 0 marks a port named by its path; failureText then leaves out the "COMn" part. An open
// port stays on its old device until the next open.
void SerialPort::setDevice(const QString& path) {
    comNo_ = 0;
    device_ = path;
}

// The text is stored last, so settings_ keeps the last accepted one. While the port is closed only
// the wording is checked; a refusal by the device shows at open.
bool SerialPort::setSettings(const QString& text) {
    ParsedSettings s{};
    if (!ParseSettings(text, s))
        return false;
    if (port_->isOpen() && !Apply(*port_, s, IsPseudoTerminal(device_)))
        return false;
    settings_ = text;
    return true;
}

PortStatus SerialPort::open() {
    close();
    error_.clear();
    ParsedSettings s{};
    if (!ParseSettings(settings_, s)) {
        error_ = QStringLiteral("malformed port settings \"%1\"").arg(settings_);
        return PortStatus::BadSettings;
    }
    // Qt takes the port's lock file before it opens the device, so two
    // programs asking for the same missing device would see "locked":
    // a device that is not there is reported as such first.
    if (!device_.isEmpty() && device_.startsWith('/') && !QFileInfo::exists(device_)) {
        error_ = QStringLiteral("No such file or directory: %1").arg(device_);
        return PortStatus::NotFound;
    }
    // A name without a leading slash skipped the check above; Qt looks for it under /dev.
    port_->setPortName(device_);
    if (!port_->open(QIODevice::ReadWrite)) {
        error_ = port_->errorString();
        switch (port_->error()) {
        case QSerialPort::DeviceNotFoundError:
            return PortStatus::NotFound;
        case QSerialPort::PermissionError:
            // Qt reports a held lock file or an exclusive open as a
            // permission error; tell a busy port apart by the errno text.
            if (error_.contains("busy", Qt::CaseInsensitive) ||
                error_.contains("lock", Qt::CaseInsensitive))
                return PortStatus::Busy;
            return PortStatus::PermissionDenied;
        case QSerialPort::OpenError:
            return PortStatus::Busy;
        default:
            return PortStatus::OtherError;
        }
    }
    if (!Apply(*port_, s, IsPseudoTerminal(device_))) {
        error_ = port_->errorString();
        // The descriptor is not registered yet, so closing Qt's port directly is enough here.
        port_->close();
        return PortStatus::BadSettings;
    }
    overflowRaised_ = false;
    // Bytes left over from before this opening are dropped without entering the received total,
    // and counting starts from an empty buffer.
    port_->clear(QSerialPort::AllDirections);
    counted_ = 0;
    if (const int fd = int(port_->handle()); fd >= 0) {
        std::lock_guard lk(g_openMu);
        g_openFds.push_back(fd);
    }
    {
        std::lock_guard lk(g_flushMu);
        g_opening = {SteadyNow(), g_sent, g_received};
    }
    return PortStatus::Ok;
}

// Describes the port from device_, settings_ and error_ as they are now, so it belongs right after
// the failed open, before another device is set or another open clears the error.
QString SerialPort::failureText(PortStatus status) const {
    const QString dev =
        comNo_ > 0 ? QStringLiteral("COM%1 (%2)").arg(comNo_).arg(device_) : device_;
    switch (status) {
    case PortStatus::Ok:
        return dev + QStringLiteral(": open");
    case PortStatus::NotFound:
        return dev + QStringLiteral(": no such device");
    case PortStatus::PermissionDenied: {
        const QString group = QFileInfo(device_).group();
        return dev + (group.isEmpty()
                          ? QStringLiteral(": permission denied")
                          : QStringLiteral(": permission denied (the device belongs to group "
                                           "\"%1\"; the user must be a member of it)")
                                .arg(group));
    }
    case PortStatus::Busy: {
        // The search runs at the time of the call; a holder that has let go meanwhile, or cannot
        // be seen, gives the general wording.
        const QString holder = PortHolder(device_);
        return dev + (holder.isEmpty() ? QStringLiteral(": busy, another program holds it")
                                       : QStringLiteral(": busy, held by %1").arg(holder));
    }
    case PortStatus::BadSettings:
        return dev +
               QStringLiteral(": the settings \"%1\" were refused (%2)").arg(settings_, error_);
    case PortStatus::OtherError:
        break;
    }
    return dev + QStringLiteral(": ") + error_;
}

// Does nothing harmful on a closed port, which open and the destructor rely on. The descriptor
// leaves the list first because the system may give its number to another file as soon as it is
// free.
void SerialPort::close() {
    if (port_->isOpen()) {
        {
            std::lock_guard lk(g_openMu);
            std::erase(g_openFds, int(port_->handle()));
        }
        port_->close();
    }
    counted_ = 0;
}

bool SerialPort::isOpen() const {
    return port_->isOpen();
}

// A timeout of 0 only looks, and -1 waits without limit. Qt reports a timeout as an error, which
// is cleared because silence on the line is an ordinary result here.
void SerialPort::pullPending(int timeoutMs) {
    // waitForReadyRead polls the descriptor and moves what arrived into the
    // port's buffer without running the event loop.
    if (!port_->waitForReadyRead(timeoutMs))
        port_->clearError();
    countReceived();
}

// While some bytes are buffered the result may lag behind the device; what came later shows once
// the buffer has been read empty.
int SerialPort::inBufferCount() {
    if (!port_->isOpen())
        return 0;
    // Look at the line only when nothing waits in our buffer: reading a
    // reply that has arrived then costs no system call per character.
    if (port_->bytesAvailable() == 0)
        pullPending(0);
    return int(port_->bytesAvailable());
}

void SerialPort::clearInput() {
    if (!port_->isOpen())
        return;
    // Bytes still in the device are taken in and counted before they are dropped; otherwise the
    // received total would lack them for good.
    pullPending(0);
    port_->readAll();
    port_->clear(QSerialPort::Input);
    counted_ = 0;
    {
        std::lock_guard lk(g_flushMu);
        g_flush = {SteadyNow(), g_received};
    }
    overflowRaised_ = false;
}

void SerialPort::clearOutput() {
    if (!port_->isOpen())
        return;
    port_->clear(QSerialPort::Output);
    std::lock_guard lk(g_flushMu);
    // g_sent grew when write handed the bytes to the port, so it includes those dropped here.
    g_outFlush = {SteadyNow(), g_sent};
}

// The result is 0 to 255 for a byte, so 0xFF comes back as 255 and cannot be mistaken for the -1
// of an empty or closed port.
int SerialPort::readChar() {
    if (!port_->isOpen())
        return -1;
    if (port_->bytesAvailable() == 0)
        pullPending(0);
    countReceived();
    char c = 0;
    const bool got = port_->read(&c, 1) == 1;
    counted_ = port_->bytesAvailable();
    if (!got)
        return -1;
    return static_cast<unsigned char>(c);
}

// Does not wait for `n` bytes: the device is looked at once if the buffer holds fewer, and a
// shorter or empty array is a normal result.
QByteArray SerialPort::read(int n) {
    if (!port_->isOpen() || n <= 0)
        return {};
    if (port_->bytesAvailable() < n)
        pullPending(0);
    countReceived();
    const QByteArray got = port_->read(n);
    counted_ = port_->bytesAvailable();
    return got;
}

qint64 SerialPort::SentTotal() {
    return g_sent;
}
qint64 SerialPort::ReceivedTotal() {
    return g_received;
}
SerialPort::InputFlush SerialPort::LastInputFlush() {
    std::lock_guard lk(g_flushMu);
    return g_flush;
}
SerialPort::OutputFlush SerialPort::LastOutputFlush() {
    std::lock_guard lk(g_flushMu);
    return g_outFlush;
}
SerialPort::Opening SerialPort::LastOpening() {
    std::lock_guard lk(g_flushMu);
    return g_opening;
}
double SerialPort::LastSendAt() {
    return g_lastSendAt;
}
// FIONREAD asks the system how many bytes wait without taking them. Bytes already in a port's Qt
// buffer are not included, and a descriptor that fails the query adds nothing. The lock is held
// throughout so that no port closes in between.
qint64 SerialPort::WaitingInDevices() {
    std::lock_guard lk(g_openMu);
    qint64 total = 0;
    for (const int fd : g_openFds)
        if (int n = 0; ioctl(fd, FIONREAD, &n) == 0 && n > 0)
            total += n;
    return total;
}

// Counts only growth of the buffer, so whoever takes bytes out must lower counted_ afterwards.
// With 3 counted and 5 buffered it adds 2; after one is read the mark is 4, and 3 more arriving
// make 7 and add 3. Had the mark stayed at 5, only 2 would be added.
void SerialPort::countReceived() {
    const qint64 n = port_->bytesAvailable();
    if (n > counted_)
        g_received += n - counted_;
    counted_ = n;
}

bool SerialPort::write(const QByteArray& bytes, int timeoutMs) {
    if (!port_->isOpen())
        return false;
    // Stamped before the count grows: whoever sees the bytes counted sees
    // a time no later than their sending.
    g_lastSendAt = SteadyNow();
    // Qt takes the bytes into its own buffer, so they count as sent even if the wait below runs
    // out.
    const qint64 n = port_->write(bytes);
    if (n > 0)
        g_sent += n;
    if (n != bytes.size())
        return false;
    QDeadlineTimer deadline(timeoutMs);
    // One wait may move only part of the data. All rounds share one deadline: with 5000 ms, a
    // first round of 1200 leaves 3800 for the next.
    while (port_->bytesToWrite() > 0) {
        if (!port_->waitForBytesWritten(int(deadline.remainingTime()))) {
            port_->clearError();
            return port_->bytesToWrite() == 0;
        }
    }
    return true;
}

// Leaves the bytes in the buffer for a later read. Fewer than `count` may arrive at a time, so it
// waits again with the time that is left; at the deadline it looks once more, which is also all
// that a timeout of 0 does.
bool SerialPort::waitForInput(int timeoutMs, int count) {
    if (!port_->isOpen())
        return false;
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (port_->bytesAvailable() >= count)
            return true;
        const qint64 left = deadline.remainingTime();
        if (left == 0) {
            pullPending(0);
            return port_->bytesAvailable() >= count;
        }
        pullPending(int(left));
    }
}

// With a size of 1024 the event comes at 1025 waiting bytes, and nothing is dropped. It comes
// once: reading does not arm it again, only clearInput or open does. The flag is set before the
// signal so that a receiver taking in more input does not raise it twice.
void SerialPort::checkOverflow() {
    if (port_->bytesAvailable() > inBufferSize_ && !overflowRaised_) {
        overflowRaised_ = true;
        emit commEvent(OverflowEvent);
    }
}

} // namespace platform
