/*
 * Searches a region for maximal empty rectangles between obstacles and turns them into thin
 * separator lines. Each level of the recursion takes the obstacle nearest the middle as pivot,
 * forms up to four overlapping rectangles around it and descends with the obstacles inside each
 * one; the pivots passed on the way are kept so that open-sided rectangles can be rejected. The
 * levels share one result buffer and stop at the first non-zero status. The lines are appended to
 * a caller's record or, once corridors closed by vertical writing are dropped, added to a set as
 * elements. Coordinates are inclusive at both ends.
 */
#include "regions/ryouiki/WhiteSpace.h"

#include "api/SegmentGlobals.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Status for a level with no obstacle to split on; an empty obstacle list gives this, not the
// whole region as one result.
constexpr int kNoPivot = 9;

struct Search {
    SpaceRect area;
    SpaceRect* results;
    uint32_t* count;
    uint32_t capacity;
    int minShort;
    int minLong;
};

bool columnsMeet(const SpaceRect& r, const SpaceRect& c) {
    return r.xs <= c.xe && c.xs <= r.xe;
}
bool rowsMeet(const SpaceRect& r, const SpaceRect& c) {
    return r.ys <= c.ye && c.ys <= r.ye;
}

enum Edge { kBottom, kRight, kTop, kLeft };

// An edge is closed by the border of the whole region, by a pivot that starts one pixel beyond it
// (c.ye = 100, path ys = 101), or by an obstacle that covers the edge line itself. The path is
// needed because a candidate ends short of its pivot, which so drops out of the obstacles of the
// next level.
bool bounded(Edge edge, const SpaceRect* path, uint32_t pathLength, const SpaceRect* obstacles,
             uint32_t count, const SpaceRect& area, const SpaceRect& c) {
    switch (edge) {
    case kBottom:
        if (c.ye == area.ye) return true;
        for (uint32_t i = 0; i < pathLength; ++i)
            if (path[i].ys == c.ye + 1 && columnsMeet(path[i], c)) return true;
        for (uint32_t i = 0; i < count; ++i)
            if (obstacles[i].ys <= c.ye && c.ye <= obstacles[i].ye && columnsMeet(obstacles[i], c))
                return true;
        return false;
    case kRight:
        if (c.xe == area.xe) return true;
        for (uint32_t i = 0; i < pathLength; ++i)
            if (path[i].xs == c.xe + 1 && rowsMeet(path[i], c)) return true;
        for (uint32_t i = 0; i < count; ++i)
            if (obstacles[i].xs <= c.xe && c.xe <= obstacles[i].xe && rowsMeet(obstacles[i], c)) return true;
        return false;
    case kTop:
        if (c.ys == area.ys) return true;
        for (uint32_t i = 0; i < pathLength; ++i)
            if (path[i].ye + 1 == c.ys && columnsMeet(path[i], c)) return true;
        for (uint32_t i = 0; i < count; ++i)
            if (obstacles[i].ys <= c.ys && c.ys <= obstacles[i].ye && columnsMeet(obstacles[i], c))
                return true;
        return false;
    case kLeft:
        if (c.xs == area.xs) return true;
        for (uint32_t i = 0; i < pathLength; ++i)
            if (path[i].xe + 1 == c.xs && rowsMeet(path[i], c)) return true;
        for (uint32_t i = 0; i < count; ++i)
            if (obstacles[i].xs <= c.xs && c.xs <= obstacles[i].xe && rowsMeet(obstacles[i], c)) return true;
        return false;
    }
    return false;
}

