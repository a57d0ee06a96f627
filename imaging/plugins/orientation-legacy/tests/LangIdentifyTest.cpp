// Script identification of line images: binarisation, noise, crop, resize and the classifiers.
#include "LangIdentify.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tryzarn;
using namespace tryzarn::lang;

namespace {

struct Image {
    int w, h;
    std::vector<uint8_t> px;
    Image(int w_, int h_, uint8_t v = 255) : w(w_), h(h_), px(size_t(w_) * size_t(h_), v) {}
    void Fill(int x0, int y0, int x1, int y1, uint8_t v = 0) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                px[size_t(y) * size_t(w) + size_t(x)] = v;
    }
    int Ink() const { return int(std::count(px.begin(), px.end(), 0)); }
};

TEST(LineImage, BlankLineHasThresholdZeroAndNoFeatures) {
    Image blank(40, 20, 180);
    std::vector<uint8_t> bin;
    EXPECT_EQ(Binarize(blank.px.data(), blank.w, blank.h, bin), 0);
    EXPECT_EQ(std::count(bin.begin(), bin.end(), 255), 40 * 20);
    int32_t f[18] = {0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 8};
    std::vector<float> feature;
    ASSERT_TRUE(LineFeat(blank.px.data(), blank.w, blank.h, f, feature));
    EXPECT_EQ(feature, std::vector<float>(8, 0.0f));
}

TEST(LineImage, NoiseRemovalKeepsOnlyText) {
    // Height 48: a speck of 2 px (not above 48 / 24 after widening), a blob in the top fifth touching the
    // top rows, one in the bottom fifth touching the bottom rows, and a word in the middle.
    Image line(120, 48);
    line.Fill(10, 24, 10, 24); // one pixel, widened by 0
    line.Fill(30, 1, 36, 5);   // touches the top two rows, centre row in the top fifth
    line.Fill(50, 42, 56, 46); // touches the bottom two rows, centre row in the bottom fifth
    line.Fill(70, 15, 100, 32);
    std::vector<uint8_t> bin = line.px;
    EXPECT_TRUE(NoiseRemoval(bin, line.w, line.h));
    Image kept(120, 48);
    kept.Fill(70, 15, 100, 32);
    EXPECT_EQ(bin, kept.px);

    Image specks(60, 48);
    specks.Fill(20, 20, 20, 20);
    specks.Fill(0, 0, 59, 0); // on the border: it becomes background
    bin = specks.px;
    EXPECT_FALSE(NoiseRemoval(bin, specks.w, specks.h));
}

TEST(LineImage, LabellingJoinsShapesMetFromTheUpperRight) {
    // A "V" whose right arm starts a label first, met by the left one on a lower row, and an "N" shape.
    Image v(30, 20);
    for (int i = 0; i < 8; ++i) {
        v.Fill(3 + i, 2 + i, 3 + i, 2 + i);
        v.Fill(18 - i, 2 + i, 18 - i, 2 + i);
    }
    v.Fill(24, 2, 24, 10);
    std::vector<SRect> rects;
    std::vector<int> labels;
    RegionExtract(v.px, v.w, v.h, rects, labels);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(labels[size_t(2) * 30 + 3], labels[size_t(2) * 30 + 18]);
    EXPECT_EQ(labels[size_t(2) * 30 + 3], 0);
    EXPECT_EQ(labels[size_t(2) * 30 + 24], 1);
    EXPECT_EQ(labels[0], -1);
}

TEST(LineImage, CropJoinsWordsAndResizesToTwentyFourRows) {
    // Ink rows 4..15 (crop rows 3..16, height 14): a gap of 20 columns between the words is wider than
    // 14 / 3; all of it goes but the last 14 / 4 = 3 columns before the second word.
    Image line(60, 24);
    line.Fill(2, 4, 11, 15);
    line.Fill(32, 4, 41, 15);
    std::vector<uint8_t> grey, bin;
    int cw = 0, ch = 0;
    ImageCrop(line.px.data(), line.px.data(), line.w, line.h, grey, bin, cw, ch);
    EXPECT_EQ(ch, 14);
    // Segments: 0..11 (the gap 0..1 is narrower than 14 / 3 + 1), then 29..41, then nothing of the
    // right margin (18 columns, a gap to the edge).
    EXPECT_EQ(WhiteSpaceDetect(line.px.data(), line.w, line.h, 14),
              (std::vector<std::pair<int, int>>{{0, 11}, {29, 41}}));
    EXPECT_EQ(cw, 12 + 13);

    Image crop(30, 12);
    crop.Fill(0, 0, 14, 11);
    int w = 0;
    const auto resized = BinImageResize(crop.px.data(), crop.w, crop.h, w);
    EXPECT_EQ(w, 60);
    ASSERT_EQ(resized.size(), size_t(60 * 24));
    EXPECT_EQ(resized[0], 0);
    EXPECT_EQ(resized[59], 255);
    int gw = 0;
    EXPECT_EQ(ImageResize(crop.px.data(), crop.w, crop.h, gw).size(), resized.size());
}

