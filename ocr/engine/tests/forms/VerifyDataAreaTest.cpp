// Data-area verification over the nodes of a page: which strings are examined, the image made
// when the layout has none, the recognition rectangle put back, the entries of both template
// versions, and the lattice matcher's steps that need no reading.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "FormsTestUtil.h"
#include "ValueTemplates.h"
#include "forms/lattice/Lattice.h"
#include "forms/logstructure/LogicalApi.h"
#include "forms/verifydata/VerifyData.h"
#include "forms/verifydata/VerifyMatch.h"
#include "glyphread/Memory.h"
#include "glyphread/TextImage.h"
#include "logstructure/MetaLogical1.h"
#include "memctl/AllocFailHook.h"

namespace {

VUMOOCR_RECOGNIZE_PARAM param() {
    VUMOOCR_RECOGNIZE_PARAM p{};
    p.size = 48;
    p.dictionaryType = 0x10001;
    return p;
}

using Templates = formstest::ValueTemplates;

// A page whose binary image has no pixels (any reading of it fails) with one data string of two
// characters and, when grow is set, a character within its reach to the right.
struct Page {
    VUMOOCR_IMAGE image{};
    TEXTIMG_PARA para{};
    std::deque<tagCharColor> charStore;
    std::vector<tagCharColor*> chars;
    VUMOOCR_LAYOUT_STRUCTURE layout{};
    VUMOOCR_LOGICAL_STRING string{};
    VUMOOCR_LOGICAL_STRING* strings[1] = {&string};
    VUMOOCR_LOGICAL_NODE node{};
    VUMOOCR_LOGICAL_NODE* nodes[1] = {&node};
    VUMOOCR_LOGICAL_TREE tree{};
    VUMOOCR_BITMAP bitmap{};
    VUMOOCR_BITMAP* handle = &bitmap;

