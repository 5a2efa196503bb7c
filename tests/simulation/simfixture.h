#pragma once
// The program's main window against the simulated amplifier, seeded from a
// fresh copy of the system folder, message boxes and file dialogs scripted,
// the simulation's windows opened from the program's own menu.
#include "analyser/anastate.h"
#include "link/disptext.h"
#include "link/formtable.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/paratbl.h"
#include "link/settings.h"
#include "mainwin/program.h"
#include "linkfixture.h"
#include "programfixture.h"
#include "mainwin/dispatch.h"
#include "mainwin/filemenu.h"
#include "mainwin/main_forms.h"
#include "mainwin/mainhooks.h"
#include "mainwin/mdimain.h"
#include "mainwin/numlibs.h"
#include "platform/filedialog.h"
#include "platform/windows.h"
#include "scriptedpresenter.h"
#include "simulation/simcore.h"
#include "simulation/simgraph.h"
#include "simulation/simwin.h"
#include "sysfolder.h"
#include "typing.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <deque>

#include "qstringprint.h"

namespace simtest {

class ScriptedFileDialog : public platform::FileDialogPresenter {
  public:
    ScriptedFileDialog() { platform::SetFileDialog(this); }
    ~ScriptedFileDialog() override { platform::SetFileDialog(nullptr); }
    void Answer(const QString& name) { answers_.push_back(name); }
    QString Choose(const platform::FileDialogRequest&) override {
        if (answers_.empty())
            return QString();
        const QString a = answers_.front();
        answers_.pop_front();
        return a;
    }

  private:
    std::deque<QString> answers_;
};

class SimProgram : public testsupport::LinkFixture {
  protected:
    void SetUp() override {
        testsupport::CopyFiles(QDir(QStringLiteral(SERVOSTAT_SYSDATA_DIR)), {"*.bmp"},
                               QDir(folder.Path()));
        testsupport::ResetProgram();
        analyser::Ana().Reset();
        simulation::MsimReset();
    }

    void Start(int type = 10) {
        sim::AmpOptions o;
        o.ampType = type;
        o.sysFolder = folder.Path();
        StartLink(o, 4.0);
        sslink::Link().SysPath = folder.Path();
        sslink::SysState& s = sslink::Sys();
        s.AmpType = type;
        s.BaudNo = 1;
        s.DispTextFile = QStringLiteral("disp%1.dat").arg(type, 2, 10, QLatin1Char('0'));
        sslink::ReadSharedTexts(folder.Path() + s.DispTextFile, type);
        sslink::IdxLookupAll(folder.Path(), type, 0, 0, true);
        mainwin::InstallDispatch();
        mainwin::RegisterFeatureForms();
        mainwin::ShowMain();
        main = mainwin::MainForm();
        ASSERT_TRUE(main);
    }

    void TearDown() override {
        testsupport::CloseWindows();
        sslink::FormTableReset();
        mainwin::NumLibsReset();
        LinkFixture::TearDown();
    }

    QWidget* Window(const QString& name) const { return platform::WindowFind(name); }
    template <class T = QWidget> T* Ctl(const QString& window, const QString& name) const {
        QWidget* w = Window(window);
        return w ? w->findChild<T*>(name) : nullptr;
    }
    // Makes window `name` the active one through the main window's area.
    void Activate(const QString& name) {
        QWidget* w = Window(name);
        ASSERT_TRUE(w) << name.toStdString();
        testsupport::ActivateChild(w);
    }
    void Click(const QString& window, const QString& button) {
        auto* b = Ctl<QAbstractButton>(window, button);
        ASSERT_TRUE(b) << window.toStdString() << " " << button.toStdString();
        ASSERT_TRUE(b->isEnabled()) << window.toStdString() << " " << button.toStdString();
        ASSERT_TRUE(b->isVisible())
            << window.toStdString() << " " << button.toStdString() << " is not on view";
        b->click();
        QApplication::processEvents();
    }
    // Types `text` into a box, key by key to the focused box, and leaves it
    // with Tab.
    void Type(const QString& window, const QString& box, const QString& text) {
        auto* t = Ctl<QWidget>(window, box);
        ASSERT_TRUE(t) << box.toStdString();
        testsupport::Type(t, text);
        testsupport::KeyToFocus(Qt::Key_Tab);
        QApplication::processEvents();
    }
    // Types into a box and confirms it with Enter.
    void Enter(const QString& window, const QString& box, const QString& text) {
        auto* t = Ctl<QWidget>(window, box);
        ASSERT_TRUE(t) << box.toStdString();
        testsupport::Type(t, text);
        Confirm(window, box);
    }
    // Enter in a box as it stands.
    void Confirm(const QString& window, const QString& box) {
        auto* t = Ctl<QWidget>(window, box);
        ASSERT_TRUE(t) << box.toStdString();
        if (QApplication::focusWidget() != t)
            testsupport::FocusOn(t);
        testsupport::KeyToFocus(Qt::Key_Return);
        QApplication::processEvents();
    }
    // Closes a window by its close box; it is gone once the events it
    // leaves have run.
    void CloseByBox(const QString& name) {
        testsupport::CloseBox(Window(name));
        QApplication::processEvents();
    }
    QString Text(const QString& window, const QString& name) const {
        if (auto* l = Ctl<QLabel>(window, name))
            return l->text();
        if (auto* t = Ctl<QLineEdit>(window, name))
            return t->text();
        return QStringLiteral("<none>");
    }
    QString ActiveName() const {
        QMdiSubWindow* sub = main ? main->Area()->currentSubWindow() : nullptr;
        return sub ? platform::WindowName(sub->widget()) : QString();
    }

