// Position of one document on a sheet-fed page: the reduced working image, the standard search (Hough
// lines over edge points, completed and checked against the feed sensor), the second search (a
// bounding rectangle turned until it fits) and their merge.
#include "DocPos.h"

#include "CropDumps.h"
#include "CropLib.h"
#include "CropLog.h"
#include "DocPosPlan.h"
#include "EdgeSearch.h"
#include "Internal.h"
#include "SideRefine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace qvfw::crop {
namespace {

// Locates the corners and skew of the document on a page by collecting edge points on a small
// copy, scaling them up to the page and fitting four border lines there. GetDocPos drives the
// work: it may turn the page, makes the small copy, runs one search with the other as fallback, or
// both with a merge, then refines a good result and undoes the turn. Points count rows downward
// while lines have y upward, so a row enters a line's equation negated. The searches share global
// pixel limits, which are set again when the work moves from the copy to the page.
constexpr const char kSrc[] = "DocPos.cpp";
constexpr double kPi = 3.141592654;
constexpr double kTenDegrees = 0.1763; // slope of a bottom line too steep to carry a top line

void TimeStart(int32_t line, const char* name) {
    LogTimeStart(kSrc, line, name);
}
void TimeEnd(int32_t line, const char* name) {
    LogTimeEnd(kSrc, line, name);
}

// The fraction is cut off, not rounded: 5 mm at 300 dpi is 59.06, giving 59.
int32_t MmToPx(double dpi, double mm) {
    return int32_t(dpi * mm / 25.4);
}

int32_t DistTh(int32_t xres) {
    return int32_t(2 * xres / 25.4 + 0.5);
}

// The border is 45 degrees, and a slope of exactly 1 or -1 still counts as flat, so a line is
// either steep or flat, not both.
bool Steep(const STRTLINE& l) {
    return l.vertical || std::fabs(l.slope) > 1;
}

// Row (downward) of a line at a column; a vertical line has none.
double RowAt(const STRTLINE& l, double x) {
    return -(l.slope * x + l.intercept);
}

// The intercept is chosen so that RowAt gives the row back at x. With slope 0.5 through column
// 100, row 40, it is -40 - 50 = -90, and RowAt(100) is -(50 - 90) = 40.
STRTLINE ThroughWithSlope(double x, double row, double slope) {
    STRTLINE l{};
    l.slope = slope;
    l.intercept = -row - slope * x;
    return l;
}

// A line perpendicular to the bottom line through (x, row); a receipt with a skew takes the skew's.
STRTLINE Perpendicular(const STRTLINE& bottom, const tagPOINT& pt, bool receipt, double skew) {
    STRTLINE l{};
    // A skew of 0 must fall through to the bottom line, because its tangent would be a zero
    // divisor. A skew of 2 degrees gives tan(-2°) = -0.0349 and so a slope of about 28.6.
    if (receipt && skew != 0) {
        l = ThroughWithSlope(double(pt.x), double(pt.y), -1 / std::tan(-kPi * skew / 180));
    } else if (bottom.vertical) {
        l = ThroughWithSlope(double(pt.x), double(pt.y), 0);
    } else if (bottom.slope == 0) {
        // The perpendicular of a level line has no finite slope, so it is held as a column
        // instead.
        l.vertical = true;
        l.x = double(pt.x);
    } else {
        l = ThroughWithSlope(double(pt.x), double(pt.y), -1 / bottom.slope);
    }
    return l;
}

// A receipt takes its top slope from the measured skew, with the sign reversed (2 degrees gives
// -0.0349); other documents get a top line parallel to the bottom one.
double TopSlope(const STRTLINE& bottom, bool receipt, double skew) {
    return receipt ? std::tan(-kPi * skew / 180) : bottom.slope;
}

// Moves points from the reduced image to the page in place. Coordinates are cut to whole pixels
// and the other fields, such as the side, stay as they were.
void Scale(PointList* list, double fx, double fy) {
    for (EDGEPOINT& p : *list)
        p.x = int64_t(double(p.x) * fx), p.y = int64_t(double(p.y) * fy);
}

// Corner arrays here run upper left, lower left, lower right, upper right. So c[0] to c[1] is the
// left side and c[0] to c[3] the top, which the size check in _GetDocPos relies on.
void Store(KELVADOCPOS* pos, double skew, const tagPOINT* c) {
    pos->dSkew = skew;
    pos->ptUL = c[0], pos->ptDL = c[1], pos->ptDR = c[2], pos->ptUR = c[3];
}

// Corners of the four lines; with the big-skew check on, a corner outside the page is a chipped
// document, whose skew and corners are stored.
int32_t CornersInside(const KELVAIMG* page, const KELVAGDPINFO* info, const STRTLINE* lines, double skew,
                      tagPOINT* corners, KELVADOCPOS* pos) {
    if (int32_t r = GetAllXPoints4(lines, corners)) {
        LogError(kSrc, __LINE__, "Func:GetAllXPoints4");
        return r;
    }
    // Only scan mode 1 is checked here. In the chipped case pos is filled although an error is
    // returned; on success the caller stores the position itself.
    if (info->ucEScanMode == 1 && CheckBigSkew(page, corners) != 0) {
        LogError(kSrc, __LINE__, "Document Image Chipped");
        Store(pos, skew, corners);
        return kKelvaErrChipped;
    }
    return 0;
}

// Centre of the document for completing lines, in the line frame, and the column the top and bottom
// lines are judged at.
int32_t Centre(const KELVAIMG* img, const PointList& h, const PointList& v, double sensorCol, tagPOINT* c,
               double* refCol) {
    // With gbFreeSet the document may lie anywhere, so its centre comes from the edge points and
    // can fail. Otherwise the middle of the image serves and lines are judged at the sensor's
    // column.
    if (gbFreeSet) {
        if (GetDocCenter(h, v, c) != 0) return kKelvaErrFewEdges;
        *refCol = double(c->x);
    } else {
        *c = {img->nWidth / 2, -int64_t(img->nHeight / 2)};
        *refCol = sensorCol;
    }
    return 0;
}

// Which flat lines lie above the centre (top) and below it (bottom) at the reference column.
void FlatLines(const STRTLINE* lines, int n, const tagPOINT& centre, double refCol, int* top, int* bottom,
               int* tops, int* bottoms) {
    *top = *bottom = -1, *tops = *bottoms = 0;
    // The indexes are those of the first line found on each side, or -1, while the counts cover
    // all flat lines. With the centre at y = -500, a line at row 120 is a top and one at row 900 a
    // bottom; row 500 itself counts as bottom.
    for (int i = 0; i < n; ++i) {
        if (Steep(lines[i])) continue;
        if (RowAt(lines[i], refCol) < double(-centre.y)) {
            if (*top < 0) *top = i;
            ++*tops;
        } else {
            if (*bottom < 0) *bottom = i;
            ++*bottoms;
        }
    }
}

// The reduced page's line data and the switches of the first stages.
struct Search {
    const KELVAIMG* page;
    KELVAIMG* mini;
    KELVAGDPINFO* info;
    std::vector<uint8_t> stdData; // plain path: the reference profile of the first rows
    MarginData margins;           // margin path: the four margin profiles
    // Points of h are matched against the left and right lines, points of v against the bottom and
    // top lines.
    PointList h, v;
};

// Line data of the reduced image for the edge search of the current model.
int32_t PrepareLineData(Search& s) {
    try {
        // gnYokoSuji picks the margin path or the plain path. FirstEdges tests the same switch, so
        // it must not change between the two calls, or the edge search would read profiles that
        // were not filled.
        if (gnYokoSuji != 0) {
            s.mini->nStartX = s.mini->nStartY = 0;
            s.mini->nEndX = s.mini->nWidth - 1;
            s.mini->nEndY = s.mini->nHeight - 1;
            Finch_MakeStdData(s.mini, &s.margins);
        } else {
            // One profile row: three bytes a pixel for 24-bit images, otherwise one.
            s.stdData.assign(size_t(s.mini->nWidth) * (s.mini->nDepth == 24 ? 3 : 1), 0);
            MakeStdData(s.mini, s.stdData.data());
        }
    } catch (const std::bad_alloc&) {
        LogError(kSrc, __LINE__, "MemoryAllocate");
        return kKelvaErrMemory;
    }
    return 0;
}

int32_t FirstEdges(Search& s, bool coarse) {
    // Emptied first, so that the fine pass replaces the points of the coarse pass instead of
    // adding to them.
    s.h.clear(), s.v.clear();
    TimeStart(__LINE__, "GetEdge 1st");
    int32_t r = 0;
    const char* step = "Func:GetEdgeH1";
    if (gnYokoSuji != 0) {
        step = "Func:Finch_GetEdgeH";
        r = Finch_GetEdgeH(s.mini, s.margins, coarse, &s.h);
        if (r == 0) step = "Func:Finch_GetEdgeV", r = Finch_GetEdgeV(s.mini, s.margins, coarse, &s.v);
        // Runs last because it thins the v points with the help of the finished h points. Each
        // step runs only if the one before gave 0, so step names the one that failed.
        if (r == 0) step = "Func:Finch_RmvEdgeV", r = Finch_RmvEdgeV(s.mini, coarse, &s.v, s.h);
    } else {
        r = GetEdgeH1(s.mini, s.stdData.data(), coarse, &s.h);
        if (r == 0) step = "Func:GetEdgeV1", r = GetEdgeV1(s.mini, s.stdData.data(), coarse, &s.v);
    }
    TimeEnd(__LINE__, "GetEdge 1st");
    if (r != 0) {
        LogError(kSrc, __LINE__, step);
        return r;
    }
    // One empty list is let through, since lines may still come from the other direction; only two
    // empty lists end the search here.
    if (s.h.empty() && s.v.empty()) {
        LogError(kSrc, __LINE__, "No Edge");
        return kKelvaErrNoEdge;
    }
    return 0;
}

// A line parallel to the one steep line on the other side of the centre (reduced image).
int32_t AddParallelSide(Search& s, STRTLINE* lines, int* n) {
    const KELVAIMG* m = s.mini;
    tagPOINT centre{};
    double refCol = 0;
    if (Centre(m, s.h, s.v, MmToPx(m->nXReso, s.info->dSensorPosX), &centre, &refCol) != 0) {
        LogError(kSrc, __LINE__, "No Line");
        return kKelvaErrFewEdges;
    }
    int top, bottom, tops, bottoms, steep = -1;
    FlatLines(lines, *n, centre, refCol, &top, &bottom, &tops, &bottoms);
    for (int i = 0; i < *n && steep < 0; ++i)
        if (Steep(lines[i])) steep = i;
    // Called with three lines, so having a top and a bottom leaves exactly one steep line, whose
    // partner is missing.
    if (top < 0 || bottom < 0 || steep < 0 || s.v.empty()) {
        LogError(kSrc, __LINE__, "No Line");
        return kKelvaErrFewEdges;
    }
    const auto [lo, hi] = std::minmax_element(
        s.v.begin(), s.v.end(), [](const EDGEPOINT& a, const EDGEPOINT& b) { return a.x < b.x; });
    const STRTLINE& l = lines[steep];
    // The column where the steep line crosses y = 0, the top row of the image: slope 20 and
    // intercept -2000 give 100. It decides which side of the centre the known line is on.
    const double at = l.vertical ? l.x : (l.slope != 0 ? -l.intercept / l.slope : l.x);
    const bool leftOfCentre = at < double(centre.x);
    // The v points run along the top and bottom borders, so their outermost point away from the
    // known side marks where the missing side stands.
    const EDGEPOINT& p = leftOfCentre ? *hi : *lo;
    LogInfo(kSrc, __LINE__, leftOfCentre ? "Add Right Line" : "Add Left Line");
    // The point's row is negated for the line frame. The result goes into the next free slot, so
    // lines needs room for one more entry.
    GetParallelLine({p.x, -p.y}, l, &lines[*n]);
    ++*n;
    return 0;
}

} // namespace

