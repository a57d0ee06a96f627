// QCloudWatch: the cloud notification watcher. For the user signed in to the cloud service it keeps
// one session with the service's notification server and shows each event as a desktop notice.
// It has no window; the home application starts it. A second instance ends at once with status 0.

#include "AppDelegate.h"

#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/launch/Launch.h"
#include "qv/usernotify/UserNotifications.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onQuitSignal(int) {
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], "q", 1);
}

void stderrSink(int level, const char* text) {
    if (level == qv::log::kDiagnosticLevel) return;
    std::fprintf(stderr, "%s\n", text);
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    qv::log::setLogSink(stderrSink, true);
    if (qv::launch::takeInstanceLock(QStringLiteral("QCloudWatch")) != 0) {
        qv::logWarning("main", "main", __LINE__, std::string("A same application has been already launched"));
        return 0;
    }
    QCoreApplication app(argc, argv);
    qv::usernotify::UserNotificationCenter::setApplicationName(QStringLiteral("Quvindra Cloud"));
    // The watcher's messages carry its register name: the bus gives it from the registration.
    QVXPCService::sharedXPCService()->connect(
        QLatin1String(qv::xpc::QVXPC_PROCESS_QCLOUD), [](const std::optional<QVariantMap>&) {},
        [](const QVXPCError& error) {
            if (error.code != 0) std::printf("the bus connection failed: %d\n", error.code);
        });
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
        std::signal(SIGTERM, onQuitSignal);
        std::signal(SIGINT, onQuitSignal);
    }
    QSocketNotifier quit(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&quit, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    qv::cloud::watch::AppDelegate delegate;
    QTimer::singleShot(0, &delegate, [&delegate] { delegate.applicationDidFinishLaunching(); });
    const int status = app.exec();
    delegate.applicationWillTerminate();
    QVXPCService::sharedXPCService()->invalidate();
    return status;
}
