/*
 * Takes the amplifier through a chain of checks before a gain search, and fills or empties the
 * tuning and gain-result texts kept in Sys(). The first failed check ends the chain, so the mode
 * write and the start page are reached only when those before them have passed. A RunError raised
 * on the way ends the work and becomes message 0039 at the entry points that talk to the
 * amplifier.
 */
#include "link/gainprep.h"

#include "link/dataitem.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/paratbl.h"
#include "link/replycheck.h"
#include "link/runerror.h"

#include <QGuiApplication>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace sslink {

GainPrepHooks& GainHooks() {
    // One instance handed out by reference, so a ShowStartPage set through it is the one Prep
    // calls.
    static GainPrepHooks h;
    return h;
}

namespace {

constexpr int IdCancel = 2;

bool In(int v, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), v) != set.end();
}

// Sends `cmd` with `data` and judges the reply; "" when the check failed.
QByteArray Ask(const QByteArray& cmd, const QByteArray& data, int length) {
    SendCmd(cmd, data);
    const QByteArray r = RecvReply(length);
    // The size test catches the short forms RecvReply can return, such as "Err", so that callers
    // may index up to `length` with At().
    if (ChkReply(QString(), r) != 0 || r.size() < length)
        return {};
    return r;
}

// Reply character n (1-based).
char At(const QByteArray& r, int n) {
    return r.at(n - 1);
}

// Lower-case letters give -1 as well; Prep refuses on any non-zero result for types 10 and 15, so
// an unreadable digit never passes as 0.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void RestorePointer() {
    // Override cursors stack, so a single restore would only uncover the one below. Without a GUI
    // application the cast gives null and the loop is skipped.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
}

// Data number of gain-table entry 1, the parameter-block setting. The older
// types have no group tables: theirs is the parameter that holds the block
// setting in their parameter list.
QByteArray BlockEntryNo(int type) {
    if (ParaTblColumn(type) != 0)
        return GainNo(1);
    switch (type) {
    case 2:
    case 6:
        return Hex2(40).toLatin1();
    case 3:
    case 8:
        return Hex2(20).toLatin1();
    case 4:
        return Hex2(12).toLatin1();
    default:
        return Hex2(19).toLatin1();
    }
}

// Whether `setting` opens the parameter blocks the search needs on `type`.
bool BlockAccepted(int type, const QString& setting) {
    // Indices into ParaBlockSet. The sets differ in one setting: 000B passes only on types 11 and
    // 13, 110E only on the others.
    static const std::vector<int> unitSet{1, 2, 3, 4, 5, 6}, otherSet{1, 2, 4, 5, 6, 7};
    for (int b : In(type, {11, 13}) ? unitSet : otherSet)
        if (setting == QLatin1String(ParaBlockSet[size_t(b)]))
            return true;
    return false;
}

