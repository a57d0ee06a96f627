#include "qv/device/QVDevCtlHeron.h"

#include "qv/device/DevLog.h"
#include "qv/device/QVScanHost.h"

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlHeron";
}

uint16_t QVDevCtlHeron::DecodeAdf(const uint8_t reply[4], uint16_t previous) {
    return uint16_t((previous & 0x081F) | (reply[0] & 0xE0) | ((reply[1] & 0x07) << 8) |
                    ((reply[1] & 0xF0) << 8));
}

const char* QVDevCtlHeron::ExpectedProductName(uint16_t productId) const {
    switch (productId) {
    case 0x11ED:
        return "Quvindra Heron  ";
    case 0x128D:
        return "Quvindra Heroni ";
    default:
        return nullptr;
    }
}

uint32_t QVDevCtlHeron::DoButtonDectect(bool* pressed) {
    if (pressed) *pressed = false;
    Wren_ADF_INFO adf;
    const uint32_t rc = GetADFInformation(&adf);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Getting ADF information failed");
    if (adf.word & kWrenAdfScanButton) {
        m_bLongPress = (adf.word & kHeronAdfButtonHeld) != 0;
        if (m_host) m_host->scanClick(this);
        if (pressed) *pressed = true;
    }
    return QV_OK;
}

uint16_t QVDevCtlHeroni::DecodeAdf(const uint8_t reply[4], uint16_t previous) {
    m_bAutoSleep = (reply[2] & 0x80) != 0;
    return QVDevCtlHeron::DecodeAdf(reply, previous);
}

uint32_t QVDevCtlHeroni::DoButtonDectect(bool* pressed) {
    const uint32_t rc = QVDevCtlHeron::DoButtonDectect(pressed);
    if (rc != QV_OK || (pressed && *pressed)) return rc;
    // The scanner went to sleep by itself after the power-off timer was reset: the daemon is told.
    if (m_bAutoSleep && m_bAutoSleepReport && m_host) m_host->postMonitorEvent(0x64656173); // 'deas'
    return QV_OK;
}

uint32_t QVDevCtlHeroni::DoBatch(bool start) {
    const uint8_t value = start ? 0 : 1;
    const Out out{&value, 1};
    return ControlWithData(0xD8, "DoBatch", &out, 1);
}

uint32_t QVDevCtlHeroni::DoSetDevicePowerOffTime(uint8_t b0, uint8_t b1) {
    const uint8_t data[2] = {b0, b1};
    const Out out{data, 2};
    return ControlWithData(0xB1, "DoSetDevicePowerOffTime", &out, 1);
}

uint32_t QVDevCtlHeroni::DoGetDevicePowerOffTime(uint8_t* b0, uint8_t* b1) {
    if (!b0) return QV_ERR_BAD_ARGUMENT;
    uint8_t reply[2] = {0, 0};
    if (const uint32_t rc = QueryAfterAck(0xB6, "DoGetDevicePowerOffTime", reply, 2); rc != QV_OK) return rc;
    *b0 = reply[0];
    if (b1) *b1 = reply[1];
    return QV_OK;
}

uint32_t QVDevCtlHeroni::DoSetDevicePowerOffTimeTP() {
    return Control(0xB7, "DoSetDevicePowerOffTimeTP");
}

uint32_t QVDevCtlHeroni::DoSetPowerOff(bool on, uint32_t minutes, uint32_t) {
    uint8_t current = 0, second = 0;
    if (const uint32_t rc = DoGetDevicePowerOffTime(&current, &second); rc != QV_OK) return rc;
    uint8_t time;
    if (minutes >= 15 && minutes <= 1890)
        time = minutes % 15 == 0 ? uint8_t(minutes / 15) : uint8_t(current & 0x7F);
    else
        time = minutes == 3 ? 127 : uint8_t(current & 0x7F);
    if (on) time |= 0x80;
    return DoSetDevicePowerOffTime(time, 30);
}

} // namespace qv::device
