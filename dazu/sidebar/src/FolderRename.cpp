// Renaming a sidebar row in place: the end of the name edit sends the rename of a folder (the name
// as typed) or a tag (trimmed), puts the old name back when the rename is refused or fails, and
// searches again what depends on the name. The request is followed by continuations: nothing
// waits for the engine here.
#include "dazu/sidebar/QVHSidebarViewCtl.h"

#include "SidebarReads.h"

#include "dazu/state/MainWindowServices.h"
#include "dazu/state/OptionKindActions.h"
#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/TaskErrors.h"

#include "QVDBManager/FolderOperations.h"
#include "QVDispatch/Assert.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/appkit/OutlineAdapter.h"

#include <QItemSelectionModel>

namespace qv::dazu {

namespace {

using K = QVSidebarItemType;
namespace Key = QVSidebarItemKey;
using sidebarreads::key;

// Counted in UTF-8 bytes, not characters: 255 ASCII letters fit, but 100 characters of three bytes
// each make 300 and are refused.
constexpr int kMaxNameBytes = 255;

// Spaces and tabs off both ends (line breaks stay).
QString trimBlanks(const QString& s) {
    // The kept text is the half-open range from b to e. For a space, a tab, "ab" and a space, b
    // stops at 2 and e at 4, giving "ab". Text of blanks only moves b up to e, so the second loop
    // does not run and the result is empty.
    qsizetype b = 0, e = s.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

} // namespace

bool QVHSidebarViewCtl::isValidFolderName(const QString& name) {
    return db::FolderOperations::isValidName(name) && name.toUtf8().size() <= kMaxNameBytes;
}

void QVHSidebarViewCtl::showNameRefused() {
    showInformation(QStringLiteral("IDS_Msg_InvalidFolderName"));
}

// Shows one message with a single button whose handler does nothing. A missing store or a dispatch
// that throws costs only the message, so a caller can still put its row back afterwards.
void QVHSidebarViewCtl::showInformation(const QString& messageKey) {
    auto store = this->store();
    if (!store) return;
    QVHErrorInfo info;
    info.parwindow = contentMainWindow();
    info.error = QVHError(getuserInfobystring(localized(messageKey),
                                              {localized(QStringLiteral("IDS_Title_Button_OK"))},
                                              {[](const std::optional<QString>&) {}}));
    info.alertStyle = QVHErrorInfo::AlertStyle::informational;
    try {
        store->dispatch(QVHErrorActionCreator::setError(info));
    } catch (...) {
        QVLOG_ERROR("sidebar: a message was not shown (the store refused it)");
    }
}

// Reloads the row from its node, which the rename code here never gives the new name. A null item
// is accepted because the failure callback locks a weak pointer that may have expired.
void QVHSidebarViewCtl::restoreRow(const SidebarNode& item) {
    QV_ASSERT_GUI_THREAD();
    if (!item) return;
    auto* selection = view_->selectionModel();
    // A persistent index follows its row if the reload moves it; it turns invalid if the row goes,
    // and then nothing is reselected.
    const QPersistentModelIndex selected =
        selection ? QPersistentModelIndex(selection->currentIndex()) : QPersistentModelIndex();
    model_->reloadItem(item, false);
    if (selection && selected.isValid() && selection->currentIndex() != selected)
        selection->setCurrentIndex(selected, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The remembered selection is changed only when one is stored as a map, and its in-memory copy
// along with it, since later folder reloads select from that copy. The window title is written in
// either case.
void QVHSidebarViewCtl::renameSelection(const QString& name) {
    QVariant stored = readDefault(SelectionKey::SidebarSelectedItem);
    if (stored.typeId() == QMetaType::QVariantMap) {
        QVariantMap chosen = stored.toMap();
        chosen.insert(QLatin1String(SelectionKey::SelectedItemName), name);
        writeDefault(SelectionKey::SidebarSelectedItem, chosen);
        if (preSelectedItem) preSelectedItem->insert(QLatin1String(SelectionKey::SelectedItemName), name);
    }
    writeDefault(SidebarDefaultsKey::mainWindowTitleKey, name);
}

void QVHSidebarViewCtl::changeSidebarItemName(const Notification& notification) {
    _changeSidebarItemName(notification);
}

void QVHSidebarViewCtl::_changeSidebarItemName(const Notification& notification) {
    QV_ASSERT_GUI_THREAD();
    // Cleared before the checks, so the edit counts as ended whichever return is taken.
    isHasEditItem = false;
    const QVariant cell = notification.userInfo.value(key(CellNotification::EditCellView));
    const QVariant text = notification.userInfo.value(key(CellNotification::EditedName));
    if (!cell.canConvert<QPersistentModelIndex>() || text.typeId() != QMetaType::QString) return;
    const QPersistentModelIndex row = cell.value<QPersistentModelIndex>();
    // The index came through a notification: its row may have gone since, or it may belong to
    // another model.
    if (!row.isValid() || row.model() != model_) return;
    const SidebarNode item = model_->elementAt(row);
    const SidebarNode record = model_->recordOf(item);
    if (!item || !record) return;
    const SidebarNode parent = model_->elementAt(row.parent());
    if (!parent) return;
    const QString newName = text.toString();
    if (newName == originFolderName) return;
    const auto objectID = itemString(record, Key::objectID);
    const auto kind = itemKind(record);
    if (!objectID || !kind) return;

    // The callbacks can run after this object or the node is gone, so they hold only weak
    // references, checked inside the block queued to the GUI thread rather than when it is posted.
    std::weak_ptr<bool> alive = alive_;
    QPointer<QVHSidebarViewCtl> self = this;
    std::weak_ptr<ThreadSafeNSMutableDictionary> weakItem = item;
    // A refused or failed rename: the old name is shown again and the row remembers it was edited.
    auto failed = [alive, self, weakItem](bool failure) {
        if (!failure) return;
        mainQueueAsync([alive, self, weakItem] {
            if (auto a = alive.lock(); !a || !*a || !self) return;
            self->view_->isRowEdited = true;
            self->restoreRow(weakItem.lock());
        });
    };
    auto store = this->store();

    if (*kind == K::folder || *kind == K::userFolder || *kind == K::networkFolder) {
        if (invalidateWhileDirSaveLauncherAndMail()) return restoreRow(item);
        // Only a definite false lets the rename go on. True puts the old name back and stops; an
        // empty answer stops without reloading the row.
        if (const auto held = holdsCloudRecognitionData(record); held != false) {
            if (held) restoreRow(item);
            return;
        }
        // A name the file system cannot hold is refused here, before anything is sent.
        if (!isValidFolderName(newName)) {
            showNameRefused();
            return restoreRow(item);
        }
        const auto fullPath = itemString(record, Key::fullPath);
        if (!fullPath) return;
        // One folder can be shown in several places, and the parent of each is queued before the
        // request is sent. The queue drops duplicates, so two places under one parent queue it
        // once.
        for (const SidebarNode& place : model_->folderElementsOf(*objectID))
            for (const QModelIndex& at : model_->indexesOf(place))
                if (const SidebarNode up = model_->elementAt(at.parent())) queueFolderReload(up);
        // The row's aliasObjectID is sent when it has one, but the check on completion compares
        // the record's objectID, because the selected row is also read through recordOf.
        const QString target = itemString(item, FolderKey::aliasObjectID).value_or(*objectID);
        // Kept for the reload queue, which scrolls to the renamed row and clears this once no
        // folder is left waiting.
        _newRenameItem = item;
        if (!store) return;
        const QString renamed = *objectID;
        auto finished = [alive, self, renamed, newName] {
            mainQueueAsync([alive, self, renamed, newName] {
                if (auto a = alive.lock(); !a || !*a || !self) return;
                // Read when the rename has finished, as the selection may have moved since it was
                // sent.
                const int selected = self->outline_->selectedRow();
                if (selected < 0) return;
                const SidebarNode now =
                    self->model_->recordOf(self->model_->elementAt(self->outline_->itemAtRow(selected)));
                if (!now) return;
                // The selected folder was the one renamed: the window's title and the remembered
                // selection take its new name.
                if (itemString(now, Key::objectID) == renamed) self->renameSelection(newName);
                // Runs for whichever row is selected, even one that was not renamed.
                self->dispatchSidebarItemActionForSearch(now);
            });
        };
        try {
            store->dispatch(QVFolderActionCreator::rename(newName, target, *fullPath, failed, finished));
        } catch (...) {
            QVLOG_ERROR("sidebar: the rename was not sent (the store refused it)");
            // A throwing dispatch is handled on this thread, so the row is restored directly
            // instead of through the failed callback.
            restoreRow(item);
        }
        return;
    }
    if (*kind != K::tag) return;
    const QString trimmed = trimBlanks(newName);
    // A tag name of blanks only is put back without a message, unlike a refused folder name.
    if (trimmed.isEmpty()) return restoreRow(item);
    // Replaces the list with the tag's parent row, where the folder branch adds to its queue.
    _reloadLabels = {parent};
    _newRenameItem = item;
    if (!store) return;
    try {
        store->dispatch(QVOptionKindActionCreator::renamelable(*objectID, trimmed, failed,
                                                               reSearchWhenTagsGroupSelected()));
    } catch (...) {
        QVLOG_ERROR("sidebar: the tag rename was not sent (the store refused it)");
        restoreRow(item);
    }
}

} // namespace qv::dazu
