// The search window's buttons while a search runs and after it: stop,
// pause, end, the close box, an alarm in the set-up, Back, Verify, and the
// way the gains go back when the window closes.
#include "gainsearch/gswindow.h"
#include "gsfixture.h"
#include "person.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using gstest::GsProgram;

class SearchWindow : public GsProgram {
  protected:
    void TearDown() override {
        for (const QPointer<QTimer>& t : hands_)
            delete t.data();
        hands_.clear();
        GsProgram::TearDown();
    }
    // Runs `act` once, as soon as `when` holds while the search runs: its
    // timer belongs to no window, so it comes while the search waits on the
    // amplifier or at its checks, as a person's hand does.
    void When(std::function<bool()> when, std::function<void()> act, int intervalMs = 0) {
        auto* t = new QTimer;
        hands_.emplace_back(t);
        t->setInterval(intervalMs);
        QObject::connect(t, &QTimer::timeout, t, [t, when, act] {
            if (!when())
                return;
            t->stop();
            act();
        });
        t->start();
    }
    // Presses `button` of the search window, once, as a person does, as
    // soon as `when` holds while the search runs.
    void ClickWhen(std::function<bool()> when, const QString& button) {
        When(when, [this, button] { Press(button); });
    }
    void Press(const QString& button) {
        if (auto* b = Ctl<QAbstractButton>("gainsearch_frm", button))
            QTest::mouseClick(b, Qt::LeftButton);
    }
    std::vector<QPointer<QTimer>> hands_;
    int Trials() const { return int(amp_->Trials(0).runs.size()); }
    gainsearch::gainsearch_frm* Search() const {
        return qobject_cast<gainsearch::gainsearch_frm*>(Window("gainsearch_frm"));
    }
    int State() const { return Search() ? Search()->W.GsState : -1; }
    // The gains the amplifier held before the search, by entry.
    std::map<int, double> Saved() const {
        std::map<int, double> s;
        for (int e = 3; e <= 8; ++e)
            s[e] = Held(e);
        return s;
    }
    void ExpectHeld(const std::map<int, double>& saved, int from = 3, int to = 7) const {
        for (int e = from; e <= to; ++e)
            EXPECT_EQ(Held(e), saved.at(e)) << "entry " << e;
    }
};

TEST_F(SearchWindow, StopKeepsTheWindowAndEndStepsTheGainsBack) {
    Start(10);
    ToSearchWindow();
    const auto saved = Saved();
    ClickWhen([&] { return Trials() >= 12; }, "Command1(2)");
    Click("gainsearch_frm", "Command1(0)");
    // The pass ends at its next point; the window stays, ready to start again.
    EXPECT_EQ(boxes.Numbers(), QStringList{"0095"});
    EXPECT_EQ(State(), gainsearch::GsEnding);
    EXPECT_EQ(Trials(), 12);
    EXPECT_TRUE(Ctl<QAbstractButton>("gainsearch_frm", "Command1(0)")->isEnabled());
    EXPECT_TRUE(Ctl<QAbstractButton>("gainsearch_frm", "Command2(0)")->isEnabled());
    EXPECT_NE(Held(3), saved.at(3)) << "the last trial's gains stay until the window closes";

    // End: "0101", the gains step back from the last trial's, then exactly.
    const int before = int(Writes().size());
    boxes.shown.clear();
    Click("gainsearch_frm", "Command2(1)");
    EXPECT_EQ(boxes.Numbers(), QStringList{"0101"});
    EXPECT_FALSE(Window("gainsearch_frm"));
    ExpectHeld(saved, 3, 8);
    EXPECT_GT(int(Writes().size()) - before, 20) << "stepped, not jumped";
    EXPECT_EQ(sslink::Sys().GsClosed, 1);
    EXPECT_TRUE(sslink::Sys().GsResult[1].isEmpty());
}

