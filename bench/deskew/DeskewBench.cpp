// The plug-in's crop of a sheet on a dark backing against an OpenCV contour pipeline doing the same
// work (Otsu threshold, largest outer contour, its minimum-area rectangle, one rotation and cut into
// an upright page), on the same generated pages, both single-threaded. Before the timing each side's
// result is measured against the page generator's truth.
#include "Plugin.h"

#include <qv/bench/RunTimes.h>
#include <qv/pagegen/PageGen.h>

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// One generated page together with the layout it was drawn from. The layout is the truth the
// measurements compare with, and the sheet owns the grey pixels, which both sides read in place,
// so a scene has to outlive its crops.
struct Scene {
    std::string name;
    qv::pagegen::SheetLayout layout;
    qv::pagegen::Sheet sheet;
};

std::vector<Scene>& Scenes() {
    // Built once, on the first call, and then shared. Callers keep references and pointers into
    // the elements, so the vector must not grow or shrink afterwards.
    static std::vector<Scene> scenes = [] {
        std::vector<Scene> out;
        const struct {
            const char* name;
            qv::pagegen::SheetSize size;
            int dpi;
            double angle;
        } cases[] = {{"A4_200dpi_-6.5", qv::pagegen::kA4, 200, -6.5},
                     {"A4_200dpi_0.7", qv::pagegen::kA4, 200, 0.7},
                     {"A4_300dpi_4.5", qv::pagegen::kA4, 300, 4.5},
                     {"card_300dpi_-2", qv::pagegen::kCard, 300, -2}};
        for (const auto& c : cases) {
            Scene s;
            s.name = c.name;
            s.layout.dpi = c.dpi;
            s.layout.size = c.size;
            s.layout.angleDeg = c.angle;
            s.layout.marginMm = 8;
            // These two grey levels are repeated as literals in CheckAccuracy's calls of
            // BorderOnPaper; change them together.
            s.layout.backingGrey = 24;
            s.layout.sheetGrey = 240;
            s.sheet = *qv::pagegen::renderSheet(s.layout);
            out.push_back(std::move(s));
        }
        return out;
    }();
    return scenes;
}

KELVAIMG PageOf(Scene& s) {
    // The record borrows the scene's pixels. The rows are packed 8-bit grey, so the line length in
    // bytes equals the width, and the rectangle at the end is inclusive, hence w - 1 and h - 1.
    const int w = s.sheet.width, h = s.sheet.height;
    return KELVAIMG{s.sheet.grey.data(), 8, 0, w,     h,    w, int(s.sheet.grey.size()), s.layout.dpi,
                    s.layout.dpi,        0, 0, w - 1, h - 1};
}

// Used for the timed crop and for the angle measurement, so that both run with the same
// selections.
ZarnPageInfo FrameworkPage() {
    ZarnPageInfo page{};
    page.infoSize = 12;
    page.selectB = 1;
    page.selectC = 2;
    return page;
}

// Our cut, viewed as an image where the plug-in's record holds it (the peer's cut is the image its warp
// allocated: neither side copies its result).
struct OursCut {
    // Owns the pixels that image merely points at: a cv::Mat built over foreign memory neither
    // copies nor frees it. Keep the record as long as the image is in use.
    std::shared_ptr<KELVAIMG> record;
    cv::Mat image;
};

// Ours: the process entry, as the framework calls it.
OursCut OursCrop(Scene& s) {
    KELVAIMG page = PageOf(s);
    KELVAIMG* out = nullptr;
    // On failure the result is an empty image, which BorderOnPaper reports as 0.
    if (ZarnIpunitProcess_Crop(&page, FrameworkPage(), &out) != 0) return {};
    OursCut cut;
    // The pixel buffer and the record are two separate malloc blocks, and the buffer has to go
    // first because its address is stored in the record.
    cut.record.reset(out, [](KELVAIMG* r) {
        std::free(r->pData);
        std::free(r);
    });
    cut.image = cv::Mat(out->nHeight, out->nWidth, CV_8UC1, out->pData, size_t(out->nLineBytes));
    return cut;
}

