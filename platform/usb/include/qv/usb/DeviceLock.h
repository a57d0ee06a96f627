#pragma once

// The lock the suite's USB diagnostic tools share, so that only one of them talks to a scanner at a
// time: an flock on one file in the per-user runtime folder. The kernel releases it when its holder
// ends, also a killed one, so nothing is ever left taken. The file itself is never removed: a
// program that opened it before must keep seeing the same lock.

#include <string>

namespace qv::usb {

class DeviceLock {
public:
    // The lock file's name in the per-user runtime folder.
    static constexpr char kFileName[] = "qvusbd.devicelock0001";

    DeviceLock() = default;
    ~DeviceLock();
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

    // The lock file's path.
    static std::string path();
    // Opens (creating) the lock file; true when it is open. *error receives errno on failure.
    bool open(int* error = nullptr);
    bool isOpen() const { return m_fd >= 0; }
    // One attempt without waiting; true when this object holds the lock (also when it did before).
    bool tryTake();
    bool held() const { return m_held; }
    // Gives the lock back when this object holds it; false (errno in *error) when that fails.
    bool release(int* error = nullptr);
    // Releases and closes the file; false (errno in *error) when closing fails.
    bool close(int* error = nullptr);

private:
    int m_fd = -1;
    bool m_held = false;
};

} // namespace qv::usb
