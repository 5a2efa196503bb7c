#!/usr/bin/python3
"""Reference data for the machine-analyser tests, computed independently with
NumPy and SciPy (Debian's python3-numpy / python3-scipy; run with
/usr/bin/python3). Writes machine_reference.txt beside this script, one line
per array: "key v1 v2 ...". Rerun only when the machines change.

For every test machine (a two-inertia machine: motor inertia Jm, load inertia
JL, shaft stiffness K and damping C, motor friction Dm):
- params: Jm JL K C Dm DL, from which the C++ generator builds the samples;
- truth: the exact characteristic values of the generating model (roots of
  its transfer function): wz zetaZ wp zetaP wlow J;
- seen: wz and wp as the analyser's method must report them. The band models
  come from discrete models converted by the bilinear transform without
  prewarping, which moves a frequency w identified at sample period T1 to
  (2/T1) tan(w T1/2); the final model is converted back at 0.222 ms before
  its roots are read, which maps w' to (2/T2) atan(w' T2/2). The band (and
  so T1) follows from the moved frequency: below 10 Hz the 7.111 ms set,
  below 100 Hz the 1.777 ms set, above it the 0.222 ms set (no net move);
- gain: SciPy's gain (dB) of the generating model times (s + wlow)/s
  (the analyser plots the model with its friction pole turned back into an
  integrator) on the 300 points of the analyser's response;
- cgrid/cgain/cphase: SciPy's gain and phase of the generating model on the
  300 points of the composite response (cgrid);
- zoh.<phase>: the noise-free motor speed at the end of each held period for
  the analyser's pseudo-random torque (exact zero-order-hold discretisation by
  scipy.signal.cont2discrete), to check the C++ generator (machine "mid").
"""
import os
import numpy as np
import scipy.signal as sig

PERIODS = [0.00022222222222, 0.00177777777, 0.00711111111]
PHASE_AMP = [1.0, 0.6, 0.4]
T222, T177, T711 = PERIODS

# name, anti-resonance Hz, resonance Hz, total inertia, shaft damping ratio,
# friction pole rad/s
MACHINES = [
    ("stiff", 5000.0, 10000.0, 4e-4, 0.05, 6.0),
    ("low", 4.0, 8.0, 4e-4, 0.03, 2.0),
    ("mid", 35.0, 70.0, 4e-4, 0.03, 6.0),
    ("high", 200.0, 400.0, 4e-4, 0.03, 6.0),
    ("heavy", 20.0, 50.0, 1e-3, 0.05, 4.0),
]

lines = []


def put(key, values):
    arr = np.atleast_1d(np.asarray(values, dtype=float)).ravel()
    lines.append(key + " " + " ".join(repr(float(v)) for v in arr))


def params(fz, fp, J, zeta, wlow):
    wz, wp = 2 * np.pi * fz, 2 * np.pi * fp
    r = (wp / wz) ** 2 - 1.0  # JL / Jm
    Jm = J / (1.0 + r)
    JL = J - Jm
    K = JL * wz * wz
    C = 2 * zeta * np.sqrt(K * JL)
    Dm = wlow * J
    return Jm, JL, K, C, Dm, 0.0


def state_space(Jm, JL, K, C, Dm, DL):
    A = np.array([[-(Dm + C) / Jm, C / Jm, -K / Jm],
                  [C / JL, -(DL + C) / JL, K / JL],
                  [1.0, -1.0, 0.0]])
    B = np.array([[1.0 / Jm], [0.0], [0.0]])
    Cm = np.array([[1.0, 0.0, 0.0]])
    return A, B, Cm, np.zeros((1, 1))


def prbs(n):
    reg, out = 0x1FF, []
    for _ in range(n):
        bit = ((reg >> 8) ^ (reg >> 4)) & 1
        out.append(1 if reg & 1 else -1)
        reg = ((reg << 1) | bit) & 0x1FF
    return np.array(out, dtype=float)


def grid(lo, hi, n):
    step = (hi - lo) / (n - 1)
    return np.exp(np.log(10.0) * (np.arange(n) * step + lo))


def seen(w):
    for T1, edge in ((T711, 2 * np.pi * 10), (T177, 2 * np.pi * 100)):
        moved = 2 / T1 * np.tan(w * T1 / 2) if w * T1 / 2 < np.pi / 2 else np.inf
        if moved < edge:
            return 2 / T222 * np.arctan(moved * T222 / 2)
    return w


W = grid(-1.0, np.log10(14137.16694115407), 300)
WC = grid(-1.0, np.log10(7068.583470577035), 300)
put("grid", W)
put("cgrid", WC)
for name, fz, fp, J, zeta, wlow in MACHINES:
    p = params(fz, fp, J, zeta, wlow)
    put(f"{name}.params", p)
    A, B, Cm, D = state_space(*p)
    num, den = sig.ss2tf(A, B, Cm, D)
    num = np.trim_zeros(num[0], "f")
    zeros = np.roots(num)
    poles = np.roots(den)
    zc = zeros[np.imag(zeros) > 0][0]
    pc = poles[np.imag(poles) > 0][0]
    preal = poles[np.abs(np.imag(poles)) < 1e-9][0].real
    truth = [abs(zc), -zc.real / abs(zc), abs(pc), -pc.real / abs(pc), -preal, p[0] + p[1]]
    put(f"{name}.truth", truth)
    put(f"{name}.seen", [seen(truth[0]), seen(truth[2])])

    # G(s) (s + wlow) / s
    _, h = sig.freqs(np.polymul(num, [1.0, -preal]), np.polymul(den, [1.0, 0.0]), worN=W)
    put(f"{name}.gain", 20 * np.log10(np.abs(h)))

    _, hc = sig.freqs(num, den, worN=WC)
    put(f"{name}.cgain", 20 * np.log10(np.abs(hc)))
    put(f"{name}.cphase", np.degrees(np.angle(hc)))

    for ph, T in enumerate(PERIODS if name == "mid" else []):
        Ad, Bd, Cd, Dd, _ = sig.cont2discrete((A, B, Cm, D), T, method="zoh")
        u = prbs(256) * PHASE_AMP[ph]
        # The generator holds the torque as counts of 1/2000 N m.
        u = np.round(u * 2000.0) / 2000.0
        _, y, x = sig.dlsim((Ad, Bd, np.eye(3)[:1], np.zeros((1, 1)), T), u)
        # Speed at the end of each period: the state after the sample's input.
        ends = (x @ Ad.T + u[:, None] @ Bd.T)[:, 0]
        put(f"{name}.zoh.{ph}", ends)

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "machine_reference.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
