#pragma once
// Text typed key by key into a widget as a keyboard delivers it: each
// character a key press and release carrying it, also characters beyond
// Latin-1 (QTest::keyClicks turns those into "?").
//
// Typing as a person types: the widget's window made the active one, the
// widget given the focus, and keys typed to whatever widget has the focus
// then (a combo box hands them to its line edit itself); Tab to leave.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace testsupport {

// Makes `window` the active window, as a click on it or its opening does
// on a desktop (the offscreen platform activates nothing by itself), and
// returns the widget that then has the keyboard focus.
inline QWidget* ActivateAndFocus(QWidget* window) {
    window->activateWindow();
    const bool focused = QTest::qWaitFor(
        [window] {
            QWidget* f = QApplication::focusWidget();
            return window->isActiveWindow() && f && (f == window || window->isAncestorOf(f));
        },
        30000);
    if (!focused)
        ADD_FAILURE() << "the window did not become active with the focus inside within 30 s";
    return QApplication::focusWidget();
}

inline void TypeText(QWidget* w, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Replaces the text of the text box `box` of a window inside `mainWindow`
// as a person does: the main window active, a click into the box, Ctrl+A
// and Delete, then each line typed, ended by Enter (the last line only when
// `endLast`). False, with a failure added, when the click did not give the
// box the focus.
inline bool RetypeText(QWidget* mainWindow, QAbstractScrollArea* box, const QStringList& lines,
                       bool endLast) {
    ActivateAndFocus(mainWindow);
    QTest::mouseClick(box->viewport(), Qt::LeftButton);
    QWidget* focused = QApplication::focusWidget();
    if (focused != box) {
        ADD_FAILURE() << "the text box does not have the focus after a click into it";
        return false;
    }
    QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(focused, Qt::Key_Delete);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        TypeText(focused, lines[i]);
        if (endLast || i + 1 < lines.size())
            QTest::keyClick(focused, Qt::Key_Return);
    }
    return true;
}

// Gives `w` the focus in its active window, as a click on it does.
inline void FocusOn(QWidget* w) {
    QWidget* win = w->window();
    if (!win->isVisible())
        win->show();
    QApplication::setActiveWindow(win);
    w->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), w) << "the widget did not get the focus";
}

// Keys to the focused widget.
inline void KeyToFocus(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* f = QApplication::focusWidget();
    ASSERT_TRUE(f) << "no widget has the focus";
    QTest::keyClick(f, key, mods);
}

// Chooses entry `index` of the list box `box` as a person does with the
// keyboard: a click into the box for the focus, then Up or Down to the
// focused widget (each key a choice of its own, as the box tells its
// window; a window that moves the focus away has it clicked again) until
// the entry is shown. False, with a failure added, when the keys do not
// get there.
inline bool ChooseEntry(QComboBox* box, int index) {
    for (int guard = box->count(); box->currentIndex() != index && guard >= 0; --guard) {
        if (QApplication::focusWidget() != box)
            FocusOn(box);
        if (QApplication::focusWidget() != box)
            return false;
        KeyToFocus(box->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }
    if (box->currentIndex() == index)
        return true;
    ADD_FAILURE() << "the list box shows entry " << box->currentIndex() << ", not " << index;
    return false;
}

// Replaces the text of the entry `w` by `text`, typed key by key.
inline void Type(QWidget* w, const QString& text) {
    FocusOn(w);
    KeyToFocus(Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
        KeyToFocus(Qt::Key_Delete);
        return;
    }
    QWidget* f = QApplication::focusWidget();
    ASSERT_TRUE(f);
    QTest::keyClicks(f, text);
}

// Clicks cell (row, col) of `grid`, whose window edits a cell in the entry
// `entry`, and types `text` over the entry's text, then Enter. False, with
// a failure added, when the click did not give the entry the focus.
inline bool TypeIntoCell(QTableWidget* grid, int row, int col, QWidget* entry, const QString& text) {
    grid->scrollToItem(grid->item(row, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(row, col)).center());
    QWidget* focused = QApplication::focusWidget();
    if (focused != entry) {
        ADD_FAILURE() << "the entry box has no focus after a click on cell " << row << "," << col;
        return false;
    }
    QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focused, text);
    QTest::keyClick(focused, Qt::Key_Return);
    return true;
}

} // namespace testsupport
