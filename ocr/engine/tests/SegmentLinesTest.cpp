// Whole text lines read through the segmentation lattice with the full generated dictionary set:
// rendered Japanese rows and columns and proportional Latin rows are cut at projection minima,
// sorted, completed, segmented, classified and read along the cheapest path, with the block's size
// tables and each line's tallest rectangle as block recognition takes them; rows are read a second
// time after the separation of touching letters and digits under poor path characters, as block
// recognition does when asked. The figures are printed beside those of single pieces alone (no
// merged hypotheses).
#include "BlockTestUtil.h"
#include "LinesTestUtil.h"
#include "TouchingRow.h"
#include "api/Engine.h"
#include "api/ThreadData.h"
#include "block/Block.h"
#include "checks/Baseline.h"
#include "codes/CodeTables.h"
#include "glyphread/VumoOcr.h"
#include "recog/Classify.h"
#include "segment/Cutting.h"
#include "segment/Lattice.h"
#include "segment/SearchPath.h"
#include "segment/TouchSplit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new linestest::FullSet);
using linestest::editDistance;
using linestest::folded;
using linestest::FullSet;

// A private copy of a line, so that it can be read more than once.
struct LineCopy {
    TEXT_LINE line;
    explicit LineCopy(const TEXT_LINE& l) : line(l) {
        line.rects =
            static_cast<RECT_NODE*>(GR_CALLOC(size_t(std::max<int16_t>(l.count, 1)), sizeof(RECT_NODE)));
        int i = 0;
        for (const RECT_NODE* r = l.rects; r && i < l.count; r = r->next)
            line.rects[i++] = *r;
        line.count = int16_t(i);
        sort_rects_kai(line.rects, l.direction == 2, line.count, nullptr);
    }
    ~LineCopy() { GR_FREE(line.rects); }
};

struct Reading {
    std::vector<uint16_t> codes;     // first candidates along the path
    std::vector<uint16_t> separated; // the same after separating touching letters and digits (rows)
    int32_t error = 0;
};

// The line's lattice: segments (with rows) of the line's rectangles as they are now.
struct LineLattice {
    std::vector<SEGINFO> segs = std::vector<SEGINFO>(kMaxSegments);
    std::vector<uint32_t> rows;
    int32_t count = 0;
    SEGINFO* path = nullptr;
};

// The sizes block recognition reads a line with: the heights- and widths-table entries of the line's
// group, measured over the page's lines as one block (none when the tables cannot be made).
struct GroupSizes {
    int16_t height = 0, width = 0;
};

std::vector<GroupSizes> blockSizes(const blocktest::BlockPage& page) {
    std::vector<TEXT_LINE> chain;
    for (const blocktest::TruthLine& l : page.lines)
        chain.push_back(l.line);
    for (size_t i = 0; i < chain.size(); ++i)
        chain[i].next = i + 1 < chain.size() ? &chain[i + 1] : nullptr;
    std::vector<GroupSizes> sizes(chain.size());
    if (chain.empty()) return sizes;
    uint16_t *widths = nullptr, *heights = nullptr, *groups = nullptr;
    if (calc_block_freq(chain.data(), chain[0].direction == 2, &widths, &heights, &groups)) return {};
    for (size_t i = 0; i < chain.size(); ++i) {
        const uint16_t g = groups[2 * i + 1];
        sizes[i] = {int16_t(heights[g]), int16_t(widths[g])};
    }
    free_block_freq(heights, widths, groups);
    return sizes;
}

