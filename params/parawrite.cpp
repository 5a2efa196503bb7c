// Value entry, writing one or all parameters with read-back, the block
// check and the comparison with the amplifier.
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

#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>

#include <map>
#include <set>

namespace ssparams {

using sslink::Sys;

namespace {

// Removes spaces at the right end only; a value that consists of spaces becomes empty and is then
// skipped like an empty cell.
QString ParawriteTrimRight(QString s) {
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

// "No.05 " and the like, for the lists the messages name.
QString ParawriteListEntry(const QString& heading, int n) {
    return heading + QStringLiteral("%1 ").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// A station number is named only for types 12 and 13 and only once a station is set, "-1" meaning
// none. Label7 may be missing, and its text is then left out.
QString paramet_frm::WhereLines() const {
    const int t = Sys().AmpType;
    const bool station = (t == 12 || t == 13) && Station != "-1";
    return ParaWhereLines(station ? sslink::StaToNum(QString::fromLatin1(Station)) : QString(),
                          Label7 ? Label7->text() : QString());
}

// ---- value entry ------------------------------------------------------------

int paramet_frm::InputChk(const QString& entry) {
    const int row = Row();
    Grid1->setCurrentCell(row, 4, QItemSelectionModel::NoUpdate);
    return ParaRangeRule(entry, Cell(row, 4), RangeOff);
}

// Takes the text typed in the entry box into the value column of the current row. Nothing is sent;
// parawrite() and the block writes do that later from the cell. The row must already show a value
// and a range, because the entry is adjusted and checked against both.
void paramet_frm::Text11_Enter() {
    const int row = Row();
    if (row < 1 || Text11->text().isEmpty())
        return;
    if (Cell(row, 2).isEmpty() || Cell(row, 4).isEmpty()) {
        sslink::MsgShow("9605", QString(), StyleOk);
        sslink::GridSelReset();
        return;
    }
    // Row 0 is the heading, so row 6 is parameter 5, compared as the plain text "5" with the
    // special numbers.
    const QString number = QString::number(row - 1);
    const bool special = (!Special[0].isEmpty() && Special[0] == number) ||
                         (!Special[1].isEmpty() && Special[1] == number);
    bool refused = false;
    const QString entry =
        ParaEntryAdjust(Text11->text(), Cell(row, 2), Cell(row, 4), special, refused);
    // The adjusted text goes back into the box, so after a refusal the user sees the form that was
    // checked.
    Text11->setText(entry);
    if (!refused && InputChk(entry) == 1) {
        // Kept before the cell is overwritten: parawrite() puts this value back when the amplifier
        // does not hold the new one, and uses the row and the entry to tell whether the cell still
        // has what was typed.
        PrevValue = Cell(row, 2);
        PrevRow = row;
        PrevEntry = entry;
        SetCell(row, 2, entry);
        Text11->clear();
        Grid1->setCurrentCell(row, 0, QItemSelectionModel::NoUpdate);
        sslink::GridSelReset();
        return;
    }
    sslink::MsgShow("0014", QString(), StyleOk);
    // The refused text stays selected for retyping, and the cell and the saved previous value are
    // left unchanged.
    Text11->selectAll();
    Grid1->setCurrentCell(row, 0, QItemSelectionModel::NoUpdate);
    sslink::GridSelReset();
}

// ---- writing ------------------------------------------------------------------

int paramet_frm::Servowrite(char mode, const std::vector<ParaDef>& defs) {
    // Both flags are cleared before the first exit, so a skipped row does not show the result of
    // the row before.
    sent_ = false;
    readOnly_ = false;
    const int row = Row();
    const QString value = Cell(row, 2);
    if (value.isEmpty() || value.startsWith(QLatin1String("---")))
        return 0;
    QString shown;
    QByteArray format;
    // The format read here decides the encoding of the field below, so the read has to come before
    // the write.
    if (!ReadRow(row - 1, shown, format))
        return 1;
    if (TypeBits(format[0]) & 8) {
        // Not written; the block write names it when the amplifier holds
        // another value than the cell.
        readOnly_ = !ParaSameValue(ParawriteTrimRight(value), shown, DefOf(defs, row - 1));
        return 0;
    }
    // Text that does not fit the parameter, or a value the amplifier's
    // definition of it refuses (from a file, say), never goes into a frame.
    const QByteArray field = ParaWriteField(row - 1, mode, value, format);
    QString why =
        ParaValueRefusal(ParawriteTrimRight(value), DefOf(defs, row - 1), RangeOff, format, shown);
    // Used only when the definition gives no reason of its own, so that an empty field is not sent
    // and the message still names a cause.
    if (why.isEmpty() && field.isEmpty())
        why = QStringLiteral("it does not fit the amplifier's value field");
    if (!why.isEmpty()) {
        sslink::MsgShow("0239",
                        QStringLiteral("\r\n") +
                            ParaRefusalLine(Heading(), row - 1, ParawriteTrimRight(value), why) +
                            WhereLines(),
                        StyleOk);
        return 1;
    }
    sent_ = true;
    Send(Cmd(1), field);
    QByteArray r;
    return Recv(5, r) ? 0 : 1;
}

// Writes the current row, reads it back and compares. The definitions are loaded first, so a
// failure there ends the call before anything is sent.
void paramet_frm::parawrite() {
    QPointer<paramet_frm> self(this);
    const int row = Row();
    if (row < 1 || Cell(row, 2).isEmpty()) {
        sslink::MsgShow("0009", QString(), StyleOk);
        sslink::GridSelReset();
        return;
    }
    std::vector<ParaDef> defs;
    try {
        defs = ListDefs();
    } catch (const sslink::RunError& e) {
        RunError(e.number());
        return;
    }
    if (Servowrite('0', defs) == 1 || !self)
        return;
    QString back;
    QByteArray format;
    // The read-back also covers a parameter Servowrite() passed over as read-only: if the
    // amplifier's value differs, the cell is corrected as after a failed write.
    if (!ReadRow(row - 1, back, format))
        return;
    // Compared as numbers of the parameter's places: "50" written reads
    // back as "50.0" and is held.
    if (!ParaSameValue(Cell(row, 2), back, DefOf(defs, row - 1))) {
        sslink::MsgShow("9607", QString(), StyleOk);
        if (self) {
            // The value before an entry typed into this cell; a value that
            // came otherwise (from a file) has none of its own, and the
            // cell shows what the amplifier holds.
            const bool typed = PrevRow == row && PrevEntry == Cell(row, 2);
            SetCell(row, 2, typed ? PrevValue : back);
            sslink::GridSelReset();
        }
        return;
    }
    // "0021" (takes effect after a power cycle) for the writable display
    // types with bit 1: 2, 3, 6 and 7. A read-only parameter was not
    // written, whatever its bit 1 says.
    const int bits = TypeBits(format[0]);
    if (bits >= 0 && (bits & 0xA) == 0x2)
        sslink::MsgShow("0021", QString(), StyleOk);
    else
        sslink::MsgShow("0022", QString(), StyleOk);
    if (self)
        sslink::GridSelReset();
}

// Checks the cell for paraNo in the value column against the amplifier. Rows start one below the
// parameter number, hence the offset 1. 0 means not to go on, whether the link failed or the user
// chose Cancel; after Cancel the grid also returns to its top.
int paramet_frm::ParaVerifyHere(int paraNo) {
    QPointer<paramet_frm> self(this);
    return ParaVerify(Station, this, *Grid1, sslink::Hex2(paraNo).toLatin1(), 2, Cmd(0), 1, [self] {
        if (self)
            self->ParaGridTop();
    });
}

// Fills defs for the caller and tells whether the write may begin. With one refused and nine
// writable values a block type stops here, while the newer types go on and report the refused one
// later.
bool paramet_frm::WriteAllTakes(std::vector<ParaDef>& defs) {
    try {
        defs = ListDefs();
    } catch (const sslink::RunError& e) {
        RunError(e.number());
        return false;
    }
    // The block write of the older types writes all or nothing: a value the
    // amplifier's definition of its parameter refuses (from a file, say)
    // stops it before it begins, as a refusal in the middle would leave the
    // block half written. The newer types write what they can, and stop here
    // only when that is nothing.
    const bool block = OldListType(Sys().AmpType);
    // The lookup counts parameters from 0 and the grid has one heading row, so number n is read
    // from row n + 1.
    const ParaWritable w = ParaWritableOf(
        Rows() - 1, [this](int n) { return Cell(n + 1, 2); }, [&](int n) { return DefOf(defs, n); },
        RangeOff, Heading(), !block);
    if (w.Refused.isEmpty() || (!block && w.Takes > 0))
        return true;
    sslink::MsgShow("0241",
                    QStringLiteral("\r\n") + w.Refused.join(QStringLiteral("\r\n")) + WhereLines(),
                    StyleOk);
    sslink::GridSelReset();
    return false;
}

// Writes the list as one block: two state checks, the check of the block parameter, the start
// command, the rows, a query for parameters the amplifier reports back, and the end command. The
// order matters: everything that can still refuse without consequences comes before the start
// command, because after it a failure also has to end the block.
void paramet_frm::Allparawrite() {
    QPointer<paramet_frm> self(this);
    if (Cell(1, 0).isEmpty()) {
        sslink::MsgShow("0009", QString(), StyleOk);
        sslink::GridSelReset();
        return;
    }
    std::vector<ParaDef> defs;
    if (!WriteAllTakes(defs))
        return;
    Hourglass hg;
    auto stopReset = [&] {
        hg.Done();
        if (self)
            sslink::GridSelReset();
    };
    QByteArray r;
    Send(Cmd(2), DataNo(2));
    if (!Recv(13, r))
        return;
    // The reply carries eight hexadecimal digits, of which only the lowest bit counts: "00000005"
    // stops the write, "00000004" lets it go on.
    if (r.mid(2, 8).toUInt(nullptr, 16) & 1) {
        hg.Done();
        sslink::MsgShow("0018", QString(), StyleOk);
        stopReset();
        return;
    }
    Send(Cmd(3), DataNo(3));
    if (!Recv(9, r))
        return;
    if (QByteArray("13579").contains(r[5])) {
        hg.Done();
        sslink::MsgShow("0019", QString(), StyleOk);
        stopReset();
        return;
    }
    if (ParaVerifyHere(BlockParaNo(Sys().AmpType)) == 0 || !self)
        return;
    Send(Cmd(4), DataNo(4) + sslink::GuardValue);
    if (!Recv(5, r))
        return;
    // From here the amplifier is in block write: a link failure still tries
    // to end it once, so that it is not left there.
    auto endAfterFailure = [&] {
        if (!self || Closing)
            return;
        Send(Cmd(6), DataNo(6) + sslink::GuardValue);
        sslink::RecvReply(5);
    };
    // Must run before the row loop, which asks Skip which parameters to leave out.
    if (PrBlockSet(Rows() - 1).isEmpty()) {
        endAfterFailure();
        return;
    }
    // What went out and what a read-only parameter kept, for the account
    // at the end.
    std::set<int> written;
    std::map<int, QString> readOnly;
    auto note = [&](int i) {
        if (sent_)
            written.insert(i);
        else if (readOnly_)
            readOnly[i] = ParaRefusalLine(Heading(), i - 1, ParawriteTrimRight(Cell(i, 2)),
                                          QStringLiteral("the parameter is read-only"));
    };
    SetRow(1);
    // The first row is sent on its own with mode '0'; the rows of the loop use mode '1'.
    if (Servowrite('0', defs) == 1) {
        endAfterFailure();
        stopReset();
        return;
    }
    note(1);
    for (int i = 1; i < Rows(); ++i) {
        // Skips() takes parameter numbers, not rows, hence i - 1.
        if (Skip.Skips(i - 1))
            continue;
        SetRow(i);
        if (Servowrite('1', defs) == 1) {
            endAfterFailure();
            stopReset();
            return;
        }
        note(i);
    }
    Send(Cmd(5), DataNo(5));
    if (!Recv(9, r)) {
        endAfterFailure();
        return;
    }
    // The count and the reported numbers come as four hexadecimal digits; the list shows them in
    // decimal, so "000A" appears as 10.
    const int n = r.mid(2, 4).toInt(nullptr, 16);
    if (n > 0) {
        QString list;
        const int base = DataNo(7).toInt(nullptr, 16);
        for (int k = 0; k < n && k < 256; ++k) {
            // The entries are asked for one at a time by number: with a base of hexadecimal 10,
            // the fourth request, k = 3, carries "13".
            Send(Cmd(7), sslink::Hex2(base + k).toLatin1());
            if (!Recv(9, r)) {
                endAfterFailure();
                return;
            }
            list += Heading() + QString::number(r.mid(2, 4).toInt(nullptr, 16)) + u' ';
        }
        hg.Done();
        if (sslink::MsgShow("0029", list, StyleOkCancel) != 1) {
            stopReset();
            return;
        }
    }
    if (!self || Closing)
        return;
    Send(Cmd(6), DataNo(6) + sslink::GuardValue);
    if (!Recv(5, r))
        return;
    hg.Done();
    // "Written" only when the list went out whole.
    if (readOnly.empty()) {
        sslink::MsgShow("0021", QString(), StyleOk);
    } else {
        ParaWriteAccount account;
        account.Written = int(written.size());
        // The map is ordered by row, so the lines appear in grid order.
        for (const auto& [row, line] : readOnly)
            account.Refused << line;
        sslink::MsgShow("0240", account.Text(WhereLines()), StyleOk);
    }
    if (self)
        ParaGridTop();
}

// Writes row by row instead of as a block, so a refused row does not stop the others. Each row is
// read, checked, written through Servowrite() and read back, and one message at the end covers
// them all. A link failure ends the run without that message.
void paramet_frm::Allparawrite2() {
    QPointer<paramet_frm> self(this);
    if (Cell(1, 0).isEmpty()) {
        sslink::MsgShow("0009", QString(), StyleOk);
        sslink::GridSelReset();
        return;
    }
    Hourglass hg;
    const int t = Sys().AmpType;
    bool busy = false;
    // Type 4 takes the busy bit from the reply itself, the lowest bit of eight hexadecimal digits.
    // Types 12 and 13 are not asked here and go on as not busy; the rest use SigRead(), where an
    // empty answer means that it failed.
    if (t == 4) {
        QByteArray r;
        Send(Cmd(2), DataNo(2));
        if (!Recv(13, r))
            return;
        busy = (r.mid(2, 8).toUInt(nullptr, 16) & 1) != 0;
    } else if (t != 12 && t != 13) {
        QString bit;
        try {
            bit = sslink::SigRead(Cmd(2), DataNo(2), 13);
        } catch (const sslink::RunError& e) {
            hg.Done();
            RunError(e.number());
            return;
        }
        if (!self || Closing || bit.isEmpty())
            return;
        busy = bit == QLatin1String("1");
    }
    if (busy && sslink::MsgShow("0199", QString(), StyleOkCancel) != 1)
        return;
    if (!self || ParaVerifyHere(BlockParaNo(t)) == 0 || !self)
        return;
    std::vector<ParaDef> defs;
    try {
        defs = ListDefs();
    } catch (const sslink::RunError& e) {
        hg.Done();
        RunError(e.number());
        return;
    }
    // One account at the end: what went out, what was not sent and why,
    // and what the amplifier does not hold as it was sent. A row not sent
    // is never called not held, and "written" is said only of all.
    ParaWriteAccount account;
    for (int i = 1; i < Rows(); ++i) {
        const QString cell = ParawriteTrimRight(Cell(i, 2));
        if (cell.isEmpty() || cell.startsWith(QLatin1String("---")))
            continue;
        QString shown;
        QByteArray format;
        if (!ReadRow(i - 1, shown, format))
            return;
        SetRow(i);
        const ParaDef* def = DefOf(defs, i - 1);
        const QString why = ParaValueRefusal(cell, def, RangeOff, format, shown);
        // Caught here because Servowrite() would answer the same refusal with its own message and
        // a 1, which ends the loop.
        if (!why.isEmpty()) {
            account.Refused << ParaRefusalLine(Heading(), i - 1, cell, why);
            continue;
        }
        // Servowrite() takes no row argument; it works on the grid's current row.
        SetRow(i);
        if (Servowrite('0', defs) == 1)
            return;
        // Empty and dashed cells are already passed over, so false here stands for a read-only
        // parameter.
        const bool sent = sent_;
        if (!ReadRow(i - 1, shown, format))
            return;
        const bool held = ParaSameValue(cell, shown, def);
        if (sent) {
            ++account.Written;
            if (!held)
                account.NotHeld += ParawriteListEntry(Heading(), i - 1);
        } else if (!held) {
            account.Refused << ParaRefusalLine(Heading(), i - 1, cell,
                                               QStringLiteral("the parameter is read-only"));
        }
    }
    hg.Done();
    if (account.All())
        sslink::MsgShow("0021", QString(), StyleOk);
    else
        sslink::MsgShow("0240", account.Text(WhereLines()), StyleOk);
    if (self)
        ParaGridTop();
}

// Compares one cell with the amplifier before a write. Returns 1 when they agree or the user
// accepts the difference with OK, and 0 on Cancel, a failed reply or a closed form. afterCancel
// runs on Cancel only. Callers must check their own window afterwards, since a failed reply
// unloads the form.
int ParaVerify(const QByteArray& station, QWidget* form, QTableWidget& grid,
               const QByteArray& paraNo, int col, const QByteArray& cmd, int offset,
               const std::function<void()>& afterCancel) {
    QPointer<QWidget> alive(form);
    const int t = Sys().AmpType;
    // Only types 12 and 13 are addressed by station. ReplyStation is set to match in both
    // branches, because the reply check below takes the station from it.
    if (t == 12 || t == 13) {
        sslink::SendCmdTo(station, cmd, paraNo);
        Sys().ReplyStation = station;
    } else {
        sslink::SendCmd(cmd, paraNo);
        Sys().ReplyStation.clear();
    }
    const QByteArray r = sslink::RecvReply(13);
    if (!alive)
        return 0;
    if (sslink::ChkReply(QString::fromLatin1(Sys().ReplyStation), r) != 0 || r.size() < 13) {
        if (alive)
            platform::WindowUnload(form);
        return 0;
    }
    if (!alive)
        return 0;
    // paraNo is hexadecimal text: "13" is 19, which with offset 1 is row 20.
    const int row = paraNo.toInt(nullptr, 16) + offset;
    grid.setCurrentCell(row, col, QItemSelectionModel::NoUpdate);
    const QTableWidgetItem* it = grid.item(row, col);
    const QString cell = it ? it->text() : QString();
    // The value digits are bytes 4 to 9, and the cell's length decides how many of the last ones
    // count. With digits "000F10" a three-character cell is compared with "F10", any other with
    // "0F10". A missing cell reads as empty and so leads to the question.
    const QByteArray amp = cell.size() == 3 ? r.mid(7, 3) : r.mid(6, 4);
    if (cell == QString::fromLatin1(amp))
        return 1;
    if (sslink::MsgShow("0063", QString(), StyleOkCancel) == 1)
        return 1;
    if (afterCancel)
        afterCancel();
    return 0;
}

// ---- comparing ------------------------------------------------------------------

void paramet_frm::paracmp() {
    QPointer<paramet_frm> self(this);
    if (Cell(1, 0).isEmpty()) {
        sslink::MsgShow("0011", QString(), StyleOk);
        return;
    }
    Grid1->setCurrentCell(std::max(1, Row()), 2, QItemSelectionModel::NoUpdate);
    Hourglass hg;
    if (OldListType(Sys().AmpType)) {
        if (PrBlockSet(Rows() - 1).isEmpty())
            return;
    } else {
        // From above To makes an empty range, so nothing is skipped for the newer types, and a
        // range left from an earlier run does not apply.
        Skip.From = 1;
        Skip.To = 0;
    }
    const int first = QString::fromLatin1(DataNo(0)).toInt();
    std::vector<ParaDef> defs;
    try {
        defs = ListDefs();
    } catch (const sslink::RunError& e) {
        hg.Done();
        RunError(e.number());
        return;
    }
    QString diff;
    // The last parameter number is two below the row count, as numbers start at 0 in row 1: 101
    // rows end at 99.
    for (int p = first; p <= Rows() - 2; ++p) {
        SetRow(p + 1);
        if (Skip.Skips(p))
            continue;
        QString shown;
        QByteArray format;
        if (!ReadRow(p, shown, format))
            return;
        const int bits = TypeBits(format[0]);
        const QString cell = Cell(p + 1, 2);
        // Mask 12 covers bits 8 and 4, which leaves display types 0 to 3 to compare; dashed cells
        // hold no value.
        if ((bits & 12) != 0 || cell.startsWith(QLatin1String("---")))
            continue;
        // Compared as values of the parameter, so a difference in spelling alone, such as "50" and
        // "50.0", is not listed.
        if (!ParaSameValue(cell, shown, DefOf(defs, p)))
            diff += ParawriteListEntry(Heading(), p);
    }
    hg.Done();
    if (!diff.isEmpty())
        sslink::MsgShow("0010", diff, StyleOk);
    else
        sslink::MsgShow("0020", QString(), StyleOk);
    if (self) {
        ParaGridTop();
        sslink::GridSelReset();
    }
}

} // namespace ssparams
