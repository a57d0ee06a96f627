#pragma once
// The main window's navigation sidebar: its view model, the builders of its rows, its start-up
// (the first tree, the five slices it registers, the first folder load, the fifteen notifications
// it observes) and the dispatch of the store's state changes to the refreshes of its branches.
// The outline is a tree view over SidebarModel; everything but handleChange() runs on the GUI
// thread.

#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/contentlist/QVHContentPasteboard.h"
#include "dazu/sidebar/QVHFolderListOutlineView.h"
#include "dazu/sidebar/SidebarControls.h"
#include "dazu/sidebar/SidebarItemDelegate.h"
#include "dazu/sidebar/SidebarModel.h"
#include "dazu/state/Models.h"
#include "dazu/state/QVFolderActionCreator.h"

#include "QVDBManager/ContentQuery.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/ReduxViewController.h"
#include "QVReduxKit/ViewModel.h"
#include "qv/appkit/AppKit.h"

#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QTreeView>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace qv::appkit {
class OutlineAdapter;
}
class QMenuBar;

namespace qv::dazu {

// The controller's view model: the folder tree, the tags and the top-level rows.
class QVHFolderListModel : public redux::QVKVSViewModel<redux::StateDict> {
public:
    SidebarNodeList folderTree;
    QVMetasModel labelTree;
    SidebarNodeList sidebarTree;
};

// The notifications the sidebar observes, in the order they are registered.
enum class SidebarObservation {
    showRightMenu,
    updateFolderName,
    shouldSelectRecentScan,
    ocrFailed,
    sidebarItemNameWantToEdit,
    shouldAddUserFolder,
    shouldUpdateFolder,
    itemDidExpand,
    itemDidCollapse,
    shouldRemoveAllFromTrash,
    shouldOpenUserFolderSettingWnd,
    shouldUpdateScanData,
    shouldNotAddUserFolder,
    shouldSelectSpecifiedFolder,
    shouldUpdateFolderWithSelectedFolder,
};
inline constexpr int kSidebarObservationCount = 15;

namespace SidebarNotification {
inline constexpr const char* ShowRightMenu = OutlineNotification::ShowRightMenu;
inline constexpr const char* UpdateFolderName = CellNotification::UpdateFolderName;
inline constexpr char ShouldSelectRecentScan[] = "ShouldSelectRecentScanNotification";
inline constexpr char OcrFailed[] = "OcrFailedNotification";
inline constexpr const char* SidebarItemNameWantToEdit = OutlineNotification::WantToEdit;
inline constexpr char ShouldAddUserFolder[] = "ShouldAddUserFolderNotification";
inline constexpr char ShouldUpdateFolder[] = "ShouldUpdateFolderNotification";
inline constexpr char ItemDidExpand[] = "NSOutlineViewItemDidExpandNotification";
inline constexpr char ItemDidCollapse[] = "NSOutlineViewItemDidCollapseNotification";
inline constexpr char ShouldRemoveAllFromTrash[] = "shouldRemoveAllFromTrash";
inline constexpr char ShouldOpenUserFolderSettingWnd[] = "shouldOpenUserFolderSettingWnd";
inline constexpr char ShouldUpdateScanData[] = "ShouldUpdateScanDataNotification";
inline constexpr char ShouldNotAddUserFolder[] = "ShouldNotAddUserFolder";
inline constexpr char ShouldSelectSpecifiedFolder[] = "shouldSelectSpecifiedFolder";
inline constexpr char ShouldUpdateFolderWithSelectedFolder[] =
    "ShouldUpdateFolderWithSelectedFolderNotification";
// The user-info key of the element in the expand and collapse notifications.
inline constexpr char ItemKey[] = "NSObject";
} // namespace SidebarNotification

// The user-info key of a notification's object when it is a value (a text, a list).
inline constexpr char kNotificationObjectKey[] = "object";

// The name of an observation, and whether it is taken only from the controller's own outline.
const char* observationName(SidebarObservation observation);
bool observedFromOutlineOnly(SidebarObservation observation);

// The state slices the sidebar registers, in order.
namespace SidebarSlice {
inline constexpr char Folders[] = "Folders";
inline constexpr char Labels[] = "Labels";
inline constexpr char Historys[] = "Historys";
inline constexpr char DocTypes[] = "DocTypes";
inline constexpr char ImportHistorys[] = "ImportHistorys";
} // namespace SidebarSlice
const QStringList& sidebarSliceKeys();

// Keys of the document-type builders' result.
namespace DocTypeInfoKey {
inline constexpr char Item[] = "DocTypeInfo_Item";
inline constexpr char SortIndex[] = "DocTypeInfo_SortIndex";
} // namespace DocTypeInfoKey

// Keys of the remembered selection and of the pending target.
namespace SelectionKey {
inline constexpr const char* SidebarSelectedItem = MainWindowDefaultsKey::SidebarSelectedItem;
inline constexpr const char* SelectedItemType = MainWindowDefaultsKey::SelectedItemType;
inline constexpr char SelectedItemName[] = "SelectedItemName";
inline constexpr const char* SelectedItemObjID = MainWindowDefaultsKey::SelectedItemObjID;
inline constexpr char index[] = "index";
inline constexpr char WantToSelectItem[] = "WantToSelectItem";
} // namespace SelectionKey

// The user defaults of the sidebar's expansion, window title and content list.
namespace SidebarDefaultsKey {
inline constexpr char ExpandedSmartViewItems[] = "ExpandedSmartViewItems";
inline constexpr char IsItemExpanded[] = "IsItemExpanded";
inline constexpr char CollapseFolderItems[] = "CollapseFolderItems";
inline constexpr char CollapseFolderObjectID[] = "CollapseFolderObjectID";
inline constexpr char CollapseFolderIndex[] = "CollapseFolderIndex";
inline constexpr char CollapseFolderType[] = "CollapseFolderType";
inline constexpr char SelectedItemFolderID[] = "SelectedItemFolderID";
inline constexpr char mainWindowTitleKey[] = "mainWindowTitleKey";
inline constexpr const char* SelectedContens = MainWindowDefaultsKey::SelectedContens;
inline constexpr const char* currentIndexListModeTagKey = IndexListDefaultsKey::currentIndexListModeTagKey;
inline constexpr const char* currentSortModeKey = IndexListDefaultsKey::currentSortModeKey;
inline constexpr const char* collectBtnIsEnabled = IndexListDefaultsKey::collectBtnIsEnabled;
inline constexpr char refreshBtnIsEnabled[] = "refreshBtnIsEnabled";
inline constexpr char openFileHistorys[] = "openFileHistorys";
inline constexpr char contentID[] = "contentID";
// The user-info key of "closeSearchView".
inline constexpr char folderType[] = "folderType";
} // namespace SidebarDefaultsKey

// Where a remembered selection goes when its row is gone.
namespace SelectionRepair {
// A document-type list (kinds 18 to 26): itself while present, else the first present of its
// neighbours, else the document-types group (15), which is also the answer when none is present.
std::optional<int> docTypeSuccessor(int remembered, const QList<int>& present);
// A scan-history entry (its object id): itself while present, else the nearest older period, the
// newer ones back to Today, then the recent scans; none (the history group) otherwise.
std::optional<QString> historySuccessor(const QString& remembered, const QStringList& present);
} // namespace SelectionRepair

// Whether a change of an option slice reaches its smart group: both sides present, their data
// versions different and their lists unequal.
bool smartGroupChangeAccepted(const std::optional<QVMetasModel>& arrOld,
                              const std::optional<QVMetasModel>& arrNew);
// The text an import time is searched by and an import entry is identified by: its seconds since
// 1 January 2001 00:00:00 UTC as the store writes them.
QString importTimeText(const QDateTime& importDate);

class QVHSidebarViewCtl : public redux::QVReduxViewController, public qv::appkit::Responder {
    Q_OBJECT
public:
    // What the sidebar reads of the rest of the application; neutral defaults.
    struct Environment {
        std::function<QString(const QString&)> localize;
        std::function<bool()> isCondorEZRAdd;
        std::function<QIcon(const QString&)> image;
        // The store the sidebar registers its slices with; the shared store by default.
        std::function<redux::StorePtr<redux::StateDict>()> store;
    };

