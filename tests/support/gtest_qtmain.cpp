// GoogleTest main with a QApplication on the offscreen platform, so tests
// may open windows and run the event loop.
#include "qtworkers.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
