// The formal paper sizes of a carrier-sheet side: the table, where each size lies on the content,
// which sizes hold it, and the size chosen for the page.
#include "UnitePaper.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace qvfw::crop;

namespace {

constexpr int kDpi = 200;

// Truncates instead of rounding: Px(210) is 1653, from 1653.5. The exact-pixel expectations below
// hold only if the placement code truncates in the same way.
int Px(double mm) {
    return int(mm * kDpi / 25.4);
}

// Pairs init with free, so a record is released even when an ASSERT leaves the test early. Do not
// copy a Control: both copies would free the same record. The constructor uses EXPECT because
// gtest's ASSERT macros return from the function, which a constructor does not allow.
struct Control {
    kelvaunite_ImageControlInf c{};
    explicit Control(int32_t kind, int32_t pos = kBaseLeft) {
        EXPECT_EQ(init_kelvaunite_ImageControlInf(&c, kind), 0);
        c.basePointPos = pos;
    }
    ~Control() { free_kelvaunite_ImageControlInf(&c); }
};

// Boxes (x1, y1, x2, y2) as a label result.
struct Labels {
    // Element 0 is a placeholder: the boxes start at index 1 and data.count leaves the placeholder
    // out, so two boxes give three rects and a count of 2.
    std::vector<KRECT> rects{KRECT{}};
    LBL_DATA data{};
    Labels(std::initializer_list<std::array<int, 4>> boxes) {
        for (const auto& b : boxes)
            rects.push_back(
                KRECT{uint16_t(b[0]), uint16_t(b[1]), uint16_t(b[2]), uint16_t(b[3]), 0, 0, 0, 0});
        // Taken only after the last push_back, since a growing vector moves its buffer. The
        // pointer is valid only while this object lives, and a copy would still point into the
        // original.
        data.rects = rects.data();
        data.count = int64_t(rects.size()) - 1;
    }
};

// The custom sizes are read while the table is built, so GetLocalPaperSizeParam has to run before
// the constructor.
struct Table {
    kelvaunite_FormalPaperInf t[kFormalPaperCount];
    explicit Table(int32_t selection) { createFormalPaperInf(t, selection); }
};

} // namespace

TEST(UnitePaper, TheTableKeepsItsKindsForTheAutomaticChoiceAndMarksAFixedOne) {
    kelvaunite_PaperSizeParam p{};
    p.custom[2] = {50, 60};
    // Despite its name this call stores the parameters for later calls. custom[2] then turns up as
    // entry 22 of the table.
    GetLocalPaperSizeParam(p);
    Table autoTable(kPaperAuto);
    EXPECT_EQ(autoTable.t[2].kind, 2);
    EXPECT_EQ(autoTable.t[3].kind, 3);
    EXPECT_EQ(autoTable.t[8].kind, 3);
    EXPECT_EQ(autoTable.t[9].kind, 0);
    EXPECT_DOUBLE_EQ(autoTable.t[7].height, 279.4);
    EXPECT_DOUBLE_EQ(autoTable.t[22].width, 50);
    EXPECT_DOUBLE_EQ(autoTable.t[22].height, 60);
    EXPECT_EQ(autoTable.t[22].number, 22);

    // With a fixed selection the kinds of the automatic table disappear: the chosen entry gets
    // kind 1 and the others 0.
    Table fixed(7);
    for (int i = 0; i < kFormalPaperCount; ++i)
        EXPECT_EQ(fixed.t[i].kind, i == 7 ? 1 : 0) << i;
    // The stored parameters outlive the test, so they are reset to keep the custom size out of the
    // tests that follow.
    GetLocalPaperSizeParam({});
}

TEST(UnitePaper, EachSizeIsPlacedAtTheSideOfTheMark) {
    Table t(kPaperAuto);
    // 1732 x 2362 pixels, a little larger than A4 (1653 x 2338), so left and right placement give
    // different columns.
    const UniteContent content{Px(220), Px(300), kDpi, kDpi};
    Control left(kProcUnite, kBaseLeft), right(kProcUnite, kBaseRight), none(kProcUnite, 0);
    ASSERT_EQ(calc4CoorsFormalPaper(&left.c, t.t, content), 0);
    ASSERT_EQ(calc4CoorsFormalPaper(&right.c, t.t, content), 0);
    const int pw = Px(210), ph = Px(297);
    const kelvaunite_Image4Coor& l = left.c.cornerCoors[2];
    EXPECT_EQ(l.upperLeft.x, 0);
    EXPECT_EQ(l.upperRight.x, pw - 1);
    EXPECT_EQ(l.lowerRight.y, ph - 1);
    const kelvaunite_Image4Coor& r = right.c.cornerCoors[2];
    // Corners are inclusive pixels: the right-aligned A4 runs from column 1732 - 1653 = 79 to
    // 1731.
    EXPECT_EQ(r.upperLeft.x, content.width - pw);
    EXPECT_EQ(r.lowerRight.x, content.width - 1);
    EXPECT_EQ(r.lowerLeft.y, ph - 1);
    // Without a side for the mark the call is refused and the corners keep their initial zeros.
    EXPECT_EQ(calc4CoorsFormalPaper(&none.c, t.t, content), kUniteMarkNotFound);
    EXPECT_EQ(none.c.cornerCoors[2].lowerRight.x, 0);
}

