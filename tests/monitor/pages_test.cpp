// The windows opened the way the main window opens them: made and loaded
// from their entry, placed in a multiple-document area, activated by the
// handler name, closed by code.
#include "monifixture.h"
#include "monitor/alarm_frm.h"
#include "monitor/monidsp_frm.h"
#include "monitor/pages.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QTimer>

namespace {

class MenuPages : public testsupport::MoniFixture {};

TEST_F(MenuPages, OpenInTheDocumentAreaAndClose) {
    StartType(10);
    QMdiArea area;
    area.show();
    for (const char* name : {"alarm_frm", "monidsp_frm"}) {
        SCOPED_TRACE(name);
        const monitor::PageEntry* e = monitor::PageFind(name);
        ASSERT_TRUE(e);
        QPointer<QWidget> w = e->make();
        QMdiSubWindow* sub = area.addSubWindow(w);
        ASSERT_TRUE(platform::WindowLoad(w, name));
        ASSERT_TRUE(e->load(w));
        sub->show();
        const QMetaObject* mo = w->metaObject();
        ASSERT_GE(mo->indexOfMethod("Form_Activate()"), 0);
        ASSERT_TRUE(QMetaObject::invokeMethod(w, "Form_Activate", Qt::DirectConnection));
        auto* timer = w->findChild<QTimer*>("Timer1");
        ASSERT_TRUE(timer);
        EXPECT_TRUE(timer->isActive());
        timer->stop();
        EXPECT_TRUE(platform::WindowUnload(w));
        Settle();
        EXPECT_FALSE(w);
        EXPECT_FALSE(platform::WindowLoaded(name));
    }
    EXPECT_FALSE(monitor::PageFind("nosuch_frm"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

} // namespace
