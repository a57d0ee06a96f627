#pragma once
// The outline view of the navigation trees: the context menu of the clicked item's kind, rename
// requests from Return, and the single click on a selected index-list row. It never changes the
// tree; its owner supplies the model (a SidebarModel), the six menus and the actions behind them.

#include "dazu/sidebar/SidebarModel.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>

#include <functional>

namespace qv::appkit {
class OutlineAdapter;
}

namespace qv::dazu {

// The keys the home application's views act on, as the toolkit names them.
namespace KeyMap {
// Return (not repeated) or keypad Enter (repeated or not), with no Shift, Control, Alt or Meta.
bool isRenameKey(const QKeyEvent& event);
} // namespace KeyMap

namespace OutlineNotification {
inline constexpr char ShowRightMenu[] = "ShowRightMenuNotification";
inline constexpr char RightClickRow[] = "RightClickRow";
inline constexpr char WantToEdit[] = "SidebarItemNameWantToEditNotification";
inline constexpr char EditSidebarItem[] = "EditSidebarItem";
inline constexpr char CloseSearchView[] = "closeSearchView";
} // namespace OutlineNotification

// User defaults a click on a selected index-list row writes.
namespace IndexListDefaultsKey {
inline constexpr char currentIndexListModeTagKey[] = "currentIndexListModeTagKey";
inline constexpr char currentSortModeKey[] = "currentSortModeKey";
inline constexpr char collectBtnIsEnabled[] = "collectBtnIsEnabled";
} // namespace IndexListDefaultsKey

class QVHFolderListOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit QVHFolderListOutlineView(QWidget* parent = nullptr);
    ~QVHFolderListOutlineView() override;

    // The menus of the owner's interface, by the item they serve; unset ones show nothing.
    QPointer<QMenu> PCAndNetworkMenu;
    QPointer<QMenu> quvIndraDazuMenu;
    QPointer<QMenu> userFolderMenu;
    QPointer<QMenu> subFolderMenu;
    QPointer<QMenu> trashMenu;
    QPointer<QMenu> labelMenu;
    SidebarNode currentSelectedItem;
    // Set by the owner when an inline rename ends; the next context-menu request shows nothing.
    bool isRowEdited = false;

    // The localised text of a key (the key itself by default).
    std::function<QString(const QString&)> localize;
    // A sheet or a modal window keeps context menus away (by default: an application-modal widget
    // is open).
    std::function<bool()> isBlockedByModal;

    // The menu of a row (-1: none) with its titles refreshed; none when the row's item gives none.
    QMenu* rightClickMenu(int selectedRow);
    // What a context-menu request does: the one-shot rename flag, the menu, the row it acts on
    // marked as the context-menu target, and "ShowRightMenuNotification" with the row.
    QMenu* menuForRow(int row);
    // The row marked as the target of the last context menu (hover look); invalid when none.
    QPersistentModelIndex contextMenuTarget() const { return contextTarget_; }

    qv::appkit::OutlineAdapter& outline() const { return *outline_; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    SidebarModel* sidebarModel() const;
    SidebarNode recordAt(const QModelIndex& index) const;
    std::optional<QVSidebarItemType> kindAt(const QModelIndex& index) const;
    bool isRenamable(const QModelIndex& index) const;
    void refreshTitles(QMenu* menu, const QList<std::pair<int, const char*>>& titles);
    void postRenameRequest(const QModelIndex& index);

    std::unique_ptr<qv::appkit::OutlineAdapter> outline_;
    QPersistentModelIndex contextTarget_;
};

} // namespace qv::dazu
