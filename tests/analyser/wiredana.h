#pragma once
// The analyser in the program wired as it starts, against the simulated
// amplifier of one type: its screen opened from the menu, its buttons
// clicked, the File items chosen from the menu with the file dialog
// answered, and actions delivered by the event loop while a run waits.
#include "anaresult.h"
#include "analyser/anastate.h"
#include "analyser/anawin.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/paratbl.h"
#include "mainwin/mainhooks.h"
#include "platform/filedialog.h"
#include "programfixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>

#include "qstringprint.h"

namespace anatest {

using analyser::Ana;
using sslink::Sys;

class Dialog : public platform::FileDialogPresenter {
  public:
    QString next;
    int asked = 0;
    QString Choose(const platform::FileDialogRequest&) override {
        ++asked;
        return next;
    }
};

class WiredAnalyser : public testsupport::WiredProgram {
  protected:
    void SetUp() override {
        WiredProgram::SetUp();
        analyser::AnaStateReset();
        platform::SetFileDialog(&dialog);
    }
    void TearDown() override {
        atWait_.reset();
        platform::SetFileDialog(nullptr);
        WiredProgram::TearDown();
    }

    void Begin(int type = 10) {
        StartWired(type, 0, {});
        ASSERT_TRUE(main);
        no3 = sslink::AnaNo(3).toInt(nullptr, 16);
        ASSERT_GT(no3, 0);
        Amp().SetParam(sta, no3, {'0', '0', 0x00000002});
        ended = 0;
        mainwin::MainWinHooksGet().EndProgram = [this] { ++ended; };
    }

    template <class W> W* Win(const char* name) {
        return qobject_cast<W*>(platform::WindowFind(QLatin1String(name)));
    }
    // Lets the event loop run until `done`, for a generous time; false (and
    // a note of what was awaited and what is there) when it did not come.
    bool Until(const std::function<bool()>& done, const char* what, int ms = 120000) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms) {
                ADD_FAILURE() << "waited for " << what << "; windows: " << Windows().toStdString()
                              << "; messages: " << msgs.Numbers().join(",").toStdString()
                              << "; last requests: " << Frames().mid(Frames().size() - 12).join(" | ").toStdString();
                return false;
            }
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
    void Settle() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    QString Windows() {
        QStringList n;
        for (int i = 0; i < platform::WindowCount(); ++i)
            n << platform::WindowNameAt(i);
        return n.join(",");
    }
    int Count(const QString& prefix) { return int(Frames().filter(QRegularExpression("^" + prefix)).size()); }
    int Param() {
        sim::Item it;
        EXPECT_TRUE(Amp().GetParam(sta, no3, it));
        return int(it.raw);
    }
    QString WriteBack() { return "84 " + QString::fromLatin1(sslink::AnaNo(3)) + "00000002"; }

    // The analyser screen through its menu item (a disabled item opens nothing).
    analyser::macana_frm* OpenScreen() {
        QAction* item = main->Item(8, 0);
        EXPECT_TRUE(item && item->isEnabled());
        if (item)
            item->trigger();
        Settle();
        return Win<analyser::macana_frm>("macana_frm");
    }
    void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    QPushButton* Button(QWidget* w, int i) {
        return w->findChild<QPushButton*>(QStringLiteral("Command1(%1)").arg(i));
    }
    // Start clicked; the operation confirmation once its mode check is done.
    analyser::manaope_frm* StartToConfirm(analyser::macana_frm* s) {
        // The sequence's own "00 12", then the mode check's.
        const int checks = Count("00 12") + 2;
        Click(s->Command1[0]);
        if (!Until([this, checks] {
                auto* o = Win<analyser::manaope_frm>("manaope_frm");
                return o && Count("00 12") >= checks && Button(o, 0)->isEnabled();
            }, "the operation confirmation after its mode check"))
            return nullptr;
        return Win<analyser::manaope_frm>("manaope_frm");
    }
    // OK on both confirmations: the measurement window runs.
    bool ToRun(analyser::macana_frm* s) {
        analyser::manaope_frm* ope = StartToConfirm(s);
        if (!ope)
            return false;
        Click(Button(ope, 0));
        if (!Until([this] { return Win<analyser::manamsg_frm>("manamsg_frm") != nullptr; }, "the warning"))
            return false;
        Click(Button(Win<analyser::manamsg_frm>("manamsg_frm"), 0));
        return Until([this] { return Count("2E") > 0; }, "the first sample request");
    }
    // Runs `act` once, inside the first reply wait where `when` holds, as
    // the event the wait lets run.
    void AtWait(std::function<bool()> when, std::function<void()> act) {
        atWait_ = std::make_unique<testsupport::AtFirstWait>(std::move(act), std::move(when));
    }
    // ... inside the run's reply waits, as soon as `samples` sample requests
    // of the first phase have gone out.
    void DuringUpload(int samples, const std::function<void()>& act) {
        AtWait([this, samples] { return Count("2E") >= samples; }, act);
    }
    bool RunEnded() {
        return Until([this] { return !platform::WindowLoaded("manadat_frm"); }, "the end of the run");
    }

    // A result file of a made-up result (no measurement behind it): its
    // torque samples are all 0.123456 and its inertia ratio 41.
    QString ResultFile(const QString& name, double gain = -20, double phase = -90) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(testsupport::MadeUpResultFile(path, gain, phase));
        return path;
    }
    // File item `index` (0 open, 1 save) as chosen from the menu, the file
    // dialog answered with `path`; false when the item was off.
    bool FileItem(int index, const QString& path) {
        QAction* item = main->Item(1, index);
        if (!item || !item->isEnabled())
            return false;
        dialog.next = path;
        item->trigger();
        Settle();
        return true;
    }
    // What the user sees as the result's load-inertia ratio, its unit in
    // the interface's language (the English of the system folder).
    static QString Ratio(double je, double jm) {
        double r = je / jm - 1;
        if (r < 1)
            r = 0;
        return QString::number(r, 'f', 1) + QStringLiteral(" times");
    }

    QTemporaryDir dir;
    Dialog dialog;
    std::unique_ptr<testsupport::AtFirstWait> atWait_;
    int no3 = 0;
    int ended = 0;
};

} // namespace anatest
