#pragma once

// A child program for tests, started with posix_spawn, its standard output read through a pipe and
// its standard error shared with the test.
//
// Tests start children through this rather than QProcess: QProcess starts its children with a
// clone that shares the parent's memory, and ThreadSanitizer's clone hook then runs its after-fork
// reset inside the parent's own state, so every later report of the test program is worthless
// (hand-overs under a mutex read as races, and the next thread it starts makes it die). posix_spawn
// is handled by the checker as a fork, and is the same for the program under test.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qv::testing {

enum class ChildErrors { Shared, Merged, Discarded }; // where a child's standard error goes
struct ChildOptions {
    std::optional<QStringList> environment; // "NAME=value" entries; absent: this process's
    ChildErrors errors = ChildErrors::Shared;
};

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { kill(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    using Errors = ChildErrors;
    using Options = ChildOptions;

    // Starts `program` (found on PATH when it has no slash) with `arguments`; false (and nothing
    // running) when it cannot be started.
    bool start(const QString& program, const QStringList& arguments, const Options& options = {}) {
        if (pid_ > 0) return false;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        std::vector<QByteArray> storage{program.toLocal8Bit()};
        for (const QString& a : arguments)
            storage.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& s : storage)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        std::vector<QByteArray> envStorage;
        std::vector<char*> envp;
        if (options.environment) {
            for (const QString& e : *options.environment)
                envStorage.push_back(e.toLocal8Bit());
            for (QByteArray& e : envStorage)
                envp.push_back(e.data());
            envp.push_back(nullptr);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO); // the copy is inherited
        if (options.errors == Errors::Merged)
            posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        else if (options.errors == Errors::Discarded)
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(),
                                      options.environment ? envp.data() : environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            return false;
        }
        pid_ = pid;
        out_ = fds[0];
        status_ = -1;
        return true;
    }

    pid_t pid() const { return pid_ > 0 ? pid_ : 0; }
    bool running() {
        reap(false);
        return pid_ > 0;
    }

    // Waits up to `ms` for more output; false when none came (timeout or end of output).
    bool waitForOutput(int ms) {
        if (out_ < 0) return false;
        const timespec end = deadline(ms);
        for (;;) {
            pollfd p{out_, POLLIN, 0};
            const int r = ::poll(&p, 1, remainingMs(end));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            return readSome() > 0;
        }
    }
    // Everything read so far and not yet taken.
    QByteArray takeOutput() {
        QByteArray taken;
        taken.swap(output_);
        return taken;
    }
    // Waits up to `ms` for the child to end, reading its output meanwhile; true when it ended.
    bool waitForFinished(int ms) {
        const timespec end = deadline(ms);
        while (pid_ > 0) {
            if (reap(false)) break;
            const int left = remainingMs(end);
            if (left == 0) return false;
            if (out_ >= 0) {
                pollfd p{out_, POLLIN, 0};
                if (::poll(&p, 1, std::min(left, 20)) > 0) readSome();
            } else {
                ::usleep(10000);
            }
        }
        // What the child left in the pipe; a process it started may hold the pipe open, so only
        // what is there is read.
        for (pollfd p{out_, POLLIN, 0}; out_ >= 0 && ::poll(&p, 1, 0) > 0 && readSome() > 0;) {
        }
        return true;
    }
    // The exit status of a child that ended normally, else -1.
    int exitCode() const { return status_ >= 0 && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
    // How the child ended, in words for a failure message ("ended with status 1", "ended by signal
    // 11"), or that it was not seen to end.
    std::string howItEnded() const {
        if (status_ < 0) return "not seen to end";
        if (WIFEXITED(status_)) return "ended with status " + std::to_string(WEXITSTATUS(status_));
        if (WIFSIGNALED(status_)) return "ended by signal " + std::to_string(WTERMSIG(status_));
        return "ended";
    }
    // Asks the child to end (SIGTERM) and waits up to `ms` for it; kills it when it stays.
    void terminate(int ms) {
        if (pid_ > 0) ::kill(pid_, SIGTERM);
        if (!waitForFinished(ms)) kill();
    }
    // Kills the child (also a stopped one) and reaps it.
    void kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGCONT);
            ::kill(pid_, SIGKILL);
            reap(true);
        }
        if (out_ >= 0) {
            ::close(out_);
            out_ = -1;
        }
    }

private:
    static timespec deadline(int ms) {
        timespec t{};
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        t.tv_sec += ms / 1000;
        t.tv_nsec += long(ms % 1000) * 1000000L;
        if (t.tv_nsec >= 1000000000L) {
            t.tv_sec += 1;
            t.tv_nsec -= 1000000000L;
        }
        return t;
    }
    static int remainingMs(const timespec& end) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long long left = (end.tv_sec - now.tv_sec) * 1000LL + (end.tv_nsec - now.tv_nsec) / 1000000L;
        return left > 0 ? int(left) : 0;
    }
    ssize_t readSome() {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) output_.append(buffer, n);
            if (n == 0) {
                ::close(out_);
                out_ = -1;
            }
            return n;
        }
    }
    // Collects the child's status; true when it has ended.
    bool reap(bool block) {
        if (pid_ <= 0) return true;
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == 0) return false;
        status_ = r == pid_ ? status : -1;
        pid_ = 0;
        return true;
    }

    pid_t pid_ = 0;
    int out_ = -1;
    int status_ = -1;
    QByteArray output_;
};

// Stops a process with SIGSTOP and waits (at most `ms`) until every one of its threads has stopped:
// kill() only queues the signal, and a thread running on another core goes on for a moment, long
// enough to read and answer a message sent right after. False when the process is gone or did not
// stop in time.
inline bool stopProcess(pid_t pid, int ms = 10000) {
    if (pid <= 0 || ::kill(pid, SIGSTOP) != 0) return false;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (int waited = 0; waited <= ms; waited += 5) {
        bool all = true, any = false;
        if (DIR* dir = ::opendir(tasks.toLocal8Bit().constData())) {
            while (dirent* e = ::readdir(dir)) {
                if (e->d_name[0] == '.') continue;
                const QByteArray path =
                    (tasks + QLatin1Char('/') + QLatin1String(e->d_name) + "/stat").toLocal8Bit();
                const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
                if (fd < 0) continue;
                char buf[512];
                const ssize_t n = ::read(fd, buf, sizeof buf - 1);
                ::close(fd);
                if (n <= 0) continue;
                buf[n] = 0;
                // The state follows the command name, which is in parentheses and may hold any byte.
                const char* close = std::strrchr(buf, ')');
                if (close == nullptr || close[1] == 0 || close[2] == 0) continue;
                any = true;
                if (close[2] != 'T' && close[2] != 't') all = false;
            }
            ::closedir(dir);
        } else {
            return false;
        }
        if (any && all) return true;
        const timespec step{0, 5 * 1000 * 1000};
        ::nanosleep(&step, nullptr);
    }
    return false;
}

} // namespace qv::testing
