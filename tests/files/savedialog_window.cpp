// The save dialog on screen, driven as a person drives it from File > Save
// As of the parameter list: names typed key by key, Enter and Save pressed,
// the overwrite question and the refusals answered by the test's script.
#include "filesfixture.h"
#include "typing.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <vector>

#include "qstringprint.h"

namespace {

using filestest::ParameterFiles;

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

} // namespace
