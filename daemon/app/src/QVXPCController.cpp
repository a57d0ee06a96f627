#include "QVXPCController.h"

#include "ResidentUtils.h"

#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/defaults/Defaults.h"

#include <QCoreApplication>
#include <QThread>

#include <unistd.h>

namespace qv::resident {

using namespace qv::xpc;

namespace {

bool isTarget(const QString& target, const char* name) {
    return target == QLatin1String(name);
}

// The bundle identifier of the three targets whose sends are dropped while they do not run.
QString watchedBundleId(const QString& target) {
    if (isTarget(target, QVXPC_PROCESS_DBREGISTE)) return bundleIdRegister();
    if (isTarget(target, QVXPC_PROCESS_DAZU_WIZARD)) return bundleIdWizard();
    if (isTarget(target, QVXPC_PROCESS_DAZU)) return bundleIdHome();
    return {};
}

} // namespace

QVXPCController::QVXPCController(QObject* parent)
    : QObject(parent), m_isLaunched(isAppLaunchedByBundleID),
      m_isFinishedLaunching(isAppFinishedLaunchingByBundleID),
      m_sendQueue(std::make_unique<SerialQueue>("jp.co.quelt.QvhResident.send")) {}

QVXPCController::~QVXPCController() {
    releaseCheckConnetTimer();
    m_sendQueue.reset();
}

void QVXPCController::setMessageHandler(MessageHandler handler) {
    m_handler = std::move(handler);
}
void QVXPCController::setRetryIntervalMs(int ms) {
    m_retryIntervalMs = ms > 0 ? ms : kDefaultRetryIntervalMs;
}
void QVXPCController::setRunningChecks(RunningCheck launched, RunningCheck finishedLaunching) {
    m_isLaunched = std::move(launched);
    m_isFinishedLaunching = std::move(finishedLaunching);
}

void QVXPCController::connectXPCService() {
    QVXPCService::sharedXPCService()->connect(
        QLatin1String(QVXPC_PROCESS_DEVICE),
        [this](const std::optional<QVariantMap>& message) {
            // On the bus's receive queue: hand the message to the main thread without waiting.
            if (!message) {
                QVLOG_WARN("[XPC] dropped a message whose payload could not be read");
                return;
            }
            if (!message->contains(QLatin1String(ACTION)) &&
                message->value(QLatin1String(SRC_NAME)).toString() !=
                    QLatin1String(QVXPC_PROCESS_IMGPROCESS_SCAN)) {
                QVLOG_WARN("[XPC] dropped a message without ACTION from %s",
                           qUtf8Printable(message->value(QLatin1String(SRC_NAME)).toString()));
                return;
            }
            const QVariantMap copy = *message;
            mainQueueAsync([this, copy] {
                if (m_handler) m_handler(copy);
            });
        },
        [this](const QVXPCError& error) {
            if (error.code == kCodeSuccess)
                m_bIsXPCConnectSuccess = true;
            else
                QVLOG_ERROR("connect xpc failed, %s (%d)", qUtf8Printable(error.localizedFailureReason),
                            error.code);
        });
    if (!m_timerCheckXPCConnectStatus) {
        m_timerCheckXPCConnectStatus = new QTimer(this);
        m_timerCheckXPCConnectStatus->setInterval(m_retryIntervalMs);
        QObject::connect(m_timerCheckXPCConnectStatus, &QTimer::timeout, this,
                         &QVXPCController::checkConnectResult);
        m_timerCheckXPCConnectStatus->start();
    }
}

void QVXPCController::checkConnectResult() {
    if (m_bIsXPCConnectSuccess) {
        releaseCheckConnetTimer();
        return;
    }
    if (m_iRetryCount > 0) {
        --m_iRetryCount;
        connectXPCService();
        return;
    }
    QVLOG_ERROR("connect failed after retry 10 times.");
    releaseCheckConnetTimer();
}

void QVXPCController::releaseCheckConnetTimer() {
    if (!m_timerCheckXPCConnectStatus) return;
    m_timerCheckXPCConnectStatus->stop();
    m_timerCheckXPCConnectStatus->deleteLater();
    m_timerCheckXPCConnectStatus = nullptr;
}

void QVXPCController::disConnectXPCService() {
    QVXPCService* service = QVXPCService::sharedXPCService();
    service->invalidate(); // also takes this program's entry out of the name table
    m_bIsXPCConnectSuccess = false;
}

void QVXPCController::sendXPCMessage(int row, const std::optional<QVariantMap>& userInfo) {
    const SendRow r = sendRow(row);
    if (!r.target || !r.action) {
        QVLOG_WARN("para is not correct.");
        return;
    }
    QVariantMap message = userInfo.value_or(QVariantMap());
    message.insert(QLatin1String(ACTION), QLatin1String(r.action));
    m_sendQueue->async([this, row, message] { sendOnQueue(row, message); });
}

void QVXPCController::sendOnQueue(int row, QVariantMap message) {
    const QString target = targetNameForSend(row);
    const QString action = actionNameForSend(row);
    const QString bundleId = watchedBundleId(target);
    const bool isScan = row == ROW_SCAN;
    if (isScan) {
        std::lock_guard lock(m_scanMutex);
        // A SCAN waits behind earlier ones that wait for the registration engine.
        if (!m_queuedScans.empty() || !m_isLaunched(bundleId)) {
            if (m_queuedScans.size() >= kMaxQueuedScanMessages) {
                QVLOG_ERROR("[XPC] the registration engine is not running; dropped a SCAN message, %zu wait",
                            m_queuedScans.size());
                return;
            }
            m_queuedScans.push_back(message);
            QVLOG_NOTICE("[XPC] the registration engine is not running; SCAN message kept (%zu waiting)",
                         m_queuedScans.size());
            if (!m_scanRetryScheduled) {
                m_scanRetryScheduled = true;
                mainQueueAsync([this] { scheduleScanRetry(); });
            }
            return;
        }
    } else if (!bundleId.isEmpty() && !m_isLaunched(bundleId)) {
        return;
    }
    if (isTarget(target, QVXPC_PROCESS_DAZU)) {
        for (int i = 0; i < kLaunchWaitChecks && !m_isFinishedLaunching(bundleId); ++i)
            QThread::msleep(kLaunchWaitIntervalMs);
    }
    sendNow(row, target, action, message);
}

void QVXPCController::sendNow(int row, const QString& target, const QString& action,
                              const QVariantMap& message) {
    QVXPCService* service = QVXPCService::sharedXPCService();
    if (isNeedUseSend4M1(row, message)) {
        service->sendInfo4M1(target, message, [target, action](const QVXPCError& e) {
            if (e.code != kCodeSuccess)
                QVLOG_WARN("[XPC] send xpc message for M1 to %s failed, action name is %s, error code is %d.",
                           qUtf8Printable(target), qUtf8Printable(action), e.code);
            else
                QVLOG_DEBUG("[XPC] send xpc message for M1 to %s success, action name is %s.",
                            qUtf8Printable(target), qUtf8Printable(action));
        });
    } else {
        service->sendInfo(target, message, [target, action](const QVXPCError& e) {
            if (e.code != kCodeSuccess)
                QVLOG_WARN("[XPC] send xpc message to %s failed, action name is %s, error code is %d.",
                           qUtf8Printable(target), qUtf8Printable(action), e.code);
            else
                QVLOG_DEBUG("[XPC] send xpc message to %s success, action name is %s.",
                            qUtf8Printable(target), qUtf8Printable(action));
        });
    }
}

void QVXPCController::scheduleScanRetry() {
    QTimer::singleShot(m_retryIntervalMs, this,
                       [this] { m_sendQueue->async([this] { deliverQueuedScans(); }); });
}

void QVXPCController::deliverQueuedScans() {
    std::deque<QVariantMap> ready;
    {
        std::lock_guard lock(m_scanMutex);
        if (!m_queuedScans.empty() && !m_isLaunched(bundleIdRegister())) {
            mainQueueAsync([this] { scheduleScanRetry(); });
            return;
        }
        ready.swap(m_queuedScans);
        m_scanRetryScheduled = false;
    }
    const QString target = targetNameForSend(ROW_SCAN);
    const QString action = actionNameForSend(ROW_SCAN);
    for (const QVariantMap& message : ready)
        sendNow(ROW_SCAN, target, action, message);
}

size_t QVXPCController::queuedScanMessages() const {
    std::lock_guard lock(m_scanMutex);
    return m_queuedScans.size();
}

void QVXPCController::flushSends() {
    m_sendQueue->sync([] {});
}

void QVXPCController::sendFirmUpdateMessage(int deviceType,
                                            const std::function<int(const QVariantMap&)>& writeNotice) {
    static const int types[] = {16, 17, 18, 19, 32, 40, 50, 51, 52};
    if (std::find(std::begin(types), std::end(types), deviceType) == std::end(types)) {
        QVLOG_WARN("strUpdateID is nil.");
        return;
    }
    const QVariantMap notice{
        {QStringLiteral("Firm_Update_ID"), QStringLiteral("DeviceType%1").arg(deviceType)}};
    if (writeNotice && writeNotice(notice) == 0) sendXPCMessage(ROW_DAZU_FIRMUPDATE, std::nullopt);
}

} // namespace qv::resident
