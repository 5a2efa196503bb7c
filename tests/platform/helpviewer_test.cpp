// The help viewer: an HTML help file shown at the anchor of a context number,
// in one window, closed by the quit command for its own file.
#include "platform/helpviewer.h"
#include "qtapp.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace platform;

// Enough topics that a late one cannot be at the top without scrolling.
QByteArray HelpHtml() {
    QByteArray h = "<html><head><title>Servo help</title></head><body>";
    for (int ctx :
         {10, 210, 211, 212, 214, 216, 217, 220, 240, 242, 244, 245, 246, 247, 249, 250}) {
        const QByteArray n = QByteArray::number(ctx);
        h += "<h2><a name=\"" + n + "\"></a>Topic " + n + "</h2>";
        for (int i = 0; i < 6; ++i)
            h += "<p>Text of topic " + n + ".</p>";
    }
    return h + "</body></html>";
}

// The text of the line at the top of the visible page.
QString TopLine(QTextBrowser* b) {
    return b->cursorForPosition(QPoint(4, 4)).block().text();
}

class HelpViewer : public ::testing::Test {
  protected:
    void SetUp() override {
        platformtest::EnsureApp();
        file = dir.filePath("servo.html");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(HelpHtml());
    }
    void TearDown() override { HelpViewerReset(); }
    QTemporaryDir dir;
    QString file;
};

TEST_F(HelpViewer, ShowsTheTopicOfAContext) {
    struct Case {
        int context;
        const char* top;
    } cases[] = {
        {244, "Topic 244"},
        {10, "Topic 10"},
        {247, "Topic 247"},
        {999, "Topic 10"}, // no such topic: the file from its start
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ShowHelp(file, c.context, HelpCmdContext), 0);
        QTextBrowser* b = HelpBrowser();
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->window()->isVisible());
        EXPECT_EQ(b->window()->windowTitle(), "Servo help");
        EXPECT_EQ(TopLine(b), c.top) << c.context;
    }
}

TEST_F(HelpViewer, OneWindowClosedByQuitForItsFile) {
    ASSERT_EQ(ShowHelp(file, 210, HelpCmdContext), 0);
    QTextBrowser* first = HelpBrowser();
    ASSERT_EQ(ShowHelp(file, 220, HelpCmdContext), 0);
    EXPECT_EQ(HelpBrowser(), first);

    EXPECT_EQ(ShowHelp(dir.filePath("other.html"), 0, HelpCmdQuit), 0);
    EXPECT_NE(HelpBrowser(), nullptr) << "quit for another file closed the viewer";
    EXPECT_EQ(ShowHelp(file, 0, HelpCmdQuit), 0);
    EXPECT_EQ(HelpBrowser(), nullptr);

    // Asked again after quit, it opens again at the context.
    ASSERT_EQ(ShowHelp(file, 242, HelpCmdContext), 0);
    ASSERT_NE(HelpBrowser(), nullptr);
    EXPECT_EQ(TopLine(HelpBrowser()), "Topic 242");
}

TEST_F(HelpViewer, ErrorsByNumber) {
    QString err;
    EXPECT_EQ(ShowHelp(dir.filePath("missing.html"), 210, HelpCmdContext, &err), 53);
    EXPECT_TRUE(err.contains("missing.html"));
    EXPECT_EQ(ShowHelp(dir.path(), 210, HelpCmdContext), 53); // a folder, as with no file name
    EXPECT_EQ(HelpBrowser(), nullptr);
    EXPECT_EQ(ShowHelp(file, 210, 7), 5);
}

} // namespace

// The topics shown are steps back and forward, by the viewer's own buttons;
// the viewer opens on the middle of the window the user works in, wholly on
// the screen.
TEST_F(HelpViewer, BackAndForwardThroughTheTopicsShownAndPlacedOnTheActiveWindow) {
    QWidget main;
    main.setGeometry(100, 80, 600, 500);
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_EQ(ShowHelp(file, 210, HelpCmdContext), 0);
    QTextBrowser* b = HelpBrowser();
    ASSERT_NE(b, nullptr);
    QWidget* w = b->window();
    const QRect screen = w->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(w->frameGeometry()));
    EXPECT_NEAR(w->frameGeometry().center().x(), main.frameGeometry().center().x(), 1);
    EXPECT_NEAR(w->frameGeometry().center().y(), main.frameGeometry().center().y(), 1);

    auto* back = w->findChild<QToolButton*>("Back");
    auto* forward = w->findChild<QToolButton*>("Forward");
    ASSERT_TRUE(back && forward);
    EXPECT_FALSE(back->isEnabled());
    ASSERT_EQ(ShowHelp(file, 247, HelpCmdContext), 0);
    EXPECT_EQ(TopLine(b), "Topic 247");
    ASSERT_TRUE(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(TopLine(b), "Topic 210");
    ASSERT_TRUE(forward->isEnabled());
    QTest::mouseClick(forward, Qt::LeftButton);
    EXPECT_EQ(TopLine(b), "Topic 247");
    EXPECT_FALSE(forward->isEnabled());
}
