// --help of the programs a person starts by hand: each prints its usage on
// the standard output and ends with status 0, without reading settings,
// opening a window or building anything.
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Usage, HelpPrintsTheUsageAndEndsWithStatusZero) {
    const struct {
        const char* program;
        const char* usage; // how the usage begins
        const char* mentions;
    } cases[] = {
        {SERVOSTAT_PATH, "Usage: servostat", "SERVOSTAT_REGISTRY"},
        {ROMBURN_PATH, "Usage: romburn", "SERVOSTAT_REGISTRY"},
        {SCREENSHOTS_SCRIPT, "Usage: ./scripts/screenshots", "KIND"},
    };
    for (const auto& c : cases) {
        for (const char* option : {"--help", "-h"}) {
            SCOPED_TRACE(std::string(c.program) + " " + option);
            // In a folder of its own, without a display or a settings file:
            // nothing of that is needed for the usage, and nothing is made.
            QTemporaryDir cwd;
            ASSERT_TRUE(cwd.isValid());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove("DISPLAY");
            env.remove("WAYLAND_DISPLAY");
            env.remove("QT_QPA_PLATFORM");
            env.insert("SERVOSTAT_REGISTRY", cwd.filePath("no-such-settings.ini"));
            QProcess p;
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(cwd.path());
            p.start(QString::fromUtf8(c.program), {QString::fromLatin1(option)});
            ASSERT_TRUE(p.waitForFinished(60000));
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            const QString err = QString::fromUtf8(p.readAllStandardError());
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
            EXPECT_TRUE(out.startsWith(QLatin1String(c.usage))) << out.toStdString();
            EXPECT_TRUE(out.contains(QLatin1String(c.mentions))) << out.toStdString();
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
            EXPECT_TRUE(
                QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
                << "nothing is made in the current folder";
        }
    }
}

} // namespace
