// The pages before the search: the proposal of the second start page, the
// wizard and its settings file, the start pages' refusals and the
// in-position range dialog.
#include "analyser/anawin.h"
#include "gainsearch/gspages.h"
#include "gsfixture.h"
#include "scripteddialog.h"
#include "link/runerror.h"
#include "interruptedsave.h"
#include "platform/filesave.h"
#include "platform/waitrule.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using gstest::GsProgram;

TEST(StartProposal, RatioAndLimitFromTheAnalyserResult) {
    QLocale::setDefault(QLocale::c());
    struct Case {
        double je, jm, wmax, wz1, lo, hi;
        bool start;
        const char *ratio, *limit;
    };
    const std::vector<Case> cases = {
        {10, 2, 500, 0, 20, 20000, true, "4", "2250"},
        {10, 2, 500, 0, 20, 2000, true, "4", "2000"},  // held to the maximum
        {1.1, 1, 10, 0, 20, 20000, true, "0.1", "20"}, // and to the minimum
        {7, 2, 100, 0, 20, 20000, true, "2.5", "320"},
        {2, 2, 100, 0, 20, 20000, true, "0.0", "90"},   // a ratio of 0 shows 0.0
        {604, 2, 1, 0, 20, 20000, true, "0.0", "270"},  // and one above 300
        {0, 2, 0, 5, 20, 20000, true, "0.0", "20"},     // any value not 0 starts
        {0, 2, 0, 0, 20, 20000, false, "0.0", "0"},
    };
    for (const Case& c : cases) {
        const gainsearch::StartProposal p =
            gainsearch::ProposeStart(c.je, c.jm, c.wmax, c.wz1, c.lo, c.hi);
        EXPECT_EQ(p.start, c.start) << c.je << "/" << c.jm << "/" << c.wmax;
        EXPECT_EQ(p.ratioText, c.ratio) << c.je << "/" << c.jm << "/" << c.wmax;
        EXPECT_EQ(p.limitText, c.limit) << c.je << "/" << c.jm << "/" << c.wmax;
    }
    EXPECT_THROW(gainsearch::ProposeStart(10, 0, 500, 0, 20, 20000), sslink::RunError);
}

TEST_F(GsProgram, SecondStartPageProposesAndChecks) {
    Start(10);
    analyser::Ana().AnaJe = 5; // with the simulator's motor inertia of 1: ratio 4
    analyser::Ana().AnaWmax = 500;
    sslink::FormShow(QStringLiteral("bfgainsearch1_frm"));
    Click("bfgainsearch1_frm", "Command2(0)");
    ASSERT_EQ(ActiveName(), "bfgainsearch2_frm");
    EXPECT_EQ(Text("bfgainsearch2_frm", "Text1"), "4");
    EXPECT_EQ(Text("bfgainsearch2_frm", "Text2(0)"), "2250");
    EXPECT_DOUBLE_EQ(gainsearch::Gs().wsc2_min, 2250);
    EXPECT_EQ(analyser::Ana().AnaJm, 1);

    // A limit with a decimal point is refused even within the range; the
    // derived values stay.
    Ctl<QLineEdit>("bfgainsearch2_frm", "Text2(0)")->setText("300.5");
    boxes.shown.clear();
    Click("bfgainsearch2_frm", "Command1(0)");
    EXPECT_EQ(boxes.Numbers(), QStringList{"9300"});
    EXPECT_EQ(ActiveName(), "bfgainsearch2_frm");
    EXPECT_DOUBLE_EQ(gainsearch::Gs().wsc2_min, 2250);
    // A ratio beyond the range of entry 8 the same.
    Ctl<QLineEdit>("bfgainsearch2_frm", "Text2(0)")->setText("600");
    Ctl<QLineEdit>("bfgainsearch2_frm", "Text1")->setText("301");
    boxes.shown.clear();
    Click("bfgainsearch2_frm", "Command1(0)");
    EXPECT_EQ(boxes.Numbers(), QStringList{"9300"});
    // Accepted: the ratio and limit go into the analyser's values.
    Ctl<QLineEdit>("bfgainsearch2_frm", "Text1")->setText("2.5");
    Click("bfgainsearch2_frm", "Command1(0)");
    EXPECT_EQ(ActiveName(), "gainsearch_frm");
    EXPECT_DOUBLE_EQ(analyser::Ana().AnaJe, 3.5);
    EXPECT_DOUBLE_EQ(gainsearch::Gs().wsc2_min, 600);
    EXPECT_DOUBLE_EQ(analyser::Ana().AnaWmax, 600 / 0.9 / 3.5);
    EXPECT_EQ(tuning::Tun().TunOnline, 0);

    // Back from the search window brings the entries of the last Start.
    Click("gainsearch_frm", "Command2(0)");
    ASSERT_EQ(ActiveName(), "bfgainsearch2_frm");
    EXPECT_EQ(Text("bfgainsearch2_frm", "Text1"), "2.5");
    EXPECT_EQ(Text("bfgainsearch2_frm", "Text2(0)"), "600");
    EXPECT_FALSE(Window("gainsearch_frm"));
}

