// GoogleTest main with the program's application object on the offscreen
// platform, so tests may open windows and run the event loop under the
// program's wait rule.
#include "nestedfail.h"
#include "qtworkers.h"

#include "platform/waitrule.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // No system printer, whatever the machine has: every print shows the
    // print dialog, which the tests answer.
    qputenv("CUPS_SERVER", "/nonexistent/servostat-tests/cups.sock");
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    int rc = 0;
    QSet<QString> workers;
    {
        platform::Application app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        testsupport::FailNestedExchanges();
        testsupport::FailEscapesThroughQt();
        rc = RUN_ALL_TESTS();
        workers = testsupport::QtPoolWorkers();
    }
    testsupport::WaitForQtPoolWorkers(workers);
    return rc;
}
