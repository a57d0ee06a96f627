// Colour clustering over a layout, its clustering core against the plain pair-list loop, and the
// mapping onto reserved colours.
#include "colour/recognize/ColourCluster.h"
#include "colour/recognize/ColourModel.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <random>
#include <set>
#include <vector>

namespace {

struct Ink {
    int r, g, b;
};

// A page with one text domain whose characters have the given colours, a separator and a background.
struct Page {
    COLOR_PALETTE palette{};
    tagCellColor page{};
    tagDomainColor text{}, separator{};
    std::vector<tagCharColor> chars;
    std::vector<tagCharColor*> charList;
    tagDomainColor* domains[2] = {&text, &separator};

    // Reserved colours are handed to the palette first. The characters' inks follow in order, then
    // the background and the separator, which fixes the palette positions that later tests rely
    // on.
    explicit Page(const std::vector<Ink>& inks, const std::vector<RGBHSI>& reserved = {}, int max = 64)
        : chars(inks.size()), charList(inks.size()) {
        COLOR_PALETTE_initialize(&palette, max, static_cast<int>(reserved.size()),
                                 reserved.empty() ? nullptr : reserved.data());
        page.area = {0, 0, 999, 999};
        page.domains = domains;
        page.domainCount = 2;
        text.chars = charList.data();
        text.charCount = static_cast<uint32_t>(inks.size());
        separator.kind = 4;
        separator.area = {10, 500, 900, 502};
        for (size_t k = 0; k < inks.size(); ++k) {
            charList[k] = &chars[k];
            // Each character covers 8 x 11 = 88 pixels. Clustering weighs colours by this area, so
            // by default every character counts the same.
            chars[k].imageArea = {static_cast<uint16_t>(10 * k), 10, static_cast<uint16_t>(10 * k + 7), 20};
            set(&chars[k].charColor, inks[k]);
        }
        set(&page.fill, {250, 250, 245});
        set(&separator.charColor, {0, 130, 0});
    }
    ~Page() { COLOR_PALETTE_destroy(&palette); }
    // The palette sets the slot's colour pointer, and color_set marks the slot as one that counts
    // in the clustering.
    void set(COLOR_REF* slot, Ink c) {
        ASSERT_EQ(1, COLOR_PALETTE_getRGBColor(&palette, slot, c.r, c.g, c.b));
        slot->color_set = 1;
    }
    // The two extra elements are the page background and the separator.
    int elements() const { return static_cast<int>(chars.size()) + 2; }
    // Colours are told apart by pointer and not by value, so the size of the set is the number of
    // different palette colours the characters refer to.
    std::set<const RGBHSI*> charColours() const {
        std::set<const RGBHSI*> out;
        for (const auto& ch : chars)
            out.insert(ch.charColor.color);
        return out;
    }
};

TEST(ColourCluster, DistanceAndMeanHue) {
    const float a[3] = {350.0f, 0.2f, 0.5f}, b[3] = {10.0f, 0.2f, 0.5f};
    EXPECT_EQ(111, clust_distance_hsi(a, b)); // 20 degrees the short way: 1000 * 20 / 180
    const float vectors[6] = {350.0f, 0.2f, 0.4f, 10.0f, 0.4f, 0.6f};
    // The order of the members decides the turn of the mean hue. Starting from 350, the 10 counts
    // as 370 and the mean is 360; starting from 10, the 350 counts as -10 and the mean is 0.
    const int32_t forward[2] = {0, 1}, backward[2] = {1, 0};
    float mean[3];
    calc_m_hsi(vectors, forward, 2, mean);
    EXPECT_FLOAT_EQ(360.0f, mean[0]); // not folded back
    EXPECT_FLOAT_EQ(0.3f, mean[1]);
    calc_m_hsi(vectors, backward, 2, mean);
    EXPECT_FLOAT_EQ(0.0f, mean[0]);
}

// Two bluish greys whose clustering distance is exactly want.
std::pair<Ink, Ink> inksAt(int want) {
    // Plain search over dark and lighter greys, each with a small excess of blue. The largest
    // value is 193 + 19 = 212, so the channels stay within a byte. If no pair has the wanted
    // distance, both inks come back as -1, which the caller must check.
    for (int a = 20; a < 80; ++a)
        for (int b = a + 90; b < a + 115; ++b)
            for (int k = 1; k < 20; ++k)
                for (int j = 1; j < 20; ++j) {
                    float va[3], vb[3];
                    RGB2HSI(&va[0], &va[1], &va[2], a / 255.0f, a / 255.0f, (a + k) / 255.0f);
                    RGB2HSI(&vb[0], &vb[1], &vb[2], b / 255.0f, b / 255.0f, (b + j) / 255.0f);
                    if (clust_distance_hsi(va, vb) == want) return {{a, a, a + k}, {b, b, b + j}};
                }
    return {{-1, -1, -1}, {-1, -1, -1}};
}

// The limit is strict: inks at distance 399 merge into one colour, while those at 400 stay two.
TEST(ColourCluster, CharacterColoursMergeBelowTheirThreshold) {
    for (int d : {399, 400}) {
        const auto [a, b] = inksAt(d);
        ASSERT_GE(a.r, 0) << d;
        Page p({a, b, b});
        p.chars[2].charColor.color_set = 0; // not counted, yet rewritten with its colour
        // This rectangle is 10 x 10, so the first character weighs 100 pixels against the usual 88
        // and an unweighted mean would give a different result.
        p.chars[0].imageArea = {0, 0, 9, 9};
        ASSERT_EQ(0, HierarchiClustDistance(&p.page, p.elements(), CLUST_CHARS_WITH_RECT, 0, -1, &p.palette));
        EXPECT_EQ(d == 399 ? 1u : 2u, p.charColours().size()) << d;
        EXPECT_EQ(p.chars[1].charColor.color, p.chars[2].charColor.color);
        if (d == 399) { // area-weighted: 100 pixels of a, 88 of b (the uncounted slot adds nothing)
            // Adding 0.5 rounds to the nearest value. With reds of 20 and 110, for example, (2000
            // + 9680) / 188 is 62.1, which gives 62.
            const int want = static_cast<int>((100.0 * a.r + 88.0 * b.r) / 188.0 + 0.5);
            EXPECT_EQ(want, p.chars[0].charColor.color->R);
        }
    }
}

TEST(ColourCluster, OneColourIsLeftAloneAndZeroAreaClustersGoBlack) {
    Page one({{30, 40, 50}, {30, 40, 50}});
    const RGBHSI* before = one.chars[0].charColor.color;
    ASSERT_EQ(0,
              HierarchiClustDistance(&one.page, one.elements(), CLUST_CHARS_WITH_RECT, 0, -1, &one.palette));
    EXPECT_EQ(before, one.chars[1].charColor.color);
    // Leaving out the colours of the background and the separator, the palette must still hold
    // just the one ink.
    EXPECT_EQ(1u, one.palette.count - 2); // no colour was added

    // Characters reached by target 10 whatever their rectangle; two of zero area (right < left).
    Page zero({{100, 20, 20}, {104, 22, 20}});
    // With left at 5 and right at 4 the width is 0, so the cluster has no weight to average by;
    // black is the defined outcome.
    for (auto& ch : zero.chars)
        ch.imageArea = {5, 5, 4, 9};
    ASSERT_EQ(0, HierarchiClustDistance(&zero.page, zero.elements(), CLUST_CHARS, 0, -1, &zero.palette));
    ASSERT_EQ(1u, zero.charColours().size());
    const RGBHSI* c = zero.chars[0].charColor.color;
    EXPECT_EQ(0, c->R + c->G + c->B);
}

TEST(ColourCluster, ThreeNoisyInksEndAsThreeColours) {
    const Ink inks[3] = {{200, 30, 30}, {30, 60, 180}, {40, 120, 60}};
    // The fixed seed keeps the noise the same from run to run.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> noise(-6, 6);
    std::vector<Ink> chars;
    for (int k = 0; k < 60; ++k) {
        const Ink& i = inks[k % 3];
        // The ink channels lie between 30 and 200, so noise of up to 6 either way cannot leave the
        // range 0 to 255.
        chars.push_back({i.r + noise(rng), i.g + noise(rng), i.b + noise(rng)});
    }
    Page p(chars);
    // Makes sure the noise really produced many different colours; otherwise ending with three
    // would prove little.
    ASSERT_GT(p.palette.count, 40u);
    ASSERT_EQ(0, ColorClust(&p.page, p.elements(), &p.palette));
    ASSERT_EQ(3u, p.charColours().size());
    for (int k = 0; k < 60; ++k) {
        const RGBHSI* c = p.chars[k].charColor.color;
        const Ink& i = inks[k % 3];
        // The three channel errors are added up, so the cluster's mean may be off by 4 per channel
        // on average.
        EXPECT_LE(std::abs(c->R - i.r) + std::abs(c->G - i.g) + std::abs(c->B - i.b), 12) << k;
    }
    EXPECT_EQ(250, p.page.fill.color->R); // the background stays apart
}

// Two inks with a little noise, a green separator and a near-white background, clustered to three:
// the records give each cluster's members by kind and end with -1; every element takes its cluster's
// mean unless its colour already is one.
TEST(ColourCluster, ClusterLimitGathersEveryElement) {
    // Even positions give blues of 180, 182 and 184 with mean 182, odd ones reds of 201, 203 and
    // 205 with mean 203. These means are the values expected further down.
    std::vector<Ink> inks;
    for (int k = 0; k < 6; ++k)
        inks.push_back(k % 2 ? Ink{200 + k, 10, 10} : Ink{10, 10, 180 + k});
    Page p(inks);
    // Up to four clusters are asked for, and the fifth slot leaves room for the end record.
    COLOR_COUNT out[5];
    ASSERT_EQ(0, ClustLimitColor(&p.page, 0, 4, out, &p.palette));
    int records = 0, chars = 0, lines = 0, backs = 0;
    // Records are numbered from 1 without gaps. The bound of 4 stops the loop even if the end mark
    // is absent.
    while (records < 4 && out[records].index != -1) {
        EXPECT_EQ(records + 1, out[records].index);
        chars += out[records].char_count;
        lines += out[records].line_count;
        backs += out[records].back_count;
        // A record's count has to be the sum of its characters, lines and backgrounds, so no
        // member is left out or counted under two kinds.
        EXPECT_EQ(out[records].count,
                  out[records].char_count + out[records].line_count + out[records].back_count);
        ++records;
    }
    EXPECT_EQ(4, records); // blues, reds, the separator, the background
    EXPECT_EQ(6, chars);
    EXPECT_EQ(1, lines);
    EXPECT_EQ(1, backs);
    EXPECT_EQ(2u, p.charColours().size());
    for (const auto& ch : p.chars) {
        const RGBHSI* c = ch.charColor.color;
        EXPECT_TRUE((c->R == 10 && c->B == 182) || (c->R == 203 && c->B == 10))
            << int(c->R) << "," << int(c->B);
    }
    EXPECT_EQ(250, p.page.fill.color->R); // a one-member cluster keeps its colour

    // One character, the separator and the background make three elements, fewer than the limit of
    // 8. The records cover these three, and the end mark at index 3 still fits into out.
    Page small({{1, 2, 3}});
    ASSERT_EQ(0, ClustLimitColor(&small.page, 3, 8, out, &small.palette));
    EXPECT_EQ(3, out[0].count + out[1].count + out[2].count);
    EXPECT_EQ(-1, out[3].index);

    // Neither domain of this page has cells or ruled lines, so the largest number is 0.
    int largest = 0;
    MaxCelllineNumber(&p.page, &largest);
    EXPECT_EQ(0, largest);
}

// The positions matter as much as the values: the tests expect colours by index, and the set
// counts as standard only in this order.
std::vector<RGBHSI> standardSixteen() {
    const int c[16][3] = {{255, 0, 0},     {255, 255, 0}, {0, 0, 255},     {255, 0, 255},
                          {0, 255, 255},   {0, 0, 0},     {255, 255, 255}, {0, 255, 0},
                          {192, 192, 192}, {128, 0, 0},   {128, 128, 0},   {0, 0, 128},
                          {128, 0, 128},   {0, 128, 128}, {0, 128, 0},     {128, 128, 128}};
    std::vector<RGBHSI> out(16);
    for (int k = 0; k < 16; ++k) {
        out[k].R = static_cast<uint8_t>(c[k][0]);
        out[k].G = static_cast<uint8_t>(c[k][1]);
        out[k].B = static_cast<uint8_t>(c[k][2]);
        out[k].weight = 1.0f;
    }
    return out;
}

TEST(ColourReserved, StandardSixteenWithoutRoomMapEveryColourBySector) {
    // Characters, then the page background and the separator.
    const std::vector<Ink> inks = {
        {250, 5, 5}, {120, 10, 10}, {252, 252, 252}, {10, 10, 200}, {128, 126, 129}};
    // Positions in the standard set: red, dark red, white, blue and mid grey. The fourth ink, 10,
    // 10, 200, goes to full blue at 2 and not to dark blue at 11.
    const int want[] = {0, 9, 6, 2, 15};
    // The palette's maximum equals the sixteen reserved colours, so no place is left for the
    // page's own and each of them must be mapped.
    Page p(inks, standardSixteen(), 16);
    ASSERT_EQ(1, IsStandardReserved(&p.palette));
    ASSERT_EQ(0, ClustMaxColorNum(&p.page, 0, &p.palette));
    for (size_t k = 0; k < inks.size(); ++k)
        EXPECT_EQ(want[k], p.chars[k].charColor.index) << k;
    EXPECT_EQ(1, p.page.fill.index);            // 250, 250, 245 is too yellow for the grey test
    EXPECT_EQ(14, p.separator.charColor.index); // dark green

    RGBHSI** out = nullptr;
    uint32_t n = 0;
    ASSERT_EQ(1, COLOR_PALETTE_getOutputColorPalette(&p.palette, &out, &n));
    EXPECT_EQ(16u, n); // nothing beyond the reserved colours is referred any more
    // The output array and the colours in it now belong to the caller. The pointers are kept so
    // that each colour can be freed after the palette is gone.
    std::vector<RGBHSI*> handed(out, out + n);
    // The page's destructor destroys the palette again, so this call has to leave it in a state
    // that allows that.
    COLOR_PALETTE_destroy(&p.palette);
    for (RGBHSI* c : handed)
        GR_FREE(c);
    GR_FREE(out);
}

TEST(ColourReserved, NearestWithinThreshold) {
    // A reserved colour at HSI distance about 0.06 from the ink.
    std::vector<RGBHSI> reserved = standardSixteen();
    Ink near{0, 0, 0};
    // Tints pure red step by step with equal green and blue until its distance from red falls
    // between 0.055 and 0.065. A red channel that is no longer 0 ends the search.
    for (int g = 0; g < 80 && !near.r; ++g) {
        float h1, s1, i1, h2, s2, i2, d;
        RGB2HSI(&h1, &s1, &i1, 1.0f, 0.0f, 0.0f);
        RGB2HSI(&h2, &s2, &i2, 1.0f, g / 255.0f, g / 255.0f);
        IsNearColor(0, 0, 0, h1, s1, i1, INT_MAX, 0, 0, 0, h2, s2, i2, INT_MAX, 128, &d);
        if (d > 0.055f && d < 0.065f) near = {255, g, g};
    }
    // Guards against a search that found nothing, which would leave the ink black and the cases
    // below without meaning.
    ASSERT_GT(near.g, 0);
    for (int flags : {0, 4}) {
        for (bool standard : {true, false}) {
            std::vector<RGBHSI> res = reserved;
            // Swapping red and yellow keeps the same sixteen colours but breaks the standard
            // order, which is enough to make the set a non-standard one.
            if (!standard) std::swap(res[0], res[1]);
            Page p({near}, res, 16);
            ASSERT_EQ(0, IsNearReservedColor(&p.page, 3, 3, flags, &p.palette));
            // Of the four combinations only flag 4 with the non-standard set maps the ink to red;
            // in the other three it keeps its own green value.
            const bool mapped = flags == 4 && !standard;
            // Red sits at position 1 of the non-standard set.
            if (mapped)
                EXPECT_EQ(p.palette.entries[1]->color, p.chars[0].charColor.color) << flags << standard;
            else
                EXPECT_EQ(near.g, p.chars[0].charColor.color->G) << flags << standard;
        }
    }
    // Without reserved colours nothing maps, in either mode.
    for (int mode : {2, 3}) {
        Page p({{250, 5, 5}});
        const RGBHSI* before = p.chars[0].charColor.color;
        ASSERT_EQ(0, IsNearReservedColor(&p.page, 3, mode, 0, &p.palette));
        EXPECT_EQ(before, p.chars[0].charColor.color);
        // INT_MAX is the answer for a colour the palette does not hold. The character's ink was
        // entered first and is therefore found at position 0.
        EXPECT_EQ(INT_MAX, MatchPaletteNumber(&p.palette, 1, 2, 3));
        EXPECT_EQ(0, MatchPaletteNumber(&p.palette, 250, 5, 5));
    }
}

// The clustering as the plain loop: all live pairs with their distances, the smallest by
// (distance, i, j), merged, means recomputed, repeated.
std::vector<std::vector<int>> literalClusters(const std::vector<float>& v, bool byNumber, int bound) {
    const int n = static_cast<int>(v.size() / 3);
    std::vector<std::vector<int>> members(n);
    // Only the means change in the loop. Each is worked out afresh from the original vectors in v,
    // not from earlier means, so rounding does not build up over the merges.
    std::vector<float> means(v);
    std::vector<bool> live(n, true);
    for (int k = 0; k < n; ++k)
        members[k] = {k};
    int clusters = n;
    for (;;) {
        // By number, merging stops once bound clusters are left. A bound of 0 can never be
        // reached: the loop then ends at one cluster, when no pair remains.
        if (byNumber && clusters <= bound) break;
        int bd = INT_MAX, bi = -1, bj = -1;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                if (!live[i] || !live[j]) continue;
                const int d = clust_distance_hsi(&means[i * 3], &means[j * 3]);
                // The strict comparison keeps the first of several equal distances, which is the
                // pair with the smallest i and then the smallest j.
                if (d < bd) bd = d, bi = i, bj = j;
            }
        // By distance, a pair exactly at the bound is no longer merged, the same strict limit as
        // in the 399 and 400 case.
        if (bi < 0 || (!byNumber && bd >= bound)) break;
        members[bi].insert(members[bi].end(), members[bj].begin(), members[bj].end());
        // Sorting is needed for the numbers and not just for the comparison, since calc_m_hsi
        // gives a mean hue that depends on the order of the members.
        std::sort(members[bi].begin(), members[bi].end());
        members[bj].clear();
        // The higher index dies and the lower one lives on, so a cluster keeps the position of its
        // smallest member and the output is ordered by that member.
        live[bj] = false;
        --clusters;
        calc_m_hsi(v.data(), members[bi].data(), static_cast<int>(members[bi].size()), &means[bi * 3]);
    }
    std::vector<std::vector<int>> out;
    for (int k = 0; k < n; ++k)
        if (live[k]) out.push_back(members[k]);
    return out;
}

