#pragma once

// The collection view of the summary list and the thumbnail grid: one scroll area that lays out the
// grouped contents with a SectionedLayout and paints them through a small pool of item renderers
// (objects that paint with QPainter and hit-test their element rectangles), never a widget per
// tile. Only the tiles in sight have a renderer (plus at most two spare), each rebound to its slot
// as the list scrolls; the headers of the sections in sight are painted pinned above them. The
// pointer is re-evaluated after every scroll, layout and move, so the hover look follows a still
// pointer; pictures come from the thumbnail loader, the visible ones first and one screen ahead,
// and those scrolled away are cancelled. A real line editor exists only for a title being edited.
// GUI thread only.

#include "dazu/contentlist/QVHCollectionSelectionEngine.h"
#include "dazu/contentlist/QVHContentItemChoice.h"
#include "dazu/contentlist/QVHFileListThumbnailImageView.h"
#include "dazu/contentlist/QVHMouseOverButtonCell.h"
#include "dazu/contentlist/QVHSelectionRecords.h"
#include "dazu/contentlist/QVHSummaryItemPresentation.h"
#include "dazu/contentlist/QVHThumbnailTile.h"
#include "dazu/contentlist/QVHTitleTextField.h"
#include "dazu/contentlist/SectionedLayout.h"
#include "dazu/itemviews/QVHSummaryAndThumbnailBaseView.h"

#include <QAbstractScrollArea>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace qv::dazu {

class QVHCollectionContextMenu;
class QVHGroupedContentModel;
class QVHSummaryAndThumbnailEventView;
class QVHThumbnailLoader;

// How a tile is drawn.
enum class QVHCollectionStyle { summary = 1, thumbnail = 2 };

// One tile of the view: what it shows now and how it paints. The event view binds it to a slot and
// rebinds it when the slot scrolls away.
class QVHCollectionItemRenderer : public QVHSummaryAndThumbnailBaseView {
    Q_OBJECT
public:
    explicit QVHCollectionItemRenderer(QVHSummaryAndThumbnailEventView* owner);

    QVHIndexPath indexPath;
    QString identifier;
    QVHSummaryItem summary;
    QVHThumbnailItem thumbnail;
    // In viewport coordinates.
    QRectF frame;
    bool hovered = false;
    // The content's title shows its processing text.
    bool processing = false;
    QVHFileListThumbnailImageView picture;
    // The key of the picture asked for; a picture for another key is dropped.
    QString pictureKey;
    QVHMouseOverButtonCell favourite;
    // How often the renderer was bound to a slot.
    int binds = 0;
    // Summary rows: what the row shows for its content, the modes and sidebar selection it was filled
    // with, and whether its star takes a click (disarmed from a click until the next fill).
    QVHSummaryItemPresentation presentation;
    QVHSummaryViewModes modes;
    FolderType folderType;
    bool favouriteArmed = true;
    // The favourite state the item shows (before any click takes effect).
    bool favouriteState() const;
    // The star, in viewport coordinates, takes a click at `point`.
    bool favouriteTakesClick(const QPointF& point) const;
    // Summary rows: the type-change area (item coordinates) and whether its button shows: under the
    // pointer, or on the one selected row, never in the trash nor while the content cannot change.
    QRectF typeChangeRect() const;
    bool typeChangeShown() const;
    void paintTypeChange(QPainter& painter) const;

    QString title() const;
    // A summary row's second line: the content's date and its page count, each when known.
    QString dateAndPages() const;
    QString objectId() const { return thumbnail.strObjectId; }
    QVHCollectionStyle style() const;

    // Element rectangles in the item's coordinates.
    QRectF pictureRect() const;
    QRectF titleRect() const;
    QRectF favouriteRect() const;

    QColor backgroundColor() const;
    // Derives what is painted (picture, star, processing look) from the item choices; the one place
    // that turns what an item shows into its look, with paint().
    void applyChoice();
    // Fills the presentation from the content and applies it (summary rows).
    void applyPresentation();
    // The star's visibility for where the pointer is now.
    void applyPointer();
    // Paints the whole tile at its frame.
    void paint(QPainter& painter) const;

    void setSelected(bool selected) override;
    void mouseEntered(QEvent* event) override;
    void mouseExited(QEvent* event) override;

    // Thumbnail tiles: the buttons over the picture, their states and callbacks.
    QVHThumbnailTile tile;
    // A layout pass under a still pointer: the rest look until the pointer moves over the item.
    void restAfterLayout();
    bool restingAfterLayout() const { return restPointer_.has_value(); }
    // A card or data-sync button of a thumbnail tile took a press at `point` (viewport coordinates).
    bool tileButtonPressed(const QPointF& point);
    // The frame of the title editor (item coordinates): the title, narrower while the title list is
    // offered beside it.
    QRectF titleEditorRect(bool withList) const;
    // The tool tip of the button at `point` (viewport coordinates); empty for none.
    QString toolTipAt(const QPointF& point) const;

private:
    void tileHover(bool inside);
    // Ends the rest look of a layout once the pointer moved over the item; whether it ended.
    bool followRest();
    QVHSummaryAndThumbnailEventView* owner_;
    // The pointer in item coordinates at the last layout pass, while the rest look holds.
    std::optional<QPointF> restPointer_;
};

