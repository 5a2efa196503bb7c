#pragma once
// The graph window in the program wired as it starts, against the simulated
// amplifier: the main window, its table of windows and its menus.
#include "graphfixture.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "mainwin/dispatch.h"
#include "mainwin/main_forms.h"
#include "mainwin/mdimain.h"
#include "mainwin/program.h"
#include "programfixture.h"
#include "scripteddialog.h"

#include <QAction>

#include <utility>
#include <vector>

namespace graphtest {

// The graph window in the main window as the program opens it: from the
// Monitor menu's item, activated by the main window (its first activation
// runs within the opening), File items the main window's own.
class GraphInMain : public GraphFixture {
  protected:
    void TearDown() override {
        testsupport::CloseWindows();
        sslink::FormTableReset();
        sslink::MainMenus().Reset();
        GraphFixture::TearDown();
    }
    void Start(int type, std::vector<int> stations = {0}) {
        GraphFixture::Start(type, std::move(stations));
        sslink::SysState& s = sslink::Sys();
        sslink::ReadSharedTexts(folder.Path() + s.DispTextFile, type);
        sslink::IdxLookupAll(folder.Path(), type, 0, 0, true);
        // The multi-axis types at servo station 1, as the station window
        // leaves it (the graph's item is off at the unit).
        if (type == 12 || type == 13) {
            s.UnitStaNo = QStringLiteral("00");
            s.StaLineNo = 1;
            s.StafixLine = "00 00 01 01 00 00";
            folder.Write("stafix.dat", "00 00 01 01 00 00\r\n00\r\n");
        }
        mainwin::RegisterFeatureForms();
        mainwin::InstallDispatch();
        mainwin::ShowMain();
        main = mainwin::MainForm();
        ASSERT_TRUE(main);
        Amp().ClearLog();
        boxes.shown.clear();
    }
    graph::graph2_frm* Open() {
        EXPECT_TRUE(testsupport::ChooseMenuItem(3, 3)) << "the graph's menu item is off";
        win = qobject_cast<graph::graph2_frm*>(platform::WindowFind("graph2_frm"));
        return win;
    }
    QAction* File(int item) const { return main->Item(1, item); }
    // File item `item` (0 Open, 1 Save, 2 Print) chosen from the menu, with
    // the file dialog answered `path` (none for ""); a disabled item fails.
    void FileItem(int item, const QString& path = {}) {
        QAction* a = File(item);
        ASSERT_TRUE(a && a->isEnabled()) << "File item " << item << " is off";
        if (!path.isEmpty())
            files.Answer(path);
        a->trigger();
        QApplication::processEvents();
    }

    QPointer<mainwin::mdimain_frm> main;
    testsupport::ScriptedFileDialog files;
};

} // namespace graphtest
