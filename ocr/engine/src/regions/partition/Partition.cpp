/*
 * Finds the free space of a page, the rectangles left around its text. piet_PartitionRects joins
 * the items into row blocks and the blocks into areas, both with piet_GyouTextBlock, lets nest2d
 * reduce the areas and passes them to piet_DivideArea. That cuts the page into horizontal bands
 * wherever an area starts or ends, takes the gaps between the areas of a band as rectangles and
 * joins equal gaps of neighbouring bands. The PIET_LAYER array carries the bands from step to
 * step, so the steps must run in that order. The piet_Ptint functions write the stages to XML
 * files.
 */
#include "regions/partition/Partition.h"

#include "glyphread/Label.h"
#include "glyphread/Memory.h"
#include "lineexe/Nest.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

// The exchange sort of the partition: for each position j, every later element that goes before
// element j is swapped into it.
template <typename T, typename Before> void exchangeSort(T* items, int count, Before before) {
    // Ends after a fixed number of comparisons whatever the predicate answers. This matters
    // because the row orders below use a tolerance and are not transitive, which std::sort does
    // not allow. Equal elements may change their order.
    for (int j = 0; j < count; ++j)
        for (int q = j + 1; q < count; ++q)
            if (before(items[q], items[j])) std::swap(items[q], items[j]);
}

// Union-find lookup that shortens the path as it climbs: each visited node is hung on its
// grandparent, so later lookups take fewer steps. A root is its own parent.
int findRoot(std::vector<int>& parent, int i) {
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

// One change of the set of areas while sweeping down the page. An end carries the row after the
// area's last one, so an area on rows 100 to 199 gives a start at 100 and an end at 200.
struct Event {
    int row;
    int end; // 1 end, 0 start
    int area;
};

// Null for a null path or a file that cannot be opened, which callers report as PIET_ERR_FILE.
// Binary mode keeps the line ends as plain \n on Windows too. The root element stays open until
// closeDump writes its end.
FILE* openDump(const char* path) {
    if (!path) return nullptr;
    FILE* f = fopen(path, "wb");
    if (!f) return nullptr;
    fputs("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<answerfile xas-version=\"1\">\n", f);
    return f;
}

void writeArea(FILE* f, int left, int top, int right, int bottom) {
    fprintf(
        f,
        "\t<area left=\"%d\" top=\"%d\" right=\"%d\" bottom=\"%d\" attr=\"0\" orient=\"2\" chartype=\"65535\""
        " foreColor=\"ffffff\" backColor=\"ffffff\" meta_node_id=\"0\" meta_string_no=\"0\""
        " meta_item_data_no=\"0\" char_size=\"0.000000\" />\n",
        left, top, right, bottom);
}

// fclose writes out what is still buffered, so a failure at that point reaches the caller through
// this result.
uint32_t closeDump(FILE* f) {
    fputs("</answerfile>\n", f);
    return fclose(f) == 0 ? 0 : PIET_ERR_FILE;
}

} // namespace

GR_BEGIN_C

