/*
 * Draws shapes on a cv::Mat enlarged by the supersample factor, which finish shrinks to page size
 * and copies into tightly packed rows. Positions are scaled up on the way in, while the truth
 * boxes stay in page pixels. Later shapes paint over earlier ones, yet the truth entries of both
 * remain, in drawing order. finish only reads the canvas, so drawing may go on after it.
 */
#include "qv/synth/SynthImage.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>

namespace qv::synth {

int mmToPx(double mm, int dpi) {
    // The cast drops the fraction: 10 mm at 300 dpi is 118.11, so 118, and pixelsSpanning gives
    // 119.
    return int(dpi * mm / 25.4);
}

int pixelsSpanning(double mm, int dpi) {
    return mmToPx(mm, dpi) + 1;
}

struct Canvas::Impl {
    int width, height, dpi, channels, s;
    cv::Mat big;
    std::vector<Shape> truth;
    cv::Scalar colour(const uint8_t c[3]) const {
        return channels == 1 ? cv::Scalar(c[0]) : cv::Scalar(c[0], c[1], c[2]);
    }
};

Canvas::Canvas(int width, int height, int dpi, int channels, const uint8_t paper[3], int supersample)
    : impl_(new Impl{width, height, dpi, channels, supersample, {}, {}}) {
    impl_->big = cv::Mat(height * supersample, width * supersample, channels == 1 ? CV_8UC1 : CV_8UC3,
                         impl_->colour(paper));
}

Canvas::~Canvas() {
    delete impl_;
}

void Canvas::rect(double x, double y, double w, double h, const uint8_t colour[3]) {
    const int s = impl_->s;
    const cv::Point a(int(std::lround(x * s)), int(std::lround(y * s)));
    // cv::rectangle includes both corners, hence the minus one: with s = 4, x = 2 and w = 3 it
    // fills columns 8 to 19, exactly page columns 2 to 4.
    const cv::Point b(int(std::lround((x + w) * s)) - 1, int(std::lround((y + h) * s)) - 1);
    cv::rectangle(impl_->big, a, b, impl_->colour(colour), cv::FILLED, cv::LINE_8);
    // The box takes in partly covered pixels, so x = 2.5 with w = 3 gives 2 to 5. It is not
    // clipped to the page.
    Shape shape{
        "rect", int(std::floor(x)), int(std::floor(y)), int(std::ceil(x + w)) - 1, int(std::ceil(y + h)) - 1,
        {}};
    // Three bytes are read even for a grey canvas, which draws with the first alone.
    std::memcpy(shape.colour, colour, 3);
    impl_->truth.push_back(shape);
}

void Canvas::disc(double cx, double cy, double r, const uint8_t colour[3]) {
    const int s = impl_->s;
    // Centres of page pixels lie at +0.5; the supersampled circle is centred on the same point.
    const cv::Point c(int(std::lround((cx + 0.5) * s - 0.5)), int(std::lround((cy + 0.5) * s - 0.5)));
    cv::circle(impl_->big, c, int(std::lround(r * s)), impl_->colour(colour), cv::FILLED, cv::LINE_8);
    // With cx = 10 and r = 3 the disc spans 7.5 to 13.5, so it touches pixels 7 to 13.
    Shape shape{"disc",
                int(std::floor(cx - r)),
                int(std::floor(cy - r)),
                int(std::ceil(cx + r)),
                int(std::ceil(cy + r)),
                {}};
    std::memcpy(shape.colour, colour, 3);
    impl_->truth.push_back(shape);
}

Page Canvas::finish() const {
    cv::Mat small;
    cv::resize(impl_->big, small, cv::Size(impl_->width, impl_->height), 0, 0, cv::INTER_AREA);
    Page page;
    page.width = impl_->width;
    page.height = impl_->height;
    page.dpi = impl_->dpi;
    page.channels = impl_->channels;
    page.pixels.resize(size_t(page.rowBytes()) * page.height);
    // Copied row by row because a cv::Mat may pad its rows.
    for (int y = 0; y < page.height; ++y)
        std::memcpy(page.pixels.data() + size_t(y) * page.rowBytes(), small.ptr(y), size_t(page.rowBytes()));
    page.truth = impl_->truth;
    return page;
}

Page uniform(int width, int height, int dpi, int channels, uint8_t value) {
    const uint8_t paper[3] = {value, value, value};
    Page page{width, height, dpi, channels, {}, {}};
    page.pixels.assign(size_t(width) * channels * height, value);
    (void)paper;
    return page;
}

} // namespace qv::synth
