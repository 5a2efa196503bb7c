/*
 * Checks the choices of the system setting window, closes the other windows, replaces the settings
 * files and runs the start-up again. SysSave drives it: Plan turns the form's choices into a
 * SavePlan without changing anything, CloseOthers unloads the windows, and Write builds whole file
 * images for SettingsSave. Failures travel as RunError up to SysSave, which has SettingsErrorShow
 * report them. During Plan and Write sslink::Sys() still describes the old settings, and parts of
 * the file layout are chosen from it.
 */
#include "mainwin/syssave.h"

#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "link/settings.h"
#include "link/startup.h"
#include "mainwin/caption.h"
#include "mainwin/mainhooks.h"
#include "mainwin/stachange.h"
#include "mainwin/sysset.h"
#include "platform/msgbox.h"
#include "platform/serialport.h"
#include "platform/windows.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRadioButton>

#include <algorithm>

namespace mainwin {

namespace {

using sslink::RunError;

// The settings files are a few short lines; anything longer is not one.
constexpr qint64 kSettingsMax = 4096;
constexpr int kSysfixSize = 6 * sslink::SysfixRecLen;
constexpr int kStafixLineLen = 17;

// Pads but does not cut: 7 gives "07", while 100 would stay three characters and run past a
// two-byte slot.
QByteArray TwoDigits(int v) {
    return QByteArray::number(v).rightJustified(2, '0');
}

bool IsStationType(int t) {
    return t >= 10 && t <= 15;
}

// What the save writes, worked out whole before anything is closed or
// written.
struct SavePlan {
    int type = 0;
    int variant = 0;
    int baudRec = 0;
    int port = 0;
    int classVal = 0;
    int staMode = 0; // record 5 as it will stand
    bool writeStaMode = false;
    bool writeStafix = false;
    QByteArray unitStation; // two digits when line 2 is written
};

// The position is checked against the size of the table, not the list's own count, because Plan
// uses it as a table index. Nothing chosen (-1) throws too.
int CheckedIndex(const QComboBox* c, int size, const char* what) {
    const int i = c->currentIndex();
    if (i < 0 || i >= size)
        throw RunError(sslink::ErrSubscript, QStringLiteral("No %1 chosen").arg(what));
    return i;
}

void CheckSize(const QString& name, qint64 minSize) {
    const QFileInfo fi(sslink::Link().SysPath + name);
    if (!fi.isFile())
        throw RunError(sslink::ErrFileNotFound, QStringLiteral("File not found: %1").arg(name));
    if (fi.size() < minSize)
        throw RunError(sslink::ErrPastEnd, QStringLiteral("%1 is too short").arg(name));
}

SavePlan Plan(const sysset_frm& f) {
    const sslink::SysState& s = sslink::Sys();
    SavePlan p;
    const int kind = CheckedIndex(f.Combo1[0], f.KindTbl.size(), "kind");
    p.type = f.KindTbl[kind].type;
    p.variant = f.KindTbl[kind].variant;
    // Baud rate and port by their position in the list: two names may read
    // alike in their first characters ("COM1" and "COM10").
    p.baudRec = CheckedIndex(f.Combo1[1], f.BaudTbl.size(), "baud rate") + 1;
    // No 1 is added here: entry 3 is port 3, while baud entry 3 is record 4.
    p.port = CheckedIndex(f.Combo1[2], f.PortTbl.size(), "port");
    p.classVal = f.ClassVal;

    CheckSize(QStringLiteral("sysfix.dat"), kSysfixSize);
    // The running type, not the newly chosen kind, decides whether the mode comes from the
    // buttons. Otherwise record 5 is left alone, and its present value is read because Write needs
    // it to pick the station.
    p.writeStaMode = IsStationType(s.AmpType);
    if (p.writeStaMode) {
        if (!f.Option2[0]->isChecked() && !f.Option2[1]->isChecked())
            throw RunError(sslink::ErrSubscript, QStringLiteral("No station mode chosen"));
        p.staMode = f.Option2[1]->isChecked() ? 1 : 0;
    } else {
        p.staMode = sslink::ReadSysfix(sslink::Link().SysPath).StaNoMode;
    }

    p.writeStafix = IsStationType(p.type);
    if (p.writeStafix) {
        qint64 need = sslink::StafixLine1Len;
        if (s.AmpType == 12) {
            const int u = f.Combo1[3]->currentIndex();
            if (u < 0)
                throw RunError(sslink::ErrSubscript, QStringLiteral("No unit station chosen"));
            const int n = sslink::RoundInt(sslink::Val(f.Combo1[3]->itemText(u).toLatin1()));
            if (n < 0 || n > 99)
                throw RunError(sslink::ErrOverflow, QStringLiteral("Unit station out of range"));
            p.unitStation = TwoDigits(n);
            need += 2;
        }
        CheckSize(QStringLiteral("stafix.dat"), need);
    }
    return p;
}

// Closes every loaded window except the kept ones. False, after "9615"
// naming it by its caption, when a window refuses to close (or windows keep opening
// others).
bool CloseOthers() {
    const QStringList& kept = SysSaveKeptWindows();
    // Bounds the closes when windows keep opening others: with 10 windows open, 104 closes are
    // allowed and the 105th attempt counts as a refusal.
    int budget = 4 * platform::WindowCount() + 64;
    for (int i = 0; i < platform::WindowCount();) {
        const QString name = platform::WindowNameAt(i);
        if (kept.contains(name)) {
            ++i;
            continue;
        }
        if (--budget < 0 || !platform::WindowUnload(platform::WindowAt(i))) {
            sslink::MsgShow("9615", WindowNamed(name), 48);
            return false;
        }
    }
    return true;
}

void Write(const SavePlan& p) {
    sslink::SysState& s = sslink::Sys();
    std::vector<ValueWrite> sys;
    // Record n starts n - 1 record lengths into the file, so record 3 begins at 2 * SysfixRecLen.
    auto rec = [&](int n, int v) {
        sys.push_back({qint64(n - 1) * sslink::SysfixRecLen, TwoDigits(v)});
    };
    rec(1, p.type);
    rec(2, p.baudRec);
    rec(3, p.port);
    rec(4, p.type == 10 || p.type == 11 ? p.classVal : 0);
    if (p.writeStaMode)
        rec(5, p.staMode);
    rec(6, p.variant);
    std::vector<platform::SaveItem> files = {
        ValuesWritten(QStringLiteral("sysfix.dat"), kSysfixSize, sys)};

    int staLineNo = s.StaLineNo;
    QByteArray stafixLine = s.StafixLine;
    if (p.writeStafix) {
        // A single-station type without station characters talks to station 0.
        const bool zero = (p.type == 10 || p.type == 14 || p.type == 15) && p.staMode == 0;
        // Type 10 with mode 0 gives "00" and station 0; type 11 with StaLineNo 5 gives "05" and
        // the station stays 5.
        const QByteArray station = zero ? QByteArray("00") : TwoDigits(s.StaLineNo);
        staLineNo = station.toInt();
        // The slot's column follows the running type, not p.type, and the rest of the line comes
        // from memory, not from the file.
        stafixLine = StafixLineWith(s.StafixLine, s.AmpType, station);
        std::vector<ValueWrite> sta = {{0, stafixLine}};
        qint64 need = sslink::StafixLine1Len;
        if (!p.unitStation.isEmpty()) {
            sta.push_back({sslink::StafixLine1Len, p.unitStation});
            need += 2;
        }
        files.push_back(ValuesWritten(QStringLiteral("stafix.dat"), need, sta));
    }
    // Automatic start off: its program file line goes too.
    files.push_back({sslink::Link().SysPath + QStringLiteral("autoope.dat"), "0\r\n"});
    // All three files are written whole before the first replaces its old
    // one: a save that fails (or dies) on the way leaves the old settings.
    SettingsSave(files);
    // Reached only when SettingsSave has not thrown, so a failed save leaves the station in memory
    // as it was.
    if (p.writeStafix) {
        s.StaLineNo = staLineNo;
        s.StafixLine = stafixLine;
        MainCaptionSet();
    }
}

} // namespace

// Takes the base type by reference, so the cast still recognises a FileRunError. A RunError raised
// while showing the message is swallowed, which lets SysSave go on to unload its form.
void SettingsErrorShow(const RunError& e) {
    try {
        // A settings file that could not be written is named, with the
        // system's reason.
        if (const auto* f = dynamic_cast<const sslink::FileRunError*>(&e))
            sslink::FileFailureShow(f->result(), 48);
        else
            sslink::MsgShow("0039", QStringLiteral(" %1").arg(e.number()), 48);
    } catch (const RunError&) {
    }
}

// sysset_frm must stay because SysSave still uses the form after CloseOthers, and commun_frm
// because its port is closed later.
const QStringList& SysSaveKeptWindows() {
    static const QStringList kept = {QStringLiteral("mdimain_frm"), QStringLiteral("sysset_frm"),
                                     QStringLiteral("commun_frm"), QStringLiteral("cmddialo_frm")};
    return kept;
}

platform::SaveItem ValuesWritten(const QString& name, qint64 minSize,
                                 const std::vector<ValueWrite>& writes) {
    const QString path = sslink::Link().SysPath + name;
    // The file must reach the larger of minSize and the furthest write: with minSize 10 and two
    // bytes at offset 12, end is 14.
    qint64 end = minSize;
    for (const ValueWrite& w : writes)
        end = std::max(end, w.offset + w.bytes.size());
    QByteArray bytes;
    const platform::FileResult r = platform::ReadWhole(path, kSettingsMax, bytes);
    if (r.number == 53 || r.number == 76)
        throw RunError(sslink::ErrFileNotFound, QStringLiteral("File not found: %1").arg(name));
    if (!r.Ok())
        throw sslink::FileRunError(r);
    if (bytes.size() < end)
        throw RunError(sslink::ErrPastEnd, QStringLiteral("%1 is too short").arg(name));
    // Each replacement is as long as what it overwrites, so the file keeps its size and later
    // offsets stay right.
    for (const ValueWrite& w : writes)
        bytes.replace(w.offset, w.bytes.size(), w.bytes);
    return {path, bytes};
}

void SettingsSave(const std::vector<platform::SaveItem>& files) {
    const platform::FileResult r = platform::SaveFiles(files);
    if (!r.Ok())
        throw sslink::FileRunError(r);
}

void WriteValues(const QString& name, qint64 offset, const QByteArray& bytes, qint64 minSize) {
    SettingsSave({ValuesWritten(name, minSize, {{offset, bytes}})});
}

QByteArray StafixLineWith(const QByteArray& line, int ampType, const QByteArray& station) {
    // The column counts from 1. With column 5, "ABCDEFGHIJ" and station "07", the parts are
    // "ABCD", "07" and "GHIJ", then seven blanks make up 17. A shorter station would shift the
    // tail left.
    const int col = sslink::StafixColumn(ampType);
    QByteArray out = line.leftJustified(col - 1, ' ', true) + station.left(2);
    out += line.mid(col + 1);
    return out.leftJustified(kStafixLineLen, ' ', true);
}

void SysSave(sysset_frm& form) {
    sslink::SysState& s = sslink::Sys();
    try {
        if (std::any_of(s.ParaBusy.begin(), s.ParaBusy.end(), [](int b) { return b == 1; })) {
            sslink::MsgShow("9603", QString(), 48);
            return;
        }
        if (sslink::MsgShow("0165", QString(), 49) != platform::IdOk)
            return;
    } catch (const RunError& e) {
        SettingsErrorShow(e);
        return;
    }

    // A RunError in this block, even for a missing choice, ends with the window unloaded; a
    // refused close returns early and keeps it open.
    try {
        const SavePlan plan = Plan(form);
        if (!CloseOthers())
            return; // nothing written; the window stays for another try
        Write(plan);
        sslink::IdxLookupAll(sslink::Link().SysPath, plan.type, plan.classVal, plan.variant, false);
        s.ParityNone = form.NoParity == 1;
        // Raised before Main() runs again; the handler below lowers it if a RunError ends the
        // attempt.
        s.ReEntry = true;
        // The open port still has the old settings, so it is closed before the start-up runs with
        // the new ones.
        platform::SerialPort& port = sslink::commun_frm::Get().Comm1();
        if (port.isOpen())
            port.close();
        if (sslink::Main() == sslink::MainResult::End) {
            if (MainWinHooksGet().EndProgram)
                MainWinHooksGet().EndProgram();
            else
                QCoreApplication::exit(1);
            return;
        }
        MainCaptionSet();
    } catch (const RunError& e) {
        s.ReEntry = false;
        SettingsErrorShow(e);
    }
    platform::WindowUnload(&form);
}

} // namespace mainwin
