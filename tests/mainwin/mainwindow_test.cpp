// The main window: captions from "menuinf.dat", the load sequence and its
// failures, and the closing rule.
#include "mainwinfixture.h"

#include "mainwin/menuinf.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

using namespace mwtest;

namespace {

// The expected texts are hard-coded, so this test pins the caption file that ships in the system
// folder copy as well as the code that reads it.
TEST_F(MainWinTest, OpensWithCaptionsOfTheCaptionFile) {
    ASSERT_TRUE(OpenMain());
    EXPECT_EQ(main->LoadFailed, 0);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
    const QString title = QStringLiteral("Servostat - Servo Amplifier Set-up and Tuning");
    EXPECT_EQ(sslink::Sys().MainTitle, title);
    // Only the start is compared, because the window title may carry more text after the main
    // title.
    EXPECT_TRUE(main->windowTitle().startsWith("DV1 Basic(Standard),9600bps          " + title));
    const struct {
        int array, index;
        const char* caption;
    } cases[] = {
        {0, 0, "&File"},
        {0, 9, "P&rograms"},
        {0, 10, "&Help"},
        {1, 3, "E&xit"},
        {2, 4, "&Version..."},
        {3, 2, "Multi-&Axis Monitor"},
        {5, 12, "Full-Closed Loop Settings &2"},
        {6, 6, "&Device Assignment"},
        {10, 1, "&Indirect Registers"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Item(c.array, c.index)->text(), QString::fromLatin1(c.caption))
            << c.array << "," << c.index;
    // File items wait for a feature window that can use them.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Item(1, i)->isEnabled());
    EXPECT_TRUE(Item(1, 3)->isEnabled());
    EXPECT_TRUE(main->isMaximized());
}

// Item (3, 2) has two captions in the caption file. With type 1 the test above finds "Multi-&Axis
// Monitor" in the same place. SetType leaves UnitStaNo alone, so it is set here by hand before the
// load.
TEST_F(MainWinTest, TypeTwelveTakesTheSecondMultiAxisCaption) {
    SetType(12, 0, 0);
    sslink::Sys().UnitStaNo = QStringLiteral("00");
    ASSERT_TRUE(OpenMain());
    EXPECT_EQ(Item(3, 2)->text(), QStringLiteral("&Unit Axes Monitor"));
}

// Caption files and what the load makes of them.
struct MainwindowCaptionCase {
    const char* name;
    int type;
    // A null array means that the file is removed before the load; otherwise these bytes replace
    // it.
    QByteArray file;
    bool fails;
    QString errorNo;                                               // appended to "0039"
    // Array -1 stands for the main title, which is compared with Sys().MainTitle instead of a menu
    // item. Failing cases list captions too: those set before the failing line must stay.
    std::vector<std::pair<std::pair<int, int>, QString>> captions; // (array, index) -> caption
};

// The first line of a file is the title. A head line is "caption group,count", followed by that
// many item lines. Heads fill array 0 in the order they come, while the group number picks the
// array for the items: in "group above 10", "Next 4,1" is the second head, so it lands in (0, 1)
// and its item "Cur" in (4, 0). With "File 1,5" the fourth item still reaches (1, 3) and the fifth
// ends the load with 9; likewise the twelfth head line fails after "K" took (0, 10).
std::vector<MainwindowCaptionCase> CaptionCases() {
    return {
        {"title only", 1, "Only a title\r\n", false, {}, {{{-1, 0}, "Only a title"}, {{0, 0}, ""}}},
        {"count 0 sets only the entry",
         1,
         "T\r\nFile 1,0\r\nSetup 2,1\r\nSys\r\n",
         false,
         {},
         {{{0, 0}, "File"}, {{1, 0}, ""}, {{0, 1}, "Setup"}, {{2, 0}, "Sys"}}},
        {"group 0 with items: items read as head lines",
         1,
         "T\r\nOdd 0,2\r\nNext 1,1\r\nOpen\r\n",
         false,
         {},
         {{{0, 0}, "Odd"}, {{0, 1}, "Next"}, {{1, 0}, "Open"}}},
        {"group above 10",
         1,
         "T\r\nOdd 11,1\r\nNext 4,1\r\nCur\r\n",
         false,
         {},
         {{{0, 1}, "Next"}, {{4, 0}, "Cur"}}},
        {"two captions, type 1",
         1,
         "T\r\nMon 3,3\r\na\r\nb\r\nAaa*xBbb\r\n",
         false,
         {},
         {{{3, 2}, "Aaa"}}},
        {"two captions, type 12",
         12,
         "T\r\nMon 3,3\r\na\r\nb\r\nAaa*xBbb\r\n",
         false,
         {},
         {{{3, 2}, "Bbb"}}},
        {"two-digit group", 1, "T\r\nProg 10,2\r\nP1\r\nP2\r\n", false, {}, {{{10, 1}, "P2"}}},
        {"missing file", 1, QByteArray(), true, " 53", {}},
        {"line missing in a group",
         1,
         "T\r\nFile 1,3\r\nOpen\r\n",
         true,
         " 62",
         {{{0, 0}, "File"}, {{1, 0}, "Open"}}},
        {"five items for the four-item File menu",
         1,
         "T\r\nFile 1,5\r\na\r\nb\r\nc\r\nd\r\ne\r\n",
         true,
         " 9",
         {{{1, 3}, "d"}}},
        {"twelve head lines",
         1,
         "T\r\nA 0,0\r\nB 0,0\r\nC 0,0\r\nD 0,0\r\nE 0,0\r\nF 0,0\r\nG 0,0\r\nH 0,0\r\nI 0,0\r\n"
         "J 0,0\r\nK 0,0\r\nL 0,0\r\n",
         true,
         " 9",
         {{{0, 10}, "K"}}},
        {"head line without a blank", 1, "T\r\nFile\r\n", true, " 5", {}},
        {"two-caption line without star, type 1",
         1,
         "T\r\nMon 3,3\r\na\r\nb\r\nAB\r\n",
         true,
         " 5",
         {{{3, 1}, "b"}}},
    };
}

// All cases run inside one test, so the loop itself has to do the clean-up that the framework does
// between tests.
TEST_F(MainWinTest, CaptionFileCases) {
    for (const MainwindowCaptionCase& c : CaptionCases()) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so the pair starts with TearDown: it deletes
        // the window of the previous case, and SetUp then resets the shared state. The framework's
        // own TearDown clears up after the last case. The system folder is not renewed by either,
        // so each case must write or remove the caption file itself.
        TearDown();
        SetUp();
        SetType(c.type, 0, 0);
        sslink::Sys().UnitStaNo = QStringLiteral("00");
        // Tests for null, not for empty: an empty but non-null array would be written as an empty
        // file.
        if (c.file.isNull())
            QFile::remove(folder.File("menuinf.dat"));
        else
            folder.Write("menuinf.dat", c.file);
        // The window is there even when the load fails; the failure shows in LoadFailed and in the
        // message.
        ASSERT_TRUE(OpenMain());
        EXPECT_EQ(main->LoadFailed, c.fails ? 1 : 0);
        if (c.fails) {
            ASSERT_EQ(msgs.Numbers(), QStringList{"0039"});
            // The expected number starts with a blank so that it matches as a whole: " 9" does not
            // match a text ending in "19".
            EXPECT_TRUE(msgs.shown[0].text.endsWith(c.errorNo)) << msgs.shown[0].text.toStdString();
        } else {
            EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
        }
        // Runs for failed loads too, which proves that a failure does not undo the captions
        // already set.
        for (const auto& [where, caption] : c.captions) {
            const QString got = where.first == mainwin::CaptionTitle
                                    ? sslink::Sys().MainTitle
                                    : Item(where.first, where.second)->text();
            EXPECT_EQ(got, caption) << where.first << "," << where.second;
        }
    }
}

// The end question belongs to the activation of the window, not to the load. The test therefore
// has to produce real activations and let the event loop run between them.
TEST_F(MainWinTest, FailedLoadClosesAtNextActivationAfterTheQuestion) {
    // A head line without a blank, the case that fails with 5 above.
    folder.Write("menuinf.dat", "T\r\nFile\r\n");
    // Its first activation asks; Cancel keeps the window open.
    msgs.Answer(platform::IdOk); // "0039"
    // Answers are used in the order they are queued, so this one goes to "9600", the second
    // message.
    msgs.Answer(platform::IdCancel);
    ASSERT_TRUE(OpenMain());
    ASSERT_EQ(main->LoadFailed, 1);
    // Shown, it is activated; the question comes once the activation is over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return msgs.shown.size() >= 2; }, 5000));
    // The message is recorded before its answer has taken effect. This short wait lets a wrongly
    // started unload run, so that the checks below would see it.
    QTest::qWait(10);
    // The pointer turns null if the window was destroyed, so this check has to come before further
    // use of it.
    ASSERT_TRUE(main) << msgs.Numbers().join(' ').toStdString();
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0039", "9600"}));
    EXPECT_EQ(ended, 0);
    // The next activation asks again; OK ends the program: the user goes to
    // another window and comes back.
    QWidget other;
    // The main window must lose the activation first, as activating a window that is already
    // active brings no new activation.
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other)) << "another window did not become active";
    main->activateWindow();
    // No answer is queued for this second "9600"; the test relies on the presenter's reply without
    // one counting as OK.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended > 0; }, 5000));
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0039", "9600", "9600"}));
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(platform::WindowLoaded("mdimain_frm"));
}

