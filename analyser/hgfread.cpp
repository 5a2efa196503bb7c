/*
 * Checks the bytes of a result file and copies their fixed-width fields into the analyser state
 * and the link's shared state. HgfRecordsFault decides whether the bytes can be used, and
 * HgfRecordsWhole gives the same test as a yes or no. HgfTakeState then cuts each value out with
 * HgfField and converts the numbers with HgfNum. It does no checking of its own, so the check has
 * to come first.
 */
#include "analyser/hgfread.h"

#include "analyser/anastate.h"
#include "link/globals.h"

#include <algorithm>
#include <cmath>

namespace analyser {

QString HgfRecordsFault(const QByteArray& bytes) {
    const qint64 n = bytes.size() / kHgfRec;
    const QString notRecord = QStringLiteral("Line %1: not a record of %2 characters");
    for (qint64 i = 0; i < n && i < kHgfRecords; ++i)
        if (bytes.mid(int(i * kHgfRec + kHgfRec - 2), 2) != "\r\n")
            return notRecord.arg(i + 1).arg(kHgfRec - 2);
    if (bytes.size() % kHgfRec != 0 || n > kHgfRecords)
        return notRecord.arg(std::min<qint64>(n, kHgfRecords) + 1).arg(kHgfRec - 2);
    if (n < kHgfRecords - 1)
        return QStringLiteral("The file ends after line %1: a result holds %2 or %3 records")
            .arg(n)
            .arg(kHgfRecords - 1)
            .arg(kHgfRecords);
    return QString();
}

bool HgfRecordsWhole(const QByteArray& bytes) {
    return HgfRecordsFault(bytes).isEmpty();
}

QByteArray HgfField(const QByteArray& bytes, int record, int off, int width) {
    // Records count from 1 and offsets from 0: record 2, offset 24 starts at byte 58 + 24 = 82.
    return bytes.mid((record - 1) * kHgfRec + off, width);
}

double HgfNum(const QByteArray& field, bool* any) {
    QByteArray t;
    // Blanks are dropped inside the field too, so "- 1.5" reads as -1.5.
    for (char c : field)
        if (c != ' ')
            t += c;
    int n = 0;
    auto digits = [&] {
        int k = 0;
        while (n < t.size() && t[n] >= '0' && t[n] <= '9') {
            ++n;
            ++k;
        }
        return k;
    };
    if (n < t.size() && (t[n] == '-' || t[n] == '+'))
        ++n;
    int k = digits();
    if (n < t.size() && t[n] == '.') {
        ++n;
        k += digits();
    }
    if (k == 0) {
        if (any)
            *any = false;
        return 0;
    }
    const int mant = n;
    // An exponent without digits is given back: "2.5E+" reads as 2.5.
    if (n < t.size() && (t[n] == 'E' || t[n] == 'e')) {
        ++n;
        if (n < t.size() && (t[n] == '-' || t[n] == '+'))
            ++n;
        if (digits() == 0)
            n = mant;
    }
    if (any)
        *any = true;
    return t.left(n).toDouble();
}



void HgfTakeState(const QByteArray& b, bool jm) {
    AnaState& a = Ana();
    sslink::SysState& s = sslink::Sys();
    a.AnaAmpId = QString::fromLatin1(HgfField(b, 1, 0, 8)).trimmed();
    a.AnaFileInt1 = qint16(std::lrint(HgfNum(HgfField(b, 1, 12, 12))));
    a.AnaFileInt2 = qint16(std::lrint(HgfNum(HgfField(b, 1, 28, 12))));
    a.AnaTs = HgfNum(HgfField(b, 1, 44, 12));
    a.AnaWp1 = HgfNum(HgfField(b, 2, 0, 8));
    a.AnaWz1 = HgfNum(HgfField(b, 2, 12, 8));
    if (jm)
        a.AnaJm = HgfNum(HgfField(b, 2, 24, 8));
    a.AnaJe = HgfNum(HgfField(b, 2, 36, 8));
    a.AnaWmax = HgfNum(HgfField(b, 2, 48, 8));
    a.AnaMotName = QString::fromLatin1(HgfField(b, 3, 0, 50)).trimmed();
    // This loop takes records 4 to 141, the next 142 to 443, the last 444 to 701 and 702 to 959; a
    // record 960 is not read.
    for (int e = 0; e <= 137; ++e) {
        a.AnaDend[size_t(e)] = HgfNum(HgfField(b, e + 4, 0, 27));
        a.AnaNumd[size_t(e)] = HgfNum(HgfField(b, e + 4, 29, 27));
    }
    for (int e = 0; e <= 301; ++e) {
        s.AnaMagd[size_t(e)] = HgfNum(HgfField(b, e + 142, 0, 18));
        s.AnaPhad[size_t(e)] = HgfNum(HgfField(b, e + 142, 19, 18));
        s.AnaWd[size_t(e)] = HgfNum(HgfField(b, e + 142, 38, 18));
    }
    for (int e = 0; e <= 257; ++e) {
        a.AnaTm222[size_t(e)] = HgfNum(HgfField(b, e + 444, 0, 18));
        a.AnaTm177[size_t(e)] = HgfNum(HgfField(b, e + 444, 19, 18));
        a.AnaTm711[size_t(e)] = HgfNum(HgfField(b, e + 444, 38, 18));
        a.AnaWr222[size_t(e)] = HgfNum(HgfField(b, e + 702, 0, 18));
        a.AnaWr177[size_t(e)] = HgfNum(HgfField(b, e + 702, 19, 18));
        a.AnaWr711[size_t(e)] = HgfNum(HgfField(b, e + 702, 38, 18));
    }
}

} // namespace analyser
