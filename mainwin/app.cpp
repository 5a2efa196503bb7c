/*
 * Turns errors that escaped their handlers into a message, so that the program can go on. They
 * arrive by two ways, the reporter registered with the platform and the catch around event
 * dispatch, and both meet in Report, which finds a number and text for the error. Escaped then
 * lets one box show at a time and counts the errors that come meanwhile.
 */
#include "mainwin/app.h"

#include "link/messages.h"
#include "link/runerror.h"
#include "platform/caught.h"
#include "platform/msgbox.h"

#include <QTimer>
#include <QTimerEvent>

#include <exception>

namespace mainwin {

namespace {

constexpr int kStyleExclamation = 48;
// Stands in for errors that carry no number of their own.
constexpr int kErrInternal = 51;

} // namespace

ServostatApp::ServostatApp(int& argc, char** argv) : platform::Application(argc, argv) {
    // The callback holds `this`, so the destructor has to take it out again.
    platform::SetErrorReporter([this](QObject* receiver, QEvent* e, std::exception_ptr error) {
        Report(receiver, e, error);
    });
}

ServostatApp::~ServostatApp() {
    platform::SetErrorReporter(nullptr);
}

bool ServostatApp::notify(QObject* receiver, QEvent* e) {
    try {
        return platform::Application::notify(receiver, e);
    } catch (...) {
        platform::NoteArrival("an error no handler caught");
        Report(receiver, e, std::current_exception());
    }
    // Reached only after an error; the event then counts as not handled.
    return false;
}

void ServostatApp::Report(QObject* receiver, QEvent* e, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const sslink::RunError& err) {
        Escaped(receiver, e, err.number(), QString::fromUtf8(err.what()));
    } catch (const std::exception& err) {
        Escaped(receiver, e, kErrInternal, QString::fromLocal8Bit(err.what()));
    } catch (...) {
        Escaped(receiver, e, kErrInternal, QStringLiteral("Internal error"));
    }
}

void ServostatApp::Escaped(QObject* receiver, QEvent* e, int number, const QString& text) {
    if (showing_) {
        // A timer that fails again while its error is shown would open a
        // box inside the box on every tick: it stops.
        ++further_;
        // A QTimer is stopped through its own method; another object's timer is known only by the
        // id in the event.
        if (e && receiver && e->type() == QEvent::Timer) {
            if (auto* t = qobject_cast<QTimer*>(receiver))
                t->stop();
            else
                receiver->killTimer(static_cast<QTimerEvent*>(e)->timerId());
        }
        return;
    }
    showing_ = true;
    ReportEscapedError(number, text);
    // showing_ stays set here, so errors during this second box are counted too and the loop runs
    // until a box closes with none added. showing_ can be cleared afterwards because
    // ReportEscapedError does not throw.
    while (further_ > 0) {
        const int n = further_;
        further_ = 0;
        ReportEscapedError(kErrInternal,
                           QStringLiteral("%1 further errors while the message was shown").arg(n));
    }
    showing_ = false;
}

void ReportEscapedError(int number, const QString& text) {
    const QString extra = QStringLiteral(" %1: %2").arg(number).arg(text);
    try {
        sslink::MsgShow(QStringLiteral("0039"), extra, kStyleExclamation);
        return;
    } catch (...) {
        // No message file to say it with: the box still appears.
    }
    try {
        platform::MessageRequest m;
        m.number = QStringLiteral("0039");
        m.title = QStringLiteral("Servostat");
        m.text = QStringLiteral("An unexpected error occurred. Error:") + extra;
        m.style = kStyleExclamation;
        // The catch below drops a failure of the box itself, since callers rely on nothing being
        // thrown from here.
        platform::CurrentPresenter().Present(m);
    } catch (...) {
    }
}

} // namespace mainwin
