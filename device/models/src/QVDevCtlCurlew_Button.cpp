// The button and occupancy watch of the Robin and the Raven: one hardware-status poll on the
// daemon's button thread, following who occupies the scanner, the cloud service, the battery and
// the scan button.

#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtlCurlew.h"
#include "qv/device/QVScanHost.h"
#include "qv/device/QVTouchPanelHost.h"

#include <atomic>
#include <cstring>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlCurlew";
constexpr char kRobinBatteryLow[] = "Robin Battery Low";
constexpr char kDoFirmUpdate[] = "Do Firm Update";
constexpr char kDevSleep[] = "DevSleep";
constexpr char kDevBatterySleep[] = "DevBatterySleep";
constexpr char kAutoSleepDeviceType[] = "Auto_Sleep_Device_Type";

// Polls of the Robin's watch since the battery was last reported (one Robin is connected at a time).
std::atomic<uint32_t> s_robinPolls{0};
} // namespace

void QVDevCtlCurlew::ResetRobinPollCounter() {
    // Zero makes the next poll of the Robin report its battery at once.
    s_robinPolls = 0;
}

uint32_t QVDevCtlCurlew::DoCreateDevice() {
    const uint32_t rc = QVDevCtlThrush::DoCreateDevice();
    ResetRobinPollCounter();
    return rc;
}

// The occupancy the watch compares against lives in the base fields the opening seeds.
QVDevCtlCurlew::Occupancy QVDevCtlCurlew::RememberedOccupancy() const {
    // Unpacks the fields in which RememberOccupancy stores them, so both must use the same layout.
    // Four one-byte flags share m_occupancyWord, lowest byte first: detail[1] and cloudRequest
    // both set give 0x00010001.
    Occupancy o;
    o.occupied = m_occupancy[0];
    o.detail[0] = m_occupancy[1];
    o.detail[1] = uint8_t(m_occupancyWord);
    o.detail[2] = uint8_t(m_occupancyWord >> 8);
    o.cloudRequest = uint8_t(m_occupancyWord >> 16);
    o.cloudDetail = uint8_t(m_occupancyWord >> 24);
    o.cloudMode = m_occupancy[5];
    return o;
}

void QVDevCtlCurlew::RememberOccupancy(const Occupancy& o) {
    m_occupancy[0] = o.occupied;
    m_occupancy[1] = o.detail[0];
    m_occupancyWord = uint32_t(o.detail[1]) | uint32_t(o.detail[2]) << 8 | uint32_t(o.cloudRequest) << 16 |
                      uint32_t(o.cloudDetail) << 24;
    m_occupancy[5] = o.cloudMode;
}

