// The ampsim program's options: one table of name, value, what it does and
// the path it opens, each with the routine that checks its value and sets
// the state. A value is checked whole before anything starts.
#include "sim/ampsim_options.h"
#include "sim/ampsim_stallsocket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>

namespace sim {

namespace {

using State = std::function<void(AmpSim&, int station)>;
// Checks a value and records what it sets; false with the reason.
using Take = std::function<bool(const QString& value, StandaloneConfig& c, QString& why)>;

// Ties the text of an option, as the usage shows it, to the routine that takes its value. The
// routine either fills a field of StandaloneConfig directly or appends a State, which ApplyStates
// later runs for the stations of the configuration.
struct Def {
    StandaloneOption o;
    // Gets an empty string when the option is a flag, since ParseStandalone refuses a value there.
    // On false it must have set the reason, which ParseStandalone puts behind the option's name
    // and value.
    Take take;
};

// ---- Values -----------------------------------------------------------------

std::optional<qint64> Number(const QString& v, qint64 lo, qint64 hi, int base = 10) {
    // Both limits are inclusive and blanks around the number are dropped. Text that is no number,
    // or one too large for 64 bits, leaves ok false and gives nullopt; the caller words the
    // reason, because it knows what the number means.
    bool ok = false;
    const qint64 n = v.trimmed().toLongLong(&ok, base);
    if (!ok || v.trimmed().isEmpty() || n < lo || n > hi)
        return std::nullopt;
    return n;
}

std::optional<double> Real(const QString& v, double lo, double hi) {
    bool ok = false;
    const double d = v.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d) || d < lo || d > hi)
        return std::nullopt;
    return d;
}

// A list of `n` numbers (or `n` to `m`) separated by `sep`.
std::optional<std::vector<qint64>> Numbers(const QString& v, int n, int m, qint64 lo, qint64 hi,
                                           int base = 10, QChar sep = ',') {
    // split keeps empty parts, so "1,,2" has three and the middle one fails in Number. An empty
    // value gives one empty part, which fails the same way. One bad part refuses the whole list.
    const QStringList parts = v.split(sep);
    if (parts.size() < n || parts.size() > m)
        return std::nullopt;
    std::vector<qint64> out;
    for (const QString& p : parts) {
        const auto x = Number(p, lo, hi, base);
        if (!x)
            return std::nullopt;
        out.push_back(*x);
    }
    return out;
}

// "KEY=VALUE".
bool Pair(const QString& v, QString& key, QString& value) {
    // Cuts at the first "=", so the value may hold further ones. Both sides must have at least one
    // character: for "8=" the index 1 equals size - 1 and the pair is refused. On failure key and
    // value stay as the caller had them, which is empty in the routines here.
    const qsizetype eq = v.indexOf('=');
    if (eq <= 0 || eq == v.size() - 1)
        return false;
    key = v.left(eq);
    value = v.mid(eq + 1);
    return true;
}

// Stricter than Number with base 16: the length must be exact and the letters capital. It serves
// codes that are kept as text and passed on as characters, where "1a" and "1A" would differ.
bool IsHex(const QString& v, int digits) {
    static const QRegularExpression re(QStringLiteral("^[0-9A-F]+$"));
    return v.size() == digits && re.match(v).hasMatch();
}

// An alarm number as the amplifier shows it: two hexadecimal digits.
std::optional<qint64> AlarmNo(const QString& v) {
    // 0 is left out because a station's alarm of 0 means that there is none. A single digit passes
    // too: "A" gives 10.
    return Number(v, 1, 0xFE, 16);
}

// Returns false so that a routine can set its reason and leave in one return statement.
bool Fail(QString& why, const QString& text) {
    why = text;
    return false;
}

// ---- Routines of the table ----------------------------------------------------

// A state for every served station.
Take Set(std::function<std::optional<State>(const QString&, QString&)> parse) {
    // Two stages: parse runs while the command line is read, and the State it returns runs later
    // in ApplyStates. A bad value is therefore refused without an amplifier. parse is captured by
    // copy because the returned routine lives on in the static table after Set has returned.
    return [parse](const QString& v, StandaloneConfig& c, QString& why) {
        const std::optional<State> s = parse(v, why);
        // parse has already put its reason into why, so nothing is added here and no state is
        // recorded.
        if (!s)
            return false;
        c.states.push_back(*s);
        return true;
    };
}

// A flag that sets a state.
Take Flag(State s) {
    // The value goes unused. The same State is appended each time the flag is given, so a State
    // used here should give the same result when it runs twice.
    return [s](const QString&, StandaloneConfig& c, QString&) {
        c.states.push_back(s);
        return true;
    };
}

// One number in [lo, hi] handed to `f`.
Take One(qint64 lo, qint64 hi, std::function<void(AmpSim&, int, qint64)> f, int base = 10) {
    // Captures the limits, the base and f by copy, as the routine outlives this call. f gets a
    // number already checked, so its cast to a narrower type loses nothing as long as the limits
    // of the table entry fit that type; check this when widening a range.
    return Set([=](const QString& v, QString& why) -> std::optional<State> {
        const auto n = Number(v, lo, hi, base);
        if (!n) {
            // The limits are printed in the base the value is read in: for 1 and 0xFE with base 16
            // the text is "takes a number 1 to FE (hexadecimal)".
            why = QStringLiteral("takes a number %1 to %2%3")
                      .arg(QString::number(lo, base).toUpper(), QString::number(hi, base).toUpper(),
                           base == 16 ? QStringLiteral(" (hexadecimal)") : QString());
            return std::nullopt;
        }
        // Copies the number into the State, since n is gone by the time ApplyStates runs it.
        return State([f, x = *n](AmpSim& a, int s) { f(a, s, x); });
    });
}

