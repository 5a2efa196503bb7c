#pragma once
// Small services the monitor pages share: one request/reply exchange on a
// command row, the report of a run-time error, and a deferred close.
#include "platform/windows.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <exception>
#include <vector>

class QLabel;
class QTimer;

namespace monitor {

// A polling page that also stands alone: outside the main window's area it
// learns of its activation and deactivation itself.
class MoniPage : public platform::Form<QWidget> {
  public:
    // A page's close ends its poll after the reply in hand: it acts at once,
    // also while the poll waits on the amplifier.
    explicit MoniPage(QWidget* parent = nullptr) : platform::Form<QWidget>(parent) {
        platform::ClosesDuringWaits(this);
    }
    virtual void Form_Activate() = 0;
    virtual void Form_Deactivate() {}

  protected:
    bool event(QEvent* e) override;
};

// Sends `cmd` with `data`, receives `length` characters into `reply` and has
// the reply judged (the check shows its own messages). True when accepted.
// Window events run during the receive: callers check their window still
// exists (a QPointer) before they touch it again.
bool Exchange(const QByteArray& cmd, const QByteArray& data, int length, QByteArray& reply);
// The same to station character `station` (the current station does not
// change), the reply judged for that station.
bool ExchangeTo(const QByteArray& station, const QByteArray& cmd, const QByteArray& data,
                int length, QByteArray& reply);
// One read of a signal display's poll: a failed check (it has said why)
// marks the line failed, stops `timer` and closes `page`. False when the
// pass is to end: the read failed, or the page closed or closes
// (`closing`, read only while the page is there).
bool PollRead(QWidget* page, QTimer* timer, const bool& closing, const QByteArray& cmd,
              const QByteArray& data, int length, QByteArray& reply);
// The station character of station `number` without making it current
// (the caption's station field shows it meanwhile).
QByteArray StationChar(int number);

// Command code and data number of a command row ("CC DD").
inline QByteArray RowCmd(const QByteArray& row) {
    return row.left(2);
}
inline QByteArray RowDn(const QByteArray& row) {
    return row.mid(3, 2);
}

// Message "0039" with the error's number and text; never throws.
void ReportRunError(int number, const QString& text);
// The same for an exception caught in a handler.
void ReportException(const std::exception& e);

// The frame the main window gave `form` (if any) takes the size the page
// needs once its texts are loaded: the frame was sized before the load.
void FitFrame(QWidget* form);

// Closes `form` once the running handler has returned.
void CloseLater(QWidget* form);

// Value of the leading decimal digits of `text` (blanks skipped first), 0
// when there are none.
int LeadingInt(const QByteArray& text);

// A signal or function label on (light grey with a border) or off (white,
// no border); `border` false: the colour alone, the frame as it is.
void SignalShow(QLabel* label, bool on, bool border = true);
// White, no border, no text.
void SignalClear(QLabel* label);

// A count of signals or words that the amplifier reported for `row` (whose
// data number plus the index names each): RunError 9 when the data numbers
// would pass two hexadecimal digits, so that no request goes out malformed.
int CountOf(const QByteArray& reply, const QByteArray& row);

// Row `k` of a page's command rows, or RunError 9 when the group is short.
const QByteArray& RowAt(const std::vector<QByteArray>& rows, size_t k);

} // namespace monitor
