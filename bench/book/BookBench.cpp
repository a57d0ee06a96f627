// The book engine's correction and split crop against a plain OpenCV remap pipeline on generated
// 300-dpi spreads given their true model, and the automatic extraction's time per spread.
#include "qv/bench/RunTimes.h"
#include "qv/book/libdewarp.h"
#include "qv/pagegen/BookSpread.h"
#include "qv/plist/Plist.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using CorrectionFn = int32_t(unsigned char*, int32_t, int32_t, int32_t, int32_t, int32_t, tagBOOK_MODEL*,
                             unsigned char*, tagOUTPUT_CORNERS*, tagBOK_CRR_PRM*);
using SplitFn = int32_t(unsigned char*, int32_t, int32_t, int32_t, int32_t, unsigned char*, int32_t, int32_t,
                        int32_t, unsigned char*, int32_t, int32_t, int32_t);
using ExtractFn = int32_t(unsigned char*, int32_t, int32_t, int32_t, int32_t, int32_t, tagINPUT_POINTS*,
                          tagBOOK_MODEL*, tagBOK_CRR_PRM*);
using ParameterFn = int32_t(tagBOK_CRR_PRM*);

// A copy of the engine in a folder of its own, with ENB_MLT_THR as given.
struct Engine {
    // The process id and the thread setting name the folder, so two engines in one process, or two
    // benches running at once, do not overwrite each other's library or plist.
    explicit Engine(bool threads) {
        folder = std::filesystem::temp_directory_path() /
                 ("book-bench-" + std::to_string(::getpid()) + (threads ? "-threads" : "-one"));
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(BOOK_BENCH_LIBRARY, folder / "libdewarp.so",
                                   std::filesystem::copy_options::overwrite_existing);
        qv::plist::Value root{qv::plist::Dict{}}, globals{qv::plist::Dict{}};
        globals.set("ENB_MLT_THR", qv::plist::Value(std::string(threads ? "1" : "0")));
        root.set("globals", globals);
        // The plist goes beside the library before dlopen, so the setting is in place from the
        // moment the library's code can run.
        qv::plist::writeFile((folder / "libdewarp.plist").string(), root, qv::plist::Format::Xml);
        // dlopen returns the already loaded object when given the same file twice, so only a
        // separate copy on disk gives each engine its own globals. RTLD_LOCAL keeps the symbols of
        // one copy from being used to resolve those of another.
        handle = dlopen((folder / "libdewarp.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            std::fprintf(stderr, "%s\n", dlerror());
            std::exit(1);
        }
        correct = reinterpret_cast<CorrectionFn*>(dlsym(handle, "BookModelCorrection"));
        split = reinterpret_cast<SplitFn*>(dlsym(handle, "DewarpedBookCroppingSplit"));
        extract = reinterpret_cast<ExtractFn*>(dlsym(handle, "AutoModelExtraction"));
        load = reinterpret_cast<ParameterFn*>(dlsym(handle, "LoadBookParameter"));
    }
    // On Linux a mapped file stays usable after it is unlinked, so the folder can go while the
    // library is still loaded.
    ~Engine() { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
    void* handle = nullptr;
    CorrectionFn* correct = nullptr;
    SplitFn* split = nullptr;
    ExtractFn* extract = nullptr;
    ParameterFn* load = nullptr;
};

// The two flattened pages as 8-bit BGR. An empty left page marks a failed correction, and Quality
// tests for that.
struct Pages {
    cv::Mat left, right;
};

// One spread with its true model. The model's curve pointers lead into the heap buffers of
// samples: 0 to 3 hold the x values of the four curves, 4 to 7 their y values. Moving a Scene
// keeps those buffers where they are, so the pointers stay valid; they must not be resized
// afterwards.
struct Scene {
    std::string name;
    qv::pagegen::BookSpread spread;
    cv::Mat bgr;
    std::unique_ptr<tagBOOK_MODEL> model{new tagBOOK_MODEL{}};
    std::vector<std::vector<double>> samples{8};
};

// Renders the three spreads once, on the first call, and shares them between the quality check and
// the timings. Sag runs 5, 10, 15 mm, tilt alternates 4, -4, 4 degrees, and the middle spread
// alone has the spline profile. A spread that cannot be rendered ends the program.
std::vector<Scene>& Scenes() {
    static std::vector<Scene> scenes = [] {
        std::vector<Scene> out;
        for (int n = 0; n < 3; ++n) {
            qv::pagegen::BookSpreadLayout l;
            l.dpi = 300;
            l.sagMm = 5 + 5 * n;
            l.tiltDeg = n % 2 ? -4 : 4;
            l.cameraMm = 400;
            l.profile = n == 1 ? qv::pagegen::BookProfile::Spline : qv::pagegen::BookProfile::Cylinder;
            l.seed = 300 + n;
            std::string err;
            auto s = qv::pagegen::renderBookSpread(l, &err);
            if (!s) {
                std::fprintf(stderr, "%s\n", err.c_str());
                std::exit(1);
            }
            Scene sc;
            sc.name = "sag " + std::to_string(int(l.sagMm)) + " mm";
            sc.spread = std::move(*s);
            // This Mat only wraps the spread's RGB buffer, with rows taken as tightly packed;
            // cvtColor then gives the scene BGR pixels of its own.
            cv::Mat rgb(sc.spread.height, sc.spread.width, CV_8UC3, sc.spread.rgb.data());
            cv::cvtColor(rgb, sc.bgr, cv::COLOR_RGB2BGR);
            tagBOOK_MODEL& m = *sc.model;
            for (int i = 0; i < 6; ++i) {
                m.iPointX[i] = int(std::lround(sc.spread.points[i][0]));
                m.iPointY[i] = int(std::lround(sc.spread.points[i][1]));
            }
            // Curves 0 and 1 are the top edge left and right of the spine, 2 and 3 the bottom
            // edge. Each buffer has one slot per image column, so a curve may not have more
            // samples than the spread is wide. Samples lie one pixel apart: a curve starting at
            // 120 gets x values 120, 121, 122 and so on, and Peer's lookup by index depends on
            // that spacing.
            for (int c = 0; c < 4; ++c) {
                sc.samples[c].assign(size_t(sc.spread.width), 0);
                sc.samples[4 + c].assign(size_t(sc.spread.width), 0);
                m.pCurveX[c] = sc.samples[c].data();
                m.pCurveY[c] = sc.samples[4 + c].data();
                m.iCurveLen[c] = int(sc.spread.curves[c].size());
                for (size_t i = 0; i < sc.spread.curves[c].size(); ++i) {
                    m.pCurveX[c][i] = sc.spread.curveStart[c] + double(i);
                    m.pCurveY[c][i] = sc.spread.curves[c][i];
                }
            }
            out.push_back(std::move(sc));
        }
        return out;
    }();
    return scenes;
}

// Runs the engine as one job: load the parameters, correct the whole spread, then split it at the
// spine. The input is cloned because the engine takes a writable pointer, and every run must start
// from the same pixels; the clone and the parameter load therefore count in the measured time.
Pages Ours(Engine& e, Scene& s) {
    cv::Mat in = s.bgr.clone(), out(in.size(), CV_8UC3);
    tagBOK_CRR_PRM prm{};
    e.load(&prm);
    tagOUTPUT_CORNERS c{};
    if (e.correct(in.data, in.cols, in.rows, int(in.step), 24, 300, s.model.get(), out.data, &c, &prm) != 0)
        return {};
    // Page sizes come from the corners the correction reports, and the page buffers must have them
    // before the split fills them. With x at 100, 1300, 2500 and y from 80 to 1780, both pages are
    // 1200 by 1700.
    const int lw = c.iPointX[1] - c.iPointX[0], rw = c.iPointX[2] - c.iPointX[1],
              h = c.iPointY[3] - c.iPointY[0];
    Pages p{cv::Mat(h, lw, CV_8UC3), cv::Mat(h, rw, CV_8UC3)};
    e.split(out.data, out.cols, out.rows, int(out.step), 24, p.left.data, lw, h, int(p.left.step),
            p.right.data, rw, h, int(p.right.step));
    return p;
}

// The plain pipeline: per output column a straight line between the top and the bottom curve at an
// evenly spaced source column, sampled bilinearly, then the two pages copied out at the spine.
Pages Peer(Scene& s) {
    const tagBOOK_MODEL& m = *s.model;
    const int x0 = m.iPointX[0], x2 = m.iPointX[2], spine = m.iPointX[1];
    // The output height is the mean bottom y less the mean top y. Tops of 100, 110, 100 and
    // bottoms of 1800, 1815, 1800 give 5105 / 3, rounded to 1702.
    const int H = int(std::lround(
        (m.iPointY[3] + m.iPointY[4] + m.iPointY[5] - m.iPointY[0] - m.iPointY[1] - m.iPointY[2]) / 3.0));
    const int L = x2 - x0 + 1;
    cv::Mat mapX(H, L, CV_32F), mapY(H, L, CV_32F);
    // Picks the curve by edge and by side of the spine, a column on the spine counting as right,
    // then turns x into an index. The clamp repeats the end sample for columns outside the curve:
    // with a first x of 120, column 118 gives -2 and reads sample 0.
    auto curveAt = [&](bool top, double x) {
        const int k = (top ? 0 : 2) + (x >= (top ? m.iPointX[1] : m.iPointX[4]) ? 1 : 0);
        const int i = std::clamp(int(x - m.pCurveX[k][0]), 0, m.iCurveLen[k] - 1);
        return m.pCurveY[k][i];
    };
    for (int i = 0; i < L; ++i) {
        const double x = x0 + i;
        const double t = curveAt(true, x), b = curveAt(false, x);
        // Row 0 lands on the top curve and row H - 1 on the bottom one. With t = 100, b = 1800 and
        // H = 1701, row 850 samples y = 950. x stays the same down the column, so this pipeline
        // corrects neither tilted columns nor the narrowing of text on the curved paper.
        for (int k = 0; k < H; ++k) {
            mapX.at<float>(k, i) = float(x);
            mapY.at<float>(k, i) = float(t + (b - t) * k / (H - 1));
        }
    }
    cv::Mat flat;
    cv::remap(s.bgr, flat, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    const int split = spine - x0;
    // The spine column becomes the first column of the right page. The clones copy the pixels out,
    // as the engine's split does, so both sides pay for that step.
    return {flat(cv::Rect(0, 0, split, H)).clone(), flat(cv::Rect(split, 0, L - split, H)).clone()};
}

// Fits y = ax + b by least squares and returns the largest perpendicular distance of a point from
// it, in pixels. For (0,0), (1,1), (2,0) the fit is y = 1/3 and the result 2/3. The points need at
// least two different x values, or the divisor is zero; Quality ensures this by passing centres of
// separate pieces.
double bowOf(const std::vector<std::array<double, 2>>& p) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& q : p)
        sx += q[0], sy += q[1], sxx += q[0] * q[0], sxy += q[0] * q[1];
    const double n = double(p.size()), a = (n * sxy - sx * sy) / (n * sxx - sx * sx), b = (sy - a * sx) / n;
    double worst = 0;
    for (const auto& q : p)
        worst = std::max(worst, std::fabs(a * q[0] + b - q[1]) / std::sqrt(1 + a * a));
    return worst;
}

// Median line bow (mm) and the larger page width error (%) of a page pair against the truth.
std::pair<double, double> Quality(const Scene& s, const Pages& p) {
    if (p.left.empty()) return {NAN, NAN};
    std::vector<double> bows;
    // The truth's flat coordinates are scaled by page height alone, for x as well as y, so a page
    // of the wrong width also shifts where the line is looked for.
    const double scale = double(p.left.rows) / s.spread.pagePx[1];
    for (const auto& line : s.spread.lines) {
        const cv::Mat& page = line.page == 0 ? p.left : p.right;
        const double y =
            0.25 * (line.flat[0][1] + line.flat[1][1] + line.flat[2][1] + line.flat[3][1]) * scale;
        const double half = 0.5 * (line.flat[3][1] - line.flat[0][1]) * scale + 2;
        std::vector<std::array<double, 2>> seen;
        // Cuts the line into eight equal pieces and takes the centre of the dark pixels in each. A
        // line from 100 to 900 at scale 1 has piece 2 covering columns 300 to 399. Pieces with 20
        // dark pixels or fewer are dropped, as their centre would be mostly chance.
        for (int piece = 0; piece < 8; ++piece) {
            const int a =
                std::max(0, int((line.flat[0][0] + (line.flat[1][0] - line.flat[0][0]) * piece / 8) * scale));
            const int b = std::min(
                page.cols,
                int((line.flat[0][0] + (line.flat[1][0] - line.flat[0][0]) * (piece + 1) / 8) * scale));
            double sum = 0, sumX = 0, count = 0;
            for (int yy = std::max(0, int(y - half)); yy < std::min(page.rows, int(y + half)); ++yy)
                for (int x = a; x < b; ++x)
                    if (page.at<cv::Vec3b>(yy, x)[1] < 110) sum += yy, sumX += x, ++count;
            if (count > 20) seen.push_back({sumX / count, sum / count});
        }
        // A line counts only when five of its eight pieces were seen. The bow is converted at 300
        // dpi, so 3 pixels become 0.254 mm.
        if (seen.size() >= 5) bows.push_back(bowOf(seen) * 25.4 / 300);
    }
    std::sort(bows.begin(), bows.end());
    const double aspect = double(s.spread.pagePx[0]) / s.spread.pagePx[1];
    // Compares width over height with the true page's ratio, so overall size does not matter. At a
    // true ratio of 0.7, a page of 714 by 1000 is 2 % too wide.
    const double widthError = 100 * std::max(std::fabs(double(p.left.cols) / p.left.rows / aspect - 1),
                                             std::fabs(double(p.right.cols) / p.right.rows / aspect - 1));
    return {bows.empty() ? NAN : bows[bows.size() / 2], widthError};
}

// Built on first use and kept until the program exits, so copying and loading the library is not
// repeated per run.
Engine& One() {
    static Engine e(false);
    return e;
}
Engine& Threaded() {
    static Engine e(true);
    return e;
}

std::string CheckQuality() {
    std::printf(
        "quality against the generator's truth (median line bow in mm, larger page width error in %%):\n");
    for (Scene& s : Scenes()) {
        const auto ours = Quality(s, Ours(One(), s));
        const auto peer = Quality(s, Peer(s));
        std::printf("  %-10s ours bow %.2f mm width %.1f %%   OpenCV bow %.2f mm width %.1f %%\n",
                    s.name.c_str(), ours.first, ours.second, peer.first, peer.second);
    }
    std::printf("\n");
    return "correction and split crop of a 300-dpi spread given its true model";
}

// The benchmark argument is the index of the scene. DoNotOptimize keeps the compiler from
// discarding a result nothing else reads.
void Ours_OneThread(benchmark::State& state) {
    Scene& s = Scenes()[size_t(state.range(0))];
    for (auto _ : state)
        benchmark::DoNotOptimize(Ours(One(), s).left.data);
}
void Ours_Threaded(benchmark::State& state) {
    Scene& s = Scenes()[size_t(state.range(0))];
    for (auto _ : state)
        benchmark::DoNotOptimize(Ours(Threaded(), s).left.data);
}
void Peer_Remap(benchmark::State& state) {
    Scene& s = Scenes()[size_t(state.range(0))];
    for (auto _ : state)
        benchmark::DoNotOptimize(Peer(s).left.data);
}
// Times finding the model from the image alone: no input points are passed. The caller supplies
// the curve buffers, laid out as in Scene with one value per image column, and they are reused by
// each iteration.
void Ours_Extraction(benchmark::State& state) {
    Scene& s = Scenes()[size_t(state.range(0))];
    std::vector<std::vector<double>> room(8, std::vector<double>(size_t(s.spread.width)));
    auto model = std::make_unique<tagBOOK_MODEL>();
    for (int k = 0; k < 4; ++k)
        model->pCurveX[k] = room[k].data(), model->pCurveY[k] = room[4 + k].data();
    for (auto _ : state) {
        cv::Mat in = s.bgr.clone();
        tagBOK_CRR_PRM prm{};
        One().load(&prm);
        benchmark::DoNotOptimize(
            One().extract(in.data, in.cols, in.rows, int(in.step), 24, 300, nullptr, model.get(), &prm));
    }
}

} // namespace