// A parameter or data item "NO=VALUE": hexadecimal digits for a
// hexadecimal one, a number with the item's decimals for a decimal one.
Take ItemValue(bool param) {
    // Checks in two steps: the form and the number's range while parsing, the value against the
    // item itself when the State runs. Faults of the second step are thrown as
    // std::invalid_argument, which ApplyStates turns into its error text.
    return [param](const QString& v, StandaloneConfig& c, QString& why) {
        QString key, value;
        if (!Pair(v, key, value))
            return Fail(why, QStringLiteral("takes NO=VALUE"));
        // The two options read NO in different bases: "--param 10=5" means parameter 10, "--item
        // 10=5" data item 16.
        const auto no = Number(key, 0, param ? 999 : 0xFFFF, param ? 10 : 16);
        if (!no)
            return Fail(why, param ? QStringLiteral("takes a parameter number 0 to 999")
                                   : QStringLiteral("takes a data number 0 to FFFF (hexadecimal)"));
        // Whether the number exists, and its kind, the amplifier knows once
        // built: the check runs before the line is served.
        const QString opt = QStringLiteral("--%1 %2: ").arg(param ? "param" : "item", v);
        // The State carries opt, the option as typed, because its errors arise after
        // ParseStandalone has returned and would otherwise not say which option they belong to.
        // value stays text here, as its base depends on the item.
        c.states.push_back([param, n = int(*no), value, opt](AmpSim& a, int s) {
            auto bad = [&](const char* why) { return std::invalid_argument((opt + why).toStdString()); };
            Item it;
            // Reads the item as the amplifier holds it. Its format characters decide how the value
            // is read, and they go back unchanged with the write below, where just raw is new.
            if (!(param ? a.GetParam(s, n, it) : a.GetItem(s, n, it)))
                throw bad("names nothing this amplifier holds");
            // f1 is a hexadecimal digit whose bit 0 tells the kind: clear for a hexadecimal value,
            // set for a decimal one. "2" thus takes hexadecimal digits and "3" a number. A
            // character that is no hexadecimal digit converts to 0 and counts as hexadecimal.
            const int f1 = QByteArray(1, it.f1).toInt(nullptr, 16);
            qint64 raw = 0;
            if ((f1 & 1) == 0) {
                // The upper limit keeps the value within the 24 bits that are stored, so the mask
                // below changes nothing for this kind.
                const auto h = Number(value, 0, 0xFFFFFF, 16);
                if (!h)
                    throw bad("takes up to six hexadecimal digits here");
                raw = *h;
            } else {
                // f2 is one more than the number of decimals: "1" gives none, "3" gives two, "9"
                // gives eight. Other characters are taken as no decimals.
                const int places = it.f2 >= '1' && it.f2 <= '9' ? it.f2 - '1' : 0;
                // The limits also protect the conversion below: 1e9 with eight decimals is 1e17,
                // which still fits the 64 bits that llround returns.
                const auto d = Real(value, -1e9, 1e9);
                if (!d)
                    throw bad("takes a number here");
                // Scales to the integer the amplifier stores: 12.34 with f2 "3" becomes 1234.
                // Rounding is needed because the product of two doubles can come out just below
                // the whole number, and truncation would then store 1233. Digits beyond the item's
                // decimals are rounded away.
                raw = std::llround(*d * std::pow(10.0, places));
                // The signed range of 24 bits, -8388608 to 8388607. It is tested after scaling, so
                // the largest number that can be typed shrinks with the decimals: with two of them
                // it is 83886.07.
                if (raw < -0x800000 || raw > 0x7FFFFF)
                    throw bad("is beyond the 24 bits of the value");
            }
            // Puts a negative value into 24-bit two's complement: -1 becomes FFFFFF and -2 becomes
            // FFFFFE.
            it.raw = quint32(raw) & 0xFFFFFF;
            QByteArray range;
            // Asked with the new raw value in place and before the write, so a refused value never
            // reaches the station. Data items skip this test. The range text that is filled in
            // goes into the message.
            if (param && !a.ParamInRange(s, n, it, &range))
                throw std::invalid_argument(
                    (opt + QStringLiteral("lies outside the parameter's range %1")
                               .arg(QString::fromLatin1(range)))
                        .toStdString());
            // Writes back to the same station the item was read from, using the setter that
            // matches the getter above.
            param ? a.SetParam(s, n, it) : a.SetItem(s, n, it);
        });
        return true;
    };
}

// The program memory of every station changed by `f`.
State Program(std::function<void(PrgMemory&)> f) {
    // Reads, changes and writes back the whole memory, so that f touches its own fields and the
    // rest keeps what earlier options have set: --program-flip and --program-write-refused can be
    // given together in either order.
    return [f](AmpSim& a, int s) {
        PrgMemory m = a.Program(s);
        f(m);
        a.SetProgram(s, m);
    };
}

// The same read, change and write back for the point table, so --points, --point-flip and
// --point-status add up instead of replacing one another.
State Points(std::function<void(PointTable&)> f) {
    return [f](AmpSim& a, int s) {
        PointTable t = a.Points(s);
        f(t);
        a.SetPoints(s, t);
    };
}

// The same for the graph's state: --graph-channels leaves busyPolls and modelName alone, and the
// other graph options leave the channel list alone.
State Graph(std::function<void(GraphSim&)> f) {
    return [f](AmpSim& a, int s) {
        GraphSim g = a.Graph(s);
        f(g);
        a.SetGraph(s, g);
    };
}

// Tries three forms in turn: a plain name, "error-" with a letter, and a prefix with milliseconds.
// What fits none of them gives nullopt, which the --fault entry reports.
std::optional<Fault> FaultOf(const QString& kind) {
    static const std::map<QString, FaultKind> plain = {
        {"silence", FaultKind::Silence}, {"bad-sum", FaultKind::BadSum},
        {"lower-sum", FaultKind::LowerSum}, {"no-etx", FaultKind::NoEtx}, {"no-stx", FaultKind::NoStx},
        {"cut", FaultKind::Cut}, {"garbage", FaultKind::Garbage}};
    if (auto p = plain.find(kind); p != plain.end())
        return Fault{p->second};
    // "error-" has six characters, so the letter is character 6 and the size must be exactly 7.
    // The size is tested before kind[6] is read, which keeps the index within the text. Small
    // letters are refused.
    if (kind.startsWith(QLatin1String("error-")) && kind.size() == 7 && kind[6] >= 'A' &&
        kind[6] <= 'Z')
        return Fault{FaultKind::ErrorLetter, char(kind[6].toLatin1())};
    for (const auto& [name, k] : {std::pair{QStringLiteral("slow-"), FaultKind::Slow},
                                  std::pair{QStringLiteral("late-"), FaultKind::Late}}) {
        if (kind.startsWith(name)) {
            // What follows the prefix must be a whole number of milliseconds from 1 to 10000:
            // "slow-250" gives 250, while "slow-" alone leaves an empty text that Number refuses.
            const auto ms = Number(kind.mid(name.size()), 1, 10000);
            if (!ms)
                return std::nullopt;
            // The time is the third value of Fault, so the letter before it has to be given as
            // well.
            return Fault{k, 'B', int(*ms)};
        }
    }
    return std::nullopt;
}

// A sample program in the memory: program 1 of four steps and STOP, its
// directory and its checksum.
void SampleProgram(PrgMemory& m) {
    // Clears the whole memory first, so that the directory and the checksum written below cover
    // known contents and nothing is left of an earlier program.
    std::fill(std::begin(m.words), std::end(m.words), 0u);
    m.words[0] = 0x01000000; // STOP
    // SPN(100), STC(200), MOV(1000), TIM(5), STOP
    const quint32 steps[] = {0x20000064, 0x210000C8, 0x240003E8, 0x02000005, 0x01000000};
    // The steps fill words 1 to 5. Word 0 keeps its own STOP, which is why the directory entry
    // below points at word 1.
    for (size_t k = 0; k < std::size(steps); ++k)
        m.words[1 + k] = steps[k];
    m.words[121] = 0x01000000; // program 1 starts at word 1
    // Adds up words 0 to 124 and stores the sum in word 125, which is left out of the sum itself.
    // Unsigned addition wraps at 32 bits. The words above add up to 0x6A000519. A change to the
    // steps or the directory must come before this loop, or the checksum no longer fits.
    quint32 sum = 0;
    for (int a = 0; a < 125; ++a)
        sum += m.words[a];
    m.words[125] = sum;
}

