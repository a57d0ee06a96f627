// Choice among overlapping candidate outlines: crowded rows are trimmed, every candidate lists the
// grid boxes inside it, overlapping candidates form conflict areas, and each area keeps the
// combination with the best total score, searched row by row with a bounded set of partial solutions.
#include "glyphread/Memory.h"
#include "tables/pipeline/CellWork.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace glyphread::tables::cells {

namespace {

// Settles which outlines survive by way of areaLabel: listBoxes sets it to 0, searchCellCand gives
// contested outlines the number of their conflict area, and searchArea puts the winners back to 0.
// Boxes have to be listed first, since sorting, overlap counting and the search all read them.
// Within an area, a candidate's position in the list is also its byte in every state mask. The
// search goes down the rows, extending each kept state by the candidates that start there; the
// area mask holds 1 for a free box and 2 for a taken one while a combination is tried.
constexpr int kMaxStates = 300;
// High-water mark of states kept after one row, shared by all searches in the process and
// therefore atomic. It is only a statistic; no decision here reads it.
std::atomic<int32_t> gMostStates{0};

// Values lie column by column, so with 10 rows the box (2, 3) is element 23. at() checks no
// bounds, and the owner frees v.
struct Grid {
    int32_t* v = nullptr;
    int columns = 0, rows = 0;
    int32_t& at(int c, int r) { return v[c * rows + r]; }
};

// Sets (c, r) to newValue and floods over 4-connected neighbours holding oldValue.
void setGridLabel(Grid& g, int c, int r, int32_t newValue, int32_t oldValue,
                  std::vector<CELL_GRID_POS>& work) {
    // Equal values must be refused: a box just labelled would still match oldValue and be queued
    // again without end. For the same reason a box is labelled before it is queued, so it enters
    // the list once.
    if (c < 0 || r < 0 || c >= g.columns || r >= g.rows || newValue == oldValue) return;
    work.clear();
    g.at(c, r) = newValue;
    work.push_back({c, r});
    static const int dc[4] = {-1, 0, 1, 0}, dr[4] = {0, -1, 0, 1};
    for (size_t i = 0; i < work.size(); ++i)
        for (int k = 0; k < 4; ++k) {
            const int nc = work[i].column + dc[k], nr = work[i].row + dr[k];
            if (nc < 0 || nr < 0 || nc >= g.columns || nr >= g.rows || g.at(nc, nr) != oldValue) continue;
            g.at(nc, nr) = newValue;
            work.push_back({nc, nr});
        }
}

// Fewer corners come first, then lower passCount, then shorter perimeter; the score decides only
// between outlines equal in all three.
bool simpler(const ExtCellPath& a, const ExtCellPath& b) {
    if (a.pointCount != b.pointCount) return a.pointCount < b.pointCount;
    if (a.passCount != b.passCount) return a.passCount < b.passCount;
    if (a.perimeter != b.perimeter) return a.perimeter < b.perimeter;
    return a.score > b.score;
}

// The boxes inside one outline, from its edges drawn into the grid.
int listBoxes(ExtCellPath& path, Grid& g) {
    path.minColumn = path.minRow = 0x7fffffff;
    path.maxColumn = path.maxRow = -1;
    for (int k = 0; k < path.pointCount; ++k) {
        path.minColumn = std::min(path.minColumn, path.points[k].column);
        path.maxColumn = std::max(path.maxColumn, path.points[k].column);
        path.minRow = std::min(path.minRow, path.points[k].row);
        path.maxRow = std::max(path.maxRow, path.points[k].row);
    }
    path.areaLabel = 0;
    if (path.pointCount == 0) return 0;
    // The maxColumn column is cleared too although it lies outside the outline, because the right
    // side writes its stop mark there. Clearing just this rectangle lets one grid serve all
    // outlines in turn.
    for (int c = path.minColumn; c <= path.maxColumn; ++c)
        for (int r = path.minRow; r < path.maxRow; ++r)
            g.at(c, r) = 0;
    for (int k = 0; k < path.pointCount; ++k) {
        const IsIdx& p = path.points[k];
        const IsIdx& q = path.points[(k + 1) % path.pointCount];
        // Box (c, r) lies between grid columns c and c + 1. Outlines run with right sides going
        // down and left sides going up, so a downward side puts the stop mark -1 in the box to its
        // right and 1 in the box to its left, while an upward side puts 1 in the box to its right.
        if (p.column == q.column) {
            const int i = p.column;
            if (q.row > p.row) {
                for (int j = p.row; j < q.row; ++j) {
                    g.at(i, j) = -1;
                    if (i > 0) g.at(i - 1, j) = 1;
                }
            } else {
                for (int j = q.row; j < p.row; ++j)
                    g.at(i, j) = 1;
            }
        } else if (p.row == q.row) {
            const int j = p.row;
            if (q.column > p.column) {
                // Horizontal sides write 2 only where nothing is marked, and vertical sides
                // overwrite. Whatever the order of the sides, the 1 and -1 marks that steer the
                // scan survive.
                for (int i = p.column; i < q.column; ++i)
                    if (g.at(i, j) == 0) g.at(i, j) = 2;
            } else if (j > 0) {
                for (int i = q.column; i < p.column; ++i)
                    if (g.at(i, j - 1) == 0) g.at(i, j - 1) = 2;
            }
        }
    }
    std::vector<CellBox> boxes;
    // Each row is read left to right, with 1 opening the inside and -1 closing it. For an outline
    // from columns 1 to 4 and rows 0 to 3, the middle row reads 1, 0, 1, -1: three boxes, the
    // middle one not on the border. The whole outline gives nine boxes, eight of them border.
    for (int r = path.minRow; r < path.maxRow; ++r) {
        bool inside = false;
        for (int c = path.minColumn; c <= path.maxColumn; ++c) {
            const int v = g.at(c, r);
            if (v == -1) {
                inside = false;
            } else if (v == 1) {
                inside = true;
                boxes.push_back({c, r, 1});
            } else if (inside) {
                boxes.push_back({c, r, v == 2 ? 1 : 0});
            }
        }
    }
    // The path owns its box list, so an earlier one is released before replacement. Pointer and
    // count are reset first, which leaves an empty list if the allocation fails.
    if (path.boxes) GR_FREE(path.boxes);
    path.boxes = nullptr;
    path.boxCount = 0;
    if (boxes.empty()) return 0;
    path.boxes = static_cast<CellBox*>(GR_MALLOC(boxes.size() * sizeof(CellBox)));
    if (!path.boxes) return 1;
    std::memcpy(path.boxes, boxes.data(), boxes.size() * sizeof(CellBox));
    path.boxCount = int32_t(boxes.size());
    return 0;
}

// One group of boxes joined through overlapping candidates. The mask covers only its bounding
// rectangle, so callers subtract firstColumn and firstRow; boxes that do not belong to the area
// stay 0 and can never be taken.
struct Area {
    int32_t label = 0;
    int32_t firstColumn = 0, firstRow = 0, columnSpan = 0, rowSpan = 0;
    std::vector<uint8_t> mask; // [column][row]
    int32_t boxCount = 0;
    int32_t pathCount = 0;
    uint8_t& at(int c, int r) { return mask[size_t(c) * rowSpan + r]; }
};

struct Listed {
    ExtCellPath* path;
    int32_t column, row, pathIndex;
    int32_t bound;
};

// A partial combination: one mask byte per listed candidate, plus running totals. weightedSum adds
// score times box count, so dividing it by boxSum gives the mean score per box. mask points into a
// buffer that searchArea owns.
struct State {
    uint8_t* mask;
    int32_t row, count, scoreSum, weightedSum, boxSum;
};

struct StateArray {
    State* states = nullptr;
    int n = 0;
};

void copyState(State& to, const State& from, int candCount) {
    to.row = from.row, to.count = from.count, to.boxSum = from.boxSum;
    to.scoreSum = from.scoreSum, to.weightedSum = from.weightedSum;
    // The mask bytes are copied, not the pointer, so every state keeps its own slot in the shared
    // buffer.
    std::memcpy(to.mask, from.mask, size_t(candCount));
}

void addScHist(const State& s, StateArray& next, const uint8_t* rowMask, int candCount) {
    if (s.count == 0) return;
    if (next.n == 0) {
        copyState(next.states[0], s, candCount);
        next.n = 1;
        return;
    }
    bool anyInRow = false;
    for (int c = 0; c < candCount; ++c)
        anyInRow = anyInRow || rowMask[c];
    // States that agree on all candidates covering this row count as equivalent, and one of them
    // is enough. A row covered by no candidate says nothing, so the comparison is skipped there.
    if (anyInRow)
        for (int i = 0; i < next.n; ++i) {
            State& t = next.states[i];
            bool agree = true;
            for (int c = 0; c < candCount && agree; ++c)
                if (rowMask[c] && t.mask[c] != s.mask[c]) agree = false;
            if (!agree) continue;
            // The newcomer replaces its equivalent only if it covers more boxes and also has a
            // higher mean per box. Against a kept state of 10 boxes with sum 800, one of 12 with
            // 900 (mean 75) is dropped, while 12 with 1000 (mean 83.3) takes its place.
            if (t.boxSum >= s.boxSum ||
                (t.boxSum != 0 && double(t.weightedSum) / t.boxSum >= double(s.weightedSum) / s.boxSum))
                return;
            copyState(t, s, candCount);
            return;
        }
    if (next.n < kMaxStates) {
        copyState(next.states[next.n++], s, candCount);
        return;
    }
    // With the table full, the newcomer overwrites the last state found to have a lower mean per
    // box, or a lower mean per candidate at the reference box count. The reference follows each
    // victim chosen. If none is weaker, the newcomer is dropped.
    const double ma = double(s.scoreSum) / s.count;
    const double mb = s.boxSum ? double(s.weightedSum) / s.boxSum : 0.0;
    int ref = s.boxSum, victim = -1;
    for (int i = 0; i < next.n; ++i) {
        const State& t = next.states[i];
        if (t.count == 0) {
            victim = i;
        } else if ((t.boxSum == ref && t.count * ma > t.scoreSum) || t.boxSum * mb > t.weightedSum) {
            victim = i;
            ref = t.boxSum;
        }
    }
    if (victim >= 0) copyState(next.states[victim], s, candCount);
}

struct AreaSearch {
    Area& area;
    std::vector<Listed>& list;
    std::vector<int>& rowStart;
    std::vector<std::vector<uint8_t>>& rowMasks;
    int candCount;
    std::vector<int> stack;
    State scratch{};

