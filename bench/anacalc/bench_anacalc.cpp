// Times the library against SciPy on the same inputs in one run: continuous
// and discrete frequency responses over 10,000 points, an ARX fit over 8,192
// samples, eigenvalues of a 20 x 20 companion matrix and the roots of its
// polynomial. Prints each time and the ratio SciPy / library (above 1: the
// library is faster), and how far the two results lie apart. Last, the
// machine analyser's whole computation (no SciPy counterpart: time per call).
#include "anacalc.h"
#include "machine_sim.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using V = std::vector<double>;

double bestOf(const std::function<void()>& fn, double minTime = 0.3) {
    using clock = std::chrono::steady_clock;
    int number = 1;
    for (;;) {
        const auto t0 = clock::now();
        for (int i = 0; i < number; ++i)
            fn();
        const double dt = std::chrono::duration<double>(clock::now() - t0).count();
        if (dt >= minTime / 10)
            break;
        number *= 2;
    }
    double best = 1e300;
    for (int r = 0; r < 5; ++r) {
        const auto t0 = clock::now();
        for (int i = 0; i < number; ++i)
            fn();
        best = std::min(best, std::chrono::duration<double>(clock::now() - t0).count() / number);
    }
    return best;
}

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
    const double tb = bestOf([&] { bode(ob.data(), nr.data(), dr.data(), lo, hi, n); });
    const double tb3 = bestOf([&] { bode(ob3.data(), nr3.data(), dr3.data(), lo, hi, n3); });
    const double td = bestOf([&] { dbode(od.data(), ndr.data(), ddr.data(), lo, hi, n, T); });
    const double ta = bestOf([&] { arx(oa.data(), yr.data(), ur.data(), na, nb); });
    const double te = bestOf([&] { eig(oe.data(), cr.data()); });
    const double tr = bestOf([&] { roots(orr.data(), pr.data()); });

    const std::string cmd = "/usr/bin/python3 '" + script + "' '" + inPath + "' '" + outPath + "'";
    std::map<std::string, double> scipy;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char name[64];
        double t;
        while (std::fscanf(f, "%63s %lf", name, &t) == 2)
            scipy[name] = t;
        if (pclose(f) != 0)
            std::fprintf(stderr, "SciPy side failed\n");
    }
    auto ref = load(outPath);
    std::remove(inPath.c_str());
    std::remove(outPath.c_str());
    rmdir(dir);

    std::printf("%-8s %14s %14s %10s  %s\n", "work", "anacalc [s]", "SciPy [s]", "ratio", "max difference");
    auto report = [&](const char* name, double tl, const std::string& diff) {
        const double ts = scipy.count(name) ? scipy[name] : NAN;
        std::printf("%-8s %14.3e %14.3e %10.2f  %s\n", name, tl, ts, ts / tl, diff.c_str());
    };
    char diff[160];
    std::snprintf(diff, sizeof diff, "gain %.1e dB, phase %.1e deg",
                  maxDiff(ob.data() + 2, ref["bode.gain"]), maxDiff(ob.data() + 2 + n, ref["bode.phase"]));
    report("bode", tb, diff);
    std::snprintf(diff, sizeof diff, "gain %.1e dB, phase %.1e deg",
                  maxDiff(ob3.data() + 2, ref["bode3.gain"]), maxDiff(ob3.data() + 2 + n3, ref["bode3.phase"]));
    report("bode3", tb3, diff);
    {
        // bode's whole result (dB, degrees, unwrapped) against the complex
        // response alone.
        const double ts = scipy.count("freqs3") ? scipy["freqs3"] : NAN;
        std::printf("%-8s %14.3e %14.3e %10.2f  bode (3rd order, %d points) against freqs\n", "freqs", tb3, ts,
                    ts / tb3, n3);
    }
    std::snprintf(diff, sizeof diff, "gain %.1e dB, phase %.1e deg",
                  maxDiff(od.data() + 2, ref["dbode.gain"]), maxDiff(od.data() + 2 + n, ref["dbode.phase"]));
    report("dbode", td, diff);
    {
        const double ts = scipy.count("freqz") ? scipy["freqz"] : NAN;
        std::printf("%-8s %14.3e %14.3e %10.2f  dbode against freqz\n", "freqz", td, ts, ts / td);
    }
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
    report("arx", ta, diff);
    std::snprintf(diff, sizeof diff, "eigenvalues %.1e",
                  setDiff(oe.data() + 2, oe.data() + 22, ref["eig.re"], ref["eig.im"]));
    report("eig", te, diff);
    std::snprintf(diff, sizeof diff, "roots %.1e",
                  setDiff(orr.data() + 2, orr.data() + 22, ref["roots.re"], ref["roots.im"]));
    report("roots", tr, diff);

    // The whole analyser computation on 3 x 256 samples of a two-inertia
    // machine (anti-resonance 35 Hz, resonance 70 Hz, with speed noise).
    // SciPy has nothing that does this work: the time per call only.
    {
        machinesim::TwoInertia m;
        m.Jm = 1e-4;
        m.JL = 3e-4;
        m.K = m.JL * std::pow(2 * 3.141592653589793 * 35, 2);
        m.C = 2 * 0.03 * std::sqrt(m.K * m.JL);
        m.Dm = 6.0 * (m.Jm + m.JL);
        machinesim::Excitation x;
        x.speedNoise = 0.1;
        machinesim::AnalysisSet s[3];
        const auto run = machinesim::measureRun(m, x);
        for (int ph = 0; ph < 3; ++ph)
            s[ph] = machinesim::analysisSet(run[size_t(ph)], x.torqueScale);
        double zeta[6] = {1, 4, 0.3, 0.045, 0.045, 0.045}, wth[6] = {1, 4, 0.05, 0.15, 0.15, 0.15};
        int32_t arxn[5] = {1, 3, 15, 20, 25};
        V numdA(138), dendA(138), magd(303), phad(303), wd(303);
        double ts = 0, wp1 = 0, wz1 = 0, je = 0, wmax = 0;
        int32_t st = -1;
        const double tm = bestOf([&] {
            st = mch_anlz(s[0].Tm.data(), s[0].Wr.data(), s[1].Tm.data(), s[1].Wr.data(),
                          s[2].Tm.data(), s[2].Wr.data(), zeta, wth, 10.0, arxn, 300, numdA.data(),
                          dendA.data(), &ts, magd.data(), phad.data(), wd.data(), &wp1, &wz1, &je,
                          &wmax);
        });
        const double tc = bestOf([&] {
            dbode_cmp(s[0].Tm.data(), s[0].Wr.data(), s[1].Tm.data(), s[1].Wr.data(),
                      s[2].Tm.data(), s[2].Wr.data(), arxn, 300, magd.data(), phad.data(),
                      wd.data());
        });
        const machinesim::Truth t = machinesim::truth(m);
        std::printf("%-8s %14.3e %14s %10s  status %d: wz1 %.1f Hz (exact %.1f), wp1 %.1f Hz "
                    "(exact %.1f), je %.3f (exact %.3f)\n",
                    "mch_anlz", tm, "-", "-", st, wz1 / 6.283185307179586, t.wz / 6.283185307179586,
                    wp1 / 6.283185307179586, t.wp / 6.283185307179586, je, 10000 * t.J);
        std::printf("%-8s %14.3e %14s %10s  composite response, 300 points\n", "dbodecmp", tc, "-",
                    "-");
    }
    return 0;
}
