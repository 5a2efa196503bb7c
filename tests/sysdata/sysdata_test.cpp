// The system folder: generated files match their source tables, and every
// message number the code uses exists in "message.dat".
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kSource = QStringLiteral(SERVOSTAT_SOURCE_DIR);

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SystemFolder, GeneratedFilesAreUpToDate) {
    QTemporaryDir out;
    QProcess gen;
    gen.start(QStringLiteral("/usr/bin/python3"), {kSource + "/sysdata/gen.py", out.path()});
    ASSERT_TRUE(gen.waitForFinished(60000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    QStringList made;
    for (QDirIterator it(out.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        made << QDir(out.path()).relativeFilePath(it.next());
    ASSERT_FALSE(made.isEmpty());
    EXPECT_TRUE(made.contains("help/help12.htm")) << "files of subfolders are compared too";
    for (const QString& f : made)
        EXPECT_EQ(ReadAll(out.filePath(f)), ReadAll(kSource + "/sysdata/" + f))
            << f.toStdString() << " differs from its table: run sysdata/gen.py";
}

// Numbers written as MsgShow("NNNN" anywhere in the program.
QSet<QString> NumbersUsedByCode() {
    static const QRegularExpression use(QStringLiteral(R"re(\bMsgShow\(\s*"(\d{4})")re"));
    static const QRegularExpression ask(QStringLiteral(R"re(\bAskMsg(\d{2})\b)re"));
    QSet<QString> used;
    QDirIterator it(kSource, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(kSource).relativeFilePath(path);
        if (rel.startsWith("tests/") || rel.startsWith("build") || rel.startsWith("tools/") ||
            rel.startsWith("libs/"))
            continue;
        const QString text = QString::fromLatin1(ReadAll(path));
        for (auto m = use.globalMatch(text); m.hasNext();)
            used.insert(m.next().captured(1));
        for (auto m = ask.globalMatch(text); m.hasNext();)
            used.insert(QStringLiteral("00") + m.next().captured(1));
    }
    return used;
}

TEST(SystemFolder, EveryMessageNumberOfTheCodeExists) {
    QSet<QString> known;
    for (const QByteArray& line : ReadAll(kSource + "/sysdata/message.dat").split('\n')) {
        // Each line must also have the shape the lookup expects.
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if (l.isEmpty())
            continue;
        const qsizetype b2 = l.indexOf(' ', 5);
        EXPECT_TRUE(l.size() > 5 && l[4] == ' ' && b2 > 5) << l.constData();
        known.insert(QString::fromLatin1(l.left(4)));
    }
    const QSet<QString> used = NumbersUsedByCode();
    EXPECT_TRUE(used.contains("0064")) << "the scan finds nothing: check its patterns";
    for (const QString& n : used)
        EXPECT_TRUE(known.contains(n)) << "message " << n.toStdString() << " is missing";
}

TEST(SystemFolder, FilesArePlainAsciiWithCrLf) {
    const QDir dir(kSource + "/sysdata");
    for (const QString& f : dir.entryList({"*.dat", "*.idx"}, QDir::Files)) {
        const QByteArray b = ReadAll(dir.filePath(f));
        // The one exception: the keys of "rotrea.dat" are the reason texts as
        // the older amplifiers send them, and the reason they split over two
        // items is half-width katakana (key columns 1-10 of its records).
        const bool keyBytes = f == "rotrea.dat";
        for (qsizetype i = 0; i < b.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(b[i]);
            if (!(keyBytes && i % 50 < 10)) {
                ASSERT_LT(c, 0x80) << f.toStdString() << " byte " << i;
            }
            if (c == '\n') {
                ASSERT_TRUE(i > 0 && b[i - 1] == '\r') << f.toStdString() << " byte " << i;
            }
        }
    }
}

} // namespace
