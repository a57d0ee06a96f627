// The crop of a fed sheet (search, deskew and cut of a 300-dpi colour A4 page turned by 2.5 degrees,
// generated with the test page generator) against an OpenCV pipeline doing the same work: grey copy,
// Otsu threshold, outer contours, the largest one's minimum-area rectangle and an affine warp of the
// page into the upright cut. Both sides start from the same page and copy it first (ours hands the page
// over, the peer clones it), both run on one thread. Then the quality on 60 generated sheets (A4, A5,
// card and receipt; 0, +-0.7, +-2.5, +-5 degrees; 200 and 300 dpi, four at 600 dpi): the angle error in
// degrees and the corner error in millimetres of our position search (the feed sensor on the sheet's
// leading edge) and of the peer's rectangle.
#include "CropLib.h"
#include "Internal.h"

#include "qv/bench/RunTimes.h"
#include "qv/pagegen/PageGen.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using qv::pagegen::Sheet;
using qv::pagegen::SheetLayout;
using qv::pagegen::SheetSize;

constexpr double kSensorX = 118.4, kSensorY = 6.3; // front sensor of the crop of every page

// A sheet fed with its leading edge at the sensor row where the sensor column crosses it.
Sheet Fed(SheetSize size, double angle, int dpi) {
    SheetLayout layout;
    layout.size = size;
    layout.angleDeg = angle;
    layout.dpi = dpi;
    layout.shadowMm = 0.4;
    return *qv::pagegen::renderFedSheet(layout, kSensorX, kSensorY);
}

cv::Mat Colour(const Sheet& s) {
    cv::Mat grey(s.height, s.width, CV_8UC1, const_cast<uint8_t*>(s.grey.data()));
    cv::Mat colour;
    cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
    return colour;
}

// ---- Ours ----

QVIMG* PageRecord(const cv::Mat& colour, ImageDescriptionExHandle* desc, int dpi) {
    QVIMG* page = nullptr;
    QVRect rect{0, 0, colour.rows, colour.cols};
    qvfw::NewQVIMG(&page, &rect, 24);
    for (int y = 0; y < colour.rows; ++y)
        std::memcpy(page->pData + size_t(y) * page->nBPL, colour.ptr(y), size_t(colour.cols) * 3);
    ImageDescriptionExHandle d = qvfw::NewDescHandle();
    **d = ImageDescriptionEx{page->nWidth, page->nHeight, dpi, dpi, page->nSize, 24, 0};
    *desc = d;
    return page;
}

// The crop of every page; the size of the cut in *w, *h.
bool OursCrop(const cv::Mat& colour, int dpi, int* w, int* h) {
    ImageDescriptionExHandle desc = nullptr;
    QVIMG* page = PageRecord(colour, &desc, dpi);
    int64_t points[8];
    KELVADOCPOS found{};
    QVIMG* cut = nullptr;
    const OSErr r =
        qvfw::PaperCrop_Dazu(page, desc, 0, 1, 6, points, 0, 0, &cut, 0, 0, nullptr, 0, &found, 0);
    if (r == 0) {
        *w = cut->nWidth, *h = cut->nHeight;
        QvSvcDisposeQVIMG(cut);
    } else {
        QvSvcDisposeQVIMG(page);
    }
    qvfw::DisposeHandle(desc);
    return r == 0;
}

// ---- Peer ----

struct PeerFind {
    bool ok = false;
    cv::RotatedRect rect;
};

PeerFind PeerSearch(const cv::Mat& colour) {
    cv::Mat grey, mask;
    cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
    cv::threshold(grey, mask, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    PeerFind f;
    double best = 0;
    for (const auto& c : contours)
        if (const double a = cv::contourArea(c); a > best) best = a, f.rect = cv::minAreaRect(c), f.ok = true;
    return f;
}

// The rectangle's turn in degrees, clockwise on screen, within -45..45, and its upright size.
double PeerAngle(const cv::RotatedRect& r, cv::Size2f* size) {
    double a = r.angle;
    *size = r.size;
    while (a > 45)
        a -= 90, *size = cv::Size2f(size->height, size->width);
    while (a <= -45)
        a += 90, *size = cv::Size2f(size->height, size->width);
    return a;
}

bool PeerCrop(const cv::Mat& page, int* w, int* h) {
    const cv::Mat colour = page.clone();
    const PeerFind f = PeerSearch(colour);
    if (!f.ok) return false;
    cv::Size2f size;
    const double angle = PeerAngle(f.rect, &size);
    cv::Mat m = cv::getRotationMatrix2D(f.rect.center, angle, 1.0);
    m.at<double>(0, 2) += size.width / 2 - f.rect.center.x;
    m.at<double>(1, 2) += size.height / 2 - f.rect.center.y;
    cv::Mat cut;
    cv::warpAffine(colour, cut, m, cv::Size(int(size.width), int(size.height)), cv::INTER_LINEAR,
                   cv::BORDER_CONSTANT, cv::Scalar(255, 255, 255));
    *w = cut.cols, *h = cut.rows;
    return true;
}

// ---- The page of the speed comparison ----

struct BenchPage {
    Sheet sheet = Fed(qv::pagegen::kA4, 2.5, 300);
    cv::Mat colour = Colour(sheet);
};

BenchPage& ThePage() {
    static BenchPage page;
    return page;
}

void Ours_Crop(benchmark::State& state) {
    int w = 0, h = 0;
    for (auto _ : state)
        if (!OursCrop(ThePage().colour, 300, &w, &h)) state.SkipWithError("crop failed");
}

void Peer_Crop(benchmark::State& state) {
    cv::setNumThreads(1);
    int w = 0, h = 0;
    for (auto _ : state)
        if (!PeerCrop(ThePage().colour, &w, &h)) state.SkipWithError("crop failed");
}

std::string CheckAgreement() {
    int ow = 0, oh = 0, pw = 0, ph = 0;
    const bool o = OursCrop(ThePage().colour, 300, &ow, &oh);
    cv::setNumThreads(1);
    const bool p = PeerCrop(ThePage().colour, &pw, &ph);
    char line[160];
    std::snprintf(line, sizeof line, "(cuts ours %dx%d, peer %dx%d; sheet 2480x3508)", o ? ow : 0, o ? oh : 0,
                  p ? pw : 0, p ? ph : 0);
    return line;
}

// ---- Quality ----

struct Errors {
    std::vector<double> angle, cornerMm;
    int failed = 0;
};

double Mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v)
        s += x;
    return v.empty() ? 0 : s / double(v.size());
}

