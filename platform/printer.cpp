#include "platform/printer.h"

#include <QPrintDialog>
#include <QPrinter>

namespace platform {

namespace {
QString g_pdf;
}

void SetPrintToFile(const QString& path) {
    g_pdf = path;
}

void PrinterUseDefault(QPrinter& p) {
    if (!g_pdf.isEmpty()) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(g_pdf);
    }
}

bool PrinterSetup(QPrinter& p, QWidget* parent) {
    if (!g_pdf.isEmpty()) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(g_pdf);
        return true;
    }
    QPrintDialog d(&p, parent);
    return d.exec() == QDialog::Accepted;
}

} // namespace platform
