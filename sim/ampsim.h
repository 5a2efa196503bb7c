#pragma once
// The simulated amplifier: answers the link's frames on a pseudo-terminal
// from its own model (stations, data items, alarms), with faults that tests
// script per request and a log of everything it received.
#include "sim/ampsim_closedloop.h"
#include "sim/ampsim_diag.h"
#include "sim/ampsim_gainsearch.h"
#include "sim/ampsim_monitor.h"
#include "sim/ampsim_prgtest.h"
#include "sim/ampsim_testop.h"
#include "sim/ampsim_tuning.h"
#include "sim/machinesim/servo_axis.h"
#include "sim/stallmeter.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace sim {

enum class FaultKind {
    None,
    Silence,     // no answer at all
    ErrorLetter, // short error reply with `letter`
    BadSum,      // the sum's last digit altered
    LowerSum,    // the sum written in lower case
    NoEtx,       // ETX replaced
    NoStx,       // STX replaced: the first character damaged
    Cut,         // only the first half of the reply
    Slow,        // `delayMs` between characters
    Late,        // `delayMs` before the reply
    Garbage,     // stray bytes after the reply
    Data,        // the reply's data replaced by `data` (a well-formed frame)
};

struct Fault {
    FaultKind kind = FaultKind::None;
    char letter = 'B';
    int delayMs = 0;
    QByteArray data{};
    // An answer late past the resend: held (with any answers of frames that
    // come in meanwhile, in order) until this many further frames have come
    // in, then sent with theirs, `gapMs` of the amplifier's clock apart. The
    // amplifier still answers every frame it took in, EOT or not. The kind
    // spoils the held answer as usual (Silence: none).
    int pastFrames = 0;
    int gapMs = 30;
};

struct LogEntry {
    enum Kind { Frame, Eot } kind = Frame;
    QByteArray bytes; // whole frame as received (SOH to sum)
    int station = -1; // -1 without station characters
    QByteArray cmd;
    QByteArray data;
    bool sumOk = false;
    double time = 0; // monotonic seconds
    // The program began this frame before the amplifier had sent its answer
    // to the frame before (with no EOT between): two exchanges at once.
    bool whileOwed = false;
};

// One data item: two format characters and the 24-bit raw value.
struct Item {
    char f1 = '1';
    char f2 = '0';
    quint32 raw = 0; // 24 bits
};

// Positioning-program memory: 126 words, the argument ranges the amplifier
// gives per opcode, its register counts, and faults tests set.
struct PrgMemory {
    quint32 words[126] = {};
    std::map<int, std::pair<qint32, qint32>> argRange; // opcode -> least, greatest
    int regR = 4, regD = 4;
    bool writeRefused = false;
    int flipAt = -1;      // the word at this address reads back with bit 0 turned over
    int failWriteAt = -1; // a write to this address is refused with "D"
};

// The point table: `count` points answered (the number reported may exceed
// the values held, which then read 0), the display type F1 of each column,
// the position's own F2 (its decimals digit), the status word asked before
// writing all, one cell that reads back one higher than stored, and one
// whose write is refused with "D" (a value the amplifier does not take).
struct PointTable {
    int count = 31;
    std::vector<std::array<quint32, 6>> raw;
    std::array<char, 6> f1{'1', '1', '1', '1', '1', '1'};
    char posF2 = '4';
    quint32 status = 0;
    int flipPoint = -1, flipCol = -1;
    int refusePoint = -1, refuseCol = -1; // column 1 to 6
    quint32& At(int point, int col); // grows the store
};

