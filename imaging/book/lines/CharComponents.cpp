/*
 * Picks the components of character size, chains them into strings and turns finished text lines
 * into rows of fitted points. GetTxtCCH supplies the height and flags that steer the chaining:
 * LinkCCs2String offers each unused character as a seed to LinkCCs2SeedCC, which walks left, then
 * right, from neighbour to neighbour. The flags carry the shared state: 0 rejected, 1 free, 2 in a
 * string, -1 tried as a seed without finding a partner. FillPntsOfTextLine works on a page zone
 * instead, fitting its lines one by one through CCTextlinePolyFitting.
 */
#include "CharComponents.h"

#include "CornerSearch.h"
#include "Fitting.h"
#include "Frame.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace dewarp {

// The zone owns its lines, each line's boxes and the order array. The larger of the two counts is
// used because FillPntsOfTextLine can lower iZoneLineNum, and boxes of lines beyond it would
// otherwise leak.
void free_pagezone(stPageZone* zone) {
    if (zone == nullptr) return;
    if (zone->pTextLine != nullptr)
        for (int i = 0; i < std::max(zone->iLineRoom, zone->iZoneLineNum); ++i)
            delete[] zone->pTextLine[i].pCC;
    delete[] zone->pTextLine;
    delete[] zone->piOrder;
    delete zone;
}

int GetTxtCCH(const unsigned char* image, int W, int H, const rect* boxes, int count, int* flags,
              const int32_t* areas, const int32_t*, int& charHeight) {
    if (image == nullptr || boxes == nullptr || flags == nullptr || areas == nullptr || W <= 0 || H <= 0 ||
        count <= 0)
        return kBadArgument;
    std::vector<int> bins(size_t(H), 0);
    // Entry 0 is the background, so counting starts at 1; flags[0] is left as the caller set it.
    for (int k = 1; k < count; ++k) {
        const int h = boxes[k].bottom - boxes[k].top + 1;
        if (h >= 10 && h <= 50 && h < H) ++bins[size_t(h)];
    }
    int ch = 0;
    // The strict comparison lets the smaller height win a tie. With no height in range ch stays 0,
    // the count near it is 0, and the share test below returns the error.
    for (int h = 0; h < H; ++h)
        if (bins[size_t(h)] > bins[size_t(ch)]) ch = h;
    charHeight = ch;
    int near = 0;
    for (int h = std::max(ch - 5, 0); h <= std::min(ch + 5, H - 1); ++h)
        near += bins[size_t(h)];
    // The height is already stored at this point, but the flags are still untouched. Exactly 35 %
    // is refused as well: 35 of 100 entries fail, 36 pass.
    if (double(near) / double(count) <= 0.35) return kBadArgument;
    for (int k = 1; k < count; ++k) {
        const int h = boxes[k].bottom - boxes[k].top + 1, w = boxes[k].right - boxes[k].left + 1;
        // For a height of 20, a character is 10 to 40 rows high, has at least 50 pixels and is
        // less than three times as wide as high.
        flags[k] = (2 * h >= ch && h <= 2 * ch && 8.0 * areas[k] >= double(ch) * ch && w < 3 * h) ? 1 : 0;
    }
    return kDone;
}

int CalCCDirection(const unsigned char* image, const int32_t* labels, int W, int H, rect box, int label,
                   int charHeight, double line[2]) {
    if (image == nullptr || labels == nullptr || line == nullptr || W <= 0 || H <= 0) return kBadArgument;
    const int width = box.right - box.left + 1;
    // Only a clearly wide component has a direction worth fitting: at 20 rows it must span at
    // least 30 columns. Narrower ones get the level line at the end.
    if (width >= charHeight && (box.bottom - box.top + 1) * 1.5 <= width) {
        std::vector<int> xs, ys;
        const size_t room = size_t(W) + size_t(H) - 1;
        for (int y = box.top; y <= box.bottom && xs.size() < room; ++y)
            for (int x = box.left; x <= box.right && xs.size() < room; ++x)
                if (labels[size_t(y) * W + x] == label) {
                    xs.push_back(x);
                    ys.push_back(y);
                }
        double fit[2];
        // A failed or non-finite fit falls through to the level line, so `line` is usable whenever
        // kDone is returned.
        if (!xs.empty() && fit_line(xs.data(), ys.data(), int(xs.size()), fit) == kDone &&
            std::isfinite(fit[0]) && std::isfinite(fit[1])) {
            line[0] = fit[0];
            line[1] = fit[1];
            return kDone;
        }
    }
    line[0] = 0;
    line[1] = double((box.top + box.bottom) / 2);
    return kDone;
}

