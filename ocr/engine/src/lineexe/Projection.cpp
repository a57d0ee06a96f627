// Column and row-band membership of label boxes from triangle-weighted projections, the result table
// of recognised lines, inserted spaces, and the layout divisor.
#include "lineexe/Projection.h"

#include "glyphread/Memory.h"
#include "lineexe/SizeHisto.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMaxRuns = 1000;

struct Run {
    int start, end;
};

// Adds the label's triangle, centre c and half width hw, to a profile of n counters.
void addTriangle(uint32_t* profile, int n, int lo, int hi) {
    const int c = (lo + hi) / 2, hw = (hi - lo + 1) / 8;
    const int s = c - hw, e = c + hw;
    auto add = [&](int j, int v) {
        if (j >= 0 && j < n) profile[j] += static_cast<uint32_t>(v);
    };
    if (s == e) {
        add(s, 1);
        return;
    }
    for (int j = s; j < c; ++j)
        add(j, j - s);
    for (int j = c; j <= e; ++j)
        add(j, e - j);
}

// Runs of non-zero counters; a run still open at the last counter is not recorded.
int findRuns(const uint32_t* profile, int n, Run* runs) {
    int count = 0;
    for (int i = 0; i < n && count < kMaxRuns;) {
        if (profile[i] == 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < n && profile[j + 1] != 0)
            ++j;
        if (j == n - 1) break;
        runs[count++] = {i, j};
        i = j + 1;
    }
    return count;
}

// Hands every label a copy of the member list of its group (group[i] < 0: none).
bool handOut(const int* group, int count, int groups, uint16_t** lists, uint16_t* counts, uint16_t* members) {
    for (int g = 0; g < groups; ++g) {
        uint16_t n = 0;
        for (int i = 0; i < count; ++i)
            if (group[i] == g) members[n++] = static_cast<uint16_t>(i);
        for (int i = 0; i < count; ++i) {
            if (group[i] != g) continue;
            lists[i] = static_cast<uint16_t*>(GR_MALLOC(sizeof(uint16_t) * std::max<size_t>(n, 1)));
            if (!lists[i]) return false;
            std::memcpy(lists[i], members, sizeof(uint16_t) * n);
            counts[i] = n;
        }
    }
    return true;
}

void freeLists(uint16_t** lists, int count) {
    if (!lists) return;
    for (int i = 0; i < count; ++i)
        GR_FREE(lists[i]);
    GR_FREE(lists);
}

API_CHAR special(uint16_t code) {
    API_CHAR c{};
    c.cands[0] = makeCand(code, 1);
    c.certainty = 999;
    return c;
}

// Blank line ends before a line starting at `start` when the previous one ended at `previousEnd`.
int blankLinesBefore(int start, int previousEnd, int unit) {
    if (unit <= 0) return 0;
    return std::max(0, (start - previousEnd - 1) / unit);
}

} // namespace