int searchLevel(const SpaceRect* obstacles, uint32_t count, const SpaceRect* path, uint32_t pathLength,
                const SpaceRect& bound, const Search& s) {
    if (count == 0) return kNoPivot;
    const long px = (bound.xs + bound.xe) / 2 + 1, py = (bound.ys + bound.ye) / 2 + 1;
    // An obstacle at this distance or farther cannot become the pivot. With the strict comparison
    // below, the first of several equally near ones wins.
    const long limit = long(s.area.xe) + s.area.ye + 2;
    long best = limit;
    const SpaceRect* pivot = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        const SpaceRect& r = obstacles[i];
        const long d = std::labs((r.xs + r.xe) / 2 - px) + std::labs((r.ys + r.ye) / 2 - py);
        if (d < best) {
            best = d;
            pivot = &r;
        }
    }
    if (!pivot) return kNoPivot;

    SpaceRect candidates[4];
    int made = 0;
    auto make = [&](int side) -> SpaceRect& {
        SpaceRect& c = candidates[made++];
        c = bound;
        c.side = side;
        return c;
    };
    // With bound rows 0..99 and pivot rows 40..59, the upper candidate gets 0..39 and the lower
    // 60..99, both over the full width, so they overlap the side ones in the corners. The tests
    // also keep the subtraction from going below 0. A pivot that covers the bound yields no
    // candidate.
    if (bound.ys < pivot->ys) make(WS_ABOVE).ye = uint16_t(pivot->ys - 1);
    if (bound.xs < pivot->xs) make(WS_LEFT).xe = uint16_t(pivot->xs - 1);
    if (pivot->ye < bound.ye) make(WS_BELOW).ys = uint16_t(pivot->ye + 1);
    if (pivot->xe < bound.xe) make(WS_RIGHT).xs = uint16_t(pivot->xe + 1);

    for (int k = 0; k < made; ++k) {
        const SpaceRect& c = candidates[k];
        // An open side means the rectangle could still grow, so it is not maximal. The current
        // pivot is not in path yet, but it closes just the edge that the check skips.
        if (check_maximum(path, pathLength, obstacles, count, &s.area, &c) != 0) continue;
        const int w = c.xe - c.xs + 1, h = c.ye - c.ys + 1;
        // Deeper rectangles lie inside this one, so one that is already too small is dropped with
        // its whole branch.
        if (std::max(w, h) < s.minLong || std::min(w, h) < s.minShort) continue;
        // The comparisons are strict: an obstacle that only starts or ends on the candidate's edge
        // line is not inside. The fill loop below must use the same test, as this count sizes its
        // buffer.
        uint32_t inside = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const SpaceRect& r = obstacles[i];
            if (c.xs < r.xe && r.xs < c.xe && c.ys < r.ye && r.ys < c.ye) ++inside;
        }
        if (inside == 0) {
            // A full buffer ends the whole search with 1, as each level passes a non-zero status
            // up.
            if (*s.count >= s.capacity) return 1;
            s.results[(*s.count)++] = c;
            continue;
        }
        auto* sub = static_cast<SpaceRect*>(GR_MALLOC(sizeof(SpaceRect) * inside));
        auto* longer = static_cast<SpaceRect*>(GR_MALLOC(sizeof(SpaceRect) * (pathLength + 1)));
        if (!sub || !longer) {
            GR_FREE(sub);
            GR_FREE(longer);
            return 1;
        }
        uint32_t n = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const SpaceRect& r = obstacles[i];
            if (c.xs < r.xe && r.xs < c.xe && c.ys < r.ye && r.ys < c.ye) sub[n++] = r;
        }
        if (pathLength) std::memcpy(longer, path, sizeof(SpaceRect) * pathLength);
        longer[pathLength] = *pivot;
        const int rc = searchLevel(sub, n, longer, pathLength + 1, c, s);
        GR_FREE(sub);
        GR_FREE(longer);
        if (rc != 0) return rc;
    }
    return 0;
}

// A line three pixels across through the middle, pulled in by 25 at both ends when longer than 50.
void reshape(SpaceRect& r, bool horizontal) {
    // Rows 100..200 have their middle at 150 and become 149..151; columns 10..110 differ by 100
    // and become 35..85. A difference of 51 still leaves 1, so the ends cannot cross.
    if (horizontal) {
        const int m = (r.ys + r.ye) / 2;
        r.ys = uint16_t(std::max(m - 1, 0));
        r.ye = uint16_t(std::min(m + 1, 0xFFFF));
        if (r.xe - r.xs > 50) {
            r.xs = uint16_t(r.xs + 25);
            r.xe = uint16_t(r.xe - 25);
        }
    } else {
        const int m = (r.xs + r.xe) / 2;
        r.xs = uint16_t(std::max(m - 1, 0));
        r.xe = uint16_t(std::min(m + 1, 0xFFFF));
        if (r.ye - r.ys > 50) {
            r.ys = uint16_t(r.ys + 25);
            r.ye = uint16_t(r.ye - 25);
        }
    }
}

