/*
 * Runs the updater from launch to exit: it reads the settings, finds the addresses of the
 * documents to fetch, starts the first download and ends the program. awakeFromNib drives the
 * start, with initGlobalData first so that the log level and connection limits are in place before
 * anything is fetched. After that, the notifications registered in registerObservers carry control
 * back into the controller. Settings are read whole, changed in memory and written back whole.
 * _localFilePath is shared state that createLocalSavePath, createInstallLocalSavePath and the
 * setSavePath handler each overwrite.
 */
#include "RKXMainController.h"

#include "RKXConnectController.h"
#include "RKXConnectHttpsController.h"
#include "RKXIdentifiers.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/Clock.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/launch/Launch.h"
#include "qv/notify/DistributedNotifications.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTimeZone>
#include <QUrl>

#include <unistd.h>

namespace {

const QString kBundle = QStringLiteral("RKXUpdater");

QString suitePrefix() {
    return kRKXSuitePrefix;
}

// Uses the first configuration directory and falls back to /etc/xdg when the list is empty. The
// settings, history, notification and lock paths are built on it, so they move together.
QString machineConfigDir() {
    const std::vector<std::string> dirs = qv::paths::configDirs();
    return QString::fromStdString(dirs.empty() ? std::string("/etc/xdg") : dirs.front());
}

// An unreadable file and an empty one both give an empty map, so the caller has to look at
// readable to tell them apart.
QVariantMap readDictionary(const QString& path, bool* readable) {
    RKXPlistCommon plist;
    plist.setFilePath(path);
    *readable = plist.readPlistFile(true);
    return *readable ? plist.getPlistInfo().toMap() : QVariantMap();
}

// The given map becomes the whole content to save, so code that changes one key reads the file
// first and passes the other keys back.
bool saveDictionary(const QString& path, const QVariantMap& content) {
    RKXPlistCommon plist;
    plist.setFilePath(path);
    plist.setPlistInfo(content);
    return plist.savePlistFile();
}

// The integer of a settings value, when it is a number.
std::optional<qint64> numberOf(const QVariantMap& map, const char* key) {
    const QVariant value = map.value(QString::fromLatin1(key));
    // Judges by the stored type, not by what Qt could convert: the text "3" gives no value, though
    // toLongLong would turn it into 3. A missing key has no type and also gives none; true counts
    // as 1.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

} // namespace

// ---- paths ----------------------------------------------------------------------------------------

QString RKXUpdaterPaths::settingsFile() {
    return machineConfigDir() + QStringLiteral("/Quvindra Online Update/") + suitePrefix() +
           QStringLiteral(".RKXSetting.plist");
}

QString RKXUpdaterPaths::versionPlist() {
    return RKXCommon::softwareFolder() + u'/' + suitePrefix() + QStringLiteral(".OnlineUpdate.version.plist");
}

QString RKXUpdaterPaths::handOverFile() {
    return QString::fromStdString(qv::paths::applicationSupportDir()) +
           QStringLiteral("/Quelt/Quvindra/Quvindra Online Update/qvinst.plist");
}

QString RKXUpdaterPaths::historyFile() {
    return machineConfigDir() + QStringLiteral("/Quvindra Online Update/") + suitePrefix() +
           QStringLiteral(".RKXHistory.plist");
}

QString RKXUpdaterPaths::notificationHistoryFile() {
    return machineConfigDir() + QStringLiteral("/Quvindra Online Update/") + suitePrefix() +
           QStringLiteral(".RKXNotification.plist");
}

QString RKXUpdaterPaths::lockFile() {
    return machineConfigDir() + QStringLiteral("/DownloadCount/DownloadCount.locked");
}

// terminateApp removes this folder with all its content, so nothing that has to outlast a run
// belongs here.
QString RKXUpdaterPaths::responseCaches() {
    return QString::fromStdString(qv::paths::cachesDir()) + u'/' + suitePrefix() +
           QStringLiteral(".OnlineUpdate");
}

// The result ends with a slash, and createLocalSavePath and createInstallLocalSavePath rely on
// that when they append the bare file name.
QString RKXUpdaterPaths::temporaryFolder() {
    return QString::fromStdString(qv::paths::runtimeDir()) + u'/';
}

// ---- the controller -------------------------------------------------------------------------------

RKXMainController::RKXMainController()
    : clock_(qv::Clock::shared()), _RKXConnectHttpsController(std::make_unique<RKXConnectHttpsController>()),
      _RKXConnectController(std::make_unique<RKXConnectController>()) {
    quitApplication = [] { QCoreApplication::quit(); };
    saveDownloadInfoToFile = [this](const RKXDownloadInfo& info) { appendDownloadCountRecord(info); };
    runSendMsg = [this] { launchDownloadCountReporter(); };
    downloadNotifycationInfo = [this] { downloadNotifycationInfoStep(); };
    freeDiskBytes = [] {
        // Measures the volume that holds the share directory. If that volume cannot be determined
        // the answer is 0 bytes, which reads as no space and not as unlimited space.
        const QStorageInfo volume(QString::fromStdString(qv::paths::shareDir()));
        return volume.isValid() ? volume.bytesAvailable() : qint64(0);
    };
}

RKXMainController::~RKXMainController() {
    // Waits for closeSequence_ first, while the controller's members still exist, and then removes
    // the observers, whose handlers hold this and must not be called afterwards.
    if (closeSequence_.joinable()) closeSequence_.join();
    for (quint64 token : observers_)
        qv::NotificationCenter::defaultCenter().removeObserver(token);
}

// Each call adds a full set of handlers and keeps their tokens for the destructor, so a second
// call would run each handler twice for one notification. Where a handler reads a typed "object",
// a payload of another type arrives as a default-constructed value and not as an error:
// showDownloadWnd would then start with an empty list.
void RKXMainController::registerObservers() {
    auto& center = qv::NotificationCenter::defaultCenter();
    auto observe = [&](const char* name, std::function<void(const qv::Notification&)> handler) {
        observers_.push_back(center.addObserver(QString::fromLatin1(name), nullptr, std::move(handler)));
    };
    observe("downloadFinish",
            [this](const qv::Notification& n) { didFinishDownload(n.userInfo.value("object")); });
    observe("downloadError",
            [this](const qv::Notification& n) { downloadFailed(n.userInfo.value("object")); });
    // A proxy that wants credentials is a failed connection of the document in progress.
    observe("proxyFailed", [this](const qv::Notification&) {
        // Returns before downloadFailed, so a failed country information request is recorded as
        // result 5 and completed through its own path.
        if (_numDownloadType == 9) { // the country information's own failure kind
            _downloadCountryInfoResult = 5;
            countryInfoFinished();
            return;
        }
        downloadFailed(
            QVariantMap{{QStringLiteral("code"), -1001},
                        {QStringLiteral("description"), QStringLiteral("The proxy asked for credentials.")}});
    });
    observe("downloadCancel", [this](const qv::Notification&) { downloadCancel(); });
    observe("NOTIFICATION_SHOW_README_WND", [this](const qv::Notification& n) {
        showReadMeWnd(n.userInfo.value("object").value<RKXUpdateList>());
    });
    observe("NOTIFICATION_DOWNLOAD_README",
            [this](const qv::Notification& n) { downloadReadMe(n.userInfo.value("object").toString()); });
    observe("showDownloadWnd", [this](const qv::Notification& n) {
        startDownloads(n.userInfo.value("object").value<std::vector<std::shared_ptr<RKXDownloadInfo>>>());
    });
    observe("updateDownloadStatus", [this](const qv::Notification& n) {
        if (updateDownloadStatusWnd) updateDownloadStatusWnd(n.userInfo);
    });
    // The package connection names the file it writes.
    observe("setSavePath", [this](const qv::Notification& n) {
        // For the other download types the path chosen earlier stays in force, whatever the
        // notification carries.
        if (_numDownloadType == 1 || _numDownloadType == 2 || _numDownloadType == 4)
            _localFilePath = n.userInfo.value("object").toString();
    });
    observe("terminateApp", [this](const qv::Notification&) { terminateApp(); });
    observe("NOTIFICATION_GET_HELP_LINK_FROM_PLIST",
            [this](const qv::Notification&) { getHelpLinkFormPlist(); });
    observe("saveNotificationHistory", [this](const qv::Notification&) { cancelNotificationWnd(); });
    observe("showMenuHelp", [this](const qv::Notification&) { showMenuHelp(); });
    observe("doAboutMenu", [this](const qv::Notification&) { doAboutMenu(); });
    observe("showConsentWnd", [this](const qv::Notification& n) {
        showConsentWnd(n.userInfo.value("object").value<RKXUpdateList>());
    });
    observe("downloadConsent",
            [this](const qv::Notification& n) { downloadConsent(n.userInfo.value("object").toString()); });
    observe("downloadConsentHtml", [this](const qv::Notification& n) {
        downloadConsentHtml(n.userInfo.value("object").toString());
    });
    observe("showConsentHtmlWndOrConsentWndAgain", [this](const qv::Notification& n) {
        showConsentHtmlWndOrConsentWndAgain(n.userInfo.value("object").toMap());
    });
    observe("NOTIFICATION_SHOW_PRIVACYPOLICY_WND",
            [this](const qv::Notification& n) { showPrivacyPolicyWnd(n.userInfo.value("object").toMap()); });
    observe("showUpdateListWnd", [this](const qv::Notification&) {
        if (showUpdateListWnd) showUpdateListWnd();
    });
}

// Passing null brings back the shared clock instead of leaving clock_ empty, which the waits in
// awakeFromNib and createLockFile would dereference.
void RKXMainController::setClock(std::shared_ptr<qv::Clock> clock) {
    clock_ = clock ? std::move(clock) : qv::Clock::shared();
}

int RKXMainController::showAlert(const QString& titleKey, const QString& buttonKey,
                                 const QString& messageKey) {
    return RKXCommon::RKXRunAlertPanel(RKXCommon::GetLocalString(kBundle, titleKey),
                                       RKXCommon::GetLocalString(kBundle, buttonKey), QString(), QString(),
                                       RKXCommon::GetLocalString(kBundle, messageKey), messageKey);
}

// The order matters: the settings come first because they fix the log level and the connection
// limits, the hand-over file is read before the early exits so that terminateApp can still offer
// the guide, and the save path is set before the transfer starts. A missing address and a
// malformed one both end in terminateApp.
void RKXMainController::awakeFromNib() {
    _setupType = 0;
    initGlobalData();
    if (_serialNoList.isEmpty()) _serialNoList = getSerialNoArr();
    const QString language = RKXCommon::getCurrentAppUseLanguage(kBundle);
    if (!language.isEmpty()) RKXGlobalData::setLocalLanguage(language);
    RKX_ULOG(RKX_LOG_INFORMATION,
             QStringLiteral("Info:RKXMainController::awakeFromNib: localLanguage=(%1)").arg(language));

    if (RKXGlobalData::isRunFromInstaller()) {
        // The suite installer starts the first check before it ends: wait until it has.
        while (!isQVinstAppNotRunning())
            clock_->sleepMillis(1000);
        // Only this flag is cleared. The silent flag that setRunModeFromArguments set with it
        // stays, so the checking window is still left out.
        RKXGlobalData::setIsRunFromInstaller(false);
    }
    if (!RKXGlobalData::isSilentStart() && showCheckingWnd) showCheckingWnd();

    _QVinstplistInfo.clear();
    _strQVINSTPlistFilePath = RKXUpdaterPaths::handOverFile();
    if (QFileInfo::exists(_strQVINSTPlistFilePath)) {
        _QVinstplistInfo = getQVINSTPlistInfo();
        // Only 1 and 2 set the flag, which makes terminateApp offer the guide; a missing or
        // non-numeric StartMode leaves the flag as it was.
        const std::optional<qint64> mode = numberOf(_QVinstplistInfo, "StartMode");
        if (mode && (*mode == 1 || *mode == 2)) RKXGlobalData::setIsRunFromIntegration(true);
    } else {
        RKX_ULOG(RKX_LOG_INFORMATION,
                 QStringLiteral("Info:RKXMainController::awakeFromNib: qvinist plist file is not exist."));
    }

    const QString address = getUpdateDetailURL();
    if (address.isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR, QStringLiteral("Error:RKXMainController::awakeFromNib: Getting URL failed."));
        if (!RKXGlobalData::isSilentStart())
            showAlert(QStringLiteral("ALERT_TITLE"), QStringLiteral("ALERT_OK_BUTTON"),
                      QStringLiteral("MSG_ERR_GETUPDATEURLFAILED"));
        terminateApp();
        return;
    }
    createLocalSavePath(address);
    const QUrl url(address, QUrl::StrictMode);
    // A text without a scheme, such as "server/list.xml", is a valid relative URL to QUrl, hence
    // the separate test.
    if (!url.isValid() || url.scheme().isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::awakeFromNib: The URL format is error."));
        if (!RKXGlobalData::isSilentStart())
            showAlert(QStringLiteral("ALERT_TITLE"), QStringLiteral("ALERT_OK_BUTTON"),
                      QStringLiteral("MSG_ERR_GETUPDATEURLFAILED"));
        terminateApp();
        return;
    }
    downloadUpdateDetail(url);
    // The notification step starts from here only if the update document has not been marked as
    // fetched by the time downloadUpdateDetail returns.
    if (!_isDownloadUpdateXMLSuc && downloadNotifycationInfo) downloadNotifycationInfo();
}

