/*
 * Turns mouse presses, drags and releases into selection changes for a sectioned grid. The
 * geometry object answers where items lie, the records hold the anchors and flags that must
 * survive between events, and changes leave through the setSelection callback. A press sets the
 * anchors and then goes to baseMouseDown, except for a shift click, which extends a range in
 * shiftMultiSelecte and stops there. A press on empty space starts a box that drags recompute and
 * the release completes. Range work uses flat positions, so it can cross section borders.
 */
#include "dazu/contentlist/QVHCollectionSelectionEngine.h"

#include "QVHSelectionFlat.h"
#include "dazu/contentlist/SectionedLayout.h"

#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace qv::dazu {

namespace {

// Minimum edges inside, maximum edges outside.
bool holds(const QRectF& frame, const QPointF& p) {
    // With frames at 0 to 100 and 100 to 200, a point at x = 100 belongs to the second one, so
    // neighbours that touch don't both claim it.
    return p.x() >= frame.left() && p.x() < frame.right() && p.y() >= frame.top() && p.y() < frame.bottom();
}

bool before(const QVHIndexPath& a, const QVHIndexPath& b) {
    return std::pair(a.section, a.item) < std::pair(b.section, b.item);
}

// The first grid position at or after `from` on a line starting at `origin` with `step`, if it is
// below `end` and not beyond `last`.
std::optional<qreal> firstSample(qreal origin, qreal step, qreal from, qreal end, qreal last) {
    // With origin 0, step 10 and from 25, k is ceil(2.5) = 3 and the sample is 30. It counts if
    // end is 40 but not if end is 28. A start at or before the origin uses the origin itself.
    const qreal k = from <= origin ? 0 : std::ceil((from - origin) / step);
    qreal x = origin + k * step;
    // Rounding of the division, either way.
    if (k > 0 && x - step >= from) x -= step;
    if (x < from) x += step;
    // The end is exclusive and `last` inclusive. Later samples are larger still, so if the first
    // one fails, none fits.
    if (x >= end || x > last) return std::nullopt;
    return x;
}

} // namespace

// ---- geometry of a sectioned layout ----

QVHSectionedLayoutGeometry::QVHSectionedLayoutGeometry(const SectionedLayout& layout,
                                                       std::function<QRectF()> visibleRect)
    : layout_(layout), visibleRect_(std::move(visibleRect)) {}

std::vector<QVHIndexPath> QVHSectionedLayoutGeometry::visibleIndexPaths() const {
    return layout_.itemsInRect(visibleRect_ ? visibleRect_() : QRectF());
}

std::optional<QRectF> QVHSectionedLayoutGeometry::itemViewFrame(const QVHIndexPath& path) const {
    const auto frame = layout_.itemFrame(path);
    // An item outside the visible rectangle is reported as having no frame, even though the layout
    // knows one.
    if (!frame || !visibleRect_ || !frame->intersects(visibleRect_())) return std::nullopt;
    return frame;
}

std::vector<std::pair<QVHIndexPath, QRectF>>
QVHSectionedLayoutGeometry::itemFramesInRect(const QRectF& rect) const {
    std::vector<std::pair<QVHIndexPath, QRectF>> out;
    for (const QVHIndexPath& p : layout_.itemsInRect(rect))
        if (const auto frame = layout_.itemFrame(p)) out.emplace_back(p, *frame);
    return out;
}

std::optional<QVHIndexPath> QVHSectionedLayoutGeometry::indexPathForItemAt(const QPointF& point) const {
    return layout_.itemAt(point);
}

qint64 QVHSectionedLayoutGeometry::columns() const {
    return layout_.columns();
}

bool QVHSectionedLayoutGeometry::mirrored() const {
    return layout_.mirrored;
}

// ---- the engine ----

QVHCollectionSelectionEngine::QVHCollectionSelectionEngine(QVHSelectionRecords& records,
                                                           const QVHSelectionGeometry& geometry)
    : records_(records), geometry_(geometry) {}

// Steps still waiting in a timer hold only a weak reference to this flag and do nothing once the
// engine is gone.
QVHCollectionSelectionEngine::~QVHCollectionSelectionEngine() {
    *alive_ = false;
}