// Makes one poll: reads the status, compares the occupancy with the remembered one, notifies the
// host of changes and then looks at the button. *pressed becomes true only when a scan was
// requested from the host. Several paths return early, so the order of the blocks decides which
// event wins.
uint32_t QVDevCtlCurlew::DoButtonDectect(bool* pressed) {
    bool dummy = false;
    bool& out = pressed ? *pressed : dummy;
    out = false;
    CurlewHardwareStatus st{};
    uint32_t rc = GetHardwareStatus(&st);
    // Stricter than GetHardwareStatus: even QV_ERR_STATUS_NOT_GOOD ends the poll, although st was
    // filled.
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Getting hardware information failed");
    QVTouchPanelHost* notes = dynamic_cast<QVTouchPanelHost*>(m_host);
    const uint8_t hw = m_ucHardWareType;
    const bool robin = IsRobin();
    const Occupancy now{st.occupied,
                        {st.occupyDetail[0], st.occupyDetail[1], st.occupyDetail[2]},
                        st.cloudRequest,
                        st.cloudDetail,
                        st.cloudMode};
    Occupancy mem = RememberedOccupancy();
    // Cloud mode and bit16_7 are taken over at once. The other remembered fields must keep their
    // old values here, as the comparisons below detect changes by them.
    mem.cloudMode = st.cloudMode;
    m_occupancy[2] = st.bit16_7;
    RememberOccupancy(mem);

    auto beginWithButtonReason = [&] {
        // The flag is set only around this call. It makes DoBatch send the command even if a batch
        // is already recorded, and leaves that record alone.
        m_bForceBatchCommand = 1;
        DoBatch(true);
        m_bForceBatchCommand = 0;
    };
    auto post = [&](const char* name, const QVariantMap& info) {
        if (notes) notes->postNotification(QString::fromLatin1(name), info);
    };
    auto postOccupy = [&](bool connected) {
        post(panelnotes::DeviceChangeOccupy,
             {{panelnotes::HardWareType, int(hw)},
              {panelnotes::IsDeviceConnect, connected},
              {panelnotes::Status, qlonglong(notes ? notes->deviceStatus() : 0)}});
    };
    auto cloudHandOver = [&] {
        if (notes)
            notes->deviceChangeForQCloud(
                {{panelnotes::HardWareType, int(hw)}, {panelnotes::IsDeviceConnect, false}});
    };
    auto updateConnected = [&] {
        if (m_host) m_host->updateDeviceConnected();
    };
    auto batchIfScanning = [&]() -> uint32_t {
        if (m_host && m_host->anyDeviceScanning() && m_host->currentHardwareType() == hw)
            return DoBatch(true);
        return QV_OK;
    };

    // Tests the current state, not a change, so the command is repeated on each poll for as long
    // as the condition holds.
    if (now.occupied == 1 && (now.detail[0] || now.detail[1] || now.detail[2] == 1)) beginWithButtonReason();
    if (now.cloudRequest == 1) beginWithButtonReason();

    if (robin) {
        // The counter is set to 1 after a report and must climb to 10 for the next, so one poll in
        // ten reports the battery.
        if (s_robinPolls % 10 == 0) {
            post(kRobinBatteryLow,
                 {{"robin_battery_status", st.batteryPresent ? 3 + int(st.batteryCharging) : 1},
                  {"robin_battery_power", int(st.batteryLevel)}});
            s_robinPolls = 1;
        } else {
            ++s_robinPolls;
        }
    }

    uint32_t result = QV_OK;
    bool toButtons = false;
    // Changes of occupancy are acted on only while this flag is set; the first matching branch is
    // taken, and it skips the detail comparison further down.
    if (m_bPowerOffTimerArmed) {
        if (now.occupied != mem.occupied && now.occupied) {
            RememberOccupancy(now);
            updateConnected();
            postOccupy(false);
            toButtons = true;
        } else if (now.occupied != mem.occupied) {
            // The other connection released the scanner.
            if (robin) s_robinPolls = 0;
            beginWithButtonReason();
            // If the host does not accept the device, the release is not remembered, so the next
            // poll sees it again and retries.
            if (!(m_host && m_host->checkCanDeviceAdd())) {
                updateConnected();
            } else {
                result = batchIfScanning();
                // Remembered before the result is examined, so a failed batch doesn't make the
                // release count as new on the next poll.
                RememberOccupancy(now);
                updateConnected();
                // With cloud mode on at both the device and the host, the scanner goes to the
                // cloud instead of being announced as connected.
                if (now.cloudMode == 1 && notes && notes->qCloudMode() == 1) {
                    cloudHandOver();
                    return result;
                }
                post(kDoFirmUpdate, {});
                postOccupy(true);
                if (result != QV_OK) {
                    const uint32_t mapped = DoCheckReturnError(result);
                    if (mapped != QV_OK) QV_DEVLOG(kSrc, mapped, "Check error");
                    // If the check maps the error to QV_OK, the original code is still returned.
                    return mapped != QV_OK ? mapped : result;
                }
            }
            toButtons = true;
        } else if (mem.cloudRequest && !now.cloudRequest) {
            // The cloud service released the scanner.
            if (!now.occupied) {
                if (robin) s_robinPolls = 0;
                beginWithButtonReason();
                if (m_host && m_host->checkCanDeviceAdd()) {
                    result = batchIfScanning();
                    // Only the cloud request is updated, and only once the host accepts the
                    // device; until then the release is tried again on later polls.
                    mem.cloudRequest = now.cloudRequest;
                    RememberOccupancy(mem);
                    updateConnected();
                    postOccupy(true);
                }
            }
            toButtons = true;
        }
    }
    if (!toButtons) {
        // Returns before the button code, so a press is not looked at while the cloud holds an
        // otherwise free scanner.
        if (mem.occupied == 0 && now.occupied == 0 && mem.cloudMode == 1 && notes &&
            notes->qCloudMode() == 1 && m_bPowerOffTimerArmed) {
            cloudHandOver();
            return QV_OK;
        }
        // The same occupancy but different details: the new details are stored first, so one
        // change is announced once.
        if (mem.occupied == now.occupied &&
            (std::memcmp(mem.detail, now.detail, 3) != 0 || mem.cloudDetail != now.cloudDetail)) {
            std::memcpy(mem.detail, now.detail, 3);
            mem.cloudDetail = now.cloudDetail;
            RememberOccupancy(mem);
            postOccupy(false);
        }
    }

    // --- buttons
    mem = RememberedOccupancy();
    // In an open continue-scan window the button only sends a notice and does not count as
    // pressed, while newly inserted paper starts a scan and does. If neither applies, the ordinary
    // button check follows.
    if (robin && notes && notes->continueScanWindowOpen() && notes->isActiveDevice(this)) {
        const int v12 = notes->scanIntValue(12);
        if (st.scanButton && !mem.occupied && !mem.cloudRequest && (v12 == 5 || v12 == 7)) {
            post(panelnotes::ButtonAtContinueScanWnd, {});
            return result;
        }
        if (!st.bit3_7 && st.paperInserted) {
            notes->scanClickForAutoFeed(this);
            out = true;
            return result;
        }
    }
    if (st.scanButton && !mem.occupied && !mem.cloudRequest) {
        // Stored before scanClick so that the request is already in place when the host starts the
        // scan.
        m_bLongPageRequest = st.longPageRequest;
        if (m_host) m_host->scanClick(this);
        out = true;
        return result;
    }
    // Reached only without a press, so a scan request takes priority over the sleep notices.
    if (m_bPowerOffTimerArmed) {
        if (st.sleep) post(kDevSleep, {{kAutoSleepDeviceType, int(hw)}});
        if (robin && st.batterySleep) post(kDevBatterySleep, {{kAutoSleepDeviceType, int(hw)}});
    }
    return result;
}

} // namespace qv::device