// Whether one end of a tall white corridor (its top with `top`, else its bottom) is closed by a column
// of vertical writing: ink that lies inside the corridor's width (a character of a neighbouring
// column may reach a quarter of its width into it), no nearer to ink beside the corridor than a
// quarter of its height (a line of horizontal writing would run on across the corridor's side), and
// stacks over at least half of twice the corridor's width beyond that end. Such a corridor is the gap
// beneath a short column (or above one that begins lower) between its neighbours, no gutter.
bool closedByColumn(const SpaceRect& c, const SpaceRect* obstacles, uint32_t count, bool top) {
    const int reach = 2 * (c.xe - c.xs + 1);
    // The window is the reach rows just beyond the end, in int because it may start above row 0. A
    // corridor 30 wide with its top at 400 looks at rows 340..399.
    const int y0 = top ? int(c.ys) - reach : int(c.ye) + 1, y1 = top ? int(c.ys) - 1 : int(c.ye) + reach;
    std::vector<std::pair<int, int>> spans;
    for (uint32_t k = 0; k < count; ++k) {
        const SpaceRect& r = obstacles[k];
        if (r.xe < c.xs || r.xs > c.xe || r.ye < y0 || r.ys > y1) continue;
        // A neighbouring column's wider character may reach a little into the corridor.
        const int inside = std::min(r.xe, c.xe) - std::max(r.xs, c.xs) + 1;
        // Ink 40 wide with 10 columns inside is passed over; with 11 it counts, and must then lie
        // strictly within the corridor or the answer is no.
        if (4 * inside <= r.xe - r.xs + 1) continue;
        if (r.xs <= c.xs || r.xe >= c.xe) return false;
        // Ink 40 high must keep more than 10 pixels from ink beside the corridor that shares a row
        // with it; for small ink the limit is 4.
        const int near = std::max(4, (r.ye - r.ys + 1) / 4);
        for (uint32_t n = 0; n < count; ++n) {
            const SpaceRect& o = obstacles[n];
            if (n == k || o.ye < r.ys || o.ys > r.ye) continue;
            if ((o.xe < c.xs && int(r.xs) - int(o.xe) <= near) ||
                (o.xs > c.xe && int(o.xs) - int(r.xe) <= near))
                return false;
        }
        spans.emplace_back(std::max<int>(r.ys, y0), std::min<int>(r.ye, y1));
    }
    // Sorting by start lets one sweep count each row once: 340..370 gives 31 rows and 360..380
    // adds only 371..380, in all 41, which is more than half of a reach of 60.
    std::sort(spans.begin(), spans.end());
    int covered = 0, end = y0 - 1;
    for (const auto& [from, to] : spans) {
        if (to <= end) continue;
        covered += to - std::max(from, end + 1) + 1;
        end = to;
    }
    return 2 * covered >= reach;
}

// Drops the tall corridors that a column of vertical writing closes at an end inside the region.
void dropColumnEnds(SpaceRect* found, uint32_t* count, const SpaceRect* obstacles, uint32_t m, int bys,
                    int bye) {
    // A square counts as tall. An end on the border of the region is not tested, so only ends
    // inside it can drop a corridor. The kept ones move forward in place and keep their order.
    uint32_t kept = 0;
    for (uint32_t k = 0; k < *count; ++k) {
        const SpaceRect& c = found[k];
        const bool tall = c.ye - c.ys >= c.xe - c.xs;
        if (tall && ((c.ys > bys && closedByColumn(c, obstacles, m, true)) ||
                     (c.ye < bye && closedByColumn(c, obstacles, m, false))))
            continue;
        found[kept++] = c;
    }
    *count = kept;
}

} // namespace

extern "C" {

int find_whitespace(const SpaceRect* obstacles, uint32_t count, const SpaceRect* path, uint32_t pathLength,
                    int minShort, int minLong, SpaceSearch context) {
    if (!context.results || !context.resultCount) return 1;
    const Search s{context.area, context.results, context.resultCount, th_wnum, minShort, minLong};
    return searchLevel(obstacles, count, path, pathLength, context.bound, s);
}

// Gives 0 when the three edges that do not face the pivot are closed, and -1 otherwise or for an
// unknown side. The facing edge was cut to end right beside the pivot.
int check_maximum(const SpaceRect* path, uint32_t pathLength, const SpaceRect* obstacles, uint32_t count,
                  const SpaceRect* area, const SpaceRect* candidate) {
    static constexpr Edge kOrder[] = {kBottom, kRight, kTop, kLeft};
    Edge facing = kBottom;
    switch (candidate->side) {
    case WS_ABOVE:
        facing = kBottom;
        break;
    case WS_LEFT:
        facing = kRight;
        break;
    case WS_BELOW:
        facing = kTop;
        break;
    case WS_RIGHT:
        facing = kLeft;
        break;
    default:
        return -1;
    }
    for (Edge edge : kOrder) {
        if (edge == facing) continue;
        if (!bounded(edge, path, pathLength, obstacles, count, *area, *candidate)) return -1;
    }
    return 0;
}

uint32_t SelectReshapeSpaceSeparator(SpaceRect* results, uint32_t* count, int flag) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < *count; ++i) {
        SpaceRect r = results[i];
        const int w = r.xe - r.xs, h = r.ye - r.ys;
        // A non-zero flag keeps the wide ones, 0 the tall ones; a square passes either way.
        if (flag ? w < h : h < w) continue;
        reshape(r, flag != 0);
        results[kept++] = r;
    }
    *count = kept;
    return kept;
}