uint32_t piet_GyouTextBlock(PIET_BLOCK* items, int count, PIET_BLOCK** blocks, int* blockCount, int R, int G,
                            int S, int vertical) {
    // Reorders the caller's items and writes their group field. The blocks returned are a new
    // array the caller frees with GR_FREE.
    if (!blocks || !blockCount) return PIET_ERR_NOMEMORY;
    *blocks = nullptr;
    *blockCount = 0;
    if (!items || count <= 0) return 0;
    if (!vertical)
        exchangeSort(items, count, [R](const PIET_BLOCK& q, const PIET_BLOCK& j) {
            // Bottoms less than R apart count as the same row and are ordered from left to right.
            // With R = 20, bottoms 100 and 115 share a row while 100 and 120 do not.
            if (std::abs(int(q.ye) - int(j.ye)) >= R) return q.ye < j.ye;
            return q.xs < j.xs || (q.xs == j.xs && q.ye < j.ye);
        });
    else
        exchangeSort(items, count, [R](const PIET_BLOCK& q, const PIET_BLOCK& j) {
            // The same for columns: left edges less than R apart count as one column, ordered from
            // top to bottom.
            if (std::abs(int(q.xs) - int(j.xs)) >= R) return q.xs < j.xs;
            return q.ye < j.ye || (q.ye == j.ye && q.xs < j.xs);
        });
    std::vector<int> parent(static_cast<size_t>(count));
    std::iota(parent.begin(), parent.end(), 0);
    // The smaller root wins, so a group's root is the index of its first item in sorted order. The
    // collecting loop below relies on this when it looks for members only after the root.
    auto unite = [&](int a, int b) {
        a = findRoot(parent, a);
        b = findRoot(parent, b);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
    };
    for (int s = 0; s < count; ++s) {
        const PIET_BLOCK& a = items[s];
        for (int t = s + 1; t < count; ++t) {
            const PIET_BLOCK& b = items[t];
            if (!vertical) {
                // An item starting more than S below a ends the scan for a; items after it can
                // still join the group through another member.
                if (b.ys > a.ye + S) break;
                // The gap is allowed on one side only. With a at columns 100 to 150 and G = 60, b
                // joins when it starts at 209 but not at 210, and a b lying to the left must reach
                // column 100.
                if (b.xs < a.xe + G && b.xe >= a.xs) unite(s, t);
            } else {
                if (b.xs > a.xe + S) break;
                if (b.ys < a.ye + G && b.ye >= a.ys) unite(s, t);
            }
        }
    }
    int groups = 0;
    for (int i = 0; i < count; ++i) {
        items[i].group = findRoot(parent, i);
        if (items[i].group == i) ++groups;
    }
    auto* out = static_cast<PIET_BLOCK*>(GR_CALLOC(size_t(groups), sizeof(PIET_BLOCK)));
    if (!out) return PIET_ERR_NOMEMORY;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (items[i].group != i) continue;
        // Starts from a copy of the root item, so fields other than the rectangle come from it,
        // and group keeps the root's item index rather than the block's position.
        PIET_BLOCK b = items[i];
        for (int k = i + 1; k < count; ++k) {
            if (items[k].group != i) continue;
            b.xs = std::min(b.xs, items[k].xs);
            b.ys = std::min(b.ys, items[k].ys);
            b.xe = std::max(b.xe, items[k].xe);
            b.ye = std::max(b.ye, items[k].ye);
        }
        out[n++] = b;
    }
    *blocks = out;
    *blockCount = n;
    return 0;
}

// Replaces the blocks in place with the rectangles nest2d returns and numbers their groups from 0.
// On failure the blocks and the count stay as they were.
uint32_t piet_nest2d(PIET_BLOCK* blocks, int* count) {
    if (!blocks || !count || *count <= 0) return 0;
    // nest2d takes 16-bit counts and the numbers given here run from 1 to n, so 65535 is the
    // largest count that fits.
    if (*count > 0xFFFF) return PIET_ERR_NOMEMORY;
    const int n = *count;
    auto* in = static_cast<LB*>(GR_CALLOC(size_t(n), sizeof(LB)));
    auto* out = static_cast<LB*>(GR_CALLOC(size_t(n), sizeof(LB)));
    if (!in || !out) {
        GR_FREE(in);
        GR_FREE(out);
        return PIET_ERR_NOMEMORY;
    }
    for (int i = 0; i < n; ++i) {
        in[i].number = uint16_t(i + 1);
        in[i].xs = blocks[i].xs;
        in[i].ys = blocks[i].ys;
        in[i].xe = blocks[i].xe;
        in[i].ye = blocks[i].ye;
    }
    uint16_t merged = 0;
    const int r = nest2d(in, uint16_t(n), out, &merged);
    if (r == 0) {
        for (int i = 0; i < merged; ++i) {
            blocks[i].xs = out[i].xs;
            blocks[i].ys = out[i].ys;
            blocks[i].xe = out[i].xe;
            blocks[i].ye = out[i].ye;
            blocks[i].group = i;
        }
        *count = merged;
    }
    GR_FREE(in);
    GR_FREE(out);
    return r == 0 ? 0 : PIET_ERR_NOMEMORY;
}

