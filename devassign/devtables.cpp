/*
 * Holds the assignment's shared tables in one static object and fills them from fixed-width files.
 * Pin names come from the pin maps; on type 12 they are divided between base and extension tables
 * at a pin number taken from an extension list. Rows that no parameter carries are blanked
 * afterwards, which needs both the pin names and the parameter list in place. Device files are
 * handed back as records and leave the shared tables untouched.
 */
#include "devassign/devtables.h"

#include "link/cmdtable.h"
#include "link/disptext.h"
#include "link/runerror.h"
#include "link/settings.h"

#include <QFile>

#include <algorithm>

namespace devassign {

// Built at the first call and kept until the program ends; callers share the one object, so a
// change made through the reference is seen by the others.
DevState& Dev() {
    static DevState s;
    return s;
}

void DevState::ClearPins() {
    DiPinIfu.fill({});
    DoPinIfu.fill({});
    DiPinExt.fill({});
    DoPinExt.fill({});
}

int FuncDevNo(int n) {
    const QStringList& p = Dev().FuncDevPara;
    if (n < 1 || n >= p.size())
        return 0;
    return p[n].trimmed().toInt();
}

void FuncDevParaLoad(const QString& sysPath, int ampType, int modelVariant) {
    // Columns count from 1 and offsets from 0, so column 15 is read from offset 14, three
    // characters wide.
    const int col = ampType == 12 ? 8 : (modelVariant == 2 ? 22 : 15);
    QFile f(sysPath + QStringLiteral("ParaFuncDev.dat"));
    sslink::OpenForRead(f);
    // The blank first entry makes line n of the file entry n of the list.
    QStringList para{QString()};
    QByteArray line;
    while (sslink::ReadTextLine(f, line))
        para << QString::fromLatin1(line.mid(col - 1, 3)).trimmed();
    para << QString();
    Dev().FuncDevPara = para;
}

bool DevCmdRowLoad() {
    std::vector<QByteArray> rows;
    if (sslink::CmdGroupRead("21", DevCmdRows, sslink::CmdGroupReq::Rows(8), rows) != 0)
        return false; // the reader has said why
    // Checked before the shared table is replaced, so a failed load leaves the earlier rows in
    // place.
    if (rows.size() < 2)
        throw sslink::RunError(sslink::ErrBadFileFormat, QStringLiteral("command group 21"));
    Dev().DevCmdRow = rows;
    return true;
}

namespace {

constexpr int PinRecLen = 23;
constexpr int MacIdxRecLen = 14;
constexpr int ListRecLen = 31;
constexpr int ListMaxRecs = 5;

struct PinMapRec {
    QString name;
    int number = 0;
};

bool ReadAll(const QString& path, QByteArray& out) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    out = f.readAll();
    return true;
}

bool ReadPinMap(const QString& path, std::vector<PinMapRec>& recs) {
    QByteArray all;
    if (!ReadAll(path, all))
        return false;
    // Only whole records count: 50 bytes give two records of 23, and the last 4 bytes are ignored.
    for (int i = 0; (i + 1) * PinRecLen <= all.size(); ++i) {
        const QByteArray r = all.mid(i * PinRecLen, PinRecLen);
        const QByteArray no = r.mid(16, 3).trimmed();
        bool ok = false;
        const int n = no.toInt(&ok);
        QString name = QString::fromLatin1(r.left(16));
        while (name.endsWith(' '))
            name.chop(1);
        // A number field that does not parse is stored as 0 and the pin is kept.
        recs.push_back({name, ok ? n : 0});
    }
    return true;
}

// The pin number of the first extension-unit pin (the list's second
// record); -1 when the list cannot be read or is too long.
int SplitNumber(const QString& sysPath, const QString& macIdx, int ampType) {
    // Index records are numbered from 1 by amplifier type: type 12 takes bytes 154 to 167, so the
    // file needs at least 168 bytes.
    QByteArray idx;
    if (!ReadAll(sysPath + macIdx, idx) || (ampType)*MacIdxRecLen > idx.size())
        return -1;
    QString name =
        QString::fromLatin1(idx.mid((ampType - 1) * MacIdxRecLen, MacIdxRecLen)).trimmed();
    sslink::CutAtBlank(name);
    if (name.isEmpty())
        return -1;
    QByteArray list;
    if (!ReadAll(sysPath + name, list))
        return -1;
    // Rounds up, so a partial last record counts too: 32 bytes make two records.
    const int count = (list.size() + ListRecLen - 1) / ListRecLen;
    if (count > ListMaxRecs)
        return -1;
    // A list without a second record gives 0, which the caller accepts, unlike -1.
    if (count < 2)
        return 0;
    bool ok = false;
    const int n = list.mid(ListRecLen + 20, 3).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Copies names in file order. The first record whose number equals the split switches to the
// extension table at row 0, and every later record follows it there whatever its number, so the
// order of the map matters. Type 14 puts all names into the base table. Returns false as soon as a
// table is full.
template <size_t NB, size_t NE>
bool FillPins(const std::vector<PinMapRec>& recs, int ampType, int split, bool output,
              std::array<DevPinRec, NB>& base, std::array<DevPinRec, NE>& ext) {
    size_t row = 0;
    bool inExt = false;
    bool skipping = false; // output base pins from "CN1A-27" on
    for (const PinMapRec& r : recs) {
        if (ampType == 14) {
            if (row >= NB)
                return false;
            base[row++].PinName = r.name;
            continue;
        }
        if (!inExt && r.number != split) {
            QString cut = r.name;
            sslink::CutAtBlank(cut);
            // These two inputs take no row, so the pins after them move up.
            if (!output && (cut == QLatin1String("CN5-19") || cut == QLatin1String("CN5-20")))
                continue;
            // Once set, this drops each further base pin; the extension pins are still taken,
            // because the split is tested first.
            if (output && cut == QLatin1String("CN1A-27"))
                skipping = true;
            if (skipping)
                continue;
            if (row >= NB)
                return false;
            base[row++].PinName = r.name;
            continue;
        }
        if (!inExt) {
            inExt = true;
            row = 0;
        }
        if (row >= NE)
            return false;
        ext[row++].PinName = r.name;
    }
    return true;
}

} // namespace

QString PinMapsRead(const QString& sysPath, int ampType, const QString& dipMap,
                    const QString& dopMap) {
    DevState& d = Dev();
    int diSplit = -2, doSplit = -2;
    if (ampType == 12) {
        diSplit = SplitNumber(sysPath, QStringLiteral("dipmac.idx"), ampType);
        doSplit = SplitNumber(sysPath, QStringLiteral("dopmac.idx"), ampType);
        if (diSplit < 0 || doSplit < 0)
            return QStringLiteral("1");
    }
    std::vector<PinMapRec> di, dout;
    if (dipMap.isEmpty() || dopMap.isEmpty() || !ReadPinMap(sysPath + dipMap, di) ||
        !ReadPinMap(sysPath + dopMap, dout))
        return QStringLiteral("1");
    // The names go straight into the shared tables, so rows filled before an overflow stay filled
    // when "1" is returned.
    if (!FillPins(di, ampType, diSplit, false, d.DiPinIfu, d.DiPinExt) ||
        !FillPins(dout, ampType, doSplit, true, d.DoPinIfu, d.DoPinExt))
        return QStringLiteral("1");
    return QStringLiteral("0");
}

int CarriedPins(int ampType, bool input, bool ext) {
    const int first = ext ? (input ? 7 : 9) : (input ? 1 : 3);
    const int rows = ext ? (input ? DiExtRows : DoExtRows) : (input ? DiIfuRows : DoIfuRows);
    // The two entries are the first and last parameter of the block, both included: 5 and 12 give
    // 8 parameters, which is 8 pins on type 12 and 16 on type 14.
    const int params = FuncDevNo(first + 1) - FuncDevNo(first) + 1;
    const int pins = ampType == 14 ? 2 * params : params;
    // A last number well below the first would give a negative count, which becomes 0.
    return std::clamp(pins, 0, rows);
}

void DropUncarriedPins(int ampType) {
    DevState& d = Dev();
    // Clears only the name, since an empty name is what marks a row without a pin; the other
    // fields keep their values.
    auto drop = [](auto& table, int from) {
        for (size_t r = size_t(from); r < table.size(); ++r)
            table[r].PinName.clear();
    };
    drop(d.DiPinIfu, CarriedPins(ampType, true));
    drop(d.DoPinIfu, CarriedPins(ampType, false));
    if (ampType == 12) {
        drop(d.DiPinExt, CarriedPins(ampType, true, true));
        drop(d.DoPinExt, CarriedPins(ampType, false, true));
    }
}

std::vector<DevFileEntry> DevFileRead(const QString& path) {
    QFile f(path);
    sslink::OpenForRead(f);
    const QByteArray all = f.readAll();
    std::vector<DevFileEntry> out;
    auto rtrim = [](QString s) {
        while (s.endsWith(' '))
            s.chop(1);
        return s;
    };
    auto cut = [](const QByteArray& b) {
        QString s = QString::fromLatin1(b);
        return sslink::CutAtBlank(s);
    };
    for (int i = 0; (i + 1) * 51 <= all.size(); ++i) {
        const QByteArray r = all.mid(i * 51, 51);
        const QString head = QString::fromLatin1(r.left(38));
        // The first colon divides abbreviation from name, so later colons stay in the name.
        // Without a colon the whole 38 characters become the abbreviation and the name is empty.
        const int colon = head.indexOf(':');
        DevFileEntry e;
        e.dev.DevAbbr = colon < 0 ? head : head.left(colon);
        e.dev.DevName = rtrim(colon < 0 ? QString() : head.mid(colon + 1));
        e.dev.DevCode = rtrim(QString::fromLatin1(r.mid(38, 3)));
        e.dev.HiddenFlag = rtrim(QString::fromLatin1(r.mid(48, 1)));
        e.autoOn.AutoPara = cut(r.mid(41, 3));
        e.autoOn.BitNo = cut(r.mid(44, 3));
        e.autoOn.InitState = cut(r.mid(47, 1));
        // The current state starts out as the state given by the file.
        e.autoOn.AutoState = e.autoOn.InitState;
        out.push_back(e);
    }
    return out;
}

} // namespace devassign
