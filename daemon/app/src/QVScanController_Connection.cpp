// The scan controller's side of the USB connection: the arrival bookkeeping the notification client
// asks for and the daemon's answers to the connection handling.

#include "InternalEvents.h"
#include "QVScanController.h"
#include "QVUIController.h"

#include "QVDispatch/SerialQueue.h"

#include <condition_variable>

namespace qv::resident {

uint32_t QVScanController::connectingLocation(int slot) {
    return m_connection ? m_connection->connectingLocation(slot) : 0;
}
bool QVScanController::hasErrorLocation(uint32_t location) {
    return m_connection && m_connection->hasErrorLocation(location);
}
void QVScanController::removeErrorLocation(uint32_t location) {
    if (m_connection) m_connection->removeErrorLocation(location);
}
void QVScanController::removeOtherUsedLocation(uint32_t location) {
    if (m_connection) m_connection->removeOtherUsedLocation(location);
}
int QVScanController::multiDevError() {
    return m_connection ? m_connection->multiDevError() : 0;
}
void QVScanController::setMultiDevError(int value) {
    if (m_connection) m_connection->setMultiDevError(value);
}
void QVScanController::setNeedDeviceChangeByManyScanner() {
    if (m_connection) m_connection->setNeedDeviceChangeByManyScanner();
}
uint32_t QVScanController::cloudDeviceLocation() {
    return m_connection ? m_connection->cloudDeviceLocation() : 0;
}

int QVScanController::deviceChange(int hardwareType, bool connected, int status) {
    return m_pUIController ? m_pUIController->deviceChange(hardwareType, connected, status) : 0;
}
QVariantMap QVScanController::autoConnectInfo() {
    return m_pUIController ? m_pUIController->m_dictAutoConnectInfo : QVariantMap();
}
bool QVScanController::exitingWithError() {
    return m_pUIController && m_pUIController->m_bAppExitError;
}
int QVScanController::monitorStatus() {
    return m_pUIController ? int(m_pUIController->m_MonitorStatus) : 0;
}
void QVScanController::setMonitorStatus(int status) {
    if (m_pUIController) m_pUIController->m_MonitorStatus = uint32_t(status);
}
void QVScanController::sendErrorCodeToMonitor(uint32_t code) {
    SendNotificationErrorCodeToMonitor(int64_t(code), 1);
}
int QVScanController::openErrorWindowType() {
    return m_pUIController ? m_pUIController->m_iWindowType : 0;
}

void QVScanController::replayUsbArrivals() {
    if (m_ioServiceClient) m_ioServiceClient->AddDeviceForController();
}

void QVScanController::postToMain(std::function<void()> work) {
    mainQueueAsync(std::move(work));
}

bool QVScanController::runOnMainAndWait(std::function<void()> work, int timeoutMs) {
    if (isMainThread()) {
        work();
        return true;
    }
    struct Done {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    if (!mainQueueAsync([work = std::move(work), done] {
            work();
            std::lock_guard lock(done->mutex);
            done->done = true;
            done->cv.notify_all();
        }))
        return false;
    std::unique_lock lock(done->mutex);
    return done->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done->done; });
}

} // namespace qv::resident
