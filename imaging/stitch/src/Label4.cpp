/*
 * Turns packed pixel rows into horizontal runs, joins runs that share a column with a run of the
 * next row in a union-find forest, and writes one record per tree. lbefs4_4_FAST does this into a
 * table the caller provides; GetLabelData4 allocates a table of kMaxLabels records, has it filled
 * and trims it to the labels found. Runs stay in row and then column order throughout, and the
 * label numbers, the box tops and the bands depend on that order.
 */
#include "Label4.h"

#include "Platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace sheetjoin {

namespace {

struct Run {
    uint16_t row, first, last;
};

// The row's bits from byte 4 i on, most significant byte first; bytes past the row read as clear.
uint32_t wordAt(const uint8_t* row, int stride, int i) {
    uint32_t w = 0;
    for (int b = 0; b < 4; ++b) {
        const int at = 4 * i + b;
        w = (w << 8) | (at < stride ? row[at] : 0u);
    }
    return w;
}

// Each step points a node at its grandparent, which shortens later walks. The loop ends because a
// parent index is never larger than the node's own.
int findRoot(std::vector<int32_t>& parent, int32_t i) {
    while (parent[static_cast<size_t>(i)] != i) {
        parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        i = parent[static_cast<size_t>(i)];
    }
    return i;
}

} // namespace

void FreeLabelData4(LB4* labels, uint16_t count) {
    if (labels == nullptr) return;
    for (uint16_t i = 0; i < count; ++i)
        std::free(labels[i].runs);
    std::free(labels);
}

int32_t lbefs4_4(const uint8_t* image, uint16_t width, uint16_t height, uint16_t stride, uint16_t* count,
                 LB4* table, int32_t* groupCount, int32_t** groups, const RECT_AREA* area) {
    return lbefs4_4_FAST(image, width, height, stride, count, table, groupCount, groups, area);
}