int32_t _GetDocPos(KELVAIMG* page, KELVAIMG* mini, KELVAGDPINFO* info, KELVADOCPOS* pos) {
    Search s{page, mini, info, {}, {}, {}, {}};
    if (int32_t r = PrepareLineData(s)) return r;
    // Pixel limits for the reduced image, set before any line is searched: at 100 dpi a quarter
    // inch is 25 and the 2 mm distance is 8.
    gnRhDiff = mini->nXReso >> 2;
    gnDistTh = DistTh(mini->nXReso);
    const int32_t size = std::max(mini->nWidth, mini->nHeight);

    STRTLINE lines[4];
    double skew = 0;
    int n = 0;
    bool coarseKept = false;
    // The coarse pass is kept only if it gives four lines that meet in four corners and a document
    // that is not small; otherwise everything is searched again finely. The fine pass may complete
    // three lines to four, and fewer end the search, so four lines are present after the loop.
    for (int pass = 1; pass <= 2; ++pass) {
        const bool coarse = pass == 1;
        if (int32_t r = FirstEdges(s, coarse)) return r;
        LogImageEdge(mini, &s.h, &s.v, nullptr, nullptr,
                     coarse ? "ST01_01_Edge1st4mm.bmp" : "ST01_02_Edge1st2mm.bmp");
        TimeStart(__LINE__, "GetStraightLine 1st");
        n = GetStraightLine(size, s.h, s.v, 1.0, false, lines, &skew);
        TimeEnd(__LINE__, "GetStraightLine 1st");
        // A negative count is an error code and is handed on unchanged.
        if (n < 0) return n;
        LogImageLine(mini, lines, n, coarse ? "ST01_01_SLs1st4mm.bmp" : "ST01_02_SLs1st2mm.bmp");
        if (pass == 1) {
            const char* why = "Not found 4 Line -> Detailed Mode";
            tagPOINT c[4];
            if (n == 4) {
                why = "ERROR : GetAllXPoints4 -> Detailed Mode";
                if (GetAllXPoints4(lines, c) == 0) {
                    auto sq = [](const tagPOINT& a, const tagPOINT& b) {
                        const double dx = double(a.x - b.x), dy = double(a.y - b.y);
                        return dx * dx + dy * dy;
                    };
                    // Three inches, squared to spare the root: at 100 dpi 9 · 100 · 100 = 90000,
                    // so the left side and the top must each be at least 300 pixels long.
                    const double three = 9.0 * mini->nXReso * mini->nXReso;
                    if (sq(c[0], c[1]) >= three && sq(c[0], c[3]) >= three) {
                        coarseKept = true;
                        break;
                    }
                    why = "Small Image -> Detailed Mode";
                }
            }
            LogInfo(kSrc, __LINE__, why);
            continue;
        }
        if (n < 4) {
            if (n != 3) {
                LogError(kSrc, __LINE__, "No Line");
                return kKelvaErrFewEdges;
            }
            if (int32_t r = AddParallelSide(s, lines, &n)) return r;
            LogImageLine(mini, lines, n, "ST01_02_SLs1st2mm_AddVLine.bmp");
        }
    }

    // Second edges on copies, kept for the outer-line correction.
    PointList hc = s.h, vc = s.v;
    if (int32_t r = GetEdgeH2(mini, &hc)) return r;
    if (int32_t r = GetEdgeV2(mini, &vc, false)) return r;

    bool receipt = false;
    // The points are counted per side before strays are removed, and only scan mode 0 can yield a
    // receipt. The outcome later decides whether added lines follow the skew or the bottom line.
    if (g_DoRecieptCrop != 0 && info->ucEScanMode == 0) {
        int64_t cnt[4] = {0, 0, 0, 0};
        for (const EDGEPOINT& p : s.h)
            if (p.side == kSideLeft || p.side == kSideRight) ++cnt[p.side];
        for (const EDGEPOINT& p : s.v)
            if (p.side == kSideBottom || p.side == kSideTop) ++cnt[p.side];
        receipt = IsReceipt(cnt[kSideLeft], cnt[kSideRight], cnt[kSideBottom], cnt[kSideTop], coarseKept);
    }
    g_bRecieptSize = receipt;

    // Stray points: farther than 2 mm from both lines of their direction.
    {
        // The stray test picks lines by side, which holds only after sorting. A point near either
        // line of its pair stays, so one close to the left line is not lost for being far from the
        // right.
        STRTLINE sorted[4];
        std::copy(lines, lines + 4, sorted);
        if (SortStraightLine(sorted) != 0) return kKelvaErrFewEdges;
        auto stray = [](const EDGEPOINT& p, const STRTLINE& a, const STRTLINE& b) {
            return GetDistance({p.x, p.y}, a) > gnDistTh && GetDistance({p.x, p.y}, b) > gnDistTh;
        };
        std::erase_if(s.h,
                      [&](const EDGEPOINT& p) { return stray(p, sorted[kSideLeft], sorted[kSideRight]); });
        std::erase_if(s.v,
                      [&](const EDGEPOINT& p) { return stray(p, sorted[kSideBottom], sorted[kSideTop]); });
        if (SortStraightLine(lines) != 0) return kKelvaErrFewEdges;
    }
    LogImageEdge(mini, &s.h, &s.v, nullptr, nullptr, "ST01_03_RmvEdge.bmp");

    // Searched again from the cleaned points, so strays do not carry into the full-page lines; hc
    // and vc still hold the points derived from the uncleaned lists.
    if (int32_t r = GetEdgeH2(mini, &s.h)) return r;
    if (int32_t r = GetEdgeV2(mini, &s.v, true)) return r;
    LogImageEdge(mini, &s.h, &s.v, nullptr, nullptr, "ST01_04_Edge3rd.bmp");

    double fx = 1, fy = 1;
    ScaleFactors(page, mini, &fx, &fy);
    if (fx != 1 || fy != 1)
        for (PointList* list : {&s.h, &s.v, &hc, &vc})
            Scale(list, fx, fy);

    // Lines on the full page: the points vote at the reduced image's scale and the distances of the
    // lines found are scaled by the x factor once.
    gbTopSLOK = false;
    gnRhDiff = mini->nXReso / 2;
    gnDistTh = DistTh(page->nXReso);
    TimeStart(__LINE__, "GetStraightLine 3rd");
    n = GetStraightLine(size, s.h, s.v, fx, true, lines, &skew);
    TimeEnd(__LINE__, "GetStraightLine 3rd");
    if (n < 0) return n;
    LogImageLine(page, lines, n, "ST01_04_SLs3rd.bmp");
    if (n < 2) {
        LogError(kSrc, __LINE__, "Not Found 4 Line");
        return kKelvaErrFewEdges;
    }

    const double sensorCol = MmToPx(page->nXReso, info->dSensorPosX);
    const double sensorRow = MmToPx(page->nYReso, info->dSensorPosY);
    // Two lines, a bottom and one side, can be completed in two steps: the missing side is added
    // here and the top line below.
    if (info->ucEScanMode == 0 && n < 4) {
        tagPOINT centre{};
        double refCol = 0;
        if (Centre(page, s.h, s.v, sensorCol, &centre, &refCol) != 0) {
            LogError(kSrc, __LINE__, "No Line");
            return kKelvaErrFewEdges;
        }
        int top, bottom, tops, bottoms;
        FlatLines(lines, n, centre, refCol, &top, &bottom, &tops, &bottoms);
        int steeps = 0, steep = -1;
        for (int i = 0; i < n; ++i)
            if (Steep(lines[i])) ++steeps, steep = steep < 0 ? i : steep;
        if (bottom >= 0 && steeps == 1 && !s.v.empty()) {
            const STRTLINE b = lines[bottom];
            // Position of each point along the bottom line.
            const double a = b.vertical ? 0 : b.slope;
            // Projects a point onto the bottom line's direction, so that the ends are found along
            // a tilted border and not just by column. With slope 0.1, column 100 and row 50 give
            // (100 - 5) / 1.005, about 94.5.
            auto along = [&](const EDGEPOINT& p) {
                return (double(p.x) + a * -double(p.y)) / std::sqrt(1 + a * a);
            };
            auto [lo, hi] =
                std::minmax_element(s.v.begin(), s.v.end(), [&](const EDGEPOINT& p, const EDGEPOINT& q) {
                    return along(p) < along(q);
                });
            tagPOINT left{lo->x, lo->y}, right{hi->x, hi->y};
            // Each end must lie on its own side of the centre; one that does not is replaced by a
            // point one column beside the centre, in the centre's row.
            if (left.x >= centre.x) left = {centre.x - 1, -centre.y};
            if (right.x <= centre.x) right = {centre.x + 1, -centre.y};
            // The end farther from the known side belongs to the missing one: distances of 900 for
            // the right end and 10 for the left add a right line.
            const bool rightFarther = GetDistance(right, lines[steep]) > GetDistance(left, lines[steep]);
            const tagPOINT& p = rightFarther ? right : left;
            LogInfo(kSrc, __LINE__, rightFarther ? "Add Right Line" : "Add Left Line");
            lines[n++] = Perpendicular(b, p, false, 0);
            LogImageLine(page, lines, n, "ST01_05_AddVLine.bmp");
        }
    }

    if (n == 3) {
        tagPOINT centre{};
        double refCol = 0;
        Centre(page, s.h, s.v, sensorCol, &centre, &refCol);
        int top, bottom, tops, bottoms;
        FlatLines(lines, n, centre, refCol, &top, &bottom, &tops, &bottoms);
        // With three lines, no top and exactly one bottom mean that the other two are the sides.
        // With gbFreeSet a bottom steeper than about 10 degrees is refused, because the top line
        // would copy its slope from a single point.
        if (tops != 0 || bottoms != 1 || (gbFreeSet && std::fabs(lines[bottom].slope) > kTenDegrees)) {
            LogError(kSrc, __LINE__, "No TopLine");
            return kKelvaErrFewEdges;
        }
        LogInfo(kSrc, __LINE__, "Add TopLine");
        lines[n++] = ThroughWithSlope(refCol, sensorRow, TopSlope(lines[bottom], receipt, skew));
        LogImageLine(page, lines, n, "ST01_05_AddTLine.bmp");
    }
    if (n < 4) {
        LogError(kSrc, __LINE__, "Not Found 4 Line");
        return kKelvaErrFewEdges;
    }
    // From here on the lines are read by side index, so the added ones must be sorted in first.
    if (SortStraightLine(lines) != 0) return kKelvaErrFewEdges;

    STRTLINE& top = lines[kSideTop];
    const STRTLINE& bottom = lines[kSideBottom];
    if (!gbFreeSet) {
        if (gbCheckOVS && IsTopSnsEnb(lines, uint32_t(sensorCol))) {
            // The top line found is kept only if gbTopSLOK is set and its row at the sensor column
            // is within gdbCheckOVS of the sensor's row; otherwise a line through the sensor
            // position replaces it.
            const bool trusted = gbTopSLOK && std::fabs(RowAt(top, sensorCol) - sensorRow) <= gdbCheckOVS;
            if (!trusted) {
                top = ThroughWithSlope(sensorCol, sensorRow, TopSlope(bottom, receipt, skew));
                LogInfo(kSrc, __LINE__, "Modify TopLine");
            }
        }
    } else {
        tagPOINT l{}, r{};
        if (GetXPoint(lines[kSideLeft], top, &l) == 0 && GetXPoint(lines[kSideRight], top, &r) == 0) {
            // The upper of the two top corners is compared with the sensor's row. At 300 dpi the
            // limit is 59 pixels: with the sensor at row 100, a corner at row 160 moves the top
            // line up to row 100, while one at row 150 leaves it. A corner above the sensor gives
            // a negative difference and changes nothing.
            const tagPOINT& high = -l.y <= -r.y ? l : r;
            if (double(-high.y) - sensorRow >= MmToPx(page->nYReso, 5)) {
                if (std::fabs(bottom.slope) > kTenDegrees) {
                    LogError(kSrc, __LINE__, "No TopLine");
                    return kKelvaErrFewEdges;
                }
                top = ThroughWithSlope(double(high.x), sensorRow, TopSlope(bottom, receipt, skew));
                LogInfo(kSrc, __LINE__, "Modify TopLine");
            }
        }
    }

    LogImageLine(page, lines, 4, "ST01_05_ModTLine.bmp");
    tagPOINT corners[4];
    if (int32_t r = CornersInside(page, info, lines, skew, corners, pos)) return r;

    TimeStart(__LINE__, "CheckVertSLs");
    tagPOINT leftEnd{}, rightEnd{};
    const int32_t vr = CheckVertSLs(page, lines, corners, s.v, &leftEnd, &rightEnd);
    TimeEnd(__LINE__, "CheckVertSLs");
    if (vr == kKelvaErrFewEdges || vr == kKelvaErrMemory) return vr;
    // Here -6 replaces the left side, -7 the right and -10 both, each by a perpendicular to the
    // bottom line through the reported end. A result of -8 changes no line, so it skips the corner
    // check below.
    if (vr == -6 || vr == -10) {
        lines[kSideLeft] = Perpendicular(lines[kSideBottom], leftEnd, receipt, skew);
        LogInfo(kSrc, __LINE__, "Modify Left Line");
    }
    if (vr == -7 || vr == -10) {
        lines[kSideRight] = Perpendicular(lines[kSideBottom], rightEnd, receipt, skew);
        LogInfo(kSrc, __LINE__, "Modify Right Line");
    }
    if (vr != 0 && vr != -8 && GetAllXPoints4(lines, corners) != 0) return kKelvaErrFewEdges;
    LogImageLine(page, lines, 4, "ST01_05_ModVLine.bmp");

    // Works with the point copies taken before strays were removed, which were scaled to the page
    // along with the main lists.
    if (g_DoModLine != 0)
        if (int32_t r = ModOutLine4(page, &hc, &vc, lines)) return r;
    if (info->ucEScanMode == 0) AdjustDocLine(page, lines);
    LogImageLine(page, lines, 4, "ST01_06_AdjustDocLine.bmp");
    // The two steps above may move lines, so the corners are taken afresh before they are judged
    // and stored.
    if (int32_t r = GetAllXPoints4(lines, corners)) {
        LogError(kSrc, __LINE__, "Func:GetAllXPoints4");
        return r;
    }
    if (receipt && CheckChippedDoc(page, corners, skew)) {
        LogError(kSrc, __LINE__, "Chipped Length Too Large");
        Store(pos, skew, corners);
        return kKelvaErrChipped;
    }
    Store(pos, skew, corners);
    LogImagePoint(page, *pos, "ST01_06_Pnt4.bmp");
    return 0;
}

