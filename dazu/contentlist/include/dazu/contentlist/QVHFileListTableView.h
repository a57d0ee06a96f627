#pragma once

// The detail list: one table per document type, stacked in one scrolling area.
//
// - QVHFileListTableModel: the display-only model of one table (one content dictionary a row, the
//   columns read from it by key path), updated by diff.
// - QVHFileListTableView: a QTableView over that model. It paints a HoverTableRowView band per row
//   (row colour, the band under the pointer, the selection band) before the cells, and draws the
//   special cells (favourite star, card buttons, data-sync button with its upload ring, photo) with
//   a delegate: the cells are painted objects that take their presses through the delegate's
//   editorEvent and their tooltips through helpEvent, never widgets put into the index. It turns
//   the selection into content dictionaries (every row index checked against the data source),
//   builds the right-click menu, opens, deletes and restores from the trash, pastes, changes the
//   document type, asks the tag pane to show, move and close the add-label popover, pages
//   horizontally with Left and Right and toggles the preview panel with Space.
// - QVHStackScrollView: the outer scrolling area that holds the tables at their full height; the
//   drop target for files from other applications (imported into the shown folder only when a drop
//   is accepted).
// - QVHTableScrollView: routes a table's wheel events: purely vertical ones scroll the outer area,
//   any with a horizontal part scroll the table.
//
// Every check and every change of stored data goes through the content list controller's shared
// operations, reached through QVHFileListTableServices so tests can replace them. GUI thread only;
// upload progress and synced thumbnails may be reported on other threads and are handed to it.

#include "dazu/common/Routes/DataSyncButtons.h"
#include "dazu/common/Routes/QVHSyncImage.h"
#include "dazu/common/Routes/RouteTypes.h"
#include "dazu/common/Routes/SupportApps.h"
#include "dazu/contentlist/QVHCollectionContextMenu.h"
#include "dazu/contentlist/QVHContentCommands.h"
#include "dazu/contentlist/QVHContentOpener.h"
#include "dazu/contentlist/QVHDataSyncButtonLook.h"
#include "dazu/contentlist/QVHMouseOverButtonCell.h"
#include "dazu/contentlist/QVHSelectionChecks.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace qv::dazu {

class QVHFileListTableView;
class QVHOpenWithMenuBuilder;

// Notifications the table view posts (default centre, from the GUI thread), besides the opener's
// "PreviewOpenFiles" (OpenFilesNotification), and their payloads' keys: those of the content commands.
namespace TableViewNotification = ContentCommandNotification;
namespace TableViewKey = ContentCommandNotification;

namespace TableViewText {
// The title of the menu made for the trash.
inline constexpr char TrashMenuTitle[] = "top";
} // namespace TableViewText

// Below the last selected row at least this much must stay visible for the add-label popover.
inline constexpr qreal kTagViewMinSpaceBelow = 24;

// ---- the model ----

class QVHFileListTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The content dictionary of a row.
    static constexpr int ContentRole = Qt::UserRole + 1;

    struct Column {
        QString identifier;
        QString title;
        // Dotted key path of the shown value ("receiptInfo.amount"); empty for a drawn cell.
        QString keyPath;
    };

    explicit QVHFileListTableModel(QObject* parent = nullptr);

    void setColumns(const QList<Column>& columns);
    // Retitles one column's header.
    void setColumnTitle(int column, const QString& title);
    const QList<Column>& columns() const { return columns_; }
    int columnOf(const QString& identifier) const;

    // Takes a new list of contents: rows are matched by object id, the unchanged head and tail
    // kept, the rest removed and inserted, rows of the same content whose dictionary changed
    // reported as changed.
    void setContents(const QVariantList& contents);
    const QVariantList& contents() const { return contents_; }
    // The row's dictionary; empty outside the list.
    QVariantMap contentAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The value under a dotted key path of a content dictionary.
    static QVariant valueAtKeyPath(const QVariantMap& content, const QString& keyPath);

private:
    QList<Column> columns_;
    QVariantList contents_;
};

// ---- rows ----

// The band painter of one row: the row colour over the whole row, the band under the pointer and
// the selection band, each 2 points inside the row. The appearance is read at each draw.
class HoverTableRowView {
public:
    static const QColor& bgColor();
    static const QColor& bgColorMouseOver();
    static const QColor& selectionColor();
    static constexpr qreal kBandInset = 2;

    bool mouseOver = false;
    // Set by the table before a draw.
    bool selected = false;
    // The table's selection highlight style is none: no selection band.
    bool selectionHighlightNone = false;