// Hole completion, segments, classification (plain, or after a re-separation with the earlier
// path's results) and the path, with the sizes block recognition takes: holes are completed with the
// group's height entry, and runs are bounded and segments classified with the line's tallest
// rectangle (for a column, the character size made of it, the line's width and the group's width
// entry). maxHeight receives the tallest rectangle; a re-separated row keeps that of its first
// lattice.
int32_t buildLattice(TEXT_LINE& line, const blocktest::BlockPage& page, bool merged, GroupSizes group,
                     LineLattice& lattice, GlobalData* work, const SEGINFO* earlier = nullptr,
                     int32_t* maxHeight = nullptr) {
    const bool vertical = line.direction == 2;
    int32_t error = 0;
    line.rects = sort_rects(line.rects, vertical, &error);
    if (error) return error;
    if (vertical) {
        std::vector<RECT_NODE> out(size_t(std::max<int16_t>(line.count, 1)));
        int32_t n = 0;
        comple_hole(line.rects, group.height, &n, out.data());
        std::copy(out.begin(), out.begin() + n, line.rects);
        for (int32_t i = 0; i < n; ++i) {
            line.rects[i].prev = i ? &line.rects[i - 1] : nullptr;
            line.rects[i].next = i + 1 < n ? &line.rects[i + 1] : nullptr;
        }
        line.count = int16_t(n);
    }
    const int32_t maxH = earlier && maxHeight ? *maxHeight : calc_max_height(&line);
    if (maxHeight) *maxHeight = maxH;
    const int32_t charSize = vertical ? vertical_char_size(line.right - line.left, group.width, maxH) : maxH;
    const int32_t size = vertical ? charSize : maxH;
    int32_t n = seg_char_pre(lattice.segs.data(), line.rects);
    if (merged) n += seg_char(lattice.segs.data() + n, line.rects, vertical, charSize, maxH, n, &error, work);
    if (error) return error;
    lattice.count = n;
    lattice.rows.assign(size_t(n) * kCandidateRowWords, 0);
    const int32_t width = page.imageWidth();
    if (earlier) {
        // Hypotheses whose edges the earlier lattice had keep its results.
        for (int32_t i = 0; i < n; ++i) {
            SEGINFO& s = lattice.segs[size_t(i)];
            s.status = kSegUnclassified;
            for (const SEGINFO* e = earlier; e; e = e->next)
                if (e->left == s.left && e->right == s.right) s.status = kSegOnFirstPath;
        }
        error = get_result_all2_saibunri(lattice.segs.data(), n, lattice.rows.data(), &line, 10,
                                         page.bits.data(), width, 0, size, earlier, nullptr, nullptr, work);
    } else {
        error = get_result_all2(lattice.segs.data(), n, lattice.rows.data(), &line, 10, page.bits.data(),
                                width, 0, size, nullptr, nullptr, work);
    }
    if (error) return error;
    lattice.path = search_path(lattice.segs.data(), n, vertical ? 2 : 1, &line, work);
    return 0;
}

std::vector<uint16_t> pathCodes(const SEGINFO* path) {
    std::vector<uint16_t> codes;
    for (const SEGINFO* s = path; s; s = s->next)
        codes.push_back(candCode(s->row[0]));
    return codes;
}

// The line read along its first path and, for a row, again after the separation of touching
// letters and digits under the poor characters of that path (the codes of the first path when
// nothing was separated).
Reading readLine(const TEXT_LINE& source, const blocktest::BlockPage& page, GroupSizes group, bool merged,
                 GlobalData* work) {
    Reading r;
    LineCopy copy(source);
    TEXT_LINE& line = copy.line;
    const bool vertical = line.direction == 2;
    const int16_t heights[1] = {group.height};
    // The components before and the rectangles after the division of touching characters.
    std::vector<SEGINFO> before(size_t(std::max<int16_t>(line.count, 1)));
    rects2seg(line.rects, before.data(), line.count);
    const int32_t beforeCount = line.count;
    std::vector<uint16_t> counters(size_t(std::max(page.page.width, page.page.height)) + 16);
    if (divide_contact(&line, vertical, 0, heights, 0, page.bits.data(), page.imageWidth(), page.page.height,
                       counters.data())) {
        r.error = 1;
        return r;
    }
    std::vector<SEGINFO> after(size_t(std::max<int16_t>(line.count, 1)));
    rects2seg(line.rects, after.data(), line.count);
    const int32_t afterCount = line.count;
    LineLattice lattice;
    int32_t maxH = 0;
    if ((r.error = buildLattice(line, page, merged, group, lattice, work, nullptr, &maxH))) return r;
    r.codes = r.separated = pathCodes(lattice.path);
    if (vertical || !merged) return r;
    int32_t error = 0;
    const int32_t cut =
        divide_contact_alph(&line, lattice.path, before.data(), after.data(), page.bits.data(),
                            page.imageWidth(), beforeCount, afterCount, group.height, &error);
    if (cut < 0) {
        r.error = error ? error : 1;
        return r;
    }
    if (cut == 0) return r;
    LineLattice second;
    if ((r.error = buildLattice(line, page, merged, group, second, work, lattice.path, &maxH))) return r;
    r.separated = pathCodes(second.path);
    return r;
}

