// The merge of the two pieces of a long or wide page.
#include "HubTestSupport.h"

using namespace ocrhub;

namespace {

// Piece pages built by hand; every array is the heap's, as the engine's results are.
struct Chars {
    std::vector<_OcrRect> rects;
};

_OcrLineResults Line(_OcrRect rect, const std::vector<_OcrRect>& chars) {
    _OcrLineResults l{};
    l.rect = rect;
    l.charCount = int32_t(chars.size());
    l.arrayCharResults =
        static_cast<_OcrCharResults*>(std::calloc(chars.size() + 1, sizeof(_OcrCharResults)));
    for (size_t i = 0; i < chars.size(); ++i) {
        l.arrayCharResults[i].rect = chars[i];
        l.arrayCharResults[i].code = 'a' + int32_t(i % 26);
    }
    l.text = static_cast<wchar_t*>(std::calloc(2, sizeof(wchar_t)));
    l.text[0] = L'x';
    return l;
}

_OcrBlockResults Block(_OcrRect rect, int32_t direction, std::vector<_OcrLineResults> lines) {
    _OcrBlockResults b{};
    b.rect = rect;
    b.direction = direction;
    b.lineCount = int32_t(lines.size());
    b.arrayLineResults =
        static_cast<_OcrLineResults*>(std::calloc(lines.size() + 1, sizeof(_OcrLineResults)));
    std::copy(lines.begin(), lines.end(), b.arrayLineResults);
    return b;
}

_OcrPageResults Page(_OcrRect rect, std::vector<_OcrBlockResults> blocks) {
    _OcrPageResults p{};
    p.rect = rect;
    p.resolution = 300;
    p.language = 8;
    p.engineKind = 1;
    p.blockCount = uint32_t(blocks.size());
    p.arrayBlockResults =
        static_cast<_OcrBlockResults*>(std::calloc(blocks.size() + 1, sizeof(_OcrBlockResults)));
    std::copy(blocks.begin(), blocks.end(), p.arrayBlockResults);
    return p;
}

// A horizontal line of five 40-pixel characters from x.
_OcrLineResults Horizontal(int32_t x, int32_t top) {
    std::vector<_OcrRect> c;
    for (int i = 0; i < 5; ++i)
        c.push_back({x + 50 * i, top, x + 50 * i + 40, top + 50});
    return Line({x, top, x + 240, top + 50}, c);
}

// Character tops of a column at x from `from` to `to` in steps of 100.
_OcrLineResults Column(int32_t x, int32_t from, int32_t to) {
    std::vector<_OcrRect> c;
    for (int32_t y = from; y <= to; y += 100)
        c.push_back({x, y, x + 50, y + 50});
    return Line({x, from, x + 50, to + 50}, c);
}

std::vector<int32_t> Tops(const _OcrLineResults& l) {
    std::vector<int32_t> t;
    for (int32_t i = 0; i < l.charCount; ++i)
        t.push_back(l.arrayCharResults[i].rect.top);
    return t;
}

std::vector<int32_t> Range(int32_t from, int32_t to, int32_t step) {
    std::vector<int32_t> v;
    for (int32_t i = from; i <= to; i += step)
        v.push_back(i);
    return v;
}

struct Pieces {
    _OcrPageResults first{}, second{}, out{};
    ~Pieces() {
        wrpDelResLayout(&first);
        wrpDelResLayout(&second);
        wrpDelResLayout(&out);
    }
};

// A page 4,000 rows high cut at 2,000: the top piece has 3,600 rows, the bottom one 2,000.
constexpr int32_t kSeam = 2000;

} // namespace

TEST(LongMerge, OverlapTestOnOneAxis) {
    const _OcrRect a{100, 100, 200, 200};
    EXPECT_TRUE(isOverlap(a, {150, 0, 250, 10}, 1, 0, 0));
    EXPECT_FALSE(isOverlap(a, {210, 0, 250, 10}, 1, 0, 0));
    EXPECT_TRUE(isOverlap(a, {210, 0, 250, 10}, 1, 10, 0)); // within the margin
    EXPECT_TRUE(isOverlap(a, {0, 50, 10, 150}, 0, 0, 0));
    EXPECT_TRUE(isOverlap(a, {0, -50, 10, 50}, 0, 0, 100)); // shifted into a
    EXPECT_TRUE(isOverlap(a, {150, 0, -250, 10}, 1, 0, 0)); // a marked end counts by its size
    EXPECT_FALSE(isOverlap(a, {0, 300, 10, 400}, 0, 10, 0));
}

