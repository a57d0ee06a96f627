#pragma once

// Both builds run the same tests; their suite names carry the build so that CTest tells them apart.
#if QV_PCWIFI_FOR_WIFITOOL
#define PCW(name) NetWiFiTool##name
#else
#define PCW(name) NetFrmwk##name
#endif
