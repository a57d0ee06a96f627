#include "DomainFixture.h"

#include "QVDBManager/MetaInfo.h"
#include "QVDBManager/OptionOperations.h"

#include <gtest/gtest.h>

using namespace qv::db;

namespace {
// Runs an update in its own transaction; the error, if any.
std::optional<QVCoreDataError> update(DataStackManager& s, const QStringList& ids,
                                      const QVariantMap& changes) {
    try {
        s.performAndWait([&](TransactionContext& t) { MetaInfo::updateMetaInfo(t, ids, changes); });
    } catch (const QVCoreDataError& e) {
        return e;
    }
    return std::nullopt;
}

template <typename T>
QStringList makeContents(DataStackManager& s, int n, std::vector<ObjectPtr>* out = nullptr) {
    std::vector<ObjectPtr> made;
    s.performAndWait([&](TransactionContext& t) {
        for (int i = 0; i < n; ++i) {
            auto c = t.create<T>();
            c->setValue("title", QString("t%1").arg(i));
            c->setValue("fileName", QString("f%1.pdf").arg(i));
            made.push_back(c);
        }
    });
    QStringList ids;
    for (const auto& c : made)
        ids << c->stringObjectID();
    if (out) *out = made;
    return ids;
}

ObjectPtr load(DataStackManager& s, const QString& id) {
    s.mainContext().refreshAndMergeAllObjects();
    return s.fetchExistingObject(id);
}
} // namespace

TEST(DomainMetaInfo, GroupsChangeExactlyWhatTheyName) {
    auto s = domaintest::openSeeded();
    const auto docs = makeContents<QVDocumentMO>(*s, 3);
    const QDateTime before = load(*s, docs[0])->dateValue("modifiedDate");
    const QDateTime date(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
    ASSERT_FALSE(
        update(*s, docs,
               {{"Base", QVariantMap{{"title", "New"}, {"docType", 1}, {"fileName", "x.pdf"}}},
                {"Document", QVariantMap{{"documentMemo", "m"}, {"documentDate", date}, {"bogus", 1}}}}));
    for (const auto& id : docs) {
        auto c = load(*s, id);
        EXPECT_EQ(c->stringValue("title"), "New");
        EXPECT_TRUE(c->stringValue("fileName").startsWith("f"));
        EXPECT_EQ(c->stringValue("documentMemo"), "m");
        EXPECT_EQ(c->dateValue("documentDate"), date);
        EXPECT_GE(c->dateValue("modifiedDate"), before);
    }
    // An empty description writes nothing.
    EXPECT_FALSE(update(*s, docs, {}));
}

TEST(DomainMetaInfo, RefusedDescriptionsWriteNothing) {
    auto s = domaintest::openSeeded();
    const auto docs = makeContents<QVDocumentMO>(*s, 1);
    const auto photos = makeContents<QVPhotoMO>(*s, 1);
    std::vector<ObjectPtr> folders;
    s->performAndWait([&](TransactionContext& t) { folders.push_back(t.create<QVFolderMO>()); });
    const QStringList mixed{docs[0], photos[0]};
    struct Case {
        const char* name;
        QStringList ids;
        QVariantMap changes;
        ErrorKind::Case kind;
    } cases[] = {
        {"unknown group",
         docs,
         {{"Base", QVariantMap{{"title", "x"}}}, {"Basis", QVariantMap{{"title", "y"}}}},
         ErrorKind::param},
        {"group not a dictionary", docs, {{"Base", QString("title")}}, ErrorKind::param},
        {"wrong value type", docs, {{"Base", QVariantMap{{"title", 5}}}}, ErrorKind::invalidValue},
        {"date as text",
         docs,
         {{"Document", QVariantMap{{"documentDate", "2024-01-01"}}}},
         ErrorKind::invalidValue},
        {"document keys on a photo",
         mixed,
         {{"Document", QVariantMap{{"documentMemo", "m"}}}},
         ErrorKind::invalidValue},
        {"receipt keys on a document",
         docs,
         {{"Receipt", QVariantMap{{"comments", "c"}}}},
         ErrorKind::invalidValue},
        {"document type change", docs, {{"Base", QVariantMap{{"docType", 4}}}}, ErrorKind::invalidValue},
        {"a folder among the ids",
         {docs[0], folders[0]->stringObjectID()},
         {{"Base", QVariantMap{{"title", "x"}}}},
         ErrorKind::managedObjectNotExist},
    };
    for (const auto& c : cases) {
        const auto e = update(*s, c.ids, c.changes);
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(e->kind().kind(), c.kind) << c.name;
        EXPECT_EQ(load(*s, docs[0])->stringValue("title"), "t0") << c.name;
    }
    const auto e = update(*s, docs, {{"Basis", QVariantMap{{"title", "y"}}}});
    EXPECT_TRUE(e->kind().value().toString().startsWith("Invalid prameters. Basis, "));
    const auto missing = update(*s, {docs[0], folders[0]->stringObjectID()}, {});
    EXPECT_EQ(missing->kind().value().toStringList().size(), 2);
}

TEST(DomainMetaInfo, BusinessCardRegionsByName) {
    auto s = domaintest::openSeeded();
    const auto cards = makeContents<QVBusinessCardMO>(*s, 1);
    auto e = update(*s, cards, {{"BusinessCard", QVariantMap{{"region", 5}}}});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind().kind(), ErrorKind::invalidValue);
    EXPECT_EQ(e->kind().key()->key(), "region");
    ASSERT_FALSE(update(
        *s, cards,
        {{"BusinessCard",
          QVariantMap{
              {"region", "japan"}, {"##LocalizationName##", "en"}, {"company", "ACME"}, {"syncID", "x"}}}}));
    auto c = load(*s, cards[0]);
    EXPECT_EQ(c->stringValue("company"), "ACME");
    EXPECT_EQ(c->stringValue("syncID"), "");
    auto region = c->object("region");
    ASSERT_TRUE(region);
    EXPECT_EQ(region->stringValue("optionID"), "0x0411");
    EXPECT_FALSE(region->boolValue("isHidden"));
}

