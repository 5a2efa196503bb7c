// The simulation's rules that need no window: the motor file, the two-mass
// model, the scaled speed gain, the pattern ranges, the channel file and
// the scale limits of the graph.
#include "link/link.h"
#include "simulation/simcore.h"
#include "sysfolder.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

using namespace simulation;

// MotorFind takes no path: it looks in the folder held by the shared link state, so the test
// points that state at a temporary copy first. The return value has three meanings: 1 for a motor
// found, 0 for a name without data, -1 when the data file is gone.
TEST(SimMotorFile, LooksMotorsUpByNameOrEitherHalfOfAPair) {
    testsupport::TempSysFolder folder;
    sslink::Link().SysPath = folder.Path();
    struct Row {
        const char* wanted;
        int found;
        const char* name;
    } rows[] = {
        {"SMA40", 1, "SMA40"},
        {"  SMA40  ", 1, "SMA40"},
        {"SM-A10/SMA10", 1, "SMA10"}, // the analyser's form: second half in the file
        {"SMA20/unknown", 1, "SMA20"},
        {"SMX99", 0, ""},             // offered by the motor list, no data
        {"", 0, ""},
    };
    for (const Row& r : rows) {
        QString line, last;
        // The name sits in the first 12 columns of the returned line. For an unknown motor that
        // part must be blank, while the second output is filled either way.
        EXPECT_EQ(MotorFind(QString::fromLatin1(r.wanted), line, last), r.found) << r.wanted;
        EXPECT_EQ(line.left(12).trimmed(), QString::fromLatin1(r.name)) << r.wanted;
        EXPECT_FALSE(last.isEmpty());
    }
    QString line, last;
    double jm = 0, rated = 0, mx = 0;
    ASSERT_EQ(MotorFind(QStringLiteral("SMB75"), line, last), 1);
    // The values are cut out of the line by column position, so a change to the file's column
    // layout breaks these reads even when the lookup still succeeds.
    ASSERT_TRUE(MotCol(line, 60, 68, jm));
    ASSERT_TRUE(MotCol(line, 100, 105, rated));
    ASSERT_TRUE(MotCol(line, 106, 111, mx));
    EXPECT_DOUBLE_EQ(jm, 0.00012);
    EXPECT_EQ(rated, 3000);
    EXPECT_EQ(mx, 5000);
    // Both default motors have data.
    for (int type : {10, 15})
        EXPECT_EQ(MotorFind(DefaultMotor(type), line, last), 1) << type;
    // This has to come last, since the lookups above read the same file. The missing file must
    // give -1, not the 0 of an unknown name.
    QFile::remove(folder.File(QStringLiteral("MotCnst.dat")));
    EXPECT_EQ(MotorFind(QStringLiteral("SMA40"), line, last), -1);
}

// Inertias are multiples of the motor's own, jm. Up to a ratio of 5 the motor stays 1 and the load
// takes the ratio; above that the total 1 + u is split 1 to 4. For 5.5 the total is 6.5, giving
// 1.3 and 5.2. A ratio of 0 still leaves a load of 0.01.
TEST(SimTwoMass, SplitsTheInertiaAndMeetsTheResonance) {
    const double jm = 0.000037;
    struct Row {
        float u;
        float jmot, jload;
    } rows[] = {{0, 1, 0.01f}, {3, 1, 3}, {5, 1, 5}, {5.5f, 1.3f, 5.2f}, {2.5f, 1, 2.5f}, {300, 60.2f, 240.8f}};
    for (const Row& r : rows) {
        // The stiffness starts at -1 so that the 0 expected for a ratio of 0 must really be
        // written by the call.
        float a = 0, b = 0, k = -1;
        TwoMass(r.u, 150, jm, a, b, k);
        EXPECT_FLOAT_EQ(a, r.jmot) << r.u;
        EXPECT_FLOAT_EQ(b, r.jload) << r.u;
        if (r.u == 0) {
            EXPECT_EQ(k, 0);
            continue;
        }
        // The two masses on the spring resonate at the frequency entered.
        const double f = std::sqrt(k * (1 / (a * jm) + 1 / (b * jm))) / (2 * M_PI);
        EXPECT_NEAR(f, 150, 150 * 1e-6) << r.u;
    }
}

// Exact halves go to the even neighbour: 10 / 4 = 2.5 gives 2, but 14 / 4 = 3.5 gives 4. A
// quotient too large for the result, such as 100 / 0.001 = 100000, is refused, and so is a zero
// divisor.
TEST(SimScaledGain, RoundsHalvesToEvenAndRefusesOverflow) {
    struct Row {
        double vg2, divisor;
        bool ok;
        int out;
    } rows[] = {{10, 4, true, 2},     {14, 4, true, 4},         {902, 4, true, 226},
                {10, 1.01, true, 10}, {817, 1, true, 817},      {70000, 1, false, 0},
                {817, 0, false, 0},   {100, 1e-3, false, 0}};
    for (const Row& r : rows) {
        int out = -1;
        EXPECT_EQ(ScaledGain(r.vg2, r.divisor, out), r.ok) << r.vg2 << "/" << r.divisor;
        // The output counts only when the call accepts; on refusal no value is promised.
        if (r.ok) {
            EXPECT_EQ(out, r.out) << r.vg2 << "/" << r.divisor;
        }
    }
}

