#pragma once

// The mouse and keyboard rules of the summary list and the thumbnail grid, without widgets: clicks,
// Ctrl-clicks and Shift-click ranges in flat order across the day sections, the selection box, the
// delayed reduction of a multiple selection to the clicked row, arrow keys, type-select, Shift+arrow
// ranges and the Return and space-bar hand-offs. It reads the items' frames from a geometry (the
// collection view's layout; a fake one in tests), keeps its anchors in the view's selection records
// and changes the selection through the view, either as the view's own click handling does (the
// controller's selection delegate publishes it) or quietly (the rules publish it themselves when they
// should). What opening, renaming, the preview and the context menu do is left to the callbacks.
// View coordinates: the whole contents, y growing downwards. GUI thread only.

#include "dazu/contentlist/QVHContentRecords.h"
#include "dazu/contentlist/QVHSelectionRecords.h"

#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qv::dazu {

class SectionedLayout;

// A press, drag or release as the rules take it.
struct QVHMouseInput {
    // In view coordinates, and where the window saw it.
    QPointF location;
    QPointF windowLocation;
    int clickCount = 1;
    Qt::MouseButton button = Qt::LeftButton;
    // Ctrl stands for Command, Meta for Control, Alt for Option.
    Qt::KeyboardModifiers modifiers;
};

// A key press as the rules take it: the toolkit's key and modifiers (keypad Enter is Key_Enter with
// the keypad flag) and the characters the key produces, with the arrows, Return, Delete and the other
// function keys giving the characters of the platform's function-key range, so that they enter the
// type-select buffer as a letter does.
struct QVHKeyInput {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString characters;
    QString charactersIgnoringModifiers;
    bool isARepeat = false;
    static QVHKeyInput from(const QKeyEvent& event);
    // The characters a function key produces; empty for other keys.
    static QString functionKeyCharacters(int key);
};

// Where the items are.
class QVHSelectionGeometry {
public:
    virtual ~QVHSelectionGeometry() = default;
    // The items that have a view now (those in sight), in no particular order.
    virtual std::vector<QVHIndexPath> visibleIndexPaths() const = 0;
    // The frame of the content item shown at a path; none without one.
    virtual std::optional<QRectF> itemViewFrame(const QVHIndexPath& path) const = 0;
    // Every laid-out item whose frame meets `rect`, in or out of sight, with its frame.
    virtual std::vector<std::pair<QVHIndexPath, QRectF>> itemFramesInRect(const QRectF& rect) const = 0;
    // The platform's hit test: the item whose frame holds the point.
    virtual std::optional<QVHIndexPath> indexPathForItemAt(const QPointF& point) const = 0;
    // Tiles per row (1 in the summary), and whether columns count from the right.
    virtual qint64 columns() const { return 1; }
    virtual bool mirrored() const { return false; }
    // Something lies over the items at the point (a pinned section header).
    virtual bool isCoveredAt(const QPointF&) const { return false; }
};

// The geometry of a sectioned layout with the visible area given.
class QVHSectionedLayoutGeometry : public QVHSelectionGeometry {
public:
    QVHSectionedLayoutGeometry(const SectionedLayout& layout, std::function<QRectF()> visibleRect);
    std::vector<QVHIndexPath> visibleIndexPaths() const override;
    std::optional<QRectF> itemViewFrame(const QVHIndexPath& path) const override;
    std::vector<std::pair<QVHIndexPath, QRectF>> itemFramesInRect(const QRectF& rect) const override;
    std::optional<QVHIndexPath> indexPathForItemAt(const QPointF& point) const override;
    qint64 columns() const override;
    bool mirrored() const override;
    // Set by the view: a point covered by a pinned header.
    std::function<bool(const QPointF&)> covered;
    bool isCoveredAt(const QPointF& point) const override { return covered && covered(point); }

private:
    const SectionedLayout& layout_;
    std::function<QRectF()> visibleRect_;
};

class QVHCollectionSelectionEngine {
public:
    // The delayed reduction after a mouse-up, the type-select buffer's life, the selection box's
    // sampling steps.
    static constexpr int kSingleSelectDelayMs = 200;
    static constexpr int kTypeSelectMs = 500;
    static constexpr qreal kBoxStepX = 3;
    static constexpr qreal kBoxStepY = 4;
    // Scroll modes: reached moving towards the start, towards the end.
    static constexpr int kTowardsStart = 1;
    static constexpr int kTowardsEnd = 2;

    QVHCollectionSelectionEngine(QVHSelectionRecords& records, const QVHSelectionGeometry& geometry);
    ~QVHCollectionSelectionEngine();
    QVHCollectionSelectionEngine(const QVHCollectionSelectionEngine&) = delete;
    QVHCollectionSelectionEngine& operator=(const QVHCollectionSelectionEngine&) = delete;

