#pragma once
// The outline view of the navigation trees: the context menu of the clicked item's kind, rename
// requests from Return, and the single click on a selected index-list row. It never changes the
// tree; its owner supplies the model (a SidebarModel), the six menus and the actions behind them.

#include "dazu/common/KeyMap.h"
#include "dazu/sidebar/SidebarModel.h"
#include "qv/appkit/Appearance.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>

#include <functional>

namespace qv::appkit {
class OutlineAdapter;
}

namespace qv::dazu {

class QVGuruImageView;

// Where a double click asks for a rename: the name field moved 40 points left (5 in Arabic) at the
// same size, or the field itself for a tag.
QRect renameHitArea(const QRect& nameField, bool isTag, bool arabic);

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

class QVHFolderListOutlineView : public QTreeView, public qv::appkit::ThemeObserver {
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
    // The row the last context menu acts on, kept through changes of the tree (it also takes the
    // hover look until the next hover test); invalid when none or gone.
    QPersistentModelIndex contextMenuTarget() const { return contextTarget_; }

    qv::appkit::OutlineAdapter& outline() const { return *outline_; }
    // The frame of a row's name field in viewport coordinates (after its image, to the row's end).
    QRect nameFieldRect(const QModelIndex& index) const;

    // ---- hover, selection and drop-target fills ----
    // Where the pointer is, in viewport coordinates (the cursor by default; tests inject one).
    std::function<QPoint()> pointerSource;
    // Runs after every scroll, once the hover of the visible rows is refreshed.
    std::function<void()> onScrolled;
    // Recomputes the hovered row from the pointer: a selectable row whose visible part holds it.
    void updateMouseOver();
    QPersistentModelIndex hoveredRow() const { return hovered_; }
    // Hovered by the pointer, or the target of a context menu since the last hover test.
    bool isHovered(const QModelIndex& index) const;
    // The row a drag would drop on (drawn as the drop target); invalid for none.
    void setDropTarget(const QModelIndex& index);
    QPersistentModelIndex dropTarget() const { return dropTarget_; }
    // The fills of the appearance (dark when `dark`).
    static QColor hoverColor(bool dark);
    static QColor selectionColor(bool dark);
    static QColor dropTargetColor(bool dark);
    // The background of the light and the dark appearance, as the base brush; applied again when
    // the application's palette changes.
    void applyAppearance();
    // The top and bottom colours of the background gradient.
    virtual std::pair<QColor, QColor> backgroundColors(bool dark) const;
    void doThemeChange() override { applyAppearance(); }
    // The disclosure triangle's frame: moved 2 points right, unless the interface is Arabic.
    static QRect disclosureFrame(const QRect& base, bool arabic);

    // ---- the "Loading" rows ----
    // Each "Loading" row in view shows a spinner on the shared step timer; rows out of view, and
    // rows under a closed folder, stop theirs. With `animatesLoadingRows` off (tests) the spinners
    // stay at their first frame.
    bool animatesLoadingRows = true;
    // The spinner of a row; null when the row shows none (not a "Loading" row, or never in view).
    QVGuruImageView* loadingSpinner(const QModelIndex& index) const;
    // Gives the "Loading" rows in view their spinners and starts or stops each spinner by whether
    // its row is in view (done after every scroll and layout).
    void refreshLoadingSpinners();
    // The spinner's frame in a row of this size: 16 points square, centred, at the row's leading
    // edge (mirrored under an Arabic interface).
    static QRect spinnerFrame(const QSize& row, bool arabic);

    // ---- drags and drops ----
    // Where a drop would go: onto a row, or between the children of a row (its target) before the
    // child at `childIndex`; an invalid target is the outline's root level.
    enum class DropPlace { none, onto, above, below };
    struct OutlineDrop {
        const QMimeData* data = nullptr;
        Qt::DropAction proposedAction = Qt::IgnoreAction;
        // The drag's source when it started in this application; null for another process.
        QObject* source = nullptr;
        QModelIndex target;
        int childIndex = -1; // -1: onto the target
    };
    // The owner's answers: the operation a drop would do (Qt::IgnoreAction refuses it), whether a
    // drop was taken, the rows a drag starts with (none when it starts on nothing), and the start
    // of each drag over the outline.
    std::function<Qt::DropAction(const OutlineDrop&)> validateDrop;
    std::function<bool(const OutlineDrop&)> acceptDrop;
    std::function<void(const QModelIndexList&)> dragWillBegin;
    std::function<void()> dragEntered;
    // The source of a drag event (the event's own by default; synthetic events in tests have none).
    std::function<QObject*(const QDropEvent*)> dragSource;
    // The drop the last drag move proposed, and where its indicator went.
    DropPlace dropPlace() const { return dropPlace_; }
    // The data a drag of these rows carries (the owner hears of the drag first); null when no row
    // of them may be dragged.
    QMimeData* dragData(const QModelIndexList& rows);
    // The drop that a drag event at its position proposes.
    OutlineDrop proposeDrop(const QDropEvent* event);

    // The model's layout changes and resets take the "Loading" cells first (the next placing makes
    // them again).
    void setModel(QAbstractItemModel* model) override;

protected:
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void updateEditorGeometries() override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // A selected row that leaves takes the selection with it: no neighbour or parent inherits it.
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SidebarModel* sidebarModel() const;
    SidebarNode recordAt(const QModelIndex& index) const;
    std::optional<QVSidebarItemType> kindAt(const QModelIndex& index) const;
    bool isRenamable(const QModelIndex& index) const;
    void refreshTitles(QMenu* menu, const QList<std::pair<int, const char*>>& titles);
    void postRenameRequest(const QModelIndex& index);
    // The "Loading" cells: placed over their rows after each layout, and taken away (one, or all).
    void placeLoadingCells();
    void dropLoadingCell(QVGuruImageView* spinner);
    void dropLoadingCells();

    std::unique_ptr<qv::appkit::OutlineAdapter> outline_;
    QPersistentModelIndex contextTarget_;
    QPersistentModelIndex hovered_;
    QPersistentModelIndex dropTarget_;
    QList<std::pair<QPersistentModelIndex, QPointer<QVGuruImageView>>> spinners_;
    bool spinnerRefreshQueued_ = false;
    DropPlace dropPlace_ = DropPlace::none;
    QPersistentModelIndex dropLineRow_;
    // Ends the drop feedback of the drag in hand.
    void clearDropFeedback();
};

// The outline of the help and support entries at the foot of the sidebar pane: the same outline on
// a flat light background. Its scrolls refresh the hover of its rows as the main outline's do.
class QVHInquirySidebarView : public QVHFolderListOutlineView {
    Q_OBJECT
public:
    explicit QVHInquirySidebarView(QWidget* parent = nullptr);
    std::pair<QColor, QColor> backgroundColors(bool dark) const override;
};

} // namespace qv::dazu
