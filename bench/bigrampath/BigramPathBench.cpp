// search_path_bigram against search_path on the same lattices: held-out Japanese rows and columns
// (10.5 pt, 300 dpi, two fonts) are cut and recognised once; each repetition then searches every
// line's lattice with both, in alternating order, and the medians per line are printed beside the
// CER of each path.
//
//   GLYPHREAD_FULL_DIC=<full set> bigrampath_bench [repetitions]
#include "BlockTestUtil.h"
#include "LinesTestUtil.h"

#include "api/Engine.h"
#include "api/ThreadData.h"
#include "bigram/Bigram.h"
#include "bigram/BigramPath.h"
#include "codes/CodeTables.h"
#include "recog/Classify.h"
#include "segment/Cutting.h"
#include "segment/Lattice.h"
#include "segment/SearchPath.h"

#include "qv/bench/Interleaved.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One recognised line, ready to be searched repeatedly. Segment i owns the kCandidateRowWords
// words of rows that start at i * kCandidateRowWords. The rectangle list in line is null once the
// lattice is built, so a search can use only its other fields.
struct Lattice {
    TEXT_LINE line{};
    std::vector<SEGINFO> segs;
    std::vector<uint32_t> rows;
    std::u32string truth;
};

// The line cut, segmented and recognised as the block recogniser does before its path search.
bool buildLattice(const blocktest::TruthLine& l, const blocktest::BlockPage& page, GlobalData* work,
                  Lattice& out) {
    TEXT_LINE line = l.line;
    // The line gets its own rectangle array, because the steps below change rectangles in place
    // and the truth line must stay as it was. The max avoids a zero-sized allocation for an empty
    // line.
    line.rects =
        static_cast<RECT_NODE*>(GR_CALLOC(size_t(std::max<int16_t>(l.line.count, 1)), sizeof(RECT_NODE)));
    int c = 0;
    // Flattens the linked list into the array, stopping at the list's end or at the stated count,
    // whichever comes first; the count is then set to what was really copied.
    for (const RECT_NODE* r = l.line.rects; r && c < l.line.count; r = r->next)
        line.rects[c++] = *r;
    line.count = int16_t(c);
    const bool vertical = line.direction == 2;
    sort_rects_kai(line.rects, vertical, line.count, nullptr);
    int16_t size = 0;
    if (vertical)
        std_wdth_block(&line, &size, 0, 0);
    else
        std_height_block(&line, &size, 0, 0);
    const int16_t heights[1] = {size};
    // Sized by the longer page side, so the same buffer length serves rows and columns.
    std::vector<uint16_t> counters(size_t(std::max(page.page.width, page.page.height)) + 16);
    int32_t error = divide_contact(&line, vertical, 0, heights, 0, page.bits.data(), page.imageWidth(),
                                   page.page.height, counters.data());
    if (!error) line.rects = sort_rects(line.rects, vertical, &error);
    if (error) return false;
    // Only columns take this step: the rectangles from comple_hole replace the front of the array,
    // and n becomes the new count.
    if (vertical) {
        std::vector<RECT_NODE> holes(size_t(std::max<int16_t>(line.count, 1)));
        int32_t n = 0;
        comple_hole(line.rects, size, &n, holes.data());
        std::copy(holes.begin(), holes.begin() + n, line.rects);
        // The copied nodes may carry links into the temporary vector, which dies with this block,
        // so the list is linked again inside the array. With n = 3, node 0 has no prev, node 2 has
        // no next, and node 1 joins them.
        for (int32_t i = 0; i < n; ++i) {
            line.rects[i].prev = i ? &line.rects[i - 1] : nullptr;
            line.rects[i].next = i + 1 < n ? &line.rects[i + 1] : nullptr;
        }
        line.count = int16_t(n);
    }
    out.segs.assign(kMaxSegments, SEGINFO{});
    // seg_char appends behind the segments of seg_char_pre: if the first gives 2, the second
    // writes from slot 2 on. The vector starts at full capacity for this and is cut to the total
    // afterwards; shrinking does not move its elements.
    int32_t n = seg_char_pre(out.segs.data(), line.rects);
    n += seg_char(out.segs.data() + n, line.rects, vertical, size, size, n, &error, work);
    out.segs.resize(size_t(n));
    out.rows.assign(size_t(n) * kCandidateRowWords, 0);
    if (!error)
        error = get_result_all2(out.segs.data(), n, out.rows.data(), &line, 10, page.bits.data(),
                                page.imageWidth(), 0, size, nullptr, nullptr, work);
    // Freed and cleared before the line is copied out, so the stored lattice holds no dangling
    // pointer.
    GR_FREE(line.rects);
    line.rects = nullptr;
    out.line = line;
    out.truth = l.text;
    return error == 0;
}

