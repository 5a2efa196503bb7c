#include "link/printjob.h"

#include "link/globals.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "platform/msgbox.h"
#include "platform/printer.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QWidget>

#include <algorithm>
#include <cmath>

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
        MsgShow(QStringLiteral("0012"), QLatin1Char(' ') + path, platform::MbIconExclamation);
        return false;
    }
    f.close();
    if (!exists) {
        f.remove();
        return true;
    }
    return AskReplace(path);
}

// At least the least margin on each side; more where the printer needs it.
void KeepMargins(QPrinter& p) {
    QMarginsF m = p.pageLayout().margins(QPageLayout::Point);
    m.setLeft(std::max(m.left(), PrintMarginPt));
    m.setTop(std::max(m.top(), PrintMarginPt));
    m.setRight(std::max(m.right(), PrintMarginPt));
    m.setBottom(std::max(m.bottom(), PrintMarginPt));
    p.setPageMargins(m, QPageLayout::Point);
}

// Letters as typed: no ligature joins them, so the word stays searchable.
QFont TypedLetters(QFont f) {
    f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::PreferNoShaping));
    return f;
}

} // namespace

void PrintFailed(const QPrinter& p) {
    if (p.outputFormat() == QPrinter::PdfFormat && !p.outputFileName().isEmpty())
        throw RunError(ErrPrinter, QStringLiteral("The PDF file could not be written: ") +
                                       p.outputFileName());
    throw RunError(ErrPrinter, QStringLiteral("The printer is not ready."));
}

bool PrintTarget(QPrinter& p, QWidget* parent) {
    if (!platform::PrinterChoose(p, parent, PdfFileUsable))
        return false;
    KeepMargins(p);
    return true;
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
    page.setFont(TypedLetters(page.font()));
    for (QWidget* w : page.findChildren<QWidget*>())
        w->setFont(TypedLetters(w->font()));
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

QString PrintField(const QString& s, int width) {
    return s.left(width).leftJustified(width, QLatin1Char(' '));
}

TwipsPrint::TwipsPrint(QPrinter& p) : printer_(p) {}

TwipsPrint::~TwipsPrint() {
    if (painter_.isActive())
        painter_.end();
}

void TwipsPrint::Begin() {
    PrintBegin(painter_, printer_);
    scale_ = printer_.resolution() / 1440.0;
}

void TwipsPrint::Font(double points) {
    SetFont(QFont(), points);
}

void TwipsPrint::SysFont(double points) {
    const QString name = Sys().SysFontName;
    SetFont(name.isEmpty() ? QFont() : QFont(name), points);
}

// Set in points on the printer itself (not through a scaled painter, which
// would scale the size again).
void TwipsPrint::SetFont(QFont f, double points) {
    f.setPointSizeF(points);
    painter_.setFont(TypedLetters(f));
}

int TwipsPrint::LineHeight() const {
    return int(std::lround(QFontMetricsF(painter_.font(), &printer_).height() / scale_));
}

int TwipsPrint::Width() const {
    return int(printer_.width() / scale_);
}

int TwipsPrint::Height() const {
    return int(printer_.height() / scale_);
}

void TwipsPrint::Text(int x, int y, const QString& s) {
    const QFontMetricsF fm(painter_.font(), &printer_);
    painter_.drawText(QPointF(Dev(x), Dev(y) + fm.ascent()), s);
}

void TwipsPrint::Pen(int pixels) {
    // A rule ends where it is said to end, not half its width beyond.
    painter_.setPen(QPen(Qt::black, Dev(pixels * 15), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
}

void TwipsPrint::Line(int x1, int y1, int x2, int y2) {
    painter_.drawLine(QPointF(Dev(x1), Dev(y1)), QPointF(Dev(x2), Dev(y2)));
}

void TwipsPrint::Box(int x1, int y1, int x2, int y2) {
    painter_.drawRect(QRectF(QPointF(Dev(x1), Dev(y1)), QPointF(Dev(x2), Dev(y2))));
}

void TwipsPrint::NewPage() {
    PrintNewPage(printer_);
}

void TwipsPrint::End() {
    PrintEnd(painter_);
}

void TwipsPrint::Top(int twips) {
    top_ = y_ = twips;
}

void TwipsPrint::At(int x, const QString& s) {
    if (y_ > top_ && y_ + LineHeight() > Height()) {
        NewPage();
        y_ = top_;
    }
    Text(x, y_, s);
}

void TwipsPrint::EndLine() {
    y_ += LineHeight();
}

} // namespace sslink
