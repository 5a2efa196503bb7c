#!/usr/bin/python3
"""Reference data for the gain-search tests, computed independently with
NumPy and SciPy (Debian's python3-numpy / python3-scipy; run with
/usr/bin/python3). Writes trial_reference.txt beside this script, one line
per array: "key v1 v2 ...". Rerun only when the scenario or the model
changes.

The model is the simulated amplifier's trial positioning
(sim/machinesim/trial_sim.h): a two-inertia machine (motor inertia Jm, load
inertia JL, shaft stiffness K and damping C, motor friction Dm) under a
model-following loop, control period 0.2 ms, the machine discretised
exactly over each period with the torque held (scipy.linalg.expm of the
augmented system), the motor position advanced by the trapezoid rule. The
command is a trapezoid (or triangle) of speed. After the command the motor
must stay within the in-position range; the trial fails when it overshoots
the target by more than that range or has not settled one second after the
command.

The scenario is the one the whole-search test runs on a type 10: speed-gain
limit 790 (the second start page's proposal for the simulated machine),
load inertia ratio 3.0, in-position range 10 pulses of 131072 per
revolution, travel 3200/10000 revolution at 3000 r/min with 50 ms to full
speed, torque limit 300 % of 1 N m.

Written:
- scenario: VG2 ratio in-position(pulses) B4 B7 (the search's base values of
  speed gain and integral time, from the limit and the ratio);
- level1: signed settling times (ms, negative when the trial failed) of the
  first level's six trials at kwpc1 0.2 ... 1.2 and wsc2 0.8; level1.result
  and range: the first failing trial (7 when none) and the kwpc1 range it
  gives;
- grid.<j>: signed settling times (ms) of the 21 kwpc1 values i = 1..21 at
  wsc2 index j, over that kwpc1 range and wsc2 0.8 ... 1.2;
- best: the machine's best pair over the whole grid: at the highest count of
  successful cells in its 3 x 3 neighbourhood that any successful pair
  reaches, the one with the shortest settling time (the later one in the
  walk, j outer and i inner, among equals): i j kwpc1 wsc2 count.
"""
import os
import numpy as np
from scipy.linalg import expm

# The machine (machinesim::TwoInertia's defaults) and the amplifier's loop.
Jm, JL, K, C, Dm, DL = 1e-4, 3e-4, 14.5, 0.004, 0.0025, 0.0
H = 0.0002
WINDOW = 1.0
PULSES = 131072.0
TORQUE_LIMIT = 3.0
TRAVEL = 3200 / 10000 * 2 * np.pi
SPEED = 3000 * 2 * np.pi / 60
ACC_TIME = 0.05

VG2 = 790.0
RATIO = 3.0
INPOS_PULSES = 10
INPOS = INPOS_PULSES * 2 * np.pi / PULSES

A = np.array([[-(Dm + C) / Jm, C / Jm, -K / Jm],
              [C / JL, -(DL + C) / JL, K / JL],
              [1.0, -1.0, 0.0]])
B = np.array([1.0 / Jm, 0.0, 0.0])
aug = np.zeros((4, 4))
aug[:3, :3] = A * H
aug[:3, 3] = B * H
E = expm(aug)
AD, BD = E[:3, :3], E[:3, 3]


def profile():
    acc = SPEED / ACC_TIME
    ta = min(ACC_TIME, np.sqrt(TRAVEL / acc))
    vp = acc * ta
    tc = (TRAVEL - vp * ta) / vp
    return acc, ta, vp, tc, 2 * ta + tc


def command(t, p):
    acc, ta, vp, tc, end = p
    if t <= 0:
        return 0.0
    if t < ta:
        return 0.5 * acc * t * t
    if t < ta + tc:
        return 0.5 * acc * ta * ta + vp * (t - ta)
    if t < end:
        return TRAVEL - 0.5 * acc * (end - t) ** 2
    return TRAVEL


