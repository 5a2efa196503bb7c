#pragma once
// The program's application object. A run-time error that no handler of the
// program caught ends at the program's own catch around that handler
// (platform/caught.h), is shown as message "0039" with its number and text,
// and the program goes on; one that reaches event dispatch through Qt's
// frames is shown the same way (and the tests fail on it).
#include "platform/waitrule.h"

#include <exception>

namespace mainwin {

class ServostatApp : public platform::Application {
  public:
    ServostatApp(int& argc, char** argv);
    ~ServostatApp() override;
    bool notify(QObject* receiver, QEvent* e) override;
    // How many events are being dispatched now, one inside another (see
    // platform::DispatchDepth).
    static int DispatchDepth() { return platform::DispatchDepth(); }

  private:
    void Report(QObject* receiver, QEvent* e, std::exception_ptr error);
    void Escaped(QObject* receiver, QEvent* e, int number, const QString& text);
    // One box at a time: errors that escape while it is up (its own event
    // loop runs) are counted, their timers stopped, and one box after it
    // says how many there were.
    bool showing_ = false;
    int further_ = 0;
};

// Shows an error that escaped its handler: "0039" with " number: text";
// without a message file, the same words in a plain box. Never throws.
void ReportEscapedError(int number, const QString& text);

} // namespace mainwin
