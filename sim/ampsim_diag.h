#pragma once
// The simulated amplifier's diagnosis values (ampsim_diag.cpp): why the
// motor does not turn, the power-on counters, the load-inertia estimate, the
// absolute encoder, the analog input offset and the amplifier's name.
#include "sim/machinesim/load_inertia.h"

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

namespace sim {

struct DiagState {
    // Reasons: by default computed from the station's state; a test may fix
    // the codes (newer types) or the entries of text items (older types).
    std::optional<std::vector<QByteArray>> reasonCodes;
    std::optional<std::vector<std::vector<QByteArray>>> reasonItems;
    // The reasons as they stood at the last count request: the entry
    // requests after it read this list.
    bool reasonsTaken = false;
    std::vector<QByteArray> codesTaken;
    std::vector<std::vector<QByteArray>> itemsTaken;
    // Power-on counters: the count, and the hours at the simulator's start
    // (the time since then adds to them).
    quint32 powerOns = 57;
    quint32 hoursAtStart = 8760;
    std::optional<quint32> hoursFixed;
    double started = -1; // seconds, at the first request
    // Load inertia: the estimate follows the speed changes of the motor;
    // a test may fix the six words.
    machinesim::InertiaEstimate inertia;
    double lastRpm = 0;
    std::optional<std::array<quint16, 6>> inertiaWords;
    // Absolute encoder: absolute position (pulses) at the motor position 0
    // of test operation, and at the last home position setting.
    qint64 encBase = 5 * 131072LL + 34567;
    qint64 encHome = 2 * 131072LL + 1000;
    // Analog command input: the stray voltage at the input (mV), the offset
    // the amplifier stores (mV), and the end of a running adjustment.
    int strayMv = 37;
    int offsetMv = 0;
    double adjustEnd = -1;
    double adjustSeconds = 0.2;
    int adjustStarts = 0;
    // The motor connected: its code ("000000": none) and encoder resolution.
    QByteArray motorCode = "103000";
    quint32 resolution = 131072;
    // Name: four character codes; empty: "AX" and the station number.
    QByteArray name;
};

} // namespace sim
