/*
 * Runs a scan from the command that asks for it to the clean-up after its end. A command enters at
 * sendCommondToMonitor, which checks the daemon's status and calls doScan; that prepares the
 * settings, job and work folder, launches the image-processing server and starts the scanner's
 * page loop. Pages go on to the server, whose reports return through onServerEvent; content files
 * then go to the registration engine, whose answer leads to finishScan. The page loop, helper
 * threads and main thread share the run's flags, so queued blocks hold a weak pointer to m_alive
 * and do nothing once the run is gone.
 */
#include "QVScanRun.h"
#include "QVScanRunWindowHost.h"

#include "Alerts.h"
#include "Contracts.h"
#include "CropInfoPlist.h"
#include "CropSettings.h"
#include "ImageConfirmation.h"
#include "InternalEvents.h"
#include "OCRLanguages.h"
#include "PerformanceRecords.h"
#include "QVApplicationProfileController.h"
#include "QVErrorMessageWndController.h"
#include "QVScanController.h"
#include "QVUIController.h"
#include "QVXPCController.h"
#include "ResidentUtils.h"
#include "ScanEndDecisions.h"
#include "ScanModels.h"
#include "ScanSettingsKeys.h"
#include "ScanWindows.h"
#include "WebServiceScanEnd.h"
#include "WorkFiles.h"
#include "XpcVocabulary.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Paths.h"
#include "qv/appevents/AppEvents.h"
#include "qv/device/QVDevCtl.h"
#include "qv/device/QVDevTypes.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qv::resident::scan {

using namespace qv::xpc;

namespace {

constexpr int kRowDeviceScanToHome = 24;
constexpr int kRowDeviceScanToWizard = 95;
constexpr int kRowProfileScanReply = 6;
constexpr int kRowSkipBackFace = 74;

// Type tags of the archives the image-processing server sends back.
const QStringList& serverArchiveTypes() {
    static const QStringList types{QLatin1String(kServerDictionaryArchiveType),
                                   QStringLiteral("QVScanPapersInfo"),
                                   QStringLiteral("QVPreviewInfo"),
                                   QStringLiteral("QVPageProcEndInfo"),
                                   QStringLiteral("QVCropInfos"),
                                   QStringLiteral("QVScanStatusInfo")};
    return types;
}

// A stored profile keeps its document types' settings as the list "Configs", one entry per
// "DocType"; the run reads them by their document type's group. A group already there stays.
QVariantMap runSettingsOfProfile(QVariantMap profile) {
    // The profile came in by value, so the loop may read its list while it adds groups to the same
    // map, and the caller's map stays as it was. Of two entries with the same DocType the first
    // one wins, because its group exists by the time the second is reached.
    for (const QVariant& entry : profile.value(QStringLiteral("Configs")).toList()) {
        const QVariantMap config = entry.toMap();
        const int type = config.value(pkey(kPcDocType)).toInt();
        // An entry without a DocType reads as 0 and is dropped here too.
        if (type < 1 || type > 4) continue;
        const QString group = getDocTypeKeyString(type);
        if (!profile.contains(group)) profile.insert(group, config);
    }
    return profile;
}

} // namespace

// The array reference accepts exactly four characters and the terminator, so a literal of another
// length, such as "Nsc", does not compile.
uint32_t scanCommandCode(const char (&c)[5]) {
    return fourCharCode(c);
}

// Turns the result of the job's start command into the error number doScan reports; 0 means the
// scan goes on. The in-use codes all become one busy error, and a code without a case of its own
// ends as kErrDevice, so a new device code needs a case only if it deserves its own message.
int jobStartError(uint32_t r) {
    switch (r) {
    case 0:
        return 0;
    case 0x20006:
    case qv::device::QV_ERR_SCAN_NOT_ENABLED:
    case qv::device::QV_ERR_IN_USE_JOB:
    case qv::device::QV_ERR_IN_USE_FALCON:
    case qv::device::QV_ERR_IN_USE_KESTREL:
    case qv::device::QV_ERR_IN_USE_CONDOR:
    case qv::device::QV_ERR_IN_USE_PLOVER:
    case qv::device::QV_ERR_IN_USE_MERLIN:
    case qv::device::QV_ERR_IN_USE_HARRIER:
        return kErrJobStartBusy;
    case qv::device::QV_ERR_NO_PAPER:
        return kErrJobStartRefused;
    case qv::device::QV_ERR_DUPLICATE_PAPER:
        return kErrJobStartProfile;
    default:
        return kErrDevice;
    }
}

// Proves that the folder can be written by creating and removing a file in it, then asks for its
// access property and existence. Returns 0 or kRunFailure; each failure is logged with the
// folder's name, and an empty name fails at once.
uint32_t checkSaveFolder(const QString& folder) {
    if (folder.isEmpty()) {
        QVLOG_ERROR("Failed to check save folder [%s].", qUtf8Printable(folder));
        return kRunFailure;
    }
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    for (uint32_t n = 0;; ++n) {
        // The number is padded to ten digits: the first probe is CheckFolderValid0000000000, the
        // next CheckFolderValid0000000001.
        const QString probe = base + QString::asprintf("CheckFolderValid%.10u", n);
        // O_EXCL makes the call fail on a name that is taken instead of opening that file. The
        // file removed below is therefore one created here and not one the user had.
        const int fd =
            ::open(QFile::encodeName(probe).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(QFile::encodeName(probe).constData());
            break;
        }
        // A taken name only moves on to the next number. Another error, such as a read-only or
        // missing folder, would meet every number alike, so it ends the check.
        if (errno == EEXIST && n < 0xFFFFFFFFu) continue;
        QVLOG_ERROR("Failed to create temp file [%d].", errno);
        QVLOG_ERROR("Failed to check save folder [%s].", qUtf8Printable(folder));
        return kRunFailure;
    }
    if (CheckFolderAccessProperty(folder) != 3 || !QDir(folder).exists()) {
        QVLOG_ERROR("Failed to check save folder [%s].", qUtf8Printable(folder));
        return kRunFailure;
    }
    return 0;
}

namespace {

// The job command of a scan's start or end. It is an exchange with the scanner like any other, so
// it holds the device lock, which the button thread takes for its polls between scans; a stand-in
// without a driver has no lock to take.
uint32_t lockedBatch(qv::device::QVDevCtl* device, bool start) {
    // The result of the lock decides about the unlock alone; the batch command is sent in both
    // cases, and its code is returned after the lock has been given back.
    const bool locked = device->LockDeviceForCall();
    const uint32_t rc = device->DoBatch(start);
    if (locked) device->UnlockDeviceForCall();
    return rc;
}

// Whether a folder that a scan request names for the scan's files may be written: one inside the
// user's documents (or the documents folder itself), or the very folder the stored profile of the
// same id already has. Symbolic links are resolved first; a folder that does not exist is allowed
// only as the stored one.
bool requestedFolderAllowed(const QString& folder, const QString& stored) {
    if (folder.isEmpty()) return true; // nothing named: the stored settings decide
    // This comparison works on the text of the paths, so the stored folder passes even while it
    // does not exist. The canonical path asked for next is empty for a missing folder, which would
    // refuse it.
    if (!stored.isEmpty() && QDir::cleanPath(folder) == QDir::cleanPath(stored)) return true;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty()) return false;
    if (!stored.isEmpty() && canonical == QFileInfo(stored).canonicalFilePath()) return true;
    const QString documents =
        QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).canonicalFilePath();
    // The added slash keeps the match to whole path parts: with documents at /home/u/Documents,
    // the folder /home/u/Documents/a passes and /home/u/Documents2 does not.
    return !documents.isEmpty() && (canonical == documents || canonical.startsWith(documents + u'/'));
}

// Finds the stored profile with the request's id and compares both folder keys of the request with
// it. Without a configuration, an id or a match the stored map stays empty, and then a named
// folder passes only if it lies within the documents. One refused folder refuses the whole
// request.
bool requestFoldersAllowed(const QVariantMap& profile, const QVMonitorConfig* config) {
    QVariantMap stored;
    if (config) {
        const QString id = profile.value(pkey(kPcProfileID)).toString();
        for (const QVariant& p : config->profiles())
            if (!id.isEmpty() && p.toMap().value(pkey(kPcProfileID)).toString() == id) stored = p.toMap();
    }
    for (const int key : {kPcSaveFolder, kPcSharedFolder})
        if (!requestedFolderAllowed(profile.value(pkey(key)).toString(),
                                    stored.value(pkey(key)).toString())) {
            QVLOG_WARN("refused a scan request: its %s lies outside the documents and the profile's own.",
                       qUtf8Printable(pkey(key)));
            return false;
        }
    return true;
}

} // namespace

// Answers false in one case: the profile does not register to Dazu, the application is an
// extension (200 to 299 or 400 to 450) of type 1, and its own common settings name a save folder
// or set notRegisterToDazu. Application 250 with its own saveFolder skips the check; application
// 300 is checked. Missing information leads to the check.
bool isNeedCheckSaveFolder(const QVariantMap& settings, const QVMonitorConfig* config) {
    const ScanSettingsView s(settings);
    const int app = s.common(kPcApplicationID);
    if (s.common(kPcNotRegisterToDazu) == 0) return true;
    if (!((app >= 200 && app <= 299) || (app >= 400 && app <= 450))) return true;
    const QVariantMap info = config ? config->extensionAppInfo(app) : QVariantMap();
    if (info.value(QStringLiteral("Application Type")).toInt() != 1) return true;
    const QVariantMap common = info.value(QStringLiteral("CommonScanSettings")).toMap();
    const bool own = common.value(QStringLiteral("notRegisterToDazu")).toInt() != 0 ||
                     !common.value(QStringLiteral("saveFolder")).toString().isEmpty();
    return !own;
}

