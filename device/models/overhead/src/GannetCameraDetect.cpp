// Page-turn detection on the page camera's frames, its still-picture checks, the white-level
// supervision of the detection pass and the reflection check.

#include "qv/device/GannetCameraAnalysis.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qv::device {

namespace {
// Reads the middle byte of a three-byte pixel. The clamp repeats the border pixel for coordinates
// outside the picture, so callers can't read past the frame.
inline int g(const uint8_t* f, int x, int y) {
    x = std::clamp(x, 0, kCamWidth - 1);
    y = std::clamp(y, 0, kCamHeight - 1);
    return f[size_t(y) * kCamRowBytes + size_t(x) * 3 + 1];
}
// Maps column j (0 to 17) and row r (0 to 5) to the area table. The first eight entries are
// special areas, so the grid runs from 8 to 8 + 6 * 17 + 5 = 115.
int cellIndex(int j, int r) {
    return 8 + 6 * j + r;
}
int aveRect(const uint8_t* f, const GannetRect& r) {
    return GetPixelValueAve(f, r.x1, r.y1, r.x2, r.y2, 0);
}
} // namespace

// Derives the area table and the strip tables from the two white points and the paper's top and
// end. The grid cells have to be filled first, because area 5 is computed from cell 115.
// ResetDetectSimilarImage clears m_areaBuilt to have everything recomputed.
void GannetCameraAnalysis::BuildAreaTable() {
    const int X1 = m_whiteX1, Y1 = m_whiteY1, X2 = m_whiteX2, Y2 = m_whiteY2, Top = m_paperTopY,
              End = m_paperEndY;
    const int cx = (X1 + X2) / 2;
    const int y0 = (Y1 + Y2) / 2 + (Top - Y2) / 2;
    const int m = std::min(y0, 230);
    const int S = std::max(1, (m - y0 + 245) / 6);
    // Nine columns lie on either side of cx, with separate widths because the white points need
    // not be symmetric. With X1 = 200 and X2 = 440, cx is 320, the left width 278 / 9 = 30 and the
    // right width 248 / 9 = 27, so the grid spans 50 to 563. The 160 and 510 limits keep it within
    // columns 2 to 638.
    m_cwL = std::max(1, (cx - std::max(X1, 160) + 158) / 9);
    m_cwR = std::max(1, (std::min(X2, 510) - cx + 128) / 9);
    auto colStart = [&](int j) { return j < 9 ? cx - (9 - j) * m_cwL : cx + (j - 9) * m_cwR; };
    auto colWidth = [&](int j) { return j < 9 ? m_cwL : m_cwR; };
    for (int j = 0; j < 18; ++j)
        for (int r = 0; r < 6; ++r)
            m_area[cellIndex(j, r)] = {colStart(j), y0 + r * S, colStart(j) + colWidth(j), y0 + (r + 1) * S};
    m_area[0] = {X1, std::max(5, std::min(Y1 - (Top - Y1) / 2, Y2 - (Top - Y2) / 2)), X2, y0};
    // Builds a 20 by 30 box around a white point and pulls its edges back inside the picture near
    // a border.
    auto around = [](int X, int Y) {
        GannetRect a{X - 10, Y - 15, X + 10, Y + 15};
        if (X < 15) {
            a.x1 = 5;
            if (X < -5) a.x2 = 5;
        } else {
            a.x2 = std::min(a.x2, 635);
            a.x1 = std::min(a.x1, 635);
        }
        if (Y < 20) {
            a.y1 = 5;
            if (Y < -10) a.y2 = 5;
        } else {
            a.y2 = std::min(a.y2, 475);
            a.y1 = std::min(a.y1, 475);
        }
        return a;
    };
    m_area[1] = around(X1, Y1);
    m_area[2] = around(X2, Y2);
    const int row0Bottom = y0 + S;
    // Area 3 straddles the border of rows 0 and 1, two columns to either side of the centre.
    // MotionCode uses it to tell whether the middle really changed, ChkDownMoveLeftRight to see
    // whether the book still covers that spot.
    m_area[3] = {cx - 2 * m_cwL, row0Bottom - S / 2, cx + 2 * m_cwR, row0Bottom + S / 2};
    m_area[4] = {colStart(1) + 2, y0 + S / 2, colStart(1) + m_cwL - 2, y0 + S + S / 2};
    const GannetRect& c115 = m_area[115];
    // Twice x1 minus x2 steps back one column width from cell 115, so this is column 16, the
    // mirror image of area 4 in column 1.
    m_area[5] = {2 * c115.x1 - c115.x2 + 2, y0 + S / 2, c115.x1 - 2, y0 + S + S / 2};
    // Areas 6 and 7 lie outside the white points. The mat and small-book checks read them as the
    // brightness of the bare mat.
    m_area[6] = {X1 - 60, Y1 + 5, X1 - 30, Y1 + 20};
    m_area[7] = {X2 + 25, Y2 + 5, X2 + 50, Y2 + 18};
    // Lamp rectangles and mat strips.
    const int q = S / 4;
    m_lampL = {colStart(0), End + q + 5, colStart(3), End + 2 * q + 5};
    m_lampR = {colStart(15), End + q + 5, colStart(17) + m_cwR, End + 2 * q + 5};
    const int row1Top = y0 + S;
    const int x0L = colStart(0) - m_cwL;
    const int wL = std::max(1, (X2 - x0L) / 30);
    // Thirty narrow strips run inward from one column outside the grid. The right-hand set is also
    // numbered from the outside in, so on both sides a larger index means an edge nearer the
    // middle; ChkMoveLeftRight depends on this.
    for (int k = 0; k < 30; ++k)
        m_matSideL[k] = {x0L + k * wL, row1Top + 4, x0L + (k + 1) * wL, row1Top + 14};
    const int x0R = colStart(17) + m_cwR + m_cwR;
    const int wR = std::max(1, (x0R - X1) / 30);
    for (int k = 0; k < 30; ++k)
        m_matSideR[k] = {x0R - (k + 1) * wR, row1Top + 14, x0R - k * wR, row1Top + 24};
    const int row1Bottom = y0 + 2 * S;
    const int hL = std::max(1, (row1Bottom - m_area[1].y2) / 7),
              hR = std::max(1, (row1Bottom - m_area[2].y2) / 7);
    // Seven strips run downward from each white point's box to the bottom of row 1, so a higher
    // index means a book edge further down.
    for (int k = 0; k < 7; ++k) {
        m_matUpL[k] = {X1 - 5, m_area[1].y2 + k * hL, X1 + 5, m_area[1].y2 + (k + 1) * hL};
        m_matUpR[k] = {X2 - 5, m_area[2].y2 + k * hR, X2 + 5, m_area[2].y2 + (k + 1) * hR};
    }
    m_areaBuilt = true;
}

