// The direction identification over the text lines of a page.
#include "Identify.h"

#include "ZarnLog.h"

#include <ctime>
#include <new>

namespace zarn {

// Turns the scorer's verdicts on the cut-out lines into one page direction by voting in passes.
// IdentifyDirection wraps the lines in a Run and hands it a Pass to collect votes; Run::Score asks
// the LineScorer about each usable line, adds the answers through voteByConfidence and feeds the
// script counts of the shared Identification. The vote sums, the effective lines and the number of
// lines then choose at most one follow-up route, whose Pass replaces the first answer. Language
// scores are not replaced: they grow over the passes, so a line scored again can count again.
const char* const CATEGORY[kCategoryCount] = {
    "Arabic0",      "Arabic180",   "CJ0",           "CJ90",       "CJ180",    "CJ270",    "Cyril0",
    "Cyril180",     "Korean0",     "Korean180",     "Latin0",     "Latin180", "THAI0",    "THAI180",
    "Dotbold0",     "Dotbold180",  "Digital0",      "Digital180", "Upper0",   "Upper180", "Dotmatrix0",
    "Dotmatrix180", "DotmatrixW0", "DotmatrixW180", "Background"};

// Indexed like CATEGORY, so both tables must change together. The angle in a name is not the
// index: entry 3, CJ90, gives 3 and entry 5, CJ270, gives 1.
const int32_t kCategoryDirection[kCategoryCount] = {0, 2, 0, 3, 2, 1, 0, 2, 0, 2, 0, 2, 0,
                                                    2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, -1};

int32_t HalfTurnCategory(int32_t category) {
    if (category < 0 || category >= kCategoryCount) return -1;
    if (category == kBackgroundCategory) return category;
    // The four CJ entries form a ring of quarter turns, so a half turn is two steps: 3 gives 2 + 3
    // % 4 = 5, and 5 gives 2 + 5 % 4 = 3.
    if (category >= 2 && category <= 5) return 2 + (category - 2 + 2) % 4;
    // Outside the CJ block a script takes an even index and the odd one after it, so flipping the
    // lowest bit swaps the two: 10 becomes 11 and back. A new script has to keep this pairing.
    return category ^ 1;
}

namespace {

constexpr const char* kName = "DetectOrientation3::orient_identify_cnn";
constexpr int kInfo = 64;
constexpr int kError = 1;
constexpr const char* kHeader =
    "%s text_line_No, PosX, PosY, width, height, CNN Func, category, direction, confidence:";
constexpr const char* kReverseHeader =
    "%s text_line_No, PosX, PosY, width, height, CNN Func,  category, direction, confidence:";
constexpr const char* kRow = "%s %d          ,%d   ,%d   ,%d   ,%d   ,%s   ,%s   ,%d   ,%lf   ";
constexpr const char* kLineNoDirection = "%s %d          ,%d   ,%d   ,%d   ,%d   ,%s   ,%s   ,-   ,%lf   ";
constexpr const char* kResultNoDirection = "%s %d          ,%d   ,%d   ,%d   ,%d   ,%s   ,%s   ,-    ,%lf   ";

const char* CategoryName(int32_t category) {
    return category >= 0 && category < kCategoryCount ? CATEGORY[category] : "";
}

// The votes of a pass. Slots 0 to 3 belong to the directions; voteByConfidence rejects other
// values, so slot 4 stays zero. best and second are running sums for bestDir and secondDir, kept
// apart from the entries of sum.
struct Pass {
    int32_t count[5] = {};
    double sum[5] = {};
    double best = 0, second = 0;
    int32_t bestDir = -1, secondDir = 0;
    int32_t effective = 0;

