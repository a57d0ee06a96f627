#pragma once

// The scanners' own power settings: the auto power-off countdown (restarted by a batch start and
// end), the power-off and battery-saving times the user set, and the battery reading. Each command
// goes to the open device object of the model that understands it, under the device's lock.

#include "ConnectionHost.h"
#include "UsbConnection.h"

namespace qv::resident::connection {

class QVDevicePowerSettings {
public:
    QVDevicePowerSettings(QVUsbConnection& connection, ConnectionHost& host, qv::Clock* clock = nullptr);

    // Restarts the countdown of the scanner of `hardwareType`: 0 when there is none or its model
    // keeps its own countdown, else the batch commands' result.
    int64_t ResetPowerOffTimer(uint8_t hardwareType);
    // Type 0 matches any scanner.
    int64_t setDeviceShouldSleep(bool on, uint32_t minutes, uint8_t hardwareType);
    int64_t setBatteryShouldSave(bool on, uint32_t minutes, uint8_t hardwareType);
    int64_t getBatteryInfo(uint32_t* status, uint32_t* power);

private:
    QVUsbConnection& m_connection;
    ConnectionHost& m_host;
    qv::Clock* m_clock;
};

} // namespace qv::resident::connection
