// The line-based page segmentation (modes 0, 1 and 2 of the page entry) on generated column pages:
// text blocks against the columns' truth, the orientation rule, and pages with nothing on them.
#include "SegmentTestUtil.h"

#include "qv/pagegen/ColumnPage.h"
#include "regions/ryouiki/DocSegment.h"

#include <string>

using namespace segment_test;
using namespace qv::pagegen;

namespace {

struct LineSegment : ::testing::Test {
    void SetUp() override { attach(); }
};

VUMOOCR_IMAGE wholeOf(BitCanvas& c, int dpi) {
    VUMOOCR_IMAGE im{};
    im.resolution = uint16_t(dpi);
    im.rowBytes = uint16_t(c.rowBytes);
    im.rows = uint16_t(c.height);
    im.bits = c.bits.data();
    im.area = VUMOOCR_AREA{0, 0, uint16_t(c.rowBytes * 8 - 1), uint16_t(c.height - 1)};
    return im;
}

// Horizontal pages in mode 0 and in mode 2 (the orientation decided), vertical ones in mode 1 and 2:
// every column block is one text area, and no text area crosses the gutter between two columns.
TEST_F(LineSegment, TextBlocksOfGeneratedPages) {
    int blocks = 0, found = 0, crossing = 0, pages = 0;
    for (int i = 0; i < 12; ++i) {
        PageLayout l;
        l.dpi = i % 2 ? 400 : 300;
        const int kind = (i / 2) % 3;
        l.script = kind == 0 ? Script::Latin : Script::Cjk;
        l.vertical = kind == 2;
        l.widthPx = (l.dpi * 827 / 100 + 31) / 32 * 32;
        l.heightPx = l.dpi * 600 / 100;
        l.marginInch = 0.5;
        l.seed = uint32_t(i + 101);
        const int columns = 1 + (i / 6) % 2;
        std::string error;
        auto p = renderColumns(l, columns, l.dpi / 3, &error);
        ASSERT_TRUE(p) << error;
        for (const uint8_t mode : {uint8_t(l.vertical ? 1 : 0), uint8_t(2)}) {
            ++pages;
            VUMOOCR_RESULT_SIZE size{};
            ASSERT_EQ(vumo_ocr_segment(mode, &size, wholeOf(p->page, p->dpi)), 0u)
                << i << " mode " << int(mode);
            const auto areas = fetchDomains(size.domainCount);
            for (const ColumnBlock& b : p->blocks) {
                ++blocks;
                double best = 0;
                for (const VUMOOCR_DOMAIN& d : areas)
                    if (d.kind == 0) best = std::max(best, iou(b.box, d.rect));
                found += best >= 0.8;
                if (best < 0.8)
                    std::printf("  page %d mode %d: block missed, best IoU %.2f\n", i, mode, best);
            }
            // A text area overlapping two column blocks crosses their gutter.
            for (const VUMOOCR_DOMAIN& d : areas) {
                if (d.kind != 0) continue;
                int touched = 0;
                for (const ColumnBlock& b : p->blocks)
                    touched += iou(b.box, d.rect) > 0;
                crossing += touched > 1;
            }
        }
    }
    std::printf("line-based segmentation: %d pages, block recall %d/%d (%.1f %%), %d crossing\n", pages,
                found, blocks, 100.0 * found / std::max(blocks, 1), crossing);
    EXPECT_GE(found * 100, blocks * 95);
    EXPECT_EQ(crossing, 0);
}

// Components of at most 3 x 3 pixels are specks: nothing found, and no region array is left.
TEST_F(LineSegment, OnlySpecks) {
    std::vector<LB> labels(40);
    for (size_t i = 0; i < labels.size(); ++i) {
        labels[i].xs = uint16_t(i * 6);
        labels[i].ys = 10;
        labels[i].xe = uint16_t(i * 6 + 2);
        labels[i].ye = uint16_t(10 + i % 3);
    }
    std::vector<uint8_t> bits(256 / 8 * 64, 0);
    RyouikiList list{};
    uint16_t frequent = 77;
    EXPECT_EQ(doc_segment_org(bits.data(), 256, 64, 0, &list, labels.data(), uint16_t(labels.size()), 300,
                              &frequent),
              8);
    EXPECT_EQ(list.records, nullptr);
    EXPECT_EQ(frequent, 77) << "not written before the preparation succeeded";
}

} // namespace
