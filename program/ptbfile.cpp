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
#include <QRegularExpression>
#include <QTableWidget>

namespace ssprog {

namespace {

constexpr int kPtbfileWidth[7] = {4, 12, 7, 7, 7, 7, 2};
// Printed columns in twips. The position and the columns after it stand 300
// twips further right than the layout's 650..8650: at 12 points the point's
// heading and a three-digit point need about 700 twips, not 400.
constexpr int kPrintX[7] = {250, 950, 2950, 4450, 5950, 7450, 8950};
constexpr int kMaxRecords = 255; // a point travels as two hexadecimal digits

// A field as the reader takes it: a number (a whole one but for the
// position, "." its separator), or the "------" of a read-only item, kept as
// it was shown.
bool PosFieldValid(int c, const QString& t) {
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return (c > 0 && t == QStringLiteral("------")) || (c == 1 ? decimal : whole).match(t).hasMatch();
}

int FileDecimals(const QString& position) {
    const qsizetype at = position.indexOf(QLatin1Char('.'));
    return at < 0 ? 0 : int(position.size() - at - 1);
}

// What the entry takes in column `c` of a table whose positions carry
// `decimals` decimals, as its message says it: "-999.999 to 999.999".
QString RangeText(int c, int decimals) {
    if (c != 1)
        return QStringLiteral("0 to %1").arg(PosColMax(c));
    QString max = QString::number(PosDigitsMax);
    if (decimals > 0)
        max.insert(max.size() - decimals, QLatin1Char('.'));
    return QStringLiteral("-%1 to %1").arg(max);
}

bool Refused(PosFileFault* fault, bool range, int point, int column, const QString& why) {
    if (fault)
        *fault = {range, point, column, why};
    return false;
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

bool PosFileParse(const QByteArray& bytes, std::vector<QStringList>& rows, PosFileFault* fault,
                  int points) {
    rows.clear();
    if (fault)
        *fault = {};
    const qsizetype n = bytes.size() / PosRecLen;
    if (n < 1)
        return Refused(fault, false, 0, -1,
                       QStringLiteral("Shorter than the record of one point (%1 bytes)").arg(PosRecLen));
    if (n > kMaxRecords)
        return Refused(fault, false, 0, -1,
                       QStringLiteral("More points than a table holds (%1)").arg(kMaxRecords));
    // A file cut inside a record is damaged, its last record included.
    if (bytes.size() % PosRecLen != 0)
        return Refused(fault, false, int(n) + 1, -1, QStringLiteral("the file ends inside the record"));
    // Points beyond the amplifier's would go to points it does not have:
    // the file is refused before any of its values is looked at.
    if (n > points) {
        Refused(fault, false, 0, -1,
                QStringLiteral("%1 points in the file, %2 in the amplifier").arg(n).arg(points));
        if (fault)
            fault->count = true;
        return false;
    }
    std::vector<QStringList> out;
    int unit = 0; // the decimals of the first position, which choose the unit
    for (qsizetype r = 0; r < n; ++r) {
        const int point = int(r) + 1;
        const QByteArray rec = bytes.mid(r * PosRecLen, PosRecLen);
        if (rec.mid(46, 2) != "\r\n")
            return Refused(fault, false, point, -1, QStringLiteral("the record does not end in CR LF"));
        QStringList f;
        int at = 0;
        for (int c = 0; c < 7; ++c) {
            QString t = QString::fromLatin1(rec.mid(at, kPtbfileWidth[c]));
            at += kPtbfileWidth[c];
            while (t.endsWith(QLatin1Char(' ')))
                t.chop(1);
            if (!PosFieldValid(c, t))
                return Refused(fault, false, point, c, QStringLiteral("\"%1\" is not a number").arg(t));
            f << t;
        }
        // The window shows point n on row n: a record numbered otherwise
        // would show its values under another point than the one they go to.
        if (f[0] != QString::number(point))
            return Refused(fault, false, point, 0, QStringLiteral("\"%1\" is not its place").arg(f[0]));
        if (r == 0)
            unit = FileDecimals(f[1]);
        for (int c = 1; c < 7; ++c) {
            if (f[c] == QStringLiteral("------"))
                continue;
            if (c == 1 && FileDecimals(f[1]) > PosDecimalsMax)
                return Refused(fault, true, point, c,
                               QStringLiteral("%1 has more decimals than a unit gives (%2)")
                                   .arg(f[c])
                                   .arg(PosDecimalsMax));
            if (c == 1 && FileDecimals(f[1]) != unit)
                return Refused(fault, true, point, c,
                               QStringLiteral("%1 is not in the first point's unit (%2 decimals)")
                                   .arg(f[c])
                                   .arg(unit));
            if (!PosValueValid(c, f[c], QLatin1Char('.')))
                return Refused(fault, true, point, c,
                               QStringLiteral("%1 lies outside %2").arg(f[c], RangeText(c, unit)));
        }
        out.push_back(f);
    }
    rows = std::move(out);
    return true;
}

namespace {

// `fault` naming its point and column by the window's headings.
QString FaultText(const QTableWidget& g, const PosFileFault& fault) {
    QString where;
    if (fault.point > 0)
        where = QStringLiteral("%1 %2").arg(GridText(g, 0, 0)).arg(fault.point);
    if (fault.column >= 0)
        where += QStringLiteral(", ") + GridText(g, 0, fault.column);
    return where.isEmpty() ? fault.why : where + QStringLiteral(": ") + fault.why;
}

// The refusal of file `path` for `fault`.
void PosFileRefused(const QTableWidget& g, const QString& path, const PosFileFault& fault) {
    const QString why = FaultText(g, fault);
    if (fault.count)
        sslink::MsgShow(QStringLiteral("0237"), QStringLiteral("\r\n%1 (%2)").arg(why, path), 48);
    else if (fault.range)
        sslink::MsgShow(QStringLiteral("0236"), QStringLiteral("\r\n%1 (%2)").arg(why, path), 48);
    else
        sslink::FileDamagedShow(why, path, 48);
}

} // namespace

bool PosFileLoad(poszq5k_frm& w, const QString& path) {
    std::vector<QStringList> rows;
    QByteArray bytes;
    const platform::FileResult r =
        platform::ReadWhole(path, qint64(kMaxRecords + 1) * PosRecLen, bytes);
    // Checked whole before the grid changes: a damaged file loses nothing.
    PosFileFault fault;
    if (r.number == 7) {
        fault.why = QStringLiteral("More points than a table holds (%1)").arg(kMaxRecords);
    } else if (!r.Ok()) {
        sslink::FileErrorShow(r.number, r.text, path, 48);
        return false;
    }
    if (!fault.why.isEmpty() || !PosFileParse(bytes, rows, &fault, w.PosPoints)) {
        PosFileRefused(*w.Grid1, path, fault);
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
        }
        all += PosFileRec(cells);
    }
    // Nor is a table saved that its file could not be read back with.
    std::vector<QStringList> back;
    PosFileFault fault;
    if (!PosFileParse(all, back, &fault)) {
        sslink::MsgShow(QStringLiteral("0235"), QStringLiteral("\r\n") + FaultText(g, fault), 48);
        return false;
    }
    const platform::FileResult r = platform::SaveFile(path, all);
    if (!r.Ok()) {
        sslink::FileErrorShow(r.number, r.text, path, 48);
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
