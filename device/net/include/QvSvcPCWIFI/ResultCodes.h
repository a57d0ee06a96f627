#pragma once

#include <cstdint>

// Result codes of every framework operation: 0 success, 0x1xxxx communication failures, 0x2xxxx
// refusals by the scanner, 0x3xxxx local failures.
namespace qvpcwifi {

inline constexpr uint32_t kResultSuccess = 0;
inline constexpr uint32_t kResultNoLanAddress = 0x10001;
inline constexpr uint32_t kResultSendRecvError = 0x10002;
inline constexpr uint32_t kResultConnectionError = 0x10003;
inline constexpr uint32_t kResultScannerError = 0x20001;
inline constexpr uint32_t kResultCheckConditionOrBusy = 0x20002;
inline constexpr uint32_t kResultWrongParameter = 0x20003;
inline constexpr uint32_t kResultWrongPasswordOpt = 0x20004;
inline constexpr uint32_t kResultWrongPassword = 0x20005;
inline constexpr uint32_t kResultAlreadyOccupied = 0x20006;
inline constexpr uint32_t kResultWrongVersionIF = 0x20007;
inline constexpr uint32_t kResultUnRegHostId = 0x20008;
inline constexpr uint32_t kResultWrongHostId = 0x20009;
inline constexpr uint32_t kResultBadArgument = 0x30001;
inline constexpr uint32_t kResultNoObject = 0x30002;
inline constexpr uint32_t kResultProcessError = 0x30003;
inline constexpr uint32_t kResultNoDeviceFinder = 0x30004;
inline constexpr uint32_t kResultNotConnected = 0x30005;
inline constexpr uint32_t kResultNotSupported = 0x30006;
inline constexpr uint32_t kResultOtherError = 0x30007;
inline constexpr uint32_t kResultSsidNotStored = 4361;

// Key codes naming the scanner interface families (big-endian on the wire).
inline constexpr uint32_t kKeyCodeVENS = 0x56454E53;
inline constexpr uint32_t kKeyCodeQvNR = 0x71764E52;
inline constexpr uint32_t kKeyCodeV2qv = 0x56327176;

} // namespace qvpcwifi
