#pragma once

// The one controller of a check: it owns every document address, success flag and error kind of the
// run, reads the settings and the update-service addresses, runs the start and the exit, and turns
// the error kinds into one message. Windows and connections reach it through its methods; it shows
// windows only through the hooks the window coordinator installs.

#include "RKXGlobalData.h"
#include "RKXPrivacyPolicyXMLParser.h"
#include "RKXRecords.h"
#include "update/common/RKXCommon.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <thread>

namespace qv {
class Clock;
}
class RKXConnectHttpsController;
class RKXConnectController;
class QProcess;

// The files of the updater (machine-wide ones below the first $XDG_CONFIG_DIRS folder).
struct RKXUpdaterPaths {
    static QString settingsFile(); // ".../Quvindra Online Update/jp.co.quelt.RKXSetting.plist"
    static QString versionPlist(); // "<software folder>/jp.co.quelt.OnlineUpdate.version.plist"
    static QString
    handOverFile();            // "<application support>/Quelt/Quvindra/Quvindra Online Update/qvinst.plist"
    static QString lockFile(); // ".../DownloadCount/DownloadCount.locked"
    static QString historyFile(); // ".../Quvindra Online Update/<suite prefix>.RKXHistory.plist"
    static QString
    notificationHistoryFile();        // ".../Quvindra Online Update/<suite prefix>.RKXNotification.plist"
    static QString responseCaches();  // "<caches>/<suite prefix>.OnlineUpdate"
    static QString temporaryFolder(); // the user's temporary folder, with a trailing "/"
};

// The connection settings of the document and package connections.
struct RKXConnectionSettings {
    int retryCount = 0;
    int retrySleepSeconds = 0;
    int timeOutSeconds = 0;
};

// A running process of this user: its executable and the bundle identifier the launch registry
// gives it (empty for a program the suite does not know).
struct RKXRunningApplication {
    pid_t pid = 0;
    QString bundleId, path;
};

class RKXMainController {
public:
    RKXMainController();
    virtual ~RKXMainController();

    // ---- start and exit (the shell) ----
    // The start sequence from the settings to the request of the update document.
    void awakeFromNib();
    // The exit sequence: closes the window on screen, deletes the hand-over file, ends the program.
    void terminateApp();
    bool applicationShouldTerminate();
    // The error report: at most one alert, from the three error kinds.
    void showErrorMessage();
    // The message key the error report would show; empty for none.
    QString errorMessageKey() const;
    // Takes the download-count lock for the updater ("WebDL"); false after 31 tries while the
    // reporter holds it ("Monitor"), or when its folder cannot be made.
    bool createLockFile(const QString& path);
    // No suite-installer process but this one runs.
    bool isQVinstAppNotRunning() const;
    QVariantMap getQVINSTPlistInfo() const;

    // ---- settings and sources ----
    void initGlobalData();
    void resetPlistInfo();
    void saveFinalCheckDate();
    void saveCheckNewSoft();
    QString getUpdateDetailURL();
    int getInstallType() const { return 2; }
    void createLocalSavePath(const QString& address);
    void createInstallLocalSavePath();

    // The alert of the updater: texts by message key from its table.
    int showAlert(const QString& titleKey, const QString& buttonKey, const QString& messageKey);

    // ---- hooks the window coordinator and the document chain install ----
    std::function<void()> showCheckingWnd;
    std::function<void(int)> closeWindowByCode; // the code of RKXGlobalData::showingWnd
    // The basic-guide offer at the end of an integration run; offerBasicGuide() when not set.
    std::function<void()> launchManualOpen;
    std::function<void()> quitApplication; // default: QCoreApplication::quit
    // The notification document's request (the next step after the update document).
    std::function<void()> downloadNotifycationInfo;
    // The free bytes of the file system the suite is installed on (injectable for tests; a size that
    // cannot be read is 0).
    std::function<qint64()> freeDiskBytes;

    // ---- document requests ----
    void downloadUpdateDetail(const QUrl& url);
    void downloadInstallDetail(const QUrl& url);
    void downloadInstallExpansionInfo();
    void downloadInstallExpansionDetail(const QUrl& url);
    RKXConnectHttpsController& connection() { return *_RKXConnectHttpsController; }

    // The clock the waits sleep on (a manual one in tests).
    void setClock(std::shared_ptr<qv::Clock> clock);

