// Work shared with helper threads: every point lands in the caller's record
// whoever computed it, the caller never waits for a helper (a share a helper
// has taken and not finished is computed again by the caller, and the
// helper's late hand-over changes nothing), a finished share is copied, not
// computed again, and the large responses give the same bits with helpers
// as without them. The helpers may or may not find a processor idle: the
// steps a helper takes are also driven from the test, in a chosen order.
#include "internal.h"
#include "share.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Point i: i + 0.25, -i and i / 2 in the three blocks; each share's
// computations are counted.
class Pattern : public anacalc::SharedJob {
  public:
    Pattern(int32_t n, int32_t share)
        : SharedJob(n, share), runs_(new std::atomic<int>[size_t(Shares())]) {
        for (int32_t s = 0; s < Shares(); ++s)
            runs_[size_t(s)] = 0;
        share_ = share;
    }
    void Work(double* rec, int32_t from, int32_t to) const override {
        runs_[size_t(from / share_)]++;
        const int32_t n = Points();
        for (int32_t i = from; i < to; ++i) {
            rec[2 + i] = i + 0.25;
            rec[2 + n + i] = -i;
            rec[2 + 2 * n + i] = i / 2.0;
        }
    }
    int Runs(int32_t s) const { return runs_[size_t(s)]; }
    // Points that are not what they should be in `rec`.
    int Wrong(const std::vector<double>& rec) const {
        const int32_t n = Points();
        int bad = 0;
        for (int32_t i = 0; i < n; ++i)
            bad += rec[size_t(2 + i)] != i + 0.25 || rec[size_t(2 + n + i)] != -i ||
                   rec[size_t(2 + 2 * n + i)] != i / 2.0;
        return bad;
    }

  private:
    std::unique_ptr<std::atomic<int>[]> runs_;
    int32_t share_ = 1;
};

std::vector<double> Record(int32_t n) {
    return std::vector<double>(2 + 3 * size_t(n), -7.0);
}

} // namespace

TEST(SharedWork, AShareAHelperTookAndDidNotFinishIsComputedByTheCaller) {
    auto job = std::make_shared<Pattern>(4000, 512); // 8 shares, the last one short
    const int32_t taken = job->Take();
    ASSERT_EQ(taken, 0);
    std::vector<double> out = Record(4000), helper = Record(4000);
    anacalc::RunShared(job, out.data(), 0); // returns without the helper's share
    EXPECT_EQ(job->Wrong(out), 0);
    EXPECT_EQ(job->Runs(0), 1) << "taken over by the caller";
    // The helper ends its share late: its hand-over changes nothing.
    job->WorkShare(helper.data(), taken);
    std::vector<double> before = out;
    job->HandOver(taken, helper.data());
    EXPECT_EQ(out, before);
    EXPECT_EQ(job->Take(), -1) << "nothing left to take";
}

TEST(SharedWork, AShareAHelperFinishedIsCopiedNotComputedAgain) {
    auto job = std::make_shared<Pattern>(4000, 512);
    std::vector<double> helper = Record(4000);
    const int32_t a = job->Take(), b = job->Take();
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    job->WorkShare(helper.data(), a);
    job->HandOver(a, helper.data());
    job->WorkShare(helper.data(), b); // b is still being handed over
    std::vector<double> out = Record(4000);
    anacalc::RunShared(job, out.data(), 0);
    EXPECT_EQ(job->Wrong(out), 0);
    EXPECT_EQ(job->Runs(a), 1) << "copied from the helper's record";
    EXPECT_EQ(job->Runs(b), 2) << "not handed over yet: computed by the caller too";
    for (int32_t s = 2; s < job->Shares(); ++s)
        EXPECT_EQ(job->Runs(s), 1) << s;
}

TEST(SharedWork, CallersAtOnceEachGetEveryPointWithOrWithoutTheHelpers) {
    // Two callers at a time (one has the helpers, the other works alone),
    // many jobs each.
    std::atomic<int> wrong{0};
    auto caller = [&wrong] {
        for (int k = 0; k < 200; ++k) {
            const int32_t n = 3000 + 37 * k;
            auto job = std::make_shared<Pattern>(n, 256);
            std::vector<double> out = Record(n);
            anacalc::RunShared(job, out.data(), anacalc::HelpersFor(job->Shares()) + 1);
            wrong += job->Wrong(out);
        }
    };
    std::thread other(caller);
    caller();
    other.join();
    EXPECT_EQ(wrong, 0);
}

TEST(SharedWork, LargeResponsesGiveTheSameBitsWithHelpersAsAlone) {
    const int32_t n = 10922; // the most a result record holds
    std::vector<double> num{1, 3, 1.0, 40.0, 250000.0}, den{1, 4, 1.0, 560.0, 1.03e6, 5.0e8};
    std::vector<double> w(2 + size_t(n));
    w[0] = 1;
    w[1] = n;
    for (int32_t i = 0; i < n; ++i)
        w[size_t(2 + i)] = 0.1 * (i + 1);
    struct Call {
        const char* name;
        std::function<int32_t(double*)> run;
    } calls[] = {
        {"bode", [&](double* o) { return anacalc::bode(o, num.data(), den.data(), -1, 5, n); }},
        {"bode2", [&](double* o) { return anacalc::bode2(o, num.data(), den.data(), w.data(), n); }},
        {"dbode",
         [&](double* o) { return anacalc::dbode(o, num.data(), den.data(), -1, 5, n, 2.2e-4); }},
        {"dbode2",
         [&](double* o) { return anacalc::dbode2(o, num.data(), den.data(), w.data(), n, 2.2e-4); }},
    };
    for (const Call& c : calls) {
        std::vector<double> alone(2 + 3 * size_t(n)), shared(alone.size());
        anacalc::SetHelperLimit(0);
        ASSERT_EQ(c.run(alone.data()), 0) << c.name;
        anacalc::SetHelperLimit(-1);
        for (int k = 0; k < 20; ++k) {
            std::fill(shared.begin(), shared.end(), 0.0);
            ASSERT_EQ(c.run(shared.data()), 0) << c.name;
            EXPECT_EQ(std::memcmp(alone.data(), shared.data(), alone.size() * sizeof(double)), 0)
                << c.name << " call " << k;
        }
    }
}
