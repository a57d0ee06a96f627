/*
 * Shows the sidebar tree and turns pointer, key and menu input on its rows into requests for
 * others. Painting is driven by hovered_ and dropTarget_, which the mouse, scroll, menu and drag
 * code set before asking for a repaint. Renames are not done here: a double click or the rename
 * key posts a notification. Loading rows get spinners that are plain children of the viewport,
 * listed in spinners_, so scrolling, geometry updates and model changes have to place or drop them
 * by hand.
 */
#include "dazu/sidebar/QVHFolderListOutlineView.h"
#include "dazu/sidebar/SidebarItemDelegate.h"

#include "dazu/common/QVWaitingController.h"
#include "dazu/common/Routes/HelpPages.h"

#include "QVDispatch/Assert.h"
#include "QVDispatch/NotificationCenter.h"
#include "qv/appkit/OutlineAdapter.h"
#include "qv/defaults/Defaults.h"

#include "qv/appkit/Appearance.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QItemSelectionModel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <vector>

namespace qv::dazu {

namespace {

using K = QVSidebarItemType;
namespace N = OutlineNotification;

QString key(const char* k) {
    return QLatin1String(k);
}

} // namespace

// For a name other than a tag's, the area is the field moved left without a change of width: a
// field over x 60 to 159 reacts from 20 to 119, or from 55 to 154 in Arabic.
QRect renameHitArea(const QRect& nameField, bool isTag, bool arabic) {
    if (isTag) return nameField;
    return nameField.translated(arabic ? -5 : -40, 0);
}

QVHFolderListOutlineView::QVHFolderListOutlineView(QWidget* parent)
    : QTreeView(parent), outline_(std::make_unique<appkit::OutlineAdapter>(this)) {
    setHeaderHidden(true);
    setUniformRowHeights(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // Without tracking, mouseMoveEvent comes only while a button is held, and the hover would not
    // follow the pointer.
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A double click on a name asks for its rename; it does not open or close the row.
    setExpandsOnDoubleClick(false);
    applyAppearance();
    appkit::addObserverForThemeChange(this);
}

QColor QVHFolderListOutlineView::hoverColor(bool dark) {
    return dark ? QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3) : SidebarColor::focusColor();
}
QColor QVHFolderListOutlineView::selectionColor(bool dark) {
    return dark ? QColor(0, 96, 128) : SidebarColor::selectedColor();
}
QColor QVHFolderListOutlineView::dropTargetColor(bool dark) {
    return dark ? QColor::fromRgbF(0.5f, 0.5f, 0.5f) : QColor(213, 213, 213);
}

std::pair<QColor, QColor> QVHFolderListOutlineView::backgroundColors(bool dark) const {
    if (dark) return {QColor(50, 52, 54), QColor(50, 52, 54)};
    return {QColor(Qt::white), QColor(241, 241, 241)};
}

QVHInquirySidebarView::QVHInquirySidebarView(QWidget* parent) : QVHFolderListOutlineView(parent) {
    // The base constructor has already run this, but with the base class's backgroundColors, since
    // an override is not reached during base construction. The second call brings in this class's
    // colours.
    applyAppearance();
}

std::pair<QColor, QColor> QVHInquirySidebarView::backgroundColors(bool dark) const {
    if (dark) return QVHFolderListOutlineView::backgroundColors(true);
    return {QColor(241, 241, 241), QColor(241, 241, 241)};
}

QRect QVHFolderListOutlineView::disclosureFrame(const QRect& base, bool arabic) {
    return arabic ? base : base.translated(2, 0);
}

void QVHFolderListOutlineView::drawBranches(QPainter* painter, const QRect& rect,
                                            const QModelIndex& index) const {
    QTreeView::drawBranches(painter, disclosureFrame(rect, appkit::isArabicOC()), index);
}

void QVHFolderListOutlineView::applyAppearance() {
    const bool dark = appkit::isDarkModeOC();
    const auto [top, bottom] = backgroundColors(dark);
    QLinearGradient gradient(0, 0, 0, 1);
    // In this mode the coordinates run from 0 to 1 over the painted object, so the gradient
    // stretches with the view.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    QPalette p = palette();
    p.setBrush(QPalette::Base, QBrush(gradient));
    // The rows draw their own selection; the toolkit's highlight stays invisible.
    p.setColor(QPalette::Highlight, Qt::transparent);
    p.setColor(QPalette::HighlightedText, p.color(QPalette::Text));
    setPalette(p);
}

bool QVHFolderListOutlineView::isHovered(const QModelIndex& index) const {
    // Needed because an invalid index equals an empty hovered_ and would count as hovered.
    if (!index.isValid()) return false;
    return index.siblingAtColumn(0) == QModelIndex(hovered_);
}

void QVHFolderListOutlineView::setDropTarget(const QModelIndex& index) {
    if (dropTarget_.isValid()) viewport()->update();
    dropTarget_ = index;
    viewport()->update();
}

// Works from the pointer's position, not from an event, so it can also run after a scroll. Rows
// that cannot be selected take no hover, and an index in any column is stored as column 0, which
// is what isHovered compares with.
void QVHFolderListOutlineView::updateMouseOver() {
    const QPoint p = pointerSource ? pointerSource() : viewport()->mapFromGlobal(QCursor::pos());
    QModelIndex next;
    if (viewport()->rect().contains(p)) {
        const QModelIndex at = indexAt(p);
        // The row's visible part: the whole width of the row, cut to the viewport.
        const QRect visual = visualRect(at);
        const QRect row = QRect(0, visual.top(), viewport()->width(), visual.height()) & viewport()->rect();
        if (at.isValid() && row.contains(p) && (at.flags() & Qt::ItemIsSelectable))
            next = at.siblingAtColumn(0);
    }
    // Repaints only when the row changes, not at each mouse move.
    if (next == QModelIndex(hovered_)) return;
    hovered_ = next;
    viewport()->update();
}

void QVHFolderListOutlineView::mouseMoveEvent(QMouseEvent* event) {
    QTreeView::mouseMoveEvent(event);
    updateMouseOver();
}

void QVHFolderListOutlineView::leaveEvent(QEvent* event) {
    QTreeView::leaveEvent(event);
    if (!hovered_.isValid()) return;
    hovered_ = QPersistentModelIndex();
    viewport()->update();
}

// The base call comes first so that indexAt and visualRect answer for the new position: rows have
// moved into view and under a pointer that may have stood still.
void QVHFolderListOutlineView::scrollContentsBy(int dx, int dy) {
    QTreeView::scrollContentsBy(dx, dy);
    refreshLoadingSpinners();
    updateMouseOver();
    if (onScrolled) onScrolled();
}

void QVHFolderListOutlineView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    // The row's own fills over its whole width; the toolkit's selection and hover looks are off.
    const bool dark = appkit::isDarkModeOC();
    const QRect row(0, option.rect.top(), viewport()->width(), option.rect.height());
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    // One fill per row, in order of precedence: drop target, selection, hover. It is painted
    // before the base call so that icon and text land on top of it.
    if (index.siblingAtColumn(0) == QModelIndex(dropTarget_))
        painter->fillRect(row, dropTargetColor(dark));
    else if (selected)
        painter->fillRect(row, selectionColor(dark));
    else if (isHovered(index))
        painter->fillRect(row, hoverColor(dark));
    QStyleOptionViewItem plain = option;
    plain.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
    QTreeView::drawRow(painter, plain, index);
}

