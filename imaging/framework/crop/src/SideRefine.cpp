// Final placement of a found document's sides on the full-resolution page. The search finds its points
// on a reduced copy and its lines in steps of a fifth of a degree, which leaves the corners up to half a
// millimetre off; here each side is measured again across brightness profiles of the page near the line
// found, fitted to a sub-pixel line, and the corners are the crossings of the four sides.
#include "SideRefine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace qvfw::crop {
namespace {

struct Vec {
    double x, y; // column and row (downward), pixel centres at whole numbers
};
Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
Vec operator*(Vec a, double k) {
    return {a.x * k, a.y * k};
}
double Dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y;
}
double Cross(Vec a, Vec b) {
    return a.x * b.y - a.y * b.x;
}

// s / 3 for every sum s of a colour pixel's three channels, so that a sample costs no division.
constexpr std::array<double, 766> kThirds = [] {
    std::array<double, 766> t{};
    for (size_t s = 0; s < t.size(); ++s)
        t[s] = double(s) / 3.0;
    return t;
}();

// Brightness of the page between pixel centres; false outside the page.
class Sampler {
public:
    explicit Sampler(const KELVAIMG* page) : page_(page), bpp_(page->nDepth == 24 ? 3 : 1) {}
    bool inside(Vec p) const {
        return p.x >= 0 && p.y >= 0 && p.x <= page_->nWidth - 1 && p.y <= page_->nHeight - 1;
    }
    bool at(Vec p, double* out) const {
        if (!inside(p)) return false;
        *out = bpp_ == 3 ? blend<3>(p) : blend<1>(p);
        return true;
    }
    // A point known to lie on the page.
    template <int Bpp> double blend(Vec p) const {
        const auto x0 = int32_t(p.x), y0 = int32_t(p.y);
        const int32_t x1 = std::min(x0 + 1, page_->nWidth - 1), y1 = std::min(y0 + 1, page_->nHeight - 1);
        const double fx = p.x - x0, fy = p.y - y0;
        const double top = pixel<Bpp>(x0, y0) * (1 - fx) + pixel<Bpp>(x1, y0) * fx;
        const double bottom = pixel<Bpp>(x0, y1) * (1 - fx) + pixel<Bpp>(x1, y1) * fx;
        return top * (1 - fy) + bottom * fy;
    }
    int32_t bpp() const { return bpp_; }
    // Adds the samples at base + across * k, k = -half .. half, to sums[k + half]; every sample lies at
    // least a pixel inside the page's edges.
    template <int Bpp> void addAcross(Vec base, Vec across, int32_t half, double* sums) const {
        const auto line = size_t(page_->nLineBytes);
        for (int32_t k = -half; k <= half; ++k) {
            const Vec p = base + across * double(k);
            const auto x0 = int32_t(p.x), y0 = int32_t(p.y);
            const double fx = p.x - x0, fy = p.y - y0;
            const uint8_t* upper = page_->pData + size_t(y0) * line + size_t(x0) * Bpp;
            const uint8_t* lower = upper + line;
            const double top = level<Bpp>(upper) * (1 - fx) + level<Bpp>(upper + Bpp) * fx;
            const double bottom = level<Bpp>(lower) * (1 - fx) + level<Bpp>(lower + Bpp) * fx;
            sums[k + half] += top * (1 - fy) + bottom * fy;
        }
    }

    // Asks the memory for the pixels that addAcross(base, across, half) reads, clamped to the page.
    template <int Bpp> void prefetchAcross(Vec base, Vec across, int32_t half) const {
        const auto line = size_t(page_->nLineBytes);
        for (int32_t k = -half; k <= half; ++k) {
            const Vec p = base + across * double(k);
            const int32_t x0 = std::clamp(int32_t(p.x), 0, page_->nWidth - 1),
                          y0 = std::clamp(int32_t(p.y), 0, page_->nHeight - 2);
            const uint8_t* upper = page_->pData + size_t(y0) * line + size_t(x0) * Bpp;
            __builtin_prefetch(upper);
            __builtin_prefetch(upper + line);
        }
    }

private:
    template <int Bpp> double pixel(int32_t x, int32_t y) const {
        return level<Bpp>(page_->pData + size_t(y) * size_t(page_->nLineBytes) + size_t(x) * Bpp);
    }
    template <int Bpp> static double level(const uint8_t* p) {
        if constexpr (Bpp == 3)
            return kThirds[size_t(p[0] + p[1] + p[2])];
        else
            return p[0];
    }
    const KELVAIMG* page_;
    int32_t bpp_;
};

