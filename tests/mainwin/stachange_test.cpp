// The station-change rule: its four lists, the case each change takes per
// amplifier type, and what it closes among stand-in windows, including
// windows that refuse to close or open another one as they close.
#include "mainwinfixture.h"
#include "standin.h"

#include "mainwin/stachange.h"

using namespace mwtest;

namespace {

TEST(StaChgLists, CountsAndClosingOrder) {
    EXPECT_EQ(mainwin::StaChgListA().size(), 2);
    EXPECT_EQ(mainwin::StaChgListB().size(), 42);
    EXPECT_EQ(mainwin::StaChgListC().size(), 28);
    EXPECT_EQ(mainwin::StaChgListD().size(), 57);
    // List B closes the analyser window after its start confirmation and
    // before the resonance filter page; the other lists keep table order.
    const QStringList& b = mainwin::StaChgListB();
    EXPECT_EQ(b.indexOf("macana_frm"), b.indexOf("manaope_frm") + 1);
    EXPECT_EQ(b.indexOf("nfset_frm"), b.indexOf("macana_frm") + 1);
    for (const QStringList* l : {&mainwin::StaChgListC(), &mainwin::StaChgListD()})
        EXPECT_EQ(l->indexOf("manadat_frm"), l->indexOf("macana_frm") + 1);
    EXPECT_EQ(mainwin::StaChgListA(), QStringList({"didodsp_frm", "doout_frm"}));
    // Every list is part of D, and C part of B.
    for (const QString& n : mainwin::StaChgListB())
        EXPECT_TRUE(mainwin::StaChgListD().contains(n)) << n.toStdString();
    for (const QString& n : mainwin::StaChgListC())
        EXPECT_TRUE(mainwin::StaChgListB().contains(n)) << n.toStdString();
}

TEST(StaChgCase, ByTypeAndStations) {
    const struct {
        int type;
        const char *o, *n, *u;
        int chgCase;
    } cases[] = {
        {10, "3", "05", "", 4},  {10, "5", "05", "", 0},  {10, "", "05", "", 0},
        {14, "A", "10", "", 0},  {14, "A", "11", "", 4},  {15, "0", "01", "", 4},
        {12, "5", "03", "5", 1}, {12, "3", "05", "5", 2}, {12, "3", "04", "5", 3},
        {12, "5", "05", "5", 0}, {12, "3", "03", "5", 0}, {12, "B", "05", "11", 1},
        {13, "0", "03", "", 1},  {13, "3", "00", "", 2},  {13, "2", "05", "", 3},
        {13, "0", "00", "", 0},  {11, "3", "05", "", 0},  {1, "0", "05", "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mainwin::StaChgCase(c.type, c.o, c.n, c.u), c.chgCase)
            << c.type << " " << c.o << "->" << c.n;
}

class StaChange : public MainWinTest {
  protected:
    QStringList Loaded() const {
        QStringList l;
        for (int i = 0; i < platform::WindowCount(); ++i)
            l << platform::WindowNameAt(i);
        return l;
    }
};

TEST_F(StaChange, ClosesTheCaseListPerType) {
    const QStringList open = {"didodsp_frm", "graph2_frm",  "jogope_frm",
                              "tunman1_frm", "monidsp_frm", "paramet_frm"};
    const struct {
        int type;
        const char *o, *n, *u;
        const char* msg; // "" = none
        QStringList stay;
    } cases[] = {
        // Unit to axis: only the input/output display goes.
        {12,
         "5",
         "03",
         "5",
         "0185",
         {"graph2_frm", "jogope_frm", "tunman1_frm", "monidsp_frm", "paramet_frm"}},
        // Axis to unit: every axis-bound window goes.
        {13, "3", "00", "", "0155", {"didodsp_frm", "monidsp_frm", "paramet_frm"}},
        // Axis to axis: the gain page and the jog window, not the graph.
        {13, "2", "05", "", "0155", {"didodsp_frm", "graph2_frm", "monidsp_frm", "paramet_frm"}},
        {10, "3", "05", "", "0185", {"paramet_frm"}},
        {15, "3", "03", "", "", open},
        {11, "3", "05", "", "", open},
        {12, "5", "05", "5", "", open},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.o << "->" << c.n);
        platform::WindowsReset();
        msgs.shown.clear();
        for (const QString& n : open)
            OpenStandIn(n);
        sslink::Sys().AmpType = c.type;
        sslink::Sys().UnitStaNo = QString::fromLatin1(c.u);
        EXPECT_EQ(mainwin::StaChgClose(c.o, c.n), 0);
        EXPECT_TRUE(sslink::Sys().StaChgDone);
        EXPECT_EQ(msgs.Numbers(), *c.msg ? QStringList{c.msg} : QStringList{});
        EXPECT_EQ(Loaded(), c.stay);
        for (const QString& n : Loaded())
            delete platform::WindowFind(n);
        QApplication::processEvents();
    }
}

TEST_F(StaChange, MessageBeforeTheFirstWindowCloses) {
    sslink::Sys().AmpType = 10;
    int openAtMessage = -1;
    OpenStandIn("monidsp_frm");
    OpenStandIn("alarm_frm");
    // The message box sees both windows still open.
    struct Probe : testsupport::ScriptedPresenter {
        int* seen;
        int Present(const platform::MessageRequest& m) override {
            *seen = platform::WindowCount();
            return ScriptedPresenter::Present(m);
        }
    } probe;
    probe.seen = &openAtMessage;
    EXPECT_EQ(mainwin::StaChgClose("1", "02"), 0);
    EXPECT_EQ(probe.Numbers(), QStringList{"0185"});
    EXPECT_EQ(openAtMessage, 2);
    EXPECT_EQ(platform::WindowCount(), 0);
    platform::SetPresenter(&msgs);
}

TEST_F(StaChange, ClosingWindowReopensAnotherOfTheList) {
    sslink::Sys().AmpType = 14;
    // The measurement run opens the analyser window again as it closes.
    OpenStandIn("manadat_frm", [] {
        if (!platform::WindowLoaded("macana_frm"))
            OpenStandIn("macana_frm");
        return true;
    });
    OpenStandIn("macana_frm");
    EXPECT_EQ(mainwin::StaChgClose("1", "02"), 0);
    EXPECT_EQ(platform::WindowCount(), 0);
    EXPECT_EQ(msgs.Numbers(), QStringList{"0185"});
}

TEST_F(StaChange, RefusingWindowCancelsTheChange) {
    sslink::Sys().AmpType = 13;
    int asked = 0;
    OpenStandIn("jogope_frm");
    StandIn* gs = OpenStandIn("gainsearch_frm", [&] {
        ++asked;
        return false; // a search runs
    });
    OpenStandIn("gainsearchmsg_frm");
    EXPECT_EQ(mainwin::StaChgClose("2", "05"), 1);
    EXPECT_FALSE(sslink::Sys().StaChgDone);
    ASSERT_EQ(msgs.Numbers(), QStringList({"0155", "9616"}));
    EXPECT_TRUE(msgs.shown[1].text.endsWith("gainsearch_frm"));
    // Asked once, not pass after pass; the list's windows before it are
    // closed, those after it stay open.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Loaded(), QStringList({"gainsearch_frm", "gainsearchmsg_frm"}));
    gs->onClose = {};
}

TEST_F(StaChange, WindowsReopeningForeverAreBounded) {
    sslink::Sys().AmpType = 10;
    // Each of the two opens the other as it closes.
    std::function<bool()> openAlarm, openHistory;
    openAlarm = [&] {
        OpenStandIn("alarm_frm", openHistory);
        return true;
    };
    openHistory = [&] {
        OpenStandIn("alarmhis_frm", openAlarm);
        return true;
    };
    OpenStandIn("alarm_frm", openHistory);
    EXPECT_EQ(mainwin::StaChgClose("1", "02"), 1);
    EXPECT_FALSE(sslink::Sys().StaChgDone);
    ASSERT_EQ(msgs.Numbers(), QStringList({"0185", "9616"}));
    EXPECT_TRUE(msgs.shown[1].text.endsWith("_frm"));
    for (const QString& n : Loaded())
        static_cast<StandIn*>(platform::WindowFind(n))->onClose = {};
}

} // namespace