// Each pixel inside the search strip votes for its component. For a height of 20 the strip is up
// to 30 columns long and reaches 10 rows above and below the line, cut at the image's edges.
int LocateNbCC(const int32_t* labels, int W, int H, rect box, const double line[2], const int* flags,
               int charHeight, bool leftwards, int& neighbour) {
    neighbour = -1;
    if (labels == nullptr || line == nullptr || flags == nullptr) return kDone;
    const int reach = int(1.5 * charHeight);
    const int first = leftwards ? std::max(box.left - reach, 0) : box.right + 1;
    const int last = leftwards ? box.left - 1 : std::min(box.right + reach, W - 1);
    if (first > last) return kDone;
    const int half = int(0.5 * charHeight);
    int found[9], votes[9], n = 0;
    // Columns are scanned left to right in both directions, and the search ends once nine
    // different components have been met, which is the room in the two arrays.
    for (int x = first; x <= last && n < 9; ++x) {
        const int y = int(line[0] * x + line[1]);
        for (int r = std::max(y - half, 0); r <= std::min(y + half, H - 1) && n < 9; ++r) {
            const int k = labels[size_t(r) * W + x];
            // Members of a string are skipped, but a component marked -1 is still accepted, so a
            // seed that stood alone can join a later string.
            if (k <= 0 || flags[k] == 0 || flags[k] == 2) continue;
            int i = 0;
            while (i < n && found[i] != k)
                ++i;
            if (i == n) {
                found[n] = k;
                votes[n++] = 0;
            }
            ++votes[i];
        }
    }
    int best = -1;
    // On equal votes the component met first stays the choice.
    for (int i = 0; i < n; ++i)
        if (best < 0 || votes[i] > votes[best]) best = i;
    if (best >= 0) neighbour = found[best];
    return kDone;
}

// Slides a band of the current box's height along the line to the candidate's near edge and
// measures how much of the candidate's height it covers. For a box of 20 rows and a line at row
// 110 the band is 100 to 120; a candidate on rows 105 to 124 overlaps in 16 of 20 rows, giving
// 0.8.
int CalSkewCCOverlapRatio(rect a, rect b, bool leftwards, const double line[2], double& ratio) {
    const int x = leftwards ? b.right : b.left;
    const int y = int(line[0] * x + line[1]);
    const int e = (a.bottom - a.top + 1) / 2;
    const int top = std::max(y - e, 0), bottom = y + e;
    const int hb = b.bottom - b.top + 1;
    if (std::max(b.bottom, bottom) - std::min(top, b.top) + 1 < (a.bottom - a.top + 1) + hb)
        ratio = double(std::min(bottom, b.bottom) - std::max(b.top, top) + 1) / double(hb);
    else
        ratio = 0;
    return kDone;
}

