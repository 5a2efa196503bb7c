// The collection of loaded windows: load order and names, one window per
// name, closing by code that the window may refuse, and windows inside a
// multiple-document area closed by their frame.
#include "platform/filedialog.h"
#include "platform/windows.h"
#include "qtapp.h"

#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSettings>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using namespace platform;

class TestForm : public Form<QWidget> {
  public:
    using Form<QWidget>::Form;
    bool refuse = false;
    int closeHandlerRuns = 0;

  protected:
    void closeEvent(QCloseEvent* e) override {
        ++closeHandlerRuns;
        if (refuse)
            e->ignore();
        else
            e->accept();
    }
};

// A closed window's frame is deleted once the window itself is gone: two
// rounds of deferred deletes.
void RunDeferredDeletes() {
    for (int i = 0; i < 2; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList Names() {
    QStringList n;
    for (int i = 0; i < WindowCount(); ++i)
        n << WindowNameAt(i);
    return n;
}

class Windows : public ::testing::Test {
  protected:
    void SetUp() override {
        platformtest::EnsureApp();
        WindowsReset();
    }
    void TearDown() override {
        for (int i = WindowCount() - 1; i >= 0; --i)
            delete WindowAt(i);
        WindowsReset();
        RunDeferredDeletes();
    }
};

TEST_F(Windows, LoadOrderNamesAndLookup) {
    auto* a = new TestForm;
    auto* b = new TestForm;
    auto* c = new TestForm;
    ASSERT_TRUE(WindowLoad(a, "mdimain_frm"));
    ASSERT_TRUE(WindowLoad(b, "paramet_frm"));
    ASSERT_TRUE(WindowLoad(c, "monidsp_frm"));
    EXPECT_EQ(Names(), QStringList({"mdimain_frm", "paramet_frm", "monidsp_frm"}));
    EXPECT_EQ(WindowAt(1), b);
    EXPECT_EQ(WindowFind("monidsp_frm"), c);
    EXPECT_EQ(WindowName(b), "paramet_frm");
    EXPECT_EQ(b->objectName(), "paramet_frm");
    EXPECT_EQ(WindowAt(3), nullptr);
    EXPECT_EQ(WindowAt(-1), nullptr);
    EXPECT_EQ(WindowNameAt(3), "");
    EXPECT_FALSE(WindowLoaded("graph2_frm"));

    // A window closed by code leaves at once; loading it again puts it last.
    ASSERT_TRUE(WindowUnload("paramet_frm"));
    EXPECT_EQ(Names(), QStringList({"mdimain_frm", "monidsp_frm"}));
    auto* b2 = new TestForm;
    ASSERT_TRUE(WindowLoad(b2, "paramet_frm"));
    EXPECT_EQ(Names(), QStringList({"mdimain_frm", "monidsp_frm", "paramet_frm"}));

    // A window its owner deletes leaves too.
    delete a;
    EXPECT_EQ(Names(), QStringList({"monidsp_frm", "paramet_frm"}));
}

TEST_F(Windows, OneWindowPerName) {
    auto* first = new TestForm;
    ASSERT_TRUE(WindowLoad(first, "alarm_frm"));
    auto* second = new TestForm;
    EXPECT_FALSE(WindowLoad(second, "alarm_frm"));
    EXPECT_TRUE(WindowLoad(first, "alarm_frm")); // again under its own name: no change
    EXPECT_EQ(WindowCount(), 1);
    delete second;

    int made = 0;
    auto make = [&made]() -> QWidget* {
        ++made;
        return new TestForm;
    };
    QWidget* w1 = WindowOpen("jogope_frm", make);
    QWidget* w2 = WindowOpen("jogope_frm", make);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(w1, w2);
    EXPECT_TRUE(w1->isVisible());
    EXPECT_EQ(Names(), QStringList({"alarm_frm", "jogope_frm"}));

    // A window whose load failed is not entered.
    EXPECT_EQ(WindowOpen("name_frm", [] { return static_cast<QWidget*>(nullptr); }), nullptr);
    EXPECT_FALSE(WindowLoaded("name_frm"));
}

TEST_F(Windows, CloseByCodeMayBeRefused) {
    auto* w = new TestForm;
    QPointer<TestForm> guard(w);
    ASSERT_TRUE(WindowLoad(w, "gainsearch_frm"));
    ASSERT_TRUE(WindowLoad(new TestForm, "graph2_frm"));

    w->refuse = true;
    EXPECT_FALSE(WindowUnload(w));
    EXPECT_EQ(w->closeHandlerRuns, 1);
    EXPECT_EQ(Names(), QStringList({"gainsearch_frm", "graph2_frm"}));
    RunDeferredDeletes();
    ASSERT_FALSE(guard.isNull());

    w->refuse = false;
    EXPECT_TRUE(WindowUnload("gainsearch_frm"));
    EXPECT_EQ(w->closeHandlerRuns, 2);
    EXPECT_EQ(Names(), QStringList({"graph2_frm"}));
    RunDeferredDeletes();
    EXPECT_TRUE(guard.isNull());

    EXPECT_TRUE(WindowUnload("gainsearch_frm")); // not loaded: nothing to close
}

// Inside the main window's area: the close handler runs once, whichever side
// closes, and the frame goes with its window.
TEST_F(Windows, ChildWindowsOfAnArea) {
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto open = [&area](const QString& name) {
        return static_cast<TestForm*>(WindowOpen(name, [&area] {
            auto* f = new TestForm;
            area.addSubWindow(f);
            return f;
        }));
    };
    TestForm* a = open("paramet_frm");
    TestForm* b = open("monidsp_frm");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(area.activeSubWindow()->widget(), b);

    // Opening an open window brings it to the front.
    EXPECT_EQ(open("paramet_frm"), a);
    EXPECT_EQ(area.activeSubWindow()->widget(), a);

    // The frame's close box asks the window, which may refuse.
    QMdiSubWindow* frameB = area.subWindowList().at(1);
    b->refuse = true;
    EXPECT_FALSE(frameB->close());
    EXPECT_TRUE(WindowLoaded("monidsp_frm"));
    b->refuse = false;
    EXPECT_TRUE(frameB->close());
    EXPECT_EQ(b->closeHandlerRuns, 2);
    EXPECT_EQ(Names(), QStringList({"paramet_frm"}));

    // Closed by code, the window takes its frame with it.
    EXPECT_TRUE(WindowUnload(a));
    EXPECT_EQ(a->closeHandlerRuns, 1);
    RunDeferredDeletes();
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_EQ(WindowCount(), 0);
}

// The file dialog on screen lists its files with their dates whole: the
// date column as wide as the dates it shows, also where the dialog's
// remembered layout (Qt keeps it in the user's settings) has it narrower.
TEST(FileDialogOnScreen, ShowsWholeDates) {
    platformtest::EnsureApp();
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    {
        QStandardItemModel columns(0, 4);
        QTreeView list;
        list.setModel(&columns);
        list.header()->resizeSection(3, 40);
        QSettings remembered(QSettings::UserScope, QStringLiteral("QtProject"));
        remembered.setValue(QStringLiteral("FileDialog/qtVersion"), QString::fromLatin1(QT_VERSION_STR));
        remembered.setValue(QStringLiteral("FileDialog/treeViewHeader"), list.header()->saveState());
    }
    QFile f(dir.filePath(QStringLiteral("setting.prm")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QString seen, why = QStringLiteral("no file dialog");
    int need = 0, has = 0;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* list = d ? d->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
        if (list && list->model()) {
            const QModelIndex root = list->rootIndex();
            why = QStringLiteral("the file never listed");
            for (int r = 0; r < list->model()->rowCount(root); ++r) {
                const QModelIndex date = list->model()->index(r, 3, root);
                seen = date.data().toString();
                need = list->fontMetrics().horizontalAdvance(seen);
                has = list->header()->sectionSize(3);
                why.clear();
            }
        }
        if ((d && why.isEmpty()) || clock.elapsed() > 20000) {
            poll.stop();
            if (d)
                d->reject();
        }
    });
    poll.start(20);
    platform::FileDialogRequest open;
    open.filter = QStringLiteral("Parameter files|*.prm");
    open.defaultExt = QStringLiteral("prm");
    platform::FileDialogShow(open);
    QDir::setCurrent(before);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_FALSE(seen.isEmpty());
    EXPECT_LT(need, has) << seen.toStdString();
}

} // namespace