    // The simulation window from the analysis menu.
    void OpenSimulation() {
        ASSERT_TRUE(testsupport::ChooseMenuItem(8, 2)) << "the simulation's menu item is off";
        ASSERT_EQ(ActiveName(), "msimu_frm");
    }
    // The motor typed into the machine dialog's motor list: a listed name
    // chosen with Enter, as the list's own entry takes it; any other text
    // left with Tab.
    void ChooseMotor(const QString& motor) {
        auto* c = Ctl<QComboBox>("msimumot_frm", "Combo1");
        ASSERT_TRUE(c);
        testsupport::Type(c, motor);
        if (c->findText(motor) >= 0) {
            testsupport::KeyToFocus(Qt::Key_Return);
            ASSERT_EQ(c->currentText(), motor) << "the list's completion changed the typed name";
        } else {
            testsupport::KeyToFocus(Qt::Key_Tab);
        }
        QApplication::processEvents();
    }
    // Tab `i` of the machine dialog brought to the front by a click on it.
    void MachineTab(int i) {
        auto* t = Ctl<QTabWidget>("msimumot_frm", "SSTab1");
        ASSERT_TRUE(t);
        if (t->currentIndex() != i)
            QTest::mouseClick(t->tabBar(), Qt::LeftButton, {}, t->tabBar()->tabRect(i).center());
        QApplication::processEvents();
        ASSERT_EQ(t->currentIndex(), i) << "the click on tab " << i << " did not show it";
    }
    // The machine dialog opened from the simulation window, set to a
    // hand-entered machine on motor `motor`.
    void ManualMotor(const QString& motor) {
        Activate(QStringLiteral("msimu_frm"));
        Click("msimu_frm", "Command5");
        ASSERT_TRUE(Window("msimumot_frm"));
        MachineTab(1);
        Click("msimumot_frm", "Option1(1)");
        MachineTab(0);
        ChooseMotor(motor);
    }
    // A hand-entered machine on motor `motor` with ratio and frequency.
    void ManualMachine(const QString& motor, const QString& ratio, const QString& freq) {
        ManualMotor(motor);
        MachineTab(1);
        Type("msimumot_frm", "Text3", ratio);
        Type("msimumot_frm", "Text4", freq);
        Click("msimumot_frm", "Command3(1)");
    }
    // The speed pattern: T1..T5, speed, start and end speed, each box typed
    // and left with Tab, then OK. A box refused as it is left ends the entry
    // there, its message shown and the dialog open.
    void Pattern(const QStringList& v) {
        Activate(QStringLiteral("msimu_frm"));
        Click("msimu_frm", "Command4");
        ASSERT_TRUE(Window("msimusp_frm"));
        const qsizetype before = boxes.shown.size();
        for (int i = 0; i < 8; ++i) {
            Type("msimusp_frm", QStringLiteral("Text1(%1)").arg(i), v.value(i));
            if (boxes.shown.size() != before)
                return;
        }
        Click("msimusp_frm", "Command1");
    }
    void Run() {
        Activate(QStringLiteral("msimu_frm"));
        Click("msimu_frm", "Command1");
    }
    simulation::msimGraph_frm* Graph() const {
        return qobject_cast<simulation::msimGraph_frm*>(Window(QStringLiteral("msimGraph_frm")));
    }

    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter boxes;
    ScriptedFileDialog files;
    QPointer<mainwin::mdimain_frm> main;
};

} // namespace simtest
