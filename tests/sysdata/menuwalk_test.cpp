// The program as wired, on every amplifier kind the settings offer: the main
// window computes its menus for the kind, and every item it enables is
// chosen against the simulated amplifier of that kind, then Help on the
// window it opened. Whatever a window looks up in the system folder and
// does not find (a screen key, a command group, a message, a help section)
// and every failure message it shows is named, with the kind and the item.
#include "link/datamiss.h"
#include "link/disptext.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/paratbl.h"
#include "link/settings.h"
#include "link/trace.h"
#include "mainwin/dispatch.h"
#include "mainwin/help.h"
#include "mainwin/main_forms.h"
#include "mainwin/mainhooks.h"
#include "mainwin/mdimain.h"
#include "mainwin/menustate.h"
#include "mainwin/numlibs.h"
#include "mainwin/program.h"
#include "platform/clock.h"
#include "platform/serialport.h"
#include "platform/windows.h"
#include "scriptedpresenter.h"
#include "testclocks.h"
#include "sim/ampsim.h"
#include "sysfolder.h"
#include "walkfixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <gtest/gtest.h>

#include <memory>

namespace sftest {
namespace {

// One column of the menu table: a kind, and on the multi-axis types whether
// the current station is the unit.
struct Column {
    Kind kind;
    bool servo = false;
    std::string Name() const {
        return kind.Name().toStdString() + (servo ? " servo station" : "");
    }
};

void PrintTo(const Column& c, std::ostream* os) { *os << c.Name(); }

std::vector<Column> Columns() {
    std::vector<Column> out;
    for (const Kind& k : Kinds()) {
        out.push_back({k, false});
        if (k.type == 12 || k.type == 13)
            out.push_back({k, true});
    }
    return out;
}

// Messages a window shows as part of its normal course when it opens: the
// questions the user answers, and the refusal of an item the menus offer on
// a type that has not its page. Every other message is a failure.
const QSet<QString> kDialogue = {
    "0086", // test operation: keep clear of the machine, start?
    "9416", // program test run: the amplifier runs from the inputs set here
    "0118", // the fully-closed items, which the menus offer on types 1 to 9, refuse there
    "0166", // device assignment of type 12: read at opening?
    "0193", // device assignment of type 14: read at opening?
};

class MenuWalk : public ::testing::TestWithParam<Column> {
  protected:
    void SetUp() override {
        sslink::Link().Reset();
        sslink::Sys().Reset();
        sslink::MainMenus().Reset();
        mainwin::MainWinHooksGet().Reset();
        mainwin::NumLibsReset();
        platform::WindowsReset();
        windowtable::FormTableReset();
        mainwin::RegisterFeatureForms();
        mainwin::InstallDispatch();
        mainwin::MainWinHooksGet().EndProgram = [] {};
        sslink::Link().SysPath = folder.Path();
        clock_ = std::make_unique<testsupport::PeerClock>(20.0, 1000.0, amp_);
        platform::SetClock(clock_.get());
        sslink::LinkTrace::Get().clear();
        sslink::LinkTrace::Get().setEnabled(true);
    }

    void TearDown() override {
        if (HasFailure())
            for (const QString& l : sslink::LinkTrace::Get().lines())
                std::fprintf(stderr, "  %s\n", qPrintable(l));
        sslink::HelpQuit();
        for (int i = platform::WindowCount() - 1; i >= 0; --i)
            if (QWidget* w = platform::WindowAt(i); w && !w->parentWidget())
                delete w;
        platform::WindowsReset();
        QApplication::processEvents();
        sslink::commun_frm::Get().Comm1().close();
        if (amp_)
            amp_->Stop();
        platform::SetClock(nullptr);
        sslink::LinkTrace::Get().setEnabled(false);
        windowtable::FormTableReset();
        mainwin::NumLibsReset();
    }