    explicit QVHSidebarViewCtl(Environment environment = {}, QWidget* parent = nullptr);
    ~QVHSidebarViewCtl() override;

    static constexpr char nibName[] = "QVHFolderListView";

    // ---- the tree (43.202) ----
    void initSlidebarItems();
    SidebarNode custructHistory(const QVariantMap& dicHistory);
    SidebarNode custructImHistory(const QVariantMap& dicImHistory);
    SidebarNode custructLabel(const QVariantMap& dicLabel);
    std::optional<QVariantMap> custructDocType(const QVariantMap& dicDocType);
    QVariantMap custructDocTypeForReceipt(const QVariantMap& dicDocType);

    // ---- state changes (43.205) ----
    // Runs on the store's notification thread: compares the five slices by their stamps and, when
    // one differs, runs the five refreshes on the GUI thread, folders first.
    void handleChange(const QVariant& oldState, const QVariant& newState) override;
    // The refreshes of the branches; each gets the old and the new slice (absent when missing or
    // of another type). The folder refresh follows the folder tree's copy; the others belong to
    // the smart groups' refreshes.
    virtual void refreshFolderItems(const std::optional<QVFoldersModel>& arrOld,
                                    const std::optional<QVFoldersModel>& arrNew);
    virtual void refreshTagSmartViewItem(const std::optional<QVMetasModel>& arrOld,
                                         const std::optional<QVMetasModel>& arrNew);
    virtual void refreshHistorySmartViewItem(const std::optional<QVMetasModel>& arrOld,
                                             const std::optional<QVMetasModel>& arrNew);
    virtual void refreshDocTypeSmartViewItem(const std::optional<QVMetasModel>& arrOld,
                                             const std::optional<QVMetasModel>& arrNew);
    virtual void refreshImHistorySmartViewItem(const std::optional<QVMetasModel>& arrOld,
                                               const std::optional<QVMetasModel>& arrNew);

