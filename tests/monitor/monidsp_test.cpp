// The status monitor against the simulated amplifier: items, units and
// values per type, the clear, the shared failure flag, closing during a
// tick, the unit station of the multi-axis types, damaged definition files,
// and the value decoding.
#include "link/checks.h"
#include "link/link.h"
#include "monifixture.h"
#include "monitor/detinf_frm.h"
#include "monitor/monicommon.h"
#include "monitor/monidsp_frm.h"

#include "platform/helpviewer.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

using namespace sslink;
using monitor::monidsp_frm;

namespace {

// Expected text with "." standing for the locale's separator.
QString Loc(const char* t) {
    return QString::fromLatin1(t).replace('.', LocaleSep());
}

// Decodes a fixed-layout reply. The fifth character sets the decimal point: 0 gives none, 1 a
// point with nothing after it, 3 two decimals. A 1 in the sixth asks for the eight value
// characters as they stand instead of a number. In .A  30FFFFFFFB.00 the value FFFFFFFB is -5 as a
// signed 32-bit number, and two decimals make it -0.05; 310000ABCD keeps its hexadecimal digits
// and just gets the point, 0000AB.CD.
TEST(MoniValueDecode, RepliesToDisplayText) {
    struct Case {
        const char* reply; // positions 1-17 with "." for STX/ETX and sum
        const char* text;
    } cases[] = {
        {".A  00FFFFFFFF.00", "-1"},         {".A  000000FFFF.00", "65535"},
        {".A  0000008000.00", "32768"},      {".A  0080000000.00", "-2147483648"},
        {".A  007FFFFFFF.00", "2147483647"}, {".A  300000000A.00", "0.10"},
        {".A  30FFFFFFFB.00", "-0.05"},      {".A  3000000000.00", "0.00"},
        {".A  300000007B.00", "1.23"},       {".A  100000000C.00", "12."},
        {".A  010000ABCD.00", "0000ABCD"},   {".A  310000ABCD.00", "0000AB.CD"},
        {".AXY0000000010.00", "16"},       // positions 3 and 4 are not read
        {".A  000000XYZW.00", "0000XYZW"}, // no number: shown as it came
    };
    for (const Case& c : cases)
        EXPECT_EQ(monitor::MoniValueDecode(c.reply), Loc(c.text)) << c.reply;
}

// The separator comes from the default locale at the time of the call, so a German default must
// give a comma in both functions.
TEST(MoniValueDecode, CommaLocale) {
    // Holds the default locale of the process. It has to be put back at the end, or later tests
    // would compare against comma texts; the EXPECT checks between do not leave the function, so
    // the restore is reached.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(monitor::MoniValueDecode(".A  30FFFFFFFB.00"), "-0,05");
    EXPECT_EQ(monitor::ExtraValueText(9, 123), "12,3");
    QLocale::setDefault(saved);
}

// Type 9 counts in tenths and drops zeros on both sides of the point: 123 is 12.3, 120 is 12. with
// a bare point, 5 is .5 and 0 leaves the point alone. Types 5, 6 and 7 show the plain integer.
TEST(MoniValueDecode, ExtraValue) {
    struct Case {
        int type;
        quint32 v;
        const char* text;
    } cases[] = {{9, 0, "."}, {9, 5, ".5"},        {9, 120, "12."}, {9, 123, "12.3"},
                 {5, 0, "0"}, {6, 65535, "65535"}, {7, 12, "12"}};
    for (const Case& c : cases)
        EXPECT_EQ(monitor::ExtraValueText(c.type, c.v), Loc(c.text)) << c.type << " " << c.v;
}

class StatusMonitor : public testsupport::MoniFixture {
  protected:
    // Opens the page and checks that it stayed open without a message and that its poll timer
    // runs. The log is cleared last, so Requests() afterwards holds what the ticks and clicks of
    // the test sent and not the reads of the opening. Tests that expect the page to close call
    // OpenForm directly.
    QPointer<monidsp_frm> Open() {
        QPointer<monidsp_frm> w = testsupport::OpenForm<monidsp_frm>("monidsp_frm");
        EXPECT_TRUE(w);
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
        if (w) {
            Settle();
            // Settle runs deferred deletes, so a page that closed itself while loading may be gone
            // here although the pointer was set a line earlier.
            if (w) {
                EXPECT_TRUE(w->Timer1->isActive());
                EXPECT_EQ(w->Timer1->interval(), platform::TimerMs(100));
            }
        }
        Amp().ClearLog();
        return w;
    }
    // Writes one byte of the amplifier's memory through the link.
    void PokeByte(const QByteArray& address, int byte) {
        // The byte goes out as two hexadecimal digits, so 7 is sent as 07. The reply has to be
        // taken here, or it would be read as the answer to the next request. A failed ASSERT
        // leaves just this helper, and the calling test runs on.
        SendCmd("86", "00" + address + "00" + QByteArray::number(byte, 16).rightJustified(2, '0'));
        ASSERT_EQ(RecvReply(5).size(), 5);
    }
    // Counts the named rows from the top down to the first empty name. The bound is tested before
    // the label is read, so a full page of 18 rows does not index past the array.
    static int Shown(const monidsp_frm& w) {
        int n = 0;
        while (n < 18 && !w.Label1[size_t(n)]->text().isEmpty())
            ++n;
        return n;
    }
};

TEST_F(StatusMonitor, ItemsAndValuesPerType) {
    struct Case {
        int type;
        int rows;          // rows shown, the extra value included
        const char* first; // name of row 0
        int row;           // a row to check the unit of
        const char* unit;
    } cases[] = {
        {2, 16, "Feedback pulses (cumulative)", 4, "r/min"},
        {10, 16, "Feedback pulses (cumulative)", 10, "V"},
        {1, 15, "Feedback pulses (cumulative)", 14, "m/sec"},
        {3, 8, "Current position", 5, "inch"},
        {8, 9, "Current position", 6, "inch/min"},
        {5, 13, "Feedback pulses (cumulative)", 12, "count"},
        {12, 16, "Feedback pulses (cumulative)", 0, "pulse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Each case starts from a fresh program and simulator, so that units, counts and values of
        // the type before do not carry over.
        TearDown();
        StartType(c.type);
        const int sta = c.type == 12 ? 1 : 0;
        // The page reads its unit cells while it opens, so both are written before Open(). The
        // expected texts are entry 1 of the fixture's unit lists: m/sec for type 1, inch for type
        // 3 and inch/min for type 8.
        PokeByte("20001E56", 0x01); // type 1: speed unit 1
        PokeByte("20001E08", 0x10); // types 3 and 8: length unit 1
        // Item 4 gets FFFFFA24, which is -1500 in 32 bits, so the later check also proves that the
        // sign survives.
        Amp().SetMoniValue(sta, 4, quint32(-1500));
        Amp().SetMoniExtra(0, 7);
        auto w = Open();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), "Status Monitor");
        EXPECT_EQ(Shown(*w), c.rows);
        EXPECT_EQ(w->Label1[0]->text(), c.first);
        EXPECT_EQ(w->Label3[size_t(c.row)]->text(), c.unit);
        testsupport::Ticks(w->Timer1);
        ASSERT_TRUE(w);
        // Goes over all 18 rows, not just the listed ones, so a value or frame left below the last
        // item is noticed too.
        for (int r = 0; r < 18; ++r) {
            EXPECT_EQ(w->Label2[size_t(r)]->text().isEmpty(), r >= c.rows) << r;
            // A value box only where a value is shown.
            EXPECT_EQ(w->Label2[size_t(r)]->frameShape() != QFrame::NoFrame, r < c.rows) << r;
        }
        if (c.type != 3 && c.type != 8) {
            EXPECT_EQ(w->Label2[4]->text(), "-1500");
        }
        if (c.type == 5) {
            EXPECT_EQ(w->Label2[12]->text(), "7");
        }
        // One value request per polled item, from data number 80 up.
        const QStringList req = Requests();
        // The last row of type 5 is the extra value, which has its own request outside the run
        // from 80. Its 13 rows therefore give 12 polled items, 09/80 to 09/8B.
        const int polled = c.type == 5 ? c.rows - 1 : c.rows;
        // At least this many, since the extra value or a further tick can add requests. The ASSERT
        // also guards the index below.
        ASSERT_GE(req.size(), polled);
        EXPECT_EQ(req.first(), "09/80");
        EXPECT_EQ(req[polled - 1], "09/" + QString::number(0x80 + polled - 1, 16).toUpper());
        EXPECT_TRUE(boxes.shown.isEmpty());
    }
}

