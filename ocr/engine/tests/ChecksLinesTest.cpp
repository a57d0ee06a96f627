// Rendered lines read through the segmentation lattice with the full generated dictionary set and
// then checked as a block, as block recognition does: the characters that shape alone cannot tell
// from their twins (small kana, the long vowel mark, the Japanese and full-width stops, letters whose
// small form is their scaled capital) are counted per group before and after the checks, on the
// same readings.
#include "BlockTestUtil.h"
#include "LinesTestUtil.h"

#include "api/ThreadData.h"
#include "checks/Checks.h"
#include "codes/CodeTables.h"
#include "recog/Classify.h"
#include "segment/Cutting.h"
#include "segment/Lattice.h"
#include "segment/SearchPath.h"
#include "segment/eqpitch/EqPitch.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Registration runs during static initialisation, before main starts the tests, and gtest then
// owns the environment; the pointer only gives the call something to initialise.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new linestest::FullSet);

constexpr const char* kTrainingFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kHeldOutFont = "/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf";
constexpr int kLinesPerPage = 10;
constexpr int kPagesEach = 4; // pages of every font and size
constexpr uint32_t kLatinCategories = 0x1380;

enum class Kind { JapaneseRows, JapaneseColumns, LatinRows };
const char* kindName(Kind k) {
    return k == Kind::JapaneseRows      ? "Japanese rows"
           : k == Kind::JapaneseColumns ? "Japanese columns"
                                        : "Latin rows";
}

// The page number n serves twice, as the random seed (n + 1) and as the choice of Japanese lines.
// Latin pages return early, so their givenLines stay empty.
qv::pagegen::PageLayout layoutOf(Kind kind, double pt, const char* font, int n) {
    qv::pagegen::PageLayout layout;
    layout.dpi = 300;
    layout.widthPx = 300 * 827 / 100;
    layout.heightPx = 300 * 1169 / 100 / 2;
    layout.marginInch = 0.3;
    layout.fontPt = pt;
    layout.fontFile = font;
    layout.vertical = kind == Kind::JapaneseColumns;
    layout.shapeVertical = layout.vertical;
    layout.lineCount = kLinesPerPage;
    layout.seed = uint32_t(n + 1);
    if (kind == Kind::LatinRows) {
        layout.script = qv::pagegen::Script::Latin;
        return layout;
    }
    layout.script = qv::pagegen::Script::Cjk;
    static const std::vector<std::string> fitting = [] {
        std::vector<std::string> v;
        for (const std::string& p : blocktest::givenJapaneseLines(100000))
            if (blocktest::decode(p).size() <= 14) v.push_back(p);
        return v;
    }();
    // Page n takes ten lines from n * 10 on and wraps round: with 25 fitting lines, page 2 takes
    // 20 to 24 and then 0 to 4. The test for an empty list also keeps the remainder from dividing
    // by zero.
    for (size_t i = 0; i < kLinesPerPage && !fitting.empty(); ++i)
        layout.givenLines.push_back(fitting[(size_t(n) * kLinesPerPage + i) % fitting.size()]);
    return layout;
}

// The groups of twins and the family a character is read in: twins share a family.
enum Group { kSmallKana, kFullSizeKana, kDashes, kStops, kLetters, kGroups };
const char* const kGroupNames[kGroups] = {"small kana", "their full-size forms", "long vowel, hyphen, one",
                                          "Japanese and full-width stops", "c o s v w x z and capitals"};

// Called with characters of the truth, not of the reading. A result of -1 means no group; such
// characters still count in the totals of Tallies.
int groupOf(char32_t u) {
    static constexpr std::u32string_view kSmall = U"ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ";
    static constexpr std::u32string_view kLarge = U"あいうえおつやゆよわアイウエオツヤユヨワカケ";
    if (kSmall.find(u) != kSmall.npos) return kSmallKana;
    if (kLarge.find(u) != kLarge.npos) return kFullSizeKana;
    if (std::u32string_view(U"ー‐一－-").find(u) != std::u32string_view::npos) return kDashes;
    if (std::u32string_view(U"、。，．").find(u) != std::u32string_view::npos) return kStops;
    if (std::u32string_view(U"cosvwxzCOSVWXZ").find(u) != std::u32string_view::npos) return kLetters;
    return -1;
}

// The Japanese comma and full stop go to different families, so 、 read as its half-width form
// matches, while 、 read as 。 counts as a misreading.
char32_t family(char32_t u) {
    if (u == U'、' || u == U'､') return U',';
    if (u == U'。' || u == U'｡') return U'.';
    return linestest::fold(u);
}