QVHFolderListOutlineView::~QVHFolderListOutlineView() = default;

namespace {

// The cell over a "Loading" row that holds its spinner; the row takes the pointer as before.
class LoadingCell : public QWidget {
public:
    explicit LoadingCell(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        spinner = new QVGuruImageView(this);
        // The sheet's twelve bars scaled to a 16-point indicator.
        spinner->start = 3.5;
        spinner->width = 1.5;
        spinner->height = 4.5;
    }
    // A child of the cell, so it is deleted with it; the view finds the cell again through
    // spinner->parentWidget().
    QVGuruImageView* spinner;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        spinner->setGeometry(QVHFolderListOutlineView::spinnerFrame(size(), appkit::isArabicOC()));
    }
};

} // namespace

// Centred in height and 2 from the leading edge: in a row of 200 by 24 the spinner stands at x 2,
// y 4, or at x 182 in Arabic. In a row lower than 16, y is negative.
QRect QVHFolderListOutlineView::spinnerFrame(const QSize& row, bool arabic) {
    constexpr int side = 16;
    constexpr int inset = 2;
    const int x = arabic ? row.width() - inset - side : inset;
    return {x, (row.height() - side) / 2, side, side};
}

QVGuruImageView* QVHFolderListOutlineView::loadingSpinner(const QModelIndex& index) const {
    for (const auto& [row, spinner] : spinners_)
        if (row.isValid() && row == index.siblingAtColumn(0)) return spinner;
    return nullptr;
}