// Cancels both connections before a window is closed, then runs the closing steps and asks the
// application to quit. In a self-update the window, the guide and the hand-over file are left
// alone, so a later start can still read that file in awakeFromNib.
void RKXMainController::terminateApp() {
    RKX_ULOG(RKX_LOG_INFORMATION, QStringLiteral("Start:RKXMainController::terminateApp"));
    QDir(RKXUpdaterPaths::responseCaches()).removeRecursively();
    _RKXConnectHttpsController->cancelConnection();
    _RKXConnectController->cancelConnection();
    if (_isDazuInstallSuc) launchQVHUpdaterApp();
    if (!RKXGlobalData::isRunSelfUpdate()) {
        if (closeWindowByCode && RKXGlobalData::showingWnd() >= 1 && RKXGlobalData::showingWnd() <= 9)
            closeWindowByCode(RKXGlobalData::showingWnd());
        if (RKXGlobalData::isRunFromIntegration()) {
            if (launchManualOpen)
                launchManualOpen();
            else
                offerBasicGuide();
            // Cleared so that a second call of terminateApp does not offer the guide again.
            RKXGlobalData::setIsRunFromIntegration(false);
        }
        // Removed after the offer. A file left behind with StartMode 1 or 2 would make the next
        // start count as run from integration as well.
        const QString handOver = RKXUpdaterPaths::handOverFile();
        if (QFileInfo::exists(handOver) && !QFile::remove(handOver))
            RKX_ULOG(RKX_LOG_ERROR,
                     QStringLiteral("Error:RKXMainController::terminateApp: Failed to delete qvinst.plist."));
    }
    RKX_ULOG(RKX_LOG_INFORMATION, QStringLiteral("End  :RKXMainController::terminateApp"));
    _terminated = true;
    if (quitApplication) quitApplication();
}

