// Saving the system settings: only the value bytes of "sysfix.dat" and
// "stafix.dat" change, the start-up runs again for the new type, and every
// refusal leaves the files as they were.
#include "standin.h"
#include "syssetfixture.h"

#include "mainwin/syssave.h"
#include "platform/filesave.h"
#include "platform/serialport.h"
#include "typing.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace mwtest;

namespace {

const QByteArray kSyssaveStafix = "01 02 03 04 05 06\r\n07\r\n";

QByteArray Sysfix(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out += QByteArray::number(v).rightJustified(2, '0') + "\r\n";
    return out;
}

// Byte offsets where two files differ (sizes must match).
QList<int> Diff(const QByteArray& a, const QByteArray& b) {
    QList<int> d;
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            d << i;
    return d;
}

// Value bytes: the two digits of each "sysfix.dat" record, line 1 and the
// first two characters of line 2 of "stafix.dat".
bool SysfixValueByte(int i) {
    return i % 4 < 2;
}
bool StafixValueByte(int i) {
    return i < 17 || i == 19 || i == 20;
}

TEST(StafixLine, SlotOfEachType) {
    const QByteArray line = "01 02 03 04 05 06";
    const struct {
        int type;
        const char* out;
    } cases[] = {{10, "09 02 03 04 05 06"}, {11, "01 09 03 04 05 06"}, {12, "01 02 09 04 05 06"},
                 {13, "01 02 03 09 05 06"}, {14, "01 02 03 04 09 06"}, {15, "01 02 03 04 05 09"},
                 {1, "01 09 03 04 05 06"}};
    for (const auto& c : cases)
        EXPECT_EQ(mainwin::StafixLineWith(line, c.type, "09"), c.out) << c.type;
    // A short line is padded, a long one cut, to 17 characters.
    EXPECT_EQ(mainwin::StafixLineWith("01", 15, "09"), "01             09");
    EXPECT_EQ(mainwin::StafixLineWith("01 02 03 04 05 06 07", 10, "09"), "09 02 03 04 05 06");
}

TEST_F(SyssetTest, SaveWritesOnlyTheValueBytes) {
    const struct {
        const char* what;
        QByteArray sysfix; // before: the running settings
        const char* kind;  // chosen kind
        int option;        // -1: as the window set it
        int cls;           // class entry, -1: as the window set it
        int unit;          // unit station entry, -1: as loaded
        int port;          // port entry
        QByteArray sysfixAfter;
        QByteArray stafixAfter;
    } cases[] = {
        {"10 to 11, station 1 kept in slot 1-2", Sysfix({10, 1, 1, 0, 0, 0}), "DV4-B Compact", -1,
         -1, -1, 0, Sysfix({11, 1, 0, 0, 1, 0}), kSyssaveStafix},
        {"12 to 12, unit station 05", Sysfix({12, 1, 1, 0, 1, 0}), "DV4-M Multi-Axis Unit", -1, -1,
         5, 1, Sysfix({12, 1, 1, 0, 1, 0}), "01 02 03 04 05 06\r\n05\r\n"},
        {"10 to 12, line 2 not written", Sysfix({10, 1, 1, 0, 0, 0}), "DV4-M Multi-Axis Unit", -1,
         -1, 5, 1, Sysfix({12, 1, 1, 0, 1, 0}), kSyssaveStafix},
        {"3 to 11, record 5 kept", Sysfix({3, 1, 1, 0, 5, 0}), "DV4-B Compact", -1, -1, -1, 1,
         Sysfix({11, 1, 1, 0, 5, 0}), kSyssaveStafix},
        {"1 to 2, settings of stations untouched", Sysfix({1, 1, 1, 1, 0, 0}), "DV1 Basic Plus", -1,
         1, -1, 10, Sysfix({2, 1, 10, 0, 0, 0}), kSyssaveStafix},
        {"1 to 11 with class 1", Sysfix({1, 1, 1, 0, 0, 0}), "DV4-B Compact", -1, 1, -1, 1,
         Sysfix({11, 1, 1, 1, 0, 0}), kSyssaveStafix},
        {"10 without station characters: station 00", Sysfix({10, 1, 1, 0, 1, 0}), "DV4-A Standard",
         0, -1, -1, 1, Sysfix({10, 1, 1, 0, 0, 0}), "00 02 03 04 05 06\r\n07\r\n"},
        {"14 variant 1 to 15 variant 1", Sysfix({14, 2, 1, 0, 1, 1}), "DV4-F Linear Scale", -1, -1,
         -1, 1, Sysfix({15, 2, 1, 0, 1, 1}), kSyssaveStafix},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.sysfix, kSyssaveStafix);
        OpenStandIn("paramet_frm");
        auto* w = Open();
        ASSERT_TRUE(w);
        w->Choose(0, w->Combo1[0]->findText(c.kind));
        if (c.option >= 0)
            w->Option2[c.option]->setChecked(true);
        if (c.cls >= 0)
            w->Choose(4, c.cls);
        if (c.unit >= 0)
            w->Choose(3, c.unit);
        w->Choose(2, c.port);
        const QByteArray sysBefore = Read("sysfix.dat");
        QTest::mouseClick(w->Command1[0], Qt::LeftButton);

        EXPECT_EQ(msgs.Numbers(), QStringList{"0165"});
        const QByteArray sysAfter = Read("sysfix.dat");
        const QByteArray staAfter = Read("stafix.dat");
        EXPECT_EQ(sysAfter, c.sysfixAfter);
        EXPECT_EQ(staAfter, c.stafixAfter);
        ASSERT_EQ(sysAfter.size(), sysBefore.size());
        for (int i : Diff(sysBefore, sysAfter))
            EXPECT_TRUE(SysfixValueByte(i)) << "sysfix.dat byte " << i;
        for (int i : Diff(kSyssaveStafix, staAfter))
            EXPECT_TRUE(StafixValueByte(i)) << "stafix.dat byte " << i;
        EXPECT_FALSE(platform::WindowLoaded("paramet_frm"));
        EXPECT_FALSE(platform::WindowLoaded("sysset_frm"));
        EXPECT_EQ(sslink::Sys().AmpType, c.sysfixAfter.left(2).toInt());
    }
}

