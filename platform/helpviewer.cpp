/*
 * Shows help pages from local files in one reusable window with Back and Forward buttons. ShowHelp
 * checks the file, builds the window on first use, loads the page and then jumps to the anchor
 * named after the context number. The window, its browser and the path last loaded sit in one
 * shared state, which HelpBrowser and HelpViewerReset also use. A page has to be loaded before its
 * anchors can be searched, and the history is trimmed only after the jump.
 */
#include "platform/caught.h"
#include "platform/helpviewer.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

// The guarded pointers turn null when the widgets are deleted, which is how ShowHelp knows that it
// must build a new window.
struct HelpViewerState {
    QPointer<QWidget> window;
    QPointer<QTextBrowser> browser;
    QString file; // absolute path of the file shown
};

HelpViewerState& St() {
    static HelpViewerState s;
    return s;
}

// Anchor names sit in the character format of text fragments, so this walks the fragments of each
// block until one carries the name.
bool HasAnchor(const QTextDocument* doc, const QString& name) {
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(name))
                return true;
    return false;
}

QToolButton* HistoryButton(QWidget* w, QStyle::StandardPixmap icon, const QString& name,
                           const QString& tip) {
    auto* t = new QToolButton(w);
    t->setObjectName(name);
    t->setIcon(w->style()->standardIcon(icon));
    t->setToolTip(tip);
    t->setAutoRaise(true);
    // Disabled until the browser reports through its availability signals that there is a step to
    // take.
    t->setEnabled(false);
    return t;
}

// Beside the window the user works in (the main window): on its middle,
// wholly on the screen.
void Place(QWidget* w) {
    const QWidget* at = QApplication::activeWindow();
    QScreen* screen = at ? at->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    const QRect around = at ? at->frameGeometry() : avail;
    // The size is cut to the available area first, so that the two clamps below can always keep
    // the whole frame inside it.
    QRect r(QPoint(), w->frameGeometry().size().boundedTo(avail.size()));
    r.moveCenter(around.center());
    // QRect::right() is left + width - 1, hence the + 1. On an area from 0 to 1919, a 640 wide
    // window centred on x = 1800 would start at 1481; the limit 1919 + 1 - 640 moves it to 1280.
    r.moveLeft(std::max(std::min(r.left(), avail.right() + 1 - r.width()), avail.left()));
    r.moveTop(std::max(std::min(r.top(), avail.bottom() + 1 - r.height()), avail.top()));
    w->move(r.topLeft());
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
    // Back and forward through the topics shown.
    QToolButton* back =
        HistoryButton(w, QStyle::SP_ArrowBack, QStringLiteral("Back"), QStringLiteral("Back"));
    QToolButton* forward = HistoryButton(w, QStyle::SP_ArrowForward, QStringLiteral("Forward"),
                                         QStringLiteral("Forward"));
    QObject::connect(back, &QToolButton::clicked, b, platform::Slot(b, &QTextBrowser::backward));
    QObject::connect(forward, &QToolButton::clicked, b, platform::Slot(b, &QTextBrowser::forward));
    QObject::connect(b, &QTextBrowser::backwardAvailable, back,
                     platform::Slot(back, &QToolButton::setEnabled));
    QObject::connect(b, &QTextBrowser::forwardAvailable, forward,
                     platform::Slot(forward, &QToolButton::setEnabled));
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(back);
    bar->addWidget(forward);
    bar->addStretch();
    auto* lay = new QVBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addLayout(bar);
    lay->addWidget(b);
    w->resize(640, 480);
    QObject::connect(b, &QTextBrowser::sourceChanged, w, platform::Slot([w, b] {
                         const QString t = b->documentTitle();
                         w->setWindowTitle(
                             t.isEmpty() ? QFileInfo(b->source().toLocalFile()).fileName() : t);
                     }));
    s.window = w;
    s.browser = b;
    // An empty path differs from any real one, so the next context command loads its page into the
    // new browser.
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
        // Tested before the window is touched: a missing file neither opens the window nor changes
        // the page shown.
        if (!fi.isFile() || !fi.isReadable())
            return Fail(53, QStringLiteral("File not found: %1").arg(file), error);
        const QString path = fi.absoluteFilePath();
        const bool made = !s.window;
        if (made)
            MakeWindow();
        // Shown before Place runs, since the frame's size is not dependable until the window has
        // been shown. Only a new window is placed; later calls leave it where the user moved it.
        s.window->show();
        if (made)
            Place(s.window);
        s.window->raise();
        s.window->activateWindow();
        QUrl url = QUrl::fromLocalFile(path);
        const bool newFile = s.file != path;
        if (newFile) {
            // Loaded without a fragment first, because HasAnchor searches the loaded document.
            s.browser->setSource(url);
            s.file = path;
        }
        // Each topic shown is a step of the viewer's history, which starts
        // with the first topic of a file.
        const QString anchor = QString::number(context);
        if (HasAnchor(s.browser->document(), anchor)) {
            url.setFragment(anchor);
            // Asking again for the topic already shown adds no history step, but the scroll below
            // still returns to it. Context 120, for example, gives the fragment "120".
            if (s.browser->source() != url)
                s.browser->setSource(url);
            s.browser->scrollToAnchor(anchor);
        } else {
            s.browser->verticalScrollBar()->setValue(0);
        }
        // Has to follow both setSource calls; cleared earlier, the history would keep the bare
        // page as a Back step before the first topic.
        if (newFile)
            s.browser->clearHistory();
        return 0;
    }
    case HelpCmdQuit:
        // Compares absolute paths, so a quit for another file leaves the window open. Having
        // nothing to close also counts as success.
        if (s.window && s.file == fi.absoluteFilePath())
            s.window->close();
        return 0;
    default:
        return Fail(5, QStringLiteral("Invalid procedure call: help command %1").arg(command),
                    error);
    }
}

QTextBrowser* HelpBrowser() {
    // A closed window still exists, hidden, so the pointer alone does not tell whether it is open.
    return St().window && St().window->isVisible() ? St().browser.data() : nullptr;
}

void HelpViewerReset() {
    auto& s = St();
    // Deleting the window also deletes the browser, its child.
    if (s.window)
        delete s.window.data();
    s = HelpViewerState();
}

} // namespace platform
