/*
 * Lists the controls on a window and sorts each into a kind. Controls walks the widget tree, going
 * into containers, tab pages and scroll areas but not into the inner parts of compound controls.
 * KindOf takes a kind stored on the widget by SetControlKind first and otherwise tests its class,
 * from the special cases to the general ones.
 */
#include "platform/controls.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QSplitterHandle>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QVariant>

namespace platform {

namespace {

constexpr const char* kKindProperty = "ssControlKind";

// Looks through the base classes too, so a class derived from a matching one also matches; a part
// of the name is enough, whatever its namespace.
bool ClassNameSays(const QWidget* w, const char* word) {
    for (const QMetaObject* m = w->metaObject(); m; m = m->superClass())
        if (QByteArray(m->className()).contains(word))
            return true;
    return false;
}

// A plain frame with a line shape is a line; an empty plain frame with a
// border is a shape. Frames that hold controls are containers.
bool IsLineOrShape(const QWidget* w) {
    // The class must be exactly QFrame: labels and scroll areas derive from it and would otherwise
    // pass as shapes.
    if (w->metaObject() != &QFrame::staticMetaObject)
        return false;
    const auto* f = static_cast<const QFrame*>(w);
    if (f->frameShape() == QFrame::HLine || f->frameShape() == QFrame::VLine)
        return true;
    return f->frameShape() != QFrame::NoFrame && f->findChildren<QWidget*>().isEmpty();
}

// Compound controls: their child widgets are their own parts.
bool IsCompound(const QWidget* w) {
    return qobject_cast<const QAbstractScrollArea*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QMenuBar*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QProgressBar*>(w);
}

void Walk(QWidget* parent, QList<QWidget*>& out) {
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // A child that is a window of its own, such as a dialog, is left out together with all it
        // holds.
        if (!w || w->isWindow() || qobject_cast<QSplitterHandle*>(w))
            continue;
        out << w;
        if (auto* tab = qobject_cast<QTabWidget*>(w)) {
            // The pages themselves are not listed, only the controls on them.
            for (int i = 0; i < tab->count(); ++i)
                Walk(tab->widget(i), out);
        } else if (auto* area = qobject_cast<QScrollArea*>(w)) {
            // This test has to come before IsCompound, which is true for a scroll area as well and
            // would hide its contents. The content widget itself is not listed.
            if (area->widget())
                Walk(area->widget(), out);
        } else if (!IsCompound(w)) {
            Walk(w, out);
        }
    }
}

} // namespace

QColor SystemColor(SysColor c) {
    const QPalette pal = QApplication::palette();
    switch (c) {
    case SysColor::ButtonFace:
        return pal.color(QPalette::Active, QPalette::Button);
    case SysColor::AppWorkspace:
        return pal.color(QPalette::Active, QPalette::Dark);
    case SysColor::Highlight:
        return pal.color(QPalette::Active, QPalette::Highlight);
    }
    return QColor();
}

ControlKind KindOf(const QWidget* w) {
    const QVariant set = w->property(kKindProperty);
    if (set.isValid())
        return static_cast<ControlKind>(set.toInt());
    // Tested before the label case: Animation is a QLabel, and without a picture it would be taken
    // for an ordinary label.
    if (ClassNameSays(w, "UpDown") || ClassNameSays(w, "Animation"))
        return ControlKind::NoFont;
    if (qobject_cast<const QTabWidget*>(w))
        return ControlKind::Tab;
    if (qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QProgressBar*>(w) ||
        qobject_cast<const QMenuBar*>(w) || qobject_cast<const QMenu*>(w) || IsLineOrShape(w))
        return ControlKind::NoFont;
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        // A label that shows only a picture or a movie is an image.
        if (l->movie() || (!l->pixmap().isNull() && l->text().isEmpty()))
            return ControlKind::NoFont;
        // A label with text, or with nothing in it yet, lands here, so the answer for one label
        // can change once a picture is set.
        return ControlKind::Other;
    }
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return ControlKind::TextBox;
    if (qobject_cast<const QTableView*>(w))
        return ControlKind::Grid;
    return ControlKind::Other;
}

void SetControlKind(QWidget* w, ControlKind kind) {
    // Kept as a dynamic property on the widget, so it goes away with the widget and needs no table
    // here.
    w->setProperty(kKindProperty, static_cast<int>(kind));
}

// The window itself is not in the list, and a null window gives an empty one.
QList<QWidget*> Controls(QWidget* window) {
    QList<QWidget*> out;
    if (window)
        Walk(window, out);
    return out;
}

} // namespace platform
