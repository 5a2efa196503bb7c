// Every window the menus open, on every amplifier type, framed and placed as
// a person sees it: a window of fixed size has no minimise or maximise
// button; a window the program centres stands on the middle of the main
// window, wholly on the screen (a child window wholly in the main window's
// area); every other child window lies in the area; and no two items of one
// menu share a caption.
#include "programrun.h"

#include "mainwin/mdimain.h"
#include "mainwin/menustate.h"
#include "platform/msgbox.h"
#include "platform/windows.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QSet>
#include <gtest/gtest.h>

namespace {

using apptest::Kind;
using apptest::ProgramRun;

std::string WindowsStr(const QString& s) {
    return s.toStdString();
}

// The window's frame shows a minimise or maximise button.
bool SizeButtons(Qt::WindowFlags f) {
    if (f & Qt::CustomizeWindowHint)
        return f & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    // Without its own choice of buttons a dialog has none, any other
    // window both.
    return (f & Qt::WindowType_Mask) != Qt::Dialog;
}

bool FixedSize(const QWidget* form, const QWidget* frame) {
    return (!form->minimumSize().isEmpty() && form->minimumSize() == form->maximumSize()) ||
           (frame->windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
}

// Every shortcoming of the frame and place of window `w`, one line each.
QStringList Misplaced(QWidget* w, mainwin::mdimain_frm* main) {
    QStringList bad;
    const QString name = platform::WindowName(w);
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    QWidget* frame = sub ? static_cast<QWidget*>(sub) : w;
    if (FixedSize(w, frame) && SizeButtons(frame->windowFlags()))
        bad << name + QStringLiteral(" is of fixed size but has a minimise or maximise button");
    const bool centred = w->property("formCentred").toBool();
    if (sub) {
        const QRect area = main->Area()->viewport()->rect();
        const QRect r = sub->geometry();
        const bool fits = r.width() <= area.width() && r.height() <= area.height();
        if (fits && !area.contains(r))
            bad << name + QStringLiteral(" reaches past the main window's area (%1,%2 %3x%4)")
                              .arg(r.x())
                              .arg(r.y())
                              .arg(r.width())
                              .arg(r.height());
        if (centred && fits && (std::abs(r.center().x() - area.center().x()) > 1 ||
                                std::abs(r.center().y() - area.center().y()) > 1))
            bad << name + QStringLiteral(" is not centred in the main window's area");
        return bad;
    }
    const QRect screen = w->screen()->availableGeometry();
    const QRect r = w->frameGeometry();
    if (r.width() <= screen.width() && r.height() <= screen.height() && !screen.contains(r))
        bad << name + QStringLiteral(" reaches past the screen");
    if (centred) {
        const QRect m = main->frameGeometry();
        // Centred on the main window unless the screen's edge held it back.
        const bool held = r.left() == screen.left() || r.right() == screen.right() ||
                          r.top() == screen.top() || r.bottom() == screen.bottom();
        if (!held && (std::abs(r.center().x() - m.center().x()) > 1 ||
                      std::abs(r.center().y() - m.center().y()) > 1))
            bad << name + QStringLiteral(" is not centred on the main window");
    }
    return bad;
}

class WindowWalk : public ::testing::TestWithParam<Kind> {};

TEST_P(WindowWalk, FixedWindowsHaveNoSizeButtonsAndPlacedWindowsStayInView) {
    ProgramRun run(GetParam());
    QString why;
    ASSERT_TRUE(run.Start(&why)) << WindowsStr(why);
    mainwin::mdimain_frm* main = run.Main();
    int walked = 0;
    for (const apptest::MenuItem& item : run.Items()) {
        SCOPED_TRACE(WindowsStr(item.Name()));
        for (const QPointer<QWidget>& w : run.Open(item)) {
            if (!w)
                continue;
            ++walked;
            for (const QString& s : Misplaced(w, main))
                ADD_FAILURE() << WindowsStr(s);
        }
        // Dialogs of their own that the item left up.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != main && top->isVisible() && !qobject_cast<QMenu*>(top) &&
                !platform::WindowName(top).isEmpty())
                for (const QString& s : Misplaced(top, main))
                    ADD_FAILURE() << WindowsStr(s);
        run.CloseChildren();
    }
    EXPECT_GT(walked, 3);
}

TEST_P(WindowWalk, NoTwoItemsOfAMenuShareACaption) {
    ProgramRun run(GetParam());
    QString why;
    ASSERT_TRUE(run.Start(&why)) << WindowsStr(why);
    for (int array = 1; array < mainwin::MainEntryCount; ++array) {
        QSet<QString> seen;
        for (int i = 0; i < mainwin::GroupSize[array]; ++i) {
            QAction* a = run.Main()->Item(array, i);
            if (!a || !a->isVisible())
                continue;
            const QString caption = apptest::Plain(a->text());
            EXPECT_FALSE(seen.contains(caption))
                << "menu " << array << " shows \"" << WindowsStr(caption) << "\" twice";
            seen.insert(caption);
        }
    }
}

// The test pages that ask "0086" before they start (JOG, forced output,
// step feed) stand shown in their frame while the question is up, never
// bare on the main window's area.
TEST_P(WindowWalk, TestPagesStandInTheirFrameWhileTheyAsk) {
    ProgramRun run(GetParam());
    QString why;
    ASSERT_TRUE(run.Start(&why)) << WindowsStr(why);
    const std::pair<int, const char*> pages[] = {{0, "jogope_frm"}, {3, "doout_frm"}, {5, "stepsend_frm"}};
    for (const auto& [index, name] : pages) {
        QAction* item = run.Main()->Item(7, index);
        if (!item || !item->isEnabled() || !run.Main()->Item(0, 6)->isEnabled())
            continue;
        SCOPED_TRACE(name);
        int asked = 0;
        run.msgs.answer = [&, name = name](const platform::MessageRequest& m) {
            if (m.number != QLatin1String("0086"))
                return 0;
            ++asked;
            QWidget* page = platform::WindowFind(QString::fromLatin1(name));
            auto* sub = page ? qobject_cast<QMdiSubWindow*>(page->parentWidget()) : nullptr;
            EXPECT_TRUE(sub) << "the page is not in a frame of the main window's area";
            if (sub) {
                EXPECT_TRUE(sub->isVisible()) << "the frame is not shown";
                EXPECT_TRUE(page->isVisible());
                EXPECT_EQ(sub->widget(), page);
                EXPECT_TRUE(sub->geometry().contains(
                    QRect(sub->mapToParent(page->pos()), page->size())))
                    << "the page lies outside its frame";
                EXPECT_EQ(run.Main()->Area()->activeSubWindow(), sub);
            }
            return int(platform::IdCancel); // the page closes without its test mode
        };
        run.Open({7, index, {}});
        run.msgs.answer = nullptr;
        EXPECT_EQ(asked, 1);
        run.CloseChildren();
    }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, WindowWalk, ::testing::ValuesIn(apptest::AllKinds()),
                         [](const auto& info) { return WindowsStr(info.param.Name()); });

} // namespace