// Returns the brightness shift from a to b at the white points, to be added to a before comparing.
// Shifts of 6 and 4 give 5. A point counts if its two readings differ by less than 15 or both lie
// within 15 of the accepted white level, which drops a point that is covered in one picture.
int GannetCameraAnalysis::GetCompareHoseiValue(const uint8_t* a, const uint8_t* b) {
    const int a1 = GetPixelValue_3x3(a, m_whiteX1, m_whiteY1, 0),
              a2 = GetPixelValue_3x3(a, m_whiteX2, m_whiteY2, 0);
    const int b1 = GetPixelValue_3x3(b, m_whiteX1, m_whiteY1, 0),
              b2 = GetPixelValue_3x3(b, m_whiteX2, m_whiteY2, 0);
    const int O = m_nAGC_OkLEVEL;
    auto usable = [&](int x, int y) {
        return std::abs(x - y) < 15 || (std::abs(x - O) <= 15 && std::abs(y - O) <= 15);
    };
    const bool u1 = usable(a1, b1), u2 = usable(a2, b2);
    if (u1 && u2) return ((b1 - a1) + (b2 - a2)) / 2;
    if (u1) return b1 - a1;
    if (u2) return b2 - a2;
    // A reading this dark gives no usable shift. The result 10000 lies outside -255 to 255, which
    // callers test for.
    if (a1 <= 20 || a2 <= 20 || b1 <= 20 || b2 <= 20) return 10000;
    // Neither point is reliable but none is dark, so the smaller shift is taken as the less
    // harmful error.
    return std::abs(b1 - a1) < std::abs(b2 - a2) ? b1 - a1 : b2 - a2;
}

// Returns how much of the rectangle is alike, from 0 to 100 percent, after brightness correction.
// An empty rectangle gives 0 and one that is a single pixel wide or high gives 100. The mask is
// overwritten inside the rectangle, so it must not be one of the two pictures.
int GannetCameraAnalysis::CheckSimilarImage(const uint8_t* a, const uint8_t* b, uint8_t* mask, int x1, int y1,
                                            int x2, int y2, int t, int* correction) {
    // An out-of-range correction asks for it to be measured here. Callers start with -1000 and
    // pass the same variable for a whole series, so the measurement happens once per pair of
    // pictures. If it fails, 0 is stored and the series runs uncorrected.
    if (*correction < -255 || *correction > 255) {
        *correction = GetCompareHoseiValue(a, b);
        if (*correction < -255 || *correction > 255) *correction = 0;
    }
    x1 = std::clamp(x1, 0, kCamWidth), x2 = std::clamp(x2, 0, kCamWidth);
    y1 = std::clamp(y1, 0, kCamHeight), y2 = std::clamp(y2, 0, kCamHeight);
    if (x2 <= x1 || y2 <= y1) return 0;
    if (y2 - y1 == 1 || x2 - x1 - 1 == 0) return 100;
    const int c = *correction;
    auto at = [&](int x, int y) -> uint8_t& { return mask[size_t(y) * kCamRowBytes + size_t(x) * 3 + 1]; };
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            at(x, y) = std::abs(c + g(a, x, y) - g(b, x, y)) < t ? 255 : 0;
    int count = 0;
    // A 2 by 2 window counts as alike when one of its four pixels matches, which swallows
    // single-pixel noise. In a 3 by 3 rectangle with a mismatch in the centre alone, all four
    // windows still match and the result is 100.
    for (int y = y1; y < y2 - 1; ++y)
        for (int x = x1; x < x2 - 1; ++x)
            count += at(x, y) == 255 || at(x + 1, y) == 255 || at(x, y + 1) == 255 || at(x + 1, y + 1) == 255;
    return std::min(100, count * 100 / ((y2 - y1 - 1) * (x2 - x1 - 1)));
}

// Compares one strip or cell using m_tmp as the scratch mask, so the mask of an earlier comparison
// does not survive this call.
int GannetCameraAnalysis::StripLevel(const uint8_t* a, const uint8_t* b, const GannetRect& r, int tolerance,
                                     int* correction) {
    return CheckSimilarImage(a, b, m_tmp, r.x1, r.y1, r.x2, r.y2, tolerance, correction);
}

void GannetCameraAnalysis::Publish() {
    // The published result is read by the status path of the camera thread (PublishedResult).
}

// Swaps the internal numbering: a sequence that ended in state 4 is stored as 1 and reported as 2,
// one that ended in -4 is stored as 2 and reported as 1.
int GannetCameraAnalysis::PublishedResult() const {
    return m_detectPageMove == 1 ? 2 : m_detectPageMove == 2 ? 1 : 0;
}

// Moves to the next slot of the 300-entry history that m_levels and m_diffFlag share.
void GannetCameraAnalysis::Advance() {
    m_nowFlameNo = (m_nowFlameNo + 1) % 300;
}

void GannetCameraAnalysis::ClearDetectSimilar() {
    m_detectPageMove = 0;
    m_detectPageMoveTime = 0;
    m_moveStatus[0] = 0;
    m_moveRecNo = 0;
    m_moveFlameCnt = 0;
    m_doCompereStill = true;
}

// Forces the areas to be rebuilt from the current white points. A mat percentage of 100 means that
// no mat picture is held, so the mat checks fall back to brightness.
void GannetCameraAnalysis::ResetDetectSimilarImage() {
    m_areaBuilt = false;
    ClearDetectSimilar();
    m_matPercent = 100;
}

