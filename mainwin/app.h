#pragma once
// The program's application object. Every window event passes through it:
// a run-time error that no handler caught ends up here, is shown as message
// "0039" with its number and text, and the program goes on.
#include <QApplication>

namespace mainwin {

class ServostatApp : public QApplication {
  public:
    ServostatApp(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* e) override;
};

// Shows an error that escaped its handler: "0039" with " number: text";
// without a message file, the same words in a plain box. Never throws.
void ReportEscapedError(int number, const QString& text);

} // namespace mainwin
