/*
 * Sends power commands to the open primary device of the USB connection. The public methods share
 * one path: openCurlew() picks the device, a model check decides whether the command applies, the
 * device lock is taken, the command runs and the lock is given back. A missing device or an
 * unsuited model gives 0 instead of an error, and a failed lock returns its own code with nothing
 * sent.
 */
#include "PowerSettings.h"

#include "QVLog/QVLog.h"
#include "qv/device/QVDevCtlCurlew.h"

namespace qv::resident::connection {

namespace {

bool isCurlewModel(uint8_t t) {
    return t == kHwRaven || t == kHwRobin;
}

// The open primary device as the generation's class, when its type matches (0 matches any).
device::QVDevCtlCurlew* openCurlew(QVUsbConnection& connection, uint8_t type) {
    device::QVDevCtl* dev = connection.primary();
    if (!dev || !dev->DeviceOpened() || (type != 0 && dev->HardwareType() != type)) return nullptr;
    // The cast can still give null when the type matches but the object belongs to another class,
    // so callers test the result.
    return dynamic_cast<device::QVDevCtlCurlew*>(dev);
}

} // namespace

QVDevicePowerSettings::QVDevicePowerSettings(QVUsbConnection& connection, ConnectionHost& host,
                                             qv::Clock* clock)
    : m_connection(connection), m_host(host), m_clock(clock ? clock : qv::Clock::shared().get()) {}

int64_t QVDevicePowerSettings::ResetPowerOffTimer(uint8_t type) {
    device::QVDevCtlCurlew* dev = openCurlew(m_connection, type);
    if (!dev) return 0;
    const uint8_t t = dev->HardwareType();
    // These models keep their own countdown.
    if (t == kHwFalcon || t == kHwKestrel || t == kHwCondor || t == kHwHarrier || t == kHwMerlin) return 0;
    if (!isCurlewModel(t) && t != kHwPlover) return 0;
    const uint32_t locked = lockDeviceWhileOpen(dev, *m_clock);
    if (locked != kConnOk) return locked;
    // The power reason makes the scanner take the batch pair whatever its batch state.
    dev->SetBatchReasons(false, true, false);
    uint32_t rc = dev->DoBatch(true);
    // The host may have begun a scan batch on this same device meanwhile. Ending the batch now
    // would end that one, so the end command is left out in that case.
    const bool jobStarting = m_host.batchStarting() && m_connection.active() == dev;
    if (rc == kConnOk && !jobStarting) rc = dev->DoBatch(false);
    // Cleared after success and failure alike, or the power reason would still be set for the next
    // batch of this object.
    dev->SetBatchReasons(false, false, false);
    if (rc != kConnOk) {
        QVLOG_WARN("The DoBatch() function returns an error: 0x%x", rc);
        if (dev->DoCheckReturnError(rc) != kConnOk) QVLOG_WARN("Check error");
    }
    unlockDevice(dev);
    return rc;
}

int64_t QVDevicePowerSettings::setDeviceShouldSleep(bool on, uint32_t minutes, uint8_t type) {
    device::QVDevCtlCurlew* dev = openCurlew(m_connection, type);
    if (!dev) return 0;
    const uint8_t t = dev->HardwareType();
    if (!isCurlewModel(t) && t != kHwKestrel && t != kHwPlover && t != kHwMerlin) return 0;
    const uint32_t locked = lockDeviceWhileOpen(dev, *m_clock);
    if (locked != kConnOk) return locked;
    // The command takes the opposite sense of `on`: on = true with 15 minutes sends (false, 15,
    // 0).
    const uint32_t rc = dev->DoSetPowerOff(!on, minutes, 0);
    unlockDevice(dev);
    return rc;
}

int64_t QVDevicePowerSettings::setBatteryShouldSave(bool on, uint32_t minutes, uint8_t type) {
    device::QVDevCtlCurlew* dev = openCurlew(m_connection, type);
    if (!dev || !isCurlewModel(dev->HardwareType())) return 0;
    const uint32_t locked = lockDeviceWhileOpen(dev, *m_clock);
    if (locked != kConnOk) return locked;
    const uint32_t rc = dev->DoSetBatterySave(!on, minutes, 0);
    unlockDevice(dev);
    return rc;
}

int64_t QVDevicePowerSettings::getBatteryInfo(uint32_t* status, uint32_t* power) {
    device::QVDevCtlCurlew* dev = openCurlew(m_connection, 0);
    if (!dev || !isCurlewModel(dev->HardwareType())) return 0;
    const uint32_t locked = lockDeviceWhileOpen(dev, *m_clock);
    if (locked != kConnOk) return locked;
    uint32_t rc = dev->GetBatteryInfo(status, power);
    // The failed read is checked while the lock is still held, and the check's answer replaces the
    // read's code.
    if (rc != kConnOk) rc = dev->DoCheckReturnError(rc);
    unlockDevice(dev);
    return rc;
}

} // namespace qv::resident::connection
