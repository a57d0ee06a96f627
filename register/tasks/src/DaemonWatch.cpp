/*
 * Watches the registered daemon through a pidfd, which becomes readable when its process ends; a
 * socket notifier turns that into a callback on the main queue.
 */
#include "DaemonWatch.h"

#include "QVDispatch/SerialQueue.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "QuvindraXPCFrw/QVXPCService.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace qv::reg {

void DaemonWatch::start(std::function<void()> gone) {
    if (notifier_) return;
    const pid_t pid = QVXPCService::registeredProcessID(QString::fromLatin1(qv::xpc::QVXPC_PROCESS_DEVICE));
    const int fd = pid > 0 ? int(::syscall(SYS_pidfd_open, pid, 0)) : -1;
    if (fd < 0) {
        // Queued even here, so `gone` never runs inside start().
        qv::mainQueueAsync(std::move(gone));
        return;
    }
    pidFd_ = fd;
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [gone] { qv::mainQueueAsync(gone); });
}

void DaemonWatch::stop() {
    // The notifier goes first, so it never watches a closed descriptor.
    notifier_.reset();
    if (pidFd_ >= 0) ::close(pidFd_);
    pidFd_ = -1;
}

} // namespace qv::reg
