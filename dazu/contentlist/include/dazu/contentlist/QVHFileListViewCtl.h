#pragma once

// The main window's content area: it holds one of every list that can be shown there (summary,
// detail list, thumbnails, the three index lists, the cloud-service list), shows the one the
// toolbar's and sidebar's user defaults choose, follows the "Files" slice of the main-window store
// and pushes the contents it lists into the shown list, with a spinner while the store fetches.
//
// Everything that touches a list runs on the GUI thread: the store's reactions and the user-default
// changes arrive there by queued calls.

#include "dazu/contentlist/ContentListChildren.h"
#include "dazu/contentlist/QVHContentRecords.h"

#include "dazu/common/QVHFileListDataModel.h"
#include "dazu/state/Models.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/ReduxViewController.h"

#include <QPointer>
#include <QStackedWidget>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace qv::dazu {

class QVHDocTypeChangeModel;
class QVHContentOpener;
class QVHCardExportProgress;

// The sidebar's item type of this computer's folder.
inline constexpr int kFolderTypeThisPC = 6;

// The panel's own document types, as the metadata panel counts them.
enum class QVHPanelDocType { documents = 0, photos = 1, businessCards = 2, receipts = 3, none = 4 };

// Asks the split view to widen the metadata panel for a panel type.
using QVHExpandMetaViewHandler = std::function<void(QVHPanelDocType)>;

// The display modes ("currentViewModeTag", "dataSyncCurrentViewModeTag") and index modes
// ("currentIndexListModeTagKey").
enum class FileListViewMode { summary = 0, detail = 1, thumbnail = 2, none = 3 };
enum class IndexListMode { company = 0, personName = 1, store = 2, none = 3 };

// User defaults the content area reads, observes and writes.
namespace FileListDefaultsKey {
inline constexpr char isQcloud[] = "isQcloud";
inline constexpr char isDataSync[] = "isDataSync";
inline constexpr char currentViewModeTag[] = "currentViewModeTag";
inline constexpr char dataSyncCurrentViewModeTag[] = "dataSyncCurrentViewModeTag";
inline constexpr char currentIndexListModeTagKey[] = "currentIndexListModeTagKey";
inline constexpr char isDisplayFavoriteFiles[] = "isDisplayFavoriteFiles";
inline constexpr char SelectedContens[] = "SelectedContens";
} // namespace FileListDefaultsKey

// Notifications of the default centre the content area observes or posts, and their keys.
namespace FileListNotification {
inline constexpr char addfilesSetToSave[] = "addfilesSetToSave";
inline constexpr char scanfilesSetToSave[] = "scanfilesSetToSave";
inline constexpr char updateIndexDataSource[] = "updateIndexDataSource";
inline constexpr char SetFirstResponderInFileListView[] = "SetFirstResponderInFileListView";
inline constexpr char FileListViewKeyDown[] = "FileListViewKeyDown";
inline constexpr char SelInRecentlyScan[] = "SelInRecentlyScan";
inline constexpr char SelInThisPCFolder[] = "SelInThisPCFolder";
inline constexpr char updateContentSelState[] = "updateContentSelState";
inline constexpr char MetaViewUpdate[] = "MetaViewUpdate";
inline constexpr char contentsCount[] = "contentsCount";
inline constexpr char isselectHidden[] = "isselectHidden";
inline constexpr char event[] = "event";
inline constexpr char object[] = "object";
} // namespace FileListNotification

// Keys of the Files slice's progress information.
namespace FileListProgressKey {
inline constexpr char SESSIONID[] = "SESSIONID";
inline constexpr char COMPLETE_COUNT[] = "COMPLETE_COUNT";
inline constexpr char TOTAL_COUNT[] = "TOTAL_COUNT";
inline constexpr char PROCESSSESSIONID[] = "PROCESSSESSIONID";
inline constexpr char ACTION[] = "ACTION";
inline constexpr char CurrentTitle[] = "CurrentTitle";
inline constexpr char ACTION_DELETE_SYNCDATA_RE[] = "ACTION_DELETE_SYNCDATA_RE";
} // namespace FileListProgressKey

