#pragma once
// The simulated amplifier's monitor and alarm-detail model: what a station
// shows as monitor items (values that follow a small motor model over time,
// cumulative counters that the clear request zeroes) and the details of a
// parameter-error alarm.
#include <QByteArray>
#include <QtGlobal>

#include <map>
#include <vector>

namespace sim {

// How one monitor item gets its value.
enum class MoniKind {
    FbPulses,    // feedback pulses since the last clear
    CmdPulses,   // command pulses since the last clear
    Droop,       // position deviation, pulses
    CmdFreq,     // command pulse frequency, kpps with two decimals
    Speed,       // motor speed, r/min, with ripple
    SpeedCmd,    // speed command, r/min
    Torque,      // torque, percent with one decimal, with ripple
    PeakLoad,    // highest torque since the last clear
    EffLoad,     // effective load ratio, percent with one decimal
    RegenLoad,   // regenerative load ratio, percent
    BusVolt,     // main circuit voltage, V, with ripple
    AnaSpeed,    // analog speed input, V with two decimals
    AnaTorque,   // analog torque input, V with two decimals
    InRevPos,    // position within one revolution, pulses
    Inertia,     // load inertia ratio, with one decimal
    Inputs,      // input signal word, shown as eight hexadecimal characters
    LineSpeed,   // line speed, with one decimal
    Position,    // current position, length with three decimals (cumulative)
    CmdPosition, // command position, length with three decimals
    Remaining,   // remaining distance, length with three decimals
    FeedRate,    // feed rate, length per minute
    UnitTemp,    // unit temperature, degrees with one decimal
    InputPower,  // input power, kW with two decimals
    AxisCount,   // number of axes of the unit
};

struct MoniDef {
    MoniKind kind;
    char decimals; // reply position 5: "0" none, n: n - 1 digits after the separator
    char display;  // reply position 6: "0" a 32-bit number, else text as it stands
};

// The monitor items of an amplifier type; `unit` selects the unit's own
// items of the multi-axis types.
const std::vector<MoniDef>& MoniItems(int ampType, bool unit);

struct MoniState {
    double speed = 0;   // r/min set by a test; the motor of test operation adds to it
    double topPos = 0;  // test operation's motor position at the last update, pulses
    bool ripple = true; // values wobble as on a real machine
    double last = -1;   // time of the last update, seconds
    double fb = 0, cmd = 0, pos = 0, peak = 0;
    std::map<int, quint32> pinned; // item index -> raw value fixed by a test
    quint32 extra = 0;             // extra value of the linear types
    int count = -1;                // item count answered, -1: the number of items
    int clears = 0;
};

// Details of a parameter-error alarm. Older types: per alarm (0 current,
// 1 second) entries of four items, each twelve data characters. Newer
// types: the entries of the two lists, four data characters each, served
// one per request from a cursor that the count request resets.
struct AlarmDetail {
    std::vector<std::vector<QByteArray>> items[2];
    std::vector<QByteArray> list1, list2;
};

// The input/output pins and functions of a station (ampsim_monitor_io.cpp):
// words a test fixes (word number from 1 -> value); the others follow the
// station's state (servo on, alarm, motor at rest, move finished).
struct IoState {
    std::map<int, quint32> pinIn, pinOut, funcIn, funcOut;
    int dualPin = 0; // types 7 and 14: the dual-use pin is 0 an input, 1 an output
    int countIn = -1, countOut = -1; // counts "0C" answers; -1: the real ones
};

// A station's output states, on the bits its graph shows them too: ready,
// alarm, zero speed, in position, torque limited, -, brake released.
struct OutState {
    bool ready, alarm, zeroSpeed, inPosition, torqueLimited, brakeReleased;
    quint32 Bits() const {
        return quint32(ready) | quint32(alarm) << 1 | quint32(zeroSpeed) << 2 |
               quint32(inPosition) << 3 | quint32(torqueLimited) << 4 |
               quint32(brakeReleased) << 6;
    }
};

// What the unit list reads of a station (ampsim_monitor_unit.cpp).
struct UnitInfoState {
    QByteArray motorCode = "103000"; // six characters; "000000": no motor
    quint32 resolution = 131072;
    QByteArray typeName;  // empty: by the station's kind
    QByteArray swVersion; // empty: by the station's kind
};

} // namespace sim
