// screenshots: runs the program against the simulated amplifier of each
// amplifier type asked for and saves one picture per window the menus open
// (and of the splash and the main window), for a person to look at. Meant
// for a real X server (scripts/screenshots runs it under Xvfb).
//
//   screenshots OUTDIR [KIND...]     KIND: 10, 10v1, 12servo, ... (default: all)
//   screenshots --kinds              lists the KINDs
#include "closedloop/clpage.h"
#include "devassign/palette.h"
#include "graph/graph2.h"
#include "graph/graphdlgs.h"
#include "link/globals.h"
#include "mainwin/app.h"
#include "mainwin/mainhooks.h"
#include "mainwin/mdimain.h"
#include "platform/windows.h"
#include "programrun.h"
#include "sim/ampsim.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <string>

namespace {

// Lets the refresh timers of every window run once (a monitor's first
// poll, an input/output display's first read), a few seconds at most, so
// that a picture shows what the program shows a moment after opening.
void FirstRefresh() {
    QList<QMetaObject::Connection> links;
    QSet<QTimer*> waiting;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QTimer* t : top->findChildren<QTimer*>())
            if (t->isActive() && t->interval() <= 1000) {
                waiting.insert(t);
                links << QObject::connect(t, &QTimer::timeout, [&waiting, t] { waiting.remove(t); });
            }
    QElapsedTimer clock;
    clock.start();
    while (!waiting.isEmpty() && clock.elapsed() < 5000)
        QTest::qWait(20);
    for (const QMetaObject::Connection& c : links)
        QObject::disconnect(c);
}

// What is on the screen inside `w`'s frame, after the first refresh, once
// it has painted.
bool Shoot(QWidget* w, const QString& file) {
    FirstRefresh();
    QTest::qWait(250);
    QScreen* screen = w->screen();
    const QRect r = w->frameGeometry();
    const QPixmap p = screen->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    const bool ok = !p.isNull() && p.save(file);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(file));
    return ok;
}

