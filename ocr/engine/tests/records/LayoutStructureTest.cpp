#include "glyphread/LayoutStructure.h"

#include "RecordLayout.h"

#include <cstring>
#include <type_traits>

using glyphread::records::expectLayout;

namespace {

constexpr size_t P = sizeof(void*);
constexpr size_t R = sizeof(COLOR_REF);

TEST(LayoutStructureRecords, FieldsInDocumentedOrderAndWidth) {
    using L = VUMOOCR_LAYOUT_STRUCTURE;
    expectLayout("layout", sizeof(L),
                 {QV_FIELD(L, root, P),      QV_FIELD(L, domains, P),        QV_FIELD(L, domainCount, 4),
                  QV_FIELD(L, cells, P),     QV_FIELD(L, cellCount, 4),      QV_FIELD(L, lines, P),
                  QV_FIELD(L, lineCount, 4), QV_FIELD(L, corners, P),        QV_FIELD(L, cornerCount, 4),
                  QV_FIELD(L, rows, P),      QV_FIELD(L, rowCount, 4),       QV_FIELD(L, chars, P),
                  QV_FIELD(L, charCount, 4), QV_FIELD(L, image, P),          QV_FIELD(L, lineImage, P),
                  QV_FIELD(L, textImage, P), QV_FIELD(L, textImageParam, P), QV_FIELD(L, colorCount, 4),
                  QV_FIELD(L, colors, P),    QV_FIELD(L, reduction, 4),      QV_FIELD(L, textScale, 8),
                  QV_FIELD(L, bitmap, P)});
    expectLayout("cell", sizeof(tagCellColor),
                 {QV_FIELD(tagCellColor, owner, P), QV_FIELD(tagCellColor, corner, P),
                  QV_FIELD(tagCellColor, area, 8), QV_FIELD(tagCellColor, excluded, P),
                  QV_FIELD(tagCellColor, excludedCount, 2), QV_FIELD(tagCellColor, kind, 4),
                  QV_FIELD(tagCellColor, domains, P), QV_FIELD(tagCellColor, domainCount, 4),
                  QV_FIELD(tagCellColor, fill, R), QV_FIELD(tagCellColor, tag, P),
                  QV_FIELD(tagCellColor, leftLine, P), QV_FIELD(tagCellColor, topLine, P),
                  QV_FIELD(tagCellColor, rightLine, P), QV_FIELD(tagCellColor, bottomLine, P)});
    expectLayout("domain", sizeof(tagDomainColor),
                 {QV_FIELD(tagDomainColor, owner, P),          QV_FIELD(tagDomainColor, kind, 4),
                  QV_FIELD(tagDomainColor, area, 8),           QV_FIELD(tagDomainColor, orientation, 1),
                  QV_FIELD(tagDomainColor, rows, P),           QV_FIELD(tagDomainColor, rowCount, 4),
                  QV_FIELD(tagDomainColor, chars, P),          QV_FIELD(tagDomainColor, charCount, 4),
                  QV_FIELD(tagDomainColor, cells, P),          QV_FIELD(tagDomainColor, cellCount, 4),
                  QV_FIELD(tagDomainColor, lines, P),          QV_FIELD(tagDomainColor, lineCount, 4),
                  QV_FIELD(tagDomainColor, corners, P),        QV_FIELD(tagDomainColor, cornerCount, 4),
                  QV_FIELD(tagDomainColor, textImage, P),      QV_FIELD(tagDomainColor, charColor, R),
                  QV_FIELD(tagDomainColor, backColor, R),      QV_FIELD(tagDomainColor, touchLines, P),
                  QV_FIELD(tagDomainColor, touchLineCount, 4), QV_FIELD(tagDomainColor, charSize, 8)});
    expectLayout("row", sizeof(tagRowColor),
                 {QV_FIELD(tagRowColor, owner, P), QV_FIELD(tagRowColor, orientation, 1),
                  QV_FIELD(tagRowColor, area, 8), QV_FIELD(tagRowColor, chars, P),
                  QV_FIELD(tagRowColor, charCount, 4), QV_FIELD(tagRowColor, charColor, R),
                  QV_FIELD(tagRowColor, backColor, R), QV_FIELD(tagRowColor, charSize, 8)});
    expectLayout("char", sizeof(tagCharColor),
                 {QV_FIELD(tagCharColor, owner, P), QV_FIELD(tagCharColor, row, P),
                  QV_FIELD(tagCharColor, orientation, 1), QV_FIELD(tagCharColor, code, 2),
                  QV_FIELD(tagCharColor, real, 2), QV_FIELD(tagCharColor, moreCands, 36),
                  QV_FIELD(tagCharColor, attribute, 4), QV_FIELD(tagCharColor, imageArea, 8),
                  QV_FIELD(tagCharColor, recogArea, 8), QV_FIELD(tagCharColor, charColor, R),
                  QV_FIELD(tagCharColor, backColor, R), QV_FIELD(tagCharColor, reserved, 4),
                  QV_FIELD(tagCharColor, charSize, 8)});
    expectLayout("ruled line", sizeof(tagRuledLineColor),
                 {QV_FIELD(tagRuledLineColor, owner, P), QV_FIELD(tagRuledLineColor, corners, P),
                  QV_FIELD(tagRuledLineColor, cornerCount, 4), QV_FIELD(tagRuledLineColor, x1, 2),
                  QV_FIELD(tagRuledLineColor, y1, 2), QV_FIELD(tagRuledLineColor, x2, 2),
                  QV_FIELD(tagRuledLineColor, y2, 2), QV_FIELD(tagRuledLineColor, style, 4),
                  QV_FIELD(tagRuledLineColor, thickness, 4), QV_FIELD(tagRuledLineColor, lineNo, 4),
                  QV_FIELD(tagRuledLineColor, color, R), QV_FIELD(tagRuledLineColor, cells, P),
                  QV_FIELD(tagRuledLineColor, cellCount, 4), QV_FIELD(tagRuledLineColor, direction, 4)});
    expectLayout("corner", sizeof(tagCornerColor),
                 {QV_FIELD(tagCornerColor, owner, P), QV_FIELD(tagCornerColor, area, 8),
                  QV_FIELD(tagCornerColor, topLine, P), QV_FIELD(tagCornerColor, bottomLine, P),
                  QV_FIELD(tagCornerColor, leftLine, P), QV_FIELD(tagCornerColor, rightLine, P),
                  QV_FIELD(tagCornerColor, attributeByte, 1), QV_FIELD(tagCornerColor, attribute, 4),
                  QV_FIELD(tagCornerColor, origin, 4), QV_FIELD(tagCornerColor, thickness, 4),
                  QV_FIELD(tagCornerColor, cells, P), QV_FIELD(tagCornerColor, cellCount, 4),
                  QV_FIELD(tagCornerColor, lines, P), QV_FIELD(tagCornerColor, lineCount, 4),
                  QV_FIELD(tagCornerColor, lineColor, R), QV_FIELD(tagCornerColor, fillColor, R)});
    expectLayout("colour slot", sizeof(COLOR_REF),
                 {QV_FIELD(COLOR_REF, color, P), QV_FIELD(COLOR_REF, index, 4),
                  QV_FIELD(COLOR_REF, given_R, 1), QV_FIELD(COLOR_REF, given_G, 1),
                  QV_FIELD(COLOR_REF, given_B, 1), QV_FIELD(COLOR_REF, color_set, 4)});
    expectLayout("colour", sizeof(RGBHSI),
                 {QV_FIELD(RGBHSI, R, 1), QV_FIELD(RGBHSI, G, 1), QV_FIELD(RGBHSI, B, 1),
                  QV_FIELD(RGBHSI, H, 4), QV_FIELD(RGBHSI, S, 4), QV_FIELD(RGBHSI, I, 4),
                  QV_FIELD(RGBHSI, weight, 4)});
}

// A colour character's candidate block reads as the ten candidates of a recognised character: the
// code and the real-character flag are the first pair, the further candidates follow without gap.
TEST(LayoutStructureRecords, CharacterCandidateBlockReadsAsTenCandidates) {
    EXPECT_EQ(offsetof(tagCharColor, real), offsetof(tagCharColor, code) + 2);
    EXPECT_EQ(offsetof(tagCharColor, moreCands), offsetof(tagCharColor, code) + sizeof(VUMOOCR_CAND));

    tagCharColor c;
    std::memset(&c, 0, sizeof c);
    VUMOOCR_CAND ten[10];
    for (int i = 0; i < 10; ++i) {
        ten[i].code = static_cast<uint16_t>(0x8140 + i);
        ten[i].distance = static_cast<uint16_t>(i + 1);
    }
    std::memcpy(&c.code, ten, sizeof ten);
    EXPECT_EQ(c.code, 0x8140);
    EXPECT_EQ(c.real, 1);
    EXPECT_EQ(c.moreCands[8].code, 0x8149);
    EXPECT_EQ(c.moreCands[8].distance, 10);
    EXPECT_EQ(c.attribute, 0); // the block stops before the attribute
}

static_assert(std::is_same_v<decltype(tagCellColor::excludedCount), int16_t>);
static_assert(std::is_same_v<decltype(tagCharColor::code), uint16_t>);
static_assert(VUMOOCR_CELL_KIND_TABLE_END == INT32_MIN);

} // namespace