// Cancel on the end question of a failed load keeps the window open: the
// activation the question's box gives back as it closes does not ask again.
TEST_F(MainWinTest, FailedLoadCancelKeepsTheWindowOpen) {
    // The same failing caption file as in the test before; what differs is that the question now
    // takes the activation away and gives it back.
    folder.Write("menuinf.dat", "T\r\nFile\r\n");
    msgs.Answer(platform::IdOk); // "0039"
    msgs.Answer(platform::IdCancel);
    // Each question is a window of its own: it takes the activation while
    // it is up and gives it back to the main window once it has closed.
    QWidget box;
    // Runs while a message is up and plays the part of a real message box, which the scripted
    // presenter does not show.
    msgs.whileShown = [&](const platform::MessageRequest& m) {
        // Message "0039" passes without a box. So does a question asked before OpenMain has stored
        // the window in main, which happens only after ShowMain returns.
        if (m.number != "9600" || !main)
            return;
        box.show();
        box.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        // The zero timer fires only when the event loop next runs, after this function has
        // returned, so the activation comes back once the question is over. It is started after
        // the wait above, whose event handling would otherwise fire it too early. With main as its
        // context it is dropped if the window goes away.
        QTimer::singleShot(0, main, [&] {
            box.hide();
            main->activateWindow();
        });
    };
    ASSERT_TRUE(OpenMain());
    ASSERT_EQ(main->LoadFailed, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return msgs.shown.size() >= 2; }, 5000));
    ASSERT_TRUE(main);
    EXPECT_TRUE(QTest::qWaitForWindowActive(main));
    // Long enough for many more questions, were they to come.
    for (int i = 0; i < 20; ++i)
        QTest::qWait(10);
    ASSERT_TRUE(main);
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0039", "9600"}));
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(main->isVisible());
    // The function holds references to box, a local of this test, while msgs lives on into
    // TearDown; it must be gone before box is.
    msgs.whileShown = nullptr;
}

