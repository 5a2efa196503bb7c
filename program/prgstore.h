#pragma once
// The store of the 16 programs (committed and working copies), the program
// file "*.pgf" and the questions asked before closing and writing.
//
// A program file holds the texts of programs 1 to 16 one after another,
// every line ending with CR LF; a line whose keyword is STOP ends a program.
#include "program/prgstate.h"

#include <QString>

#include <functional>
#include <optional>

namespace ssprog {

void PrgStopAdd(int p);
void PrgCommit(int p);
void PrgClear();
void PrgTextCollect();
int PrgDirtyChk();
// Before the program data window closes: 7 nothing to save, 6 saved,
// 0 close without saving, 2 stay open; other answers of "9400" unchanged.
int PrgSaveAsk();
int PrgWriteAsk();
void PgfFileOpen();
// True when the file was written (a failure has shown "0012").
bool PgfFileSave();

// The Save As dialog of the program file: the chosen path, "" when the
// name was left empty, nothing on Cancel. Tests install their own.
using PgfSaveDialogFn = std::function<std::optional<QString>()>;
void SetPgfSaveDialog(PgfSaveDialogFn fn); // empty: the standard dialog

} // namespace ssprog
