// Straight sides of a document from its edge points: a Hough search for up to four lines of a
// rectangle and their mean skew, the checks and corrections of the sides found, and the second method
// that turns a bounding rectangle step by step until it fits the points best.
#include "CropLib.h"
#include "CropLog.h"
#include "EdgeSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qvfw::crop {

// Turns edge points into the side lines of a document, then tests and shifts those lines. Points
// hold rows counted downward while lines use y upward, so signs flip wherever the two meet.
// GetStraightLine votes, groups the strong cells and fills up to four slots; its lines come out by
// strength, not by side. Code that indexes lines by side needs them sorted first, or taken from
// GetSkewAngle, which writes them in side order. The globals here are per thread and start at zero
// or false, so the thread that runs the search has to set the limits itself.
constinit thread_local int32_t gnRhDiff = 0;
constinit thread_local int32_t gnDistTh = 0;
constinit thread_local bool gbTopSLOK = false;
constinit thread_local bool g_bRecieptSize = false;

namespace {

constexpr double kPi = 3.141592654;
constexpr int kAngles = 1800;
constexpr size_t kPeaks = 384;
constexpr int kMaxGroups = 8;
// Must stay within the 255 that an 8-bit accumulator cell can count, because a cell enters the
// table only on reaching this number.
constexpr int kMinVotes = 7;
constexpr const char kSrc[] = "StraightLines.cpp";

struct Cell {
    int votes;
    int64_t rho;
    int t;
};

// The first cell is the group's strongest, since cells arrive sorted by votes, and it stays the
// reference for membership while the sums move the mean. A group is created with count 1, which
// keeps the two divisions valid.
struct Group {
    int64_t angleSum = 0, rhoSum = 0, votesSum = 0;
    int count = 0;
    Cell first{};
    int Angle() const { return int(angleSum / count); }
    int64_t Rho() const { return std::llabs(rhoSum) / count; }
};

// Halves go away from zero on both sides, so -2.5 gives -3 as 2.5 gives 3. A plain cast would
// gather everything between -1 and 1 in distance 0 and make that cell twice as wide as the others.
int64_t RoundAway(double v) {
    return v < 0 ? -int64_t(-v + 0.5) : int64_t(v + 0.5);
}

// Distances are unsigned once the cells are folded, so normals whose angles differ in sign are
// taken to point to opposite sides of the origin and their distances add up: angle 5 at distance 3
// and angle -1795 at distance 4 are 7 apart. Otherwise the difference counts.
int64_t Separation(int a1, int64_t r1, int a2, int64_t r2) {
    return int64_t(a1) * a2 < 0 ? r1 + r2 : std::llabs(r1 - r2);
}

// A is the normal's angle in tenths of a degree and R the distance from the origin. A level line
// at row 100 is voted at angle 900 with distance -100, folded to -900 with 100, and so gets
// intercept -100. Level and vertical lines are split off because the general formula divides by
// the cosine and the sine.
STRTLINE ToLine(int A, int64_t R) {
    STRTLINE l{};
    if (A == 900 || A == -900 || A == 2700 || A == -2700) {
        l.slope = 0, l.intercept = -double(R);
    } else if (A == 0 || A == 1800 || A == -1800) {
        l.vertical = true, l.x = double(R);
    } else if (R == 0) {
        l.intercept = 0, l.slope = std::tan((A - 900) / 10.0 * kPi / 180);
    } else {
        // The slope is taken between the crossing with the y axis and the foot of the normal at (R
        // cos, R sin). With R at 0 these two points coincide, which is why that case is handled
        // before this one.
        const double th = A / 10.0 * kPi / 180;
        l.intercept = double(R) / std::cos(kPi / 2 - th);
        l.slope = (double(R) * std::sin(th) - l.intercept) / (double(R) * std::cos(th));
    }
    return l;
}

// Deviation of a line's normal angle from the nearest axis, and whether it counts as a side line.
int ReceiptDeviation(int A, bool* vertical) {
    if (A <= -1350) return *vertical = false, -1800 - A;
    if (A <= -450) return *vertical = true, -900 - A;
    if (A <= 450) return *vertical = false, -A;
    return *vertical = true, 900 - A;
}

double Row(const STRTLINE& l, double x) {
    return -(l.slope * x + l.intercept);
}

} // namespace

