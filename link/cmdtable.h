#pragma once
// The command table: "command.idx" gives each amplifier type's block of
// records in "command.dat"; a record binds an item key (group and item) to a
// command code and a data number. Windows copy the rows of their group when
// they load. A row is the record from column 6 on: command code at 1-2,
// data number at 4-5.
#include <QByteArray>
#include <QList>

#include <vector>

namespace sslink {

constexpr int CmdIdxRecLen = 13;
constexpr int CmdDatRecLen = 21;
constexpr int CmdRowFull = 16; // row widths callers keep: 16, 8 or 5 characters

// How a group's rows are taken.
struct CmdGroupReq {
    enum Variant {
        Copy,          // the group's consecutive records
        CopyToEof,     // the same, also ending at the end of the file
        FixedCount,    // `count` records from the group's first, whatever their group
        UpToNextGroup, // every record up to the first of `nextGroup`
        ByKeys,        // one slot per key of `keys`, filled from the whole block
        SingleRow,     // the group's first record only
    };
    Variant variant = Copy;
    int width = CmdRowFull;
    int count = 0;
    QByteArray nextGroup; // empty: the group number plus one
    QList<QByteArray> keys;

    static CmdGroupReq Make(Variant v, int width, int n = 0) {
        CmdGroupReq r;
        r.variant = v;
        r.width = width;
        r.count = n;
        return r;
    }
    static CmdGroupReq Rows(int width = CmdRowFull) { return Make(Copy, width); }
    static CmdGroupReq ToEof(int width = CmdRowFull) { return Make(CopyToEof, width); }
    static CmdGroupReq Fixed(int n, int width = CmdRowFull) { return Make(FixedCount, width, n); }
    static CmdGroupReq ToNext(int width = CmdRowFull) { return Make(UpToNextGroup, width); }
    static CmdGroupReq Single(int width = CmdRowFull) { return Make(SingleRow, width); }
    static CmdGroupReq Keys(QList<QByteArray> k, int width = CmdRowFull) {
        CmdGroupReq r = Make(ByKeys, width);
        r.keys = std::move(k);
        return r;
    }
};

// First and last record of the amplifier type's block. RunError when
// "command.idx" is missing, has no record for the type, or holds numbers
// beyond the record range.
void CmdBlockGet(int& first, int& last);

// Fills `rows` with the group's rows. The rows never come from outside the
// type's block: a group that is missing, or whose rows would run past the
// block, gives the rows found inside it and message "0039"; the result is
// then 1, else 0. A group with more rows than `capacity` and file errors
// raise RunError for the caller's trap.
int CmdGroupRead(const QByteArray& group, int capacity, const CmdGroupReq& how,
                 std::vector<QByteArray>& rows);

// Command code and data number of the first record of the block with item
// key `key`: 0, or 1 after message "0039" when the block has no such key
// (both then empty). File errors raise RunError.
int CmdItemGet(const QByteArray& key, QByteArray& cmd, QByteArray& dataNo);

} // namespace sslink