    // ---- About ----
    void getPlistVersionForMenu();
    static bool checkBuildVersionFormat(const QString& build);
    // The About panel's application version: "Version.BuildVersion", either alone when the other is empty.
    QString aboutApplicationVersion();
    void doAboutMenu();
    // The Help menu's general topic, opened in the browser.
    void showMenuHelp();
    // The basic guide the suite installer installed is offered once its first check ends: opened on Yes.
    void offerBasicGuide();
    QString _strVersion, _strBuildVersion;

    // ---- help links ----
    // Fills the three help links of RKXGlobalData for the help language of `preferred` (empty: the
    // user's first preferred language) from the program's "RKXUpdater.plist".
    void getHelpLinkFormPlist(const QString& preferred = {});

    // ---- the scanners ----
    // The scanner device file the scan daemon keeps (machine-wide).
    static QString scannerDeviceFile();
    // The stored serials of the scanners used with the suite whose clear form is at least five ASCII
    // letters or digits; empty when there is none. Reads the unscrambling key and offset from the
    // scan daemon's settings first, unless they were given.
    QStringList getSerialNoArr();

    // ---- installed products and the update selection ----
    QString versionRecordPath(const QString& bundleId) const;
    QString getLocalVersionInfo(const QString& bundleId) const;
    bool checkAlphaInstalled(const QString& bundleId) const;
    bool checkAppHasInstalledByID(const QString& bundleId) const;
    static int getManualIndexInGroup(const QString& bundleId);
    static bool isSupportSoftForUpdate(const QString& bundleId);
    static bool isMajorOCRPackage(const QString& bundleId);
    bool checkSerialNo(const QStringList& prefixes, const QString& storedSerial, const QStringList& options,
                       int* index) const;
    bool checkUpdateLocalConditionInfo(const RKXConditionInfo* condition) const;
    void getNeedUpdateDetailFromArray(const RKXUpdateList& items);
    void setOneMoreUpdateDetail(std::vector<std::shared_ptr<RKXDownloadInfo>>& chain,
                                const RKXUpdateDetail& item) const;
    static bool bundleIDAndVersionSort(const std::shared_ptr<RKXUpdateDetail>& a,
                                       const std::shared_ptr<RKXUpdateDetail>& b);
    static bool pubDateSort(const std::shared_ptr<RKXUpdateDetail>& a,
                            const std::shared_ptr<RKXUpdateDetail>& b);
    static void sortUpdateDetailByID(RKXUpdateList& list);
    // Relation and package grouping.
    bool createRelationTo(RKXUpdateList& list, bool updateXML);
    void createRelationBy(RKXUpdateList& list) const;
    void removePackageInfoByLocalVersion(RKXUpdateList& list) const;
    void removeInvalidPackageInfo(RKXUpdateList& list) const;
    void removePackageInfoByMinAndMaxVersion(RKXUpdateList& list) const;
    void createPackageTo(RKXUpdateList& list) const;
    void createPackageBy(RKXUpdateList& list) const;
    bool checkRelationAndPackageHaveNotSame(const RKXUpdateList& list) const;
    void createRelationAndPackageToArray(RKXUpdateList& list) const;
    void createRelationAndPackageByArray(RKXUpdateList& list) const;
    static std::shared_ptr<RKXUpdateDetail> getUpdateDetail(const QString& bundleId,
                                                            const RKXUpdateList& list);
    static std::shared_ptr<RKXUpdateDetail>
    getUpdateDetailAndVersion(const QString& bundleId, const QString& version, const RKXUpdateList& list);

    // New software.
    RKXUpdateList getNeedInstallDetailFromArray(const RKXUpdateList& items);
    static bool isSupportSoftForInstall(const QString& bundleId);
    bool isAppInstall(const QString& bundleId, const QString& appPath) const;
    bool checkInstallExpansionDetailByInstallDetail(const RKXUpdateDetail* item, const QStringList& serials);
    bool checkSupportBySerialNoForNotInstall(
        const QStringList& prefixes, const QString& storedSerial,
        const std::vector<std::shared_ptr<RKXInstallConditionInfo>>& owners) const;
    bool checkInstallLocalConditionInfo(const RKXLocalConditionInfo* local) const;
    // The clear form of a stored serial (lives only in the caller's string).
    QString descrambledSerial(const QString& storedSerial) const;

