// An opened book under an overhead camera, rendered by casting a ray through every pixel onto the bent
// pages.
#include "qv/pagegen/BookSpread.h"

#include "Utf8.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

namespace qv::pagegen {

namespace {

struct V3 {
    double x, y, z;
};
V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(double s, V3 a) {
    return {s * a.x, s * a.y, s * a.z};
}
double dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The geometry of one spread: world millimetres, the spine along y at x = 0, the table at z = 0.
class Geometry {
public:
    explicit Geometry(const BookSpreadLayout& l) : m_l(l) {
        // The horizontal reach X of a page (half a sheet) whose bent width is the flat width.
        double lo = l.pageWidthMm * (l.sheet ? 0.25 : 0.5), hi = l.pageWidthMm * (l.sheet ? 0.5 : 1);
        for (int i = 0; i < 60; ++i) {
            const double mid = 0.5 * (lo + hi);
            (arc(l.sheet ? 2 * mid : mid, mid) < l.pageWidthMm ? lo : hi) = mid;
        }
        m_reach = 0.5 * (lo + hi);
        // Arc length from the spine (from a sheet's left edge), tabulated.
        m_table.resize(kSteps + 1);
        double s = 0;
        for (int i = 1; i <= kSteps; ++i) {
            const double x0 = position(i - 1), x1 = position(i);
            const double dz = height(x1) - height(x0);
            s += std::sqrt((x1 - x0) * (x1 - x0) + dz * dz);
            m_table[i] = s;
        }
        const double t = l.tiltDeg * M_PI / 180;
        m_ey = {0, std::cos(t), std::sin(t)};
        m_ez = {0, std::sin(t), -std::cos(t)};
        // Above the spread, its axis through the middle of the spine.
        m_camera = {0, -l.cameraMm * std::tan(t), l.cameraMm};
        m_f = l.cameraMm * l.dpi / 25.4;
    }

    static constexpr int kStack = -2;

    double reach() const { return m_reach; }

    // Lift of the page above the table at horizontal distance x from the spine: the page falls from the
    // top of the page stack into the binding at the spine, and is bent by its profile (0 at the spine and
    // the outer edge) on top of that.
    // A sheet is bent by its profile across its whole width.
    double height(double x) const {
        if (m_l.sheet) return profile((x + m_reach) / (2 * m_reach));
        return lift(std::fabs(x), m_reach);
    }

    double lift(double x, double reach) const {
        if (m_l.sheet) return profile(x / (2 * reach));
        return m_l.stackMm * (1 - std::exp(-x / kFoldMm)) + profile(x / reach);
    }

    // Arc length of a page reaching `reach` horizontally (of the left half of a sheet), up to x.
    double arc(double x, double reach) const {
        double s = 0;
        const int n = 2000;
        for (int i = 1; i <= n; ++i) {
            const double x0 = x * (i - 1) / n, x1 = x * i / n;
            const double dz = lift(x1, reach) - lift(x0, reach);
            s += std::sqrt((x1 - x0) * (x1 - x0) + dz * dz);
        }
        return s;
    }

    double profile(double t) const {
        t = std::clamp(t, 0.0, 1.0);
        if (m_l.profile == BookProfile::Spline) return m_l.sagMm * 6.75 * t * (1 - t) * (1 - t);
        return m_l.sagMm * std::sin(M_PI * t);
    }

    // The horizontal position of table step i.
    double position(int i) const {
        return m_l.sheet ? m_reach * (2.0 * i / kSteps - 1) : m_reach * i / kSteps;
    }

    // Arc length from the spine at horizontal distance x (from a sheet's left edge at x).
    double arcAt(double x) const {
        const double u = m_l.sheet ? (x + m_reach) / (2 * m_reach) : std::fabs(x) / m_reach;
        const double p = std::clamp(u, 0.0, 1.0) * kSteps;
        const int i = std::min(int(p), kSteps - 1);
        return m_table[i] + (p - i) * (m_table[i + 1] - m_table[i]);
    }