TEST_F(GsProgram, FirstStartPageRefusals) {
    Start(10);
    sslink::Sys().AnaMeasFlag = 0;
    sslink::FormShow(QStringLiteral("bfgainsearch1_frm"));
    Click("bfgainsearch1_frm", "Command2(0)");
    EXPECT_EQ(boxes.Numbers(), QStringList{"0110"});
    EXPECT_EQ(ActiveName(), "bfgainsearch1_frm");
    EXPECT_EQ(amp_->FrameCount(), 0);
    // A graph window open: the analyser is not started.
    sslink::FormShow(QStringLiteral("graph2_frm"));
    sslink::FormShow(QStringLiteral("bfgainsearch1_frm"));
    Click("bfgainsearch1_frm", "Command2(1)");
    EXPECT_EQ(boxes.Numbers().last(), "9604");
    EXPECT_TRUE(Window("bfgainsearch1_frm"));
    // A link failure on the motor inertia read closes the page.
    sslink::Sys().AnaMeasFlag = 1;
    amp_->PushFault({sim::FaultKind::ErrorLetter, 'C', 0}, 4);
    Click("bfgainsearch1_frm", "Command2(0)");
    QApplication::processEvents();
    EXPECT_FALSE(Window("bfgainsearch1_frm"));
    EXPECT_FALSE(Window("bfgainsearch2_frm"));
}

