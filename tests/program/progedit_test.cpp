// The program editors through their windows: line numbers in step with the
// scrolling, check and accept, the error list and its way to the line, the
// read-only view, placing; and the program data window's File routines.
#include "progwinfixture.h"

#include "link/formtable.h"
#include "program/prgforms.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>

using namespace pwtest;

namespace {

QStringList LabelTexts(prgedit2_frm* ed, int n = 17) {
    QStringList l;
    for (int k = 0; k < n; ++k)
        l << ed->Label3[size_t(k)]->text();
    return l;
}

QStringList Numbers(int from, int to, int total) {
    QStringList l;
    for (int k = from; k <= to; ++k)
        l << QString::number(k);
    while (l.size() < total)
        l << QString();
    return l;
}

} // namespace

class ProgEditTest : public ProgWinTest {
  protected:
    prgedit2_frm* Editor(int p) {
        if (!win)
            Open();
        return PrgEditors().Show(p);
    }
};

TEST_F(ProgEditTest, OpensWithCommittedTextAndItsNumbers) {
    ASSERT_TRUE(Open());
    SetProgram(2, QStringLiteral("TIM(1)\r\nTIM(2)\r\nTIM(3)\r\nTIM(4)\r\nSTOP\r\n"));
    win->Combo1->setCurrentIndex(2);
    Click(2);
    prgedit2_frm* ed = PrgEditors().Editor(2);
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->windowTitle(), QStringLiteral("Program Editor"));
    EXPECT_EQ(ed->Label1[3]->text(), QStringLiteral("3"));
    EXPECT_EQ(ed->Command1[0]->text(), QStringLiteral("Copy"));
    EXPECT_EQ(ed->Command1[3]->text(), sslink::Sys().BtnText[1]);
    EXPECT_FALSE(ed->Command1[3]->isEnabled());
    // Five lines and the empty one after the last line end.
    EXPECT_EQ(LabelTexts(ed), Numbers(1, 6, 17));
}

TEST_F(ProgEditTest, LineNumbersFollowTheScrolling) {
    prgedit2_frm* ed = Editor(0);
    QStringList lines;
    for (int k = 1; k <= 40; ++k)
        lines << QStringLiteral("TIM(%1)").arg(k);
    ed->Text1->setPlainText(lines.join(u'\n'));
    ed->Text1->verticalScrollBar()->setValue(10);
    // The lines in view are numbered from 11, each number level with its
    // line (a fixed pitch drifts from the lines), and no number stands
    // beside a line out of view.
    const QStringList shown = LabelTexts(ed);
    const int inView = int(shown.size() - shown.count(QString()));
    EXPECT_GE(inView, 10);
    EXPECT_EQ(shown, Numbers(11, 10 + inView, 17));
    for (int k = 0; k < inView; ++k) {
        const QRect line =
            ed->Text1->cursorRect(QTextCursor(ed->Text1->document()->findBlockByNumber(10 + k)));
        EXPECT_EQ(ed->Label3[size_t(k)]->y(), ed->Text1->viewport()->mapTo(ed, line.topLeft()).y());
        EXPECT_LE(line.bottom(), ed->Text1->viewport()->height());
    }
    // Near the end the labels below the last line are blank.
    ed->Text1->verticalScrollBar()->setValue(ed->Text1->verticalScrollBar()->maximum());
    const int first = ed->Text1->verticalScrollBar()->value() + 1;
    EXPECT_EQ(ed->Label3[0]->text(), QString::number(first));
    ed->Text1->setPlainText(QStringLiteral("TIM(1)\nTIM(2)"));
    EXPECT_EQ(LabelTexts(ed), Numbers(1, 2, 17));
    // The caret moving to the end by key scrolls and renumbers too.
    ed->Text1->setPlainText(lines.join(u'\n'));
    QTextCursor c = ed->Text1->textCursor();
    c.movePosition(QTextCursor::End);
    ed->Text1->setTextCursor(c);
    ed->Text1->ensureCursorVisible();
    EXPECT_EQ(ed->Label3[0]->text(), QString::number(ed->Text1->verticalScrollBar()->value() + 1));
    EXPECT_NE(ed->Label3[0]->text(), QStringLiteral("1"));
}

TEST_F(ProgEditTest, TypingEnablesCheckAndCloseDropsTheText) {
    prgedit2_frm* ed = Editor(0);
    ed->Text1->appendPlainText(QStringLiteral("TIM(3)"));
    EXPECT_TRUE(ed->Command1[3]->isEnabled());
    EXPECT_EQ(PrgDirtyChk(), -1);
    ed->Command1[4]->click();
    EXPECT_FALSE(PrgEditors().IsOpen(0));
    EXPECT_EQ(PrgDirtyChk(), 0);
    EXPECT_EQ(Prg().PrgStore[0].CommText, QStringLiteral("STOP\r\n"));
}

TEST_F(ProgEditTest, SuccessfulCheckCommitsAndCloses) {
    prgedit2_frm* ed = Editor(4);
    ed->Text1->setPlainText(QStringLiteral("TIM(5)\nOUTON(2)"));
    ed->Command1[3]->click();
    EXPECT_FALSE(PrgEditors().IsOpen(4));
    EXPECT_EQ(Prg().PrgStore[4].CommText, QStringLiteral("TIM(5)\r\nOUTON(2)\r\nSTOP\r\n"));
    EXPECT_EQ(Prg().PrgStore[4].CommWord[2], STOPW);
    EXPECT_EQ(Prg().PrgDirty, -1);
    EXPECT_EQ(Prg().PrgRefreshReq[0], -1);
    EXPECT_EQ(Prg().PrgRangeChk, 0);
}

