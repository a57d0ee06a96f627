// The cell-grid path of the table frames, with a scripted table module whose grid is empty: the grid
// conversion it hands its result to builds no table then.
#include "ScriptedTableModule.h"
#include "TableAreaPage.h"

#include <gtest/gtest.h>

namespace {

TEST(TableFramesGrid, GridPathCallsTheGridVariantAndFreesTheGrid) {
    scripted::Bound module;
    scripted::gScript.tables = {{{{64, 64, 74, 70}}}};
    AreaPage page(24);
    int32_t count = -1;
    EXPECT_EQ(page.run({0, 0, 31, 15}, &count, 1), 0u);
    EXPECT_EQ(scripted::gCall.gridCalls, 1);
    EXPECT_EQ(scripted::gCall.mode, 1);
    EXPECT_EQ(scripted::gCall.freeGridCalls, 1);
    EXPECT_EQ(page.page.domainCount, 0u); // an empty grid holds no table
}

} // namespace
