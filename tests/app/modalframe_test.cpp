// Modal dialogs and message boxes are answered, not minimised or maximised:
// their title bars offer the close button only. Seen on the graph's channel
// and trigger dialogs and on a real message box, opened as a person opens
// them in the program as main() starts it.
#include "programrun.h"

#include "graph/graph2.h"
#include "mainwin/mdimain.h"
#include "platform/windows.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each modal window as it comes up: its name and flags, then closed as its
// close button closes it.
struct ModalWatch {
    QStringList seen;
    QList<Qt::WindowFlags> flags;
    QTimer timer;
    ModalWatch() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible())
                return;
            seen << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                               : w->objectName());
            flags << w->windowFlags();
            w->close();
        });
        timer.start(20);
    }
};

TEST(ModalFrames, DialogsAndMessageBoxesShowTheCloseButtonOnly) {
    apptest::ProgramRun run({10});
    QString why;
    ASSERT_TRUE(run.Start(&why)) << why.toStdString();
    ModalWatch watch;
    run.Open({3, 3, {}});
    auto* graph = qobject_cast<graph::graph2_frm*>(platform::WindowFind(QStringLiteral("graph2_frm")));
    ASSERT_TRUE(graph);
    graph->BtnWave->click();
    apptest::ProgramRun::Settle();
    graph->BtnTrigger->click();
    apptest::ProgramRun::Settle();
    // A message box of the screen presenter: File > Exit asks first.
    platform::SetPresenter(nullptr);
    run.Main()->Item(1, 3)->trigger();
    platform::SetPresenter(&run.msgs);
    watch.timer.stop();
    ASSERT_EQ(watch.seen, (QStringList{"graph2Sel_frm", "graph2Trigger_frm", "QMessageBox"}));
    for (int i = 0; i < watch.seen.size(); ++i) {
        SCOPED_TRACE(watch.seen[i].toStdString());
        const Qt::WindowFlags f = watch.flags[i];
        EXPECT_TRUE(f & Qt::CustomizeWindowHint) << "the buttons as set, not the desktop's defaults";
        EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    }
    EXPECT_TRUE(run.Main()->isVisible()) << "closing the question keeps the program";
}

} // namespace
