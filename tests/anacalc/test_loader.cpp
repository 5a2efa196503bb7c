// The program's way in: load "anacalc.dll" by name through the platform
// loader and call the exports through typed pointers.
#include "platform/sharedlib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <vector>

namespace {

// Exercises the numeric library from outside, as a program that knows it only by symbol names. The
// first test checks a few known results, the second walks this table and also looks up a mangled
// C++ name that must stay out of reach, and the third puts another library into the global symbol
// scope before running nine routines. Each test loads the library through its own local loader
// object. An exported name carries no signature, so the pointer types written here must match the
// real parameter lists by hand; the loader cannot detect a mismatch.
const char* const kExports[] = {
    "errorarray", "statecheck", "zeros", "polyval", "rationalval", "transpose", "add", "sub",
    "mult", "arx", "logspace", "bode", "bode2", "dbode", "dbode2", "eig", "roots", "copy",
    "apndRow", "apndColumn", "getRow", "getColumn", "Mdiff", "Msign", "mulr", "divide_array",
    "divide_tf", "divide_freq", "cf_sort", "z2s", "poly", "conv", "polmult", "d2c", "c2d",
    "tfc_elem", "tfd_elem", "eig_cancel", "mfilter", "m_chara", "make_L", "make_M", "make_H",
    "GetHz", "adjust_LM", "reduce_LM", "adjust_LMH", "mch_anlz1", "mch_anlz2", "mch_anlz3",
    "mch_anlz", "dbode_cmp", "inv", "jcff", "ztos", "zfz", "pzcl",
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
    // Exact equality works because the literal and the returned value must be the same double;
    // nothing is computed that could round.
    EXPECT_EQ(v, 1.08);

    // The main window's load probe.
    using EigFn = int32_t (*)(double*, double*);
    auto eig = lib.resolve<EigFn>("eig");
    ASSERT_NE(eig, nullptr);
    // The input is a real 1x1 record holding 1, with a spare slot behind it. The result needs all
    // four slots: the header -1, -1 marks a complex 1x1 record, followed by the real part 1 and
    // the imaginary part 0.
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
    // This is 1/(s + 1) at three points from 10^-1 to 10^1, that is 0.1, 1 and 10 rad/s. The
    // result holds a two-slot header, then three gains, three phases and three frequencies, so
    // slot 6 is the phase at 1 rad/s, which is -45 degrees.
    std::vector<double> num{1, 1, 1}, den{1, 2, 1, 1}, res(2 + 9, 0.0);
    EXPECT_EQ(bode(res.data(), num.data(), den.data(), -1, 1, 3), 0);
    EXPECT_NEAR(res[6], -45, 1e-12);
}

TEST(Loader, EveryExportResolvesByName) {
    // Adding or dropping a name without changing this count stops the build, so the table cannot
    // shrink unnoticed.
    static_assert(std::size(kExports) == 64);
    platform::SharedLib lib;
    ASSERT_TRUE(lib.load("anacalc.dll"));
    for (const char* name : kExports)
        EXPECT_NE(lib.resolve<void (*)()>(name), nullptr) << name;
    // The mangled form of anacalc::mult taking three double pointers. The plain name "mult" is in
    // the table and must resolve, while this namespaced one must not.
    EXPECT_EQ(lib.resolve<void (*)()>("_ZN7anacalc4multEPdS0_S0_"), nullptr)
        << "internal routines stay hidden";
}

} // namespace

#include <dlfcn.h>

