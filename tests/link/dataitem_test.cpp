// Data items through the simulated amplifier: the display text of every
// format, the write data field, refusals that send nothing, and a write
// read back with its decimals rescaled; in the "." and the "," locale.
#include "link/dataitem.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/runerror.h"
#include "link/stations.h"
#include "linkfixture.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QLocale>

using namespace sslink;

namespace {

// "." in the C locale, "," in German; "P" in a table stands for it.
const QLocale::Language kLocales[] = {QLocale::C, QLocale::German};

// Puts the current default locale's separator in place of each capital P, so setDefault has to
// come first: "12P34" becomes "12.34" in C and "12,34" in German. P cannot stand for itself in a
// table.
QString Sep(QString t) {
    return t.replace('P', QLocale().decimalPoint());
}

// Runs the data item calls against a simulated amplifier. A test calls Start, places items with
// SetItem, then compares the returned text or result with the frames the amplifier logged and the
// boxes shown. Both pile up until they are cleared.
class DataItem : public testsupport::LinkFixture {
  protected:
    void Start(int type = 1, bool stationMode = false, std::vector<int> stations = {0},
               int unit = 0) {
        sim::AmpOptions o;
        o.ampType = type;
        o.stationMode = stationMode;
        o.stations = stations;
        o.unitStation = unit;
        StartLink(o);
        Link().SysPath = folder.Path();
        // Reset comes before the type is set, so the value below stands. The amplifier got its own
        // type from the options; ReadTable later changes just this one.
        Sys().Reset();
        Sys().AmpType = type;
    }
    void TearDown() override {
        // The default locale belongs to the whole process and would otherwise carry over into the
        // next test.
        QLocale::setDefault(QLocale::c());
        LinkFixture::TearDown();
    }
    // Data fields of the writes the amplifier received.
    QList<QByteArray> Writes() const {
        QList<QByteArray> w;
        // DataWrite reads the item before it writes, so read frames are in the log too and are
        // left out here.
        for (const auto& e : amp_->Log())
            if (e.kind == sim::LogEntry::Frame && e.cmd == "84")
                w << e.data;
        return w;
    }
    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter boxes;
};

TEST_F(DataItem, ReadTable) {
    struct Case {
        // In the formats starting with 1, a second digit n above 0 gives n - 1 decimals: 13 turns
        // 1234 into 12P34 and 11 gives 5P, while 10 has no point.
        const char* fmt;
        // A 24-bit value, signed by two's complement in decimal formats: FFFB2E is 1000000 - 4D2
        // in hexadecimal, so it reads as -1234.
        quint32 raw;
        // The type decides how many hexadecimal digits are shown: 00ABCD gives ABCD for type 1 and
        // BCD for type 4.
        int type;
        const char* text; // P = the locale's separator
    } cases[] = {
        {"10", 0x0004D2, 1, "1234"},
        {"13", 0x0004D2, 1, "12P34"},
        {"13", 0xFFFB2E, 1, "-12P34"},
        {"12", 0x000005, 1, "0P5"},
        {"12", 0xFFFFFB, 1, "-0P5"},
        {"13", 0x000000, 1, "0P00"},
        {"11", 0x000005, 1, "5P"},
        {"00", 0x00ABCD, 1, "ABCD"},
        {"00", 0x00ABCD, 4, "BCD"},
        {"01", 0xFFF1A2, 1, "1A2"},
        {"B0", 0x0004D2, 1, "04D2"},
        {"01", 0xFF1F2F, 1, "1 2 "}, // blanks inside and at the end stay
        {"01", 0xFFFFFF, 1, ""},
        {"90", 0x000007, 1, "7"},
        {"14", 0xFFFFFB, 1, "-0P005"},
    };
    Start();
    for (auto lang : kLocales) {
        QLocale::setDefault(QLocale(lang));
        for (const Case& c : cases) {
            Amp().SetItem(0, 0x1A, {c.fmt[0], c.fmt[1], c.raw});
            Sys().AmpType = c.type;
            QByteArray fmt, digits;
            EXPECT_EQ(DataRead("05", "1A", fmt, digits), Sep(c.text))
                << c.fmt << " " << c.raw << " " << lang;
            EXPECT_EQ(fmt, c.fmt);
            EXPECT_EQ(digits, QByteArray::number(c.raw, 16).toUpper().rightJustified(6, '0'));
        }
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(DataItem, FailedReadLeavesTheOutputs) {
    Start();
    QByteArray fmt = "xx", digits = "yy";
    EXPECT_EQ(DataRead("05", "77", fmt, digits), "") << "unknown data number";
    EXPECT_EQ(fmt, "xx");
    EXPECT_EQ(digits, "yy");
    EXPECT_EQ(boxes.Numbers(), QStringList{"0002"});
}

TEST_F(DataItem, WriteTable) {
    struct Case {
        const char* fmt;
        const char* typed; // P = the locale's separator
        // For decimal items the field is the data number, a zero, the digit for the typed decimals
        // and six value digits. -1P5 sends 2 for its one decimal and FFFFF1 for -15, though the
        // item's own format has 3.
        const char* field; // data field of "84"; "" = nothing sent
        int result;
        bool refused; // "0014" shown
    } cases[] = {
        {"13", "12P34", "1A030004D2", 0, false},
        {"13", "-1P5", "1A02FFFFF1", 0, false},
        {"10", "-1", "1A00FFFFFF", 0, false},
        {"10", " 8388607 ", "1A007FFFFF", 0, false},
        {"10", "-8388608", "1A00800000", 0, false},
        {"01", "1A2", "1A01FFF1A2", 0, false},
        {"00", "ABCD", "1A0000ABCD", 0, false},
        {"00", "abcd", "1A0000ABCD", 0, false}, // upper-cased
        {"90", "5", "", 0, false},              // read-only
        {"F0", "5", "", 0, false},
        // Text that does not fit the item never reaches the amplifier.
        {"10", "abc", "", 1, true},
        {"10", "", "", 1, true},
        {"10", "12x", "", 1, true},
        {"10", "8388608", "", 1, true},
        {"10", "16777216", "", 1, true},
        {"13", "1P2P3", "", 1, true},
        {"00", "12G4", "", 1, true},
        {"00", "1234567", "", 1, true},
        {"00", "1 2", "", 1, true},
        {"00", "12\x03", "", 1, true},
        {"01", "1P2", "", 1, true},
        {"01", "-1", "", 1, true},
    };
    Start();
    for (auto lang : kLocales) {
        QLocale::setDefault(QLocale(lang));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.fmt) + " '" + c.typed + "' " + std::to_string(lang));
            Amp().SetItem(0, 0x1A, {c.fmt[0], c.fmt[1], 0x000001});
            Amp().ClearLog();
            boxes.shown.clear();
            EXPECT_EQ(DataWrite("0", "1A", Sep(c.typed)), c.result);
            EXPECT_EQ(Writes(), *c.field ? QList<QByteArray>{c.field} : QList<QByteArray>());
            EXPECT_EQ(boxes.Numbers(), c.refused ? QStringList{"0014"} : QStringList());
        }
    }
    // A blank hexadecimal item reads as nothing: the write takes it as failed.
    Amp().SetItem(0, 0x1A, {'0', '1', 0xFFFFFF});
    Amp().ClearLog();
    EXPECT_EQ(DataWrite("0", "1A", "12"), 1);
    EXPECT_TRUE(Writes().isEmpty());
    // A data number or mode character that would change the frame.
    EXPECT_EQ(DataWrite("0", "1\x03", "12"), 1);
    EXPECT_EQ(DataWrite("\x02", "1A", "12"), 1);
    // Counted since ClearLog over three calls: the bad number and the bad mode character are
    // stopped before even the read.
    EXPECT_EQ(Amp().FrameCount(), 1) << "only the first read";
}

