#pragma once
// An exclusive advisory lock on a lock file, held for one read-modify-write of the file it guards.
// The lock file is never removed: removing it would let two writers lock two different files. A
// bounded wait blocks in the kernel on a helper thread, so that it queues with the other writers
// instead of polling behind them; a writer that gives up leaves the helper to hand the lock back the
// moment it gets it. Taking the lock is no change on disk: it passes no fault hook.

#include <string>

#define QV_FS_EXPORT __attribute__((visibility("default")))

namespace qv::fs {

class QV_FS_EXPORT FileLock {
public:
    // A negative `timeoutMs` waits as long as it takes. With `noFollow` a lock path that is a
    // symbolic link is refused.
    FileLock(const std::string& path, int timeoutMs, bool noFollow = false);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool locked() const { return m_fd >= 0; }
    // The wait ran out while another writer held the lock.
    bool timedOut() const { return m_timedOut; }
    // Why the lock was not taken: "timed out" or the system's words.
    const std::string& error() const { return m_error; }

private:
    void fail(const std::string& why);
    int m_fd = -1;
    bool m_timedOut = false;
    std::string m_error;
};

} // namespace qv::fs