TEST(LongMerge, AHorizontalLineInTheOverlapIsKeptOnceAndTheSecondPiecesLinesFollowIt) {
    Pieces p;
    p.first = Page({0, 0, 999, 3599},
                   {Block({50, 100, 400, 2550}, 0, {Horizontal(50, 100), Horizontal(50, 2500)})});
    // The same line at 500 in the bottom piece (page row 2,500), then two more lines.
    p.second = Page(
        {0, 0, 999, 1999},
        {Block({50, 500, 400, 1850}, 0, {Horizontal(50, 500), Horizontal(50, 1500), Horizontal(60, 1800)})});
    ASSERT_EQ(MargeResultForLong(&p.first, &p.second, &p.out), 0);
    ASSERT_EQ(p.out.blockCount, 1u);
    const _OcrBlockResults& b = p.out.arrayBlockResults[0];
    ASSERT_EQ(b.lineCount, 4);
    std::vector<int32_t> tops;
    for (int32_t i = 0; i < b.lineCount; ++i)
        tops.push_back(b.arrayLineResults[i].rect.top);
    EXPECT_EQ(tops, (std::vector<int32_t>{100, 2500, 3500, 3800}));
    EXPECT_EQ(Tops(b.arrayLineResults[3]), std::vector<int32_t>(5, 3800)); // characters in page rows
    EXPECT_EQ(b.rect.bottom, 3850);
    EXPECT_EQ(p.out.rect.bottom, 3999); // the whole page
    EXPECT_EQ(p.out.language, 8);
    EXPECT_EQ(p.out.engineKind, 1);
    EXPECT_EQ(p.out.resolution, 300);
    // The output owns its texts; the pieces are freed after it.
    ASSERT_NE(b.arrayLineResults[0].text, nullptr);
    EXPECT_NE(b.arrayLineResults[0].text, p.first.arrayBlockResults[0].arrayLineResults[0].text);
    // The absorbed block of the second piece is marked.
    EXPECT_LT(p.second.arrayBlockResults[0].rect.right, 0);
}

TEST(LongMerge, AVerticalColumnOverTheSeamBecomesOneLine) {
    Pieces p;
    // The column runs from page row 1,000 to 3,850: the top piece reads it to 3,550, the bottom
    // piece from its row 0 (page row 2,000).
    p.first = Page({0, 0, 999, 3599}, {Block({500, 1000, 550, 3599}, 2, {Column(500, 1000, 3500)})});
    p.second = Page({0, 0, 999, 1999}, {Block({500, 0, 550, 1850}, 2, {Column(500, 0, 1800)})});
    ASSERT_EQ(MargeResultForLong(&p.first, &p.second, &p.out), 0);
    ASSERT_EQ(p.out.blockCount, 1u);
    const _OcrBlockResults& b = p.out.arrayBlockResults[0];
    EXPECT_EQ(b.direction, 2);
    ASSERT_EQ(b.lineCount, 1);
    EXPECT_EQ(Tops(b.arrayLineResults[0]), Range(1000, 3800, 100));
    EXPECT_EQ(b.arrayLineResults[0].rect.bottom, 3850);
    EXPECT_EQ(b.rect.bottom, 3850);
}

TEST(LongMerge, BlocksOfDifferentDirectionsAreNotJoinedAndBlocksAboveTheOverlapPassUnchanged) {
    Pieces p;
    p.first = Page({0, 0, 999, 3599}, {Block({50, 100, 400, 150}, 0, {Horizontal(50, 100)}),
                                       Block({500, 1000, 550, 3599}, 2, {Column(500, 1000, 3500)})});
    p.second = Page({0, 0, 999, 1999}, {Block({450, 500, 800, 550}, 0, {Horizontal(450, 500)})});
    ASSERT_EQ(MargeResultForLong(&p.first, &p.second, &p.out), 0);
    ASSERT_EQ(p.out.blockCount, 3u);
    EXPECT_EQ(p.out.arrayBlockResults[0].rect.bottom, 150);
    EXPECT_EQ(Tops(p.out.arrayBlockResults[1].arrayLineResults[0]), Range(1000, 3500, 100));
    EXPECT_EQ(p.out.arrayBlockResults[2].rect.top, 500 + kSeam);
    EXPECT_EQ(p.out.arrayBlockResults[2].arrayLineResults[0].arrayCharResults[0].rect.top, 500 + kSeam);
}