// Gives a default to each hook the caller left empty and keeps those it was given. The windows,
// the server object, the action handlers and the observers follow, and the run makes itself known
// to the controller at the end. The defaults capture this, so they must not be called after the
// run is destroyed.
QVScanRun::QVScanRun(QVScanController& controller, QVUIController& ui, QVXPCController* xpc,
                     QVMonitorConfig* config, Hooks hooks)
    : m_ctl(controller), m_ui(ui), m_xpc(xpc), m_config(config), m_hooks(std::move(hooks)) {
    if (!m_hooks.profileForScan)
        m_hooks.profileForScan = [this]() -> std::optional<QVariantMap> {
            if (!m_config) return std::nullopt;
            const QString id = m_config->lastConnectDeviceValue(kDevCurrentProfileID).toString();
            // Looks for the profile that was current on the scanner last connected. Finding none
            // gives an empty optional, which createScanningSettings turns into a failed start,
            // whereas an empty map would count as a profile.
            for (const QVariant& p : m_config->profiles())
                if (p.toMap().value(pkey(kPcProfileID)).toString() == id) return p.toMap();
            return std::nullopt;
        };
    if (!m_hooks.registeredExtApp) m_hooks.registeredExtApp = [this] { return m_ui.registeredExtAppName(); };
    if (!m_hooks.converterRunning)
        m_hooks.converterRunning = [] { return isAppLaunchedByBundleID(bundleIdConverter()); };
    if (!m_hooks.homeRunning) m_hooks.homeRunning = [] { return isAppLaunchedByBundleID(bundleIdHome()); };
    if (!m_hooks.registerRunning)
        m_hooks.registerRunning = [] { return isAppLaunchedByBundleID(bundleIdRegister()); };
    if (!m_hooks.registerProcess)
        m_hooks.registerProcess = [] {
            const pid_t pid =
                getLaunchAppProcessIDByBundleID(bundleIdRegister(), getAppNameByBundleID(bundleIdRegister()));
            // Zero and negative results both become 0, so that the registration watch can treat a
            // value above 0 as a running engine.
            return pid > 0 ? pid : pid_t(0);
        };
    if (!m_hooks.keptMessages)
        m_hooks.keptMessages = [this](const QString& scanId) {
            return m_xpc ? m_xpc->keptScanMessages(scanId) : size_t(0);
        };
    if (!m_hooks.askStored)
        m_hooks.askStored = [this](const QString& scanId, const QStringList& contentIds) {
            if (m_xpc) m_xpc->askScanStored(scanId, contentIds);
        };
    if (!m_hooks.offerKept)
        m_hooks.offerKept = [this](const QString& scanId) {
            if (m_xpc) m_xpc->offerKeptScan(scanId);
        };
    if (!m_hooks.scanEnded)
        m_hooks.scanEnded = [this](const QString& scanId) {
            if (m_xpc) m_xpc->tellScanEnded(scanId);
        };
    makeWindowHost();
    if (!m_hooks.onError)
        m_hooks.onError = [this](int error, uint32_t device) {
            QVLOG_ERROR("scan error %d (device error 0x%x).", error, device);
            doWithError(error, device);
        };
    if (!m_hooks.onErrorWindow)
        m_hooks.onErrorWindow = [this](int window) {
            // The continue-scan window has its own opening step; the other window numbers go
            // through the error handling without a device code.
            if (window == kWndContinue)
                openContinueScanWindow(window, 0);
            else
                doWithError(window, 0);
        };
    if (!m_hooks.onStartFailure)
        m_hooks.onStartFailure = [](uint32_t code) {
            // The upper 16 bits choose the text: 0xC0000001 shifted by 16 gives 0xC000 and reports
            // a configuration that could not be opened, while 0x00000001 gives 0 and reports a
            // general failure.
            if ((code >> 16) == 0xC000)
                MsgAlert(localizedString(QStringLiteral("OpenConfigurationFailed")),
                         localizedString(QStringLiteral("ProgramEnvironmentExceptionally")), code);
            else
                MsgAlert(QStringLiteral("Scanning Starting failed!"),
                         QStringLiteral("General Error Occured!"), code);
        };
    if (!m_hooks.languageInstalled)
        m_hooks.languageInstalled = [](int language) {
            // A negative number asks for the base package instead of one language; doScan uses -1
            // for that before it looks at the single languages.
            return language < 0 ? languageCheckPakage() : isLanguagePackInstall(language);
        };
    if (!m_hooks.revealFolder)
        m_hooks.revealFolder = [](const QString& folder) {
            if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
                QVLOG_WARN("the folder %s could not be shown.", qUtf8Printable(folder));
        };
    if (m_hooks.workBase.isEmpty()) m_hooks.workBase = QString::fromStdString(qv::paths::workDir());
    m_ocr = std::make_unique<QVOCRProcess>([this](int row, const QVariantMap& m) { sendRow(row, m); });
    m_ocr->setQuitHandler([this, alive = std::weak_ptr<int>(m_alive)](pid_t pid) {
        // From the server's watch: the daemon's listeners hear of it, the run ends on the main thread.
        SendNotificationQueueToMonitor(int(fourCharCode("imqt")), 2);
        // The weak pointer is tested inside the block and not here, since the run may go between
        // the queueing and the execution.
        if (!mainQueueAsync([this, alive, pid] {
                if (alive.lock()) onServerQuit(pid);
            }))
            QVLOG_ERROR("the end of the image-processing server could not be handled.");
    });
    installHandlers();
    // The page loop's errors reach the run through the daemon's internal notification.
    m_errorObserver = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("OcurError"), nullptr,
        [this, alive = std::weak_ptr<int>(m_alive)](const Notification&) {
            if (alive.lock()) doScanError();
        });
    installPanelObservers();
    if (m_hooks.serveAppEvents) {
        QString error;
        const bool installed = qv::appevents::installHandler(
            qv::appevents::fourCharCode("qvec"), qv::appevents::fourCharCode("qvid"),
            [this](const qv::appevents::Event& e) {
                return onExtAppEvent(e.parameters.value(QStringLiteral("aapk")).toByteArray(),
                                     bundleIdentifierOfPid(e.senderPid));
            },
            qv::appevents::Delivery::MainThread, &error);
        // A handler that cannot be installed is only logged, because scans from the scanner's
        // button do not depend on it.
        if (!installed)
            QVLOG_WARN("outside applications' scan requests are not served: %s", qUtf8Printable(error));
        if (!qv::appevents::installHandler(
                qv::appevents::fourCharCode("QVTC"), qv::appevents::fourCharCode("QUIT"),
                [this](const qv::appevents::Event& e) { return onImageConfirmQuitEvent(e); },
                qv::appevents::Delivery::MainThread, &error))
            QVLOG_WARN("the image-confirmation program's results are not received: %s",
                       qUtf8Printable(error));
    }
    // The overhead scanner's stop button, its page-turn wait and the end of a combine of crop files.
    const std::pair<const char*, std::function<void(const Notification&)>> overhead[] = {
        {"Osprey stop button click", [this](const Notification&) { doOspreyStopButtonClick(); }},
        {"Osprey class1 animation start", [this](const Notification&) { class1WaitStart(); }},
        {"Osprey Finish Combine Files",
         [this](const Notification& n) {
             imageConfirmation().finishImageCombine(n.userInfo.isEmpty() ? nullptr : &n.userInfo);
         }},
    };
    // The array is local to the constructor, so each observer takes its own copy of the step. The
    // tokens are kept for the destructor, which removes the observers with them.
    for (const auto& [name, step] : overhead)
        m_panelObservers.push_back(NotificationCenter::defaultCenter().addObserver(
            QLatin1String(name), nullptr, [step, alive = std::weak_ptr<int>(m_alive)](const Notification& n) {
                if (alive.lock()) step(n);
            }));
    // Help pages name the model of the scanner last connected.
    setHelpDeviceType([config = m_config] {
        // Without a configuration or a stored type the answer is -1. The function holds the
        // configuration pointer beyond this constructor, which is why the destructor replaces it
        // with nullptr.
        const QVariant type = config ? config->lastConnectDeviceValue(kDevDeviceType) : QVariant();
        return type.isValid() ? type.toInt() : -1;
    });
    m_ctl.setImageServices(&m_images);
    // Last on purpose of order: once the controller knows the session it can call into the run,
    // and by now the hooks, the server object and the handlers exist.
    m_ctl.setScanSession(this);
}

QVScanRun::QVScanRun(QVScanController& controller, QVUIController& ui, QVXPCController* xpc,
                     QVMonitorConfig* config)
    : QVScanRun(controller, ui, xpc, config, Hooks()) {}

// Takes the run down from the outside in: first the event handlers and observers, so that no new
// work arrives from them, then the windows and the session, then the helper threads. The image
// services stay available until both threads have been joined.
QVScanRun::~QVScanRun() {
    if (m_hooks.serveAppEvents) {
        qv::appevents::removeHandler(qv::appevents::fourCharCode("qvec"),
                                     qv::appevents::fourCharCode("qvid"));
        qv::appevents::removeHandler(qv::appevents::fourCharCode("QVTC"),
                                     qv::appevents::fourCharCode("QUIT"));
    }
    NotificationCenter::defaultCenter().removeObserver(m_errorObserver);
    for (uint64_t token : m_panelObservers)
        NotificationCenter::defaultCenter().removeObserver(token);
    setHelpDeviceType(nullptr);
    dropWindows();
    // The session is cleared only while it is still this run; one that another run has set in the
    // meantime stays.
    if (m_ctl.scanSession() == this) m_ctl.setScanSession(nullptr);
    // A std::thread that is destroyed while joinable ends the whole process through
    // std::terminate, so both threads must be joined before the members go.
    joinStarter();
    joinAfterConfirmation();
    m_ctl.setImageServices(nullptr);
}

// Joining a thread that never ran or was already joined throws, hence the test. It also lets the
// callers use this at any time, before a new launch as well as at the end.
void QVScanRun::joinStarter() {
    if (m_starter.joinable()) m_starter.join();
}

void QVScanRun::joinAfterConfirmation() {
    if (m_afterConfirmation.joinable()) m_afterConfirmation.join();
}

// Waits for the previous steps to end before it starts new ones, because assigning to a joinable
// std::thread terminates the process. The caller is blocked for that long, and the steps must not
// call this function themselves.
void QVScanRun::runAfterConfirmation(std::function<void()> steps) {
    joinAfterConfirmation();
    m_afterConfirmation = std::thread(std::move(steps));
}

void QVScanRun::sendRow(int row, const QVariantMap& message) {
    if (m_xpc) m_xpc->sendXPCMessage(row, message);
}

// Connects the names of incoming XPC actions to the run. The handlers of the server's and the
// engine's events carry their name along, since one function serves each group and tells the
// events apart by it. A new event needs its name here and a branch in that function.
void QVScanRun::installHandlers() {
    m_ui.setActionHandler(
        actionTypeForReceive(QStringLiteral("ACTION_PROFILE_SCAN")),
        [this](const QVariantMap& request, QVariantMap& reply) { onProfileScanRequest(request, reply); });
    for (const char* name :
         {"ScanPapers", "PreviewPath", "PageProcEnd", "CropInfos", "ScanStatusUpdate", "PasswordType"}) {
        const QString n = QLatin1String(name);
        m_ui.setActionHandler(actionTypeForReceive(n), [this, n](const QVariantMap& message, QVariantMap&) {
            onServerEvent(n, message);
        });
    }
    for (const char* name : {"SCAN_REGISTER_FINISHED", "SCAN_REGISTER_ERROR", "CANCEL_SCAN_FINISHED",
                             "SCAN_REGISTER_ERROR_FINISHED", "SCAN_REGISTER_CHECK_RE"}) {
        const QString n = QLatin1String(name);
        m_ui.setActionHandler(actionTypeForReceive(n), [this, n](const QVariantMap& message, QVariantMap&) {
            onRegisterEvent(n, message);
        });
    }
}

QString QVScanRun::workingPath() const {
    return m_ctl.m_strWorkingPath;
}
QString QVScanRun::settingsFilePath() const {
    return m_strSettingFilePath;
}
bool QVScanRun::scanOrProcessing() const {
    return m_ctl.m_bScanOrProcessing;
}

// ---- scan commands