int32_t _GetDocPos2(KELVAIMG* page, KELVAIMG* mini, KELVAGDPINFO* info, KELVADOCPOS* pos) {
    Search s{page, mini, info, {}, {}, {}, {}};
    if (int32_t r = PrepareLineData(s)) return r;
    // Set again for the reduced image, because a preceding _GetDocPos leaves both limits at its
    // full-page stage.
    gnRhDiff = mini->nXReso >> 2;
    gnDistTh = DistTh(mini->nXReso);
    if (int32_t r = FirstEdges(s, false)) return r;
    LogImageEdge(mini, &s.h, &s.v, nullptr, nullptr, "ST02_01_Edge1st.bmp");
    if (int32_t r = GetEdgeH2(mini, &s.h)) return r;
    if (int32_t r = GetEdgeV2(mini, &s.v, false)) return r;
    LogImageEdge(mini, &s.h, &s.v, nullptr, nullptr, "ST02_01_Edge2nd.bmp");
    RmvBadEdge2(mini, &s.h, &s.v);
    LogImageEdge(mini, &s.h, &s.v, nullptr, nullptr, "ST02_01_Edge3rd.bmp");
    // FirstEdges has already refused empty lists, but the removal of bad points can empty them
    // again.
    if (s.h.empty() && s.v.empty()) {
        LogError(kSrc, __LINE__, "No Edge");
        return kKelvaErrNoEdge;
    }
    STRTLINE lines[4];
    double skew = 0;
    if (int32_t r = GetSkewAngle(s.h, s.v, false, lines, &skew)) return r;
    LogImageLine(mini, lines, 4, "ST02_02_SLs1st.bmp");
    double fx = 1, fy = 1;
    ScaleFactors(page, mini, &fx, &fy);
    if (fx != 1 || fy != 1)
        for (PointList* list : {&s.h, &s.v})
            Scale(list, fx, fy);
    // The points are now in page pixels, so the distance limit must follow before the angle is
    // measured a second time.
    gnDistTh = DistTh(page->nXReso);
    if (int32_t r = GetSkewAngle(s.h, s.v, true, lines, &skew)) return r;
    LogImageLine(page, lines, 4, "ST02_02_SLs2st.bmp");
    if (int32_t r = ModSkewLine4(page, &s.h, &s.v, lines)) return r;
    LogImageLine(page, lines, 4, "ST02_03_SLs3rd.bmp");
    tagPOINT corners[4];
    // This search's skew has the opposite sign to the stored one, so it is negated both here, for
    // a chipped document, and in the final Store.
    if (int32_t r = CornersInside(page, info, lines, -skew, corners, pos)) return r;
    // Checked before storing, so a refused size leaves pos unwritten.
    if (int32_t r = CheckDstSize(page, corners)) return r;
    Store(pos, -skew, corners);
    LogImagePoint(page, *pos, "ST02_04_Pnt4.bmp");
    return 0;
}

