/*
 * Turns the fixed-width files of the system folder and the amplifier's fixed-width replies into
 * the records and values the fully-closed pages show and check. A table is found in two steps: the
 * amplifier type picks a record of an index file, and that record names the file to cut up. A
 * missing or empty file, or a malformed field that is checked, ends in a RunError, so a caller
 * gets a whole vector or none. The conversions and range checks at the end report bad input
 * through their return value.
 */
#include "closedloop/clfiles.h"

#include "link/cmdtable.h"
#include "link/disptext.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/runerror.h"

#include <QFile>
#include <QLocale>

namespace closedloop {

namespace {

constexpr int IdxRecLen = 20;
constexpr int ListRecLen = 20;
constexpr int MoniRecLen = 48;

QByteArray ReadFile(const QString& name) {
    QFile f(sslink::Link().SysPath + name);
    if (!f.open(QIODevice::ReadOnly))
        throw sslink::RunError(sslink::ErrFileNotFound,
                               QStringLiteral("File not found: %1").arg(name));
    return f.readAll();
}

// Records of `len` bytes; a partial record at the end is ignored. No
// record at all is an error: the page would have nothing to show.
std::vector<QByteArray> Records(const QString& name, int len) {
    const QByteArray all = ReadFile(name);
    std::vector<QByteArray> out;
    for (qsizetype at = 0; at + len <= all.size(); at += len)
        out.push_back(all.mid(at, len));
    if (out.empty())
        throw sslink::RunError(sslink::ErrPastEnd,
                               QStringLiteral("Input past end of file: %1").arg(name));
    return out;
}

// Stands before toInt because toInt would also take a sign and gives 0 for an empty field.
bool AllDigits(const QByteArray& t) {
    if (t.isEmpty())
        return false;
    for (char c : t)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

QByteArray ClosedParaRec::DataNo() const {
    // " 26" gives "1A" and "  5" gives "05".
    return QByteArray::number(No.trimmed().toInt(), 16).toUpper().rightJustified(2, '0');
}

QString IndexName(const QString& idx) {
    const QByteArray all = ReadFile(idx);
    const int n = sslink::Sys().AmpType;
    // Types count from 1: type 3 reads bytes 40 to 59. A type below 1 gives a negative offset,
    // which the next test refuses before `mid` is reached.
    const qsizetype at = qsizetype(n - 1) * IdxRecLen;
    if (n < 1 || at + IdxRecLen > all.size())
        throw sslink::RunError(sslink::ErrPastEnd,
                               QStringLiteral("Input past end of file: %1").arg(idx));
    QString name = QString::fromLatin1(all.mid(at, IdxRecLen)).trimmed();
    sslink::CutAtBlank(name);
    if (name.isEmpty())
        throw sslink::RunError(sslink::ErrFileNotFound,
                               QStringLiteral("%1 names no file for this type").arg(idx));
    return name;
}

std::vector<ClosedParaRec> ListRead(const QString& idx) {
    const QString name = IndexName(idx);
    std::vector<ClosedParaRec> out;
    for (const QByteArray& r : Records(name, ListRecLen)) {
        ClosedParaRec p;
        p.Label = r.mid(0, 7);
        p.No = r.mid(7, 3).trimmed().rightJustified(3, ' ');
        p.Req = r.mid(10, 6);
        p.Kind = r[17];
        // A parameter row's number goes into a frame: it must be one.
        if (p.Kind == '0' && (!AllDigits(p.No.trimmed()) || p.No.trimmed().toInt() > 255))
            throw sslink::RunError(13, QStringLiteral("Type mismatch: %1 row %2")
                                           .arg(name)
                                           .arg(out.size() + 1));
        out.push_back(p);
    }
    return out;
}

std::vector<ClosedMoniRec> MoniRead(const QString& idx) {
    const QString name = IndexName(idx);
    std::vector<ClosedMoniRec> out;
    for (const QByteArray& r : Records(name, MoniRecLen)) {
        ClosedMoniRec m;
        m.Code = r.mid(0, 3).trimmed();
        m.Name = r.mid(3, 20).trimmed();
        m.Unit = r.mid(23, 13).trimmed();
        m.Cmd = r.mid(36, 2);
        m.DataNo = r.mid(39, 2);
        m.Kept = r.mid(42, 1);
        m.Len = r.mid(44, 2).trimmed().toInt();
        // ClosedPage receives by this length and judges the reply by it, so a bad field is refused
        // at load and not in the middle of a poll. Text that is no number converts to 0 and fails
        // here too.
        if (m.Len != 9 && m.Len != 13 && m.Len != 17 && m.Len != 21)
            throw sslink::RunError(13, QStringLiteral("Type mismatch: %1 item %2 reply length")
                                           .arg(name)
                                           .arg(out.size() + 1));
        out.push_back(m);
    }
    return out;
}

std::vector<QByteArray> CmdRows(const QByteArray& group, int count) {
    std::vector<QByteArray> rows;
    if (sslink::CmdGroupRead(group, 21, sslink::CmdGroupReq::Rows(), rows) != 0 ||
        int(rows.size()) < count)
        throw sslink::RunError(sslink::ErrSubscript,
                               QStringLiteral("Command group %1 has %2 rows, %3 needed")
                                   .arg(QLatin1String(group))
                                   .arg(rows.size())
                                   .arg(count));
    return rows;
}

QString Signed32(const QByteArray& hex8) {
    bool ok = false;
    // Parsed as unsigned because a signed parse fails above 7FFFFFFF; the cast below then brings
    // the sign back, so FFFFFFFE gives -2.
    const quint32 v = hex8.toUInt(&ok, 16);
    if (!ok || hex8.size() != 8)
        return {};
    return QString::number(qint32(v));
}

bool PositionsWithin(const QString& text, const QString& min, const QString& max, int maxLen) {
    if (text.size() > maxLen)
        return false;
    // Each position has its own limits: from 0000 to 1132, the text 0200 fails at its second
    // character although as a number it lies between.
    for (int i = 0; i < 4; ++i) {
        // A character beyond the end of a text is the empty text, below
        // every character.
        const int c = i < text.size() ? text[i].unicode() : -1;
        const int lo = i < min.size() ? min[i].unicode() : -1;
        const int hi = i < max.size() ? max[i].unicode() : -1;
        if (c < lo || c > hi)
            return false;
    }
    return true;
}

bool NumberWithin(const QString& text, const QString& min, const QString& max) {
    const QLocale loc;
    bool ok = false, ok1 = false, ok2 = false;
    const double v = loc.toDouble(text.trimmed(), &ok);
    const double lo = loc.toDouble(min, &ok1), hi = loc.toDouble(max, &ok2);
    // A limit that does not parse refuses every value instead of counting as 0.
    return ok && ok1 && ok2 && !text.trimmed().isEmpty() && lo <= v && v <= hi;
}

} // namespace closedloop
