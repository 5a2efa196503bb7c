#pragma once
// The program's application object. Every window event passes through it:
// a run-time error that no handler caught ends up here, is shown as message
// "0039" with its number and text, and the program goes on.
#include "platform/waitrule.h"

namespace mainwin {

class ServostatApp : public platform::Application {
  public:
    ServostatApp(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* e) override;
    // How many events are being dispatched now, one inside another (see
    // platform::DispatchDepth).
    static int DispatchDepth() { return platform::DispatchDepth(); }

  private:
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
