// The tolerant reads of dictionaries and lists.
#include "convert/engine/RMExtensions.h"

#include <gtest/gtest.h>

using namespace qv::convert::rm;

namespace {

// The fallback -9 equals no stored value, so a result of -9 can only mean that the entry was taken
// as absent.
TEST(RMExtensions, TypedReadsTreatOtherTypesAsAbsent) {
    const QVariantMap d{{"text", "abc"},
                        {"number", 2},
                        {"real", 2.75},
                        {"flag", true},
                        {"list", QVariantList{1}},
                        {"dict", QVariantMap{{"a", 1}}},
                        {"rect", QRectF(1, 2, 3, 4)},
                        {"numtext", "12"}};
    EXPECT_EQ(getString(d, "text"), "abc");
    EXPECT_FALSE(getString(d, "number"));
    // A text of digits is not a number here: "12" gives no number, and getInt() below falls back
    // to -9 for it.
    EXPECT_FALSE(getNumber(d, "numtext").isValid());
    EXPECT_EQ(getNumber(d, "number"), 2);
    EXPECT_TRUE(getArray(d, "list"));
    EXPECT_FALSE(getArray(d, "dict"));
    EXPECT_TRUE(getDictionary(d, "dict"));
    EXPECT_EQ(getRect(d, "rect"), QRectF(1, 2, 3, 4));
    EXPECT_EQ(getRect(d, "text"), QRectF());
    EXPECT_EQ(getInt(d, "numtext", -9), -9);
    // The fraction is dropped, not rounded: 2.75 gives 2. The flag counts as a number too, true
    // giving 1.
    EXPECT_EQ(getInt(d, "real", -9), 2);
    EXPECT_EQ(getInt(d, "flag", -9), 1);
    EXPECT_DOUBLE_EQ(getDouble(d, "real", 0), 2.75);
    EXPECT_FLOAT_EQ(getFloat(d, "missing", 1.5f), 1.5f);
    EXPECT_TRUE(getBOOL(d, "number"));
    EXPECT_TRUE(getBOOL(d, "flag"));
    EXPECT_FALSE(getBOOL(d, "missing"));
    EXPECT_FALSE(getBOOL(d, "text"));

    QVariantMap m{{"k", "old"}};
    // An invalid value leaves the entry as it was; it neither removes nor clears "k".
    setObjectEx(m, QVariant(), "k");
    EXPECT_EQ(m.value("k"), "old");
    setObjectEx(m, 5, "k");
    EXPECT_EQ(m.value("k"), 5);
}

TEST(RMExtensions, ListsAddMoveAndFind) {
    QVariantList l;
    addObjectEx(l, QVariant());
    EXPECT_TRUE(l.isEmpty());
    // Numbers compare by value across types, so the double 2.0 matches 2, while the text "2" does
    // not.
    EXPECT_TRUE(containsNumber({1, 2.0, 3}, 2));
    EXPECT_FALSE(containsNumber({"2"}, 2));
    EXPECT_TRUE(contains({"Unchecked"}, "unchecked", Qt::CaseInsensitive));
    EXPECT_FALSE(contains({"Unchecked"}, "unchecked", Qt::CaseSensitive));

    const QVariantList start{"a1", "a2", "a3", "a4", "a5"};
    struct Case {
        QString item;
        int to;
        QVariantList expected;
    };
    // The item lands right behind the one that stood at the target index in the starting list. For
    // "a5" to 1 that is "a2", so "a5" ends at index 2; for "a2" to 3 it is "a4", so "a2" ends at
    // index 3. A negative target means the front, and an item's own index changes nothing.
    for (const Case& c :
         {Case{"a5", 1, {"a1", "a2", "a5", "a3", "a4"}}, Case{"a2", 3, {"a1", "a3", "a4", "a2", "a5"}},
          Case{"a3", -5, {"a3", "a1", "a2", "a4", "a5"}}, Case{"a3", 2, start}}) {
        QVariantList moved = start;
        moveItem(moved, c.item, c.to);
        EXPECT_EQ(moved, c.expected) << c.item.toStdString() << " to " << c.to;
    }
    // The block goes in before the element at index 1 and keeps its order.
    QVariantList ins{"a", "d"};
    insertObjectsFromArray(ins, {"b", "c"}, 1);
    EXPECT_EQ(ins, (QVariantList{"a", "b", "c", "d"}));
}

} // namespace
