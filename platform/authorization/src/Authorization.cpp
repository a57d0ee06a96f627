/*
 * Runs a helper through pkexec as a child process and turns the way it ended into an authorisation
 * status. Authorization hands a run to its runner, PkexecRunner builds the command line, and Child
 * spawns it, reads its output from a pipe and reaps it. A status can be asked for once wait() has
 * reaped the child; before that its fields read as an abnormal end. The order to follow is the one
 * in preAuthorize(): read the output, close it, then wait.
 */
#include "qv/authorization/Authorization.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace qv::authorization {

namespace {

using Clock = std::chrono::steady_clock;

// Gives poll() its time-out: -1 for no bound, otherwise what is left, cut to whole milliseconds
// and never below 0. Callers compute it anew on each pass, so interrupted calls do not stretch the
// bound.
int remainingMs(Clock::time_point deadline, int timeoutMs) {
    if (timeoutMs < 0) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

} // namespace

// The helper's own exit code is not judged here: 5 gives success, and the caller reads it from
// exitStatus(). A helper ending with 126 or 127 itself would be taken for pkexec.
int statusFromPkexecExit(bool exitedNormally, int exitStatus) {
    if (!exitedNormally) return errAuthorizationInternal;
    if (exitStatus == kPkexecDismissed) return errAuthorizationCanceled;
    if (exitStatus == kPkexecNotAuthorized) return errAuthorizationDenied;
    return errAuthorizationSuccess;
}

// ---- the child ----------------------------------------------------------------------------------

Child::~Child() {
    // Must come before kill(), which relies on the output being closed and could otherwise wait
    // out its whole bound.
    closeOutput();
    if (pid_ > 0) kill();
    if (pidfd_ >= 0) ::close(pidfd_);
}

bool Child::start(const std::vector<std::string>& argv) {
    if (pid_ > 0 || argv.empty() || argv.front().empty() || argv.front().front() != '/') return false;
    int fds[2];
    // Close-on-exec keeps both pipe ends out of other programs this process starts; a stray write
    // end there would hold back the end of the output. The dup2 below gives the child its copy as
    // descriptor 1.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // Group 0 means a new group numbered by the child's own pid, which is what lets kill() signal
    // -pid_.
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored SIGPIPE would survive the exec; with the default action, a helper writing to the
    // closed pipe is ended by it.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns the error number itself and does not report through errno.
    const int rc = ::posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return false;
    }
    pid_ = pid;
    output_ = fds[0];
    // Where the kernel has no pidfd_open this is -1, and wait() falls back to short sleeps.
    pidfd_ = int(::syscall(SYS_pidfd_open, pid, 0));
    exitedNormally_ = false;
    exitStatus_ = -1;
    return true;
}

long Child::readAnswer(char* buffer, size_t max, int timeoutMs, bool* more) {
    if (more) *more = false;
    if (output_ < 0) return 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    size_t got = 0;
    for (;;) {
        pollfd p{output_, POLLIN, 0};
        const int ready = ::poll(&p, 1, remainingMs(deadline, timeoutMs));
        if (ready < 0 && errno == EINTR) continue;
        // A time-out or poll error gives -1 even if some bytes are already in the buffer.
        if (ready <= 0) return -1;
        char chunk[256];
        const ssize_t n = ::read(output_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return long(got);
        for (ssize_t i = 0; i < n; ++i) {
            // Only a byte beyond `max` sets *more: with max 64, 64 bytes of output return 64 at
            // the end of the output, while 70 return 64 with *more set. The remainder of the chunk
            // is dropped, not kept for the next call.
            if (got == max) {
                if (more) *more = true;
                return long(got);
            }
            buffer[got++] = chunk[i];
        }
    }
}

// Asks waitpid without blocking, then sleeps until the child ends or time runs out, and asks
// again. A time-out of 0 is thus a single look, and a child already reaped answers true.
bool Child::wait(int timeoutMs) {
    if (pid_ <= 0) return true;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exitedNormally_ = WIFEXITED(status);
            // After a signal this holds the signal's number, 9 for SIGKILL, so it has to be read
            // together with exitedNormally_.
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status);
            pid_ = -1;
            return true;
        }
        // The child cannot be waited for, so how it ended is unknown; the fields keep their values
        // from start(), which map to errAuthorizationInternal.
        if (done < 0 && errno != EINTR) {
            pid_ = -1;
            return true;
        }
        const int left = remainingMs(deadline, timeoutMs);
        if (left == 0) return false;
        if (pidfd_ >= 0) {
            pollfd p{pidfd_, POLLIN, 0};
            ::poll(&p, 1, left);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(left < 0 || left > 50 ? 50 : left));
        }
    }
}

void Child::kill() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    // A child of another user (pkexec's helper) cannot be signalled: it ends once its output is
    // closed, which the caller has done.
    if (!wait(30000)) pid_ = -1;
}

void Child::closeOutput() {
    if (output_ >= 0) ::close(output_);
    output_ = -1;
}

// ---- pkexec ---------------------------------------------------------------------------------------

PkexecRunner::PkexecRunner(std::string helperPath, std::string pkexecPath)
    : helperPath_(std::move(helperPath)), pkexecPath_(std::move(pkexecPath)) {}

std::vector<std::string> PkexecRunner::commandLine(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{pkexecPath_, helperPath_};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

int PkexecRunner::start(const std::vector<std::string>& args, Child& child) {
    if (::access(pkexecPath_.c_str(), X_OK) != 0) return errAuthorizationToolExecuteFailure;
    return child.start(commandLine(args)) ? errAuthorizationSuccess : errAuthorizationToolExecuteFailure;
}

int PkexecRunner::statusOf(const Child& child) {
    return statusFromPkexecExit(child.exitedNormally(), child.exitStatus());
}

// ---- the reference --------------------------------------------------------------------------------

Authorization::Authorization(std::shared_ptr<PrivilegedRunner> runner) : runner_(std::move(runner)) {}

int Authorization::preAuthorize(int timeoutMs) {
    if (!runner_) return errAuthorizationInvalidRef;
    Child child;
    if (const int status = runner_->start({kCheckArgument}, child); status != errAuthorizationSuccess)
        return status;
    char sink[64];
    bool more = false;
    // Empties the pipe before waiting, as a helper blocked on a full pipe would not end. Each read
    // and the wait below get the full timeoutMs.
    while (child.readAnswer(sink, sizeof sink, timeoutMs, &more) > 0 && more) {
    }
    child.closeOutput();
    if (!child.wait(timeoutMs)) {
        child.kill();
        return errAuthorizationInternal;
    }
    const int status = runner_->statusOf(child);
    if (status != errAuthorizationSuccess) return status;
    // The check itself ends with 0; anything else means the helper is not the one expected.
    return child.exitedNormally() && child.exitStatus() == 0 ? errAuthorizationSuccess
                                                             : errAuthorizationInternal;
}

int Authorization::startPrivileged(const std::vector<std::string>& args, Child& child) {
    if (!runner_) return errAuthorizationInvalidRef;
    return runner_->start(args, child);
}

int Authorization::statusOf(const Child& child) {
    return runner_ ? runner_->statusOf(child) : errAuthorizationInvalidRef;
}

} // namespace qv::authorization
