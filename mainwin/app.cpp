#include "mainwin/app.h"

#include "link/messages.h"
#include "link/runerror.h"
#include "platform/msgbox.h"

#include <exception>

namespace mainwin {

namespace {

constexpr int kStyleExclamation = 48;
constexpr int kErrInternal = 51;

} // namespace

ServostatApp::ServostatApp(int& argc, char** argv) : QApplication(argc, argv) {}

bool ServostatApp::notify(QObject* receiver, QEvent* e) {
    try {
        return QApplication::notify(receiver, e);
    } catch (const sslink::RunError& err) {
        ReportEscapedError(err.number(), QString::fromUtf8(err.what()));
    } catch (const std::exception& err) {
        ReportEscapedError(kErrInternal, QString::fromLocal8Bit(err.what()));
    } catch (...) {
        ReportEscapedError(kErrInternal, QStringLiteral("Internal error"));
    }
    return false;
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
        platform::CurrentPresenter().Present(m);
    } catch (...) {
    }
}

} // namespace mainwin
