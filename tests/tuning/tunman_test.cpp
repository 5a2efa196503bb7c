// The manual tuning pages through the window against the simulated
// amplifier: opening per type, the values shown, the gain boxes' checks,
// continuous writing, dimming by control mode and damaged data files.
#include "tunfixture.h"
#include "typing.h"

#include "tuning/tunman.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace tuning;
using sslink::Sys;

namespace {

class Tunman : public tuntest::TunFixture {
  public:
    // The manual page `mode` as the tuning menu opens it.
    tunman_frm* Open(int mode) {
        return qobject_cast<tunman_frm*>(OpenTuningPage(ManualWord(mode)));
    }
    // Enter in `box`, clicked into first.
    static void Enter(QWidget* box) {
        testsupport::FocusOn(box);
        testsupport::KeyToFocus(Qt::Key_Return);
    }
    // `text` typed into `box` in place of what it held, then Enter.
    static void TypeEnter(QWidget* box, const QString& text) {
        testsupport::Type(box, text);
        testsupport::KeyToFocus(Qt::Key_Return);
    }
    // Tab out of the box that has the focus.
    static void Leave() { testsupport::KeyToFocus(Qt::Key_Tab); }
    // A click on the up (+1) or down (-1) arrow beside gain box `index`.
    static QToolButton* ArrowButton(tunman_frm* p, int index, int direction) {
        QToolButton* arrow = nullptr;
        for (QToolButton* b : p->UpDown1[size_t(index)]->findChildren<QToolButton*>())
            if (b->arrowType() == (direction > 0 ? Qt::UpArrow : Qt::DownArrow))
                arrow = b;
        if (!arrow || !arrow->isVisible() || !arrow->isEnabled()) {
            ADD_FAILURE() << "no arrow to click";
            return nullptr;
        }
        return arrow;
    }
    static void Arrow(tunman_frm* p, int index, int direction) {
        if (QToolButton* arrow = ArrowButton(p, index, direction)) {
            QTest::mouseClick(arrow, Qt::LeftButton);
            QApplication::processEvents();
        }
    }
};

TEST_F(Tunman, OpensPerTypeAndShowsTheAmplifierValues) {
    struct Case {
        int type, mode;
        std::vector<const char*> values; // gain boxes in order
        bool varGainShown, cmdFilterEnabled;
    } cases[] = {
        {10, 1, {"37", "817", "34"}, true, true},
        {10, 2, {"37", "823", "35", "817", "34"}, true, true},
        {11, 1, {"37", "817", "34"}, false, false},
        {13, 2, {"37", "823", "35", "817", "34"}, false, false},
        {14, 1, {"37", "817", "34"}, true, false},
        {15, 2, {"37", "823", "35", "817", "34"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " mode " << c.mode);
        Start(c.type);
        Sys().TunVal[9] = QStringLiteral("stale");
        tunman_frm* p = Open(c.mode);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->windowTitle(), c.mode == 1 ? QStringLiteral("Manual Tuning 1")
                                                : QStringLiteral("Manual Tuning 2"));
        EXPECT_EQ(p->Text8->text(), QStringLiteral("7.0"));
        ASSERT_EQ(p->Gain.size(), c.values.size());
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(p->Gain[i]->text(), QLatin1String(c.values[i])) << i;
        EXPECT_NE(Sys().TunVal[9], QStringLiteral("stale")); // cleared, then read
        EXPECT_EQ(!p->Check1->isHidden(), c.varGainShown);
        EXPECT_EQ(p->Command14->isEnabled(), c.cmdFilterEnabled);
        EXPECT_FALSE(p->Command2->isEnabled());
        EXPECT_EQ(Tun().TunOnline, 0);
        EXPECT_EQ(p->UpDown1[0]->Max, 2000);
        EXPECT_TRUE(boxes.shown.isEmpty());
        // The gains the amplifier holds pass the boxes' digits-only rule.
        for (QLineEdit* box : p->Gain)
            Enter(box);
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(',').toStdString();
        // A second activation reads nothing more.
        Amp().ClearLog();
        const int activations = p->ActivateCount();
        Reactivate(p);
        EXPECT_GT(p->ActivateCount(), activations);
        EXPECT_TRUE(Reads().isEmpty());
        TearDown();
    }
}

TEST_F(Tunman, EachValueSitsInItsBlockBesideItsNames) {
    struct Row {
        const char *box, *name, *shortName, *unit;
        const char *nameText, *shortText, *unitText;
    };
    const struct {
        int mode;
        std::vector<Row> rows;
    } pages[] = {
        {1,
         {{"Text7(0)", "Label1", "Label4", "Label9", "Position control gain 1", "PG1", "rad/s"},
          {"Text7(1)", "Label22", "Label5", "Label14", "Speed control gain 2", "VG2", "rad/s"},
          {"Text7(2)", "Label3", "Label6", "Label19", "Speed integral compensation", "VIC", "ms"},
          {"Text8", "Label12", "Label10", "Label11", "Load inertia ratio", "J", "times"}}},
        {2,
         {{"Text1(0)", "Label3", "Label5", "Label9", "Position control gain 1", "PG1", "rad/s"},
          {"Text1(1)", "Label4", "Label6", "Label14", "Speed control gain 1", "VG1", "rad/s"},
          {"Text1(2)", "Label13", "Label15", "Label19", "Position control gain 2", "PG2", "rad/s"},
          {"Text1(3)", "Label21", "Label22", "Label23", "Speed control gain 2", "VG2", "rad/s"},
          {"Text1(4)", "Label24", "Label25", "Label26", "Speed integral compensation", "VIC", "ms"},
          {"Text8", "Label12", "Label10", "Label11", "Load inertia ratio", "J", "times"}}},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.mode);
        Start(10);
        tunman_frm* p = Open(page.mode);
        ASSERT_NE(p, nullptr);
        p->show();
        QApplication::processEvents();
        for (const Row& r : page.rows) {
            SCOPED_TRACE(r.box);
            QWidget* box = Ctl(p, QLatin1String(r.box));
            auto* name = qobject_cast<QLabel*>(Ctl(p, QLatin1String(r.name)));
            auto* shortName = qobject_cast<QLabel*>(Ctl(p, QLatin1String(r.shortName)));
            auto* unit = qobject_cast<QLabel*>(Ctl(p, QLatin1String(r.unit)));
            ASSERT_TRUE(box && name && shortName && unit);
            EXPECT_EQ(name->text(), QLatin1String(r.nameText));
            EXPECT_EQ(shortName->text(), QLatin1String(r.shortText));
            EXPECT_EQ(unit->text(), QLatin1String(r.unitText));
            // One block holds the box and its labels: the short name and
            // the unit on the box's line, the name right above it.
            for (QWidget* l : {static_cast<QWidget*>(name), static_cast<QWidget*>(shortName),
                               static_cast<QWidget*>(unit)})
                EXPECT_EQ(l->parentWidget(), box->parentWidget());
            const QRect b = box->geometry();
            EXPECT_EQ(shortName->geometry().center().y(), b.center().y());
            EXPECT_EQ(unit->geometry().center().y(), b.center().y());
            EXPECT_LT(shortName->geometry().right(), b.left());
            EXPECT_GT(unit->geometry().left(), b.right());
            EXPECT_LE(name->geometry().bottom(), b.top());
            EXPECT_GE(name->geometry().bottom(), b.top() - 2 * b.height());
        }
        TearDown();
    }
}

