// The Robin's two threads over Wi-Fi: the battery state, posted every second, and, while the
// continue-scan window is open, the sheet the user inserts (which starts the next scan) or the scan
// button (which ends the wait).

#include "qv/device/QVDevCtlRavenWifi.h"

#include "QvSvcPCWIFI/QvSvcPCWIFIFrmwk.h"
#include "qv/device/DevLog.h"

#include <cstring>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlRavenWifi";

// The battery state of a Wi-Fi status record: 1 without battery, else 3 plus the charging bit.
uint32_t batteryState(const uint8_t* record) {
    return record[7] == 0 ? 1u : 3u + (record[8] & 1u);
}

// Starts one of the Robin's threads with its run flag set (cleared again when it cannot start).
uint32_t startThread(std::thread& thread, std::atomic<bool>& active, void (*body)(QVDevCtlRavenWifi*),
                     QVDevCtlRavenWifi* device) {
    if (thread.joinable()) return QV_OK;
    active = true;
    try {
        thread = std::thread(body, device);
    } catch (...) {
        active = false;
        return QV_DEVFAIL(kSrc, QV_ERR_THREAD, "Create thread");
    }
    return QV_OK;
}

// Clears the run flag and waits for the thread to end.
void stopThread(std::thread& thread, std::atomic<bool>& active) {
    active = false;
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
}

// Sleeps `steps` times 100 ms, ending as soon as `active` is cleared.
void pause(qv::Clock& clock, const std::atomic<bool>& active, int steps) {
    for (int i = 0; i < steps && active; ++i)
        clock.sleepMillis(100);
}
} // namespace

uint32_t QVDevCtlRavenWifi::GetWifiDevIntensity(uint8_t* record11) {
    if (!record11) return QV_ERR_BAD_ARGUMENT;
    while (LockDevice() == QV_ERR_LOCK_BUSY) {
        if (!m_bGetBatteryInfoThreadActive) return QV_ERR_NOT_OPEN;
        m_clock->sleepMillis(3);
    }
    _QvSvcPCWIFI_RecvDataInGetWifiStatusInfo r{};
    const uint32_t rc =
        Facade("GetWifiDevIntensity", [&](QvSvcPCWIFIFrmwk& f, uint32_t*) { return f.getWifiStatus(&r); });
    UnlockDevice();
    if (rc == QV_OK) std::memcpy(record11, r.bytes, sizeof r.bytes);
    return rc;
}

uint32_t QVDevCtlRavenWifi::GetBatteryInfo(uint32_t* state, uint32_t* level) {
    if (m_ucHardWareType != 32) return QV_OK;
    if (!state || !level) return QV_ERR_BAD_ARGUMENT;
    _QvSvcPCWIFI_RecvDataInGetWifiStatusInfo r{};
    const uint32_t rc =
        Facade("GetBatteryInfo", [&](QvSvcPCWIFIFrmwk& f, uint32_t*) { return f.getWifiStatus(&r); });
    if (rc != QV_OK) return rc;
    *state = batteryState(r.bytes);
    *level = r.bytes[10];
    return QV_OK;
}

void QVDevCtlRavenWifi::ThreadGetBatteryInfo(QVDevCtlRavenWifi* d) {
    auto* panel = dynamic_cast<QVTouchPanelHost*>(d->m_host);
    while (d->m_bGetBatteryInfoThreadActive) {
        uint8_t record[11] = {0};
        if (d->GetWifiDevIntensity(record) == QV_OK && panel)
            panel->postNotification(wifinotes::RobinBatteryLow,
                                    {{wifinotes::RobinBatteryStatus, batteryState(record)},
                                     {wifinotes::RobinBatteryPower, uint32_t(record[10])}});
        pause(*d->m_clock, d->m_bGetBatteryInfoThreadActive, 10);
    }
}

void QVDevCtlRavenWifi::ThreadContinueScan(QVDevCtlRavenWifi* d) {
    auto* panel = dynamic_cast<QVTouchPanelHost*>(d->m_host);
    if (!panel) return;
    std::atomic<bool>& active = d->m_bContinueScanThreadActive;
    // The device lock, asked every 3 ms; a stop request ends the wait (the releasing caller holds
    // the lock while it waits for this thread).
    auto lock = [&] {
        while (d->LockDevice() == QV_ERR_LOCK_BUSY) {
            if (!active) return false;
            d->m_clock->sleepMillis(3);
        }
        return true;
    };
    while (active) {
        if (panel->continueScanWindowOpen() && panel->isActiveDevice(d) && lock()) {
            uint8_t raw[48] = {0};
            d->m_bNormalTimeout = false;
            const uint32_t rc = d->GetRawHardwareStatus(raw);
            d->m_bNormalTimeout = true;
            d->UnlockDevice();
            if (rc == QV_OK) {
                const bool button = raw[4] & 1, bit3_7 = raw[3] & 0x80, inserted = raw[2] & 0x80;
                const int continueSetting = panel->scanIntValue(12);
                if (button && (continueSetting == 5 || continueSetting == 7)) {
                    if (lock()) {
                        d->CancelReadImageData();
                        d->UnlockDevice();
                    }
                    panel->postNotification(panelnotes::ButtonAtContinueScanWnd, {});
                    continue; // poll again at once
                }
                if (!bit3_7 && inserted) panel->scanClickForAutoFeed(d);
            }
        }
        pause(*d->m_clock, active, 3);
    }
}

uint32_t QVDevCtlRavenWifi::CreateGetBatteryInfoThread() {
    return startThread(m_hBatteryThread, m_bGetBatteryInfoThreadActive, &ThreadGetBatteryInfo, this);
}

uint32_t QVDevCtlRavenWifi::CreateContinueScanThread() {
    return startThread(m_hContinueScanThread, m_bContinueScanThreadActive, &ThreadContinueScan, this);
}

void QVDevCtlRavenWifi::DestroyGetBatteryInfoThread() {
    stopThread(m_hBatteryThread, m_bGetBatteryInfoThreadActive);
}

void QVDevCtlRavenWifi::DestroyContinueScanThread() {
    stopThread(m_hContinueScanThread, m_bContinueScanThreadActive);
}

uint32_t QVDevCtlRavenWifi::DoReleaseDevice() {
    if (m_ucHardWareType == 32) {
        DestroyGetBatteryInfoThread();
        DestroyContinueScanThread();
    }
    return QV_OK;
}

} // namespace qv::device
