#pragma once

// Who holds the scanner now, from the holders the primary device object last read from the
// scanner, and, for a network scanner that is found but not open, from what its search reported.
// The flags are read under the device's lock (the watch writes them); when the lock is held the
// answer comes from the last reading.

#include "UsbConnection.h"
#include "WifiConnection.h"

#include "qv/device/QVOccupancyFlags.h"

#include <cstdint>
#include <mutex>

namespace qv::resident::connection {

// What the rules look at.
struct OccupancyState {
    bool open = false; // the primary device exists and is open
    int kind = 0;      // 1 USB, 2 network
    uint8_t type = 0;  // its hardware type
    device::QVOccupancyFlags flags;
    // A network scanner found but not open: what the search said of its holder.
    bool foundMobile = false, foundTool = false, foundCloudTool = false;
};

// The rules, one per question.
bool isProfileOccupy(const OccupancyState& s);
bool isWIFISwitchOn(const OccupancyState& s);
bool isPanelOccupy(const OccupancyState& s);
bool isMobileOccupy(const OccupancyState& s);
bool isMobileOccupyForFALCON(const OccupancyState& s);
bool isMobileOccupyForPLOVER(const OccupancyState& s);
bool isWIFIOccupy(const OccupancyState& s);
bool isToolOccupy(const OccupancyState& s);
bool isQCloudToolOccupy(const OccupancyState& s);
bool isDeviceQCloudEnabled(const OccupancyState& s);
bool isDeviceQCloudEnabledIgnorOccupied(const OccupancyState& s);
bool isDeviceQCloudOccupied(const OccupancyState& s);
bool isDeviceSingleMode(const OccupancyState& s);

class QVOccupancy {
public:
    QVOccupancy(QVUsbConnection& usb, QVWifiConnection* wifi, qv::Clock* clock = nullptr);
    // The state now (any thread).
    OccupancyState read();

private:
    QVUsbConnection& m_usb;
    QVWifiConnection* m_wifi;
    qv::Clock* m_clock;
    std::mutex m_mutex;
    const device::QVDevCtl* m_lastDevice = nullptr;
    device::QVOccupancyFlags m_last;
};

} // namespace qv::resident::connection
