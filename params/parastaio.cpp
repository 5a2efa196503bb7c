// The multi-station window's traffic: reading one or all station columns,
// comparing a column with its station, and writing a cell, a column or all
// columns. Every request names the station of the column it works on.
#include "link/checks.h"
#include "link/dataitem.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/sigbits.h"
#include "link/stations.h"
#include "params/paraint.h"
#include "params/paramet.h"
#include "params/parasta.h"
#include "params/pararules.h"

#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>

namespace ssparams {

using sslink::Sys;

namespace {

constexpr int ParastaioStyleQuestion = 33; // question, OK and Cancel
constexpr int StyleInfo = 64;     // information, OK
// The limit is applied twice: RdPara() refuses a reported count above it, and StaDefTexts() sizes
// its table by it, so number 255 is the last one either can handle.
constexpr int MaxParams = 256;    // parameter numbers travel as two hexadecimal digits

// Strips spaces at the right end only. Definition fields and cells are trimmed with it before they
// are shown, compared or checked, so padding does not count as part of a value.
QString ParastaioTrimRight(QString s) {
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

// "No.05 " and the like, for the lists the messages name.
QString ListEntry(const QString& heading, int n) {
    // Pads to two digits and ends in a space, so entries can be strung together: 5 gives "05 ",
    // while 120 keeps its three digits.
    return heading + QStringLiteral("%1 ").arg(n, 2, 10, QLatin1Char('0'));
}

// The parameter that holds the parameter-block setting, as this window
// checks it before a column write; -1: the type has none.
int StaBlockParaNo(int ampType) {
    // The result is a decimal parameter number. WtPara() turns it into the two hexadecimal digits
    // of a request, so 40 goes out as "28".
    switch (ampType) {
    case 11:
    case 13:
        return 40;
    case 10:
    case 12:
    case 15:
        return 19;
    default:
        return -1;
    }
}

} // namespace

// OpStation must already name the column's station. ReplyStation is set with every request sent
// here, so that it matches the station just addressed.
void parasta_frm::SendTo(const QByteArray& cmd, const QByteArray& data) {
    sslink::SendCmdTo(OpStation, cmd, data);
    Sys().ReplyStation = OpStation;
}

// Takes the reply to the last SendTo(). It returns true only for a reply that passes the station
// check and has at least the wanted length, with the window still open; until then the caller's
// buffer is left as it was. The window can go away during the wait, which is why self is tested
// before any member is touched.
bool parasta_frm::RecvFrom(int length, QByteArray& reply) {
    QPointer<parasta_frm> self(this);
    const QByteArray r = sslink::RecvReply(length);
    if (!self)
        return false;
    if (sslink::ChkReply(QString::fromLatin1(OpStation), r) != 0)
        return false;
    if (!self || Closing || r.size() < length)
        return false;
    reply = r;
    return true;
}

// Reads one parameter with a request and a 13-byte reply. The three outputs are filled only on
// success, so a caller must not use them after false. The raw format and digits are handed back
// beside the decoded text because the range check and the write field are built from them.
bool parasta_frm::PrDataget(const QByteArray& cmd, const QByteArray& data, QString& text,
                            QByteArray& format, QByteArray& digits) {
    SendTo(cmd, data);
    QByteArray r;
    if (!RecvFrom(13, r))
        return false;
    // Bytes 2 and 3 hold the format, bytes 4 to 9 the six value digits.
    format = r.mid(2, 2);
    digits = r.mid(4, 6);
    text = sslink::DataDecode(format + digits, sslink::F1Rule::HexBit0);
    return true;
}

// ---- reading ------------------------------------------------------------------

bool parasta_frm::RdPara(int k) {
    // Works in two stages: it first collects all values from the station, then fills the grid, so
    // a link failure half way leaves no mixed column. k counts stations from 1: station 1 is
    // column 4 and entry 0 of the per-station lists. The caller must have selected the station, as
    // the requests go to OpStation.
    QPointer<parasta_frm> self(this);
    const int c = k + 3;
    // Dropped before the first request, so the column's file path stays cleared even when the read
    // fails.
    Sys().StaFilePath[size_t(k - 1)].clear();
    SendTo(Cmd(2), DataNo(2));
    QByteArray r;
    if (!RecvFrom(9, r))
        return false;
    // The count comes as four hexadecimal digits and is checked before use, since it sets the loop
    // and the grid size: "0100" is 256 and passes, "0101" is 257 and raises the overflow error.
    const QByteArray countHex = r.mid(2, 4);
    if (!sslink::IsHexDigits(countHex) || countHex.toInt(nullptr, 16) > MaxParams)
        throw sslink::RunError(sslink::ErrOverflow, QStringLiteral("Overflow"));
    const int n = countHex.toInt(nullptr, 16);
    Sys().StaParaCount[size_t(k - 1)] = n;
    bool ok = false;
    const int first = QString::fromLatin1(DataNo(3)).toInt(&ok);
    if (!ok)
        throw sslink::RunError(13, QStringLiteral("Type mismatch"));
    const std::vector<ParaDef> defs = StaDefs();

    struct Value {
        QString text;
        QByteArray format;
    };
    std::vector<Value> values;
    // n is one past the last parameter number, not the number of values: with first 1 and n 20 the
    // loop reads 1 to 19. Definitions are counted from first, so defs[0] belongs to parameter
    // first, and the loop also ends when they run out.
    for (int p = first; p < n && p - first < int(defs.size()); ++p) {
        Value v;
        QByteArray digits;
        if (!PrDataget(Cmd(3), sslink::Hex2(p).toLatin1(), v.text, v.format, digits))
            return false; // the grid is not touched
        const QString range = ParastaioTrimRight(defs[size_t(p - first)].Rec.DefRange);
        // A value outside its definition's range is replaced by dashes. The write paths pass over
        // cells beginning with "---", so such a value is not sent back to a station.
        if (!RangeOff && sslink::ParaToHex(v.format + digits, range) == 1)
            v.text = QStringLiteral("----");
        values.push_back(v);
    }
    if (!self || Closing)
        return false;
    // The grid is about to need more rows than it has, so the name columns have to be filled
    // again.
    if (Rows() < n + 2)
        FixFilled = 0;
    // Rows are set only when this station's count reaches MaxCount(); a station with a smaller
    // count leaves the row count alone.
    if (n >= MaxCount())
        SetRowCount(n + 2);
    for (size_t i = 0; i < values.size(); ++i) {
        const ParaDefRec& d = defs[i].Rec;
        const int row = first + int(i) + FirstRow;
        // Bit 8 of the display type marks a read-only parameter. Its row gets the number but an
        // empty value cell, and WtPara() skips empty cells.
        if (TypeBits(values[i].format[0]) & 8) {
            SetCell(row, 0, ParastaioTrimRight(d.DefNo));
            SetCell(row, c, QString());
            continue;
        }
        // A row a column read before left without its name (a read-only
        // parameter there) gets it from the first column that shows a value.
        if (!FixFilled || Cell(row, 1).isEmpty()) {
            QString range = ParastaioTrimRight(d.DefRange);
            // Only the copy for display is localized; the range check above used the text as the
            // definition holds it.
            sslink::DotToLocal(range);
            SetCell(row, 0, ParastaioTrimRight(d.DefNo));
            SetCell(row, 1, ParastaioTrimRight(d.DefName));
            SetCell(row, 2, ParastaioTrimRight(d.DefUnit));
            SetCell(row, 3, range);
        }
        SetCell(row, c, values[i].text);
    }
    sslink::FocusIfInFront(Text11);
    // Columns read later reuse the names, units and ranges, apart from rows still without a name.
    FixFilled = 1;
    return true;
}

// Empties the column first, then selects its station and reads it, so a read that fails leaves an
// empty column instead of old values. Busy stays set for the whole run, and every exit after it is
// set goes through end(), which clears it if the window still exists.
void parasta_frm::RdPrOne() {
    QPointer<parasta_frm> self(this);
    Hourglass hg;
    Busy = 1;
    OpStation = "-1";
    // The current cell may lie in the name columns, so the column is pulled into the station range
    // before it is used as an index.
    const int c = std::clamp(Col(), FirstStaCol, LastStaCol);
    const int k = c - 3;
    for (int r = FirstRow; r < Rows(); ++r)
        SetCell(r, c, QString());
    Sys().StaParaCount[size_t(c - 4)] = 0;
    auto end = [&] {
        hg.Done();
        if (self)
            Busy = 0;
    };
    if (!SetDruName() || !self)
        return end();
    IniDirName();
    if (!Connected(c)) {
        // The hourglass is ended before the message opens. end() calls Done() again on this path,
        // so Done() has to stay repeatable.
        hg.Done();
        sslink::MsgShow("0136", ColName(k), StyleOk);
        return end();
    }
    if (SelectStation(c)) {
        // The result is not needed here: the selection and the scroll position are restored
        // whether or not the column was filled.
        RdPara(k);
        if (!self || Closing)
            return end();
    }
    sslink::StaFixSelect();
    SetTopRow(FirstRow);
    SetCurrent(FirstRow, c);
    end();
}

// Reads the connected columns one after another. A column that is not connected, cannot be
// selected or fails to read does not stop the rest; the unconnected ones are gathered and named in
// one message at the end.
void parasta_frm::RdPrAll() {
    QPointer<parasta_frm> self(this);
    const int t = Sys().AmpType;
    if (t == 12 || t == 13) {
        if (sslink::MsgShow(t == 12 ? "0189" : "0145", QString(), ParastaioStyleQuestion) != 1 || !self)
            return;
    }
    Hourglass hg;
    Busy = 1;
    auto end = [&] {
        hg.Done();
        if (self)
            Busy = 0;
    };
    sslink::StaGridClear(*MSFlexGrid1, Text(31));
    for (int c = FirstStaCol; c <= LastStaCol; ++c)
        RefreshHeader(c);
    IniDirName();
    if (!SetDruName() || !self)
        return end();
    QString missing;
    int firstRead = -1;
    for (int c = FirstStaCol; c < MSFlexGrid1->columnCount(); ++c) {
        if (!Connected(c)) {
            missing += QStringLiteral("\r\n") + ColName(c - 3);
            continue;
        }
        // Reset for each column, so that the address of the station before is not carried over
        // when the selection fails.
        OpStation = "-1";
        if (!SelectStation(c))
            continue;
        const bool read = RdPara(c - 3);
        if (!self || Closing)
            return end();
        if (read && firstRead < 0)
            firstRead = c;
        // Brings the column just read into view when it lies outside the visible station columns.
        if (c < leftCol_ || c >= leftCol_ + VisibleStaCols)
            SetLeftCol(c);
    }
    if (firstRead >= 0) {
        sslink::StaFixSelect();
        SetTopRow(FirstRow);
        SetCurrent(FirstRow, firstRead);
        // Two scroll positions are used: a first read column of 9 scrolls to 8, one of 6 scrolls
        // to 4.
        if (firstRead < leftCol_ || firstRead >= leftCol_ + VisibleStaCols)
            SetLeftCol(firstRead >= 8 ? 8 : 4);
    }
    hg.Done();
    if (!missing.isEmpty())
        sslink::MsgShow("0136", missing, StyleOk);
    end();
}

// ---- comparing -----------------------------------------------------------------

void parasta_frm::PrCmp(int col) {
    QPointer<parasta_frm> self(this);
    if (Cell(FirstRow, col).isEmpty() || Cell(FirstRow, 0).isEmpty()) {
        sslink::MsgShow("0011", QString(), StyleOk);
        return;
    }
    Hourglass hg;
    const int first = QString::fromLatin1(DataNo(3)).toInt();
    QString diff;
    // With the n + 2 rows RdPara() sets, Rows() - 3 is n - 1, the last number it reads: 102 rows
    // give 99.
    for (int p = first; p <= Rows() - 3; ++p) {
        QString shown;
        QByteArray format, digits;
        if (!PrDataget(Cmd(3), sslink::Hex2(p).toLatin1(), shown, format, digits))
            return;
        const QString cell = ParastaioTrimRight(Cell(p + FirstRow, col));
        // Mask 12 is bits 8 and 4, so only display types 0 to 3 are compared. A dashed cell holds
        // no value to compare.
        if ((TypeBits(format[0]) & 12) != 0 || cell.startsWith(QLatin1String("---")))
            continue;
        if (shown != cell)
            diff += ListEntry(Text(5), p);
    }
    hg.Done();
    if (!diff.isEmpty())
        sslink::MsgShow("0010", Cell(1, col) + QStringLiteral(": ") + diff, StyleOk);
    else
        sslink::MsgShow("0020", QString(), StyleOk);
}

// ---- writing ---------------------------------------------------------------------

std::vector<ParaDef> parasta_frm::StaDefs() const {
    const int t = Sys().AmpType;
    return ParaDefChoose(t, ParaDefLoad(sslink::Link().SysPath + Sys().ParaDefFile), ListClass(t),
                         Sys().CtrlModeLetter);
}

// Definitions are found relative to the first parameter number, DataNo(3). The result can be null
// for a number without a definition, so a caller has to test it before use.
const ParaDef* parasta_frm::StaDefOf(const std::vector<ParaDef>& defs, int paraNo) const {
    return ParaDefOf(defs, QString::fromLatin1(DataNo(3)).toInt(), paraNo);
}

// The table is indexed by parameter number and has 256 entries whatever the type; numbers without
// a definition keep an empty entry. The range text is localized for display, while the copied
// definition keeps its own form.
std::vector<ssfiles::StaDefText> parasta_frm::StaDefTexts() {
    const std::vector<ParaDef> defs = StaDefs();
    std::vector<ssfiles::StaDefText> out(static_cast<size_t>(MaxParams));
    for (int p = 0; p < MaxParams; ++p) {
        if (const ParaDef* d = StaDefOf(defs, p)) {
            QString range = ParastaioTrimRight(d->Rec.DefRange);
            sslink::DotToLocal(range);
            out[size_t(p)] = {ParastaioTrimRight(d->Rec.DefUnit), range,
                              ParastaioTrimRight(d->Rec.DefNo), ParastaioTrimRight(d->Rec.DefName),
                              *d};
        }
    }
    return out;
}

// The two station lists are indexed differently: for column 4, k is 1, which picks UnitStaList[1]
// for type 12 but AxisStaNo[0] for the others. An index outside its list leaves the station number
// empty.
QString parasta_frm::WhereLines(int col) {
    const int t = Sys().AmpType;
    const int k = col - 3;
    QString staNo;
    if (t == 12 && k >= 0 && size_t(k) < Sys().UnitStaList.size())
        staNo = Sys().UnitStaList[size_t(k)];
    else if (t != 12 && k >= 1 && size_t(k - 1) < Sys().AxisStaNo.size())
        staNo = Sys().AxisStaNo[size_t(k - 1)];
    return ParaWhereLines(staNo.trimmed(), k >= 1 && k <= 8 ? StaFilePath(k) : QString());
}

// Writes one cell. 1 means stop: the link failed or the value was refused with a message. 0 means
// go on, which includes a dashed or read-only parameter that was not sent, so the caller must look
// at sent_ to tell a write from a skip. The parameter is read first because its current format
// decides how the value is encoded.
int parasta_frm::WtParaSel(char mode, int row, int col, const std::vector<ParaDef>& defs) {
    sent_ = false;
    const QString value = Cell(row, col);
    if (value.startsWith(QLatin1String("---")))
        return 0;
    QString shown;
    QByteArray format, digits;
    if (!PrDataget(Cmd(3), sslink::Hex2(row - FirstRow).toLatin1(), shown, format, digits))
        return 1;
    if (TypeBits(format[0]) & 8)
        return 0;
    // Text that does not fit the parameter, or a value the amplifier's
    // definition of it refuses (from a station set's file, say), never goes
    // into a frame.
    const QByteArray field = ParaWriteField(row - FirstRow, mode, value, format);
    const QString trimmed = ParastaioTrimRight(value);
    QString why =
        ParaValueRefusal(trimmed, StaDefOf(defs, row - FirstRow), RangeOff, format, shown);
    // The definition's reason comes first; the general one is used only when the definition has no
    // objection but no field could be built.
    if (why.isEmpty() && field.isEmpty())
        why = QStringLiteral("it does not fit the amplifier's value field");
    if (!why.isEmpty()) {
        sslink::MsgShow("0239",
                        QStringLiteral("\r\n") +
                            ParaRefusalLine(Text(5), row - FirstRow, trimmed, why) +
                            WhereLines(col),
                        StyleOk);
        return 1;
    }
    // Set before the request goes out, so it stays true when the acknowledgement fails to come.
    sent_ = true;
    SendTo(Cmd(5), field);
    QByteArray r;
    return RecvFrom(5, r) ? 0 : 1;
}

// Writes a column in this order: busy signal, block setting, then row by row. A row that is
// written costs four exchanges: a read for the refusal check, the read inside WtParaSel(), the
// write and the read-back. Stopped means a failure or a failed precondition, Refused that the user
// declined, Partial that the account holds something to report.
parasta_frm::WriteEnd parasta_frm::WtPara(int col) {
    QPointer<parasta_frm> self(this);
    const int t = Sys().AmpType;
    const int k = col - 3;
    MSFlexGrid1->setCurrentCell(std::max(FirstRow, Row()), col, QItemSelectionModel::NoUpdate);
    if (Cell(FirstRow, 0).isEmpty()) {
        sslink::MsgShow("0009", QString(), StyleOk);
        return WriteEnd::Stopped;
    }
    // SigRead() is given no station, unlike SendTo(), so ActStation is set to this column's before
    // the call.
    Sys().ActStation = QString::fromLatin1(OpStation);
    if (t == 12 || t == 13)
        WriteRefused = 0;
    const QString busy = sslink::SigRead(Cmd(4), DataNo(4), 13);
    if (!self || Closing || busy.isEmpty())
        return WriteEnd::Stopped;
    if (busy == QLatin1String("1") &&
        sslink::MsgShow("0200", QStringLiteral("\r\n") + ColName(k), StyleOkCancel) != 1) {
        if (self && (t == 12 || t == 13))
            WriteRefused = 1;
        // Only the user's Cancel ends here; an empty signal above counts as a failed read and
        // gives Stopped.
        return WriteEnd::Refused;
    }
    if (!self)
        return WriteEnd::Stopped;
    // A type without a block parameter has nothing to check the column's
    // block setting against.
    if (const int block = StaBlockParaNo(t); block >= 0) {
        if (ParaVerify(OpStation, this, *MSFlexGrid1, sslink::Hex2(block).toLatin1(), col, Cmd(3),
                       FirstRow) != 1 ||
            !self || Closing)
            return WriteEnd::Stopped;
    }
    const std::vector<ParaDef> defs = StaDefs();
    // One account for the column: what went out, what was not sent and
    // why, what the station does not hold as it was sent.
    ParaWriteAccount account;
    for (int r = FirstRow; r < Rows(); ++r) {
        const QString cell = ParastaioTrimRight(Cell(r, col));
        if (cell.isEmpty() || cell.startsWith(QLatin1String("---")))
            continue;
        QString shown;
        QByteArray format, digits;
        if (!PrDataget(Cmd(3), sslink::Hex2(r - FirstRow).toLatin1(), shown, format, digits))
            return WriteEnd::Stopped;
        const ParaDef* def = StaDefOf(defs, r - FirstRow);
        const QString why = ParaValueRefusal(cell, def, RangeOff, format, shown);
        if (!self)
            return WriteEnd::Stopped;
        // Refusals are collected here because WtParaSel() would show a message and return 1 for
        // the same value, which would end the whole column.
        if (!why.isEmpty()) {
            account.Refused << ParaRefusalLine(Text(5), r - FirstRow, cell, why);
            continue;
        }
        if (WtParaSel('0', r, col, defs) == 1)
            return WriteEnd::Stopped;
        // Empty and dashed cells were skipped above, so a 0 with sent_ false here means the
        // parameter is read-only.
        const bool sent = sent_;
        if (!PrDataget(Cmd(3), sslink::Hex2(r - FirstRow).toLatin1(), shown, format, digits))
            return WriteEnd::Stopped;
        const bool held = ParaSameValue(cell, shown, def);
        if (sent) {
            ++account.Written;
            // Such a parameter counts as written and as not held: it went out, but the station
            // reads back another value.
            if (!held)
                account.NotHeld += ListEntry(Text(5), r - FirstRow);
        } else if (!held) {
            // A read-only parameter that already has the cell's value is passed over silently;
            // only a difference is reported.
            account.Refused << ParaRefusalLine(Text(5), r - FirstRow, cell,
                                               QStringLiteral("the parameter is read-only"));
        }
    }
    // When the window is gone the value returned has no meaning, so callers test self before using
    // it.
    if (account.All() || !self)
        return WriteEnd::Written;
    sslink::MsgShow("0240", account.Text(WhereLines(col)), StyleOk);
    return WriteEnd::Partial;
}

// Decides without any traffic whether a write is pointless. The first column with a writable
// value, or with nothing refused, ends the check with false; true means that all columns hold only
// refusals, and the message has then been shown. cols must not be empty, which WtPrAll() makes
// sure of.
bool parasta_frm::NothingToWrite(const std::vector<int>& cols) {
    const std::vector<ParaDef> defs = StaDefs();
    QString refused;
    for (const int c : cols) {
        const ParaWritable w = ParaWritableOf(
            Rows() - FirstRow, [&](int n) { return Cell(n + FirstRow, c); },
            [&](int n) { return StaDefOf(defs, n); }, RangeOff, Text(5), true);
        if (w.Takes > 0 || w.Refused.isEmpty())
            return false;
        refused += QStringLiteral("\r\n") + w.Refused.join(QStringLiteral("\r\n")) + WhereLines(c);
    }
    sslink::MsgShow("0241", refused, StyleOk);
    return true;
}

// The local check and the confirmation come before the station is selected, so giving up at either
// sends nothing. WtPara() shows its own messages for a partial write, which leaves only the full
// success to report here.
void parasta_frm::WtPrOne() {
    QPointer<parasta_frm> self(this);
    OpStation = "-1";
    const int t = Sys().AmpType;
    const int c = std::clamp(Col(), FirstStaCol, LastStaCol);
    if (NothingToWrite({c}))
        return;
    if ((t == 12 || t == 13) &&
        sslink::MsgShow(t == 12 ? "0188" : "0133", QString(), ParastaioStyleQuestion) != 1)
        return;
    if (!self)
        return;
    Hourglass hg;
    Busy = 1;
    auto end = [&] {
        hg.Done();
        if (self)
            Busy = 0;
    };
    if (!SetDruName() || !self)
        return end();
    if (!Connected(c)) {
        hg.Done();
        sslink::MsgShow("0134", QString(), StyleInfo);
        return end();
    }
    if (!SelectStation(c))
        return end();
    const WriteEnd how = WtPara(c);
    if (!self || Closing)
        return end();
    sslink::StaFixSelect();
    hg.Done();
    // Only a column written whole is reported as written.
    if (how == WriteEnd::Written)
        sslink::MsgShow("0021", QString(), StyleInfo);
    end();
}

void parasta_frm::WtPrAll() {
    QPointer<parasta_frm> self(this);
    const int t = Sys().AmpType;
    std::vector<int> cols;
    // A column counts as filled when its first parameter row has text.
    for (int c = FirstStaCol; c <= LastStaCol; ++c)
        if (!Cell(FirstRow, c).isEmpty())
            cols.push_back(c);
    if (cols.empty() || NothingToWrite(cols))
        return;
    if ((t == 12 || t == 13) &&
        sslink::MsgShow(t == 12 ? "0190" : "0140", QString(), ParastaioStyleQuestion) != 1)
        return;
    if (!self)
        return;
    Hourglass hg;
    Busy = 1;
    auto end = [&] {
        hg.Done();
        if (self)
            Busy = 0;
    };
    if (!SetDruName() || !self)
        return end();
    QString written, notWritten;
    for (int c = FirstStaCol; c < MSFlexGrid1->columnCount(); ++c) {
        if (Cell(FirstRow, c).isEmpty())
            continue;
        const QString entry = QStringLiteral("\r\n") + ColName(c - 3);
        if (!Connected(c)) {
            notWritten += entry;
            continue;
        }
        OpStation = "-1";
        // Starts as Stopped, so a station that cannot be selected ends up in the list of columns
        // not written.
        WriteEnd how = WriteEnd::Stopped;
        if (SelectStation(c))
            how = WtPara(c);
        if (!self || Closing)
            return end();
        // A column whose write stopped part way is not written.
        (how == WriteEnd::Written ? written : notWritten) += entry;
    }
    sslink::StaFixSelect();
    hg.Done();
    // Plain success names no columns. Otherwise the columns not written are named first, then the
    // ones that were.
    if (notWritten.isEmpty()) {
        sslink::MsgShow("0021", QString(), StyleInfo);
    } else {
        sslink::MsgShow("0135", notWritten, StyleOk);
        if (!written.isEmpty())
            sslink::MsgShow("0021", written, StyleOk);
    }
    end();
}

// Writes the current cell, reads it back and compares. When the station holds another value the
// cell is corrected, so it does not go on showing something that was not stored.
void parasta_frm::WtPrSel() {
    QPointer<parasta_frm> self(this);
    OpStation = "-1";
    const int row = Row(), col = Col();
    if (row < FirstRow || col < FirstStaCol || Cell(row, col).isEmpty()) {
        sslink::MsgShow("0009", QString(), StyleOk);
        return;
    }
    if (!SetDruName() || !self)
        return;
    if (!Connected(col)) {
        sslink::MsgShow("0134", QString(), StyleInfo);
        return;
    }
    if (!SelectStation(col))
        return;
    Hourglass hg;
    const std::vector<ParaDef> defs = StaDefs();
    if (WtParaSel('0', row, col, defs) == 1 || !self)
        return;
    QString back;
    QByteArray format, digits;
    if (!PrDataget(Cmd(3), sslink::Hex2(row - FirstRow).toLatin1(), back, format, digits))
        return;
    hg.Done();
    if (!ParaSameValue(Cell(row, col), back, StaDefOf(defs, row - FirstRow))) {
        // The value before an entry typed into this cell; a value that came
        // otherwise (from a station set's file) has none of its own, and
        // the cell shows what the station holds.
        const bool typed = PrevRow == row && PrevCol == col && PrevEntry == Cell(row, col);
        sslink::MsgShow("9607", QString(), StyleOk);
        if (self)
            SetCell(row, col, typed ? PrevValue : back);
        return;
    }
    // Mask 0xA tests bits 8 and 2 together: type 6 gives 2 and shows "0021", type 10 gives 0xA
    // because it is read-only and shows "0022".
    const int bits = TypeBits(format[0]);
    sslink::MsgShow((bits >= 0 && (bits & 0xA) == 0x2) ? "0021" : "0022", QString(), StyleOk);
}

} // namespace ssparams
