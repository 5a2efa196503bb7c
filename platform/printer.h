#pragma once
// Where printouts go: on screen the print dialog chooses the printer; tests
// (and a run without a printer) send every printout to a PDF file instead.
#include <QString>

class QPrinter;
class QWidget;

namespace platform {

// Prepares `p` for one printout. False when the user cancelled the print
// dialog. With a PDF file set, no dialog is shown.
bool PrinterSetup(QPrinter& p, QWidget* parent = nullptr);

// Every later printout goes to PDF file `path` ("" = the printer again).
void SetPrintToFile(const QString& path);

} // namespace platform