    // Horizontal distance from the spine at arc length s.
    double xAtArc(double s) const {
        const auto it = std::lower_bound(m_table.begin(), m_table.end(), s);
        const int i = std::clamp(int(it - m_table.begin()), 1, kSteps);
        const double f = (s - m_table[i - 1]) / std::max(1e-12, m_table[i] - m_table[i - 1]);
        const double u = (i - 1 + std::clamp(f, 0.0, 1.0)) / kSteps;
        return m_l.sheet ? m_reach * (2 * u - 1) : m_reach * u;
    }

    std::array<double, 2> project(V3 p, double cx, double cy) const {
        const V3 r = p - m_camera;
        const double zc = dot(r, m_ez);
        return {cx + m_f * r.x / zc, cy + m_f * dot(r, m_ey) / zc};
    }

    bool onPage(V3 p) const { return std::fabs(p.x) <= m_reach && std::fabs(p.y) <= m_l.pageHeightMm / 2; }

    // How far beyond the top page a point of the page stack lies, in millimetres; negative off the stack.
    double stackDepth(V3 p, double slack = 0) const {
        // The camera looks at the head of the book: the tail's band hides under the top pages.
        const double band = p.y < 0 ? m_l.stackBandMm : 0;
        const double dx = std::fabs(p.x) - m_reach, dy = std::fabs(p.y) - m_l.pageHeightMm / 2;
        if (dx > m_l.foreEdgeMm + slack || dy > band + slack) return -1;
        return std::max({dx, dy, 0.0});
    }