    // The pointer tracking of the row: `pointer` in the row's coordinates, none when the row has no
    // window. Each answers whether the row must be redrawn.
    bool mouseEntered(const std::optional<QPointF>& pointer, const QRectF& bounds);
    bool mouseExited();
    // `bounds` is the whole row; the dirty rectangle is not used.
    void drawBackground(QPainter& painter, const QRectF& bounds) const;
    void drawSelection(QPainter& painter, const QRectF& bounds) const;
    bool isEmphasized() const { return false; }
};

// ---- cells ----

// The owner's handler of a cell's buttons: the key and the requested favourite state (true for
// sync, false for the card's other buttons).
using CardCellButtonAction = std::function<void(const CardCellactionKey&, bool)>;

// A painted button of a cell, with its tooltip.
struct QVHTableCellButton : QVHMouseOverButtonCell {
    QString toolTip;
    // Disables the button and clears its highlight.
    void disable() {
        enabled = false;
        highlight.reset();
    }
};

// The data-sync button of the sync cell: the wait animation while a content is sent, and neither
// hover nor clicks while it is sent or has been.
class QVHTableSyncButton : public QVHTableCellButton, public QVDataSyncWaitAnimation {
public:
    explicit QVHTableSyncButton(QObject* owner, std::function<void()> changed);
    ~QVHTableSyncButton() override;
    void mouseEntered() override;
    bool takesClicks() const { return dataSyncStatus() != 1 && dataSyncStatus() != 2; }

protected:
    QObject* animationOwner() override { return owner_; }
    int waitImageSide() const override { return 18; }
    void showWaitImage(const QImage& image) override;

private:
    QObject* owner_;
    std::function<void()> changed_;
};

enum class QVHTableCellKind { favorite, card, sync, photo };

// A drawn cell of a special column. The table hands cells out per shown row and reuses those of
// rows that scrolled away; the owner refills every field at each hand-out.
class QVHFileListTableCell : public QObject {
    Q_OBJECT
public:
    explicit QVHFileListTableCell(QVHTableCellKind kind, QObject* parent = nullptr);
    QVHTableCellKind kind() const { return kind_; }

    // The cell's size; the buttons are laid out in it (origin at the cell's top left).
    QSizeF size() const { return size_; }
    void setSize(const QSizeF& size, bool rightToLeft);

    virtual std::vector<QVHTableCellButton*> buttons() { return {}; }
    // The button at a point of the cell (shown or not, enabled or not); -1 for none.
    int buttonAt(const QPointF& point);
    // A press on button `index` (its action).
    virtual void pressButton(int index) { Q_UNUSED(index); }
    // Whether a click on the button reaches it (shown and enabled).
    virtual bool buttonTakesClicks(int index);
    // Where the pointer is now (cell coordinates; none: outside the cell): the highlights follow.
    void pointerMoved(const std::optional<QPointF>& point);

    virtual void paint(QPainter& painter, const QRectF& rect) const;

signals:
    // The cell's look changed outside a fill (animation, progress, thumbnail).
    void needsDisplay();

protected:
    virtual void layout(bool rightToLeft) { Q_UNUSED(rightToLeft); }
    // The table's updateMouseOver of one button: re-evaluates its highlight when it is shown and
    // enabled.
    void refreshHover(QVHTableCellButton& button);
    std::optional<QPointF> pointer_;

private:
    QVHTableCellKind kind_;
    QSizeF size_;
};

// The favourite star.
class ImageChangeCellView : public QVHFileListTableCell {
    Q_OBJECT
public:
    explicit ImageChangeCellView(QObject* parent = nullptr);
    QVHTableCellButton ImageButton;
    bool _bfavorite = false;
    qint64 _imageRow = -1;
    QString _imageType;
    CardCellButtonAction _btnaction;

    void ImageChangeAction();
    void updateMouseOver();
    std::vector<QVHTableCellButton*> buttons() override { return {&ImageButton}; }
    void pressButton(int index) override;

protected:
    void layout(bool rightToLeft) override;
};

// The business card's mail, web, map and favourite buttons.
class ImageChangeCellView_card : public QVHFileListTableCell {
    Q_OBJECT
public:
    explicit ImageChangeCellView_card(QObject* parent = nullptr);
    QVHTableCellButton ImageButton_mail, ImageButton_url, ImageButton_map, ImageButton_favorite;
    bool _bfavorite = false;
    qint64 _imageRow = -1;
    QString _imageType;
    CardCellButtonAction _btnaction;