int32_t _GetDocPosNonSepareteMode(KELVAIMG* page, KELVAIMG* mini, KELVAGDPINFO* info, KELVADOCPOS* pos) {
    KELVADOCPOS first{}, second{};
    // The two bits record which searches have run and are added to what g_GdpInfo already holds;
    // after both, 0x30000000 is set.
    g_GdpInfo |= 0x10000000;
    const int32_t r1 = _GetDocPos(page, mini, info, &first);
    g_GdpInfo |= 0x20000000;
    // Runs even when the first search succeeded, since the merge weighs both results along with
    // their return codes.
    const int32_t r2 = _GetDocPos2(page, mini, info, &second);
    if (r1 == 0) LogImagePoint(page, first, "ST00_10_GetDocPos1.bmp");
    if (r2 == 0) LogImagePoint(page, second, "ST00_10_GetDocPos2.bmp");
    int32_t cropType = 0;
    const int32_t r = MergeDocPos(r1, first, r2, second, g_NonSepDocPos, page->nXReso, pos, &cropType);
    if (g_iLogMode > 2) {
        char line[128];
        std::snprintf(line, sizeof(line),
                      "_GetDocPosNonSepareteMode:Result RectCrop = %d, Non-RectCrop = %d, CropType = %d", r1,
                      r2, cropType);
        LogWrite("[INFO]", kSrc, __LINE__, line);
        LogDocPos("RectCrop", &first);
        LogDocPos("Non-RectCrop", &second);
        LogDocPos("Result", pos);
    }
    return r;
}