double Max(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

void Quality() {
    const SheetSize sizes[] = {qv::pagegen::kA4, qv::pagegen::kA5, qv::pagegen::kCard, qv::pagegen::kReceipt};
    const double angles[] = {0, 0.7, -0.7, 2.5, -2.5, 5, -5};
    struct Job {
        SheetSize size;
        double angle;
        int dpi;
    };
    std::vector<Job> jobs;
    for (int dpi : {200, 300})
        for (const SheetSize& s : sizes)
            for (double a : angles)
                jobs.push_back({s, a, dpi});
    for (const SheetSize& s : sizes)
        jobs.push_back({s, 2.5, 600});
    Errors ours, peer;
    cv::setNumThreads(1);
    for (const Job& j : jobs) {
        SheetLayout layout;
        layout.size = j.size, layout.angleDeg = j.angle, layout.dpi = j.dpi, layout.shadowMm = 0.4;
        const Sheet sheet = *qv::pagegen::renderSheet(layout);
        const double px = j.dpi / 25.4;
        // Ours: the position search with the feed sensor on the sheet's leading edge at its middle.
        cv::Mat colour = Colour(sheet);
        KELVAIMG img{colour.data,
                     24,
                     0,
                     colour.cols,
                     colour.rows,
                     int32_t(colour.step),
                     int32_t(colour.step * colour.rows),
                     j.dpi,
                     j.dpi,
                     0,
                     0,
                     colour.cols - 1,
                     colour.rows - 1};
        KELVAGDPINFO info{};
        const auto& ul = sheet.corners[0];
        const auto& ur = sheet.corners[3];
        info.dSensorPosX = (ul[0] + ur[0]) / 2 / px, info.dSensorPosY = (ul[1] + ur[1]) / 2 / px;
        info.ucGammaInfo = 1;
        KELVADOCPOS pos{};
        if (KelvaGetDocPos(&img, &info, nullptr, &pos) == 0) {
            ours.angle.push_back(std::fabs(pos.dSkew - j.angle));
            const tagPOINT* pts = &pos.ptUL;
            double worst = 0;
            for (int i = 0; i < 4; ++i)
                worst = std::max(worst, std::hypot(double(pts[i].x) - sheet.corners[i][0],
                                                   double(-pts[i].y) - sheet.corners[i][1]));
            ours.cornerMm.push_back(worst / px);
        } else {
            ++ours.failed;
        }
        // Peer: the minimum-area rectangle of the largest bright contour.
        const PeerFind f = PeerSearch(colour);
        if (f.ok) {
            cv::Size2f size;
            peer.angle.push_back(std::fabs(PeerAngle(f.rect, &size) - j.angle));
            cv::Point2f box[4];
            f.rect.points(box);
            double worst = 0;
            for (const auto& c : sheet.corners) {
                double nearest = 1e18;
                for (const cv::Point2f& b : box)
                    nearest = std::min(nearest, std::hypot(double(b.x) - c[0], double(b.y) - c[1]));
                worst = std::max(worst, nearest);
            }
            peer.cornerMm.push_back(worst / px);
        } else {
            ++peer.failed;
        }
    }
    std::printf("\nquality on %zu generated sheets (angle error in degrees, worst corner error in mm)\n",
                jobs.size());
    for (const auto& [name, e] : {std::pair<const char*, const Errors&>{"ours", ours}, {"OpenCV", peer}})
        std::printf("%-8s angle mean %.3f max %.3f  corner mean %.3f max %.3f  failed %d\n", name,
                    Mean(e.angle), Max(e.angle), Mean(e.cornerMm), Max(e.cornerMm), e.failed);
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QV_LIBRARY_DIR", QVFW_BENCH_LIB_DIR, 1);
    QVSVC_IMAGE_GLOBAL_PARAMS params{};
    params.ucHardWareType = 100;
    if (QvSvcImgFrmwkInit(&params, 0) != 0) {
        std::fprintf(stderr, "the framework did not start\n");
        return 1;
    }
    benchmark::RegisterBenchmark("Ours_Crop", Ours_Crop)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Peer_Crop", Peer_Crop)->Unit(benchmark::kMillisecond);
    const int r = qv::bench::runComparisons(argc, argv, CheckAgreement, [](const std::string& agree) {
        int w, h;
        qv::bench::comparePaired(
            "CropA4_300dpi_2.5deg", [&] { OursCrop(ThePage().colour, 300, &w, &h); }, "OpenCV",
            [&] { PeerCrop(ThePage().colour, &w, &h); }, "1 thread " + agree);
        Quality();
    });
    QvSvcImgFrmwkReset(1);
    return r;
}
