/*
 * Reads fixed-width parameter records and reduces them to one definition per parameter.
 * ParaDefLoad cuts the file into records, and ParaDefChoose groups them by leading number and
 * picks those that serve a class and mode. ParaDefOf then finds a parameter by its position in
 * that result, and SplitRange takes a stored range apart.
 */
#include "link/paradef.h"

#include "link/globals.h"
#include "link/settings.h"

#include <QFile>

namespace sslink {

namespace {

QString Field(const QByteArray& rec, int from, int width) {
    return QString::fromLatin1(rec.mid(from, width));
}

QString ParadefTrimRight(QString s) {
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

} // namespace

std::vector<ParaDefRec> ParaDefLoad(const QString& path) {
    QFile f(path);
    OpenForRead(f);
    const QByteArray all = f.readAll();
    std::vector<ParaDefRec> out;
    // The last record may lack only its line end.
    for (qsizetype at = 0; at + ParaDefRecLen - 2 <= all.size(); at += ParaDefRecLen) {
        // The five fields fill 69 of the 71 bytes, so 140 bytes still give two records; a shorter
        // remainder is dropped.
        const QByteArray rec = all.mid(at, ParaDefRecLen);
        out.push_back({Field(rec, 0, 6), Field(rec, 6, 29), Field(rec, 35, 15), Field(rec, 50, 13),
                       Field(rec, 63, 6)});
    }
    return out;
}

bool OldListType(int t) {
    return t == 1 || t == 2 || t == 3 || t == 8;
}

// An empty letter is contained in every string, which is how an unknown class or mode lets all
// records through.
bool DefQualifies(int t, const QString& defNo, const QString& cls, const QString& mode) {
    switch (t) {
    case 1:
    case 2:
        return defNo.contains(cls);
    case 3:
        return defNo.contains(cls) && defNo.contains(mode);
    case 8:
        return defNo.contains(mode);
    default:
        return true;
    }
}

// The number stays text, so "05" and "5" count as different parameters when records are grouped.
QString DefLeadingNo(const QString& defNo) {
    const QString s = defNo.trimmed();
    qsizetype n = 0;
    while (n < s.size() && s[n].isDigit())
        ++n;
    return s.left(n);
}

std::vector<ParaDef> ParaDefChoose(int t, const std::vector<ParaDefRec>& defs, const QString& cls,
                                   const QString& mode) {
    std::vector<ParaDef> out;
    for (size_t at = 0; at < defs.size();) {
        // The records of one parameter: on the older types every following
        // record of the same number is an alternative of it. A record
        // without a number is a parameter of its own.
        size_t end = at + 1;
        const QString no = DefLeadingNo(defs[at].DefNo);
        if (OldListType(t) && !no.isEmpty())
            while (end < defs.size() && DefLeadingNo(defs[end].DefNo) == no)
                ++end;
        // With type 1 and class "S", records "5N" and "5S" give one entry that shows "5S" and
        // holds its range alone, but both names. With an empty class both serve, "5N" is shown and
        // both ranges are kept.
        std::vector<size_t> serving;
        for (size_t i = at; i < end; ++i)
            if (DefQualifies(t, defs[i].DefNo, cls, mode))
                serving.push_back(i);
        // The group has at least one record, so after this fallback front() below is valid.
        if (serving.empty())
            for (size_t i = at; i < end; ++i)
                serving.push_back(i);
        ParaDef d{defs[serving.front()], {}, {}};
        for (size_t i : serving)
            d.Ranges << ParadefTrimRight(defs[i].DefRange);
        for (size_t i = at; i < end; ++i)
            if (const QString name = ParadefTrimRight(defs[i].DefName); !d.Names.contains(name))
                d.Names << name;
        out.push_back(d);
        at = end;
    }
    return out;
}

// The result points into `defs` and is valid only while that vector lives unchanged. With `first`
// 10, parameter 12 is entry 2.
const ParaDef* ParaDefOf(const std::vector<ParaDef>& defs, int first, int paraNo) {
    const int i = paraNo - first;
    return i >= 0 && i < int(defs.size()) ? &defs[size_t(i)] : nullptr;
}

QString ListClass(int t) {
    if (t == 1 || t == 2 || t == 3)
        return Sys().ParaFlag == 0 ? QStringLiteral("N") : QStringLiteral("S");
    return Sys().ParaClass;
}

bool SplitRange(const QString& range, QString& min, QString& max) {
    // Searching from index 1 skips the minimum's sign: "-100--5" splits into "-100" and "-5".
    const qsizetype p = range.startsWith(u'-') ? range.indexOf(u'-', 1) : range.indexOf(u'-');
    if (p < 0)
        return false;
    min = range.left(p);
    max = range.mid(p + 1);
    // Only an "h" at the very end is removed, so trailing blanks must be trimmed beforehand.
    if (max.endsWith(u'h'))
        max.chop(1);
    return true;
}

} // namespace sslink
