/*
 * Loads an uncompressed 24-bit AVI wholly into memory and plays it in a label from a timer.
 * ReadAviFrames checks the file's size and its RIFF header, then Reader walks the chunks and turns
 * each frame into an RGB image, which needs the format chunk to come before the frames. Animation
 * keeps those images: Open fills them and shows the first, Play starts the timer, and each tick
 * shows the next one. Play does nothing until a clip has been opened.
 */
#include "platform/animation.h"

#include "platform/caught.h"
#include "platform/waitrule.h"

#include <QFile>
#include <QPixmap>
#include <QTimer>
#include <QtEndian>

namespace platform {

namespace {

// Clips are small pictures; these bounds keep a damaged header from asking
// for memory the clip cannot hold.
constexpr int kMaxSide = 2048;
constexpr int kMaxFrames = 10000;
constexpr qint64 kMaxFile = 64 * 1024 * 1024;

// These readers check no bounds: the caller first makes sure that the bytes lie inside the buffer.
quint32 U32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(b.constData() + at));
}
qint32 I32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<qint32>(reinterpret_cast<const uchar*>(b.constData() + at));
}
quint16 U16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(b.constData() + at));
}

struct Reader {
    const QByteArray& f;
    QString error;
    int width = 0, height = 0, frameMs = 100;
    bool haveFormat = false;
    std::vector<QImage> frames;

    bool Fail(const QString& why) {
        error = why;
        return false;
    }

    // The chunks from `at` to `end`; lists are walked into.
    bool Walk(qsizetype at, qsizetype end, bool inMovie) {
        // A chunk starts with a four-byte id and a four-byte size; a tail shorter than these eight
        // bytes is ignored.
        while (at + 8 <= end) {
            const QByteArray id = f.mid(at, 4);
            const quint32 size = U32(f, at + 4);
            const qsizetype body = at + 8;
            // The loop condition keeps `end - body` from being negative, so the cast is sound.
            // Comparing with the room left also avoids adding an unchecked size to an offset.
            if (size > quint32(end - body))
                return Fail(QStringLiteral("a chunk runs past the end of the file"));
            if (id == "LIST") {
                if (size < 4)
                    return Fail(QStringLiteral("an empty list"));
                const QByteArray kind = f.mid(body, 4);
                // The list's kind takes the first four bytes of its body, so the walk starts after
                // it. `inMovie` stays set further down, so frames grouped in lists inside "movi"
                // are found too.
                if (!Walk(body + 4, body + qsizetype(size), inMovie || kind == "movi"))
                    return false;
            } else if (id == "avih") {
                if (size < 40)
                    return Fail(QStringLiteral("a short main header"));
                // The header gives microseconds per frame: 66667 becomes 66 ms. A value below 1000
                // would divide to 0 and is raised to 1.
                frameMs = int(std::max<quint32>(1, U32(f, body) / 1000));
            } else if (id == "strf") {
                if (size < 40)
                    return Fail(QStringLiteral("a short frame format"));
                width = I32(f, body + 4);
                height = I32(f, body + 8);
                const int bits = U16(f, body + 14);
                const quint32 compression = U32(f, body + 16);
                // Frame copies three bytes per pixel straight from the file, so any other depth or
                // a compressed format has to stop here.
                if (bits != 24 || compression != 0)
                    return Fail(QStringLiteral("not an uncompressed 24-bit clip"));
                if (width < 1 || width > kMaxSide || height == 0 || std::abs(height) > kMaxSide)
                    return Fail(QStringLiteral("a frame size out of range"));
                haveFormat = true;
            } else if (inMovie && (id.endsWith("db") || id.endsWith("dc"))) {
                // Frame takes its row length and row count from the format, so a frame cannot be
                // measured before one was read.
                if (!haveFormat)
                    return Fail(QStringLiteral("a frame before its format"));
                if (int(frames.size()) >= kMaxFrames)
                    return Fail(QStringLiteral("too many frames"));
                if (!Frame(body, size))
                    return false;
            }
            // Chunks are padded to an even length that their size leaves out: a body at 20 with
            // size 5 puts the next chunk at 26, not 25.
            at = body + qsizetype(size) + (size & 1);
        }
        return true;
    }

