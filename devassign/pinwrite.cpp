// Comparing the unit shown with the amplifier and writing it there, one
// parameter at a time with its read-back; both report by message and leave
// the window and the tables as they are.
#include "devassign/codec.h"
#include "devassign/devlink.h"
#include "devassign/pinwin.h"

#include "link/dataitem.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "link/sigbits.h"
#include "link/stations.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>

#include <optional>

namespace devassign {

namespace {

// Message style for notices that ask nothing; AllDevVerify and AllDevWrite use it for their
// results, refusals and errors.
constexpr int kPinwriteStyleExcl = 48;
constexpr int kPinwriteStyleExclCancel = 49;
// The MsgShow answer on which AllDevWrite stops before anything is sent.
constexpr int kPinwriteCancel = 2;
const QString kPinwriteCrLf = QStringLiteral("\r\n");

// Holds the wait cursor for a scope. Qt stacks override cursors, so each set needs exactly one
// restore; doing it in the destructor covers the many early returns and the thrown RunErrors
// alike.
struct PinwriteHourglass {
    PinwriteHourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~PinwriteHourglass() { QApplication::restoreOverrideCursor(); }
};

// The parameters of one range of the unit shown.
struct PinwriteRange {
    // Both ends belong to the range: first 10, last 13 gives a count of 4. The defaults give 0, so
    // a range that was never filled makes the loops run over nothing.
    int first = 0;
    int last = -1;
    int count() const { return last - first + 1; }
};

// The live device list of one side, by reference; every direction other than 1 means outputs.
const std::vector<FuncDevRec>& ListOf(int direction) {
    return direction == 1 ? Dev().InDevList : Dev().OutDevList;
}

// The short name shown for a device code in the result lists. A device that is found but has a
// blank abbreviation shows as `noDevice`.
QString AbbrOf(int direction, const QString& code, const QString& noDevice) {
    const std::vector<FuncDevRec>& list = ListOf(direction);
    const int i = DevIndexByKey(list, code);
    if (i < 0)
        return code; // no device of the list has it: the code itself
    const QString a = list[size_t(i)].DevAbbr.trimmed();
    return a.isEmpty() ? noDevice : a;
}

} // namespace

// Appends the pin's entry to `list` when device code `code` is not the
// device the row shows. Rows without a pin take no part.
bool FUNCDEV2_frm::DevCheckPin(int direction, int row, const QString& code, QString& list) {
    QLabel* pin = Cell(direction, 0, row);
    if (pin->text().isEmpty())
        return false;
    const std::vector<FuncDevRec>& devs = ListOf(direction);
    const int i = DevIndexByKey(devs, code);
    // The row's device text is compared with DevName, so the caption in entry 14 of DevText is
    // first turned into entry 15, the wording the device list is matched against.
    QString expected = Cell(direction, 2, row)->text().trimmed();
    if (expected == DevText.value(14))
        expected = DevText.value(15);
    // The whole name must agree: a leading part of another name is another device.
    if (i >= 0 && devs[size_t(i)].DevName.trimmed() == expected)
        return false;
    // A code that is not in the list also ends here, since no name can agree with it. The entry
    // tells what the amplifier holds, not what the row shows.
    list += pin->text() + QStringLiteral(":") + AbbrOf(direction, code, DevText.value(15)) + kPinwriteCrLf;
    return true;
}

// Reads each parameter of the unit shown and gathers the pins whose device differs from the row
// into `list`, which decides the closing message. Nothing is written to the amplifier. A failed or
// empty read ends the run without a result message, as a partial list would look complete.
void FUNCDEV2_frm::AllDevVerify() {
    sslink::SysState& s = sslink::Sys();
    const bool t12 = s.AmpType == 12;
    if (!t12 && s.AmpType != 14)
        return;
    // The window may be destroyed while a call below is running. `self` turns null then, so it is
    // tested after each exchange before a member is touched again.
    QPointer<FUNCDEV2_frm> self(this);
    QString list;
    try {
        // Lives inside the try block, so the normal cursor is back before any of the messages
        // after it is shown.
        PinwriteHourglass hg;
        StaText = QStringLiteral("-1");
        if (t12) {
            // Type 12 addresses the unit by its station number; type 14 works with an empty
            // station text instead.
            sslink::StaSelect(StaText, s.UnitStaNo.trimmed().toInt(), 0);
            s.ActStation = StaText;
        } else {
            StaText.clear();
        }
        // PrBlkChk runs before `self` is read, so the test also covers a window that went away
        // during the gate.
        if (!DevBlockGate(PrBlkChk()) || !self)
            return;
        const QByteArray read = DevCmd(0);
        QByteArray type, raw;
        // Type 14 keeps the side of the dual-use pin in the parameter just before the first input
        // parameter.
        if (!t12) {
            const QString opt = Dataget(read, DevDataNo(FuncDevNo(1) - 1), type, raw);
            if (opt.isEmpty() || !self)
                return;
            const int digit = QString(opt.rightJustified(4, QLatin1Char('0')).at(3)).toInt(nullptr, 16);
            const int chosen = Option1[0]->isChecked() ? 0 : Option1[1]->isChecked() ? 1 : 2;
            // Equal numbers mean a difference here, because the two count in opposite ways:
            // AllDevWrite stores digit 1 for Option1[0] and 0 otherwise. With Option1[0] chosen
            // (0), a last digit of 0 is the other side and is listed; a digit of 1 agrees.
            if (digit == chosen)
                list += Frame1->title() + kPinwriteCrLf;
        }
        for (int direction = 1; direction <= 2; ++direction) {
            // FuncDevNo gives the first and last parameter number of a range: 1 and 2 for inputs,
            // 3 and 4 for outputs, and 7 to 10 in the same order for the extension unit.
            const bool in = direction == 1;
            PinwriteRange r;
            if (!t12)
                r = {FuncDevNo(in ? 1 : 3), FuncDevNo(in ? 2 : 4)};
            else if (CurUnit == 0)
                r = {FuncDevNo(in ? 1 : 3), FuncDevNo(in ? 2 : 4)};
            else
                r = {FuncDevNo(in ? 7 : 9), FuncDevNo(in ? 8 : 10)};
            const int rows = in ? (t12 && CurUnit == 1 ? DiExtRows : DiIfuRows)
                                : (t12 && CurUnit == 1 ? DoExtRows : DoIfuRows);
            // A type 14 parameter carries two pins, so 5 parameters need 10 rows. Checking before
            // the loop keeps Cell from being asked for a row the window lacks.
            if (r.count() * (t12 ? 1 : 2) > rows)
                throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("pin rows"));
            for (int k = 0; k < r.count(); ++k) {
                const QString v = Dataget(read, DevDataNo(r.first + k), type, raw);
                if (v.isEmpty() || !self)
                    return;
                // Padded on the left to four digits, so the fixed positions used below hold for a
                // shorter answer too.
                const QString val = v.rightJustified(4, QLatin1Char('0'));
                if (t12) {
                    DevCheckPin(direction, k, val.mid(2, 2), list);
                } else {
                    // The low half belongs to the even row and the high half to the odd one:
                    // "0705" as the first parameter means "05" on row 0 and "07" on row 1.
                    DevCheckPin(direction, 2 * k, val.mid(2, 2), list);
                    DevCheckPin(direction, 2 * k + 1, val.mid(0, 2), list);
                }
            }
        }
    } catch (const sslink::RunError& e) {
        sslink::MsgShow("0039", QString::number(e.number()), kPinwriteStyleExcl);
        return;
    }
    if (!list.isEmpty())
        sslink::MsgShow("0010", list, kPinwriteStyleExcl);
    else
        sslink::MsgShow("0174", list, kPinwriteStyleExcl);
}

