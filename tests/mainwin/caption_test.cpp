// The main caption: exact strings with their blanks, the station globals,
// and what stays as it was when a caption file is missing.
#include "mainwinfixture.h"

#include "link/forms.h"
#include "link/runerror.h"
#include "link/stations.h"
#include "mainwin/caption.h"

using namespace mwtest;

namespace {

const QString T = QStringLiteral("T");
// Captions are compared blank by blank, so the runs of blanks are named by their length.
const QString B10(10, ' '), B20(20, ' '), B4(4, ' ');

// The first six numbers are the state before the call; what follows the caption is the state
// expected after it.
struct CaptionCase {
    int type, variant, paraFlag, baudNo, staNoMode, staLine;
    QString caption;
    int staNoModeAfter;
    QByteArray staChar;
    int staNo, staIndex; // -1: left as it was (7)
};

TEST_F(MainWinTest, CaptionStrings) {
    // A variant without a name leaves its place empty: "()" for type 2, nothing for type 5. Baud
    // number 0 likewise leaves just "bps". Types 1, 2, 4, 5 and 10 end with station mode 0 and
    // character "0", whatever the mode was. Types 7, 12 and 13 switch the mode on by themselves,
    // while 11, 14 and 15 start with it on here. Type 11 takes over its station but shows no field
    // for it.
    const CaptionCase cases[] = {
        {1, 0, 0, 1, 1, 0, "DV1 Basic(Standard),9600bps" + B10 + T + B20, 0, "0", -1, -1},
        {1, 0, 1, 1, 0, 0, "DV1 Basic(Special),9600bps" + B10 + T + B20, 0, "0", -1, -1},
        {2, 5, 0, 1, 0, 0, "(),9600bps" + B10 + T + B20, 0, "0", -1, -1},
        {5, 3, 0, 1, 0, 0, ",9600bps" + B10 + T + B20, 0, "0", -1, -1},
        {4, 0, 0, 2, 1, 0, "DV2 Compact,19200bps" + B10 + T + B20, 0, "0", -1, -1},
        {1, 0, 0, 0, 0, 0, "DV1 Basic(Standard),bps" + B10 + T + B20, 0, "0", -1, -1},
        {10, 1, 0, 1, 0, 0, "DV4-A Extended,9600bps" + B10 + T + B20, 0, "0", -1, -1},
        {10, 0, 1, 1, 0, 0, "DV4-A Standard(Special),9600bps" + B10 + T + B20, 0, "0", -1, -1},
        {14, 0, 0, 1, 1, 3, "DV4-P Positioning,9600bps" + B10 + T + B4 + "[03Sta]", 1, "3", 3, 0},
        {15, 1, 0, 1, 1, 12, "DV4-F Linear Scale,9600bps" + B10 + T + B4 + "[12Sta]", 1, "C", 12,
         0},
        {11, 0, 0, 1, 1, 4, "DV4-B Compact(Standard),9600bps" + B10 + T + B4, 1, "4", 4, 0},
        {12, 0, 0, 1, 0, 12,
         "DV4-M Multi-Axis Unit,9600bps" + B10 + T + B4 + "Unit[00Sta]" + B4 + "Axis[12Sta]", 1,
         "C", 12, 12},
        {13, 0, 0, 4, 0, 31,
         "DV4-N Network Unit,57600bps" + B10 + T + B4 + "Unit[00Sta]" + B4 + "Axis[31Sta]", 1, "V",
         31, 31},
        {7, 0, 0, 1, 0, 0, "DV3 Line Drive,9600bps" + B10 + T + B4 + "[00Sta]", 1, "0", 0, 0},
    };
    mainwin::mdimain_frm form;
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        SetType(c.type, c.variant, c.paraFlag);
        sslink::SysState& s = sslink::Sys();
        s.MainTitle = T;
        s.BaudNo = c.baudNo;
        s.StaLineNo = c.staLine;
        // The value 7 marks both as untouched; no case expects it as a result.
        s.StaNo = s.StaIndex = 7;
        s.UnitStaNo = QStringLiteral("00");
        sslink::Link().StaNoMode = c.staNoMode;
        // "x" is no station character, so a case that failed to write StaChar would show.
        sslink::Link().StaChar = "x";
        mainwin::MainCaptionSet(form);
        EXPECT_EQ(form.windowTitle(), c.caption);
        EXPECT_EQ(s.GroupTitle[0], c.caption);
        EXPECT_EQ(sslink::Link().StaNoMode, c.staNoModeAfter);
        EXPECT_EQ(sslink::Link().StaChar, c.staChar);
        EXPECT_EQ(s.StaNo, c.staNo < 0 ? 7 : c.staNo);
        EXPECT_EQ(s.StaIndex, c.staIndex < 0 ? 7 : c.staIndex);
    }
}

