// scripts/install-deps while another process holds the package manager's
// lock: it says so and waits, whatever language the person's locale gives
// apt-get. The apt-get it meets here speaks the locale's language, as the
// real one does, and is held off by the lock for its first two runs.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const char FakeAptGet[] = R"SH(#!/bin/bash
n=$(cat "$APT_STATE" 2>/dev/null || echo 0)
n=$((n + 1))
echo "$n" > "$APT_STATE"
echo "$*" >> "$APT_CALLS"
lang=${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}
case $lang in
  C | C.* | POSIX | "") lang=en ;;
  *) lang=${LANGUAGE:-$lang} ;;
esac
if ((n <= 2)); then
  if [[ $lang == de* ]]; then
    echo "E: Sperre /var/lib/apt/lists/lock konnte nicht erlangt werden. Sie wird von Prozess 4242 (apt-get) gehalten." >&2
  else
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
  fi
  exit 100
fi
exit 0
)SH";

bool WriteFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return !executable ||
           f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

TEST(InstallDeps, WaitsForThePackageLockWhateverTheLocale) {
    const struct {
        const char* what;
        QList<std::pair<const char*, const char*>> locale;
    } cases[] = {
        {"German by LANG and LANGUAGE", {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "de"}}},
        {"German by LC_ALL", {{"LC_ALL", "de_DE.UTF-8"}}},
        {"the C locale", {{"LANG", "C.UTF-8"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // The script beside a package list of one package that no machine
        // has, and apt-get (and sudo, for a run that is not root's) first in
        // the path.
        const QString scripts = dir.filePath("scripts"), bin = dir.filePath("bin");
        ASSERT_TRUE(QDir().mkpath(scripts) && QDir().mkpath(bin));
        ASSERT_TRUE(QFile::copy(QStringLiteral(INSTALL_DEPS_SCRIPT), scripts + "/install-deps"));
        ASSERT_TRUE(WriteFile(scripts + "/packages.txt", "servostat-no-such-package\n"));
        ASSERT_TRUE(WriteFile(bin + "/apt-get", FakeAptGet, true));
        ASSERT_TRUE(WriteFile(bin + "/sudo", "#!/bin/sh\nexec \"$@\"\n", true));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            env.remove(QString::fromLatin1(v));
        for (const auto& [name, value] : c.locale)
            env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        env.insert("PATH", bin + ":" + env.value("PATH"));
        env.insert("APT_STATE", dir.filePath("state"));
        env.insert("APT_CALLS", dir.filePath("calls"));
        env.insert("SERVOSTAT_APT_WAIT", "600");
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("bash"), {scripts + "/install-deps"});
        ASSERT_TRUE(p.waitForFinished(300000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << out.toStdString() << err.toStdString();
        EXPECT_TRUE(out.contains("Waiting for the package manager")) << out.toStdString();
        EXPECT_EQ(out.count("Waiting for the package manager"), 1) << "said once";
        QFile calls(dir.filePath("calls"));
        ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
        const QStringList runs = QString::fromUtf8(calls.readAll()).split('\n', Qt::SkipEmptyParts);
        // Update until the lock is free, then the install.
        ASSERT_EQ(runs.size(), 4) << runs.join(" | ").toStdString();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(runs[i].contains(" update")) << runs[i].toStdString();
        EXPECT_TRUE(runs[3].contains(" install ") && runs[3].contains("servostat-no-such-package"))
            << runs[3].toStdString();
    }
}

} // namespace
