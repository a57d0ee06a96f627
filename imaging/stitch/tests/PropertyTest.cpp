/*
 * Covers the engine's settings, its debug output, page registration and the rescaling of paper
 * edges. Settings arrive as text through SetProperty and are read back as typed fields; they then
 * steer later calls, such as the margin that RegisterImage turns into edge lists. TrimPaperArea
 * cuts by the edges stored for a page index, so registration has to come first.
 */
#include "Engine.h"

#include <qv/Paths.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace sheetjoin;

namespace {

// Starts from the defaults, then shows that leading blanks and a sign are accepted, that text
// after the number is ignored, and that a value with no number becomes 0.
TEST(Properties, ValuesAreParsedFromTheirLeadingNumber) {
    SHEETJOIN engine;
    EXPECT_EQ(engine.CHECK_MERGE_PAIR, 15);
    EXPECT_EQ(engine.CROP_CHECK_FRONTPOS, 0);
    EXPECT_DOUBLE_EQ(engine.THRESHOLD_PAIRING_DCT_MATCHING_SCORE, -0.25);
    EXPECT_EQ(engine.HEIGHT_SMALL_IMAGE, 2048);
    struct Case {
        const char* key;
        const char* value;
        double expected;
    };
    for (const Case& c :
         {Case{"DCT_SIZE", "12abc", 12}, Case{"MERGE_LEVEL", " 3", 3}, Case{"MERGE_LEVEL", "-2", -2},
          Case{"GAP_LENGTH_TO_IGNORE", "x", 0}, Case{"GAP_LENGTH_TO_IGNORE", "1.5mm", 1.5}}) {
        engine.SetProperty(c.key, c.value);
        // Reads back the field the case has just set. Any key other than the first two falls
        // through to GAP_LENGTH_TO_IGNORE, so a case with a new key needs its own branch.
        const double stored = std::string(c.key) == "DCT_SIZE"      ? engine.DCT_SIZE
                              : std::string(c.key) == "MERGE_LEVEL" ? engine.MERGE_LEVEL
                                                                    : engine.GAP_LENGTH_TO_IGNORE;
        EXPECT_DOUBLE_EQ(stored, c.expected) << c.key << "=" << c.value;
    }
    // This spelling is not a known key: it is ignored without an error and the default of 15
    // stays.
    engine.SetProperty("CHECK_MARGE_PAIR", "1");
    EXPECT_EQ(engine.CHECK_MERGE_PAIR, 15);
    engine.SetProperty("CHECK_MERGE_PAIR", "5");
    EXPECT_EQ(engine.CHECK_MERGE_PAIR, 5);
    engine.SetProperty("DEBUG_FILE_PREFIX", "A3Log");
    EXPECT_EQ(engine.DEBUG_FILE_PREFIX, "A3Log");
}

TEST(Properties, TextEntriesAndImageDumpsShareOneCounter) {
    SHEETJOIN engine;
    engine.SetProperty("DEBUG_FLAG", "2");
    engine.SetProperty("DEBUG_FILE_PREFIX", "A3Log");
    engine.LogText("one");
    engine.LogText("two");
    engine.LogText("three", "named");
    engine.LogImage(FYBMP8(5, 2), "seam");
    const std::string logs = qv::paths::logsDir();
    // The two unnamed texts take numbers 0 and 1, the named text 2 and the image 3. Images pad the
    // number to two digits and named texts do not; unnamed texts go to the common file, under a
    // header of five digits.
    EXPECT_TRUE(std::ifstream(logs + "/A3Log_03_seam.bmp").good());
    EXPECT_TRUE(std::ifstream(logs + "/A3Log_2_named.txt").good());
    std::ifstream common(logs + "/A3Log_dt.txt");
    std::string first;
    std::getline(common, first);
    EXPECT_EQ(first, "----- 00000 -----");

    // Bit 16 alone changes edge detection and writes nothing.
    SHEETJOIN quiet;
    quiet.SetProperty("DEBUG_FLAG", "16");
    quiet.SetProperty("DEBUG_FILE_PREFIX", "Quiet");
    quiet.LogText("x");
    quiet.LogImage(FYBMP8(5, 2));
    EXPECT_FALSE(std::ifstream(logs + "/Quiet_dt.txt").good());
    EXPECT_FALSE(std::ifstream(logs + "/Quiet_00.bmp").good());
}

TEST(Pages, RegistrationMeasuresThePageAndItsFixedMargins) {
    SHEETJOIN engine;
    engine.SetProperty("DELTA_WIDTH_MARGINE_TO_IGNORE_EDGE_WHEN_NO_EDGE_DETECTION", "10");
    FYBMP24 page(2480, 4);
    int id = -5;
    engine.RegisterImage(&id, &page, 300, false);
    ASSERT_EQ(id, 0);
    const auto& record = engine.Pages()[0];
    EXPECT_EQ(record.depth, 24);
    EXPECT_NEAR(record.widthMm, 2480 * 25.4 / 300, 1e-9);
    EXPECT_EQ(record.paperEdge.vEdgeLeft, std::vector<int32_t>(4, 10));
    // One entry per row, counted inward from the last column: 2480 - 1 - 10 = 2469.
    EXPECT_EQ(record.paperEdge.vEdgeRight, std::vector<int32_t>(4, 2469));

    // The paper area between the median edges is cut out.
    FYBMP24 cut;
    engine.TrimPaperArea(&cut, page, 0);
    // Both edge columns belong to the paper: 2469 - 10 + 1 = 2460.
    EXPECT_EQ(cut.width, 2460);
    engine.DeleteRegisteredImage(0);
    // Deleting marks the record with id -1 but keeps its place in the list, so the index remains
    // readable.
    EXPECT_EQ(engine.Pages()[0].idImage, -1);
    FYBMP24 untouched;
    engine.TrimPaperArea(&untouched, page, 0);
    // For a deleted page the output image is left as it was, here without pixels.
    EXPECT_EQ(untouched.pixels, nullptr);
}

TEST(Pages, EdgeListsAreRescaledToTheReducedImage) {
    // 3508 rows with the edge on the last column of a page 2480 wide; it must land on the last
    // column, 1447, of the image reduced to 1448.
    std::vector<int32_t> edge(3508, 2479), out;
    PAPEREDGEINFO::ContractForLREdge(&out, 1448, 2048, edge, 2480);
    ASSERT_EQ(out.size(), 2048u);
    EXPECT_EQ(out.front(), 1447);
    EXPECT_EQ(out.back(), 1447);
    // Rows without a source row take the mean of their neighbours; the row below is read unfilled.
    PAPEREDGEINFO::ContractForLREdge(&out, 11, 5, {10, 10}, 11);
    // The two source rows land on rows 0 and 4. Going down, row 1 is (10 + 0) / 2 = 5, row 2 is (5
    // + 0) / 2 = 2 and row 3 is (2 + 10) / 2 = 6, so the result depends on the filling order.
    EXPECT_EQ(out, (std::vector<int32_t>{10, 5, 2, 6, 10}));
    // A single source row does not divide by zero.
    PAPEREDGEINFO::ContractForLREdge(&out, 10, 3, {4}, 1);
    EXPECT_EQ(out.size(), 3u);
}

} // namespace
