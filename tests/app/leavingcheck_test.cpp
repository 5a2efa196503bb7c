// An entry's check as the focus leaves it, met by a menu, through the
// program as main() starts it. Every window whose entries are checked when
// left (and show a box when they refuse) gets a refused value typed into
// one of its entries; then, as a person does it, one of:
//  - Parameters > Parameter List chosen by Alt with the menu's access key
//    and the item's own key;
//  - the same by F10, the arrows and Enter;
//  - the same by clicks on the menu's title and on the item;
//  - the entry's own context menu opened by a right click, closed by Escape;
//  - a click on the window's close box;
//  - Alt alone (the menu bar takes the keys), then a click into another
//    entry of the window: the check runs then, not at Alt;
// every box that comes is shown on screen and answered by Return from within
// its own loop. Then Alt+O and Alt+M open their menus. The program lives on
// (a box shown from inside Qt's menu code, where a menu tells the entry that
// it opens, left the menu bar reading a menu it had lost), the menu chosen
// stays open and its item acts, the entry keeps what was typed, and the
// check still runs when the entry is really left (for the window the item
// opened, or by Tab). A window may close by its close box without checking
// (its own rule); the rest holds then too.
#include "programrun.h"

#include "person.h"
#include "scripteddialog.h"

#include "analyser/anastate.h"
#include "graph/graph2.h"
#include "graph/graphcursor.h"
#include "link/globals.h"
#include "mainwin/mdimain.h"
#include "platform/msgbox.h"
#include "platform/windows.h"
#include "sim/ampsim.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using apptest::Kind;
using apptest::ProgramRun;
namespace person = testsupport::person;

std::string S(const QString& s) {
    return s.toStdString();
}

// The boxes shown for real and answered by Return, from within their own
// loop, once they have the keys.
class ReturnAnswers : public platform::MessagePresenter {
  public:
    explicit ReturnAnswers(platform::MessagePresenter* back) : back_(back) {
        platform::SetPresenter(this);
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start();
    }
    ~ReturnAnswers() override { platform::SetPresenter(back_); }
    int Present(const platform::MessageRequest& m) override {
        shown << m.number;
        return platform::ScreenPresenter().Present(m);
    }
    QStringList shown;

  private:
    void Tick() {
        auto* modal = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible())
            return;
        // The offscreen platform gives a new window the keys only when asked.
        if (QGuiApplication::focusWindow() != person::TopWindow(modal)) {
            modal->activateWindow();
            return;
        }
        person::Key(Qt::Key_Return);
    }
    platform::MessagePresenter* back_;
    QTimer timer_;
};

// A step of the way to a window: a menu item chosen with the mouse, or a
// button of a window clicked.
struct Step {
    int array = 0, index = 0;   // the menu item, when `form` is null
    const char* form = nullptr; // the window whose button is clicked
    const char* button = nullptr;
    std::function<QWidget*(QWidget* form)> pick = nullptr; // the button without a name
};

using Seed = std::function<void(ProgramRun&, testsupport::ScriptedFileDialog&)>;

struct Row {
    const char* label;
    Kind kind;
    std::vector<Step> way;
    const char* form;  // the window with the entry
    const char* entry; // its object name (a line edit or an editable list box)
    const char* typed; // a value its check refuses
    const char* message;
    Seed seed = nullptr; // before the way
    std::function<QWidget*(QWidget* form)> pick = nullptr; // the entry without a name
};

void PrintTo(const Row& r, std::ostream* os) {
    *os << r.label;
}

enum class Way { AltKeys, F10, MenuClicks, ContextMenu, CloseBox, AltThenClick };

const char* WayName(Way w) {
    switch (w) {
    case Way::AltKeys: return "Alt+P, P";
    case Way::F10: return "F10, the arrows to Parameter List and Enter";
    case Way::CloseBox: return "the window's close box";
    case Way::AltThenClick: return "Alt alone, then a click into another entry";
    case Way::MenuClicks: return "clicks on Parameters and Parameter List";
    case Way::ContextMenu: return "the entry's context menu";
    }
    return "?";
}

QString EntryText(QWidget* e) {
    if (auto* l = qobject_cast<QLineEdit*>(e))
        return l->text();
    if (auto* c = qobject_cast<QComboBox*>(e))
        return c->currentText();
    return {};
}

QWidget* EntryEditor(QWidget* e) {
    if (auto* c = qobject_cast<QComboBox*>(e); c && c->lineEdit())
        return c->lineEdit();
    return e;
}

// The window `name`: one of the program's, else a top-level window of that
// name on the screen (a tool window of a window).
QWidget* FindForm(const char* name) {
    if (QWidget* w = platform::WindowFind(QLatin1String(name)))
        return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

// The child window frame that holds `w`, if any.
QMdiSubWindow* FrameOf(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p))
            return sub;
    return nullptr;
}

