#pragma once

// Removes raw page data that has grown stale: once a day every content with raw-data records is
// looked at, and a content with a record older than fourteen days loses all its raw files and
// records. Contents holding book-scan data ("1.dat" in their raw folder) are never touched.

#include <QDateTime>
#include <QHash>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace qv::reg {

// One raw page file of a content: its path below the raw-data folder and when it was made.
struct RawDataInfo {
    std::optional<QString> _rawDataPath;
    std::optional<QDateTime> _createDate;
};
using RawDataDic = QHash<QString, std::vector<RawDataInfo>>;

class RawDataWatcher {
public:
    static RawDataWatcher& shared();
    static constexpr int64_t checkTimeInterval = 86400; // seconds between two passes
    static constexpr int64_t checkTimeLimit = 1209600;  // age above which a record is stale

    // Resolves the raw-data folder and starts the daily timer (its first pass at once) unless it
    // runs already; called on another thread, it does so on the main thread soon after.
    void start();
    // Stops the timer (from any thread); a running pass ends before its next content.
    void stop();
    // The managed raw-data folder (the one a start resolves).
    std::optional<QString> rawDataAbsoluteDir() const;

    // One cleaning pass measured against `now`, on the caller's thread.
    void cleanOnce(const QDateTime& now);
    // Waits until the passes queued so far have ended.
    void waitForPass();

private:
    RawDataWatcher();
    ~RawDataWatcher();
    bool getRawDataDir();
    void rawDataClean();

    std::optional<QString> rawDataAbsoluteDir_;
    std::atomic<bool> bStopCleaning_{false};
    std::unique_ptr<QTimer> timer_;
};

} // namespace qv::reg
