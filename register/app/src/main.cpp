// QvhRegister: the registration engine. A program without windows that the home application
// launches; it serves the suite's document store until it is told to quit (SIGTERM or SIGINT).
// A start-up gate that refuses ends it with a status of its own (see StartOutcome).

#include "AppDelegate.h"

#include "qv/TestSwitches.h"
#include "qv/launch/Launch.h"
#include "qv/volumes/Volumes.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int gSignalPipe[2] = {-1, -1};

void onQuitSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &c, 1);
}

// Tests give the engine a mount table of their own, to have network and removable volumes without
// mounting any: QV_TEST_MOUNTINFO names a file in the mount table's form, read at each look-up.
void useTestMountTable() {
    const std::string file = qv::testswitches::testSwitchOr(qv::testswitches::kEngineMountInfo);
    if (file.empty()) return;
    qv::volumes::mountInfoReader() = [path = file] {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
}

} // namespace

int main(int argc, char** argv) {
    qv::launch::startChildrenWithOneMatrixThread();
    QCoreApplication app(argc, argv);
    useTestMountTable();
    qv::reg::AppDelegate delegate;

    auto outcome = delegate.applicationWillFinishLaunching();
    if (outcome != qv::reg::StartOutcome::Serving) return int(outcome);

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) == 0) {
        auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
        struct sigaction sa = {};
        sa.sa_handler = onQuitSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
    }

    outcome = delegate.applicationDidFinishLaunching();
    if (outcome != qv::reg::StartOutcome::Serving) {
        delegate.applicationWillTerminate();
        return int(outcome);
    }
    const int status = app.exec();
    if (!delegate.applicationWillTerminate()) {
        // A worker still runs: destroying the static objects it uses would pull them from under it.
        // The file journal puts a change it cuts off right at the next start.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
