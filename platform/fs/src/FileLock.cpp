/*
 * Takes an exclusive flock in the constructor: on the calling thread for a negative timeout,
 * otherwise on a detached helper that the constructor waits for. The two share a Wait record whose
 * mutex settles who closes the descriptor: the helper after an abandoned wait, the object
 * otherwise.
 */
#include "qv/fs/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace qv::fs {

FileLock::FileLock(const std::string& path, int timeoutMs, bool noFollow) {
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0), 0600);
    if (m_fd < 0) {
        m_error = std::strerror(errno);
        return;
    }
    if (timeoutMs < 0) {
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            fail(std::strerror(errno));
            return;
        }
        return;
    }
    struct Wait {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false, abandoned = false;
        int error = 0;
    };
    // Shared ownership keeps the record alive for the helper, which may outlast the constructor by
    // any length of time.
    auto wait = std::make_shared<Wait>();
    const int fd = m_fd;
    std::thread([wait, fd] {
        int r = 0;
        while ((r = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        const int error = r == 0 ? 0 : errno;
        std::lock_guard lock(wait->mutex);
        if (wait->abandoned) {
            // The writer has given up: the lock goes back at once.
            ::close(fd);
            return;
        }
        wait->done = true;
        wait->error = error;
        wait->cv.notify_all();
    }).detach();
    std::unique_lock lock(wait->mutex);
    // The mutex is held again when this returns, so the helper sees `abandoned` set or has already
    // set `done`, never neither.
    if (!wait->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return wait->done; })) {
        wait->abandoned = true; // the helper closes the file
        m_fd = -1;
        m_timedOut = true;
        m_error = "timed out";
        return;
    }
    if (wait->error != 0) fail(std::strerror(wait->error));
}

FileLock::~FileLock() {
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

// Needs an open descriptor; resetting it keeps the destructor from closing it again.
void FileLock::fail(const std::string& why) {
    m_error = why;
    ::close(m_fd);
    m_fd = -1;
}

} // namespace qv::fs
