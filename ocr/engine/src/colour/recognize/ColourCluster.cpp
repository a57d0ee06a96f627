/*
 * Reduces the number of colours in a page tree by merging similar ones and rewriting the colour
 * slots through the palette. A typical pass walks the selected slots to fill a table of distinct
 * RGB values, converts them to HSI, groups them by distance or by pairwise nearness, and walks
 * again to give slots their group's colour. ColorClust chains such passes from narrow selections
 * to the whole page, and a later pass counts the colours its predecessors left. ClustMaxColorNum
 * instead starts from the palette's referred entries when they exceed its room. ClustLimitColor
 * clusters one vector per coloured element and depends on its collecting and writing walks
 * visiting slots in the same order.
 */
#include "colour/recognize/ColourCluster.h"

#include "cluster/Clustering.h"
#include "colour/recognize/ColourModel.h"
#include "colour/recognize/ColourUtil.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <queue>
#include <vector>

namespace {

// Both edges belong to the rectangle, so left 10 and right 19 give a width of 10.
int rectArea(const VUMOOCR_AREA& a) {
    return (static_cast<int>(a.right) - a.left + 1) * (static_cast<int>(a.bottom) - a.top + 1);
}

// The end points may come in either order, hence the absolute values. The added 1 keeps a straight
// line from having no area: x from 0 to 99 at a constant y gives 100 * 1.
int lineArea(const tagRuledLineColor* l) {
    return (std::abs(static_cast<int>(l->x2) - l->x1) + 1) * (std::abs(static_cast<int>(l->y2) - l->y1) + 1);
}

bool backgroundsSelected(int t) {
    return t == CLUST_BACKGROUNDS || t == CLUST_CELL_BACKGROUNDS || t == CLUST_ALL;
}
// Separator domains are selected together with the ruled lines and are counted in the same usage
// class.
bool separatorsSelected(int t) {
    return t == CLUST_LINES || t == CLUST_LINES_AND_CHARS || t == CLUST_ALL;
}
bool charsSelected(int t) {
    return t == CLUST_CHARS_WITH_RECT || t == CLUST_LINES_AND_CHARS || t == CLUST_CHARS || t == CLUST_ALL;
}

// A missing side reads as number 0, which lets isBorderOf compare all four sides without null
// checks.
int lineNumberOf(const tagRuledLineColor* l) {
    return l ? l->lineNo : 0;
}

bool isBorderOf(const tagRuledLineColor* line, const tagCornerColor* c) {
    const int n = line->lineNo;
    return n == lineNumberOf(c->topLine) || n == lineNumberOf(c->bottomLine) ||
           n == lineNumberOf(c->leftLine) || n == lineNumberOf(c->rightLine);
}

// The value matters only for CLUST_LINE_NUMBER and the corner only for the border and inner
// targets. Targets that concern backgrounds or characters fall to the default and select no line.
bool lineSelected(int t, int value, const tagRuledLineColor* line, const tagCornerColor* corner) {
    switch (t) {
    case CLUST_LINES:
    case CLUST_LINES_AND_CHARS:
    case CLUST_ALL:
        return true;
    case CLUST_LINE_NUMBER:
        return line->lineNo == value;
    case CLUST_BORDER_LINES:
        return isBorderOf(line, corner);
    case CLUST_INNER_LINES:
        return !isBorderOf(line, corner);
    default:
        return false;
    }
}

// The slots of one clustering step, in the walk order of the counting and the rewriting.
struct SlotWalk {
    int target;
    int value;
    // Keeps the walk on the lines of the current table level; cells inside its corners are then
    // not entered.
    bool noDescent;
    bool stopAtMatch; // target 4 counting: no further descent once a matching line was seen
    // Stays set for the rest of the walk, so later corners are still checked for lines but their
    // cells are no longer entered. A new SlotWalk is needed for another pass.
    bool matched = false;

    // A negative domain walks the whole cell including its own fill; otherwise just the domain
    // with that index is walked, without the fill. The visitor receives the slot, a usage class (1
    // background, 2 line or separator, 3 character) and the element's area. Nested cells come back
    // here with -1.
    template <typename Visit> void page(tagCellColor* cell, int domain, Visit& visit) {
        if (!cell) return;
        if (domain < 0 && backgroundsSelected(target)) visit(&cell->fill, 1, rectArea(cell->area));
        for (uint32_t d = 0; d < cell->domainCount; ++d)
            if (domain < 0 || static_cast<uint32_t>(domain) == d)
                this->domain(cell->domains[d], domain >= 0, visit);
    }

