#include "share.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace anacalc {

namespace {

constexpr unsigned kMaxHelpers = 3;
std::atomic<int> g_limit{-1};
// Where the helpers find no idle processor (a busy machine), a job gains
// nothing from them and still pays for offering itself (its copies, the
// wake-up): after kQuietJobs jobs in a row that no helper took part in,
// only every kProbe-th job is offered, to notice when processors idle again.
constexpr int kQuietJobs = 3;
constexpr unsigned kProbe = 16;
std::atomic<int> g_quiet{0};
std::atomic<unsigned> g_skipped{0};

// Processors this process may run on (a program pinned to fewer gets no
// more helpers than it has processors).
unsigned usableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

SharedJob::SharedJob(int32_t points, int32_t share)
    : points_(points), share_(std::max<int32_t>(1, share)),
      shares_((points + share_ - 1) / share_), state_(new std::atomic<uint8_t>[size_t(shares_)]),
      where_(new const double*[size_t(shares_)]) {
    for (int32_t s = 0; s < shares_; ++s) {
        state_[size_t(s)].store(kFree, std::memory_order_relaxed);
        where_[size_t(s)] = nullptr;
    }
}

int32_t SharedJob::Claim(uint8_t who) {
    for (int32_t s; (s = next_.fetch_add(1, std::memory_order_relaxed)) < shares_;) {
        uint8_t free = kFree;
        if (state_[size_t(s)].compare_exchange_strong(free, who, std::memory_order_acq_rel))
            return s;
    }
    return -1;
}

void SharedJob::Range(int32_t s, int32_t& from, int32_t& to) const {
    from = s * share_;
    to = std::min(points_, from + share_);
}

void SharedJob::WorkShare(double* rec, int32_t s) const {
    int32_t from = 0, to = 0;
    Range(s, from, to);
    Work(rec, from, to);
}

void SharedJob::HandOver(int32_t s, const double* rec) {
    where_[size_t(s)] = rec;
    uint8_t mine = kHelper;
    state_[size_t(s)].compare_exchange_strong(mine, kHelperDone, std::memory_order_acq_rel);
}

bool SharedJob::Collect(double* out) {
    bool helped = false;
    int32_t from = 0, to = 0;
    for (int32_t s = 0; s < shares_; ++s) {
        std::atomic<uint8_t>& st = state_[size_t(s)];
        Range(s, from, to);
        uint8_t now = st.load(std::memory_order_acquire);
        helped = helped || now == kHelper || now == kHelperDone;
        while (now == kFree || now == kHelper) {
            if (st.compare_exchange_weak(now, kCaller, std::memory_order_acq_rel)) {
                Work(out, from, to);
                now = kCaller;
            }
        }
        if (now != kHelperDone)
            continue; // the caller's own
        const double* src = where_[size_t(s)];
        for (int32_t block = 0; block < 3; ++block)
            std::memcpy(out + 2 + block * points_ + from, src + 2 + block * points_ + from,
                        sizeof(double) * size_t(to - from));
    }
    return helped;
}

// The helper threads, started at the first job that can use them and kept
// waiting between jobs: starting a thread costs about as much as computing
// a thousand points. One job at a time has them; a call that finds them
// taken, or runs in a process forked since they started (which has none),
// works alone. They live for the whole run (the library is never
// unloaded): no destructor joins them at exit, where a forked child would
// wait for threads it does not have.
class Helpers {
  public:
    static Helpers& get() {
        static Helpers* h = new Helpers;
        return *h;
    }

    void run(const std::shared_ptr<SharedJob>& job, double* out, unsigned extra) {
        std::unique_lock<std::mutex> use(use_, std::try_to_lock);
        const bool shared = extra > 0 && use.owns_lock() && ::getpid() == pid_ && offer(job, extra);
        SharedJob& j = *job;
        int32_t from = 0, to = 0;
        for (int32_t s; (s = j.Claim(SharedJob::kCaller)) >= 0;) {
            j.Range(s, from, to);
            j.Work(out, from, to);
        }
        // The shares the helpers took: copied where finished, taken over
        // where not (a helper that ends one of those drops its copy).
        const bool helped = j.Collect(out);
        if (!shared)
            return;
        if (helped)
            g_quiet.store(0, std::memory_order_relaxed);
        else
            g_quiet.fetch_add(1, std::memory_order_relaxed);
        // Withdrawn unless a helper holds the lock just now (it may have been
        // stopped there): it finds no share left and lets go of the job.
        std::unique_lock<std::mutex> l(m_, std::try_to_lock);
        if (l.owns_lock())
            job_.reset();
    }

  private:
    Helpers() : pid_(::getpid()) {}

    // Hands `job` to up to `extra` helpers; false when there are none.
    bool offer(const std::shared_ptr<SharedJob>& job, unsigned extra) {
        {
            // Never waited for: a helper stopped while it holds the lock
            // would hold the caller too. Then the caller works alone.
            std::unique_lock<std::mutex> l(m_, std::try_to_lock);
            if (!l.owns_lock())
                return false;
            while (threads_ < extra) {
                try {
                    std::thread([this] { loop(); }).detach();
                    ++threads_;
                } catch (const std::system_error&) {
                    break; // no thread to be had: the others take its shares
                }
            }
            if (threads_ == 0)
                return false;
            job_ = job;
            open_ = std::min(extra, threads_);
        }
        // A futex wake: nothing a helper holds can make it wait.
        generation_.fetch_add(1, std::memory_order_release);
        generation_.notify_all();
        return true;
    }

    void loop() {
        // Only a processor that would idle otherwise runs a helper.
        sched_param none{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
        std::vector<double> buf;
        int seen = 0;
        for (;;) {
            generation_.wait(seen, std::memory_order_acquire);
            seen = generation_.load(std::memory_order_acquire);
            std::shared_ptr<SharedJob> job;
            {
                std::lock_guard<std::mutex> l(m_);
                if (!job_ || open_ == 0)
                    continue;
                --open_;
                job = job_;
            }
            SharedJob& j = *job;
            buf.resize(2 + 3 * size_t(j.Points()));
            for (int32_t s; (s = j.Take()) >= 0;) {
                j.WorkShare(buf.data(), s);
                j.HandOver(s, buf.data());
            }
        }
    }

    const pid_t pid_;
    std::mutex use_; // held by the call that has the helpers
    std::mutex m_; // job_ and open_; the caller only ever tries it
    std::atomic<int> generation_{0}; // a new job was offered
    unsigned threads_ = 0; // helpers started
    std::shared_ptr<SharedJob> job_;
    unsigned open_ = 0; // helpers the current job still takes in
};

void RunShared(const std::shared_ptr<SharedJob>& job, double* out, unsigned helpers) {
    Helpers::get().run(job, out, helpers);
}

unsigned HelpersFor(int32_t shares) {
    const unsigned cpus = usableCpus();
    unsigned h = std::min({kMaxHelpers, cpus - 1, static_cast<unsigned>(std::max(0, shares / 2 - 1))});
    const int limit = g_limit.load(std::memory_order_relaxed);
    if (limit >= 0)
        h = std::min(h, static_cast<unsigned>(limit));
    if (h > 0 && g_quiet.load(std::memory_order_relaxed) >= kQuietJobs &&
        g_skipped.fetch_add(1, std::memory_order_relaxed) % kProbe != 0)
        return 0;
    return h;
}

void SetHelperLimit(int limit) {
    g_limit.store(limit, std::memory_order_relaxed);
}

} // namespace anacalc