    // ---- observations (43.203) ----
    void addObservers();
    void removeObservers();
    // Hands an observed notification to its handler (the handlers belong to the sidebar's
    // commands and requests; they do nothing here yet).
    virtual void handleObservation(SidebarObservation observation, const Notification& notification);

    // ---- keeping the selection when rows go ----
    // Chooses the row that takes over from `selectedItem` before it is removed from `parentItem`:
    // the parent for a tag or an only child, else the next sibling (the one before for the last).
    void changeSelectItem(const SidebarNode& selectedItem, const SidebarNode& parentItem);
    // Selects the chosen row (under the folder table's lock) and forgets it; a row whose folder is
    // not known yet stays chosen for the next reload.
    void selectChangeItem();
    void _selectChangeItem();
    // Move the remembered selection to the nearest row left after the document types, the scan
    // history or the import history were rebuilt, and select it.
    void docTypeChangePreSelectedItem();
    void historyPreSelectedItem();
    void importHistoryChangePreSelectedItem();
    // The remembered selection: `preSelectedItem`, else the stored "SidebarSelectedItem"; none
    // when empty or of another type.
    std::optional<QVariantMap> rememberedSelection() const;
    // Selects `preSelectedItem` (nothing without one) through _selectSidebarItem under the folder
    // table's lock.
    void selectPreSelectedItem();
    // Selects the row a remembered selection names: a folder by its folder id at any depth, else
    // the row of its object id, kind and index, else a top-level folder by its name. The caller
    // holds the folder table's lock; selectSidebarItem takes it.
    virtual void _selectSidebarItem(const SidebarNodeList& sidebarTree,
                                    const QVariantMap& selectedItemDefaults);
    void selectSidebarItem(const SidebarNodeList& sidebarTree, const QVariantMap& selectedItemDefaults);
    // The stored "SidebarSelectedItem" selected again, or else the first folder of This PC.
    virtual void selectDefaultSidebarItem();

    // ---- remembered expansion ----
    // This PC and its folders, as "ExpandedSmartViewItems" and the folders' own flags (less the
    // collapses of "CollapseFolderItems") remember them.
    void expandSidebarItems(const SidebarNodeList& sidebarTree);
    void expandFolderItems(const SidebarNodeList& folderTree);
    // The smart rows of the list remembered as expanded (matched by kind and shown name).
    virtual void expandSmartViewItems(const SidebarNodeList& folderTree);
    // Expansions run with the toolkit's animation (tests turn it off).
    bool animatesExpansion = true;

    // ---- expanding and collapsing (the outline's own notifications) ----
    void shouldExpandItem(const Notification& notification);
    void shouldCollapseItem(const Notification& notification);
    void _shouldCollapseItem(const Notification& notification);
    void outlineViewItemDidExpand(const Notification& notification);
    // The receipts group again after a scanner of the receipts-and-invoices kind was added.
    virtual void updateReceiptFolder();
    // The application delegate's flag that the receipts group is still to be refreshed after such
    // a scanner was added, and its clearing; unset, the group is never refreshed here.
    std::function<bool()> isCondorEZRNeedUpdate;
    std::function<void()> clearCondorEZRNeedUpdate;

    // ---- selection change and operation guards ----
    // The outline's selection changed: remembers it, titles the window and searches its contents.
    void outlineViewSelectionDidChange();
    // True when the asking command must not go on, because a running scan still hands contents to
    // a scan-to application or the engine's answer could not be had (the user has been told).
    bool invalidateWhileDirSaveLauncherAndMail();
    // The folder of the item holds contents of the cloud recognition (false when the engine gave
    // no answer).
    bool isSelectedItemHasAIOCRData(const SidebarNode& item);
    // The last content search once more.
    void reSearchContents();
    // The message about files that no longer exist, on the main queue; returns at once.
    void syncFilesNotExistMessage();
    // The message that the synced files are not found (the synced-files-not-found message).
    virtual void showFilesNotExistMessage();
    // The longest wait for the engine's answer in the two guards.
    int guardWaitBoundMs = 60 * 1000;