int main(int argc, char** argv) {
    // Holds OpenCV to one thread before any of its work starts, so the remap pipeline is measured
    // on a single thread.
    cv::setNumThreads(1);
    // Rendering the spreads here keeps that work out of the timings.
    const int scenes = int(Scenes().size());
    using Body = void (*)(benchmark::State&);
    const std::pair<const char*, Body> bodies[] = {{"Ours_OneThread", Ours_OneThread},
                                                   {"Ours_Threaded", Ours_Threaded},
                                                   {"Peer_Remap", Peer_Remap},
                                                   {"Ours_Extraction", Ours_Extraction}};
    for (const auto& [name, fn] : bodies)
        benchmark::RegisterBenchmark(name, fn)->DenseRange(0, scenes - 1)->Unit(benchmark::kMillisecond);
    return qv::bench::runComparisons(argc, argv, CheckQuality, [&](const std::string& meaning) {
        for (Scene& s : Scenes()) {
            qv::bench::comparePaired(
                "Book " + s.name, [&] { benchmark::DoNotOptimize(Ours(One(), s).left.data); }, "OpenCV",
                [&] { benchmark::DoNotOptimize(Peer(s).left.data); },
                "time ours / peer; 1 thread both sides; " + meaning);
            // Only the engine gets threads in this pair, so the ratio mixes threading gain with
            // the difference in method; the label says so.
            qv::bench::comparePaired(
                "Book threaded " + s.name, [&] { benchmark::DoNotOptimize(Ours(Threaded(), s).left.data); },
                "OpenCV", [&] { benchmark::DoNotOptimize(Peer(s).left.data); },
                "time ours (ENB_MLT_THR 1) / peer (1 thread); " + meaning);
        }
    });
}
