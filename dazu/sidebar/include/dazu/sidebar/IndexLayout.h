#pragma once
// The layout of the index lists: one column of rows in sections, each section a header and its
// rows, like a flow layout with fixed metrics; the header of each section with a visible row is
// pinned to the top of the visible area while its rows scroll, and leaves with its section's last
// row. Pure geometry in view coordinates (y grows downwards).

#include "dazu/common/UI/QVCollectionView.h"

#include <QRectF>

#include <optional>
#include <vector>

namespace qv::dazu {

class Layout {
public:
    enum class Kind { item, sectionHeader };
    struct Attributes {
        Kind kind = Kind::item;
        QVIndexPath indexPath;
        QRectF frame;
        int zIndex = 0;
    };

    // The metrics the index lists set.
    qreal itemHeight = 25;
    qreal headerHeight = 25;
    qreal sectionInsetTop = 8;
    qreal sectionInsetBottom = 8;
    qreal minimumLineSpacing = 8;
    qreal minimumInteritemSpacing = 0;

    // The item width follows the view's width.
    void prepare(qreal boundsWidth, std::vector<int> sectionCounts);
    // Sets the item width to the new width; always answers yes.
    bool shouldInvalidateLayout(const QRectF& newBounds);

    qreal itemWidth() const { return width_; }
    int numberOfSections() const { return int(counts_.size()); }
    int numberOfItems(int section) const;
    qreal contentHeight() const;

    // The flow layout's own frames.
    std::optional<Attributes> baseItemAttributes(QVIndexPath path) const;
    std::optional<Attributes> baseHeaderAttributes(int section) const;
    std::vector<Attributes> baseAttributesInRect(const QRectF& rect) const;

    // The pinned header of a section for the visible rectangle; none outside the sections.
    std::optional<Attributes> layoutAttributesForSupplementaryView(Kind kind, QVIndexPath path,
                                                                   const QRectF& visibleRect) const;
    // The items in `rect` and the pinned header of every section with an item there.
    std::vector<Attributes> layoutAttributesForElements(const QRectF& rect, const QRectF& visibleRect) const;

    // The pinned header's y: where the flow put it until its section reaches the top of the visible
    // area, then at the top, until its bottom meets its section's bottom inset.
    static qreal pinnedHeaderY(qreal visibleMinY, qreal firstItemMinY, qreal lastItemMaxY, qreal headerHeight,
                               qreal insetTop, qreal insetBottom);

    // The section whose span (header to bottom inset) holds y: binary search over the section
    // starts; -1 above the first or without sections.
    int sectionAt(qreal y) const;

private:
    qreal sectionStart(int section) const { return starts_[size_t(section)]; }
    qreal width_ = 0;
    std::vector<int> counts_;
    std::vector<qreal> starts_; // y of each section's header, and the content end last
};

} // namespace qv::dazu