TEST(LineImage, FeatureFamiliesFillTheirLengths) {
    Image line(80, 24, 230);
    for (int x = 4; x < 76; x += 6)
        line.Fill(x, 6, x + 3, 17, 20);
    line.Fill(4, 6, 75, 7, 20);
    struct Case {
        int family;
        int64_t length;
    };
    for (Case c :
         {Case{0, 8}, Case{1, 6}, Case{2, 16 * 3 * 2}, Case{3, 4 * 3 * 2 * 4}, Case{4, 8 + 96},
          Case{5, 8 + 96}, Case{6, 6 * 2 + 8}, Case{7, 6 * 5}, Case{8, 6 * 4}, Case{9, 30 + 24 + 8}}) {
        SCOPED_TRACE(c.family);
        int32_t f[18] = {};
        f[1] = c.family;
        f[7] = 4;
        f[8] = c.family == 3 || c.family == 5 ? 4 : 16;
        f[9] = 3;
        f[10] = 2;
        f[11] = 8;
        f[12] = 6;
        f[13] = 2;
        f[14] = 5;
        f[15] = 4;
        const float step = 3.0f;
        std::memcpy(&f[16], &step, 4);
        std::memcpy(&f[17], &step, 4);
        ASSERT_EQ(FeatureFamilyLength(f), c.length);
        f[2] = int32_t(c.length) + 3;
        std::vector<float> feature;
        ASSERT_TRUE(LineFeat(line.px.data(), line.w, line.h, f, feature));
        ASSERT_EQ(feature.size(), size_t(c.length) + 3);
        double total = 0;
        for (float v : feature)
            total += std::abs(v);
        EXPECT_GT(total, 0.0);
        EXPECT_EQ(feature.back(), 0.0f); // nothing past the family
    }
    int32_t bad[18] = {};
    bad[1] = 2;
    bad[8] = 8; // local binary patterns need 16 codes
    bad[9] = bad[10] = 1;
    EXPECT_EQ(FeatureFamilyLength(bad), -1);
}

TEST(LineImage, RunLengthsAndCuts) {
    // One row "..##.###" and a column of two separate inks.
    Image img(8, 2);
    img.Fill(2, 0, 3, 0);
    img.Fill(5, 0, 7, 0);
    float hist[2 * 4] = {};
    HorRunLengthHist(img.px.data(), img.w, img.h, 2, 4, 1.0f, hist);
    EXPECT_FLOAT_EQ(hist[2], 0.5f); // length 2
    EXPECT_FLOAT_EQ(hist[3], 0.5f); // length 3, the last bin
    float cuts[3] = {};
    Image col(2, 6);
    col.Fill(0, 1, 0, 1);
    col.Fill(0, 4, 0, 4);
    VerticalCutFeat(col.px.data(), col.w, col.h, 3, cuts);
    EXPECT_FLOAT_EQ(cuts[0], 0.5f); // the blank column
    EXPECT_FLOAT_EQ(cuts[2], 0.5f); // two paper-to-ink steps
}

TEST(LineImage, Classifiers) {
    const float x[2] = {0, 0};
    const float far[4] = {1e5f, 0, 0, 1e5f}; // squared distances of 10^10
    EXPECT_EQ(TemplateClassify(x, 2, 2, 1, far), -1);
    const float near[4] = {1e5f, 0, 3, 4};
    EXPECT_EQ(TemplateClassify(x, 2, 2, 1, near), 1);
    EXPECT_EQ(TemplateClassify(x, 0, 2, 1, near), -1);

    const float equal[6] = {0, 0, 1, 0, 0, 1}; // both classes sigmoid(1)
    float work[2];
    EXPECT_EQ(SLNNClassify(x, 2, 2, equal, work), 0);
    EXPECT_EQ(SLNNClassify(x, 2, 0, equal, work), 0);

    LangModel net;
    net.NC = 3;
    net.layerSizes = {2, 3};
    net.layers = {{0, 0, -1, 0, 0, 2, 0, 0, 2}};
    EXPECT_EQ(MLPClassify(x, 3, net), 1);
}

} // namespace

#include "LangVote.h"