void QVScanRun::sendCommondToMonitor(uint32_t code, const QVariantMap* info) {
    // These codes only change the status that is shown. They return before the busy check, which
    // would otherwise refuse them during a scan.
    static const uint32_t statusCodes[] = {fourCharCode("qvcs"), fourCharCode("qvih"), fourCharCode("qvsc"),
                                           fourCharCode("udss"), fourCharCode("ussc")};
    for (uint32_t c : statusCodes)
        if (c == code) {
            m_ui.doUpdateScanStatus(code);
            return;
        }
    struct Command {
        uint32_t code;
        int startMode;
        uint32_t scanType;
        bool needsDevice;
    };
    // Each row gives the start mode, the scan type handed to doScan and whether a scanner must be
    // present. "Nssc" starts in mode 1 with type 2, "Esc1" in mode 2 with type 0. The mode -1 of
    // "Scdc" is a mark and is not stored.
    static const Command commands[] = {
        {fourCharCode("Nsc1"), 1, 0, true},   {fourCharCode("Nsc2"), 1, 0, true},
        {fourCharCode("Nssc"), 1, 2, true},   {fourCharCode("Esc1"), 2, 0, true},
        {fourCharCode("Esc2"), 2, 0, true},   {fourCharCode("Essc"), 2, 2, true},
        {fourCharCode("Scdc"), -1, 0, false}, {fourCharCode("Scpf"), 0, 0, false},
    };
    const Command* command = nullptr;
    for (const Command& c : commands)
        if (c.code == code) command = &c;
    if (!command) {
        QVLOG_WARN("unknown scan command 0x%x.", code);
        return;
    }
    // The status is worked out anew first, as the decisions below all read it and the stored value
    // may be older than the last change of a window or scan flag.
    m_ui.updateMonitorStatus();
    // The scanner's button while the scan's error or continue-scan window is open goes on with the
    // scan through that window.
    if (m_ui.m_MonitorStatus == 9 && code == fourCharCode("Nsc1") && continueThroughWindow()) return;
    // An error window left open by a scan that has ended (one stopped by a check before its pages)
    // holds nothing: the new scan closes it, as it closes the window of a scan that ended with its
    // pages.
    if (m_ui.m_MonitorStatus == 9 && endedScansErrorWindowOnly()) {
        QVLOG_NOTICE("the error window of the ended scan closes for the new one.");
        m_pErrMsgWnd->closeWindow();
        m_ui.m_bErrorWindowOpen = false;
        // Without this second update the status would still be the 9 of the closed window, and the
        // busy check below would refuse the new scan.
        m_ui.updateMonitorStatus();
    }
    const bool buttonPress =
        code == fourCharCode("Nsc1") || code == fourCharCode("Nsc2") || code == fourCharCode("Nssc");
    // At status 12 with the scanning flag already clear, a button press is kept and finishScan
    // sends it again. There is room for one: a second press replaces the first, so pressing "Nsc1"
    // and then "Nssc" starts only the latter.
    if (m_ui.m_MonitorStatus == 12 && buttonPress && !m_ui.m_bIsScanning) {
        QVLOG_NOTICE("scan command 0x%x is kept until the scan that ends has finished.", code);
        m_pendingButton = code;
        return;
    }
    if (m_ui.m_MonitorStatus != 0) {
        QVLOG_WARN("scan command 0x%x refused: the daemon is busy (status %u).", code,
                   m_ui.m_MonitorStatus.load());
        return;
    }
    if (command->needsDevice && !m_ctl.activeDevice()) {
        QVLOG_WARN("scan command 0x%x refused: no scanner.", code);
        return;
    }
    // A command with mode -1 marks the scan as coming from the device and leaves the cancel flag,
    // the paper count and the start mode as they are; the others set all of them.
    if (command->startMode < 0) {
        m_ctl.m_bIsScanFromDevice = true;
    } else {
        // doScan takes a set cancel flag as the sign of a paused scan that goes on. Left over from
        // an earlier scan, it would make the new one skip its reset, its settings and its work
        // folder.
        m_bScanCanceled = false;
        m_ctl.m_ulScannedPaperCount = 0;
        m_siStartScanMode = command->startMode;
        m_ctl.m_bIsScanFromDevice = false;
    }
    // The other commands drop the passed information, so that doScan gets no profile and uses the
    // one chosen through profileForScan.
    const bool withProfile = code == fourCharCode("Scdc") || code == fourCharCode("Scpf");
    doScan(command->scanType, false, withProfile ? info : nullptr);
}

// Answers a request to scan with a given profile: kErrSaveFolder for a refused folder, 6 when the
// daemon is busy or has no scanner, otherwise 0. The 0 says that the request was passed on by
// notification; errors of the scan itself come later by other ways.
void QVScanRun::onProfileScanRequest(const QVariantMap& request, QVariantMap& reply) {
    m_ui.updateMonitorStatus();
    if (m_ui.m_MonitorStatus == 7) return; // a running scan: no reply
    const QVariantMap profile = request.value(QStringLiteral("Profile")).toMap();
    if (!requestFoldersAllowed(profile, m_config)) {
        reply.insert(QStringLiteral("ERROR_CODE"), kErrSaveFolder);
    } else if (m_ui.m_MonitorStatus != 0 || !m_ctl.activeDevice()) {
        reply.insert(QStringLiteral("ERROR_CODE"), 6);
    } else {
        SendNotificationQueueToMonitorToUSerInfo(int(fourCharCode("sfpf")), 2, &profile);
        reply.insert(QStringLiteral("ERROR_CODE"), 0);
    }
    m_ui.replyXPCMessage(kRowProfileScanReply, reply);
}

// Starts a scan for an outside application and returns the code for its reply: 153 without a
// sender or configuration, 4 for an application that is not the registered one, 6 without an open
// scanner, 1 when busy, 5 for an unknown variant. A 0 means the command was handed on, since
// sendCommondToMonitor reports nothing back.
int QVScanRun::doExtAppScan(uint64_t request, const QString& bundleId) {
    if (bundleId.isEmpty()) return 153;
    const QString registered = m_hooks.registeredExtApp();
    if (registered.isEmpty() || registered.compare(bundleId, Qt::CaseInsensitive) != 0) return 4;
    if (!m_ui.m_isUIDeviceConnected || !m_ctl.activeDevice()) return 6;
    if (!m_config) return 153;
    m_ui.updateMonitorStatus();
    if (m_ui.m_MonitorStatus != 0 || m_hooks.converterRunning()) return 1;
    // The lower half holds the kind and the upper half the variant. The request 0x0000000100000310
    // gives kind 784 and variant 1, which becomes "Essc"; the same kind with variant 0 becomes
    // "Esc1".
    const uint32_t kind = uint32_t(request & 0xFFFFFFFFu);
    const uint32_t variant = uint32_t(request >> 32);
    if (variant >= 2) return 5;
    m_bScanCanceled = false;
    m_ctl.m_ulScannedPaperCount = 0;
    if (!m_ctl.activeDevice()->DeviceOpened()) {
        QVLOG_ERROR("do extApp scan failed.");
        return 6;
    }
    const bool escan = kind == 784;
    sendCommondToMonitor(
        scanCommandCode(escan ? (variant == 1 ? "Essc" : "Esc1") : (variant == 1 ? "Nssc" : "Nsc1")),
        nullptr);
    return 0;
}

QVariantMap QVScanRun::onExtAppEvent(const QByteArray& request, const QString& sender) {
    int code = 153;
    if (sender.isEmpty()) {
        QVLOG_ERROR("strBundleID is NULL.");
    } else if (request.size() != 8) {
        QVLOG_ERROR("Size of descSize is wrong.");
    } else {
        // The eight bytes are two 32-bit numbers in the machine's own byte order, copied out
        // because a byte array promises no alignment for them. A negative argument turns into a
        // large variant: -1 becomes 4294967295, which doExtAppScan answers with 5 if none of its
        // earlier checks has returned.
        int32_t command = 0, argument = 0;
        std::memcpy(&command, request.constData(), 4);
        std::memcpy(&argument, request.constData() + 4, 4);
        if (command == 256)
            code = m_ui.registerMainWindowWithSettings(sender);
        else if (command == 512)
            code = m_ui.releaseMainWindowWithSettings(sender);
        else if (command == 768 || command == 784)
            code = doExtAppScan(uint64_t(uint32_t(command)) | (uint64_t(uint32_t(argument)) << 32), sender);
        else
            code = 5;
    }
    return {{QStringLiteral("rcpk"), code}};
}

// ---- the run

void QVScanRun::onServerQuit(pid_t pid) {
    // Three ends are no crash: that of a server which is not the current one, one during
    // finishScan, which waits for the server to leave, and one while no scan is running.
    if (pid != m_ocr->getMonitorID() || m_bFinishing || !m_ctl.m_bScanOrProcessing) return;
    QVLOG_ERROR("the image-processing server [%d] ended during the scan.", int(pid));
    doWithImageProcessCrash();
}

// Starts the watch over the registration engine, or starts it afresh after more content was handed
// on. Both time marks are cleared, so an earlier wait for the engine or for its answer does not
// count against the new content. The timer object is made once and reused.
void QVScanRun::startCheckDBRegistIsRunning() {
    endCheckDBRegistIsRunning();
    if (!m_registerCheck) {
        m_registerCheck = std::make_unique<QTimer>();
        QObject::connect(m_registerCheck.get(), &QTimer::timeout, [this] { checkDBRegist(); });
    }
    m_registerLeftAt.reset();
    m_storedQuestionAt.reset();
    m_watchedEngine = m_hooks.registerProcess();
    m_registerCheck->start(m_hooks.registerCheckInterval);
}

// One tick of the watch. Normally the engine runs and nothing happens. Once it has gone,
// m_registerLeftAt marks the time and the watch waits for its return up to registerReturnBound;
// once it is back, m_storedQuestionAt marks the question put to it and the watch waits up to
// storedAnswerBound. Running out of either time ends in onRegisterQuit.
void QVScanRun::checkDBRegist() {
    using Clock = std::chrono::steady_clock;
    const QString scanId = m_ctl.getUuidForDBRegist();
    if (m_storedQuestionAt) {
        // The engine has been asked whether it stored the scan; its answer ends the watch.
        if (Clock::now() - *m_storedQuestionAt < m_hooks.storedAnswerBound) return;
        QVLOG_ERROR("the registration engine did not answer whether it stored scan %s.",
                    qUtf8Printable(scanId));
        endCheckDBRegistIsRunning();
        onRegisterQuit();
        return;
    }
    const pid_t engine = m_hooks.registerProcess();
    const bool running = engine > 0;
    // An engine that was replaced between two checks has ended all the same.
    if (running && m_watchedEngine > 0 && engine != m_watchedEngine && !m_registerLeftAt) {
        QVLOG_WARN("the registration engine ended while it registered scan %s; a new one runs.",
                   qUtf8Printable(scanId));
        m_registerLeftAt = Clock::now();
        SendNotificationQueueToMonitor(int(fourCharCode("dbre")), 2);
    }
    // No engine ran when the watch began, so the first one seen becomes the one whose replacement
    // is looked for.
    if (running && m_watchedEngine <= 0) m_watchedEngine = engine;
    const size_t kept = m_hooks.keptMessages(scanId);
    // Compares what waits on disk with what was sent. With 3 messages sent and 3 kept, no engine
    // has seen the scan and it can simply wait; with 3 sent and 2 kept, one message reached an
    // engine and its fate has to be cleared up below.
    if (kept > 0 && kept >= m_ctl.m_uiScanMessagesSent && !m_registerLeftAt) {
        // No engine has any of the scan: it waits on disk for the engine, which stores it when it
        // is back (or its files are offered to the user). Once the last of it is handed on, the
        // run is done.
        if (!m_ctl.m_bLastContentSend) return;
        QVLOG_NOTICE("the registration engine is not running; scan %s waits for it.", qUtf8Printable(scanId));
        endCheckDBRegistIsRunning();
        m_ctl.finishScan(0, false, false);
        return;
    }
    // The usual case: the same engine has been there since the watch began.
    if (running && !m_registerLeftAt) return;
    if (running && kept == 0) {
        // A new engine has what was kept of the scan: it, or its predecessor before it ended, may
        // have stored it.
        QVLOG_NOTICE("the registration engine is back; asked whether it stored scan %s.",
                     qUtf8Printable(scanId));
        // The mark is set before the question goes out, because onStoredAnswer ignores an answer
        // for which no question is open.
        m_storedQuestionAt = Clock::now();
        m_hooks.askStored(scanId, m_ctl.m_sentContentIDs);
        return;
    }
    if (!m_registerLeftAt) {
        QVLOG_WARN("the registration engine ended while it registered scan %s; waiting for it to return.",
                   qUtf8Printable(scanId));
        m_registerLeftAt = Clock::now();
        SendNotificationQueueToMonitor(int(fourCharCode("dbre")), 2);
    }
    // An engine that is back but has not yet taken all kept messages also ends up here, so its
    // time for taking them is counted from the moment the first one left.
    if (Clock::now() - *m_registerLeftAt < m_hooks.registerReturnBound) return;
    endCheckDBRegistIsRunning();
    onRegisterQuit();
}

