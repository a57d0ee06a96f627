// Text blocks straight from a label list, without the image: the text lines are built from the
// component rectangles as the line-based page segmentation builds them, tidied and grouped into
// blocks, and each block is handed back as one region record.
#include "regions/ryouiki/DocSegment.h"

#include "glyphread/Memory.h"
#include "lineexe/LineBuild.h"
#include "lineexe/LineRecords.h"
#include "lineexe/LineSearch.h"
#include "lineexe/Nest.h"
#include "lineexe/Orientation.h"
#include "lineexe/SizeHisto.h"
#include "lineexe/Slant.h"
#include "lineexe/Underline.h"
#include "regions/ryouiki/LineTidy.h"

#include <algorithm>
#include <cstring>

namespace {

// The union of lines [from, to): smallest left and top, largest right and bottom (a vertical line's
// horizontal ends may come exchanged, so both ends count on each side).
RyouikiResult blockOf(const TEXT_LINE* lines, int from, int to, uint8_t orientation) {
    RyouikiResult r{};
    int xs = 0xFFFF, ys = 0xFFFF, xe = 0, ye = 0;
    for (int i = from; i < to; ++i) {
        const TEXT_LINE& l = lines[i];
        xs = std::min({xs, int(l.left), int(l.right)});
        xe = std::max({xe, int(l.left), int(l.right)});
        ys = std::min({ys, int(l.top), int(l.bottom)});
        ye = std::max({ye, int(l.top), int(l.bottom)});
    }
    r.kind = 0;
    r.xs = uint16_t(std::clamp(xs, 0, 0xFFFF));
    r.ys = uint16_t(std::clamp(ys, 0, 0xFFFF));
    r.xe = uint16_t(std::clamp(xe, 0, 0xFFFF));
    r.ye = uint16_t(std::clamp(ye, 0, 0xFFFF));
    r.attr1 = orientation;
    r.attr2 = 15;
    return r;
}

} // namespace

extern "C" {

int32_t dankumi_segment(const uint8_t*, int, int, int mode, RyouikiResult** blocks, int32_t* blockCount,
                        const LB* labels, uint16_t labelCount) {
    if (!blocks || !blockCount) return 1;
    if (!labels || labelCount == 0) return 8;
    mode &= 0xFF;
    LB* kept = nullptr;
    int count = labelCount;
    LB* underlines = nullptr;
    int underlineCount = 0;
    LB* merged = nullptr;
    uint16_t mergedCount = 0;
    RectLink* links = nullptr;
    uint16_t* heads = nullptr;
    TEXT_LINE* lines = nullptr;
    int lineCount = 0;
    int16_t* perBlock = nullptr;
    auto releaseLines = [&] {
        for (int i = 0; lines && i < lineCount; ++i)
            GR_FREE(lines[i].rects);
        GR_FREE(lines);
        lines = nullptr;
        lineCount = 0;
    };
    auto release = [&](int rc) {
        GR_FREE(kept);
        GR_FREE(underlines);
        GR_FREE(merged);
        GR_FREE(links);
        GR_FREE(heads);
        GR_FREE(perBlock);
        releaseLines();
        return rc;
    };

    // The labels are copied whole: no size filter here.
    kept = static_cast<LB*>(GR_MALLOC(sizeof(LB) * labelCount));
    if (!kept) return 1;
    std::memcpy(kept, labels, sizeof(LB) * labelCount);
    int frequent = 0;
    if (const int rc = most_frequent_size(kept, labelCount, 1, &frequent)) return release(rc);
    if (const int rc = rm_underline_rect(&kept, &count, frequent, &underlines, &underlineCount))
        return release(rc);
    merged = static_cast<LB*>(GR_MALLOC(sizeof(LB) * size_t(std::max(count, 1))));
    if (!merged) return release(1);
    if (const int rc = rm_nest2(kept, uint16_t(count), &merged, &mergedCount)) return release(rc);
    int height = 0;
    if (const int rc = most_frequent_size(merged, mergedCount, 0, &height)) return release(rc);
    links = static_cast<RectLink*>(GR_CALLOC(std::max<size_t>(mergedCount, 1), sizeof(RectLink)));
    if (!links) return release(1);
    make_connect(merged, mergedCount, links, height);
    cut_large_than_freq(links, merged, mergedCount, height);
    int orientation = mode + 1;
    if (mode == 2) {
        int error = 0;
        orientation = detect_orientation2(links, merged, mergedCount, height, &error);
        if (error) return release(error);
        orientation = orientation == 2 ? 2 : 1;
    }
    heads = static_cast<uint16_t*>(GR_CALLOC(kLineHeadCapacity, sizeof(uint16_t)));
    if (!heads) return release(1);
    int found = 0;
    if (const int rc = search_line(links, mergedCount, orientation, heads, &found)) return release(rc);
    if (found == 0) return release(8);
    lines = static_cast<TEXT_LINE*>(GR_CALLOC(size_t(found), sizeof(TEXT_LINE)));
    if (!lines) return release(1);
    lineCount = found;
    if (const int rc = make_line(links, merged, mergedCount, heads, found, lines, orientation))
        return release(rc);
    GR_FREE(links);
    links = nullptr;
    if (const int rc = remove_small_string(&lines, &lineCount, height, orientation)) return release(rc);
    if (const int rc = line_align(&lines, lineCount, orientation)) return release(rc);
    for (int i = 0; i < lineCount; ++i)
        if (const int rc = up_down_rect_integ(&lines[i])) return release(rc);
    GR_FREE(kept);
    kept = nullptr;
    GR_FREE(merged);
    merged = nullptr;
    if (const int rc = orientation == 1
                           ? line_seiri_yoko(&lines, &lineCount, 1)
                           : line_seiri_tate(&lines, &lineCount, orientation, underlines, underlineCount))
        return release(rc);
    if (lineCount == 0) return release(8);
    GR_FREE(underlines);
    underlines = nullptr;
    line_area_tyousei(lines, lineCount, orientation);
    perBlock = static_cast<int16_t*>(GR_CALLOC(size_t(lineCount), sizeof(int16_t)));
    if (!perBlock) return release(1);
    int16_t lead = 0, tail = 0;
    uint16_t grouped = 0;
    if (const int rc = line_copy1(&lines, &lineCount, orientation, 1, &lead, &grouped, perBlock, &tail))
        return release(rc == 8 ? 0 : rc); // nothing to group: no blocks, the outputs untouched

    // One record for the leading single lines, one a block, one for the trailing single lines, in the
    // lines' order, as far as the lines go.
    const int records = (lead > 0) + grouped + (tail > 0);
    *blockCount = records;
    auto* out = static_cast<RyouikiResult*>(GR_CALLOC(size_t(std::max(records, 1)), sizeof(RyouikiResult)));
    if (!out) return release(1);
    const uint8_t attr = uint8_t(orientation == 2 ? 1 : 0);
    int at = 0, n = 0;
    auto add = [&](int lines_) {
        const int to = std::min(at + std::max(lines_, 0), lineCount);
        if (to > at) out[n++] = blockOf(lines, at, to, attr);
        at = to;
    };
    if (lead > 0) add(lead);
    for (int b = 0; b < grouped && at < lineCount; ++b)
        add(perBlock[b]);
    if (tail > 0 && at < lineCount) add(tail);
    *blocks = out;
    *blockCount = n;
    return release(0);
}

} // extern "C"
