// The keys of the summary list and the thumbnail grid: arrows, type-select, Shift+arrow ranges and
// the Return and space-bar hand-offs.

#include "QVHSelectionFlat.h"
#include "dazu/contentlist/QVHCollectionSelectionEngine.h"

#include "QVDBManager/ItemKeys.h"
#include "dazu/common/KeyMap.h"

#include <QSet>

#include <algorithm>

namespace qv::dazu {

namespace {

// Reading order: the section decides first, then the item, so item 9 of section 1 comes before
// item 0 of section 2. The minimum and maximum searches below rely on it.
bool before(const QVHIndexPath& a, const QVHIndexPath& b) {
    return std::pair(a.section, a.item) < std::pair(b.section, b.item);
}

bool isArrow(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

void addOnce(QList<QVHIndexPath>& list, const QVHIndexPath& p) {
    if (!list.contains(p)) list << p;
}

} // namespace

// ---- key input ----

QString QVHKeyInput::functionKeyCharacters(int key) {
    // Keys without usable text get the characters AppKit gives them: private-use code points for
    // arrows and function keys, control characters for Return, Escape and the like. Key_Delete is
    // the forward delete, distinct from Backspace. An empty result tells from() to use the event's
    // own text.
    switch (key) {
    case Qt::Key_Up:
        return QString(QChar(0xF700));
    case Qt::Key_Down:
        return QString(QChar(0xF701));
    case Qt::Key_Left:
        return QString(QChar(0xF702));
    case Qt::Key_Right:
        return QString(QChar(0xF703));
    case Qt::Key_Delete:
        return QString(QChar(0xF728));
    case Qt::Key_Home:
        return QString(QChar(0xF729));
    case Qt::Key_End:
        return QString(QChar(0xF72B));
    case Qt::Key_PageUp:
        return QString(QChar(0xF72C));
    case Qt::Key_PageDown:
        return QString(QChar(0xF72D));
    case Qt::Key_Return:
        return QStringLiteral("\r");
    case Qt::Key_Enter:
        return QString(QChar(0x03));
    case Qt::Key_Backspace:
        return QString(QChar(0x7F));
    case Qt::Key_Escape:
        return QString(QChar(0x1B));
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    default:
        break;
    }
    // The function keys are consecutive, so F1 gives 0xF704 and F5 gives 0xF708.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return QString(QChar(0xF704 + (key - Qt::Key_F1)));
    return {};
}

QVHKeyInput QVHKeyInput::from(const QKeyEvent& event) {
    QVHKeyInput in;
    in.key = event.key();
    in.modifiers = event.modifiers();
    in.isARepeat = event.isAutoRepeat();
    const QString function = functionKeyCharacters(event.key());
    in.characters = function.isEmpty() ? event.text() : function;
    // Both start equal, and the second is replaced only where the modifiers spoiled the text.
    // Control+C arrives as 0x03 and becomes "c", while Shift+A keeps its capital.
    in.charactersIgnoringModifiers = in.characters;
    // A letter with Control gives a control character; without modifiers it is the letter.
    if (function.isEmpty() && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z &&
        (in.characters.isEmpty() || in.characters.at(0).unicode() < 0x20))
        in.charactersIgnoringModifiers = QString(QChar(u'a' + (event.key() - Qt::Key_A)));
    else if (event.key() == Qt::Key_Space)
        in.charactersIgnoringModifiers = QStringLiteral(" ");
    return in;
}

// ---- keys ----

void QVHCollectionSelectionEngine::clearKeyboardCharacter() {
    records_.keyboardCharacter.clear();
}

// The flag selects which view's records are dropped: 1 for the range and cursor records, 2 for the
// thumbnail ones. The grid's arrow cursor goes in either case.
void QVHCollectionSelectionEngine::clearAllRecordIndexPath() {
    QVHSelectionRecords& r = records_;
    if (r.subCollectionViewFlag == 1) {
        r._arrKeyDownIndexPaths.clear();
        r._keyDownIndexPath.reset();
        r._cmdLastIndexPath.reset();
        r._shiftIndex = -1;
        r._noKeyDownLastSelIndex = -1;
    } else if (r.subCollectionViewFlag == 2) {
        r._secondSelectedIndexPath.reset();
        r._lastThumbnailSelIndexPath.reset();
    }
    baseCursor_.reset();
}

void QVHCollectionSelectionEngine::dataReloaded() {
    // The titles are only marked stale here and rebuilt by the next type-select. The mark is
    // needed because a reload may leave the same storage and count, which the other two checks
    // would not notice.
    titlesValid_ = false;
}

// Each key takes one route. Tab and keys over an empty list go to the standard handling; Up and
// Down in the summary list go to shiftRange, cursorMove or plainMove, which call tail themselves
// when they run to their end; the rest pass through baseKeyDown and then tail. Type-select comes
// before the last two routes.
void QVHCollectionSelectionEngine::keyDown(const QVHKeyInput& event) {
    QVHSelectionRecords& r = records_;
    if (event.key == Qt::Key_Tab) {
        if (standardKeyHandling) standardKeyHandling(event);
        return;
    }
    r._shiftAndUpKeyDown = false;
    const QVHGroupedList data = dataSource();
    const QVHSelectionFlat flat(data);
    // Keys with no contents go to the standard handling untouched.
    if (data.isEmpty() || flat.total() == 0) {
        if (standardKeyHandling) standardKeyHandling(event);
        return;
    }
    const bool up = event.key == Qt::Key_Up, down = event.key == Qt::Key_Down;
    if (isArrow(event.key) && !isSummary() && selection().isEmpty()) {
        // With nothing selected in the grid, Up and Left enter from the last item, Down and Right
        // from the first. The key is used up by that.
        const bool towardsStart = up || event.key == Qt::Key_Left;
        if (const auto target = towardsStart ? flat.last() : flat.first()) {
            select({*target}, false);
            baseCursor_ = *target;
        }
        notice();
        return;
    }
    // Control combinations and the space bar are commands, so they must not join the typed text.
    if (!(event.modifiers & Qt::ControlModifier) && event.charactersIgnoringModifiers != QLatin1String(" "))
        typeSelect(event);
    if ((up || down) && isSummary()) {
        const QList<QVHIndexPath> current = selection();
        if (current.size() == 1 && hideTypeChangeBtn) hideTypeChangeBtn(current.first());
        if (event.modifiers & Qt::ShiftModifier) {
            shiftRange(up, event, data);
            return;
        }
        // shiftRange reads this flag to decide whether it also records the index it reached.
        r._bIndexNeedChange = true;
        if (event.modifiers & Qt::ControlModifier)
            cursorMove(up, event, data);
        else
            plainMove(up, event, data);
        return;
    }
    if (up && (event.modifiers & Qt::ShiftModifier) && !isSummary() && !selection().isEmpty())
        r._shiftAndUpKeyDown = true;
    baseKeyDown(event, data);
    if (up && !isSummary()) {
        // In the top row baseKeyDown finds no target and does not scroll, so this brings a single
        // selected item into view all the same.
        const QList<QVHIndexPath> current = selection();
        if (current.size() == 1) scroll(kTowardsStart, current.first());
    }
    tail(event);
}

// Runs after the move, so the preview and the rename act on the new selection. A missing isInTrash
// callback counts as not being in the trash.
void QVHCollectionSelectionEngine::tail(const QVHKeyInput& event) {
    if (!(isInTrash && isInTrash()) && isEventToTogglePreviewPanel && isEventToTogglePreviewPanel(event) &&
        openTogglePreview)
        openTogglePreview();
    // KeyMap works on Qt key events, so one is rebuilt from the stored input.
    const QKeyEvent key(QEvent::KeyPress, event.key, event.modifiers, event.characters, event.isARepeat);
    if (KeyMap::hasCommandModifiers(key) || !KeyMap::isRenameKey(key)) return;
    const QList<QVHIndexPath> current = selection();
    if (current.size() != 1 || QVHSelectionRecords::isIndexPathOutOfBounds(current.first(), dataSource()))
        return;
    if (startRenaming) startRenaming(current.first());
}

void QVHCollectionSelectionEngine::typeSelect(const QVHKeyInput& event) {
    if (event.characters.isEmpty()) return;
    // Every key press empties the buffer half a second later, whatever was typed since.
    after(kTypeSelectMs, [this] { clearKeyboardCharacter(); });
    // With "a" typed at 0 ms and "b" at 300 ms the buffer reads "ab", and the timer of the "a"
    // empties it at 500 ms.
    records_.keyboardCharacter += event.characters;
    const auto match = typeSelectMatch(records_.keyboardCharacter);
    // Without a match the selection stays as it is and the buffer keeps its text until a timer
    // clears it.
    if (!match) return;
    // The match becomes the keyboard cursor, so a following Shift or Control arrow starts from it.
    records_._keyDownIndexPath = *match;
    select({*match}, false);
    notice();
    scroll(kTowardsStart, *match);
}

std::optional<QVHIndexPath> QVHCollectionSelectionEngine::typeSelectMatch(const QString& text) {
    const QVHGroupedList data = dataSource();
    // Upper-cased once per reload (and again when the list behind the view is another one).
    if (!titlesValid_ || titlesOf_ != data.constData() ||
        qsizetype(titlePaths_.size()) != QVHSelectionFlat(data).total()) {
        // The two vectors are filled in step: entry i of one is the title for entry i of the
        // other, in reading order.
        upperTitles_.clear();
        titlePaths_.clear();
        const QString key = QLatin1String(db::ItemKey::Text::titleKey);
        for (qint64 s = 0; s < data.size(); ++s)
            for (qint64 i = 0; i < data[s].size(); ++i) {
                const QVariant title = data[s][i].toMap().value(key);
                // No text title, no match: a null string never begins with a typed character.
                upperTitles_.push_back(title.typeId() == QMetaType::QString ? title.toString().toUpper()
                                                                            : QString());
                titlePaths_.push_back({i, s});
            }
        titlesValid_ = true;
        titlesOf_ = data.constData();
    }
    const QString wanted = text.toUpper();
    // Every title begins with an empty string, so without this test the first text title would
    // match.
    if (wanted.isEmpty()) return std::nullopt;
    // The first title in reading order wins, and upper case on both sides makes the comparison
    // ignore case.
    for (size_t i = 0; i < upperTitles_.size(); ++i)
        if (!upperTitles_[i].isNull() && upperTitles_[i].startsWith(wanted)) return titlePaths_[i];
    return std::nullopt;
}

// Moves from the outer edge of the selection to a single item. With rows 2 and 5 selected, Up
// selects row 1 and Down selects row 6.
void QVHCollectionSelectionEngine::plainMove(bool up, const QVHKeyInput& event, const QVHGroupedList& data) {
    QVHSelectionRecords& r = records_;
    const QVHSelectionFlat flat(data);
    const qint64 total = flat.total();
    std::vector<qint64> flats;
    for (const QVHIndexPath& p : selection())
        if (const qint64 f = flat.of(p); f >= 0) flats.push_back(f);
    std::sort(flats.begin(), flats.end());
    const int mode = up ? kTowardsStart : kTowardsEnd;
    std::optional<QVHIndexPath> target;
    if (flats.empty()) {
        target = up ? flat.last() : flat.first();
    } else if (flats.size() == 1) {
        const qint64 i = flats.front();
        if (up && i > 0)
            target = flat.at(i - 1);
        else if (!up && i < total - 1)
            target = flat.at(i + 1);
    } else {
        // A multiple selection already touching the edge stays whole, and neither notice nor tail
        // runs. A single item at the edge also stays, but goes on to both.
        if (up && flats.front() == 0) return;
        if (!up && flats.back() == total - 1) return;
        target = up ? flat.at(flats.front() - 1) : flat.at(flats.back() + 1);
    }
    if (target) {
        select({*target}, false);
        r._keyDownIndexPath = *target;
        scroll(mode, *target);
    }
    if (r._keyDownIndexPath) {
        // A plain move restarts the Shift range as one item, the cursor.
        r._arrKeyDownIndexPaths = {*r._keyDownIndexPath};
        r._noKeyDownLastSelIndex = flat.of(*r._keyDownIndexPath);
    }
    notice();
    tail(event);
}

void QVHCollectionSelectionEngine::cursorMove(bool up, const QVHKeyInput& event, const QVHGroupedList& data) {
    QVHSelectionRecords& r = records_;
    const QVHSelectionFlat flat(data);
    const int mode = up ? kTowardsStart : kTowardsEnd;
    QList<QVHIndexPath> current = selection();
    // Paths left over from a longer list are dropped, since the lookups below need positions
    // inside the data.
    current.removeIf([&](const QVHIndexPath& p) { return !flat.inBounds(p); });
    if (current.isEmpty()) {
        const auto target = up ? flat.last() : flat.first();
        if (!target) return;
        select({*target}, false);
        r._keyDownIndexPath = *target;
        r._arrKeyDownIndexPaths = {*target};
        r._noKeyDownLastSelIndex = flat.of(*target);
        scroll(mode, *target);
        return;
    }
    // The cursor has to be one of the selected items. If it is not, the last selected one in
    // reading order takes its place, for both directions.
    if (!r._keyDownIndexPath || !current.contains(*r._keyDownIndexPath))
        r._keyDownIndexPath = *std::max_element(current.begin(), current.end(), before);
    const qint64 i = flat.of(*r._keyDownIndexPath);
    const auto next = up ? flat.at(i - 1) : flat.at(i + 1);
    // At either end there is no next item: the cursor and the selection stay, yet the scroll,
    // notice and tail still follow.
    if (next) {
        r._keyDownIndexPath = *next;
        select({*next}, false);
    }
    scroll(mode, *r._keyDownIndexPath);
    r._arrKeyDownIndexPaths = {*r._keyDownIndexPath};
    r._noKeyDownLastSelIndex = flat.of(*r._keyDownIndexPath);
    notice();
    tail(event);
}

// Walks from the keyboard cursor, towards the start for type 1 and the end otherwise, to the first
// unselected item. The selected items it passes are added to the Shift range as a side effect. A
// default path, which the caller tests with isValid, means that none was left.
QVHIndexPath QVHCollectionSelectionEngine::findNextInsexPath(int iKeyDownType,
                                                             const QVHGroupedList& dataSource) {
    QVHSelectionRecords& r = records_;
    if (!r._keyDownIndexPath) return {};
    const QVHSelectionFlat flat(dataSource);
    const qint64 i = flat.of(*r._keyDownIndexPath);
    if (i < 0) return {};
    // The selection does not change during the walk: read once.
    QSet<std::pair<qint64, qint64>> selected;
    for (const QVHIndexPath& p : selection())
        selected.insert({p.section, p.item});
    // An empty optional means keep walking; a path ends the walk, and an invalid one stands for no
    // item at that position.
    const auto passOver = [&](qint64 j) -> std::optional<QVHIndexPath> {
        const auto p = flat.at(j);
        if (!p) return QVHIndexPath{};
        if (!selected.contains({p->section, p->item})) return *p;
        addOnce(r._arrKeyDownIndexPaths, *p);
        return std::nullopt;
    };
    if (iKeyDownType == 1) {
        for (qint64 j = i - 1; j >= 0; --j)
            if (const auto found = passOver(j)) return *found;
    } else {
        for (qint64 j = i + 1; j < flat.total(); ++j)
            if (const auto found = passOver(j)) return *found;
    }
    return {};
}

// Grows or shrinks the selection by one step from the keyboard cursor. The recorded range tells
// the two apart: a neighbour already in it means the user is walking back. The current selection
// alone could not show this.
void QVHCollectionSelectionEngine::shiftRange(bool up, const QVHKeyInput& event, const QVHGroupedList& data) {
    QVHSelectionRecords& r = records_;
    const QVHSelectionFlat flat(data);
    const qint64 total = flat.total();
    const int mode = up ? kTowardsStart : kTowardsEnd;
    QList<QVHIndexPath> current = selection();
    current.removeIf([&](const QVHIndexPath& p) { return !flat.inBounds(p); });
    auto isSelected = [&](const QVHIndexPath& p) { return current.contains(p); };
    auto store = [&] { select(current, false); };
    // This is a reference to the record, so the items findNextInsexPath adds appear here too.
    QList<QVHIndexPath>& range = r._arrKeyDownIndexPaths;
    // A cursor left outside the data (the list shrank since) starts a new range.
    if (r._keyDownIndexPath && !flat.inBounds(*r._keyDownIndexPath)) r._keyDownIndexPath.reset();

    if (current.isEmpty()) r._keyDownIndexPath.reset();
    // Everything is selected but not through Shift+arrows. Down has nowhere to grow. Up adopts the
    // whole list as the range with the cursor on the last item, so with five rows this key press
    // deselects row 4 and leaves rows 0 to 3.
    if (current.size() == total && range.size() != current.size()) {
        if (!up) return;
        range = current;
        r._keyDownIndexPath = flat.last();
    }
    if (!r._keyDownIndexPath || !isSelected(*r._keyDownIndexPath)) {
        range.clear();
        if (current.isEmpty()) {
            const auto cursor = up ? flat.last() : flat.first();
            if (!cursor) return;
            r._keyDownIndexPath = *cursor;
            if (up) range = {*cursor};
            select({*cursor}, false);
            r._noKeyDownLastSelIndex = flat.of(*cursor);
            scroll(mode, *cursor);
            return;
        }
        // The cursor starts at the far end, so the walk crosses the whole block. With rows 3 to 5
        // selected, Up starts at 5, passes 4 and 3, and adds row 2.
        r._keyDownIndexPath = up ? *std::max_element(current.begin(), current.end(), before)
                                 : *std::min_element(current.begin(), current.end(), before);
        r._noKeyDownLastSelIndex = flat.of(*r._keyDownIndexPath);
    }
    QVHIndexPath cursor = *r._keyDownIndexPath;
    const qint64 i = flat.of(cursor);
    addOnce(range, cursor);
    // At the edge nothing is added or removed, but the cursor is still scrolled into view.
    const bool atEnd = up ? i == 0 : i + 1 >= total;
    if (!atEnd) {
        QVHIndexPath neighbour = *flat.at(up ? i - 1 : i + 1);
        if (range.contains(neighbour)) {
            // Walking the range back: the item left behind is deselected.
            current.removeAll(cursor);
            range.removeAll(cursor);
            cursor = neighbour;
            store();
        } else {
            // There must be an item beyond the neighbour for the walk to make sense. For Up from
            // row 1 the neighbour is row 0, so it is simply taken as the new cursor.
            const bool room = up ? i - 2 >= 0 : i + 2 < total;
            if (isSelected(neighbour) && room) {
                addOnce(range, neighbour);
                // findNextInsexPath starts from the recorded cursor, so it must be current before
                // the call.
                r._keyDownIndexPath = cursor;
                neighbour = findNextInsexPath(up ? 1 : 2, data);
                // All items up to the edge are selected, so the selection and the cursor stay as
                // they are.
                if (!neighbour.isValid()) return;
            }
            addOnce(current, neighbour);
            cursor = neighbour;
            addOnce(range, cursor);
            store();
        }
        r._keyDownIndexPath = cursor;
    }
    scroll(mode, cursor);
    if (r._bIndexNeedChange) r._noKeyDownLastSelIndex = flat.of(cursor);
    notice();
    tail(event);
}

// ---- the platform view's own arrow keys ----

std::optional<QVHIndexPath> QVHCollectionSelectionEngine::gridNeighbour(const QVHIndexPath& from, int key,
                                                                        const QVHGroupedList& data) const {
    const QVHSelectionFlat flat(data);
    const qint64 f = flat.of(from);
    if (f < 0) return std::nullopt;
    int k = key;
    // In a mirrored layout the next item lies to the left, so the two keys trade places. Both run
    // on across section borders through the flat index.
    if (geometry_.mirrored() && (k == Qt::Key_Left || k == Qt::Key_Right))
        k = k == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left;
    if (k == Qt::Key_Left) return flat.at(f - 1);
    if (k == Qt::Key_Right) return flat.at(f + 1);
    // At least one column is assumed, since the divisions below would fail on zero.
    const qint64 columns = std::max<qint64>(1, geometry_.columns());
    const qint64 n = data[from.section].size(), column = from.item % columns;
    if (k == Qt::Key_Up) {
        if (from.item >= columns) return QVHIndexPath{from.item - columns, from.section};
        for (qint64 s = from.section - 1; s >= 0; --s) {
            const qint64 m = data[s].size();
            if (m == 0) continue;
            // Goes to the same column of the last row in the nearest non-empty section above, or
            // to its last tile if that row is shorter. With 7 items in 3 columns, column 2 gives
            // 8, which is cut to 6.
            return QVHIndexPath{std::min(((m - 1) / columns) * columns + column, m - 1), s};
        }
        return std::nullopt;
    }
    if (from.item + columns < n) return QVHIndexPath{from.item + columns, from.section};
    // A shorter last row below: its last tile.
    if (from.item / columns < (n - 1) / columns) return QVHIndexPath{n - 1, from.section};
    for (qint64 s = from.section + 1; s < data.size(); ++s) {
        const qint64 m = data[s].size();
        if (m == 0) continue;
        // Enters the first row of the section below in the same column, cut to its last tile when
        // it has fewer.
        return QVHIndexPath{std::min(column, m - 1), s};
    }
    return std::nullopt;
}

void QVHCollectionSelectionEngine::baseKeyDown(const QVHKeyInput& event, const QVHGroupedList& data) {
    // The grid moves its selection with the arrows; the rest (and the list's Left and Right) is the
    // scroll area's.
    if (isSummary() || !isArrow(event.key)) {
        if (standardKeyHandling) standardKeyHandling(event);
        return;
    }
    const QVHSelectionFlat flat(data);
    QList<QVHIndexPath> current = selection();
    current.removeIf([&](const QVHIndexPath& p) { return !flat.inBounds(p); });
    if (current.isEmpty()) return;
    const bool towardsStart = event.key == Qt::Key_Up || event.key == Qt::Key_Left;
    QVHIndexPath from = towardsStart ? *std::min_element(current.begin(), current.end(), before)
                                     : *std::max_element(current.begin(), current.end(), before);
    // The item reached by the last arrow goes on being the start while it is selected. Otherwise
    // the move starts from the edge of the selection that faces the direction.
    if (baseCursor_ && current.contains(*baseCursor_)) from = *baseCursor_;
    const auto target = gridNeighbour(from, event.key, data);
    if (!target) return;
    baseCursor_ = *target;
    // Shift only adds the target here; unlike shiftRange, walking back deselects nothing.
    if (event.modifiers & Qt::ShiftModifier) {
        addOnce(current, *target);
        select(current, true);
    } else {
        select({*target}, true);
    }
    scroll(towardsStart ? kTowardsStart : kTowardsEnd, *target);
}

} // namespace qv::dazu
