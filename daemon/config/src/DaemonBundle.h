#pragma once

// What the store reads from the daemon's own resources: its Info.plist, its string table and the
// template file.

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace qv::config {

// The path of a resource file of the daemon.
QString daemonResourcePath(const QString& name);
// A value of the daemon's Info.plist.
QVariant daemonInfoValue(const QString& key);
// The daemon's bundle identifier (its user-defaults domain).
QString daemonBundleIdentifier();
// The text of a key of the daemon's string table, or `fallback` when the table has none.
QString daemonString(const QString& key, const QString& fallback = QString());

} // namespace qv::config
