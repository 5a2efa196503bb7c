/*
 * Prints parameter grids line by line: At places text at fixed horizontal positions and EndLine
 * closes the line. Each printout first has PrintTarget settle the printer and gives up if that
 * returns false, then shows the wait cursor and runs a TwipsPrint from Begin to End. The two
 * single-list printouts share one column layout; the one of all stations has its own, on landscape
 * pages. Values come from the grid cells as they stand, the station file paths from the shared
 * Sys() state.
 */
#include "files/parafile.h"

#include "link/globals.h"
#include "link/printjob.h"
#include "link/runerror.h"
#include "params/paramet.h"
#include "platform/printer.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPrinter>
#include <QTableWidget>

namespace ssfiles {

namespace {

// Tied to scope, so the override cursor is also taken back when a RunError leaves the printout
// midway.
struct Cursor {
    Cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Cursor() { QApplication::restoreOverrideCursor(); }
};

// Both tables are indexed in print order: number, name, value, unit, range. The widths equal the
// field widths of a parameter file record.
constexpr int kPos[5] = {250, 670, 4750, 6250, 8250};
constexpr int kWidth[5] = {3, 29, 8, 15, 13};

} // namespace

void ParaPrint(QWidget* form) {
    auto* w = qobject_cast<ssparams::paramet_frm*>(form);
    if (!w)
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (!sslink::PrintTarget(printer, w))
        return;
    Cursor cursor;
    sslink::TwipsPrint prn(printer);
    prn.Begin();
    prn.SysFont(12);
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
            prn.At(kPos[c], sslink::PrintField(t, kWidth[c]));
        }
        prn.EndLine();
        // Row 0 holds the titles, so the rule follows rows 10, 20 and so on: after every tenth
        // parameter.
        if (n % 10 == 0) {
            prn.At(0, QString(100, QLatin1Char('-')));
            prn.EndLine();
        }
    }
    prn.End();
    w->ParaGridTop();
}

namespace {

// A cell that was never filled has no item and counts as empty text.
QString GridText(const QTableWidget& g, int row, int col) {
    const QTableWidgetItem* it = g.item(row, col);
    return it ? it->text() : QString();
}

// Station column k (1..8) holds its own file path.
QString StaPath(int k) {
    return sslink::Sys().StaFilePath[size_t(k - 1)];
}

} // namespace

void ParaStaPrint(const StaPage& page) {
    if (!page.grid)
        return;
    const QTableWidget& g = *page.grid;
    const int c = g.currentColumn();
    // Grid columns 4 to 11 are stations 1 to 8. Without a current cell the column is -1, which
    // ends here too.
    if (c < 4 || c > 11)
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (!sslink::PrintTarget(printer, g.window()))
        return;
    Cursor cursor;
    sslink::TwipsPrint prn(printer);
    prn.Begin();
    prn.SysFont(12);
    prn.At(250, page.title + QLatin1Char(' ') + StaPath(c - 3));
    prn.EndLine();
    // Headings in print order: number, name, value, unit, range.
    for (int k = 0; k < 5; ++k)
        prn.At(kPos[k], page.heads[k]);
    prn.EndLine();
    prn.At(0, QString(95, QLatin1Char('-')));
    prn.EndLine();
    for (int r = 2; r < g.rowCount(); ++r) {
        // The grid keeps unit and range in columns 2 and 3, ahead of the station values; here the
        // value moves to third place to match the headings.
        const QString cells[5] = {GridText(g, r, 0), GridText(g, r, 1).trimmed(), GridText(g, r, c),
                                  GridText(g, r, 2), GridText(g, r, 3)};
        for (int k = 0; k < 5; ++k)
            prn.At(kPos[k], sslink::PrintField(cells[k], kWidth[k]));
        prn.EndLine();
        // Parameters start at row 2, so the tenth is row 11 and (11 - 1) % 10 gives 0.
        if ((r - 1) % 10 == 0) {
            prn.At(0, QString(100, QLatin1Char('-')));
            prn.EndLine();
        }
    }
    prn.End();
}

void ParaStaPrintAll(const StaPage& page) {
    if (!page.grid)
        return;
    const QTableWidget& g = *page.grid;
    static constexpr int pos[12] = {1250, 1670,  4500,  6000,  7500,  8500,
                                    9500, 10500, 11500, 12500, 13500, 14500};
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    if (!sslink::PrintTarget(printer, g.window()))
        return;
    // Set again so that the page is landscape whatever orientation PrintTarget left; the positions
    // run out to 14500.
    printer.setPageOrientation(QPageLayout::Landscape);
    Cursor cursor;
    sslink::TwipsPrint prn(printer);
    prn.Begin();
    prn.SysFont(8);
    prn.Top(1000);
    prn.At(13500, platform::GeneralDate(QDateTime::currentDateTime()));
    prn.EndLine();
    prn.EndLine();
    prn.At(1250, page.title);
    prn.EndLine();
    for (int k = 1; k <= 8; ++k) {
        prn.At(1670, GridText(g, 0, k + 3) + QLatin1Char(' ') + StaPath(k));
        prn.EndLine();
    }
    prn.EndLine();
    // The four fixed columns take their title from row 1. A station shows its row 0 text here and
    // its row 1 text in brackets on the next line.
    for (int c = 0; c < 12; ++c)
        prn.At(pos[c], c < 4 ? QLatin1Char(' ') + GridText(g, 1, c)
                             : QStringLiteral(" |") + GridText(g, 0, c));
    prn.EndLine();
    for (int c = 4; c < 12; ++c)
        prn.At(pos[c], QStringLiteral(" |[") + GridText(g, 1, c) + QLatin1Char(']'));
    prn.EndLine();
    prn.At(1250, QString(178, QLatin1Char('-')));
    prn.EndLine();
    // Capped at 12, the number of entries in pos; a narrower grid prints just the columns it has.
    const int cols = std::min(g.columnCount(), 12);
    for (int r = 2; r < g.rowCount(); ++r) {
        for (int c = 0; c < cols; ++c)
            prn.At(pos[c],
                   (c >= 4 ? QStringLiteral(" |") : QStringLiteral(" ")) + GridText(g, r, c));
        prn.EndLine();
        if ((r - 1) % 10 == 0) {
            prn.At(1250, QString(178, QLatin1Char('-')));
            prn.EndLine();
        }
    }
    prn.End();
}

} // namespace ssfiles