struct Tally {
    int lines = 0, countRight = 0;
    size_t errors = 0, chars = 0;
    void add(const std::u32string& truth, const std::u32string& read) {
        ++lines;
        countRight += truth.size() == read.size();
        errors += editDistance(folded(truth), folded(read));
        chars += truth.size();
    }
    double countShare() const { return lines ? 100.0 * countRight / lines : 0; }
    double cer() const { return chars ? 100.0 * double(errors) / double(chars) : 0; }
};

enum class Kind { JapaneseRows, JapaneseColumns, LatinRows };
const char* kindName(Kind k) {
    return k == Kind::JapaneseRows      ? "Japanese rows"
           : k == Kind::JapaneseColumns ? "Japanese columns"
                                        : "Latin rows";
}

constexpr const char* kTrainingFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kHeldOutFont = "/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf";

constexpr int kLinesPerPage = 10;

// Pages differ in their lines: page n sets the phrases from n x kLinesPerPage on.
qv::pagegen::PageLayout layoutOf(Kind kind, double pt, int dpi, const char* font, int n) {
    qv::pagegen::PageLayout layout;
    layout.dpi = dpi;
    layout.widthPx = dpi * 827 / 100;
    layout.heightPx = dpi * 1169 / 100 / 2;
    layout.marginInch = 0.3;
    layout.fontPt = pt;
    layout.fontFile = font;
    layout.vertical = kind == Kind::JapaneseColumns;
    layout.shapeVertical = layout.vertical; // vertical glyph forms, as columns are set
    layout.lineCount = kLinesPerPage;
    layout.seed = uint32_t(n + 1);
    if (kind == Kind::LatinRows) {
        layout.script = qv::pagegen::Script::Latin;
    } else {
        layout.script = qv::pagegen::Script::Cjk;
        // Phrases short enough for a column of the half page.
        static const std::vector<std::string> fitting = [] {
            std::vector<std::string> v;
            for (const std::string& p : blocktest::givenJapaneseLines(100000))
                if (blocktest::decode(p).size() <= 14) v.push_back(p);
            return v;
        }();
        for (size_t i = 0; i < kLinesPerPage && !fitting.empty(); ++i)
            layout.givenLines.push_back(fitting[(size_t(n) * kLinesPerPage + i) % fitting.size()]);
    }
    return layout;
}

std::string utf8(const std::u32string& u) {
    std::string o;
    for (char32_t c : u) {
        if (c < 0x80)
            o += char(c);
        else if (c < 0x800)
            o += char(0xC0 | c >> 6), o += char(0x80 | (c & 0x3F));
        else
            o += char(0xE0 | c >> 12), o += char(0x80 | (c >> 6 & 0x3F)), o += char(0x80 | (c & 0x3F));
    }
    return o;
}

