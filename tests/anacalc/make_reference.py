#!/usr/bin/python3
"""Reference values for the anacalc tests, computed independently with NumPy
and SciPy (Debian's python3-numpy / python3-scipy; run with /usr/bin/python3).

Writes reference.txt beside this script: one line per array,
"key v1 v2 ...", numbers in repr form. The test reads that file; rerun this
script only when the cases change.

Where the library's conventions differ from SciPy's, the reference follows
the library: a response on the negative real axis has phase +180 degrees
(numpy gives -180 when the imaginary part is -0), phases are unwrapped with
at most one 2*pi step per point against the previous point (numpy.unwrap may
take several), polynomials are in descending powers for both s and z (scipy's
freqz takes ascending powers of 1/z, so numerators are padded to the
denominator's length), and the discrete conversion is the plain bilinear
transform without prewarping (scipy.signal.bilinear).
"""
import os
import numpy as np
import scipy.linalg
import scipy.signal

rng = np.random.default_rng(20261214)
lines = []


def put(key, values):
    arr = np.atleast_1d(np.asarray(values, dtype=float)).ravel()
    lines.append(key + " " + " ".join(repr(float(v)) for v in arr))


def part_phase(h):
    """Phase in degrees as the library gives it."""
    ang = np.angle(h)
    ang = np.where((h.real < 0) & (h.imag == 0), np.pi, ang)
    out = ang.copy()
    for j in range(1, len(out)):
        if out[j] - out[j - 1] > np.pi:
            out[j] -= 2 * np.pi
        if out[j] - out[j - 1] < -np.pi:
            out[j] += 2 * np.pi
    return out * 57.29577951308232


def part_grid(lo, hi, n):
    step = (hi - lo) / (n - 1)
    return np.exp(np.log(10.0) * (np.arange(n) * step + lo))


# Polynomial values at real and complex points.
for i in range(6):
    p = rng.normal(size=i + 2)
    x = rng.normal(size=5) * 2
    xc = rng.normal(size=5) + 1j * rng.normal(size=5)
    put(f"polyval.{i}.p", p)
    put(f"polyval.{i}.x", x)
    put(f"polyval.{i}.y", np.polyval(p, x))
    put(f"polyval.{i}.zre", xc.real)
    put(f"polyval.{i}.zim", xc.imag)
    put(f"polyval.{i}.wre", np.polyval(p, xc).real)
    put(f"polyval.{i}.wim", np.polyval(p, xc).imag)

# Complex coefficients at complex points, and a ratio of two polynomials.
for i in range(3):
    p = rng.normal(size=i + 3) + 1j * rng.normal(size=i + 3)
    q = rng.normal(size=i + 2)
    x = rng.normal(size=6) + 1j * rng.normal(size=6)
    put(f"cpolyval.{i}.pre", p.real)
    put(f"cpolyval.{i}.pim", p.imag)
    put(f"cpolyval.{i}.q", q)
    put(f"cpolyval.{i}.xre", x.real)
    put(f"cpolyval.{i}.xim", x.imag)
    put(f"cpolyval.{i}.yre", np.polyval(p, x).real)
    put(f"cpolyval.{i}.yim", np.polyval(p, x).imag)
    put(f"cpolyval.{i}.rre", (np.polyval(p, x) / np.polyval(q, x)).real)
    put(f"cpolyval.{i}.rim", (np.polyval(p, x) / np.polyval(q, x)).imag)

# Polynomial roots (numpy: eigenvalues of the companion matrix).
root_polys = [rng.normal(size=n) for n in (3, 4, 6, 9)]
root_polys.append(np.poly(np.concatenate([rng.uniform(-3, -0.2, 6),
                                          [-1 + 4j, -1 - 4j, -0.1 + 0.5j, -0.1 - 0.5j]])).real)
root_polys.append(np.concatenate([[1.0], rng.normal(size=20)]))  # 20x20 companion
for i, p in enumerate(root_polys):
    r = np.roots(p)
    put(f"roots.{i}.p", p)
    put(f"roots.{i}.re", r.real)
    put(f"roots.{i}.im", r.imag)

