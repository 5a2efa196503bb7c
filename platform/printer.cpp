#include "platform/printer.h"

#include "platform/caught.h"
#include "platform/registry.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace platform {

namespace {

const QString kLastPrinter = QStringLiteral("Print/Printer");
const QString kLastFile = QStringLiteral("Print/File");

// The dialog starts from the last choice: a printer that is still there,
// else the last PDF file (a file in the home folder the first time).
void StartFromLastChoice(QPrinter& p) {
    const QString printer = RegSetting(kLastPrinter);
    if (!printer.isEmpty() && !QPrinterInfo::printerInfo(printer).isNull()) {
        p.setPrinterName(printer);
        return;
    }
    QString file = RegSetting(kLastFile);
    if (file.isEmpty())
        file = QDir::home().filePath(QStringLiteral("print.pdf"));
    p.setOutputFileName(file);
}

void RememberChoice(const QPrinter& p) {
    const bool toFile = p.outputFormat() == QPrinter::PdfFormat && !p.outputFileName().isEmpty();
    RegSaveSetting(kLastPrinter, toFile ? QString() : p.printerName());
    if (toFile)
        RegSaveSetting(kLastFile, p.outputFileName());
}

// The dialog's Print runs `check` on the named file in place of the
// dialog's own check, so that a file that cannot be written is reported
// the program's way; the dialog stays open for another name. A dialog
// without the file box it expects keeps its own check.
void CheckFileOnPrint(QPrintDialog& d, const PrintFileCheck& check) {
    auto* buttons = d.findChild<QDialogButtonBox*>();
    auto* file = d.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!buttons || !file)
        return;
    QObject::disconnect(buttons, &QDialogButtonBox::accepted, &d, nullptr);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, platform::Slot([&d, file, check] {
                         if (file->isEnabled() && !check(file->text()))
                             return;
                         d.accept();
                     }));
}

} // namespace

bool HasDefaultPrinter() {
    return !QPrinterInfo::defaultPrinter().isNull();
}

bool PrinterChoose(QPrinter& p, QWidget* parent, const PrintFileCheck& check) {
    if (HasDefaultPrinter())
        return true; // a new QPrinter stands on the default printer
    StartFromLastChoice(p);
    QPrintDialog d(&p, parent);
    // Every printout prints whole: no page range or selection to choose.
    d.setOption(QAbstractPrintDialog::PrintPageRange, false);
    d.setOption(QAbstractPrintDialog::PrintSelection, false);
    d.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (check)
        CheckFileOnPrint(d, check);
    if (d.exec() != QDialog::Accepted)
        return false;
    RememberChoice(p);
    return true;
}

QString GeneralDate(const QDateTime& at) {
    const QLocale loc;
    const QString full = loc.timeFormat(QLocale::LongFormat);
    QString time;
    bool quoted = false;
    for (QChar c : full) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            time += c;
    }
    return loc.toString(at.date(), QLocale::ShortFormat) + u' ' +
           loc.toString(at.time(), time.trimmed());
}

} // namespace platform
