#pragma once
// The simulated amplifier's test operation: the test mode of a station, the
// signal word the PC forces, the JOG and positioning values, and the motor
// that those move (speed ramps, position, stroke ends).
#include <array>
#include <optional>
#include <QByteArray>
#include <QtGlobal>

namespace sim {

struct TestOp {
    bool armed = false;    // the guarded entry request was accepted
    char mode = '0';       // active test mode, '0' = none
    quint32 signal = 0;    // signal word forced by the PC
    quint32 input = 0;     // the amplifier's own input signals (bit 0 mirrored)
    int speed = 0;         // speed setting (r/min)
    qint64 accTime = 1000; // acceleration time (ms)
    int maxSpeed = 5175;   // limits the PC reads
    qint32 maxAccTime = 20000;
    int speedSetting = 300; // type 7: the JOG speed setting
    char confirm = '1';     // data character 4 of "00"/"40"
    int permitReads = 0;    // reads of the permission bit before it sets (-1 never)
    qint16 gearNum = 1, gearDen = 1;
    std::optional<int> loadValue; // the step feed's load value; none: the motor's torque
    int alarmOnMode = 0; // an alarm the amplifier raises when a mode is selected
    // Motor.
    double vel = 0; // r/min, signed
    double pos = 0; // pulses
    double lastT = -1;
    bool moving = false;                      // a positioning move is under way
    double target = 0;                        // its end position
    bool paused = false;                      // type 7: the move is held
    double fwdLimit = 1e12, revLimit = -1e12; // stroke ends (pulses)
    int strokeForce = -1;                     // >= 0: the stroke word as set by a test
    quint32 inputLater = 0; // the input word after `inputReads` more reads
    int inputReads = -1;    // -1: the input word stays as it is
    bool notReady = false;  // the ready word held off
    // Forced outputs (test mode 4): the older types' single outputs, the
    // others' 32-bit output words; what is forced is what the outputs show.
    std::array<bool, 4> outOn{};
    std::array<quint32, 2> outWord{};
    int specialPin = 1;
    // Step feed (test mode 5): the amplifier's limit on the feed amount,
    // the amount the older types write before their start row, and a
    // remaining feed set by a test in place of the motor's.
    int feedMax = 31;
    int feedAmount = 0;
    std::optional<qint32> feedLeftForce;
};

} // namespace sim