TEST(UnitePaper, AUniteSideHoldsContentWithinTheMarginsOfTheFarAndLowerEdges) {
    Table t(kPaperAuto);
    const UniteContent content{Px(300), Px(450), kDpi, kDpi};
    // Inclusive far edges, 1164 and 1652. With the margins of 23 and 55 pixels, the last accepted
    // column is 1187 and the last accepted row 1707; one pixel more must fail. On a right side the
    // near edge is 2362 - 1165 = 1197, so column 1174 passes and 1173 does not.
    const int a5w = Px(148) - 1, a5h = Px(210) - 1; // far edges of entry 1 on a left-aligned side
    struct Case {
        const char* what;
        int32_t pos;
        std::array<int, 4> box;
        bool in;
    } cases[] = {
        {"inside", kBaseLeft, {10, 10, 100, 100}, true},
        {"3 mm beyond the far edge and 7 mm below", kBaseLeft, {10, 10, a5w + Px(3), a5h + Px(7)}, true},
        {"beyond the far edge", kBaseLeft, {10, 10, a5w + Px(3) + 1, 100}, false},
        {"beyond the lower edge", kBaseLeft, {10, 10, 100, a5h + Px(7) + 1}, false},
        {"3 mm beyond the near edge of a right side",
         kBaseRight,
         {content.width - Px(148) - Px(3), 10, content.width - 1, 100},
         true},
        {"beyond the right side's edge",
         kBaseRight,
         {content.width - Px(148) - Px(3) - 1, 10, content.width - 1, 100},
         false},
    };
    for (const Case& c : cases) {
        Control side(kProcUnite, c.pos);
        // The containment check compares the labels with these corners, so they have to be placed
        // first.
        ASSERT_EQ(calc4CoorsFormalPaper(&side.c, t.t, content), 0);
        // A noise speck far outside every size is ignored.
        Labels labels{c.box, {content.width - 3, content.height - 3, content.width - 2, content.height - 2}};
        // If the speck counted, even A3 would fail: it ends at row 3541, while A3 with its margin
        // ends at 3306 + 55 = 3361.
        ASSERT_EQ(calcPaperSizeContentsPutin(&side.c, labels.data, kDpi, kDpi), 0);
        EXPECT_EQ(side.c.contentPutinPaper[1], c.in ? 1 : 0) << c.what;
        EXPECT_EQ(side.c.contentPutinPaper[3], 1) << c.what; // A3 holds all of them
        EXPECT_EQ(side.c.hasContent, 1) << c.what;
    }
    // Content above a size's top never fits it; a side with noise only has no content.
    Control low(kProcUnite);
    ASSERT_EQ(calc4CoorsFormalPaper(&low.c, t.t, content), 0);
    // Moves every size down by hand so that a box starting at row 19 lies one pixel above the top.
    // Unlike the far and lower edges, the top has no margin.
    for (int i = 0; i < kFormalPaperCount; ++i)
        low.c.cornerCoors[i].upperLeft.y = low.c.cornerCoors[i].upperRight.y = 20;
    Labels above{{10, 19, 100, 100}};
    calcPaperSizeContentsPutin(&low.c, above.data, kDpi, kDpi);
    EXPECT_EQ(low.c.contentPutinPaper[3], 0);
    Control specks(kProcUnite);
    ASSERT_EQ(calc4CoorsFormalPaper(&specks.c, t.t, content), 0);
    Labels noise{{10, 10, 11, 11}};
    calcPaperSizeContentsPutin(&specks.c, noise.data, kDpi, kDpi);
    EXPECT_EQ(specks.c.hasContent, 0);
    EXPECT_EQ(specks.c.contentPutinPaper[3], 0);
}

TEST(UnitePaper, ASimplexContentBoxOfExactlyAPaperSizeIsHeldByIt) {
    Table t(kPaperAuto);
    const UniteContent content{Px(220), Px(300), kDpi, kDpi};
    Control side(kProcSimplex);
    const int w = Px(148), h = Px(210);
    // The first label starts at row 157 + 15 = 172 and the box at 157, so columns 5 to 1169 and
    // rows 157 to 1809 measure exactly 1165 x 1653, the pixels of A5. The tiny second label has to
    // be ignored, or it would pull the box to the origin.
    const int top = Px(20);
    // The box starts 2 mm above the highest label.
    Labels labels{{5, top + Px(2), 5 + w - 1, top + h - 1}, {0, 0, 1, 1}};
    ASSERT_EQ(calcContentSize(&side.c, labels.data, t.t, content), 0);
    // For a simplex side, entry 0 holds the box of the content, not the position of paper size 0.
    const kelvaunite_Image4Coor& box = side.c.cornerCoors[0];
    EXPECT_EQ(box.upperLeft.x, 5);
    EXPECT_EQ(box.upperLeft.y, top);
    EXPECT_EQ(box.lowerRight.x, 5 + w - 1);
    EXPECT_EQ(box.lowerRight.y, top + h - 1);
    EXPECT_EQ(side.c.contentPutinPaper[1], 1); // A5
    EXPECT_EQ(side.c.contentPutinPaper[0], 0); // A6
    EXPECT_EQ(side.c.contentPutinPaper[2], 1); // A4
}