    bool Frame(qsizetype at, quint32 size) {
        const int h = std::abs(height);
        // Each row in the file is padded to a multiple of four bytes: a width of 5 needs 15 bytes
        // and takes 16.
        const qsizetype rowLen = (qsizetype(width) * 3 + 3) & ~qsizetype(3);
        if (qsizetype(size) < rowLen * h)
            return Fail(QStringLiteral("a short frame"));
        QImage img(width, h, QImage::Format_RGB888);
        for (int y = 0; y < h; ++y) {
            // Bottom-up unless the height is negative.
            const int src = height > 0 ? h - 1 - y : y;
            const uchar* p = reinterpret_cast<const uchar*>(f.constData() + at + src * rowLen);
            uchar* q = img.scanLine(y);
            for (int x = 0; x < width; ++x) {
                // The file stores blue, green, red; RGB888 wants red first, so the outer two bytes
                // change places.
                q[3 * x] = p[3 * x + 2];
                q[3 * x + 1] = p[3 * x + 1];
                q[3 * x + 2] = p[3 * x];
            }
        }
        frames.push_back(img);
        return true;
    }
};

} // namespace

bool ReadAviFrames(const QString& path, std::vector<QImage>& frames, int& frameMs, QString* error) {
    frames.clear();
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    if (file.size() > kMaxFile)
        return fail(QStringLiteral("the clip is too large"));
    const QByteArray all = file.readAll();
    if (all.size() < 12 || all.left(4) != "RIFF" || all.mid(8, 4) != "AVI ")
        return fail(QStringLiteral("not an AVI clip"));
    // The RIFF size counts from byte 8. Taking the smaller of it and the real length keeps the
    // walk inside the buffer when the header claims too much, and leaves out whatever follows the
    // RIFF data.
    const qsizetype end = std::min<qsizetype>(all.size(), 8 + qsizetype(U32(all, 4)));
    Reader r{all, {}, 0, 0, 100, false, {}};
    if (!r.Walk(12, end, false))
        return fail(r.error);
    if (r.frames.empty())
        return fail(QStringLiteral("the clip has no frames"));
    // The outputs are set only once the whole walk has succeeded; after a failure `frames` is
    // empty and `frameMs` is unchanged.
    frames = std::move(r.frames);
    frameMs = r.frameMs;
    return true;
}

Animation::Animation(QWidget* parent) : QLabel(parent), timer_(new QTimer(this)) {
    setAlignment(Qt::AlignCenter);
    // It only draws: it goes on playing while the program waits on the
    // amplifier, which is when it is shown.
    TicksDuringWaits(timer_);
    // The remainder makes the clip loop: with 3 frames, frame 2 is followed by frame 0.
    connect(timer_, &QTimer::timeout, this, platform::Slot([this] {
                if (!frames_.empty())
                    Show((frame_ + 1) % int(frames_.size()));
            }));
}

// The old clip is closed first, so a failed load leaves the control empty and stopped instead of
// showing the earlier clip.
bool Animation::Open(const QString& path, QString* error) {
    Close();
    int ms = 100;
    if (!ReadAviFrames(path, frames_, ms, error))
        return false;
    frameMs_ = ms;
    Show(0);
    return true;
}

void Animation::Play() {
    if (!frames_.empty())
        timer_->start(frameMs_);
}

void Animation::Stop() {
    timer_->stop();
}

void Animation::Close() {
    timer_->stop();
    frames_.clear();
    frame_ = 0;
    clear();
}

bool Animation::IsPlaying() const {
    return timer_->isActive();
}

// `frame` must be a valid index, as it is not checked: Open passes 0 after a load that gave at
// least one frame, and the timer's slot tests for an empty list.
void Animation::Show(int frame) {
    frame_ = frame;
    setPixmap(QPixmap::fromImage(frames_[size_t(frame)]));
}

} // namespace platform