int32_t GetStraightLine(int32_t size, const PointList& hlist, const PointList& vlist, double rhoScale,
                        bool detailed, STRTLINE* lines, double* skew) {
    if (SinCosTable() == nullptr && MakeSinCosTbl() != 0) return kKelvaErrMemory;
    const SINCOS* sc = SinCosTable();
    // Votes are cast in the working image's pixels: points at a larger scale are divided by the rho
    // scale, and only the distances of the lines found are scaled back. The accumulator covers every
    // voted point, whatever size the caller gives.
    const double unit = rhoScale > 0 && std::isfinite(rhoScale) ? rhoScale : 1.0;
    int64_t extent = int64_t(size * 1.4142135623730951);
    for (const PointList* list : {&hlist, &vlist})
        for (const EDGEPOINT& p : *list)
            extent = std::max(extent, int64_t(std::hypot(double(p.x), double(p.y)) / unit) + 2);
    const int64_t N = extent;
    // Angles are in tenths of a degree: the detailed search votes 900 angles 0.2 degrees apart,
    // the coarse one 180 angles a degree apart.
    const int step = detailed ? 2 : 10;
    const int angles = (kAngles + step - 1) / step;
    const size_t span = size_t(2 * N);
    // One row of distances per voted angle, so that the votes of one angle stay within a row that
    // fits the cache. A cell is noted when it reaches kMinVotes: weaker cells are never grouped, so
    // the table needs only the noted ones.
    auto* acc = static_cast<uint8_t*>(std::calloc(span * size_t(angles), 1));
    if (acc == nullptr) {
        LogError(kSrc, __LINE__, "MemoryAllocate");
        return kKelvaErrMemory;
    }
    std::vector<double> xs, ys;
    xs.reserve(hlist.size() + vlist.size()), ys.reserve(hlist.size() + vlist.size());
    for (const PointList* list : {&hlist, &vlist})
        for (const EDGEPOINT& p : *list)
            xs.push_back(double(p.x) / unit), ys.push_back(-double(p.y) / unit);
    std::vector<size_t> noted;
    for (int a = 0; a < angles; ++a) {
        const int t = a * step;
        const double c = sc[t].cos, sn = sc[t].sin;
        uint8_t* row = acc + size_t(a) * span;
        for (size_t i = 0; i < xs.size(); ++i) {
            const int64_t rho = RoundAway(xs[i] * c + ys[i] * sn);
            if (rho < -N || rho >= N) continue;
            uint8_t& cell = row[size_t(rho + N)];
            // The count passes kMinVotes once per cell, so no cell is noted twice. Stopping at 255
            // matters for that as well: a wrapped count would start from zero, lose the strongest
            // lines and note the cell again.
            if (cell < 255 && ++cell == kMinVotes) noted.push_back(size_t(a) * span + size_t(rho + N));
        }
    }
    // The strongest cells, most votes first and in the order of distance, then angle, among equals.
    std::vector<Cell> table;
    table.reserve(noted.size());
    for (const size_t at : noted)
        table.push_back(Cell{int(acc[at]), int64_t(at % span) - N, int(at / span) * step});
    std::free(acc);
    // Angle and distance break ties until no two cells compare equal, so the cut to kPeaks keeps
    // the same cells on each run.
    const auto stronger = [](const Cell& x, const Cell& y) {
        return x.votes != y.votes ? x.votes > y.votes : (x.rho != y.rho ? x.rho < y.rho : x.t < y.t);
    };
    std::sort(table.begin(), table.end(), stronger);
    if (table.size() > kPeaks) table.resize(kPeaks);
    // A distance of -r at angle t is the same line as r at t - 180 degrees. The fold comes after
    // the sort, so ties are still ranked by the signed distance.
    for (Cell& c : table)
        if (c.rho < 0) {
            c.rho = -c.rho;
            if (c.t > 0) c.t -= 1800;
        }
    // With no line found, lines and skew keep whatever the caller had in them.
    if (table.empty() || table.front().votes < kMinVotes) return 0;

    const int tol = detailed ? 50 : 100;
    const int64_t R = gnRhDiff;
    std::vector<Group> groups;
    auto start = [&](const Cell& c) {
        Group g;
        g.first = c;
        g.angleSum = c.t, g.rhoSum = c.rho, g.votesSum = c.votes, g.count = 1;
        groups.push_back(g);
    };
    start(table.front());
    for (size_t i = 1; i < table.size() && table[i].votes >= kMinVotes; ++i) {
        const Cell& c = table[i];
        const int at = std::abs(c.t);
        // A distance of 0 means a line through the page's origin, and near these angles it runs
        // along the left or top border of the page, so it opens no group and joins none. The
        // strongest cell has already started its group and is not tested.
        if (c.rho == 0 && (at < 20 || (at >= 881 && at <= 919) || (at >= 1781 && at <= 1819))) continue;
        Group* member = nullptr;
        int dA = 0;
        for (Group& g : groups) {
            // Two cells are the same line when angle and distance are both close to the group's
            // first cell. The second case catches a line passing near the origin whose cells were
            // folded to opposite directions: angles 10 and -1790 with distance 1 each lie only 2
            // apart, and two distances of at most R/2 add up to no more than R.
            const int d = std::abs(c.t - g.first.t);
            if ((d < tol && std::llabs(c.rho - g.first.rho) < R) ||
                (d > 1800 - tol && d < 1800 + tol && c.rho <= R / 2 && g.first.rho <= R / 2)) {
                member = &g, dA = d;
                break;
            }
        }
        if (member != nullptr) {
            // A cell near a group but more than 8 votes weaker than its first cell is dropped
            // rather than averaged, and it cannot open a group of its own either. This keeps the
            // blur around a strong line from passing as a second line.
            if (member->first.votes - c.votes > 8) continue;
            // Only cells within 0.9 degrees move the mean. In the coarse search angles are
            // multiples of 10, so just cells of the same or the exactly opposite direction count.
            if (dA <= 9) {
                member->angleSum += c.t;
            } else if (dA >= 1791 && dA <= 1809) {
                // Turns the opposite direction by 180 degrees before averaging: with the first
                // cell at -1790, a cell at 10 adds -1790. Adding 10 itself would pull the mean
                // towards an unrelated angle.
                member->angleSum += c.t - member->first.t < 0 ? c.t + 1800 : c.t - 1800;
            } else {
                continue;
            }
            member->rhoSum += c.rho, member->votesSum += c.votes, ++member->count;
            continue;
        }
        if (int(groups.size()) >= kMaxGroups) continue;
        const Cell& g0 = groups.front().first;
        const int d0 = std::abs(c.t - g0.t);
        // A new group must fit a rectangle with the strongest line: parallel to it but at least R
        // away, opposite in direction and not close to the origin with it, or about 90 degrees
        // from it.
        if ((d0 < tol && std::llabs(c.rho - g0.rho) >= R) ||
            (d0 > 1800 - tol && d0 < 1800 + tol && (c.rho > R / 2 || g0.rho > R / 2)) ||
            (d0 > 900 - tol && d0 < 900 + tol))
            start(c);
    }

    // Slots: 0 the strongest line, then one parallel and two perpendicular lines.
    int slotAngle[4], slotVotes[4];
    int64_t slotRho[4];
    slotAngle[0] = groups[0].Angle(), slotRho[0] = groups[0].Rho(), slotVotes[0] = groups[0].first.votes;
    int confirmed = 1, parallels = 0, perpendiculars = 0, firstPerp = -1;
    for (size_t gi = 1; gi < groups.size() && confirmed < 4; ++gi) {
        const int A = groups[gi].Angle();
        const int64_t Rh = groups[gi].Rho();
        const int d = std::abs(A - slotAngle[0]);
        const bool perp = (d >= 450 && d < 1350) || (d >= 2250 && d < 3150);
        bool ok = false;
        if (!perp) {
            if (parallels > 0) continue;
            ok = Separation(A, Rh, slotAngle[0], slotRho[0]) > R;
            if (ok) ++parallels;
        } else {
            if (perpendiculars >= 2) continue;
            ok = perpendiculars == 0 || Separation(A, Rh, slotAngle[firstPerp], slotRho[firstPerp]) > R;
            if (ok) {
                if (perpendiculars == 0) firstPerp = confirmed;
                ++perpendiculars;
            }
        }
        // The slot is filled before the verdict counts: a rejected line leaves confirmed
        // unchanged, so the next candidate overwrites it.
        slotAngle[confirmed] = A, slotRho[confirmed] = Rh, slotVotes[confirmed] = groups[gi].first.votes;
        if (ok) ++confirmed;
    }

    // Of two nearly level lines, the one with the smaller distance is nearer the top. It is
    // accepted when it has more than half the votes of the other: 60 against 100 sets the flag, 50
    // against 100 does not. The flag is only set here, so the caller has to clear it between
    // searches.
    if (detailed) {
        int flat[2], n = 0;
        for (int i = 0; i < confirmed && n < 2; ++i) {
            const int a = std::abs(slotAngle[i]);
            if (a > 450 && a < 1350) flat[n++] = i;
        }
        if (n == 2) {
            const int lo = slotRho[flat[0]] <= slotRho[flat[1]] ? flat[0] : flat[1];
            const int hi = lo == flat[0] ? flat[1] : flat[0];
            if (slotVotes[hi] > 0 && double(slotVotes[lo]) / slotVotes[hi] > 0.5) gbTopSLOK = true;
        }
    }
    // Scaling waits until here because gnRhDiff, used in the grouping and the slots, is compared
    // with distances in working pixels.
    if (unit != 1.0)
        for (int i = 0; i < confirmed; ++i)
            slotRho[i] = int64_t(double(slotRho[i]) * unit);

    const int A0 = slotAngle[0];
    // Near 45 degrees the usual ranges would split one rectangle: angles -460 and -440 give
    // deviations -440 and 440, which average to 0. The other formula gives -440 and -460 and a
    // mean of -45.0 degrees, and a perpendicular at -1340 gives -460 as well.
    const bool twoRange = (A0 > -1400 && A0 <= -1300) || (A0 > -500 && A0 <= -400) || (A0 > 400 && A0 <= 500);
    double sum = 0, weights = 0;
    for (int i = 0; i < confirmed; ++i) {
        const int A = slotAngle[i];
        bool vertical = false;
        const int dev = ReceiptDeviation(A, &vertical);
        if (g_bRecieptSize) {
            const double w = double(vertical ? vlist.size() : hlist.size());
            sum += dev * w, weights += w;
        } else if (twoRange) {
            sum += A <= -900 ? -1800 - A : (A <= 0 ? -900 - A : -A), weights += 1;
        } else {
            sum += dev, weights += 1;
        }
    }
    *skew = weights > 0 ? sum / weights / 10.0 : 0.0;
    for (int i = 0; i < confirmed; ++i)
        lines[i] = ToLine(slotAngle[i], slotRho[i]);
    return confirmed;
}

