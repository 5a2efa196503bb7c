#pragma once
// The simulated amplifier's tuning items (types 10 to 15): which parameters
// they are, the range each accepts, the layout of the filter words, and the
// load inertia ratio the amplifier estimates itself in auto-tuning mode 1
// from the machine it drives.
#include "sim/machinesim/machine_sim.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <map>

namespace sim {

// Tuning entries with a meaning of their own to the amplifier.
enum TunEntry : int {
    TunModeEntry = 2,    // gain adjustment mode: mode digit and response level
    TunInertiaEntry = 8, // load inertia ratio
    TunFilter1Entry = 9, // machine resonance filter words
    TunFilter2Entry = 10,
    TunLowPassEntry = 11, // low-pass and adaptive vibration suppression word
};

// One tuning item: its tuning entry and the range the amplifier takes,
// scaled to the item's own decimal places (hexadecimal items: raw words).
struct TunItem {
    int entry = 0;
    bool hex = false;
    int places = 0;
    qint64 min = 0, max = 0;
};

// The tuning items of one amplifier type, read from the system folder's
// tuning table ("paratun.dat", the type's column) and definition file.
struct TunItems {
    std::map<int, TunItem> byParam; // parameter number -> item
    // Tuning entry -> parameter number (-1: none).
    std::array<int, 26> param = [] {
        std::array<int, 26> a{};
        a.fill(-1);
        return a;
    }();
    int modeDigitPos = 2;           // position of the tuning-mode digit in entry 2's word

    // Loads them for `ampType` from `folder` (definition file `defFile`).
    // False when the type has no tuning table or a file is missing.
    bool Load(const QString& folder, int ampType, const QString& defFile);
    // 'A' when an "84" write field (data number, K, d, six digits) holds a
    // value item `paraNo` takes, 'D' when the amplifier refuses it: a
    // decimal item outside its range, a filter word outside its range or
    // layout. Other items are 'A'.
    char CheckWrite(int paraNo, char f2, const QByteArray& data) const;
};

// What each station adds: the machine it drives.
struct TunStation {
    bool axis = false; // the unit station of types 12 and 13 has no tuning items
    // A load of seven times the motor's inertia: the ratio the definition
    // files start with, so that the estimate holds still until a test
    // gives the station another machine.
    machinesim::TwoInertia machine = [] {
        machinesim::TwoInertia m;
        m.JL = 7 * m.Jm;
        return m;
    }();
};

// Filter words the amplifier accepts: resonance filters (digit 1 at most
// 1, depth code 0 to 3, notch code 00 to 1F) and the low-pass and
// suppression word (sensitivity 0-1, mode 0-2, low-pass 0-1).
bool NotchWordOk(quint32 word);
bool LowPassWordOk(quint32 word);

} // namespace sim