    // ---- the search of the selected item ----
    // Resets the list's defaults, closes the search view and shows the item's contents.
    void dispatchSidebarItemActionForSearch(const SidebarNode& selectedItem);
    // The search and the emptying as sent to the shared store (nothing without a store); false when
    // the store refused the search.
    virtual bool dispatchSearch(const db::QVContentQueryPredicate& predicate, searchWhereType whereType);
    virtual void dispatchEmptyFiles();
    // Asks the engine to store a folder's open flag (nothing without a store).
    virtual void dispatchExpandedState(const SidebarNode& record, bool isExpanded);

    // ---- smart groups ----
    // The rebuilds the tag, scan-history, document-type and import-history refreshes schedule on
    // the GUI thread; each runs with the folder table's lock held.
    void rebuildTagItems(const QVariantList& info);
    void rebuildHistoryItems(const QVariantList& info);
    void rebuildDocTypeItems(const QVariantList& info);
    void rebuildImHistoryItems(const QVariantList& info, quint64 dataVersion, const QVariantList& oldInfo);

    // ---- child loads ----
    // Sends the child request of a folder through the shared store; false when it was not sent
    // (no store, or the dispatch failed). The load count is raised only for a request sent.
    bool loadChildren(const QString& objectID);
    const QSet<QString>& _loadingItems() const { return model_->loadingItems(); }
    // At most this many child requests are in flight; the rest wait in order. The limit lets the
    // requests of one pass over a large opened tree go out together, so that their answers reach
    // the tree in a few refreshes rather than one each.
    static constexpr int kMaxChildRequestsInFlight = 512;
    int childRequestsWaiting() const { return int(waitingChildRequests_.size()); }

    // ---- the folder branch following the store ----
    // Puts This PC's new children in place; a full reload also resets the outline and brings the
    // remembered expansion and selection back.
    void refreshThisAndNetWorkItem(const SidebarNodeList& newThisPCSubFolders, bool isAllReload);
    // One pass over the reload queue: each queued folder whose children all know their own
    // sub-folders is redrawn, opened as remembered and selected again; the others stay queued.
    // The caller of the underscored form holds the folder table's lock.
    void refreshFolderItem();
    void _refreshFolderItem();
    // Queues a folder element (or This PC) for the next pass; once per element.
    void queueFolderReload(const SidebarNode& item);
    SidebarNodeList _reloadFolders;
    // Queued folders found still waiting for their lists at the folder branch's generation
    // `waitingGeneration_`: until the branch changes they are not looked at again.
    QHash<const ThreadSafeNSMutableDictionary*, SidebarNode> waiting_;
    quint64 waitingGeneration_ = 0;
    // The deleted folders the store recorded since the last refresh: the selection leaves a deleted
    // row for This PC's first folder, a deleted top-level folder queues This PC; then forgotten.
    void updateFolderWithDeletedItems();
    // `destItem` is a proper ancestor of `srcItem` in the outline.
    bool isSubChildUnder(const SidebarNode& srcItem, const SidebarNode& destItem) const;
    // The progress window as the refresh drives it (the shared sheet by default).
    virtual void setProgressInfo(const QVariantMap& info, const QString& sessionID);
    virtual void endProgressWindow();
    virtual int progressWndType() const;

    // ---- new folders and in-place names ----
    // A name for a new folder under `folder` that neither an entry of its directory nor a child
    // in the tree has: the proposal (the default name when none), else the default name numbered
    // from `formatNumber`; none for a folder without a known path or past the numbering cap.
    std::optional<QString> newFolderName(const SidebarNode& folder, const std::optional<QString>& proposal,
                                         int formatNumber);
    static constexpr int kMaxFolderNameNumber = 10000;
    // The new child of a reloaded folder (the highest store id for a library folder, the last
    // child for a user folder); kept as `_editItem` when it answers the pending create command.
    SidebarNode newAddFolder(const SidebarNode& updateFolder);
    SidebarNode newUserFolder(const SidebarNode& updateFolder);
    // Opens a row's name for editing in place (its parent opened first); top-level rows are not
    // edited this way. The edit starts on the next turn of the event loop.
    void editSidebarItem(const SidebarNode& editSidebarItem, int editRow);
    SidebarNode _editItem;
    SidebarNode _newRenameItem;

