// Growing a data string's area along its line: reach, rows, cells, domains, neighbour lines and
// other strings.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "FormsTestUtil.h"
#include "forms/verifydata/VerifyData.h"

namespace {

// Collects characters, cells and domains for one layout. The stores are deques because adding at
// the end of a deque leaves the earlier elements where they are, so the collected pointers stay
// valid; a vector could move them.
struct Page {
    std::deque<tagCharColor> charStore;
    std::vector<tagCharColor*> chars;
    std::deque<tagCellColor> cellStore;
    std::vector<tagCellColor*> cells;
    std::deque<tagDomainColor> domainStore;
    std::vector<tagDomainColor*> domains;
    VUMOOCR_LAYOUT_STRUCTURE layout{};
    void ch(VUMOOCR_AREA a) {
        charStore.push_back(formstest::charAt('1', a.left, a.top, a.right, a.bottom));
        chars.push_back(&charStore.back());
    }
    void cell(VUMOOCR_AREA a) {
        cellStore.push_back(tagCellColor{});
        cellStore.back().area = a;
        cells.push_back(&cellStore.back());
    }
    void domain(int32_t kind, VUMOOCR_AREA a) {
        domainStore.push_back(tagDomainColor{});
        domainStore.back().kind = kind;
        domainStore.back().area = a;
        domains.push_back(&domainStore.back());
    }
    // Call this after the last character, cell or domain has been added: the layout takes the
    // current addresses and counts of the pointer vectors, and a later addition may move them. The
    // result lives inside the page.
    VUMOOCR_LAYOUT_STRUCTURE* get() {
        layout.chars = chars.data();
        layout.charCount = uint32_t(chars.size());
        layout.cells = cells.data();
        layout.cellCount = uint32_t(cells.size());
        layout.domains = domains.data();
        layout.domainCount = uint32_t(domains.size());
        return &layout;
    }
};

TEST(DataAreaGrowing, ReachRowsAndObstacles) {
    // The string covers 100..199 x 100..139 with two characters: h 40, reach (100 x 2 + 1) / 2 = 100.
    const VUMOOCR_AREA own{100, 100, 199, 139};
    const struct {
        const char* name;
        // Sets the reach. With two characters it is 100, so a character starting at 299, 100 from
        // the right edge 199, is taken and one at 300 is not. With none it is twice the height,
        // 80: 279 is taken, but 371 lies 81 from the new edge 290.
        int charCount;
        // Distances are measured from the area grown so far. In the leftward case 60..90 is 10
        // away and moves the edge to 60, which brings 0..30 within reach; from the original edge
        // 100 it would be 70 away.
        std::vector<VUMOOCR_AREA> chars;
        // A cell border stops the growth in both directions: into a cell that the string is not
        // in, and out of the one it is in. When the same cell encloses string and character, the
        // character is taken.
        std::vector<VUMOOCR_AREA> cells;
        // Kind and area of each domain. Kind 1, the table, blocks the character at 210..230, while
        // kind 0, the text, with the same area lets it through.
        std::vector<std::pair<int, VUMOOCR_AREA>> domains;
        std::vector<std::pair<int, VUMOOCR_AREA>> strings; // node type and area of other strings
        // The expected area; cases that expect the string's own area are those in which something
        // stops the growth at once.
        VUMOOCR_AREA grown;
    } cases[] = {
        {"one reach to the right", 2, {{299, 100, 320, 139}}, {}, {}, {}, {100, 100, 320, 139}},
        {"a pixel beyond the reach", 2, {{300, 100, 320, 139}}, {}, {}, {}, own},
        {"step by step to the left",
         2,
         {{60, 105, 90, 135}, {0, 105, 30, 135}},
         {},
         {},
         {},
         {0, 100, 199, 139}},
        {"inside horizontally", 2, {{120, 60, 150, 99}, {150, 100, 160, 150}}, {}, {}, {}, own},
        {"twice the height without characters",
         0,
         {{279, 100, 290, 139}, {371, 100, 380, 139}},
         {},
         {},
         {},
         {100, 100, 290, 139}},
        {"an overlapping data string", 2, {{210, 100, 230, 139}}, {}, {}, {{1, {150, 110, 160, 120}}}, own},
        {"another data string ahead", 2, {{210, 100, 230, 139}}, {}, {}, {{1, {225, 100, 260, 139}}}, own},
        {"an item string ahead", 2, {{210, 100, 230, 139}}, {}, {}, {{0, {225, 100, 260, 139}}}, own},
        {"a new cell", 2, {{210, 100, 230, 139}}, {{205, 90, 400, 150}}, {}, {}, own},
        {"leaving the cell", 2, {{210, 100, 230, 139}}, {{90, 90, 205, 150}}, {}, {}, own},
        {"within the cell", 2, {{210, 100, 230, 139}}, {{90, 90, 300, 150}}, {}, {}, {100, 100, 230, 139}},
        {"a table domain", 2, {{210, 100, 230, 139}}, {}, {{1, {220, 80, 400, 160}}}, {}, own},
        {"a text domain",
         2,
         {{210, 100, 230, 139}},
         {},
         {{0, {220, 80, 400, 160}}},
         {},
         {100, 100, 230, 139}},
        {"bridging into the line above", 2, {{210, 59, 230, 120}}, {}, {}, {}, own},
        {"touching the line below", 2, {{210, 100, 230, 145}, {228, 141, 260, 170}}, {}, {}, {}, own},
    };
    for (const auto& c : cases) {
        Page page;
        for (const auto& a : c.chars)
            page.ch(a);
        for (const auto& a : c.cells)
            page.cell(a);
        for (const auto& [kind, a] : c.domains)
            page.domain(kind, a);
        VUMOOCR_LOGICAL_STRING self{};
        self.area = own;
        self.charCount = c.charCount;
        // Nodes point to string lists and lists point to strings, so all three stores are deques
        // for the same reason as in the page: later additions leave the earlier addresses valid.
        std::deque<VUMOOCR_LOGICAL_STRING> strings;
        std::deque<std::vector<VUMOOCR_LOGICAL_STRING*>> lists;
        std::deque<VUMOOCR_LOGICAL_NODE> nodeStore;
        std::vector<VUMOOCR_LOGICAL_NODE*> nodes;
        // The string to grow is itself part of the tree, in a data node of type 1. The cases that
        // do grow show that it is not taken for an obstacle to itself, unlike another data string
        // that overlaps it.
        nodeStore.push_back(VUMOOCR_LOGICAL_NODE{});
        nodeStore.back().nodeType = 1;
        lists.push_back({&self});
        nodeStore.back().strings = lists.back().data();
        nodeStore.back().stringCount = 1;
        nodes.push_back(&nodeStore.back());
        // Each further string gets a node of its own, since the type belongs to the node: 1 for a
        // data string, 0 for an item string. Both kinds stop the growth.
        for (const auto& [type, a] : c.strings) {
            strings.push_back(VUMOOCR_LOGICAL_STRING{});
            strings.back().area = a;
            nodeStore.push_back(VUMOOCR_LOGICAL_NODE{});
            nodeStore.back().nodeType = uint32_t(type);
            lists.push_back({&strings.back()});
            nodeStore.back().strings = lists.back().data();
            nodeStore.back().stringCount = 1;
            nodes.push_back(&nodeStore.back());
        }
        VUMOOCR_LOGICAL_TREE tree{};
        tree.nodes = nodes.data();
        tree.nodeCount = int32_t(nodes.size());
        VUMOOCR_AREA out{};
        ASSERT_EQ(vda_SetArea(&self, page.get(), &tree, &out, 2.0f), 0) << c.name;
        EXPECT_EQ(out.left, c.grown.left) << c.name;
        EXPECT_EQ(out.top, c.grown.top) << c.name;
        EXPECT_EQ(out.right, c.grown.right) << c.name;
        EXPECT_EQ(out.bottom, c.grown.bottom) << c.name;
        // The grown area is returned through out, and the string's own area must not change.
        EXPECT_EQ(self.area.right, own.right) << c.name;
    }
}

} // namespace
