// The menu bar reached from the keyboard alone, in the program as main()
// starts it: for every menu an item is chosen three ways a person without a
// mouse chooses it (Alt and the arrows with Enter; Alt with the menu's
// access key and then the item's; F10 and the arrows with the item's access
// key), and each way triggers that item.
#include "programrun.h"

#include "mainwin/mdimain.h"
#include "mainwin/menustate.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using apptest::Kind;
using apptest::ProgramRun;

std::string KeyStr(const QString& s) {
    return s.toStdString();
}

// The letter of a caption's access key ("&Parameters" -> P).
Qt::Key AccessKey(const QAction* a) {
    const QKeySequence k = QKeySequence::mnemonic(a->text());
    return k.isEmpty() ? Qt::Key_unknown : k[0].key();
}

// Where the keys go: the widget with the focus, else the active window.
QWidget* KeyTarget() {
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget* w = QApplication::focusWidget())
        return w;
    return QApplication::activeWindow();
}

void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* to = KeyTarget();
    ASSERT_TRUE(to) << "no window takes keys";
    QTest::keyClick(to, key, mods);
    QApplication::processEvents();
}

// Alt pressed and let go on its own.
void AltAlone() {
    QWidget* to = KeyTarget();
    ASSERT_TRUE(to);
    QTest::keyPress(to, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(to, Qt::Key_Alt, Qt::NoModifier);
    QApplication::processEvents();
}

QMenu* OpenMenu() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Down in the open menu until `item` is the marked one; false when it never is.
bool ArrowTo(QAction* item) {
    for (int i = 0; i < 20; ++i) {
        QMenu* m = OpenMenu();
        if (!m)
            return false;
        if (m->activeAction() == item)
            return true;
        Key(Qt::Key_Down);
    }
    return false;
}

// What an item opened is closed again, and the main window has the keys.
void Back(ProgramRun& run) {
    run.CloseChildren();
    run.Main()->activateWindow();
    QApplication::processEvents();
}

class MenuKeys : public ::testing::TestWithParam<Kind> {};

TEST_P(MenuKeys, EveryMenuIsReachedByAltArrowsF10AndAccessKeys) {
    ProgramRun run(GetParam());
    QString why;
    ASSERT_TRUE(run.Start(&why)) << KeyStr(why);
    mainwin::mdimain_frm* main = run.Main();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    // File > Exit asks before the end: the walk keeps the program.
    run.msgs.answer = [](const platform::MessageRequest& m) {
        return m.number == QLatin1String("9600") ? platform::IdCancel : 0;
    };
    QList<QAction*> bar;
    for (QAction* a : main->menuBar()->actions())
        if (a->isVisible() && a->isEnabled())
            bar << a;
    int walked = 0;
    for (int entry = 0; entry < mainwin::MainEntryCount; ++entry) {
        QAction* head = main->Item(0, entry);
        if (!head->isEnabled())
            continue;
        const int pos = int(bar.indexOf(head));
        ASSERT_GE(pos, 0);
        // The item chosen: the menu's last enabled item (the help entry is
        // its own command).
        QAction* item = head;
        if (entry < mainwin::MainEntryCount - 1)
            for (int i = mainwin::GroupSize[entry + 1] - 1; i >= 0 && item == head; --i)
                if (QAction* a = main->Item(entry + 1, i); a->isVisible() && a->isEnabled())
                    item = a;
        SCOPED_TRACE(KeyStr(apptest::Plain(head->text()) + " > " + apptest::Plain(item->text())));
        ASSERT_NE(AccessKey(head), Qt::Key_unknown);
        ASSERT_NE(AccessKey(item), Qt::Key_unknown);
        QSignalSpy chosen(item, &QAction::triggered);
        const bool command = item == head;

        // Alt alone marks the first entry; Right moves along the bar; Enter
        // opens the menu (or runs the command), Down walks it, Enter chooses.
        AltAlone();
        EXPECT_EQ(main->menuBar()->activeAction(), bar.first()) << "Alt marks the first menu";
        for (int i = 0; i < pos; ++i)
            Key(Qt::Key_Right);
        EXPECT_EQ(main->menuBar()->activeAction(), head);
        Key(Qt::Key_Return);
        if (!command) {
            ASSERT_TRUE(OpenMenu()) << "Enter opens the menu";
            ASSERT_TRUE(ArrowTo(item));
            Key(Qt::Key_Return);
        }
        EXPECT_EQ(chosen.count(), 1) << "Alt, arrows and Enter";
        Back(run);

        // Alt with the menu's access key, then the item's own key.
        Key(AccessKey(head), Qt::AltModifier);
        if (!command) {
            ASSERT_TRUE(OpenMenu()) << "Alt+" << char(AccessKey(head)) << " opens the menu";
            EXPECT_EQ(OpenMenu()->menuAction(), head);
            Key(AccessKey(item));
        }
        EXPECT_EQ(chosen.count(), 2) << "Alt+letter, letter";
        Back(run);

        // F10 opens the first menu; Right moves to this one.
        if (!command) {
            Key(Qt::Key_F10);
            ASSERT_TRUE(OpenMenu()) << "F10 opens the first menu";
            EXPECT_EQ(OpenMenu()->menuAction(), bar.first());
            for (int i = 0; i < pos; ++i)
                Key(Qt::Key_Right);
            ASSERT_TRUE(OpenMenu());
            EXPECT_EQ(OpenMenu()->menuAction(), head);
            Key(AccessKey(item));
            EXPECT_EQ(chosen.count(), 3) << "F10, arrows, letter";
            Back(run);
        }
        EXPECT_FALSE(OpenMenu()) << "a menu left open";
        ++walked;
    }
    EXPECT_GE(walked, 9);
}

// Type 1 offers the program menu, type 14 the analysis and point-table menus.
INSTANTIATE_TEST_SUITE_P(Kinds, MenuKeys, ::testing::Values(Kind{1}, Kind{14}),
                         [](const auto& info) { return KeyStr(info.param.Name()); });

} // namespace