    // Update notices.
    static bool notificationVersionSort(const RKXUpdateNotificationContent& a,
                                        const RKXUpdateNotificationContent& b);
    static QString getAllStringNotificationContent(const std::vector<RKXUpdateNotificationContent>& notices);
    void getNeedNotificationDetailList(const RKXUpdateNotificationList& details);

    // Notifications.
    void getNeedNotificationDetailFromArray(const RKXNotificationList& items);
    bool checkNotificationConditionInfo(RKXNotificationDetail& item, const QStringList& serials) const;
    bool
    checkSupportBySerialNoForNotification(const QStringList& entries, const QString& storedSerial,
                                          const std::vector<RKXNotificationConditionInfo*>& owners) const;
    bool checkNotificationAPPConditionInfo(const RKXAPPConditionInfo* app) const;
    bool checkNotificationLocalConditionInfo(const RKXLocalConditionInfo* local) const;
    static bool itemIdSort(const std::shared_ptr<RKXNotificationDetail>& a,
                           const std::shared_ptr<RKXNotificationDetail>& b);
    RKXNotificationList _notificationDetail;

    // ---- the document chain ----
    // Registers the handlers of the chain's notifications on the default centre (removed with the
    // controller).
    void registerObservers();
    void didFinishDownload(const QVariant& object);
    void downloadFailed(const QVariant& error);
    void downloadNotifycationInfoStep();
    void downloadNotificationInfoDetail(const QUrl& url);
    void analyzeNotificationReadInfo();
    void cancelNotificationWnd();
    void downloadInstallerInfo();
    // 1 enough free space for the updater's own update; 0 not enough (confirmed); 2 not enough, cancelled.
    int checkBeforeSelfUpdate(const RKXUpdateDetail& updater);
    RKXNotificationCommonInfo _notificationCommonInfo;
    RKXUpdateCommonInfo _updateCommonInfo;
    RKXTreeNode _updateTree, _notificationTree;
    // Window hooks of the chain's end (the window coordinator installs them).
    std::function<void()> closeCheckingWnd;
    std::function<void()> showUpdateListWnd;
    std::function<void()> showNotificationWnd;
    std::function<void()> convertBackgroundAppToForegroundApp;
    // The self-update download (the download issue takes it from here).
    std::function<void(const std::vector<std::shared_ptr<RKXDownloadInfo>>&)> showDownloadWnd;

    // Read state, default check marks and the list's tree.
    bool analyzeReadInfo();
    int getNeedCheckOnCount(const RKXUpdateDetail& item) const;
    static bool isMajorUpdateDetail(const QString& bundleId);

    // What the selection reads of this computer (injectable for tests).
    std::function<QDateTime()> currentDate;      // now, UTC
    std::function<QString()> currentOSVersion;   // "major.minor"
    std::function<QString()> currentCountryCode; // "JP"; empty when none
    QByteArray _serialKeyPhrase;                 // the key and offset the serial list was scrambled with
    int _serialOffset = 0;

    // ---- the run's state ----
    RKXUpdateList _updateDetail;
    std::optional<RKXInstallExpansionList> _installExpansionDetail;
    QString _installDownloadUrl, _notifycationDownloadUrl, _installExpansionDownloadUrl,
        _countryInfoDownloadUrl, _eulaBaseUrl;
    bool _isDownloadUpdateXMLSuc = true, _isDownloadInstallXMLSuc = true,
         _isDownloadNotifycationXMLSuc = true, _isDownloadExpansionConditionXMLSuc = true;
    int _updateErrorMsgFlag = 8, _notInstallErrorMsgFlag = 8, _notifycationErrorMsgFlag = 0;
    int _iCheckNewSoft = 1;
    int _numDownloadType = 0;
    QString _localFilePath;
    int _setupType = 0;
    QStringList _serialNoList; // scrambled, as stored
    // Given to the connections only when the settings file could be read.
    bool _connectionSettingsGiven = false;
    RKXConnectionSettings _connectionSettings;
    QString _strQVINSTPlistFilePath;
    QVariantMap _QVinstplistInfo;
    bool _terminated = false;