// The unit types start from a result file only; Browse loads it into the
// analyser's result through the File menu, and Next takes it on.
TEST_F(GsProgram, UnitTypesStartFromAResultFile) {
    Start(11);
    QTemporaryDir dir;
    const QString good = dir.filePath("machine.hgf");
    const QString cut = dir.filePath("cut.hgf");
    // The result the fixture holds, as the analyser saves it.
    analyser::Ana().AnaJe = 7;
    analyser::Ana().AnaWmax = 100;
    const QByteArray records = analyser::HgfRecords(nullptr);
    for (const auto& [path, bytes] : {std::pair{good, records}, std::pair{cut, records.left(58 * 500)}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    analyser::Ana().AnaJe = 0;
    analyser::Ana().AnaWmax = 0;
    testsupport::ScriptedFileDialog files;

    sslink::FormShow(QStringLiteral("bfgainsearch1_frm"));
    EXPECT_FALSE(Ctl<QWidget>("bfgainsearch1_frm", "Command2(1)")->isVisible());
    EXPECT_TRUE(Ctl<QWidget>("bfgainsearch1_frm", "Command1")->isEnabled());
    Click("bfgainsearch1_frm", "Command2(0)");
    EXPECT_EQ(boxes.Numbers(), QStringList{"0161"});

    struct Case {
        QString chosen;
        QStringList messages;
        QString shown; // the path box afterwards
    };
    const std::vector<Case> cases = {
        {QString(), {}, QString()},                          // Cancel changes nothing
        {dir.filePath("none.hgf"), {"0131"}, QString()},     // a missing file
        {cut, {"0242"}, QString()},                          // a damaged one is refused
        {good, {}, good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        boxes.shown.clear();
        files.Answer(c.chosen);
        Click("bfgainsearch1_frm", "Command1");
        EXPECT_EQ(boxes.Numbers(), c.messages);
        EXPECT_EQ(Text("bfgainsearch1_frm", "Text1"), c.shown);
    }
    ASSERT_FALSE(files.asked.isEmpty());
    EXPECT_EQ(files.asked.back().defaultExt, "hgf");
    EXPECT_DOUBLE_EQ(analyser::Ana().AnaJe, 7);
    EXPECT_DOUBLE_EQ(analyser::Ana().AnaWmax, 100);

    // Next: the file stays the search's, and page 2 proposes from it
    // (the simulator's motor inertia is 1: ratio 6).
    Click("bfgainsearch1_frm", "Command2(0)");
    ASSERT_EQ(ActiveName(), "bfgainsearch2_frm");
    EXPECT_EQ(gainsearch::Gs().GsFilePath, good);
    EXPECT_EQ(Text("bfgainsearch2_frm", "Text1"), "6");
    // Back to page 1: the file is shown and read again.
    analyser::Ana().AnaJe = 0;
    Click("bfgainsearch2_frm", "Command1(1)");
    ASSERT_EQ(ActiveName(), "bfgainsearch1_frm");
    EXPECT_EQ(Text("bfgainsearch1_frm", "Text1"), good);
    EXPECT_DOUBLE_EQ(analyser::Ana().AnaJe, 7);
}

TEST_F(GsProgram, WizardReadsTheGainsAndWritesItsSettingsFile) {
    Start(10);
    sslink::Sys().GsResult = {"3.0", "1", "2", "3", "4", "5"};
    gainsearch::Gs().GsFilePath = QStringLiteral("/tmp/old.hgf");
    mainwin::MenuDispatch(8, 1);
    ASSERT_EQ(ActiveName(), "gainsearchwiz1_frm");
    EXPECT_TRUE(sslink::Sys().GsResult[1].isEmpty());
    EXPECT_TRUE(gainsearch::Gs().GsFilePath.isEmpty());
    // A second start while a page is open is refused and fronts the page.
    boxes.shown.clear();
    mainwin::MenuDispatch(8, 1);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0158"});

    // A failed read of entry 6 (the fourth) ends the wizard: entries 3 to 5
    // hold the new texts, entry 6 the empty one, the rest the old ones.
    gainsearch::Gs().GsOrigGain = {"a", "b", "c", "d", "e", "f", "g"};
    amp_->PushFault({sim::FaultKind::None, 'A', 0}, 3);
    amp_->PushFault({sim::FaultKind::ErrorLetter, 'C', 0}, 4);
    Click("gainsearchwiz1_frm", "Command1");
    QApplication::processEvents();
    EXPECT_FALSE(Window("gainsearchwiz1_frm"));
    EXPECT_FALSE(Window("gainsearchwiz2_frm"));
    const auto& o = gainsearch::Gs().GsOrigGain;
    EXPECT_EQ(o[0], "37");
    EXPECT_EQ(o[2], "823");
    EXPECT_EQ(o[3], "");
    EXPECT_EQ(o[4], "e");
    EXPECT_EQ(o[6], "g");

    // Closing page 2 with its close box writes the file as Next does: five
    // records of two digits and CR LF, the box's state in the fifth.
    mainwin::MenuDispatch(8, 1);
    Click("gainsearchwiz1_frm", "Command1");
    ASSERT_EQ(ActiveName(), "gainsearchwiz2_frm");
    Ctl<QCheckBox>("gainsearchwiz2_frm", "Check1")->setChecked(true);
    platform::WindowUnload(QStringLiteral("gainsearchwiz2_frm"));
    QFile f(folder.File("gswiz.dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("00\r\n00\r\n00\r\n00\r\n01\r\n"));
    f.close();
    EXPECT_EQ(amp_->Log().back().cmd, "05") << "closing sends nothing";

    // Records past the fifth stay as they were; a failed save keeps the old
    // file whole and says so, and the page closes all the same.
    folder.Write("gswiz.dat", "01\r\n01\r\n01\r\n01\r\n01\r\nXY\r\n");
    mainwin::MenuDispatch(8, 1);
    Click("gainsearchwiz1_frm", "Command1");
    platform::WindowUnload(QStringLiteral("gainsearchwiz2_frm"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("00\r\n00\r\n00\r\n00\r\n00\r\nXY\r\n"));
    f.close();
    mainwin::MenuDispatch(8, 1);
    Click("gainsearchwiz1_frm", "Command1");
    boxes.shown.clear();
    platform::SetSaveFault({3, ENOSPC, false});
    platform::WindowUnload(QStringLiteral("gainsearchwiz2_frm"));
    platform::ClearSaveFault();
    EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
    EXPECT_FALSE(Window("gainsearchwiz2_frm"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("00\r\n00\r\n00\r\n00\r\n00\r\nXY\r\n"));
}

TEST_F(GsProgram, AnInterruptedWizardSaveLeavesTheOldFileOrTheNew) {
    Start(10);
    const QString path = folder.File("gswiz.dat");
    testsupport::CheckInterruptedSaves(
        path,
        [&] {
            folder.Write("gswiz.dat", "01\r\n01\r\n01\r\n01\r\n01\r\n");
            mainwin::MenuDispatch(8, 1);
            Click("gainsearchwiz1_frm", "Command1");
            ASSERT_EQ(ActiveName(), "gainsearchwiz2_frm");
        },
        [&] { platform::WindowUnload(QStringLiteral("gainsearchwiz2_frm")); });
}

// The in-position range window, opened from wizard page 2, is a fixed
// dialog of its own whose frame lists its buttons: a close box, no
// minimise or maximise box.
TEST_F(GsProgram, InPositionRangeIsAFixedDialog) {
    Start(10);
    auto press = [&](const char* window, const char* button) {
        auto* b = Ctl<QAbstractButton>(QLatin1String(window), QLatin1String(button));
        ASSERT_TRUE(b && b->isEnabled()) << window << " " << button;
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    };
    ASSERT_TRUE(testsupport::ChooseMenuItem(8, 1));
    ASSERT_EQ(ActiveName(), "gainsearchwiz1_frm");
    press("gainsearchwiz1_frm", "Command1");
    ASSERT_EQ(ActiveName(), "gainsearchwiz2_frm");
    press("gainsearchwiz2_frm", "Command2");
    QWidget* d = Window("inpset_frm");
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isWindow());
    const Qt::WindowFlags f = d->windowFlags();
    EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(f & Qt::CustomizeWindowHint) << "the buttons as listed, not the desktop's";
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(d->minimumSize(), d->maximumSize());
    platform::WindowUnload(QStringLiteral("inpset_frm"));
}

TEST_F(GsProgram, InPositionRangeDialog) {
    Start(10);
    const QByteArray dn = sslink::GainNo(9);
    struct Case {
        const char* typed;
        bool written;
    };
    for (const Case& c : std::vector<Case>{{"10000", true}, {"0", true}, {"10001", false},
                                           {"-1", false}, {"1.5", false}, {"", false}}) {
        gainsearch::OpenInpset();
        QApplication::processEvents();
        ASSERT_TRUE(Window("inpset_frm"));
        Ctl<QLineEdit>("inpset_frm", "Text1")->setText(QString::fromLatin1(c.typed));
        boxes.shown.clear();
        amp_->ClearLog();
        Click("inpset_frm", "Command1(0)");
        bool wrote = false;
        for (const auto& e : amp_->Log())
            wrote = wrote || (e.cmd == "84" && e.data.startsWith(dn));
        EXPECT_EQ(wrote, c.written) << c.typed;
        if (c.written) {
            EXPECT_TRUE(boxes.shown.isEmpty()) << c.typed;
            EXPECT_EQ(Held(9), QByteArray(c.typed).toDouble());
            EXPECT_FALSE(Window("inpset_frm"));
        } else {
            // Refused with "0014"; the dialog stays for a correction. An
            // empty box is refused too, not written as a range of 0.
            EXPECT_EQ(boxes.Numbers(), QStringList{"0014"}) << c.typed;
            EXPECT_TRUE(Window("inpset_frm")) << c.typed;
        }
        platform::WindowUnload(QStringLiteral("inpset_frm"));
    }
}

// Message boxes on screen, each recorded and answered as a person answers
// it: its default button clicked once it is up. It takes the activation
// from the window below it while it is up and gives it back when it goes,
// as on a desktop.
class ScreenBoxes : public platform::MessagePresenter {
  public:
    explicit ScreenBoxes(platform::MessagePresenter* after) : after_(after) {
        platform::SetPresenter(this);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                if (QPushButton* b = box->defaultButton())
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        timer_.start(20);
    }
    ~ScreenBoxes() override { platform::SetPresenter(after_); }
    int Present(const platform::MessageRequest& m) override {
        numbers << m.number;
        QPointer<QWidget> below = QApplication::activeWindow();
        const int answer = platform::ScreenPresenter().Present(m);
        // The desktop gives the activation back to the window below the box
        // (the offscreen platform leaves none active).
        if (below)
            below->activateWindow();
        return answer;
    }
    QStringList numbers;

  private:
    platform::MessagePresenter* after_;
    QTimer timer_;
};

// A refused in-position range stays as typed, the focus in its box, when
// the dialog comes back from the refusal's "0014", and a second Set is
// refused again: nothing is written. Before, the dialog's activation after
// the box read the amplifier's range into the box (typed 20000, the box
// then showed the amplifier's value) and the second Set wrote that.
TEST_F(GsProgram, InPositionRangeKeepsARefusedEntryForItsCorrection) {
    Start(10);
    auto press = [&](const char* window, const char* button) {
        auto* b = Ctl<QAbstractButton>(QLatin1String(window), QLatin1String(button));
        ASSERT_TRUE(b && b->isEnabled()) << window << " " << button;
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    };
    ASSERT_TRUE(testsupport::ChooseMenuItem(8, 1));
    press("gainsearchwiz1_frm", "Command1");
    press("gainsearchwiz2_frm", "Command2");
    auto* d = qobject_cast<gainsearch::inpset_frm*>(Window("inpset_frm"));
    ASSERT_TRUE(d);
    // The dialog active, its range read from the amplifier, and the line
    // quiet: every request answered and none more asked through a few
    // passes of the event loop (a read the activation puts off would come
    // then).
    auto settled = [&] {
        if (QApplication::activeWindow() != d || QApplication::activeModalWidget() ||
            d->Text1->text().isEmpty() || !amp_->WaitIdle(1000))
            return false;
        const int frames = amp_->FrameCount();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        return amp_->FrameCount() == frames && amp_->WaitIdle(1000) &&
               QApplication::activeWindow() == d;
    };
    ASSERT_TRUE(QTest::qWaitFor(settled, 30000));
    const double held = Held(9);
    ASSERT_EQ(d->Text1->text().toDouble(), held);
    QTest::mouseClick(d->Text1, Qt::LeftButton);
    QTest::keyClick(d->Text1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d->Text1, QStringLiteral("20000"));
    ASSERT_EQ(d->Text1->text(), "20000");
    const QByteArray dn = sslink::GainNo(9);
    amp_->ClearLog();
    ScreenBoxes screen(&boxes);
    for (int set = 1; set <= 2; ++set) {
        SCOPED_TRACE(set);
        QTest::mouseClick(d->Command1[0], Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(settled, 30000)) << "the dialog active again after the box";
        QApplication::processEvents();
        EXPECT_EQ(screen.numbers, QStringList(set, QStringLiteral("0014")));
        EXPECT_EQ(d->Text1->text(), "20000");
        EXPECT_EQ(QApplication::focusWidget(), d->Text1);
        EXPECT_EQ(d->Text1->selectedText(), "20000");
    }
    for (const auto& e : amp_->Log())
        EXPECT_FALSE(e.cmd == "84" && e.data.startsWith(dn)) << "written: " << e.data.constData();
    EXPECT_EQ(Held(9), held);
    EXPECT_TRUE(Window("inpset_frm"));
}

} // namespace
