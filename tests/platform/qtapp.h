#pragma once
// Window tests of this program run without a Qt main: the first one makes the
// application, on the offscreen platform unless another is asked for.
#include <QApplication>

namespace platformtest {

inline void EnsureApp() {
    if (qApp)
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives for the whole run
}

} // namespace platformtest