int LinkCCs2SeedCC(const unsigned char* image, const int32_t* labels, int W, int H, const rect* boxes,
                   int* flags, int, int charHeight, int seed, int* strings, int stringNumber) {
    // Marked before the search so that LocateNbCC cannot return the seed as its own neighbour.
    flags[seed] = 2;
    strings[seed] = stringNumber;
    double seedLine[2];
    CalCCDirection(image, labels, W, H, boxes[seed], seed, charHeight, seedLine);
    auto centre = [&](int k, double& cx, double& cy) {
        cx = double((boxes[k].left + boxes[k].right) / 2);
        cy = double((boxes[k].top + boxes[k].bottom) / 2);
    };
    bool linked = false;
    for (bool leftwards : {true, false}) {
        int current = seed, previous = -1;
        for (;;) {
            // Stops within one character height of the image's side.
            if (leftwards ? !(boxes[current].left > charHeight)
                          : !(boxes[current].right < W - charHeight - 1))
                break;
            double line[2] = {seedLine[0], seedLine[1]};
            // The first step in each direction follows the seed's own line; later steps follow the
            // centres of the last two boxes, so the chain can bend with the text. Centres (200,
            // 100) and (230, 103) give slope 0.1 and intercept 80.
            if (previous >= 0) {
                double px, py, cx, cy;
                centre(previous, px, py);
                centre(current, cx, cy);
                // Centres in the same column have no slope; stopping here avoids the division by
                // zero.
                if (px == cx) break;
                line[0] = (cy - py) / (cx - px);
                line[1] = cy - line[0] * cx;
            }
            int candidate = -1;
            LocateNbCC(labels, W, H, boxes[current], line, flags, charHeight, leftwards, candidate);
            if (candidate < 0) break;
            double ratio = 0;
            CalSkewCCOverlapRatio(boxes[current], boxes[candidate], leftwards, line, ratio);
            if (ratio < 0.5) break;
            flags[candidate] = 2;
            strings[candidate] = stringNumber;
            linked = true;
            if (!leftwards && boxes[candidate].right >= W - charHeight - 1) return kDone;
            previous = current;
            current = candidate;
        }
    }
    if (linked) return kDone;
    // The string number is given back for the next seed, and -1 keeps this component from being
    // tried as a seed again.
    flags[seed] = -1;
    strings[seed] = -1;
    return kBadArgument;
}

int LinkCCs2String(const unsigned char* image, const int32_t* labels, int W, int H, const rect* boxes,
                   int* flags, int count, int charHeight, int* strings, int& stringCount) {
    if (image == nullptr || boxes == nullptr || flags == nullptr || labels == nullptr || strings == nullptr ||
        W <= 0 || H <= 0 || count <= 0)
        return kBadArgument;
    stringCount = 0;
    if (count < 2) return kDone;
    int number = 0;
    // Ends because each seed leaves LinkCCs2SeedCC as 2 or -1, never as 1. The number grows only
    // on success, so strings are numbered from 0 without gaps.
    for (int from = 1;;) {
        int seed = from;
        while (seed < count && flags[seed] != 1)
            ++seed;
        if (seed >= count) break;
        from = seed; // flags below the seed are no longer 1
        flags[seed] = -1;
        if (LinkCCs2SeedCC(image, labels, W, H, boxes, flags, 0, charHeight, seed, strings, number) == kDone)
            ++number;
    }
    stringCount = number;
    return kDone;
}

int RmvPntDupX(int* xs, int* ys, int& count) {
    if (xs == nullptr || ys == nullptr || count <= 0) return kBadArgument;
    std::vector<char> seen;
    const auto [lo, hi] = std::minmax_element(xs, xs + count);
    // One mark per x between the smallest and largest, so memory grows with the span and not with
    // the count. The span is computed in 64 bits to avoid overflow.
    seen.assign(size_t(int64_t(*hi) - *lo + 1), 0);
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        char& s = seen[size_t(xs[i] - *lo)];
        if (s) continue;
        s = 1;
        // Compacting in place is possible because `kept` never passes i, so no unread point is
        // overwritten.
        xs[kept] = xs[i];
        ys[kept] = ys[i];
        ++kept;
    }
    count = kept;
    return kDone;
}

