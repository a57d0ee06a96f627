// Generated colour table images for the cell-line stage, with the candidate label sets a candidate
// stage would hand over and the true lines to compare against.
#pragma once

#include "tables/pipeline/PipelineRecords.h"

#include <opencv2/imgproc.hpp>

#include <memory>
#include <random>
#include <vector>

namespace glyphread::testgen {

// The candidate parameters at a resolution, by the scaling rules of the table pipeline.
inline EK_CAND_PARAM candParams(int dpi) {
    // Rounds k * dpi / 2000 to the nearest integer, so k is in tenths of a pixel at 200 dpi:
    // sc(40) gives 4 there and 8 at 400 dpi.
    auto sc = [dpi](int k) { return (dpi * k + 1000) / 2000; };
    // The same scaling with s in whole pixels at 200 dpi: len(12) gives 12 there and 24 at 400
    // dpi.
    auto len = [dpi](int s) { return (s * 10 * dpi + 1000) / 2000; };
    EK_CAND_PARAM p{};
    p.dpi = dpi;
    // The window is odd, so it has a centre pixel, and at least 5 wide: 200 dpi gives c = 2 and 5,
    // 300 gives 3 and 7, 400 gives 4 and 9.
    const int c = (dpi * 5 * 10 + 1200) / 4800;
    p.window = p.rlNibSize = p.sideWindow = c < 3 ? 5 : 2 * c + 1;
    p.minContrast = 10;
    p.longLen = len(100);
    p.maxWidth = len(12);
    p.cellParam1 = len(20 * 3 / 2);
    p.cellParam2 = len(12);
    p.cellParam3 = sc(40);
    p.cellParam4 = sc(80);
    p.cellParam5 = sc(100);
    p.endTol = sc(250);
    p.cellParam6 = sc(30);
    p.cellParam7 = sc(20);
    p.cellParam8 = sc(40);
    p.cellParam9 = sc(400);
    p.cellParam10 = sc(200);
    p.cellParam11 = sc(40);
    return p;
}

// Coordinates are page pixels, x along and y across for a horizontal line, the reverse for a
// vertical one.
struct TrueLine {
    int direction; // 1 horizontal, 2 vertical
    int a0, a1;    // along, inclusive
    int c0, c1;    // across, inclusive
    int kind;      // 1 ruled line, 3 double line, 4 area border
    // May fall on a half pixel: a double line over rows 50 to 53 has its centre at 51.5.
    double centre() const { return (c0 + c1) / 2.0; }
    // A border is an edge without thickness and counts as 1. For a double line the width takes in
    // both strokes and the gap, 4 pixels.
    int width() const { return kind == 4 ? 1 : c1 - c0 + 1; }
};

// A map pixel holds 0 for background or a label id, and label id k sits at labels[k - 1]. info
// only points into the two vectors, so they must not grow once it is filled.
struct CandidateSet {
    std::vector<int32_t> map;
    std::vector<EK_LABEL> labels;
    EK_LABEL_INFO info{};
};

// The info records hold raw pointers into the vectors of this object. A copy would still point at
// the buffers of its source, which is why makeTable hands the image out by unique_ptr.
struct TableImage {
    int width = 0, height = 0, dpi = 200;
    cv::Mat bgr;
    std::vector<uint8_t> colour, grey, mono;
    HR_IMAGE_INFO info{};
    std::vector<TrueLine> truth;
    CandidateSet sets[2]; // horizontal, vertical

