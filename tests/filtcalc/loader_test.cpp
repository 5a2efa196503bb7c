// filtcalc as the program uses it: loaded by its historical name at run time
// through the platform loader and called through typed pointers, also while
// another library exporting the same names is loaded globally.
#include "filtcalc.h"
#include "platform/sharedlib.h"

#include <gtest/gtest.h>

#include <QLibrary>

#include <vector>

TEST(FiltcalcLoader, LoadsByNameAndCallsByPointer) {
    platform::SharedLib lib;
    ASSERT_TRUE(lib.load("filtcalc.dll")) << lib.errorString().toStdString();
    EXPECT_TRUE(lib.fileName().endsWith("libfiltcalc.so"));

    auto version = lib.resolve<filtcalc::Versiondll2Fn>("versiondll2");
    ASSERT_NE(version, nullptr);
    double v = 0;
    EXPECT_EQ(version(&v), 0);
    EXPECT_EQ(v, 0.0006);

    auto run = lib.resolve<filtcalc::Rmfc1Fn>("rmfc1");
    ASSERT_NE(run, nullptr);
    std::vector<std::vector<double>> a(11, std::vector<double>(5001, 0.0));
    const double pattern[8] = {1000, 0.1, 0.2, 0.3, 0.2, 0.2, 0, 0};
    const double motor[7] = {0.3, 0.005, 1.5, 0.5, 0.5, 300, 1.3};
    const double machine[11] = {3000, 0.1, 1, 2, 0, 0, 0.00022, 0.9, 0, 0, 0};
    const double gains[5] = {60, 300, 60, 300, 20};
    double info[2] = {};
    const int st = run(a[0].data(), a[1].data(), a[2].data(), pattern, a[3].data(), a[4].data(),
                       a[5].data(), a[6].data(), a[7].data(), a[8].data(), a[9].data(),
                       a[10].data(), 0.00011, motor, machine, gains, 1.0, 8192, info);
    EXPECT_EQ(st, 0);
    EXPECT_DOUBLE_EQ(info[0], 0.00022);
    EXPECT_EQ(info[1], 4545);
    EXPECT_NEAR(a[6][2000], 1000 * 0.10471975511965977, 1.0);  // motor at speed

    EXPECT_EQ(lib.resolve<void (*)()>("RunTwoMass"), nullptr);  // internals stay hidden
}

// With a library of the same export names loaded into the global scope
// first, filtcalc's exports and its internal calls still reach filtcalc.
TEST(FiltcalcLoader, SameNamedExportsOfAnotherLibraryAreNeverCalled) {
    QLibrary stub(CLASH_STUB_PATH);
    stub.setLoadHints(QLibrary::ExportExternalSymbolsHint);  // RTLD_GLOBAL
    ASSERT_TRUE(stub.load()) << stub.errorString().toStdString();
    auto stubCalls = reinterpret_cast<int32_t (*)()>(stub.resolve("clash_stub_calls"));
    ASSERT_NE(stubCalls, nullptr);

    platform::SharedLib lib;
    ASSERT_TRUE(lib.load("filtcalc.dll")) << lib.errorString().toStdString();
    auto cp = lib.resolve<filtcalc::CopyFn>("copy");
    auto cl = lib.resolve<filtcalc::CloopFn>("cloop");
    auto ts = lib.resolve<filtcalc::TestFn>("test");
    ASSERT_TRUE(cp && cl && ts);

    const double src[4] = {1, 2, 5, 6};
    double dst[4] = {};
    EXPECT_EQ(cp(dst, src), 0);
    EXPECT_EQ(dst[3], 6);
    double numc[3], denc[4];
    const double num[3] = {1, 1, 1}, den[4] = {1, 2, 1, 2};
    EXPECT_EQ(cl(numc, denc, num, den, -1), 0);  // copies num internally
    EXPECT_EQ(numc[2], 1);
    EXPECT_EQ(denc[3], 3);
    double p[4];
    EXPECT_EQ(ts(&p[0], &p[1], &p[2], &p[3], 1, 2), 0);
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(stubCalls(), 0);
}