// The middle of five values, by a selection network.
double Median5(const double* v) {
    double a = v[0], b = v[1], c = v[2], d = v[3], e = v[4];
    auto order = [](double& x, double& y) {
        if (y < x) std::swap(x, y);
    };
    order(a, b), order(d, e), order(a, d), order(b, e); // a and e are no middle
    order(b, c), order(c, d), order(b, c);              // the middle of b, c, d
    return c;
}

// One measured edge crossing: its place along the side and its offset along the outward normal.
struct Crossing {
    double t, offset;
    int sign;
};

// Offset of the edge in one profile (index 0 at offset -half), or false when the profile holds no clear
// step. The step is judged between the medians of five samples on either side, which a thin streak or a
// speck does not move; its place is where the profile crosses the middle of the two levels.
bool EdgeInProfile(const std::vector<double>& p, int32_t half, double minStep, std::vector<double>* medians,
                   Crossing* out) {
    const auto n = int32_t(p.size());
    // The median of the five samples from each place on.
    medians->resize(size_t(std::max(n - 4, 0)));
    for (int32_t j = 0; j + 4 < n; ++j)
        (*medians)[size_t(j)] = Median5(&p[size_t(j)]);
    int32_t best = -1;
    double bestStep = 0, inLevel = 0, outLevel = 0;
    for (int32_t k = 5; k + 5 < n; ++k) {
        const double in = (*medians)[size_t(k - 5)], outside = (*medians)[size_t(k + 1)];
        if (std::fabs(outside - in) > std::fabs(bestStep))
            best = k, bestStep = outside - in, inLevel = in, outLevel = outside;
    }
    if (best < 0 || std::fabs(bestStep) < minStep) return false;
    const double mid = (inLevel + outLevel) / 2;
    // The crossing nearest the strongest step.
    for (int32_t d = 0; d <= 3; ++d) {
        for (int32_t j : {best + d, best - 1 - d}) {
            if (j < 0 || j + 1 >= n) continue;
            const double a = p[size_t(j)] - mid, b = p[size_t(j + 1)] - mid;
            if ((a <= 0 && b > 0) || (a >= 0 && b < 0)) {
                out->offset = double(j - half) + a / (a - b);
                out->sign = bestStep > 0 ? 1 : -1;
                return true;
            }
        }
    }
    return false;
}

// Least-squares line offset = a + b t over the crossings, refitted twice without the far ones.
bool FitSide(std::vector<Crossing> c, size_t minCount, double* a, double* b) {
    for (int round = 0; round < 3; ++round) {
        if (c.size() < minCount) return false;
        double st = 0, so = 0, stt = 0, sto = 0;
        for (const Crossing& k : c)
            st += k.t, so += k.offset, stt += k.t * k.t, sto += k.t * k.offset;
        const auto m = double(c.size());
        const double den = m * stt - st * st;
        if (std::fabs(den) < 1e-9) return false;
        *b = (m * sto - st * so) / den;
        *a = (so - *b * st) / m;
        std::vector<double> res;
        for (const Crossing& k : c)
            res.push_back(std::fabs(k.offset - (*a + *b * k.t)));
        std::vector<double> sorted = res;
        std::nth_element(sorted.begin(), sorted.begin() + ptrdiff_t(sorted.size() / 2), sorted.end());
        const double limit = std::max(0.75, 3 * 1.4826 * sorted[sorted.size() / 2]);
        std::vector<Crossing> kept;
        for (size_t i = 0; i < c.size(); ++i)
            if (res[i] <= limit) kept.push_back(c[i]);
        if (kept.size() == c.size()) return true;
        c = std::move(kept);
    }
    return c.size() >= minCount;
}

struct Side {
    Vec point, dir; // a point of the side and its unit direction
};

bool Meet(const Side& s1, const Side& s2, Vec* out) {
    const double den = Cross(s1.dir, s2.dir);
    if (std::fabs(den) < 1e-6) return false;
    const double u = Cross(s2.point - s1.point, s2.dir) / den;
    *out = s1.point + s1.dir * u;
    return true;
}

} // namespace

