// The sidebar's folder, tag and trash commands: removing a folder (the user folders inside it
// named, cloud-recognition data checked), removing a tag, emptying the trash, and new folders and
// renames started from the menus. Each removal asks first through the Error slice's presenter,
// shows the shared progress window while the engine works, and leaves the selection on a sensible
// row. What a question is about is taken when it is asked; no lock is held across a dispatch, a
// question or a wait.
#include "dazu/sidebar/QVHSidebarViewCtl.h"

#include "SidebarReads.h"

#include "dazu/common/Helpers/QVHSpinProgressIndicator.h"
#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/state/MainWindowServices.h"
#include "dazu/state/OptionKindActions.h"
#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/QVFolderDataManager.h"
#include "dazu/state/TaskErrors.h"

#include "QVDispatch/Assert.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/appkit/OutlineAdapter.h"

#include <QApplication>

#include <cstdio>

namespace qv::dazu {

namespace {

using K = QVSidebarItemType;
namespace Key = QVSidebarItemKey;
namespace S = SelectionKey;
using sidebarreads::key;

// A localised format filled with its arguments in order.
QString argText(const QString& format, const QStringList& args) {
    QString out = format;
    // Each arg call fills the lowest-numbered marker left: "%1 in %2" with a and b becomes "a in
    // %2", then "a in b".
    for (const QString& a : args)
        out = out.arg(a);
    return out;
}

} // namespace

// ---- shared pieces ----

void QVHSidebarViewCtl::raiseConfirmation(const QString& message, std::function<void()> confirmed,
                                          bool critical) {
    auto store = this->store();
    // Without a store the question is dropped and confirmed is not called, so nothing gets
    // removed.
    if (!store) return;
    const QStringList titles{localized(QStringLiteral("IDS_Title_Button_Delete")),
                             localized(QStringLiteral("IDS_Title_Button_Cancel"))};
    QPointer<QVHSidebarViewCtl> self = this;
    // The handlers follow the order of the titles, Delete first and Cancel second, so the two
    // lists have to be changed together. The callers' callbacks capture the bare controller; the
    // QPointer check keeps an answer that arrives after its destruction from reaching them.
    const QList<RecoveryAttempter> handlers{[self, confirmed](const std::optional<QString>&) {
                                                if (self && confirmed) confirmed();
                                            },
                                            [](const std::optional<QString>&) {}};
    QVHErrorInfo info;
    info.parwindow = contentMainWindow();
    info.error = QVHError(getuserInfobystring(message, titles, handlers));
    info.sessionID = QString();
    info.alertStyle = critical ? QVHErrorInfo::AlertStyle::critical : QVHErrorInfo::AlertStyle::informational;
    try {
        store->dispatch(QVHErrorActionCreator::setError(info));
    } catch (...) {
        QVLOG_ERROR("sidebar: a question was not shown (the store refused it)");
    }
}

void QVHSidebarViewCtl::showMsgForContainAIOCRData() {
    // The callback is empty, which the Delete handler checks for, so either answer leaves the
    // folder alone.
    raiseConfirmation(localized(QStringLiteral("IDS_Msg_ContainAIOCRData")), {}, false);
}

void QVHSidebarViewCtl::runProgressWindow(int wndType, const QString& sessionID) {
    QVProgressWndCtl* progress = QVProgressWndCtl::shareWndCtl();
    progress->runProgressWindow(wndType, 0);
    // The run follows its request's session from the first progress on.
    progress->setProgressInfo(
        wndType, {{key(ProgressInfo::COMPLETECOUNT), 0}, {key(ProgressInfo::TOTALCOUNT), 0}}, sessionID);
}

// Tells the engine request whether the removal touches what is selected. With no selected element
// or no item the answer is true, the cautious choice.
bool QVHSidebarViewCtl::isSelectionAffected(const SidebarNode& item) const {
    const int selected = outline_->selectedRow();
    const SidebarNode selectedElement = model_->elementAt(outline_->itemAtRow(selected));
    if (!selectedElement || !item) return true;
    // Two rows of -1 would also compare equal, so a real row is required.
    if (selectedRowForAction == selected && selected >= 0) return true;
    return selectedElement == item || isSubChildUnder(selectedElement, item);
}

std::function<void()> QVHSidebarViewCtl::reSearchWhenTagsGroupSelected() {
    std::weak_ptr<bool> alive = alive_;
    QPointer<QVHSidebarViewCtl> self = this;
    // The reply (or its failure) runs the last search again while the tags group is selected.
    return [alive, self] {
        // The checks run inside the queued block, not when the reply arrives, because the
        // controller can go away or the selection can change in between. If another kind of row is
        // selected by then, no search is run.
        mainQueueAsync([alive, self] {
            if (auto a = alive.lock(); !a || !*a || !self) return;
            if (self->selectedKind() == int(K::tags)) self->reSearchAfterTagChange();
        });
    };
}

// The result has three values: false when the AI control is not shown or no data is found, true
// when data is found and the notice has been raised, and empty when there is no main window to
// work on. The caller goes on only with false.
std::optional<bool> QVHSidebarViewCtl::holdsCloudRecognitionData(const SidebarNode& record) {
    if (!isShowAIControl || !isShowAIControl()) return false;
    auto* main = qobject_cast<QWidget*>(contentMainWindow());
    if (!main) return std::nullopt;
    auto& spin = QVHSpinProgressIndicator::shared();
    const auto token =
        spin.beginProgress(localized(QStringLiteral("IDS_Progress_Msg")), QString(), main, false, false);
    const bool hasAIData = isSelectedItemHasAIOCRData(record);
    // The spinner is ended before the notice is raised, so the two don't overlap.
    spin.endProgress(token);
    if (hasAIData) showMsgForContainAIOCRData();
    return hasAIData;
}

// ---- removing a folder ----

void QVHSidebarViewCtl::removeFolder() {
    QV_ASSERT_GUI_THREAD();
    if (invalidateWhileDirSaveLauncherAndMail()) return;
    // The item the menu was opened for is used here, which need not be the selected row; delete_
    // starts from the selection instead.
    askToRemoveFolder(selectedItemForAction, false);
}

// Gathers what the question is about, words it, and passes the answer on to _confirmRemoveFolder.
// An item without a record, a name or an object id is ignored without a question.
void QVHSidebarViewCtl::askToRemoveFolder(const SidebarNode& item, bool fromDeleteCommand) {
    const SidebarNode record = model_->recordOf(item);
    if (!item || !record) return;
    const auto name = itemString(record, Key::name);
    const auto objectID = itemString(record, Key::objectID);
    if (!name || !objectID) return;
    // The target is copied into the callback, because the tree may be rebuilt while the question
    // is open. A missing parent id becomes an empty string, which later skips the reload of the
    // parent.
    const RemovalTarget target{*objectID, *name, itemString(record, Key::parentObjID).value_or(QString()),
                               item};

    // The user folders whose folders lie inside this one, by their shown names.
    QString inside;
    for (const SidebarNode& top : itemChildren(vm.sidebarTree.value(1)).value_or(SidebarNodeList())) {
        const auto topID = itemString(top, Key::objectID);
        if (!topID) continue;
        for (const SidebarNode& place : model_->folderElementsOf(*topID)) {
            // The removed folder itself counts as well as the folders below it.
            if (place != item && !isSubChildUnder(place, item)) continue;
            if (const auto alias = itemString(top, FolderKey::aliasName)) {
                // The separator goes in before every name but the first, so Photos and Work give
                // "Photos"/"Work".
                if (!inside.isEmpty()) inside += QLatin1Char('/');
                inside += QLatin1Char('"') + *alias + QLatin1Char('"');
            }
            // One matching place is enough; without the break a user folder with two places inside
            // would be named twice.
            break;
        }
    }
    const bool network = itemKind(record) == K::networkFolder;
    // Two tests pick one of four texts: network folder or not, and user folders inside or not. The
    // texts for user folders take the name twice and then the list.
    const QString message =
        inside.isEmpty() ? argText(localized(network ? QStringLiteral("IDS_Confirm_RemoveNetworkFolder")
                                                     : QStringLiteral("IDS_Confirm_RemoveFolder")),
                                   {*name})
                         : argText(localized(network ? QStringLiteral("IDS_Confirm_RemoveNetworkUserFolder")
                                                     : QStringLiteral("IDS_Confirm_RemoveUserFolder")),
                                   {*name, *name, inside});

    // Without a main window, or with cloud-recognition data in the folder, nothing is asked.
    if (holdsCloudRecognitionData(record) != false) return;
    // The two branches ask the same question and differ in what they carry on: the Delete command
    // passes no value for the sync files and lets the parent row decide the next selection, while
    // the menu passes false for both.
    if (fromDeleteCommand)
        raiseConfirmation(
            message, [this, target] { _confirmRemoveFolder(target, std::nullopt, true); }, false);
    else
        raiseConfirmation(
            message, [this, target] { _confirmRemoveFolder(target, false, false); }, false);
}

// Runs once the question is confirmed, so the folder is looked up again by its object id. Reloads
// are queued and the next selection is chosen before the request is dispatched, while the tree
// still holds the folder and its parents.
void QVHSidebarViewCtl::_confirmRemoveFolder(const RemovalTarget& target, std::optional<bool> bDelSyncFiles,
                                             bool fromDeleteCommand) {
    QV_ASSERT_GUI_THREAD();
    const SidebarNodeList places = model_->folderElementsOf(target.objectID);
    if (places.isEmpty()) {
        QVLOG_INFO("sidebar: the folder to remove is gone; nothing sent");
        return;
    }
    // The row the question was asked on, where it is still shown; else the folder's first place.
    const SidebarNode item = places.contains(target.element) ? target.element : places.first();
    if (!target.parentObjID.isEmpty())
        for (const SidebarNode& parent : model_->folderElementsOf(target.parentObjID))
            queueFolderReload(parent);

    const SidebarNode thisPC = vm.sidebarTree.value(1);
    // Taken once here, as both the user-folder loop and the places loop below compare against it.
    const SidebarNode selected = model_->elementAt(outline_->itemAtRow(outline_->selectedRow()));
    for (const SidebarNode& top : itemChildren(thisPC).value_or(SidebarNodeList())) {
        const auto topID = itemString(top, Key::objectID);
        if (!topID) continue;
        const SidebarNodeList topPlaces = model_->folderElementsOf(*topID);
        // True when the user folder's own folder is the removed one or lies below it, in any of
        // its places.
        const bool within = std::any_of(topPlaces.cbegin(), topPlaces.cend(), [&](const SidebarNode& p) {
            return p == item || isSubChildUnder(p, item);
        });
        if (!within) continue;
        // The user folder loses its folder with this removal, so the group that lists it is
        // reloaded too.
        queueFolderReload(thisPC);
        if (selected && (selected == top || isSubChildUnder(selected, top))) {
            _changeToSelectItemInfo.insert(key(S::WantToSelectItem), nodeVariant(thisPC));
            // There is a single selected row, so once it is found in an affected user folder the
            // others need no look. The group is already queued by then.
            break;
        }
    }
    // The Delete command removed the selected row: its parent row decides what comes next.
    if (fromDeleteCommand) {
        const QModelIndexList at = model_->indexesOf(item);
        if (const SidebarNode parent = at.isEmpty() ? nullptr : model_->elementAt(at.first().parent()))
            changeSelectItem(item, parent);
    }
    // For the Delete command the list is empty and the loop is skipped, since the block above has
    // dealt with the selection.
    for (const SidebarNode& place : fromDeleteCommand ? SidebarNodeList() : places) {
        const QModelIndexList at = model_->indexesOf(place);
        if (at.isEmpty()) continue;
        const SidebarNode parent = model_->elementAt(at.first().parent());
        if (!parent) continue;
        // Only the place that holds the selection matters. With three places and the selection
        // under the second, the first is passed over, the second sets the next selection, and the
        // break leaves the third alone.
        if (!selected || (selected != place && !isSubChildUnder(selected, place))) continue;
        // A top-level place hands the selection straight to its parent, while a deeper one leaves
        // the choice to changeSelectItem.
        if (itemBool(place, FolderKey::isTopLevel) == true)
            _changeToSelectItemInfo.insert(key(S::WantToSelectItem), nodeVariant(parent));
        else
            changeSelectItem(place, parent);
        break;
    }
    // Worked out before the dispatch, because it needs the item and the selected row as they stand
    // in the present tree.
    const bool isSelectedChanged = isSelectionAffected(item);
    auto store = this->store();
    if (!store) return;
    try {
        store->dispatch(QVFolderActionCreator::remove(target.objectID, isSelectedChanged, bDelSyncFiles));
    } catch (...) {
        QVLOG_ERROR("sidebar: the folder removal was not sent (the store refused it)");
        return;
    }
    // Reached only when the dispatch did not throw, so a refused request leaves no progress window
    // waiting. The session id is read after the request has been created.
    runProgressWindow(int(QVHProgressWndType::removeFolder), QVFolderActionCreator::strSessionID());
}

// ---- removing a tag ----

void QVHSidebarViewCtl::deleteLabel() {
    QV_ASSERT_GUI_THREAD();
    const SidebarNode item = selectedItemForAction;
    const SidebarNode record = model_->recordOf(item);
    const auto name = itemString(record, Key::name);
    const auto objectID = itemString(record, Key::objectID);
    if (!item || !name || !objectID) return;
    // The parent id stays empty because confirmRemoveLabel doesn't use it.
    const RemovalTarget target{*objectID, *name, QString(), item};
    raiseConfirmation(
        argText(localized(QStringLiteral("IDS_Confirm_RemoveLabel")), {*name}),
        [this, target] { confirmRemoveLabel(target); }, false);
}

void QVHSidebarViewCtl::confirmRemoveLabel(const RemovalTarget& target) {
    QV_ASSERT_GUI_THREAD();
    // The tag as the tags group shows it now (the group may have been rebuilt meanwhile).
    const SidebarNode group = vm.sidebarTree.value(5);
    SidebarNode tag;
    // The tag is matched by object id and not by target.element, since a rebuilt group can hold
    // other node objects for the same tag.
    for (const SidebarNode& t : itemChildren(group).value_or(SidebarNodeList()))
        if (itemString(t, Key::objectID) == target.objectID) tag = t;
    if (!tag || !group) {
        QVLOG_INFO("sidebar: the tag to remove is gone; nothing sent");
        return;
    }
    // The list is replaced, not extended: the whole group is reloaded, and the tag is one of its
    // children.
    _reloadLabels = {group};
    const SidebarNode selected = model_->elementAt(outline_->itemAtRow(outline_->selectedRow()));
    // A selection elsewhere stays where it is; one on the tag or below it is moved with the group
    // as the parent.
    if (selected && (selected == tag || isSubChildUnder(selected, tag))) changeSelectItem(tag, group);
    auto store = this->store();
    if (!store) return;
    try {
        // No progress window is run for a tag. The callback repeats the last search if the tags
        // group is selected when the reply comes.
        store->dispatch(
            QVOptionKindActionCreator::removelable(target.objectID, reSearchWhenTagsGroupSelected()));
    } catch (...) {
        QVLOG_ERROR("sidebar: the tag removal was not sent (the store refused it)");
    }
}

// ---- the Delete command ----

void QVHSidebarViewCtl::delete_() {
    QV_ASSERT_GUI_THREAD();
    // The command works on the selected row and leaves selectedItemForAction alone, so an earlier
    // menu click has no say in what is removed.
    const SidebarNode item = model_->elementAt(outline_->itemAtRow(outline_->selectedRow()));
    const SidebarNode record = model_->recordOf(item);
    const auto kind = itemKind(record);
    const auto name = itemString(record, Key::name);
    if (!item || !kind || !name) return;
    if (*kind == K::tag) {
        const auto objectID = itemString(record, Key::objectID);
        if (!objectID) return;
        const RemovalTarget target{*objectID, *name, QString(), item};
        raiseConfirmation(
            argText(localized(QStringLiteral("IDS_Confirm_RemoveLabel")), {*name}),
            [this, target] { confirmRemoveLabel(target); }, false);
        return;
    }
    // Rows of other kinds are ignored without a message.
    if (*kind != K::folder && *kind != K::userFolder && *kind != K::networkFolder) return;
    if (invalidateWhileDirSaveLauncherAndMail()) return;
    // The library's top folder and the user folders under This PC are not removed this way.
    const QModelIndexList at = model_->indexesOf(item);
    const SidebarNode parent = at.isEmpty() ? nullptr : model_->elementAt(at.first().parent());
    const SidebarNode parentRecord = model_->recordOf(parent);
    // A row without a parent element is at the top level, so it is refused together with the
    // children of This PC.
    if (!parent || !parentRecord || itemKind(parentRecord) == K::thisPC) return;
    askToRemoveFolder(item, true);
}

// ---- emptying the trash ----

void QVHSidebarViewCtl::removeAllFromTrash() {
    QV_ASSERT_GUI_THREAD();
    // The last argument asks for the critical alert style; the folder and tag questions pass
    // false.
    raiseConfirmation(
        localized(QStringLiteral("IDS_Confirm_RemoveAllFromTrash")), [this] { confirmRemoveAllFromTrash(); },
        true);
}

void QVHSidebarViewCtl::confirmRemoveAllFromTrash() {
    QV_ASSERT_GUI_THREAD();
    // The selection is read after the answer, so the request tells whether the trash is selected
    // now, not when the question was raised.
    const SidebarNode selected = model_->elementAt(outline_->itemAtRow(outline_->selectedRow()));
    emptyTrash(itemKind(model_->recordOf(selected)) == K::trash);
}

void QVHSidebarViewCtl::emptyTrash(bool isTrashSelected) {
    auto store = this->store();
    if (!store) return;
    try {
        // An empty object id asks the engine to delete everything in the trash.
        store->dispatch(QVFolderActionCreator::removeFromTrash(QString(), isTrashSelected));
    } catch (...) {
        QVLOG_ERROR("sidebar: emptying the trash was not sent (the store refused it)");
        return;
    }
    runProgressWindow(int(QVHProgressWndType::removeAllInTrash), QVFolderActionCreator::strSessionID());
}

// ---- new folders and renames from the menus ----

void QVHSidebarViewCtl::newFolderShowAction() {
    // The main menu's command takes the selected row, while createNewFolder takes the row the
    // context menu was opened on. Both end in _createFolder.
    createFolder(outline_->selectedRow());
}

void QVHSidebarViewCtl::createNewFolder() {
    createFolder(selectedRowForAction);
}

void QVHSidebarViewCtl::createFolder(int row) {
    _createFolder(row);
}

void QVHSidebarViewCtl::_createFolder(int row) {
    QV_ASSERT_GUI_THREAD();
    // An edit still open is ended before the row and item it may rely on are replaced below.
    endEditing();
    selectedRowForAction = row;
    // Kept beyond this call: when the parent has been reloaded, pickNewChild compares its object
    // id and index with this item to tell whether the new child belongs to this command.
    selectedItemForAction = model_->elementAt(outline_->itemAtRow(row));
    const SidebarNode item = selectedItemForAction;
    const SidebarNode record = model_->recordOf(item);
    if (!item || !record) return;
    const auto objectID = itemString(record, Key::objectID);
    if (!objectID) return;
    // The plain default name is tried first and numbers start at 2: if "Folder" and "Folder 2" are
    // taken, the result is "Folder 3". There is no name when the parent has no local path or the
    // numbers run out.
    const auto name = newFolderName(item, std::nullopt, 2);
    if (!name) return;
    // Every place that shows the parent is queued, so the new folder appears in each of them.
    for (const SidebarNode& place : model_->folderElementsOf(*objectID))
        queueFolderReload(place);
    // Set before the dispatch so that a reload it causes finds it. pickNewChild clears it when it
    // picks the new child, which gives one in-place edit per command.
    isHasEditItem = true;
    _lastUpdateDate = systemUptime();
    auto store = this->store();
    if (!store) return;
    // The tree follows the engine's answer through the folder slice; nothing waits for it here.
    try {
        store->dispatch(QVFolderActionCreator::create(*name, *objectID, [] {}));
    } catch (...) {
        QVLOG_ERROR("sidebar: the new folder was not requested (the store refused it)");
    }
}

void QVHSidebarViewCtl::renameFolder_MainMenu() {
    const int row = outline_->selectedRow();
    // With no row selected there is no item and nothing is opened.
    if (const SidebarNode item = model_->elementAt(outline_->itemAtRow(row))) editSidebarItem(item, row);
}

void QVHSidebarViewCtl::renameFolder() {
    // The item and row remembered for the menu are used as a pair; editSidebarItem refuses a row
    // of -1 and an item that has no index any more.
    if (selectedItemForAction) editSidebarItem(selectedItemForAction, selectedRowForAction);
}

} // namespace qv::dazu