struct AmpOptions {
    int ampType = 1;
    bool stationMode = false;
    std::vector<int> stations{0}; // stations served (0..31); others stay silent
    int baud = 0;                 // >0: characters take the wire time of this rate
    int bitsPerChar = 11;         // start + 8 data + parity + stop
    int unitStation = 0;          // types 12 and 13: the station that answers for the unit
    // Station of each axis of the unit (index = axis, -1 = no axis there);
    // empty: the served stations other than the unit, in order.
    std::vector<int> axes;
    // A system folder: parameters start from its definition files (type,
    // variant and parameter flag select them) and the operation-end bit
    // comes from its "bitpos.dat"; empty: the generic seeds.
    QString sysFolder;
    int modelVariant = 0;
    int paraFlag = 0;
    // The software number the older types (1-3) report: 11 characters.
    QByteArray softwareNo = "SVA-0101-N0";
    // The amplifier's own clock (its motor, its sampling) runs this many
    // times faster than real time; tests speed it up.
    double timeScale = 1.0;
    // The amplifier's own clock in seconds, in place of the scaled real
    // time: a test's clock, so that the motor moves by the time the program
    // under test sees pass however slowly the machine runs. Called from the
    // simulator's thread and from the test's.
    std::function<double()> clock;
    // Every `faultEvery`-th request (0: none) gets `fault` in place of a
    // sound answer, after any fault pushed for it: line trouble that goes on.
    Fault fault{};
    int faultEvery = 0;
    // A file that gets every frame on the line as it passes, one a line: the
    // time its first character went on the line (seconds since the start),
    // its direction ("in" from the program,
    // "out" to it) and its characters, the control characters named
    // (<SOH>, <STX>, <ETX>, <EOT>). Empty: none is written.
    QString wireLog;
};

// One sample of the graph: the two analog channels and the four digital
// channels (bits 0 to 3).
struct GraphPoint {
    qint16 a1 = 0, a2 = 0;
    quint8 dig = 0;
};

// A sampling run of the graph: the set-up the client sent, the servo axis's
// samples taken around the trigger once started, and the read pointer of the
// upload. The period is (b + 1) + interval x (u + 1) control periods of
// 1/4.5 ms; the trigger position digit p puts (9 - p) x 10 % of the record
// before the trigger.
struct GraphSim {
    int channels = 10;              // analog channels offered
    std::vector<int> codes;         // channel code of each; past its end: 00-07, 80, 81, then the index
    int buffSize = 500;             // samples per record
    int unitStep = 0;               // u
    int basePeriod = 0;             // b
    int busyPolls = 0;              // status polls that answer busy at least (1 << 30: never done)
    QByteArray modelName = "SV10";  // four characters
    std::map<int, QByteArray> exponent; // scale exponent code by channel index
    // Sent by the client.
    QByteArray chSet = "FFFFFFFFFFFF";
    int interval = 0;
    QByteArray trigField = "00FF";
    bool trigAnalog = false;
    int trigLevel = 0;
    std::vector<QByteArray> zeroed;
    int starts = 0, stops = 0;
    // Sampling, from the start until the record is whole: status digit 2
    // (sampling before the trigger can be taken), 1 (waiting for it), 3
    // (sampling after it).
    bool armed = false;
    int phase = 0;
    int busyLeft = 0;
    long long armTick = 0, nextTick = 0;
    int periodTicks = 1;
    int pre = 0;                    // samples kept before the trigger
    std::deque<GraphPoint> taking; // the record being taken
    int prevTrig = 0;
    bool havePrev = false;
    // The last whole record, handed out sample by sample.
    int readPtr = 0;
    int sampleReads = 0;
    std::vector<qint16> a1, a2;
    std::vector<quint8> dig;
    int trigIndex = -1;  // its sample at which the trigger fell (-1: taken without one)
    double period = 0;   // its sampling period, ms
};

// The guard value that reset, start/stop and block-write commands carry.
inline constexpr char GuardValue[] = "1EA5";

// Station character of station n (0-9, then A-V), and back (-1 when invalid).
char StationChar(int n);
int StationNumber(char c);

// One entry of the amplifier's alarm history: the alarm number (0: the
// entry is empty and reads "FF"), the hours of operation at which it
// occurred and, on types 10 to 15, a detail code.
struct HistEntry {
    int alarm = 0;
    quint32 hours = 0;
    int detail = 0;
};

class AmpSim {
public:
    explicit AmpSim(AmpOptions o = {});
    ~AmpSim();
    AmpSim(const AmpSim&) = delete;
    AmpSim& operator=(const AmpSim&) = delete;

    // Opens the pty and starts serving; the slave path is valid on return.
    bool Start(QString* error = nullptr);
    void Stop();
    QString SlavePath() const { return slavePath_; }

