#include "lineexe/SizeHisto.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

LB box(int w, int h) {
    LB l{};
    l.number = 1;
    l.xs = 10;
    l.ys = 10;
    l.xe = static_cast<uint16_t>(10 + w - 1);
    l.ye = static_cast<uint16_t>(10 + h - 1);
    return l;
}

struct Hist {
    uint16_t* bins = nullptr;
    int largest = -1, peak = -1;
    ~Hist() { GR_FREE(bins); }
    std::vector<int> values() const { return {bins, bins + largest + 1}; }
};

} // namespace

TEST(GlyphreadSizeHisto, LabelHistogramsCountTheirMeasures) {
    const std::vector<LB> small = {box(3, 5), box(7, 5)};
    Hist h;
    ASSERT_EQ(size_histo(small.data(), 2, &h.bins, &h.largest, &h.peak, 2), 0);
    EXPECT_EQ(h.values(), (std::vector<int>{0, 0, 0, 1, 0, 0, 0, 1}));

    const std::vector<LB> mixed = {box(3, 5), box(9, 5), box(9, 20), box(20, 20)};
    Hist m;
    ASSERT_EQ(size_histo(mixed.data(), 4, &m.bins, &m.largest, &m.peak, 2), 0);
    EXPECT_EQ(m.largest, 20);
    EXPECT_EQ(m.peak, 2);
    EXPECT_EQ(m.bins[3], 0);

    Hist t; // heights and widths of boxes with both sides of 16 or more; a square counts twice
    ASSERT_EQ(size_histo_tateyoko(mixed.data(), 4, &t.bins, &t.largest, &t.peak), 0);
    EXPECT_EQ(t.largest, 20);
    EXPECT_EQ(t.peak, 2);
    EXPECT_EQ(t.bins[9], 0);

    Hist w;
    ASSERT_EQ(size_histo_waku(small.data(), 2, &w.bins, &w.largest, &w.peak, 1), 0);
    EXPECT_EQ(w.largest, 0);
    EXPECT_EQ(w.peak, 0);
}

TEST(GlyphreadSizeHisto, LineHistogramsHonourRangeAndReference) {
    RECT_NODE rects[4] = {};
    const int heights[4] = {10, 20, 30, 41};
    for (int i = 0; i < 4; ++i) {
        rects[i].height = static_cast<int16_t>(heights[i]);
        rects[i].width = 5;
    }
    TEXT_LINE lines[2] = {};
    for (int i = 0; i < 2; ++i) {
        lines[i].rects = rects + 2 * i;
        lines[i].count = 2;
    }
    lines[0].next = &lines[1];

    Hist all;
    ASSERT_EQ(size_histo2(lines, &all.bins, &all.largest, &all.peak, 1), 0);
    EXPECT_EQ(all.largest, 41);
    Hist second;
    ASSERT_EQ(size_histo4(lines, &second.bins, &second.largest, &second.peak, 1, 1, 1), 0);
    EXPECT_EQ(second.largest, 41);
    EXPECT_EQ(second.bins[10], 0);
    EXPECT_EQ(second.bins[30], 1);

    // Reference 30: only 20 < m < 40 is counted, the largest stays that of every rectangle.
    Hist five;
    ASSERT_EQ(size_histo5(lines, &five.bins, &five.largest, &five.peak, 1, 0, 2, 30), 0);
    EXPECT_EQ(five.largest, 41);
    EXPECT_EQ(five.bins[20] + five.bins[30] + five.bins[41], 1);

    // Smoothed heights spread over three bins; heights outside (s/2, 2s) leave the histogram empty.
    Hist six;
    ASSERT_EQ(size_histo6(lines, &six.bins, &six.largest, &six.peak, 1, 0, 2, 20), 0);
    EXPECT_EQ(six.largest, 42);
    EXPECT_EQ(six.bins[29], 1);
    EXPECT_EQ(six.bins[30], 2);
    EXPECT_EQ(six.bins[31], 1);
    EXPECT_EQ(six.bins[20], 2);
    EXPECT_EQ(six.peak, 2);
    Hist none;
    ASSERT_EQ(size_histo6(lines, &none.bins, &none.largest, &none.peak, 1, 0, 2, 100), 0);
    EXPECT_EQ(none.peak, 0);
}