// Built once at the first call and returned by reference, so iterators into it stay valid for the
// whole run. ParseStandalone takes the first entry whose name fits, so names must be unique, and
// the usage lists the entries in the order they have here.
const std::vector<Def>& Table() {
    static const std::vector<Def> t = {
        // The amplifier and its line.
        {{"type", "N", "Amplifier type code 1-8, 10-15 (default 1).", "every path of that type"},
         [](const QString& v, StandaloneConfig& c, QString& why) {
             const auto n = Number(v, 1, 15);
             // Type 9 lies within the range but is no type here, so it needs a test of its own.
             if (!n || *n == 9)
                 return Fail(why, QStringLiteral("takes a type 1 to 8 or 10 to 15"));
             c.amp.ampType = int(*n);
             return true;
         }},
        {{"variant", "N", "Model variant 0-9 (selects the definition files; default 0).",
          "the variant's windows"},
         [](const QString& v, StandaloneConfig& c, QString& why) {
             const auto n = Number(v, 0, 9);
             if (!n)
                 return Fail(why, QStringLiteral("takes a digit"));
             c.amp.modelVariant = int(*n);
             return true;
         }},
        {{"flag", "N", "Parameter flag 0-9 (the class of the definition files; default 0).",
          "the parameter list of that class"},
         [](const QString& v, StandaloneConfig& c, QString& why) {
             const auto n = Number(v, 0, 9);
             if (!n)
                 return Fail(why, QStringLiteral("takes a digit"));
             c.amp.paraFlag = int(*n);
             return true;
         }},
        {{"sysfolder", "DIR", "System folder whose parameter definitions and signal bits to use.",
          "parameters as the system folder defines them"},
         [](const QString& v, StandaloneConfig& c, QString& why) {
             // Tested while parsing, so a mistyped folder stops the program before the amplifier
             // is built. A relative path is resolved against the working directory.
             if (!QFileInfo(v).isDir())
                 return Fail(why, QStringLiteral("names no folder"));
             c.amp.sysFolder = v;
             return true;
         }},
        {{"stations", "LIST", "Comma-separated stations served (0-31); turns station characters on.",
          "the station settings; types 7, 12, 13"},
         [](const QString& v, StandaloneConfig& c, QString& why) {
             // Takes at most as many entries as there are station numbers. The order given is
             // kept, and it matters: the first entry becomes the alarm station when
             // --alarm-station is not given.
             const auto l = Numbers(v, 1, 32, 0, 31);
             if (!l)
                 return Fail(why, QStringLiteral("takes stations 0 to 31"));
             // Giving the option at all turns station characters on, so "--stations 0" is not the
             // same as leaving it out. A second --stations replaces the list of the first.
             c.amp.stationMode = true;
             c.amp.stations.assign(l->begin(), l->end());
             return true;
         }},
        {{"unit", "N", "Types 12 and 13: the station that answers for the unit (default 0).",
          "the unit's windows"},
         [](const QString& v, StandaloneConfig& c, QString& why) {
             const auto n = Number(v, 0, 31);
             if (!n)
                 return Fail(why, QStringLiteral("takes a station 0 to 31"));
             c.amp.unitStation = int(*n);
             return true;
         }},
        {{"baud", "RATE",
          "Characters take the wire time of this bit rate (0: none, the default); only the "
          "timing changes, the program's caption keeps the rate of its settings.",
          "the link's timing as on a cable"},
         [](const QString& v, StandaloneConfig& c, QString& why) {
             const auto n = Number(v, 0, 115200);
             // 0 stands for no wire time and has to pass, while 1 to 299 is refused as too slow.
             // That gap is why the range given to Number is not enough.
             if (!n || (*n > 0 && *n < 300))
                 return Fail(why, QStringLiteral("takes 0 or a rate 300 to 115200"));
             c.amp.baud = int(*n);
             return true;
         }},
        {{"link", "PATH", "Also make a symbolic link to the slave at this path.", "a fixed port path"},
         [](const QString& v, StandaloneConfig& c, QString&) {
             c.link = v;
             return true;
         }},
        {{"stall-socket", "PATH", "Serve the time the amplifier keeps the program waiting (its stall "
                                  "meter) on a UNIX-domain socket at PATH, owner-only, removed at exit.",
          "a test clock that leaves out the simulator's delays on a loaded machine"},
         [](const QString& v, StandaloneConfig& c, QString& why) {
             // Counts bytes after encoding, not characters, because the limit of a socket address
             // is in bytes: in UTF-8 a name with an accented letter is longer than it looks. An
             // empty path is refused too.
             const qsizetype bytes = QFile::encodeName(v).size();
             if (bytes == 0 || bytes > StallSocket::MaxPath())
                 return Fail(why, QStringLiteral("takes a path of 1 to %1 bytes").arg(StallSocket::MaxPath()));
             c.stallSocket = v;
             return true;
         }},
        {{"wire-log", "FILE", "Write every frame on the line to FILE as it passes, one a line: the "
                              "seconds since the start when it began, in (from the program) or out "
                              "(to it), and its characters, control characters by name (SOH, STX, ETX, "
                              "EOT in angle brackets).",
          "what went over the line and when, beside what the windows showed"},
         [](const QString& v, StandaloneConfig& c, QString& why) {
             // Tests just for an empty name. Whether the file can be written does not show at this
             // point.
             if (v.isEmpty())
                 return Fail(why, QStringLiteral("takes a file name"));
             c.amp.wireLog = v;
             return true;
         }},
        {{"time-scale", "X", "The amplifier's clock runs X times faster (0.01-10000; default 1): "
                             "motion, sampling, the analyser's excitation, offset adjustment.",
          "long runs in a short time"},
         [](const QString& v, StandaloneConfig& c, QString& why) {
             // Factors below 1 are allowed and slow the clock down: at 0.5 a motion of one second
             // takes two. 0 is outside the range, so the clock cannot be stopped this way.
             const auto d = Real(v, 0.01, 10000);
             if (!d)
                 return Fail(why, QStringLiteral("takes a factor 0.01 to 10000"));
             c.amp.timeScale = *d;
             return true;
         }},
        {{"software-no", "TEXT", "Software number of types 1-3 (11 characters).",
          "Diagnosis > Software Number; the class choice"},
         [](const QString& v, StandaloneConfig& c, QString& why) {
             // The two encodings agree only for ASCII text: a Latin-1 letter above 7F takes two
             // bytes in UTF-8, and a character outside Latin-1 is replaced in the first. The test
             // therefore ensures that 11 characters are also 11 bytes on the line. The other
             // options that take a fixed number of characters use the same test.
             if (v.size() != 11 || v.toLatin1() != v.toUtf8())
                 return Fail(why, QStringLiteral("takes 11 characters"));
             c.amp.softwareNo = v.toLatin1();
             return true;
         }},
        {{"fault", "KIND[:N]",
          "Every N-th request (default 5) answered with a fault: silence, bad-sum, lower-sum, "
          "no-etx, no-stx, cut, garbage, error-X (status letter X), slow-MS, late-MS.",
          "the link's resends and its messages 0001, 0002"},
         [](const QString& v, StandaloneConfig& c, QString& why) {
             const QStringList p = v.split(':');
             const auto f = FaultOf(p[0]);
             // Without ":N" the count is 5. "slow-250:3" gives the fault slow with 250 ms at every
             // third request. With more than two parts n still gets the default, so the size is
             // tested once more below.
             const auto n = p.size() == 2 ? Number(p[1], 1, 1000000) : std::optional<qint64>(5);
             if (!f || !n || p.size() > 2)
                 return Fail(why, QStringLiteral("takes a fault kind and a count from 1"));
             c.amp.fault = *f;
             c.amp.faultEvery = int(*n);
             return true;
         }},
        {{"j-status", "", "Answers with status letter J in place of A.", "the reply check's J status"},
         [](const QString&, StandaloneConfig& c, QString&) {
             // Ignores the station, since the setting belongs to the whole amplifier. ApplyStates
             // still runs it once per station, which just sets the same value again.
             c.states.push_back([](AmpSim& a, int) { a.SetJStatus(true); });
             return true;
         }},

        // Alarms.
        {{"alarm", "CODE", "Alarm number (hexadecimal 01-FE, default 16) that --alarm-after and "
                           "SIGUSR1 raise; it goes into the alarm history.",
          "Alarm > Current Alarm, Alarm History, Values at Alarm; every window's alarm check"},
         [](const QString& v, StandaloneConfig& c, QString& why) {
             const auto n = AlarmNo(v);
             if (!n)
                 return Fail(why, QStringLiteral("takes a number 01 to FE (hexadecimal)"));
             // Stored in the configuration instead of being raised through a State: the alarm
             // belongs to a later moment and to one station, not to the start and all of them.
             c.alarmNo = int(*n);
             return true;
         }},
        {{"alarm-after", "SECONDS", "Raise the alarm this many seconds after the start (0: at once).",
          "an alarm that arises while a window works"},
         [](const QString& v, StandaloneConfig& c, QString& why) {
             const auto n = Number(v, 0, 86400);
             if (!n)
                 return Fail(why, QStringLiteral("takes whole seconds 0 to 86400"));
             c.alarmAfter = double(*n);
             return true;
         }},
        {{"alarm-station", "N", "Station that raises the alarm (default: the first served).",
          "an alarm at one station of several"},
         [](const QString& v, StandaloneConfig& c, QString& why) {
             // Checks the range alone. Whether the station is served can be told only after the
             // last argument, since --stations may follow, so ParseStandalone tests that at its
             // end.
             const auto n = Number(v, 0, 31);
             if (!n)
                 return Fail(why, QStringLiteral("takes a station 0 to 31"));
             c.alarmStation = int(*n);
             return true;
         }},
        {{"second-alarm", "CODE", "Types 1-8: a second alarm held beside the first.",
          "Alarm > Current Alarm's second line"},
         One(1, 0xFE, [](AmpSim& a, int s, qint64 n) { a.SetAlarm2(s, int(n)); }, 16)},
        {{"history", "CODE[@HOURS],...", "The alarm history at the start, newest first (16 at most; ten entries, the rest empty).",
          "Alarm > Alarm History with entries, its clear"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             std::vector<HistEntry> h;
             for (const QString& e : v.split(',')) {
                 const QStringList p = e.split('@');
                 const auto no = AlarmNo(p[0]);
                 const auto hours = p.size() == 2 ? Number(p[1], 0, 0xFFFFFFFF) : std::optional<qint64>(0);
                 // The size test comes before the push, so it is the 17th entry that is refused.
                 // Hours are optional and count as 0: "16@120,32" gives alarm 0x16 at 120 hours
                 // and alarm 0x32 at 0.
                 if (!no || !hours || p.size() > 2 || h.size() == 16) {
                     why = QStringLiteral("takes up to 16 entries CODE[@HOURS]");
                     return std::nullopt;
                 }
                 h.push_back({int(*no), quint32(*hours), 0});
             }
             // The amplifier keeps ten entries, the rest empty.
             h.resize(std::max<size_t>(h.size(), 10));
             // Pads to ten entries but never cuts: three entries grow to ten, twelve stay twelve.
             // Without the max, resize would drop the oldest of a longer list.
             return State([h](AmpSim& a, int s) { a.SetHistory(s, h); });
         })},
        {{"alarm-on-mode", "CODE", "The alarm the amplifier raises when a test mode is selected.",
          "Test windows meeting an alarm at their start"},
         One(1, 0xFE, [](AmpSim& a, int s, qint64 n) { a.SetAlarmOnMode(s, int(n)); }, 16)},
        {{"alarm-on-request", "CMD[/DATA]=CODE",
          "The alarm raised by a request of command CMD whose data starts with DATA.",
          "an alarm in the middle of a gain search or a write"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             QString key, value;
             const auto no = Pair(v, key, value) ? AlarmNo(value) : std::nullopt;
             const QStringList p = key.split('/');
             // If Pair has failed, key is empty and split still gives one part, so p[0] exists.
             // CMD must be two capital hexadecimal digits. DATA is passed on as typed: "92/00=52"
             // sets alarm 0x52 for command "92" and data "00".
             if (!no || p.size() > 2 || !IsHex(p[0], 2)) {
                 why = QStringLiteral("takes CMD[/DATA]=CODE (hexadecimal)");
                 return std::nullopt;
             }
             const QByteArray cmd = p[0].toLatin1(), data = p.size() == 2 ? p[1].toLatin1() : QByteArray();
             return State([=, n = int(*no)](AmpSim& a, int s) { a.AlarmOnRequest(s, cmd, data, n); });
         })},

        // Monitor and diagnosis.
        {{"motor-speed", "RPM", "The motor turns at this speed (-6000 to 6000).",
          "Monitor > Status Monitor and High-Speed Monitor values; reasons for no rotation"},
         One(-6000, 6000, [](AmpSim& a, int s, qint64 n) { a.SetMotorSpeed(s, double(n)); })},
        {{"steady", "", "Monitor values without ripple.", "monitor values that stand still"},
         Flag([](AmpSim& a, int s) { a.SetMoniRipple(s, false); })},
        {{"monitor", "INDEX=RAW", "Fixes monitor item INDEX (from 0) at RAW (hexadecimal, 8 digits at most).",
          "a monitor value beyond its range"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             QString key, value;
             const auto k = Pair(v, key, value) ? Number(key, 0, 63) : std::nullopt;
             // Each step runs only if the one before it succeeded, so the single test of raw below
             // also covers the form and the index, and k may be read after it.
             // --param-write-mangle and --ana-status use the same chain.
             const auto raw = k ? Number(value, 0, 0xFFFFFFFF, 16) : std::nullopt;
             if (!raw) {
                 why = QStringLiteral("takes INDEX=RAW");
                 return std::nullopt;
             }
             return State([k = int(*k), r = quint32(*raw)](AmpSim& a, int s) { a.SetMoniValue(s, k, r); });
         })},
        {{"power-on", "COUNT,HOURS", "Power-on count and hours of operation (fixed).",
          "Diagnosis > Power-On Data"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             // Both values use the full unsigned 32 bits. They are carried as 64-bit numbers up to
             // the casts, as a plain int could not hold the upper half of the range.
             const auto l = Numbers(v, 2, 2, 0, 0xFFFFFFFF);
             if (!l) {
                 why = QStringLiteral("takes COUNT,HOURS");
                 return std::nullopt;
             }
             return State([l = *l](AmpSim& a, int s) { a.SetPowerOn(s, quint32(l[0]), quint32(l[1])); });
         })},
        {{"encoder", "BASE,HOME", "Absolute position (pulses) at motor position 0 and at the home setting.",
          "Diagnosis > Absolute Encoder Data"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             // Allows 2 to the power of 40 either way, beyond 32 bits, so the two positions go to
             // SetEncoder without a narrowing cast.
             const auto l = Numbers(v, 2, 2, -(1LL << 40), 1LL << 40);
             if (!l) {
                 why = QStringLiteral("takes BASE,HOME in pulses");
                 return std::nullopt;
             }
             return State([l = *l](AmpSim& a, int s) { a.SetEncoder(s, l[0], l[1]); });
         })},
        {{"analog-input", "STRAY,OFFSET[,SECONDS]",
          "Stray voltage at the analog input and the stored offset (mV), and how long an "
          "adjustment takes (default 0.2 s).",
          "Diagnosis > Analog Input Offset Adjustment"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             const QStringList p = v.split(',');
             // The first two parts are joined again so that Numbers can check them as whole
             // millivolts. The seconds are read apart from them because they may have a fraction:
             // "120,-35,1.5" is 120 mV, -35 mV and 1.5 s. The size test keeps p[1] from being read
             // when there is no comma.
             const auto l = p.size() >= 2 ? Numbers(p[0] + ',' + p[1], 2, 2, -10000, 10000) : std::nullopt;
             const auto secs = p.size() == 3 ? Real(p[2], 0, 600) : std::optional<double>(0.2);
             if (!l || !secs || p.size() > 3) {
                 why = QStringLiteral("takes STRAY,OFFSET[,SECONDS] (mV, -10000 to 10000)");
                 return std::nullopt;
             }
             return State([l = *l, t = *secs](AmpSim& a, int s) { a.SetAnalogInput(s, int(l[0]), int(l[1]), t); });
         })},
        {{"amp-name", "NAME", "The amplifier's name (4 characters).", "Diagnosis > Amplifier Name"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             if (v.size() != 4 || v.toLatin1() != v.toUtf8()) {
                 why = QStringLiteral("takes 4 characters");
                 return std::nullopt;
             }
             return State([n = v.toLatin1()](AmpSim& a, int s) { a.SetAmpName(s, n); });
         })},
        {{"reasons", "CODE,...", "Types 10-15: the reasons why the motor does not turn, as codes "
                                 "(4 hexadecimal digits), in place of those of its state.",
          "Diagnosis > Why the Motor Does Not Turn"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             std::vector<QByteArray> codes;
             for (const QString& c : v.split(',')) {
                 // One bad code refuses the whole list, and so does an empty value, which splits
                 // into one empty part.
                 if (!IsHex(c, 4)) {
                     why = QStringLiteral("takes codes of 4 hexadecimal digits");
                     return std::nullopt;
                 }
                 codes.push_back(c.toLatin1());
             }
             return State([codes](AmpSim& a, int s) { a.SetReasonCodes(s, codes); });
         })},
        {{"additional-unit", "", "Types 12 and 13: an additional unit behind the unit.",
          "Diagnosis > Unit List"},
         Flag([](AmpSim& a, int) { a.SetAdditionalUnit(true); })},
        {{"dual-pin", "0|1", "Types 7 and 14: the dual-use pin is an input (0) or an output (1).",
          "Diagnosis > Input/Output Signals"},
         One(0, 1, [](AmpSim& a, int s, qint64 n) { a.SetDualPin(s, int(n)); })},
        {{"io-counts", "IN,OUT", "The numbers of input and output pins the amplifier reports.",
          "Diagnosis > Input/Output Signals with other pin counts"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             const auto l = Numbers(v, 2, 2, 0, 64);
             if (!l) {
                 why = QStringLiteral("takes IN,OUT (0 to 64)");
                 return std::nullopt;
             }
             return State([l = *l](AmpSim& a, int s) { a.SetIoCounts(s, int(l[0]), int(l[1])); });
         })},
        {{"memory", "ADDRESS=BYTES", "Bytes (hexadecimal pairs) in the amplifier's memory at ADDRESS "
                                     "(hexadecimal).",
          "the memory monitor (hidden key)"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             QString key, value;
             const auto at = Pair(v, key, value) ? Number(key, 0, 0xFFFFFFFF, 16) : std::nullopt;
             const QByteArray bytes = QByteArray::fromHex(value.toLatin1());
             // fromHex skips characters that are no hexadecimal digits instead of failing, so the
             // bytes are turned back into text and compared with what was typed; any skipped
             // character makes the two differ. Both sides are put in capitals, which lets small
             // letters pass.
             if (!at || value.size() % 2 != 0 || bytes.toHex().toUpper() != value.toUpper().toLatin1()) {
                 why = QStringLiteral("takes ADDRESS=BYTES in hexadecimal");
                 return std::nullopt;
             }
             return State([at = quint32(*at), bytes](AmpSim& a, int s) { a.SetMemory(s, at, bytes); });
         })},

        // Parameters.
        {{"param", "NO=VALUE", "Parameter NO (decimal) holds VALUE: hexadecimal digits for a "
                               "hexadecimal parameter, else a number with its decimals.",
          "Parameters > Tuning and Device Assignment (block setting), the fully-closed pages"},
         ItemValue(true)},
        {{"item", "NO=VALUE", "Data item NO (hexadecimal) holds VALUE, as --param.", "the data-item reads"},
         ItemValue(false)},
        {{"param-count", "N", "The number of parameters the amplifier reports.",
          "Parameters > Parameter List against a list of another length"},
         One(0, 999, [](AmpSim& a, int s, qint64 n) { a.SetParamCount(s, int(n)); })},
        {{"param-write-fail", "NO", "A write of parameter NO is refused every time.",
          "a refused write: parameter list, device assignment"},
         One(0, 999, [](AmpSim& a, int s, qint64 n) { a.SetParamWriteFail(s, int(n)); })},
        {{"param-write-mangle", "NO=MASK", "A write of parameter NO stores the value with the bits "
                                           "of MASK (hexadecimal) turned over.",
          "Parameters > Device Assignment's verify finding a difference"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             QString key, value;
             const auto no = Pair(v, key, value) ? Number(key, 0, 999) : std::nullopt;
             // 0 is refused because it would turn over no bit. The upper limit is that of the
             // 24-bit parameter values. A mask of 5 turns over bits 0 and 2.
             const auto mask = no ? Number(value, 1, 0xFFFFFF, 16) : std::nullopt;
             if (!mask) {
                 why = QStringLiteral("takes NO=MASK");
                 return std::nullopt;
             }
             return State([n = int(*no), m = quint32(*mask)](AmpSim& a, int s) { a.SetParamWriteMangle(s, n, m); });
         })},
        {{"reported", "NO,...", "Parameters the amplifier reports as changed after a block write.",
          "the multi-station parameters' write"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             const auto l = Numbers(v, 1, 256, 0, 999);
             if (!l) {
                 why = QStringLiteral("takes parameter numbers");
                 return std::nullopt;
             }
             // Builds the list of int once, in the capture, so the State hands the same list to
             // each station.
             return State([l = std::vector<int>(l->begin(), l->end())](AmpSim& a, int s) { a.SetReported(s, l); });
         })},

        // Test operation.
        {{"stroke-end", "none|fwd|rev|both",
          "Active stroke-end inputs (default none): the stroke-end word of test operation and, on "
          "type 14, the input-word bits 1 and 2 the analyser checks.",
          "message 0195 in Jog, Positioning, Step Feed and the Machine Analyser"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             // The order of the names is their meaning: the index is read as two bits, bit 0 for
             // forward and bit 1 for reverse. "rev" is index 2 and sets the second alone, "both"
             // is index 3 and sets the two. A reordered list would change which stroke end becomes
             // active.
             static const QStringList kinds = {"none", "fwd", "rev", "both"};
             const qsizetype k = kinds.indexOf(v);
             if (k < 0) {
                 why = QStringLiteral("takes none, fwd, rev or both");
                 return std::nullopt;
             }
             return State([k](AmpSim& a, int s) { a.SetStrokeEndActive(s, k & 1, k & 2); });
         })},
        {{"test-input", "WORD", "The amplifier's own input signals (hexadecimal).",
          "Test windows with an input already on"},
         One(0, 0xFFFFFFFF, [](AmpSim& a, int s, qint64 n) { a.SetTestInput(s, quint32(n)); }, 16)},
        {{"not-ready", "", "Program operation's ready word held off.",
          "Test > Program Operation waiting, its time-out"},
         Flag([](AmpSim& a, int s) { a.SetNotReady(s, true); })},
        {{"start-refused", "", "The amplifier refuses the start of a test operation or the analyser "
                               "(\"00\"/\"40\" answers 0).",
          "message 0071"},
         Flag([](AmpSim& a, int s) { a.SetConfirm(s, '0'); })},
        {{"permit-reads", "N", "Reads of the permission bit before it sets (-1: never).",
          "Test windows waiting for the permission"},
         One(-1, 1000, [](AmpSim& a, int s, qint64 n) { a.SetPermitReads(s, int(n)); })},
        {{"test-mode", "M", "The test mode in force (0 none, 1-9).",
          "windows that find another test mode on (0045)"},
         One(0, 9, [](AmpSim& a, int s, qint64 n) { a.SetTestMode(s, char('0' + n)); })},
        {{"op-status", "DIGIT[,CAUSE]", "Operation status digit (0 ready) and stop cause (0 none, 1-6).",
          "the stop-cause messages of the test and analyser starts"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             const auto l = Numbers(v, 1, 2, 0, 9);
             // Numbers applies one range to both values, so the narrower limit of the cause needs
             // its own test. The size is tested first because the second value may be missing.
             if (!l || (l->size() == 2 && (*l)[1] > 6)) {
                 why = QStringLiteral("takes DIGIT[,CAUSE]");
                 return std::nullopt;
             }
             // Both are sent as digit characters, which the limit of 9 guarantees. "3,2" gives '3'
             // and '2'; "3" alone gives '3' and a cause of '0'.
             const char d = char('0' + (*l)[0]), c = char('0' + (l->size() == 2 ? (*l)[1] : 0));
             return State([d, c](AmpSim& a, int s) { a.SetOpStatus(s, d, c); });
         })},
        {{"test-limits", "SPEED,ACCEL", "The speed (r/min) and acceleration time (ms) limits reported.",
          "Test > Jog, Positioning range checks"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             const auto l = Numbers(v, 2, 2, 1, 50000);
             if (!l) {
                 why = QStringLiteral("takes SPEED,ACCEL (1 to 50000)");
                 return std::nullopt;
             }
             return State([l = *l](AmpSim& a, int s) { a.SetTestLimits(s, int(l[0]), qint32(l[1])); });
         })},
        {{"gear", "NUM/DEN", "The electronic gear (1-32767 each).", "Test > Positioning's distance in pulses"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             // 32767 is the largest value a qint16 holds, so the casts below keep the number, and
             // the lower limit of 1 rules out a denominator of 0.
             const auto l = Numbers(v, 2, 2, 1, 32767, 10, '/');
             if (!l) {
                 why = QStringLiteral("takes NUM/DEN");
                 return std::nullopt;
             }
             return State([l = *l](AmpSim& a, int s) { a.SetGear(s, qint16(l[0]), qint16(l[1])); });
         })},
        {{"load", "N", "Step feed's load value fixed at N (-1: none; default: the motor's torque).",
          "Test > Step Feed's load gauge"},
         One(-1, 999, [](AmpSim& a, int s, qint64 n) { a.SetLoadValue(s, int(n)); })},
        {{"feed-max", "N", "Step feed's limit on the feed amount (default 31).", "Test > Step Feed"},
         One(0, 9999, [](AmpSim& a, int s, qint64 n) { a.SetFeedMax(s, int(n)); })},
        {{"special-pin", "0|1", "The special output pin setting.", "Test > Forced Output"},
         One(0, 1, [](AmpSim& a, int s, qint64 n) { a.SetSpecialPin(s, int(n)); })},

        // Graph.
        {{"graph-channels", "CODE,...", "The analog channel codes offered (hexadecimal; default "
                                        "00-07, 80, 81).",
          "Monitor > Graph's channel and trigger lists"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             const auto l = Numbers(v, 1, 127, 0, 0xFF, 16);
             if (!l) {
                 why = QStringLiteral("takes 1 to 127 codes 00 to FF");
                 return std::nullopt;
             }
             // Sets the codes and their count together, as the two have to agree.
             return State(Graph([l = *l](GraphSim& g) {
                 g.codes.assign(l.begin(), l.end());
                 g.channels = int(l.size());
             }));
         })},
        {{"graph-busy", "N", "Status polls of a sampling run that answer busy at least.",
          "Monitor > Graph's wait for the record"},
         One(0, 1 << 30, [](AmpSim& a, int s, qint64 n) {
             // Graph builds a State here, and the pair of arguments behind it runs it at once for
             // this station. The entries for the program memory and the point table that use One
             // do the same.
             Graph([n](GraphSim& g) { g.busyPolls = int(n); })(a, s);
         })},
        {{"graph-model", "NAME", "The model name the graph reads (4 characters).", "Monitor > Graph"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             if (v.size() != 4 || v.toLatin1() != v.toUtf8()) {
                 why = QStringLiteral("takes 4 characters");
                 return std::nullopt;
             }
             return State(Graph([n = v.toLatin1()](GraphSim& g) { g.modelName = n; }));
         })},

        // Machine analyser, tuning, gain search.
        {{"ana-status", "POLL=STATUS", "The excitation status answered at poll POLL (from 0; polls that "
                                       "only wait out an excitation's time do not count): 2 the "
                                       "excitation failed.",
          "Analysis > Machine Analyser's messages 0001, 0055, 0083"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             QString key, value;
             // The poll number is decimal and the status hexadecimal. Polls count from 0, so "3=2"
             // answers status 2 at the fourth poll that counts.
             const auto poll = Pair(v, key, value) ? Number(key, 0, 100000) : std::nullopt;
             const auto st = poll ? Number(value, 0, 0xFFFF, 16) : std::nullopt;
             if (!st) {
                 why = QStringLiteral("takes POLL=STATUS");
                 return std::nullopt;
             }
             return State([p = int(*poll), x = int(*st)](AmpSim& a, int s) { a.SetAnaStatusAt(s, p, x); });
         })},
        {{"ana-motor", "CODE[,RES]", "Motor type code (6 characters) and encoder resolution the "
                                     "analyser reads.",
          "Analysis > Machine Analyser's motor name"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             const QStringList p = v.split(',');
             const auto res = p.size() == 2 ? Number(p[1], 1, 0xFFFFFFFF) : std::optional<qint64>(131072);
             // The size of p is tested last, which is enough: with three or more parts res just
             // holds the default and nothing is used before the refusal.
             if (p[0].size() != 6 || p[0].toLatin1() != p[0].toUtf8() || !res || p.size() > 2) {
                 why = QStringLiteral("takes CODE[,RES]");
                 return std::nullopt;
             }
             return State([c = p[0].toLatin1(), r = quint32(*res)](AmpSim& a, int s) { a.SetAnaMotor(s, c, r); });
         })},
        {{"ana-select-off", "", "The analyser's test-operation select never takes effect.",
          "Analysis > Machine Analyser's messages 9612-9614"},
         Flag([](AmpSim& a, int s) { a.SetAnaSelectWorks(s, false); })},
        {{"machine", "JM,JL", "The machine's motor and load inertia (kg m^2) that auto-tuning "
                              "estimates.",
          "Parameters > Tuning's load inertia ratio"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             const QStringList p = v.split(',');
             // The motor inertia must be above 0, as the load inertia ratio is taken relative to
             // it, while the load may be 0. "0.00002,0.0001" stands for a ratio of 5.
             const auto jm = p.size() == 2 ? Real(p[0], 1e-7, 1) : std::nullopt;
             const auto jl = p.size() == 2 ? Real(p[1], 0, 10) : std::nullopt;
             if (!jm || !jl) {
                 why = QStringLiteral("takes JM,JL in kg m^2");
                 return std::nullopt;
             }
             return State([jm = *jm, jl = *jl](AmpSim& a, int s) {
                 // Starts from a newly built model, so whatever it holds besides the two inertias
                 // has the value its type gives it, not what the station had before.
                 machinesim::TwoInertia m;
                 m.Jm = jm;
                 m.JL = jl;
                 a.SetMachine(s, m);
             });
         })},
        {{"search-not-ready", "", "The amplifier cannot run a gain search.",
          "Analysis > Gain Search's refusal"},
         Flag([](AmpSim& a, int s) { a.SetSearchReady(s, false); })},
        {{"trial-busy", "N", "Status polls a trial positioning answers busy (-1: for ever; default 2).",
          "Analysis > Gain Search's progress"},
         One(-1, 100000, [](AmpSim& a, int s, qint64 n) { a.SetTrialBusyPolls(s, int(n)); })},
        {{"servo-off", "", "The servo-on output off.", "Analysis > Gain Search's servo check"},
         Flag([](AmpSim& a, int s) { a.SetServoOn(s, false); })},

        // Positioning programs and the point table.
        {{"damage-word", "ADDRESS", "The program word (0-125, default 1) whose bit 0 SIGUSR2 turns over.",
          "Programs > Program Data's read and compare: checksum mismatch 9407"},
         [](const QString& v, StandaloneConfig& c, QString& why) {
             // 125 is included, and that is the checksum word itself: damaging it breaks the match
             // just as damaging a program word does.
             const auto n = Number(v, 0, 125);
             if (!n)
                 return Fail(why, QStringLiteral("takes a word address 0 to 125"));
             c.damageWord = int(*n);
             return true;
         }},
        {{"program-damaged", "", "The program memory starts with a program (SPN(100), STC(200), "
                                 "MOV(1000), TIM(5)) whose word at --damage-word is damaged.",
          "Programs > Program Data's read: checksum mismatch 9407"},
         [](const QString&, StandaloneConfig& c, QString&) {
             // Leaves a mark instead of a State, because --damage-word may come later on the
             // command line. ApplyStates writes and damages the program once the word is known.
             c.programDamaged = true;
             return true;
         }},
        {{"program-flip", "ADDRESS", "The program word at ADDRESS reads back with bit 0 turned over.",
          "Programs > Program Data's write read-back (9443)"},
         One(0, 125, [](AmpSim& a, int s, qint64 n) { Program([n](PrgMemory& m) { m.flipAt = int(n); })(a, s); })},
        {{"program-write-refused", "", "Program writes refused (the write status reports it).",
          "Programs > Program Data's write refusal"},
         Flag(Program([](PrgMemory& m) { m.writeRefused = true; }))},
        {{"program-fail-write", "ADDRESS", "A write to program word ADDRESS is refused.",
          "Programs > Program Data's failed write"},
         One(0, 125, [](AmpSim& a, int s, qint64 n) { Program([n](PrgMemory& m) { m.failWriteAt = int(n); })(a, s); })},
        {{"registers", "R,D", "The numbers of R and D registers (0-99 each; default 4,4).",
          "Programs > Indirect Registers"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             const auto l = Numbers(v, 2, 2, 0, 99);
             if (!l) {
                 why = QStringLiteral("takes R,D");
                 return std::nullopt;
             }
             return State(Program([l = *l](PrgMemory& m) {
                 m.regR = int(l[0]);
                 m.regD = int(l[1]);
             }));
         })},
        {{"id-class", "CLASS", "The class the program test run's identification reports (A0, A1 or "
                               "another, 2 characters).",
          "Test > Positioning Program Test Run's entry"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             if (v.size() != 2 || v.toLatin1() != v.toUtf8()) {
                 why = QStringLiteral("takes 2 characters");
                 return std::nullopt;
             }
             return State([c = v.toLatin1()](AmpSim& a, int s) { a.SetPrgIdClass(s, c); });
         })},
        {{"prg-input", "WORD", "The amplifier's own input status in the program test run (hexadecimal).",
          "Test > Positioning Program Test Run's input boxes"},
         One(0, 0xFFFFFFFF, [](AmpSim& a, int s, qint64 n) { a.SetPrgInputStatus(s, quint32(n)); }, 16)},
        {{"points", "N", "The number of points the point table reports (default 31).", "Points > Point Table"},
         One(0, 999, [](AmpSim& a, int s, qint64 n) { Points([n](PointTable& t) { t.count = int(n); })(a, s); })},
        {{"point-flip", "POINT,COLUMN", "That cell reads back one higher than stored.",
          "Points > Point Table's write read-back and compare"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             const auto l = Numbers(v, 2, 2, 0, 998);
             // The common limit of 998 suits the point; the column is tested apart, as it ends at
             // 5.
             if (!l || (*l)[1] > 5) {
                 why = QStringLiteral("takes POINT,COLUMN (column 0 to 5)");
                 return std::nullopt;
             }
             return State(Points([l = *l](PointTable& t) {
                 t.flipPoint = int(l[0]);
                 t.flipCol = int(l[1]);
             }));
         })},
        {{"point-status", "WORD", "The status word asked before a whole table is written (hexadecimal).",
          "Points > Point Table's write-all refusal"},
         One(0, 0xFFFFFFFF, [](AmpSim& a, int s, qint64 n) {
             Points([n](PointTable& t) { t.status = quint32(n); })(a, s);
         }, 16)},

        // Fully-closed loop.
        {{"fc-encoder", "ID[,alarm][,load]", "Types 10 and 11: the load encoder's identifier (2 "
                                             "characters), its alarm, whether the load side closes the loop.",
          "Diagnosis > Full-Closed Loop Settings 1 and 2, the encoder information"},
         Set([](const QString& v, QString& why) -> std::optional<State> {
             const QStringList p = v.split(',');
             bool alarm = false, load = false, ok = p[0].size() == 2 && p[0].toLatin1() == p[0].toUtf8();
             for (int i = 1; i < p.size(); ++i) {
                 // The words may come in either order and may repeat. An unknown word, or an empty
                 // one after a trailing comma, clears ok, and no later word can set it again.
                 // "A1,load" gives identifier A1 without alarm and with the load side closing the
                 // loop.
                 ok = ok && (p[i] == QLatin1String("alarm") || p[i] == QLatin1String("load"));
                 alarm = alarm || p[i] == QLatin1String("alarm");
                 load = load || p[i] == QLatin1String("load");
             }
             if (!ok) {
                 why = QStringLiteral("takes ID[,alarm][,load]");
                 return std::nullopt;
             }
             return State([id = p[0].toLatin1(), alarm, load](AmpSim& a, int s) { a.SetFcEncoder(s, id, alarm, load); });
         })},
    };
    return t;
}

} // namespace

