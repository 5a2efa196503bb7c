// The on-screen message box: a text with a file name longer than the box
// is wide shows whole, its reason and the end of the name included.
#include "person.h"
#include "platform/msgbox.h"
#include "qtapp.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Seen {
    QString why = QStringLiteral("no message box came up");
    QString text;
    QRect box, screen;
    int labelWidth = 0, labelHeight = 0, widest = 0, heightNeeded = 0;
};

// Shows `text` in the on-screen box and answers it with a click on OK,
// noting what the box showed.
Seen ShowOnScreen(const QString& text) {
    platformtest::EnsureApp();
    Seen s;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        auto* label = box ? box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")) : nullptr;
        if (label && box->isVisible()) {
            poll.stop();
            s.why.clear();
            s.text = label->text();
            s.box = box->frameGeometry();
            s.screen = box->screen()->availableGeometry();
            s.labelWidth = label->width();
            s.labelHeight = label->height();
            s.widest = label->minimumSizeHint().width();
            s.heightNeeded = label->heightForWidth(label->width());
            testsupport::person::Click(box->button(QMessageBox::Ok));
        } else if (clock.elapsed() > 20000) {
            poll.stop();
            if (box)
                box->done(0);
        }
    });
    poll.start(20);
    platform::MessageRequest m{QStringLiteral("0012"), QStringLiteral("File"), text, 48};
    EXPECT_EQ(platform::ScreenPresenter().Present(m), platform::IdOk);
    return s;
}

// What the box shows without the line ends it added of its own.
QString WithoutAddedBreaks(QString shown) {
    QString out;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (shown[i] != QLatin1Char('\n') || (i > 0 && shown[i - 1] == QLatin1Char('\r')))
            out += shown[i];
    return out;
}

// A name of 255 bytes (spaces and two-byte characters in it, and one run
// of 200 letters without a place to break), and one of 255 letters alone:
// the box stays on the screen, no line is wider than its text's room, and
// every character of the text, the reason and the closing parenthesis
// included, is shown. Before, the box was as wide as the screen allowed
// and the name, the reason's end and the parenthesis were cut off.
TEST(MessageBoxOnScreen, ALongFileNameKeepsTheReasonAndTheEndOfTheName) {
    const QString spaced = QString(200, QLatin1Char('a')) + QStringLiteral(" Ölwechsel für Lüfter ") +
                           QString(30, QLatin1Char('z'));
    const QString letters(255, QLatin1Char('b'));
    ASSERT_EQ(spaced.toUtf8().size(), 255);
    for (const QString& name : {spaced, letters}) {
        const QString text = QStringLiteral("The file could not be read or written: 75\r\n"
                                            "Input/output error (/home/engineer/tables/") +
                             name + QStringLiteral(")");
        const Seen s = ShowOnScreen(text);
        ASSERT_TRUE(s.why.isEmpty()) << s.why.toStdString();
        EXPECT_EQ(WithoutAddedBreaks(s.text), text);
        EXPECT_TRUE(s.screen.contains(s.box)) << "box " << s.box.width() << " wide";
        EXPECT_LE(s.widest, s.labelWidth) << "a line wider than the box's text";
        EXPECT_LE(s.heightNeeded, s.labelHeight) << "lines below the box's text";
    }
}

} // namespace
