#include "DomainFixture.h"

#include "QVDBManager/OptionOperations.h"
#include "QVDBManager/RegionTable.h"

#include <gtest/gtest.h>

using namespace qv::db;
using OO = OptionOperations;

namespace {
using domaintest::kindOf;
QVariantMap record(std::initializer_list<std::pair<QString, QVariant>> entries) {
    QVariantMap m;
    for (const auto& [k, v] : entries)
        m.insert(k, v);
    return m;
}
} // namespace

TEST(DomainOptionVocabulary, OptionIDTextsAndKinds) {
    auto s = domaintest::openSeeded();
    s->performAndWait([&](TransactionContext& t) {
        auto vendor = OptionEntity::from(t.create<QVVendorMO>());
        struct Case {
            const char* text;
            qint64 code;
        } cases[] = {{"+12", 12},
                     {"-5", -5},
                     {"", -5},
                     {"12a", -5},
                     {"+", -5},
                     {" 12", -5},
                     {"9223372036854775808", -5},
                     {"-9223372036854775808", std::numeric_limits<qint64>::min()}};
        for (const auto& c : cases) {
            vendor->setOptionID(QString::fromLatin1(c.text));
            EXPECT_EQ(vendor->code(), c.code) << c.text;
        }
        vendor->setCode(0);
        EXPECT_EQ(vendor->optionID(), QString("0"));
        auto region = OptionEntity::from(t.create<QVRegionMO>());
        region->setCode(7);
        region->setParentCode(7);
        region->setOptionID(QString("0x0409"));
        EXPECT_EQ(region->code(), 0);
        EXPECT_EQ(region->parentCode(), 0);
        EXPECT_EQ(region->optionID(), QString("0x0409"));
        auto cardType = OptionEntity::from(t.create<QVCardTypeMO>());
        cardType->setParentCode(3);
        EXPECT_EQ(cardType->parentCode(), 0);
        EXPECT_FALSE(OptionEntity::from(t.create<QVLabelMO>()));
    });
    EXPECT_FALSE(optionKindFromRawValue("vendor"));
    EXPECT_FALSE(optionKindFromRawValue("Vendors"));
    EXPECT_EQ(optionKindFromRawValue("IndexVendors"), OptionKind::indexVendors);
    EXPECT_FALSE(changeFlagFromRawValue(0));
    EXPECT_FALSE(changeFlagFromRawValue(4));
    const auto d = QVOptionsKey::asDictionary({.code = "x", .value = "v"});
    EXPECT_EQ(d.keys(), (QStringList{"code", "value"}));
    EXPECT_EQ(QVOptionsKey::asDictionary({.code = 1, .value = "v", .parentCode = 7}).value("parent"), 7);
}

