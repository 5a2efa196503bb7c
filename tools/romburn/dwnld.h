#pragma once
// The serial port and the two download protocols of the amplifier's flash
// loader: boot mode (bit-rate match, write-control program, erase) and
// program mode (erase command), then the application block by block in
// chunks with echo, acknowledgement and a sum per block.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace platform {
class SerialPort;
}

namespace romburn {

// Opens port `portNo` at the rate of the current download mode ("rate,N,8,1").
// Reports failures in its own message boxes.
bool ComOpen(platform::SerialPort& port, int portNo);

bool SendB(platform::SerialPort& port, const QByteArray& bytes);
bool RecvLB(platform::SerialPort& port, QByteArray& bytes, int n);
bool chrEchoB(platform::SerialPort& port, const QByteArray& send, const QByteArray& expect);

bool dwLdComInit(platform::SerialPort& port);
bool dwLdWrCtl(platform::SerialPort& port, const QString& path);
bool dwLdErase(platform::SerialPort& port, const QString& path);
bool dwLdApp(platform::SerialPort& port, const QString& path);
bool sendBlock(platform::SerialPort& port, uint32_t start, const QByteArray& data, bool withStart);

// The largest write-control program boot mode can send: its size goes as
// two bytes and the loader counts them with a signed 16-bit counter.
constexpr qint64 kMaxWrCtlBytes = 32768;

// Loads and checks the write-control program's image (1 to kMaxWrCtlBytes
// bytes) under dwLdWrCtl's name, so that a bad image is refused before the
// first byte.
bool LoadWrCtl(const QString& path, QByteArray& program);

// The block checksum: complement of the low byte of the sum of the bytes.
uint8_t BlockSum(const QByteArray& data);

} // namespace romburn
