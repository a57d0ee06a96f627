// The spine between the pages: a crease over an upward peak of the bottom edge, and refused lists.
#include "Spine.h"
#include "BookTestSupport.h"
#include "Frame.h"
#include "ThrownCode.h"

#include <cstdlib>

namespace {

using booktest::codeOf;

// A bright spread on a dark mat with a dark crease at column `crease`; the bottom edge rises towards it.
struct Spread {
    int w = 1600, h = 900, crease;
    std::vector<unsigned char> bgr;
    std::vector<tagPOINT> top, bottom;
    explicit Spread(int c) : crease(c), bgr(size_t(1600) * 900 * 3, 20) {
        for (int x = 100; x < 1500; ++x) {
            const int by = 800 - std::max(0, 40 - std::abs(x - crease) / 3);
            top.push_back({x, 100});
            bottom.push_back({x, by});
            for (int y = 100; y <= by; ++y) {
                const unsigned char v = std::abs(x - crease) <= 1 ? 70 : 235;
                std::fill_n(&bgr[(size_t(y) * w + x) * 3], 3, v);
            }
        }
    }
};

} // namespace

TEST(SpineTest, CreaseOverThePeakOfTheBottomEdge) {
    for (const int crease : {760, 850}) {
        Spread s(crease);
        int result[2] = {0, 0};
        ASSERT_EQ(dewarp::get_spine(s.bgr.data(), s.w, s.h, true, s.top.data(), int(s.top.size()),
                                    s.bottom.data(), int(s.bottom.size()), result, false),
                  dewarp::kDone);
        EXPECT_NEAR(double(s.top[size_t(result[0])].x), crease, 3) << crease;
        EXPECT_NEAR(double(s.bottom[size_t(result[1])].x), crease, 3) << crease;
        int outer[2] = {0, 0};
        dewarp::get_spine(s.bgr.data(), s.w, s.h, true, s.top.data(), int(s.top.size()), s.bottom.data(),
                          int(s.bottom.size()), outer, true);
        EXPECT_NEAR(double(s.bottom[size_t(outer[1])].x), crease, 3) << crease;
    }
}

TEST(SpineTest, RefusedLists) {
    Spread s(800);
    int result[2] = {};
    // A point outside the picture, an empty list, a list without extent.
    std::vector<tagPOINT> outside = s.top;
    outside[5].y = s.h;
    EXPECT_EQ(codeOf([&] {
                  dewarp::get_spine(s.bgr.data(), s.w, s.h, true, outside.data(), int(outside.size()),
                                    s.bottom.data(), int(s.bottom.size()), result, false);
              }),
              dewarp::kParameterError);
    EXPECT_EQ(codeOf([&] {
                  dewarp::get_spine(s.bgr.data(), s.w, s.h, true, s.top.data(), 0, s.bottom.data(),
                                    int(s.bottom.size()), result, false);
              }),
              dewarp::kParameterError);
    const tagPOINT still[2] = {{400, 100}, {400, 120}};
    EXPECT_EQ(codeOf([&] {
                  dewarp::get_spine(s.bgr.data(), s.w, s.h, true, still, 2, s.bottom.data(),
                                    int(s.bottom.size()), result, false);
              }),
              dewarp::kParameterError);
}
