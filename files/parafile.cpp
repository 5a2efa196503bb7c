#include "files/parafile.h"

#include "link/checks.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/paradef.h"
#include "params/paramet.h"
#include "platform/filesave.h"

#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>
#include <utility>

namespace ssfiles {

namespace {

constexpr int kParafileStyle = 48;

struct ParafileField {
    int at, width;
};
constexpr ParafileField kNo{0, 3}, kName{3, 29}, kValue{32, 8}, kUnit{40, 15}, kRange{55, 13};

void ParafilePut(QByteArray& rec, ParafileField f, const QString& text) {
    // Latin-1 keeps one byte per character, so the widths hold.
    const QByteArray b = text.toLatin1().left(f.width);
    rec.replace(f.at, b.size(), b);
}

QString ParafileGet(const QByteArray& rec, ParafileField f) {
    QString s = QString::fromLatin1(rec.mid(f.at, f.width));
    int n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

QString Dotted(QString s) {
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s;
}

// `s` without its trailing blanks.
QString ParafileTrimmed(QString s) {
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

QString Cell(const QTableWidget& g, int row, int col) {
    const QTableWidgetItem* it = g.item(row, col);
    return it ? it->text() : QString();
}

// A parameter file holds one record per parameter, numbered in three
// characters: anything longer is no parameter file and is refused before it
// is read (a grid of millions of rows would never come back).
constexpr qint64 kMaxRecords = 1000;

} // namespace

bool ParaFileReadWhole(const QString& path, QByteArray& data) {
    const platform::FileResult r = platform::ReadWhole(path, kMaxRecords * kRecLen, data);
    if (r.Ok())
        return true;
    if (r.number == 7) // beyond the limit
        sslink::MsgShow(QStringLiteral("0234"), QStringLiteral("\r\n") + path, kParafileStyle);
    else
        sslink::FileErrorShow(r.number, r.text, path, kParafileStyle);
    return false;
}

QByteArray RecEncode(const ParaFileRec& r) {
    QByteArray rec(kRecLen, ' ');
    ParafilePut(rec, kNo, r.No);
    ParafilePut(rec, kName, r.Name);
    ParafilePut(rec, kValue, Dotted(r.Value));
    ParafilePut(rec, kUnit, r.Unit);
    ParafilePut(rec, kRange, Dotted(r.Range));
    rec[68] = '\r';
    rec[69] = '\n';
    return rec;
}

ParaFileRec RecDecode(const QByteArray& rec) {
    return {ParafileGet(rec, kNo), ParafileGet(rec, kName), ParafileGet(rec, kValue), ParafileGet(rec, kUnit), ParafileGet(rec, kRange)};
}

std::vector<ParaFileRec> RecSplit(const QByteArray& data) {
    std::vector<ParaFileRec> out;
    for (qsizetype at = 0; at + kRecLen <= data.size(); at += kRecLen)
        out.push_back(RecDecode(data.mid(at, kRecLen)));
    return out;
}

bool WholeRecords(const QByteArray& data) {
    if (data.size() % kRecLen != 0)
        return false;
    for (qsizetype at = 0; at < data.size(); at += kRecLen)
        if (data.at(at + 68) != '\r' || data.at(at + 69) != '\n')
            return false;
    return true;
}

bool RecordsRead(const QByteArray& data, const QString& path, std::vector<ParaFileRec>& recs) {
    recs.clear();
    if (!WholeRecords(data)) {
        sslink::MsgShow(QStringLiteral("0138"), QStringLiteral("\r\n") + path, kParafileStyle);
        return false;
    }
    recs = RecSplit(data);
    return true;
}

ParaPlaces PlacesOf(const std::vector<sslink::ParaDef>& defs) {
    ParaPlaces out;
    for (const sslink::ParaDef& d : defs) {
        bool ok = false;
        const int no = sslink::DefLeadingNo(d.Rec.DefNo).toInt(&ok);
        if (!ok || no < 0 || no >= kMaxRecords)
            continue;
        if (size_t(no) >= out.size())
            out.resize(size_t(no) + 1);
        out[size_t(no)] = {true, d.Names};
    }
    return out;
}

namespace {

// The parameter number a record carries: its number field, digits only.
int RecordNo(const QString& field) {
    const QString s = field.trimmed();
    bool ok = !s.isEmpty();
    for (const QChar c : s)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    return ok && s.size() <= 3 ? s.toInt() : -1;
}

// "No.0 to No.79": the numbers `places` defines, for a refusal's text.
QString PlacesSpan(const ParaPlaces& places) {
    int lo = -1, hi = -1;
    for (int p = 0; p < int(places.size()); ++p)
        if (places[size_t(p)].Defined) {
            if (lo < 0)
                lo = p;
            hi = p;
        }
    return lo < 0 ? QStringLiteral("none") : QStringLiteral("No.%1 to No.%2").arg(lo).arg(hi);
}

// The one parameter of `places` that a record named `name` belongs to; -1
// when no parameter or more than one has that name.
int PlaceNamed(const ParaPlaces& places, const QString& name) {
    int found = -1;
    for (int p = 0; p < int(places.size()); ++p)
        if (places[size_t(p)].Names.contains(name)) {
            if (found >= 0)
                return -1;
            found = p;
        }
    return found;
}

} // namespace

bool RecordsPlace(const std::vector<ParaFileRec>& recs, const ParaPlaces& places,
                  const QString& path, std::vector<int>& at) {
    at.assign(places.size(), -1);
    QString fault;
    for (size_t i = 0; i < recs.size() && fault.isEmpty(); ++i) {
        const ParaFileRec& r = recs[i];
        const int line = int(i) + 1;
        if (r.No.trimmed().isEmpty() && r.Value.trimmed().isEmpty() && r.Name.trimmed().isEmpty())
            continue;
        const int no = RecordNo(r.No);
        if (no < 0) {
            fault = QStringLiteral("Record %1: a parameter number (%2) expected, \"%3\" found")
                        .arg(line)
                        .arg(PlacesSpan(places), r.No.trimmed());
        } else if (size_t(no) >= places.size() || !places[size_t(no)].Defined) {
            fault = QStringLiteral("Record %1: a number of this amplifier's parameters (%2) "
                                   "expected, No.%3 found")
                        .arg(line)
                        .arg(PlacesSpan(places))
                        .arg(no);
        } else if (at[size_t(no)] >= 0) {
            fault = QStringLiteral("Record %1: No.%2 found again (record %3 carries it); "
                                   "each parameter's number expected once")
                        .arg(line)
                        .arg(no)
                        .arg(at[size_t(no)] + 1);
        } else if (const QString name = ParafileTrimmed(r.Name);
                   !name.isEmpty() && !places[size_t(no)].Names.contains(name)) {
            // A name that one other parameter has names the number the
            // record would carry were it renumbered; a file of another type
            // may share a name too, so no cause is claimed.
            const int named = PlaceNamed(places, name);
            if (named >= 0)
                fault = QStringLiteral("Record %1: No.%2 found with the name \"%3\" of No.%4; "
                                       "\"%5\" expected for No.%2")
                            .arg(line)
                            .arg(no)
                            .arg(name)
                            .arg(named)
                            .arg(places[size_t(no)].Names.value(0));
            else
                fault = QStringLiteral("Record %1: No.%2 found with the name \"%3\", \"%4\" "
                                       "expected (a file of another amplifier type)")
                            .arg(line)
                            .arg(no)
                            .arg(name, places[size_t(no)].Names.value(0));
        } else {
            at[size_t(no)] = int(i);
        }
    }
    if (fault.isEmpty())
        return true;
    at.clear();
    sslink::MsgShow(QStringLiteral("0250"), QStringLiteral("\r\n%1 (%2)").arg(fault, path),
                    kParafileStyle);
    return false;
}

bool RecordFits(const ParaFileRec& r) {
    const std::pair<QString, ParafileField> fields[] = {{r.No, kNo},
                                                {r.Name, kName},
                                                {Dotted(r.Value), kValue},
                                                {r.Unit, kUnit},
                                                {Dotted(r.Range), kRange}};
    for (const auto& [text, f] : fields)
        if (!sslink::FileFieldFits(text, f.width)) {
            sslink::FileTextRefused(text);
            return false;
        }
    return true;
}

bool ParaFileLoad(QWidget* form) {
    auto* w = qobject_cast<ssparams::paramet_frm*>(form);
    if (!w)
        return false;
    QByteArray data;
    // Read and checked whole first: an unreadable file, or one that is not
    // whole records, leaves the list as it was.
    const QString path = sslink::Sys().UserFilePath;
    std::vector<ParaFileRec> recs;
    if (!ParaFileReadWhole(path, data) || !RecordsRead(data, path, recs))
        return false;
    // Each record goes to the row of the number it carries, and the row
    // shows this amplifier's number, name, unit and range with the file's
    // value: a file's texts decide nothing of what is written, and a file
    // whose numbers or names are not this amplifier's is refused whole.
    std::vector<ssparams::ParaDef> defs;
    try {
        defs = w->ListDefs();
    } catch (const sslink::RunError& e) {
        sslink::MsgShow(QStringLiteral("0039"), QStringLiteral(" %1").arg(e.number()),
                        kParafileStyle);
        return false;
    }
    const ParaPlaces places = PlacesOf(defs);
    std::vector<int> at;
    if (!RecordsPlace(recs, places, path, at))
        return false;
    const int t = sslink::Sys().AmpType;
    QTableWidget& g = *w->Grid1;
    // The rows run to the highest number the file carries, or as far as
    // the amplifier's count last read when that is further.
    int params = w->ParaCount;
    for (int p = 0; p < int(at.size()); ++p)
        if (at[size_t(p)] >= 0)
            params = std::max(params, p + 1);
    const int rows = params == 0 ? 10 : params + 1;
    const int height = g.rowCount() > 1 ? g.rowHeight(1) : g.rowHeight(0);
    g.setRowCount(rows);
    for (int i = 1; i < rows; ++i) {
        const int p = i - 1;
        const ssparams::ParaDef* d = w->DefOf(defs, p);
        const int rec = p < int(at.size()) ? at[size_t(p)] : -1;
        QString cells[5];
        if (d)
            cells[0] = ssparams::ShownNo(t, d->Rec.DefNo);
        // A parameter without a value in the file shows its number alone,
        // as a read leaves a row without a value: nothing of it is written.
        if (d && rec >= 0 && !recs[size_t(rec)].Value.trimmed().isEmpty()) {
            QString value = recs[size_t(rec)].Value, range = ParafileTrimmed(d->Rec.DefRange);
            sslink::DotToLocal(value);
            sslink::DotToLocal(range);
            cells[1] = ParafileTrimmed(d->Rec.DefName);
            // A value is shown as the amplifier will show it, brought to its
            // parameter's places ("50" is "50.0" where the range has one).
            cells[2] = ssparams::ParaValueBrought(value, d);
            cells[3] = ParafileTrimmed(d->Rec.DefUnit);
            cells[4] = range;
        }
        // The window's own cells: rows beyond those it had get its
        // alignment too.
        for (int c = 0; c < 5; ++c)
            w->SetCell(i, c, cells[c]);
        g.setRowHeight(i, height);
    }
    w->ParaGridTop();
    return true;
}

bool SimParaLoad(QWidget* msimu) {
    if (!msimu)
        return false;
    QByteArray data;
    const QString path = sslink::Sys().UserFilePath;
    std::vector<ParaFileRec> recs;
    if (!ParaFileReadWhole(path, data) || !RecordsRead(data, path, recs))
        return false;
    // The gains are taken by their parameter numbers from records placed
    // by the numbers they carry, checked against the amplifier's
    // definitions before any box changes.
    std::vector<int> at;
    try {
        const int t = sslink::Sys().AmpType;
        const ParaPlaces places = PlacesOf(sslink::ParaDefChoose(
            t, sslink::ParaDefLoad(sslink::Link().SysPath + sslink::Sys().ParaDefFile),
            sslink::ListClass(t), sslink::Sys().CtrlModeLetter));
        if (!RecordsPlace(recs, places, path, at))
            return false;
    } catch (const sslink::RunError& e) {
        sslink::MsgShow(QStringLiteral("0039"), QStringLiteral(" %1").arg(e.number()),
                        kParafileStyle);
        return false;
    }
    const auto& tbl = sslink::Sys().SimTbl; // row n at index n
    // Rows 3..7 of the group: PG1, PG2, VG1, VG2, VIC.
    static const char* const boxes[] = {"Text1", "Text3", "Text2", "Text4", "Text5"};
    for (int k = 0; k < 5; ++k) {
        const size_t row = size_t(3 + k);
        if (row >= tbl.size() || tbl[row].No.isEmpty()) {
            sslink::MsgShow(QStringLiteral("0039"), QStringLiteral("9"),
                            kParafileStyle); // subscript out of range
            return false;
        }
        bool ok = false;
        const int no = tbl[row].No.trimmed().toInt(&ok, 10);
        auto* box = msimu->findChild<QLineEdit*>(QLatin1String(boxes[k]));
        if (!box)
            continue;
        // A parameter the file holds no record of leaves its box empty.
        const int rec = ok && no >= 0 && size_t(no) < at.size() ? at[size_t(no)] : -1;
        box->setText(rec >= 0 ? recs[size_t(rec)].Value : QString());
    }
    return true;
}

bool ParaFileSave(QWidget* form, QTableWidget& grid, int set) {
    int valueCol = 2, unitCol = 3, rangeCol = 4, first = 1, last = grid.rowCount() - 1;
    if (set >= 1 && set <= 8) {
        valueCol = set + 3;
        unitCol = 2;
        rangeCol = 3;
        first = 2;
        last = sslink::Sys().StaParaCount[size_t(set - 1)] + 1;
    } else if (set != 0) {
        return false;
    }
    if (Cell(grid, first, 1).isEmpty()) {
        // Nothing to save is no failure; nothing is written and the old
        // file stays as it was.
        sslink::MsgShow(QStringLiteral("0013"), QString(), kParafileStyle);
        return true;
    }
    QByteArray out;
    for (int row = first; row <= last; ++row) {
        ParaFileRec r;
        r.No = Cell(grid, row, 0);
        r.Value = Cell(grid, row, valueCol);
        if (!r.Value.trimmed().isEmpty()) {
            r.Name = Cell(grid, row, 1);
            r.Unit = Cell(grid, row, unitCol);
            r.Range = Cell(grid, row, rangeCol);
        }
        // A text is never cut or changed on its way to the file.
        if (!RecordFits(r))
            return false;
        out += RecEncode(r);
    }
    // The file is replaced whole: a longer old file keeps no stale tail of
    // records, and a failed save leaves it as it was.
    const QString path = sslink::Sys().UserFilePath;
    const platform::FileResult r = platform::SaveFile(path, out);
    const bool ok = r.Ok();
    if (!ok)
        sslink::FileFailureShow(r, kParafileStyle);
    if (form && form->objectName() != QLatin1String("parasta_frm"))
        if (auto* w = qobject_cast<ssparams::paramet_frm*>(form))
            w->ParaGridTop();
    return ok;
}

sslink::FormFileOps ParametFileOps() {
    sslink::FormFileOps ops;
    ops.Open = [](QWidget* form, const QString& path) {
        sslink::Sys().UserFilePath = path;
        return ParaFileLoad(form);
    };
    ops.Save = [](QWidget* form, const QString& path) {
        auto* w = qobject_cast<ssparams::paramet_frm*>(form);
        if (!w)
            return false;
        sslink::Sys().UserFilePath = path;
        return ParaFileSave(w, *w->Grid1, 0);
    };
    ops.Print = [](QWidget* form) { ParaPrint(form); };
    return ops;
}

sslink::FormFileOps MsimuFileOps() {
    sslink::FormFileOps ops;
    ops.Open = [](QWidget* form, const QString& path) {
        sslink::Sys().UserFilePath = path;
        return SimParaLoad(form);
    };
    return ops;
}

} // namespace ssfiles
