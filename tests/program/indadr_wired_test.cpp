// The indirect registers as the program opens them (Programs menu, the
// window's buttons), against the simulated amplifier: the read at opening,
// the data fields a write sends, its read-back, and the refusals.
#include "program/indadr.h"
#include "wiredfixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace wiredtest;
using ssprog::indadr_frm;

namespace {

// Each test opens the window with OpenRegs(), sets its boxes and clicks its buttons, then judges
// the result by the frames in the simulator's log, the messages shown and the simulated registers.
class IndAdr : public WiredTest {
  protected:
    // `before` runs once the simulator is started but ahead of the menu item, so registers it sets
    // are the ones the opening read finds. Returns null when no window of that name and type is
    // found, so callers assert on the result.
    indadr_frm* OpenRegs(int type = 14, int variant = 1,
                         const std::function<void(sim::AmpSim&, int)>& before = {}) {
        Start(type, variant);
        if (before)
            before(*amp_, sta);
        // From here the log holds only what opening the window sends.
        amp_->ClearLog();
        MenuItem(10, 1);
        return qobject_cast<indadr_frm*>(platform::WindowFind(ssprog::IndAdrName));
    }
    // Log and messages are emptied first, so that Sent() and msgs tell of this write alone and not
    // of the opening read.
    void Write(indadr_frm* w) {
        amp_->ClearLog();
        msgs.shown.clear();
        w->Command1[1]->click();
        QApplication::processEvents();
    }
    // The opening read fills all eight boxes, and a write sends each filled one. Tests clear them
    // first so that only the boxes they set take part.
    void Clear(indadr_frm* w) {
        for (int k = 0; k < 4; ++k) {
            w->txtRegValR[size_t(k)]->clear();
            w->txtRegValD[size_t(k)]->clear();
        }
    }
};

TEST_F(IndAdr, ReadsAllRegistersWhenItOpens) {
    sim::PrgTestSim regs;
    // The R values reach both edges of a signed 24-bit number (8388607 and -8388608). D4 takes the
    // largest signed 32-bit one.
    regs.R = {-1, 2, 8388607, -8388608};
    regs.D = {1234567, -999999, 0, 2147483647};
    indadr_frm* w = OpenRegs(14, 1, [&](sim::AmpSim& a, int s) { a.SetPrgTest(s, regs); });
    ASSERT_TRUE(w) << Dump();
    // 6A reads an R register and 6B a D register, with the register number behind it. All R
    // registers come before the first D register.
    EXPECT_EQ(Sent(), QStringList({"6A 01", "6A 02", "6A 03", "6A 04", "6B 01", "6B 02", "6B 03",
                                   "6B 04"}));
    const char* r[] = {"-1", "2", "8388607", "-8388608"};
    const char* d[] = {"1234567", "-999999", "0", "2147483647"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(w->txtRegValR[size_t(k)]->text(), QString::fromLatin1(r[k]));
        EXPECT_EQ(w->txtRegValD[size_t(k)]->text(), QString::fromLatin1(d[k]));
        // The first option of each pair at start.
        EXPECT_TRUE(w->Option1[size_t(2 * k)]->isChecked());
    }
    EXPECT_TRUE(msgs.shown.isEmpty());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Indirect Registers"));
}

// Only filled boxes are sent, in register order with D before R, and each write is followed at
// once by the read of the same register.
TEST_F(IndAdr, WriteSendsTheDataFieldsAndReadsEachBack) {
    indadr_frm* w = OpenRegs();
    ASSERT_TRUE(w);
    Clear(w);
    w->txtRegValR[0]->setText("-1");
    w->Option1[0]->setChecked(true);
    w->txtRegValD[0]->setText("-1");
    // The blanks around the number must not reach the frame.
    w->txtRegValR[2]->setText(" 999999 ");
    w->Option1[5]->setChecked(true);
    Write(w);
    // A frame carries the register number and four data bytes. D1 = -1 fills all four (FFFFFFFF).
    // An R value takes the low three behind a prefix byte: the first option of its pair gives 30,
    // so R1 = -1 is 30FFFFFF, and the second gives 00, so R3 = 999999 is 000F423F.
    EXPECT_EQ(Sent(), QStringList({"EB 01FFFFFFFF", "6B 01", "EA 0130FFFFFF", "6A 01",
                                   "EA 03000F423F", "6A 03"}))
        << Dump();
    // A write that goes through ends with this one message.
    EXPECT_EQ(msgs.Numbers(), QStringList{"9413"});
    const sim::PrgTestSim regs = amp_->PrgTest(sta);
    EXPECT_EQ(regs.R[0], -1);
    EXPECT_EQ(regs.rPrefix[0], QByteArray("30"));
    EXPECT_EQ(regs.D[0], -1);
    EXPECT_EQ(regs.R[2], 999999);
    EXPECT_EQ(regs.rPrefix[2], QByteArray("00"));
    // The options of the write are kept for the next opening.
    EXPECT_EQ(sslink::Sys().RegOptState, (std::array<int, 8>{-1, 0, -1, 0, 0, -1, -1, 0}));
    // Closing and reopening makes the window take its options from RegOptState, where -1 marks the
    // chosen one. Elements 4 and 5 are R3's pair, so Option1[5] is checked again.
    w->Command1[2]->click();
    QApplication::processEvents();
    EXPECT_FALSE(Open("indadr_frm"));
    MenuItem(10, 1);
    w = qobject_cast<indadr_frm*>(platform::WindowFind(ssprog::IndAdrName));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->Option1[5]->isChecked());
    EXPECT_EQ(w->txtRegValR[2]->text(), QStringLiteral("999999"));
}

