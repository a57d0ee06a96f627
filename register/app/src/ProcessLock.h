#pragma once

// The engine's single-instance lock per user: an exclusive flock on a file in the per-user runtime
// folder, held for the life of the process and released only by its holder (the kernel drops it
// when the holder ends in any way, SIGKILL included).

#include <string>

namespace qv::reg {

// The lock file's path.
std::string processLockPath();
// Takes the lock without waiting: the descriptor that holds it, or -1 when another process holds
// it or the file cannot be opened.
int TryProcessLock();
// Releases the lock taken by TryProcessLock.
void ProcessUnlock(int lockFd);

} // namespace qv::reg
