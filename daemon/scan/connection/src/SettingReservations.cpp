// The setting sessions of the scanner: the Wi-Fi setup tool's and the cloud link's.
#include "SettingCommands.h"

#include "ModelTable.h"
#include "ProfileExchange.h"

#include "QVLog/QVLog.h"

namespace qv::resident::connection {

namespace {

constexpr uint32_t kPloverAlreadyInSetup = 129;
constexpr uint32_t kReserveForDaemon = 0, kReserveForTool = 2, kReserveForCloud = 4, kReserveForProfile = 5;

// Passes the code through unchanged so that it can wrap a return statement; 0 is not logged.
uint32_t logged(uint32_t rc, const char* text) {
    if (rc != 0) QVLOG_ERROR("%s (0x%X)", text, rc);
    return rc;
}

} // namespace

// The model decides first, then the connection: a Harrier or Merlin goes through its batch page, a
// touch-panel model over USB through SetupNetStart and SetupNetEnd, a telegram-class scanner
// through a reservation.
uint32_t QVSettingCommands::DoReserveOrReleaseByWifiTool(bool start) {
    if (testMode()) return 0;
    const uint8_t t = hardwareType();
    if (t == kHwHarrier || t == kHwMerlin) return tamarackForHolder(start, false, false, true, false);
    if (device::QVDevCtlFalcon* f = falconUsb()) {
        if (const uint32_t rc = lock(f); rc != 0) return rc;
        const uint32_t rc = start ? f->SetupNetStart() : f->SetupNetEnd();
        unlockDevice(f);
        // A Plover answering 129, to a start or an end, counts as done and is not logged; the same
        // 129 from another touch-panel model is returned as an error.
        if (rc == kPloverAlreadyInSetup && f->HardwareType() == kHwPlover) return 0;
        return logged(rc, "DoReserveOrReleaseByWifiTool failed");
    }
    if (device::QVDevCtlRavenWifi* w = ravenWifi()) {
        if (const uint32_t rc = lock(w); rc != 0) return rc;
        const uint32_t rc = start ? m_wifi->reserveForSettings(kReserveForTool) : w->ReleaseScanner(true);
        unlockDevice(w);
        return logged(rc, start ? "DoReserveByWifiTool failed" : "DoReleaseByWifiTool failed");
    }
    // The Robin and Raven on USB open their setting session with the touch-panel class's keyword,
    // which their own class does not send: nothing can carry it.
    return kSettingRefused;
}

uint32_t QVSettingCommands::DoReserveOrReleaseByQCloud(bool) {
    return kSettingRefused; // the same session of the Robin and Raven on USB
}

uint32_t QVSettingCommands::DoReserveOrReleaseByQCloudForFALCON(bool reserve) {
    if (hardwareType() == kHwHarrier) return tamarackForHolder(reserve, false, false, true, false);
    if (device::QVDevCtlFalcon* f = falconUsb()) {
        // The lock comes before the holder flags, so another command that takes it cannot send its
        // batch page with the cloud link named.
        if (const uint32_t rc = lock(f); rc != 0) return rc;
        // The batch page names the cloud link as its holder while it is sent.
        f->SetBatchReasons(false, false, true);
        const uint32_t rc = f->DoBatch(reserve);
        f->SetBatchReasons(false, false, false);
        unlockDevice(f);
        return logged(rc, "DoReserveOrReleaseByQCloudForFALCON failed");
    }
    device::QVDevCtlRavenWifi* w = ravenWifi();
    if (!w) return kSettingRefused;
    if (const uint32_t rc = lock(w); rc != 0) return rc;
    const uint32_t rc = reserve ? m_wifi->reserveForSettings(kReserveForCloud) : w->ReleaseScanner(true);
    unlockDevice(w);
    return logged(rc, "DoReserveOrReleaseByQCloudForFALCON failed");
}

// Asks the network scanner first, then the primary. A Plover gives true without its flag being
// read; a closed primary, or one that is not of the touch-panel class, gives false.
bool QVSettingCommands::isDeviceSingleMode() const {
    if (device::QVDevCtlRavenWifi* w = ravenWifi()) return w->HardwareType() == kHwPlover || w->SingleMode();
    device::QVDevCtl* p = primary();
    if (!p || !p->DeviceOpened()) return false;
    if (p->HardwareType() == kHwPlover) return true;
    const auto* f = dynamic_cast<const device::QVDevCtlFalcon*>(p);
    return f && f->SingleMode();
}

namespace {

// Sends one batch page with the holder named; the caller holds the device lock.
uint32_t batchFor(device::QVDevCtlFalcon* f, bool begin, bool daemon, bool profile, bool cloud) {
    f->SetBatchReasons(daemon, profile, cloud);
    const uint32_t rc = f->DoBatch(begin);
    f->SetBatchReasons(false, false, false);
    return rc;
}

} // namespace

uint32_t QVSettingCommands::DoReserveOrReleaseForTAMARACK(bool reserve, bool needReleaseDevice) {
    if (testMode()) return 0;
    if (device::QVDevCtlFalcon* f = falconUsb()) {
        if (const uint32_t rc = lock(f); rc != 0) return rc;
        uint32_t rc = f->DoBatch(reserve);
        // The release's result is ignored, and the second reserve's code replaces the first. If
        // the first reserve gives 5 and the second 0, the method returns 0 and logs nothing. The
        // lock is kept throughout, so no other locked command comes in between.
        if (rc != 0 && reserve) {
            f->DoBatch(false);
            rc = f->DoBatch(true);
        }
        unlockDevice(f);
        return logged(rc, "DoReserveOrReleaseForTAMARACK usb failed");
    }
    device::QVDevCtlTamarack* t = tamarackWifi();
    if (!t) return kSettingRefused;
    if (const uint32_t rc = lock(t); rc != 0) return rc;
    uint32_t rc = t->DoBatch(reserve);
    if (rc != 0 && reserve) {
        t->DoBatch(false);
        rc = t->DoBatch(true);
        unlockDevice(t);
        return logged(rc, "DoReserveOrReleaseForTAMARACK wifi failed");
    }
    unlockDevice(t);
    logged(rc, "DoReserveOrReleaseForTAMARACK wifi failed");
    // A failed release still goes on to the disconnect when one is asked for, and its code is what
    // the caller gets.
    if (reserve || !needReleaseDevice) return rc;
    // A release with the connection: the Wi-Fi disconnect drops it.
    m_wifi->deviceChangeForWifi(false, m_wifi->info(), QString());
    return rc;
}

uint32_t QVSettingCommands::DoReserveOrReleaseForTAMARACKProfileWithoutReleaseRetry(bool reserve) {
    if (testMode()) return 0;
    device::QVDevCtlFalcon* f = falconUsb();
    // The touch-panel class and the network class both convert to the Curlew class, which has the
    // batch calls, so one sequence serves both; f is kept to choose the log text.
    device::QVDevCtlCurlew* d = f;
    if (!d) d = tamarackWifi();
    if (!d) return kSettingRefused;
    if (const uint32_t rc = lock(d); rc != 0) return rc;
    d->SetBatchReasons(false, true, false);
    const uint32_t rc = d->DoBatch(reserve);
    d->SetBatchReasons(false, false, false);
    unlockDevice(d);
    return logged(rc, f ? "DoReserveOrReleaseForTAMARACKProfileWithoutReleaseRetry usb failed"
                        : "DoReserveOrReleaseForTAMARACKProfileWithoutReleaseRetry wifi failed");
}

uint32_t QVSettingCommands::tamarackForHolder(bool reserve, bool daemon, bool profile, bool cloudOrTool,
                                              bool needRelease) {
    // The holder is named on the batch page while it is sent (the primary object's flags).
    device::QVDevCtlCurlew* holder = falconUsb();
    // The same order of choice as in DoReserveOrReleaseForTAMARACK, which looks the object up
    // again: the flags must sit on the object that sends the page.
    if (!holder) holder = tamarackWifi();
    if (!holder) return kSettingRefused;
    holder->SetBatchReasons(daemon, profile, cloudOrTool);
    const uint32_t rc = DoReserveOrReleaseForTAMARACK(reserve, needRelease);
    holder->SetBatchReasons(false, false, false);
    return rc;
}

uint32_t QVSettingCommands::DoReserveOrReleaseForFALCON(bool reserve, bool lockDevice) {
    const uint8_t t = hardwareType();
    // The last argument makes a daemon release over the network drop the connection; the tool,
    // cloud and profile releases pass false and keep it.
    if (t == kHwHarrier || t == kHwMerlin) return tamarackForHolder(reserve, true, false, false, true);
    if (device::QVDevCtlFalcon* f = falconUsb()) {
        // DoReserveOrReleaseForProfile calls in here with the lock already held and passes false;
        // giving the lock back here would open a gap in its sequence.
        if (lockDevice)
            if (const uint32_t rc = lock(f); rc != 0) return rc;
        const uint32_t rc = batchFor(f, reserve, true, false, false);
        if (lockDevice) unlockDevice(f);
        return logged(rc, "DoReserveOrReleaseForFALCON failed");
    }
    device::QVDevCtlRavenWifi* w = ravenWifi();
    if (!w) return kSettingRefused;
    if (!reserve) {
        // A network release always drops the connection.
        m_wifi->deviceChangeForWifi(false, m_wifi->info(), QString());
        return 0;
    }
    if (lockDevice)
        if (const uint32_t rc = lock(w); rc != 0) return rc;
    const uint32_t rc = m_wifi->reserveForSettings(kReserveForDaemon);
    if (lockDevice) unlockDevice(w);
    return logged(rc, "Do Reserve For Falcon failed");
}

uint32_t QVSettingCommands::DoReserveOrReleaseForProfile(bool reserve) {
    if (testMode()) return 0;
    const uint8_t t = hardwareType();
    if (t == kHwHarrier || t == kHwMerlin) return tamarackForHolder(reserve, false, true, false, false);
    // Gives the scanner back to the daemon when it is in single mode. The lock is not taken
    // because the enclosing method still holds it, and a failure is logged without changing the
    // code that method returns.
    auto reReserve = [&](const char* text) {
        if (isDeviceSingleMode()) logged(DoReserveOrReleaseForFALCON(true, false), text);
    };
    if (device::QVDevCtlFalcon* f = falconUsb()) {
        if (const uint32_t rc = lock(f); rc != 0) return rc;
        const uint32_t rc = batchFor(f, reserve, false, true, false);
        if (!reserve) {
            // Both branches reserve again, after a failed release too; they differ in the text
            // logged if that reserve fails.
            if (rc != 0)
                reReserve("Do Release For Profile failed");
            else
                reReserve("re-reserve device in Do Release For Profile failed");
        }
        // Unlocked after the re-reserve, so no other locked command finds the scanner free in
        // between.
        unlockDevice(f);
        return logged(rc, reserve ? "Do Reserve For Profile failed" : "Do Release For Profile failed");
    }
    device::QVDevCtlRavenWifi* w = ravenWifi();
    if (!w) return kSettingRefused;
    if (const uint32_t rc = lock(w); rc != 0) return rc;
    uint32_t rc = 0;
    if (reserve) {
        bool droppedOwn = false;
        // In single mode this computer's own hold may be in the way. If the status names
        // panelHostId as the holder, that hold is released first. A different holder, an
        // unreadable status or one without a host id is left as it is, and the reserve below is
        // tried all the same.
        if (isDeviceSingleMode()) {
            device::QVCurlew_HARDWARE_STATUS st{};
            uint64_t holder = 0;
            if (w->GetCurlewHardwareStatus(&st) != 0)
                QVLOG_ERROR("GetHardwareStatus when Do Reserve For Profile failed");
            else if (hostIdFromStatus(st.flags, sizeof st.flags, &holder) &&
                     holder == m_wifi->panelHostId()) {
                logged(w->ReleaseScanner(true), "ReleaseScanner when Do Reserve For Profile failed");
                droppedOwn = true;
            }
        }
        rc = m_wifi->reserveForSettings(kReserveForProfile);
        // The daemon's hold was given up for nothing, so it is taken back; the caller still gets
        // the failed reserve's code.
        if (rc != 0 && droppedOwn) reReserve("Do Reserve For Profile failed");
        logged(rc, "Do Reserve For Profile failed");
    } else {
        rc = w->ReleaseScanner(true);
        reReserve(rc != 0 ? "Do Release For Profile failed"
                          : "re-reserve device in Do Release For Profile failed");
        logged(rc, "Do Release For Profile failed");
    }
    unlockDevice(w);
    return rc;
}

} // namespace qv::resident::connection