    void ImageChangeAction_favorite();
    void ImageChangeAction_map();
    void ImageChangeAction_url();
    void ImageChangeAction_mail();
    // Refreshes the four buttons only when all four are shown and enabled.
    void updateMouseOver();
    std::vector<QVHTableCellButton*> buttons() override {
        return {&ImageButton_mail, &ImageButton_url, &ImageButton_map, &ImageButton_favorite};
    }
    void pressButton(int index) override;
    // Places the buttons again after their shown states changed: the star at the cell's end, the
    // shown ones of map, web and mail 35 points apart towards the text.
    void arrangeButtons() { layout(rightToLeft_); }

protected:
    void layout(bool rightToLeft) override;

private:
    bool rightToLeft_ = false;
};

// The data-sync status button with its upload ring.
class ImageChangeCellView_sync : public QVHFileListTableCell, public QVHDataSyncRespondDelegate {
    Q_OBJECT
public:
    explicit ImageChangeCellView_sync(QObject* parent = nullptr);
    ~ImageChangeCellView_sync() override;
    QVHTableSyncButton syncButton;
    QString _strContentID;
    qint64 _imageRow = -1;
    QString _imageType;
    CardCellButtonAction _btnaction;

    qint64 syncStatus() const { return _syncStatus; }
    // Every assignment, of an unchanged value too: the button's status and the registration with
    // the upload-progress registry (1 registers under _strContentID, anything else gives it up).
    void setSyncStatus(qint64 status);

    void ImageChangeAction();
    void updateMouseOver();
    std::vector<QVHTableCellButton*> buttons() override { return {&syncButton}; }
    void pressButton(int index) override;
    bool buttonTakesClicks(int index) override;

    // The registry's report, on any thread: dropped in the data-sync view and in cloud mode, and for
    // another content than the one shown when it arrives on the GUI thread.
    void syncRetProgress(const QVariantMap& info, const QString& contentId) override;
    QVHDataSyncProgress& progress() { return progress_; }

protected:
    void layout(bool rightToLeft) override;

private:
    qint64 _syncStatus = 0;
    QVHDataSyncProgress progress_;
};

// The photo thumbnail with its hairline frame.
class PhotosCellView : public QVHFileListTableCell, public QVHSyncImageDelegate {
    Q_OBJECT
public:
    explicit PhotosCellView(QObject* parent = nullptr);
    QVariantMap _dicFileInfo;
    QImage image;
    // The picture's frame in the cell.
    QRectF imageViewFrame() const;

    // The synced-thumbnail loader's answer, on any thread: taken only in the data-sync view, on the
    // GUI thread, for the content shown then, when there is an image.
    void syncRetGetimage(const std::optional<QImage>& img, const QString& contentId, bool bdefault) override;
    // The data-sync view is showing (read on the calling thread).
    std::function<bool()> isDataSync;

    void paint(QPainter& painter, const QRectF& rect) const override;
};

// ---- the table ----

// What the table reaches outside itself; every member has a default over the content list
// controller's shared operations.
struct QVHFileListTableServices {
    // A sheet is attached to the main window or a modal window is up.
    std::function<bool()> sheetOrModal;
    std::function<FolderType()> folderType;
    std::function<bool()> isDataSync;
    // The content menu for the selection (outside the data-sync view): which items show and are
    // enabled; item 1 (open with) is enabled exactly for one selected content.
    std::function<QMenu*(QMenu* menu, const QVariantList& selection, bool isFileListView)>
        updateRightClickMenu;
    std::function<QMenu*(QMenu* menu, const QVariantList& selection)> dataSyncUpdateRightClickMenu;
    // Fills the open-with item's submenu for the one selected content (the shared open-with
    // builder by default).
    std::function<void(QAction* openWithItem, const QVariantMap& content, QVHFileListTableView* table)>
        fillOpenWithMenu;
    // The content's files that exist now (empty when one is gone).
    std::function<QStringList(const QVariantMap& content)> openablePaths;
    // The missing-file error for the kind of the content's folder.
    std::function<void(const QVariantMap& content)> showFileNotExist;
    // The application stands for the platform's viewer, before which the encrypted-PDF notice and
    // the AI-error message are offered (none is configured by default).
    std::function<bool(const AppInfo& app)> isPlatformViewer;
    // The AI-error message before opening: true when it was shown (`proceed` runs on OK).
    std::function<bool(const QVariantList& selection, std::function<void()> proceed)> aiErrorNotice;
    // Opens the files in the application; false with `error` when it could not.
    std::function<bool(const AppInfo& app, const QStringList& paths, QString* error)> openWithApplication;
    // The open-with records reach the recent open-with list.
    std::function<void(const QVariantList& records)> updateRecentOpenWith;
    // The task error of a failed open, with the reason.
    std::function<void(const QString& error)> showOpenError;
    // Lets the user choose an application for the content (a sheet on `window`); `done` gets the
    // choice, none when cancelled.
    std::function<void(QWidget* window, const QString& message, const QString& prompt,
                       std::function<void(std::optional<AppInfo>)> done)>
        chooseApplication;
    std::function<QDateTime()> now;
    std::function<bool(const QVariantList& selection)> isContainScanToFiles;
    std::function<bool(const QVariantList& selection)> checkContentAccess;
    // The encrypted-PDF notice before opening: true when it was shown (`confirmed` runs on OK).
    std::function<bool(const QVariantList& selection, std::function<void()> confirmed)> pswPdfNotice;
    std::function<bool(const QVariantList& selection)> isHasAIOcrContent;
    std::function<void(const QVariantList& selection)> openDataSyncFiles;
    std::function<void(const QStringList& objectIds)> deleteFiles;
    std::function<void(const QStringList& objectIds)> backFiles;
    std::function<void(const QVariantList& selection, QWidget* window)> rawDataDelete;
    // Pastes the general pasteboard into the shown folder.
    std::function<void()> paste;
    std::function<void(QWidget* window, const QVariantList& files, qint64 toType)> docTypeChange;
    // The "content is held by a scan-to application" alert as a sheet on the main window (nothing
    // without one).
    std::function<void()> showScanEditFailed;
    // The pointer in global coordinates (none: unknown).
    std::function<std::optional<QPoint>()> pointer;

