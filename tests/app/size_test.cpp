// What a person sees: every window the menus open, on every amplifier type,
// shows at least at its form's size, its controls inside it, no label,
// button or column heading narrower than its text (controls hidden at
// opening measured as they show later), and no two frames over each other;
// and the printouts' layout windows, filled, the same. Generic over each
// window's controls, so that windows built later are held to it as well.
#include "programrun.h"

#include "devassign/assignsheet.h"
#include "devassign/autosheet.h"
#include "devassign/pinwin.h"
#include "graph/graph2.h"
#include "graph/graphdlgs.h"
#include "mainwin/mainhooks.h"
#include "link/formtable.h"
#include "link/forms.h"
#include "mainwin/mdimain.h"
#include "platform/printer.h"
#include "platform/windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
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

#include <memory>

namespace {

using apptest::Kind;
using apptest::ProgramRun;

std::string SizeStr(const QString& s) {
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

// The text of one-line label `l` where it is drawn, in its parent.
QRect TextRect(const QLabel* l) {
    const QRect in = l->contentsRect();
    const int w = std::min(TextWidth(l, l->text()), in.width());
    int x = in.left();
    if (l->alignment() & Qt::AlignRight)
        x = in.right() + 1 - w;
    else if (l->alignment() & Qt::AlignHCenter)
        x = in.left() + (in.width() - w) / 2;
    const int h = std::min(l->fontMetrics().height(), in.height());
    int y = in.top();
    if (l->alignment() & Qt::AlignBottom)
        y = in.bottom() + 1 - h;
    else if (!(l->alignment() & Qt::AlignTop))
        y = in.top() + (in.height() - h) / 2;
    return QRect(l->mapToParent(QPoint(x, y)), QSize(w, h));
}

// A control drawn over part of label `l`'s text: a shown sibling made after
// it that paints its ground (a panel, a box, a button, a frame).
const QWidget* CoveredBy(const QLabel* l) {
    const QWidget* p = l->parentWidget();
    if (!p)
        return nullptr;
    const QRect text = TextRect(l);
    const QObjectList& kids = p->children();
    for (qsizetype i = kids.indexOf(l) + 1; i < kids.size(); ++i) {
        auto* w = qobject_cast<const QWidget*>(kids[i]);
        if (!w || w->isWindow() || !w->isVisibleTo(p))
            continue;
        const auto* f = qobject_cast<const QFrame*>(w);
        const bool paints = w->autoFillBackground() || !w->styleSheet().isEmpty() ||
                            (f && f->frameShape() != QFrame::NoFrame && !qobject_cast<const QLabel*>(w)) ||
                            qobject_cast<const QAbstractButton*>(w) ||
                            qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
                            qobject_cast<const QGroupBox*>(w);
        const QRect both = w->geometry().intersected(text);
        if (paints && both.width() > 1 && both.height() > 1)
            return w;
    }
    return nullptr;
}

// A framed box beside label `l` that its text runs into or touches: text
// needs a little room from a border (a frame, a boxed label, a swatch).
const QWidget* TouchedBy(const QLabel* l) {
    const QWidget* p = l->parentWidget();
    if (!p || l->frameShape() != QFrame::NoFrame) // a boxed text has its own border between
        return nullptr;
    QRect text = TextRect(l);
    if (l->wordWrap()) {
        // Wrapped lines may reach the edge they are aligned to.
        const int indent = std::max(0, l->indent());
        QRect in = l->contentsRect();
        if (l->alignment() & Qt::AlignRight)
            in.setRight(in.right() - indent);
        else if (l->alignment() & Qt::AlignLeft)
            in.setLeft(in.left() + indent);
        text = QRect(l->mapToParent(in.topLeft()), in.size());
    }
    text.adjust(-2, 0, 2, 0);
    for (const QObject* o : p->children()) {
        const auto* w = qobject_cast<const QWidget*>(o);
        const auto* f = qobject_cast<const QFrame*>(o);
        const bool framed = qobject_cast<const QGroupBox*>(o) || (f && f->frameShape() != QFrame::NoFrame);
        if (!w || w == l || !framed || !w->isVisibleTo(p) || w->geometry().contains(l->geometry()))
            continue;
        if (text.intersects(w->geometry()))
            return w;
    }
    return nullptr;
}

// A control the window never shows (property "neverShown", such as the
// hidden column titles a printout takes its headings from).
bool NeverShown(const QWidget* c, const QWidget* form) {
    for (const QWidget* w = c; w && w != form; w = w->parentWidget())
        if (w->property("neverShown").toBool())
            return true;
    return false;
}

// Every shortcoming of window `form`, one line each; in a `later` state
// only the controls' texts (a window that shows more grows to it).
QStringList Shortcomings(QWidget* form, bool later = false) {
    QStringList bad;
    if (!later) {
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
    }
    for (QWidget* c : form->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(form) || c->isWindow() || NeverShown(c, form))
            continue;
        // Inside its window: a control past the edge is cut off.
        const QRect r(c->mapTo(form, QPoint(0, 0)), c->size());
        if (!later && (qobject_cast<QLabel*>(c) || qobject_cast<QAbstractButton*>(c) ||
                       qobject_cast<QAbstractItemView*>(c) || qobject_cast<QGroupBox*>(c))) {
            if (!form->rect().contains(r))
                bad << Path(form, c) + QStringLiteral(" reaches past the window's edge");
        }
        if (auto* l = qobject_cast<QLabel*>(c)) {
            const QString text = l->text();
            if (text.trimmed().isEmpty() || l->textFormat() == Qt::RichText ||
                (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
                continue;
            const QMargins m = l->contentsMargins();
            // The indent keeps the text off the edge it is aligned to.
            const bool edge = l->alignment() & (Qt::AlignLeft | Qt::AlignRight);
            const int room = l->width() - m.left() - m.right() - 2 * l->frameWidth() -
                             (edge ? std::max(0, l->indent()) : 0);
            if (l->wordWrap()) {
                if (l->heightForWidth(l->width()) > l->height())
                    bad << Path(form, c) + QStringLiteral(" \"%1\" is cut below").arg(text);
            } else if (TextWidth(l, text) > room) {
                bad << Path(form, c) + QStringLiteral(" \"%1\" needs %2 pixels, has %3")
                                           .arg(text)
                                           .arg(TextWidth(l, text))
                                           .arg(room);
            } else if (const QWidget* over = later ? nullptr : CoveredBy(l)) {
                bad << Path(form, c) + QStringLiteral(" \"%1\" is covered by ").arg(text) +
                           Path(form, over);
            } else if (const QWidget* box = later ? nullptr : TouchedBy(l)) {
                bad << Path(form, c) + QStringLiteral(" \"%1\" touches ").arg(text) +
                           Path(form, box);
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
            // Every entry the list offers, where the box draws its choice:
            // its edit field beside the arrow.
            QStyleOptionComboBox opt;
            opt.initFrom(box);
            const int room = box->style()
                                 ->subControlRect(QStyle::CC_ComboBox, &opt,
                                                  QStyle::SC_ComboBoxEditField, box)
                                 .width();
            for (int i = 0; i < box->count(); ++i) {
                const QString text = box->itemText(i);
                if (!text.trimmed().isEmpty() && TextWidth(box, text) + 2 > room)
                    bad << Path(form, c) + QStringLiteral(" entry \"%1\" needs %2 pixels, has %3")
                                               .arg(text)
                                               .arg(TextWidth(box, text) + 2)
                                               .arg(room);
            }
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
    if (later)
        return bad;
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
    // Boxes of a table share their border line: one pixel is no overlap.
    const auto over = [](const QRect& a, const QRect& b) {
        const QRect i = a.intersected(b);
        return i.width() > 1 && i.height() > 1;
    };
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
            if (shown[i]->parentWidget() == shown[j]->parentWidget() &&
                over(shown[i]->geometry(), shown[j]->geometry()) &&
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

// The window in its later states: every control it hides at opening (a
// label a read shows, a control of another state) shown, measured, and
// hidden again; nothing of the shortcomings it had at opening counted twice.
QStringList LaterShortcomings(QWidget* form, const QStringList& atOpening) {
    QList<QWidget*> hidden;
    // The parts of a control (a list's scroll bars) come and go with it.
    const auto part = [form](const QWidget* c) {
        for (const QWidget* w = c->parentWidget(); w && w != form; w = w->parentWidget())
            if (qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w))
                return true;
        return c->objectName().startsWith(QLatin1String("qt_"));
    };
    for (QWidget* c : form->findChildren<QWidget*>()) {
        const QWidget* p = c->parentWidget();
        if (c->isHidden() && !c->isWindow() && !NeverShown(c, form) && !part(c) && p &&
            (p == form || p->isVisibleTo(form)))
            hidden << c;
    }
    if (hidden.isEmpty())
        return {};
    // Shown, and the window fitted to what it shows, as the program fits it.
    for (QWidget* c : hidden)
        c->show();
    sslink::FitFrame(form);
    QStringList bad;
    for (const QString& s : Shortcomings(form, true))
        if (!atOpening.contains(s))
            bad << s + QStringLiteral(" (once shown)");
    for (QWidget* c : hidden)
        c->hide();
    sslink::FitFrame(form);
    return bad;
}

class WindowSize : public ::testing::TestWithParam<Kind> {};

TEST_P(WindowSize, EveryWindowOpensAtItsSizeWithNothingCut) {
    ProgramRun run(GetParam());
    QString why;
    ASSERT_TRUE(run.Start(&why)) << SizeStr(why);
    for (const apptest::MenuItem& item : run.Items()) {
        SCOPED_TRACE(SizeStr(item.Name()));
        for (const QPointer<QWidget>& w : run.Open(item)) {
            if (!w)
                continue;
            const QStringList atOpening = Shortcomings(w);
            for (const QString& s : atOpening + LaterShortcomings(w, atOpening))
                ADD_FAILURE() << SizeStr(s);
        }
        run.CloseChildren();
    }
    for (const QString& s : Shortcomings(run.Main()))
        ADD_FAILURE() << SizeStr(s);
}

INSTANTIATE_TEST_SUITE_P(AllTypes, WindowSize, ::testing::ValuesIn(apptest::AllKinds()),
                         [](const auto& info) { return SizeStr(info.param.Name()); });

// The program started as `run` has it, with its device assignment open (the
// palette and the pin window); the pin window, or nullptr with the reason.
devassign::FUNCDEV2_frm* OpenPins(ProgramRun& run) {
    QString why;
    if (!run.Start(&why)) {
        ADD_FAILURE() << SizeStr(why);
        return nullptr;
    }
    if (run.Open({6, 6, {}}).isEmpty())
        ADD_FAILURE() << "the device assignment did not open";
    return qobject_cast<devassign::FUNCDEV2_frm*>(platform::WindowFind(QStringLiteral("FUNCDEV2_frm")));
}

// Texts a window shows only later, at their longest: the pin assignment
// window with the longest device name on every pin and the longest slot
// text in every slot cell (as dropped from the palette), the graph's
// channel dialog with every channel it offers, the memory monitor.
TEST(WindowSize, LaterTextsFitAtTheirLongest) {
    for (const int type : {12, 14}) {
        SCOPED_TRACE(type);
        ProgramRun run({type});
        devassign::FUNCDEV2_frm* pins = OpenPins(run);
        ASSERT_TRUE(pins);
        const auto longest = [](const QLabel* in, const QStringList& texts) {
            QString best;
            for (const QString& t : texts)
                if (TextWidth(in, t.trimmed()) > TextWidth(in, best))
                    best = t.trimmed();
            return best;
        };
        const devassign::DevState& d = devassign::Dev();
        QStringList names;
        for (const auto* list : {&d.InDevList, &d.OutDevList})
            for (const devassign::FuncDevRec& e : *list)
                names << e.DevName;
        ASSERT_FALSE(names.isEmpty());
        const QString name = longest(pins->Label3[0], names);
        const QString slot = longest(pins->Label2[0], d.InSlotList + d.OutSlotList);
        for (int side = 1; side <= 2; ++side)
            for (int r = 0; r < (side == 1 ? 40 : 16); ++r) {
                pins->Cell(side, 1, r)->setText(slot);
                pins->Cell(side, 2, r)->setText(name);
            }
        for (const QString& s : Shortcomings(pins))
            ADD_FAILURE() << SizeStr(s);
    }
    ProgramRun run({10});
    QString why;
    ASSERT_TRUE(run.Start(&why)) << SizeStr(why);
    run.Open({3, 3, {}});
    auto* graph = qobject_cast<graph::graph2_frm*>(platform::WindowFind(QStringLiteral("graph2_frm")));
    ASSERT_TRUE(graph);
    bool seen = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* sel = qobject_cast<graph::graph2Sel_frm*>(QApplication::activeModalWidget());
        if (!sel || !sel->isVisible() || seen)
            return;
        seen = true;
        for (const QString& s : Shortcomings(sel))
            ADD_FAILURE() << SizeStr(s);
        sel->BtnCancel->click();
    });
    answer.start(20);
    graph->BtnWave->click();
    answer.stop();
    EXPECT_TRUE(seen) << "the channel dialog";
    run.CloseChildren();
    ASSERT_TRUE(mainwin::MainWinHooksGet().ShowMemoryMonitor);
    mainwin::MainWinHooksGet().ShowMemoryMonitor();
    ProgramRun::Settle();
    QWidget* memory = platform::WindowFind(QStringLiteral("debugmod_frm"));
    ASSERT_TRUE(memory);
    for (const QString& s : Shortcomings(memory))
        ADD_FAILURE() << SizeStr(s);
}

// A print layout of the program's table of windows, made and loaded as a
// printout makes it (never shown).
std::unique_ptr<QWidget> Layout(const char* name) {
    const sslink::FormEntry* e = sslink::FormTableFind(QLatin1String(name));
    if (!e || !e->Make)
        return nullptr;
    std::unique_ptr<QWidget> w(e->Make());
    w->setObjectName(QLatin1String(name));
    if (e->Load && !e->Load(w.get()))
        return nullptr;
    return w;
}

// The printouts laid out on windows, filled as a print fills them: the
// analyser's result page and the device-assignment sheets; no text wider
// than its box, none past the page.
TEST(PrintLayouts, EveryTextFitsItsBoxOnThePage) {
    {
        ProgramRun run({10});
        QString why;
        ASSERT_TRUE(run.Start(&why)) << SizeStr(why);
        ASSERT_FALSE(run.Open({8, 0, {}}).isEmpty()) << "the analyser screen";
        std::unique_ptr<QWidget> page = Layout("prtmacana_frm");
        ASSERT_TRUE(page);
        for (const QString& s : Shortcomings(page.get()))
            ADD_FAILURE() << SizeStr(s);
    }
    for (const int type : {12, 14}) {
        SCOPED_TRACE(type);
        ProgramRun run({type});
        devassign::FUNCDEV2_frm* pins = OpenPins(run);
        ASSERT_TRUE(pins);
        for (int sheet = 0; sheet < (type == 12 ? 2 : 1); ++sheet) {
            std::unique_ptr<QWidget> w = Layout("funcdevprint_FRM");
            auto* f = qobject_cast<devassign::funcdevprint_FRM*>(w.get());
            ASSERT_TRUE(f);
            devassign::PinSheetFill(*f, *pins, sheet);
            f->SetPrintTime(platform::GeneralDate(QDateTime::currentDateTime()));
            for (const QString& s : Shortcomings(f))
                ADD_FAILURE() << "sheet " << sheet << ": " << SizeStr(s);
        }
        std::unique_ptr<QWidget> w = Layout("devchkprint_frm");
        auto* f = dynamic_cast<devassign::devchkprint_frm*>(w.get());
        ASSERT_TRUE(f);
        devassign::PrtDevChk(pins, *f);
        for (const QString& s : Shortcomings(f))
            ADD_FAILURE() << "check sheet: " << SizeStr(s);
    }
}

} // namespace
