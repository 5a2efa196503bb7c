// The windows opened from their menu items: made and loaded from their
// entry, placed in the main window's document area, activated there, closed
// by code.
#include "monifixture.h"
#include "monitor/alarm_frm.h"
#include "monitor/monidsp_frm.h"
#include "monitor/pages.h"

#include <QMdiSubWindow>
#include <QTimer>

namespace {

class MenuPages : public testsupport::MoniFixture {};

TEST_F(MenuPages, OpenInTheDocumentAreaAndClose) {
    StartType(10);
    for (const char* name : {"alarm_frm", "monidsp_frm"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(monitor::PageFind(name));
        QPointer<QWidget> w = testsupport::OpenFromMenu(name);
        ASSERT_TRUE(w);
        EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(w->parentWidget())) << "in the document area";
        auto* timer = w->findChild<QTimer*>("Timer1");
        ASSERT_TRUE(timer);
        EXPECT_TRUE(timer->isActive()) << "its activation started the poll";
        EXPECT_TRUE(platform::WindowUnload(w));
        Settle();
        EXPECT_FALSE(w);
        EXPECT_FALSE(platform::WindowLoaded(name));
    }
    EXPECT_FALSE(monitor::PageFind("nosuch_frm"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

} // namespace
