// Forced output as the Test menu opens it, against the simulated amplifier:
// the entry into test mode 4, the lamps of the older and newer types, the
// forced writes, the unit choice of type 12 and the exit on closing.
#include "testop/doout.h"
#include "wiredfixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace wiredtest;
using testop::doout_frm;

namespace {

class Doout : public WiredTest {
  protected:
    // Opened from the Test menu, entered (OK at "0086"), poll stopped so
    // that the test drives its ticks.
    doout_frm* OpenDoout(int type, int variant = 0, sim::AmpOptions o = {}) {
        Start(type, variant, o);
        msgs.Answer(1);
        doout_frm* w = Menu<doout_frm>(7, 3);
        if (!w)
            return nullptr;
        Activate(w);
        if (!Open("doout_frm"))
            return nullptr;
        w->Timer1->stop();
        amp_->ClearLog();
        msgs.shown.clear();
        return w;
    }
    QStringList Writes() const {
        QStringList out;
        for (const QString& f : Sent())
            if (f.startsWith("A2 "))
                out << f;
        return out;
    }
    void Press(doout_frm* w, int sig, int onOff) {
        QRadioButton* o = w->Option1[size_t(sig)];
        QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(8, o->height() / 2));
        QTest::mouseClick(w->Command2[size_t(onOff)], Qt::LeftButton);
    }
    void CloseIt(doout_frm* w) {
        amp_->ClearLog();
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        QApplication::processEvents();
    }
};

TEST_F(Doout, OlderTypeForcesOneOutputAtATime) {
    doout_frm* w = OpenDoout(1);
    ASSERT_TRUE(w) << Dump();
    EXPECT_EQ(amp_->TestState(sta).mode, '4');
    w->Timer1_Timer();
    EXPECT_EQ(Sent(), QStringList({"2A 20", "2A 21", "2A 22", "2A 23", "2A 02"}));
    EXPECT_EQ(w->Option1[1]->text(), "ALM");
    EXPECT_TRUE(w->Option1[4]->text().isEmpty());
    EXPECT_FALSE(w->ShownOn(2));
    // ON, OFF, ON: each goes out as it is pressed, the last one last; the
    // tick writes nothing more.
    Press(w, 2, 0);
    Press(w, 2, 1);
    Press(w, 2, 0);
    EXPECT_EQ(Writes(), QStringList({"A2 220001", "A2 220000", "A2 220001"}));
    amp_->ClearLog();
    w->Timer1_Timer();
    EXPECT_TRUE(Writes().isEmpty());
    amp_->ClearLog();
    w->Timer1_Timer();
    EXPECT_TRUE(w->ShownOn(2));
    EXPECT_EQ(Writes(), QStringList());
    // A position without a signal: nothing.
    Press(w, 7, 0);
    w->Timer1_Timer();
    EXPECT_TRUE(Writes().isEmpty());
    CloseIt(w);
    EXPECT_FALSE(Open("doout_frm"));
    EXPECT_EQ(Sent(), QStringList({"A2 1000000000", "A1 0000000000", "8B 201EA5", "8B 211EA5",
                                   "8B 221EA5", "8B 000000"}))
        << Dump();
    EXPECT_EQ(amp_->TestState(sta).mode, '0');
    EXPECT_FALSE(amp_->TestState(sta).outOn[2]);
}

TEST_F(Doout, NewerTypeWritesWholeWordsFromTheLamps) {
    doout_frm* w = OpenDoout(5);
    ASSERT_TRUE(w) << Dump();
    // Type 5: eight outputs of word 1; word 2 carries none.
    EXPECT_EQ(w->Option1[0]->text(), "CN1-41");
    EXPECT_EQ(w->Option1[7]->text(), "CN1-48");
    EXPECT_TRUE(w->Option1[8]->text().isEmpty());
    amp_->SetTestSignal(sta, 0); // harmless: the signal word is not the outputs
    Press(w, 0, 0);
    w->Timer1_Timer();
    Press(w, 2, 0);
    w->Timer1_Timer();
    w->Timer1_Timer();
    EXPECT_TRUE(w->ShownOn(0));
    EXPECT_FALSE(w->ShownOn(1));
    EXPECT_TRUE(w->ShownOn(2));
    EXPECT_EQ(amp_->TestState(sta).outWord[0], 5u);
    amp_->ClearLog();
    Press(w, 1, 0);
    w->Timer1_Timer();
    // Each word with the states of its own signals: word 2 stays clear.
    EXPECT_EQ(Writes(), QStringList({"A2 2000000007", "A2 2100000000"})) << Dump();
    w->Timer1_Timer();
    amp_->ClearLog();
    Press(w, 0, 1);
    w->Timer1_Timer();
    EXPECT_EQ(Writes(), QStringList({"A2 2000000006", "A2 2100000000"}));
    CloseIt(w);
    EXPECT_EQ(Sent(), QStringList({"A2 2000000000", "A2 2100000000", "8B 201EA5", "8B 211EA5",
                                   "8B 221EA5", "8B 000000"}))
        << Dump();
    EXPECT_EQ(amp_->TestState(sta).outWord[0], 0u);
}