int32_t Finch_GetMiniImg(const KELVAIMG* page, KELVAIMG* mini) {
    if (page->nXReso != 150 || page->nYReso != 150) return kKelvaErrParam;
    const int32_t bpp = mini->nDepth == 24 ? 3 : 1;
    // Dividing first drops an incomplete group of three: 1000 and 1001 both give 666. This keeps
    // the copy below inside the source, as the last index 665 reads 665 + 332 = 997.
    mini->nWidth = page->nWidth / 3 * 2;
    mini->nHeight = page->nHeight / 3 * 2;
    mini->nXReso = mini->nYReso = 100;
    mini->nLineBytes = mini->nWidth * bpp;
    mini->nImageSize = mini->nLineBytes * mini->nHeight;
    mini->nStartX = mini->nStartY = 0;
    mini->nEndX = mini->nWidth - 1;
    mini->nEndY = mini->nHeight - 1;
    // At least one byte is requested, so a null pointer means lack of memory and not an empty
    // image. The caller owns the buffer and releases it with std::free.
    mini->pData = static_cast<uint8_t*>(std::calloc(size_t(std::max(mini->nImageSize, 1)), 1));
    if (mini->pData == nullptr) return kKelvaErrMemory;
    for (int32_t j = 0; j < mini->nHeight; ++j) {
        // Takes two of every three rows: 0, 1, 2, 3 read 0, 1, 3, 4. The columns below follow the
        // same pattern, without averaging. The page must have the depth set in mini.
        const uint8_t* src = page->pData + size_t(j + j / 2) * page->nLineBytes;
        uint8_t* dst = mini->pData + size_t(j) * mini->nLineBytes;
        for (int32_t i = 0; i < mini->nWidth; ++i)
            std::copy_n(src + size_t(i + i / 2) * bpp, bpp, dst + size_t(i) * bpp);
    }
    return 0;
}

