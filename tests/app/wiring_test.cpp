// The program as it is wired: every menu item of every amplifier type opens
// its window through the program's own table of windows; each window's
// hooks are set or the controls that would call them are disabled, and the
// main window runs each window's activation handler.
#include "programrun.h"

#include "link/globals.h"
#include "link/paratbl.h"
#include "mainwin/filemenu.h"
#include "mainwin/mdimain.h"
#include "monitor/detinf_frm.h"
#include "params/paramet.h"
#include "platform/hooks.h"
#include "platform/windows.h"
#include "sim/ampsim.h"
#include "tuning/tunman.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using apptest::Kind;
using apptest::ProgramRun;

std::string WiringStr(const QString& s) {
    return s.toStdString();
}

class Wiring : public ::testing::TestWithParam<Kind> {};

TEST_P(Wiring, EveryWindowHasItsHooksOrItsControlsDisabledAndIsActivated) {
    ProgramRun run(GetParam());
    QString why;
    ASSERT_TRUE(run.Start(&why)) << WiringStr(why);
    QSet<QString> opened, gated;
    for (const apptest::MenuItem& item : run.Items()) {
        SCOPED_TRACE(WiringStr(item.Name()));
        const auto wins = run.Open(item);
        for (const QPointer<QWidget>& w : wins) {
            if (!w)
                continue; // it closed itself (its own refusal)
            const QString name = platform::WindowName(w);
            opened << name;
            if (qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
                auto* f = dynamic_cast<platform::FormHandlers*>(w.data());
                ASSERT_TRUE(f) << WiringStr(name) << " is not a window of the program";
                EXPECT_GE(f->ActivateCount(), 1)
                    << WiringStr(name) << " opened without its activation handler";
            }
            for (QWidget* c : w->findChildren<QWidget*>()) {
                for (const platform::GateState& g : platform::GatesOf(c)) {
                    gated << g.what;
                    if (!g.available) {
                        EXPECT_FALSE(c->isEnabled()) << WiringStr(name) << " " << WiringStr(c->objectName())
                                                     << " waits for " << WiringStr(g.what);
                    }
                }
            }
        }
        // An enabled File item has a routine behind it in the active window.
        for (int i = 0; i < 3; ++i) {
            if (run.Main()->Item(1, i)->isEnabled()) {
                EXPECT_TRUE(mainwin::FileItemUsable(i)) << "File item " << i;
            }
        }
        run.CloseChildren();
    }
    ASSERT_FALSE(opened.isEmpty());

    for (const platform::HookBase* h : platform::HookBase::All()) {
        if (h->IsSet())
            continue;
        if (h->Use() == platform::HookUse::Required) {
            ADD_FAILURE() << "the program leaves hook " << WiringStr(h->Name()) << " unset";
            continue;
        }
        // A gated hook is named after the window that calls it: once that
        // window was open, the control that calls the hook must have waited.
        const QString owner = h->Name().section('.', 0, 0);
        if (opened.contains(owner)) {
            EXPECT_TRUE(gated.contains(QStringLiteral("hook ") + h->Name()))
                << "hook " << WiringStr(h->Name()) << " is unset and no control of " << WiringStr(owner)
                << " waits for it";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, Wiring, ::testing::ValuesIn(apptest::AllKinds()),
                         [](const auto& info) { return WiringStr(info.param.Name()); });

// Automatic operation: the program comes up with the main window and, in
// it, the program-operation window, and stays up.
TEST(AutoStart, OpensProgramOperationInTheMainWindowAndStaysUp) {
    ProgramRun run({10});
    run.autoope = "1\r\n";
    QString why;
    ASSERT_TRUE(run.Start(&why)) << WiringStr(why);
    EXPECT_TRUE(run.Main()->isVisible());
    QWidget* w = platform::WindowFind(QStringLiteral("prgope_frm"));
    ASSERT_TRUE(w);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(w->parentWidget())) << "a child of the main window";
    ProgramRun::Settle();
    EXPECT_TRUE(run.Main()->isVisible());
}

// The point table, activated by the main window, switches the File items
// on; its load error closes it at that activation.
TEST(Activation, PointTableSwitchesTheFileItemsAndClosesAfterALoadError) {
    ProgramRun run({14});
    QString why;
    ASSERT_TRUE(run.Start(&why)) << WiringStr(why);
    const auto opened = run.Open({9, 0, {}});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(platform::WindowName(opened[0]), "poszq5k_frm");
    EXPECT_TRUE(run.Main()->Item(1, 0)->isEnabled());
    EXPECT_TRUE(run.Main()->Item(1, 2)->isEnabled());
    run.CloseChildren();
    EXPECT_FALSE(run.Main()->Item(1, 0)->isEnabled());

    // Without its command rows the window cannot work: it says so and goes.
    QFile::remove(run.SysPath() + "command.dat");
    EXPECT_TRUE(run.Open({9, 0, {}}).isEmpty() ||
                !platform::WindowLoaded(QStringLiteral("poszq5k_frm")));
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("poszq5k_frm")));
    EXPECT_TRUE(run.msgs.shown.size() >= 1);
    EXPECT_EQ(run.msgs.shown.last().number, "0039");
}

// The manual tuning page reads the amplifier at its first activation.
TEST(Activation, ManualTuningPageReadsAtItsActivation) {
    ProgramRun run({10});
    QString why;
    ASSERT_TRUE(run.Start(&why)) << WiringStr(why);
    const int modeNo = sslink::Sys().TunTbl[2].No.trimmed().toInt();
    run.Amp().SetParam(0, modeNo, {'0', '0', 0x030C}); // manual mode 1
    const auto opened = run.Open({6, 1, {}});
    ASSERT_EQ(opened.size(), 1);
    auto* page = qobject_cast<tuning::tunman_frm*>(opened[0].data());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->FirstDone);
    EXPECT_FALSE(page->Text8->text().isEmpty()) << "the first read fills the page";
}

// The parameter list: Details opens the detail window; the changed list and
// the initial values are set by the program itself.
TEST(ParameterList, DetailsOpensTheDetailWindowAndEveryButtonIsWired) {
    for (const int type : {5, 15}) {
        SCOPED_TRACE(type);
        ProgramRun run({type});
        QString why;
        ASSERT_TRUE(run.Start(&why)) << WiringStr(why);
        const auto opened = run.Open({6, 0, {}});
        ASSERT_EQ(opened.size(), 1);
        auto* list = qobject_cast<ssparams::paramet_frm*>(opened[0].data());
        ASSERT_TRUE(list);
        // The changed list and the initial values have their windows.
        EXPECT_TRUE(ssparams::ParamHooksGet().ShowParaList2);
        EXPECT_TRUE(ssparams::ParamHooksGet().ParaInit);
        list->Command1[2]->click(); // read all
        ProgramRun::Settle();
        if (type != 5)
            continue;
        list->Grid1->setCurrentCell(2, 0);
        QString shown;
        QTimer::singleShot(0, [&] {
            if (QWidget* d = platform::WindowFind(QStringLiteral("detinf_frm"))) {
                shown = platform::WindowName(d);
                d->close();
            }
        });
        list->Command1[5]->click();
        EXPECT_EQ(shown, "detinf_frm");
    }
}

} // namespace
