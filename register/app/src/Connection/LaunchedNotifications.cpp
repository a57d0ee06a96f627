#include "Connection/LaunchedNotifications.h"

#include "LogText.h"

#include "QVLog/QVLog.h"

namespace qv::reg {

qv::notify::ObserverToken observeLaunchedProgram(const QString& name, std::function<bool()> heard,
                                                 std::function<pid_t()> launched, const char* whom,
                                                 std::function<void(const QVariant&)> handler) {
    QString error;
    const auto token = qv::notify::addObserver(
        name,
        [name, heard = std::move(heard), launched = std::move(launched), whom,
         handler = std::move(handler)](const qv::notify::DistributedNotification& n) {
            if (!heard() || n.posterPid <= 0 || n.posterPid != launched()) {
                QVLOG_WARN("%s from process %lld ignored: not %s of this scan", qUtf8Printable(name),
                           qlonglong(n.posterPid), whom);
                return;
            }
            QVLOG_INFO("%s %s", qUtf8Printable(name), qUtf8Printable(describeForLog(n.userInfo)));
            handler(n.userInfo.isEmpty() ? QVariant() : QVariant(n.userInfo));
        },
        &error);
    if (!token) QVLOG_ERROR("%s not observed: %s", qUtf8Printable(name), qUtf8Printable(error));
    return token;
}

} // namespace qv::reg