    Pass(int32_t startBest, int32_t startSecond) : bestDir(startBest), secondDir(startSecond) {}
    // A direction of -1 reads as zero, so the decision rules can use bestDir and secondDir without
    // testing them first.
    int32_t Count(int32_t d) const { return d < 0 ? 0 : count[d]; }
    double Sum(int32_t d) const { return d < 0 ? 0.0 : sum[d]; }
    // Tests best rather than bestDir, because a pass may start with bestDir at 0 before a vote is
    // cast.
    int32_t Direction() const { return best == 0 ? -1 : bestDir; }
    void Report(Identification& r) const {
        r.effectiveLines = effective;
        r.direction = Direction();
        for (int k = 0; k < 5; ++k)
            r.confidence[k] = static_cast<float>(sum[k]);
    }
};

void LogRow(const char* format, int i, const TEXTLINE& line, int32_t scale, ScorerKind kind,
            const LineResult& r) {
    // The pointer selects the argument list: kRow alone has a field for the direction, so a
    // mismatch of format and list would misalign the variadic arguments. Scaling turns
    // working-image positions into page pixels.
    if (format == kRow)
        ZarnLog(kInfo, kRow, kName, i + 1, static_cast<int>(line.box.left * scale),
                static_cast<int>(line.box.top * scale), line.width * scale, line.height * scale,
                ScorerName(kind), CategoryName(r.category), r.direction * 90,
                static_cast<double>(r.confidence));
    else
        ZarnLog(kInfo, format, kName, i + 1, static_cast<int>(line.box.left * scale),
                static_cast<int>(line.box.top * scale), line.width * scale, line.height * scale,
                ScorerName(kind), CategoryName(r.category), static_cast<double>(r.confidence));
}

struct Run {
    LineScorer& scorer;
    int32_t pageWidth;
    const TEXTLINE* lines;
    TEXT_IMAGE* const* images;
    int32_t n;
    int32_t scale;
    Identification& result;

