// The pair search: every two registered pages of compatible size are compared side against side by
// their block colours and DCT features, and pairs are chosen greedily from the best score down.
#include "Engine.h"

#include "Error64.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace sheetjoin {

namespace {

// Weights for up to 16 coefficients, rising from 0 to 1 as the sine of 6 degrees times the index:
// entry 5 is sin 30° = 0.5. The zero at index 0 keeps the first coefficient out of the score
// altogether.
constexpr double kHighpass[16] = {0.0,    0.1045, 0.2079, 0.309,  0.4067, 0.5,    0.5878, 0.6691,
                                  0.7431, 0.809,  0.866,  0.9135, 0.9511, 0.9781, 0.9945, 1.0};
// The score of a comparison that failed or was rejected by colour. It lies above the -100000000
// FindEdgePairLR starts from and is not 0, so with MERGE_LEVEL 0 it is the score threshold there
// that has to keep it out.
constexpr double kVetoed = -9999999;

} // namespace

// Levenshtein distance over whole characters, not bits: D[i][j] is the least number of insertions,
// deletions and replacements that turn the first i characters of s1 into the first j of s2. "AAB"
// against "AB" gives 1.
int SHEETJOIN::edit_distance_bit(const std::string& s1, const std::string& s2) {
    // The table holds strings of up to 64 bytes; the colour strings have at most 10.
    const size_t n1 = std::min<size_t>(s1.size(), 64), n2 = std::min<size_t>(s2.size(), 64);
    int D[65][65];
    for (size_t i = 0; i <= n1; ++i)
        D[i][0] = static_cast<int>(i);
    for (size_t j = 0; j <= n2; ++j)
        D[0][j] = static_cast<int>(j);
    for (size_t i = 1; i <= n1; ++i)
        for (size_t j = 1; j <= n2; ++j)
            D[i][j] = std::min(
                {D[i - 1][j] + 1, D[i][j - 1] + 1, D[i - 1][j - 1] + (s1[i - 1] != s2[j - 1] ? 1 : 0)});
    return D[n1][n2];
}

// Adds up the weighted coefficient differences of two blocks, relative to their size, and scales
// them by how far the elements right behind the coefficients lie apart. With positive sums the
// result is 0 or below, and nearer 0 means more alike.
double SHEETJOIN::EstimateScoreOfPolarDct(const DCT2& a, const DCT2& b) const {
    const int d = std::min(DCT_SIZE, 16);
    double diff = 0, sa = 0, sb = 0;
    for (int j = 0; j < d; ++j) {
        const double pa = kHighpass[j] * a[static_cast<size_t>(j)],
                     pb = kHighpass[j] * b[static_cast<size_t>(j)];
        diff += std::fabs(pa - pb);
        sa += pa;
        sb += pb;
    }
    // Dividing by both sums makes the value independent of the overall strength: diff 2 with sums
    // 3 and 5 gives -4 / 8 = -0.5, and doubling all coefficients leaves it there.
    const double dist = -2 * diff / (sa + sb);
    return std::fabs(a[static_cast<size_t>(d)] - b[static_cast<size_t>(d)]) * dist;
}

