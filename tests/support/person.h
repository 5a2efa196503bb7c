#pragma once
// A person's mouse and keys, delivered through the application as the window
// system delivers them: to the top-level window under the pointer, or to the
// window that has the keyboard. Qt then routes them as it routes a person's:
// a modal window blocks the others, an open menu or list takes them, a press
// gives the focus (and takes it from the box left), the pressed widget keeps
// the mouse until the release, shortcuts and access keys are looked up.
//
// Each call returns once the events it delivered have been dispatched and the
// events they posted have run (QTest lets them run).
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

namespace testsupport::person {

// The window of the window system that shows `w` (its top-level widget's).
inline QWindow* TopWindow(const QWidget* w) {
    return w ? w->window()->windowHandle() : nullptr;
}

// The point `local` of `w` (its centre when null) in that window.
inline QPoint InTop(const QWidget* w, QPoint local = {}) {
    if (local.isNull())
        local = w->rect().center();
    return TopWindow(w)->mapFromGlobal(w->mapToGlobal(local));
}

// The pointer moved over `w` at `local`.
inline void MoveTo(QWidget* w, QPoint local = {}) {
    if (QWindow* win = TopWindow(w))
        QTest::mouseMove(win, InTop(w, local));
}

inline void Press(QWidget* w, QPoint local = {}, Qt::MouseButton b = Qt::LeftButton) {
    if (QWindow* win = TopWindow(w))
        QTest::mousePress(win, b, {}, InTop(w, local));
}

inline void Release(QWidget* w, QPoint local = {}, Qt::MouseButton b = Qt::LeftButton) {
    if (QWindow* win = TopWindow(w))
        QTest::mouseRelease(win, b, {}, InTop(w, local));
}

// A click on `w` at `local`: the pointer brought there, pressed and let go.
// Where it lands is Qt's to find: a window a modal one blocks takes nothing.
inline void Click(QWidget* w, QPoint local = {}, Qt::MouseButton b = Qt::LeftButton) {
    QWindow* win = TopWindow(w);
    if (!win)
        return;
    const QPoint at = InTop(w, local);
    QTest::mouseMove(win, at);
    QTest::mouseClick(win, b, {}, at);
}

// Makes `top` the active window, as a click on its frame does on a desktop
// (the offscreen platform activates nothing by itself); false when it does
// not become the window the keyboard types into.
inline bool Activate(QWidget* top) {
    QWindow* win = TopWindow(top);
    if (!win)
        return false;
    if (QGuiApplication::focusWindow() != win)
        top->window()->activateWindow();
    return QTest::qWaitFor([win] { return QGuiApplication::focusWindow() == win; }, 5000);
}

// The window the keyboard types into: the one with the focus, else the
// active widget window.
inline QWindow* KeyWindow() {
    if (QWindow* w = QGuiApplication::focusWindow())
        return w;
    QWidget* active = QApplication::activeWindow();
    return active ? active->windowHandle() : nullptr;
}

// A key pressed and let go, with `mods` held (each modifier a key of its own).
inline void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    if (QWindow* w = KeyWindow())
        QTest::keyClick(w, key, mods);
}

// Text typed key by key (printable ASCII).
inline void Type(const QString& text) {
    for (QChar c : text)
        if (QWindow* w = KeyWindow())
            QTest::keyClick(w, c.toLatin1());
}

// The letter of a caption's access key ("&Monitor" -> M).
inline Qt::Key AccessKey(const QString& caption) {
    const QKeySequence k = QKeySequence::mnemonic(caption);
    return k.isEmpty() ? Qt::Key_unknown : k[0].key();
}

// The open menu or drop-down list, if any.
inline QWidget* OpenPopup() {
    return QApplication::activePopupWidget();
}

// The drop-down menu `entry` of `bar` opened by a click on its title; the
// menu, or nullptr when none opened (a click the program held back or
// refused).
inline QMenu* OpenMenu(QMenuBar* bar, QAction* entry) {
    Click(bar, bar->actionGeometry(entry).center());
    QMenu* menu = entry->menu();
    return menu && OpenPopup() == menu ? menu : nullptr;
}

// The drop-down menu `entry` of `bar` opened from the keyboard: with `f10`,
// F10 and Right until it is the one open, else Alt with its access key.
inline QMenu* OpenMenuByKeys(QMenuBar* bar, QAction* entry, bool f10) {
    QMenu* menu = entry->menu();
    if (f10) {
        Key(Qt::Key_F10);
        for (int i = 0; i < bar->actions().size() && OpenPopup() && OpenPopup() != menu; ++i)
            Key(Qt::Key_Right);
    } else {
        Key(AccessKey(entry->text()), Qt::AltModifier);
    }
    return menu && OpenPopup() == menu ? menu : nullptr;
}

// Down in the open menu until `item` is the marked one; false when it never is.
inline bool ArrowTo(QMenu* menu, QAction* item) {
    for (int i = 0; i <= menu->actions().size() && menu->activeAction() != item; ++i)
        Key(Qt::Key_Down);
    return menu->activeAction() == item;
}

// Chooses `item` of the drop-down menu `entry` of `bar` with the mouse: a
// click on the menu's title, then on the item. False when no menu opened.
inline bool ChooseByMouse(QMenuBar* bar, QAction* entry, QAction* item) {
    QMenu* menu = OpenMenu(bar, entry);
    if (!menu)
        return false;
    Click(menu, menu->actionGeometry(item).center());
    return true;
}

