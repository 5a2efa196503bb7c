/*
 * Gives the firmware-tool tests their fixtures, S-record text, reference images and message-box
 * answers. A Workspace resets the tool's global state, copies the fixtures into its own temporary
 * folder and points the work folder and settings file there, then undoes the global part on
 * destruction. SrecCatImage runs srec_cat on a copy of a source, so that converted images have an
 * independent result to be compared with.
 */
#include "tests/romburn/support.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace rbtest {

QString DataDir() { return QStringLiteral(ROMBURN_TEST_DATA); }

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QString Rec(char kind, uint32_t addr, const QByteArray& data) {
    const int width = kind == '2' || kind == '8' ? 3 : kind == '3' || kind == '7' ? 4 : 2;
    QByteArray body;
    // The count covers address, data and the sum byte: an S1 record with three data bytes gets 2 +
    // 3 + 1 = 6. It is one byte, so the three parts together must stay within 255.
    body.append(char(width + data.size() + 1));
    for (int s = (width - 1) * 8; s >= 0; s -= 8)
        body.append(char((addr >> s) & 0xFF));
    body.append(data);
    uint sum = 0;
    for (char c : body)
        sum += uchar(c);
    // The sum byte is the complement of the low byte of the total: 06 01 00 01 02 03 add up to 0D,
    // which gives F2.
    body.append(char(0xFF - (sum & 0xFF)));
    return QStringLiteral("S") + QChar(kind) + QString::fromLatin1(body.toHex().toUpper());
}

QByteArray SrecCatImage(const QString& source, uint32_t from) {
    // srec_cat knows only upper-case record types.
    QTemporaryDir tmp;
    const QString up = tmp.path() + "/up.mot", out = tmp.path() + "/out.bin";
    // Hexadecimal digits hold no "s", so within records the replacement can touch only the type.
    WriteFile(up, ReadFile(source).replace("s1", "S1").replace("s2", "S2").replace("s3", "S3"));
    auto run = [](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(SREC_CAT), args);
        if (!p.waitForFinished(20000) || p.exitCode() != 0) {
            ADD_FAILURE() << "srec_cat failed: " << p.readAllStandardError().toStdString();
            return false;
        }
        return true;
    };
    QString in = up;
    if (from) {
        // Move the records down to address 0 first.
        in = tmp.path() + "/moved.mot";
        // The address is widened before it is negated, since negating a uint32_t would wrap to a
        // large positive offset.
        if (!run({up, "-offset", QString::number(-qint64(from)), "-o", in}))
            return {};
    }
    if (!run({"-contradictory-bytes=warning", in, "-fill", "0xFF", "0", "-maximum-address", in, "-o", out,
              "-binary"}))
        return {};
    return ReadFile(out);
}

romburn::MsgResult ScriptedPresenter::Show(const QString& body, const QString& title, romburn::MsgIcon icon,
                                           romburn::MsgButtons buttons) {
    shown.push_back({body, title, icon, buttons});
    // Answers are used up in order; with none left, the box gets Yes or Ok according to its
    // buttons.
    if (!script.empty()) {
        const romburn::MsgResult r = script.front();
        script.pop_front();
        return r;
    }
    return buttons == romburn::MsgButtons::YesNo ? romburn::MsgResult::Yes : romburn::MsgResult::Ok;
}

std::string ScriptedPresenter::Dump() const {
    std::string s;
    for (const ShownBox& b : shown)
        s += "[" + b.title.toStdString() + "] " + b.body.toStdString() + "\n";
    return s;
}

Workspace::Workspace() {
    romburn::RomReset();
    for (const char* f : {"fw.inf", "wrctl.sub", "app.mot"})
        QFile::copy(DataDir() + "/" + f, Path(f));
    romburn::SetWorkFolder(dir.path() + "/");
    romburn::SetSettingsFile(Path("settings.ini"));
}

Workspace::~Workspace() {
    // The folder itself goes only after this body, when `dir` is destroyed.
    romburn::SetWorkFolder(QString());
    romburn::SetSettingsFile(QString());
    romburn::RomReset();
}

} // namespace rbtest
