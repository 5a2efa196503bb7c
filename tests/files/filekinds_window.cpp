// The parameter list's files and the alarm-time value files as a user
// meets them: the window opened from its menu item on the simulated
// amplifier, its values read from the amplifier, File Save and File Open
// taken from the main window's File menu with the file dialog answered.
// What is saved reads back as it was shown, or the save is refused with a
// message before anything is written; a file that is not of the kind is
// refused on opening and changes nothing on screen.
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
#include <QDialogButtonBox>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QTimer>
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

class WiredFiles : public testsupport::WiredProgram {
  protected:
    void Start(int type) {
        StartWired(type, 0, {},
                   type == 12 || type == 13 ? std::vector<int>{0, 1} : std::vector<int>{});
    }
    QWidget* Menu(int array, int index, const char* form) {
        return MenuOpen(array, index, QLatin1String(form));
    }
    void File(int item, const QString& path) { FileMenu(files, item, path); }
    void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray Slurp(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void SetPara(int no, char f1, char f2, qint32 value) {
        amp_->SetParam(sta, no, {f1, f2, quint32(value) & 0xFFFFFFu});
    }

    testsupport::ScriptedFileDialog files;
    QTemporaryDir dir;
};

// ---- parameter files (.prm, .pri) -----------------------------------------------

QStringList Grid(const ssparams::paramet_frm& w) {
    QStringList out;
    for (int r = 1; r < w.Rows(); ++r) {
        QStringList row;
        for (int c = 0; c < 5; ++c)
            row << w.Cell(r, c);
        out << row.join('|');
    }
    return out;
}

struct ListKind {
    int type;
    const char* ext;
    int item; // of the Parameters menu
};
void PrintTo(const ListKind& k, std::ostream* os) {
    *os << "type " << k.type;
}

class ParameterFiles : public WiredFiles, public ::testing::WithParamInterface<ListKind> {
  protected:
    ssparams::paramet_frm* OpenList(int item = 0) {
        auto* w = qobject_cast<ssparams::paramet_frm*>(Menu(6, item, "paramet_frm"));
        if (w)
            w->Command1[2]->click(); // read all
        return w;
    }
};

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
    const QByteArray rec = QByteArray("0").leftJustified(3) +
                           QByteArray("Control mode").leftJustified(29) +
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
    EXPECT_EQ(w->Rows(), 2);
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
        if (*c.asked)
            EXPECT_TRUE(msgs.shown[0].text.endsWith(here.filePath(c.asked)))
                << msgs.shown[0].text.toStdString();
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
        if (refused)
            EXPECT_EQ(files.asked[1].initial, path);
        for (const auto& [name, to] : c.links)
            EXPECT_EQ(QFile::symLinkTarget(here.filePath(name)),
                      QFileInfo(QFileInfo(here.filePath(name)).absolutePath() + '/' + to)
                          .absoluteFilePath())
                << name << " is still a link to " << to;
        if (*c.written)
            EXPECT_EQ(Slurp(here.filePath(c.written)).size(), 70 * (w->Rows() - 1));
        if (QString(c.written) != "else/target.prm")
            EXPECT_EQ(Slurp(here.filePath("else/target.prm")), oldList);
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

// ---- the save dialog on screen ------------------------------------------------------

// Runs one step on each file dialog the program shows on screen, in order,
// from within the dialog's own event loop once it is up.
class ScreenDialogs {
  public:
    using Step = std::function<void(QFileDialog&)>;
    explicit ScreenDialogs(std::vector<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(10);
    }
    size_t done = 0;

