#include "tables/pipeline/DelChar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// A colour table image with its flag image and label map.
struct Page {
    int width, height;
    HR_IMAGE_INFO info{};
    std::vector<uint8_t> colour, flags;
    std::vector<int32_t> map;
    std::vector<EK_LABEL> labels;
    EK_LABEL_INFO set{};

    Page(int w, int h, Rgb fill) : width(w), height(h) {
        info.width = w;
        info.height = h;
        info.colorLineBytes = (3 * w + 3) & ~3;
        info.grayLineBytes = (w + 3) & ~3;
        colour.assign(size_t(info.colorLineBytes) * h, 0);
        flags.assign(size_t(info.grayLineBytes) * h, 0);
        map.assign(size_t(w) * h, 0);
        paint(0, 0, w - 1, h - 1, fill);
    }
    void put(int x, int y, Rgb c) {
        uint8_t* p = &colour[size_t(y) * info.colorLineBytes + 3 * size_t(x)];
        p[0] = uint8_t(c.b);
        p[1] = uint8_t(c.g);
        p[2] = uint8_t(c.r);
    }
    Rgb at(int x, int y) const {
        const uint8_t* p = &colour[size_t(y) * info.colorLineBytes + 3 * size_t(x)];
        return {p[2], p[1], p[0]};
    }
    void paint(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                put(x, y, c);
    }
    void flag(int x0, int y0, int x1, int y1, uint8_t value) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                flags[size_t(y) * info.grayLineBytes + x] = value;
    }
    // A label owning every pixel of its box, drawn in the given colour.
    void addLabel(int id, int cls, int x0, int y0, int x1, int y1, Rgb ink) {
        labels.push_back({id, cls, x0, y0, x1, y1, (x1 - x0 + 1) * (y1 - y0 + 1)});
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                map[size_t(y) * width + x] = int32_t(labels.size());
        paint(x0, y0, x1, y1, ink);
    }
    void erase() {
        set.map = map.data();
        set.width = width;
        set.height = height;
        set.count = int32_t(labels.size());
        set.labels = labels.data();
        EkDelChar(&set, &info, colour.data(), flags.data());
    }
    bool uniform(Rgb c) const {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (!(at(x, y) == c)) return false;
        return true;
    }
};

constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0};

TEST(GlyphreadDelChar, CharactersTakeTheColourAroundThem) {
    Page page(20, 16, kWhite);
    page.addLabel(1, 2, 8, 6, 10, 9, kBlack);
    page.erase();
    EXPECT_TRUE(page.uniform(kWhite));

    // On a tinted cell next to a white one the character blends into its own cell's colour: its inner
    // pixels keep most of the cell's tint.
    Page cells(30, 16, kWhite);
    cells.paint(0, 0, 14, 15, {200, 220, 120});
    cells.addLabel(1, 3, 5, 5, 8, 10, kBlack);
    cells.erase();
    const Rgb inner = cells.at(6, 7);
    EXPECT_NEAR(inner.r, 200, 3);
    EXPECT_NEAR(inner.g, 220, 3);
    EXPECT_NEAR(inner.b, 120, 3);
}

TEST(GlyphreadDelChar, RingAtTheImageBorderAndItsBounds) {
    // A character covering the whole image: its ring is clipped onto its own outer pixels, and the
    // softening window onto the image, so the painted colour stays as painted.
    struct Case {
        const char* what;
        Rgb top, side, odd;
        Rgb expected;
    };
    const Case cases[] = {
        // Rows red, columns (apart from the corners) blue: 20 red and 8 blue of the 28 ring pixels,
        // every one outside the +-50 bounds around their mean, so the first mean paints.
        {"all ring pixels outside the bounds", {255, 0, 0}, {0, 0, 255}, {255, 0, 0}, {182, 0, 72}},
        // One outlier in a grey ring moves the first mean; the second mean leaves it out.
        {"an outlier is left out", {100, 100, 100}, {100, 100, 100}, {255, 0, 0}, {100, 100, 100}},
    };
    for (const Case& c : cases) {
        Page page(8, 6, kWhite);
        page.addLabel(1, 2, 0, 0, 7, 5, kBlack);
        page.paint(0, 0, 7, 0, c.top);
        page.paint(0, 5, 7, 5, c.top);
        page.paint(0, 1, 0, 4, c.side);
        page.paint(7, 1, 7, 4, c.side);
        page.put(3, 0, c.odd);
        page.erase();
        EXPECT_TRUE(page.uniform(c.expected)) << c.what << ": " << page.at(3, 3);
    }
}

TEST(GlyphreadDelChar, OnlyLiveCharacterLabelsAreTouched) {
    Page page(60, 12, kWhite);
    page.addLabel(-1, 2, 1, 2, 3, 5, kBlack);  // removed
    page.addLabel(2, 1, 6, 2, 8, 5, kBlack);   // not a character
    page.addLabel(3, 4, 11, 2, 13, 5, kBlack); // varying width
    page.addLabel(4, 6, 16, 2, 18, 5, kBlack); // class bits beyond a character's
    page.addLabel(5, 2, 21, 2, 23, 5, kBlack); // a character, erased
    page.addLabel(6, 3, 26, 2, 28, 5, kBlack); // the sixth label is erased like any other
    const std::vector<uint8_t> before = page.colour;
    page.erase();
    for (int x : {2, 7, 12, 17})
        EXPECT_EQ(page.at(x, 3), kBlack) << x;
    for (int x : {22, 27})
        EXPECT_GT(page.at(x, 3).r, 200) << x; // blended into the white around it

    // A character whose ring lies wholly on flagged pixels and whose box holds only its own pixels
    // offers no background and stays as it is.
    Page flagged(20, 16, kWhite);
    flagged.addLabel(1, 2, 8, 6, 10, 9, kBlack);
    flagged.flag(7, 5, 11, 10, 16);
    flagged.flag(8, 6, 10, 9, 0);
    const std::vector<uint8_t> unchanged = flagged.colour;
    flagged.erase();
    EXPECT_EQ(flagged.colour, unchanged);
}

TEST(GlyphreadDelChar, SofteningWeights) {
    double g[7][7], sum = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            g[dy + 3][dx + 3] = 0.017683882867420668 * std::exp(-(dx * dx + dy * dy) / 162.0);
            sum += g[dy + 3][dx + 3];
        }
    const auto& w = glyphread::tables::delCharWeights();
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j)
            EXPECT_EQ(w[i][j], int32_t(std::floor(10000 * g[i][j]) / sum)) << i << j;
    EXPECT_GT(w[3][3], w[0][0]);
    EXPECT_EQ(w[0][3], w[3][0]);
}

} // namespace
