// The cell-grid path of the table frames, with a scripted table module. The grid conversion it hands
// its result to belongs to the page's table calls; until those are linked it builds no table.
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
    EXPECT_EQ(page.page.domainCount, 0u); // the grid conversion builds the domains
}

} // namespace
