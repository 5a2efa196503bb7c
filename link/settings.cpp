/*
 * Turns the text files of the system folder and the registry strings into typed values for the
 * start-up. A line or fixed-length record is cut out first, then Val takes the leading number of a
 * field and RoundInt brings it into integer range. A missing or short "sysfix.dat" or
 * "dispchr.idx" raises RunError, while a missing selection list just comes back empty. The index
 * lookups pick records by type, flag and variant and write through pointers, which IdxLookupAll
 * aims at the shared Sys() state.
 */
#include "link/settings.h"

#include "link/disptext.h"
#include "link/globals.h"
#include "link/runerror.h"
#include "platform/registry.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace sslink {

namespace {

// Run-time error numbers of the original platform that these readers raise
// besides those of runerror.h.
constexpr int kErrOverflow = 6;
constexpr int kErrBadRecordNo = 63;
constexpr int kErrPathAccess = 75;

bool SettingsIsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Record access creates a missing file, as the original open for random
// access did; the start-up relies on finding an empty file afterwards.
void CreateIfMissing(const QString& path) {
    if (QFileInfo::exists(path))
        return;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw RunError(kErrPathAccess, QStringLiteral("Path/File access error: %1").arg(path));
}

QString RightTrimmed(const QByteArray& field) {
    qsizetype n = field.size();
    while (n > 0 && field[n - 1] == ' ')
        --n;
    return QString::fromLatin1(field.left(n));
}

// `col` counts from 1, so column 4 is byte index 3. A record too short for the field gives an
// empty text and so 0.
int FieldNumber(const QByteArray& rec, int col, int width) {
    return RoundInt(Val(rec.mid(col - 1, width)));
}

} // namespace

// Marks off the longest leading number and converts just that part: " -12.5mm" gives -12.5, while
// "1E5" gives 1 because an exponent is not scanned.
double Val(const QByteArray& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    bool digits = false;
    while (i < n && SettingsIsDigit(text[i])) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && SettingsIsDigit(text[i])) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    // toDouble reads "." whatever the locale.
    return text.mid(start, i - start).toDouble();
}

int RoundInt(double v, int lo, int hi) {
    const double r = std::nearbyint(v); // the default rounding mode: halves to even
    // The negated range test also refuses NaN, which fails both comparisons. By now 2.5 has become
    // 2 and 3.5 has become 4.
    if (!(r >= lo && r <= hi))
        throw RunError(kErrOverflow, QStringLiteral("Overflow: %1").arg(v));
    return int(r);
}

void OpenForRead(QFile& f) {
    if (!QFileInfo(f.fileName()).isFile() || !f.open(QIODevice::ReadOnly))
        throw RunError(ErrFileNotFound, QStringLiteral("File not found: %1").arg(f.fileName()));
}

QByteArray NextLineOrFail(QFile& f) {
    QByteArray line;
    if (!ReadTextLine(f, line))
        throw RunError(ErrPastEnd, QStringLiteral("Input past end of file: %1").arg(f.fileName()));
    return line;
}

bool ReadTextLine(QFile& f, QByteArray& line) {
    line.clear();
    char c;
    // `any` tells a blank line from the end of the file: both leave `line` empty, but only the
    // blank line consumed a character. It also lets a last line without a line end count.
    bool any = false;
    while (f.getChar(&c)) {
        any = true;
        if (c == '\r') {
            char next;
            // Peeking leaves a character other than LF in place, as it belongs to the line after a
            // lone CR.
            if (f.peek(&next, 1) == 1 && next == '\n')
                f.getChar(&next);
            return true;
        }
        if (c == '\n')
            return true;
        line.append(c);
    }
    return any;
}

QList<QByteArray> ReadRecords(const QString& path, int recLen) {
    QList<QByteArray> out;
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray all = f.readAll();
    // Steps by `recLen`, which must be above 0. With 31-byte records, 70 bytes give the records at
    // 0 and 31, and the last 8 bytes are dropped.
    for (qsizetype at = 0; at + recLen <= all.size(); at += recLen)
        out.append(all.mid(at, recLen));
    return out;
}

int RecordCount(qint64 fileLength, int recLen) {
    // Can differ from the size of ReadRecords: 14 bytes in records of 4 are 3.5, rounded to 4,
    // where ReadRecords returns 3.
    return int(std::nearbyint(double(fileLength) / double(recLen)));
}

