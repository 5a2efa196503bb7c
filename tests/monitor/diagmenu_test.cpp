// The diagnosis pages as the program wires them: the main window with the
// program's own table of windows, each page opened from its Diagnosis menu
// item for every kind whose menu offers it, against the simulated amplifier
// of that kind, and closed again.
#include "dispatchfixture.h"

#include "link/forms.h"
#include "link/globals.h"
#include "mainwin/main_forms.h"
#include "monitor/diagpage.h"

#include <QAction>
#include <QLabel>
#include <QMdiSubWindow>

namespace mwtest {
namespace {

struct Page {
    int index; // in the Diagnosis menu
    const char* form;
    const char* cls;
};
const Page kPages[] = {
    {2, "rotrea_frm", "monitor::rotrea_frm"},   {3, "poweron_frm", "monitor::poweron_frm"},
    {4, "swnum_frm", "monitor::swnum_frm"},     {5, "motinf_frm", "monitor::motinf_frm"},
    {6, "inertia_frm", "monitor::inertia_frm"}, {7, "absdata_frm", "monitor::absdata_frm"},
    {8, "vcauto_frm", "monitor::vcauto_frm"},   {9, "name_frm", "monitor::name_frm"},
};

// A kind, and on the multi-axis types whether an axis (not the unit) is
// the current station.
struct Column {
    int type, variant;
    bool axis;
};
void PrintTo(const Column& c, std::ostream* os) {
    *os << "type " << c.type << " variant " << c.variant << (c.axis ? " axis" : "");
}

class DiagMenu : public DispatchTest, public ::testing::WithParamInterface<Column> {
  protected:
    void SetUp() override {
        DispatchTest::SetUp();
        mainwin::RegisterFeatureForms();
    }
    static void Settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

TEST_P(DiagMenu, EachPageOpensFromItsItemWhereOffered) {
    const Column c = GetParam();
    SetType(c.type, c.variant, 0);
    sslink::Sys().UnitStaNo = QStringLiteral("00");
    sslink::Sys().StaLineNo = c.axis ? 1 : 0;
    ASSERT_TRUE(OpenMain());
    StartAmp(c.type);
    int opened = 0;
    for (const Page& p : kPages) {
        SCOPED_TRACE(p.form);
        QAction* item = Item(5, p.index);
        ASSERT_TRUE(item);
        if (!item->isEnabled())
            continue;
        amp_->ClearLog();
        item->trigger();
        Settle();
        QWidget* w = platform::WindowFind(p.form);
        ASSERT_TRUE(w) << "opened and still open";
        EXPECT_STREQ(w->metaObject()->className(), p.cls);
        EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(w->parentWidget())) << "a child of the main window";
        EXPECT_FALSE(w->windowTitle().isEmpty());
        auto* page = qobject_cast<monitor::DiagPage*>(w);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->Activated) << "its first activation did its work";
        EXPECT_FALSE(page->LoadFailed);
        // The frame has room for every text the page shows.
        for (const QLabel* l : w->findChildren<QLabel*>()) {
            if (l->isVisible() && !l->wordWrap() && !l->text().isEmpty()) {
                EXPECT_GE(l->width(), l->minimumSizeHint().width())
                    << l->objectName().toStdString() << " " << l->text().toStdString();
            }
        }
        // Chosen again, the page comes to the front: still one of it.
        item->trigger();
        Settle();
        EXPECT_EQ(Loaded(p.form), 1);
        ++opened;
        platform::WindowUnload(w);
        Settle();
        EXPECT_FALSE(platform::WindowLoaded(p.form));
        EXPECT_TRUE(sslink::MainMenus().HelpEntry->isEnabled()) << "help entry back on";
    }
    EXPECT_GE(opened, 2);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DiagMenu,
    ::testing::Values(Column{1, 0, false}, Column{2, 0, false}, Column{3, 0, false},
                      Column{4, 0, false}, Column{5, 0, false}, Column{6, 0, false},
                      Column{7, 0, false}, Column{8, 0, false}, Column{10, 0, false},
                      Column{10, 2, false}, Column{11, 0, false}, Column{12, 0, false},
                      Column{12, 0, true}, Column{13, 0, false}, Column{13, 0, true},
                      Column{14, 0, false}, Column{15, 0, false}, Column{15, 1, false}),
    [](const ::testing::TestParamInfo<Column>& i) {
        return "t" + std::to_string(i.param.type) + "v" + std::to_string(i.param.variant) +
               (i.param.axis ? "axis" : "");
    });

} // namespace
} // namespace mwtest
