#include "link/printjob.h"

#include "link/messages.h"
#include "link/runerror.h"
#include "platform/msgbox.h"
#include "platform/printer.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QWidget>

#include <algorithm>

namespace sslink {

namespace {

// The file the dialog names can be written: not a folder, its folder there
// and writable. A file that is there is replaced only when the user agrees.
bool PdfFileUsable(const QString& path) {
    const QFileInfo fi(path);
    const bool exists = fi.exists();
    QFile f(path);
    if (path.trimmed().isEmpty() || fi.isDir() || (exists && !fi.isWritable()) ||
        !f.open(QIODevice::Append)) {
        MsgShow(QStringLiteral("0012"), path, platform::MbIconExclamation);
        return false;
    }
    f.close();
    if (!exists) {
        f.remove();
        return true;
    }
    return AskReplace(path);
}

} // namespace

void PrintFailed(const QPrinter& p) {
    if (p.outputFormat() == QPrinter::PdfFormat && !p.outputFileName().isEmpty())
        throw RunError(ErrPrinter, QStringLiteral("The PDF file could not be written: ") +
                                       p.outputFileName());
    throw RunError(ErrPrinter, QStringLiteral("The printer is not ready."));
}

void PrintTarget(QPrinter& p, QWidget* parent) {
    if (!platform::PrinterChoose(p, parent, PdfFileUsable))
        throw RunError(ErrPrinter, QStringLiteral("The print was cancelled: nothing was printed."));
}

void PrintBegin(QPainter& painter, QPrinter& p) {
    if (!painter.begin(&p))
        PrintFailed(p);
}

void PrintNewPage(QPrinter& p) {
    if (!p.newPage())
        PrintFailed(p);
}

void PrintEnd(QPainter& painter) {
    if (!painter.isActive())
        return;
    auto* p = dynamic_cast<QPrinter*>(painter.device());
    if (!painter.end() && p)
        PrintFailed(*p);
}

void PrintWidget(QPainter& painter, const QPrinter& p, QWidget& page) {
    page.ensurePolished();
    // Recorded first: a widget rendered straight onto a printer becomes one
    // bitmap, while a recording keeps its texts and rules.
    QPicture pic;
    {
        QPainter rec(&pic);
        page.render(&rec, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    // Played back, the recording is scaled from its own resolution to the
    // printer's: one of its units is then `played` printer pixels.
    const double played = double(p.resolution()) / pic.logicalDpiX();
    const QRect room = p.pageLayout().paintRectPixels(p.resolution());
    const double fit =
        std::min(double(room.width()) / page.width(), double(room.height()) / page.height()) /
        played;
    const double s = std::min(pic.logicalDpiX() / 96.0, fit);
    painter.save();
    painter.scale(s, s);
    painter.drawPicture(0, 0, pic);
    painter.restore();
}

} // namespace sslink