TEST_F(Tunman, GainBoxTakesPlainDigitsWithinItsRange) {
    Start(10);
    tunman_frm* p = Open(1); // box 0: entry 3, 1 to 2000
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {
        {"12.5", false}, {"-5", false},  {" 12", false}, {"", false},    {"0", false},
        {"2001", false}, {"1e2", false}, {"1", true},    {"2000", true}, {"120", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        boxes.shown.clear();
        Sys().TunVal[3] = QStringLiteral("keep");
        TypeEnter(p->Gain[0], QLatin1String(c.text));
        EXPECT_EQ(p->LastCheck, c.accepted);
        EXPECT_EQ(Sys().TunVal[3], c.accepted ? QLatin1String(c.text) : QLatin1String("keep"));
        EXPECT_EQ(boxes.Numbers(), c.accepted ? QStringList() : QStringList({"9300"}));
        if (!c.accepted) {
            EXPECT_TRUE(boxes.shown[0].text.endsWith(QStringLiteral("3 : ( 1 - 2000 )")));
            EXPECT_EQ(p->Gain[0]->selectedText(), QLatin1String(c.text));
        }
    }
    EXPECT_TRUE(Writes().isEmpty()); // continuous writing is off
}

TEST_F(Tunman, ContinuousWritingSendsAcceptedValuesAtOnce) {
    Start(10);
    SetHex(2, 0x030C); // manual mode 1
    tunman_frm* p = Open(1);
    p->Command9->click();
    EXPECT_EQ(Tun().TunOnline, 1);
    EXPECT_FALSE(p->Command8->isEnabled());
    EXPECT_EQ(Writes(), Dns({8, 3, 6, 7, 9, 10, 11, 19, 20}));

    // A click into a box: the box left writes its value, as any leaving does.
    testsupport::FocusOn(p->Gain[1]);
    Amp().ClearLog();
    TypeEnter(p->Gain[1], QStringLiteral("900"));
    Leave(); // Enter, then leaving: the same value twice
    EXPECT_EQ(Writes(), Dns({6, 6}));
    EXPECT_EQ(Param(6).raw, 900u);

    testsupport::FocusOn(p->Text8);
    Amp().ClearLog();
    TypeEnter(p->Text8, QStringLiteral("12.3"));
    EXPECT_EQ(Writes(), Dns({8}));
    EXPECT_EQ(Param(8).raw, 123u);
    EXPECT_EQ(p->Text8->text(), QStringLiteral("12.3"));

    // Off: only the cache changes.
    p->Command9->click();
    Amp().ClearLog();
    TypeEnter(p->Gain[2], QStringLiteral("40"));
    EXPECT_TRUE(Writes().isEmpty());
    EXPECT_EQ(Sys().TunVal[7], QStringLiteral("40"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(Tunman, UpDownArrowsStepWithinRangeOnThePageTheyBringToTheFront) {
    Start(10);
    SetDec(4, 0, 999);
    tunman_frm* p = Open(2); // box 2: entry 4, 1 to 1000
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Gain[2]->text(), QStringLiteral("999"));
    // Another window in front: a click on the page's arrow brings the page
    // to the front first, so the step counts as one on the active page.
    QWidget* monitor = PageButton(p, "Command11", "ampprmoni2_frm");
    ASSERT_TRUE(monitor);
    QApplication::setActiveWindow(main);
    ASSERT_EQ(main->Area()->activeSubWindow()->widget(), monitor);
    Arrow(p, 2, -1);
    EXPECT_EQ(main->Area()->activeSubWindow()->widget(), p);
    EXPECT_EQ(p->Gain[2]->text(), QStringLiteral("998"));
    EXPECT_EQ(Sys().TunVal[4], QStringLiteral("998"));

    // Each step on the page in front is accepted, within the range.
    ASSERT_EQ(QApplication::activeWindow(), main.data());
    Arrow(p, 2, 1);
    Arrow(p, 2, 1);
    EXPECT_EQ(Sys().TunVal[4], QStringLiteral("1000"));
    Arrow(p, 2, 1); // at Max: no change
    EXPECT_EQ(p->Gain[2]->text(), QStringLiteral("1000"));
    EXPECT_EQ(Sys().TunVal[4], QStringLiteral("1000"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(Tunman, ControlModeDimsAtLoadAndPicksTheWritePage) {
    struct Case {
        int type, variant, code, mode;
        std::vector<const char*> disabled, enabled;
        const char* writePage;
    } cases[] = {
        {10,
         0,
         2,
         1,
         {"Text7(0)", "UpDown1(0)", "Label1"},
         {"Text8", "Text7(1)", "Command14"},
         "ampprwrtmn12_frm"},
        {10, 0, 3, 2, {"Text1(0)"}, {"Text1(2)", "Text1(1)"}, "ampprwrtmn22_frm"},
        {15, 1, 2, 1, {}, {"Text7(0)", "Text8"}, "ampprwrtmn12_frm"},
        {10,
         0,
         4,
         1,
         {"Text8", "Text7(0)", "Text7(1)", "Text7(2)", "Check1", "Label20", "Command14"},
         {"Command8"},
         "ampprwrtflt_frm"},
        {10,
         0,
         4,
         2,
         {"Text8", "Text1(4)", "UpDown1(3)", "Check1", "Label28"},
         {},
         "ampprwrtflt_frm"},
        {10, 0, 0, 2, {}, {"Text1(0)", "Text8"}, "ampprwrtmn22_frm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " code " << c.code << " mode " << c.mode);
        Start(c.type, c.variant);
        Sys().TunMode[0] = c.code;                                 // as the main window stores it
        SetHex(24, quint32(c.variant == 1 ? c.code - 2 : c.code)); // what the read finds
        tunman_frm* p = Open(c.mode);
        for (const char* n : c.disabled)
            EXPECT_FALSE(Ctl(p, QLatin1String(n))->isEnabled()) << n;
        for (const char* n : c.enabled)
            EXPECT_TRUE(Ctl(p, QLatin1String(n))->isEnabled()) << n;
        p->Command8->click();
        EXPECT_EQ(Opened().mid(1), QStringList({QLatin1String(c.writePage)}));
        TearDown();
    }
}

TEST_F(Tunman, ButtonsOpenTheirDialogsAndClosingClearsThePageCode) {
    Start(10);
    tunman_frm* p = Open(1);
    ASSERT_NE(p, nullptr);
    p->Check1->click();
    EXPECT_TRUE(p->Command2->isEnabled());
    EXPECT_TRUE(PageButton(p, "Command8", "ampprwrtmn11_frm"));
    EXPECT_TRUE(PageButton(p, "Command11", "ampprmoni1_frm"));
    EXPECT_TRUE(PageButton(p, "Command15", "fltset_frm"));
    EXPECT_TRUE(PageButton(p, "Command14", "comflt1_frm"));
    EXPECT_EQ(Opened(), QStringList({"tunman1_frm", "ampprwrtmn11_frm", "ampprmoni1_frm",
                                     "fltset_frm", "comflt1_frm"}));
    ASSERT_EQ(Sys().TunMode[1], 3); // as the tuning item left it
    Online(true);
    PageButton(p, "Command7", "tunman1_frm");
    EXPECT_EQ(Sys().TunMode[1], 0);
    EXPECT_EQ(Tun().TunOnline, 1); // kept until the next page loads
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("tunman1_frm")));
}

TEST_F(Tunman, DamagedDataFilesGiveMessagesWithoutCrash) {
    // A tuning table cut short after the two entries the tuning item reads
    // (type 11 reads no control mode): the page's ranges cannot be set.
    Start(11);
    {
        QFile f(folder.File("paratun.dat"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray first = f.readLine();
        folder.Write("paratun.dat", first + f.readLine());
    }
    Sys().TunTbl.clear();
    sslink::ParaTblLoadAll();
    tunman_frm* p = Open(1);
    ASSERT_NE(p, nullptr) << boxes.Numbers().join(',').toStdString();
    const int at = int(boxes.Numbers().indexOf(QStringLiteral("0039")));
    ASSERT_GE(at, 0);
    // The load names what went wrong, not only its number.
    EXPECT_TRUE(boxes.shown[at].text.contains(QStringLiteral("tuning entry")))
        << boxes.shown[at].text.toStdString();
    TearDown();

    // Display texts missing: the page does not open.
    Start(10);
    folder.Write(Sys().DispTextFile, QByteArray());
    EXPECT_EQ(Open(1), nullptr);
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("tunman1_frm")));
    EXPECT_EQ(boxes.Numbers(), QStringList({"0039"}));
}

} // namespace

namespace {

TEST(UpDownControl, StepsToWholeNumbersWithinItsLimits) {
    struct Case {
        const char* text;
        int direction;
        const char* result;
        bool changed;
    } cases[] = {
        {"5", 1, "6", true},      {"5", -1, "4", true},   {"33.7", 1, "34", true},
        {"33.7", -1, "33", true}, {"50", 1, "50", false}, {"0", -1, "0", false},
        {"abc", 1, "0", true},    {"52", 1, "50", true}, // beyond Max: back inside
    };
    for (const Case& c : cases) {
        tuning::UpDown u;
        QLineEdit box;
        u.Min = 0;
        u.Max = 50;
        u.Buddy = &box;
        int changes = 0;
        QObject::connect(&u, &tuning::UpDown::Change, [&] { ++changes; });
        box.setText(QLatin1String(c.text));
        u.Step(c.direction);
        EXPECT_EQ(box.text(), QLatin1String(c.result)) << c.text << " " << c.direction;
        EXPECT_EQ(changes, c.changed ? 1 : 0) << c.text << " " << c.direction;
    }
}

} // namespace

namespace {

TEST_F(Tunman, ReopeningReadsAgainWithContinuousWritingOff) {
    Start(10);
    tunman_frm* p = Open(2);
    p->Command9->click();
    ASSERT_EQ(Tun().TunOnline, 1);
    p->Command7->click();
    QApplication::processEvents();
    SetDec(5, 0, 1234);
    Amp().ClearLog();
    p = Open(2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Tun().TunOnline, 0);
    EXPECT_EQ(p->Gain[1]->text(), QStringLiteral("1234"));
    EXPECT_TRUE(Writes().isEmpty());
    EXPECT_FALSE(Reads().isEmpty());
}

} // namespace

namespace {

// The close box pressed while the write of a value the page accepted waits
// on the amplifier: an arrow moves the focus out of the ratio's box, which
// writes the ratio (continuous writing on), then the stepped gain. The page
// closes once those writes are over, never under them, and its closing
// writes nothing. The close box is clicked once the arrow is let go, as a
// person's one mouse can: during the writes its step makes.
TEST_F(Tunman, CloseBoxWhileAnArrowsWritesWaitClosesThePageAfterThem) {
    for (const int type : {10, 14}) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        Start(type);
        tunman_frm* p = Open(1);
        ASSERT_NE(p, nullptr);
        Online(true);
        testsupport::FocusOn(p->Text8);
        const quint32 gain = Param(3).raw;
        Amp().ClearLog();
        boxes.shown.clear();
        bool openAfterClose = false;
        {
            bool released = false;
            testsupport::AtFirstWait close(
                [&] {
                    testsupport::CloseBox(p);
                    openAfterClose = platform::WindowLoaded(QStringLiteral("tunman1_frm"));
                },
                [&] { return released; });
            QToolButton* arrow = ArrowButton(p, 0, 1);
            ASSERT_TRUE(arrow);
            QTest::mousePress(arrow, Qt::LeftButton);
            released = true;
            QTest::mouseRelease(arrow, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_TRUE(close.Done()) << "the step waited on nothing";
        }
        EXPECT_TRUE(openAfterClose) << "the close waits for the writes";
        EXPECT_TRUE(QTest::qWaitFor([] { return !platform::WindowLoaded(QStringLiteral("tunman1_frm")); },
                                    30000));
        // The ratio's box is left twice, by the press (the frame takes the
        // focus and hands it back) and by the step; nothing is written as
        // the page closes.
        EXPECT_EQ(Writes(), Dns({8, 8, 3}));
        EXPECT_EQ(Param(3).raw, gain + 1);
        EXPECT_EQ(Sys().TunMode[1], 0);
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(',').toStdString();
        TearDown();
    }
}

// Amplifier read and Amplifier write pressed, as a person presses them,
// while another button's exchange waits on the amplifier: each is refused
// with the busy message, and that exchange goes on as it goes undisturbed.
TEST_F(Tunman, ReadAndWritePressedDuringAnotherButtonsExchangeAreRefused) {
    struct Case {
        const char* driver;  // the button whose exchange waits
        const char* pressed; // pressed at its first wait
        QStringList shown;   // the messages of the undisturbed run
    };
    const Case cases[] = {
        {"Command10", "Command1(0)", {"0098", "0099"}}, // verify, then read
        {"Command10", "Command8", {"0098", "0099"}},    // verify, then write
        {"Command9", "Command1(0)", {}},                // continuous write on, then read
    };
    Start(10);
    tunman_frm* p = Open(1);
    ASSERT_NE(p, nullptr);
    auto button = [p](const char* name) { return p->findChild<QAbstractButton*>(QLatin1String(name)); };
    // The driver pressed; with `press` the other button pressed at its
    // first wait. What the amplifier was asked.
    auto run = [&](const Case& c, bool press) {
        Reactivate(p);
        Amp().ClearLog();
        boxes.shown.clear();
        {
            testsupport::AtFirstWait at([&] {
                if (press)
                    QTest::mouseClick(button(c.pressed), Qt::LeftButton);
            });
            QTest::mouseClick(button(c.driver), Qt::LeftButton);
            QApplication::processEvents();
        }
        QStringList asked;
        for (const auto& e : Amp().Log())
            if (e.kind == sim::LogEntry::Frame)
                asked << QString::fromLatin1(e.cmd + ' ' + e.data);
        // Continuous writing back off, as before the run.
        if (Tun().TunOnline == 1)
            QTest::mouseClick(p->Command9, Qt::LeftButton);
        return asked;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pressed << " during " << c.driver);
        const QStringList undisturbed = run(c, false);
        ASSERT_EQ(boxes.Numbers(), c.shown);
        ASSERT_FALSE(undisturbed.isEmpty());
        const QStringList before = Opened();
        const QStringList asked = run(c, true);
        EXPECT_EQ(asked, undisturbed);
        QStringList shown = c.shown;
        shown.insert(c.shown.isEmpty() ? 0 : 1, QStringLiteral("0210"));
        EXPECT_EQ(boxes.Numbers(), shown);
        EXPECT_EQ(Opened(), before) << "no write page opened";
    }
}

} // namespace
