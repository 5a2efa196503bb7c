/*
 * Decides which open windows a station change affects and closes them, reporting success through
 * StaChgDone and the return value. StaChgClose gets a case from StaChgCase, turns it into a list
 * of window names, and closes that list once with a notice and then in repeated passes until none
 * is open. The lists come from one table through Collect and are built once, at first use. The
 * caller must change the station only after a return of 0.
 */
#include "mainwin/stachange.h"

#include "link/globals.h"
#include "link/messages.h"
#include "link/settings.h"
#include "link/stations.h"
#include "platform/windows.h"
#include "platform/waitrule.h"

#include <QApplication>
#include <QCoreApplication>

namespace mainwin {

namespace {

// Every window the rule can close, in closing order, with the lists that
// hold it.
enum : unsigned { A = 1, B = 2, C = 4, D = 8 };
// The order of the rows is the closing order, and the bits say which lists a window belongs to. A
// new window needs a row at the right place, not just the right bits.
const struct {
    const char* name;
    unsigned lists;
} kWindows[] = {
    {"didodsp_frm", A | D},
    {"doout_frm", A | D},
    {"monidsp_frm", D},
    {"highmoni_frm", D},
    {"highsel_frm", D},
    {"autoope_frm", B | D},
    {"graph2_frm", B | D},
    {"graph2Cursor_frm", B | D},
    {"graph2Sel_frm", B | D},
    {"graph2Trigger_frm", B | D},
    {"alarm_frm", D},
    {"alarmhis_frm", D},
    {"rotrea_frm", B | D},
    {"motinf_frm", B | D},
    {"poweron_frm", D},
    {"swnum_frm", D},
    {"vcauto_frm", D},
    {"inertia_frm", B | D},
    {"absdata_frm", B | D},
    {"name_frm", B | D},
    {"tunman1_frm", B | C | D},
    {"tunman2_frm", B | C | D},
    {"tunreal_frm", B | C | D},
    {"ampprmoni1_frm", B | C | D},
    {"ampprmoni2_frm", B | C | D},
    {"ampprmonitrq_frm", B | C | D},
    {"ampprwrtflt_frm", B | C | D},
    {"ampprwrtmn11_frm", B | C | D},
    {"ampprwrtmn12_frm", B | C | D},
    {"ampprwrtmn21_frm", B | C | D},
    {"ampprwrtmn22_frm", B | C | D},
    {"ampprwrtrl2_frm", B | C | D},
    {"fltset_frm", B | C | D},
    {"chggainset_frm", B | C | D},
    {"jogope_frm", B | C | D},
    {"posope_frm", B | C | D},
    {"motor_frm", B | C | D},
    {"prgope_frm", B | C | D},
    {"stepsend_frm", D},
    {"macana_frm", B | C | D},
    {"manadat_frm", B | C | D},
    {"manaope_frm", B | C | D},
    {"nfset_frm", B | C | D},
    {"bfgainsearch1_frm", B | C | D},
    {"bfgainsearch2_frm", B | C | D},
    {"gainsearch_frm", B | C | D},
    {"gainsearchmsg_frm", B | C | D},
    {"gainsearchwiz1_frm", B | C | D},
    {"gainsearchwiz2_frm", B | C | D},
    {"msimu_frm", B | D},
    {"msimumot_frm", B | D},
    {"msimusp_frm", B | D},
    {"msimGraph_frm", B | D},
    {"closedfc_frm", D},
    {"prgtest_frm", D},
    {"prgope3_frm", D},
    {"closedre_frm", D},
};

// Keeps the table order for the windows whose bits match, except for the one move in list B.
QStringList Collect(unsigned list) {
    QStringList out;
    for (const auto& w : kWindows)
        if (w.lists & list)
            out << QString::fromLatin1(w.name);
    if (list == B) {
        // The analyser window closes after its start confirmation: closing
        // the measurement run opens the analyser window again.
        out.removeOne(QStringLiteral("macana_frm"));
        // The position is looked up after the removal, so the entry lands directly behind
        // manaope_frm: macana, manadat, manaope becomes manadat, manaope, macana.
        out.insert(out.indexOf(QStringLiteral("manaope_frm")) + 1, QStringLiteral("macana_frm"));
    }
    return out;
}

// Station number of a station code or text: a numeric text by its value
// ("" is 0), a letter code "A".."V" as 10..31.
int StaNum(int ampType, const QString& sta) {
    // On type 13, and for an empty text, the value is read directly; other types go through
    // StaToNum first, so that a letter code and a two-digit text can be compared as numbers.
    if (ampType == 13 || sta.isEmpty())
        return sslink::RoundInt(sslink::Val(sta.toLatin1()));
    const QString n = sslink::StaToNum(sta);
    return sslink::RoundInt(sslink::Val(n.toLatin1()));
}

// Searches the windows that are loaded, not the list, so `first` receives the first match in
// window order, which need not be first in closing order.
bool AnyOpen(const QStringList& list, QString* first = nullptr) {
    for (int i = 0; i < platform::WindowCount(); ++i)
        if (list.contains(platform::WindowNameAt(i))) {
            if (first)
                *first = platform::WindowNameAt(i);
            return true;
        }
    return false;
}

// Closes the list's open windows in list order; false, with the refusing
// window's name, when one keeps itself open.
bool CloseList(const QStringList& list, QString& refused) {
    // Names without a loaded window are passed to WindowUnload too. The first refusal ends the
    // loop, and the windows closed before it stay closed.
    for (const QString& name : list) {
        if (!platform::WindowUnload(name)) {
            refused = name;
            return false;
        }
    }
    return true;
}

// Holds the wait cursor for as long as the object lives. The destructor undoes it on each early
// return and also when a RunError passes through, so the override stack stays balanced. Under a
// plain QCoreApplication both halves do nothing.
class BusyCursor {
  public:
    BusyCursor() {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor() {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::restoreOverrideCursor();
    }
};

// Returns 1 so that StaChgClose can leave with this call; StaChgDone is still false at that point.
int GiveUp(const QString& window) {
    sslink::MsgShow("9616", WindowNamed(window), 48);
    return 1;
}

} // namespace

QString WindowNamed(const QString& name) {
    const QWidget* w = platform::WindowFind(name);
    const QString caption = w ? w->windowTitle().trimmed() : QString();
    return QLatin1Char(' ') + (caption.isEmpty() ? name : caption);
}

const QStringList& StaChgListA() {
    static const QStringList l = Collect(A);
    return l;
}
const QStringList& StaChgListB() {
    static const QStringList l = Collect(B);
    return l;
}
const QStringList& StaChgListC() {
    static const QStringList l = Collect(C);
    return l;
}
const QStringList& StaChgListD() {
    static const QStringList l = Collect(D);
    return l;
}

const QStringList& StaChgList(int chgCase) {
    static const QStringList none;
    switch (chgCase) {
    case 1:
        return StaChgListA();
    case 2:
        return StaChgListB();
    case 3:
        return StaChgListC();
    case 4:
        return StaChgListD();
    default:
        return none;
    }
}

// Compares stations as numbers, so a change from code "A" to "10" is no change, both being 10. On
// type 12 the unit is the station in unitStaNo: with unit 5, 5 to 6 is case 1, 6 to 5 case 2 and 6
// to 7 case 3. On type 13 the unit is station 0.
int StaChgCase(int ampType, const QString& oldStation, const QString& newStation,
               const QString& unitStaNo) {
    const int o = StaNum(ampType, oldStation);
    const int n = StaNum(ampType, newStation);
    switch (ampType) {
    case 10:
    case 14:
    case 15:
        // With no old station there is nothing to leave, so the first choice of a station closes
        // no window.
        return !oldStation.isEmpty() && o != n ? 4 : 0;
    case 12: {
        const int u = sslink::RoundInt(sslink::Val(unitStaNo.toLatin1()));
        if (o == u && n != u)
            return 1;
        if (o != u && n == u)
            return 2;
        if (o != u && n != u && o != n)
            return 3;
        return 0;
    }
    case 13:
        if (o == 0 && n >= 1)
            return 1;
        if (o >= 1 && n == 0)
            return 2;
        if (o >= 1 && n >= 1 && o != n)
            return 3;
        return 0;
    default:
        return 0;
    }
}

int StaChgClose(const QString& oldStation, const QString& newStation) {
    sslink::SysState& s = sslink::Sys();
    // Cleared before anything can fail, so an early return or a RunError cannot leave the flag of
    // an earlier change standing.
    s.StaChgDone = false;
    const int chgCase = StaChgCase(s.AmpType, oldStation, newStation, s.UnitStaNo);
    const QStringList& list = StaChgList(chgCase);
    BusyCursor busy;

    QString refused;
    // The notice is tied to this first round; windows that reopen later are closed in the passes
    // below without another message.
    if (chgCase != 0 && AnyOpen(list)) {
        sslink::MsgShow(s.AmpType == 13 ? QStringLiteral("0155") : QStringLiteral("0185"),
                        QString(), 48);
        if (!CloseList(list, refused))
            return GiveUp(refused);
    }

    // Closing passes: a closing window may have opened another one of the
    // list. Events run between passes so that such a window can finish its
    // own exit sequence.
    for (int pass = 0; chgCase != 0 && AnyOpen(list); ++pass) {
        // Passes 0 to 15 may close windows; if a window of the list is still open when pass 16
        // would begin, the change is given up and that window is named.
        if (pass == StaChgMaxPasses) {
            QString open;
            AnyOpen(list, &open);
            return GiveUp(open);
        }
        // As after a reply, under the same rule: a press is refused, a poll
        // skips its turn while the stations change.
        platform::RunEventsAsWait();
        const int passCount = platform::WindowCount();
        // Unloading can shrink the window list during the loop, hence the second bound, which
        // keeps WindowNameAt within the current count.
        for (int i = 0; i < passCount && i < platform::WindowCount(); ++i) {
            if (!list.contains(platform::WindowNameAt(i)))
                continue;
            if (!CloseList(list, refused))
                return GiveUp(refused);
            // One CloseList call takes the whole list, so a lower count means the indexes have
            // moved. The outer loop then looks again from the start.
            if (platform::WindowCount() < passCount)
                break;
        }
    }

    // Reached with case 0 as well, where no window had to close: the change is then allowed at
    // once.
    s.StaChgDone = true;
    return 0;
}

} // namespace mainwin
