#pragma once
// In the tests an exchange asked for from inside another exchange's wait is
// a failure of the test that made it, wherever it happens: the program
// refuses it, and no test may pass over it.
#include "platform/waitrule.h"

#include <gtest/gtest.h>

namespace testsupport {

inline void FailNestedExchanges() {
    platform::SetNestedHook([](const QString& what) {
        ADD_FAILURE() << "request asked for inside another exchange's wait (not sent): "
                      << what.toStdString();
    });
}

// Every handler of the program's runs inside its own catch: an exception of
// the program that reaches the catch at event dispatch has crossed Qt's
// frames, and fails the test that made it.
inline void FailEscapesThroughQt() {
    platform::SetArrivalHook([](const char* what) {
        ADD_FAILURE() << "an exception crossed Qt's frames to the catch at event dispatch: "
                      << what;
    });
}

} // namespace testsupport