QVHGroupedList QVHCollectionSelectionEngine::dataSource() const {
    // Without the callback the data counts as empty, and the mouse handling then selects nothing.
    return records_.getCollectionViewDataSource ? records_.getCollectionViewDataSource() : QVHGroupedList();
}

QList<QVHIndexPath> QVHCollectionSelectionEngine::selection() const {
    return records_.selectionIndexPaths ? records_.selectionIndexPaths() : QList<QVHIndexPath>();
}

void QVHCollectionSelectionEngine::select(const QList<QVHIndexPath>& paths, bool throughDelegate) {
    // throughDelegate tells the receiver whether its selection delegate should hear of the change.
    if (setSelection) setSelection(paths, throughDelegate);
}

void QVHCollectionSelectionEngine::notice() {
    // The callback replaces the records' own update; the two don't both run.
    if (seletedFilesUpdate)
        seletedFilesUpdate();
    else
        records_.seletedFilesUpdate();
}

void QVHCollectionSelectionEngine::scroll(int mode, const QVHIndexPath& path) {
    if (scrollToItem) scrollToItem(mode, path);
}

void QVHCollectionSelectionEngine::after(int ms, std::function<void()> step) {
    // Steps capture `this`, so the guard checks the flag before running them, whether the injected
    // scheduler or QTimer is used.
    std::weak_ptr<bool> alive = alive_;
    auto guarded = [alive, step = std::move(step)] {
        if (auto a = alive.lock(); a && *a) step();
    };
    if (scheduleAfter)
        scheduleAfter(ms, std::move(guarded));
    else
        QTimer::singleShot(ms, std::move(guarded));
}

void QVHCollectionSelectionEngine::onMainLoopAfter(int ms, QObject* context, std::function<void()> step) {
    // Qt drops the call if the context object is destroyed before the time is up.
    QTimer::singleShot(ms, context, std::move(step));
}

// ---- hit test ----

std::optional<QVHIndexPath> QVHCollectionSelectionEngine::itemUnder(const QPointF& point) const {
    const QVHGroupedList data = dataSource();
    // A covered point hits nothing, even if an item lies beneath the cover.
    if (data.isEmpty() || geometry_.isCoveredAt(point)) return std::nullopt;
    for (const QVHIndexPath& p : geometry_.visibleIndexPaths()) {
        // The geometry may still list paths from before the data shrank; these are passed over.
        if (QVHSelectionRecords::isIndexPathOutOfBounds(p, data)) continue;
        const auto frame = geometry_.itemViewFrame(p);
        if (frame && holds(*frame, point)) return p;
    }
    return std::nullopt;
}

QVHIndexPath QVHCollectionSelectionEngine::findMouseDownIndexPath(const QPointF& point) const {
    // A miss becomes item 0 of section 0, which suits anchors. Code that must know whether an item
    // was hit uses itemUnder.
    return itemUnder(point).value_or(QVHIndexPath{0, 0});
}

// ---- mouse ----

