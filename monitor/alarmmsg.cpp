/*
 * Finds the display number, name and text lines of an alarm in a file of fixed-length records. The
 * caller opens the file once with AlarmFileOpen and can then call AlarmLookup repeatedly, as each
 * lookup seeks from record 1 again.
 */
#include "monitor/alarmmsg.h"

#include "link/globals.h"
#include "link/link.h"
#include "link/runerror.h"
#include "monitor/pageutil.h"

namespace monitor {

namespace {

// n counts from 1, and the last 2 bytes of a record are not read. Past the end of the file too few
// bytes arrive, which gives false.
bool ReadRec(QFile& f, int n, AlarmMsgRec& rec) {
    if (!f.seek(qint64(n - 1) * AlarmRecLen))
        return false;
    const QByteArray b = f.read(AlarmRecLen - 2);
    // A short last record still counts when it reaches its text field.
    if (b.size() < 37)
        return false;
    rec.Code = b.mid(0, 3);
    rec.LineCnt = b.mid(3, 2);
    rec.DispNo = b.mid(5, 9);
    rec.AlmName = b.mid(14, 23);
    rec.TextLine = b.mid(37, 90);
    return true;
}

QString Trimmed(const QByteArray& b) {
    QString s = QString::fromLatin1(b);
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    s.truncate(n);
    return s;
}

} // namespace

void AlarmRecClear(AlarmMsgRec& rec) {
    rec.Code = QByteArray(3, ' ');
    rec.LineCnt = QByteArray(2, ' ');
    rec.DispNo = QByteArray(9, ' ');
    rec.AlmName = QByteArray(23, ' ');
    rec.TextLine = QByteArray(90, ' ');
}

// An empty name would leave just the folder path, so it is refused before open is tried.
void AlarmFileOpen(QFile& f) {
    const QString name = sslink::Sys().AlarmMsgFile;
    f.setFileName(sslink::Link().SysPath + name);
    if (name.isEmpty() || !f.open(QIODevice::ReadOnly))
        throw sslink::RunError(sslink::ErrFileNotFound,
                               QStringLiteral("File not found: %1").arg(name));
}

// code must be the two characters that start Code; the first match wins. DispNo and Name keep
// their padding, the text lines lose it.
AlarmText AlarmLookup(QFile& f, const QByteArray& code) {
    AlarmMsgRec rec;
    AlarmRecClear(rec);
    int n = 1;
    for (;; ++n) {
        if (!ReadRec(f, n, rec)) {
            // Not in the file: the alarm is shown by its code alone.
            AlarmText t;
            t.DispNo = QStringLiteral("AL") + QString::fromLatin1(code);
            t.Name = QString(23, u' ');
            t.Lines << QString();
            return t;
        }
        if (rec.Code.left(2) == code)
            break;
    }
    AlarmText t;
    t.DispNo = QString::fromLatin1(rec.DispNo);
    t.Name = QString::fromLatin1(rec.AlmName);
    t.Lines << Trimmed(rec.TextLine);
    // The count includes the matching record: 3 reads records n + 1 and n + 2 as well, 1 or less
    // reads no more.
    const int count = LeadingInt(rec.LineCnt);
    for (int k = 1; k < count; ++k) {
        AlarmMsgRec more;
        if (!ReadRec(f, n + k, more))
            throw sslink::RunError(
                sslink::ErrPastEnd,
                QStringLiteral("Input past end of file: %1, alarm %2 line %3")
                    .arg(f.fileName().section(u'/', -1), QString::fromLatin1(code))
                    .arg(k + 1));
        t.Lines << Trimmed(more.TextLine);
    }
    return t;
}

} // namespace monitor
