/*
 * Keeps the scan status and the current profile in a plist shared with other programs. Changes go
 * through update(), which hands the caller's function the dictionary under the file lock; read()
 * takes no lock.
 */
#include "ScanStatusFile.h"

#include "LockedPlist.h"

#include "QVCommonFunc.h"
#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <QFileInfo>

namespace qv::resident::connection {

namespace {

constexpr char kScanStatus[] = "ScanStatus";
constexpr char kScanProfile[] = "ScanProfile";

} // namespace

ScanStatusFile::ScanStatusFile(QString path, qv::Clock* clock)
    : m_path(path.isEmpty() ? qv::config::QVCommonFunc::scanStatusPlistPath() : std::move(path)),
      m_clock(clock ? clock : qv::Clock::shared().get()) {}

QVariantMap ScanStatusFile::read() const {
    // A missing file reads as an empty map, the same as a file without entries.
    if (!QFileInfo::exists(m_path)) return {};
    return qv::plist::readPlist(m_path).toMap();
}

bool ScanStatusFile::update(const std::function<void(QVariantMap&)>& change) {
    return qv::config::updateLockedPlist(
        m_path,
        [&change](QVariantMap& dict) {
            change(dict);
            return true;
        },
        m_clock, kLockWaitMs);
}

bool ScanStatusFile::updateScanStatusPlist(int status, const QVariantMap& scanProfile) {
    return update([&](QVariantMap& dict) {
        dict.insert(QLatin1String(kScanStatus), status);
        // A profile is stored only for status 1 with a non-empty profile. In the other cases the
        // entry is removed, so that a finished scan leaves no stale profile behind.
        if (status == 1 && !scanProfile.isEmpty())
            dict.insert(
                QLatin1String(kScanProfile),
                QVariantMap{
                    {QStringLiteral("ProfileID"), scanProfile.value(QStringLiteral("ProfileID"))},
                    {QStringLiteral("ProfileName"), scanProfile.value(QStringLiteral("Setting Name"))},
                    {QStringLiteral("SaveFolder"), scanProfile.value(QStringLiteral("Save Folder"))}});
        else
            dict.remove(QLatin1String(kScanProfile));
    });
}

} // namespace qv::resident::connection