    // The range test here also protects markBoxes, which has none: an outline is marked only after
    // it has passed this check.
    bool boxesFree(const ExtCellPath& p) {
        for (int b = 0; b < p.boxCount; ++b) {
            const int c = p.boxes[b].column - area.firstColumn, r = p.boxes[b].row - area.firstRow;
            if (c < 0 || r < 0 || c >= area.columnSpan || r >= area.rowSpan || area.at(c, r) != 1)
                return false;
        }
        return true;
    }
    void markBoxes(const ExtCellPath& p, uint8_t v) {
        for (int b = 0; b < p.boxCount; ++b)
            area.at(p.boxes[b].column - area.firstColumn, p.boxes[b].row - area.firstRow) = v;
    }

    // Places candidate j as the k-th choice in row r and tries to add later ones from the same
    // row. Returns false only if j does not fit; true does not promise that a state was stored.
    // The boxes are released again on the way out, so the caller finds the mask as it was.
    bool sub(int r, const State* state, StateArray& next, int j, int k) {
        Listed& lj = list[size_t(j)];
        if (!boxesFree(*lj.path)) return false;
        markBoxes(*lj.path, 2);
        if (int(stack.size()) <= k) stack.resize(size_t(k) + 1);
        stack[size_t(k)] = j;
        bool extended = false;
        for (int i = j + 1; i < rowStart[size_t(r) + 1]; ++i) {
            const Listed& li = list[size_t(i)];
            // Once a partner fits, another is tried in its place only if it starts left of the
            // nearest partner's right edge. After a partner spanning columns 4 to 6, one starting
            // at 5 is an alternative, while one starting at 6 can stand beside it and is left to
            // the recursion below that partner.
            if (lj.bound == 0 || li.path->minColumn < lj.bound) {
                if (sub(r, state, next, i, k + 1)) {
                    lj.bound = lj.bound == 0 ? li.path->maxColumn : std::min(lj.bound, li.path->maxColumn);
                    extended = true;
                }
            }
        }
        // Only a choice that could not be extended is recorded, so its shorter prefixes are not
        // stored as states of their own. The totals start from the incoming state, or from zero in
        // the first row, and the stack entries 0 to k are added.
        if (!extended) {
            if (state)
                copyState(scratch, *state, candCount);
            else {
                std::memset(scratch.mask, 0, size_t(candCount));
                scratch.count = scratch.scoreSum = scratch.weightedSum = scratch.boxSum = 0;
            }
            for (int s = 0; s <= k; ++s) {
                const ExtCellPath& p = *list[size_t(stack[size_t(s)])].path;
                scratch.mask[stack[size_t(s)]] = 1;
                scratch.boxSum += p.boxCount;
                scratch.weightedSum += p.score * p.boxCount;
                scratch.scoreSum += p.score;
            }
            scratch.count += k + 1;
            scratch.row = r + 1;
            addScHist(scratch, next, rowMasks[size_t(r)].data(), candCount);
        }
        markBoxes(*lj.path, 1);
        return true;
    }

