#pragma once
// Where printouts go: on screen the print dialog chooses the printer; tests
// (and a run without a printer) send every printout to a PDF file instead.
#include <QDateTime>
#include <QString>

class QPrinter;
class QWidget;

namespace platform {

// Prepares `p` for one printout. False when the user cancelled the print
// dialog. With a PDF file set, no dialog is shown.
bool PrinterSetup(QPrinter& p, QWidget* parent = nullptr);

// Prepares `p` for a printout on the default printer with its current
// settings, without a dialog (or to the PDF file when one is set).
void PrinterUseDefault(QPrinter& p);

// Every later printout goes to PDF file `path` ("" = the printer again).
void SetPrintToFile(const QString& path);

// Date and time as a printout stamps them (the system's "General Date"):
// the locale's short date and its long time with seconds, without the time
// zone that the long time format may name.
QString GeneralDate(const QDateTime& at);

} // namespace platform
