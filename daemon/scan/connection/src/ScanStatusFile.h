#pragma once

// The scan-status file that the other programs of the suite read to learn whether the daemon scans
// and with which profile. Every change is a read-modify-write of the whole file under an exclusive
// lock on a lock file beside it, written to a temporary file and renamed into place, so that two
// writers never lose each other's keys and a reader never sees half a file.

#include "qv/Clock.h"

#include <QString>
#include <QVariantMap>

#include <functional>

namespace qv::resident::connection {

class ScanStatusFile {
public:
    // How long a writer waits for the lock before it gives up.
    static constexpr int kLockWaitMs = 5000;

    // `path` defaults to the suite's scan-status file.
    explicit ScanStatusFile(QString path = QString(), qv::Clock* clock = nullptr);

    // Applies `change` to the file's dictionary under the lock; false when the lock stayed busy or
    // the file could not be written (the file is then as before).
    bool update(const std::function<void(QVariantMap&)>& change);
    QVariantMap read() const;

    // The scan status as the scan run reports it: 1 while a scan runs, with {"ProfileID",
    // "ProfileName", "SaveFolder"} of the scan settings' profile; other keys are kept.
    bool updateScanStatusPlist(int status, const QVariantMap& scanProfile);

    const QString& path() const { return m_path; }

private:
    QString m_path;
    qv::Clock* m_clock;
};

} // namespace qv::resident::connection
