// The conversions of the test windows: reply digits to numbers, typed values
// to request fields, the distance with its decimals, the refusal message.
#include "link/checks.h"
#include "testop/testcommon.h"

#include <gtest/gtest.h>

using namespace testop;

namespace {

// The signed readers take the digits as two's complement, so 7FFF is the last positive 16-bit
// value and 8000 already reads as -32768.
TEST(TestOpConversions, ReplyDigits) {
    EXPECT_EQ(HexSigned16("FFFF"), -1);
    EXPECT_EQ(HexSigned16("7FFF"), 32767);
    EXPECT_EQ(HexSigned16("8000"), -32768);
    EXPECT_EQ(HexSigned32("FFFFFF38"), -200);
    // The shift binds tighter than the mask: 00080000 has only bit 19 set, so moving it down by 19
    // and masking with 1 gives 1.
    EXPECT_EQ(HexWord("00080000") >> 19 & 1, 1u);
    // Unreadable digits give 0, which the caller can't tell from a real zero.
    EXPECT_EQ(HexWord("XYZ"), 0u);
}

TEST(TestOpConversions, RequestFields) {
    EXPECT_EQ(HexField(200, 4), "00C8");
    EXPECT_EQ(HexField(1000, 8), "000003E8");
    // Negative values go out as 32-bit two's complement, the same digits HexSigned32 reads back as
    // -200 above.
    EXPECT_EQ(HexField(-200, 8), "FFFFFF38");
    EXPECT_EQ(HexField(-9999999, 8), "FF676981");
}

// A field is one digit plus six hex digits. The first digit is 0 without a separator, otherwise
// the number of decimals plus one: "1.50" has two decimals, so 3, then 150 as 000096. The value
// must fit 24 bits, either unsigned up to 16777215 or signed; -8388609 is one below the signed
// range.
TEST(TestOpConversions, WriteFieldOfATypedValue) {
    struct C {
        const char* text;
        bool decimal;
        const char* field; // "" = refused
    } cases[] = {
        {"1000", true, "00003E8"},
        {"00001000", true, "00003E8"},
        {"1.50", true, "3000096"},
        {"-5", true, "0FFFFFB"},
        {"16777215", true, "0FFFFFF"},
        {"16777216", true, ""},
        {"-8388609", true, ""},
        {"12a", true, ""},
        {"1A2B", false, "0001A2B"},
        {"1G", false, ""},
        {"", true, ""},
    };
    for (const C& c : cases) {
        QByteArray out;
        const bool ok = WriteField(c.text, c.decimal, ".", out);
        EXPECT_EQ(ok, *c.field != 0) << c.text;
        if (ok) {
            EXPECT_EQ(out, QByteArray(c.field)) << c.text;
        }
    }
    QByteArray out;
    ASSERT_TRUE(WriteField("2,5", true, ",", out)); // the locale's separator
    EXPECT_EQ(out, "2000019");
}

// The units are steps of the last of dec - 1 decimals: with 3, "1.5" is 150, and with 2, "5" is
// 50. Extra digits pass only where rounding to dec places leaves a zero at the end, so "1.9999"
// becomes 200 but "1.2344" is refused.
TEST(TestOpConversions, DistanceWithDecimals) {
    const QString sep = sslink::LocaleSep();
    struct C {
        const char* text;
        int dec;
        qint64 units; // -1 = refused
    } cases[] = {
        {"1.5", 3, 150},
        {"1310.72", 3, 131072},
        {"9999.99", 3, 999999},
        {"10000", 3, -1},
        {"0", 3, 0},
        {"1.2345", 3, -1},
        {"1.2344", 3, -1},
        {"1.9999", 3, 200},
        {"0.0004", 3, 0},
        {"-1", 3, -1},
        {"1e3", 3, -1},
        {"5", 2, 50},
        {"99999.9", 2, 999999},
    };
    for (const C& c : cases) {
        QString out;
        qint64 units = 0;
        const bool ok = NormaliseDistance(QString::fromLatin1(c.text).replace(".", sep), c.dec,
                                          999999, sep, out, units);
        EXPECT_EQ(ok, c.units >= 0) << c.text;
        if (ok) {
            EXPECT_EQ(units, c.units) << c.text;
            QString want = QString::number(c.units);
            // Padding to dec digits keeps a digit before the separator: 0 with dec 3 becomes
            // "000", then "0.00".
            want = want.rightJustified(c.dec, '0');
            want.insert(want.size() - c.dec + 1, sep);
            EXPECT_EQ(out, want) << c.text;
        }
    }
}

TEST(TestOpConversions, NotReadyMessage) {
    struct C {
        int type, variant;
        const char* msg;
    } cases[] = {{10, 2, "9609"}, {10, 0, "9611"}, {11, 2, "9609"}, {11, 1, "9610"},
                 {11, 0, "9610"}, {11, 3, "9611"}, {13, 0, "9610"}, {5, 0, "9611"}};
    for (const C& c : cases)
        EXPECT_EQ(NotReadyMsg(c.type, c.variant), c.msg) << c.type << "/" << c.variant;
}

} // namespace