// The page has 18 rows. A count of 19 does not fit, and neither does 18 on type 5, where the extra
// value makes it 19; both end in message 0039. A count of 0 is valid: the page stays open with an
// empty list, or on type 5 with the extra value alone, asked with 09/F0.
TEST_F(StatusMonitor, ItemCountEdges) {
    struct Case {
        int type, count;
        int rows; // -1: the page closes
        QStringList requests;
    } cases[] = {
        {2, 0, 0, {}},
        {5, 0, 1, {"09/F0"}},
        {2, 19, -1, {}},
        {5, 18, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 100 + c.count);
        TearDown();
        StartType(c.type);
        boxes.shown.clear();
        Amp().SetMoniCount(0, c.count);
        Amp().SetMoniExtra(0, 42);
        QPointer<monidsp_frm> w = testsupport::OpenForm<monidsp_frm>("monidsp_frm");
        Settle();
        if (c.rows < 0) {
            EXPECT_FALSE(w);
            EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
            continue;
        }
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->Timer1->isActive());
        EXPECT_EQ(Shown(*w), c.rows);
        Amp().ClearLog();
        testsupport::Ticks(w->Timer1);
        EXPECT_EQ(Requests(), c.requests);
        if (c.rows == 1) {
            EXPECT_EQ(w->Label2[0]->text(), "42");
        }
    }
}

