// The halves of a large sheet on a scanner's backing, with their truth.

#include "qv/pagegen/SheetHalves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

namespace qv::pagegen {

// Matches the lower-case names exactly; anything else gives an empty result.
std::optional<SheetPaper> sheetPaperFromName(const std::string& name) {
    if (name == "a3") return SheetPaper::A3;
    if (name == "b4") return SheetPaper::B4;
    return std::nullopt;
}

namespace {

constexpr double kPi = 3.14159265358979323846;
// The scanner's backing: a dark grey with a faint blue cast, as the paper-edge detection expects it.
constexpr int kBacking[3] = {66, 70, 73};

struct LargeSheet {
    // `rgb` holds three bytes a pixel, row after row without padding. The points in the two files
    // are filled in later by renderSheetHalves, once the placements are known.
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::vector<CrossingTruth> crossing; // sheetY and kind only
};

// The whole sheet: the text page, rules in the top and bottom margins and tinted blocks, all running
// across the middle.
std::optional<LargeSheet> renderSheet(int width, int height, int dpi, double fontPt, uint32_t seed,
                                      std::string* error) {
    PageLayout text;
    text.dpi = dpi;
    text.widthPx = width;
    text.heightPx = height;
    text.fontPt = fontPt;
    text.seed = seed;
    const std::optional<Page> page = render(text, error);
    if (!page) return std::nullopt;
    LargeSheet sheet;
    sheet.width = width;
    sheet.height = height;
    sheet.rgb.resize(size_t(width) * height * 3);
    for (size_t i = 0; i < page->grey.size(); ++i)
        sheet.rgb[3 * i] = sheet.rgb[3 * i + 1] = sheet.rgb[3 * i + 2] = page->grey[i];

    // A generator apart from the text page's, so that blocks and rules are drawn from a sequence
    // of their own. The multiplication wraps at 32 bits, which is harmless for a seed.
    std::mt19937 rng(seed * 2654435761u + 17);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    const double mm = dpi / 25.4;
    const int seam = width / 2;
    // Tinted blocks across the middle, multiplied over the text so the ink stays dark.
    const std::array<std::array<uint8_t, 3>, 4> tints{
        {{255, 214, 214}, {206, 232, 255}, {214, 246, 206}, {255, 240, 190}}};
    for (int b = 0; b < 3; ++b) {
        // Each side reaches at least 20 mm from the middle, so every block crosses the seam and
        // shows on both halves.
        const int x0 = seam - int(uniform(20, 80) * mm), x1 = seam + int(uniform(20, 80) * mm);
        const int y0 = int(uniform(0.25, 0.75) * height),
                  y1 = std::min(height, y0 + int(uniform(15, 40) * mm));
        // Consecutive indexes modulo 4 give the three blocks of a sheet different tints: seed 5
        // takes tints 1, 2 and 3.
        const auto& tint = tints[size_t(b + int(seed)) % tints.size()];
        for (int y = y0; y < y1; ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
                for (int c = 0; c < 3; ++c) {
                    uint8_t& v = sheet.rgb[(size_t(y) * width + x) * 3 + c];
                    // White takes on the tint itself and black stays 0; a grey of 128 under 214
                    // becomes 107. Where blocks overlap, both tints are applied in turn.
                    v = uint8_t(v * tint[size_t(c)] / 255);
                }
    }
    // Rules in the top and bottom margins (the text keeps 0.8 inch), 0.5 mm thick, at rows of the seed.
    const double margin = 0.8 * dpi;
    const double thick = std::max(2.0, 0.5 * mm);
    // The elements of a braced list are evaluated from left to right, so the top rule uses the
    // first random number and the bottom rule the second.
    for (double y : {uniform(0.3, 0.6) * margin, height - uniform(0.3, 0.6) * margin}) {
        const int y0 = int(std::lround(y - thick / 2)), y1 = int(std::lround(y + thick / 2));
        for (int r = y0; r < y1; ++r)
            for (int x = int(margin / 2); x < width - int(margin / 2); ++x) {
                uint8_t* p = &sheet.rgb[(size_t(r) * width + x) * 3];
                p[0] = 20, p[1] = 30, p[2] = 90;
            }
        // The middle of the rows really painted, after rounding, rather than the `y` that was
        // asked for.
        sheet.crossing.push_back({"rule", (y0 + y1) / 2.0, {}});
    }
    // Text lines that run over the seam by more than a millimetre each way.
    for (const LineTruth& line : page->lines) {
        // The line's extent comes from its corners, and the mean of their heights serves as its
        // position; the division by 4 counts on four corners. At 300 dpi with the seam at column
        // 1000, a line must begin left of 988.2 and end right of 1011.8.
        double x0 = 1e9, x1 = -1e9, ySum = 0;
        for (const auto& c : line.corners) {
            x0 = std::min(x0, c[0]);
            x1 = std::max(x1, c[0]);
            ySum += c[1];
        }
        if (x0 < seam - mm && x1 > seam + mm) sheet.crossing.push_back({"text", ySum / 4, {}});
    }
    // Rules were added before the text lines, so sorting is needed to list the crossings from top
    // to bottom.
    std::sort(sheet.crossing.begin(), sheet.crossing.end(),
              [](const CrossingTruth& a, const CrossingTruth& b) { return a.sheetY < b.sheetY; });
    return sheet;
}

// One half's placement: from the half's paper (u, v) to the file and back.
struct Placement {
    // `place` paints through `inverse` while the truth is computed through `forward`, so a change
    // to one needs its mirror image in the other. Otherwise the recorded points drift off the
    // picture.
    int halfWidth = 0, height = 0, fileWidth = 0, fileHeight = 0;
    double cosA = 1, sinA = 0, scale = 1, dx = 0, dy = 0;
    bool turned = false;

    // Scales and turns about the half's middle, moves that to the file's middle plus the shift,
    // and only then applies the half turn to the file as a whole. Skew and shift thus describe the
    // file before it is turned: in a file 1000 pixels wide, a point at x = 200 ends at 800 when
    // turned.
    std::array<double, 2> forward(double u, double v) const {
        const double a = (u - halfWidth / 2.0) * scale, b = (v - height / 2.0) * scale;
        double x = cosA * a - sinA * b + fileWidth / 2.0 + dx;
        double y = sinA * a + cosA * b + fileHeight / 2.0 + dy;
        if (turned) x = fileWidth - x, y = fileHeight - y;
        return {x, y};
    }
    // Undoes the steps of `forward` in the opposite order. The half turn is its own inverse, and
    // the rotation is reversed by swapping the signs of the sines.
    std::array<double, 2> inverse(double x, double y) const {
        if (turned) x = fileWidth - x, y = fileHeight - y;
        const double a = x - fileWidth / 2.0 - dx, b = y - fileHeight / 2.0 - dy;
        return {(cosA * a + sinA * b) / scale + halfWidth / 2.0,
                (-sinA * a + cosA * b) / scale + height / 2.0};
    }
};

// `x0` is the sheet's column of the half's first column.
HalfImage place(const LargeSheet& sheet, int x0, const Placement& at, uint32_t seed) {
    HalfImage img;
    img.width = at.fileWidth;
    img.height = at.fileHeight;
    img.rgb.resize(size_t(img.width) * img.height * 3);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-3, 3);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            uint8_t* out = &img.rgb[(size_t(y) * img.width + x) * 3];
            // Asks for the pixel's centre, hence the halves. Going from file to paper gives every
            // file pixel exactly one value, with no gaps at any skew or scale.
            const auto [u, v] = at.inverse(x + 0.5, y + 0.5);
            if (u < 0 || v < 0 || u >= at.halfWidth || v >= at.height) {
                // One value for all three channels varies the brightness and leaves the backing's
                // cast unchanged. Three levels either way keep the sums well inside a byte.
                const int n = noise(rng);
                for (int c = 0; c < 3; ++c)
                    out[c] = uint8_t(kBacking[c] + n);
                continue;
            }
            // Bilinear within the half, so nothing of the other half shows at the seam.
            const double fx = std::clamp(u - 0.5, 0.0, at.halfWidth - 1.0),
                         fy = std::clamp(v - 0.5, 0.0, at.height - 1.0);
            // Stopping at the last but one column keeps `ix + 1` inside the half. For u = 10.25,
            // fx is 9.75, so columns 9 and 10 are mixed 1 to 3; at the very last column the weight
            // becomes 1 instead of the index running over.
            const int ix = std::min(int(fx), at.halfWidth - 2), iy = std::min(int(fy), at.height - 2);
            const double wx = fx - ix, wy = fy - iy;
            for (int c = 0; c < 3; ++c) {
                auto s = [&](int xx, int yy) {
                    // `x0` is added only here, after the clamping, so the limits above apply to
                    // the half and not to the whole sheet.
                    return double(sheet.rgb[(size_t(yy) * sheet.width + x0 + xx) * 3 + c]);
                };
                const double top = s(ix, iy) * (1 - wx) + s(ix + 1, iy) * wx;
                const double bottom = s(ix, iy + 1) * (1 - wx) + s(ix + 1, iy + 1) * wx;
                out[c] = uint8_t(std::lround(top * (1 - wy) + bottom * wy));
            }
        }
    return img;
}

} // namespace

