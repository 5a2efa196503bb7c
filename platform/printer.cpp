#include "platform/printer.h"

#include <QLocale>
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
