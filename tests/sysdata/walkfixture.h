#pragma once
// What the system-folder tests walk: every amplifier kind (kinds.h) and the
// source files of the program.
#include "kinds.h"

// The program's table of windows by name (it lives in link/ where the
// window services sit below the windows).
#if __has_include("link/formtable.h")
#include "link/formtable.h"
namespace windowtable = sslink;
#else
#include "link/formtable.h"
namespace windowtable = mainwin;
#endif

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>

#include <map>

namespace sftest {

using namespace testsupport;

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
    if (dec && v == 99)
        return QStringLiteral("A0"); // the groups run on in letters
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
