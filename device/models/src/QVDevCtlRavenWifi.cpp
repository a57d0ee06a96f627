// The Wi-Fi device class: connection set-up and release, the two locks, hardware status, error
// mapping, sense data and the button and status watch.

#include "qv/device/QVDevCtlRavenWifi.h"

#include "PanelStatus.h"
#include "qv/Paths.h"
#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtlFalcon.h"
#include "qv/device/QVUSBDriver.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlRavenWifi";

const char* productNameOf(uint8_t type) {
    switch (type) {
    case 16:
        return "Quvindra Raven  ";
    case 17:
        return "Quvindra Falcon ";
    case 19:
        return "Quvindra Condor ";
    case 32:
        return "Quvindra Robin  ";
    case 50:
        return "Quvindra Plover ";
    default:
        return nullptr;
    }
}
uint64_t seconds(qv::Clock& c) {
    return c.nowMicros() / 1000000;
}
} // namespace

QVDevCtlRavenWifi::QVDevCtlRavenWifi(QVScanHost* host, std::unique_ptr<QVWifiScannerLink> link,
                                     qv::Clock* clock)
    : QVDevCtlCurlew(host, clock), m_pPCWIFIFrmwk(std::move(link)) {
    m_ucHardWareType = 16;
    // The watch's seconds are shared with the touch-panel class.
    QVDevCtlFalcon::s_u64LastUserIDTime = 0;
    QVDevCtlFalcon::s_u64LastPanelTime = 0;
    QVDevCtlFalcon::s_u64LastExitTime = 0;
}

QVDevCtlRavenWifi::~QVDevCtlRavenWifi() {
    // A page loop or a thread of the Robin still running uses the connection object: they end
    // before anything goes.
    m_bStopRequested = true;
    JoinScanThread();
    DestroyGetBatteryInfoThread();
    DestroyContinueScanThread();
    UnlockWifiScanner();
}

QVWifiScannerLink* QVDevCtlRavenWifi::Link(const char* operation) {
    if (!m_bDeviceOpened) {
        QV_DEVLOG(kSrc, QV_ERR_NOT_OPEN, (std::string(operation) + ": Device not created").c_str());
        return nullptr;
    }
    if (!m_pPCWIFIFrmwk) QV_DEVLOG(kSrc, QV_ERR_NO_DRIVER, "m_pPCWIFIFrmwk is NULL");
    return m_pPCWIFIFrmwk.get();
}

// --- locks

uint32_t QVDevCtlRavenWifi::LockDevice() {
    if (!m_sem.try_acquire()) return QV_ERR_LOCK_BUSY;
    m_lockOwner = std::this_thread::get_id();
    m_bLocked = true;
    return QV_OK;
}

uint32_t QVDevCtlRavenWifi::UnlockDevice() {
    // A lock nobody holds stays as it is (a second release would let two holders in).
    if (!m_bLocked.exchange(false)) return QV_OK;
    m_lockOwner = std::thread::id();
    m_sem.release();
    return QV_OK;
}

bool QVDevCtlRavenWifi::LockDeviceForCall() {
    while (LockDevice() == QV_ERR_LOCK_BUSY)
        m_clock->sleepMillis(3);
    return true;
}

std::string QVDevCtlRavenWifi::WifiLockFilePath() {
    const std::string dir = qv::paths::runtimeDir();
    return dir.empty() ? std::string() : qv::paths::joinPath(dir, "pcwifioccupy.filelock");
}

bool QVDevCtlRavenWifi::LockWifiScanner() {
    UnlockWifiScanner();
    const std::string path = WifiLockFilePath();
    if (path.empty()) return false;
    // The per-user runtime folder holds the lock: only this user's programs can take it.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        QV_DEVLOG(kSrc, QV_ERR_IN_USE_JOB, "open file lock is fail!");
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        QV_DEVLOG(kSrc, QV_ERR_IN_USE_JOB, "lock file lock is fail!");
        ::close(fd);
        return false;
    }
    m_iLockFileFd = fd;
    return true;
}

void QVDevCtlRavenWifi::UnlockWifiScanner() {
    if (m_iLockFileFd < 0) return;
    ::flock(m_iLockFileFd, LOCK_UN);
    ::close(m_iLockFileFd);
    m_iLockFileFd = -1;
}

