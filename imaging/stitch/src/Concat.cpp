// The join of two registered halves: the seam features of both, the line pairs across the seam and
// the judgement whether the halves continue each other, then each half straightened along its seam,
// the right half stretched piece by piece so that every paired line meets its partner, and the two
// paper areas butted together.
#include "Engine.h"

#include "Error64.h"
#include "Platform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sheetjoin {

namespace {

using LINEPAIR = SHEETJOIN::IMAGECONCATINFO::LINEPAIR;

// Takes the list by value, so sorting leaves the caller's row order alone. An even count yields
// the upper of the two middle values: {1, 2, 3, 4} gives 3. An empty list gives 0.
int32_t medianOf(std::vector<int32_t> list) {
    if (list.empty()) return 0;
    std::sort(list.begin(), list.end());
    return list[list.size() / 2];
}

// Entries before the first set one take its value, later unset ones the value before them.
void fillGaps(std::vector<int32_t>* list) {
    auto first = std::find_if(list->begin(), list->end(), [](int32_t v) { return v != -1; });
    if (first == list->end()) return;
    std::fill(list->begin(), first, *first);
    for (auto it = first + 1; it != list->end(); ++it)
        if (*it == -1) *it = *(it - 1);
}

} // namespace

// Both indices must name page slots in use. The call writes to those slots even when only the
// judgement is wanted, since the seam features and the cutoff side are stored there. Exceptions
// raised inside the try block end in the handler below and come back as the returned code.
uint64_t SHEETJOIN::Concatenate2Images(FYBMP* out, double* maxGapMm, const FYBMP& leftImage, int leftIndex,
                                       int leftRotation, const FYBMP& rightImage, int rightIndex,
                                       int rightRotation) {
    SJ_ERROR("Concatenate2Images", 0x0401);
    try {
        SetPropertyLog();
        FYTIMER timer(L"Concatenate2Images");
        timer.Start();
        error.CheckNull(out);
        error.CheckNull(maxGapMm);
        const int n = static_cast<int>(vEachpage.size());
        error.Throw(leftIndex < 0 || leftIndex >= n || rightIndex < 0 || rightIndex >= n,
                    ERROR64::STATUS_INVALID_ARGUMENT, ERROR64::Detail(ERROR64::DETAIL_INDEX_RANGE));
        EACHPAGE& leftPage = vEachpage[static_cast<size_t>(leftIndex)];
        EACHPAGE& rightPage = vEachpage[static_cast<size_t>(rightIndex)];
        error.Throw(leftPage.idImage < 0 || rightPage.idImage < 0, ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_EMPTY_SLOT));
        const int depth = leftImage.Depth();
        if (depth != 1 && depth != 8 && depth != 24) return error.ReturnNoThrow();
        // The output must already have the depth of the two halves, because the casts of out
        // further down pick its concrete type from depth alone.
        error.Throw(rightImage.Depth() != depth || out->Depth() != depth, ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_DEPTH_DIFFERS));

        FYBMP1 l1, r1;
        FYBMP8 l8, r8;
        FYBMP24 l24, r24;
        // first and second are bound to the one pair of bitmaps that matches depth. The later
        // branches read l1, l8 or l24 directly and rely on this choice.
        FYBMP& first = depth == 1 ? static_cast<FYBMP&>(l1) : depth == 8 ? static_cast<FYBMP&>(l8) : l24;
        FYBMP& second = depth == 1 ? static_cast<FYBMP&>(r1) : depth == 8 ? static_cast<FYBMP&>(r8) : r24;
        leftImage.Rotate(&first, leftRotation);
        rightImage.Rotate(&second, rightRotation);
        timer.Write(L"Rotate");

        const int hL = leftImage.height, hR = rightImage.height;
        error.Throw(hL <= 0 || hR <= 0, ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_SIZE_LIMITS));
        // Halves above 3857 rows are handled at half height. If the two heights differ by less
        // than 0.3 percent the right half keeps its own proportion, otherwise it takes the left
        // one's height. With hL = 4000, hR = 4010 differs by 0.25 percent and gives 2000 and 2005;
        // hR = 4020 differs by 0.5 percent and gives 2000 for both.
        const int leftFeatureHeight = hL > 3857 ? hL / 2 : hL;
        const int rightFeatureHeight = std::abs(hR - hL) / static_cast<double>(hL) < 0.003
                                           ? (hL > 3857 ? hR / 2 : hR)
                                           : leftFeatureHeight;
        // Both feature sets must be in place before the pairs are sought and judged:
        // JudgeLinePairs counts the strokes and edges held in each page's imageFeature.
        ExtractImageFeatureForConcat(&leftPage, first, leftRotation != 0, false, leftFeatureHeight);
        leftPage.imageFeature.cutoff = IMAGEFEATURE::LEFT;
        ExtractImageFeatureForConcat(&rightPage, second, rightRotation != 0, true, rightFeatureHeight);
        rightPage.imageFeature.cutoff = IMAGEFEATURE::RIGHT;
        timer.Write(L"ExtractImageFeatureForConcat");

        IMAGECONCATINFO info;
        info.leftIndex = leftIndex;
        info.rightIndex = rightIndex;
        DetectLocalDistortionEach(&info, leftPage.dpi);
        timer.Write(L"DetectLocalDistortionEach(DP)");

        // This raises when the halves do not belong together, so whatever follows works on an
        // accepted, filtered pair list. It also sets maxGapMm, which is why the judgement-only
        // return comes after it and leaves out unwritten.
        JudgeLinePairs(&info, maxGapMm, hL, hR);
        if (MODE_CONCAT_JUDGEMENT_ONLY != 0) return error.ReturnNoThrow();

        // Bit 2 throws away the detected pairs and bit 4 adds the first and last rows as a pair at
        // each end. Both together give one even stretch from top to bottom; bit 2 alone leaves no
        // pairs and ends in the raise below.
        if ((MODE_CONCAT & 2) != 0) info.pairs.clear();
        if ((MODE_CONCAT & 4) != 0) {
            info.pairs.insert(info.pairs.begin(), Anchor(0, 0));
            info.pairs.push_back(Anchor(leftPage.heightSmallImage - 1, rightPage.heightSmallImage - 1));
        }
        error.Throw(info.pairs.empty(), ERROR64::STATUS_NOT_JOINABLE,
                    ERROR64::Detail(ERROR64::DETAIL_NO_LINE_PAIR));

        // The join works in colour; grey and 1-bit halves are converted there and back.
        if (depth == 24) {
            ConcatenateImages(static_cast<FYBMP24*>(out), &l24, &r24, info, leftPage.heightSmallImage,
                              rightPage.heightSmallImage);
            timer.Write(L"ConcatenateImages(24)");
        } else {
            FYBMP24 a, b, joined;
            if (depth == 8) {
                l8.GrayToRgb(&a);
                r8.GrayToRgb(&b);
            } else {
                l1.BwToRgb(&a);
                r1.BwToRgb(&b);
            }
            ConcatenateImages(&joined, &a, &b, info, leftPage.heightSmallImage, rightPage.heightSmallImage);
            if (depth == 8) {
                timer.Write(L"ConcatenateImages(8)");
                joined.RgbToGray(static_cast<FYBMP8*>(out), 0.3, 0.3, 0.3);
                timer.Write(L"RgbToGray");
            } else {
                timer.Write(L"ConcatenateImages(1)");
                auto* bits = static_cast<FYBMP1*>(out);
                bits->TryReuse(joined.width, joined.height);
                // The caller's buffer may hold anything: every bit is written.
                for (int y = 0; y < bits->height; ++y)
                    std::memset(bits->pixels + static_cast<int64_t>(y) * bits->stride, 0,
                                static_cast<size_t>(FYBMP::RowBytesFor(1, bits->width)));
                joined.BinarizeOR(bits, 127);
                timer.Write(L"BinarizeOR");
            }
        }
    } catch (...) {
        error.Unify();
    }
    return error.ReturnNoThrow();
}