# Eigenvalues of general real matrices.
mats = [rng.normal(size=(n, n)) for n in (3, 6, 12)]
c20 = np.zeros((20, 20))
c20[0, :] = -root_polys[-1][1:] / root_polys[-1][0]
c20[np.arange(1, 20), np.arange(0, 19)] = 1
mats.append(c20)
for i, a in enumerate(mats):
    ev = scipy.linalg.eigvals(a)
    put(f"eig.{i}.a", a)
    put(f"eig.{i}.re", ev.real)
    put(f"eig.{i}.im", ev.imag)

# Inverses (linear solves against the identity), real and complex.
for i, n in enumerate((2, 5, 9)):
    a = rng.normal(size=(n, n)) + n * np.eye(n) * 0.3
    put(f"invr.{i}.a", a)
    put(f"invr.{i}.x", scipy.linalg.inv(a))
for i, n in enumerate((1, 3, 6)):
    a = rng.normal(size=(n, n)) + 1j * rng.normal(size=(n, n))
    x = scipy.linalg.inv(a)
    put(f"invc.{i}.are", a.real)
    put(f"invc.{i}.aim", a.imag)
    put(f"invc.{i}.xre", x.real)
    put(f"invc.{i}.xim", x.imag)

# Least squares through the normal equations: x = (A A^T)^-1 A b.
for i, (m, n) in enumerate(((2, 10), (4, 40))):
    a = rng.normal(size=(m, n))
    b = rng.normal(size=n)
    put(f"jcff.{i}.a", a)
    put(f"jcff.{i}.b", b)
    put(f"jcff.{i}.x", np.linalg.lstsq(a.T, b, rcond=None)[0])

# Continuous responses.
cont = [
    ([1.0], [1.0, 2 * 0.05 * 300, 300.0 ** 2], -1, 4, 300),     # lightly damped resonance
    ([1.0, 40.0, 250000.0], [1.0, 60.0, 1.0e6, 0.0, 0.0], 0, 4, 400),  # two-inertia with integrators
    ([2.0, 3.0], [1.0, 10.0, 0.0], -2, 3, 257),                 # integrator with lead
    ([1.0], [1.0, 0.0, 0.0], -2, 3, 9),                         # double integrator: +180
]
for i, (num, den, lo, hi, n) in enumerate(cont):
    w = part_grid(lo, hi, n)
    _, h = scipy.signal.freqs(num, den, worN=w)
    put(f"bode.{i}.num", num)
    put(f"bode.{i}.den", den)
    put(f"bode.{i}.range", [lo, hi, n])
    put(f"bode.{i}.gain", 20 * np.log10(np.abs(h)))
    put(f"bode.{i}.phase", part_phase(h))
    put(f"bode.{i}.w", w)

# Discrete responses, clipped at pi/T.
disc = [
    ([0.0, 0.02, 0.018], [1.0, -1.7, 0.74], 0.001, 0, 4, 300),
    ([0.5, 0.5], [1.0, -0.5], 0.00022222222222, 1, 4.0, 200),
    ([0.0, 0.0, 0.0005], [1.0, -1.999, 0.9995], 0.00177777777, -1, 2.5, 500),
]
for i, (num, den, T, lo, hi, n) in enumerate(disc):
    hi = min(hi, np.log10(np.pi / T))
    w = part_grid(lo, hi, n)
    _, h = scipy.signal.freqz(num, den, worN=w * T)
    put(f"dbode.{i}.num", num)
    put(f"dbode.{i}.den", den)
    put(f"dbode.{i}.range", [lo, hi, n, T])
    put(f"dbode.{i}.gain", 20 * np.log10(np.abs(h)))
    put(f"dbode.{i}.phase", part_phase(h))
    put(f"dbode.{i}.w", w)


# Tustin conversions. c2d: scipy.signal.bilinear. d2c: the inverse
# substitution z = (2 + sT)/(2 - sT), multiplied through by (2 - sT)^n.
def d2c_ref(numd, dend, T):
    n = len(dend) - 1
    numc = np.zeros(n + 1)
    denc = np.zeros(n + 1)
    for k in range(n + 1):
        q = (np.poly1d([T, 2.0]) ** (n - k) * np.poly1d([-T, 2.0]) ** k).coeffs
        q = np.concatenate([np.zeros(n + 1 - len(q)), q])
        numc += numd[k] * q
        denc += dend[k] * q
    return numc / denc[0], denc / denc[0]