// The column is averaged over vlist and the row over hlist, since the points on the top and bottom
// spread across the width and those on the left and right down the height. If only hlist is empty,
// the column is already set when the error is returned.
int32_t GetDocCenter(const PointList& hlist, const PointList& vlist, tagPOINT* center) {
    *center = {0, 0};
    if (vlist.empty()) return kKelvaErrFewEdges;
    int64_t sx = 0;
    for (const EDGEPOINT& p : vlist)
        sx += p.x;
    center->x = sx / int64_t(vlist.size());
    if (hlist.empty()) return kKelvaErrFewEdges;
    int64_t sy = 0;
    for (const EDGEPOINT& p : hlist)
        sy += p.y;
    center->y = -sy / int64_t(hlist.size());
    return 0;
}

bool IsTopSnsEnb(const STRTLINE* lines, uint32_t sensorX) {
    tagPOINT l{}, r{};
    if (GetXPoint(lines[kSideLeft], lines[kSideTop], &l) != 0) return false;
    if (GetXPoint(lines[kSideRight], lines[kSideTop], &r) != 0) return false;
    return uint32_t(l.x) <= sensorX && sensorX <= uint32_t(r.x);
}

// Corner rows are negated, so with a height of 1000 a y of -999 is still on the page and -1000 is
// off it.
int32_t CheckBigSkew(const KELVAIMG* img, const tagPOINT* c) {
    for (int i = 0; i < 4; ++i)
        if (c[i].x < 0 || c[i].x >= img->nWidth || c[i].y > 0 || -c[i].y >= img->nHeight)
            return kKelvaErrChipped;
    return 0;
}