void QVHCollectionSelectionEngine::mouseDown(const QVHMouseInput& event) {
    // Prepares the anchors for later shift and command clicks, then lets baseMouseDown change the
    // selection. The order matters, since several decisions here look at the selection as it was
    // before the press.
    QVHSelectionRecords& r = records_;
    if (takeFocus) takeFocus();
    r._lastThumbnailSelIndexPath.reset();
    r._secondSelectedIndexPath.reset();
    r.superKeyDownEvent = false;
    r._shiftAndUpKeyDown = false;
    // On macOS Qt reports the Command key as ControlModifier and the Control key as MetaModifier.
    const bool command = event.modifiers & Qt::ControlModifier;
    const bool shift = event.modifiers & Qt::ShiftModifier;
    // A right click, or a click with Control alone, asks for the context menu.
    const bool contextClick =
        event.button == Qt::RightButton || ((event.modifiers & Qt::MetaModifier) && !command && !shift);
    const QVHGroupedList data = dataSource();
    if (data.isEmpty()) {
        baseMouseDown(event, std::nullopt, contextClick);
        return;
    }
    const QPointF p = event.location;
    r._mouseDownPoint = p;
    r._mouseDownPoint_InWindow = event.windowLocation;
    r.isMouseActionEnd = false;
    const std::optional<QVHIndexPath> under = itemUnder(p);
    // The press point is kept only for a press on empty space. mouseUp takes its absence as a sign
    // that there is no box to complete.
    if (under) {
        r._mouseDownPoint.reset();
        r._mouseDownPoint_InWindow.reset();
    }
    if (event.clickCount == 2) {
        // Set before the files are opened; a delayed singleSelect reads it and leaves the
        // selection alone after a double click.
        r.bDoubleClick = true;
        if (under && openFiles) openFiles();
    } else {
        r.bDoubleClick = false;
    }
    // Returns before baseMouseDown, which would otherwise replace the selection with the clicked
    // item.
    if (shift && !command && !contextClick) {
        shiftMultiSelecte(p);
        r._lastThumbnailSelIndexPath = findMouseDownIndexPath(p);
        r._secondSelectedIndexPath.reset();
        if (takeFocus) takeFocus();
        return;
    }
    if (contextClick) {
        if (showContextMenu) showContextMenu(event);
        // The menu took the release: no selection box, and the mouse action is over.
        r._mouseDownPoint.reset();
        r._mouseDownPoint_InWindow.reset();
        r.isMouseActionEnd = true;
    }
    if (!command && !shift) {
        // A plain press drops the command anchor and makes its own item the start of the next
        // shift range. On empty space that start is the first item, through the fallback of
        // findMouseDownIndexPath.
        r._shiftIndex = -1;
        r._cmdLastIndexPath.reset();
        const QVHIndexPath ip = findMouseDownIndexPath(p);
        r._noKeyDownLastSelIndex = QVHSelectionFlat(data).of(ip);
        r._keyDownIndexPath = ip;
        r._lastThumbnailSelIndexPath = ip;
        r._arrKeyDownIndexPaths.clear();
        r._bIndexNeedChange = false;
        r._secondSelectedIndexPath.reset();
    } else if (command && !selection().isEmpty()) {
        const QVHIndexPath q = findMouseDownIndexPath(p);
        r._cmdLastIndexPath = q;
        // Clicking an item that the last shift range added takes it out of that record, and the
        // key position moves to the last one remaining. For other items the clicked one becomes
        // the key position.
        if (r._arrKeyDownIndexPaths.contains(q)) {
            r._arrKeyDownIndexPaths.removeAll(q);
            if (!r._arrKeyDownIndexPaths.isEmpty())
                r._keyDownIndexPath =
                    *std::max_element(r._arrKeyDownIndexPaths.begin(), r._arrKeyDownIndexPaths.end(), before);
        } else {
            r._keyDownIndexPath = q;
        }
        r._lastThumbnailSelIndexPath = q;
        r._bIndexNeedChange = false;
        r._secondSelectedIndexPath.reset();
    }
    // The reduction to one item is only noted here and carried out after the release, because the
    // press may begin a drag or a double click. It has to be decided before baseMouseDown changes
    // the selection.
    r._bNeedTobeSingle = false;
    // A context click never reduces: the menu works on the selection as it is.
    if (isSummary() && !command && !shift && !contextClick && selection().size() >= 2 && under)
        r._bNeedTobeSingle = true;
    baseMouseDown(event, under, contextClick);
}

void QVHCollectionSelectionEngine::baseMouseDown(const QVHMouseInput& event,
                                                 const std::optional<QVHIndexPath>& under,
                                                 bool contextClick) {
    boxStart_.reset();
    box_.reset();
    boxBase_.clear();
    const QList<QVHIndexPath> current = selection();
    if (contextClick) {
        // A context click on an unselected item selects just that item; on a selected one it keeps
        // the whole selection for the menu.
        if (under && !current.contains(*under)) select({*under}, true);
        return;
    }
    if (under) baseCursor_ = *under;
    const bool command = event.modifiers & Qt::ControlModifier;
    if (!under) {
        // Empty space: a plain press clears the selection; either starts a selection box.
        if (!command && !current.isEmpty()) select({}, true);
        if (dataSource().isEmpty()) return;
        boxStart_ = event.location;
        // With command the box toggles items against the selection held at the press, so that
        // selection is stored; without it the box starts from nothing.
        boxToggles_ = command;
        boxBase_ = command ? current : QList<QVHIndexPath>();
        return;
    }
    // Command toggles the one item under the pointer and leaves the others selected.
    if (command) {
        QList<QVHIndexPath> paths = current;
        if (paths.contains(*under))
            paths.removeAll(*under);
        else
            paths << *under;
        select(paths, true);
    } else if (!current.contains(*under)) {
        // A press on a selected item keeps the selection (it may start a drag).
        select({*under}, true);
    }
}