    // Faults for the next requests, in order (one per frame received).
    void PushFault(Fault f, int times = 1);
    // Faults for the next requests addressed to `station` only; they come
    // before the faults of the whole line.
    void PushStationFault(int station, Fault f, int times = 1);
    // Drops the faults not yet met and the answers held late.
    void ClearFaults();

    void SetItem(int station, int dataNo, Item it);
    bool GetItem(int station, int dataNo, Item& it) const;
    void SetParam(int station, int paraNo, Item it);
    bool GetParam(int station, int paraNo, Item& it) const;
    // Whether the definition of the station's parameter (the system
    // folder's) allows the value of `it`; `range` gets the definition's
    // range. True for a parameter without a definition.
    bool ParamInRange(int station, int paraNo, const Item& it, QByteArray* range = nullptr) const;
    void SetAlarm(int station, int alarmNo); // 0 = none
    // Every station as the amplifier starts: what a client or a test left in
    // it (a test mode, parameters, alarms, memory, programs) is gone.
    void Fresh();
    // Operation status: the status digit ('0' = ready) and the stop cause
    // ('0' = none, '1'..'6').
    void SetOpStatus(int station, char statusDigit, char stopCause);
    void SetJStatus(bool on);                // answer "J"/"j" in place of "A"/"a"
    // Signal words: "12"/"80" answers the status word, whose operation-end
    // bit clears when an operation starts and sets after `reads` reads of it
    // (-1: never); "92"/"00" writes and "12"/"00" reads the input word.
    void SetSignalWord(int station, quint32 word);
    quint32 SignalWord(int station) const;
    quint32 InputWord(int station) const;
    void StartOperation(int station, int reads);
    int OpEndBit() const { return opEndBit_; }
    // "00"/"12": whether the amplifier is ready for a gain search.
    void SetSearchReady(int station, bool ready);
    // Memory of a served station, byte by byte from `address` (unwritten
    // bytes read 0). False, and nothing changes, for a station not served.
    bool SetMemory(int station, quint32 address, const QByteArray& bytes);
    QByteArray GetMemory(int station, quint32 address, int count) const;
    // Machine analyser: the test mode in force ("00"/"12" d4), whether a
    // start is allowed ("00"/"40"), bits or'ed into the input word, and
    // the analyser settings written with "AD" (-1 when never written).
    void SetAnaSide(int station, char testMode, bool startAllowed, quint32 readyBits);
    bool TestModeOn(int station) const;
    qint64 AnaSetting(int station, int dataNo) const;
    // The analyser's excitation status: poll `poll` (0-based count of
    // "2D"/"00" requests since the start, those that only wait out an
    // excitation's time not counted) answers `status` in place of the
    // model's; the motor code and encoder resolution of "02"/"10", "02"/"11";
    // whether the test-operation select brings the test-operation bit on.
    void SetAnaStatusAt(int station, int poll, int status);
    void SetAnaMotor(int station, const QByteArray& code6, quint32 resolution);
    void SetAnaSelectWorks(int station, bool works);
    // Monitor and alarm details (ampsim_monitor.cpp).
    void SetAlarm2(int station, int alarmNo); // second alarm of the older types
    void SetAlarmDetail(int station, AlarmDetail d);
    void SetMotorSpeed(int station, double rpm);
    void SetMoniRipple(int station, bool on);
    // Fixes item `index` at `raw` (a cumulative item: sets its count).
    void SetMoniValue(int station, int index, quint32 raw);
    void SetMoniExtra(int station, quint32 value);
    void SetMoniCount(int station, int count); // the item count answered; -1: the real one
    int MoniClears(int station) const;
    // Alarms (ampsim_monitor_alarm.cpp): an alarm that arises freezes the
    // monitor values the station shows at that moment ("0A" reads them
    // back). `SetAlarm` does the same; this is its name for the running
    // amplifier (the ampsim program raises one on request).
    void RaiseAlarm(int station, int alarmNo);
    std::vector<QByteArray> AlarmValues(int station) const; // the frozen replies
    // Input/output pins and functions (ampsim_monitor_io.cpp): fix a word
    // (word numbers from 1); -1 gives it back to the station's state.
    void SetPinWord(int station, bool output, int word, qint64 value);
    void SetFuncWord(int station, bool output, int word, qint64 value);
    void SetDualPin(int station, int mode);
    void SetIoCounts(int station, int in, int out); // -1: the real ones
    // The unit list (ampsim_monitor_unit.cpp): an axis's motor, names, and
    // the additional unit behind the unit (bit 16 of the axis map).
    void SetUnitInfo(int station, const UnitInfoState& u);
    void SetAdditionalUnit(bool present);
    // The number of parameters "16" answers (from the start: those the
    // definition file defines, or the 32 generic ones).
    void SetParamCount(int station, int count);
    // Device assignment: a write of parameter `paraNo` stores the value
    // with the bits of `xorMask` turned over (0: as sent); a write of
    // `failParaNo` is refused with "D" every time (-1: none).
    void SetParamWriteMangle(int station, int paraNo, quint32 xorMask);
    void SetParamWriteFail(int station, int failParaNo);
    // Parameters the amplifier reports after a block write ("13"), and
    // whether a block write is open.
    void SetReported(int station, std::vector<int> paraNos);
    bool InBlockWrite(int station) const;
    // The graph's sampling state of a station (tests set it up and look).
    GraphSim Graph(int station) const;
    void SetGraph(int station, const GraphSim& g);
    // Test operation (ampsim_testop.cpp): the amplifier's inputs, its
    // limits and answers, the mode it is in, and the motor it moves.
    void SetTestInput(int station, quint32 word);
    // The input word becomes `word` by itself after `reads` further reads of
    // it (a machine that answers the program's wait).
    void SetTestInputAfter(int station, quint32 word, int reads);
    // Holds the ready word of program operation off (a machine not ready).
    void SetNotReady(int station, bool hold);
    void SetTestLimits(int station, int maxSpeed, qint32 maxAccTime);
    void SetConfirm(int station, char c);
    void SetPermitReads(int station, int reads);
    void SetTestMode(int station, char mode);
    void SetStrokeEnds(int station, double fwd, double rev);
    void SetStrokeWord(int station, int word); // -1: from the position
    // The stroke-end inputs: an active stroke end clears its bit (1 forward,
    // 2 reverse) in the stroke-end word and, on type 14, in the input word
    // the analyser checks; none active gives both back.
    void SetStrokeEndActive(int station, bool fwd, bool rev);
    void SetGear(int station, qint16 num, qint16 den);
    void SetAlarmOnMode(int station, int alarmNo); // raised when a mode is selected
    // What the PC's test pages would send: the forced signal word ("A1"),
    // the speed and acceleration time ("A0").
    void SetTestSignal(int station, quint32 word);
    // The special output pin setting the forced-output window reads (0/1).
    void SetSpecialPin(int station, int value);
    // Step feed: the limit the amplifier reports, and a remaining feed in
    // tenths of a step that stands in for the motor's.
    void SetFeedMax(int station, int max);
    void SetFeedLeft(int station, qint32 tenths);
    void SetLoadValue(int station, int value);
    // The same word to several stations at one instant of the amplifier's
    // clock, however long stepping the machines to it takes.
    void SetTestSignals(const std::vector<int>& stations, quint32 word);
    void SetTestSpeed(int station, int speed, qint64 accTime);
    TestOp TestState(int station); // advanced to now
    // Alarm history (ampsim_alarmhis.cpp): its entries, newest first, and
    // how often it was cleared.
    void SetHistory(int station, std::vector<HistEntry> h);
    std::vector<HistEntry> History(int station) const;
    // Diagnosis values (ampsim_diag.cpp). Reasons why the motor does not
    // turn: fixed codes (newer types) or entries of text items (older
    // types) in place of those of the station's state; nullopt gives them
    // back to the state.
    void SetReasonCodes(int station, std::optional<std::vector<QByteArray>> codes);
    void SetReasonItems(int station, std::optional<std::vector<std::vector<QByteArray>>> entries);
    // Power-on counters (the hours fixed, not counting on).
    void SetPowerOn(int station, quint32 count, quint32 hours);
    // The six load-inertia words fixed; nullopt: the estimate again.
    void SetInertiaWords(int station, std::optional<std::array<quint16, 6>> words);
    // Absolute encoder: absolute position at the motor position 0 and at
    // the home position setting, pulses.
    void SetEncoder(int station, qint64 base, qint64 home);
    // Analog input: the stray voltage at the input, the stored offset (mV)
    // and how long an adjustment takes.
    void SetAnalogInput(int station, int strayMv, int offsetMv, double adjustSeconds);
    void SetAmpName(int station, const QByteArray& fourChars);
    DiagState Diag(int station); // brought up to now

