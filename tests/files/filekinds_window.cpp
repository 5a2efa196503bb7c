// The parameter list's files and the alarm-time value files as a user
// meets them: the window opened from its menu item on the simulated
// amplifier, its values read from the amplifier, File Save and File Open
// taken from the main window's File menu with the file dialog answered.
// What is saved reads back as it was shown, or the save is refused with a
// message before anything is written; a file that is not of the kind is
// refused on opening and changes nothing on screen.
#include "filesfixture.h"
#include "files/alarmfile.h"
#include "interruptedsave.h"
#include "monitor/alarmdsp_frm.h"
#include "params/paramet.h"
#include "platform/filesave.h"
#include "programfixture.h"
#include "scripteddialog.h"
#include "typing.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <ostream>

#include <unistd.h>

#include "qstringprint.h"

namespace {

using filestest::WiredFiles;
using filestest::ParameterFiles;
using filestest::Grid;
using filestest::ListKind;

// The list with the widest values its ranges allow (the most negative, the
// longest with decimals, a hexadecimal word) saved and opened again through
// the File menu: every cell comes back as it was shown.
TEST_P(ParameterFiles, WidestValuesComeBackAsShown) {
    const ListKind k = GetParam();
    Start(k.type);
    SetPara(49, '1', '0', -99999); // -99999-99999
    SetPara(28, '1', '2', 10000);  // 0.0-1000.0: 1000.0 (decimals digit 2: one place)
    SetPara(8, '1', '2', 0);       // 0.0-300.0: 0.0
    SetPara(19, '0', '0', 0xFFFF); // 0000-FFFFh
    auto* w = OpenList(k.item);
    ASSERT_TRUE(w);
    const QStringList shown = Grid(*w);
    ASSERT_GT(shown.size(), 20);
    if (k.type == 10) {
        EXPECT_TRUE(shown.filter("|-99999|").size() == 1) << shown.join('\n').toStdString();
        EXPECT_TRUE(shown.filter("|1000.0|").size() == 1 || shown.filter("|1000,0|").size() == 1)
            << shown.join('\n').toStdString();
    }
    const QString path = dir.filePath(QStringLiteral("list.") + k.ext);
    File(1, path);
    EXPECT_EQ(files.asked.last().defaultExt, k.ext);
    EXPECT_EQ(Slurp(path).size(), 70 * (w->Rows() - 1));
    EXPECT_EQ(w->Label7->text(), path);
    // The amplifier and the screen change; the file brings the list back.
    SetPara(19, '0', '0', 0x1234);
    w->Command1[2]->click();
    ASSERT_NE(Grid(*w), shown);
    File(0, path);
    EXPECT_EQ(Grid(*w), shown);
    EXPECT_EQ(w->Label7->text(), path);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, ParameterFiles,
                         ::testing::Values(ListKind{10, "prm", 0}, ListKind{13, "pri", 4}));

// A value wider than the file's 8-byte value field (with the range check
// switched off by the hidden keys, a raw value shows as read) is refused
// before anything is written: "0231" names it, the old file and the file
// name shown stay. Before, it was cut to 8 characters without a word.
TEST_F(ParameterFiles, AValueWiderThanItsFieldIsRefusedBeforeWriting) {
    Start(10);
    SetPara(8, '1', '2', -8388608); // -838860.8
    auto* w = qobject_cast<ssparams::paramet_frm*>(Menu(6, 0, "paramet_frm"));
    ASSERT_TRUE(w);
    testsupport::ActivateAndFocus(main);
    QTest::mouseClick(w->Grid1->viewport(), Qt::LeftButton, {},
                      w->Grid1->visualRect(w->Grid1->model()->index(1, 2)).center());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused && w->isAncestorOf(focused)) << "the list has the focus";
    QTest::keyClick(focused, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    w->Command1[2]->click();
    ASSERT_EQ(Grid(*w).filter("-838860").size(), 1) << "the raw value is shown";
    const QString path = dir.filePath("keep.prm");
    Write(path, "the old file");
    w->Label7->setText("shown.prm");
    File(1, path);
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0126", "0231"})); // replace it? yes; refused
    EXPECT_TRUE(msgs.shown.last().text.endsWith("-838860.8"))
        << msgs.shown.last().text.toStdString();
    EXPECT_EQ(Slurp(path), "the old file");
    EXPECT_EQ(w->Label7->text(), "shown.prm");
}

// File Open of a file that is not whole 70-byte parameter records ending
// CR LF is refused with "0138": the list read from the amplifier, the file
// name shown and the File items stay as they were. Before, a 15-byte text
// emptied the list, showed the file's name and counted as a success.
TEST_F(ParameterFiles, AFileOfAnotherKindIsRefusedAndTheListStays) {
    Start(10);
    auto* w = OpenList();
    ASSERT_TRUE(w);
    const QStringList shown = Grid(*w);
    const QByteArray rec = QByteArray("1").leftJustified(3) +
                           QByteArray("Control mode selection").leftJustified(29) +
                           QByteArray("0000").leftJustified(8) + QByteArray("-").leftJustified(15) +
                           QByteArray("0000-0005h").leftJustified(13) + "\r\n";
    ASSERT_EQ(rec.size(), 70);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"15 bytes of text", "not parameters\n"},
        {"a record and a part", rec + rec.left(35)},
        {"a record without its line end", rec.left(68) + "  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.shown.clear();
        const QString path = dir.filePath("other.prm");
        Write(path, c.bytes);
        w->Label7->setText("shown.prm");
        sslink::Sys().UserFilePath = dir.filePath("shown.prm");
        QString labelWhileShown;
        msgs.whileShown = [&](const platform::MessageRequest&) { labelWhileShown = w->Label7->text(); };
        File(0, path);
        msgs.whileShown = nullptr;
        EXPECT_EQ(labelWhileShown, "shown.prm") << "the refused file is named while its box is up";
        EXPECT_EQ(msgs.Numbers(), QStringList{"0138"});
        EXPECT_TRUE(msgs.shown.last().text.endsWith(path));
        EXPECT_EQ(Grid(*w), shown);
        EXPECT_EQ(w->Label7->text(), "shown.prm");
        EXPECT_EQ(sslink::Sys().UserFilePath, dir.filePath("shown.prm"));
    }
    // A file of whole records is read.
    msgs.shown.clear();
    Write(dir.filePath("one.prm"), rec);
    File(0, dir.filePath("one.prm"));
    EXPECT_TRUE(msgs.shown.isEmpty());
    EXPECT_EQ(w->Cell(2, 2), "0000");
    EXPECT_EQ(w->Rows(), 65) << "the amplifier's count, read before";
}