namespace {

// A template model whose class `zeroClass` holds the all-zero feature vector (the features of a line
// without ink); the other templates lie beyond the start distance.
LangModel TemplateModel(int32_t classes, int32_t zeroClass) {
    LangModel m;
    m.featType[1] = 0;
    m.featType[2] = 4;
    m.featType[11] = 4;
    m.N = 4;
    m.type = kTemplateClassifier;
    m.NC = classes;
    m.templatesPerClass = 1;
    m.templates.assign(size_t(classes) * 4, 1e6f);
    if (zeroClass >= 0) std::fill_n(m.templates.begin() + zeroClass * 4, 4, 0.0f);
    return m;
}

zarn::TEXTLINE VoteLine(int64_t left, int64_t top, int64_t right, int64_t bottom, int32_t vertical) {
    zarn::TEXTLINE l{};
    l.box = zarn::tagRECT{left, top, right, bottom};
    l.vertical = vertical;
    return l;
}

struct VoteResult {
    int32_t language = 9, hint = 9, group = 9;
    std::vector<int32_t> languages, orientations;
};

VoteResult RunVote(const LangModel& model, std::vector<zarn::TEXTLINE> lines, std::vector<float> weights) {
    std::vector<uint8_t> page(size_t(300) * 300, 255);
    VoteResult r;
    r.languages.assign(lines.size(), 9);
    r.orientations.assign(lines.size(), 9);
    EXPECT_EQ(LanguageIdentification(&model, page.data(), 300, 300, lines.data(), weights.data(),
                                     int32_t(lines.size()), 1, 4, &r.language, &r.hint, &r.group,
                                     r.languages.data(), r.orientations.data()),
              -1);
    return r;
}

TEST(LanguageVote, VotesHintsAndGroups) {
    const auto across = VoteLine(10, 10, 200, 30, 0), columns = VoteLine(150, 10, 170, 250, 1),
               right = VoteLine(150, 100, 290, 120, 0);
    // A directional class on rows with an even index: upside down, and the hint says so.
    VoteResult r = RunVote(TemplateModel(7, 4), {across, across}, {1, 1});
    EXPECT_EQ(r.language, 4);
    EXPECT_EQ(r.hint, 2);
    EXPECT_EQ(r.orientations[0], 2);
    EXPECT_EQ(r.group, 4);
    // The same class on columns: turned a quarter counter-clockwise.
    r = RunVote(TemplateModel(7, 4), {columns}, {1});
    EXPECT_EQ(r.hint, 3);
    // A plain class gives no hint; a line starting in the left third counts 3 for group 0, elsewhere 2.
    r = RunVote(TemplateModel(7, 0), {across, right}, {1, 1});
    EXPECT_EQ(r.language, 0);
    EXPECT_EQ(r.hint, 9);
    EXPECT_EQ(r.group, 0);
    // Every line unidentified: no language, and group 7 gives none.
    r = RunVote(TemplateModel(7, -1), {across, right}, {1, 1});
    EXPECT_EQ(r.language, -1);
    EXPECT_EQ(r.group, -1);
    // No line of non-zero weight among the first ten: the hint and the group stay as they were.
    r = RunVote(TemplateModel(7, 4), {across, across}, {0, 0});
    EXPECT_EQ(r.language, -1);
    EXPECT_EQ(r.hint, 9);
    EXPECT_EQ(r.group, 9);
    // A direction other than rows or columns ends the vote before the language is written.
    r = RunVote(TemplateModel(7, 4), {VoteLine(10, 10, 200, 30, 2)}, {1});
    EXPECT_EQ(r.language, 9);
}

TEST(LanguageVote, BaseLineMovesToTheInk) {
    // Ink rows 12..17 of a 10..29 rectangle: the top moves to 12; the bottom looks only in the last third
    // (rows 23..29), finds no ink and goes to 23 - 1.
    std::vector<uint8_t> page(size_t(50) * 40, 255);
    for (int y = 12; y <= 17; ++y)
        for (int x = 5; x <= 30; ++x)
            page[size_t(y) * 50 + size_t(x)] = 0;
    zarn::tagRECT out{};
    ASSERT_EQ(GetBaseLine(page.data(), 50, zarn::tagRECT{0, 10, 40, 29}, &out, 0), 0);
    EXPECT_EQ(out.top, 12);
    EXPECT_EQ(out.bottom, 22);
    EXPECT_EQ(out.left, 0);
    ASSERT_EQ(GetBaseLine(page.data(), 50, zarn::tagRECT{0, 10, 40, 29}, &out, 1), 0);
    EXPECT_EQ(out.left, 5);
    EXPECT_EQ(out.right, 30);
    EXPECT_EQ(GetBaseLine(page.data(), 50, zarn::tagRECT{0, 10, 40, 29}, &out, 2), -1);
}

} // namespace
