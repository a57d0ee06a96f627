#pragma once

// Plain helpers of the server and the worker: their two logging functions and switches, process
// checks, working folders, a microsecond clock and small tables.

#include <QString>

#include <cstdint>
#include <sys/types.h>

namespace qvh {

// Process-wide switches, set once at program start.
extern int g_bLogOut;   // WriteNSLog writes only when 1
extern int g_bLogOutEx; // extra diagnostic lines when not 0

// One line to the log, always.
void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// As NSLog, only when g_bLogOut is 1.
void WriteNSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Lets every log line of this program go to its standard error as well as to the system log, as the
// daemon's do, so that the lines of a scan read in one place; a closed standard error is ignored
// (the programs' start, once).
void logToStandardErrorToo();
// Lets the program's page buffers be used again from one page to the next instead of being mapped
// anew for each (the programs' start, once, before their threads): see ServerUtils.cpp.
void keepPageBuffersForReuse();
// Gives the page buffers kept for reuse back to the system: for a program that waits for more
// pages after it has run out of them, so that an idle program holds no freed page memory.
void releaseKeptPageBuffers();

// The environment variable in which the server names itself to the workers it starts, so that a
// worker whose server ended before the worker could watch it ends at once.
inline constexpr const char* kWorkerServerPidVariable = "QVH_IMG_SERVER_PID";
// The exit status of a worker that could not take its name on the bus (the name of its pid still
// held by a process that has ended, or no bus): a passing cause, so the server starts another.
inline constexpr int kWorkerExitNotOnBus = 75;

// Whether a process with the pid exists: 0 with *exists set, 1 without `exists`. A pid may be
// reused; watch processes of one's own through ProcessHandle instead.
int CheckAppIsExist(pid_t pid, bool* exists);

// A process watched through a pidfd, so that a reused pid never passes for the process.
class ProcessHandle {
public:
    ProcessHandle() = default;
    // Opens the pidfd; invalid when the process is gone already (or the kernel has no pidfd).
    // `child`: a child of this process, reaped once it has ended.
    explicit ProcessHandle(pid_t pid, bool child = false);
    ~ProcessHandle();
    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    bool valid() const { return fd_ >= 0; }
    pid_t pid() const { return pid_; }
    // True while the process has not ended. A child of this process is reaped when it has.
    bool isRunning();
    // How a child that isRunning() found ended: its exit status, or the signal that ended it; -1
    // and 0 while that is not known.
    int exitStatus() const { return exitStatus_; }
    int endSignal() const { return endSignal_; }

private:
    pid_t pid_ = 0;
    int fd_ = -1;
    bool child_ = false;
    bool ended_ = false;
    int exitStatus_ = -1;
    int endSignal_ = 0;
};

// posix_spawn of `path` with `argv` and `envp` (both ending in nullptr), always made from one thread
// that lasts as long as this process: a worker asks for its parent-death signal, which the kernel sends
// when the thread that started it ends, so a worker started from a job thread that finished before the
// job would be killed in mid-page. 0 with *pid set, else posix_spawn's error.
int SpawnFromLastingThread(pid_t* pid, const char* path, char* const argv[], char* const envp[]);

// The user's temporary folder (the per-user runtime folder), or `subfolder` inside it, created on
// demand. 0, or -4960 when it cannot be had.
int GetTempFolder(QString* outPath, const QString& subfolder = QString());
// "RedoImgProcess" beside the settings file, deleted and made anew; empty when it cannot be made.
QString GetWorkingFolder(const QString& settingsPath);
// Deletes a folder and its contents; errors are ignored.
void DeleteRedoImgProcResult(const QString& folder);
// Microseconds since system start.
uint64_t getCurrentTimes();

struct QvhRect {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
};
void DoSetRect(QvhRect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom);

// Receipt region id (1001 ..) -> recognition language id; 0 for any other id.
void langForReceipt(int32_t regionId, int32_t* outLang);

// The server's preference file (<preferences>/jp.co.quelt.QvhImgMonitor.plist); made empty when it
// does not exist and `create` is set.
QString monitorPreferencePath();
// "logOutEx" of that file, 0 when absent.
int readLogOutEx(bool create);
// A number of the preference file, `fallback` when absent.
int readMonitorPreference(const char* key, int fallback);

// Paths longer than this are refused, never cut.
inline constexpr int kMaxPathLength = 259;

} // namespace qvh
