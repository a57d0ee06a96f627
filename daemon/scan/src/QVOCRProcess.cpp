/*
 * Runs the image server as a child process for a scan and feeds it the scan's messages. A launch
 * waits until the child has registered, keeps its pid in m_nMonitorID and starts a thread that
 * watches that pid. Page messages wait for the flag the scan start sets, and the scan end waits
 * while a page is being sent, so the messages go out in order. m_mutex and m_changed guard those
 * flags and the watch's stop flag, while m_reapMutex guards the remembered result of waitpid,
 * which the watch and the callers share.
 */
#include "QVOCRProcess.h"

#include "InternalEvents.h"

#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/TestSwitches.h"
#include "qv/plist/Archive.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qv::resident::scan {

namespace {

// The server's registration is looked at this often while it starts: the name table is a local
// file, and every step of the look is a step the first page waits for.
constexpr auto kLaunchPoll = std::chrono::milliseconds(5);
constexpr auto kWatchInterval = std::chrono::milliseconds(300);
// Misses in a row that the watch lets pass; the next one reports the quit. With 3, the fourth miss
// counts, about 4 x 300 ms = 1.2 s after the server ended.
constexpr int kWatchMissBudget = 3;

// The auto-size record at the head of a page's option record.
struct AutoSizeRecord {
    // The layout is read straight from the option memory, so the offsets must stay: flag at 0,
    // width at 4, length at 8, 12 bytes in all.
    uint8_t flag;
    uint8_t spare[3];
    uint32_t width;
    uint32_t length;
};

// Hardware types whose page record carries IMAGEPARAMS. For these a non-null option is read as an
// AutoSizeRecord, so a type may be added only if its option begins with that record.
bool hasImageParams(int t) {
    switch (t) {
    case 16:
    case 17:
    case 18:
    case 19:
    case 23:
    case 30:
    case 31:
    case 32:
    case 40:
    case 50:
    case 51:
    case 52:
        return true;
    default:
        return false;
    }
}

// A message of the server's event class: its id and one payload.
QVariantMap smecMessage(const char* eventId, const char* key, const QVariant& payload) {
    return {{QStringLiteral("EventClass"), QStringLiteral("smec")},
            {QStringLiteral("EventID"), QLatin1String(eventId)},
            {QLatin1String(key), payload}};
}

// Starts the program with posix_spawn (a plain fork and exec: nothing of this process's state is
// shared with the child while it starts). The child's pid, or 0.
pid_t spawnProgram(const QString& program, const QStringList& arguments) {
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(program));
    for (const QString& a : arguments)
        storage.push_back(a.toLocal8Bit());
    // argv points into the buffers of storage, so storage must be complete before this loop and
    // stay unchanged until the spawn has returned.
    std::vector<char*> argv;
    for (QByteArray& b : storage)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number itself instead of setting errno, so anything but 0
    // means there is no child. It does not search PATH: the program must be given as a path.
    if (::posix_spawn(&pid, storage.front().constData(), nullptr, nullptr, argv.data(), environ) != 0)
        return 0;
    return pid;
}

} // namespace

QVOCRProcess::QVOCRProcess(Sender sender) : m_send(std::move(sender)) {
    // The registered pid must be the launched one; an older server still holding the name does not
    // count as this launch.
    m_registered = [](pid_t pid) {
        return QVXPCService::registeredProcessID(QLatin1String(kImageServerRegisterName)) == pid;
    };
    // The quit handler runs on the watch thread, not on the thread that launched the server.
    m_onQuit = [](pid_t) { SendNotificationQueueToMonitor(int(fourCharCode("imqt")), 2); };
    if (const std::string own = qv::testswitches::testSwitchOr(qv::testswitches::kImgMonitorPath);
        !own.empty())
        m_program = QString::fromLocal8Bit(own.c_str());
    else
        m_program = QCoreApplication::applicationDirPath() + QStringLiteral("/QvhImgMonitor");
}

QVOCRProcess::~QVOCRProcess() {
    stopWatch();
}