void QVHFolderListOutlineView::updateEditorGeometries() {
    QTreeView::updateEditorGeometries();
    placeLoadingCells();
    // The view asks after every inserted or removed run of rows, and finding the rows in view
    // lays the whole tree out: a burst of changes places the spinners once, on the next turn of
    // the event loop.
    if (spinnerRefreshQueued_) return;
    spinnerRefreshQueued_ = true;
    // Bound to this, so the queued call is dropped if the view is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the refresh, so that a change during it can queue another.
            spinnerRefreshQueued_ = false;
            refreshLoadingSpinners();
        },
        Qt::QueuedConnection);
}

// Hides the cell at once, as deleteLater leaves it alive until the event loop runs. The caller
// takes the entry out of spinners_.
void QVHFolderListOutlineView::dropLoadingCell(QVGuruImageView* spinner) {
    if (!spinner) return;
    QWidget* cell = spinner->parentWidget();
    cell->hide();
    cell->deleteLater();
}

void QVHFolderListOutlineView::dropLoadingCells() {
    for (const auto& [row, spinner] : std::as_const(spinners_))
        dropLoadingCell(spinner);
    spinners_.clear();
}

void QVHFolderListOutlineView::placeLoadingCells() {
    // The cells follow their rows as the view's own cell widgets do: the delegate's frame in the
    // row, hidden while the row is not laid out.
    for (const auto& [row, spinner] : std::as_const(spinners_)) {
        if (!row.isValid() || !spinner) continue;
        QWidget* cell = spinner->parentWidget();
        const QRect rect = visualRect(row);
        if (!rect.isValid()) {
            cell->hide();
            continue;
        }
        // Shown even when the row is scrolled out of view; refreshLoadingSpinners sets the final
        // visibility.
        cell->show();
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = rect;
        if (QAbstractItemDelegate* delegate = itemDelegateForIndex(row))
            delegate->updateEditorGeometry(cell, option, row);
        else
            cell->setGeometry(rect);
    }
}

// Runs in a fixed order: drop dead entries, find new loading rows in view, create and place their
// cells, then show or hide and animate them. The last loop uses the spinners unchecked because the
// first step removed the null ones.
void QVHFolderListOutlineView::refreshLoadingSpinners() {
    // Rows that left the model leave their cells behind.
    spinners_.removeIf([this](const auto& entry) {
        if (entry.first.isValid() && entry.second) return false;
        dropLoadingCell(entry.second);
        return true;
    });
    if (!model()) return;
    const QRect inView = viewport()->rect();
    // The "Loading" rows in view get their spinners. The cells are the view's children placed over
    // their rows, not its cell widgets: a cell widget has the view lay the whole tree out again,
    // and a spinner does not change its row's height.
    std::vector<QModelIndex> loading;
    // Starts at the row under the viewport's top-left corner and stops at the first one below its
    // bottom edge, so only rows in view are visited.
    for (QModelIndex index = indexAt(QPoint(1, 1)); index.isValid(); index = indexBelow(index)) {
        const QRect rect = visualRect(index);
        if (rect.top() > inView.bottom()) break;
        if (kindAt(index) == K::loading && !loadingSpinner(index)) loading.push_back(index);
    }
    for (const QModelIndex& index : loading) {
        auto* cell = new LoadingCell(viewport());
        spinners_.append({QPersistentModelIndex(index), cell->spinner});
    }
    if (!loading.empty()) placeLoadingCells();
    for (const auto& [row, spinner] : spinners_) {
        const QRect rect = visualRect(row);
        const bool shown = isVisible() && rect.isValid() && rect.intersects(inView);
        QWidget* cell = spinner->parentWidget();
        cell->setVisible(shown);
        if (shown && animatesLoadingRows) {
            // Starts the animation only while the spinner has no timer, so repeated refreshes do
            // not restart a running one.
            if (!spinner->timmer()) spinner->startWaitAnimation();
        } else {
            spinner->stopWaitingAnimation();
        }
    }
}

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

