// Labelling, 1-bit quarter turns, projections and the 2x reduction of a 300-dpi A4 text page
// (2480 x 3508, generated with the test page generator) against the matching OpenCV call on the same
// page unpacked to one byte a pixel, in the same run. Prints the ratio ours / OpenCV for each pair.
// On a busy machine run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// --benchmark_report_aggregates_only=true so that the ratios use medians of interleaved runs.
#include "qv/bitmap/ABitmap.h"
#include "qv/bitmap/Label.h"
#include "qv/pagegen/PageGen.h"

#include "qv/bench/RunTimes.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

struct Page {
    std::vector<uint8_t> bits;
    CABitmap bmp;  // 1-bit view of `bits`
    cv::Mat bytes; // 255 = ink, 0 = paper

    Page() {
        qv::pagegen::PageLayout layout;
        layout.dpi = 300;
        layout.widthPx = 2480;
        layout.heightPx = 3508;
        layout.angleDeg = 1.3;
        std::string err;
        auto page = qv::pagegen::render(layout, &err);
        if (!page) {
            std::fprintf(stderr, "%s\n", err.c_str());
            std::abort();
        }
        int rb = 0;
        bits = page->bits(&rb);
        bmp.set(page->width, page->height, 1, rb, bits.data());
        cv::Mat grey(page->height, page->width, CV_8U, page->grey.data());
        bytes = grey < 128;
    }
};

Page& ThePage() {
    static Page page;
    return page;
}

void Ours_Label(benchmark::State& st) {
    const CABitmap& b = ThePage().bmp;
    for (auto _ : st) {
        CLbl_data d;
        lbl_main2(b, &d);
        benchmark::DoNotOptimize(d.count);
    }
}
void Ours_LabelImage(benchmark::State& st) {
    const CABitmap& b = ThePage().bmp;
    for (auto _ : st) {
        CLbl_data d;
        CABitmap img;
        lbl_main3(b, &d, img);
        benchmark::DoNotOptimize(d.count);
    }
}
void Peer_Label(benchmark::State& st) {
    const cv::Mat& m = ThePage().bytes;
    cv::Mat labels, stats, centroids;
    for (auto _ : st)
        benchmark::DoNotOptimize(cv::connectedComponentsWithStats(m, labels, stats, centroids, 8, CV_32S));
}
void Peer_LabelImage(benchmark::State& st) {
    Peer_Label(st);
}

void Ours_Turn90(benchmark::State& st) {
    const CABitmap& b = ThePage().bmp;
    for (auto _ : st) {
        CABitmap d;
        d.rotate90(b);
        benchmark::DoNotOptimize(d.m_data);
    }
}
void Peer_Turn90(benchmark::State& st) {
    const cv::Mat& m = ThePage().bytes;
    cv::Mat d;
    for (auto _ : st) {
        cv::rotate(m, d, cv::ROTATE_90_CLOCKWISE);
        benchmark::DoNotOptimize(d.data);
    }
}
void Ours_Turn180(benchmark::State& st) {
    const CABitmap& b = ThePage().bmp;
    for (auto _ : st) {
        CABitmap d;
        d.rotate180(b);
        benchmark::DoNotOptimize(d.m_data);
    }
}
void Peer_Turn180(benchmark::State& st) {
    const cv::Mat& m = ThePage().bytes;
    cv::Mat d;
    for (auto _ : st) {
        cv::rotate(m, d, cv::ROTATE_180);
        benchmark::DoNotOptimize(d.data);
    }
}

void Ours_Projection(benchmark::State& st) {
    const CABitmap& b = ThePage().bmp;
    std::vector<uint16_t> cols(static_cast<size_t>(b.m_width)), rows(static_cast<size_t>(b.m_height));
    for (auto _ : st) {
        b.proj(cols.data(), rows.data());
        benchmark::DoNotOptimize(cols.data());
    }
}
void Peer_Projection(benchmark::State& st) {
    const cv::Mat& m = ThePage().bytes;
    cv::Mat c, r;
    for (auto _ : st) {
        cv::reduce(m, c, 0, cv::REDUCE_SUM, CV_32S);
        cv::reduce(m, r, 1, cv::REDUCE_SUM, CV_32S);
        benchmark::DoNotOptimize(c.data);
    }
}

void Ours_Reduce2(benchmark::State& st) {
    const CABitmap& b = ThePage().bmp;
    for (auto _ : st) {
        CABitmap d;
        d.n_small(b, 2, 1);
        benchmark::DoNotOptimize(d.m_data);
    }
}
void Peer_Reduce2(benchmark::State& st) {
    const cv::Mat& m = ThePage().bytes;
    cv::Mat d;
    for (auto _ : st) {
        cv::resize(m, d, cv::Size(), 0.5, 0.5, cv::INTER_AREA); // non-zero where any pixel is ink
        benchmark::DoNotOptimize(d.data);
    }
}

// Ratios of ours against the peers, from the times of the console report.
void printRatios(const qv::bench::RunTimeReporter& times) {
    std::printf("\nratio ours / OpenCV (below 1.00: ours is faster; ours runs on one thread, OpenCV on %d)\n",
                cv::getNumThreads());
    for (const char* op : {"Label", "LabelImage", "Turn90", "Turn180", "Projection", "Reduce2"}) {
        const double ours = times.time(std::string("Ours_") + op),
                     peer = times.time(std::string("Peer_") + op);
        if (ours > 0 && peer > 0) std::printf("  %-12s %.3f\n", op, ours / peer);
    }
}

} // namespace

BENCHMARK(Ours_Label)->Unit(benchmark::kMillisecond);
BENCHMARK(Peer_Label)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_LabelImage)->Unit(benchmark::kMillisecond);
BENCHMARK(Peer_LabelImage)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Turn90)->Unit(benchmark::kMillisecond);
BENCHMARK(Peer_Turn90)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Turn180)->Unit(benchmark::kMillisecond);
BENCHMARK(Peer_Turn180)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Projection)->Unit(benchmark::kMillisecond);
BENCHMARK(Peer_Projection)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Reduce2)->Unit(benchmark::kMillisecond);
BENCHMARK(Peer_Reduce2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    qv::bench::RunTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
