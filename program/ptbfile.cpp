#include "program/ptbfile.h"

#include "link/checks.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/printjob.h"
#include "link/runerror.h"
#include "link/stations.h"
#include "platform/filesave.h"
#include "program/prgprint.h"
#include "program/ptbwin.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPrinter>
#include <QTableWidget>

namespace ssprog {

namespace {

constexpr int kPtbfileWidth[7] = {4, 12, 7, 7, 7, 7, 2};
// Printed columns in twips. The position and the columns after it stand 300
// twips further right than the layout's 650..8650: at 12 points the point's
// heading and a three-digit point need about 700 twips, not 400.
constexpr int kPrintX[7] = {250, 950, 2950, 4450, 5950, 7450, 8950};
constexpr int kMaxRecords = 255; // a point travels as two hexadecimal digits

bool Numeric(const QString& t, bool integer) {
    if (t.isEmpty())
        return false;
    bool ok = false;
    if (integer)
        t.toLongLong(&ok);
    else
        t.toDouble(&ok); // "." here, whatever the locale
    return ok;
}

// A field as the reader takes it: a number (a whole one but for the
// position), or the "------" of a read-only item, kept as it was shown.
bool PosFieldValid(int c, const QString& t) {
    return (c > 0 && t == QStringLiteral("------")) || Numeric(t.trimmed(), c != 1);
}

} // namespace

QByteArray PosFileRec(const QStringList& cells) {
    QByteArray rec;
    for (int c = 0; c < 7; ++c) {
        QString t = cells.value(c);
        if (c > 0)
            t.replace(QLatin1Char(','), QLatin1Char('.'));
        rec += t.toLatin1().left(kPtbfileWidth[c]).leftJustified(kPtbfileWidth[c], ' ');
    }
    return rec + "\r\n";
}

bool PosFileParse(const QByteArray& bytes, std::vector<QStringList>& rows) {
    rows.clear();
    const qsizetype n = bytes.size() / PosRecLen;
    // A file cut inside a record is damaged, its last record included.
    if (n < 1 || n > kMaxRecords || bytes.size() % PosRecLen != 0)
        return false;
    for (qsizetype r = 0; r < n; ++r) {
        const QByteArray rec = bytes.mid(r * PosRecLen, PosRecLen);
        if (rec.mid(46, 2) != "\r\n")
            return false;
        QStringList f;
        int at = 0;
        for (int c = 0; c < 7; ++c) {
            QString t = QString::fromLatin1(rec.mid(at, kPtbfileWidth[c]));
            at += kPtbfileWidth[c];
            while (t.endsWith(QLatin1Char(' ')))
                t.chop(1);
            if (!PosFieldValid(c, t))
                return false;
            f << t;
        }
        rows.push_back(f);
    }
    return true;
}

bool PosFileLoad(poszq5k_frm& w, const QString& path) {
    std::vector<QStringList> rows;
    QByteArray bytes;
    const platform::FileResult r =
        platform::ReadWhole(path, qint64(kMaxRecords + 1) * PosRecLen, bytes);
    if (!r.Ok()) {
        sslink::MsgShow(QStringLiteral("0039"), QStringLiteral(" %1").arg(r.number), 48);
        return false;
    }
    // Checked whole before the grid changes: a damaged file loses nothing.
    if (!PosFileParse(bytes, rows)) {
        sslink::MsgShow(QStringLiteral("0039"), QStringLiteral(" ") + path, 48);
        return false;
    }
    Ptb().PosLoading = 1;
    QTableWidget& g = *w.Grid1;
    g.setRowCount(int(rows.size()) + 1);
    const QString sep = QLocale().decimalPoint();
    for (size_t r = 0; r < rows.size(); ++r) {
        QStringList f7 = rows[r];
        f7[1].replace(QLatin1Char('.'), sep);
        for (int c = 0; c < 7; ++c) {
            QTableWidgetItem* it = g.item(int(r) + 1, c);
            if (!it)
                g.setItem(int(r) + 1, c, it = new QTableWidgetItem);
            it->setText(f7[c]);
        }
        g.setRowHeight(int(r) + 1, g.rowHeight(0));
    }
    const QString p1 = GridText(g, 1, 1);
    const qsizetype i = p1.indexOf(sep);
    const char digit = char('0' + (i < 0 ? 0 : int(p1.size() - i)));
    for (int k = 0; k < 4; ++k)
        if (poszq5k_frm::UnitDigit(k) == digit)
            w.Combo1->setCurrentIndex(k);
    w.PosGridTop();
    Ptb().PosLoading = 0;
    return true;
}

bool PosFileSave(poszq5k_frm& w, const QString& path) {
    QTableWidget& g = *w.Grid1;
    g.setCurrentCell(1, 1);
    if (GridText(g, 1, 1).isEmpty()) {
        sslink::MsgShow(QStringLiteral("0013"), QString(), 48);
        return false;
    }
    QByteArray all;
    for (int r = 1; r < g.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 7; ++c) {
            cells << GridText(g, r, c);
            // A cell is never cut or changed on its way to the file.
            QString stored = cells.last();
            if (c > 0)
                stored.replace(QLatin1Char(','), QLatin1Char('.'));
            if (!sslink::FileFieldFits(stored, kPtbfileWidth[c])) {
                sslink::FileTextRefused(stored);
                return false;
            }
            // Nor is a cell saved that the file could not be read back with.
            if (!PosFieldValid(c, stored)) {
                sslink::MsgShow(
                    QStringLiteral("0235"),
                    QStringLiteral("\r\n%1 %2, %3: \"%4\"")
                        .arg(GridText(g, 0, 0), GridText(g, r, 0), GridText(g, 0, c), stored),
                    48);
                return false;
            }
        }
        all += PosFileRec(cells);
    }
    const platform::FileResult r = platform::SaveFile(path, all);
    if (!r.Ok()) {
        sslink::MsgShow(QStringLiteral("0039"), QStringLiteral(" %1\r\n%2").arg(r.number).arg(path),
                        48);
        return false;
    }
    w.PosGridTop();
    return true;
}

void PosPrint(poszq5k_frm& w, PrgPrinter& prn) {
    QTableWidget& g = *w.Grid1;
    if (prn.Begin()) {
        prn.FontSize(12);
        const int lh = prn.LineHeight();
        int next = 0;
        // The top of the next line, on a new page where it would pass the
        // bottom.
        auto line = [&] {
            if (next > 0 && next + lh > prn.PageHeight()) {
                prn.NewPage();
                next = 0;
            }
            next += lh;
            return next - lh;
        };
        prn.Text(250, line(), w.Label1[1]->text() + QStringLiteral(" ") + w.Label2->text());
        const int heads = line();
        for (int c = 0; c < 7; ++c)
            prn.Text(kPrintX[c], heads, GridText(g, 0, c));
        prn.Text(0, line(), QString(95, QLatin1Char('-')));
        for (int r = 1; r < g.rowCount() && !prn.Failed(); ++r) {
            const int y = line();
            for (int c = 0; c < 7; ++c)
                prn.Text(kPrintX[c], y, sslink::PrintField(GridText(g, r, c), kPtbfileWidth[c]));
        }
    }
    prn.EndDoc();
    w.PosGridTop();
}

void PosPrint(poszq5k_frm& w) {
    QPrinter printer(QPrinter::HighResolution);
    if (!sslink::PrintTarget(printer, &w))
        return;
    QtPrgPrinter prn(printer);
    PosPrint(w, prn);
    // The printer's failure is the File menu's to report.
    if (prn.Failed())
        sslink::PrintFailed(printer);
}

} // namespace ssprog
