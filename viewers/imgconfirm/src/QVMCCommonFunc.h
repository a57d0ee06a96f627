#pragma once

// The image-check host's plain functions: its log, the preferences folder, the event to the scan
// daemon and the backups of the crop-information lists.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <sys/types.h>

namespace qv::imgconfirm {

// One line to the system log, also on the standard error stream.
void hostLog(const QString& line);

// The user's preferences folder, made when missing; empty when no home is known.
QString GetUserPreferencesPath();

// Finds the running program of a bundle identifier: its pid or 0. By default the launch registry's
// program that runs now; tests replace it.
using ProcessFinder = std::function<pid_t(const QString& bundleId)>;
ProcessFinder& processFinder();

// The scan daemon's bundle identifier (suite prefix + ".QvhResident") and the home application's.
QString daemonBundleId();
QString homeAppBundleId();

// Sends one event to the program of `target` (the scan daemon when empty) with `data` under
// `keyword`; with `reply`, waits for the reply and stores its parameters. The status: 0, -50 when
// the program does not run, or the send's failure.
int32_t sendEvent(const char (&eventClass)[5], const char (&eventId)[5], const QString& target,
                  const char (&keyword)[5], const std::optional<QByteArray>& data, QVariantMap* reply);

void deleteFileAtPath(const QString& path);
// "<list>.plist" -> "<list>.plist.bak".
QString backupPathOf(const QString& path);
// Copies each existing list to its backup: a complete copy replaces an earlier backup, a failed one
// leaves the earlier backup as it was and is logged.
void backUpCropPlist(const QStringList& paths);
// Puts each list that has a backup back from it; the list is replaced in one step, so a failure
// leaves the list as it was.
void restoreCropPlist(const QStringList& paths);

// The processor and system checks of the platform this build stands in for: always newer.
bool isNewerThanSpecialSysVersion(int versionCode);

} // namespace qv::imgconfirm