// Decides what becomes of the scan after a change of engine, by comparing the contents sent with
// those the new engine has stored or holds. An answer without an open question, or about another
// scan, is ignored. The watch stops first and is started again only where more is to come.
void QVScanRun::onStoredAnswer(const QVariantMap& message) {
    if (!m_storedQuestionAt ||
        message.value(QStringLiteral("ScanID")).toString() != m_ctl.getUuidForDBRegist())
        return;
    m_storedQuestionAt.reset();
    endCheckDBRegistIsRunning();
    const QStringList stored = message.value(QStringLiteral("StoredContentIDs")).toStringList();
    const QStringList held = message.value(QStringLiteral("HeldContentIDs")).toStringList();
    // With contents A and B sent, stored A and held B leave the first flag false and the second
    // true, so the watch goes on; stored A alone makes both false and is treated as a crash. With
    // nothing sent both stay true.
    bool sentStored = true, sentStoredOrHeld = true;
    for (const QString& id : m_ctl.m_sentContentIDs) {
        sentStored = sentStored && stored.contains(id);
        sentStoredOrHeld = sentStoredOrHeld && (stored.contains(id) || held.contains(id));
    }
    // All that was sent is stored, but the last content is still to come, so the scan must not be
    // finished yet.
    if (sentStored && !m_ctl.m_bLastContentSend) {
        // In mid-scan: what was handed on is stored, and the new engine takes the rest.
        startCheckDBRegistIsRunning();
        return;
    }
    if (!sentStored && sentStoredOrHeld) {
        // What the ended engine did not store came to the new one again: its answer ends the scan.
        QVLOG_NOTICE("the new registration engine registers scan %s (%d contents stored, %d in hand).",
                     qUtf8Printable(m_ctl.getUuidForDBRegist()), int(stored.size()), int(held.size()));
        startCheckDBRegistIsRunning();
        return;
    }
    if (!sentStored) {
        QVLOG_ERROR("the registration engine has not stored scan %s (%d of %d contents).",
                    qUtf8Printable(m_ctl.getUuidForDBRegist()), int(stored.size()),
                    int(m_ctl.m_sentContentIDs.size()));
        onRegisterQuit();
        return;
    }
    QVLOG_NOTICE("the registration engine had stored scan %s before it ended.",
                 qUtf8Printable(m_ctl.getUuidForDBRegist()));
    // The engine that stored it ended before it removed the scan's folder: the next start does.
    markEnded(false);
    m_ctl.finishScan(0, true, true);
}

// Acts only while the watch is waiting for an engine to return or to answer. With a running
// engine, or without a watch, there is nothing to give up.
void QVScanRun::programQuits() {
    if (!m_registerCheck || !m_registerCheck->isActive() || (!m_registerLeftAt && !m_storedQuestionAt))
        return;
    endCheckDBRegistIsRunning();
    QVLOG_WARN("quitting while scan %s waits for a registration engine; the engine's next start stores it or "
               "offers its files.",
               qUtf8Printable(m_ctl.getUuidForDBRegist()));
    giveUpRegistration();
}

// The others are told of the ended scan only if the mark in its work folder could be set.
void QVScanRun::markEnded(bool failed) {
    const QString scanId = m_ctl.getUuidForDBRegist();
    if (markScanEnded(workingPath(), m_hooks.workBase, scanId, failed)) m_hooks.scanEnded(scanId);
}

void QVScanRun::endCheckDBRegistIsRunning() {
    if (m_registerCheck) m_registerCheck->stop();
}

void QVScanRun::onRegisterQuit() {
    // During finishScan the scan is being closed anyway. Otherwise an engine's end matters while
    // pages are processed and also after the server was told the end, since registration goes on
    // past that point.
    if (m_bFinishing || (!m_ctl.m_bScanOrProcessing && !m_bIsEndMonitorSend)) return;
    doWithDBRegistCrash();
}

void QVScanRun::setScanRunning(bool running) {
    if (connection::QVPowerHandler* power = m_ctl.powerHandler()) power->setScanRunning(running);
}

// Frees the daemon from a run that stops early. Clearing m_bScanOrProcessing also makes later
// preview and status reports of the server fall away and turns the server's end into no crash. The
// scanning flag and the error window's flag are left to the callers, which treat them differently.
void QVScanRun::endRun() {
    m_ui.m_bContinueScanWindowOpen = false;
    m_ctl.m_bScanOrProcessing = false;
    setScanRunning(false);
}

// Ends a scan that could not be started, with a message but without holding an error window open.
// The same end reports go out as after a real scan, because a part of the daemon's listeners may
// already have been told that one began. The cancel flag is cleared, so that the next command
// starts afresh.
void QVScanRun::startFailure(uint32_t code) {
    m_ui.m_bContinueScanWindowOpen = false;
    m_ui.m_bIsScanning = false;
    m_bScanCanceled = false;
    m_hooks.onStartFailure(code);
    sendRow(ROW_SCANNING_FINISHED, {});
    checkAndsendScanningEndEventToWebSDK();
    qv::notify::postNotification(QStringLiteral("ACTION_MENUBAR_SCANNING_END"));
    endRun();
}

// Ends the run with an error and opens the error window through the hook. The window flag is set
// before the hook is called, so a change the hook makes to it stands.
void QVScanRun::errorExit(int error, uint32_t deviceError) {
    m_lastError = error;
    m_ui.m_bIsScanning = false;
    m_ui.m_bErrorWindowOpen = true; // status 9 until the error window closes
    m_hooks.onError(error, deviceError);
    endRun();
}

// Unlike errorExit this sets the cancel flag: the next doScan then counts as a continuation and
// keeps the settings, the work folder and the server of this scan.
void QVScanRun::stopWithWindow(int window) {
    QVLOG_NOTICE("the scan stops with window %d.", window);
    m_lastError = window;
    m_ui.m_bIsScanning = false;
    m_bScanCanceled = true;
    m_ui.m_bErrorWindowOpen = true;
    m_hooks.onErrorWindow(window);
    endRun();
}

// Clears what the previous scan left behind. It must run before createScanningSettings and before
// the new id and work folder are set, because it empties all of these. Flags such as
// m_bNotSupportCustSizeErr are reset here alone and so last through the continuations of one scan.
void QVScanRun::resetSessionForFreshRun() {
    m_bNotSupportCustSizeErr = false;
    m_ctl.m_bCombineIMFRFileErr = false;
    m_ctl.m_bLanguagePackageExist = true;
    m_bBasePackageErrorShowed = false;
    m_bLanguagePackageErrorShowed = false;
    m_ctl.m_uiScannedPageCount = 0;
    m_uiScannedPaperCount = 0;
    m_bIsEndMonitorSend = false;
    m_bWaitingForServer = false;
    m_bDoBatchStarting = false;
    m_bNeedSendEndJob = false;
    m_ctl.clearDisableMFDetect();
    // What the scanner's panel decided belongs to the scan it was pressed in.
    m_iScannerStatus = 0;
    m_ui.m_iLCDSaveImage = 0;
    m_bHasMultiFeed = false;
    m_bSaveMultiFeed = false;
    m_ui.m_bStopScanForForceMerge = false;
    m_propState = PropertyRunState{};
    // The server numbers the pages of each scan from 1 again.
    if (device::QVDevCtl* device = m_ctl.activeDevice()) device->SetMonitorFileIndex(0);
    m_ctl.m_bIsCameraDetect = false;
    m_strSettingFilePath.clear();
    m_passwords.clear();
    // The previous run's crop results go; only files inside the work folders are touched.
    for (const QString& path : std::as_const(m_cropInfoPaths))
        if (!cleanCropInfoFiles(path, {m_hooks.workBase}))
            QVLOG_WARN("crop information %s was not cleaned.", qUtf8Printable(path));
    m_cropInfoPaths.clear();
    m_aKeyWords.clear();
    {
        m_ctl.m_dictScanSettings.clear();
        m_ctl.m_strWorkingPath.clear();
        m_ctl.m_strUuidForDBRegist.clear();
    }
    m_ocr->setMonitorLaunched(false);
    resetProgressWindow();
    m_lastQVReturn = 0;
    m_lastDeviceError = 0;
    m_lastError = 0;
}

// Makes the run's settings from the given profile or, when that is missing or empty, from the
// current one. The finished map replaces m_dictScanSettings in one step at the end; on failure
// that map is not touched.
bool QVScanRun::createScanningSettings(const QVariantMap* profile, uint32_t) {
    std::optional<QVariantMap> chosen;
    if (profile && !profile->isEmpty())
        chosen = *profile;
    else
        chosen = m_hooks.profileForScan();
    if (!chosen) {
        QVLOG_ERROR("get profile failed.");
        return false;
    }
    QVariantMap s = runSettingsOfProfile(*chosen);
    const int hw = m_ctl.m_ucHardWareType;
    // Book paper on the overhead scanner: the spread is scanned as book pages, one shot after the
    // other, and the batch goes on until the user ends it.
    m_bBookModeScan = isOverheadGroup(hw) && qv::plist::variantAsInteger(s.value(pkey(kPcPaperType))) == 2;
    // An absent or unreadable paper type gives an empty optional, which is unequal to 2, so book
    // mode needs the value to be there.
    if (m_bBookModeScan) {
        s.insert(pkey(kPcOspreyContinueScanSetting), 1);
        // The camera test below reads this mode, so it applies to book scans as well: after a
        // failed page camera its 0 replaces the 1 set in the line above.
        s.insert(pkey(kPcOspreyContinueScanMode), 1);
        s.insert(pkey(kPcPaperType), 2);
        s.insert(pkey(kPcPageSizeCode), 0);
        s.insert(pkey(kPcContinueScan), 1);
    }
    // A page camera that failed leaves the page-turn detection off: each page needs its button.
    if (qv::plist::variantAsInteger(s.value(pkey(kPcOspreyContinueScanMode))) == 1 && m_ctl.m_bIsCameraDetect)
        s.insert(pkey(kPcOspreyContinueScanSetting), 0);
    if (m_propState.longPageScan && hw != kHwHarrier) {
        s.insert(pkey(kPcPageSizeCode), 0);
        s.insert(pkey(kPcMixedPaperSizeScanWithMultifeed), 1);
    }
    m_ctl.m_dictScanSettings = s;
    return true;
}

