#pragma once

// The end of the scan daemon's process, watched while a scan waits for the daemon's answer to a
// registration error: a daemon that is gone never answers. Main thread only.

#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace qv::reg {

class DaemonWatch {
public:
    DaemonWatch() = default;
    ~DaemonWatch() { stop(); }
    DaemonWatch(const DaemonWatch&) = delete;
    DaemonWatch& operator=(const DaemonWatch&) = delete;
    // `gone` runs on the main queue once the daemon registered on the bus ends, or at once when
    // none is registered. A watch that runs already is kept.
    void start(std::function<void()> gone);
    void stop();

private:
    int pidFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace qv::reg