// Scores one side against another in two stages: the colour strings of facing blocks, which can
// reject the match outright when MERGE_LEVEL is 0, then the DCT features of the same blocks. A
// higher score is better.
double SHEETJOIN::CompareDct2Matrix(const std::vector<DCT2>& A, const std::vector<DCT2>& B,
                                    const COLORDIST& colA, const COLORDIST& colB, bool reverse, int, int) {
    SJ_ERROR("CompareDct2Matrix", 0x0601);
    double result = kVetoed, dColorDiff = 0;
    try {
        const size_t nA = A.size(), nB = B.size(), n = std::min(nA, nB);
        const int d = DCT_SIZE;
        // The colour vectors are indexed below with the block numbers of the DCT vectors, so the
        // lengths have to agree on each side; A and B themselves may differ in length.
        error.Throw(colA.vMajorHue.size() != nA || colA.vbWhiteBlock.size() != nA ||
                        colB.vMajorHue.size() != nB || colB.vbWhiteBlock.size() != nB,
                    ERROR64::STATUS_INVALID_ARGUMENT, ERROR64::Detail(ERROR64::DETAIL_INDEX_RANGE));
        // When one page is turned by 180 degrees its side runs the other way, so B is read from
        // its end: with nB = 10, block 0 of A faces block 9 of B. Surplus blocks at the start of B
        // then stay out.
        auto facing = [&](size_t k) { return reverse ? nB - 1 - k : k; };
        int compared = 0, dominant = 0, similar = 0;
        try {
            for (size_t k = 0; k < n; ++k) {
                const size_t kB = facing(k);
                // Two white blocks say nothing about a match and do not enter the compared count;
                // white against non-white does.
                if (colA.vbWhiteBlock[k] != 0 && colB.vbWhiteBlock[kB] != 0) continue;
                ++compared;
                const std::string& sA = colA.vMajorHue[k];
                const std::string& sB = colB.vMajorHue[kB];
                const int a0 = sA.empty() ? 0 : static_cast<signed char>(sA[0]);
                const int b0 = sB.empty() ? 0 : static_cast<signed char>(sB[0]);
                // Codes up to 'S' and codes from 'T' on are separate groups: 'A' and 'B' agree,
                // while 'S' and 'T' do not although they are neighbours. An empty string counts as
                // code 0.
                if ((a0 >= 'T' && b0 >= 'T' && std::abs(a0 - b0) <= 1) ||
                    (a0 <= 'S' && b0 <= 'S' && std::abs(a0 - b0) <= 1)) {
                    // The length of the leading run of the first character, or -1 when nothing
                    // follows that run, which includes the empty string.
                    auto run = [](const std::string& s, int first) {
                        for (size_t i = 0; i < s.size(); ++i)
                            if (static_cast<signed char>(s[i]) != first) return static_cast<int>(i);
                        return -1;
                    };
                    // "AAAB" and "AAAA" give 3 and -1, a difference of 4, so such a block is not
                    // dominant and goes on to the edit distance.
                    if (std::abs(run(sA, a0) - run(sB, b0)) <= 3) {
                        ++dominant;
                        // Skipping the edit distance keeps a block from being counted twice, so
                        // dominant + similar cannot exceed compared.
                        continue;
                    }
                }
                if (edit_distance_bit(sA, sB) <= THRESHOLD_PAIRING_SIMILAR_COLOR_DIST_EDIT_DISTANCE)
                    ++similar;
            }
        } catch (...) {
            dColorDiff = kVetoed;
            throw;
        }
        const double R1 = THRESHOLD_PAIRING_ACCEPTABLE_RATIO_BLOCK_COLOR_MATCHING1,
                     R2 = THRESHOLD_PAIRING_ACCEPTABLE_RATIO_BLOCK_COLOR_MATCHING2;
        bool vetoed = false;
        if (MERGE_LEVEL != 0) {
            LogText("countMatchedBlock0 " + ToString(dominant));
            LogText("countMatchedBlock1 " + ToString(similar));
            LogText("countComparedBlock " + ToString(compared));
            dColorDiff = (dominant * R1 + similar * R2) / compared;
            LogText("dColorDiff " + ToString(dColorDiff));
        } else if (R1 * compared > dominant && R2 * compared > dominant + similar) {
            LogText("色による組合せ判定がNG: " + ToString(dominant) + "<" + ToString(R1 * compared) + " && " +
                    ToString(dominant + similar) + "<" + ToString(compared * R2));
            vetoed = true;
        }
        if (!vetoed) {
            int pairs = 0, gaps = 0;
            std::vector<std::tuple<double, size_t, size_t>> scores;
            for (size_t k = 0; k < n; ++k) {
                const size_t kB = facing(k);
                const double fa = A[k][static_cast<size_t>(d) + 1], fb = B[kB][static_cast<size_t>(d) + 1];
                // The element at DCT_SIZE + 1 is a flag that must be 0 on both sides for the block
                // to be scored. Set on one side only, it counts as a gap; set on both, the block
                // is ignored.
                if (fa == 0 && fb == 0) {
                    ++pairs;
                    scores.emplace_back(EstimateScoreOfPolarDct(A[k], B[kB]), k, kB);
                } else if ((fa == 0) != (fb == 0)) {
                    ++gaps;
                }
            }
            // Ascending order puts the worst scores first, so the mean below can leave out the
            // leading share. For 10 scores and a ratio of 0.2, i0 is 2 and the best 8 are
            // averaged.
            std::sort(scores.begin(), scores.end());
            const size_t L = scores.size();
            const size_t i0 = static_cast<size_t>(static_cast<double>(L) *
                                                  THRESHOLD_PAIRING_RATIO_OF_EDGE_RANGE_TO_MAKE_SCORE);
            double mean = 0;
            if (L > 0 && i0 < L) {
                for (size_t i = i0; i < L; ++i)
                    mean += std::get<0>(scores[i]);
                mean /= static_cast<double>(L - i0);
            }
            // Gaps stretch the mean: 8 scored blocks and 2 gaps multiply it by 10 / 8 = 1.25,
            // which pushes a negative score further down.
            result = (pairs + gaps) * (mean * WEIGHT_FREQUENCY_ANALYSIS_DCT) / pairs;
            LogText("count " + ToString(pairs));
            LogText("countGap " + ToString(gaps));
            LogText("dTotalDiff " + ToString(result));
        }
    } catch (...) {
        result = kVetoed;
        error.Unify();
    }
    if (MERGE_LEVEL != 0) {
        result = result / (1 - dColorDiff);
        LogText("Mixed dTotalDiff " + ToString(result));
    }
    return result;
}