bool RKXMainController::applicationShouldTerminate() {
    // Refuses to end while the installing flag is set, so whoever sets the flag has to clear it
    // before the application can be closed this way.
    return !RKXGlobalData::isInstalling();
}

// Merges the three error kinds into one message. The first match wins, so the order of the tests
// is the priority: with _updateErrorMsgFlag 3, _notInstallErrorMsgFlag 2 and
// _notifycationErrorMsgFlag 7 the answer is MSG_ERR_CONNECTFAILED, because 2 is looked for before
// 3.
QString RKXMainController::errorMessageKey() const {
    const int kinds[] = {_updateErrorMsgFlag, _notInstallErrorMsgFlag, _notifycationErrorMsgFlag};
    auto any = [&](int kind) {
        return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
    };
    if (any(2)) return QStringLiteral("MSG_ERR_CONNECTFAILED");
    if (any(6)) return QStringLiteral("MSG_ERR_ANALYZEDOWNLOADINFOFAILED");
    if (any(3)) return QStringLiteral("MSG_ERR_DOWNLOADFAILED");
    // Kind 4 counts only in the update flag and kind 5 only in the first two, so a 5 in
    // _notifycationErrorMsgFlag alone gives no message.
    if (_updateErrorMsgFlag == 4) return QStringLiteral("MSG_ERR_NODISKSPACE");
    if (_updateErrorMsgFlag == 5 || _notInstallErrorMsgFlag == 5)
        return QStringLiteral("MSG_ERR_GETVERSIONINFOFAILED");
    // All three have to agree here: 7, 7 and 0 fall through to the empty key, and showErrorMessage
    // then shows nothing.
    if (_updateErrorMsgFlag == 7 && _notInstallErrorMsgFlag == 7 && _notifycationErrorMsgFlag == 7)
        return QStringLiteral("MSG_ERR_NOUPDATE");
    return {};
}

