// A white sheet on a noisy grey backing, turned about its centre, with anti-aliased edges.
#include <qv/pagegen/PageGen.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace qv::pagegen {

// Pixels are computed backwards: each one is turned into the sheet's upright coordinates and
// blended there from sheet, shadow and backing. The streak columns are drawn from the generator
// before the noise, so changing their number also changes the noise for the same seed.
std::optional<Sheet> renderSheet(const SheetLayout& layout, std::string* error) {
    auto fail = [error](const char* message) -> std::optional<Sheet> {
        if (error != nullptr) *error = message;
        return std::nullopt;
    };
    if (layout.dpi < 50 || layout.dpi > 1200) return fail("dpi outside 50..1200");
    // Written as a negated condition so that NaN fails too, as every comparison with it is false.
    // A NaN margin gets past its own test but is caught by the shadow test after it.
    if (!(layout.size.widthMm > 0 && layout.size.heightMm > 0 && layout.size.widthMm <= 500 &&
          layout.size.heightMm <= 1000))
        return fail("sheet size outside 0..500 x 0..1000 mm");
    if (!std::isfinite(layout.angleDeg) || std::fabs(layout.angleDeg) > 45)
        return fail("angle outside -45..45");
    if (layout.marginMm < 0 || layout.marginMm > 100) return fail("margin outside 0..100 mm");
    if (!(layout.shadowMm >= 0 && layout.shadowMm <= layout.marginMm))
        return fail("shadow outside 0..margin");

    const double pxPerMm = layout.dpi / 25.4;
    const double w = layout.size.widthMm * pxPerMm, h = layout.size.heightMm * pxPerMm;
    const double a = layout.angleDeg * std::numbers::pi / 180.0, c = std::cos(a), s = std::sin(a);
    // Width and height of the upright box around the turned sheet. A sheet of 100 x 200 pixels at
    // 30 degrees needs 86.6 + 100 = 186.6 across and 50 + 173.2 = 223.2 down.
    const double boxW = std::fabs(w * c) + std::fabs(h * s), boxH = std::fabs(w * s) + std::fabs(h * c);
    const double margin = layout.marginMm * pxPerMm;
    const double shadow = layout.shadowMm * pxPerMm;

    Sheet sheet;
    sheet.dpi = layout.dpi;
    sheet.angleDeg = layout.angleDeg;
    sheet.width = int(std::ceil(boxW + 2 * margin));
    sheet.height = int(std::ceil(boxH + 2 * margin));
    const double cx = sheet.width / 2.0, cy = sheet.height / 2.0;
    // Upright offsets (u across, v down from the centre) to the page: clockwise on screen.
    auto place = [&](double u, double v) {
        return std::array<double, 2>{cx + u * c - v * s, cy + u * s + v * c};
    };
    // Upper left, lower left, lower right, upper right, as seen on the upright sheet.
    // renderFedSheet relies on this order when it takes corners 0 and 3 as the ends of the top
    // edge.
    sheet.corners = {place(-w / 2, -h / 2), place(-w / 2, h / 2), place(w / 2, h / 2), place(w / 2, -h / 2)};

    std::mt19937 rng(layout.seed);
    // The halving is an integer division, so a noise of 5 gives values from -2 to 2.
    std::uniform_int_distribution<int> noise(-layout.backingNoise / 2, layout.backingNoise / 2);
    std::uniform_int_distribution<int> column(0, sheet.width - 1);
    for (int i = 0; i < layout.streaks; ++i)
        sheet.streakColumns.push_back(column(rng));

    sheet.grey.resize(size_t(sheet.width) * sheet.height);
    for (int y = 0; y < sheet.height; ++y) {
        for (int x = 0; x < sheet.width; ++x) {
            // Pixel centre in upright coordinates; coverage from the distance to the nearest edge.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            // The reverse of the rotation in `place`; the two must keep matching signs, or the
            // corners would no longer describe the drawn sheet.
            const double u = dx * c + dy * s, v = -dx * s + dy * c;
            const double inside = std::min(w / 2 - std::fabs(u), h / 2 - std::fabs(v));
            // The edge fades over one pixel: a centre 0.25 pixels inside gives 0.75 sheet, one
            // right on the edge 0.5.
            const double cover = std::clamp(inside + 0.5, 0.0, 1.0);
            // Beyond the leading or trailing edge the shadow covers the backing.
            const double beyond = std::fabs(v) - h / 2;
            // Under the sheet `beyond` is negative and the shade is full, so the edge pixels blend
            // into shadow without a light seam. With a shadow of 10 pixels, a centre 10.2 beyond
            // the edge still gets 0.3 of it.
            const double shade =
                shadow > 0 && std::fabs(u) < w / 2 ? std::clamp(shadow - beyond + 0.5, 0.0, 1.0) : 0.0;
            const double plain = std::clamp(layout.backingGrey + noise(rng), 0, 255);
            const double backing = shade * layout.shadowGrey + (1 - shade) * plain;
            sheet.grey[size_t(y) * sheet.width + x] =
                uint8_t(std::lround(cover * layout.sheetGrey + (1 - cover) * backing));
        }
    }
    // Painted last and over the full height, so streaks cross sheet, shadow and backing alike and
    // stay vertical whatever the sheet's angle.
    for (int col : sheet.streakColumns)
        for (int y = 0; y < sheet.height; ++y)
            sheet.grey[size_t(y) * sheet.width + col] = 40;
    return sheet;
}

// Searches for the margin at which the sheet's top edge passes through the sensor's point, given
// in millimetres from the page's upper left corner. `layout` is a copy, so the caller's margin
// stays as it was.
std::optional<Sheet> renderFedSheet(SheetLayout layout, double sensorXmm, double sensorYmm,
                                    std::string* error) {
    const double px = layout.dpi / 25.4;
    // Moving the margin moves the sheet across as well: a few rounds settle the crossing.
    for (int round = 0; round < 3; ++round) {
        auto sheet = renderSheet(layout, error);
        if (!sheet) return sheet;
        const auto& ul = sheet->corners[0];
        const auto& ur = sheet->corners[3];
        const double col = sensorXmm * px;
        // A sensor column beside the top edge has no crossing to aim for, so the current margin is
        // kept. The test also rules out a zero divisor in the next line.
        if (col <= std::min(ul[0], ur[0]) || col >= std::max(ul[0], ur[0])) break;
        const double row = ul[1] + (ur[1] - ul[1]) * (col - ul[0]) / (ur[0] - ul[0]);
        // Moves the margin by the remaining error: with a margin of 10 mm, a sensor at 15 and the
        // edge found at 12, it becomes 13. The lower limit includes the shadow because renderSheet
        // refuses a shadow wider than the margin.
        layout.marginMm =
            std::clamp(layout.marginMm + sensorYmm - row / px, std::max(1.5, layout.shadowMm), 100.0);
    }
    // The last round may have changed the margin after its rendering, so the sheet is drawn once
    // more with the final value.
    return renderSheet(layout, error);
}

} // namespace qv::pagegen