    // Positioning-program memory of a served station (tests read and set it).
    PrgMemory Program(int station) const;
    void SetProgram(int station, const PrgMemory& m);
    // Damage from outside: bit 0 of the stored word at `address` turns over
    // (a program then no longer matches its checksum).
    void DamageProgram(int station, int address);
    // Program test run and indirect registers (ampsim_prgtest.cpp): the
    // class the identification reports ("A1", "A0" or another), the
    // amplifier's own input status, bits added to the status word, the
    // state tests look at, and the registers.
    void SetPrgIdClass(int station, const QByteArray& cls);
    void SetPrgInputStatus(int station, quint32 word);
    void SetPrgStatusExtra(int station, quint32 bits);
    PrgTestSim PrgTest(int station); // advanced to now
    void SetPrgTest(int station, const PrgTestSim& t);
    // Point table of a served station (ampsim_pointtbl.cpp).
    PointTable Points(int station) const;
    void SetPoints(int station, const PointTable& t);
    // Tuning items (ampsim_tuning.cpp): the machine a station drives (its
    // load inertia ratio is what auto-tuning mode 1 estimates) and the
    // tuning items with their ranges.
    void SetMachine(int station, const machinesim::TwoInertia& m);
    TunItems TuningItems() const;

    // Gain search (ampsim_gainsearch.cpp): how long a started trial answers
    // busy, the trials run so far, an alarm the station raises when a
    // request of command `cmd` whose data starts with `dataPrefix` arrives
    // (the reply to it already tells of it), and the servo-on signal of the
    // output word "12"/"20".
    void SetTrialBusyPolls(int station, int polls);
    GainTrials Trials(int station) const;
    void AlarmOnRequest(int station, const QByteArray& cmd, const QByteArray& dataPrefix,
                        int alarmNo);
    void SetServoOn(int station, bool on);

