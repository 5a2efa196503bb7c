// The machine analyser while a measurement is under way, as a user meets it
// in the program wired as it starts, against the simulated amplifier: the
// screen opened from its menu item, Start clicked, the confirmations answered
// with their buttons, and clicks, File-menu items and the main window's close
// delivered by the event loop while the run waits for the amplifier; the
// confirmations' frames; the screen's inertia ratio after a measurement.
#include "wiredana.h"
#include "person.h"

#include <QMdiSubWindow>

using namespace analyser;
using sslink::Sys;

namespace {

class AnaMeasuring : public anatest::WiredAnalyser {
  protected:
    // Start; the screen's Close while the operation confirmation waits for
    // the operator, which closes it; then OK on both confirmations.
    void CloseAtTheConfirmation(macana_frm* s) {
        manaope_frm* ope = StartToConfirm(s);
        ASSERT_NE(ope, nullptr);
        Click(s->Command6);
        ASSERT_TRUE(Until([] { return !platform::WindowLoaded("macana_frm"); }, "the close"));
        Click(Button(ope, 0));
        ASSERT_TRUE(Until([this] { return Win<manamsg_frm>("manamsg_frm") != nullptr; }, "the warning"));
        Click(Button(Win<manamsg_frm>("manamsg_frm"), 0));
    }
};

// A click on Start while the confirmations wait for the operator, or while
// the run uploads, starts no second sequence: without the guard the second
// one saved the parameter it had marked itself as the value to restore, and
// the amplifier's own setting was lost.
TEST_F(AnaMeasuring, StartIsNotTakenWhileAMeasurementIsUnderWay) {
    for (const char* at : {"manaope_frm", "manamsg_frm", "upload"}) {
        SCOPED_TRACE(at);
        Begin();
        macana_frm* s = OpenScreen();
        ASSERT_NE(s, nullptr);
        QString marked;
        if (QLatin1String(at) == QLatin1String("upload")) {
            int from = -1;
            DuringUpload(5, [&] {
                from = int(Frames().size());
                Click(s->Command1[0]);
                // The stop button, twice: the run ends at its next check point.
                if (auto* run = Win<manadat_frm>("manadat_frm")) {
                    Click(run->Command1Btn);
                    Click(run->Command1Btn);
                }
            });
            ASSERT_TRUE(ToRun(s));
            ASSERT_TRUE(RunEnded());
            ASSERT_GE(from, 0);
            const QStringList f = Frames().mid(from);
            for (const QString& fr : f)
                EXPECT_FALSE(fr.startsWith("05 ") || fr.startsWith("00 ") || fr.startsWith("1F "))
                    << fr.toStdString() << " sent during the run: " << f.join(" | ").toStdString();
        } else {
            manaope_frm* ope = StartToConfirm(s);
            ASSERT_NE(ope, nullptr);
            QWidget* at_ = ope;
            if (QLatin1String(at) == QLatin1String("manamsg_frm")) {
                Click(Button(ope, 0));
                ASSERT_TRUE(Until([this] { return Win<manamsg_frm>("manamsg_frm") != nullptr; },
                                  "the warning"));
                at_ = Win<manamsg_frm>("manamsg_frm");
            }
            Amp().ClearLog();
            EXPECT_FALSE(s->Command1[0]->isEnabled());
            Click(s->Command1[0]);
            Settle();
            EXPECT_EQ(Frames(), QStringList()) << "a second start sent requests";
            Click(Button(at_, 1));
            ASSERT_TRUE(Until([&] { return !platform::WindowLoaded(QLatin1String(at)); }, "the cancel"));
            EXPECT_EQ(Frames(), (QStringList{"8B 000000", "90 101EA5", WriteBack()}));
        }
        EXPECT_EQ(Ana().AnaParaSave, "00000002");
        EXPECT_EQ(Param(), 2) << "the amplifier's own setting is back";
        EXPECT_FALSE(Amp().TestModeOn(sta));
        // The screen takes a start again.
        Settle();
        EXPECT_TRUE(s->Command1[0]->isEnabled());
        TearDown();
        SetUp();
    }
}

// File > Open with the analyser screen activated during the run: the items
// that read over or save the data being measured are off until the run has
// ended; the result that comes out is the measured one, and the screen shows
// its inertia ratio, not the ratio of the file opened before.
TEST_F(AnaMeasuring, FileItemsStayOffDuringTheRunAndTheScreenShowsTheMeasuredResultWithItsRatio) {
    Begin();
    macana_frm* s = OpenScreen();
    ASSERT_NE(s, nullptr);
    const QString before = ResultFile("before.hgf");
    const QString other = ResultFile("other.hgf");
    ASSERT_TRUE(FileItem(0, before));
    // The unit in the interface's language, from the system folder's texts
    // (before, a literal "\u500D" in the English interface).
    ASSERT_EQ(s->Label14->text(), QStringLiteral("41.0 times"));
    ASSERT_EQ(s->Label14->text(), Ratio(42, 1));
    ASSERT_EQ(Ana().AnaTm222[2], 0.123456);

    bool openOn = true, saveOn = true, loaded = true;
    int asked = -1;
    DuringUpload(5, [&] {
        // The user clicks on the screen: the main window activates it.
        platform::WindowToFront(s);
        QApplication::processEvents();
        openOn = main->Item(1, 0)->isEnabled();
        saveOn = main->Item(1, 1)->isEnabled();
        if (openOn) {
            dialog.next = other;
            main->Item(1, 0)->trigger();
        }
        asked = dialog.asked;
        // The load the gain search's and the simulation's pages make.
        Sys().UserFilePath = other;
        loaded = HgfFileLoad();
        Sys().UserFilePath.clear();
    });
    dialog.asked = 0;
    ASSERT_TRUE(ToRun(s));
    ASSERT_TRUE(RunEnded());
    ASSERT_TRUE(Until([&] { return Sys().AnaMeasFlag == 1 && s->Text3->isEnabled(); }, "the result shown"));
    EXPECT_FALSE(openOn);
    EXPECT_FALSE(saveOn);
    EXPECT_EQ(asked, 0) << "a file was chosen during the run";
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(msgs.Numbers().contains("0197")) << msgs.Numbers().join(",").toStdString();
    EXPECT_TRUE(s->Label2[0]->text().isEmpty());
    int fileSamples = 0;
    for (int i = 2; i < 258; ++i)
        fileSamples += Ana().AnaTm222[size_t(i)] == 0.123456;
    EXPECT_EQ(fileSamples, 0) << "samples of the file among the measured ones";
    EXPECT_EQ(s->Label14->text(), Ratio(Ana().AnaJe, Ana().AnaJm));
    EXPECT_NE(s->Label14->text(), Ratio(42, 1));
    // After the run the File items work again.
    platform::WindowToFront(s);
    Settle();
    EXPECT_TRUE(main->Item(1, 0)->isEnabled());
    EXPECT_TRUE(main->Item(1, 1)->isEnabled());
    EXPECT_EQ(Param(), 2);
}

// The screen's own Close during a measurement: pressed while the run waits
// for the amplifier it is refused as busy ("0210") and the screen stays;
// pressed while a confirmation waits for the operator, or the screen's
// close box during the run, closes it, and the run's closing shows it again.
// Either way the screen that shows after the run holds the measured
// result: both flags set, the markers filled, the scale buttons at work
// (the screen that came back used to be empty, its redraw doing nothing).
TEST_F(AnaMeasuring, TheScreenClosedDuringAMeasurementComesBackWithTheResult) {
    for (const char* how : {"Close during the upload", "Close at the confirmation",
                            "close box during the upload"}) {
        SCOPED_TRACE(how);
        Begin();
        macana_frm* s = OpenScreen();
        ASSERT_NE(s, nullptr);
        const QPointer<macana_frm> first(s);
        const QString h = QLatin1String(how);
        if (h == "Close at the confirmation") {
            ASSERT_NO_FATAL_FAILURE(CloseAtTheConfirmation(s));
        } else {
            DuringUpload(5, [&] {
                if (h == "Close during the upload")
                    Click(s->Command6);
                else
                    qobject_cast<QMdiSubWindow*>(s->parentWidget())->close();
            });
            ASSERT_TRUE(ToRun(s));
        }
        ASSERT_TRUE(RunEnded());
        if (h == "Close during the upload") {
            EXPECT_EQ(msgs.Numbers().count("0210"), 1) << msgs.Numbers().join(",").toStdString();
        }
        ASSERT_TRUE(Until([this] {
            auto* w = Win<macana_frm>("macana_frm");
            return w && w->Text3->isEnabled();
        }, "the screen with the result"));
        macana_frm* w = Win<macana_frm>("macana_frm");
        EXPECT_EQ(first.data() == w, h == "Close during the upload");
        EXPECT_EQ(Sys().AnaMeasFlag, 1);
        EXPECT_EQ(Sys().AnaShownFlag, 1);
        EXPECT_FALSE(w->Text4->text().isEmpty());
        EXPECT_FALSE(w->Text3->text().isEmpty());
        EXPECT_FALSE(w->Label6[2]->text().isEmpty()) << "no gain curve drawn";
        EXPECT_EQ(w->Label14->text(), Ratio(Ana().AnaJe, Ana().AnaJm));
        EXPECT_FALSE(w->Label1[1]->isHidden()) << "the identification's heading";
        EXPECT_FALSE(w->Label2[1]->text().isEmpty());
        // The scale follows the buttons: a shift by one division, then the fit.
        const QString bottom = w->Label15[6]->text();
        Click(w->Command3[0]);
        EXPECT_NE(w->Label15[6]->text(), bottom);
        Click(w->Command5);
        Click(w->Command8);
        EXPECT_FALSE(msgs.Numbers().contains("0113"));
        EXPECT_EQ(Param(), 2);
        EXPECT_FALSE(Amp().TestModeOn(sta));
        TearDown();
        SetUp();
    }
}

// The screen closed during a second measurement (its close box during the
// upload, its Close at the confirmation) comes back with its "Amplifier:"
// line and the identification it showed: the second start reads none (the
// screen had it), and the screen that came back used to show the curves
// without the line.
TEST_F(AnaMeasuring, TheScreenClosedDuringASecondMeasurementKeepsItsAmplifierLine) {
    namespace person = testsupport::person;
    for (const char* how : {"close box during the upload", "Close at the confirmation"}) {
        SCOPED_TRACE(how);
        Begin();
        macana_frm* s = OpenScreen();
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(ToRun(s));
        ASSERT_TRUE(RunEnded());
        Settle();
        ASSERT_FALSE(s->Label1[1]->isHidden());
        const QString heading = s->Label1[1]->text(), name = s->Label2[1]->text();
        ASSERT_EQ(heading, "Amplifier:");
        ASSERT_FALSE(name.isEmpty());

        Amp().ClearLog();
        const QPointer<macana_frm> first(s);
        if (QLatin1String(how) == QLatin1String("Close at the confirmation")) {
            ASSERT_NO_FATAL_FAILURE(CloseAtTheConfirmation(s));
        } else {
            bool clicked = false;
            DuringUpload(5, [&] {
                clicked = person::ClickCloseBox(qobject_cast<QMdiSubWindow*>(s->parentWidget()));
            });
            ASSERT_TRUE(ToRun(s));
            ASSERT_TRUE(clicked);
        }
        ASSERT_TRUE(RunEnded());
        ASSERT_TRUE(Until([this] {
            auto* w = Win<macana_frm>("macana_frm");
            return w && w->Text3->isEnabled();
        }, "the screen with the result"));
        macana_frm* w = Win<macana_frm>("macana_frm");
        EXPECT_NE(first.data(), w) << "the screen closed and came back";
        EXPECT_FALSE(w->Label1[1]->isHidden());
        EXPECT_EQ(w->Label1[1]->text(), heading);
        EXPECT_EQ(w->Label2[1]->text(), name);
        EXPECT_EQ(Count("1F"), 0) << "the identification was read again";
        // A click on the tab reads none either: the screen has it.
        QTest::mouseClick(w->SSTab1, Qt::LeftButton, {}, w->SSTab1->tabRect(1).center());
        Settle();
        EXPECT_EQ(w->SSTab1->currentIndex(), 1);
        EXPECT_EQ(Count("1F"), 0);
        EXPECT_FALSE(w->Label6[2]->text().isEmpty()) << "no gain curve drawn";
        TearDown();
        SetUp();
    }
}

// The main window closed while the run uploads: "End?" once, the run stops
// and restores the amplifier, and then the program ends, with no analyser
// screen brought back.
TEST_F(AnaMeasuring, ClosingTheMainWindowDuringTheRunEndsTheProgramAfterTheRestore) {
    Begin();
    macana_frm* s = OpenScreen();
    ASSERT_NE(s, nullptr);
    DuringUpload(5, [&] { main->close(); });
    ASSERT_TRUE(ToRun(s));
    ASSERT_TRUE(Until([this] { return ended > 0; }, "the end of the program"));
    Settle();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(msgs.Numbers().count("9600"), 1);
    EXPECT_FALSE(platform::WindowLoaded("macana_frm"));
    EXPECT_FALSE(platform::WindowLoaded("manadat_frm"));
    EXPECT_EQ(Param(), 2);
    EXPECT_FALSE(Amp().TestModeOn(sta));
    const QStringList f = Frames();
    ASSERT_FALSE(f.isEmpty());
    EXPECT_EQ(f.last(), WriteBack());
    EXPECT_LT(Count("2E"), 256);
}

// The confirmations take only an answer: their frames have no close box, and
// whatever closes them all the same (the frame's own close, the end of the
// program) is their Cancel with everything Cancel restores. A close while a
// confirmation's own request waits takes effect after that request.
TEST_F(AnaMeasuring, AConfirmationClosedAnyWayIsItsCancel) {
    struct Case {
        const char* at;
        const char* how;
    } cases[] = {{"manaope_frm", "frame"},
                 {"manamsg_frm", "frame"},
                 {"manamsg_frm", "end"},
                 {"manaope_frm", "during its check"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at << " " << c.how);
        Begin();
        macana_frm* s = OpenScreen();
        ASSERT_NE(s, nullptr);
        const QString how = QLatin1String(c.how);
        if (how == "during its check") {
            // Closed while "00 12" of the mode check waits.
            AtWait([this] { return Win<manaope_frm>("manaope_frm") && Count("00 12") >= 2; },
                   [this] {
                       if (auto* o = Win<manaope_frm>("manaope_frm"))
                           if (auto* sub = qobject_cast<QMdiSubWindow*>(o->parentWidget()))
                               sub->close();
                   });
            Click(s->Command1[0]);
            ASSERT_TRUE(Until([] { return !platform::WindowLoaded("manaope_frm"); }, "the close"));
            // Nothing was sent inside the check's wait: it ended first.
            const QStringList f = Frames();
            const int check = int(f.lastIndexOf("00 12"));
            ASSERT_GE(check, 0);
            EXPECT_EQ(f.mid(check + 1), (QStringList{"8B 000000", "90 101EA5", WriteBack()}));
        } else {
            manaope_frm* ope = StartToConfirm(s);
            ASSERT_NE(ope, nullptr);
            QWidget* w = ope;
            if (QLatin1String(c.at) == QLatin1String("manamsg_frm")) {
                Click(Button(ope, 0));
                ASSERT_TRUE(Until([this] { return Win<manamsg_frm>("manamsg_frm") != nullptr; },
                                  "the warning"));
                w = Win<manamsg_frm>("manamsg_frm");
            }
            auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
            ASSERT_NE(sub, nullptr);
            EXPECT_FALSE(sub->windowFlags() & Qt::WindowCloseButtonHint) << "a close box";
            EXPECT_FALSE(sub->windowFlags() & Qt::WindowSystemMenuHint) << "a system menu";
            Amp().ClearLog();
            if (how == "frame") {
                sub->close();
            } else {
                main->close();
                ASSERT_TRUE(Until([this] { return ended > 0; }, "the end of the program"));
            }
            Settle();
            EXPECT_FALSE(platform::WindowLoaded(QLatin1String(c.at)));
            EXPECT_FALSE(platform::WindowLoaded("manadat_frm"));
            EXPECT_EQ(Frames(), (QStringList{"8B 000000", "90 101EA5", WriteBack()}));
        }
        EXPECT_EQ(Param(), 2);
        EXPECT_FALSE(Amp().TestModeOn(sta));
        EXPECT_EQ(Sys().AnaMeasFlag, 0);
        TearDown();
        SetUp();
    }
}

// A press on the operation confirmation while its mode check waits for the
// amplifier is refused as busy ("0210"): the check finishes first, and
// nothing of OK runs beside it.
TEST_F(AnaMeasuring, AConfirmationTakesNoPressWhileItsCheckWaits) {
    Begin();
    macana_frm* s = OpenScreen();
    ASSERT_NE(s, nullptr);
    bool pressed = false;
    AtWait([this] { return Win<manaope_frm>("manaope_frm") && Count("00 12") >= 2; },
           [&] {
               Click(Button(Win<manaope_frm>("manaope_frm"), 0));
               pressed = true;
           });
    Click(s->Command1[0]);
    ASSERT_TRUE(Until([&] { return pressed; }, "the press during the check"));
    Settle();
    EXPECT_EQ(msgs.Numbers().count("0210"), 1) << msgs.Numbers().join(",").toStdString();
    EXPECT_TRUE(platform::WindowLoaded("manaope_frm"));
    EXPECT_FALSE(platform::WindowLoaded("manamsg_frm"));
    // The operator's answer after the check is taken.
    Click(Button(Win<manaope_frm>("manaope_frm"), 1));
    ASSERT_TRUE(Until([] { return !platform::WindowLoaded("manaope_frm"); }, "the cancel"));
    EXPECT_EQ(Param(), 2);
}

} // namespace
