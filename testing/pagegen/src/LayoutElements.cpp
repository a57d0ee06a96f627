/*
 * Draws page elements such as photos, figures, boxes, rules and dot leaders into a 1-bit canvas
 * and returns for each its kind and inclusive corners as truth. Drawing goes through
 * BitCanvas::set, which ignores points off the page and only adds ink, so elements can overlap
 * without erasing each other.
 */
#include "qv/pagegen/LayoutElements.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace qv::pagegen {

// Without a pitch, rows are packed to whole bytes: 100 pixels take 13. The size of bits depends on
// rowBytes, which must therefore be declared before it in the class.
BitCanvas::BitCanvas(int w, int h, int pitch)
    : width(w), height(h), rowBytes(pitch > 0 ? pitch : (w + 7) / 8), bits(size_t(rowBytes) * h) {}

void BitCanvas::set(int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    bits[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80u >> (x % 8));
}

// Unlike set, this does not check the range.
bool BitCanvas::black(int x, int y) const {
    return (bits[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
}

namespace {

void fill(BitCanvas& page, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            page.set(x, y);
}

} // namespace

ElementTruth drawPhoto(BitCanvas& page, int x1, int y1, int x2, int y2, int pitch, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.08, 0.08);
    const double cx = pitch / 2.0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            // Tone 0.35 .. 0.9 of ink, with a gentle wave as a picture's shading has.
            const double t = 0.35 + 0.55 * double(x - x1) / std::max(1, x2 - x1) +
                             0.05 * std::sin((y - y1) * 0.05) + jitter(rng) * 0.2;
            // The radius that gives a dot the share t of its pitch x pitch cell: t = 0.5 and pitch
            // 8 give about 3.2. Jitter is drawn for each pixel, so dots get ragged edges.
            const double r = std::sqrt(std::clamp(t, 0.0, 1.0) * pitch * pitch / M_PI);
            const double dx = (x - x1) % pitch + 0.5 - cx, dy = (y - y1) % pitch + 0.5 - cx;
            if (dx * dx + dy * dy <= r * r) page.set(x, y);
        }
    for (int x = x1; x <= x2; ++x) { // the picture's edge
        page.set(x, y1);
        page.set(x, y2);
    }
    for (int y = y1; y <= y2; ++y) {
        page.set(x1, y);
        page.set(x2, y);
    }
    return {ElementKind::Photo, x1, y1, x2, y2};
}

ElementTruth drawFigure(BitCanvas& page, int x1, int y1, int x2, int y2, int thickness) {
    drawBox(page, x1, y1, x2, y2, kSidesAll, thickness);
    const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
    const double r = std::min(x2 - x1, y2 - y1) / 3.0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            if (std::abs(d - r) < thickness / 2.0 + 0.5) page.set(x, y);
        }
    // Stepping along the longer side moves at most one pixel each way, so the diagonals have no
    // gaps. The area must be larger than one pixel, as steps is a divisor.
    const int steps = std::max(x2 - x1, y2 - y1);
    for (int i = 0; i <= steps; ++i) {
        const int x = x1 + (x2 - x1) * i / steps, y = y1 + (y2 - y1) * i / steps;
        const int yy = y2 - (y2 - y1) * i / steps;
        for (int k = 0; k < thickness; ++k) {
            page.set(x + k, y);
            page.set(x + k, yy);
        }
    }
    return {ElementKind::Figure, x1, y1, x2, y2};
}

ElementTruth drawBox(BitCanvas& page, int x1, int y1, int x2, int y2, int sides, int thickness) {
    // Strokes grow inwards, so the corners given stay the outer edge.
    const int t = thickness - 1;
    if (sides & kSideTop) fill(page, x1, y1, x2, y1 + t);
    if (sides & kSideBottom) fill(page, x1, y2 - t, x2, y2);
    if (sides & kSideLeft) fill(page, x1, y1, x1 + t, y2);
    if (sides & kSideRight) fill(page, x2 - t, y1, x2, y2);
    return {ElementKind::Box, x1, y1, x2, y2, sides};
}

ElementTruth drawRule(BitCanvas& page, int x1, int y1, int x2, int y2) {
    fill(page, x1, y1, x2, y2);
    return {ElementKind::Rule, x1, y1, x2, y2};
}

ElementTruth drawUnderline(BitCanvas& page, int x1, int x2, int y, int thickness) {
    fill(page, x1, y, x2, y + thickness - 1);
    return {ElementKind::Underline, x1, y, x2, y + thickness - 1};
}

ElementTruth drawLeader(BitCanvas& page, int x1, int x2, int y, int dot, int pitch) {
    int last = x1;
    // Only whole dots are drawn, and the truth ends at the last one: from 0 to 20 with dot 3 and
    // pitch 8, that is 18. pitch must be positive.
    for (int x = x1; x + dot - 1 <= x2; x += pitch) {
        fill(page, x, y, x + dot - 1, y + dot - 1);
        last = x + dot - 1;
    }
    return {ElementKind::Leader, x1, y, last, y + dot - 1};
}

} // namespace qv::pagegen
