#pragma once
// The positioning-program language: the command table, the line checker
// that turns one line into a 32-bit step word, and the compiler of one
// program. Faults go to the program's error list, never to a message box.
//
// Step word: opcode in bits 31..24; a plain argument as a 24-bit two's
// complement number in bits 23..0; with bit 31 set, bits 23..0 hold a
// register reference (Rn = n, Dn = 256 + n). 0 marks an empty slot.
#include "program/prgstate.h"

#include <QString>

namespace ssprog {

// Builds the command table with its default argument ranges.
void CmdTblInit();
// The first record whose keyword is `keyword`, or -1.
int CmdFind(const QString& keyword);

// Starts the checker for program p (0..15) and empties its error list when
// its editor is open.
void ChkStateInit(int p);
// Checks and compiles one line (without its line end) of program p; the
// step word, or 0 after an error entry.
quint32 PrgLineChk(int p, const QString& line);
// Compiles the working text of program p into its working words; on success
// ends it with STOP and commits it. -1 success, 0 failure.
int PrgCompile(int p);
// Adds the entry for message `number` at the current line to program p's
// error list and marks the program failed.
void PrgErrAdd(int p, const QString& number);

// Committed steps of program p up to and including its first STOP.
int PrgStepCount(int p);
// Committed steps of all programs as they take the amplifier's memory.
int PrgStepTotal();

// True when no character of the text sorts above the blank.
bool IsBlank(const QString& text);
// The keyword of a program line: its leading letters, upper-cased.
QString LineKeyword(const QString& line);
// Upper-case hexadecimal, zero-filled, cut to its rightmost n digits.
QString HexFix(qint64 value, int n);

// Message numbers of the checker.
namespace PrgErr {
inline const QString Syntax = QStringLiteral("9421");
inline const QString EmptyArg = QStringLiteral("9422");
inline const QString StopArg = QStringLiteral("9423");
inline const QString NoOpen = QStringLiteral("9424");
inline const QString NoClose = QStringLiteral("9425");
inline const QString RegNo = QStringLiteral("9426");
inline const QString Full = QStringLiteral("9427");
inline const QString RegForm = QStringLiteral("9428");
inline const QString AfterStop = QStringLiteral("9429");
inline const QString ZrtArg = QStringLiteral("9430");
inline const QString NoSpn = QStringLiteral("9431");
inline const QString NoAcc = QStringLiteral("9432");
inline const QString TimesFirst = QStringLiteral("9433");
inline const QString NextArg = QStringLiteral("9434");
inline const QString ForNest = QStringLiteral("9435");
inline const QString NextNoFor = QStringLiteral("9436");
inline const QString ForNoNext = QStringLiteral("9437");
inline const QString LposArg = QStringLiteral("9439");
inline const QString ItpOrder = QStringLiteral("9440");
inline const QString TripiOrder = QStringLiteral("9441");
inline const QString Range = QStringLiteral("9442");
} // namespace PrgErr

} // namespace ssprog