def trials(pg1, pg2, vg1, vg2, vic):
    """Signed settling times in ms of trials at the given gains (arrays)."""
    pg1, pg2, vg1, vg2, vic = np.broadcast_arrays(*[np.asarray(v, float) for v in
                                                    (pg1, pg2, vg1, vg2, vic)])
    shape = pg1.shape
    p = profile()
    end = p[4]
    jest = (1 + RATIO) * Jm
    ti = vic * 1e-3
    x = np.zeros((3,) + shape)
    th = np.zeros(shape)
    thm = np.zeros(shape)
    wm = np.zeros(shape)
    integ = np.zeros(shape)
    tau = np.zeros(shape)
    peak = np.zeros(shape)
    steps = int(round((end + WINDOW) / H))
    last_out = np.full(shape, -1)
    for k in range(1, steps + 1):
        t = k * H
        tc = command(t, p)
        w1 = pg1 * (tc - thm)
        taum = np.clip(jest * vg1 * (w1 - wm), -TORQUE_LIMIT, TORQUE_LIMIT)
        wm = wm + taum / jest * H
        thm = thm + wm * H
        e = wm + pg2 * (thm - th) - x[0]
        integ = np.where(np.abs(tau) < TORQUE_LIMIT, integ + e * H, integ)
        pi = vg2 * Jm * (e + np.where(ti > 0, integ / np.where(ti > 0, ti, 1), 0))
        tau = np.clip(pi + taum, -TORQUE_LIMIT, TORQUE_LIMIT)
        w_old = x[0].copy()
        x = np.tensordot(AD, x, 1) + BD.reshape((3,) + (1,) * len(shape)) * tau
        th = th + (w_old + x[0]) * H / 2
        if t >= end:
            last_out = np.where(np.abs(TRAVEL - th) >= INPOS, k, last_out)
        peak = np.maximum(peak, th - TRAVEL)
    settled = last_out < steps
    settle = np.where(last_out < 0, 0.0, np.maximum(0.0, (last_out + 1) * H - end))
    failed = ~settled | (peak > INPOS) | ~np.isfinite(th)
    ms = np.floor(settle * 1000 + 0.5)
    return np.where(failed, -ms, ms)


def rnd(v):
    return np.round(v)  # a half to the even neighbour


def gains(kw, ws, b4, b7):
    p = rnd(ws * b4 / 4)
    kp = rnd(kw * p)
    return kp, p, 5 * kp, rnd(b7 / ws)


def best_pair(ev):
    n = ev.shape[0]
    ok = ev > 0
    for need in range(8, -1, -1):
        best, found = 10000, None
        for j in range(n):
            for i in range(n):
                if not ok[i, j] or ev[i, j] > best:
                    continue
                count = ok[max(i - 1, 0):i + 2, max(j - 1, 0):j + 2].sum()
                if count >= need:
                    best, found = ev[i, j], (i, j, count)
        if found:
            return found
    return None


def main():
    lines = []

    def put(key, values):
        arr = np.atleast_1d(np.asarray(values, dtype=float)).ravel()
        lines.append(key + " " + " ".join(repr(float(v)) for v in arr))

    b4 = rnd(VG2 / (1 + RATIO))
    b7 = rnd(4000 / b4)
    put("scenario", [VG2, RATIO, INPOS_PULSES, b4, b7])

    ks = np.array([0.2, 0.4, 0.6, 0.8, 1.0, 1.2])
    kp, p, v1, vic = gains(ks, 0.8, b4, b7)
    level1 = trials(kp, p, v1, VG2, vic)
    put("level1", level1)
    failing = [n + 1 for n, v in enumerate(level1) if v < 0]
    result = failing[0] if failing else 7
    lo, hi = {1: (0.1, 0.3), 2: (0.2, 0.5), 3: (0.3, 0.7), 4: (0.4, 0.9),
              5: (0.6, 1.1), 6: (0.8, 1.3), 7: (1.2, 2.2)}[result]
    put("level1.result", [result])
    put("range", [lo, hi])

    ii, jj = np.meshgrid(np.arange(21), np.arange(21), indexing="ij")
    kw = lo + (hi - lo) * ii / 20
    ws = 0.8 + 0.4 * jj / 20
    kp, p, v1, vic = gains(kw, ws, b4, b7)
    ev = trials(kp, p, v1, VG2, vic)
    for j in range(21):
        put(f"grid.{j + 1}", ev[:, j])
    i, j, count = best_pair(ev)
    put("best", [i + 1, j + 1, kw[i, j], ws[i, j], count])

    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "trial_reference.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
