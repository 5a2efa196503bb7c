// The unit list against a simulated unit with three axes: type names,
// stations, states, motors and software versions in the grid, the state
// refresh, failed reads; and the motor-name lookup by code and resolution.
#include "link/globals.h"
#include "link/link.h"
#include "monifixture.h"
#include "monitor/mottype.h"
#include "monitor/unitlst_frm.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace sslink;
using monitor::unitlst_frm;

namespace {

class MotType : public ::testing::Test {
  protected:
    testsupport::TempSysFolder folder;
};

TEST_F(MotType, NameByResolution) {
    struct Case {
        const char* code;
        quint32 resolution;
        bool found;
        const char* name;
    } cases[] = {
        {"10300000", 4000, true, "HM10-3 (4k)"},
        {"10300000", 8192, true, "HM10-3 (8k)"},
        {"10300000", 16384, true, "HM10-3 (16k)"},
        {"10300000", 131072, true, "HM10-3A"},
        {"10300000", 262144, true, "HM10-3A"}, // 131072 or more
        {"10500000", 10000, true, "HM10-5 (10k)"},
        {"10300000", 10000, true, ""},          // the first record of the code counts
        {"10300000", 2048, false, ""},          // no field for this resolution
        {"71500000", 131072, true, "HM71-15A"}, // the last record
        {"99900000", 131072, false, ""},
        {"1030000", 131072, false, ""},         // compared whole
    };
    for (const Case& c : cases) {
        QString name = "unchanged";
        EXPECT_EQ(monitor::MotTypeName(folder.Path(), c.code, c.resolution, name), c.found)
            << c.code << " " << c.resolution;
        if (c.found) {
            EXPECT_EQ(name, c.name) << c.code << " " << c.resolution;
        }
    }
    QFile::remove(folder.File("mottyp.dat"));
    QString name;
    EXPECT_FALSE(monitor::MotTypeName(folder.Path(), "10300000", 131072, name));
}

class UnitList : public testsupport::MoniFixture {
  protected:
    QPointer<unitlst_frm> Open() {
        QPointer<unitlst_frm> w = testsupport::OpenForm<unitlst_frm>("unitlst_frm");
        Settle();
        return w;
    }
    static QStringList Column(const unitlst_frm& w, int c) {
        QStringList l;
        for (int r = 0; r < 11; ++r)
            l << w.Cell(r, c).trimmed();
        return l;
    }
};

TEST_F(UnitList, GridOfTheUnitAndItsAxes) {
    StartType(12); // unit at station 3; axes 1 to 3 at stations 0, 1, 2
    Amp().SetAdditionalUnit(true);
    Amp().SetUnitInfo(0, {"105000", 10000, {}, {}});
    Amp().SetUnitInfo(1, {"000000", 0, {}, {}});
    Amp().SetUnitInfo(2, {"103000", 0x80000000, {}, "AXIS SW B9.99"}); // unsigned: 131072 or more
    Amp().SetAlarm(2, 0x2A);
    auto w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Unit List");
    EXPECT_EQ(Column(*w, 0), QStringList({"Position", "Unit", "Axis No.1", "Axis No.2", "Axis No.3",
                                          "Axis No.4", "Axis No.5", "Axis No.6", "Axis No.7",
                                          "Axis No.8", "Extra unit"}));
    EXPECT_EQ(Column(*w, 1).mid(1), QStringList({"MU-0C UNIT", "SV-AXIS 400W", "SV-AXIS 400W",
                                                 "SV-AXIS 400W", "", "", "", "", "",
                                                 "EX-IO 32/16"}));
    EXPECT_EQ(Column(*w, 2).mid(1), QStringList({"3", "0", "1", "2", "", "", "", "", "", "-"}));
    EXPECT_EQ(Column(*w, 3).mid(1, 4), QStringList({"RD", "RD", "RD", "2A"}));
    EXPECT_EQ(Column(*w, 4).mid(1), QStringList({"-", "HM10-5 (10k)", "No motor", "HM10-3A",
                                                 "", "", "", "", "", "-"}));
    EXPECT_EQ(Column(*w, 5).mid(1, 4),
              QStringList({"UNIT SW A1.20", "AXIS SW B3.04", "AXIS SW B3.04", "AXIS SW B9.99"}));
    EXPECT_EQ(w->MSFlexGrid1->item(1, 2)->background().color(), QColor(255, 255, 192));
    EXPECT_EQ(w->MSFlexGrid1->item(2, 2)->background().style(), Qt::NoBrush);
    // A motor without code sends no resolution request.
    int resolutionReads = 0;
    for (const sim::LogEntry& e : Amp().Log())
        resolutionReads += e.cmd == "0B" && e.data == "11";
    EXPECT_EQ(resolutionReads, 2);
    EXPECT_EQ(Link().StaChar, "0") << "the configured station (stafix.dat) is current again";
    ASSERT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), platform::TimerMs(50));
    boxes.shown.clear();

    // The refresh reads the states only, all at the unit (axis n: 20 + n).
    Amp().SetAlarm(2, 0);
    Amp().SetMotorSpeed(0, 100);
    Amp().ClearLog();
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(StationRequests(), QStringList({"3:0B/20", "3:0B/21", "3:0B/22", "3:0B/23"}));
    EXPECT_EQ(Column(*w, 3).mid(1, 4), QStringList({"RD", "RN", "RD", "RD"}));
    // A failed refresh read shows the read error and the window stays.
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'C', 0}, 4 * 3);
    testsupport::Ticks(w->Timer1);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Cell(2, 3), "Read error");
    EXPECT_TRUE(w->Timer1->isActive()) << "the refresh goes on once the message is answered";
}

TEST_F(UnitList, Type13AddsTheAxisStationToTheStateRequest) {
    StartType(13); // unit at station 0, axes at stations 1 to 3
    auto w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(Column(*w, 2).mid(1, 4), QStringList({"0", "1", "2", "3"}));
    Amp().ClearLog();
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(StationRequests(), QStringList({"0:0B/20", "0:0B/21", "0:0B/22", "0:0B/23"}));
    EXPECT_EQ(Column(*w, 1)[10], "") << "no additional unit";
}

TEST_F(UnitList, FailedReadOfTheFirstActivationClosesAfterTheList) {
    StartType(13);
    // The axis list (map and three stations) and the unit's type name are
    // read, then axis 1's type name fails.
    Amp().PushFault({}, 4 + 1);
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'B', 0}, 4);
    QPointer<unitlst_frm> w = testsupport::OpenForm<unitlst_frm>("unitlst_frm");
    EXPECT_TRUE(boxes.Numbers().contains("0002"));
    int names = 0;
    for (const sim::LogEntry& e : Amp().Log())
        names += e.cmd == "0B" && e.data == "00";
    EXPECT_EQ(names, 1 + 4 + 2) << "the list goes on to its end";
    Settle();
    EXPECT_FALSE(w);
}

} // namespace
