// The input/output signal display against the simulated amplifier: the
// older types' signal codes looked up in "didoinf.dat", the newer types'
// words mapped through the pin maps (every word, after the priming poll),
// the dual-use pin, the unit choice of type 12, and a failing poll.
#include "link/globals.h"
#include "link/link.h"
#include "monifixture.h"
#include "monitor/didodsp_frm.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace sslink;
using monitor::didodsp_frm;

namespace {

bool On(const QLabel* l) {
    return l->frameStyle() != QFrame::NoFrame &&
           l->palette().color(QPalette::Window) == QColor(192, 192, 192);
}

class SignalDisplay : public testsupport::MoniFixture {
  protected:
    QPointer<didodsp_frm> Open() {
        QPointer<didodsp_frm> w = testsupport::OpenForm<didodsp_frm>("didodsp_frm");
        Settle();
        if (w) {
            EXPECT_TRUE(w->Timer1->isActive());
            EXPECT_EQ(w->Timer1->interval(), platform::TimerMs(200));
        }
        Amp().ClearLog();
        return w;
    }
    // "name" for an off label, "name*" for an on one; up to the first empty.
    static QStringList Shown(const std::array<QLabel*, 50>& labels) {
        QStringList l;
        for (QLabel* x : labels) {
            if (x->text().isEmpty())
                break;
            l << x->text() + (On(x) ? "*" : "");
        }
        return l;
    }
};

TEST_F(SignalDisplay, OlderTypesLookUpTheSignalCodes) {
    StartType(2);
    folder.Write("didoinf.dat", "I01 SON   \r\nI02 RES   \r\nI03 PC    \r\nI04 TL    \r\n"
                                "I05 LSP   \r\nI06 LSN   \r\nI07 CR    \r\nI08 SP1   \r\n"
                                "I09 SP2   \r\nI10 EMG   \r\nO01 RD    \r\nO02 ALM   \r\n"
                                "O03 ZSP   \r\nO04 INP   \r\nO05 TLC   \r\n");
    auto w = Open();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->Combo1->isVisibleTo(w));
    // Inputs: signal 4 answers three blanks (no label); the amplifier's
    // inputs are on where bit n of the word the test sets is.
    Amp().SetPinWord(0, false, 1, 1 << 0 | 1 << 4 | 1 << 10);
    Amp().SetPinWord(0, true, 1, 1 << 1);
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(Shown(w->Label4),
              QStringList({"SON*", "RES", "PC", "TL*", "LSP", "LSN", "CR", "SP1", "SP2", "EMG*"}));
    // O06 is in no record of the file: its code is shown.
    EXPECT_EQ(Shown(w->Label5), QStringList({"RD", "ALM*", "ZSP", "INP", "TLC", "O06"}));
    QStringList data;
    for (const QString& r : Requests())
        data << r.mid(3);
    EXPECT_EQ(data.mid(0, 3), QStringList({"10", "11", "12"}));
    EXPECT_EQ(data.size(), 11 + 6);
    EXPECT_EQ(data.last(), "45");
}

TEST_F(SignalDisplay, NewerTypesShowEveryWordAfterThePrimingPoll) {
    StartType(10);
    auto w = Open();
    Amp().SetPinWord(0, false, 1, 0x00004001); // CN1-1, and the bit of the record without pin
    Amp().SetPinWord(0, false, 2, 0x00000008); // CN1-20 in the second word
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(Requests(), QStringList({"0C/10", "0C/40"})) << "one input and one output word";
    EXPECT_TRUE(w->Label4[0]->text().isEmpty()) << "the priming poll shows nothing";
    Amp().ClearLog();
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(Requests(), QStringList({"0C/10", "0C/11", "0C/40"}));
    const QStringList in = Shown(w->Label4);
    ASSERT_EQ(in.size(), 20) << "the blank record takes no label";
    EXPECT_EQ(in[0], "CN1-1*");
    EXPECT_EQ(in[14], "CN1-15");
    EXPECT_EQ(in[16], "CN1-17");
    EXPECT_EQ(in[19], "CN1-20*") << "the pins of word 2 show";
    // At rest the amplifier is ready, at zero speed and in position.
    EXPECT_EQ(Shown(w->Label5).mid(0, 5),
              QStringList({"CN1-41*", "CN1-42", "CN1-43*", "CN1-44*", "CN1-45"}));
}

