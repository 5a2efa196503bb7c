#pragma once
// What the assignment windows share of their exchanges with the amplifier:
// the rows of the command group, the parameter's data number, the
// parameter-block gate, a write of one parameter and the busy pointer.
#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <QString>

namespace devassign {

// Row `row` of the assignment's command group as the table holds it; a row
// the table lacks is a subscript error.
QByteArray DevCmdRow(int row);
// Its two-character command code.
inline QByteArray DevCmd(int row) {
    return DevCmdRow(row).left(2);
}
// The parameter's number as the frames carry it: two hexadecimal digits.
QByteArray DevDataNo(int paraNo);
// Whether the parameter-block setting `v` lets the assignment be read and
// written: B2 to B5 on type 12, B2 to B6 on type 14.
bool DevBlockOpen(int ampType, const QString& v);

// The gate after the parameter-block check `b` ("0" open, "1" closed, empty
// when its read failed, which the link has reported): true when open; a
// closed block is reported as "0170" (type 12) or "0171".
bool DevBlockGate(const QString& b);

// Type 14 before a write: reads whether the amplifier runs and, while it
// runs, lets the engineer go on or cancel ("0201"). False when the read
// failed, the window `alive` went away meanwhile, or Cancel.
bool DevRunConfirm(const QPointer<QWidget>& alive);

// One exchange for the assignment: the request goes to `station` on type 12
// and without station on the other types; the reply of `length` characters
// is judged (the link shows its own message). True when `reply` may be used.
bool DevAsk(const QString& station, const QByteArray& cmd, const QByteArray& data, int length,
            QByteArray& reply);

// Writes `value` to the parameter of data number `dn`, whose display type
// `type` its read has just given, to `station` (type 12) or without station
// (every other type): 0 when written or read-only (left alone), 1 when the
// value does not fit the item ("0014") or the exchange failed.
int DevParaWrite(const QString& station, char writeMode, const QString& value,
                 const QByteArray& dn, const QByteArray& type);

// The hourglass pointer, and `flag` at 1, while an operation runs.
struct DevBusy {
    explicit DevBusy(int& flag);
    ~DevBusy();
    DevBusy(const DevBusy&) = delete;
    DevBusy& operator=(const DevBusy&) = delete;
    int& flag_;
};

} // namespace devassign
