#pragma once
// Every amplifier kind the system setting window offers: type and model
// variant from "kindsdsp.dat", each with its classes from "clsdisp.dat", as
// the committed system folder has them.
#include <QFile>
#include <QList>
#include <QString>

#include <utility>
#include <vector>

namespace testsupport {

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

} // namespace testsupport