// Renders the whole sheet once, cuts both halves from it and lays each into a file of its own with
// random skew, scale and shift. The truth is calculated from the same placements that paint the
// pixels. Nothing is returned if any sheet fails to render.
std::optional<SheetHalves> renderSheetHalves(const SheetHalvesLayout& layout, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<SheetHalves> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (layout.dpi < 100 || layout.dpi > 600) return fail("the resolution must be between 100 and 600 dpi");
    if (layout.maxShiftMm < 0 || layout.maxSkewDeg < 0 || layout.maxSkewDeg > 5 || layout.maxScale < 0 ||
        layout.maxScale > 0.05)
        return fail("the shift, skew or scale limit is out of range");
    // Keeps a border of backing around the half even when it is shifted as far as allowed.
    if (layout.backingMm < layout.maxShiftMm + 5)
        return fail("the backing must be at least 5 mm wider than the largest shift");
    if (layout.sharedStripMm < 0 || layout.sharedStripMm > 100)
        return fail("the shared strip must be between 0 and 100 mm wide");
    const double mm = layout.dpi / 25.4;
    const double wMm = layout.paper == SheetPaper::A3 ? 420 : 364,
                 hMm = layout.paper == SheetPaper::A3 ? 297 : 257;
    SheetHalves out;
    out.dpi = layout.dpi;
    out.paper = layout.paper;
    // The width is rounded as a half and then doubled, so it is always even and both halves are
    // equally wide. A3 at 300 dpi gives 2 x 2480 = 4960 by 3508 pixels.
    out.sheetPx = {2 * int(std::lround(wMm * mm / 2)), int(std::lround(hMm * mm))};
    const int halfWidth = out.sheetPx[0] / 2, height = out.sheetPx[1];
    // How far each half runs past the middle, and the width of each cut.
    const int past = int(std::lround(layout.sharedStripMm * mm / 2)), cutWidth = halfWidth + past;

    std::optional<LargeSheet> sheet =
        renderSheet(out.sheetPx[0], height, layout.dpi, layout.fontPt, layout.seed, error);
    if (!sheet) return std::nullopt;
    std::optional<LargeSheet> other;
    if (layout.unrelated) {
        // A different seed and a larger type make the second file's half come from another sheet
        // of the same size.
        other = renderSheet(out.sheetPx[0], height, layout.dpi, layout.fontPt + 3, layout.seed + 7919, error);
        if (!other) return std::nullopt;
    }

    // File 0 and file 1: which half each is and whether it is turned.
    const HalvesCase c = layout.order;
    // These two cases put the left half into file 0, the others the right half. File 0 is never
    // turned; a half turn can only fall on file 1.
    const bool leftFirst = c == HalvesCase::LeftFirst || c == HalvesCase::RightTurned;
    const std::array<int, 2> sides{leftFirst ? 0 : 1, leftFirst ? 1 : 0};
    const std::array<bool, 2> turned{false,
                                     c == HalvesCase::RightTurned || c == HalvesCase::LeftTurnedSecond};

    std::mt19937 rng(layout.seed * 40503u + 3);
    auto uniform = [&](double limit) {
        // A limit of zero takes no number from the generator, so switching one distortion off
        // changes the later values for the same seed.
        return limit > 0 ? std::uniform_real_distribution<double>(-limit, limit)(rng) : 0.0;
    };
    const int backing = int(std::lround(layout.backingMm * mm));
    std::array<Placement, 2> at;
    std::array<double, 2> seamU{};
    for (int f = 0; f < 2; ++f) {
        HalfTruth& t = out.halves[size_t(f)];
        t.side = sides[size_t(f)];
        t.rotation = turned[size_t(f)] ? 180 : 0;
        t.skewDeg = uniform(layout.maxSkewDeg);
        // Only the right half is rescaled, so the left one stays at the nominal size and the
        // factor is also the ratio between the two.
        t.scale = t.side == 1 ? 1 + uniform(layout.maxScale) : 1.0;
        t.shiftMm = {uniform(layout.maxShiftMm), uniform(layout.maxShiftMm)};
        Placement& p = at[size_t(f)];
        p.halfWidth = cutWidth;
        p.height = height;
        p.fileWidth = cutWidth + 2 * backing;
        p.fileHeight = height + 2 * backing;
        p.cosA = std::cos(t.skewDeg * kPi / 180);
        p.sinA = std::sin(t.skewDeg * kPi / 180);
        p.scale = t.scale;
        p.dx = t.shiftMm[0] * mm;
        p.dy = t.shiftMm[1] * mm;
        p.turned = turned[size_t(f)];
        // Clockwise from the paper's own upper left corner. In a turned file that corner therefore
        // lies at the lower right.
        t.paper = {p.forward(0, 0), p.forward(cutWidth, 0), p.forward(cutWidth, height),
                   p.forward(0, height)};
        // The sheet's middle, in the half's own columns: the left cut starts at the sheet's edge
        // and meets it after half a sheet, while the right cut starts `past` pixels before it.
        seamU[size_t(f)] = t.side == 0 ? halfWidth : past;
        t.seam = {p.forward(seamU[size_t(f)], 0), p.forward(seamU[size_t(f)], height)};
        const LargeSheet& from = f == 1 && other ? *other : *sheet;
        // The right cut begins at 4960 - 2539 = 2421 in the example above, which is 59 columns
        // before the middle. Adding the file's number to the seed gives each backing its own
        // noise.
        out.files[size_t(f)] =
            place(from, t.side == 0 ? 0 : out.sheetPx[0] - cutWidth, p, layout.seed * 31u + uint32_t(f));
    }
    if (!layout.unrelated) {
        // The pair names the left half's file and rotation, then the right half's. With
        // RightTurned it is 0, 0, 1, 180; with LeftTurnedSecond it is 1, 180, 0, 0. Unrelated
        // halves get neither a pair nor crossings.
        const int left = sides[0] == 0 ? 0 : 1, right = 1 - left;
        out.pair = std::array<int, 4>{left, out.halves[size_t(left)].rotation, right,
                                      out.halves[size_t(right)].rotation};
        // Each line is copied so that its two points can be filled in. Both come from the same
        // height on the sheet, so they are the same spot of the paper seen in either file.
        for (CrossingTruth line : sheet->crossing) {
            for (int f = 0; f < 2; ++f)
                line.at[size_t(f)] = at[size_t(f)].forward(seamU[size_t(f)], line.sheetY);
            out.crossing.push_back(line);
        }
    }
    return out;
}

