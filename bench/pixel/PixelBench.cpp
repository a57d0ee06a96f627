// Each primitive on a 2480 x 3508 colour page (A4 at 300 dpi) against the same operation called straight
// on OpenCV or libjpeg-turbo in the same run. Prints the ratio ours / peer for each pair at the end.
// On a busy machine run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// --benchmark_report_aggregates_only=true so that the ratios use medians of interleaved runs.
#include <qv/pixel/Primitives.h>

#include "qv/bench/RunTimes.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 2480, kHeight = 3508;

struct Page {
    QVIMG* img = nullptr;
    ImageDescriptionEx desc{};
    ImageDescriptionEx* handle = &desc;
    cv::Mat mat; // view of the same pixels
    std::vector<uint8_t> jpeg;

    Page() {
        QVRect r{0, 0, kHeight, kWidth};
        if (CreateNewQVIMGPtr(&img, &r, 24) != 0) std::abort();
        mat = cv::Mat(kHeight, kWidth, CV_8UC3, img->pData, size_t(img->nBPL));
        // A page-like picture: paper tone, text-like strokes, a photo block and some noise.
        mat.setTo(cv::Scalar(235, 232, 228));
        cv::RNG rng(7);
        for (int line = 0; line < 120; ++line)
            for (int word = 0; word < 14; ++word)
                cv::rectangle(mat, cv::Rect(150 + word * 150, 200 + line * 26, 40 + rng.uniform(20, 110), 14),
                              cv::Scalar(30, 30, 40), cv::FILLED);
        cv::Mat photo = mat(cv::Rect(300, 2400, 1200, 800));
        rng.fill(photo, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(255));
        cv::GaussianBlur(photo, photo, cv::Size(15, 15), 4);
        cv::Mat noise(mat.size(), CV_8UC3);
        rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(3));
        mat += noise;
        desc.width = kWidth;
        desc.height = kHeight;
        desc.hRes = desc.vRes = 300;
        desc.depth = 24;
        uint8_t* data = nullptr;
        int32_t len = 0;
        if (CompressJPEGWithIPP(img, &handle, 389, &data, &len) != 0) std::abort();
        jpeg.assign(data, data + len);
        std::free(data);
    }
};

Page& ThePage() {
    static Page page;
    return page;
}

void Ours_JpegDecode(benchmark::State& st) {
    Page& p = ThePage();
    for (auto _ : st) {
        ImageDescriptionEx d{};
        ImageDescriptionEx* h = &d;
        QVIMG* out = nullptr;
        if (ReadJPEG(p.jpeg.data(), int32_t(p.jpeg.size()), &h, &out) != 0) st.SkipWithError("decode");
        DisposeQVIMG(out);
    }
}

void Peer_JpegDecode(benchmark::State& st) {
    Page& p = ThePage();
    const cv::Mat encoded(1, int(p.jpeg.size()), CV_8UC1, p.jpeg.data());
    for (auto _ : st) {
        cv::Mat m = cv::imdecode(encoded, cv::IMREAD_COLOR);
        benchmark::DoNotOptimize(m.data);
    }
}

void Turbo_JpegDecode(benchmark::State& st) {
    Page& p = ThePage();
    tjhandle h = tjInitDecompress();
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 3);
    for (auto _ : st)
        tjDecompress2(h, p.jpeg.data(), p.jpeg.size(), out.data(), kWidth, kWidth * 3, kHeight, TJPF_RGB, 0);
    tjDestroy(h);
}

void Ours_JpegEncode(benchmark::State& st) {
    Page& p = ThePage();
    for (auto _ : st) {
        uint8_t* data = nullptr;
        int32_t len = 0;
        CompressJPEGWithIPP(p.img, &p.handle, 389, &data, &len); // quality 67, 4:2:0
        std::free(data);
    }
}

void Peer_JpegEncode(benchmark::State& st) {
    Page& p = ThePage();
    cv::Mat bgr;
    cv::cvtColor(p.mat, bgr, cv::COLOR_RGB2BGR); // OpenCV takes B, G, R; converted once, outside the loop
    std::vector<uint8_t> out;
    for (auto _ : st)
        cv::imencode(".jpg", bgr, out, {cv::IMWRITE_JPEG_QUALITY, 67});
}

