#include "qv/pagegen/ScanPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using namespace qv::pagegen;

namespace {

ScanLayout plainLayout(ScanKind kind, int turn, double skew) {
    ScanLayout l = scanLayout(kind, 11);
    l.dpi = 100;
    l.turn = turn;
    l.skewDeg = skew;
    l.blurSigma = 0;
    l.noiseSigma = 0;
    l.lightFalloff = 0;
    return l;
}

int at(const ScanPage& p, double x, double y) {
    return p.grey[size_t(std::lround(y)) * p.width + size_t(std::lround(x))];
}

} // namespace

TEST(ScanPage, TheSeedMakesTheSamePageAndTruthOnEveryRun) {
    for (ScanKind kind : kScanKinds) {
        ScanLayout l = scanLayout(kind, 7);
        l.dpi = 100;
        std::string error;
        const auto a = renderScan(l, &error), b = renderScan(l, &error);
        ASSERT_TRUE(a && b) << error;
        EXPECT_EQ(a->grey, b->grey) << scanKindName(kind);
        EXPECT_EQ(a->truthJson(), b->truthJson());
        ScanLayout other = scanLayout(kind, 8);
        other.dpi = 100;
        EXPECT_NE(renderScan(other)->grey, a->grey);
    }
    // The seeded choices stay in their ranges.
    for (uint32_t seed = 1; seed < 200; ++seed) {
        const ScanLayout l = scanLayout(ScanKind::English, seed);
        EXPECT_TRUE(l.turn % 90 == 0 && l.turn >= 0 && l.turn < 360);
        EXPECT_LE(std::abs(l.skewDeg), 5.0);
        EXPECT_TRUE(l.jpegQuality >= 70 && l.jpegQuality <= 90);
    }
}

TEST(ScanPage, PaperCornersFollowTheTurnAndSkewOnTheDarkBed) {
    const struct {
        int turn;
        double skew;
    } cases[] = {{0, 0.0}, {0, 3.25}, {90, -4.5}, {180, 0.5}, {270, 2.0}};
    for (const auto& c : cases) {
        const auto page = renderScan(plainLayout(ScanKind::Blank, c.turn, c.skew));
        ASSERT_TRUE(page);
        const auto& k = page->corners;
        // The upright paper's top edge runs at the paper's turn on the scan.
        const double edge = std::atan2(k[1][1] - k[0][1], k[1][0] - k[0][0]) * 180 / M_PI;
        EXPECT_NEAR(std::remainder(edge - (c.turn + c.skew), 360.0), 0.0, 1e-9) << c.turn << " " << c.skew;
        const double cx = (k[0][0] + k[2][0]) / 2, cy = (k[0][1] + k[2][1]) / 2;
        EXPECT_GT(at(*page, cx, cy), 200);
        for (const auto& p : k) {
            // 2 mm inside a corner is paper, 2 mm outside is the bed.
            const double dx = p[0] - cx, dy = p[1] - cy, d = std::hypot(dx, dy), step = 2 * 100 / 25.4;
            EXPECT_GT(at(*page, p[0] - dx / d * step, p[1] - dy / d * step), 200);
            EXPECT_LT(at(*page, p[0] + dx / d * step, p[1] + dy / d * step), 80);
        }
    }
}

