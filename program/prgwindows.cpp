/*
 * Keeps the state of the program editors in memory and hands out the window host in use. Calls
 * through PrgWin() reach the host given to SetPrgWin, or a static in-memory one while none is
 * installed. An index outside the editor array changes nothing and reads as closed, unchecked or
 * empty.
 */
#include "program/prgwindows.h"

#include "program/prgstate.h"

namespace ssprog {

bool PrgWinMemory::IsOpen(int p) const {
    return Valid(p) && ed[p].open;
}

void PrgWinMemory::Open(int p) {
    if (!Valid(p) || ed[p].open)
        return;
    ed[p].open = true;
    ed[p].checkOn = false;
    // An index from PrgCount up takes no text from PrgStore, so its editor opens empty.
    ed[p].text = p < PrgCount ? Prg().PrgStore[p].CommText : QString();
}

void PrgWinMemory::ErrListClear(int p) {
    if (Valid(p))
        ed[p].errList.clear();
}

void PrgWinMemory::ErrListAdd(int p, const QString& entry) {
    if (Valid(p))
        ed[p].errList.append(entry);
}

bool PrgWinMemory::CheckEnabled(int p) const {
    return Valid(p) && ed[p].open && ed[p].checkOn;
}

void PrgWinMemory::SetCheckEnabled(int p, bool on) {
    if (Valid(p))
        ed[p].checkOn = on;
}

QString PrgWinMemory::Text(int p) const {
    return Valid(p) ? ed[p].text : QString();
}

void PrgWinMemory::SetText(int p, const QString& text) {
    if (Valid(p))
        ed[p].text = text;
}

void PrgWinMemory::ErrListShow(int p) {
    if (Valid(p))
        ++ed[p].errShown;
}

namespace {
PrgWinMemory& Fallback() {
    static PrgWinMemory m;
    return m;
}
PrgWinHost* g_host = nullptr;
} // namespace

PrgWinHost& PrgWin() {
    return g_host ? *g_host : Fallback();
}

PrgWinHost* PrgWinInstalled() {
    return g_host;
}

void SetPrgWin(PrgWinHost* h) {
    g_host = h;
}

} // namespace ssprog
