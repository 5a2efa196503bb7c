// The program editors opened from the program data window as a user opens
// them, texts typed key by key: line numbers in step with the scrolling,
// check and accept, the error list and its way to the line by a double
// click, the read-only view, placing; and the data window's File Save and
// Open from the main window's File menu.
#include "progwinfixture.h"

#include "pdfwords.h"
#include "printdialog.h"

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
    prgedit2_frm* Editor(int p) { return Edit(p); }
    static QStringList Numbered(const QString& prefix, int n) {
        QStringList lines;
        for (int k = 1; k <= n; ++k)
            lines << QStringLiteral("%1(%2)").arg(prefix).arg(k);
        return lines;
    }
    // Double-clicks entry `row` of the editor's error list.
    static void DoubleClickEntry(prgedit2_frm* ed, int row) {
        QListWidget* l = ed->List1;
        const QPoint at = l->visualItemRect(l->item(row)).center();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
    }
};

TEST_F(ProgEditTest, OpensWithCommittedTextAndItsNumbers) {
    ASSERT_TRUE(Open());
    SetProgram(2, QStringLiteral("TIM(1)\r\nTIM(2)\r\nTIM(3)\r\nTIM(4)\r\nSTOP\r\n"));
    prgedit2_frm* ed = Edit(2);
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
    ASSERT_NE(ed, nullptr);
    const QStringList lines = Numbered("TIM", 40);
    TypeInto(ed, lines);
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
    TypeInto(ed, {"TIM(1)", "TIM(2)"});
    EXPECT_EQ(LabelTexts(ed), Numbers(1, 2, 17));
    // The caret moving to the end by key scrolls and renumbers too.
    TypeInto(ed, lines);
    testsupport::KeyToFocus(Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(ed->Label3[0]->text(), QStringLiteral("1"));
    testsupport::KeyToFocus(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(ed->Label3[0]->text(), QString::number(ed->Text1->verticalScrollBar()->value() + 1));
    EXPECT_NE(ed->Label3[0]->text(), QStringLiteral("1"));
}

TEST_F(ProgEditTest, TypingEnablesCheckAndCloseDropsTheText) {
    prgedit2_frm* ed = Editor(0);
    ASSERT_NE(ed, nullptr);
    TypeInto(ed, {"TIM(3)"});
    EXPECT_TRUE(ed->Command1[3]->isEnabled());
    EXPECT_EQ(PrgDirtyChk(), -1);
    ed->Command1[4]->click();
    EXPECT_FALSE(PrgEditors().IsOpen(0));
    EXPECT_EQ(PrgDirtyChk(), 0);
    EXPECT_EQ(Prg().PrgStore[0].CommText, QStringLiteral("STOP\r\n"));
}

TEST_F(ProgEditTest, SuccessfulCheckCommitsAndCloses) {
    prgedit2_frm* ed = Editor(4);
    ASSERT_NE(ed, nullptr);
    TypeInto(ed, {"TIM(5)", "OUTON(2)"});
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
    ASSERT_NE(ed, nullptr);
    const int before = ed->height();
    TypeInto(ed, {"TIM(5)", "TIM(6)", "FOO", "TIM(7)", "BAR"});
    ed->Command1[3]->click();
    ASSERT_TRUE(PrgEditors().IsOpen(0));
    EXPECT_GT(ed->height(), before);
    EXPECT_TRUE(ed->List1->isVisible());
    ASSERT_EQ(ed->List1->count(), 2);
    EXPECT_EQ(ed->Text1->textCursor().blockNumber(), 2); // caret on the first error
    EXPECT_EQ(Prg().PrgStore[0].CommText, QStringLiteral("STOP\r\n"));

    DoubleClickEntry(ed, 1); // the last line, without a line end
    EXPECT_FALSE(ed->List1->isVisible());
    EXPECT_TRUE(ed->Label2->isVisible());
    const QString entry = ed->List1->item(1)->text();
    EXPECT_EQ(ed->Label2->text(), QStringLiteral("Line: 5\n") + entry.mid(entry.indexOf(u':') + 1));
    EXPECT_EQ(ed->Text1->textCursor().selectedText(), QStringLiteral("BAR"));

    QTest::mouseClick(ed->Label2, Qt::LeftButton);
    EXPECT_TRUE(ed->List1->isVisible());
    DoubleClickEntry(ed, 0);
    EXPECT_EQ(ed->Text1->textCursor().selectedText(), QStringLiteral("FOO"));
}

// The reference view a read with a checksum mismatch opens.
TEST_F(ProgEditTest, ReferenceViewIsReadOnly) {
    sim::PrgMemory m = Image({{0x02000005, STOPW}});
    m.words[125] += 1;
    amp_->SetProgram(0, m);
    ASSERT_TRUE(Open());
    Click(0);
    ASSERT_EQ(boxes.Numbers(), QStringList{"9407"});
    prgedit2_frm* ed = PrgEditors().Editor(16);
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
    ASSERT_TRUE(Editor(0));
    ASSERT_TRUE(Editor(5));
    prgedit2_frm* third = Editor(9);
    ASSERT_NE(third, nullptr);
    // The third editor's frame stands 900 twips down and right in the
    // main window's area.
    auto* frame = qobject_cast<QMdiSubWindow*>(third->parentWidget());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->pos(), QPoint((900 + 7) / 15, (900 + 7) / 15));
    PrgEditors().UnloadAll();

    sslink::Sys().LangName = QStringLiteral("US");
    prgedit2_frm* ed = Editor(1);
    ASSERT_NE(ed, nullptr);
    TypeInto(ed, Numbered("TIM", 30));
    testsupport::KeyToFocus(Qt::Key_Home, Qt::ControlModifier);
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
    testsupport::ScriptedFileDialog files;
    ASSERT_TRUE(Open());
    SetProgram(0, QStringLiteral("TIM(5)\r\nSTOP\r\n"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.pgf"));
    testsupport::ActivateChild(win);
    FileMenu(files, 1, path);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
    EXPECT_EQ(sslink::Sys().UserFilePath, path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("TIM(5)\r\nSTOP\r\nSTOP\r\n"));
    // A save that cannot write fails with its message and keeps the
    // modified flag.
    SetProgram(0, QStringLiteral("TIM(6)\r\nSTOP\r\n"));
    Prg().PrgDirty = -1;
    FileMenu(files, 1, dir.filePath(QStringLiteral("no/such/b.pgf")));
    EXPECT_FALSE(boxes.shown.isEmpty());
    EXPECT_EQ(Prg().PrgDirty, -1);

    boxes.shown.clear();
    FileMenu(files, 0, path);
    EXPECT_EQ(Prg().PrgStore[0].CommText, QStringLiteral("TIM(5)\r\nSTOP\r\n"))
        << boxes.Numbers().join(' ').toStdString();
    EXPECT_EQ(win->Text1[0]->text(), QStringLiteral("2"));
    boxes.shown.clear();
    FileMenu(files, 0, dir.filePath(QStringLiteral("missing.pgf")));
    EXPECT_FALSE(boxes.shown.isEmpty());
    EXPECT_EQ(Prg().PrgStore[0].CommText, QStringLiteral("TIM(5)\r\nSTOP\r\n"));
}

// File > Print with the data window in front: the print dialog answered
// with a PDF file, every program printed in its block's columns, one page a
// block.
TEST_F(ProgEditTest, PrintsThroughTheFileMenu) {
    testsupport::ScriptedPrintDialog printDialog;
    testsupport::ScriptedFileDialog files;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("p.pdf"));
    ASSERT_TRUE(Open());
    SetProgram(0, QStringLiteral("TIM(1)\r\nTIM(2)\r\nTIM(3)\r\nSTOP\r\n"));
    testsupport::ActivateChild(win);
    printDialog.AnswerFile(pdf);
    FileMenu(files, 2, QString());
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(' ').toStdString();
    ASSERT_EQ(printDialog.shown.size(), 1);
    const testsupport::PdfText t = testsupport::ReadPdf(pdf);
    ASSERT_EQ(t.pages.size(), 3u) << t.PageText(1).toStdString();
    for (const char* w : {"TIM(1)", "TIM(2)", "TIM(3)", "No.1", "No.6"})
        EXPECT_TRUE(t.Find(QString::fromLatin1(w), 1)) << w << ": " << t.PageText(1).toStdString();
    EXPECT_TRUE(t.Find(QStringLiteral("No.16"), 3)) << t.PageText(3).toStdString();
    EXPECT_GT(Prg().PrnColX[6], 10000); // A4 or letter width in twips, less margins
}