// All boxes are checked before the first frame goes out: a valid D1 ahead of a faulty D2 is not
// sent either.
TEST_F(IndAdr, RefusalsSendNothing) {
    const struct {
        const char* name;
        std::vector<std::pair<int, const char*>> boxes; // 0-3 D1-D4, 4-7 R1-R4
        const char* msg;
        // What the message text must end with: the box's name and the entry as typed.
        const char* extra;
        int focus; // box with the focus afterwards
    } cases[] = {
        {"all empty", {}, "0014", "", 0},
        {"D2 not a number, a valid D1 before it", {{0, "5"}, {1, "12a"}}, "0029", "D2: 12a", 1},
        {"R2 beyond six digits", {{5, "1000000"}}, "0029", "R2: 1000000", 5},
        {"a minus alone", {{7, "-"}}, "0029", "R4: -", 7},
        {"a plus sign", {{2, "+5"}}, "0029", "D3: +5", 2},
    };
    indadr_frm* w = OpenRegs();
    ASSERT_TRUE(w);
    w->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear(w);
        // Box 5, for example, is txtRegValR[1], the box of R2.
        for (const auto& [box, text] : c.boxes)
            (box < 4 ? w->txtRegValD[size_t(box)] : w->txtRegValR[size_t(box - 4)])
                ->setText(QString::fromLatin1(text));
        Write(w);
        EXPECT_TRUE(Sent().isEmpty()) << Dump();
        ASSERT_EQ(msgs.Numbers(), QStringList{QString::fromLatin1(c.msg)});
        EXPECT_EQ(msgs.shown[0].text.endsWith(QString::fromLatin1(c.extra)), true)
            << msgs.shown[0].text.toStdString();
        QLineEdit* focus = c.focus < 4 ? w->txtRegValD[size_t(c.focus)] : w->txtRegValR[size_t(c.focus - 4)];
        // With every box empty there is no entry to select. Otherwise the refused one must be left
        // selected.
        if (c.boxes.size()) {
            EXPECT_EQ(focus->selectedText(), focus->text().trimmed());
        }
    }
}

