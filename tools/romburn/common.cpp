/*
 * Holds the state of one run in file-level variables and hands it out through small functions:
 * Rom() gives the shared record, while the presenter, progress sink, work folder and settings file
 * are set separately. A routine that fails writes its texts into the shared trace with ErrAdd, and
 * its callers may then put theirs in front. Nothing here locks, so callers must stay on one
 * thread.
 */
#include "tools/romburn/common.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace romburn {

namespace {
RomState g_state;
MsgPresenter* g_presenter = nullptr;
ProgressSink* g_progress = nullptr;
QString g_workFolder;
QString g_settingsFile;

void Prepend(QString& field, const QString& text, const QString& sep) {
    if (text.isEmpty())
        return;
    field = field.isEmpty() ? text : text + sep + field;
}
} // namespace

RomState& Rom() {
    return g_state;
}
// Assigns the defaults into the same object, so references obtained from Rom() stay valid.
// ComPortNo, InfPath and WrCtlPath are reset too; the presenter, sink and folders are not.
void RomReset() {
    g_state = RomState{};
}

QString SplitPath(const QString& path, QString& name) {
    const int at = path.lastIndexOf('/');
    if (at < 0)
        return QString();
    name = path.mid(at + 1);
    return path.left(at + 1);
}

// With Trace at "/RecvLB", adding "chrEchoB" gives "/chrEchoB/RecvLB", so a caller must add its
// name after the inner routine has added its own.
void ErrAdd(const QString& trace, const QString& detail, const QString& message) {
    ErrTraceRec& t = g_state.ErrTrace;
    if (!trace.isEmpty())
        t.Trace = "/" + trace + t.Trace;
    Prepend(t.Detail, detail, " : ");
    Prepend(t.Message, message, " : ");
}

// The same object may be passed twice, which empties it: the copy lands back in it and the last
// test clears it again. The retry loops of the protocol clear the trace this way.
void ErrTake(ErrTraceRec& source, ErrTraceRec& target) {
    const ErrTraceRec copy = source;
    source = ErrTraceRec{};
    target = copy;
    if (&source == &target)
        source = ErrTraceRec{};
}

void SetPresenter(MsgPresenter* p) {
    g_presenter = p;
}
MsgPresenter* Presenter() {
    return g_presenter;
}

MsgResult Box(const QString& body, const QString& title, MsgIcon icon, MsgButtons buttons) {
    if (g_presenter)
        return g_presenter->Show(body, title, icon, buttons);
    return buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
}

void SetProgress(ProgressSink* p) {
    g_progress = p;
}
ProgressSink* Progress() {
    return g_progress;
}

void DoEvents() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

QString Hex(uint32_t v) {
    return QString::number(v, 16).toUpper();
}

QStringList SplitLines(const QByteArray& data) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n')
            continue;
        lines << QString::fromLatin1(data.mid(start, i - start));
        // CR LF is one line end, so "a", CR LF, CR LF, "b" gives three lines, the middle one
        // empty. An end at the very end of the data adds no further line.
        if (c == '\r' && i + 1 < n && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << QString::fromLatin1(data.mid(start));
    return lines;
}

QString WorkFolder() {
    QString w = g_workFolder;
    if (w.isEmpty()) {
        // Chopping three characters leaves the slash: "/opt/x/src" becomes "/opt/x/". A folder
        // given to SetWorkFolder skips this and the write test.
        w = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                         : QDir::currentPath();
        // A program run from its source folder keeps its files one level up.
        if (w.endsWith("/src", Qt::CaseInsensitive))
            w.chop(3);
        // An installed program's folder is not the user's to write in: the
        // temporary images and copies go to the per-user data folder then.
        if (!QFileInfo(w).isWritable()) {
            w = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
            QDir().mkpath(w);
        }
    }
    if (!w.endsWith('/'))
        w += '/';
    return w;
}

void SetWorkFolder(const QString& folder) {
    g_workFolder = folder;
}

std::unique_ptr<QSettings> OpenSettings() {
    if (!g_settingsFile.isEmpty())
        return std::make_unique<QSettings>(g_settingsFile, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Halverston",
                                       "Romburn");
}

void SetSettingsFile(const QString& file) {
    g_settingsFile = file;
}

QByteArray ReadFileBytes(const QString& path) {
    QFile f(path);
    if (!f.exists())
        throw rt::FileNotFound("File not found: " + path);
    if (!f.open(QIODevice::ReadOnly))
        throw rt::Denied("Permission denied: " + path);
    return f.readAll();
}

} // namespace romburn
