#include "gainsearch/gsengine.h"

#include "analyser/anastate.h"
#include "gainsearch/gsnumeric.h"
#include "gainsearch/gsstate.h"
#include "link/globals.h"
#include "link/runerror.h"

#include <algorithm>

namespace gainsearch {

namespace {

constexpr int kStyleOk = 0;
constexpr int kStyleExclamation = 48;
constexpr double kFallWait = 0.5; // s after every falling gain step

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reply character n (1-based); 0 past its end.
char At(const QByteArray& r, int n) {
    return n >= 1 && n <= r.size() ? r.at(n - 1) : '\0';
}

// The hexadecimal digits at reply characters from .. from + n - 1 as a
// number; false when one of them is none. A trial reading the check let
// through but that holds no number is a link error: read as 0 it would be
// a success or the shortest settling time, the best point of the search.
bool HexField(const QByteArray& r, int from, int n, quint32& out) {
    out = 0;
    for (int k = from; k < from + n; ++k) {
        const int d = HexDigit(At(r, k));
        if (d < 0)
            return false;
        out = out << 4 | quint32(d);
    }
    return true;
}

// Which way a ramp of a factor goes: 1 up, -1 down, 0 none when the entry
// (the factor times `scale`, rounded) holds the same value at both ends. A
// factor stepped by sums keeps a rounding residue; compared as it stands,
// it would cost a needless write and, falling, half a second.
int RampWay(double from, double to, double scale) {
    const double a = Round(from * scale), b = Round(to * scale);
    return a < b ? 1 : a > b ? -1 : 0;
}

// The kwpc1 range that the first failing trial of the first level gives.
struct Range {
    double lo, hi;
};
Range RangeOf(int level1Result) {
    static const Range table[] = {{0.1, 0.3}, {0.2, 0.5}, {0.3, 0.7}, {0.4, 0.9},
                                  {0.6, 1.1}, {0.8, 1.3}, {1.2, 2.2}};
    return table[std::clamp(level1Result, 1, 7) - 1];
}

bool In(int v, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), v) != set.end();
}

} // namespace

bool SearchEngine::Failed(const QByteArray& reply) {
    // Both checks see every reply, so that the alarm rise keeps its letter.
    const int rejected = io_.ChkReply(reply);
    const bool rose = io_.AlarmRiseChk(reply);
    return rejected != 0 || rose;
}

bool SearchEngine::WriteText(int entry, const QString& text) {
    if (io_.Servowrite(entry, text) != 0)
        return false;
    if (entry >= 3 && entry <= 7) {
        w_.Held[size_t(entry)] = Num(text);
        w_.HeldKnown[size_t(entry)] = true;
    }
    return true;
}

double SearchEngine::HeldValue(int entry) const {
    return w_.HeldKnown[size_t(entry)]
               ? w_.Held[size_t(entry)]
               : Num(Gs().GsOrigGain[size_t(OrigIndex(entry))]);
}

bool SearchEngine::WriteGain(int entry, double value) {
    return WriteText(entry, PlainText(value));
}

bool SearchEngine::Poll() {
    for (;;) {
        const QByteArray r = io_.Ask("2C", "00", 9);
        if (Failed(r) || r.size() < 6)
            return false;
        const int s = w_.GsState;
        if (At(r, 6) == '0' || s == GsEnding || s == GsStopAsked)
            return true;
    }
}

int SearchEngine::Checkpoint() {
    io_.Events();
    // A pause holds the point in hand; whatever ends the pause, the point
    // goes on (an end is seen again after its idle poll).
    const int state = w_.GsState;
    while (w_.GsState == GsPaused)
        io_.WaitEvents();
    return state;
}

// ---------------------------------------------------------------------------
// The first level: where along kwpc1 the machine stops standing the trials.