void Turbo_JpegEncode(benchmark::State& st) {
    Page& p = ThePage();
    tjhandle h = tjInitCompress();
    for (auto _ : st) {
        unsigned char* data = nullptr;
        unsigned long len = 0;
        // The accurate DCT, as libjpeg's defaults (and ours) use.
        tjCompress2(h, p.img->pData, kWidth, p.img->nBPL, kHeight, TJPF_RGB, &data, &len, TJSAMP_420, 67,
                    TJFLAG_ACCURATEDCT);
        tjFree(data);
    }
    tjDestroy(h);
}

void Ours_Deskew(benchmark::State& st) {
    Page& p = ThePage();
    for (auto _ : st) {
        QVIMG* out = nullptr;
        DeskewImageWithIPP(p.img, &p.handle, &out, 2, 1, 1.5);
        DisposeQVIMG(out);
    }
}

void Peer_Deskew(benchmark::State& st) {
    Page& p = ThePage();
    const cv::Mat m = cv::getRotationMatrix2D(cv::Point2f((kWidth - 1) / 2.f, (kHeight - 1) / 2.f), 1.5, 1.0);
    for (auto _ : st) {
        cv::Mat out;
        cv::warpAffine(p.mat, out, m, p.mat.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                       cv::Scalar::all(255));
        benchmark::DoNotOptimize(out.data);
    }
}

void Ours_Resize(benchmark::State& st) {
    Page& p = ThePage();
    for (auto _ : st) {
        QVIMG* out = nullptr;
        ResizeImageWithIPPEx(p.img, &out, 2, 300, 200);
        DisposeQVIMG(out);
    }
}

void Peer_Resize(benchmark::State& st) {
    Page& p = ThePage();
    for (auto _ : st) {
        cv::Mat out;
        cv::resize(p.mat, out, cv::Size(kWidth * 2 / 3, kHeight * 2 / 3), 0, 0, cv::INTER_LINEAR);
        benchmark::DoNotOptimize(out.data);
    }
}

void Ours_Median(benchmark::State& st) {
    Page& p = ThePage();
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 3);
    // The filter reads a one-pixel margin: run it on the page's interior.
    const IppiSize roi{kWidth - 2, kHeight - 2};
    for (auto _ : st)
        IPPShare_ippiFilterMedian_8u_C3R(p.img->pData + p.img->nBPL + 3, p.img->nBPL, out.data(), kWidth * 3,
                                         roi, {3, 3}, {1, 1});
}

void Peer_Median(benchmark::State& st) {
    Page& p = ThePage();
    cv::Mat out(p.mat.size(), CV_8UC3); // both write into a buffer made once
    for (auto _ : st) {
        cv::medianBlur(p.mat, out, 3);
        benchmark::DoNotOptimize(out.data);
    }
}

// Ratios of ours against the peers, from the times of the console report.
void printRatios(const qv::bench::RunTimeReporter& times) {
    std::printf("\nratio ours / peer (1.00 = same speed; the goal is at most 1.05)\n");
    for (const char* op : {"JpegDecode", "JpegEncode", "Deskew", "Resize", "Median"}) {
        const double ours = times.time(std::string("Ours_") + op);
        for (const char* peer : {"Peer_", "Turbo_"}) {
            const double other = times.time(std::string(peer) + op);
            if (ours > 0 && other > 0)
                std::printf("  %-10s vs %-7s %.3f\n", op, peer[0] == 'P' ? "OpenCV" : "libjpeg-turbo",
                            ours / other);
        }
    }
}

} // namespace

BENCHMARK(Ours_JpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(Peer_JpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(Turbo_JpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_JpegEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(Peer_JpegEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(Turbo_JpegEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Deskew)->Unit(benchmark::kMillisecond);
BENCHMARK(Peer_Deskew)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Resize)->Unit(benchmark::kMillisecond);
BENCHMARK(Peer_Resize)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Median)->Unit(benchmark::kMillisecond);
BENCHMARK(Peer_Median)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    qv::bench::RunTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
