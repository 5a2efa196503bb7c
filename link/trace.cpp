/*
 * Keeps the latest frames as hex text in one process-wide ring, recording only while it is
 * switched on.
 */
#include "link/trace.h"

namespace sslink {

LinkTrace& LinkTrace::Get() {
    static LinkTrace t;
    return t;
}

void LinkTrace::add(const char* dir, const QByteArray& bytes) {
    if (!enabled_)
        return;
    const QString line = QString::fromLatin1(dir) + ' ' + QString::fromLatin1(bytes.toHex(' '));
    if (ring_.size() < Capacity) {
        ring_.append(line);
    } else {
        ring_[next_] = line;
        next_ = (next_ + 1) % Capacity;
    }
}

void LinkTrace::clear() {
    ring_.clear();
    next_ = 0;
}

QStringList LinkTrace::lines() const {
    // next_ stays 0 until the ring is full and then marks the oldest line, so joining the two
    // parts gives time order.
    QStringList out = ring_.mid(next_);
    out += ring_.mid(0, next_);
    return out;
}

} // namespace sslink