// Follows the bottom edge outwards in the image and compares its ends with the lower corners. The
// result is -6 when the edge runs more than a millimetre past the left corner, -7 for the right,
// -10 for both, and -8 when a lower corner lies below the page. leftEnd and rightEnd are written
// only once the walk is done.
int32_t CheckVertSLs(const KELVAIMG* img, const STRTLINE* lines, const tagPOINT* corners,
                     const PointList& vlist, tagPOINT* leftEnd, tagPOINT* rightEnd) {
    tagPOINT c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = {corners[i].x, -corners[i].y};
    SortXPoints(c);
    if (c[1].y >= img->nHeight || c[2].y >= img->nHeight) return -8;
    STRTLINE sorted[4];
    std::copy(lines, lines + 4, sorted);
    if (SortStraightLine(sorted) != 0) return kKelvaErrFewEdges;
    const STRTLINE& bottom = sorted[kSideBottom];
    int64_t xmin = INT64_MAX, xmax = INT64_MIN;
    for (const EDGEPOINT& p : vlist)
        if (int64_t(GetDistance({p.x, p.y}, bottom) + 0.5) <= 8 * int64_t(gnDistTh))
            xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
    if (xmin > xmax) return kKelvaErrParam;
    const auto L = int32_t(img->nYReso * 5 / 25.4);
    const auto r = int64_t(img->nXReso * 5 / 25.4);
    // Leaves room for the strip: with L + 5 below the height, the start moved up at the page's
    // bottom is still at least 3.
    if (L < 3 || L + 5 >= img->nHeight) return kKelvaErrFewEdges;
    std::vector<uint8_t> p(size_t(L) * (img->nDepth == 24 ? 3 : 1));
    const size_t plane = img->nDepth == 24 ? size_t(L) : 0;
    auto yb = [&](int64_t c) { return int64_t(Row(bottom, double(c))); };
    // Tells whether the edge is still visible in a column: a strip of 5 mm, centred on the bottom
    // line where the page allows, must hold two samples two rows apart that differ by more than
    // 16. For 24-bit images the second run of L values is judged.
    auto step = [&](int64_t col) {
        int64_t start = std::max<int64_t>(2, yb(col) - L / 2);
        if (start + L >= img->nHeight - 2) start = img->nHeight - L - 3;
        GetAveV(img, int32_t(col), int32_t(start), L, p.data());
        const uint8_t* q = p.data() + plane;
        for (int32_t i = L - 2; i >= 1; --i)
            if (std::abs(int(q[i - 1]) - int(q[i + 1])) > 16) return true;
        return false;
    };
    // The walk starts 5 mm inside the outermost point, so a stray point at the end does not decide
    // where the edge stops.
    int64_t left = xmin + r;
    if (left > 1) {
        while (left > 2 && step(left))
            --left;
        if (left == 2 && step(2)) left = 1;
    }
    int64_t right = xmax - r;
    if (right < img->nWidth - 2)
        while (right < img->nWidth - 2 && step(right))
            ++right;
    *leftEnd = {left, yb(left)};
    *rightEnd = {right, yb(right)};
    const auto mm = int64_t(img->nXReso / 25.4);
    const bool leftOut = c[1].x - left > mm, rightOut = right - c[2].x > mm;
    if (leftOut && rightOut) return -10;
    if (leftOut) return -6;
    if (rightOut) return -7;
    return 0;
}