    // ---- folder, tag and trash commands ----
    // What a confirmed removal acts on, taken when the question is asked: the confirmed command
    // removes exactly that object, or nothing when it is gone by then.
    struct RemovalTarget {
        QString objectID;
        QString name;
        QString parentObjID;
        SidebarNode element;
    };
    // Removing the context menu's folder: the question (the user folders inside it named), the
    // cloud-recognition check first when those controls are shown; Delete removes it.
    void removeFolder();
    void _confirmRemoveFolder(const RemovalTarget& target, std::optional<bool> bDelSyncFiles,
                              bool fromDeleteCommand = false);
    // The Edit menu's Delete on the selected row: a tag, or a folder below the top folders.
    void delete_();
    // Removing the context menu's tag.
    void deleteLabel();
    void confirmRemoveLabel(const RemovalTarget& target);
    // Emptying the trash (the context menu, and the main menu's broadcast).
    void removeAllFromTrash();
    void confirmRemoveAllFromTrash();
    // The one request that empties the whole trash.
    virtual void emptyTrash(bool isTrashSelected);
    // New folder under the outline's selected row (main menu), the context menu's row, or a row.
    void newFolderShowAction();
    void createNewFolder();
    void createFolder(int row);
    void _createFolder(int row);
    // Rename from the main menu (the selected row) and the context menu (its row).
    void renameFolder_MainMenu();
    void renameFolder();
    // The isSelectedChanged of a removal: the selection is the context menu's row or lies under it.
    bool isSelectionAffected(const SidebarNode& item) const;
    // The cloud-recognition controls are shown (unset: hidden).
    std::function<bool()> isShowAIControl;
    // Raises a question through the Error slice: Delete runs `confirmed`, Cancel nothing.
    virtual void raiseConfirmation(const QString& message, std::function<void()> confirmed, bool critical);
    // The message that a folder holds cloud-recognition data (the content list's).
    virtual void showMsgForContainAIOCRData();
    // The progress window of a request, bound to its session.
    virtual void runProgressWindow(int wndType, const QString& sessionID);
    // The re-search after a tag removal or rename (the last content search again).
    virtual void reSearchAfterTagChange() { reSearchContents(); }
    // The end of a name edit ("UpdateFolderNameNotification"): the rename of a folder or a tag.
    void changeSidebarItemName(const Notification& notification);
    void _changeSidebarItemName(const Notification& notification);
    // A folder name one path component long, without "/" or NUL, at most 255 bytes in UTF-8.
    static bool isValidFolderName(const QString& name);
    // The message that a folder name was refused.
    virtual void showNameRefused();
    // An informational message with an OK button on the main window, through the Error slice.
    void showInformation(const QString& messageKey);
    // The row shows its stored name again; the selection stays where it was.
    void restoreRow(const SidebarNode& item);

    // ---- menu validation ----
    // Whether the entry of an action (its selector name) is enabled now.
    bool validateUserInterfaceItem(const QString& action);
    // Binds a menu entry: validated before its menu shows and before it triggers.
    void bindMenuAction(QAction* action, const QString& selector, std::function<void()> handler);
    bool validateBeforeNewFolderAction();
    bool validateBeforeAddUserFolder_MainMenuAction();
    bool validateBeforeRemoveUserFolder_MainMenuAction();
    bool validateBeforeRenameFolder_MainMenuAction();
    bool validateBeforeDelete();
    bool validateBeforePaste();
    bool validateBeforePasteForRightClickMenu();
    // A sheet, a modal window or the progress window is up.
    virtual bool hasModalWindow() const;
    // The main menu bar whose Delete entry is retitled (none: nothing is retitled).
    std::function<QMenuBar*()> mainMenuBar;
    SidebarNode selectedElement() const;
    std::optional<int> selectedKind() const;
    std::optional<int> selectedParentKind() const;
    bool isPasteboardPasteable() const;