// Filters info->pairs in two passes, first by gap in millimetres and then by distance from the
// common centre, and afterwards weighs the surviving pairs against the features of both seams. Bit
// 1 of MODE_CONCAT switches off the refusals by ratio, correspondence and smallest gap, but not
// the filtering.
void SHEETJOIN::JudgeLinePairs(IMAGECONCATINFO* info, double* maxGapMm, int hL, int hR) {
    // No handler of its own: a raise ends the join.
    ERROR64 error("JudgeLinePairs", __LINE__);
    const EACHPAGE& leftPage = vEachpage.at(static_cast<size_t>(info->leftIndex));
    const EACHPAGE& rightPage = vEachpage.at(static_cast<size_t>(info->rightIndex));
    // These values serve as divisors below, so zero or less is refused before any arithmetic.
    error.Throw(leftPage.dpi <= 0 || leftPage.heightSmallImage <= 0 || hL <= 0 || hR <= 0,
                ERROR64::STATUS_INVALID_ARGUMENT, ERROR64::Detail(ERROR64::DETAIL_SIZE_LIMITS));

    // Pairs whose rows are too far apart are dropped and counted.
    *maxGapMm = 0;
    // Pair rows count rows of the small image, so the factor first scales back to full rows and
    // then to millimetres. With hL = 4000, a small height of 2000 and 300 dpi, one row is 2 / 300
    // * 25.4, about 0.169 mm, and a gap of 6 rows is about 1.02 mm.
    const double mmPerRow =
        static_cast<double>(hL) / (static_cast<double>(leftPage.dpi) * leftPage.heightSmallImage) * 25.4;
    double minGap = 100000;
    int discarded = 0;
    std::vector<LINEPAIR> kept;
    for (const LINEPAIR& p : info->pairs) {
        const double gap = std::abs(p.leftRow - p.rightRow) * mmPerRow;
        if (gap >= GAP_LENGTH_TO_IGNORE) {
            ++discarded;
            continue;
        }
        *maxGapMm = std::max(*maxGapMm, gap);
        minGap = std::min(minGap, gap);
        kept.push_back(p);
    }
    info->pairs = kept;
    // This holds whatever MODE_CONCAT says: if no pair survives the gap limit there is no join,
    // even when the caller would add its own end pairs. It also keeps the ratio below from
    // dividing by zero and guarantees that minGap holds a real gap.
    error.Throw(info->pairs.empty(), ERROR64::STATUS_NOT_JOINABLE,
                ERROR64::Detail(ERROR64::DETAIL_NO_LINE_PAIR));
    const bool judge = (MODE_CONCAT & 1) == 0;
    if (judge) {
        // Share of the detected pairs that were too far apart. 3 discarded and 9 kept give 0.25,
        // and a refusal then carries the rounded percentage, 25, in the extra part of the error
        // detail.
        const double ratio = static_cast<double>(discarded) / static_cast<double>(discarded + kept.size());
        if (ratio > THRESHOLD_PAIRING_ACCEPTABLE_RATIO_OF_GAP_NUMBER)
            error.Throw(ERROR64::STATUS_NOT_JOINABLE,
                        ERROR64::Detail(ERROR64::DETAIL_TOO_MANY_DISCARDED) |
                            ERROR64::Extra(static_cast<uint64_t>(ratio * 100 + 0.5) & 0xFFFF));
    }

    // Pairs off the line through both centres are dropped.
    std::erase_if(info->pairs, [&](const LINEPAIR& p) {
        // With equal heights the centres cancel and only the row difference counts: at hL = hR =
        // 3000 a difference of 12 rows gives 0.004 and stays, 13 rows go. The list may end up
        // empty here; with the judgement on that leads to a refusal below, otherwise the caller
        // checks for it.
        return std::abs((p.leftRow - hL / 2) - (p.rightRow - hR / 2)) / static_cast<double>(hR) > 0.004;
    });

    // Do the strong strokes and long edges of both seams find their partners?
    const int strokeLimit = WEIGHT_OF_STROKE_COMPARED_TO_BACKROUND * MAXLENGTH_OF_HORIZONTAL_LONG_STROKE / 2;
    const int edgeLimit = MAX_LENGTH_TO_TRACE_PATTERN_EDGE * 2 / 3;
    // A type can carry bits of both masks. longEdge excludes what strongStroke accepts, so a
    // feature or pair is counted in one group at most.
    auto strongStroke = [&](int type, int strength) { return (type & 0x06) != 0 && strength >= strokeLimit; };
    auto longEdge = [&](int type, int strength) {
        return !strongStroke(type, strength) && (type & 0x60) != 0 && strength >= edgeLimit;
    };
    auto count = [&](const EACHPAGE& page, size_t side, int* strokes, int* edges) {
        *strokes = *edges = 0;
        const auto& lists = page.imageFeature.vvEdgeFeature;
        // A page without a list for this side counts as having no strokes and no edges instead of
        // being read out of range.
        if (lists.size() <= side) return;
        for (const EDGEFEATURE& f : lists[side]) {
            *strokes += strongStroke(f.type, f.strength);
            *edges += longEdge(f.type, f.strength);
        }
    };
    int S1, E1, S2, E2, Sp = 0, Ep = 0;
    // The seam is the left page's side 1 and the right page's side 0.
    count(leftPage, 1, &S1, &E1);
    count(rightPage, 0, &S2, &E2);
    for (const LINEPAIR& p : info->pairs) {
        Sp += strongStroke(p.type, p.strength);
        Ep += longEdge(p.type, p.strength);
    }
    // Share of strong strokes left without a partner. A pair accounts for one stroke on each side,
    // hence twice Sp: 5 and 5 strokes with 4 pairs give (10 - 8) / 10 = 0.2. Without a strong pair
    // or any strong stroke the value is 1, which also avoids a zero divisor.
    const double strokeMiss =
        (Sp < 1 || (S1 < 1 && S2 < 1)) ? 1.0 : static_cast<double>(S1 + S2 - 2 * Sp) / (S1 + S2);
    double edgeMiss = 1;
    if (E1 != 0 || E2 != 0) {
        // The worse side decides: 10 and 8 long edges with 4 pairs give 0.6 and 0.5, so 0.6.
        edgeMiss = E1 > 0 ? static_cast<double>(E1 - Ep) / E1 : 1.0;
        if (E2 > 0) edgeMiss = std::max(edgeMiss, static_cast<double>(E2 - Ep) / E2);
    }
    if (judge) {
        // Both shares must be poor for a refusal; well matched strokes make up for unmatched
        // edges, and the other way round.
        error.Throw(strokeMiss > 0.5 && edgeMiss > 0.7, ERROR64::STATUS_NOT_JOINABLE,
                    ERROR64::Detail(ERROR64::DETAIL_NO_CORRESPONDENCE));
        // At least one pair must lie closer than 1.5 mm. minGap was taken before the centre
        // filter, so the pair that supplied it may have been dropped since.
        error.Throw(minGap >= 1.5, ERROR64::STATUS_NOT_JOINABLE,
                    ERROR64::Detail(ERROR64::DETAIL_NO_CORRESPONDENCE));
    }
}