    // ---- package download and installation ----
    // The chosen packages, one group each, in download (and install) order.
    std::vector<std::shared_ptr<RKXDownloadInfo>> _downloadInfo;
    int _numDownloadIndex = 0, _numDownloadIndexForInstallThread = 0, _numInstallIndex = 0;
    bool _bIsNeedSendMsg = false, _bInstall = true, _isDazuInstallSuc = false;
    // The suite's own folder packages install into, the installing program, the install log and the
    // machine-wide signing key (empty: the packages layer's configured one).
    QString _installPrefix, _installerProgram, _installLogPath, _signingKeyPath;
    RKXConnectController& packageConnection() { return *_RKXConnectController; }
    // Builds _downloadInfo from the chosen items (multi-version items become groups).
    void setDownloadInfo(const std::vector<std::shared_ptr<RKXDownloadInfo>>& groups);
    void sortDownload();
    void downloadInstaller();
    void didFinishPackageDownload();
    void packageDownloadFailed(const QVariantMap& error);
    void setDownloadInfoFailed();
    // The record of `group` that downloads (or installs) now.
    static std::shared_ptr<RKXDownloadInfo> downloadRecord(const RKXDownloadInfo& group);
    static std::shared_ptr<RKXDownloadInfo> installRecord(const RKXDownloadInfo& group);
    static bool isToBeInstalled(const RKXDownloadInfo& group, const RKXDownloadInfo& record);
    // Starts the installation with the first downloaded package (the installing window first).
    void startInstall();
    void openInstaller();
    void runInstall(const QString& packagePath);
    // The installer's output judged as the system installer's: empty, not UTF-8, "Error", "failed",
    // or "Cannot install" with "disabled" is a failure.
    static bool installOutputFailed(const QByteArray& output);
    // The failure analysis over the install log.
    QString getInstallErrorLogInfo(const QString& key) const;
    QString getInstallErrorLogInfoForFramework(const QString& dmgName) const;
    QString getInstallFaildMessage(const QString& bundleId, qint64 processId) const;
    QString getInstallFaildMessageForFramework(const QString& dmgName, qint64 processId) const;
    static QString getErrMsgInfoByInstallLogInfoForFramework(const QString& line, const QString& dmgName);
    QString getErrMsgInfoByInstallLogInfo(const QString& line, const QString& key) const;
    void resetInfoWhenInstallFailed();
    void resetDownloadInfoWhenInstallFailed(const RKXDownloadInfo& failed);
    void resetHOCR004WhenDazuInstallFailed();
    // The user asked to stop the downloads: the transfer pauses while the stop question is open.
    void downloadCancel();
    // The chosen groups arrive from the last window before the download: the download window shows and
    // the first package starts.
    void startDownloads(const std::vector<std::shared_ptr<RKXDownloadInfo>>& groups);
    std::function<void(const QVariantMap&)> updateDownloadStatusWnd;
    // The readme page: the list goes to the window, which shows blank while its readme downloads.
    void showReadMeWnd(const RKXUpdateList& items);
    void downloadReadMe(const QString& address);
    std::function<void(const RKXUpdateList&)> setUpdateDetailToReadMeWnd;
    std::function<void()> showBlankReadMeWnd;
    std::function<void(const QString&)> showReadMeWndWithFile;
    // Hooks of the download and installing windows and of the count record.
    std::function<void()> updateDownloadInfo, closeDownloadWnd, showInstallingWnd, updateInstallView,
        closeInstallingWnd, runSendMsg;
    std::function<void(const RKXDownloadInfo&)> saveDownloadInfoToFile;
    std::function<QString()> homeApplicationVersion; // the installed home application's version

    // ---- the download-count record ----
    static QString downloadCountRecordFile(); // next to the lock file: "DownloadCount.plist"
    static QString installationIdFile();      // the user's random installation id
    static QString setValueToMD5String(const QString& value);
    QString getRecentSerialNo() const;
    // The machine's name in the record: the user's installation id (made on first use).
    QString getMacAddress() const;
    QString getConnParam(const QString& storedSerial, const QString& softName, const QString& versionInfo,
                         bool isUpdate, const QString& urlInfo) const;
    QString getDownloadCountInfo(const RKXDownloadInfo* info) const;
    void appendDownloadCountRecord(const RKXDownloadInfo& info);
    void launchDownloadCountReporter();
    QString _downloadCountProgram; // the count reporter; next to the updater by default

