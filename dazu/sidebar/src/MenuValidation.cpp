// Which menu entries the sidebar can perform now: the state of the application (a tutorial step,
// a modal window, folders still loading), the selected row and the remembered selection. The menus
// ask before they show and before an entry triggers.
#include "dazu/sidebar/QVHSidebarViewCtl.h"

#include "SidebarReads.h"

#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/TutorialWindow/QVTutorialGuideView.h"
#include "dazu/state/MainWindowServices.h"
#include "dazu/state/QVFolderDataManager.h"

#include "QVDispatch/Assert.h"

#include "qv/appkit/AppKit.h"
#include "qv/appkit/OutlineAdapter.h"
#include "qv/defaults/Defaults.h"

#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QMimeData>

#include <mutex>

namespace qv::dazu {

namespace {

using K = QVSidebarItemType;
namespace S = SelectionKey;
using sidebarreads::intOf;
using sidebarreads::key;

// The remembered selection's kind.
std::optional<int> rememberedKind() {
    // A missing or differently typed value counts as nothing remembered. This is the stored
    // selection, which can differ from the outline's row that selectedKind reads.
    const QVariant stored = Defaults::standard()->value(key(S::SidebarSelectedItem));
    if (stored.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return intOf(stored.toMap(), S::SelectedItemType);
}

bool isFolderKind(std::optional<int> kind) {
    return kind && (*kind == int(K::folder) || *kind == int(K::userFolder) || *kind == int(K::networkFolder));
}

} // namespace

// The progress window is asked for by itself, so it blocks the menus whether or not Qt counts it
// as modal.
bool QVHSidebarViewCtl::hasModalWindow() const {
    return QApplication::activeModalWidget() != nullptr || QVProgressWndCtl::shareWndCtl()->isShowing();
}

// The general conditions come first and refuse everything, an empty action included; only then
// does the action's own check run.
bool QVHSidebarViewCtl::validateUserInterfaceItem(const QString& action) {
    QV_ASSERT_GUI_THREAD();
    if (QVTutorialGuideView::validateMainMenuForTutor(action.isEmpty() ? std::nullopt
                                                                       : std::optional(action)))
        return false;
    if (hasModalWindow()) return false;
    {
        // The lock covers only the read of the count and is released at the closing brace, before
        // the individual checks run.
        auto& manager = QVFolderDataManager::shared();
        std::lock_guard guard(manager.lock);
        if (manager.loadingFolderCount != 0) return false;
    }
    if (action.isEmpty()) return true;
    static const QHash<QString, bool (QVHSidebarViewCtl::*)()> checks{
        {QStringLiteral("newFolderShowAction:"), &QVHSidebarViewCtl::validateBeforeNewFolderAction},
        {QStringLiteral("addUserFolder_MainMenuAction:"),
         &QVHSidebarViewCtl::validateBeforeAddUserFolder_MainMenuAction},
        {QStringLiteral("removeUserFolder_MainMenu:"),
         &QVHSidebarViewCtl::validateBeforeRemoveUserFolder_MainMenuAction},
        {QStringLiteral("renameFolder_MainMenu:"),
         &QVHSidebarViewCtl::validateBeforeRenameFolder_MainMenuAction},
        {QStringLiteral("delete:"), &QVHSidebarViewCtl::validateBeforeDelete},
        {QStringLiteral("paste:"), &QVHSidebarViewCtl::validateBeforePaste},
        {QStringLiteral("pasteForRightClickMenu:"), &QVHSidebarViewCtl::validateBeforePasteForRightClickMenu},
    };
    // An action without an entry in the table is allowed, so a new command needs a check there if
    // it depends on the selection.
    const auto check = checks.constFind(action);
    return check == checks.cend() || (this->**check)();
}

// The main menu's commands on the sidebar's selection, as the responder chain reaches them.
namespace {
using SidebarCommand = void (QVHSidebarViewCtl::*)();
// The commands performCommand can run. pasteForRightClickMenu: has a check above but no entry
// here, so respondsToCommand refuses it.
const QHash<QString, SidebarCommand>& sidebarCommands() {
    static const QHash<QString, SidebarCommand> commands{
        {QStringLiteral("newFolderShowAction:"), &QVHSidebarViewCtl::newFolderShowAction},
        {QStringLiteral("addUserFolder_MainMenuAction:"), &QVHSidebarViewCtl::addUserFolderFunc},
        {QStringLiteral("removeUserFolder_MainMenu:"), &QVHSidebarViewCtl::removeUserFolder_MainMenu},
        {QStringLiteral("renameFolder_MainMenu:"), &QVHSidebarViewCtl::renameFolder_MainMenu},
        {QStringLiteral("delete:"), &QVHSidebarViewCtl::delete_},
        {QStringLiteral("paste:"), &QVHSidebarViewCtl::paste},
    };
    return commands;
}
} // namespace

// Commands other than paste: are claimed even when they cannot run now. The cast is needed because
// the checks are non-const members.
bool QVHSidebarViewCtl::respondsToCommand(const QString& command) const {
    if (!sidebarCommands().contains(command)) return false;
    // A paste the sidebar cannot take goes on along the chain.
    return command != QLatin1String("paste:") ||
           const_cast<QVHSidebarViewCtl*>(this)->validateUserInterfaceItem(command);
}

bool QVHSidebarViewCtl::validateCommand(const QString& command, QAction*) {
    return validateUserInterfaceItem(command);
}

// Validates again before running, as the state may have changed since the menu asked; an unknown
// or refused command does nothing.
void QVHSidebarViewCtl::performCommand(const QString& command) {
    const auto it = sidebarCommands().constFind(command);
    if (it != sidebarCommands().cend() && validateUserInterfaceItem(command)) (this->**it)();
}

void QVHSidebarViewCtl::bindMenuAction(QAction* action, const QString& selector,
                                       std::function<void()> handler) {
    // The lambda captures this, so the controller must still exist whenever the action is
    // validated.
    appkit::bindAction(
        action, [this, selector](QAction*) { return validateUserInterfaceItem(selector); },
        std::move(handler));
}

SidebarNode QVHSidebarViewCtl::selectedElement() const {
    return model_->elementAt(outline_->selectedItem());
}

std::optional<int> QVHSidebarViewCtl::selectedKind() const {
    const auto kind = itemInteger(model_->recordOf(selectedElement()), QVSidebarItemKey::type);
    if (!kind) return std::nullopt;
    return int(*kind);
}

// Uses the first place where the selected element stands in the model; an element with no place
// gives no kind.
std::optional<int> QVHSidebarViewCtl::selectedParentKind() const {
    const QModelIndexList at = model_->indexesOf(selectedElement());
    if (at.isEmpty()) return std::nullopt;
    const auto kind =
        itemInteger(model_->recordOf(model_->elementAt(at.first().parent())), QVSidebarItemKey::type);
    if (!kind) return std::nullopt;
    return int(*kind);
}

// Looks only at the offered formats, any one of which is enough; the contents are not read here.
bool QVHSidebarViewCtl::isPasteboardPasteable() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return false;
    const QStringList formats = data->formats();
    return formats.contains(key(PboardType::QVHObjectIdsPboardType)) ||
           formats.contains(key(PboardType::NSFilenamesPboardType)) || data->hasUrls();
}

bool QVHSidebarViewCtl::validateBeforeNewFolderAction() {
    return isFolderKind(rememberedKind());
}

bool QVHSidebarViewCtl::validateBeforeAddUserFolder_MainMenuAction() {
    // Without a kind the optional is empty and compares unequal to any number, so the entry is
    // refused.
    return selectedKind() == int(K::thisPC);
}

bool QVHSidebarViewCtl::validateBeforeRemoveUserFolder_MainMenuAction() {
    // The bare selectedKind() test is needed: an empty optional also compares unequal to K::folder
    // and would pass the last condition.
    return isFolderKind(rememberedKind()) && selectedParentKind() == int(K::thisPC) && selectedKind() &&
           selectedKind() != int(K::folder);
}

bool QVHSidebarViewCtl::validateBeforeRenameFolder_MainMenuAction() {
    if (!isFolderKind(rememberedKind())) return false;
    const auto kind = selectedKind();
    if (!kind) return false;
    // Only a plain folder marked top-level is refused. A missing flag is not equal to true, so
    // such a folder can be renamed, as can a top-level user folder.
    return !(itemBool(selectedElement(), FolderKey::isTopLevel) == true && *kind == int(K::folder));
}

// Has a side effect: a call also sets the text of the main menu's Delete entry, when the menu bar
// and the entry are found.
bool QVHSidebarViewCtl::validateBeforeDelete() {
    const auto remembered = rememberedKind();
    // The main menu's Delete reads as putting back when the trash is remembered.
    if (auto* bar = mainMenuBar ? mainMenuBar() : nullptr)
        if (QAction* entry = appkit::actionAtTagPath(bar, {2, 7}))
            entry->setText(localized(remembered == int(K::trash)
                                         ? QStringLiteral("IDS_Menu_TrashFile_Back")
                                         : QStringLiteral("IDS_MainMenu_File_Delete")));
    // With a folder remembered, Delete needs a selected row whose parent's kind is known and is
    // not thisPC; otherwise only a selected tag can be deleted.
    if (isFolderKind(remembered)) {
        const auto parent = selectedParentKind();
        return parent && *parent != int(K::thisPC);
    }
    return selectedKind() == int(K::tag);
}

bool QVHSidebarViewCtl::validateBeforePaste() {
    return isFolderKind(rememberedKind()) && !isfilesearching() && isPasteboardPasteable();
}

// Leaves the remembered kind out, so a row's own menu can offer paste while something other than a
// folder is remembered.
bool QVHSidebarViewCtl::validateBeforePasteForRightClickMenu() {
    return !isfilesearching() && isPasteboardPasteable();
}

} // namespace qv::dazu
