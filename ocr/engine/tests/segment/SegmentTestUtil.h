// Shared helpers of the segmentation entry tests: the thread record, fetching the held areas and
// rectangle overlap.
#pragma once

#include "api/ThreadData.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"
#include "memctl/AllocFailHook.h"
#include "modules/LinkedModules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace segment_test {

// The thread record, and the linked table module that the engine's initialisation binds.
inline void attach() {
    static const bool attached = [] {
        AttachProcess();
        glyphread::modules::bindLinkedModules();
        return true;
    }();
    (void)attached;
    ASSERT_NE(GetThreadSharedData(), nullptr);
}

// The held areas, fetched as the engine's caller does (an empty list when nothing is held).
inline std::vector<VUMOOCR_DOMAIN> fetchDomains(uint16_t count) {
    std::vector<VUMOOCR_DOMAIN> out(count);
    VUMOOCR_RESULT r{};
    r.domains = out.data();
    r.domainCount = count;
    if (vumo_ocr_result(&r) != 0) return {};
    out.resize(r.domainCount);
    return out;
}

// The whole of a generated page (a bit canvas of the page generator) as the segmentation entries take it.
template <typename Canvas> VUMOOCR_IMAGE wholeOf(Canvas& c, int dpi) {
    VUMOOCR_IMAGE im{};
    im.resolution = uint16_t(dpi);
    im.rowBytes = uint16_t(c.rowBytes);
    im.rows = uint16_t(c.height);
    im.bits = c.bits.data();
    im.area = VUMOOCR_AREA{0, 0, uint16_t(c.rowBytes * 8 - 1), uint16_t(c.height - 1)};
    return im;
}

inline double iou(const std::array<int, 4>& a, const VUMOOCR_AREA& r) {
    const int ix = std::min(a[2], int(r.right)) - std::max(a[0], int(r.left)) + 1;
    const int iy = std::min(a[3], int(r.bottom)) - std::max(a[1], int(r.top)) + 1;
    if (ix <= 0 || iy <= 0) return 0;
    const double inter = double(ix) * iy;
    const double areaA = double(a[2] - a[0] + 1) * (a[3] - a[1] + 1);
    const double areaB = double(r.right - r.left + 1) * (r.bottom - r.top + 1);
    return inter / (areaA + areaB - inter);
}

// Whether the area list of an article holds the area.
inline bool holds(const VUMOOCR_AREA_LIST& list, const VUMOOCR_DOMAIN* d) {
    for (int32_t i = 0; i < list.count; ++i)
        if (list.items[i] == d) return true;
    return false;
}

// The text areas of which more than half lies in the box: the areas the page segmentation made of
// one text column of the truth (one, or a few where it broke the column).
inline std::vector<const VUMOOCR_DOMAIN*> textAreasIn(const std::array<int, 4>& box,
                                                      const VUMOOCR_DOMAIN* areas, int32_t count) {
    std::vector<const VUMOOCR_DOMAIN*> out;
    for (int32_t k = 0; k < count; ++k) {
        const VUMOOCR_AREA& r = areas[k].rect;
        if (areas[k].kind != 0) continue;
        const int ix = std::min(box[2], int(r.right)) - std::max(box[0], int(r.left)) + 1;
        const int iy = std::min(box[3], int(r.bottom)) - std::max(box[1], int(r.top)) + 1;
        if (ix <= 0 || iy <= 0) continue;
        if (2.0 * ix * iy > double(r.right - r.left + 1) * (r.bottom - r.top + 1)) out.push_back(&areas[k]);
    }
    return out;
}

// Whether an article holds every text area made of a column, and there is at least one.
inline bool holdsColumn(const VUMOOCR_ARTICLE& article, const std::array<int, 4>& column,
                        const VUMOOCR_DOMAIN* areas, int32_t count) {
    const std::vector<const VUMOOCR_DOMAIN*> parts = textAreasIn(column, areas, count);
    return !parts.empty() && std::all_of(parts.begin(), parts.end(),
                                         [&](const VUMOOCR_DOMAIN* d) { return holds(article.texts, d); });
}

// The page area that overlaps a truth box best, by more than half its union; none below that.
inline const VUMOOCR_DOMAIN* bestArea(const std::array<int, 4>& box, const VUMOOCR_DOMAIN* areas,
                                      int32_t count) {
    const VUMOOCR_DOMAIN* best = nullptr;
    double v = 0.5;
    for (int32_t k = 0; k < count; ++k)
        if (iou(box, areas[k].rect) > v) v = iou(box, areas[k].rect), best = &areas[k];
    return best;
}

// The article whose titles hold the area, or none.
inline const VUMOOCR_ARTICLE* articleTitled(const VUMOOCR_ARTICLES& articles, const VUMOOCR_DOMAIN* title) {
    const VUMOOCR_ARTICLE* found = nullptr;
    for (int32_t k = 0; title && k < articles.count; ++k)
        if (holds(articles.articles[k].titles, title)) found = &articles.articles[k];
    return found;
}

// Whether an article was found and holds every body column of its truth.
template <typename Bodies>
bool groupedWith(const VUMOOCR_ARTICLE* found, const Bodies& bodies, const VUMOOCR_DOMAIN* areas,
                 int32_t count) {
    bool ok = found != nullptr;
    for (const auto& body : bodies)
        ok = ok && holdsColumn(*found, body, areas, count);
    return ok;
}

} // namespace segment_test