    void line(int r, const State* state, StateArray& next) {
        bool freeBox = false;
        for (int c = 0; c < area.columnSpan && !freeBox; ++c)
            freeBox = area.at(c, r) == 1;
        // A row with no free box needs no new candidate, so the state passes on unchanged.
        if (!freeBox) {
            if (state) addScHist(*state, next, rowMasks[size_t(r)].data(), candCount);
            return;
        }
        if (rowStart[size_t(r)] == rowStart[size_t(r) + 1]) return;
        // The bounds belong to one starting state; left over from the previous one, they would
        // hide choices that fit this one.
        for (int j = rowStart[size_t(r)]; j < rowStart[size_t(r) + 1]; ++j)
            list[size_t(j)].bound = 0;
        int b = 0;
        for (int j = rowStart[size_t(r)]; j < rowStart[size_t(r) + 1]; ++j) {
            const ExtCellPath& p = *list[size_t(j)].path;
            // After the first success, a start lying wholly right of the smallest right edge so
            // far is skipped, as it can follow an earlier choice instead of leading its own
            // combination.
            if (b == 0) {
                if (sub(r, state, next, j, 0)) b = p.maxColumn;
            } else if (p.minColumn <= b) {
                if (sub(r, state, next, j, 0)) b = std::min(b, p.maxColumn);
            }
        }
    }

