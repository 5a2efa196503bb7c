// Help by active window: contexts of the help file for types 10 to 15, and
// the sections of "syshelp.dat" in the help-text window for the older types.
#include "dispatchfixture.h"

#include "link/runerror.h"
#include "mainwin/help.h"
#include "platform/helpviewer.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>

namespace mwtest {
namespace {

using mainwin::HelpContextOf;

// HelpContextOf gets the window name and the type as arguments, so this table needs no fixture and
// no open window. For some windows the type decides as well: "staset_frm" gives 211 for type 10
// but 212 for type 13, and "paramet_frm" gives 255 for types 12 and 13 but 254 for 10 and 14.
TEST(HelpContext, ByActiveWindowAndType) {
    const struct {
        const char* form;
        int type;
        int context;
    } cases[] = {
        {"sysset_frm", 11, 210},
        {"staset_frm", 10, 211},
        {"staset_frm", 13, 212},
        {"autoope_frm", 12, 212},
        {"autoope_frm", 13, 213},
        {"monidsp_frm", 10, 214},
        {"highmoni_frm", 10, 216},
        {"TjkMoni_frm", 12, 217},
        {"graph2_frm", 10, 220},
        {"alarm_frm", 10, 240},
        {"alarmhis_frm", 10, 242},
        {"alarmdsp_frm", 10, 244},
        {"didodsp_frm", 10, 245},
        {"funcdsp2_frm", 12, 246},
        {"funcdsp_frm", 14, 246},
        {"absdata_frm", 10, 247},
        {"vcauto_frm", 10, 249},
        {"name_frm", 10, 252},
        {"paramet_frm", 12, 255},
        {"paramet_frm", 13, 255},
        {"paramet_frm", 14, 254},
        {"paramet_frm", 10, 254},
        {"tunreal_frm", 10, 702},
        {"tunman1_frm", 10, 706},
        {"tunman2_frm", 11, 708},
        {"parasta_frm", 10, 256},
        {"FUNCDEV1_FRM", 12, 257},
        {"FUNCDEV2_frm", 14, 257},
        {"DEVCHK_FRM", 14, 257},
        {"jogope_frm", 10, 260},
        {"posope_frm", 10, 262},
        {"motor_frm", 10, 264},
        {"doout_frm", 10, 266},
        {"prgope_frm", 10, 267},
        {"stepsend_frm", 10, 269},
        {"macana_frm", 10, 270},
        {"gainsearch_frm", 10, 300},
        {"gainsearchwiz2_frm", 10, 300},
        {"bfgainsearch2_frm", 10, 300},
        {"msimu_frm", 10, 310},
        {"poszq5k_frm", 14, 330},
        {"closedfc_frm", 10, 250},
        {"prgtest_frm", 14, 268},
        {"prgope2_frm", 14, 340},
        {"indadr_frm", 14, 342},
        {"closedre_frm", 11, 251},
        // The rest, the main window among them, have the general context.
        {"", 11, 10},
        {"rotrea_frm", 10, 10},
        {"unitlst_frm", 12, 10},
        {"gainsearchmsg_frm", 10, 10},
        {"version_frm", 10, 10},
        {"syshelp_frm", 10, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HelpContextOf(c.form, c.type), c.context) << c.form << " type " << c.type;
}

// ParamHelpContext takes no arguments and reads the type, the unit station text and the station
// number from the shared state, so each row sets all three first. The rule differs by type: with
// type 12, unit "03" gives 402 at station 3 and 401 at station 4, while with type 13, unit "05"
// gives 402 at station 0 and 401 at station 5.
TEST(HelpContext, ParameterHelpByStation) {
    const struct {
        int type;
        const char* unit;
        int staNo;
        int context;
    } cases[] = {
        {10, "00", 0, 400},
        {11, "00", 3, 400},
        {14, "00", 0, 400},
        {15, "00", 5, 400},
        {12, "03", 3, 402},
        {12, "03", 4, 401},
        // A unit station of 10 or more has a letter for its character, which
        // never equals its number's text.
        {12, "12", 12, 401},
        {13, "05", 0, 402},
        {13, "05", 5, 401},
    };
    for (const auto& c : cases) {
        sslink::Sys().AmpType = c.type;
        sslink::Sys().UnitStaNo = c.unit;
        sslink::Sys().StaNo = c.staNo;
        EXPECT_EQ(mainwin::ParamHelpContext(), c.context)
            << c.type << " " << c.unit << " " << c.staNo;
    }
    // A plain TEST has no fixture to tidy up after it; without this the last row (type 13, unit
    // "05", station 5) would stay in the shared state for whatever runs next.
    sslink::Sys().Reset();
}

class HelpTest : public DispatchTest {
  protected:
    // The viewer is reached through the platform layer and not through the main window, so it is
    // reset on its own, before the base class takes down the rest.
    void TearDown() override {
        platform::HelpViewerReset();
        DispatchTest::TearDown();
    }
    // The help files beside the copied system folder.
    void CopyHelpFiles() {
        // QFile::copy does not create folders, so the target folder has to exist before the loop.
        QDir().mkpath(folder.File("help"));
        const QDir src(QStringLiteral(SERVOSTAT_SYSDATA_DIR "/help"));
        for (const QString& f : src.entryList({"*.htm"}, QDir::Files))
            QFile::copy(src.filePath(f), folder.File("help/" + f));
    }
    // Looks the control up afresh on each call, so the result stays right after the help window
    // was unloaded and opened again. Null means that the window is not loaded or has no such
    // control.
    QPlainTextEdit* HelpText() {
        QWidget* w = platform::WindowFind("syshelp_frm");
        return w ? w->findChild<QPlainTextEdit*>("Text1") : nullptr;
    }
};

// The browser does not tell its context, so the scroll position stands in for it: 310 for
// "msimu_frm" must lie below the top, 708 for "tunman2_frm" further down, and the general context
// 10 above both.
TEST_F(HelpTest, HelpFileOpensAtTheActiveWindowsContext) {
    CopyHelpFiles();
    OpenFor(11);
    sslink::Sys().HelpFile = "help/help11.htm";
    Open("msimu_frm");
    main->mainmenu_Click(10);
    QTextBrowser* b = platform::HelpBrowser();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->source().fileName(), "help11.htm");
    const int at310 = b->verticalScrollBar()->value();
    // A value of 0 would mean that the viewer never moved to the context, and the last comparison,
    // which expects a smaller value, could then not hold.
    EXPECT_GT(at310, 0);

    // Nearer the end of the file, further down; without a window, the top.
    Open("tunman2_frm");
    main->mainmenu_Click(10);
    EXPECT_GT(b->verticalScrollBar()->value(), at310);
    // Both windows have to go: with one left open, its context would be used instead of the
    // general one.
    platform::WindowUnload("tunman2_frm");
    platform::WindowUnload("msimu_frm");
    main->mainmenu_Click(10);
    EXPECT_LT(b->verticalScrollBar()->value(), at310); // context 10 opens the file
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(HelpTest, OlderTypeShowsTheSectionOfTheActiveCaption) {
    OpenFor(1);
    main->mainmenu_Click(10); // no child window: the main caption, section 00
    EXPECT_EQ(sslink::Sys().HelpSection, "00");
    QWidget* w = platform::WindowFind("syshelp_frm");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Help");
    EXPECT_EQ(w->findChild<QPushButton*>("Command1")->text(), sslink::Sys().BtnText[3]);
    ASSERT_TRUE(HelpText());
    EXPECT_TRUE(HelpText()->toPlainText().startsWith("Servostat main window.\nChoose a menu"));

    // Asked again with another window active: the open window keeps its section.
    QWidget* page = Open("paramet_frm");
    // With this caption a fresh request would pick section 21, so the unchanged text below shows
    // that the open window was kept and not filled again.
    page->setWindowTitle(sslink::Sys().GroupTitle[21]);
    main->mainmenu_Click(10);
    EXPECT_EQ(Loaded("syshelp_frm"), 1);
    EXPECT_TRUE(HelpText()->toPlainText().startsWith("Servostat main window."));

    // Closed and asked again: the new window shows the parameter list's section.
    platform::WindowUnload("syshelp_frm");
    // The active window's caption selects the section, so the page is made active again before
    // help is asked for.
    platform::WindowToFront(page);
    main->submenu_Click(6, 3); // parameter help uses the same section
    EXPECT_EQ(sslink::Sys().HelpSection, "21");
    EXPECT_TRUE(HelpText()->toPlainText().startsWith("Parameter list."));
}

TEST_F(HelpTest, EveryBuiltWindowOfTheOlderTypesHasItsSection) {
    // Each window captions itself with the first line of its display-text
    // group; the station setting is the program's own window, the others
    // stand in under that caption.
    const struct {
        const char* form;
        int group;
        const char* head;
    } windows[] = {
        {"staset_frm", 44, "Station setting."}, {"monidsp_frm", 5, "Status monitor."},
        {"alarm_frm", 10, "Current alarm."},    {"alarmhis_frm", 12, "Alarm history."},
        {"paramet_frm", 21, "Parameter list."}, {"jogope_frm", 23, "Jog."},
        {"posope_frm", 24, "Positioning."},     {"version_frm", 35, "Version"},
        {"detinf_frm", 36, "Parameter help."},  {"debugmod_frm", 37, "Memory monitor."},
        {"poszq5k_frm", 43, "Point table."},
    };
    for (int type = 1; type <= 8; ++type) {
        // The framework has already run SetUp before the body, so each pass first ends the running
        // fixture and then starts a new one. The last one is left for the framework's own
        // TearDown, which keeps the calls paired.
        TearDown();
        SetUp();
        OpenFor(type);
        for (const auto& w : windows) {
            SCOPED_TRACE(std::to_string(type) + " " + w.form);
            msgs.shown.clear();
            QWidget* page = Open(w.form);
            ASSERT_TRUE(page);
            // The station setting is left out so that the check below tests the caption it gave
            // itself; for the other windows the caption is the one set here.
            if (QString(w.form) != "staset_frm")
                page->setWindowTitle(sslink::Sys().GroupTitle[size_t(w.group)]);
            ASSERT_EQ(page->windowTitle(), sslink::Sys().GroupTitle[size_t(w.group)]);
            platform::WindowToFront(page);
            main->mainmenu_Click(10);
            // The section is the group number padded to two digits: group 5 gives "05", group 44
            // gives "44".
            EXPECT_EQ(sslink::Sys().HelpSection,
                      QStringLiteral("%1").arg(w.group, 2, 10, QChar('0')));
            EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.Numbers().join(',').toStdString();
            ASSERT_TRUE(HelpText());
            EXPECT_TRUE(HelpText()->toPlainText().startsWith(w.head));
            // An open help window keeps its section, so without this the next row would still see
            // the text of this one.
            platform::WindowUnload("syshelp_frm");
            platform::WindowUnload(page);
        }
    }
}

// A caption that matches no group title is not an error: section 49 is shown and its text says
// that there is no help.
TEST_F(HelpTest, CaptionOfNoGroupGivesTheLastSection) {
    OpenFor(2);
    Open("monidsp_frm")->setWindowTitle("A window of its own");
    main->mainmenu_Click(10);
    EXPECT_EQ(sslink::Sys().HelpSection, "49");
    EXPECT_TRUE(HelpText()->toPlainText().startsWith("No help is written for this window."));
}

TEST_F(HelpTest, SectionText) {
    // A section starts with its number in columns 1 and 2, a line count ending in column 6, and
    // the text from column 7. The count includes the head line: "05" with 2 gives the head and one
    // more line, "09" with 003 gives three lines. A count of 0 still gives the head. Of the two
    // "07" entries the first is used, and its trailing blanks are kept. "10" promises 3 lines but
    // only 2 follow, which raises an error.
    folder.Write("syshelp.dat", "05   2Head five\r\n      second line\r\n"
                                "07   1Only the head     \r\n"
                                "08   0Count zero\r\n      not shown\r\n"
                                "09 003Three\r\n12345 one\r\nxxxxxxtwo\r\n"
                                "07   1A later duplicate\r\n"
                                "10   3Cut short\r\n      one\r\n");
    const struct {
        const char* section;
        const char* text; // nullptr: an error
    } cases[] = {
        {"05", "Head five\r\nsecond line\r\n"},
        {"07", "Only the head     \r\n"},
        {"08", "Count zero\r\n"},
        {"09", "Three\r\none\r\ntwo\r\n"}, // columns 1 to 6 of further lines are not read
        {"10", nullptr},                   // the file ends inside the section
        {"11", nullptr},                   // no such section
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        if (c.text) {
            EXPECT_EQ(mainwin::SysHelpText(folder.Path(), c.section), c.text);
        } else {
            EXPECT_THROW(mainwin::SysHelpText(folder.Path(), c.section), sslink::RunError);
        }
    }
}

// The error appears as a message instead of leaving the click as an exception, and the help window
// that could not be filled must not stay loaded, since a later request would find it open and keep
// it.
TEST_F(HelpTest, MissingHelpFileIsReportedAndTheWindowGoes) {
    OpenFor(1);
    QFile::remove(folder.File("syshelp.dat"));
    main->mainmenu_Click(10);
    EXPECT_EQ(msgs.Numbers(), QStringList{"0039"});
    EXPECT_TRUE(msgs.shown[0].text.endsWith(" 53"));
    // The window may go only once pending events have run. The loop stops after 20 passes, so a
    // window that stays fails the check below instead of hanging the test.
    for (int i = 0; i < 20 && Loaded("syshelp_frm"); ++i)
        QApplication::processEvents();
    EXPECT_EQ(Loaded("syshelp_frm"), 0);

    // With the file back, help works again.
    QFile::copy(QStringLiteral(SERVOSTAT_SYSDATA_DIR "/syshelp.dat"), folder.File("syshelp.dat"));
    main->mainmenu_Click(10);
    // One loaded window shows that the failed attempt left nothing that blocks a new one.
    EXPECT_EQ(Loaded("syshelp_frm"), 1);
}

} // namespace
} // namespace mwtest
