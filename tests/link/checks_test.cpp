// Checks of typed text, the tuning range check, the separator conversions
// and the character-counting text functions.
#include "link/checks.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/runerror.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace sslink;

namespace {

// Sets the default locale for one test and restores the C locale after it.
struct LocaleGuard {
    explicit LocaleGuard(QLocale::Language l) { QLocale::setDefault(QLocale(l)); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

TEST(Checks, CharacterClassTable) {
    using Fn = int (*)(const QString&, int);
    struct Case {
        const char* name;
        Fn fn;
        const char* text;
        int n;
        int refused;
    } cases[] = {
        {"digits", ChkDigits, "0123456789", 10, 0},
        {"digits", ChkDigits, "12a", 3, 1},
        {"digits only first n", ChkDigits, "12a", 2, 0},
        {"digits n past the text", ChkDigits, "12", 3, 1},
        {"digits empty", ChkDigits, "", 0, 0},
        {"alnum", ChkAlnum, "Az09", 4, 0},
        {"alnum blank", ChkAlnum, "A B", 3, 1},
        {"alnum underscore", ChkAlnum, "A_B", 3, 1},
        {"signed", ChkSignedDigits, "-5", 2, 0},
        {"signed minus alone", ChkSignedDigits, "-", 1, 1},
        {"signed minus last", ChkSignedDigits, "5-", 2, 1},
        {"signed two minus", ChkSignedDigits, "--5", 3, 1},
        {"hex", ChkHexText, "1A2F", 4, 0},
        {"hex lower case", ChkHexText, "1a2f", 4, 1},
        {"hex minus", ChkHexText, "-1", 2, 1},
        // Characters below "F" that are no digits would go into the frame.
        {"hex point", ChkHexText, "1.2", 3, 1},
        {"hex colon", ChkHexText, "12:3", 4, 1},
        {"hex control character", ChkHexText, "1\x03", 2, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fn(QString::fromLatin1(c.text), c.n), c.refused)
            << c.name << " '" << c.text << "'";
}

TEST(Checks, NumberAndCharacterRanges) {
    struct Case {
        const char* text;
        qint32 min, max;
        int refused;
    } nums[] = {
        {"", 0, 10, 0}, // the empty text is 0
        {"", 1, 10, 1},
        {"12a", 0, 100, 1},
        {"0012", 1, 20, 0},
        {"21", 1, 20, 1},
        {"99999999999999999999", 0, 2147483647, 1}, // no overflow into range
        {"-1", -5, 5, 1},                           // plain digits only
    };
    for (const auto& c : nums)
        EXPECT_EQ(ChkNumRange(c.text, c.min, c.max), c.refused) << c.text;

    EXPECT_EQ(ChkCharRange("000000", "00FFFF", "00ABCD"), 0);
    EXPECT_EQ(ChkCharRange("000000", "00FFFF", "01ABCD"), 1);
    EXPECT_EQ(ChkCharRange("0", "9", "12"), 1) << "limits shorter than the text";
}

class TunRange : public ::testing::Test {
protected:
    void SetUp() override {
        Sys().Reset();
        Link().SysPath = folder.Path();
        Sys().TunTbl.resize(14);
        Sys().TunTbl[5] = {"105", "0", "500"};
        Sys().TunTbl[8] = {"108", "0,1", "20,0"}; // limits in the locale's form
        Sys().TunTbl[12] = {"112", "-5", "5"};
    }
    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter boxes;
    LocaleGuard de{QLocale::German};
};

TEST_F(TunRange, AcceptsOrShowsTheRange) {
    struct Case {
        int entry;
        const char* text;
        bool ok;
    } cases[] = {
        {5, "250", true},   {5, "500", true},     {5, "501", false},
        {5, "12,5", false}, // not plain digits
        {5, "", false},     {5, "abc", false},    {8, "12,5", true},
        {8, "0,05", false}, {8, "1e1", true},     {12, "-5", true},
        {12, "-6", false},  {12, "1.000", false}, // no thousands
    };
    for (const Case& c : cases) {
        boxes.shown.clear();
        EXPECT_EQ(ChkTunRange(c.entry, c.text), c.ok) << c.entry << " " << c.text;
        EXPECT_EQ(boxes.Numbers(), c.ok ? QStringList() : QStringList{"9300"}) << c.text;
    }
    boxes.shown.clear();
    ChkTunRange(8, "99");
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.endsWith("108 : ( 0,1 - 20,0 )"))
        << boxes.shown[0].text.toStdString();
    EXPECT_EQ(boxes.shown[0].style, 0);
}

TEST_F(TunRange, EntryOutsideTheTableRaises) {
    EXPECT_THROW(ChkTunRange(14, "1"), RunError);
    EXPECT_THROW(ChkTunRange(0, "1"), RunError);
}

// The numbers the windows fill into their entries (the simulation's VG2,
// resonance frequency, torque and load ratio, the tuning ratios, the
// inertia monitor's sampling time) in the form those entries' checks take
// back, in every locale: before, some showed the locale's group separator
// ("2,000") or an exponent ("4e-05") and their own OK refused them.
TEST_F(TunRange, EntryNumbersPassTheEntriesChecks) {
    Sys().TunTbl[6] = {"106", "0", "99999"};  // whole digits only
    Sys().TunTbl[12] = {"112", "0", "99999"}; // the locale's decimals
    struct Case {
        const char* place;
        double value;
        int decimals;
        const char* c; // as C shows it; other locales put their separator in
    } cases[] = {
        {"VG2", 1500, 0, "1500"},
        {"resonance frequency", 2000, 0, "2000"},
        {"torque limit", 300, 0, "300"},
        {"load ratio", 0.00001, -1, "0.00001"},
        {"load ratio", 250.5, -1, "250.5"},
        {"tuning ratio", 12345.64, 1, "12345.6"},
        {"tuning ratio", 0, 1, "0.0"},
        {"tuning ratio", -0.0, 1, "0.0"},
    };
    for (const QLocale::Language lang : {QLocale::C, QLocale::English, QLocale::German}) {
        QLocale::setDefault(QLocale(lang));
        const QString sep = QLocale().decimalPoint();
        for (const Case& k : cases) {
            SCOPED_TRACE(QLocale().name().toStdString() + " " + k.place);
            const QString t = EntryNumber(k.value, k.decimals);
            EXPECT_EQ(t, QString::fromLatin1(k.c).replace(u'.', sep));
            if (k.decimals == 0) {
                EXPECT_EQ(ChkNumRange(t, 0, 99999), 0);
                EXPECT_TRUE(ChkTunRange(6, t));
            } else {
                EXPECT_TRUE(ChkTunRange(12, t));
            }
        }
        // A single-precision value shows its own digits, not its double's.
        EXPECT_EQ(EntryNumber(0.2f), QString("0.2").replace(u'.', sep));
        EXPECT_EQ(EntryNumber(0.00004f), QString("0.00004").replace(u'.', sep));
        EXPECT_TRUE(ChkTunRange(12, EntryNumber(0.00004f)));
    }
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
}

TEST(Conversions, SeparatorScans) {
    struct Case {
        const char* in;
        const char* dot;
    } cases[] = {
        {"12,5", "12.5"}, {",", ","}, {",,", ".,"}, {"1,2,3", "1.2.3"}, {"1,,2", "1.,2"}, {"", ""},
    };
    for (const Case& c : cases) {
        QString t = c.in;
        EXPECT_EQ(CommaToDot(t), c.dot) << c.in;
        EXPECT_EQ(t, c.dot) << "the argument changes too";
    }
    LocaleGuard de(QLocale::German);
    QString t = "12.5";
    DotToLocal(t);
    EXPECT_EQ(t, "12,5");
    t = ".";
    DotToLocal(t);
    EXPECT_EQ(t, ".");
}

TEST(Conversions, CharacterFunctions) {
    const QString t = QString::fromUtf8("Ab\u00e9cd\u00e9");
    EXPECT_EQ(JLen(t), 6);
    EXPECT_EQ(JLeft(t, 3), QString::fromUtf8("Ab\u00e9"));
    EXPECT_EQ(JMid(t, 3, 2), QString::fromUtf8("\u00e9c"));
    EXPECT_EQ(JMid(t, 4, 0), QString::fromUtf8("cd\u00e9"));
    EXPECT_EQ(JInStr(1, t, QString::fromUtf8("\u00e9")), 3);
    EXPECT_EQ(JInStr(4, t, QString::fromUtf8("\u00e9")), 6);
    EXPECT_EQ(JInStr(1, t, "x"), 0);
    EXPECT_EQ(JInStr(9, t, "A"), 0);
}

} // namespace