// A parameter file far larger than any (50 MB) is refused unread with
// "0234", which says so and names the file; the list and the file name
// shown stay. Before, it said "An unexpected error occurred. Error: 7".
TEST_F(ParameterFiles, AFileTooLargeToBeOneIsRefusedAsSuch) {
    Start(10);
    auto* w = OpenList();
    ASSERT_TRUE(w);
    const QStringList shown = Grid(*w);
    const QString path = dir.filePath("huge.prm");
    QFile huge(path);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(qint64(50) << 20)); // sparse: nothing written
    huge.close();
    w->Label7->setText("shown.prm");
    File(0, path);
    EXPECT_EQ(msgs.Numbers(), QStringList{"0234"});
    EXPECT_TRUE(msgs.shown.last().text.endsWith(path)) << msgs.shown.last().text.toStdString();
    EXPECT_EQ(Grid(*w), shown);
    EXPECT_EQ(w->Label7->text(), "shown.prm");
}

// A folder received from someone else holds files shaped like the journals
// of a settings save whose process has ended (one naming a file there by
// name, one naming paths elsewhere) and like temporaries: the list saved
// into it through the File menu writes its file and changes nothing else,
// in that folder or elsewhere. Before, the save renamed the journal's first
// path over its second.
TEST_F(ParameterFiles, ASaveChangesNothingButItsOwnFile) {
    Start(10);
    ASSERT_TRUE(OpenList());
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath("victim.txt");
    const QString bait = elsewhere.filePath(".bait.part-999999999-1");
    Write(victim, "someone's file");
    Write(bait, "bait");
    Write(dir.filePath("notes.txt"), "notes");
    Write(dir.filePath(".notes.txt.part-999999999-2"), "bait inside");
    const QByteArray nul(1, '\0');
    Write(dir.filePath(".list.prm.set-999999999-3"),
          bait.toLocal8Bit() + nul + victim.toLocal8Bit() + nul);
    Write(dir.filePath(".notes.txt.set-999999999-4"),
          ".notes.txt.part-999999999-2" + nul + "notes.txt" + nul);
    const auto here = testsupport::FolderSnapshot(dir.path());
    const auto there = testsupport::FolderSnapshot(elsewhere.path());
    const QString path = dir.filePath("list.prm");
    File(1, path);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(',').toStdString();
    auto after = testsupport::FolderSnapshot(dir.path());
    EXPECT_EQ(after.take(path).size() % 70, 0);
    EXPECT_EQ(after, here);
    EXPECT_EQ(testsupport::FolderSnapshot(elsewhere.path()), there);
}