// Def is private to this source, so callers get a copy of the descriptions without the routines.
// The copy is made once, and the reference stays valid for the rest of the run.
const std::vector<StandaloneOption>& StandaloneOptions() {
    static const std::vector<StandaloneOption> o = [] {
        std::vector<StandaloneOption> v;
        for (const Def& d : Table())
            v.push_back(d.o);
        return v;
    }();
    return o;
}

QString StandaloneUsage() {
    QString u = QStringLiteral(
        "Usage: ampsim [OPTION]...\n"
        "The simulated servo amplifier on a pseudo-terminal: prints the slave's path and serves\n"
        "until interrupted. SIGUSR1 raises the alarm (--alarm); SIGUSR2 damages the program\n"
        "memory (--damage-word).\n\n");
    for (const StandaloneOption& o : StandaloneOptions()) {
        // leftJustified pads to 30 characters but does not cut a longer head; the blank added
        // after it keeps such a head apart from its description.
        QString head = QStringLiteral("  --%1").arg(QLatin1String(o.name));
        // An empty value text marks a flag, which is listed by its name alone. ParseStandalone
        // uses the same mark to decide whether an argument follows.
        if (*o.value)
            head += ' ' + QLatin1String(o.value);
        u += head.leftJustified(30) + ' ' + QLatin1String(o.does) + '\n';
    }
    // Added by hand because --help is not in the table. ParseStandalone therefore calls it an
    // unknown option, and a caller has to deal with it before parsing.
    u += QStringLiteral("  --help").leftJustified(30) + QStringLiteral(" This text.\n");
    return u;
}

