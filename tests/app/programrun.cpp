#include "programrun.h"

#include "link/forms.h"
#include "link/formtable.h"
#include "link/globals.h"
#include "link/link.h"
#include "link/startup.h"
#include "mainwin/main_forms.h"
#include "mainwin/mainhooks.h"
#include "mainwin/mdimain.h"
#include "mainwin/menustate.h"
#include "mainwin/program.h"
#include "platform/clock.h"
#include "platform/helpviewer.h"
#include "platform/hooks.h"
#include "platform/serialport.h"
#include "platform/windows.h"
#include "sim/ampsim.h"
#include "sysfolder.h"
#include "remotestallmeter.h"
#include "testclocks.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QProcess>
#include <QSettings>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

namespace apptest {

QString Plain(const QString& caption) {
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i; // "&&" stands for one "&"
        out += caption[i];
    }
    return out;
}

QString Kind::Name() const {
    QString n = QString::number(type);
    if (variant)
        n += QStringLiteral("v%1").arg(variant);
    if (servo)
        n += QStringLiteral("servo");
    return n;
}

void PrintTo(const Kind& kind, std::ostream* os) {
    *os << kind.Name().toStdString();
}

std::vector<Kind> AllKinds() {
    std::vector<Kind> k;
    for (int t = 1; t <= 8; ++t)
        k.push_back({t});
    for (int v = 0; v <= 2; ++v)
        k.push_back({10, v});
    for (int v = 0; v <= 3; ++v)
        k.push_back({11, v});
    k.push_back({12});
    k.push_back({12, 0, true});
    k.push_back({13});
    k.push_back({13, 0, true});
    k.push_back({14});
    k.push_back({14, 1});
    k.push_back({14, 2});
    k.push_back({15});
    k.push_back({15, 1});
    return k;
}

QuietPresenter::QuietPresenter() {
    platform::SetPresenter(this);
}

QuietPresenter::~QuietPresenter() {
    platform::SetPresenter(nullptr);
}

QStringList QuietPresenter::Numbers() const {
    QStringList n;
    for (const platform::MessageRequest& m : shown)
        n << m.number;
    return n;
}

int QuietPresenter::Present(const platform::MessageRequest& m) {
    shown.append(m);
    if (answer)
        if (const int a = answer(m))
            return a;
    // A question with No answers No (start afresh, save nothing), any other OK.
    return (m.style & 7) == platform::MbYesNoCancel ? platform::IdNo : platform::IdOk;
}

QString MenuItem::Name() const {
    return QStringLiteral("submenu%1(%2) %3").arg(array).arg(index).arg(caption);
}

namespace {

// The clock of the program against the simulator in a process of its own.
// The splash's seconds pass a hundred times faster, in real time. Once it is
// gone the clock runs `factor` times faster than real time, except for the
// real time the simulator stalls as its meter, asked over its socket,
// reckons it (as testsupport::PeerClock does for a simulator in this
// process): a loaded machine delays the simulator's answers in real time
// only, never past the link's waits.
class StandaloneClock : public platform::Clock {
  public:
    StandaloneClock(double factor, testsupport::RemoteStallMeter* meter) : factor_(factor), meter_(meter) {}

    double Now() const override {
        std::lock_guard lk(mu_);
        if (!metered_) {
            const double real = Real();
            now_ += (real - last_) * splashFactor_;
            last_ = real;
            return now_;
        }
        const double total = meter_->Stalled(testsupport::ProgramLine());
        const double at = meter_->AskedAt();
        // No new answer: the clock stands at the last one (see the meter).
        if (at <= last_)
            return now_;
        const double dt = at - last_;
        now_ += (dt - hold_.Still(total, dt)) * factor_;
        last_ = at;
        return now_;
    }
    int RealMs(double seconds) const override {
        std::lock_guard lk(mu_);
        const double f = metered_ ? factor_ : splashFactor_;
        return seconds <= 0 ? 0 : int(std::ceil(seconds * 1000.0 / f));
    }
    // From now on the clock runs at its factor, less the simulator's stalls.
    void SplashGone() {
        Now();
        std::lock_guard lk(mu_);
        // The stalls so far are the splash's: only later ones are left out.
        hold_ = testsupport::StallHold(meter_->Stalled(testsupport::ProgramLine()));
        last_ = meter_->AskedAt();
        metered_ = true;
    }

  private:
    static double Real() { return testsupport::RemoteStallMeter::Real(); }

    const double factor_;
    testsupport::RemoteStallMeter* const meter_;
    static constexpr double splashFactor_ = 100.0;
    mutable std::mutex mu_;
    mutable double now_ = 1000.0;
    mutable double last_ = Real(); // real time the clock has reached
    mutable testsupport::StallHold hold_;
    bool metered_ = false;
};

} // namespace

ProgramRun::ProgramRun(Kind k) : kind(k) {}

qint64 ProgramRun::AmpPid() const {
    return proc_ ? proc_->processId() : 0;
}