// The positions of the truth aligned with equal families of the reading (an edit-distance trace).
std::vector<std::pair<size_t, size_t>> aligned(const std::u32string& truth, const std::u32string& read) {
    // Cell (i, j) is the cheapest way from the first i characters of the truth to the first j of
    // the reading, kept flat with m + 1 cells a row. Replacing a character within its family costs
    // 0, so a twin does not shift the alignment.
    const size_t n = truth.size(), m = read.size();
    std::vector<size_t> d((n + 1) * (m + 1));
    const auto at = [&](size_t i, size_t j) -> size_t& { return d[i * (m + 1) + j]; };
    for (size_t i = 0; i <= n; ++i)
        at(i, 0) = i;
    for (size_t j = 0; j <= m; ++j)
        at(0, j) = j;
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = 1; j <= m; ++j)
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1,
                                 at(i - 1, j - 1) + (family(truth[i - 1]) == family(read[j - 1]) ? 0 : 1)});
    std::vector<std::pair<size_t, size_t>> pairs;
    // Traced from the end, so the pairs come out in descending order. On a tie the diagonal wins,
    // and a replacement across families takes it without leaving a pair. Truth "ab" against
    // reading "b" gives the pair (1, 0) and stops at j = 0, with "a" unpaired.
    for (size_t i = n, j = m; i > 0 && j > 0;) {
        const bool same = family(truth[i - 1]) == family(read[j - 1]);
        if (at(i, j) == at(i - 1, j - 1) + (same ? 0 : 1)) {
            if (same) pairs.emplace_back(i - 1, j - 1);
            --i, --j;
        } else if (at(i, j) == at(i - 1, j) + 1) {
            --i;
        } else {
            --j;
        }
    }
    return pairs;
}

// Characters in otherFamily are not part of occurrences, so the shares judge only what was read in
// its family. 49 right of 50 gives 98.0; an empty group gives 100 instead of dividing by zero.
struct GroupTally {
    int occurrences = 0, before = 0, after = 0, otherFamily = 0;
    double share(int right) const { return occurrences ? 100.0 * right / occurrences : 100.0; }
};

struct Tallies {
    std::array<GroupTally, kGroups> groups;
    // These three cover every aligned character, in a group or not, so rightBefore can exceed the
    // sum of the groups' before counts.
    int rightBefore = 0, brokenByChecks = 0, mendedByChecks = 0;
    void add(const Tallies& o) {
        for (int g = 0; g < kGroups; ++g) {
            groups[g].occurrences += o.groups[g].occurrences, groups[g].before += o.groups[g].before;
            groups[g].after += o.groups[g].after, groups[g].otherFamily += o.groups[g].otherFamily;
        }
        rightBefore += o.rightBefore, brokenByChecks += o.brokenByChecks, mendedByChecks += o.mendedByChecks;
    }
};

// One line read along the plain cheapest path: its rectangles and ten candidates a character.
bool readLine(const TEXT_LINE& source, const blocktest::BlockPage& page, GlobalData* work, TEXT_LINE* out) {
    // The copied header still points at the page's rectangles, so the list is detached and the
    // rectangles are copied into an array of the line's own; the later steps can then reorder and
    // split them without changing the page.
    TEXT_LINE line = source;
    line.next = nullptr;
    line.rects =
        static_cast<RECT_NODE*>(GR_CALLOC(size_t(std::max<int16_t>(source.count, 1)), sizeof(RECT_NODE)));
    int count = 0;
    for (const RECT_NODE* r = source.rects; r && count < source.count; r = r->next)
        line.rects[count++] = *r;
    line.count = int16_t(count);
    const bool vertical = line.direction == 2;
    sort_rects_kai(line.rects, vertical, line.count, nullptr);
    int16_t size = 0;
    if (vertical)
        std_wdth_block(&line, &size, 0, 0);
    else
        std_height_block(&line, &size, 0, 0);
    const int16_t heights[1] = {size};
    std::vector<uint16_t> counters(size_t(std::max(page.page.width, page.page.height)) + 16);
    const int32_t width = page.imageWidth();
    // From here on a nonzero error skips the remaining engine steps, and control still reaches the
    // one GR_FREE of the working rectangles.
    int32_t error = divide_contact(&line, vertical, 0, heights, 0, page.bits.data(), width, page.page.height,
                                   counters.data());
    if (!error) line.rects = sort_rects(line.rects, vertical, &error);
    if (!error && vertical) {
        std::vector<RECT_NODE> holes(size_t(std::max<int16_t>(line.count, 1)));
        int32_t n = 0;
        // The result goes to a separate buffer with room for line.count rectangles, so n must not
        // exceed that. The copied nodes would keep links that do not fit their new places, hence
        // prev and next are rebuilt from the array order, with null at both ends.
        comple_hole(line.rects, size, &n, holes.data());
        std::copy(holes.begin(), holes.begin() + n, line.rects);
        for (int32_t i = 0; i < n; ++i) {
            line.rects[i].prev = i ? &line.rects[i - 1] : nullptr;
            line.rects[i].next = i + 1 < n ? &line.rects[i + 1] : nullptr;
        }
        line.count = int16_t(n);
    }
    std::vector<SEGINFO> segs(kMaxSegments);
    std::vector<uint32_t> rows;
    SEGINFO* path = nullptr;
    if (!error) {
        // seg_char appends behind the segments seg_char_pre has written, and n ends as their
        // total, which sizes the candidate rows. Both segs and rows are declared outside this
        // block because the path is still walked after it.
        int32_t n = seg_char_pre(segs.data(), line.rects);
        n += seg_char(segs.data() + n, line.rects, vertical, size, size, n, &error, work);
        rows.assign(size_t(n) * kCandidateRowWords, 0);
        if (!error)
            error = get_result_all2(segs.data(), n, rows.data(), &line, 10, page.bits.data(), width, 0, size,
                                    nullptr, nullptr, work);
        if (!error) path = search_path(segs.data(), n, vertical ? 2 : 1, &line, work);
    }
    GR_FREE(line.rects);
    // A failure up to this point leaves *out untouched, so the caller can use the slot again.
    // After the copy, out->rects is the pointer just freed and must be replaced at once.
    if (error || !path) return false;
    *out = line;
    out->next = nullptr;
    int32_t n = 0;
    out->rects = pseg2rects(path, &n, &error);
    out->count = int16_t(n);
    // One row of kLineCandidates words for each node of the path, in path order; the walk below
    // relies on n matching the number of nodes. The caller frees both rects and cands.
    out->cands = static_cast<uint32_t*>(GR_CALLOC(size_t(std::max(n, 1)) * kLineCandidates, 4));
    int32_t i = 0;
    for (const SEGINFO* p = path; p; p = p->next, ++i)
        std::copy(p->row, p->row + kLineCandidates, out->cands + size_t(i) * kLineCandidates);
    return error == 0 && out->cands;
}