TEST_F(Doout, LeavingTheModeClosesWithItsMessageByType) {
    for (const auto& [type, msg] : {std::pair<int, QStringList>{5, {"0054"}}, {6, {}}}) {
        SCOPED_TRACE(type);
        doout_frm* w = OpenDoout(type);
        ASSERT_TRUE(w);
        amp_->SetTestMode(sta, '0');
        w->Timer1_Timer();
        QApplication::processEvents();
        EXPECT_FALSE(Open("doout_frm"));
        EXPECT_EQ(msgs.Numbers(), msg);
        // The exit rows are still sent, once.
        EXPECT_EQ(Count("8B 000000"), 1) << Dump();
        delete main;
        platform::WindowsReset();
        LinkFixture::TearDown();
    }
}

TEST_F(Doout, SpecialPinAndCancel) {
    // Type 7 lists "CN1A-19" only when the amplifier's setting is 1; type 7
    // has no such pin in its map, so type 14 shows it.
    for (int pin : {1, 0}) {
        SCOPED_TRACE(pin);
        Start(14, 1);
        amp_->SetSpecialPin(sta, pin);
        msgs.Answer(1);
        doout_frm* w = Menu<doout_frm>(7, 3);
        ASSERT_TRUE(w);
        Activate(w);
        w->Timer1->stop();
        EXPECT_EQ(w->Option1[0]->text(), pin == 1 ? "CN1A-19" : "CN1A-21");
        // The input/output function display is off while the window is open.
        EXPECT_FALSE(main->Item(5, 1)->isEnabled());
        CloseIt(w);
        EXPECT_TRUE(main->Item(5, 1)->isEnabled());
        delete main;
        platform::WindowsReset();
        LinkFixture::TearDown();
    }
    // Cancel at "0086": the window closes, nothing is entered or left.
    Start(5);
    msgs.Answer(2);
    amp_->ClearLog();
    QPointer<doout_frm> w = Menu<doout_frm>(7, 3);
    if (w)
        Activate(w);
    EXPECT_FALSE(Open("doout_frm"));
    EXPECT_EQ(Sent(), QStringList({"2A 02"}));
}

// Type 14 variant 2 stays in test mode 4 on close; unlike the original
// sequence it still releases the forced outputs.
TEST_F(Doout, Type14Variant2ReleasesTheOutputsButStaysInTheMode) {
    doout_frm* w = OpenDoout(14, 2);
    ASSERT_TRUE(w) << Dump();
    EXPECT_TRUE(w->Label5->isVisibleTo(w));
    EXPECT_FALSE(w->Label5->text().isEmpty());
    Press(w, 1, 0);
    w->Timer1_Timer();
    EXPECT_NE(amp_->TestState(sta).outWord[0], 0u);
    CloseIt(w);
    EXPECT_EQ(Sent(), QStringList({"A2 2000000000", "A2 2100000000"})) << Dump();
    EXPECT_EQ(amp_->TestState(sta).outWord[0], 0u);
    EXPECT_EQ(amp_->TestState(sta).mode, '4');
}

TEST_F(Doout, Type12UnitChoice) {
    sim::AmpOptions o;
    doout_frm* w = OpenDoout(12, 0, o);
    ASSERT_TRUE(w) << Dump();
    EXPECT_TRUE(w->Combo1->isVisibleTo(w));
    EXPECT_EQ(w->Option1[0]->text(), "CN1B-1");
    EXPECT_EQ(w->Option1[17]->text(), "CN1A-28");
    EXPECT_TRUE(w->Option1[18]->text().isEmpty());
    w->Timer1_Timer();
    EXPECT_EQ(Count("2A 21"), 0) << "the base unit reads its own word: " << Dump();
    // The extension unit, absent from the axis map: listed, never forced.
    w->Combo1->setCurrentIndex(1);
    w->Combo1_Click();
    w->Timer1->stop();
    EXPECT_EQ(w->Option1[0]->text(), "CN11-1");
    EXPECT_EQ(w->OptWord[0], 2);
    amp_->ClearLog();
    Press(w, 0, 0);
    EXPECT_EQ(msgs.Numbers(), QStringList({"0179"}));
    w->Timer1_Timer();
    EXPECT_TRUE(Writes().isEmpty()) << Dump();
    // Back on the base unit the forcing works.
    w->Combo1->setCurrentIndex(0);
    w->Combo1_Click();
    w->Timer1->stop();
    amp_->ClearLog();
    Press(w, 16, 0);
    w->Timer1_Timer();
    EXPECT_EQ(Writes(), QStringList({"A2 2000010000"})) << Dump();
    CloseIt(w);
    // Every word cleared whatever the unit; no third exit on type 12.
    EXPECT_EQ(Sent(), QStringList({"A2 2000000000", "A2 2100000000", "8B 201EA5", "8B 211EA5",
                                   "8B 000000"}))
        << Dump();
}

} // namespace
