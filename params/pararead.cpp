// Reading the parameter list: the count, every value, the definition
// records with the class, control-mode and block rules of the older types.
#include "link/checks.h"
#include "link/dataitem.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "params/paraint.h"
#include "params/paramet.h"

#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>

#include <array>
#include <vector>

namespace ssparams {

using sslink::Sys;

// Reads the whole parameter list from the amplifier and lays it out in the grid. Each request goes
// through Send, which also notes the station expected to answer, and then Recv, which checks the
// reply against it; Dataget joins the two for one parameter. Allpararead fetches the count, the
// values and, on some types, the control mode, then matches them with the file's definitions. The
// grid changes only after all of this has succeeded, so a failed read leaves the old rows in
// place.
QByteArray paramet_frm::Cmd(int entry) const {
    return entry < int(CmdRow.size()) ? CmdRow[size_t(entry)].left(2) : QByteArray();
}

// Takes the fourth and fifth characters of the row: "AB 07 xx" gives "07". An entry past the end
// gives an empty array.
QByteArray paramet_frm::DataNo(int entry) const {
    return entry < int(CmdRow.size()) ? CmdRow[size_t(entry)].mid(3, 2) : QByteArray();
}

void paramet_frm::Send(const QByteArray& cmd, const QByteArray& data) {
    const int t = Sys().AmpType;
    if (t == 12 || t == 13) {
        sslink::SendCmdTo(Station, cmd, data);
        // Recv compares the reply with this station, so every request must set it; on the other
        // types it is cleared, lest an older address be expected.
        Sys().ReplyStation = Station;
    } else {
        sslink::SendCmd(cmd, data);
        Sys().ReplyStation.clear();
    }
}

bool paramet_frm::Recv(int length, QByteArray& reply) {
    QPointer<paramet_frm> self(this);
    const QByteArray r = sslink::RecvReply(length);
    // The wait may have ended with the window deleted, so this test comes before any member is
    // read.
    if (!self)
        return false;
    if (sslink::ChkReply(QString::fromLatin1(Sys().ReplyStation), r) != 0)
        return false;
    if (!self || Closing)
        return false;
    // A reply that passed the check has its full length; anything shorter
    // would be read past its end.
    if (r.size() < length)
        return false;
    reply = r;
    return true;
}

bool paramet_frm::Dataget(const QByteArray& cmd, const QByteArray& data, QString& text,
                          QByteArray& format, QByteArray& digits) {
    Send(cmd, data);
    QByteArray r;
    if (!Recv(13, r))
        return false;
    // Of the 13 characters, 2 and 3 are the format and 4 to 9 the digits; the decoder needs both
    // joined, eight in all.
    format = r.mid(2, 2);
    digits = r.mid(4, 6);
    text = sslink::DataDecode(format + digits, sslink::F1Rule::HexBit0);
    return true;
}

bool paramet_frm::ReadRow(int paraNo, QString& text, QByteArray& format) {
    QByteArray digits;
    return Dataget(Cmd(0), sslink::Hex2(paraNo).toLatin1(), text, format, digits);
}

std::vector<ParaDef> paramet_frm::ListDefs() const {
    const int t = Sys().AmpType;
    const QString file = (t == 12 || t == 13) ? Sys().ParaIdxFile : Sys().ParaDefFile;
    // The file is loaded again at each call and the entries are chosen by the current class and
    // control mode, so a result taken before either changes may be out of date.
    return ParaDefChoose(t, ParaDefLoad(sslink::Link().SysPath + file), ListClass(t),
                         Sys().CtrlModeLetter);
}

const ParaDef* paramet_frm::DefOf(const std::vector<ParaDef>& defs, int paraNo) const {
    return ParaDefOf(defs, QString::fromLatin1(DataNo(0)).toInt(), paraNo);
}

// The result is only a signal: "0" means go on and an empty string means the block parameter could
// not be read. Newer types return at once and leave Skip alone.
QString paramet_frm::PrBlockSet(int rows) {
    const int t = Sys().AmpType;
    if (!OldListType(t))
        return QStringLiteral("0");
    QString shown;
    QByteArray format;
    if (!ReadRow(BlockParaNo(t), shown, format))
        return QString();
    Skip = BlockSkip(t, shown, rows);
    return QStringLiteral("0");
}

void paramet_frm::Allpararead() {
    QPointer<paramet_frm> self(this);
    Hourglass hg;
    Reading = 1;
    // Clears Reading on every way out, exceptions included, and does nothing when the window was
    // deleted during a wait.
    struct EndReading {
        QPointer<paramet_frm> w;
        ~EndReading() {
            if (w)
                w->Reading = 0;
        }
    } end{self};
    const int t = Sys().AmpType;
    try {
        Send(Cmd(8), DataNo(8));
        QByteArray r;
        if (!Recv(9, r))
            return;
        // Parameter numbers travel as two hexadecimal digits.
        const QByteArray countHex = r.mid(2, 4);
        // The limit is what two hexadecimal digits can number: 256 parameters are 00 to FF.
        // Anything larger or not hexadecimal is reported as an overflow.
        if (!sslink::IsHexDigits(countHex) || countHex.toInt(nullptr, 16) > 256)
            throw sslink::RunError(sslink::ErrOverflow, QStringLiteral("Overflow"));
        const int count = countHex.toInt(nullptr, 16);
        ParaCount = count;
        // The block rule must be known before the rows are built, where Skip decides which
        // older-type parameters stay blank.
        if (OldListType(t) && PrBlockSet(count).isEmpty())
            return;
        bool ok = false;
        const int first = QString::fromLatin1(DataNo(0)).toInt(&ok);
        if (!ok)
            throw sslink::RunError(13, QStringLiteral("Type mismatch"));
        // The number of parameters the file describes does not depend on the
        // class or mode: it bounds the reading.
        const size_t described = ListDefs().size();

        struct Value {
            QString text;
            QByteArray format;
        };
        std::vector<Value> values;
        for (int n = first; n < count; ++n) {
            // With first 0, 40 definitions and a count of 50, the loop ends at n = 40 after
            // reading 0 to 39.
            if (n - first + 1 > int(described))
                break;
            Value v;
            QByteArray digits;
            // Leaves without touching a member, as the window may no longer exist.
            if (!Dataget(Cmd(0), sslink::Hex2(n).toLatin1(), v.text, v.format, digits))
                return;
            v.format += digits;
            values.push_back(v);
        }
        if (t == 1 || t == 2 || t == 3)
            Sys().ParaClass = Sys().ParaFlag == 0 ? QStringLiteral("N") : QStringLiteral("S");
        if (t == 3 || t == 8) {
            QString mode;
            QByteArray format, digits;
            if (!Dataget(Cmd(0), "02", mode, format, digits))
                return;
            // The last character of parameter 02 decides: 0 selects R, anything else P. This must
            // come before the second ListDefs call, which chooses definitions by this letter.
            Sys().CtrlModeLetter = mode.endsWith(u'0') ? QStringLiteral("R") : QStringLiteral("P");
        }
        // The rows are made in full before the grid changes, so that a
        // damaged definition record leaves the list as it was.
        auto trimRight = [](QString s) {
            while (s.endsWith(u' '))
                s.chop(1);
            return s;
        };
        const std::vector<ParaDef> defs = ListDefs();
        // One extra entry lets parameter n use index n + 1, the same as its grid row.
        std::vector<std::array<QString, 5>> rows(size_t(count) + 1);
        for (int n = first; n < count; ++n) {
            const size_t vi = size_t(n - first);
            if (vi >= defs.size() || vi >= values.size())
                break;
            const ParaDefRec& d = defs[vi].Rec;
            QString shown = values[vi].text;
            const QString range = trimRight(d.DefRange);
            // The check uses the range as the file writes it; the decimal point is localised only
            // afterwards, for display.
            if (!RangeOff && sslink::ParaToHex(values[vi].format, range) == 1)
                shown = t == 4 ? QStringLiteral("---") : QStringLiteral("----");
            std::array<QString, 5>& row = rows[size_t(n) + 1];
            // Filled before the blank test, so a skipped parameter still shows its number while
            // its other columns stay empty.
            row[0] = ShownNo(t, d.DefNo);
            const bool blank =
                OldListType(t) ? Skip.Skips(n) : (TypeBits(values[vi].format[0]) & 8) != 0;
            if (blank)
                continue;
            QString localRange = range;
            sslink::DotToLocal(localRange);
            row[1] = trimRight(d.DefName);
            row[2] = shown;
            row[3] = trimRight(d.DefUnit);
            row[4] = localRange;
        }
        SetRowCount(count + 1);
        // Every row is rewritten, even those without a value, so nothing from an earlier, longer
        // or different list remains.
        for (int r = 1; r <= count; ++r) {
            for (int c = 0; c < 5; ++c)
                SetCell(r, c, rows[size_t(r)][size_t(c)]);
            SetCell(r, 5, QString());
        }
        hg.Done();
        ParaGridTop();
        sslink::FocusIfInFront(Text11);
    } catch (const sslink::RunError& e) {
        // The hourglass ends before the message, which waits for the user.
        hg.Done();
        RunError(e.number());
    }
}

} // namespace ssparams
