/*
 * Turns a message request into a modal QMessageBox or a passing note, behind a presenter that can
 * be replaced. Present wraps the text, decodes the style into icon and buttons, runs the box and
 * maps the button pressed to a result code. Note shows a label on a main window and lets a timer
 * hide it. The on-screen presenter exists throughout, so it stays reachable while another one is
 * installed.
 */
#include "platform/msgbox.h"
#include "platform/caught.h"
#include "platform/windows.h"

#include "platform/waitrule.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QTimer>

namespace platform {

namespace {

// The box wraps its text at the places a line may break, but cuts off a
// run wider than itself that has none (a long file name): such a run gets
// line breaks of its own, so that the rest of it and what follows (the
// reason, the closing parenthesis) stay on screen.
QString WithRoomToWrap(const QString& text, const QFontMetrics& fm, int room) {
    // With a room of 400 and characters 10 wide, an unbreakable run of 100 characters comes out as
    // lines of 40, 40 and 20. Runs that fit are copied unchanged and left to the box's own
    // wrapping.
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    QString out;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype to = lines.toNextBoundary();
        // The finder returns -1 when it has no further boundary; taking the rest of the text then
        // makes sure the loop ends.
        if (to < 0)
            to = text.size();
        const QString run = text.mid(from, to - from);
        if (fm.horizontalAdvance(run) <= room) {
            out += run;
        } else {
            QString line;
            for (qsizetype i = 0; i < run.size(); ++i) {
                // A surrogate pair stays whole.
                const qsizetype n = run[i].isHighSurrogate() && i + 1 < run.size() ? 2 : 1;
                const QString c = run.mid(i, n);
                i += n - 1;
                // The test for an empty line lets a single character wider than the room stand
                // alone, instead of putting an empty line before it.
                if (!line.isEmpty() && fm.horizontalAdvance(line + c) > room) {
                    out += line + QLatin1Char('\n');
                    line.clear();
                }
                line += c;
            }
            out += line;
        }
        from = to;
    }
    return out;
}

class BoxPresenter : public MessagePresenter {
  public:
    int Present(const MessageRequest& m) override {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowFlags(box.windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
        ModalFrame(&box);
        box.setWindowTitle(m.title);
        // Half the screen at most, below the box's own width for a wrapped
        // text, whatever the screen.
        const QScreen* screen = box.screen();
        // A screen 1920 wide gives min(400, 920) = 400; one 800 wide, or no screen at all, gives
        // 360.
        const int room =
            std::min(400, (screen ? screen->availableGeometry().width() : 800) / 2 - 40);
        // Looks up Qt's own text label by its internal object name, to measure with the font that
        // draws the text; if it is not found, the box's font serves.
        const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        box.setText(WithRoomToWrap(m.text, label ? label->fontMetrics() : box.fontMetrics(), room));
        // The icon is a value within these bits, not a set of flags: 48 contains the bits of both
        // 16 and 32, so the masked value has to be compared as a whole.
        switch (m.style & 0x70) {
        case MbIconStop:
            box.setIcon(QMessageBox::Critical);
            break;
        case MbIconQuestion:
            box.setIcon(QMessageBox::Question);
            break;
        case MbIconExclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case MbIconInformation:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            break;
        }
        struct Btn {
            QMessageBox::StandardButton std;
            int result;
        };
        QList<Btn> buttons;
        switch (m.style & 0x7) {
        case MbOkCancel:
            buttons = {{QMessageBox::Ok, IdOk}, {QMessageBox::Cancel, IdCancel}};
            break;
        case MbYesNoCancel:
            buttons = {{QMessageBox::Yes, IdYes},
                       {QMessageBox::No, IdNo},
                       {QMessageBox::Cancel, IdCancel}};
            break;
        default:
            buttons = {{QMessageBox::Ok, IdOk}};
            break;
        }
        for (const Btn& b : buttons)
            box.addButton(b.std);
        // Style 259 (256 + 3) makes No the default of Yes, No and Cancel. A box with one button
        // ignores the flag, which would otherwise index past the list.
        const int def = (m.style & MbDefaultButton2) && buttons.size() > 1 ? 1 : 0;
        box.setDefaultButton(buttons[def].std);
        box.setEscapeButton(buttons.back().std == QMessageBox::Cancel ? QMessageBox::Cancel
                                                                      : buttons[0].std);
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        // When no listed button matches, the result falls through to the same answer as closing
        // the box.
        for (const Btn& b : buttons)
            if (clicked == box.button(b.std))
                return b.result;
        return CloseResult(m.style);
    }

    // A line at the foot of the main window, over whatever is there, that
    // goes after a few seconds; it takes no input, so it stands in front of
    // nothing a person may need meanwhile.
    void Note(const MessageRequest& m) override {
        QApplication::beep();
        QMainWindow* host = qobject_cast<QMainWindow*>(QApplication::activeWindow());
        // The active window is preferred; if it is not a main window, the first visible top-level
        // one that is takes its place. Without one there is only the beep.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!host && w->isVisible())
                host = qobject_cast<QMainWindow*>(w);
        if (!host)
            return;
        // The label belongs to one main window. Deleting it nulls the guarded pointer, so the next
        // test builds a new label on the current host.
        if (note_ && note_->parentWidget() != host)
            delete note_;
        if (!note_) {
            note_ = new QLabel(host);
            note_->setObjectName(QStringLiteral("servostatNote"));
            note_->setAttribute(Qt::WA_TransparentForMouseEvents);
            note_->setFrameShape(QFrame::Box);
            note_->setMargin(4);
            note_->setAutoFillBackground(true);
            note_->setForegroundRole(QPalette::ToolTipText);
            note_->setBackgroundRole(QPalette::ToolTipBase);
            // As a child of the label the timer is deleted with it, so hide_ may be used only
            // while note_ is set.
            hide_ = new QTimer(note_);
            hide_->setSingleShot(true);
            TicksDuringWaits(hide_);
            QObject::connect(hide_, &QTimer::timeout, note_, platform::Slot(note_, &QWidget::hide));
        }
        note_->setText(m.text.trimmed());
        // In a host 800 wide the label may take 792, and text wider than 784 wraps, leaving room
        // for the margins of 4 on either side.
        note_->setMaximumWidth(host->width() - 8);
        note_->setWordWrap(note_->fontMetrics().horizontalAdvance(note_->text()) >
                           host->width() - 16);
        note_->adjustSize();
        note_->move(4, host->height() - note_->height() - 4);
        note_->raise();
        note_->show();
        // Starting a running timer restarts it, so a new note gets its full time even if it
        // replaces one about to go.
        hide_->start(kNoteMs);
    }

  private:
    static constexpr int kNoteMs = 4000;
    QPointer<QLabel> note_;
    QTimer* hide_ = nullptr;
};

BoxPresenter g_box;
// Never null, since SetPresenter turns a null into the on-screen presenter; CurrentPresenter
// relies on this.
MessagePresenter* g_presenter = &g_box;

} // namespace

MessagePresenter& CurrentPresenter() {
    return *g_presenter;
}
MessagePresenter& ScreenPresenter() {
    return g_box;
}
void SetPresenter(MessagePresenter* p) {
    g_presenter = p ? p : &g_box;
}

int CloseResult(int style) {
    // Masks off icon and default bits: style 259 leaves 3 and gives IdCancel, style 16 leaves 0
    // and gives IdOk.
    const int set = style & 0x7;
    return (set == MbOkCancel || set == MbYesNoCancel) ? IdCancel : IdOk;
}

} // namespace platform