void ReshapeSpaceSeparator(SpaceRect* results, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        SpaceRect& r = results[i];
        reshape(r, !(r.ye - r.ys >= r.xe - r.xs));
    }
}

int generate_emptyrects_p(SpaceRectList* record, int minShort, int minLong) {
    const uint32_t capacity = th_wnum;
    const uint32_t total = record->count + record->count2;
    auto* obstacles = static_cast<SpaceRect*>(GR_MALLOC(sizeof(SpaceRect) * std::max<uint32_t>(total, 1)));
    auto* found = static_cast<SpaceRect*>(GR_MALLOC(sizeof(SpaceRect) * std::max<uint32_t>(capacity, 1)));
    if (!obstacles || !found) {
        GR_FREE(obstacles);
        GR_FREE(found);
        return 1;
    }
    if (record->count) std::memcpy(obstacles, record->rects, sizeof(SpaceRect) * record->count);
    if (record->count2)
        std::memcpy(obstacles + record->count, record->rects2, sizeof(SpaceRect) * record->count2);
    uint32_t n = 0;
    const Search s{record->area, found, &n, capacity, minShort, minLong};
    int rc = searchLevel(obstacles, total, nullptr, 0, record->area, s);
    GR_FREE(obstacles);
    // Status 9, for no obstacles, or a search without a find leaves the record as it was. The new
    // pointer is stored only after the resize succeeds, so rects stays valid on failure.
    if (rc == 0 && n > 0) {
        auto* grown =
            static_cast<SpaceRect*>(GR_REALLOC(record->rects, sizeof(SpaceRect) * (record->count + n)));
        if (!grown) {
            rc = 1;
        } else {
            record->rects = grown;
            for (uint32_t i = 0; i < n; ++i) {
                found[i].side = WS_LEFT;
                record->rects[record->count++] = found[i];
            }
            for (uint32_t i = 0; i < record->count; ++i)
                if (record->rects[i].side == WS_LEFT) ReshapeSpaceSeparator(&record->rects[i], 1);
        }
    }
    GR_FREE(found);
    return rc;
}

} // extern "C"

int ryouiki::addSpaceSeparators(const SpaceRect* obstacles, uint32_t count, const SpaceRect& area,
                                int minShort, int minLong, bool vertical, bool horizontal,
                                Elemset* separators) {
    const uint32_t capacity = 4u * count + 100u;
    auto* found = static_cast<SpaceRect*>(GR_CALLOC(capacity, sizeof(SpaceRect)));
    if (!found) return 1;
    uint32_t n = 0;
    int rc =
        searchLevel(obstacles, count, nullptr, 0, area, Search{area, found, &n, capacity, minShort, minLong});
    // Has to come before the reshaping, since the test measures the corridor's full width and real
    // ends.
    if (rc == 0) dropColumnEnds(found, &n, obstacles, count, area.ys, area.ye);
    for (const int flag : {0, 1}) {
        if (!(flag ? horizontal : vertical)) continue;
        for (uint32_t k = 0; rc == 0 && k < n; ++k) {
            // Works on a copy, because reshaping in place would spoil the corridor for the second
            // flag.
            SpaceRect s = found[k];
            uint32_t one = 1;
            if (SelectReshapeSpaceSeparator(&s, &one, flag) == 0) continue;
            const uint16_t kind = (s.xe - s.xs) > (s.ye - s.ys) ? ELEM_RULE_H : ELEM_RULE_V;
            Element* e = CreateElementRect(kind, 0, 0, s.xs, s.ys, s.xe, s.ye);
            if (!e) {
                rc = 1;
            } else if (AddElemset(separators, e)) {
                // The set did not take the element, so it is still owned here.
                DelElement(e);
                rc = 1;
            }
        }
    }
    GR_FREE(found);
    return rc;
}
