/*
 * Turns the uploaded samples in the analyser state into three log files and a discrete model with
 * its frequency response. Manalysis checks the work sizes, writes the logs through WriteWhole,
 * then runs three library steps in fixed order, each fed by coefficient arrays the step before it
 * received. The peak value from the first step is carried on to the third, and the closing
 * response call needs the third step's model. Results land in the shared analyser and system
 * state, while failures end as a message and a return of 1.
 */
#include "analyser/manalysis.h"

#include "analyser/analib.h"
#include "analyser/anastate.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "platform/filesave.h"

#include <cmath>
#include <vector>

namespace analyser {

namespace {

constexpr int kManalysisWarn = 48;
// Three fields, two blanks and CR LF make the 58 bytes that the reserve calls in Manalysis count
// with (3 * 18 + 4).
constexpr int kField = 18;
constexpr int kRecords = 516;
// A log longer than this is not ours: its tail is not kept.
constexpr qint64 kLogMax = 16 << 20;
// 1125 Hz in rad/s, with 2 pi taken as 6.283185308.
constexpr double kTopFreq = 7068.5834715;

void Progress(const std::function<void(int)>& p, int v) {
    if (p)
        p(v);
}

// The test for a point protects whole numbers: "1.500" becomes "1.5" and "2.000" becomes "2", but
// "100" keeps its zeros.
QString StripZeros(QString m) {
    if (m.contains('.')) {
        while (m.endsWith('0'))
            m.chop(1);
        if (m.endsWith('.'))
            m.chop(1);
    }
    return m;
}

// Writes `bytes` from the start of file `path`; without `truncate` what the
// file held beyond them stays. The file is replaced whole through the one
// save routine.
void WriteWhole(const QString& path, const QByteArray& bytes, bool truncate) {
    QByteArray all = bytes;
    // A failed read is no error here: the new bytes are then saved alone. With 100 old bytes and
    // 58 new ones, the last 42 old bytes are kept.
    if (!truncate) {
        QByteArray old;
        if (platform::ReadWhole(path, kLogMax, old).Ok() && old.size() > bytes.size())
            all += old.mid(bytes.size());
    }
    const platform::FileResult r = platform::SaveFile(path, all);
    if (!r.Ok())
        throw sslink::RunError(r.number, QStringLiteral("%1: %2").arg(path, r.text));
}

} // namespace

QString GenNum(double v, int digits) {
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (v == 0)
        return QStringLiteral("0");
    // Qt's conversions ignore the C locale: "." whatever the user's setting.
    const QString e = QString::number(v, 'e', digits - 1);
    const int epos = int(e.indexOf('e'));
    const int exp = e.mid(epos + 1).toInt();
    // The exponent comes from the already rounded text, so a carry is counted: 9.99 with 2 digits
    // rounds to 1.0e+01 and prints as "10", while 99.9 reaches exponent 2 and prints as "1E+02".
    if (exp < -4 || exp >= digits) {
        const QString mant = StripZeros(e.left(epos));
        const QString ex = QString::number(std::abs(exp)).rightJustified(2, '0');
        return mant + (exp < 0 ? "E-" : "E+") + ex;
    }
    // 0.00123 with 3 digits has exponent -3 and so gets 3 - 1 + 3 = 5 decimals.
    return StripZeros(QString::number(v, 'f', std::max(0, digits - 1 - exp)));
}

// Tries one digit less per turn. For width 18, -1.23456789012345E-05 needs 21 characters with 15
// digits and fits with 12, as "-1.23456789012E-05".
QString FitNum(double v, int digits, int width) {
    for (int d = digits; d >= 1; --d) {
        const QString s = GenNum(v, d);
        if (s.size() <= width)
            return s;
    }
    return GenNum(v, 1).left(width);
}

QByteArray LogRecord(const QString& a, const QString& b, const QString& c) {
    auto field = [](const QString& t) {
        // Cutting and padding give each field exactly 18 bytes; WriteWhole lays new records over
        // old ones by byte position, so a longer field would shift the records behind it.
        return t.toLatin1().left(kField).leftJustified(kField, ' ');
    };
    return field(a) + ' ' + field(b) + ' ' + field(c) + "\r\n";
}

int Manalysis(const std::function<void(int)>& progress) {
    AnaState& a = Ana();
    sslink::SysState& s = sslink::Sys();
    const QString dir = sslink::Link().SysPath;
    try {
        // The sizes are checked before they become vector lengths, because the library later gets
        // these buffers as bare pointers. The throw ends in the catch below, before any log is
        // written.
        const WorkSizes z = AnaWorkSizes(a.AnaArxN, a.AnaBodeNum);
        if (a.AnaBodeNum < 1 || a.AnaBodeNum > 300 || z.H < 4 || z.M < 4 || z.L < 4 || z.LMH > 139)
            throw sslink::RunError(sslink::ErrSubscript, QStringLiteral("Subscript out of range"));
        std::vector<double> numL(size_t(z.L)), denL(size_t(z.L)), numM(size_t(z.M)),
            denM(size_t(z.M)), numH(size_t(z.H)), denH(size_t(z.H)), numLM(size_t(z.LM)),
            denLM(size_t(z.LM)), numLMH(size_t(z.LMH)), denLMH(size_t(z.LMH)), bode(size_t(z.Bode));
        Progress(progress, 0);

        WriteWhole(dir + "manatd.log", a.AnaRawScale.toLatin1() + "\r\n", true);
        QByteArray raw, num;
        raw.reserve(kRecords * 58);
        num.reserve(kRecords * 58);
        for (int k = 0; k < 258; ++k) {
            const size_t i = size_t(k);
            raw += LogRecord(a.AnaRawTm222[i], a.AnaRawTm177[i], a.AnaRawTm711[i]);
            num += LogRecord(FitNum(a.AnaTm222[i], 15, kField), FitNum(a.AnaTm177[i], 15, kField),
                             FitNum(a.AnaTm711[i], 15, kField));
        }
        for (int k = 0; k < 258; ++k) {
            const size_t i = size_t(k);
            // Speeds go through single precision and 7 digits, so 0.1 prints as "0.1" and not with
            // the digits a float adds behind it.
            auto sp = [](double v) { return FitNum(double(float(v)), 7, kField); };
            raw += LogRecord(a.AnaRawWr222[i], a.AnaRawWr177[i], a.AnaRawWr711[i]);
            num += LogRecord(sp(a.AnaWr222[i]), sp(a.AnaWr177[i]), sp(a.AnaWr711[i]));
        }
        // Records by number over what the files held; the start line of
        // "manadat.log" lies inside the first record.
        WriteWhole(dir + "managet.log", raw, false);
        WriteWhole(dir + "manadat.log", num, false);

        const AnaLib& lib = AnaLibGet();
        double gpeak0 = 0;
        // Only 1 and 2 count as failure; with another status the analysis goes on.
        auto failed = [&](int32_t st) {
            if (st == 1 || st == 2) {
                sslink::MsgShow("0114", QString(), kManalysisWarn);
                return true;
            }
            return false;
        };
        if (failed(lib.mch_anlz1(
                a.AnaTm222.data(), a.AnaWr222.data(), a.AnaTm177.data(), a.AnaWr177.data(),
                a.AnaTm711.data(), a.AnaWr711.data(), a.AnaZeta.data(), a.AnaWth.data(),
                double(a.AnaPhm), a.AnaArxN.data(), a.AnaBodeNum, &gpeak0, numL.data(), denL.data(),
                numM.data(), denM.data(), numH.data(), denH.data(), numLM.data(), denLM.data())))
            return 1;
        Progress(progress, 33);
        if (failed(lib.mch_anlz2(numL.data(), denL.data(), numM.data(), denM.data(), numH.data(),
                                 denH.data(), numLM.data(), denLM.data(), a.AnaZeta.data(),
                                 a.AnaWth.data(), a.AnaArxN.data(), numLMH.data(), denLMH.data())))
            return 1;
        Progress(progress, 66);
        if (failed(lib.mch_anlz3(numLMH.data(), denLMH.data(), a.AnaZeta.data(), a.AnaWth.data(),
                                 double(a.AnaPhm), a.AnaArxN.data(), a.AnaBodeNum, gpeak0,
                                 a.AnaNumd.data(), a.AnaDend.data(), &a.AnaTs, s.AnaMagd.data(),
                                 s.AnaPhad.data(), s.AnaWd.data(), &a.AnaWp1, &a.AnaWz1, &a.AnaJe,
                                 &a.AnaWmax)))
            return 1;
        Progress(progress, 100);
        // The upper limit is a base 10 logarithm, ln(7068.58) / ln(10), about 3.849; on the same
        // scale the lower limit -1.0 stands for 0.1 rad/s.
        lib.dbode(bode.data(), a.AnaNumd.data(), a.AnaDend.data(), -1.0,
                  std::log(kTopFreq) / std::log(10.0), a.AnaBodeNum, a.AnaTs);
        lib.divide_freq(bode.data(), s.AnaMagd.data(), s.AnaPhad.data(), s.AnaWd.data());
        return 0;
    } catch (const sslink::RunError& e) {
        // Nothing usable came of this measurement: the caller must not mark
        // a stale or empty result as measured.
        sslink::MsgShow("0039", QString::fromStdString(e.what()), kManalysisWarn);
        return 1;
    }
}

} // namespace analyser
