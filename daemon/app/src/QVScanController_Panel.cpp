// What the touch-panel, network and REST device classes ask of the scan controller beyond the scan
// host: the internal notifications their watches raise, this computer's identity (host id and
// connector), the active device, the open window and the stored authentication codes. The button
// and power threads call these; each reads atomics or goes through the notification queue.
#include "QVScanController.h"

#include "ConfigKeys.h"
#include "ConnectorInfo.h"
#include "InternalEvents.h"
#include "MainThreadQueue.h"
#include "QVMainController.h"
#include "QVUIController.h"
#include "SettingCommands.h"
#include "WifiConnection.h"

#include "QVLog/QVLog.h"

namespace qv::resident {

// An empty info map stays empty here, and postNotification uses that to choose the call without
// user information first.
void QVScanController::postMonitorNotification(const std::string& name,
                                               const std::map<std::string, int64_t>& info) {
    QVariantMap userInfo;
    for (const auto& [key, value] : info)
        userInfo.insert(QString::fromStdString(key), qlonglong(value));
    postNotification(QString::fromStdString(name), userInfo);
}

// Turns the name into a command code and queues it. Code 0 means the name is unknown, so nothing
// is queued. The two queue calls are joined by ||, so the second runs only when the first returns
// non-zero: an event with information is tried with it first and, if refused, is posted without
// it.
void QVScanController::postNotification(const QString& name, const QVariantMap& info) {
    const int code = GetCommandIDFromNotificationName(name);
    if (code == 0) {
        QVLOG_WARN("The device reported an unknown event \"%s\".", qPrintable(name));
        return;
    }
    // Each event has its column: with user information, without, or both.
    const bool posted = info.isEmpty()
                            ? SendNotificationQueueToMonitor(code, kPostASAP) == 0 ||
                                  SendNotificationQueueToMonitorToUSerInfo(code, kPostASAP, &info) == 0
                            : SendNotificationQueueToMonitorToUSerInfo(code, kPostASAP, &info) == 0 ||
                                  SendNotificationQueueToMonitor(code, kPostASAP) == 0;
    if (!posted) QVLOG_WARN("The device's event \"%s\" could not be posted.", qPrintable(name));
}

uint64_t QVScanController::hostIdForBracken() {
    return g_uiHostIDForBracken;
}

QVariantMap QVScanController::connectorId() {
    return connection::connectorIdOf(connectorInfo(2));
}

// The null test matters: with no active device, a null argument would otherwise compare equal and
// count as active.
bool QVScanController::isActiveDevice(const device::QVDevCtl* device) {
    return device && activeDevice() == device;
}

int64_t QVScanController::deviceStatus() {
    return m_connection ? m_connection->primaryStatus() : 0;
}

// Reads byte 21, so the caller's block must hold at least 22 bytes. A null block gives mode 0.
int QVScanController::profileModeWithStatusInfo(const uint8_t* status48) {
    if (!status48) return 0;
    // The REST family's status: the mode byte 21 carries the flag and the selector.
    device::QVTamarack_HARDWARE_STATUS s{};
    // Above 63 means bit 6 or bit 7 is set. The selector is masked but not shifted, so it is 0, 8,
    // 16 or 24. For example, 0x58 (88) gives the flag and 24, while 0x18 gives no flag and 24.
    s.modeFlag = status48[21] > 63;
    s.modeValue = status48[21] & 0x18;
    return connection::profileModeOfStatus(s);
}

bool QVScanController::hostInfoMatches(int profileMode, const QString& hostInfo) {
    return connection::compareHostInfoWithProfileMode(profileMode, hostInfo,
                                                      connection::connectorIdOf(connectorInfo(1)));
}

// An empty serial number gives a null string without asking the key store.
QString QVScanController::deviceAuthCode(const QString& serialNo) {
    return serialNo.isEmpty() ? QString() : m_authKeys.key(serialNo);
}

uint32_t QVScanController::serialNoWithMacAddress(const QString& mac, QString* serialNo) {
    return connection::getSerialNoWithMacAddress(mac, serialNo);
}

bool QVScanController::deviceConnected() {
    return m_connection && m_connection->isDeviceConnected();
}

bool QVScanController::profileSyncSucceeded() {
    return m_pUIController && m_pUIController->m_isProfileSyncSuccessed.load();
}

// The scanner's reply data is dropped; the caller gets the return code alone, or 0xF0000001 when
// there is no command object.
uint32_t QVScanController::doProfileConfiguration(uint32_t code, const QByteArray& data) {
    if (!m_settingCommands) return 0xF0000001u;
    QByteArray reply;
    return m_settingCommands->DoProfileConfiguration(code, data, &reply, false);
}

// Writes *mode only when the command returns 0, so on failure the caller's value stays as it was.
// The second value read is discarded.
uint32_t QVScanController::getWizardMode(uint32_t* mode) {
    if (!mode || !m_settingCommands) return 0xF0000001u;
    int wizard = 0, snapshot = 0;
    const uint32_t rc = m_settingCommands->DoGetWizardMode(&wizard, &snapshot);
    if (rc == 0) *mode = uint32_t(wizard);
    return rc;
}

QByteArray QVScanController::profileUserIdPayload() {
    return m_settingCommands ? m_settingCommands->keptUserIdNotice() : QByteArray();
}

// Without a configuration the user ID goes out empty; without a command object the result is 1.
uint32_t QVScanController::notifyScanner(bool valid) {
    if (!m_settingCommands) return 1;
    QVMonitorConfig* config = m_pUIController ? m_pUIController->monitorConfig() : nullptr;
    const QString userId = config ? config->commonValue(qv::config::kComUserID).toString() : QString();
    return m_settingCommands->notifyScannerWithUserIDValidate(valid, userId);
}

bool QVScanController::panelErrorPending() {
    return m_pUIController && m_pUIController->m_iWindowType.load() == 1;
}

void QVScanController::setDeviceConnected(bool connected) {
    if (m_connection) m_connection->setDeviceConnected(connected);
}

} // namespace qv::resident
