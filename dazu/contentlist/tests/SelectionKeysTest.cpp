// Arrow keys, type-select, Shift+arrow ranges and the Return, space-bar and Tab hand-offs as tables
// over a layout of day sections, checked on the selection, the cursor and range, the scrolls asked
// for, the count notices and what the keys handed on.
#include "SelectionEngineSupport.h"

#include <gtest/gtest.h>

namespace qv::dazu {
namespace {

using namespace selectiontest;
using Kind = Harness::Kind;
using Flats = std::vector<qint64>;

// The table pairs a Qt key and its text with what QVHKeyInput::from must make of them. The arrow
// events carry no text, so their characters have to come from the key code: Key_Up becomes U+F700
// and Key_Right U+F703.
TEST(SelectionKeys, KeyEventsCarryThePlatformCharactersOfFunctionKeys) {
    // The application owns the keyboard device key events name.
    qv::testing::testApp("qvdazucontentlist_selection_engine_tests");
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        // ignoringModifiers drops the effect of Meta but keeps that of Shift: Meta+B gives U+0002
        // with "b" beside it, Shift+B gives "B" in both. Keypad Enter arrives with the same text
        // as Return, "\r", and must still come out as U+0003, which keeps the two keys apart.
        QString characters, ignoringModifiers;
    };
    const Case cases[] = {
        {Qt::Key_Up, {}, {}, QString(QChar(0xF700)), QString(QChar(0xF700))},
        {Qt::Key_Down, Qt::ShiftModifier, {}, QString(QChar(0xF701)), QString(QChar(0xF701))},
        {Qt::Key_Left, {}, {}, QString(QChar(0xF702)), QString(QChar(0xF702))},
        {Qt::Key_Right, {}, {}, QString(QChar(0xF703)), QString(QChar(0xF703))},
        {Qt::Key_Return, {}, "\r", "\r", "\r"},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", QString(QChar(0x03)), QString(QChar(0x03))},
        {Qt::Key_B, Qt::ShiftModifier, "B", "B", "B"},
        {Qt::Key_B, Qt::MetaModifier, QString(QChar(0x02)), QString(QChar(0x02)), "b"},
        {Qt::Key_Space, Qt::AltModifier, " ", " ", " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QKeyEvent event(QEvent::KeyPress, c.key, c.mods, c.text);
        const QVHKeyInput in = QVHKeyInput::from(event);
        EXPECT_EQ(in.characters, c.characters);
        EXPECT_EQ(in.charactersIgnoringModifiers, c.ignoringModifiers);
        EXPECT_EQ(in.modifiers, c.mods);
    }
}

// Without a selection there is no tile to start from, so Left and Up give the last item, flat 6,
// and Right and Down the first, flat 0. The Shift, Ctrl and Meta rows end in the same places as
// the plain ones.
TEST(SelectionKeys, TheGridWithNothingSelectedTakesTheLastOrFirstWhateverTheModifiers) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        qint64 selected;
    };
    const Case cases[] = {
        {Qt::Key_Left, {}, 6},
        {Qt::Key_Right, {}, 0},
        {Qt::Key_Up, Qt::ShiftModifier, 6},
        {Qt::Key_Down, Qt::ControlModifier, 0},
        {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, 6},
        {Qt::Key_Right, Qt::MetaModifier, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Harness h(Kind::thumbnail, sections({4, 3}));
        h.key(c.key, c.mods);
        EXPECT_EQ(h.flats(), Flats{c.selected});
        // The grid asks for no scroll here, unlike the summary, which scrolls to the item it picks
        // when nothing was selected.
        EXPECT_TRUE(h.scrolls.empty());
        EXPECT_EQ(h.notices, 1);
        // Item ids are "c" followed by the flat index, so flat 6 is saved as "c6".
        EXPECT_EQ(h.savedSelection(), QStringList{QStringLiteral("c%1").arg(c.selected)});
    }
}

TEST(SelectionKeys, UpAndDownInTheSummary) {
    struct Case {
        const char* name;
        Flats before;
        int key;
        Qt::KeyboardModifiers mods;
        Flats after;
        // Mode and flat index of the scrolls asked for, in order. In this table Up asks with mode
        // 1 and Down with mode 2, also when nothing was selected before.
        std::vector<std::pair<int, qint64>> scrolls;
        // Not tied to a change of the selection: Up on 0 alone keeps it and still gives one
        // notice, while Ctrl+Up with nothing selected takes 6 and gives none.
        int notices;
    };
    const Case cases[] = {
        {"one at the top, Up: kept, no scroll, a notice", {0}, Qt::Key_Up, {}, {0}, {}, 1},
        {"one at the end, Down", {6}, Qt::Key_Down, {}, {6}, {}, 1},
        {"one, Down across the section boundary", {3}, Qt::Key_Down, {}, {4}, {{2, 4}}, 1},
        {"one, Up with Alt", {4}, Qt::Key_Up, Qt::AltModifier, {3}, {{1, 3}}, 1},
        {"0 and 5, Up: nothing, no notice", {0, 5}, Qt::Key_Up, {}, {0, 5}, {}, 0},
        {"0 and 5, Down: the one after the last", {0, 5}, Qt::Key_Down, {}, {6}, {{2, 6}}, 1},
        {"nothing, Up: the last", {}, Qt::Key_Up, {}, {6}, {{1, 6}}, 1},
        {"nothing, Down: the first", {}, Qt::Key_Down, Qt::MetaModifier, {0}, {{2, 0}}, 1},
        {"nothing, Ctrl+Up: the last without a notice",
         {},
         Qt::Key_Up,
         Qt::ControlModifier,
         {6},
         {{1, 6}},
         0},
        {"Ctrl+Down at the end keeps several",
         {2, 6},
         Qt::Key_Down,
         Qt::ControlModifier,
         {2, 6},
         {{2, 6}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(Kind::summary, sections({4, 3}));
        // The paths go straight into the selection, so the key under test starts without an
        // earlier press that could have moved the cursor or built a range.
        h.selected.clear();
        for (qint64 f : c.before)
            h.selected << h.at(f);
        h.key(c.key, c.mods);
        EXPECT_EQ(h.flats(), c.after);
        std::vector<std::pair<int, qint64>> scrolls;
        // Turns a path back into a flat index: item 2 of section 1 is 1 * 4 + 2 = 6. The 4 is the
        // size of the first section, so the formula holds for the two sections used here and would
        // be wrong for a third, which starts at 7.
        for (const auto& [mode, p] : h.scrolls)
            scrolls.emplace_back(mode, p.section * 4 + p.item);
        EXPECT_EQ(scrolls, c.scrolls);
        EXPECT_EQ(h.notices, c.notices);
        // The saved ids are compared just in rows that expect a notice; the others make no
        // statement about what is stored.
        if (c.notices) {
            EXPECT_EQ(h.savedSelection(), h.idsOf(c.after));
        }
    }
}

// Two Shift+Down presses extend 2 across the section boundary to 2, 3, 4 and leave the cursor at
// 4. Ctrl+Down goes on from that cursor and gives up the range, so 5 alone remains.
TEST(SelectionKeys, CtrlDownAfterARangeMovesTheCursorOnAsTheOnlySelection) {
    Harness h(Kind::summary, sections({4, 3, 3}));
    h.selectFlats({2});
    h.key(Qt::Key_Down, Qt::ShiftModifier);
    h.key(Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(h.flats(), (Flats{2, 3, 4}));
    ASSERT_EQ(h.records._keyDownIndexPath, h.at(4));
    h.key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(h.flats(), Flats{5});
    EXPECT_EQ(h.records._keyDownIndexPath, h.at(5));
    // Range and flat anchor have to move along with the cursor. Left at their old values, they
    // could make the next Shift+arrow or Shift-click work from a selection that is gone.
    EXPECT_EQ(h.records._arrKeyDownIndexPaths, QList<QVHIndexPath>{h.at(5)});
    EXPECT_EQ(h.records._noKeyDownLastSelIndex, 5);
}

// A press that extends the range passes over items already selected and takes the next free one; a
// press back against it gives up the item at the cursor. In the first row Up goes from 5 past 4
// and 3 to 2, and Down then drops 2 and puts the cursor on 3.
TEST(SelectionKeys, ShiftArrowRangesGrowShrinkAndBridgeBlocks) {
    struct Press {
        int key;
        Flats selected;
        qint64 cursor;
    };
    struct Case {
        const char* name;
        int total;
        Flats before;
        std::optional<qint64> cursor;
        // Runs after the selection and the cursor are in place; an empty function means no further
        // state. The last row uses it to leave a range of item 3 alone under a full selection.
        std::function<void(Harness&)> setup;
        std::vector<Press> presses;
    };
    // Second row: nothing lies above 0, so the first Up can just record 0-5 as the range and
    // leaves the cursor at 5; the second gives 5 back and moves to 4. Third row: once 2 and 3 have
    // closed the gap, 4 and 5 are already selected, so the next Down jumps from 3 to 6.
    const Case cases[] = {
        {"3-5, cursor 5: up takes 4 and 3 in and selects 2; down gives it back",
         10,
         {3, 4, 5},
         5,
         {},
         {{Qt::Key_Up, {2, 3, 4, 5}, 2}, {Qt::Key_Down, {3, 4, 5}, 3}}},
        {"0-5, cursor 5: the first up only fills the range, the second deselects 5",
         10,
         {0, 1, 2, 3, 4, 5},
         5,
         {},
         {{Qt::Key_Up, {0, 1, 2, 3, 4, 5}, 5}, {Qt::Key_Up, {0, 1, 2, 3, 4}, 4}}},
        {"two blocks, cursor 1: down selects 2, 3, then 6",
         10,
         {0, 1, 4, 5},
         1,
         {},
         {{Qt::Key_Down, {0, 1, 2, 4, 5}, 2},
          {Qt::Key_Down, {0, 1, 2, 3, 4, 5}, 3},
          {Qt::Key_Down, {0, 1, 2, 3, 4, 5, 6}, 6}}},
        {"all selected by Select All with a smaller range: up deselects the last",
         10,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         3,
         [](Harness& h) { h.records._arrKeyDownIndexPaths = {h.at(3)}; },
         {{Qt::Key_Up, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A total of 10 leaves 3 items for the third section, flats 7-9. The total must not be
        // below 7.
        Harness h(Kind::summary, sections({4, 3, c.total - 7}));
        h.selected.clear();
        for (qint64 f : c.before)
            h.selected << h.at(f);
        if (c.cursor) h.records._keyDownIndexPath = h.at(*c.cursor);
        if (c.setup) c.setup(h);
        // The presses of a row run on one harness, so a later one starts from the cursor and range
        // the earlier one left.
        for (const Press& p : c.presses) {
            h.key(p.key, Qt::ShiftModifier);
            EXPECT_EQ(h.flats(), p.selected);
            EXPECT_EQ(h.records._keyDownIndexPath, h.at(p.cursor));
        }
    }
}

TEST(SelectionKeys, ShiftArrowEdgesScrollAndNoticeAsTheRulesSay) {
    // 0-5, cursor 5: the first Shift+Up changes nothing, scrolls nothing, notices nothing.
    {
        Harness h(Kind::summary, sections({4, 3, 3}));
        h.selectFlats({0, 1, 2, 3, 4, 5});
        h.records._keyDownIndexPath = h.at(5);
        h.key(Qt::Key_Up, Qt::ShiftModifier);
        EXPECT_TRUE(h.scrolls.empty());
        EXPECT_EQ(h.notices, 0);
        // The press was not without effect: the range now covers 0-5, six paths, and that is what
        // lets a second Shift+Up shrink the selection.
        EXPECT_EQ(h.records._arrKeyDownIndexPaths.size(), 6);
    }
    // Only 0 selected: nothing moves, the view scrolls to 0 and notices.
    {
        Harness h(Kind::summary, sections({4, 3}));
        h.selectFlats({0});
        h.key(Qt::Key_Up, Qt::ShiftModifier);
        EXPECT_EQ(h.flats(), Flats{0});
        ASSERT_EQ(h.scrolls.size(), 1u);
        EXPECT_EQ(h.scrolls[0], std::make_pair(1, h.at(0)));
        EXPECT_EQ(h.notices, 1);
    }
    // Nothing selected: Up the last, Down the first, a scroll each and no notice.
    for (int key : {Qt::Key_Up, Qt::Key_Down}) {
        Harness h(Kind::summary, sections({4, 3}));
        h.key(key, Qt::ShiftModifier | Qt::ControlModifier);
        const qint64 expected = key == Qt::Key_Up ? 6 : 0;
        EXPECT_EQ(h.flats(), Flats{expected});
        ASSERT_EQ(h.scrolls.size(), 1u);
        EXPECT_EQ(h.scrolls[0], std::make_pair(key == Qt::Key_Up ? 1 : 2, h.at(expected)));
        EXPECT_EQ(h.notices, 0);
        // The two directions leave different records: Up keeps 6 as a range of one, Down selects 0
        // and leaves the range empty.
        EXPECT_EQ(h.records._arrKeyDownIndexPaths.size(), key == Qt::Key_Up ? 1 : 0);
    }
    // Everything selected with a smaller range: Shift+Down does nothing at all.
    {
        Harness h(Kind::summary, sections({4, 3}));
        h.selectFlats({0, 1, 2, 3, 4, 5, 6});
        // There is nothing left to take below, and Shift+Down does not shrink a full selection
        // from its end, as Shift+Up does in the Select All row above.
        h.records._keyDownIndexPath = h.at(3);
        h.key(Qt::Key_Down, Qt::ShiftModifier);
        EXPECT_EQ(h.selected.size(), 7);
        EXPECT_TRUE(h.scrolls.empty());
        EXPECT_EQ(h.notices, 0);
    }
}

// Letters gather in a buffer that is compared as a whole, starting at the first item: "b" finds
// beach at 2 before Brick at 3, and "r" 0.4 s later makes it "BR", which finds Brick.
TEST(SelectionKeys, TypeSelectFindsTheFirstTitleByItsUpperCasedPrefix) {
    // Item 5 has the number 5 as its title. A QVariant converts that to the text "5" on request,
    // so the later search for "5" shows that such titles are left out and not converted.
    QVHGroupedList data{{item(0, "apple"), item(1, "Rose"), item(2, "beach")},
                        {item(3, "Brick"), item(4, "bröt")},
                        {QVariantMap{{"objectId", "c5"}, {"title", 5}}, item(6, "rain")}};
    Harness h(Kind::thumbnail, data);
    h.type("b");
    EXPECT_EQ(h.selected, QList<QVHIndexPath>{h.at(2)});
    h.advance(400);
    h.type("r");
    EXPECT_EQ(h.selected, QList<QVHIndexPath>{h.at(3)});
    EXPECT_EQ(h.notices, 2);
    EXPECT_EQ(h.scrolls.back(), std::make_pair(1, h.at(3)));
    // The first letter's timer empties everything typed 0.5 s after it.
    h.advance(100);
    // Later letters do not restart the timer: 400 + 100 ms after "b" the buffer is empty, although
    // "r" came just 100 ms ago.
    EXPECT_TRUE(h.records.keyboardCharacter.isEmpty());
    // 0.6 s apart: by the second letter alone.
    h.type("b");
    h.advance(600);
    // The buffer holds "R" alone by now, so Rose at 1 is found. Had the "b" survived, "BR" would
    // have led to Brick again.
    h.type("r");
    EXPECT_EQ(h.selected, QList<QVHIndexPath>{h.at(1)});
    // An upper-cased non-ASCII letter matches; a title that is no text never does.
    h.advance(600);
    // One event with three characters fills the buffer in one go. "BRÖ" passes Brick at 3 and
    // stops at 4, whose title is "BRÖT" in upper case.
    h.engine.keyDown(Harness::keyOf(Qt::Key_B, {}, "BRÖ"));
    EXPECT_EQ(h.selected, QList<QVHIndexPath>{h.at(4)});
    EXPECT_FALSE(h.engine.typeSelectMatch("5"));
    // Ctrl+letter takes no part.
    h.advance(600);
    h.engine.keyDown(Harness::keyOf(Qt::Key_A, Qt::ControlModifier, "a"));
    EXPECT_TRUE(h.records.keyboardCharacter.isEmpty());
    // Titles are upper-cased once per reload: a reload shows the new ones.
    h.advance(600);
    // The data changes without the engine being told. It still compares with "APPLE", so "z" finds
    // nothing and 4 stays selected until dataReloaded.
    h.data[0][0] = item(0, "zebra");
    h.type("z");
    EXPECT_EQ(h.selected, QList<QVHIndexPath>{h.at(4)});
    h.engine.dataReloaded();
    // Lets the first "z" run out. Without the wait the buffer would become "ZZ", which no title
    // starts with.
    h.advance(600);
    h.type("z");
    EXPECT_EQ(h.selected, QList<QVHIndexPath>{h.at(0)});
}

// The Down press puts its own character, U+F701, into the buffer. A "g" right after it makes a
// prefix that no title has, so gamma is not found and 1 stays selected until the 0.5 s are over.
TEST(SelectionKeys, AnArrowInTheBufferSpoilsTheNextLetterAndTheSpaceBarNeverEntersIt) {
    Harness h(Kind::summary, {{item(0, "alpha"), item(1, "beta"), item(2, "gamma")}});
    h.selectFlats({0});
    h.key(Qt::Key_Down);
    ASSERT_EQ(h.flats(), Flats{1});
    h.type("g");
    EXPECT_EQ(h.flats(), Flats{1});
    h.advance(500);
    h.key(Qt::Key_Space, {}, " ");
    EXPECT_TRUE(h.records.keyboardCharacter.isEmpty());
    EXPECT_EQ(h.previews, 1);
    h.key(Qt::Key_Space, Qt::ShiftModifier, " ");
    EXPECT_EQ(h.previews, 2);
    // Shift leaves the space bar a preview key, Ctrl does not: the count stays at 2.
    h.key(Qt::Key_Space, Qt::ControlModifier, " ");
    EXPECT_EQ(h.previews, 2);
    // No time passes between the space bar and this letter, so a space kept in the buffer would
    // make " G" and miss gamma.
    h.type("g");
    EXPECT_EQ(h.flats(), Flats{2});
    h.inTrash = true;
    h.key(Qt::Key_Space, {}, " ");
    EXPECT_EQ(h.previews, 2);
}

// Renaming takes exactly one selected item and neither Shift nor Ctrl. Auto-repeat stops Return
// but not keypad Enter, and the KeypadModifier that comes with Enter does not count as a held
// modifier.
TEST(SelectionKeys, ReturnStartsRenamingOnceAndKeypadEnterOnRepeats) {
    struct Case {
        const char* name;
        Flats selected;
        int key;
        Qt::KeyboardModifiers mods;
        bool repeat;
        bool renames;
    };
    const Case cases[] = {
        {"Return", {2}, Qt::Key_Return, {}, false, true},
        {"Return held", {2}, Qt::Key_Return, {}, true, false},
        {"keypad Enter held", {2}, Qt::Key_Enter, Qt::KeypadModifier, true, true},
        {"Return with two selected", {2, 3}, Qt::Key_Return, {}, false, false},
        {"Shift+Return", {2}, Qt::Key_Return, Qt::ShiftModifier, false, false},
        {"Ctrl+Return", {2}, Qt::Key_Return, Qt::ControlModifier, false, false},
    };
    for (Kind kind : {Kind::summary, Kind::thumbnail})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Harness h(kind, sections({4, 3}));
            h.selected.clear();
            for (qint64 f : c.selected)
                h.selected << h.at(f);
            h.key(c.key, c.mods, {}, c.repeat);
            EXPECT_EQ(h.renames.size(), c.renames ? 1u : 0u);
            if (c.renames) {
                EXPECT_EQ(h.renames[0], h.at(2));
            }
            // Starting a rename does not use the key up: it goes on to the standard handling once
            // in every row, renamed or not.
            EXPECT_EQ(h.standardKeys, 1);
        }
}

TEST(SelectionKeys, TabTouchesNoFieldAndEmptyDataGoesToTheStandardHandling) {
    Harness h(Kind::thumbnail, sections({4, 3}));
    // Raised beforehand so that a reset of the key state on Tab would show.
    h.records._shiftAndUpKeyDown = true;
    h.records._keyDownIndexPath = h.at(3);
    h.key(Qt::Key_Tab, {}, "\t");
    EXPECT_TRUE(h.records._shiftAndUpKeyDown);
    EXPECT_TRUE(h.records.keyboardCharacter.isEmpty());
    EXPECT_EQ(h.standardKeys, 1);
    // Typing into the type-select buffer starts a timer, so the empty list is a second sign that
    // the tab character was not taken in.
    EXPECT_TRUE(h.timers.empty());

    // No sections at all, and two sections without items: neither has a first or last item to
    // pick. The arrow, the Shift+arrow and the letter are all handed on, hence three.
    for (const QVHGroupedList& data : {QVHGroupedList{}, QVHGroupedList{{}, {}}}) {
        Harness e(Kind::summary, data);
        e.key(Qt::Key_Down);
        e.key(Qt::Key_Up, Qt::ShiftModifier);
        e.type("a");
        EXPECT_TRUE(e.selected.isEmpty());
        EXPECT_EQ(e.standardKeys, 3);
        EXPECT_EQ(e.notices, 0);
    }
}

// With empty sections at both ends, the first item is not in section 0 and the last is not in the
// last section. Paths name the item first, then the section: {2, 1} is the third item of the
// middle section.
TEST(SelectionKeys, EmptyFirstAndLastSectionsAndAStaleCursorStayInsideTheData) {
    const QVHGroupedList data{{}, {item(0), item(1), item(2)}, {}};
    struct Case {
        Kind kind;
        int key;
        Qt::KeyboardModifiers mods;
        QVHIndexPath selected;
    };
    const Case cases[] = {
        {Kind::summary, Qt::Key_Up, {}, {2, 1}},
        {Kind::summary, Qt::Key_Down, {}, {0, 1}},
        {Kind::summary, Qt::Key_Up, Qt::ControlModifier, {2, 1}},
        {Kind::summary, Qt::Key_Down, Qt::ShiftModifier, {0, 1}},
        {Kind::summary, Qt::Key_Up, Qt::ShiftModifier, {2, 1}},
        {Kind::thumbnail, Qt::Key_Left, {}, {2, 1}},
        {Kind::thumbnail, Qt::Key_Down, {}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Harness h(c.kind, data);
        h.key(c.key, c.mods);
        EXPECT_EQ(h.selected, QList<QVHIndexPath>{c.selected});
    }
    // A cursor and anchor kept from a longer list.
    Harness h(Kind::summary, data);
    h.selected = {{1, 1}};
    // Section 3 and flat 40 lie outside a list of three sections and three items. Used unchecked,
    // either would lead to a path with no item behind it.
    h.records._keyDownIndexPath = QVHIndexPath{5, 3};
    h.records._noKeyDownLastSelIndex = 40;
    h.key(Qt::Key_Down, Qt::ShiftModifier);
    h.key(Qt::Key_Down, Qt::ShiftModifier);
    h.key(Qt::Key_Up, Qt::ControlModifier);
    h.key(Qt::Key_Down, Qt::ShiftModifier);
    // Which items end up selected is left open; what counts is that the paths name items that
    // exist.
    for (const QVHIndexPath& p : h.selected)
        EXPECT_FALSE(QVHSelectionRecords::isIndexPathOutOfBounds(p, data));
    EXPECT_FALSE(QVHSelectionRecords::isIndexPathOutOfBounds(*h.records._keyDownIndexPath, data));
}

TEST(SelectionKeys, TheGridArrowsMoveByTileAndRowAcrossSections) {
    // Four to a row: section 0 holds 0-5 (a row of 4 and one of 2), section 1 holds 6-8.
    struct Case {
        qint64 from;
        int key;
        Qt::KeyboardModifiers mods;
        Flats selected;
    };
    // Down keeps the column if the next row has it and otherwise takes that row's last tile: 3 is
    // in column 3, the row below holds just 4 and 5, so 5 is selected. Columns start afresh in a
    // new section: 5 and 7 are both in column 1, so Down and Up lead from one to the other.
    const Case cases[] = {
        {1, Qt::Key_Right, {}, {2}}, {4, Qt::Key_Left, {}, {3}},
        {1, Qt::Key_Down, {}, {5}},  {3, Qt::Key_Down, {}, {5}},
        {5, Qt::Key_Down, {}, {7}},  {4, Qt::Key_Down, {}, {6}},
        {7, Qt::Key_Up, {}, {5}},    {6, Qt::Key_Up, {}, {4}},
        {5, Qt::Key_Up, {}, {1}},    {1, Qt::Key_Right, Qt::ShiftModifier, {1, 2}},
        {8, Qt::Key_Right, {}, {8}},
    };
    for (const Case& c : cases) {
        // Puts tile and key into one number: Right from tile 1 is 1000 + 16777236 = 16778236. The
        // arrow codes differ by less than 1000, so the sums stay distinct.
        SCOPED_TRACE(c.from * 1000 + c.key);
        Harness h(Kind::thumbnail, sections({6, 3}));
        // The targets in the table hold for four columns only, so another width ends the test
        // here.
        ASSERT_EQ(h.layout.columns(), 4);
        h.selectFlats({c.from});
        h.key(c.key, c.mods);
        EXPECT_EQ(h.flats(), c.selected);
        // An arrow that moves nothing, such as Right on the last tile 8, gives no notice in the
        // grid. In the summary, Up on the top item does give one.
        EXPECT_EQ(h.notices, c.selected == Flats{c.from} ? 0 : 1);
    }
}

} // namespace
} // namespace qv::dazu
