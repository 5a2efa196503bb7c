#pragma once
// Typing as a person types: the widget's window made the active one, the
// widget given the focus, and keys typed to whatever widget has the focus
// then (a combo box hands them to its line edit itself); Tab to leave.
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace testsupport {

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

} // namespace testsupport