TEST(DomainOptionCreation, FindOrCreateByValueKindAndParent) {
    auto s = domaintest::openSeeded();
    s->performAndWait([&](TransactionContext& t) {
        auto a = OO::createOptionIfNotExists(t, "Vendor", "Cafe");
        auto b = OO::createOptionIfNotExists(t, "Vendor", " Cafe\t");
        EXPECT_EQ(a, b);
        EXPECT_NE(OO::createOptionIfNotExists(t, "Vendor", "cafe"), a);
        EXPECT_EQ(a->integerValue("code"), 1);
        EXPECT_FALSE(a->boolValue("isPreset"));

        auto travel = OO::createOptionIfNotExists(t, "Category", "Travel");
        ASSERT_TRUE(travel);
        EXPECT_FALSE(travel->object("parent")); // the preset top-level category
        auto taxi = OO::createOptionIfNotExists(t, "Category", "Taxi", travel);
        EXPECT_EQ(taxi->object("parent"), travel);
        EXPECT_TRUE(taxi->boolValue("isPreset"));
        auto limo = OO::createOptionIfNotExists(t, "Category", "Limo", travel);
        auto bus = OO::createOptionIfNotExists(t, "Category", "Bus", travel);
        EXPECT_EQ(bus->integerValue("sequence"), limo->integerValue("sequence") + 1);
        EXPECT_EQ(limo->integerValue("parentCode"), travel->integerValue("code"));
        // A top-level search does not find a sub-category of that name.
        auto topTaxi = OO::createOptionIfNotExists(t, "Category", "Taxi");
        EXPECT_NE(topTaxi, taxi);
        EXPECT_FALSE(topTaxi->object("parent"));

        auto us = OO::createRegionIfNotExists(t, "united STATES", QString("en"));
        EXPECT_EQ(us->stringValue("optionID"), "0x0409");
        EXPECT_EQ(us->stringValue("value"), "");
        EXPECT_EQ(
            OO::createRegionIfNotExists(t, QString::fromUtf8("日本"), QString("ja"))->stringValue("optionID"),
            "0x0411");
        auto atlantis = OO::createRegionIfNotExists(t, " Atlantis ", QString("en"));
        EXPECT_EQ(atlantis->stringValue("optionID"), "");
        EXPECT_EQ(atlantis->stringValue("value"), "Atlantis");
        EXPECT_EQ(OO::createOptionIfNotExistsByOptionID(t, "Region", "0x0411")->stringValue("optionID"),
                  "0x0411");

        QVariant payload;
        EXPECT_EQ(kindOf([&] { OO::createOptionIfNotExists(t, "Vendors", "x"); }, &payload),
                  ErrorKind::param);
        EXPECT_EQ(payload.toString(), "Invalid OptionKind! Vendors");
        EXPECT_EQ(kindOf([&] { OO::createOptionIfNotExists(t, "Label", "x"); }, &payload), ErrorKind::param);
        EXPECT_EQ(payload.toString(), "Invalid OptionKind! label");
        EXPECT_EQ(kindOf([&] { OO::createOptionIfNotExistsByOptionID(t, "Vendor", "1"); }), ErrorKind::param);
        EXPECT_EQ(kindOf([&] { OO::createOptionIfNotExists(t, "Category", "x", a); }), ErrorKind::param);
        EXPECT_EQ(kindOf([&] {
                      OO::handleInsert(t, OptionKind::vendor, record({{"value", ""}}), nullptr);
                  }),
                  ErrorKind::param);
        EXPECT_EQ(kindOf([&] { OO::handleInsert(t, OptionKind::vendor, record({}), nullptr); }),
                  ErrorKind::param);
    });
}

TEST(DomainOptionMerge, ChangeListsUpdateHideAndDelete) {
    auto s = domaintest::openSeeded();
    ObjectPtr cafeO, barO;
    s->performAndWait([&](TransactionContext& t) {
        cafeO = OO::createOptionIfNotExists(t, "Vendor", "Cafe");
        barO = OO::createOptionIfNotExists(t, "Vendor", "Bar");
        t.create<QVReceiptMO>()->setObject("vendor", barO);
    });
    const QString cafe = cafeO->stringObjectID(), bar = barO->stringObjectID();
    const QString usd =
        s->mainContext()
            .fetchObjects(FetchRequest(QVEntityName::currencySign, Predicate::equal("value", "USD")))
            .front()
            ->stringObjectID();
    s->performAndWait([&](TransactionContext& t) {
        OO::updateOptions(
            t,
            {{"Differences",
              QVariantMap{
                  {"Vendor",
                   QVariantList{
                       record({{"changeFlag", 2}, {"code", cafe}, {"value", " Café "}, {"isHidden", true}}),
                       record({{"changeFlag", 3}, {"code", bar}}),
                       record({{"changeFlag", 1}, {"value", "Deli"}})}},
                  {"Vendors", QVariantList{record({{"changeFlag", 9}})}}}}});
        auto c = t.fetchExistingObject(cafe);
        EXPECT_EQ(c->stringValue("value"), QString::fromUtf8("Café"));
        EXPECT_TRUE(c->boolValue("isHidden"));
        // The receipt that used the deleted vendor now points at the default one.
        auto receipts = t.fetchObjects<QVReceiptMO>(FetchRequest(QVEntityName::receipt));
        ASSERT_EQ(receipts.size(), 1u);
        ASSERT_TRUE(receipts.front()->object("vendor"));
        EXPECT_EQ(receipts.front()->object("vendor")->stringValue("value"), "");

        // Blank values, bad flags, and records that name an option of another kind are refused.
        EXPECT_EQ(kindOf([&] {
                      OO::mergeOptions(t, OptionKind::vendor,
                                       {record({{"changeFlag", 2}, {"code", cafe}, {"value", "  "}})});
                  }),
                  ErrorKind::param);
        EXPECT_EQ(kindOf([&] {
                      OO::mergeOptions(t, OptionKind::vendor, {record({{"changeFlag", true}})});
                  }),
                  ErrorKind::param);
        EXPECT_EQ(kindOf([&] {
                      OO::mergeOptions(t, OptionKind::vendor, {record({{"changeFlag", 3}, {"code", usd}})});
                  }),
                  ErrorKind::param);
        EXPECT_EQ(kindOf([&] {
                      OO::mergeOptions(t, OptionKind::vendor,
                                       {record({{"changeFlag", 2}, {"code", usd}, {"value", "X"}})});
                  }),
                  ErrorKind::managedObjectNotExist);
    });
    EXPECT_EQ(domaintest::count(*s, QVEntityName::currencySign), 14);
    EXPECT_EQ(domaintest::count(*s, QVEntityName::vendor, Predicate::equal("value", "Deli")), 1);
}