// Joins the answers of two windows into one. An answer of 0 leaves the decision to the other: 0
// and 3 give 3, two zeros give 0, and 2 with 3 give 1. Each value is read once, so that a change
// in between cannot mix two states.
int QVScanRun::checkCanContinueScan() const {
    const int continueWindow = m_iContinueWindowAnswer.load();
    const int errorWindow = m_iErrorWindowAnswer.load();
    if (continueWindow == 0) return errorWindow;
    if (errorWindow == 0) return continueWindow;
    return 1; // both open: neither alone decides
}

// Returns -1 for a missing configuration, a missing value and one that is no integer, so callers
// cannot tell these apart from a stored -1.
int QVScanRun::readCommonIntValue(int key) const {
    const QVariant value = m_config ? m_config->commonValue(key) : QVariant();
    const std::optional<qint64> n = qv::plist::variantAsInteger(value);
    return n ? int(*n) : -1;
}

// Collects what the server's settings file needs beyond the profile. The carrier-sheet sizes come
// from m_a3Settings, which doScan fills through makeA3CarrierSheetProperty; writing the file
// before that step would give the server the values of an earlier scan.
SettingsFileContext QVScanRun::settingsFileContext() const {
    SettingsFileContext c;
    c.deviceType = m_ctl.m_ucHardWareType;
    if (m_config) c.deviceSerial = m_config->lastConnectDeviceValue(kDevDeviceSerialNo).toString();
    c.wifi = m_ctl.m_bConnectedOverWifi;
    c.multiPreCorrection = m_ctl.m_iMultiPreCorrection;
    c.bookPreCorrection = m_ctl.m_iBookPreCorrection;
    c.a3ProcessMode = m_a3Settings.processMode;
    c.a3UnitePageSize = m_a3Settings.unitePageSize;
    c.a3SeparatePageSize = m_a3Settings.sepaPageSize;
    const ScanSettingsView s(m_ctl.m_dictScanSettings);
    const int app = s.common(kPcApplicationID);
    // Applications 51 to 99 are looked up among the predefined ones, 200 to 299 and 400 to 450
    // among the extensions. For other numbers the path stays empty.
    if (m_config && app >= 51 && app <= 99)
        c.applicationPath =
            m_config->preDefineAppInfo(app).value(QStringLiteral("Application Location")).toString();
    else if (m_config && ((app >= 200 && app <= 299) || (app >= 400 && app <= 450)))
        c.applicationPath =
            m_config->extensionAppInfo(app).value(QStringLiteral("Application Location")).toString();
    return c;
}

// Needs the work folder and the property list to be in place. The file's path and the passwords
// are kept in members, because the server may be started a second time with them after the image
// confirmation.
bool QVScanRun::writeScanSettingsFile() {
    const QVariantMap root = buildScanSettingsPlist(m_ctl.m_dictScanSettings, m_props, settingsFileContext());
    const QString path = m_ctl.m_strWorkingPath + u'/' + QLatin1String(kScanSettingsFileName);
    m_strSettingFilePath = path;
    m_passwords = scanPasswords(m_ctl.m_dictScanSettings);
    if (!writeSettingsFileAtomically(path, root)) {
        QVLOG_ERROR("write scan setting file failed.");
        return false;
    }
    return true;
}

// Launches the server on a thread of its own, so that the scan's preparation goes on meanwhile. A
// previous launch is waited for first.
void QVScanRun::launchServerAndSendStart() {
    joinStarter();
    const QString settings = m_strSettingFilePath;
    const QVariantMap passwords = m_passwords;
    // The thread works on copies of the path and passwords, as the members may be emptied by the
    // reset of a later scan. Launch and start message share one thread, which keeps them in this
    // order.
    m_starter = std::thread([this, settings, passwords] {
        m_ocr->launchOCRProcessWithArgument(QStringLiteral("0"));
        m_ocr->sendScanStartToOCRProcess(settings, passwords);
    });
}

// Starts a new server for the pages the user has confirmed and sends it the same settings as the
// first. Returns true only if this call launched it; a launch already under way, a server already
// running and a failed launch give false.
bool QVScanRun::launchOCRProcessAfterImgConfirm() {
    bool idle = false;
    // The exchange lets one caller in at a time: a second call during the wait or the launch finds
    // the flag set and leaves. The flag is cleared at the one exit below.
    if (!m_bConfirmLaunchRunning.compare_exchange_strong(idle, true)) {
        QVLOG_WARN("the image monitor is being launched already after the confirmation.");
        return false;
    }
    bool launched = false;
    // The server that cut the pages has ended its job with the crop report and takes no more pages;
    // it may still be leaving. The register name is the new server's once it has gone.
    if (m_ocr->isServerAlive() && m_ocr->getMonitorID() == m_cropReportServer.load() &&
        !waitForServerQuit(true))
        QVLOG_ERROR("the image monitor [%d] of the scan does not leave; the confirmed pages go to a new one "
                    "all the same.",
                    int(m_ocr->getMonitorID()));
    // The process number tells the two servers apart. A live server other than the one that sent
    // the crop report is the new one and is kept; if the old one is still alive after the wait, a
    // new one is launched beside it.
    if (m_ocr->isServerAlive() && m_ocr->getMonitorID() != m_cropReportServer.load()) {
        QVLOG_WARN("the image monitor runs already: it is not launched a second time.");
    } else if (m_ocr->launchOCRProcessWithArgument(QStringLiteral("6"))) {
        m_ocr->sendScanStartToOCRProcess(m_strSettingFilePath, m_passwords);
        launched = true;
    }
    m_bConfirmLaunchRunning = false;
    return launched;
}

// Waits for the server to leave and, once serverQuitBound has passed, asks it to. With
// waitForTheAsked it then waits up to five seconds more; without, it returns false right after
// asking. True means that the server has gone.
bool QVScanRun::waitForServerQuit(bool waitForTheAsked) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kPoll = std::chrono::milliseconds(50);
    const auto waitUntil = [this, kPoll](Clock::time_point deadline) {
        // The loop looks every 50 milliseconds but logs about once a second, by moving this time
        // on with each message.
        auto nextLog = Clock::now();
        while (m_ocr->isServerAlive() && Clock::now() < deadline) {
            if (Clock::now() >= nextLog) {
                QVLOG_NOTICE("wait image process[%d] quit.", int(m_ocr->getMonitorID()));
                nextLog += std::chrono::seconds(1);
            }
            // Never sleeps past the deadline: with 20 milliseconds left it sleeps 20 and not 50.
            // If the deadline passes between the test and this line, the negative duration returns
            // at once.
            std::this_thread::sleep_for(std::min<Clock::duration>(kPoll, deadline - Clock::now()));
        }
        return !m_ocr->isServerAlive();
    };
    if (waitUntil(Clock::now() + m_hooks.serverQuitBound)) return true;
    QVLOG_WARN("image process[%d] did not quit; asked to leave.", int(m_ocr->getMonitorID()));
    m_ocr->terminateServer();
    return waitForTheAsked && waitUntil(Clock::now() + std::chrono::seconds(5));
}

// Tells whether a document type needs the language check at all, and notes a missing language in
// m_bLanguagePackageExist on the way. It sets that flag to false but not back to true, so one
// missing language counts for all types checked together. The value 9999 needs no check, and for
// types 1 and 2 the value 99 needs the base package alone.
bool QVScanRun::checkLanguageOfType(int type) {
    const ScanSettingsView s(m_ctl.m_dictScanSettings);
    if (type < 1 || type > 3) return false;
    int language = s.value(type, kPfPaperLagOcr);
    if (language == 9999) return false;
    if (type == 3) {
        static const int receipt[16] = {10, 10, 12, 2, 12, 11, 13, 16, 10, 4, 14, 3, 10, 10, 1, 15};
        if (language < 1001 || language > 1016) return true;
        // The codes 1001 to 1016 are turned into the indexes 0 to 15: 1001 gives 10, and 1004
        // takes index 3 and gives 2. The range test above keeps the index inside the table.
        language = receipt[language - 1001];
    } else if (language == 99) {
        return true;
    }
    if (!m_hooks.languageInstalled(language)) m_ctl.m_bLanguagePackageExist = false;
    return true;
}

bool QVScanRun::isNessesaryCheckLangPackage() {
    const int docType = ScanSettingsView(m_ctl.m_dictScanSettings).docType();
    if (docType != 0) return checkLanguageOfType(docType);
    bool any = false;
    // The call stands left of the || so that it runs for each of the three types. The other way
    // round, the first true would skip the rest and a language missing for a later type would go
    // unnoticed.
    for (int t = 1; t <= 3; ++t)
        any = checkLanguageOfType(t) || any;
    return any;
}

