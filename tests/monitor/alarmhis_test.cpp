// The alarm-history window against the simulated amplifier: the requests of
// each kind of type, the grid they fill, the clear and the link failures.
#include "monifixture.h"
#include "monitor/alarmhis_frm.h"

#include <QTableWidget>
#include <QTimer>

using namespace sslink;
using monitor::alarmhis_frm;

namespace {

class AlarmHis : public testsupport::MoniFixture {
  protected:
    QPointer<alarmhis_frm> Open() {
        QPointer<alarmhis_frm> w = testsupport::OpenForm<alarmhis_frm>("alarmhis_frm");
        if (w) {
            Settle();
        }
        return w;
    }
    // A history of three entries: an alarm, an empty entry, an alarm at the
    // highest count of hours (the top bit of the hours is no count).
    void SeedHistory(quint32 lastHours = 0x7FFFFFFFu) {
        Amp().SetHistory(Sys().StaNo, {{0x10, 0x12C, 0x05}, {0, 0, 0}, {0x10, lastHours, 0x0A}});
    }
    QStringList RowCells(alarmhis_frm* w, int row) {
        QStringList out;
        for (int c = 0; c < 5; ++c)
            out << w->Cell(row, c);
        return out;
    }
};

TEST_F(AlarmHis, RequestsAndGridByType) {
    struct Case {
        int type;
        QStringList requests;
        QStringList row1, row3;
    } cases[] = {
        {2,
         {"33/10", "33/20", "33/11", "33/12", "33/22", "33/13", "33/14", "33/15", "33/16", "33/17",
          "33/18", "33/19"},
         {"0", "AL.10", "Undervoltage", "300", "0"},
         {"2", "AL.10", "Undervoltage", "2147483647", "0"}},
        {4,
         {"33/00", "33/10", "33/11", "33/12"},
         {"0", "AL.10", "Undervoltage", "", ""},
         {"2", "AL.10", "Undervoltage", "", ""}},
        {12,
         {"33/00", "33/10", "33/40", "33/20", "33/11", "33/41", "33/12", "33/42", "33/22"},
         {"0", "AL.10", "Undervoltage", "300", "5"},
         {"2", "AL.10", "Undervoltage", "2147483647", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TearDown();
        StartType(c.type);
        SeedHistory();
        auto w = Open();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), "Alarm History");
        // The opening's reading, and the first tick's when the opening
        // outlasted the timer's period (a loaded machine).
        EXPECT_EQ(PollRound(Requests(), int(c.requests.size())), c.requests);
        EXPECT_TRUE(w->Timer1->interval() == platform::TimerMs(5000));
        EXPECT_TRUE(Sys().AlarmWinOpen);
        EXPECT_EQ(RowCells(w, 0), QStringList({"No.", "Alarm No.", "Name", "Hours", "Detail"}));
        EXPECT_EQ(RowCells(w, 1), c.row1);
        EXPECT_EQ(RowCells(w, 2), QStringList({"1", "No alarm", "", "", ""}));
        EXPECT_EQ(RowCells(w, 3), c.row3);
        EXPECT_GE(w->Grid1->rowCount(), c.type == 2 ? 11 : 7) << "every entry read has its row";
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(',').toStdString();
    }
}

TEST_F(AlarmHis, ClearAfterConfirmation) {
    StartType(5);
    SeedHistory();
    auto w = Open();
    ASSERT_TRUE(w);
    Amp().ClearLog();
    boxes.Answer(platform::IdCancel);
    w->Command1[0]->click();
    EXPECT_TRUE(Requests().isEmpty()) << "nothing is sent after Cancel";
    EXPECT_EQ(boxes.Numbers(), QStringList({"0037"}));
    EXPECT_EQ(boxes.shown[0].style, 49);

    boxes.Answer(platform::IdOk);
    w->Command1[0]->click();
    EXPECT_EQ(Requests(), QStringList({"B3/001EA5"}));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Cell(1, 1).trimmed(), "AL.10") << "the grid waits for the next tick";
    testsupport::Ticks(w->Timer1);
    ASSERT_TRUE(w);
    EXPECT_EQ(RowCells(w, 1), QStringList({"0", "No alarm", "", "", ""}));
    EXPECT_EQ(RowCells(w, 3), QStringList({"2", "No alarm", "", "", ""}));
}

TEST_F(AlarmHis, LinkFailures) {
    // At activation: the window goes, CommErrFlag keeps its value.
    StartType(5);
    Amp().PushFault({sim::FaultKind::Silence}, 4);
    auto w = testsupport::OpenForm<alarmhis_frm>("alarmhis_frm");
    Settle();
    EXPECT_FALSE(w && w->isVisible());
    EXPECT_EQ(Sys().CommErrFlag, 0);

    // During a tick: the other polling windows are told to go as well.
    TearDown();
    StartType(5);
    boxes.shown.clear();
    w = Open();
    ASSERT_TRUE(w);
    Amp().PushFault({sim::FaultKind::Silence}, 4);
    testsupport::Ticks(w->Timer1);
    Settle();
    EXPECT_FALSE(w && w->isVisible());
    EXPECT_EQ(Sys().CommErrFlag, -1);

    // Another window met a link error: the next tick closes without a request.
    TearDown();
    StartType(5);
    w = Open();
    ASSERT_TRUE(w);
    Amp().ClearLog();
    Sys().CommErrFlag = -1;
    testsupport::Ticks(w->Timer1);
    Settle();
    EXPECT_FALSE(w && w->isVisible());
    EXPECT_TRUE(Requests().isEmpty());
}

TEST_F(AlarmHis, RunErrorsOfTheReadGiveMessageAndClose) {
    auto rec = [](const char* code, const char* count) {
        return (QByteArray(code).leftJustified(3, ' ') + QByteArray(count).leftJustified(2, ' ') +
                QByteArray("AL.x").leftJustified(9, ' ') +
                QByteArray("Name").leftJustified(23, ' ') + QByteArray(90, ' ') + "\r\n");
    };
    struct Case {
        const char* name;
        QByteArray file; // empty: no file; "shipped": the folder's own
        quint32 lastHours = 0x7FFFFFFFu;
    } cases[] = {// A signed 32-bit count of hours: the top bit ends the read.
                 {"hours with the top bit set", "shipped", 0x80000000u},
                 {"lines past the end", rec("10", "05")},
                 {"no file", QByteArray()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        StartType(5);
        boxes.shown.clear();
        if (c.file.isEmpty())
            QFile::remove(folder.File("alm050.dat"));
        else if (c.file != "shipped")
            folder.Write("alm050.dat", c.file);
        SeedHistory(c.lastHours);
        auto w = testsupport::OpenForm<alarmhis_frm>("alarmhis_frm");
        Settle();
        EXPECT_FALSE(w && w->isVisible());
        EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
        EXPECT_EQ(Sys().CommErrFlag, 0) << "a closing window leaves the flag alone";
    }
}

} // namespace
