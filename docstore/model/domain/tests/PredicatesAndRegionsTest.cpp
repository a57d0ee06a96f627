/*
 * Checks the predicate builders and the region table by their results: a test fills a store or a
 * temporary share folder, then compares counts, IDs or records. The expected predicate counts hold
 * only for the small object graph built beside them. The region searches read property lists found
 * through QV_SHARE_DIR, and the shared stack opens the default store URL. Both settings belong to
 * the whole process and have to be in place before the call that reads them.
 */
#include "DomainFixture.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/DomainPredicates.h"
#include "QVDBManager/Options.h"
#include "QVDBManager/RegionTable.h"

#include "qv/plist/QtPlist.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qv::db;

TEST(DomainPredicates, HistoryBoundsAndFolderPaths) {
    auto s = domaintest::openSeeded();
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    s->performAndWait([&](TransactionContext& t) {
        auto c = t.create<QVDocumentMO>();
        c->setValue("createDate", at);
        auto tax = t.create<QVFolderMO>();
        tax->setValue("indexPath", "file:///D/Tax/");
        tax->setValue("fileSystemNumber", 42);
        auto tax2024 = t.create<QVFolderMO>();
        tax2024->setValue("indexPath", "file:///D/Tax%202024/");
        auto sub = t.create<QVFolderMO>();
        sub->setValue("indexPath", "file:///D/Tax/Sub/");
        // Sub gets a parent here, which leaves Tax and Tax 2024 as the two folders rootFolders has
        // to count.
        tax->addObject("subFolders", sub);
        auto alias = t.create<QVFolderAliasMO>();
        alias->setValue("isTopLevel", true);
        c->setObject("contentFolder", tax);
        c->setValue("fileName", "a.pdf");
    });
    auto n = [&](QVEntityName e, PredicatePtr p) { return domaintest::count(*s, e, p); };
    // The content is dated exactly at the bound. With both bounds given, the start is included and
    // the end is not; with the second bound alone, an equal date still matches.
    EXPECT_EQ(n(QVEntityName::content, ContentPredicates::byHistory(std::nullopt, at)), 1);
    EXPECT_EQ(n(QVEntityName::content, ContentPredicates::byHistory(at.addSecs(-1), at)), 0);
    EXPECT_EQ(n(QVEntityName::content, ContentPredicates::byHistory(at, at.addSecs(1))), 1);
    EXPECT_FALSE(ContentPredicates::byHistory(std::nullopt, std::nullopt));
    EXPECT_EQ(n(QVEntityName::content, ContentPredicates::at("/D/Tax/a.pdf", true)), 1);
    // Folder and file name both differ in case from the stored ones, so this match shows that the
    // flag reaches both parts.
    EXPECT_EQ(n(QVEntityName::content, ContentPredicates::at("/d/tax/A.PDF", false)), 1);
    EXPECT_EQ(n(QVEntityName::content, ContentPredicates::at("/d/tax/A.PDF", true)), 0);
    EXPECT_FALSE(ContentPredicates::at("/", true));

    EXPECT_EQ(n(QVEntityName::folder, FolderPredicates::allSubFolders("/D/Tax", true)), 2);
    EXPECT_EQ(n(QVEntityName::folder, FolderPredicates::at("/d/TAX", false)), 1);
    // No folder has the path /moved, so the single hit has to come from fileSystemNumber 42.
    EXPECT_EQ(n(QVEntityName::folder, FolderPredicates::at("/moved", true, 42)), 1);
    EXPECT_EQ(n(QVEntityName::folder, FolderPredicates::rootFolders()), 2);
    EXPECT_EQ(n(QVEntityName::folder, FolderPredicates::topLevelFolderItems()), 1);
}

