// The program test run and its running-step display as the program opens
// them (Test menu, the window's buttons), against the simulated amplifier:
// the requests of the entry, the poll and the closing, the messages before
// leaving, the closings the amplifier causes, and the step the display
// marks while a program runs on the simulated machine.
#include "link/formtable.h"
#include "program/prgope3.h"
#include "program/prgtest.h"
#include "ticks.h"
#include "wiredfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>

using namespace wiredtest;
using ssprog::prgope3_frm;
using ssprog::prgtest_frm;

namespace {

constexpr quint32 STOPW = 0x01000000;

// Program memory holding `progs` (program k of the list is program k + 1),
// with its directory and its sum.
sim::PrgMemory Image(const std::vector<std::vector<quint32>>& progs) {
    sim::PrgMemory m;
    m.words[0] = STOPW;
    int next = 1;
    for (size_t p = 0; p < progs.size(); ++p) {
        if (progs[p].empty())
            continue;
        m.words[121 + p / 4] |= quint32(next) << (8 * (3 - p % 4));
        for (quint32 w : progs[p])
            m.words[next++] = w;
    }
    quint64 sum = 0;
    for (int a = 0; a < 125; ++a)
        sum += m.words[a];
    m.words[125] = quint32(sum);
    return m;
}

class PrgTest : public WiredTest {
  protected:
    void SetUp() override {
        WiredTest::SetUp();
        ssprog::Prg().Reset();
        ssprog::PrgTestState() = {};
    }
    // The test window opened from the Test menu on type 14 (positioning
    // variant) with the amplifier of identification class `cls`; its poll
    // runs on the event loop.
    prgtest_frm* OpenTest(const QByteArray& cls = "A1", int type = 14, int variant = 1,
                          sim::AmpOptions o = {}) {
        Start(type, variant, o);
        amp_->SetPrgIdClass(sta, cls);
        amp_->ClearLog();
        MenuItem(7, 6);
        return qobject_cast<prgtest_frm*>(Find(ssprog::PrgTestName));
    }
    QWidget* Find(const QString& name) const { return platform::WindowFind(name); }
    prgope3_frm* Display() const { return qobject_cast<prgope3_frm*>(Find(ssprog::PrgOpe3Name)); }
    // The window's next poll, run by the event loop.
    void Tick(prgtest_frm* w) { testsupport::Ticks(w->Timer1); }
    // Where the test window and the display both poll and the test decides
    // which of them meets a change, the polls are driven by the test: the
    // timers stopped, a poll run as its tick runs it.
    static void Hold(prgtest_frm* w) { w->Timer1->stop(); }
    static void HandTick(prgtest_frm* w) {
        w->Timer1_Timer();
        QApplication::processEvents();
    }
    static void HandTick(prgope3_frm* d) {
        d->Timer1_Timer();
        QApplication::processEvents();
    }
    // Frames from frame `from` of the log on.
    QStringList SentFrom(int from) const { return Sent().mid(from); }
    void Close(prgtest_frm* w) {
        w->Command1[0]->click();
        QApplication::processEvents();
    }
    // Opens the running-step display with its button; its poll runs on the
    // event loop, or is driven by the test (`hold`).
    prgope3_frm* OpenDisplay(prgtest_frm* w, bool hold = false) {
        w->Command1[1]->click();
        QApplication::processEvents();
        prgope3_frm* d = Display();
        if (d && hold)
            d->Timer1->stop();
        return d;
    }
    QAction* TestMenu() const { return main->Item(0, 6); }
    std::atomic<double> now_{0}; // the amplifier's clock where the test keeps it
};

const QStringList kExitClass12 = {"EC 061EA5", "EC 0500000000", "EC 071EA5", "8B 000000",
                                  "EC 2200000000"};

TEST_F(PrgTest, EntryRequestsByIdentificationClass) {
    const struct {
        const char* cls;
        int idClass;
        bool unlock; // "90"/"04" only for class 0
    } cases[] = {{"A1", 1, false}, {"A0", 2, false}, {"B7", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        TearDown();
        SetUp();
        prgtest_frm* w = OpenTest(c.cls);
        ASSERT_TRUE(w) << Dump();
        QStringList want = {"6C 11", "02 70", "6C 10", "EC 0500000000", "6C 10", "EC 2200010006"};
        if (c.unlock)
            want << "90 041EA5";
        want << "EC 011EA5"
             << "8B 000005";
        EXPECT_EQ(Sent().mid(0, want.size()), want) << Dump();
        EXPECT_EQ(msgs.Numbers(), QStringList{"9416"});
        EXPECT_EQ(w->IdClass, c.idClass);
        // The limit switches the amplifier reports and the forced stop are
        // ticked; none of it is sent before the first poll.
        for (int i = 0; i <= w->InLast; ++i)
            EXPECT_EQ(w->Check1[size_t(i)]->isChecked(), i == 1 || i == 2 || i == 10) << i;
        EXPECT_EQ(w->TestInText, QStringLiteral("00000000"));
        EXPECT_EQ(w->TestInText2, QStringLiteral("00010006"));
        EXPECT_FALSE(TestMenu()->isEnabled()) << "the Test menu waits while the test runs";
        EXPECT_EQ(amp_->TestState(sta).mode, '5');
        EXPECT_EQ(ssprog::PrgTestState().PrgTestActive, 1);
        // Its lists: 18 inputs and 14 outputs of the type.
        EXPECT_EQ(w->InLast, 17);
        EXPECT_EQ(w->OutLast, 13);
        EXPECT_TRUE(w->Check1[17]->isVisible());
        EXPECT_FALSE(w->Check1[18]->isVisible());
        EXPECT_EQ(w->Label3[10]->text(), QStringLiteral("EMG"));
    }
}

TEST_F(PrgTest, PollSendsTheWordsAndLightsTheLamps) {
    prgtest_frm* w = OpenTest();
    ASSERT_TRUE(w);
    // The timer the window runs between polls.
    Tick(w);
    int from = int(Sent().size());
    // Ticking after the first poll changes the words the next poll sends:
    // servo-on (bit 0), and box 16 with its bit 17.
    w->Check1[0]->setChecked(true);
    w->Check1[16]->setChecked(true);
    EXPECT_EQ(w->TestInText, QStringLiteral("00020001"));
    Tick(w);
    EXPECT_EQ(SentFrom(from).mid(0, 5),
              QStringList({"6C 11", "6C 10", "EC 0500020001", "EC 2200010006", "6C 20"}))
        << "the first poll after the change: " << Dump();
    Tick(w);
    // The amplifier's RD follows servo-on.
    EXPECT_TRUE(w->Shape1[0]->Lit());
    EXPECT_FALSE(w->Shape1[1]->Lit());
}

TEST_F(PrgTest, CloseRequestsWithInputTenOnAndOff) {
    const struct {
        const char* name;
        const char* cls;
        bool input10;
        QStringList before; // what the closing sends before its status check
        QStringList exit;
    } cases[] = {
        // Every simulated input released but the test-operation signal.
        {"class 1, input 10 off", "A1", false, {"EC 0500000001"}, kExitClass12},
        {"class 1, input 10 on: the closing request", "A1", true, {"EC 241EA5"}, kExitClass12},
        {"class 2, input 10 on: only its bit is taken out",
         "A0",
         true,
         {"EC 0500000009"},
         kExitClass12},
        {"class 0, input 10 off: the exit also locks",
         "00",
         false,
         {"EC 0500000001"},
         QStringList({"EC 061EA5", "EC 0500000000", "EC 071EA5", "8B 000000", "90 141EA5",
                      "EC 2200000000"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        prgtest_frm* w = OpenTest(c.cls);
        ASSERT_TRUE(w);
        Tick(w);
        w->Check1[0]->setChecked(true);
        w->Check1[3]->setChecked(true);
        if (c.input10) {
            // Ticked at entry without being sent: cleared and ticked again
            // it counts.
            w->Check1[10]->setChecked(false);
            w->Check1[10]->setChecked(true);
        }
        const int from = int(Sent().size());
        Close(w);
        EXPECT_EQ(SentFrom(from), c.before + QStringList{"12 20"} + c.exit) << Dump();
        EXPECT_FALSE(Open("prgtest_frm"));
        EXPECT_TRUE(TestMenu()->isEnabled());
        EXPECT_EQ(ssprog::PrgTestState().PrgTestClosed, 1);
        EXPECT_EQ(amp_->TestState(sta).mode, '0');
        EXPECT_EQ(amp_->PrgTest(sta).closings, c.input10 && std::string(c.cls) != "A0" ? 1 : 0);
    }
}

TEST_F(PrgTest, MessagesBeforeLeavingInTheirOrder) {
    const struct {
        const char* name;
        quint32 status;   // the status word "12"/"20" besides the simulated run
        bool stopRelease; // input 17 (bit 16 of the second word) taken out
        QStringList msgs;
    } cases[] = {
        {"stopped and running",
         1u << 0 | 1u << 11 | 1u << 16,
         true,
         {"9419", "9420", "9417", "9420"}},
        {"waiting in a program", 1u << 0 | 1u << 12, false, {"9418", "9420"}},
        {"waiting with bit 17", 1u << 0 | 1u << 12 | 1u << 17, false, {}},
        {"stop bit with the release on", 1u << 16, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        prgtest_frm* w = OpenTest();
        ASSERT_TRUE(w);
        Tick(w);
        if (c.stopRelease) {
            w->Check1[17]->setChecked(true);
            w->Check1[17]->setChecked(false);
            EXPECT_EQ(w->TestInText2, QStringLiteral("00000006"));
        }
        amp_->SetPrgStatusExtra(sta, c.status);
        msgs.shown.clear();
        Close(w);
        EXPECT_EQ(msgs.Numbers(), c.msgs);
    }
}

TEST_F(PrgTest, EntryRefusals) {
    // An alarm or a stop cause at entry: the window closes and sends nothing
    // more, not even at its closing.
    const struct {
        const char* name;
        std::function<void(sim::AmpSim&, int)> set;
        QStringList msgs;
    } cases[] = {
        {"alarm", [](sim::AmpSim& a, int s) { a.SetAlarm(s, 0x16); }, {"0004"}},
        {"stop cause", [](sim::AmpSim& a, int s) { a.SetOpStatus(s, '0', '2'); }, {"0044"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Start(14, 1);
        c.set(*amp_, sta);
        amp_->ClearLog();
        MenuItem(7, 6);
        EXPECT_FALSE(Open("prgtest_frm"));
        EXPECT_EQ(msgs.Numbers(), c.msgs);
        EXPECT_EQ(Count("6C 11"), 1);
        EXPECT_EQ(Count("EC "), 0) << Dump();
        EXPECT_TRUE(TestMenu()->isEnabled());
    }
}

TEST_F(PrgTest, AmplifierEndingTheTestClosesWithoutRequests) {
    prgtest_frm* w = OpenTest();
    ASSERT_TRUE(w);
    Tick(w);
    amp_->SetTestMode(sta, '0');
    const int from = int(Sent().size());
    Tick(w);
    EXPECT_FALSE(Open("prgtest_frm"));
    EXPECT_EQ(SentFrom(from), QStringList{"6C 11"}) << Dump();
}

TEST_F(PrgTest, FailedInputWordClosesEveryPollingWindowAndStillExits) {
    prgtest_frm* w = OpenTest();
    ASSERT_TRUE(w);
    Tick(w);
    const int from = int(Sent().size());
    // Status and input status answer; the input word meets silence.
    amp_->PushFault({}, 2);
    amp_->PushFault({sim::FaultKind::Silence}, 4);
    Tick(w);
    EXPECT_FALSE(Open("prgtest_frm"));
    EXPECT_EQ(sslink::Sys().CommErrFlag, -1);
    EXPECT_TRUE(Sent().mid(from).contains("EC 061EA5")) << Dump();
    EXPECT_TRUE(msgs.Numbers().contains("0001"));
}

TEST_F(PrgTest, ClosePressedDuringAPollWaitsForItsEnd) {
    prgtest_frm* w = OpenTest();
    ASSERT_TRUE(w);
    // On a screen where the whole window shows. Made so before the first
    // poll: between the end of one poll and the next tick the test lets no
    // events run, so a tick that fell due meanwhile (a poll slower than the
    // timer's period on a loaded machine) is the poll watched below.
    main->resize(1024, 768);
    QApplication::processEvents();
    Tick(w);
    w->Check1[0]->setChecked(true);
    const int from = int(Sent().size());
    // Close is pressed while the poll waits for the input status.
    QPointer<prgtest_frm> p(w);
    testsupport::AtWaitWhen closer([this, from] { return int(Sent().size()) >= from + 2; },
                                   [p] {
                                       if (p)
                                           QTest::mouseClick(p->Command1[0], Qt::LeftButton);
                                   });
    amp_->PushFault({}, 1);
    amp_->PushFault({sim::FaultKind::Late, 'B', 20}, 1);
    Tick(w);
    QApplication::processEvents();
    EXPECT_TRUE(closer.Done()) << "no wait came after the second request";
    EXPECT_FALSE(Open("prgtest_frm"));
    const QStringList got = SentFrom(from);
    ASSERT_GE(got.size(), 6) << Dump();
    EXPECT_EQ(got.mid(0, 5),
              QStringList({"6C 11", "6C 10", "EC 0500000001", "EC 2200010006", "6C 20"}))
        << "the poll ends its requests first: " << Dump();
    EXPECT_EQ(got.mid(5, 2), QStringList({"EC 0500000001", "12 20"})) << Dump();
}

TEST_F(PrgTest, RunningStepFollowsTheProgram) {
    // The amplifier's clock is the test's: the program moves on only
    // between two rounds of the polls, however slowly they run.
    sim::AmpOptions o;
    o.clock = [this] { return now_.load(); };
    prgtest_frm* w = OpenTest("A1", 14, 1, o);
    ASSERT_TRUE(w);
    Hold(w);
    // Program 2 (selected by DI0): OUTON(1), TIM(300), TIM(300), OUTOF(1),
    // STOP; program 1 something else.
    amp_->SetProgram(
        sta, Image({{0x02000001, STOPW}, {0x11000001, 0x0200012C, 0x0200012C, 0x12000001, STOPW}}));
    HandTick(w);
    w->Check1[0]->setChecked(true); // servo on
    w->Check1[5]->setChecked(true); // DI0: program 2
    HandTick(w);
    prgope3_frm* d = OpenDisplay(w, true);
    ASSERT_TRUE(d) << Dump();
    EXPECT_FALSE(w->Command1[1]->isEnabled());
    EXPECT_EQ(d->Label1[1]->text(), QStringLiteral("2"));
    QStringList lines;
    for (int i = 0; i < d->List1->count(); ++i)
        lines << d->List1->item(i)->text();
    EXPECT_EQ(lines, QStringList({"OUTON(1)", "TIM(300)", "TIM(300)", "OUTOF(1)", "STOP"}));
    EXPECT_TRUE(msgs.Numbers() == QStringList{"9416"}) << msgs.Numbers().join(' ').toStdString();
    // The read put the amplifier's programs into the PC copy.
    EXPECT_EQ(ssprog::Prg().PrgStore[1].CommWord[1], 0x0200012Cu);

    // Start (ST1): the amplifier runs program 2, and the display follows.
    w->Check1[4]->setChecked(true);
    HandTick(w);
    std::vector<int> seen;
    bool outLit = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            HandTick(d);
            const QList<QListWidgetItem*> sel = d->List1->selectedItems();
            if (sel.size() == 1) {
                const int row = d->List1->row(sel[0]);
                if (seen.empty() || seen.back() != row)
                    seen.push_back(row);
            }
            if (!outLit) {
                HandTick(w);
                outLit = w->Shape1[11]->Lit();
            }
            now_ = now_ + 0.25;
            return !seen.empty() && seen.back() == 4;
        },
        20000))
        << "steps seen: " << ::testing::PrintToString(seen);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << ::testing::PrintToString(seen);
    EXPECT_GE(seen.size(), 2u) << ::testing::PrintToString(seen);
    EXPECT_TRUE(outLit) << "OUT1 lit while the program ran";
    EXPECT_EQ(d->List1->selectedItems().size(), 1);

    // An index past the list marks no line.
    amp_->PushFault({sim::FaultKind::None}, 1);
    amp_->PushFault({sim::FaultKind::Data, 'B', 0, "00000009"}, 1);
    HandTick(d);
    EXPECT_TRUE(d->List1->selectedItems().isEmpty());

    // Closing the display leaves the test window and gives back its button.
    d->Command1->click();
    QApplication::processEvents();
    EXPECT_FALSE(Display());
    EXPECT_TRUE(Open("prgtest_frm"));
    EXPECT_TRUE(w->Command1[1]->isEnabled());
}

TEST_F(PrgTest, AlarmRiseClosesBothWindows) {
    const struct {
        const char* name;
        bool displayTicks; // the display's poll meets it, else the test window's
    } cases[] = {{"display poll", true}, {"test poll", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        prgtest_frm* w = OpenTest();
        ASSERT_TRUE(w);
        Hold(w);
        amp_->SetProgram(sta, Image({{0x02000001, STOPW}}));
        HandTick(w);
        prgope3_frm* d = OpenDisplay(w, true);
        ASSERT_TRUE(d);
        HandTick(d);
        amp_->SetAlarm(sta, 0x32);
        const int from = int(Sent().size());
        if (c.displayTicks)
            HandTick(d);
        else
            HandTick(w);
        QApplication::processEvents();
        EXPECT_FALSE(Display());
        EXPECT_FALSE(Open("prgtest_frm"));
        EXPECT_TRUE(msgs.Numbers().contains("0004"));
        // The closing still leaves the test mode.
        EXPECT_TRUE(SentFrom(from).contains("8B 000000")) << Dump();
    }
}

TEST_F(PrgTest, NoProgramInTheAmplifierClosesBoth) {
    prgtest_frm* w = OpenTest();
    ASSERT_TRUE(w);
    Tick(w);
    msgs.shown.clear();
    w->Command1[1]->click();
    QApplication::processEvents();
    EXPECT_EQ(msgs.Numbers(), QStringList{"9411"});
    EXPECT_FALSE(Display());
    EXPECT_FALSE(Open("prgtest_frm"));
    EXPECT_TRUE(Sent().contains("8B 000000"));
}

// Unsaved programs on the PC stay as they are: the display lists what it read.
TEST_F(PrgTest, DisplayLeavesUnsavedProgramsOnThePcAlone) {
    prgtest_frm* w = OpenTest();
    ASSERT_TRUE(w);
    amp_->SetProgram(sta, Image({{0x02000007, STOPW}}));
    ssprog::Prg().PrgStore[0].CommWord[0] = 0x02000003;
    ssprog::Prg().PrgDirty = -1;
    Tick(w);
    prgope3_frm* d = OpenDisplay(w);
    ASSERT_TRUE(d);
    ASSERT_GE(d->List1->count(), 1);
    EXPECT_EQ(d->List1->item(0)->text(), QStringLiteral("TIM(7)"));
    EXPECT_EQ(ssprog::Prg().PrgStore[0].CommWord[0], 0x02000003u);
    ssprog::Prg().PrgDirty = 0;
}

TEST_F(PrgTest, OpensFromTheMenuOfEveryTypeThatOffersIt) {
    const struct {
        int type, variant;
    } kinds[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {14, 1}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.type);
        TearDown();
        SetUp();
        prgtest_frm* w = OpenTest("A1", k.type, k.variant);
        ASSERT_TRUE(w) << Dump();
        amp_->SetProgram(sta, Image({{0x02000001, STOPW}}));
        Tick(w);
        // Types 5 to 7 carry the test-operation signal on bit 1.
        w->Check1[0]->setChecked(true);
        EXPECT_EQ(w->TestInText, (k.type >= 5 && k.type <= 7) ? QStringLiteral("00000002")
                                                              : QStringLiteral("00000001"));
        prgope3_frm* d = OpenDisplay(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->List1->count(), 2);
        EXPECT_EQ(msgs.Numbers(), QStringList{"9416"});
        Close(w);
        EXPECT_FALSE(Display());
        EXPECT_EQ(amp_->TestState(sta).mode, '0');
    }
}

} // namespace