TEST(DomainOptionMerge, CompleteVendorListKeepsTheDefault) {
    auto s = domaintest::openSeeded();
    ObjectPtr aO;
    s->performAndWait([&](TransactionContext& t) {
        aO = OO::createOptionIfNotExists(t, "Vendor", "A");
        OO::createOptionIfNotExists(t, "Vendor", "B");
        OO::createOptionIfNotExists(t, "Vendor", "C");
    });
    const QString a = aO->stringObjectID();
    s->performAndWait([&](TransactionContext& t) {
        OO::updateOptions(
            t, {{"All", QVariantMap{{"Vendor", QVariantList{record({{"code", a}, {"value", "A2"}}),
                                                            record({{"code", "x-qvstore://none/Vendor/p99"},
                                                                    {"value", "B"}})}}}}});
    });
    QStringList values;
    for (const auto& v : s->mainContext().fetchObjects(FetchRequest(QVEntityName::vendor)))
        values << v->stringValue("value");
    values.sort();
    EXPECT_EQ(values, (QStringList{"", "A2", "B"}));
}

TEST(DomainOptionMerge, RemovalSparesOptionsInUse) {
    auto s = domaintest::openSeeded();
    ObjectPtr u, un, usdO, tr, fu;
    s->performAndWait([&](TransactionContext& t) {
        u = OO::createOptionIfNotExists(t, "Vendor", "Used");
        un = OO::createOptionIfNotExists(t, "Vendor", "Unused");
        tr = OO::createOptionIfNotExists(t, "Category", "Transport");
        fu = OO::createOptionIfNotExists(t, "Category", "Fuel", tr);
        auto r = t.create<QVReceiptMO>();
        r->setObject("vendor", u);
        r->setObject("subcategory", fu);
        usdO = t.fetchObjects<QVCurrencySignMO>(
                    FetchRequest(QVEntityName::currencySign, Predicate::equal("value", "USD")))
                   .front();
    });
    const QString used = u->stringObjectID(), unused = un->stringObjectID(), usd = usdO->stringObjectID(),
                  transport = tr->stringObjectID(), fuel = fu->stringObjectID();
    s->performAndWait([&](TransactionContext& t) {
        auto out = OO::removeOptions(t, QVariantMap{{"Vendor", QStringList{used, unused, "garbage", usd}},
                                                    {"Category", QStringList{transport, fuel}}});
        ASSERT_EQ(out["Vendor"].size(), 1u);
        EXPECT_EQ(out["Vendor"].front()->stringValue("value"), "Unused");
        ASSERT_EQ(out["Category"].size(), 1u); // the top-level one, judged by its own receipts
        EXPECT_EQ(out["Category"].front()->stringValue("value"), "Transport");
        EXPECT_EQ(kindOf([&] { OO::removeOptions(t, "Title", {}); }), ErrorKind::param);
    });
}

