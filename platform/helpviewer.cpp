#include "platform/helpviewer.h"

#include <QFileInfo>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace platform {

namespace {

struct HelpViewerState {
    QPointer<QWidget> window;
    QPointer<QTextBrowser> browser;
    QString file; // absolute path of the file shown
};

HelpViewerState& St() {
    static HelpViewerState s;
    return s;
}

bool HasAnchor(const QTextDocument* doc, const QString& name) {
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(name))
                return true;
    return false;
}

void MakeWindow() {
    auto& s = St();
    // Closing only hides it: the one help window is kept for the run.
    auto* w = new QWidget(nullptr, Qt::Window);
    w->setObjectName(QStringLiteral("HelpViewer"));
    auto* b = new QTextBrowser(w);
    // Links inside the help file are followed here; nothing is handed to other
    // programs.
    b->setOpenExternalLinks(false);
    b->setOpenLinks(true);
    auto* lay = new QVBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(b);
    w->resize(640, 480);
    QObject::connect(b, &QTextBrowser::sourceChanged, w, [w, b] {
        const QString t = b->documentTitle();
        w->setWindowTitle(t.isEmpty() ? QFileInfo(b->source().toLocalFile()).fileName() : t);
    });
    s.window = w;
    s.browser = b;
    s.file.clear();
}

int Fail(int number, const QString& text, QString* error) {
    if (error)
        *error = text;
    return number;
}

} // namespace

int ShowHelp(const QString& file, int context, int command, QString* error) {
    auto& s = St();
    const QFileInfo fi(file);
    switch (command) {
    case HelpCmdContext: {
        if (!fi.isFile() || !fi.isReadable())
            return Fail(53, QStringLiteral("File not found: %1").arg(file), error);
        const QString path = fi.absoluteFilePath();
        if (!s.window)
            MakeWindow();
        s.window->show();
        s.window->raise();
        s.window->activateWindow();
        const QUrl url = QUrl::fromLocalFile(path);
        if (s.file != path) {
            s.browser->setSource(url);
            s.file = path;
        }
        const QString anchor = QString::number(context);
        if (HasAnchor(s.browser->document(), anchor))
            s.browser->scrollToAnchor(anchor);
        else
            s.browser->verticalScrollBar()->setValue(0);
        return 0;
    }
    case HelpCmdQuit:
        if (s.window && s.file == fi.absoluteFilePath())
            s.window->close();
        return 0;
    default:
        return Fail(5, QStringLiteral("Invalid procedure call: help command %1").arg(command),
                    error);
    }
}

QTextBrowser* HelpBrowser() {
    return St().window && St().window->isVisible() ? St().browser.data() : nullptr;
}

void HelpViewerReset() {
    auto& s = St();
    if (s.window)
        delete s.window.data();
    s = HelpViewerState();
}

} // namespace platform