// Also used on partly filled layers: the array is zero-allocated, so buffers not yet made are
// null.
void piet_FreeLayers(PIET_LAYER* layers, int layerCount) {
    if (!layers) return;
    for (int i = 0; i < layerCount; ++i) {
        GR_FREE(layers[i].active);
        GR_FREE(layers[i].rects);
        GR_FREE(layers[i].links);
    }
    GR_FREE(layers);
}

// Sorts the areas in place, and the active lists hold indices into that order. The caller must
// therefore pass the same unchanged array on to piet_SetLayerArea.
uint32_t piet_SetLayer(int pageHeight, PIET_BLOCK* areas, int count, PIET_LAYER** layers, int* layerCount) {
    *layers = nullptr;
    *layerCount = 0;
    if (!areas || count <= 0) return 0;
    exchangeSort(areas, count, [](const PIET_BLOCK& q, const PIET_BLOCK& j) {
        return q.xs < j.xs || (q.xs == j.xs && q.ys < j.ys);
    });
    std::vector<Event> events;
    events.reserve(size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        events.push_back({areas[i].ys, 0, i});
        events.push_back({areas[i].ye + 1, 1, i});
    }
    // On a shared row the ends come before the starts, so an area ending just above another leaves
    // the list before the next one enters.
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.row != b.row) return a.row < b.row;
        if (a.end != b.end) return a.end > b.end;
        return a.area < b.area;
    });
    std::vector<int> bounds;
    for (const Event& e : events)
        if (bounds.empty() || bounds.back() != e.row) bounds.push_back(e.row);
    // The set of areas is constant within a span. One area on rows 100 to 199 of a page 1000 high
    // gives 0 to 99, 100 to 199 and 200 to 999.
    std::vector<std::pair<int, int>> spans;
    if (bounds.front() > 0) spans.push_back({0, bounds.front() - 1});
    for (size_t k = 0; k + 1 < bounds.size(); ++k)
        spans.push_back({bounds[k], bounds[k + 1] - 1});
    if (bounds.back() + 1 < pageHeight) spans.push_back({bounds.back(), pageHeight - 1});
    auto* out = static_cast<PIET_LAYER*>(GR_CALLOC(spans.size(), sizeof(PIET_LAYER)));
    if (!out) return PIET_ERR_NOMEMORY;
    std::vector<int> active;
    size_t e = 0;
    for (size_t k = 0; k < spans.size(); ++k) {
        PIET_LAYER& layer = out[k];
        layer.first = spans[k].first;
        layer.last = spans[k].second;
        // Events are consumed once across all spans. Inserting by index keeps the list ordered by
        // left edge, because the areas were sorted by xs.
        for (; e < events.size() && events[e].row <= layer.first; ++e) {
            if (events[e].end)
                active.erase(std::remove(active.begin(), active.end(), events[e].area), active.end());
            else
                active.insert(std::lower_bound(active.begin(), active.end(), events[e].area), events[e].area);
        }
        // A band without areas keeps a null list and a zero count, and later becomes one rectangle
        // of the full page width.
        if (active.empty()) continue;
        layer.active = static_cast<int32_t*>(GR_MALLOC(active.size() * sizeof(int32_t)));
        if (!layer.active) {
            piet_FreeLayers(out, int(spans.size()));
            return PIET_ERR_NOMEMORY;
        }
        std::copy(active.begin(), active.end(), layer.active);
        layer.activeCount = int32_t(active.size());
    }
    *layers = out;
    *layerCount = int(spans.size());
    return 0;
}

