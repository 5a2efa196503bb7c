#pragma once
// The fully-closed windows as the program opens them: the main window with
// its table of windows and menus, the simulated amplifier of type 10 or 11
// seeded from the system folder copy, message boxes answered by the test,
// the pages' monitors polling on the event loop.
#include "closedloop/clencoder.h"
#include "closedloop/clpage.h"
#include "closedloop/clselect.h"
#include "ticks.h"
#include "typing.h"
#include "wiredfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace cltest {

using closedloop::ClosedPage;

// Parameter numbers of the fully-closed rows (the same in both families).
enum : int { FCSEL = 50, FCNUM = 51, FCDEN = 52, FCERR = 53, FCSPD = 56, FCPOS = 57, FCFLT = 58,
             FCENC1 = 62, FCENC2 = 63 };

class ClFixture : public wiredtest::WiredTest {
  protected:
    // The kind's amplifier with the parameter block open for the pages.
    void StartKind(int type, int variant, quint32 block = 0x000C) {
        sim::AmpOptions o;
        o.sysFolder = folder.Path();
        Start(type, variant, o);
        closedloop::Digits().Reset();
        amp_->SetParam(0, Blk(), {'0', '0', block});
        amp_->SetServoOn(0, false);
        amp_->ClearLog();
        msgs.shown.clear();
    }
    int Blk() const { return sslink::Sys().AmpType == 11 ? 40 : 19; }

    // Opens page 1 (item 11) or 2 (item 12) of the diagnosis menu as a click
    // does and lets its first activation run; its monitor then polls on the
    // event loop. Nullptr when the item is off or the page did not stay open.
    ClosedPage* OpenPage(int item) {
        if (!MenuItem(5, item))
            return nullptr;
        auto* p = qobject_cast<ClosedPage*>(
            platform::WindowFind(item == 11 ? closedloop::FcName : closedloop::ReName));
        if (!p)
            return nullptr;
        amp_->WaitIdle(60000);
        QApplication::processEvents();
        page = p;
        return page;
    }
    template <class W> W* Find(const QString& name) {
        return qobject_cast<W*>(platform::WindowFind(name));
    }
    QStringList Frames(const QByteArray& cmd) const {
        QStringList out;
        for (const auto& e : amp_->Log())
            if (e.cmd == cmd)
                out << QString::fromLatin1(e.data);
        return out;
    }
    void Settle() {
        amp_->WaitIdle(60000);
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Types `text` into the entry `t` as a person does, ended by Enter.
    void Type(QLineEdit* t, const QString& text) {
        testsupport::ActivateAndFocus(main);
        testsupport::Type(t, text);
        testsupport::KeyToFocus(Qt::Key_Return);
    }
    static bool Lit(const QLabel* l) { return l->property("lit").toBool(); }

    QPointer<ClosedPage> page;
};

} // namespace cltest