TEST(LongMerge, WidePagesJoinVerticalBlocksRightPieceFirstAndMergeTheAnalysedImages) {
    // A page 4,008 pixels wide cut at 2,000: the left piece has 3,600 columns, the right one 2,008.
    auto mono = [](int32_t width, int32_t height, int32_t setX) {
        auto* img = static_cast<_KELVAIMG*>(std::calloc(1, sizeof(_KELVAIMG)));
        img->nDepth = 1;
        img->nWidth = width;
        img->nHeight = height;
        img->nLineBytes = MonoBytesPerLine(width);
        img->nImageSize = img->nLineBytes * height;
        img->nXReso = img->nYReso = 300;
        img->pData = static_cast<uint8_t*>(std::calloc(size_t(img->nImageSize), 1));
        for (int32_t y = 0; y < height; ++y)
            img->pData[size_t(y) * img->nLineBytes + size_t(setX / 8)] |= uint8_t(0x80 >> (setX % 8));
        return img;
    };
    Pieces p;
    // Vertical text: a column in the overlap (page x 2,500) read by both pieces, one further column
    // of each piece.
    p.first = Page({0, 0, 3599, 999},
                   {Block({1000, 100, 2550, 900}, 2, {Column(2500, 100, 800), Column(1000, 100, 800)})});
    p.second = Page({0, 0, 2007, 999},
                    {Block({500, 100, 1850, 900}, 2, {Column(1800, 100, 800), Column(500, 100, 800)})});
    p.first.rotation = 1;
    p.first.analyzeImage = mono(3600, 4, 10);
    p.second.analyzeImage = mono(2008, 4, 5);
    ASSERT_EQ(MargeResultForWide(&p.first, &p.second, &p.out), 0);
    ASSERT_EQ(p.out.blockCount, 1u);
    const _OcrBlockResults& b = p.out.arrayBlockResults[0];
    ASSERT_EQ(b.lineCount, 3);
    EXPECT_EQ(b.arrayLineResults[0].rect.left, 3800); // the right piece's first column, shifted
    EXPECT_EQ(b.arrayLineResults[1].rect.left, 2500); // the shared column, once
    EXPECT_EQ(b.arrayLineResults[2].rect.left, 1000);
    EXPECT_EQ(b.arrayLineResults[0].arrayCharResults[0].rect.left, 3800);
    EXPECT_EQ(b.rect.right, 3850);
    EXPECT_EQ(p.out.rect.right, 4007);

    const _KELVAIMG* img = p.out.analyzeImage;
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->nWidth, 4008);
    EXPECT_EQ(img->nHeight, 4);
    EXPECT_EQ(img->nLineBytes, MonoBytesPerLine(4008));
    auto ink = [img](int32_t x, int32_t y) {
        return (img->pData[size_t(y) * img->nLineBytes + size_t(x / 8)] >> (7 - x % 8)) & 1;
    };
    int32_t inked = 0;
    for (int32_t x = 0; x < img->nWidth; ++x)
        inked += ink(x, 3);
    EXPECT_EQ(inked, 2);
    EXPECT_EQ(ink(10, 3), 1);
    EXPECT_EQ(ink(2005, 3), 1);
    EXPECT_EQ(p.out.rotation, 1);
    EXPECT_EQ(p.out.resolution, 300);
}

TEST(LongMerge, PiecesWithoutBlocksOrImages) {
    Pieces p;
    p.first = Page({0, 0, 3599, 999}, {});
    p.first.rotation = 2;
    p.second = Page({0, 0, 2007, 999}, {Block({500, 100, 550, 900}, 0, {Horizontal(500, 100)})});
    ASSERT_EQ(MargeResultForWide(&p.first, &p.second, &p.out), 0);
    EXPECT_EQ(p.out.analyzeImage, nullptr);
    EXPECT_EQ(p.out.rotation, 0); // taken from the left piece only with the merged image
    EXPECT_EQ(p.out.resolution, 0);
    EXPECT_EQ(p.out.language, 8);
    ASSERT_EQ(p.out.blockCount, 1u);
    EXPECT_EQ(p.out.arrayBlockResults[0].rect.left, 2500);

    ocrhubtest::LogCapture log;
    EXPECT_EQ(MargeResultForLong(nullptr, &p.second, &p.out), -1);
    EXPECT_TRUE(log.contains("param error!"));
}
