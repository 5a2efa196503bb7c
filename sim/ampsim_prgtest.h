#pragma once
// The simulated amplifier's program test run and indirect registers: the
// inputs the PC simulates, the program that runs from the program memory
// on them, the step it executes, and the registers R1-R4 and D1-D4.
#include <QByteArray>
#include <QtGlobal>

#include <array>

namespace sim {

struct PrgTestSim {
    // Identification "02"/"70": data characters 14-15 tell the class
    // (empty: those of the plain identification text, "10").
    QByteArray idClass;
    bool unlocked = false; // "90"/"04" accepted
    bool entered = false;  // the enter row accepted
    quint32 in1 = 0, in2 = 0;  // simulated input words
    quint32 inputStatus = 0x6; // the amplifier's own inputs: both limit switches closed
    quint32 statusExtra = 0;   // bits or'ed into the status word "12"/"20"
    quint32 outputs = 0;       // outputs a program switched (OUT1-OUT3: bits 11-13)
    bool running = false;
    bool ran = false;          // a program has run to its STOP
    int program = 0;           // the program started last (0-15)
    int step = 0;              // list index of the executing step
    double stepEnd = 0;        // amplifier clock at which the step ends
    int forStart = -1, forLeft = 0;
    int closings = 0;          // closing requests received
    // Registers: R holds 24 bits and the option prefix written with it.
    std::array<qint32, 4> R{}, D{};
    std::array<QByteArray, 4> rPrefix{"30", "30", "30", "30"};
    int flipR = -1, flipD = -1; // this register (index) reads back one higher
};

} // namespace sim
