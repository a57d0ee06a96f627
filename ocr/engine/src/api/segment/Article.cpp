/*
 * Groups the areas found on a page image into articles, each headed by a title. The page's labels
 * first give a typical character size, the yardstick for the later thresholds; the segmenter's
 * areas are then fetched and some are re-marked as separators or titles. Nearest neighbours are
 * linked on four sides, links that are too long or cross a separator are cut, and every title
 * still heading its own label spreads that label along what remains. The areas, their links and
 * the returned domain list share one index order, so none may be reordered alone. The article
 * lists hold pointers into the domain list, so both must live and be freed together.
 */
#include "api/segment/Article.h"

#include "api/Engine.h"
#include "api/Results.h"
#include "api/ThreadData.h"
#include "api/segment/DocDirection.h"
#include "api/segment/PageSegment.h"
#include "glyphread/Label.h"
#include "glyphread/Memory.h"
#include "lineexe/SizeHisto.h"

#include <algorithm>
#include <cstring>

namespace glyphread::article {

namespace {

bool isSeparator(const Area& a) {
    return a.kind == kHorizontalSeparator || a.kind == kVerticalSeparator;
}

// Whether b lies wholly on side s of a.
bool onSide(const Area& a, const Area& b, int s) {
    // Edges that merely touch count as being on the side. A diagonal neighbour can be on two sides
    // at once, for example both below and to the right.
    switch (s) {
    case kUp:
        return b.rect.bottom <= a.rect.top;
    case kDown:
        return b.rect.top >= a.rect.bottom;
    case kLeft:
        return b.rect.right <= a.rect.left;
    default:
        return b.rect.left >= a.rect.right;
    }
}

// Whether b is nearer to a than c on side s.
bool nearer(const Area& b, const Area& c, int s) {
    // The comparisons are strict, so on a tie the area that already holds the place, the one with
    // the lower index, keeps it.
    switch (s) {
    case kUp:
        return b.rect.bottom > c.rect.bottom;
    case kDown:
        return b.rect.bottom < c.rect.bottom;
    case kLeft:
        return b.rect.right > c.rect.right;
    default:
        return b.rect.right < c.rect.right;
    }
}

// Expects b to lie on side s of a, as onSide tests it. Touching edges then give 1, the smallest
// result; with a.top 100 and b.bottom 90 the distance up is 11.
int32_t distanceOf(const Area& a, const Area& b, int s) {
    switch (s) {
    case kUp:
        return int32_t(a.rect.top) - b.rect.bottom + 1;
    case kDown:
        return int32_t(b.rect.top) - a.rect.bottom + 1;
    case kLeft:
        return int32_t(a.rect.left) - b.rect.right + 1;
    default:
        return int32_t(b.rect.left) - a.rect.right + 1;
    }
}

// Strict on both ends: areas that only share an edge row do not overlap.
bool overlapsVertically(const VUMOOCR_AREA& a, const VUMOOCR_AREA& s) {
    return a.top < s.bottom && s.top < a.bottom;
}

bool overlapsHorizontally(const VUMOOCR_AREA& a, const VUMOOCR_AREA& s) {
    return a.left < s.right && s.left < a.right;
}

// Depth first through the side links (cut or not) to the first vertical separator within reach.
int32_t findSeparator(const std::vector<Area>& areas, const std::vector<Neighbours>& links, int32_t from,
                      int32_t origin, int side, int32_t limit, std::vector<uint8_t>& seen) {
    for (const Link& l : links[size_t(from)].side[side]) {
        const Area& n = areas[size_t(l.index)];
        // A horizontal separator is neither a result nor a way through.
        if (n.kind == kHorizontalSeparator) continue;
        // Reach is measured from the origin, not from the area reached so far, so a chain of close
        // neighbours cannot stretch it. With the origin's left edge at 500 and a limit of 200,
        // areas ending left of 300 are skipped.
        const Area& o = areas[size_t(origin)];
        if (side == kLeft && int32_t(n.rect.right) < int32_t(o.rect.left) - limit) continue;
        if (side == kRight && int32_t(n.rect.left) > int32_t(o.rect.right) + limit) continue;
        if (n.kind == kVerticalSeparator) return l.index;
        // Spares a second search of an area that two paths lead to.
        if (seen[size_t(l.index)]) continue;
        seen[size_t(l.index)] = 1;
        const int32_t s = findSeparator(areas, links, l.index, origin, side, limit, seen);
        if (s >= 0) return s;
    }
    return -1;
}

// Spreads a label through uncut links to the left, down and right, but does not step up. Only an
// equal label stops it, so it also takes areas, titles included, that another article had claimed
// before.
void claim(std::vector<Area>& areas, const std::vector<Neighbours>& links, int32_t from, uint32_t label) {
    for (const int side : {kLeft, kDown, kRight})
        for (const Link& l : links[size_t(from)].side[side]) {
            if (l.cut) continue;
            Area& n = areas[size_t(l.index)];
            if (isSeparator(n) || n.label == label) continue;
            // Must be set before the recursion: left and right links can lead back here, and the
            // equal label is what ends the loop.
            n.label = label;
            claim(areas, links, l.index, label);
        }
}

// The first vertical separator to the right of the title through areas of its article.
int32_t separatorOnTheRight(const std::vector<Area>& areas, const std::vector<Neighbours>& links,
                            int32_t from, uint32_t label, std::vector<uint8_t>& seen) {
    // Cut links are followed too, because cut_multi_connect_domain cuts the direct links to
    // vertical separators and those are just what is looked for here.
    for (const Link& l : links[size_t(from)].side[kRight]) {
        const Area& n = areas[size_t(l.index)];
        if (n.kind == kHorizontalSeparator) continue;
        if (n.kind == kVerticalSeparator) return l.index;
        if (n.label != label || seen[size_t(l.index)]) continue;
        seen[size_t(l.index)] = 1;
        const int32_t s = separatorOnTheRight(areas, links, l.index, label, seen);
        if (s >= 0) return s;
    }
    return -1;
}

} // namespace

// Turns very thin text areas into separators. A 10 by 300 area has ratio 0.033 and becomes
// vertical, a 630 by 30 one has 21 and becomes horizontal; exactly 20 stays text.
void markSeparators(std::vector<Area>& areas) {
    for (Area& a : areas) {
        if (a.kind != VUMOOCR_DOMAIN_TEXT) continue;
        // The + 1 counts both edge pixels and keeps the divisor from being zero when top equals
        // bottom.
        const double ratio = double(a.rect.right - a.rect.left + 1) / double(a.rect.bottom - a.rect.top + 1);
        if (ratio < 0.05)
            a.kind = kVerticalSeparator;
        else if (ratio > 20)
            a.kind = kHorizontalSeparator;
    }
}

// Links each area to those that face it directly on each side. For every column (up, down) or row
// (left, right) of the area the nearest other area wins, and all distinct winners are linked. An
// area hidden entirely behind nearer ones therefore gets no link, while one that sticks out past
// them does.
std::vector<Neighbours> make_multi_connect_domain(const std::vector<Area>& areas) {
    const int32_t n = int32_t(areas.size());
    std::vector<Neighbours> out(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        out[size_t(i)].index = i;
        const Area& a = areas[size_t(i)];
        for (int side = 0; side < 4; ++side) {
            const bool across = side == kUp || side == kDown; // columns are shared
            const int32_t from = across ? a.rect.left : a.rect.top;
            const int32_t to = across ? a.rect.right : a.rect.bottom;
            // One slot per column or row, -1 while nothing faces it. The scan below stops before
            // end, so the last slot stays -1.
            std::vector<int32_t> winner(size_t(to - from + 1), -1);
            for (int32_t j = 0; j < n; ++j) {
                if (j == i || !onSide(a, areas[size_t(j)], side)) continue;
                const Area& b = areas[size_t(j)];
                const int32_t start = std::max<int32_t>(from, across ? b.rect.left : b.rect.top);
                const int32_t end = std::min<int32_t>(to, across ? b.rect.right : b.rect.bottom);
                for (int32_t x = start; x < end; ++x) {
                    int32_t& w = winner[size_t(x - from)];
                    if (w < 0 || nearer(b, areas[size_t(w)], side)) w = j;
                }
            }
            std::vector<int32_t> kept;
            for (int32_t w : winner)
                if (w >= 0) kept.push_back(w);
            // unique drops only adjacent repeats, hence the sort. It also leaves the links in
            // index order, which decides the separator that the later searches meet first.
            std::sort(kept.begin(), kept.end());
            kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
            for (int32_t k : kept)
                out[size_t(i)].side[side].push_back(Link{k, distanceOf(a, areas[size_t(k)], side), 0});
        }
    }
    return out;
}

// Marks links as cut instead of removing them, since some searches still need to follow them. With
// cs 20 the limit is 200, and a link of distance 200 or more is cut.
void cut_multi_connect_domain(const std::vector<Area>& areas, std::vector<Neighbours>& links, int32_t cs) {
    const int32_t limit = 10 * cs;
    for (size_t i = 0; i < areas.size(); ++i) {
        // Links that start at a separator stay uncut; labelArticles later reads the left links of
        // a separator and relies on that.
        if (isSeparator(areas[i])) continue;
        Neighbours& own = links[i];
        for (auto& side : own.side)
            for (Link& l : side)
                if (l.distance >= limit) l.cut = -1;
        for (const int side : {kLeft, kRight}) {
            std::vector<uint8_t> seen(areas.size(), 0);
            // The search ignores cuts, so its result does not depend on which areas were handled
            // before this one.
            const int32_t s = findSeparator(areas, links, int32_t(i), int32_t(i), side, limit, seen);
            if (s < 0) continue;
            const VUMOOCR_AREA& sep = areas[size_t(s)].rect;
            for (Link& l : own.side[side]) {
                if (l.cut) continue;
                const Area& n = areas[size_t(l.index)];
                // Only neighbours wholly past the separator that also share rows with it are cut
                // off. For a separator at columns 400 to 405 and rows 100 to 900, a right
                // neighbour starting at column 410 is cut at rows 200 to 300 but kept at rows 950
                // to 1000.
                const bool beyond = side == kLeft ? n.rect.right <= sep.left : n.rect.left >= sep.right;
                if (n.kind == kVerticalSeparator || (beyond && overlapsVertically(n.rect, sep))) l.cut = -1;
            }
        }
        for (const int side : {kDown, kUp}) {
            int32_t s = -1;
            // Unlike the sideways search, this one takes only a directly linked separator, and one
            // closer than the limit, since longer links are already cut.
            for (const Link& l : own.side[side])
                if (!l.cut && areas[size_t(l.index)].kind == kHorizontalSeparator) {
                    s = l.index;
                    break;
                }
            if (s < 0) continue;
            const VUMOOCR_AREA& sep = areas[size_t(s)].rect;
            for (Link& l : own.side[side]) {
                if (l.cut) continue;
                const Area& n = areas[size_t(l.index)];
                const bool beyond = side == kDown ? n.rect.top >= sep.bottom : n.rect.bottom <= sep.top;
                // Links to all horizontal separators on this side are cut, not only the one to the
                // chosen separator.
                if (n.kind == kHorizontalSeparator || (beyond && overlapsHorizontally(n.rect, sep)))
                    l.cut = -1;
            }
        }
    }
}

// Every area starts with its own index as label. A title heads an article as long as its label is
// still its index; the label then names the article.
void labelArticles(std::vector<Area>& areas, const std::vector<Neighbours>& links) {
    for (size_t i = 0; i < areas.size(); ++i)
        areas[i].label = uint32_t(i);
    for (size_t i = 0; i < areas.size(); ++i) {
        // A title claimed by an earlier one has lost its own label and starts no article.
        if (areas[i].kind != kTitle || areas[i].label != i) continue;
        const uint32_t label = uint32_t(i);
        claim(areas, links, int32_t(i), label);
        if (links[i].side[kRight].empty()) continue;
        std::vector<uint8_t> seen(areas.size(), 0);
        const int32_t s = separatorOnTheRight(areas, links, int32_t(i), label, seen);
        if (s < 0) continue;
        // Text next to the separator joins the article even if the walk from the title did not get
        // there. Other kinds are left alone, so no title loses its label here.
        for (const Link& l : links[size_t(s)].side[kLeft])
            if (!l.cut && areas[size_t(l.index)].kind == VUMOOCR_DOMAIN_TEXT)
                areas[size_t(l.index)].label = label;
    }
}

} // namespace glyphread::article