int SearchEngine::At_kwpc1(int kwpc1_end, int SearchCount) {
    SearchShared& s = Gs();
    const sslink::SysState& sys = sslink::Sys();
    auto closed = [&] { return s.GsLoaded == 1 && sys.GsClosed == 1; };

    w_.GsLevel1Result = 1;
    s.kwpc1_min = 0.2;
    s.kwpc1_max = 1.2;
    // The factor and entry 6 as the amplifier holds them: the saved gains,
    // or a stopped search's last ones when this start follows it.
    const double saved = Div(HeldValue(3), HeldValue(4));
    const double dk = (s.kwpc1_max - s.kwpc1_min) / (kwpc1_end - 1);
    auto& G = w_.GsGain;
    auto trialGains = [&](double k1) {
        G[4] = Round(s.wsc2_min * w_.GsEntry4Base / 4);
        G[3] = Round(k1 * G[4]);
        G[5] = Round(G[3] * 5);
        G[7] = Round(Div(w_.GsEntry7Base, s.wsc2_min));
    };
    trialGains(0.5);
    // The ramps start from the factor the amplifier holds: the saved one, or
    // the starting gains' once the rise of entry 6 has written them.
    double k0 = saved;

    // Entry 6 moves to its target in fifths of the distance.
    const double c = HeldValue(6);
    const double t = G[6];
    const double st = (t - c) / 5;
    if (c < t) {
        for (double x = c; x <= t; x += st) {
            if (!WriteGain(3, G[3]) || !WriteGain(4, G[4]) || !WriteGain(5, G[5]) ||
                !WriteGain(6, Round(x)) || !WriteGain(7, G[7]))
                return 1;
            k0 = 0.5;
            io_.Wait(kFallWait);
        }
    } else if (c > t) {
        for (double x = c; x >= t; x += st) {
            if (!WriteGain(6, Round(x)))
                return 1;
            io_.Wait(kFallWait);
        }
    }

    double last = k0;
    int n = 0;
    for (int k = 1; k <= kwpc1_end; k += 4) {
        ++n;
        const int state = Checkpoint();
        if (state == GsStopAsked || state == GsEnding)
            return 0;
        const double k1 = (k - 1) * dk + 0.2;
        trialGains(k1);
        if (!Poll())
            return 1;
        if (closed()) {
            io_.Unload();
            return 0;
        }
        const double P = G[4];
        const int way = RampWay(k0, k1, P);
        if (way > 0) {
            for (double x = k0; x <= k1; x += 2 * dk)
                if (!WriteGain(3, Round(x * P)) || !WriteGain(5, 5 * Round(x * P)))
                    return 1;
        } else if (way < 0) {
            for (double x = k0; x >= k1; x -= 2 * dk) {
                if (!WriteGain(3, Round(x * P)) || !WriteGain(5, 5 * Round(x * P)))
                    return 1;
                io_.Wait(kFallWait);
            }
        }
        k0 = k1;
        last = k1;
        for (int e = 3; e <= 7; ++e)
            if (!WriteGain(e, G[size_t(e)]))
                return 1;
        w_.HeldK = k1;
        w_.HeldW = s.wsc2_min;
        w_.HeldPoint = true;
        if (Failed(io_.Ask("AC", QByteArray("00") + sslink::GuardValue, 5)))
            return 1;
        if (!Poll())
            return 1;
        if (closed()) {
            io_.Unload();
            return 0;
        }
        const QByteArray r = io_.Ask("2C", "12", 9);
        quint32 f = 0;
        if (Failed(r) || !HexField(r, 6, 1, f))
            return 1;
        const int o = 1 - 2 * int(f);
        if (w_.GsState == GsRunning)
            io_.Progress(1, int(Int(double(n) / (SearchCount + n) * 100)));
        if (o < 0) {
            w_.GsLevel1Result = n;
            break;
        }
        if (k == kwpc1_end)
            w_.GsLevel1Result = 7;
    }

    const Range range = RangeOf(w_.GsLevel1Result);
    s.kwpc1_min = range.lo;
    s.kwpc1_max = range.hi;

    // Down to the new lower end, one grid step at a time.
    const double P = G[4];
    if (last > s.kwpc1_min) {
        for (double x = last; x >= s.kwpc1_min; x -= dk) {
            if (!WriteGain(3, Round(x * P)) || !WriteGain(4, P) || !WriteGain(5, 5 * Round(x * P)) ||
                !WriteGain(6, G[6]) || !WriteGain(7, G[7]))
                return 1;
            w_.HeldK = x;
            io_.Wait(kFallWait);
        }
    }
    if (closed())
        io_.Unload();
    return 0;
}