// One search over a private copy of the lattice; the codes of the path.
std::vector<uint16_t> search(const Lattice& l, bool bigram, GlobalData* work) {
    // Both searches take writable pointers, so each call works on fresh copies and the stored
    // lattice stays the same for every repetition. The copying falls inside the timing of both
    // sides alike.
    std::vector<SEGINFO> s = l.segs;
    std::vector<uint32_t> r = l.rows;
    // Row pointers copied with the segments do not lead into r, so each is set to its own slice of
    // the new copy.
    for (size_t i = 0; i < s.size(); ++i)
        s[i].row = r.data() + i * kCandidateRowWords;
    const int32_t n = int32_t(s.size());
    const bool vertical = l.line.direction == 2;
    // When the bigram search returns null, the plain search runs instead, so the bigram figures
    // include the time and result of such fallbacks.
    SEGINFO* path = bigram ? search_path_bigram(s.data(), n, vertical, &l.line, 0, work) : nullptr;
    if (!path) path = search_path(s.data(), n, vertical ? 2 : 1, &l.line, work);
    std::vector<uint16_t> codes;
    // The path links segments of the local copy, so the codes are collected before it goes out of
    // scope. Only the first candidate of each segment is read.
    for (const SEGINFO* p = path; p; p = p->next)
        codes.push_back(candCode(p->row[0]));
    return codes;
}

} // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    linestest::FullSet set;
    set.SetUp();
    if (!linestest::FullSet::ready) {
        std::fprintf(stderr, "bigrampath_bench: set GLYPHREAD_FULL_DIC to the full dictionary set\n");
        return 1;
    }
    if (vumo_ocr_init_bigram(GLYPHREAD_BIGRAM_MODEL, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "bigrampath_bench: no bigram model at %s\n", GLYPHREAD_BIGRAM_MODEL);
        return 1;
    }
    GlobalData* work = InitGlobalData();
    blocktest::Cp932 cp932;
    std::vector<std::string> phrases;
    for (const std::string& p : blocktest::givenJapaneseLines(100000))
        if (blocktest::decode(p).size() <= 14) phrases.push_back(p);
    // Runs on across fonts and orientations, from 1 to 4, and sets both the layout seed and the
    // phrases taken: page 1 starts at phrase 10, page 2 at 20, wrapping at the end of the list.
    int page = 0;
    for (bool vertical : {false, true}) {
        std::vector<Lattice> lattices;
        for (const char* font : {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                                 "/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf"}) {
            qv::pagegen::PageLayout layout;
            layout.dpi = 300;
            // 2481 x 1753 px, the upper half of an A4 sheet at 300 dpi.
            layout.widthPx = 300 * 827 / 100;
            layout.heightPx = 300 * 1169 / 100 / 2;
            layout.marginInch = 0.3;
            layout.fontPt = 10.5;
            layout.fontFile = font;
            layout.vertical = layout.shapeVertical = vertical;
            layout.script = qv::pagegen::Script::Cjk;
            layout.lineCount = 10;
            layout.seed = uint32_t(++page);
            for (size_t i = 0; i < 10; ++i)
                layout.givenLines.push_back(phrases[(size_t(page) * 10 + i) % phrases.size()]);
            std::string error;
            auto rendered = blocktest::renderBlock(layout, cp932, &error);
            if (!rendered) {
                std::fprintf(stderr, "bigrampath_bench: %s\n", error.c_str());
                return 1;
            }
            for (const blocktest::TruthLine& l : rendered->lines) {
                Lattice lattice;
                // A line that fails to build is left out for both searches, so they are compared
                // on the same set.
                if (buildLattice(l, *rendered, work, lattice)) lattices.push_back(std::move(lattice));
            }
        }
        linestest::Tally plain, bigram;
        // An untimed pass that only gathers the error rates. Codes from columns go through tcd2ycd
        // before the Unicode lookup; codes from rows are looked up directly.
        for (const Lattice& l : lattices)
            for (bool b : {false, true}) {
                std::u32string read;
                for (uint16_t c : search(l, b, work))
                    read.push_back(cp932.unicode(vertical ? tcd2ycd(c) : c));
                (b ? bigram : plain).add(l.truth, read);
            }
        const double lines = double(std::max<size_t>(lattices.size(), 1));
        std::vector<double> a, p;
        for (int r = 0; r < reps; ++r) {
            auto runAll = [&](bool b) {
                return qv::bench::millisOf([&] {
                    for (const Lattice& l : lattices)
                        search(l, b, work);
                });
            };
            // Swapping the order on odd repetitions spreads warm-up and drift over both sides.
            // Times of the bigram search go to a, those of the plain search to p.
            if (r % 2) {
                p.push_back(runAll(false));
                a.push_back(runAll(true));
            } else {
                a.push_back(runAll(true));
                p.push_back(runAll(false));
            }
        }
        // The ratio is bigram time over plain time, so above 1 the bigram search is the slower:
        // 0.6 against 0.5 ms per line prints 1.20.
        std::printf("Japanese %-7s %zu lines: search_path_bigram %.3f ms/line (CER %.2f %%)   search_path "
                    "%.3f ms/line "
                    "(CER %.2f %%)   ratio %.2f\n",
                    vertical ? "columns" : "rows", lattices.size(), qv::bench::medianOf(a) / lines,
                    bigram.cer(), qv::bench::medianOf(p) / lines, plain.cer(),
                    qv::bench::medianOf(a) / qv::bench::medianOf(p));
    }
    EndGlobalData(work);
    vumo_ocr_end_bigram();
    set.TearDown();
    return 0;
}
