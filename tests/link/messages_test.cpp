// Messages by number: lookup in "message.dat", the presenter seam, and the
// on-screen box's buttons, icon and default for every style in use.
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace sslink;

namespace {

// Fixture that gives each test its own system folder with a small message file and a presenter
// that records boxes in boxes.shown, so nothing waits for a user.
class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        Link().Reset();
        Link().SysPath = folder.Path();
        // The line ends are uneven on purpose: an empty line, a lone CR before "0008" and no
        // ending after "0009". Were CR alone not taken as a line end, "0008" would sit inside the
        // line before it and count as missing.
        folder.Write("message.dat", "0002 Error Communication error\r\n"
                                    "\r\n"
                                    "0007 First Shown first\r\n"
                                    "0007 Second Never shown\r"
                                    "0008 Lonely\r\n"
                                    "0064 Confirm Write?\r\n"
                                    "0086 Confirm Start?\r\n"
                                    "0009 Title text with  two blanks");
    }
    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter boxes;
};

TEST_F(Messages, LookupCases) {
    struct Case {
        const char* number;
        const char* extra;
        const char* title;
        const char* text;
    } cases[] = {
        {"0002", "003", "Error", "Communication error003"}, // extra joins without a blank
        {"0007", "", "First", "Shown first"},               // first of two equal numbers
        {"0009", "", "Title", "text with  two blanks"},     // last line without CR LF
    };
    for (const Case& c : cases) {
        // The record grows with each box, so it is emptied for the size check to count this case
        // alone.
        boxes.shown.clear();
        EXPECT_EQ(MsgShow(c.number, c.extra, 48), 1);
        // ASSERT rather than EXPECT, since the lines below index the first entry.
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].number, c.number);
        EXPECT_EQ(boxes.shown[0].title, c.title);
        EXPECT_EQ(boxes.shown[0].text, c.text);
        EXPECT_EQ(boxes.shown[0].style, 48);
    }
}

TEST_F(Messages, FailuresGoToTheCallerWithoutABox) {
    struct Case {
        const char* number;
        int err;
    } cases[] = {
        {"2", ErrPastEnd},      // fewer than four characters never matches
        {"0002 ", ErrPastEnd},  // nor more than four
        {"0123", ErrPastEnd},   // no such number
        {"0008", ErrInvalidCall}, // line without its second blank
    };
    for (const Case& c : cases) {
        // MsgShow reports a failed lookup by throwing, so reaching the line after the call is
        // itself the failure.
        try {
            MsgShow(c.number, "", 48);
            ADD_FAILURE() << c.number << " did not fail";
        } catch (const RunError& e) {
            EXPECT_EQ(e.number(), c.err) << c.number;
        }
    }
    // Removed only after the loop, which needs the file. "0002" was in it, so the missing file is
    // the only cause left for an error.
    QFile::remove(folder.File("message.dat"));
    try {
        MsgShow("0002", "", 48);
        ADD_FAILURE() << "missing file did not fail";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), ErrFileNotFound);
    }
    // Nothing clears the record in this test, so this covers all five failed calls.
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(Messages, FileIsReadOnEveryCall) {
    MsgShow("0002", "", 48);
    // Same number, new title: a copy kept from the first call would still give "Error".
    folder.Write("message.dat", "0002 Changed Now different\r\n");
    MsgShow("0002", "", 48);
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown[1].title, "Changed");
}

TEST_F(Messages, FixedQuestions) {
    boxes.Answer(platform::IdOk);
    EXPECT_EQ(AskMsg64(), 1);
    boxes.Answer(platform::IdCancel);
    EXPECT_EQ(AskMsg64(), 2);
    // Closing the box without a button must count as Cancel, hence 2 again.
    boxes.AnswerClose();
    EXPECT_EQ(AskMsg86(), 2);
    ASSERT_EQ(boxes.Numbers(), QStringList({"0064", "0064", "0086"}));
    for (const auto& m : boxes.shown)
        EXPECT_EQ(m.style, 49);
}

// The on-screen presenter: the box a style asks for, answered by clicking
// (or closing) from a timer while it runs modally.
TEST(MessageBoxStyles, ButtonsIconAndDefault) {
    using QMB = QMessageBox;
    // A style is a sum of button set, icon and default: 321 = 256 + 64 + 1 gives Cancel as
    // default, the information icon, and OK with Cancel.
    struct Case {
        int style;
        QList<QMB::StandardButton> buttons;
        QMB::Icon icon;
        QMB::StandardButton def;
        // Closing gives 2 where the box has a Cancel button and 1 where OK is the only one.
        int closeResult;
    } cases[] = {
        {0, {QMB::Ok}, QMB::NoIcon, QMB::Ok, 1},
        {1, {QMB::Ok, QMB::Cancel}, QMB::NoIcon, QMB::Ok, 2},
        {16, {QMB::Ok}, QMB::Critical, QMB::Ok, 1},
        {33, {QMB::Ok, QMB::Cancel}, QMB::Question, QMB::Ok, 2},
        {35, {QMB::Yes, QMB::No, QMB::Cancel}, QMB::Question, QMB::Yes, 2},
        {48, {QMB::Ok}, QMB::Warning, QMB::Ok, 1},
        {49, {QMB::Ok, QMB::Cancel}, QMB::Warning, QMB::Ok, 2},
        {64, {QMB::Ok}, QMB::Information, QMB::Ok, 1},
        {65, {QMB::Ok, QMB::Cancel}, QMB::Information, QMB::Ok, 2},
        {67, {QMB::Yes, QMB::No, QMB::Cancel}, QMB::Information, QMB::Yes, 2},
        {257, {QMB::Ok, QMB::Cancel}, QMB::NoIcon, QMB::Cancel, 2},
        {321, {QMB::Ok, QMB::Cancel}, QMB::Information, QMB::Cancel, 2},
    };
    for (const Case& c : cases) {
        for (bool close : {false, true}) {
            SCOPED_TRACE(testing::Message() << "style " << c.style << (close ? " closed" : " default"));
            bool seen = false;
            // Queued before Present, which blocks: the timer fires once the box's own event loop
            // runs.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                // A failed ASSERT leaves only this lambda, so seen, set after it, tells the outer
                // code whether the box was found.
                ASSERT_NE(box, nullptr);
                seen = true;
                QList<QMB::StandardButton> got;
                for (QAbstractButton* b : box->buttons())
                    got << box->standardButton(b);
                // Both lists are sorted because the order of buttons() is not part of what is
                // tested.
                std::sort(got.begin(), got.end());
                auto want = c.buttons;
                std::sort(want.begin(), want.end());
                EXPECT_EQ(got, want);
                EXPECT_EQ(box->icon(), c.icon);
                EXPECT_EQ(box->standardButton(box->defaultButton()), c.def);
                EXPECT_EQ(box->windowTitle(), "T");
                EXPECT_EQ(box->text(), "text");
                // Either branch ends the modal loop; without one of them Present would not return.
                if (close)
                    box->reject(); // Escape or the window's close button
                else
                    box->defaultButton()->click();
            });
            platform::MessageRequest m{"0001", "T", "text", c.style};
            const int r = platform::CurrentPresenter().Present(m);
            EXPECT_TRUE(seen);
            // The default button's result: OK 1, Yes 6, otherwise Cancel 2. Style 35 thus gives 6
            // when clicked and 2 when closed, while 257 gives 2 both ways.
            const int defResult = c.def == QMB::Ok ? 1 : c.def == QMB::Yes ? 6 : 2;
            EXPECT_EQ(r, close ? c.closeResult : defResult);
        }
    }
}

} // namespace
