/*
 * Turns the records of the monitor definition files and the raw replies of the amplifier into
 * display texts, and picks the file and the unit text by amplifier type and station. A file goes
 * through MoniFileOpen before MoniDefRead takes records from it. Bad files and indexes raise
 * RunError, while a failed unit read comes back as false.
 */
#include "monitor/monicommon.h"

#include "link/checks.h"
#include "link/dataitem.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/runerror.h"
#include "link/stations.h"

namespace monitor {

namespace {

// Removes blanks only, as the fields have a fixed width; a field of blanks becomes empty.
QString MonicommonTrimRight(const QByteArray& b) {
    QString s = QString::fromLatin1(b);
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    s.truncate(n);
    return s;
}

// A unit index from a memory cell's character: a digit, anything else 0.
template <size_t N> const QString& UnitOf(const std::array<QString, N>& table, const QString& ch) {
    const int i = (!ch.isEmpty() && ch[0] >= u'0' && ch[0] <= u'9') ? ch[0].unicode() - '0' : 0;
    if (i >= int(N))
        throw sslink::RunError(sslink::ErrSubscript,
                               QStringLiteral("Subscript out of range: unit index %1").arg(i));
    return table[size_t(i)];
}

} // namespace

// Type 1 reads a speed unit for row 14, type 3 a length unit for each row, and type 8 a length
// unit for rows 0 to 2 and a feed unit for row 6. Other rows keep the record's unit and send
// nothing.
bool MoniUnitTextOf(int row, const QString& recUnit,
                    const std::function<QString(const QString&, int)>& unitGet, QString& text) {
    const sslink::SysState& s = sslink::Sys();
    const int type = s.AmpType;
    QString ch;
    if (type == 1 && row == 14) {
        ch = unitGet(QStringLiteral("20001E56"), 6);
        if (ch.isEmpty())
            return false;
        text = UnitOf(s.SpeedUnit, ch);
    } else if (type == 3 || (type == 8 && (row <= 2 || row == 6))) {
        ch = unitGet(QStringLiteral("20001E08"), 5);
        if (ch.isEmpty())
            return false;
        text = (type == 8 && row == 6) ? UnitOf(s.FeedUnit, ch) : UnitOf(s.LenUnit, ch);
    } else {
        text = recUnit;
    }
    return true;
}

bool AtUnitStation() {
    const sslink::SysState& s = sslink::Sys();
    if (s.AmpType == 12) {
        bool ok = false;
        const int unit = s.UnitStaNo.trimmed().toInt(&ok);
        // The conversion gives 0 for a text that is no number, so without ok station 0 would pass
        // for the unit.
        return ok && s.StaNo == unit;
    }
    return s.AmpType == 13 && s.StaNo == 0;
}

QString MoniFileChoose() {
    return AtUnitStation() ? sslink::Sys().MoniIdxFile : sslink::Sys().MoniDefFile;
}

void MoniFileOpen(QFile& f, const QString& name) {
    f.setFileName(sslink::Link().SysPath + name);
    // An empty name would leave only the folder's path, so it counts as not found.
    if (name.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw sslink::RunError(sslink::ErrFileNotFound,
                               QStringLiteral("File not found: %1").arg(name));
}

MoniDefRec MoniDefRead(QFile& f, int n) {
    QByteArray b;
    // Record 3 starts at byte 92. The last two bytes of a record are not read, so the final one
    // may lack them.
    if (n >= 1 && f.seek(qint64(n - 1) * MoniRecLen))
        b = f.read(MoniRecLen - 2);
    if (b.size() < MoniRecLen - 2)
        throw sslink::RunError(sslink::ErrPastEnd,
                               QStringLiteral("Input past end of file: %1, record %2")
                                   .arg(f.fileName().section(u'/', -1))
                                   .arg(n));
    return {MonicommonTrimRight(b.mid(3, 35)), MonicommonTrimRight(b.mid(38, 6))};
}

QString MoniValueDecode(const QByteArray& reply) {
    const QByteArray value = reply.mid(6, 8);
    QString text = QString::fromLatin1(value);
    if (reply.mid(5, 1) == "0") {
        bool ok = false;
        // Read as unsigned because a signed conversion rejects values above 7FFFFFFF; the cast
        // then restores the sign, so "FFFFFFFE" shows -2.
        const quint32 u = value.toUInt(&ok, 16);
        // A value that is no number is shown as it came.
        if (ok && value.size() == 8)
            text = QString::number(qint32(u));
    }
    const char d = reply.size() > 4 ? reply[4] : '0';
    if (d >= '1' && d <= '9')
        text = sslink::DecPointIns(text, d - '0');
    return text;
}

QString ExtraValueText(int ampType, quint32 v) {
    if (ampType != 9)
        return QString::number(v);
    // 125 gives "12", separator, "5"; 120 ends with the separator, 5 begins with it, and 0 is the
    // separator alone.
    const quint32 whole = v / 10, tenth = v % 10;
    return (whole ? QString::number(whole) : QString()) + sslink::LocaleSep() +
           (tenth ? QString::number(tenth) : QString());
}

} // namespace monitor
