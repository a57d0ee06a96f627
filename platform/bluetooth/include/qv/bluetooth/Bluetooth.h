#pragma once

// The computer's Bluetooth, as the Bluetooth daemon (BlueZ) publishes it on the system bus.

#include <optional>

#define QV_BLUETOOTH_EXPORT __attribute__((visibility("default")))

namespace qv::bluetooth {

// How long a question to the daemon may take.
inline constexpr int kCallTimeoutMs = 3000;

// The Powered property of the first adapter; nullopt when there is no daemon, no adapter or no
// answer within the bound.
QV_BLUETOOTH_EXPORT std::optional<bool> adapterPowered();

} // namespace qv::bluetooth