int RegGetStr(const QString& valueName, QString& value) {
    constexpr int kBufferChars = 1023;
    QString text;
    switch (platform::RegReadString(valueName, text)) {
    case platform::RegKind::Missing:
        return 2; // not found
    case platform::RegKind::Other:
        return 13; // a value that is not a plain string is refused, not taken as NULs
    case platform::RegKind::String:
        break;
    }
    // The limit leaves room for one NUL: 1022 characters pass, 1023 are refused. `value` is still
    // untouched on every error return.
    if (text.size() >= kBufferChars)
        return 234; // more data than the buffer holds
    QString buffer = text + QString(kBufferChars - text.size(), QChar(0));
    value = CutAtNul(buffer);
    return 0;
}

SysfixValues ReadSysfix(const QString& sysPath) {
    QFile f(sysPath + QStringLiteral("sysfix.dat"));
    OpenForRead(f);
    // What each line holds, to name the one that is missing.
    static const char* const field[6] = {"amplifier type",  "baud rate record",   "serial port",
                                         "parameter class", "station characters", "model variant"};
    int v[6];
    for (int i = 0; i < 6; ++i) {
        QByteArray line;
        if (!ReadTextLine(f, line))
            throw RunError(ErrPastEnd, QStringLiteral("%1, line %2 (%3): missing, the file ends "
                                                      "before it")
                                           .arg(f.fileName())
                                           .arg(i + 1)
                                           .arg(QLatin1String(field[i])));
        v[i] = RoundInt(Val(line), -2147483647 - 1, 2147483647);
    }
    SysfixValues s;
    s.AmpType = RoundInt(v[0]);
    s.BaudNo = RoundInt(v[1]);
    s.ComPort = RoundInt(v[2]);
    s.ParaFlag = RoundInt(v[3]);
    s.StaNoMode = v[4];
    s.ModelVariant = RoundInt(v[5]);
    return s;
}

int StafixColumn(int ampType) {
    switch (ampType) {
    case 10:
        return 1;
    case 12:
        return 7;
    case 13:
        return 10;
    case 14:
        return 13;
    case 15:
        return 16;
    default:
        return 4; // type 11 and every type outside 10 to 15
    }
}

QByteArray ReadDispChr(const QString& sysPath, int ampType) {
    QFile f(sysPath + QStringLiteral("dispchr.idx"));
    OpenForRead(f);
    QByteArray line;
    // Lines have no fixed length, so the earlier ones are read through. A type below 1 reads
    // nothing and gives an empty name; one beyond the last line raises error 62.
    for (int i = 1; i <= ampType; ++i)
        line = NextLineOrFail(f);
    return line;
}

QString ReadBaudText(const QString& sysPath, int baudNo) {
    const QString path = sysPath + QStringLiteral("bolatdsp.dat");
    CreateIfMissing(path);
    if (baudNo < 1)
        throw RunError(kErrBadRecordNo,
                       QStringLiteral("%1, line 2 (baud rate record): %2 names no record of %3")
                           .arg(sysPath + QStringLiteral("sysfix.dat"))
                           .arg(baudNo)
                           .arg(path));
    QFile f(path);
    OpenForRead(f);
    if (!f.seek(qint64(baudNo - 1) * BaudRecLen))
        return QString();
    QByteArray text = f.read(5);
    // The NUL cut comes before the trim, which would stop at a trailing NUL and leave the blanks
    // in front of it.
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    return RightTrimmed(text);
}

