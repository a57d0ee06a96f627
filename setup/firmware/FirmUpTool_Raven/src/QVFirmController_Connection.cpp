// The controller's connection: the scanner that arrives on USB and matches the run is opened (with
// retries while another program holds it), the one that goes away is released, and a network
// scanner is connected through the network device control.

#include "qv/firmware/QVFirmController.h"

#include "QVNetworkComFrwk/QVNetworkComFrwk.h"
#include "QvSvcPCWIFI/QvSvcPCWIFIFrmwk.h"
#include "qv/device/QVUSBDriver.h"
#include "qv/firmware/FirmCommon.h"
#include "qv/usb/UsbErrors.h"

#include <string>

namespace qv::firmware {

QVFirmController* QVFirmController::g_pFirmController = nullptr;

namespace {
constexpr uint32_t kAlreadyOpen = 0xD0010002;
constexpr uint32_t kCannotOpen = 0xD0010004;
constexpr int kOpenRetries = 5;

bool vanished(uint32_t ioError, bool withNoResources) {
    return ioError == qv::usb::kUsbErrNoDevice || ioError == qv::usb::kUsbErrNotResponding ||
           (withNoResources && ioError == qv::usb::kUsbErrNoResources);
}

const char* wifiStateName(int32_t state) {
    static const char* const kNames[] = {"None",
                                         "StartScan",
                                         "ReleasedForPowerDown",
                                         "ReleasedByForceTool",
                                         "ReleasedByForceMobile",
                                         "ReleasedByForceNetworkComputer",
                                         "ReleasedByForceUSBComputer",
                                         "ReleasedByForceUnknown",
                                         "Lot6",
                                         "NetworkError",
                                         "KeepAliveFailure",
                                         "BatterySaveMode"};
    return state >= 0 && state <= 11 ? kNames[state] : "Unknown";
}
} // namespace

void QVFirmController::setUsbDriver(std::unique_ptr<qv::device::QVUSBDriver> driver) {
    m_usbDriver = std::move(driver);
}

int QVFirmController::usbDeviceTypeOf(uint16_t pid) const {
    switch (pid) {
    case 0x031A:
        return kDevHarrier;
    case 0x03C8:
    case 0x13F4:
        return kDevRobin;
    case 0x03C9:
    case 0x162C:
        return kDevPlover;
    case 0x03CA:
    case 0x1630:
        return kDevKestrel;
    case 0x03CB:
    case 0x1632:
        return kDevCondor;
    case 0x03E3:
        return kDevMerlin;
    case 0x132B:
        return m_startMode != 4 ? kDevRaven : 0;
    case 0x13F3:
        return m_startMode == 4 ? kDevRaven : 0;
    case 0x159F:
        return kDevFalcon;
    case 0x03C7:
    case 0x128E:
        return m_startMode == 1 ? kDevOsprey : 0;
    default:
        return 0;
    }
}

int QVFirmController::deviceTypeOfNetworkProduct(const QString& productId) {
    if (productId == QLatin1String("Quvindra Falcon ")) return kDevFalcon;
    if (productId == QLatin1String("Quvindra Condor ")) return kDevCondor;
    if (productId == QLatin1String("Quvindra Plover ")) return kDevPlover;
    if (productId == QLatin1String("Quvindra Harrier")) return kDevHarrier;
    return 0;
}

bool QVFirmController::deviceInUseOpen() const {
    switch (m_inUse) {
    case InUse::Raven:
        return m_RavenDevCtl && m_RavenDevCtl->DeviceOpened();
    case InUse::Gannet:
        return m_GannetDevCtl && m_GannetDevCtl->DeviceOpened();
    case InUse::Network:
        return m_NetworkDevCtl && m_NetworkDevCtl->deviceOpen();
    default:
        return false;
    }
}

void QVFirmController::releaseDeviceInUse() {
    if (!deviceInUseOpen()) return;
    switch (m_inUse) {
    case InUse::Raven:
        m_RavenDevCtl->ReleaseDevice();
        break;
    case InUse::Gannet:
        m_GannetDevCtl->ReleaseDevice();
        break;
    case InUse::Network:
        m_NetworkDevCtl->ReleaseDevice(true);
        break;
    default:
        break;
    }
}

uint32_t QVFirmController::openUsbDevice(uint32_t location) {
    auto open = [&]() -> uint32_t {
        return m_inUse == InUse::Gannet ? m_GannetDevCtl->CreateDevice() : m_RavenDevCtl->CreateDevice();
    };
    auto lastIoError = [&]() -> uint32_t {
        return m_inUse == InUse::Gannet ? m_GannetDevCtl->LastDriverError() : m_RavenDevCtl->lastIoError();
    };
    uint32_t rc = open();
    if (rc == kCannotOpen) {
        if (vanished(lastIoError(), true)) return 0;
        // Perhaps another program still holds the scanner for a moment.
        for (int i = 0; i < kOpenRetries && rc != 0; ++i) {
            m_clock->sleepMillis(500);
            rc = open();
        }
        if (rc != 0) {
            if (!m_arrLcocationIDOtherUsedError.contains(location))
                m_arrLcocationIDOtherUsedError.append(location);
            m_nCurrentScannerStatus = 4;
            FIRMLOG(rc, "The scanner could not be opened: another program holds it");
            return rc;
        }
    }
    if (rc == 0) {
        if (!m_arrLcocationIDOtherUsedError.isEmpty()) {
            releaseDeviceInUse();
            m_nCurrentScannerStatus = 0;
            return 0;
        }
        const int s = m_nCurrentScannerStatus;
        m_IsDeviceConnected = !(s == 3 || (s >= 7 && s <= 16));
        m_uiConnectingDeviceLocationID = location;
        return 0;
    }
    if (rc == kAlreadyOpen) {
        m_nCurrentScannerStatus = 2;
        return rc;
    }
    if (vanished(lastIoError(), false)) return 0;
    if (!m_arrLcocationIDError.contains(location)) m_arrLcocationIDError.append(location);
    m_nCurrentScannerStatus = 6;
    FIRMLOG(rc, "The scanner could not be opened");
    return rc;
}

uint32_t QVFirmController::deviceChange(bool arrived, qv::device::QVUSBDriver* transport) {
    if (!m_bcrossedFirstView) return 0;
    if (!arrived && !m_bCurrentUser) {
        std::lock_guard lock(g_Lock);
        releaseDeviceInUse();
        m_IsDeviceConnected = false;
        m_uiConnectingDeviceLocationID = 0;
        m_nCurrentScannerStatus = 0;
        return 0;
    }
    const uint32_t location = transport ? transport->LocationID() : 0;
    uint32_t result = 0;
    if (arrived) {
        if (!m_bCurrentUser || (m_bfirmUpdateStatus && deviceInUseOpen()) || m_nCurrentScannerStatus == 2)
            return 0;
        std::unique_lock lock(g_Lock);
        if (m_inUse == InUse::Network && deviceInUseOpen()) return 0;
        const bool activeOpen = (m_RavenDevCtl && m_RavenDevCtl->DeviceOpened()) ||
                                (m_GannetDevCtl && m_GannetDevCtl->DeviceOpened());
        if (activeOpen || m_nCurrentScannerStatus == 5) {
            m_nCurrentScannerStatus = 2;
            result = kFirmErrGeneral;
        } else {
            const uint16_t pid = m_usbDriver ? m_usbDriver->ProductID() : 0;
            const int type = usbDeviceTypeOf(pid);
            if (type == 0 || type != m_deviceType) {
                m_nCurrentScannerStatus = 5;
                return kFirmErrGeneral;
            }
            uint32_t rc = 0;
            if (type == kDevOsprey) {
                if (m_GannetDevCtl == m_ownGannet.get()) m_GannetDevCtl = nullptr;
                m_ownGannet = std::make_unique<QVDevCtlGannet>(&m_host, m_clock);
                m_GannetDevCtl = m_ownGannet.get();
                rc = m_GannetDevCtl->Initialize(m_usbDriver.get());
                m_inUse = InUse::Gannet;
            } else {
                if (m_RavenDevCtl == m_ownRaven.get()) m_RavenDevCtl = nullptr;
                m_ownRaven = std::make_unique<QVDevCtlRaven>(&m_host, m_clock, m_deviceType);
                setRavenDevCtl(m_ownRaven.get());
                m_ownRaven->setLocalId(getLocalId().toStdString());
                rc = m_RavenDevCtl->Initialize(m_usbDriver.get());
                m_inUse = InUse::Raven;
            }
            if (rc != 0) {
                m_nCurrentScannerStatus = 6;
                return rc;
            }
            lock.unlock();
            result = openUsbDevice(location);
        }
    } else {
        std::lock_guard lock(g_Lock);
        const bool usbInUse = m_inUse == InUse::Raven || m_inUse == InUse::Gannet;
        if ((m_deviceType != kDevHarrier || usbInUse) && location == m_uiConnectingDeviceLocationID &&
            location != 0) {
            // The Raven control's release also ends the keep-alive of the Harrier and Merlin.
            if (usbInUse) releaseDeviceInUse();
            m_IsDeviceConnected = false;
            m_nCurrentScannerStatus = 0;
            m_uiConnectingDeviceLocationID = 0;
        } else {
            result = kFirmErrGeneral;
        }
    }
    if (deviceInUseOpen() && m_nCurrentScannerStatus == 2) {
        releaseDeviceInUse();
        m_uiConnectingDeviceLocationID = 0;
        m_IsDeviceConnected = false;
    }
    return result;
}

uint32_t QVFirmController::deviceChangeForWifi(bool connect, const QVariantMap& info,
                                               const QString& password) {
    if (info.isEmpty()) return kFirmErrGeneral;
    gbDeviceInfo = info;
    const int type = deviceTypeOfNetworkProduct(info.value("ProductID").toString());
    if (!connect) {
        std::lock_guard lock(g_Lock);
        releaseDeviceInUse();
        m_IsDeviceConnected = false;
        m_nCurrentScannerStatus = 0;
        m_uiConnectingDeviceLocationID = 0;
        return 0;
    }
    std::unique_lock lock(g_Lock);
    if (type == 0) {
        m_nCurrentScannerStatus = 5;
        return 0;
    }
    if (m_inUse == InUse::Network) m_inUse = InUse::None;
    if (m_NetworkDevCtl == m_RavenWifiDevCtl.get()) m_NetworkDevCtl = nullptr;
    if (!m_pPCWifiDevFinder) m_pPCWifiDevFinder = std::make_unique<QvSvcPCWIFIDeviceFinder>();
    m_RavenWifiDevCtl = std::make_unique<QVFirmNetDevCtl>(m_pPCWifiDevFinder.get(), nullptr, m_clock);
    QVFirmNetDevCtl* net = m_RavenWifiDevCtl.get();
    net->setDevCtlType(uint16_t(type));
    net->setStartFile(m_fileInputs.startFile);
    net->setToolUpdateMode(toolConfigUpdateMode());
    if (m_usbDriver && net->Initialize(m_usbDriver.get()) != 0) {
        m_nCurrentScannerStatus = 6;
        return 0;
    }
    m_NetworkDevCtl = net;
    m_inUse = InUse::Network;
    lock.unlock();
    const uint32_t rc =
        net->CreateDevice(info, password, 30.0, &QVFirmController::QVWifiDeviceConnectCallback);
    m_IsDeviceConnected = rc == 0 || net->deviceOpen();
    return rc;
}

void QVFirmController::QVWifiDeviceConnectCallback(const QVariantMap& info, int32_t state) {
    if (logMode()) {
        FIRMLOG(0, "QVWifiDeviceConnectCallback: Start");
        FIRMLOG(0, (std::string("QVWifiDeviceConnectCallback: Status: ") + wifiStateName(state)).c_str());
    }
    if (state == 2 && g_pFirmController) g_pFirmController->deviceChangeForWifi(false, info, QString());
    if (logMode()) FIRMLOG(0, "QVWifiDeviceConnectCallback: End");
}

void QVFirmController::closeWifiConnection() {
    if (m_inUse != InUse::Network || !m_NetworkDevCtl || !m_NetworkDevCtl->deviceOpen()) return;
    // The network form's device lock answers at once.
    m_NetworkDevCtl->LockDevice();
    m_NetworkDevCtl->CloseConnection();
    m_NetworkDevCtl->UnlockDevice();
}

void QVFirmController::releaseDevice() {
    std::lock_guard lock(g_Lock);
    if (m_ownRaven) {
        if (m_ownRaven->DeviceOpened()) m_ownRaven->ReleaseDevice();
        if (m_RavenDevCtl == m_ownRaven.get()) m_RavenDevCtl = nullptr;
        m_ownRaven.reset();
    }
    if (m_ownGannet) {
        if (m_ownGannet->DeviceOpened()) m_ownGannet->ReleaseDevice();
        if (m_GannetDevCtl == m_ownGannet.get()) m_GannetDevCtl = nullptr;
        m_ownGannet.reset();
    }
    m_usbDriver.reset();
    if (m_RavenWifiDevCtl) {
        if (m_RavenWifiDevCtl->deviceOpen()) m_RavenWifiDevCtl->ReleaseDevice(true);
        if (m_NetworkDevCtl == m_RavenWifiDevCtl.get()) m_NetworkDevCtl = nullptr;
        m_RavenWifiDevCtl.reset();
    }
    m_inUse = InUse::None;
}

// --- status over the network and the search

int QVFirmController::getCurrentScannerStatusForWifi() {
    const int t = m_deviceType;
    if (t != kDevCondor && t != kDevFalcon && t != kDevPlover && t != kDevHarrier) {
        m_nCurrentScannerStatus = 0;
        m_IsDeviceConnected = false;
        return 0;
    }
    QVFirmNetDevCtl* net = m_NetworkDevCtl;
    if (m_inUse != InUse::Network || !net || !net->deviceOpen()) return m_nCurrentScannerStatus;
    RavenHardwareStatus st{};
    if (net->GetHardwareStatus(&st) != 0) return m_nCurrentScannerStatus;
    m_falconlcd_lang = st.panelLanguage;
    int status = 1;
    if (t == kDevHarrier) {
        status = st.tamarackOccupied ? 15 : 1;
    } else {
        for (int rereads = 0;;) {
            if (st.otherComputer) {
                status = 7;
            } else if (st.busy) {
                if (rereads < 4) {
                    ++rereads;
                    m_clock->sleepMillis(1000);
                    st = RavenHardwareStatus{};
                    if (net->GetHardwareStatus(&st) != 0) return m_nCurrentScannerStatus;
                    continue;
                }
                status = 7;
            } else if (st.networkUpdating) {
                status = 10;
            } else if (st.mobileOccupied) {
                status = 3;
            } else if (st.busy3) {
                status = 13;
            } else if (st.panelSettingInUse) {
                status = 14;
            }
            break;
        }
    }
    m_nCurrentScannerStatus = status;
    m_IsDeviceConnected = status == 1;
    return status;
}

uint32_t QVFirmController::getWifiScannerList(QVariantList* list) {
    if (!m_pPCWifiDevFinder || !list) return kFirmErrGeneral;
    return m_pPCWifiDevFinder->getSearchScanner(list);
}

uint32_t QVFirmController::startSearchWifiScanner(int mode, const QString& address, double interval,
                                                  int count, bool clearDeviceList) {
    if (!m_pPCWifiDevFinder) m_pPCWifiDevFinder = std::make_unique<QvSvcPCWIFIDeviceFinder>();
    if (address.isEmpty()) return kFirmErrGeneral;
    return m_pPCWifiDevFinder->searchScanner(mode, address, interval, count, clearDeviceList);
}

uint32_t QVFirmController::cancelSearchWifiScanner() {
    if (!m_pPCWifiDevFinder) return kFirmErrGeneral;
    m_pPCWifiDevFinder->cancelSearchScanner();
    return 0;
}

uint32_t QVFirmController::deleteSearchWifiScanner() {
    if (!m_pPCWifiDevFinder) return kFirmErrGeneral;
    m_pPCWifiDevFinder->deleteSearchScanner();
    return 0;
}

int QVFirmController::getWifiScannerIntensity() {
    QVFirmNetDevCtl* net = m_NetworkDevCtl;
    if (m_inUse != InUse::Network || !net || !net->deviceOpen()) return -1;
    int8_t signal = 0;
    return net->GetWifiStatus(&signal, nullptr) == 0 ? signal : -1;
}

int QVFirmController::getWifiScannerWifiMode() {
    QVFirmNetDevCtl* net = m_NetworkDevCtl;
    if (m_inUse != InUse::Network || !net || !net->deviceOpen()) return -1;
    uint8_t mode = 0;
    return net->GetWifiStatus(nullptr, &mode) == 0 && mode < 4 ? mode : -1;
}

int QVFirmController::checkFirmVersion() {
    QVFirmNetDevCtl* net = m_NetworkDevCtl;
    if (!net) return 0;
    int answer = net->CheckDeviceCondition();
    for (int tries = 1; answer == -1 && tries < 3; ++tries) {
        m_clock->sleepMillis(500);
        answer = net->CheckDeviceCondition();
    }
    return answer;
}

} // namespace qv::firmware
