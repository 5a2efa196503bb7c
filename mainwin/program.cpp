/*
 * Connects the start-up code to the windows of this program. InstallProgramHooks has to run before
 * the start-up calls its hooks; from then on ShowMain opens the main window through them, and
 * ShowPrgOpe puts the program-operation window on top of that.
 */
#include "mainwin/program.h"

#include "link/formtable.h"
#include "link/startup.h"
#include "mainwin/debugmod.h"
#include "mainwin/dispatch.h"
#include "mainwin/mainhooks.h"
#include "mainwin/mdimain.h"
#include "mainwin/splash.h"

#include <QCoreApplication>

namespace mainwin {

void ShowMain() {
    QWidget* w = platform::WindowOpen(QStringLiteral("mdimain_frm"), [] {
        auto* form = new mdimain_frm;
        platform::WindowLoad(form, QStringLiteral("mdimain_frm"));
        form->MDIForm_Load();
        return form;
    });
    if (w && !w->isMaximized())
        w->showMaximized();
}

void ShowPrgOpe() {
    ShowMain();
    sslink::FormShow(QStringLiteral("prgope_frm"));
}

void InstallProgramHooks() {
    sslink::StartupHooks& h = sslink::MainHooks();
    h.ShowSplash = ShowSplash;
    h.UnloadSplash = UnloadSplash;
    h.ResetTables = nullptr;
    // Runs the load procedure on the main window that MainForm returns; with none it does nothing,
    // whereas ShowMain can create the window.
    h.MainFormLoad = [] {
        if (mdimain_frm* form = MainForm())
            form->MDIForm_Load();
    };
    h.ShowMain = ShowMain;
    h.ProcessEvents = [] { QCoreApplication::processEvents(); };
    MainWinHooksGet().EndProgram = [] { QCoreApplication::exit(0); };
    RegisterMemoryMonitor();
    InstallDispatch();
}

} // namespace mainwin