// A size qualifies only if each side with content holds it: {1, 2} and {2} give 2, and a side
// without content has no say. On unite sides entry 6 wins over 3 and 8; without it the language
// decides, 8 for English (1033) and 3 otherwise. The same two are the fallback when nothing is
// held, whereas a simplex page then gets no number.
TEST(UnitePaper, TheFittestSizeFollowsTheSidesKindsFlagsAndLanguage) {
    Table t(kPaperAuto);
    struct Case {
        const char* what;
        int32_t frontKind, backKind;
        std::vector<int> frontFlags, backFlags;
        bool frontContent, backContent;
        int32_t selection, sizeProperty;
        uint16_t lang;
        int32_t code, number;
    } cases[] = {
        {"no front", 0, 2, {}, {}, true, true, 99, 0, 0, kUniteNotServed, -99},
        {"unite front with a simplex back", 2, 1, {}, {}, true, true, 99, 0, 0, kUniteNotServed, -99},
        {"fixed choice", 2, 2, {}, {}, true, true, 5, 0, 0, 0, 5},
        {"simplex: smallest held", 1, 3, {1, 2}, {}, true, false, 99, 0, 0, 0, 1},
        {"simplex both sides", 1, 1, {1, 2}, {2}, true, true, 99, 0, 0, 0, 2},
        {"simplex A6 stays A6", 1, 3, {0, 1}, {}, true, false, 99, 1, 0, 0, 0},
        {"simplex A6 becomes postcard", 1, 3, {0, 1}, {}, true, false, 99, 2, 0, 0, 11},
        {"simplex none held writes nothing", 1, 3, {}, {}, true, false, 99, 0, 0, 0, -99},
        {"unite: A3 and ledger both held, English",
         2,
         2,
         {3, 6, 8},
         {3, 6, 8},
         true,
         true,
         99,
         0,
         1033,
         0,
         6},
        {"unite: B4 held by one side only", 2, 2, {3, 6, 8}, {3, 8}, true, true, 99, 0, 1033, 0, 8},
        {"unite: B4 held by one side only, other language",
         2,
         2,
         {3, 6, 8},
         {3, 8},
         true,
         true,
         99,
         0,
         0,
         0,
         3},
        {"unite: only the front has content", 2, 2, {6}, {}, true, false, 99, 0, 0, 0, 6},
        {"unite: nothing held, English", 2, 2, {}, {}, true, true, 99, 0, 1033, 0, 8},
        {"unite: nothing held", 2, 2, {}, {}, true, true, 99, 0, 0, 0, 3},
        {"unsupported pair", 1, 2, {}, {}, true, true, 99, 0, 0, kUniteNotServed, -99},
    };
    for (const Case& c : cases) {
        Control front(c.frontKind), back(c.backKind);
        // The flags are set directly, without labels or corners, so that a case depends on the
        // choice alone.
        for (int i : c.frontFlags)
            front.c.contentPutinPaper[i] = 1;
        for (int i : c.backFlags)
            back.c.contentPutinPaper[i] = 1;
        front.c.hasContent = c.frontContent;
        back.c.hasContent = c.backContent;
        kelvaunite_PaperSizeParam p{};
        p.sizeProperty = c.sizeProperty;
        // sizeProperty reaches the choice through the stored parameters, not as an argument, so it
        // is set again for each case.
        GetLocalPaperSizeParam(p);
        // A value that is no table entry: finding it unchanged proves that the call wrote nothing.
        int32_t number = -99;
        EXPECT_EQ(calcFittestPaperSize(&number, front.c, back.c, t.t, c.selection, c.lang), c.code) << c.what;
        EXPECT_EQ(number, c.number) << c.what;
    }
    GetLocalPaperSizeParam({});
}

TEST(UnitePaper, TheShadowLiesOnTheSideTheUniteModeGives) {
    int32_t out = 0;
    // Each row is mode, side, expected position. Mode 2 gives 1 for both sides, mode 1 returns the
    // side itself, and modes 0 and 3 give 2 for side 1.
    const int cases[][3] = {{2, 1, 1}, {2, 2, 1}, {1, 1, 1}, {1, 2, 2}, {0, 1, 2}, {3, 1, 2}};
    for (const auto& c : cases) {
        ASSERT_EQ(getShadowPos(c[0], c[1], &out), 0);
        EXPECT_EQ(out, c[2]) << c[0] << "/" << c[1];
    }
    EXPECT_EQ(getShadowPos(1, 1, nullptr), kUniteNotServed);
}