bool RefineDocSides(const KELVAIMG* page, KELVADOCPOS* pos) {
    if (page == nullptr || pos == nullptr || page->pData == nullptr) return false;
    if ((page->nDepth != 8 && page->nDepth != 24) || page->nXReso <= 0 || page->nYReso <= 0) return false;
    const double pxPerMm = page->nXReso / 25.4;
    tagPOINT* pts = &pos->ptUL; // upper left, lower left, lower right, upper right
    std::array<Vec, 4> c{};
    Vec centre{0, 0};
    for (int i = 0; i < 4; ++i) {
        c[size_t(i)] = {double(pts[i].x), double(-pts[i].y)};
        centre = centre + c[size_t(i)] * 0.25;
    }

    // Half the profile: the search's half millimetre with room, and the five samples of each level.
    const auto half = int32_t(std::ceil(2 * pxPerMm)) + 6;
    const double fromCorner = std::max(4 * pxPerMm, 8.0);
    const double step = std::max(1.0, pxPerMm / 2);
    const Sampler sampler(page);
    std::array<Side, 4> sides{};
    std::array<bool, 4> refined{};
    std::vector<double> profile(size_t(2 * half + 1)), medians;
    for (size_t i = 0; i < 4; ++i) {
        const Vec a = c[i], b = c[(i + 1) % 4];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        sides[i] = {a, len > 0 ? (b - a) * (1 / len) : Vec{1, 0}};
        if (len < 2 * fromCorner + 4 * step) continue;
        const Vec d = sides[i].dir;
        Vec nrm{-d.y, d.x};
        if (Dot(nrm, (a + b) * 0.5 - centre) < 0) nrm = nrm * -1;

        std::vector<Crossing> found;
        size_t tried = 0;
        for (double t = fromCorner; t <= len - fromCorner; t += step) {
            ++tried;
            // A profile well inside the page is read without looking at every sample's place.
            bool inside = true;
            const auto place = [&](int tap, int32_t k) { return a + d * (t + tap) + nrm * double(k); };
            const auto within = [&](Vec p) {
                return p.x >= 1 && p.y >= 1 && p.x <= page->nWidth - 2 && p.y <= page->nHeight - 2;
            };
            if (within(place(-2, -half)) && within(place(2, -half)) && within(place(-2, half)) &&
                within(place(2, half))) {
                // The next profile's rows are asked for now: across a side's band they are far apart.
                if (t + step <= len - fromCorner)
                    for (int tap = -2; tap <= 2; tap += 2) {
                        const Vec next = a + d * (t + step + tap);
                        if (sampler.bpp() == 3)
                            sampler.prefetchAcross<3>(next, nrm, half);
                        else
                            sampler.prefetchAcross<1>(next, nrm, half);
                    }
                // Tap by tap across the whole profile: each sample's sum grows in the same order.
                std::fill(profile.begin(), profile.end(), 0.0);
                for (int tap = -2; tap <= 2; ++tap) {
                    const Vec base = a + d * (t + tap);
                    if (sampler.bpp() == 3)
                        sampler.addAcross<3>(base, nrm, half, profile.data());
                    else
                        sampler.addAcross<1>(base, nrm, half, profile.data());
                }
                for (double& v : profile)
                    v /= 5;
            } else {
                for (int32_t k = -half; k <= half && inside; ++k) {
                    double sum = 0;
                    for (int tap = -2; tap <= 2 && inside; ++tap) {
                        double v = 0;
                        inside = sampler.at(place(tap, k), &v);
                        sum += v;
                    }
                    profile[size_t(k + half)] = sum / 5;
                }
            }
            Crossing x{};
            if (inside && EdgeInProfile(profile, half, 8, &medians, &x)) {
                x.t = t;
                found.push_back(x);
            }
        }
        // Steps of the usual direction only (a bright sheet on a dark backing or the other way).
        const auto rising =
            std::count_if(found.begin(), found.end(), [](const Crossing& k) { return k.sign > 0; });
        const int sign = 2 * rising >= ptrdiff_t(found.size()) ? 1 : -1;
        std::erase_if(found, [sign](const Crossing& k) { return k.sign != sign; });
        double off = 0, slope = 0;
        if (!FitSide(found, std::max<size_t>(8, tried / 2), &off, &slope)) continue;
        // A side that moved more than the profile reaches, or turned by half a degree, is not this side.
        if (std::fabs(off) > half - 6 || std::fabs(off + slope * len) > half - 6 || std::fabs(slope) > 0.0087)
            continue;
        const Vec dir = d + nrm * slope;
        sides[i] = {a + nrm * off, dir * (1 / std::hypot(dir.x, dir.y))};
        refined[i] = true;
    }
    if (std::none_of(refined.begin(), refined.end(), [](bool r) { return r; })) return false;

    // Corner i joins the side before it and side i.
    std::array<Vec, 4> out{};
    for (size_t i = 0; i < 4; ++i) {
        if (!Meet(sides[(i + 3) % 4], sides[i], &out[i])) return false;
        if (std::hypot(out[i].x - c[i].x, out[i].y - c[i].y) > 2.0 * half) return false;
    }
    for (size_t i = 0; i < 4; ++i)
        pts[i] = {std::llround(out[i].x), -std::llround(out[i].y)};
    return true;
}

} // namespace qvfw::crop
