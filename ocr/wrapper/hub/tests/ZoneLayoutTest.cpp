// The zone layout of cards and receipts over outside runtime output built in the test.
#include "HubTestSupport.h"

#include "Outside.h"

using namespace ocrhub;

namespace {

_COCRChar Ch(int32_t x, int32_t y, int32_t fontSize = 200, int32_t confidence = 90) {
    _COCRChar c{};
    c.x = x;
    c.y = y;
    c.width = 20;
    c.height = 30;
    c.baseline = y + 28;
    c.fontSize = fontSize;
    c.confidence = confidence;
    return c;
}

struct Output {
    std::vector<std::vector<_COCRChar>> chars;
    std::vector<std::wstring> texts;
    std::vector<_COCRLine> lines;
    std::vector<_COCRZone> zones;
    std::vector<size_t> firstLine; // of each zone
    std::wstring full;
    _COCROutput out{};

    // Lines of (rect, text, characters) per zone.
    void Zone(_OcrRect rect, std::vector<std::tuple<_OcrRect, std::wstring, std::vector<_COCRChar>>> ls) {
        _COCRZone z{};
        z.rect = rect;
        z.lineCount = int32_t(ls.size());
        firstLine.push_back(lines.size());
        for (auto& [r, t, c] : ls) {
            _COCRLine l{};
            l.rect = r;
            l.charCount = int32_t(c.size());
            chars.push_back(c);
            texts.push_back(t);
            lines.push_back(l);
        }
        zones.push_back(z);
    }
    _COCROutput* Done() {
        for (size_t i = 0; i < lines.size(); ++i) {
            lines[i].chars = chars[i].data();
            lines[i].text = texts[i].data();
        }
        for (size_t z = 0; z < zones.size(); ++z)
            zones[z].lines = lines.data() + firstLine[z];
        out.zoneCount = int32_t(zones.size());
        out.zones = zones.data();
        out.fullText = full.data();
        return &out;
    }
};

} // namespace

TEST(ZoneLayout, ZonesBecomeBlocksOfLinesWithTheirCharacters) {
    Output o;
    o.full = L"ご利用 クレジット 控え";
    o.Zone({0, 0, 500, 100},
           {{{10, 10, 60, 40}, L"A•B", {Ch(10, 10, 200, -5), Ch(30, 10, 240), Ch(50, 10, 100)}},
            {{0, 0, 0, 0}, L"skipped", {Ch(0, 0)}},
            {{10, 50, 50, 80}, L"XYZ", {Ch(10, 50), Ch(30, 50)}}});
    o.Zone({0, 200, 500, 300}, {{{0, 0, 0, 0}, L"only an empty line", {}}});
    std::vector<BLOCK_INFO> blocks;
    bool credit = false;
    ocrhubtest::LogCapture log;
    ASSERT_EQ(getKofaxLayout(o.Done(), &blocks, true, &credit), WRP_OK);
    EXPECT_TRUE(credit);
    EXPECT_TRUE(log.contains("isCard"));
    EXPECT_TRUE(log.contains("warning! this line rect is all 0"));
    ASSERT_EQ(blocks.size(), 1u); // the zone without lines is dropped
    EXPECT_EQ(blocks[0].rect.right, 500);
    ASSERT_EQ(blocks[0].lines.size(), 2u);
    const _OcrLineResults& a = blocks[0].lines[0];
    EXPECT_EQ(std::wstring(a.text), L"A•B");
    ASSERT_EQ(a.charCount, 3);
    EXPECT_EQ(a.arrayCharResults[1].code, 0x25CF);
    EXPECT_EQ(a.arrayCharResults[0].confidence, 0);
    EXPECT_EQ(a.arrayCharResults[2].rect.right, 70);
    EXPECT_EQ(a.fontsize, 180);
    EXPECT_EQ(a.type, 0);
    // A text longer than its character list loses the last character's code.
    const _OcrLineResults& x = blocks[0].lines[1];
    ASSERT_EQ(x.charCount, 2);
    EXPECT_EQ(x.arrayCharResults[0].code, int32_t('X'));
    EXPECT_EQ(x.arrayCharResults[1].code, 0);
    FreeBlockInfos(blocks);

    EXPECT_EQ(getKofaxLayout(&o.out, nullptr, false, nullptr), WRP_ERR_LINE_TEXT);
    _COCROutput empty{};
    EXPECT_EQ(getKofaxLayout(&empty, nullptr, false, nullptr), WRP_OK);
    credit = false;
    o.full = L"クレジソト"; // not the name
    ASSERT_EQ(getKofaxLayout(o.Done(), &blocks, true, &credit), WRP_OK);
    EXPECT_FALSE(credit);
    FreeBlockInfos(blocks);
}

TEST(ZoneLayout, AFieldTextBecomesALineOverTheZonesCharacters) {
    Output o;
    o.Zone({0, 0, 500, 100},
           {{{10, 10, 60, 40}, L"12", {Ch(10, 10), Ch(30, 12)}}, {{10, 50, 60, 80}, L"3", {Ch(40, 50)}}});
    BLOCK_INFO block;
    ASSERT_EQ(AddZonesResultToBlock(o.Done(), L"1\n2•34", 7, &block), WRP_OK);
    ASSERT_EQ(block.lines.size(), 1u);
    const _OcrLineResults& l = block.lines[0];
    EXPECT_EQ(std::wstring(l.text), L"1 2•34");
    EXPECT_EQ(l.type, 7);
    ASSERT_EQ(l.charCount, 6);
    EXPECT_EQ(l.arrayCharResults[1].code, int32_t(' '));
    EXPECT_EQ(l.arrayCharResults[1].rect.left, 30);
    EXPECT_EQ(l.arrayCharResults[2].code, int32_t('2'));
    EXPECT_EQ(l.arrayCharResults[2].baseline, 78);
    EXPECT_EQ(l.arrayCharResults[3].code, 0); // beyond the runtime's characters: zero
    EXPECT_EQ(l.rect.left, 10);
    EXPECT_EQ(l.rect.bottom, 80);
    EXPECT_EQ(l.rect.right, 60);
    ASSERT_EQ(AddZonesResultToBlock(&o.out, L"", 3, &block), WRP_OK);
    EXPECT_EQ(block.lines[1].text, nullptr);
    EXPECT_EQ(block.lines[1].rect.right, 0);
    EXPECT_EQ(AddZonesResultToBlock(&o.out, nullptr, 3, &block), WRP_ERR_ARGUMENT);
    std::vector<BLOCK_INFO> blocks{std::move(block)};
    FreeBlockInfos(blocks);
}
