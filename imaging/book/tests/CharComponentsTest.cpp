// The character components of a binarised page: the typical character height and the strings the
// characters are chained into, against a generated sheet's truth; a text line's row of points.
#include "CharComponents.h"
#include "BBLine.h"
#include "Binarization.h"
#include "BookTestSupport.h"

#include "qv/pagegen/BookSpread.h"

using dewarp::rect;

namespace {

// A generated sheet's half-resolution grey region, binarised and labelled, with its truth.
struct Page {
    qv::pagegen::BookSpread spread;
    int W = 0, H = 0, left = 0, top = 0;
    std::vector<unsigned char> bin;
    std::vector<int32_t> labels, areas;
    std::vector<rect> boxes;
    int n = 0;
};

Page sheet(int seed, double sag) {
    qv::pagegen::BookSpreadLayout l;
    l.dpi = 300;
    l.sheet = true;
    l.pageWidthMm = 150;
    l.pageHeightMm = 110;
    l.sagMm = sag;
    l.tiltDeg = 2;
    l.seed = uint32_t(seed);
    std::string err;
    Page p;
    auto s = qv::pagegen::renderBookSpread(l, &err);
    EXPECT_TRUE(s) << err;
    p.spread = *s;
    std::vector<unsigned char> bgr(s->rgb.size());
    for (size_t i = 0; i < bgr.size(); i += 3) {
        bgr[i] = s->rgb[i + 2];
        bgr[i + 1] = s->rgb[i + 1];
        bgr[i + 2] = s->rgb[i];
    }
    auto model = std::make_unique<dewarp::DEWARP>();
    for (int i = 0; i < 6; ++i) {
        model->x[i] = s->points[size_t(i)][0];
        model->y[i] = s->points[size_t(i)][1];
    }
    for (size_t i = 0; i < s->curves[0].size(); ++i)
        model->top[i] = s->curves[0][i];
    for (size_t i = 0; i < s->curves[2].size(); ++i)
        model->bottom[i] = s->curves[2][i];
    dewarp::CBBLine d;
    d.pbyImg = bgr.data();
    d.iWidth = s->width;
    d.iHeight = s->height;
    d.bColor = true;
    d.iContentMode = 1;
    EXPECT_EQ(d.CopyBookRegion(model.get()), dewarp::kDone);
    p.W = d.iSmWidth;
    p.H = d.iSmHeight;
    p.left = d.iLeft;
    p.top = d.iTop;
    // Binarised as the character path does, the page's margins (where the mat shows) left white.
    std::vector<unsigned char> grey(d.pbyGray, d.pbyGray + size_t(p.W) * p.H);
    std::vector<unsigned char> mask(grey.size(), 0);
    for (int y = 0; y < p.H; ++y)
        for (int x = 0; x < p.W; ++x)
            if (y < 40 || y >= p.H - 40 || x < 40 || x >= p.W - 40) mask[size_t(y) * p.W + x] = 255;
    dewarp::MeanSmoothImg(p.W, p.H, grey.data(), 2);
    p.bin.resize(grey.size());
    dewarp::AdaptiveSauvola_parallel_mask(p.W, p.H, grey.data(), p.bin.data(), mask.data(), 15, 0.2f, 64);
    p.labels.resize(grey.size());
    p.areas.resize(grey.size() + 1);
    p.n = dewarp::CLbl::LabelingScan8(p.W, p.H, p.bin.data(), p.labels.data(), p.areas.data());
    p.boxes.resize(size_t(p.n) + 1);
    dewarp::CLbl::GetBound(p.W, p.H, p.labels.data(), p.n, p.boxes.data());
    return p;
}

// The truth line whose middle lies nearest to (x, y) of the half-resolution region, and how far.
std::pair<int, double> truthLineAt(const Page& p, double x, double y) {
    const double fx = p.left + 2 * x, fy = p.top + 2 * y;
    int best = -1;
    double dist = 1e9;
    for (size_t i = 0; i < p.spread.lines.size(); ++i) {
        const auto& pts = p.spread.lines[i].image;
        if (pts.size() < 2 || fx < pts.front()[0] - 5 || fx > pts.back()[0] + 5) continue;
        size_t k = 0;
        while (k + 2 < pts.size() && pts[k + 1][0] < fx)
            ++k;
        const double t = (fx - pts[k][0]) / std::max(pts[k + 1][0] - pts[k][0], 1e-9);
        const double d = std::fabs(pts[k][1] + t * (pts[k + 1][1] - pts[k][1]) - fy) / 2;
        if (d < dist) {
            dist = d;
            best = int(i);
        }
    }
    return {best, dist};
}

} // namespace