void RKXMainController::showErrorMessage() {
    const QString key = errorMessageKey();
    if (!key.isEmpty()) showAlert(QStringLiteral("ALERT_TITLE"), QStringLiteral("ALERT_OK_BUTTON"), key);
}

// Takes the lock file by writing WebDL into it and waits while it holds Monitor. The first try is
// immediate and each of the 30 others follows a sleep of one second, so a holder that stays costs
// about 30 seconds before false is returned. Other content, or a missing or unreadable file,
// counts as free; a failed write uses up one try as well.
bool RKXMainController::createLockFile(const QString& path) {
    if (path.isEmpty()) return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::createLockFile: create folder error!You do not "
                                "have the privileges to access Quvindra Online Update.\nCheck your "
                                "privileges."));
        return false;
    }
    for (int attempt = 0; attempt < 31; ++attempt) {
        if (attempt > 0) clock_->sleepMillis(1000);
        QFile current(path);
        QByteArray holder;
        if (current.open(QIODevice::ReadOnly)) holder = current.read(64);
        if (holder == "Monitor") continue;
        // QSaveFile writes to a temporary file and renames it on commit, so a reader finds the old
        // content or the full WebDL, not a part of it.
        QSaveFile lock(path);
        if (lock.open(QIODevice::WriteOnly) && lock.write("WebDL") == 5 && lock.commit()) return true;
    }
    return false;
}

// Looks for the installer among the numbered folders of /proc, leaving out this process and those
// of other users. A process can end between the listing and the read, so one whose comm file does
// not open is passed over.
bool RKXMainController::isQVinstAppNotRunning() const {
    const QDir proc(QStringLiteral("/proc"));
    const uid_t me = ::getuid();
    const QString self = QString::number(::getpid());
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        entry.toLongLong(&numeric);
        if (!numeric || entry == self) continue;
        const QFileInfo info(QStringLiteral("/proc/") + entry);
        if (info.ownerId() != me) continue;
        QFile comm(QStringLiteral("/proc/") + entry + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly)) continue; // the process has ended
        // The kernel keeps the first 15 bytes of the program's name.
        if (comm.readAll().trimmed() == QByteArray("QVHDownloadInstaller").left(15)) return false;
    }
    return true;
}

// Needs _strQVINSTPlistFilePath set beforehand. The read result is dropped, so an unreadable file
// looks like an empty one to the caller.
QVariantMap RKXMainController::getQVINSTPlistInfo() const {
    bool readable = false;
    return readDictionary(_strQVINSTPlistFilePath, &readable);
}

