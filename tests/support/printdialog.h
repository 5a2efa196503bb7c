#pragma once
// Qt's print dialog (shown where no printer is installed) answered by the
// test's script as a person answers it: the print-to-file entry chosen with
// a key, the PDF file's path typed into the file box, then a click on Print;
// or a click on Cancel. A dialog with no answer left is cancelled. Every
// dialog shown is recorded with the file it proposed. Unless the test names
// a settings file of its own, the choices the program remembers go to one of
// this script's.
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>

#include <gtest/gtest.h>

namespace testsupport {

class ScriptedPrintDialog : public QObject {
  public:
    ScriptedPrintDialog() {
        if (qEnvironmentVariableIsEmpty("SERVOSTAT_REGISTRY")) {
            ownSettings_ = true;
            qputenv("SERVOSTAT_REGISTRY", dir_.filePath("registry.ini").toLocal8Bit());
        }
        qApp->installEventFilter(this);
    }
    ~ScriptedPrintDialog() override {
        qApp->removeEventFilter(this);
        if (ownSettings_)
            qunsetenv("SERVOSTAT_REGISTRY");
    }
    ScriptedPrintDialog(const ScriptedPrintDialog&) = delete;
    ScriptedPrintDialog& operator=(const ScriptedPrintDialog&) = delete;

    // The next dialog prints to the PDF file `path`.
    void AnswerFile(const QString& path) { answers_.push_back(path); }
    // The next dialog is cancelled.
    void AnswerCancel() { answers_.push_back(QString()); }

    struct Shown {
        QStringList printers; // the entries of its printer list
        QString proposed;     // the file it proposed
        QString typed;        // the file typed ("" = cancelled)
    };
    QList<Shown> shown;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show)
            if (auto* d = qobject_cast<QPrintDialog*>(o)) {
                // Answered from within its modal loop, once it is up.
                QPointer<QPrintDialog> p(d);
                QTimer::singleShot(0, this, [this, p] {
                    if (p)
                        Answer(*p);
                });
            }
        return false;
    }

  private:
    void Answer(QPrintDialog& d) {
        auto* printers = d.findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = d.findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* buttons = d.findChild<QDialogButtonBox*>();
        Shown s;
        for (int i = 0; printers && i < printers->count(); ++i)
            s.printers << printers->itemText(i);
        s.proposed = file ? file->text() : QString();
        const QString path = answers_.empty() ? QString() : answers_.front();
        if (!answers_.empty())
            answers_.pop_front();
        s.typed = path;
        shown.append(s);
        if (!buttons) {
            ADD_FAILURE() << "a print dialog without its buttons";
            d.reject();
            return;
        }
        if (!printers || !file || path.isEmpty()) {
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            return;
        }
        // The dialog is the window the person works in.
        QApplication::setActiveWindow(&d);
        // The print-to-file entry is the last of the list.
        printers->setFocus();
        QTest::keyClick(Focused(printers), Qt::Key_End);
        file->setFocus();
        QTest::keyClick(Focused(file), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Focused(file), path);
        if (file->text() != path)
            ADD_FAILURE() << "the keys did not reach the print dialog's file box";
        QPointer<QPrintDialog> open(&d);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        // A file the program refused keeps the dialog open: the next answer.
        if (open && open->isVisible())
            QTimer::singleShot(0, this, [this, open] {
                if (open)
                    Answer(*open);
            });
    }
    // The widget that has the focus, which a person's keys reach; `w` where
    // the window system has given the focus to nothing yet.
    static QWidget* Focused(QWidget* w) {
        QWidget* f = QApplication::focusWidget();
        return f ? f : w;
    }

    QTemporaryDir dir_;
    bool ownSettings_ = false;
    std::deque<QString> answers_;
};

} // namespace testsupport
