#pragma once

// The engine's one place for starting other programs.
//
// Class operations start the home application, the office-document helpers, the quick menu, the
// send-to and SDK programs and outside applications. A program is named by a path: the executable
// of a program of the launch registry, or a desktop entry (or the executable of an installed
// application's entry). Anything else is not launched. Every program is started as a child of the
// engine from an argument vector, never through a shell; files opened with an application arrive as
// its file arguments. Each child is reaped when it ends and its end and exit status are told on the
// main thread by ChildTerminations.
//
// An instance holds the three image-processing monitor slots: a child of the image-processing
// server per slot, started with the slot's mode argument, and a repeating check timer that notices
// when it ends without being asked to. The waits of the slots go through an injectable clock.

#include "qv/Clock.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>

namespace qv::reg {

// The ends of the engine's children, on the main thread. Made on first use.
class ChildTerminations : public QObject {
    Q_OBJECT
public:
    static ChildTerminations& shared();
    // Starts `executable` with `arguments` as a child of this process (inherited environment,
    // standard streams and working directory) and reaps it when it ends. Its pid, or 0 with
    // `error`.
    static pid_t spawn(const QString& executable, const QStringList& arguments, QString* error = nullptr);
    // Takes over a child started elsewhere (not reaped by anyone else) and reaps it.
    static void adopt(pid_t pid);
    // True while the child has not been reaped.
    static bool isRunning(pid_t pid);
    // Ends the child (SIGTERM, then SIGKILL when it is still there after `graceMs`) and returns once
    // it is reaped. Harmless for a pid that is no child of ours or was reaped already.
    static void terminateAndReap(pid_t pid, int graceMs = 2000);

signals:
    // exitStatus: the exit code of a normal exit, 128 + the signal's number for a killed child.
    void terminated(pid_t pid, int exitStatus);
};

// Receives the unexpected ends of the slots' programs (main thread).
class ProcessControllerDelegate {
public:
    virtual ~ProcessControllerDelegate() = default;
    virtual void processIsTerminatedAccident() = 0;
    virtual void process2IsTerminatedAccident() = 0;
    virtual void process3IsTerminatedAccident() = 0;
};

class ProcessController {
public:
    // An application the engine may launch, from the path it was given.
    struct Application {
        QString path;          // as given
        QString bundleId;      // the registry's bundle identifier; empty for a desktop entry
        QString executable;    // a registry program's executable
        QStringList arguments; // the registry program's fixed arguments
        QString desktopEntry;  // a desktop entry's file or id
    };
    // None when the path names neither a registered program, a bundle folder whose Contents/Info.plist
    // names a registered program, nor a desktop entry.
    static std::optional<Application> applicationAt(const QString& path);

    // ---- class launchers: a pid, or 0 when nothing was launched ----
    static pid_t launchOfficeBridgeProcess(const QString& path, const QStringList& info);
    static pid_t launchExtApplication(const QString& path, const QStringList& files);
    static pid_t launchSDKApplication(const QString& path, const QStringList& files);
    static pid_t launchExtApplicationForNewOS(const QString& path, const QStringList& files);
    static pid_t launchExtApplicationPro(const QString& path, const QStringList& files);
    static pid_t launchQMApplication(const QString& path, const QStringList& arguments);
    // A running quick menu of kind 0 (the earlier one) or 1; -1 when none runs or the kind is other.
    static pid_t runningAppPid(int kind);

    // ---- the home application: started with -showOptions when it does not run, asked over the bus
    // when it does ----
    static void launchDazuProcess(const std::optional<QString>& plistPath);
    static void launchDazuMenu();
    static void launchDazuProcessAfterScan(bool notRegistered, const std::optional<QString>& plistPath);
    static void launchDazuProcessAfterQVMScan(const std::optional<QString>& plistPath);

    // ---- the monitor slots ----
    explicit ProcessController(std::shared_ptr<Clock> clock = Clock::shared());
    ~ProcessController();
    ProcessController(const ProcessController&) = delete;
    ProcessController& operator=(const ProcessController&) = delete;

    ProcessControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(ProcessControllerDelegate* delegate) { delegate_ = delegate; }

    // Starts the slot's program and waits (up to 60 one-second checks on the clock) until it has
    // registered on the bus under the slot's name; then starts the slot's check timer. Blocks: not
    // for the main thread. A program still in the slot is ended and reaped first.
    bool launchOCRProcess() { return launchSlot(0); }
    bool launchOCRProcess2() { return launchSlot(1); }
    bool launchTAMARACKProcess() { return launchSlot(2); }
    bool processIsRunning() { return slotIsRunning(0); }
    bool process2IsRunning() { return slotIsRunning(1); }
    bool process3IsRunning() { return slotIsRunning(2); }
    // The owner says that the program ended as expected.
    void processIsTerminated() { slotTerminated(0); }
    void process2IsTerminated() { slotTerminated(1); }
    void process3IsTerminated() { slotTerminated(2); }
    void terminateProcess() { terminateSlot(0); }
    void terminateProcess2() { terminateSlot(1); }
    void terminateProcess3() { terminateSlot(2); }
    void invalidateCheckTimer() { stopTimer(0); }
    void invalidateProcess2CheckTimer() { stopTimer(1); }
    void invalidateProcess3CheckTimer() { stopTimer(2); }
    // The slot's child, 0 when empty (tests and logs).
    pid_t slotPid(int slot) const;
    bool hasCheckTimer(int slot) const;

    // The image-processing server's executable: the bundle information's "OCRProcessPath", else
    // $QVH_IMGMONITOR_PATH, else "QvhImgMonitor" beside the engine.
    static QString monitorProgram();

private:
    struct Slot;
    bool launchSlot(int index);
    bool slotIsRunning(int index);
    void slotTerminated(int index);
    void terminateSlot(int index);
    void stopTimer(int index);
    void startTimer(int index);
    void tick(int index, uint64_t generation);

    std::shared_ptr<Clock> clock_;
    ProcessControllerDelegate* delegate_ = nullptr;
    mutable std::mutex lock_;
    std::unique_ptr<Slot[]> slots_;
    // Ticks already posted to the main thread run only while this lives.
    std::shared_ptr<int> alive_;
};

} // namespace qv::reg