// The station mode is cleared before the baud rate is read, so it is the one thing a failure there
// changes. Caption, title, character and menus come later and must keep their values.
TEST_F(MainWinTest, MissingBaudFileChangesOnlyTheStationMode) {
    mainwin::mdimain_frm form;
    form.setWindowTitle("before");
    form.Item(5, 9)->setEnabled(true);
    sslink::Sys().GroupTitle[0] = "before";
    sslink::Link().StaNoMode = 1;
    sslink::Link().StaChar = "5";
    // The intact file goes first because the removal lasts. Reading past the file's end raises
    // error 62, a missing file error 53. BaudNo is still 9 in the second pass, but the file is
    // missed before a line is looked for.
    for (const bool missing : {false, true}) {
        if (missing)
            QFile::remove(folder.File("bolatdsp.dat"));
        else
            sslink::Sys().BaudNo = 9; // past the file's four lines
        // The first pass leaves the mode at 0, so it is set again to let the second show the
        // change.
        sslink::Link().StaNoMode = 1;
        try {
            mainwin::MainCaptionSet(form);
            ADD_FAILURE() << "no error";
        } catch (const sslink::RunError& e) {
            EXPECT_EQ(e.number(), missing ? 53 : 62);
        }
        EXPECT_EQ(sslink::Link().StaNoMode, 0);
        EXPECT_EQ(form.windowTitle(), "before");
        EXPECT_EQ(sslink::Sys().GroupTitle[0], "before");
        EXPECT_EQ(sslink::Link().StaChar, "5");
        EXPECT_TRUE(form.Item(5, 9)->isEnabled()); // the type-1 menus were not applied
    }
}

// A fault in the station file comes later than one in the baud file: the title without a station
// may already be stored, but window caption, station and menus are not touched yet.
TEST_F(MainWinTest, StationFileFaultsLeaveCaptionStationAndMenus) {
    const struct {
        const char* name;
        QByteArray file; // null: missing
        int staLine;
    } cases[] = {
        {"missing", QByteArray(), 0},
        {"short", "00\r\n01\r\n", 5},
        {"station beyond 31", "40\r\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mainwin::mdimain_frm form;
        form.setWindowTitle("before");
        form.Item(5, 9)->setEnabled(false);
        SetType(14, 0, 0);
        sslink::SysState& s = sslink::Sys();
        s.MainTitle = T;
        s.StaLineNo = c.staLine;
        s.StaNo = s.StaIndex = 7;
        sslink::Link().StaNoMode = 1;
        sslink::Link().StaChar = "7";
        if (c.file.isNull())
            QFile::remove(folder.File("stadisp.dat"));
        else
            folder.Write("stadisp.dat", c.file);
        EXPECT_THROW(mainwin::MainCaptionSet(form), sslink::RunError);
        EXPECT_EQ(form.windowTitle(), "before");
        // In these two cases the stored title already has its new text, closed with twenty blanks
        // in place of a station field, while the window still shows "before".
        if (c.file.isNull() || c.staLine > 0) {
            EXPECT_EQ(s.GroupTitle[0], "DV4-P Positioning,9600bps" + B10 + T + B20);
        }
        EXPECT_EQ(sslink::Link().StaChar, "7");
        EXPECT_EQ(s.StaNo, 7);
        EXPECT_FALSE(form.Item(5, 9)->isEnabled());
    }
}

TEST_F(MainWinTest, StationCharacters) {
    const struct {
        int n;
        const char* c;
    } cases[] = {{0, "0"}, {9, "9"}, {10, "A"}, {12, "C"}, {31, "V"}, {32, ""}, {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(sslink::StaCharOf(c.n), QByteArray(c.c)) << c.n;
}

TEST_F(MainWinTest, StationSelectionShowsOnTheMainWindow) {
    mainwin::mdimain_frm form;
    // StaSelect reaches the window through this pointer. The form lives on the stack, so the
    // pointer has to be reset before the test returns.
    sslink::MainMenus().MainForm = &form;
    SetType(13, 0, 0);
    sslink::SysState& s = sslink::Sys();
    s.MainTitle = T;
    s.BaudNo = 1;
    s.StaLineNo = 3;
    mainwin::MainCaptionSet(form);
    QString none;
    sslink::StaSelect(none, 5, 0);
    EXPECT_TRUE(form.windowTitle().endsWith("Unit[00Sta]" + B4 + "Axis[05Sta]"))
        << form.windowTitle().toStdString();
    EXPECT_EQ(form.windowTitle(), s.GroupTitle[0]);
    // Type 7: its one station field, once.
    SetType(7, 0, 0);
    sslink::Link().StaNoMode = 1;
    s.StaLineNo = 0;
    mainwin::MainCaptionSet(form);
    // Selecting the station that is already shown must rewrite the field in place, so that
    // "[00Sta]" is neither doubled nor lost.
    sslink::StaSelect(none, 0, 0);
    EXPECT_EQ(form.windowTitle().count("[00Sta]"), 1) << form.windowTitle().toStdString();
    EXPECT_TRUE(form.windowTitle().endsWith(B4 + "[00Sta]")) << form.windowTitle().toStdString();
    sslink::MainMenus().Reset();
}

} // namespace