class LeavingCheck : public ::testing::TestWithParam<Row> {
  protected:
    void Go(Way way);

    // The parameter list item of this kind's Parameters menu.
    QAction* ListItem() const {
        QAction* a = run_->Main()->Item(6, 0);
        return a && a->isEnabled() ? a : run_->Main()->Item(6, 4);
    }
    // The main window made the active one; where a box comes as the window
    // left is checked, the person answers it and goes again (the offscreen
    // platform hands the activation to no window when a box goes).
    bool MainActive() {
        QWindow* win = person::TopWindow(run_->Main());
        for (int k = 0; k < 2 && QGuiApplication::focusWindow() != win; ++k) {
            const qsizetype shown = boxes_ ? boxes_->shown.size() : 0;
            run_->Main()->activateWindow();
            (void)QTest::qWaitFor(
                [&] { return QGuiApplication::focusWindow() == win || (boxes_ && boxes_->shown.size() != shown); },
                5000);
        }
        return QGuiApplication::focusWindow() == win;
    }
    // The menu `entry` opened by Alt and its access key: true when it opened.
    bool AltOpens(QAction* entry) {
        if (!MainActive())
            return false;
        person::Key(person::AccessKey(entry->text()), Qt::AltModifier);
        const bool opened = person::OpenPopup() && person::OpenPopup() == entry->menu();
        person::DismissPopup();
        return opened;
    }
    bool Reach(const Row& r);
    // A click into `entry`, its window brought to the front first where
    // another covers it; false when it does not take the focus.
    static bool ClickInto(QWidget* entry) {
        QWidget* editor = EntryEditor(entry);
        if (!person::Activate(entry))
            return false;
        QWidget* at = person::WidgetAt(editor, editor->rect().center());
        if (QMdiSubWindow* sub = FrameOf(entry); sub && at != editor && !editor->isAncestorOf(at)) {
            const QPoint title = person::TitleBarRect(sub, QStyle::SC_TitleBarLabel).center();
            if (!person::Uncover(sub, title))
                return false;
            person::Click(sub, title);
        }
        person::Click(editor);
        return entry->hasFocus() || editor->hasFocus();
    }

    std::unique_ptr<ProgramRun> run_;
    std::unique_ptr<ReturnAnswers> boxes_;
};

bool LeavingCheck::Reach(const Row& r) {
    mainwin::mdimain_frm* m = run_->Main();
    for (const Step& s : r.way) {
        if (!s.form) {
            if (!MainActive())
                return false;
            if (!person::ChooseByMouse(m->menuBar(), m->Item(0, s.array - 1), m->Item(s.array, s.index))) {
                ADD_FAILURE() << "the menu of item " << s.array << "," << s.index << " did not open";
                return false;
            }
        } else {
            QWidget* w = FindForm(s.form);
            QWidget* b = !w ? nullptr : s.pick ? s.pick(w) : w->findChild<QAbstractButton*>(QLatin1String(s.button));
            if (!b || !b->isVisible() || !b->isEnabled()) {
                ADD_FAILURE() << (s.button ? s.button : "the button") << " of " << s.form
                              << " is not there, shown and on";
                return false;
            }
            person::Activate(w);
            person::Click(b);
        }
        ProgramRun::Settle();
    }
    return true;
}

