#pragma once

// The scanner that the scan daemon's test build finds on its simulated USB bus: a sheet-fed duplex
// scanner of the newer generation, a product the daemon serves as it is shipped.

#include <cstdint>

namespace qv::mainroad {

inline constexpr uint16_t kSimulatedScannerProduct = 0x132B;
inline constexpr int kSimulatedScannerHardwareType = 16;
// Its identity: the prefix and number it reports, and the serial number the daemon reads from them.
inline constexpr char kSimulatedScannerSerialPrefix[] = "SIMR";
inline constexpr uint32_t kSimulatedScannerSerialNumber = 1234;
inline constexpr char kSimulatedScannerSerial[] = "SIMR001234";
// The overhead scanner the test's control plugs in, and the serial number the daemon reads from it.
inline constexpr uint32_t kSimulatedOverheadSerialNumber = kSimulatedScannerSerialNumber + 2;
inline constexpr char kSimulatedOverheadSerial[] = "SIMR001236";
inline constexpr int kSimulatedOverheadHardwareType = 40;
// The scanners of named models the control plugs in ("plug-model"), and their serial numbers.
inline constexpr uint32_t kSimulatedPloverSerialNumber = kSimulatedScannerSerialNumber + 4;
inline constexpr char kSimulatedPloverSerial[] = "SIMR001238";
inline constexpr uint32_t kSimulatedHarrierSerialNumber = kSimulatedScannerSerialNumber + 5;
inline constexpr char kSimulatedHarrierSerial[] = "SIMR001239";
inline constexpr uint32_t kSimulatedFalconSerialNumber = kSimulatedScannerSerialNumber + 6;
inline constexpr char kSimulatedFalconSerial[] = "SIMR001240";
inline constexpr uint32_t kSimulatedCondorSerialNumber = kSimulatedScannerSerialNumber + 7;
inline constexpr char kSimulatedCondorSerial[] = "SIMR001241";
// The raw-line scanners the control plugs in: their product ids, hardware types and serial numbers.
inline constexpr uint16_t kSimulatedHeroniProduct = 0x128D;
inline constexpr int kSimulatedHeroniHardwareType = 23;
inline constexpr uint32_t kSimulatedHeroniSerialNumber = kSimulatedScannerSerialNumber + 8;
inline constexpr char kSimulatedHeroniSerial[] = "SIMR001242";
inline constexpr uint16_t kSimulatedFinchProduct = 0x1200;
inline constexpr int kSimulatedFinchHardwareType = 30;
inline constexpr uint32_t kSimulatedFinchSerialNumber = kSimulatedScannerSerialNumber + 9;
inline constexpr char kSimulatedFinchSerial[] = "SIMR001243";

} // namespace qv::mainroad