// The unit cell is asked again for each row that needs it, not kept from the row before: eight
// equal reads for type 3 and four for type 8. Type 1 needs one read and type 2 none.
TEST_F(StatusMonitor, UnitCellReadOncePerListedRow) {
    struct Case {
        int type;
        QStringList cells; // memory reads of the activation, in order
    } cases[] = {
        {8, QStringList(4, "06/0020001E08")},
        {3, QStringList(8, "06/0020001E08")},
        {1, {"06/0020001E56"}},
        {2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TearDown();
        StartType(c.type);
        QPointer<monidsp_frm> w = testsupport::OpenForm<monidsp_frm>("monidsp_frm");
        Settle();
        ASSERT_TRUE(w);
        QStringList cells;
        // The log still holds the count read of the opening, so the memory reads are picked out by
        // their command.
        for (const QString& r : Requests())
            if (r.startsWith("06/"))
                cells << r;
        EXPECT_EQ(cells, c.cells);
    }
}

TEST_F(StatusMonitor, FailedUnitReadClosesWithoutTheSharedFlag) {
    StartType(3);
    // The count read passes; the first memory read meets silence.
    Amp().PushFault({sim::FaultKind::None}, 1);
    // The count of 4 lets repeats of the same request meet silence as well, so the read fails for
    // good.
    Amp().PushFault({sim::FaultKind::Silence}, 4);
    QPointer<monidsp_frm> w = testsupport::OpenForm<monidsp_frm>("monidsp_frm");
    Settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0001"});
    // A failure while opening concerns this page alone. A failure in a tick sets the flag to -1
    // instead, see SilenceSetsTheSharedFlagAndCloses.
    EXPECT_EQ(Sys().CommErrFlag, 0);
}

TEST_F(StatusMonitor, UnitIndexOutsideItsTable) {
    StartType(1);
    PokeByte("20001E56", 0x07); // speed unit 7: the table has three
    QPointer<monidsp_frm> w = testsupport::OpenForm<monidsp_frm>("monidsp_frm");
    Settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
}

TEST_F(StatusMonitor, ValuesFollowTheMotor) {
    StartType(2);
    auto w = Open();
    Amp().SetMotorSpeed(0, 1200);
    testsupport::Ticks(w->Timer1);
    const qint64 before = w->Label2[0]->text().toLongLong();
    // At 1200 r/min the motor makes 20 turns a second, so 30 ms add about 0.6 of a turn to the
    // cumulative pulses, enough for a strictly larger count.
    QTest::qWait(30);
    testsupport::Ticks(w->Timer1);
    EXPECT_GT(w->Label2[0]->text().toLongLong(), before);
    EXPECT_EQ(w->Label2[5]->text(), "1200");
}

TEST_F(StatusMonitor, ClearSendsItsFramePerItem) {
    StartType(4);
    Amp().SetMoniValue(0, 0, 123456);
    auto w = Open();
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(w->Label2[0]->text(), "123456");
    Amp().ClearLog();
    w->Command1[1]->click();
    const QStringList req = Requests();
    // Sixteen items with two frames each: the value request that names the item, then the clear.
    // The order within a pair matters, because the clear frame carries no item number.
    ASSERT_EQ(req.size(), 32);
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(req[2 * r], "09/" + QString::number(0x80 + r, 16).toUpper());
        EXPECT_EQ(req[2 * r + 1], "89/001EA5");
    }
    EXPECT_EQ(Amp().MoniClears(0), 16);
    // The clear itself is not taken as proof of the display; the zero is read back by the next
    // poll.
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(w->Label2[0]->text(), "0");
}

