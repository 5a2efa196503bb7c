// Parameter group tables, parameter ranges and signal bit masks, on the
// shipped system folder and on small damaged fixtures.
#include "link/globals.h"
#include "link/link.h"
#include "link/paratbl.h"
#include "link/runerror.h"
#include "link/settings.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace sslink;

namespace {

// One 71-byte definition record with the given range field.
QByteArray DefRec(const char* range) {
    QByteArray r = QByteArray("0").leftJustified(6) + QByteArray("Name").leftJustified(29) +
                   QByteArray("unit").leftJustified(15) + QByteArray(range).leftJustified(13) +
                   QByteArray("0").leftJustified(6) + "\r\n";
    EXPECT_EQ(r.size(), 71);
    return r;
}

QByteArray BitRec(std::initializer_list<const char*> fields) {
    QByteArray r;
    for (const char* f : fields)
        r += QByteArray(f).leftJustified(3);
    return r.leftJustified(21) + "\r\n";
}

class ParaTbl : public ::testing::Test {
  protected:
    void SetUp() override {
        Link().Reset();
        Sys().Reset();
        Link().SysPath = folder.Path();
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    void UseType(int type, int variant = 0) {
        Sys().AmpType = type;
        Sys().ModelVariant = variant;
        IdxLookupAll(folder.Path(), type, 0, variant, true);
    }
    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter boxes;
};

TEST_F(ParaTbl, MasksFromBitPositions) {
    struct Case {
        std::initializer_list<const char*> fields;
        int flag;
        const char* read; // BitPosRead(flag)
        const char* get;  // BitPosGet()
    } cases[] = {
        {{"0", "4", "5", "10", "11", "2", "8"}, 0, "00000431", "00000031"},
        {{"0", "4", "5", "10", "11", "2", "8"}, 1, "00000831", "00000031"},
        {{"", "4", "", "10", "11"}, 0, "00000411", "00000011"}, // blank = bit 0
        {{"3", "3", "3", "3", "9"}, 0, "00000008", "00000008"}, // a bit counts once
        {{"30", "1", "2", "29", "0"}, 0, "60000006", "40000006"},
    };
    Sys().AmpType = 2;
    for (const Case& c : cases) {
        folder.Write("bitpos.dat", BitRec({"1", "1", "1", "1", "1", "1", "1"}) + BitRec(c.fields));
        EXPECT_EQ(BitPosRead(c.flag), c.read);
        EXPECT_EQ(BitPosGet(), c.get);
    }
    // A bit that no longer fits the signed word, a record the file lacks
    // and a missing file are errors of the caller.
    folder.Write("bitpos.dat", BitRec({"1"}) + BitRec({"31", "1", "2"}));
    EXPECT_THROW(BitPosGet(), RunError);
    Sys().AmpType = 3;
    EXPECT_THROW(BitPosGet(), RunError);
    QFile::remove(folder.File("bitpos.dat"));
    EXPECT_THROW(BitPosRead(0), RunError);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(ParaTbl, ShippedBitPositionsOfEveryType) {
    for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15}) {
        Sys().AmpType = type;
        EXPECT_EQ(BitPosGet().size(), 8) << type;
        for (int f = 1; f <= 7; ++f)
            EXPECT_LE(BitPosField(f), 30) << type;
    }
}

TEST_F(ParaTbl, DataNumbersOfEntries) {
    struct Case {
        const char* no;
        const char* dataNo;
    } cases[] = {{"7", "07"},    {"12", "0C"},   {"255", "FF"},
                 {"256", "100"}, {"300", "12C"}, {"0", "00"}};
    for (const Case& c : cases) {
        Sys().GainTbl = {{}, {c.no, "", ""}, {}};
        Sys().TunTbl = Sys().SimTbl = Sys().AnaTbl = Sys().GainTbl;
        EXPECT_EQ(GainNo(1), c.dataNo);
        EXPECT_EQ(TunNo(1), c.dataNo);
        EXPECT_EQ(SimNo(1), c.dataNo);
        EXPECT_EQ(AnaNo(1), c.dataNo);
    }
    // Outside the table, the empty last row and a number that is none.
    Sys().TunTbl = {{}, {"1", "", ""}, {"2", "", ""}, {"x3", "", ""}, {}};
    EXPECT_EQ(TunNo(2), "02");
    EXPECT_THROW(TunNo(0), RunError);
    EXPECT_THROW(TunNo(3), RunError);
    EXPECT_THROW(TunNo(4), RunError);
    EXPECT_THROW(TunNo(5), RunError);
}

TEST_F(ParaTbl, RangesOfDefinitionRecords) {
    folder.Write("def.dat", DefRec("0-50000") + DefRec("0000-FFFFh") + DefRec("-100-100") +
                                DefRec("0.0-10.0") + DefRec("-1.50-2.00") + DefRec("12345"));
    Sys().ParaDefFile = "def.dat";
    struct Case {
        const char* no;
        const char* min; // P = the locale's separator
        const char* max;
    } cases[] = {{"0", "0", "50000"},  {"1", "0000", "FFFF"},  {"2", "-100", "100"},
                 {"3", "0P0", "10P0"}, {"4", "-1P50", "2P00"}, {" 2 ", "-100", "100"}};
    for (auto lang : {QLocale::C, QLocale::German}) {
        QLocale::setDefault(QLocale(lang));
        const QString sep = QLocale().decimalPoint();
        for (const Case& c : cases) {
            QString min, max;
            EXPECT_EQ(ParaDefGet(c.no, min, max), -1) << c.no;
            EXPECT_EQ(min, QString(c.min).replace("P", sep));
            EXPECT_EQ(max, QString(c.max).replace("P", sep));
        }
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
    // No "-", past the end, not a number, no file: "0039", outputs kept.
    for (const char* bad : {"5", "6", "60", "x", "", "-1"}) {
        QString min = "a", max = "b";
        boxes.shown.clear();
        EXPECT_EQ(ParaDefGet(bad, min, max), 0) << bad;
        EXPECT_EQ(min, "a");
        EXPECT_EQ(max, "b");
        EXPECT_EQ(boxes.Numbers(), QStringList{"0039"}) << bad;
    }
    Sys().ParaDefFile = "none.dat";
    QString min, max;
    EXPECT_EQ(ParaDefGet("0", min, max), 0);
}

// The definition files of types 1, 2, 3 and 8 hold one record per class or
// control mode for some parameters: the range of a parameter is its own
// record's, chosen as the parameter list chooses it, not the record whose
// place equals the number (which, from the first alternative on, belongs to
// the parameter before). Where the mode is not known yet a value must meet
// every record that may be the parameter's: the narrowest bounds.
TEST_F(ParaTbl, RangeOfEachParameterOnTheOlderTypes) {
    struct Case {
        int type;
        int paraFlag;     // 0: class N, else S
        const char* mode; // control mode letter, "" = not known yet
        const char* no;
        const char* min; // nullptr: no such parameter ("0039")
        const char* max;
    } cases[] = {
        {1, 0, "", "4", "1", "1000"},       {1, 0, "", "5", "20", "50000"},
        {1, 1, "", "5", "20", "8000"},      {1, 0, "", "6", "20", "20000"},
        {1, 1, "", "6", "20", "20000"},     {1, 0, "", "8", "0.0", "300.0"},
        {1, 0, "", "33", "0", "8000"},      {1, 1, "", "33", "0", "6000"},
        {1, 0, "", "34", "1", "65535"},     {1, 0, "", "35", "0000", "00FF"},
        {1, 0, "", "79", "0000", "0111"},   {1, 0, "", "80", nullptr, nullptr},
        {2, 1, "", "6", "20", "20000"},     {2, 0, "", "47", "0", "8000"},
        {2, 0, "", "48", nullptr, nullptr}, {3, 0, "P", "4", "1", "1000"},
        {3, 0, "R", "4", "0", "100"},       {3, 1, "P", "4", "1", "500"},
        {3, 1, "R", "4", "0", "50"},        {3, 0, "", "4", "1", "100"},
        {3, 1, "P", "5", "20", "8000"},     {3, 0, "P", "6", "20", "20000"},
        {3, 0, "P", "36", "0", "50000"},    {3, 0, "R", "36", "0", "20000"},
        {3, 0, "R", "37", "0", "50000"},    {3, 0, "P", "79", "0000", "0111"},
        {8, 0, "P", "36", "0", "50000"},    {8, 0, "R", "36", "0", "20000"},
        {8, 0, "", "36", "0", "20000"},     {8, 0, "P", "37", "0", "50000"},
        {8, 0, "R", "79", "0000", "0111"},  {8, 0, "R", "80", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " flag " + std::to_string(c.paraFlag) +
                     " mode '" + c.mode + "' No." + c.no);
        UseType(c.type);
        Sys().ParaFlag = c.paraFlag;
        Sys().CtrlModeLetter = c.mode;
        boxes.shown.clear();
        QString min = "a", max = "b";
        const int got = ParaDefGet(c.no, min, max);
        if (!c.min) {
            EXPECT_EQ(got, 0);
            EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
            EXPECT_EQ((min + max).toStdString(), "ab");
            continue;
        }
        EXPECT_EQ(got, -1);
        EXPECT_EQ(min.toStdString(), c.min);
        EXPECT_EQ(max.toStdString(), c.max);
        EXPECT_TRUE(boxes.shown.isEmpty());
    }
}

TEST_F(ParaTbl, ShippedTablesPerTypeColumn) {
    // Parameter numbers of the families as the parameter list gives them:
    // {gain 1 block, gain 3 model loop gain, tuning 24 control mode,
    //  tuning 8 inertia ratio}.
    struct Case {
        int type, variant;
        const char* block;
        const char* gain3;
        const char* ctl;
        const char* inertia;
    } cases[] = {
        {10, 0, "19", "3", "1", "8"}, {10, 1, "19", "3", "1", "8"}, {12, 0, "19", "3", "1", "8"},
        {15, 1, "19", "3", "1", "8"}, {11, 0, "40", "9", "0", "14"}, {13, 0, "40", "9", "0", "14"},
        {14, 0, "19", "4", "1", "9"}, {14, 1, "19", "4", "1", "9"},
    };
    QLocale::setDefault(QLocale(QLocale::German));
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " variant " + std::to_string(c.variant));
        UseType(c.type, c.variant);
        ParaTblLoadAll();
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.Numbers().join(",").toStdString();
        EXPECT_EQ(Sys().GainTbl.size(), 12u + 2);
        EXPECT_EQ(Sys().TunTbl.size(), 25u + 2);
        EXPECT_EQ(Sys().GainTbl[1].No, c.block);
        EXPECT_EQ(Sys().GainTbl[1].Min, "0000");
        EXPECT_EQ(Sys().GainTbl[1].Max, "FFFF");
        EXPECT_EQ(Sys().GainTbl[3].No, c.gain3);
        EXPECT_EQ(Sys().TunTbl[24].No, c.ctl);
        EXPECT_EQ(Sys().TunTbl[8].No, c.inertia);
        EXPECT_EQ(Sys().TunTbl[8].Min, "0,0");
        EXPECT_EQ(Sys().TunTbl[8].Max, "300,0");
        for (const auto* t : {&Sys().GainTbl, &Sys().TunTbl, &Sys().AnaTbl, &Sys().SimTbl}) {
            for (size_t k = 1; k + 1 < t->size(); ++k)
                EXPECT_FALSE((*t)[k].Max.isEmpty()) << "row " << k;
            EXPECT_TRUE(t->back().No.isEmpty()) << "the row after the last line stays empty";
        }
    }
}

