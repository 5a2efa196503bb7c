#pragma once
// The frame sum as the simulator's tests compute it on their own: the last
// two upper-case hexadecimal digits of the byte sum.
#include <QByteArray>

#include <poll.h>
#include <unistd.h>

inline QByteArray Sum(const QByteArray& b) {
    unsigned s = 0;
    for (char c : b)
        s += static_cast<unsigned char>(c);
    return QByteArray::number(s, 16).toUpper().right(2);
}

// Reads one answer from `fd`, up to its ETX and sum, waiting for each part
// as long as a busy machine may take; what came, whole or not.
inline QByteArray ReadAnswer(int fd, int waitMs = 30000) {
    QByteArray got;
    char buf[256];
    pollfd p{fd, POLLIN, 0};
    while (!(got.size() >= 3 && got[got.size() - 3] == '\x03') && poll(&p, 1, waitMs) > 0) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, n);
    }
    return got;
}
