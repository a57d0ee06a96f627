#pragma once

// What the reload pass, the re-sort and the selection restore of the summary and thumbnail
// controllers reach beyond the view, and keeping the focused item in view below the pinned header
// (as arithmetic over the layout and as the view's scrolling). GUI thread only.

#include "dazu/contentlist/QVHContentRecords.h"
#include "dazu/state/Models.h"

#include "QVDBManager/ContentQuery.h"

#include <QRectF>

#include <functional>
#include <optional>

namespace qv::dazu {

class QVHSummaryAndThumbnailEventView;

struct QVHReloadServices {
    // The stored search of the store's "SearchDic"; none without one.
    std::function<std::optional<QVHSearchDataModel>()> storedSearch;
    // Dispatches the search again; false when the store could not dispatch it.
    std::function<bool(const db::QVContentQueryPredicate& predicate, searchWhereType whereType)> searchFiles;
    // The empty preview; the label pane following the selection.
    std::function<void()> updateNoDataQuickLook;
    std::function<void()> moveLabel;
    // The shared store and the preview of the content area.
    static QVHReloadServices standard();
};

// The key of the open history's dates.
inline constexpr char kOpenFileDateKey[] = "openFileDate";

namespace QVHFocusScroll {

// The margin kept above an item while the headers are shown (not sorted by title).
inline constexpr qreal kHeaderMargin = 26;

// The visible rectangle and the height of what scrolls (at least the visible height).
struct Geometry {
    QRectF visible;
    qreal boundsHeight = 0;
    // The visible top clamped to what can be scrolled to.
    qreal clamp(qreal top) const;
    Geometry scrolledTo(qreal top) const;
};

// The visible top after bringing an item whose view is shown into view.
qreal adjustShownItem(const QRectF& frame, const Geometry& geometry, bool sortedByTitle);
// The visible top after bringing an item with no view into view: mode 1 at the top position (then
// the header margin unless the key is absent or the title), another mode at the bottom position.
qreal adjustFarItem(const QRectF& frame, const Geometry& geometry, int keyDownMode,
                    const std::optional<QString>& sortKey);
// Moves the visible area 26 points up unless it is scrolled to the very end with its top at 26 or more.
qreal updateScroller(const Geometry& geometry);

// The same on the view; `sortKey` is the key the headers follow (none when unknown).
void viewScrollAjust(QVHSummaryAndThumbnailEventView& view, int keyDownMode, const QVHIndexPath& path,
                     const std::optional<QString>& sortKey);
void updateScroller(QVHSummaryAndThumbnailEventView& view);
void scrollToFirstSelectedItemVisible(QVHSummaryAndThumbnailEventView& view, bool isFavouriteChange,
                                      const std::optional<QString>& sortKey);
void updateLastSelected(QVHSummaryAndThumbnailEventView& view, const QList<QVHIndexPath>& indexPaths,
                        const std::optional<QString>& sortKey);

} // namespace QVHFocusScroll

} // namespace qv::dazu