// --- connection

uint32_t QVDevCtlRavenWifi::CreateDevice(const QVariantMap& info, const QString& password, double keepAlive,
                                         QVWifiScannerLink::CallBack callback, uint64_t hostId) {
    if (m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_ALREADY_OPEN, "Device already opened");
    if (!m_pPCWIFIFrmwk) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "m_pPCWIFIFrmwk is NULL");
    if (uint16_t(info.value("UseIFVersion").toUInt()) <= 2) return QV_WIFI_OLD_INTERFACE;
    if (!LockWifiScanner()) return QV_DEVFAIL(kSrc, QV_ERR_IN_USE_JOB, "Lock wifi scanner fail");
    while (LockDevice() == QV_ERR_LOCK_BUSY)
        m_clock->sleepMillis(3);
    const uint32_t mode = IsHostIdFamily() ? 0xFFFFFFFFu : 0;
    uint32_t rc =
        m_pPCWIFIFrmwk->reserveScanner(info, password, uint8_t(int64_t(keepAlive)), callback, hostId, mode);
    if (rc != QV_OK) {
        rc = DoCheckReturnError(rc);
        m_bDeviceOpened = false;
        UnlockDevice();
        UnlockWifiScanner();
        return rc;
    }
    m_bDeviceOpened = true;
    m_dictDeviceInfo = info;
    m_strPassword = password;
    m_dKeepAliveInterval = keepAlive;
    m_u64HostID = hostId;
    auto cleanUp = [&](uint32_t result) {
        QV_DEVLOG(kSrc, result, "Check error");
        ReleaseDevice(true);
        return result;
    };
    rc = DoCheckDeviceCondition();
    if (rc != QV_OK) return cleanUp(DoCheckReturnError(rc));
    const uint8_t t = m_ucHardWareType;
    const bool red = (info.value("DeviceREDMode").toLongLong() & 8) &&
                     ((t == 32 && std::strncmp(m_props.firmware, "BE00", 4) >= 0) ||
                      (t == 50 && std::strncmp(m_props.firmware, "0L00", 4) >= 0));
    if (red) {
        QVTouchPanelHost* panel = dynamic_cast<QVTouchPanelHost*>(m_host);
        const QString code = panel ? panel->deviceAuthCode(info.value("SerialNo").toString()) : QString();
        if (!code.isEmpty()) {
            const uint32_t answer = panel->generateAuthInfoCheck(code);
            if (answer == 16 && t != 32) {
                QV_DEVLOG(kSrc, DoCheckReturnError(answer), "The authentication code was refused");
                m_bAuthPending = true;
            } else if (answer != QV_OK) {
                return cleanUp(DoCheckReturnError(answer));
            }
        } else if (t == 32) {
            return cleanUp(QV_ERR_GENERAL);
        } else {
            m_bAuthPending = true;
        }
        if (m_bAuthPending) {
            // The scanner stays reserved for the authentication the caller runs next.
            DoStopKeepAlive();
            UnlockDevice();
            return QV_WIFI_AUTH_PENDING;
        }
    }
    rc = DoCheckScanReady();
    if (rc != QV_OK) return cleanUp(DoCheckReturnError(rc));
    rc = DoCreateDevice();
    if (rc != QV_OK) return cleanUp(DoCheckReturnError(QV_ERR_GENERAL));
    uint8_t raw[48] = {0};
    rc = GetRawHardwareStatus(raw);
    if (rc != QV_OK) return cleanUp(DoCheckReturnError(rc));
    PanelStatus s{};
    std::memcpy(s.raw, raw, 48);
    DecodePanelStatus(s, m_ucHardWareType, m_nCloudServiceSetting);
    m_bCloudEnabled = s.cloudEnabled;
    m_bCloudOccupied = s.cloudOccupied;
    if (IsHostIdFamily()) {
        m_bOccupied = s.occupied, m_bOverWifi = s.overWifi, m_uiToolWord = s.toolWord();
        m_bByProfile = s.byProfile, m_bPanelInUse = s.panelInUse;
    }
    if (m_ucHardWareType == 17 || m_ucHardWareType == 19) m_bSingleMode = s.single, m_bModeBit = s.modeBit;
    UnlockDevice();
    return QV_OK;
}

