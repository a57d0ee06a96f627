#pragma once

// Administrator rights for one fixed helper program, through polkit's pkexec. Nothing here keeps a
// right: each run of the helper is authorised on its own by polkit (its action may let a recent
// authentication stand for a few minutes), and this process itself never gains any right.
//
// The status codes are those the suite's callers know from the platform's authorisation services:
// pkexec's "dialog dismissed" (126) is a cancel, its "not authorised" (127) a denial.
//
// Qt-free. The runner behind an Authorization is replaceable, so tests never ask for real rights.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#define QV_AUTHORIZATION_EXPORT __attribute__((visibility("default")))

namespace qv::authorization {

inline constexpr int errAuthorizationSuccess = 0;
inline constexpr int errAuthorizationInvalidRef = -60002;
inline constexpr int errAuthorizationDenied = -60005;
inline constexpr int errAuthorizationCanceled = -60006;
inline constexpr int errAuthorizationInteractionNotAllowed = -60007;
inline constexpr int errAuthorizationInternal = -60008;
inline constexpr int errAuthorizationToolExecuteFailure = -60031;

// pkexec's own exit statuses.
inline constexpr int kPkexecDismissed = 126;
inline constexpr int kPkexecNotAuthorized = 127;

// The status of a finished pkexec run: 0 for any end of the helper itself, the cancel and denial
// codes for pkexec's own statuses, errAuthorizationInternal for a run ended by a signal.
QV_AUTHORIZATION_EXPORT int statusFromPkexecExit(bool exitedNormally, int exitStatus);

// A started child with its standard output on a pipe (read end `output`, close-on-exec). The child
// runs in a process group of its own, so that a kill reaches what it started too.
class QV_AUTHORIZATION_EXPORT Child {
public:
    Child() = default;
    ~Child(); // kills a child still running and reaps it
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Starts argv[0] (an absolute path, no search) with the arguments, standard input from
    // /dev/null, standard error inherited. False when it cannot be started.
    bool start(const std::vector<std::string>& argv);
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    int output() const { return output_; }

    // Reads up to `max` bytes of output until the end of the output or `timeoutMs` (negative: no
    // bound). -1 on a time-out; otherwise the bytes read, and *more is set when output went on past
    // `max`.
    long readAnswer(char* buffer, size_t max, int timeoutMs, bool* more);
    // Waits up to `timeoutMs` for the end (negative: no bound); false when it is still running.
    bool wait(int timeoutMs);
    // SIGKILL to the child's process group (nothing for a child of another user), then a bounded wait.
    void kill();
    void closeOutput();

    bool exitedNormally() const { return exitedNormally_; }
    int exitStatus() const { return exitStatus_; }

private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
    int output_ = -1;
    bool exitedNormally_ = false;
    int exitStatus_ = -1;
};

// Starts the fixed helper with administrator rights.
class QV_AUTHORIZATION_EXPORT PrivilegedRunner {
public:
    virtual ~PrivilegedRunner() = default;
    // Starts the helper with `args`; 0 or an authorisation status.
    virtual int start(const std::vector<std::string>& args, Child& child) = 0;
    // The authorisation status of the finished child (see statusFromPkexecExit).
    virtual int statusOf(const Child& child) = 0;
};

// pkexec <helper> <args>: polkit asks for an administrator through the desktop's agent.
class QV_AUTHORIZATION_EXPORT PkexecRunner : public PrivilegedRunner {
public:
    explicit PkexecRunner(std::string helperPath, std::string pkexecPath = "/usr/bin/pkexec");
    int start(const std::vector<std::string>& args, Child& child) override;
    int statusOf(const Child& child) override;
    // The command line a run starts (for logs and tests).
    std::vector<std::string> commandLine(const std::vector<std::string>& args) const;

private:
    std::string helperPath_;
    std::string pkexecPath_;
};

// An authorisation reference: what the callers hold between runs. It keeps no right, only the way
// to the helper.
class QV_AUTHORIZATION_EXPORT Authorization {
public:
    explicit Authorization(std::shared_ptr<PrivilegedRunner> runner);

    // A run of the helper's no-op check, so that polkit asks now: 0 when granted.
    int preAuthorize(int timeoutMs = -1);
    // Starts the helper with administrator rights; 0 or an authorisation status.
    int startPrivileged(const std::vector<std::string>& args, Child& child);
    int statusOf(const Child& child);

    // The helper's no-op argument.
    static constexpr const char* kCheckArgument = "--check";

private:
    std::shared_ptr<PrivilegedRunner> runner_;
};

} // namespace qv::authorization
