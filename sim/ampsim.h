#pragma once
// The simulated amplifier: answers the link's frames on a pseudo-terminal
// from its own model (stations, data items, alarms), with faults that tests
// script per request and a log of everything it received.
#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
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
    Cut,         // only the first half of the reply
    Slow,        // `delayMs` between characters
    Late,        // `delayMs` before the reply
    Garbage,     // stray bytes after the reply
};

struct Fault {
    FaultKind kind = FaultKind::None;
    char letter = 'B';
    int delayMs = 0;
};

struct LogEntry {
    enum Kind { Frame, Eot } kind = Frame;
    QByteArray bytes; // whole frame as received (SOH to sum)
    int station = -1; // -1 without station characters
    QByteArray cmd;
    QByteArray data;
    bool sumOk = false;
    double time = 0; // monotonic seconds
};

// One data item: two format characters and the 24-bit raw value.
struct Item {
    char f1 = '1';
    char f2 = '0';
    quint32 raw = 0; // 24 bits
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
};

// The guard value that reset, start/stop and block-write commands carry.
inline constexpr char GuardValue[] = "1EA5";

// Station character of station n (0-9, then A-V), and back (-1 when invalid).
char StationChar(int n);
int StationNumber(char c);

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
    void ClearFaults();

    void SetItem(int station, int dataNo, Item it);
    bool GetItem(int station, int dataNo, Item& it) const;
    void SetParam(int station, int paraNo, Item it);
    bool GetParam(int station, int paraNo, Item& it) const;
    void SetAlarm(int station, int alarmNo); // 0 = none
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
    // Bytes sent unasked (line noise, a flood).
    void SendRaw(const QByteArray& bytes);

    std::vector<LogEntry> Log() const;
    void ClearLog();
    int FrameCount() const;
    int EotCount() const;
    // Blocks until `frames` frames were logged or `timeoutMs` passed.
    bool WaitFrames(int frames, int timeoutMs) const;
    // Blocks until every frame logged so far has been answered (or left
    // unanswered) in full, or `timeoutMs` passed.
    bool WaitIdle(int timeoutMs) const;

private:
    struct Station {
        std::map<int, Item> items;
        std::map<int, Item> params;
        int alarm = 0;
        char statusDigit = '0';
        char stopCause = '0';
        bool blockWrite = false;
        std::map<quint32, quint8> memory;
        quint32 signalWord = 0;
        quint32 inputWord = 0;
        int opEndAfter = -1; // reads of the status word left until the operation ends
        bool searchReady = true;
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
    std::vector<int> Axes() const;
    void Seed(int stationNo, Station& st);
    bool SeedFromDefinitions(int stationNo, Station& st);
    void SeedDevAssign(int stationNo, Station& st);
    void LoadBitPositions();
    void WritePaced(const QByteArray& bytes, int gapMs);
    void WaitUntil(double t) const;

    AmpOptions opt_;
    int master_ = -1;
    int slaveHold_ = -1;
    int wake_[2] = {-1, -1};
    QString slavePath_;
    std::thread thread_;

    mutable std::mutex mu_;
    mutable std::condition_variable cv_;
    std::map<int, Station> stations_;
    std::deque<Fault> faults_;
    std::vector<LogEntry> log_;
    int handled_ = 0; // frames whose answer is complete
    bool jStatus_ = false;
    int opEndBit_ = 10;

    // Receive state (server thread only).
    QByteArray partial_;
    bool inFrame_ = false;
    int afterEtx_ = -1;
    double frameStart_ = 0;
};

} // namespace sim