// Moves a line outwards only on broad evidence: at least 5 points of each list more than 5 mm
// outside, and 5 in total more than an inch outside. The line then goes through the farthest point
// of the list belonging to that side. The dist of the points is overwritten on the way.
bool ModOutLine1(const KELVAIMG* img, PointList* hlist, PointList* vlist, STRTLINE* line, int32_t side) {
    const auto w5 = int64_t(img->nXReso * 5 / 25.4);
    int64_t beyondInch = 0;
    int outside[2] = {0, 0};
    const EDGEPOINT* far = nullptr;
    PointList* source = side == kSideLeft || side == kSideRight ? hlist : vlist;
    PointList* lists[2] = {hlist, vlist};
    for (int li = 0; li < 2; ++li)
        for (EDGEPOINT& p : *lists[li]) {
            p.dist = GetDistance2({p.x, p.y}, *line, side);
            if (p.dist > w5) {
                ++outside[li];
                if (lists[li] == source && (far == nullptr || p.dist > far->dist)) far = &p;
            }
            if (p.dist > img->nXReso) ++beyondInch;
        }
    if (outside[0] < 5 || outside[1] < 5 || beyondInch < 5 || far == nullptr) return false;
    MoveLineOnPnt({far->x, far->y}, line);
    return true;
}

