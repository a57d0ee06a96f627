#include "Occupancy.h"

#include "qv/device/QVDevCtlCurlew.h"

namespace qv::resident::connection {

namespace {

// One try: a watch or command holding the lock keeps the last reading (the caller may be that
// watch itself).
constexpr int kLockWaitMs = 0;

bool panelPair(uint8_t t) { // Falcon, Condor
    return t == 17 || t == 19;
}
bool panelTrio(uint8_t t) { // Falcon, Condor, Plover
    return t == 17 || t == 19 || t == 50;
}
bool ravenOrRobin(uint8_t t) {
    return t == 16 || t == 32;
}
bool cloudModels(uint8_t t) {
    return t == 16 || t == 17 || t == 19 || (t >= 32 && t <= 39) || t == 50 || t == 156 || t == 172;
}
// The named holder and some holder.
bool heldAs(const OccupancyState& s, bool named) {
    return named && s.flags.hold;
}

} // namespace

bool isProfileOccupy(const OccupancyState& s) {
    if (!s.open) return false;
    if (panelPair(s.type)) return s.flags.profile;
    return s.type == 51 && s.flags.busy;
}

bool isWIFISwitchOn(const OccupancyState& s) {
    if (!s.open) return false;
    if (s.kind == 2) return true;
    return s.kind == 1 && s.flags.wifiSwitch;
}

bool isPanelOccupy(const OccupancyState& s) {
    if (!s.open) return false;
    if (panelPair(s.type)) return s.flags.hold && s.flags.tool && s.flags.panel;
    return s.type == 51 && s.flags.busy;
}

bool isMobileOccupy(const OccupancyState& s) {
    if (!s.open) return s.foundMobile;
    return s.kind == 1 && ravenOrRobin(s.type) && s.flags.hold;
}

bool isMobileOccupyForFALCON(const OccupancyState& s) {
    if (!s.open) return false;
    if (panelTrio(s.type)) return s.flags.hold && !isPanelOccupy(s) && !isProfileOccupy(s);
    return s.type == 51 && s.flags.busy;
}

bool isMobileOccupyForPLOVER(const OccupancyState& s) {
    return !isWIFIOccupy(s) && isMobileOccupyForFALCON(s) && s.type == 50;
}

bool isWIFIOccupy(const OccupancyState& s) {
    if (!s.open) return false;
    if (panelTrio(s.type)) return heldAs(s, s.flags.networkHold) && !isProfileOccupy(s);
    if (s.type == 51) return s.flags.busy;
    return s.kind == 1 && ravenOrRobin(s.type) && heldAs(s, s.flags.networkHold);
}

bool isToolOccupy(const OccupancyState& s) {
    if (!s.open) return s.foundTool;
    if (s.type >= 17 && s.type <= 19) return heldAs(s, s.flags.tool) && !isPanelOccupy(s);
    if (s.type == 51 || s.type == 52) return s.flags.busy;
    return s.kind == 1 && ravenOrRobin(s.type) && heldAs(s, s.flags.tool);
}

bool isQCloudToolOccupy(const OccupancyState& s) {
    if (!s.open) return s.foundCloudTool;
    if (s.type == 51) return s.flags.busy;
    const bool rule = s.flags.cloudTool && s.flags.tool && s.flags.hold;
    if (s.kind == 1) return cloudModels(s.type) && rule;
    return s.kind == 2 && panelPair(s.type) && rule;
}

bool isDeviceQCloudEnabled(const OccupancyState& s) {
    return s.open && (cloudModels(s.type) || s.type == 51) && !isMobileOccupy(s) && s.flags.cloudEnabled;
}

bool isDeviceQCloudEnabledIgnorOccupied(const OccupancyState& s) {
    return s.open && (cloudModels(s.type) || s.type == 51) && s.flags.cloudEnabled;
}

bool isDeviceQCloudOccupied(const OccupancyState& s) {
    return s.open && cloudModels(s.type) && s.flags.cloudHold;
}

bool isDeviceSingleMode(const OccupancyState& s) {
    if (!s.open) return false;
    return s.type == 50 || s.flags.singleMode;
}

QVOccupancy::QVOccupancy(QVUsbConnection& usb, QVWifiConnection* wifi, qv::Clock* clock)
    : m_usb(usb), m_wifi(wifi), m_clock(clock ? clock : qv::Clock::shared().get()) {}

OccupancyState QVOccupancy::read() {
    OccupancyState s;
    if (m_wifi) {
        s.foundMobile = m_wifi->mobileOccupy();
        s.foundTool = m_wifi->toolOccupy();
        s.foundCloudTool = m_wifi->cloudToolOccupy();
    }
    const bool network = m_wifi && m_wifi->primaryOpen();
    device::QVDevCtl* primary = network ? static_cast<device::QVDevCtl*>(m_wifi->device()) : m_usb.primary();
    if (!primary || !primary->DeviceOpened()) return s;
    s.open = true;
    s.kind = network ? 2 : 1;
    s.type = network ? m_wifi->hardwareType() : m_usb.hardwareType();
    auto* curlew = dynamic_cast<device::QVDevCtlCurlew*>(primary);
    std::lock_guard lock(m_mutex);
    if (curlew && lockDeviceWhileOpen(primary, *m_clock, kLockWaitMs) == 0) {
        m_last = curlew->Holders();
        m_lastDevice = primary;
        unlockDevice(primary);
    } else if (m_lastDevice != primary) {
        m_last = {};
    }
    s.flags = m_last;
    return s;
}

} // namespace qv::resident::connection
