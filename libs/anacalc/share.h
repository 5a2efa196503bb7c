#pragma once
// Work of many independent points shared with helper threads, in a way
// that never makes the calling thread slower than it is alone.
//
// The helpers run in the idle scheduling class: they take a share only
// when a processor has nothing else to do. On an idle machine they take
// most of the work; on a busy one they hardly run, and take no processor
// time from the caller or anyone else. The caller never waits for a helper:
// when it runs out of shares to take, a share a helper has begun but not
// finished is computed again by the caller (the helper's copy is dropped
// when it ends), and a share a helper has finished is copied from the
// helper's own buffer. A helper may thus still be at work on a job after
// its caller has returned: a job holds copies of everything its work reads.
#include <atomic>
#include <cstdint>
#include <memory>

namespace anacalc {

class SharedJob {
  public:
    // `points` points in shares of `share` points, written into records of
    // `points` x 3 doubles (after the two header elements: one block of
    // `points` doubles each, as the frequency responses lay out gain, phase
    // and frequency).
    SharedJob(int32_t points, int32_t share);
    virtual ~SharedJob() = default;
    SharedJob(const SharedJob&) = delete;
    SharedJob& operator=(const SharedJob&) = delete;

    // Computes points [from, to) into the record `rec`.
    virtual void Work(double* rec, int32_t from, int32_t to) const = 0;

    int32_t Points() const { return points_; }
    int32_t Shares() const { return shares_; }

    // What a helper thread does, step by step: takes the next share nobody
    // has taken (-1 when none is left), computes it into its own record
    // `rec`, and hands it over from there (unless the caller has taken the
    // share over meanwhile: then nothing happens).
    int32_t Take() { return Claim(kHelper); }
    void WorkShare(double* rec, int32_t s) const;
    void HandOver(int32_t s, const double* rec);

  private:
    friend class Helpers;
    enum : uint8_t { kFree, kHelper, kHelperDone, kCaller };
    // The next share nobody has taken, taken for `who`; -1 when none is left.
    int32_t Claim(uint8_t who);
    void Range(int32_t s, int32_t& from, int32_t& to) const;
    // The caller's end: every share not its own is copied from the helper
    // that finished it or taken over and computed into `out`. True when a
    // helper took part.
    bool Collect(double* out);

    const int32_t points_, share_, shares_;
    std::unique_ptr<std::atomic<uint8_t>[]> state_;
    std::unique_ptr<const double*[]> where_; // the buffer a helper finished a share in
    std::atomic<int32_t> next_{0};
};

// Runs `job` into the record `out`: the calling thread works until every
// share is in `out`, with up to `helpers` helper threads taking shares
// while processors are idle (0: the caller alone).
void RunShared(const std::shared_ptr<SharedJob>& job, double* out, unsigned helpers);

// Helper threads a job of `shares` shares may use on this process's
// processors (0 when one processor does it all, or when the last jobs found
// no processor idle for them: then only now and then one job is offered).
unsigned HelpersFor(int32_t shares);

// Limits the helpers of every later job (for measuring the library against
// its single-threaded self): 0 none; a negative value restores the default.
void SetHelperLimit(int limit);

} // namespace anacalc
