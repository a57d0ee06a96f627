// The geometry of the summary list and the thumbnail grid as tables, the picture frame and the
// image resize; no widgets.
#include "dazu/contentlist/QVHFileListThumbnailImageView.h"
#include "dazu/contentlist/SectionedLayout.h"

#include <QImage>

#include <gtest/gtest.h>

#include <random>

namespace qv::dazu {
namespace {

using Kind = SectionedLayout::Kind;

// The counts are items per section. The layout comes back already prepared, so a test can ask it
// for frames right away.
SectionedLayout summaryOf(std::vector<qint64> counts, bool grouped = true, qreal width = 600) {
    SectionedLayout l = SectionedLayout::summary(grouped);
    l.prepare(width, std::move(counts));
    return l;
}

// With the default value of 100 a tile measures 120 by 161 points. The layout is grouped, so each
// section starts with a 25 point header.
SectionedLayout gridOf(std::vector<qint64> counts, qreal width, bool arabic = false, double value = 100) {
    SectionedLayout l = SectionedLayout::thumbnail(value, true, arabic);
    l.prepare(width, std::move(counts));
    return l;
}

// Paths are written item first, then section: {2, 1} is the third row of section 1. Its top is 225
// for section 0, 25 for the second header and 2 · 100 for the rows above it, which makes 450.
TEST(SectionedLayout, SummaryRowsUnderHeaderBandsAndNoneByTitle) {
    const SectionedLayout l = summaryOf({2, 3});
    struct Row {
        QVHIndexPath path;
        QRectF frame;
    };
    // Section 1 starts at 25 + 2 · 100.
    for (const Row& r : {Row{{0, 0}, {0, 25, 600, 100}}, Row{{1, 0}, {0, 125, 600, 100}},
                         Row{{0, 1}, {0, 250, 600, 100}}, Row{{2, 1}, {0, 450, 600, 100}}})
        EXPECT_EQ(l.itemFrame(r.path), r.frame) << r.path.section << "," << r.path.item;
    EXPECT_EQ(l.headerFrame(1), QRectF(0, 225, 600, 25));
    // Two headers of 25 and five rows of 100.
    EXPECT_EQ(l.contentHeight(), 550);
    // Section 0 holds items 0 and 1, so item 2 is one past its end and yields no frame, not the
    // first row of the next section.
    EXPECT_FALSE(l.itemFrame({2, 0}));

    // Without grouping no height is set aside for headers: section 1 starts right below the two
    // rows of section 0, at 200.
    const SectionedLayout byTitle = summaryOf({2, 3}, false);
    EXPECT_EQ(byTitle.itemFrame({0, 0}), QRectF(0, 0, 600, 100));
    EXPECT_EQ(byTitle.itemFrame({0, 1}), QRectF(0, 200, 600, 100));
    EXPECT_FALSE(byTitle.headerFrame(0));
    for (const auto& a : byTitle.layoutAttributesForElements(QRectF(0, 0, 600, 500), 0))
        EXPECT_EQ(a.kind, Kind::item);

    // A resize changes every row's width in the same pass; the height stays.
    SectionedLayout wider = l;
    wider.prepare(800, {2, 3});
    EXPECT_EQ(wider.itemFrame({2, 1}), QRectF(0, 450, 800, 100));
}

TEST(SectionedLayout, PinnedHeadersFollowTheFormulaAndNeverOverlap) {
    // The arguments are the visible top, the top of the first item, the end of the section, the
    // header height and the two insets. The header follows the visible top, but stays between its
    // natural place and the section's end less its own height: at 210 it is held at 225 - 25 =
    // 200.
    EXPECT_EQ(SectionedLayout::pinnedHeaderY(0, 25, 225, 25, 0, 0), 0);     // natural place
    EXPECT_EQ(SectionedLayout::pinnedHeaderY(120, 25, 225, 25, 0, 0), 120); // pinned at the top
    EXPECT_EQ(SectionedLayout::pinnedHeaderY(210, 25, 225, 25, 0, 0), 200); // pushed up by its end
    EXPECT_EQ(SectionedLayout::pinnedHeaderY(100, 33, 400, 25, 4, 4), 100);
    // The natural place leaves room for the header and the upper inset above the first item: 33 -
    // 25 - 4 = 4.
    EXPECT_EQ(SectionedLayout::pinnedHeaderY(0, 33, 400, 25, 4, 4), 4);

    // Every scroll position: at most one header at the top, none overlapping another.
    const SectionedLayout l = summaryOf({2, 0, 3, 1});
    // The step of 7 has no common factor with 25 or 100, so the visible top falls at many
    // different offsets inside headers and rows.
    for (qreal v = 0; v < l.contentHeight(); v += 7) {
        std::vector<QRectF> bands;
        for (const auto& a : l.layoutAttributesForElements(QRectF(0, v, 600, 300), v))
            if (a.kind == Kind::sectionHeader) {
                EXPECT_EQ(a.zIndex, 10);
                bands.push_back(a.frame);
            }
        // Neighbours in the returned order are compared, which relies on headers being listed from
        // top to bottom. Touching is allowed, as a header being pushed up rests on the next one.
        for (size_t i = 1; i < bands.size(); ++i)
            EXPECT_GE(bands[i].top(), bands[i - 1].bottom()) << "at " << v;
    }
    // Scrolled into section 0: its header sits at the top while its rows pass under it.
    const auto pinned = l.pinnedHeader(0, 150);
    ASSERT_TRUE(pinned);
    EXPECT_EQ(pinned->frame, QRectF(0, 150, 600, 25));
    // The rectangle runs from 150 to 210 and misses the header's natural place at 0 to 25. The
    // layout has to add the pinned header by itself, not by looking for what lies in the
    // rectangle.
    const auto elements = l.layoutAttributesForElements(QRectF(0, 150, 600, 60), 150);
    EXPECT_TRUE(std::any_of(elements.begin(), elements.end(), [](const auto& a) {
        return a.kind == Kind::sectionHeader && a.indexPath.section == 0 && a.frame.top() == 150;
    }));
    // The empty section 1 keeps its header at its natural place, whatever the scroll.
    for (qreal v : {0.0, 225.0, 240.0})
        EXPECT_EQ(l.pinnedHeader(1, v)->frame.top(), 225) << v;
}

TEST(SectionedLayout, ThumbnailGridLeftToRightArabicAndNarrow) {
    struct Case {
        qreal width;
        bool arabic;
        std::vector<qreal> xs;
    };
    // Tiles advance by 120 + 4 from a margin of 4, so four fill 500 exactly: 4 + 4 · 124. Arabic
    // counts from the right edge, 500 - 4 - 120 = 376. At a width of 100 one column remains, and
    // its Arabic place is 100 - 4 - 120 = -24, partly outside the view.
    for (const Case& c : {Case{500, false, {4, 128, 252, 376}}, Case{500, true, {376, 252, 128, 4}},
                          Case{100, false, {4}}, Case{100, true, {-24}}}) {
        const SectionedLayout l = gridOf({4}, c.width, c.arabic);
        EXPECT_EQ(l.columns(), qint64(c.xs.size())) << c.width;
        for (size_t j = 0; j < c.xs.size(); ++j) {
            const QRectF f = *l.itemFrame({qint64(j), 0});
            EXPECT_EQ(f.x(), c.xs[j]) << c.width << " " << c.arabic << " " << j;
            EXPECT_EQ(f.size(), QSizeF(120, 161));
        }
    }
    // One tile per row when narrower than a tile and 8: row y follows the pitch.
    const SectionedLayout narrow = gridOf({3}, 100);
    EXPECT_EQ(narrow.itemFrame({2, 0})->y(), 25 + 4 + 2 * 165);
    // 46 more points of scroll room below the grid: 2 rows of 4 tiles, then 1.
    const SectionedLayout l = gridOf({5, 1}, 500);
    // Header, upper margin, two rows with a gap of 4 between them, lower margin: 359 in all. The
    // scroll room of 46 is added once, after the last section.
    const qreal first = 25 + 4 + 2 * 161 + 4 + 4;
    EXPECT_EQ(l.sectionTop(1), first);
    EXPECT_EQ(l.contentHeight(), first + 25 + 4 + 161 + 4 + 46);
}

TEST(SectionedLayout, SizeValueGivesCeilingFrames) {
    // These sizes fit 1.2 times the value, rounded up, with 41 more for the height: 93.5 gives
    // 112.2, hence 113 wide and 154 high.
    EXPECT_EQ(SectionedLayout::thumbnailItemSize(93.5), QSizeF(113, 154));
    EXPECT_EQ(SectionedLayout::thumbnailItemSize(70), QSizeF(84, 125));
    EXPECT_EQ(SectionedLayout::thumbnailItemSize(150), QSizeF(180, 221));
    SectionedLayout l = SectionedLayout::thumbnail(93.5, true, false);
    const QSizeF s = SectionedLayout::thumbnailItemSize(93.5);
    // The tile size must be in place before prepare lays out the sections. The second tile then
    // starts at 4 + 113 + 4.
    l.itemWidth = s.width();
    l.itemHeight = s.height();
    l.prepare(500, {6});
    EXPECT_EQ(l.itemFrame({1, 0}), QRectF(4 + 117, 29, 113, 154));
}

// The binary-searched visible range against a scan of every tile.
TEST(SectionedLayout, VisibleRangeAndHitTestMatchALinearScan) {
    // A fixed seed gives the same rounds on each run, so a failing round number can be reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        std::vector<qint64> counts;
        // One to six sections of 0 to 12 items, so empty sections turn up among the filled ones.
        for (int s = 0, n = 1 + int(random() % 6); s < n; ++s)
            counts.push_back(qint64(random() % 13));
        // Odd rounds test the grid, every second one of them in Arabic. Even rounds test the
        // summary, ungrouped when the round divides by 3.
        const bool grid = round % 2;
        const qreal width = 90 + random() % 700;
        const SectionedLayout l =
            grid ? gridOf(counts, width, round % 4 == 1) : summaryOf(counts, round % 3, width);
        const QRectF rect(0, qreal(random() % 900), width, 50 + random() % 400);
        std::vector<QVHIndexPath> expected;
        for (int s = 0; s < l.numberOfSections(); ++s)
            for (qint64 j = 0; j < l.numberOfItems(s); ++j)
                if (l.itemFrame({j, s})->intersects(rect)) expected.push_back({j, s});
        EXPECT_EQ(l.itemsInRect(rect), expected) << "round " << round;
        for (int probe = 0; probe < 20; ++probe) {
            // The added 1 keeps the divisor above zero when all sections are empty and there are
            // no headers.
            const QPointF p(random() % int(width), random() % int(l.contentHeight() + 1));
            // The left and top edges belong to a tile, the right and bottom ones do not. A point
            // on the line between two rows therefore hits the lower one.
            std::optional<QVHIndexPath> hit;
            for (int s = 0; s < l.numberOfSections() && !hit; ++s)
                for (qint64 j = 0; j < l.numberOfItems(s); ++j)
                    if (const QRectF f = *l.itemFrame({j, s});
                        p.x() >= f.left() && p.x() < f.right() && p.y() >= f.top() && p.y() < f.bottom())
                        hit = QVHIndexPath{j, s};
            EXPECT_EQ(l.itemAt(p), hit) << "round " << round << " at " << p.x() << "," << p.y();
        }
        for (qint64 i = 0; i < l.totalItems(); ++i)
            EXPECT_EQ(l.flatIndex(l.indexPathForFlatIndex(i)), i);
    }
}

TEST(ThumbnailImageView, FrameAroundTheCoveredPartOfRealThumbnailsOnly) {
    using V = QVHFileListThumbnailImageView;
    // A 600 by 800 picture fits the box at 75 by 100, leaving 12.5 at either side. The direction
    // that fills the box is inset by half a point at both ends, the one with margins is not.
    EXPECT_EQ(V::frameRect({100, 100}, {600, 800}, false), QRectF(12.5, 0.5, 75, 99));
    EXPECT_EQ(V::frameRect({100, 100}, {800, 600}, false), QRectF(0.5, 12.5, 99, 75));
    EXPECT_EQ(V::frameRect({100, 100}, {500, 500}, false), QRectF(0.5, 0.5, 99, 99));
    // Under half a point of margin: the whole box.
    EXPECT_EQ(V::frameRect({100, 100}, {1000, 1001}, false), QRectF(0.5, 0.5, 99, 99));
    EXPECT_FALSE(V::frameRect({100, 100}, {600, 800}, true));
    // A picture without height has no proportions to fit, so there is no frame.
    EXPECT_FALSE(V::frameRect({100, 100}, {600, 0}, false));
    EXPECT_FALSE(V::frameRect({100, 100}, {0, 0}, false));
}

TEST(ThumbnailImageView, ResizedToCoversTheBox) {
    // The larger of the two ratios decides, so the shorter side fills the box and the other may
    // stick out. Here it is 16 / 16 and the size stays; for 100 by 200 into 80 it is 80 / 100,
    // giving 80 by 160.
    EXPECT_EQ(resizedTo(QImage(32, 16, QImage::Format_RGB32), 16, 16).size(), QSize(32, 16));
    EXPECT_EQ(resizedTo(QImage(100, 200, QImage::Format_RGB32), 80, 80).size(), QSize(80, 160));
    EXPECT_TRUE(resizedTo(QImage(), 16, 16).isNull());
}

} // namespace
} // namespace qv::dazu