uint32_t QVDevCtlRavenWifi::ReleaseDevice(bool notify) {
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "Device is not open");
    uint32_t rc = QV_OK;
    if (!m_pPCWIFIFrmwk) rc = QV_ERR_GENERAL;
    // A job still open ends first, unless the network is gone or someone else holds the device
    // (the caller's own hold counts as the lock taken).
    if (m_pPCWIFIFrmwk && !m_bNetworkCutOff) {
        if (m_bLocked && m_lockOwner.load() == std::this_thread::get_id()) {
            DoBatch(false);
        } else if (LockDevice() != QV_ERR_LOCK_BUSY) {
            DoBatch(false);
            UnlockDevice();
        }
    }
    m_bReservedOnly = false;
    if (m_pPCWIFIFrmwk) {
        rc = DoReleaseDevice();
        if (rc == QV_OK) rc = m_pPCWIFIFrmwk->releaseScanner(notify);
    }
    // The caller's device lock and the program lock are given back exactly here.
    UnlockDevice();
    UnlockWifiScanner();
    m_bDeviceOpened = false;
    return rc;
}

uint32_t QVDevCtlRavenWifi::HandleDisconnect() {
    m_bNetworkCutOff = true;
    if (!m_bDeviceOpened) {
        UnlockWifiScanner();
        return QV_OK;
    }
    // A scan in progress gives the device lock back once its telegram to the lost scanner failed.
    LockDeviceForCall();
    m_bBatchMode = false;
    m_bReadPending = false;
    const uint32_t rc = ReleaseDevice(false);
    m_bNetworkCutOff = false;
    return rc;
}

uint32_t QVDevCtlRavenWifi::ReserveDevice(const QVariantMap& info, const QString& password, double keepAlive,
                                          uint32_t reserveMode) {
    QVWifiScannerLink* link = Link("ReserveDevice");
    if (!link) return m_bDeviceOpened ? QV_ERR_GENERAL : QV_ERR_NOT_OPEN;
    const uint32_t rc =
        link->reserveScannerOnly(info, password, uint8_t(int64_t(keepAlive)), m_u64HostID, reserveMode);
    if (rc == QV_OK && reserveMode == 0) m_bReservedOnly = true;
    return rc;
}

uint32_t QVDevCtlRavenWifi::ReserveDevice_Plover(const QVariantMap& info, const QString& password,
                                                 uint8_t keepAlive, uint64_t hostId, uint32_t reserveMode) {
    QVWifiScannerLink* link = Link("ReserveDevice_Plover");
    if (!link) return m_bDeviceOpened ? QV_ERR_GENERAL : QV_ERR_NOT_OPEN;
    const uint32_t rc = link->reserveScannerOnly(info, password, keepAlive, hostId, reserveMode);
    if (rc == QV_WIFI_ALREADY_OCCUPIED && reserveMode == 0) link->stopKeepAliveDeviceOnly();
    return rc;
}

uint32_t QVDevCtlRavenWifi::ReleaseScanner(bool notify) {
    QVWifiScannerLink* link = Link("ReleaseScanner");
    if (!link) return m_bDeviceOpened ? QV_ERR_GENERAL : QV_ERR_NOT_OPEN;
    m_bReservedOnly = false;
    return link->releaseScannerOnly(notify);
}

uint32_t QVDevCtlRavenWifi::DoStopKeepAlive() {
    QVWifiScannerLink* link = Link("DoStopKeepAlive");
    if (!link) return m_bDeviceOpened ? QV_ERR_GENERAL : QV_ERR_NOT_OPEN;
    return link->stopKeepAliveDeviceOnly();
}

void QVDevCtlRavenWifi::CloseConnection() {
    if (m_pPCWIFIFrmwk) m_pPCWIFIFrmwk->closeScannerCtrlConnection();
}

uint32_t QVDevCtlRavenWifi::DoEndJobAndReleaseAfterScan() {
    const uint32_t rc = DoBatch(false);
    if (rc != QV_OK) {
        if (!m_bSingleMode) ReleaseScanner(true);
        return rc;
    }
    return m_bSingleMode ? QV_OK : ReleaseScanner(true);
}

// --- identity

