// The page-model search: coarse corners on a reduced copy, then the page edges, the spine and the side
// edges traced at full resolution and fitted.
#include "CornerSearch.h"
#include "Curve.h"
#include "Extract.h"
#include "Frame.h"
#include "Model.h"
#include "ShapeModel.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace dewarp {

namespace {

inline uint8_t greyOf(const unsigned char* p) {
    return uint8_t((117 * p[0] + 601 * p[1] + 306 * p[2]) >> 10);
}

double interp(const tagPOINT& a, const tagPOINT& b, double x) {
    if (b.x == a.x) return double(a.y);
    return a.y + (b.y - a.y) * (x - a.x) / double(b.x - a.x);
}

// Least-squares polynomial of `degree` through (x, y), evaluated on x0..x1; outliers beyond `trim`
// pixels are dropped and the fit repeated.
bool polyFit(std::vector<double> xs, std::vector<double> ys, int degree, int x0, int x1, double trim,
             std::vector<double>& out) {
    const double mid = 0.5 * (x0 + x1), half = std::max(1.0, 0.5 * (x1 - x0));
    cv::Mat coef;
    for (int pass = 0; pass < 3; ++pass) {
        if (int(xs.size()) < degree + 4) return false;
        cv::Mat A(int(xs.size()), degree + 1, CV_64F), b(int(xs.size()), 1, CV_64F);
        for (size_t i = 0; i < xs.size(); ++i) {
            const double t = (xs[i] - mid) / half;
            double p = 1;
            for (int d = 0; d <= degree; ++d, p *= t)
                A.at<double>(int(i), d) = p;
            b.at<double>(int(i)) = ys[i];
        }
        if (!cv::solve(A, b, coef, cv::DECOMP_SVD)) return false;
        std::vector<double> kx, ky;
        for (size_t i = 0; i < xs.size(); ++i) {
            const double t = (xs[i] - mid) / half;
            double p = 1, v = 0;
            for (int d = 0; d <= degree; ++d, p *= t)
                v += coef.at<double>(d) * p;
            if (std::fabs(v - ys[i]) <= trim) {
                kx.push_back(xs[i]);
                ky.push_back(ys[i]);
            }
        }
        if (kx.size() == xs.size()) break;
        xs.swap(kx);
        ys.swap(ky);
    }
    out.clear();
    for (int x = x0; x <= x1; ++x) {
        const double t = (x - mid) / half;
        double p = 1, v = 0;
        for (int d = 0; d <= degree; ++d, p *= t)
            v += coef.at<double>(d) * p;
        out.push_back(v);
    }
    return true;
}

// A straight line x = a y + b through side-edge points, fitted with the outliers dropped.
bool sideLine(std::vector<double> ys, std::vector<double> xs, double* a, double* b) {
    for (int pass = 0; pass < 3; ++pass) {
        if (ys.size() < 8) return false;
        double sy = 0, sx = 0, syy = 0, sxy = 0;
        for (size_t i = 0; i < ys.size(); ++i) {
            sy += ys[i];
            sx += xs[i];
            syy += ys[i] * ys[i];
            sxy += xs[i] * ys[i];
        }
        const double n = double(ys.size()), den = n * syy - sy * sy;
        if (den == 0) return false;
        *a = (n * sxy - sy * sx) / den;
        *b = (sx - *a * sy) / n;
        std::vector<double> ky, kx;
        for (size_t i = 0; i < ys.size(); ++i)
            if (std::fabs(*a * ys[i] + *b - xs[i]) <= 3) {
                ky.push_back(ys[i]);
                kx.push_back(xs[i]);
            }
        if (ky.size() == ys.size()) break;
        ys.swap(ky);
        xs.swap(kx);
    }
    return true;
}

// Runs `job` on a worker when the multi-thread switch is on and a thread can be had, else here.
template <class F> void maybeParallel(F&& job, std::vector<std::thread>& workers) {
    if (iniInt("ENB_MLT_THR") == 1) {
        try {
            workers.emplace_back(std::forward<F>(job));
            return;
        } catch (const std::system_error&) {
            // No thread to be had: the calling thread does the work.
        }
    }
    job();
}

} // namespace

