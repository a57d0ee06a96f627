// Generated form pages read back against their truth: the cells found for the printed labels and
// values, their relative positions, the template learned from the truth pairs, and the keyword
// groups of the generator's templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formgen/FormGen.h"
#include "forms/extractword/ExtRecords.h"
#include "forms/logstructure/MetaEdit.h"
#include "glyphread/Memory.h"
#include "logstructure/LsParams.h"

namespace {

// Both pointers lead into the form's own truth list, so a pair is usable only while that form is
// alive.
struct Pair {
    const qv::formgen::TruthEntry* item;
    const qv::formgen::TruthEntry* data;
};

// Each label with the value printed for it (the entry that follows it).
std::vector<Pair> pairsOf(const qv::formgen::GeneratedForm& f) {
    std::vector<Pair> out;
    const auto& t = f.truth();
    // Comparing i + 1 with the size keeps an empty list from wrapping around and leaves a label in
    // last place without a pair. A label directly followed by another label is skipped too.
    for (size_t i = 0; i + 1 < t.size(); ++i)
        if (t[i].item && !t[i + 1].item) out.push_back({&t[i], &t[i + 1]});
    return out;
}

// Writes codes above 0xFF high byte first and the rest as a single byte, so 0x8341 becomes 0x83
// 0x41 and 0x41 stays one byte. Keywords and node names are compared in this form.
std::string bytesOf(const std::vector<uint16_t>& codes) {
    std::string s;
    for (uint16_t c : codes) {
        if (c > 0xFF) s.push_back(char(c >> 8));
        s.push_back(char(c & 0xFF));
    }
    return s;
}

// Looks up the cell of each label and value by its printed rectangle, compares it with the cell
// the generator recorded, then measures the step from label cell to value cell.
TEST(GeneratedForms, CellsAndPositionsOfLabelsAndValues) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        const auto form =
            qv::formgen::generate(seed, qv::formgen::parseDescription("header-right 3\nheader-below 4\n"));
        const VUMOOCR_LAYOUT_STRUCTURE& layout = form->layout();
        const auto pairs = pairsOf(*form);
        // Three pairs from the first table and four from the second. The index test below depends
        // on this count and on the tables coming in the order of the description.
        ASSERT_EQ(pairs.size(), 7u) << seed;
        for (size_t i = 0; i < pairs.size(); ++i) {
            const Pair& p = pairs[i];
            // itemCell starts as null, so ruling out a null truth cell makes the later equality
            // prove that the search really found one.
            ASSERT_NE(p.item->cell, nullptr);
            VUMOOCR_CELL_COLOR *itemCell = nullptr, *dataCell = nullptr;
            LS_Search_VUMOOCR_CELL_COLOR(&layout, p.item->area, &itemCell);
            LS_Search_VUMOOCR_CELL_COLOR(&layout, p.data->area, &dataCell);
            EXPECT_EQ(itemCell, p.item->cell) << seed << " " << p.item->node;
            EXPECT_EQ(dataCell, p.data->cell) << seed << " " << p.data->node;
            int32_t rows = 0, columns = 0, relation = 0;
            LS_Position_VUMOOCR_CELL_COLOR(&layout, itemCell, dataCell, &rows, &columns, &relation);
            EXPECT_EQ(relation, 8);
            const bool right = i < 3; // the first table has its values to the right
            // Rows and columns count from label to value: 0 and 1 for a value to the right, 1 and
            // 0 for a value below.
            EXPECT_EQ(rows, right ? 0 : 1) << seed << " " << p.item->node;
            EXPECT_EQ(columns, right ? 1 : 0) << seed << " " << p.item->node;
        }
    }
}