void QVHCollectionSelectionEngine::baseMouseDragged(const QVHMouseInput& event) {
    if (!boxStart_) return;
    // Normalizing allows drags up or to the left, which would otherwise give a negative width or
    // height.
    box_ = QRectF(*boxStart_, event.location).normalized();
    QSet<std::pair<qint64, qint64>> inBox;
    QList<QVHIndexPath> met;
    for (const auto& [path, frame] : geometry_.itemFramesInRect(*box_)) {
        met << path;
        inBox.insert({path.section, path.item});
    }
    QList<QVHIndexPath> next;
    // Computed afresh from the selection at the press: with 1 and 2 selected and a box over 2 and
    // 3, the result is 1 and 3. Shrinking the box off item 2 therefore brings it back.
    if (boxToggles_) {
        for (const QVHIndexPath& p : boxBase_)
            if (!inBox.contains({p.section, p.item})) next << p;
        QSet<std::pair<qint64, qint64>> base;
        for (const QVHIndexPath& p : boxBase_)
            base.insert({p.section, p.item});
        for (const QVHIndexPath& p : met)
            if (!base.contains({p.section, p.item})) next << p;
    } else {
        next = met;
    }
    // Both lists are sorted for the comparison, so a drag that meets the same items in another
    // order sends no change.
    QList<QVHIndexPath> now = selection(), sortedNext = next;
    std::sort(now.begin(), now.end(), before);
    std::sort(sortedNext.begin(), sortedNext.end(), before);
    if (now != sortedNext) select(next, true);
}

void QVHCollectionSelectionEngine::mouseDragged(const QVHMouseInput& event) {
    // The platform's drag tracking holds the event loop until the release; here the mouse action
    // goes on until the release (or its loss), so no reload changes the contents under the box.
    baseMouseDragged(event);
}

void QVHCollectionSelectionEngine::mouseUp(const QVHMouseInput& event) {
    QVHSelectionRecords& r = records_;
    boxStart_.reset();
    box_.reset();
    boxBase_.clear();
    // Ended before the early return below, so a simple click also releases the hold on reloads.
    r.isMouseActionEnd = true;
    // The delay leaves time for a second press to set bDoubleClick. singleSelect tests the
    // conditions again when it runs.
    if (isSummary() && r._bNeedTobeSingle)
        after(kSingleSelectDelayMs, [this, event] { singleSelect(event); });
    const QPointF up = event.location;
    auto clearPoints = [&r] {
        r._mouseDownPoint.reset();
        r._mouseDownPoint_InWindow.reset();
    };
    // No box to complete: the pointer did not move, in view or window coordinates, it was a double
    // click, or the press was on an item.
    if ((r._mouseDownPoint && *r._mouseDownPoint == up) ||
        (r._mouseDownPoint_InWindow && *r._mouseDownPoint_InWindow == event.windowLocation) ||
        r.bDoubleClick || !r._mouseDownPoint) {
        clearPoints();
        return;
    }
    const QRectF box = QRectF(*r._mouseDownPoint, up).normalized();
    QList<QVHIndexPath> paths = selection();
    QSet<std::pair<qint64, qint64>> chosen;
    for (const QVHIndexPath& p : paths)
        chosen.insert({p.section, p.item});
    // The loop only appends, so comparing sizes is enough to tell whether anything changed.
    const qsizetype before = paths.size();
    for (const QVHIndexPath& p : itemsOnSamplingGrid(box))
        if (!chosen.contains({p.section, p.item})) {
            chosen.insert({p.section, p.item});
            paths << p;
        }
    // Only adds; the selection delegate does not hear of it.
    if (paths.size() != before) select(paths, false);
    notice();
    clearPoints();
}

// Ends the mouse action when no release will come. It resets the same box and press state as
// mouseUp but neither changes the selection nor announces it.
void QVHCollectionSelectionEngine::mouseActionCancelled() {
    records_.isMouseActionEnd = true;
    records_._mouseDownPoint.reset();
    records_._mouseDownPoint_InWindow.reset();
    boxStart_.reset();
    box_.reset();
    boxBase_.clear();
}