// Save with a name ending in "." ("x."): the default extension makes it
// "x..prm", and the overwrite question names that file. Cancel keeps it
// (the dialog comes again, and is cancelled); OK replaces it. Before, the
// dialog's own question looked at "x." (not there) and "x..prm" was
// replaced without a word.
TEST_F(ParameterFiles, TheOverwriteQuestionNamesThePathWritten) {
    Start(10);
    auto* w = OpenList();
    ASSERT_TRUE(w);
    const QString written = dir.filePath("x..prm");
    Write(written, "kept");
    const QString label = w->Label7->text();
    msgs.Answer(platform::IdCancel);
    File(1, dir.filePath("x."));
    EXPECT_EQ(msgs.Numbers(), QStringList{"0126"});
    EXPECT_TRUE(msgs.shown.last().text.endsWith(written)) << msgs.shown.last().text.toStdString();
    EXPECT_EQ(files.asked.size(), 2) << "the dialog comes again after Cancel";
    EXPECT_EQ(Slurp(written), "kept");
    EXPECT_EQ(w->Label7->text(), label);
    msgs.shown.clear();
    msgs.Answer(platform::IdOk);
    File(1, dir.filePath("x."));
    EXPECT_EQ(msgs.Numbers(), QStringList{"0126"});
    EXPECT_EQ(Slurp(written).size(), 70 * (w->Rows() - 1));
    EXPECT_EQ(w->Label7->text(), written);
}

// A save through symbolic links writes the file at the end of their chain
// and keeps every link; the overwrite question names that file and comes
// only when it is there. A loop of links is refused before anything is
// written, with "0012" naming the name chosen and the reason, and the
// dialog comes again with that name; a dangling link into a folder that is
// not there fails the same way. While a failure's box is up, the window
// still names the file it had. Before, a chain of two links was broken (its
// first link became a plain file) and a dangling link asked the question.
TEST_F(ParameterFiles, SavesThroughLinksWriteTheFileAtTheirEnd) {
    Start(10);
    auto* w = OpenList();
    ASSERT_TRUE(w);
    const QByteArray oldList = "the old list";
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> links; // name, where it points
        const char* saveAs;
        const char* asked;   // the file the question names ("": none)
        const char* written; // the file holding the list ("": none)
        int error;           // errno of a refusal (0: none)
    };
    const std::vector<Case> cases = {
        {"a link", {{"link.prm", "else/target.prm"}}, "link.prm", "else/target.prm",
         "else/target.prm", 0},
        {"a chain of two links",
         {{"link.prm", "else/target.prm"}, {"chain.prm", "link.prm"}},
         "chain.prm", "else/target.prm", "else/target.prm", 0},
        {"a dangling link", {{"dangle.prm", "else/missing.prm"}}, "dangle.prm", "",
         "else/missing.prm", 0},
        {"a dangling link into no folder", {{"gone.prm", "nowhere/missing.prm"}}, "gone.prm", "",
         "", ENOENT},
        {"a loop", {{"loop1.prm", "loop2.prm"}, {"loop2.prm", "loop1.prm"}}, "loop1.prm", "", "",
         ELOOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir here;
        ASSERT_TRUE(QDir(here.path()).mkpath("else"));
        Write(here.filePath("else/target.prm"), oldList);
        for (const auto& [name, to] : c.links)
            ASSERT_EQ(::symlink(to, QFile::encodeName(here.filePath(name)).constData()), 0);
        w->Label7->setText("shown.prm");
        msgs.shown.clear();
        files.asked.clear();
        QString labelWhileShown;
        msgs.whileShown = [&](const platform::MessageRequest& m) {
            if (m.number != "0126")
                labelWhileShown = w->Label7->text();
        };
        const QString path = here.filePath(c.saveAs);
        File(1, path);
        msgs.whileShown = nullptr;

        QStringList expected;
        if (*c.asked)
            expected << "0126";
        if (c.error)
            expected << "0012";
        ASSERT_EQ(msgs.Numbers(), expected);
        if (*c.asked) {
            EXPECT_TRUE(msgs.shown[0].text.endsWith(here.filePath(c.asked)))
                << msgs.shown[0].text.toStdString();
        }
        if (c.error) {
            const QString text = msgs.shown.last().text;
            EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(c.error))))
                << text.toStdString();
            EXPECT_TRUE(text.endsWith("(" + path + ")")) << text.toStdString();
            EXPECT_EQ(labelWhileShown, "shown.prm");
            EXPECT_EQ(w->Label7->text(), "shown.prm");
        } else {
            EXPECT_EQ(w->Label7->text(), path);
        }
        // A refusal before writing shows the dialog again with the name.
        const bool refused = c.error == ELOOP;
        ASSERT_EQ(files.asked.size(), refused ? 2 : 1);
        if (refused) {
            EXPECT_EQ(files.asked[1].initial, path);
        }
        for (const auto& [name, to] : c.links) {
            EXPECT_EQ(QFile::symLinkTarget(here.filePath(name)),
                      QFileInfo(QFileInfo(here.filePath(name)).absolutePath() + '/' + to)
                          .absoluteFilePath())
                << name << " is still a link to " << to;
        }
        if (*c.written) {
            EXPECT_EQ(Slurp(here.filePath(c.written)).size(), 70 * (w->Rows() - 1));
        }
        if (QString(c.written) != "else/target.prm") {
            EXPECT_EQ(Slurp(here.filePath("else/target.prm")), oldList);
        }
        QStringList made = QDir(here.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                       QDir::Hidden | QDir::System);
        QStringList expectMade{"else"};
        for (const auto& link : c.links)
            expectMade << link.first;
        made.sort();
        expectMade.sort();
        EXPECT_EQ(made, expectMade) << "nothing else is made";
    }
}

