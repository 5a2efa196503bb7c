// Display texts: loading a window's section by screen key, the shared texts
// of the start-up, and the three cut helpers.
#include "link/disptext.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/runerror.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace sslink;

namespace {

class DispText : public ::testing::Test {
  protected:
    void SetUp() override {
        Link().Reset();
        Sys().Reset();
        Link().SysPath = folder.Path();
        Sys().DispTextFile = "texts.dat";
    }
    void Write(const QByteArray& bytes) { folder.Write("texts.dat", bytes); }
    static QStringList Array(int n) {
        QStringList a;
        for (int i = 0; i < n; ++i)
            a << QStringLiteral("old");
        return a;
    }

    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter boxes;
};

const QByteArray kSections = "0001 OK\r\n"
                             "0002 Cancel\r\n"
                             "0003 Close\r\n"
                             "4501 Title\r\n"
                             "4502 Second\r\n"
                             "4503 \r\n" // exactly five characters: an empty text
                             "4504 Fourth\r\n"
                             "4601 Next group\r\n"
                             "4701 Last group\r\n"
                             "4702 Very last";

TEST_F(DispText, SectionCases) {
    Write(kSections);
    const struct {
        const char* start;
        const char* end;
        QStringList expect; // elements 0.. of an array of 8
    } cases[] = {
        {"4501", "46", {"old", "Title", "Second", "", "Fourth", "old", "old", "old"}},
        {"4503", "46", {"old", "", "Fourth", "old", "old", "old", "old", "old"}},
        // A section that runs to the end of the file, the last line without CR LF.
        {"4701", "48", {"old", "Last group", "Very last", "old", "old", "old", "old", "old"}},
        {"4702", "48", {"old", "Very last", "old", "old", "old", "old", "old", "old"}},
        // The end key is compared exactly: "45" never ends a section of 45.
        {"4601",
         "45",
         {"old", "Next group", "Last group", "Very last", "old", "old", "old", "old"}},
        // A missing start key stores nothing and is no failure; so is a key
        // of another case.
        {"9901", "A0", Array(8)},
        {"4501",
         "4",
         {"old", "Title", "Second", "", "Fourth", "Next group", "Last group", "Very last"}},
    };
    for (const auto& c : cases) {
        QStringList texts = Array(8);
        EXPECT_TRUE(DispTextLoad(texts, c.start, c.end)) << c.start;
        EXPECT_EQ(texts, c.expect) << c.start;
    }
    QStringList lower = Array(8);
    EXPECT_TRUE(DispTextLoad(lower, "a001", "a1")) << "keys are case-sensitive";
    EXPECT_EQ(lower, Array(8));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(DispText, FailuresShow0039AndKeepWhatWasStored) {
    const struct {
        const char* what;
        QByteArray file;
        bool exists;
        int size;
        QStringList expect;
        const char* errNo;
    } cases[] = {
        {"array too small", kSections, true, 3, {"old", "Title", "Second"}, "9"},
        {"short line in the section",
         "4501 One\r\n4502\r\n4601 x\r\n",
         true,
         4,
         {"old", "One", "old", "old"},
         "5"},
        {"empty file", "", true, 4, Array(4), "62"},
        {"missing file", "", false, 4, Array(4), "53"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.exists)
            QFile::remove(folder.File("texts.dat"));
        else
            Write(c.file);
        boxes.shown.clear();
        QStringList texts = Array(c.size);
        EXPECT_FALSE(DispTextLoad(texts, "4501", "46"));
        EXPECT_EQ(texts, c.expect);
        ASSERT_EQ(boxes.Numbers(), QStringList{"0039"});
        EXPECT_TRUE(boxes.shown[0].text.endsWith(c.errNo)) << boxes.shown[0].text.toStdString();
        EXPECT_EQ(boxes.shown[0].style, 48);
    }
}

TEST(CutHelpers, CaseTable) {
    using Fn = QString (*)(QString&);
    const QChar nul(0);
    const struct {
        Fn fn;
        const char* name;
        QString in;
        QString out;
    } cases[] = {
        {CutAtCr, "CutAtCr", "abc\rdef", "abc"},
        {CutAtCr, "CutAtCr", "a b", "a b"},
        {CutAtNul, "CutAtNul", "plain", "plain"},
        {CutAtNul, "CutAtNul", QString("a b") + nul + "x", "a b"},
        {CutAtNul, "CutAtNul", "two words", "two"},
        {CutAtNul, "CutAtNul", QString(nul) + "x", ""},
        {CutAtBlank, "CutAtBlank", "name.dat   ", "name.dat"},
        {CutAtBlank, "CutAtBlank", "ab\rc d", "ab"},
        {CutAtBlank, "CutAtBlank", "abc", "abc"},
    };
    for (const auto& c : cases) {
        QString s = c.in;
        EXPECT_EQ(c.fn(s), c.out) << c.name;
        EXPECT_EQ(s, c.out) << c.name << " shortens in place";
    }
}

TEST_F(DispText, SharedTextsOfTheShippedFiles) {
    const struct {
        const char* file;
        int type;
        bool multi;
    } files[] = {{"disp10.dat", 10, false}, {"disp12.dat", 12, true}, {"disp13.dat", 13, true}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        Sys().Reset();
        ReadSharedTexts(folder.File(f.file), f.type);
        const SysState& s = Sys();
        EXPECT_EQ(s.BtnText[1], "OK");
        EXPECT_EQ(s.BtnText[3], "Close");
        EXPECT_EQ(s.GroupTitle[1], "System Setting");
        EXPECT_EQ(s.GroupTitle[44], "Station Setting");
        EXPECT_EQ(s.GroupTitle[48], "Motor Information"); // the motor information window's key
        EXPECT_TRUE(s.GroupTitle[3].isEmpty()) << "groups 3, 9 and 29 are not read";
        EXPECT_EQ(s.StaCapText, "Sta");
        EXPECT_EQ(s.StaCapText2.isEmpty(), !f.multi);
        EXPECT_EQ(s.AxisCapText.isEmpty(), !f.multi);
        for (int n = 1; n <= 48; ++n) {
            if (n != 3 && n != 9 && n != 29) {
                EXPECT_FALSE(s.GroupTitle[n].isEmpty()) << n;
            }
        }
    }
}

TEST_F(DispText, SharedTextsWithMissingKeys) {
    // Group 02 missing: the pass runs to the end, and 02 and every later
    // group take the text of the last line.
    Write("0001 A\r\n0002 B\r\n0003 C\r\n0008 Sta\r\n0101 One\r\n0401 Four\r\n");
    ReadSharedTexts(folder.File("texts.dat"), 10);
    EXPECT_EQ(Sys().GroupTitle[1], "One");
    EXPECT_EQ(Sys().GroupTitle[2], "Four");
    EXPECT_EQ(Sys().GroupTitle[48], "Four");
    EXPECT_EQ(Sys().StaCapText, "Sta");

    // No "0008": the station word is the last line; types 12 and 13 then
    // fail, since no line follows.
    Write("0001 A\r\n0002 B\r\n0003 C\r\n0101 One\r\n4801 Last\r\n");
    ReadSharedTexts(folder.File("texts.dat"), 11);
    EXPECT_EQ(Sys().StaCapText, "Last");
    EXPECT_THROW(ReadSharedTexts(folder.File("texts.dat"), 12), RunError);

    // Fewer than four lines, or a short line where a text is taken.
    Write("0001 A\r\n0002 B\r\n0003 C\r\n");
    EXPECT_THROW(ReadSharedTexts(folder.File("texts.dat"), 10), RunError);
    Write("0001 A\r\n0002\r\n0003 C\r\n0008 S\r\n0101 x\r\n");
    EXPECT_THROW(ReadSharedTexts(folder.File("texts.dat"), 10), RunError);
}

} // namespace