TEST_F(ProgEditTest, FailedCheckShowsTheListAndLeadsToTheLine) {
    prgedit2_frm* ed = Editor(0);
    const int before = ed->height();
    ed->Text1->setPlainText(QStringLiteral("TIM(5)\nTIM(6)\nFOO\nTIM(7)\nBAR"));
    ed->Command1[3]->click();
    ASSERT_TRUE(PrgEditors().IsOpen(0));
    EXPECT_GT(ed->height(), before);
    EXPECT_TRUE(ed->List1->isVisible());
    ASSERT_EQ(ed->List1->count(), 2);
    EXPECT_EQ(ed->Text1->textCursor().blockNumber(), 2); // caret on the first error
    EXPECT_EQ(Prg().PrgStore[0].CommText, QStringLiteral("STOP\r\n"));

    ed->List1->setCurrentRow(1); // the last line, without a line end
    ed->List1_DblClick();
    EXPECT_FALSE(ed->List1->isVisible());
    EXPECT_TRUE(ed->Label2->isVisible());
    const QString entry = ed->List1->item(1)->text();
    EXPECT_EQ(ed->Label2->text(), QStringLiteral("Line: 5\n") + entry.mid(entry.indexOf(u':') + 1));
    EXPECT_EQ(ed->Text1->textCursor().selectedText(), QStringLiteral("BAR"));

    ed->List1->setCurrentRow(0);
    ed->Label2_Click();
    EXPECT_TRUE(ed->List1->isVisible());
    ed->List1_DblClick();
    EXPECT_EQ(ed->Text1->textCursor().selectedText(), QStringLiteral("FOO"));
}

TEST_F(ProgEditTest, ReferenceViewIsReadOnly) {
    prgedit2_frm* ed = Editor(16);
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->Label1[3]->text(), QStringLiteral("---"));
    EXPECT_TRUE(ed->Text1->isReadOnly());
    EXPECT_FALSE(ed->Command1[1]->isEnabled());
    EXPECT_FALSE(ed->Command1[2]->isEnabled());
    EXPECT_FALSE(ed->Command1[3]->isEnabled());
    EXPECT_TRUE(ed->Command1[0]->isEnabled());
    EXPECT_EQ(ed->Text1->toPlainText().count(QStringLiteral("---- Program No.")), 16);
}

TEST_F(ProgEditTest, EditorsCascadeAndUsLayoutShowsThirteenNumbers) {
    Editor(0);
    Editor(5);
    prgedit2_frm* third = Editor(9);
    EXPECT_EQ(third->pos(), QPoint((900 + 7) / 15, (900 + 7) / 15));
    PrgEditors().UnloadAll();

    sslink::Sys().LangName = QStringLiteral("US");
    prgedit2_frm* ed = Editor(1);
    QStringList lines;
    for (int k = 1; k <= 30; ++k)
        lines << QStringLiteral("TIM(%1)").arg(k);
    ed->Text1->setPlainText(lines.join(u'\n'));
    EXPECT_EQ(LabelTexts(ed), Numbers(1, 13, 17));
    EXPECT_TRUE(ed->Label3[13]->isHidden());
    // Each number stands level with its line: a fixed pitch of 225 twips
    // drifts away from the lines of the text box's own font.
    for (int k = 0; k < 13; ++k) {
        const QRect line =
            ed->Text1->cursorRect(QTextCursor(ed->Text1->document()->findBlockByNumber(k)));
        EXPECT_EQ(ed->Label3[size_t(k)]->y(), ed->Text1->viewport()->mapTo(ed, line.topLeft()).y())
            << k;
    }
}

TEST_F(ProgEditTest, FileRoutinesOfTheDataWindow) {
    sslink::FormTableReset();
    ssprog::RegisterProgramForms();
    const sslink::FormEntry* e = sslink::FormTableFind(PrgDataName);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(Open());
    SetProgram(0, QStringLiteral("TIM(5)\r\nSTOP\r\n"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.pgf"));
    ASSERT_TRUE(e->File.Save(win, path));
    EXPECT_EQ(sslink::Sys().UserFilePath, path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("TIM(5)\r\nSTOP\r\nSTOP\r\n"));
    // A save that cannot write fails and keeps the modified flag.
    Prg().PrgDirty = -1;
    EXPECT_FALSE(e->File.Save(win, dir.filePath(QStringLiteral("no/such/b.pgf"))));
    EXPECT_EQ(Prg().PrgDirty, -1);

    PrgClear();
    EXPECT_TRUE(e->File.Open(win, path));
    EXPECT_EQ(Prg().PrgStore[0].CommText, QStringLiteral("TIM(5)\r\nSTOP\r\n"));
    EXPECT_EQ(win->Text1[0]->text(), QStringLiteral("2"));
    EXPECT_FALSE(e->File.Open(win, dir.filePath(QStringLiteral("missing.pgf"))));
    sslink::FormTableReset();
}
