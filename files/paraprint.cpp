#include "files/parafile.h"

#include "link/globals.h"
#include "link/runerror.h"
#include "params/paramet.h"
#include "platform/printer.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QTableWidget>

namespace ssfiles {

namespace {

constexpr int kErrPrinter = 482;

// Cut or padded with blanks to `width` characters.
QString Fit(const QString& s, int width) {
    return s.left(width).leftJustified(width, QLatin1Char(' '));
}

// Line printing in twips from the left edge of the printable area, with
// pages that advance by themselves.
class LinePrinter {
  public:
    explicit LinePrinter(QPrinter& p) : printer_(p) {}
    void Begin(const QString& font, int size) {
        if (!painter_.begin(&printer_))
            throw sslink::RunError(kErrPrinter, QStringLiteral("The printer is not ready."));
        const double s = printer_.resolution() / 1440.0;
        painter_.scale(s, s);
        QFont f(font.isEmpty() ? QStringLiteral("Monospace") : font);
        f.setStyleHint(QFont::TypeWriter);
        f.setPointSize(size);
        painter_.setFont(f);
        lineHeight_ = QFontMetrics(f, &printer_).height() * 1440 / printer_.resolution();
        pageHeight_ = int(printer_.height() * 1440.0 / printer_.resolution());
    }
    void At(int x, const QString& text) {
        if (y_ + lineHeight_ > pageHeight_) {
            if (!printer_.newPage())
                throw sslink::RunError(kErrPrinter, QStringLiteral("The printer is not ready."));
            y_ = 0;
        }
        painter_.drawText(x, y_ + painter_.fontMetrics().ascent() * 1440 / printer_.resolution(),
                          text);
    }
    void EndLine() { y_ += lineHeight_; }
    void End() {
        if (!painter_.end())
            throw sslink::RunError(kErrPrinter, QStringLiteral("The printer is not ready."));
    }

  private:
    QPrinter& printer_;
    QPainter painter_;
    int y_ = 0, lineHeight_ = 240, pageHeight_ = 15000;
};

struct Cursor {
    Cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Cursor() { QApplication::restoreOverrideCursor(); }
};

constexpr int kPos[5] = {250, 670, 4750, 6250, 8250};
constexpr int kWidth[5] = {3, 29, 8, 15, 13};

} // namespace

void ParaPrint(QWidget* form) {
    auto* w = qobject_cast<ssparams::paramet_frm*>(form);
    if (!w)
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (!platform::PrinterSetup(printer, w))
        return; // the user cancelled the print dialog
    Cursor cursor;
    LinePrinter prn(printer);
    prn.Begin(sslink::Sys().SysFontName, 12);
    prn.At(250, w->Label2->text() + QLatin1Char(' ') + w->Label7->text());
    prn.EndLine();
    w->SetRow(0);
    for (int c = 0; c < 5; ++c)
        prn.At(kPos[c], w->Label3[size_t(c)]->text());
    prn.EndLine();
    prn.At(0, QString(95, QLatin1Char('-')));
    prn.EndLine();
    for (int n = 1; n < w->Rows(); ++n) {
        for (int c = 0; c < 5; ++c) {
            QString t = w->Cell(n, c);
            if (c == 1)
                t = t.trimmed();
            prn.At(kPos[c], Fit(t, kWidth[c]));
        }
        prn.EndLine();
        if (n % 10 == 0) {
            prn.At(0, QString(100, QLatin1Char('-')));
            prn.EndLine();
        }
    }
    prn.End();
    w->ParaGridTop();
}

} // namespace ssfiles