// Our deskew angle, from the engine's paper layout of the same pass.
double OursAngle(Scene& s) {
    // Describes the same buffer as PageOf, in the engine's own image structure, since the crop
    // entry does not hand the angle out.
    zarncrop::WOLM_S_IMAGEINFO_EX in{};
    in.uSize = 80;
    in.pbyData = s.sheet.grey.data();
    in.nColorKind = 1;
    in.nBitCount = 8;
    in.nWidth = s.sheet.width;
    in.nHeight = s.sheet.height;
    in.nRowBytes = s.sheet.width;
    in.nImageSize = int(s.sheet.grey.size());
    in.nXResolution = in.nYResolution = s.layout.dpi;
    zarncrop::WOLM_CRP_S_CRPALL2 request{};
    ZarnPageInfo page = FrameworkPage();
    zarncrop::SetWOLMCrpParam(&request.request, 1, &page, "Tern");
    request.request.bThinGrayZone = 0;
    zarncrop::WOLM_S_IMAGEINFO_EX out{};
    zarncrop::WOLM_CRP_S_PAPER_LAYOUT layout[2] = {};
    const int e = zarncrop::WolmCrp_CropAll2(&in, &request, &out, layout, nullptr, nullptr);
    // Only the layout is wanted here. The structure starts zeroed, so on a failure that leaves the
    // pointer unset this frees null, which does nothing.
    std::free(out.pbyData);
    return e == 0 ? layout[1].dblAngle : NAN;
}

