/*
 * Converts station numbers to the one-character addresses used on the line, keeps track of the
 * current station and reads station lists from the amplifier. StaSelect is the centre: it either
 * looks up a character or makes a station current, then brings the main caption into line unless
 * that is held. Its mode 1 goes through a table: the axis table must have been filled beforehand,
 * while the type 12 table is read afresh on each such call. Both list readers note StaNo first and
 * select it again after a complete read, because even a lookup changes StaIndex.
 */
#include "link/stations.h"

#include "link/cmdtable.h"
#include "link/dataitem.h"
#include "link/forms.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/replycheck.h"
#include "link/runerror.h"
#include "link/settings.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTableWidget>

namespace sslink {

QByteArray StaCharOf(int n) {
    if (n >= 0 && n <= 9)
        return QByteArray(1, char('0' + n));
    if (n >= 10 && n <= 31)
        return QByteArray(1, char('A' + n - 10));
    // StaSelect relies on this empty result to tell that a number is no station.
    return {};
}

QString StaToNum(const QString& station) {
    if (station.isEmpty())
        return QStringLiteral("-1");
    bool numeric = false;
    // The conversion only tests the text; the string itself is returned, so "05" keeps its zero.
    station.toDouble(&numeric);
    if (numeric)
        return station;
    // For "C" this is 67 - 65 + 10 = 12. Only the first character counts, and the result is not
    // held to 31.
    return QString::number(station[0].unicode() - u'A' + 10);
}

QString StaCaptionRewrite(const QString& caption, int staNo, int unitNo,
                          const QString& axisCapText) {
    const qsizetype p = caption.indexOf(u'[');
    const qsizetype q = p < 0 ? -1 : caption.indexOf(u']', p);
    // A caption without a two-character station field is left alone.
    if (p < 0 || q < p + 3)
        return caption;
    // With "[05 St]" p is 0 and q is 6, so four characters from index 3 are kept: " St]".
    const QString suffix = caption.mid(p + 3, q - p - 2); // after the two digits, "]" included
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // One field: the station in use.
    if (unitNo < 0)
        return caption.left(p + 1) + two(staNo) + suffix;
    // The unit's field, then the axis field with the station in use.
    return caption.left(p + 1) + two(unitNo) + suffix + QStringLiteral("    ") + axisCapText +
           u'[' + two(staNo) + suffix;
}

int CaptionUnitStation(int ampType) {
    if (ampType == 13)
        return 0;
    if (ampType == 12)
        return RoundInt(Val(Sys().UnitStaNo.toLatin1()));
    return -1;
}

void StaSelect(QString& station, int number, int mode) {
    const int type = Sys().AmpType;
    int n = number;
    if (mode == 1) {
        if (type == 12) {
            // The range test comes first, so the line is used only for an index that fits the
            // table. UnitStaListRead calls back here with mode 0, which ends the recursion.
            if (number < 0 || number > 8 || UnitStaListRead() != 0 ||
                Sys().UnitStaList[size_t(number)].isEmpty())
                return;
            n = Sys().UnitStaList[size_t(number)].toInt();
        } else {
            // An absent axis has an empty entry; the call then returns with the current station
            // unchanged.
            if (number < 0 || number > 15 || Sys().AxisStaNo[size_t(number)].isEmpty())
                return;
            n = Sys().AxisStaNo[size_t(number)].toInt();
        }
    }
    // Checked before anything is stored, so a number outside 0 to 31 throws and leaves the current
    // station as it was.
    const QByteArray c = StaCharOf(n);
    if (c.isEmpty())
        throw RunError(ErrSubscript, QStringLiteral("Subscript out of range: station %1").arg(n));
    // A lookup leaves StaChar and StaNo alone; an empty `station` takes the other branch and
    // switches the line to n.
    if (station == QLatin1String("-1")) {
        station = QString::fromLatin1(c);
    } else {
        Link().StaChar = c;
        Sys().StaNo = n;
    }
    // Set for a lookup as well, so a caller that only wanted a character must select the earlier
    // station again to get its index back.
    Sys().StaIndex = (type == 12 || type == 13) ? n : 0;
    if (!Sys().CapHold) {
        QString& cap = Sys().GroupTitle[0]; // the main caption
        // After a lookup StaNo is still the current station, so the caption does not show the one
        // looked up.
        cap = StaCaptionRewrite(cap, Sys().StaNo, CaptionUnitStation(type), Sys().AxisCapText);
        MainCaptionShow();
    }
}

namespace {

// Column (1-based) of the type's two-digit station in "stafix.dat" line 1.
int StationsStafixColumn(int type) {
    // The fields lie three columns apart, two digits and one column between. Types not listed
    // share the field at column 4.
    switch (type) {
    case 10:
        return 1;
    case 12:
        return 7;
    case 13:
        return 10;
    case 14:
        return 13;
    case 15:
        return 16;
    default:
        return 4;
    }
}

} // namespace

void StaFixSelect() {
    try {
        QFile f(Link().SysPath + QStringLiteral("stafix.dat"));
        if (!f.open(QIODevice::ReadOnly))
            throw RunError(ErrFileNotFound, QStringLiteral("File not found: stafix.dat"));
        QByteArray line = f.readLine(64);
        f.close();
        // The line end must go first, or on a short line it could count towards the two characters
        // required below.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // Type 13 has column 10, which is index 9 here. A blank-padded field such as " 5" is
        // accepted and gives 5.
        const QByteArray field = line.mid(StationsStafixColumn(Sys().AmpType) - 1, 2);
        bool ok = false;
        const int n = field.trimmed().toInt(&ok);
        if (field.size() != 2 || !ok)
            throw RunError(ErrBadFileFormat,
                           QStringLiteral("stafix.dat: no station for type %1").arg(Sys().AmpType));
        // Being empty and not "-1", this makes StaSelect switch to the station.
        QString none;
        StaSelect(none, n, 0);
    } catch (const RunError& e) {
        // Showing the message can raise a RunError too; it is dropped so that none leaves this
        // function.
        try {
            MsgShow("0039", QString::number(e.number()), 48);
        } catch (const RunError&) {
        }
    }
}

bool AxisListRead(const QByteArray& mapRow, const QByteArray& staRow) {
    SysState& sys = Sys();
    try {
        const int kept = sys.StaNo;
        const int unit = sys.AmpType == 12 ? sys.UnitStaNo.trimmed().toInt() : 0;
        QString s = QStringLiteral("-1");
        // Only the unit's character is wanted, so the current station stays; the commands below
        // carry the address explicitly.
        StaSelect(s, unit, 0);
        const QByteArray sta = s.toLatin1();
        SendCmdTo(sta, mapRow.left(2), mapRow.mid(3, 2));
        QByteArray r = RecvReply(13);
        if (ChkReply(s, r) != 0)
            return false;
        bool ok = false;
        // Eight hex digits follow the first two characters of the reply. "00000005" has bits 0 and
        // 2 set, so axes 0 and 2 are present.
        const quint32 map = r.mid(2, 8).toUInt(&ok, 16);
        if (!ok)
            throw RunError(ErrBadFileFormat, QStringLiteral("axis bit map %1").arg(QLatin1String(r.mid(2, 8))));
        for (int k = 0; k <= 16; ++k)
            sys.AxisPresent[size_t(k)] = (map >> k) & 1u;
        bool baseOk = false;
        const int base = staRow.mid(3, 2).toInt(&baseOk, 16);
        // Bit 16 has a presence flag but no station entry, so this loop stops at 15.
        for (int k = 0; k <= 15; ++k) {
            sys.AxisStaNo[size_t(k)].clear();
            if (!sys.AxisPresent[size_t(k)])
                continue;
            // The base number is needed only once an axis is present; a unit with none succeeds
            // even with an unreadable row.
            if (!baseOk)
                throw RunError(ErrInvalidCall, QStringLiteral("station row %1").arg(QLatin1String(staRow)));
            // Data numbers are hex: base "10" and axis 3 ask for "13".
            SendCmdTo(sta, staRow.left(2), QByteArray::number(base + k, 16).toUpper());
            r = RecvReply(9);
            if (ChkReply(s, r) != 0)
                return false;
            // A station number from the amplifier must name a station.
            const int n = r.mid(2, 4).toInt(&ok);
            if (!ok || n < 0 || n > 31)
                throw RunError(ErrSubscript, QStringLiteral("axis station %1").arg(QLatin1String(r.mid(2, 4))));
            // Stored without leading zeros, so "0005" becomes "5".
            sys.AxisStaNo[size_t(k)] = QString::number(n);
        }
        // Makes the noted station current again, which also puts StaIndex back.
        QString none;
        StaSelect(none, kept, 0);
        return true;
    } catch (const RunError&) {
        return false;
    }
}

namespace {

// An empty text never creates an item, so clearing a grid adds none. The grid owns the items it is
// given.
void SetCell(QTableWidget& grid, int row, int col, const QString& text) {
    if (QTableWidgetItem* it = grid.item(row, col))
        it->setText(text);
    else if (!text.isEmpty())
        grid.setItem(row, col, new QTableWidgetItem(text));
}

QString Cell(const QTableWidget& grid, int row, int col) {
    const QTableWidgetItem* it = grid.item(row, col);
    return it ? it->text() : QString();
}

} // namespace

// Blanks row 2 in every column, so StaGridLabel shows nothing and FileMenuByGrid disables its
// items until the grid is filled again.
void StaGridClear(QTableWidget& grid, const QString& text) {
    for (int c = 0; c < grid.columnCount(); ++c)
        for (int r = 2; r < grid.rowCount(); ++r)
            SetCell(grid, r, c, QString());
    for (int c = 4; c < grid.columnCount(); ++c)
        SetCell(grid, 1, c, text);
    Sys().StaParaCount.fill(0);
}

void StaGridLabel(const QTableWidget& grid, QLabel& label) {
    const int c = grid.currentColumn();
    // Only the eight station columns have a file; the first four never do.
    const bool station = c >= 4 && c - 4 < int(Sys().StaFilePath.size());
    // The range test guards the index; with no current cell the column is -1 and the label is
    // emptied.
    const QString path = station ? Sys().StaFilePath[size_t(c - 4)] : QString();
    label.setText(station && !Cell(grid, 2, c).isEmpty() && !path.isEmpty() ? path : QString());
}

void FileMenuByGrid(QWidget* /*form*/, const QTableWidget& grid) {
    if (!Cell(grid, 2, 1).isEmpty())
        return;
    for (int i : {1, 2})
        if (QAction* a = MainMenus().FileItem[size_t(i)])
            a->setEnabled(false);
}

int UnitStaListRead() {
    const int kept = Sys().StaNo;
    QString unit = QStringLiteral("-1");
    // The character is not used here; what the lookup leaves behind is StaIndex, set to the unit
    // station for type 12. A RunError from it passes to the caller and does not become -1.
    StaSelect(unit, Sys().UnitStaNo.trimmed().toInt(), 0);
    std::vector<QByteArray> rows;
    CmdGroupRead("21", 10, CmdGroupReq::Rows(8), rows);
    if (rows.empty())
        return -1;
    const QByteArray cmd = rows[0].left(2);
    // Nine data numbers, 0A to 12 hex, fill entries 0 to 8, the same range StaSelect accepts; 0C
    // goes to entry 2.
    for (int d = 0x0A; d <= 0x12; ++d) {
        QByteArray fmt, raw;
        const QString v = UnitDataRead(cmd, Hex2(d).toLatin1(), fmt, raw);
        if (v.isEmpty())
            return -1;
        Sys().UnitStaList[size_t(d - 0x0A)] = v;
    }
    // Selects the noted station again, since the lookup above moved StaIndex.
    QString none;
    StaSelect(none, kept, 0);
    return 0;
}

} // namespace sslink
