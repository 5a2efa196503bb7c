// Menu dispatch: every item opens its window once, and the gates of the
// tuning, fully-closed, device-assignment and gain-search items decide on
// what the amplifier reports and the user answers.
#include "dispatchfixture.h"

#include "link/runerror.h"

#include <QAction>
#include <QPointer>

#include <functional>

namespace mwtest {
namespace {

using mainwin::MenuDispatch;

// ---- every item to its window ---------------------------------------------

struct ItemRow {
    // Menu group and position within it, the pair that submenu_Click and MenuDispatch take.
    int array;
    int index;
    const char* form;
};
// Items that open the same window whatever the type; those whose outcome depends on type,
// amplifier or an answer, such as (5, 1), (6, 1) or (8, 1), have tests of their own. Two items may
// share a window: (2, 1) and (2, 2) both lead to staset_frm, so four clicks over two rows must
// still leave one copy loaded.
const ItemRow kItems[] = {
    {2, 0, "sysset_frm"},    {2, 1, "staset_frm"},   {2, 2, "staset_frm"},   {2, 3, "autoope_frm"},
    {3, 0, "monidsp_frm"},   {3, 1, "highmoni_frm"}, {3, 2, "TjkMoni_frm"},  {3, 3, "graph2_frm"},
    {4, 0, "alarm_frm"},     {4, 1, "alarmhis_frm"}, {4, 2, "alarmdsp_frm"}, {5, 0, "didodsp_frm"},
    {5, 2, "rotrea_frm"},    {5, 3, "poweron_frm"},  {5, 4, "swnum_frm"},    {5, 5, "motinf_frm"},
    {5, 6, "inertia_frm"},   {5, 7, "absdata_frm"},  {5, 8, "vcauto_frm"},   {5, 9, "name_frm"},
    {5, 10, "unitlst_frm"},  {6, 0, "paramet_frm"},  {6, 4, "paramet_frm"},  {6, 5, "parasta_frm"},
    {6, 2, "paralist2_frm"}, {7, 0, "jogope_frm"},   {7, 1, "posope_frm"},   {7, 2, "motor_frm"},
    {7, 3, "doout_frm"},     {7, 4, "prgope_frm"},   {7, 5, "stepsend_frm"}, {7, 6, "prgtest_frm"},
    {8, 0, "macana_frm"},    {8, 2, "msimu_frm"},    {9, 0, "poszq5k_frm"},  {10, 0, "prgope2_frm"},
    {10, 1, "indadr_frm"},
};

// The parameter is the amplifier type the main window is opened for.
class EveryItem : public DispatchTest, public ::testing::WithParamInterface<int> {};

// The whole table runs in one main window and nothing is unloaded between rows, so the windows
// pile up. This also proves that no item depends on the others being closed.
TEST_P(EveryItem, OpensItsWindowOnceAndBringsItBack) {
    OpenFor(GetParam());
    for (const ItemRow& r : kItems) {
        SCOPED_TRACE(r.form);
        main->submenu_Click(r.array, r.index);
        // The second click must find the loaded window and activate it. A dispatch that built a
        // new one would raise the count to 2.
        main->submenu_Click(r.array, r.index);
        EXPECT_EQ(Loaded(r.form), 1);
        EXPECT_EQ(ActiveName(), r.form);
    }
    // The windows opened earlier are still the ones first loaded.
    main->submenu_Click(3, 0);
    EXPECT_EQ(ActiveName(), "monidsp_frm");
    EXPECT_EQ(Loaded("monidsp_frm"), 1);
    // A refused item would report itself through a message, so the list must stay empty; on
    // failure the message numbers are printed.
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
}
INSTANTIATE_TEST_SUITE_P(Types, EveryItem, ::testing::Values(1, 10, 12, 13));

TEST_F(DispatchTest, FunctionDisplayDependsOnType) {
    const struct {
        int type;
        const char* form; // "" = nothing opens
    } cases[] = {{12, "funcdsp2_frm"}, {14, "funcdsp_frm"}, {10, ""}, {1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        sslink::Sys().AmpType = c.type;
        // The main window is opened once and kept. Later rows change only AmpType beneath it, so
        // the item has to look at the type on each call and not remember the one it started with.
        if (!main)
            OpenFor(c.type);
        // Counted after the main window exists, so that opening it cannot pass for a window of the
        // item. With no form name to look for, the total is what shows that nothing opened.
        const int before = platform::WindowCount();
        MenuDispatch(5, 1);
        if (*c.form) {
            EXPECT_EQ(Loaded(c.form), 1);
        } else {
            EXPECT_EQ(platform::WindowCount(), before);
        }
    }
}

TEST_F(DispatchTest, ItemsWithoutAWindowDoNothing) {
    OpenFor(10);
    const int before = platform::WindowCount();
    // Most pairs lie just past the last item of their group: (3, 4) follows graph2_frm at (3, 3),
    // and (5, 13) follows the second fully-closed page at (5, 12). (0, 4) names a group that has
    // no windows in these tests.
    for (auto [a, i] : {std::pair{2, 9},
                        {3, 4},
                        {4, 3},
                        {5, 13},
                        {6, 7},
                        {7, 7},
                        {8, 3},
                        {9, 1},
                        {10, 2},
                        {0, 4}})
        MenuDispatch(a, i);
    EXPECT_EQ(platform::WindowCount(), before);
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(DispatchTest, ReadOnlyListOfUnitTypeSelectsTheConfiguredStation) {
    OpenFor(12);
    sslink::Sys().StaNo = 7;
    // A start value that no station has, so an ActStation left untouched is noticed.
    sslink::Sys().ActStation = "-1";
    MenuDispatch(6, 2);
    EXPECT_EQ(Loaded("paralist2_frm"), 1);
    // "stafix.dat" of the system folder names the configured station.
    EXPECT_EQ(sslink::Sys().ActStation, QString::number(sslink::Sys().StaNo));
    // The comparison with StaNo would also hold if both had become -1; this check rules that out.
    EXPECT_NE(sslink::Sys().ActStation, "-1");
}

// ---- gates against the amplifier ------------------------------------------

struct GateCase {
    // Becomes the test name suffix, so it must be unique and made of letters and digits only.
    const char* name;
    int type;
    int variant;
    int group, item;
    const char* block; // entry 1, the parameter-block setting ("" = the read fails)
    const char* mode;  // entry 2
    const char* ctl;   // entry 24
    const char* opens; // "" = no window
    QStringList msgs;
    // When checked, this is the value derived from ctl: "0002" gives 2 on type 10, while type 15
    // variant 1 turns "0001" into 3.
    int tunMode0; // -1: not looked at
    // Checked in each row; 0 means that no tuning page is in force.
    int tunMode1;
};

// The digit of mode that counts depends on the type: the second of four on types 10, 12, 14 and
// 15, the last on 11 and 13. The same digit can also lead to different pages: 2 opens the auto
// page on type 10 ("0200", TunMode[1] becomes 1) but tunman2_frm on type 11 ("0002", TunMode[1]
// becomes 2).
const GateCase kGates[] = {
    {"TuningB3RefusedOnType10", 10, 0, 6, 1, "000B", "0100", "0000", "", {"0076"}, -1, 0},
    {"TuningB3AdmittedOnType11", 11, 0, 6, 1, "000B", "0001", "0000", "tunreal_frm", {}, -1, 1},
    {"TuningB3AdmittedOnType13", 13, 0, 6, 1, "000B", "0004", "0000", "tunman1_frm", {}, -1, 4},
    {"TuningB7NotAMenuSetting", 12, 0, 6, 1, "110E", "0100", "0000", "", {"0076"}, -1, 0},
    // The older types have no tuning table: refused without a read.
    {"TuningRefusedOnOlderType", 4, 0, 6, 1, "0000", "0100", "0000", "", {"0076"}, -1, 0},
    {"ModeTwoIsAutoOnType10", 10, 0, 6, 1, "000A", "0200", "0002", "tunreal_frm", {}, 2, 1},
    {"ModeTwoIsManual2OnType11", 11, 0, 6, 1, "000A", "0002", "0000", "tunman2_frm", {}, -1, 2},
    {"ModeThreeIsAutoOnType13", 13, 0, 6, 1, "0000", "0003", "0000", "tunreal_frm", {}, -1, 1},
    {"ModeFourIsManual2OnType14", 14, 0, 6, 1, "100E", "0400", "0005", "tunman2_frm", {}, 5, 4},
    {"Type15Variant1AddsTwo", 15, 1, 6, 1, "000E", "0300", "0001", "tunman1_frm", {}, 3, 3},
    {"ModeZeroType12", 12, 0, 6, 1, "000C", "0000", "0000", "", {"0123"}, 0, 0},
    {"ModeZeroType11", 11, 0, 6, 1, "000C", "0000", "0000", "", {"0159"}, -1, 0},
    {"OtherDigitOpensNothing", 10, 0, 6, 1, "000A", "0700", "0000", "", {}, 0, 0},
    {"TuningReadFails", 10, 0, 6, 1, "", "0100", "0000", "", {"0002"}, -1, 0},
    {"Closed1AdmittedType10", 10, 0, 5, 11, "000C", "", "", "closedfc_frm", {}, -1, 0},
    {"Closed1B1RefusedType10", 10, 0, 5, 11, "0000", "", "", "", {"0118"}, -1, 0},
    {"Closed1B3AdmittedType11", 11, 0, 5, 11, "000B", "", "", "closedfc_frm", {}, -1, 0},
    {"Closed1RefusedType12", 12, 0, 5, 11, "000A", "", "", "", {"0118"}, -1, 0},
    {"Closed2B3RefusedType10", 10, 0, 5, 12, "000B", "", "", "", {"0118"}, -1, 0},
    {"Closed2B2RefusedType11", 11, 0, 5, 12, "000A", "", "", "", {"9500"}, -1, 0},
    {"Closed2B3AdmittedType11", 11, 0, 5, 12, "000B", "", "", "closedre_frm", {}, -1, 0},
    {"Closed2OpensWithoutCheckType12", 12, 0, 5, 12, "110E", "", "", "closedre_frm", {}, -1, 0},
    // No tuning table on the older types, so no block setting to read: both
    // fully-closed pages are refused without a read.
    {"Closed1RefusedOnOlderType", 1, 0, 5, 11, "000C", "", "", "", {"0118"}, -1, 0},
    {"Closed2RefusedOnOlderType", 8, 0, 5, 12, "000C", "", "", "", {"0118"}, -1, 0},
    {"Closed2ReadFailsType12", 12, 0, 5, 12, "", "", "", "", {"0002"}, -1, 0},
};

class Gate : public DispatchTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(Gate, DecidesOnTheAmplifierSettings) {
    const GateCase& c = GetParam();
    OpenFor(c.type, c.variant);
    StartAmp(c.type);
    // An empty string leaves the item undefined in the simulator, which is how a failing read is
    // produced. The numbers 0x40 to 0x42 are the decimal "64" to "66" that StartAmp puts into
    // tuning table entries 1, 2 and 24.
    if (*c.block)
        SetHexItem(0x40, c.block);
    if (*c.mode)
        SetHexItem(0x41, c.mode);
    if (*c.ctl)
        SetHexItem(0x42, c.ctl);
    // Set last, just before the call. The -1 cannot be mistaken for an expected first element,
    // since several rows expect 0 there.
    sslink::Sys().TunMode = {-1, 0};
    MenuDispatch(c.group, c.item);

    EXPECT_EQ(msgs.Numbers(), c.msgs);
    // Looks at all the gated pages, not just the expected one: the match must be loaded once and
    // the others not at all. An empty opens matches none, so each count must be 0.
    for (const char* form :
         {"tunreal_frm", "tunman1_frm", "tunman2_frm", "closedfc_frm", "closedre_frm"})
        EXPECT_EQ(Loaded(form), QLatin1String(form) == QLatin1String(c.opens) ? 1 : 0) << form;
    EXPECT_EQ(sslink::Sys().TunMode[1], c.tunMode1);
    if (c.tunMode0 >= 0) {
        EXPECT_EQ(sslink::Sys().TunMode[0], c.tunMode0);
    }
    // Every gate reads the parameter-block setting first, with "05"; the
    // older types have none to read.
    const auto log = amp_->Log();
    // The simulator runs for these types too, so an empty log proves that the refusal came without
    // any traffic. Returning here keeps the checks on the first log entry from failing.
    if (c.type < 10) {
        EXPECT_TRUE(log.empty());
        return;
    }
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().cmd, "05");
    EXPECT_EQ(log.front().data, "40");
}
INSTANTIATE_TEST_SUITE_P(Cases, Gate, ::testing::ValuesIn(kGates),
                         [](const auto& info) { return std::string(info.param.name); });

// The same item is chosen twice while the amplifier's mode digit changes from 3 to 0. The second
// call has to unload the page of the first and reset TunMode[1] before it reports that there is no
// page to open.
TEST_F(DispatchTest, TuningClosesTheOpenPageEvenWhenNoneFollows) {
    OpenFor(10);
    StartAmp(10);
    SetHexItem(0x40, "000A");
    SetHexItem(0x42, "0000");
    SetHexItem(0x41, "0300");
    MenuDispatch(6, 1);
    // Must hold before going on, or the later check for a closed page would pass without a page
    // ever having been open.
    ASSERT_EQ(Loaded("tunman1_frm"), 1);
    EXPECT_EQ(sslink::Sys().TunMode[1], 3);

    SetHexItem(0x41, "0000");
    MenuDispatch(6, 1);
    EXPECT_EQ(Loaded("tunman1_frm"), 0);
    EXPECT_EQ(sslink::Sys().TunMode[1], 0);
    EXPECT_EQ(msgs.Numbers(), QStringList{"0123"});
    EXPECT_EQ(msgs.shown.front().style, 48);
}

TEST_F(DispatchTest, TuningReopensTheAutoPageFresh) {
    OpenFor(12);
    StartAmp(12);
    SetHexItem(0x40, "0000");
    SetHexItem(0x42, "0000");
    SetHexItem(0x41, "0100");
    MenuDispatch(6, 1);
    // A QPointer turns null when its window is deleted. A plain pointer could compare equal to the
    // second window if the new one were allocated at the same address.
    QPointer<QWidget> first = platform::WindowFind("tunreal_frm");
    ASSERT_TRUE(first);
    MenuDispatch(6, 1);
    QWidget* second = platform::WindowFind("tunreal_frm");
    ASSERT_TRUE(second);
    EXPECT_NE(second, first.data());
    EXPECT_EQ(Loaded("tunreal_frm"), 1);
    EXPECT_EQ(sslink::Sys().TunMode[1], 1);
}

TEST_F(DispatchTest, TuningWithoutTablesReportsAnError) {
    OpenFor(10);
    // Cleared after OpenFor and with no amplifier started, so the missing table itself has to end
    // the item with a message.
    sslink::Sys().TunTbl.clear();
    MenuDispatch(6, 1);
    EXPECT_EQ(msgs.Numbers(), QStringList{"0039"});
    EXPECT_EQ(Loaded("tunreal_frm"), 0);
}

// ---- device assignment -------------------------------------------------------

TEST_F(DispatchTest, DeviceAssignmentAsksFirst) {
    const struct {
        int type;
        int answer;
        QStringList msgs;
        bool opens;
        // DevReadAtOpen after the call: -1 after Yes, 0 after No. Cancel and the types that do not
        // offer the item must leave the preset 99 alone.
        int readAtOpen; // 99: unchanged
    } cases[] = {
        {12, platform::IdYes, {"0166"}, true, -1},     {14, platform::IdNo, {"0193"}, true, 0},
        {12, platform::IdCancel, {"0166"}, false, 99}, {13, platform::IdYes, {}, false, 99},
        {10, platform::IdYes, {}, false, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.answer);
        OpenFor(c.type);
        msgs.shown.clear();
        // An answer is scripted only for rows that expect a question; types 10 and 13 must return
        // without asking.
        if (!c.msgs.isEmpty())
            msgs.Answer(c.answer);
        // The rows share one test, so windows opened by the previous row are removed first;
        // otherwise a row that should open nothing would count them.
        platform::WindowUnload("FUNCDEV1_FRM");
        platform::WindowUnload("FUNCDEV2_frm");
        sslink::Sys().DevReadAtOpen = 99;
        sslink::Sys().DevOpenAbort = 1;
        MenuDispatch(6, 6);
        if (!c.msgs.isEmpty()) {
            EXPECT_EQ(msgs.shown.front().style, 67);
        }
        EXPECT_EQ(msgs.Numbers(), c.msgs);
        EXPECT_EQ(Loaded("FUNCDEV1_FRM"), c.opens ? 1 : 0);
        EXPECT_EQ(Loaded("FUNCDEV2_frm"), c.opens ? 1 : 0);
        EXPECT_EQ(sslink::Sys().DevReadAtOpen, c.readAtOpen);
        if (c.opens) {
            EXPECT_EQ(sslink::Sys().DevOpenAbort, 0);
            EXPECT_EQ(ActiveName(), "FUNCDEV1_FRM"); // the palette has the focus
        }
    }
}

// ---- gain search ---------------------------------------------------------------

TEST_F(DispatchTest, GainSearchRefusedWhileOneOfItsWindowsIsOpen) {
    OpenFor(10);
    sslink::Sys().GsClosed = 1;
    MenuDispatch(8, 1);
    EXPECT_EQ(Loaded("gainsearchwiz1_frm"), 1);
    EXPECT_EQ(sslink::Sys().GsClosed, 0);
    EXPECT_TRUE(msgs.shown.isEmpty());

    // The wizard went on to the search window; another window is active.
    platform::WindowUnload("gainsearchwiz1_frm");
    Open("gainsearch_frm");
    Open("monidsp_frm");
    // Set to 1 again because the first call cleared it. The final 0 then shows that the refused
    // call clears the flag as well.
    sslink::Sys().GsClosed = 1;
    MenuDispatch(8, 1);
    EXPECT_EQ(msgs.Numbers(), QStringList{"0158"});
    EXPECT_EQ(msgs.shown.front().style, 48);
    // Refusing also brings the open search window to the front, although monidsp_frm was the
    // active one.
    EXPECT_EQ(ActiveName(), "gainsearch_frm");
    EXPECT_EQ(Loaded("gainsearchwiz1_frm"), 0);
    EXPECT_EQ(sslink::Sys().GsClosed, 0);
}

// ---- errors while a test-operation window opens ----------------------------------

TEST_F(DispatchTest, TestWindowLoadErrorsBecomeMessages) {
    OpenFor(10);
    const struct {
        int error;
        QString msg;
        QString extra;
    } cases[] = {{68, "0003", ""}, {5, "0039", " 5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        msgs.shown.clear();
        const int err = c.error;
        // Replaces the table entry of jogope_frm with one whose load step throws after the window
        // has been created. The fixture resets the form table in TearDown, so the entry does not
        // reach other tests.
        sslink::FormTableSet("jogope_frm",
                             {[] { return new platform::Form<QWidget>; },
                              [err](QWidget*) -> bool { throw sslink::RunError(err, "load"); },
                              {},
                              {}});
        MenuDispatch(7, 0);
        ASSERT_EQ(msgs.shown.size(), 1);
        EXPECT_EQ(msgs.shown[0].number, c.msg);
        // An empty extra matches any text, so only the row for error 5 tests the ending, where the
        // error number is appended.
        EXPECT_TRUE(msgs.shown[0].text.endsWith(c.extra));
        EXPECT_EQ(msgs.shown[0].style, 48);
        EXPECT_EQ(Loaded("jogope_frm"), 0); // no half-loaded window stays behind
    }
}

} // namespace
} // namespace mwtest

namespace mwtest {
namespace {

// What the stand-ins do when they close, as the rest of the program relies on.
TEST_F(DispatchTest, StandInsCloseWithTheirWindowsEffects) {
    OpenFor(10);
    sslink::SysState& s = sslink::Sys();
    // Each row puts a state in place that closing the window must undo. graph2_frm and macana_frm
    // mirror each other: closing one enables the menu item that opens the other, (8, 0) and (3,
    // 3).
    const struct {
        const char* form;
        std::function<void()> before;
        std::function<bool()> after;
    } cases[] = {
        {"tunman2_frm", [&] { s.TunMode[1] = 4; }, [&] { return s.TunMode[1] == 0; }},
        {"alarmhis_frm", [&] { s.AlarmWinOpen = true; }, [&] { return !s.AlarmWinOpen; }},
        {"gainsearch_frm", [&] { s.GsClosed = 0; }, [&] { return s.GsClosed == 1; }},
        {"graph2_frm", [&] { Item(8, 0)->setEnabled(false); },
         [&] { return Item(8, 0)->isEnabled(); }},
        {"macana_frm", [&] { Item(3, 3)->setEnabled(false); },
         [&] { return Item(3, 3)->isEnabled(); }},
        {"prgope_frm", [&] { Item(8, 1)->setEnabled(false); },
         [&] { return Item(8, 1)->isEnabled(); }},
        {"motinf_frm", [&] { main->mainmenu(10)->setEnabled(false); },
         [&] { return main->mainmenu(10)->isEnabled(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        Open(c.form);
        // Runs after the window is open, so that nothing done while opening can overwrite the
        // prepared state; the change seen afterwards then comes from the unload.
        c.before();
        EXPECT_TRUE(platform::WindowUnload(QString::fromLatin1(c.form)));
        EXPECT_TRUE(c.after());
        EXPECT_EQ(Loaded(c.form), 0);
    }
    // A window busy with a run refuses to close.
    auto* search = qobject_cast<sslink::StandInForm*>(Open("prgope3_frm"));
    // With this set, WindowUnload has to return false and leave the window loaded.
    search->RefuseClose = true;
    EXPECT_FALSE(platform::WindowUnload("prgope3_frm"));
    EXPECT_EQ(Loaded("prgope3_frm"), 1);
    // Lifted again so that the window no longer resists being closed when the test is cleaned up.
    search->RefuseClose = false;
}

} // namespace
} // namespace mwtest
