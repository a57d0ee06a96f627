// The colour table pass on the table area of generated colour forms against a line finder on the same
// areas: opening with long horizontal and vertical elements, then the connected components of what the
// lines leave white as cells. Time ratio (ours / peer, one thread, interleaved repetitions, medians) and
// the cell recall of both at IoU 0.9.
//
//   colour_tables_bench [repetitions]
#include "api/ThreadData.h"
#include "colour/recognize/ColourTableFigure.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "modules/LinkedModules.h"
#include "qv/bench/Interleaved.h"
#include "qv/pagegen/ColourForm.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Both edges lie inside the box, so a width is x2 - x1 + 1 and {3, 3, 3, 3} covers one pixel.
struct Box {
    int x1, y1, x2, y2;
};

// Intersection over union on inclusive edges. Two 10 x 10 boxes one row apart share 90 of 110
// pixels, 0.82, so at the 0.9 limit a small cell fails on a single pixel of shift.
double iou(const Box& a, const Box& b) {
    const double iw = std::min(a.x2, b.x2) - std::max(a.x1, b.x1) + 1,
                 ih = std::min(a.y2, b.y2) - std::max(a.y1, b.y1) + 1;
    // Boxes apart on both axes give two negative extents, whose product would otherwise pass for
    // an overlap.
    if (iw <= 0 || ih <= 0) return 0;
    const double i = iw * ih, sa = double(a.x2 - a.x1 + 1) * (a.y2 - a.y1 + 1),
                 sb = double(b.x2 - b.x1 + 1) * (b.y2 - b.y1 + 1);
    return i / (sa + sb - i);
}

// Counts truth boxes, not found ones: surplus or split boxes in `found` do not lower the figure.
long recalled(const std::vector<Box>& found, const std::vector<Box>& truth) {
    long n = 0;
    for (const Box& t : truth)
        n += std::any_of(found.begin(), found.end(), [&](const Box& f) { return iou(f, t) >= 0.9; });
    return n;
}

// `dib` is a raw allocation that main releases; a copied Form would share it.
struct Form {
    qv::pagegen::ColourForm form;
    std::vector<uint8_t> bits;
    BITMAPINFO* dib = nullptr;
    cv::Mat grey;
    Box area;
    std::vector<Box> truth;
};

std::vector<Box> ours(Form& f) {
    VUMOOCR_IMAGE binary{};
    binary.resolution = uint16_t(f.form.dpi);
    // One bit per pixel, rounded up to whole bytes: a width of 1654 gives 207.
    binary.rowBytes = uint16_t((f.form.width + 7) / 8);
    binary.rows = uint16_t(f.form.height);
    // The image borrows the form's buffer, so `f.bits` must outlive the pass.
    binary.bits = f.bits.data();
    binary.area = {uint16_t(f.area.x1), uint16_t(f.area.y1), uint16_t(f.area.x2), uint16_t(f.area.y2)};
    COLOUR_LAYOUT_PARAM options{};
    options.percentage = 50;
    auto* page = static_cast<tagCellColor*>(GR_CALLOC(1, sizeof(tagCellColor)));
    page->area = binary.area;
    int32_t stop = 0;
    ocr_tablefigure_color(f.dib, &binary, &options, page, &stop, nullptr, nullptr, nullptr, TABLE_PASS_PLAIN);
    std::vector<Box> cells;
    for (uint32_t d = 0; d < page->domainCount; ++d) {
        const tagDomainColor* t = page->domains[d];
        // The kind test sits in the loop condition, so a domain of another kind adds no cells.
        for (uint32_t k = 0; t->kind == 1 && k < t->cellCount; ++k)
            if (t->cells[k]->kind != VUMOOCR_CELL_KIND_TABLE_END) {
                const VUMOOCR_AREA& a = t->cells[k]->area;
                cells.push_back({a.left, a.top, a.right, a.bottom});
            }
    }
    // The page is released only here, after the areas were copied out, since `t` and `a` point
    // into it.
    ocr_free_cell_color(page, nullptr);
    return cells;
}