TEST_F(SyssetTest, SaveOntoAnotherTypeRunsTheStartUpAgain) {
    Start(Sysfix({1, 1, 1, 0, 0, 0}), kSyssaveStafix);
    folder.Write("autoope.dat", "1\r\nprog.pgf\r\n");
    ASSERT_TRUE(main->Item(4, 2)->isEnabled());
    // The hidden common-dialog window stays; a hidden window of another
    // subsystem goes like any other.
    OpenStandIn("cmddialo_frm");
    OpenStandIn("graph2Trigger_frm");
    auto* w = Open();
    ASSERT_TRUE(w);
    w->Choose(0, w->Combo1[0]->findText("DV2 Compact"));
    w->Choose(1, 1);
    QTest::keyClick(w->Combo1[0], Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(w->NoParity, 1);
    QTest::mouseClick(w->Command1[0], Qt::LeftButton);

    EXPECT_EQ(msgs.Numbers(), QStringList{"0165"});
    EXPECT_EQ(mainwin::MainForm(), main.data());
    EXPECT_EQ(sslink::Sys().AmpType, 4);
    EXPECT_EQ(sslink::Sys().BaudNo, 2);
    EXPECT_TRUE(main->windowTitle().startsWith("DV2 Compact,19200bps"))
        << main->windowTitle().toStdString();
    EXPECT_FALSE(main->Item(4, 2)->isEnabled()); // values at alarm: off on type 4
    EXPECT_EQ(Read("autoope.dat"), "0\r\n");
    EXPECT_TRUE(sslink::commun_frm::Get().Comm1().isOpen());
    EXPECT_EQ(sslink::commun_frm::Get().Comm1().settings(), "19200,N,8,1");
    EXPECT_EQ(sslink::Link().OfflineFlag, 0);
    EXPECT_FALSE(platform::WindowLoaded("sysset_frm"));
    EXPECT_TRUE(platform::WindowLoaded("cmddialo_frm"));
    EXPECT_FALSE(platform::WindowLoaded("graph2Trigger_frm"));
}

// The settings files are replaced whole, all three as one, never record by
// record in place: a save that dies (or meets a full disk) anywhere in its
// writes leaves the old settings, and the next start-up reads them and
// sweeps away the temporaries the dead save left. Before, a save killed at
// the third write left new records 1-2 and old 3-6.
TEST_F(SyssetTest, ASaveKilledAnywhereLeavesTheOldSettingsOrTheNew) {
    // Running type 12, kind of type 13 chosen, unit station "05": every one
    // of the three files changes.
    const QByteArray oldSys = Sysfix({12, 1, 1, 0, 1, 0});
    const QByteArray oldAuto = "1\r\nprog.pgf\r\n";
    auto save = [&](qint64 n, bool killed) {
        SaveAsNetworkUnit(oldSys, kSyssaveStafix, oldAuto, {n, ENOSPC, killed});
    };
    save(-1, false);
    const QByteArray newSys = Read("sysfix.dat"), newSta = Read("stafix.dat");
    ASSERT_EQ(newSys, Sysfix({13, 1, 2, 0, 1, 0}));
    ASSERT_EQ(newSta, "01 02 03 04 05 06\r\n05\r\n");
    ASSERT_EQ(Read("autoope.dat"), "0\r\n");
    const qint64 total = newSys.size() + newSta.size() + 3;
    for (qint64 n :
         {qint64(0), qint64(2), qint64(9), qint64(23), qint64(24), qint64(30), total - 1, total}) {
        for (bool killed : {true, false}) {
            SCOPED_TRACE(QStringLiteral("after %1 bytes, %2")
                             .arg(n)
                             .arg(killed ? "killed" : "disk full")
                             .toStdString());
            save(n, killed);
            const bool struck = platform::SaveFaultStruck();
            platform::ClearSaveFault();
            EXPECT_EQ(struck, n < total);
            if (struck && !killed) {
                EXPECT_EQ(msgs.Numbers(), (QStringList{"0165", "0012"}));
                EXPECT_TRUE(msgs.shown.last().text.contains(" 61\r\n"))
                    << msgs.shown.last().text.toStdString();
            }
            // Whatever happened, each file is whole, and all three agree.
            EXPECT_EQ(Read("sysfix.dat"), struck ? oldSys : newSys);
            EXPECT_EQ(Read("stafix.dat"), struck ? kSyssaveStafix : newSta);
            EXPECT_EQ(Read("autoope.dat"), struck ? oldAuto : QByteArray("0\r\n"));
            auto temporaries = [&] {
                int k = 0;
                for (const QString& f : QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden))
                    k += platform::IsSaveTemporary(f);
                return k;
            };
            EXPECT_EQ(temporaries() > 0, struck && killed) << "only a dead save leaves some";
            // The next start-up reads them as they stand, and no temporary
            // of the save is left in the system folder.
            platform::WindowUnload("sysset_frm");
            sslink::Sys().ReEntry = true;
            sslink::commun_frm::Get().Comm1().close();
            ASSERT_EQ(sslink::Main(), sslink::MainResult::GoOn);
            EXPECT_EQ(sslink::Sys().AmpType, struck ? 12 : 13);
            EXPECT_EQ(sslink::Sys().UnitStaNo, struck ? "07" : "05");
            EXPECT_EQ(temporaries(), 0);
        }
    }
}

