// The absolute-encoder data, the load inertia and the analog input offset
// adjustment against the simulated amplifier: reply to display per type,
// the rows each type reads, the guarded scaling, values that follow the
// motor, and polls that fail or are closed midway.
#include "diagfixture.h"
#include "link/checks.h"
#include "link/globals.h"
#include "monitor/absdata_frm.h"
#include "monitor/inertia_frm.h"
#include "monitor/motinf_frm.h"
#include "monitor/name_frm.h"
#include "monitor/poweron_frm.h"
#include "monitor/rotrea_frm.h"
#include "monitor/swnum_frm.h"
#include "monitor/vcauto_frm.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace sslink;
using monitor::absdata_frm;
using monitor::inertia_frm;
using monitor::vcauto_frm;

namespace {

// Pulses in one turn, 2 to the power of 17. A position divided by it gives whole turns, and the
// remainder gives the pulses within the turn.
constexpr qint64 Rev = 131072;

// Expected texts are written with a point; the page shows the separator of the locale. With a
// comma "12.3  times" becomes "12,3  times", while texts without a point stay as they are.
QString EncoderLoc(const char* t) {
    return QString::fromLatin1(t).replace('.', LocaleSep());
}

// Reference values from scaling_ref.py (exact fractions, halves to even).
TEST(EncoderScaling, HalvesToEvenAndGuarded) {
    // The value is v times num over den, rounded to the nearest, a half going to the even
    // neighbour: 5/2 is 2.5 and gives 2, 7/2 is 3.5 and gives 4. A zero denominator or a result
    // outside 32 bits is refused: 2 x 1073741824 is 2147483648, one too many. The product itself
    // may be far wider than 32 bits, as in 32767 x 2147483647, so long as the quotient fits.
    struct Case {
        qint64 num, den, v;
        bool ok;
        qint64 out;
    } cases[] = {
        {1, 2, 5, true, 2},
        {1, 2, 7, true, 4},
        {1, 2, -5, true, -2},
        {1, 2, -7, true, -4},
        {1, 2, 1, true, 0},
        {1, 2, -1, true, 0},
        {3, 2, 1, true, 2},
        {10, 131, 131072, true, 10005},
        {10, 4, 3, true, 8},
        {10, 4, 1, true, 2},
        {-10, 4, 1, true, -2},
        {1, 3, 2, true, 1},
        {2, 3, -1, true, -1},
        {1, 1, 2147483647, true, 2147483647},
        {1, 1, -2147483648, true, -2147483648},
        {2, 1, 1073741824, false, 0},
        {32767, 1, 65537, true, 2147450879},
        {1, 0, 5, false, 0},
        {0, 7, 123, true, 0},
        {32767, -32768, 2147483647, true, -2147418111},
        {-32768, -1, -65536, true, -2147483648},
        {-32768, -1, -65537, false, 0},
    };
    for (const Case& c : cases) {
        qint32 out = 0;
        EXPECT_EQ(monitor::ScaledValue(c.num, c.den, c.v, out), c.ok) << c.num << "/" << c.den << " x " << c.v;
        // On a refusal only the return value counts; what is left in the output is not checked.
        if (c.ok) {
            EXPECT_EQ(out, c.out) << c.num << "/" << c.den << " x " << c.v;
        }
    }
}

class Encoder : public testsupport::DiagFixture {
  protected:
    // Opens the page and lets its timer tick once. The log is cleared in between, so Requests()
    // holds exactly what the one poll sent. If the page did not open the result is null, and
    // callers must check it before use.
    QPointer<absdata_frm> OpenTicked() {
        auto w = Page<absdata_frm>("absdata_frm");
        EXPECT_TRUE(w);
        if (w) {
            Amp().ClearLog();
            testsupport::Ticks(w->Timer1);
        }
        return w;
    }
};

// The types differ in the rows they read and in where these are shown. The two lists of a case run
// in step: the request at position i fills the label at position i. Rows 03 and 04 cross over,
// going to labels 4 and 3.
TEST_F(Encoder, NewerTypesRowsAndLabels) {
    struct Case {
        int type;
        QStringList rows; // data numbers of "4A" in order
        std::vector<int> shown; // Label2 indexes filled (10+k: Label3(k))
    } cases[] = {
        {10, {"00", "01", "02", "03", "04", "05"}, {0, 1, 2, 4, 3, 5}},
        {14, {"00", "01", "02", "03", "04", "05"}, {0, 1, 2, 4, 3, 5}},
        {11, {"00", "01", "02", "03", "05", "06", "07"}, {0, 1, 2, 4, 5, 12, 13}},
        {13, {"00", "01", "02", "03", "05", "06", "07"}, {0, 1, 2, 4, 5, 12, 13}},
        {5, {"00", "01"}, {0, 1}},
        {6, {"00"}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TearDown();
        StartType(c.type);
        SetUp();
        // On the multi-axis types the encoder belongs to an axis, so its data is set at station 1
        // and not at the unit's station 0.
        const int sta = (c.type == 12 || c.type == 13) ? 1 : 0;
        // 3 turns and 100 pulses now, 1 turn and 50 pulses at the home setting.
        Amp().SetEncoder(sta, 3 * Rev + 100, Rev + 50);
        auto w = OpenTicked();
        ASSERT_TRUE(w);
        QStringList want;
        for (const QString& r : c.rows)
            want << "4A/" + r;
        EXPECT_EQ(Requests(), want);
        // Indexed by data number, not by label. Row 0 is the distance from home, (3 turns + 100) -
        // (1 turn + 50) = 2 turns + 50, and row 1 its whole turns. Rows 2 and 3 are turns and
        // pulses now, rows 4 and 5 those at home, and rows 6 and 7 both positions as one number.
        const QString values[] = {QString::number(2 * Rev + 50), "2", "3", "100", "1", "50",
                                  QString::number(3 * Rev + 100), QString::number(Rev + 50)};
        for (size_t i = 0; i < c.shown.size(); ++i) {
            const int at = c.shown[i];
            // Indexes from 10 up stand for the other label array: 12 is Label3[2].
            QLabel* l = at >= 10 ? w->Label3[size_t(at - 10)] : w->Label2[size_t(at)];
            const int row = c.rows[qsizetype(i)].toInt();
            EXPECT_EQ(l->text(), values[row]) << "row " << row;
        }
        // These types do not read row 04, so its label must be disabled and empty and its caption
        // hidden.
        if (c.type == 11 || c.type == 13) {
            EXPECT_FALSE(w->Label2[3]->isEnabled());
            EXPECT_TRUE(w->Label2[3]->text().isEmpty());
            EXPECT_FALSE(w->Label1[4]->isVisible());
        }
        // Only row 00 is read on this type, so the turns must stay blank and not show a zero.
        if (c.type == 6) {
            EXPECT_TRUE(w->Label2[1]->text().isEmpty());
        }
        EXPECT_TRUE(boxes.shown.isEmpty());
    }
}

// The distance from home is a signed 32-bit value: 65535 must not turn into -1, and both ends of
// the range must show in full.
TEST_F(Encoder, ThirtyTwoBitValues) {
    struct Case {
        qint64 fromHome;
        const char* shown;
    } cases[] = {{0xFFFF, "65535"}, {-2, "-2"}, {-2147483648LL, "-2147483648"}, {2147483647, "2147483647"}};
    for (const Case& c : cases) {
        TearDown();
        StartType(10);
        SetUp();
        // Home lies at ten turns, so the present position goes beyond 32 bits in the last row
        // while the distance still fits.
        Amp().SetEncoder(0, 10 * Rev + c.fromHome, 10 * Rev);
        auto w = OpenTicked();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->Label2[0]->text(), c.shown);
    }
}

TEST_F(Encoder, CountsFollowTheMotor) {
    StartType(10);
    Amp().SetEncoder(0, 3 * Rev + 100, Rev);
    auto w = OpenTicked();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Label2[2]->text(), "3");
    // The motor goes from 3 turns and 100 pulses to 5 turns and 110. With home at exactly one turn
    // the distance becomes 4 turns and 110 pulses. The page shows this only after its next tick.
    Move(qint32(2 * Rev + 10));
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(w->Label2[2]->text(), "5");
    EXPECT_EQ(w->Label2[4]->text(), "110");
    EXPECT_EQ(w->Label2[0]->text(), QString::number(4 * Rev + 110));
}

