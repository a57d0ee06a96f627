/*
 * Works out where the headers and rows of a sectioned list stand, and keeps a section's header in
 * view while its rows scroll. prepare has to run first: it turns the row counts into a table of
 * section starts, and the base lookups derive frames from that table on demand. The two
 * layoutAttributes methods build on those lookups and move headers to their pinned places.
 */
#include "dazu/sidebar/IndexLayout.h"

#include <algorithm>

namespace qv::dazu {

// A negative count is taken as zero, and a section without items still takes its header and both
// insets. With header 20, insets 4 and 6, items 30 and spacing 2, counts {2, 0} give starts {0,
// 92, 122}.
void Layout::prepare(qreal boundsWidth, std::vector<int> sectionCounts) {
    width_ = boundsWidth;
    counts_ = std::move(sectionCounts);
    starts_.assign(counts_.size() + 1, 0);
    qreal y = 0;
    for (size_t s = 0; s < counts_.size(); ++s) {
        starts_[s] = y;
        const int n = std::max(0, counts_[s]);
        y += headerHeight + sectionInsetTop + sectionInsetBottom;
        if (n > 0) y += n * itemHeight + (n - 1) * minimumLineSpacing;
    }
    starts_.back() = y;
}

bool Layout::shouldInvalidateLayout(const QRectF& newBounds) {
    width_ = newBounds.width();
    return true;
}

int Layout::numberOfItems(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return std::max(0, counts_[size_t(section)]);
}

qreal Layout::contentHeight() const {
    return starts_.empty() ? 0 : starts_.back();
}

std::optional<Layout::Attributes> Layout::baseItemAttributes(QVIndexPath path) const {
    if (path.item < 0 || path.item >= numberOfItems(path.section)) return std::nullopt;
    const qreal y = sectionStart(path.section) + headerHeight + sectionInsetTop +
                    path.item * (itemHeight + minimumLineSpacing);
    return Attributes{Kind::item, path, QRectF(0, y, width_, itemHeight), 0};
}

std::optional<Layout::Attributes> Layout::baseHeaderAttributes(int section) const {
    if (section < 0 || section >= numberOfSections()) return std::nullopt;
    return Attributes{
        Kind::sectionHeader, {section, 0}, QRectF(0, sectionStart(section), width_, headerHeight), 0};
}

// A y past the end belongs to the last section, since the closing entry is left out of the search.
// With starts {0, 92, 122}, y 92 and y 500 both give section 1.
int Layout::sectionAt(qreal y) const {
    if (counts_.empty() || y < 0) return -1;
    // The last start at or above y.
    const auto it = std::upper_bound(starts_.begin(), starts_.end() - 1, y);
    return int(it - starts_.begin()) - 1;
}

std::vector<Layout::Attributes> Layout::baseAttributesInRect(const QRectF& rect) const {
    std::vector<Attributes> out;
    if (counts_.empty() || rect.isEmpty()) return out;
    const int first = std::max(0, sectionAt(rect.top()));
    for (int s = first; s < numberOfSections() && sectionStart(s) < rect.bottom(); ++s) {
        if (auto h = baseHeaderAttributes(s); h && h->frame.intersects(rect)) out.push_back(*h);
        const int n = numberOfItems(s);
        if (n == 0) continue;
        const qreal top = sectionStart(s) + headerHeight + sectionInsetTop;
        const qreal pitch = itemHeight + minimumLineSpacing;
        // Goes straight to the row at the top edge: 65 below top with a pitch of 32 gives row 2.
        // The clamp covers a rect that starts above the first row or below the last.
        const int from = std::clamp(int((rect.top() - top) / pitch), 0, n - 1);
        for (int i = from; i < n; ++i) {
            const auto a = baseItemAttributes({s, i});
            if (a->frame.top() >= rect.bottom()) break;
            if (a->frame.intersects(rect)) out.push_back(*a);
        }
    }
    return out;
}

qreal Layout::pinnedHeaderY(qreal visibleMinY, qreal firstItemMinY, qreal lastItemMaxY, qreal headerHeight,
                            qreal insetTop, qreal insetBottom) {
    // The header follows the visible top but stays at or below its natural place; the min comes
    // last so that the section's end pushes it out. With no insets, header 20, first row at 50 and
    // last row ending at 200, a visible top of 0, 100 or 190 gives 30, 100 or 180.
    const qreal y = std::max(visibleMinY, firstItemMinY - headerHeight - insetTop);
    return std::min(y, lastItemMaxY + insetBottom - headerHeight);
}

std::optional<Layout::Attributes>
Layout::layoutAttributesForSupplementaryView(Kind kind, QVIndexPath path, const QRectF& visibleRect) const {
    const auto base = baseHeaderAttributes(path.section);
    if (!base) return std::nullopt;
    if (kind != Kind::sectionHeader) return base;
    const int n = numberOfItems(path.section);
    QRectF first, last;
    if (n < 1) {
        // With these empty rects the natural place comes out as the header's own y, and the header
        // can slide only by the two insets.
        first = last = QRectF(0, base->frame.bottom() + sectionInsetTop, 0, 0);
    } else {
        const auto a = baseItemAttributes({path.section, 0});
        const auto b = baseItemAttributes({path.section, n <= 1 ? 0 : n - 1});
        if (a && b) {
            first = a->frame;
            last = b->frame;
        }
    }
    const qreal h = base->frame.height();
    const qreal y =
        pinnedHeaderY(visibleRect.top(), first.top(), last.bottom(), h, sectionInsetTop, sectionInsetBottom);
    Attributes pinned = *base;
    pinned.frame = QRectF(base->frame.x(), y, base->frame.width(), h);
    // Puts the pinned header above the rows, which carry zIndex 0.
    pinned.zIndex = 10;
    return pinned;
}

std::vector<Layout::Attributes> Layout::layoutAttributesForElements(const QRectF& rect,
                                                                    const QRectF& visibleRect) const {
    std::vector<Attributes> answer = baseAttributesInRect(rect);
    // Sections with rows in rect whose header lies outside it. Such a header may be pinned into
    // view, so it has to be added before the pinning pass.
    std::vector<int> missing;
    for (const Attributes& a : answer) {
        if (a.kind == Kind::item &&
            std::find(missing.begin(), missing.end(), a.indexPath.section) == missing.end())
            missing.push_back(a.indexPath.section);
    }
    for (const Attributes& a : answer) {
        if (a.kind == Kind::sectionHeader) std::erase(missing, a.indexPath.section);
    }
    for (int s : missing) {
        if (auto h = baseHeaderAttributes(s)) answer.push_back(*h);
    }
    for (Attributes& a : answer) {
        if (a.kind != Kind::sectionHeader) continue;
        if (auto pinned = layoutAttributesForSupplementaryView(Kind::sectionHeader, a.indexPath, visibleRect))
            a = *pinned;
    }
    return answer;
}

} // namespace qv::dazu
