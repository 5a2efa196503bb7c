/*
 * Puts the shared link, settings, menu and window state back to a known start before each test,
 * then lets the test choose an amplifier type, open the main window and reach its menu items.
 * SetUp already picks type 1, so another SetType or a changed system file must come before
 * OpenMain to affect the load. Messages gather in msgs, and ended counts the program ends.
 */
#pragma once
// A main window on a fresh copy of the system folder, with scripted message
// boxes and the program's end recorded instead of taken.
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/settings.h"
#include "mainwin/mainhooks.h"
#include "mainwin/mdimain.h"
#include "mainwin/numlibs.h"
#include "mainwin/program.h"
#include "platform/windows.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace mwtest {

class MainWinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sslink::Link().Reset();
        sslink::Sys().Reset();
        sslink::MainMenus().Reset();
        mainwin::MainWinHooksGet().Reset();
        mainwin::NumLibsReset();
        platform::WindowsReset();
        msgs.shown.clear();
        sslink::Link().SysPath = folder.Path();
        mainwin::MainWinHooksGet().EndProgram = [this] { ++ended; };
        SetType(1, 0, 0);
        sslink::Sys().BaudNo = 1;
        sslink::Sys().UserCorpStr = QStringLiteral("Acme Drives");
        sslink::Sys().UserNameStr = QStringLiteral("J. Smith");
    }

    void TearDown() override {
        // Goes backwards so that a window leaving the list as it is deleted does not shift those
        // still to come. Windows with a parent are skipped, as Qt deletes them along with it.
        for (int i = platform::WindowCount() - 1; i >= 0; --i)
            if (QWidget* w = platform::WindowAt(i); w && !w->parentWidget())
                delete w;
        platform::WindowsReset();
        QApplication::processEvents();
        mainwin::NumLibsReset();
    }

    // Amplifier type, model variant and parameter flag, with the type's
    // display texts as the start-up reads them.
    void SetType(int type, int variant, int paraFlag) {
        sslink::SysState& s = sslink::Sys();
        s.AmpType = type;
        s.ModelVariant = variant;
        s.ParaFlag = paraFlag;
        // The type is padded to two digits: 1 gives "disp01.dat", 12 gives "disp12.dat".
        s.DispTextFile = QStringLiteral("disp%1.dat").arg(type, 2, 10, QLatin1Char('0'));
        sslink::ReadSharedTexts(folder.Path() + s.DispTextFile, type);
        sslink::IdxLookupAll(folder.Path(), type, paraFlag, variant, true);
    }

    mainwin::mdimain_frm* OpenMain() {
        mainwin::ShowMain();
        main = mainwin::MainForm();
        return main;
    }

    QAction* Item(int array, int index) const { return main ? main->Item(array, index) : nullptr; }

    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter msgs;
    // Turns null by itself when the window is destroyed, which tests use to see whether it
    // survived.
    QPointer<mainwin::mdimain_frm> main;
    int ended = 0;
};

} // namespace mwtest