uint32_t QVDevCtlRavenWifi::DoCheckDeviceCondition() {
    QVPetrel_HARDWARE_INFO info{};
    const uint32_t rc = GetHardwareInfo(&info);
    if (rc != QV_OK) return rc;
    const char* expected = productNameOf(m_ucHardWareType);
    if (!expected || std::memcmp(info.productName, expected, 16) != 0 || info.zero1 != 0)
        return QV_DEVFAIL(kSrc, QV_ERR_WRONG_PRODUCT, "The product name does not match");
    m_ucIdentity = uint8_t(info.identity);
    std::memcpy(m_props.firmware, info.firmware, 4);
    m_props.firmware[4] = 0;
    // The driver's connection version tells the scan controller the scanner is on the network.
    if (m_pobjQVUSBDriver) m_pobjQVUSBDriver->SetUSBType(0x1000);
    const uint8_t t = m_ucHardWareType;
    if ((t == 32 || t == 50) && (m_dictDeviceInfo.value("DeviceREDMode").toLongLong() & 8)) {
        m_bREDAuth = true;
        return QV_OK;
    }
    if (t == 17 || t == 19 || t == 50) return GetVitalHardwareInfo();
    return QV_OK;
}

uint32_t QVDevCtlRavenWifi::DoCreateDevice() {
    std::string text;
    uint32_t rc = QV_ERR_GENERAL;
    if (m_bREDAuth && (m_ucHardWareType == 32 || m_ucHardWareType == 50)) {
        text = m_dictDeviceInfo.value("SerialNo").toString().toStdString();
        if (!text.empty()) rc = QV_OK;
    } else {
        rc = GetDeviceID();
        if (rc == QV_OK) text = m_szDeviceID;
    }
    if (rc != QV_OK) {
        // The scan controller knows the serial number by the MAC address.
        QVTouchPanelHost* panel = dynamic_cast<QVTouchPanelHost*>(m_host);
        QString serial;
        rc = panel ? panel->serialNoWithMacAddress(m_dictDeviceInfo.value("MacAddress").toString(), &serial)
                   : uint32_t(QV_ERR_GENERAL);
        if (rc != QV_OK) return rc;
        text = serial.left(11).toStdString();
    }
    std::memset(m_szDeviceID, 0, sizeof m_szDeviceID);
    std::memcpy(m_szDeviceID, text.data(), std::min(text.size(), sizeof m_szDeviceID - 1));
    // The serial number property (52) is the same text.
    std::memset(m_props.serial, 0, sizeof m_props.serial);
    std::memcpy(m_props.serial, m_szDeviceID, sizeof m_szDeviceID);
    if (m_ucHardWareType == 32) {
        if ((rc = CreateGetBatteryInfoThread()) != QV_OK) return rc;
        if ((rc = CreateContinueScanThread()) != QV_OK) return rc;
    }
    uint8_t record[70] = {0};
    rc = GetDeviceInfomation(record);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Get Device Infomation is failed");
    m_ucDeviceInfoCapability = record[69];
    if (m_ucHardWareType == 50) {
        uint8_t eeprom[512] = {0};
        const uint32_t e = DoGetEEPROMMInfo(eeprom, 0);
        if (e == QV_OK)
            m_bPloverEEPROMFlag = eeprom[331] & 1;
        else
            QV_DEVLOG(kSrc, e, "Reading the EEPROM failed");
    }
    return QV_OK;
}

// --- status, errors, sense

bool QVDevCtlRavenWifi::HostIdStatusForm() const {
    const uint8_t t = m_ucHardWareType;
    return t == 19 || t == 50 || (t == 17 && std::strncmp(m_props.firmware, "0W00", 4) >= 0);
}

uint8_t QVDevCtlRavenWifi::SetAndConvertScannerStatus(int status) {
    m_ucLastStatus = status == -1 ? 24 : status == 8 ? 8 : status == 2 ? 2 : 0;
    return m_ucLastStatus;
}

uint32_t QVDevCtlRavenWifi::GetRawHardwareStatus(uint8_t* reply) {
    std::memset(reply, 0, 48);
    return Telegram("GetHardwareStatus", [&](QVWifiScannerLink& l, int* st) {
        return l.getHardwareStatus(reply, HostIdStatusForm(), st, m_bNormalTimeout);
    });
}

