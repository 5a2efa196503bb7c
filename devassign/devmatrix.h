#pragma once
// How the device-by-slot matrix finds its cells, shared by the automatic-ON
// window and its printed check sheet: the slots a pin's assignment delivers
// to, and the matrix row of the pin's device.
#include "devassign/devtables.h"

#include <QLabel>
#include <QString>

#include <array>
#include <vector>

namespace devassign {

inline QString LTrim(const QString& s) {
    int i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

// Slots (bit s - 1 for slot s) that a pin's slot character delivers to.
inline unsigned SlotsOf(const QString& value, bool input) {
    if (value.isEmpty())
        return 0;
    const QChar c = value[0];
    if (c >= QLatin1Char('1') && c <= QLatin1Char('8'))
        return 1u << (c.unicode() - '1');
    switch (c.unicode()) {
    case 'A':
        return 0x0Fu;
    case 'B':
        return input ? 0u : 0x0Fu;
    case 'C':
        return 0xF0u;
    case 'D':
        return input ? 0u : 0xF0u;
    case 'E':
        return input ? 0u : 0xFFu;
    case 'F':
        return 0xFFu;
    default:
        return 0;
    }
}

// The row of the pin's device: the first entry in list order whose name,
// without its leading blanks, begins with the pin's device name and whose
// abbreviation is the row's header (a hidden device's blank header never
// matches). -1: none.
template <size_t N>
int MatchRow(const std::vector<FuncDevRec>& list, const QString& pinDev,
                    const std::array<QLabel*, N>& headers, bool nonEmptyHead) {
    const QString want = LTrim(pinDev);
    for (size_t e = 1; e < list.size() && e - 1 < N; ++e) {
        const QString head = LTrim(list[e].DevName).left(int(pinDev.size()));
        if (head != want || (nonEmptyHead && head.isEmpty()))
            continue;
        if (list[e].DevAbbr != headers[e - 1]->text())
            continue;
        return int(e - 1);
    }
    return -1;
}

} // namespace devassign