// ---- About ----------------------------------------------------------------------------------------

bool RKXMainController::checkBuildVersionFormat(const QString& build) {
    // The direct comparison accepts ASCII digits only, where QChar::isDigit would also take the
    // digits of other scripts. "123" passes; "12.3" and "-1" do not.
    if (build.isEmpty()) return false;
    for (QChar c : build)
        if (!(c >= u'0' && c <= u'9')) return false;
    return true;
}

// Clears both texts first and fills each one on its own, so a bad build number still leaves the
// version usable. After a missing or unreadable file both are empty, which makes
// aboutApplicationVersion try again on its next call.
void RKXMainController::getPlistVersionForMenu() {
    _strVersion.clear();
    _strBuildVersion.clear();
    const QString path = RKXUpdaterPaths::versionPlist();
    if (!QFileInfo::exists(path)) {
        RKX_ULOG(
            RKX_LOG_ERROR,
            QStringLiteral("Error:RKXMainController::getPlistVersionForMenu:Version file doesn't exist."));
        return;
    }
    bool readable = false;
    const QVariantMap version = readDictionary(path, &readable);
    if (!readable) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::getPlistVersionForMenu:Read the plist failed."));
        return;
    }
    const QString v = version.value(QStringLiteral("Version")).toString();
    if (RKXCommon::checkVersionFormat(v))
        _strVersion = v;
    else
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::getPlistVersionForMenu:Getting Version of Quvindra "
                                "Online Update is failed."));
    const QString b = version.value(QStringLiteral("BuildVersion")).toString();
    if (checkBuildVersionFormat(b))
        _strBuildVersion = b;
    else
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::getPlistVersionForMenu:Getting BuildVersion of "
                                "Quvindra Online Update is failed."));
}

QString RKXMainController::aboutApplicationVersion() {
    if (_strVersion.isEmpty() || _strBuildVersion.isEmpty()) getPlistVersionForMenu();
    if (!_strVersion.isEmpty())
        return _strBuildVersion.isEmpty() ? _strVersion : _strVersion + u'.' + _strBuildVersion;
    return _strBuildVersion;
}

void RKXMainController::doAboutMenu() {
    const QString version = aboutApplicationVersion();
    RKXCommon::RKXRunAlertPanel(RKXCommon::GetLocalString(kBundle, QStringLiteral("ALERT_TITLE")),
                                QStringLiteral("OK"), QString(), QString(), version, QStringLiteral("About"));
}

// ---- basic guide ----------------------------------------------------------------------------------

void RKXMainController::offerBasicGuide() {
    // Works from the entries read at the start, not from the file. Three conditions have to hold
    // before the user is asked: the entries are there, ManualInstall is the number 1, and
    // BasicGuidePath names something that exists.
    if (_QVinstplistInfo.isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::launchManualOpen: the plist info is get failed."));
        return;
    }
    if (numberOf(_QVinstplistInfo, "ManualInstall").value_or(0) != 1) {
        RKX_ULOG(RKX_LOG_INFORMATION,
                 QStringLiteral("Info:RKXMainController::launchManualOpen: Manual is not installed."));
        return;
    }
    const QString guide = _QVinstplistInfo.value(QStringLiteral("BasicGuidePath")).toString();
    if (guide.isEmpty() || !QFileInfo::exists(guide)) {
        RKX_ULOG(
            RKX_LOG_ERROR,
            QStringLiteral("Error:RKXMainController::launchManualOpen:the BasicGuide Path is not exist."));
        return;
    }
    const int answer = RKXCommon::RKXRunAlertPanel(
        RKXCommon::GetLocalString(kBundle, QStringLiteral("MSG_MANUAL_TITLE")),
        RKXCommon::GetLocalString(kBundle, QStringLiteral("ALERT_YES_BUTTON")),
        RKXCommon::GetLocalString(kBundle, QStringLiteral("ALERT_NO_BUTTON")), QString(),
        RKXCommon::GetLocalString(kBundle, QStringLiteral("MSG_MANUAL_CONTENT")),
        QStringLiteral("MSG_MANUAL_CONTENT"));
    if (answer != 1) return;
    QString error;
    if (qv::launch::launch(qv::launch::Program{QString(), guide, {}, QString()}, {}, &error) <= 0)
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::launchManualOpen:Launches the app failed. ") +
                     error);
}

// ---- help links -----------------------------------------------------------------------------------

void RKXMainController::showMenuHelp() {
    // The link is loaded on first need and fetched again after the call, since
    // getHelpLinkFormPlist stores it in RKXGlobalData and returns nothing.
    if (RKXGlobalData::helpTopicLink().isEmpty()) getHelpLinkFormPlist();
    const QString link = RKXGlobalData::helpTopicLink();
    const QUrl url(link, QUrl::StrictMode);
    if (link.isEmpty() || !url.isValid()) return;
    if (QDesktopServices::openUrl(url))
        RKX_ULOG(RKX_LOG_INFORMATION,
                 QStringLiteral("Info :RKXMainController::showMenuHelp:open url success."));
    else
        RKX_ULOG(RKX_LOG_ERROR, QStringLiteral("Error:RKXMainController::showMenuHelp: open url failed."));
}