TEST(CharComponents, CharacterHeightAndStringsFollowTheTruthLines) {
    for (auto [seed, sag] : {std::pair{401, 0.0}, std::pair{402, 8.0}}) {
        SCOPED_TRACE(seed);
        Page p = sheet(seed, sag);
        ASSERT_GT(p.n, 200);
        std::vector<int> flags(size_t(p.n) + 1, 0), strings(size_t(p.n) + 1, -1);
        int ch = 0;
        ASSERT_EQ(dewarp::GetTxtCCH(p.bin.data(), p.W, p.H, p.boxes.data(), p.n + 1, flags.data(),
                                    p.areas.data(), p.labels.data(), ch),
                  dewarp::kDone);
        // The font's em at half resolution on the flat page; the most common letter height lies between
        // its x-height and its capitals', the lifted sheet seen a little larger.
        const double em = p.spread.layout.fontPt / 72.0 * p.spread.dpi / 2;
        EXPECT_GE(ch, 0.4 * em);
        EXPECT_LE(ch, 0.9 * em);
        int strings_ = 0;
        ASSERT_EQ(dewarp::LinkCCs2String(p.bin.data(), p.labels.data(), p.W, p.H, p.boxes.data(),
                                         flags.data(), p.n + 1, ch, strings.data(), strings_),
                  dewarp::kDone);
        ASSERT_GT(strings_, 0);
        // Every component of a string lies on the string's one truth line.
        std::vector<int> lineOf(size_t(strings_), -2);
        int placed = 0, stray = 0;
        std::vector<char> touched(p.spread.lines.size(), 0);
        for (int k = 1; k <= p.n; ++k) {
            const int s = strings[size_t(k)];
            if (s < 0) continue;
            const rect& b = p.boxes[size_t(k)];
            const auto [line, dist] = truthLineAt(p, (b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0);
            if (line < 0 || dist > 0.6 * em) {
                ++stray;
                continue;
            }
            if (lineOf[size_t(s)] == -2) lineOf[size_t(s)] = line;
            lineOf[size_t(s)] == line ? ++placed : ++stray;
            touched[size_t(line)] = 1;
        }
        EXPECT_GT(placed, 20 * stray) << placed << " placed, " << stray << " off their string's line";
        const int lines = int(std::count(touched.begin(), touched.end(), 1));
        EXPECT_GE(lines, int(0.9 * p.spread.lines.size())) << lines << " of " << p.spread.lines.size();
    }
}

TEST(CharComponents, FewComponentsOfACommonHeightAreNoText) {
    // Boxes of many heights, none common enough.
    std::vector<rect> boxes = {{0, 0, 0, 0}};
    for (int h = 10; h <= 50; ++h)
        boxes.push_back({10, 10, 20, 10 + h - 1});
    std::vector<int> flags(boxes.size(), 7);
    std::vector<int32_t> areas(boxes.size(), 100);
    std::vector<unsigned char> image(100 * 100, 255);
    int ch = -1;
    EXPECT_EQ(dewarp::GetTxtCCH(image.data(), 100, 100, boxes.data(), int(boxes.size()), flags.data(),
                                areas.data(), nullptr, ch),
              dewarp::kBadArgument);
    EXPECT_EQ(flags[1], 7);
    // A wide component (3 heights or more) is no character.
    std::vector<rect> text(20, rect{10, 10, 20, 21});
    text[5] = {10, 10, 46, 21};
    std::vector<int> f(text.size(), 0);
    std::vector<int32_t> a(text.size(), 100);
    ASSERT_EQ(dewarp::GetTxtCCH(image.data(), 100, 100, text.data(), int(text.size()), f.data(), a.data(),
                                nullptr, ch),
              dewarp::kDone);
    EXPECT_EQ(ch, 12);
    EXPECT_EQ(f[4], 1);
    EXPECT_EQ(f[5], 0);
}

TEST(CharComponents, ATextLinesPointsRunAlongItsCharactersAndGaps) {
    std::vector<unsigned char> image(400 * 100, 255);
    std::vector<float> xs(400), ys(400);
    // The string's extent reaches 10 columns past the kept boxes (a box the height filter left out).
    auto fit = [&](std::vector<rect> boxes) {
        dewarp::stTextLine line;
        line.pCC = boxes.data();
        line.iCCNum = int(boxes.size());
        line.iMinX = boxes.front().left;
        line.iMaxX = boxes.back().right + 10;
        line.iLength = line.iMaxX - line.iMinX + 1;
        int n = -1;
        EXPECT_EQ(dewarp::CCTextlinePolyFitting(image.data(), 400, 100, &line, xs.data(), ys.data(), n), 0);
        return n;
    };
    // One component: its own columns, all on its middle row.
    EXPECT_EQ(fit({{10, 40, 29, 51}}), 20);
    EXPECT_FLOAT_EQ(xs[0], 10);
    EXPECT_FLOAT_EQ(xs[19], 29);
    EXPECT_NEAR(ys[7], 45, 1e-3);
    // Touching boxes add no gap point; one free column adds one, on the line between the boxes.
    EXPECT_EQ(fit({{10, 40, 19, 51}, {20, 40, 29, 51}}), 20);
    EXPECT_EQ(fit({{10, 40, 19, 51}, {21, 40, 30, 51}}), 21);
    EXPECT_FLOAT_EQ(xs[10], 20);
    // A wider gap is filled column by column.
    EXPECT_EQ(fit({{10, 40, 19, 51}, {40, 40, 49, 51}}), 20 + 20);
    // A jump of more than 5 rows drops the line.
    EXPECT_EQ(fit({{10, 40, 19, 51}, {20, 52, 29, 63}}), 0);
    // Duplicate columns keep their first point.
    int x[4] = {3, 4, 3, 5}, y[4] = {1, 2, 9, 3}, n = 4;
    EXPECT_EQ(dewarp::RmvPntDupX(x, y, n), dewarp::kDone);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(y[2], 3);
}