bool AutoStartWanted(const QString& sysPath) {
    QFile f(sysPath + QStringLiteral("autoope.dat"));
    if (!QFileInfo(f.fileName()).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    QByteArray line;
    return ReadTextLine(f, line) && line.startsWith('1');
}

QList<KindRec> ReadKinds(const QString& sysPath) {
    QList<KindRec> out;
    for (const QByteArray& r : ReadRecords(sysPath + QStringLiteral("kindsdsp.dat"), KindsRecLen))
        out.append({FieldNumber(r, 1, 2), FieldNumber(r, 4, 1), RightTrimmed(r.mid(5, 24))});
    return out;
}

QList<ClsRec> ReadClasses(const QString& sysPath) {
    QList<ClsRec> out;
    for (const QByteArray& r : ReadRecords(sysPath + QStringLiteral("clsdisp.dat"), ClsRecLen))
        out.append({FieldNumber(r, 1, 2), FieldNumber(r, 4, 1), FieldNumber(r, 6, 1),
                    RightTrimmed(r.mid(7, 22))});
    return out;
}

QStringList ReadStationTexts(const QString& sysPath) {
    QStringList out;
    for (const QByteArray& r : ReadRecords(sysPath + QStringLiteral("stadisp.dat"), StaRecLen))
        out.append(QString::fromLatin1(r.left(2)));
    return out;
}

QStringList ReadPortNames(const QString& sysPath) {
    QStringList out;
    QFile f(sysPath + QStringLiteral("portdsp.dat"));
    if (!QFileInfo(f.fileName()).isFile() || !f.open(QIODevice::ReadOnly))
        return out;
    QByteArray line;
    // A blank line is kept as an empty entry, so the names after it keep their port numbers.
    while (ReadTextLine(f, line))
        out.append(QString::fromLatin1(line.left(4)));
    return out;
}

namespace {

// The name is in columns 10 to 29, the number in columns 30 to 32. Only the 34-byte help records
// have room for a number; in a 31-byte record the line end stands there.
void SetSlot(QString* name, int* no, const QByteArray& rec) {
    if (name)
        *name = RightTrimmed(rec.mid(9, 20));
    if (no)
        *no = FieldNumber(rec, 30, 3);
}

char KindOf(const QByteArray& rec) {
    return rec.size() > 7 ? rec[7] : ' ';
}

} // namespace

void IdxLookup(const QString& sysPath, const QString& file, int recLen, int t, int f, int v,
               const IdxTargets& tg, bool clear) {
    // Clearing comes before the file is touched, so neither a failed open nor a search without a
    // match leaves values of an earlier kind. Without `clear` they stay.
    if (clear) {
        for (QString* s : {tg.iName, tg.dName, tg.oneName})
            if (s)
                s->clear();
        for (int* n : {tg.iNo, tg.dNo, tg.oneNo})
            if (n)
                *n = 0;
    }
    const QString path = sysPath + file;
    CreateIfMissing(path);
    const QList<QByteArray> recs = ReadRecords(path, recLen);
    for (qsizetype i = 0; i < recs.size(); ++i) {
        const QByteArray& r = recs[i];
        if (FieldNumber(r, 1, 2) != t || FieldNumber(r, 6, 1) != f || FieldNumber(r, 4, 1) != v)
            continue;
        // No return here: a further match overwrites the one before, so the last one stands.
        if (tg.lastMatch) {
            SetSlot(tg.oneName, tg.oneNo, r);
            continue;
        }
        if (t == 12 || t == 13) {
            // The record after an "I" record is its "D" partner, taken as it
            // stands without matching its keys.
            QByteArray held = r;
            if (KindOf(r) == 'I') {
                SetSlot(tg.iName, tg.iNo, r);
                if (i + 1 < recs.size())
                    held = recs[i + 1];
            }
            if (KindOf(held) == 'D')
                SetSlot(tg.dName, tg.dNo, held);
        } else {
            SetSlot(tg.oneName, tg.oneNo, r);
        }
        return;
    }
}

void IdxLookupAll(const QString& sysPath, int t, int f, int v, bool clear) {
    SysState& s = Sys();
    // For types other than 12 and 13 the single name goes to the same target as a "D" name, and
    // the "I" target stays empty after a clear.
    auto pair = [](QString* i, QString* d) {
        IdxTargets tg;
        tg.iName = i;
        tg.dName = d;
        tg.oneName = d;
        return tg;
    };
    auto last = [](QString* name) {
        IdxTargets tg;
        tg.lastMatch = true;
        tg.oneName = name;
        return tg;
    };
    IdxTargets help;
    help.iName = &s.HelpFile;
    help.iNo = &s.HelpNo;
    help.dNo = &s.HelpNo2;
    help.oneName = &s.HelpFile;
    help.oneNo = &s.HelpNo;
    const struct {
        const char* file;
        int recLen;
        IdxTargets tg;
    } files[] = {
        {"paramet.idx", IdxRecLen, pair(&s.ParaIdxFile, &s.ParaDefFile)},
        {"monitor.idx", IdxRecLen, pair(&s.MoniIdxFile, &s.MoniDefFile)},
        {"dipmap.idx", IdxRecLen, last(&s.DipMapFile)},
        {"dopmap.idx", IdxRecLen, last(&s.DopMapFile)},
        {"alarmmsg.idx", IdxRecLen, last(&s.AlarmMsgFile)},
        {"difmap.idx", IdxRecLen, last(&s.DifMapFile)},
        {"dofmap.idx", IdxRecLen, last(&s.DofMapFile)},
        {"funcdevi.idx", IdxRecLen, last(&s.FuncDevIFile)},
        {"funcdevo.idx", IdxRecLen, last(&s.FuncDevOFile)},
        {"syshelp.idx", HelpIdxRecLen, help},
    };
    // A RunError from one file leaves the loop, so the files after it are neither cleared nor
    // looked up.
    for (const auto& x : files)
        IdxLookup(sysPath, QString::fromLatin1(x.file), x.recLen, t, f, v, x.tg, clear);
}

} // namespace sslink
