// The command table on small fixture files: every way of taking a group's
// rows, the bound of the type's block, missing groups and keys, overflow of
// the caller's array and damaged files.
#include "link/cmdtable.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/runerror.h"
#include "scriptedpresenter.h"
#include "sysfolder.h"

#include <gtest/gtest.h>

using namespace sslink;

namespace {

// Checks how rows of a command table are found through an index file that gives a type's first and
// last record. The fixture writes both files to a temporary folder and points the link at it; a
// test sets Sys().AmpType, calls the lookup and compares rows, result and message numbers. The
// type is shared state, so it has to be set before the call it is meant for. A group or key
// outside the type's block returns 1 and shows 0039, while a full array or a damaged file raises
// RunError.
QByteArray Rec(const char* key, const char* cmd, const char* dn) {
    // With a four-character key the text is 12 characters long; padding to 19 and CR LF make a
    // record of 21 bytes.
    return (QByteArray(key) + ' ' + cmd + ' ' + dn + " n").leftJustified(19, '.') + "\r\n";
}

class CmdTable : public ::testing::Test {
protected:
    void SetUp() override {
        Sys().Reset();
        Link().Reset();
        Link().SysPath = folder.Path();
        // Type 1: records 1-8; type 2: 9-14 (the file's end); type 3 empty;
        // no record for type 4.
        folder.Write("command.idx", "00001 00008\r\n    9    14\r\n    9     8\r\n");
        // Records count from 1 in this order, so inserting one shifts the index lines above and
        // the rows expected below. Record 9 continues group 64 of type 1, and a902 differs from
        // A902 in case; cases in VariantsTable rely on both.
        folder.Write("command.dat", Rec("2101", "15", "00") + Rec("2102", "94", "00") +
                                        Rec("3701", "06", "00") + Rec("6301", "A1", "01") +
                                        Rec("1005", "C1", "05") + Rec("6302", "A1", "02") +
                                        Rec("6401", "B1", "01") + Rec("6402", "B1", "02") +
                                        // type 2
                                        Rec("6403", "B1", "03") + Rec("1001", "03", "02") +
                                        Rec("A901", "D1", "01") + Rec("a902", "D1", "02") +
                                        Rec("AC01", "E1", "01") + Rec("AC02", "E1", "02"));
    }
    // Command codes of the rows ("--" for an empty slot).
    static QList<QByteArray> Codes(const std::vector<QByteArray>& rows) {
        QList<QByteArray> c;
        for (const QByteArray& r : rows)
            c << (r.isEmpty() ? QByteArray("--") : r.left(5));
        return c;
    }
    testsupport::TempSysFolder folder;
    testsupport::ScriptedPresenter boxes;
};

TEST_F(CmdTable, BlockBounds) {
    int first = 0, last = 0;
    Sys().AmpType = 1;
    CmdBlockGet(first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 8);
    Sys().AmpType = 2;
    CmdBlockGet(first, last);
    EXPECT_EQ(first, 9);
    EXPECT_EQ(last, 14);
}

TEST_F(CmdTable, VariantsTable) {
    using R = CmdGroupReq;
    struct Case {
        const char* name;
        int type;
        const char* group;
        // How the end of the rows is found. For group 63, which starts at record 4, ToNext passes
        // record 5 of group 10 and stops before 6401 at record 7.
        CmdGroupReq how;
        // With result 1 these are the rows kept in spite of the failure: Fixed(9) starts at record
        // 4 and the block ends at 8, so five rows remain.
        QList<QByteArray> codes;
        int result;
    } cases[] = {
        {"copy stops at another group", 1, "21", R::Rows(), {"15 00", "94 00"}, 0},
        {"fixed count ignores groups", 1, "21", R::Fixed(3), {"15 00", "94 00", "06 00"}, 0},
        {"single row", 1, "63", R::Single(), {"A1 01"}, 0},
        {"up to the next group keeps foreign rows",
         1,
         "63",
         R::ToNext(),
         {"A1 01", "C1 05", "A1 02"},
         0},
        {"copy to the end of the file", 2, "AC", R::ToEof(), {"E1 01", "E1 02"}, 0},
        {"copy at the end of the file", 2, "AC", R::Rows(), {"E1 01", "E1 02"}, 0},
        {"by keys", 2, "A9", R::Keys({"A901"}), {"D1 01"}, 0},
        // The next type's block starts with the same group: it is not taken.
        {"copy bounded by the block", 1, "64", R::Rows(), {"B1 01", "B1 02"}, 1},
        {"next group beyond the block", 1, "64", R::ToNext(), {"B1 01", "B1 02"}, 1},
        {"fixed count beyond the block",
         1,
         "63",
         R::Fixed(9),
         {"A1 01", "C1 05", "A1 02", "B1 01", "B1 02"},
         1},
        {"group of another type", 1, "AC", R::Rows(), {}, 1},
        {"missing group", 1, "22", R::Rows(), {}, 1},
        {"empty block", 3, "21", R::Rows(), {}, 1},
        {"keys compare case", 2, "A9", R::Keys({"A901", "A902"}), {"D1 01", "--"}, 1},
    };
    for (const Case& c : cases) {
        boxes.shown.clear();
        Sys().AmpType = c.type;
        // The old element must be gone afterwards, even when no row is found.
        std::vector<QByteArray> rows{"stale"};
        EXPECT_EQ(CmdGroupRead(c.group, 10, c.how, rows), c.result) << c.name;
        EXPECT_EQ(Codes(rows), c.codes) << c.name;
        EXPECT_EQ(boxes.Numbers(), c.result ? QStringList{"0039"} : QStringList()) << c.name;
    }
}

TEST_F(CmdTable, RowWidths) {
    Sys().AmpType = 1;
    std::vector<QByteArray> rows;
    CmdGroupRead("21", 10, CmdGroupReq::Rows(), rows);
    EXPECT_EQ(rows[0], "15 00 n.......\r\n"); // the record from column 6 to its end
    // The argument is the row width, counted after the key and its blank; 8 characters also cut
    // off the CR LF.
    CmdGroupRead("21", 10, CmdGroupReq::Rows(8), rows);
    EXPECT_EQ(rows[1], "94 00 n.");
    CmdGroupRead("21", 10, CmdGroupReq::Rows(5), rows);
    EXPECT_EQ(rows[1], "94 00");
}

TEST_F(CmdTable, ArrayCapacity) {
    Sys().AmpType = 1;
    std::vector<QByteArray> rows;
    // Group 63 up to 6401 takes records 4 to 6, so a capacity of 3 is enough and 2 is not.
    EXPECT_EQ(CmdGroupRead("63", 3, CmdGroupReq::ToNext(), rows), 0) << "exactly full";
    EXPECT_EQ(rows.size(), 3u);
    try {
        CmdGroupRead("63", 2, CmdGroupReq::ToNext(), rows);
        ADD_FAILURE() << "one row too many did not fail";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), ErrSubscript);
    }
    // Type 1 has no A9 keys, but a missing key would just return 1; the error comes from two keys
    // needing two slots.
    EXPECT_THROW(CmdGroupRead("A9", 1, CmdGroupReq::Keys({"A901", "A902"}), rows), RunError);
}

