// Candidate lines snapped onto the text edge: the chain optimisation, gaps, rejections, smoothing and
// the joining of fragments.
#include "LineRefine.h"
#include "BookTestSupport.h"

namespace {

constexpr int kW = 80, kH = 60;

// A line along the columns first .. first + n - 1 at the given rows, every point detected.
struct Line {
    std::vector<int> x, y;
    std::vector<unsigned char> flags;
    Line(int first, std::vector<int> rows) : y(std::move(rows)) {
        for (size_t i = 0; i < y.size(); ++i)
            x.push_back(first + int(i));
        flags.assign(y.size(), 0);
    }
    int refine(const std::vector<int16_t>& g, bool polarity = true, bool smooth = false,
               unsigned char* marks = nullptr) {
        int n = int(x.size());
        dewarp::LineRefineBPD2B(nullptr, g.data(), nullptr, kW, kH, x.data(), y.data(), flags.data(), n,
                                polarity, marks, -3, 3, smooth);
        return n;
    }
};

std::vector<int> rows(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int> out;
    for (const auto& [value, length] : runs)
        out.insert(out.end(), size_t(length), value);
    return out;
}

} // namespace

TEST(LineRefineTest, ChainFindsTheCheapestPathAndBreaksTiesUpwards) {
    std::mt19937 rng(3);
    const int n = 4, k = 3;
    std::vector<float> unary(n * k), pairwise((n - 1) * k * k);
    for (float& v : unary)
        v = float(rng() % 50);
    for (float& v : pairwise)
        v = float(rng() % 50);
    std::vector<int> path(n);
    const float cost = dewarp::FirstOrderChainVertibi(unary.data(), pairwise.data(), path.data(), n, k);
    float best = 1e30f;
    for (int c = 0; c < 81; ++c) {
        const int s[4] = {c % 3, c / 3 % 3, c / 9 % 3, c / 27};
        float total = 0;
        for (int i = 0; i < n; ++i)
            total += unary[i * k + s[i]] + (i + 1 < n ? pairwise[(i * k + s[i + 1]) * k + s[i]] : 0);
        best = std::min(best, total);
    }
    EXPECT_FLOAT_EQ(cost, best);
    float ofPath = 0;
    for (int i = 0; i < n; ++i)
        ofPath += unary[i * k + path[i]] + (i + 1 < n ? pairwise[(i * k + path[i + 1]) * k + path[i]] : 0);
    EXPECT_FLOAT_EQ(ofPath, best);

    std::vector<float> flat(3 * 7, 0.0f), flatPairs(2 * 49, 0.0f);
    std::vector<int> ties(3);
    dewarp::FirstOrderChainVertibi(flat.data(), flatPairs.data(), ties.data(), 3, 7);
    EXPECT_EQ(ties, std::vector<int>(3, 6));
}

TEST(LineRefineTest, GradientIsBrightAboveMinusBrightBelowInsideTheMask) {
    const int w = 6, h = 7;
    std::vector<unsigned char> gray(w * h, 50), mask(w * h, 1);
    for (int x = 0; x < w; ++x)
        gray[2 * w + x] = 150;
    mask[3 * w + 3] = 0;
    std::vector<int16_t> g(w * h, 99);
    dewarp::Gray2Gradient_Angle_mask(w, h, gray.data(), g.data(), mask.data());
    EXPECT_EQ(g[3 * w + 2], 400); // the bright row above
    EXPECT_EQ(g[3 * w + 3], 0);   // masked out
    EXPECT_EQ(g[1 * w + 2], 0);   // row 1 is never computed
    EXPECT_EQ(g[4 * w + 2], 0);   // rows 3 and 5 alike
    std::vector<int16_t> small(4 * w, 99);
    dewarp::Gray2Gradient_Angle_mask(w, 4, gray.data(), small.data(), nullptr);
    EXPECT_EQ(small, std::vector<int16_t>(4 * w, 0));
}

TEST(LineRefineTest, PointsMoveOntoTheEdgeAndGapsAreRedrawn) {
    // One point: only its own costs; an edge two rows down pulls it there.
    std::vector<int16_t> g(kW * kH, 0);
    g[22 * kW + 30] = 300;
    Line single(30, {20});
    EXPECT_EQ(single.refine(g), 1);
    EXPECT_EQ(single.y[0], 22);

    // Two interpolated points cost nothing in the chain and are redrawn between their neighbours.
    const std::vector<int16_t> flat(kW * kH, 0);
    Line gap(10, rows({{20, 4}, {27, 2}, {20, 4}}));
    gap.flags[4] = gap.flags[5] = 255;
    gap.x[4] = gap.x[5] = 0;
    std::vector<unsigned char> marks(kW * kH, 0);
    EXPECT_EQ(gap.refine(flat, true, false, marks.data()), 10);
    EXPECT_EQ(gap.y, rows({{20, 10}}));
    EXPECT_EQ(gap.x[4], 14);
    EXPECT_EQ(gap.x[5], 15);
    EXPECT_EQ(std::count(marks.begin(), marks.end(), 1), 9);
    EXPECT_EQ(marks[20 * kW + 19], 0);

    // A gap over three columns rising by three rows rejects the line; falling by three it is redrawn.
    Line rising(10, rows({{20, 4}, {21, 2}, {23, 4}}));
    rising.flags[4] = rising.flags[5] = 255;
    EXPECT_EQ(rising.refine(flat), 0);
    Line falling(10, rows({{20, 4}, {19, 2}, {17, 4}}));
    falling.flags[4] = falling.flags[5] = 255;
    EXPECT_EQ(falling.refine(flat), 10);
    EXPECT_EQ(falling.y[4], 19);
    EXPECT_EQ(falling.y[5], 18);

    // A gap that runs to the line's end has no far end and is kept as refined.
    Line open(10, rows({{20, 4}, {21, 3}}));
    open.flags[4] = open.flags[5] = open.flags[6] = 255;
    EXPECT_EQ(open.refine(flat), 7);
    EXPECT_EQ(open.y, rows({{20, 4}, {21, 3}}));
}