// What the owning controller answers for the view.
class QVHCollectionViewDataSource {
public:
    virtual ~QVHCollectionViewDataSource() = default;
    virtual int numberOfSections() = 0;
    virtual qint64 numberOfItemsInSection(int section) = 0;
    // Fills a renderer for the content at `path` (the item and its choices).
    virtual void fillItem(QVHCollectionItemRenderer& item, const QVHIndexPath& path) = 0;
    // The title of a section's header; none gives no band (a zero view).
    virtual std::optional<QString> headerTitle(int section) = 0;
    virtual void didChangeSelection(const QList<QVHIndexPath>& selected,
                                    const QList<QVHIndexPath>& deselected) = 0;
    // The favourite button of an item was pressed.
    virtual void favouriteClicked(const collectionItemFavoriteKey&) {}
    virtual void renamed(const collectionItemRenameKey&) {}
};

class QVHSummaryAndThumbnailEventView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The pointer in global coordinates.
    using PointerSource = std::function<QPoint()>;
    // The pointer's source of new views (QCursor::pos() unless a test sets another).
    static PointerSource& defaultPointerSource();
    // The user interface is in Arabic (its first preferred language).
    static bool isArabicLanguage();

    explicit QVHSummaryAndThumbnailEventView(QVHCollectionStyle style, QWidget* parent = nullptr);
    ~QVHSummaryAndThumbnailEventView() override;

    QVHCollectionStyle style() const { return style_; }
    void setDataSource(QVHCollectionViewDataSource* source) { dataSource_ = source; }
    void setModel(QVHGroupedContentModel* model);
    QVHGroupedContentModel* model() const { return model_; }
    QItemSelectionModel* selectionModel() const { return selection_.get(); }
    void setThumbnailLoader(QVHThumbnailLoader* loader) { loader_ = loader; }

    SectionedLayout& collectionViewLayout() { return layout_; }
    void setCollectionViewLayout(const SectionedLayout& layout);
    // Re-runs the layout keeping the renderers' contents (a size or flag change).
    void invalidateLayout();
    // Re-asks the data source for every section count and every visible item.
    void reloadData();
    // Re-fills the visible items showing these contents.
    void reloadItems(const QList<QVHIndexPath>& paths);
    // Shows now the contents the model told changed since (otherwise shown on the next turn).
    void showChangedContents();

    // The records of the selection and the mouse action (isMouseActionEnd).
    QVHSelectionRecords records;
    PointerSource pointerSource;
    // Whether the window has a child window (a popover); none by default.
    std::function<bool()> windowHasChildWindow;

    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& color);

    qreal scrollY() const;
    void scrollToY(qreal y);
    QRectF visibleRect() const;
    void scrollToItem(const QVHIndexPath& path);

    QList<QVHIndexPath> selectionIndexPaths() const;
    void setSelectionIndexPaths(const QList<QVHIndexPath>& paths);
    void selectAll();

    // The mouse and keyboard rules, fed with this view's events. Open, rename, preview and context
    // menu are its callbacks; the controller sets the scrolling and the trash test.
    QVHCollectionSelectionEngine& selectionEngine() { return *engine_; }
    // A selection change the rules make themselves (and publish when they should): the selection
    // delegate leaves the publishing to them.
    bool selectionChangeIsQuiet() const { return quietSelection_; }

    // The renderers alive (bound or spare) and the bound ones by slot.
    int rendererCount() const { return int(renderers_.size()); }
    QVHCollectionItemRenderer* visibleItem(const QVHIndexPath& path) const;
    std::vector<QVHCollectionItemRenderer*> visibleItems() const;
    // The headers in sight with their frames in viewport coordinates.
    struct ShownHeader {
        int section;
        QRectF frame;
        QString title;
    };
    const std::vector<ShownHeader>& visibleHeaders() const { return headers_; }
    std::optional<QVHIndexPath> indexPathForItemAt(const QPoint& viewportPoint) const;

    // In-place title editing: a line editor over the item's title until it ends. One edit at a time;
    // none in the data-sync view, in the trash or for a content other than a photo still being processed.
    // Escape puts the stored title back; a title that is blank or the stored one is not sent.
    void editTitle(const QVHIndexPath& path);
    // Longest title typed in place, in UTF-16 units.
    static constexpr int kTitleMaxLength = 64;
    // A click on the selected item's title starts its edit after the title field's delay, unless
    // another press (a double click) came first.
    static constexpr int kTitleClickDelayMs = QVHTitleTextField::kEditDelayMs;
    // Runs `step` on the main loop after `ms` (a timer unless a test sets another).
    std::function<void(int ms, std::function<void()> step)> scheduleAfter;
    void endTitleEditing();
    QLineEdit* titleEditor() const { return editor_; }

    // The document-type menu of a summary row: document, business card, receipt (receipt and invoice
    // where receipts may be invoices) and photo, the row's own type checked and disabled; each action
    // carries its store document type as data.
    static QMenu* makeTypeMenu(QVHSummaryItemKind kind, bool receiptMayBeInvoice,
                               const std::function<QString(const QString&)>& localize, QWidget* parent);
    // Ends a title edit and pops the menu up at the row's type area.
    void popUpTypeMenu(const QVHIndexPath& path);
    QMenu* typeMenu() const { return typeMenu_; }
    // Where a chosen type goes (the shared document-type change unless a test sets another).
    std::function<void(QWidget* window, const QVariantList& files, qint64 toType)> onTypeChange;

    // Re-evaluates which tile and button the pointer is over (after scrolling and layout).
    void updateHover();
    // Asks the picture of a renderer again (after its content changed). `attempt` counts the tries
    // of a picture file that was not there or did not decode yet.
    void requestPicture(QVHCollectionItemRenderer& item, int attempt = 0);
    // Lay out and hover as after a scroll, at once (tests).
    void placeNow() { placeElements(false); }

    // The context menu and the open-with choices (made on first use; a replacement is owned by the
    // view from then on).
    QVHCollectionContextMenu& contextMenuController();
    void setContextMenuController(QVHCollectionContextMenu* controller);