    // ---- what the view supplies ----
    // Replaces the selection: through the view's click handling, whose selection delegate publishes
    // it, or quietly.
    std::function<void(const QList<QVHIndexPath>& paths, bool throughDelegate)> setSelection;
    // The selection notice (the records' by default).
    std::function<void()> seletedFilesUpdate;
    // Runs a deferred step (a timer on the main loop unless set).
    std::function<void(int ms, std::function<void()> step)> scheduleAfter;
    // A timer on the main loop that dies with `context`.
    static void onMainLoopAfter(int ms, QObject* context, std::function<void()> step);
    // Brings an item into view with a scroll mode.
    std::function<void(int keyDownMode, const QVHIndexPath& path)> scrollToItem;
    // The keys the rules leave to the scroll area (page keys and the like).
    std::function<void(const QVHKeyInput&)> standardKeyHandling;
    std::function<void()> takeFocus;
    std::function<bool()> isInTrash;
    // Up or Down moves a single selection in the summary view.
    std::function<void(const QVHIndexPath& path)> hideTypeChangeBtn;

    // ---- what others do ----
    // Opens the current selection (a double click on an item).
    std::function<void()> openFiles;
    // Starts editing the title of the item (Return or keypad Enter on a single selection).
    std::function<void(const QVHIndexPath& path)> startRenaming;
    // Whether a key toggles the preview panel, and the toggle.
    std::function<bool(const QVHKeyInput&)> isEventToTogglePreviewPanel;
    std::function<void()> openTogglePreview;
    // A right click (or Control-click): asks for the context menu at the press and shows it.
    std::function<void(const QVHMouseInput&)> showContextMenu;

    // ---- mouse ----
    void mouseDown(const QVHMouseInput& event);
    void mouseDragged(const QVHMouseInput& event);
    void mouseUp(const QVHMouseInput& event);
    // The release will not come (another window or a pop-up took the pointer, the window lost the
    // focus): the mouse action ends here.
    void mouseActionCancelled();
    // The rectangle dragged from empty space, while it is dragged.
    std::optional<QRectF> selectionBox() const { return box_; }
    void singleSelect(const QVHMouseInput& event);
    void MultiSelectedMouseDown(const QPointF& point);
    // The item under a point, else (0, 0).
    QVHIndexPath findMouseDownIndexPath(const QPointF& point) const;
    std::optional<QVHIndexPath> itemUnder(const QPointF& point) const;
    void shiftMultiSelecte(const QPointF& point);
    void shiftAfterCmdHandle();
    // The items holding a point of the selection box's sampling grid, from the frames that meet the
    // box (in layout order), and the same by a hit test per sample point.
    std::vector<QVHIndexPath> itemsOnSamplingGrid(const QRectF& box) const;
    std::vector<QVHIndexPath> itemsOnSamplingGridByHitTest(const QRectF& box) const;

    // ---- keys ----
    void keyDown(const QVHKeyInput& event);
    void clearKeyboardCharacter();
    void clearAllRecordIndexPath();
    // The nearest unselected item from the cursor (1 towards the start, else towards the end), taking
    // the selected ones passed over into the range; invalid when there is none.
    QVHIndexPath findNextInsexPath(int iKeyDownType, const QVHGroupedList& dataSource);
    // The contents were reloaded: the titles are upper-cased again at the next type-select.
    void dataReloaded();
    // The first item whose title, upper-cased, begins with the upper-cased text.
    std::optional<QVHIndexPath> typeSelectMatch(const QString& text);

    QVHSelectionRecords& records() { return records_; }

private:
    bool isSummary() const { return records_.subCollectionViewFlag == 1; }
    QVHGroupedList dataSource() const;
    QList<QVHIndexPath> selection() const;
    void select(const QList<QVHIndexPath>& paths, bool throughDelegate);
    void notice();
    void scroll(int mode, const QVHIndexPath& path);
    void after(int ms, std::function<void()> step);

    // What the platform view does with a press, a drag, a release and an arrow key.
    void baseMouseDown(const QVHMouseInput& event, const std::optional<QVHIndexPath>& under,
                       bool contextClick);
    void baseMouseDragged(const QVHMouseInput& event);
    void baseKeyDown(const QVHKeyInput& event, const QVHGroupedList& data);
    std::optional<QVHIndexPath> gridNeighbour(const QVHIndexPath& from, int key,
                                              const QVHGroupedList& data) const;

    void plainMove(bool up, const QVHKeyInput& event, const QVHGroupedList& data);
    void cursorMove(bool up, const QVHKeyInput& event, const QVHGroupedList& data);
    void shiftRange(bool up, const QVHKeyInput& event, const QVHGroupedList& data);
    void typeSelect(const QVHKeyInput& event);
    void tail(const QVHKeyInput& event);

    QVHSelectionRecords& records_;
    const QVHSelectionGeometry& geometry_;
    // Deferred steps of a destroyed engine do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    // The selection box of the base handling: where it started, the selection it toggles (Ctrl) or
    // replaces, and the rectangle now.
    std::optional<QPointF> boxStart_;
    QList<QVHIndexPath> boxBase_;
    bool boxToggles_ = false;
    std::optional<QRectF> box_;
    // The item the base handling's arrow keys move from.
    std::optional<QVHIndexPath> baseCursor_;

    // Upper-cased titles by flat index, made once per reload.
    std::vector<QString> upperTitles_;
    std::vector<QVHIndexPath> titlePaths_;
    bool titlesValid_ = false;
    const void* titlesOf_ = nullptr;
};

} // namespace qv::dazu
