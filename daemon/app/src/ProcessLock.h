#pragma once

// The per-user single-instance lock of the daemon: an exclusive flock on a file in the user's 0700
// runtime folder. The kernel drops the lock when the holder ends, however it ends; nobody else can
// take it away or make it unusable.

#include <string>

namespace qv::resident {

// Project id of the daemon's lock.
inline constexpr int kResidentLockProjectId = 0xF000FF;

// Opens (creating when needed, mode 0600) the lock file of the key; its descriptor, or -1.
int GetProcessLock(int key);
// The lock of this user and project id (the runtime folder is per user); its descriptor, or -1.
int GetUserProcessLock(int projectId);
// Takes the lock without waiting; false when another process holds it or the descriptor is invalid.
bool TryProcessLock(int lockId);
// Releases the lock; the flock result (0, or -1 with errno).
int ProcessUnlock(int lockId);
// True when the group of the process's real group id is named "_guest".
bool isGuestUser();

// The path of a key's lock file.
std::string processLockPath(int key);

} // namespace qv::resident