// Starts a new scan or goes on with a paused one. The order matters: the refusals come before any
// state is changed, the settings before the job, the properties before the settings file, and the
// page loop last. Each early exit goes through endRun, directly or by startFailure, errorExit or
// stopWithWindow.
void QVScanRun::doScan(uint32_t scanType, bool isContinue, const QVariantMap* profile) {
    // The cancel flag and not isContinue decides this. It is set by stopWithWindow, doScanFinish
    // and cancelScan, and a paused scan skips the reset, the new id and the job start.
    const bool fresh = !m_bScanCanceled;
    device::QVDevCtl* device = m_ctl.activeDevice();
    if (!device) {
        QVLOG_WARN("Can not do scan because no scanner is connected.");
        endRun();
        return;
    }
    if (fresh && m_hooks.converterRunning()) {
        QVLOG_WARN("Can not do scan because QvhConverter is launched.");
        endRun();
        return;
    }
    if (fresh && m_ui.m_siSettingWindowStatus == 2) {
        QVLOG_WARN("Can not do scan because Preference Window is opened.");
        endRun();
        return;
    }
    if (fresh) {
        m_ui.updateMonitorStatus();
        if (m_ui.m_MonitorStatus != 0) {
            QVLOG_WARN("Can not do scan because the daemon is busy (status %u).",
                       m_ui.m_MonitorStatus.load());
            endRun();
            return;
        }
    } else {
        // The window that paused the scan has been answered. Its flags go before the status is
        // updated below.
        m_ui.m_bErrorWindowOpen = false;
        m_ui.m_bContinueScanWindowOpen = false;
    }
    // Kept so that runDevice can tell later whether the scanner is still the same object; job
    // commands at the end of the scan are not sent to a replaced one.
    m_device = device;
    // Set only after the refusals above, since their way out, endRun, does not clear it.
    m_ui.m_bIsScanning = true;
    setScanRunning(true);
    m_ui.updateMonitorStatus();

    if (fresh) {
        // An error window left open belongs to a scan that has ended: the new scan closes it, so that
        // the window neither waits for nor takes the new scan's end.
        if (m_pErrMsgWnd && m_pErrMsgWnd->isWindowOpenning()) {
            QVLOG_NOTICE("the error window of the ended scan closes for the new one.");
            m_pErrMsgWnd->closeWindow();
        }
        resetSessionForFreshRun();
        sendRow(kRowDeviceScanToWizard, {});
        if (!createScanningSettings(profile, scanType)) {
            QVLOG_ERROR("failed to create settings for scan.");
            startFailure(kRunFailure);
            return;
        }
        if (m_hooks.homeRunning())
            sendRow(kRowDeviceScanToHome, {{QStringLiteral("DeviceType"), int(m_ctl.m_ucHardWareType)},
                                           {QStringLiteral("ShowMainWindow"), 0}});
        qv::notify::postNotification(QStringLiteral("ACTION_MENUBAR_DEVICE_SCAN"));
        sendRow(ROW_SCANNING_INFO, {{QStringLiteral("ScanningInfo"), 1}});
    }
    const int hw = m_ctl.m_ucHardWareType;
    const ScanSettingsView settings(m_ctl.m_dictScanSettings);
    // A limit for this one model: 100 profiles still pass, 101 stop the scan.
    if (fresh && hw == kHwHarrier && m_config && m_config->profiles().size() > 100) {
        errorExit(kErrProfileCount, 0);
        return;
    }
    if (isNeedCheckSaveFolder(settings.map(), m_config)) {
        // Destination 1 stores into the shared folder, so that one is tested instead of the save
        // folder.
        const QString folder = settings.common(kPcDestination) == 1
                                   ? settings.commonValue(kPcSharedFolder).toString()
                                   : settings.commonValue(kPcSaveFolder).toString();
        if (checkSaveFolder(folder) != 0) {
            // A continued scan keeps its page count, as its earlier pages are still in hand.
            if (!isContinue) m_ctl.m_uiScannedPageCount = 0;
            errorExit(kErrSaveFolder, 0);
            return;
        }
    }

    // Job start.
    if (fresh && (isJobGroup(hw) || isCurlewGroup(hw))) {
        // Set before the command is sent, so that finishScan knows a job start was tried. A
        // continued scan does not come here: it goes on within the job the fresh one opened, and
        // finishScan ends it.
        m_bDoBatchStarting = true;
        if (isJobGroup(hw)) m_bNeedSendEndJob = true;
        const uint32_t result = lockedBatch(device, true);
        if (const int error = jobStartError(result)) {
            // The device's own code goes along only with the refused start; the other errors are
            // shown without one.
            errorExit(error, error == kErrJobStartRefused ? result : 0);
            return;
        }
    }

    m_lastScanType = scanType;
    m_lastQVReturn = 0;
    m_lastDeviceError = 0;
    if (!device->DeviceOpened()) {
        errorExit(kErrNotConnected, 0);
        return;
    }
    m_ctl.m_bScanOrProcessing = true;
    // The carrier-sheet settings first: the scanner's properties, the page loop and the server's
    // settings file all follow what the unite configuration keeps of them.
    device::QV_A3_PAGE_SIZE_PROPERTY a3Property;
    if (const int32_t a3rc = makeA3CarrierSheetProperty(getUseA3CarrierSheetSettings(settings.map()),
                                                        &a3Property, &m_a3Settings);
        a3rc != 0) {
        QVLOG_ERROR("the carrier-sheet settings could not be kept (%d); the defaults are used.", a3rc);
        MsgAlert(QStringLiteral("Open configuration failed!"), QStringLiteral("General Error Occured!"),
                 a3rc);
    }
    m_ctl.setA3PageSizeProperty(a3Property);
    PropertyInputs in;
    in.hardwareType = hw;
    in.continuation = !fresh;
    in.needOpenMultiFeedWindow = m_ui.m_bNeedOpenMultiFeedWindow;
    in.bookMode = m_bBookModeScan;
    in.cameraDetected = m_ctl.m_bIsCameraDetect;
    if (makePropertyArray(settings.map(), in, &m_propState, &m_props, &m_propCount) != 0) {
        QVLOG_ERROR("Failed to collect properties for scanning! General Error!");
        startFailure(kPropertyListFailure);
        return;
    }
    // The crop process reads its settings from the properties the scanner gets.
    CropSettingsInputs crop;
    crop.hardwareType = hw;
    crop.languagePackageErrorShown = m_bBasePackageErrorShowed || m_bLanguagePackageErrorShowed;
    crop.bookModeScan = m_bBookModeScan;
    // Built from the property list made above, so both the scanner and the cropping work with the
    // same values. A change to m_props after this line would not reach the crop settings.
    m_cropSettings = setScanningSettingsForQVCrop(m_props, m_propCount, settings.map(), crop);
    // The overhead scanner's continuous scan and the timer scan's interval come from them.
    m_ctl.m_iContinueScanSetting = m_cropSettings.iContinueScanSetting;
    m_ctl.m_iContinue4Finch = m_cropSettings.iContinue4Finch;
    m_ctl.m_iContinueScanTime = m_cropSettings.iContinueScanTime;
    m_ctl.m_iStartScanTime = m_cropSettings.iStartScanTime;

    if (fresh) {
        // One id names the scan in its messages to the registration engine and in the engine's
        // answers, from here through all continuations.
        m_ctl.m_strUuidForDBRegist = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        m_ctl.m_sentContentIDs.clear();
        // This count belongs to the new id. Left over from before, it would spoil the comparison
        // in checkDBRegist: 2 old and 3 new messages make 5, and 3 kept ones would no longer look
        // like the whole scan.
        m_ctl.m_uiScanMessagesSent = 0;
        m_ctl.m_bLastContentSend = false;
        const QString work = makeWorkFolder(m_hooks.workBase);
        if (work.isEmpty()) {
            QVLOG_ERROR("failed to send profile settings for to image process.");
            startFailure(kRunFailure);
            return;
        }
        m_ctl.m_strWorkingPath = work;
        if (!writeScanSettingsFile()) {
            errorExit(kErrSettingsFile, 0);
            return;
        }
        QVLOG_NOTICE("the scan's settings are written; the image monitor is being started.");
        // The server starts up while the rest of the checks run. If one of them stops the scan,
        // finishScan still tells the server the end.
        launchServerAndSendStart();
    }

    if (m_propState.customSizeState != 0) {
        const device::QV_PROP* multiFeed = findProperty(m_props, 8);
        if (multiFeed && multiFeed->value.get<uint16_t>() != 0) {
            // With multi-feed detection on, the window is a caution shown once a scan: it leaves
            // the run paused, and the continuation finds this flag set and passes. Without
            // detection there is no such way past, and each try ends at the other window.
            if (!m_bNotSupportCustSizeErr) {
                m_bNotSupportCustSizeErr = true;
                stopWithWindow(kWndCustomSizeCaution);
                return;
            }
        } else {
            stopWithWindow(kWndCustomSizeOutOfRange);
            return;
        }
    }
    if (device->WriteProps(m_props.data(), m_propCount) != 0) {
        QVLOG_ERROR("Failed to write properties to scanner! General Error!");
        startFailure(kRunFailure);
        return;
    }
    m_nowScanType = scanType;
    openScanWindow();
    showProgressWindow();
    const device::QV_PROP* page = findProperty(m_props, 4);
    const device::QV_PROP* dpi = findProperty(m_props, 2);
    if (page && dpi && page->value.get<uint16_t>() == kPageLong && dpi->value.get<uint16_t>() == 600 &&
        hw != kHwHarrier) {
        stopWithWindow(kWndLongPage600);
        // Pages from an earlier pass are still in hand, so the user is asked how to go on with
        // them as well.
        if (m_ctl.m_uiScannedPageCount > 0) m_hooks.onErrorWindow(kWndContinue);
        return;
    }
    // The call also records a missing language in m_bLanguagePackageExist, which is read further
    // down, so it must come first. A continued scan skips the block; otherwise going on after the
    // window would open the same window again.
    if (fresh && isNessesaryCheckLangPackage()) {
        if (!m_hooks.languageInstalled(-1)) {
            m_bBasePackageErrorShowed = true;
            stopWithWindow(kWndBasePackage);
            return;
        }
        if (!m_ctl.m_bLanguagePackageExist) {
            m_bLanguagePackageErrorShowed = true;
            stopWithWindow(kWndLanguagePackage);
            return;
        }
    }
    // Cleared now that all stops are past, since from here on a set flag means that this pass is
    // being cancelled, which is how scanComplete reads it.
    m_bScanCanceled = false;
    m_bIsNeedShowUserCancel = true;
    m_bContinueScan = isContinue;
    // The last step on purpose of order: once it succeeds, page events arrive from the page-loop
    // thread and use the settings, the server object and the windows prepared above.
    if (device->Start() != 0) {
        startFailure(kRunFailure);
        return;
    }
    QVLOG_NOTICE("the scanner's page loop has started.");
}

// ---- page events (page-loop thread)

void QVScanRun::sendImgInfoToMonitor(const device::QV_IMAGE_PROCESS_PARAMS& page) {
    const int csMode = m_ctl.profileCommonKeyValue(12).value_or(0);
    // The sheet count stays as it is while the controller's answer is 1 and for a united image
    // when the value read above is 1; in the other cases each call adds one sheet.
    if (m_ctl.checkCanContinueScan() != 1 && !(page.uniteImage && csMode == 1)) ++m_uiScannedPaperCount;
    SendNotificationQueueToMonitor(int(fourCharCode("ussc")), 2);
    if (!mainQueueAsync([this, alive = std::weak_ptr<int>(m_alive)] {
            if (alive.lock()) onSheetCounted();
        }))
        QVLOG_WARN("the progress window's sheet count could not be queued.");
    m_ocr->sendScanPageInfoToQvhImgMonitor(page, m_ctl.m_ucHardWareType);
    // The option block belongs to this function, which frees it after the page was sent. It must
    // come from malloc or be null, and the caller must not use it after the call.
    std::free(page.option);
}

void QVScanRun::occurScanError(uint32_t code) {
    // The first error is kept, because later ones are often its consequences. The notification
    // goes out for each of them.
    if (m_lastQVReturn.load() == 0) {
        m_lastQVReturn = code;
        m_lastDeviceError = code;
    }
    SendNotificationQueueToMonitor(int(fourCharCode("soer")), 2);
}

void QVScanRun::scanComplete(bool isLastPage) {
    if (!isLastPage) return;
    QVLOG_NOTICE("the scanner has delivered the scan's last page.");
    // The block may run after this run has gone (daemon quit): it then does nothing.
    const std::weak_ptr<int> alive = m_alive;
    if (!mainQueueAsync([this, alive] {
            // The server finishes the pages in hand and reports; its report ends the scan. A page
            // loop that also reported an error ends through that error's handling.
            if (!alive.lock() || m_lastQVReturn.load() != 0) return;
            // A pass the user cancelled (not a timed scan's pause) asks what becomes of it.
            const bool timed = m_ctl.isTimerScan();
            // In an ordinary scan the cancel flag alone leads to the cancel handling. A timed scan
            // also needs stop flag 3; with another value the stop is its pause, and the pages are
            // finished as usual.
            if (m_bScanCanceled && (!timed || m_ctl.m_iTimerScanStopFlag == 3))
                doScanCancel();
            else
                waitImageProcessComplete(3);
        }))
        QVLOG_ERROR("the end of the scan could not be queued.");
}

uint32_t QVScanRun::imageServerFileIndex() {
    return uint32_t(m_ocr->getFileIndexForMultiFeed());
}

// Gathers the state that needContinueScanWindow judges. A carrier-sheet half counts only on the
// mobile models and only with the values 1 and 2, and such a half also keeps the thumbnail step
// below from running.
bool QVScanRun::isNeedOpenContinueScanWindow() const {
    ContinueWindowInputs in;
    in.hardwareType = m_ctl.m_ucHardWareType;
    in.continueScan = int(m_ctl.profileCommonKeyValue(kPcContinueScan).value_or(0));
    in.timerScan = m_ctl.isTimerScan();
    in.timerScanStopFlag = m_ctl.m_iTimerScanStopFlag;
    const uint8_t half = m_ctl.a3ScanFinishFlag();
    in.finchA3Half = isMobileGroup(in.hardwareType) && (half == 1 || half == 2);
    // A mobile model's card scanned by turning it over: the server's preview file says which
    // side it showed last.
    if (isMobileGroup(in.hardwareType) && !in.finchA3Half && in.continueScan != 1)
        m_ctl.setThumbNailAndPageCountAfterScanComplete(39);
    in.forceDoubleFace = m_ctl.isForceDoubleFace();
    in.waitBackFace = m_ctl.isNeedWaitScanBackFace();
    return needContinueScanWindow(in);
}

