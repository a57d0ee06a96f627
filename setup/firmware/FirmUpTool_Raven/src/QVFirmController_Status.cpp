// The scanner's status from its hardware status over USB, the boot-mode test and the Harrier's
// panel state (its set-up wizard on the touch panel, which must be left before an update).

#include "qv/firmware/QVFirmController.h"

#include "qv/device/QVUSBDriver.h"
#include "qv/firmware/FirmCommon.h"

#include <cstring>

namespace qv::firmware {

namespace {
constexpr uint32_t kLockBusy = 0xE0020002;
constexpr uint32_t kNotOpen = 0xD0010003;
} // namespace

bool QVFirmController::lockRaven() {
    qv::device::QVUSBDriver* driver = m_RavenDevCtl ? m_RavenDevCtl->Driver() : nullptr;
    if (!driver) return false;
    for (;;) {
        const uint32_t rc = driver->LockDevice();
        if (rc == 0) return true;
        if (rc != kLockBusy || !m_RavenDevCtl->DeviceOpened()) return false;
        m_clock->sleepMillis(3);
    }
}

bool QVFirmController::isBootMode() {
    switch (m_deviceType) {
    case kDevCondor:
    case kDevRobin:
    case kDevFalcon:
    case kDevPlover:
    case kDevHarrier:
    case kDevMerlin:
        break;
    default:
        return false;
    }
    if (!m_RavenDevCtl || !m_RavenDevCtl->DeviceOpened()) return false;
    const char* rev = m_RavenDevCtl->firmwareRevision();
    if (m_deviceType == kDevHarrier || m_deviceType == kDevMerlin) return std::strncmp(rev, "0100", 4) <= 0;
    if (m_deviceType == kDevRobin && m_RavenDevCtl->hardwareVariant() == 1)
        return std::strncmp(rev, "B0", 2) == 0;
    return std::strncmp(rev, "00", 2) == 0;
}

int QVFirmController::getCurrentScannerStatus() {
    if (m_deviceType == kDevOsprey) {
        if (m_GannetDevCtl && m_GannetDevCtl->DeviceOpened()) {
            m_nCurrentScannerStatus = 1;
            m_IsDeviceConnected = true;
        }
        return m_nCurrentScannerStatus;
    }
    QVDevCtlRaven* dev = m_RavenDevCtl;
    if (!dev || !dev->DeviceOpened()) return m_nCurrentScannerStatus;
    if (m_deviceType == kDevHarrier && checkDeviceScreen(true) == kErrPanelInSetup) {
        // The panel's set-up is left by the update itself: the scanner counts as ready.
        m_nCurrentScannerStatus = 1;
        m_IsDeviceConnected = true;
        dev->UnlockDeviceNow();
        return m_nCurrentScannerStatus;
    }
    if (!lockRaven()) return m_nCurrentScannerStatus;
    RavenHardwareStatus st{};
    if (dev->GetHardwareStatus(&st) != 0) {
        dev->UnlockDeviceNow();
        return m_nCurrentScannerStatus;
    }
    const int t = m_deviceType;
    int status = 1;
    if (t == kDevHarrier || t == kDevMerlin) {
        status = st.tamarackOccupied ? 15 : 1;
    } else {
        int rereads = 0;
        for (;;) {
            if (st.batteryFlag && (st.batteryLevel < 81 || st.batteryLevel > 100)) {
                status = 8;
            } else if (st.otherComputer) {
                status = 7;
            } else if (st.busy) {
                if ((t == kDevCondor || t == kDevFalcon || t == kDevPlover) && rereads < 4) {
                    ++rereads;
                    m_clock->sleepMillis(1000);
                    st = RavenHardwareStatus{};
                    if (dev->GetHardwareStatus(&st) != 0) {
                        dev->UnlockDeviceNow();
                        return m_nCurrentScannerStatus;
                    }
                    continue;
                }
                status = 7;
            } else if (st.networkUpdating) {
                status = 10;
            } else if (st.mobileOccupied) {
                status = 3;
            } else if ((t == kDevPlover || t == kDevRobin) && dev->emmcUpdateFlag() && !isBootMode() &&
                       !st.wifiOff) {
                status = 16;
            } else if ((t == kDevCondor || t == kDevRobin || t == kDevFalcon) &&
                       (st.otherApplication || st.busy2)) {
                status = 12;
                if (st.otherApplication) {
                    status = 11;
                    if (t == kDevRobin) {
                        const uint32_t first = dev->DoBatch(true);
                        dev->DoBatch(false);
                        status = first != 0 ? 11 : (st.busy2 ? 12 : 1);
                    }
                }
            } else if ((t == kDevCondor || t == kDevFalcon) && (st.busy3 || st.panelSettingInUse)) {
                status = st.busy3 ? 13 : 14;
            } else {
                status = 1;
            }
            break;
        }
    }
    m_nCurrentScannerStatus = status;
    m_IsDeviceConnected = status == 1;
    dev->UnlockDeviceNow();
    return status;
}

uint32_t QVFirmController::DoProfileConfiguration(int operation, QByteArray* received, bool lockDevice) {
    if (!m_RavenDevCtl || m_deviceType != kDevHarrier || !m_RavenDevCtl->DeviceOpened() || !received)
        return kFirmErrGeneral;
    if (lockDevice && !lockRaven()) return kNotOpen;
    uint32_t rc = 0;
    if (operation == 10) {
        rc = m_RavenDevCtl->DoGetProfileInfoForTamarack(received, 10);
        if (rc != 0) FIRMLOG(rc, "DoGetProfileInfo tamarack usb failed");
    }
    if (lockDevice) m_RavenDevCtl->UnlockDeviceNow();
    return rc;
}

uint32_t QVFirmController::DoGetWizardMode(int* mode, int* snapShot) {
    if (!mode || !snapShot) return kFirmErrGeneral;
    QByteArray text;
    const uint32_t rc = DoProfileConfiguration(10, &text, false);
    if (rc != 0) return rc;
    QVariantMap reply;
    if (ConvertCharToDictionary(&reply, text.constData(), size_t(text.size())) != 0) {
        FIRMLOG(kFirmErrGeneral, "DoGetWizardMode tamarack convert to char failed");
        return kFirmErrGeneral;
    }
    const QVariant result = reply.value(QStringLiteral("result_code"));
    if (!result.isValid() || result.toInt() != 0) {
        FIRMLOG(kFirmErrGeneral, "DoGetWizardMode tamarack RESULT_CODE is nil");
        return kFirmErrGeneral;
    }
    const QVariant status = reply.value(QStringLiteral("wizard_status"));
    if (!status.isValid()) {
        FIRMLOG(kFirmErrGeneral, "DoGetWizardMode tamarack WIZARD_STATUS is nil");
        return kFirmErrGeneral;
    }
    *mode = status.toInt();
    return 0;
}

uint32_t QVFirmController::checkDeviceScreen(bool lock) {
    if (!m_RavenDevCtl || m_deviceType != kDevHarrier || !m_RavenDevCtl->DeviceOpened()) return 0;
    if (lock && !lockRaven()) return kNotOpen;
    int mode = 0, snap = 0;
    const uint32_t rc = DoGetWizardMode(&mode, &snap);
    if (rc != 0) {
        FIRMLOG(rc, ("checkDeviceScreen:DoGetWizardMode failed = " + std::to_string(rc)).c_str());
    } else if (mode == 2) {
        return kErrPanelInSetup; // the lock stays with the caller
    } else if (mode == 1) {
        FIRMLOG(0, "checkDeviceScreen:status SetupWizardStateMode_language");
    } else if (mode == 3) {
        FIRMLOG(0, "checkDeviceScreen:status SetupWizardStateMode_other");
    }
    if (lock) m_RavenDevCtl->UnlockDeviceNow();
    return 0;
}

uint32_t QVFirmController::setDeviceScreen(bool unlockFirst) {
    if (unlockFirst && m_RavenDevCtl && m_deviceType == kDevHarrier) m_RavenDevCtl->UnlockDeviceNow();
    const uint32_t rc = DoSetWizardMode(16);
    if (rc != 0)
        FIRMLOG(rc, ("setDeviceScreen:DoSetWizardMode failed ulError = " + std::to_string(rc)).c_str());
    return rc;
}

uint32_t QVFirmController::DoSetWizardMode(int mode) {
    if (mode != 16) return kFirmErrGeneral;
    if (!m_RavenDevCtl || !m_RavenDevCtl->DeviceOpened()) return 0;
    if (!lockRaven()) return kNotOpen;
    QVariantMap reply;
    const uint32_t rc = m_RavenDevCtl->postExecAppProcessForTamarack(
        4106, {{QStringLiteral("target"), QStringLiteral("wizard_status")}, {QStringLiteral("detail"), 0}},
        &reply, 1, 0);
    if (rc != 0) FIRMLOG(rc, "Do Set Wizard Mode TAMARACK failed");
    m_RavenDevCtl->UnlockDeviceNow();
    return rc;
}

} // namespace qv::firmware