TEST(GlyphreadSizeHisto, MostFrequentSize) {
    int lower = 0, upper = 0, error = 9;
    const uint16_t tiny[] = {0, 3, 5, 2, 0, 0, 0};
    EXPECT_EQ(most_freq3(tiny, 6, 5, &lower, &upper, &error), 6);
    EXPECT_EQ(lower, 6);
    EXPECT_EQ(upper, 6);
    EXPECT_EQ(error, 0);

    // Peak 1: the median of the bins from 10 on.
    std::vector<uint16_t> flat(31, 0);
    flat[5] = flat[12] = flat[20] = flat[30] = 1;
    EXPECT_EQ(most_freq3(flat.data(), 30, 1, &lower, &upper, &error), 20);

    // A hump of character sizes around 24 with noise of small marks below 10.
    std::vector<uint16_t> hump(41, 0);
    hump[3] = 40;
    const int shape[] = {1, 3, 6, 10, 14, 10, 6, 3, 1};
    for (int i = 0; i < 9; ++i)
        hump[20 + i] = static_cast<uint16_t>(shape[i]);
    EXPECT_EQ(most_freq3(hump.data(), 40, 40, &lower, &upper, &error), 24);
    EXPECT_GE(lower, 10);
    EXPECT_LE(lower, 24);

    // The windowed mode, from the given start or from 0 when the start is out of range.
    int lo = 0, hi = 0;
    EXPECT_EQ(most_freq4(hump.data(), 40, 0, &lo, &hi, 0, &error), 24);
    EXPECT_EQ(lo, 23); // bins at least half as full as the mode's
    EXPECT_EQ(hi, 25);
    EXPECT_EQ(most_freq4(hump.data(), 40, 0, &lo, &hi, 40, &error), 24);

    EXPECT_EQ(most_freq_length(hump.data(), 40, 0, &error), 3);
    const uint16_t empty[5] = {};
    EXPECT_EQ(most_freq_length(empty, 4, 0, &error), 3);
}

TEST(GlyphreadSizeHisto, EstimateSizeOfATextArea) {
    std::vector<LB> labels;
    for (int i = 0; i < 30; ++i)
        labels.push_back(box(20 + i % 3, 24));
    labels.push_back(box(2, 2));
    int w = 0, h = 0;
    ASSERT_EQ(EstimateSize(labels.data(), static_cast<uint16_t>(labels.size()), &w, &h), 0);
    EXPECT_EQ(h, 24);
    EXPECT_GE(w, 20);
    EXPECT_LE(w, 22);
}

TEST(GlyphreadSizeHisto, CertaintyFollowsTheTable) {
    auto certainty = [](uint16_t d1, uint16_t d2) {
        const uint32_t cands[2] = {makeCand(1, d1), makeCand(2, d2)};
        return calc_certainty(cands);
    };
    EXPECT_DOUBLE_EQ(certainty(100, 100), 0.461198);
    EXPECT_DOUBLE_EQ(certainty(10, 1000), 0.999624);
    // r just below one half: k truncates to 0 and the value lies slightly below the first entry.
    const double justBelow = certainty(101, 100);
    EXPECT_LT(justBelow, 0.461198);
    EXPECT_GT(justBelow, 0.40);
    const double mid = certainty(90, 100); // r about 0.526: between entries 5 and 6
    EXPECT_GT(mid, 0.717038);
    EXPECT_LT(mid, 0.739933);
    EXPECT_EQ(static_cast<int>(certainty(0, 0xFFFF) * 1000), 999);
}

TEST(GlyphreadSizeHisto, OtsuThreshold) {
    std::vector<int32_t> twoPeaks(256, 0);
    for (int i = 40; i < 60; ++i)
        twoPeaks[i] = 100;
    for (int i = 180; i < 200; ++i)
        twoPeaks[i] = 100;
    const int t = threshold_otsu_histo(twoPeaks.data(), 255, 0);
    EXPECT_GE(t, 59);
    EXPECT_LT(t, 180);
    // Every threshold between the two peaks gives the same variance: the middle one is taken.
    EXPECT_EQ(t, (59 + 179) / 2);

    std::vector<int32_t> empty(10, 0);
    EXPECT_EQ(threshold_otsu_histo(empty.data(), 9, 0), -1);
    EXPECT_EQ(threshold_otsu_histo(twoPeaks.data(), -1, 0), -1);
}
