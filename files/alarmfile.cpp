/*
 * Moves the values-at-alarm page between its labels, a file of fixed-width records and the
 * printer. The labels are the only store: AlarmFileOps gives the File menu its three actions, and
 * each looks the labels up anew through AlarmPageOf. Saving checks and encodes the rows one by one
 * and hands the finished bytes to the disk in one go. Loading runs the other way, with the whole
 * file parsed before the first label changes. A successful load through the menu also sets the
 * shared AlarmWinOpen flag.
 */
#include "files/alarmfile.h"

#include "link/checks.h"
#include "link/disptext.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/messages.h"
#include "link/printjob.h"
#include "link/runerror.h"
#include "platform/filesave.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPrinter>

#include <utility>

namespace ssfiles {

namespace {

constexpr int kStyle = 48;

// Field (offset, width) of a record.
constexpr int kNoAt = 0, kNoWidth = 3;
// The fields follow one another without gaps: 3 + 35 = 38, 38 + 9 = 47, 47 + 6 = 53. CR LF takes
// bytes 53 and 54, which makes the 55 of kAlarmRecLen; a changed width moves all that follows.
constexpr int kNameAt = 3, kNameWidth = 35;
constexpr int kValueAt = 38, kValueWidth = 9;
constexpr int kUnitAt = 47, kUnitWidth = 6;

// Overwrites exactly as many bytes as the text has, so the record keeps its length and the blanks
// behind a short text remain. "12.5" at 38 fills bytes 38 to 41 and leaves 42 to 46 blank.
void Put(QByteArray& rec, int at, int width, const QString& text) {
    const QByteArray b = text.toLatin1().left(width);
    rec.replace(at, b.size(), b);
}

// Takes off the padding on the right only; leading blanks stay. A field of blanks gives an empty
// text.
QString Get(const QByteArray& rec, int at, int width) {
    QString s = QString::fromLatin1(rec.mid(at, width));
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

// Searches from the bottom, so unnamed rows in between do not end the table: with names in rows 0,
// 1 and 4 the answer is 4. It is -1 when no row is named.
int LastNamed(const AlarmPage& page) {
    for (int n = kAlarmRows - 1; n >= 0; --n)
        if (page.Name[size_t(n)] && !page.Name[size_t(n)]->text().isEmpty())
            return n;
    return -1;
}

struct Hourglass {
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Starts from a record full of blanks, so what the fields do not fill is already padding. Texts
// too long are cut here without notice, which is why AlarmFileSave asks AlarmRowFits first.
QByteArray AlarmRecEncode(int n, const AlarmRow& row) {
    QByteArray rec(kAlarmRecLen, ' ');
    // The file counts rows from 1, so row 0 is written as "1" and two blanks.
    Put(rec, kNoAt, kNoWidth, QString::number(n + 1));
    Put(rec, kNameAt, kNameWidth, row.Name);
    QString value = row.Value;
    value.replace(u',', u'.');
    Put(rec, kValueAt, kValueWidth, value);
    Put(rec, kUnitAt, kUnitWidth, row.Unit);
    rec[53] = '\r';
    rec[54] = '\n';
    return rec;
}

bool AlarmRowFits(const AlarmRow& row) {
    // The same replacement as in AlarmRecEncode, so the text checked is the text that gets
    // written.
    QString value = row.Value;
    value.replace(u',', u'.');
    const std::pair<QString, int> fields[] = {
        {row.Name, kNameWidth}, {value, kValueWidth}, {row.Unit, kUnitWidth}};
    for (const auto& [text, width] : fields)
        if (!sslink::FileFieldFits(text, width)) {
            // Only the first field that does not fit is reported.
            sslink::FileTextRefused(text);
            return false;
        }
    return true;
}

// Checks the length first and then each record's ending. After a refusal `rows` may hold the
// records before the bad one, so a caller must go by the result and not by the rows.
bool AlarmFileParse(const QByteArray& data, std::vector<AlarmRow>& rows, QString* why) {
    rows.clear();
    auto refuse = [why](const QString& w) {
        if (why)
            *why = w;
        return false;
    };
    if (data.isEmpty())
        return refuse(QStringLiteral("The file is empty"));
    // Whole records are counted: 1045 bytes are 19 and too many, while 991 bytes still count as 18
    // and are refused by the next test for the odd byte.
    if (data.size() / kAlarmRecLen > kAlarmRows)
        return refuse(QStringLiteral("More than %1 records").arg(kAlarmRows));
    // For 120 bytes, two records are whole and 10 bytes are left over, so record 3 is named.
    if (data.size() % kAlarmRecLen != 0)
        return refuse(QStringLiteral("The file ends inside record %1").arg(data.size() / kAlarmRecLen + 1));
    for (qsizetype at = 0; at < data.size(); at += kAlarmRecLen) {
        const QByteArray rec = data.mid(at, kAlarmRecLen);
        // With the length already right, this finds records whose bytes have shifted or whose line
        // ends were converted.
        if (rec.right(2) != "\r\n")
            return refuse(QStringLiteral("Record %1 does not end in CR LF").arg(at / kAlarmRecLen + 1));
        // The row number is not read: the record's place decides the row.
        rows.push_back({Get(rec, kNameAt, kNameWidth), Get(rec, kValueAt, kValueWidth),
                        Get(rec, kUnitAt, kUnitWidth)});
    }
    return true;
}

bool AlarmFileSave(const AlarmPage& page, const QString& path) {
    // The first row must be named; otherwise nothing is saved and the page's file name is emptied
    // too.
    if (!page.Name[0] || page.Name[0]->text().isEmpty()) {
        sslink::MsgShow("0009", QString(), kStyle);
        if (page.Path)
            page.Path->clear();
        return false;
    }
    QByteArray all;
    const int last = LastNamed(page);
    // Unnamed rows up to the last named one are written as well, because a record's place in the
    // file is its row number when loaded.
    for (int n = 0; n <= last; ++n) {
        const AlarmRow row{page.Name[size_t(n)]->text(), page.Value[size_t(n)]->text(),
                           page.Unit[size_t(n)]->text()};
        // A caption is never cut or changed on its way to the file: one that
        // does not fit its field is refused before anything is written.
        if (!AlarmRowFits(row))
            return false;
        all += AlarmRecEncode(n, row);
    }
    // The old file is replaced only by a whole new one.
    const platform::FileResult r = platform::SaveFile(path, all);
    if (!r.Ok()) {
        // The file system's failures (61 to 71) with their description,
        // anything else as an unexpected error; both name the user's file.
        if (r.number >= 61 && r.number <= 71)
            sslink::FileFailureShow(r, kStyle);
        else
            sslink::FileErrorShow(r.number, r.text, path, kStyle);
        return false;
    }
    return true;
}

bool AlarmFileLoad(const AlarmPage& page, const QString& path, int ampType) {
    QByteArray data;
    // A file longer than 18 records is refused before it is read.
    const platform::FileResult r =
        platform::ReadWhole(path, qint64(kAlarmRows) * kAlarmRecLen, data);
    // Number 7 is taken as the file being over the limit, so it is reported as a damaged file and
    // not as a read error.
    if (r.number == 7) {
        sslink::FileDamagedShow(QStringLiteral("More than %1 records").arg(kAlarmRows), path,
                                kStyle);
        return false;
    }
    if (!r.Ok()) {
        sslink::FileErrorShow(r.number, r.text, path, kStyle);
        return false;
    }
    // Checked whole before a label changes: a damaged file loses nothing.
    std::vector<AlarmRow> rows;
    QString why;
    if (!AlarmFileParse(data, rows, &why)) {
        sslink::FileDamagedShow(why, path, kStyle);
        return false;
    }
    // On other types the rows beyond the file's last record keep their texts: after a file of 5
    // records, rows 5 to 17 are unchanged.
    if (ampType == 12 || ampType == 13) {
        for (int n = 0; n < kAlarmRows; ++n) {
            page.Name[size_t(n)]->clear();
            page.Value[size_t(n)]->clear();
            page.Unit[size_t(n)]->clear();
        }
    }
    // Files carry "."; the page shows the separator of the program's locale. Saving turns a ","
    // back into ".".
    const QString sep = QLocale().decimalPoint();
    // AlarmFileParse allows at most kAlarmRows records, so `n` stays inside the label arrays.
    for (size_t n = 0; n < rows.size(); ++n) {
        QString value = rows[n].Value;
        value.replace(u'.', sep);
        page.Name[n]->setText(rows[n].Name);
        page.Value[n]->setText(value);
        page.Unit[n]->setText(rows[n].Unit);
    }
    return true;
}

void AlarmPrint(const AlarmPage& page) {
    QPrinter printer(QPrinter::HighResolution);
    if (!sslink::PrintTarget(printer, page.Path ? page.Path->window() : nullptr))
        return;
    // Set only after PrintTarget has returned, and taken back by the destructor even when printing
    // throws.
    Hourglass hourglass;
    QStringList head(8, QString());
    sslink::DispTextLoad(head, QStringLiteral("1107"), QStringLiteral("12"));
    sslink::TwipsPrint prn(printer);
    prn.Begin();
    prn.SysFont(12);
    prn.At(250, (page.Caption ? page.Caption->text() : QString()) + u' ' +
                    (page.Path ? page.Path->text() : QString()));
    prn.EndLine();
    // Each heading over its own column: the blanks that part them would
    // place them by the width of a blank, which differs from font to font.
    prn.At(250, head[1]);
    prn.At(700, head[2].trimmed());
    prn.At(5250, head[3]);
    prn.At(6750, head[4]);
    prn.EndLine();
    prn.At(250, QString(79, u'-'));
    prn.EndLine();
    // A page without any named row still prints its first line under the headings, since -1
    // becomes 0.
    const int last = std::max(LastNamed(page), 0);
    for (int n = 0; n <= last; ++n) {
        // The same widths as in the file, at the same positions as the headings above.
        prn.At(250, sslink::PrintField(QString::number(n + 1), 3));
        prn.At(700, sslink::PrintField(page.Name[size_t(n)]->text(), 35));
        prn.At(5250, sslink::PrintField(page.Value[size_t(n)]->text(), 9));
        prn.At(6750, sslink::PrintField(page.Unit[size_t(n)]->text(), 6));
        prn.EndLine();
    }
    prn.End();
}

// All or nothing for the rows: labels are found by names such as "Label1(0)", and one missing
// label gives an empty page. The loops above can therefore use the labels without testing each.
AlarmPage AlarmPageOf(QWidget* form) {
    AlarmPage p;
    if (!form)
        return p;
    auto label = [form](const char* name, int i) {
        return form->findChild<QLabel*>(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i));
    };
    for (int n = 0; n < kAlarmRows; ++n) {
        p.Name[size_t(n)] = label("Label1", n);
        p.Value[size_t(n)] = label("Label2", n);
        p.Unit[size_t(n)] = label("Label3", n);
        if (!p.Name[size_t(n)] || !p.Value[size_t(n)] || !p.Unit[size_t(n)])
            return AlarmPage();
    }
    p.Caption = label("Label5", 0);
    p.Path = label("Label5", 1);
    // Path stands for the whole page, so it is dropped when the caption is missing; callers need
    // to test Path alone.
    if (!p.Caption)
        p.Path = nullptr;
    return p;
}

// Each action finds the page again from the form it is given, so no label pointer outlives a call.
// A form that is not this page makes Open and Save return false and Print do nothing.
sslink::FormFileOps AlarmFileOps() {
    sslink::FormFileOps ops;
    ops.Open = [](QWidget* form, const QString& path) {
        const AlarmPage p = AlarmPageOf(form);
        if (!p.Path)
            return false;
        const bool ok = AlarmFileLoad(p, path, sslink::Sys().AmpType);
        // Set only after a successful load; a refused file leaves the flag as it was.
        if (ok)
            sslink::Sys().AlarmWinOpen = true;
        return ok;
    };
    ops.Save = [](QWidget* form, const QString& path) {
        const AlarmPage p = AlarmPageOf(form);
        return p.Path && AlarmFileSave(p, path);
    };
    ops.Print = [](QWidget* form) {
        const AlarmPage p = AlarmPageOf(form);
        if (p.Path)
            AlarmPrint(p);
    };
    return ops;
}

} // namespace ssfiles
