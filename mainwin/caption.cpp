/*
 * Builds the main window's caption from the model kind, class, baud rate, title and station, and
 * in the same pass sets the station the link talks to and enables the menu items that suit it.
 * Settings come from Sys() and the display texts from files in the system folder. The caption is
 * also kept in GroupTitle[0], where StaSelect later rewrites just its station part.
 */
#include "mainwin/caption.h"

#include "link/globals.h"
#include "link/link.h"
#include "link/runerror.h"
#include "link/settings.h"
#include "link/stations.h"
#include "mainwin/mdimain.h"
#include "mainwin/menustate.h"

#include <QAction>
#include <QFile>

namespace mainwin {

namespace {

using sslink::RunError;

// Strips blanks at the end only; leading blanks and other white space stay.
QString RightTrimmed(QString s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    s.truncate(n);
    return s;
}

// Line `n` (from 1) of a text file of the system folder; RunError when the
// file is missing (53) or shorter (62).
QString FileLine(const QString& file, int n) {
    QFile f(sslink::Link().SysPath + file);
    sslink::OpenForRead(f);
    QByteArray line;
    for (int i = 1; i <= n; ++i)
        line = sslink::NextLineOrFail(f);
    return QString::fromLatin1(line);
}

bool Among(int t, std::initializer_list<int> types) {
    return std::find(types.begin(), types.end(), t) != types.end();
}

} // namespace

void MainCaptionSet(mdimain_frm& form) {
    sslink::SysState& s = sslink::Sys();
    sslink::LinkState& l = sslink::Link();
    const int t = s.AmpType;

    // A type in neither list, such as 10 or 11, keeps the StaNoMode it already had.
    if (Among(t, {1, 2, 3, 4, 5, 6, 8}))
        l.StaNoMode = 0;
    else if (Among(t, {7, 9, 12, 13}))
        l.StaNoMode = 1;

    QString kind;
    // The first record matching type and variant wins; with no match the name stays empty and the
    // caption starts without it.
    for (const sslink::KindRec& k : sslink::ReadKinds(l.SysPath))
        if (k.type == t && k.variant == s.ModelVariant) {
            kind = k.name;
            break;
        }

    const bool hasClass = Among(t, {1, 2, 3}) || (Among(t, {10, 11}) && s.ModelVariant == 0);
    QString className;
    if (hasClass)
        for (const sslink::ClsRec& c : sslink::ReadClasses(l.SysPath))
            if (c.type == t && c.variant == s.ModelVariant && c.cls == s.ParaFlag) {
                className = c.name.trimmed();
                break;
            }

    // BaudNo counts lines from 1; 0 or less means no text, and the file is not opened.
    const QString baud = s.BaudNo <= 0
                             ? QString()
                             : RightTrimmed(FileLine(QStringLiteral("bolatdsp.dat"), s.BaudNo));

    QString base = kind;
    if (hasClass)
        base += QLatin1Char('(') + className + QLatin1Char(')');
    base += QLatin1Char(',') + baud + QStringLiteral("bps") + QString(10, QLatin1Char(' ')) +
            s.MainTitle + QString(20, QLatin1Char(' '));
    // Stored before the station text is read, so if that read throws, the title without a station
    // remains.
    s.GroupTitle[0] = base;

    QString caption = base;
    if (l.StaNoMode < 1) {
        // Without station numbers the address is fixed at "0"; StaNo and StaIndex are not touched.
        l.StaChar = "0";
    } else {
        const QString sta =
            s.StaLineNo < 0
                ? QString()
                : RightTrimmed(FileLine(QStringLiteral("stadisp.dat"), s.StaLineNo + 1));
        const QString four(4, QLatin1Char(' '));
        caption = RightTrimmed(base);
        if (t == 11)
            caption += four;
        else if (t == 12 || t == 13)
            caption +=
                four + s.StaCapText2 + '[' +
                QStringLiteral("%1").arg(sslink::CaptionUnitStation(t), 2, 10, QLatin1Char('0')) +
                s.StaCapText + ']' + four + s.AxisCapText + '[' + sta + s.StaCapText + ']';
        else
            caption += four + '[' + sta + s.StaCapText + ']';
        s.GroupTitle[0] = caption;

        const int n = sslink::RoundInt(sslink::Val(sta.toLatin1()));
        // A station text outside the line's 32 stations has no character.
        if (sslink::StaCharOf(n).isEmpty())
            throw RunError(sslink::ErrInvalidCall,
                           QStringLiteral("Invalid procedure call: station %1").arg(sta));
        l.StaChar = sslink::StaCharOf(n);
        s.StaNo = n;
        s.StaIndex = (t == 12 || t == 13) ? n : 0;
    }

    form.setWindowTitle(caption);

    MenuSelect sel;
    sel.ModelVariant = s.ModelVariant;
    sel.StaNoMode = l.StaNoMode;
    // Compares with StaNo, so this has to follow the station block above. It is true when the unit
    // itself, not an axis, is selected.
    if (t == 12)
        sel.UnitStation = sslink::Val(s.UnitStaNo.toLatin1()) == s.StaNo;
    else if (t == 13)
        sel.UnitStation = s.StaNo == 0;
    MenuStatesApply(t, sel, [&form](int array, int index, bool on) {
        // An array and index without a menu item are skipped.
        if (QAction* a = form.Item(array, index))
            a->setEnabled(on);
    });
}

void MainCaptionSet() {
    // Does nothing while there is no main window.
    if (mdimain_frm* form = MainForm())
        MainCaptionSet(*form);
}

} // namespace mainwin