TEST(LineRefineTest, RejectionsTable) {
    struct Case {
        const char* what;
        bool polarity;
        int edge;
        std::vector<int> rows;
        bool kept;
    } cases[] = {
        {"two points of -750", true, -750, rows({{20, 20}}), false},
        {"two points of -749", true, -749, rows({{20, 20}}), true},
        {"two points of +751, other polarity", false, 751, rows({{20, 20}}), false},
        {"two points of +750, other polarity", false, 750, rows({{20, 20}}), true},
        {"three rows up over two points", true, 0, rows({{20, 15}, {21, 1}, {22, 1}, {23, 15}, {24, 1}}),
         false},
        {"one row up over ten points", true, 0, rows({{20, 15}, {21, 5}, {22, 5}, {21, 15}, {22, 1}}), true},
    };
    for (const Case& c : cases) {
        // The edge fills the columns 10 and 11 at every offset, so the refinement leaves the line there.
        std::vector<int16_t> g(kW * kH, 0);
        for (int y = 10; y < 40; ++y)
            g[y * kW + 10] = g[y * kW + 11] = int16_t(c.edge);
        Line line(5, c.rows);
        const int n = line.refine(g, c.polarity);
        EXPECT_EQ(n, c.kept ? int(c.rows.size()) : 0) << c.what;
        if (c.kept)
            EXPECT_EQ(line.y, c.rows) << c.what;
        else
            EXPECT_EQ(line.y, std::vector<int>(c.rows.size(), 0)) << c.what;
    }
}

TEST(LineRefineTest, StepSmoothingFlattensShortSteps) {
    const std::vector<int16_t> flat(kW * kH, 0);
    const std::vector<int> stepped = rows({{20, 20}, {21, 3}, {20, 20}, {21, 1}});
    Line smooth(5, stepped), kept(5, stepped);
    EXPECT_EQ(smooth.refine(flat, true, true), 44);
    EXPECT_EQ(smooth.y, rows({{20, 43}, {21, 1}}));
    kept.refine(flat, true, false);
    EXPECT_EQ(kept.y, stepped);
}

TEST(LineRefineTest, FragmentsJoinAcrossGapsWithText) {
    static constexpr int w = 300, h = 200;
    struct Fragments {
        std::vector<std::vector<int>> x, y;
        std::vector<int> n;
        std::vector<int*> xp, yp;
        void add(int first, int count, int row) {
            x.emplace_back(w, 0);
            y.emplace_back(w, 0);
            for (int i = 0; i < count; ++i)
                x.back()[i] = first + i, y.back()[i] = row;
            n.push_back(count);
        }
        void join(const std::vector<unsigned char>& gray) {
            for (size_t i = 0; i < x.size(); ++i)
                xp.push_back(x[i].data()), yp.push_back(y[i].data());
            dewarp::Post_Group(xp.data(), yp.data(), n.data(), int(n.size()), gray.data(), w, h);
        }
    };
    const std::vector<unsigned char> blank(w * h, 220);
    std::vector<unsigned char> text = blank;
    for (int x = 0; x < w; ++x)
        text[103 * w + x] = 40;

    // A short gap joins, and both fragments hold the joined line.
    Fragments near;
    near.add(10, 50, 100);
    near.add(64, 56, 100);
    near.join(blank);
    EXPECT_EQ(near.n, std::vector<int>({110, 110}));
    EXPECT_EQ(near.x[0], near.x[1]);
    for (int i = 0; i < 110; ++i)
        ASSERT_EQ(near.x[0][i], 10 + i);
    EXPECT_EQ(near.y[0][52], 100);

    // A longer gap joins only where the picture shows text edges along it.
    for (const bool withText : {false, true}) {
        Fragments far;
        far.add(10, 50, 100);
        far.add(79, 50, 100);
        far.join(withText ? text : blank);
        EXPECT_EQ(far.n, withText ? std::vector<int>({119, 119}) : std::vector<int>({50, 50})) << withText;
    }

    // Fragments of 15 points, or overlapping ones, stay apart.
    Fragments shortOnes, overlapping;
    shortOnes.add(10, 15, 100);
    shortOnes.add(27, 50, 100);
    shortOnes.join(text);
    EXPECT_EQ(shortOnes.n, std::vector<int>({15, 50}));
    overlapping.add(10, 50, 100);
    overlapping.add(55, 50, 100);
    overlapping.join(text);
    EXPECT_EQ(overlapping.n, std::vector<int>({50, 50}));
}