// The data number is checked for its width, as the amplifier checks it:
// exactly two hexadecimal digits. Before, "84" with a one- or three-digit
// number went on the wire.
TEST_F(DataItem, DataNumberOfAnyOtherWidthIsRefusedBeforeAnyFrame) {
    Start(10);
    Amp().SetItem(0, 0x1A, {'1', '0', 5});
    for (const char* no : {"", "A", "1A0", "01A", "1a"}) {
        SCOPED_TRACE(no);
        boxes.shown.clear();
        QByteArray fmt = "xx", digits;
        EXPECT_EQ(DataRead("05", no, fmt, digits), "");
        EXPECT_EQ(fmt, "xx");
        EXPECT_EQ(UnitDataRead("05", no, fmt, digits), "");
        EXPECT_EQ(DataWrite("0", no, "1"), 1);
        EXPECT_EQ(boxes.Numbers(), (QStringList{"0014", "0014", "0014"}));
        EXPECT_EQ(Amp().FrameCount(), 0);
    }
    // The simulated amplifier refuses the width too, with an error letter.
    for (const QByteArray& data : {QByteArray("1"), QByteArray("01A"), QByteArray("1A0"),
                                   QByteArray("A00000001"), QByteArray("01A00000001")}) {
        SCOPED_TRACE(data.constData());
        const QByteArray cmd = data.size() > 3 ? "84" : "05";
        // SendCmd goes past the width check of DataRead and DataWrite, which is how these fields
        // reach the amplifier.
        SendCmd(cmd, data);
        // The literal is split because D is a hexadecimal digit and would otherwise be read as
        // part of the escape before it.
        EXPECT_EQ(RecvReply(cmd == "84" ? 5 : 13), QByteArray("\x02"
                                                              "D"));
    }
    sim::Item it;
    ASSERT_TRUE(Amp().GetItem(0, 0x1A, it));
    EXPECT_EQ(it.raw, 5u) << "no width wrote the item";
}