// Stores the three help links for one language. With an empty preferred the key comes from the
// local language. An early return leaves the links as they were.
void RKXMainController::getHelpLinkFormPlist(const QString& preferred) {
    const QString path =
        QString::fromStdString(qv::paths::resourceDir("RKXUpdater")) + QStringLiteral("/RKXUpdater.plist");
    if (!QFileInfo::exists(path)) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral(
                     "Error:RKXMainController::getHelpLinkFormPlist: RKXUpdater.plist does not exist."));
        return;
    }
    bool readable = false;
    const QVariantMap links = readDictionary(path, &readable);
    if (!readable) {
        RKX_ULOG(
            RKX_LOG_ERROR,
            QStringLiteral("Error:RKXMainController::getHelpLinkFormPlist: Read RKXUpdater.plist failed."));
        return;
    }
    const QString key = preferred.isEmpty() ? RKXCommon::getHelpKeyByLocalLang()
                                            : RKXCommon::getHelpKeyByLocalLang(preferred);
    const std::pair<const char*, void (*)(const QString&)> entries[] = {
        {"RKXHelpTopicLink", &RKXGlobalData::setHelpTopicLink},
        {"RKXHelpNotificationLink", &RKXGlobalData::setHelpNotificationLink},
        {"RKXHelpUpdateListLink", &RKXGlobalData::setHelpUpdatelistLink},
    };
    for (const auto& [name, set] : entries) {
        const QString entry = QString::fromLatin1(name);
        // A missing entry keeps the old link and the loop goes on. An entry that is there but
        // lacks the language key stores an empty link; for the help topic, that makes showMenuHelp
        // load the file again next time.
        if (!links.contains(entry)) {
            RKX_ULOG(
                RKX_LOG_ERROR,
                QStringLiteral("Error:RKXMainController::getHelpLinkFormPlist: get content of %1 key failed.")
                    .arg(entry));
            continue;
        }
        set(links.value(entry).toMap().value(key).toString());
    }
}

// ---- settings -------------------------------------------------------------------------------------

