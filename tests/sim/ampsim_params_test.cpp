// The simulated amplifier's parameters as the shipped definition files
// describe them: format from the range, value from the initial value, the
// unit station's own file, and the operation-end bit of "bitpos.dat".
#include "sim/ampsim.h"

#include <gtest/gtest.h>

namespace {

sim::AmpOptions Shipped(int type, int variant = 0) {
    sim::AmpOptions o;
    o.ampType = type;
    o.modelVariant = variant;
    o.sysFolder = QStringLiteral(SERVOSTAT_SYSDATA_DIR);
    return o;
}

TEST(AmpSimParams, SeededFromTheDefinitionFile) {
    struct Case {
        int type, station, param;
        char f1, f2;
        quint32 raw;
    } cases[] = {
        {10, 0, 19, '0', '0', 0x0000}, // block setting, hexadecimal
        {10, 0, 2, '0', '0', 0x010C},  // gain adjustment mode
        {10, 0, 7, '1', '0', 0},       // position command filter, whole ms
        {10, 0, 0, '1', '0', 34},      // speed integral time, whole ms
        {10, 0, 4, '1', '0', 35},      // whole number
        {10, 0, 9, '0', '0', 0x0000},  // resonance filter word, off
        {10, 0, 28, '1', '2', 3000},   // 300.0 %
        {11, 0, 8, '0', '0', 0x0001},  // the family's own numbering, mode digit 4
        {14, 0, 9, '1', '2', 70},      // inertia ratio 7.0
        {12, 0, 0x0A, '1', '0', 0},    // unit: its own station
        {12, 0, 0x0B, '1', '0', 1},    // unit: station of axis index 0
        {12, 0, 0x0C, '1', '0', 0},    // unit: no axis index 1
        {12, 0, 0, '0', '0', 0x0000},  // unit function selection
        {12, 1, 28, '1', '2', 3000},   // an axis of the unit
    };
    for (const Case& c : cases) {
        sim::AmpOptions o = Shipped(c.type);
        if (c.type == 12) {
            o.stationMode = true;
            o.stations = {0, 1};
        }
        sim::AmpSim amp(o);
        sim::Item it;
        ASSERT_TRUE(amp.GetParam(c.station, c.param, it)) << c.type << " " << c.param;
        EXPECT_EQ(it.f1, c.f1) << c.type << " " << c.param;
        EXPECT_EQ(it.f2, c.f2) << c.type << " " << c.param;
        EXPECT_EQ(it.raw, c.raw) << c.type << " " << c.param;
    }
    sim::AmpSim unit(Shipped(12));
    sim::Item it;
    EXPECT_FALSE(unit.GetParam(0, 40, it)) << "the unit file is shorter than an axis file";
    EXPECT_FALSE(unit.GetItem(0, 1, it)) << "no generic item hides parameter 1";
    sim::AmpSim old(Shipped(1));
    EXPECT_TRUE(old.GetItem(0, 1, it)) << "the older types keep their items";
    EXPECT_TRUE(old.GetParam(0, 79, it));
    EXPECT_FALSE(old.GetParam(0, 80, it));
}

// The older types describe a parameter by one record per class or control
// mode: the amplifier holds the one of its own class (its parameter flag)
// and mode (parameter 2, last digit 0: speed control).
TEST(AmpSimParams, OlderTypesTakeTheRecordOfTheirClassAndMode) {
    struct Case {
        int type, flag, param;
        char f1;
        quint32 raw;
    } cases[] = {
        {1, 0, 5, '1', 823}, // speed loop gain, class N
        {1, 1, 5, '1', 400}, // class S
        {1, 1, 6, '1', 817}, // the parameter after the pair
        {3, 0, 4, '1', 35},  // class N, position control (the shipped mode)
        {3, 1, 4, '1', 25},  // class S, position control
        {3, 0, 2, '0', 1},   // the control mode itself
    };
    for (const Case& c : cases) {
        sim::AmpOptions o = Shipped(c.type);
        o.paraFlag = c.flag;
        sim::AmpSim amp(o);
        sim::Item it;
        ASSERT_TRUE(amp.GetParam(0, c.param, it)) << c.type << " " << c.param;
        EXPECT_EQ(it.f1, c.f1) << c.type << " flag " << c.flag << " parameter " << c.param;
        EXPECT_EQ(it.raw, c.raw) << c.type << " flag " << c.flag << " parameter " << c.param;
    }
}

TEST(AmpSimParams, OperationEndBitFromBitPositions) {
    EXPECT_EQ(sim::AmpSim(Shipped(14)).OpEndBit(), 12);
    EXPECT_EQ(sim::AmpSim(Shipped(10)).OpEndBit(), 10);
    sim::AmpOptions none;
    none.ampType = 14;
    EXPECT_EQ(sim::AmpSim(none).OpEndBit(), 10) << "without a system folder";
}

} // namespace