// Ends a pass of the page loop. If the server was already told the end, only the flag and the
// window are cleared; if a panel model still feeds, nothing ends yet; otherwise either the server
// is told the end or the continue-scan window opens.
void QVScanRun::doScanFinish() {
    m_bScanCanceled = false;
    // The no-device feed reports every sheet as the last page; the image monitor hears of the end
    // once a run, as the finish notifications coalesce.
    if (m_bIsEndMonitorSend) {
        m_ui.m_bIsScanning = false;
        closeScanWindow();
        return;
    }
    const int hw = m_ctl.m_ucHardWareType;
    // The scanning flag stays set on this way out, as the pass is not over.
    const device::QVDevCtl* device = m_ctl.activeDevice();
    // A panel model still feeding finishes through its own page loop.
    if (device && device->Scanning() && (hw == kHwHarrier || hw == kHwFalcon || hw == kHwCondor)) return;
    m_ui.m_bIsScanning = false;
    closeScanWindow();
    // A decision made at the scanner's panel replaces the window, unless the scan was stopped for
    // a forced merge, where the window opens all the same.
    if (!isNeedOpenContinueScanWindow() || (m_iScannerStatus != 0 && !m_ui.m_bStopScanForForceMerge)) {
        sendEndInfoToMonitor(false);
        return;
    }
    // The pass is over and the profile asks for more sheets: the continue-scan window decides.
    QVLOG_NOTICE("the scan pass is over; the continue-scan window opens.");
    // Marks the scan as paused, so that the doScan after the window's answer adds to this scan
    // instead of starting a new one.
    m_bScanCanceled = true;
    m_ctl.flushScanPapeNumber();
    m_hooks.onErrorWindow(kWndContinue);
}

// Cancels in the way the state asks for. With the continue-scan window open no page loop runs, and
// the cancel is handled on the main thread; during a scan the scanner is stopped and its code
// returned; otherwise nothing happens and the result is 0.
int64_t QVScanRun::cancelScan() {
    m_ui.updateMonitorStatus();
    if (m_pContinueScanMsgWnd && m_pContinueScanMsgWnd->isWindowOpenning()) {
        const std::weak_ptr<int> alive = m_alive;
        if (!mainQueueAsync([this, alive] {
                if (alive.lock()) doScanCancel();
            }))
            QVLOG_ERROR("the cancel of the scan could not be queued.");
        return 0;
    }
    if (device::QVDevCtl* device = runDevice(); m_ui.m_MonitorStatus == 7 && device) {
        // Set before the scanner is stopped: the stop can bring the last page at once, and
        // scanComplete then has to find the flag.
        m_bScanCanceled = true;
        return device->StopScan();
    }
    return 0;
}

// Tells the server that no more pages come, with 1 for a cancelled scan and 0 for a finished one.
// The flag keeps finishScan from sending the end a second time, and it lets reports of the
// registration engine through after the scan itself has stopped.
void QVScanRun::sendEndInfoToMonitor(bool cancelled) {
    m_bIsEndMonitorSend = true;
    m_ocr->sendScanFinishToOCRProcess(cancelled ? 1 : 0);
    if (!mainQueueAsync([this, alive = std::weak_ptr<int>(m_alive)] {
            if (alive.lock()) markProgressScanComplete();
        }))
        QVLOG_WARN("the progress window's end of the scan could not be queued.");
}

void QVScanRun::sendSkipScanBackFaceToMonitor() {
    sendRow(kRowSkipBackFace, {{QStringLiteral("EventClass"), QStringLiteral("smec")},
                               {QStringLiteral("EventID"), QStringLiteral("smbs")}});
}

void QVScanRun::sentJobEndCommandForFinch() {
    device::QVDevCtl* device = m_ctl.activeDevice();
    if (!device || !isMobileGroup(device->HardwareType()) || !device->DeviceOpened()) return;
    // Unlike lockedBatch, the command is left out when the lock cannot be had; a busy scanner gets
    // a log entry and no job end.
    if (!device->LockDeviceForCall()) {
        QVLOG_WARN("the mobile scanner's job end: the scanner is busy.");
        return;
    }
    const uint32_t rc = device->JobEnd();
    device->UnlockDeviceForCall();
    if (rc != 0) QVLOG_WARN("the mobile scanner's job end failed: 0x%x.", rc);
}

bool QVScanRun::isNeedSendEventToWebSDK() const {
    // Application numbers outside 200 to 299 answer no, as does a missing configuration. The rest
    // is decided by the application's bundle name.
    const int app = ScanSettingsView(m_ctl.m_dictScanSettings).common(kPcApplicationID);
    if (!m_config || app < 200 || app > 299) return false;
    return scan::isNeedSendEventToWebSDK(
        app, m_config->extensionAppInfo(app).value(QLatin1String(qv::config::extapp::kBundle)).toString());
}

void QVScanRun::checkAndsendScanningEndEventToWebSDK() {
    if (!isNeedSendEventToWebSDK()) return;
    sendScanningEndEventToWebSDK(m_hooks.webServicePid ? m_hooks.webServicePid() : webServiceProcessID());
}

// ---- reports from the bus

void QVScanRun::onServerEvent(const QString& name, const QVariantMap& message) {
    // Names the message key under which each event carries its archive. PasswordType has none and
    // is answered before the lookup. An unknown event ends silently, and one whose archive cannot
    // be read is logged and dropped without touching the scan.
    static const std::map<QString, QString> archiveKeys = {
        {QStringLiteral("ScanPapers"), QStringLiteral("spck")},
        {QStringLiteral("PreviewPath"), QStringLiteral("smpr")},
        {QStringLiteral("PageProcEnd"), QStringLiteral("smpe")},
        {QStringLiteral("CropInfos"), QStringLiteral("smcp")},
        {QStringLiteral("ScanStatusUpdate"), QStringLiteral("smsu")}};
    if (name == QLatin1String("PasswordType")) {
        QVLOG_NOTICE("the image monitor asks for a PDF password.");
        return;
    }
    const auto k = archiveKeys.find(name);
    if (k == archiveKeys.end()) return;
    const QVariant data = message.value(k->second);
    // The type is tested because QVariant would quietly turn other values, such as a string, into
    // bytes.
    const std::optional<QVariantMap> archive =
        data.typeId() == QMetaType::QByteArray
            ? qv::plist::unarchiveRecord(data.toByteArray(), serverArchiveTypes())
            : std::nullopt;
    if (!archive) {
        QVLOG_ERROR("ignored a %s event whose archive could not be read.", qUtf8Printable(name));
        return;
    }
    const QVariantMap& a = *archive;
    if (name == QLatin1String("ScanPapers")) {
        const QVariant status = a.value(QStringLiteral("ENDSTATUS"));
        const QVariant path = a.value(QStringLiteral("PAGERESULTPATH"));
        const QVariant last = a.value(QStringLiteral("LASTPAGE"));
        const QVariant count = a.value(QStringLiteral("SENDCONTENTCOUNT"));
        // The server names the count and the last-page flag only where they matter (the closing
        // report and errors): absent, they read as 0 and false.
        if (!qv::plist::variantIsNumber(status) || (path.isValid() && path.typeId() != QMetaType::QString) ||
            (last.isValid() && !qv::plist::variantAsBool(last)) ||
            (count.isValid() && !qv::plist::variantIsInteger(count))) {
            QVLOG_ERROR("ignored a ScanPapers event with missing or mistyped keys.");
            return;
        }
        const int endStatus = int(status.toDouble());
        // The check above has refused a flag that does not read as a boolean, so the optional
        // holds a value whenever the flag is present.
        const bool isLast = last.isValid() && *qv::plist::variantAsBool(last);
        const QString file = path.toString();
        if (!file.isEmpty() && !QFileInfo(file).isFile()) {
            QVLOG_ERROR("ignored a ScanPapers event naming a missing file.");
            return;
        }
        m_ctl.m_iContentSendCount = count.toInt();
        QVLOG_DEBUG("content errCode:%d strContentFile:%s isLastPage:%d", endStatus, qUtf8Printable(file),
                    int(isLast));
        // The keywords go into the PDF files before the content is handed to the registration
        // engine, which takes over the files as they are then.
        if (!file.isEmpty()) addKeyWordsToContent(file);
        if (isLast) {
            QVLOG_NOTICE("Received last page info from image monitor.");
            sendRow(ROW_SCANNING_END, {});
            // A result of 0 means the content was handed on, and the watch over the engine begins.
            // A last report that counts no contents starts no watch.
            if (m_ui.sendScanFileToDBResident(file, count.toInt(), true) == 0 && count.toInt() > 0)
                startCheckDBRegistIsRunning();
        } else if (!file.isEmpty()) {
            if (m_ui.sendScanFileToDBResident(file, count.toInt(), false) == 0) startCheckDBRegistIsRunning();
        }
        if (isLast || endStatus != 0) m_ocr->setOCRProcessThreadActive(false);
        // The error is shown first and the scan then finished as cancelled, so its window belongs
        // to a scan that is still known.
        if (endStatus != 0) {
            doWithImageProcessError(endStatus);
            m_ctl.finishScan(1, false, false);
        }
    } else if (name == QLatin1String("PageProcEnd")) {
        if (!qv::plist::variantIsInteger(a.value(QStringLiteral("FILEINDEX")))) {
            QVLOG_ERROR("ignored a PageProcEnd event without FILEINDEX.");
            return;
        }
        // The page loops wait for the server to have processed every page they handed on.
        if (device::QVDevCtl* device = m_ctl.activeDevice())
            device->SetMonitorFileIndex(uint32_t(a.value(QStringLiteral("FILEINDEX")).toLongLong()));
        m_ui.m_iDoA3AutoMerge = a.value(QStringLiteral("A3AUTOMERGERESULT")).toInt();
        m_ui.m_bManualMerge = a.value(QStringLiteral("ISMANUALMERGE")).toBool();
        const int hw = m_ctl.m_ucHardWareType;
        if (isMobileGroup(hw) && !a.value(QStringLiteral("PAPERCOUNTDONTADD")).toBool())
            sendRow(ROW_SCANNING_SHEETS, {{QStringLiteral("Sheets"), int(m_uiScannedPaperCount.load())}});
    } else if (name == QLatin1String("PreviewPath")) {
        // The server has finished the pages in hand, as asked when the page loop stopped.
        if (!m_ctl.m_bScanOrProcessing) {
            QVLOG_WARN("ignored a preview report: no scan is running.");
            return;
        }
        doAfterImageProcessComplete(a.value(QStringLiteral("ALLWHITE")).toBool(),
                                    a.value(QStringLiteral("MULTICROPOVER")).toBool());
    } else if (name == QLatin1String("ScanStatusUpdate")) {
        if (m_ctl.m_bScanOrProcessing) onScanStatus(a);
    } else if (name == QLatin1String("CropInfos")) {
        // The server's last message: its job is over.
        m_cropReportServer = m_ocr->getMonitorID();
        m_ocr->setOCRProcessThreadActive(false);
        QStringList crops;
        // Entries that are no strings or whose crop file cannot be read are dropped, so the crop
        // window gets a list of files that could be read when they were reported. The list may end
        // up empty.
        for (const QVariant& v : a.value(QStringLiteral("CROPINFO")).toList())
            if (v.typeId() == QMetaType::QString && CropInfoPlist::read(v.toString())) crops << v.toString();
        m_cropInfoPaths = sortCropInfoPaths(crops);
        const int64_t status = a.value(QStringLiteral("ENDSTATUS")).toLongLong();
        // The server's end status is one of its own codes: the window shows its message number.
        if (status != 0) doWithImageProcessError(status);
        QVLOG_NOTICE("crop results of %d sheets received.", int(m_cropInfoPaths.size()));
        // Only the overhead scanner's pages are cut and checked after the scan.
        if (status == 0 && !m_cropInfoPaths.isEmpty() && isOverheadGroup(m_ctl.m_ucHardWareType))
            openCropWnd();
    }
}

