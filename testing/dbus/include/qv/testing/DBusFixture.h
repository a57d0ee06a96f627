#pragma once

// Gives the process a D-Bus session bus of its own: a private `dbus-daemon --session` is started, its
// address is put into DBUS_SESSION_BUS_ADDRESS (so child processes inherit it) and the daemon is
// stopped when this process exits (also when it dies: the daemon gets SIGTERM with its parent). A bus
// already named in DBUS_SESSION_BUS_ADDRESS is never used: it may be the user's own, or one shared
// by test programs running at once. Call it before the first use of the bus, e.g. from a test
// environment's SetUp. Thread-safe; later calls return the first call's result.

#include <string>

#include <sys/types.h>

namespace qv::testing {

// True when the private bus runs; on failure `error` (when given) says why.
bool ensureSessionBus(std::string* error = nullptr);

// The pid of the daemon this fixture started, or 0 before the first call or when it failed.
int privateBusDaemonPid();

// The same for a second private bus that stands in for the system bus (DBUS_SYSTEM_BUS_ADDRESS), on
// which tests run fake system services such as the login manager. The machine's system bus is never
// used: a program that started only its session bus finds no system bus.
bool ensureSystemBus(std::string* error = nullptr);
int privateSystemBusDaemonPid();

// Sends `signal` to `pid` only while that process is one of this test's: its environment names this
// program's private session bus (its home, when it has none). A pid read from a record (a reply, the
// name table, a list of programs started earlier) may belong by now to a process of another test
// program running beside this one, the counter of process ids having come round. True when sent.
bool signalOwnProcess(pid_t pid, int signal);

// Ends the private buses now rather than at exit, before the test program ends the programs its
// tests left running: a daemon that ends otherwise while the program runs is reported on its output.
void stopPrivateBuses();

} // namespace qv::testing
