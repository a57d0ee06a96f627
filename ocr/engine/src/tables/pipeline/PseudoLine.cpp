// Side 1 is the left side (where lines start), side 0 the right side (where they end).
#include "tables/pipeline/PseudoLine.h"

#include "tables/pipeline/RuledLine.h"

#include <algorithm>
#include <climits>

namespace {

using glyphread::tables::appendRuledLine;

constexpr int kPseudo = 101;

int sideX(const HR_RULEDLINE& l, int side) {
    return side == 1 ? l.x1 : l.x2;
}

// Averages the x of the horizontal ends lying strictly within pseudoTol of q, and needs at least
// three of them. Ends at 100, 101 and 103 give 304 / 3 = 101. The line spans from the highest y1
// to the lowest y2 of the rules counted.
bool getPseudoLinePosition(const HR_RULEDLINE* h, int n, int q, HR_RULEDLINE& out, int side,
                           const EK_CAND_PARAM& p) {
    int taken = 0, sum = 0, y1 = INT_MAX, y2 = INT_MIN;
    for (int i = 0; i < n; ++i) {
        const int x = sideX(h[i], side);
        if (x <= q - p.pseudoTol || x >= q + p.pseudoTol) continue;
        ++taken;
        sum += x;
        y1 = std::min<int>(y1, h[i].y1);
        y2 = std::max<int>(y2, h[i].y2);
    }
    if (taken <= 2) return false;
    out = HR_RULEDLINE{};
    out.x1 = out.x2 = uint16_t(sum / taken);
    out.y1 = uint16_t(y1);
    out.y2 = uint16_t(y2);
    out.width = 2;
    return true;
}

// Whether the candidate is still wanted beside the vertical lines; it may be shortened.
bool isAddPseudoLine(const HR_RULEDLINE* v, int n, HR_RULEDLINE& c, int side, const EK_CAND_PARAM& p) {
    const int d = p.pseudoOverlap;
    int y1 = c.y1, y2 = c.y2;
    for (int i = 0; i < n; ++i) {
        const HR_RULEDLINE& l = v[i];
        // Only vertical lines at the candidate's position or further out can replace it. One lying
        // further inside by pseudoOverlap or more leaves the side open.
        const bool outer = side == 1 ? l.x2 < c.x2 + d : l.x1 > c.x1 - d;
        if (outer && l.y2 >= y1 + d && y2 >= l.y1 + d) {
            if (l.y1 <= y1 && l.y2 >= y2) return false;
            // Keeps the longer uncovered piece. For a candidate from 100 to 500 and a line from 80
            // to 200, -20 is less than 300, so y1 becomes 200.
            if (l.y1 - y1 < y2 - l.y2)
                y1 = l.y2;
            else
                y2 = l.y1;
        }
        if (y1 >= y2) return false;
    }
    c.y1 = uint16_t(y1);
    c.y2 = uint16_t(y2);
    return y1 < y2;
}

// Counts the horizontal ends at the candidate as isAddPseudoLine left it, judging each rule by its
// middle y.
int getHlEndPointCount(const HR_RULEDLINE* h, int n, const HR_RULEDLINE& c, int side,
                       const EK_CAND_PARAM& p) {
    const int t = p.pseudoTol;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const int x = sideX(h[i], side), m = (h[i].y1 + h[i].y2) / 2;
        if (std::max(c.x1 - t, 0) < x && x < c.x2 + t && std::max(c.y1 - t, 0) < m && m < c.y2 + t) ++count;
    }
    return count;
}

} // namespace

extern "C" int32_t EkMakePseudoLine(int32_t horzCount, const HR_RULEDLINE* horz, int32_t* vertCount,
                                    HR_RULEDLINE** vert, const EK_TRIM_EDGE_MASK_INFO* area,
                                    const EK_CAND_PARAM* param) {
    if (horzCount <= 0 || !horz || !vertCount || !vert || !area || !param) return 0;
    const EK_CAND_PARAM& p = *param;
    const int w = area->right - area->left;
    // A minimum length between 90% and 100% of the area width is eased to 90%. With a width of
    // 1000, 950 becomes 900, while 500 and 1200 stay as they are.
    const int k = (w * 9 / 10 <= p.pseudoMinLen && p.pseudoMinLen <= w) ? w * 9 / 10 : p.pseudoMinLen;
    int minX = INT_MAX, maxX = INT_MIN, longCount = 0, f = INT_MAX, g = INT_MIN;
    for (int i = 0; i < horzCount; ++i) {
        const HR_RULEDLINE& l = horz[i];
        minX = std::min<int>(minX, l.x1);
        maxX = std::max<int>(maxX, l.x2);
        if (l.x2 - l.x1 + 1 >= k) {
            ++longCount;
            f = std::min<int>(f, l.x1);
            g = std::max<int>(g, l.x2);
        }
    }
    if (longCount < 3) return 0;
    // A side qualifies only if the outermost end of the long rules comes within pseudoReach of the
    // outermost end of all horizontal lines.
    const bool hasLeft = f - minX <= p.pseudoReach;
    const bool hasRight = maxX - g <= p.pseudoReach;
    for (int side : {1, 0}) {
        if (side == 1 ? !hasLeft : !hasRight) continue;
        HR_RULEDLINE c;
        if (!getPseudoLinePosition(horz, horzCount, side == 1 ? f : g, c, side, p)) continue;
        if (!isAddPseudoLine(*vert, *vertCount, c, side, p)) continue;
        // Shortening may have cut off the rules that placed the line, so three ends must still
        // meet it.
        if (getHlEndPointCount(horz, horzCount, c, side, p) <= 2) continue;
        c.index = *vertCount;
        c.kind = kPseudo;
        if (appendRuledLine(vertCount, vert, c) != 0) return 1;
    }
    return 0;
}