// Changes left and right in place. Both halves are straightened before the height is adjusted,
// because the stretch needs pair rows and edge lists that refer to the turned images. Errors are
// passed on as a code thrown to the caller.
void SHEETJOIN::ConcatenateImages(FYBMP24* out, FYBMP24* left, FYBMP24* right, const IMAGECONCATINFO& info,
                                  int leftSmallHeight, int rightSmallHeight) {
    SJ_ERROR("ConcatenateImages", 0x0402);
    try {
        const EACHPAGE& leftPage = vEachpage.at(static_cast<size_t>(info.leftIndex));
        const EACHPAGE& rightPage = vEachpage.at(static_cast<size_t>(info.rightIndex));
        std::vector<LINEPAIR> pairs;
        std::vector<int32_t> leftEdgeLeft, leftEdgeRight, rightEdgeLeft, rightEdgeRight;
        // Both calls share pairs: this one writes the left rows, the next one the right rows. A
        // row whose seam point leaves the image is not written and may keep its -1, so the cleanup
        // has to wait for both calls.
        DeskewImage(left, &pairs, info.pairs, 0, leftPage.paperEdge.vEdgeLeft, leftPage.paperEdge.vEdgeRight,
                    &leftEdgeLeft, &leftEdgeRight, true, leftSmallHeight);
        DeskewImage(right, &pairs, info.pairs, 0, rightPage.paperEdge.vEdgeLeft,
                    rightPage.paperEdge.vEdgeRight, &rightEdgeLeft, &rightEdgeRight, false, rightSmallHeight);
        std::erase_if(pairs, [](const LINEPAIR& p) { return p.leftRow < 0 || p.rightRow < 0; });
        AdjustImageHeight(*left, right, &pairs, &rightEdgeLeft, &rightEdgeRight, leftSmallHeight,
                          rightSmallHeight);
        // The height adjustment leaves both halves as high as the left one; anything else is a failed
        // adjustment, not a join.
        error.Throw(left->height != right->height ||
                        leftEdgeLeft.size() != static_cast<size_t>(left->height) ||
                        rightEdgeLeft.size() != static_cast<size_t>(right->height),
                    ERROR64::STATUS_IMAGE_FORMAT, 0);
        // CoupleImages uses the list values as pixel columns. Left edges are therefore held at 0
        // or more and right edges at the width or less, the width itself being allowed because a
        // right edge acts as an exclusive end.
        for (auto* list : {&leftEdgeLeft, &rightEdgeLeft})
            for (int32_t& x : *list)
                x = std::max(x, 0);
        for (auto [list, width] :
             {std::pair{&leftEdgeRight, left->width}, std::pair{&rightEdgeRight, right->width}})
            for (int32_t& x : *list)
                x = std::min(x, width);
        CoupleImages(out, *left, leftEdgeLeft, leftEdgeRight, *right, rightEdgeLeft, rightEdgeRight);
    } catch (...) {
        error.Unify();
        throw error.GetCode();
    }
}

