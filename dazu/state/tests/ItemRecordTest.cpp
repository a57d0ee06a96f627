// The record of the navigation trees' items: nil writes, identity, shallow copies, the keyed
// archive with its allow-list, the re-entrant lock and writers on several threads.
#include "dazu/state/ThreadSafeNSMutableDictionary.h"

#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"

#include <QColor>
#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <thread>
#include <type_traits>

using namespace qv::dazu;

namespace {

using Item = ThreadSafeNSMutableDictionary;

TEST(ItemRecord, NilWritesIdentityAndShallowCopies) {
    static_assert(!std::is_default_constructible_v<Item>);
    static_assert(!std::is_copy_constructible_v<Item>);
    auto item = std::make_shared<Item>(QVariantMap{{"name", "A"}});
    EXPECT_FALSE(item->value("never").isValid());
    // An invalid QVariant stands for nil. Writing it under a new key creates no entry, and writing
    // it under "name" leaves "A" in place, so setValue cannot clear a key this way.
    item->setValue(QVariant(), "never");
    EXPECT_FALSE(item->value("never").isValid());
    item->setValue(QVariant(), "name");
    EXPECT_EQ(item->value("name"), "A");
    item->setValue(17, "count");
    EXPECT_EQ(item->value("count").toInt(), 17);

    const SidebarNode child = std::make_shared<Item>(QVariantMap{{"name", "child"}});
    // Both items start from this one map. A later write to one stays out of the other, but the
    // child list holds shared pointers, so both lead to the same child object.
    const QVariantMap shared{{"name", "B"}, {"subFolders", nodeListVariant({child})}};
    auto one = std::make_shared<Item>(shared);
    auto two = std::make_shared<Item>(shared);
    one->setValue("changed", "name");
    EXPECT_EQ(two->value("name"), "B");
    EXPECT_EQ(asNodeList(one->value("subFolders"))->first(), asNodeList(two->value("subFolders"))->first());
    // Equal entries, two items: only identity compares.
    EXPECT_NE(nodeVariant(one), nodeVariant(std::make_shared<Item>(one->dictionary())));
    EXPECT_EQ(nodeVariant(one), nodeVariant(one));
}

TEST(ItemRecord, ArchiveRoundTripAndRefusals) {
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    const SidebarNode child = std::make_shared<Item>(QVariantMap{{"name", "child"}, {"folderType", 1}});
    Item item(QVariantMap{{"name", "Tag"},
                          {"folderType", qlonglong(30)},
                          {"isExpanded", true},
                          {"reserveText0", when},
                          {"subFolders", nodeListVariant({child})},
                          {"SidebarItemLabelColor", QVariant::fromValue(QColor(113, 183, 239))},
                          {"plain", QVariantMap{{"a", QVariantList{1, "x"}}}}});
    const QByteArray archive = item.encode();
    ASSERT_FALSE(archive.isEmpty());
    const auto back = Item::initWithCoder(archive);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value("name"), "Tag");
    EXPECT_EQ(back->value("folderType").toLongLong(), 30);
    // The type itself is compared because a bool that came back as a number would still convert to
    // true.
    EXPECT_EQ(back->value("isExpanded").typeId(), QMetaType::Bool);
    EXPECT_EQ(back->value("reserveText0").toDateTime(), when);
    EXPECT_EQ(back->value("SidebarItemLabelColor").value<QColor>(), QColor(113, 183, 239));
    EXPECT_EQ(back->value("plain").toMap().value("a").toList().value(1), "x");
    const auto children = asNodeList(back->value("subFolders"));
    ASSERT_TRUE(children && children->size() == 1);
    EXPECT_EQ(children->first()->value("name"), "child");
    // Decoding builds new child items, so a pointer taken before archiving matches no node of the
    // decoded tree.
    EXPECT_NE(children->first(), child);

    using qv::plist::archiveRecord;
    const QString type = QLatin1String(Item::kArchiveType);
    EXPECT_FALSE(Item::initWithCoder(archiveRecord(type, {{"other", QVariantMap{{"name", "x"}}}})));
    EXPECT_FALSE(Item::initWithCoder(archiveRecord(type, {{Item::kRealDictionary, "not a dictionary"}})));
    EXPECT_FALSE(Item::initWithCoder(archiveRecord("OtherClass", {{Item::kRealDictionary, QVariantMap()}})));
    // A class outside the allow-list anywhere inside refuses the whole archive.
    EXPECT_FALSE(Item::initWithCoder(archiveRecord(
        type, {{Item::kRealDictionary, QVariantMap{{"x", QVariantMap{{"$qvclass", "NSTask"}}}}}})));
    EXPECT_FALSE(Item::initWithCoder(archive.left(archive.size() / 2)));
    EXPECT_FALSE(Item::initWithCoder(QByteArray()));
    // An empty dictionary under the right key is valid content, unlike the empty byte array above.
    EXPECT_TRUE(Item::initWithCoder(archiveRecord(type, {{Item::kRealDictionary, QVariantMap()}})));
}

TEST(ItemRecord, ReentrantLockAndConcurrentWriters) {
    auto item = std::make_shared<Item>(QVariantMap());
    {
        // This thread already holds the item's lock when it calls setValue and value. If they took
        // a lock that was not re-entrant, the test would hang here.
        std::lock_guard held(item->lock());
        item->setValue(1, "inside");
        EXPECT_EQ(item->value("inside").toInt(), 1);
    }
    constexpr int kWrites = 20000;
    std::thread a([&] {
        for (int i = 0; i < kWrites; ++i)
            item->setValue(i, QStringLiteral("a%1").arg(i % 64));
    });
    std::thread b([&] {
        for (int i = 0; i < kWrites; ++i)
            item->setValue(i, QStringLiteral("b%1").arg(i % 64));
    });
    // Key "a5" is written with 5, 69, 133 and so on, so a value read from it must leave the
    // remainder 5 when divided by 64, whichever write the reader meets. An invalid value means the
    // key has not been written yet.
    std::thread reader([&] {
        for (int i = 0; i < kWrites; ++i) {
            const QVariant v = item->value(QStringLiteral("a%1").arg(i % 64));
            if (v.isValid()) {
                EXPECT_EQ(v.toInt() % 64, i % 64);
            }
        }
    });
    a.join();
    b.join();
    reader.join();
    const QVariantMap all = item->dictionary();
    // The 64 "a" keys, the 64 "b" keys and "inside" from the locked block make 129.
    EXPECT_EQ(all.size(), 129);
    // The last i is 19999, and 19999 % 64 is 31. Keys 0 to 31 therefore end in the last round,
    // which starts at 19968, and keys 32 to 63 in the round before it: 19904 + 63 = 19967.
    EXPECT_EQ(all.value("a63").toInt(), 19967);
    EXPECT_EQ(all.value("b0").toInt(), 19968);
}

} // namespace