// Feeds the pairs one at a time into a template that starts with just its root, then checks the
// nodes this leaves and the keyword groups made from them.
TEST(GeneratedForms, TemplateLearnedFromTheTruth) {
    const auto form = qv::formgen::generate(7, qv::formgen::parseDescription("header-below 3\ninline\n"));
    MetaLogicalParams defaults{};
    ASSERT_EQ(LS2_Make_MetaLogicalParams(&defaults), 0);
    VUMOOCR_META_LOGICAL_STRUCTURE* s = nullptr;
    ASSERT_EQ(vumo_ocr_meta_logical_structure_make_root_node(&s, &defaults), 0);
    const auto pairs = pairsOf(*form);
    ASSERT_EQ(pairs.size(), 4u);
    for (const Pair& p : pairs) {
        // The line records point at locals of this iteration, while the node names are read after
        // the loop, so the check relies on the template keeping its own copy of the text.
        std::string text = bytesOf(p.item->codes);
        LogicalString itemLine{}, dataLine{};
        itemLine.area = p.item->area;
        itemLine.text = text.data();
        // The value gets a rectangle but no text, since its node is named after the label.
        dataLine.area = p.data->area;
        LogicalString* il[1] = {&itemLine};
        LogicalString* dl[1] = {&dataLine};
        LogicalNode item{}, data{};
        item.strings = il;
        item.stringCount = 1;
        data.strings = dl;
        data.stringCount = 1;
        ASSERT_EQ(vumo_ocr_meta_logical_structure_partial_adding_tuple(&form->layout(), s, &item, &data, 0),
                  0);
    }
    // The root plus two nodes for each of the four pairs. The ASSERT also guards the indexing
    // below, which reaches s->nodes[8].
    ASSERT_EQ(s->nodeCount, 9);
    for (size_t k = 0; k < pairs.size(); ++k) {
        // Node 0 is the root, so pair k has its label at 1 + 2k and its value at 2 + 2k: pair 0
        // uses 1 and 2, pair 3 uses 7 and 8.
        const VUMOOCR_META_LOGICAL_NODE* item = s->nodes[1 + 2 * k];
        const VUMOOCR_META_LOGICAL_NODE* data = s->nodes[2 + 2 * k];
        EXPECT_EQ(item->metaNodeId, int32_t(10 * (k + 1)));
        EXPECT_EQ(std::string(item->name), bytesOf(pairs[k].item->codes));
        EXPECT_EQ(std::string(data->name), bytesOf(pairs[k].item->codes) + "(Data)");
        const VUMOOCR_META_PARAM_RELATION* r = data->attribute.relation;
        // Distance from the top of the label to the bottom of the value. With a label top at 100
        // and a value bottom at 180, the learned reach must be at least 80.
        const int32_t dy = int32_t(pairs[k].data->area.bottom) - pairs[k].item->area.top;
        EXPECT_GE(r->down_reach, dy);
        if (k < 3) { // values below their labels, one row down
            EXPECT_EQ(r->v_cell_limit, 5);
            EXPECT_EQ(r->inverse_cell_limit, 0);
        }
    }
    // The learned template gives one keyword group a node, its labels as the item keywords.
    EXT_KEYWORD* groups = nullptr;
    int32_t nodes = 0, classes = 0;
    ASSERT_EQ(ext_set_VUMOOCR_KEYWORD2_ver2(s, &groups, &nodes, &classes), 0);
    ASSERT_EQ(nodes, 9);
    // Groups keep the order of the nodes, so the same index arithmetic applies. A value group
    // holds the pattern "*" in place of a printed text.
    for (size_t k = 0; k < pairs.size(); ++k) {
        ASSERT_EQ(groups[1 + 2 * k].itemCount, 1);
        EXPECT_EQ(std::string(groups[1 + 2 * k].items[0].keyword), bytesOf(pairs[k].item->codes));
        ASSERT_EQ(groups[2 + 2 * k].dataCount, 1);
        EXPECT_STREQ(groups[2 + 2 * k].datas[0].parts[0].pattern, "*");
    }
    // The array holds the class groups as well as the node groups, so the release takes the sum of
    // both counts.
    ext_FreeKeyWord(groups, nodes + classes);
    LS_Delete_MetaLogicalStructure(s);
    LS2_Free_MetaLogicalParams_Groups(&defaults);
}

TEST(GeneratedForms, KeywordGroupsOfTheGeneratorsTemplates) {
    const auto form = qv::formgen::generate(11, qv::formgen::parseDescription("header-right 2\nplane 3 2\n"));
    std::vector<std::string> labels;
    for (const auto& t : form->truth())
        if (t.item) labels.push_back(bytesOf(t.codes));
    // Both template versions of the same form must yield the same keywords.
    for (int version : {1, 2}) {
        EXT_KEYWORD* groups = nullptr;
        int32_t nodes = 0, classes = 0;
        const int32_t r = version == 1
                              ? ext_set_VUMOOCR_KEYWORD2(&form->v1(), &groups, &nodes, &classes)
                              : ext_set_VUMOOCR_KEYWORD2_ver2(form->v2().v2, &groups, &nodes, &classes);
        ASSERT_EQ(r, 0);
        // Only the first `nodes` groups are read, which leaves out the class groups. The vectors
        // are compared whole, so a missing, repeated or reordered label fails.
        std::vector<std::string> keywords;
        for (int32_t g = 0; g < nodes; ++g)
            for (int32_t i = 0; i < groups[g].itemCount; ++i)
                keywords.push_back(groups[g].items[i].keyword);
        EXPECT_EQ(keywords, labels) << version;
        ext_FreeKeyWord(groups, nodes + classes);
    }
}

} // namespace