TEST(DomainCategories, MergeRenumbersAndKeepsWhatIsUsed) {
    auto s = domaintest::openSeeded();
    ObjectPtr fo, ki, gr;
    s->performAndWait([&](TransactionContext& t) {
        auto r = t.create<QVReceiptMO>();
        auto shopping = OO::createOptionIfNotExists(t, "Category", "Shopping");
        r->setObject("subcategory", OO::createOptionIfNotExists(t, "Category", "Books", shopping));
        fo = OO::createOptionIfNotExists(t, "Category", "Food");
        gr = OO::createOptionIfNotExists(t, "Category", "Groceries", fo);
        ki = OO::createOptionIfNotExists(t, "Category", "Kids");
    });
    const QString food = fo->stringObjectID(), kids = ki->stringObjectID(), groceries = gr->stringObjectID();
    s->performAndWait([&](TransactionContext& t) {
        OO::mergeCategories(
            t, {record({{"code", kids}, {"value", "Kids"}}),
                record({{"code", food},
                        {"value", "Food"},
                        {"children", QVariantList{record({{"value", "Snacks"}}),
                                                  record({{"code", groceries}, {"value", "Groceries"}})}}}),
                record({{"value", "Orphan"}, {"parent", "x-qvstore://u/Category/p1"}})});
    });
    auto& c = s->mainContext();
    auto top = c.fetchObjects(FetchRequest(QVEntityName::category, Predicate::isNull("parent")));
    std::map<QString, qint64> seq;
    for (const auto& o : top)
        seq[o->stringValue("value")] = o->integerValue("sequence");
    EXPECT_EQ(seq.size(), 4u); // default, Kids, Food, Shopping (kept for its used Books)
    EXPECT_EQ(seq["Kids"], 1);
    EXPECT_EQ(seq["Food"], 2);
    EXPECT_EQ(seq["Shopping"], 3);
    EXPECT_EQ(seq[""], 0);
    auto foodObj = c.fetchExistingObject(food);
    QStringList names;
    for (const auto& ch : foodObj->objects("children"))
        names << ch->stringValue("value") + ":" + QString::number(ch->integerValue("sequence"));
    EXPECT_EQ(names, (QStringList{"Snacks:1", "Groceries:2"}));
    auto shopping =
        c.fetchObjects(FetchRequest(QVEntityName::category, Predicate::equal("value", "Shopping"))).front();
    ASSERT_EQ(shopping->objects("children").size(), 1u);
    EXPECT_EQ(shopping->objects("children").front()->integerValue("sequence"), 1);
}

TEST(DomainCategories, RestoreBringsBackThePresetsAndKeepsWhatIsUsed) {
    auto plain = CategoryUtility::restoreCategories(LanguageType::english, {});
    ASSERT_EQ(plain.size(), 10);
    EXPECT_EQ(plain[0].toMap()["value"], "Transport");
    EXPECT_EQ(plain[0].toMap()["code"], "");
    EXPECT_EQ(plain[0].toMap()["sequence"], 1);
    EXPECT_EQ(plain[0].toMap()["children"].toList().size(), 3);
    EXPECT_EQ(plain[9].toMap()["children"].toList()[1].toMap()["sequence"], 2);

    const QVariantList existed{
        record({{"code", "c1"},
                {"value", "Travel"},
                {"referenceCount", 2},
                {"children",
                 QVariantList{record({{"code", "c2"}, {"value", "Taxi"}, {"referenceCount", 1}}),
                              record({{"code", "c3"}, {"value", "Ferry"}, {"referenceCount", 1}}),
                              record({{"code", "c4"}, {"value", "Blimp"}, {"referenceCount", 0}})}}}),
        record({{"code", "c5"}, {"value", "Mine"}, {"referenceCount", 1}}),
        record({{"code", "c6"}, {"value", "Gone"}, {"referenceCount", 1}, {"changeFlag", 3}}),
        record({{"code", "c7"}, {"value", "Unused"}, {"referenceCount", 0}})};
    auto out = CategoryUtility::restoreCategories(LanguageType::english, existed);
    ASSERT_EQ(out.size(), 11);
    const auto travel = out[9].toMap();
    EXPECT_EQ(travel["code"], "c1");
    EXPECT_EQ(travel["referenceCount"], 2);
    EXPECT_EQ(travel["optionID"], 36);
    QStringList kids;
    for (const auto& c : travel["children"].toList())
        kids << c.toMap()["value"].toString() + ":" + c.toMap()["code"].toString() + ":" +
                    c.toMap()["sequence"].toString();
    EXPECT_EQ(kids, (QStringList{"Hotel::1", "Taxi:c2:2", "Ferry:c3:3"}));
    EXPECT_EQ(out[10].toMap()["value"], "Mine");
    EXPECT_EQ(out[10].toMap()["sequence"], 11);
}
