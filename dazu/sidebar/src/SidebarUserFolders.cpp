// User folders: folders of the user's file system that the library registers below This PC. The
// sidebar starts their add and remove requests, shows the shared progress window while they run
// and records what the folder reload selects afterwards.
#include "dazu/sidebar/QVHSidebarViewCtl.h"

#include "SidebarMessages.h"
#include "SidebarReads.h"

#include "dazu/common/CLCommon.h"
#include "dazu/common/Helpers/QVHSpinProgressIndicator.h"
#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/sidebar/QVHUserFolderSettingWndCtl.h"
#include "dazu/state/FileReducer.h"
#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/QVFolderActionTypes.h"
#include "dazu/state/QVFolderDataManager.h"
#include "dazu/state/TaskErrors.h"

#include "QVDispatch/Assert.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVReduxKit/Action.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/appkit/OutlineAdapter.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <mutex>

namespace qv::dazu {

namespace {

namespace Key = QVSidebarItemKey;
namespace S = SelectionKey;
using sidebarreads::key;

// Zero-based index into vm.sidebarTree, so This PC has to stay the second top-level row. A row
// inserted above it would make both the limit check and the chooser work on another node.
constexpr qsizetype kThisPCRow = 1;
constexpr qsizetype kMaxUserFolders = 400;
// Key in _changeToSelectItemInfo. It is set to true before a creation request goes out and back to
// false when the request reports failure.
constexpr char kIsAddNewFolder[] = "IsAddNewFolder";
constexpr char kIsUpdateAllFolders[] = "IsUpdateAllFolders";

// Sends an action that carries nothing beyond its type and reducer name. It goes to the shared
// store, not to the one this controller gets from store().
void dispatchPlain(const QString& type, const char* reducer) {
    dispatchToShared(redux::makeAction<redux::BaseAction>(type, QLatin1String(reducer)));
}

} // namespace

// ---- adding ----

void QVHSidebarViewCtl::addUserFolderFunc() {
    QV_ASSERT_GUI_THREAD();
    const SidebarNode root = vm.sidebarTree.value(kThisPCRow);
    if (!root) return;
    // One child is left out of the count: with 400 children 399 is compared and the chooser opens,
    // with 401 the comparison is 400 >= 400 and the message appears instead. A root whose children
    // cannot be read passes the check.
    if (const auto children = itemChildren(root); children && children->size() - 1 >= kMaxUserFolders) {
        sidebarmessages::dispatchMessage("IDS_Error_UserFolderOverMaxNumber",
                                         localized(QStringLiteral("IDS_Error_UserFolderOverMaxNumber")),
                                         localized(QStringLiteral("IDS_Title_Button_OK")));
        return;
    }
    openUserFolderSettingPanel();
}

// The chooser answers through a callback, possibly after this controller has been destroyed, hence
// the QPointer. A cancelled chooser gives no path and returns before anything is queued, so it
// leaves no trace in the selection record.
void QVHSidebarViewCtl::openUserFolderSettingPanel() {
    QV_ASSERT_GUI_THREAD();
    QPointer<QVHSidebarViewCtl> self(this);
    userFolderChooser()(window(), localized(QStringLiteral("IDS_UserFolder_Panel_Name_Select")),
                        [self](const std::optional<QString>& path) {
                            if (!self || !path) return;
                            // Looked up again instead of being handed in, because the tree can be
                            // rebuilt while the chooser is open.
                            const SidebarNode root = self->vm.sidebarTree.value(kThisPCRow);
                            if (!root) return;
                            // The reload and the flag are recorded before the dispatch. Sent the
                            // other way round, a quick answer could start the reload before the
                            // record of what to select is there.
                            self->queueFolderReload(root);
                            self->_changeToSelectItemInfo.insert(key(kIsAddNewFolder), true);
                            self->dispatchCreateUserFolder(*path, [self](bool failed) {
                                if (failed) self->shouldNotAddUserFolder({});
                            });
                            self->runProgressWindow(int(QVHProgressWndType::createUserFolder),
                                                    QVFolderActionCreator::strSessionID());
                        });
}

// Same sequence as after the chooser, with two differences: the path comes from the notification,
// and the queued reload is for the item the action was started on, not for This PC. A path that is
// missing or not a string ends the method before it changes anything.
void QVHSidebarViewCtl::shouldAddUserFolder(const Notification& notification) {
    const QVariant path = notification.userInfo.value(key(UserFolderNotification::UserFolderPath));
    if (path.typeId() != QMetaType::QString || !selectedItemForAction) return;
    queueFolderReload(selectedItemForAction);
    _changeToSelectItemInfo.insert(key(kIsAddNewFolder), true);
    QPointer<QVHSidebarViewCtl> self(this);
    dispatchCreateUserFolder(path.toString(), [self](bool failed) {
        if (failed && self) self->shouldNotAddUserFolder({});
    });
    runProgressWindow(int(QVHProgressWndType::createUserFolder), QVFolderActionCreator::strSessionID());
}

// The failure callback travels inside the action and is told true when the creation failed. An
// exception thrown by the store ends here as a line on stdout and does not reach the callers.
void QVHSidebarViewCtl::dispatchCreateUserFolder(const QString& path, std::function<void(bool)> failure) {
    auto store = this->store();
    if (!store) return;
    try {
        store->dispatch(QVFolderActionCreator::createUserFolder(path, std::move(failure)));
    } catch (...) {
        std::puts("Failed to dispatch!");
        std::fflush(stdout);
    }
}

// The flag is set to false, not removed, from a block on the main queue. The controller may be
// gone by the time that block runs, so the pointer is tested inside it.
void QVHSidebarViewCtl::shouldNotAddUserFolder(const Notification&) {
    QPointer<QVHSidebarViewCtl> self(this);
    mainQueueAsync([self] {
        if (self) self->_changeToSelectItemInfo.insert(key(kIsAddNewFolder), false);
    });
}

void QVHSidebarViewCtl::shouldOpenUserFolderSettingWnd(const Notification&) {
    QVProgressWndCtl* progress = QVProgressWndCtl::shareWndCtl();
    // An open progress window is closed first. Both slices, folders and files, get their
    // show-status action before the window ends.
    if (progress->window()) {
        dispatchPlain(toString(QVFolderActionType::updateProShowStatus), SliceKey::Folders);
        dispatchPlain(toString(QVFileActionType::UpdateProShowStatus), SliceKey::Files);
        progress->endProgressWindow();
    }
    // The chooser once the progress window has gone.
    QPointer<QVHSidebarViewCtl> self(this);
    mainQueueAsync([self] {
        if (self) self->openUserFolderSettingPanel();
    });
}

// ---- removing ----

void QVHSidebarViewCtl::removeUserFolder_MainMenu() {
    // The menu command works on the row selected now, whereas removeUserFolder() uses the row and
    // item stored for the action.
    const int row = outline_->selectedRow();
    const SidebarNode item = model_->elementAt(outline_->itemAtRow(row));
    if (item) removeUserFolderAction(row, item);
}

void QVHSidebarViewCtl::removeUserFolder() {
    if (selectedItemForAction) removeUserFolderAction(selectedRowForAction, selectedItemForAction);
}

// Each check that can refuse the removal comes before queueFolderReload, so a refused removal
// leaves no reload queued and no selection recorded. After that the next selection is worked out,
// the request is sent and the progress window runs, in that order.
void QVHSidebarViewCtl::removeUserFolderAction(int selectedRow, const SidebarNode& selectedItem) {
    QV_ASSERT_GUI_THREAD();
    if (invalidateWhileDirSaveLauncherAndMail()) return;
    // The removed row: the given row when it shows the item, else the item's first shown row.
    QModelIndex removed = outline_->itemAtRow(selectedRow);
    if (model_->elementAt(removed) != selectedItem) removed = shownIndexOf(selectedItem);
    // The parent serves twice: its reload is queued, and it takes the selection when the removed
    // folder or something below it was selected.
    const SidebarNode parent = model_->elementAt(removed.parent());
    if (!parent) return;
    const auto objectID = itemString(model_->recordOf(selectedItem), Key::objectID);
    if (!objectID) return;
    if (isShowAIControl && isShowAIControl()) {
        SidebarNode record;
        {
            // The lock covers just the lookup. It is released before the indicator starts and the
            // AI data is checked, so a long check does not keep others from the folder data.
            auto& manager = QVFolderDataManager::shared();
            std::lock_guard lock(manager.lock);
            record = manager._getSidebarInfoItem(selectedItem);
        }
        if (record) {
            QWidget* main = qobject_cast<QWidget*>(contentMainWindow());
            if (!main) return;
            auto& spin = QVHSpinProgressIndicator::shared();
            const auto token = spin.beginProgress(localized(QStringLiteral("IDS_Progress_Msg")), QString(),
                                                  main, false, false);
            const bool hasAIData = isSelectedItemHasAIOCRData(record);
            // Ended before the message, so the indicator is not left running over it.
            spin.endProgress(token);
            if (hasAIData) {
                showMsgForContainAIOCRData();
                return;
            }
        }
    }
    // Where the selection goes once the folder has left.
    queueFolderReload(parent);
    const int selected = outline_->selectedRow();
    const QModelIndex selectedIndex = outline_->itemAtRow(selected);
    const SidebarNode selectedElement = model_->elementAt(selectedIndex);
    // The same folder can be shown by several nodes. If the selection is the removed row or lies
    // below it, the parent is recorded. If it is on or below another node of this folder,
    // changeSelectItem handles that node. A selection elsewhere matches neither and nothing is
    // recorded.
    for (const SidebarNode& shown : model_->folderElementsOf(*objectID)) {
        const QModelIndex shownIndex = shownIndexOf(shown);
        const int rowX = shownIndex.isValid() ? outline_->rowForItem(shownIndex) : -1;
        if (selected == selectedRow || isSubChildUnder(selectedElement, selectedItem)) {
            _changeToSelectItemInfo.insert(key(S::WantToSelectItem), nodeVariant(parent));
            break;
        }
        if (!selectedElement) continue;
        if (rowX == selected || isSubChildUnder(selectedElement, shown)) {
            changeSelectItem(shown, parent);
            break;
        }
    }
    dispatchRemoveUserFolder(*objectID, isSelectionAffected(selectedItemForAction));
    runProgressWindow(int(QVHProgressWndType::removeUserFolder), QVFolderActionCreator::strSessionID());
}

void QVHSidebarViewCtl::dispatchRemoveUserFolder(const QString& userFolderID, bool isSelectedChanged) {
    auto store = this->store();
    if (!store) return;
    try {
        store->dispatch(QVFolderActionCreator::removeUserFolder(userFolderID, isSelectedChanged, false));
    } catch (...) {
        std::puts("Failed to dispatch!");
        std::fflush(stdout);
    }
}

// ---- a user folder for another window ----

bool QVHSidebarViewCtl::createUserRootFolder(const QString& path, std::function<void(bool)> done,
                                             int boundMs) {
    // The answer comes once: from the engine's reply, its failure or the end of the bound.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto answer = [answered, done](bool added) {
        // exchange returns the previous value: the first answer reads false and goes on, each
        // later one reads true and stops here. This is what lets the reply, the failure and the
        // timer all call the same function without done running twice.
        if (answered->exchange(true)) return;
        mainQueueAsync([done, added] {
            if (added) {
                NotificationCenter::defaultCenter().post(
                    QLatin1String(SidebarNotification::ShouldUpdateFolder), nullptr,
                    {{QLatin1String(kIsUpdateAllFolders), true}});
                addNoticeToStore(createAddUserFolderNotice());
            }
            if (done) done(added);
        });
    };
    // No store and no state are treated like a missing folder slice. The false returned here does
    // not replace the callback: done(false) still follows from the main queue.
    auto store = redux::QVStore::shared();
    const auto state = store ? store->currentState() : std::nullopt;
    if (!state || !state->contains(QLatin1String(SidebarSlice::Folders))) {
        // The folder slice is registered when the main sidebar loads; without it nothing would
        // follow the engine's answer.
        QVLOG_INFO("a user folder cannot be added before the main sidebar has loaded its folders");
        answer(false);
        return false;
    }
    try {
        // The engine reports whether it failed, answer takes whether the folder was added, hence
        // the negation.
        store->dispatch(
            QVFolderActionCreator::createUserRootFolder(path, [answer](bool failed) { answer(!failed); }));
    } catch (...) {
        QVLOG_INFO("the user folder request could not be dispatched");
        answer(false);
        return false;
    }
    // The bound decides for good. With boundMs 5000 and a reply at 6000 ms, done has already been
    // told false and the late success is dropped, without the folder update notification or the
    // notice. The application object is the timer's context, so the bound does not depend on a
    // sidebar being alive.
    QTimer::singleShot(boundMs, QCoreApplication::instance(), [answer] { answer(false); });
    return true;
}

} // namespace qv::dazu
