#pragma once

// The geometry of the summary list and the thumbnail grid as pure functions: sections of equal
// tiles under a header band each, the tiles packed in rows from the leading edge with fixed gaps
// (the summary is the grid of one column as wide as the view, without gaps or insets). Section tops
// are prefix sums of the section heights, a tile's row and column follow from its place in the
// section, the elements in a rectangle are found by binary search over the section tops, and the
// header of each section with a visible tile is pinned to the top of the visible area while its
// section scrolls through, pushed out by the next one. View coordinates, y growing downwards.

#include "dazu/contentlist/QVHContentRecords.h"

#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace qv::dazu {

class SectionedLayout {
public:
    enum class Kind { item, sectionHeader };
    struct Attributes {
        Kind kind = Kind::item;
        QVHIndexPath indexPath;
        QRectF frame;
        int zIndex = 0;
        bool operator==(const Attributes&) const = default;
    };

    // What the controllers set.
    qreal itemWidth = 0;
    qreal itemHeight = 100;
    // 25 while the list is grouped, 0 (no header bands) when sorted by title.
    qreal headerHeight = 25;
    qreal insetTop = 0, insetLeft = 0, insetBottom = 0, insetRight = 0;
    qreal minimumLineSpacing = 0;
    qreal minimumInteritemSpacing = 0;
    // Extra scroll room below the last row.
    qreal extraBottom = 0;
    // Whether headers are pinned (false when sorted by title).
    bool bShowSection = true;
    // The summary's tile follows the view's width.
    bool itemWidthFollowsView = false;
    // Columns counted from the right edge (an Arabic user interface).
    bool mirrored = false;

    // The summary: rows of the view's width and 100 points, no gaps, no insets.
    static SectionedLayout summary(bool grouped);
    // The grid of tiles w × (w + 41) with w = 1.2 · value (value in per cent), gaps and insets of 4
    // points and 46 points of room below the last row.
    static SectionedLayout thumbnail(double sliderBarValue, bool grouped, bool arabic);
    // The tile size of a slider value as a size change sets it: the ceiling of both sides.
    static QSizeF thumbnailItemSize(double sliderBarValue);

    // Takes the view's width and the item count of every section.
    void prepare(qreal boundsWidth, std::vector<qint64> sectionCounts);

    qreal width() const { return width_; }
    // The tile width in use (the view's width for the summary).
    qreal tileWidth() const;
    // Tiles per row: trunc((W − left − right + gap) / (w + gap)), at least 1.
    qint64 columns() const { return columns_; }
    int numberOfSections() const { return int(counts_.size()); }
    qint64 numberOfItems(int section) const;
    qint64 totalItems() const { return total_; }
    qreal sectionTop(int section) const;
    qreal sectionHeight(int section) const;
    // All sections, plus the extra room.
    qreal contentHeight() const;

    // Where the flow puts things, before pinning.
    std::optional<QRectF> itemFrame(const QVHIndexPath& path) const;
    std::optional<QRectF> headerFrame(int section) const;
    // The header of a section for the visible area's top V: y = min(max(V, first − H − top),
    // last + bottom − H), z-index 10; the natural frame when headers are not pinned; none without a
    // header band or outside the sections.
    std::optional<Attributes> pinnedHeader(int section, qreal visibleMinY) const;
    static qreal pinnedHeaderY(qreal visibleMinY, qreal firstItemMinY, qreal lastItemMaxY, qreal headerHeight,
                               qreal insetTop, qreal insetBottom);

    // The tiles whose frames meet `rect`, then the header of every section with such a tile (and of
    // every section whose band meets `rect`), pinned for `visibleMinY`.
    std::vector<Attributes> layoutAttributesForElements(const QRectF& rect, qreal visibleMinY) const;
    // The tiles whose frames meet `rect`, in order.
    std::vector<QVHIndexPath> itemsInRect(const QRectF& rect) const;
    // The section whose span holds y (binary search over the section tops); -1 outside.
    int sectionAt(qreal y) const;
    // The tile under a point, if any.
    std::optional<QVHIndexPath> itemAt(const QPointF& point) const;
    // The place of a flat index (contents counted across sections) and back.
    QVHIndexPath indexPathForFlatIndex(qint64 index) const;
    qint64 flatIndex(const QVHIndexPath& path) const;

private:
    qreal rowPitch() const { return itemHeight + minimumLineSpacing; }
    qint64 rowsOf(qint64 count) const;
    qreal width_ = 0;
    qint64 columns_ = 1;
    qint64 total_ = 0;
    std::vector<qint64> counts_;
    std::vector<qreal> starts_;      // top of each section, and the end of the last
    std::vector<qint64> flatStarts_; // flat index of each section's first item, and the total
};

} // namespace qv::dazu