// Takes over the results of the image-confirmation program: its return code and whether pages were
// modified. The program gets a reply with REPLY_CODE 1 only if its archive could be read; a wrong
// sender or a missing or unreadable archive gets an empty reply and changes nothing.
QVariantMap QVScanRun::onImageConfirmQuitEvent(const qv::appevents::Event& e) {
    // Only the program this run started reports its results.
    if (e.senderPid <= 0 || qint64(e.senderPid) != imageConfirmProcess()) {
        QVLOG_ERROR("ignored an image-confirmation result from process %d.", int(e.senderPid));
        return {};
    }
    const QVariant data = e.parameters.value(QStringLiteral("QVPa"));
    if (!data.isValid()) {
        QVLOG_WARN("descriptor is nil.");
        return {};
    }
    const std::optional<QVariantMap> root =
        qv::plist::unarchiveRecord(data.toByteArray(), {QStringLiteral("NSDictionary")});
    if (!root) {
        QVLOG_WARN("unCodeDesc is nil.");
        return {};
    }
    const QVariantMap results = root->value(QStringLiteral("EncodeKey")).toMap();
    setCropErrorCode(results.value(QStringLiteral("RtnCode")).toLongLong());
    setCropModifiedStatus(results.value(QStringLiteral("Modified")).toInt());
    return {{QStringLiteral("QVPa"),
             qv::plist::archiveRecord(
                 QStringLiteral("NSDictionary"),
                 {{QStringLiteral("EncodeKey"), QVariantMap{{QStringLiteral("REPLY_CODE"), 1}}}})}};
}

device::QVDevCtl* QVScanRun::runDevice() const {
    // A scanner released and opened again (a sleep, an unplug) has a new device object: the one
    // the scan started with is gone.
    return m_device && m_device == m_ctl.activeDevice() ? m_device : nullptr;
}

void QVScanRun::endOverheadBatch() {
    device::QVDevCtl* device = runDevice();
    if (device && device->DeviceOpened()) lockedBatch(device, false);
    // Keeps finishScan from sending a second end to a model of the job group.
    m_bNeedSendEndJob = false;
}

// Translates the engine's error numbers into the daemon's: 47 becomes 12314 and 300 becomes 16389.
// A number without an entry, such as 5, becomes 114.
int registerErrorCode(int engineCode) {
    static constexpr std::pair<int, int> kCodes[] = {{2, 806},     {6, 12307},   {47, 12314},
                                                     {300, 16389}, {301, 16390}, {302, 16391},
                                                     {303, 16392}, {304, 16393}, {305, 16394}};
    for (const auto& [engine, daemon] : kCodes)
        if (engine == engineCode) return daemon;
    return 114;
}

// Three filters come first: the sender must be the registration engine, a scan must be in progress
// or its end already sent, and a scan id, if the message has one, must be the current one. A
// message without an id is accepted.
void QVScanRun::onRegisterEvent(const QString& name, const QVariantMap& message) {
    if (message.value(QLatin1String(SRC_NAME)).toString() !=
        QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE)) {
        QVLOG_ERROR("ignored %s from %s.", qUtf8Printable(name),
                    qUtf8Printable(message.value(QLatin1String(SRC_NAME)).toString()));
        return;
    }
    if (!m_ctl.m_bScanOrProcessing && !m_bIsEndMonitorSend) {
        QVLOG_WARN("ignored %s: no scan is being registered.", qUtf8Printable(name));
        return;
    }
    // The engine also registers again what an earlier scan left; its reports of that scan are not
    // this one's.
    if (const QVariant id = message.value(QStringLiteral("ScanID"));
        id.isValid() && id.toString() != m_ctl.getUuidForDBRegist()) {
        QVLOG_WARN("ignored %s of scan %s: not the scan being registered.", qUtf8Printable(name),
                   qUtf8Printable(id.toString()));
        return;
    }
    if (name == QLatin1String("SCAN_REGISTER_CHECK_RE")) {
        onStoredAnswer(message);
    } else if (name == QLatin1String("SCAN_REGISTER_FINISHED")) {
        // A code other than 0 concerns the launch of the application and is only logged. The scan
        // counts as stored and finishes as a success.
        const int code = message.value(QStringLiteral("ERROR_CODE")).toInt();
        QVLOG_NOTICE("the registration engine has finished the scan.");
        if (code != 0)
            QVLOG_ERROR("%s", code == 34   ? "LaunchAppError_NoResultFile"
                              : code == 38 ? "LanchAppError_AppNotExitNew"
                                           : "LaunchAppError_Other");
        // The progress window shows the work done before it closes and the scan finishes.
        updateWaitCombineImageWindowBeforeFinish([this, message] {
            // Done before finishScan, while the settings of this scan are still the current ones;
            // a kept button press may start the next scan soon after.
            keepProfileChanges(message);
            m_ctl.finishScan(0, true, true);
        });
    } else if (name == QLatin1String("SCAN_REGISTER_ERROR")) {
        doWithDBRegistError(message.value(QStringLiteral("ERROR_CODE")).toInt(), message);
    } else if (name == QLatin1String("CANCEL_SCAN_FINISHED") ||
               name == QLatin1String("SCAN_REGISTER_ERROR_FINISHED")) {
        m_ctl.finishScan(1, false, false);
    }
}

// Writes back to the configuration what the scan or the application changed in the profile. The
// launch time is noted only for an application that was launched, and a message without
// QMCLOSEINFO passes an empty map on.
void QVScanRun::keepProfileChanges(const QVariantMap& message) {
    if (!m_config) return;
    const ScanSettingsView s(m_ctl.m_dictScanSettings);
    const int app = s.common(kPcApplicationID);
    const QString profileId = s.commonValue(kPcProfileID).toString();
    saveExtAppSettingToProfile(*m_config, app, profileId);
    updateQMProfileSettings(*m_config, message.value(QStringLiteral("QMCLOSEINFO")).toMap());
    if (isAPPLaunched(app)) {
        QMSettingLaunchRecords settingsFile;
        setAppLaunchedTime(*m_config, app, m_hooks.launchRecords ? *m_hooks.launchRecords : settingsFile);
    }
}

// Closes the scan: ends the job, resets the flags, sees the server off, closes the windows and
// tells the listeners. A cancelled value of 0 stands for a normal end; the other two arguments are
// not used here. It can block while it waits for the launch thread and the server.
void QVScanRun::finishScan(int cancelled, bool, bool) {
    if (m_bFinishing) return;
    // A second call during the waits below returns at once. onServerQuit and onRegisterQuit read
    // the flag too, so the expected end of the server is not taken for a crash.
    m_bFinishing = true;
    endCheckDBRegistIsRunning();
    m_ui.m_bIsScanning = false;
    m_ui.m_bErrorWindowOpen = false;
    m_bScanCanceled = false;
    // Called at two places but effective once, because it clears m_bDoBatchStarting on its first
    // run. The command is sent only if the scanner is still the object the scan began with and is
    // open.
    auto endJob = [this] {
        if (!m_bDoBatchStarting) return;
        m_bDoBatchStarting = false;
        const int hw = m_ctl.m_ucHardWareType;
        device::QVDevCtl* device = runDevice();
        if (device && device->DeviceOpened() && (isCurlewGroup(hw) || (m_bNeedSendEndJob && isJobGroup(hw))))
            lockedBatch(device, false);
        m_bNeedSendEndJob = false;
    };
    // A normal end frees the scanner before the wait for the server. After a cancel the job is
    // ended further down, when the listeners have been told.
    if (cancelled == 0) endJob();
    m_ctl.m_uiScannedPageCount = 0;
    m_ctl.m_bScanOrProcessing = false;
    m_ctl.setCropWndOpenStatus(false);
    m_ctl.m_bIsContentSend = false;
    m_ctl.m_iContentSendCount = 0;
    // The launch thread sends the server its start message. It has to be done before the end is
    // sent, and before the server's process number is read.
    joinStarter();
    // A server that was never told the end (a run stopped before its pages) is told now.
    if (!m_bIsEndMonitorSend && m_ocr->getMonitorID() > 0) sendEndInfoToMonitor(cancelled != 0);
    m_ocr->setOCRProcessThreadActive(false);
    // The server leaves after the scan's last report; one that does not is asked to after the bound.
    waitForServerQuit(false);
    closeProgressWindow();
    closeScanWindow();
    sendRow(ROW_SCANNING_FINISHED, {});
    checkAndsendScanningEndEventToWebSDK();
    qv::notify::postNotification(QStringLiteral("ACTION_MENUBAR_SCANNING_END"));
    endJob();
    // With this flag and m_bScanOrProcessing both false, late reports of the registration engine
    // are refused by onRegisterEvent.
    m_bIsEndMonitorSend = false;
    m_bWaitingForServer = false;
    m_ui.updateMonitorStatus();
    setScanRunning(false);
    m_bFinishing = false;
    // The exchange empties the store, so a kept press is carried out once. It is queued instead of
    // called, which lets this function return before the next scan begins.
    if (const uint32_t press = std::exchange(m_pendingButton, 0); press != 0) {
        std::weak_ptr<int> alive = m_alive;
        if (!mainQueueAsync([alive, this, press] {
                if (alive.lock()) sendCommondToMonitor(press, nullptr);
            }))
            QVLOG_ERROR("the kept scanner button could not be queued.");
    }
}

int32_t QVScanRun::addKeyWordsToPDF(const QStringList& keywords, const QString& filePath,
                                    int32_t isDoSearchablePDF, const PDFKeywordSteps& steps) {
    const QString tag = GetCommentWithHardWareType(m_ctl.m_ucHardWareType, m_ctl.isWifiConnected());
    // The namespace is needed: inside the class the bare name finds this member function and hides
    // the free one. The tag that goes with the keywords depends on the scanner's model and on
    // whether it is connected over Wi-Fi.
    return scan::addKeyWordsToPDF(keywords, filePath, isDoSearchablePDF, tag, steps);
}

void QVScanRun::addKeyWordsToContent(const QString& contentFile) {
    for (const QString& pdf : pdfFilesOfContent(contentFile, workingPath())) {
        // The file is stored all the same: without the keywords, or with those it had.
        if (const int32_t rc = addKeyWordsToPDF(m_aKeyWords, pdf, m_cropSettings.iIsDoSearchablePDF); rc != 0)
            QVLOG_WARN("the keywords of %s were not written (code %d); it is stored without them.",
                       qUtf8Printable(pdf), int(rc));
    }
}

void QVScanRun::writePerformanceLog(const QString& text) {
    writePerformanceWithFormatStringToLogFile(text);
}

} // namespace qv::resident::scan