// The three settings files are replaced as one set: a save killed before
// any of its renames (the set's journal, each file, the journal's removal)
// leaves a folder from which the next start-up reads the whole old set or
// the whole new one, never a mix, and leaves no temporary or journal.
// Before, a kill between the renames left the new "sysfix.dat" beside the
// old "stafix.dat" and "autoope.dat", and the start-up ran with a type-13
// setting on type-12 stations.
TEST_F(SyssetTest, ASaveKilledAtAnyRenameLeavesTheWholeOldSetOrTheWholeNew) {
    const QByteArray oldSys = Sysfix({12, 1, 1, 0, 1, 0});
    const QByteArray oldAuto = "1\r\nprog.pgf\r\n";
    auto save = [&](int killAt) {
        SaveAsNetworkUnit(oldSys, kSyssaveStafix, oldAuto, {-1, ENOSPC, true, killAt});
    };
    save(-1);
    const QByteArray newSys = Read("sysfix.dat"), newSta = Read("stafix.dat");
    ASSERT_NE(newSys, oldSys);
    ASSERT_NE(newSta, kSyssaveStafix);
    auto leftovers = [&] {
        QStringList l;
        for (const QString& f : QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden))
            if (platform::IsSaveTemporary(f))
                l << f;
        return l;
    };
    // Renames 0 (the journal) to 4 (the journal's removal), and one past.
    for (int n = 0; n <= 5; ++n) {
        SCOPED_TRACE(QStringLiteral("killed before rename %1").arg(n).toStdString());
        save(n);
        const bool struck = platform::SaveFaultStruck();
        platform::ClearSaveFault();
        EXPECT_EQ(struck, n < 5);
        EXPECT_EQ(leftovers().isEmpty(), !struck) << leftovers().join(' ').toStdString();
        // The next start-up finds one whole set.
        platform::WindowUnload("sysset_frm");
        sslink::Sys().ReEntry = true;
        sslink::commun_frm::Get().Comm1().close();
        ASSERT_EQ(sslink::Main(), sslink::MainResult::GoOn);
        const bool isNew = n >= 1;
        EXPECT_EQ(Read("sysfix.dat"), isNew ? newSys : oldSys);
        EXPECT_EQ(Read("stafix.dat"), isNew ? newSta : kSyssaveStafix);
        EXPECT_EQ(Read("autoope.dat"), isNew ? QByteArray("0\r\n") : oldAuto);
        EXPECT_EQ(sslink::Sys().AmpType, isNew ? 13 : 12);
        EXPECT_EQ(sslink::Sys().UnitStaNo, isNew ? "05" : "07");
        EXPECT_EQ(leftovers(), QStringList());
    }
}