// On these types label 1 shows the distance from home scaled by the gear, num over den, where the
// newer types show turns. The gear is read first, from data numbers that depend on the type. With
// -1/2 and a distance of 5 the result is -2.5, shown as -2.
TEST_F(Encoder, OlderTypesTextsScalingAndMonitorItems) {
    struct Case {
        int type;
        qint16 num, den;
        qint64 fromHome;
        QStringList requests;
        const char* scaled;
    } cases[] = {
        {1, 1, 2, 5, {"4C/04", "4C/05", "4B/21", "4B/22", "4B/23", "4D/0C", "4D/0D"}, "2"},
        {1, 1, 2, 7, {"4C/04", "4C/05", "4B/21", "4B/22", "4B/23", "4D/0C", "4D/0D"}, "4"},
        {3, 10, 131, 131072, {"4C/05", "4C/06", "4B/21", "4B/22", "4B/23", "4D/0C", "4D/0D"}, "10005"},
        {8, -1, 2, 5, {"4C/05", "4C/06", "4B/21", "4B/22", "4B/23", "4D/0C", "4D/0D"}, "-2"},
        // A denominator of 0 and a result beyond 32 bits show nothing.
        {1, 1, 0, 5, {"4C/04", "4C/05", "4B/21", "4B/22", "4B/23", "4D/0C", "4D/0D"}, ""},
        {1, 2, 1, 2000000000, {"4C/04", "4C/05", "4B/21", "4B/22", "4B/23", "4D/0C", "4D/0D"}, ""},
        // Type 2: no scale, its texts ten data numbers lower.
        {2, 1, 1, 5, {"4B/12", "4B/13", "4B/14", "4D/0A", "4D/0B"}, ""},
        // Type 4: no scale and no monitor items; the page goes on.
        {4, 1, 1, 5, {"4B/21", "4B/22", "4B/23"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 1000 + c.den);
        TearDown();
        StartType(c.type);
        SetUp();
        Amp().SetGear(0, c.num, c.den);
        // Home is 4 turns and 7 pulses in each row, and the distance is added to it. The home
        // labels thus stay 4 and 7 whatever the case.
        Amp().SetEncoder(0, 4 * Rev + 7 + c.fromHome, 4 * Rev + 7);
        auto w = OpenTicked();
        ASSERT_TRUE(w);
        EXPECT_EQ(Requests(), c.requests);
        EXPECT_EQ(w->Label2[0]->text(), QString::number(c.fromHome));
        EXPECT_EQ(w->Label2[1]->text(), c.scaled);
        EXPECT_EQ(w->Label2[3]->text(), "4"); // home: multi-turn data
        EXPECT_EQ(w->Label2[5]->text(), "7"); // and one-turn position
        if (c.type != 4) {
            // Whole turns of the present position, the rest dropped: a distance of 131072 from
            // home gives 5.
            EXPECT_EQ(w->Label2[2]->text(), QString::number((4 * Rev + 7 + c.fromHome) / Rev));
        } else {
            // Type 4 sends no 4D requests, the source of the present turns on the other older
            // types, so the label stays empty.
            EXPECT_TRUE(w->Label2[2]->text().isEmpty());
        }
        EXPECT_TRUE(w->Timer1->interval() == platform::TimerMs(100));
        EXPECT_TRUE(boxes.shown.isEmpty());
    }
}

TEST_F(Encoder, HiddenKeyShowsTheHiddenNotes) {
    StartType(11);
    auto w = Page<absdata_frm>("absdata_frm");
    ASSERT_TRUE(w);
    const QString caption = w->Label1[3]->text();
    EXPECT_FALSE(w->Label1[18]->isVisible());
    // The key is pressed twice on purpose: the second press must leave the notes visible and must
    // not add another " *" to the caption.
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(w, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(w->Label1[18]->isVisible());
    EXPECT_TRUE(w->Label1[4]->isVisible());
    EXPECT_EQ(w->Label1[3]->text(), caption + " *") << "appended once";
}

// A failed poll closes the page on both families, but the shared flag is set to -1 only for the
// newer type; on the older one it stays 0.
TEST_F(Encoder, LinkErrorsNewerTypesSetTheSharedFlag) {
    struct Case {
        int type;
        int flag;
    } cases[] = {{10, -1}, {2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TearDown();
        StartType(c.type);
        SetUp();
        auto w = Page<absdata_frm>("absdata_frm");
        ASSERT_TRUE(w);
        Amp().PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
        testsupport::Ticks(w->Timer1);
        Settle();
        EXPECT_FALSE(w);
        EXPECT_EQ(Sys().CommErrFlag, c.flag);
        EXPECT_TRUE(Help().isEnabled());
    }
}

class Inertia : public testsupport::DiagFixture {};

// The words are unsigned: FFFF shows as 65535, not -1. The sixth is the ratio in tenths, so 123
// shows as 12.3 and FFFF as 6553.5.
TEST_F(Inertia, WordsToDisplay) {
    struct Case {
        std::array<quint16, 6> words;
        std::array<const char*, 5> items;
        const char* ratio;
    } cases[] = {
        {{100, 300, 400, 250, 95, 123}, {"100", "300", "400", "250", "95"}, "12.3  times"},
        {{0xFFFF, 0, 1, 2, 3, 0}, {"65535", "0", "1", "2", "3"}, "0.0  times"},
        {{1, 1, 1, 1, 1, 0xFFFF}, {"1", "1", "1", "1", "1"}, "6553.5  times"},
    };
    for (const Case& c : cases) {
        TearDown();
        StartType(10);
        SetUp();
        Amp().SetInertiaWords(0, c.words);
        auto w = Page<inertia_frm>("inertia_frm");
        ASSERT_TRUE(w);
        Amp().ClearLog();
        testsupport::Ticks(w->Timer1);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(w->Label5[i]->text(), c.items[i]);
            EXPECT_FALSE(w->Label4[i]->text().isEmpty());
        }
        EXPECT_EQ(w->Label2->text(), EncoderLoc(c.ratio));
        // Row 3's data number 0A: one hexadecimal digit each.
        EXPECT_EQ(Requests(), (QStringList{"3F/A", "3F/B", "3F/C", "3F/D", "3F/E", "3F/F"}));
        EXPECT_FALSE(Help().isEnabled());
    }
}

TEST_F(Inertia, EstimateMovesWhileTheMotorChangesSpeed) {
    StartType(10);
    auto w = Page<inertia_frm>("inertia_frm");
    ASSERT_TRUE(w);
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(w->Label2->text(), EncoderLoc("1.0  times")) << "the amplifier starts from 1";
    EXPECT_EQ(w->Label5[4]->text(), "0");
    // The estimate changes only while the motor speeds up or slows down, so a move of two turns
    // has to come before the next tick.
    Move(qint32(2 * Rev));
    testsupport::Ticks(w->Timer1);
    const double ratio = w->Label2->text().section(' ', 0, 0).replace(LocaleSep(), ".").toDouble();
    // The estimate is on its way from 1 to 3, so a range is checked and not an exact figure.
    EXPECT_GT(ratio, 1.5);
    EXPECT_LE(ratio, 3.0) << "the machine's load is three times the motor's";
    EXPECT_GT(w->Label5[4]->text().toInt(), 50);
}

TEST_F(Inertia, FailedReadKeepsEarlierValuesAndCloses) {
    StartType(10);
    Amp().SetInertiaWords(0, std::array<quint16, 6>{7, 8, 9, 10, 11, 12});
    // The activation reads nothing: the first tick meets the fault.
    Amp().PushFault({sim::FaultKind::None}, 2);
    // Two clean exchanges come first, so the error letter meets the third of the six reads. The
    // faults are queued before the page opens because its own timer starts the poll.
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
    QPointer<inertia_frm> w = testsupport::OpenForm<inertia_frm>("inertia_frm");
    // Waits for the second value and stops there, before the failure has closed the page. The test
    // for a null pointer comes first: it ends the wait if the page goes early and keeps the label
    // from being reached through it.
    testsupport::WaitUntil([&] { return !w || !w->Label5[1]->text().isEmpty(); },
                           "the first tick's values");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Label5[0]->text(), "7");
    EXPECT_EQ(w->Label5[1]->text(), "8");
    // Each value is shown as its reply arrives: the first two are there while the third is still
    // empty.
    EXPECT_TRUE(w->Label5[2]->text().isEmpty());
    Settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(Sys().CommErrFlag, -1);
    EXPECT_TRUE(Help().isEnabled());
}

class Offset : public testsupport::DiagFixture {};

// The input shown is the stray voltage plus the offset, both in millivolts: -999 + -1 = -1000
// gives -1.00 V. In the last row 32718 + -32768 = -50 gives -0.05 V, with the offset at the lowest
// 16-bit value.
TEST_F(Offset, NewerTypesRepliesToDisplay) {
    struct Case {
        int stray, offset;
        const char *first, *second;
    } cases[] = {
        {-999, -1, "-1  mV", "-1.00  V"}, // offset FFFF, input FF9C
        {50, 0, "0  mV", "0.05  V"},
        {32768 - 50, -32768, "-32768  mV", "-0.05  V"},
    };
    for (const Case& c : cases) {
        TearDown();
        StartType(10);
        SetUp();
        Amp().SetAnalogInput(0, c.stray, c.offset, 0);
        auto w = Page<vcauto_frm>("vcauto_frm");
        ASSERT_TRUE(w);
        Amp().ClearLog();
        testsupport::Ticks(w->Timer1);
        EXPECT_EQ(w->Label2[0]->text(), c.first);
        EXPECT_EQ(w->Label2[1]->text(), EncoderLoc(c.second));
        EXPECT_EQ(Requests(), (QStringList{"3B/00", "3B/01"}));
    }
}

// Starting the adjustment makes the amplifier take the opposite of the stray voltage as its
// offset: 37 mV gives -37 mV, and the sum shown falls to zero. The newer type shows two decimals,
// so 37 mV reads 0.04 V; the older one shows three.
TEST_F(Offset, StartSendsItsFieldAndTheAmplifierCancelsTheInput) {
    struct Case {
        int type;
        const char* start;
        QStringList poll;
        const char *before, *after;
    } cases[] = {
        {10, "BB/001EA5", {"3B/00", "3B/01"}, "0.04  V", "0.00  V"},
        {2, "BB/011EA50000", {"06/0020001E5E", "3B/10"}, "0.037  V", "0.000  V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TearDown();
        StartType(c.type);
        SetUp();
        Amp().SetAnalogInput(0, 37, 0, 0);
        auto w = Page<vcauto_frm>("vcauto_frm");
        ASSERT_TRUE(w);
        testsupport::Ticks(w->Timer1);
        EXPECT_EQ(w->Label2[0]->text(), "0  mV");
        EXPECT_EQ(w->Label2[1]->text(), EncoderLoc(c.before));
        Amp().ClearLog();
        w->Command1->click();
        testsupport::Ticks(w->Timer1);
        // The start goes out once, ahead of the poll, and the new offset reaches the display
        // through that poll.
        EXPECT_EQ(Requests(), QStringList{c.start} + c.poll);
        EXPECT_EQ(w->Label2[0]->text(), "-37  mV");
        EXPECT_EQ(w->Label2[1]->text(), EncoderLoc(c.after));
        EXPECT_EQ(Amp().Diag(0).adjustStarts, 1);
        EXPECT_TRUE(boxes.shown.isEmpty());
    }
}

TEST_F(Offset, FailuresClose) {
    StartType(10);
    auto w = Page<vcauto_frm>("vcauto_frm");
    ASSERT_TRUE(w);
    // A refused start closes without the shared flag.
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'D'}, 4);
    w->Command1->click();
    Settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(Sys().CommErrFlag, 0);
    // A failed poll sets it.
    w = Page<vcauto_frm>("vcauto_frm");
    // The page can be opened again after the refused start, and this time its poll fails.
    ASSERT_TRUE(w);
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
    testsupport::Ticks(w->Timer1);
    Settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(Sys().CommErrFlag, -1);
}

} // namespace

