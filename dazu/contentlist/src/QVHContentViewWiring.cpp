// The content views joined to the content list: the right-click menu template, its preparation and
// the selection rules' hand-offs.
#include "dazu/contentlist/QVHContentViewWiring.h"

#include "dazu/contentlist/QVHCollectionCommands.h"
#include "dazu/contentlist/QVHCollectionContextMenu.h"
#include "dazu/contentlist/QVHCollectionViewCtl.h"
#include "dazu/contentlist/QVHFileListTableView.h"
#include "dazu/contentlist/QVHRightClickMenu.h"
#include "dazu/state/MainWindowServices.h"

#include "qv/appkit/AppKit.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace qv::dazu::ContentViewWiring {

namespace {

namespace Tag = RightClickMenuTag;
namespace C = ContentCommand;

// Sends a chosen item's command from the view. A checkable item has already toggled its mark when
// it is triggered; the commands read the mark as it was shown (a checked type-change kind does
// nothing), so it is put back first.
void sendOnTrigger(QAction* item, QWidget* commandStart) {
    QPointer<QWidget> start(commandStart);
    QObject::connect(item, &QAction::triggered, item, [item, start](bool checked) {
        if (item->isCheckable()) item->setChecked(!checked);
        const QString command = commandOf(item);
        if (!command.isEmpty() && start) qv::appkit::CommandRouter::shared().send(command, start, item);
    });
}

QAction* addItem(QMenu* menu, int tag, const char* command, QWidget* commandStart) {
    QAction* item = menu->addAction(QString());
    item->setData(tag);
    if (command) {
        item->setObjectName(QLatin1String(command));
        sendOnTrigger(item, commandStart);
    }
    return item;
}

// An item with a submenu; its own object name is the command that only finds a target.
QMenu* addSubmenu(QMenu* menu, int tag, const char* command) {
    QMenu* submenu = menu->addMenu(QString());
    QAction* item = submenu->menuAction();
    item->setData(tag);
    if (command) item->setObjectName(QLatin1String(command));
    return submenu;
}

// Control-click asks the rules for the menu; a right press gets the toolkit's context-menu event
// right after it, so only the other context clicks are shown from here.
void showContextMenuFor(QVHSummaryAndThumbnailEventView& view, const QVHMouseInput& press) {
    if (press.button == Qt::RightButton) return;
    const QPoint inViewport(int(press.location.x()), int(press.location.y() - view.scrollY()));
    QVHCollectionContextMenu& controller = view.contextMenuController();
    if (QMenu* menu = controller.menuFor(inViewport))
        controller.hooks().popUp(menu, view.viewport()->mapToGlobal(inViewport));
}

} // namespace

QString commandOf(const QAction* item) {
    return item && !item->menu() ? item->objectName() : QString();
}

QMenu* makeRightClickMenu(QWidget* parent, QWidget* commandStart) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("rightClickMenu"));
    addItem(menu, Tag::kOpen, C::openFiles, commandStart);
    addSubmenu(menu, Tag::kOpenFromProgram, C::openFilesFromProgram);
    menu->addSeparator();
    addItem(menu, Tag::kAddTag, C::AddTag, commandStart);
    QMenu* typeChange = addSubmenu(menu, Tag::kTypeChange, nullptr);
    // The kinds carry a check mark: the selection's own kind is checked.
    for (int kind = 0; kind < 4; ++kind)
        addItem(typeChange, kind, C::TypeChange, commandStart)->setCheckable(true);
    QMenu* output = addSubmenu(menu, Tag::kOutput, C::output);
    QMenu* cards = addSubmenu(output, Tag::kOutputCard, C::outputCard);
    for (int format = 0; format < 4; ++format)
        addItem(cards, format, C::outputCardContent, commandStart);
    QMenu* receipts = addSubmenu(output, Tag::kOutputReceipt, C::outputReceipt);
    addItem(receipts, 0, C::outputReceiptContent, commandStart);
    menu->addSeparator();
    addItem(menu, Tag::kImageSave, C::imageSave, commandStart);
    addItem(menu, Tag::kDelete, C::deleteAction, commandStart);
    addItem(menu, Tag::kRename, C::rename, commandStart);
    addItem(menu, Tag::kReOCR, C::reRecognition, commandStart);
    addSubmenu(menu, Tag::kApplication, C::extApp);
    QMenu* tools = addSubmenu(menu, Tag::kTools, nullptr);
    for (const auto& [index, command] :
         {std::pair{0, C::doMergePagesAction}, std::pair{1, C::editJpegCollection},
          std::pair{2, C::curveMend}, std::pair{3, C::removeNewsBackground},
          std::pair{4, C::doRawDataDeleteAction}})
        addItem(tools, index, command, commandStart);
    addItem(menu, Tag::kPrint, C::printFiles, commandStart);
    menu->addSeparator();
    addItem(menu, Tag::kRevealInFinder, C::revealFileInFinder, commandStart);
    addItem(menu, Tag::kCopy, C::copy, commandStart);
    addItem(menu, Tag::kDataSync, C::dataSyncAction, commandStart);
    addItem(menu, Tag::kDataSyncRemove, C::dataSyncRemoveAction, commandStart);
    addItem(menu, Tag::kDataSyncShowInPC, C::dataSyncOrgShowAction, commandStart);
    addItem(menu, Tag::kDataSyncSave, C::dataSyncImageSave, commandStart);
    QVHFileListCommonCtl::rightClickMenuTitleLanguageUpdate(menu);
    applyMenuState(menu, dataSyncRightClickMenuTitles());
    return menu;
}

void wireCollectionView(QVHCollectionViewCtl& controller) {
    QVHSummaryAndThumbnailEventView* view = controller.eventView();
    QVHCollectionCommands* commands = controller.contentCommands();
    if (!view || !commands) return;

    view->contextMenuController().setMenu(makeRightClickMenu(view, view));

    QVHCollectionSelectionEngine& rules = view->selectionEngine();
    QPointer<QVHCollectionViewCtl> owner(&controller);
    QPointer<QVHSummaryAndThumbnailEventView> shown(view);
    rules.openFiles = [owner] {
        if (QVHCollectionCommands* c = owner ? owner->contentCommands() : nullptr) c->openFiles();
    };
    // Return edits the one selected item's title, unless a scan-to application holds it.
    rules.startRenaming = [owner](const QVHIndexPath&) {
        if (owner) owner->rename();
    };
    rules.isEventToTogglePreviewPanel = [](const QVHKeyInput& key) {
        const QKeyEvent event(QEvent::KeyPress, key.key, key.modifiers, key.characters, key.isARepeat);
        return QVHEventViewCommands::isEventToTogglePreviewPanel(&event);
    };
    rules.openTogglePreview = [owner] {
        if (QVHCollectionCommands* c = owner ? owner->contentCommands() : nullptr) c->openTogglePreview();
    };
    rules.hideTypeChangeBtn = [owner](const QVHIndexPath& path) {
        QVHCollectionCommands* c = owner ? owner->contentCommands() : nullptr;
        if (QVHEventViewCommands* e = c ? c->eventViewCommands() : nullptr)
            e->hideTypeChangeBtn(path, nullptr);
    };
    rules.showContextMenu = [shown](const QVHMouseInput& press) {
        if (shown) showContextMenuFor(*shown, press);
    };
}

void wireTableView(QVHFileListTableView& table) {
    if (!table.tableMenu()) table.setTableMenu(makeRightClickMenu(&table, &table));
}

} // namespace qv::dazu::ContentViewWiring