uint32_t QVDevCtlRavenWifi::DoCheckReturnError(uint32_t code) {
    if (code == QV_OK) return QV_OK;
    if (code == QV_WIFI_CHECK_CONDITION) {
        m_nLastDriverError = 0;
        if (m_ucLastStatus == 24)
            return QV_DEVFAIL(kSrc, QV_ERR_RESERVATION_CONFLICT, "Last status is reservation conflict");
        if (m_ucLastStatus == 2) return GetProperError();
        return code;
    }
    QV_DEVLOG(kSrc, code, "Check last error");
    return code;
}

uint32_t QVDevCtlRavenWifi::RequestSense(QVPetrel_SENSE* sense) {
    if (!sense) return QV_ERR_BAD_ARGUMENT;
    uint8_t s[18] = {0};
    const uint32_t rc =
        Telegram("RequestSense", [&](QVWifiScannerLink& l, int* st) { return l.requestSense(s, st); });
    if (rc != QV_OK) return rc;
    sense->endOfMedium = (s[2] >> 6) & 1;
    sense->incorrectLength = (s[2] >> 5) & 1;
    sense->information = uint32_t(s[3]) << 24 | uint32_t(s[4]) << 16 | uint32_t(s[5]) << 8 | s[6];
    sense->senseKey = s[2] & 0x0F;
    sense->senseCode = s[12];
    sense->senseQualifier = s[13];
    auto paperStillIn = [&] {
        uint8_t raw[48];
        return GetRawHardwareStatus(raw) == QV_OK && (raw[3] & 0x80) && !(raw[3] & 0x01);
    };
    if (sense->senseKey == 3 && sense->senseQualifier == 0x0D && paperStillIn()) sense->senseQualifier = 3;
    if (sense->senseKey == 3 && sense->senseQualifier == 8 && paperStillIn()) sense->senseQualifier = 3;
    return QV_OK;
}

uint32_t QVDevCtlRavenWifi::DoErrorDisplay(uint16_t code, uint32_t count, bool showCount) {
    return Telegram("DoErrorDisplay", [&](QVWifiScannerLink& l, int* st) {
        return l.errorDisplay(code, count, showCount, st);
    });
}

uint32_t QVDevCtlRavenWifi::CancelReadImageData() {
    return Telegram("CancelReadImageData", [&](QVWifiScannerLink& l, int* st) { return l.cancelScan(st); });
}

// --- the button and status watch of the host-id family

void QVDevCtlRavenWifi::StoreSnapshot(const PanelStatus& s) {
    m_bOccupied = s.occupied, m_bOverWifi = s.overWifi, m_uiToolWord = s.toolWord(),
    m_bByProfile = s.byProfile;
    m_bPanelInUse = s.panelInUse, m_bCloudEnabled = s.cloudEnabled, m_bCloudOccupied = s.cloudOccupied;
}

