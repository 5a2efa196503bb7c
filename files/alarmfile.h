#pragma once
// Alarm-time value files ("*.amo"): what the values-at-alarm page shows,
// one 55-byte record per row (row number, item name, value, unit, CR LF),
// in an 8-bit code page with "." as the decimal separator; and their
// printout. The routines work on the page's labels.
#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

class QLabel;
class QWidget;

namespace sslink {
struct FormFileOps;
}

namespace ssfiles {

constexpr int kAlarmRecLen = 55;
constexpr int kAlarmRows = 18;

// The labels of the page: 18 rows of name, value and unit, the caption
// printed before the file name, and the file name.
struct AlarmPage {
    std::array<QLabel*, kAlarmRows> Name{}, Value{}, Unit{};
    QLabel* Caption = nullptr;
    QLabel* Path = nullptr;
};

struct AlarmRow {
    QString Name, Value, Unit;
};

// Record of row `n` (0-based): fields cut or padded, "," turned into ".".
QByteArray AlarmRecEncode(int n, const AlarmRow& row);
// The rows of a whole file, "." left as is. False for a file that is not
// made of 1 to 18 whole records each ending in CR LF; `why`, when given,
// says what is wrong.
bool AlarmFileParse(const QByteArray& data, std::vector<AlarmRow>& rows, QString* why = nullptr);

// True when the row's captions fit their fields as they stand (name 35,
// value 9, unit 6 single-byte characters); else false after "0231".
bool AlarmRowFits(const AlarmRow& row);
// Writes rows 0 to the last named one into `path`. False, and nothing
// written, when row 0 has no name ("0009"), a caption does not fit its
// field ("0231"), or the file could not be written ("0012" for the file
// system's failures 61 to 71, "0039" for any other); the messages have been
// shown.
bool AlarmFileSave(const AlarmPage& page, const QString& path);
// Fills the rows from `path`; types 12 and 13 first empty all rows. A
// damaged file is refused whole with "0039" and changes nothing.
bool AlarmFileLoad(const AlarmPage& page, const QString& path, int ampType);
// Prints the rows with the headings of section "1107" and the file name.
// A printer failure throws sslink::RunError 482.
void AlarmPrint(const AlarmPage& page);

// The labels of the page `form` (found by their names); Path is null when
// `form` is no such page.
AlarmPage AlarmPageOf(QWidget* form);
// What the File menu calls on the values-at-alarm page. A file read makes
// the page the alarm window again (no alarm notice of the reply check).
sslink::FormFileOps AlarmFileOps();

} // namespace ssfiles