// Writes the unit shown in a fixed order: row limits, conflict marks, the question, the gate, then
// each parameter, and on type 14 the option parameter last. A failed exchange stops the run at
// once; parameters sent before it stay written, and no result message follows. Values that read
// back differently do not stop it but are listed at the end.
void FUNCDEV2_frm::AllDevWrite() {
    sslink::SysState& s = sslink::Sys();
    const bool t12 = s.AmpType == 12;
    if (!t12 && s.AmpType != 14)
        return;
    QPointer<FUNCDEV2_frm> self(this);
    DevState& d = Dev();
    QString list;
    try {
        // Left empty until the user has agreed, so the refusal and the question appear with the
        // normal cursor.
        std::optional<PinwriteHourglass> hg;
        PinwriteRange in, out;
        if (!t12 || CurUnit == 0) {
            in = {FuncDevNo(1), FuncDevNo(2)};
            out = {FuncDevNo(3), FuncDevNo(4)};
        } else {
            in = {FuncDevNo(7), FuncDevNo(8)};
            out = {FuncDevNo(9), FuncDevNo(10)};
        }
        const int inRows = t12 && CurUnit == 1 ? DiExtRows : DiIfuRows;
        const int outRows = t12 && CurUnit == 1 ? DoExtRows : DoIfuRows;
        const int per = t12 ? 1 : 2;
        // Both ranges are checked before anything is sent, so a range that does not fit cannot
        // leave the inputs written and the outputs not.
        if (in.count() * per > inRows || out.count() * per > outRows || in.count() < 0 ||
            out.count() < 0)
            throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("pin rows"));
        {
            // Every row of the unit that a parameter carries is examined,
            // inputs and outputs alike, before anything is sent (on type 14
            // only a loaded file can leave a mark).
            const QColor red = ConflictColor;
            // One red row is enough to refuse, so both loops stop at the first one found.
            bool marked = false;
            for (int r = 0; r < in.count() * per && !marked; ++r)
                marked = RowColor(1, r) == red;
            for (int r = 0; r < out.count() * per && !marked; ++r)
                marked = RowColor(2, r) == red;
            if (marked) {
                sslink::MsgShow("0191", QString(), kPinwriteStyleExcl);
                return;
            }
        }
        // Asked only now: an assignment with pins in conflict cannot be
        // written, so it is refused before the question.
        if (sslink::MsgShow("0175", QString(), kPinwriteStyleExclCancel) == kPinwriteCancel ||
            !self)
            return;
        hg.emplace();
        StaText = QStringLiteral("-1");
        if (t12) {
            sslink::StaSelect(StaText, s.UnitStaNo.trimmed().toInt(), 0);
        } else {
            StaText.clear();
            if (!DevRunConfirm(QPointer<QWidget>(this)))
                return;
        }
        s.ActStation = StaText;
        if (!DevBlockGate(PrBlkChk()) || !self)
            return;
        const QByteArray read = DevCmd(0);
        QByteArray type, raw;
        // The stored value of a row, from the tables of the unit shown. The at() calls throw
        // std::out_of_range for a row beyond the table, which the second handler below reports.
        auto tableValue = [&](int direction, int row) -> QString {
            const bool i = direction == 1;
            if (!t12 || CurUnit == 0)
                return (i ? d.DiPinIfu.at(size_t(row)) : d.DoPinIfu.at(size_t(row))).ParaValue;
            return (i ? d.DiPinExt.at(size_t(row)) : d.DoPinExt.at(size_t(row))).ParaValue;
        };
        // One parameter: read, write, read back. False: the exchange failed.
        auto writeOne = [&](int paraNo, const QString& value, QString& back) {
            // The first read only proves that the parameter answers; its value is not used. A
            // parameter that cannot be read is therefore not written.
            if (Dataget(read, DevDataNo(paraNo), type, raw).isEmpty() || !self)
                return false;
            if (Servowrite('0', value, paraNo) != 0 || !self)
                return false;
            back = Dataget(read, DevDataNo(paraNo), type, raw);
            if (back.isEmpty() || !self)
                return false;
            // Brought to four digits so that it can be compared with the value sent.
            back = back.rightJustified(4, QLatin1Char('0'));
            return true;
        };
        for (int direction = 1; direction <= 2; ++direction) {
            const PinwriteRange& r = direction == 1 ? in : out;
            for (int k = 0; k < r.count(); ++k) {
                // For type 14 the odd row goes in front: "05" on row 0 and "07" on row 1 are sent
                // as "0705", the layout AllDevVerify takes apart.
                const QString value = t12 ? tableValue(direction, k)
                                          : tableValue(direction, 2 * k + 1) +
                                                tableValue(direction, 2 * k);
                QString back;
                if (!writeOne(r.first + k, value, back))
                    return;
                if (back == value)
                    continue;
                // Lists a pin with the device the amplifier reports after the write, not the one
                // that was sent.
                auto entry = [&](int row, const QString& code) {
                    list += Cell(direction, 0, row)->text() + QStringLiteral(":") +
                            AbbrOf(direction, code, DevText.value(15)) + kPinwriteCrLf;
                };
                if (t12) {
                    // On type 12 the whole word was compared, so a difference in the slot alone
                    // lists the pin as well.
                    entry(k, back.mid(2, 2));
                } else {
                    const QString v = value.rightJustified(4, QLatin1Char('0'));
                    // Each half is compared by itself, so only the pin that differs is listed:
                    // "0705" sent and "0700" read back names row 2k alone.
                    if (back.mid(2, 2) != v.mid(2, 2))
                        entry(2 * k, back.mid(2, 2));
                    if (back.mid(0, 2) != v.mid(0, 2))
                        entry(2 * k + 1, back.mid(0, 2));
                }
            }
        }
        if (!t12) {
            const int optNo = FuncDevNo(1) - 1;
            // Here the old value matters: its two middle digits are carried over into the new one.
            const QString old = Dataget(read, DevDataNo(optNo), type, raw);
            if (old.isEmpty() || !self)
                return;
            // Worked out afresh from the output rows each time, so a "1" from an earlier
            // assignment does not outlast the device "07" that caused it.
            d.OptParaHead = QStringLiteral("0");
            for (const DevPinRec& p : d.DoPinIfu)
                if (p.ParaValue == QLatin1String("07"))
                    d.OptParaHead = QStringLiteral("1");
            // First digit from the outputs, middle two from the amplifier, last from the option
            // buttons. With an old value of "0120", a "07" among the outputs and Option1[0]
            // chosen, "1121" is written.
            const QString value = d.OptParaHead + old.rightJustified(4, QLatin1Char('0')).mid(1, 2) +
                                  (Option1[0]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
            if (Servowrite('0', value, optNo) != 0 || !self)
                return;
            QString back = Dataget(read, DevDataNo(optNo), type, raw);
            if (back.isEmpty() || !self)
                return;
            if (back.rightJustified(4, QLatin1Char('0')) != value)
                list += Frame1->title() + kPinwriteCrLf;
        }
    } catch (const sslink::RunError& e) {
        sslink::MsgShow("0039", QString::number(e.number()), kPinwriteStyleExcl);
        return;
    } catch (const std::out_of_range&) {
        // A table row out of range is reported with the same error number as a range that does not
        // fit the window.
        sslink::MsgShow("0039", QString::number(sslink::ErrSubscript), kPinwriteStyleExcl);
        return;
    }
    // An empty list means that each value read back as it was sent.
    if (!list.isEmpty())
        sslink::MsgShow("0177", kPinwriteCrLf + list, kPinwriteStyleExcl);
    else
        sslink::MsgShow("0178", QString(), kPinwriteStyleExcl);
}

} // namespace devassign