void RKXMainController::initGlobalData() {
    // Loads the settings and fills gaps on the way. Without a readable file it has resetPlistInfo
    // write the defaults, sets log level 1 and returns, so both connections keep the limits they
    // had and _connectionSettingsGiven stays false.
    const QString path = RKXUpdaterPaths::settingsFile();
    _connectionSettingsGiven = false;
    if (!QFileInfo::exists(path)) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::initGlobalData: RKXSetting.plist does not exist."));
        resetPlistInfo();
        RKXGlobalData::setLogLevel(1);
        return;
    }
    bool readable = false;
    QVariantMap settings = readDictionary(path, &readable);
    if (!readable) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::initGlobalData: Read RKXSetting.plist failed."));
        resetPlistInfo();
        RKXGlobalData::setLogLevel(1);
        return;
    }
    // Levels 1 to 3 are accepted; a missing, non-numeric or other value, such as 0 or 5, gives 1.
    // The message passes 1 itself as the level in force, because the global level is set only
    // after it.
    int level = 1;
    const std::optional<qint64> logLevel = numberOf(settings, "logLevel");
    if (logLevel && *logLevel >= 1 && *logLevel <= 3)
        level = int(*logLevel);
    else
        RKX_LOG(RKX_LOG_ERROR, 1,
                QStringLiteral("Error:RKXMainController::initGlobalData: Invalid log level."));
    RKXGlobalData::setLogLevel(level);

    // Only a missing or non-numeric value is written back as 1. A number other than 0 and 1 is
    // replaced in memory, while the file keeps it.
    const std::optional<qint64> checkNewSoft = numberOf(settings, "checkNewSoft");
    if (!checkNewSoft) {
        _iCheckNewSoft = 1;
        settings.insert(QStringLiteral("checkNewSoft"), 1);
        if (!saveDictionary(path, settings))
            RKX_ULOG(RKX_LOG_ERROR,
                     QStringLiteral("Error:RKXMainController::initGlobalData:Save the plist file "
                                    "failed(for checkNewSoft)."));
    } else if (*checkNewSoft == 0 || *checkNewSoft == 1) {
        _iCheckNewSoft = int(*checkNewSoft);
    } else {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::initGlobalData: Invalid CheckNewSoft."));
        _iCheckNewSoft = 1;
    }

    // Setting ties a key to its fallback and to the struct member it fills. The loop puts absent
    // values into settings and sets missing, so one save at the end covers all three keys. A file
    // without TimeOut, for example, gets 60 both in use and on disk.
    bool missing = false;
    struct Setting {
        const char* key;
        int fallback;
        int RKXConnectionSettings::*field;
        const char* message;
    };
    const Setting table[] = {
        {"DownRetryCount", 3, &RKXConnectionSettings::retryCount,
         "Info:RKXMainController::initGlobalData: Invalid retry count"},
        {"DownRetrySleep", 3, &RKXConnectionSettings::retrySleepSeconds,
         "Info:RKXMainController::initGlobalData: Invalid retry time"},
        {"TimeOut", 60, &RKXConnectionSettings::timeOutSeconds,
         "Info:RKXMainController::initGlobalData: Invalid connect time"},
    };
    for (const Setting& s : table) {
        if (const std::optional<qint64> value = numberOf(settings, s.key)) {
            _connectionSettings.*s.field = int(*value);
        } else {
            RKX_ULOG(RKX_LOG_INFORMATION, QString::fromLatin1(s.message));
            _connectionSettings.*s.field = s.fallback;
            settings.insert(QString::fromLatin1(s.key), s.fallback);
            missing = true;
        }
    }
    _connectionSettingsGiven = true;
    _RKXConnectHttpsController->set_iDownRetryCount(_connectionSettings.retryCount);
    _RKXConnectHttpsController->set_iDownRetrySleepTime(_connectionSettings.retrySleepSeconds);
    _RKXConnectHttpsController->set_iTimeOut(_connectionSettings.timeOutSeconds);
    _RKXConnectController->set_iDownRetryCount(_connectionSettings.retryCount);
    _RKXConnectController->set_iDownRetrySleepTime(_connectionSettings.retrySleepSeconds);
    _RKXConnectController->set_iTimeOut(_connectionSettings.timeOutSeconds);
    // How the install document's authorisation value is unscrambled: the update service's key phrase
    // and offset, machine-wide update configuration (never logged). Without them a protected package
    // cannot be downloaded.
    const QString keyPhrase = settings.value(QStringLiteral("AuthKeyPhrase")).toString();
    // The key is set only when the phrase is not empty and the offset lies from 0 to 255.
    // Otherwise the start goes on, and the log entry names neither value.
    const std::optional<qint64> keyOffset = numberOf(settings, "AuthKeyOffset");
    if (!keyPhrase.isEmpty() && keyOffset && *keyOffset >= 0 && *keyOffset <= 255)
        _RKXConnectController->setAuthKey(keyPhrase.toLatin1(), int(*keyOffset));
    else
        RKX_ULOG(RKX_LOG_INFORMATION,
                 QStringLiteral("Info:RKXMainController::initGlobalData: No authorisation key: protected "
                                "packages cannot be downloaded."));
    if (missing && !saveDictionary(path, settings))
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::initGlobalData:Save the plist file failed(for "
                                "retry count/retry sleep time/timeout)."));
}

// Replaces the file with a fresh set of defaults; keys of an earlier file are not carried over.
// The retry and timeout keys are left out, and initGlobalData adds them at its next read.
void RKXMainController::resetPlistInfo() {
    const QString path = RKXUpdaterPaths::settingsFile();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral(
                     "Error:RKXMainController::resetPlistInfo: Failed to create RKXSetting.plist folder."));
        return;
    }
    // One reading of the clock supplies weekday, hour, minute and second, so they belong to the
    // same moment even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QTime time = now.time();
    // checkWeek counts from Sunday as 1, while Qt counts from Monday as 1: Monday gives 1 % 7 + 1
    // = 2, Saturday gives 7, and Sunday gives 7 % 7 + 1 = 1.
    const QVariantMap settings{
        {QStringLiteral("finalCheckDate"), QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc())},
        {QStringLiteral("logLevel"), 1},
        {QStringLiteral("valid"), 1},
        {QStringLiteral("checkWeek"), now.date().dayOfWeek() % 7 + 1},
        {QStringLiteral("checkTime"), time.hour()},
        {QStringLiteral("checkNewSoft"), 1},
        {QStringLiteral("checkMinute"), time.minute()},
        {QStringLiteral("checkSecond"), time.second()},
        {QStringLiteral("checkDay"), 0},
    };
    if (saveDictionary(path, settings))
        RKX_ULOG(RKX_LOG_INFORMATION,
                 QStringLiteral("Info:RKXMainController::resetPlistInfo: update check time is "
                                "(%1:%2:%3)")
                     .arg(time.hour())
                     .arg(time.minute())
                     .arg(time.second()));
    else
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::resetPlistInfo: Failed to Save RKXSetting.plist."));
}