TEST_F(SearchWindow, EndAndTheCloseBoxDuringARunCloseAtTheNextCheck) {
    for (const char* how : {"end", "close box"}) {
        SCOPED_TRACE(how);
        SetUp();
        Start(10);
        ToSearchWindow();
        const auto saved = Saved();
        if (QByteArray(how) == "end") {
            ClickWhen([&] { return Trials() >= 40; }, "Command2(1)");
        } else {
            When([&] { return Trials() >= 40; }, [this] {
                // The close is refused while the search runs; it ends it.
                auto* sub = qobject_cast<QMdiSubWindow*>(Search()->parentWidget());
                ASSERT_TRUE(sub);
                sub->close();
                EXPECT_TRUE(Window("gainsearch_frm"));
                EXPECT_EQ(State(), gainsearch::GsEnding);
            });
        }
        Click("gainsearch_frm", "Command1(0)");
        QApplication::processEvents();
        EXPECT_EQ(boxes.Numbers(), QStringList{"0101"});
        EXPECT_FALSE(Window("gainsearch_frm"));
        EXPECT_LE(Trials(), 41);
        ExpectHeld(saved, 3, 8);
        TearDown();
    }
}

TEST_F(SearchWindow, PauseHoldsTheSearchUntilResumed) {
    Start(10);
    ToSearchWindow();
    int pausedAt = -1;
    bool stopWasOff = false;
    ClickWhen([&] { return Trials() >= 20; }, "Command1(1)");
    // Resumed later: meanwhile no trial starts and Stop is off. The search
    // still waits while paused: a menu item chosen then is refused.
    QAction* list = main->Item(6, 0);
    ASSERT_TRUE(list && list->isEnabled());
    bool chosen = false;
    int ticks = 0;
    When(
        [&] {
            if (State() != gainsearch::GsPaused)
                return false;
            if (pausedAt < 0)
                pausedAt = Trials();
            stopWasOff = !Ctl<QAbstractButton>("gainsearch_frm", "Command1(2)")->isEnabled();
            if (++ticks == 5) {
                list->trigger();
                chosen = true;
            }
            return ticks >= 10;
        },
        [&] {
            EXPECT_EQ(Trials(), pausedAt);
            Press("Command1(1)");
        },
        5);
    Click("gainsearch_frm", "Command1(0)");
    EXPECT_TRUE(stopWasOff);
    EXPECT_GE(ticks, 10);
    EXPECT_TRUE(chosen);
    EXPECT_FALSE(Window("paramet_frm"));
    EXPECT_EQ(boxes.Numbers(), (QStringList{"0210", "0094"}));
    EXPECT_EQ(State(), gainsearch::GsDone);
}

