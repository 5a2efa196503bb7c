// The parameter list while it waits on the amplifier, as a person meets it:
// its buttons, the entry box, the File menu and the close box used while a
// read, write or comparison awaits a reply. Nothing starts inside the
// exchange under way (the busy message "0210" says so), no value is written
// that nobody confirmed, no result speaks for data it did not compare, and
// the closing rules hold: a close stops a read or a comparison, writing all
// refuses it.
#include "parafixture.h"
#include "scripteddialog.h"

#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>

namespace paratest {

namespace {

// The window's buttons that exchange with the amplifier.
enum Button { Write = 0, Compare = 1, ReadAllButton = 2, WriteAll = 3, ChangedList = 4 };
const int kExchanging[] = {Write, Compare, ReadAllButton, WriteAll, ChangedList};

const char* ButtonName(int b) {
    static const char* names[] = {"Write", "Compare", "Read All", "Write All", "Changed List"};
    return names[b];
}

// Record `row` of a parameter file (70 bytes each) with its value field
// (bytes 33 to 40) replaced by `value`.
QByteArray WithValue(QByteArray file, int row, const QByteArray& value) {
    return file.replace(row * 70 + 32, 8, value.leftJustified(8));
}

} // namespace

class ParaWaits : public ParaWin {
  protected:
    // The list of `type` opened from its menu and read from the amplifier.
    bool OpenRead(int type) {
        if (!Open(type))
            return false;
        ReadAll();
        msgs.shown.clear();
        return win->Rows() > 20;
    }
    void Press(int button) { QTest::mouseClick(win->Command1[size_t(button)], Qt::LeftButton); }
    // Runs `button` to its end with `act` delivered at its `nth` reply wait;
    // the requests it sent.
    QStringList Run(int button, const std::function<void()>& act = {}, int nth = 1) {
        Amp().ClearLog();
        msgs.shown.clear();
        testsupport::AtNthWait at(nth, act);
        Press(button);
        EXPECT_TRUE(!act || at.Reached()) << ButtonName(button) << " awaited no reply";
        return Frames();
    }
    // Runs `button` undisturbed, then with `act` at its first reply wait:
    // the second run sends the same requests and shows the same messages
    // but for one `extra`.
    void ExpectUndisturbed(int button, const std::function<void()>& act, const QString& extra) {
        const QStringList alone = Run(button);
        const QStringList said = msgs.Numbers();
        ASSERT_GE(alone.size(), 3);
        EXPECT_EQ(Run(button, act), alone) << "requests of its own during the wait";
        QStringList shown = msgs.Numbers();
        EXPECT_EQ(shown.removeAll(extra), 1);
        EXPECT_EQ(shown, said);
    }
    int WaitsOf(int button) {
        testsupport::WireWaits waits(Amp());
        Press(button);
        return waits.count;
    }
    // The list saved through the File menu, with `value` in the record of
    // parameter `no`: the file a person opens.
    QString SavedWith(int no, const QByteArray& value) {
        const QString path = dir.filePath(QStringLiteral("list.prm"));
        FileMenu(files, 1, path);
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite)) {
            ADD_FAILURE() << "the list was not saved";
            return path;
        }
        const QByteArray changed = WithValue(f.readAll(), no, value);
        f.seek(0);
        f.write(changed);
        return path;
    }
    QString Value(int no) { return win->Cell(no + 1, 2); }

    testsupport::ScriptedFileDialog files;
    QTemporaryDir dir;
};

// Write and Compare of every list type, then Read All and Write All: the
// other buttons pressed while the first request awaits its reply start
// nothing ("0210" once), and the operation sends exactly what it sends
// undisturbed. Before, Compare, Write and the changed list set no busy
// flag, and a press ran a whole second sequence inside the first.
TEST_F(ParaWaits, ButtonsPressedDuringAnExchangeStartNothing) {
    struct Case {
        int type, driver;
    } cases[] = {
        {1, Write},  {1, Compare},  {10, Write}, {10, Compare}, {10, ReadAllButton}, {10, WriteAll},
        {12, Write}, {12, Compare}, {13, Write}, {13, Compare}, {14, Write},         {14, Compare},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + ButtonName(c.driver));
        ASSERT_TRUE(OpenRead(c.type));
        win->Grid1->setCurrentCell(2, 2);
        ExpectUndisturbed(
            c.driver,
            [this] {
                for (int b : kExchanging)
                    Press(b);
            },
            QStringLiteral("0210"));
        EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("paralist2_frm")));
        TearDown();
        SetUp();
    }
}