void QVOCRProcess::setProgram(const QString& program, const QStringList& leadingArguments) {
    m_program = program;
    m_leadingArguments = leadingArguments;
}

void QVOCRProcess::setWaitBounds(std::chrono::milliseconds launch, std::chrono::milliseconds messages) {
    m_launchBound = launch;
    m_messageBound = messages;
}

// Replaces the server of the previous launch: ends the old watch, spawns the program and polls
// until it registers, ends or the launch bound passes. m_nMonitorID is -1 before the first launch,
// 0 after a failed one and the pid otherwise. The old watch must be joined first, because
// assigning to a std::thread that is still joinable ends the process.
bool QVOCRProcess::launchOCRProcessWithArgument(const QString& argument) {
    stopWatch();
    const pid_t previous = m_nMonitorID.load();
    if (previous == 0) QVLOG_NOTICE("the previous image monitor launch had failed; launching anew.");
    if (previous > 0) childRuns(previous); // collects an earlier server that has ended
    const pid_t pid = spawnProgram(m_program, m_leadingArguments + QStringList{argument});
    {
        std::lock_guard lock(m_reapMutex);
        // The system may give the new child the pid of a collected one; with the old mark still
        // set, childRuns would call the new server dead.
        m_reaped = false;
    }
    bool ok = pid > 0;
    if (ok) {
        // Finished launching: the server has registered on the bus.
        ok = false;
        const auto deadline = std::chrono::steady_clock::now() + m_launchBound;
        while (std::chrono::steady_clock::now() < deadline) {
            if (m_registered(pid)) {
                ok = true;
                break;
            }
            // A child that ended before registering fails the launch at once instead of using up
            // the whole bound.
            if (!childRuns(pid)) break;
            std::this_thread::sleep_for(kLaunchPoll);
        }
    }
    if (!ok) {
        QVLOG_ERROR("Fail to launch OCRControllerProcess");
        if (pid > 0 && childRuns(pid)) ::kill(pid, SIGTERM);
        m_nMonitorID = 0;
    } else {
        m_nMonitorID = pid;
        QVLOG_NOTICE("the image monitor [%d] is running.", int(pid));
    }
    // The watch starts after a failed launch too. It then watches pid 0, every look is a miss, and
    // the quit handler is called with 0 after about 1.2 s.
    startWatch();
    return ok;
}

void QVOCRProcess::startWatch() {
    std::lock_guard lock(m_mutex);
    m_stopWatch = false;
    m_bOCRProcessThreadActive = true;
    // The watch gets its own copy of the pid, so later changes of m_nMonitorID do not redirect it.
    const pid_t pid = m_nMonitorID.load();
    m_watch = std::thread([this, pid] { watch(pid); });
}

void QVOCRProcess::stopWatch() {
    {
        std::lock_guard lock(m_mutex);
        m_stopWatch = true;
        m_bOCRProcessThreadActive = false;
    }
    m_changed.notify_all();
    // The quit handler runs on the watch thread, and a thread cannot join itself; a stop from
    // there only sets the flag.
    if (m_watch.joinable() && m_watch.get_id() != std::this_thread::get_id()) m_watch.join();
}

// True only sets the flag and starts no watch. False tells the watch to end but does not join it,
// so the caller is not held up; the join is left to stopWatch.
void QVOCRProcess::setOCRProcessThreadActive(bool active) {
    if (active) {
        m_bOCRProcessThreadActive = true;
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_stopWatch = true;
        m_bOCRProcessThreadActive = false;
    }
    m_changed.notify_all();
}