// Chooses `item` of the drop-down menu `entry` of `bar` from the keyboard:
// the menu opened (see OpenMenuByKeys), Down to the item and Enter. False
// when the menu never opened or the item was not reached.
inline bool ChooseByKeys(QMenuBar* bar, QAction* entry, QAction* item, bool f10) {
    QMenu* menu = OpenMenuByKeys(bar, entry, f10);
    if (!menu || !ArrowTo(menu, item))
        return false;
    Key(Qt::Key_Return);
    return true;
}

// A part of the sub-window's title bar (its close button, its caption), in
// the sub-window's coordinates: the style's own rectangle for it, with the
// title bar laid out as the sub-window lays it out for drawing.
inline QRect TitleBarRect(QMdiSubWindow* sub, QStyle::SubControl part) {
    QStyle* st = sub->style();
    QStyleOptionTitleBar opt;
    opt.initFrom(sub);
    opt.subControls = QStyle::SC_All;
    opt.titleBarFlags = sub->windowFlags();
    opt.titleBarState = sub->windowState();
    opt.icon = sub->windowIcon();
    if (sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub) {
        opt.state |= QStyle::State_Active;
        opt.titleBarState |= QStyle::State_Active;
    }
    const bool border = !(opt.titleBarFlags & Qt::FramelessWindowHint) &&
                        !st->styleHint(QStyle::SH_TitleBar_NoBorder, &opt, sub);
    const int b = border ? 4 : 0;
    int height = st->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub);
    if (border)
        height += sub->isMinimized() ? 8 : 4;
    height -= sub->isMinimized() ? 2 * b : b;
    opt.rect = QRect(b, b, sub->width() - 2 * b, height);
    opt.text = sub->windowTitle();
    opt.fontMetrics = sub->fontMetrics();
    return st->subControlRect(QStyle::CC_TitleBar, &opt, part, sub);
}

inline QRect CloseButtonRect(QMdiSubWindow* sub) {
    return TitleBarRect(sub, QStyle::SC_TitleBarCloseButton);
}

// The widget a click at `local` of `w` lands on (the topmost there).
inline QWidget* WidgetAt(QWidget* w, QPoint local) {
    QWidget* top = w->window();
    QWidget* at = top->childAt(w->mapTo(top, local));
    return at ? at : top;
}

// Brings the sub-window to the front where another covers the point
// `local` of it: a click on a part of its frame that shows (its title bar,
// else its left edge). False when the point stays covered.
inline bool Uncover(QMdiSubWindow* sub, QPoint local) {
    if (WidgetAt(sub, local) == sub)
        return true;
    for (int x = 0; x < sub->width(); x += 6)
        if (WidgetAt(sub, {x, local.y()}) == sub) {
            Click(sub, {x, local.y()});
            return WidgetAt(sub, local) == sub;
        }
    for (int y = 0; y < sub->height(); y += 6)
        if (WidgetAt(sub, {1, y}) == sub) {
            Click(sub, {1, y});
            return WidgetAt(sub, local) == sub;
        }
    return false;
}

// A click on the close button of the sub-window's title bar, the window
// first brought to the front where another covers it; false when its title
// bar has none, or it cannot be reached.
inline bool ClickCloseBox(QMdiSubWindow* sub) {
    if (!(sub->windowFlags() & Qt::WindowCloseButtonHint) && (sub->windowFlags() & Qt::CustomizeWindowHint))
        return false;
    const QRect r = CloseButtonRect(sub);
    if (!r.isValid() || !Uncover(sub, r.center()))
        return false;
    // The pointer comes from beside the button: what the title bar shows
    // pressed follows the moves, and a move onto the point where the pointer
    // already is would not be one.
    if (QWindow* win = TopWindow(sub))
        QTest::mouseMove(win, InTop(sub, r.center() - QPoint(1, 0)));
    Click(sub, r.center());
    return true;
}

// The close that the window system sends when a person closes the top-level
// window `top` by its frame: nothing while a modal window blocks it.
inline void WindowSystemClose(QWidget* top) {
    QWindow* win = TopWindow(top);
    if (!win)
        return;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != top->window())
        return;
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QCoreApplication::sendEvent(win, &close);
}

// A click on the cell (row, col) of a table or list.
inline void ClickCell(QAbstractItemView* view, int row, int col) {
    const QModelIndex i = view->model()->index(row, col, view->rootIndex());
    view->scrollTo(i);
    Click(view->viewport(), view->visualRect(i).center());
}

// A click on the arrow that steps a scroll bar up (or right).
inline void StepScrollBar(QScrollBar* bar) {
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarAddLine, bar);
    Click(bar, r.center());
}

// A spin box stepped up a person's way: a click into it, then Up.
inline void StepSpinBox(QAbstractSpinBox* box) {
    Click(box);
    Key(Qt::Key_Up);
}

// A list box's next entry chosen with the mouse: a click opens its list, a
// click on the entry chooses it. False when the list did not open.
inline bool ChooseNextEntry(QComboBox* box) {
    Click(box);
    QAbstractItemView* list = box->view();
    if (!list || !list->isVisible())
        return false;
    const int next = box->currentIndex() + 1 < box->count() ? box->currentIndex() + 1 : 0;
    ClickCell(list, next, box->modelColumn());
    return true;
}

// A menu or list left open is closed as a person closes it: Escape.
inline void DismissPopup() {
    for (int i = 0; i < 3 && OpenPopup(); ++i)
        Key(Qt::Key_Escape);
}

} // namespace testsupport::person
