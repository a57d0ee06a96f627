#include "dazu/sidebar/QVHFolderListOutlineView.h"

#include "QVDispatch/Assert.h"
#include "QVDispatch/NotificationCenter.h"
#include "qv/appkit/OutlineAdapter.h"
#include "qv/defaults/Defaults.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>

namespace qv::dazu {

namespace {

using K = QVSidebarItemType;
namespace N = OutlineNotification;

QString key(const char* k) {
    return QLatin1String(k);
}

} // namespace

bool KeyMap::isRenameKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers held =
        event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held) return false;
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    if (event.key() == Qt::Key_Enter && keypad) return true;
    return event.key() == Qt::Key_Return && !keypad && !event.isAutoRepeat();
}

QVHFolderListOutlineView::QVHFolderListOutlineView(QWidget* parent)
    : QTreeView(parent), outline_(std::make_unique<appkit::OutlineAdapter>(this)) {
    setHeaderHidden(true);
    setUniformRowHeights(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

QVHFolderListOutlineView::~QVHFolderListOutlineView() = default;

SidebarModel* QVHFolderListOutlineView::sidebarModel() const {
    return qobject_cast<SidebarModel*>(model());
}

SidebarNode QVHFolderListOutlineView::recordAt(const QModelIndex& index) const {
    SidebarModel* m = sidebarModel();
    if (!m || !index.isValid()) return nullptr;
    return m->recordOf(m->elementAt(index));
}

std::optional<QVSidebarItemType> QVHFolderListOutlineView::kindAt(const QModelIndex& index) const {
    return itemKind(recordAt(index));
}

void QVHFolderListOutlineView::refreshTitles(QMenu* menu, const QList<std::pair<int, const char*>>& titles) {
    for (QAction* a : menu->actions())
        for (const auto& [tag, titleKey] : titles)
            if (a->data().isValid() && a->data().toInt() == tag)
                a->setText(localize ? localize(key(titleKey)) : key(titleKey));
}

QMenu* QVHFolderListOutlineView::rightClickMenu(int selectedRow) {
    QV_ASSERT_GUI_THREAD();
    if (selectedRow < 0) return nullptr;
    const bool blocked = isBlockedByModal ? isBlockedByModal() : QApplication::activeModalWidget() != nullptr;
    if (blocked) return nullptr;
    const QModelIndex index = outline_->itemAtRow(selectedRow);
    const auto kind = kindAt(index);
    if (!kind) return nullptr;
    std::optional<QVSidebarItemType> parentKind;
    if (*kind == K::folder || *kind == K::userFolder || *kind == K::networkFolder) {
        parentKind = kindAt(index.parent());
        if (!parentKind) return nullptr;
    }
    QMenu* menu = nullptr;
    QList<std::pair<int, const char*>> titles;
    const QList<std::pair<int, const char*>> subFolderTitles = {{0, "IDS_Menu_Folder_NewFolder"},
                                                                {1, "IDS_RightClickMenu_Folder_Delete"},
                                                                {2, "IDS_Menu_Folder_ChangeName"},
                                                                {3, "IDS_MainMenu_Edit_Paste"}};
    switch (*kind) {
    case K::thisPC:
        menu = PCAndNetworkMenu;
        titles = {{0, "IDS_Menu_Folder_AddUserFolder"}};
        break;
    case K::folder:
        if (parentKind == K::thisPC) {
            menu = quvIndraDazuMenu;
            titles = {{0, "IDS_Menu_Folder_NewFolder"}, {1, "IDS_MainMenu_Edit_Paste"}};
        } else {
            menu = subFolderMenu;
            titles = subFolderTitles;
        }
        break;
    case K::userFolder:
    case K::networkFolder:
        if (parentKind == K::thisPC) {
            menu = userFolderMenu;
            titles = {{0, "IDS_Menu_Folder_NewFolder"},
                      {1, "IDS_Menu_Folder_RemoveUserFolder"},
                      {2, "IDS_Menu_Folder_ChangeName"},
                      {3, "IDS_MainMenu_Edit_Paste"}};
        } else {
            menu = subFolderMenu;
            titles = subFolderTitles;
        }
        break;
    case K::trash:
        menu = trashMenu;
        titles = {{0, "IDS_Menu_TrashFolder_ClearTrash"}};
        break;
    case K::tag:
        menu = labelMenu;
        titles = {{0, "IDS_RightClickMenu_Tag_ChangeTagName"}, {1, "IDS_RightClickMenu_Tag_DeleteTag"}};
        break;
    default:
        return nullptr;
    }
    if (!menu) return nullptr;
    refreshTitles(menu, titles);
    return menu;
}

QMenu* QVHFolderListOutlineView::menuForRow(int row) {
    QV_ASSERT_GUI_THREAD();
    if (state() == QAbstractItemView::EditingState) closePersistentEditor(currentIndex());
    if (isRowEdited) {
        isRowEdited = false;
        return nullptr;
    }
    QMenu* menu = rightClickMenu(row);
    if (!menu) return nullptr;
    // The row the menu acts on takes the hover look; every other row loses it.
    const QModelIndex target = outline_->itemAtRow(row);
    if (contextTarget_.isValid()) update(contextTarget_);
    contextTarget_ = target;
    update(target);
    NotificationCenter::defaultCenter().post(key(N::ShowRightMenu), this, {{key(N::RightClickRow), row}});
    return menu;
}

void QVHFolderListOutlineView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex at = indexAt(event->pos());
    const int row = at.isValid() ? outline_->rowForItem(at) : -1;
    if (QMenu* menu = menuForRow(row)) menu->popup(event->globalPos());
    event->accept();
}

bool QVHFolderListOutlineView::isRenamable(const QModelIndex& index) const {
    const SidebarNode record = recordAt(index);
    const auto kind = itemKind(record);
    if (!kind) return false;
    if (*kind == K::userFolder || *kind == K::networkFolder || *kind == K::tag) return true;
    if (*kind != K::folder) return false;
    SidebarModel* m = sidebarModel();
    return itemBool(m->elementAt(index), SidebarItemKey::isTopLevel) != true;
}

void QVHFolderListOutlineView::postRenameRequest(const QModelIndex& index) {
    SidebarModel* m = sidebarModel();
    if (!m) return;
    NotificationCenter::defaultCenter().post(key(N::WantToEdit), this,
                                             {{key(N::EditSidebarItem), nodeVariant(m->elementAt(index))}});
}

void QVHFolderListOutlineView::keyPressEvent(QKeyEvent* event) {
    QTreeView::keyPressEvent(event);
    if (!KeyMap::isRenameKey(*event)) return;
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    if (selected.isEmpty() || !isRenamable(selected.first())) return;
    postRenameRequest(selected.first());
}

void QVHFolderListOutlineView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    QTreeView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !at.isValid() || !selectionModel()) return;
    // A click that leaves an index-list row selected shows its list from the start.
    if (!selectionModel()->isRowSelected(at.row(), at.parent())) return;
    SidebarModel* m = sidebarModel();
    const auto kind = m ? itemKind(m->elementAt(at)) : std::nullopt;
    int mode = -1;
    if (kind == K::companyNames) mode = 0;
    if (kind == K::personNames) mode = 1;
    if (kind == K::storeNames) mode = 2;
    if (mode < 0) return;
    Defaults* defaults = Defaults::standard();
    defaults->setValue(key(IndexListDefaultsKey::currentIndexListModeTagKey), mode);
    defaults->setValue(key(IndexListDefaultsKey::currentSortModeKey), 3);
    defaults->setValue(key(IndexListDefaultsKey::collectBtnIsEnabled), false);
    NotificationCenter::defaultCenter().post(key(N::CloseSearchView));
}

} // namespace qv::dazu