int32_t GetDocPos(KELVAIMG* page, KELVAGDPINFO* info, KELVADOCPOS* pos) {
    if (int32_t r = CheckDocPageSize(page)) return r;
    const bool turned = SetModelSwitches(page, info, globalParams().ucHardWareType);
    // The page itself is turned in place, so every path after this point has to reach the turn
    // back at the end; a plain return in between would leave the caller's page upside down.
    if (turned) {
        rotation180(page);
        LogImage(page, "ST00_00_GetRotationS.bmp");
    }
    KELVAIMG mini{};
    // Must be set before the copy is made, because Finch_GetMiniImg reads the depth to size its
    // rows.
    mini.nDepth = page->nDepth;
    bool finch = false;
    ReducedResolution(page, &mini.nXReso, &mini.nYReso, &finch);
    // Without step dumps, which show the copy before it, the inverse gamma is taken with the copy.
    const bool gammaInCopy = !finch && info->ucGammaInfo == 1 && !DumpsOn();
    TimeStart(__LINE__, "GetMiniImg");
    int32_t r =
        finch ? Finch_GetMiniImg(page, &mini) : GetMiniImg(page, &mini, gammaInCopy ? gbyInvG18 : nullptr);
    TimeEnd(__LINE__, "GetMiniImg");
    if (r == 0) {
        LogImage(&mini, "ST00_01_GetMiniImg.bmp");
        // Skipped when the copy already applied the table, so that the inverse gamma is not taken
        // twice.
        if (info->ucGammaInfo == 1 && !gammaInCopy) {
            DoInvGamma(&mini);
            LogImage(&mini, "ST00_02_DoInvGamma.bmp");
        }
        try {
            if (info->ucNonSepMode == 1) {
                r = _GetDocPosNonSepareteMode(page, &mini, info, pos);
            } else {
                g_GdpInfo |= 0x10000000;
                r = _GetDocPos(page, &mini, info, pos);
                // Only too few edges or a chipped document lead to the second search; other errors
                // are returned as they are.
                if (g_DoGetDoc2 != 0 && (r == kKelvaErrFewEdges || r == kKelvaErrChipped)) {
                    LogInfo(kSrc, __LINE__, "_GetDocPos : ERR_FEW_EDGES -> _GetDocPos2");
                    g_GdpInfo |= 0x20000000;
                    r = _GetDocPos2(page, &mini, info, pos);
                }
            }
        } catch (const std::bad_alloc&) {
            // Point lists and working buffers that cannot grow: the page is still turned back.
            LogError(kSrc, __LINE__, "MemoryAllocate");
            r = kKelvaErrMemory;
        }
    }
    if (r == 0) {
        // Must come before the turn back, while the corners and the page still share one
        // orientation.
        RefineDocSides(page, pos);
        LogImagePoint(page, *pos, "ST00_10_GetDocPos.bmp");
    }
    if (turned) {
        rotation180(page);
        // Done whatever the result, because a chipped document also leaves its corners in pos.
        rotation180_pt4(pos, page, true);
        if (r == 0) LogImagePoint(page, *pos, "ST00_21_GetDocResult.bmp");
    }
    // The pointer starts as null, so this does nothing if no buffer was allocated.
    std::free(mini.pData);
    return r;
}

} // namespace qvfw::crop
