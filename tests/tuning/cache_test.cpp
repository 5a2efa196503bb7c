// The tuning value cache against the simulated amplifier: what each
// operation reads and writes, in which order, and what it shows.
#include "tunfixture.h"

#include "link/gainprep.h"
#include "platform/msgbox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace tuning;
using sslink::Sys;

namespace {

// The tests share one course: Start a type, give the simulated amplifier its words with SetHex or
// SetDec, fill the cache with ReadTune where needed, run an operation, then compare the frames
// logged with the texts in Sys().TunVal. ClearLog comes before the operation wherever earlier
// steps left frames that would count. Frame lists are compared in order, so a changed order fails
// just as a lost entry does.
class Cache : public tuntest::TunFixture {};

// The tests queue four of these for each read that is to fail: four give one message "0002", eight
// give two.
sim::Fault ErrLetter() {
    sim::Fault f;
    f.kind = sim::FaultKind::ErrorLetter;
    f.letter = 'C';
    return f;
}

// A stand-in page with the controls the operations address by name.
struct Page {
    // The controls are children of w and are found by object name, so a misspelt name here makes
    // the lookup come back null. The page's own name matters too: OnlineToggle writes a different
    // group for "tunman1_frm" than for "tunreal_frm".
    explicit Page(const QString& name) {
        w.setObjectName(name);
        for (const char* n : {"Picture10"})
            (new QLabel(&w))->setObjectName(QLatin1String(n));
        auto* b = new QPushButton(&w);
        b->setObjectName(QStringLiteral("Command8"));
        check = new QCheckBox(&w);
        check->setObjectName(QStringLiteral("Check1"));
        box = new QLineEdit(&w);
        box->setObjectName(QStringLiteral("Text8"));
    }
    QWidget* Write() { return w.findChild<QWidget*>(QStringLiteral("Command8")); }
    // Owns the label, the button and the two controls below; the pointers must not outlive it.
    QWidget w;
    QCheckBox* check;
    QLineEdit* box;
};

// Entry 24 decides which command filters follow it. On type 10 the word 0 adds entries 19 and 20,
// the word 3 adds 21 to 23, and the word 1 adds all five. Entries 12 to 18 are read even though
// the variable-gain argument is false.
TEST_F(Cache, ReadTuneReadsThePageEntriesThenTheBlock) {
    struct Case {
        int type, variant, mode;
        quint32 ctl; // control-mode word of entry 24
        std::vector<int> reads;
        // Expected in TunMode[0]: -1 where the type does not read entry 24. It need not equal the
        // word: type 15 variant 1 turns 0x0002 into 4.
        int code;
    } cases[] = {
        {10, 0, 1, 0x0000, {8, 3, 6, 7, 24, 19, 20, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, 0},
        {10,
         0,
         2,
         0x0001,
         {8, 3, 5, 4, 6, 7, 24, 19, 20, 21, 22, 23, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18},
         1},
        {10, 0, 3, 0x0003, {8, 2, 24, 21, 22, 23, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, 3},
        {15, 1, 1, 0x0002, {8, 3, 6, 7, 24, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, 4},
        {14, 0, 1, 0x0001, {8, 3, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, -1},
        {11, 0, 3, 0x0001, {8, 2, 25, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " mode " << c.mode);
        Start(c.type, c.variant);
        // Set for types 14 and 11 as well, whose lists lack entry 24: the word must have no effect
        // there.
        SetHex(24, c.ctl);
        Amp().ClearLog();
        // Set beforehand so that the read can be seen to clear it.
        Tun().TunChanged = 1;
        ReadTune(false, c.mode);
        QList<QByteArray> want;
        for (int e : c.reads)
            want << Dn(e);
        EXPECT_EQ(Reads(), want);
        EXPECT_EQ(Sys().TunMode[0], c.code);
        EXPECT_EQ(Tun().TunChanged, 0);
        EXPECT_EQ(Sys().TunVal[8], QStringLiteral("7.0")); // shipped initial ratio
        EXPECT_TRUE(boxes.shown.isEmpty());
        // Ends this case's program so that the next Start begins anew. The test framework calls
        // TearDown once more after the last case, so it must bear a second call in a row.
        TearDown();
    }
}

// The level is the last digit of the word in entry 2: 040C gives 12 and picture 12m12, the default
// 0105 gives 5 and picture 12m05. The good read comes first, so the defaults must replace values
// already cached.
TEST_F(Cache, FailedReadsTakeTheDefaultsAndTheResponseLevel) {
    Start(10);
    SetHex(2, 0x040C); // response level C
    QLabel pic;
    ReadTune(false, ModeAuto, &pic);
    EXPECT_EQ(Tun().TunRespLevel, 12);
    EXPECT_TRUE(pic.property("PicFile").toString().endsWith("12m12.bmp"));
    EXPECT_EQ(Sys().TunVal[2], QStringLiteral("040C"));

    // Entry 8 and entry 2 fail: "0.0" and "0105" (level 5).
    Amp().PushFault(ErrLetter(), 8);
    // Entries 8 and 2 are the first two reads in this mode, so the eight queued faults fall on
    // just these and the rest succeed.
    ReadTune(false, ModeAuto, &pic);
    EXPECT_EQ(Sys().TunVal[8], QStringLiteral("0.0"));
    EXPECT_EQ(Sys().TunVal[2], QStringLiteral("0105"));
    EXPECT_EQ(Tun().TunRespLevel, 5);
    EXPECT_TRUE(pic.property("PicFile").toString().endsWith("12m05.bmp"));
    EXPECT_EQ(boxes.Numbers(), QStringList({"0002", "0002"}));
}

TEST_F(Cache, VerifyComparesExactTextsAndEndsTheList) {
    Start(10);
    ReadTune(false, ModeManual1);
    // Cancel changes nothing, not even the list.
    Tun().TunMismatch[0] = 99;
    // Holds for the next box only; the second VerifyTune below goes ahead without it.
    boxes.Answer(platform::IdCancel);
    Amp().ClearLog();
    VerifyTune(false, ModeManual1);
    EXPECT_TRUE(Reads().isEmpty());
    EXPECT_EQ(Tun().TunMismatch[0], 99);

    VerifyTune(false, ModeManual1);
    EXPECT_EQ(boxes.Numbers().last(), QStringLiteral("0099"));
    // -1 marks the end of the list, so in the first slot it means no differences. The 99 put there
    // earlier is overwritten only now.
    EXPECT_EQ(Tun().TunMismatch[0], -1);
    // Entry 24 is missing: verifying relies on the control mode that ReadTune stored, so a read
    // has to come first. The command filters come last here, while ReadTune takes them before
    // entry 9.
    EXPECT_EQ(Reads(), Dns({8, 3, 6, 7, 9, 10, 11, 19, 20}));
    EXPECT_TRUE(Opened().isEmpty());

    // "7" is not "7.0"; a changed gain on the amplifier is listed too.
    Sys().TunVal[8] = QStringLiteral("7");
    SetDec(6, 0, 500);
    VerifyTune(false, ModeManual1);
    // Differences are listed in the order of comparison, so entry 8 stands before entry 6.
    EXPECT_EQ(Tun().TunMismatch[0], No(8));
    EXPECT_EQ(Tun().TunMismatch[1], No(6));
    EXPECT_EQ(Tun().TunMismatch[2], -1);
    EXPECT_EQ(Opened(), QStringList({"fuicchi_frm"}));
}

// The longest list on type 10: six page entries (8, 3 to 7), seven variable-gain entries (12 to
// 18), three filters (9 to 11) and, in control mode 1, five command filters (19 to 23) make 21.
// The end mark then needs slot 21, so the array must have room for 22.
TEST_F(Cache, VerifyOfTwentyOneDifferencesKeepsItsEndMark) {
    Start(10);
    SetHex(24, 0x0001);
    ReadTune(true, ModeManual2);
    for (QString& v : Sys().TunVal)
        v = QStringLiteral("x");
    VerifyTune(true, ModeManual2);
    for (int i = 0; i < 21; ++i)
        EXPECT_NE(Tun().TunMismatch[size_t(i)], -1) << i;
    EXPECT_EQ(Tun().TunMismatch[21], -1);
    // The read, the verify, and the list reading each value again.
    EXPECT_EQ(Reads().size(), 22 + 21 + 21);
}

TEST_F(Cache, ContinuousWritingWritesThePageGroup) {
    struct Case {
        const char* page;
        // State of Check1 on the page; when set, entries 12 to 18 join the group.
        bool varGain;
        quint32 mode; // tuning-mode word (digit 2 of four)
        quint32 ctl;  // control-mode word
        std::vector<int> writes;
    } cases[] = {
        {"tunman1_frm", false, 0x030C, 0x0000, {8, 3, 6, 7, 9, 10, 11, 19, 20}},
        {"tunman1_frm",
         true,
         0x030C,
         0x0002,
         {8, 3, 6, 7, 12, 13, 14, 15, 16, 17, 18, 9, 10, 11, 21, 22, 23}},
        {"tunman2_frm", false, 0x040C, 0x0003, {8, 3, 4, 5, 6, 7, 9, 10, 11, 21, 22, 23}},
        // Auto mode 1 estimates the ratio: it is never written.
        {"tunreal_frm", false, 0x010C, 0x0000, {2, 9, 10, 11, 19, 20}},
        // Control mode 4 writes only the filters, on every page.
        {"tunreal_frm", false, 0x020C, 0x0004, {9, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        Start(10);
        SetHex(2, c.mode);
        SetHex(24, c.ctl);
        // Neither read alone serves all the pages: the manual one brings entries 3 to 7, the auto
        // one entry 2.
        ReadTune(c.varGain, ModeManual2);
        ReadTune(c.varGain, ModeAuto);
        Page p(QLatin1String(c.page));
        p.check->setChecked(c.varGain);
        Amp().ClearLog();
        // Switching on sends the whole group at once, changed or not, which brings the amplifier
        // level with the cache.
        OnlineToggle(&p.w);
        EXPECT_EQ(Tun().TunOnline, 1);
        EXPECT_FALSE(p.Write()->isEnabled());
        EXPECT_TRUE(
            p.w.findChild<QLabel*>("Picture10")->property("PicFile").toString().endsWith("ON.bmp"));
        QList<QByteArray> want;
        for (int e : c.writes)
            want << Dn(e);
        EXPECT_EQ(Writes(), want);
        // Off again: nothing is written.
        Amp().ClearLog();
        OnlineToggle(&p.w);
        EXPECT_EQ(Tun().TunOnline, 0);
        EXPECT_TRUE(p.Write()->isEnabled());
        EXPECT_TRUE(Writes().isEmpty());
        EXPECT_TRUE(boxes.shown.isEmpty());
        TearDown();
    }
}

// One changed value still sends the whole group: nine entries in ten frames, as entry 19 goes out
// twice.
TEST_F(Cache, WritePageConfirmationWritesTheGroupOnce) {
    Start(10);
    SetHex(2, 0x030C);
    ReadTune(false, ModeManual1);
    Sys().TunVal[3] = QStringLiteral("55");
    // The flag brings the "0090" message; when a read has left it 0, the same kind of write ends
    // without a box.
    Tun().TunChanged = 1;
    auto* page = new QWidget;
    platform::WindowLoad(page, QStringLiteral("ampprwrtmn12_frm"));
    QLabel label19(QStringLiteral("0"));
    Amp().ClearLog();
    // The last argument is the button: 0 writes and closes, 1 only closes.
    WriteTunePage(page, &label19, 0);
    EXPECT_EQ(Writes(), Dns({8, 19, 3, 6, 7, 9, 10, 11, 19, 20}));
    // Entry 19 by its table number, then by the fixed "07": the folder puts
    // the position command filter at that number.
    EXPECT_EQ(Writes().value(1), "07");
    EXPECT_EQ(Writes().value(8), "07");
    EXPECT_EQ(Param(3).raw, 55u);
    EXPECT_EQ(boxes.Numbers(), QStringList({"0090"}));
    EXPECT_EQ(Tun().TunChanged, 0);
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("ampprwrtmn12_frm")));
    EXPECT_EQ(cautions, 0);
}

TEST_F(Cache, UnitTypesShowTheCautionBeforeWriting) {
    Start(11);
    SetHex(2, 0x0004);
    ReadTune(false, ModeManual1);
    auto* page = new QWidget;
    platform::WindowLoad(page, QStringLiteral("ampprwrtmn12_frm"));
    QLabel label19(QStringLiteral("0"));
    Amp().ClearLog();
    WriteTunePage(page, &label19, 0);
    EXPECT_EQ(cautions, 1);
    // Unlike type 10, neither entry 19 nor 20 is sent, not even the early extra frame for 19.
    EXPECT_EQ(Writes(), Dns({8, 3, 6, 7, 9, 10, 11}));

    // Cancel only closes.
    auto* other = new QWidget;
    platform::WindowLoad(other, QStringLiteral("ampprwrtmn22_frm"));
    Amp().ClearLog();
    WriteTunePage(other, &label19, 1);
    EXPECT_TRUE(Writes().isEmpty());
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("ampprwrtmn22_frm")));
}

TEST_F(Cache, CommandFilterDialogsFollowTheHexadecimalCode) {
    struct Case {
        int type, variant;
        quint32 ctl;
        // Makes the read of entry 24 fail. Type 10 then opens the same page as for code 0; type 15
        // variant 1 opens the speed page, which neither of its codes here does.
        bool fail;
        QStringList dialogs;
    } cases[] = {
        {10, 0, 0x0000, false, {"comflt1_frm"}},
        {10, 0, 0x0001, false, {"comflt1_frm", "comflt2_frm"}},
        {10, 0, 0x0002, false, {"comflt2_frm"}},
        {10, 0, 0x0003, false, {"comflt2_frm"}},
        {10, 0, 0x0004, false, {}},
        {10, 0, 0x0005, false, {"comflt1_frm"}},
        {10, 0, 0, true, {"comflt1_frm"}},
        {15, 1, 0x0003, false, {"comflt1_frm"}},
        {15, 1, 0x0002, false, {}},
        {15, 1, 0, true, {"comflt2_frm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.variant << " " << c.ctl);
        Start(c.type, c.variant);
        SetHex(24, c.ctl);
        if (c.fail)
            Amp().PushFault(ErrLetter(), 4);
        ShowCmdFilter();
        EXPECT_EQ(Opened(), c.dialogs);
        // The code just read serves this one choice and is not stored, even where it was 3.
        EXPECT_EQ(Sys().TunMode[0], 0); // left alone
        TearDown();
    }
}

TEST_F(Cache, VariableGainDialogReadsOnlyWhatItLacks) {
    Start(10);
    ShowChgGain(false, ModeAuto);
    // No ReadTune has run, so the cache lacks these entries; in auto mode the dialog still asks
    // for nothing.
    EXPECT_TRUE(Reads().isEmpty());
    ShowChgGain(false, ModeManual1);
    EXPECT_EQ(Reads(), Dns({24, 19, 20, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
    Amp().ClearLog();
    // Entry 15 stays empty afterwards: a gap here does not start a read.
    Sys().TunVal[15].clear(); // not looked at
    ShowChgGain(false, ModeManual1);
    EXPECT_TRUE(Reads().isEmpty());
    EXPECT_EQ(Opened(), QStringList({"chggainset_frm"})); // once, brought back twice
}

TEST_F(Cache, ParameterBlockCheck) {
    Start(10);
    struct Case {
        quint32 block;
        bool fail, result;
        QStringList messages;
    } cases[] = {
        // The five settings the tuning item admits on types 10, 12, 14, 15.
        {0x0000, false, true, {}},        {0x000A, false, true, {}},
        {0x000C, false, true, {}},        {0x100E, false, true, {}},
        {0x000B, false, false, {"0118"}}, {0x110E, false, false, {"0118"}},
        {0x000C, true, false, {"0002"}}, // the link's message only
    };
    for (const Case& c : cases) {
        boxes.shown.clear();
        SetHex(1, c.block);
        // The block is 0x000C, which passes above, so the false result comes from the failed read
        // alone.
        if (c.fail)
            Amp().PushFault(ErrLetter(), 4);
        EXPECT_EQ(ChkParaBlock(), c.result) << c.block;
        EXPECT_EQ(boxes.Numbers(), c.messages) << c.block;
    }
}

// The limit is 300.0. Text that a number parser might accept, such as "1e1", "-0" or " 2", is
// refused, and an accepted "3" is rewritten as "3.0" in both box and cache.
TEST_F(Cache, InertiaRatioIsCheckedCachedAndWrittenWhenOnline) {
    Start(10);
    Page p(QStringLiteral("tunman1_frm"));
    struct Case {
        const char* text;
        int online;
        bool accepted;
        const char* cached; // "" = unchanged
        const char* shown;
    } cases[] = {
        {"2.5", 0, true, "2.5", "2.5"},
        {"3", 1, true, "3.0", "3.0"},
        {"300.0", 0, true, "300.0", "300.0"},
        {"300.1", 1, false, "", "300.1"},
        {"abc", 1, false, "", "abc"},
        {"1e1", 1, false, "", "1e1"},
        {"-0", 1, false, "", "-0"},
        {" 2", 1, false, "", " 2"},
        {"", 1, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        boxes.shown.clear();
        Amp().ClearLog();
        // A marker no case enters, so an untouched cache can be told from a rewritten one.
        Sys().TunVal[8] = QStringLiteral("keep");
        Tun().TunOnline = c.online;
        p.box->setText(QLatin1String(c.text));
        EXPECT_EQ(ChkInertia(&p.w, QStringLiteral("Text8")), c.accepted);
        EXPECT_EQ(p.box->text(), QLatin1String(c.shown));
        EXPECT_EQ(Sys().TunVal[8], *c.cached ? QLatin1String(c.cached) : QLatin1String("keep"));
        EXPECT_EQ(boxes.Numbers(), c.accepted ? QStringList() : QStringList({"9300"}));
        // The refused cases run online, so their missing write is due to the refusal.
        EXPECT_EQ(Writes().size(), c.accepted && c.online ? 1 : 0);
    }
    // From "3", the only case both accepted and online; the later 300.0 was accepted offline and
    // stayed in the cache.
    EXPECT_EQ(Param(8).raw, 30u); // 3.0 with one decimal
}

} // namespace