// Finds the slope of the seam, turns the half by it and moves the edge lists and this half's pair
// rows with the same turn. The unnamed int has no effect. pairsOut is shared between the calls for
// the two halves, so only this half's row may be changed in an entry that already exists.
void SHEETJOIN::DeskewImage(FYBMP24* image, std::vector<LINEPAIR>* pairsOut,
                            const std::vector<LINEPAIR>& pairsIn, int, const std::vector<int32_t>& edgeLeftIn,
                            const std::vector<int32_t>& edgeRightIn, std::vector<int32_t>* edgeLeftOut,
                            std::vector<int32_t>* edgeRightOut, bool isLeftHalf, int smallHeight) const {
    const int W = image->width, H = image->height;
    const std::vector<int32_t>& seam = isLeftHalf ? edgeRightIn : edgeLeftIn;
    const int N = static_cast<int>(seam.size());
    auto ownRow = [&](LINEPAIR& p) -> int32_t& { return isLeftHalf ? p.leftRow : p.rightRow; };
    // The outer tenth at each end of the seam is left out, and the means of the upper and lower
    // parts give the slope. With N = 1000 the parts are rows 100 to 499 and 500 to 899, so delta
    // is 299.5 - 699.5 = -400; a seam running 4 columns to the right over that distance gives E =
    // -4.
    const int m = static_cast<int>(N * 0.1), mid = N / 2;
    double upperX = 0, upperY = 0, lowerX = 0, lowerY = 0;
    for (int y = m; y < mid; ++y)
        upperX += seam[static_cast<size_t>(y)], upperY += y;
    for (int y = mid; y < N - m; ++y)
        lowerX += seam[static_cast<size_t>(y)], lowerY += y;
    const int upperN = std::max(mid - m, 0), lowerN = std::max(N - m - mid, 0);
    const double E = upperN > 0 && lowerN > 0 ? upperX / upperN - lowerX / lowerN : 0;
    const double delta = upperN > 0 && lowerN > 0 ? upperY / upperN - lowerY / lowerN : 0;
    // Mean columns less than 0.01 apart count as a straight seam. A list too short to fill both
    // parts has E = 0 and also passes through here unturned.
    if (std::abs(E) < 0.01 || H <= 0 || W <= 0) {
        *edgeLeftOut = edgeLeftIn;
        *edgeRightOut = edgeRightIn;
        // Only this half's rows: the other half's call may already have written its own.
        if (pairsOut->size() != pairsIn.size()) {
            *pairsOut = pairsIn;
        } else {
            for (size_t j = 0; j < pairsIn.size(); ++j) {
                LINEPAIR& p = (*pairsOut)[j];
                // Saved first, because the next statement overwrites the whole pair.
                const int32_t other = isLeftHalf ? p.rightRow : p.leftRow;
                p = pairsIn[j];
                (isLeftHalf ? p.rightRow : p.leftRow) = other;
            }
        }
        return;
    }
    double dy = delta, dx = E;
    // The upper part has the smaller mean row, so delta comes out negative. Flipping both signs
    // keeps the direction but makes the cosine positive; without it the half would be turned
    // upside down. The example above becomes dy = 400, dx = 4, so s is about 0.01.
    if (dy < 0) dy = -dy, dx = -dx;
    const double length = std::sqrt(dy * dy + dx * dx);
    const double c = dy / length, s = dx / length;
    const int cx = W / 2, cy = H / 2;

    // The half turned about its centre so that its seam runs straight down.
    FYBMP24 turned;
    turned.AllocMemory(W, H);
    // The loop runs over target pixels and looks up the source of each, so the turned image has no
    // holes. Sources outside the image are clamped, which repeats border pixels in the corners.
    for (int y = 0; y < H; ++y) {
        uint8_t* o = turned.pixels + static_cast<int64_t>(y) * turned.stride;
        const double v = y - cy;
        for (int x = 0; x < W; ++x) {
            const double u = x - cx;
            // Rounded to the nearest pixel on both sides of the centre.
            const int sx = std::clamp(static_cast<int>(std::floor(c * u + s * v + 0.5)) + cx, 0, W - 1);
            const int sy = std::clamp(static_cast<int>(std::floor(-s * u + c * v + 0.5)) + cy, 0, H - 1);
            std::memcpy(o + 3 * x, image->pixels + static_cast<int64_t>(sy) * image->stride + 3 * sx, 3);
        }
    }
    image->Swap(&turned);

    // Edge points move forward, from old to new position, so s has the opposite sign to the pixel
    // lookup above. Rows that no point lands on stay -1 until fillGaps, and if several points land
    // on one row the last one wins. Left edges round down and right edges up, which widens the
    // paper outwards: 10.3 becomes 10 or 11.
    auto transform = [&](const std::vector<int32_t>& in, std::vector<int32_t>* out, bool up) {
        out->assign(static_cast<size_t>(H), -1);
        for (size_t y = 0; y < in.size(); ++y) {
            const double u = in[y] - cx, v = static_cast<double>(y) - cy;
            const double fx = c * u - s * v, fy = s * u + c * v;
            const int x2 = static_cast<int>(up ? std::ceil(fx) : std::floor(fx)) + cx;
            const int y2 = static_cast<int>(up ? std::ceil(fy) : std::floor(fy)) + cy;
            if (x2 >= 0 && x2 < W && y2 >= 0 && y2 < H) (*out)[static_cast<size_t>(y2)] = x2;
        }
        fillGaps(out);
    };
    transform(edgeLeftIn, edgeLeftOut, false);
    transform(edgeRightIn, edgeRightOut, true);

    // Each pair's row moves with the seam point it names. The rows count rows of the small image and
    // the edge list rows of this half, so the point is found and moved at this half's scale.
    if (pairsOut->size() != pairsIn.size()) pairsOut->assign(pairsIn.size(), Anchor(-1, -1));
    // With H = 4000 and a small height of 2000 the scale is 2: row 700 is looked up at seam row
    // 1400, and if that point moves to 1403.2 the pair gets row 702.
    const double scale = smallHeight > 0 ? static_cast<double>(H) / smallHeight : 1.0;
    for (size_t j = 0; j < pairsIn.size(); ++j) {
        const int32_t row = isLeftHalf ? pairsIn[j].leftRow : pairsIn[j].rightRow;
        const int r = std::clamp(static_cast<int>(row * scale + 0.5), 0, std::max(N - 1, 0));
        if (N == 0) break;
        const double u = seam[static_cast<size_t>(r)] - cx, v = r - cy;
        const double X = cx + c * u - s * v, Y = cy + s * u + c * v;
        if (X >= 0 && Y >= 0 && X < W && Y < H)
            ownRow((*pairsOut)[j]) = static_cast<int32_t>(Y / scale + 0.5);
    }
}