namespace {

TEST(Loader, InternalCallsNeverReachAnotherLibrarysExports) {
    // This has to come before the load below: with RTLD_GLOBAL its symbols join the global scope,
    // which the dynamic linker searches when it binds libraries loaded later.
    void* other = dlopen(ANACALC_INTERPOSER, RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(other, nullptr) << dlerror();
    auto* calls = static_cast<int*>(dlsym(other, "interposer_calls"));
    ASSERT_NE(calls, nullptr);

    platform::SharedLib lib;
    ASSERT_TRUE(lib.load("anacalc.dll"));
    using BodeFn = int32_t (*)(double*, double*, double*, double, double, int32_t);
    using DbodeFn = int32_t (*)(double*, double*, double*, double, double, int32_t, double);
    using RootsFn = int32_t (*)(double*, double*);
    using MfilterFn = int32_t (*)(double, int32_t, int32_t, double*, double*);
    using CancelFn = int32_t (*)(double*, double*, double, double, double*, double*, double*, double*);
    using JcffFn = int32_t (*)(double*, double*, double*);
    using PzclFn = int32_t (*)(double*, double*, double*, double*, double);
    using MarginFn = int32_t (*)(double*, double*, double*, double*, double, double, double, int32_t);
    using TustinFn = int32_t (*)(double*, double*, double, double*, double*);

    std::vector<double> num{1, 1, 1}, den{1, 2, 1, 1}, out(64, 0.0);
    ASSERT_EQ(lib.resolve<BodeFn>("bode")(out.data(), num.data(), den.data(), -1, 1, 3), 0);
    EXPECT_NEAR(out[6], -45, 1e-12);
    std::vector<double> dn{1, 2, 0.5, 0.5}, dd{1, 2, 1, -0.5};
    ASSERT_EQ(lib.resolve<DbodeFn>("dbode")(out.data(), dn.data(), dd.data(), 0, 2, 3, 0.001), 0);
    // s^2 + 3s + 2 has the roots -1 and -2, but the -2 checked here is the header slot: two rows,
    // negative because the record is complex.
    std::vector<double> p{1, 3, 1, 3, 2};
    ASSERT_EQ(lib.resolve<RootsFn>("roots")(out.data(), p.data()), 0);
    EXPECT_EQ(out[0], -2);
    std::vector<double> mn(8, 0.0), md(8, 0.0);
    ASSERT_EQ(lib.resolve<MfilterFn>("mfilter")(100, 2, 0, mn.data(), md.data()), 0);
    EXPECT_EQ(mn[3], 200);
    // The denominator factors into (s + 1)(s^2 + 2s + 100), and its quadratic nearly equals the
    // numerator s^2 + 2.02s + 101, so there is a close pair to cancel.
    std::vector<double> cn{1, 3, 1, 2.02, 101}, cd{1, 4, 1, 3, 102, 100};
    std::vector<double> wz(8, 0.0), wp(8, 0.0), z(8, 0.0), pp(8, 0.0);
    ASSERT_EQ(lib.resolve<CancelFn>("eig_cancel")(cn.data(), cd.data(), 0.05, 0.05, wz.data(),
                                                  wp.data(), z.data(), pp.data()), 0);
    EXPECT_EQ(wp[0], 1);
    // The rows of the 2x4 matrix are ones and x = 0, 1, 2, 3, and the targets 1, 3, 5, 7 are 1 +
    // 2x. Slot 3 is the second coefficient, the slope 2.
    std::vector<double> a{2, 4, 1, 1, 1, 1, 0, 1, 2, 3}, b{4, 1, 1, 3, 5, 7};
    ASSERT_EQ(lib.resolve<JcffFn>("jcff")(out.data(), a.data(), b.data()), 0);
    EXPECT_NEAR(out[3], 2, 1e-12);
    std::vector<double> zn{1, 2, 1, -0.99}, zd{1, 3, 1, -1.5, 0.56}, zt(16, 0.0), pt(16, 0.0);
    ASSERT_EQ(lib.resolve<PzclFn>("pzcl")(zt.data(), pt.data(), zn.data(), zd.data(), 0.001), 0);
    double pm[2], gm[2];
    ASSERT_EQ(lib.resolve<MarginFn>("margin")(pm, gm, dn.data(), dd.data(), 0.001, 0, 3, 50), 0);
    // The numerator is written with a leading zero, so this is the integrator 1/s. Its bilinear
    // form has the denominator z - 1, hence the -1 in slot 3.
    std::vector<double> nd(8, 0.0), ddd(8, 0.0), nc{1, 2, 0, 1}, dc{1, 2, 1, 0};
    ASSERT_EQ(lib.resolve<TustinFn>("c2d")(nc.data(), dc.data(), 0.001, nd.data(), ddd.data()), 0);
    EXPECT_EQ(ddd[3], -1);

    EXPECT_EQ(*calls, 0) << "anacalc called a routine of another library by name";
    // Closing comes last because the counter read just above lives inside this library.
    dlclose(other);
}

} // namespace