// A settings save the system folder refuses (a folder the program may not
// write to; a file of the set that is a folder) closes the other windows
// as every save does, then names the file and the system's reason in
// "0012"; the settings files and the running settings stay as they were.
// Before, it said only "An unexpected error occurred. Error: 70".
TEST_F(SyssetTest, AFolderThatRefusesTheSaveIsNamedWithTheReason) {
    const struct {
        const char* what;
        bool autoopeFolder; // else: the folder refuses every write
        const char* file;
        int number, error;
    } cases[] = {
        {"permission denied", false, "sysfix.dat", 70, EACCES},
        {"a folder in a file's place", true, "autoope.dat", 75, EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("autoope.dat", "0\r\n");
        Start(Sysfix({1, 1, 1, 0, 0, 0}), kSyssaveStafix);
        OpenStandIn("paramet_frm");
        auto* w = Open();
        ASSERT_TRUE(w);
        // A new rate, chosen with the keys.
        const int rate = (w->Combo1[1]->currentIndex() + 1) % w->Combo1[1]->count();
        ASSERT_TRUE(testsupport::ChooseEntry(w->Combo1[1], rate));
        if (c.autoopeFolder) {
            ASSERT_TRUE(QFile::remove(folder.File("autoope.dat")));
            ASSERT_TRUE(QDir(folder.Path()).mkdir("autoope.dat"));
        } else {
            // The answer of a folder the program may not write to, for a
            // test run by a user (root) whom no permission stops.
            platform::SetSaveFault({0, c.error, false});
        }
        QTest::mouseClick(w->Command1[0], Qt::LeftButton);
        platform::ClearSaveFault();

        ASSERT_EQ(msgs.Numbers(), (QStringList{"0165", "0012"}));
        const QString text = msgs.shown.last().text;
        EXPECT_TRUE(text.contains(QStringLiteral(" %1\r\n").arg(c.number) +
                                  QString::fromLocal8Bit(std::strerror(c.error))))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith("(" + folder.File(c.file) + ")")) << text.toStdString();
        EXPECT_EQ(Read("sysfix.dat"), Sysfix({1, 1, 1, 0, 0, 0}));
        EXPECT_EQ(Read("stafix.dat"), kSyssaveStafix);
        EXPECT_EQ(sslink::Sys().AmpType, 1);
        EXPECT_FALSE(sslink::Sys().ReEntry);
        EXPECT_FALSE(platform::WindowLoaded("paramet_frm"));
        EXPECT_FALSE(platform::WindowLoaded("sysset_frm"));
        QStringList left;
        for (const QString& f : QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden))
            if (platform::IsSaveTemporary(f))
                left << f;
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
        if (c.autoopeFolder) {
            ASSERT_TRUE(QDir(folder.Path()).rmdir("autoope.dat"));
        }
    }
}

