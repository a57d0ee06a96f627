/*
 * Keeps one engine per user by locking a file; the descriptor from TryProcessLock is the lock and
 * must stay open until ProcessUnlock.
 */
#include "ProcessLock.h"

#include "qv/Paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qv::reg {

std::string processLockPath() {
    const std::string dir = qv::paths::runtimeDir();
    return dir.empty() ? std::string() : qv::paths::joinPath(dir, "QvhRegister.lock");
}

int TryProcessLock() {
    const std::string path = processLockPath();
    if (path.empty()) return -1;
    // O_CLOEXEC keeps the descriptor out of programs the engine starts, which would otherwise hold
    // the lock after it ends.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void ProcessUnlock(int lockFd) {
    if (lockFd < 0) return;
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
}

} // namespace qv::reg