TEST_F(SearchWindow, AlarmDuringTheSetUpStopsCleanly) {
    Start(10);
    ToSearchWindow();
    const auto saved = Saved();
    amp_->AlarmOnRequest(0, "AC", "02", 0x31);
    boxes.shown.clear();
    amp_->ClearLog();
    Click("gainsearch_frm", "Command1(0)");
    // The reply check tells of the alarm; the search says nothing of its own
    // and sends nothing more.
    EXPECT_FALSE(boxes.Numbers().contains("0103"));
    EXPECT_FALSE(boxes.Numbers().contains("0094"));
    const auto log = amp_->Log();
    ASSERT_FALSE(log.empty());
    int after = 0;
    bool seen = false;
    for (const auto& e : log) {
        if (seen && e.cmd != "03")
            ++after;
        seen = seen || (e.cmd == "AC" && e.data.startsWith("02"));
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(Trials(), 0);
    EXPECT_EQ(State(), gainsearch::GsReady);
    EXPECT_FALSE(Ctl<QAbstractButton>("gainsearch_frm", "Command1(0)")->isEnabled());
    EXPECT_TRUE(Ctl<QAbstractButton>("gainsearch_frm", "Command2(1)")->isEnabled());
    // End closes without stepping any gain (no search ran).
    amp_->SetAlarm(0, 0);
    boxes.shown.clear();
    Click("gainsearch_frm", "Command2(1)");
    EXPECT_FALSE(Window("gainsearch_frm"));
    EXPECT_TRUE(boxes.Numbers().isEmpty());
    ExpectHeld(saved);
}

TEST_F(SearchWindow, AfterASearchBackKeepsTheResultAndClosingAsksFirst) {
    Start(10);
    ToSearchWindow();
    const auto saved = Saved();
    Click("gainsearch_frm", "Command1(0)");
    ASSERT_EQ(State(), gainsearch::GsDone);
    const QString found = Text("gainsearch_frm", "Label4(1)");

    // Verify against the amplifier, which holds its old gains and ratio:
    // the list shows all six, the ratio first.
    boxes.shown.clear();
    Click("gainsearch_frm", "Command3(1)");
    EXPECT_EQ(boxes.Numbers(), QStringList{"0098"});
    ASSERT_TRUE(Window("gainsearchmsg_frm"));
    EXPECT_EQ(Text("gainsearchmsg_frm", "Label4(0)"), "Load inertia ratio");
    EXPECT_EQ(Text("gainsearchmsg_frm", "Label4(1)"), "7.0");
    EXPECT_EQ(Text("gainsearchmsg_frm", "Label4(2)"), "3.0");
    EXPECT_EQ(Text("gainsearchmsg_frm", "Label4(3)"), "Model loop gain");
    EXPECT_EQ(Text("gainsearchmsg_frm", "Label4(4)"), QString::number(saved.at(3)));
    EXPECT_EQ(Text("gainsearchmsg_frm", "Label4(5)"), found);
    EXPECT_EQ(Text("gainsearchmsg_frm", "Label4(15)"), "Speed integral time");
    // Its only button closes it: it reads OK (the common OK text), not
    // Cancel.
    auto* ok = Ctl<QAbstractButton>("gainsearchmsg_frm", "Command1");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->text(), sslink::Sys().BtnText[1]);
    EXPECT_EQ(ok->text(), "OK");
    QTest::mouseClick(ok, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(Window("gainsearchmsg_frm"));

    // Back asks; Cancel keeps the window and its result, and the second
    // start page is shown as well.
    boxes.shown.clear();
    boxes.Answer(platform::IdCancel);
    Click("gainsearch_frm", "Command2(0)");
    EXPECT_EQ(boxes.Numbers(), QStringList{"0102"});
    ASSERT_TRUE(Window("gainsearch_frm"));
    EXPECT_TRUE(Window("bfgainsearch2_frm"));
    EXPECT_EQ(State(), gainsearch::GsDone);
    platform::WindowUnload(QStringLiteral("bfgainsearch2_frm"));

    // Asked again, OK puts the saved gains back exactly (the amplifier
    // holds them already: no ramp) and shows the second start page.
    const int before = int(Writes().size());
    boxes.shown.clear();
    Click("gainsearch_frm", "Command2(0)");
    EXPECT_EQ(boxes.Numbers(), QStringList{"0102"});
    EXPECT_FALSE(Window("gainsearch_frm"));
    EXPECT_EQ(int(Writes().size()) - before, 7) << "entries 3 to 8, then entry 2";
    ExpectHeld(saved, 3, 8);
    ASSERT_EQ(ActiveName(), "bfgainsearch2_frm");
    EXPECT_EQ(sslink::Sys().GsResult[1], found) << "Back keeps the result";

    // The same entries again: the window opens with the kept result, ready
    // to be written without a new search.
    Click("bfgainsearch2_frm", "Command1(0)");
    ASSERT_EQ(ActiveName(), "gainsearch_frm");
    EXPECT_EQ(Text("gainsearch_frm", "Label4(1)"), found);
    EXPECT_TRUE(Ctl<QAbstractButton>("gainsearch_frm", "Command3(0)")->isEnabled());
    EXPECT_EQ(Search()->W.GsGain[6], 790);
    boxes.shown.clear();
    Click("gainsearch_frm", "Command3(0)");
    EXPECT_EQ(boxes.Numbers(), (QStringList{"0096", "0097"}));
    EXPECT_EQ(QString::number(Held(3)), found);
    // Written: closing leaves the written gains.
    Click("gainsearch_frm", "Command2(1)");
    EXPECT_FALSE(Window("gainsearch_frm"));
    EXPECT_EQ(QString::number(Held(3)), found);
}

// Test > Program Operation is off while the search window is open: from its
// opening by the second start page, which closes as it opens it, through
// Back, a search, and End cancelled at "0102", until the window closes.
TEST_F(SearchWindow, ProgramOperationIsOffWhileTheSearchWindowIsOpen) {
    Start(10);
    QAction* progOpe = main->Item(7, 4);
    ASSERT_TRUE(progOpe && progOpe->isEnabled());
    ToSearchWindow();
    EXPECT_FALSE(Window("bfgainsearch2_frm"));
    EXPECT_FALSE(progOpe->isEnabled()) << "opened as the second start page closed";
    const struct {
        const char* window;
        const char* button;
        int answer;         // to the question it asks, 0 for none
        const char* active; // the window active afterwards, "" for none
        bool on;            // Program Operation's item afterwards
    } steps[] = {
        {"gainsearch_frm", "Command2(0)", 0, "bfgainsearch2_frm", false},               // Back
        {"bfgainsearch2_frm", "Command1(0)", 0, "gainsearch_frm", false},               // again
        {"gainsearch_frm", "Command1(0)", 0, "gainsearch_frm", false},                  // a search
        {"gainsearch_frm", "Command2(1)", platform::IdCancel, "gainsearch_frm", false}, // End
        {"gainsearch_frm", "Command2(1)", platform::IdOk, "", true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.window) + " " + s.button);
        if (s.answer)
            boxes.Answer(s.answer);
        Click(s.window, s.button);
        EXPECT_EQ(ActiveName(), QLatin1String(s.active));
        EXPECT_EQ(progOpe->isEnabled(), s.on);
    }
    EXPECT_EQ(boxes.Numbers(), (QStringList{"0094", "0102", "0102"}));
}