    static QVHFileListTableServices defaults();
};

class QVHFileListTableDelegate;

class QVHFileListTableView : public QTableView {
    Q_OBJECT
public:
    explicit QVHFileListTableView(QWidget* parent = nullptr);
    ~QVHFileListTableView() override;
    void setModel(QAbstractItemModel* model) override;

    QVHFileListTableServices& services() { return services_; }

    // Returns the rows' content dictionaries, row n being element n (set by the owner).
    std::function<QVariantList()> getDataSource;
    // The text typing finds a row by, whatever column is current (the owner's; without it the
    // current column's text).
    std::function<QString(int row)> typeSelectString;
    void keyboardSearch(const QString& search) override;
    // Where the last menu request fell, in the table's coordinates.
    QPointF rightClickPoint;
    bool isTagViewShow = false;

    // The table's own content menu (the owner's; the table does not own it).
    void setTableMenu(QMenu* menu) { tableMenu_ = menu; }
    QMenu* tableMenu() const { return tableMenu_; }
    // The selection band is not painted (hover only).
    void setSelectionHighlightNone(bool none);
    bool selectionHighlightNone() const { return selectionHighlightNone_; }

    // Drawn cells: the column's kind, and the owner's fill of a handed-out cell.
    void setCellColumn(int column, QVHTableCellKind kind);
    std::function<void(QVHFileListTableCell& cell, int row, int column)> fillCell;
    // The cell shown at (row, column) now; null for a column without cells or a row not shown.
    QVHFileListTableCell* cellAt(int row, int column) const;
    // Hands out the cells of the rows in sight (filling new and reused ones); the paint does it too.
    void placeCells();
    // Every cell is filled again from the rows' contents (at the next placing).
    void reloadData() { modelChanged(); }
    // The row view of a shown row (made on demand while the row is in sight).
    HoverTableRowView* rowViewAtRow(int row);

    // The table keeps its full height (no vertical scrolling of its own) inside the stacked area.
    void setFullHeight(bool on);
    int fullHeight() const;

    // Selection to content dictionaries, in ascending row order; rows outside the data source are
    // left out.
    QVariantList getSelectedFiles() const;
    QVariantList getSortedSelectedFiles() const;

    // The menu for a request at `point` (viewport coordinates); null for none.
    QMenu* menuFor(const QPoint& point);
    void openFiles();
    void doubleClickInTableView(const QModelIndex& index);
    void deleteTrashFiles();
    void backTrashFiles();
    void rawDataDelete();
    void pasteFilesToFileListView();
    // Codes 0 document, 1 business card, 2 receipt, 3 photo; others are ignored.
    void typeChange(int type);
    void addTag();
    void moveTagView();
    void closeTagView();

    // The shared open-with builder of this table's submenu (made on first use).
    QVHOpenWithMenuBuilder* openWithBuilder();
    void setOpenWithBuilder(QVHOpenWithMenuBuilder* builder);
    // Gathers the applications of `content` into the open-with item's submenu.
    void gatherOpenWith(QAction* openWithItem, const QVariantMap& content);
    // The applications of the submenu shown last; an entry's tag is its index here.
    QList<AppInfo> _openAppInfos() const;
    // A submenu entry was chosen: an application, or choosing another one.
    void openFileFromProgram(QAction* sender);
    void openSelectApplicationPanel();