    // Derives the buffers and candidate sets from bgr and truth, so both must be complete. Call it
    // once: labels are appended, and a second call would add them again.
    void finish() {
        width = bgr.cols;
        height = bgr.rows;
        info.param.dpi = dpi;
        info.width = width;
        info.height = height;
        info.binLineBytes = (width + 7) / 8;
        // Grey and colour rows are padded to a multiple of 4 bytes, mono rows only to a whole
        // byte: a width of 401 gives 404, 1204 and 51.
        info.grayLineBytes = (width + 3) & ~3;
        info.colorLineBytes = (3 * width + 3) & ~3;
        info.area = {0, 0, uint16_t(width - 1), uint16_t(height - 1)};
        colour.assign(size_t(info.colorLineBytes) * height, 0);
        grey.assign(size_t(info.grayLineBytes) * height, 0);
        mono.assign(size_t(info.binLineBytes) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const cv::Vec3b p = bgr.at<cv::Vec3b>(y, x);
                uint8_t* c = &colour[size_t(y) * info.colorLineBytes + 3 * size_t(x)];
                c[0] = p[0];
                c[1] = p[1];
                c[2] = p[2];
                // OpenCV stores blue first, so the weights run blue, green, red; they sum to 1000,
                // and 500 rounds.
                const int g = (p[0] * 114 + p[1] * 587 + p[2] * 299 + 500) / 1000;
                grey[size_t(y) * info.grayLineBytes + x] = uint8_t(g);
                // The inks come out at grey 78 or less and turn black. The header (210) and the
                // grey fill (170) stay white, so the area border shows in grey and colour but not
                // in mono.
                if (g < 128) mono[size_t(y) * info.binLineBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
            }
        info.colorImage = colour.data();
        info.grayImage = grey.data();
        info.monoImage = mono.data();
        for (int d = 0; d < 2; ++d) {
            CandidateSet& s = sets[d];
            s.map.assign(size_t(width) * height, 0);
            for (const TrueLine& t : truth) {
                if (t.direction != d + 1) continue;
                const int id = int(s.labels.size()) + 1;
                EK_LABEL l{};
                l.id = id;
                // Rules were seen by both candidate passes, borders by the edge pass only.
                l.cls = (d == 0 ? 1 : 2) | (t.kind == 4 ? 8 : 12);
                // A border gets two rows, the last one before the fill and the first one in it, so
                // the label straddles the edge.
                const int c0 = t.kind == 4 ? t.c0 - 1 : t.c0;
                if (d == 0) {
                    l.x0 = t.a0, l.x1 = t.a1, l.y0 = c0, l.y1 = t.c1;
                } else {
                    l.y0 = t.a0, l.y1 = t.a1, l.x0 = c0, l.x1 = t.c1;
                }
                for (int y = l.y0; y <= l.y1; ++y)
                    for (int x = l.x0; x <= l.x1; ++x)
                        s.map[size_t(y) * width + x] = id;
                // This is the area of the whole box, matching what was written to the map; a
                // double line is one label with its gap included.
                l.pixels = (l.x1 - l.x0 + 1) * (l.y1 - l.y0 + 1);
                s.labels.push_back(l);
            }
            // The pointers are taken after the last push_back, since a growing vector may move its
            // storage.
            s.info.map = s.map.data();
            s.info.width = width;
            s.info.height = height;
            s.info.area = info.area;
            s.info.count = int32_t(s.labels.size());
            s.info.capacity = s.info.count;
            s.info.labels = s.labels.data();
        }
    }
};

// A ruled table: rules 1-4 px thick, black or coloured, one double rule, a filled header, a cell split
// by a fill without a rule (an area border), optionally a textured cell and rounded outer corners.
inline std::unique_ptr<TableImage> makeTable(uint32_t seed, int dpi) {
    // Draws come from one sequence, so an added, removed or moved uni call changes the later
    // values for a given seed.
    std::mt19937 rng(seed);
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const double s = dpi / 200.0;
    auto im = std::make_unique<TableImage>();
    im->dpi = dpi;
    const int cols = uni(3, 5), rows = uni(3, 5);
    // xs and ys hold the first pixel of each rule, one more than there are columns or rows.
    // Margins and cell sizes scale with the resolution.
    std::vector<int> xs{int(40 * s)}, ys{int(40 * s)};
    for (int i = 0; i < cols; ++i)
        xs.push_back(xs.back() + int(uni(70, 130) * s));
    for (int i = 0; i < rows; ++i)
        ys.push_back(ys.back() + int(uni(45, 70) * s));
    im->bgr = cv::Mat(ys.back() + int(40 * s), xs.back() + int(40 * s), CV_8UC3, cv::Scalar(250, 250, 250));
    cv::Mat& m = im->bgr;
    const cv::Scalar inks[] = {{20, 20, 20}, {140, 40, 20}, {30, 30, 160}, {40, 110, 30}};
    // Colour, rounding and texture depend on seed modulo 2, 3 and 4, so the combinations repeat
    // every 12 seeds. Textured tables have odd seeds and are therefore coloured; seed 9 has all
    // three.
    const bool coloured = seed % 2;
    auto ink = [&]() { return coloured ? inks[uni(1, 3)] : inks[0]; };
    // Thickness is in plain pixels at any resolution, like the gap of the double rule and the
    // stroke of the corner arcs.
    std::vector<int> hThick(ys.size()), vThick(xs.size());
    for (int& t : hThick)
        t = uni(1, 4);
    for (int& t : vThick)
        t = uni(1, 4);
    const int right = xs.back() + vThick.back() - 1, bottom = ys.back() + hThick.back() - 1;
    const bool rounded = seed % 3 == 0;
    const int radius = rounded ? int(12 * s) : 0;

    // Fills first, rules over them.
    cv::rectangle(m, cv::Point(xs.front(), ys[0]), cv::Point(right, ys[1]), cv::Scalar(235, 215, 190),
                  cv::FILLED);
    // The split cell is in the last row and never in the first column; split + 1 is still a valid
    // index into xs.
    const int split = uni(1, cols - 1);
    const int splitRow = rows - 1;
    const int borderY = (ys[splitRow] + ys[splitRow + 1]) / 2;
    cv::rectangle(m, cv::Point(xs[split], borderY), cv::Point(xs[split + 1], ys[splitRow + 1]),
                  cv::Scalar(170, 170, 170), cv::FILLED);
    if (seed % 4 == 1) { // a textured cell
        // cell is a view into m, so copyTo paints the table itself. The noise has its own
        // generator and leaves the main sequence alone; its values, 170 to 234, stay white in
        // mono.
        cv::Mat cell = m(cv::Rect(xs[0], ys[1], xs[1] - xs[0], ys[2] - ys[1]));
        cv::Mat noise(cell.size(), CV_8UC3);
        cv::RNG r(seed);
        r.fill(noise, cv::RNG::UNIFORM, cv::Scalar::all(170), cv::Scalar::all(235));
        noise.copyTo(cell);
    }
    // Only inner rules can be double. The bottom edge computed above from the last thickness
    // therefore stays right, and the double rule needs no shortening for rounded corners.
    const int doubleRow = uni(1, rows - 1);
    for (size_t i = 0; i < ys.size(); ++i) {
        const int y = ys[i];
        const bool outer = i == 0 || i + 1 == ys.size();
        // With rounded corners the outer rules stop one radius short at both ends, in the drawing
        // and in the truth alike; the arcs fill the gaps.
        const int a0 = xs.front() + (outer ? radius : 0), a1 = right - (outer ? radius : 0);
        if (int(i) == doubleRow) {
            cv::rectangle(m, cv::Point(xs.front(), y), cv::Point(right, y), ink(), cv::FILLED);
            // Two strokes of 1 pixel with 2 pixels between them. ink() is called for each, so in a
            // coloured table they may differ; the truth lists them as one line.
            cv::rectangle(m, cv::Point(xs.front(), y + 3), cv::Point(right, y + 3), ink(), cv::FILLED);
            im->truth.push_back({1, a0, a1, y, y + 3, 3});
            hThick[i] = 4;
            continue;
        }
        cv::rectangle(m, cv::Point(a0, y), cv::Point(a1, y + hThick[i] - 1), ink(), cv::FILLED);
        im->truth.push_back({1, a0, a1, y, y + hThick[i] - 1, 1});
    }
    for (size_t i = 0; i < xs.size(); ++i) {
        const int x = xs[i];
        const bool outer = i == 0 || i + 1 == xs.size();
        const int a0 = ys.front() + (outer ? radius : 0), a1 = bottom - (outer ? radius : 0);
        cv::rectangle(m, cv::Point(x, a0), cv::Point(x + vThick[i] - 1, a1), ink(), cv::FILLED);
        im->truth.push_back({2, a0, a1, x, x + vThick[i] - 1, 1});
    }
    if (rounded) {
        // The arcs are dark even in a coloured table and are not listed in the truth. Angles run
        // clockwise on the image, so 180 to 270 is the top left corner.
        const cv::Scalar c = inks[0];
        const int t = 2;
        cv::ellipse(m, cv::Point(xs.front() + radius, ys.front() + radius), cv::Size(radius, radius), 0, 180,
                    270, c, t);
        cv::ellipse(m, cv::Point(right - radius, ys.front() + radius), cv::Size(radius, radius), 0, 270, 360,
                    c, t);
        cv::ellipse(m, cv::Point(xs.front() + radius, bottom - radius), cv::Size(radius, radius), 0, 90, 180,
                    c, t);
        cv::ellipse(m, cv::Point(right - radius, bottom - radius), cv::Size(radius, radius), 0, 0, 90, c, t);
    }
    // The fill's upper edge inside one cell: a border between two areas.
    im->truth.push_back({1, xs[split] + vThick[split], xs[split + 1] - 1, borderY, borderY, 4});
    // The sum is made in signed 16 bits so that negative noise survives; converting back to 8 bits
    // clips it to 0 to 255.
    cv::Mat noise(m.size(), CV_16SC3);
    cv::RNG r(seed * 7 + 1);
    r.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(2));
    cv::Mat wide;
    m.convertTo(wide, CV_16SC3);
    wide += noise;
    wide.convertTo(m, CV_8UC3);
    im->finish();
    return im;
}

} // namespace glyphread::testgen