// Boxes 0 to 4 stop at 100000, and 1 and 3 also refuse zero. Box 5 is bounded by the last
// argument, here 4500, and boxes 6 and 7 by the speed text. Only plain digits pass, so a sign, a
// decimal point or a leading blank is refused. Box 8 lies outside the eight and is not checked.
TEST(SimPattern, RangeRulesOfTheEightBoxes) {
    struct Row {
        int box;
        const char* text;
        // The speed arrives as text, and an empty one leaves no room: 100 in box 6 is then
        // refused, just as it is against 99.
        const char* speed;
        int refused;
    } rows[] = {
        {0, "0", "2000", 0},      {0, "", "2000", 0},        {0, "100000", "2000", 0},
        {0, "100001", "2000", 1}, {1, "0", "2000", 1},       {1, "", "2000", 1},
        {1, "1", "2000", 0},      {3, "0", "2000", 1},       {2, "", "2000", 0},
        {4, "100000", "2000", 0}, {0, "-1", "2000", 1},      {0, "1.5", "2000", 1},
        {0, " 1", "2000", 1},     {5, "4500", "2000", 0},    {5, "4501", "2000", 1},
        {5, "0", "2000", 0},      {6, "2000", "2000", 0},    {6, "2001", "2000", 1},
        {7, "2001", "2000", 1},   {6, "100", "99", 1},       {6, "100", "", 1},
        {8, "x", "", 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(PatternRule(r.box, QString::fromLatin1(r.text), QString::fromLatin1(r.speed), 4500),
                  r.refused)
            << r.box << " '" << r.text << "'";
}

// Entries out of range are pulled to the nearest limit and accepted, and empty counts as 0, so it
// becomes 1. Text that is not a whole number is refused.
TEST(SimScales, TimeAndAmplitudeLimits) {
    struct Row {
        const char* text;
        // With samples present, the smallest time per division is the last value over 32767,
        // rounded up: 32767 still allows 1, while 32768 needs 2. A larger entry such as 50 stands.
        bool samples;
        double last;
        bool ok;
        const char* out;
    } x[] = {
        {"10", true, 500000, true, "16"}, // 500000 / 32767 = 15 remainder 8495
        {"50", true, 500000, true, "50"},
        {"12a", false, 0, false, ""},
        {"0", false, 0, true, "1"},
        {"", false, 0, true, "1"},
        {"99999999", false, 0, true, "9999999"},
        {"1", true, 32767, true, "1"},
        {"1", true, 32768, true, "2"},
    };
    for (const auto& r : x) {
        QString out;
        EXPECT_EQ(XDivAccept(QString::fromLatin1(r.text), r.samples, r.last, out), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(out.toStdString(), r.out) << r.text;
        }
    }
    struct YRow {
        const char* text;
        bool ok;
        const char* out;
    } y[] = {{"200000", true, "130000"}, {"0", true, "1"}, {"", true, "1"},
             {"2.5", false, ""},         {"500", true, "500"}};
    for (const auto& r : y) {
        QString out;
        EXPECT_EQ(YDivAccept(QString::fromLatin1(r.text), out), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(out.toStdString(), r.out) << r.text;
        }
    }
}

TEST(SimChannelFile, ReadsTheSuppliedFileAndStopsAtADamagedLine) {
    testsupport::TempSysFolder folder;
    SimChannelTable t;
    QString error;
    ASSERT_TRUE(ChannelFileRead(folder.File(QStringLiteral("Msiminf.dat")), t, error));
    // Ids 1 to 4 are the normal channels, 51 to 56 the hidden ones the graph adds on request.
    for (int id : {1, 2, 3, 4, 51, 52, 53, 54, 55, 56})
        EXPECT_FALSE(t[size_t(id)].name.isEmpty()) << id;
    EXPECT_EQ(t[1].unit, "r/min");
    // The default scale must be among the tab-separated choices offered for the channel.
    EXPECT_TRUE(t[1].choices.split('\t').contains(t[1].ydiv));

    // A lone number, a negative id and a blank line each count as damage. A repeated id does not,
    // nor does the line end that closes the file.
    struct Case {
        QByteArray file;
        bool ok;
        int lastGood; // an id read before the damage stays
    } cases[] = {
        {"01 Speed\tr/min\t500\t100\t500\r\n01 Motor speed\tr/min\t200\t200\r\n", true, 1},
        {"01 Speed\tr/min\t500\t100\r\n04 Torque\t%\t50\t50\r\n5\r\n07 Late\tx\t1\t1\r\n", false, 4},
        {"01 Speed\tr/min\t500\t100\r\n-1 Bad\tx\t1\t1\r\n", false, 1},
        {"01 Speed\tr/min\t500\t100\r\n\r\n", false, 1},
    };
    for (const Case& c : cases) {
        folder.Write(QStringLiteral("bad.dat"), c.file);
        const bool ok = ChannelFileRead(folder.File(QStringLiteral("bad.dat")), t, error);
        EXPECT_EQ(ok, c.ok) << c.file.toStdString();
        EXPECT_FALSE(t[size_t(c.lastGood)].name.isEmpty()) << c.file.toStdString();
        // In the second file id 7 comes only after the damaged line, so its empty slot shows that
        // reading stopped there.
        EXPECT_TRUE(t[7].name.isEmpty());
        if (!ok) {
            EXPECT_TRUE(error.contains(QStringLiteral("line"))) << error.toStdString();
        }
    }
    // A later line with the same id replaces the earlier one.
    folder.Write(QStringLiteral("dup.dat"), "01 Speed\tr/min\t500\t100\r\n01 Motor\trpm\t200\t200\r\n");
    ASSERT_TRUE(ChannelFileRead(folder.File(QStringLiteral("dup.dat")), t, error));
    EXPECT_EQ(t[1].name, "Motor");
    EXPECT_EQ(t[1].ydiv, "200");
    EXPECT_FALSE(ChannelFileRead(folder.File(QStringLiteral("none.dat")), t, error));
}