TEST_F(SyssetTest, CloseButtonSavesNothing) {
    Start(Sysfix({1, 1, 1, 0, 0, 0}), kSyssaveStafix);
    auto* w = Open();
    ASSERT_TRUE(w);
    w->Choose(0, w->Combo1[0]->findText("DV2 Compact"));
    QTest::mouseClick(w->Command1[1], Qt::LeftButton);
    EXPECT_FALSE(platform::WindowLoaded("sysset_frm"));
    EXPECT_TRUE(msgs.shown.isEmpty());
    EXPECT_EQ(Read("sysfix.dat"), Sysfix({1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(sslink::Sys().AmpType, 1);
}

TEST_F(SyssetTest, RefusedSaveWritesNothing) {
    enum What { Busy, Cancel, Refusing, NoPortChosen, ShortStafix };
    const struct {
        What what;
        QStringList msgs;
        bool standInOpen;
        bool windowOpen;
    } cases[] = {
        {Busy, {"9603"}, true, true},
        {Cancel, {"0165"}, true, true},
        {Refusing, {"0165", "9615"}, true, true},
        {NoPortChosen, {"0165", "0039"}, true, false},
        {ShortStafix, {"0165", "0039"}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's automatic start would open program operation
        // at this start.
        folder.Write("autoope.dat", "0\r\n");
        Start(Sysfix({10, 1, 1, 0, 1, 0}), kSyssaveStafix);
        folder.Write("autoope.dat", "1\r\nprog.pgf\r\n");
        StandIn* prg = OpenStandIn("prgope_frm", [&c] { return c.what != Refusing; });
        auto* w = Open();
        ASSERT_TRUE(w);
        w->Choose(0, w->Combo1[0]->findText("DV4-P Positioning"));
        w->Choose(2, 3);
        if (c.what == Busy)
            sslink::Sys().ParaBusy[2] = 1;
        if (c.what == Cancel)
            msgs.Answer(platform::IdCancel);
        if (c.what == NoPortChosen)
            w->Combo1[2]->setCurrentIndex(-1);
        if (c.what == ShortStafix)
            folder.Write("stafix.dat", "01 02 03 04");
        const QByteArray stafixBefore = Read("stafix.dat");
        QTest::mouseClick(w->Command1[0], Qt::LeftButton);

        EXPECT_EQ(msgs.Numbers(), c.msgs);
        EXPECT_EQ(Read("sysfix.dat"), Sysfix({10, 1, 1, 0, 1, 0}));
        EXPECT_EQ(Read("stafix.dat"), stafixBefore);
        EXPECT_EQ(Read("autoope.dat"), "1\r\nprog.pgf\r\n");
        EXPECT_EQ(platform::WindowLoaded("prgope_frm"), c.standInOpen);
        EXPECT_EQ(platform::WindowLoaded("sysset_frm"), c.windowOpen);
        EXPECT_EQ(sslink::Sys().AmpType, 10);
        EXPECT_FALSE(sslink::Sys().ReEntry);
        if (c.what == Refusing) {
            EXPECT_TRUE(msgs.shown.last().text.endsWith("prgope_frm"));
        }
        sslink::Sys().ParaBusy[2] = 0;
        if (platform::WindowLoaded("prgope_frm"))
            prg->onClose = {};
        platform::WindowUnload("prgope_frm");
        platform::WindowUnload("sysset_frm");
        folder.Write("stafix.dat", kSyssaveStafix);
    }
}

} // namespace