int32_t ModOutLine4(const KELVAIMG* img, PointList* hlist, PointList* vlist, STRTLINE* lines) {
    if (SortStraightLine(lines) != 0) return kKelvaErrFewEdges;
    RmvBadEdge2(img, hlist, vlist);
    tagPOINT c[4];
    bool corners = false;
    if (!hlist->empty() && !vlist->empty()) {
        corners = GetAllXPoints4(lines, c) == 0;
        if (!corners) LogError(kSrc, __LINE__, "Func:GetAllXPoints4");
    }
    if (corners) {
        const auto f = int64_t(img->nXReso * 5 / 25.4);
        auto anyIn = [&](int64_t lo, int64_t hi) {
            return std::any_of(vlist->begin(), vlist->end(),
                               [&](const EDGEPOINT& p) { return p.x > lo && p.x < hi; });
        };
        // The range grows from the outermost corner in 5 mm steps while the next step still holds
        // points of vlist, so a gap of one step ends the document. With the corner at 500, steps
        // of 59 and a point at 460, the range moves to 441 and points left of 382 are removed.
        // This has to precede the side checks, which would otherwise pull a line out to such
        // strays.
        int64_t lo = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), leftBound = lo - f;
        while (f > 0 && anyIn(leftBound, lo))
            lo = leftBound, leftBound -= f;
        int64_t hi = std::max({c[0].x, c[1].x, c[2].x, c[3].x}), rightBound = hi + f;
        while (f > 0 && anyIn(hi, rightBound))
            hi = rightBound, rightBound += f;
        for (PointList* list : {hlist, vlist})
            list->erase(
                std::remove_if(list->begin(), list->end(),
                               [&](const EDGEPOINT& p) { return p.x < leftBound || p.x > rightBound; }),
                list->end());
    }
    static const char* const kMoved[4] = {
        "Modify Left Line( OUT OF LINE )", "Modify Down Line( OUT OF LINE )",
        "Modify Right Line( OUT OF LINE )", "Modify Top Line( OUT OF LINE )"};
    for (int side = 0; side < 4; ++side) {
        if (!ModOutLine1(img, hlist, vlist, &lines[side], side)) continue;
        PointList* list = side == kSideLeft || side == kSideRight ? hlist : vlist;
        // The farthest point may be an outlier, so the line is settled again on the distance most
        // of its near points share.
        if (int32_t r = ModSkewLine1(img, list, &lines[side])) return r;
        g_GdpInfo |= 0x08000000;
        LogInfo(kSrc, __LINE__, kMoved[side]);
    }
    return 0;
}

