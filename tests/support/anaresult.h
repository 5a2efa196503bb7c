#pragma once
// A result file of the machine analyser for a made-up result (no
// measurement behind it): flat gain and phase over the analyser's
// frequencies, its torque samples all 0.123456, its inertia ratio 41. The
// analyser's state is reset afterwards, as before a measurement.
#include "analyser/anaplot.h"
#include "analyser/anastate.h"
#include "analyser/anawin.h"
#include "link/globals.h"

#include <QFile>
#include <QString>

#include <cmath>

namespace testsupport {

inline bool MadeUpResultFile(const QString& path, double gain = -20, double phase = -90) {
    analyser::AnaState& a = analyser::Ana();
    sslink::SysState& s = sslink::Sys();
    analyser::AnaSettingsReset();
    for (int i = 2; i < 258; ++i)
        a.AnaTm222[size_t(i)] = 0.123456;
    s.AnaMagd[0] = s.AnaPhad[0] = s.AnaWd[0] = 1;
    s.AnaMagd[1] = s.AnaPhad[1] = s.AnaWd[1] = 300;
    for (int i = 2; i < 302; ++i) {
        s.AnaWd[size_t(i)] = 0.1 * std::pow(10.0, (i - 2) * 4.85 / 299);
        s.AnaMagd[size_t(i)] = gain;
        s.AnaPhad[size_t(i)] = phase;
    }
    a.AnaJm = 1;
    a.AnaJe = 42;
    a.AnaWp1 = 200 * analyser::kTwoPi;
    a.AnaWz1 = 100 * analyser::kTwoPi;
    a.AnaAmpId = "53494D31";
    a.AnaMotName = "SM-A10";
    a.AnaExcAmp = 50;
    QFile f(path);
    const bool written = f.open(QIODevice::WriteOnly) && f.write(analyser::HgfRecords(nullptr)) > 0;
    f.close();
    analyser::AnaStateReset();
    s.AnaMagd = {};
    s.AnaPhad = {};
    s.AnaWd = {};
    return written;
}

} // namespace testsupport
