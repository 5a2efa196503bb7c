// The animation control's clip reader: the search window's clip, and
// damaged clips refused without harm.
#include "platform/animation.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Clip() {
    QFile f(QStringLiteral(SERVOSTAT_SYSDATA_DIR "/search.avi"));
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning
    // QByteArray cannot do.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

TEST(Animation, PlaysTheSearchClipAndRefusesDamagedOnes) {
    std::vector<QImage> frames;
    int ms = 0;
    // The checks up to the frame count are fatal because frames[0] and frames[1] are read below.
    ASSERT_TRUE(platform::ReadAviFrames(QStringLiteral(SERVOSTAT_SYSDATA_DIR "/search.avi"), frames, ms));
    ASSERT_EQ(frames.size(), 8u);
    EXPECT_EQ(frames[0].size(), QSize(64, 48));
    EXPECT_EQ(ms, 125);
    EXPECT_NE(frames[0], frames[1]);

    const QByteArray good = Clip();
    // The offsets below add 8 for the chunk's tag and size; the BITMAPINFOHEADER follows, with the
    // width at byte 4 and the compression at byte 16.
    const qsizetype strf = good.indexOf("strf");
    QByteArray compressed = good;
    compressed[strf + 8 + 16] = 1; // BI_RLE8
    QByteArray huge = good;
    // The low two bytes of the little-endian width: 64 becomes 65535.
    huge[strf + 8 + 4] = char(0xFF);
    huge[strf + 8 + 5] = char(0xFF);
    QByteArray longChunk = good;
    const qsizetype movi = good.indexOf("movi");
    // Skips the list type and the chunk's tag, then sets the top byte of its size, making it over
    // two billion but still positive as a signed 32-bit number.
    longChunk[movi + 4 + 4 + 3] = char(0x7F); // first frame's size far past the end
    const std::vector<std::pair<const char*, QByteArray>> bad = {
        {"truncated", good.left(good.size() / 2)},
        {"compressed", compressed},
        {"frame size out of range", huge},
        {"chunk past the end", longChunk},
        {"not a clip", QByteArray("RIFF\x04\0\0\0WAVE", 12)},
        {"empty", QByteArray()},
    };
    QTemporaryDir dir;
    for (const auto& [what, bytes] : bad) {
        const QString path = dir.filePath(QString::fromLatin1(what));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QString error;
        // Starts with one image, so the check for an empty list proves that a failed read clears
        // it.
        std::vector<QImage> out{QImage()};
        EXPECT_FALSE(platform::ReadAviFrames(path, out, ms, &error)) << what;
        EXPECT_TRUE(out.empty()) << what;
        EXPECT_FALSE(error.isEmpty()) << what;
    }
    EXPECT_FALSE(platform::ReadAviFrames(dir.filePath("missing.avi"), frames, ms));
}

} // namespace
