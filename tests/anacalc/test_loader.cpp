// The program's way in: load "anacalc.dll" by name through the platform
// loader and call the exports through typed pointers.
#include "platform/sharedlib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

const char* const kExports[] = {
    "errorarray", "statecheck", "zeros", "polyval", "rationalval", "transpose", "add", "sub",
    "mult", "arx", "logspace", "bode", "bode2", "dbode", "dbode2", "eig", "roots", "copy",
    "apndRow", "apndColumn", "getRow", "getColumn", "Mdiff", "Msign", "mulr", "divide_array",
    "divide_tf", "divide_freq", "cf_sort", "z2s", "poly", "conv", "polmult", "d2c", "c2d",
    "tfc_elem", "tfd_elem", "eig_cancel", "mfilter", "inv", "jcff", "ztos", "zfz", "pzcl",
    "fft", "ifft", "correl", "margin", "step", "impulse", "versiondll1"};

TEST(Loader, LoadsByDllNameAndCallsByPointer) {
    platform::SharedLib lib;
    ASSERT_TRUE(lib.load("anacalc.dll")) << lib.errorString().toStdString();
    EXPECT_TRUE(lib.fileName().endsWith("libanacalc.so"));

    using VersionFn = int32_t (*)(double*);
    auto version = lib.resolve<VersionFn>("versiondll1");
    ASSERT_NE(version, nullptr);
    double v = 0;
    EXPECT_EQ(version(&v), 0);
    EXPECT_EQ(v, 1.08);

    // The main window's load probe.
    using EigFn = int32_t (*)(double*, double*);
    auto eig = lib.resolve<EigFn>("eig");
    ASSERT_NE(eig, nullptr);
    double in[4] = {1, 1, 1, 0}, out[4] = {1, 1, 1, 0};
    EXPECT_EQ(eig(out, in), 0);
    EXPECT_EQ(out[0], -1);
    EXPECT_EQ(out[1], -1);
    EXPECT_EQ(out[2], 1.0);
    EXPECT_EQ(out[3], 0.0);

    // A routine that calls others inside the library.
    using BodeFn = int32_t (*)(double*, double*, double*, double, double, int32_t);
    auto bode = lib.resolve<BodeFn>("bode");
    ASSERT_NE(bode, nullptr);
    std::vector<double> num{1, 1, 1}, den{1, 2, 1, 1}, res(2 + 9, 0.0);
    EXPECT_EQ(bode(res.data(), num.data(), den.data(), -1, 1, 3), 0);
    EXPECT_NEAR(res[6], -45, 1e-12);
}

TEST(Loader, EveryExportResolvesByName) {
    platform::SharedLib lib;
    ASSERT_TRUE(lib.load("anacalc.dll"));
    for (const char* name : kExports)
        EXPECT_NE(lib.resolve<void (*)()>(name), nullptr) << name;
    EXPECT_EQ(lib.resolve<void (*)()>("_ZN7anacalc4multEPdS0_S0_"), nullptr)
        << "internal routines stay hidden";
}

} // namespace