// Takes the highest score again and again, and after each choice clears all scores of both pages,
// so a page ends up in at most one pair. The score map is used up in the process.
void SHEETJOIN::FindEdgePairLR(std::vector<IMAGEPAIRINFO>* pairs,
                               std::map<int32_t, std::map<int32_t, double>>& mapScore) {
    SJ_ERROR("FindEdgePairLR", 0x0602);
    try {
        error.CheckNull(pairs);
        pairs->clear();
        for (;;) {
            // An entry of 0 is no candidate; that is how used pages drop out. The strict
            // comparison leaves equal scores to the lowest outer key, then the lowest inner key.
            double best = -100000000;
            bool chosen = false;
            int32_t o = 0, u = 0;
            for (const auto& [outer, inner] : mapScore)
                for (const auto& [key, v] : inner)
                    if (v != 0 && v > best) {
                        best = v;
                        o = outer;
                        u = key;
                        chosen = true;
                    }
            // Each round zeroes at least the chosen entry, so the loop ends even when MERGE_LEVEL
            // is set and no threshold applies.
            if (!chosen || (MERGE_LEVEL == 0 && best < THRESHOLD_PAIRING_DCT_MATCHING_SCORE)) break;
            // A key is twice the page index, plus 1 when the page is turned: outer 4 and inner 7
            // mean page 2 upright on the left and page 3 turned by 180 on the right.
            pairs->push_back(IMAGEPAIRINFO{o / 2, o % 2 != 0 ? 180 : 0, u / 2, u % 2 != 0 ? 180 : 0, best});
            const int32_t taken[4] = {2 * (u / 2), 2 * (u / 2) + 1, 2 * (o / 2), 2 * (o / 2) + 1};
            // A page can appear as inner key as well as outer key, so its columns are cleared here
            // and its rows in the next loop, for both orientations.
            for (auto& entry : mapScore)
                for (int32_t key : taken)
                    entry.second[key] = 0;
            for (int32_t key : taken)
                for (auto& entry : mapScore[key])
                    entry.second = 0;
        }
        // A pair whose left page is turned is the whole sheet turned: its other page goes on the left.
        for (IMAGEPAIRINFO& p : *pairs)
            if (p.rotationLeft == 180) {
                // Page 1 at 180 beside page 2 at 0 becomes page 2 at 180 beside page 1 at 0; had
                // page 2 been at 180 too, both would end upright.
                std::swap(p.idLeft, p.idRight);
                p.rotationLeft = (p.rotationRight + 180) % 360;
                p.rotationRight = 0;
            }
    } catch (...) {
        error.Unify();
    }
}

