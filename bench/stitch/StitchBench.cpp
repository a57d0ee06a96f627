// The stitching library on the two halves of generated 300-dpi A3 sheets, against OpenCV's stitching
// module in its scans mode on the same sheets, both single-threaded. Ours is what the image server
// does with two scanned halves: register both, search the pair (which file is left, which is turned)
// and join them. The peer cannot match features across a plain cut, so its halves are cut from the
// same sheet with a 15 mm strip around the middle that both show; otherwise they are the same halves
// (same shift, scale and turn), cropped to their paper as a scanner hands them over.
//
// Before the timing each side's join is measured against the generator's truth: on rows of text that
// cross the seam, a point 10 mm left of the seam and one 10 mm right of it are found in the joined page
// (from patches of the halves), and the join error is how far the right point lies from where the
// sheet puts it relative to the left point, in pixels.
#include <qv/bench/RunTimes.h>
#include <qv/pagegen/SheetHalves.h>
#include <qv/sheetjoin/Sheetjoin.h>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/stitching.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using qv::pagegen::HalfImage;
using qv::pagegen::HalvesCase;
using qv::pagegen::SheetHalves;
using qv::pagegen::SheetHalvesLayout;

namespace {

constexpr int kDpi = 300;
constexpr double kStripMm = 15;

struct Scene {
    std::string name;
    SheetHalves ours, peer;             // cut at the middle; cut with the shared strip
    std::array<HalfImage, 2> oursPaper; // each file cropped to its paper
    std::array<HalfImage, 2> peerPaper;
};

SheetHalves Render(HalvesCase order, uint32_t seed, double stripMm) {
    SheetHalvesLayout l;
    l.dpi = kDpi;
    l.order = order;
    l.seed = seed;
    l.maxSkewDeg = 0; // a scanner that straightens its pages; shift, scale and turn stay
    l.sharedStripMm = stripMm;
    std::string error;
    std::optional<SheetHalves> h = qv::pagegen::renderSheetHalves(l, &error);
    if (!h) {
        std::fprintf(stderr, "the page generator failed: %s\n", error.c_str());
        std::exit(1);
    }
    return *h;
}

std::vector<Scene>& Scenes() {
    static std::vector<Scene> scenes = [] {
        std::vector<Scene> out;
        const struct {
            const char* name;
            HalvesCase order;
            uint32_t seed;
        } cases[] = {{"A3_left_first", HalvesCase::LeftFirst, 41},
                     {"A3_right_turned", HalvesCase::RightTurned, 42},
                     {"A3_left_turned_2nd", HalvesCase::LeftTurnedSecond, 43},
                     {"A3_right_first", HalvesCase::RightFirst, 44}};
        for (const auto& c : cases) {
            Scene s;
            s.name = c.name;
            s.ours = Render(c.order, c.seed, 0);
            s.peer = Render(c.order, c.seed, kStripMm);
            for (int f = 0; f < 2; ++f) {
                s.oursPaper[size_t(f)] = qv::pagegen::croppedPaper(s.ours, f);
                s.peerPaper[size_t(f)] = qv::pagegen::croppedPaper(s.peer, f);
            }
            out.push_back(std::move(s));
        }
        return out;
    }();
    return scenes;
}

void* g_handle = nullptr;

SCANIMAGE ImageOf(HalfImage& h) {
    return SCANIMAGE{uint32_t(h.width), uint32_t(h.height), uint32_t(h.width * 3), h.rgb.data(), 24, kDpi};
}

// Ours, as the image server joins two scanned halves. An empty result when no pair is found or the
// join is refused; `code` says why.
cv::Mat OursJoin(Scene& s, uint64_t* code = nullptr) {
    uint64_t failed = 0;
    auto check = [&](uint64_t c) {
        if (c != 0 && failed == 0) failed = c;
        return c == 0;
    };
    SCANIMAGE in[2] = {ImageOf(s.oursPaper[0]), ImageOf(s.oursPaper[1])};
    int32_t ids[2] = {-1, -1};
    cv::Mat joined;
    if (check(RegisterImage(g_handle, &ids[0], &in[0])) && check(RegisterImage(g_handle, &ids[1], &in[1]))) {
        PAIRRESULT* pairs = nullptr;
        int32_t count = 0;
        if (check(SearchImagePair_alloc(g_handle, &pairs, &count)) && count > 0) {
            const PAIRRESULT p = pairs[0];
            const SCANIMAGE& left = p.idLeft == ids[0] ? in[0] : in[1];
            const SCANIMAGE& right = p.idLeft == ids[0] ? in[1] : in[0];
            int32_t w = 0, h = 0;
            if (check(GetConcatenatedImageMaxSize(g_handle, &w, &h, &left, 0, 0, &right))) {
                cv::Mat canvas(h, w, CV_8UC3);
                SCANIMAGE out{uint32_t(w), uint32_t(h), uint32_t(canvas.step[0]), canvas.data, 24, kDpi};
                double gapMm = 0;
                if (check(Concatenate2Images(g_handle, &out, &gapMm, &left, p.idLeft, p.rotationLeft, &right,
                                             p.idRight, p.rotationRight)))
                    joined = canvas(cv::Rect(0, 0, int(out.width), int(out.height)));
            }
        }
        check(SearchImagePair_free(g_handle, pairs));
    }
    for (int32_t id : ids)
        if (id >= 0) check(DeleteRegisteredImage(g_handle, id));
    if (code != nullptr) *code = failed;
    return failed == 0 ? joined : cv::Mat();
}

// The peer: the scans mode of OpenCV's stitcher (affine model, features matched between the halves,
// a seam through the shared strip and blending) on the same two files.
cv::Mat PeerJoin(Scene& s, int* status = nullptr) {
    std::vector<cv::Mat> in;
    for (HalfImage& h : s.peerPaper)
        in.emplace_back(h.height, h.width, CV_8UC3, h.rgb.data());
    cv::Ptr<cv::Stitcher> stitcher = cv::Stitcher::create(cv::Stitcher::SCANS);
    cv::Mat pano;
    const cv::Stitcher::Status st = stitcher->stitch(in, pano);
    if (status != nullptr) *status = int(st);
    return st == cv::Stitcher::OK ? pano : cv::Mat();
}

// Where point (u, v) of the sheet lies in the cropped paper of file `f`: through the truth's paper
// corners of the half as it was cut, then the crop's offset (the same box as croppedPaper's).
cv::Point2d InPaper(const SheetHalves& h, double stripMm, int f, double u, double v) {
    const auto& t = h.halves[size_t(f)];
    const int past = int(std::lround(stripMm * h.dpi / 25.4 / 2));
    const double cutWidth = h.sheetPx[0] / 2 + past;
    const double cu = t.side == 0 ? u : u - (h.sheetPx[0] - cutWidth);
    const auto& p = t.paper; // top-left, top-right, bottom-right, bottom-left
    const double a = cu / cutWidth, b = v / h.sheetPx[1];
    const double x = p[0][0] + a * (p[1][0] - p[0][0]) + b * (p[3][0] - p[0][0]);
    const double y = p[0][1] + a * (p[1][1] - p[0][1]) + b * (p[3][1] - p[0][1]);
    const double cx = (p[0][0] + p[2][0]) / 2, cy = (p[0][1] + p[2][1]) / 2;
    double x0 = 0, y0 = 0;
    for (const auto& c : p) {
        if (c[0] < cx) x0 = std::max(x0, c[0]);
        if (c[1] < cy) y0 = std::max(y0, c[1]);
    }
    return {x - (std::ceil(x0) + 1), y - (std::ceil(y0) + 1)};
}

// A square of the paper around the pixel that holds `at`, upright, in grey; `rest` is where `at` lies
// from the square's centre, upright.
cv::Mat Patch(const HalfImage& paper, bool turned, cv::Point2d at, int radius, cv::Point2d* rest) {
    const cv::Mat rgb(paper.height, paper.width, CV_8UC3, const_cast<uint8_t*>(paper.rgb.data()));
    const cv::Point pixel(int(std::floor(at.x)), int(std::floor(at.y)));
    const cv::Rect box(pixel.x - radius, pixel.y - radius, 2 * radius + 1, 2 * radius + 1);
    if ((box & cv::Rect(0, 0, rgb.cols, rgb.rows)) != box) return {};
    *rest = at - cv::Point2d(pixel.x + 0.5, pixel.y + 0.5);
    if (turned) *rest = -*rest;
    cv::Mat grey;
    cv::cvtColor(rgb(box), grey, cv::COLOR_RGB2GRAY);
    if (turned) cv::rotate(grey, grey, cv::ROTATE_180);
    return grey;
}

struct Found {
    cv::Point2d centre;
    double score = -1;
};

// The best place of `patch` in `page` within `window` (all of it when empty), to a fraction of a pixel.
Found Locate(const cv::Mat& page, const cv::Mat& patch, cv::Rect window = {}) {
    if (window.empty()) window = cv::Rect(0, 0, page.cols, page.rows);
    window &= cv::Rect(0, 0, page.cols, page.rows);
    if (window.width < patch.cols || window.height < patch.rows) return {};
    cv::Mat score;
    cv::matchTemplate(page(window), patch, score, cv::TM_CCOEFF_NORMED);
    double best = 0;
    cv::Point at;
    cv::minMaxLoc(score, nullptr, &best, nullptr, &at);
    auto refine = [&](int i, int n, float m, float c, float p) {
        if (i <= 0 || i >= n - 1) return 0.0;
        const double d = double(m) - 2.0 * c + p;
        return d < 0 ? 0.5 * (m - p) / d : 0.0;
    };
    const double fx =
        refine(at.x, score.cols, at.x > 0 ? score.at<float>(at.y, at.x - 1) : 0, score.at<float>(at),
               at.x + 1 < score.cols ? score.at<float>(at.y, at.x + 1) : 0);
    const double fy =
        refine(at.y, score.rows, at.y > 0 ? score.at<float>(at.y - 1, at.x) : 0, score.at<float>(at),
               at.y + 1 < score.rows ? score.at<float>(at.y + 1, at.x) : 0);
    return {{window.x + at.x + fx + patch.cols / 2.0, window.y + at.y + fy + patch.rows / 2.0}, best};
}

// Share of dark pixels in a grey patch.
double InkOf(const cv::Mat& grey) {
    return grey.empty() ? 0 : double(cv::countNonZero(grey < 128)) / double(grey.total());
}

struct Probe {
    double v = 0; // the sheet row
    cv::Mat left, right;
    cv::Point2d restLeft, restRight;
};

struct JoinFigures {
    double worst = 0, worstAcross = 0; // the largest distance, and its part across the seam (rows)
    int found = 0, probes = 0;         // rows where both points were found, of the rows with print
};

// The join error of one side's joined page: the largest, over text rows that cross the seam, of the
// distance between where the right point is found and where the sheet puts it from the left point.
// Nothing when the page is empty or the page's frame is not found; a row whose points are not found
// is counted and left out.
std::optional<JoinFigures> JoinError(cv::Mat joined, const SheetHalves& h,
                                     const std::array<HalfImage, 2>& paper, double stripMm) {
    if (joined.empty()) return std::nullopt;
    cv::Mat page;
    cv::cvtColor(joined, page, cv::COLOR_RGB2GRAY);
    const double mm = h.dpi / 25.4, seam = h.sheetPx[0] / 2.0;
    const double uL = seam - 10 * mm, uR = seam + 10 * mm;
    const int radius = int(2.5 * mm);
    const int leftFile = (*h.pair)[0], rightFile = (*h.pair)[2];
    // Rows whose two patches both hold print: a patch of blank paper matches anywhere.
    std::vector<Probe> probes;
    for (const auto& line : h.crossing) {
        if (line.kind != "text") continue;
        Probe p;
        p.v = line.sheetY;
        p.left = Patch(paper[size_t(leftFile)], h.halves[size_t(leftFile)].rotation == 180,
                       InPaper(h, stripMm, leftFile, uL, p.v), radius, &p.restLeft);
        p.right = Patch(paper[size_t(rightFile)], h.halves[size_t(rightFile)].rotation == 180,
                        InPaper(h, stripMm, rightFile, uR, p.v), radius, &p.restRight);
        if (InkOf(p.left) > 0.04 && InkOf(p.right) > 0.04) probes.push_back(std::move(p));
    }
    if (probes.empty()) return std::nullopt;
    // The page's position of the sheet's origin, from a square 24 mm wide, 20 mm left of the seam on the
    // row of the inkiest left point, searched in the whole page upright and turned: the peer may have
    // kept either half's frame. (The text repeats its words, so a small square can match elsewhere.)
    const Probe& anchor = *std::max_element(probes.begin(), probes.end(), [](const Probe& a, const Probe& b) {
        return InkOf(a.left) < InkOf(b.left);
    });
    cv::Point2d restAnchor;
    const cv::Mat wide =
        Patch(paper[size_t(leftFile)], h.halves[size_t(leftFile)].rotation == 180,
              InPaper(h, stripMm, leftFile, seam - 20 * mm, anchor.v), int(12 * mm), &restAnchor);
    if (wide.empty()) return std::nullopt;
    Found upright = Locate(page, wide);
    cv::Mat turnedPage;
    cv::rotate(page, turnedPage, cv::ROTATE_180);
    const Found turned = Locate(turnedPage, wide);
    if (turned.score > upright.score) page = turnedPage, upright = turned;
    if (upright.score < 0.8) return std::nullopt;
    const cv::Point2d offset = upright.centre + restAnchor - cv::Point2d(seam - 20 * mm, anchor.v);
    JoinFigures figures;
    figures.probes = int(probes.size());
    const int reach = int(5 * mm);
    for (const Probe& p : probes) {
        const cv::Point2d expectL = offset + cv::Point2d(uL, p.v), expectR = offset + cv::Point2d(uR, p.v);
        const Found l = Locate(
            page, p.left, cv::Rect(int(expectL.x) - reach, int(expectL.y) - reach, 2 * reach, 2 * reach));
        const Found r = Locate(
            page, p.right, cv::Rect(int(expectR.x) - reach, int(expectR.y) - reach, 2 * reach, 2 * reach));
        if (l.score < 0.8 || r.score < 0.8) continue;
        const cv::Point2d error =
            ((r.centre + p.restRight) - (l.centre + p.restLeft)) - cv::Point2d(uR - uL, 0);
        figures.worst = std::max(figures.worst, std::hypot(error.x, error.y));
        figures.worstAcross = std::max(figures.worstAcross, std::fabs(error.y));
        ++figures.found;
    }
    if (figures.found == 0) return std::nullopt;
    return figures;
}

// One side's figures for the table.
std::string Describe(const cv::Mat& joined, const std::optional<JoinFigures>& e, const std::string& failure) {
    char text[120];
    if (joined.empty())
        return failure;
    else if (!e)
        std::snprintf(text, sizeof text, "%d x %d, no point found", joined.cols, joined.rows);
    else
        std::snprintf(text, sizeof text, "%d x %d, %5.2f px (rows %4.2f px), %d/%d rows", joined.cols,
                      joined.rows, e->worst, e->worstAcross, e->found, e->probes);
    return text;
}

// Both sides' join error on every scene, printed once; the comparison lines name the worst.
std::string CheckAccuracy() {
    std::printf(
        "join error against the generator's truth, px at %d dpi: the largest distance of a point 10 mm "
        "right of the seam from where the sheet puts it from a point 10 mm left of it, on text rows "
        "that cross the seam (its part along the seam in brackets; rows where both points were found):\n",
        kDpi);
    double worstOurs = 0, worstPeer = 0;
    int failedOurs = 0, failedPeer = 0;
    for (Scene& s : Scenes()) {
        uint64_t code = 0;
        int status = 0;
        const cv::Mat ours = OursJoin(s, &code), peer = PeerJoin(s, &status);
        const std::optional<JoinFigures> eo = JoinError(ours, s.ours, s.oursPaper, 0);
        const std::optional<JoinFigures> ep = JoinError(peer, s.peer, s.peerPaper, kStripMm);
        char failure[64];
        std::snprintf(failure, sizeof failure, "failed, code 0x%llx", static_cast<unsigned long long>(code));
        const std::string o = Describe(ours, eo, failure);
        std::snprintf(failure, sizeof failure, "failed, status %d", status);
        std::printf("  %-20s ours %-46s OpenCV %s\n", s.name.c_str(), o.c_str(),
                    Describe(peer, ep, failure).c_str());
        if (eo)
            worstOurs = std::max(worstOurs, eo->worst);
        else
            ++failedOurs;
        if (ep)
            worstPeer = std::max(worstPeer, ep->worst);
        else
            ++failedPeer;
    }
    // Not measured: no joined page, or none of its points found.
    const int n = int(Scenes().size());
    auto worst = [&](double value, int failed) {
        char text[80];
        if (failed == n)
            std::snprintf(text, sizeof text, "none measured (%d of %d)", failed, n);
        else
            std::snprintf(text, sizeof text, "%.2f px (%d of %d not measured)", value, failed, n);
        return std::string(text);
    };
    const std::string text =
        "worst join error ours " + worst(worstOurs, failedOurs) + ", OpenCV " + worst(worstPeer, failedPeer);
    std::printf("\n");
    return text;
}

void Ours_Join(benchmark::State& state) {
    Scene& s = Scenes()[size_t(state.range(0))];
    for (auto _ : state)
        benchmark::DoNotOptimize(OursJoin(s).data);
}

void Peer_Join(benchmark::State& state) {
    Scene& s = Scenes()[size_t(state.range(0))];
    for (auto _ : state)
        benchmark::DoNotOptimize(PeerJoin(s).data);
}

} // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(1); // also the DCT the library binds from the primitive library: one thread each
    if (InitializeSheetjoin(&g_handle) != 0) {
        std::fprintf(stderr, "the stitching library did not start\n");
        return 1;
    }
    // The limits and the join mode the image framework sets.
    for (auto [key, value] : {std::pair{"MODE_CONCAT", "6"}, std::pair{"WIDTH_CONCAT_PAPER_MAX", "1000"},
                              std::pair{"HEIGHT_CONCAT_PAPER_MAX", "1000"}})
        if (SetParam(g_handle, key, value) != 0) {
            std::fprintf(stderr, "the stitching library refused %s=%s\n", key, value);
            return 1;
        }
    const int scenes = int(Scenes().size());
    benchmark::RegisterBenchmark("Ours_Join", Ours_Join)
        ->DenseRange(0, scenes - 1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Peer_Join", Peer_Join)
        ->DenseRange(0, scenes - 1)
        ->Unit(benchmark::kMillisecond);
    const int result = qv::bench::runComparisons(argc, argv, CheckAccuracy, [&](const std::string& accuracy) {
        for (Scene& s : Scenes())
            qv::bench::comparePaired(
                "Join " + s.name, [&] { benchmark::DoNotOptimize(OursJoin(s).data); }, "OpenCV",
                [&] { benchmark::DoNotOptimize(PeerJoin(s).data); },
                "time ours / peer; 1 thread both sides; register, pair search and join of two 300-dpi "
                "A3 halves (OpenCV: stitch of the halves with a 15 mm shared strip); " +
                    accuracy);
    });
    FinalizeSheetjoin(g_handle);
    return result;
}