// ---- alarm-time value files (.amo) ------------------------------------------------

class AlarmFiles : public WiredFiles {
  protected:
    QPointer<monitor::alarmdsp_frm> OpenPage() {
        QPointer<monitor::alarmdsp_frm> w =
            qobject_cast<monitor::alarmdsp_frm*>(Menu(4, 2, "alarmdsp_frm"));
        if (w)
            w->Command1[0]->click(); // read the values stored at the alarm
        return w;
    }
    static QStringList Rows(const monitor::alarmdsp_frm& w) {
        QStringList out;
        for (size_t n = 0; n < w.Label1.size(); ++n)
            out << w.Label1[n]->text() + '|' + w.Label2[n]->text() + '|' + w.Label3[n]->text();
        return out;
    }
};

// The values stored at an alarm, at the widths their 9-byte field allows
// (the most negative that fits, decimals), saved and opened again: every
// row comes back. A value wider than the field (a 32-bit count) is refused
// before anything is written, with "0231" naming it. Before, it was cut to
// 9 characters without a word ("1234567890" saved "123456789").
TEST_F(AlarmFiles, ValuesComeBackOrAreRefusedBeforeWriting) {
    Start(10);
    amp_->SetMoniRipple(sta, false);
    auto alarmWith = [&](quint32 item0) {
        amp_->RaiseAlarm(sta, 0);
        amp_->SetMoniValue(sta, 0, item0);
        amp_->SetMoniValue(sta, 1, quint32(-99999999));
        amp_->SetMoniValue(sta, 3, 0x7B);       // decimals: 1.23
        amp_->SetMoniValue(sta, 6, 0xFFFFFFFB); // decimals: -0.5
        amp_->RaiseAlarm(sta, 0x16);
    };
    alarmWith(2147483647);
    auto w = OpenPage();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->Label2[0]->text(), "2147483647");
    ASSERT_EQ(w->Label2[1]->text(), "-99999999");
    const QString path = dir.filePath("alarm.amo");
    Write(path, "the old file");
    File(1, path);
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0126", "0231"})); // replace it? yes; refused
    EXPECT_TRUE(msgs.shown.last().text.endsWith("2147483647"));
    EXPECT_EQ(Slurp(path), "the old file");

    // Within the field, everything comes back.
    alarmWith(999999999);
    w->Command1[0]->click();
    msgs.shown.clear();
    const QStringList shown = Rows(*w);
    ASSERT_EQ(w->Label2[0]->text(), "999999999");
    File(1, path);
    EXPECT_EQ(msgs.Numbers(), QStringList{"0126"}) << "the old file is there";
    alarmWith(7);
    w->Command1[0]->click();
    ASSERT_NE(Rows(*w), shown);
    File(0, path);
    EXPECT_EQ(Rows(*w), shown);
    EXPECT_EQ(w->Label5[1]->text(), path);
}

// A save that the file system refuses names the failure as the design
// groups it: "0012" with the error's number and description for the file
// system's failures (61 to 71: a full disk, permission denied), "0039" with
// the number for any other (76: a folder that is not there). Before, every
// failure said "0012".
TEST_F(AlarmFiles, FailedSavesAreReportedByTheirKind) {
    Start(10);
    amp_->RaiseAlarm(sta, 0x16);
    auto w = OpenPage();
    ASSERT_TRUE(w);
    const QString full = dir.filePath("full.amo");
    platform::SetSaveFault({10, ENOSPC, false});
    File(1, full);
    platform::ClearSaveFault();
    ASSERT_EQ(msgs.Numbers(), QStringList{"0012"});
    EXPECT_TRUE(msgs.shown.last().text.contains(": 61\r\n")) << msgs.shown.last().text.toStdString();
    EXPECT_FALSE(QFile::exists(full));
    msgs.shown.clear();
    const QString nowhere = dir.filePath("no/such/folder/x.amo");
    File(1, nowhere);
    ASSERT_EQ(msgs.Numbers(), QStringList{"0039"});
    EXPECT_TRUE(msgs.shown.last().text.contains(" 76")) << msgs.shown.last().text.toStdString();
}

} // namespace