// The peer: contour, minimum-area rectangle, one rotation about its centre into the upright size.
cv::Mat PeerCrop(Scene& s, double* angleOut = nullptr) {
    // A view of the page without a copy; with no step given, OpenCV takes the rows as packed.
    const cv::Mat grey(s.sheet.height, s.sheet.width, CV_8UC1, s.sheet.grey.data());
    cv::Mat binary;
    cv::threshold(grey, binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(binary, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    // An empty image and an untouched angleOut tell the caller that no sheet was found.
    if (contours.empty()) return {};
    size_t best = 0;
    double bestArea = 0;
    for (size_t i = 0; i < contours.size(); ++i) {
        const double a = cv::contourArea(contours[i]);
        if (a > bestArea) bestArea = a, best = i;
    }
    cv::RotatedRect r = cv::minAreaRect(contours[best]);
    double angle = r.angle;
    cv::Size2f size = r.size;
    // A rectangle at angle a with size w x h is the same one at a - 90 with size h x w. Bringing
    // the angle into -45 to 45 therefore needs the swap: 84 degrees with 1000 x 600 becomes -6
    // degrees with 600 x 1000, and the page is not laid on its side.
    if (angle > 45) angle -= 90, std::swap(size.width, size.height);
    if (angle < -45) angle += 90, std::swap(size.width, size.height);
    if (angleOut != nullptr) *angleOut = angle;
    const int w = int(std::lround(size.width)), h = int(std::lround(size.height));
    cv::Mat m = cv::getRotationMatrix2D(r.center, angle, 1.0);
    // The matrix turns about the sheet's centre and leaves that point where it was. The added
    // shift moves it to the middle of the w x h output, so the turned sheet fills the output
    // exactly.
    m.at<double>(0, 2) += w / 2.0 - r.center.x;
    m.at<double>(1, 2) += h / 2.0 - r.center.y;
    cv::Mat out;
    cv::warpAffine(grey, out, m, cv::Size(w, h), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
    return out;
}

// Percentage of the outermost pixels that are brighter than halfway between paper and backing.
// With 240 and 24 the limit is 132; a cut that reaches into the dark backing lowers the figure.
double BorderOnPaper(const cv::Mat& m, int paper, int backing) {
    if (m.empty()) return 0;
    const int middle = (paper + backing) / 2;
    long on = 0, all = 0;
    auto test = [&](int x, int y) {
        on += m.at<uint8_t>(y, x) > middle;
        ++all;
    };
    for (int x = 0; x < m.cols; ++x)
        test(x, 0), test(x, m.rows - 1);
    // Starts at 1 and stops before the last row, as the corners were counted with the top and
    // bottom rows.
    for (int y = 1; y < m.rows - 1; ++y)
        test(0, y), test(m.cols - 1, y);
    return 100.0 * double(on) / double(all);
}

// The accuracy of both sides on every scene, printed once; the comparison lines name the worst.
std::string CheckAccuracy() {
    std::printf("accuracy against the generator's truth (size error in px, angle error in degrees, "
                "border pixels on paper):\n");
    double worstOurs = 0, worstPeer = 0;
    for (Scene& s : Scenes()) {
        // Millimetres to pixels, left unrounded: 210 mm at 200 dpi is 1653.5 px, so even an ideal
        // cut shows a fraction of a pixel as size error.
        const double tw = s.layout.size.widthMm * s.layout.dpi / 25.4,
                     th = s.layout.size.heightMm * s.layout.dpi / 25.4;
        const OursCut cut = OursCrop(s);
        const cv::Mat& ours = cut.image;
        double peerAngle = NAN;
        const cv::Mat peer = PeerCrop(s, &peerAngle);
        const double oursAngle = OursAngle(s);
        std::printf(
            "  %-16s ours %+5.1f x %+5.1f px  %+7.4f deg  %5.1f %%   OpenCV %+5.1f x %+5.1f px  %+7.4f deg  "
            "%5.1f %%\n",
            s.name.c_str(), ours.cols - tw, ours.rows - th, oursAngle - s.layout.angleDeg,
            BorderOnPaper(ours, 240, 24), peer.cols - tw, peer.rows - th, peerAngle - s.layout.angleDeg,
            BorderOnPaper(peer, 240, 24));
        worstOurs = std::max(worstOurs, std::fabs(oursAngle - s.layout.angleDeg));
        worstPeer = std::max(worstPeer, std::fabs(peerAngle - s.layout.angleDeg));
    }
    char text[160];
    std::snprintf(text, sizeof text, "worst angle error ours %.4f deg, OpenCV %.4f deg", worstOurs,
                  worstPeer);
    std::printf("\n");
    return text;
}

// The argument is an index into Scenes(). The temporary crop dies at the end of the statement, so
// releasing the result is part of the time, as it is for the peer.
void Ours_Crop(benchmark::State& state) {
    Scene& s = Scenes()[size_t(state.range(0))];
    for (auto _ : state)
        benchmark::DoNotOptimize(OursCrop(s).image.data);
}

void Peer_Crop(benchmark::State& state) {
    Scene& s = Scenes()[size_t(state.range(0))];
    for (auto _ : state)
        benchmark::DoNotOptimize(PeerCrop(s).data);
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QV_LIBRARY_DIR", DESKEW_BENCH_LIB_DIR, 1);
    // Must come before any crop, and after the directory is put in the environment; the 1 above
    // replaces an inherited value.
    if (InitializeDeskewCropping_YRMA() != 0) {
        std::fprintf(stderr, "the primitive library did not load from %s\n", DESKEW_BENCH_LIB_DIR);
        return 1;
    }
    cv::setNumThreads(1); // also the rotation primitive's OpenCV: one thread on both sides
    // Asking for the count renders all the scenes here, which keeps the page generation out of the
    // measured loops.
    const int scenes = int(Scenes().size());
    benchmark::RegisterBenchmark("Ours_Crop", Ours_Crop)
        ->DenseRange(0, scenes - 1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Peer_Crop", Peer_Crop)
        ->DenseRange(0, scenes - 1)
        ->Unit(benchmark::kMillisecond);
    const int result = qv::bench::runComparisons(argc, argv, CheckAccuracy, [&](const std::string& accuracy) {
        for (Scene& s : Scenes())
            qv::bench::comparePaired(
                "Crop " + s.name, [&] { benchmark::DoNotOptimize(OursCrop(s).image.data); }, "OpenCV",
                [&] { benchmark::DoNotOptimize(PeerCrop(s).data); },
                "time ours / peer; 1 thread both sides; grey page to upright crop; " + accuracy);
    });
    // Last, because the comparisons above still call the crop entry.
    FinalizeDeskewCropping_YRMA();
    return result;
}