  private:
    void Poll() {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        if (d == last_ || done >= steps_.size()) {
            // A dialog no step is left for is closed after a generous
            // while, so that a failing test ends.
            if (!idle_.isValid())
                idle_.start();
            if (idle_.elapsed() > 30000) {
                ADD_FAILURE() << "a file dialog stayed up with no step left for it";
                d->reject();
            }
            return;
        }
        idle_.invalidate();
        last_ = d;
        timer_.stop();
        steps_[done++](*d);
        timer_.start(10);
    }
    std::vector<Step> steps_;
    QTimer timer_;
    QPointer<QFileDialog> last_;
    QElapsedTimer idle_;
};

class SaveDialogOnScreen : public ParameterFiles {
  protected:
    void SetUp() override {
        ParameterFiles::SetUp();
        platform::SetFileDialog(nullptr); // the dialog on screen
        // The dialog keeps its last folder in the user's settings: the
        // test's own, in a folder of its own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        before = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override {
        QDir::setCurrent(before);
        ParameterFiles::TearDown();
    }
    // The name box of dialog `d`, with the focus as a click gives it, its
    // text replaced by `text` typed key by key.
    static QLineEdit* TypeName(QFileDialog& d, const QString& text) {
        testsupport::ActivateAndFocus(&d);
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) {
            ADD_FAILURE() << "the dialog has no name box";
            return nullptr;
        }
        testsupport::FocusOn(name);
        testsupport::KeyToFocus(Qt::Key_A, Qt::ControlModifier);
        testsupport::KeyToFocus(Qt::Key_Delete);
        testsupport::TypeText(QApplication::focusWidget(), text);
        return name;
    }
    // Enter in the name box `name` as a person presses it: while the list
    // of names the box proposes is up, the key goes to the list (and only
    // closes it), so Enter is pressed once more.
    static void Enter(QLineEdit* name) {
        QAbstractItemView* list = name && name->completer() ? name->completer()->popup() : nullptr;
        if (list && list->isVisible())
            QTest::keyClick(list, Qt::Key_Return);
        testsupport::KeyToFocus(Qt::Key_Return);
    }
    // Chooses File > Save As of the main window with `steps` acting on the
    // dialogs it shows; false when they did not all run.
    bool SaveAs(std::vector<ScreenDialogs::Step> steps) {
        const size_t n = steps.size();
        ScreenDialogs dialogs(std::move(steps));
        File(1, QString());
        return dialogs.done == n;
    }
    QTemporaryDir settings;
    QString before;
};

// Cancel at the overwrite question brings the dialog back in the folder of
// the name typed, with that name, not in the folder browsed last with no
// name.
TEST_F(SaveDialogOnScreen, CancelAtTheQuestionKeepsTheNameAndItsFolder) {
    Start(10);
    auto* w = OpenList();
    ASSERT_TRUE(w);
    ASSERT_TRUE(QDir(dir.path()).mkpath("u"));
    const QString plain = dir.filePath("u/plain.prm");
    Write(plain, "kept");
    msgs.Answer(platform::IdCancel);
    QString folderAgain, nameAgain;
    ASSERT_TRUE(SaveAs({[&](QFileDialog& d) {
                            Enter(TypeName(d, dir.filePath("u/plain")));
                        },
                        [&](QFileDialog& d) {
                            folderAgain = d.directory().absolutePath();
                            auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                            nameAgain = name ? name->text() : QString();
                            testsupport::ActivateAndFocus(&d);
                            testsupport::KeyToFocus(Qt::Key_Escape);
                        }}));
    EXPECT_EQ(msgs.Numbers(), QStringList{"0126"});
    EXPECT_EQ(folderAgain, QDir(dir.filePath("u")).absolutePath());
    EXPECT_EQ(nameAgain, "plain.prm");
    EXPECT_EQ(Slurp(plain), "kept");
}

// A name too long for the file system (256 bytes with the default
// extension: 253 letters, or 128 two-byte letters) is refused with "0012"
// saying so, by Enter and by the Save button alike; the dialog stays with
// the name, and nothing is written. Before, Enter did nothing and Save
// greyed out, or stayed on and did nothing, without a word.
TEST_F(SaveDialogOnScreen, ANameTooLongIsRefusedWithAMessage) {
    Start(10);
    auto* w = OpenList();
    ASSERT_TRUE(w);
    const QString label = w->Label7->text();
    const QString tooLong = QString::fromLocal8Bit(std::strerror(ENAMETOOLONG));
    QStringList stayed;
    bool saveOn = false;
    auto refusedBy = [&](QFileDialog& d, const QString& name, bool click) {
        QLineEdit* box = TypeName(d, name);
        if (!box)
            return;
        const qsizetype before = msgs.shown.size();
        auto* buttons = d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
        saveOn = save && save->isEnabled();
        if (click && save)
            QTest::mouseClick(save, Qt::LeftButton);
        else
            Enter(box);
        if (msgs.shown.size() == before + 1 && d.isVisible() && box->text() == name)
            stayed << msgs.shown.last().text;
    };
    ASSERT_TRUE(SaveAs({[&](QFileDialog& d) {
        refusedBy(d, QString(253, QLatin1Char('a')), false);
        refusedBy(d, QString(128, QChar(0xFC)), false);
        refusedBy(d, QString(128, QChar(0xFC)), true);
        EXPECT_TRUE(saveOn) << "Save stays on for a name it refuses with a word";
        testsupport::KeyToFocus(Qt::Key_Escape);
    }}));
    EXPECT_EQ(msgs.Numbers(), (QStringList{"0012", "0012", "0012"}));
    ASSERT_EQ(stayed.size(), 3) << "each refusal left the dialog up with the name";
    for (const QString& text : stayed)
        EXPECT_TRUE(text.contains(" 52\r\n" + tooLong)) << text.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(w->Label7->text(), label);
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