uint32_t QVDevCtlRavenWifi::DoButtonDectect(bool* pressed) {
    bool dummy = false;
    bool& out = pressed ? *pressed : dummy;
    out = false;
    const uint8_t t = m_ucHardWareType;
    if (!IsHostIdFamily() || m_nFailureCount > 2) return QV_OK;
    QVTouchPanelHost* panel = dynamic_cast<QVTouchPanelHost*>(m_host);
    if (panel && (t == 17 || t == 19)) {
        const QByteArray payload = panel->profileUserIdPayload();
        if (!payload.isEmpty()) {
            const uint64_t now = seconds(*m_clock);
            if (QVDevCtlFalcon::s_u64LastUserIDTime == 0) {
                QVDevCtlFalcon::s_u64LastUserIDTime = now;
            } else if (now >= QVDevCtlFalcon::s_u64LastUserIDTime + 10) {
                QVDevCtlFalcon::s_u64LastUserIDTime = now;
                panel->doProfileConfiguration(0x1002, payload);
            }
        }
    }
    PanelStatus s{};
    const uint32_t rc = GetRawHardwareStatus(s.raw);
    if (!m_bReservedOnly) CloseConnection();
    if (rc != QV_OK) {
        if (rc == QV_WIFI_PROCESSING || rc == QV_WIFI_SEND_RECEIVE || rc == QV_WIFI_CONNECTION) {
            if (++m_nFailureCount == 3 && panel)
                panel->postNotification(wifinotes::Disconnect, m_dictDeviceInfo);
        }
        return QV_DEVFAIL(kSrc, rc, "Getting hardware information failed");
    }
    m_nFailureCount = 0;
    if (m_bAuthPending) return QV_OK;
    DecodePanelStatus(s, t, m_nCloudServiceSetting);
    if (m_bPanelInUse && !s.panelInUse) {
        const uint64_t now = seconds(*m_clock);
        if (QVDevCtlFalcon::s_u64LastPanelTime != 0 && QVDevCtlFalcon::s_u64LastPanelTime != now) {
            QVDevCtlFalcon::s_u64LastPanelTime = 0;
        } else {
            if (QVDevCtlFalcon::s_u64LastPanelTime == 0) QVDevCtlFalcon::s_u64LastPanelTime = now;
            s.occupied = m_bOccupied, s.byTool = m_uiToolWord & 1, s.panelInUse = m_bPanelInUse;
        }
    }
    if ((s.modeBit != m_bModeBit || s.single != m_bSingleMode) && (!s.modeBit || s.single))
        m_bModeChangePending = true;
    m_bModeBit = s.modeBit, m_bSingleMode = s.single;
    if ((m_bSingleMode && !m_bModeChangePending) || t == 50) {
        if (s.hostId != m_u64HostID) {
            if (panel)
                panel->postNotification(wifinotes::OccupyForWifi, {{wifinotes::DeviceInfo, m_dictDeviceInfo},
                                                                   {panelnotes::IsSingleOccupy, true}});
            return QV_OK;
        }
        auto reserve = [&] {
            if (t == 50)
                ReserveDevice_Plover(m_dictDeviceInfo, m_strPassword, uint8_t(int64_t(m_dKeepAliveInterval)),
                                     m_u64HostID, 0);
            else
                ReserveDevice(m_dictDeviceInfo, m_strPassword, m_dKeepAliveInterval, 0);
        };
        if (t == 50 && s.cloudOccupied) reserve();
        if ((m_bOccupied && !s.occupied && !m_bOverWifi && !s.cloudOccupied) ||
            (m_bByProfile && !s.byProfile) || (m_bCloudOccupied && !s.cloudOccupied))
            reserve();
        if (!m_bCloudOccupied && s.cloudOccupied) DoStopKeepAlive();
    }
    if (!s.panelInUse && m_bModeChangePending && panel) {
        panel->postNotification(panelnotes::DeviceModeChanged,
                                {{"Host ID", qulonglong(s.hostId)},
                                 {"Device Single Mode", int(s.modeBit) + (m_bSingleMode ? 2 : 0)}});
        m_bModeChangePending = false;
    }
    StoreSnapshot(s);
    const bool active = panel && panel->isActiveDevice(this);
    for (bool cancel : {true, false}) {
        if ((cancel ? s.cancelRequest : s.endRequest) && active && !s.byProfile) {
            if (DoEndJobAndReleaseAfterScan() == QV_OK && m_host) m_host->clearNeedSendEndJob();
            if (!panel->appErrForDevice()) cancel ? panel->scanCancel(this) : panel->scanEnd(this);
        }
    }
    if (s.scanButton && !s.byProfile && !s.cancelRequest) {
        if (s.continueNoMF && panel) panel->setDisableMFDetect();
        m_bLongPageRequest = s.longPage;
        if (m_host && !(panel && panel->stopScanForForceMerge())) m_host->scanClick(this);
        out = true;
    }
    return QV_OK;
}

uint32_t QVDevCtlRavenWifi::CheckButtonClick() {
    if (m_ucHardWareType == 32 && m_bScanning) {
        QV_DEVLOG(kSrc, QV_OK, "CheckButtonClick: ignore scan click");
        return QV_OK;
    }
    PanelStatus s{};
    LockDeviceForCall();
    const uint32_t rc = GetRawHardwareStatus(s.raw);
    UnlockDevice();
    if (rc != QV_OK) return rc;
    DecodePanelStatus(s, m_ucHardWareType, m_nCloudServiceSetting);
    const bool plover = m_ucHardWareType == 50;
    if (plover && m_bPloverLongPage) {
        if (m_host) m_host->scanClick(this);
        return QV_OK;
    }
    if (s.scanButton) {
        if (plover) m_bPloverLongPage = s.longPage;
        if (m_host) m_host->scanClick(this);
    }
    return QV_OK;
}

} // namespace qv::device