// D2 is sent as 41 (hex 29) but reads back as 42. The write ends there with message 0008, ahead of
// R1, and the stored options stay as they were.
TEST_F(IndAdr, ReadBackMismatchStopsTheWrite) {
    indadr_frm* w = OpenRegs();
    ASSERT_TRUE(w);
    sim::PrgTestSim regs = amp_->PrgTest(sta);
    regs.flipD = 1; // D2 reads back one higher
    amp_->SetPrgTest(sta, regs);
    Clear(w);
    w->txtRegValD[1]->setText("41");
    w->txtRegValR[0]->setText("7");
    // Moves R1's pair off its first option, so that a wrongly stored state would show in
    // RegOptState.
    w->Option1[1]->setChecked(true);
    const std::array<int, 8> before = sslink::Sys().RegOptState;
    Write(w);
    EXPECT_EQ(msgs.Numbers(), QStringList{"0008"});
    EXPECT_EQ(Sent(), QStringList({"EB 0200000029", "6B 02"})) << "R1 is not written: " << Dump();
    EXPECT_EQ(sslink::Sys().RegOptState, before);
    EXPECT_TRUE(w->Command1[1]->isEnabled());
}

// Registers are shown as they are read: those before the failure keep their new values, while the
// failed one and those after it stay empty.
TEST_F(IndAdr, ReadStopsAtAFailedRegister) {
    sim::PrgTestSim regs;
    regs.R = {11, 12, 13, 14};
    regs.D = {21, 22, 23, 24};
    indadr_frm* w = OpenRegs(14, 1, [&](sim::AmpSim& a, int s) { a.SetPrgTest(s, regs); });
    ASSERT_TRUE(w);
    Clear(w);
    w->Option1[1]->setChecked(true);
    msgs.shown.clear();
    // The first entry lets the reads of R1 to R3 through, and the error letter then fails R4. Box
    // R3 therefore shows 13, and no D register is asked for.
    amp_->PushFault({}, 3);
    amp_->PushFault({sim::FaultKind::ErrorLetter, 'C'}, 4);
    amp_->ClearLog();
    w->Command1[0]->click();
    QApplication::processEvents();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0002"});
    EXPECT_EQ(w->txtRegValR[2]->text(), QStringLiteral("13"));
    EXPECT_TRUE(w->txtRegValR[3]->text().isEmpty());
    EXPECT_TRUE(w->txtRegValD[0]->text().isEmpty());
    EXPECT_TRUE(w->Option1[1]->isChecked()) << "the options keep their states";
    EXPECT_EQ(Count("6B"), 0);
}

// Enter checks the one box it is pressed in. An empty box passes here, though a write with all
// boxes empty is refused.
TEST_F(IndAdr, TypingCheckOnEnter) {
    indadr_frm* w = OpenRegs();
    ASSERT_TRUE(w);
    w->show();
    const struct {
        const char* text;
        bool refused;
    } cases[] = {{"1000000", true}, {"-", true}, {"-5", false}, {"", false}, {"9x", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        msgs.shown.clear();
        QLineEdit* box = w->txtRegValD[2];
        box->setText(QString::fromLatin1(c.text));
        // A selection found after the key can then only come from the check.
        box->deselect();
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(msgs.Numbers(), c.refused ? QStringList{"0014"} : QStringList{});
        if (c.refused) {
            EXPECT_EQ(box->selectedText(), box->text());
        }
    }
    // The opening read accounts for the first eight frames, so anything behind them would have
    // been sent by the Enter key.
    EXPECT_TRUE(Sent().mid(8).isEmpty());
    // At most nine characters can be typed.
    QLineEdit* box = w->txtRegValR[0];
    // The minus counts as one of the nine, which leaves room for eight digits.
    box->clear();
    QTest::keyClicks(box, QStringLiteral("-1234567890"));
    EXPECT_EQ(box->text(), QStringLiteral("-12345678"));
}

TEST_F(IndAdr, OpensFromTheMenuOfEveryTypeThatOffersIt) {
    const struct {
        int type, variant;
    } kinds[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {14, 1}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.type);
        // Each kind needs a fresh simulator and program. The framework's own SetUp() and
        // TearDown() enclose the loop, so the calls stay paired.
        TearDown();
        SetUp();
        indadr_frm* w = OpenRegs(k.type, k.variant);
        ASSERT_TRUE(w) << Dump();
        EXPECT_EQ(Count("6A"), 4);
        EXPECT_TRUE(msgs.shown.isEmpty());
    }
}

} // namespace
