/*
 * Finds resource files under the daemon's own component directory and reads its Info.plist from
 * there anew on each call, so no state is kept between calls. The bundle identifier comes from a
 * plist lookup and, when that gives no text, is built from the suite prefix and the daemon name.
 */
#include "DaemonBundle.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

namespace qv::config {

namespace {

constexpr char kDaemonComponent[] = "QvhResident";
constexpr char kInfoPlist[] = "Info.plist";
constexpr char kDaemonName[] = "QvhResident";

// A file whose root is not a dictionary gives an empty map, so later lookups return an invalid
// QVariant.
QVariantMap readMap(const QString& path) {
    const QVariant value = qv::plist::readPlist(path);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

} // namespace

QString daemonResourcePath(const QString& name) {
    return QString::fromStdString(
        qv::paths::joinPath(qv::paths::resourceDir(kDaemonComponent), name.toStdString()));
}

QVariant daemonInfoValue(const QString& key) {
    return readMap(daemonResourcePath(QString::fromLatin1(kInfoPlist))).value(key);
}

QString daemonBundleIdentifier() {
    const QString id = daemonInfoValue(QStringLiteral("CFBundleIdentifier")).toString();
    return id.isEmpty()
               ? QString::fromLatin1(qv::kSuitePrefix) + QLatin1Char('.') + QLatin1String(kDaemonName)
               : id;
}

QString daemonString(const QString& key, const QString& fallback) {
    return qv::strings::hasLocalizedString(key) ? qv::strings::localizedString(key) : fallback;
}

} // namespace qv::config