// Treats the pairs as breakpoints: the right half's rows between two neighbouring pairs are
// resized to the number of rows the left half has there. Afterwards R and both edge lists are as
// high as L, while columns keep their meaning because the width does not change.
void SHEETJOIN::AdjustImageHeight(const FYBMP24& L, FYBMP24* R, std::vector<LINEPAIR>* pairs,
                                  std::vector<int32_t>* rightEdgeLeft, std::vector<int32_t>* rightEdgeRight,
                                  int hsL, int hsR) const {
    if (pairs->empty() || pairs->front().leftRow != 0) pairs->insert(pairs->begin(), Anchor(0, 0));
    // Should the last pair already name row hsL - 1, the added one only forms a segment without
    // rows, which the loop skips.
    if (L.height != pairs->back().leftRow + 1) pairs->push_back(Anchor(hsL - 1, hsR - 1));
    FYBMP24 T;
    T.AllocMemory(R->width, L.height);
    std::vector<int32_t> newLeft(static_cast<size_t>(L.height), 0),
        newRight(static_cast<size_t>(L.height), 0);
    FYBMP24 window, piece;
    for (size_t k = 0; k + 1 < pairs->size(); ++k) {
        const LINEPAIR &a = (*pairs)[k], &b = (*pairs)[k + 1];
        const int yL0 =
            std::clamp(static_cast<int>(static_cast<double>(L.height) * a.leftRow / hsL + 0.5), 0, L.height);
        const int yL1 =
            std::clamp(static_cast<int>(static_cast<double>(L.height) * b.leftRow / hsL + 0.5), 0, L.height);
        const int yR0 = std::clamp(static_cast<int>(static_cast<double>(R->height) * a.rightRow / hsR + 0.5),
                                   0, R->height - 1);
        const int yR1 = std::clamp(static_cast<int>(static_cast<double>(R->height) * b.rightRow / hsR + 0.5),
                                   0, R->height);
        // Two pairs may share a right row; that single row is then stretched over the whole left
        // segment.
        const int rows = yR1 > yR0 ? yR1 - yR0 : 1;
        // Pairs that fall on the same left row, or run backwards, give nothing to fill, and the
        // next segment starts from the later pair.
        if (yL0 >= yL1) continue;
        R->GenerateWindow(&window, 0, yR0, R->width, std::min(rows, R->height - yR0));
        // The segment is resized straight into its rows of the new image.
        T.GenerateWindow(&piece, 0, yL0, R->width, yL1 - yL0);
        window.ResizeImage(&piece, R->width, yL1 - yL0);
        for (int i = 0; i < yL1 - yL0; ++i) {
            // The edge lists follow the same proportion as the pixels: left rows 100 to 200
            // against right rows 120 to 230 map i = 50 to 55 + 120 = 175.
            const auto s = static_cast<size_t>(static_cast<double>(i) * (yR1 - yR0) / (yL1 - yL0) + yR0);
            if (s >= rightEdgeLeft->size() || s >= rightEdgeRight->size()) break;
            newLeft[static_cast<size_t>(yL0 + i)] = (*rightEdgeLeft)[s];
            newRight[static_cast<size_t>(yL0 + i)] = (*rightEdgeRight)[s];
        }
    }
    if (L.height > 0 && R->height > 0) {
        // Segment ends are exclusive and the end pair names the last row itself: with hsL =
        // L.height = 3000 the segments stop before row 2999, so that row and its edges are copied
        // separately.
        std::memcpy(T.pixels + static_cast<int64_t>(L.height - 1) * T.stride,
                    R->pixels + static_cast<int64_t>(R->height - 1) * R->stride,
                    static_cast<size_t>(3) * R->width);
        if (!rightEdgeLeft->empty()) newLeft.back() = rightEdgeLeft->back();
        if (!rightEdgeRight->empty()) newRight.back() = rightEdgeRight->back();
    }
    R->Swap(&T);
    *rightEdgeLeft = std::move(newLeft);
    *rightEdgeRight = std::move(newRight);
}

