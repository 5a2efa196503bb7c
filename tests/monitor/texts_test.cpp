// The windows without their display texts, and the simulator's refusal of
// a clear or reset without the guard value.
#include "link/link.h"
#include "link/replycheck.h"
#include "monifixture.h"
#include "monitor/alarm_frm.h"
#include "monitor/detinf_frm.h"
#include "monitor/monidsp_frm.h"

#include <QFile>

using namespace sslink;

namespace {

// Both tests run against a simulated amplifier of type 2 and judge the outcome by the message
// numbers collected in boxes. One calls Form_Load directly on each window, the other sends raw
// commands and checks the reply status.
class NoTexts : public testsupport::MoniFixture {};

TEST_F(NoTexts, WindowsDoNotLoadWithoutTheirTexts) {
    StartType(2);
    // Removed before any window is made, so all three loads meet the missing file.
    QFile::remove(folder.File("disp02.dat"));
    {
        auto* w = new monitor::alarm_frm;
        EXPECT_FALSE(w->Form_Load());
        delete w;
    }
    {
        auto* w = new monitor::monidsp_frm;
        EXPECT_FALSE(w->Form_Load());
        delete w;
    }
    {
        QWidget opener;
        auto* w = new monitor::detinf_frm(&opener);
        EXPECT_FALSE(w->Form_Load());
    }
    EXPECT_EQ(boxes.Numbers(), QStringList({"0039", "0039", "0039"}));
    // A failed load must give up before it sends anything to the amplifier.
    EXPECT_TRUE(Requests().isEmpty());
}

TEST_F(NoTexts, GuardedRequestsWithoutTheGuardAreRefused) {
    StartType(2);
    // The data must match whole: 001EA4 differs from the accepted 001EA5 in its last digit only
    // and still gives status 1.
    struct Case {
        const char* cmd;
        const char* data;
        int status; // 0 accepted
    } cases[] = {{"89", "001EA5", 0},
                 {"89", "00", 1},
                 {"89", "001EA4", 1},
                 {"83", "001EA5", 0},
                 {"83", "000000", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cmd) + "/" + c.data);
        // Without this, the box of a refused case would be counted again in the next one.
        boxes.shown.clear();
        SendCmd(c.cmd, c.data);
        EXPECT_EQ(ChkReply("", RecvReply(5)), c.status);
        EXPECT_EQ(boxes.Numbers(), c.status ? QStringList{"0002"} : QStringList{});
    }
}

} // namespace