TEST(DomainMetaInfo, ReceiptsByObjectID) {
    auto s = domaintest::openSeeded();
    const auto receipts = makeContents<QVReceiptMO>(*s, 1);
    ObjectPtr travel, taxi, food, vendor, usd;
    s->performAndWait([&](TransactionContext& t) {
        travel = OptionOperations::createOptionIfNotExists(t, "Category", "Travel");
        taxi = OptionOperations::createOptionIfNotExists(t, "Category", "Taxi", travel);
        food = OptionOperations::createOptionIfNotExists(t, "Category", "Food");
        vendor = OptionOperations::createOptionIfNotExists(t, "Vendor", "Cafe");
        usd = OptionOperations::createOptionIfNotExists(t, "CurrencySign", "USD");
    });
    auto def = DefaultOptions::defaultCategory(*s);
    auto id = [](const ObjectPtr& o) { return o->stringObjectID(); };
    struct Case {
        const char* name;
        QVariantMap group;
        bool ok;
    } cases[] = {
        {"vendor not text", {{"vendor", 5}}, false},
        {"vendor not a URL", {{"vendor", "not a url"}}, false},
        {"vendor of another kind", {{"vendor", id(usd)}}, false},
        {"subcategory without category", {{"subcategory", id(taxi)}}, false},
        {"subcategory of another parent", {{"category", id(food)}, {"subcategory", id(taxi)}}, false},
        {"amount as text", {{"amount", "12"}}, false},
        {"default subcategory anywhere", {{"category", id(food)}, {"subcategory", id(def)}}, true},
        {"full",
         {{"category", id(travel)},
          {"subcategory", id(taxi)},
          {"vendor", id(vendor)},
          {"amount", 12.5},
          {"hst", 2.5},
          {"unchecked", 0},
          {"receiptDate", ""}},
         true},
    };
    for (const auto& c : cases) {
        const auto e = update(*s, receipts, {{"Receipt", c.group}});
        EXPECT_EQ(!e, c.ok) << c.name;
        if (e) {
            EXPECT_EQ(e->kind().kind(), ErrorKind::invalidValue) << c.name;
        }
    }
    auto r = load(*s, receipts[0]);
    EXPECT_EQ(r->object("subcategory")->stringValue("value"), "Taxi");
    EXPECT_EQ(r->object("vendor")->stringValue("value"), "Cafe");
    EXPECT_EQ(r->doubleValue("amount"), 12.5);
    EXPECT_EQ(r->stringValue("reserveText46"), "[0,0,2.5,0,0]");
    EXPECT_TRUE(r->value("receiptDate").isNull());
}

