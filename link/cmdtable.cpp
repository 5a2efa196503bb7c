/*
 * Finds an amplifier type's block of records through command.idx, then scans that block in
 * command.dat one record at a time for a group's rows or a single item. Sys().AmpType picks the
 * block, so it has to be set before either lookup. Both files are opened anew for each lookup and
 * nothing is kept between calls. A missing group or key and an overlong group are reported and
 * give result 1, while file errors and too many rows throw RunError.
 */
#include "link/cmdtable.h"

#include "link/datamiss.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"

#include <QFile>

namespace sslink {

namespace {

constexpr int MaxRecord = 32767; // record numbers are 16-bit

// A decimal field as the original read numbers: leading blanks, then digits.
int FieldValue(const QByteArray& field, const char* what) {
    const QByteArray t = field.trimmed();
    int i = 0, v = 0;
    if (!t.isEmpty() && (t[0] == '+' || t[0] == '-'))
        ++i;
    // The limit is tested after each digit, so v cannot overflow an int however long the field is.
    // Reading stops at the first other character, and a blank field gives 0.
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        v = v * 10 + (t[i] - '0');
        if (v > MaxRecord)
            throw RunError(ErrOverflow,
                           QStringLiteral("Overflow: %1 of command.idx").arg(QLatin1String(what)));
    }
    return (!t.isEmpty() && t[0] == '-') ? -v : v;
}

// "command.dat", read by record number; records past its end do not exist.
class CmdFile {
public:
    CmdFile() : f_(Link().SysPath + QStringLiteral("command.dat")) {
        if (!f_.open(QIODevice::ReadOnly))
            throw RunError(ErrFileNotFound, QStringLiteral("File not found: command.dat"));
        // Whole records only: the division drops a partial record at the end, so 50 bytes count as
        // 2 records of 21.
        count_ = int(std::min<qint64>(f_.size() / CmdDatRecLen, MaxRecord));
    }
    int Count() const { return count_; }
    bool Has(int n) const { return n >= 1 && n <= count_; }
    QByteArray Read(int n) {
        if (!f_.seek(qint64(n - 1) * CmdDatRecLen))
            throw RunError(ErrPastEnd, QStringLiteral("Input past end of file: command.dat"));
        const QByteArray r = f_.read(CmdDatRecLen);
        if (r.size() != CmdDatRecLen)
            throw RunError(ErrPastEnd, QStringLiteral("Input past end of file: command.dat"));
        return r;
    }

private:
    QFile f_;
    int count_ = 0;
};

// Counts in decimal unless the group is no two-digit decimal number: "09" gives "10" and "19"
// gives "20", but "0A" gives "0B".
QByteArray NextGroup(const QByteArray& g) {
    bool dec = false;
    const int v = g.toInt(&dec, 10);
    if (dec && g.size() == 2)
        return QByteArray::number(v + 1).rightJustified(2, '0');
    return QByteArray::number(g.toInt(nullptr, 16) + 1, 16).toUpper().rightJustified(2, '0');
}

void Report(const QString& detail) {
    NoteMissing(detail);
    MsgShow("0039", QStringLiteral("%1: %2").arg(int(ErrBadFileFormat)).arg(detail), 48);
}

// Capacity is tested before the row is added, so the rows already stored stay when this throws.
// The key and the character after it are left out.
void Store(std::vector<QByteArray>& rows, int capacity, const QByteArray& rec, int width) {
    if (int(rows.size()) >= capacity)
        throw RunError(
            ErrSubscript,
            QStringLiteral("Subscript out of range: more than %1 command rows").arg(capacity));
    rows.push_back(rec.mid(5, width));
}

} // namespace

void CmdBlockGet(int& first, int& last) {
    QFile f(Link().SysPath + QStringLiteral("command.idx"));
    if (!f.open(QIODevice::ReadOnly))
        throw RunError(ErrFileNotFound, QStringLiteral("File not found: command.idx"));
    const int type = Sys().AmpType;
    QByteArray rec;
    // Type 3 starts at byte 26. A type below 1 skips the read and leaves rec empty, which the
    // length test then refuses.
    if (type >= 1 && f.seek(qint64(type - 1) * CmdIdxRecLen))
        rec = f.read(CmdIdxRecLen);
    if (rec.size() < 11)
        throw RunError(ErrBadFileFormat,
                       QStringLiteral("command.idx: no record for type %1").arg(type));
    first = FieldValue(rec.mid(0, 5), "first record");
    last = FieldValue(rec.mid(6, 5), "last record");
}

