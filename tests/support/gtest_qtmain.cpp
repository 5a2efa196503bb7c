// GoogleTest main with a QApplication on the offscreen platform, so tests
// may open windows and run the event loop.
#include "qtworkers.h"

#include <QApplication>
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
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
        workers = testsupport::QtPoolWorkers();
    }
    testsupport::WaitForQtPoolWorkers(workers);
    return rc;
}
