// Article segmentation of newspaper pages whose titles are heading panels (white type on a black
// ground): the page segmentation gives such a panel as a figure, and the figure that reads as text in
// large characters heads its article. Read with the full generated dictionary set.
#include "SegmentTestUtil.h"

#include "../LinesTestUtil.h"
#include "qv/pagegen/NewspaperPage.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace segment_test;
using namespace qv::pagegen;

namespace {

struct ArticleTitles : ::testing::Test {
    void SetUp() override {
        attach();
        if (!linestest::FullSet::ready)
            GTEST_SKIP() << "the full dictionary set (GLYPHREAD_FULL_DIC) is not there";
    }
};

TEST_F(ArticleTitles, HeadingPanelsHeadTheirArticles) {
    // A panel the page segmentation gives as a frame (the counters of white characters can line up as
    // black text inside a box ruled on all sides) is not read for a title: only figures are.
    int panels = 0, panelFigures = 0, figureTitles = 0, truth = 0, right = 0, framed = 0;
    for (int i = 0; i < 4; ++i) {
        PageLayout l;
        l.dpi = i % 2 ? 400 : 300;
        l.script = (i / 2) % 2 ? Script::Cjk : Script::Latin;
        l.widthPx = (l.dpi * 827 / 100 + 31) / 32 * 32;
        l.heightPx = l.dpi * 1169 / 100;
        l.marginInch = 0.5;
        l.seed = uint32_t(i + 41);
        std::string error;
        auto p = renderNewspaper(l, 2, 2, 2, &error, 2);
        ASSERT_TRUE(p) << error;
        VUMOOCR_DOMAIN* areas = nullptr;
        int32_t count = 0;
        VUMOOCR_ARTICLES articles{};
        ASSERT_EQ(vumo_ocr_segment_article(&areas, &count, &articles, wholeOf(p->page, p->dpi)), 0u) << i;
        for (const ArticleTruth& a : p->articles) {
            ++truth;
            const VUMOOCR_DOMAIN* title = bestArea(a.title, areas, count);
            const VUMOOCR_ARTICLE* found = articleTitled(articles, title);
            const bool ok = groupedWith(found, a.bodies, areas, count);
            right += ok;
            if (a.panel) {
                ++panels;
                const bool figure = title && title->kind == 2;
                panelFigures += figure;
                figureTitles += figure && ok;
                framed += title && title->kind == 3;
            }
            if (!ok || getenv("SHOW_AREAS")) {
                std::printf("  page %d: %s article at %d,%d %s (title area %s kind %d, article %s)\n", i,
                            a.panel ? "panel" : "text", a.title[0], a.title[1],
                            ok ? "grouped" : "not grouped", title ? "found" : "missing",
                            title ? title->kind : -1, found ? "found" : "missing");
                if (getenv("SHOW_AREAS"))
                    for (int32_t k = 0; k < count; ++k)
                        std::printf("    area %d kind %d %d,%d-%d,%d\n", k, areas[k].kind, areas[k].rect.left,
                                    areas[k].rect.top, areas[k].rect.right, areas[k].rect.bottom);
            }
        }
        vumo_ocr_segment_article_free(areas, &articles);
    }
    std::printf("heading panels: %d of %d given as figures, %d of those head their grouped article (%d given "
                "as frames); articles grouped %d/%d\n",
                panelFigures, panels, figureTitles, framed, right, truth);
    EXPECT_GE(panelFigures * 4, panels * 3);
    EXPECT_EQ(figureTitles, panelFigures);
    EXPECT_EQ(right, truth - framed);
}

} // namespace
