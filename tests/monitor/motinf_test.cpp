// The motor information and the software number against the simulated
// amplifier: what the amplifier reports to what the page shows, the requests
// sent, the help entry the pages switch, and their failures.
#include "diagfixture.h"
#include "link/globals.h"
#include "monitor/motinf_frm.h"
#include "monitor/swnum_frm.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>

using namespace sslink;
using monitor::motinf_frm;
using monitor::swnum_frm;

namespace {

sim::Fault Reply(const QByteArray& data) {
    return {sim::FaultKind::Data, 'B', 0, data};
}

class MotorInfo : public testsupport::DiagFixture {};

// The motor type file of the system folder holds, among others:
//   10300000: HM10-3 (4k), (8k), (16k), HM10-3A for 131072 and more, no
//             name for 10000; a later record of the same code says "duplicate"
//   10500000: HM10-5 (10k) for 10000
TEST_F(MotorInfo, CodeAndResolutionToName) {
    struct Case {
        const char* code; // as the amplifier reports it
        const char* res;  // eight hexadecimal digits; "" for the simulator's own
        const char *name, *resolution;
    } cases[] = {
        // The simulated amplifier's own motor.
        {"", "", "HM10-3A", "131072 pulse/rev"},
        // The last two characters take no part in the lookup; the first
        // record of a code wins.
        {"103000AB", "00000FA0", "HM10-3 (4k)", "4000 pulse/rev"},
        {"10300000", "00002000", "HM10-3 (8k)", "8192 pulse/rev"},
        {"10300000", "00004000", "HM10-3 (16k)", "16384 pulse/rev"},
        {"10300000", "00100000", "HM10-3A", "1048576 pulse/rev"},
        {"10300000", "FFFFFFFF", "HM10-3A", "4294967295 pulse/rev"},
        // A name field of blanks: found, and empty.
        {"10300000", "00002710", "", "10000 pulse/rev"},
        {"10500000", "00002710", "HM10-5 (10k)", "10000 pulse/rev"},
        // Neither a listed resolution nor one of 131072 and more.
        {"10300000", "00004E20", "Unknown motor", "20000 pulse/rev"},
        {"10300000", "0001FFFF", "Unknown motor", "131071 pulse/rev"},
        // A code the file does not hold; the case of letters counts.
        {"99999900", "00020000", "Unknown motor", "131072 pulse/rev"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SCOPED_TRACE(c.res);
        TearDown();
        StartType(10);
        SetUp();
        if (*c.code) {
            Amp().PushFault(Reply(c.code));
            Amp().PushFault(Reply(c.res));
        }
        auto w = Page<motinf_frm>("motinf_frm");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->Label2[0]->text(), c.name);
        EXPECT_EQ(w->Label2[1]->text(), *c.code ? c.code : "10300000");
        EXPECT_EQ(w->Label2[2]->text(), c.resolution);
        EXPECT_EQ(Requests(), (QStringList{"0B/10", "0B/11"}));
        EXPECT_TRUE(boxes.shown.isEmpty());
    }
}

TEST_F(MotorInfo, NoMotorAsksNoResolution) {
    for (const char* code : {"00000000", "000000AB"}) {
        SCOPED_TRACE(code);
        TearDown();
        StartType(5);
        SetUp();
        Amp().PushFault(Reply(code));
        auto w = Page<motinf_frm>("motinf_frm");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->Label2[0]->text(), "No motor connected");
        EXPECT_EQ(w->Label2[1]->text(), code);
        EXPECT_EQ(w->Label2[2]->text(), "");
        EXPECT_EQ(Requests(), QStringList{"0B/10"});
        // Later activations read nothing.
        testsupport::ActivateChild(w);
        EXPECT_EQ(Requests(), QStringList{"0B/10"});
    }
}

TEST_F(MotorInfo, MissingMotorFileNamesNoMotor) {
    StartType(14);
    ASSERT_TRUE(QFile::remove(folder.File("mottyp.dat")));
    auto w = Page<motinf_frm>("motinf_frm");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Label2[0]->text(), "Unknown motor");
    EXPECT_EQ(w->Label2[2]->text(), "131072 pulse/rev");
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(MotorInfo, HelpEntryOffFromLoadToUnload) {
    StartType(10);
    auto w = Page<motinf_frm>("motinf_frm");
    ASSERT_TRUE(w);
    EXPECT_FALSE(Help().isEnabled());
    // Another window becoming active leaves it off.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    Settle();
    EXPECT_FALSE(Help().isEnabled());
    w->Command1->click();
    Settle();
    EXPECT_FALSE(w);
    EXPECT_TRUE(Help().isEnabled());
}

TEST_F(MotorInfo, FailedReadsClose) {
    struct Case {
        std::vector<sim::Fault> faults;
        QStringList boxes;
    } cases[] = {
        {{{sim::FaultKind::ErrorLetter, 'B'}}, {"0002"}},
        {{{}, {sim::FaultKind::ErrorLetter, 'B'}}, {"0002"}},
        // A resolution that is no number.
        {{{}, Reply("00X20000")}, {"0039"}},
    };
    for (const Case& c : cases) {
        TearDown();
        StartType(10);
        SetUp();
        boxes.shown.clear();
        for (const sim::Fault& f : c.faults)
            Amp().PushFault(f, f.kind == sim::FaultKind::ErrorLetter ? 4 : 1);
        auto w = Page<motinf_frm>("motinf_frm");
        Settle();
        EXPECT_FALSE(w);
        EXPECT_EQ(boxes.Numbers(), c.boxes);
        EXPECT_EQ(Sys().CommErrFlag, 0);
        EXPECT_TRUE(Help().isEnabled());
    }
}

class SoftwareNumber : public testsupport::DiagFixture {};

TEST_F(SoftwareNumber, ShowsTheLastFifteenCharacters) {
    struct Case {
        int type;
        const char* data; // "" for the simulator's own
        const char* shown;
    } cases[] = {
        {10, "", "AXIS SW B3.04  "},
        {2, "X123456789ABCDEF", "123456789ABCDEF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TearDown();
        StartType(c.type);
        SetUp();
        if (*c.data)
            Amp().PushFault(Reply(c.data));
        auto w = Page<swnum_frm>("swnum_frm");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->Label2->text(), c.shown);
        EXPECT_EQ(Requests(), QStringList{"0B/02"});
        EXPECT_FALSE(Help().isEnabled());
        // A later activation sends nothing and only turns the help entry off.
        Deactivate();
        EXPECT_TRUE(Help().isEnabled());
        testsupport::ActivateChild(w);
        EXPECT_FALSE(Help().isEnabled());
        EXPECT_EQ(Requests(), QStringList{"0B/02"});
    }
}

TEST_F(SoftwareNumber, LinkFailureClosesWithoutTheSharedFlag) {
    StartType(10);
    Amp().PushFault({sim::FaultKind::ErrorLetter, 'B'}, 4);
    auto w = Page<swnum_frm>("swnum_frm");
    Settle();
    EXPECT_FALSE(w);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0002"});
    EXPECT_EQ(Sys().CommErrFlag, 0);
    EXPECT_TRUE(Help().isEnabled());
}

} // namespace