// Collects box middles, fills the gaps, sorts by x and fits. iLength limits the points to L - 1,
// so both rows need room for that many floats.
int CCTextlinePolyFitting(const unsigned char* image, int W, int H, const stTextLine* line, float* xRow,
                          float* yRow, int& count) {
    if (line == nullptr || image == nullptr || W <= 0 || H <= 0 || line->pCC == nullptr ||
        line->iCCNum <= 0 || line->iLength <= 0 || xRow == nullptr || yRow == nullptr)
        return kBadArgument;
    const int L = line->iLength;
    std::vector<int> xs, ys;
    xs.reserve(size_t(L));
    ys.reserve(size_t(L));
    for (int c = 0; c < line->iCCNum; ++c) {
        const rect& b = line->pCC[c];
        // A box that would bring the count to L ends the collection: with L = 100 and 80 points
        // held, a box 20 wide is left out.
        if (int(xs.size()) + (b.right - b.left + 1) >= L) break;
        for (int x = b.left; x <= b.right; ++x) {
            xs.push_back(x);
            ys.push_back((b.top + b.bottom) / 2);
        }
    }
    if (int(xs.size()) < L && line->iCCNum >= 2) {
        bool full = false;
        for (int c = 0; c + 1 < line->iCCNum && !full; ++c) {
            const rect& a = line->pCC[c];
            const rect& b = line->pCC[c + 1];
            if (!(a.right < b.left - 1)) continue;
            // Sums of top and bottom are twice the middle row, hence the factor 2: sums 200 and
            // 210 over 10 columns give 10 / 20 = 0.5. The gap test above keeps the distance above
            // zero.
            const double s = double((b.top + b.bottom) - (a.top + a.bottom)) / (2.0 * (b.left - a.right));
            const double i = double((b.top + b.bottom) / 2) - b.left * s;
            for (int x = a.right + 1; x < b.left; ++x) {
                if (int(xs.size()) >= L - 1) {
                    full = true;
                    break;
                }
                xs.push_back(x);
                ys.push_back(int(x * s + i));
            }
        }
    }
    int n = int(std::min(xs.size(), size_t(L - 1)));
    if (n <= 0) {
        count = 0;
        return 0;
    }
    // Runs before the sort so that the first point of a column wins; character points were added
    // before gap points and so take precedence.
    RmvPntDupX(xs.data(), ys.data(), n);
    std::vector<int> order(size_t(n), 0);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int p, int q) { return xs[size_t(p)] < xs[size_t(q)]; });
    std::vector<int> sx(size_t(n), 0), sy(size_t(n), 0);
    for (int k = 0; k < n; ++k) {
        sx[size_t(k)] = xs[size_t(order[size_t(k)])];
        sy[size_t(k)] = ys[size_t(order[size_t(k)])];
    }
    for (int k = 0; k + 1 < n; ++k)
        if (std::abs(sy[size_t(k + 1)] - sy[size_t(k)]) > 5) {
            // A jump is no error: the result is still 0, and the caller recognises the dropped
            // line by its zero count.
            count = 0;
            return 0;
        }
    for (int k = 0; k < n; ++k)
        xRow[k] = float(sx[size_t(k)]);
    PolyFittingFloat(n, sy.data(), yRow, 10);
    count = n;
    return 0;
}

int FillPntsOfTextLine(const unsigned char* image, int W, int H, stPageZone* zone, float** xRows,
                       float** yRows, int* counts) {
    if (zone == nullptr || xRows == nullptr || yRows == nullptr || counts == nullptr ||
        zone->iZoneLineNum <= 0 || zone->pTextLine == nullptr || zone->piOrder == nullptr)
        return kBadArgument;
    int row = 0;
    // `row` advances only for a line that yields points, so a failed line's row is reused. If the
    // second of three lines fails, rows 0 and 1 hold the first and third, and the zone's count
    // becomes 2.
    for (int i = 0; i < zone->iZoneLineNum; ++i) {
        int n = 0;
        if (CCTextlinePolyFitting(image, W, H, &zone->pTextLine[zone->piOrder[i]], xRows[row], yRows[row],
                                  n) == 0 &&
            n > 0) {
            counts[row] = n;
            ++row;
        }
    }
    zone->iZoneLineNum = row;
    return kDone;
}

} // namespace dewarp
