#pragma once

// The daemon's link to the message bus: registers as QVXPC_PROCESS_DEVICE (retrying once a
// second, at most 11 attempts), hands every received message to the main thread, and sends the
// daemon's messages by row of its send table.
//
// A "SCAN" message is written to a file of its own before it goes out and stays there until the
// registration engine has acknowledged it, so neither a dead engine nor a restart of this program
// loses it: kept messages go out one at a time, in order, once the engine is on the bus again. One
// kept past its bound is given up: the scan's PDF files move to the user's documents and a notice
// names them.

#include "XpcVocabulary.h"

#include "QVDispatch/SerialQueue.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace qv::resident {

class QVXPCController : public QObject {
    Q_OBJECT
public:
    // Runs on the main thread for every received message, in arrival order.
    using MessageHandler = std::function<void(const QVariantMap& message)>;
    // Whether a program (by bundle identifier) is running / has finished launching.
    using RunningCheck = std::function<bool(const QString& bundleId)>;

    static constexpr int kInitialRetryCount = 10;
    static constexpr int kDefaultRetryIntervalMs = 1000;
    static constexpr int kLaunchWaitChecks = 10;
    static constexpr int kLaunchWaitIntervalMs = 500;
    // SCAN messages kept while the registration engine is not running.
    static constexpr size_t kMaxQueuedScanMessages = 10000;
    // How long a SCAN message waits for the registration engine before its files are offered.
    static constexpr qint64 kDefaultKeptScanBoundMs = 120000;

    explicit QVXPCController(QObject* parent = nullptr);
    ~QVXPCController() override;

    void setMessageHandler(MessageHandler handler);
    void setRetryIntervalMs(int ms);
    void setRunningChecks(RunningCheck launched, RunningCheck finishedLaunching);
    // The folder of the kept SCAN messages (by default under the daemon's application support) and
    // how long one waits. Set before connecting.
    void setKeptScanFolder(const QString& folder) { m_keptFolder = folder; }
    QString keptScanFolder() const;
    void setKeptScanBoundMs(qint64 ms) { m_keptBoundMs = ms; }
    // Where the PDF files of a SCAN message given up go (by default the user's documents).
    void setOfferFolder(const QString& folder) { m_offerFolder = folder; }
    // Runs on the main thread for each given-up message, with the paths its files moved to; by
    // default a user notification naming them.
    using OfferHandler = std::function<void(const QVariantMap& message, const QStringList& offered)>;
    void setOfferHandler(OfferHandler handler) { m_offerHandler = std::move(handler); }

    // Registers on the bus; the first call also takes up the SCAN messages an earlier run kept.
    void connectXPCService();
    // Leaves the bus: no more messages, and this process's entry leaves the name table.
    void disConnectXPCService();
    void releaseCheckConnetTimer();
    void checkConnectResult();

    bool isConnected() const { return m_bIsXPCConnectSuccess; }
    int retryCount() const { return m_iRetryCount; }
    bool isCheckTimerRunning() const { return m_timerCheckXPCConnectStatus != nullptr; }

    // Sends the payload (or an empty message) with "ACTION" set to the row's action, to the row's
    // target. Returns at once; the outcome is logged.
    void sendXPCMessage(int row, const std::optional<QVariantMap>& userInfo);
    // The firmware-update notice for a device type: `writeNotice` stores {"Firm_Update_ID": id}
    // (0 on success), then row 77 goes out.
    void sendFirmUpdateMessage(int deviceType, const std::function<int(const QVariantMap&)>& writeNotice);
    // Waits (bounded) until every send asked so far has been handed to the bus (tests, quit).
    void flushSends();
    // SCAN messages waiting for the registration engine, all or those of one scan.
    size_t queuedScanMessages() const;
    bool isScanKept(const QString& scanId) const { return keptScanMessages(scanId) > 0; }
    size_t keptScanMessages(const QString& scanId) const;
    // Asks the registration engine which of a scan's contents it has stored; it answers with
    // "SCAN_REGISTER_CHECK_RE" ("ScanID", "StoredContentIDs").
    void askScanStored(const QString& scanId, const QStringList& contentIds);
    // Tells a running registration engine that a scan's work folder is marked ended, so that it
    // clears the folder (and offers again what of the scan it did not store) without waiting for
    // its next start.
    void tellScanEnded(const QString& scanId);
    // Offers at once what of a scan the daemon has given up still waits for the engine (the PDF
    // files of its contents), as past the bound.
    void offerKeptScan(const QString& scanId);

private:
    void sendOnQueue(int row, QVariantMap message);
    void sendNow(int row, const QString& target, const QString& action, const QVariantMap& message);
    struct KeptScan {
        QString file; // empty when it could not be written
        QVariantMap message;
        qint64 keptAtMs = 0;
    };
    void keepScan(const QVariantMap& message);
    void loadKeptScans();
    void deliverQueuedScans();
    void onScanSent(bool delivered);
    void offerScan(const KeptScan& kept);
    void scheduleScanRetry();

    QTimer* m_timerCheckXPCConnectStatus = nullptr;
    bool m_bIsXPCConnectSuccess = false;
    int m_iRetryCount = kInitialRetryCount;
    int m_retryIntervalMs = kDefaultRetryIntervalMs;
    MessageHandler m_handler;
    RunningCheck m_isLaunched;
    RunningCheck m_isFinishedLaunching;
    mutable std::mutex m_scanMutex;
    std::deque<KeptScan> m_queuedScans;
    bool m_scanRetryScheduled = false;
    bool m_scanInFlight = false;
    size_t m_loggedWaiting = 0; // the waiting count last logged
    bool m_keptLoaded = false;
    uint64_t m_keptSequence = 0;
    // The work folders of scans whose kept messages were offered, by scan, until their closing
    // message is (under m_scanMutex).
    QHash<QString, QString> m_offeredWorkFolders;
    QString m_keptFolder;
    QString m_offerFolder;
    qint64 m_keptBoundMs = kDefaultKeptScanBoundMs;
    OfferHandler m_offerHandler;
    // Reached from the bus's send queue after this object may have gone.
    struct Link {
        std::mutex mutex;
        QVXPCController* owner = nullptr;
    };
    std::shared_ptr<Link> m_link = std::make_shared<Link>();
    // Last, so that its worker starts after every other member exists.
    std::unique_ptr<SerialQueue> m_sendQueue;
};

} // namespace qv::resident