// Condenses the moving grid cells into one code for Transition, based on which of the left, middle
// and right zones moved and whether row 0 took part. It reads the levels DetectSimilarImage has
// just stored for the current slot.
int GannetCameraAnalysis::MotionCode(bool* band) {
    const bool small = m_smallBook;
    const uint8_t* lv = m_levels[m_nowFlameNo];
    auto moving = [&](int j, int r) { return r < m_areaYNum && lv[cellIndex(j, r)] <= m_blue; };
    int L = 0, M = 0, R = 0;
    bool row0 = false, edgeL = false, edgeR = false;
    for (int j = 0; j < 18; ++j)
        for (int r = 0; r < m_areaYNum; ++r) {
            if (!moving(j, r)) continue;
            // A small book gets a narrower middle, columns 7 to 10 instead of 6 to 11, so movement
            // close to its spine already counts as left or right.
            const int side = small ? (j <= 6 ? 0 : j <= 10 ? 1 : 2) : (j <= 5 ? 0 : j <= 11 ? 1 : 2);
            (side == 0 ? L : side == 1 ? M : R)++;
            row0 = row0 || r == 0;
            edgeL = edgeL || j <= 3;
            edgeR = edgeR || j >= 14;
        }
    *band = false;
    // Area 3 stayed almost unchanged, so the cells that moved in the middle are discounted and the
    // band flag selects the separate codes 8, 13, 14 and 15.
    if (M >= 1 && lv[3] > m_green) {
        M = 0;
        *band = true;
    }
    if (L >= 1 && R >= 1) {
        if (M == 0 && !*band) return 16;
        // Without row 0 the balance of the sides decides. L = 2 and R = 12 give 10 because 2 <= 12
        // / 5; L = 12 and R = 2 give 9; equal counts give 11.
        if (!row0) return *band ? 15 : (L <= R / 5 ? 10 : R > L / 5 ? 11 : 9);
        if (L > M / 4 || R > M / 4 || edgeL || edgeR) {
            bool left = false, right = false;
            // Works inward from both outer edges over rows 0 and 1. The first step at which one
            // side alone has moved decides between 17 (left) and 18 (right). The flags accumulate,
            // so once both sides are set the later steps can't separate them.
            for (int k = 0; k < 4; ++k) {
                for (int r = 0; r < 2; ++r) {
                    left = left || moving(k, r) || moving(k + 1, r);
                    right = right || moving(16 - k, r) || moving(17 - k, r);
                }
                if (left != right) return left ? 17 : 18;
            }
            return *band ? 15 : 11;
        }
        return *band ? 8 : 7;
    }
    if (L >= 1) {
        if (M == 0) return *band ? 13 : 5;
        // Movement that has spread well into the middle, or does not touch the outer four columns,
        // counts as under way (9). Otherwise it is still at the left side (5). The right side
        // below mirrors this with 10 and 6.
        return (L / 4 < M || !edgeL) ? 9 : 5;
    }
    if (R >= 1) {
        if (M == 0) return *band ? 14 : 6;
        return (R / 4 < M || !edgeR) ? 10 : 6;
    }
    return *band ? 8 : 0;
}

// Advances the current sequence by one motion code. Positive states follow a movement from left to
// right and end in 4, negative ones from right to left and end in -4. For example, codes 5, 7, 6
// lead from 0 through 1 and 2 to 4, and codes 6, 7, 5 through -1 and -2 to -4.
void GannetCameraAnalysis::Transition(int code) {
    static const int codes[14] = {0, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18};
    // K leaves the state as it is; N stays in state 3 for a limited number of frames. Both lie
    // outside the range of real states.
    constexpr int K = 1000, N = 1001;
    // Rows: 0/8/9, 1, 2, 3, 4, -1, -2/-3, -4.
    static const int table[8][14] = {
        {K, 1, -1, 8, 8, 2, -2, 9, 1, -1, 9, 8, 1, -1},
        {1, 1, -1, 2, 1, 2, -1, 3, 1, -1, 1, 1, 2, 2},
        {2, 1, 4, K, K, K, 4, 3, 1, 4, K, K, K, 4},
        {N, 1, 4, K, K, K, 4, N, 1, 4, K, K, K, 4},
        {8, 1, -1, 4, 8, 1, -1, 8, 1, -1, 8, 8, 1, -1},
        {-1, 1, -1, -2, -1, 1, -2, -3, 1, -1, -1, -1, -2, -2},
        {K, -4, -1, K, K, -4, K, -3, -4, -1, K, K, -4, K},
        {8, 1, -1, -4, 8, 1, -1, 8, 1, -1, 8, 8, 1, -1},
    };
    int& st = m_moveStatus[m_moveRecNo];
    const int col = int(std::find(codes, codes + 14, code) - codes);
    if (col >= 14) return;
    // The counter belongs to a stay in state 3 or -3, so in other states it starts again from
    // zero.
    if (st != 3 && st != -3) m_moveAllCount = 0;
    int row;
    switch (st) {
    case 0:
    case 8:
    case 9:
        row = 0;
        break;
    case 1:
        row = 1;
        break;
    case 2:
        row = 2;
        break;
    case 3:
        row = 3;
        break;
    case 4:
        row = 4;
        break;
    case -1:
        row = 5;
        break;
    case -2:
    case -3:
        row = 6;
        break;
    default:
        row = 7;
        break;
    }
    // The area above the grid changed while no sequence was running. Such a movement is put in
    // state 8 instead of being read as the start of a page turn.
    if (row == 0 && m_levels[m_nowFlameNo][0] < m_red) {
        st = 8;
        return;
    }
    int next = table[row][col];
    if (row == 0 && st == 9 && (code == 17 || code == 18)) next = 9;
    if (next == K) return;
    if (next == N) {
        // With the counter at 0 the first such frame stays in 3. The second one gives up with 8,
        // or the fifth for a small book.
        next = m_moveAllCount >= (m_smallBook ? 4 : 1) ? 8 : 3;
        ++m_moveAllCount;
    }
    st = next;
}