    // ---- drag, drop and paste ----
    using OutlineDrop = QVHFolderListOutlineView::OutlineDrop;
    // The formats the outline takes drops of, in order.
    static QStringList _supportedPboardType();
    // A drag of sidebar rows starts: the first of them is the dragged row (none for none).
    void draggingSessionWillBegin(const SidebarNodeList& items);
    // The operation a drop would do (Qt::IgnoreAction: refused): a top-level folder put in another
    // place under This PC, a folder moved into another, contents or files dropped onto a folder.
    Qt::DropAction validateDrop(const OutlineDrop& drop);
    // Performs a drop; false when it is refused. The underscored form is the body without the
    // guards.
    bool acceptDrop(const OutlineDrop& drop);
    bool _acceptDrop(const OutlineDrop& drop);
    // A drop without content ids: its files imported into the folder. True when there is nothing to
    // import; false when the list cannot be read or its files may not be imported.
    bool handleDragPBoardInfoForSliderBar(const QMimeData* pboard, const QString& destFolderId);
    // Edit ▸ Paste into the remembered folder, and the context menu's paste into its row.
    void paste();
    void pasteForRightClickMenu();
    // In the responder chain the sidebar answers Edit ▸ Paste ("paste:") while it may paste.
    bool respondsToCommand(const QString& command) const override;
    void performCommand(const QString& command) override;
    bool validateCommand(const QString& command, QAction* item) override;
    // Pastes copied contents (always as copies) or files; false when refused, true when a request
    // was sent or there was nothing to paste.
    bool handleCopyFileOfPBoardInfo(const QMimeData* pboard, bool isFromRightClickMenu);
    // The clipboard's contents were written by this application (on a platform whose clipboard
    // is the process's own, always).
    virtual bool clipboardIsOwn() const;
    // A running scan still edits the contents (the user has been told on the main window).
    bool contentsHeldByScan(const QStringList& objectIDs);
    // The scan check of object ids (unset: the content list's, which asks the engine while a scan
    // runs).
    std::function<bool(const QStringList& objectIDs)> isContentsEditByScanTo;
    // The tutorial runs (every drop is refused meanwhile).
    virtual bool isTutorialRunning() const;
    // The message that a dropped or pasted file name could not be read.
    virtual void showFileNamesRefused();
    // Sends the import of files into a folder, two turns of the event loop later.
    virtual void importFiles(const QStringList& paths, const QString& folderID);
    // The content lists' pasteboard requests with this sidebar's store, progress window and
    // messages.
    ContentPasteboard::Services pasteboardServices();

private:
    void askToRemoveFolder(const SidebarNode& item, bool fromDeleteCommand);
    // A tag request's end: the last search again while the tags group is selected.
    std::function<void()> reSearchWhenTagsGroupSelected();
    // With the cloud-recognition controls shown, whether the folder holds such data (its message
    // then shown); none without a main window to show the wait on.
    std::optional<bool> holdsCloudRecognitionData(const SidebarNode& record);

public:
    QVHFolderListModel vm;
    QVHFolderListOutlineView* slidebarView() const { return view_; }
    // The view for naming a new tag, made with the sidebar as its other controls are and kept
    // hidden until a tag is named.
    QPointer<QVHAddTagViewCtl> addLabelViewController;
    SidebarModel* model() const { return model_; }
    qv::appkit::OutlineAdapter* outline() const { return outline_.get(); }

    // Controller state (the commands that use it come with their features).
    int selectedRowForAction = -1;
    SidebarNode selectedItemForAction;
    SidebarNode draggedNode;
    bool isHasEditItem = false;
    QString originFolderName;
    std::optional<QVariantMap> preSelectedItem;
    bool isPreserveSelectionItem = false;
    QVariantMap _changeToSelectItemInfo;
    bool isFirstOpen = false;
    bool isInitFolders = false;
    bool isSelectRecentScanNotice = false;
    bool searchFilesFromNotice = false;
    std::optional<QString> wantToBeSelectedFolderID;
    int _iReceiptshowType = 0;
    bool _isFirstReload = true;
    double _lastUpdateDate = 0;
    // The smart groups each rebuild redraws.
    SidebarNodeList _reloadLabels;
    SidebarNodeList _reloadHistory;
    SidebarNodeList _reloadDocType;
    SidebarNodeList _reloadImHistory;

    // ---- requests from other views: recent scans, contents by id, the missing-files messages ----
    // "ShouldSelectRecentScanNotification": the recent scans, or the history period of the notice's
    // contents, selected with those contents; dropped while an error sheet or a modal window is up.
    void shouldSelectRecentScanItem(const Notification& notification);
    void selectRecentlyScanItem(const QStringList& ids);
    void selectHistoryItem(const QStringList& ids, const QString& periodID, const QVariantList& selContents);
    // The requested contents found in a search reply, in the order of the ids: by content id the
    // content, its object id and its scan date; by object id the object id alone. One pass over
    // the reply.
    struct RequestedContents {
        QStringList objectIDs;
        QVariantList contents;
        QList<QDateTime> scanDates;
    };
    static RequestedContents findRequestedContents(const QStringList& ids, const QVariantList& files);
    // The object id of the history period that scan dates select; empty for none.
    static QString historyPeriodForDates(const QList<QDateTime>& dates);
    // "OcrFailedNotification": This PC selected with the given contents.
    void ocrFailed(const Notification& notification);
    // The files-not-found message (the notice view closes first; OK opens it again).
    void filesNotExistMessage();
    void backToShowNoticeView();
    // Runs `block` on the GUI thread after `ms` (a timer by default; tests run it themselves).
    std::function<void(int ms, std::function<void()> block)> scheduleAfter;
    // The longest wait for the engine's search of these requests.
    int requestWaitBoundMs = 60 * 1000;

