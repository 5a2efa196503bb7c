#include "mainwin/menuinf.h"

#include "link/runerror.h"
#include "link/settings.h"
#include "mainwin/menustate.h"

#include <QFile>

namespace mainwin {

namespace {

constexpr int kErrSubscript = 9;

using sslink::RunError;

QString Text(const QByteArray& b) {
    return QString::fromLatin1(b);
}

// The multi-axis monitor's caption for the type.
QString TwoCaptions(const QByteArray& line, int ampType) {
    const qsizetype star = line.indexOf('*');
    if (ampType == 12)
        // The character after "*" belongs to neither caption; without a "*"
        // the text from the second character on is taken.
        return Text(line.mid(star < 0 ? 1 : star + 2));
    if (star < 0)
        throw RunError(
            sslink::ErrInvalidCall,
            QStringLiteral("Invalid procedure call: no \"*\" in \"%1\"").arg(Text(line)));
    return Text(line.left(star));
}

} // namespace

void MenuInfLoad(const QString& path, int ampType, const CaptionSetter& set) {
    QFile f(path);
    sslink::OpenForRead(f);
    set(CaptionTitle, 0, Text(sslink::NextLineOrFail(f)));

    int entry = 0;
    QByteArray head;
    while (sslink::ReadTextLine(f, head)) {
        if (entry >= MainEntryCount)
            throw RunError(kErrSubscript,
                           QStringLiteral("Subscript out of range: main entry %1").arg(entry));
        const qsizetype blank = head.indexOf(' ');
        if (blank < 0)
            throw RunError(
                sslink::ErrInvalidCall,
                QStringLiteral("Invalid procedure call: no blank in \"%1\"").arg(Text(head)));
        set(0, entry, Text(head.left(blank)));
        ++entry;
        // Group: the two characters after the blank ("6," reads 6); count:
        // the two after the first comma that follows it.
        const int group = sslink::RoundInt(sslink::Val(head.mid(blank + 1, 2)));
        const qsizetype comma = head.indexOf(',', blank + 1);
        const int count =
            sslink::RoundInt(sslink::Val(comma < 0 ? head.left(2) : head.mid(comma + 1, 2)));
        if (group < 1 || group > 10)
            continue; // its item lines, if any, are read as head lines
        for (int j = 0; j < count; ++j) {
            const QByteArray item = sslink::NextLineOrFail(f);
            if (j >= GroupSize[group])
                throw RunError(
                    kErrSubscript,
                    QStringLiteral("Subscript out of range: item %1 of menu %2").arg(j).arg(group));
            set(group, j, group == 3 && j == 2 ? TwoCaptions(item, ampType) : Text(item));
        }
    }
}

} // namespace mainwin