// Runs once the picture has rested long enough: decides what the rest means, publishes a completed
// turn and renews the reference pictures. f is 1 for bare mat, 2 when the mat was the last
// reference, -1 for a new reference without a turn, 5 for an unmoved book, 6 for a sideways shift
// and 7 to 9 for a downward one.
void GannetCameraAnalysis::StillDecision() {
    const int ms = m_moveStatus[0];
    int f;
    if (CompereMatImage(m_cur) == 0) {
        f = 1;
        m_moveStatus[0] = 8;
    } else if (!m_startStillPresent) {
        f = -1;
    } else {
        const int r = CompereStillImage(m_subStill);
        if (r == 1) {
            f = 2;
            // A changed page without a completed sequence is taken over as the new reference but
            // not reported as a turn.
            m_moveStatus[0] = 8;
        } else if (r >= 2 && r <= 4 && ms != 4 && ms != -4) {
            f = -1;
        } else if (std::abs(ChkMoveLeftRight(m_cur)) > 2) {
            f = 6;
            m_moveStatus[0] = 8;
        } else {
            const int d = ChkDownMoveLeftRight(m_cur);
            f = d == 0 ? 5 : d + 6;
            if (d != 0) m_moveStatus[0] = 8;
        }
    }
    // A turn needs at least three changed frames. This has to come before the reset below, which
    // wipes the state it reads. The checks above have already replaced 4 or -4 by 8 if the book
    // itself moved.
    if (m_moveFlameCnt >= 3) {
        if (m_moveStatus[0] == 4 || m_moveStatus[0] == -4) {
            m_detectPageMove = m_moveStatus[0] == 4 ? 1 : 2;
            // Setting the lowest bit keeps the time from being 0, the value that stands for no
            // time.
            m_detectPageMoveTime = Now() | 1;
            Publish();
        }
    }
    m_moveStatus[0] = 0;
    m_moveRecNo = 0;
    m_moveFlameCnt = 0;
    // After a downward shift (7 to 9) the old references are kept, so later pictures are still
    // measured against the earlier book position.
    if (f == -1 || f == 1 || f == 2 || f == 5 || f == 6) {
        // The mat picture comes before the still picture because UpdateStillImage locates the
        // book's edges by comparing with the mat.
        UpdateMatImage();
        m_matFind = f == 1 || f == 2;
        if (m_matFind) {
            m_detectPageMove = 0;
            m_detectPageMoveTime = 0;
            Publish();
        }
        UpdateStillImage(m_cur);
        m_matStillImage = f == 1;
        m_smallBook = f == 1 ? true : isSmallBOOK() != 0;
        const int contrast = CheckPixelContrast(m_cur);
        // m_subStill is the pixel tolerance for the next still comparison. A page made up mostly
        // of flat cells gets the tighter 7, so faint content still shows up as a difference; 41
        // flat cells of 48 give 85 percent and are enough.
        m_subStill = (contrast < 85 || m_matStillImage) ? 10 : 7;
    }
    Advance();
}

// Compares the previous and current frame over all 116 areas, then either follows the movement or,
// at rest, waits to make the still decision. Calls less than 70 ms after the last evaluated one
// report no change.
int GannetCameraAnalysis::DetectSimilarImage(int* changed) {
    if (!m_areaBuilt) BuildAreaTable();
    const uint32_t now = Now();
    if (m_captureTimeSet && now - m_captureTime < 70) {
        *changed = 0;
        return 0;
    }
    m_captureTime = now;
    m_captureTimeSet = true;
    const int rec = m_nowFlameNo;
    m_diffFlag[rec] = 0;
    int corr = -1000;
    // While no sequence runs, the m_red limit decides what counts as a change; once one has
    // started, the m_blue limit does, the same one MotionCode applies to cells.
    const int v = m_moveStatus[m_moveRecNo] == 0 ? m_red : m_blue;
    for (int i = 115; i >= 0; --i) {
        const GannetRect& a = m_area[i];
        const int level = CheckSimilarImage(m_pre, m_cur, m_tmp, a.x1, a.y1, a.x2, a.y2, 10, &corr);
        m_levels[rec][i] = uint8_t(level);
        if (level <= v) m_diffFlag[rec] = 1;
    }
    // The reported state flips when two neighbouring history entries agree, so one odd frame
    // doesn't start or end a movement. Adding 299 before the modulo gives the previous slot
    // without going negative.
    if (m_diffFlag[rec] == m_diffFlag[(rec + 299) % 300]) m_beforeDiff = m_diffFlag[rec];
    *changed = m_beforeDiff;
    // The waiting time is halved once the mat or a newly placed book has been recognised.
    const uint32_t stillLimit = m_stillCheckTime >> (m_matFind ? 1 : 0);
    if (m_beforeDiff) {
        const uint32_t L = m_stillCheckTime <= 100 ? m_stillCheckTime / 2 : 100;
        if (m_stillStart && m_moveStatus[m_moveRecNo] != 0 && now - m_stillStart > L) m_stillStart = 0;
    } else if (!m_stillStart) {
        // The picture has just come to rest: start the timer and arm the two checks that run once
        // per rest.
        m_stillStart = now | 1;
        m_doCompereStill = true;
        m_doFirstCompereStill = true;
    } else if (now - m_stillStart <= stillLimit) {
        // If the reference picture was bare mat, the movement that just ended put something onto
        // it. The sequence is dropped here without waiting for the full still time.
        if (m_doFirstCompereStill && m_moveStatus[m_moveRecNo] != 0 && m_startStillPresent) {
            m_doFirstCompereStill = false;
            if (m_matStillImage) {
                m_detectPageMove = 0;
                m_moveStatus[0] = 8;
                m_moveRecNo = 0;
                m_matFind = true;
                Publish();
            }
        }
    } else if (m_doCompereStill) {
        StillDecision();
        m_doCompereStill = false;
        return 0;
    }
    const bool prevReturned = m_beforeReturnDiff != 0;
    m_beforeReturnDiff = *changed;
    // Also runs for one pass after the movement ended, so that the resting frame becomes the new
    // comparison frame.
    if (m_beforeDiff || prevReturned) {
        if (m_diffFlag[rec]) {
            m_moveFlameCnt = std::min(m_moveFlameCnt + 1, 300);
            const int l = aveRect(m_cur, m_lampL), r = aveRect(m_cur, m_lampR);
            // Very bright lamp areas, or two that differ strongly, mean the light is disturbing
            // the picture, so the running sequence is abandoned.
            if (l >= 201 || r >= 201 || std::abs(l - r) >= 101) {
                m_moveStatus[0] = 8;
                m_moveRecNo = 0;
                m_detectPageMove = 0;
                Publish();
            } else if (CompereMatImage(m_cur) == 0) {
                m_moveStatus[0] = 8;
                m_moveRecNo = 0;
                m_matFind = true;
                UpdateStillImage(m_cur);
                m_matStillImage = true;
                m_smallBook = true;
                m_subStill = 10;
                m_detectPageMove = 0;
                Publish();
            } else {
                bool band = false;
                Transition(MotionCode(&band));
                const int st = m_moveStatus[m_moveRecNo];
                if (st == 4 || st == -4) {
                    // A sequence that looks like a turn is discarded when the whole book has been
                    // shifted sideways or down.
                    if (std::abs(ChkMoveLeftRight(m_cur)) > 2 || ChkDownMoveLeftRight(m_cur) != 0) {
                        m_moveStatus[0] = 8;
                        m_moveRecNo = 0;
                        m_detectStillNo = -1;
                    } else {
                        // The finished turn is parked in slot 0, where StillDecision reads it, and
                        // further movement is followed in slot 1. A second turn before the picture
                        // rests overwrites the first.
                        m_moveStatus[0] = st;
                        m_moveRecNo = 1;
                        m_moveStatus[1] = 0;
                        std::memcpy(m_detectStill, m_cur, kCamFrameBytes);
                        m_detectStillNo = rec;
                    }
                }
            }
        }
        m_changeTime = now;
        SwapPreCur();
        // A changed frame restarts the rest period, so the still time has to pass without
        // interruption.
        if (m_diffFlag[rec]) m_stillStart = 0;
        Advance();
        return 0;
    }
    // Frames are not swapped here, so slow changes keep being measured against the same older
    // frame. An unchanged frame also leaves its history slot to be reused.
    if (m_diffFlag[rec]) Advance();
    return 0;
}

