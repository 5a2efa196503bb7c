#!/usr/bin/python3
"""Independent reference for the servo-loop simulation of filtcalc.

The discrete controller (speed pattern, model position and speed loops,
position loop, PI speed loop, current controller) is sampled exactly as the
amplifier samples it; the plant between samples is the CONTINUOUS system:

  rmfc1  motor winding + two-mass machine on an elastic, damped shaft
         x = [I, w, wL, theta, Ks],  input V held between current-loop samples,
         advanced by the exact zero-order-hold solution
         (scipy.signal.cont2discrete, matrix exponential).
  rmfc2  the same mechanics driven by motor torque held over the model period
         Tm; the library gets this machine as the ZOH transfer function in z
         (NUM/DEN written below), the reference advances the state space.

The ZOH stepping is checked here against scipy.integrate.solve_ivp (DOP853,
tight tolerances) over a short run, so the reference is the continuous loop.

Usage: /usr/bin/python3 loop_reference.py [out.txt]     (writes the data file)
       /usr/bin/python3 loop_reference.py --bench SECONDS  (times one run)
"""
import math
import sys
import time
import warnings

import numpy as np
from scipy import integrate, signal

# ss2tf leaves a leading numerator coefficient of rounding size for the
# strictly proper machine; SciPy trims it and warns. The data is unaffected.
warnings.filterwarnings("ignore", category=signal.BadCoefficients)

H = 0.00011
TICK = H / 10
STEPS_PER_S = 9090.90909090909
DECIM_PER_S = 1.8181818181818181
RPM = 0.10471975511965977
TWO_PI = 6.283185307179586


def clamp(x, lim):
    if x > lim:
        x = lim
    if x < -lim:
        x = -lim
    return x


def rnd(x):
    return math.trunc(x + 0.5)


def mechanics(Ja, Jb, K, Cd):
    """Two-mass mechanics, input motor torque: x = [w, wL, theta, Ks]."""
    A = np.array([[-Cd / Ja, Cd / Ja, 0, -1 / Ja],
                  [Cd / Jb, -Cd / Jb, 0, 1 / Jb],
                  [1, 0, 0, 0],
                  [K, -K, 0, 0]], dtype=float)
    B = np.array([[1 / Ja], [0], [0], [0]], dtype=float)
    return A, B


def motor_plant(case):
    mot, mac = case["motor"], case["machine"]
    Jm = mot[0] * 1e-4
    L, Rw, Kt, Ke = mot[1], mot[2], mot[3], mot[4]
    a, b = mac[2], mac[3]
    Ja, Jb, K = a * Jm, b * Jm, mac[0]
    wr = math.sqrt(K * (1 / Ja + 1 / Jb))
    Cd = 2 * mac[1] * wr * Jb / (a + b)
    Am, Bm = mechanics(Ja, Jb, K, Cd)
    # x = [I, w, wL, theta, Ks], input V
    A = np.zeros((5, 5))
    A[0, 0] = -Rw / L
    A[0, 1] = -Ke / L
    A[1:, 1:] = Am
    A[1:, 0] = Bm[:, 0] * Kt
    B = np.array([[1 / L], [0], [0], [0], [0]])
    return A, B


def zoh(A, B, dt):
    C = np.eye(A.shape[0])
    D = np.zeros((A.shape[0], 1))
    Ad, Bd, *_ = signal.cont2discrete((A, B, C, D), dt, method="zoh")
    return Ad, Bd[:, 0]


class ZohPlant:
    def __init__(self, A, B):
        self.steps = {n: zoh(A, B, n * TICK) for n in (1, 4, 5)}
        self.x = np.zeros(A.shape[0])

    def advance(self, ticks, u):
        Ad, Bd = self.steps[ticks]
        self.x = Ad @ self.x + Bd * u


class IvpPlant:
    def __init__(self, A, B):
        self.A, self.B = A, B[:, 0]
        self.x = np.zeros(A.shape[0])

    def advance(self, ticks, u):
        f = lambda t, x: self.A @ x + self.B * u
        r = integrate.solve_ivp(f, (0, ticks * TICK), self.x, method="DOP853",
                                rtol=1e-12, atol=1e-14)
        self.x = r.y[:, -1]


