#pragma once
// The analyser's calls into "anacalc.dll", loaded by name at the first call
// through the platform loader. A library that cannot be loaded, or lacks a
// routine, raises sslink::RunError in the caller.
#include <cstdint>

#include <QString>

namespace analyser {

using Anlz1Fn = int32_t (*)(double*, double*, double*, double*, double*, double*, double*, double*,
                            double, int32_t*, int32_t, double*, double*, double*, double*, double*,
                            double*, double*, double*, double*);
using Anlz2Fn = int32_t (*)(double*, double*, double*, double*, double*, double*, double*, double*,
                            double*, double*, int32_t*, double*, double*);
using Anlz3Fn = int32_t (*)(double*, double*, double*, double*, double, int32_t*, int32_t, double,
                            double*, double*, double*, double*, double*, double*, double*, double*,
                            double*, double*);
using DbodeFn = int32_t (*)(double*, double*, double*, double, double, int32_t, double);
using DivideFreqFn = int32_t (*)(double*, double*, double*, double*);
using DbodeCmpFn = int32_t (*)(double*, double*, double*, double*, double*, double*, int32_t*,
                               int32_t, double*, double*, double*);

struct AnaLib {
    Anlz1Fn mch_anlz1;
    Anlz2Fn mch_anlz2;
    Anlz3Fn mch_anlz3;
    DbodeFn dbode;
    DivideFreqFn divide_freq;
    DbodeCmpFn dbode_cmp;
};

// The bound routines (loads the library on first use).
const AnaLib& AnaLibGet();
// Forgets the library; the next call loads `dllName` (tests: a missing one).
void AnaLibReset(const QString& dllName = QStringLiteral("anacalc.dll"));

} // namespace analyser
