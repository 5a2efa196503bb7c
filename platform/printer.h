#pragma once
// Where printouts go. A printout goes to the system's default printer with
// its current settings, without a dialog. Where no printer is installed (a
// laptop at the machine), Qt's print dialog asks instead; its print-to-file
// choice writes a PDF file. The dialog starts from the last choice, printer
// or file, kept in the settings ("Print/Printer", "Print/File").
#include <QDateTime>
#include <QString>

#include <functional>

class QPrinter;
class QWidget;

namespace platform {

// Checks the PDF file the dialog names before the dialog closes: true lets
// it close, false keeps it open for another name (the check has said why).
using PrintFileCheck = std::function<bool(const QString& path)>;

// Prepares `p` for one printout: the default printer, or where there is
// none the dialog's choice (its owner `parent`). False when the user
// cancelled the dialog. Without `check` the dialog checks the file itself.
bool PrinterChoose(QPrinter& p, QWidget* parent, const PrintFileCheck& check = {});

// True when the system has a default printer (no dialog is shown).
bool HasDefaultPrinter();

// Date and time as a printout stamps them (the system's "General Date"):
// the locale's short date and its long time with seconds, without the time
// zone that the long time format may name.
QString GeneralDate(const QDateTime& at);

} // namespace platform