signals:
    void itemDoubleClicked(const QVHIndexPath& path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class QVHCollectionItemRenderer;
    void prepareLayout();
    void placeElements(bool refill);
    void bind(QVHCollectionItemRenderer& item, const QVHIndexPath& path);
    QVHCollectionItemRenderer* takeRenderer();
    void prefetchAround(const QRectF& visible);
    // The loader's key of a picture at a size, made once per reload (a stat of the file).
    QString pictureKeyFor(const QString& path, const QSize& target);
    std::optional<QPoint> pointerInViewport() const;
    QVHIndexPath pathOf(const QModelIndex& index) const;
    QModelIndex indexOf(const QVHIndexPath& path) const;
    QVHMouseInput mouseInputOf(const QMouseEvent* event, int clickCount) const;
    void wireSelectionEngine();
    // The selection notice of the rules: the records, then the items' looks.
    void publishSelection();
    // A press the rules saw lost its release (a pop-up or another window took the pointer).
    void mouseActionLost();
    void notifySelection(const QList<QVHIndexPath>& before);
    void modelChanged();
    void contentsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    QList<QVHIndexPath> changedPaths_;
    bool changedPending_ = false;
    bool changedSections_ = false;
    void titleClickPressed(const QVHIndexPath& path, const QPoint& point, Qt::KeyboardModifiers modifiers);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Keeps the title editor over its item (hidden while the item is out of sight) and closes an open
    // title list: the content moved under it.
    void placeTitleEditor();
    quint64 pressSerial_ = 0;
    QPointer<QMenu> typeMenu_;
    QPointer<QVHCollectionContextMenu> contextMenu_;

    QVHCollectionStyle style_;
    QVHCollectionViewDataSource* dataSource_ = nullptr;
    QPointer<QVHGroupedContentModel> model_;
    std::unique_ptr<QItemSelectionModel> selection_;
    QVHThumbnailLoader* loader_ = nullptr;
    SectionedLayout layout_;
    QColor background_ = Qt::white;
    std::vector<std::unique_ptr<QVHCollectionItemRenderer>> renderers_;
    std::vector<QVHCollectionItemRenderer*> spare_;
    std::map<std::pair<qint64, qint64>, QVHCollectionItemRenderer*> shown_; // (section, item)
    std::vector<ShownHeader> headers_;
    QPointer<QLineEdit> editor_;
    QVHIndexPath editorPath_;
    std::unique_ptr<QVHSectionedLayoutGeometry> selectionGeometry_;
    std::unique_ptr<QVHCollectionSelectionEngine> engine_;
    bool quietSelection_ = false;
    // The rules saw the press in progress (not a press on a star or a type button).
    bool engineOwnsPress_ = false;
    QKeyEvent* currentKey_ = nullptr;
    qreal lastScrollY_ = 0;
    QHash<QString, QString> keys_;
    // The first tile in sight when the last prefetch was asked for.
    std::optional<std::pair<qint64, qint64>> prefetchedFrom_;
    bool pendingPlace_ = false;
};

} // namespace qv::dazu