// Fills each band with the gaps between its areas. On failure the buffers made so far stay in the
// layers for piet_FreeLayers.
uint32_t piet_SetLayerArea(int pageWidth, const PIET_BLOCK* areas, PIET_LAYER* layers, int layerCount) {
    for (int k = 0; k < layerCount; ++k) {
        PIET_LAYER& layer = layers[k];
        // n areas side by side leave at most n + 1 gaps, counting both margins.
        const int capacity = layer.activeCount + 1;
        layer.rects = static_cast<PIET_RECT*>(GR_CALLOC(size_t(capacity), sizeof(PIET_RECT)));
        layer.links = static_cast<int32_t*>(GR_MALLOC(size_t(capacity) * sizeof(int32_t)));
        if (!layer.rects || !layer.links) return PIET_ERR_NOMEMORY;
        int x = 0, n = 0;
        auto add = [&](int xs, int xe) {
            layer.rects[n] = {uint16_t(xs), uint16_t(layer.first), uint16_t(xe), uint16_t(layer.last)};
            layer.links[n] = -1;
            ++n;
        };
        // x is the first column not yet covered. On a page 1000 wide, areas at 100 to 299 and 400
        // to 899 give the gaps 0 to 99, 300 to 399 and 900 to 999. Touching areas give none. This
        // expects areas of one band not to overlap in x, since x follows the latest area's right
        // edge.
        for (int i = 0; i < layer.activeCount; ++i) {
            const PIET_BLOCK& a = areas[layer.active[i]];
            if (x < a.xs) add(x, a.xs - 1);
            x = a.xe + 1;
        }
        if (x < pageWidth) add(x, pageWidth - 1);
        layer.rectCount = n;
    }
    return 0;
}

// Joins gaps downwards only where both edges match exactly. If 0 to 99 is free in the bands 100 to
// 199 and 200 to 299, it becomes one rectangle on rows 100 to 299, while 501 to 999 above 501 to
// 599 stays separate.
uint32_t piet_MergeArea(PIET_LAYER* layers, int layerCount) {
    for (int k = 0; k + 1 < layerCount; ++k)
        for (int i = 0; i < layers[k].rectCount; ++i) {
            const PIET_RECT& r = layers[k].rects[i];
            for (int j = 0; j < layers[k + 1].rectCount; ++j)
                if (layers[k + 1].rects[j].xs == r.xs && layers[k + 1].rects[j].xe == r.xe) {
                    layers[k].links[i] = j;
                    break;
                }
        }
    // Follow each chain from the top; the rectangles taken in are marked (ys > ye) and dropped.
    for (int k = 0; k < layerCount; ++k)
        for (int i = 0; i < layers[k].rectCount; ++i) {
            PIET_RECT& top = layers[k].rects[i];
            if (top.ys > top.ye) continue;
            int band = k, at = i;
            // Links are positions in the next band's rects, so no rectangle may be moved until all
            // chains are followed. Going from the top band down means a chain is entered at its
            // highest rectangle.
            while (band + 1 < layerCount && layers[band].links[at] >= 0) {
                const int below = layers[band].links[at];
                PIET_RECT& next = layers[band + 1].rects[below];
                if (next.ys > next.ye) break;
                top.ye = next.ye;
                next.ys = 1;
                next.ye = 0;
                ++band;
                at = below;
            }
        }
    // Closes the holes left by the marked rectangles. The links are not moved along and no longer
    // match the rects after this.
    for (int k = 0; k < layerCount; ++k) {
        int n = 0;
        for (int i = 0; i < layers[k].rectCount; ++i)
            if (layers[k].rects[i].ys <= layers[k].rects[i].ye) layers[k].rects[n++] = layers[k].rects[i];
        layers[k].rectCount = n;
    }
    return 0;
}

// Copies the remaining rectangles into one array owned by the caller, so the layers can be freed
// afterwards. A page without free space gives null, zero and success.
uint32_t piet_SetPartArea(const PIET_LAYER* layers, int layerCount, PIET_RECT** rects, int* rectCount) {
    *rects = nullptr;
    *rectCount = 0;
    int total = 0;
    for (int k = 0; k < layerCount; ++k)
        total += layers[k].rectCount;
    if (total == 0) return 0;
    auto* out = static_cast<PIET_RECT*>(GR_MALLOC(size_t(total) * sizeof(PIET_RECT)));
    if (!out) return PIET_ERR_NOMEMORY;
    int n = 0;
    for (int k = 0; k < layerCount; ++k)
        for (int i = 0; i < layers[k].rectCount; ++i)
            out[n++] = layers[k].rects[i];
    *rects = out;
    *rectCount = n;
    return 0;
}