    // ---- update requests and the rows other views name ----
    // "shouldSelectSpecifiedFolder": the folder whose id is the notification's object (under
    // "object") is selected by the next folder load, which is asked for now.
    void shouldSelectSpecifiedFolder(const Notification& notification);
    // "ShowRightMenuNotification" from the outline: the row and item the menu commands act on.
    void changeRightClickRow(const Notification& notification);
    // "SidebarItemNameWantToEditNotification" from the outline: the item's name opens for editing.
    void shouldEditSidebarItemName(const Notification& notification);
    // "ShouldUpdateScanDataNotification": This PC is reloaded with the next folder state, and the
    // new scan data (one dictionary, or a list of them under "ISARRAY") reaches the store.
    void shouldUpdateScanData(const Notification& notification);
    virtual void dispatchUpdateScannedData(const QVariantList& payload);
    // "ShouldUpdateFolderNotification": every folder ("IsUpdateAllFolders" true), or the selected
    // folder, the places it is shown and the top-level folders on one line with it.
    void shouldUpdateFolder(const Notification& notification);
    void _shouldUpdateFolder(const Notification& notification);
    // "ShouldUpdateFolderWithSelectedFolderNotification": the folder of "UpdateFolder" wherever it
    // is shown (This PC itself for This PC).
    void shouldUpdateFolderWithSelectedFolder(const Notification& notification);

    // ---- user folders ----
    // The add command: the folder chooser, unless the folders root holds 400 user folders already.
    void addUserFolderFunc();
    void openUserFolderSettingPanel();
    // "shouldOpenUserFolderSettingWnd": the progress window ended, then the chooser again.
    void shouldOpenUserFolderSettingWnd(const Notification& notification);
    // "ShouldNotAddUserFolder": the add request is no longer outstanding.
    void shouldNotAddUserFolder(const Notification& notification);
    // "ShouldAddUserFolderNotification" (the settings window): the add request for its path.
    void shouldAddUserFolder(const Notification& notification);
    // The remove commands of the main menu (the selected row) and the context menu (its row).
    void removeUserFolder_MainMenu();
    void removeUserFolder();
    void removeUserFolderAction(int selectedRow, const SidebarNode& selectedItem);
    // Registers a folder of the file system as a user folder for another window; `done` hears, once
    // the engine answered (or failed, or `boundMs` passed), whether it was added. False when the
    // request could not be sent (then `done` has heard so too).
    static bool createUserRootFolder(const QString& path, std::function<void(bool added)> done,
                                     int boundMs = 60 * 1000);
    // The add and remove requests as sent to the shared store (nothing without a store).
    virtual void dispatchCreateUserFolder(const QString& path, std::function<void(bool)> failure);
    virtual void dispatchRemoveUserFolder(const QString& userFolderID, bool isSelectedChanged);

protected:
    void viewDidLoad() override;
    // Writes one action's defaults: in one change of the defaults file.
    virtual void writeDefaults(const QVariantMap& batch);

private:
    QString localized(const QString& key) const;
    void makeMenus();
    redux::StorePtr<redux::StateDict> store() const;
    bool isCondorEZRAdd() const;
    SidebarNode makeItem(const QString& name, const QString& objectID, QVSidebarItemType kind,
                         bool selectable, bool expanded, bool hasIcon, const SidebarNodeList& children = {});
    SidebarNode docTypeChild(const char* nameKey, QVSidebarItemType kind);
    void runRefreshes(const QVariantMap& oldState, const QVariantMap& newState);
    // The first index of the element that is shown (none when every one is under a closed row).
    QModelIndex shownIndexOf(const SidebarNode& element) const;
    // Selects the element's row alone; false when it is not shown or already selected.
    bool selectRowOf(const SidebarNode& element, bool scroll);
    // A request's selection: the element's row, shown and not yet selected, selected and scrolled to
    // with `ids` stored as the contents its search selects; false when it is not shown or is selected.
    bool selectForRequest(const SidebarNode& element, const QStringList& ids, bool fromNotice);
    // Queues the selected folder, its other places and the top-level folders on one line with it;
    // the caller holds the folder table's lock.
    void queueSelectedFolderAndRelatives();
    // Opens every row of the element (without its children), or every one of its rows given.
    void expandElement(const SidebarNode& element, bool animated);
    void expandRows(const QModelIndexList& rows, bool animated);
    bool isShownExpanded(const SidebarNode& element) const;
    bool isShownExpanded(const QModelIndexList& rows) const;
    // Whether the outline shows rows below the element, in any place it is shown (of its rows given).
    bool showsRows(const SidebarNode& element) const;
    bool showsRows(const QModelIndexList& rows) const;
    // "CollapseFolderItems" as stored (absent when not a list of dictionaries); while a pass of
    // expandFolderItems runs, read once and kept in step with what the pass's own handlers store.
    std::optional<QList<QVariantMap>> collapsedFolders() const;
    void storeCollapsedFolders(const QList<QVariantMap>& list);
    std::optional<std::optional<QList<QVariantMap>>> collapsedInPass_;
    void selectSidebarItemByFolderID(const SidebarNodeList& list, const QVariantMap& remembered,
                                     const QString& folderID);
    void selectSidebarItemByObjectID(const SidebarNodeList& list, const QVariantMap& remembered);
    // One element of that walk: selects it when it is the remembered row (or the top-level
    // folder of its name while nothing was chosen); whether the walk goes on below it.
    enum class WalkStep { skip, matched, descend };
    WalkStep visitForObjectID(const SidebarNode& element, const QVariantMap& remembered);
    // The walk below This PC, done by looking the remembered folder up in the model's branch.
    void selectRememberedFolder(const QVariantMap& remembered);
    // Whether the element (its record given) is the remembered selection's row: same object, kind
    // and, where both have one, place.
    static bool isRememberedItem(const SidebarNode& record, const SidebarNode& element,
                                 const QVariantMap& remembered);
    // Ends an in-place rename: the outline takes the focus from its editor.
    void endEditing();
    // The defaults one user action writes, gathered and written as one batch before its search is
    // dispatched; reads see the gathered values first.
    QVariant readDefault(const char* key) const;
    void writeDefault(const char* key, const QVariant& value);
    void flushDefaults();
    // The selected folder was renamed: the window title and the remembered selection follow.
    void renameSelection(const QString& name);
    QVariantMap pendingDefaults_;
    // Runs `rebuild` later on the GUI thread, unless the controller is gone by then.
    void onMainQueue(std::function<void()> rebuild);
    // After a smart group was redrawn: the remembered selection, moved first by the group's
    // repair, selected again; without one the default row, then the repair.
    void selectAgain(void (QVHSidebarViewCtl::*repair)());
    // Puts a fixed group back at its place and, for each row to redraw, redraws it with its
    // children, selects the pending target first when `selectChosen`, opens the group as remembered
    // and selects again.
    void redrawGroup(qsizetype position, const SidebarNode& group, const SidebarNodeList& reload,
                     bool selectChosen, void (QVHSidebarViewCtl::*repair)());

