#pragma once
// Switchable trace of the frames sent and received, kept in a ring buffer so
// that a failing test (or a user report) can show the last exchanges in hex.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sslink {

class LinkTrace {
public:
    static LinkTrace& Get();
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    void add(const char* dir, const QByteArray& bytes);
    void clear();
    // Oldest first: "TX 01 30 35 02 ..." lines.
    QStringList lines() const;

private:
    static constexpr int Capacity = 256;
    bool enabled_ = false;
    QStringList ring_;
    int next_ = 0;
};

} // namespace sslink