    // Scores every usable line with `kind` into `pass`; 0 or the failing scorer's code.
    int Score(ScorerKind kind, Pass& pass, bool firstPass, bool reverse, int32_t thick = 0,
              const char* perLine = nullptr) {
        const int results = ScorerResultCount(kind);
        const bool complex =
            kind == ScorerKind::CombineComplex || kind == ScorerKind::CombineComplexNoValidate;
        for (int i = 0; i < n; ++i) {
            const TEXT_IMAGE* image = images[i];
            // Rejected lines cast no vote, yet they still count in n and so influence the route
            // IdentifyDirection takes.
            if (!image || image->similarity == 0) continue;
            if (complex) result.complexUsed = 1;
            if (perLine) ZarnLog(kInfo, perLine, kName);
            LineScore s{};
            const int status = scorer.Score(kind, lines[i], *image, thick, s);
            if (status != 0) {
                if (reverse)
                    ZarnLog(kError, "invalid input of texture direction");
                else
                    ZarnLog(kError, "%s invalid input of texture direction", kName);
                // Votes gathered so far stay unreported in the Pass, while language scores already
                // added remain in the result.
                return status;
            }
            if (results == 1) {
                LineResult& r = s.results[0];
                if (r.direction < 0 || r.direction > 3) {
                    LogRow(kLineNoDirection, i, lines[i], scale, kind, r);
                    continue;
                }
                // May double r.confidence in place, so the row logged next shows the value that
                // was voted.
                voteByConfidence(pass.count, pass.sum, pass.bestDir, pass.best, pass.secondDir, pass.second,
                                 r.direction, r.confidence, s.strong);
                LogRow(kRow, i, lines[i], scale, kind, r);
                add_language_score(result.languageScore, &r.category, pageWidth, lines[i], scale, 0, 0);
                pass.effective += s.effective;
                continue;
            }
            bool any = false;
            for (int k = 0; k < results; ++k)
                any = any || (s.results[k].direction >= 0 && s.results[k].direction <= 3);
            // One usable result is enough for the line to count; with none it adds no vote, no
            // language score and no effective lines.
            if (!any) {
                LogRow(firstPass ? kResultNoDirection : kLineNoDirection, i, lines[i], scale, kind,
                       s.results[0]);
                continue;
            }
            pass.effective += s.effective;
            int32_t categories[6];
            for (int k = 0; k < results; ++k) {
                LineResult& r = s.results[k];
                // Stored before the direction test, so a result without a direction casts no vote
                // but still gives its category to the language score.
                categories[k] = r.category;
                if (r.direction < 0 || r.direction > 3) {
                    LogRow(kResultNoDirection, i, lines[i], scale, kind, r);
                    continue;
                }
                voteByConfidence(pass.count, pass.sum, pass.bestDir, pass.best, pass.secondDir, pass.second,
                                 r.direction, r.confidence, 1);
                LogRow(kRow, i, lines[i], scale, kind, r);
            }
            add_language_score(result.languageScore, categories, pageWidth, lines[i], scale, results - 1, 0);
        }
        return 0;
    }
};

void Heading(const char* text, const char* header = kHeader) {
    ZarnLog(kInfo, text, kName);
    ZarnLog(kInfo, header, kName);
}

} // namespace

const char* ScorerName(ScorerKind kind) {
    switch (kind) {
    case ScorerKind::Baseline:
        return "BaselineScore_cnn";
    case ScorerKind::BaselineNoValidate:
        return "BaselineScore_cnn_novalidate";
    case ScorerKind::CombineComplex:
        return "BaselineScore_cnn_combine_complex";
    case ScorerKind::CombineComplexNoValidate:
        return "BaselineScore_cnn_combine_complex_novalidate";
    case ScorerKind::ThreePatchComplex:
        return "BaselineScore_cnn_3patch_complex";
    case ScorerKind::CombineV1:
        return "BaselineScore_cnn_combine_v1";
    case ScorerKind::CombineComplexReverse:
        return "BaselineScore_cnn_combine_complex_reverse";
    }
    return "";
}

int ScorerResultCount(ScorerKind kind) {
    switch (kind) {
    case ScorerKind::Baseline:
    case ScorerKind::BaselineNoValidate:
        return 1;
    case ScorerKind::CombineV1:
        return 2;
    case ScorerKind::ThreePatchComplex:
        return 3;
    // Six is also the size of LineScore::results and of the categories buffer in Run::Score; a
    // larger count needs both enlarged.
    default:
        return 6;
    }
}

void voteByConfidence(int32_t count[5], double sum[5], int32_t& bestDir, double& best, int32_t& secondDir,
                      double& second, int32_t direction, float& confidence, int32_t strong) {
    if (direction < 0 || direction > 3) return;
    if (strong == 1 && confidence > 1.0f) confidence *= 2.0f;
    count[direction] += 1;
    sum[direction] += static_cast<double>(confidence);
    if (sum[direction] > best) {
        if (bestDir != direction) {
            secondDir = bestDir;
            second = best;
        }
        best = sum[direction];
        bestDir = direction;
    } else if (sum[direction] > second) {
        secondDir = direction;
        second = sum[direction];
    }
}

void add_language_score(int32_t languageScore[kCategoryCount], const int32_t* categories, int32_t pageWidth,
                        TEXTLINE line, int32_t scale, int32_t last, int32_t) {
    if (last < 0) return;
    // A line starting in the left third of the page weighs more: with scale 4 and a page 3000
    // wide, left 200 is 800, below 1000, and gives 4.
    const int32_t weight = line.box.left * scale < pageWidth / 3 ? 4 : 3;
    for (int32_t i = 0; i <= last; ++i) {
        const int32_t c = categories[i];
        if (c < 0 || c >= kCategoryCount) continue;
        // The mask 0x33C has bits 2 to 5, 8 and 9 set, the CJ and Korean entries; other categories
        // count 1 whatever the position.
        languageScore[c] += (c >= 0 && c <= 9 && ((0x33C >> c) & 1)) ? weight : 1;
    }
}

int IdentifyDirection(LineScorer& scorer, int32_t pageWidth, const TEXTLINE* lines,
                      TEXT_IMAGE* const* lineImages, int32_t lineCount, int32_t scale, int32_t maxLines,
                      Identification& result) {
    try {
        result.startClock = static_cast<uint64_t>(std::clock());
        const int32_t n = lineCount < maxLines ? lineCount : maxLines;
        if (n < 0) {
            result.effectiveLines = 0;
            return 0;
        }
        const int32_t M = maxLines;
        Run run{scorer, pageWidth, lines, lineImages, n, scale, result};
        Heading("%s text lines info:");

        // First pass, and the same lines again without validation when none was effective.
        Pass first(-1, 0);
        // Many lines get one result each, few lines get six each. With maxLines 20 the switch is
        // at 10 lines.
        const bool many = n >= M / 2;
        if (int s = run.Score(many ? ScorerKind::Baseline : ScorerKind::CombineComplex, first, true, false, 0,
                              many ? nullptr : "%s 3 patch with 2 engine:"))
            return s;
        result.effectiveLines = first.effective;
        // The second scoring goes into the same Pass, so votes cast by the first one remain in its
        // counts and sums.
        if (first.effective == 0 && n > M / 4) {
            Heading("%s No effective lines , re-recognize, text lines info:");
            first.effective = 0;
            if (int s =
                    run.Score(many ? ScorerKind::BaselineNoValidate : ScorerKind::CombineComplexNoValidate,
                              first, false, false, 0, many ? nullptr : "%s recongize 3 patch with 2 engine:"))
                return s;
            result.effectiveLines = first.effective;
            // Brings the sums of the two scorings down to an average per vote. best is left alone,
            // so Direction() still follows the running sums.
            for (int k = 0; k < 5; ++k)
                if (first.sum[k] != 0 && first.count[k] != 0) first.sum[k] /= first.count[k];
        }

        // Decision on the first pass.
        const int32_t e = first.effective;
        const int32_t bd = first.bestDir, sd = first.secondDir;
        result.direction = first.Direction();
        for (int k = 0; k < 5; ++k)
            result.confidence[k] = static_cast<float>(first.sum[k]);
        // Flags a near tie: with two effective lines, one vote each and sums of 1.0 and 0.9, 1.25
        // * 0.9 = 1.125 exceeds 1.0. The flag survives a later pass that settles the direction.
        if ((e == 0 || e == 2) && bd != -1 && first.Count(sd) == first.Count(bd) &&
            first.Count(sd) + first.Count(bd) == e && 1.25 * first.Sum(sd) > first.Sum(bd))
            result.ambiguous = 1;
        bool retry = (e == 2 && first.Count(bd) == 1 && first.Count(sd) == 1 && first.Sum(sd) < 2.0) ||
                     (e == 3 && first.Count(sd) == 2 && 1.25 * first.Sum(sd) > first.Sum(bd)) ||
                     (e == 3 && first.Count(sd) == 1 && first.Sum(sd) >= 0.9 && first.Sum(bd) < 2.5);
        // On a well-filled page the runner-up must be clearly beaten. Sums of 5.0 and 1.5 with 10
        // and 4 votes still retry: 3.5 * 1.5 = 5.25 exceeds 5.0, and 4 reaches (2 * 10) / 5.
        if (!retry && n > (3 * M) / 4 && bd != -1 && first.Sum(bd) != 0)
            retry = 1.25 * first.Sum(sd) > first.Sum(bd) || ((e < 4 || 3.5 * first.Sum(sd) > first.Sum(bd)) &&
                                                             first.Count(sd) >= (2 * first.Count(bd)) / 5);
        const bool weak =
            (e == 0 && n >= (3 * M) / 4) || (e == 1 && n > M / 2 && n < (3 * M) / 4 && first.Sum(bd) < 1.0);

        // Tested before weak, so a page that meets both conditions takes the three-patch route.
        if (retry) {
            const int32_t thick = scorer.CheckHeight(lines, n, scale);
            Heading("%s re-recognize, text lines info:");
            Pass again(0, 0);
            if (int s = run.Score(ScorerKind::ThreePatchComplex, again, false, false, thick,
                                  "re-recongnize with 3 patch:"))
                return s;
            again.Report(result);
            return 0;
        }
        if (weak) {
            Heading("%s re_recognize_with2engine, text lines info:");
            Pass again(-1, 0);
            if (int s = run.Score(ScorerKind::CombineV1, again, false, false)) return s;
            again.Report(result);
            return 0;
        }
        // With maxLines 20 this takes 10 to 14 lines without an effective one; from 15 on, weak
        // has already handled them.
        if (e == 0 && n >= M / 2 && n < (3 * M) / 4) {
            Heading("%s re_recognize_reverse, text lines info:", kReverseHeader);
            Pass reverse(0, 0);
            if (int s = run.Score(ScorerKind::CombineComplexReverse, reverse, false, true, 0,
                                  "%s re-recognize 3 patch with 2 engine:"))
                return s;
            result.effectiveLines = reverse.effective;
            Pass last(-1, 0);
            Pass* decided = &reverse;
            if (reverse.effective == 0) {
                Heading("%s No effective lines after re_recognize_reverse, re_recognize, text lines info:");
                if (int s = run.Score(ScorerKind::CombineV1, last, false, false, 0, "%s with 2 engine:"))
                    return s;
                result.effectiveLines = last.effective;
                decided = &last;
            }
            const int32_t keep = result.effectiveLines;
            decided->Report(result);
            result.effectiveLines = keep;
            // A nonzero sum for secondDir withdraws the answer on this route: direction and
            // confidences are cleared, while effectiveLines keeps its value.
            if (decided->secondDir != -1 && decided->sum[decided->secondDir] != 0) {
                result.direction = -1;
                for (float& c : result.confidence)
                    c = 0;
            }
            return 0;
        }
        return 0;
    } catch (const std::bad_alloc&) {
        // Allocation failures thrown inside a scorer arrive here too, since Run::Score does not
        // catch them.
        ZarnLog(kError, "%s bad memory allocation", kName);
        return 65535;
    }
}

} // namespace zarn
