// The rules of the parameter pages without a window: block skip range,
// the range rule, entry adjustment, write field.
#include "link/globals.h"
#include "link/link.h"
#include "link/runerror.h"
#include "params/pararules.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

using namespace ssparams;

// The default locale belongs to the whole process, so a test that changes it must undo that even
// when an assertion returns early. The destructor sets the C locale, not the one found before, so
// an inner guard that ends would also cancel an outer one.
struct LocaleGuard {
    explicit LocaleGuard(QLocale l) { QLocale::setDefault(l); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

// The row count must match exactly: type 1 with the first setting skips 20 to 64 at 80 rows and
// nothing at 81. Kind 0 comes with From 1 and To 0, an empty range, and is also the answer for an
// unknown setting text such as "1234".
TEST(ParaRules, BlockSkipByTypeSettingAndRowCount) {
    const QString b1 = BlockSetting1(), b2 = BlockSetting2();
    struct Case {
        int type;
        QString shown;
        int rows, kind, from, to;
    } cases[] = {
        {1, b1, 80, 1, 20, 64}, {1, b1, 81, 0, 1, 0},  {1, b2, 48, 2, 0, 18},
        {2, b1, 48, 1, 12, 39}, {2, b2, 48, 2, 0, 39}, {3, b1, 80, 1, 21, 64},
        {3, b1, 79, 0, 1, 0},   {8, b2, 48, 2, 0, 19}, {3, "1234", 80, 0, 1, 0},
        {10, b2, 64, 0, 1, 0},  {4, b1, 80, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " " + c.shown.toStdString() + " rows " +
                     std::to_string(c.rows));
        const SkipRange s = BlockSkip(c.type, c.shown, c.rows);
        EXPECT_EQ(s.Kind, c.kind);
        EXPECT_EQ(s.From, c.from);
        EXPECT_EQ(s.To, c.to);
    }
    // The block parameter itself is never left out.
    for (int t : {1, 2, 3, 8}) {
        // The ranges above stop right beside the block parameter: for type 1 that is 19, between 0
        // to 18 and 20 to 64.
        EXPECT_FALSE(BlockSkip(t, b2, 80).Skips(BlockParaNo(t))) << t;
    }
}

TEST(ParaRules, BlockParameterPerType) {
    // Indexed by type. Entry 0 is a filler, and entry 9 is not compared because the loop passes
    // over that type.
    const int expect[16] = {0, 19, 40, 20, 12, 19, 40, 19, 20, 19, 19, 40, 19, 19, 19, 19};
    for (int t = 1; t <= 15; ++t) {
        if (t == 9)
            continue;
        EXPECT_EQ(BlockParaNo(t), expect[t]) << t;
    }
}

TEST(ParaRules, ShownNumber) {
    // Both the blanks and the letters after the digits are dropped.
    EXPECT_EQ(ShownNo(1, " 12NS "), "12");
    EXPECT_EQ(ShownNo(10, "12    "), "12");
}

// Builds a record with blank-padded fields, the number to 6 characters and the range to 13. The
// bounds stand unpadded in the list given beside the record.
ParaDefRec Def(const char* no, const char* range) {
    return {QString::fromLatin1(no).leftJustified(6), QStringLiteral("name"), QString(),
            QString::fromLatin1(range).leftJustified(13), QStringLiteral("0")};
}

// A value judged by the amplifier's definition: form, bounds of every range
// that may apply, and no more places than the range shows.
TEST(ParaRules, ValuesAreJudgedByTheDefinition) {
    const ParaDef inertia{Def("9", "0.0-300.0"), {"0.0-300.0"}};
    const ParaDef gain{Def("5", "1-1000"), {"1-1000"}};
    const ParaDef word{Def("3", "0000-00FFh"), {"0000-00FFh"}};
    // With two ranges a value must fit both: 101 lies within 1-1000 but is refused because of
    // 0-100.
    const ParaDef both{Def("4NP", "1-1000"), {"1-1000", "0-100"}};
    // A nonzero `off` lifts the bounds but not the form: 300.1 then passes 0.0-300.0, while 7.05
    // still fails for its second decimal place. Without a definition nothing is taken, even with
    // the bounds lifted.
    const struct {
        const ParaDef* def;
        const char* value;
        int off;
        bool takes;
    } cases[] = {
        {&inertia, "7.0", 0, true},    {&inertia, "7", 0, true},
        {&inertia, "7.05", 0, false},  {&inertia, "7.05", 1, false}, // places, whatever the bounds
        {&inertia, "300.1", 0, false}, {&inertia, "300.1", 1, true},
        {&gain, "1000", 0, true},      {&gain, "5000", 0, false},
        {&gain, "5.0", 0, false},      {&gain, "5.", 0, false},
        {&word, "00FF", 0, true},      {&word, "FFFF", 0, false},
        {&word, "00.1", 1, false},     {&both, "100", 0, true},
        {&both, "101", 0, false},      {nullptr, "1", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + (c.def ? " " + c.def->Ranges.join(',').toStdString()
                                                   : std::string(" no definition")));
        EXPECT_EQ(ParaDefTakes(c.value, c.def, c.off), c.takes);
        EXPECT_EQ(ParaValueTakes(c.value, c.def, c.off, "10", c.value), c.takes);
    }
    // A parameter whose display blanks digits is taken only as shown.
    EXPECT_TRUE(ParaValueTakes("12", &word, 0, "02", "12"));
    EXPECT_FALSE(ParaValueTakes("13", &word, 0, "02", "12"));
    // Matching the shown text is not enough by itself; a definition is still needed.
    EXPECT_FALSE(ParaValueTakes("12", nullptr, 0, "02", "12"));
}

// Hexadecimal entries are not compared as whole numbers. Each digit must lie between the digits of
// the two bounds at its place, so 0019 fails 0001-0114h because 9 is above 4, though 19h is less
// than 114h. In a decimal range a leading minus belongs to the lower bound: -10.00--1.00 runs from
// -10.00 to -1.00.
TEST(ParaRules, RangeRuleOfTypedValues) {
    struct Case {
        const char* entry;
        const char* range;
        int off;
        int valid;
    } cases[] = {
        // Hexadecimal: digit by digit against the bounds.
        {"0012", "0001-FFFFh", 0, 1},
        {"0010", "0001-FFFFh", 0, 0}, // last digit below the minimum's
        {"1G", "0001-FFFFh", 0, 0},
        {"00:1", "0000-FFFFh", 0, 0}, // only 0-9 and A-F go into a frame
        {"0120", "0001-0114h", 0, 0},
        {"0104", "0001-0114h", 0, 1},
        {"0019", "0001-0114h", 0, 0},
        {"0019", "0001-0114h", 1, 1},
        {"01", "0001-0114h", 0, 1}, // shorter than the bounds: leading digits only
        {"00011", "0001-0114h", 0, 0},
        // Decimal.
        {"-501", "-500-500", 0, 0},
        {"-500", "-500-500", 0, 1},
        {"500", "-500-500", 0, 1},
        {"+5", "-500-500", 0, 0},
        {" 5", "-500-500", 0, 0},
        {"007", "-500-500", 0, 1},
        {"-5.00", "-10.00--1.00", 0, 1},
        {"-0.50", "-10.00--1.00", 0, 0},
        {"-10.01", "-10.00--1.00", 0, 0},
        {"9999", "0-100", 1, 1},
        {"9A", "0-100", 1, 0},
        {"1.2.3", "0-100", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParaRangeRule(c.entry, c.range, c.off), c.valid)
            << c.entry << " in " << c.range << " off " << c.off;
}

TEST(ParaRules, RangeRuleFaultsShowTheErrorOnlyInTheSharedCheck) {
    testsupport::TempSysFolder folder;
    sslink::Link().SysPath = folder.Path();
    testsupport::ScriptedPresenter msgs;
    struct Case {
        const char* entry;
        const char* range;
    } cases[] = {{".", "0-100"}, {"5", "0100"}, {"00011", "0001-0114h"}};
    for (const Case& c : cases) {
        msgs.shown.clear();
        // Starts at zero so that a nonzero value can come only from the call. The rule itself
        // reports through this pointer and stays silent; ParaInputChk turns the same fault into
        // one message.
        int fault = 0;
        EXPECT_EQ(ParaRangeRule(c.entry, c.range, 0, &fault), 0) << c.entry;
        EXPECT_NE(fault, 0) << c.entry;
        EXPECT_TRUE(msgs.shown.isEmpty());
        EXPECT_EQ(ParaInputChk(c.entry, c.range, 0), 0);
        EXPECT_EQ(msgs.Numbers(), QStringList{"0039"}) << c.entry;
    }
}

// The row's present cell sets the form. A hexadecimal entry is put in capitals, then filled with
// zeros or cut to the cell's length, unless the row is special. A decimal entry gets the cell's
// places, with extra ones dropped: 2.345 becomes 2.34. Places typed for a cell that has none are
// refused and the text is left as typed, while "x" passes through as "X", not refused here.
TEST(ParaRules, EntryAdjustedToTheRow) {
    struct Case {
        const char* entry;
        const char* cell;
        const char* range;
        bool special;
        const char* out;
        bool refused;
    } cases[] = {
        {"12", "1F00", "0001-FFFFh", false, "0012", false},
        {"12345", "1F00", "0001-FFFFh", false, "1234", false},
        {"ab", "1F00", "0001-FFFFh", false, "00AB", false},
        {"12", "1F00", "0001-FFFFh", true, "12", false},
        {"2.345", "1.50", "0.00-10.00", false, "2.34", false},
        {"3", "1.50", "0.00-10.00", false, "3.00", false},
        {"-.5", "1.50", "-9.00-10.00", false, "-0.50", false},
        {"x", "1.50", "0.00-10.00", false, "X", false},
        {"1.5", "15", "0-100", false, "1.5", true},
        {"007", "0", "-500-500", false, "007", false},
    };
    for (const Case& c : cases) {
        bool refused = false;
        EXPECT_EQ(ParaEntryAdjust(c.entry, c.cell, c.range, c.special, refused), c.out)
            << c.entry << " for " << c.cell;
        EXPECT_EQ(refused, c.refused) << c.entry;
    }
}

TEST(ParaRules, EntryAdjustedWithTheLocaleSeparator) {
    // Must stand before the calls, which take the decimal comma from the default locale. The field
    // written for 1,50 equals the one for 1.50, so the separator does not reach the frame.
    LocaleGuard de(QLocale(QLocale::German));
    bool refused = false;
    EXPECT_EQ(ParaEntryAdjust("2,345", "1,50", "0,00-10,00", false, refused), "2,34");
    EXPECT_EQ(ParaRangeRule("2,34", "0,00-10,00", 0), 1);
    EXPECT_EQ(ParaRangeRule("12,34", "0,00-10,00", 0), 0);
    EXPECT_EQ(ParaWriteField(7, '0', "1,50", "13"), "0703000096");
}

// The field is the number in two hexadecimal digits, the mode, the second character of the format,
// and six digits of data. 1.50 loses its point and becomes 150, or 000096; -0.01 becomes -1, or
// FFFFFF. Decimal data is a signed 24-bit value, hence the limits 8388607 and -8388608. Number 256
// needs a third digit and gives no field.
TEST(ParaRules, WriteDataField) {
    struct Case {
        int no;
        char mode;
        const char* value;
        const char* format;
        const char* field;
    } cases[] = {
        {7, '0', "1.50", "13", "0703000096"},
        {7, '0', "-0.01", "13", "0703FFFFFF"},
        {10, '1', "1234", "10", "0A100004D2"},
        {10, '0', "-1", "10", "0A00FFFFFF"},
        {31, '0', "0012", "00", "1F00000012"},
        {31, '0', "12", "01", "1F01FFFF12"},
        {31, '0', "1 2A", "01", "1F01FF1F2A"}, // blanks stand for "F" digits
        {255, '0', "007", "10", "FF00000007"},
        {0, '0', "8388607", "10", "00007FFFFF"},
        {0, '0', "-8388608", "10", "0000800000"},
        // Text that does not fit the parameter gives no field.
        {0, '0', "8388608", "10", ""},
        {0, '0', "1A", "10", ""},
        {0, '0', "00:1", "00", ""},
        {0, '0', "1000000", "00", ""},
        {256, '0', "1", "10", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParaWriteField(c.no, c.mode, c.value, c.format), QByteArray(c.field)) << c.value;
    }
}

TEST(ParaRules, ParadefRecordOfTheType) {
    testsupport::TempSysFolder folder;
    // Line n serves type n. A field left blank reads as an empty string, and a type beyond the
    // last line raises RunError instead of returning defaults.
    folder.Write("paradef.dat", "47       \r\n63 16    \r\n5  1  200\r\n");
    EXPECT_EQ(ParadefRead(folder.Path(), 1).InitCount, 47);
    const ParadefRec r = ParadefRead(folder.Path(), 2);
    EXPECT_EQ(r.InitCount, 63);
    EXPECT_EQ(r.Special[0], "16");
    EXPECT_EQ(r.Special[1], "");
    EXPECT_EQ(ParadefRead(folder.Path(), 3).Special[1], "200");
    EXPECT_THROW(ParadefRead(folder.Path(), 4), sslink::RunError);
}

} // namespace
