// QvhImgMonitor: the image-processing server. Started by a requester with one argument, the start
// mode; it registers on the bus under the mode's name, waits for the start message of the mode's
// requester, runs the job with its pool of workers and ends when the end protocol is complete.

#include "QvhImgProcessServer.h"

#include "qvh/ImgServerEvents.h"
#include "qvh/ServerUtils.h"
#include "qvh/StateWake.h"

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Paths.h"
#include "qv/appevents/AppEvents.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"

#include <QvSvcImgFrmwk/QvSvcPipeline.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <cerrno>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

namespace ae = qv::appevents;
using namespace qvh;

namespace {

enum class StartKind { Device, StoredContents, HomeWithoutRaw, Redo };

struct ModeInfo {
    const char* mode;
    const char* registerName;
    const char* requester;
    StartKind kind;
    int maxWorkers;
};

constexpr ModeInfo kModes[] = {
    {kModeScan, qv::xpc::QVXPC_PROCESS_IMGPROCESS_SCAN, qv::xpc::QVXPC_PROCESS_DEVICE, StartKind::Device, 4},
    {kModeDazuRaw, qv::xpc::QVXPC_PROCESS_IMGPROCESS_DAZU, qv::xpc::QVXPC_PROCESS_DAZU, StartKind::Device, 1},
    {kModeDB, qv::xpc::QVXPC_PROCESS_IMGPROCESS_DB, qv::xpc::QVXPC_PROCESS_DBREGISTE,
     StartKind::StoredContents, 1},
    {kModeDazuNoRaw, qv::xpc::QVXPC_PROCESS_IMGPROCESS_DAZU, qv::xpc::QVXPC_PROCESS_DAZU,
     StartKind::HomeWithoutRaw, 1},
    {kModeDB2, qv::xpc::QVXPC_PROCESS_IMGPROCESS_DB2, qv::xpc::QVXPC_PROCESS_DBREGISTE,
     StartKind::StoredContents, 1},
    {kModeOsprey, qv::xpc::QVXPC_PROCESS_IMGPROCESS_SCAN, qv::xpc::QVXPC_PROCESS_DEVICE, StartKind::Device,
     4},
    {kModeRedo, qv::xpc::QVXPC_PROCESS_IMGPROCESS_DB3, qv::xpc::QVXPC_PROCESS_DBREGISTE, StartKind::Redo, 1},
};

class AppDelegate final : public QvhImgProcessServerDelegate {
public:
    explicit AppDelegate(const ModeInfo& mode) : mode_(mode) {}

    bool launch() {
        // The log switches are read before the bus can deliver the first message that logs.
        g_bLogOutEx = readLogOutEx(true);
        const QVariant info = qv::plist::readPlist(
            QString::fromStdString(qv::paths::resourceDir("QvhImgMonitor")) + QStringLiteral("/Info.plist"));
        g_bLogOut = qv::plist::variantAsBool(info.toMap().value("logOut")).value_or(false) ? 1 : 0;
        QVXPCService* bus = QVXPCService::sharedXPCService();
        int code = -1;
        gate_->delegate = this;
        bus->connect(
            QLatin1String(mode_.registerName),
            [gate = gate_](const std::optional<QVariantMap>& m) {
                std::lock_guard lock(gate->mutex);
                if (gate->delegate) gate->delegate->dispatch(m);
            },
            [&](const QVXPCError& e) {
                code = e.code;
                if (e.code != 0)
                    WriteNSLog("QvhImgMonitor pushXPCService :%s", qPrintable(e.localizedFailureReason));
            });
        if (code != 0) return false;
        ae::installHandler(
            kAEClassSmpc, kAEReturnPage,
            [this](const ae::Event& e) {
                WriteNSLog("QvhImgMonitor handleReturnPageAppleEvent");
                std::shared_ptr<QvhImgProcessServer> s = server();
                if (s && s->containTaskWithPID(e.senderPid)) s->handleReturnPage(e);
                qvh::serverWake().announce();
                return QVariantMap();
            },
            ae::Delivery::MainThread);
        watchRequester();
        return true;
    }

