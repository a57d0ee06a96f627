// ocr_segment4 per page against Tesseract's AnalyseLayout on the same binary pages of ruled tables
// (200 to 400 dpi), with the recall of the drawn tables at IoU 0.8 by either; then the reading-order
// sort of the text domains over lines of 100 to 2,000 character boxes against a plain sort of the
// same boxes by (row, x). One thread, interleaved repetitions, medians.
//
//   segment4_bench [repetitions]
#include "api/ThreadData.h"
#include "glyphread/Memory.h"
#include "modules/LinkedModules.h"
#include "regions/ryouiki/Segment4Text.h"
#include "tables/celllink/Segment4.h"

#include "qv/bench/BlockRecall.h"
#include "qv/bench/Interleaved.h"
#include "qv/pagegen/TableLayout.h"

#include <allheaders.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace qv::pagegen;

namespace {

using qv::bench::iou;
using qv::bench::Rect4;

// record.bits points into page.bits and owns nothing, so page has to outlive each use of record.
// pix is a plain Leptonica pointer without a destructor to free it; main destroys it once both
// sides have run.
struct Input {
    std::string name;
    TablePage page;
    int dpi = 0;
    VUMOOCR_IMAGE record{};
    Pix* pix = nullptr;
};

// Keeps only the domains marked as tables. On an error code it prints the code and returns no
// boxes, so a failed page counts as a table not recalled instead of stopping the bench.
std::vector<Rect4> ours(const Input& in) {
    VUMOOCR_SEGMENT4_RESULT r{};
    std::vector<Rect4> out;
    if (const uint32_t rc = vumo_ocr_segment4(0, 0, 0, &r, in.record)) {
        std::fprintf(stderr, "%s: 0x%x\n", in.name.c_str(), rc);
        return out;
    }
    for (int i = 0; i < r.domainCount; ++i)
        if (r.domains[i].kind == VUMOOCR_DOMAIN4_TABLE) {
            const VUMOOCR_AREA& a = r.domains[i].area;
            out.push_back({a.left, a.top, a.right, a.bottom});
        }
    vumo_ocr_free_segment4_result(&r);
    return out;
}

// Takes the box of every layout block whatever its type, so a table found as text or as an image
// still counts for the peer, while ours must also label it a table.
std::vector<Rect4> peer(tesseract::TessBaseAPI& api, const Input& in) {
    api.SetImage(in.pix);
    std::vector<Rect4> out;
    // AnalyseLayout hands its iterator to the caller, hence the unique_ptr. Null means no layout
    // was found, and the page then yields no boxes.
    std::unique_ptr<tesseract::PageIterator> it(api.AnalyseLayout());
    if (!it) return out;
    do {
        int l = 0, t = 0, r = 0, b = 0;
        // Tesseract's right and bottom lie one pixel past the block. Subtracting 1 makes them
        // inclusive, like the record's area, so both sides are measured alike.
        if (it->BoundingBox(tesseract::RIL_BLOCK, &l, &t, &r, &b)) out.push_back({l, t, r - 1, b - 1});
    } while (it->Next(tesseract::RIL_BLOCK));
    return out;
}

// One box has to match the whole drawn table; pieces are not added up and surplus boxes cost
// nothing. A box that misses one of three equal rows reaches only about 0.67 and fails.
bool recalled(const Input& in, const std::vector<Rect4>& found) {
    const Rect4 t{in.page.outer[0], in.page.outer[1], in.page.outer[2], in.page.outer[3]};
    for (const Rect4& f : found)
        if (iou(t, f) >= 0.8) return true;
    return false;
}

// Lines of 50 boxes of 20 x 24 pixels, the later ones of a line a pixel or two higher or lower.
std::vector<std::array<uint16_t, 4>> boxes(int n) {
    std::vector<std::array<uint16_t, 4>> b;
    for (int i = 0; i < n; ++i) {
        const int line = i / 50, col = i % 50;
        const uint16_t x = uint16_t(10 + 24 * col), y = uint16_t(10 + 40 * line + (col * 7) % 3);
        b.push_back({x, y, uint16_t(x + 19), uint16_t(y + 23)});
    }
    // Shuffled deterministically, as the characters of a metafile come.
    for (size_t i = b.size(); i > 1; --i)
        std::swap(b[i - 1], b[(i * 2654435761u) % i]);
    return b;
}

} // namespace