uint32_t piet_DivideArea(int pageWidth, int pageHeight, PIET_BLOCK* areas, int count, PIET_RECT** rects,
                         int* rectCount) {
    if (!rects || !rectCount) return PIET_ERR_NOMEMORY;
    *rects = nullptr;
    *rectCount = 0;
    if (!areas || count <= 0) return 0;
    PIET_LAYER* layers = nullptr;
    int layerCount = 0;
    uint32_t r = piet_SetLayer(pageHeight, areas, count, &layers, &layerCount);
    if (r == 0) r = piet_SetLayerArea(pageWidth, areas, layers, layerCount);
    if (r == 0) r = piet_MergeArea(layers, layerCount);
    if (r == 0) r = piet_SetPartArea(layers, layerCount, rects, rectCount);
    // Runs on success and failure alike; when piet_SetLayer failed, layers is null and nothing is
    // freed.
    piet_FreeLayers(layers, layerCount);
    return r;
}

uint32_t piet_PartitionRects(int pageWidth, int pageHeight, int resolution, PIET_BLOCK* items, int count,
                             PIET_RECT** rects, int* rectCount) {
    if (!rects || !rectCount) return PIET_ERR_NOMEMORY;
    *rects = nullptr;
    *rectCount = 0;
    if (!items || count <= 0) return 0;
    // The distances are given for 400 dots per inch and scaled with integer division: at 300, the
    // row pass uses 15, 45 and 7 instead of 20, 60 and 10.
    const int r = resolution;
    PIET_BLOCK* blocks = nullptr;
    int blockCount = 0;
    // A failed grouping is reported, not taken for a page without text.
    if (uint32_t s = piet_GyouTextBlock(items, count, &blocks, &blockCount, 20 * r / 400, 60 * r / 400,
                                        10 * r / 400, 0))
        return s;
    PIET_BLOCK* areas = nullptr;
    int areaCount = 0;
    // The second pass works on the row blocks in the vertical direction and joins those stacked
    // closely into areas, with wider tolerances of 40 and 100.
    uint32_t s = piet_GyouTextBlock(blocks, blockCount, &areas, &areaCount, 40 * r / 400, 100 * r / 400,
                                    10 * r / 400, 1);
    if (s == 0) s = piet_nest2d(areas, &areaCount);
    if (s == 0) s = piet_DivideArea(pageWidth, pageHeight, areas, areaCount, rects, rectCount);
    // Both block arrays are only intermediate. The result in rects is a separate allocation and
    // stays null when a step failed.
    GR_FREE(blocks);
    GR_FREE(areas);
    return s;
}

uint32_t piet_PtintText(const PIET_BLOCK* blocks, int count, const char* path) {
    FILE* f = openDump(path);
    if (!f) return PIET_ERR_FILE;
    for (int i = 0; i < count; ++i)
        writeArea(f, blocks[i].xs, blocks[i].ys, blocks[i].xe, blocks[i].ye);
    return closeDump(f);
}

// Draws each band as a strip over the full page width, whatever areas it holds.
uint32_t piet_PtintLayer(int pageWidth, const PIET_LAYER* layers, int count, const char* path) {
    FILE* f = openDump(path);
    if (!f) return PIET_ERR_FILE;
    for (int i = 0; i < count; ++i)
        writeArea(f, 0, layers[i].first, pageWidth - 1, layers[i].last);
    return closeDump(f);
}

// Shows the rects as they stand at the call: the gaps of single bands after piet_SetLayerArea, the
// joined ones after piet_MergeArea.
uint32_t piet_PtintLayerArea(const PIET_LAYER* layers, int count, const char* path) {
    FILE* f = openDump(path);
    if (!f) return PIET_ERR_FILE;
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < layers[i].rectCount; ++k) {
            const PIET_RECT& r = layers[i].rects[k];
            writeArea(f, r.xs, r.ys, r.xe, r.ye);
        }
    return closeDump(f);
}

uint32_t piet_PtintPartArea(const PIET_RECT* rects, int count, const char* path) {
    FILE* f = openDump(path);
    if (!f) return PIET_ERR_FILE;
    for (int i = 0; i < count; ++i)
        writeArea(f, rects[i].xs, rects[i].ys, rects[i].xe, rects[i].ye);
    return closeDump(f);
}

GR_END_C
