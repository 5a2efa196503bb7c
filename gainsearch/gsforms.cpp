// The gain-search windows in the program's table of windows.
#include "gainsearch/gsforms.h"

#include "gainsearch/gsmain.h"
#include "gainsearch/gspages.h"
#include "gainsearch/gswindow.h"
#include "link/formtable.h"
#include "link/forms.h"
#include "mainwin/filemenu.h"
#include "mainwin/mdimain.h"

#include <QAction>

namespace gainsearch {

namespace {

// A child window of the main window with a fixed border, loaded by its
// `Form_Load`.
template <class F> void Register(const char* name, sslink::FormFileOps file = {}) {
    // The first callback only creates the window; the second fixes the border before `Form_Load`
    // runs and hands that call's result on. Its cast holds because the first callback made the
    // widget as an F, so both must keep naming the same type.
    sslink::FormTableSet(QLatin1String(name),
                          sslink::FormEntry{[] { return static_cast<QWidget*>(new F); },
                                             [](QWidget* w) {
                                                 mainwin::SetFixedBorder(w);
                                                 return static_cast<F*>(w)->Form_Load();
                                             },
                                             std::move(file),
                                             {}});
}

} // namespace

void RegisterGainSearchForms() {
    MainServices& m = Main();
    m.Show = [](const QString& name) { return sslink::FormShow(name); };
    m.OpenChild = sslink::OpenChild;
    m.ItemEnable = [](int array, int index, bool on) {
        // The main window is looked up at each call, so a request without a main window or without
        // that item does nothing.
        if (mainwin::mdimain_frm* main = mainwin::MainForm())
            if (QAction* a = main->Item(array, index))
                a->setEnabled(on);
    };
    m.FileOpen = [] { mainwin::FileMenuClick(0); };

    Register<gainsearchwiz1_frm>("gainsearchwiz1_frm");
    Register<gainsearchwiz2_frm>("gainsearchwiz2_frm");
    sslink::FormFileOps result;
    // The callback ignores the window and name it is passed; what the reader returns becomes the
    // result of the Open.
    result.Open = [](QWidget*, const QString&) { return Main().HgfFileLoad(); };
    Register<bfgainsearch1_frm>("bfgainsearch1_frm", result);
    Register<bfgainsearch2_frm>("bfgainsearch2_frm");
    Register<gainsearch_frm>("gainsearch_frm");
    Register<gainsearchmsg_frm>("gainsearchmsg_frm");
    // Only the last callback is set: no widget is made or loaded through the table, the entry just
    // calls `OpenInpset`.
    sslink::FormTableSet(QStringLiteral("inpset_frm"), sslink::FormEntry{{}, {}, {}, [] { OpenInpset(); }});
}

} // namespace gainsearch
