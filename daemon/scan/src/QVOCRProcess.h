#pragma once

// The scan controller's link to the image-processing server for one scan: starts the server,
// watches that it keeps running, and sends it the three messages of a scan over the bus: the scan
// start (the path of the scan-settings file and the scan's PDF passwords), one message per page
// and the scan end. Page messages come from the page-loop thread, the others from the main thread.

#include "qv/device/QVDevTypes.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/types.h>

namespace qv::resident::scan {

// Type tag of the archives that the server and the daemon exchange: plain dictionaries, both ways.
inline constexpr char kServerDictionaryArchiveType[] = "NSDictionary";
// Type tags of the archives the server receives.
inline constexpr const char* kScanStartArchiveType = kServerDictionaryArchiveType;
inline constexpr const char* kScanPageArchiveType = kServerDictionaryArchiveType;
// The server's register name on the bus.
inline constexpr char kImageServerRegisterName[] = "QVXPC_PROCESS_IMGPROCESS_SCAN";
// Send rows of the three messages.
inline constexpr int kRowScanStart = 70, kRowScanPage = 71, kRowScanEnd = 72;

class QVOCRProcess {
public:
    // Sends a message through the daemon's send table (row, payload).
    using Sender = std::function<void(int row, const QVariantMap& message)>;
    // Whether the process of the pid has registered on the bus as the server.
    using RegisteredCheck = std::function<bool(pid_t pid)>;

    explicit QVOCRProcess(Sender sender);
    ~QVOCRProcess();
    QVOCRProcess(const QVOCRProcess&) = delete;
    QVOCRProcess& operator=(const QVOCRProcess&) = delete;

    // The server program and the arguments put before the launch argument (tests run a scripted
    // peer). By default the program "QvhImgMonitor" beside this executable, or $QVH_IMGMONITOR_PATH.
    void setProgram(const QString& program, const QStringList& leadingArguments = {});
    void setRegisteredCheck(RegisteredCheck check) { m_registered = std::move(check); }
    // Bounds of the waits (launch, page for scan start, end for a page in progress).
    void setWaitBounds(std::chrono::milliseconds launch, std::chrono::milliseconds messages);
    // Posted once when the server disappears (by default the internal event "Image Monitor Quit").
    void setQuitHandler(std::function<void(pid_t)> handler) { m_onQuit = std::move(handler); }

    bool launchOCRProcessWithArgument(const QString& argument);
    // 0 when sent, -1 when the last launch failed.
    int sendScanStartToOCRProcess(const QString& settingsPath, const QVariantMap& passwords);
    // 0 when sent, -1 otherwise (no image, no server, or the scan start never came).
    int sendScanPageInfoToQvhImgMonitor(const device::QV_IMAGE_PROCESS_PARAMS& page, int hardwareType);
    // kind 0 normal end, 1 cancel: 0 when sent, -1 when the last launch failed.
    int sendScanFinishToOCRProcess(int kind);
    // The end event with its reason as the server reads it (1 normal end, 2 cancel, 3 finish the
    // pages in hand and report, 4 drop the last half sheet): 0 when sent, -1 without a server.
    int sendScanEndReason(int reason);

    int getFileIndexForMultiFeed() const { return m_nFileIndexForMonitor.load(); }
    pid_t getMonitorID() const { return m_nMonitorID.load(); }
    void setMonitorLaunched(bool launched);
    bool getOCRProcessThreadActive() const { return m_bOCRProcessThreadActive.load(); }
    // Setting false ends the watch.
    void setOCRProcessThreadActive(bool active);
    // Whether the launched server still runs.
    bool isServerAlive() const;
    // Asks a server that is still running to leave (daemon quit).
    void terminateServer();

    // The page archive's dictionary form (exposed for tests).
    static QVariantMap pageRecord(const device::QV_IMAGE_PROCESS_PARAMS& page, int fileIndex,
                                  int hardwareType);

private:
    // Whether the launched child still runs; collects it once it has ended.
    bool childRuns(pid_t pid) const;
    void startWatch();
    void stopWatch();
    void watch(pid_t pid);

    Sender m_send;
    RegisteredCheck m_registered;
    std::function<void(pid_t)> m_onQuit;
    QString m_program;
    QStringList m_leadingArguments;
    std::chrono::milliseconds m_launchBound{30000};
    std::chrono::milliseconds m_messageBound{120000};

    std::atomic<pid_t> m_nMonitorID{-1};
    std::atomic<int> m_nFileIndexForMonitor{0};
    std::atomic<bool> m_bOCRProcessThreadActive{false};

    mutable std::mutex m_reapMutex;
    mutable bool m_reaped = false;
    mutable pid_t m_reapedPid = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bMonitorLaunched = false;
    bool m_bSendPage = false;
    std::thread m_watch;
    bool m_stopWatch = false;
};

} // namespace qv::resident::scan