void QVOCRProcess::watch(pid_t pid) {
    int budget = kWatchMissBudget;
    std::unique_lock lock(m_mutex);
    while (!m_stopWatch) {
        m_changed.wait_for(lock, kWatchInterval, [this] { return m_stopWatch; });
        if (m_stopWatch) break;
        // The lock is released during the look at the child so that page and end messages are not
        // held up by it.
        lock.unlock();
        const bool runs = childRuns(pid);
        lock.lock();
        // A stop may have come while the lock was free; without this second look a server ended on
        // purpose could be reported as lost.
        if (m_stopWatch) break;
        if (runs) {
            budget = kWatchMissBudget;
            continue;
        }
        if (budget-- > 0) continue;
        QVLOG_ERROR("Image monitor[%d] is unexcept quit.", int(pid));
        m_bOCRProcessThreadActive = false;
        // The handler is called without the lock, so it may use methods that take m_mutex.
        lock.unlock();
        if (m_onQuit) m_onQuit(pid);
        return;
    }
}

// An ended child can be collected only once, so the pid is remembered and later calls answer from
// m_reaped. Asking the system again would fail, or could find a stranger that has since got the
// same pid.
bool QVOCRProcess::childRuns(pid_t pid) const {
    if (pid <= 0) return false;
    std::lock_guard lock(m_reapMutex);
    if (m_reaped && pid == m_reapedPid) return false;
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) {
        m_reaped = true;
        m_reapedPid = pid;
        return false;
    }
    // ECHILD means there is no such child to wait for; signal 0 then only tests whether the
    // process exists. Any other error counts as not running.
    if (r < 0) return errno == ECHILD ? ::kill(pid, 0) == 0 : false;
    return true;
}

bool QVOCRProcess::isServerAlive() const {
    return childRuns(m_nMonitorID.load());
}

void QVOCRProcess::terminateServer() {
    const pid_t pid = m_nMonitorID.load();
    // childRuns also turns away 0 and -1, with which kill would signal the whole process group or
    // every process it may reach. The call does not wait for the exit, and a watch still active
    // will report it as a quit.
    if (childRuns(pid)) ::kill(pid, SIGTERM);
}

void QVOCRProcess::setMonitorLaunched(bool launched) {
    {
        std::lock_guard lock(m_mutex);
        m_bMonitorLaunched = launched;
    }
    m_changed.notify_all();
}

int QVOCRProcess::sendScanStartToOCRProcess(const QString& settingsPath, const QVariantMap& passwords) {
    int rc = -1;
    if (m_nMonitorID.load() != 0) {
        m_nFileIndexForMonitor = 0;
        QVariantMap start{{QStringLiteral("SETTINGSPATH"), settingsPath},
                          {QStringLiteral("PROCESSID"), qint64(::getpid())}};
        if (!passwords.isEmpty()) start.insert(QStringLiteral("PASSWORDS"), passwords);
        m_send(kRowScanStart,
               smecMessage("smsi", "smck",
                           qv::plist::archiveRecord(QLatin1String(kScanStartArchiveType), start)));
        QVLOG_NOTICE("the scan start is sent to the image monitor.");
        rc = 0;
    }
    // Set only after the send, so that a waiting page cannot overtake the scan start. It is set
    // after a failed launch as well: waiting pages then return -1 at once instead of sitting out
    // the message bound.
    setMonitorLaunched(true);
    return rc;
}