TEST_F(DataItem, WriteThenReadRescalesDecimals) {
    struct Case {
        const char* typed;
        // Counted in units of the item's last decimal. Format 13 has two decimals, so 12P3 is
        // stored as 1230, and 0P125 is 12.5 units, rounded to 13.
        qint32 stored;
        const char* reads;
    } cases[] = {{"12P3", 1230, "12P30"},
                 {"7", 700, "7P00"},
                 {"-1P5", -150, "-1P50"},
                 {"0P125", 13, "0P13"}};
    Start();
    for (auto lang : kLocales) {
        QLocale::setDefault(QLocale(lang));
        for (const Case& c : cases) {
            Amp().SetItem(0, 0x2B, {'1', '3', 0});
            ASSERT_EQ(DataWrite("0", "2B", Sep(c.typed)), 0) << c.typed;
            sim::Item it;
            ASSERT_TRUE(Amp().GetItem(0, 0x2B, it));
            // The item holds 24 bits, so -150 is compared as FFFF6A.
            EXPECT_EQ(it.raw, quint32(c.stored) & 0xFFFFFF) << c.typed;
            QByteArray fmt, digits;
            EXPECT_EQ(DataRead("05", "2B", fmt, digits), Sep(c.reads));
        }
    }
    // The amplifier refuses a value that does not fit after rescaling.
    Amp().SetItem(0, 0x2B, {'1', '5', 0});
    // 900000 fits in 24 bits and is sent, but format 15 has four decimals and 9000000000 does not
    // fit. The refusal comes from the amplifier, hence 0002 and not the 0014 of text stopped
    // beforehand.
    EXPECT_EQ(DataWrite("0", "2B", "900000"), 1);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0002"});
    EXPECT_TRUE(boxes.shown[0].text.endsWith("003")) << "out of range: D";
}

