#pragma once

// Launching and watching the suite's programs.
//
// A program is known by its bundle identifier. The registry names its executable, the arguments it
// is always started with and the register name under which it joins the message bus. A program runs
// when its register name is held on the bus by a live process of its executable; it has finished
// launching when it has registered so. Programs are started detached (they outlive the launcher)
// from an argument vector, never through a shell.
//
// The registry starts empty; a program adds its companions (usually next to its own executable) and
// may read entries from a file named by QV_LAUNCH_REGISTRY, a JSON object
//   { "<bundle id>": { "executable": "/path", "arguments": ["..."], "registerName": "QVXPC_..." } }
// whose entries replace the built-in ones.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <sys/types.h>

#define QV_LAUNCH_EXPORT __attribute__((visibility("default")))

class QSocketNotifier;

namespace qv::launch {

struct QV_LAUNCH_EXPORT Program {
    QString bundleId;
    QString executable;    // absolute path
    QStringList arguments; // given before any launch-specific arguments
    QString registerName;  // the program's bus register name; empty: running = a live process of it
};

class QV_LAUNCH_EXPORT Registry {
public:
    static Registry& shared();

    void setProgram(const Program& program);
    std::optional<Program> program(const QString& bundleId) const;
    // Reads the file of QV_LAUNCH_REGISTRY when set; false with `error` when it is unreadable.
    bool loadFromEnvironment(QString* error = nullptr);
    bool loadFile(const QString& path, QString* error = nullptr);
    // The bundle identifier of the program a process runs (by its executable), or empty.
    QString bundleIdOfPid(pid_t pid) const;
    // The bundle identifier of the program whose executable is `path` (compared after resolving
    // symbolic links), or empty.
    QString bundleIdOfExecutable(const QString& path) const;
    void clear();

private:
    std::map<QString, Program> programs_;
};

// Adds the suite's send-to launchers (the folder, mail and print launchers), the five hand-off
// helpers and the three office-document programs, which hold no bus name, as the executables of
// `programDir`, each unless the registry already names it.
QV_LAUNCH_EXPORT void addSendLaunchers(Registry& registry, const QString& programDir);

// The process that runs the program now (registered on the bus, alive, of its executable), or 0.
QV_LAUNCH_EXPORT pid_t runningPid(const Program& program);
// Starts the program detached with its arguments followed by `extraArguments`; its pid, or 0 with
// `error` set (missing executable, failed start).
QV_LAUNCH_EXPORT pid_t launch(const Program& program, const QStringList& extraArguments = {},
                              QString* error = nullptr);

// Makes sure the program runs: launches it when it does not, then checks up to `wait` - 1 times, one
// `intervalMs` pause apart (a local event loop: the caller's thread keeps serving events), whether
// it has finished launching. Its pid, or 0 with `error` ("App does not exist! [...]", a launch error,
// "TimeOut! [...]"). `wait` below 1 counts as 1.
QV_LAUNCH_EXPORT pid_t ensureRunning(const Program& program, unsigned wait, int intervalMs = 1000,
                                     QString* error = nullptr);

// One instance of a program per user: an exclusive flock on "<name>.lock" in the user's runtime
// folder, held for the life of the process (the kernel drops it however the process ends), with the
// holder's pid written into the file. 0 when the lock is now this process's, else the holder's pid
// (-1 when it cannot be read).
QV_LAUNCH_EXPORT pid_t takeInstanceLock(const QString& name);

// Pauses `ms` in a local event loop.
QV_LAUNCH_EXPORT void pauseServingEvents(int ms);

// Holds the matrix library of the image plug-ins to one thread in the programs this one starts,
// unless the environment already chooses: see Launch.cpp. Called at the start of a program that
// starts the image-processing programs or the programs that start them, before it starts any.
QV_LAUNCH_EXPORT void startChildrenWithOneMatrixThread();

// Reports the end of one process (any process of the user, not only a child) through a pidfd.
class QV_LAUNCH_EXPORT TerminationWatcher : public QObject {
    Q_OBJECT
public:
    // A process that is already gone is reported on the next event-loop turn.
    explicit TerminationWatcher(pid_t pid, QObject* parent = nullptr);
    ~TerminationWatcher() override;
    pid_t pid() const { return pid_; }
    bool isTerminated() const { return terminated_; }

signals:
    void terminated(pid_t pid);

private:
    void fire();
    pid_t pid_;
    int fd_ = -1;
    bool terminated_ = false;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace qv::launch