std::u32string firstCandidates(const TEXT_LINE& l, blocktest::Cp932& cp932) {
    std::u32string s;
    for (int i = 0; i < l.count; ++i) {
        // The first word of a row is the leading candidate. Codes 0xFFFF and 0xFFFD, and codes
        // without a Unicode value, become U+FFFD instead of being dropped, so position i of the
        // text stays row i of the line.
        const uint16_t c = candCode(l.cands[size_t(i) * kLineCandidates]);
        const char32_t u = c == 0xFFFF || c == 0xFFFD ? 0 : cp932.unicode(l.direction == 2 ? tcd2ycd(c) : c);
        s.push_back(u ? u : U'\uFFFD');
    }
    return s;
}

// The page's lines read, then checked as one block; the tallies of the page.
Tallies readPage(const blocktest::BlockPage& page, GlobalData* work, blocktest::Cp932& cp932) {
    Tallies t;
    // Sized once for all lines and never grown, because the next pointers set below point into
    // this vector.
    std::vector<TEXT_LINE> lines(page.lines.size());
    std::vector<const blocktest::TruthLine*> truths;
    size_t n = 0;
    for (const blocktest::TruthLine& l : page.lines) {
        // When a line fails, n stays where it is and the next line takes the same slot, which
        // keeps lines and truths parallel and the chain without a gap.
        if (!readLine(l.line, page, work, &lines[n])) {
            ADD_FAILURE() << "a line could not be read";
            continue;
        }
        truths.push_back(&l);
        if (n) lines[n - 1].next = &lines[n];
        ++n;
    }
    std::vector<std::u32string> before;
    // The texts must be taken now: the checks work on these same candidate rows, and the later
    // call of firstCandidates sees their result.
    for (size_t i = 0; i < n; ++i)
        before.push_back(firstCandidates(lines[i], cp932));
    // One work object serves all pages, so both fields are cleared to keep a value from the page
    // before out of this block.
    work->prevCode = work->prevCodeCopy = 0;
    if (n) {
        EXPECT_EQ(glyphread::checks::checkBlock(lines.data(), int32_t(n), page.page.height, page.bits.data(),
                                                page.imageWidth(), work),
                  0);
    }
    for (size_t i = 0; i < n; ++i) {
        const std::u32string& truth = truths[i]->text;
        const std::u32string after = firstCandidates(lines[i], cp932);
        if (std::getenv("CHECKS_LINES_DUMP") && before[i] != after)
            std::printf("  truth %s\n  read  %s\n  check %s\n", linestest::utf8(truth).c_str(),
                        linestest::utf8(before[i]).c_str(), linestest::utf8(after).c_str());
        std::vector<bool> seen(truth.size());
        // The alignment is made once, on the reading before the checks, and its positions index
        // both texts, so the checks must keep the number of characters. Truth つ read as っ and then
        // changed to つ adds to mendedByChecks and to the group's after, but not to its before.
        for (auto [ti, ri] : aligned(truth, before[i])) {
            seen[ti] = true;
            const bool rightBefore = before[i][ri] == truth[ti], rightAfter = after[ri] == truth[ti];
            t.rightBefore += rightBefore;
            t.brokenByChecks += rightBefore && !rightAfter;
            t.mendedByChecks += !rightBefore && rightAfter;
            if (const int g = groupOf(truth[ti]); g >= 0) {
                ++t.groups[g].occurrences;
                t.groups[g].before += rightBefore;
                t.groups[g].after += rightAfter;
            }
        }
        // Characters of the truth left without a pair were dropped or read in another family.
        for (size_t ti = 0; ti < truth.size(); ++ti)
            if (const int g = groupOf(truth[ti]); g >= 0 && !seen[ti]) ++t.groups[g].otherFamily;
        GR_FREE(lines[i].rects);
        GR_FREE(lines[i].cands);
    }
    return t;
}

