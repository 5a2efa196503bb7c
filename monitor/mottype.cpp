/*
 * Scans fixed-length records for a motor code and cuts out the name field that the encoder
 * resolution selects.
 */
#include "monitor/mottype.h"

#include <QFile>

namespace monitor {

namespace {

// Column (1-based) of the name field for `resolution`, 0 when none.
int NameColumn(quint32 resolution) {
    if (resolution == 4000)
        return 10;
    if (resolution == 8192)
        return 30;
    if (resolution == 16384)
        return 50;
    if (resolution == 10000)
        return 90;
    // A range, unlike the exact matches above: 131072 and 1048576 both give 70, while 20000 gives
    // 0.
    if (resolution >= 131072)
        return 70;
    return 0;
}

} // namespace

bool MotTypeName(const QString& sysPath, const QByteArray& code, quint32 resolution,
                 QString& name) {
    QFile f(sysPath + QStringLiteral("mottyp.dat"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = f.readAll();
    // The 2 admits a last record that is two bytes short: a 109-byte file still yields one record,
    // just enough for the field in columns 90 to 109.
    for (qsizetype at = 0; at + MotTypeRecLen <= all.size() + 2; at += MotTypeRecLen) {
        const QByteArray rec = all.mid(at, MotTypeRecLen);
        if (rec.left(8) != code)
            continue;
        const int col = NameColumn(resolution);
        if (col == 0 || rec.size() < col + 19)
            return false;
        QString n = QString::fromLatin1(rec.mid(col - 1, 20));
        while (n.endsWith(u' '))
            n.chop(1);
        name = n;
        return true;
    }
    return false;
}

} // namespace monitor