// Store action types that change a refresh.
namespace FileListActionType {
inline constexpr char search[] = "##ActionType-File-search##";
inline constexpr char getSyncfiles[] = "##ActionType-File-getSyncfiles##";
inline constexpr char getSyncfilesError[] = "##ActionType-File-getSyncfiles-error##";
inline constexpr char emptyfilesstate[] = "##ActionType-File-emptyfilesstate##";
inline constexpr char editMata[] = "##ActionType-File-editMata##";
inline constexpr char rename[] = "##ActionType-File-rename##";
inline constexpr char datasync[] = "##ActionType-File-datasync##";
inline constexpr char updateScannedData[] = "##ActionType-DazuMain-updateScannedData##";
inline constexpr char extAppUpdate[] = "##ActionType-extAppUpdate##";
inline constexpr char favorite[] = "##ActionType-File-favorite##";
inline constexpr char registerNotice[] = "##ActionType-register##";
inline constexpr char add[] = "##ActionType-File-add##";
inline constexpr char updateStatus[] = "##ActionType-updateStatus##";
inline constexpr char updateOCRFinished[] = "##ActionType-updateOCRFinished##";
} // namespace FileListActionType

// The option kinds the index lists ask for, by index mode.
QString optionKindOf(QVHIndexListKind kind);

// Registers the content area's defaults (at application start): "isQcloud" false, so that the
// first window shows a list.
void registerContentAreaDefaults();

class QVHFileListViewCtl : public qv::redux::QVReduxViewController {
    Q_OBJECT
public:
    // What the content area reaches of the rest of the application; each has a working default.
    struct Services {
        // The main-window store; null when there is none.
        std::function<qv::redux::StorePtr<qv::redux::StateDict>()> store;
        // The metadata option request for one kind; the reply goes to `fill` (on any thread).
        std::function<void(const QStringList& kinds, std::function<void(const QVariantMap&)> fill)>
            initMetaData;
        std::function<void()> cancelSearch;
        // The stored search of the store's "SearchDic"; none without one.
        std::function<std::optional<QVHSearchDataModel>()> storedSearch;
        // Runs the stored search again with another origin.
        std::function<void(const QVHSearchDataModel& search, searchWhereType whereType)> searchFiles;
        // The shared and the data-sync progress windows.
        std::function<void(const QVariantMap& info, const QString& sessionID)> sharedProgress;
        std::function<void()> endSharedProgress;
        std::function<void(const QVariantMap& info, const QString& sessionID)> dataSyncProgress;
        std::function<bool()> dataSyncProgressShown;
        std::function<void()> endDataSyncProgress;
        // The application's one focus request of the run: the first provider that gives a view has
        // it take the focus.
        std::function<void(std::function<QWidget*()> provider)> makeFirstResponderIfNeeds;
        // Recalculates the window's key-view loop (Qt keeps the focus chain itself).
        std::function<void(QWidget* window)> recalculateKeyViewLoop;
        // Runs `task` on the GUI thread after `ms` milliseconds.
        std::function<void(int ms, std::function<void()> task)> runAfter;
        // The spinner's view over the area.
        std::function<QWidget*(QWidget* parent)> makeProgressView;
        std::function<void()> updateNoDataQuickLook;
        // The sidebar's selected item type; the selected content records.
        std::function<int()> folderType;
        std::function<QVariantList()> selectedFiles;
        std::function<bool()> isinSearching;
        // Writes the scan-spec log line of a refresh.
        std::function<void(const QStringList& messages)> scanSpecLog;
    };
    static Services defaultServices();

    explicit QVHFileListViewCtl(Services services = defaultServices(),
                                ContentListFactories factories = contentListFactories(),
                                QWidget* parent = nullptr);
    ~QVHFileListViewCtl() override;

    // ---- the lists ----
    QVHDetailListChild* FLctr() const { return FLctr_.get(); }
    QVHCollectionListChild* sortctr() const { return sortctr_.get(); }
    QVHCollectionListChild* Thumbnailctr() const { return Thumbnailctr_.get(); }
    QVHIndexListChild* companyListCtrl() const { return index_[0].get(); }
    QVHIndexListChild* personNameCtrl() const { return index_[1].get(); }
    QVHIndexListChild* storeListCtrl() const { return index_[2].get(); }
    QVHCloudListChild* qcloudFileListViewCtl() const { return cloud_.get(); }
    // The list whose view is shown; null while none is.
    QVHContentListChild* currentModeViewController() const { return current_; }
    QWidget* currentView() const { return _currentView; }
    QStackedWidget* stack() const { return stack_; }

    std::optional<int> currentFileListViewMode() const { return _currentFileListViewMode; }
    std::optional<int> currentIndexListMode() const { return _currentIndexListMode; }