TEST(SegmentLines, LinesReadThroughTheLattice) {
    if (!FullSet::ready) GTEST_SKIP() << "the full dictionary set (GLYPHREAD_FULL_DIC) is not there";
    blocktest::Cp932 cp932;
    ASSERT_TRUE(cp932.ok());
    GlobalData* work = InitGlobalData();
    ASSERT_NE(work, nullptr);
    struct Goal {
        Tally merged, separated, single;
    };
    std::map<std::pair<int, bool>, Goal> goals; // (kind, held out) from 10.5 pt up
    int pageNumber = 0;
    const uint32_t allCategories = work->thread->categoryMask;
    // The parameter's default expects larger distances than this matcher's (see the touching-letter
    // test below): 400 makes the threshold 600 on the Shift-JIS code page, above a clean letter and
    // below two letters read as one.
    vumo_ocr_set_engine_param("DivTouchDistanceTh", "400");
    const auto text = [&](const std::vector<uint16_t>& codes) {
        std::u32string read;
        for (uint16_t c : codes)
            read.push_back(cp932.unicode(tcd2ycd(c)));
        return read;
    };
    for (Kind kind : {Kind::JapaneseRows, Kind::JapaneseColumns, Kind::LatinRows})
        for (const char* font : {kTrainingFont, kHeldOutFont})
            for (double pt : {9.0, 10.5, 14.0})
                for (int dpi : {300, 400}) {
                    // Latin rows are read as a request for alphanumerics asks: half-width digits,
                    // letters and symbols.
                    work->thread->categoryMask = kind == Kind::LatinRows ? 0x1380u : allCategories;
                    SCOPED_TRACE(std::string(kindName(kind)) + " " + std::to_string(pt) + " pt " +
                                 std::to_string(dpi) + " dpi " + font);
                    std::string error;
                    auto page =
                        blocktest::renderBlock(layoutOf(kind, pt, dpi, font, pageNumber++), cp932, &error);
                    ASSERT_TRUE(page) << error;
                    EXPECT_GE(page->lines.size(), size_t(kLinesPerPage - 1));
                    Tally merged, separated, single;
                    const std::vector<GroupSizes> sizes = blockSizes(*page);
                    ASSERT_EQ(sizes.size(), page->lines.size());
                    for (size_t i = 0; i < page->lines.size(); ++i) {
                        const blocktest::TruthLine& l = page->lines[i];
                        const Reading r = readLine(l.line, *page, sizes[i], true, work);
                        ASSERT_EQ(r.error, 0);
                        merged.add(l.text, text(r.codes));
                        separated.add(l.text, text(r.separated));
                        const Reading one = readLine(l.line, *page, sizes[i], false, work);
                        ASSERT_EQ(one.error, 0);
                        single.add(l.text, text(one.codes));
                        if (std::getenv("SEGMENT_LINES_DUMP") && folded(text(r.separated)) != folded(l.text))
                            std::printf("  truth %s\n  read  %s\n  again %s\n", utf8(l.text).c_str(),
                                        utf8(text(r.codes)).c_str(), utf8(text(r.separated)).c_str());
                    }
                    std::printf("%-16s %-5s %4.1f pt %d dpi: %d lines, count right %5.1f %%, CER %5.2f %%; "
                                "separated %5.1f %%, %5.2f %% (single pieces: count right %5.1f %%, CER "
                                "%5.2f %%)\n",
                                kindName(kind), font == kHeldOutFont ? "held" : "train", pt, dpi,
                                merged.lines, merged.countShare(), merged.cer(), separated.countShare(),
                                separated.cer(), single.countShare(), single.cer());
                    if (pt >= 10.5) {
                        Goal& g = goals[{int(kind), font == kHeldOutFont}];
                        for (auto [to, from] :
                             {std::pair{&g.merged, &merged}, std::pair{&g.separated, &separated},
                              std::pair{&g.single, &single}}) {
                            to->lines += from->lines, to->countRight += from->countRight;
                            to->errors += from->errors, to->chars += from->chars;
                        }
                    }
                }
    for (const auto& [key, g] : goals) {
        SCOPED_TRACE(std::string(kindName(Kind(key.first))) +
                     (key.second ? " held-out font" : " training font"));
        std::printf("%-16s %-5s from 10.5 pt: %d lines, count right %5.1f %%, CER %5.2f %%; separated %5.1f "
                    "%%, %5.2f %% (single pieces: count right %5.1f %%, CER %5.2f %%)\n",
                    kindName(Kind(key.first)), key.second ? "held" : "train", g.merged.lines,
                    g.merged.countShare(), g.merged.cer(), g.separated.countShare(), g.separated.cer(),
                    g.single.countShare(), g.single.cer());
        // In IPAex Mincho the hook of f reaches over the next letter and the tail of r under y: line
        // extraction joins such a pair into one rectangle, too short for a long rectangle of the
        // division of touching characters and of the kerned-pair division alike (twice its width is
        // at most three times its height, whatever the size), so the first path reads one character
        // fewer. The pair is read poorly, and the separation of touching
        // letters and digits cuts it at its outline valley: the second path has the count.
        const bool joinedPairs = Kind(key.first) == Kind::LatinRows && key.second;
        EXPECT_GE(g.merged.countShare(), joinedPairs ? 50.0 : 97.0);
        EXPECT_LE(g.merged.cer(), key.second ? 7.0 : 4.0);
        EXPECT_GE(g.separated.countShare(), 97.0);
        EXPECT_LE(g.separated.cer(), key.second ? 7.0 : 4.0);
    }
    vumo_ocr_set_engine_param("DivTouchDistanceTh", "");
    work->thread->categoryMask = allCategories;
    EndGlobalData(work);
}

using blocktest::touchingRow;