TEST_F(MainWinTest, MissingNumericLibraryFailsTheLoad) {
    // Has to be set before OpenMain, since the load is what looks for the library.
    mainwin::SetAnacalcName(QStringLiteral("anacalc-missing.dll"));
    ASSERT_TRUE(OpenMain());
    EXPECT_EQ(main->LoadFailed, 1);
    ASSERT_EQ(msgs.Numbers(), QStringList{"0039"});
    // The same ending as for a missing caption file, so only the empty captions below tell the two
    // failures apart.
    EXPECT_TRUE(msgs.shown[0].text.endsWith(" 53"));
    // Nothing after the library test ran: no captions.
    EXPECT_EQ(Item(0, 0)->text(), QString());
}

TEST_F(MainWinTest, GroupTablesLoadAndTuningDigitByType) {
    SetType(10, 0, 0);
    sslink::Sys().UnitStaNo = QStringLiteral("00");
    ASSERT_TRUE(OpenMain());
    EXPECT_EQ(main->LoadFailed, 0);
    for (const auto* t : {&sslink::Sys().GainTbl, &sslink::Sys().TunTbl, &sslink::Sys().AnaTbl,
                          &sslink::Sys().SimTbl})
        EXPECT_GT(t->size(), 2u) << "every group table of the type is loaded";

    // Three groups: types 10, 12, 14 and 15 give 2, types 11 and 13 give 4, and types 1, 4 and 8
    // leave the value as it was.
    const struct {
        int type, expect;
    } digits[] = {{10, 2}, {12, 2}, {14, 2}, {15, 2}, {11, 4}, {13, 4}, {1, 7}, {4, 7}, {8, 7}};
    for (const auto& d : digits) {
        SetType(d.type, 0, 0);
        sslink::Sys().UnitStaNo = QStringLiteral("00");
        // Set anew for each type, or the digit of the type before would be seen. As 7 is neither 2
        // nor 4, an untouched value can be told from one that was set.
        sslink::Sys().TunDigitPos = 7; // kept by types without a digit
        // The load step is called directly on the open window, so each type runs through it
        // without a new window.
        main->MDIForm_Load();
        EXPECT_EQ(sslink::Sys().TunDigitPos, d.expect) << "type " << d.type;
    }
}

