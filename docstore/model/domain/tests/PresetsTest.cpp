/*
 * Checks what a new store is seeded with, and how default objects are found, cached and made
 * again. The tests open a store through the fixture, change it inside performAndWait, and read
 * counts and attributes back afterwards. The seeder writes the preset rows, DefaultOptions finds
 * an entity's preset row and can re-create it, and the text provider of AppLanguage selects the
 * resource tables. Seeder and provider are set through static calls, so they are not tied to one
 * store.
 */
#include "DomainFixture.h"

#include "QVDBManager/RegionTable.h"

#include <gtest/gtest.h>

#include <array>

using namespace qv::db;
using domaintest::count;

namespace {
// Gives nullptr when nothing matches, and a null predicate sets no filter. The request names no
// sort order, so the result is well defined only if the predicate selects a single row.
ObjectPtr first(DataStackManager& s, QVEntityName e, PredicatePtr p) {
    auto l = s.mainContext().fetchObjects(FetchRequest(e, std::move(p)));
    return l.empty() ? nullptr : l.front();
}
} // namespace

TEST(DomainPresets, NewEnglishStoreHoldsExactlyThePresets) {
    auto s = domaintest::openSeeded();
    EXPECT_EQ(count(*s, QVEntityName::vendor), 1);
    EXPECT_EQ(count(*s, QVEntityName::cardType), 1);
    EXPECT_EQ(count(*s, QVEntityName::cardNumber), 1);
    EXPECT_EQ(count(*s, QVEntityName::currencySign), 14);
    EXPECT_EQ(count(*s, QVEntityName::category), 39);
    // Three language rows plus the default row make 4. Regions below differ: their count equals
    // the table's, with no extra default row.
    EXPECT_EQ(count(*s, QVEntityName::taxCategory), 4);
    EXPECT_EQ(count(*s, QVEntityName::taxType), 4);
    EXPECT_EQ(count(*s, QVEntityName::paymentMethod), 4);
    EXPECT_EQ(count(*s, QVEntityName::region), RegionTable::allRegionIDs().size());
    EXPECT_GE(RegionTable::allRegionIDs().size(), 31);
    auto version = first(*s, QVEntityName::dbVersionInfo, nullptr);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->stringValue("dbVL"), "V1.0L10");

    auto brl = first(*s, QVEntityName::currencySign, Predicate::equal("code", 13));
    ASSERT_TRUE(brl);
    EXPECT_EQ(brl->stringValue("value"), "BRL");

    // Sub-categories hang below their parents; the preset default has none.
    auto fuel = first(*s, QVEntityName::category, Predicate::equal("value", "Fuel"));
    ASSERT_TRUE(fuel && fuel->object("parent"));
    EXPECT_EQ(fuel->object("parent")->stringValue("value"), "Transport");
    // The parent is recorded twice, as a related object and as a number, and seeding has to fill
    // both.
    EXPECT_EQ(fuel->integerValue("parentCode"), 1);
    EXPECT_EQ(count(*s, QVEntityName::category, Predicate::isNull("parent")), 11);

    // Sequences of the language rows follow their resource's order; the default row keeps 0.
    auto other = first(*s, QVEntityName::taxType, Predicate::equal("code", 99));
    ASSERT_TRUE(other);
    // The sequence is the position in the resource, counted from 1, and not the code: the tax type
    // codes run 1, 2, 99, so code 99 gets 3.
    EXPECT_EQ(other->integerValue("sequence"), 3);
    EXPECT_EQ(other->stringValue("value"), "Other");
    auto cash = first(*s, QVEntityName::paymentMethod, Predicate::equal("code", 2));
    EXPECT_EQ(cash->integerValue("sequence"), 2);

    auto us = first(*s, QVEntityName::region, Predicate::equal("optionID", "0x0409"));
    auto au = first(*s, QVEntityName::region, Predicate::equal("optionID", "0x0C09"));
    ASSERT_TRUE(us && au);
    // Regions outside the default set are seeded as well, but hidden, so the row count says
    // nothing about how many are shown.
    EXPECT_FALSE(us->boolValue("isHidden"));
    EXPECT_TRUE(au->boolValue("isHidden"));
    EXPECT_EQ(us->stringValue("value"), "");
}