    // Replays a kept state onto the area mask, with 2 before line() and 1 afterwards, so one
    // state's choices do not block the next. Only the boxes listBoxes flagged as border are
    // written.
    void setHistMask(const State& s, uint8_t v) {
        for (int c = 0; c < candCount; ++c) {
            if (!s.mask[c]) continue;
            const ExtCellPath& p = *list[size_t(c)].path;
            for (int b = 0; b < p.boxCount; ++b)
                if (p.boxes[b].border)
                    area.at(p.boxes[b].column - area.firstColumn, p.boxes[b].row - area.firstRow) = v;
        }
    }
};

// Runs the combination search of one area; 1 on memory failure.
int searchArea(Area& area, CandTable& cands, int rowCount, int columnCount) {
    std::vector<Listed> list;
    std::vector<int> rowStart(size_t(area.rowSpan) + 1, 0);
    for (int h = 0; h < rowCount; ++h) {
        int inRow = 0;
        for (int v = 0; v < columnCount; ++v) {
            const ExtCellCand& c = cands.at(v, h);
            for (int k = 0; k < c.count; ++k)
                inRow += c.paths[k].areaLabel == area.label;
        }
        for (int v = 0; v < columnCount; ++v) {
            ExtCellCand& c = cands.at(v, h);
            for (int k = 0; k < c.count; ++k) {
                if (c.paths[k].areaLabel != area.label) continue;
                list.push_back({&c.paths[k], v, h, k, 0});
                // In a row with 20 or more candidates of this area, each start position
                // contributes just its first. The earlier sort makes that the one with the
                // smallest maxColumn; the others keep their label and so are not selected.
                if (inRow >= 20) break;
            }
        }
    }
    const int n = int(list.size());
    area.pathCount = n;
    if (n == 0) return 0;
    // Start rows relative to the area; rows without starts take the next row's value.
    for (int r = area.rowSpan; r >= 0; --r) {
        if (r == area.rowSpan) {
            rowStart[size_t(r)] = n;
            continue;
        }
        int first = -1;
        for (int i = 0; i < n && first < 0; ++i)
            if (list[size_t(i)].row == area.firstRow + r) first = i;
        // A row without starts gets an empty range. Three rows with candidates starting in rows 0,
        // 0 and 2 give 0, 2, 2, 3, so row 1 runs from 2 to 2.
        rowStart[size_t(r)] = first >= 0 ? first : rowStart[size_t(r) + 1];
    }
    std::vector<std::vector<uint8_t>> rowMasks(size_t(area.rowSpan), std::vector<uint8_t>(size_t(n), 0));
    for (int i = 0; i < n; ++i) {
        const ExtCellPath& p = *list[size_t(i)].path;
        for (int b = 0; b < p.boxCount; ++b) {
            const int r = p.boxes[b].row - area.firstRow;
            if (r >= 0 && r < area.rowSpan) rowMasks[size_t(r)][size_t(i)] = 1;
        }
    }
    // One block holds 601 masks of n bytes: 300 for each of the two state arrays and a last one
    // for scratch, which sub() fills before handing it to addScHist.
    auto* masks = static_cast<uint8_t*>(GR_CALLOC(size_t(2 * kMaxStates + 1), size_t(n)));
    auto* stateBuf = static_cast<State*>(GR_CALLOC(size_t(2 * kMaxStates), sizeof(State)));
    if (!masks || !stateBuf) {
        if (masks) GR_FREE(masks);
        if (stateBuf) GR_FREE(stateBuf);
        return 1;
    }
    for (int i = 0; i < 2 * kMaxStates; ++i)
        stateBuf[i].mask = masks + size_t(i) * n;
    StateArray a{stateBuf, 0}, b{stateBuf + kMaxStates, 0};
    StateArray* cur = &a;
    StateArray* next = &b;
    AreaSearch s{area, list, rowStart, rowMasks, n, {}, {}};
    s.scratch.mask = masks + size_t(2 * kMaxStates) * n;
    for (int r = 0; r < area.rowSpan; ++r) {
        if (rowStart[size_t(r)] == rowStart[size_t(r) + 1]) continue;
        next->n = 0;
        // Without any kept state the search starts from an empty combination; otherwise each state
        // is extended separately, and all results compete in next.
        if (cur->n == 0) {
            s.line(r, nullptr, *next);
        } else {
            for (int i = 0; i < cur->n; ++i) {
                s.setHistMask(cur->states[i], 2);
                s.line(r, &cur->states[i], *next);
                s.setHistMask(cur->states[i], 1);
            }
        }
        int32_t seen = gMostStates.load(std::memory_order_relaxed);
        // A failed exchange reloads seen, so the loop ends as soon as this count is stored or
        // another thread has stored one at least as large.
        while (next->n > seen &&
               !gMostStates.compare_exchange_weak(seen, next->n, std::memory_order_relaxed)) {
        }
        // The arrays change places only if the row produced something. Otherwise the earlier
        // states remain current and the next row with starts continues from them.
        if (next->n > 0) std::swap(cur, next);
    }
    if (cur->n > 0) {
        int best = 0;
        // The plain sum of scores decides here, not the mean, and a tie keeps the earlier state.
        // Candidates outside the best mask keep their area label, which setCellResult reads as
        // rejected.
        for (int i = 1; i < cur->n; ++i)
            if (cur->states[i].scoreSum > cur->states[best].scoreSum) best = i;
        for (int c = 0; c < n; ++c)
            if (cur->states[best].mask[c]) list[size_t(c)].path->areaLabel = 0;
    }
    GR_FREE(masks);
    GR_FREE(stateBuf);
    return 0;
}

} // namespace

