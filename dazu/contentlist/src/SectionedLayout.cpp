/*
 * Works out where the tiles and section headers of a scrolling list or grid lie, and which of them
 * a rectangle or point touches. summary() and thumbnail() supply the measurements; prepare() must
 * then run with the view's width and the item counts, and again after either or a measurement
 * changes. It leaves running sums of section tops and item counts, which the lookups search by
 * bisection, while single frames are computed on demand. Headers can stick to the top of the
 * visible area while their section scrolls by.
 */
#include "dazu/contentlist/SectionedLayout.h"

#include "dazu/sidebar/IndexLayout.h"

#include <algorithm>
#include <cmath>

namespace qv::dazu {

namespace {
constexpr qreal kThumbnailBaseWidth = 120;
constexpr qreal kThumbnailTitleHeight = 41;
constexpr qreal kThumbnailGap = 4;
constexpr qreal kThumbnailExtraBottom = 46;
constexpr qreal kHeaderHeight = 25;

// Half-open spans [a0, a1) and [b0, b1) share a point.
bool overlaps(qreal a0, qreal a1, qreal b0, qreal b1) {
    return a0 < b1 && b0 < a1;
}
} // namespace

SectionedLayout SectionedLayout::summary(bool grouped) {
    SectionedLayout l;
    l.itemHeight = 100;
    l.headerHeight = grouped ? kHeaderHeight : 0;
    l.bShowSection = grouped;
    // Tiles as wide as the view make prepare() come out at one column.
    l.itemWidthFollowsView = true;
    return l;
}

SectionedLayout SectionedLayout::thumbnail(double sliderBarValue, bool grouped, bool arabic) {
    SectionedLayout l;
    // At 100 per cent a tile is 120 wide and 161 high, since the title's 41 is added without
    // scaling.
    const qreal w = kThumbnailBaseWidth * sliderBarValue / 100;
    l.itemWidth = w;
    l.itemHeight = kThumbnailTitleHeight + w;
    l.headerHeight = grouped ? kHeaderHeight : 0;
    l.bShowSection = grouped;
    l.insetTop = l.insetLeft = l.insetBottom = l.insetRight = kThumbnailGap;
    l.minimumLineSpacing = l.minimumInteritemSpacing = kThumbnailGap;
    l.extraBottom = kThumbnailExtraBottom;
    l.mirrored = arabic;
    return l;
}

// Gives whole sizes by rounding up: 93.5 per cent makes 112.2 by 153.2, returned as 113 by 154.
QSizeF SectionedLayout::thumbnailItemSize(double sliderBarValue) {
    const double s = kThumbnailBaseWidth * sliderBarValue;
    return QSizeF(std::ceil(s / 100), std::ceil(s / 100 + kThumbnailTitleHeight));
}

qreal SectionedLayout::tileWidth() const {
    return itemWidthFollowsView ? width_ : itemWidth;
}

void SectionedLayout::prepare(qreal boundsWidth, std::vector<qint64> sectionCounts) {
    width_ = std::max<qreal>(0, boundsWidth);
    counts_ = std::move(sectionCounts);
    // Negative counts become zero, so the running sums below can never decrease.
    for (qint64& n : counts_)
        n = std::max<qint64>(0, n);
    const qreal w = tileWidth();
    const qreal g = minimumInteritemSpacing;
    const qreal pitch = w + g;
    // The last tile in a row needs no gap after it, so one gap is added to the usable width. With
    // width 500, insets of 4, tiles of 120 and gaps of 4 this is 496 / 124, exactly 4 columns; at
    // width 499 it is 3.
    const double cols = pitch > 0 ? std::trunc((width_ - insetLeft - insetRight + g) / pitch) : 0;
    // At least one column, even in a view narrower than a tile, because rowsOf() and itemFrame()
    // divide by this. The upper bound keeps the conversion to an integer in range.
    columns_ = cols >= 1 ? qint64(std::min<double>(cols, 1e15)) : 1;
    // One entry more than there are sections, so the last holds the end of them all. columns_ has
    // to be set by now, as sectionHeight() counts rows with it.
    starts_.assign(counts_.size() + 1, 0);
    flatStarts_.assign(counts_.size() + 1, 0);
    for (size_t s = 0; s < counts_.size(); ++s) {
        starts_[s + 1] = starts_[s] + sectionHeight(int(s));
        flatStarts_[s + 1] = flatStarts_[s] + counts_[s];
    }
    total_ = flatStarts_.back();
}

qint64 SectionedLayout::rowsOf(qint64 count) const {
    // Division rounded up: 9 items in 4 columns take 3 rows, and 0 items take none.
    return (count + columns_ - 1) / columns_;
}

qint64 SectionedLayout::numberOfItems(int section) const {
    return section >= 0 && size_t(section) < counts_.size() ? counts_[size_t(section)] : 0;
}

qreal SectionedLayout::sectionTop(int section) const {
    // Out-of-range sections are clamped; the position after the last section gives the bottom of
    // the content before the extra space.
    return starts_[size_t(std::clamp(section, 0, numberOfSections()))];
}

qreal SectionedLayout::sectionHeight(int section) const {
    // For 9 items in 4 columns at 100 per cent, grouped: 25 + 4 + 3 * 161 + 2 * 4 + 4 = 524. An
    // empty section still takes its header and insets, here 33.
    const qint64 rows = rowsOf(numberOfItems(section));
    return headerHeight + insetTop + qreal(rows) * itemHeight +
           qreal(std::max<qint64>(0, rows - 1)) * minimumLineSpacing + insetBottom;
}

qreal SectionedLayout::contentHeight() const {
    // The extra space belongs to no section, so sectionAt() answers -1 there.
    return (starts_.empty() ? 0 : starts_.back()) + extraBottom;
}

std::optional<QRectF> SectionedLayout::itemFrame(const QVHIndexPath& path) const {
    if (path.section < 0 || path.section >= numberOfSections() || path.item < 0 ||
        path.item >= numberOfItems(int(path.section)))
        return std::nullopt;
    const qint64 row = path.item / columns_;
    const qint64 column = path.item % columns_;
    const qreal w = tileWidth();
    const qreal g = minimumInteritemSpacing;
    // Mirrored rows count columns from the right edge: in a width of 500 column 0 starts at 376
    // and column 1 at 252.
    const qreal x =
        mirrored ? width_ - insetRight - w - (g + w) * qreal(column) : insetLeft + (g + w) * qreal(column);
    const qreal y = starts_[size_t(path.section)] + headerHeight + insetTop + qreal(row) * rowPitch();
    return QRectF(x, y, std::ceil(w), std::ceil(itemHeight));
}

std::optional<QRectF> SectionedLayout::headerFrame(int section) const {
    if (headerHeight <= 0 || section < 0 || section >= numberOfSections()) return std::nullopt;
    return QRectF(0, starts_[size_t(section)], width_, headerHeight);
}

// Keeps a header at the top of the visible area, but never above its natural place nor past the
// end of its section. With a header of 25, insets of 4, first item at 129 and last ending at 600,
// a visible top of 300 gives 300, while 590 gives 579, so the next section pushes the header out.
qreal SectionedLayout::pinnedHeaderY(qreal visibleMinY, qreal firstItemMinY, qreal lastItemMaxY,
                                     qreal headerHeight, qreal insetTop, qreal insetBottom) {
    return std::min(std::max(visibleMinY, firstItemMinY - headerHeight - insetTop),
                    lastItemMaxY + insetBottom - headerHeight);
}

std::optional<SectionedLayout::Attributes> SectionedLayout::pinnedHeader(int section,
                                                                         qreal visibleMinY) const {
    const auto natural = headerFrame(section);
    if (!natural) return std::nullopt;
    Attributes a{Kind::sectionHeader, {0, section}, *natural, 0};
    if (!bShowSection) return a;
    const qint64 n = numberOfItems(section);
    QRectF first, last;
    if (n >= 1) {
        first = *itemFrame({0, section});
        last = *itemFrame({n - 1, section});
    } else {
        // An empty section has no items to measure, so a rectangle without height just under the
        // header takes their place.
        first = last = QRectF(0, natural->bottom() + insetTop, 0, 0);
    }
    const qreal h = natural->height();
    a.frame =
        QRectF(natural->x(), pinnedHeaderY(visibleMinY, first.top(), last.bottom(), h, insetTop, insetBottom),
               natural->width(), h);
    // Above the items, which have 0, since a pinned header lies over them.
    a.zIndex = 10;
    return a;
}

int SectionedLayout::sectionAt(qreal y) const {
    if (counts_.empty() || y < starts_.front() || y >= starts_.back()) return -1;
    // The end entry is left out of the search. A y exactly on a border belongs to the section that
    // starts there.
    const auto it = std::upper_bound(starts_.begin(), starts_.end() - 1, y);
    return int(it - starts_.begin()) - 1;
}

std::vector<QVHIndexPath> SectionedLayout::itemsInRect(const QRectF& rect) const {
    std::vector<QVHIndexPath> out;
    if (counts_.empty() || rect.height() <= 0 || rowPitch() <= 0) return out;
    // sectionAt() gives -1 when the rectangle starts below the last section; the search then
    // begins at 0 and the row limits below leave nothing to return.
    const int firstSection = std::max(0, sectionAt(std::max(rect.top(), starts_.front())));
    const qreal w = std::ceil(tileWidth());
    for (int s = firstSection; s < numberOfSections() && starts_[size_t(s)] < rect.bottom(); ++s) {
        const qint64 n = counts_[size_t(s)];
        if (n == 0) continue;
        const qreal itemsTop = starts_[size_t(s)] + headerHeight + insetTop;
        const qint64 rows = rowsOf(n);
        // Rows come from division, so the work depends on the rows in view and not on the
        // section's item count.
        const qint64 rowFirst = std::max<qint64>(0, qint64(std::floor((rect.top() - itemsTop) / rowPitch())));
        const qint64 rowLast =
            std::min<qint64>(rows - 1, qint64(std::floor((rect.bottom() - itemsTop) / rowPitch())));
        for (qint64 r = rowFirst; r <= rowLast; ++r) {
            const qreal top = itemsTop + qreal(r) * rowPitch();
            // A rectangle lying wholly in the gap under a row still falls into that row's pitch,
            // so the row itself is checked.
            if (!overlaps(top, top + std::ceil(itemHeight), rect.top(), rect.bottom())) continue;
            const qint64 end = std::min(n, (r + 1) * columns_);
            for (qint64 j = r * columns_; j < end; ++j) {
                const QRectF f = *itemFrame({j, s});
                if (overlaps(f.left(), f.left() + w, rect.left(), rect.right())) out.push_back({j, s});
            }
        }
    }
    return out;
}

std::vector<SectionedLayout::Attributes>
SectionedLayout::layoutAttributesForElements(const QRectF& rect, qreal visibleMinY) const {
    std::vector<Attributes> out;
    std::vector<int> sections;
    for (const QVHIndexPath& p : itemsInRect(rect)) {
        out.push_back({Kind::item, p, *itemFrame(p), 0});
        // itemsInRect() goes section by section, so comparing with the last entry is enough to
        // avoid duplicates.
        if (sections.empty() || sections.back() != int(p.section)) sections.push_back(int(p.section));
    }
    // Headers whose band lies in the rectangle, and those of sections whose first rows have gone.
    if (headerHeight > 0 && !counts_.empty()) {
        const int first = std::max(0, sectionAt(std::max(rect.top(), starts_.front())));
        // This second pass also finds sections without items, whose headers the loop above cannot
        // reach.
        for (int s = first; s < numberOfSections() && starts_[size_t(s)] < rect.bottom(); ++s) {
            const QRectF band = *headerFrame(s);
            if (overlaps(band.top(), band.bottom(), rect.top(), rect.bottom()) &&
                std::find(sections.begin(), sections.end(), s) == sections.end())
                sections.push_back(s);
        }
        // The second pass may have appended sections out of order.
        std::sort(sections.begin(), sections.end());
        for (int s : sections)
            if (auto h = pinnedHeader(s, visibleMinY)) out.push_back(*h);
    }
    return out;
}

std::optional<QVHIndexPath> SectionedLayout::itemAt(const QPointF& point) const {
    const int s = sectionAt(point.y());
    if (s < 0 || rowPitch() <= 0) return std::nullopt;
    const qreal itemsTop = starts_[size_t(s)] + headerHeight + insetTop;
    if (point.y() < itemsTop) return std::nullopt;
    const qint64 row = qint64(std::floor((point.y() - itemsTop) / rowPitch()));
    const qreal pitch = tileWidth() + minimumInteritemSpacing;
    if (pitch <= 0) return std::nullopt;
    // Distance from the side where column 0 starts, whichever way the rows run.
    const qreal along = mirrored ? width_ - insetRight - point.x() : point.x() - insetLeft;
    if (along < 0) return std::nullopt;
    const qint64 column = qint64(std::floor(along / pitch));
    // Without this check a point beyond the last column would be taken for a tile in the next row.
    if (column >= columns_) return std::nullopt;
    // The index may lie past the end of a short last row; itemFrame() then returns nothing. Points
    // in the gaps are dropped by the frame test.
    const QVHIndexPath path{row * columns_ + column, s};
    const auto frame = itemFrame(path);
    // Half-open, so that a point on a border belongs to one tile only.
    if (!frame || point.x() < frame->left() || point.x() >= frame->right() || point.y() < frame->top() ||
        point.y() >= frame->bottom())
        return std::nullopt;
    return path;
}

QVHIndexPath SectionedLayout::indexPathForFlatIndex(qint64 index) const {
    if (index < 0 || index >= total_) return {};
    // Empty sections are skipped by taking the last one that starts at or before the index. With
    // counts 3, 0, 2 the starts are 0, 3, 3, and index 3 gives item 0 of section 2.
    const auto it = std::upper_bound(flatStarts_.begin(), flatStarts_.end() - 1, index);
    const auto s = qint64(it - flatStarts_.begin()) - 1;
    return {index - flatStarts_[size_t(s)], s};
}

qint64 SectionedLayout::flatIndex(const QVHIndexPath& path) const {
    // Used as the range check for both section and item; a path that names no tile gives -1.
    if (!itemFrame(path)) return -1;
    return flatStarts_[size_t(path.section)] + path.item;
}

} // namespace qv::dazu
