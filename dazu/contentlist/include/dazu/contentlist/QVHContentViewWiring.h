#pragma once

// What joins the content views to the content list: the right-click menu template every list shows
// (its items found by tag, each named by the command it sends along the responder chain), which the
// views' context menus have the content list prepare for the selection, and the selection rules'
// hand-offs (open, rename, the preview toggle, Control-click menus) to the view's commands. GUI
// thread only.

#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace qv::dazu {

class QVHCollectionViewCtl;
class QVHFileListTableView;

namespace ContentViewWiring {

// The right-click menu template: items 0, 1 and 3 to 18 with the type-change (4), output (5, with
// the card formats and the receipt CSV), applications (10) and tools (11) submenus, their tags as
// the actions' data and their commands as the actions' object names, titled from the string table.
// A chosen item sends its command from `commandStart` (its check mark as it was before the click).
// Owned by `parent`.
QMenu* makeRightClickMenu(QWidget* parent, QWidget* commandStart);

// The command an item of the template sends (its object name); empty for a submenu's own item.
QString commandOf(const QAction* item);

// Gives a summary or thumbnail controller's collection view its right-click menu (its context menu
// has the content list prepare it) and the selection rules' hand-offs to the view's commands.
void wireCollectionView(QVHCollectionViewCtl& controller);

// Gives a detail table its right-click menu (the table has the content list prepare it).
void wireTableView(QVHFileListTableView& table);

} // namespace ContentViewWiring

} // namespace qv::dazu