std::vector<Box> peer(const Form& f) {
    const int dpi = f.form.dpi;
    // A view into the grey page, not a copy; coordinates found in it start at the area's corner.
    const cv::Mat area =
        f.grey(cv::Rect(f.area.x1, f.area.y1, f.area.x2 - f.area.x1 + 1, f.area.y2 - f.area.y1 + 1));
    cv::Mat bin;
    cv::adaptiveThreshold(area, bin, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 15, 10);
    // An opening removes runs shorter than this, which is what separates rules from text strokes:
    // 40 pixels at 200 dpi, 60 at 300.
    const int reach = std::max(10, dpi / 5);
    cv::Mat h, v;
    cv::morphologyEx(bin, h, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {reach, 1}));
    cv::morphologyEx(bin, v, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {1, reach}));
    cv::Mat white = ~(h | v);
    cv::Mat labels, stats, centroids;
    // With 4-connectivity, white regions that meet only at a corner stay separate cells.
    const int n = cv::connectedComponentsWithStats(white, labels, stats, centroids, 4);
    std::vector<Box> cells;
    // Label 0 is the background, here the lines themselves.
    for (int k = 1; k < n; ++k) {
        const int x = stats.at<int>(k, cv::CC_STAT_LEFT), y = stats.at<int>(k, cv::CC_STAT_TOP);
        const int w = stats.at<int>(k, cv::CC_STAT_WIDTH), hh = stats.at<int>(k, cv::CC_STAT_HEIGHT);
        if (x == 0 || y == 0 || x + w >= white.cols || y + hh >= white.rows)
            continue; // the white around the table
        // Drops slivers under a twentieth of an inch: 10 pixels at 200 dpi, 15 at 300.
        if (w < dpi / 20 || hh < dpi / 20) continue;
        // Back to page coordinates with inclusive edges: x 5, w 20 in an area starting at 100
        // gives 105 to 124.
        cells.push_back({x + f.area.x1, y + f.area.y1, x + w - 1 + f.area.x1, y + hh - 1 + f.area.y1});
    }
    return cells;
}

} // namespace

int main(int argc, char** argv) {
    AttachProcess();
    glyphread::modules::bindLinkedModules();
    // Text that is no number yields 0 and is raised to 1, because the medians need at least one
    // sample.
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    for (const int dpi : {200, 300}) {
        std::vector<Form> forms(12);
        for (size_t k = 0; k < forms.size(); ++k) {
            Form& f = forms[k];
            // Fixed seeds, 100 to 111, keep the forms the same from run to run.
            f.form = qv::pagegen::renderColourForm(uint32_t(100 + k), dpi);
            f.bits = f.form.binary();
            const size_t size = 40 + size_t(f.form.stride) * f.form.height;
            f.dib = static_cast<BITMAPINFO*>(GR_CALLOC(1, size));
            BITMAPINFOHEADER& h = f.dib->bmiHeader;
            // A negative height marks the rows as top-down, so the pixels can be copied in one
            // block without flipping.
            h.biSize = 40, h.biWidth = f.form.width, h.biHeight = -f.form.height, h.biPlanes = 1,
            h.biBitCount = 24;
            std::memcpy(GetBitPointer(f.dib), f.form.bgr.data(), f.form.bgr.size());
            f.grey = cv::Mat(f.form.height, f.form.width, CV_8U);
            for (int y = 0; y < f.form.height; ++y)
                for (int x = 0; x < f.form.width; ++x) {
                    // The weights for blue, green and red sum to 1024, so the shift by 10 keeps
                    // white at 255.
                    const uint8_t* p = &f.form.bgr[size_t(y) * f.form.stride + size_t(3 * x)];
                    f.grey.at<uint8_t>(y, x) = uint8_t((117 * p[0] + 601 * p[1] + 306 * p[2]) >> 10);
                }
            // The table's area with a margin, as a candidate area of the page.
            const int m = dpi / 10;
            // The peer discards components that touch the area's border; this margin lets the
            // white around the table reach it while the cells do not.
            f.area = {std::max(0, f.form.table.outer[0] - m), std::max(0, f.form.table.outer[1] - m),
                      std::min(f.form.width - 1, f.form.table.outer[2] + m),
                      std::min(f.form.height - 1, f.form.table.outer[3] + m)};
            for (const auto& c : f.form.table.cells)
                f.truth.push_back({c.x1, c.y1, c.x2, c.y2});
        }
        long truth = 0, a = 0, b = 0;
        for (Form& f : forms) {
            // Recall is pooled over all forms, so a form with many cells weighs more.
            truth += long(f.truth.size());
            a += recalled(ours(f), f.truth);
            b += recalled(peer(f), f.truth);
        }
        std::printf("%d dpi, %zu colour table areas: cell recall at IoU 0.9  ours %.3f  line finder %.3f\n",
                    dpi, forms.size(), double(a) / double(truth), double(b) / double(truth));
        char name[64];
        std::snprintf(name, sizeof name, "%d dpi, %zu colour table areas", dpi, forms.size());
        qv::bench::compareInterleaved(
            name, reps,
            [&] {
                // One repetition covers all the forms, and the cells are discarded; recall was
                // already counted outside the timing.
                for (Form& f : forms)
                    ours(f);
            },
            [&] {
                for (const Form& f : forms)
                    peer(f);
            },
            "table pass", "line finder");
        // The bitmaps go last, as each timed pass reads them again.
        for (Form& f : forms)
            GR_FREE(f.dib);
    }
    return 0;
}
