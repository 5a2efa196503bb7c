// screenshots: runs the program against the simulated amplifier of each
// amplifier type asked for and saves one picture per window the menus open
// (and of the splash and the main window), for a person to look at. Meant
// for a real X server (scripts/screenshots runs it under Xvfb).
//
//   screenshots OUTDIR [KIND...]     KIND: 10, 10v1, 12servo, ... (default: all)
#include "mainwin/app.h"
#include "mainwin/mdimain.h"
#include "platform/windows.h"
#include "programrun.h"

#include <QDir>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>

#include <cstdio>

namespace {

// What is on the screen inside `w`'s frame, once it has painted.
bool Shoot(QWidget* w, const QString& file) {
    QTest::qWait(250);
    QScreen* screen = w->screen();
    const QRect r = w->frameGeometry();
    const QPixmap p = screen->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    const bool ok = !p.isNull() && p.save(file);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(file));
    return ok;
}

QString Safe(QString s) {
    for (QChar& c : s)
        if (!c.isLetterOrNumber())
            c = u'_';
    return s;
}

} // namespace

int main(int argc, char** argv) {
    mainwin::ServostatApp app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: screenshots OUTDIR [KIND...]\n");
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
        for (const apptest::MenuItem& item : run.Items()) {
            const auto opened = run.Open(item);
            QStringList names;
            for (const QPointer<QWidget>& w : opened)
                if (w)
                    names << platform::WindowName(w);
            if (names.isEmpty())
                continue;
            const QString base = prefix + QStringLiteral("%1-%2_%3")
                                              .arg(item.array)
                                              .arg(item.index, 2, 10, QLatin1Char('0'))
                                              .arg(Safe(names.join('+')));
            failures += !Shoot(run.Main(), base + QStringLiteral(".png"));
            // Windows of their own (dialogs) are shot apart.
            for (const QPointer<QWidget>& w : opened)
                if (w && w->isWindow() && w->isVisible())
                    failures += !Shoot(w, base + '_' + platform::WindowName(w) + ".png");
            run.CloseChildren();
        }
        for (const auto& m : run.msgs.shown)
            std::printf("type %s: message %s %s\n", qPrintable(k.Name()), qPrintable(m.number),
                        qPrintable(m.text.simplified()));
    }
    return failures == 0 ? 0 : 1;
}
