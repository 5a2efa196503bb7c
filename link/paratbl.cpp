#include "link/paratbl.h"

#include "link/checks.h"
#include "link/dataitem.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/paradef.h"
#include "link/runerror.h"
#include "link/settings.h"

#include <QFile>

namespace sslink {

namespace {

constexpr int BitPosRecLen = 23;

// The bounds of a stored range without blanks, and their value (a
// hexadecimal range's read as such). False without a "-".
bool RangeBounds(const QString& range, QString& lo, QString& hi, double& vlo, double& vhi,
                 bool& numeric) {
    if (!SplitRange(range, lo, hi))
        return false;
    lo.remove(u' ');
    hi.remove(u' ');
    const int base = range.endsWith(u'h') ? 16 : 10;
    bool okLo = false, okHi = false;
    vlo = base == 16 ? double(lo.toLongLong(&okLo, 16)) : lo.toDouble(&okLo);
    vhi = base == 16 ? double(hi.toLongLong(&okHi, 16)) : hi.toDouble(&okHi);
    numeric = okLo && okHi;
    return true;
}

// The bounds a value of `def` must meet ("." decimals): its record's, or
// where several records may be the parameter's (a letter not known yet)
// the narrowest of theirs, as a value must meet each. Ranges that are no
// numbers, or not of the record's kind, leave the record's as they are.
// False when a range has no "-".
bool DefBounds(const ParaDef& def, QString& min, QString& max) {
    double lo = 0, hi = 0;
    bool numeric = false;
    if (def.Ranges.isEmpty() || !RangeBounds(def.Ranges.front(), min, max, lo, hi, numeric))
        return false;
    for (qsizetype i = 1; i < def.Ranges.size(); ++i) {
        QString a, b;
        double va = 0, vb = 0;
        bool num = false;
        if (!RangeBounds(def.Ranges[i], a, b, va, vb, num))
            return false;
        if (!numeric || !num || def.Ranges[i].endsWith(u'h') != def.Ranges.front().endsWith(u'h'))
            continue;
        if (va > lo) {
            min = a;
            lo = va;
        }
        if (vb < hi) {
            max = b;
            hi = vb;
        }
    }
    return true;
}

QByteArray EntryNo(const GroupTable& tbl, int i, const char* name) {
    if (i < 1 || i >= int(tbl.size()))
        throw RunError(ErrSubscript,
                       QStringLiteral("Subscript out of range: %1 entry %2").arg(name).arg(i));
    const QString no = tbl[size_t(i)].No;
    bool ok = !no.isEmpty();
    for (QChar c : no)
        ok = ok && c >= u'0' && c <= u'9';
    if (!ok)
        throw RunError(
            ErrInvalidCall,
            QStringLiteral("Type mismatch: %1 entry %2 holds '%3'").arg(name).arg(i).arg(no));
    return Hex2(no).toLatin1();
}

} // namespace

int ParaTblColumn(int ampType) {
    switch (ampType) {
    case 10:
    case 12:
    case 15:
        return 8;
    case 11:
    case 13:
        return 15;
    case 14:
        return 22;
    default:
        return 0;
    }
}

int ParaTblLoad(GroupTable& tbl, const QString& file) {
    const int column = ParaTblColumn(Sys().AmpType);
    if (column == 0) {
        // No parameter column for this type: no table, rather than the
        // table of the type that was set before.
        tbl.assign(1, {});
        return -1;
    }
    QList<QByteArray> lines;
    try {
        QFile f(Link().SysPath + file);
        OpenForRead(f);
        QByteArray line;
        while (ReadTextLine(f, line))
            lines << line;
    } catch (const RunError& e) {
        MsgShow("0039", QString::number(e.number()), 48);
        return 0;
    }
    tbl.assign(size_t(lines.size()) + 2, {}); // rows 1..n+1; row 0 unused
    for (qsizetype k = 0; k < lines.size(); ++k) {
        auto& row = tbl[size_t(k) + 1];
        row.No = QString::fromLatin1(lines[k].mid(column - 1, 3)).remove(u' ');
        ParaDefGet(row.No, row.Min, row.Max);
    }
    return -1;
}

void ParaTblLoadAll() {
    ParaTblLoad(Sys().GainTbl, QStringLiteral("paragain.dat"));
    ParaTblLoad(Sys().TunTbl, QStringLiteral("paratun.dat"));
    ParaTblLoad(Sys().AnaTbl, QStringLiteral("paramana.dat"));
    ParaTblLoad(Sys().SimTbl, QStringLiteral("paramsim.dat"));
}

int ParaDefGet(const QString& number, QString& min, QString& max) {
    try {
        const QString t = number.trimmed();
        bool ok = !t.isEmpty() && t.size() <= 9;
        for (QChar c : t)
            ok = ok && c >= u'0' && c <= u'9';
        if (!ok)
            throw RunError(ErrInvalidCall,
                           QStringLiteral("Type mismatch: parameter number '%1'").arg(number));
        // The parameter's own record, chosen as the parameter list chooses
        // it: on the older types a record's place is not its number once a
        // parameter before it has alternatives. The files start at 0.
        const int type = Sys().AmpType;
        const std::vector<ParaDef> defs =
            ParaDefChoose(type, ParaDefLoad(Link().SysPath + Sys().ParaDefFile), ListClass(type),
                          Sys().CtrlModeLetter);
        const ParaDef* def = ParaDefOf(defs, 0, t.toInt());
        if (!def)
            throw RunError(ErrPastEnd,
                           QStringLiteral("Input past end of file: parameter %1").arg(t));
        QString lo, hi;
        if (!DefBounds(*def, lo, hi))
            throw RunError(ErrInvalidCall,
                           QStringLiteral("Invalid procedure call: range of parameter %1").arg(t));
        min = lo.replace(u'.', LocaleSep());
        max = hi.replace(u'.', LocaleSep());
        return -1;
    } catch (const RunError& e) {
        MsgShow("0039", QString::number(e.number()), 48);
        return 0;
    }
}

QByteArray GainNo(int i) {
    return EntryNo(Sys().GainTbl, i, "gain table");
}
QByteArray TunNo(int i) {
    return EntryNo(Sys().TunTbl, i, "tuning table");
}
QByteArray SimNo(int i) {
    return EntryNo(Sys().SimTbl, i, "simulation table");
}
QByteArray AnaNo(int i) {
    return EntryNo(Sys().AnaTbl, i, "analyser table");
}

namespace {

QByteArray BitPosRecord() {
    QFile f(Link().SysPath + QStringLiteral("bitpos.dat"));
    OpenForRead(f);
    const qint64 at = qint64(Sys().AmpType - 1) * BitPosRecLen;
    QByteArray rec;
    if (Sys().AmpType >= 1 && at < f.size() && f.seek(at))
        rec = f.read(BitPosRecLen);
    f.close();
    return rec;
}

int FieldOf(const QByteArray& rec, int field) {
    if (field < 1 || field > 7 || rec.size() < 3 * field)
        throw RunError(
            ErrPastEnd,
            QStringLiteral("Input past end of file: bitpos.dat type %1").arg(Sys().AmpType));
    const QByteArray text = rec.mid(3 * (field - 1), 3).trimmed();
    int bit = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break; // the leading number counts, as the files are read
        bit = bit * 10 + (c - '0');
    }
    if (bit > 30) // 2^31 does not fit the signed 32-bit word
        throw RunError(
            ErrOverflow,
            QStringLiteral("Overflow: bit %1 of bitpos.dat type %2").arg(bit).arg(Sys().AmpType));
    return bit;
}

QString Mask(std::initializer_list<int> fields) {
    const QByteArray rec = BitPosRecord();
    quint32 m = 0;
    for (int fld : fields)
        m |= 1u << FieldOf(rec, fld);
    return QString::number(m, 16).toUpper().rightJustified(8, u'0');
}

} // namespace

int BitPosField(int field) {
    return FieldOf(BitPosRecord(), field);
}

QString BitPosRead(int flag) {
    return flag == 0 ? Mask({1, 2, 3, 4}) : Mask({1, 2, 3, 5});
}
QString BitPosGet() {
    return Mask({1, 2, 3});
}

void AlarmRecClear(AlarmMsgRec& rec) {
    rec.Code = QByteArray(3, ' ');
    rec.LineCount = QByteArray(2, ' ');
    rec.DispNo = QByteArray(9, ' ');
    rec.Name = QByteArray(23, ' ');
    rec.Text = QByteArray(90, ' ');
    rec.LineEnd = QByteArray(2, ' ');
}

} // namespace sslink