TEST_F(SignalDisplay, OutputsFollowTheMotorAndTheAlarm) {
    StartType(10);
    auto w = Open();
    testsupport::Ticks(w->Timer1);
    Amp().SetMotorSpeed(0, 300);
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(Shown(w->Label5).mid(0, 4), QStringList({"CN1-41*", "CN1-42", "CN1-43", "CN1-44"}));
    Amp().SetAlarm(0, 0x21);
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(Shown(w->Label5).mid(0, 2), QStringList({"CN1-41", "CN1-42*"}));
    // Held: nothing is asked and the display stays as it was.
    sslink::Sys().MoniHold = 1;
    Amp().SetAlarm(0, 0);
    Amp().ClearLog();
    testsupport::Ticks(w->Timer1);
    EXPECT_TRUE(Requests().isEmpty());
    EXPECT_EQ(Shown(w->Label5).mid(0, 2), QStringList({"CN1-41", "CN1-42*"}));
    sslink::Sys().MoniHold = 0;
}

TEST_F(SignalDisplay, DualUsePinFollowsItsFunction) {
    struct Case {
        int mode;
        bool input, output;
    } cases[] = {{0, true, false}, {1, false, true}, {2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TearDown();
        StartType(14);
        Amp().SetDualPin(0, c.mode);
        Amp().SetPinWord(0, true, 1, 0x80000000);
        auto w = Open();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->DualPinMode, c.mode);
        testsupport::Ticks(w->Timer1);
        testsupport::Ticks(w->Timer1);
        const QStringList in = Shown(w->Label4), out = Shown(w->Label5);
        EXPECT_EQ(in.contains("CN1A-19") || in.contains("CN1A-19*"), c.input);
        EXPECT_EQ(out.contains("CN1A-19*"), c.output) << "bit 31 is the top bit";
        EXPECT_EQ(in.size(), c.input ? 40 : 39);
        EXPECT_EQ(in.last(), "CN1B-20") << "word 2 of the inputs";
        testsupport::CloseBox(w);
        Settle();
    }
}

TEST_F(SignalDisplay, Type12ChoosesTheIoUnit) {
    StartType(12);
    SelectStation(3); // the unit station
    auto w = Open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->Combo1->isVisibleTo(w));
    EXPECT_EQ(w->Combo1->count(), 2);
    Amp().SetPinWord(3, false, 3, 0x2); // CN10-2 on the extension unit
    testsupport::Ticks(w->Timer1);
    testsupport::Ticks(w->Timer1);
    EXPECT_EQ(Shown(w->Label4).size(), 42);
    EXPECT_TRUE(w->Label4[49]->isVisibleTo(w));
    Amp().ClearLog();
    w->Combo1->setCurrentIndex(1);
    emit w->Combo1->activated(1);
    EXPECT_EQ(Requests(), QStringList({"0C/12", "0C/41"})) << "the extension unit's words";
    const QStringList in = Shown(w->Label4);
    ASSERT_EQ(in.size(), 32);
    EXPECT_EQ(in[1], "CN10-2*");
    EXPECT_TRUE(w->Label4[31]->isVisibleTo(w));
    EXPECT_FALSE(w->Label4[32]->isVisibleTo(w));
    EXPECT_EQ(Shown(w->Label5), QStringList({"CN11-1", "CN11-2", "CN11-3", "CN11-4", "CN11-5",
                                             "CN11-6", "CN11-7", "CN11-8"}));
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(SignalDisplay, CountBeyondTheDataNumbersIsRefused) {
    // Signals from data number 10: 240 of them reach FF, one more cannot.
    struct Case {
        int type, in;
        bool opens;
    } cases[] = {{2, 240, true}, {2, 241, false}, {10, 0xFFFF, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        TearDown();
        StartType(c.type);
        boxes.shown.clear();
        Amp().SetIoCounts(0, c.in, 1);
        QPointer<didodsp_frm> w = testsupport::OpenForm<didodsp_frm>("didodsp_frm");
        Settle();
        EXPECT_EQ(bool(w), c.opens);
        EXPECT_EQ(boxes.Numbers(), c.opens ? QStringList() : QStringList{"0039"});
        if (w) {
            // Its poll reads every signal of the count and keeps it open.
            testsupport::Ticks(w->Timer1);
            EXPECT_TRUE(w);
            EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(',').toStdString();
        }
        if (w)
            testsupport::CloseBox(w);
        Settle();
    }
}

TEST_F(SignalDisplay, FailingPollSetsTheLinkErrorAndCloses) {
    StartType(10);
    auto w = Open();
    testsupport::Ticks(w->Timer1);
    Amp().PushFault({sim::FaultKind::Silence}, 4);
    testsupport::Ticks(w->Timer1);
    Settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(Sys().CommErrFlag, -1);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0001"});
}

} // namespace