// Counts the whole-pixel distances of the points within 2 mm and moves the line onto the first
// point at the commonest one; distances 0, 3, 3, 5 choose 3. On a tie the smaller distance wins,
// which moves the line least. Without near points the line stays put.
int32_t ModSkewLine1(const KELVAIMG* img, PointList* list, STRTLINE* line) {
    const auto w = int64_t(img->nXReso * 2 / 25.4 + 0.5);
    if (w <= 0) return 0;
    std::vector<EDGEPOINT> nearPts;
    for (EDGEPOINT& p : *list) {
        p.dist = int64_t(GetDistance({p.x, p.y}, *line));
        if (p.dist < w) nearPts.push_back(p);
    }
    if (nearPts.empty()) return 0;
    std::stable_sort(nearPts.begin(), nearPts.end(),
                     [](const EDGEPOINT& a, const EDGEPOINT& b) { return a.dist < b.dist; });
    std::vector<int64_t> histogram(size_t(w), 0);
    for (const EDGEPOINT& p : nearPts)
        ++histogram[size_t(p.dist)];
    const auto mode = std::max_element(histogram.begin(), histogram.end()) - histogram.begin();
    for (const EDGEPOINT& p : nearPts)
        if (p.dist == mode) {
            MoveLineOnPnt({p.x, p.y}, line);
            break;
        }
    return 0;
}

// The lists are paired with left, bottom, right and top, so the lines must already be in side
// order.
int32_t ModSkewLine4(const KELVAIMG* img, PointList* hlist, PointList* vlist, STRTLINE* lines) {
    PointList* lists[4] = {hlist, vlist, hlist, vlist};
    for (int side = 0; side < 4; ++side)
        if (int32_t r = ModSkewLine1(img, lists[side], &lines[side])) return r;
    return 0;
}

// Draws the sides inwards so that a rim of the backing is left out: at 300 dpi the bottom by 3
// pixels and the others by 1. Moving a sloped line sideways by h changes its intercept by slope
// times h, with opposite signs for left and right.
void AdjustDocLine(const KELVAIMG* img, STRTLINE* lines) {
    if (SortStraightLine(lines) != 0) return;
    const double g = img->nXReso * 0.01, h = g / 3;
    STRTLINE &left = lines[kSideLeft], &bottom = lines[kSideBottom], &right = lines[kSideRight],
             &top = lines[kSideTop];
    if (left.vertical)
        left.x += h;
    else
        left.intercept -= left.slope * h;
    if (bottom.vertical)
        bottom.x += g;
    else
        bottom.intercept += g;
    if (right.vertical)
        right.x -= h;
    else
        right.intercept += right.slope * h;
    if (top.vertical)
        top.x += h;
    else
        top.intercept -= h;
}

// Once the corners are turned upright, the ends of a side should share a column or a row. The
// largest disagreement is compared with g_ChippedLength in millimetres; at 300 dpi a length of 3
// allows 35 pixels.
bool CheckChippedDoc(const KELVAIMG* img, const tagPOINT* corners, double skew) {
    tagPOINT c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = {corners[i].x, -corners[i].y};
    SortXPoints(c);
    if (skew != 0)
        GetRotatePnt(c, skew);
    else
        ModOuterImgPnt(img, c);
    const int64_t misfit = std::max({std::llabs(c[1].x - c[0].x), std::llabs(c[2].x - c[3].x),
                                     std::llabs(c[2].y - c[1].y), std::llabs(c[3].y - c[0].y)});
    if (g_iLogMode > 3) LogWrite("[INFO]", "nChippedMm", int32_t(misfit), "nChippedMm");
    return int64_t(img->nXReso * g_ChippedLength / 25.4) < misfit;
}

