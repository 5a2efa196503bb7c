// GoogleTest main with the program's own application object, so that the
// tests see its last catch of errors at event dispatch. Like every test
// main, it waits after the application is gone until Qt's pool workers have
// ended, so that the leak check at exit never finds a worker's thread data
// half freed. The application object counts the events it is dispatching,
// one inside another, for the tests that follow handlers (dispatches.h).
#include "dispatches.h"
#include "mainwin/app.h"
#include "nestedfail.h"
#include "qtworkers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct Dispatch {
    const QObject* receiver;
    const QEvent* event;
    bool reached;
};
std::vector<Dispatch> g_dispatches;

class CountingApp : public mainwin::ServostatApp {
  public:
    using ServostatApp::ServostatApp;
    bool notify(QObject* receiver, QEvent* e) override {
        g_dispatches.push_back({receiver, e, false});
        struct Back {
            ~Back() { g_dispatches.pop_back(); }
        } back;
        return ServostatApp::notify(receiver, e);
    }
};

} // namespace

int apptest::DispatchesNow() {
    return int(std::count_if(g_dispatches.begin(), g_dispatches.end(),
                             [](const Dispatch& d) { return d.reached; }));
}

void apptest::Reached(const QObject* receiver, const QEvent* e) {
    for (auto it = g_dispatches.rbegin(); it != g_dispatches.rend(); ++it)
        if (it->receiver == receiver && it->event == e) {
            it->reached = true;
            return;
        }
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef SERVOSTAT_TEST_SCREEN
    // A screen that holds the main window at the size the program gives it
    // (the offscreen platform's own is 800 by 800): every control a person
    // clicks is on the screen.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SERVOSTAT_TEST_SCREEN);
#endif
    // No system printer, whatever the machine has: every print shows the
    // print dialog, which the tests answer.
    qputenv("CUPS_SERVER", "/nonexistent/servostat-tests/cups.sock");
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    int rc = 0;
    QSet<QString> workers;
    {
        CountingApp app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        testsupport::FailNestedExchanges();
        testsupport::FailEscapesThroughQt();
        rc = RUN_ALL_TESTS();
        workers = testsupport::QtPoolWorkers();
    }
    testsupport::WaitForQtPoolWorkers(workers);
    return rc;
}