// Matches an entry by the number in its data. The isValid test matters because toInt gives 0 for
// missing data, which would match tag 0. Without a localize function the key itself becomes the
// text.
void QVHFolderListOutlineView::refreshTitles(QMenu* menu, const QList<std::pair<int, const char*>>& titles) {
    for (QAction* a : menu->actions())
        for (const auto& [tag, titleKey] : titles)
            if (a->data().isValid() && a->data().toInt() == tag)
                a->setText(localize ? localize(key(titleKey)) : key(titleKey));
}

// Picks the menu by the row's kind, and for folders also by the parent's kind, then rewrites its
// titles, since one menu object serves many rows. Null means no menu: a negative row, a modal
// block, a kind without a menu, or a menu that was not set.
QMenu* QVHFolderListOutlineView::rightClickMenu(int selectedRow) {
    QV_ASSERT_GUI_THREAD();
    if (selectedRow < 0) return nullptr;
    const bool blocked = isBlockedByModal ? isBlockedByModal() : QApplication::activeModalWidget() != nullptr;
    if (blocked) return nullptr;
    const QModelIndex index = outline_->itemAtRow(selectedRow);
    const auto kind = kindAt(index);
    if (!kind) return nullptr;
    std::optional<QVSidebarItemType> parentKind;
    // A folder whose parent has no kind gets no menu, as the choice below would be undecided.
    if (*kind == K::folder || *kind == K::userFolder || *kind == K::networkFolder) {
        parentKind = kindAt(index.parent());
        if (!parentKind) return nullptr;
    }
    QMenu* menu = nullptr;
    // The numbers count within one menu only: 1 is paste in quvIndraDazuMenu but delete in
    // subFolderMenu.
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
        // Directly under thisPC, entry 1 is titled as the removal of a user folder; deeper down
        // the menu is that of ordinary subfolders.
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
    // The flag is used up here: the first request after it was set only clears it and shows no
    // menu, and the next one works normally.
    if (isRowEdited) {
        isRowEdited = false;
        return nullptr;
    }
    QMenu* menu = rightClickMenu(row);
    if (!menu) return nullptr;
    // The row the menu acts on takes the hover look; every other row loses it.
    const QModelIndex target = outline_->itemAtRow(row);
    contextTarget_ = target;
    hovered_ = target;
    viewport()->update();
    // Posted before the caller pops the menu up, so observers hear of the row first.
    NotificationCenter::defaultCenter().post(key(N::ShowRightMenu), this, {{key(N::RightClickRow), row}});
    return menu;
}

void QVHFolderListOutlineView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex at = indexAt(event->pos());
    // A click beside the rows passes -1, which yields no menu but still lets menuForRow close an
    // editor and clear isRowEdited.
    const int row = at.isValid() ? outline_->rowForItem(at) : -1;
    if (QMenu* menu = menuForRow(row)) menu->popup(event->globalPos());
    // Accepted with or without a menu, so that the event does not go on to the parent widget.
    event->accept();
}

bool QVHFolderListOutlineView::isRenamable(const QModelIndex& index) const {
    const SidebarNode record = recordAt(index);
    const auto kind = itemKind(record);
    if (!kind) return false;
    if (*kind == K::userFolder || *kind == K::networkFolder || *kind == K::tag) return true;
    if (*kind != K::folder) return false;
    SidebarModel* m = sidebarModel();
    // A missing flag is not equal to true, so such a folder counts as renamable.
    return itemBool(m->elementAt(index), SidebarItemKey::isTopLevel) != true;
}

// Changes nothing itself: it only hands the element to the observers of the notification.
void QVHFolderListOutlineView::postRenameRequest(const QModelIndex& index) {
    SidebarModel* m = sidebarModel();
    if (!m) return;
    NotificationCenter::defaultCenter().post(key(N::WantToEdit), this,
                                             {{key(N::EditSidebarItem), nodeVariant(m->elementAt(index))}});
}

// Rebuilds the option a delegate would paint with and lets the style work out the text's place, so
// the area follows the icon and the style in use.
QRect QVHFolderListOutlineView::nameFieldRect(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.rect = SidebarItemDelegate::cellViewFrame(visualRect(index));
    opt.index = index;
    opt.text = index.data().toString();
    opt.features |= QStyleOptionViewItem::HasDisplay;
    if (index.data(Qt::DecorationRole).isValid()) {
        // The icon moves the text, so it has to be counted; 16 by 16 stands in when the view has
        // no icon size.
        opt.features |= QStyleOptionViewItem::HasDecoration;
        opt.decorationSize = iconSize().isValid() ? iconSize() : QSize(16, 16);
    }
    return style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, this);
}

