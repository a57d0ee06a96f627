// The snap of a drawn area to the card inside it: the overhead position search within an area that
// the user drew loosely around a card lying on an A4 overhead scan (150 and 300 dpi), against an
// OpenCV pipeline doing the same work on the same area (grey copy, Otsu threshold, outer contours, the
// largest one's minimum-area rectangle). The editor gives the snap 0.3 s, its animation's length;
// the search's median and worst time are printed against that goal, with the corner errors of both.
#include "DigPhoto.h"
#include "DigSearch.h"

#include "qv/bench/RunTimes.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using qvfw::digtest::AreaAround;
using qvfw::digtest::MakePhoto;
using qvfw::digtest::Photo;

constexpr double kGoalMs = 300;
constexpr int kDpis[] = {150, 300};
constexpr int kTimedCalls = 20; // single calls timed after the table, for the median and the worst

struct Scene {
    Photo photo;
    KELVADIGPOS area{};
};

Scene& SceneAt(int dpi) {
    static Scene scenes[2] = {{MakePhoto(150, 4), {}}, {MakePhoto(300, 4), {}}};
    Scene& s = scenes[dpi == 150 ? 0 : 1];
    s.area = AreaAround(s.photo, 12 * dpi / 25.4);
    return s;
}

int32_t Ours(Scene& s, KELVADIGPOS& pos) {
    KELVADIGPOS area = s.area;
    return KelvaDigGetPosArea(&s.photo.img, &area, &pos);
}

// The peer: the largest outer contour of the thresholded area and its minimum-area rectangle.
bool Peer(const Scene& s, cv::Point2f corners[4]) {
    const cv::Rect roi(int(s.area.ptUL.x), int(s.area.ptUL.y), int(s.area.ptUR.x - s.area.ptUL.x),
                       int(s.area.ptDL.y - s.area.ptUL.y));
    cv::Mat grey, bw;
    cv::cvtColor(s.photo.mat(roi), grey, cv::COLOR_BGR2GRAY);
    cv::threshold(grey, bw, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(bw, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    if (contours.empty()) return false;
    const auto& best = *std::max_element(contours.begin(), contours.end(), [](const auto& a, const auto& b) {
        return cv::contourArea(a) < cv::contourArea(b);
    });
    cv::minAreaRect(best).points(corners);
    for (int i = 0; i < 4; ++i)
        corners[i] += cv::Point2f(float(roi.x), float(roi.y));
    return true;
}

void BM_Ours(benchmark::State& state) {
    Scene& s = SceneAt(int(state.range(0)));
    for (auto _ : state) {
        KELVADIGPOS pos{};
        if (Ours(s, pos) != 0) state.SkipWithError("the search found no card");
        benchmark::DoNotOptimize(pos);
    }
}

void BM_OpenCV(benchmark::State& state) {
    Scene& s = SceneAt(int(state.range(0)));
    for (auto _ : state) {
        cv::Point2f c[4];
        if (!Peer(s, c)) state.SkipWithError("the peer found no contour");
        benchmark::DoNotOptimize(c);
    }
}

BENCHMARK(BM_Ours)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCV)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

// Worst corner error in millimetres: ours in the search's corner order, the peer's rectangle matched
// to the nearest true corner.
double OursError(Scene& s, int dpi) {
    KELVADIGPOS pos{};
    if (Ours(s, pos) != 0) return -1;
    const tagPOINT found[4] = {pos.ptUL, pos.ptUR, pos.ptDL, pos.ptDR};
    double worst = 0;
    for (int i = 0; i < 4; ++i)
        worst =
            std::max(worst, std::hypot(found[i].x - s.photo.corner[i].x, found[i].y - s.photo.corner[i].y));
    return worst * 25.4 / dpi;
}

double PeerError(Scene& s, int dpi) {
    cv::Point2f c[4];
    if (!Peer(s, c)) return -1;
    double worst = 0;
    for (const cv::Point2d& t : s.photo.corner) {
        double nearest = 1e9;
        for (const cv::Point2f& p : c)
            nearest = std::min(nearest, std::hypot(p.x - t.x, p.y - t.y));
        worst = std::max(worst, nearest);
    }
    return worst * 25.4 / dpi;
}

template <typename F> double Millis(F f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    qv::bench::RunTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nsnap of a drawn area to the card inside it (A4 overhead scan, card turned 4 degrees, area "
                "12 mm loose)\n");
    for (int dpi : kDpis) {
        Scene& s = SceneAt(dpi);
        std::vector<double> oursMs, peerMs;
        for (int i = 0; i < kTimedCalls; ++i) {
            KELVADIGPOS pos{};
            cv::Point2f c[4];
            oursMs.push_back(Millis([&] { Ours(s, pos); }));
            peerMs.push_back(Millis([&] { Peer(s, c); }));
        }
        const qv::bench::Spread ours = qv::bench::spreadOf(oursMs), peer = qv::bench::spreadOf(peerMs);
        std::printf("%3d dpi  ours median %.1f ms, worst %.1f ms (goal %.0f ms: %s)  OpenCV median %.1f ms  "
                    "ratio %.2f  corner error ours %.2f mm, OpenCV %.2f mm  n=%zu\n",
                    dpi, ours.median, ours.high, kGoalMs, ours.high <= kGoalMs ? "met" : "missed",
                    peer.median, peer.median > 0 ? ours.median / peer.median : 0.0, OursError(s, dpi),
                    PeerError(s, dpi), ours.count);
    }
    return 0;
}