    // ---- licence agreements, the country information and the privacy policy ----
    // Starts the agreement step for the chosen items: the first page's window shows blank while its
    // agreement downloads (a web agreement's address needs the country information first).
    void showConsentWnd(const RKXUpdateList& items);
    void downloadConsent(const QString& address);
    void downloadConsentHtml(const QString& address);
    // Shows page "ConsentIndex" of "ConsentGroup" in the window of its kind.
    void showConsentHtmlWndOrConsentWndAgain(const QVariantMap& request);
    // The first free name in the temporary folder for a web agreement's address: name, name_1, ...
    void createLocalSavePathForHtmllicense(const QString& address);
    // The web agreement's address of `item` from the licence-document service and the country flags.
    QString eulaUrlFor(const RKXUpdateDetail& item) const;
    // Fetches the country-information document, evaluates it and then runs `then` with the outcome;
    // a failure has shown its alert.
    void getLicenseDocumentURL(std::function<void(bool)> then);
    void downloadCountryInfo();
    bool getDownloadCountryInfo();
    // Sets the country code and its two cloud flags from the evaluated country information and
    // hands the cloud flag to the agreement windows.
    void setCountryFlags();
    void anaPrivacyPolicyXml();
    void getPrivacyPolicyURL();
    void showPrivacyPolicyWnd(const QVariantMap& request);
    std::optional<RKXCountryInfo> _dicUserInfo; // set once the document was downloaded in this run
    int _downloadCountryInfoResult = 0;
    bool _bdownloadCountryInfoFinished = false, _bGetDownloadCountryInfoSuc = false,
         _bGetDownloadCountryInfoOver = false;
    std::vector<std::shared_ptr<RKXCommonCountryDetail>> _arrCountryInfo;
    QString _strCountryCode;
    bool _bCountryCodeSupportCould = false, _bZavarUruvSupportCould = false;
    std::optional<RKXPrivacyPolicyList> _arrPrivacyPolicyInfo;
    QUrl _uPrivacyPolicyInfoURL;
    QString _privacyPolicyDocumentPath; // the shipped document; the program's resources by default
    // Hooks of the agreement and privacy windows (the window coordinator installs them).
    std::function<void(const RKXUpdateList&)> setUpdateDetailToConsentWnds;
    std::function<void()> showBlankConsentWnd, showBlankConsentHtmlWnd;
    std::function<void(const QString&)> showConsentWndWithFile, showConsentHtmlWndWithFile;
    // Sets the window's page index and shows the page (web: true for the web window).
    std::function<void(bool web, int index)> showConsentPage;
    std::function<void(bool)> setCountryCodeSupportCouldToConsentWnds;
    std::function<void(const QUrl&, int, const RKXUpdateList&, const RKXUpdateList&)> showPrivacyPolicyWindow;

    // ---- quitting programs (this user's only) ----
    // The home application's folder in the suite's prefix.
    QString homeApplicationFolder() const;
    // The programs the home-application close sequence quits, in order.
    static QStringList homeFamilyBundleIDs();
    std::vector<RKXRunningApplication> runningApplications() const;
    bool isApplicationRunning(const QString& bundleId) const;
    int quiteCurrentUsersApplicationInFolder(const QString& folder);
    void doKillProcess(const QString& processName);
    bool quiteCurrentUsersAppWithAppID(const QString& bundleId, const QString& folder);
    bool checkCurrentUsersAppProcessByAppID(const QString& bundleId, const QString& folder) const;
    // The close sequence (on the calling thread): YES when every program of the family has ended.
    bool terminateDazuAppThread(bool quitPrograms);
    // Shows the waiting window and runs the close sequence on a thread of its own; the result goes to
    // the update list window and the waiting window closes, on this thread.
    void showDazuAppCloseWaitingWnd(bool quitPrograms);
    std::function<void()> showDazuAppCloseWaitingWindow, closeDazuAppCloseWaitingWnd;
    std::function<void(bool)> setTerminateDazuAppFlagToUpdateListWnd;
    // Starts the engine, the daemon and the home application again, one second apart.
    void launchQVHUpdaterApp();

private:
    void advanceInstallCursor();
    void installNextWhenDownloaded();
    void installFailed(const std::shared_ptr<RKXDownloadInfo>& group,
                       const std::shared_ptr<RKXDownloadInfo>& record, const QString& detail);
    void installEnded();
    void countryInfoFinished();
    std::function<void(bool)> countryInfoDone_;
    QProcess* installProcess_ = nullptr;
    std::thread closeSequence_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0); // blocks queued to the main thread check it
    bool installWaiting_ = false, installStarted_ = false;
    std::vector<quint64> observers_;
    std::shared_ptr<qv::Clock> clock_;
    std::unique_ptr<RKXConnectHttpsController> _RKXConnectHttpsController;
    std::unique_ptr<RKXConnectController> _RKXConnectController;
};