// ---------------------------------------------------------------------------
// One pass of trials over the flagged points.

int SearchEngine::ServoDrive(int kwpc1_end, int wsc2_end, SearchGrid& grid, int StepFlg,
                             int& SearchCount) {
    SearchShared& s = Gs();
    auto& G = w_.GsGain;
    int n = StepFlg == 1 ? w_.GsLevel1Result : 1;
    const double dk = (s.kwpc1_max - s.kwpc1_min) / (kwpc1_end - 1);
    const double dw = (s.wsc2_max - s.wsc2_min) / (wsc2_end - 1);
    // The ramps start from the point whose gains the amplifier holds.
    double k0 = w_.HeldPoint ? w_.HeldK : s.kwpc1_min;
    double w0 = w_.HeldPoint ? w_.HeldW : s.wsc2_min;
    const int iEnd = std::min(kwpc1_end, kGridSize), jEnd = std::min(wsc2_end, kGridSize);

    for (int j = 1; j <= jEnd; ++j) {
        for (int i = 1; i <= iEnd; ++i) {
            if (grid.Mtflg[i][j] != StepFlg)
                continue;
            const int state = Checkpoint();
            if (state == GsStopAsked || state == GsEnding)
                return 0;
            const double k1 = (i - 1) * dk + s.kwpc1_min;
            const double w1 = (j - 1) * dw + s.wsc2_min;
            G[4] = Round(w1 * w_.GsEntry4Base / 4);
            G[3] = Round(k1 * G[4]);
            G[5] = Round(G[3] * 5);
            G[7] = Round(Div(w_.GsEntry7Base, w1));
            if (!Poll())
                return 1;
            if (w_.GsState == GsEnding || w_.GsState == GsStopAsked)
                return 0;

            const double P = G[4];
            const int kWay = RampWay(k0, k1, P);
            if (kWay > 0) {
                for (double x = k0; x <= k1; x += 2 * dk)
                    if (!WriteGain(3, Round(P * x)) || !WriteGain(5, 5 * Round(P * x)))
                        return 1;
            } else if (kWay < 0) {
                for (double x = k0; x >= k1; x -= 2 * dk) {
                    if (!WriteGain(3, Round(P * x)) || !WriteGain(5, 5 * Round(P * x)))
                        return 1;
                    io_.Wait(kFallWait);
                }
            }
            const int wWay = RampWay(w0, w1, w_.GsEntry4Base / 4);
            if (wWay > 0) {
                for (double y = w0; y <= w1; y += 2 * dw)
                    if (!WriteGain(4, Round(y * w_.GsEntry4Base / 4)) ||
                        !WriteGain(7, Round(Div(w_.GsEntry7Base, y))))
                        return 1;
            } else if (wWay < 0) {
                for (double y = w0; y >= w1; y -= 2 * dw) {
                    if (!WriteGain(4, Round(y * w_.GsEntry4Base / 4)) ||
                        !WriteGain(7, Round(Div(w_.GsEntry7Base, y))))
                        return 1;
                    io_.Wait(kFallWait);
                }
            }
            k0 = k1;
            w0 = w1;
            for (int e = 3; e <= 7; ++e)
                if (!WriteGain(e, G[size_t(e)]))
                    return 1;
            w_.HeldK = k1;
            w_.HeldW = w1;
            w_.HeldPoint = true;

            if (Failed(io_.Ask("AC", QByteArray("00") + sslink::GuardValue, 5)))
                return 1;
            if (!Poll())
                return 1;
            if (Failed(io_.Ask("2C", "10", 13)))
                return 1;
            const QByteArray rt = io_.Ask("2C", "11", 9);
            quint32 ms = 0;
            if (Failed(rt) || !HexField(rt, 3, 4, ms))
                return 1;
            const double t = double(qint16(quint16(ms))) / 1000.0;
            io_.TrialValue(t);
            const QByteArray rf = io_.Ask("2C", "12", 9);
            quint32 f = 0;
            if (Failed(rf) || !HexField(rf, 6, 1, f))
                return 1;
            const int sign = 1 - 2 * int(f);
            grid.ev[i][j] = t * sign;
            io_.FailureNote(sign < 0);
            if (StepFlg == 1 && sign < 0) {
                // The coarse points of this wsc2 with a higher kwpc1 go.
                for (int x = i + 4; x <= iEnd; x += 4) {
                    grid.Mtflg[x][j] = 0;
                    --SearchCount;
                }
            }
            if (w_.GsState == GsRunning && SearchCount > 0)
                io_.Progress(StepFlg, StepFlg == 1 ? int(Int(double(n) / SearchCount * 100))
                                                   : int(Int(double(n) * 100 / SearchCount)));
            ++n;
            io_.SettlingTime(t);
        }
    }

    if (StepFlg == 1 || StepFlg == 2) {
        // Down again, kwpc1 and wsc2 together, a falling step each 0.5 s.
        const double P = G[4];
        double y = w0;
        for (double x = k0; x >= s.kwpc1_min; x -= 2 * dk) {
            if (!WriteGain(3, Round(P * x)) || !WriteGain(5, 5 * Round(P * x)) ||
                !WriteGain(4, Round(y * w_.GsEntry4Base / 4)) ||
                !WriteGain(7, Round(Div(w_.GsEntry7Base, y))))
                return 1;
            w_.HeldK = x;
            w_.HeldW = y;
            w_.HeldPoint = true;
            y -= 2 * dw;
            io_.Wait(kFallWait);
        }
        if (w_.GsState == GsRunning)
            io_.Progress(StepFlg, 100);
        return 0;
    }
    if (StepFlg == 3) {
        // Back to the saved gains: a search whose gains did not return is
        // no success.
        std::array<double, 8> from{};
        for (int e = 3; e <= 7; ++e)
            from[size_t(e)] = HeldValue(e);
        for (int L = 1; L <= 10; ++L)
            for (int e = 3; e <= 7; ++e)
                if (RetGain(from[size_t(e)], L, s.GsOrigGain[size_t(OrigIndex(e))], e) != 0)
                    return 1;
        if (ExactRestore(true) != 0) {
            io_.PointerBusy(false);
            return 1;
        }
        if (w_.GsState == GsRunning)
            io_.Progress(3, 100);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Writing the gains back.

bool SearchEngine::SavedRead() {
    std::array<QString, 7> texts;
    for (int e : {3, 4, 5, 6, 7, 8, 2}) {
        const QString t = io_.DataRead(e);
        if (t.isEmpty())
            return false;
        texts[size_t(OrigIndex(e))] = t;
    }
    Gs().GsOrigGain = texts;
    // The amplifier holds what was just read.
    w_.HeldKnown = {};
    w_.HeldPoint = false;
    return true;
}

int SearchEngine::RetGain(double ga, int i, const QString& prval, int num) {
    const double v = Int(ga - (ga - Val(prval)) * i / 10);
    if (!WriteGain(num, v)) {
        io_.PointerBusy(false);
        return 1;
    }
    return 0;
}

int SearchEngine::RawMode2(const QString& text) {
    // Entry 2 goes back with every digit it had: the tuning mode is one
    // digit of four.
    const QByteArray digits = text.trimmed().toUpper().toLatin1();
    bool hex = !digits.isEmpty() && digits.size() <= 6;
    for (char ch : digits)
        hex = hex && HexDigit(ch) >= 0 && !(ch >= 'a' && ch <= 'f');
    if (!hex)
        throw sslink::RunError(sslink::ErrInvalidCall,
                               QStringLiteral("Invalid procedure call: gain entry 2 %1").arg(text));
    const QByteArray r = io_.Ask("84", io_.DataNo(2) + "00" + digits.rightJustified(6, '0'), 5);
    return Failed(r) ? 1 : 0;
}

int SearchEngine::ExactRestore(bool stopAtFailure) {
    const SearchShared& s = Gs();
    bool all = true;
    for (int e = 3; e <= 7; ++e) {
        const bool ok = WriteText(e, s.GsOrigGain[size_t(OrigIndex(e))]);
        all = all && ok;
        if (!ok && stopAtFailure)
            return 1;
    }
    if (!WriteText(8, RatioOfText(s.GsOrigGain[size_t(OrigIndex(8))])))
        return 1;
    if (RawMode2(s.GsOrigGain[size_t(OrigIndex(2))]) != 0)
        return 1;
    // The amplifier holds the saved gains again: nothing is owed.
    if (all)
        w_.SavedOwed = false;
    return 0;
}

int SearchEngine::Restore() {
    const SearchShared& s = Gs();
    io_.PointerBusy(true);
    // From what the amplifier holds; a gain it already holds at the saved
    // value (or that the window never wrote) is not stepped.
    std::array<bool, 8> ramp{};
    std::array<double, 8> from{};
    for (int e = 3; e <= 7; ++e) {
        from[size_t(e)] = HeldValue(e);
        ramp[size_t(e)] = from[size_t(e)] != Num(s.GsOrigGain[size_t(OrigIndex(e))]);
    }
    for (int i = 1; i <= 10; ++i)
        for (int e = 3; e <= 7; ++e)
            if (ramp[size_t(e)] &&
                RetGain(from[size_t(e)], i, s.GsOrigGain[size_t(OrigIndex(e))], e) != 0)
                return 1;
    if (ExactRestore(true) != 0) {
        io_.PointerBusy(false);
        return 1;
    }
    return 0;
}

int SearchEngine::WriteResult() {
    const int type = io_.AmpType();
    // Until every gain is written the amplifier holds a mix: the saved gains
    // stay owed.
    w_.SavedOwed = true;
    // The gain adjustment mode for the written gains (types without one
    // send nothing and wait for nothing).
    if (In(type, {10, 12, 14, 15, 11, 13})) {
        const QByteArray mode = In(type, {11, 13}) ? "00000002" : "00000401";
        if (io_.ChkReply(io_.Ask("84", io_.DataNo(2) + mode, 5)) != 0)
            return 1;
    }
    for (int e = 3; e <= 7; ++e)
        if (!WriteGain(e, w_.GsGain[size_t(e)]))
            return 1;
    if (!WriteText(8, RatioText(w_.GsInertiaRatio)))
        return 1;
    w_.SavedOwed = false;
    w_.GsState = GsWritten;
    io_.Msg("0097", kStyleOk);
    return 0;
}

// ---------------------------------------------------------------------------
// Base values and result gains.

double SearchEngine::W170(const std::array<double, 303>& phad, const std::array<double, 303>& wd) {
    // Points are counted from 1, data from element 2; the count comes from
    // the record's header and is held to what the arrays can hold.
    const double count = Int(phad[0] * phad[1]);
    const int n = int(std::clamp(std::isfinite(count) ? count : 0.0, 0.0, 301.0));
    if (n < 2)
        return wd[2];
    for (int p = 1; p <= n - 1; ++p)
        if (phad[size_t(p + 1)] <= -170)
            return wd[size_t(p + 1)];
    return wd[size_t(n + 1)];
}

void SearchEngine::BaseValues(double anaJe) {
    w_.GsEntry4Base = Round(Div(w_.GsGain[6], Div(anaJe, w_.GsJm)));
    const int q = CInt(Div(w_.GsEntry4Base, 4));
    const int t = CInt(Round(Div(4000, w_.GsEntry4Base)));
    if (w_.GsW170 != 0) {
        const int a = CInt(Round(w_.GsW170 / 10));
        const int b = CInt(Round(Div(20000, w_.GsW170)));
        // A quarter of the speed gain's base stays below a tenth of the
        // -170 degree frequency.
        if (q > a) {
            w_.GsEntry4Base = 4.0 * a;
            w_.GsEntry7Base = b;
        } else {
            w_.GsEntry7Base = t;
        }
    } else {
        w_.GsEntry7Base = t;
    }
}

void SearchEngine::ResultGains(double wsc2, double kwpc1) {
    auto& G = w_.GsGain;
    G[4] = Round(wsc2 * w_.GsEntry4Base / 4);
    G[3] = Round(1.01 * Round(kwpc1 * G[4]));
    G[5] = Round(G[3] * 5);
    G[7] = Round(Div(w_.GsEntry7Base, wsc2));
}

// ---------------------------------------------------------------------------
// The Start button.

void SearchEngine::EndRun(bool startBack) {
    w_.GsState = GsEnding;
    for (int bar = 1; bar <= 3; ++bar)
        io_.Progress(bar, 0);
    if (startBack)
        io_.StartBack(true);
    io_.AnimationEnd();
    io_.FailureNote(false);
}

void SearchEngine::Start() {
    SearchShared& s = Gs();
    sslink::SysState& sys = sslink::Sys();
    const int type = io_.AmpType();

    // Preconditions.
    if (In(type, {2, 6, 11, 13})) {
        const QByteArray r = io_.Ask("00", "12", 9);
        if (io_.ChkReply(r) != 0)
            return;
        if (At(r, 3) == '0') {
            io_.Msg("0162", kStyleExclamation);
            return;
        }
    }
    const QString b1 = io_.SigRead("12", "00");
    if (b1.isEmpty())
        return;
    const QString b2 = io_.SigRead("12", "20");
    if (b2.isEmpty())
        return;
    if (b1 != QLatin1String("1") && b2 != QLatin1String("1")) {
        io_.Msg("0160", kStyleExclamation);
        return;
    }

    // The gains to go back to are those the amplifier holds as this search
    // starts: what the person wrote since the window opened is theirs, not
    // to be undone by the close.
    if (!w_.SavedOwed && !SavedRead()) {
        io_.Msg("0103", kStyleExclamation);
        return;
    }

    // The window and the base values.
    for (QString& t : sys.GsResult)
        t.clear();
    io_.StartBack(false);
    io_.WriteVerify(false);
    io_.AnimationPlay();
    io_.ResultLabels({});
    const int kend = kGridSize, wend = kGridSize;
    s.wsc2_min = 0.8;
    s.wsc2_max = 1.2;
    w_.GsW170 = W170(sys.AnaPhad, sys.AnaWd);
    BaseValues(analyser::Ana().AnaJe);
    Grid.Clear();
    for (int bar = 1; bar <= 3; ++bar)
        io_.Progress(bar, 0);
    io_.FailureNote(false);

    // Set-up of the trials. A refused reply ends it with "0103"; an alarm
    // that has just come up ends it without a word of its own.
    auto setupFailed = [&](const QByteArray& r) {
        const int rejected = io_.ChkReply(r);
        const bool rose = io_.AlarmRiseChk(r);
        if (rejected != 0) {
            io_.Msg("0103", kStyleExclamation);
            io_.AnimationEnd();
            io_.StartBack(true);
            return true;
        }
        if (rose) {
            io_.AnimationEnd();
            return true;
        }
        return false;
    };
    w_.SavedOwed = true;
    if (In(type, {10, 12, 14, 15, 11, 13})) {
        const QByteArray mode = In(type, {11, 13}) ? "00000002" : "00000401";
        if (setupFailed(io_.Ask("84", io_.DataNo(2) + mode, 5)))
            return;
    }
    if (setupFailed(io_.Ask("AC", s.GsOptionFlag == -1 ? "010000" : "010001", 5)))
        return;
    const QByteArray rm = io_.Ask("02", "11", 13);
    if (setupFailed(rm))
        return;
    const qint32 m = qint32(rm.mid(2, 8).toUInt(nullptr, 16));
    const qint64 m200 = qint64(m) * 200;
    if (m200 > INT32_MAX || m200 < INT32_MIN)
        throw sslink::RunError(sslink::ErrOverflow, QStringLiteral("Overflow"));
    const double v = Int(double(m200) / 8192);
    if (v < 0 || v > 0xFFFF)
        throw sslink::RunError(sslink::ErrOverflow, QStringLiteral("Overflow"));
    const QByteArray vHex = QByteArray::number(qint64(v), 16).toUpper().rightJustified(4, '0');
    if (setupFailed(io_.Ask("AC", "02" + vHex, 5)))
        return;
    if (setupFailed(io_.Ask("AC", "03" + QByteArray::number(3000, 16).toUpper().rightJustified(4, '0'),
                            5)))
        return;
    w_.GsInertiaRatio = Round1(Div(analyser::Ana().AnaJe, w_.GsJm) - 1);
    if (io_.Servowrite(8, RatioText(w_.GsInertiaRatio)) != 0) {
        io_.Msg("0103", kStyleExclamation);
        io_.AnimationEnd();
        io_.StartBack(true);
        return;
    }

    // The search.
    w_.GsState = GsRunning;
    int StepFlg = 1;
    const int coarse[] = {1, 5, 9, 13, 17, 21};
    for (int i : coarse)
        for (int j : coarse)
            Grid.Mtflg[i][j] = 1;
    int SearchCount = CInt(((wend + 3) / 4.0) * ((kend + 3) / 4.0));
    // After the first level and every pass: a stop ends the start, an end
    // closes the window, which steps the gains back.
    auto checkpoint = [&] {
        io_.Events();
        if (w_.GsState == GsStopAsked) {
            w_.GsState = GsEnding;
            io_.StartBack(true);
            return false;
        }
        if (w_.GsState == GsEnding) {
            io_.CloseWindow();
            return false;
        }
        return true;
    };
    auto linkFailure = [&] {
        io_.Msg("0103", kStyleExclamation);
        EndRun(false);
    };

    if (At_kwpc1(kend, SearchCount) == 1)
        linkFailure();
    if (!checkpoint())
        return;
    SearchCount = CInt(36 + w_.GsLevel1Result);
    if (ServoDrive(kend, wend, Grid, StepFlg, SearchCount) == 1)
        linkFailure();
    if (!checkpoint())
        return;
    for (StepFlg = 2; StepFlg <= 3; ++StepFlg) {
        gainsearch(kend, wend, Grid, StepFlg, s.wsc2_min, s.wsc2_max, s.kwpc1_min, s.kwpc1_max,
                   analyser::Ana().OptGainBase, s.GsKwpc1);
        SearchCount = 0;
        for (int j = 1; j <= wend; ++j)
            for (int i = 1; i <= kend; ++i)
                SearchCount += Grid.Mtflg[i][j] == StepFlg;
        if (ServoDrive(kend, wend, Grid, StepFlg, SearchCount) == 1)
            linkFailure();
        if (!checkpoint())
            return;
    }
    StepFlg = 4;
    if (gainsearch(kend, wend, Grid, StepFlg, s.wsc2_min, s.wsc2_max, s.kwpc1_min, s.kwpc1_max,
                   analyser::Ana().OptGainBase, s.GsKwpc1) != 0) {
        io_.Msg("0093", kStyleOk);
        EndRun(true);
        return;
    }

    ResultGains(analyser::Ana().OptGainBase, s.GsKwpc1);
    std::array<QString, 6> labels;
    labels[0] = Fixed1(w_.GsInertiaRatio);
    sys.GsResult[0] = PlainText(w_.GsInertiaRatio);
    for (int e = 3; e <= 7; ++e) {
        labels[size_t(e - 2)] = PlainText(w_.GsGain[size_t(e)]);
        sys.GsResult[size_t(e - 2)] = labels[size_t(e - 2)];
    }
    io_.ResultLabels(labels);
    w_.GsState = GsDone;
    io_.StartBack(true);
    io_.WriteVerify(true);
    io_.AnimationEnd();
    io_.Msg("0094", kStyleOk);
    io_.FailureNote(false);
}

} // namespace gainsearch