// Reads the settings, changes one key and writes them back, which keeps the other keys. The
// notification comes last and only after a successful save, so listeners do not hear of a date
// that is not on disk.
void RKXMainController::saveFinalCheckDate() {
    const QString path = RKXUpdaterPaths::settingsFile();
    if (!QFileInfo::exists(path)) {
        RKX_ULOG(
            RKX_LOG_ERROR,
            QStringLiteral("Error:RKXMainController::saveFinalCheckDate: RKXSetting.plist does not exist."));
        resetPlistInfo();
        return;
    }
    bool readable = false;
    QVariantMap settings = readDictionary(path, &readable);
    if (!readable) {
        RKX_ULOG(
            RKX_LOG_ERROR,
            QStringLiteral("Error:RKXMainController::saveFinalCheckDate: Failed to read RKXSetting.plist."));
        resetPlistInfo();
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    settings.insert(QStringLiteral("finalCheckDate"), now);
    if (!saveDictionary(path, settings)) {
        RKX_ULOG(
            RKX_LOG_ERROR,
            QStringLiteral("Error:RKXMainController::saveFinalCheckDate: Failed to save finalCheckDate."));
        return;
    }
    // The file gets the UTC time, while listeners get a ready text in local time and in the short
    // format of the default locale, date first.
    const QLocale locale;
    const QDateTime local = now.toLocalTime();
    const QString text = locale.toString(local.date(), QLocale::ShortFormat) + u' ' +
                         locale.toString(local.time(), QLocale::ShortFormat);
    QString error;
    if (!qv::notify::postNotification(QStringLiteral("syncFinalCheckTime"),
                                      {{QStringLiteral("object"), text}}, &error))
        RKX_ULOG(
            RKX_LOG_WARNING,
            QStringLiteral("Info:RKXMainController::saveFinalCheckDate: syncFinalCheckTime not posted: %1")
                .arg(error));
}

// Stores 0 on disk only; _iCheckNewSoft is not touched, and initGlobalData picks the new value up
// at its next read.
void RKXMainController::saveCheckNewSoft() {
    const QString path = RKXUpdaterPaths::settingsFile();
    if (!QFileInfo::exists(path)) {
        RKX_ULOG(
            RKX_LOG_ERROR,
            QStringLiteral("Error:RKXMainController::saveCheckNewSoft: RKXSetting.plist does not exist."));
        resetPlistInfo();
        return;
    }
    bool readable = false;
    QVariantMap settings = readDictionary(path, &readable);
    if (!readable) {
        RKX_ULOG(
            RKX_LOG_ERROR,
            QStringLiteral("Error:RKXMainController::saveCheckNewSoft: Failed to read RKXSetting.plist."));
        resetPlistInfo();
        return;
    }
    settings.insert(QStringLiteral("checkNewSoft"), 0);
    if (!saveDictionary(path, settings))
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::saveCheckNewSoft: Failed to save CheckNewSoft."));
}

// Returns only URL_WW, the address awakeFromNib starts with, but also fills the members for the
// other addresses and _setupType. When the file is missing or unreadable those members keep what
// they held.
QString RKXMainController::getUpdateDetailURL() {
    const QString path = RKXUpdaterPaths::versionPlist();
    if (!QFileInfo::exists(path)) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::getUpdateDetailURL: OnlineUpdate.version.plist "
                                "does not exist."));
        return {};
    }
    bool readable = false;
    const QVariantMap version = readDictionary(path, &readable);
    if (!readable) {
        RKX_ULOG(
            RKX_LOG_ERROR,
            QStringLiteral(
                "Error:RKXMainController::getUpdateDetailURL: Failed to read OnlineUpdate.version.plist."));
        return {};
    }
    auto text = [&](const char* key) { return version.value(QString::fromLatin1(key)).toString(); };
    _installDownloadUrl = text("URL_INST");
    _setupType = getInstallType();
    const QString answer = text("URL_WW");
    _notifycationDownloadUrl = text("URL_INFO_WW");
    _installExpansionDownloadUrl = text("URL_EXT_WW");
    _countryInfoDownloadUrl = text("URL_COUNTRYINFO");
    RKX_ULOG(RKX_LOG_INFORMATION,
             QStringLiteral("Info :RKXMainController::getUpdateDetailURL:URL_WW:%1").arg(answer));
    // An empty URL_WW gives the same result as a missing file, though the other addresses are set
    // by now; awakeFromNib ends the program on it.
    if (answer.isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR, QStringLiteral("Error:RKXMainController::getUpdateDetailURL: Invalid url."));
        return {};
    }
    return answer;
}

// Names the local file after the last part of the address's path; a query does not count. A path
// ending in "/lists/update.xml" gives update.xml, and one ending in a slash has no file name and
// gives document.xml.
void RKXMainController::createLocalSavePath(const QString& address) {
    const QString last = QUrl(address).fileName();
    _localFilePath =
        RKXUpdaterPaths::temporaryFolder() + (last.isEmpty() ? QStringLiteral("document.xml") : last);
}

// Uses a fixed name, whatever the address, and overwrites the path set by createLocalSavePath, so
// code that still needs the earlier path has to take it before this call.
void RKXMainController::createInstallLocalSavePath() {
    _localFilePath = RKXUpdaterPaths::temporaryFolder() + QStringLiteral("AutoUpdate_Install_Mac.xml");
}
