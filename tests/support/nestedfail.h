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

} // namespace testsupport