// The busy flags come first: while one is set, closing is refused with "9602" and the "9600"
// question is not asked. Only with all of them clear does the answer to "9600" decide.
TEST_F(MainWinTest, ClosingRule) {
    ASSERT_TRUE(OpenMain());
    main->show();
    // A child window that stays open while the closing is refused.
    auto* child = new platform::Form<QWidget>;
    sslink::AddChild(child);
    platform::WindowLoad(child, QStringLiteral("paramet_frm"));
    child->show();

    for (int flag = 0; flag < 4; ++flag) {
        // Clears the flag of the pass before, so each of the four is shown to block the closing
        // alone.
        sslink::Sys().ParaBusy.fill(0);
        sslink::Sys().ParaBusy[flag] = 1;
        msgs.shown.clear();
        EXPECT_FALSE(main->close());
        EXPECT_EQ(msgs.Numbers(), QStringList{"9602"}) << "flag " << flag;
        EXPECT_EQ(msgs.shown[0].style, 48);
    }
    sslink::Sys().ParaBusy.fill(0);

    msgs.shown.clear();
    msgs.Answer(platform::IdCancel);
    EXPECT_FALSE(main->close());
    EXPECT_EQ(msgs.Numbers(), QStringList{"9600"});
    EXPECT_EQ(msgs.shown[0].style, 33);
    EXPECT_TRUE(platform::WindowLoaded("paramet_frm"));
    EXPECT_EQ(ended, 0);

    msgs.Answer(platform::IdOk);
    EXPECT_TRUE(main->close());
    EXPECT_FALSE(platform::WindowLoaded("paramet_frm"));
    EXPECT_EQ(ended, 1);
}

TEST_F(MainWinTest, ClosingAsksEvenWithoutTheMessageFile) {
    ASSERT_TRUE(OpenMain());
    // Removed only after the load, so that the load itself runs as usual and just the closing has
    // to do without the texts.
    QFile::remove(folder.File("message.dat"));
    sslink::Sys().ParaBusy[2] = 1;
    EXPECT_FALSE(main->close());
    sslink::Sys().ParaBusy[2] = 0;
    msgs.Answer(platform::IdCancel);
    EXPECT_FALSE(main->close());
    // With the one queued Cancel used up, this close goes through and ends the program.
    EXPECT_TRUE(main->close());
    EXPECT_EQ(msgs.Numbers(), (QStringList{"9602", "9600", "9600"}));
    EXPECT_EQ(ended, 1);
}

// A child that refuses to close keeps the program running.
class Refusing : public platform::Form<QWidget> {
  protected:
    // An ignored close event makes QWidget::close() return false. QueryUnload is not overridden
    // here, so this refusal comes only when the window is really being closed.
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

TEST_F(MainWinTest, ChildThatRefusesKeepsTheMainWindow) {
    ASSERT_TRUE(OpenMain());
    auto* child = new Refusing;
    sslink::AddChild(child);
    platform::WindowLoad(child, QStringLiteral("gainsearch_frm"));
    EXPECT_FALSE(main->close());
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(platform::WindowLoaded("mdimain_frm"));
}

} // namespace

// Every child's closing rule is asked before any child is unloaded: a child
// asked later that refuses keeps the ones asked before it open too.
class Plain : public platform::Form<QWidget> {
  public:
    // Counts close events, so a test can tell that closing was not even tried.
    int closes = 0;

  protected:
    void closeEvent(QCloseEvent* e) override {
        ++closes;
        e->accept();
    }
};

class Asking : public platform::Form<QWidget> {
  public:
    // Grows both in QueryUnload and in a close event that was not preceded by the question, so
    // asking twice for one exit shows as an extra count.
    int asked = 0;
    int answer = platform::IdCancel;
    void QueryUnload(int& cancel) override {
        ++asked;
        // A non-zero cancel refuses the exit; for OK the argument is left as it came.
        if (answer == platform::IdCancel)
            cancel = -1;
    }

  protected:
    void closeEvent(QCloseEvent* e) override {
        // Asked already by the main window: not again.
        if (!TakeQueryDone())
            ++asked;
        e->accept();
    }
};

// The plain window is added first on purpose: were children asked and closed one by one, it would
// be gone before the second one refused.
TEST_F(MainWinTest, ACancelledExitClosesNoChildWindow) {
    ASSERT_TRUE(OpenMain());
    QPointer<Plain> first = new Plain;
    sslink::AddChild(first);
    platform::WindowLoad(first, QStringLiteral("monidsp_frm"));
    QPointer<Asking> second = new Asking;
    sslink::AddChild(second);
    platform::WindowLoad(second, QStringLiteral("FUNCDEV1_FRM"));
    EXPECT_FALSE(main->close());
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(second->asked, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->closes, 0) << "a child closed although the exit was cancelled";
    EXPECT_TRUE(platform::WindowLoaded("monidsp_frm"));
    EXPECT_TRUE(platform::WindowLoaded("FUNCDEV1_FRM"));

    // OK this time: each is asked once and all close.
    second->answer = platform::IdOk;
    EXPECT_TRUE(main->close());
    // One question for each of the two attempts; 3 would mean that the close event had counted
    // again.
    EXPECT_EQ(second->asked, 2);
    EXPECT_EQ(ended, 1);
}
