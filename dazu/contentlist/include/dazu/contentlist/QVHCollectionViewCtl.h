#pragma once

// What the summary and the thumbnail controllers share (they are twins that must behave alike):
// the grouped contents behind their collection view, the data-source setter whose reload waits for
// the end of a mouse action, the no-file views, the observers while the view is on screen, the
// section counts and header sizes, and the background by appearance. GUI thread only.

#include "dazu/contentlist/ContentListChildren.h"
#include "dazu/contentlist/QVHCollectionReload.h"
#include "dazu/contentlist/QVHGroupedContentModel.h"
#include "dazu/contentlist/QVHGroupedDataSource.h"
#include "dazu/contentlist/QVHSelectionChecks.h"
#include "dazu/contentlist/QVHSummaryAndThumbnailEventView.h"

#include "QVDispatch/NotificationCenter.h"

#include <QLabel>
#include <QPointer>

#include <functional>
#include <memory>

namespace qv::dazu {

class QVHFileListNoFileForSyncViewCtl;
class QVHCollectionCommands;

// The notifications both controllers observe while their view is on screen.
namespace CollectionNotification {
inline constexpr char fileSortKey[] = "fileSortKey";
inline constexpr char TitleChangeFail[] = "TitleChangeFail";
inline constexpr char ToolBarFavouriteChange[] = "ToolBarFavouriteChange";
inline constexpr char ChangeTitleFromMetaVC[] = "ChangeTitleFromMetaVC";
inline constexpr char AddTag[] = "AddTag";
inline constexpr char SelecteAllFiles[] = "SelecteAllFiles";
inline constexpr char PCDataReload[] = "PCDataReload";
} // namespace CollectionNotification

class QVHCollectionViewCtl : public QObject,
                             public QVHCollectionListChild,
                             public QVHCollectionViewDataSource {
    Q_OBJECT
public:
    // Retry of a reload that waits for a mouse action, and the wait after which it runs anyway (a
    // mouse-up that never came).
    static constexpr int kMouseWaitRetryMs = 200;
    static constexpr int kMouseWaitLimitMs = 5000;
    static constexpr qreal kHeaderHeight = 25;

    // What the controller asks of its surroundings; tests replace them.
    struct Environment {
        // Runs `step` on the main loop after `ms`.
        std::function<void(int ms, std::function<void()> step)> scheduleAfter;
        std::function<qint64()> nowMs;
        std::function<Qt::MouseButtons()> mouseButtons;
        std::function<bool()> isDataSync;
        std::function<QString()> dataSyncSortKey;
        std::function<bool()> isAIDBUpdating;
        std::function<bool()> isKeywordSearching;
        std::function<FolderType()> folderType;
        std::function<QString(const QString&)> localize;
        NotificationCenter* center = nullptr;
    };
    static Environment defaultEnvironment();

    ~QVHCollectionViewCtl() override;

    // ---- the content area's side ----
    QWidget* view() override;
    QWidget* willBeKeyView() override { return collectionView(); }
    QWidget* collectionView() override;
    void setFlags(const QVHListPushFlags& flags) override;
    void setDataSource(const QVariantList& contents) override { set_dataSource(contents); }
    void displayNofileView(bool isDisplay) override;
    void removeNofileForSyncView() override { displayNofileViewForSync(false); }
    void selecteFilesAndScrollToSelectedFile(const QStringList& objectIds) override;

    // ---- the controller ----
    void set_dataSource(const QVariantList& contents);
    const QVariantList& dataSource() const { return _dataSource; }
    void displayNofileViewForSync(bool isDisplay);
    void setFirstResponderInView();
    void waitTillMouseUpEnd(quint64 generation);
    void setMouseStatus();
    const QVHGroupedList& getCollectionViewDataSource() const {
        return grouped_.getCollectionViewDataSource();
    }
    QVHSummaryAndThumbnailEventView* eventView();
    // The content commands, preview and drag and drop of the view (made with the view).
    QVHCollectionCommands* contentCommands() {
        view();
        return commands_.get();
    }
    const QVHGroupedDataSource& groupedDataSource() const { return grouped_; }
    QLabel* nofileText() {
        view();
        return nofileText_;
    }
    QVHFileListNoFileForSyncViewCtl* nofileForSyncView() const { return nofileForSyncViewCtl_.get(); }
    // The sort key the counts and headers follow: the data-sync setting's in the data-sync view.
    QString effectiveSortKey() const;
    // The size of a section's header band.
    QSizeF referenceSizeForHeaderInSection(int section);

    // The data source of the event view.
    int numberOfSections() override;
    qint64 numberOfItemsInSection(int section) override;
    void fillItem(QVHCollectionItemRenderer& item, const QVHIndexPath& path) override;
    std::optional<QString> headerTitle(int section) override;
    void didChangeSelection(const QList<QVHIndexPath>& selected,
                            const QList<QVHIndexPath>& deselected) override;
    void favouriteClicked(const collectionItemFavoriteKey& key) override;
    // Records the object id for the next reload and asks for the opposite of the item's state.
    void requestFavourite(const collectionItemFavoriteKey& key);
    // The rename command: starts the title edit of the one selected item; with a message and no edit
    // while a scan-to application holds it; nothing unless exactly one item is selected.
    void rename();
    // Sends a new title: refused with a message while a scan-to application holds the content, not
    // sent in the data-sync view or in cloud-service mode. Without a rename handler it goes to the
    // shared store.
    void requestRename(const collectionItemRenameKey& key);
    // An error sheet closed: when it was the failure of the last rename (its session in the
    // notification's "SESSIONID"), the renamed item shows its stored title again; nothing otherwise.
    void titleChangeFailed(const QVariantMap& userInfo);
    // The request session of the last rename sent, kept for its failure after its reply.
    QString renameSessionID() const { return renameFailure_.second; }
    // Whether the application is in cloud-service mode (the user defaults' unless a test sets it).
    std::function<bool()> isCloudMode;
    // An item's data-sync button asks for its content: nothing while a sheet or modal window is open;
    // refused with a message while a scan-to application holds it, when its folder access is
    // refused, its file is missing or it has no file; otherwise sent for the contents whose files
    // exist, and `_bSelFileToSync` cleared when it is not the first selected content.
    void setbDataSync(const QVariantMap& content);
    // Where the data-sync request goes (the shared store unless a test sets another).
    std::function<void(const QStringList& objectIds)> onDataSync;
    void renamed(const collectionItemRenameKey& key) override;

    // Where favourite and rename requests of the items go (the content list's handlers). Without a
    // favourite handler the request goes to the shared store with the opposite of the item's state.
    std::function<void(const collectionItemFavoriteKey&)> onFavourite;
    std::function<void(const collectionItemRenameKey&)> onRename;
    // Runs instead of the re-sort when "fileSortKey" arrives (tests, other hosts).
    std::function<void()> onSortBy;
    // The label pane's request of "AddTag".
    std::function<void()> onAddTag;

    // Fields of both controllers.
    bool bSearchFile = false;
    bool isScanUpdate = false;
    bool bToolBarFavourite = false;
    QVariantList _oldData;
    bool _isWaiting = false;
    bool _isAscending = false;
    QString _sortKey;
    QStringList _arrFavoriteObjectID;
    QString _strActionType;
    bool _bModeIsbeChanged = false;
    bool _bUpdateWithSearch = false;
    bool _bUpdateByStartOrAdd = false;
    bool _bMetaUpdate = false;
    bool _bToolbarNotice = false;
    bool _bViewDidFirstAppear = true;
    bool _bToolBarFavouriteStateChange = false;
    bool _bsort = false;
    QString _strRenameId;
    bool _bSelFileToSync = true;
    bool _bUpdateWithSync = false;
    // Where the list handed over last differs from the one before (from the flags), until a reload
    // takes it.
    std::shared_ptr<const QVHListDelta> listDelta_;

    // Reloads run so far, and whether the observers are installed.
    int reloadCount() const { return reloadCount_; }
    bool observing() const { return !tokens_.empty(); }
    // A number that grows with every new list and every reload; deferred steps of an older one do
    // nothing.
    quint64 generation() const { return generation_; }

    // ---- the reload pass, the re-sort and the selection restore ----
    QVHReloadServices reloadServices = QVHReloadServices::standard();
    void prepareForReload();
    QList<QVHIndexPath> setViewSelections();
    // The view shows the list again, then the selection and the scroll follow. A list changed in place
    // (`reloadView` false) keeps its laid-out items and shows its changed records only.
    void loadHandle(const QList<QVHIndexPath>& selIndexPaths, bool reloadView = true);
    // The handler of "fileSortKey" unless onSortBy is set.
    void sortBy();
    void layoutInvalidate();
    void dataLoad();
    void openFileInRecentOpenFolder(const QVariantList& recentOpenFileInfos, qint64 numOpenFiles);
    void updateSelections();
    void scrollToFirstSelectedItemVisible(bool isFavouriteChange);

    // The view-file name.
    virtual QString nibName() const = 0;

protected:
    QVHCollectionViewCtl(QVHCollectionStyle style, Environment environment);
    virtual void loadView();
    // The reload pass: groups the list, moves the model to it and redraws.
    virtual void reload();
    // The view was laid out or changed appearance.
    virtual void viewDidLayout();
    virtual void viewDidAppear();
    virtual void viewDidDisappear();
    // Shows the size bar unless a no-file view or the content area hides it (thumbnails only).
    virtual void updateSliderVisibility() {}
    bool nofileShown_ = false;
    bool syncViewShown_ = false;
    bool sliderHiddenByArea_ = false;
    QString localized(const char* key) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    Environment env_;
    QVHCollectionStyle style_;
    QPointer<QWidget> view_;
    QPointer<QVHSummaryAndThumbnailEventView> eventView_;
    QPointer<QLabel> nofileText_;
    std::unique_ptr<QVHFileListNoFileForSyncViewCtl> nofileForSyncViewCtl_;
    // Null once the view that held the data-sync view has deleted it with itself.
    QPointer<QWidget> nofileForSyncGuard_;
    QVHGroupedDataSource grouped_;
    QVHGroupedContentModel model_;
    QVariantList _dataSource;
    FolderType folderType_;

private:
    // Its reload after a data-sync change runs the reload pass.
    friend class QVHCollectionCommands;
    QVHItemContext itemContext() const;
    // The modes the summary rows are filled with, read once per list or reload.
    const QVHSummaryViewModes& itemModes();
    QVHSummaryViewModes itemModes_;
    std::optional<quint64> itemModesGeneration_;
    void clearAllRecordIndexPath();
    // Selects without publishing (the restore publishes itself when it should).
    void selectQuietly(const QList<QVHIndexPath>& paths);
    void afterDelay(int ms, std::function<void()> step);
    bool restoringSelection_ = false;
    // Search results arrive as the user types: the newest list of an event-loop turn is reloaded once.
    void reloadOncePerTurn();
    bool turnReloadPending_ = false;
    std::vector<ObserverToken> tokens_;
    int reloadCount_ = 0;
    quint64 generation_ = 0;
    qint64 waitingSince_ = 0;
    QVHItemContext context_;
    // The object id and request session of the last rename sent.
    std::pair<QString, QString> renameFailure_;
    std::unique_ptr<QVHCollectionCommands> commands_;
};

} // namespace qv::dazu