    // Fully-closed loop (ampsim_closedloop.cpp, types 10 and 11): a monitor
    // item's value, a direct value, the load encoder's identifier, its alarm
    // and whether the load side closes the loop; the state as it stands.
    void SetFcMonitor(int station, int dataNo, quint32 value);
    void SetFcDirect(int station, int dataNo, quint32 value);
    void SetFcEncoder(int station, const QByteArray& id, bool alarm, bool loadSide);
    FcState Fc(int station) const;

    // Bytes sent unasked (line noise, a flood).
    void SendRaw(const QByteArray& bytes);

    std::vector<LogEntry> Log() const;
    void ClearLog();
    // Called on the simulator's thread with each frame as it is logged,
    // before it is answered (an empty function: none).
    void SetFrameHook(std::function<void(const LogEntry&)> hook);
    int FrameCount() const;
    int EotCount() const;
    // Blocks until `frames` frames were logged or `timeoutMs` passed.
    bool WaitFrames(int frames, int timeoutMs) const;
    // Blocks until every frame logged so far has been answered (or left
    // unanswered) in full, or `timeoutMs` passed.
    bool WaitIdle(int timeoutMs) const;
    // Real seconds so far that requests waited unread on the line or were
    // being answered, the amplifier's deliberate delays left out (see
    // StallMeter, which `program` tells what the program's side of the line
    // shows). A test clock does not count them. `at` gets the real time the
    // total counts up to.
    double Stalled(const StallMeter::ProgramSide& program = {}, double* at = nullptr);

private:
    struct Station {
        std::map<int, Item> items;
        std::map<int, Item> params;
        std::map<int, QByteArray> paramRange; // the definition's range ("1-1000", "0000-040Fh")
        int paraCount = 0; // parameters the amplifier reports: those its list defines
        std::map<int, quint32> writeMangle; // parameter -> bits a write turns over
        int writeFailAt = -1;               // parameter whose write is refused
        int alarm = 0;
        char statusDigit = '0';
        char stopCause = '0';
        bool blockWrite = false;
        std::map<quint32, quint8> memory;
        quint32 signalWord = 0;
        quint32 inputWord = 0;
        int opEndAfter = -1; // reads of the status word left until the operation ends
        bool searchReady = true;
        // Machine analyser (ampsim_analyser.cpp); the test mode itself is
        // the one of test operation (top).
        quint32 readyBits = 0;     // or'ed into the input word "12"/"00" answers (type 14: the stroke-end inputs)
        std::map<int, quint32> anaSettings; // "AD" values by data number
        int excBusy = 0;           // "2D"/"00" polls left that answer busy at least
        double excEnd = -1;        // the amplifier's clock when the excitation ends
        std::vector<qint16> anaTorque, anaSpeed; // the last excitation's samples
        int anaPolls = 0;                  // "2D"/"00" polls counted so far
        std::map<int, int> anaForced;      // poll number -> status answered in its place
        bool anaSelectOff = false;         // the test-operation bit never comes on
        QByteArray anaMotor = "A10B20";    // motor type code "02"/"10" answers
        quint32 anaResolution = 131072;    // encoder resolution "02"/"11" answers
        int alarm2 = 0;
        AlarmDetail detail;
        size_t cursor1 = 0, cursor2 = 0;
        MoniState moni;
        std::vector<QByteArray> alarmValues; // monitor replies frozen at the last alarm
        IoState io;
        UnitInfoState unitInfo;
        std::vector<int> reported;
        GraphSim graph;
        TestOp top;
        PrgMemory prg;
        PrgTestSim prgt;
        std::vector<HistEntry> history;
        PointTable ptb;
        DiagState diag;
        GainTrials trials;
        bool servoOn = true;
        struct AlarmTrigger {
            QByteArray cmd, prefix;
            int alarm;
        };
        std::vector<AlarmTrigger> alarmOn;
        TunStation tun;
        FcState fc; // fully-closed loop
        // The motor and machine the test operation moves (ampsim_graph.cpp).
        machinesim::ServoAxis axis;
        double axisCmd = 0; // its speed command at the machine time, r/min
    };
    struct Reply {
        char status = 'A';
        QByteArray data;
    };