// Cuts an upright rectangle out of the skewed paper, free of backing. Corners are sorted by their
// side of the paper's centre and not by index, so turned files work as well.
HalfImage croppedPaper(const SheetHalves& halves, int file) {
    const HalfImage& from = halves.files[size_t(file)];
    const auto& p = halves.halves[size_t(file)].paper;
    const double cx = (p[0][0] + p[2][0]) / 2, cy = (p[0][1] + p[2][1]) / 2;
    double x0 = 0, x1 = from.width, y0 = 0, y1 = from.height;
    // Of the two corners on each side, the one nearer the centre sets the limit, which leaves out
    // the slanting wedges. Starting from the file's bounds keeps the cut inside the image.
    for (const auto& c : p) {
        if (c[0] < cx)
            x0 = std::max(x0, c[0]);
        else
            x1 = std::min(x1, c[0]);
        if (c[1] < cy)
            y0 = std::max(y0, c[1]);
        else
            y1 = std::min(y1, c[1]);
    }
    // Rounds inward and gives up one more pixel, as edge pixels may be mixed. Limits of 100.3 and
    // 900.7 give a left of 102 and a width of 899 - 102 = 797.
    const int left = int(std::ceil(x0)) + 1, top = int(std::ceil(y0)) + 1;
    HalfImage out;
    out.width = std::max(0, int(std::floor(x1)) - 1 - left);
    out.height = std::max(0, int(std::floor(y1)) - 1 - top);
    out.rgb.resize(size_t(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y)
        std::copy_n(&from.rgb[(size_t(y + top) * from.width + left) * 3], size_t(out.width) * 3,
                    &out.rgb[size_t(y) * out.width * 3]);
    return out;
}

// Builds the JSON by hand without escaping strings, which suffices for the kinds set here, "rule"
// and "text". A new kind containing quotes or backslashes would need escaping.
std::string SheetHalves::truthJson() const {
    std::ostringstream o;
    // The default of six digits would cut the fractions of coordinates in the thousands; ten keep
    // them well below a pixel.
    o.precision(10);
    auto point = [&](const std::array<double, 2>& p) { o << "[" << p[0] << ", " << p[1] << "]"; };
    o << "{\n  \"dpi\": " << dpi << ",\n  \"paper\": \"" << (paper == SheetPaper::A3 ? "a3" : "b4")
      << "\",\n  \"sheet_px\": [" << sheetPx[0] << ", " << sheetPx[1] << "],\n  \"files\": [";
    for (int f = 0; f < 2; ++f) {
        const HalfTruth& t = halves[size_t(f)];
        o << (f ? ",\n" : "\n") << "    {\"width\": " << files[size_t(f)].width
          << ", \"height\": " << files[size_t(f)].height << ", \"side\": \""
          << (t.side == 0 ? "left" : "right") << "\", \"rotation\": " << t.rotation
          << ", \"skew_deg\": " << t.skewDeg << ", \"scale\": " << t.scale << ", \"shift_mm\": ";
        point(t.shiftMm);
        o << ", \"paper\": [";
        for (int i = 0; i < 4; ++i) {
            if (i) o << ", ";
            point(t.paper[size_t(i)]);
        }
        o << "], \"seam\": [";
        point(t.seam[0]);
        o << ", ";
        point(t.seam[1]);
        o << "]}";
    }
    o << "\n  ],\n  \"pair\": ";
    if (pair)
        o << "[" << (*pair)[0] << ", " << (*pair)[1] << ", " << (*pair)[2] << ", " << (*pair)[3] << "]";
    else
        o << "null";
    o << ",\n  \"crossing\": [";
    for (size_t i = 0; i < crossing.size(); ++i) {
        o << (i ? ",\n" : "\n") << "    {\"kind\": \"" << crossing[i].kind
          << "\", \"sheet_y\": " << crossing[i].sheetY << ", \"at\": [";
        point(crossing[i].at[0]);
        o << ", ";
        point(crossing[i].at[1]);
        o << "]}";
    }
    // An empty list closes right after its bracket; otherwise the closing bracket goes on a line
    // of its own.
    o << (crossing.empty() ? "]\n}\n" : "\n  ]\n}\n");
    return o.str();
}

// Writes the images as stem-1.jpg and stem-2.jpg and the truth last. If a step fails, the files
// already written stay behind.
bool writeSheetHalves(const SheetHalves& halves, const std::string& stem, std::string* error) {
    for (int f = 0; f < 2; ++f) {
        // The frame carries just the size and resolution; its grey samples stay unset because the
        // pixels are passed separately.
        Page frame;
        frame.width = halves.files[size_t(f)].width;
        frame.height = halves.files[size_t(f)].height;
        frame.dpi = halves.dpi;
        const std::string path = stem + "-" + std::to_string(f + 1) + ".jpg";
        if (!writeColourJpeg(frame, halves.files[size_t(f)].rgb, path, 92, error)) return false;
    }
    // The truth goes to a temporary name and is renamed when written, so a half-written file
    // doesn't appear under the final name. The inner block closes the stream before the rename.
    const std::string tmp = stem + ".json.tmp";
    {
        std::ofstream json(tmp, std::ios::binary | std::ios::trunc);
        json << halves.truthJson();
        if (!json) {
            if (error) *error = "cannot write " + stem + ".json";
            return false;
        }
    }
    if (std::rename(tmp.c_str(), (stem + ".json").c_str()) != 0) {
        if (error) *error = "cannot write " + stem + ".json";
        return false;
    }
    return true;
}

} // namespace qv::pagegen
