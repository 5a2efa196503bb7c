#!/usr/bin/python3
"""SciPy side of bench_anacalc: reads the inputs the benchmark wrote, times
the SciPy/NumPy equivalents of the library's routines, writes the results
for comparison and prints one line per workload (its timing figures).

usage: bench_scipy.py INPUTS RESULTS

Each workload prints "name median least greatest" in seconds per call.
"""
import sys
import timeit

import numpy as np
import scipy.linalg
import scipy.signal


def load(path):
    d = {}
    with open(path) as f:
        for line in f:
            key, *vals = line.split()
            d[key] = np.array(vals, dtype=float)
    return d


def timed(fn, min_time=0.3, batches=15):
    """Median, least and greatest time per call over `batches` timed batches."""
    number = 1
    while timeit.timeit(fn, number=number) < min_time / 30:
        number *= 2
    t = sorted(x / number for x in timeit.repeat(fn, number=number, repeat=batches))
    return "%r %r %r" % (t[len(t) // 2], t[0], t[-1])


def main():
    d = load(sys.argv[1])
    out = {}
    lo, hi, n = d["bode.range"]
    n = int(n)
    w = np.logspace(lo, hi, n)
    sysc = (d["bode.num"], d["bode.den"])

    def cont():
        return scipy.signal.bode(sysc, w=w)

    _, mag, ph = cont()
    out["bode.gain"], out["bode.phase"] = mag, ph
    print("bode", timed(cont))

    # The third-order model on 10,922 points: bode against scipy.signal.bode
    # and against freqs alone (the complex response, without dB, degrees
    # and unwrapping).
    lo3, hi3, n3 = d["bode3.range"]
    w3 = np.logspace(lo3, hi3, int(n3))
    b3, a3 = d["bode3.num"], d["bode3.den"]

    def cont3():
        return scipy.signal.bode((b3, a3), w=w3)

    def freqs3():
        return scipy.signal.freqs(b3, a3, worN=w3)

    _, mag, ph = cont3()
    out["bode3.gain"], out["bode3.phase"] = mag, ph
    print("bode3", timed(cont3))
    print("freqs3", timed(freqs3))

    T = float(d["dbode.T"][0])
    wd = np.logspace(lo, min(hi, np.log10(np.pi / T)), n)
    sysd = (d["dbode.num"], d["dbode.den"], T)

    def disc():
        # dbode takes its frequencies in radians per sample.
        return scipy.signal.dbode(sysd, w=wd * T)

    _, mag, ph = disc()
    out["dbode.gain"], out["dbode.phase"] = mag, ph
    print("dbode", timed(disc))

    def freqz():
        return scipy.signal.freqz(d["dbode.num"], d["dbode.den"], worN=wd * T)

    print("freqz", timed(freqz))

    y, u = d["arx.y"], d["arx.u"]
    na, nb = (int(v) for v in d["arx.orders"])
    L = max(na, nb - 1)
    N = len(y)

    def fit():
        # Regressor rows (-y(t-1..t-na), u(t..t-nb+1)) for t = L .. N-1.
        cols = [-y[L - 1 - k:N - 1 - k] for k in range(na)]
        cols += [u[L - k:N - k] for k in range(nb)]
        return scipy.linalg.lstsq(np.column_stack(cols), y[L:])[0]

    theta = fit()
    out["arx.theta"] = theta
    print("arx", timed(fit))

    a = d["eig.a"].reshape(20, 20)

    def ev():
        return scipy.linalg.eigvals(a)

    e = ev()
    out["eig.re"], out["eig.im"] = e.real, e.imag
    print("eig", timed(ev))

    p = d["roots.p"]

    def rt():
        return np.roots(p)

    r = rt()
    out["roots.re"], out["roots.im"] = r.real, r.imag
    print("roots", timed(rt))

    with open(sys.argv[2], "w") as f:
        for key, vals in out.items():
            f.write(key + " " + " ".join(repr(float(v)) for v in np.ravel(vals)) + "\n")


main()
