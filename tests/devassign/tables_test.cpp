// The loaders of the assignment tables: parameter numbers by type and
// variant, the pin maps with their extension-unit split and skipped pins,
// the device files.
#include "devassign/devtables.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/runerror.h"
#include "sysfolder.h"

#include <gtest/gtest.h>

namespace {

using namespace devassign;

// One line of a pin map: the name in 16 columns, the pin number right-aligned in 3, two blanks and
// CR LF, 23 bytes in all. The padding does not cut, so a name over 16 characters would shift the
// number out of its columns.
QByteArray PinRec(const QString& name, int no) {
    return (name.leftJustified(16, ' ') + QString::number(no).rightJustified(3, ' ') + "  \r\n")
        .toLatin1();
}

// One 31-byte record of a list file: 4 characters, 16 of text, the number in 3 columns, 6 blanks
// and CR LF.
QByteArray ListRec(int no) {
    return QByteArray("ABCD") + QByteArray("List entry").leftJustified(16, ' ') +
           QByteArray::number(no).rightJustified(3, ' ') + "      \r\n";
}

// The same 31 bytes with free text in the number's columns, for numbers that do not parse.
QByteArray ListRecText(const QByteArray& no) {
    return QByteArray("ABCD") + QByteArray(16, ' ') + no.leftJustified(3, ' ') + "      \r\n";
}

// An index file with one 14-byte record per amplifier type, found by position: type 12's starts at
// byte 154 (11 x 14). The other types get a blank name.
QByteArray MacIdx(const QByteArray& name) {
    QByteArray all;
    for (int t = 1; t <= 15; ++t)
        all += (t == 12 ? name : QByteArray()).leftJustified(12, ' ') + "\r\n";
    return all;
}

class Tables : public ::testing::Test {
  protected:
    // The device state, the system settings and the link are globals that outlive a test, so each
    // test starts from a reset and from its own temporary folder.
    void SetUp() override {
        Dev().Reset();
        sslink::Sys().Reset();
        sslink::Link().Reset();
        sslink::Link().SysPath = sys.Path();
    }
    // Type 12 maps: `base` input pins, then `ext` extension pins from 101 on.
    void WriteMaps12(const QStringList& diBase, int diExt, const QStringList& doBase, int doExt,
                     int diSplit = 101, int doSplit = 301) {
        QByteArray di, dout;
        int n = 1;
        for (const QString& p : diBase)
            di += PinRec(p, n++);
        // Extension pins follow the base pins in the same map; only their numbers, from 101 for
        // inputs and 301 for outputs, set them apart.
        for (int i = 0; i < diExt; ++i)
            di += PinRec(QStringLiteral("CN10-%1").arg(i + 1), 101 + i);
        n = 201;
        for (const QString& p : doBase)
            dout += PinRec(p, n++);
        for (int i = 0; i < doExt; ++i)
            dout += PinRec(QStringLiteral("CN11-%1").arg(i + 1), 301 + i);
        sys.Write("tdi.dat", di);
        sys.Write("tdo.dat", dout);
        sys.Write("dipmac.idx", MacIdx("tdilist.dat"));
        sys.Write("dopmac.idx", MacIdx("tdolist.dat"));
        // The second record's number is the split: the pin carrying it is the first of the
        // extension unit. A value that no pin has leaves the extension table empty.
        sys.Write("tdilist.dat", ListRec(1) + ListRec(diSplit));
        sys.Write("tdolist.dat", ListRec(201) + ListRec(doSplit));
    }
    // Gives "0" when both maps were read and "1" when they were not.
    QString Read12() { return PinMapsRead(sys.Path(), 12, "tdi.dat", "tdo.dat"); }
    static QStringList Names(const QString& prefix, int from, int to) {
        QStringList l;
        for (int i = from; i <= to; ++i)
            l << QStringLiteral("%1%2").arg(prefix).arg(i);
        return l;
    }
    testsupport::TempSysFolder sys;
};

TEST_F(Tables, ParameterNumbersByTypeAndVariant) {
    // The shipped file: one column per type, a third for type 14 variant 2.
    struct Case {
        int type, variant;
        // The numbers come as first and last of a range. For type 12, 100 to 139 are the 40 base
        // inputs, 140 to 155 the 16 base outputs and 164 to 195 the 32 extension inputs.
        std::vector<int> entries; // entries 1..
    } cases[] = {
        {12, 0, {100, 139, 140, 155, 156, 163, 164, 195, 196, 203}},
        {14, 0, {61, 80, 81, 88, 89, 90}},
        {14, 1, {61, 80, 81, 88, 89, 90}},
        {14, 2, {61, 78, 79, 86, 87, 88}},
    };
    for (const Case& c : cases) {
        // The cases load one after another without a reset, so the size of 12 also shows that a
        // load replaces the entries and does not append to them.
        FuncDevParaLoad(sys.Path(), c.type, c.variant);
        ASSERT_EQ(Dev().FuncDevPara.size(), 12) << c.type; // ten lines, one empty entry more
        EXPECT_TRUE(Dev().FuncDevPara[11].isEmpty());
        for (size_t i = 0; i < c.entries.size(); ++i)
            EXPECT_EQ(FuncDevNo(int(i) + 1), c.entries[i])
                << c.type << "/" << c.variant << " entry " << i + 1;
    }
}

TEST_F(Tables, ParameterFileMissingIsAnError) {
    QFile::remove(sys.File("ParaFuncDev.dat"));
    try {
        FuncDevParaLoad(sys.Path(), 12, 0);
        // Without this a load that throws nothing would pass the test unnoticed.
        FAIL() << "no error";
    } catch (const sslink::RunError& e) {
        EXPECT_EQ(e.number(), sslink::ErrFileNotFound);
    }
}

// The last row of each table is checked (39, 31, 15 and 7), which shows that the shipped maps fill
// them exactly once the skipped pins are left out.
TEST_F(Tables, ShippedMapsFillEveryTable) {
    sslink::Sys().AmpType = 12;
    ASSERT_EQ(PinMapsRead(sys.Path(), 12, "dip120.dat", "dop120.dat"), "0");
    const DevState& d = Dev();
    EXPECT_EQ(d.DiPinIfu[0].PinName, "CN1A-1");
    EXPECT_EQ(d.DiPinIfu[39].PinName, "CN5-22"); // CN5-19 and CN5-20 left out
    EXPECT_EQ(d.DiPinExt[31].PinName, "CN10-32");
    EXPECT_EQ(d.DoPinIfu[15].PinName, "CN1B-16");
    EXPECT_EQ(d.DoPinExt[0].PinName, "CN11-1");
    EXPECT_EQ(d.DoPinExt[7].PinName, "CN11-8");
}

// On the input side just the two named pins drop out: CN5-21 is pin number 4 but lands in row 1,
// and row 2 stays empty.
TEST_F(Tables, SkippedPinsMoveTheRowsUp) {
    WriteMaps12({"CN5-18", "CN5-19", "CN5-20", "CN5-21"}, 2, {"OUT-1", "CN1A-27", "OUT-3", "OUT-4"},
                3);
    ASSERT_EQ(Read12(), "0");
    const DevState& d = Dev();
    EXPECT_EQ(d.DiPinIfu[0].PinName, "CN5-18");
    EXPECT_EQ(d.DiPinIfu[1].PinName, "CN5-21");
    EXPECT_EQ(d.DiPinIfu[2].PinName, "");
    EXPECT_EQ(d.DiPinExt[1].PinName, "CN10-2");
    // CN1A-27 and every base pin after it are gone; the extension pins stay.
    EXPECT_EQ(d.DoPinIfu[0].PinName, "OUT-1");
    EXPECT_EQ(d.DoPinIfu[1].PinName, "");
    EXPECT_EQ(d.DoPinExt[2].PinName, "CN11-3");
}

TEST_F(Tables, SplitCases) {
    // No pin carries the split number: every pin is a base pin.
    WriteMaps12(Names("IN-", 1, 3), 2, Names("OUT-", 1, 2), 1, 999, 999);
    // Three base and two extension names make five base rows, so CN10-2 stands in row 4.
    ASSERT_EQ(Read12(), "0");
    EXPECT_EQ(Dev().DiPinIfu[4].PinName, "CN10-2");
    EXPECT_EQ(Dev().DiPinExt[0].PinName, "");
    // A non-numeric split number is 0.
    Dev().ClearPins();
    // Pins are numbered from 1, so a split of 0 matches none and the extension table stays empty.
    sys.Write("tdilist.dat", ListRec(1) + ListRecText("X1"));
    ASSERT_EQ(Read12(), "0");
    EXPECT_EQ(Dev().DiPinExt[0].PinName, "");
}

TEST_F(Tables, DamagedMapsFail) {
    struct Case {
        const char* what;
        std::function<void()> damage;
    } cases[] = {
        {"input map missing", [&] { QFile::remove(sys.File("tdi.dat")); }},
        {"list file missing", [&] { QFile::remove(sys.File("tdolist.dat")); }},
        {"list of six records",
         [&] {
             // The first two records are the good ones; what is wrong is the number of records.
             sys.Write("tdilist.dat", ListRec(1) + ListRec(101) + ListRec(1) + ListRec(1) +
                                          ListRec(1) + ListRec(1));
         }},
        {"41 base inputs", [&] { WriteMaps12(Names("IN-", 1, 41), 1, {"O"}, 1); }},
        {"33 extension inputs", [&] { WriteMaps12({"I"}, 33, {"O"}, 1); }},
        {"17 base outputs", [&] { WriteMaps12({"I"}, 1, Names("OUT-", 1, 17), 1); }},
        {"9 extension outputs", [&] { WriteMaps12({"I"}, 1, {"O"}, 9); }},
    };
    for (const Case& c : cases) {
        // A good set is written before each damage, which also restores what the case before
        // removed or overwrote. The four count cases each go one pin beyond a table: 40 and 32
        // inputs, 16 and 8 outputs.
        WriteMaps12({"I"}, 1, {"O"}, 1);
        c.damage();
        EXPECT_EQ(Read12(), "1") << c.what;
    }
}

// The pin can serve as input or output, so both maps keep it, and the choice of side is left to
// the pin window.
TEST_F(Tables, Type14KeepsTheDualUsePinInBothTables) {
    ASSERT_EQ(PinMapsRead(sys.Path(), 14, "dip140.dat", "dop140.dat"), "0");
    EXPECT_EQ(Dev().DiPinIfu[18].PinName, "CN1A-19");
    EXPECT_EQ(Dev().DoPinIfu[0].PinName, "CN1A-19");
    EXPECT_EQ(Dev().DiPinIfu[39].PinName, "CN1B-20");
}

TEST_F(Tables, DeviceFileRecordsAndPartialTail) {
    QFile f(sys.File("fdi120.dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    // The 30 extra bytes are less than one 51-byte record and must add no entry.
    sys.Write("cut.dat", all + all.left(30)); // 51 k + 30 bytes
    const std::vector<DevFileEntry> l = DevFileRead(sys.File("cut.dat"));
    ASSERT_EQ(l.size(), size_t(all.size() / 51));
    EXPECT_EQ(l[0].dev.DevCode, "00");
    // The abbreviation keeps its padding to 4 characters, while the name comes back trimmed.
    EXPECT_EQ(l[0].dev.DevAbbr, "    ");
    EXPECT_EQ(l[1].dev.DevAbbr, "SON ");
    EXPECT_EQ(l[1].dev.DevName, "Servo on");
    EXPECT_EQ(l[1].autoOn.AutoPara, "156");
    EXPECT_EQ(l[1].autoOn.BitNo, "0");
    EXPECT_EQ(l[1].autoOn.AutoState, "0");
    EXPECT_EQ(l[2].autoOn.AutoPara, "");
    EXPECT_EQ(l[12].dev.HiddenFlag, "1");
    EXPECT_EQ(l[13].dev.HiddenFlag, "");
}

} // namespace
