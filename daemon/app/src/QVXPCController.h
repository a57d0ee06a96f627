#pragma once

// The daemon's link to the message bus: registers as QVXPC_PROCESS_DEVICE (retrying once a
// second, at most 11 attempts), hands every received message to the main thread, and sends the
// daemon's messages by row of its send table.

#include "XpcVocabulary.h"

#include "QVDispatch/SerialQueue.h"

#include <QObject>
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

    explicit QVXPCController(QObject* parent = nullptr);
    ~QVXPCController() override;

    void setMessageHandler(MessageHandler handler);
    void setRetryIntervalMs(int ms);
    void setRunningChecks(RunningCheck launched, RunningCheck finishedLaunching);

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
    // SCAN messages waiting for the registration engine.
    size_t queuedScanMessages() const;

private:
    void sendOnQueue(int row, QVariantMap message);
    void sendNow(int row, const QString& target, const QString& action, const QVariantMap& message);
    void deliverQueuedScans();
    void scheduleScanRetry();

    QTimer* m_timerCheckXPCConnectStatus = nullptr;
    bool m_bIsXPCConnectSuccess = false;
    int m_iRetryCount = kInitialRetryCount;
    int m_retryIntervalMs = kDefaultRetryIntervalMs;
    MessageHandler m_handler;
    RunningCheck m_isLaunched;
    RunningCheck m_isFinishedLaunching;
    mutable std::mutex m_scanMutex;
    std::deque<QVariantMap> m_queuedScans;
    bool m_scanRetryScheduled = false;
    // Last, so that its worker starts after every other member exists.
    std::unique_ptr<SerialQueue> m_sendQueue;
};

} // namespace qv::resident