int CmdGroupRead(const QByteArray& group, int capacity, const CmdGroupReq& how,
                 std::vector<QByteArray>& rows) {
    rows.clear();
    int first = 0, last = 0;
    CmdBlockGet(first, last);
    CmdFile file;
    // The block ends at its last record or the end of the file.
    const int end = std::min(last, file.Count());
    const int type = Sys().AmpType;
    const auto groupOf = [](const QByteArray& rec) { return rec.left(2); };

    if (how.variant == CmdGroupReq::ByKeys) {
        if (how.keys.size() > capacity)
            throw RunError(ErrSubscript,
                           QStringLiteral("Subscript out of range: %1 keys").arg(how.keys.size()));
        // Slot j belongs to key j whatever the file order, and an empty slot marks a key not
        // found. indexOf gives the first match, so a key listed twice leaves its second slot empty
        // and counts as missing.
        rows.assign(size_t(how.keys.size()), QByteArray());
        for (int n = std::max(first, 1); n <= end; ++n) {
            const QByteArray rec = file.Read(n);
            const qsizetype j = how.keys.indexOf(rec.left(4));
            if (j >= 0)
                rows[size_t(j)] = rec.mid(5, how.width);
            // The scan stops at the last key's record, so that key has to be the one that comes
            // latest in the block: a key standing after it is not reached.
            if (!how.keys.isEmpty() && rec.left(4) == how.keys.last())
                break;
        }
        QList<QByteArray> missing;
        for (qsizetype j = 0; j < how.keys.size(); ++j)
            if (rows[size_t(j)].isEmpty())
                missing << how.keys[j];
        if (missing.isEmpty())
            return 0;
        Report(QStringLiteral("command.dat: type %1 has no row %2")
                   .arg(type)
                   .arg(QString::fromLatin1(missing.join(' '))));
        return 1;
    }

    // The group's first record.
    int k = 0;
    for (int n = std::max(first, 1); n <= end; ++n) {
        if (file.Read(n).left(4) == group + "01") {
            k = n;
            break;
        }
    }
    if (k == 0) {
        Report(QStringLiteral("command.dat: type %1 has no group %2")
                   .arg(type)
                   .arg(QLatin1String(group)));
        return 1;
    }
    const QByteArray head = file.Read(k);
    bool overrun = false;
    switch (how.variant) {
    case CmdGroupReq::SingleRow:
        Store(rows, capacity, head, how.width);
        break;
    case CmdGroupReq::FixedCount:
        // With k = 10, count = 4 and end = 12, records 10 to 12 are stored and 13 sets overrun;
        // the caller keeps the three rows and gets 1.
        for (int n = k; n < k + how.count; ++n) {
            if (n > end) {
                overrun = true;
                break;
            }
            Store(rows, capacity, file.Read(n), how.width);
        }
        break;
    case CmdGroupReq::UpToNextGroup: {
        const QByteArray next = how.nextGroup.isEmpty() ? NextGroup(group) : how.nextGroup;
        // n reaches end + 1 only when no record of the next group was met. That is an overrun if
        // the file goes on there; at the end of the file the group counts as complete.
        int n = k;
        for (; n <= end; ++n) {
            const QByteArray rec = file.Read(n);
            if (groupOf(rec) == next)
                break;
            Store(rows, capacity, rec, how.width);
        }
        // Running off the block's end would have taken the next type's rows.
        overrun = n > end && file.Has(end + 1);
        break;
    }
    default: { // Copy, CopyToEof
        Store(rows, capacity, head, how.width);
        int n = k + 1;
        for (; n <= end; ++n) {
            const QByteArray rec = file.Read(n);
            if (groupOf(rec) != group)
                break;
            Store(rows, capacity, rec, how.width);
        }
        // One record beyond the block is read, just to see whether the group goes on there; it is
        // not stored. A last group followed by another group number is no overrun.
        overrun = n > end && file.Has(end + 1) && groupOf(file.Read(end + 1)) == group;
        break;
    }
    }
    if (!overrun)
        return 0;
    Report(QStringLiteral("command.dat: group %1 of type %2 runs past the block")
               .arg(QLatin1String(group))
               .arg(type));
    return 1;
}

int CmdItemGet(const QByteArray& key, QByteArray& cmd, QByteArray& dataNo) {
    cmd.clear();
    dataNo.clear();
    int first = 0, last = 0;
    CmdBlockGet(first, last);
    CmdFile file;
    const int end = std::min(last, file.Count());
    for (int n = std::max(first, 1); n <= end; ++n) {
        const QByteArray rec = file.Read(n);
        if (rec.left(4) == key) {
            cmd = rec.mid(5, 2);
            dataNo = rec.mid(8, 2);
            return 0;
        }
    }
    Report(QStringLiteral("command.dat: type %1 has no row %2")
               .arg(Sys().AmpType)
               .arg(QLatin1String(key)));
    return 1;
}

} // namespace sslink
