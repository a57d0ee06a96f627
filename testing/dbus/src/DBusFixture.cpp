#include "qv/testing/DBusFixture.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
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
    // The thread that reports an early end of the daemon, and the pipe whose closing ends it.
    std::thread watcher = {};
    int wakeWrite = -1;
    pid_t owner = 0; // the process that started it: a forked child that exits leaves it alone
};
PrivateBus g_session{"DBUS_SESSION_BUS_ADDRESS", false, false, {}, 0};
PrivateBus g_system{"DBUS_SYSTEM_BUS_ADDRESS", false, false, {}, 0};

// Set once this process ends its daemons itself: a daemon that ends before is reported.
std::atomic<bool> g_stopping{false};

int pidfdOpen(pid_t pid) {
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

// A bus daemon that ends while the test runs takes every later connection with it, and the programs
// the test starts then fail far from the cause: it is said at once, on the test's output, with how
// the daemon ended.
// The watcher is joined before the daemon is stopped, so that no thread of the fixture is still running
// when the program exits (a thread ending during the leak checker's final scan makes the checker fail).
void watchDaemon(PrivateBus& bus) {
    const pid_t daemon = bus.daemon;
    const char* variable = bus.variable;
    const int fd = pidfdOpen(daemon);
    if (fd < 0) return;
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        ::close(fd);
        return;
    }
    bus.wakeWrite = wake[1];
    bus.watcher = std::thread([fd, wakeRead = wake[0], daemon, variable] {
        pollfd p[2] = {{fd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        while (::poll(p, 2, -1) < 0 && errno == EINTR) {
        }
        if (!(p[1].revents & (POLLIN | POLLHUP)) && !g_stopping.load()) {
            siginfo_t info{};
            // Not reaped here: the fixture's own stop still waits for it.
            if (::waitid(P_PID, id_t(daemon), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == daemon) {
                if (info.si_code == CLD_EXITED)
                    std::fprintf(stderr,
                                 "[test bus] the private bus of %s (dbus-daemon %d) ended with status %d "
                                 "while the test ran\n",
                                 variable, int(daemon), info.si_status);
                else
                    std::fprintf(stderr,
                                 "[test bus] the private bus of %s (dbus-daemon %d) was ended by signal %d "
                                 "(%s) while the test ran\n",
                                 variable, int(daemon), info.si_status, ::strsignal(info.si_status));
            } else {
                std::fprintf(stderr,
                             "[test bus] the private bus of %s (dbus-daemon %d) ended while the test ran\n",
                             variable, int(daemon));
            }
        }
        ::close(fd);
        ::close(wakeRead);
    });
}

void stopDaemon(PrivateBus& bus) {
    if (bus.owner != ::getpid()) return;
    g_stopping = true;
    if (bus.watcher.joinable()) {
        ::close(bus.wakeWrite);
        bus.wakeWrite = -1;
        bus.watcher.join();
    }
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
    bus.owner = parent;
    ::setenv(bus.variable, address.c_str(), 1);
    watchDaemon(bus);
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

void stopPrivateBuses() {
    std::lock_guard lock(g_mutex);
    stopDaemons();
}

int privateBusDaemonPid() {
    std::lock_guard lock(g_mutex);
    return g_session.daemon;
}

int privateSystemBusDaemonPid() {
    std::lock_guard lock(g_mutex);
    return g_system.daemon;
}

bool signalOwnProcess(pid_t pid, int signal) {
    if (pid <= 0) return false;
    // The test's own mark: its private session bus, or (without one) its own home.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* home = std::getenv("HOME");
    const std::string mark = bus && *bus ? std::string("DBUS_SESSION_BUS_ADDRESS=") + bus
                                         : std::string("HOME=") + (home ? home : "");
    // Opened first: whatever the check below reads, the signal goes to this process or nowhere.
    const int fd = pidfdOpen(pid);
    if (fd < 0) return false;
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    const std::string vars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bool own = false;
    for (size_t at = 0; at < vars.size() && !own;) {
        const size_t end = std::min(vars.find('\0', at), vars.size());
        own = vars.compare(at, end - at, mark) == 0;
        at = end + 1;
    }
    const bool sent = own && ::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0) == 0;
    ::close(fd);
    return sent;
}

} // namespace qv::testing