// --- still-picture checks

int GannetCameraAnalysis::CompereMatImage(const uint8_t* image, bool useMat) {
    if (!m_areaBuilt) BuildAreaTable();
    if (useMat && m_matPercent < 100) {
        int corr = -1000;
        for (int r = 0; r < 2; ++r)
            for (int j = 4; j <= 13; ++j) {
                const GannetRect& a = m_area[cellIndex(j, r)];
                if (StripLevel(m_mat, image, a, 10, &corr) < 91) return 1;
            }
        return 0;
    }
    const int a1 = GetPixelValue_3x3(image, m_whiteX1, m_whiteY1, 0);
    const int a2 = GetPixelValue_3x3(image, m_whiteX2, m_whiteY2, 0);
    auto ok = [&](int v) { return v >= m_nAGC_OkLEVEL - 10 && v <= m_nAGC_OkLEVEL + 15; };
    if (!ok(a1) && !ok(a2)) return 1;
    int l = aveRect(image, m_area[6]), r = aveRect(image, m_area[7]);
    if (l > 50 || r > 50) return 1;
    // Limits how far one darker side can pull down the lower bound. With l = 50 and r = 10, r
    // becomes 30, so the cells must average between 10 and 60.
    if (l - r > 0 && l - r >= 31) r = l - (l - r) / 2;
    for (int row = 1; row <= 2; ++row)
        for (int j = 4; j <= 13; ++j) {
            const GannetRect& a = m_area[cellIndex(j, row)];
            int avg = 0;
            const int var = GetPixelValueAveVariation(image, a.x1, a.y1, a.x2, a.y2, 10, &avg, 0);
            if (var >= 10 || avg < std::min(l, r) - 20 || avg > std::max(l, r) + 10) return 1;
        }
    return 0;
}

void GannetCameraAnalysis::UpdateMatImage() {
    // The stored mat picture is left out of this test; otherwise a new mat picture would be judged
    // by the one it is to replace.
    if (CompereMatImage(m_cur, false) != 0) return;
    const GannetRect& a = m_area[cellIndex(4, 1)];
    const GannetRect& b = m_area[cellIndex(13, 4)];
    int avg = 0;
    const int e = GetPixelValueAveVariation(m_cur, a.x1, a.y1, b.x2, b.y2, 20, &avg, 0);
    // A flatter picture replaces the stored one, and a flat, dark one refreshes it even if it is
    // no flatter. With no picture held the percentage is 100, so any lower value is accepted.
    if (e < m_matPercent || (e <= 9 && avg < 50)) {
        std::memcpy(m_mat, m_cur, kCamFrameBytes);
        m_matPercent = e;
    }
}

// Finds the book's side edges as the first strip from the outside that no longer looks like the
// mat. -1 means there is no mat picture, the scan was skipped or no strip differed.
void GannetCameraAnalysis::GetLeftRightPosition(const uint8_t* image, int* edgeL, int* edgeR) {
    *edgeL = *edgeR = -1;
    if (m_matPercent >= 100) return;
    auto scan = [&](const GannetRect* strips, int n, int* edge) {
        int corr = -1000, hits = 0;
        for (int k = 0; k < n; ++k)
            if (StripLevel(m_mat, image, strips[k], 15, &corr) < m_red) {
                if (hits++ == 0) *edge = k;
                if (hits == 2) break;
            }
    };
    if (m_matSideL[0].x1 > 0) scan(m_matSideL, 30, edgeL);
    if (m_matSideR[29].x2 <= 638) scan(m_matSideR, 30, edgeR);
}

// Finds the upper edge below each white point. Here 7 means that all seven strips still show the
// mat, while -1 means there is no mat picture to compare with.
void GannetCameraAnalysis::GetUpLeftRightPosition(const uint8_t* image, int* edgeL, int* edgeR) {
    *edgeL = *edgeR = -1;
    if (m_matPercent >= 100) return;
    auto scan = [&](const GannetRect* strips, int* edge) {
        *edge = 7;
        int corr = -1000;
        for (int k = 0; k < 7; ++k)
            if (StripLevel(m_mat, image, strips[k], 15, &corr) < m_red) {
                *edge = k;
                break;
            }
    };
    scan(m_matUpL, edgeL);
    scan(m_matUpR, edgeR);
}

// Stores the reference picture together with its edge positions, which the two movement checks
// later compare with the current ones. The pointer test avoids copying the buffer onto itself.
void GannetCameraAnalysis::UpdateStillImage(const uint8_t* image) {
    if (image != m_startStill) std::memcpy(m_startStill, image, kCamFrameBytes);
    m_startStillPresent = true;
    GetLeftRightPosition(image, &m_startStillMatL, &m_startStillMatR);
    GetUpLeftRightPosition(image, &m_startStillMatUpL, &m_startStillMatUpR);
}