    void terminate() {
        ae::removeHandler(kAEClassSmpc, kAEReturnPage);
        QVXPCService::sharedXPCService()->invalidate();
        // A message already taken from the bus may still wait on the receive queue, which outlives
        // this delegate: once the gate is closed (after the message being handled, if any) such a
        // message is dropped.
        {
            std::lock_guard lock(gate_->mutex);
            gate_->delegate = nullptr;
        }
        // A message handled before the gate closed, or the server's own threads, may have started
        // threads or the end check: each is taken out under its lock, and none starts after.
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(threadsMutex_);
            ending_ = true;
            threads.swap(threads_);
        }
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
        std::thread endCheck;
        {
            std::lock_guard lock(endMutex_);
            endCheckRunning_ = true;
            endCheck.swap(endCheck_);
        }
        if (endCheck.joinable()) endCheck.join();
        std::lock_guard lock(serverMutex_);
        // Cancelled workers may still be inside a page: they are ours, and are not left behind.
        if (server_ && server_->nEndFlag == kEndCancel)
            for (const auto& task : server_->pool())
                task->kill();
        server_.reset();
        if (g_bLogOutEx == 1) NSLog("Monitor End");
    }

    // ---- delegate ----

    void sendImgProcEndToParent(const QVariantMap& message, const QString& target,
                                bool lastMessage) override {
        if (target.isEmpty()) return;
        std::shared_ptr<QvhImgProcessServer> s = server();
        if (lastMessage && s) s->lastMessage = QvhImgProcessServer::LastMessage::Pending;
        std::weak_ptr<QvhImgProcessServer> weak = s;
        ++reportsOnTheirWay_;
        QVXPCService::sharedXPCService()->sendInfo(
            target, message, [this, weak, lastMessage](const QVXPCError& e) {
                if (lastMessage) {
                    if (auto strong = weak.lock()) strong->setLastXPCResult(e.code == 0);
                    if (e.code != 0) NSLog("QvhImgMonitor final message not delivered: %d", e.code);
                } else if (e.code != 0) {
                    NSLog("QvhImgMonitor report not delivered: %d", e.code);
                }
                if (--reportsOnTheirWay_ == 0 && quitWhenSent_) quit();
            });
    }

    void RequireMonitorEndwithEndFlag(int flag) override {
        std::lock_guard lock(endMutex_);
        if (flag <= endFlag_) return;
        NSLog(
            "QvhImgMonitor QvhImgProcessServer handleEndAppleEvent, self endFlag = %d, inComing endFlag = %d",
            int(endFlag_), flag);
        endFlag_ = flag;
        if (std::shared_ptr<QvhImgProcessServer> s = server()) s->RequireServerEndwithEndFlag(flag);
        if (endCheckRunning_) return;
        endCheckRunning_ = true;
        endCheck_ = std::thread([this] { checkCanMonitorEnd(); });
    }

    void setBNeedDeleteFile(bool value) override { needDeleteFile_ = value; }

private:
    std::shared_ptr<QvhImgProcessServer> server() {
        std::lock_guard lock(serverMutex_);
        return server_;
    }

    // Starts the server's threads, all of them or, once the monitor ends, none (false).
    bool startThreads(std::vector<std::function<void()>> bodies) {
        std::lock_guard lock(threadsMutex_);
        if (ending_) return false;
        for (std::function<void()>& body : bodies)
            threads_.emplace_back(std::move(body));
        return true;
    }

