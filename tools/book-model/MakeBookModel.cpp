// Generator of the book engine's outline models ("book.model"): the inner, left-page, right-page and
// page-height models, trained with the shape model's own training operations on the outlines of
// generated spreads (cylinder and spline bends of 0 to 15 mm, camera tilts up to 5 degrees), their
// geometry taken at 100 dpi, the scale the checks' thresholds are set for. Usage: qvbookmodel OUTPUT
#include "Frame.h"
#include "ShapeModel.h"

#include "qv/pagegen/BookSpread.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Points of the book shape all four models are built on: pages of kPoints / 2 + 1 points and
// kPoints / 2 page heights.
constexpr int kPoints = 46;
constexpr int kSpreads = 48;
constexpr int kRenderDpi = 50;
constexpr double kModelDpi = 100;

struct Outline {
    std::vector<double> x, y;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<double*> rows(std::vector<std::vector<double>>& v) {
    std::vector<double*> r;
    for (auto& e : v)
        r.push_back(e.data());
    return r;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qvbookmodel OUTPUT\n");
        return 2;
    }
    const std::string out = argv[1];
    std::vector<std::vector<double>> bx, by, lx, ly, rx, ry;
    const int p = kPoints / 2 + 1;
    for (int n = 0; n < kSpreads; ++n) {
        qv::pagegen::BookSpreadLayout l;
        l.dpi = kRenderDpi;
        l.sagMm = (n * 5) % 16;
        l.tiltDeg = ((n * 7) % 11 - 5);
        l.cameraMm = 380 + (n % 4) * 40;
        l.profile = n % 2 ? qv::pagegen::BookProfile::Spline : qv::pagegen::BookProfile::Cylinder;
        l.pageWidthMm = 140 + (n % 5) * 8;
        l.pageHeightMm = 200 + (n % 3) * 30;
        l.seed = 9000 + uint32_t(n);
        std::string err;
        const auto s = qv::pagegen::renderBookSpread(l, &err);
        if (!s) {
            std::fprintf(stderr, "qvbookmodel: spread %d could not be generated: %s\n", n, err.c_str());
            return 1;
        }
        // The truth's model at the models' scale.
        const double f = kModelDpi / kRenderDpi;
        // Models carry their line sets: too large for the stack.
        auto box = std::make_unique<tagBOOK_MODEL>();
        tagBOOK_MODEL& m = *box;
        std::vector<std::vector<double>> samples(8);
        for (int i = 0; i < 6; ++i) {
            m.iPointX[i] = int(std::lround(s->points[size_t(i)][0] * f));
            m.iPointY[i] = int(std::lround(s->points[size_t(i)][1] * f));
        }
        // One sample per column at the models' scale, interpolated between the generator's columns.
        for (int c = 0; c < 4; ++c) {
            const std::vector<double>& ys = s->curves[size_t(c)];
            const double x0 = s->curveStart[size_t(c)], x1 = x0 + double(ys.size()) - 1;
            for (int X = int(std::ceil(x0 * f)); X <= int(std::floor(x1 * f)); ++X) {
                const double u = std::clamp(X / f - x0, 0.0, double(ys.size() - 1));
                const size_t i = std::min(size_t(u), ys.size() - 1), j = std::min(i + 1, ys.size() - 1);
                samples[size_t(c)].push_back(X);
                samples[size_t(4 + c)].push_back((ys[i] + (ys[j] - ys[i]) * (u - double(i))) * f);
            }
            if (samples[size_t(c)].empty()) {
                std::fprintf(stderr, "qvbookmodel: spread %d has an empty edge\n", n);
                return 1;
            }
            m.pCurveX[c] = samples[size_t(c)].data();
            m.pCurveY[c] = samples[size_t(4 + c)].data();
            m.iCurveLen[c] = int(samples[size_t(c)].size());
        }
        std::vector<double> x(kPoints), y(kPoints), a(static_cast<size_t>(p)), b(a), c(a), d(a);
        if (dewarp::GetPntsFromBkModel(&m, kPoints, x.data(), y.data()) != dewarp::kDone ||
            dewarp::GetSinglePageFromShape(x.data(), y.data(), kPoints, a.data(), b.data(), c.data(),
                                           d.data()) != dewarp::kDone) {
            std::fprintf(stderr, "qvbookmodel: spread %d gives no outline\n", n);
            return 1;
        }
        bx.push_back(x), by.push_back(y), lx.push_back(a), ly.push_back(b), rx.push_back(c), ry.push_back(d);
    }

    const std::string work = out + ".work";
    std::filesystem::create_directories(work);
    auto train = [&](std::vector<std::vector<double>> xs, std::vector<std::vector<double>> ys, int points,
                     const char* name) -> std::string {
        dewarp::CASM model;
        auto px = rows(xs), py = rows(ys);
        const std::string file = work + "/" + name;
        if (model.TrainShapeModel(px.data(), py.data(), int(xs.size()), points, 0.999, file, false) !=
            dewarp::kDone)
            return {};
        return readAll(file);
    };
    const std::string inner = train(bx, by, kPoints, "inner"), left = train(lx, ly, p, "left"),
                      right = train(rx, ry, p, "right");
    dewarp::CASM wave;
    auto wx = rows(bx), wy = rows(by);
    if (inner.empty() || left.empty() || right.empty() ||
        wave.TrainWaveModel(wx.data(), wy.data(), int(bx.size()), kPoints, 1.0, work + "/wave") != 0) {
        std::fprintf(stderr, "qvbookmodel: the models could not be trained\n");
        return 1;
    }
    // The page sections carry their outer range (not read by the checks), the wave section its range.
    const double range[2] = {0, 0};
    const std::string rangeBytes(reinterpret_cast<const char*>(range), sizeof range);
    const std::string waveRange(reinterpret_cast<const char*>(wave.waveRange), sizeof wave.waveRange);
    const std::string sections[4] = {inner, left + rangeBytes, right + rangeBytes,
                                     readAll(work + "/wave") + waveRange};
    std::string file;
    for (const std::string& s : sections) {
        const int32_t size = int32_t(s.size());
        file.append(reinterpret_cast<const char*>(&size), sizeof size);
    }
    for (const std::string& s : sections)
        file += s;
    const std::string staged = out + ".part";
    {
        std::ofstream o(staged, std::ios::binary | std::ios::trunc);
        o.write(file.data(), std::streamsize(file.size()));
        if (!o) {
            std::fprintf(stderr, "qvbookmodel: %s could not be written\n", staged.c_str());
            return 1;
        }
    }
    std::filesystem::rename(staged, out);
    std::filesystem::remove_all(work);
    return 0;
}