    Environment env_;
    QVHFolderListOutlineView* view_ = nullptr;
    SidebarModel* model_ = nullptr;
    std::unique_ptr<qv::appkit::OutlineAdapter> outline_;
    std::vector<ObserverToken> observers_;
    bool reducersAppended_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // The folder branch: the store's options loaded once, the child requests waiting for a free
    // place, and those in flight.
    bool dispatchFirstOptionLoads();
    // Asks the engine for the folder tree. A load that brings no folders ends This PC's "Loading"
    // row and is shown on the main window with Retry, which asks again.
    bool requestFolders();
    void folderLoadFailed(const FolderLoadFailure& failure);
    bool sendChildRequest(const QString& objectID);
    void childRequestEnded(const QString& objectID);
    // Frees an answered folder for another request once the tree shows the answer's slice.
    void releaseLoadingItem(const QString& objectID);
    void releaseShownLoadingItems();
    // Drag and drop: the hooks of the outline, the guards, and the drops' bodies.
    void installDragAndDrop();
    bool dropsRefused() const;
    bool foldersLoading() const;
    bool isSidebarDrag(const OutlineDrop& drop) const;
    bool orderTopLevelFolders(const SidebarNode& dragged, int from, int to);
    bool moveFolderByDrop(const SidebarNode& dragged, const SidebarNode& parent, const SidebarNode& target);
    bool dropContents(const OutlineDrop& drop);
    bool sendContents(bool copy, const QStringList& ids, const QString& folderID);
    // Whether the files of the drag in hand may be imported, worked out once per drag.
    std::optional<bool> dragFilesAllowed(const QMimeData* data);
    struct DragFiles {
        const QMimeData* data = nullptr;
        std::optional<bool> allowed;
    } dragFiles_;
    QList<std::pair<QString, double>> endedChildRequests_;
    std::deque<QString> waitingChildRequests_;
    QSet<QString> childRequestsInFlight_;

    // The folder requests the first load sends are answered one by one, and each shown change
    // copies, diffs and lays out the whole tree: their changes are held and shown together once
    // the last request has ended, or when the hold has lasted kFolderHoldMs.
    static constexpr int kFolderHoldMs = 200;
    bool holdsFolderChanges_ = false;
    // The last request has ended and its answer's reduction is still ahead on the store's queue.
    bool answersReducing_ = false;
    std::optional<std::pair<QVFoldersModel, QVFoldersModel>> heldFolderChange_;
    bool childRequestsPending() const {
        return !childRequestsInFlight_.isEmpty() || !waitingChildRequests_.empty();
    }
    void holdFolderChange(const QVFoldersModel& arrOld, const QVFoldersModel& arrNew);
    void showHeldFolderChange();
};

} // namespace qv::dazu