// Finds items that contain at least one point of a grid laid from the box's top left corner,
// without visiting the points. Columns and rows are independent, so one test per axis and frame is
// enough. An item lying entirely between grid points is not returned, even if the box touches it.
std::vector<QVHIndexPath> QVHCollectionSelectionEngine::itemsOnSamplingGrid(const QRectF& box) const {
    std::vector<QVHIndexPath> out;
    const QVHGroupedList data = dataSource();
    const qreal x0 = box.left(), x1 = box.right(), y0 = box.top(), y1 = box.bottom();
    // Samples lie on the box's right and bottom edges too: ask for the frames just beyond them.
    for (const auto& [path, frame] : geometry_.itemFramesInRect(box.adjusted(0, 0, 0.5, 0.5))) {
        if (QVHSelectionRecords::isIndexPathOutOfBounds(path, data)) continue;
        // A frame holds a sample when a grid column falls inside its width and a grid row inside
        // its height.
        if (firstSample(x0, kBoxStepX, frame.left(), frame.right(), x1) &&
            firstSample(y0, kBoxStepY, frame.top(), frame.bottom(), y1))
            out.push_back(path);
    }
    return out;
}

// Walks the grid point by point with one hit test each, so the cost grows with the box's area.
// `seen` drops items hit more than once, and the sort is needed because going column by column
// meets items out of order.
std::vector<QVHIndexPath>
QVHCollectionSelectionEngine::itemsOnSamplingGridByHitTest(const QRectF& box) const {
    std::vector<QVHIndexPath> out;
    QSet<std::pair<qint64, qint64>> seen;
    const QVHGroupedList data = dataSource();
    for (qreal x = box.left(); x <= box.right(); x += kBoxStepX)
        for (qreal y = box.top(); y <= box.bottom(); y += kBoxStepY) {
            const auto p = geometry_.indexPathForItemAt(QPointF(x, y));
            if (!p || QVHSelectionRecords::isIndexPathOutOfBounds(*p, data) ||
                seen.contains({p->section, p->item}))
                continue;
            seen.insert({p->section, p->item});
            out.push_back(*p);
        }
    std::sort(out.begin(), out.end(), before);
    return out;
}

void QVHCollectionSelectionEngine::singleSelect(const QVHMouseInput& event) {
    QVHSelectionRecords& r = records_;
    // The state may have changed during the delay, so a double click, a withdrawn request or a
    // selection already down to one item ends it here.
    if (r.bDoubleClick || !r._bNeedTobeSingle) return;
    if (selection().size() < 2 || !isSummary() ||
        (event.modifiers & (Qt::ControlModifier | Qt::ShiftModifier)))
        return;
    r._shiftIndex = -1;
    r._cmdLastIndexPath.reset();
    r._arrKeyDownIndexPaths.clear();
    MultiSelectedMouseDown(event.location);
}

void QVHCollectionSelectionEngine::MultiSelectedMouseDown(const QPointF& point) {
    const QVHGroupedList data = dataSource();
    if (data.isEmpty()) return;
    // Only selected items are examined. If the point is on none of them, the selection remains as
    // it was.
    for (const QVHIndexPath& p : selection()) {
        if (QVHSelectionRecords::isIndexPathOutOfBounds(p, data)) continue;
        const auto frame = geometry_.itemViewFrame(p);
        if (!frame || !holds(*frame, point)) continue;
        select({p}, false);
        records_._keyDownIndexPath = p;
        records_._arrKeyDownIndexPaths.clear();
        records_._bIndexNeedChange = false;
        notice();
        return;
    }
}

