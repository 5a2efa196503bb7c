/*
 * Looks up a numbered message in message.dat and hands it to the current presenter. MsgShow and
 * MsgNote both build their request in MsgRequest, which throws on a failed lookup before anything
 * is presented. The remaining functions settle the number, style or appended text and show through
 * MsgShow.
 */
#include "link/messages.h"

#include "platform/waitrule.h"

#include "link/datamiss.h"
#include "link/link.h"
#include "link/runerror.h"
#include "link/settings.h"
#include "platform/msgbox.h"

#include <QFile>

namespace sslink {

namespace {

platform::MessageRequest MsgRequest(const QString& number, const QString& extra, int style) {
    QFile f(Link().SysPath + QStringLiteral("message.dat"));
    if (!f.open(QIODevice::ReadOnly))
        throw RunError(ErrFileNotFound, QStringLiteral("File not found: message.dat"));
    const QByteArray key = number.toLatin1();
    QByteArray line;
    bool found = false;
    while (ReadTextLine(f, line)) {
        // The size test keeps an empty number from matching an empty line.
        if (line.left(4) == key && key.size() == 4) {
            found = true;
            break;
        }
    }
    f.close();
    if (!found) {
        NoteMissing(QStringLiteral("message %1 in message.dat").arg(number));
        throw RunError(ErrPastEnd,
                       QStringLiteral("Input past end of file: message %1").arg(number));
    }
    const qsizetype b1 = line.indexOf(' ');
    const qsizetype b2 = b1 < 0 ? -1 : line.indexOf(' ', b1 + 1);
    // The title runs from column 5 to the second blank, so it holds no blank itself: "0126 Save
    // Replace" gives b1 4, b2 9, title "Save", text "Replace". Without a second blank b2 is -1 and
    // fails here too.
    if (b2 < 5)
        throw RunError(ErrInvalidCall,
                       QStringLiteral("Invalid procedure call: message %1").arg(number));
    platform::MessageRequest m;
    m.number = number;
    m.title = QString::fromLatin1(line.mid(5, b2 - 5));
    m.text = QString::fromLatin1(line.mid(b2 + 1)) + extra;
    m.style = style;
    return m;
}

} // namespace

int MsgShow(const QString& number, const QString& extra, int style) {
    // A handler the wait rule has ended says nothing more: its box would
    // speak for what no longer runs (the answer is the box's close).
    if (platform::HandlerEnded())
        return platform::CloseResult(style);
    return platform::CurrentPresenter().Present(MsgRequest(number, extra, style));
}

// Unlike MsgShow, this does not ask HandlerEnded first.
void MsgNote(const QString& number) {
    platform::CurrentPresenter().Note(MsgRequest(number, QString(), platform::MbIconExclamation));
}

bool AskReplace(const QString& path) {
    return MsgShow(QStringLiteral("0126"), path, platform::MbOkCancel | platform::MbIconQuestion) ==
           platform::IdOk;
}

// The leading blank parts the number from the message text, to which it is appended directly.
// Reason and path go in by one arg call, so a "%3" within the reason stays as it is.
QString FileFailureText(int number, const QString& reason, const QString& path) {
    return QStringLiteral(" %1\r\n%2 (%3)").arg(number).arg(reason, path);
}

void FileFailureShow(const platform::FileResult& r, int style) {
    MsgShow(QStringLiteral("0012"), FileFailureText(r.number, r.text, r.file), style);
}

void FileErrorShow(int number, const QString& reason, const QString& path, int style) {
    MsgShow(QStringLiteral("0039"), FileFailureText(number, reason, path), style);
}

void FileDamagedShow(const QString& reason, const QString& path, int style) {
    MsgShow(QStringLiteral("0242"), QStringLiteral("\r\n%1 (%2)").arg(reason, path), style);
}

// Works on a copy so that the box names `path`, whatever file the failure carries.
void SaveNameRefused(const QString& path, const platform::FileResult& why) {
    platform::FileResult r = why;
    r.file = path;
    FileFailureShow(r, platform::MbIconExclamation);
}

int AskMsg64() {
    // 49 is OK/Cancel (1) plus the exclamation icon (48).
    return MsgShow(QStringLiteral("0064"), QString(), 49);
}
int AskMsg86() {
    return MsgShow(QStringLiteral("0086"), QString(), 49);
}

} // namespace sslink