TEST_F(StatusMonitor, SilenceSetsTheSharedFlagAndCloses) {
    StartType(2);
    auto w = Open();
    Amp().PushFault({sim::FaultKind::Silence}, 4);
    testsupport::Ticks(w->Timer1);
    Settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0001"});
    EXPECT_EQ(Sys().CommErrFlag, -1);
}

TEST_F(StatusMonitor, SharedFlagAndHold) {
    StartType(2);
    auto w = Open();
    Sys().MoniHold = 1;
    testsupport::Ticks(w->Timer1);
    EXPECT_TRUE(Requests().isEmpty()) << "a hold sends nothing";
    // The close button works at once while the hold lasts.
    w->Command1[2]->click();
    Settle();
    EXPECT_FALSE(w);

    Sys().MoniHold = 0;
    auto w2 = Open();
    // With the flag already set, as another page's failure would leave it, the next tick closes
    // the page before it sends anything.
    Sys().CommErrFlag = -1;
    testsupport::Ticks(w2->Timer1);
    Settle();
    EXPECT_FALSE(w2);
    EXPECT_TRUE(Requests().isEmpty());
}

TEST_F(StatusMonitor, CloseDuringATickWaitsForTheReply) {
    StartType(2);
    auto w = Open();
    {
        // Presses the close button while the tick waits for its first reply. The page takes that
        // reply and then closes, so 09/80 is the sole request and 09/81 does not follow. The block
        // ends the hook before the checks.
        testsupport::AtFirstWait closer([w] {
            if (w)
                w->Command1[2]->click();
        });
        testsupport::Ticks(w->Timer1);
        Settle();
    }
    EXPECT_FALSE(w);
    EXPECT_EQ(Requests(), QStringList{"09/80"});
    EXPECT_EQ(Sys().CommErrFlag, 0);
}