QVariantMap QVOCRProcess::pageRecord(const device::QV_IMAGE_PROCESS_PARAMS& p, int fileIndex, int hw) {
    QVariantMap r{
        {QStringLiteral("FILEINDEX"), fileIndex},
        {QStringLiteral("PAGEINDEX"), qint64(p.pageIndex)},
        {QStringLiteral("UNITEIMAGE"), p.uniteImage != 0},
        {QStringLiteral("MFEED"), p.multiFeed},
        {QStringLiteral("RESOLUTION"), qint64(p.resolution)},
        {QStringLiteral("PAPERLENGTH"), qint64(p.paperLength)},
        {QStringLiteral("SEPARATIONMODE"), qint64(p.separationMode)},
        {QStringLiteral("SEPARATIONMODEUNITE"), p.separationUnite != 0},
        {QStringLiteral("DEVERROR"), qint64(p.deviceError)},
        {QStringLiteral("ISA6CS"), p.smallCarrierSheet != 0},
        {QStringLiteral("CSTYPEFACE"), qint64(p.frontCsType)},
        {QStringLiteral("CSTYPEBACK"), qint64(p.backCsType)},
        {QStringLiteral("A3INFO"),
         QVariantMap{{QStringLiteral("ROTATE"), qint64(p.a3Info.rotation)},
                     {QStringLiteral("A3MODE"), qint64(p.a3Info.a3Mode)},
                     {QStringLiteral("A3UNITEORDER"), qint64(p.a3Info.uniteOrder)}}},
    };
    // A missing side is left out of the record, not sent as an empty path.
    if (!p.frontUrl.empty()) r.insert(QStringLiteral("IMAGEPATHFACE"), QString::fromStdString(p.frontUrl));
    if (!p.backUrl.empty()) r.insert(QStringLiteral("IMAGEPATHBACK"), QString::fromStdString(p.backUrl));
    if (hw == 50) r.insert(QStringLiteral("READINGMETHOD"), qint64(p.readingMethod));
    if (hasImageParams(hw)) {
        AutoSizeRecord a{};
        // Without an option the record stays zeroed, and IMAGEPARAMS is sent with flag, width and
        // length 0.
        if (p.option) a = *static_cast<const AutoSizeRecord*>(p.option);
        r.insert(QStringLiteral("IMAGEPARAMS"),
                 QVariantMap{{QStringLiteral("AUTO SIZE FLAG"), int(a.flag)},
                             {QStringLiteral("AUTO SIZE WIDTH"), qint64(a.width)},
                             {QStringLiteral("AUTO SIZE LENGTH"), qint64(a.length)}});
    }
    return r;
}

int QVOCRProcess::sendScanPageInfoToQvhImgMonitor(const device::QV_IMAGE_PROCESS_PARAMS& page, int hw) {
    if (page.frontUrl.empty() && page.backUrl.empty()) return -1;
    std::unique_lock lock(m_mutex);
    // Set before the wait, so a scan end that comes while this page still waits for the start is
    // held back too.
    m_bSendPage = true;
    // The scan start goes first; a server that never got it is given up after the bound.
    const bool started = m_changed.wait_for(lock, m_messageBound, [this] { return m_bMonitorLaunched; });
    int rc = -1;
    if (!started) {
        QVLOG_ERROR("the scan start was not sent in time; page %s not handed to the image monitor.",
                    page.frontUrl.c_str());
    } else if (m_nMonitorID.load() != 0) {
        // Counted only when a page is really sent. The scan start resets the counter to 0, so the
        // first page has index 1.
        const int index = ++m_nFileIndexForMonitor;
        const QVariantMap record = pageRecord(page, index, hw);
        // The sender runs with m_mutex held and must not call back into methods that lock it, such
        // as setMonitorLaunched.
        m_send(kRowScanPage,
               smecMessage("smap", "smpo",
                           qv::plist::archiveRecord(QLatin1String(kScanPageArchiveType), record)));
        QVLOG_NOTICE("page %d is handed to the image monitor.", index);
        rc = 0;
    }
    m_bSendPage = false;
    lock.unlock();
    m_changed.notify_all();
    return rc;
}

int QVOCRProcess::sendScanFinishToOCRProcess(int kind) {
    // Kind 0 becomes reason 1 and kind 1 becomes reason 2.
    return sendScanEndReason(kind + 1);
}

int QVOCRProcess::sendScanEndReason(int reason) {
    if (m_nMonitorID.load() == 0) return -1;
    {
        std::unique_lock lock(m_mutex);
        // The wait is bounded: a page that hangs delays the end message but does not suppress it.
        if (!m_changed.wait_for(lock, m_messageBound, [this] { return !m_bSendPage; }))
            QVLOG_ERROR("a page message is still being sent; the scan end goes after it anyway.");
    }
    m_send(kRowScanEnd, smecMessage("smei", "smok", reason));
    QVLOG_NOTICE("the scan end is sent to the image monitor.");
    return 0;
}

} // namespace qv::resident::scan