QString ProgramRun::AmpErrors() {
    if (proc_)
        ampErrors_ += QString::fromLocal8Bit(proc_->readAllStandardError());
    return ampErrors_;
}

bool ProgramRun::StartStandalone(QString* why) {
    QStringList args = {QStringLiteral("--type"), QString::number(kind.type), QStringLiteral("--variant"),
                        QString::number(kind.variant), QStringLiteral("--sysfolder"), sysPath_};
    // The stations as scripts/run serves them.
    if (kind.type == 7 || kind.type == 9)
        args << QStringLiteral("--stations") << QStringLiteral("0");
    else if (kind.type == 12 || kind.type == 13)
        args << QStringLiteral("--stations") << QStringLiteral("0,1,2,3");
    // Its stall meter, for the program's clock.
    const QString socket = dir_.filePath(QStringLiteral("stall.sock"));
    args << QStringLiteral("--stall-socket") << socket;
    args << ampsimArgs;
    proc_ = std::make_unique<QProcess>();
    proc_->start(QStringLiteral(AMPSIM_PATH), args);
    // Its first line is the slave's path; a loaded machine may take a while.
    QByteArray line;
    for (int i = 0; i < 600 && !line.endsWith('\n'); ++i) {
        if (proc_->state() == QProcess::NotRunning)
            break;
        proc_->waitForReadyRead(100);
        line += proc_->readLine();
    }
    if (!line.endsWith('\n')) {
        *why = QStringLiteral("the simulator did not start: ") + AmpErrors();
        return false;
    }
    slave_ = QString::fromLocal8Bit(line.trimmed());
    // The socket is there before the slave's path is printed; the retries
    // are for a machine that is slow all the same.
    meter_ = std::make_unique<testsupport::RemoteStallMeter>(socket);
    QString err;
    if (!meter_->Connect(60, &err)) {
        *why = QStringLiteral("the simulator's stall meter: ") + err + ' ' + AmpErrors();
        return false;
    }
    return true;
}

ProgramRun::~ProgramRun() {
    CloseChildren();
    if (mainwin::mdimain_frm* m = Main())
        delete m;
    Settle();
    platform::WindowsReset();
    sslink::commun_frm::Get().Comm1().close();
    if (amp_)
        amp_->Stop();
    if (proc_) {
        proc_->terminate();
        if (!proc_->waitForFinished(30000))
            proc_->kill();
    }
    platform::SetClock(nullptr);
    qunsetenv("SERVOSTAT_REGISTRY");
}