TEST(DomainPresets, ReopeningAddsNothingAndADeletedDefaultReturns) {
    const QString path = domaintest::freshStorePath();
    qint64 vendors = 0, categories = 0;
    {
        // The inner scope closes the first stack before the same path is opened again, so the
        // second open works from what was stored.
        auto s = domaintest::openSeeded(path);
        categories = count(*s, QVEntityName::category);
        s->performAndWait([&](TransactionContext& t) {
            t.deleteObject(DefaultOptions::defaultInTransaction(t, QVEntityName::vendor));
        });
        vendors = count(*s, QVEntityName::vendor);
        EXPECT_EQ(vendors, 0);
    }
    auto s = domaintest::openSeeded(path);
    EXPECT_EQ(count(*s, QVEntityName::category), categories);
    // The cache fill re-created the default vendor, once.
    EXPECT_EQ(count(*s, QVEntityName::vendor), 1);
    auto v = DefaultOptions::defaultVendor(*s);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->boolValue("isPreset"));
    EXPECT_EQ(v->integerValue("code"), 0);
    // Counted again because defaultVendor can create a row: with a default present, it has to
    // return that one and add nothing.
    EXPECT_EQ(count(*s, QVEntityName::vendor), 1);
}

TEST(DomainPresets, ANotPresetEmptyVendorIsNoDefault) {
    auto s = domaintest::openSeeded();
    s->performAndWait([&](TransactionContext& t) {
        t.deleteObject(DefaultOptions::defaultInTransaction(t, QVEntityName::vendor));
        // Code 0 matches the default's code, but isPreset is false. The lookup below has to pass
        // over this row and create a real default, which gives 2 vendors.
        PresetCreator::createVendor(t, 0, "", false);
    });
    auto v = DefaultOptions::defaultVendor(*s);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->boolValue("isPreset"));
    EXPECT_EQ(count(*s, QVEntityName::vendor), 2);
}

TEST(DomainPresets, AFailedSeedingIsRepeatedAtTheNextStart) {
    const QString path = domaintest::freshStorePath();
    // Throws only after the preset rows have been created, so the failure falls in the middle of
    // seeding with work already done.
    DataStackManager::setNewStoreSeeder([](TransactionContext& t) {
        PresetCreator::createPresetData(t);
        throw std::runtime_error("disk went away");
    });
    EXPECT_THROW(DataStackManager::setUp(path), QVCoreDataError);
    auto s = domaintest::openSeeded(path);
    // One version row, not two, shows that the failed run left nothing behind and that the next
    // start seeded the store from the beginning.
    EXPECT_EQ(count(*s, QVEntityName::dbVersionInfo), 1);
    EXPECT_EQ(count(*s, QVEntityName::currencySign), 14);
}

TEST(DomainPresets, ANewReceiptCarriesTheCachedDefaults) {
    auto s = domaintest::openSeeded();
    s->performAndWait([&](TransactionContext& t) {
        auto r = t.create<QVReceiptMO>();
        for (const char* rel : {"vendor", "paymentMethod", "cardType", "category", "subcategory",
                                "cardNumber", "currencySign", "taxCategory", "taxType"}) {
            auto o = r->object(rel);
            // Inside the lambda, ASSERT_TRUE returns from the lambda only; it protects the next
            // line from a null object but does not end the test function.
            ASSERT_TRUE(o) << rel;
            EXPECT_TRUE(o->boolValue("isPreset")) << rel;
        }
        EXPECT_EQ(r->object("taxType")->stringValue("value"), "Personal");
        EXPECT_EQ(r->object("taxCategory")->stringValue("value"), "Unknown");
        // Both relations point to the same object, as there is one default category row and no
        // separate one for subcategories.
        EXPECT_EQ(r->object("category"), r->object("subcategory"));
        EXPECT_EQ(r->docType(), 4);
    });
}