// Windows the menus alone do not reach: the manual tuning pages, the
// device-assignment pair, the program editor, the detail window and the
// memory monitor, each opened the way a user gets there.
void Extras(apptest::ProgramRun& run, const QString& prefix, int& failures) {
    mainwin::mdimain_frm* main = run.Main();
    const int t = run.kind.type;
    auto shootMain = [&](const QString& name) {
        failures += !Shoot(main, prefix + name + QStringLiteral(".png"));
        run.CloseChildren();
    };
    auto enabled = [&](int array, int index) {
        QAction* a = main->Item(array, index);
        return a && a->isEnabled() && main->Item(0, array - 1)->isEnabled();
    };
    auto setParam = [&](int entry, quint32 raw) {
        const auto& tbl = sslink::Sys().TunTbl;
        if (entry < int(tbl.size()))
            run.Amp().SetParam(run.kind.servo ? 1 : 0, tbl[size_t(entry)].No.trimmed().toInt(),
                               {'0', '0', raw});
    };
    if (enabled(6, 1)) {
        const bool unit = t == 11 || t == 13;
        const int man1 = unit ? 4 : 3, man2 = unit ? 2 : 4, pos = unit ? 4 : 2;
        for (const int mode : {man1, man2}) {
            // The tuning-mode digit at its position of entry 2's four digits.
            setParam(2, quint32(mode) << (4 * (4 - pos)));
            run.Open({6, 1, {}});
            shootMain(QStringLiteral("x-tuning-mode%1").arg(mode));
        }
    }
    if (enabled(6, 6) && (t == 12 || t == 14)) {
        setParam(1, 0x000A);
        run.Open({6, 6, {}});
        shootMain(QStringLiteral("x-device-assignment"));
        // The automatic-ON window, from the palette's button.
        run.Open({6, 6, {}});
        if (auto* pal = qobject_cast<devassign::FUNCDEV1_FRM*>(
                platform::WindowFind(QStringLiteral("FUNCDEV1_FRM")))) {
            pal->Command1[1]->click();
            apptest::ProgramRun::Settle();
            if (platform::WindowFind(QStringLiteral("DEVCHK_FRM")))
                failures += !Shoot(main, prefix + QStringLiteral("x-automatic-on.png"));
        }
        run.CloseChildren();
    }
    if (enabled(10, 0)) {
        run.Open({10, 0, {}});
        if (auto* b = platform::WindowFind(QStringLiteral("prgope2_frm"))
                          ? platform::WindowFind(QStringLiteral("prgope2_frm"))
                                ->findChild<QPushButton*>(QStringLiteral("Command1(2)"))
                          : nullptr) {
            b->click();
            apptest::ProgramRun::Settle();
            if (auto* e = platform::WindowFind(QStringLiteral("prgedit2_frm(0)"))) {
                auto* text = e->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
                QStringList lines;
                for (int k = 1; k <= 40; ++k)
                    lines << QStringLiteral("TIM(%1)").arg(k);
                text->setPlainText(lines.join('\n'));
                text->verticalScrollBar()->setValue(5);
            }
        }
        shootMain(QStringLiteral("x-program-editor"));
    }
    if (enabled(7, 6)) {
        // The running-step display over the test run, on a program of three
        // steps and STOP.
        run.FreshAmp();
        sim::PrgMemory m;
        m.words[0] = 0x01000000;
        const quint32 prog[] = {0x11000001, 0x0200001E, 0x24FFFF9C, 0x01000000};
        for (int k = 0; k < 4; ++k)
            m.words[1 + k] = prog[k];
        m.words[121] = 0x01000000;
        quint32 sum = 0;
        for (int a = 0; a < 125; ++a)
            sum += m.words[a];
        m.words[125] = sum;
        run.Amp().SetProgram(run.kind.servo ? 1 : 0, m);
        run.Open({7, 6, {}});
        if (QWidget* w = platform::WindowFind(QStringLiteral("prgtest_frm"))) {
            w->findChild<QPushButton*>(QStringLiteral("Command1(1)"))->click();
            apptest::ProgramRun::Settle();
        }
        shootMain(QStringLiteral("x-running-step"));
    }
    if (t <= 8 && enabled(6, 0)) {
        run.Open({6, 0, {}});
        if (QWidget* list = platform::WindowFind(QStringLiteral("paramet_frm"))) {
            list->findChild<QPushButton*>(QStringLiteral("Command1_2"))->click();
            apptest::ProgramRun::Settle();
            QTimer::singleShot(0, [&] {
                if (QWidget* d = platform::WindowFind(QStringLiteral("detinf_frm"))) {
                    failures += !Shoot(d, prefix + QStringLiteral("x-detail.png"));
                    d->close();
                }
            });
            list->findChild<QPushButton*>(QStringLiteral("Command1_5"))->click();
        }
        run.CloseChildren();
    }
    // The states a person reaches after the opening: the parameter list
    // read, the auto-tuning page, the fully-closed selection dialog, the
    // channel dialog with the longest names chosen, the current alarm after
    // its reset.
    if (enabled(6, 0) || enabled(6, 4)) {
        run.Open({6, enabled(6, 0) ? 0 : 4, {}});
        if (QWidget* list = platform::WindowFind(QStringLiteral("paramet_frm"))) {
            list->findChild<QPushButton*>(QStringLiteral("Command1_2"))->click();
            apptest::ProgramRun::Settle();
        }
        shootMain(QStringLiteral("x-parameters-read"));
        // The file dialog of File > Open over the list.
        run.Open({6, enabled(6, 0) ? 0 : 4, {}});
        if (QAction* open = main->Item(1, 0); open && open->isEnabled()) {
            QTimer::singleShot(800, [&] {
                if (QWidget* d = QApplication::activeModalWidget()) {
                    failures += !Shoot(d, prefix + QStringLiteral("x-file-dialog.png"));
                    d->close();
                }
            });
            open->trigger();
            apptest::ProgramRun::Settle();
        }
        run.CloseChildren();
    }
    if (enabled(6, 1) && t >= 10) {
        const int pos = (t == 11 || t == 13) ? 4 : 2;
        setParam(2, quint32(1) << (4 * (4 - pos)));
        run.Open({6, 1, {}});
        shootMain(QStringLiteral("x-tuning-auto"));
    }
    if (enabled(5, 11)) {
        setParam(1, 0x000A);
        run.Open({5, 11, {}});
        if (QWidget* page = platform::WindowFind(QStringLiteral("closedfc_frm"))) {
            failures += !Shoot(main, prefix + QStringLiteral("x-fully-closed.png"));
            // The load side in force and the switching function chosen: the
            // other feedback path and the lamps of the switch, once polled.
            if (auto* fc = qobject_cast<closedloop::ClosedPage*>(page)) {
                const int sta = run.kind.servo ? 1 : 0;
                run.Amp().SetFcEncoder(sta, "3D", true, true);
                run.Amp().SetParam(sta, 50, {'0', '0', 0x0002});
                fc->ReadAll();
                QElapsedTimer polled;
                polled.start();
                while (!fc->Label8[2]->property("lit").toBool() && polled.elapsed() < 5000)
                    QApplication::processEvents(QEventLoop::AllEvents, 50);
                failures += !Shoot(main, prefix + QStringLiteral("x-fully-closed-load.png"));
            }
            if (auto* b = page->findChild<QPushButton*>(QStringLiteral("Command2"))) {
                b->click();
                apptest::ProgramRun::Settle();
                failures += !Shoot(main, prefix + QStringLiteral("x-fully-closed-select.png"));
            }
        }
        run.CloseChildren();
    }
    if (enabled(3, 3)) {
        run.Open({3, 3, {}});
        if (QWidget* g = platform::WindowFind(QStringLiteral("graph2_frm"))) {
            QTimer::singleShot(500, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == QLatin1String("graph2Sel_frm") && w->isVisible()) {
                        // The longest names on every channel.
                        const auto boxes = w->findChildren<QComboBox*>();
                        for (QComboBox* b : boxes) {
                            int longest = 0;
                            for (int i = 1; i < b->count(); ++i)
                                if (b->itemText(i).size() > b->itemText(longest).size())
                                    longest = i;
                            b->setCurrentIndex(longest);
                        }
                        failures += !Shoot(w, prefix + QStringLiteral("x-graph-channels.png"));
                        if (auto* sel = qobject_cast<graph::graph2Sel_frm*>(w))
                            sel->BtnOK->click();
                    }
            });
            if (auto* graph = qobject_cast<graph::graph2_frm*>(g))
                graph->BtnWave->click();
            apptest::ProgramRun::Settle();
        }
        shootMain(QStringLiteral("x-graph-chosen"));
    }
    if (enabled(4, 0)) {
        run.Amp().RaiseAlarm(run.kind.servo ? 1 : 0, 0x16);
        run.Open({4, 0, {}});
        failures += !Shoot(main, prefix + QStringLiteral("x-alarm.png"));
        if (QWidget* a = platform::WindowFind(QStringLiteral("alarm_frm"))) {
            run.Amp().SetAlarm(run.kind.servo ? 1 : 0, 0);
            a->findChild<QPushButton*>(QStringLiteral("Command1(0)"))->click();
            apptest::ProgramRun::Settle();
        }
        shootMain(QStringLiteral("x-alarm-reset"));
    }
    if (mainwin::MainWinHooksGet().ShowMemoryMonitor) {
        mainwin::MainWinHooksGet().ShowMemoryMonitor();
        apptest::ProgramRun::Settle();
        shootMain(QStringLiteral("x-memory-monitor"));
    }
}