// Reads the arguments without the program's name: whatever does not start with "--" in an option's
// place is an error. It fills a local configuration and moves it out at the very end, so on
// failure out is unchanged and error holds the first fault found.
bool ParseStandalone(const QStringList& args, StandaloneConfig& out, QString& error) {
    StandaloneConfig c;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString a = args[i];
        if (!a.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("unexpected argument '%1'").arg(a);
            return false;
        }
        a = a.mid(2);
        QString value;
        bool inlineValue = false;
        // Cuts at the first "=", so "--param=8=0105" gives the option param and the value
        // "8=0105", which ItemValue then splits again. "--link=" counts as a value given, though
        // empty, and the next argument is not used up for it.
        if (const qsizetype eq = a.indexOf('='); eq >= 0) {
            value = a.mid(eq + 1);
            a = a.left(eq);
            inlineValue = true;
        }
        const auto& t = Table();
        // The name must fit in full, including its case; shortened names are not completed.
        auto d = std::find_if(t.begin(), t.end(), [&](const Def& x) { return a == QLatin1String(x.o.name); });
        if (d == t.end()) {
            error = QStringLiteral("unknown option --%1").arg(a);
            return false;
        }
        const bool takes = *d->o.value != 0;
        // The next argument is taken as the value whatever it starts with. Negative numbers need
        // this: "--motor-speed -500" would otherwise fail.
        if (takes && !inlineValue) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("--%1 needs a value (%2)").arg(a, QLatin1String(d->o.value));
                return false;
            }
            value = args[++i];
        } else if (!takes && inlineValue) {
            error = QStringLiteral("--%1 takes no value").arg(a);
            return false;
        }
        QString why;
        // The routine writes into c straight away, so for an option given twice the later value
        // wins in a plain field, while two states are both kept and run in order.
        if (!d->take(value, c, why)) {
            error = QStringLiteral("--%1 %2: %3").arg(a, value, why);
            return false;
        }
    }
    // Must follow the loop, as only now the final list of stations is known. A negative
    // alarmStation means that the option was not given. A station outside the list is refused here
    // instead of being given an alarm that no client could ask about.
    if (c.alarmStation >= 0 &&
        std::find(c.amp.stations.begin(), c.amp.stations.end(), c.alarmStation) == c.amp.stations.end()) {
        error = QStringLiteral("--alarm-station names a station not served");
        return false;
    }
    // Gives the caller a definite station in each case: the first one served, or 0 if the list is
    // empty.
    if (c.alarmStation < 0)
        c.alarmStation = c.amp.stations.empty() ? 0 : c.amp.stations.front();
    out = std::move(c);
    return true;
}

// Runs after the amplifier is built and before it serves, so that the first request already meets
// the states. Faults that only the amplifier can tell, such as an unknown parameter number, end up
// in error. States that ran before the fault stay in effect, so after false the amplifier should
// not be used.
bool ApplyStates(const StandaloneConfig& c, AmpSim& amp, QString& error) {
    try {
        for (int station : c.amp.stations) {
            // Keeps the order of the command line, so where two options set the same thing the
            // later one wins, for each station alike.
            for (const auto& s : c.states)
                s(amp, station);
            if (c.programDamaged) {
                // Comes after the states, so the sample replaces any program words. SampleProgram
                // changes the words alone, so what --program-flip or --program-write-refused has
                // set remains.
                Program(SampleProgram)(amp, station);
                // Has to follow the sample: its checksum must be stored first, since a word
                // changed before the summing would be included and the read would find no
                // mismatch.
                amp.DamageProgram(station, c.damageWord);
            }
        }
    } catch (const std::invalid_argument& e) {
        // Catches std::invalid_argument alone, the type ItemValue throws with a finished message.
        // Any other exception passes on to the caller.
        error = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

} // namespace sim