TEST(DomainPresets, TheApplicationLanguageChoosesTheTables) {
    AppLanguage::setLocalizedTextProvider([](const QString&) { return QStringLiteral("japanese"); });
    EXPECT_EQ(AppLanguage::appLanguageType(), LanguageType::japanese);
    const auto& rows = CategoryResource::categories(AppLanguage::appLanguageType());
    EXPECT_EQ(rows.front().code, 10001);
    EXPECT_EQ(rows.front().language, 10);
    EXPECT_EQ(rows[1].parentCode, 10001);
    // The default getters take no language and follow the current provider, so these checks must
    // run before the loop below replaces it.
    EXPECT_EQ(TaxTypeResource::defaultTaxType().value, QString::fromUtf8("個人"));
    EXPECT_EQ(TaxCategoryResource::defaultTaxCategory().code, 99);
    EXPECT_EQ(TaxCategoryResource::defaultTaxCategory().value, QString::fromUtf8("不明"));
    // The two three-row tables stay apart, each in its own code order.
    const auto& types = TaxTypeResource::taxTypes(LanguageType::english);
    const auto& kinds = TaxCategoryResource::taxCategories(LanguageType::english);
    ASSERT_EQ(types.size(), 3u);
    ASSERT_EQ(kinds.size(), 3u);
    // An index is not a code: types[2] is code 99, "Other", while kinds[2] is code 2, "Not
    // Deduction".
    EXPECT_EQ((std::array{types[0].code, types[1].code, types[2].code}), (std::array<qint64, 3>{1, 2, 99}));
    EXPECT_EQ((std::array{kinds[0].code, kinds[1].code, kinds[2].code}), (std::array<qint64, 3>{99, 1, 2}));
    EXPECT_EQ(types[2].value, "Other");
    EXPECT_EQ(kinds[2].value, "Not Deduction");
    for (const char* text : {"Japanese", "ja", ""}) {
        // The provider holds text by reference, so it is valid only within its own iteration. The
        // reset after the loop comes before the next language query.
        AppLanguage::setLocalizedTextProvider([&](const QString&) { return QString::fromUtf8(text); });
        EXPECT_EQ(AppLanguage::appLanguageType(), LanguageType::english) << text;
    }
    AppLanguage::setLocalizedTextProvider(nullptr);
    EXPECT_EQ(AppLanguage::appLanguageType(), LanguageType::english);
    const auto& arabic = CategoryResource::categories(LanguageType::arabic);
    // Two neighbouring rows share one name, so a category's name does not identify its row.
    EXPECT_EQ(arabic[23].value, arabic[24].value);
    EXPECT_EQ(arabic.back().code, 13038);
    EXPECT_EQ(PaymentMethodResource::paymentMethods(LanguageType::japanese)[2].value,
              QString::fromUtf8("その他"));
}

TEST(DomainPresets, AMissingDefaultOnAStoreThatCannotBeWritten) {
    auto s = domaintest::openSeeded();
    s->performAndWait([&](TransactionContext& t) {
        t.deleteObject(DefaultOptions::defaultInTransaction(t, QVEntityName::cardType));
    });
    // Set after the deletion, which itself needs a writable store. From here on a missing default
    // cannot be re-created: the single lookup returns nothing, whereas filling the cache throws.
    s->setWritableCheck([](const QString&) { return false; });
    EXPECT_FALSE(DefaultOptions::defaultCardType(*s));
    EXPECT_TRUE(DefaultOptions::defaultVendor(*s));
    try {
        DefaultOptions::cacheDefaultMOs(*s);
        ADD_FAILURE() << "no error";
    } catch (const QVCoreDataError& e) {
        EXPECT_EQ(e.kind().kind(), ErrorKind::managedObjectNotExist);
        EXPECT_EQ(e.kind().value().toString(), "Default CardType Object!");
    }
    s->setWritableCheck(nullptr);
}