// Compares the page with the reference: 0 for no difference found or the check switched off, 1 if
// the reference was bare mat, 2 for the left half, 3 for the right half, 4 for both or when no
// brightness correction is possible.
int GannetCameraAnalysis::CompereStillImage(int s) {
    if (!m_startStillPresent) return 0;
    if (m_matStillImage) return 1;
    if (m_notScanSamePage < 1) return 0;
    int corr = GetCompareHoseiValue(m_startStill, m_cur);
    if (corr < -255 || corr > 255) return 4;
    const int h = aveRect(m_startStill, m_area[6]), w = aveRect(m_cur, m_area[7]);
    // A grows by one for each outer column that is as dark as the mat, which narrows the
    // comparison for a small book. A = 1 compares columns 3 to 14, A = 4 columns 6 to 11 and one
    // row less.
    int A = 1;
    if (h <= 60 && w <= 60)
        for (int j = 1; j <= 3; ++j) {
            const GannetRect& c = m_area[cellIndex(j, 0)];
            if (aveRect(m_startStill, c) <= h + 10 && aveRect(m_cur, c) <= w + 10)
                ++A;
            else
                break;
        }
    const int lastRow = A == 4 ? 3 : 4;
    int sumL = 0, sumR = 0, cells = 0, DL = 0, DR = 0;
    for (int r = 0; r <= lastRow; ++r)
        for (int j = A + 2; j <= 15 - A; ++j) {
            // The corner cells of the last row, and below the upper half of row 0, are left out of
            // the comparison.
            if (r == lastRow && (j == A + 2 || j == 15 - A)) continue;
            GannetRect c = m_area[cellIndex(j, r)];
            if (r == 0) c.y1 = (c.y1 + c.y2) / 2;
            const int G = StripLevel(m_startStill, m_cur, c, s, &corr);
            ++cells;
            if (j < 9) {
                sumL += G;
                if (G <= m_notScanSamePage) DL = 1;
            } else {
                sumR += G;
                if (G <= m_notScanSamePage) DR = 2;
            }
        }
    const int n = std::max(1, cells / 2);
    const int avgL = sumL / n, avgR = sumR / n;
    // A half counts as changed if its average is low or if a single cell falls to the
    // m_notScanSamePage limit, so a small local change is enough. The values 1 and 2 add up to a
    // distinct K for left, right and both.
    const int J = avgL > m_green - 5 ? DL : 1;
    const int I = avgR > m_green - 5 ? DR : 2;
    const int K = J + I;
    return K == 0 ? 0 : K + 1;
}

// Returns the sideways shift of the book in strips, or 0 if there is none or it can't be measured.
// Callers treat more than 2 strips in either direction as a moved book.
int GannetCameraAnalysis::ChkMoveLeftRight(const uint8_t* image) {
    int pL = -1, pR = -1;
    if (m_matPercent < 100 && m_startStillMatL >= 0 && m_startStillMatR >= 0) {
        GetLeftRightPosition(image, &pL, &pR);
    } else if (m_startStillPresent) {
        // Without a mat picture the book's edge is where the strips stop being flat, dark mat.
        auto flat = [&](const uint8_t* f, const GannetRect& r, int* avg) {
            const int v = GetPixelValueAveVariation(f, r.x1, r.y1, r.x2, r.y2, 10, avg, 0);
            return v >= 0 && v <= 10;
        };
        // Starts from the last mat strip before the change and moves inward until a strip is no
        // longer flat or its brightness jumps by more than 10. That strip is the edge; -1 means
        // the strips ran out.
        auto grow = [&](const uint8_t* f, const GannetRect* strips, int e) {
            int prev = 0;
            flat(f, strips[e - 1], &prev);
            int edge = e;
            for (;;) {
                if (edge > 29) return -1;
                int avg = 0;
                if (!flat(f, strips[edge], &avg) || std::abs(avg - prev) > 10) return edge;
                prev = avg;
                ++edge;
            }
        };
        auto side = [&](const GannetRect* strips, int* still, int* now) {
            int corr = -1000, e = -1;
            for (int k = 0; k < 30 && e < 0; ++k)
                if (StripLevel(m_startStill, image, strips[k], 15, &corr) < m_green) e = k;
            int avg = 0;
            // The strip outside the first change must be flat and dark in both pictures, or it is
            // not mat and can't serve as a starting point. This needs e to be at least 1.
            if (e < 1 || !flat(m_startStill, strips[e - 1], &avg) || avg > 39) return false;
            *still = grow(m_startStill, strips, e);
            if (!flat(image, strips[e - 1], &avg) || avg > 39) return false;
            *now = grow(image, strips, e);
            return *still >= 0 && *now >= 0;
        };
        bool ok = side(m_matSideL, &m_startStillMatL, &pL);
        if (ok) {
            if (m_matSideR[29].x2 <= 638)
                ok = side(m_matSideR, &m_startStillMatR, &pR);
            else
                pR = -1;
        }
        if (!ok) m_startStillMatL = m_startStillMatR = pL = pR = -1;
    }
    if (m_startStillMatL < 0 || m_startStillMatR < 0 || pL < 0 || pR < 0) return 0;
    const int dL = m_startStillMatL - pL, dR = m_startStillMatR - pR;
    if (std::abs(dL) > 1 || std::abs(dR) > 1) {
        // When the book slides, one edge index grows as the other shrinks. Edges going from 5 and
        // 6 to 8 and 3 give -3 and 3, a sum of 0 and a shift of -3. A sum beyond 2 means the
        // visible width changed, which is no shift.
        if (std::abs(dL + dR) > 2) return 0;
        return dL;
    }
    return 0;
}

// Tells whether the upper edge slid down: 0 for no, 1 left, 2 right, 3 both. The reference needs
// at least one free mat strip above each edge.
int GannetCameraAnalysis::ChkDownMoveLeftRight(const uint8_t* image) {
    if (m_startStillMatUpL < 1 || m_startStillMatUpR < 1 || m_matPercent >= 100) return 0;
    int uL = -1, uR = -1;
    GetUpLeftRightPosition(image, &uL, &uR);
    if (uL <= 0 || uR <= 0) return 0;
    const int dl = m_startStillMatUpL - uL, dr = m_startStillMatUpR - uR;
    // One strip is within measuring tolerance; at least one side has to drop by two or more.
    if (dl >= -1 && dr >= -1) return 0;
    int e = 40, f = 0, gg = 40, h = 0;
    const GannetRect& a3 = m_area[3];
    if (dl < 0 || uR == 7) {
        f = GetPixelValueAve(image, a3.x1, a3.y1, a3.x1 + m_cwL, a3.y2, 0);
        // The strip just above the new edge shows the mat. The matching end of area 3 must stay
        // less than 40 above it; if it is brighter, the page still covers that spot and the book
        // has not slid down. A strip average of 30 gives a limit of 70.
        e = aveRect(image, m_matUpL[std::clamp(uL - 1, 0, 6)]) + 40;
    }
    if ((dr < 0 || uL == 7) && f < e) {
        h = GetPixelValueAve(image, a3.x2 - m_cwL, a3.y1, a3.x2, a3.y2, 0);
        gg = aveRect(image, m_matUpR[std::clamp(uR - 1, 0, 6)]) + 40;
    }
    if (f < e && h < gg) return (dl < 0 && dr < 0) ? 3 : dl < 0 ? 1 : 2;
    return 0;
}