TEST(ScanPage, EachKindCarriesItsTruth) {
    for (ScanKind kind : kScanKinds) {
        const auto page = renderScan(plainLayout(kind, 0, 0));
        ASSERT_TRUE(page);
        const std::string json = page->truthJson();
        EXPECT_NE(json.find(std::string("\"kind\": \"") + scanKindName(kind) + "\""), std::string::npos);
        switch (kind) {
        case ScanKind::English:
            EXPECT_EQ(page->language, "en");
            EXPECT_GT(page->lines.size(), 20u);
            break;
        case ScanKind::JapaneseHorizontal:
        case ScanKind::JapaneseVertical:
            EXPECT_EQ(page->language, "ja");
            EXPECT_EQ(page->vertical, kind == ScanKind::JapaneseVertical);
            EXPECT_NE(page->text.find("\xe3\x80\x82"), std::string::npos); // a full stop
            break;
        case ScanKind::Blank:
            EXPECT_TRUE(page->blank);
            EXPECT_TRUE(page->text.empty());
            EXPECT_NE(json.find("\"blank\": true"), std::string::npos);
            break;
        case ScanKind::NearBlank:
            EXPECT_FALSE(page->blank);
            EXPECT_EQ(page->lines.size(), 1u);
            break;
        case ScanKind::Chinese:
            EXPECT_EQ(page->language, "zh");
            EXPECT_GT(page->lines.size(), 20u);
            break;
        case ScanKind::Korean:
            EXPECT_EQ(page->language, "ko");
            EXPECT_NE(page->text.find(' '), std::string::npos); // words apart
            break;
        case ScanKind::JapaneseLatin: {
            EXPECT_EQ(page->language, "ja");
            // Each row holds Latin letters among its Japanese characters.
            int withLatin = 0;
            for (const auto& line : page->lines)
                withLatin +=
                    std::any_of(line.text.begin(), line.text.end(),
                                [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }) &&
                    line.text.find("\xe3") != std::string::npos;
            EXPECT_GT(withLatin, int(page->lines.size()) * 3 / 4);
            break;
        }
        }
    }
    // English text comes as whole sentences of the installed catalogues (or our own).
    for (const std::string& s : installedEnglishSentences())
        ASSERT_TRUE(s.back() == '.' && std::isupper(static_cast<unsigned char>(s[0]))) << s;
}

TEST(ScanPage, VerticalColumnsRunRightToLeft) {
    const auto page = renderScan(plainLayout(ScanKind::JapaneseVertical, 0, 0));
    ASSERT_TRUE(page);
    ASSERT_GT(page->lines.size(), 3u);
    for (size_t i = 1; i < page->lines.size(); ++i) {
        const auto& a = page->lines[i - 1].corners;
        const auto& b = page->lines[i].corners;
        EXPECT_LT(b[1][0], a[0][0]) << i;                // each column left of the one before
        EXPECT_GT(a[3][1] - a[0][1], a[1][0] - a[0][0]); // taller than wide
    }
}

// The text set: every kind of it in each of the four turns, grey, in several faces and sizes; Japanese
// in two blocks keeps its reading order: rows left block before right, columns top block before bottom,
// each block's columns right to left.
TEST(ScanPage, TextSetTakesEachKindInFourTurnsAndBlocksInReadingOrder) {
    std::map<std::pair<ScanKind, int>, int> seen;
    std::map<ScanKind, std::set<std::pair<bool, int>>> faces;
    std::map<ScanKind, int> twoBlocks;
    for (int n = 0; n < 120; ++n) {
        const ScanLayout l = textSetLayout(n, 1 + uint32_t(n));
        ++seen[{l.kind, l.turn}];
        faces[l.kind].insert({l.serif, l.fontPt});
        twoBlocks[l.kind] += l.blocks == 2;
        EXPECT_EQ(l.side, SideKind::Grey);
    }
    for (ScanKind kind : kTextSetKinds) {
        for (int turn : {0, 90, 180, 270})
            EXPECT_EQ((seen[{kind, turn}]), 5) << scanKindName(kind) << " " << turn;
        EXPECT_GE(faces[kind].size(), 2u) << scanKindName(kind);
    }
    EXPECT_GT(twoBlocks[ScanKind::JapaneseVertical], 0);
    EXPECT_GT(twoBlocks[ScanKind::JapaneseHorizontal], 0);
    for (ScanKind kind : {ScanKind::JapaneseHorizontal, ScanKind::JapaneseVertical}) {
        ScanLayout l = plainLayout(kind, 0, 0);
        l.blocks = 2;
        const auto page = renderScan(l);
        ASSERT_TRUE(page);
        ASSERT_GT(page->lines.size(), 6u);
        const double midX = (page->corners[0][0] + page->corners[1][0]) / 2,
                     midY = (page->corners[0][1] + page->corners[3][1]) / 2;
        // The first line lies in the first block, the last in the second; the block changes once.
        int changes = 0;
        auto second = [&](const LineTruth& t) {
            return kind == ScanKind::JapaneseVertical ? t.corners[0][1] > midY : t.corners[0][0] > midX;
        };
        EXPECT_FALSE(second(page->lines.front()));
        EXPECT_TRUE(second(page->lines.back()));
        for (size_t i = 1; i < page->lines.size(); ++i) {
            const auto &a = page->lines[i - 1].corners, &b = page->lines[i].corners;
            if (second(page->lines[i - 1]) != second(page->lines[i])) {
                ++changes;
                continue;
            }
            if (kind == ScanKind::JapaneseVertical)
                EXPECT_LT(b[1][0], a[0][0]) << i; // right to left within a block
            else
                EXPECT_GT(b[0][1], a[0][1]) << i; // top to bottom within a block
        }
        EXPECT_EQ(changes, 1) << scanKindName(kind);
    }
}