TEST_F(StatusMonitor, UnitStationOfTheMultiAxisTypes) {
    StartType(13); // current station 1, a servo station
    auto w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(Shown(*w), 16);
    // The station becomes the unit (station 0 on type 13).
    Link().StaChar = "0";
    Sys().StaNo = 0;
    // This tick meets the changed station and the page swaps its 16 servo items for the unit's 6.
    // The values are checked after one more tick.
    testsupport::Ticks(w->Timer1);
    ASSERT_TRUE(w);
    Settle();
    EXPECT_EQ(Shown(*w), 6);
    EXPECT_EQ(w->Label1[0]->text(), "Main circuit voltage");
    EXPECT_EQ(w->Label3[2]->text(), "degC");
    testsupport::Ticks(w->Timer1);
    EXPECT_FALSE(w->Command1[1]->isEnabled()) << "no clear at the unit";
    EXPECT_FALSE(w->Label2[0]->text().isEmpty());
    EXPECT_TRUE(w->Label2[6]->text().isEmpty());
}

// Counterpart of the unit station test: on type 10 a new station character does not rebuild the
// list, and the poll still asks its 16 items.
TEST_F(StatusMonitor, OtherTypesKeepTheirItemsOnAStationChange) {
    StartType(10);
    auto w = Open();
    Link().StaChar = "2";
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(Shown(*w), 16);
    EXPECT_EQ(Requests().size(), 16);
}

// The short record has 44 characters before the line end. It and a missing file both lead to
// message 0039 and a closed page; empty bytes in the table stand for the missing file.
TEST_F(StatusMonitor, DamagedDefinitionFileGivesMessageAndCloses) {
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"short", QByteArray("001Feedback pulses") + QByteArray(26, ' ') + "\r\n"},
        {"missing", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        StartType(2);
        boxes.shown.clear();
        if (c.bytes.isEmpty())
            QFile::remove(folder.File("mond0200.dat"));
        else
            folder.Write("mond0200.dat", c.bytes);
        QPointer<monidsp_frm> w = testsupport::OpenForm<monidsp_frm>("monidsp_frm");
        Settle();
        EXPECT_FALSE(w);
        EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
    }
}

TEST_F(StatusMonitor, HelpOpensTheMonitorHelp) {
    StartType(2);
    auto w = Open();
    QString title;
    // Set before the click, so that it fires whether the help window holds the click or leaves it
    // to Settle. The ASSERT inside leaves just the lambda; the title then stays empty and the
    // check below fails.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<monitor::detinf_frm*>(platform::WindowFind("detinf_frm"));
        ASSERT_TRUE(d);
        title = d->windowTitle();
        d->close();
    });
    w->Command1[0]->click();
    Settle();
    EXPECT_EQ(title, "Monitor Help");
    EXPECT_TRUE(w->Timer1->isActive()) << "the poll goes on after the help";
}

TEST_F(StatusMonitor, HelpContextOfTheNewerTypes) {
    StartType(12); // servo station 1; the unit is station 3
    QByteArray page = "<html><body>";
    // Two topics with 300 lines after each, so they lie far apart and the scroll position tells
    // which one was opened. Topic 602 stands lower than 600, hence the larger value expected for
    // the unit.
    for (int context : {600, 602}) {
        page += "<p><a name=\"" + QByteArray::number(context) + "\">Topic</a></p>";
        for (int i = 0; i < 300; ++i)
            page += "<p>line</p>";
    }
    folder.Write("help12.htm", page + "</body></html>");
    Sys().HelpFile = "help12.htm";
    auto w = Open();
    w->Command1[0]->click();
    ASSERT_TRUE(platform::HelpBrowser());
    const int servo = platform::HelpBrowser()->verticalScrollBar()->value();
    // The unit station's page shows the unit's topic.
    testsupport::CloseBox(w);
    Settle();
    Link().StaChar = "3";
    Sys().StaNo = 3;
    w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Label1[0]->text(), "Main circuit voltage");
    w->Command1[0]->click();
    EXPECT_GT(platform::HelpBrowser()->verticalScrollBar()->value(), servo);
    EXPECT_TRUE(boxes.shown.isEmpty());
    // The help browser outlives the page, so it is reset here to keep it from reaching the next
    // test.
    platform::HelpViewerReset();
}

} // namespace