    explicit Page(bool grow) {
        image.resolution = 400;
        image.area = {0, 0, 799, 299};
        para.expand = 1;
        layout.textImage = &image;
        layout.textImageParam = &para;
        if (grow) charStore.push_back(formstest::charAt('1', 299, 100, 320, 139));
        for (auto& c : charStore)
            chars.push_back(&c);
        layout.chars = chars.data();
        layout.charCount = uint32_t(chars.size());
        string.area = {100, 100, 199, 139};
        string.charCount = 2;
        node.nodeType = 1;
        node.metaNodeId = 5;
        node.strings = strings;
        node.stringCount = 1;
        tree.nodes = nodes;
        tree.nodeCount = 1;
        bitmap.size = 48;
        bitmap.area = {1, 2, 3, 4};
    }
};

int32_t verifyWith(int version, Page& page, const Templates& t, int32_t count = 1) {
    VUMOOCR_RECOGNIZE_PARAM p = param();
    if (version == 1)
        return vda_VerifyDataArea(&page.handle, &p, &page.layout, const_cast<VUMOOCR_KEYWORD*>(&t.v1),
                                  &page.tree, page.nodes, count);
    return vda_VerifyDataArea_ver2(&page.handle, &p, &page.layout,
                                   const_cast<VUMOOCR_META_LOGICAL_STRUCTURE*>(&t.v2), &page.tree, page.nodes,
                                   count);
}

// Tracked allocations of one verification: a string that is passed over makes none.
int64_t allocations(int version, Page& page, const Templates& t, int32_t* result, int32_t count = 1) {
    glyphread::memctl::failNthAllocation(int64_t(1) << 40);
    *result = verifyWith(version, page, t, count);
    const int64_t n = glyphread::memctl::allocationsSinceArmed();
    glyphread::memctl::failNthAllocation(0);
    return n;
}

TEST(VerifyDataArea, WhichStringsAreExamined) {
    const Templates digits("*", {1}), anything("**", {}), any7("*", {7, 1}), literal("No.*", {1});
    const struct {
        const char* name;
        const Templates* t;
        int32_t stringNo, itemNo;
        uint32_t areaFlag;
        int32_t metaNodeId;
        bool grow;
        bool read; // grown and read again (else at most its categories are made)
    } cases[] = {
        {"a digit pattern with a neighbour", &digits, 0, 0, 0, 5, true, true},
        {"a literal pattern with a neighbour", &literal, 0, 0, 0, 5, true, true},
        {"grown rectangle equal to the area", &digits, 0, 0, 0, 5, false, false},
        {"only wildcards without categories", &anything, 0, 0, 0, 5, true, false},
        {"only wildcards with category 7", &any7, 0, 0, 0, 5, true, false},
        {"negative string index", &digits, -1, 0, 0, 5, true, false},
        {"negative candidate index", &digits, 0, -1, 0, 5, true, false},
        {"string index past the template's", &digits, 1, 0, 0, 5, true, false},
        {"candidate index past the template's", &digits, 0, 1, 0, 5, true, false},
        {"area flag set", &digits, 0, 0, 1, 5, true, false},
        {"no template node", &digits, 0, 0, 0, 6, true, false},
    };
    for (int version : {1, 2}) {
        for (const auto& c : cases) {
            Page page(c.grow);
            page.string.metaStringNo = c.stringNo;
            page.string.metaItemNo = c.itemNo;
            page.string.areaFlag = c.areaFlag;
            page.node.metaNodeId = c.metaNodeId;
            int32_t e = -1;
            const int64_t n = allocations(version, page, *c.t, &e);
            EXPECT_EQ(e, 0) << version << " " << c.name;
            // Nothing is readable on this page: every area stays, and the rectangle is put back.
            EXPECT_EQ(page.string.area.right, 199) << version << " " << c.name;
            EXPECT_EQ(page.image.area.right, 799) << version << " " << c.name;
            EXPECT_EQ(page.bitmap.area.right, 3) << version << " " << c.name;
            if (c.read)
                EXPECT_GT(n, 2) << version << " " << c.name;
            else
                EXPECT_LE(n, 1) << version << " " << c.name << ": at most the category list";
        }
        // A node count of 0 does nothing on a page that has its image.
        Page page(true);
        int32_t e = -1;
        EXPECT_EQ(allocations(version, page, digits, &e, 0), 0) << version;
        EXPECT_EQ(e, 0);
    }
}

TEST(VerifyDataArea, MemoryRunningOutLeavesAreasAndRectangleAsTheyWere) {
    const Templates digits("*", {1});
    for (int version : {1, 2}) {
        int failures = 0;
        for (int64_t k = 1; k <= 40; ++k) {
            Page page(true);
            glyphread::memctl::failNthAllocation(k);
            const int32_t e = verifyWith(version, page, digits);
            glyphread::memctl::failNthAllocation(0);
            if (e != 0) {
                ++failures;
                EXPECT_EQ(e, 0x10001) << version << " " << k;
            }
            EXPECT_EQ(page.string.area.left, 100) << version << " " << k;
            EXPECT_EQ(page.string.area.right, 199) << version << " " << k;
            EXPECT_EQ(page.image.area.right, 799) << version << " " << k;
        }
        EXPECT_GT(failures, 0) << version;
    }
}

TEST(VerifyDataArea, ThePageImageIsMadeWhenAbsent) {
    // A bitmap record without pixels: the image cannot be made, its word comes back, nothing is
    // kept in the layout and no node is looked at.
    const Templates digits("*", {1});
    for (int version : {1, 2}) {
        Page page(true);
        page.layout.textImage = nullptr;
        page.layout.textImageParam = nullptr;
        EXPECT_EQ(verifyWith(version, page, digits), 0x20008) << version;
        EXPECT_EQ(page.layout.textImage, nullptr);
        EXPECT_EQ(page.layout.textImageParam, nullptr);
        EXPECT_EQ(page.bitmap.area.right, 3);
        EXPECT_EQ(verifyWith(version, page, digits, 0), 0x20008) << version << ": also for no nodes";
    }
}

TEST(VerifyDataArea, TheExtendedEntryReachesBothVersions) {
    const Templates digits("*", {1});
    Page page(true);
    VUMOOCR_RECOGNIZE_PARAM p = param();
    VUMOOCR_EXTENDED_META_LOGICAL_STRUCTURE ext{};
    ext.v1 = const_cast<VUMOOCR_KEYWORD*>(&digits.v1);
    ext.v2 = const_cast<VUMOOCR_META_LOGICAL_STRUCTURE*>(&digits.v2);
    for (int32_t version : {1, 2}) {
        ext.version = version;
        page.layout.textImage = nullptr; // the image is needed first: the verifier runs
        page.layout.textImageParam = nullptr;
        EXPECT_EQ(vumo_ocr_extended_verify_data_area(&page.handle, &p, &page.layout, &ext, &page.tree,
                                                     page.nodes, 1),
                  0x20008)
            << version;
    }
    ext.version = 3;
    EXPECT_EQ(
        vumo_ocr_extended_verify_data_area(&page.handle, &p, &page.layout, &ext, &page.tree, page.nodes, 1),
        0);
    EXPECT_EQ(vumo_ocr_verify_data_area(&page.handle, &p, &page.layout, ext.v1, &page.tree, page.nodes, 1),
              0x20008);
}

TEST(LatticeAreaMatching, StepsThatNeedNoReading) {
    VUMOOCR_IMAGE image{}; // no pixels
    image.area = {0, 0, 99, 99};
    const VUMOOCR_RECOGNIZE_PARAM p = param();
    const VUMOOCR_AREA rect{0, 0, 10, 10};
    // Only wildcards that restrict nothing: no tables, nothing read.
    const Templates any7("*", {7});
    VDA_CORRESPOND_TABLE* tables = nullptr;
    int32_t count = 0;
    glyphread::memctl::failNthAllocation(int64_t(1) << 40);
    EXPECT_EQ(
        ltc_matching_area_regular_expression(&image, &p, &rect, nullptr, 0, &any7.exp, 0, 2, &tables, &count),
        0);
    EXPECT_EQ(glyphread::memctl::allocationsSinceArmed(), 0);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(tables, nullptr);
    EXPECT_EQ(count, 0);
    // Nothing readable and no reference characters: no answer, no failure.
    const Templates digits("12", {});
    EXPECT_EQ(ltc_matching_area_regular_expression(&image, &p, &rect, nullptr, 0, &digits.exp, 0, 1, &tables,
                                                   &count),
              0);
    EXPECT_EQ(tables, nullptr);
    char item[] = "AB";
    for (int32_t restricted : {0, 1}) {
        EXPECT_EQ(
            ltc_matching_area_item(&image, &p, &rect, nullptr, 0, item, 0, 1, &tables, &count, restricted),
            0);
        EXPECT_EQ(tables, nullptr);
        EXPECT_EQ(image.area.right, 99);
    }
    // The correspondence of no characters or no positions is no matrix.
    int32_t** matrix = reinterpret_cast<int32_t**>(&image);
    uint16_t code = 'A';
    uint16_t* codes[1] = {&code};
    const uint32_t counts[1] = {1};
    EXPECT_EQ(ltc_MakeCorrespond(&image, &p, nullptr, 0, codes, counts, 1, rect, &matrix), 0);
    EXPECT_EQ(matrix, nullptr);
}

TEST(LatticeAreaMatching, AFailingReadingReleasesTheMatrix) {
    // A reference character inside the rectangle becomes a node of lattice B; the engine here
    // cannot read its cell, and that word comes back with nothing left allocated.
    std::vector<uint8_t> bits(size_t(8) * 32, 0);
    VUMOOCR_IMAGE image{};
    image.resolution = 400;
    image.rowBytes = 8;
    image.rows = 32;
    image.bits = bits.data();
    image.area = {0, 0, 63, 31};
    const VUMOOCR_RECOGNIZE_PARAM p = param();
    tagCharColor ref = formstest::charAt('1', 4, 4, 12, 20);
    ref.recogArea = ref.imageArea;
    tagCharColor* refs[1] = {&ref};
    uint16_t code = '1';
    uint16_t* codes[1] = {&code};
    const uint32_t counts[1] = {1};
    int32_t** matrix = nullptr;
    const int32_t e = ltc_MakeCorrespond(&image, &p, refs, 1, codes, counts, 1, {0, 0, 63, 31}, &matrix);
    EXPECT_NE(e, 0);
    EXPECT_EQ(matrix, nullptr);
    const Templates digits("*", {1});
    VDA_CORRESPOND_TABLE* tables = nullptr;
    int32_t count = 0;
    const VUMOOCR_AREA rect{0, 0, 30, 30};
    EXPECT_EQ(
        ltc_matching_area_regular_expression(&image, &p, &rect, refs, 1, &digits.exp, 0, 1, &tables, &count),
        e);
    EXPECT_EQ(tables, nullptr);
    EXPECT_EQ(image.area.right, 63);
}

} // namespace
