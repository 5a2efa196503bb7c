#pragma once
// A list entry chosen as a person chooses it: from the box's pop-up list
// (the box then reports the one entry chosen).
#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

#include "typing.h"

#include <gtest/gtest.h>

#include <ostream>

#include "qstringprint.h"

namespace graphtest {

// Chooses entry `index` of a list as a person does with the keyboard: the
// box focused, its pop-up list opened (F4), the arrow keys moved to the
// entry and Enter.
inline void PickAt(QComboBox* c, int index) {
    ASSERT_TRUE(c->isVisible() && c->isEnabled()) << "the list is not there to choose from";
    ASSERT_TRUE(index >= 0 && index < c->count()) << "no entry " << index;
    testsupport::FocusOn(c);
    testsupport::KeyToFocus(Qt::Key_F4);
    QAbstractItemView* v = c->view();
    ASSERT_TRUE(v->isVisible()) << "F4 did not open the pop-up list";
    for (int n = 0; v->currentIndex().row() != index; ++n) {
        ASSERT_LT(n, 2 * c->count()) << "the arrow keys do not reach entry " << index;
        testsupport::KeyToFocus(v->currentIndex().row() < index ? Qt::Key_Down : Qt::Key_Up);
    }
    testsupport::KeyToFocus(Qt::Key_Return);
    ASSERT_FALSE(v->isVisible()) << "Enter left the pop-up list open";
    ASSERT_EQ(c->currentIndex(), index) << "Enter did not choose the entry";
}
// The entry with item data `data`, chosen the same way.
inline void Pick(QComboBox* c, int data) {
    const int i = c->findData(data);
    ASSERT_GE(i, 0) << "no entry " << data;
    PickAt(c, i);
}
// The entry showing `text`, chosen the same way.
inline void PickText(QComboBox* c, const QString& text) {
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << "no entry " << text.toStdString();
    PickAt(c, i);
}

} // namespace graphtest
