#pragma once
// What the system-folder tests walk: every amplifier kind the settings offer
// (type and model variant from "kindsdsp.dat") with each of its classes
// ("clsdisp.dat"), and the source files of the program.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <map>
#include <vector>

namespace sftest {

inline const QString kSource = QStringLiteral(SERVOSTAT_SOURCE_DIR);
inline const QString kSysData = QStringLiteral(SERVOSTAT_SYSDATA_DIR) + '/';

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lines of a committed file without their CR LF.
inline QList<QByteArray> Lines(const QString& path) {
    QList<QByteArray> out;
    for (QByteArray l : ReadAll(path).split('\n')) {
        if (l.endsWith('\r'))
            l.chop(1);
        out << l;
    }
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

struct Kind {
    int type = 0;
    int variant = 0;
    int flag = 0;
    QString Name() const {
        return QStringLiteral("type %1 variant %2 class %3").arg(type).arg(variant).arg(flag);
    }
};

// Every (type, variant, class) the system setting window can choose; a kind
// without a class is reported by the test that walks them.
inline std::vector<Kind> Kinds(std::vector<std::pair<int, int>>* classless = nullptr) {
    std::vector<Kind> out;
    const QList<QByteArray> kinds = Lines(kSysData + "kindsdsp.dat");
    const QList<QByteArray> classes = Lines(kSysData + "clsdisp.dat");
    for (const QByteArray& k : kinds) {
        const int t = k.left(2).trimmed().toInt(), v = k.mid(3, 1).toInt();
        bool any = false;
        for (const QByteArray& c : classes)
            if (c.left(2).trimmed().toInt() == t && c.mid(3, 1).toInt() == v) {
                out.push_back({t, v, c.mid(5, 1).toInt()});
                any = true;
            }
        if (!any && classless)
            classless->emplace_back(t, v);
    }
    return out;
}

// The program's own sources: every .cpp and .h outside the tests, tools and
// numeric libraries, with paths relative to the source tree.
inline std::map<QString, QString> ProgramSources() {
    std::map<QString, QString> out;
    for (const char* dir : {"analyser", "closedloop", "devassign", "files", "gainsearch", "graph",
                            "link", "mainwin", "monitor", "params", "platform", "program",
                            "simulation", "testop", "tuning"}) {
        const QString root = kSource + '/' + QLatin1String(dir);
        if (!QDir(root).exists())
            continue;
        QDirIterator it(root, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            out[QDir(kSource).relativeFilePath(path)] = QString::fromLatin1(ReadAll(path));
        }
    }
    return out;
}

inline int LineOf(const QString& text, qsizetype at) {
    return int(text.left(at).count(u'\n')) + 1;
}

// The group a display-text loader names as the end of group `g`.
inline QString NextGroup(const QString& g) {
    static const QString digits = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    bool dec = false;
    const int v = g.toInt(&dec);
    if (dec)
        return QStringLiteral("%1").arg(v + 1, 2, 10, QLatin1Char('0'));
    return g.left(1) + digits[(digits.indexOf(g[1]) + 1) % digits.size()];
}

// Screen keys the code loads texts from: a four-character start key followed
// by the end group its loader names ("4301", "44"), wherever the pair is
// written (a call, a table). Key -> where it was found.
inline std::map<QString, QString> ScreenKeys() {
    static const QRegularExpression pair(QStringLiteral(
        R"re("([0-9A-Z]{2})([0-9A-Z]{2})"\s*\)?\s*,\s*(?:QStringLiteral\(|QLatin1String\()?\s*"([0-9A-Z]{2})")re"));
    std::map<QString, QString> keys;
    for (const auto& [path, text] : ProgramSources())
        for (auto m = pair.globalMatch(text); m.hasNext();) {
            const auto hit = m.next();
            if (hit.captured(3) == NextGroup(hit.captured(1)))
                keys.emplace(hit.captured(1) + hit.captured(2),
                             QStringLiteral("%1:%2").arg(path).arg(LineOf(text, hit.capturedStart())));
        }
    return keys;
}

} // namespace sftest