namespace {

// Every diagnosis page closed while it waits for a reply, by its close box
// or its close button: the reply is taken, nothing more is sent, and the
// page goes without a message.
class CloseMidway : public testsupport::DiagFixture {};

// One exchange is under way when the close arrives. Only the first request of each page may appear
// in the log; a second would mean that its reading went on after the close.
TEST_F(CloseMidway, NoRequestAfterTheClose) {
    struct Case {
        const char* page;
        int type;
        bool button;
        const char* first; // the one request seen
    } cases[] = {
        {"rotrea_frm", 2, false, "3C/00"},   {"rotrea_frm", 10, true, "3C/00"},
        {"poweron_frm", 10, false, "3E/00"}, {"name_frm", 10, true, "4F/00"},
        {"absdata_frm", 10, false, "4A/00"}, {"absdata_frm", 1, true, "4C/04"},
        {"inertia_frm", 12, false, "3F/A"},  {"inertia_frm", 10, true, "3F/A"},
        {"vcauto_frm", 10, true, "3B/00"},   {"vcauto_frm", 2, false, "06/0020001E5E"},
        {"swnum_frm", 10, true, "0B/02"},    {"motinf_frm", 10, false, "0B/10"},
        {"motinf_frm", 3, true, "0B/10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + std::to_string(c.type));
        TearDown();
        StartType(c.type);
        SetUp();
        boxes.shown.clear();
        const QString name = QLatin1String(c.page);
        // These three read on their timer, so they are opened first and closed during a tick. The
        // others read on their first activation and have to be caught while they are still
        // opening.
        const bool polling = name == "absdata_frm" || name == "inertia_frm" || name == "vcauto_frm";
        // The close button of each page: the one that says "Close".
        auto closeIt = [&c](QWidget* w) {
            if (!c.button) {
                testsupport::CloseBox(w);
                return;
            }
            // The button is found by its text because the pages share no member for it. The search
            // returns right after the click, as the page is then closing.
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->text() == "Close") {
                    b->click();
                    return;
                }
            // Without this a page lacking the button would simply stay open, and the failure
            // further down would not say why.
            ADD_FAILURE() << "no close button";
        };
        QPointer<QWidget> w;
        if (polling) {
            if (name == "absdata_frm")
                w = Page<absdata_frm>(c.page);
            else if (name == "inertia_frm")
                w = Page<inertia_frm>(c.page);
            else
                w = Page<vcauto_frm>(c.page);
            ASSERT_TRUE(w);
            Amp().ClearLog();
            // The closer must exist before the tick and live until it is over, since it acts at
            // the first wait for a reply, inside the tick.
            testsupport::AtFirstWait closer([&] {
                if (w)
                    closeIt(w);
            });
            // The pointer is only a QWidget here, so the timer is found by its object name.
            testsupport::Ticks(w->findChild<QTimer*>(QStringLiteral("Timer1")));
        } else {
            // The first activation reads: the close comes with its first reply.
            testsupport::AtFirstWait closer([&] {
                // OpenForm has not returned yet when this runs, so w is still null and the page
                // has to be looked up by name.
                if (QWidget* p = platform::WindowFind(name))
                    closeIt(p);
            });
            if (name == "rotrea_frm")
                w = testsupport::OpenForm<monitor::rotrea_frm>(name);
            else if (name == "poweron_frm")
                w = testsupport::OpenForm<monitor::poweron_frm>(name);
            else if (name == "swnum_frm")
                w = testsupport::OpenForm<monitor::swnum_frm>(name);
            else if (name == "motinf_frm")
                w = testsupport::OpenForm<monitor::motinf_frm>(name);
            else
                w = testsupport::OpenForm<monitor::name_frm>(name);
        }
        Settle();
        EXPECT_FALSE(w);
        EXPECT_EQ(Requests(), QStringList{c.first});
        EXPECT_TRUE(boxes.shown.isEmpty());
        // Closing is not a link failure: neither a message nor the shared flag may result from it,
        // on either family of types.
        EXPECT_EQ(Sys().CommErrFlag, 0);
        EXPECT_TRUE(Help().isEnabled());
    }
}

} // namespace