    static bool isEventToTogglePreviewPanel(const QKeyEvent* event);
    void openTogglePreview();
    void updateTogglePreview(const QVariantList& arrSelectedFiles);
    // The screen rectangle of the first selected row; the zero rectangle when none is selected or
    // the row is out of view.
    QRect getTogglePreviewRect() const;

    // Re-evaluates the row and button under the pointer (after scrolling, layout, a fill).
    void updateMouseOver();
    // Pages horizontally (Left: -1, Right: +1).
    void pageHorizontally(int direction);

    // The enclosing scrolling area (the outer stacked area, else the table itself).
    QAbstractScrollArea* enclosingScrollArea() const;
    // The part of the table in sight, in the table's viewport coordinates.
    QRect visibleRectInViewport() const;

    // The content menu shown last (tests).
    QPointer<QMenu> lastMenu;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    friend class QVHFileListTableDelegate;
    QElapsedTimer typeSelectTimer_;
    QString typeSelectText_;
    void modelChanged();
    void updateFullHeight();
    std::optional<QPoint> pointerInViewport() const;
    QRectF rowBounds(int row) const;
    // A rectangle of the viewport in the window's content view.
    QRectF toContentView(const QRectF& viewportRect) const;
    void scrollRectToVisible(const QRectF& viewportRect);
    QStringList objectIdsOf(const QVariantList& files) const;
    void showMenu(QMenu* menu, const QPoint& globalPos);
    // The one selected content for an open with an application, after the checks; none to stop.
    std::optional<QVariantMap> contentToOpenWith();
    QVariantMap openWithRecord(const QVariantMap& content) const;
    // Opens with `app`, through the viewer's notices when it is the platform's viewer.
    void openWithChosen(const AppInfo& app, const QVariantMap& content, const QStringList& paths);
    void openFileProcess(const AppInfo& app, const QStringList& paths, const QVariantMap& record);

    QVHFileListTableServices services_;
    QVHFileListTableDelegate* delegate_ = nullptr;
    QPointer<QMenu> tableMenu_;
    QPointer<QMenu> trashMenu_;
    QPointer<QVHOpenWithMenuBuilder> openWithBuilder_;
    bool selectionHighlightNone_ = false;
    bool fullHeight_ = false;
    QHash<int, QVHTableCellKind> cellColumns_;
    std::map<int, std::unique_ptr<HoverTableRowView>> rowViews_;
    std::map<std::pair<int, int>, std::unique_ptr<QVHFileListTableCell>> cells_;
    std::vector<std::unique_ptr<QVHFileListTableCell>> spareCells_;
    std::optional<int> hoverRow_;
};

// ---- scroll views ----

// The outer area of the stacked tables and the drop target for files of other applications.
class QVHStackScrollView : public QScrollArea {
    Q_OBJECT
public:
    struct Services {
        // The first-use tutorial runs.
        std::function<bool()> tutorialRunning;
        // A drop may be taken now (no sheet or modal window, not the data-sync view, a folder shown,
        // no search).
        std::function<bool()> validateBeforeDrag;
        std::function<bool(const QStringList& paths)> isFilesAllowed;
        // Imports the dropped files into the shown folder.
        std::function<bool(const QMimeData* data)> importFiles;
        // Brings the application to the front.
        std::function<void(QWidget* window)> activate;
    };
    static Services defaultServices();

    explicit QVHStackScrollView(QWidget* parent = nullptr);
    Services& services() { return services_; }

    // Adds a table (or any view) below the others in the stacked document view.
    void addTable(QWidget* table);
    QVBoxLayout* stackLayout() const { return stack_; }

    // What a drag entering with `data` from `source` may do: copy or nothing.
    Qt::DropAction draggingEntered(const QMimeData* data, const QObject* source);
    // Imports a drop at `point` (viewport coordinates); false when it is refused.
    bool performDrop(const QMimeData* data, const QObject* source, const QPoint& point);

    // Runs after every scroll of the area (the owner's reflection); the tables' hover follows.
    std::function<void()> reflectScrolled;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    static bool isTableSource(const QObject* source);
    Services services_;
    QVBoxLayout* stack_ = nullptr;
};

// The wheel routing of one table: installed on its viewport.
class QVHTableScrollView : public QObject {
    Q_OBJECT
public:
    explicit QVHTableScrollView(QAbstractScrollArea* table);
    // Purely vertical events go to the nearest scrolling area above the table (true: sent there);
    // others are left to the table.
    bool scrollWheel(QWheelEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractScrollArea* table_;
};

} // namespace qv::dazu