// A second search after a Write, closed by its close box in pass 1: the
// gains go back to the written ones, those the amplifier held as that
// search started; before, they went back to the gains of the window's
// opening and undid the Write.
TEST_F(SearchWindow, ASecondSearchClosedAfterAWriteGoesBackToTheWrittenGains) {
    namespace person = testsupport::person;
    Start(10);
    ToSearchWindow();
    const auto opened = Saved();
    auto button = [this](const QString& name) { return Ctl<QAbstractButton>("gainsearch_frm", name); };
    person::Click(button("Command1(0)"));
    ASSERT_EQ(State(), gainsearch::GsDone);
    // Write, then Verify: the amplifier agrees with the result.
    boxes.shown.clear();
    person::Click(button("Command3(0)"));
    person::Click(button("Command3(1)"));
    ASSERT_EQ(boxes.Numbers(), (QStringList{"0096", "0097", "0098", "0099"}));
    ASSERT_EQ(State(), gainsearch::GsWritten);
    const auto written = Saved();
    ASSERT_NE(written.at(3), opened.at(3));
    ASSERT_NE(written.at(8), opened.at(8));
    // The mode of entry 2 as the amplifier was last sent it.
    auto lastMode = [this] {
        QByteArray m;
        for (const QByteArray& wr : Writes())
            if (wr.startsWith(sslink::GainNo(2)))
                m = wr;
        return m;
    };
    const QByteArray mode = sslink::GainNo(2) + "00000401";
    ASSERT_EQ(lastMode(), mode);

    // Start again; a few trials into pass 1 (the first level runs six at
    // most) the close box on the window's title bar.
    const int before = Trials();
    bool refused = false;
    When([&] { return Trials() >= before + 9; }, [&] {
        auto* sub = qobject_cast<QMdiSubWindow*>(Search()->parentWidget());
        ASSERT_TRUE(sub);
        ASSERT_TRUE(person::ClickCloseBox(sub));
        refused = Window("gainsearch_frm") && State() == gainsearch::GsEnding;
    });
    boxes.shown.clear();
    amp_->ClearLog();
    person::Click(button("Command1(0)"));
    QApplication::processEvents();
    EXPECT_TRUE(refused) << "the close ends the running search first";
    EXPECT_FALSE(Window("gainsearch_frm"));
    EXPECT_EQ(boxes.Numbers(), QStringList{"0101"});
    EXPECT_LE(Trials(), before + 10);
    // On the wire: stepped back, the exact writes end with the written
    // gains, the written ratio and the written mode.
    const QList<QByteArray> w = Writes();
    ASSERT_GE(w.size(), 7);
    EXPECT_EQ(w.last(), mode);
    ExpectHeld(written, 3, 8);
    EXPECT_EQ(lastMode(), mode);
}

TEST_F(SearchWindow, RunTimeErrorsAreSaidAndCloseTheWindow) {
    // An analyser result without inertia makes the base values divide by
    // zero; a damaged animation is a run-time error as well.
    for (const char* what : {"no inertia", "damaged clip"}) {
        SCOPED_TRACE(what);
        SetUp();
        Start(10);
        ToSearchWindow();
        const auto saved = Saved();
        if (QByteArray(what) == "no inertia")
            analyser::Ana().AnaJe = 0;
        else
            folder.Write("search.avi", "RIFF\x10\0\0\0AVI LIST");
        Click("gainsearch_frm", "Command1(0)");
        QApplication::processEvents();
        EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
        EXPECT_FALSE(Window("gainsearch_frm"));
        EXPECT_EQ(Trials(), 0);
        ExpectHeld(saved);
        TearDown();
    }
}