// The further shapes of real scans: faces and sizes in their ranges, colour only on English pages,
// the colour page's ink in colour, and the three forms of a near-blank page.
TEST(ScanPage, RealScansCarryFacesSizesColourAndNearBlankForms) {
    int colour = 0, serif = 0, grey = 0;
    for (uint32_t seed = 1; seed < 200; ++seed)
        for (ScanKind kind : kScanKinds) {
            const ScanLayout l = realScanLayout(kind, seed);
            const ScanLayout plain = scanLayout(kind, seed);
            EXPECT_EQ(l.turn, plain.turn); // scanLayout's own choices stay
            EXPECT_EQ(l.skewDeg, plain.skewDeg);
            if (kind == ScanKind::JapaneseVertical)
                EXPECT_TRUE(l.fontPt == 10 || l.fontPt == 11);
            else
                EXPECT_TRUE(l.fontPt >= 9 && l.fontPt <= 12);
            EXPECT_TRUE(!l.colour || kind == ScanKind::English);
            colour += l.colour, serif += l.serif, grey += l.side == SideKind::Grey;
        }
    EXPECT_GT(colour, 40);
    EXPECT_GT(serif, 300);
    EXPECT_GT(grey, 150);

    ScanLayout l = plainLayout(ScanKind::English, 0, 0);
    l.colour = true;
    l.serif = true;
    const auto page = renderScan(l);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->rgb.size(), page->grey.size() * 3);
    EXPECT_NE(page->font.find("Serif"), std::string::npos);
    EXPECT_NE(page->truthJson().find("\"colour\": true"), std::string::npos);
    // The ink is coloured: its channels differ clearly, where a grey page's are one.
    double spread = 0;
    size_t ink = 0;
    for (size_t i = 0; i < page->grey.size(); ++i) {
        if (page->grey[i] > 100) continue;
        const uint8_t* p = &page->rgb[i * 3];
        spread += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
        ++ink;
    }
    ASSERT_GT(ink, 1000u);
    EXPECT_GT(spread / ink, 40.0);

    const struct {
        NearBlankText form;
        const char* language;
    } forms[] = {
        {NearBlankText::Line, "en"}, {NearBlankText::Word, "en"}, {NearBlankText::JapaneseLine, "ja"}};
    for (const auto& f : forms) {
        SCOPED_TRACE(int(f.form));
        ScanLayout n = plainLayout(ScanKind::NearBlank, 0, 0);
        n.nearBlank = f.form;
        const auto near = renderScan(n);
        ASSERT_TRUE(near);
        EXPECT_EQ(near->language, f.language);
        ASSERT_EQ(near->lines.size(), 1u);
        EXPECT_FALSE(near->text.empty());
        EXPECT_EQ(near->text.find(' ') == std::string::npos, f.form != NearBlankText::Line) << near->text;
    }
}