    int CountLocked(LogEntry::Kind kind) const; // mu_ held
    void Serve();
    void Feed(const char* bytes, int n, double now);
    void HandleFrame(const QByteArray& frame, double firstByteTime);
    Reply Dispatch(Station& st, const QByteArray& cmd, const QByteArray& data);
    Reply ReadItem(Station& st, const QByteArray& data);
    Reply WriteItem(Station& st, const QByteArray& data);
    Reply ReadParam(Station& st, const QByteArray& data);
    Reply WriteParam(Station& st, const QByteArray& data);
    Reply ParamCount(Station& st, const QByteArray& data);
    Reply OpStatus(Station& st, const QByteArray& data);
    Reply AlarmRead(Station& st, const QByteArray& data);
    Reply AlarmReset(Station& st, const QByteArray& data);
    Reply BlockWrite(Station& st, const QByteArray& data);
    Reply Reported(Station& st, const QByteArray& data);
    Reply MemRead(Station& st, const QByteArray& data);
    Reply MemWrite(Station& st, const QByteArray& data);
    Reply Identify(Station& st, const QByteArray& data);
    Reply UnitInfo(Station& st, const QByteArray& data);
    Reply Status00(Station& st, const QByteArray& data);
    Reply SignalRead(Station& st, const QByteArray& data);
    Reply SignalWrite(Station& st, const QByteArray& data);
    Reply AnaIdentify(Station& st, const QByteArray& data);
    Reply TestEntryCmd(Station& st, const QByteArray& data);
    Reply AnaSettingCmd(Station& st, const QByteArray& data);
    Reply AnaStatusCmd(Station& st, const QByteArray& data);
    Reply AnaSampleCmd(Station& st, const QByteArray& data);
    Reply MotorInfo(Station& st, const QByteArray& data);
    Reply AlarmMore(Station& st, const QByteArray& data);
    Reply ParamErrItem(Station& st, const QByteArray& data);
    Reply ParamErrItem2(Station& st, const QByteArray& data);
    Reply MoniRead(Station& st, const QByteArray& data);
    Reply MoniClear(Station& st, const QByteArray& data);
    Reply AlarmValueRead(Station& st, const QByteArray& data);
    Reply IoRead(Station& st, const QByteArray& data);
    Reply FuncRead(Station& st, const QByteArray& data);
    Reply UnitListRead(Station& st, const QByteArray& data);
    void AlarmRaise(Station& st, int alarmNo); // mu_ held
    void MoniAdvance(Station& st);             // mu_ held
    double MotorRpm(Station& st);              // mu_ held
    OutState Outputs(Station& st);             // mu_ held
    int StationOf(const Station& st) const;    // mu_ held
    bool UnitStation(const Station& st) const;
    Reply GraphRead(Station& st, const QByteArray& data);
    Reply GraphWrite(Station& st, const QByteArray& data);
    Reply GraphZero(Station& st, const QByteArray& data);
    Reply GraphSample(Station& st, const QByteArray& data);
    Reply GraphExponent(Station& st, const QByteArray& data);
    // The servo axes of every station stepped, control period by control
    // period, to the amplifier's clock, and their graphs sampled.
    void MachineAdvance();
    void GraphTick(Station& st);
    double AmpClock() const; // the amplifier's own clock, s
    Reply TestModeCmd(Station& st, const QByteArray& data);
    Reply TestValueCmd(Station& st, const QByteArray& data);
    Reply TestSignalCmd(Station& st, const QByteArray& data);
    Reply TestReadCmd(Station& st, const QByteArray& data);
    Reply TestOutputCmd(Station& st, const QByteArray& data);
    void StepFeedSignal(Station& st, quint32 old, quint32 w);
    void TestAdvance(Station& st);
    void TestStep(Station& st, double now); // the test operation's motor to `now`
    void TestSeed(Station& st);
    Reply HistRead(Station& st, const QByteArray& data);
    Reply HistClear(Station& st, const QByteArray& data);
    void HistRecord(Station& st, int alarmNo); // an alarm that arises, newest first
    Reply PrgRead(Station& st, const QByteArray& data);
    Reply PrgWrite(Station& st, const QByteArray& data);
    Reply PrgArgMin(Station& st, const QByteArray& data);
    Reply PrgArgMax(Station& st, const QByteArray& data);
    Reply PrgWriteStatus(Station& st, const QByteArray& data);
    Reply PrgRegCount(Station& st, const QByteArray& data);
    Reply PtbCmd(Station& st, const QByteArray& cmd, const QByteArray& data);
    // Program test run, running step and registers (ampsim_prgtest.cpp):
    // false when `cmd`/`data` is not one of them.
    bool PrgTestDispatch(Station& st, const QByteArray& cmd, const QByteArray& data, Reply& out);
    void PrgTestAdvance(Station& st);
    void PrgStepBegin(Station& st, double at);
    Reply RegCmd(Station& st, const QByteArray& cmd, const QByteArray& data);
    // Diagnosis requests (ampsim_diag.cpp): false when `cmd` is not one of them.
    bool DiagDispatch(Station& st, const QByteArray& cmd, const QByteArray& data, Reply& out);
    // A memory cell the diagnosis model holds as a 16-bit word (the older
    // types' offset); false for any other address.
    bool DiagCell(Station& st, quint32 address, quint32& word);
    void DiagAdvance(Station& st);
    // The motor of test operation has moved: the load-inertia estimate
    // sees its speed change.
    void DiagMotorMoved(Station& st);
    std::vector<QByteArray> ReasonCodesOf(Station& st);
    std::vector<std::vector<QByteArray>> ReasonItemsOf(Station& st);
    Reply ReasonRead(Station& st, const QByteArray& data);
    Reply ReasonItem(Station& st, const QByteArray& data);
    Reply PowerOnRead(Station& st, const QByteArray& data);
    quint32 OperatingHours(const Station& st) const; // the power-on counter's hours
    Reply InertiaRead(Station& st, const QByteArray& data);
    Reply EncoderRead(Station& st, const QByteArray& data);
    Reply EncoderText(Station& st, const QByteArray& data);
    Reply ScaleRead(Station& st, const QByteArray& data);
    Reply EncoderMoni(Station& st, const QByteArray& data);
    Reply OffsetRead(Station& st, const QByteArray& data);
    Reply OffsetStart(Station& st, const QByteArray& data);
    Reply IdentRead(Station& st, const QByteArray& data);
    Reply NameRead(Station& st, const QByteArray& data);
    Reply NameWrite(Station& st, const QByteArray& data);
    Reply PtbCount(Station& st, const QByteArray& data);
    Reply PtbStatus(Station& st, const QByteArray& data);
    Reply PtbRead(Station& st, const QByteArray& cmd, const QByteArray& data);
    Reply PtbWrite(Station& st, const QByteArray& cmd, const QByteArray& data);
    Reply TrialCmd(Station& st, const QByteArray& data);
    Reply TrialRead(Station& st, const QByteArray& data);
    Reply EncoderOrIdentify(Station& st, const QByteArray& data);
    void RunTrialNow(Station& st);
    void FcSeed(Station& st);
    bool FcDispatch(Station& st, const QByteArray& cmd, const QByteArray& data, Reply& out);
    void CheckAlarmTriggers(Station& st, const QByteArray& cmd, const QByteArray& data);
    void TunSeed(int stationNo, Station& st);
    char TunCheckWrite(Station& st, const QByteArray& data);
    void TunBeforeRead(Station& st, const QByteArray& data);
    std::vector<int> Axes() const;
    void Seed(int stationNo, Station& st);
    bool SeedFromDefinitions(int stationNo, Station& st);
    void SeedDevAssign(int stationNo, Station& st);
    void LoadBitPositions();
    void LoadTestBits();
    void WritePaced(const QByteArray& bytes, int gapMs);
    void WaitUntil(double t);
    void WireLog(double at, const char* direction, const QByteArray& frame);

