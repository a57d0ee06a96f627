#pragma once

// Makes sure the process has a D-Bus session bus to talk to. When DBUS_SESSION_BUS_ADDRESS is unset,
// a private `dbus-daemon --session` is started, its address is put into DBUS_SESSION_BUS_ADDRESS (so
// child processes inherit it) and the daemon is stopped when this process exits (also when it dies:
// the daemon gets SIGTERM with its parent). Call it before the first use of the bus, e.g. from a
// test environment's SetUp. Thread-safe; later calls return the first call's result.

#include <string>

namespace qv::testing {

// True when a bus address is available; on failure `error` (when given) says why.
bool ensureSessionBus(std::string* error = nullptr);

// The pid of the daemon this fixture started, or 0 when the bus was already there.
int privateBusDaemonPid();

} // namespace qv::testing
