#pragma once

// One source tree gives two builds of the framework: the one linked by the scan daemon, the firmware
// update tool and the scanner-log reader, and the one linked by the Wi-Fi setup tool. The build system
// sets QV_PCWIFI_FOR_WIFITOOL to 1 for the latter.

#ifndef QV_PCWIFI_FOR_WIFITOOL
#define QV_PCWIFI_FOR_WIFITOOL 0
#endif

#define QV_PCWIFI_EXPORT __attribute__((visibility("default")))

namespace qvpcwifi {
inline constexpr bool kForWiFiTool = QV_PCWIFI_FOR_WIFITOOL != 0;
}
