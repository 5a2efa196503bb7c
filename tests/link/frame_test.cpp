// Frame bytes and reply validation on plain buffers.
#include "link/frame.h"

#include <gtest/gtest.h>

using namespace sslink;

// Checks the frame functions on plain byte arrays, with no link or amplifier. A request is 0x01,
// station, command, 0x02, data, 0x03 and two sum digits, and the sum leaves out the leading 0x01.
// The literals are split after a hex escape because C++ would otherwise read the hex digits that
// follow as part of it.
TEST(Frame, RequestBytesOfTheDocumentedExamples) {
    struct Case {
        QByteArray station, cmd, data, expected;
    } cases[] = {
        {"", "05", "1A", QByteArray("\x01" "05\x02" "1A\x03" "DC")},
        {"3", "05", "1A", QByteArray("\x01" "305\x02" "1A\x03" "0F")},
        {"", "84", "011200FFFFF1", QByteArray("\x01" "84\x02" "011200FFFFF1\x03") +
                                       SumCalc(QByteArray("84\x02" "011200FFFFF1\x03"))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildRequest(c.station, c.cmd, c.data), c.expected) << c.cmd.constData();
}

TEST(Frame, SumIsTheLastTwoUpperCaseDigits) {
    EXPECT_EQ(SumCalc(QByteArray("A\x03")), "44");             // shortest reply
    EXPECT_EQ(SumCalc(QByteArray("305\x02" "1A\x03")), "0F");  // 0x10F keeps "0F"
    EXPECT_EQ(SumCalc(QByteArray("\xff\xff\xff")), "FD");       // 8-bit codes add unsigned
}

TEST(Frame, ReplyValidation) {
    // The leading 0x02 stays out of the sum: the other bytes add up to 463, or 0x1CF, so the frame
    // ends in "CF".
    const QByteArray good = QByteArray("\x02" "A10000064\x03") + SumCalc("A10000064\x03");
    QByteArray lower = good;
    lower[lower.size() - 1] = char(tolower(lower[lower.size() - 1]));
    lower[lower.size() - 2] = char(tolower(lower[lower.size() - 2]));
    QByteArray noStx = good;
    noStx[0] = 'X';
    QByteArray noEtx = good;
    // In this 13-byte frame size - 3 is index 10, the 0x03 before the sum digits.
    noEtx[good.size() - 3] = '0';
    QByteArray badSum = good;
    badSum[good.size() - 1] = badSum[good.size() - 1] == '0' ? '1' : '0';
    ASSERT_NE(good.right(2), good.right(2).toLower()) << "fixture needs a sum with a letter";
    EXPECT_TRUE(ReplyFrameGood(good));
    EXPECT_FALSE(ReplyFrameGood(lower));
    EXPECT_FALSE(ReplyFrameGood(noStx));
    EXPECT_FALSE(ReplyFrameGood(noEtx));
    EXPECT_FALSE(ReplyFrameGood(badSum));
    // A lone start byte has no room for 0x03 and a sum.
    EXPECT_FALSE(ReplyFrameGood(QByteArray("\x02")));
}
