/*
 * Reads and writes text settings in an INI file through QSettings. Each call opens the store
 * afresh through OpenStore, so no settings object is shared between calls.
 */
#include "platform/registry.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace platform {

static std::unique_ptr<QSettings> OpenStore() {
    // Looked up on every call; an empty variable counts as unset.
    const QString file = qEnvironmentVariable("SERVOSTAT_REGISTRY");
    if (!file.isEmpty())
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Halverston",
                                       "DRAVENT4K");
}

bool RegReadValue(const QString& name, QString& value) {
    auto s = OpenStore();
    const QString key = QStringLiteral("CurrentVersion/") + name;
    // On failure `value` keeps what the caller put there.
    if (s->status() != QSettings::NoError || !s->contains(key))
        return false;
    value = s->value(key).toString();
    return true;
}

RegKind RegReadString(const QString& name, QString& value) {
    auto s = OpenStore();
    const QString key = QStringLiteral("CurrentVersion/") + name;
    if (s->status() != QSettings::NoError || !s->contains(key))
        return RegKind::Missing;
    const QVariant v = s->value(key);
    switch (v.typeId()) {
    case QMetaType::QString:
        value = v.toString();
        return RegKind::String;
    case QMetaType::QStringList:
        // The spacing around commas is not kept: "a,b" comes back as "a, b".
        value = v.toStringList().join(QStringLiteral(", "));
        return RegKind::String;
    default:
        return RegKind::Other;
    }
}

QString RegStorePath() {
    return OpenStore()->fileName();
}

QString RegSetting(const QString& key, const QString& def) {
    auto s = OpenStore();
    return s->value(key, def).toString();
}

bool RegSaveSetting(const QString& key, const QString& value) {
    auto s = OpenStore();
    s->setValue(key, value);
    // setValue alone may leave the change in memory; sync writes it out now, so that the status
    // tells whether the write worked.
    s->sync();
    return s->status() == QSettings::NoError;
}

} // namespace platform
