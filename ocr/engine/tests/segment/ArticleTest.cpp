// Article segmentation: separators, neighbour links and their cuts on hand-made areas, and the
// articles of generated newspaper pages against their truth.
#include "SegmentTestUtil.h"

#include "api/segment/Article.h"
#include "qv/pagegen/ColumnPage.h"
#include "qv/pagegen/NewspaperPage.h"

#include <cstdio>
#include <string>

using namespace segment_test;
using namespace glyphread::article;
using namespace qv::pagegen;

namespace {

Area text(int l, int t, int r, int b, uint16_t kind = 0) {
    return Area{kind, VUMOOCR_AREA{uint16_t(l), uint16_t(t), uint16_t(r), uint16_t(b)}, 0};
}

const Link* linkTo(const Neighbours& n, int side, int index) {
    for (const Link& l : n.side[side])
        if (l.index == index) return &l;
    return nullptr;
}

TEST(ArticleSteps, Separators) {
    struct Case {
        Area area;
        uint16_t kind;
    };
    const Case cases[] = {
        {text(0, 0, 399, 9), kHorizontalSeparator}, // 40 : 1
        {text(0, 0, 9, 399), kVerticalSeparator},
        {text(0, 0, 199, 9), 0},    // exactly 20 : 1
        {text(0, 0, 399, 9, 2), 2}, // only text areas become separators
    };
    for (const Case& c : cases) {
        std::vector<Area> a{c.area};
        markSeparators(a);
        EXPECT_EQ(a[0].kind, c.kind) << c.area.rect.right << "x" << c.area.rect.bottom;
    }
}

// Distances of exactly 10 x cs are cut, one less stays; a single shared column makes no neighbour.
TEST(ArticleSteps, LinksAndCuts) {
    const int cs = 10;
    struct Case {
        const char* name;
        Area below;
        bool linked;
        bool cut;
    };
    const Case cases[] = {
        {"gap of 10 cs", text(0, 149, 100, 200), true, true},
        {"gap of 10 cs - 1", text(0, 148, 100, 200), true, false},
        {"one shared column", text(100, 60, 200, 100), false, false},
        {"two shared columns", text(99, 60, 200, 100), true, false},
    };
    for (const Case& c : cases) {
        std::vector<Area> areas{text(0, 0, 100, 50), c.below};
        std::vector<Neighbours> links = make_multi_connect_domain(areas);
        cut_multi_connect_domain(areas, links, cs);
        const Link* down = linkTo(links[0], kDown, 1);
        const Link* up = linkTo(links[1], kUp, 0);
        EXPECT_EQ(down != nullptr, c.linked) << c.name;
        EXPECT_EQ(up != nullptr, c.linked) << c.name;
        if (down) EXPECT_EQ(down->cut, c.cut ? -1 : 0) << c.name;
    }
}

// Titles claim what they reach through left, down and right links; a horizontal rule cuts the way
// down, and the text left of the first vertical rule to a title's right joins its article.
TEST(ArticleSteps, TitlesClaimTheirAreas) {
    const int cs = 20;
    std::vector<Area> areas{
        text(0, 0, 390, 60, kTitle),                  // 0: title of the left article
        text(0, 80, 190, 600),                        // 1: its first column
        text(200, 80, 390, 600),                      // 2: its second column, only right of 1
        text(400, 0, 405, 600, kVerticalSeparator),   // 3: rule between the articles
        text(415, 0, 800, 60, kTitle),                // 4: title of the right article
        text(415, 80, 800, 600),                      // 5: its column
        text(0, 620, 800, 625, kHorizontalSeparator), // 6: rule below both
        text(0, 640, 800, 900),                       // 7: text below the rule
    };
    std::vector<Neighbours> links = make_multi_connect_domain(areas);
    cut_multi_connect_domain(areas, links, cs);
    labelArticles(areas, links);
    EXPECT_EQ(areas[1].label, 0u);
    EXPECT_EQ(areas[2].label, 0u);
    EXPECT_EQ(areas[5].label, 4u);
    EXPECT_EQ(areas[7].label, 7u) << "the rule below ends both articles";
    EXPECT_EQ(areas[3].label, 3u) << "separators belong to no article";
}

// The rule of a vertical separator: a column that no uncut link joins to the title is still taken
// because it stands left of the first vertical rule to the title's right.
TEST(ArticleSteps, TextLeftOfTheRuleJoinsTheTitle) {
    const int cs = 10;
    std::vector<Area> areas{
        text(0, 0, 100, 40, kTitle),                // 0: title
        text(300, 0, 305, 500, kVerticalSeparator), // 1: rule, right neighbour of 0 and 2
        text(150, 300, 290, 500),                   // 2: text far below, left of the rule
    };
    std::vector<Neighbours> links = make_multi_connect_domain(areas);
    cut_multi_connect_domain(areas, links, cs);
    labelArticles(areas, links);
    EXPECT_EQ(areas[2].label, 0u);
}

struct Articles : ::testing::Test {
    void SetUp() override { attach(); }
};

TEST_F(Articles, PagesWithoutAreasOrTitles) {
    BitCanvas blank(640, 480);
    VUMOOCR_DOMAIN* areas = nullptr;
    int32_t count = -1;
    VUMOOCR_ARTICLES articles{};
    EXPECT_EQ(vumo_ocr_segment_article(&areas, &count, &articles, wholeOf(blank, 300)), 0u);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(articles.count, 0);
    vumo_ocr_segment_article_free(areas, &articles);

    PageLayout l;
    l.dpi = 300;
    l.widthPx = 2480;
    l.heightPx = 1800;
    l.marginInch = 0.5;
    std::string error;
    auto p = renderColumns(l, 2, 100, &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(vumo_ocr_segment_article(&areas, &count, &articles, wholeOf(p->page, p->dpi)), 0u);
    EXPECT_GE(count, 2);
    EXPECT_EQ(articles.count, 0) << "running text in one size has no title";
    vumo_ocr_segment_article_free(areas, &articles);
    EXPECT_EQ(articles.articles, nullptr);
}

// 20 newspaper pages: an article is right when the article whose title matches its title holds every
// text area made of its columns (a column the page segmentation broke in two counts when the article
// holds both pieces).
TEST_F(Articles, GeneratedNewspaperPages) {
    int truth = 0, right = 0, separated = 0, separatedRight = 0;
    for (int i = 0; i < 20; ++i) {
        PageLayout l;
        l.dpi = i % 2 ? 400 : 300;
        l.script = (i / 2) % 2 ? Script::Cjk : Script::Latin;
        l.widthPx = (l.dpi * 827 / 100 + 31) / 32 * 32;
        l.heightPx = l.dpi * 1169 / 100;
        l.marginInch = 0.5;
        l.seed = uint32_t(i + 1);
        std::string error;
        auto p = renderNewspaper(l, 2 + (i / 4) % 2, 2, 2, &error);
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
            right += ok ? 1 : 0;
            separated += title ? 1 : 0;
            separatedRight += title && ok ? 1 : 0;
            if (!ok) {
                std::printf("  page %d: article at %d,%d not grouped (title area %s, article %s)\n", i,
                            a.title[0], a.title[1], title ? "found" : "missing", found ? "found" : "missing");
                if (getenv("SHOW_AREAS"))
                    for (int32_t k = 0; k < count; ++k)
                        std::printf("    area %d kind %d dir %d %d,%d-%d,%d\n", k, areas[k].kind,
                                    areas[k].orientation, areas[k].rect.left, areas[k].rect.top,
                                    areas[k].rect.right, areas[k].rect.bottom);
            }
        }
        vumo_ocr_segment_article_free(areas, &articles);
    }
    std::printf("vumo_ocr_segment_article: 20 pages, articles grouped %d/%d (%.1f %%); of those whose title "
                "the page segmentation gives as an area of its own %d/%d (%.1f %%)\n",
                right, truth, 100.0 * right / std::max(truth, 1), separatedRight, separated,
                100.0 * separatedRight / std::max(separated, 1));
    // Where the page segmentation joins a title with its neighbours across a rule, no article can
    // be formed; those pages are counted apart.
    EXPECT_GE(separatedRight * 100, separated * 90);
    EXPECT_GE(separated * 100, truth * 75);
}

} // namespace
