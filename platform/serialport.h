#pragma once
// The serial port with the semantics the link and the firmware tool expect of
// an RS-232C control: open by number or device, settings text such as
// "9600,E,8,1", count of waiting characters, clearing of both directions,
// one-character reads, writes that leave the port before returning, a
// blocking wait for input with a deadline (the thread sleeps in poll(), it
// never spins), and the receive-overflow event. A pseudo-terminal is a valid
// port.
#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;

namespace platform {

enum class PortStatus {
    Ok,
    NotFound,         // no such device
    PermissionDenied, // the device exists but may not be opened by this user
    Busy,             // another program holds the port
    BadSettings,      // settings text malformed or refused by the device
    OtherError,
};

class SerialPort : public QObject {
    Q_OBJECT
  public:
    // Event code of a receive-buffer overflow, as the control reported it.
    static constexpr int OverflowEvent = 1008;

    explicit SerialPort(QObject* parent = nullptr);
    ~SerialPort() override;

    // Device path of "COMn": the registry setting Ports/COMn, default
    // /dev/ttyS(n-1).
    static QString ComDevice(int n);

    // Port number 1.. (mapped through ComDevice) or a device path directly.
    void setComPort(int n);
    int comPort() const { return comNo_; }
    void setDevice(const QString& path);
    QString device() const { return device_; }

    // "baud,parity,data,stop", parity N/E/O. False (nothing changed) when
    // malformed; applied at once when the port is open.
    bool setSettings(const QString& text);
    QString settings() const { return settings_; }

    // Characters that may wait unread before the overflow event (default 1024).
    void setInBufferSize(int bytes) { inBufferSize_ = bytes; }

    PortStatus open();
    void close();
    bool isOpen() const;
    QString errorString() const { return error_; }
    // Why the last open failed with `status`, in words for the user: the
    // device and the reason (no such device; permission denied, with the
    // group that owns the device; busy, with the program that holds it where
    // it can be found).
    QString failureText(PortStatus status) const;

    // Characters received and not yet read; 0 while closed. Never blocks.
    int inBufferCount();
    void clearInput();
    void clearOutput();
    // Next waiting character, or -1.
    int readChar();
    // Up to `n` waiting characters.
    QByteArray read(int n);
    // Writes and waits until the bytes have left (at most `timeoutMs`).
    bool write(const QByteArray& bytes, int timeoutMs = 5000);
    // Bytes all ports of this process have handed to their devices so far
    // (a test clock compares it with what a simulated peer has read).
    static qint64 SentTotal();
    // Bytes all ports of this process have taken off their devices so far,
    // and the last time one of them threw away what waited unread (the same
    // clock sees a peer's answer still on its way to the program: what the
    // peer wrote after the throw-away and the program has not taken yet).
    static qint64 ReceivedTotal();
    struct InputFlush {
        double at = -1;       // steady-clock seconds; -1: never
        qint64 received = 0;  // ReceivedTotal() right after it
    };
    static InputFlush LastInputFlush();
    // The last throw-away of what waited to be sent: a device drops bytes
    // it has not handed over yet (a pseudo-terminal's kernel buffers too).
    struct OutputFlush {
        double at = -1;  // steady-clock seconds; -1: never
        qint64 sent = 0; // SentTotal() then
    };
    static OutputFlush LastOutputFlush();
    // The last opening of a port, and the totals then: a peer that began
    // before it has been sent and has answered only what came after.
    struct Opening {
        double at = -1; // steady-clock seconds; -1: never
        qint64 sent = 0, received = 0;
    };
    static Opening LastOpening();
    // When a port of this process last handed bytes to its device
    // (steady-clock seconds; -1: never): a peer owes its reading from then.
    static double LastSendAt();
    // Bytes that have reached the devices of this process's open ports and
    // wait there, not yet taken by a port (the same clock tells an answer
    // still on its way from one the program has not come to read).
    static qint64 WaitingInDevices();
    // Blocks until at least `count` characters wait or `timeoutMs` passes;
    // true when they wait. Window events do not run.
    bool waitForInput(int timeoutMs, int count = 1);

  signals:
    // Raised from the event loop (OverflowEvent on a receive overflow).
    void commEvent(int code);

  private:
    void pullPending(int timeoutMs);
    void checkOverflow();
    // Adds what arrived in the port's buffer since the last count to the
    // received total.
    void countReceived();

    QSerialPort* port_;
    QString device_;
    int comNo_ = 0;
    QString settings_ = QStringLiteral("9600,E,8,1");
    int inBufferSize_ = 1024;
    bool overflowRaised_ = false;
    qint64 counted_ = 0; // bytes of the port's buffer already in the received total
    QString error_;
};

} // namespace platform
