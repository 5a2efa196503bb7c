// Items hidden or disabled by type on the tuning dialogs, the filter enable
// rules (nested runs included) and the parameter monitor fill.
#include "ticks.h"
#include "tunfixture.h"

#include "tuning/fltpages.h"
#include "tuning/paramoni.h"
#include "tuning/wrtpages.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

using namespace tuning;
using sslink::Sys;

namespace {

class Layout : public tuntest::TunFixture {};

// Runs `look` when the next tick of `timer`, run by the event loop, has
// ended: what that tick left, before a later tick changes it. False, with
// a failure, when no tick came.
bool LayoutAfterNextTick(QTimer* timer, const std::function<void()>& look) {
    bool seen = false;
    // Connected after the window's own handler: called when it returns.
    const auto c = QObject::connect(timer, &QTimer::timeout, timer, [&] {
        if (!std::exchange(seen, true))
            look();
    });
    const bool ended = testsupport::Ticks(timer);
    QObject::disconnect(c);
    return ended && seen;
}

bool Shown(QWidget* w, const char* name) {
    QWidget* c = Ctl(w, QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c && !c->isHidden();
}
bool Enabled(QWidget* w, const char* name) {
    QWidget* c = Ctl(w, QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c && c->isEnabled();
}

TEST(LayoutRules, WritePagesAndFilterPageByType) {
    struct Case {
        int type;
        const char* window;
        const char* control;
        bool shown;
    } cases[] = {
        {10, "ampprwrtmn11_frm", "Label8", true},
        {11, "ampprwrtmn11_frm", "Label8", false},
        {11, "ampprwrtmn11_frm", "Label6(19)", false},
        {14, "ampprwrtmn11_frm", "Label12(4)", false},
        {14, "ampprwrtmn11_frm", "Label6(19)", true},
        // Element 3 of Label12 stays on the second manual mode's page.
        {14, "ampprwrtmn21_frm", "Label12(3)", true},
        {11, "ampprwrtmn21_frm", "Label12(5)", false},
        {13, "ampprwrtmn21_frm", "Label12(3)", true},
        {14, "ampprwrtmn22_frm", "Label10(4)", false},
        {12, "ampprwrtmn22_frm", "Label10(4)", true},
        {10, "ampprwrtrl2_frm", "Label20(0)", false},
        {11, "ampprwrtrl2_frm", "Label20(0)", true},
        {13, "ampprwrtrl2_frm", "Label2", false},
        {14, "ampprwrtrl2_frm", "Label20(3)", false},
        {11, "fltset_frm", "Combo6", false},
        {14, "fltset_frm", "Combo6", true},
        {11, "ampprwrtmn12_frm", "Label3(3)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.window << " " << c.control);
        Sys().Reset();
        Sys().AmpType = c.type;
        Sys().TunDigitPos = 2;
        std::unique_ptr<QWidget> w;
        if (QLatin1String(c.window) == QLatin1String("fltset_frm"))
            w = std::make_unique<fltset_frm>();
        else
            w = std::make_unique<ampprwrt_frm>(QLatin1String(c.window));
        SetTuneLayout(w.get());
        EXPECT_EQ(Shown(w.get(), c.control), c.shown);
    }
}

TEST(LayoutRules, InertiaRowDisabledInAutoModeOneOnEveryType) {
    for (int type : {10, 11, 13, 14, 15}) {
        for (const char* mode : {"0105", "0205"}) {
            Sys().Reset();
            Sys().AmpType = type;
            Sys().TunDigitPos = type == 11 || type == 13 ? 4 : 2;
            Sys().TunVal[2] = type == 11 || type == 13 ? QString("000") + mode[1] : mode;
            ampprwrt_frm w(QStringLiteral("ampprwrtrl2_frm"));
            SetTuneLayout(&w);
            EXPECT_EQ(Enabled(&w, "Label6(1)"), mode[1] != '1') << type << mode;
            EXPECT_EQ(Enabled(&w, "Label1(18)"), mode[1] != '1') << type << mode;
        }
    }
}

TEST(LayoutRules, FilterBoxesExcludeEachOtherByType) {
    // Steps: check boxes clicked in order; then the expected states.
    struct Case {
        int type;
        std::vector<const char*> clicks;
        std::vector<const char*> checked, unchecked, enabled, disabled;
    } cases[] = {
        // Filter 1 turns adaptive suppression off, with its sensitivity and hold.
        {10,
         {"Check4", "Check5", "Check2"},
         {"Check2"},
         {"Check4", "Check5"},
         {"Combo3", "Combo4", "Check3"},
         {"Combo2", "Check5"}},
        // Adaptive suppression turns filter 1 off.
        {12,
         {"Check2", "Check4"},
         {"Check4"},
         {"Check2"},
         {"Combo2", "Check5", "Check3"},
         {"Combo3", "Combo4"}},
        // Filter 2 is free on these types.
        {14, {"Check3", "Check4"}, {"Check3", "Check4"}, {}, {"Combo5", "Combo6", "Combo2"}, {}},
        // On the unit types filter 2 and adaptive suppression exclude each other.
        {11,
         {"Check4", "Check5", "Check3"},
         {"Check3"},
         {"Check4", "Check5"},
         {"Combo5", "Combo6", "Check2"},
         {"Combo2", "Check5"}},
        {13,
         {"Check3", "Check2", "Check4"},
         {"Check2", "Check4"},
         {"Check3"},
         {"Combo3", "Combo4", "Combo2", "Check5"},
         {"Combo5", "Combo6"}},
        // Adaptive suppression off takes the hold with it.
        {15, {"Check4", "Check5", "Check4"}, {}, {"Check4", "Check5"}, {}, {"Combo2", "Check5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Sys().Reset();
        Sys().AmpType = c.type;
        fltset_frm w;
        for (const char* n : c.clicks)
            w.findChild<QCheckBox*>(QLatin1String(n))->click();
        for (const char* n : c.checked)
            EXPECT_TRUE(w.findChild<QCheckBox*>(QLatin1String(n))->isChecked()) << n;
        for (const char* n : c.unchecked)
            EXPECT_FALSE(w.findChild<QCheckBox*>(QLatin1String(n))->isChecked()) << n;
        for (const char* n : c.enabled)
            EXPECT_TRUE(Enabled(&w, n)) << n;
        for (const char* n : c.disabled)
            EXPECT_FALSE(Enabled(&w, n)) << n;
    }
}

TEST_F(Layout, MonitorShowsGainsAndTheGainsAfterSwitching) {
    struct Case {
        int type, variant, code;
        const char *l7, *l11, *l19;
    } cases[] = {
        {10, 0, 0, "37", "34", "52.5"}, // entry 3 first; 150% of entry 4
        {10, 0, 2, "35", "", "52.5"},   // reduced set: entry 4 first
        {15, 1, 2, "37", "34", "52.5"}, // the full set on this variant
    };
    // A locale that groups thousands where a number is shown for reading.
    struct Restore {
        QLocale keep;
        ~Restore() { QLocale::setDefault(keep); }
    } restore;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.code);
        Start(c.type, c.variant);
        // Manual mode 1 (the page's): the amplifier keeps the ratio given.
        SetDec(8, 1, 20);    // 2.0
        SetDec(12, 1, 1500); // 150.0
        SetDec(13, 0, 150);
        SetDec(6, 0, 823); // 150% of it: a product of four digits
        SetDec(14, 0, 150);
        auto* w = qobject_cast<ampprmoni_frm*>(MonitorFromPage(true, c.code));
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(testsupport::Ticks(w->Timer1));
        // Every ratio is a percentage.
        for (int k = 12; k <= 15; ++k)
            EXPECT_EQ(w->L(QStringLiteral("Label1(%1)").arg(k))->text(), QStringLiteral("%")) << k;
        EXPECT_EQ(w->L("Label20")->text(), QStringLiteral("1234.5")) << "no group separator";
        EXPECT_EQ(w->L("Label6")->text(), QStringLiteral("2.0"));
        EXPECT_EQ(w->L("Label7")->text(), QLatin1String(c.l7));
        EXPECT_EQ(w->L("Label11")->text(), QLatin1String(c.l11));
        EXPECT_EQ(w->L("Label18")->text(), QStringLiteral("3.0"));
        EXPECT_EQ(w->L("Label19")->text(), QLatin1String(c.l19));
        EXPECT_TRUE(boxes.shown.isEmpty());
        TearDown();
    }
}

TEST_F(Layout, MonitorReadFailureShowsZeroAndClosingStopsTheFill) {
    Start(10);
    auto* w = qobject_cast<ampprmoni_frm*>(MonitorFromPage(false));
    ASSERT_NE(w, nullptr);
    Amp().ClearLog();
    sim::Fault f;
    f.kind = sim::FaultKind::ErrorLetter;
    Amp().PushFault(f, 4);
    QString label6, label7;
    QList<QByteArray> items;
    ASSERT_TRUE(LayoutAfterNextTick(w->Timer1, [&] {
        label6 = w->L("Label6")->text();
        label7 = w->L("Label7")->text();
        items = Reads(); // the failed one was sent up to four times
    }));
    EXPECT_EQ(label6, QStringLiteral("0.0"));
    EXPECT_EQ(label7, QStringLiteral("37"));
    EXPECT_EQ(boxes.Numbers().value(0), QStringLiteral("0002"));
    items.erase(std::unique(items.begin(), items.end()), items.end());
    EXPECT_EQ(items, Dns({8, 3, 4, 5, 6, 7}));

    // Closing while a fill runs: the labels stay, no further reads, the
    // timer stops and the window goes.
    boxes.shown.clear();
    w->L("Label7")->setText(QStringLiteral("old"));
    Amp().ClearLog();
    QPointer<ampprmoni_frm> alive(w);
    testsupport::AtFirstWait close([b = QPointer<QPushButton>(w->CloseButton)] {
        if (b)
            QTest::mouseClick(b, Qt::LeftButton);
    });
    bool timerOn = true;
    ASSERT_TRUE(LayoutAfterNextTick(w->Timer1, [&] {
        label7 = alive ? alive->L("Label7")->text() : QStringLiteral("(gone)");
        timerOn = alive && alive->Timer1->isActive();
    }));
    EXPECT_EQ(Reads(), Dns({8}));
    EXPECT_EQ(label7, QStringLiteral("old"));
    EXPECT_FALSE(timerOn);
    EXPECT_FALSE(platform::WindowLoaded(QStringLiteral("ampprmoni2_frm")));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

} // namespace