TEST(DomainRegionTable, SearchesOverLocalisedCopies) {
    // A private framework folder with two localisations.
    const QString share = QString::fromStdString(qv::testing::makeTempDir("share"));
    const QString bundle = share + "/QVDBManager";
    QDir().mkpath(bundle + "/aa.lproj");
    QDir().mkpath(bundle + "/bb.lproj");
    qv::plist::writePlist(bundle + "/aa.lproj/QVRegions.plist",
                          QVariantMap{{"-1", "Nowhere"}, {"0x0409", " Padded "}}, qv::plist::Format::Xml);
    qv::plist::writePlist(bundle + "/bb.lproj/QVRegions.plist",
                          QVariantMap{{"-1", "Nirgends"}, {"0x0411", QString::fromUtf8("Jåpan")}},
                          qv::plist::Format::Xml);
    // The variable outlives this test, and other tests read the region table too, so the earlier
    // value is kept for putting back at the end.
    const QByteArray saved = qgetenv("QV_SHARE_DIR");
    qputenv("QV_SHARE_DIR", share.toUtf8());

    EXPECT_TRUE(RegionTable::allRegionIDs().isEmpty()); // no unlocalised copy
    EXPECT_EQ(RegionTable::localizations(), (QStringList{"aa", "bb"}));
    // nameEquals ignores case and accents, so "japan" finds "Jåpan". Without a localisation the
    // search goes through the copies, and the hit comes from bb.
    EXPECT_EQ(RegionTable::searchFirstRegionID(RegionTable::nameEquals("japan"), std::nullopt),
              QString("0x0411"));
    // The stored name is " Padded ", with blanks. The single search misses it, while the list
    // search below matches it as if trimmed.
    EXPECT_FALSE(RegionTable::searchFirstRegionID(RegionTable::nameEquals("Padded"), QString("aa")));
    EXPECT_EQ(RegionTable::searchRegionIDs(RegionTable::nameEquals("Padded"), QString("aa")),
              QStringList{"0x0409"});
    EXPECT_FALSE(RegionTable::regionIDs([](const QVariant&, const QVariant&) { return false; }, "aa"));
    EXPECT_FALSE(RegionTable::firstRegionID([](const QVariant&, const QVariant&) { return true; }, "../aa"));
    // Both "Nowhere" in aa and "Nirgends" in bb begin with N and share the ID -1, which may appear
    // only once in the result.
    const auto all = RegionTable::searchRegionIDs(
        Predicate::compare(QString(), Op::BeginsWith, "N", CaseInsensitive), std::nullopt);
    EXPECT_EQ(all, QStringList{"-1"});

    const QVariantList records{QVariantMap{{"optionID", "0x0411"}, {"value", ""}},
                               QVariantMap{{"optionID", "0x0411"}, {"value", "Mine"}},
                               QVariantMap{{"value", ""}},
                               QVariantMap{{"optionID", "0x9999"}, {"value", ""}}};
    // Only the first record gains a name. The second keeps its own, the third has no optionID to
    // look up, and the ID of the fourth is in neither table.
    const auto named = QVOptionsKey::updateValues(records, "QVRegions", "bb");
    ASSERT_EQ(named.size(), 4);
    EXPECT_EQ(named[0].toMap().value("value"), QString::fromUtf8("Jåpan"));
    EXPECT_EQ(named[1], records[1]);
    EXPECT_EQ(named[2], records[2]);
    EXPECT_EQ(named[3], records[3]);
    EXPECT_EQ(QVOptionsKey::updateValues(records, "QVRegions", "zz"), records);

    if (saved.isEmpty())
        qunsetenv("QV_SHARE_DIR");
    else
        qputenv("QV_SHARE_DIR", saved);
}

TEST(DomainRegionTable, TheShippedTableHoldsTheDefaultIDs) {
    const QStringList all = RegionTable::allRegionIDs();
    for (const auto& id : RegionTable::defaultRegionIDs())
        EXPECT_TRUE(all.contains(id)) << id.toStdString();
    EXPECT_EQ(RegionTable::defaultRegionIDs().size(), 31);
}

TEST(DomainSharedStack, FirstUseSeedsAndCachesTheDefaults) {
    const QString path = domaintest::freshStorePath();
    // Has to precede shared(), which opens the store at this URL on first use.
    DataStackManager::setDefaultStoreURL(fileURLForPath(path, false));
    auto* shared = DataStackManager::shared();
    ASSERT_TRUE(shared);
    EXPECT_EQ(domaintest::count(*shared, QVEntityName::currencySign), 14);
    // Cached defaults are looked up by store UUID and entity name, so one store's IDs are kept
    // apart from another's.
    ASSERT_TRUE(DataStackManager::cachedDefaultObjectID(shared->storeUUID(), "Region"));
    shared->performAndWait([&](TransactionContext& t) {
        auto card = t.create<QVBusinessCardMO>();
        ASSERT_TRUE(card->object("region"));
        EXPECT_EQ(card->object("region")->stringValue("optionID"), "-1");
        EXPECT_TRUE(t.create<QVReceiptMO>()->object("vendor"));
    });
}
