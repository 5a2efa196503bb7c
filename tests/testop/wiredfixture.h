#pragma once
// The program as wired, on the simulated amplifier: the main window with
// its menus and table of windows, a fresh system folder, scripted message
// boxes and file dialogs, and the frames the amplifier received.
#include "scripteddialog.h"
#include "link/paratbl.h"
#include "link/trace.h"
#include "platform/filedialog.h"
#include "programfixture.h"
#include "platform/serialport.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <deque>

namespace wiredtest {

using testsupport::ScriptedFileDialog;

class WiredTest : public testsupport::WiredProgram {
  protected:
    // The type's settings as the start-up leaves them, the main window and
    // the simulated amplifier of the type on the program's port.
    void Start(int type, int variant = 0, sim::AmpOptions o = {}) {
        StartWired(type, variant, o,
                   type == 12 || type == 13 ? std::vector<int>{0, 1} : std::vector<int>{});
    }

    template <class W> W* Menu(int array, int index) {
        MenuItem(array, index);
        return qobject_cast<W*>(platform::WindowFind(Names(array, index)));
    }
    static QString Names(int array, int index);

    QStringList Sent() const {
        QStringList out;
        for (const auto& e : amp_->Log())
            out << QString::fromLatin1(e.cmd + ' ' + e.data);
        return out;
    }
    int Count(const QString& prefix) const {
        int n = 0;
        for (const QString& f : Sent())
            n += f.startsWith(prefix) ? 1 : 0;
        return n;
    }
    int IndexOf(const QString& frame, int from = 0) const { return Sent().indexOf(frame, from); }
    bool Open(const char* name) const { return platform::WindowLoaded(QString::fromLatin1(name)); }
    std::string Dump() const {
        return (Sent().join(" | ") + "  msgs: " + msgs.Numbers().join(' ')).toStdString();
    }
};

inline QString WiredTest::Names(int array, int index) {
    static const std::map<std::pair<int, int>, const char*> n = {
        {{2, 3}, "autoope_frm"},  {{7, 0}, "jogope_frm"}, {{7, 1}, "posope_frm"},
        {{7, 2}, "motor_frm"},    {{7, 3}, "doout_frm"},  {{7, 4}, "prgope_frm"},
        {{7, 5}, "stepsend_frm"},
    };
    auto it = n.find({array, index});
    return it == n.end() ? QString() : QString::fromLatin1(it->second);
}

} // namespace wiredtest