// Extends the selection from an anchor to the clicked item. The anchor is the last command click
// if there is one, else the last plain click, else it is derived from the current selection. Items
// added here are recorded in _arrKeyDownIndexPaths, which a later command click consults.
void QVHCollectionSelectionEngine::shiftMultiSelecte(const QPointF& point) {
    QVHSelectionRecords& r = records_;
    const QVHGroupedList data = dataSource();
    if (data.isEmpty()) return;
    const std::optional<QVHIndexPath> clicked = itemUnder(point);
    // A shift click on empty space leaves the selection alone and just announces it.
    if (!clicked) {
        notice();
        return;
    }
    const QVHSelectionFlat flat(data);
    const qint64 s = flat.of(*clicked);
    r._shiftIndex = s;
    r._keyDownIndexPath = *clicked;
    r._arrKeyDownIndexPaths.clear();
    QList<QVHIndexPath> current = selection();
    // An anchor left outside the data (the list shrank since) counts as none.
    if (r._cmdLastIndexPath && flat.of(*r._cmdLastIndexPath) < 0) r._cmdLastIndexPath.reset();
    qint64 a = 0;
    if (r._cmdLastIndexPath) {
        a = flat.of(*r._cmdLastIndexPath);
    } else if (r._noKeyDownLastSelIndex != -1) {
        a = r._noKeyDownLastSelIndex;
    } else if (isSummary() && !current.isEmpty()) {
        // The last selected item serves as anchor and is remembered for the next shift click: as
        // the command anchor if several items are selected, as the plain one if there is just one.
        const QVHIndexPath g = *std::max_element(current.begin(), current.end(), before);
        a = flat.of(g);
        if (current.size() >= 2)
            r._cmdLastIndexPath = g;
        else
            r._noKeyDownLastSelIndex = a;
    } else if (current.isEmpty()) {
        // With nothing selected, the range starts at the first item when isSummary() holds;
        // otherwise only the clicked item is selected.
        if (isSummary()) {
            r._noKeyDownLastSelIndex = 0;
            a = 0;
        } else {
            select({*clicked}, false);
            notice();
            return;
        }
    } else {
        a = flat.of(*std::max_element(current.begin(), current.end(), before));
    }
    // With 6 items, an anchor at 9 and a click at 3, lo is 3 and hi is 5, so positions 3 to 5 are
    // covered. An anchor of -1 gives lo 0.
    const qint64 total = flat.total();
    // Every position is checked against the data: an anchor beyond it selects nothing there.
    const qint64 lo = std::max<qint64>(0, std::min(s, a)), hi = std::min(total - 1, std::max(s, a));
    // Here the new range replaces the old one: either the run around the command anchor is removed
    // or everything is. Otherwise the range only adds to the selection.
    if (isSummary()) {
        if (!current.isEmpty() && r._cmdLastIndexPath)
            shiftAfterCmdHandle();
        else
            select({}, false);
        // The calls above changed the selection through the callback, so the local copy is read
        // again before the range is added.
        current = selection();
    }
    QSet<std::pair<qint64, qint64>> chosen;
    for (const QVHIndexPath& p : current)
        chosen.insert({p.section, p.item});
    const qsizetype count = current.size();
    for (qint64 f = lo; f <= hi; ++f) {
        const auto p = flat.at(f);
        if (!p || chosen.contains({p->section, p->item})) continue;
        chosen.insert({p->section, p->item});
        current << *p;
        r._arrKeyDownIndexPaths << *p;
    }
    if (current.size() != count) select(current, false);
    notice();
}

// Removes the unbroken run of selected items on both sides of the command anchor but keeps the
// anchor. With 1, 2, 3, 4 and 7 selected, the anchor at 3 and a click at 6, items 1, 2 and 4 go
// and 3 and 7 stay; shiftMultiSelecte then adds 4 to 6.
void QVHCollectionSelectionEngine::shiftAfterCmdHandle() {
    QVHSelectionRecords& r = records_;
    const QVHGroupedList data = dataSource();
    if (data.isEmpty() || !r._cmdLastIndexPath || r._shiftIndex == -1) return;
    const QVHSelectionFlat flat(data);
    QList<QVHIndexPath> current = selection();
    QSet<qint64> others;
    // The clicked position is left out, so a run stops there and the clicked item is not removed.
    for (const QVHIndexPath& p : current)
        if (const qint64 f = flat.of(p); f >= 0 && f != r._shiftIndex) others.insert(f);
    const qint64 a = flat.of(*r._cmdLastIndexPath);
    if (a < 0) return;
    const qint64 total = flat.total();
    QSet<qint64> removed;
    for (qint64 u = a; u > 0 && others.contains(u - 1); --u)
        removed.insert(u - 1);
    for (qint64 k = a + 1; k < total && others.contains(k); ++k)
        removed.insert(k);
    if (removed.isEmpty()) return;
    QList<QVHIndexPath> kept;
    // Paths outside the data have a negative position, which is not in `removed`, so they are
    // kept.
    for (const QVHIndexPath& p : current)
        if (!removed.contains(flat.of(p))) kept << p;
    select(kept, false);
}

} // namespace qv::dazu