int32_t mostStatesKept() {
    return gMostStates.load(std::memory_order_relaxed);
}

void resetMostStatesKept() {
    gMostStates.store(0, std::memory_order_relaxed);
}

int searchCellCand(IsTable& t, CandTable& cands, const HR_CELL_PARAM& p) {
    Grid g;
    g.columns = t.columnCount, g.rows = t.rowCount;
    g.v = static_cast<int32_t*>(GR_CALLOC(size_t(g.columns) * g.rows, sizeof(int32_t)));
    if (!g.v) return 1;
    int rc = 0;
    for (int h = 0; h < t.rowCount && rc == 0; ++h) {
        int n = 0;
        for (int v = 0; v < t.columnCount; ++v)
            n += cands.at(v, h).count > 0;
        for (int v = 0; v < t.columnCount && rc == 0; ++v) {
            ExtCellCand& c = cands.at(v, h);
            if (c.count <= 0) continue;
            // n counts the start positions in the row that have candidates. From 7 to 13, each
            // keeps at most keepPaths outlines; above 13, just one.
            if (n >= 7) {
                int best = 0;
                for (int k = 1; k < c.count; ++k)
                    if (simpler(c.paths[k], c.paths[best])) best = k;
                // Moves the simplest outline to the front and leaves the others in order, so the
                // cut below cannot lose it. Five paths with best 3 become 3, 0, 1, 2, 4, and a
                // limit of 3 keeps 3, 0, 1.
                std::rotate(c.paths, c.paths + best, c.paths + best + 1);
                c.count = std::min(c.count, n <= 13 ? p.keepPaths : 1);
            }
            for (int k = 0; k < c.count && rc == 0; ++k)
                rc = listBoxes(c.paths[k], g);
            // Sorting has to wait for listBoxes, which fills in maxColumn and maxRow.
            if (rc == 0 && c.count > 1)
                std::stable_sort(c.paths, c.paths + c.count, [](const ExtCellPath& a, const ExtCellPath& b) {
                    if (a.maxColumn != b.maxColumn) return a.maxColumn < b.maxColumn;
                    if (a.maxRow != b.maxRow) return a.maxRow < b.maxRow;
                    if (a.score != b.score) return a.score > b.score;
                    return a.pointCount < b.pointCount;
                });
        }
    }
    std::vector<Area> areas;
    std::vector<CELL_GRID_POS> work;
    if (rc == 0) {
        // Conflict areas: boxes covered by two or more candidates.
        std::fill(g.v, g.v + size_t(g.columns) * g.rows, 0);
        auto forEachCand = [&](auto&& fn) {
            for (int v = 0; v < t.columnCount; ++v)
                for (int h = 0; h < t.rowCount; ++h) {
                    ExtCellCand& c = cands.at(v, h);
                    for (int k = 0; k < c.count; ++k)
                        fn(c.paths[k]);
                }
        };
        forEachCand([&](ExtCellPath& path) {
            for (int b = 0; b < path.boxCount; ++b)
                ++g.at(path.boxes[b].column, path.boxes[b].row);
        });
        // Counts are recoded to make room for positive labels: uncovered boxes become -2, boxes
        // covered once -1, and contested ones 0, which the flood fill then numbers from 1.
        for (size_t i = 0; i < size_t(g.columns) * g.rows; ++i)
            g.v[i] = g.v[i] == 0 ? -2 : g.v[i] == 1 ? -1 : 0;
        int labels = 0;
        for (int r = 0; r < g.rows; ++r)
            for (int c = 0; c < g.columns; ++c)
                if (g.at(c, r) == 0) setGridLabel(g, c, r, ++labels, 0, work);
        if (labels > 0) {
            areas.resize(size_t(labels) + 1);
            forEachCand([&](ExtCellPath& path) {
                int m = 0;
                for (int b = 0; b < path.boxCount && m == 0; ++b)
                    if (g.at(path.boxes[b].column, path.boxes[b].row) > 0)
                        m = g.at(path.boxes[b].column, path.boxes[b].row);
                if (m == 0) {
                    path.areaLabel = 0;
                    return;
                }
                // The first label met claims the entire outline, including boxes only it covers.
                // If the outline also touches another area, that area is relabelled by flood fill:
                // an outline meeting label 2 first and then 5 turns the connected 5 region into 2.
                for (int b = 0; b < path.boxCount; ++b) {
                    const int bc = path.boxes[b].column, br = path.boxes[b].row;
                    const int e = g.at(bc, br);
                    if (e <= 0)
                        g.at(bc, br) = m;
                    else if (e != m)
                        setGridLabel(g, bc, br, m, e, work);
                }
                path.areaLabel = m;
                ++areas[size_t(m)].pathCount;
            });
            for (int k = 1; k <= labels; ++k) {
                Area& a = areas[size_t(k)];
                if (a.pathCount == 0) continue;
                int c0 = g.columns, r0 = g.rows, c1 = -1, r1 = -1;
                for (int c = 0; c < g.columns; ++c)
                    for (int r = 0; r < g.rows; ++r)
                        if (g.at(c, r) == k)
                            c0 = std::min(c0, c), c1 = std::max(c1, c), r0 = std::min(r0, r),
                            r1 = std::max(r1, r);
                // A label whose boxes have all passed to another area has no rectangle, and the
                // zero count keeps it out of the search.
                if (c1 < 0) {
                    a.pathCount = 0;
                    continue;
                }
                a.label = k, a.firstColumn = c0, a.firstRow = r0, a.columnSpan = c1 - c0 + 1,
                a.rowSpan = r1 - r0 + 1;
                a.mask.assign(size_t(a.columnSpan) * a.rowSpan, 0);
                for (int c = c0; c <= c1; ++c)
                    for (int r = r0; r <= r1; ++r)
                        if (g.at(c, r) == k) a.at(c - c0, r - r0) = 1, ++a.boxCount;
            }
            // Areas are searched one by one, and the first memory failure stops the rest; the grid
            // is still freed below before the code is returned.
            for (int k = 1; k <= labels && rc == 0; ++k)
                if (areas[size_t(k)].pathCount)
                    rc = searchArea(areas[size_t(k)], cands, t.rowCount, t.columnCount);
        }
    }
    GR_FREE(g.v);
    return rc;
}

} // namespace glyphread::tables::cells