TEST_F(DataItem, UnitReadGoesToTheUnitStation) {
    Start(12, true, {1, 3, 5}, 3);
    Sys().UnitStaNo = "03";
    Link().StaChar = "1";
    Sys().StaNo = 1;
    QByteArray fmt, digits;
    EXPECT_EQ(UnitDataRead("15", "0A", fmt, digits), "3"); // the unit's own station first
    EXPECT_EQ(Sys().ReplyStation, "3");
    EXPECT_EQ(Amp().Log().at(0).station, 3);
    EXPECT_EQ(Link().StaChar, "1") << "the current station is kept";
    EXPECT_EQ(Sys().StaNo, 1);

    // The unit's station goes first, the others follow in order, and "0" stands after the last
    // one.
    ASSERT_EQ(UnitStaListRead(), 0);
    EXPECT_EQ(Sys().UnitStaList[0], "3");
    EXPECT_EQ(Sys().UnitStaList[1], "1"); // axis index 0
    EXPECT_EQ(Sys().UnitStaList[2], "5");
    EXPECT_EQ(Sys().UnitStaList[3], "0");
    EXPECT_EQ(Link().StaChar, "1");

    // Type 13 reads the current station.
    Sys().AmpType = 13;
    Amp().ClearLog();
    EXPECT_FALSE(UnitDataRead("05", "01", fmt, digits).isEmpty());
    EXPECT_EQ(Amp().Log().at(0).station, 1);
    // Reading the current station also empties the reply station, which held 3 after the first
    // read.
    EXPECT_EQ(Sys().ReplyStation, "");
}

TEST(DataText, DecimalPointAndRanges) {
    for (auto lang : kLocales) {
        QLocale::setDefault(QLocale(lang));
        struct Ins {
            const char* in;
            int n;
            const char* out;
        } ins[] = {{"-5", 3, "-0P05"},  {"123", 3, "1P23"}, {"0", 2, "0P0"},
                   {"0", 1, "0P"},      {"5", 1, "5P"},     {"-123", 3, "-1P23"},
                   {"-12", 3, "-0P12"}, {"7", 4, "0P007"}};
        for (const Ins& c : ins)
            EXPECT_EQ(DecPointIns(c.in, c.n), Sep(c.out)) << c.in << " " << c.n;
    }
    // The ranges below are written with a point, and no fixture puts the locale back for this
    // test.
    QLocale::setDefault(QLocale::c());
    struct Range {
        // Two format characters and six value digits: 10FFFF9C is format 10 with FFFF9C, which is
        // -100.
        const char* value;
        // Lower and upper limit, where a minus may lead the number. With h at the end the digits
        // are compared one by one: AB0D fails 0010 since its third digit 0 is below 1, although
        // the number is larger.
        const char* range;
        int out;
    } ranges[] = {
        {"10FFFF9B", "-100-100", 1},   // -101
        {"10FFFF9C", "-100-100", 0},   // -100
        {"13000064", "-1.00-1.00", 0}, // 1.00
        {"13000065", "-1.00-1.00", 1}, {"13FFFF9C", "-1.00-1.00", 0},
        {"B0000200", "0-100", 1}, // odd hexadecimal F1 is decimal here
        {"0000ABCD", "0000-FFFFh", 0}, {"0001ABCD", "0000-FFFFh", 1},
        {"0000AB0D", "0010-FFFFh", 1}, // position by position
        {"0100ABCD", "0000-0000h", 0}, // blanking items are not checked
    };
    for (const Range& c : ranges)
        EXPECT_EQ(ParaToHex(c.value, c.range), c.out) << c.value << " " << c.range;
    // A range without a separator, or a value too short for format and digits, raises instead of
    // returning 1.
    EXPECT_THROW(ParaToHex("10000001", "100"), RunError);
    EXPECT_THROW(ParaToHex("100", "0-1"), RunError);
}

TEST(DataText, HexConversions) {
    struct Case {
        const char* hex;
        // An empty result marks input that is no hexadecimal number of at most eight digits; empty
        // input counts as 0.
        const char* val;
    } cases[] = {{"FFFF", "65535"},          {"1A", "26"}, {"1a", "26"}, {"80000000", "2147483648"},
                 {"FFFFFFFF", "4294967295"}, {"", "0"},    {"1G", ""},   {"123456789", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(HexToVal(c.hex), c.val) << c.hex;
    EXPECT_EQ(Hex2(0), "00");
    EXPECT_EQ(Hex2(10), "0A");
    // Two digits are the least width, not a limit: 300 keeps its three.
    EXPECT_EQ(Hex2(300), "12C");
    EXPECT_EQ(Hex2(QStringLiteral("300")), "12C");
    EXPECT_EQ(Hex2(-1), "FFFFFFFF");
}

} // namespace
