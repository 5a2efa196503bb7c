#pragma once
// The analysis of a measurement: the three measurement logs in the system
// folder, then the three analysis steps and the discrete response of the
// model, into the analyser result state.
#include <QByteArray>
#include <QString>

#include <functional>

namespace analyser {

// General decimal text of a number with at most `digits` significant digits
// ("." as separator, exponent form "1.5E-05" outside 1E-04 .. 1E+digits).
QString GenNum(double v, int digits);
// The same, with fewer digits until the text fits `width` characters; the
// exponent is never cut off.
QString FitNum(double v, int digits, int width);
// One 58-byte log record: three fields of 18, blank separated, CR LF.
QByteArray LogRecord(const QString& a, const QString& b, const QString& c);

// Writes the logs and analyses the current samples. `progress` gets 0, 33,
// 66, 100 as the steps finish. Returns 1 (AnaFailed) when a step failed
// (message "0114") or the analysis could not run at all (message "0039":
// a log that cannot be written, a library that cannot be called); 0 on
// success.
int Manalysis(const std::function<void(int)>& progress = {});

} // namespace analyser