    // The world point a pixel sees: on a top page when page >= 0, on the stack below them when page is
    // kStack.
    V3 cast(double u, double v, double cx, double cy, int* page) const {
        const V3 dir = V3{(u - cx) / m_f, 0, 0} + ((v - cy) / m_f) * m_ey + m_ez;
        // The stack's pages lie bent as the top pages, a little lower.
        auto surface = [&](V3 p) {
            if (onPage(p)) return height(p.x);
            if (stackDepth(p) < 0) return 0.0;
            return std::max(0.0, height(std::clamp(p.x, -m_reach, m_reach)) - 0.3);
        };
        // The first crossing of the surface: march down from above the highest page in small steps, then
        // halve the step that crossed (the ray may pass under a page's edge and meet the table later).
        const double top = (m_camera.z - m_l.sagMm - m_l.stackMm - 0.01) / -dir.z,
                     table = m_camera.z / -dir.z;
        const double step = 0.25 / std::sqrt(dot(dir, dir));
        double t0 = top, t1 = table;
        for (double t = top; t < table; t += step) {
            const V3 p = m_camera + std::min(t + step, table) * dir;
            if (p.z - surface(p) <= 0) {
                t0 = t;
                t1 = std::min(t + step, table);
                break;
            }
        }
        for (int i = 0; i < 30; ++i) {
            const double tm = 0.5 * (t0 + t1);
            const V3 p = m_camera + tm * dir;
            (p.z - surface(p) > 0 ? t0 : t1) = tm;
        }
        const V3 hit = m_camera + t1 * dir;
        // A ray that meets the stack's outer face ends just beyond its band.
        const bool stack = m_l.stackBandMm > 0 || m_l.foreEdgeMm > 0;
        *page = onPage(hit) ? (hit.x < 0 ? 0 : 1) : stack && stackDepth(hit, 0.05) >= 0 ? kStack : -1;
        return hit;
    }

private:
    static constexpr int kSteps = 4000;
    static constexpr double kFoldMm = 8; // how far from the spine the fold into the binding reaches
    BookSpreadLayout m_l;
    double m_reach = 1;
    std::vector<double> m_table;
    V3 m_ey{}, m_ez{}, m_camera{};
    double m_f = 1;
};

double bilinear(const Page& p, double x, double y) {
    if (x < 0 || y < 0 || x > p.width - 1 || y > p.height - 1) return 255;
    const int x0 = std::min(int(x), p.width - 2), y0 = std::min(int(y), p.height - 2);
    const double fx = x - x0, fy = y - y0;
    const uint8_t* r0 = &p.grey[size_t(y0) * p.width + x0];
    const uint8_t* r1 = r0 + p.width;
    return (1 - fy) * ((1 - fx) * r0[0] + fx * r0[1]) + fy * ((1 - fx) * r1[0] + fx * r1[1]);
}

} // namespace

std::optional<BookSpread> renderBookSpread(const BookSpreadLayout& l, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<BookSpread> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (l.dpi < 50 || l.dpi > 600 || l.sagMm < 0 || l.sagMm > 15 || std::fabs(l.tiltDeg) > 5 ||
        l.pageWidthMm < 20 || l.pageHeightMm < 20 || l.cameraMm < 200 || l.stackMm < 0 || l.stackMm > 30 ||
        l.stackBandMm < 0 || l.foreEdgeMm < 0 || std::max(l.stackBandMm, l.foreEdgeMm) > l.matMm / 2 ||
        l.outerCutMm < 0 || l.outerCutMm > l.pageWidthMm / 4 ||
        (l.sheet && (l.stackMm > 0 || l.stackBandMm > 0 || l.foreEdgeMm > 0)))
        return fail("book spread layout out of range");
    const double k = l.dpi / 25.4;
    BookSpread out;
    out.layout = l;
    out.dpi = l.dpi;
    out.pagePx = {int(l.pageWidthMm * k), int(l.pageHeightMm * k)};
    // The two pages (the one sheet), flat.
    const int pageCount = l.sheet ? 1 : 2;
    Page pages[2];
    for (int p = 0; p < pageCount; ++p) {
        PageLayout pl;
        pl.dpi = l.dpi;
        pl.widthPx = out.pagePx[0];
        pl.heightPx = out.pagePx[1];
        pl.seed = l.seed * 2 + p;
        pl.fontPt = l.fontPt;
        pl.marginInch = 0.6;
        std::string err;
        std::optional<Page> page = render(pl, &err);
        if (!page) return fail(err);
        pages[p] = std::move(*page);
    }
    Geometry g(l);
    const double X = g.reach(), halfH = l.pageHeightMm / 2;
    // A cut picture ends inside the outer edges, so that they leave it.
    out.width = int((l.outerCutMm > 0 ? 2 * (X - l.outerCutMm) : 2 * (X + l.matMm)) * k);
    out.height = int((l.pageHeightMm + 2 * l.matMm) * k);
    const double cx = out.width / 2.0, cy = out.height / 2.0;

    std::mt19937 rng(l.seed);
    std::normal_distribution<double> grain(0, 3);
    out.rgb.resize(size_t(out.width) * out.height * 3);
    const double gutterMm = 6;
    for (int v = 0; v < out.height; ++v)
        for (int u = 0; u < out.width; ++u) {
            int page = -1;
            const V3 hit = g.cast(u + 0.5, v + 0.5, cx, cy, &page);
            uint8_t* px = &out.rgb[(size_t(v) * out.width + u) * 3];
            if (page == Geometry::kStack) {
                // One edge after another, each page's paper a little different, in the gutter's shade.
                const double d = std::max(0.0, g.stackDepth(hit));
                const uint32_t layer = uint32_t(d / 0.2) * 2654435761u ^ (hit.x < 0 ? 0x9E37u : 0x79B9u);
                const double paper = 110 + double((layer >> 7) % 71);
                const double value =
                    std::clamp(paper * (1 - 0.45 * std::exp(-std::fabs(hit.x) / gutterMm)) + grain(rng) * 0.5,
                               0.0, 255.0);
                px[0] = uint8_t(value);
                px[1] = uint8_t(value * 0.97);
                px[2] = uint8_t(value * 0.92);
                continue;
            }
            if (page < 0) {
                const double mat = std::clamp(38 + grain(rng), 0.0, 255.0);
                px[0] = uint8_t(mat);
                px[1] = uint8_t(mat * 0.95);
                px[2] = uint8_t(mat * 0.9);
                continue;
            }
            if (l.sheet) page = 0;
            const double s = g.arcAt(hit.x);
            const double col = (l.sheet || page == 1 ? s : l.pageWidthMm - s) * k;
            const double row = (hit.y + halfH) * k;
            double value = bilinear(pages[page], col - 0.5, row - 0.5);
            // Light falls off into the gutter and on the slopes of the page.
            const double dx = 0.01, at = l.sheet ? hit.x : std::fabs(hit.x),
                         slope = (g.height(at + dx) - g.height(at)) / dx;
            const double gutter = l.sheet ? 1 : 1 - 0.45 * std::exp(-std::fabs(hit.x) / gutterMm);
            const double light = (0.78 + 0.22 / std::sqrt(1 + slope * slope)) * gutter;
            value = std::clamp(value * light + grain(rng) * 0.5, 0.0, 255.0);
            px[0] = uint8_t(value);
            px[1] = uint8_t(value * 0.98);
            px[2] = uint8_t(value * 0.94);
        }

    // Model points and edges as seen.
    // A sheet's spine points are its right corners: the whole sheet is the left page.
    const double xs[3] = {-X, l.sheet ? X : 0, X};
    for (int i = 0; i < 6; ++i) {
        const double x = xs[i % 3], y = i < 3 ? -halfH : halfH;
        out.points[i] = g.project({x, y, g.height(x)}, cx, cy);
    }
    const int ends[4][2] = {{0, 1}, {1, 2}, {3, 4}, {4, 5}};
    for (int c = 0; c < 4; ++c) {
        const int a = ends[c][0], b = ends[c][1];
        const double y = c < 2 ? -halfH : halfH;
        const double wx0 = xs[a % 3], wx1 = xs[b % 3];
        std::vector<std::array<double, 2>> seen;
        const int n = 4000;
        for (int i = 0; i <= n; ++i) {
            const double x = wx0 + (wx1 - wx0) * i / n;
            seen.push_back(g.project({x, y, g.height(x)}, cx, cy));
        }
        const int x0 = int(std::lround(out.points[a][0])), x1 = int(std::lround(out.points[b][0]));
        out.curveStart[c] = x0;
        size_t j = 0;
        for (int x = x0; x <= x1; ++x) {
            while (j + 2 < seen.size() && seen[j + 1][0] < x)
                ++j;
            const double f =
                std::clamp((x - seen[j][0]) / std::max(1e-9, seen[j + 1][0] - seen[j][0]), 0.0, 1.0);
            out.curves[c].push_back(seen[j][1] + f * (seen[j + 1][1] - seen[j][1]));
        }
    }
    // Text lines: their boxes on the flat page and their middles as seen.
    for (int p = 0; p < pageCount; ++p)
        for (const LineTruth& t : pages[p].lines) {
            BookLineTruth line;
            line.text = t.text;
            line.page = p;
            line.flat = t.corners;
            const double y0 = 0.5 * (t.corners[0][1] + t.corners[3][1]),
                         y1 = 0.5 * (t.corners[1][1] + t.corners[2][1]);
            for (int i = 0; i <= 32; ++i) {
                const double fx = t.corners[0][0] + (t.corners[1][0] - t.corners[0][0]) * i / 32;
                const double fy = y0 + (y1 - y0) * i / 32;
                const double x = l.sheet  ? g.xAtArc(fx / k)
                                 : p == 0 ? -g.xAtArc((out.pagePx[0] - fx) / k)
                                          : g.xAtArc(fx / k);
                line.image.push_back(g.project({x, fy / k - halfH, g.height(x)}, cx, cy));
            }
            out.lines.push_back(std::move(line));
        }
    return out;
}

std::string BookSpread::truthJson() const {
    std::ostringstream o;
    o.precision(10);
    o << "{\n  \"width\": " << width << ",\n  \"height\": " << height << ",\n  \"dpi\": " << dpi
      << ",\n  \"sag_mm\": " << layout.sagMm << ",\n  \"tilt_deg\": " << layout.tiltDeg
      << ",\n  \"profile\": \"" << (layout.profile == BookProfile::Spline ? "spline" : "cylinder")
      << "\",\n  \"sheet\": " << (layout.sheet ? "true" : "false")
      << ",\n  \"outer_cut_mm\": " << layout.outerCutMm << ",\n  \"page_mm\": [" << layout.pageWidthMm << ", "
      << layout.pageHeightMm << "],\n  \"page_px\": [" << pagePx[0] << ", " << pagePx[1]
      << "],\n  \"points\": [";
    for (int i = 0; i < 6; ++i)
        o << (i ? ", " : "") << "[" << points[i][0] << ", " << points[i][1] << "]";
    o << "],\n  \"curves\": [";
    for (int c = 0; c < 4; ++c) {
        o << (c ? ",\n" : "\n") << "    {\"x0\": " << curveStart[c] << ", \"y\": [";
        for (size_t i = 0; i < curves[c].size(); ++i)
            o << (i ? ", " : "") << curves[c][i];
        o << "]}";
    }
    o << "\n  ],\n  \"boundary\": {";
    // The whole top and bottom edges, the spine column once.
    for (int side = 0; side < 2; ++side) {
        const int c0 = 2 * side, c1 = c0 + 1;
        std::vector<int> xs(6, 0), ys(6, 0);
        for (int i = 0; i < 3; ++i) {
            xs[3 + i] = int(std::lround(points[3 * side + i][0]));
            ys[3 + i] = int(std::lround(points[3 * side + i][1]));
        }
        for (int c : {c0, c1})
            for (size_t i = (c == c1 ? 1 : 0); i < curves[c].size(); ++i) {
                xs.push_back(curveStart[c] + int(i));
                ys.push_back(int(std::lround(curves[c][i])));
            }
        const char* name = side == 0 ? "top" : "bottom";
        o << (side ? ",\n    " : "\n    ") << "\"" << name << "_count\": " << xs.size() - 6 << ", \"" << name
          << "_x\": [";
        for (size_t i = 0; i < xs.size(); ++i)
            o << (i ? ", " : "") << xs[i];
        o << "], \"" << name << "_y\": [";
        for (size_t i = 0; i < ys.size(); ++i)
            o << (i ? ", " : "") << ys[i];
        o << "]";
    }
    o << "\n  },\n  \"lines\": [";
    for (size_t i = 0; i < lines.size(); ++i) {
        const BookLineTruth& l = lines[i];
        o << (i ? ",\n" : "\n") << "    {\"page\": " << l.page << ", \"text\": \"" << jsonEscape(l.text)
          << "\", \"flat\": [";
        for (int k = 0; k < 4; ++k)
            o << (k ? ", " : "") << "[" << l.flat[k][0] << ", " << l.flat[k][1] << "]";
        o << "], \"image\": [";
        for (size_t k = 0; k < l.image.size(); ++k)
            o << (k ? ", " : "") << "[" << l.image[k][0] << ", " << l.image[k][1] << "]";
        o << "]}";
    }
    o << "\n  ]\n}\n";
    return o.str();
}

bool writeBookSpread(const BookSpread& spread, const std::string& stem, std::string* error) {
    Page frame;
    frame.width = spread.width;
    frame.height = spread.height;
    frame.dpi = spread.dpi;
    if (!writeColourJpeg(frame, spread.rgb, stem + ".jpg", 92, error)) return false;
    const std::string tmp = stem + ".json.tmp";
    {
        std::ofstream json(tmp, std::ios::binary | std::ios::trunc);
        json << spread.truthJson();
        if (!json) {
            if (error) *error = "cannot write " + stem + ".json";
            return false;
        }
    }
    if (std::rename(tmp.c_str(), (stem + ".json").c_str()) != 0) {
        if (error) *error = "cannot write " + stem + ".json";
        return false;
    }
    return true;
}

} // namespace qv::pagegen
