// The initial values of the assignment: the definition file of the type
// (type 12: the unit station's, type 14: the amplifier's own) records each
// assignment, automatic-ON and option parameter's initial value, name, unit
// and range. Nothing is sent to the amplifier.
#include "devassign/codec.h"
#include "devassign/pinwin.h"

#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QRadioButton>

namespace devassign {

namespace {

// Distance from one record to the next. At reads 69 bytes of fields and passes over the two behind
// them, so the record of parameter 3 starts at byte offset 213.
constexpr int kPininitDefRecLen = 71;

// One record cut by fixed columns. Name, unit and range stay undecoded bytes because Info hands
// them on as they are. The initial value keeps its blanks, so a digit is found by its position.
struct DefRec {
    QString number; // bytes 1-6, right-trimmed
    QByteArray name, unit, range;
    QString init; // bytes 64-69 as they stand
};

// Takes off trailing blanks only. Leading characters stay, so positions counted from the left
// still hold after trimming.
QString PininitRTrim(QString s) {
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

// Holds the whole definition file in memory, so At cuts records without going back to the disk.
// Each failure is thrown as a RunError, which GetInit and DevInit turn into message 0039.
class DefFile {
  public:
    explicit DefFile(const QString& name) {
        QFile f(sslink::Link().SysPath + name);
        if (!f.open(QIODevice::ReadOnly))
            throw sslink::RunError(53, QStringLiteral("File not found"));
        all_ = f.readAll();
    }
    // Record of parameter `no` (record no + 1).
    DefRec At(int no) const {
        // The product is formed in 64 bits so that a large number cannot overflow. The allowance
        // of 2 admits a last record without its two closing bytes: three records may take 211
        // bytes instead of 213.
        if (no < 0 || qint64(no + 1) * kPininitDefRecLen > all_.size() + 2)
            throw sslink::RunError(sslink::ErrBadFileFormat, QStringLiteral("definition record"));
        const QByteArray r = all_.mid(qsizetype(no) * kPininitDefRecLen, 69);
        if (r.size() < 69)
            throw sslink::RunError(sslink::ErrBadFileFormat, QStringLiteral("definition record"));
        DefRec d;
        d.number = PininitRTrim(QString::fromLatin1(r.left(6)));
        d.name = r.mid(6, 29);
        d.unit = r.mid(35, 15);
        d.range = r.mid(50, 13);
        d.init = QString::fromLatin1(r.mid(63, 6));
        return d;
    }
    // Turns the record's number field into a parameter number within the signed 16-bit range. A
    // blank or non-numeric field raises error 13 instead of passing as parameter 0.
    static int Number(const DefRec& d) {
        bool ok = false;
        const int n = d.number.trimmed().toInt(&ok);
        if (!ok || n < -32768 || n > 32767)
            throw sslink::RunError(13, QStringLiteral("Type mismatch"));
        return n;
    }

  private:
    QByteArray all_;
};

void Info(ParaInfoRec& to, const DefRec& d) {
    to.ParaName = d.name;
    to.ParaUnit = d.unit;
    to.ParaRange = d.range;
}

// Bounds-checked access: the index is computed from the parameter ranges in FuncDevNo, so a range
// too long for the table must end in a RunError and not in a write past the array.
template <size_t N> ParaInfoRec& InfoAt(std::array<ParaInfoRec, N>& t, int i) {
    if (i < 0 || size_t(i) >= N)
        throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("information table"));
    return t[size_t(i)];
}

// The same check for the pin tables. With type 14 the index runs twice as fast as the parameters:
// the parameter at offset 3 needs entries 6 and 7.
template <size_t N> DevPinRec& PinAt(std::array<DevPinRec, N>& t, int i) {
    if (i < 0 || size_t(i) >= N)
        throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("pin table"));
    return t[size_t(i)];
}

// Name of the first device whose code is `code`; the no-device entry's when
// none has it.
QString NameByCode(const std::vector<FuncDevRec>& list, const QString& code) {
    for (const FuncDevRec& f : list)
        if (f.DevCode == code)
            return f.DevName;
    // Entry 0 of a device list therefore has to be the no-device entry; an empty list yields an
    // empty name.
    return list.empty() ? QString() : list[0].DevName;
}

// Qt stacks override cursors, so each set needs exactly one restore. The destructor provides it on
// the early returns of DevInit as well as after an exception.
struct Hourglass {
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Loads the tables in Dev() from the definition file; of the window itself only the option buttons
// change. An error ends the loading with a message, and entries filled before it keep their new
// values.
void FUNCDEV2_frm::GetInit() {
    const sslink::SysState& s = sslink::Sys();
    DevState& d = Dev();
    try {
        if (s.AmpType == 12) {
            const DefFile f(s.ParaIdxFile);
            // Loads one pin range, whose first and last parameter stand in two neighbouring
            // FuncDevNo entries. It returns the number of parameters, which the caller uses as the
            // offset of the outputs behind the inputs in the shared information table.
            auto pins = [&](auto& table, int firstEntry, int direction, auto& info, int infoBase) {
                const std::vector<FuncDevRec>& list = direction == 1 ? d.InDevList : d.OutDevList;
                const int first = FuncDevNo(firstEntry), last = FuncDevNo(firstEntry + 1);
                for (int k = 0; k <= last - first; ++k) {
                    const DefRec r = f.At(first + k);
                    DevPinRec& p = PinAt(table, k);
                    p.ParaNo = DefFile::Number(r);
                    // The first character selects the slot and the third and fourth are the device
                    // code: "3007" gives slot digit "3" and code "07". The second character is
                    // used for neither.
                    p.SlotText = GetSlotNO(0, r.init.left(1), direction);
                    p.DevName = NameByCode(list, r.init.mid(2, 2));
                    p.ParaValue = PininitRTrim(r.init);
                    Info(InfoAt(info, infoBase + k), r);
                }
                return last - first + 1;
            };
            const int extIn = pins(d.DiPinExt, 7, 1, d.ExtParaInfo, 0);
            pins(d.DoPinExt, 9, 2, d.ExtParaInfo, extIn);
            const int firstAuto = FuncDevNo(5), lastAuto = FuncDevNo(6);
            for (int k = 0; k <= lastAuto - firstAuto; ++k) {
                const DefRec r = f.At(firstAuto + k);
                if (k >= int(d.AutoOnTbl.size()))
                    throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("automatic ON"));
                AutoOnRec& a = d.AutoOnTbl[size_t(k)];
                a.AutoParaNo = r.number;
                // The flags are taken from the fourth character backwards: "0110" gives "0", "1",
                // "1" for flags 0 to 2. AllautoRead uses the same order for values from the
                // amplifier.
                a.AutoFlag[0] = r.init.mid(3, 1);
                a.AutoFlag[1] = r.init.mid(2, 1);
                a.AutoFlag[2] = r.init.mid(1, 1);
                Info(InfoAt(d.AutoParaInfo, k), r);
            }
            const int baseIn = pins(d.DiPinIfu, 1, 1, d.IfuParaInfo, 0);
            pins(d.DoPinIfu, 3, 2, d.IfuParaInfo, baseIn);
        } else if (s.AmpType == 14) {
            const DefFile f(s.ParaDefFile);
            // The option parameter is the one directly before the first input parameter;
            // AllDevread counts on the same position.
            const DefRec opt = f.At(FuncDevNo(1) - 1);
            Option1[opt.init.mid(3, 1) == QLatin1String("1") ? 0 : 1]->setChecked(true);
            d.OptParaHead = opt.init.left(1);
            d.OptPara.ParaNo = DefFile::Number(opt);
            d.OptPara.ParaValue = PininitRTrim(opt.init);
            Info(d.OptParaInfo, opt);
            // Each type-14 parameter holds two pins: characters 3-4 belong to the even row,
            // characters 1-2 to the odd one. "0512" at k = 3 puts code "12" in row 6 and "05" in
            // row 7, both with the same parameter number.
            auto pairs = [&](auto& table, int firstEntry, const std::vector<FuncDevRec>& list,
                             int infoBase, bool twice) {
                const int first = FuncDevNo(firstEntry), last = FuncDevNo(firstEntry + 1);
                for (int k = 0; k <= last - first; ++k) {
                    const DefRec r = f.At(first + k);
                    const QString v = PininitRTrim(r.init);
                    for (int half = 0; half < 2; ++half) {
                        DevPinRec& p = PinAt(table, 2 * k + half);
                        const QString code = half == 0 ? v.mid(2, 2) : v.mid(0, 2);
                        p.ParaNo = DefFile::Number(r);
                        p.DevName = NameByCode(list, code);
                        p.ParaValue = code;
                    }
                    // Inputs get one information entry for each pin, outputs one for each
                    // parameter, so the two sides are indexed differently.
                    if (twice) {
                        Info(InfoAt(d.IfuParaInfo, infoBase + 2 * k), r);
                        Info(InfoAt(d.IfuParaInfo, infoBase + 2 * k + 1), r);
                    } else {
                        Info(InfoAt(d.IfuParaInfo, infoBase + k), r);
                    }
                }
                return last - first + 1;
            };
            const int n = pairs(d.DiPinIfu, 1, d.InDevList, 0, true);
            const int firstAuto = FuncDevNo(5), lastAuto = FuncDevNo(6);
            // Inputs fill entries 0 to 2n-1, entry 2n is passed over, and automatic ON starts at
            // 2n+1. With n = 20 and two automatic-ON parameters these take 41 and 42, and the
            // outputs start at 43.
            for (int k = 0; k <= lastAuto - firstAuto; ++k)
                Info(InfoAt(d.IfuParaInfo, 2 * n + 1 + k), f.At(firstAuto + k));
            pairs(d.DoPinIfu, 3, d.OutDevList, 2 * n + 1 + (lastAuto - firstAuto + 1), false);
        }
        d.DevBlankText = {DevText.value(14), DevText.value(15)};
    } catch (const sslink::RunError& e) {
        sslink::MsgShow("0039", QString::number(e.number()), 48);
    }
}

// With firstflg 0 only the device lists are refreshed. Otherwise type 14 reloads its tables
// through GetInit and shows them, while type 12 writes the initial values into the rows of the
// current unit only. Other types end after ClearDsp.
void FUNCDEV2_frm::DevInit(int firstflg) {
    const sslink::SysState& s = sslink::Sys();
    DevState& d = Dev();
    Hourglass hg;
    try {
        ClearDsp();
        if (firstflg == 0) {
            // The palette loaded the lists from the same files; only their
            // codes, names and abbreviations are taken again.
            auto refresh = [](std::vector<FuncDevRec>& list, const QString& file) {
                const std::vector<DevFileEntry> e = DevFileRead(sslink::Link().SysPath + file);
                // Entries are matched by position, not by code, and the shorter side ends the
                // loop; the list never changes its length here.
                for (size_t i = 0; i < list.size() && i < e.size(); ++i) {
                    list[i].DevCode = e[i].dev.DevCode;
                    list[i].DevName = e[i].dev.DevName;
                    list[i].DevAbbr = e[i].dev.DevAbbr;
                }
            };
            refresh(d.InDevList, s.FuncDevIFile);
            refresh(d.OutDevList, s.FuncDevOFile);
            return;
        }
        if (s.AmpType == 14) {
            // GetInit handles its own errors, so DataDsp runs even when the file could not be
            // read.
            GetInit();
            DataDsp();
            return;
        }
        if (s.AmpType != 12)
            return;
        const DefFile f(s.ParaIdxFile);
        const int inFirst = FuncDevNo(CurUnit == 0 ? 1 : 7), inLast = FuncDevNo(CurUnit == 0 ? 2 : 8);
        const int outFirst = FuncDevNo(CurUnit == 0 ? 3 : 9), outLast = FuncDevNo(CurUnit == 0 ? 4 : 10);
        const int inRows = CurUnit == 0 ? DiIfuRows : DiExtRows;
        const int outRows = CurUnit == 0 ? DoIfuRows : DoExtRows;
        auto fill = [&](int direction, int row, const QString& init) {
            const QString v = PininitRTrim(init);
            const QString slot = GetSlotNO(0, v.left(1), direction);
            const QString code = v.mid(2, 2);
            QString text;
            // Code "00" shows the no-device text directly. A code that no list entry matches
            // leaves the device text empty.
            if (code == QLatin1String("00")) {
                text = DevText.value(14);
            } else {
                for (const FuncDevRec& e : direction == 1 ? d.InDevList : d.OutDevList)
                    if (PackKey(e.DevCode) == code) {
                        text = e.DevName.trimmed();
                        break;
                    }
            }
            Cell(direction, 1, row)->setText(slot);
            Cell(direction, 2, row)->setText(text);
            // Comes after both labels are set, the same order as in DragDrop; the device name is
            // not passed along.
            SetDevData(direction, row, slot);
        };
        // A parameter is an output when it lies in the unit's own output
        // range, whatever the numbers of the other unit.
        for (int p = inFirst; p <= inLast; ++p) {
            // Tested before Cell is asked for the row. Rows filled before the error keep their new
            // contents.
            if (p - inFirst >= inRows)
                throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("pin rows"));
            fill(1, p - inFirst, f.At(p).init);
        }
        for (int p = outFirst; p <= outLast; ++p) {
            if (p - outFirst >= outRows)
                throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("pin rows"));
            fill(2, p - outFirst, f.At(p).init);
        }
    } catch (const sslink::RunError& e) {
        sslink::MsgShow("0039", QString::number(e.number()), 48);
    }
}

} // namespace devassign
