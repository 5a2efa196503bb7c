// What a person sees: every window the menus open, on every amplifier type,
// shows at least at its form's size, its controls inside it, no label,
// button or column heading narrower than its text, and no two frames over
// each other. Generic over each window's controls, so that windows built
// later are held to it as well.
#include "programrun.h"

#include "mainwin/mdimain.h"
#include "platform/windows.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

using apptest::Kind;
using apptest::ProgramRun;

std::string Str(const QString& s) {
    return s.toStdString();
}

QString Path(const QWidget* form, const QWidget* c) {
    QString p = c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className())
                                          : c->objectName();
    return platform::WindowName(form) + '/' + p;
}

// Width a one-line text needs in `w`'s font.
int TextWidth(const QWidget* w, const QString& text) {
    int width = 0;
    for (const QString& line : text.split('\n'))
        width = std::max(width, w->fontMetrics().horizontalAdvance(line));
    return width;
}

// Every shortcoming of window `form`, one line each.
QStringList Shortcomings(QWidget* form) {
    QStringList bad;
    const QVariant design = form->property("formSize");
    if (!design.isValid() && qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        bad << platform::WindowName(form) + QStringLiteral(" was placed without its form's size");
    // In the main window the form sits inside its frame, below the title bar.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        if (!frame->contentsRect().contains(form->geometry().topLeft()))
            bad << platform::WindowName(form) + QStringLiteral(" covers its frame's title bar");
    if (design.isValid()) {
        const QSize want = design.toSize();
        if (form->width() < want.width() || form->height() < want.height())
            bad << QStringLiteral("%1 shows at %2x%3, its form is %4x%5")
                       .arg(platform::WindowName(form))
                       .arg(form->width())
                       .arg(form->height())
                       .arg(want.width())
                       .arg(want.height());
    }
    for (QWidget* c : form->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(form) || c->isWindow())
            continue;
        // Inside its window: a control past the edge is cut off.
        const QRect r(c->mapTo(form, QPoint(0, 0)), c->size());
        if (qobject_cast<QLabel*>(c) || qobject_cast<QAbstractButton*>(c) ||
            qobject_cast<QAbstractItemView*>(c)) {
            if (!form->rect().contains(r))
                bad << Path(form, c) + QStringLiteral(" reaches past the window's edge");
        }
        if (auto* l = qobject_cast<QLabel*>(c)) {
            const QString text = l->text();
            if (text.trimmed().isEmpty() || l->textFormat() == Qt::RichText ||
                (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
                continue;
            const QMargins m = l->contentsMargins();
            const int room =
                l->width() - m.left() - m.right() - 2 * l->frameWidth() - std::max(0, l->indent());
            if (l->wordWrap()) {
                if (l->heightForWidth(l->width()) > l->height())
                    bad << Path(form, c) + QStringLiteral(" \"%1\" is cut below").arg(text);
            } else if (TextWidth(l, text) > room) {
                bad << Path(form, c) + QStringLiteral(" \"%1\" needs %2 pixels, has %3")
                                           .arg(text)
                                           .arg(TextWidth(l, text))
                                           .arg(room);
            }
        } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
            const QString text = QString(b->text()).remove('&');
            if (text.trimmed().isEmpty())
                continue;
            int room = b->width();
            if (!qobject_cast<QPushButton*>(c))
                room -= b->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) +
                        b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
            if (TextWidth(b, text) + 4 > room)
                bad << Path(form, c) + QStringLiteral(" \"%1\" needs %2 pixels, has %3")
                                           .arg(text)
                                           .arg(TextWidth(b, text) + 4)
                                           .arg(room);
        } else if (auto* box = qobject_cast<QComboBox*>(c); box && !box->isEditable()) {
            // The choice shown, beside the box's arrow.
            const QString text = box->currentText();
            if (text.trimmed().isEmpty())
                continue;
            QStyleOptionComboBox opt;
            opt.initFrom(box);
            const int need = box->style()
                                 ->sizeFromContents(QStyle::CT_ComboBox, &opt,
                                                    QSize(TextWidth(box, text), box->height()), box)
                                 .width();
            if (need > box->width())
                bad << Path(form, c) + QStringLiteral(" \"%1\" needs %2 pixels, has %3")
                                           .arg(text)
                                           .arg(need)
                                           .arg(box->width());
        } else if (auto* t = qobject_cast<QTableWidget*>(c)) {
            // Without a scroll bar to reach them, every column is in view.
            if (!t->horizontalScrollBar()->isVisible()) {
                int total = 0;
                for (int col = 0; col < t->columnCount(); ++col)
                    total += t->isColumnHidden(col) ? 0 : t->columnWidth(col);
                if (total > t->viewport()->width() + 1)
                    bad << Path(form, c) + QStringLiteral(" shows %1 of its %2 pixels of columns")
                                               .arg(t->viewport()->width())
                                               .arg(total);
            }
            // Headings: the header's, or the grid's fixed first row.
            const bool header = t->horizontalHeader()->isVisible();
            for (int col = 0; col < t->columnCount(); ++col) {
                if (t->isColumnHidden(col) || t->columnWidth(col) == 0)
                    continue;
                QString text;
                int need = 0;
                if (header) {
                    if (QTableWidgetItem* h = t->horizontalHeaderItem(col))
                        text = h->text();
                    need = TextWidth(t->horizontalHeader(), text) + 6;
                } else if (t->rowCount() > 0) {
                    if (QTableWidgetItem* h = t->item(0, col))
                        text = h->text();
                    need = TextWidth(t, text) + 4;
                }
                if (!text.trimmed().isEmpty() && need > t->columnWidth(col))
                    bad << Path(form, c) + QStringLiteral(" heading \"%1\" needs %2 pixels, has %3")
                                               .arg(text)
                                               .arg(need)
                                               .arg(t->columnWidth(col));
            }
        }
    }
    // Controls side by side, never over each other: frames, boxes, buttons,
    // lists, and labels that show a text or a frame.
    QList<QWidget*> shown;
    for (QWidget* c : form->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(form) || c->isWindow())
            continue;
        const auto* l = qobject_cast<QLabel*>(c);
        const bool counts =
            l ? (!l->text().trimmed().isEmpty() || l->frameShape() != QFrame::NoFrame)
              : (qobject_cast<QGroupBox*>(c) || qobject_cast<QAbstractButton*>(c) ||
                 qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c) ||
                 qobject_cast<QAbstractItemView*>(c) ||
                 (qobject_cast<QFrame*>(c) &&
                  static_cast<QFrame*>(c)->frameShape() != QFrame::NoFrame));
        if (counts)
            shown << c;
    }
    // A frame behind controls that lie wholly within it is their backdrop.
    const auto backdrop = [](QWidget* below, QWidget* above) {
        const QWidget* p = below->parentWidget();
        return qobject_cast<QFrame*>(below) && below->geometry().contains(above->geometry()) &&
               p->children().indexOf(below) < p->children().indexOf(above);
    };
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
            if (shown[i]->parentWidget() == shown[j]->parentWidget() &&
                shown[i]->geometry().intersects(shown[j]->geometry()) &&
                !backdrop(shown[i], shown[j]) && !backdrop(shown[j], shown[i]))
                bad << Path(form, shown[i]) + QStringLiteral(" overlaps ") + Path(form, shown[j]) +
                           QStringLiteral(" %1,%2 %3x%4 / %5,%6 %7x%8")
                               .arg(shown[i]->x())
                               .arg(shown[i]->y())
                               .arg(shown[i]->width())
                               .arg(shown[i]->height())
                               .arg(shown[j]->x())
                               .arg(shown[j]->y())
                               .arg(shown[j]->width())
                               .arg(shown[j]->height());
    return bad;
}

class WindowSize : public ::testing::TestWithParam<Kind> {};

TEST_P(WindowSize, EveryWindowOpensAtItsSizeWithNothingCut) {
    ProgramRun run(GetParam());
    QString why;
    ASSERT_TRUE(run.Start(&why)) << Str(why);
    for (const apptest::MenuItem& item : run.Items()) {
        SCOPED_TRACE(Str(item.Name()));
        for (const QPointer<QWidget>& w : run.Open(item)) {
            if (!w)
                continue;
            for (const QString& s : Shortcomings(w))
                ADD_FAILURE() << Str(s);
        }
        run.CloseChildren();
    }
    for (const QString& s : Shortcomings(run.Main()))
        ADD_FAILURE() << Str(s);
}

INSTANTIATE_TEST_SUITE_P(AllTypes, WindowSize, ::testing::ValuesIn(apptest::AllKinds()),
                         [](const auto& info) { return Str(info.param.Name()); });

} // namespace
