// Every polling page closed while its poll waits for a reply: the poll
// stops after that reply, no request follows the close, nothing is left
// half-done and nothing crashes.
#include "link/globals.h"
#include "link/link.h"
#include "monifixture.h"
#include "monitor/alarmdsp_frm.h"
#include "monitor/didodsp_frm.h"
#include "monitor/funcdsp_frm.h"
#include "monitor/highmoni_frm.h"
#include "monitor/monishared.h"
#include "monitor/tjkmoni_frm.h"
#include "monitor/unitlst_frm.h"

#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace sslink;

namespace {

// Closes monitoring pages while their poll is waiting for a reply from the simulated amplifier. A
// case sets up a type and any stored items, opens its page through Open, then hands CloseDuring
// the action that starts the poll: a timer tick or a button click. CloseDuring does the closing
// and the shared checks, and some cases check further state after it returns. The members are
// public because the case lambdas reach them through a ClosePoll reference, which protected access
// would refuse.
class ClosePoll : public testsupport::MoniFixture {
  public:
    using MoniFixture::StartType;
    // Opens the page and lets its first activation finish.
    template <class T> QPointer<T> Open(const char* name) {
        QPointer<T> w = testsupport::OpenForm<T>(name);
        Settle();
        return w;
    }
    // Runs `poll` and closes `w` at its first reply wait.
    void CloseDuring(QWidget* w, const std::function<void()>& poll) {
        // Tracks the page without owning it; it must read null after the poll, which shows that
        // the page was destroyed and not just hidden.
        QPointer<QWidget> page(w);
        // Stays -1 when the poll never waits for a reply, so the check for at least 1 also catches
        // an action that sent nothing.
        int atClose = -1;
        Amp().ClearLog();
        {
            // The closer has to exist before the poll starts and stay in scope until the poll has
            // returned. It holds its own copy of the QPointer but writes atClose by reference.
            testsupport::AtFirstWait closer([&, page] {
                atClose = Amp().FrameCount();
                if (page)
                    testsupport::CloseBox(page);
            });
            poll();
            Settle();
        }
        EXPECT_FALSE(page);
        EXPECT_GE(atClose, 1) << "the close came while the poll ran";
        // The frames are counted again once the amplifier is idle, so that a late request is
        // included.
        Amp().WaitIdle(60000);
        EXPECT_EQ(Amp().FrameCount(), atClose) << "no request after the close";
        EXPECT_EQ(Sys().CommErrFlag, 0);
    }
    // Fills the first `count` entries of one row; both arguments must fit the table. Stored13(2,
    // 3) gives row 2 the texts 09 80, 09 81 and 09 82 with No 0, 1 and 2.
    static void Stored13(int row, int count) {
        for (int k = 0; k < count; ++k) {
            MultiMoniItem& it = Sys().MultiMoniTbl13[size_t(row)][size_t(k)];
            it.Text = {"Item", "", QStringLiteral("09 8%1").arg(k), "Axis", QString::number(row)};
            it.No = k;
        }
    }
};

TEST_F(ClosePoll, EveryPageStopsAfterTheReplyInHand) {
    struct Case {
        const char* name;
        std::function<void(ClosePoll&)> run;
    } cases[] = {
        {"highmoni_frm",
         [](ClosePoll& t) {
             t.StartType(2);
             for (int r = 0; r < 4; ++r)
                 Sys().HighMoniSave[0][size_t(r)] = {QStringLiteral("09 8%1").arg(r),
                                                     QString::number(r), "Item", "", ""};
             monitor::Moni().Reset();
             auto w = t.Open<monitor::highmoni_frm>("highmoni_frm");
             ASSERT_TRUE(w);
             t.CloseDuring(w, [w] { testsupport::Ticks(w->Timer1); });
         }},
        {"TjkMoni_frm",
         [](ClosePoll& t) {
             t.StartType(13);
             Stored13(0, 2);
             Stored13(2, 3);
             auto w = t.Open<monitor::TjkMoni_frm>("TjkMoni_frm");
             ASSERT_TRUE(w);
             t.CloseDuring(w, [w] { testsupport::Ticks(w->Timer1); });
             // Stored13(2, 3) left No 2 in this last entry, and a close in mid-poll must not
             // disturb it.
             EXPECT_EQ(Sys().MultiMoniTbl13[2][2].No, 2) << "the choice was stored";
         }},
        {"TjkMoni_frm clear",
         [](ClosePoll& t) {
             t.StartType(13);
             Stored13(1, 3);
             auto w = t.Open<monitor::TjkMoni_frm>("TjkMoni_frm");
             ASSERT_TRUE(w);
             t.CloseDuring(w, [w] { w->Command1[1]->click(); });
         }},
        {"alarmdsp_frm",
         [](ClosePoll& t) {
             t.StartType(10);
             auto w = t.Open<monitor::alarmdsp_frm>("alarmdsp_frm");
             ASSERT_TRUE(w);
             t.CloseDuring(w, [w] { w->Command1[0]->click(); });
             EXPECT_FALSE(Sys().AlarmWinOpen);
         }},
        {"didodsp_frm",
         [](ClosePoll& t) {
             t.StartType(10);
             auto w = t.Open<monitor::didodsp_frm>("didodsp_frm");
             ASSERT_TRUE(w);
             testsupport::Ticks(w->Timer1); // the priming poll
             t.CloseDuring(w, [w] { testsupport::Ticks(w->Timer1); });
         }},
        {"didodsp_frm older type",
         [](ClosePoll& t) {
             t.StartType(8);
             auto w = t.Open<monitor::didodsp_frm>("didodsp_frm");
             ASSERT_TRUE(w);
             t.CloseDuring(w, [w] { testsupport::Ticks(w->Timer1); });
         }},
        {"funcdsp_frm",
         [](ClosePoll& t) {
             t.StartType(14);
             auto w = t.Open<monitor::funcdsp_frm>("funcdsp_frm");
             ASSERT_TRUE(w);
             // One poll goes first, so the close falls into a later one.
             testsupport::Ticks(w->Timer1);
             t.CloseDuring(w, [w] { testsupport::Ticks(w->Timer1); });
         }},
        {"funcdsp2_frm",
         [](ClosePoll& t) {
             t.StartType(12);
             auto w = t.Open<monitor::funcdsp2_frm>("funcdsp2_frm");
             ASSERT_TRUE(w);
             t.CloseDuring(w, [w] { testsupport::Ticks(w->Timer1); });
             EXPECT_EQ(Link().StaChar, "1") << "the current station is back";
         }},
        {"unitlst_frm",
         [](ClosePoll& t) {
             t.StartType(12);
             auto w = t.Open<monitor::unitlst_frm>("unitlst_frm");
             ASSERT_TRUE(w);
             t.CloseDuring(w, [w] { testsupport::Ticks(w->Timer1); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest sets the fixture up once per test, so each case drops the previous bench here and
        // starts its own with StartType. A failed ASSERT inside a case leaves just that lambda,
        // and the loop goes on.
        TearDown();
        boxes.shown.clear();
        c.run(*this);
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).number.toStdString();
    }
}

} // namespace