def simulate(case, plant_kind="zoh"):
    pat, mot, mac, g = case["pattern"], case["motor"], case["machine"], case["gains"]
    ttot, ppr, routine = case["ttot"], case["ppr"], case["routine"]
    Kt = mot[3]
    Imax = mot[5] * 0.01 * mot[6] / Kt
    PG1, VG1, PG2, VG2, VIC = g
    if routine == "rmfc1":
        Jmod = (mac[2] + mac[3]) * mot[0] * 1e-4
        A, B = motor_plant(case)
    else:
        Jmod = mac[7] * 1e-4
        Cf = mac[9] * (mot[6] / Kt) * 0.0954929658551372
        Tm = mac[6]
        Pm = int(Tm * 90909.09090909091)
        Ad, Bd = zoh(case["Amech"], case["Bmech"], Tm)
        xm = np.zeros(4)
    plant = (ZohPlant if plant_kind == "zoh" else IvpPlant)(A, B) if routine == "rmfc1" else None

    N = [rnd(pat[i] * STEPS_PER_S) for i in (1, 2, 3, 4)]
    Wc, W1, W2 = pat[0] * RPM, pat[6] * RPM, pat[7] * RPM
    up = (Wc - W1) / (N[1] - 1)
    down = (Wc - W2) / (N[3] - 1)
    D = int(ttot * DECIM_PER_S + 1)
    S = int(ttot * 10 / H)
    nsteps = (S - 1 + 9) // 10  # control steps within ticks 1..S-1

    R = Rq = thc = thm = th = w1 = wm = dw = integ = Im = Ipi = Iref = 0.0
    Ic = V = d1 = d2 = d3 = 0.0
    w = 0.0  # motor speed as the controller reads it (rmfc2: last model output)
    wfb = Ilog = 0.0
    first = True
    j = 1
    out = []
    for m in range(1, nsteps + 1):
        tick0 = 10 * (m - 1) + 1
        pos = (tick0 - 1) % 20 == 0
        if routine == "rmfc1":  # the controller samples the plant at the step's start
            w, th = plant.x[1], plant.x[3]
        if m <= N[0]:
            R = 0.0
        elif m <= N[0] + N[1]:
            if first:
                R, first = W1, False
            else:
                R += up
                if R > Wc:
                    R = Wc
        elif m < N[0] + N[1] + N[2]:
            pass
        else:
            R -= down
            if R < 0.99 * W2:
                R = 0.0
        Rq = rnd(R * ppr / TWO_PI) * TWO_PI / ppr
        if pos:
            thc += 2 * H * Rq
            w1 = PG1 * (thc - thm)
        Im = clamp((w1 - wm) * VG1 * Jmod / Kt, Imax)
        wm += Im * Kt * H / Jmod
        if pos:
            thm += 2 * H * wm
            dw = PG2 * (thm - th)
        e = wm + dw - w
        wfb = w
        if abs(Iref) < Imax:
            integ += e * H
        Ipi = clamp((e + integ / (VIC * 0.001)) * VG2 * Jmod / Kt, Imax)
        Iref = clamp(Ipi + Im, Imax)
        if routine == "rmfc1":
            eI = Iref - plant.x[0]
            Ic += eI * H * 600
            V = (eI + Ic) * mot[1] * 12000
            plant.advance(1, V)
            th, w, wL = plant.x[3], plant.x[1], plant.x[2]
        else:
            wL = 0.0
            if (tick0 - 1) % Pm == 0:
                Ilog = Iref
                Iref -= w * Cf
                y0 = xm[0]
                xm = Ad @ xm + Bd * (Iref * Kt)
                w = y0
                th += y0 * Tm
        if pos:
            d1, d2, d3 = thc - thm, thc - th, thm - th
        if j == D + 1:
            out.append([d1, d2, d3, Rq, w1, wm,
                        wfb if routine == "rmfc2" else w, wL,
                        Ilog if routine == "rmfc2" else Iref, Im, Ipi])
            j = 1
        j += 1
        if routine == "rmfc1":
            plant.advance(4, V)
            eI = Iref - plant.x[0]
            Ic += eI * H * 600
            V = (eI + Ic) * mot[1] * 12000
            plant.advance(5, V)
    info = (D * 0.00011, math.trunc(ttot / (D * 0.00011)))
    return np.array(out), info


MOTOR = [0.3, 0.005, 1.5, 0.5, 0.5, 300.0, 1.3]