// Fills a score map with the side comparisons that the cut sides, the paper limits and
// CHECK_MERGE_PAIR allow, then lets FindEdgePairLR choose. The ids in the pairs are positions in
// vEachpage, not idImage values.
void SHEETJOIN::SearchImagePair(std::vector<IMAGEPAIRINFO>* pairs) {
    SJ_ERROR("SearchImagePair", 0x0301);
    try {
        error.CheckNull(pairs);
        pairs->clear();
        SetPropertyLog();
        std::map<int32_t, std::map<int32_t, double>> mapScore;
        const int count = static_cast<int>(vEachpage.size());
        const bool crop = MERGE_LEVEL != 0;
        for (int i = 0; i < count; ++i) {
            const EACHPAGE& pi = vEachpage[static_cast<size_t>(i)];
            if (pi.idImage < 0) continue;
            for (const bool turned : {false, true}) {
                // Cutoff bit 1 stands for the left side and bit 2 for the right. The outer page
                // joins with its right side when upright, and with its left side when turned.
                const int bit = turned ? 1 : 2;
                if ((pi.imageFeature.cutoff & bit) == 0) continue;
                const std::string side = turned ? "LeftImage_LeftSide" : "LeftImage_RightSide";
                LogText(side + ": imageFeature OK");
                // Starting behind i meets each two pages once; trying page i turned as well covers
                // the arrangements with page j on the left.
                for (int j = i + 1; j < count; ++j) {
                    const EACHPAGE& pj = vEachpage[static_cast<size_t>(j)];
                    if (pj.idImage < 0) continue;
                    const double widthTotal = pi.widthMm + pj.widthMm;
                    const double heightUpper = std::max(pi.heightMm, pj.heightMm);
                    const double heightLower = std::min(pi.heightMm, pj.heightMm);
                    const double heightTotal = pi.heightMm + pj.heightMm;
                    LogText("widthTotal " + ToString(widthTotal));
                    LogText("heightUpper " + ToString(heightUpper));
                    LogText("heightLower " + ToString(heightLower));
                    LogText("heightTotal " + ToString(heightTotal));
                    // The height difference is measured against the lower page: supposing a ratio
                    // of 0.1, heights of 200 and 225 differ by 25 > 20 and are passed over.
                    if (pi.depth != pj.depth || pi.dpi != pj.dpi || widthTotal < WIDTH_CONCAT_PAPER_MIN ||
                        widthTotal > WIDTH_CONCAT_PAPER_MAX || heightTotal < HEIGHT_CONCAT_PAPER_MIN ||
                        heightTotal > HEIGHT_CONCAT_PAPER_MAX ||
                        heightUpper - heightLower >
                            heightLower * THRESHOLD_PAIRING_PAPER_HEIGHT_DIFFERENTIAL_RATIO_MAX)
                        continue;
                    LogText(side + ": Check Start");
                    const IMAGEFEATURE& fi = pi.imageFeature;
                    const IMAGEFEATURE& fj = pj.imageFeature;
                    const std::string ids = ToString(i) + "," + ToString(j);
                    auto compare = [&](const char* name, const std::string& idText,
                                       const std::vector<DCT2>& a, const std::vector<DCT2>& b,
                                       const COLORDIST& ca, const COLORDIST& cb, bool reverse, int idA,
                                       int idB, int outer, int inner, double factor) {
                        LogText(std::string("CompareDct2Matrix:") + name + ":" + idText);
                        double& score = mapScore[outer][inner];
                        // A factor of 0.8 favours an arrangement, because scores are normally
                        // negative: -10 becomes -8 and ranks higher.
                        score = CompareDct2Matrix(a, b, ca, cb, reverse, idA, idB) * factor;
                        LogText(std::string("CompareDct2Matrix:") + name + "Score:" + ToString(score));
                    };
                    if (!turned) {
                        if ((fj.cutoff & 1) != 0 && (CHECK_MERGE_PAIR & 1) != 0)
                            compare("LeftImage_RightSide_VS_RightImage_LeftSide", "LeftID-RightID " + ids,
                                    fi.vdct2Right, fj.vdct2Left, fi.edgePixelCountDist.right,
                                    fj.edgePixelCountDist.left, false, i, j, 2 * i, 2 * j,
                                    crop && CROP_CHECK_FRONTPOS % 2 != 0 ? 0.8 : 1.0);
                        if ((fj.cutoff & 2) != 0 && (CHECK_MERGE_PAIR & 2) != 0)
                            compare("LeftImage_RightSide_VS_RightImage_RightSide", "LeftID-RightID " + ids,
                                    fi.vdct2Right, fj.vdct2Right, fi.edgePixelCountDist.right,
                                    fj.edgePixelCountDist.right, true, i, j, 2 * i, 2 * j + 1, 1.0);
                    } else {
                        // Page j is passed first here, so its blocks are read from the start and
                        // those of page i from the end. The keys still put the turned page i
                        // outside.
                        if ((fj.cutoff & 1) != 0 && (CHECK_MERGE_PAIR & 8) != 0)
                            compare("LeftImage_LeftSide_VS_RightImage_LeftSide",
                                    "LeftID-RightID（右⇒左の順に計算） " + ids, fj.vdct2Left, fi.vdct2Left,
                                    fj.edgePixelCountDist.left, fi.edgePixelCountDist.left, true, j, i,
                                    2 * i + 1, 2 * j, 1.0);
                        // Both keys are odd, the whole sheet upside down; FindEdgePairLR turns
                        // such a pair into page j on the left and page i on the right, both
                        // upright.
                        if ((fj.cutoff & 2) != 0 && (CHECK_MERGE_PAIR & 4) != 0)
                            compare("LeftImage_LeftSide_VS_RightImage_RightSide", "LeftID-RightID " + ids,
                                    fi.vdct2Left, fj.vdct2Right, fi.edgePixelCountDist.left,
                                    fj.edgePixelCountDist.right, false, i, j, 2 * i + 1, 2 * j + 1,
                                    crop && CROP_CHECK_FRONTPOS != 0 ? 0.8 : 1.0);
                    }
                    LogText(side + ": Check End");
                }
            }
        }
        FindEdgePairLR(pairs, mapScore);
        for (const IMAGEPAIRINFO& p : *pairs) {
            // This replaces the bits the search reads, so another search over the same pages
            // starts from the joined sides of this one.
            vEachpage[static_cast<size_t>(p.idLeft)].imageFeature.cutoff = IMAGEFEATURE::RIGHT;
            vEachpage[static_cast<size_t>(p.idRight)].imageFeature.cutoff = IMAGEFEATURE::LEFT;
        }
    } catch (...) {
        error.Unify();
    }
}

} // namespace sheetjoin
