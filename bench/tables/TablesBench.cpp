// TableMain against a baseline table finder on generated table pages at 200, 300 and 400 dpi, binary
// and as colour bitmaps (blue rules): pages per second (one thread, interleaved repetitions, medians,
// ratio ours / peer) and cell F1 at IoU 0.9. Then the engine's table frames of one area per page (the
// table with a margin of a tenth of an inch) against the baseline on the same area.
// The baseline: adaptive threshold, opening with long horizontal and vertical kernels, the sum of both
// as the grid, and the inner contours of the grid as cells.
//
//   tables_bench [repetitions]
#include "api/tables/TableCall.h"
#include "glyphread/WinTypes.h"
#include "modules/LinkedModules.h"
#include "qv/bench/Interleaved.h"
#include "qv/pagegen/TableLayout.h"
#include "tables/sel/TableDriver.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Box {
    int x1, y1, x2, y2;
};

double iou(const Box& a, const Box& b) {
    const double iw = std::min(a.x2, b.x2) - std::max(a.x1, b.x1) + 1,
                 ih = std::min(a.y2, b.y2) - std::max(a.y1, b.y1) + 1;
    if (iw <= 0 || ih <= 0) return 0;
    const double i = iw * ih, sa = double(a.x2 - a.x1 + 1) * (a.y2 - a.y1 + 1),
                 sb = double(b.x2 - b.x1 + 1) * (b.y2 - b.y1 + 1);
    return i / (sa + sb - i);
}

// Matches found against truth one to one at IoU >= 0.9; adds to the three counts.
void score(const std::vector<Box>& found, const std::vector<Box>& truth, long* tp, long* nFound,
           long* nTruth) {
    std::vector<bool> used(found.size(), false);
    for (const Box& t : truth)
        for (size_t k = 0; k < found.size(); ++k)
            if (!used[k] && iou(found[k], t) >= 0.9) {
                used[k] = true, ++*tp;
                break;
            }
    *nFound += long(found.size()), *nTruth += long(truth.size());
}

// The page as a 24-bit bitmap, rows top first: blue ink on white.
std::vector<uint8_t> colourBitmap(const qv::pagegen::TablePage& page) {
    const size_t stride = (size_t(3) * page.width + 3) / 4 * 4;
    std::vector<uint8_t> dib(40 + stride * size_t(page.height), 255);
    BITMAPINFOHEADER h{};
    h.biSize = 40, h.biWidth = page.width, h.biHeight = page.height, h.biPlanes = 1, h.biBitCount = 24;
    std::memcpy(dib.data(), &h, sizeof h);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.black(x, y)) {
                uint8_t* p = dib.data() + 40 + size_t(y) * stride + size_t(3) * x;
                p[0] = 170, p[1] = 40, p[2] = 0;
            }
    return dib;
}

std::vector<Box> ours(const qv::pagegen::TablePage& page, int dpi,
                      const std::vector<uint8_t>* dib = nullptr) {
    std::vector<uint8_t> image = page.bits, copy = page.bits;
    HYOUALL r{};
    std::vector<Box> cells;
    if (TableMain(image.data(), copy.data(), int16_t(page.width), int16_t(page.height), int16_t(page.width),
                  int16_t(dpi), &r, 1, dib ? dib->data() : nullptr, dib ? dib->data() + 40 : nullptr, nullptr,
                  0, 0, 0, 0) != 0)
        return cells;
    for (int t = 0; t < r.hyou_count; ++t)
        for (int k = 0; k < r.hyou[t].waku_count; ++k) {
            const WAKU_SEL& f = r.hyou[t].waku[k];
            cells.push_back({f.sx, f.sy, f.ex, f.ey});
        }
    FreeHYOUALL(r);
    return cells;
}

std::vector<Box> baseline(const cv::Mat& grey, int dpi) {
    cv::Mat bin;
    cv::adaptiveThreshold(grey, bin, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 15, 10);
    const int reach = std::max(10, dpi / 5); // rules are at least 1/5 inch long
    cv::Mat h, v;
    cv::morphologyEx(bin, h, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {reach, 1}));
    cv::morphologyEx(bin, v, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {1, reach}));
    cv::Mat grid = h | v;
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(grid, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    std::vector<Box> cells;
    for (size_t i = 0; i < contours.size(); ++i) {
        if (hierarchy[i][3] < 0) continue; // holes of the grid are the cells
        const cv::Rect b = cv::boundingRect(contours[i]);
        if (b.width < dpi / 20 || b.height < dpi / 20) continue;
        cells.push_back({b.x, b.y, b.x + b.width - 1, b.y + b.height - 1});
    }
    return cells;
}

// The table with a tenth of an inch around it, inside the page.
VUMOOCR_AREA tableArea(const qv::pagegen::TablePage& page, int dpi) {
    const int pad = dpi / 10;
    return VUMOOCR_AREA{uint16_t(std::max(0, page.outer[0] - pad)),
                        uint16_t(std::max(0, page.outer[1] - pad)),
                        uint16_t(std::min(page.width - 1, page.outer[2] + pad)),
                        uint16_t(std::min(page.height - 1, page.outer[3] + pad))};
}

std::vector<Box> frames(const qv::pagegen::TablePage& page, int dpi) {
    std::vector<Box> cells;
    int32_t n = 0;
    TABLEFRAME* f = nullptr;
    if (GetTableFrame(page.bits.data(), page.width, page.height, int16_t(dpi), tableArea(page, dpi), &n, &f,
                      1, 0, 0, nullptr, 1, 1) != 0)
        return cells;
    for (int32_t t = 0; t < n; ++t)
        for (int32_t k = 0; k < f[t].cellCount; ++k) {
            const VUMOOCR_AREA& a = f[t].cells[k].area;
            cells.push_back({a.left, a.top, a.right, a.bottom});
        }
    FreeTableFrame(n, f);
    return cells;
}