// Calls the book small when the four outer columns on both sides are about as dark as the mat next
// to them. Both frames must agree, so a single frame can't switch the mode.
int GannetCameraAnalysis::isSmallBOOK() {
    if (!m_pre || !m_cur) return 0;
    const int a6c = aveRect(m_cur, m_area[6]), a7c = aveRect(m_cur, m_area[7]);
    const int a6p = aveRect(m_pre, m_area[6]), a7p = aveRect(m_pre, m_area[7]);
    if (a6c >= 60 || a7c >= 60 || a6p >= 60 || a7p >= 60) return 0;
    for (int k = 0; k < 4; ++k) {
        const GannetRect& l = m_area[cellIndex(1 + k, 0)];
        const GannetRect& r = m_area[cellIndex(16 - k, 0)];
        if (aveRect(m_cur, l) > a6c + 10 || aveRect(m_pre, l) > a6p + 10) return 0;
        if (aveRect(m_cur, r) > a7c + 10 || aveRect(m_pre, r) > a7p + 10) return 0;
    }
    return 1;
}

// Returns the percentage of flat cells among the 12 by 4 inner cells, so a high value means a page
// with little contrast.
int GannetCameraAnalysis::CheckPixelContrast(const uint8_t* image) {
    int count = 0;
    for (int j = 3; j <= 14; ++j)
        for (int r = 1; r <= 4; ++r) {
            const GannetRect& c = m_area[cellIndex(j, r)];
            const int v = GetPixelValueAveVariation(image, c.x1, c.y1, c.x2, c.y2, 10, nullptr, 0);
            count += v >= 0 && v <= 30;
        }
    return count * 100 / 48;
}

// --- the detection pass

int GannetCameraAnalysis::doSimilarAndChkAGC(bool irLedOn) {
    constexpr int T = kChkLevel;
    if (!irLedOn) {
        m_lastIrLedOffTime = Now() | 1;
        // Drops the frame pair, so the first picture after the light returns is not compared with
        // one taken before.
        m_bSimilarImg = false;
        return 0;
    }
    if (m_nAGC != 100 || m_nWPosOK < 1) {
        m_bSimilarImg = false;
        return 0;
    }
    if (m_bReflection) return 0;
    if (m_lastIrLedOffTime) {
        const uint32_t since = Now() - m_lastIrLedOffTime;
        // Waits out the rest of 300 ms since the light was last seen off; after 120 ms it sleeps
        // another 180.
        if (since < 300) Sleep(int(300 - since));
        m_lastIrLedOffTime = 0;
    }
    const int rc = doGetCameraCapture(false);
    // The first frame after a break has no partner. It becomes the previous frame and detection
    // starts with the next one.
    if (!m_bSimilarImg) {
        SwapPreCur();
        m_bSimilarImg = true;
        Sleep(10);
        return rc;
    }
    if (rc == 1) {
        doSetLastTimeAndGain();
        Sleep(m_agcCaptureTimer);
        return 0;
    }
    if (rc != 0) {
        Sleep(10);
        return rc;
    }
    if (m_resetOkLevel) {
        const int v = doGetWhiteBaseValue(m_cur);
        if (v >= T - 15) m_nAGC_OkLEVEL = v;
        m_resetOkLevel = false;
    }
    const int a = GetPixelValue_3x3(m_cur, m_whiteX1, m_whiteY1, 0);
    const int b = GetPixelValue_3x3(m_cur, m_whiteX2, m_whiteY2, 0);
    const int O = m_nAGC_OkLEVEL;
    // Both readings have left the accepted level but one is near the target, so the accepted level
    // follows it. Otherwise the comparisons that rely on it would reject a good picture.
    if (std::abs(a - O) > 15 && std::abs(b - O) > 15 && (std::abs(a - T) <= 15 || std::abs(b - T) <= 15))
        m_nAGC_OkLEVEL = std::abs(a - T) <= 15 ? a : b;
    // Remembers what this exposure and gain setting yields, so CorrectWhiteLevel can avoid going
    // back to one that was too dark.
    if (m_nAGC_TimeNo_OK >= 0) m_nTimeGetVal[m_nAGC_TimeNo_OK] = (a + b) / 2;
    if (m_nAGC_GainNo_OK >= 0) m_nGainGetVal[m_nAGC_GainNo_OK] = (a + b) / 2;
    const bool low = a < T - 25 && b < T - 25;
    if (low || (a > T + 85 && b > T + 85)) {
        // An abnormal white level: counted; every 20th frame nudges the settings, the 200th restarts
        // the AGC.
        if ((m_nAGC_GainNo_OK == 7 && a < 80 && b < 80) || (m_nAGC_TimeNo_OK == 0 && (a >= 51 || b >= 51))) {
            m_nErrAGCCnt = 0;
        } else if (m_nErrAGCCnt++ == 0) {
            m_nErrAGCStartTime = Now();
        }
        if (m_nErrAGCCnt >= 200 || m_nAGC_TimeNo_OK < 0) {
            ResetDetectSimilarImage();
            m_nAGC = 0;
            m_bOK_etLib2Init = false;
            m_nErrAGCCnt = 0;
        } else if (m_nErrAGCCnt > 0 && m_nErrAGCCnt % 20 == 0) {
            CorrectWhiteLevel(a, b);
        }
    }
    // A picture that is too dark, or an AGC that was just restarted, is not used for detection.
    // One that is too bright still is.
    if (low || m_nAGC == 0) {
        Sleep(50);
        m_nOkAGCCnt = 0;
        return 0;
    }
    if (std::abs(a - T) <= 10 || std::abs(b - T) <= 10) {
        // After 50 good passes the measured levels are forgotten along with the error count, so
        // old measurements don't block later corrections.
        if (++m_nOkAGCCnt >= 50) {
            m_nOkAGCCnt = m_nErrAGCCnt = 0;
            std::fill(std::begin(m_nTimeGetVal), std::end(m_nTimeGetVal), -1);
            std::fill(std::begin(m_nGainGetVal), std::end(m_nGainGetVal), -1);
        }
    }
    int changed = 0;
    DetectSimilarImage(&changed);
    Sleep(10);
    return 0;
}