QString Safe(QString s) {
    for (QChar& c : s)
        if (!c.isLetterOrNumber())
            c = u'_';
    return s;
}

} // namespace

int main(int argc, char** argv) {
    QStringList known;
    for (const apptest::Kind& k : apptest::AllKinds())
        known << k.Name();
    if (argc == 2 && argv[1] == std::string("--kinds")) {
        std::printf("%s\n", qPrintable(known.join(' ')));
        return 0;
    }
    mainwin::ServostatApp app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: screenshots OUTDIR [KIND...]\n       screenshots --kinds\n");
        return 2;
    }
    // A KIND that names nothing is a typing error, not a wish for no pictures.
    for (const QString& a : args.mid(1))
        if (!known.contains(a)) {
            std::fprintf(stderr, "screenshots: no KIND \"%s\"; the KINDs are: %s\n", qPrintable(a),
                         qPrintable(known.join(' ')));
            return 2;
        }
    const QDir out(args[0]);
    QDir().mkpath(out.path());
    std::vector<apptest::Kind> kinds;
    for (const apptest::Kind& k : apptest::AllKinds())
        if (args.size() == 1 || args.mid(1).contains(k.Name()))
            kinds.push_back(k);
    int failures = 0;
    for (const apptest::Kind& k : kinds) {
        apptest::ProgramRun run(k);
        const QString prefix = out.filePath(QStringLiteral("type%1_").arg(k.Name()));
        run.afterSplash = [&] {
            if (QWidget* s = platform::WindowFind(QStringLiteral("setup_frm")))
                failures += !Shoot(s, prefix + QStringLiteral("00_splash.png"));
        };
        QString why;
        if (!run.Start(&why)) {
            std::printf("type %s: %s\n", qPrintable(k.Name()), qPrintable(why));
            ++failures;
            continue;
        }
        failures += !Shoot(run.Main(), prefix + QStringLiteral("01_main.png"));
        // A window that asks before it starts ("0086") is shot as it stands
        // behind its question.
        QString asking;
        run.msgs.answer = [&](const platform::MessageRequest& m) {
            if (m.number == QLatin1String("0086") && !asking.isEmpty()) {
                failures += !Shoot(run.Main(), asking + QStringLiteral("_asks0086.png"));
                asking.clear();
            }
            return 0;
        };
        for (const apptest::MenuItem& item : run.Items()) {
            // Each test page starts on the amplifier as it was at the start:
            // the jog page of some kinds leaves its test mode on, which the
            // next pages would refuse ("0043").
            if (item.array == 7)
                run.FreshAmp();
            asking = prefix + QStringLiteral("%1-%2").arg(item.array).arg(item.index, 2, 10, QLatin1Char('0'));
            const auto opened = run.Open(item);
            asking.clear();
            QStringList names;
            for (const QPointer<QWidget>& w : opened)
                if (w)
                    names << platform::WindowName(w);
            if (names.isEmpty())
                names << QStringLiteral("nothing");
            const QString base = prefix + QStringLiteral("%1-%2_%3")
                                              .arg(item.array)
                                              .arg(item.index, 2, 10, QLatin1Char('0'))
                                              .arg(Safe(names.join('+')));
            failures += !Shoot(run.Main(), base + QStringLiteral(".png"));
            // Windows of their own (dialogs, the help viewer) are shot apart.
            int k = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != run.Main() && w->isVisible() && !qobject_cast<QMenu*>(w))
                    failures += !Shoot(w, base + QStringLiteral("_own%1.png").arg(++k));
            run.CloseChildren();
        }
        Extras(run, prefix, failures);
        for (const auto& m : run.msgs.shown)
            std::printf("type %s: message %s %s\n", qPrintable(k.Name()), qPrintable(m.number),
                        qPrintable(m.text.simplified()));
    }
    return failures == 0 ? 0 : 1;
}