// Random sets go through both the library's clustering and the plain loop; the clusters must agree
// in number, order and members. Even sets stop at a cluster count, odd ones at a distance.
TEST(ColourCluster, HeapMergesAsThePlainLoop) {
    std::mt19937 rng(143);
    for (int set = 0; set < 200; ++set) {
        const int n = 1 + static_cast<int>(rng() % 300);
        std::vector<float> v(static_cast<size_t>(n) * 3);
        // Coarse values, so that equal distances and the tie order matter.
        for (int k = 0; k < n; ++k) {
            v[k * 3] = static_cast<float>(rng() % 36) * 10.0f;
            v[k * 3 + 1] = static_cast<float>(rng() % 20) * 0.05f;
            v[k * 3 + 2] = static_cast<float>(rng() % 20) * 0.05f;
        }
        const bool byNumber = set % 2 == 0;
        // The count ranges from 0 to n, which includes the cases where nothing is merged and where
        // everything is.
        const int bound = byNumber ? static_cast<int>(rng() % (n + 1)) : static_cast<int>(rng() % 900);
        HSI_CLUSTER* clusters = nullptr;
        int count = 0;
        ASSERT_EQ(0, byNumber ? hierarchi_cluster_number_hsi(n, v.data(), 3, bound, &count, &clusters)
                              : hierarchi_distance_hsi(n, v.data(), 3, &count, &clusters, bound));
        const auto want = literalClusters(v, byNumber, bound);
        // This has to be an assertion that stops the test, because the loop below indexes want by
        // the library's count.
        ASSERT_EQ(want.size(), static_cast<size_t>(count)) << "set " << set;
        for (int c = 0; c < count; ++c) {
            ASSERT_EQ(want[c], std::vector<int>(clusters[c].members, clusters[c].members + clusters[c].count))
                << set;
            // A cluster's number is its smallest member, which the plain loop keeps at the front
            // of the sorted list.
            EXPECT_EQ(want[c][0], clusters[c].number);
        }
        free_clust(clusters, count);
    }
}

} // namespace
