/*
 * Builds a lock file path from a key, opens the file and takes or drops an exclusive flock on its
 * descriptor.
 */
#include "ProcessLock.h"

#include "qv/Paths.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <unistd.h>

namespace qv::resident {

std::string processLockPath(int key) {
    const std::string dir = qv::paths::runtimeDir();
    if (dir.empty()) return {};
    char name[64];
    // Eight hex digits: key 0xF000FF gives QvhResident-00F000FF.lock.
    std::snprintf(name, sizeof name, "QvhResident-%08X.lock", unsigned(key));
    return qv::paths::joinPath(dir, name);
}

int GetProcessLock(int key) {
    const std::string path = processLockPath(key);
    if (path.empty()) return -1;
    // O_CLOEXEC keeps launched programs from inheriting the descriptor and with it the lock;
    // O_NOFOLLOW refuses a symbolic link at this path.
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

int GetUserProcessLock(int projectId) {
    return GetProcessLock(projectId);
}

bool TryProcessLock(int lockId) {
    if (lockId < 0) return false;
    int rc;
    do {
        // A signal can interrupt the call, so EINTR is retried; any other error means the lock was
        // not obtained.
        rc = ::flock(lockId, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

int ProcessUnlock(int lockId) {
    return ::flock(lockId, LOCK_UN);
}

bool isGuestUser() {
    const struct group* record = ::getgrgid(::getgid());
    return record && record->gr_name && std::strcmp(record->gr_name, "_guest") == 0;
}

} // namespace qv::resident