// Moves exposure or gain one correction towards the target level. Gain is used when exposure is at
// its last index, 29; with a gain above 0 the exposure is held there.
void GannetCameraAnalysis::CorrectWhiteLevel(int a, int b) {
    constexpr int T = kChkLevel;
    const int tN0 = m_nAGC_TimeNo_OK, gN0 = m_nAGC_GainNo_OK;
    const int d = std::min(std::abs(T - a), std::abs(T - b));
    int tN;
    if (gN0 != 0)
        tN = 29;
    else if (a > T + 5 || b > T + 5)
        tN = std::max(tN0 - 1, 0);
    else
        tN = std::min(tN0 + 1, 29);
    int gN = gN0;
    if (tN0 == 29) {
        // The gain step grows with the distance from the target, one per 15 levels and at least 1,
        // so a distance of 60 gives 4.
        int step = std::max(d / 15, 1);
        if (a > T && b > T) step = -step;
        if (gN0 + step >= kGainTblNum) step = 1;
        if (gN0 + step < 0) step = -1;
        // Landing within two of the gain left last time suggests swinging to and fro, so the step
        // is halved. From gain 1 with step 4 and an old gain of 4, the result is 3 instead of 5.
        if (std::abs(gN0 + step - m_nOldAGCNo) <= 2) {
            const int half = step / 2;
            step = half != 0 ? half : (step > 0 ? 1 : -1);
        }
        gN = std::clamp(gN0 + step, 0, 7);
    }
    m_nOldAGCNo = gN0;
    if (tN == tN0 && gN == gN0) return;
    // Never back to a setting already measured too dark.
    if (gN == 0 && tN == tN0 - 1 && m_nTimeGetVal[tN] >= 0 && m_nTimeGetVal[tN] < T) return;
    if (tN0 == 29 && gN == gN0 - 1 && gN >= 0 && m_nGainGetVal[gN] >= 0 && m_nGainGetVal[gN] < T) return;
    if (gN != gN0) {
        m_nAGC_GainNo_OK = gN;
        doSetGain(gN);
    }
    if (tN != tN0) {
        m_nAGC_TimeNo_OK = tN;
        doSetExposureTime(tN);
    }
    // The accepted white level belongs to the old settings and has to be measured again with the
    // next frame.
    m_resetOkLevel = true;
}

// --- reflection

int GannetCameraAnalysis::doReflectionKeepImg() {
    if (!m_reflectionKeepStart) m_reflectionKeepStart = Now() | 1;
    m_bSimilarImg = false;
    m_bReflection = true;
    const int rc = doGetCameraCapture(true);
    if (rc == 0 && m_keep) {
        const int w1 = GetPixelValue_3x3(m_keep, m_whiteX1, m_whiteY1, 0);
        const int w2 = GetPixelValue_3x3(m_keep, m_whiteX2, m_whiteY2, 0);
        auto near = [](int v, int c) { return std::abs(v - c) <= 15; };
        if (near(w1, m_nAGC_OkLEVEL) || near(w2, m_nAGC_OkLEVEL) || near(w1, kChkLevel) ||
            near(w2, kChkLevel)) {
            m_reflectionKeepStart = 0;
            return 0;
        }
        if (Now() - m_reflectionKeepStart <= 1500) return 1;
    }
    const int code = rc != 0 ? rc : int(0xD00400B1);
    m_reflectionKeepStart = 0;
    m_bReflection = false;
    return code;
}

// Compares the current picture with the kept one and counts strongly changed pixels. It returns 0
// for no reflection, a reflection code, a capture error, or -1 without buffers. Negative entries
// in p select the defaults.
int GannetCameraAnalysis::DetectReflection(const int* p, int64_t upperLimit) {
    constexpr int T = kChkLevel;
    if (!m_cur || !m_keep) return -1;
    const uint32_t start = Now();
    for (int n = 0; n < 100; ++n) {
        const int rc = doGetCameraCapture(false);
        if (rc != 0) return rc;
        auto settled = [&](int x, int y) {
            const int vp = GetPixelValue_13x13X(m_pre, x, y, 0), vn = GetPixelValue_13x13X(m_cur, x, y, 0);
            const int vk = GetPixelValue_13x13X(m_keep, x, y, 0);
            const int drop = vk - vn;
            // Waits until the white point has clearly darkened against the kept picture and two
            // successive frames differ by less than 6, meaning the light change is complete.
            return (drop >= 40 || (drop > 9 && vn < T - 35)) && std::abs(vp - vn) < 6;
        };
        if (settled(m_whiteX1, m_whiteY1) || settled(m_whiteX2, m_whiteY2)) break;
        // After at least five frames and more than 700 ms the comparison goes ahead even if the
        // level has not settled.
        if (n >= 4 && Now() - start > 700) break;
        SwapPreCur();
        Sleep(50);
    }
    for (size_t i = 0; i < kCamFrameBytes; ++i)
        m_cur[i] = uint8_t(std::abs(int(m_cur[i]) - int(m_keep[i])));
    int base;
    if (p[0] < 0 || p[1] < 0 || p[2] < 0 || p[3] < 0) {
        const int d1 = GetPixelValue_13x13X(m_cur, m_whiteX1, m_whiteY1, 0);
        const int d2 = GetPixelValue_13x13X(m_cur, m_whiteX2, m_whiteY2, 0);
        // The base is the change that the light alone causes. Changes of 60 and 70 average to 65;
        // with 40 and 70 the points disagree and the larger one counts. With the default offset of
        // 120, a base of 65 gives a threshold of 185.
        base = std::abs(d1 - d2) <= 19 ? (d1 + d2) / 2 : std::max(d1, d2);
    } else {
        base = p[3] < p[1] ? 0 : GetPixelValueAve(m_cur, p[0], p[1], p[2], p[3] + 1, 0);
    }
    GannetRect c{m_whiteX1 - 10, m_paperTopY - 5, m_whiteX2 + 10, m_paperTopY + 95};
    if (p[4] >= 0 && p[5] >= 0 && p[6] >= 0 && p[7] >= 0) c = {p[4], p[5], p[6], p[7]};
    const int offset = p[8] >= 0 ? p[8] : 120;
    const int lower = p[9] >= 0 ? p[9] : 100;
    const int64_t upper = upperLimit >= 0 ? upperLimit : 2000;
    const int n = GetBigDiffCount(m_cur, c.x1, c.y1, c.x2, c.y2, offset + base, 0);
    // Few pixels count as noise, and too many mean that something other than a spot of reflection
    // changed.
    if (n <= lower || n >= upper) return 0;
    return int(0xD00400B0);
}

} // namespace qv::device
