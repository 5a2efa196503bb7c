#pragma once
// Bench for the small diagnosis pages: the monitor bench, the main menu's
// help entry that the pages switch, and the page opened through its menu
// item.
#include "link/forms.h"
#include "monifixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

namespace testsupport {

class DiagFixture : public MoniFixture {
  protected:
    // The main window's help entry, which the pages switch.
    static QAction& Help() { return *sslink::MainMenus().HelpEntry; }

    // Opens page `T` under `name` through its menu item and lets its first
    // activation finish.
    template <class T> QPointer<T> Page(const char* name) {
        QPointer<T> w = OpenForm<T>(QLatin1String(name));
        Settle();
        return w;
    }

    // Sends one request as the program would and returns the reply.
    QByteArray Send(const QByteArray& cmd, const QByteArray& data, int length) {
        sslink::SendCmd(cmd, data);
        return sslink::RecvReply(length);
    }

    // Moves the motor of test operation on station 0 by `pulses` in the
    // positioning mode at 500 r/min and waits until it stands again.
    void Move(qint32 pulses) {
        const QByteArray g = sslink::GuardValue;
        ASSERT_EQ(Send("90", "00" + g, 5).size(), 5);
        ASSERT_EQ(Send("8B", "000002", 5).size(), 5);
        ASSERT_EQ(Send("A0", "1101F4", 5).size(), 5);
        ASSERT_EQ(Send("A0", "1000000064", 5).size(), 5);
        ASSERT_EQ(Send("A0", "12" + QByteArray::number(quint32(pulses), 16).toUpper().rightJustified(8, '0'), 5)
                      .size(),
                  5);
        QElapsedTimer t;
        t.start();
        while (Amp().TestState(0).moving && t.elapsed() < 60000)
            QThread::msleep(5);
        ASSERT_FALSE(Amp().TestState(0).moving);
        ASSERT_EQ(Send("8B", "000000", 5).size(), 5);
        Amp().ClearLog();
    }
};

} // namespace testsupport