// On entry count holds the table's capacity, on success the number of records written, on failure
// 0. An image without set pixels still returns 0, with count 0.
int32_t lbefs4_4_FAST(const uint8_t* image, uint16_t width, uint16_t height, uint16_t stride, uint16_t* count,
                      LB4* table, int32_t* groupCount, int32_t** groups, const RECT_AREA* area) {
    const int capacity = *count;
    int made = 0;
    try {
        int x0 = 0, x1 = width - 1;
        if (area != nullptr) {
            // Columns count from the byte that holds area->first, which is where image must point:
            // first 13 and last 40 give x0 = 5 and x1 = 32.
            x0 = area->first % 8;
            x1 = area->last - (area->first - area->first % 8);
        }
        // Runs, row by row, a word at a time.
        std::vector<Run> runs;
        runs.reserve(65536);
        // The extra entry closes the last row, so the runs of row y are always rowStart[y] up to,
        // not including, rowStart[y + 1].
        std::vector<int32_t> rowStart(static_cast<size_t>(height) + 1, 0);
        for (int y = 0; y < height; ++y) {
            rowStart[static_cast<size_t>(y)] = static_cast<int32_t>(runs.size());
            const uint8_t* row = image + static_cast<size_t>(y) * stride;
            int pos = x0, start = 0;
            bool inside = false;
            while (x1 >= x0 && pos <= x1) {
                const int wi = pos / 32;
                uint32_t word = wordAt(row, stride, wi);
                // Inside a run the word is inverted, so the same search finds the next clear pixel
                // instead of the next set one.
                if (inside) word = ~word;
                // Drops the columns left of pos; at pos 35 the top three bits of word 1 go.
                word &= 0xFFFFFFFFu >> (pos % 32);
                if (word == 0) {
                    pos = (wi + 1) * 32;
                    continue;
                }
                uint64_t index = 0;
                // The highest set bit is the leftmost pixel: index 22 in word 1 is column 32 + 31
                // - 22 = 41.
                _BitScanReverse(&index, word);
                const int x = wi * 32 + 31 - static_cast<int>(index);
                if (x > x1) break;
                if (!inside) {
                    start = x;
                } else {
                    runs.push_back(Run{static_cast<uint16_t>(y), static_cast<uint16_t>(start),
                                       static_cast<uint16_t>(x - 1)});
                }
                inside = !inside;
                // pos may stay on the change itself: with inside flipped, that pixel's bit now
                // reads 0, so the next hit lies further right.
                pos = x;
            }
            // A run that reaches x1 meets no clear pixel within the range and is closed here.
            if (inside)
                runs.push_back(
                    Run{static_cast<uint16_t>(y), static_cast<uint16_t>(start), static_cast<uint16_t>(x1)});
        }
        rowStart[height] = static_cast<int32_t>(runs.size());

        std::vector<int32_t> group;
        group.push_back(0);
        if (runs.empty()) {
            *count = 0;
        } else {
            // Joining runs of neighbouring rows that share a column; a root is its earliest run.
            std::vector<int32_t> parent(runs.size());
            for (size_t i = 0; i < runs.size(); ++i)
                parent[i] = static_cast<int32_t>(i);
            for (int y = 0; y + 1 < height; ++y) {
                int32_t q = rowStart[static_cast<size_t>(y)], qe = rowStart[static_cast<size_t>(y) + 1];
                int32_t r = qe, re = rowStart[static_cast<size_t>(y) + 2];
                while (q < qe && r < re) {
                    const Run& a = runs[static_cast<size_t>(q)];
                    const Run& b = runs[static_cast<size_t>(r)];
                    // Diagonal contact does not join: runs 2 to 5 and 6 to 9 share no column.
                    if (a.last < b.first) {
                        ++q;
                    } else if (b.last < a.first) {
                        ++r;
                    } else {
                        const int32_t ra = findRoot(parent, q), rb = findRoot(parent, r);
                        // Hanging the later root under the earlier one keeps the root the first
                        // run of its component, which the labelling pass needs to meet it before
                        // its members.
                        if (ra != rb) parent[static_cast<size_t>(std::max(ra, rb))] = std::min(ra, rb);
                        // The run that ends first is done; the other may still overlap the next
                        // run. On equal ends both are done, since a gap follows each.
                        if (a.last < b.last)
                            ++q;
                        else if (b.last < a.last)
                            ++r;
                        else
                            ++q, ++r;
                    }
                }
            }
            // Labels in run order of their roots.
            std::vector<int32_t> labelOf(runs.size(), -1);
            std::vector<int32_t> members;
            for (size_t i = 0; i < runs.size(); ++i) {
                const int32_t root = findRoot(parent, static_cast<int32_t>(i));
                if (root == static_cast<int32_t>(i)) {
                    // Too many components leave through the same cleanup as a failed allocation.
                    if (made >= capacity) throw std::bad_alloc();
                    LB4& rec = table[made];
                    // Clearing the record also nulls its run pointer, so the cleanup can free
                    // every record made so far.
                    rec = LB4{};
                    rec.label = static_cast<uint16_t>(made + 1);
                    rec.top = runs[i].row;
                    rec.left = runs[i].first;
                    rec.right = runs[i].last;
                    rec.bottom = runs[i].row;
                    labelOf[i] = made++;
                }
                LB4& rec = table[labelOf[static_cast<size_t>(root)]];
                labelOf[i] = labelOf[static_cast<size_t>(root)];
                rec.left = std::min(rec.left, runs[i].first);
                rec.right = std::max(rec.right, runs[i].last);
                rec.bottom = std::max(rec.bottom, runs[i].row);
                ++rec.runCount;
            }
            std::vector<uint16_t> filled(static_cast<size_t>(made), 0);
            for (int l = 0; l < made; ++l) {
                table[l].runs = static_cast<LBRUN*>(std::calloc(table[l].runCount, sizeof(LBRUN)));
                if (table[l].runs == nullptr) throw std::bad_alloc();
            }
            // Going through the runs in order leaves each record's list sorted by row, then
            // column.
            for (size_t i = 0; i < runs.size(); ++i) {
                const int32_t l = labelOf[i];
                table[l].runs[filled[static_cast<size_t>(l)]++] =
                    LBRUN{runs[i].row, runs[i].first, runs[i].last, 0, l + 1};
            }
            *count = static_cast<uint16_t>(made);
            // Line groups: bands of labels separated by at least one empty row.
            int b = table[0].bottom;
            for (int f = 1; f < made; ++f) {
                if (table[f].top > b + 1) {
                    group.push_back(f);
                    b = table[f].bottom;
                } else {
                    b = std::max<int>(b, table[f].bottom);
                }
            }
            // The end marker makes each band a pair of neighbouring entries: labels 0 to 2 and 3
            // to 4 give 0, 3, 5 and a group count of 2.
            group.push_back(made);
        }
        auto* g = static_cast<int32_t*>(std::malloc(group.size() * sizeof(int32_t)));
        if (g == nullptr) throw std::bad_alloc();
        std::memcpy(g, group.data(), group.size() * sizeof(int32_t));
        *groups = g;
        *groupCount = runs.empty() ? 1 : static_cast<int32_t>(group.size()) - 1;
        return 0;
    } catch (...) {
        // Only the run lists are released here; the table belongs to the caller.
        for (int l = 0; l < made; ++l) {
            std::free(table[l].runs);
            table[l].runs = nullptr;
        }
        *count = 0;
        return 1;
    }
}

int32_t GetLabelData4(LB4** labels, uint16_t* count, const uint8_t* image, uint16_t width, uint16_t height,
                      uint16_t stride, int32_t* groupCount, int32_t** groups, const RECT_AREA* area) {
    *count = kMaxLabels;
    *groups = nullptr;
    *labels = static_cast<LB4*>(std::calloc(kMaxLabels, sizeof(LB4)));
    if (*labels == nullptr) return 1;
    if (lbefs4_4_FAST(image, width, height, stride, count, *labels, groupCount, groups, area) != 0) {
        std::free(*labels);
        std::free(*groups);
        *labels = nullptr;
        *groups = nullptr;
        *count = 0;
        return 1;
    }
    if (*count == 0) {
        std::free(*labels);
        std::free(*groups);
        *labels = nullptr;
        *groups = nullptr;
        return 8;
    }
    auto* exact = static_cast<LB4*>(std::malloc(static_cast<size_t>(*count) * sizeof(LB4)));
    if (exact == nullptr) {
        // This must come before count is reset, as count tells how many run lists to free.
        FreeLabelData4(*labels, *count);
        std::free(*groups);
        *labels = nullptr;
        *groups = nullptr;
        *count = 0;
        return 1;
    }
    // The copied records take over the run lists, so the old table is released with plain free;
    // FreeLabelData4 would free the lists too.
    std::memcpy(exact, *labels, static_cast<size_t>(*count) * sizeof(LB4));
    std::free(*labels);
    *labels = exact;
    return 0;
}

} // namespace sheetjoin