// Finds the points farthest left, down, right and up in axes turned by the angle, in the order of
// the side indices. The first point fills the four places, so an empty list leaves them unset and
// callers must rule it out.
void GetEdgePnt(const PointList& list, tagPOINT* ext, tagPOINT* rot, double s, double co) {
    bool first = true;
    for (const EDGEPOINT& p : list) {
        const auto u = int64_t(double(p.x) * co - double(p.y) * s);
        const auto v = int64_t(double(p.x) * s + double(p.y) * co);
        const tagPOINT pt{p.x, p.y};
        if (first || u < rot[0].x) ext[0] = pt, rot[0] = {u, v};
        if (first || v > rot[1].y) ext[1] = pt, rot[1] = {u, v};
        if (first || u > rot[2].x) ext[2] = pt, rot[2] = {u, v};
        if (first || v < rot[3].y) ext[3] = pt, rot[3] = {u, v};
        first = false;
    }
}

int32_t GetSkewAngle(const PointList& hlist, const PointList& vlist, bool fine, STRTLINE* lines,
                     double* skew) {
    if (hlist.empty() || vlist.empty()) return kKelvaErrFewEdges;
    // The coarse pass tries -45 to 43 degrees in steps of 2. The fine pass reads skew as its
    // starting value and tries 2 degrees around it in steps of 0.2, so it needs a coarse result
    // first.
    int from = -450, to = 450, step = 20;
    if (fine) {
        const int c = int(*skew * 10);
        from = c - 20, to = c + 20, step = 2;
    }
    int64_t bestCost = INT64_MAX;
    for (int t = from; t < to; t += step) {
        const double a = t / 10.0 * kPi / 180, s = std::sin(a), co = std::cos(a);
        tagPOINT he[4], hr[4], ve[4], vr[4];
        GetEdgePnt(hlist, he, hr, s, co);
        GetEdgePnt(vlist, ve, vr, s, co);
        STRTLINE l[4];
        auto through = [](const tagPOINT& p, double slope) {
            STRTLINE line{};
            line.slope = slope, line.intercept = -double(p.y) - slope * double(p.x);
            return line;
        };
        // At angle 0 the left and right sides are vertical and the slope -co / s would divide by
        // zero.
        if (s == 0) {
            l[kSideLeft].vertical = true, l[kSideLeft].x = double(he[0].x);
            l[kSideRight].vertical = true, l[kSideRight].x = double(he[2].x);
        } else {
            l[kSideLeft] = through(he[0], -co / s);
            l[kSideRight] = through(he[2], -co / s);
        }
        l[kSideBottom] = through(ve[1], s / co);
        l[kSideTop] = through(ve[3], s / co);
        // The cost sums the distance from each point to its nearest side, so the tightest
        // rectangle wins. Only a strictly lower cost replaces the result, which keeps the first
        // angle among equals.
        int64_t cost = 0;
        for (const PointList* list : {&hlist, &vlist})
            for (const EDGEPOINT& p : *list) {
                int64_t m = INT64_MAX;
                for (const STRTLINE& line : l)
                    m = std::min(m, int64_t(GetDistance({p.x, p.y}, line) + 0.5));
                cost += m;
            }
        if (cost < bestCost) {
            bestCost = cost;
            std::copy(l, l + 4, lines);
            *skew = t / 10.0;
        }
    }
    return 0;
}

// Opposite sides are measured and the longer one counts, so one short side does not reject the
// document. At 300 dpi both width and height must exceed 236 pixels, which is 20 mm, and stay
// below twice the page's size.
int32_t CheckDstSize(const KELVAIMG* img, const tagPOINT* c) {
    auto len = [](const tagPOINT& a, const tagPOINT& b) {
        return int64_t(std::hypot(double(a.x - b.x), double(a.y - b.y)));
    };
    const int64_t width = std::max(len(c[3], c[0]), len(c[2], c[1]));
    const int64_t height = std::max(len(c[2], c[3]), len(c[1], c[0]));
    const bool ok = width > int64_t(img->nXReso * 20 / 25.4 + 0.5) &&
                    height > int64_t(img->nYReso * 20 / 25.4 + 0.5) && width < 2 * int64_t(img->nWidth) &&
                    height < 2 * int64_t(img->nHeight);
    return ok ? 0 : kKelvaErrFewEdges;
}

} // namespace qvfw::crop