void Prep() {
    const int type = Sys().AmpType;
    const bool unitLike = In(type, {11, 13});

    // 1-2. The amplifier's state.
    if (In(type, {2, 6, 11, 13})) {
        const QByteArray r = Ask("00", "12", 9);
        if (r.isEmpty())
            return;
        if (At(r, 3) == '0') {
            MsgShow("0162", QString(), 48);
            return;
        }
    }
    {
        // Sent without Ask, because a failed check here must also restore the pointer before
        // leaving.
        SendCmd("00", "05");
        const QByteArray r = RecvReply(9);
        if (ChkReply(QString(), r) != 0) {
            RestorePointer();
            return;
        }
        if (AlarmChk(r) != 0) {
            MsgShow("0148", QString(), 48);
            return;
        }
    }

    // 3. Control mode: the search needs position control.
    if (type == 11 || type == 13)
        MsgShow("0115", QString(), 0);
    if (In(type, {10, 12, 13, 15})) {
        // The 13 characters are STX, status, eight data digits, ETX and two sum digits, so At()
        // finds the data at 3 to 10, the lowest digit at 10.
        const QByteArray r = Ask("05", GainNo(12), 13);
        if (r.isEmpty())
            return;
        int d = HexDigit(At(r, 10));
        if (type == 15 && Sys().ModelVariant == 1)
            d += 2;
        const bool refused = (type == 10 || type == 15) ? d != 0 : At(r, 10) != '0';
        if (refused) {
            MsgShow("0073", QString(), 0);
            return;
        }
    }

    // 4. The parameter-block setting; the older types end after reading it.
    QByteArray fmt, digits;
    const QString block = DataRead("05", BlockEntryNo(type), fmt, digits);
    if (block.isEmpty() || type < 10 || type > 15)
        return;
    if (!BlockAccepted(type, block)) {
        if (unitLike)
            MsgShow("0116", QString(), 0);
        else
            MsgShow("0074", QString(), 0);
        return;
    }

    // 5. Functions that must be off during a search.
    if (unitLike) {
        const QByteArray r = Ask("05", GainNo(10), 13);
        if (r.isEmpty())
            return;
        if (At(r, 9) != '0') {
            MsgShow("0147", QString(), 0);
            return;
        }
    } else {
        const QByteArray r1 = Ask("05", GainNo(10), 13);
        if (r1.isEmpty())
            return;
        const QByteArray r2 = Ask("05", GainNo(11), 13);
        if (r2.isEmpty())
            return;
        // Character 8 is the third data digit from the right, character 10 the last; either one
        // being non-zero refuses the search.
        if (At(r1, 8) != '0' || At(r2, 10) != '0') {
            if (type == 14)
                MsgShow("0194", QString(), 0);
            else
                MsgShow("0075", QString(), 0);
            return;
        }
    }

    // 6-7. Gain adjustment mode: manual mode 2, written back in any case
    // with the format characters as read.
    const QByteArray dn = GainNo(2);
    const QByteArray r = Ask("05", dn, 13);
    if (r.isEmpty())
        return;
    bool ok = false;
    const quint32 v = r.mid(2, 8).toUInt(&ok, 16);
    // A failed parse leaves v at 0, and writing that back would wipe the entry's other digits.
    // GainSearchPrep catches the error.
    if (!ok)
        throw RunError(
            ErrInvalidCall,
            QStringLiteral("Invalid value of gain entry 2: %1").arg(QLatin1String(r.mid(2, 8))));
    const int pos = unitLike ? 10 : 8;
    const char want = unitLike ? '2' : '4';
    // The box appears only when the mode digit differs, and Cancel leaves before anything is
    // written.
    if (At(r, pos) != want && MsgShow("0078", QString(), 49) == IdCancel)
        return;
    // Only the mode digit changes: 00001213 becomes 00001212 on types 11 and 13, and 00001413 on
    // the others.
    const quint32 nv = unitLike ? ((v & 0xFFFFFFF0u) | 0x2u) : ((v & 0xFFFFF0FFu) | 0x400u);
    // number() drops leading zeros, so 0x1413 gives "1413" and is padded to "00001413" to keep the
    // field at eight digits.
    const QByteArray w = QByteArray::number(nv, 16).toUpper().rightJustified(8, '0');
    if (Ask("84", dn + w, 5).isEmpty())
        return;

    // 8.
    if (GainHooks().ShowStartPage)
        GainHooks().ShowStartPage();
}

} // namespace

void GainSearchPrep() {
    try {
        Prep();
    } catch (const RunError& e) {
        MsgShow("0039", QString::number(e.number()), 48);
    }
}

void GainBlockRead(int mode) {
    try {
        // Stays empty for types 11 and 13 and for a mode not listed below; then only entries 9 to
        // 18 are read.
        std::vector<int> filters;
        if (!In(Sys().AmpType, {11, 13})) {
            if (mode == 0 || mode == 5)
                filters = {19, 20};
            else if (mode == 1)
                filters = {19, 20, 21, 22, 23};
            else if (mode == 2 || mode == 3)
                filters = {21, 22, 23};
        }
        auto read = [](int n) {
            QByteArray fmt, digits;
            Sys().TunVal[size_t(n)] = DataRead("05", TunNo(n), fmt, digits);
        };
        for (int n : filters)
            read(n);
        for (int n = 9; n <= 18; ++n)
            read(n);
    } catch (const RunError& e) {
        // A RunError ends the whole read, so entries not yet reached keep their earlier texts.
        MsgShow("0039", QString::number(e.number()), 48);
    }
}

void TunTextClear() {
    // Entries 1 and 20 to 24 keep their texts.
    for (int n = 2; n <= 19; ++n)
        Sys().TunVal[size_t(n)].clear();
    Sys().TunVal[25].clear();
}

void WizTextClear() {
    for (QString& t : Sys().GsResult)
        t.clear();
}

} // namespace sslink
