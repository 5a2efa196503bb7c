#pragma once
// Reading analyser result files: 960 records of 58 bytes (fixed fields,
// CR LF), the older form ending after record 959.
#include <QByteArray>
#include <QString>

namespace analyser {

inline constexpr int kHgfRec = 58;
inline constexpr int kHgfRecords = 960;

// True when `bytes` are 959 or 960 whole records, each closed by CR LF:
// only then is anything taken from them.
bool HgfRecordsWhole(const QByteArray& bytes);
// Where and why `bytes` are not whole records; empty when they are.
QString HgfRecordsFault(const QByteArray& bytes);
// Field `width` bytes from `off` of record `record` (from 1).
QByteArray HgfField(const QByteArray& bytes, int record, int off, int width);
// A field read as a number: blanks skipped, reading stops at the first
// character that belongs to no number; no number reads as 0 (`any` false).
double HgfNum(const QByteArray& field, bool* any = nullptr);
// Records 1 to 959 of whole records into the analyser state (record 2's
// motor inertia only with `jm`).
void HgfTakeState(const QByteArray& b, bool jm);

} // namespace analyser