TEST(ChecksLines, TwinsAreToldApartOnRenderedLines) {
    if (!linestest::FullSet::ready)
        GTEST_SKIP() << "the full dictionary set (GLYPHREAD_FULL_DIC) is not there";
    blocktest::Cp932 cp932;
    ASSERT_TRUE(cp932.ok());
    GlobalData* work = InitGlobalData();
    ASSERT_NE(work, nullptr);
    // Kept so that the Japanese pages, and the end of the test, get back the mask that the Latin
    // pages replace.
    const uint32_t allCategories = work->thread->categoryMask;
    Tallies overall;
    int pageNumber = 0;
    for (Kind kind : {Kind::JapaneseRows, Kind::JapaneseColumns, Kind::LatinRows}) {
        Tallies ofKind;
        for (const char* font : {kTrainingFont, kHeldOutFont})
            for (double pt : {9.0, 10.5, 14.0}) {
                for (int k = 0; k < kPagesEach; ++k) {
                    SCOPED_TRACE(std::string(kindName(kind)) + " " + std::to_string(pt) + " pt " + font);
                    work->thread->categoryMask = kind == Kind::LatinRows ? kLatinCategories : allCategories;
                    std::string error;
                    // The page number runs on through all kinds: Japanese rows use 0 to 23,
                    // columns 24 to 47 and Latin rows 48 to 71, so every page has its own seed.
                    auto page = blocktest::renderBlock(layoutOf(kind, pt, font, pageNumber++), cp932, &error);
                    ASSERT_TRUE(page) << error;
                    ofKind.add(readPage(*page, work, cp932));
                }
            }
        for (int g = 0; g < kGroups; ++g) {
            const GroupTally& c = ofKind.groups[g];
            if (c.occurrences + c.otherFamily == 0) continue;
            std::printf("%-16s %-30s %4d read in their family (%3d not): right %5.1f %% before, %5.1f %% "
                        "after the checks\n",
                        kindName(kind), kGroupNames[g], c.occurrences, c.otherFamily, c.share(c.before),
                        c.share(c.after));
        }
        std::printf("%-16s %d characters right before the checks, %d of them wrong after, %d mended\n",
                    kindName(kind), ofKind.rightBefore, ofKind.brokenByChecks, ofKind.mendedByChecks);
        for (int g = 0; g < kGroups; ++g) {
            const GroupTally& c = ofKind.groups[g];
            // Even from 20 occurrences on the limit is strict: up to 49 a single wrong character
            // fails (48 of 49 is 97.96), and 50 is the first count that allows one (98.0).
            if (c.occurrences < 20) continue;
            // In a column of 35 pixels at 9 pt a full-size ア lies four pixels in, 0.1143 of the
            // column against ア's share of 0.114; a つ of 0.857 of the width is small by its width.
            EXPECT_GE(c.share(c.after), 98.0) << kindName(kind) << ", " << kGroupNames[g];
        }
        overall.add(ofKind);
    }
    for (int g = 0; g < kGroups; ++g) {
        const GroupTally& c = overall.groups[g];
        std::printf(
            "all lines        %-30s %4d read in their family (%3d not): right %5.1f %% before, %5.1f %% "
            "after the checks\n",
            kGroupNames[g], c.occurrences, c.otherFamily, c.share(c.before), c.share(c.after));
    }
    std::printf("all lines        %d characters right before the checks, %d of them wrong after, %d mended\n",
                overall.rightBefore, overall.brokenByChecks, overall.mendedByChecks);
    // Judged over all kinds together: 10,000 characters right before the checks allow 20 to be
    // wrong after them.
    EXPECT_LE(overall.brokenByChecks, overall.rightBefore * 0.002);
    work->thread->categoryMask = allCategories;
    EndGlobalData(work);
}

} // namespace