def two_mass_case():
    # 150 Hz shaft resonance, load twice the motor-side inertia.
    Jm = MOTOR[0] * 1e-4
    a, b = 1.0, 2.0
    wr = 2 * math.pi * 150
    K = wr * wr / (1 / (a * Jm) + 1 / (b * Jm))
    return dict(name="two_mass", routine="rmfc1",
                pattern=[3000, 0.01, 0.05, 0.08, 0.05, 0.11, 0, 0],
                motor=MOTOR, machine=[K, 0.1, a, b, 0, 0, 0.00022, 0, 0, 0, 0],
                gains=[60, 300, 60, 300, 20], ttot=0.30, ppr=8192)


def discrete_case():
    # The analyser's kind of machine: a ZOH model of a 120 Hz two-mass
    # machine at Tm = 0.00022 s, with viscous friction.
    Jm = MOTOR[0] * 1e-4
    a, b = 1.0, 1.5
    Ja, Jb = a * Jm, b * Jm
    wr = 2 * math.pi * 120
    K = wr * wr / (1 / Ja + 1 / Jb)
    Cd = 2 * 0.05 * wr * Jb / (a + b)
    A, B = mechanics(Ja, Jb, K, Cd)
    Tm = 0.00022
    C = np.array([[1.0, 0, 0, 0]])
    num, den, _ = signal.cont2discrete(signal.ss2tf(A, B, C, np.zeros((1, 1))), Tm, method="zoh")
    num = np.atleast_1d(np.squeeze(num))
    return dict(name="discrete_model", routine="rmfc2",
                pattern=[2000, 0.005, 0.04, 0.06, 0.04, 0.095, 0, 0],
                motor=MOTOR, machine=[0, 0, 0, 0, 0, 0, Tm, (a + b) * MOTOR[0], 0, 0.002, 0],
                gains=[50, 250, 50, 250, 25], ttot=0.24, ppr=8192,
                num=list(num), den=list(den), Amech=A, Bmech=B)


def check_zoh_against_ode():
    case = two_mass_case()
    case = dict(case, ttot=0.04, pattern=[3000, 0.002, 0.02, 0.01, 0.005, 0.003, 0, 0])
    a, _ = simulate(case, "zoh")
    b, _ = simulate(case, "ivp")
    scale = np.max(np.abs(a), axis=0) + 1e-12
    err = np.max(np.abs(a - b), axis=0) / scale
    assert err.max() < 1e-7, err
    return err.max()


def fmt(v):
    return repr(float(v))


def write(path):
    err = check_zoh_against_ode()
    stride = 4
    with open(path, "w") as f:
        f.write("# Servo loop with a continuous plant (SciPy ZOH, checked against DOP853: "
                f"max rel. diff {err:.1e}).\n")
        f.write("# Generated by loop_reference.py; point k: 11 channels of argument positions "
                "1,2,3,5..12.\n")
        for case in (two_mass_case(), discrete_case()):
            out, info = simulate(case)
            f.write(f"case {case['name']}\nroutine {case['routine']}\n")
            for key in ("pattern", "motor", "machine", "gains"):
                f.write(key + " " + " ".join(fmt(v) for v in case[key]) + "\n")
            f.write(f"ttot {fmt(case['ttot'])}\nppr {fmt(case['ppr'])}\n")
            if case["routine"] == "rmfc2":
                f.write("num " + " ".join(fmt(v) for v in case["num"]) + "\n")
                f.write("den " + " ".join(fmt(v) for v in case["den"]) + "\n")
            f.write(f"info {fmt(info[0])} {info[1]}\npoints {len(out)}\n")
            for k in range(0, len(out), stride):
                f.write(f"point {k} " + " ".join(f"{v:.12e}" for v in out[k]) + "\n")
            f.write("end\n")


def bench(seconds):
    case = two_mass_case()
    T = seconds
    case = dict(case, ttot=T, pattern=[3000, 0.1, 0.3, T - 1.0, 0.3, 0.3, 0, 0])
    t0 = time.perf_counter()
    out, _ = simulate(case)
    dt = time.perf_counter() - t0
    print(f"{dt:.6f} {len(out)} {out[-1][1]:.9e}")


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--bench":
        bench(float(sys.argv[2]))
    else:
        write(sys.argv[1] if len(sys.argv) > 1 else "loop_reference.txt")
