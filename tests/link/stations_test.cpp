// Station characters, the station selection with its caption rewrite, the
// configured station from "stafix.dat", and axis selection on the units.
#include "link/globals.h"
#include "link/link.h"
#include "link/runerror.h"
#include "link/stations.h"
#include "linkfixture.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QLabel>
#include <QTableWidget>

using namespace sslink;

namespace {

// Sys() and Link() are program-wide objects, so both are reset before a test, and the system path
// points to a temporary folder with its own "stafix.dat".
class Stations : public ::testing::Test {
protected:
    void SetUp() override {
        Sys().Reset();
        Link().Reset();
        Link().SysPath = folder.Path();
        // The six numbers run upward from 1, so the station a type ends up with tells which
        // position was read: type 10 takes the first, type 15 the sixth.
        folder.Write("stafix.dat", "01 02 03 04 05 06\r\n03\r\n");
    }
    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter boxes;
};

TEST_F(Stations, CharactersAndNumbers) {
    // The pairs sit on the edges of the range: digits end at 9, letters begin with A for 10 and
    // end with V for 31. Numbers outside 0 to 31 give an empty character.
    const std::pair<int, const char*> chars[] = {{0, "0"},  {9, "9"}, {10, "A"},
                                                 {31, "V"}, {32, ""}, {-1, ""}};
    for (const auto& [n, c] : chars)
        EXPECT_EQ(StaCharOf(n), c) << n;
    // StaToNum answers with a number as text: "C" is 10 + 2, so "12". Empty text gives "-1", and
    // "-1" comes back as it is.
    const std::pair<const char*, const char*> nums[] = {
        {"", "-1"}, {"7", "7"}, {"C", "12"}, {"-1", "-1"}, {"V", "31"}};
    for (const auto& [t, n] : nums)
        EXPECT_EQ(StaToNum(t), n) << t;
}

// The text passed in decides what the call does. "-1" asks, and is replaced by the station's
// character while StaChar and StaNo stay; empty text makes the station current and stays empty.
// StaIndex follows the station for types 12 and 13, even when asking, and is 0 for type 10.
TEST_F(Stations, SelectOnlyAsksOrMakesCurrent) {
    struct Case {
        int type;
        bool ask;
        int n;
        const char* chr;
        int index;
    } cases[] = {{13, true, 12, "C", 12},
                 {12, false, 12, "C", 12},
                 {10, false, 31, "V", 0},
                 {14, true, 5, "5", 0}};
    for (const Case& c : cases) {
        Sys().AmpType = c.type;
        // No case uses station 2, so a value that was kept can be told from one that was written.
        Link().StaChar = "2";
        Sys().StaNo = 2;
        QString s = c.ask ? "-1" : "";
        StaSelect(s, c.n, 0);
        EXPECT_EQ(s, c.ask ? QString(c.chr) : QString());
        EXPECT_EQ(Link().StaChar, c.ask ? QByteArray("2") : QByteArray(c.chr));
        EXPECT_EQ(Sys().StaNo, c.ask ? 2 : c.n);
        EXPECT_EQ(Sys().StaIndex, c.index);
    }
    QString s;
    EXPECT_THROW(StaSelect(s, 32, 0), RunError);
}

// Each station field once: the station in use, and on the multi-axis types
// the unit's station in the field before it.
TEST_F(Stations, CaptionRewrite) {
    // A unitNo of -1 leaves a single field for the station in use, and a second field is dropped.
    // Otherwise the unit's number goes into the first field and the station into a second one
    // behind the axis text. Letters after the digits are carried into both: "[03S]" with unit 0
    // and station 3 becomes "[00S]    Axis[03S]".
    struct Case {
        const char* before;
        int staNo, unitNo;
        const char* axis;
        const char* after;
    } cases[] = {
        {"Servo  [03]", 5, -1, "", "Servo  [05]"},
        {"Servo  [03]    [03]", 5, -1, "", "Servo  [05]"},
        {"Servo  [03S]  rest", 3, 0, "Axis", "Servo  [00S]    Axis[03S]"},
        {"Servo  [05]    Axis[05]", 7, 2, "Axis", "Servo  [02]    Axis[07]"},
        {"Servo without station", 4, -1, "", "Servo without station"}, // left as it is
        {"Servo [3]", 4, -1, "", "Servo [3]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StaCaptionRewrite(c.before, c.staNo, c.unitNo, c.axis), c.after) << c.before;

    // The same rewrite, reached through StaSelect. Type 13 shows unit 00 although its UnitStaNo is
    // empty here, type 12 shows its UnitStaNo, and type 7 has one field without an axis.
    const struct {
        int type;
        const char* unitSta;
        const char* before;
        int station;
        const char* after;
    } selections[] = {
        {13, "", "Unit  [03]    Axis[03]", 5, "Unit  [00]    Axis[05]"},
        {12, "00", "Unit  [00]    Axis[00]", 1, "Unit  [00]    Axis[01]"},
        {12, "02", "Unit  [02]    Axis[02]", 0, "Unit  [02]    Axis[00]"},
        {7, "", "Line  [00Sta]", 0, "Line  [00Sta]"},
        {7, "", "Line  [00Sta]", 4, "Line  [04Sta]"},
    };
    for (const auto& c : selections) {
        SCOPED_TRACE(c.after);
        Sys().AmpType = c.type;
        Sys().UnitStaNo = c.unitSta;
        Sys().AxisCapText = c.type == 7 ? "" : "Axis";
        Sys().GroupTitle[0] = c.before;
        Sys().CapHold = false;
        QString none;
        StaSelect(none, c.station, 0);
        EXPECT_EQ(Sys().GroupTitle[0], c.after);
        // Asking another station's character leaves the station in use.
        QString ask = "-1";
        StaSelect(ask, 3, 0);
        EXPECT_EQ(Sys().GroupTitle[0], c.after);
        // While CapHold is set, a selection leaves the title alone. `none` is still empty after
        // the first call, so this selects station 6 and does not ask.
        Sys().CapHold = true;
        StaSelect(none, 6, 0);
        EXPECT_EQ(Sys().GroupTitle[0], c.after);
    }
}

TEST_F(Stations, ConfiguredStationByType) {
    // Types 10 to 15 take positions 1 to 6 of the first line. Type 1 gets the second number, the
    // same as type 11.
    const std::pair<int, int> cases[] = {{13, 4}, {11, 2}, {10, 1}, {12, 3},
                                         {14, 5}, {15, 6}, {1, 2}};
    for (const auto& [type, n] : cases) {
        Sys().AmpType = type;
        StaFixSelect();
        EXPECT_EQ(Sys().StaNo, n) << type;
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
    // Type 11 needs the second number: the first file has no number there, the second ends before
    // it, and the null entry removes the file. All three must give the same message.
    for (const char* bad : {"01 xx\r\n", "01\r\n", static_cast<const char*>(nullptr)}) {
        boxes.shown.clear();
        Sys().AmpType = 11;
        // Station 9 does not occur in the file, so finding it afterwards proves that nothing was
        // assigned.
        Sys().StaNo = 9;
        if (bad)
            folder.Write("stafix.dat", bad);
        else
            QFile::remove(folder.File("stafix.dat"));
        StaFixSelect();
        EXPECT_EQ(Sys().StaNo, 9) << "unchanged";
        EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
    }
}

TEST_F(Stations, AxisIndexSelection) {
    Sys().AmpType = 10;
    Sys().AxisStaNo[2] = "7";
    QString none;
    // With 1 as the last argument the number is an axis index, not a station: index 2 holds "7" in
    // AxisStaNo, so station 7 becomes current.
    StaSelect(none, 2, 1);
    EXPECT_EQ(Sys().StaNo, 7);
    StaSelect(none, 3, 1); // absent axis: nothing changes
    EXPECT_EQ(Sys().StaNo, 7);
    EXPECT_EQ(Link().StaChar, "7");
}

TEST_F(Stations, MultiStationGrid) {
    QTableWidget grid(5, 7);
    // Each cell holds its own row and column, so the check below can tell a kept cell from a
    // cleared or marked one.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 7; ++c)
            grid.setItem(r, c, new QTableWidgetItem(QStringLiteral("%1.%2").arg(r).arg(c)));
    Sys().StaParaCount.fill(3);
    StaGridClear(grid, "--");
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 7; ++c) {
            // Rows 2 and below are emptied, and row 1 gets the mark from column 4 on. Row 0 and
            // the first four columns of row 1 keep their text.
            const QString want = r >= 2              ? QString()
                                 : r == 1 && c >= 4 ? QStringLiteral("--")
                                                    : QStringLiteral("%1.%2").arg(r).arg(c);
            EXPECT_EQ(grid.item(r, c)->text(), want) << r << "," << c;
        }
    EXPECT_EQ(Sys().StaParaCount[15], 0);

    QLabel label("old");
    Sys().StaFilePath[1] = "/data/unit5.prm";
    struct Case {
        int col;
        const char* row2;
        const char* shown;
    } cases[] = {{5, "100", "/data/unit5.prm"}, {5, "", ""}, {4, "100", ""}, {2, "100", ""}};
    // The file path belongs to the column less 4, so column 5 shows StaFilePath[1]. It is shown if
    // row 2 of that column holds text; column 4 has no path set and column 2 lies before the
    // station columns. The current row is 0 throughout, so the column alone makes the choice.
    for (const Case& c : cases) {
        grid.item(2, c.col)->setText(c.row2);
        grid.setCurrentCell(0, c.col);
        StaGridLabel(grid, label);
        EXPECT_EQ(label.text(), c.shown) << c.col;
    }
}

class UnitAxes : public testsupport::LinkFixture {
protected:
    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter boxes;
};

TEST_F(UnitAxes, Type12AxisIndexAsksTheUnit) {
    sim::AmpOptions o;
    o.ampType = 12;
    o.stationMode = true;
    // With station 3 as the unit, stations 1 and 5 are left as its axes, which puts station 5 at
    // entry 2.
    o.stations = {1, 3, 5};
    o.unitStation = 3;
    StartLink(o);
    Link().SysPath = folder.Path();
    Sys().Reset();
    Sys().AmpType = 12;
    Sys().UnitStaNo = "03";
    // The unit lists itself first, then its axes: position 2 is the second
    // axis.
    QString none;
    // Entry 0 of the unit's list is the unit itself, entry 2 axis index 1.
    StaSelect(none, 2, 1);
    EXPECT_EQ(Sys().StaNo, 5);
    EXPECT_EQ(Link().StaChar, "5");
    // Every selection by axis reads the list again from the unit station.
    for (const auto& e : Amp().Log())
        EXPECT_EQ(e.station, 3);
    EXPECT_EQ(Amp().FrameCount(), 9);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The first request, "80", fetches the map of axes; then "90" plus the axis index asks the station
// of an axis that is present. Axes 0 and 2 therefore cost "80", "90" and "92". Station 40 fails at
// "90", and no station is stored.
TEST_F(UnitAxes, AxisListFromTheBitMap) {
    struct Case {
        const char* name;
        std::vector<int> axes;
        bool ok;
        QList<QByteArray> data; // data fields sent, all to station 0
        QStringList staNo;      // AxisStaNo 0 to 3 afterwards
    } cases[] = {
        {"axes 0 and 2", {4, -1, 6}, true, {"80", "90", "92"}, {"4", "", "6", ""}},
        {"no axis", {-1}, true, {"80"}, {"", "", "", ""}},
        {"station beyond 31", {40}, false, {"80", "90"}, {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts its own simulated amplifier, so the previous one is taken down here.
        // The framework calls TearDown once more at the end, so it has to stand repeated calls.
        TearDown();
        sim::AmpOptions o;
        o.ampType = 13;
        o.stationMode = true;
        o.stations = {0, 4, 6};
        o.axes = c.axes;
        StartLink(o);
        Link().SysPath = folder.Path();
        Sys().Reset();
        Sys().AmpType = 13;
        // The station in use is 6 while the list is read from station 0; StaChar must be "6" again
        // afterwards, also when the read fails.
        Sys().StaNo = 6;
        Link().StaChar = "6";
        EXPECT_EQ(AxisListRead("00 80", "00 90"), c.ok);
        QList<QByteArray> data;
        for (const auto& e : Amp().Log()) {
            EXPECT_EQ(e.station, 0);
            data << e.data;
        }
        EXPECT_EQ(data, c.data);
        QStringList staNo;
        for (int k = 0; k < 4; ++k)
            staNo << Sys().AxisStaNo[size_t(k)];
        EXPECT_EQ(staNo, c.staNo);
        // The map is taken over before the stations are asked, so axis 0 counts as present even in
        // the case where its station is refused.
        EXPECT_EQ(Sys().AxisPresent[0], c.axes[0] >= 0);
        EXPECT_FALSE(Sys().AxisPresent[1]);
        EXPECT_EQ(Link().StaChar, "6");
    }
}

} // namespace