namespace {

using namespace glyphread::article;

// Ends the global data on every way out of the function that declares it; work is null if it could
// not be set up.
struct WorkRecord {
    GlobalData* work = InitGlobalData();
    ~WorkRecord() {
        if (work) EndGlobalData(work);
    }
};

// Whether a text area is set in large characters: the labels inside it that are wider and higher
// than cs / 2 are on average higher than 1.5 cs.
bool largeText(const Area& a, const LB* labels, uint16_t count, int32_t cs) {
    // With cs 20, labels must exceed 10 both ways to count, which keeps dots and specks from
    // lowering the average. Heights 40 and 30 average 35, above the limit of 30, so the area is
    // large text.
    const int32_t half = cs / 2, limit = int32_t(1.5 * cs);
    int64_t sum = 0, n = 0;
    for (uint16_t k = 0; k < count; ++k) {
        const LB& l = labels[k];
        if (l.xs < a.rect.left || l.xe > a.rect.right || l.ys < a.rect.top || l.ye > a.rect.bottom) continue;
        const int32_t w = l.xe - l.xs + 1, h = l.ye - l.ys + 1;
        if (w > half && h > half) sum += h, ++n;
    }
    // No counted label means not large, and the test on n also guards the division.
    return n > 0 && sum / n > limit;
}

// Whether a figure reads as text in large characters; 0, or the fetch's code.
uint32_t figureTitle(const VUMOOCR_IMAGE& image, const Area& a, int32_t cs, bool* title) {
    *title = false;
    // Recognition runs on a copy of the image description narrowed to the figure's rectangle, so
    // the caller's image keeps its own area.
    VUMOOCR_RECOG_REQUEST request{};
    request.image = image;
    request.image.area = a.rect;
    request.image.outAreas = nullptr;
    request.image.outAreaCount = 0;
    request.param.mode = 2;
    request.param.category = 0x9ffff;
    VUMOOCR_RESULT_SIZE size{};
    vumo_ocr_figure(&size, 1, request); // its own code does not stop the article segmentation
    VUMOOCR_RESULT read{};
    if (!AllocResultBuffer(&size, &read)) {
        glyphread::segment::dropHeldResult();
        return VUMOOCR_ERR_NOMEMORY;
    }
    const uint32_t got = vumo_ocr_result(&read);
    // An empty result is no error: the loop below is skipped, n stays 0 and the figure is not a
    // title.
    if (got != 0 && got != VUMOOCR_ERR_EMPTY) {
        FreeVUMOOCR_RESULT(&read, nullptr);
        return got;
    }
    // Both averages must pass. With cs 20, two characters of certainty 450 and 560 (average 505)
    // and heights 58 and 64 (average 61) make a title, as 505 reaches 500 and 61 reaches 60.
    int64_t certainty = 0, height = 0, n = 0;
    for (int i = 0; got == 0 && i < read.charCount; ++i) {
        const VUMOOCR_CHAR& c = read.chars[i];
        const uint16_t code = c.cand[0].code;
        if (code == 10 || code == 11 || code == 12 || code >= 0xFFFD) continue;
        certainty += c.certainty;
        height += c.rect.bottom - c.rect.top + 1;
        ++n;
    }
    FreeVUMOOCR_RESULT(&read, nullptr);
    *title = n > 0 && certainty / n >= 500 && height / n >= 3 * cs;
    return 0;
}

// One article's pointer lists; 0, or 1 when memory runs out.
int buildArticle(VUMOOCR_ARTICLE& article, const std::vector<Area>& areas, uint32_t label,
                 VUMOOCR_DOMAIN* list) {
    VUMOOCR_AREA_LIST* lists[] = {&article.titles, &article.texts, &article.figures, &article.tables};
    // Runs parallel to lists: entry k is the kind collected in list k. Separators match none and
    // end up in no list.
    const uint16_t kinds[] = {kTitle, VUMOOCR_DOMAIN_TEXT, 2, VUMOOCR_DOMAIN_TABLE};
    for (int k = 0; k < 4; ++k) {
        int32_t n = 0;
        // Counts first so that the array fits exactly. A kind without areas keeps null items and a
        // count of 0.
        for (const Area& a : areas)
            n += a.label == label && a.kind == kinds[k] ? 1 : 0;
        if (n == 0) continue;
        lists[k]->items = static_cast<VUMOOCR_DOMAIN**>(GR_CALLOC(size_t(n), sizeof(VUMOOCR_DOMAIN*)));
        // Lists built so far are left in place; the caller releases them with freeArticles.
        if (!lists[k]->items) return 1;
        // Index i means the same area in both arrays. The kind is tested in areas because list
        // keeps the segmenter's kind, so a title found later still has its old kind there.
        for (size_t i = 0; i < areas.size(); ++i)
            if (areas[i].label == label && areas[i].kind == kinds[k])
                lists[k]->items[lists[k]->count++] = &list[i];
    }
    return 0;
}

// Frees the pointer arrays but not the domains they point to. It copes with half-built articles,
// since the array is allocated zeroed, and the reset fields leave nothing for a second call to
// walk.
void freeArticles(VUMOOCR_ARTICLES* articles) {
    if (!articles) return;
    for (int32_t i = 0; articles->articles && i < articles->count; ++i) {
        VUMOOCR_ARTICLE& a = articles->articles[i];
        for (VUMOOCR_AREA_LIST* l : {&a.titles, &a.texts, &a.figures, &a.tables}) {
            GR_FREE(l->items);
            *l = VUMOOCR_AREA_LIST{};
        }
    }
    GR_FREE(articles->articles);
    articles->articles = nullptr;
    articles->count = 0;
}

// Hands over the area list only at the very end; until then each error path has to free it here.
uint32_t segmentArticles(VUMOOCR_DOMAIN** areaList, int32_t* areaCount, VUMOOCR_ARTICLES* articles,
                         const VUMOOCR_IMAGE& image) {
    WorkRecord record;
    if (!record.work) return VUMOOCR_ERR_NOMEMORY;
    LB* labels = nullptr;
    uint16_t labelCount = 0;
    int bandCount = 0;
    int* bands = nullptr;
    const int labelled = GetLabelData(&labels, &labelCount, image.bits, image.rowBytes * 8, image.rows,
                                      image.rowBytes, &bandCount, &bands, nullptr);
    GR_FREE(bands);
    // Holds a reference to the labels pointer, so the labels are freed on every return below while
    // largeText can still use them until then.
    struct FreeLabels {
        LB*& p;
        ~FreeLabels() { GR_FREE(p); }
    } freeLabels{labels};
    if (labelled == LB_NOLABEL) return 0; // a blank page: no areas, no articles
    if (labelled) return labelled;
    // The character size drives the later limits: 1.5 cs for large text, 3 cs for figures and 10
    // cs for links.
    int32_t cs = 0;
    {
        uint16_t* histogram = nullptr;
        int largest = 0, peak = 0;
        if (const int rc = size_histo_LB(labels, labelCount, &histogram, &largest, &peak, 1)) return rc;
        int lower = 0, upper = 0, error = 0;
        cs = most_freq3(histogram, largest, peak, &lower, &upper, &error);
        GR_FREE(histogram);
    }

    VUMOOCR_RESULT_SIZE size{};
    const uint32_t segmented = vumo_ocr_segment(4, &size, image);
    // Only the low 16 bits decide: a code such as 0x20008 masks to 8 and counts as a page without
    // areas, which succeeds with empty outputs.
    if (segmented && (segmented & 0xFFFF) != 8) return segmented;
    if (segmented || size.domainCount == 0) return 0;
    VUMOOCR_RESULT fetched{};
    if (!AllocResultBuffer(&size, &fetched)) {
        glyphread::segment::dropHeldResult();
        return VUMOOCR_ERR_NOMEMORY;
    }
    const uint32_t got = vumo_ocr_result(&fetched);
    if (got != 0 && got != VUMOOCR_ERR_EMPTY) {
        FreeVUMOOCR_RESULT(&fetched, nullptr);
        return got;
    }
    // The members are freed one by one because domains must survive: it becomes the caller's area
    // list.
    GR_FREE(fetched.chars);
    GR_FREE(fetched.cells);
    GR_FREE(fetched.lines);
    VUMOOCR_DOMAIN* list = fetched.domains;
    const int32_t count = got == 0 ? fetched.domainCount : 0;

    std::vector<Area> areas(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        areas[size_t(i)] = Area{list[i].kind, list[i].rect, uint32_t(i)};
    // Has to come before the title test and the linking, so that thin areas are no longer text and
    // act as separators in both.
    markSeparators(areas);
    for (Area& a : areas) {
        if (a.kind == VUMOOCR_DOMAIN_TEXT && largeText(a, labels, labelCount, cs)) {
            a.kind = kTitle;
        } else if (a.kind == 2) {
            // figureTitle runs a recognition and fetch of its own, so it must come after the
            // segmentation result has been fetched.
            bool title = false;
            if (const uint32_t rc = figureTitle(image, a, cs, &title)) {
                GR_FREE(list);
                return rc;
            }
            if (title) a.kind = kTitle;
        }
    }
    std::vector<Neighbours> links = make_multi_connect_domain(areas);
    cut_multi_connect_domain(areas, links, cs);
    labelArticles(areas, links);

    // Uses the same test as the filling loop below; if the two differed, k could run past the
    // allocated articles.
    int32_t heads = 0;
    for (size_t i = 0; i < areas.size(); ++i)
        heads += areas[i].kind == kTitle && areas[i].label == i ? 1 : 0;
    // Without titles the areas are still returned, with no articles. Areas that no title reached
    // are likewise in the area list only.
    if (heads > 0) {
        articles->articles = static_cast<VUMOOCR_ARTICLE*>(GR_CALLOC(size_t(heads), sizeof(VUMOOCR_ARTICLE)));
        if (!articles->articles) {
            GR_FREE(list);
            return 1;
        }
        articles->count = heads;
        int32_t k = 0;
        for (size_t i = 0; i < areas.size(); ++i) {
            if (areas[i].kind != kTitle || areas[i].label != i) continue;
            // Articles not yet built are all zero, so freeArticles can release the whole array at
            // any point of this loop.
            if (buildArticle(articles->articles[k++], areas, uint32_t(i), list)) {
                freeArticles(articles);
                GR_FREE(list);
                return 1;
            }
        }
    }
    *areaList = list;
    *areaCount = count;
    return 0;
}

} // namespace

extern "C" {

uint32_t vumo_ocr_segment_article(VUMOOCR_DOMAIN** areas, int32_t* areaCount, VUMOOCR_ARTICLES* articles,
                                  VUMOOCR_IMAGE image) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    // A null argument returns before any output is written. After this check the outputs are
    // cleared, and every later failure leaves them empty.
    if (!areas || !areaCount || !articles || !image.bits) return VUMOOCR_ERR_NULL;
    *areas = nullptr;
    *areaCount = 0;
    *articles = VUMOOCR_ARTICLES{};
    return segmentArticles(areas, areaCount, articles, image);
}

// Releases what vumo_ocr_segment_article returned. The areas may go first because freeArticles
// does not look through the pointers into them. The articles structure is reset, but the caller's
// own areas pointer still holds the old address.
uint32_t vumo_ocr_segment_article_free(VUMOOCR_DOMAIN* areas, VUMOOCR_ARTICLES* articles) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    GR_FREE(areas);
    freeArticles(articles);
    return 0;
}

} // extern "C"
