#pragma once
// Shared state of the positioning programs: the command table, the line
// checker's state and the store of the 16 programs. One instance for the
// whole run (`Prg()`); `Reset` is for tests.
#include <QString>

#include <array>
#include <vector>

namespace ssprog {

constexpr int PrgCount = 16;  // programs 1 to 16, index 0 to 15
constexpr int PrgSlots = 120; // step slots of one program, and of the memory
constexpr quint32 StopWord = 0x01000000;
constexpr quint32 RegFlag = 0x80000000; // argument is a register reference
extern const QString CrLf;

// One keyword of the language.
struct PrgCmdRec {
    quint32 Code = 0; // opcode in bits 31..24
    QString Keyword;
    int HasArg = 0; // -1: one argument in parentheses
    qint32 ArgMin = 0;
    qint32 ArgMax = 0;
    int RegOk = 0; // -1: the argument may be Rn or Dn
};

// State of the line checker, shared by the lines of one program.
struct ChkStateRec {
    int ChkLineNo = 0;
    int ChkOk = -1;
    int ChkAbort = 0;
    int StopSeen = 0, SpnSeen = 0, StaSeen = 0, StbSeen = 0;
    int CmdSeen = 0, MovSeen = 0, MoviSeen = 0, SyncSeen = 0;
    int ForDepth = 0;
    int ForLine = 0;
    int UseForLine = 0;
    int ForNested = 0;
    // A numeric argument did not fit 32 bits while the range check was off;
    // the caller decides how to refuse it.
    bool NumTooBig = false;
};

using StepWords = std::array<quint32, PrgSlots>;

struct PrgRec {
    int StartAdr = 0;
    QString CommText;
    StepWords CommWord{};
    QString WorkText;
    StepWords WorkWord{};
};

struct PrgModState {
    std::vector<PrgCmdRec> PrgCmdTbl;
    ChkStateRec ChkState;
    int PrgRangeChk = 0; // -1 while an editor check or a write compiles
    std::array<PrgRec, PrgCount> PrgStore{};
    int PrgDirty = 0;
    std::array<int, 2> PrgRefreshReq{};
    QString PgfPath;
    std::array<int, 7> PrnColX{};
    int PrgEditCur = 0;

    void Reset() { *this = PrgModState(); }
};
PrgModState& Prg();

} // namespace ssprog