    QVHFileListDataModelDict vm;
    QVariantList currentfiles;
    QStringList arrOpendFileObjectId;
    bool btoolbarfavorite = false;
    bool _bupdatebystartoradd = true;
    QString _strcurrentActiontype;
    bool _isQcloud = false;
    QPointer<QWidget> _progressView;

    // ---- hosting and switching ----
    void setFileListView();
    void addQcloudFlieListView();
    void addQcloudSyncFlieListView();
    // The reaction to a change of an observed user default.
    void observeValue(const QString& keyPath, const QVariant& newValue);
    void updateIndexListDatasource();
    QWidget* willBeKeyView() const;
    void SetFirstResponderInFileListView();
    void fileListViewKeydownNotification(const QVariant& object);
    // The view of the content list in force that takes focus and keys; null when it has none.
    QWidget* contentListFocusView() const;
    void addProgressView();
    void displayProgressView();
    void hideProgressView();
    bool isProgressShown() const;
    void setExpandMetaViewHandler(QVHExpandMetaViewHandler handler) {
        _expandMetaViewHandler = std::move(handler);
    }
    void _expandMetaViewIfNeeds();
    void selScanContentInRecentlyScan(const QVariant& object);
    void selContentInThisPCFolder(const QVariant& object);

    // ---- refresh from the store ----
    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;
    void handleChange(const QVariant& oldState, const QVariant& newState) override;
    // The reaction on the GUI thread.
    void reactToFiles(const QVariant& oldValue, const QVariant& newValue);
    void UpdateListViewData(bool bwithSearch, bool bwithmetaedit, bool bfavoritechange, bool bmodechange);
    void favoriteupdate(bool favoritesOnly);
    void addfilesSetToSave(const QVariant& object);
    void scanfilesSetToSave(const QVariant& object);

    // Opening the selected contents (it observes "PreviewOpenFiles"), and the business-card
    // exporter's delegate; both made with the view.
    QVHContentOpener* contentOpener() const { return opener_.get(); }
    QVHCardExportProgress* cardExportDelegate() const { return cardExport_.get(); }

    // Refreshes run so far, and pushes into the summary or thumbnail view still waiting.
    int refreshCount() const { return refreshCount_; }
    bool searchPushPending() const { return searchPush_.isActive(); }

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showList(QVHContentListChild* child);
    void emptyList(std::optional<int> mode);
    QVHCollectionListChild* collectionOf(std::optional<int> mode) const;
    void observeDefaults();
    void observeNotifications();
    void refreshStep(const QVFilesModel& value);
    void pushCollection(QVHCollectionListChild* child, QVHListPushFlags flags);
    void requestFirstResponder();
    void recalculateKeyViewLoopLater();
    void layoutChildren();
    void selectInShownList(const QVariant& object);
    // The option request of an index list, its reply filling that list.
    void requestIndexData(int which);

    Services services_;
    std::unique_ptr<QVHDetailListChild> FLctr_;
    std::unique_ptr<QVHCollectionListChild> sortctr_;
    std::unique_ptr<QVHCollectionListChild> Thumbnailctr_;
    std::unique_ptr<QVHIndexListChild> index_[3];
    std::unique_ptr<QVHCloudListChild> cloud_;
    QVHContentListChild* current_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    QPointer<QWidget> _currentView;
    std::optional<int> _currentFileListViewMode;
    std::optional<int> _currentIndexListMode;
    QVHExpandMetaViewHandler _expandMetaViewHandler;
    std::unique_ptr<QVHDocTypeChangeModel> docTypeChangeModel_;
    bool reducerAppended_ = false;
    std::vector<ObserverToken> observers_;
    QMetaObject::Connection defaultsConnection_;
    // The delayed push of a search result: one timer, so a burst of pushes gives one reload with the
    // newest list.
    QTimer searchPush_;
    QVHCollectionListChild* searchPushChild_ = nullptr;
    QVHListPushFlags searchPushFlags_;
    int refreshCount_ = 0;
    // The slice's array behind vm.Files during a refresh step.
    std::optional<QVariantList> sliceFiles_;
    // The slice's array vm.Files follows (written only by the refresh step), and vm.Files' array then.
    QVariantList filesFollowed_;
    const QVariantMap* filesFollowedData_ = nullptr;
    // Where the slice's array differs from the one followed before, during a refresh step.
    std::shared_ptr<const QVHListDelta> sliceDelta_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Opening and the card-export delegate (QVHContentOpener.cpp).
    void setUpOpening();
    std::unique_ptr<QVHContentOpener> opener_;
    std::unique_ptr<QVHCardExportProgress> cardExport_;
};

} // namespace qv::dazu