void LeavingCheck::Go(Way way) {
    const Row& r = GetParam();
    SCOPED_TRACE(WayName(way));
    run_ = std::make_unique<ProgramRun>(r.kind);
    QString why;
    ASSERT_TRUE(run_->Start(&why)) << S(why);
    testsupport::ScriptedFileDialog files;
    if (r.seed)
        r.seed(*run_, files);
    boxes_ = std::make_unique<ReturnAnswers>(&run_->msgs);
    ReturnAnswers& boxes = *boxes_;
    ASSERT_TRUE(Reach(r));
    QWidget* form = FindForm(r.form);
    ASSERT_TRUE(form) << r.form << " did not open";
    QWidget* entry = r.pick ? r.pick(form) : form->findChild<QWidget*>(QLatin1String(r.entry));
    ASSERT_TRUE(entry && entry->isVisible() && entry->isEnabled()) << r.entry << " is not there, shown and on";
    boxes.shown.clear();

    // The refused value typed over what the entry holds.
    ASSERT_TRUE(ClickInto(entry)) << r.entry << " does not take the focus";
    person::Key(Qt::Key_A, Qt::ControlModifier);
    person::Type(QLatin1String(r.typed));
    ASSERT_EQ(EntryText(entry), QLatin1String(r.typed)) << "the entry did not take what was typed";
    ASSERT_TRUE(boxes.shown.isEmpty()) << S(boxes.shown.join(' '));

    QPointer<QWidget> alive(entry);
    mainwin::mdimain_frm* m = run_->Main();
    QAction* params = m->Item(0, 5);
    // A tool window of its own keeps the keys from the main window's menus:
    // the person goes to the main window first (another window takes the
    // focus).
    const bool own = !FrameOf(entry);
    if (own && (way == Way::AltKeys || way == Way::F10 || way == Way::MenuClicks)) {
        ASSERT_TRUE(MainActive());
        ProgramRun::Settle();
    }
    switch (way) {
    case Way::AltKeys:
        person::Key(person::AccessKey(params->text()), Qt::AltModifier);
        ASSERT_EQ(person::OpenPopup(), params->menu()) << "Alt+P opened no Parameters menu";
        person::Key(person::AccessKey(ListItem()->text()));
        break;
    case Way::F10:
        ASSERT_TRUE(person::ChooseByKeys(m->menuBar(), params, ListItem(), true));
        break;
    case Way::MenuClicks:
        ASSERT_TRUE(person::ChooseByMouse(m->menuBar(), params, ListItem()));
        break;
    case Way::AltThenClick: {
        QLineEdit* other = nullptr;
        for (QLineEdit* l : form->findChildren<QLineEdit*>())
            if (!other && l != EntryEditor(entry) && l->isVisible() && l->isEnabled() && !l->isReadOnly() &&
                l->focusPolicy() & Qt::ClickFocus)
                other = l;
        if (!other)
            GTEST_SKIP() << "the window has no other entry";
        if (own) {
            ASSERT_TRUE(person::Activate(form));
        }
        QTest::keyPress(person::KeyWindow(), Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(person::KeyWindow(), Qt::Key_Alt, Qt::NoModifier);
        QApplication::processEvents();
        EXPECT_TRUE(boxes.shown.isEmpty()) << "Alt alone checked the entry: " << S(boxes.shown.join(' '));
        person::Click(other);
        ProgramRun::Settle();
        EXPECT_TRUE(boxes.shown.contains(QLatin1String(r.message)))
            << "the entry was left for another without its check; boxes: " << S(boxes.shown.join(' '));
        break;
    }
    case Way::CloseBox:
        if (own)
            person::WindowSystemClose(entry->window());
        else if (!person::ClickCloseBox(FrameOf(entry)))
            GTEST_SKIP() << "the window has no close box";
        break;
    case Way::ContextMenu:
        person::Click(EntryEditor(entry), {}, Qt::RightButton);
        EXPECT_TRUE(qobject_cast<QMenu*>(person::OpenPopup())) << "no context menu";
        person::DismissPopup();
        break;
    }
    ProgramRun::Settle();
    // A window may close without checking its entries (its own rule).
    ASSERT_TRUE(alive || way == Way::CloseBox) << "the entry has gone";
    if (way == Way::AltKeys || way == Way::F10 || way == Way::MenuClicks) {
        EXPECT_TRUE(platform::WindowLoaded(QStringLiteral("paramet_frm"))) << "the item chosen did not act";
    }

    // The menus open.
    QAction* points = m->Item(0, 8);
    if (points->isVisible() && points->isEnabled()) {
        EXPECT_TRUE(AltOpens(points)) << "Alt+O";
    }
    EXPECT_TRUE(AltOpens(m->Item(0, 2))) << "Alt+M";
    if (!alive && way == Way::CloseBox)
        return;
    ASSERT_TRUE(alive) << "the entry has gone";
    EXPECT_EQ(EntryText(entry), QLatin1String(r.typed)) << "the entry lost what was typed";

    // The check still runs when the entry is left.
    if (!boxes.shown.contains(QLatin1String(r.message))) {
        ASSERT_TRUE(ClickInto(entry));
        person::Key(Qt::Key_Tab);
        ProgramRun::Settle();
    }
    EXPECT_TRUE(boxes.shown.contains(QLatin1String(r.message)))
        << "the check did not run; boxes: " << S(boxes.shown.join(' '));
}

TEST_P(LeavingCheck, AltKeys) {
    Go(Way::AltKeys);
}
TEST_P(LeavingCheck, F10) {
    Go(Way::F10);
}
TEST_P(LeavingCheck, CloseBox) {
    Go(Way::CloseBox);
}
TEST_P(LeavingCheck, AltThenClick) {
    Go(Way::AltThenClick);
}
TEST_P(LeavingCheck, MenuClicks) {
    Go(Way::MenuClicks);
}
TEST_P(LeavingCheck, ContextMenu) {
    Go(Way::ContextMenu);
}

// The amplifier's parameter `no` holding the hexadecimal `raw`.
Seed Hex(std::vector<std::pair<int, quint32>> items) {
    return [items](ProgramRun& run, testsupport::ScriptedFileDialog&) {
        for (const auto& [no, raw] : items)
            run.Amp().SetParam(0, no, {'0', '0', raw});
    };
}

// Tuning entry `entry` (its parameter as the tuning table names it) holding
// the hexadecimal `raw`.
Seed Tuning(std::vector<std::pair<int, quint32>> entries) {
    return [entries](ProgramRun& run, testsupport::ScriptedFileDialog&) {
        for (const auto& [entry, raw] : entries)
            run.Amp().SetParam(0, sslink::Sys().TunTbl[size_t(entry)].No.trimmed().toInt(), {'0', '0', raw});
    };
}

// An analyser measurement made (as the machine analyser leaves it), with a
// load of four times the motor's inertia: the gain search's first start
// page goes on to the second.
void Measured(ProgramRun&, testsupport::ScriptedFileDialog&) {
    sslink::Sys().AnaMeasFlag = -1;
    analyser::Ana().AnaJe = 5;
    analyser::Ana().AnaWmax = 500;
}

// File > Open answered with a graph record of type 10.
void RecordFile(ProgramRun&, testsupport::ScriptedFileDialog& files) {
    files.Answer(QStringLiteral(GRAPH_TEST_FILES "/small10.gpf"));
}

const Row kRows[] = {
    {"IndirectRegisters", {1}, {{10, 1}}, "indadr_frm", "txtRegValR(0)", "e7e", "0014"},
    {"FullClosedPage1", {10, 1}, {{5, 11}}, "closedfc_frm", "Text1(1)", "0", "9300", Hex({{19, 0x000C}})},
    {"FullClosedPage2", {10, 2}, {{5, 12}}, "closedre_frm", "Text1(1)", "0", "9300", Hex({{19, 0x000C}})},
    {"FullClosedEncoder", {10, 2}, {{5, 12}, {0, 0, "closedre_frm", "Command5"}}, "closedreinf_frm", "Text1(0)",
     "12345", "9513", Hex({{19, 0x000C}})},
    {"FullClosedSelection", {10, 1}, {{5, 11}, {0, 0, "closedfc_frm", "Command2"}}, "closdselectfc_frm",
     "Text1(0)", "30000", "9300", Hex({{19, 0x000C}, {50, 0x0300}})},
    {"TuningAuto", {10}, {{6, 1}}, "tunreal_frm", "Text8", "abc", "9300", Tuning({{1, 0x0000}, {2, 0x020C}})},
    {"TuningManual", {10}, {{6, 1}}, "tunman1_frm", "Text7(0)", "0", "9300", Tuning({{1, 0x0000}, {2, 0x030C}})},
    {"CommandFilterPosition", {10}, {{6, 1}, {0, 0, "tunman1_frm", "Command14"}}, "comflt1_frm", "Text1", "abc",
     "9300", Tuning({{1, 0x0000}, {2, 0x030C}, {24, 0x0000}})},
    {"CommandFilterSpeed", {10}, {{6, 1}, {0, 0, "tunman1_frm", "Command14"}}, "comflt2_frm", "Text3", "1001",
     "9300", Tuning({{1, 0x0000}, {2, 0x030C}, {24, 0x0002}})},
    {"Simulation", {10}, {{8, 2}}, "msimu_frm", "Text1", "0", "9300"},
    {"SimulationPattern", {10}, {{8, 2}, {0, 0, "msimu_frm", "Command4"}}, "msimusp_frm", "Text1(0)", "100001",
     "0014"},
    {"GainSearchStart", {10},
     {{8, 1},
      {0, 0, "gainsearchwiz1_frm", "Command1"},
      {0, 0, "gainsearchwiz2_frm", "Command1"},
      {0, 0, "bfgainsearch1_frm", "Command2(0)"}},
     "bfgainsearch2_frm", "Text1", "301", "9300", Measured},
    // The graph's cursor panel, a tool window of its own, over a record
    // opened from its file.
    {"GraphCursor", {10},
     {{3, 3}, {1, 0}, {0, 0, "graph2_frm", nullptr, [](QWidget* w) {
          return static_cast<QWidget*>(static_cast<graph::graph2_frm*>(w)->BtnCursor);
      }}},
     "graph2Cursor_frm", "txtA", "abc", "0014", RecordFile,
     [](QWidget* w) { return static_cast<QWidget*>(static_cast<graph::graph2Cursor_frm*>(w)->txtA); }},
};

INSTANTIATE_TEST_SUITE_P(Windows, LeavingCheck, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.label); });

} // namespace