TEST_F(SearchWindow, WriteCancelledPutsTheSavedGainsBack) {
    Start(10);
    ToSearchWindow();
    const auto saved = Saved();
    Click("gainsearch_frm", "Command1(0)");
    ASSERT_EQ(State(), gainsearch::GsDone);
    boxes.shown.clear();
    boxes.Answer(platform::IdCancel);
    amp_->ClearLog();
    Click("gainsearch_frm", "Command3(0)");
    EXPECT_EQ(boxes.Numbers(), QStringList{"0096"});
    EXPECT_EQ(State(), gainsearch::GsDone);
    ExpectHeld(saved, 3, 8);
    // Entry 2 goes back with every digit the amplifier had.
    const QList<QByteArray> w = Writes();
    ASSERT_FALSE(w.isEmpty());
    EXPECT_EQ(w.last(), sslink::GainNo(2) + "0000040C");
}

} // namespace

namespace {

// The window's parameter write, which every gain write of the search uses:
// the format read, the frame, the read-back, and the items it leaves alone.
TEST_F(SearchWindow, ParameterWriteEncodesReadsBackAndSkipsReadOnlyItems) {
    Start(10);
    auto frames = [&] {
        QList<QByteArray> r;
        for (const auto& e : amp_->Log())
            if (e.kind == sim::LogEntry::Frame)
                r << e.cmd + ":" + e.data;
        return r;
    };
    const QByteArray dn4 = sslink::GainNo(4), dn8 = sslink::GainNo(8);

    // A whole gain: format, write (mode "0", no decimals, six hex digits),
    // read-back.
    amp_->ClearLog();
    EXPECT_EQ(gainsearch::Servowrite("0", dn4, QStringLiteral("235")), 0);
    EXPECT_EQ(frames(), (QList<QByteArray>{"05:" + dn4, "84:" + dn4 + "00" + "0000EB", "05:" + dn4}));
    EXPECT_EQ(Held(4), 235);

    // The ratio with one decimal: the decimals digit counts it plus one.
    // Manual mode first: in auto-tuning mode 1 the amplifier keeps
    // estimating the ratio itself and the read-back would find its estimate.
    {
        const int pm = sslink::Sys().GainTbl[2].No.trimmed().toInt();
        sim::Item m;
        ASSERT_TRUE(amp_->GetParam(0, pm, m));
        m.raw &= ~0x0F00u; // the mode digit, second of the four
        amp_->SetParam(0, pm, m);
    }
    amp_->ClearLog();
    EXPECT_EQ(gainsearch::Servowrite("0", dn8, QStringLiteral("3.0")), 0);
    EXPECT_EQ(frames().value(1), "84:" + dn8 + "02" + "00001E");
    EXPECT_EQ(Held(8), 3);

    // A read-only item is passed over as written.
    const int p4 = sslink::Sys().GainTbl[4].No.trimmed().toInt();
    sim::Item it;
    amp_->GetParam(0, p4, it);
    sim::Item ro = it;
    ro.f1 = char(ro.f1 | 8);
    amp_->SetParam(0, p4, ro);
    amp_->ClearLog();
    EXPECT_EQ(gainsearch::Servowrite("0", dn4, QStringLiteral("300")), 0);
    EXPECT_EQ(frames(), QList<QByteArray>{"05:" + dn4});
    EXPECT_EQ(Held(4), 235);
    amp_->SetParam(0, p4, it);

    // A refused write fails, and nothing is read back.
    boxes.shown.clear();
    amp_->ClearLog();
    amp_->PushFault({sim::FaultKind::None}, 1);
    amp_->PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4); // the link's resends too
    EXPECT_EQ(gainsearch::Servowrite("0", dn4, QStringLiteral("240")), 1);
    ASSERT_FALSE(frames().isEmpty());
    EXPECT_TRUE(frames().last().startsWith("84:")) << frames().last().toStdString();
    EXPECT_FALSE(boxes.shown.isEmpty());
    // Text that is not a number goes nowhere.
    amp_->ClearLog();
    EXPECT_EQ(gainsearch::Servowrite("0", dn4, QStringLiteral("1e3")), 1);
    EXPECT_EQ(frames(), QList<QByteArray>{"05:" + dn4});
}

} // namespace