TEST_F(ParaTbl, ColumnPerType) {
    folder.Write("def.dat", DefRec("0-9") + DefRec("0-19") + DefRec("0-29") + DefRec("0-39"));
    Sys().ParaDefFile = "def.dat";
    // Columns 8, 15 and 22 (1-based), blanks around the numbers.
    folder.Write("g.dat", "ENTRY1  1      2     3 \r\n");
    struct Case {
        int type;
        const char *no, *max;
    } cases[] = {{10, "1", "19"}, {12, "1", "19"}, {15, "1", "19"},
                 {11, "2", "29"}, {13, "2", "29"}, {14, "3", "39"}};
    for (const Case& c : cases) {
        Sys().AmpType = c.type;
        GroupTable t;
        EXPECT_EQ(ParaTblLoad(t, "g.dat"), -1);
        ASSERT_EQ(t.size(), 3u);
        EXPECT_EQ(t[1].No, c.no) << c.type;
        EXPECT_EQ(t[1].Max, c.max) << c.type;
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(ParaTbl, DamagedGroupFiles) {
    Sys().AmpType = 11; // column 15
    folder.Write("def.dat", DefRec("0-10") + DefRec("1-20") + DefRec("2-30"));
    Sys().ParaDefFile = "def.dat";
    const QByteArray pad(14, '.');
    // A short line, a number beyond the definition file, one that is none,
    // and a line end without CR.
    folder.Write("g.dat",
                 pad + "  2\r\n" + pad + " 1\r\n" + pad + "  9\r\n" + pad + " x1\n" + pad + "  0");
    GroupTable t;
    EXPECT_EQ(ParaTblLoad(t, "g.dat"), -1);
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t[1].No, "2");
    EXPECT_EQ(t[1].Max, "30");
    EXPECT_EQ(t[2].No, "1");
    EXPECT_EQ(t[2].Max, "20");
    EXPECT_EQ(t[3].No, "9");
    EXPECT_TRUE(t[3].Min.isEmpty() && t[3].Max.isEmpty());
    EXPECT_EQ(t[4].No, "x1");
    EXPECT_TRUE(t[4].Max.isEmpty());
    EXPECT_EQ(t[5].No, "0");
    EXPECT_EQ(t[5].Max, "10");
    EXPECT_EQ(boxes.Numbers(), (QStringList{"0039", "0039"}));
    Sys().TunTbl = t;
    EXPECT_EQ(TunNo(3), "09");
    EXPECT_THROW(TunNo(4), RunError);

    // A missing file: "0039", false, the table as it was.
    boxes.shown.clear();
    EXPECT_EQ(ParaTblLoad(t, "missing.dat"), 0);
    EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
    EXPECT_EQ(t.size(), 7u);

    // An empty file gives one empty row.
    folder.Write("e.dat", "");
    EXPECT_EQ(ParaTblLoad(t, "e.dat"), -1);
    EXPECT_EQ(t.size(), 2u);
}

TEST_F(ParaTbl, OlderTypesHaveNoTables) {
    UseType(10);
    ParaTblLoadAll();
    ASSERT_GT(Sys().TunTbl.size(), 2u);
    UseType(3);
    ParaTblLoadAll();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(Sys().TunTbl.size(), 1u) << "no table left from the type before";
    EXPECT_THROW(TunNo(1), RunError);
}

TEST(AlarmRec, ClearBlanksEveryField) {
    AlarmMsgRec r{"001", "2", "x", "n", "t", "\r\n"};
    AlarmRecClear(r);
    const QByteArray all = r.Code + r.LineCount + r.DispNo + r.Name + r.Text + r.LineEnd;
    EXPECT_EQ(all, QByteArray(129, ' '));
}

} // namespace
