// Times the library against SciPy on the same inputs in one run: continuous
// and discrete frequency responses over 10,000 points, an ARX fit over 8,192
// samples, eigenvalues of a 20 x 20 companion matrix and the roots of its
// polynomial. Each time is the median of many timed batches, with the spread
// (least and greatest) beside it, SciPy's likewise; the ratio SciPy / library
// (above 1: the library is faster) is that of the medians; and how far the
// two results lie apart. Then the library's threads: every entry point that
// may share its work, and the machine analyser's whole computation, timed
// alone (single-threaded) and as the library runs it, first on a machine as
// it is, then with one busy thread per processor beside it.
#include "anacalc.h"
#include "internal.h"
#include "machine_sim.h"
#include "share.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <atomic>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// A threaded OpenBLAS names this (the library keeps it at one thread).
extern "C" void openblas_set_num_threads(int) __attribute__((weak));

namespace {

using V = std::vector<double>;

struct Timing {
    double median = NAN, least = NAN, greatest = NAN; // seconds per call
};

// Calls of `fn` that take at least `seconds` together.
int BatchSize(const std::function<void()>& fn, double seconds) {
    using clock = std::chrono::steady_clock;
    int number = 1;
    for (;;) {
        const auto t0 = clock::now();
        for (int i = 0; i < number; ++i)
            fn();
        if (std::chrono::duration<double>(clock::now() - t0).count() >= seconds)
            return number;
        number *= 2;
    }
}

// Calls `fn` in batches long enough to time (about 1/30 of `minTime`
// each), `batches` of them: the median, least and greatest time per call.
Timing timed(const std::function<void()>& fn, double minTime = 0.3, int batches = 15) {
    using clock = std::chrono::steady_clock;
    const int number = BatchSize(fn, minTime / 30);
    std::vector<double> t;
    for (int r = 0; r < batches; ++r) {
        const auto t0 = clock::now();
        for (int i = 0; i < number; ++i)
            fn();
        t.push_back(std::chrono::duration<double>(clock::now() - t0).count() / number);
    }
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t.front(), t.back()};
}

// Two ways of the same work timed in turns, batch against batch, so that a
// machine whose speed drifts meets both alike: the median time per call of
// each, and the median of the ratios a / b of the pairs.
struct Pair {
    Timing a, b;
    double ratio = NAN;
};
Pair paired(const std::function<void()>& setA, const std::function<void()>& setB,
            const std::function<void()>& fn, double batchTime = 0.02, int pairs = 21) {
    using clock = std::chrono::steady_clock;
    const int number = BatchSize(fn, batchTime);
    auto batch = [&](const std::function<void()>& set) {
        set();
        const auto t0 = clock::now();
        for (int i = 0; i < number; ++i)
            fn();
        return std::chrono::duration<double>(clock::now() - t0).count() / number;
    };
    std::vector<double> ta, tb, r;
    for (int k = 0; k < pairs; ++k) {
        ta.push_back(batch(setA));
        tb.push_back(batch(setB));
        r.push_back(ta.back() / tb.back());
    }
    auto figures = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return Timing{v[v.size() / 2], v.front(), v.back()};
    };
    std::sort(r.begin(), r.end());
    return {figures(ta), figures(tb), r[r.size() / 2]};
}

// One busy thread per processor for as long as it lives.
class BusyMachine {
  public:
    BusyMachine() {
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            threads_.emplace_back([this] {
                volatile double x = 1;
                while (!stop_.load(std::memory_order_relaxed))
                    x = x * 1.0000001 + 1e-9;
            });
    }
    ~BusyMachine() {
        stop_ = true;
        for (std::thread& t : threads_)
            t.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

void put(std::ostream& os, const std::string& key, const V& v) {
    os << key;
    char buf[32];
    for (double x : v) {
        std::snprintf(buf, sizeof buf, " %.17g", x);
        os << buf;
    }
    os << '\n';
}

std::map<std::string, V> load(const std::string& path) {
    std::map<std::string, V> d;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ss(line);
        std::string key;
        ss >> key;
        V v;
        double x;
        while (ss >> x)
            v.push_back(x);
        d[key] = v;
    }
    return d;
}

V row(const V& v) {
    V r{1, double(v.size())};
    r.insert(r.end(), v.begin(), v.end());
    return r;
}

double maxDiff(const double* a, const V& b) {
    double m = 0;
    for (size_t i = 0; i < b.size(); ++i)
        m = std::max(m, std::abs(a[i] - b[i]));
    return m;
}

// Largest distance from each reference value to the nearest computed one.
double setDiff(const double* re, const double* im, const V& bre, const V& bim) {
    double m = 0;
    for (size_t i = 0; i < bre.size(); ++i) {
        double d = 1e300;
        for (size_t j = 0; j < bre.size(); ++j)
            d = std::min(d, std::abs(std::complex<double>(re[j] - bre[i], im[j] - bim[i])));
        m = std::max(m, d);
    }
    return m;
}

} // namespace

