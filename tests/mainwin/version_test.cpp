// The splash and version windows: their texts, the libraries' version
// format, the help entry while the version window is active, and the hidden
// key.
#include "mainwinfixture.h"

#include "mainwin/numlibs.h"
#include "mainwin/splash.h"
#include "mainwin/version.h"

#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

using namespace mwtest;

namespace {

// Checks how a version number is turned into text, then opens the version and splash windows and
// compares what they show. The version window is reached through its menu item and found again by
// its window name, while the splash tests call ShowSplash without opening the main window.
// Failures are provoked through shared state set just before opening: the text file name in Sys()
// or the library name given to SetAnacalcName. Since the default locale is process-wide, the
// format tests hold a guard for as long as they compare.
struct LocaleGuard {
    explicit LocaleGuard(const QLocale& l) { QLocale::setDefault(l); }
    // Puts back the C locale, not the default that was in force before, so an inner guard ending
    // would leave an outer one without its locale.
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

TEST(VersionFormat, FourToFiveDecimals) {
    LocaleGuard c(QLocale::c());
    const struct {
        double v;
        const char* text;
    } cases[] = {
        {1.08 + 0.0006, "1.0806"}, {1.08065, "1.08065"}, {1.080649, "1.08065"}, {1.1, "1.1000"},
        {0.0006, "0.0006"},        {12.0, "12.0000"},    {1.000004, "1.0000"},
    };
    // This c hides the guard of the same name, which stays alive until the test ends.
    for (const auto& c : cases)
        EXPECT_EQ(mainwin::VersionFormat(c.v), QString::fromLatin1(c.text)) << c.v;
}

TEST(VersionFormat, LocaleDecimalSeparator) {
    LocaleGuard de(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(mainwin::VersionFormat(1.0806), QStringLiteral("1,0806"));
    // Thousands are not grouped: German would otherwise give "1.234,5000".
    EXPECT_EQ(mainwin::VersionFormat(1234.5), QStringLiteral("1234,5000"));
}

TEST_F(MainWinTest, VersionWindowFromTheSetupMenu) {
    ASSERT_TRUE(OpenMain());
    main->show();
    // Set before the window opens, because its button takes this caption.
    sslink::Sys().BtnText[3] = QStringLiteral("Close");
    Item(2, 4)->trigger();
    auto* v = qobject_cast<mainwin::version_frm*>(platform::WindowFind("version_frm"));
    ASSERT_TRUE(v);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(' ').toStdString();
    EXPECT_EQ(v->windowTitle(), "Version");
    EXPECT_EQ(v->Label1[0]->text(), "Servostat set-up and tuning tool");
    EXPECT_EQ(v->Label1[1]->text(), sslink::Sys().MainTitle);
    EXPECT_EQ(v->Label1[2]->text(), "Model");
    EXPECT_EQ(v->Label1[5]->text(), "This product is licensed to");
    EXPECT_EQ(v->Label1[7]->text(), "Company");
    EXPECT_EQ(v->Label1[8]->text(), "User");
    EXPECT_EQ(v->Label4->text(), "Version");
    // The leading blanks belong to the label's text, so the comparison is exact and not trimmed.
    EXPECT_EQ(v->Label2[0]->text(), "  QXLTV4-DRAVENT4K");
    EXPECT_EQ(v->Label2[1]->text(), "  KLM-T82R550");
    EXPECT_EQ(v->Label2[2]->text(), "  T6");
    EXPECT_EQ(v->Label3->text(), "  Ver. 1.0806");
    EXPECT_EQ(v->Label2[3]->text(), "Acme Drives");
    EXPECT_EQ(v->Label2[4]->text(), "J. Smith");
    EXPECT_EQ(v->Command1->text(), "Close");

    // The help entry is off while the window is the active child.
    EXPECT_FALSE(main->mainmenu(10)->isEnabled());
    // A second open brings the same window forward.
    Item(2, 4)->trigger();
    EXPECT_EQ(platform::WindowFind("version_frm"), v);
    // The name lookup alone would not reveal a second child window, so the children are counted
    // too.
    EXPECT_EQ(main->Area()->subWindowList().size(), 1);

    QTest::mouseClick(v->Command1, Qt::LeftButton);
    EXPECT_FALSE(platform::WindowLoaded("version_frm"));
    EXPECT_TRUE(main->mainmenu(10)->isEnabled());
}

TEST_F(MainWinTest, HelpEntryBackWhenAnotherChildIsActive) {
    ASSERT_TRUE(OpenMain());
    main->show();
    Item(2, 4)->trigger();
    ASSERT_FALSE(main->mainmenu(10)->isEnabled());
    auto* other = new platform::Form<QWidget>;
    sslink::AddChild(other);
    platform::WindowLoad(other, QStringLiteral("staset_frm"));
    // Nothing closes the version window here: the help entry follows which child is active, not
    // whether the version window is loaded.
    platform::WindowToFront(other);
    EXPECT_TRUE(main->mainmenu(10)->isEnabled());
}

TEST_F(MainWinTest, HiddenKeyOpensTheMemoryMonitor) {
    int shown = 0;
    // A counter stands in for the monitor, so the test sees how often the key asks for it without
    // opening anything.
    mainwin::MainWinHooksGet().ShowMemoryMonitor = [&] { ++shown; };
    ASSERT_TRUE(OpenMain());
    main->show();
    Item(2, 4)->trigger();
    auto* v = qobject_cast<mainwin::version_frm*>(platform::WindowFind("version_frm"));
    ASSERT_TRUE(v);
    // Seen by the window even when a control has the focus.
    QTest::keyClick(v->Command1, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(shown, 1);
    // Each of these differs from the hidden key in one part, first without Shift, then F11 for
    // F12, and the count must stay at 1.
    QTest::keyClick(v->Command1, Qt::Key_F12, Qt::ControlModifier);
    QTest::keyClick(v->Command1, Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(platform::WindowLoaded("version_frm"));
}

TEST_F(MainWinTest, VersionWindowWithoutItsLibraryClosesAfterTheMessage) {
    ASSERT_TRUE(OpenMain());
    main->show();
    mainwin::SetAnacalcName(QStringLiteral("anacalc-missing.dll"));
    Item(2, 4)->trigger();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0039"});
    // The message is there at once but the window may go later, from the event loop, so this polls
    // for up to 5000 ms.
    EXPECT_TRUE(QTest::qWaitFor([] { return !platform::WindowLoaded("version_frm"); }, 5000));
}

TEST_F(MainWinTest, VersionWindowWithoutItsTextsIsNotOpened) {
    ASSERT_TRUE(OpenMain());
    // Missing texts stop the opening itself, so the check below needs no wait, unlike the missing
    // library.
    sslink::Sys().DispTextFile = QStringLiteral("missing.dat");
    Item(2, 4)->trigger();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0039"});
    EXPECT_FALSE(platform::WindowLoaded("version_frm"));
}

TEST_F(MainWinTest, SplashTexts) {
    mainwin::ShowSplash();
    auto* s = qobject_cast<mainwin::setup_frm*>(platform::WindowFind("setup_frm"));
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->Label1->text(), "Servostat");
    EXPECT_EQ(s->Label2->text(), "Set-up, diagnosis and tuning of servo amplifiers");
    EXPECT_EQ(s->Label3->text(), "Licensed to");
    // One leading blank here; the version window shows the same name without any.
    EXPECT_EQ(s->Label4->text(), " Acme Drives");
    EXPECT_EQ(s->Label5->text(), " J. Smith");
    mainwin::UnloadSplash();
    EXPECT_FALSE(platform::WindowLoaded("setup_frm"));
}

TEST_F(MainWinTest, SplashWithoutItsTextsIsNotShown) {
    sslink::Sys().DispTextFile = QStringLiteral("missing.dat");
    mainwin::ShowSplash();
    EXPECT_EQ(msgs.Numbers(), QStringList{"0039"});
    EXPECT_FALSE(platform::WindowLoaded("setup_frm"));
}

} // namespace