TEST(DomainMetaInfo, ReceiptsByName) {
    auto s = domaintest::openSeeded();
    const auto receipts = makeContents<QVReceiptMO>(*s, 2);
    const qint64 categories = domaintest::count(*s, QVEntityName::category);
    auto byName = [](QVariantMap g) {
        g.insert("IsUsingOptionNameKey", true);
        return QVariantMap{{"Receipt", g}};
    };
    // A failure after an option was made for an earlier key leaves nothing behind.
    auto e = update(*s, receipts, byName({{"category", "Brand new"}, {"vendor", 7}}));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind().key()->key(), "vendor");
    EXPECT_EQ(domaintest::count(*s, QVEntityName::category), categories);
    EXPECT_TRUE(update(*s, receipts, byName({{"subcategory", "Taxi"}})));

    ASSERT_FALSE(update(*s, receipts,
                        byName({{"vendor", "Cafe"},
                                {"category", "Travel"},
                                {"subcategory", "Taxi"},
                                {"reserveText42", "694224000"}})));
    ASSERT_FALSE(update(*s, {receipts[1]}, byName({{"vendor", "Cafe"}})));
    EXPECT_EQ(domaintest::count(*s, QVEntityName::vendor, Predicate::equal("value", "Cafe")), 1);
    auto r = load(*s, receipts[0]);
    EXPECT_EQ(r->object("subcategory")->object("parent"), r->object("category"));
    EXPECT_EQ(r->object("category")->stringValue("value"), "Travel");
    EXPECT_EQ(r->stringValue("reserveText42"), "694224000");

    ASSERT_FALSE(
        update(*s, receipts, byName({{"vendor", "  "}, {"subcategory", ""}, {"reserveText42", ""}})));
    r = load(*s, receipts[0]);
    EXPECT_EQ(r->object("vendor")->stringValue("value"), "");
    EXPECT_TRUE(r->object("vendor")->boolValue("isPreset"));
    EXPECT_EQ(r->object("subcategory")->stringValue("value"), "");
    EXPECT_TRUE(r->value("reserveText42").isNull());
}

TEST(DomainMetaInfo, LabelsAreAddedRemovedAndKeptInOrder) {
    auto s = domaintest::openSeeded();
    std::vector<ObjectPtr> made;
    const auto docs = makeContents<QVDocumentMO>(*s, 2, &made);
    auto labelsOp = [](std::initializer_list<std::pair<int, const char*>> entries) {
        QVariantList l;
        for (const auto& [flag, name] : entries)
            l << QVariantMap{{"changeFlag", flag}, {"name", QString::fromUtf8(name)}};
        return QVariantMap{{"Label", QVariantMap{{"labels", l}}}};
    };
    ASSERT_FALSE(update(*s, {docs[0]}, labelsOp({{1, "Work"}, {1, "Zove"}, {1, "Tax"}})));
    ASSERT_FALSE(update(*s, {docs[1]}, labelsOp({{1, "Zove"}})));
    ASSERT_FALSE(
        update(*s, {docs[0]}, labelsOp({{1, "Travel"}, {3, "Zove"}, {1, "New"}, {1, "New"}, {3, "Nope"}})));
    auto names = [&](const QString& id) {
        QStringList out;
        for (const auto& l : load(*s, id)->objects("labels"))
            out << l->stringValue("name");
        return out;
    };
    EXPECT_EQ(names(docs[0]), (QStringList{"Work", "Tax", "Travel", "New"}));
    EXPECT_EQ(names(docs[1]), (QStringList{"Zove"}));
    QStringList bySort;
    FetchRequest r(QVEntityName::label);
    r.sortDescriptors = {{"sortIndex", true}};
    for (const auto& l : s->mainContext().fetchObjects(r))
        bySort << l->stringValue("name") + QString::number(l->integerValue("sortIndex"));
    EXPECT_EQ(bySort, (QStringList{"Work0", "Zove1", "Tax2", "Travel3", "New4"}));

    // The last content that carried a label takes it away with it; names match canonically.
    ASSERT_FALSE(update(*s, {docs[1]}, labelsOp({{3, "Zove"}})));
    EXPECT_EQ(domaintest::count(*s, QVEntityName::label), 4);
    ASSERT_FALSE(
        update(*s, {docs[1]}, labelsOp({{1, "Cafe\xcc\x81"}, {1, "Caf\xc3\xa9"}, {1, "tax"}, {1, "Tax "}})));
    EXPECT_EQ(names(docs[1]).size(), 3);

    const auto bad = {
        labelsOp({{0, "A"}}), labelsOp({{4, "A"}}),
        QVariantMap{{"Label", QVariantMap{{"labels", QVariantList{QVariantMap{{"changeFlag", 2}}}}}}}};
    for (const auto& b : bad) {
        auto e = update(*s, {docs[0]}, b);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->kind().kind(), ErrorKind::required);
    }
    EXPECT_FALSE(update(*s, {docs[0]}, {{"Label", QVariantMap{{"labels", "no list"}}}}));
}