int main(int argc, char** argv) {
    // Fewer than three repetitions are raised to 3, which also covers text that atoi reads as 0.
    const int reps = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
    setMsgSeverity(L_SEVERITY_NONE);
    AttachProcess();
    glyphread::modules::bindLinkedModules();
    tesseract::TessBaseAPI api;
    api.InitForAnalysePage();
    api.SetPageSegMode(tesseract::PSM_AUTO_ONLY);

    std::vector<Input> inputs;
    // i % 3 selects 200, 300 or 400 dpi, the first three pages have 3 x 3 cells and the rest 5
    // columns by 6 rows, and odd pages carry text. Page 4 is thus 300 dpi, 30 cells, no text.
    for (int i = 0; i < 6; ++i) {
        TableLayout l;
        l.dpi = 200 + 100 * (i % 3);
        l.colWidthsMm = i < 3 ? std::vector<double>{30, 40, 30} : std::vector<double>{25, 25, 25, 25, 25};
        l.rowHeightsMm = i < 3 ? std::vector<double>{10, 10, 10} : std::vector<double>{8, 8, 8, 8, 8, 8};
        l.marginMm = 15;
        l.text = i % 2 == 1;
        l.seed = uint32_t(i + 3);
        Input in;
        in.dpi = l.dpi;
        in.page = renderTable(l);
        in.name = std::to_string(l.dpi) + " dpi, " + std::to_string(in.page.cells.size()) + " cells" +
                  (l.text ? ", text" : "");
        in.record.resolution = uint16_t(l.dpi);
        in.record.rowBytes = uint16_t(in.page.rowBytes);
        in.record.rows = uint16_t(in.page.height);
        in.record.bits = in.page.bits.data();
        in.record.area = {0, 0, uint16_t(in.page.width - 1), uint16_t(in.page.height - 1)};
        // A new Pix is all zero, which is white at 1 bit per pixel, so only black pixels are set.
        // Going pixel by pixel avoids relying on equal row padding in the two formats.
        in.pix = pixCreate(in.page.width, in.page.height, 1);
        pixSetResolution(in.pix, l.dpi, l.dpi);
        for (int y = 0; y < in.page.height; ++y)
            for (int x = 0; x < in.page.width; ++x)
                if (in.page.black(x, y)) pixSetPixel(in.pix, x, y, 1);
        // Moved, not copied: a copied page would get its own bits while record.bits still pointed
        // at the source's.
        inputs.push_back(std::move(in));
    }
    int oursFound = 0, theirsFound = 0;
    for (Input& in : inputs) {
        // Each run overwrites these, so recall is judged on the boxes of the last timed run.
        std::vector<Rect4> a, t;
        qv::bench::compareInterleaved((in.name + ", ocr_segment4").c_str(), reps, [&] { a = ours(in); },
                                      [&] { t = peer(api, in); }, "ocr_segment4", "AnalyseLayout", 1);
        oursFound += recalled(in, a);
        theirsFound += recalled(in, t);
        std::printf("  table recalled: ocr_segment4 %d, AnalyseLayout %d\n", int(recalled(in, a)),
                    int(recalled(in, t)));
    }
    std::printf("table recall at IoU 0.8 over %zu pages: ocr_segment4 %d/%zu, AnalyseLayout %d/%zu\n",
                inputs.size(), oursFound, inputs.size(), theirsFound, inputs.size());
    for (Input& in : inputs)
        pixDestroy(&in.pix);

    for (const int n : {100, 500, 1000, 2000}) {
        const auto b = boxes(n);
        Elemset set;
        InitElemset(&set);
        for (const auto& r : b)
            AddElemset(&set, CreateElementRect(ELEM_BASE, ELEM_FREE, 0, r[0], r[1], r[2], r[3]));
        std::vector<std::array<uint16_t, 4>> plain;
        const std::string name = "reading order of " + std::to_string(n) + " boxes";
        qv::bench::compareInterleaved(
            name.c_str(), reps,
            [&] {
                // The sort leaves the set ordered, so each run first writes the shuffled
                // coordinates back. This needs one item per box in b, and its cost is timed, as is
                // the copy on the plain side.
                for (uint16_t i = 0; i < set.count; ++i)
                    set.items[i]->xs = b[i][0], set.items[i]->ys = b[i][1], set.items[i]->xe = b[i][2],
                    set.items[i]->ye = b[i][3];
                if (sort_elemset_by_reading_order_emf(&set, 1) != 0) std::fprintf(stderr, "sort failed\n");
            },
            [&] {
                plain = b;
                std::sort(plain.begin(), plain.end(), [](const auto& p, const auto& q) {
                    const int rp = p[1] / 40, rq = q[1] / 40;
                    return rp != rq ? rp < rq : p[0] < q[0];
                });
            },
            "reading-order sort", "(row, x) sort", 3);
        DelElemset(&set);
    }
    return 0;
}