    void waitForStart() {
        while (startingServer_)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // The server serves one requester: the process registered under the mode's requester name when
    // it starts, or the first one registered under it later (until then, the process that started
    // it). Once that process has ended, or has left the bus (its entry gone or taken by another
    // process), the server ends as cancelled, whether or not the job has started. The server's own
    // connect has cleared the entries of ended programs, so an ended entry found before a requester
    // was adopted is one that registered after the server started and went before it was seen.
    void watchRequester() {
        const QString name = QLatin1String(mode_.requester);
        const pid_t registered = QVXPCService::registeredProcessID(name);
        adoptRequester(registered > 0 ? registered : ::getppid(), registered > 0);
        auto* timer = new QTimer(QCoreApplication::instance());
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, name] {
            const pid_t now = QVXPCService::registeredProcessID(name);
            if (!requesterRegistered_ && now > 0) adoptRequester(now, true);
            // A requester that registered and ended between two checks leaves only its entry.
            const bool registeredAndGone = !requesterRegistered_ && QVXPCService::hasEndedEntry(name);
            const bool ended =
                registeredAndGone || (requester_.valid() ? !requester_.isRunning()
                                                         : ::kill(requesterPid_, 0) != 0 && errno == ESRCH);
            if (!ended && !(requesterRegistered_ && now != requesterPid_)) return;
            timer->stop();
            NSLog("QvhImgMonitor the requester [%d] has left the bus, exit", int(requesterPid_));
            if (server()) {
                setBNeedDeleteFile(true);
                RequireMonitorEndwithEndFlag(kEndCancel);
            } else {
                quit();
            }
        });
        timer->start(kRequesterCheckMs);
    }

    void adoptRequester(pid_t pid, bool registered) {
        requesterPid_ = pid;
        requesterRegistered_ = registered;
        requester_ = ProcessHandle(pid);
    }

    static int endCode(const QVariantMap& m) {
        return int(qv::plist::variantAsInteger(m.value(QLatin1String(kKeyEndCode))).value_or(0));
    }

    // On the bus's receive queue, one message at a time.
    void dispatch(const std::optional<QVariantMap>& received) {
        if (!received) return;
        const QVariantMap& m = *received;
        if (m.value(QLatin1String(kEventClassKey)).toString() != QLatin1String(kEventClassSmec) ||
            !m.contains(QLatin1String(kEventIDKey)))
            return;
        const QString id = m.value(QLatin1String(kEventIDKey)).toString();
        const QString sender = m.value(QLatin1String(qv::xpc::SRC_NAME)).toString();
        if (id == QLatin1String(kEvtStart)) return handleStart(m, sender);
        if (id == QLatin1String(kEvtEndImg)) return handleEndImg(m, sender);

        const bool password = id == QLatin1String(kEvtPassword);
        if (!password && endFlag_ != 0) return;
        waitForStart();
        std::shared_ptr<QvhImgProcessServer> s = server();
        if (!s && startLost(sender)) return;
        if (!s || sender.isEmpty() || sender != s->strParentAppName) return;
        if (id == QLatin1String(kEvtPageObj)) s->handlePageObj(m);
        if (id == QLatin1String(kEvtMultiFeed)) s->handleMultiFeed(m);
        if (id == QLatin1String(kEvtBackImageSkip)) s->handleBackImageSkip(m);
        if (id == QLatin1String(kEvtManualMerge)) s->handleManualMerge(m);
        if (password) s->handlePasswordSettingResult(m);
        qvh::serverWake().announce();
    }

    // A message of the job from the requester while no start was ever taken: its start was lost on
    // the way, and the job would wait for ever on a server that has none. The server ends instead,
    // and the requester ends the job with the error of a server that has gone.
    bool startLost(const QString& sender) {
        if (startTaken_ || sender != QLatin1String(mode_.requester)) return false;
        NSLog("QvhImgMonitor a message of the job came before its start: the start was lost, Monitor Exit");
        quit();
        return true;
    }

    void handleStart(const QVariantMap& m, const QString& sender) {
        startTaken_ = true;
        startingServer_ = true;
        WriteNSLog("QvhImgMonitor handleStart");
        if (endFlag_ == 0 && !server() && sender == QLatin1String(mode_.requester)) startServer(m, sender);
        if (!server()) {
            NSLog("QvhImgMonitor handleStart QvhImgProcessServer init fail, Monitor Exit");
            quitAfterFinalMessage();
        }
        startingServer_ = false;
    }

    void startServer(const QVariantMap& m, const QString& sender) {
        const std::optional<QVariantMap> info =
            unarchiveDictionary(m.value(QLatin1String(kKeyStartInfo)).toByteArray());
        if (!info) return;
        const pid_t pid =
            pid_t(qv::plist::variantAsInteger(info->value(QLatin1String(PROCESSID))).value_or(0));
        const QString settings = info->value(QLatin1String(SETTINGSPATH)).toString();
        WriteNSLog("QvhImgMonitor handleStart pid = %d", int(pid));
        auto s = std::make_shared<QvhImgProcessServer>(1, pid, sender);
        s->strStartFrom = QLatin1String(mode_.mode);
        s->maxProcessNum = mode_.maxWorkers;
        if (mode_.kind == StartKind::Device || mode_.kind == StartKind::Redo) {
            WriteNSLog("QvhImgMonitor handleStart newServer from Manager");
            s->settingsPath = settings;
            s->scanSettingPlist = ScanSettingPlist::initWithContentOfFile(settings);
            if (!s->scanSettingPlist->bInitOK) {
                NSLog("Read ScanSettingPlist Fail");
                return;
            }
            if (mode_.kind == StartKind::Redo) {
                s->workingFolder = GetWorkingFolder(settings);
                if (s->workingFolder.isEmpty()) {
                    NSLog("Create RedoImgWorkingFolder Fail");
                    return;
                }
            } else {
                s->workingFolder = QFileInfo(settings).path();
            }
        } else if (mode_.kind == StartKind::HomeWithoutRaw) {
            WriteNSLog("QvhImgMonitor handleStart newServer notFrom Manager");
            s->settingsPath = settings;
            QvhImgOCRSettings ocr = QvhImgOCRSettings::initWithContentOfFile(settings);
            if (!ocr.bInitOK) {
                NSLog("Read ScanSettingPlist Fail");
                return;
            }
            s->OCRSettings = ocr;
            s->workingFolder = QFileInfo(settings).path();
        } else {
            WriteNSLog("QvhImgMonitor handleStart newServer notFrom Manager");
        }
        {
            std::lock_guard lock(serverMutex_);
            server_ = s;
        }
        s->delegate = this;
        if (!s->launchTaskProcess()) {
            NSLog("QvhImgMonitor handleStart LaunchTask Fail");
            std::lock_guard lock(serverMutex_);
            server_.reset();
            return;
        }
        if (mode_.kind == StartKind::StoredContents &&
            qv::plist::variantAsBool(info->value(QLatin1String(NEEDDOOCR))).value_or(false))
            s->sendFirstOcrPageToProc();
        // Each thread counts as running from here, so that none sees another as ended before it began.
        s->bCheckParentAndTaskExistThreadEnd = false;
        if (mode_.kind == StartKind::Device || mode_.kind == StartKind::Redo)
            s->bDoImageProcessThreadEnd = s->bQvhImgProcessThreadEnd = false;
        if (mode_.kind == StartKind::Redo)
            s->bGetPageObjThreadEnd = false;
        else
            s->bOCRForDBThreadEnd = false;
        std::vector<std::function<void()>> bodies{[s] { s->checkParentAndTaskExist(); }};
        if (mode_.kind == StartKind::Device || mode_.kind == StartKind::Redo) {
            // The overhead scanner's cuts that the user confirms first: only their crop information.
            const ScanSettingPlist& settings = *s->scanSettingPlist;
            const bool cropInfoOnly =
                mode_.kind == StartKind::Device && s->strStartFrom == QLatin1String(kModeScan) &&
                settings.u8DeviceType == 40 && (settings.uiPaperType == 0 || settings.nConfirmMode == 1);
            if (cropInfoOnly)
                bodies.emplace_back([s] { s->ThreadCreateCropInfoForOsprey(); });
            else
                bodies.emplace_back([s] { s->ThreadCreatePDFForQvhImgMonitor(); });
            bodies.emplace_back([s] { s->ThreadDoImageProcess(); });
            if (mode_.kind == StartKind::Redo) bodies.emplace_back([s] { s->createPageObjFromNewQM(); });
        } else {
            bodies.emplace_back([s] { s->ThreadOCRForDB(); });
        }
        if (!startThreads(std::move(bodies))) {
            // The monitor ends: the server that would have run is not left with its workers.
            for (const auto& task : s->pool())
                task->kill();
            std::lock_guard lock(serverMutex_);
            server_.reset();
        }
    }

    void handleEndImg(const QVariantMap& m, const QString& sender) {
        const int code = endCode(m);
        std::shared_ptr<QvhImgProcessServer> s = server();
        if (!s && startLost(sender)) return;
        if (code == 4) {
            if (!s || mode_.kind == StartKind::StoredContents || mode_.kind == StartKind::HomeWithoutRaw)
                return;
            std::lock_guard lock(s->lockPageObjForarrOCR);
            if (!s->arrOCRPageObjs.empty() && std::holds_alternative<ImagePage>(s->arrOCRPageObjs.back())) {
                const ImagePage& last = std::get<ImagePage>(s->arrOCRPageObjs.back());
                last->nWaitState = 3;
                last->endFlag = 4;
            }
            return;
        }
        if (code == 3) {
            if (s) s->bOneTimeFinish = true;
            return;
        }
        if (code <= endFlag_) return;
        waitForStart();
        s = server();
        if (!s || sender.isEmpty() || sender != s->strParentAppName) return;
        needDeleteFile_ = code == kEndCancel;
        RequireMonitorEndwithEndFlag(code);
    }

    void checkCanMonitorEnd() {
        for (;;) {
            std::shared_ptr<QvhImgProcessServer> s = server();
            if (!s || s->checkCanServerEnd()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::shared_ptr<QvhImgProcessServer> s = server();
        if (needDeleteFile_ && mode_.kind == StartKind::Redo && s) DeleteRedoImgProcResult(s->workingFolder);
        quitOnceReported();
    }

    // Leaves once every report sent has been delivered or has failed. The bus sends them in turn
    // from a queue of its own that ends with this process: a report still waiting there when the
    // job's last thread is done would be lost (each send is bounded, so this wait is too).
    void quitOnceReported() {
        quitWhenSent_ = true;
        if (reportsOnTheirWay_ == 0) quit();
    }

    // Leaves once the requester has the final message (the reason a start failed), or after a bound.
    void quitAfterFinalMessage() {
        quitWhenSent_ = true;
        if (reportsOnTheirWay_ == 0) return quit();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                QTimer::singleShot(10000, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
            },
            Qt::QueuedConnection);
    }

    static void quit() {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }

    static constexpr int kRequesterCheckMs = 500;

    // The way of the bus's messages to this delegate; closed by terminate().
    struct Gate {
        std::mutex mutex;
        AppDelegate* delegate = nullptr;
    };
    const std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
    const ModeInfo& mode_;
    pid_t requesterPid_ = 0;
    bool requesterRegistered_ = false;
    ProcessHandle requester_;
    std::mutex serverMutex_;
    std::shared_ptr<QvhImgProcessServer> server_;
    std::atomic<bool> startingServer_{false};
    std::atomic<bool> startTaken_{false}; // a start message has been handled (on the receive queue)
    std::atomic<int> endFlag_{0};
    std::atomic<int> reportsOnTheirWay_{0}; // sent to the requester, neither delivered nor failed yet
    std::atomic<bool> quitWhenSent_{false};
    std::atomic<bool> needDeleteFile_{false};
    std::mutex endMutex_;
    bool endCheckRunning_ = false;
    std::thread endCheck_;
    std::mutex threadsMutex_;
    bool ending_ = false;              // under threadsMutex_: terminate() has taken the threads
    std::vector<std::thread> threads_; // started on the receive queue, joined at the end
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const ModeInfo* mode = nullptr;
    for (const ModeInfo& m : kModes)
        if (qstrcmp(argv[1], m.mode) == 0) mode = &m;
    if (mode == nullptr) return 1;
    // A worker reads a sheet's two sides at once, a thread each, only when the processors this server
    // may use give each worker of a full pool two of them; a choice already in the environment stands.
    cpu_set_t cpus;
    const int processors = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
    ::setenv(QVSVC_SIDES_AT_ONCE_VARIABLE, processors >= 2 * mode->maxWorkers ? "2" : "1", 0);
    // The workers start with the matrix library on one thread, unless the program that started
    // this one chose already.
    qv::launch::startChildrenWithOneMatrixThread();
    logToStandardErrorToo();
    keepPageBuffersForReuse();
    QCoreApplication app(argc, argv);
    AppDelegate delegate(*mode);
    if (!delegate.launch()) return 1;
    const int rc = app.exec();
    delegate.terminate();
    return rc;
}