extern "C" {

int make_area_table_touei(const LB* labels, uint16_t count, int width, int height, uint16_t*** columnLists,
                          uint16_t*** rowLists, uint16_t** columnCounts, uint16_t** rowCounts,
                          int minimumGap) {
    const int n = count;
    const size_t slots = std::max(n, 1);
    auto* xProfile = static_cast<uint32_t*>(GR_CALLOC(std::max(width, 1), sizeof(uint32_t)));
    auto* yProfile = static_cast<uint32_t*>(GR_CALLOC(std::max(height, 1), sizeof(uint32_t)));
    auto* xRuns = static_cast<Run*>(GR_MALLOC(sizeof(Run) * kMaxRuns));
    auto* yRuns = static_cast<Run*>(GR_MALLOC(sizeof(Run) * kMaxRuns));
    auto* column = static_cast<int*>(GR_MALLOC(sizeof(int) * slots));
    auto* band = static_cast<int*>(GR_MALLOC(sizeof(int) * slots));
    auto* members = static_cast<uint16_t*>(GR_MALLOC(sizeof(uint16_t) * slots));
    auto** cLists = static_cast<uint16_t**>(GR_CALLOC(slots, sizeof(uint16_t*)));
    auto** rLists = static_cast<uint16_t**>(GR_CALLOC(slots, sizeof(uint16_t*)));
    auto* cCounts = static_cast<uint16_t*>(GR_CALLOC(slots, sizeof(uint16_t)));
    auto* rCounts = static_cast<uint16_t*>(GR_CALLOC(slots, sizeof(uint16_t)));
    bool ok = xProfile && yProfile && xRuns && yRuns && column && band && members && cLists && rLists &&
              cCounts && rCounts;
    if (ok) {
        for (int i = 0; i < n; ++i) {
            addTriangle(xProfile, width, labels[i].xs, labels[i].xe);
            addTriangle(yProfile, height, labels[i].ys, labels[i].ye);
        }
        const int xCount = findRuns(xProfile, width, xRuns);
        const int yCount = findRuns(yProfile, height, yRuns);
        // Join y runs closer than the minimum gap into row bands, in place.
        int bands = 0;
        if (yCount == 0) {
            yRuns[bands++] = {0, 0};
        } else {
            Run current = yRuns[0];
            for (int r = 1; r < yCount; ++r) {
                if (yRuns[r].start - current.end >= minimumGap) {
                    yRuns[bands++] = current;
                    current = yRuns[r];
                } else {
                    current.end = yRuns[r].end;
                }
            }
            yRuns[bands++] = current;
        }
        for (int i = 0; i < n; ++i) {
            const int cx = (labels[i].xs + labels[i].xe) / 2, cy = (labels[i].ys + labels[i].ye) / 2;
            column[i] = band[i] = -1;
            for (int r = 0; r < xCount && column[i] < 0; ++r)
                if (xRuns[r].start <= cx && cx <= xRuns[r].end) column[i] = r;
            for (int r = 0; r < bands && band[i] < 0; ++r)
                if (yRuns[r].start <= cy && cy <= yRuns[r].end) band[i] = r;
        }
        ok = handOut(column, n, xCount, cLists, cCounts, members) &&
             handOut(band, n, bands, rLists, rCounts, members);
    }
    GR_FREE(xProfile);
    GR_FREE(yProfile);
    GR_FREE(xRuns);
    GR_FREE(yRuns);
    GR_FREE(column);
    GR_FREE(band);
    GR_FREE(members);
    if (!ok) {
        freeLists(cLists, n);
        freeLists(rLists, n);
        GR_FREE(cCounts);
        GR_FREE(rCounts);
        return 1;
    }
    *columnLists = cLists;
    *rowLists = rLists;
    *columnCounts = cCounts;
    *rowCounts = rCounts;
    return 0;
}

int make_area_table_touei2(const LB* labels, uint16_t count, int width, int height, uint16_t*** columnLists,
                           uint16_t*** rowLists, uint16_t** columnCounts, uint16_t** rowCounts,
                           int minimumGap) {
    return make_area_table_touei(labels, count, width, height, columnLists, rowLists, columnCounts, rowCounts,
                                 minimumGap);
}

int apiform(const TEXT_LINE* lines, API_RESULT* header, int step, int blankLines, int orientation,
            int horizontalUnit, int verticalUnit) {
    const bool horizontal = orientation == 1;
    const int unit = horizontal ? horizontalUnit : verticalUnit;
    auto isChar = [&](const TEXT_LINE* line, int k) {
        return line->cands && candCode(line->cands[static_cast<size_t>(k) * step]) != kApiNotChar;
    };
    auto blanks = [&](const TEXT_LINE* line, const TEXT_LINE* previous) {
        if (!blankLines || !previous) return 0;
        return horizontal ? blankLinesBefore(line->top, previous->bottom, unit)
                          : blankLinesBefore(line->left, previous->right, unit);
    };
    size_t records = 0;
    int lineCount = 0;
    for (const TEXT_LINE *line = lines, *previous = nullptr; line; previous = line, line = line->next) {
        records += static_cast<size_t>(blanks(line, previous)) + 1;
        for (int k = 0; k < line->count; ++k)
            records += isChar(line, k) ? 1 : 0;
        ++lineCount;
    }
    auto* table = static_cast<API_CHAR*>(GR_CALLOC(records + 1, sizeof(API_CHAR)));
    if (!table) return 1;
    size_t at = 0;
    for (const TEXT_LINE *line = lines, *previous = nullptr; line; previous = line, line = line->next) {
        for (int b = blanks(line, previous); b > 0; --b)
            table[at++] = special(kApiLineEnd);
        for (int k = 0; k < line->count; ++k) {
            if (!isChar(line, k)) continue;
            API_CHAR& c = table[at++];
            std::memcpy(c.cands, line->cands + static_cast<size_t>(k) * step, sizeof(c.cands));
            const RECT_NODE& r = line->rects[k];
            c.x1 = r.x;
            c.y1 = r.y;
            c.x2 = static_cast<int16_t>(r.x + r.width - 1);
            c.y2 = static_cast<int16_t>(r.y + r.height - 1);
            c.certainty = static_cast<int32_t>(calc_certainty(c.cands) * 1000);
        }
        table[at++] = special(kApiLineEnd);
    }
    table[at++] = special(kApiTerminator);
    header->lineCount = static_cast<uint16_t>(lineCount);
    header->recordCount = static_cast<uint16_t>(at);
    header->chars = table;
    return 0;
}

int automatic_indent(API_RESULT* header, int verticalUnit, int horizontalUnit, int orientation) {
    const bool horizontal = orientation == 1;
    const int unit = horizontal ? horizontalUnit : verticalUnit;
    const API_CHAR* old = header->chars;
    const int n = header->recordCount;
    // Spaces before each character: none with a unit of 0 or less.
    auto spacesBefore = [&](const API_CHAR& c, int previousEnd) {
        if (unit <= 0) return 0;
        return std::max(0, ((horizontal ? c.x1 : c.y1) - previousEnd - 2) / unit);
    };
    size_t records = 0;
    for (int pass = 0; pass < 2; ++pass) {
        API_CHAR* table = nullptr;
        if (pass == 1) {
            table = static_cast<API_CHAR*>(GR_CALLOC(std::max<size_t>(records, 1), sizeof(API_CHAR)));
            if (!table) return 1;
        }
        size_t at = 0;
        const API_CHAR* previous = nullptr;
        for (int i = 0; i < n; ++i) {
            const API_CHAR& c = old[i];
            const uint16_t code = candCode(c.cands[0]);
            if (code == kApiNotChar) continue;
            if (code == kApiLineEnd || code == kApiTerminator) {
                if (table) table[at] = c;
                ++at;
                previous = nullptr;
                continue;
            }
            const int previousEnd = previous ? (horizontal ? previous->x2 : previous->y2) : -1;
            const int spaces = spacesBefore(c, previousEnd);
            for (int k = 1; k <= spaces && table; ++k) {
                API_CHAR s = special(kApiSpace);
                const int from = previousEnd + 1 + (k - 1) * unit, to = previousEnd + k * unit;
                const int16_t across1 = previous ? (horizontal ? previous->y1 : previous->x1) : 0;
                const int16_t across2 = previous ? (horizontal ? previous->y2 : previous->x2) : -1;
                if (horizontal) {
                    s.x1 = static_cast<int16_t>(from), s.x2 = static_cast<int16_t>(to);
                    s.y1 = across1, s.y2 = across2;
                } else {
                    s.y1 = static_cast<int16_t>(from), s.y2 = static_cast<int16_t>(to);
                    s.x1 = across1, s.x2 = across2;
                }
                table[at + static_cast<size_t>(k) - 1] = s;
            }
            at += static_cast<size_t>(spaces);
            if (table) table[at] = c;
            ++at;
            previous = &c;
        }
        records = at;
        if (table) {
            GR_FREE(header->chars);
            header->chars = table;
            header->recordCount = static_cast<uint16_t>(records);
        }
    }
    return 0;
}

void layout_size(int width, int height, int widthLimit, int heightLimit, int* outWidth, int* outHeight,
                 int* divisor) {
    auto smallest = [](int size, int limit) {
        if (limit <= 0) return 1;
        int k = size / limit + 1; // the first k with size / k < limit
        while (k > 1 && size / (k - 1) < limit)
            --k;
        return std::max(k, 1);
    };
    const int d = std::max(smallest(width, widthLimit), smallest(height, heightLimit));
    *divisor = d;
    *outWidth = width / d;
    *outHeight = height / d;
}

} // extern "C"