// The close box while Compare or a single Write awaits a reply closes the
// list and ends the operation there: nothing more is sent and no result is
// shown for the window that has gone. Read All stops likewise; Write All
// refuses the close with "9602" and writes on to its end.
TEST_F(ParaWaits, TheCloseBoxStopsAnOperationButWriteAll) {
    for (int driver : {Compare, Write, ReadAllButton}) {
        SCOPED_TRACE(ButtonName(driver));
        ASSERT_TRUE(OpenRead(10));
        const QStringList sent = Run(driver, [this] { testsupport::CloseBox(win); });
        EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("paramet_frm")));
        EXPECT_LE(sent.size(), 2) << sent.join(' ').toStdString();
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(',').toStdString();
        TearDown();
        SetUp();
    }
    ASSERT_TRUE(OpenRead(10));
    ExpectUndisturbed(
        WriteAll, [this] { testsupport::CloseBox(win); }, QStringLiteral("9602"));
    EXPECT_TRUE(platform::WindowLoaded(QStringLiteral("paramet_frm")));
    EXPECT_EQ(win->Closing, 0);
}

// File > Open chosen from the menu while Compare reads the amplifier is
// refused ("0210"): the list stays the one read, and the comparison's
// "agree" is true of it. Before, the file came in under the comparison,
// and the list reported "The list and the amplifier agree" while the
// file's value of parameter 5 differed from the amplifier's.
TEST_F(ParaWaits, FileOpenDuringCompareIsRefused) {
    ASSERT_TRUE(OpenRead(10));
    const QString before = Value(5);
    ASSERT_EQ(before, "823");
    const QString path = SavedWith(5, "900");
    const int asked = int(files.asked.size());
    files.Answer(path);
    const int late = WaitsOf(Compare) * 3 / 4;
    ASSERT_GT(late, 10);
    win->Label7->clear();
    Run(
        Compare, [this] { testsupport::ClickFileItem(main, 0); }, late);
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0210", "0020"}));
    EXPECT_EQ(files.asked.size(), asked) << "the file dialog came up";
    EXPECT_EQ(Value(5), before);
    EXPECT_EQ(win->Label7->text(), "") << "the file's name is shown";
}

// File > Open chosen from the menu at the first wait of Write All is
// refused ("0210"): the file's value of parameter 28 is not written, the
// amplifier keeps the one the list shows. Before, the file's values went to
// the amplifier under the write that nobody had confirmed for them.
TEST_F(ParaWaits, FileOpenDuringWriteAllIsRefused) {
    ASSERT_TRUE(OpenRead(10));
    ASSERT_EQ(Value(28), "300.0");
    const sim::Item held = ParamOf(28);
    const QString path = SavedWith(28, "250.0");
    files.Answer(path);
    Run(WriteAll, [this] { testsupport::ClickFileItem(main, 0); });
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0064", "0210", "0021"}));
    EXPECT_EQ(ParamOf(28).raw, held.raw);
    EXPECT_EQ(Value(28), "300.0");
}

// Typing a value and Enter in the entry box while Write All awaits a reply
// are refused ("0210"): nothing goes into the row Write All has reached,
// nothing to the amplifier. Before, the box's text was written into that
// row (parameter 19 left at 52). While Read All awaits a reply, the typing
// is refused as well, where before the read overwrote it without a word.
TEST_F(ParaWaits, TypingDuringAWriteOrReadIsRefused) {
    ASSERT_TRUE(OpenRead(10));
    const sim::Item held = ParamOf(19);
    const QString shown = Value(19);
    ClickCell(20, 2);
    testsupport::ActivateAndFocus(main);
    ASSERT_EQ(QApplication::focusWidget(), win->Text11);
    auto typeEnter = [this] {
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("52"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    Run(WriteAll, typeEnter, 3);
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0064", "0210", "0021"}));
    EXPECT_EQ(ParamOf(19).raw, held.raw);
    EXPECT_EQ(Value(19), shown);
    ClickCell(20, 2);
    testsupport::ActivateAndFocus(main);
    Run(ReadAllButton, typeEnter, 3);
    EXPECT_EQ(msgs.Numbers(), QStringList{"0210"});
    EXPECT_EQ(win->Text11->text(), win->Cell(1, 2)) << "the read's end put the first row there";
    EXPECT_EQ(Value(19), shown);
}

} // namespace paratest
