/*
 * Reads captions from a keyed text file, where the key stands in the first four columns and the
 * text starts at column 6. One path copies a single section into a window's array and turns a
 * RunError into a message and false; the start-up path fills shared fields of Sys() and lets
 * RunError go on to its caller. The cutters shorten a text in place at a marker character.
 */
#include "link/disptext.h"

#include "link/datamiss.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "link/settings.h"

#include <QFile>

namespace sslink {

namespace {

constexpr int kErrSubscript = 9;

// The text of a display-text line: everything from column 6 on.
QString TextOf(const QByteArray& line, const QFile& f) {
    // A line of exactly five characters passes and gives an empty text.
    if (line.size() < 5)
        throw RunError(
            ErrInvalidCall,
            QStringLiteral("Invalid procedure call: short line in %1").arg(f.fileName()));
    return QString::fromLatin1(line.mid(5));
}

} // namespace

bool DispTextLoad(QStringList& texts, const QString& startKey, const QString& endKey) {
    QFile f(Link().SysPath + Sys().DispTextFile);
    try {
        OpenForRead(f);
        const QByteArray start = startKey.toLatin1();
        const QByteArray end = endKey.toLatin1();
        QByteArray line = NextLineOrFail(f); // an empty file is a failure
        bool found = line.left(4) == start;
        while (!found && ReadTextLine(f, line))
            found = line.left(4) == start;
        if (!found)
            NoteMissing(QStringLiteral("screen key %1 in %2").arg(startKey, Sys().DispTextFile));
        if (found) {
            // Storing starts at texts[1] and leaves texts[0] alone; an array of size 4 takes three
            // lines and throws on the fourth.
            for (int k = 1;; ++k) {
                const QString text = TextOf(line, f);
                if (k >= texts.size())
                    throw RunError(kErrSubscript, QStringLiteral("Subscript out of range"));
                texts[k] = text;
                // The end group is tested from the second line on, so the start line is stored
                // even if its own group is endKey.
                if (!ReadTextLine(f, line) || line.left(2) == end)
                    break;
            }
        }
        return true;
    } catch (const RunError& e) {
        f.close();
        MsgShow("0039", QString::number(e.number()), 48);
        return false;
    }
}

QString CutAtCr(QString& text) {
    const qsizetype i = text.indexOf(QChar(13));
    if (i >= 0)
        text.truncate(i);
    return text;
}

QString CutAtNul(QString& text) {
    qsizetype i = text.indexOf(QChar(0));
    if (i < 0)
        i = text.indexOf(QChar(' '));
    if (i >= 0)
        text.truncate(i);
    return text;
}

QString CutAtBlank(QString& text) {
    const qsizetype i = text.indexOf(QChar(' '));
    if (i >= 0)
        text.truncate(i);
    return CutAtCr(text);
}

void ReadSharedTexts(const QString& path, int ampType) {
    SysState& s = Sys();
    {
        // Group titles in one forward pass: a missing group runs the pass to
        // the end of the file, and the groups after it take the last line.
        QFile f(path);
        OpenForRead(f);
        QByteArray line = NextLineOrFail(f);
        for (int n = 1; n <= 48; ++n) {
            if (n == 3 || n == 9 || n == 29)
                continue;
            const QByteArray key = QByteArray::number(n).rightJustified(2, '0');
            // A line that already matches is used without reading on. The pass never goes back, so
            // the groups have to stand in the file in rising order.
            while (!line.startsWith(key) && !f.atEnd())
                ReadTextLine(f, line);
            s.GroupTitle[n] = TextOf(line, f);
        }
    }
    QFile f(path);
    // Opened again because the button texts are the first three lines, whatever their keys.
    OpenForRead(f);
    for (int i = 1; i <= 3; ++i)
        s.BtnText[i] = TextOf(NextLineOrFail(f), f);
    QByteArray line;
    do
        line = NextLineOrFail(f);
    while (line.left(4) != "0008" && !f.atEnd());
    s.StaCapText = TextOf(line, f);
    if (ampType == 12 || ampType == 13) {
        // Taken by position: the two lines right after the one where the search stopped.
        s.StaCapText2 = TextOf(NextLineOrFail(f), f);
        s.AxisCapText = TextOf(NextLineOrFail(f), f);
    }
}

} // namespace sslink