TEST_F(CmdTable, ItemLookupStaysInTheBlock) {
    QByteArray cmd, dn;
    Sys().AmpType = 2;
    EXPECT_EQ(CmdItemGet("1001", cmd, dn), 0);
    EXPECT_EQ(cmd, "03");
    EXPECT_EQ(dn, "02");
    Sys().AmpType = 1;
    // 1001 is record 10, outside type 1's records 1 to 8. The outputs still hold 03 and 02 from
    // the call above and must come back empty.
    EXPECT_EQ(CmdItemGet("1001", cmd, dn), 1);
    EXPECT_TRUE(cmd.isEmpty() && dn.isEmpty());
    EXPECT_EQ(boxes.Numbers(), QStringList{"0039"});
}

TEST_F(CmdTable, DamagedFilesRaise) {
    std::vector<QByteArray> rows;
    QByteArray cmd, dn;
    struct Case {
        const char* name;
        int type;
        const char* idx;
        bool dropDat;
        int err;
    } cases[] = {
        {"no record for the type", 4, nullptr, false, ErrBadFileFormat},
        {"type 0", 0, nullptr, false, ErrBadFileFormat},
        {"record number past 16 bits", 1, "99999 99999\r\n", false, ErrOverflow},
        {"missing command.dat", 1, nullptr, true, ErrFileNotFound},
    };
    for (const Case& c : cases) {
        // Puts back the files that the case before replaced or deleted, so the damage does not add
        // up.
        SetUp();
        if (c.idx)
            folder.Write("command.idx", c.idx);
        if (c.dropDat)
            QFile::remove(folder.File("command.dat"));
        Sys().AmpType = c.type;
        try {
            CmdGroupRead("21", 10, CmdGroupReq::Rows(), rows);
            ADD_FAILURE() << c.name;
        } catch (const RunError& e) {
            EXPECT_EQ(e.number(), c.err) << c.name;
        }
        EXPECT_THROW(CmdItemGet("2101", cmd, dn), RunError) << c.name;
    }
    // The last case already deleted command.dat, so both files are gone here.
    QFile::remove(folder.File("command.idx"));
    EXPECT_THROW(CmdItemGet("2101", cmd, dn), RunError);
}

} // namespace
