#pragma once

// Synthetic page images for the image framework's tests: shapes drawn with OpenCV on a supersampled
// canvas and reduced by area averaging, so edges are anti-aliased as a scanner sees them. Every shape
// drawn is recorded with the page as its truth.

#include <cstdint>
#include <string>
#include <vector>

namespace qv::synth {

// One drawn shape: its kind ("rect", "disc"), the pixels it covers on the page (inclusive box) and
// the colour it was drawn with.
struct Shape {
    std::string kind;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint8_t colour[3] = {};
};

struct Page {
    int width = 0, height = 0, dpi = 0, channels = 1;
    std::vector<uint8_t> pixels; // rows of width x channels bytes, no padding
    std::vector<Shape> truth;

    int rowBytes() const { return width * channels; }
    uint8_t at(int x, int y, int c = 0) const {
        return pixels[size_t(y) * rowBytes() + size_t(x) * channels + c];
    }
};

// Pixels spanned by a length in millimetres, as the judgements measure it: trunc(dpi x mm / 25.4) + 1.
int pixelsSpanning(double mm, int dpi);
// trunc(dpi x mm / 25.4).
int mmToPx(double mm, int dpi);

class Canvas {
public:
    // channels 1 (grey) or 3 (three channel bytes in the order given to the colours).
    Canvas(int width, int height, int dpi, int channels, const uint8_t paper[3], int supersample = 4);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // A filled rectangle covering the page pixels x .. x + w - 1, y .. y + h - 1 (fractional positions
    // give anti-aliased edges).
    void rect(double x, double y, double w, double h, const uint8_t colour[3]);
    // A filled disc of radius r (pixels) centred on (cx, cy) in page pixel coordinates.
    void disc(double cx, double cy, double r, const uint8_t colour[3]);
    Page finish() const;

private:
    struct Impl;
    Impl* impl_;
};

// Convenience: a uniform page.
Page uniform(int width, int height, int dpi, int channels, uint8_t value);

} // namespace qv::synth