    template <typename Visit> void domain(tagDomainColor* d, bool oneDomain, Visit& visit) {
        if (!d) return;
        // Domains of kind 4 and 5 hold their separator colour in charColor, so it is reported as
        // class 2 rather than as a character.
        if (d->kind == 4 || d->kind == 5) {
            if (separatorsSelected(target)) visit(&d->charColor, 2, rectArea(d->area));
        } else if (d->kind == 1) {
            for (uint32_t k = 0; k < d->cornerCount; ++k) {
                tagCornerColor* corner = d->corners[k];
                for (uint32_t l = 0; l < corner->lineCount; ++l) {
                    tagRuledLineColor* line = corner->lines[l];
                    if (!lineSelected(target, value, line, corner)) continue;
                    visit(&line->color, 2, lineArea(line));
                    if (stopAtMatch) matched = true;
                }
                if (oneDomain && backgroundsSelected(target))
                    for (uint32_t c = 0; c < corner->cellCount; ++c)
                        visit(&corner->cells[c]->fill, 1, rectArea(corner->cells[c]->area));
                // The test comes after the corner's lines have been visited, so a match in this
                // corner already keeps its own cells from being entered.
                if (noDescent || matched) continue;
                for (uint32_t c = 0; c < corner->cellCount; ++c)
                    page(corner->cells[c], -1, visit);
            }
        } else if (d->kind == 0 && charsSelected(target)) {
            for (uint32_t c = 0; c < d->charCount; ++c) {
                tagCharColor* ch = d->chars[c];
                // CLUST_CHARS takes characters with or without a rectangle; only
                // CLUST_CHARS_WITH_RECT filters them here.
                if (!ch || (target == CLUST_CHARS_WITH_RECT && !CharHasRect(ch))) continue;
                visit(&ch->charColor, 3, rectArea(ch->imageArea));
            }
        }
    }
};

// Every element's colour slot for the clustering to a cluster limit: the page background, then per
// domain its separator colour, its characters, its ruled lines and its cells, each cell as a page.
// Slots without a colour are passed over.
template <typename Visit> void limitWalk(tagCellColor* cell, Visit& visit) {
    // Counting, collecting and rewriting for the cluster limit all use this walk, and a slot is
    // identified merely by its position in it. Changing the order or the skipping of colourless
    // slots for one of them would assign clusters to the wrong elements. Ruled lines and cells are
    // taken from the domain's own lists here, not through its corners.
    if (!cell) return;
    if (cell->fill.color) visit(&cell->fill, 1);
    for (uint32_t n = 0; n < cell->domainCount; ++n) {
        tagDomainColor* d = cell->domains[n];
        if (!d) continue;
        if ((d->kind == 4 || d->kind == 5) && d->charColor.color) visit(&d->charColor, 2);
        for (uint32_t c = 0; d->kind == 0 && c < d->charCount; ++c)
            if (d->chars[c] && d->chars[c]->charColor.color) visit(&d->chars[c]->charColor, 3);
        if (d->kind != 1) continue;
        for (uint32_t l = 0; l < d->lineCount; ++l)
            if (d->lines[l] && d->lines[l]->color.color) visit(&d->lines[l]->color, 2);
        for (uint32_t c = 0; c < d->cellCount; ++c)
            limitWalk(d->cells[c], visit);
    }
}

// Matches exact RGB values. The count test matters because a free entry is zeroed and would
// otherwise be found as black.
int findRGB(const COLOR_COUNT* table, int count, const RGBHSI* c) {
    for (int k = 0; k < count; ++k)
        if (table[k].count && table[k].R == c->R && table[k].G == c->G && table[k].B == c->B) return k;
    return -1;
}

// Relies on a table that was zeroed and then filled from the front without gaps; the first entry
// with count 0 ends the used part.
int usedEntries(const COLOR_COUNT* table, int size) {
    int m = 0;
    while (m < size && table[m].count)
        ++m;
    return m;
}

// Gives entries an identity mapping, target equal to index, and derives HSI from RGB scaled to
// 0..1. It runs after counting, when the number of used entries is known.
void prepareEntries(COLOR_COUNT* table, int m) {
    for (int k = 0; k < m; ++k) {
        table[k].index = k;
        table[k].target = k;
        RGB2HSI(&table[k].H, &table[k].S, &table[k].I, table[k].R / 255.0f, table[k].G / 255.0f,
                table[k].B / 255.0f);
    }
}

int roundComponent(double x) {
    return static_cast<int>(x + 0.5);
}

// Lazy heap of cluster pairs keyed (distance, i, j): an entry is current while neither cluster has
// changed since it was pushed, so the heap's top is the smallest current pair in the tie order of the
// full pair list rebuilt after every merge.
struct Pair {
    int d, i, j;
    // Versions of clusters i and j at the time of the push; a mismatch later marks the entry as
    // outdated.
    uint32_t vi, vj;
    // With std::greater this turns the priority queue into a min-heap. Equal distances are settled
    // by the smaller i, then the smaller j, which keeps the merge order deterministic.
    bool operator>(const Pair& o) const {
        if (d != o.d) return d > o.d;
        if (i != o.i) return i > o.i;
        return j > o.j;
    }
};

// Agglomerative clustering of n HSI triples. The bound is a cluster count when byNumber is set and
// a distance otherwise. Returns 0 on success and -1 when memory runs out; for n <= 0 it succeeds
// with a null result. The caller owns the result and releases it with free_clust.
int clusterCore(int n, const float* vectors, bool byNumber, int bound, int* clusterCount, HSI_CLUSTER** out) {
    *clusterCount = 0;
    *out = nullptr;
    if (n <= 0) return 0;
    try {
        std::vector<std::vector<int32_t>> members(static_cast<size_t>(n));
        // Each cluster starts with one vector, so the initial means are the vectors themselves.
        std::vector<float> means(vectors, vectors + static_cast<size_t>(n) * 3);
        std::vector<uint32_t> version(static_cast<size_t>(n), 0);
        std::vector<char> live(static_cast<size_t>(n), 1);
        for (int k = 0; k < n; ++k)
            members[k].push_back(k);
        std::vector<Pair> store;
        // Every pair i < j is stored once, n * (n - 1) / 2 in total, for example 6 pairs for 4
        // colours. Memory therefore grows with the square of the number of colours.
        store.reserve(static_cast<size_t>(n) * static_cast<size_t>(n - 1) / 2);
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                store.push_back({clust_distance_hsi(&means[i * 3], &means[j * 3]), i, j, 0, 0});
        std::priority_queue<Pair, std::vector<Pair>, std::greater<Pair>> heap(std::greater<Pair>(),
                                                                              std::move(store));
        int clusters = n;
        while (!heap.empty()) {
            // Checked before the top pair is examined, so an input that already has no more
            // clusters than the bound is returned unmerged.
            if (byNumber && clusters <= bound) break;
            const Pair p = heap.top();
            // Outdated entries are dropped when they surface instead of being searched for after a
            // merge. Without this check a pair could be merged on the distance of means that no
            // longer exist.
            if (!live[p.i] || !live[p.j] || version[p.i] != p.vi || version[p.j] != p.vj) {
                heap.pop();
                continue;
            }
            // The top is the smallest current distance, so no remaining pair can be below the
            // bound either. A distance equal to the bound is not merged.
            if (!byNumber && p.d >= bound) break;
            heap.pop();
            // Since i < j holds for every pair, the cluster with the lower index survives. A
            // cluster's index is therefore also its smallest member.
            std::vector<int32_t>& into = members[p.i];
            into.insert(into.end(), members[p.j].begin(), members[p.j].end());
            // Ascending order makes the smallest member the reference hue in calc_m_hsi,
            // independent of the order in which clusters were joined.
            std::sort(into.begin(), into.end());
            members[p.j].clear();
            live[p.j] = 0;
            // Invalidates all heap entries that involve the surviving cluster; entries of the
            // absorbed one are already rejected by its live flag.
            ++version[p.i];
            --clusters;
            // The mean is taken again from the original vectors, so each colour has the same
            // weight however the cluster was built up.
            calc_m_hsi(vectors, into.data(), static_cast<int>(into.size()), &means[p.i * 3]);
            // Only distances to the changed cluster need renewing. The min and max keep i < j, on
            // which the tie order and the choice of survivor depend.
            for (int k = 0; k < n; ++k) {
                if (k == p.i || !live[k]) continue;
                const int a = std::min(k, p.i), b = std::max(k, p.i);
                heap.push({clust_distance_hsi(&means[a * 3], &means[b * 3]), a, b, version[a], version[b]});
            }
        }
        auto* result =
            static_cast<HSI_CLUSTER*>(GR_CALLOC(static_cast<size_t>(clusters), sizeof(HSI_CLUSTER)));
        if (!result) return -1;
        int c = 0;
        for (int k = 0; k < n; ++k) {
            if (!live[k]) continue;
            // The counter advances before the member list is allocated, so on failure free_clust
            // also covers this entry, whose null list it skips.
            HSI_CLUSTER& r = result[c++];
            r.number = k;
            r.count = static_cast<int32_t>(members[k].size());
            r.members = static_cast<int32_t*>(GR_MALLOC(members[k].size() * sizeof(int32_t)));
            if (!r.members) {
                free_clust(result, c);
                return -1;
            }
            std::memcpy(r.members, members[k].data(), members[k].size() * sizeof(int32_t));
            std::memcpy(r.mean, &means[k * 3], sizeof r.mean);
        }
        *clusterCount = clusters;
        *out = result;
        return 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// Rewrites every selected slot whose colour is an entry of a cluster to that cluster's colour.
int writeClusters(tagCellColor* page, const COLOR_COUNT* table, int m, const HSI_CLUSTER* clusters, int n,
                  const std::vector<double>& colours, int target, int value, int domain,
                  COLOR_PALETTE* palette) {
    // Maps a table index to its cluster. The first cluster that names an entry wins, and -1 leaves
    // slots of that colour untouched.
    std::vector<int> clusterOf(static_cast<size_t>(m), -1);
    for (int c = 0; c < n; ++c)
        for (int k = 0; k < clusters[c].count; ++k)
            if (clusterOf[clusters[c].members[k]] < 0) clusterOf[clusters[c].members[k]] = c;
    // Neither descent limit applies when rewriting. After a border or inner line count, which
    // stays at one table level, nested slots that the target selects and whose colour is in the
    // table are rewritten too.
    SlotWalk walk{target == CLUST_CELL_BACKGROUNDS ? CLUST_BACKGROUNDS : target, value, false, false};
    auto visit = [&](COLOR_REF* slot, int, int) {
        if (!slot->color) return;
        const int k = findRGB(table, m, slot->color);
        if (k < 0 || clusterOf[k] < 0) return;
        const double* rgb = &colours[clusterOf[k] * 3];
        // A palette failure leaves this slot as it is; the walk goes on.
        COLOR_PALETTE_getRGBColor(palette, slot, roundComponent(rgb[0]), roundComponent(rgb[1]),
                                  roundComponent(rgb[2]));
    };
    walk.page(page, domain, visit);
    return 0;
}

} // namespace

extern "C" {

int clust_distance_hsi(const float* a, const float* b) {
    float dh = std::fabs(a[0] - b[0]);
    if (360.0f - dh < dh) dh = 360.0f - dh;
    const float d = 1000.0f * (dh / 180.0f + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]));
    return static_cast<int>(d);
}

// Averages hue as offsets from the first member, because a plain average fails at the wrap. Hues
// 350 and 10 give offsets 0 and 20, hence 350 + 10 = 360, the same angle as 0, where the plain
// average would be 180. An empty member list leaves the mean unchanged.
void calc_m_hsi(const float* vectors, const int32_t* members, int count, float* mean) {
    if (count <= 0) return;
    const float h0 = vectors[members[0] * 3];
    float offsets = 0, s = 0, i = 0;
    for (int k = 0; k < count; ++k) {
        const float* v = &vectors[members[k] * 3];
        float d = v[0] - h0;
        if (d > 180.0f) d -= 360.0f;
        if (d < -180.0f) d += 360.0f;
        offsets += d;
        s += v[1];
        i += v[2];
    }
    mean[0] = h0 + offsets / static_cast<float>(count);
    mean[1] = s / static_cast<float>(count);
    mean[2] = i / static_cast<float>(count);
}

// Merges until the closest pair is at least threshold apart. Bad arguments return -1 before the
// outputs are written; a null vector pointer is accepted only when there are no vectors.
int hierarchi_distance_hsi(int n, const float* vectors, int dim, int* clusterCount, HSI_CLUSTER** clusters,
                           int threshold) {
    if (dim != 3 || !clusterCount || !clusters || (n > 0 && !vectors)) return -1;
    return clusterCore(n, vectors, false, threshold, clusterCount, clusters);
}

// Merges the closest pairs until at most limit clusters remain, with the same argument rules and
// ownership as hierarchi_distance_hsi.
int hierarchi_cluster_number_hsi(int n, const float* vectors, int dim, int limit, int* clusterCount,
                                 HSI_CLUSTER** clusters) {
    if (dim != 3 || !clusterCount || !clusters || (n > 0 && !vectors)) return -1;
    return clusterCore(n, vectors, true, limit, clusterCount, clusters);
}

// Accepts null, and skips null member lists so that partly built results can be released. The
// count must not exceed the entries in the array.
void free_clust(HSI_CLUSTER* clusters, int count) {
    if (!clusters) return;
    for (int k = 0; k < count; ++k)
        if (clusters[k].members) GR_FREE(clusters[k].members);
    GR_FREE(clusters);
}

// Adds the selected slots to a table the caller has zeroed, one entry per distinct RGB value. Only
// slots with color_set equal to 1 are counted. The noDescent flag and domain restrict the walk as
// described at SlotWalk.
void ColorNumCount(tagCellColor* page, int size, COLOR_COUNT* table, int target, int value, int noDescent,
                   int domain) {
    if (!table || size <= 0) return;
    SlotWalk walk{target == CLUST_CELL_BACKGROUNDS ? CLUST_BACKGROUNDS : target, value, noDescent != 0,
                  target == CLUST_LINE_NUMBER};
    auto visit = [&](COLOR_REF* slot, int kind, int area) {
        if (slot->color_set != 1 || !slot->color) return;
        int k = findRGB(table, size, slot->color);
        if (k < 0) {
            k = usedEntries(table, size);
            // A full table drops further new colours, while colours already present keep counting.
            if (k >= size) return;
            table[k].R = slot->color->R;
            table[k].G = slot->color->G;
            table[k].B = slot->color->B;
        }
        COLOR_COUNT& e = table[k];
        // This also marks a fresh entry as used, since findRGB and usedEntries recognise one by
        // its nonzero count.
        ++e.count;
        if (kind == 1) ++e.back_count;
        if (kind == 2) ++e.line_count;
        if (kind == 3) ++e.char_count;
        e.area += area;
    };
    walk.page(page, domain, visit);
}

// Splits the area of known colours by usage. The areas array needs three values per table entry
// and is added to, so the caller sets its starting values. Colours missing from the table are
// ignored.
void ColorMensekiCount(tagCellColor* page, int size, const COLOR_COUNT* table, int32_t* areas, int target,
                       int value, int noDescent, int domain) {
    if (!table || !areas || size <= 0) return;
    SlotWalk walk{target == CLUST_CELL_BACKGROUNDS ? CLUST_BACKGROUNDS : target, value, noDescent != 0,
                  target == CLUST_LINE_NUMBER};
    auto visit = [&](COLOR_REF* slot, int kind, int area) {
        if (slot->color_set != 1 || !slot->color) return;
        const int k = findRGB(table, size, slot->color);
        if (k < 0) return;
        // The order within a triple is character, line, background, which is the reverse of the
        // class numbers. A line in entry 2 adds to index 2 * 3 + 1 = 7.
        areas[size_t(k) * 3 + (kind == 3 ? 0 : kind == 2 ? 1 : 2)] += area;
    };
    walk.page(page, domain, visit);
}

// Returns the dominant usage class of a colour. Ties go to background first, then line: counts of
// 2 background, 2 line and 1 character give 1.
int max_youso(const COLOR_COUNT* e) {
    if (e->back_count >= e->line_count && e->back_count >= e->char_count) return 1;
    if (e->line_count >= e->char_count) return 2;
    return 3;
}

// Works in two modes. With an unmerged table, a slot is looked up by its old RGB there and
// receives the RGB of the mapped entry its target names. Without one, the mapped table is searched
// itself and its target is an index into the palette. Failures of the palette calls are not
// reported; the result is 0 on every path.
int ChangeColorPalette(tagCellColor* page, const COLOR_COUNT* mapped, const COLOR_COUNT* unmerged, int count,
                       int target, int value, int noDescent, int domain, COLOR_PALETTE* palette) {
    if (!mapped || !palette) return 0;
    SlotWalk walk{target == CLUST_CELL_BACKGROUNDS ? CLUST_BACKGROUNDS : target, value, noDescent != 0,
                  false};
    auto visit = [&](COLOR_REF* slot, int, int) {
        if (!slot->color) return;
        const COLOR_COUNT* look = unmerged ? unmerged : mapped;
        int k = -1;
        for (int e = 0; e < count; ++e)
            if (look[e].R == slot->color->R && look[e].G == slot->color->G && look[e].B == slot->color->B) {
                k = e;
                break;
            }
        if (k < 0) return;
        if (unmerged) {
            const int t = look[k].target;
            // A target outside the table leaves the slot as it is.
            if (t < 0 || t >= count) return;
            COLOR_PALETTE_getRGBColor(palette, slot, mapped[t].R, mapped[t].G, mapped[t].B);
        } else {
            const int t = mapped[k].target;
            if (t < 0 || static_cast<uint32_t>(t) >= palette->count) return;
            // The palette call takes its source as a slot, so the entry's colour is wrapped in a
            // temporary one.
            COLOR_REF source{};
            source.color = palette->entries[t]->color;
            COLOR_PALETTE_getColor(palette, slot, &source);
        }
    };
    walk.page(page, domain, visit);
    return 0;
}

// Merges colours by HSI distance and gives a cluster its area-weighted mean colour. The
// elementCount is the table's capacity for distinct colours; with one or none there is nothing to
// merge. Returns 0 on success and 1 on failure.
int HierarchiClustDistance(tagCellColor* page, int elementCount, int target, int value, int domain,
                           COLOR_PALETTE* palette) {
    if (elementCount <= 1) return 0;
    auto* table =
        static_cast<COLOR_COUNT*>(GR_CALLOC(static_cast<size_t>(elementCount), sizeof(COLOR_COUNT)));
    if (!table) return 1;
    // Border and inner lines are relative to one table, so nested tables are kept out of the
    // count. HyouLineClust visits those separately.
    const bool noDescent = target == CLUST_BORDER_LINES || target == CLUST_INNER_LINES;
    ColorNumCount(page, elementCount, table, target, value, noDescent, domain);
    const int m = usedEntries(table, elementCount);
    prepareEntries(table, m);
    // Only the saturation used for measuring distance is adjusted. The RGB values must stay
    // intact, because writeClusters finds slots by them.
    for (int k = 0; k < m; ++k)
        if (target == CLUST_BACKGROUNDS || (target == CLUST_ALL && max_youso(&table[k]) == 1))
            table[k].S = s_change(table[k].S, table[k].I);
    if (m < 2) {
        GR_FREE(table);
        return 0;
    }
    // Thresholds are in the units of clust_distance_hsi. At 200, two colours of equal saturation
    // and intensity merge when their hues are less than about 36 degrees apart; at 800 the limit
    // is about 144 degrees.
    int threshold = 350;
    switch (target) {
    case CLUST_BACKGROUNDS:
    case CLUST_ALL:
        threshold = 200;
        break;
    case CLUST_LINES:
        threshold = 325;
        break;
    case CLUST_CHARS_WITH_RECT:
        threshold = 400;
        break;
    case CLUST_BORDER_LINES:
    case CLUST_INNER_LINES:
        threshold = 800;
        break;
    default:
        break;
    }
    int rc = 1;
    HSI_CLUSTER* clusters = nullptr;
    int n = 0;
    try {
        std::vector<float> vectors(static_cast<size_t>(m) * 3);
        for (int k = 0; k < m; ++k) {
            vectors[k * 3] = table[k].H;
            vectors[k * 3 + 1] = table[k].S;
            vectors[k * 3 + 2] = table[k].I;
        }
        if (hierarchi_distance_hsi(m, vectors.data(), 3, &n, &clusters, threshold) == 0) {
            std::vector<double> colours(static_cast<size_t>(n) * 3, 0.0);
            for (int c = 0; c < n; ++c) {
                const HSI_CLUSTER& cl = clusters[c];
                double* rgb = &colours[c * 3];
                // A cluster of one keeps its exact colour, with no averaging.
                if (cl.count == 1) {
                    const COLOR_COUNT& e = table[cl.members[0]];
                    rgb[0] = e.R, rgb[1] = e.G, rgb[2] = e.B;
                    continue;
                }
                // Larger areas pull the mean towards their colour: R 200 on area 300 and R 100 on
                // area 100 give 70000 / 400 = 175.
                double area = 0;
                for (int k = 0; k < cl.count; ++k) {
                    const COLOR_COUNT& e = table[cl.members[k]];
                    area += e.area;
                    rgb[0] += static_cast<double>(e.area) * e.R;
                    rgb[1] += static_cast<double>(e.area) * e.G;
                    rgb[2] += static_cast<double>(e.area) * e.B;
                }
                for (int q = 0; q < 3; ++q)
                    rgb[q] = area > 0 ? rgb[q] / area : 0.0;
            }
            rc = writeClusters(page, table, m, clusters, n, colours, target, value, domain, palette);
        }
    } catch (const std::bad_alloc&) {
        rc = 1;
    }
    free_clust(clusters, n);
    GR_FREE(table);
    return rc;
}

// Merges colours by the pairwise verdict of IsNearColor instead of an HSI threshold. The verdicts
// form a bit matrix, MakeGroup turns it into groups, and the members of a group take their
// area-weighted mean. Returns 0 on success and 1 on failure.
int ColorClustIsNear(tagCellColor* page, int elementCount, int target, int value, int domain,
                     COLOR_PALETTE* palette) {
    if (elementCount <= 1) return 0;
    auto* table =
        static_cast<COLOR_COUNT*>(GR_CALLOC(static_cast<size_t>(elementCount), sizeof(COLOR_COUNT)));
    if (!table) return 1;
    ColorNumCount(page, elementCount, table, target, value, 0, domain);
    const int m = usedEntries(table, elementCount);
    prepareEntries(table, m);
    if (m < 2) {
        GR_FREE(table);
        return 0;
    }
    // Class code handed to IsNearColor for both colours. It stays 0 for targets not listed, and
    // the classes are then chosen per pair from the dominant usage.
    int fixedClass = 0;
    switch (target) {
    case CLUST_BACKGROUNDS:
        fixedClass = 1;
        break;
    case CLUST_LINES:
        fixedClass = 2;
        break;
    case CLUST_CHARS_WITH_RECT:
        fixedClass = 3;
        break;
    case CLUST_LINE_NUMBER:
        fixedClass = 4;
        break;
    case CLUST_BORDER_LINES:
        fixedClass = 132;
        break;
    case CLUST_INNER_LINES:
        fixedClass = 5;
        break;
    case CLUST_CHARS:
        fixedClass = 133;
        break;
    case CLUST_CELL_BACKGROUNDS:
        fixedClass = 14;
        break;
    default:
        break;
    }
    // True only for exact black and exact white; a near black such as 1, 1, 1 does not qualify.
    auto pure = [](const COLOR_COUNT& e) {
        return (e.R == 0 && e.G == 0 && e.B == 0) || (e.R == 255 && e.G == 255 && e.B == 255);
    };
    // One bit per colour, rounded up to whole bytes: 10 colours need 2 bytes per row.
    const size_t rowBytes = (static_cast<size_t>(m) + 7) / 8;
    int rc = 1;
    uint8_t* bits = static_cast<uint8_t*>(GR_CALLOC(rowBytes * static_cast<size_t>(m), 1));
    auto** rows = static_cast<const uint8_t**>(GR_MALLOC(static_cast<size_t>(m) * sizeof(uint8_t*)));
    auto* copy = static_cast<COLOR_COUNT*>(GR_MALLOC(static_cast<size_t>(m) * sizeof(COLOR_COUNT)));
    ITEM_GROUP* groups = nullptr;
    int groupCount = 0;
    if (bits && rows && copy) {
        for (int a = 0; a < m; ++a) {
            rows[a] = bits + rowBytes * a;
            // Marks a colour as near itself. The highest bit comes first, so column 10 is byte 1
            // with mask 0x80 >> 2 = 0x20.
            bits[rowBytes * a + a / 8] |= static_cast<uint8_t>(0x80 >> (a % 8));
            for (int b = a + 1; b < m; ++b) {
                const COLOR_COUNT& x = table[a];
                const COLOR_COUNT& y = table[b];
                int c1 = fixedClass, c2 = fixedClass, kind = fixedClass;
                if (!fixedClass) {
                    c1 = max_youso(&x);
                    c2 = max_youso(&y);
                    kind = pure(x) || pure(y) ? COLOUR_KIND_ACHROMATIC : COLOUR_KIND_MIXED;
                }
                if (!IsNearColor(x.R, x.G, x.B, x.H, x.S, x.I, c1, y.R, y.G, y.B, y.H, y.S, y.I, c2, kind,
                                 nullptr))
                    continue;
                // Each pair is tested once, so the verdict is entered in both rows to keep the
                // matrix symmetric.
                bits[rowBytes * a + b / 8] |= static_cast<uint8_t>(0x80 >> (b % 8));
                bits[rowBytes * b + a / 8] |= static_cast<uint8_t>(0x80 >> (a % 8));
            }
        }
        if (MakeGroup(rows, m, &groups, &groupCount) == 0) {
            // The means go into a copy because the table must keep the old colours, by which
            // ChangeColorPalette recognises the slots.
            std::memcpy(copy, table, static_cast<size_t>(m) * sizeof(COLOR_COUNT));
            for (int g = 0; g < groupCount; ++g) {
                const ITEM_GROUP& grp = groups[g];
                double area = 0, r = 0, gr = 0, b = 0;
                for (int k = 0; k < grp.count; ++k) {
                    const COLOR_COUNT& e = table[grp.members[k]];
                    area += e.area;
                    r += static_cast<double>(e.area) * e.R;
                    gr += static_cast<double>(e.area) * e.G;
                    b += static_cast<double>(e.area) * e.B;
                }
                // Without any area there is no weighted mean; the members keep their own colours
                // and a division by zero is avoided.
                if (area == 0 || grp.count == 0) continue;
                for (int k = 0; k < grp.count; ++k) {
                    COLOR_COUNT& e = copy[grp.members[k]];
                    // The mean is truncated here, not rounded as in writeClusters: 175.9 becomes
                    // 175.
                    e.R = static_cast<int>(r / area);
                    e.G = static_cast<int>(gr / area);
                    e.B = static_cast<int>(b / area);
                    e.target = grp.members[0];
                }
            }
            rc = ChangeColorPalette(page, copy, table, m,
                                    target == CLUST_CELL_BACKGROUNDS ? CLUST_BACKGROUNDS : target, value, 0,
                                    domain, palette);
            FreeGroup(groups, groupCount);
        }
    }
    // The three buffers are requested together, so any of them may be null when another one
    // failed.
    if (bits) GR_FREE(bits);
    if (rows) GR_FREE(rows);
    if (copy) GR_FREE(copy);
    GR_FREE(table);
    return rc;
}

// The recursion into nested cells shares the caller's two variables and does not reset them, so
// they must be initialised before the first call. ColorClust starts with INT_MAX and 0.
void CelllineNumberCount(const tagDomainColor* d, int* smallest, int* largest) {
    if (!d || !smallest || !largest) return;
    for (uint32_t k = 0; k < d->cornerCount; ++k) {
        const tagCornerColor* corner = d->corners[k];
        for (uint32_t l = 0; l < corner->lineCount; ++l) {
            const int n = corner->lines[l]->lineNo;
            if (n < *smallest)
                *smallest = n;
            else if (n > *largest)
                *largest = n;
        }
        for (uint32_t c = 0; c < corner->cellCount; ++c) {
            const tagCellColor* cell = corner->cells[c];
            for (uint32_t n = 0; n < cell->domainCount; ++n)
                CelllineNumberCount(cell->domains[n], smallest, largest);
        }
    }
}

// Merges the border lines and then the inner lines of one table, and repeats this for tables
// nested in its cells. An index outside the page's domains is accepted and does nothing.
int HyouLineClust(tagCellColor* page, int domain, int elementCount, COLOR_PALETTE* palette) {
    if (!page || domain < 0 || static_cast<uint32_t>(domain) >= page->domainCount) return 0;
    if (HierarchiClustDistance(page, elementCount, CLUST_BORDER_LINES, 0, domain, palette)) return 1;
    if (HierarchiClustDistance(page, elementCount, CLUST_INNER_LINES, 0, domain, palette)) return 1;
    tagDomainColor* d = page->domains[domain];
    for (uint32_t k = 0; k < d->cornerCount; ++k)
        for (uint32_t c = 0; c < d->corners[k]->cellCount; ++c) {
            tagCellColor* cell = d->corners[k]->cells[c];
            for (uint32_t n = 0; n < cell->domainCount; ++n)
                if (cell->domains[n]->kind == 1 &&
                    HyouLineClust(cell, static_cast<int>(n), elementCount, palette))
                    return 1;
        }
    return 0;
}

// Runs the passes from the narrowest selection to the widest. Their order affects the result,
// since a pass counts colours that earlier ones have already rewritten. The first failure ends the
// sequence with 1 and leaves earlier changes in place.
int ColorClust(tagCellColor* page, int elementCount, COLOR_PALETTE* palette) {
    if (!page) return 0;
    for (uint32_t d = 0; d < page->domainCount; ++d) {
        int smallest = INT_MAX, largest = 0;
        CelllineNumberCount(page->domains[d], &smallest, &largest);
        // A domain without lines leaves smallest at INT_MAX, and no pass is run for it.
        for (int n = smallest; n <= largest && smallest != INT_MAX; ++n)
            if (ColorClustIsNear(page, elementCount, CLUST_LINE_NUMBER, n, static_cast<int>(d), palette))
                return 1;
    }
    for (uint32_t d = 0; d < page->domainCount; ++d)
        if (HyouLineClust(page, static_cast<int>(d), elementCount, palette)) return 1;
    if (HierarchiClustDistance(page, elementCount, CLUST_LINES, 0, -1, palette)) return 1;
    if (ColorClustIsNear(page, elementCount, CLUST_CHARS, 0, -1, palette)) return 1;
    if (HierarchiClustDistance(page, elementCount, CLUST_CHARS_WITH_RECT, 0, -1, palette)) return 1;
    if (ColorClustIsNear(page, elementCount, CLUST_CELL_BACKGROUNDS, 0, -1, palette)) return 1;
    if (HierarchiClustDistance(page, elementCount, CLUST_BACKGROUNDS, 0, -1, palette)) return 1;
    // Runs ahead of the final pass so that the clustering over all elements sees the adjusted
    // colours.
    if (ChangeAchromaticColor(page, palette)) return 1;
    return HierarchiClustDistance(page, elementCount, CLUST_ALL, 0, -1, palette);
}

// Merges the palette's referred, non-reserved colours down to the limit and rewrites the page
// accordingly. The two unnamed arguments are ignored. Returns 1 when clustering or an allocation
// fails.
int HierarchiClustNumber(tagCellColor* page, int, int limit, COLOR_PALETTE* palette) {
    if (!palette) return 0;
    std::vector<COLOR_COUNT> members;
    std::vector<float> vectors;
    try {
        // Starting behind the reserved entries keeps those out of the merge.
        for (uint32_t e = palette->reserved; e < palette->count; ++e) {
            if (!REFERRED_COLOR_IsReferred(palette->entries[e])) continue;
            const RGBHSI* c = palette->entries[e]->color;
            COLOR_COUNT m{};
            // The target is the entry's own position, so ChangeColorPalette reads the new colour
            // at the same index in the mapped copy.
            m.index = m.target = static_cast<int32_t>(members.size());
            m.R = c->R, m.G = c->G, m.B = c->B;
            m.count = 1;
            RGB2HSI(&m.H, &m.S, &m.I, c->R / 255.0f, c->G / 255.0f, c->B / 255.0f);
            members.push_back(m);
            vectors.insert(vectors.end(), {m.H, m.S, m.I});
        }
        const int m = static_cast<int>(members.size());
        if (m < 2) return 0;
        HSI_CLUSTER* clusters = nullptr;
        int n = 0;
        if (hierarchi_cluster_number_hsi(m, vectors.data(), 3, limit, &n, &clusters)) return 1;
        std::vector<COLOR_COUNT> mapped(members);
        for (int c = 0; c < n; ++c) {
            // Colours count equally here, whatever area they cover: R values 10 and 13 give 11.5,
            // rounded to 12.
            double r = 0, g = 0, b = 0;
            for (int k = 0; k < clusters[c].count; ++k) {
                const COLOR_COUNT& e = members[clusters[c].members[k]];
                r += e.R, g += e.G, b += e.B;
            }
            const double cnt = clusters[c].count;
            for (int k = 0; k < clusters[c].count; ++k) {
                COLOR_COUNT& e = mapped[clusters[c].members[k]];
                e.R = roundComponent(r / cnt), e.G = roundComponent(g / cnt), e.B = roundComponent(b / cnt);
            }
        }
        free_clust(clusters, n);
        return ChangeColorPalette(page, mapped.data(), members.data(), m, CLUST_ALL, 0, 0, -1, palette);
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

// Acts only when the referred colours do not fit the palette. With max_colors 16 and 4 reserved,
// room is 12; 15 referred colours, 2 of them reserved, leave 13 to place, so they are clustered to
// 12.
int ClustMaxColorNum(tagCellColor* page, int layoutFlags, COLOR_PALETTE* palette) {
    if (!palette) return 0;
    int r = 0, n = 0;
    for (uint32_t e = 0; e < palette->count; ++e) {
        if (!REFERRED_COLOR_IsReferred(palette->entries[e])) continue;
        ++n;
        if (e < palette->reserved) ++r;
    }
    const int room = palette->max_colors - static_cast<int>(palette->reserved);
    if (room >= n - r) return 0;
    // With no room beside the reserved colours there is nothing to cluster into, so
    // IsNearReservedColor handles the page instead.
    if (room == 0)
        return IsNearReservedColor(page, n, IsStandardReserved(palette) ? 1 : 2, layoutFlags, palette);
    return HierarchiClustNumber(page, n - r, room, palette);
}

// Only ever raises the caller's value, including for lines in nested cells, so it must be
// initialised first.
void MaxCelllineNumber(tagCellColor* page, int* largest) {
    if (!page || !largest) return;
    for (uint32_t d = 0; d < page->domainCount; ++d) {
        const tagDomainColor* domain = page->domains[d];
        if (!domain) continue;
        for (uint32_t k = 0; k < domain->cornerCount; ++k) {
            const tagCornerColor* corner = domain->corners[k];
            for (uint32_t l = 0; l < corner->lineCount; ++l)
                *largest = std::max(*largest, static_cast<int>(corner->lines[l]->lineNo));
            for (uint32_t c = 0; c < corner->cellCount; ++c)
                MaxCelllineNumber(corner->cells[c], largest);
        }
    }
}

// Appends one colour as three packed bytes together with its usage class. Returns 1 and stores
// nothing when the slot has no colour or the buffers are full.
int PreClustColorInner(const COLOR_REF* slot, int kind, int size, uint8_t* rgb, int32_t* kinds, int* count) {
    if (!slot->color || *count >= size) return 1;
    uint8_t* at = rgb + size_t(*count) * 3;
    at[0] = slot->color->R;
    at[1] = slot->color->G;
    at[2] = slot->color->B;
    kinds[*count] = kind;
    ++*count;
    return 0;
}

// Collects colours in limitWalk order and returns 1 if some did not fit. The rgb buffer needs
// three bytes per item and kinds one value. Unusable arguments other than a null count give 0 with
// nothing collected.
int PreClustColor(tagCellColor* page, int size, uint8_t* rgb, int32_t* kinds, int* count) {
    if (!count) return 1;
    *count = 0;
    if (!page || !rgb || !kinds || size <= 0) return 0;
    int full = 0;
    auto visit = [&](COLOR_REF* slot, int kind) {
        if (PreClustColorInner(slot, kind, size, rgb, kinds, count)) full = 1;
    };
    limitWalk(page, visit);
    return full;
}

// A slot that already has the colour of some cluster is left alone, even if that cluster is not
// its own. Returns 1 only when the palette cannot supply the colour.
int WriteClustLimitColorInner(COLOR_REF* slot, const COLOR_COUNT* records, int clusterCount, int own,
                              COLOR_PALETTE* palette) {
    if (!slot->color || own < 0 || own >= clusterCount) return 0;
    for (int c = 0; c < clusterCount; ++c)
        if (records[c].R == slot->color->R && records[c].G == slot->color->G &&
            records[c].B == slot->color->B)
            return 0;
    const COLOR_COUNT& mean = records[own];
    return COLOR_PALETTE_getRGBColor(palette, slot, mean.R, mean.G, mean.B) ? 0 : 1;
}

int WriteClustLimitColor(tagCellColor* page, const int32_t* clusterOf, int itemCount,
                         const COLOR_COUNT* records, int clusterCount, COLOR_PALETTE* palette) {
    if (!page || !clusterOf || !records || !palette) return 0;
    int k = 0;
    auto visit = [&](COLOR_REF* slot, int) {
        if (k < itemCount) WriteClustLimitColorInner(slot, records, clusterCount, clusterOf[k], palette);
        // Advances for every visited slot, whether or not it is rewritten, so that k remains the
        // position at which the slot was collected.
        ++k;
    };
    limitWalk(page, visit);
    return 0;
}

// Reduces the page to at most limit colours and describes them in out, which must have room for
// limit records. Fewer records are followed by one with index -1; when exactly limit are made
// there is no such end mark.
int ClustLimitColor(tagCellColor* page, int colourCount, int limit, COLOR_COUNT* out,
                    COLOR_PALETTE* palette) {
    if (!page || !out || limit <= 0) return 0;
    try {
        // The walk itself sizes the gathering, so the given count is only a first guess.
        int size = 0;
        auto counter = [&size](COLOR_REF*, int) { ++size; };
        limitWalk(page, counter);
        (void)colourCount;
        std::vector<uint8_t> rgb(size_t(std::max(size, 1)) * 3);
        std::vector<int32_t> kinds(size_t(std::max(size, 1)));
        int n = 0;
        PreClustColor(page, size, rgb.data(), kinds.data(), &n);
        if (n == 0) {
            out[0] = COLOR_COUNT{};
            out[0].index = -1;
            return 0;
        }
        CLUST_INFO* clusters = nullptr;
        // There is one vector per element, not per distinct colour, so a colour used by fifty
        // elements enters fifty times.
        if (hierarchi_cluster_number_fast2(n, rgb.data(), CLUST_TYPE_U8, 3, std::min(limit, n), &clusters) !=
            0)
            return 1;
        std::vector<int32_t> clusterOf(size_t(n), -1);
        std::vector<COLOR_COUNT> records;
        for (int c = 0; c < n && static_cast<int>(records.size()) < limit; ++c) {
            const CLUST_INFO& ci = clusters[c];
            // Entries that hold no cluster are passed over, so the position in records can differ
            // from the position in the clusters array.
            if (ci.id < 0 || ci.count <= 0 || !ci.mean) continue;
            COLOR_COUNT r{};
            r.index = static_cast<int32_t>(records.size()) + 1;
            r.R = static_cast<int32_t>(ci.mean[0]);
            r.G = static_cast<int32_t>(ci.mean[1]);
            r.B = static_cast<int32_t>(ci.mean[2]);
            RGB2HSI(&r.H, &r.S, &r.I, r.R / 255.0f, r.G / 255.0f, r.B / 255.0f);
            r.count = ci.count;
            for (int m = 0; m < ci.count; ++m) {
                const int v = ci.vectNo[m];
                // Positions stored here count from 0, whereas the index in the record counts from
                // 1: the first cluster has index 1 and position 0.
                clusterOf[size_t(v)] = static_cast<int32_t>(records.size());
                if (kinds[size_t(v)] == 3) ++r.char_count;
                if (kinds[size_t(v)] == 2) ++r.line_count;
                if (kinds[size_t(v)] == 1) ++r.back_count;
            }
            r.target = r.index;
            records.push_back(r);
        }
        // The member lists are released through the first entry only, while the means are released
        // one by one. The lists must not be read after this point.
        GR_FREE(clusters[0].vectNo);
        for (int c = 0; c < n; ++c)
            if (clusters[c].mean) GR_FREE(clusters[c].mean);
        GR_FREE(clusters);
        const int made = static_cast<int>(records.size());
        std::copy(records.begin(), records.end(), out);
        if (made < limit) {
            out[made] = COLOR_COUNT{};
            out[made].index = -1;
        }
        return WriteClustLimitColor(page, clusterOf.data(), n, records.data(), made, palette);
    } catch (const std::bad_alloc&) {
        return 1;
    }
}
}
