#pragma once

// The suite's programs that hold scanners open, as the support tools find and stop them: the scan
// daemon of this session (found through its registration on this session's bus, never by a name
// another session's process may carry), asked to quit and started again, and this user's processes
// of a program started in this login session.

#include "qv/launch/Launch.h"

#include <QString>

#include <vector>

#include <sys/types.h>

namespace qv::devicetrace {

// The scan daemon: the registry's entry, else `fallbackExecutable`; known on the bus by the daemon's
// register name.
qv::launch::Program scanDaemonProgram(const QString& fallbackExecutable);
// Asks a running daemon to quit (SIGTERM, 20 one-second steps): true when none runs or it has
// quit; `wasRunning` tells whether one ran.
bool quitScanDaemon(const qv::launch::Program& daemon, bool* wasRunning = nullptr);
// Starts the daemon when it does not run.
void relaunchScanDaemon(const qv::launch::Program& daemon);
// This user's processes of `name` started in this login session (they share its runtime folder).
std::vector<pid_t> ownProcessesNamed(const QString& name);
bool processAlive(pid_t pid);

} // namespace qv::devicetrace
