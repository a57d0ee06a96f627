// The preferences window's scanner requests: a scanner's details, forgetting a scanner, storing one
// device's settings, resetting a consumable counter and connecting a network scanner by address.

#include "QVScanController.h"
#include "QVUIController.h"
#include "QVXPCController.h"
#include "XpcVocabulary.h"

#include "ConfigKeys.h"
#include "QVCustomInstallChk/QVCustomInstallChk.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"

namespace qv::resident {

namespace {

// The row numbers that tell the receiver which reply it is getting. They are given explicitly
// because they leave the program: renumbering one would make its reply unrecognisable.
enum ReplyRow : int {
    ROW_DEVICE_IP_CONNECT_RE = 8,
    ROW_DEVICE_SAVEDEVICE_RE = 15,
    ROW_DEVICE_DETAIL_RE = 17,
    ROW_DEVICE_EXPEND_RESET_RE = 18,
    ROW_DEVICE_DELETE_RE = 19,
};

// Codes have a meaning only together with their reply row: 3 is kIPHeldByOther in an
// address-connect reply and kNotSaved in a save reply.
enum : int {
    kDone = 0,
    kIPDisconnectFailed = 2,
    kIPHeldByOther = 3,
    kNotSaved = 3,
    kDeleteWhileScanning = 7,
    kResetNotAttached = 22,
    kResetOccupied = 23,
    kResetFailed = 24,
};

enum : int { kPlover = 50 };

// The store's action for the power settings of a device.
constexpr int kSetDevicePowerAction = 27;

const QString kSerial = QStringLiteral("DeviceSerialNo");
const QString kErrorCode = QStringLiteral("ERROR_CODE");

} // namespace

// Binds each action number to a method taking the request and the reply. The handlers hold a plain
// this, so they may be called only while the controller exists.
void QVUIController::installDeviceRowHandlers() {
    using namespace std::placeholders;
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DEVICE_DETAIL")),
                     std::bind(&QVUIController::onDeviceDetail, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DEVICE_DELETE")),
                     std::bind(&QVUIController::onDeviceDelete, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DEVICE_SAVEDEVICE")),
                     std::bind(&QVUIController::onDeviceSaveDevice, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DEVICE_EXPEND_RESET")),
                     std::bind(&QVUIController::onDeviceExpendReset, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DEVICE_IP_CONNECT")),
                     std::bind(&QVUIController::onDeviceIPConnect, this, _1, _2));
    setActionHandler(actionTypeForReceive(QStringLiteral("ACTION_DEVICE_FIRMUPDATE")),
                     std::bind(&QVUIController::onDeviceFirmUpdate, this, _1, _2));
}

void QVUIController::onDeviceDetail(const QVariantMap& request, QVariantMap& reply) {
    const QString serial = request.value(kSerial).toString();
    // The serial pointer is not null here, so there is always a detail. A serial that matches no
    // connected scanner gets the short map with its state.
    if (const auto detail = getDeviceDetailBySerialNo(&serial))
        reply.insert(QStringLiteral("DeviceDetail"), *detail);
    replyXPCMessage(ROW_DEVICE_DETAIL_RE, reply);
}

// Whether the removal is refused, needless, failed or done, the reply carries the code together
// with the current profiles, devices and selection.
void QVUIController::onDeviceDelete(const QVariantMap& request, QVariantMap& reply) {
    const QString serial = request.value(kSerial).toString();
    int code = kDone;
    // Stays set while the record is removed and the reply is put together, and is cleared just
    // before the reply is sent.
    m_bDeleteDeviceDazu = true;
    // Tested first, so during a scan even an unknown serial gets code 7.
    if (m_bIsScanning) {
        code = kDeleteWhileScanning;
    } else if (!m_config->hasDeviceRecord(serial)) {
        // Nothing to forget: the list the reply carries is the answer.
        code = kDone;
    } else {
        // The scanner is disconnected while its record still exists; the record goes only
        // afterwards.
        if (connectStatus(serial) == 1) disconnectDeviceBySerialNumber(serial);
        checkAndRemoveWifiToolScannerInfo(serial);
        code = m_config->removeDevice(serial);
        if (code == kDone) {
            // Selection and menu bar are cleared only if the removed scanner was the selected one.
            // This has to happen before the reply reads the selection below.
            if (getSelectDeviceSerNo() == serial) {
                saveSelectDeviceSerNo(QString());
                sendDeviceStateChangeToMenubar(QString());
            }
            m_config->saveConfig();
        } else {
            QVLOG_ERROR("[XPC] the scanner record could not be removed: %d", code);
        }
    }
    reply.insert(kErrorCode, code);
    // The lists are read after the removal, so they show the state that the requester should now
    // display.
    reply.insert(QStringLiteral("Profiles"), m_config->profiles());
    reply.insert(QStringLiteral("Devices"), m_config->allDevices());
    reply.insert(QStringLiteral("SelectDevice"), selectionBlock(getSelectDeviceSerNo()));
    m_bDeleteDeviceDazu = false;
    replyXPCMessage(ROW_DEVICE_DELETE_RE, reply);
}

void QVUIController::onDeviceSaveDevice(const QVariantMap& request, QVariantMap& reply) {
    const QVariant device = request.value(QStringLiteral("Device"));
    // Starts as not saved and changes only when the request holds a device map and the store
    // accepts it.
    int code = kNotSaved;
    if (device.typeId() == QMetaType::QVariantMap) {
        const QVariantList one{device};
        // The store takes a list, hence the list of one. Action 27 also sends changed settings to
        // the scanner if it is the connected one, and fails when the map has no serial.
        if (setDevicesByActionType(kSetDevicePowerAction, &one) == 0) {
            // The store call changes only the values held in the configuration; this line is what
            // saves them.
            m_config->saveConfig();
            code = kDone;
        }
    }
    reply.insert(kErrorCode, code);
    replyXPCMessage(ROW_DEVICE_SAVEDEVICE_RE, reply);
}

// Works down a ladder: a scanner must be attached, it must be the one named, and nobody else may
// hold it. Only then is the reset command sent.
void QVUIController::onDeviceExpendReset(const QVariantMap& request, QVariantMap& reply) {
    const QString serial = request.value(kSerial).toString();
    const QString last = m_config->lastConnectDeviceValue(kDevDeviceSerialNo).toString();
    int code = kResetFailed;
    const bool attached = getScanIntValueWithType(5) == 1;
    if (!attached) {
        const bool single = m_pScanController && m_pScanController->isSingleOccupy();
        // With nothing attached, the answer is occupied only if single occupancy is reported and
        // the serial is that of the last connected scanner; any other serial gets 22.
        code = single && serial == last ? kResetOccupied : kResetNotAttached;
    } else if (!m_pScanController || m_pScanController->getCurrentDeviceSerialNumber(
                                         uint8_t(getScanIntValueWithType(1))) != serial) {
        // A scanner is attached but it is not the one asked for, so its counter must not be
        // touched.
        code = kResetNotAttached;
    } else if (isMobileOccupy() || isDeviceQCloudOccupied() ||
               (getScanIntValueWithType(1) == kPlover &&
                (m_pScanController->occupancy(connection::isMobileOccupyForPLOVER) ||
                 m_pScanController->isDeviceQCloudOccupied() || m_pScanController->isSingleOccupy()))) {
        code = kResetOccupied;
    } else {
        // Only ResetType 1 chooses resetManipulateCount3. Any other value, and a missing one,
        // which converts to 0, chooses resetManipulateCount2.
        const uint32_t rc = request.value(QStringLiteral("ResetType")).toInt() == 1
                                ? m_pScanController->resetManipulateCount3()
                                : m_pScanController->resetManipulateCount2();
        if (rc != 0) QVLOG_ERROR("[XPC] the scanner did not reset its counter (0x%x).", rc);
        code = rc == 0 ? kDone : kResetFailed;
    }
    reply.insert(kErrorCode, code);
    replyXPCMessage(ROW_DEVICE_EXPEND_RESET_RE, reply);
}

// The current scanner has to be let go first; if that fails, the reply is code 2 and no connection
// is tried. Otherwise the reply comes from the callback with the result of the attempt.
void QVUIController::onDeviceIPConnect(const QVariantMap& request, QVariantMap& reply) {
    if (disconnectWithCurrentDevice() != 0) {
        reply.insert(kErrorCode, kIPDisconnectFailed);
        replyXPCMessage(ROW_DEVICE_IP_CONNECT_RE, reply);
        return;
    }
    const QString address = request.value(QStringLiteral("IP")).toString();
    const QString serial = request.value(kSerial).toString();
    const bool force = request.value(QStringLiteral("ForceConnect")).toBool();
    // The callback keeps its own copy of the reply, since the handler's reference need not outlive
    // this call. It is mutable so that the result can be added to that copy.
    connectDeviceByIP(&address, serial, force,
                      [this, reply](uint32_t result, const QString& userName) mutable {
                          reply.insert(kErrorCode, int(result));
                          // The user name is passed on only with code 3, when another computer
                          // holds the scanner.
                          if (result == kIPHeldByOther) reply.insert(QStringLiteral("PC_NAME"), userName);
                          replyXPCMessage(ROW_DEVICE_IP_CONNECT_RE, reply);
                      });
}

void QVUIController::onDeviceFirmUpdate(const QVariantMap& request, QVariantMap&) {
    QVScanController* scan = m_pScanController;
    // Without a scan controller no check is queued and no reply is sent from here.
    if (!scan) return;
    // The check reads the device objects, which live on the main thread (a removal destroys them
    // there): it runs there, after this dispatch, and answers by itself. It waits for nothing, as
    // the maker's service is not reached from this build.
    mainQueueAsync([scan, alive = scan->lifetime(), request] {
        // The controller may be destroyed between queueing and running, so its lifetime token is
        // tested before the pointer is used.
        if (!alive.expired()) scan->checkAndDoFirmUpdateFromUpdateButton(request);
    });
}

// The row and the reply are copied into the queued call, so the caller may drop its own at once.
// The reply has not yet been sent when this returns.
void QVUIController::postXPCReply(int row, const QVariantMap& reply) {
    mainQueueAsync([this, row, reply] { replyXPCMessage(row, reply); });
}

void QVUIController::postFirmUpdatePopNotification() {
    mainQueueAsync([this] { showFirmUpdatePopNotification(); });
}

// Does nothing unless QVCIFWUpateType gives 1.
void QVUIController::startFirmUpdateCheckAfterConnection() {
    QVScanController* scan = m_pScanController;
    if (!scan || QVCIFWUpateType() != 1) return;
    // The connection's report comes before the scan controller takes the new device as its
    // active one: the check runs once the report is over, on the main thread, where the device
    // objects live.
    mainQueueAsync([scan, alive = scan->lifetime()] {
        // The plain pointer may be used only after this test, as the controller can go away while
        // the call waits in the queue.
        if (alive.expired()) return;
        // isSetUp is read when the queued call runs, so it tells whether the wizard is active then
        // and not when the connection was reported.
        const QVariantMap parameters{{QStringLiteral("isDeviceON"), 1},
                                     {QStringLiteral("isSetUp"), scan->isWizardWifiSetting() ? 1 : 0}};
        // The code is only logged; no reply is sent from here.
        const int code = scan->checkFirmUpdate(parameters);
        QVLOG_NOTICE("the firmware check after the connection answers %d.", code);
    });
}

} // namespace qv::resident
