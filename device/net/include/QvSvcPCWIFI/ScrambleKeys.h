#pragma once

// Fixed keys of the password scrambles. Scanners use the same values; the network scanner
// simulator in testing/ keeps its own copy of them.
namespace qvpcwifi::keys {

// Reservation telegram: 16 printable ASCII letters.
inline constexpr char kReserveCipherKey[] = "qVzRtLmNpKsWdXbF";
// String scramble: 54 printable ASCII letters.
inline constexpr char kStringCipherKey[] = "HjKlMnBvCxZaSdFgQwErTyUiOpLkJhGfDsAzXcVbNmQaWsEdRfTgYh";
// Wi-Fi settings: one block of 16 letters and digits; the Wi-Fi key is the block written 16 times,
// the proxy key is the block alone.
inline constexpr char kWifiCipherBlock[] = "Q7v2N9r4T1k8M3x6";
inline constexpr int kWifiCipherShift = 11;

} // namespace qvpcwifi::keys