convs = [
    ([0.0, 0.0, 1.0], [1.0, 2 * 0.1 * 200, 200.0 ** 2], 0.00022222222222),
    ([0.0, 1.0, 5.0], [1.0, 12.0, 20.0], 0.001),
    ([1.0, 2.0, 3.0, 4.0], [1.0, 30.0, 300.0, 1000.0], 0.00177777777),
]
for i, (numc, denc, T) in enumerate(convs):
    bz, az = scipy.signal.bilinear(numc, denc, fs=1.0 / T)
    bz = np.concatenate([np.zeros(len(denc) - len(bz)), bz]) / az[0]
    az = az / az[0]
    put(f"c2d.{i}.numc", numc)
    put(f"c2d.{i}.denc", denc)
    put(f"c2d.{i}.T", T)
    put(f"c2d.{i}.numd", bz)
    put(f"c2d.{i}.dend", az)
    nc, dc = d2c_ref(bz, az, T)
    put(f"d2c.{i}.numc", nc)
    put(f"d2c.{i}.denc", dc)

# ARX fits: a known model driven by white noise; lfilter's difference
# equation is the fitted model's (input lags from 0, output lags from 1).
a_true = np.array([1.0, -1.5, 0.7])
b_true = np.array([0.1, 0.05, 0.02])
for i, (N, noise) in enumerate(((1024, 0.0), (4096, 0.02))):
    u = rng.normal(size=N)
    y = scipy.signal.lfilter(b_true, a_true, u)
    if noise:
        y = y + noise * rng.normal(size=N)
    na, nb = 2, 3
    L = max(na, nb - 1)
    rows = [np.concatenate([-y[t - 1 - np.arange(na)], u[t - np.arange(nb)]]) for t in range(L, N)]
    theta = np.linalg.lstsq(np.array(rows), y[L:], rcond=None)[0]
    put(f"arx.{i}.y", y)
    put(f"arx.{i}.u", u)
    put(f"arx.{i}.orders", [na, nb, noise])
    put(f"arx.{i}.lstsq", np.concatenate([theta[na:], [1.0], theta[:na]]))
    put(f"arx.{i}.truth", np.concatenate([b_true, a_true]))

# Spectrum: direct transform (n <= 256, +S) and the fast one (-S).
for i, n in enumerate((200, 1000)):
    x = np.sin(0.05 * np.arange(n)) + 0.3 * rng.normal(size=n)
    N = n if n <= 256 else 1 << (n.bit_length() - 1)
    X = np.fft.fft(x[:N])
    if n <= 256:
        X = np.conj(X)
    put(f"fft.{i}.x", x)
    put(f"fft.{i}.re", X.real)
    put(f"fft.{i}.im", X.imag)
    put(f"fft.{i}.db", 20 * np.log10(np.abs(X)))
    c = rng.normal(size=n // 4) + 1j * rng.normal(size=n // 4)
    put(f"ifft.{i}.re", c.real)
    put(f"ifft.{i}.im", c.imag)
    put(f"ifft.{i}.outre", np.fft.ifft(c).real)
    put(f"ifft.{i}.outim", np.fft.ifft(c).imag)

# Circular correlation.
a = rng.normal(size=37)
b = rng.normal(size=50)
n = 37
put("correl.a", a)
put("correl.b", b)
put("correl.out", [np.mean(a * np.roll(b[:n], -i)) for i in range(n)])

# Step response of a discrete model, stored every B steps, with the error
# integrals the library accumulates.
for i, (num, den, T, Tend) in enumerate((([0.0, 0.02, 0.018], [1.0, -1.7, 0.74], 0.001, 0.5),
                                         ([0.2], [1.0, -0.8], 0.01, 3.0))):
    count = int(Tend / T)
    B = int(Tend / (200 * T) + 1) + 1
    y = scipy.signal.lfilter(num, den, np.ones(count))
    iae = iae2 = 0.0
    for v in y:
        iae += T * abs(1.0 - v)
        iae2 += T * iae
    put(f"step.{i}.num", num)
    put(f"step.{i}.den", den)
    put(f"step.{i}.times", [T, Tend])
    put(f"step.{i}.y", y[::B][:201])
    put(f"step.{i}.iae", [iae, iae2])

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "reference.txt"), "w") as f:
    f.write("# Generated by make_reference.py (NumPy %s, SciPy %s); do not edit.\n"
            % (np.__version__, scipy.__version__))
    f.write("\n".join(lines) + "\n")