    // The settings of the column as the start-up leaves them, the main
    // window, and the amplifier of the kind on the program's port.
    void Start(const Column& c) {
        sslink::SysState& s = sslink::Sys();
        s.AmpType = c.kind.type;
        s.ModelVariant = c.kind.variant;
        s.ParaFlag = c.kind.flag;
        s.BaudNo = 1;
        s.DispTextFile = QStringLiteral("disp%1.dat").arg(c.kind.type, 2, 10, QLatin1Char('0'));
        sslink::ReadSharedTexts(folder.Path() + s.DispTextFile, c.kind.type);
        sslink::IdxLookupAll(folder.Path(), c.kind.type, c.kind.flag, c.kind.variant, true);
        s.UnitStaNo = QStringLiteral("00");
        s.StaLineNo = c.servo ? 1 : 0;
        if (c.servo) {
            // The station setting as saved: pages that leave a station of
            // their own return to the saved one.
            QFile f(folder.File(QStringLiteral("stafix.dat")));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QByteArray all = f.readAll();
            f.close();
            all.replace(sslink::StafixColumn(c.kind.type) - 1, 2, "01");
            folder.Write(QStringLiteral("stafix.dat"), all);
        }
        s.PicPath = folder.Path();
        mainwin::ShowMain();
        main = mainwin::MainForm();
        ASSERT_TRUE(main);

        sim::AmpOptions o;
        o.ampType = c.kind.type;
        o.modelVariant = c.kind.variant;
        o.paraFlag = c.kind.flag;
        o.sysFolder = folder.Path();
        o.stationMode = sslink::Link().StaNoMode == 1;
        const int sta = sim::StationNumber(sslink::Link().StaChar.at(0));
        o.stations = {sta};
        if (c.kind.type == 12 || c.kind.type == 13)
            o.stations = {0, 1};
        o.unitStation = 0;
        o.clock = [c = clock_.get()] { return c->Now(); };
        amp_ = std::make_unique<sim::AmpSim>(o);
        QString err;
        ASSERT_TRUE(amp_->Start(&err)) << err.toStdString();
        auto& port = sslink::commun_frm::Get().Comm1();
        port.setDevice(amp_->SlavePath());
        ASSERT_TRUE(port.setSettings("9600,E,8,1"));
        ASSERT_EQ(port.open(), platform::PortStatus::Ok);
        stations_ = o.stations;
        // The newer types' parameter-block setting at B4, which every page
        // of the menus admits (their refusals are the gates' own tests).
        if (c.kind.type >= 10)
            for (int st : stations_)
                amp_->SetParam(st, sslink::TunNo(1).toInt(nullptr, 16), sim::Item{'0', '0', 0x000C});
    }

    // Each item starts from an amplifier at rest: a page that leaves its
    // test mode to the amplifier (type 14 variant 2) does not bar the next.
    void Rest() {
        for (int st : stations_)
            amp_->SetTestMode(st, '0');
    }

    void CloseChildren() {
        for (int round = 0; round < 3; ++round) {
            for (QMdiSubWindow* sub : main->Area()->subWindowList())
                sub->close();
            QApplication::processEvents();
        }
    }

    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter msgs;
    QPointer<mainwin::mdimain_frm> main;
    std::unique_ptr<sim::AmpSim> amp_;
    std::unique_ptr<platform::Clock> clock_;
    std::vector<int> stations_;
};

TEST_P(MenuWalk, EveryItemFindsWhatItNeeds) {
    const Column c = GetParam();
    Start(c);
    if (HasFatalFailure())
        return;
    int chosen = 0;
    for (int array = 2; array < mainwin::MainEntryCount; ++array) {
        QAction* entry = main->Item(0, array - 1);
        for (int index = 0; index < mainwin::GroupSize[array]; ++index) {
            QAction* item = main->Item(array, index);
            if (!item || !item->isEnabled() || !entry || !entry->isEnabled())
                continue;
            const std::string where = c.Name() + ": menu " + std::to_string(array) + "." +
                                      std::to_string(index) + " (" +
                                      QString(item->text()).remove(QLatin1Char('&')).toStdString() + ")";
            sslink::MissingDataClear();
            msgs.shown.clear();
            sslink::LinkTrace::Get().clear();
            Rest();
            main->submenu_Click(array, index);
            QApplication::processEvents();
            ++chosen;
            // Help on whatever window the item opened.
            if (main)
                mainwin::HelpEntry();
            QApplication::processEvents();
            for (const QString& miss : sslink::MissingData())
                ADD_FAILURE() << where << ": " << miss.toStdString();
            for (const auto& m : msgs.shown)
                if (!kDialogue.contains(m.number))
                    ADD_FAILURE() << where << ": message " << m.number.toStdString() << " "
                                  << m.text.toStdString();
            ASSERT_TRUE(main) << where << " closed the main window";
            CloseChildren();
        }
    }
    EXPECT_GT(chosen, 10) << c.Name();
}

INSTANTIATE_TEST_SUITE_P(Kinds, MenuWalk, ::testing::ValuesIn(Columns()),
                         [](const ::testing::TestParamInfo<Column>& i) {
                             const Kind& k = i.param.kind;
                             return "t" + std::to_string(k.type) + "v" + std::to_string(k.variant) +
                                    "c" + std::to_string(k.flag) + (i.param.servo ? "servo" : "");
                         });

} // namespace
} // namespace sftest
