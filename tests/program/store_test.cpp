// The store: ending with STOP, commit, clear, collecting editor texts, the
// modified state and the questions before closing and writing.
#include "prgfixture.h"

namespace prgtest {
namespace {

class Store : public PrgFixture {};

// Program 6 gets a committed copy and a working copy that differ, so the clear has to tell them
// apart: the loop expects the first gone from each program, the last two checks expect the second
// untouched.
TEST_F(Store, ClearResetsCommittedCopiesOnly) {
    PrgRec& r = Prg().PrgStore[6];
    r.CommText = "TIM(1)\r\nSTOP\r\n";
    r.CommWord[0] = 0x02000001;
    r.CommWord[1] = STOPW;
    r.WorkText = "work";
    r.WorkWord[0] = 0x02000009;
    PrgClear();
    for (const PrgRec& p : Prg().PrgStore) {
        EXPECT_EQ(p.CommText, "STOP\r\n");
        EXPECT_EQ(Words(p.CommWord), std::vector<quint32>{STOPW});
        // In program 6 this slot held STOPW, so a clear that only put STOPW into slot 0 would
        // leave a stale word here.
        EXPECT_EQ(p.CommWord[1], 0u);
    }
    EXPECT_EQ(r.WorkText, "work");
    EXPECT_EQ(r.WorkWord[0], 0x02000009u);
}

// Each row gives a working copy before and after PrgStopAdd. With no words, the uncompiled text is
// replaced by STOP; otherwise STOP goes into the first free slot and onto its own text line, with
// a CR LF put before it if the text lacks one.
TEST_F(Store, StopAddEndsTheWorkingCopy) {
    StepWords noStop;
    noStop.fill(0x02000001);
    const struct {
        const char* name;
        std::vector<quint32> words;
        const char* text;
        std::vector<quint32> wordsAfter;
        const char* textAfter;
    } cases[] = {
        {"nothing compiled", {}, "XYZ\r\n", {STOPW}, "STOP\r\n"},
        {"steps without STOP",
         {0x20000001, 0x24000001},
         "SPN(1)\r\nMOV(1)",
         {0x20000001, 0x24000001, STOPW},
         "SPN(1)\r\nMOV(1)\r\nSTOP\r\n"},
        {"text ending CR LF",
         {0x20000001},
         "SPN(1)\r\n",
         {0x20000001, STOPW},
         "SPN(1)\r\nSTOP\r\n"},
        {"already ends with STOP",
         {0x20000001, STOPW},
         "SPN(1)\r\nSTOP\r\n",
         {0x20000001, STOPW},
         "SPN(1)\r\nSTOP\r\n"},
    };
    for (const auto& c : cases) {
        PrgRec& r = Prg().PrgStore[0];
        // The rows share program 0. Without this, the one-word third row would still have
        // 0x24000001 from the second row in slot 1.
        r.WorkWord.fill(0);
        std::copy(c.words.begin(), c.words.end(), r.WorkWord.begin());
        r.WorkText = c.text;
        PrgStopAdd(0);
        EXPECT_EQ(Words(r.WorkWord), c.wordsAfter) << c.name;
        EXPECT_EQ(r.WorkText, c.textAfter) << c.name;
    }
    // 120 steps without STOP and without a free slot stay as they are.
    PrgRec& r = Prg().PrgStore[1];
    r.WorkWord = noStop;
    r.WorkText = "T";
    PrgStopAdd(1);
    EXPECT_EQ(r.WorkWord, noStop);
    EXPECT_EQ(r.WorkText, "T");
}

// An open editor's text wins over the committed text only while its checkOn is set. Either source
// gets a closing CR LF if it lacks one, but no STOP is added: TIM(2) stays a single line.
TEST_F(Store, CollectTakesUncheckedEditorTexts) {
    Prg().PrgStore[0].CommText = "SPN(1)\r\nSTOP";
    Prg().PrgStore[1].CommText = "TIM(1)\r\nSTOP\r\n";
    win.Open(1);
    win.ed[1].text = "TIM(2)";
    win.ed[1].checkOn = true;
    win.Open(2);
    win.ed[2].text = "checked text is not taken";
    PrgTextCollect();
    EXPECT_EQ(Prg().PrgStore[0].WorkText, "SPN(1)\r\nSTOP\r\n");
    EXPECT_EQ(Prg().PrgStore[1].WorkText, "TIM(2)\r\n");
    EXPECT_EQ(Prg().PrgStore[2].WorkText, "STOP\r\n");
}

TEST_F(Store, DirtyWhenChangedOrAnEditorHoldsUncheckedText) {
    EXPECT_EQ(PrgDirtyChk(), 0);
    Prg().PrgDirty = -1;
    EXPECT_EQ(PrgDirtyChk(), -1);
    // With the flag back at 0, the next -1 can come only from the editor.
    Prg().PrgDirty = 0;
    win.Open(15);
    win.ed[15].checkOn = true;
    EXPECT_EQ(PrgDirtyChk(), -1);
    // The read-only view does not count.
    win.ed[15].checkOn = false;
    win.Open(16);
    win.ed[16].checkOn = true;
    EXPECT_EQ(PrgDirtyChk(), 0);
}

TEST_F(Store, SaveAskAnswers) {
    QTemporaryDir dir;
    const QString good = dir.filePath("a.pgf");
    // The folder "missing" is never created, so writing to this path fails.
    const QString bad = dir.filePath("missing/a.pgf");
    const struct {
        const char* name;
        bool dirty;
        int button;                    // answer to "9400"
        QString path;                  // UserFilePath before
        // No value means the dialog was cancelled, which answers 2; an empty string is an accepted
        // but empty name, which answers 0.
        std::optional<QString> dialog; // what the Save As dialog gives
        int answer;
        bool saved;
    } cases[] = {
        {"nothing changed", false, 0, good, std::nullopt, 7, false},
        {"No", true, 7, good, std::nullopt, 7, false},
        {"Cancel", true, 2, good, std::nullopt, 2, false},
        {"Yes with a path", true, 6, good, std::nullopt, 6, true},
        {"Yes, dialog cancelled", true, 6, "", std::nullopt, 2, false},
        {"Yes, empty name", true, 6, "", QString(""), 0, false},
        {"Yes, name chosen", true, 6, "", good, 6, true},
        {"Yes, the save fails", true, 6, bad, std::nullopt, 2, false},
        {"Yes, name chosen, the save fails", true, 6, "", bad, 2, false},
    };
    for (const auto& c : cases) {
        SetUp();
        // An earlier row may have written this file, which would make the exists check below true
        // for a row that saves nothing.
        QFile::remove(good);
        Prg().PrgDirty = c.dirty ? -1 : 0;
        sslink::Sys().UserFilePath = c.path;
        int dialogs = 0;
        SetPgfSaveDialog([&] {
            ++dialogs;
            return c.dialog;
        });
        if (c.dirty)
            boxes.Answer(c.button);
        boxes.shown.clear();
        EXPECT_EQ(PrgSaveAsk(), c.answer) << c.name;
        EXPECT_EQ(QFile::exists(good), c.saved) << c.name;
        EXPECT_EQ(dialogs, c.dirty && c.button == 6 && c.path.isEmpty() ? 1 : 0) << c.name;
        QStringList expectBoxes;
        if (c.dirty)
            expectBoxes << "9400";
        // An empty optional equals no path, so this holds just for the two rows whose save fails.
        if (c.path == bad || c.dialog == bad)
            expectBoxes << "0012";
        EXPECT_EQ(boxes.Numbers(), expectBoxes) << c.name;
        if (c.dirty) {
            EXPECT_EQ(boxes.shown[0].style, 35) << c.name;
        }
        // A path is kept only when the file was written there.
        EXPECT_EQ(sslink::Sys().UserFilePath, c.saved && c.path.isEmpty() ? *c.dialog : c.path)
            << c.name;
        // The dialog function refers to this pass's row and counter, so it is removed before they
        // go out of scope.
        SetPgfSaveDialog({});
    }
}

// One answer is prepared for two calls: the first returns it, the second gets the fixture's 1.
// Both must ask.
TEST_F(Store, WriteAskReturnsTheButton) {
    boxes.Answer(2);
    EXPECT_EQ(PrgWriteAsk(), 2);
    EXPECT_EQ(PrgWriteAsk(), 1);
    ASSERT_EQ(boxes.Numbers(), (QStringList{"9409", "9409"}));
    EXPECT_EQ(boxes.shown[0].style, 49);
}

} // namespace
} // namespace prgtest