    AmpOptions opt_;
    int master_ = -1;
    int slaveHold_ = -1;
    int wake_[2] = {-1, -1};
    QString slavePath_;
    std::thread thread_;
    std::mutex wireMu_;
    std::FILE* wire_ = nullptr; // opt_.wireLog while serving
    double wire0_ = 0;          // real time of its start, s

    mutable std::mutex mu_;
    mutable std::condition_variable cv_;
    std::map<int, Station> stations_;
    std::deque<Fault> faults_;
    std::map<int, std::deque<Fault>> stationFaults_;
    long long requests_ = 0; // frames received, for the faults of every n-th
    std::vector<LogEntry> log_;
    std::function<void(const LogEntry&)> frameHook_; // mu_
    int handled_ = 0; // frames whose answer is complete
    StallMeter stall_;
    bool jStatus_ = false;
    bool additionalUnit_ = false;
    int opEndBit_ = 10;
    TunItems tunItems_;
    std::array<int, 5> testBits_{0, 4, 5, 10, 11}; // LoadTestBits
    int readyBit_ = 2;                              // field 6: ready for the next line
    double real0_ = 0;          // real time at construction, s
    double pinned_ = -1;        // the amplifier's clock held at one instant, -1: running
    double machT_ = -1;         // machine time (amplifier's clock) the axes have reached
    long long machTick_ = 0;    // control periods stepped so far
    long long lineTrigTick_ = -1; // when the last own trigger of any axis fell

    // Answers held by a fault late past the resend, in the order of their
    // frames, each with the further frames it still waits for.
    struct HeldAnswer {
        QByteArray out; // empty: the frame goes unanswered
        int framesLeft = 0;
        int gapMs = 0;
        int slowMs = 0;
    };
    std::deque<HeldAnswer> held_;
    // Sends `out`, the answer to a frame whose last byte was on the wire at
    // `arrivedAt`, or holds it behind a late one.
    void Answer(const QByteArray& out, const Fault& fault, double arrivedAt);
    void WaitAmpClock(double seconds); // on purpose, on the amplifier's clock

    // Before an answer goes out: has the program begun another frame?
    // Bytes waiting on the line are taken in for the frames after this one.
    bool Overtaken();

    // Receive state (server thread only).
    QByteArray partial_;
    const char* feedRest_ = nullptr; // the bytes after the frame in hand
    int feedRestLen_ = 0;
    QByteArray early_;       // taken off the line before their turn
    bool overtaken_ = false; // the next frame came before an answer went
    bool inFrame_ = false;
    int afterEtx_ = -1;
    double frameStart_ = 0;
};

} // namespace sim
