/*
 * Takes and gives back an exclusive flock through one descriptor, with m_held recording whether
 * this object has the lock. A successful open must come before tryTake, and close releases the
 * lock first and leaves the object ready for another open.
 */
#include "qv/usb/DeviceLock.h"

#include "qv/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qv::usb {

DeviceLock::~DeviceLock() {
    close();
}

std::string DeviceLock::path() {
    return qv::paths::runtimeDir() + "/" + kFileName;
}

bool DeviceLock::open(int* error) {
    if (m_fd >= 0) return true;
    // O_CLOEXEC keeps the descriptor out of executed programs, where an inherited copy would keep
    // the lock taken.
    m_fd = ::open(path().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0 && error) *error = errno;
    return m_fd >= 0;
}

bool DeviceLock::tryTake() {
    if (m_held) return true;
    if (m_fd < 0) return false;
    m_held = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    return m_held;
}

bool DeviceLock::release(int* error) {
    if (!m_held) return true;
    m_held = false;
    if (::flock(m_fd, LOCK_UN) != 0) {
        if (error) *error = errno;
        return false;
    }
    return true;
}

bool DeviceLock::close(int* error) {
    bool ok = release(error);
    if (m_fd >= 0 && ::close(m_fd) != 0) {
        if (error) *error = errno;
        ok = false;
    }
    // Forgotten even after a failed close, so the number is not closed twice.
    m_fd = -1;
    return ok;
}

} // namespace qv::usb