std::u32string readOut(const SEGINFO* path, blocktest::Cp932& cp932) {
    std::u32string s;
    for (uint16_t c : pathCodes(path))
        s.push_back(cp932.unicode(tcd2ycd(c)));
    return s;
}

TEST(SegmentLines, TouchingLettersAndDigitsAreCutAndReadAgain) {
    if (!FullSet::ready) GTEST_SKIP() << "the full dictionary set (GLYPHREAD_FULL_DIC) is not there";
    blocktest::Cp932 cp932;
    ASSERT_TRUE(cp932.ok());
    GlobalData* work = InitGlobalData();
    ASSERT_NE(work, nullptr);
    struct Case {
        const char* what;
        const char* text;
        uint32_t categories;
    };
    const Case cases[] = {
        {"Latin row", "ba[rn] [cl]ip 20[11] mo[rn]ing", 0x1380u},
        {"Japanese row", "ファイル[11]件と[cl]ipと[rn]の", work->thread->categoryMask},
    };
    const uint32_t allCategories = work->thread->categoryMask;
    // This matcher's distances are smaller than the parameter's default expects: a touching pair
    // read as one letter scores about 330 to 710, a clean letter about 220 to 330. 200 makes the
    // threshold 300 on the Shift-JIS code page.
    vumo_ocr_set_engine_param("DivTouchDistanceTh", "200");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        work->thread->categoryMask = c.categories;
        std::string error;
        auto page = touchingRow(c.text, kTrainingFont, 14, cp932, &error);
        ASSERT_TRUE(page) << error;
        ASSERT_EQ(page->lines.size(), 1u);
        const blocktest::TruthLine& truth = page->lines[0];
        LineCopy copy(truth.line);
        TEXT_LINE& line = copy.line;
        const std::vector<GroupSizes> sizes = blockSizes(*page);
        ASSERT_EQ(sizes.size(), 1u);
        const GroupSizes group = sizes[0];
        const int16_t heights[1] = {group.height};
        // The components before and the rectangles after the division of touching characters.
        std::vector<SEGINFO> before(size_t(line.count));
        rects2seg(line.rects, before.data(), line.count);
        std::vector<uint16_t> counters(size_t(page->page.width) + 16);
        ASSERT_EQ(divide_contact(&line, 0, 0, heights, 0, page->bits.data(), page->imageWidth(),
                                 page->page.height, counters.data()),
                  0);
        std::vector<SEGINFO> after(size_t(line.count));
        rects2seg(line.rects, after.data(), line.count);
        LineLattice first;
        int32_t maxH = 0;
        ASSERT_EQ(buildLattice(line, *page, true, group, first, work, nullptr, &maxH), 0);
        const std::u32string firstRead = readOut(first.path, cp932);
        int32_t error2 = -1;
        const int32_t cut = divide_contact_alph(&line, first.path, before.data(), after.data(),
                                                page->bits.data(), page->imageWidth(), int32_t(before.size()),
                                                int32_t(after.size()), group.height, &error2);
        ASSERT_EQ(cut, 1);
        EXPECT_EQ(error2, 0);
        LineLattice second;
        ASSERT_EQ(buildLattice(line, *page, true, group, second, work, first.path, &maxH), 0);
        // Hypotheses whose edges the first path had keep its rows: they are not classified again.
        int32_t takenOver = 0;
        for (int32_t i = 0; i < second.count; ++i) {
            const SEGINFO& g = second.segs[size_t(i)];
            if (g.status == kSegUnclassified) continue;
            ++takenOver;
            for (const SEGINFO* e = first.path; e; e = e->next)
                if (e->left == g.left && e->right == g.right) {
                    EXPECT_EQ(g.row[0], e->row[0]);
                }
        }
        const std::u32string secondRead = readOut(second.path, cp932);
        EXPECT_EQ(folded(secondRead), folded(truth.text));
        EXPECT_NE(folded(firstRead), folded(truth.text));
        EXPECT_GT(takenOver, 0);
        std::printf(
            "%s: first path %zu characters, second %zu of %zu right; %d of %d hypotheses taken over\n",
            c.what, firstRead.size(), secondRead.size(), truth.text.size(), takenOver, second.count);
    }
    work->thread->categoryMask = allCategories;
    vumo_ocr_set_engine_param("DivTouchDistanceTh", "");
    EndGlobalData(work);
}

} // namespace
