#pragma once

// The target of most main-menu commands: display modes, search, sorting, favourites, trash, import,
// data transfer through the converter, the cloud refresh and status page, the folder update; and
// the validation that enables, hides and checks the menu's items before they show or trigger.

#include "Broadcasts.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class QAction;
class QMenuBar;
class QWidget;

namespace qv::dazu::app {

// Web addresses and programs of the deployment; each is a user default of the home application
// with the value below as its default.
namespace DeploymentSetting {
inline constexpr char SupportSite[] = "supportSiteURL";
inline constexpr char MakerSite[] = "makerSiteURL";
inline constexpr char MakerHosts[] = "makerWebHosts";
inline constexpr char CountryInfoURL[] = "countryInfoURL";
inline constexpr char OnlineUpdateApp[] = "onlineUpdateAppPath";
inline constexpr char OnlineUpdateSettingApp[] = "onlineUpdateSettingPath";
inline constexpr char ServiceStatusHostJP[] = "serviceStatusHostJP";
inline constexpr char ServiceStatusHostEU[] = "serviceStatusHostEU";
inline constexpr char ServiceStatusHostUS[] = "serviceStatusHostUS";
} // namespace DeploymentSetting
QVariantMap deploymentDefaults();
// The stored value of a deployment setting, else its default.
QVariant deploymentSetting(const char* key);

// The kinds of the selected sidebar item.
struct FolderType {
    bool bScanHistory = false;
    bool bRecentOpen = false;
    bool bSmartView = false;
    bool bFolder = false;
    bool bIndexView = false;
    bool bInTrash = false;
    bool bCheckSuccess = false;
};
// The kinds as the sidebar's "SelectedItemType" names them.
FolderType folderTypeOf(int selectedItemType);

// What the menu reaches beyond the broadcast handlers' environment: windows, the content list's
// selection, the shared progress window and the workspace. Neutral defaults as there.
class MenuEnvironment : public BroadcastEnvironment {
public:
    // The application's main window (W) and the home main window (M).
    virtual QWidget* applicationMainWindow();
    virtual QWidget* homeMainWindow();
    virtual bool windowHasSheet(QWidget* window);
    virtual bool anyWindowHasSheet();
    virtual bool modalWindowRuns();
    virtual bool tutorialBlocks(const QString& action);
    virtual bool scannerListed();
    virtual bool isScanningStatus();
    virtual bool wizardRunning();
    virtual std::optional<QVariantMap> storeState();
    virtual bool isDataSync();
    virtual QVariantList selectedFiles();
    virtual bool isSearching();
    virtual bool hasCloudAccount();
    virtual bool isOKForContentsToExport();
    virtual bool validateBeforeDataSync();
    virtual bool isLocalPCSyncedContent(const QVariantList& files);
    virtual bool selectionHasContentWithoutPath(const QVariantList& files);
    virtual bool hasAIOcrContent(const QVariantList& files);
    virtual bool contentFileExists(const QVariantMap& file);
    virtual bool isAIDBUpdating();
    virtual QString firstPreferredLanguage();

    // Files chosen in an open panel on the main window; `done` gets the paths (none: cancelled).
    virtual void chooseFilesToImport(std::function<void(const QStringList&)> done);
    virtual bool filesAllowed(const QStringList& paths);
    // The shared progress window.
    virtual void runProgressWindow(int wndType, const QString& sessionID);
    virtual void setProgressInfo(int wndType, const QVariantMap& info, const QString& sessionID);
    // A sheet alert on the home main window; `done` gets the button pressed.
    virtual void showSheetAlert(const QString& key, const QString& message, const QStringList& buttons,
                                int style, std::function<void(int)> done);
    virtual bool openURL(const QUrl& url);
    // Contents the running scan's destination application still edits.
    virtual QVariantMap objectIDsEditedByScanTo();
    // Stand-ins of the content list controller's operations on the selection.
    virtual void fileListOperation(const QString& operation, const QVariantList& files);
    virtual void showMsgForSyncingData();
    virtual void openImportExportWindow();
    virtual void collectLog();
};

// No scan runs by the main store's scan state, and no profile window is open: what collecting a
// support log needs.
bool noScanAndNoProfileWindow(MenuEnvironment& env);

class MainMenuController : public QObject {
    Q_OBJECT
public:
    MainMenuController(MenuEnvironment& env, QMenuBar* bar, QObject* parent = nullptr);

    // The actions this controller answers.
    static const QStringList& actions();
    static bool handles(const QString& action);
    // Whether the item is enabled now; also keeps hidden states and check marks in step.
    bool validateUserInterfaceItem(QAction* item);
    void perform(QAction* item);

    // Folder update: the empty id stands for every folder.
    void updateFloder(const QString& folderId);
    void updateShowNotFoundFileDeleteMsg(const QString& folderId, qint64 count, bool synced);
    void delForUpdateFloder(const QString& folderId, std::optional<bool> bDelSyncFiles);

    // Starts the converter with its arguments; false when it is missing or did not start.
    static bool launchConvertAPP(const QString& agrument, const QString& agrument2);
    static pid_t convertAppProcessIdentifier();
    // The cloud service's status page of a region ("JP", "EU", anything else the United States).
    static QUrl serviceStatusURL(const QVariant& countryInfo);

private:
    bool validateAction(const QString& action, QAction* item);
    bool validateBeforeCollectLog();
    bool validateBeforePreferences();
    bool validateBeforeSearchAction();
    bool viewModeRule(std::initializer_list<int> allowed);
    bool validateBeforeSortAction();
    bool validateBeforeFavouriteAction();
    bool validateBeforeSortModeChange();
    bool validateBeforeDataTransfer_Receipt();
    bool validateBeforeRevealFileInFinder();
    bool validateBeforeDataSyncSortModeChange();
    bool validateBeforeDataSyncSortAction();
    void setChecked(const char* path, bool on);
    void setHidden(const char* path, bool hidden);
    void importFiles();
    void startFolderUpdate(const QString& folderId);
    void folderReply(const QString& folderId, const QVariantMap& reply, bool update);
    void post(const char* name, const QVariant& object = {}, const QVariantMap& userInfo = {});

    MenuEnvironment& env_;
    QPointer<QMenuBar> bar_;
};

} // namespace qv::dazu::app