void QVHFolderListOutlineView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (!index.isValid() || !isRenamable(index)) return;
    const QRect hit = renameHitArea(nameFieldRect(index), kindAt(index) == K::tag, appkit::isArabicOC());
    if (hit.contains(at)) postRenameRequest(index);
}

void QVHFolderListOutlineView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    // The view would make the next row (or the parent) current, and so selected; the rows' owner
    // chooses a successor itself.
    if (QItemSelectionModel* selection = selectionModel()) {
        const QModelIndex current = selection->currentIndex();
        if (current.isValid() && current.parent() == parent && current.row() >= start && current.row() <= end)
            selection->clearCurrentIndex();
    }
    // A "Loading" cell leaves with its row, or with a row above it.
    auto removed = [&](QModelIndex i) {
        // Climbs from the row through its ancestors: when rows 2 to 3 under a parent go, the cell
        // of a child of row 3 goes too, while that of a child of row 4 stays.
        for (; i.isValid(); i = i.parent())
            if (i.parent() == parent && i.row() >= start && i.row() <= end) return true;
        return false;
    };
    spinners_.removeIf([&](const auto& entry) {
        if (!entry.first.isValid() || !removed(entry.first)) return false;
        dropLoadingCell(entry.second);
        return true;
    });
    // Has to come after the current index is cleared, since the base class picks a successor here.
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

void QVHFolderListOutlineView::setModel(QAbstractItemModel* model) {
    if (QAbstractItemModel* old = this->model()) {
        disconnect(old, &QAbstractItemModel::layoutAboutToBeChanged, this, nullptr);
        disconnect(old, &QAbstractItemModel::modelAboutToBeReset, this, nullptr);
    }
    // Goes before the base call, while the stored indexes still belong to the old model.
    dropLoadingCells();
    QTreeView::setModel(model);
    if (!model) return;
    // Rows may leave in a layout change or a reset without a removal: their cells go while the
    // rows are still there (see rowsAboutToBeRemoved).
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { dropLoadingCells(); });
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { dropLoadingCells(); });
}

// The base class handles the key first, so the selection read below is the one after any move it
// made.
void QVHFolderListOutlineView::keyPressEvent(QKeyEvent* event) {
    QTreeView::keyPressEvent(event);
    if (!KeyMap::isRenameKey(*event)) return;
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    if (selected.isEmpty() || !isRenamable(selected.first())) return;
    postRenameRequest(selected.first());
}

void QVHFolderListOutlineView::mousePressEvent(QMouseEvent* event) {
    // Looked up before the base call, which may scroll or open and close rows and so change what
    // lies under the pointer.
    const QModelIndex at = indexAt(event->position().toPoint());
    QTreeView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !at.isValid() || !selectionModel()) return;
    // A click that leaves an index-list row selected shows its list from the start.
    if (!selectionModel()->isRowSelected(at.row(), at.parent())) return;
    SidebarModel* m = sidebarModel();
    const auto kind = m ? itemKind(m->elementAt(at)) : std::nullopt;
    // The help entries open their pages.
    if (kind == K::inquiryDazuHelp) return openURLInBrowserByManualHelp();
    // The help entries return from here, so the defaults stay untouched and no notification is
    // sent.
    if (kind == K::inquiryFAQ) return openURLInBrowserByViewNormalQuestions();
    if (kind == K::inquiryHowToUse) return openURLInBrowserByAskForUseMethod();
    // Stays -1 for rows that are no index list, including one of unknown kind.
    int mode = -1;
    if (kind == K::companyNames) mode = 0;
    if (kind == K::personNames) mode = 1;
    if (kind == K::storeNames) mode = 2;
    if (mode < 0) return;
    // Stored before the notification goes out, so that its observers read the new values.
    Defaults::standard()->setValues({{key(IndexListDefaultsKey::currentIndexListModeTagKey), mode},
                                     {key(IndexListDefaultsKey::currentSortModeKey), 3},
                                     {key(IndexListDefaultsKey::collectBtnIsEnabled), false}});
    NotificationCenter::defaultCenter().post(key(N::CloseSearchView));
}

} // namespace qv::dazu