std::vector<Box> baselineArea(const cv::Mat& grey, const qv::pagegen::TablePage& page, int dpi) {
    const VUMOOCR_AREA a = tableArea(page, dpi);
    const cv::Rect roi(a.left, a.top, a.right - a.left + 1, a.bottom - a.top + 1);
    std::vector<Box> cells = baseline(grey(roi), dpi);
    for (Box& b : cells)
        b.x1 += a.left, b.x2 += a.left, b.y1 += a.top, b.y2 += a.top;
    return cells;
}

} // namespace

int main(int argc, char** argv) {
    glyphread::modules::bindLinkedModules(); // the colour path binarises through the binarisation module
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::mt19937 rng(11);
    for (const int dpi : {200, 300, 400}) {
        std::vector<qv::pagegen::TablePage> pages;
        std::vector<cv::Mat> greys;
        std::vector<std::vector<uint8_t>> dibs;
        for (int p = 0; p < 10; ++p) {
            qv::pagegen::TableLayout l;
            l.dpi = dpi, l.seed = rng(), l.text = true;
            l.colWidthsMm.assign(size_t(3 + rng() % 5), 15.0 + double(rng() % 15));
            l.rowHeightsMm.assign(size_t(3 + rng() % 8), 8.0 + double(rng() % 4));
            l.thicknessPx = 1 + int(rng() % 3);
            pages.push_back(qv::pagegen::renderTable(l));
            const auto& pg = pages.back();
            cv::Mat m(pg.height, pg.width, CV_8U);
            for (int y = 0; y < pg.height; ++y)
                for (int x = 0; x < pg.width; ++x)
                    m.at<uint8_t>(y, x) = pg.black(x, y) ? 0 : 255;
            greys.push_back(m);
            dibs.push_back(colourBitmap(pg));
        }
        long tp[3] = {0, 0, 0}, nf[3] = {0, 0, 0}, nt[3] = {0, 0, 0};
        for (size_t p = 0; p < pages.size(); ++p) {
            std::vector<Box> truth;
            for (const auto& c : pages[p].cells)
                truth.push_back({c.x1, c.y1, c.x2, c.y2});
            score(ours(pages[p], dpi), truth, &tp[0], &nf[0], &nt[0]);
            score(baseline(greys[p], dpi), truth, &tp[1], &nf[1], &nt[1]);
            score(ours(pages[p], dpi, &dibs[p]), truth, &tp[2], &nf[2], &nt[2]);
        }
        auto f1 = [&](int i) { return nf[i] + nt[i] ? 2.0 * double(tp[i]) / double(nf[i] + nt[i]) : 0.0; };
        std::printf("%d dpi, %zu pages: cell F1 at IoU 0.9  TableMain %.3f  colour %.3f  baseline %.3f\n",
                    dpi, pages.size(), f1(0), f1(2), f1(1));
        char name[64];
        std::snprintf(name, sizeof name, "%d dpi, %zu pages", dpi, pages.size());
        qv::bench::compareInterleaved(
            name, reps,
            [&] {
                for (size_t p = 0; p < pages.size(); ++p)
                    ours(pages[p], dpi);
            },
            [&] {
                for (size_t p = 0; p < pages.size(); ++p)
                    baseline(greys[p], dpi);
            },
            "TableMain", "baseline");
        std::snprintf(name, sizeof name, "%d dpi, %zu colour pages", dpi, pages.size());
        qv::bench::compareInterleaved(
            name, reps,
            [&] {
                for (size_t p = 0; p < pages.size(); ++p)
                    ours(pages[p], dpi, &dibs[p]);
            },
            [&] {
                for (size_t p = 0; p < pages.size(); ++p)
                    baseline(greys[p], dpi);
            },
            "TableMain", "baseline");

        long ftp[2] = {0, 0}, fnf[2] = {0, 0}, fnt[2] = {0, 0};
        for (size_t p = 0; p < pages.size(); ++p) {
            std::vector<Box> truth;
            for (const auto& c : pages[p].cells)
                truth.push_back({c.x1, c.y1, c.x2, c.y2});
            score(frames(pages[p], dpi), truth, &ftp[0], &fnf[0], &fnt[0]);
            score(baselineArea(greys[p], pages[p], dpi), truth, &ftp[1], &fnf[1], &fnt[1]);
        }
        auto f1Area = [&](int i) {
            return fnf[i] + fnt[i] ? 2.0 * double(ftp[i]) / double(fnf[i] + fnt[i]) : 0.0;
        };
        std::printf("%d dpi, %zu table areas: cell F1 at IoU 0.9  GetTableFrame %.3f  baseline %.3f\n", dpi,
                    pages.size(), f1Area(0), f1Area(1));
        std::snprintf(name, sizeof name, "%d dpi, %zu table areas", dpi, pages.size());
        qv::bench::compareInterleaved(
            name, reps,
            [&] {
                for (size_t p = 0; p < pages.size(); ++p)
                    frames(pages[p], dpi);
            },
            [&] {
                for (size_t p = 0; p < pages.size(); ++p)
                    baselineArea(greys[p], pages[p], dpi);
            },
            "GetTableFrame", "baseline");
    }
    std::printf("pages/s ratio = 1 / the time ratio above (ours / peer)\n");
    return 0;
}
