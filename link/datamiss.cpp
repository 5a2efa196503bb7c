/*
 * Keeps up to 256 distinct misses in one process-wide list; a repeat keeps its old place, and the
 * oldest gives way when full.
 */
#include "link/datamiss.h"

namespace sslink {

namespace {

constexpr int kCapacity = 256;

QStringList& List() {
    static QStringList l;
    return l;
}

} // namespace

void NoteMissing(const QString& what) {
    QStringList& l = List();
    if (l.contains(what))
        return;
    if (l.size() >= kCapacity)
        l.removeFirst();
    l.append(what);
}

QStringList MissingData() { return List(); }

void MissingDataClear() { List().clear(); }

} // namespace sslink
