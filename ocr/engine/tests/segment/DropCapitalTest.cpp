// On the separation without table detection a large area that reads as one big printed character
// (a drop capital) stays in the text.
#include "SegmentTestUtil.h"

#include "../LinesTestUtil.h"
#include "glyphread/Label.h"
#include "modules/LinkedModules.h"
#include "qv/pagegen/LayoutElements.h"
#include "qv/pagegen/PageGen.h"
#include "regions/ryouiki/Separation.h"

#include <string>

using namespace segment_test;
using namespace qv::pagegen;

namespace {

struct DropCapital : ::testing::Test {
    void SetUp() override {
        attach();
        if (!linestest::FullSet::ready)
            GTEST_SKIP() << "the full dictionary set (GLYPHREAD_FULL_DIC) is not there";
    }
};

// Entry 1 of the separation of the page's components, and whether component `big` kept its rectangle.
struct Separated {
    // -1 cannot be a count, so a separation that did not get as far as filling this in matches
    // neither expectation.
    int undecided = -1;
    bool kept = false;
};

// Labels the page, runs one of the two separations on a copy of the component rectangles and
// reports what became of the widest one. The page must hold at least one component, because
// rects[big] is read without a check.
Separated separate(const std::vector<uint8_t>& bits, int rowBytes, int height, int dpi, bool noTable) {
    LB* labels = nullptr;
    uint16_t count = 0;
    int bandCount = 0;
    int* bands = nullptr;
    Separated s;
    EXPECT_EQ(GetLabelData(&labels, &count, bits.data(), rowBytes * 8, height, rowBytes, &bandCount, &bands,
                           nullptr),
              0);
    // The separation works on this copy and clears the rectangles it takes out, which is what kept
    // looks at.
    std::vector<LB> rects(labels, labels + count);
    size_t big = 0;
    // The widest component is chosen before the separation, as a cleared rectangle would no longer
    // show its width.
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].xe - rects[i].xs > rects[big].xe - rects[big].xs) big = i;
    KeisenList keisen{};
    AreaSet areas{};
    int frequent = 0;
    glyphread::modules::bindLinkedModules();
    const int rc = noTable
                       ? TextFabFigSepNoTable(labels, count, rects.data(), count, bits.data(), rowBytes * 8,
                                              &keisen, &areas, height, dpi, &frequent, 0, 40)
                       : TextFabFigSep(labels, count, rects.data(), count, bits.data(), rowBytes * 8, &keisen,
                                       &areas, height, dpi, &frequent);
    // A plain expectation lets the function go on to release its arrays after a failure.
    EXPECT_EQ(rc, 0);
    // Both values are read before the area entries are freed below.
    s.undecided = areas.entry[AREA_UNDECIDED].count;
    s.kept = rects[big].xe != 0;
    GR_FREE(keisen.lines);
    for (AreaEntry& e : areas.entry)
        GR_FREE(e.areas);
    GR_FREE(labels);
    GR_FREE(bands);
    return s;
}

// The separation with table detection has no character test: there the same letter is a large area.
TEST_F(DropCapital, StaysInTheTextWithoutTableDetection) {
    // Each letter is one connected shape, so it gives a single large component. At 100 points and
    // 300 dpi the type size is about 417 pixels.
    for (const char* letter : {"H", "E"}) {
        PageLayout l;
        l.dpi = 300;
        l.widthPx = 1792;
        l.heightPx = 1800;
        l.lineSpacing = 1.2;
        l.marginInch = 0.2;
        l.fontPt = 100;
        l.givenLines = {letter};
        std::string error;
        auto page = render(l, &error);
        ASSERT_TRUE(page) << error;
        int rowBytes = 0;
        const std::vector<uint8_t> bits = page->bits(&rowBytes);
        const Separated noTable = separate(bits, rowBytes, page->height, 300, true);
        EXPECT_EQ(noTable.undecided, 0) << letter;
        EXPECT_TRUE(noTable.kept) << letter;
        const Separated withTables = separate(bits, rowBytes, page->height, 300, false);
        // The same letter now counts as one undecided area, and its rectangle is cleared from the
        // components.
        EXPECT_EQ(withTables.undecided, 1) << letter;
        EXPECT_FALSE(withTables.kept) << letter;
    }
}

} // namespace
