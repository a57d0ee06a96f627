// The recursive division of a page into tables, figures and their cells, level by level, with the
// text blocks of every cell.
#include "api/Engine.h"
#include "api/LangModule.h"
#include "api/RequestChecks.h"
#include "api/Results.h"
#include "api/ThreadData.h"
#include "api/segment/PageSegment.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// One area still to be divided, in page coordinates, with the areas to leave out of it.
struct Cell {
    VUMOOCR_AREA rect;
    std::vector<VUMOOCR_AREA> outs;
};

// Edges are inclusive, so areas that share a single row or column overlap.
bool overlaps(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Gives a proper area only for two that overlap, so the caller tests that first; otherwise left
// could land beyond right.
VUMOOCR_AREA clipTo(const VUMOOCR_AREA& a, const VUMOOCR_AREA& c) {
    return VUMOOCR_AREA{std::max(a.left, c.left), std::max(a.top, c.top), std::min(a.right, c.right),
                        std::min(a.bottom, c.bottom)};
}

bool sameArea(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The per-cell results; everything is released at the end of the call.
struct Work {
    // Both vectors get one entry per cell in the same order, because mergeRecursiveResult takes
    // them as parallel arrays with one count.
    std::vector<VUMOOCR_SEGMENT_RESULT> texts, tables;
    KK_CUTIMAGELIST cuts{};
    Work() { KK_CUTIMAGELIST_initialize(&cuts); }
    ~Work() {
        for (auto& r : texts)
            Free_Segment_Result(&r);
        for (auto& r : tables)
            Free_Segment_Result(&r);
        KK_CUTIMAGELIST_destroy(&cuts);
    }
};

// The text blocks of one cell as domains of a segment result: 0, a code whose low half is 8 (no
// text: an empty result), or another error word.
uint32_t cellTexts(const VUMOOCR_SEGMENT_REQUEST& request, VUMOOCR_IMAGE cellImage,
                   const VUMOOCR_SEGMENT_RESULT& tf, const Cell& cell, VUMOOCR_SEGMENT_RESULT* out) {
    *out = VUMOOCR_SEGMENT_RESULT{};
    // Collects what must not be read as text: corners with flag 0, domains other than tables, and
    // the cell's own areas. The image only points at this storage, so it has to live until
    // ocr_segment returns.
    std::vector<VUMOOCR_AREA> outs;
    for (int i = 0; tf.corners && i < tf.cornerCount; ++i)
        if (tf.corners[i].flag == 0) outs.push_back(tf.corners[i].rect);
    for (int i = 0; tf.domains && i < tf.domainCount; ++i)
        if (tf.domains[i].kind != VUMOOCR_DOMAIN_TABLE) outs.push_back(tf.domains[i].rect);
    outs.insert(outs.end(), cell.outs.begin(), cell.outs.end());
    cellImage.outAreas = outs.empty() ? nullptr : outs.data();
    // The cap keeps the count inside the fifteen bits that are read as a count.
    cellImage.outAreaCount = uint16_t(std::min<size_t>(outs.size(), 0x7FFF));
    AdjustImageOutArea(cellImage);
    VUMOOCR_RESULT_SIZE size{};
    const uint32_t rc = ocr_segment(request.mode, &size, 1, cellImage);
    if (rc) return rc;
    VUMOOCR_RESULT fetched{};
    if (!AllocResultBuffer(&size, &fetched)) {
        glyphread::segment::dropHeldResult();
        return VUMOOCR_ERR_REQ_NOMEMORY;
    }
    // ocr_segment left its domains in the thread's held result; they are fetched into buffers made
    // to the size it reported.
    const uint32_t got = vumo_ocr_result(&fetched);
    uint32_t code = 0;
    if (got == 0 && fetched.domainCount > 0) {
        out->domains =
            static_cast<VUMOOCR_SEG_DOMAIN*>(GR_CALLOC(fetched.domainCount, sizeof(VUMOOCR_SEG_DOMAIN)));
        if (!out->domains) {
            code = VUMOOCR_ERR_REQ_NOMEMORY;
        } else {
            for (int i = 0; i < fetched.domainCount; ++i) {
                const VUMOOCR_DOMAIN& d = fetched.domains[i];
                // The two domain types differ, so fields are copied singly; orientation and
                // attribute travel as byte1 and byte2.
                out->domains[i].kind = d.kind;
                out->domains[i].rect = d.rect;
                out->domains[i].byte1 = d.orientation;
                out->domains[i].byte2 = d.attribute;
            }
            out->domainCount = int16_t(fetched.domainCount);
        }
    } else if (got != 0 && got != VUMOOCR_ERR_EMPTY) {
        // An empty fetch counts as a cell without text, not as a failure.
        code = got;
    }
    GR_FREE(fetched.domains);
    GR_FREE(fetched.chars);
    GR_FREE(fetched.cells);
    GR_FREE(fetched.lines);
    return code;
}

} // namespace

extern "C" {

// Goes breadth first: each cell of a level is divided, the cells found gather in next, and that
// list becomes the new level. The caller's result stays empty until the merge at the end, so a
// cancel returns 0 with nothing in it.
uint32_t vumo_ocr_segment3(VUMOOCR_SEGMENT_RESULT* result, VUMOOCR_SEGMENT_REQUEST request) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (const int32_t e = PrmChkTableFigure(result, request.image)) {
        int32_t code = e;
        return MakeErrCode(&code, VUMOOCR_ERR_REQUEST);
    }
    const int32_t limit = request.maxDepth > 0 ? request.maxDepth : 0;
    *result = VUMOOCR_SEGMENT_RESULT{};

    const VUMOOCR_AREA& area = request.image.area;
    Cell start;
    start.rect = area;
    // Takes 10 pixels off each side when both sides are at least 22 long: 0 to 21 becomes 10 to
    // 11. A smaller area stays whole, since trimming would leave at most one pixel across.
    if (area.right - area.left + 1 > 21 && area.bottom - area.top + 1 > 21)
        start.rect = VUMOOCR_AREA{uint16_t(area.left + 10), uint16_t(area.top + 10),
                                  uint16_t(area.right - 10), uint16_t(area.bottom - 10)};
    for (int i = 0; request.image.outAreas && i < (request.image.outAreaCount & 0x7FFF); ++i)
        if (overlaps(request.image.outAreas[i], start.rect))
            start.outs.push_back(clipTo(request.image.outAreas[i], start.rect));

    Work work;
    std::vector<Cell> level{start};
    int32_t depth = 0;
    while (!level.empty()) {
        std::vector<Cell> next;
        for (const Cell& cell : level) {
            if (isLayoutCancel(request.cancel)) return 0;
            VUMOOCR_IMAGE image = request.image;
            image.area = cell.rect;
            // The calls get a copy, so that cell.outs is still unchanged for cellTexts below.
            std::vector<VUMOOCR_AREA> outs = cell.outs;
            image.outAreas = outs.empty() ? nullptr : outs.data();
            image.outAreaCount = uint16_t(std::min<size_t>(outs.size(), 0x7FFF));
            AdjustImageOutArea(image);
            VUMOOCR_SEGMENT_RESULT tf{};
            int32_t cancelled = 0;
            uint32_t rc =
                ocr_tablefigure(request.cancel, request.threshold, &cancelled, &tf, &work.cuts, image);
            // Tested before rc, because a stop may arrive together with an error code.
            if (cancelled) {
                Free_Segment_Result(&tf);
                return 0;
            }
            // Low half 8 means nothing was found; the cell still gets its entry, and its text is
            // still looked for.
            if (rc && (rc & 0xFFFF) != 8) {
                Free_Segment_Result(&tf);
                return rc;
            }
            // From here work owns the lists in tf. The reference held is good for this round only,
            // as the next push_back may move the records.
            work.tables.push_back(tf);
            const VUMOOCR_SEGMENT_RESULT& held = work.tables.back();

            VUMOOCR_SEGMENT_RESULT text{};
            if (request.withText) {
                rc = cellTexts(request, image, held, cell, &text);
                if (rc && (rc & 0xFFFF) != 8) {
                    Free_Segment_Result(&text);
                    return rc;
                }
            } else {
                // Without a text search the whole cell stands as one text domain, allocated
                // because work releases it like any other result.
                text.domains = static_cast<VUMOOCR_SEG_DOMAIN*>(GR_CALLOC(1, sizeof(VUMOOCR_SEG_DOMAIN)));
                if (!text.domains) return VUMOOCR_ERR_REQ_NOMEMORY;
                text.domains[0].kind = VUMOOCR_DOMAIN_TEXT;
                text.domains[0].rect = cell.rect;
                text.domains[0].byte1 = 2;
                text.domainCount = 1;
            }
            work.texts.push_back(text);

            // The cells found go one level down; a cell that is the area it came from is not
            // entered again (it would be divided the same way for ever).
            for (int i = 0; held.cells && i < held.cellCount; ++i) {
                const VUMOOCR_CELL2& c = held.cells[i];
                if (c.row == -1 || sameArea(c.rect, cell.rect)) continue;
                if (c.rect.left > c.rect.right || c.rect.top > c.rect.bottom) continue;
                Cell found;
                found.rect = c.rect;
                // The entries are copied, so the new cell does not depend on the lists kept in
                // work.
                if (c.entries && c.entryCount > 0) found.outs.assign(c.entries, c.entries + c.entryCount);
                next.push_back(std::move(found));
            }
        }
        if (next.empty()) break;
        // The start area counts as the first level: maxDepth 1 stops after it, 2 also divides its
        // cells, and 0 or less goes on until no new cells turn up.
        if (limit > 0 && ++depth >= limit) break;
        level = std::move(next);
    }

    if (!mergeRecursiveResult(result, work.texts.data(), work.tables.data(), int32_t(work.texts.size())))
        return VUMOOCR_ERR_REQ_NOMEMORY;
    // Cut-outs of all levels share one list and are pasted once, with the request's full image as
    // the page.
    if (const uint32_t rc = glyphread::segment::storeCutImage(result, work.cuts, request.image)) {
        Free_Segment_Result(result);
        return rc;
    }
    return 0;
}

// Runs vumo_ocr_segment3 without a cancel callback and with the threshold vumo_ocr_tablefigure
// also uses. Both functions take the engine lock, so the mutex must let the thread that holds it
// enter again.
uint32_t vumo_ocr_segment2(uint8_t mode, int32_t maxDepth, int32_t withText, VUMOOCR_SEGMENT_RESULT* result,
                           VUMOOCR_IMAGE image) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    VUMOOCR_SEGMENT_REQUEST request{};
    request.image = image;
    request.mode = mode;
    request.maxDepth = maxDepth;
    request.withText = withText;
    request.cancel = nullptr;
    request.threshold = 50;
    return vumo_ocr_segment3(result, request);
}

} // extern "C"