void SHEETJOIN::CoupleImages(FYBMP24* out, const FYBMP24& left, const std::vector<int32_t>& leftEdgeLeft,
                             const std::vector<int32_t>& leftEdgeRight, const FYBMP24& right,
                             const std::vector<int32_t>& rightEdgeLeft,
                             const std::vector<int32_t>& rightEdgeRight) const {
    // Medians keep a few badly detected edge rows from shifting the whole join.
    const int aL = medianOf(leftEdgeLeft), bL = medianOf(leftEdgeRight);
    const int aR = medianOf(rightEdgeLeft), bR = medianOf(rightEdgeRight);
    // The output is as wide as both papers together: edges 20 and 1020 on the left, 15 and 1005 on
    // the right give 1000 + 990 = 1990 columns.
    const int W = std::max(0, (bL - aL) + (bR - aR)), H = left.height;
    out->TryReuse(W, H);
    for (int y = 0; y < H; ++y)
        std::memset(out->pixels + static_cast<int64_t>(y) * out->stride, 255, static_cast<size_t>(3) * W);
    for (int y = 0; y < H; ++y) {
        uint8_t* o = out->pixels + static_cast<int64_t>(y) * out->stride;
        // The left half is copied past its own paper edge, as far as its width and W allow, and
        // the right half is then laid over it. Where the right paper starts late in a row, the
        // columns between show left pixels instead of white, so the order of the two copies
        // matters.
        const int n = std::min(W, left.width - aL);
        if (n > 0)
            std::memcpy(o, left.pixels + static_cast<int64_t>(y) * left.stride + 3 * aL,
                        3 * static_cast<size_t>(n));
        if (y >= right.height || static_cast<size_t>(y) >= rightEdgeLeft.size()) continue;
        int s = rightEdgeLeft[static_cast<size_t>(y)];
        // d - s is the same for all rows, so the right half is not shifted row by row; only its
        // starting column varies. With the widths above and aR = 15, s = 18 starts at column 1003,
        // and s = 12 starts at 997 and covers three left columns.
        int d = (bL - aL) + (s - aR);
        if (d < 0) s -= d, d = 0; // the part left of the output's first column is not copied
        const int count = std::min(W - d, right.width - s);
        if (count > 0 && s >= 0)
            std::memcpy(o + 3 * d, right.pixels + static_cast<int64_t>(y) * right.stride + 3 * s,
                        3 * static_cast<size_t>(count));
    }
}

// Gives the slope of y over x as two parts and leaves the division to the caller, who must expect
// a denominator of 0 for no points, one point or points sharing one x. (0,0), (1,2), (2,4) give 30
// - 18 = 12 over 15 - 9 = 6, a slope of 2.
void SHEETJOIN::CalcTiltByLeastSquareMethod(double* denominator, double* numerator,
                                            const std::vector<tagPOINT>& points) {
    double n = static_cast<double>(points.size()), sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const tagPOINT& p : points) {
        sx += static_cast<double>(p.x);
        sy += static_cast<double>(p.y);
        // Converted before multiplying, so large coordinates cannot overflow the integer type.
        sxx += static_cast<double>(p.x) * static_cast<double>(p.x);
        sxy += static_cast<double>(p.x) * static_cast<double>(p.y);
    }
    *numerator = n * sxy - sx * sy;
    *denominator = n * sxx - sx * sx;
}

} // namespace sheetjoin