int main(int argc, char** argv) {
    const std::string script = argc > 1 ? argv[1] : ANACALC_BENCH_SCRIPT;
    char dir[] = "/tmp/anacalc_bench_XXXXXX";
    if (!mkdtemp(dir)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string inPath = std::string(dir) + "/inputs.txt", outPath = std::string(dir) + "/scipy.txt";

    // Inputs: a two-inertia machine (continuous), its discrete model, a
    // noisy ARX data set, a degree-20 polynomial and its companion matrix.
    const int n = 10000;
    const double lo = -1, hi = 5, T = 0.00022222222222;
    const V num{1.0, 40.0, 250000.0}, den{1.0, 60.0, 1.0e6, 0.0, 0.0};
    // A third-order model (a resonance and a first-order lag) on 10,922
    // points, the library's own reference workload for bode.
    const int n3 = 10922;
    const V num3{1.0, 40.0, 250000.0}, den3{1.0, 560.0, 1.03e6, 5.0e8};
    V numd(5), dend(5);
    {
        V nc = row(V{0.0, 0.0, 1.0, 40.0, 250000.0}), dc = row(den), nd(7), dd(7);
        c2d(nc.data(), dc.data(), T, nd.data(), dd.data());
        std::copy(nd.begin() + 2, nd.end(), numd.begin());
        std::copy(dd.begin() + 2, dd.end(), dend.begin());
    }
    std::mt19937_64 rng(42);
    std::normal_distribution<double> g;
    const int N = 8192, na = 10, nb = 10;
    V u(N), y(N, 0.0);
    const double a1 = -1.5, a2 = 0.7, b0 = 0.1, b1 = 0.05;
    for (int t = 0; t < N; ++t) {
        u[size_t(t)] = g(rng);
        y[size_t(t)] = b0 * u[size_t(t)] + (t > 0 ? b1 * u[size_t(t - 1)] - a1 * y[size_t(t - 1)] : 0) +
                       (t > 1 ? -a2 * y[size_t(t - 2)] : 0);
    }
    for (double& v : y)
        v += 0.01 * g(rng);
    V p(21);
    p[0] = 1;
    for (size_t i = 1; i < p.size(); ++i)
        p[i] = g(rng);
    V comp(400, 0.0);
    for (int k = 0; k < 20; ++k)
        comp[size_t(k)] = -p[size_t(k + 1)] / p[0];
    for (int i = 1; i < 20; ++i)
        comp[size_t(i * 20 + i - 1)] = 1.0;
    {
        std::ofstream os(inPath);
        put(os, "bode.num", num);
        put(os, "bode.den", den);
        put(os, "bode.range", {lo, hi, double(n)});
        put(os, "bode3.num", num3);
        put(os, "bode3.den", den3);
        put(os, "bode3.range", {lo, hi, double(n3)});
        put(os, "dbode.num", numd);
        put(os, "dbode.den", dend);
        put(os, "dbode.T", {T});
        put(os, "arx.y", y);
        put(os, "arx.u", u);
        put(os, "arx.orders", {double(na), double(nb)});
        put(os, "eig.a", comp);
        put(os, "roots.p", p);
    }

    // The library first, then SciPy in its own process on the same inputs.
    V nr = row(num), dr = row(den), ndr = row(numd), ddr = row(dend), yr = row(y), ur = row(u);
    V cr{20, 20};
    cr.insert(cr.end(), comp.begin(), comp.end());
    V pr = row(p);
    V ob(2 + 3 * n), od(2 + 3 * n), oa(64), oe(64), orr(64), ob3(2 + 3 * n3);
    V nr3 = row(num3), dr3 = row(den3);
    const Timing tb = timed([&] { bode(ob.data(), nr.data(), dr.data(), lo, hi, n); });
    const Timing tb3 = timed([&] { bode(ob3.data(), nr3.data(), dr3.data(), lo, hi, n3); });
    anacalc::SetHelperLimit(0);
    const Timing tb3alone = timed([&] { bode(ob3.data(), nr3.data(), dr3.data(), lo, hi, n3); });
    anacalc::SetHelperLimit(-1);
    // What no way of evaluating the same points to the same bits can leave
    // out: the C library's exp of each grid point, log10 of each magnitude
    // and atan of each phase's ratio, on the values bode meets.
    V gridArg(size_t(n3), 0.0), mags(size_t(n3), 0.0), ratios(size_t(n3), 0.0), libmOut(size_t(3 * n3));
    for (int i = 0; i < n3; ++i) {
        const double step = (hi - lo) / double(n3 - 1);
        gridArg[size_t(i)] = 2.302585092994046 * (double(i) * step + lo);
        mags[size_t(i)] = std::pow(10.0, ob3[2 + size_t(i)] / 20.0);
        ratios[size_t(i)] = std::tan(ob3[2 + size_t(n3 + i)] * 3.141592653589793 / 180.0);
    }
    const Timing tlibm = timed([&] {
        double* o = libmOut.data();
        for (int i = 0; i < n3; ++i)
            o[i] = std::exp(gridArg[size_t(i)]);
        for (int i = 0; i < n3; ++i)
            o[n3 + i] = std::log10(mags[size_t(i)]);
        for (int i = 0; i < n3; ++i)
            o[2 * n3 + i] = std::atan(ratios[size_t(i)]);
        asm volatile("" : : "r"(o) : "memory");
    });
    const Timing td = timed([&] { dbode(od.data(), ndr.data(), ddr.data(), lo, hi, n, T); });
    const Timing ta = timed([&] { arx(oa.data(), yr.data(), ur.data(), na, nb); });
    const Timing te = timed([&] { eig(oe.data(), cr.data()); });
    const Timing tr = timed([&] { roots(orr.data(), pr.data()); });

    const std::string cmd = "/usr/bin/python3 '" + script + "' '" + inPath + "' '" + outPath + "'";
    std::map<std::string, Timing> scipy;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char name[64];
        Timing t;
        while (std::fscanf(f, "%63s %lf %lf %lf", name, &t.median, &t.least, &t.greatest) == 4)
            scipy[name] = t;
        if (pclose(f) != 0)
            std::fprintf(stderr, "SciPy side failed\n");
    }
    auto ref = load(outPath);
    std::remove(inPath.c_str());
    std::remove(outPath.c_str());
    rmdir(dir);

    std::printf("Medians of 15 timed batches per figure, the spread in brackets (least .. greatest).\n");
    std::printf("%-8s %28s %28s %7s  %s\n", "work", "anacalc [s]", "SciPy [s]", "ratio",
                "max difference");
    auto cell = [](const Timing& t) {
        char b[64];
        std::snprintf(b, sizeof b, "%.3e (%.2e..%.2e)", t.median, t.least, t.greatest);
        return std::string(b);
    };
    auto row3 = [&](const char* name, const Timing& tl, const char* sname, const std::string& note) {
        const Timing ts = scipy.count(sname) ? scipy[sname] : Timing{};
        std::printf("%-8s %28s %28s %7.2f  %s\n", name, cell(tl).c_str(), cell(ts).c_str(),
                    ts.median / tl.median, note.c_str());
    };
    char diff[160];
    std::snprintf(diff, sizeof diff, "gain %.1e dB, phase %.1e deg",
                  maxDiff(ob.data() + 2, ref["bode.gain"]), maxDiff(ob.data() + 2 + n, ref["bode.phase"]));
    row3("bode", tb, "bode", diff);
    std::snprintf(diff, sizeof diff, "gain %.1e dB, phase %.1e deg",
                  maxDiff(ob3.data() + 2, ref["bode3.gain"]), maxDiff(ob3.data() + 2 + n3, ref["bode3.phase"]));
    row3("bode3", tb3, "bode3", diff);
    // bode's whole result (dB, degrees, unwrapped) against the complex
    // response alone.
    row3("freqs", tb3, "freqs3", "bode (3rd order, 10922 points) against freqs alone   goal: >= 1.00");
    row3("freqs1", tb3alone, "freqs3", "the same, bode without helper threads");
    row3("libm", tlibm, "freqs3",
         "exp, log10 and atan alone on bode's 10922 points, against freqs: the floor of one thread");
    std::snprintf(diff, sizeof diff, "gain %.1e dB, phase %.1e deg",
                  maxDiff(od.data() + 2, ref["dbode.gain"]), maxDiff(od.data() + 2 + n, ref["dbode.phase"]));
    row3("dbode", td, "dbode", diff);
    row3("freqz", td, "freqz", "dbode against freqz");
    {
        // SciPy's theta: a1..a(na), b0..b(nb-1).
        const V& th = ref["arx.theta"];
        double m = 0;
        const size_t cols = size_t(oa[1]);
        for (int k = 0; k < na && size_t(k) < th.size(); ++k)
            m = std::max(m, std::abs(oa[2 + cols + size_t(k) + 1] - th[size_t(k)]));
        for (int k = 0; k < nb && size_t(na + k) < th.size(); ++k)
            m = std::max(m, std::abs(oa[2 + size_t(k)] - th[size_t(na + k)]));
        std::snprintf(diff, sizeof diff, "parameters %.1e", m);
    }
    row3("arx", ta, "arx", diff);
    std::snprintf(diff, sizeof diff, "eigenvalues %.1e",
                  setDiff(oe.data() + 2, oe.data() + 22, ref["eig.re"], ref["eig.im"]));
    row3("eig", te, "eig", diff);
    std::snprintf(diff, sizeof diff, "roots %.1e",
                  setDiff(orr.data() + 2, orr.data() + 22, ref["roots.re"], ref["roots.im"]));
    row3("roots", tr, "roots", diff);

    // The whole analyser computation on 3 x 256 samples of a two-inertia
    // machine (anti-resonance 35 Hz, resonance 70 Hz, with speed noise).
    // SciPy has nothing that does this work: the time per call only.
    machinesim::TwoInertia m;
    m.Jm = 1e-4;
    m.JL = 3e-4;
    m.K = m.JL * std::pow(2 * 3.141592653589793 * 35, 2);
    m.C = 2 * 0.03 * std::sqrt(m.K * m.JL);
    m.Dm = 6.0 * (m.Jm + m.JL);
    machinesim::Excitation x;
    x.speedNoise = 0.1;
    machinesim::AnalysisSet sets[3];
    const auto run = machinesim::measureRun(m, x);
    for (int ph = 0; ph < 3; ++ph)
        sets[ph] = machinesim::analysisSet(run[size_t(ph)], x.torqueScale);
    double zeta[6] = {1, 4, 0.3, 0.045, 0.045, 0.045}, wth[6] = {1, 4, 0.05, 0.15, 0.15, 0.15};
    int32_t arxn[5] = {1, 3, 15, 20, 25};
    V numdA(138), dendA(138), magd(303), phad(303), wd(303);
    double ts = 0, wp1 = 0, wz1 = 0, je = 0, wmax = 0;
    int32_t st = -1;
    auto anlz = [&] {
        st = mch_anlz(sets[0].Tm.data(), sets[0].Wr.data(), sets[1].Tm.data(), sets[1].Wr.data(),
                      sets[2].Tm.data(), sets[2].Wr.data(), zeta, wth, 10.0, arxn, 300, numdA.data(),
                      dendA.data(), &ts, magd.data(), phad.data(), wd.data(), &wp1, &wz1, &je, &wmax);
    };
    auto composite = [&] {
        dbode_cmp(sets[0].Tm.data(), sets[0].Wr.data(), sets[1].Tm.data(), sets[1].Wr.data(),
                  sets[2].Tm.data(), sets[2].Wr.data(), arxn, 300, magd.data(), phad.data(),
                  wd.data());
    };
    const Timing tm = timed(anlz), tc = timed(composite);
    const machinesim::Truth truth = machinesim::truth(m);
    std::printf("%-8s %28s %28s %7s  status %d: wz1 %.1f Hz (exact %.1f), wp1 %.1f Hz (exact %.1f), "
                "je %.3f (exact %.3f)\n",
                "mch_anlz", cell(tm).c_str(), "-", "-", st, wz1 / 6.283185307179586,
                truth.wz / 6.283185307179586, wp1 / 6.283185307179586, truth.wp / 6.283185307179586,
                je, 10000 * truth.J);
    std::printf("%-8s %28s %28s %7s  composite response, 300 points\n", "dbodecmp", cell(tc).c_str(),
                "-", "-");

    // The library's threads. The responses of many points share their work
    // with helper threads: each such entry point as the library runs it
    // against itself alone. The LAPACK users run one BLAS thread: each
    // against the BLAS's own default, a thread per processor. (The
    // analyser's computation evaluates responses of 300 points: too few for
    // helpers.) The same calls, through the library's own routines, so that
    // the helpers can be switched off for the comparison.
    const unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
    V ob2(2 + 3 * n3), w3(2 + n3);
    w3[0] = 1;
    w3[1] = n3;
    for (int i = 0; i < n3; ++i)
        w3[size_t(2 + i)] = ob3[size_t(2 + 2 * n3 + i)];
    struct Entry {
        const char* name;
        std::function<void()> fn;
    };
    const std::vector<Entry> shared = {
        {"bode", [&] { anacalc::bode(ob3.data(), nr3.data(), dr3.data(), lo, hi, n3); }},
        {"bode2", [&] { anacalc::bode2(ob2.data(), nr3.data(), dr3.data(), w3.data(), n3); }},
        {"dbode", [&] { anacalc::dbode(od.data(), ndr.data(), ddr.data(), lo, hi, n, T); }},
    };
    const std::vector<Entry> lapack = {
        {"arx", [&] { anacalc::arx(oa.data(), yr.data(), ur.data(), na, nb); }},
        {"eig", [&] { anacalc::eig(oe.data(), cr.data()); }},
        {"roots", [&] { anacalc::roots(orr.data(), pr.data()); }},
        {"mch_anlz", [&] {
             anacalc::mch_anlz(sets[0].Tm.data(), sets[0].Wr.data(), sets[1].Tm.data(),
                               sets[1].Wr.data(), sets[2].Tm.data(), sets[2].Wr.data(), zeta, wth,
                               10.0, arxn, 300, numdA.data(), dendA.data(), &ts, magd.data(),
                               phad.data(), wd.data(), &wp1, &wz1, &je, &wmax);
         }},
    };
    auto alone = [] { anacalc::SetHelperLimit(0); };
    auto library = [] { anacalc::SetHelperLimit(-1); };
    auto oneBlas = [] {
        if (openblas_set_num_threads)
            openblas_set_num_threads(1);
    };
    auto manyBlas = [cpus] {
        if (openblas_set_num_threads)
            openblas_set_num_threads(int(cpus));
    };
    for (int busy = 0; busy < 2; ++busy) {
        std::unique_ptr<BusyMachine> load;
        if (busy)
            load = std::make_unique<BusyMachine>();
        std::printf("\nthreads %s: medians of 21 batches of each kind, taken in turns; the ratio "
                    "is the median of the pairs' ratios\n",
                    busy ? "with one busy thread per processor beside" : "on the machine as it is");
        std::printf("%-9s %28s %28s %7s   goal: >= 1.00 (never slower than alone)\n",
                    "helpers", "alone [s]", "with helpers [s]", "ratio");
        for (const Entry& e : shared) {
            const Pair p = paired(alone, library, e.fn);
            std::printf("%-9s %28s %28s %7.2f\n", e.name, cell(p.a).c_str(), cell(p.b).c_str(),
                        p.ratio);
        }
        anacalc::SetHelperLimit(-1);
        if (!openblas_set_num_threads)
            continue; // a BLAS without threads
        std::printf("%-9s %28s %28s %7s   the library keeps one BLAS thread\n", "LAPACK",
                    "one BLAS thread [s]", "one per processor [s]", "ratio");
        for (const Entry& e : lapack) {
            const Pair p = paired(oneBlas, manyBlas, e.fn);
            std::printf("%-9s %28s %28s %7.2f\n", e.name, cell(p.a).c_str(), cell(p.b).c_str(),
                        p.ratio);
        }
        oneBlas();
    }
    anacalc::SetHelperLimit(-1);
    return 0;
}