bool ProgramRun::Start(QString* why) {
    // The system folder as the build lays it out, copied whole.
    sysPath_ = dir_.filePath(QStringLiteral("sysfolder")) + '/';
    QDir().mkpath(sysPath_);
    const QDir src(QStringLiteral(SERVOSTAT_SYSFOLDER_DIR));
    testsupport::CopyFiles(src, {}, QDir(sysPath_));
    for (const QString& sub : src.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDir().mkpath(sysPath_ + sub);
        testsupport::CopyFiles(QDir(src.filePath(sub)), {}, QDir(sysPath_ + sub));
    }
    auto write = [this](const QString& name, const QByteArray& bytes) {
        QFile f(sysPath_ + name);
        QFile::setPermissions(f.fileName(), QFile::ReadOwner | QFile::WriteOwner);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    // Baud record 1, COM1, parameter flag 0, station numbers off.
    write(QStringLiteral("sysfix.dat"), QStringLiteral("%1\r\n01\r\n01\r\n00\r\n00\r\n%2\r\n")
                                            .arg(kind.type, 2, 10, QLatin1Char('0'))
                                            .arg(kind.variant, 2, 10, QLatin1Char('0'))
                                            .toLatin1());
    // A servo station: station 1 of the unit at station 0.
    const QByteArray sta = kind.servo ? "01" : "00";
    QByteArray line1 = "00 00 00 00 00 00";
    if (kind.type == 12)
        line1.replace(6, 2, sta);
    else if (kind.type == 13)
        line1.replace(9, 2, sta);
    write(QStringLiteral("stafix.dat"), line1 + "\r\n00\r\n");
    write(QStringLiteral("autoope.dat"), autoope);

    // The splash's three seconds pass a hundred times faster. In process,
    // so does the amplifier's time, and the clock stands while the amplifier
    // is kept from answering; the separate simulator keeps its own time.
    StandaloneClock* splash = nullptr;
    if (standalone) {
        if (!StartStandalone(why))
            return false;
        auto c = std::make_unique<StandaloneClock>(ClockFactor, meter_.get());
        splash = c.get();
        clock_ = std::move(c);
    } else {
        sim::AmpOptions o;
        o.ampType = kind.type;
        o.modelVariant = kind.variant;
        o.sysFolder = sysPath_;
        if (kind.type == 7 || kind.type == 9 || kind.type == 12 || kind.type == 13) {
            o.stationMode = true;
            o.stations = kind.servo ? std::vector<int>{0, 1} : std::vector<int>{0};
            if (!stations.empty())
                o.stations = stations;
        }
        o.baud = baud;
        clock_ = std::make_unique<testsupport::PeerClock>(clockFactor, 1000.0, amp_);
        o.clock = [c = clock_.get()] { return c->Now(); };
        amp_ = std::make_unique<sim::AmpSim>(o);
        QString err;
        if (!amp_->Start(&err)) {
            *why = QStringLiteral("simulator: ") + err;
            return false;
        }
        slave_ = amp_->SlavePath();
    }

    const QString ini = dir_.filePath(QStringLiteral("registry.ini"));
    {
        QSettings s(ini, QSettings::IniFormat);
        s.setValue("CurrentVersion/SystemFilePath", sysPath_);
        s.setValue("CurrentVersion/SystemFontName", "Sans Serif");
        s.setValue("CurrentVersion/UserCorp", "Acme Drives");
        s.setValue("CurrentVersion/UserName", "J. Smith");
        s.setValue("CurrentVersion/Language", "English");
        s.setValue("Ports/COM1", slave_);
    }
    qputenv("SERVOSTAT_REGISTRY", ini.toLocal8Bit());
    platform::SetClock(clock_.get());

    // What main() does, from a clean slate.
    sslink::Link().Reset();
    sslink::Sys().Reset();
    sslink::MainMenus().Reset();
    platform::WindowsReset();
    platform::HookBase::ClearAll();
    sslink::FormTableReset();
    mainwin::InstallProgramHooks();
    mainwin::RegisterFeatureForms();
    if (afterSplash) {
        sslink::MainHooks().ShowSplash = [show = sslink::MainHooks().ShowSplash, this] {
            show();
            afterSplash();
        };
    }
    if (splash) {
        sslink::MainHooks().UnloadSplash = [unload = sslink::MainHooks().UnloadSplash, splash] {
            unload();
            splash->SplashGone();
        };
    }
    // Ending the program ends the test's run instead.
    mainwin::MainWinHooksGet().EndProgram = [] {};

    if (sslink::Main() != sslink::MainResult::GoOn) {
        *why = QStringLiteral("the start-up ended the program");
        return false;
    }
    Settle();
    if (!Main()) {
        *why = QStringLiteral("no main window (messages: %1)").arg(msgs.Numbers().join(' '));
        return false;
    }
    Commission();
    return true;
}

// The amplifier as commissioning finds it on the types with tuning tables:
// parameter block B2 open and the gains in manual mode 1, so that the menus
// reach the manual tuning page and the device assignment.
void ProgramRun::Commission() {
    const auto& tbl = sslink::Sys().TunTbl;
    if (amp_ && kind.type >= 10 && tbl.size() > 2) {
        const bool unit = kind.type == 11 || kind.type == 13;
        const int station = kind.servo ? 1 : 0;
        amp_->SetParam(station, tbl[1].No.trimmed().toInt(), {'0', '0', 0x000A});
        amp_->SetParam(station, tbl[2].No.trimmed().toInt(), {'0', '0', unit ? 0x0004u : 0x0300u});
    }
}

void ProgramRun::FreshAmp() {
    if (!amp_)
        return;
    amp_->Fresh();
    Commission();
}

mainwin::mdimain_frm* ProgramRun::Main() const {
    return mainwin::MainForm();
}

std::vector<MenuItem> ProgramRun::Items() const {
    std::vector<MenuItem> items;
    mainwin::mdimain_frm* m = Main();
    if (!m)
        return items;
    for (int array = 2; array < mainwin::MainEntryCount; ++array) {
        QAction* entry = m->Item(0, array - 1);
        if (!entry || !entry->isEnabled())
            continue;
        for (int i = 0; i < mainwin::GroupSize[array]; ++i)
            if (QAction* a = m->Item(array, i); a && a->isEnabled())
                items.push_back({array, i, Plain(a->text())});
    }
    return items;
}

QList<QPointer<QWidget>> ProgramRun::Open(const MenuItem& item) {
    QList<QWidget*> before;
    for (int i = 0; i < platform::WindowCount(); ++i)
        before << platform::WindowAt(i);
    if (QAction* a = Main()->Item(item.array, item.index))
        a->trigger();
    Settle();
    QList<QPointer<QWidget>> opened, others;
    for (int i = 0; i < platform::WindowCount(); ++i) {
        QWidget* w = platform::WindowAt(i);
        if (before.contains(w))
            continue;
        (qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? opened : others) << w;
    }
    return opened + others;
}

void ProgramRun::CloseChildren() {
    sslink::HelpQuit();
    platform::HelpViewerReset();
    for (int pass = 0; pass < 4; ++pass) {
        QList<QPointer<QWidget>> open;
        for (int i = 0; i < platform::WindowCount(); ++i)
            if (platform::WindowNameAt(i) != QLatin1String("mdimain_frm"))
                open << platform::WindowAt(i);
        if (open.isEmpty())
            break;
        for (const QPointer<QWidget>& w : open)
            if (w && !platform::WindowUnload(w) && pass == 3)
                delete w.data(); // a window that still refuses goes anyway
        Settle();
    }
}

void ProgramRun::Settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace apptest
