#include "link/startup.h"

#include "link/disptext.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/messages.h"
#include "link/runerror.h"
#include "link/settings.h"
#include "platform/clock.h"
#include "platform/filesave.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/serialport.h"

#include <QCoreApplication>
#include <QFile>
#include <QtGlobal>

#include <algorithm>

namespace sslink {

namespace {

constexpr int kErrInvalidProperty = 380;
constexpr int kMsgStyle = 48;
constexpr double kSplashLookSeconds = 0.02; // how often the wait lets events run

// The splash's pause: no wait of the rule's. Nothing waits on the amplifier
// here and no window of the program is up yet (the main window comes
// after), so nothing that runs can break into an exchange.
void RunEvents() {
    if (MainHooks().ProcessEvents)
        MainHooks().ProcessEvents();
    else if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

template <class H> void Call(const H& hook) {
    if (hook)
        hook();
}

// A message of the start-up, shown by `show` (its MsgShow call). Without a
// readable "message.dat" (the system folder itself may be what failed) the
// box still appears, with a fixed text, so the program never ends without a
// word.
void StartMsg(const std::function<void()>& show, const char* number, const QString& fallback,
              const QString& extra = QString(), bool folderKnown = true) {
    try {
        if (!folderKnown)
            throw RunError(ErrFileNotFound, QStringLiteral("no system folder"));
        show();
    } catch (const RunError&) {
        platform::MessageRequest m;
        m.number = QString::fromLatin1(number);
        m.title = QStringLiteral("Servostat");
        m.text = fallback + extra;
        m.style = kMsgStyle;
        platform::CurrentPresenter().Present(m);
    }
}

const QString NoSettingsText =
    QStringLiteral("The program settings could not be read. The program ends.");

// Where the settings are and how to get them: the value, the file, the
// variable that names another file, and the script that makes them.
QString NoSettingsDetail(const QString& name, int why) {
    const QString what = why == 2     ? QStringLiteral("is missing from")
                         : why == 234 ? QStringLiteral("is too long in")
                                      : QStringLiteral("is not a plain text in");
    return QStringLiteral("\r\nThe value CurrentVersion/%1 %2 the settings file %3 (the "
                          "environment variable SERVOSTAT_REGISTRY names the settings file). "
                          "./scripts/run makes the settings and starts the program against the "
                          "simulated amplifier.")
        .arg(name, what, platform::RegStorePath());
}

void ShowNoSettings(bool folderKnown, const QString& detail) {
    StartMsg([&] { MsgShow("0005", detail, kMsgStyle); }, "0005", NoSettingsText, detail,
             folderKnown);
}

void ShowReadFailure(const QString& detail) {
    StartMsg([&] { MsgShow("0039", detail, kMsgStyle); }, "0039",
             QStringLiteral("An unexpected error occurred. Error:"), detail);
}

// A trailing separator, exactly one.
QString WithOneSeparator(QString path) {
    if (path.endsWith(QStringLiteral("//")))
        path.chop(1);
    else if (!path.endsWith('/'))
        path.append('/');
    return path;
}

void ReadStafix(const QString& sysPath, int ampType) {
    SysState& s = Sys();
    QFile f(sysPath + QStringLiteral("stafix.dat"));
    OpenForRead(f);
    QByteArray line;
    for (int n = 1; ReadTextLine(f, line); ++n) {
        if (n == 1) {
            s.StafixLine = line;
            s.StaLineNo = RoundInt(Val(line.mid(StafixColumn(ampType) - 1, 2)));
        } else if (n == 2) {
            s.UnitStaNo = QString::fromLatin1(line);
        }
    }
}

void SetPortSettings(const QString& sysPath) {
    const QString baud = ReadBaudText(sysPath, Sys().BaudNo);
    const QString settings =
        baud + (Sys().ParityNone ? QStringLiteral(",N,8,1") : QStringLiteral(",E,8,1"));
    if (baud.isEmpty() || !commun_frm::Get().Comm1().setSettings(settings))
        throw RunError(kErrInvalidProperty,
                       QStringLiteral("%1, record %2 (baud rate, named by line 2 of %3): %4")
                           .arg(sysPath + QStringLiteral("bolatdsp.dat"))
                           .arg(Sys().BaudNo)
                           .arg(sysPath + QStringLiteral("sysfix.dat"))
                           .arg(baud.isEmpty()
                                    ? QStringLiteral("no such record, or it is empty")
                                    : QStringLiteral("\"%1\" is no baud rate").arg(baud)));
}

// The amplifier kind "sysfix.dat" names must be one the system folder
// describes: any other has no files of its own, and every window would fail.
void CheckKind(const QString& sysPath, int ampType, int variant) {
    const QList<KindRec> kinds = ReadKinds(sysPath);
    if (std::any_of(kinds.begin(), kinds.end(),
                    [&](const KindRec& k) { return k.type == ampType && k.variant == variant; }))
        return;
    throw RunError(ErrBadFileFormat,
                   QStringLiteral("%1, line 1 (amplifier type) %2 and line 6 (model variant) %3: "
                                  "the system folder has no such amplifier (%4 lists the kinds it "
                                  "has)")
                       .arg(sysPath + QStringLiteral("sysfix.dat"))
                       .arg(ampType)
                       .arg(variant)
                       .arg(sysPath + QStringLiteral("kindsdsp.dat")));
}

// Steps that read settings and data files; a failure raises RunError.
// Returns the configured port number, which is not kept.
int ReadSettings(bool reEntry) {
    SysState& s = Sys();
    LinkState& l = Link();
    const QString& sysPath = l.SysPath;

    const SysfixValues v = ReadSysfix(sysPath);
    CheckKind(sysPath, v.AmpType, v.ModelVariant);
    s.AmpType = v.AmpType;
    s.BaudNo = v.BaudNo;
    s.ParaFlag = v.ParaFlag;
    s.ParaClass = v.ParaFlag == 0 ? QStringLiteral("N") : QStringLiteral("S");
    l.StaNoMode = v.StaNoMode;
    s.ModelVariant = v.ModelVariant;

    s.DispTextFile = QString::fromLatin1(ReadDispChr(sysPath, s.AmpType));

    if (!reEntry) {
        Call(MainHooks().ShowSplash);
        SplashWait(SplashSeconds);
        Call(MainHooks().UnloadSplash);
    }
    // The graph settings and the monitors' item choices name the items of
    // one amplifier kind: kept over a re-entry for the same type and
    // variant, emptied on the first run and for any other kind (its items
    // would show under the names of the old one).
    if (!reEntry || s.TablesType != s.AmpType || s.TablesVariant != s.ModelVariant) {
        Call(MainHooks().ResetTables);
        MoniTablesReset();
        s.TablesType = s.AmpType;
        s.TablesVariant = s.ModelVariant;
    }
    if (reEntry) {
        // The main window rebuilds its menus for the new settings before the
        // station, texts and file names are read again.
        Call(MainHooks().MainFormLoad);
    }
    s.ReEntry = false;

    ReadStafix(sysPath, s.AmpType);
    ReadSharedTexts(sysPath + s.DispTextFile, s.AmpType);
    SetPortSettings(sysPath);
    IdxLookupAll(sysPath, s.AmpType, s.ParaFlag, s.ModelVariant, true);
    return v.ComPort;
}

// Opens the configured port, or searches COM1 to COM10 for port 0. A port
// that does not open leaves the program off-line, with the device and the
// reason said: a search that finds none as well, so that the settings can
// still be changed (ending there would end every later start too).
void OpenPort(int comPort) {
    platform::SerialPort& port = commun_frm::Get().Comm1();
    Link().OfflineFlag = 0;
    port.close();
    if (comPort != 0) {
        port.setComPort(comPort);
        if (const platform::PortStatus st = port.open(); st != platform::PortStatus::Ok) {
            const QString why = QStringLiteral("\r\n") + port.failureText(st);
            Link().OfflineFlag = 1;
            port.close();
            StartMsg([&] { MsgShow("0059", why, kMsgStyle); }, "0059",
                     QStringLiteral("The serial port is closed: the program works off-line."), why);
        }
        return;
    }
    QString why;
    for (int n = 1; n <= 10; ++n) {
        port.setComPort(n);
        port.clearInput();
        port.clearOutput();
        const platform::PortStatus st = port.open();
        if (st == platform::PortStatus::Ok)
            return;
        why += QStringLiteral("\r\n") + port.failureText(st);
    }
    Link().OfflineFlag = 1;
    port.close();
    StartMsg([&] { MsgShow("0003", why, kMsgStyle); }, "0003",
             QStringLiteral("No serial port could be opened (COM1 to COM10): the program works "
                            "off-line."),
             why);
}

void SetUnitTexts() {
    SysState& s = Sys();
    s.AlarmWinOpen = false;
    if (s.StaIndex >= 0 && s.StaIndex < int(s.AlarmSeen.size()))
        s.AlarmSeen[s.StaIndex] = false;
    s.SpeedUnit = {QStringLiteral("m/min"), QStringLiteral("m/sec"), QStringLiteral("deg/min")};
    s.LenUnit = {QStringLiteral("mm"), QStringLiteral("inch")};
    s.FeedUnit = {QStringLiteral("mm/min"), QStringLiteral("inch/min")};
}

void ShowFirstWindow() {
    // Automatic operation starts in the program-operation window, a child of
    // the main window, once the program has that window; until then the
    // program starts as without automatic operation.
    if (AutoStartWanted(Link().SysPath) && FormTableFind(AutoStartForm)) {
        Call(MainHooks().ShowMain);
        FormShow(AutoStartForm);
    } else {
        Sys().UserFilePath.clear();
        Call(MainHooks().ShowMain);
    }
}

void ResetRunFlags() {
    SysState& s = Sys();
    s.PicPath = Link().SysPath;
    s.AnaMeasFlag = 0;
    s.SimFromAna = 0;
    s.TunMode[1] = 0;
    s.ActStation = QStringLiteral("-1");
    s.CapHold = false;
    if (s.AmpType == 14 && s.ModelVariant == 1) {
        for (int i = 0; i < int(s.RegOptState.size()); ++i)
            s.RegOptState[i] = (i % 2 == 0) ? -1 : 0;
    }
    s.ParaBusy.fill(0);
}

} // namespace

StartupHooks& MainHooks() {
    static StartupHooks h;
    return h;
}

void SplashWait(double seconds) {
    // A monotonic clock: the wait ends after its time whatever the time of
    // day does meanwhile (midnight included).
    const platform::Clock& clk = platform::CurrentClock();
    const double until = clk.Now() + seconds;
    for (;;) {
        RunEvents();
        const double left = until - clk.Now();
        if (left <= 0)
            break;
        clk.Sleep(std::min(left, kSplashLookSeconds));
    }
}

MainResult Main() {
    SysState& s = Sys();
    LinkState& l = Link();
    const bool reEntry = s.ReEntry;
    s.AlarmTime.clear();

    const struct {
        const char* name;
        QString* target;
    } registry[] = {
        {"SystemFilePath", &l.SysPath}, {"SystemFontName", &s.SysFontName},
        {"UserCorp", &s.UserCorpStr},   {"UserName", &s.UserNameStr},
        {"Language", &s.LangName},
    };
    for (const auto& r : registry) {
        QString value;
        if (const int why = RegGetStr(QString::fromLatin1(r.name), value); why != 0) {
            s.ReEntry = false;
            // Without "SystemFilePath" there is no "message.dat" to look in.
            ShowNoSettings(r.target != &l.SysPath,
                           NoSettingsDetail(QString::fromLatin1(r.name), why));
            return MainResult::End;
        }
        *r.target = value;
        if (r.target == &l.SysPath)
            l.SysPath = WithOneSeparator(l.SysPath);
    }

    // A settings save killed halfway left its temporaries beside the files
    // (the files themselves are whole, old or new).
    platform::RemoveStaleTemporaries(l.SysPath);

    int comPort = 0;
    try {
        comPort = ReadSettings(reEntry);
    } catch (const RunError& e) {
        s.ReEntry = false;
        const QString detail =
            QStringLiteral("%1 %2").arg(e.number()).arg(QString::fromUtf8(e.what()));
        if (!reEntry) {
            // A first run that cannot read its settings ends, saying which
            // file and which of its values stopped it.
            ShowNoSettings(true, QStringLiteral("\r\n") + QString::fromUtf8(e.what()));
            return MainResult::End;
        }
        // The save step closed the port: run off-line, and say so, rather
        // than half configured with every request timing out.
        commun_frm::Get().Comm1().close();
        l.OfflineFlag = 1;
        ShowReadFailure(detail);
        return MainResult::GoOn;
    }

    // From here on a failing step is passed over and the next one runs.
    OpenPort(comPort);
    SetUnitTexts();
    ShowFirstWindow();
    ResetRunFlags();
    return MainResult::GoOn;
}

} // namespace sslink
