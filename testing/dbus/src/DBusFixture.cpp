#include "qv/testing/DBusFixture.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::testing {

namespace {

std::mutex g_mutex;

// One private bus: the session bus, or the stand-in for the system bus.
struct PrivateBus {
    const char* variable; // the environment variable that names it
    bool done = false;
    bool ok = false;
    std::string error;
    pid_t daemon = 0;
};
PrivateBus g_session{"DBUS_SESSION_BUS_ADDRESS", false, false, {}, 0};
PrivateBus g_system{"DBUS_SYSTEM_BUS_ADDRESS", false, false, {}, 0};

void stopDaemon(PrivateBus& bus) {
    if (bus.daemon > 0) {
        ::kill(bus.daemon, SIGTERM);
        int status = 0;
        ::waitpid(bus.daemon, &status, 0);
        bus.daemon = 0;
    }
}

void stopDaemons() {
    stopDaemon(g_system);
    stopDaemon(g_session);
}

bool startDaemon(PrivateBus& bus, std::string* error) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        *error = std::string("fork: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        ::dup2(fds[1], 3); // dup2 clears close-on-exec on the copy
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0)
            ::dup2(devnull, 2); // the daemon's start-up chatter (fd limits as root) is noise here
        const char* argv[] = {"dbus-daemon", "--session",         "--nofork",
                              "--nopidfile", "--print-address=3", nullptr};
        ::execvp(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string address;
    char buffer[512];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int r = ::poll(&p, 1, 10000);
        if (r <= 0) {
            if (r < 0 && errno == EINTR) continue;
            break;
        }
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        address.append(buffer, static_cast<size_t>(n));
        if (address.find('\n') != std::string::npos) break;
    }
    ::close(fds[0]);
    const auto eol = address.find('\n');
    if (eol == std::string::npos || eol == 0) {
        ::kill(child, SIGTERM);
        ::waitpid(child, nullptr, 0);
        *error = "dbus-daemon did not print its address (is the dbus-daemon package installed?)";
        return false;
    }
    address.resize(eol);
    bus.daemon = child;
    ::setenv(bus.variable, address.c_str(), 1);
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(stopDaemons); });
    return true;
}

bool ensureBus(PrivateBus& bus, std::string* error) {
    std::lock_guard lock(g_mutex);
    if (!bus.done) {
        bus.done = true;
        // Never the bus named in the environment: from a desktop terminal that is the user's own
        // bus (or the machine's), and under one outer bus parallel test programs would hear each
        // other.
        ::unsetenv(bus.variable);
        bus.ok = startDaemon(bus, &bus.error);
        // Without a private system bus of its own a test program reaches no system bus at all:
        // the machine's one is never used.
        if (&bus == &g_session && !g_system.ok)
            ::setenv(g_system.variable, "unix:path=/nonexistent/qv-test-no-system-bus", 1);
    }
    if (!bus.ok && error) *error = bus.error;
    return bus.ok;
}

} // namespace

bool ensureSessionBus(std::string* error) {
    return ensureBus(g_session, error);
}

bool ensureSystemBus(std::string* error) {
    return ensureBus(g_system, error);
}

int privateBusDaemonPid() {
    std::lock_guard lock(g_mutex);
    return g_session.daemon;
}

int privateSystemBusDaemonPid() {
    std::lock_guard lock(g_mutex);
    return g_system.daemon;
}

} // namespace qv::testing