int get_shape_model(const unsigned char* image, int width, int height, bool colour, const tagPOINT c[4],
                    const int* /*background*/, int /*targetSize*/, tagBOOK_MODEL* model, tagBOK_CRR_PRM* prm,
                    int /*maskWidth*/) {
    LibdewarpProfile profile("get_shape_model");
    if (image == nullptr || model == nullptr || width < 1 || height < 1) DEWARP_PARAM_ERROR();
    cv::Mat grey(height, width, CV_8U);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = image + (size_t(y) * width + x) * (colour ? 3 : 1);
            grey.at<uint8_t>(y, x) = colour ? greyOf(p) : p[0];
        }
    const double scale = std::max(width, height) / 1000.0;
    cv::GaussianBlur(grey, grey, cv::Size(0, 0), std::max(1.0, scale));
    cv::Mat dy, dx;
    cv::Sobel(grey, dy, CV_16S, 0, 1, 3);
    cv::Sobel(grey, dx, CV_16S, 1, 0, 3);
    const int band = std::max(12, int(0.03 * std::max(width, height)));
    const int xl = int(std::max(c[0].x, c[2].x)), xr = int(std::min(c[1].x, c[3].x));
    if (xr - xl < 40) return kModelRejected;

    // The top and bottom edges: per column the strongest step from the mat into the page.
    std::vector<double> top(size_t(width), -1), bottom(size_t(width), -1);
    auto trace = [&](bool isTop) {
        std::vector<double>& out = isTop ? top : bottom;
        for (int x = xl; x <= xr; ++x) {
            const double yc = isTop ? interp(c[0], c[1], x) : interp(c[2], c[3], x);
            const int y0 = std::max(1, int(yc) - band), y1 = std::min(height - 2, int(yc) + band);
            int best = -1, bestValue = 40;
            for (int y = y0; y <= y1; ++y) {
                const int v = isTop ? dy.at<int16_t>(y, x) : -dy.at<int16_t>(y, x);
                if (v > bestValue) {
                    bestValue = v;
                    best = y;
                }
            }
            out[x] = best;
        }
    };
    {
        std::vector<std::thread> workers;
        maybeParallel([&] { trace(true); }, workers);
        trace(false);
        for (std::thread& t : workers)
            t.join();
    }

    // The spine: the darkest column of the gutter's shade in the middle of the book.
    const int mid = (xl + xr) / 2, reach = (xr - xl) / 5;
    std::vector<double> shade(size_t(width), 0);
    for (int x = mid - reach; x <= mid + reach; ++x) {
        if (top[x] < 0 || bottom[x] < 0) continue;
        const int y0 = int(top[x] + 0.25 * (bottom[x] - top[x])),
                  y1 = int(top[x] + 0.75 * (bottom[x] - top[x]));
        double sum = 0;
        for (int y = y0; y <= y1; ++y)
            sum += grey.at<uint8_t>(y, x);
        shade[x] = sum / std::max(1, y1 - y0 + 1);
    }
    int spine = -1;
    double darkest = 1e9;
    const int box = std::max(2, int(3 * scale));
    for (int x = mid - reach + box; x <= mid + reach - box; ++x) {
        double sum = 0;
        int count = 0;
        for (int k = -box; k <= box; ++k)
            if (shade[x + k] > 0) sum += shade[x + k], ++count;
        if (count > box && sum / count < darkest) {
            darkest = sum / count;
            spine = x;
        }
    }
    if (spine < 0) return kModelRejected;

    // The side edges: straight lines through the strongest steps from the mat into the page.
    double side[2][2] = {};
    for (int s = 0; s < 2; ++s) {
        std::vector<double> ys, xs;
        const tagPOINT a = c[s], b = c[s + 2];
        for (int y = int(a.y + 0.1 * (b.y - a.y)); y <= int(a.y + 0.9 * (b.y - a.y)); y += 2) {
            const double xc = b.y == a.y ? double(a.x) : a.x + (b.x - a.x) * (y - a.y) / double(b.y - a.y);
            const int x0 = std::max(1, int(xc) - band), x1 = std::min(width - 2, int(xc) + band);
            int best = -1, bestValue = 40;
            for (int x = x0; x <= x1; ++x) {
                const int v = s == 0 ? dx.at<int16_t>(y, x) : -dx.at<int16_t>(y, x);
                if (v > bestValue) {
                    bestValue = v;
                    best = x;
                }
            }
            if (best >= 0) {
                ys.push_back(y);
                xs.push_back(best);
            }
        }
        if (!sideLine(ys, xs, &side[s][0], &side[s][1])) return kModelRejected;
    }

    // Page edges fitted between the side and the spine, and the corners where they meet the sides.
    // Models carry their line sets: too large for the stack.
    auto localBox = std::make_unique<tagBOOK_MODEL>();
    tagBOOK_MODEL& local = *localBox;
    std::vector<double> curves[4];
    int xs[6];
    auto fitEdge = [&](const std::vector<double>& raw, int s, int sideIndex, int* cornerX,
                       std::vector<double>& fit) {
        // The corner: where the side line meets the edge.
        double x = s == 0 ? double(xl) : double(xr);
        for (int it = 0; it < 5; ++it) {
            const int xi = std::clamp(int(x), xl, xr);
            const double y = raw[xi] >= 0 ? raw[xi] : interp(c[sideIndex], c[sideIndex + 1], xi);
            x = side[s][0] * y + side[s][1];
        }
        *cornerX = std::clamp(int(std::lround(x)), 0, width - 1);
        const int a = std::min(*cornerX, spine), b = std::max(*cornerX, spine);
        std::vector<double> px, py;
        const int inset = std::max(3, int(4 * scale));
        for (int k = std::max(a + inset, xl); k <= std::min(b - inset, xr); ++k)
            if (raw[k] >= 0) {
                px.push_back(k);
                py.push_back(raw[k]);
            }
        const double trim = 3 * std::max(1.0, scale);
        if (!polyFit(px, py, 4, a, b, trim, fit)) return false;
        // The traced path where it agrees with the robust fit, the fit elsewhere, smoothed as a page edge.
        std::vector<int> path(fit.size());
        for (int k = a; k <= b; ++k) {
            const double f = fit[size_t(k - a)];
            const bool traced = k >= std::max(a + inset, xl) && k <= std::min(b - inset, xr) && raw[k] >= 0 &&
                                std::fabs(raw[k] - f) <= trim;
            path[size_t(k - a)] = int(std::lround(traced ? raw[k] : f));
        }
        PolyFitting(int(path.size()), path.data(), fit.data(), height, s == 0, false, 0, nullptr, 0);
        return true;
    };
    std::vector<double> fits[4];
    int corner[4];
    if (!fitEdge(top, 0, 0, &corner[0], fits[0]) || !fitEdge(top, 1, 0, &corner[1], fits[1]) ||
        !fitEdge(bottom, 0, 2, &corner[2], fits[2]) || !fitEdge(bottom, 1, 2, &corner[3], fits[3]))
        return kModelRejected;
    xs[0] = corner[0];
    xs[1] = spine;
    xs[2] = corner[1];
    xs[3] = corner[2];
    xs[4] = spine;
    xs[5] = corner[3];
    // fits[0] runs from the left corner to the spine, fits[1] from the spine to the right corner.
    curves[0] = fits[0];
    curves[1] = fits[1];
    curves[2] = fits[2];
    curves[3] = fits[3];
    for (int i = 0; i < 6; ++i)
        local.iPointX[i] = xs[i];
    local.iPointY[0] = int(std::lround(curves[0].front()));
    local.iPointY[1] = int(std::lround(0.5 * (curves[0].back() + curves[1].front())));
    local.iPointY[2] = int(std::lround(curves[1].back()));
    local.iPointY[3] = int(std::lround(curves[2].front()));
    local.iPointY[4] = int(std::lround(0.5 * (curves[2].back() + curves[3].front())));
    local.iPointY[5] = int(std::lround(curves[3].back()));
    for (int k = 0; k < 4; ++k) {
        if (int(curves[k].size()) > width || curves[k].size() > size_t(LIBDEWARP_MAX_SAMPLES))
            return kModelRejected;
        for (double& y : curves[k])
            y = std::clamp(y, 0.0, double(height - 2));
    }
    for (int i = 0; i < 6; ++i)
        local.iPointY[i] = std::clamp(local.iPointY[i], 0, height - 2);
    // The spine ends shared by both edges of a side.
    curves[0].back() = curves[1].front() = local.iPointY[1];
    curves[2].back() = curves[3].front() = local.iPointY[4];
    const int pageMode = prm != nullptr ? prm->iPageMode : 0;
    for (int k = 0; k < 4; ++k) {
        local.pCurveX[k] = model->pCurveX[k];
        local.pCurveY[k] = model->pCurveY[k];
        local.iCurveLen[k] = int(curves[k].size());
    }
    // Judge the model on its own copy of the samples before the caller's model is touched.
    std::vector<double> cx[4], cy[4];
    auto probeBox = std::make_unique<tagBOOK_MODEL>(local);
    tagBOOK_MODEL& probe = *probeBox;
    for (int k = 0; k < 4; ++k) {
        cy[k] = curves[k];
        cx[k].resize(curves[k].size());
        const int start = k == 0 ? xs[0] : k == 1 ? xs[1] : k == 2 ? xs[3] : xs[4];
        for (size_t i = 0; i < cx[k].size(); ++i)
            cx[k][i] = start + double(i);
        probe.pCurveX[k] = cx[k].data();
        probe.pCurveY[k] = cy[k].data();
    }
    if (!lengthsAgree(probe, 0) || !check_bookmodel(&probe, width, height, 0, pageMode))
        return kModelRejected;
    std::memcpy(model->iPointX, local.iPointX, sizeof local.iPointX);
    std::memcpy(model->iPointY, local.iPointY, sizeof local.iPointY);
    for (int k = 0; k < 4; ++k) {
        model->iCurveLen[k] = local.iCurveLen[k];
        std::copy(cx[k].begin(), cx[k].end(), model->pCurveX[k]);
        std::copy(cy[k].begin(), cy[k].end(), model->pCurveY[k]);
    }
    // The outline judged against the shipped outline models; without them nothing is rejected.
    bool inner = true;
    CheckInnerBoundary(model, &inner);
    if (prm != nullptr) prm->bInnerBoundaryOk = inner;
    if (!inner) {
        bool outer = true;
        CheckOuterBoundary(model, &outer);
        if (prm != nullptr) prm->bOuterBoundaryOk = outer;
        if (!outer) {
            const tagPOINT full[4] = {{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}};
            init_book_model_from_4_corner(width, height, full, model);
        }
    }
    return kDone;
}

} // namespace dewarp