namespace {

// The opening of the search window when the amplifier does not answer: a
// refused motor-inertia read leaves the window as far as it got; a saved
// gain that cannot be read says "0103". Neither marks the window loaded.
TEST_F(SearchWindow, OpeningStopsAtAFailedRead) {
    struct Case {
        const char* name;
        int goodFrames; // frames answered before the refused one
        int entry;      // the gain read refused, 0 the motor inertia's
        QStringList message;
    };
    for (const Case& c : std::vector<Case>{{"motor inertia", 0, 0, {}},
                                           {"saved gain of entry 6", 4, 6, {"0103"}}}) {
        SCOPED_TRACE(c.name);
        Start(10);
        ToSearchWindow();
        Click("gainsearch_frm", "Command2(1)"); // End: back to the start
        ASSERT_FALSE(Window("gainsearch_frm"));
        mainwin::MenuDispatch(8, 1);
        Click("gainsearchwiz1_frm", "Command1");
        boxes.Answer(platform::IdOk);
        Click("gainsearchwiz2_frm", "Command1");
        Click("bfgainsearch1_frm", "Command2(0)");
        ASSERT_TRUE(Window("bfgainsearch2_frm"));

        boxes.shown.clear();
        amp_->ClearLog();
        if (c.goodFrames > 0)
            amp_->PushFault({sim::FaultKind::None}, c.goodFrames);
        amp_->PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
        Click("bfgainsearch2_frm", "Command1(0)");
        ASSERT_TRUE(Window("gainsearch_frm"));
        if (!c.message.isEmpty()) {
            EXPECT_EQ(boxes.Numbers().mid(boxes.Numbers().size() - 1), c.message);
        }
        EXPECT_FALSE(boxes.shown.isEmpty()); // the link's own message at least
        EXPECT_EQ(gainsearch::Gs().GsLoaded, 0);
        // The opening went no further than the refused request.
        QByteArray last;
        for (const auto& e : amp_->Log())
            if (e.kind == sim::LogEntry::Frame)
                last = e.cmd + ":" + e.data;
        EXPECT_EQ(last, c.entry ? "05:" + sslink::GainNo(c.entry) : QByteArray("2D:11"));
        EXPECT_FALSE(Ctl<QAbstractButton>("gainsearch_frm", "Command3(0)")->isEnabled());
        EXPECT_FALSE(Ctl<QAbstractButton>("gainsearch_frm", "Command3(1)")->isEnabled());
        // Nothing was changed in the amplifier; End closes without a word.
        for (const auto& e : amp_->Log())
            EXPECT_NE(e.cmd, "84");
        boxes.shown.clear();
        Click("gainsearch_frm", "Command2(1)");
        EXPECT_FALSE(Window("gainsearch_frm"));
        EXPECT_TRUE(boxes.Numbers().isEmpty());
        TearDown();
    }
}

} // namespace

namespace {

// End and the close box of a search window without a search, pressed while
// its opening waits on the amplifier: End is refused with the busy message;
// the close waits until the opening is over and then closes the window,
// which steps nothing back.
TEST_F(SearchWindow, EndAndTheCloseBoxDuringTheOpeningsReads) {
    Start(10);
    ToSearchWindow();
    Click("gainsearch_frm", "Command2(0)"); // Back: the second start page again
    ASSERT_EQ(ActiveName(), "bfgainsearch2_frm");
    boxes.shown.clear();
    amp_->ClearLog();
    bool openAfterClose = false;
    {
        testsupport::AtFirstWait at([&] {
            Press("Command2(1)");
            testsupport::CloseBox(Search());
            openAfterClose = Window("gainsearch_frm") != nullptr;
        });
        Click("bfgainsearch2_frm", "Command1(0)");
    }
    EXPECT_TRUE(openAfterClose);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Window("gainsearch_frm"); }, 30000));
    EXPECT_EQ(boxes.Numbers(), QStringList{"0210"});
    QList<QByteArray> asked;
    for (const auto& e : amp_->Log())
        if (e.kind == sim::LogEntry::Frame)
            asked << e.cmd + ":" + e.data;
    QList<QByteArray> opening{"2D:11"};
    for (int e : {3, 4, 5, 6, 7, 8, 2})
        opening << "05:" + sslink::GainNo(e);
    EXPECT_EQ(asked, opening) << "the opening whole, nothing after it";
    EXPECT_EQ(gainsearch::Gs().GsLoaded, 1);
    EXPECT_EQ(sslink::Sys().GsClosed, 1);
}

} // namespace