namespace qv::resident::connection {

// Inside this method hardwareType is the argument, which hides the member function of that name.
// The exits before the session is opened have nothing to close.
uint32_t QVSettingCommands::requestAndGetAuthInfoByUSB(uint8_t hardwareType, const QString* serial,
                                                       AuthKeyStore& keys) {
    if (!serial) return kSettingRefused;
    const QString firmware = firmwareVersion();
    // Versions are compared as text, character by character: 0K99 sorts before 0L00 and ends here,
    // while 0L00 itself goes on.
    if (hardwareType == kHwPlover && firmware.compare(QLatin1String("0L00")) < 0) return 0;
    if (hardwareType == kHwRobin && firmware.compare(QLatin1String("BE00")) < 0) return 0;
    // The Harrier's key comes through its own authentication functions, which its USB class does
    // not carry here: it is taken as not following the scheme.
    if (hardwareType == kHwHarrier) return 0;
    if (!keys.key(*serial).isEmpty()) return 0;
    const bool reserves = hardwareType == kHwPlover || hardwareType == kHwRobin;
    if (reserves)
        if (const uint32_t rc = DoReserveOrReleaseByWifiTool(true); rc != 0) return rc;
    uint32_t rc = kSettingRefused;
    if (device::QVDevCtlFalcon* f = falconUsb()) {
        // The condition assigns the outer rc, so a lock failure is kept to the end and the session
        // below is still closed.
        if (rc = lock(f); rc == 0) {
            uint8_t record[auth::kUsbRecordBytes] = {0};
            rc = f->Usb_Get_GenerateAuthInfoResult(record);
            unlockDevice(f);
            if (rc == 0) {
                // A successful read is not enough: a record that gives no key, or a key the store
                // does not take, turns into kSettingRefused.
                const QString key = auth::keyFromUsbRecord(record, sizeof record);
                if (key.isEmpty() || !keys.setKey(*serial, key)) rc = kSettingRefused;
            }
        }
    }
    // The result of ending the session is dropped; rc keeps the outcome of fetching the key.
    if (reserves) DoReserveOrReleaseByWifiTool(false);
    if (rc != 0) QVLOG_ERROR("requestAndGetAuthInfoByUSB failed (0x%X)", rc);
    return rc;
}

} // namespace qv::resident::connection
