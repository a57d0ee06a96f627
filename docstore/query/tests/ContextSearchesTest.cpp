/*
 * Runs the lookup searches against real stores, each created new for one test. The tests write
 * objects in a performAndWait transaction, then search through the main context and compare
 * values, order or counts. The data mixes matching objects with near misses such as duplicates,
 * trashed objects and unset attributes, so an expected result shows what a search leaves out as
 * well as what it finds. The last cases check that a failing search reports its own name in the
 * error.
 */
#include "QVDBManager/ContextSearches.h"
#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/DataStackManager.h"

#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <algorithm>
#include <limits>

using namespace qv::db;
using CS = ContextSearches;

namespace {

// A new temporary directory per call keeps objects of one test out of the counts of another. The
// caller owns the stack and must keep it alive while using a reference to its main context.
std::unique_ptr<DataStackManager> freshStack() {
    const QString path = QString::fromStdString(qv::testing::makeTempDir("ctx")) + "/Managed/store.sqlite";
    return DataStackManager::setUp(path);
}

// Keeps the order of the result list, so comparing with a string list also checks the sorting.
QStringList values(const CS::OptionList& list) {
    QStringList out;
    for (const auto& m : list)
        out << m.value("value").toString();
    return out;
}

// An omitted argument is passed on as an invalid QVariant rather than an empty string, which lets
// tests build cards whose kana or company has no value.
std::shared_ptr<QVBusinessCardMO> card(TransactionContext& t, const QVariant& name, const QVariant& kana = {},
                                       const QVariant& company = {}, const QVariant& companyKana = {}) {
    return t.create<QVBusinessCardMO>([&](QVBusinessCardMO& c) {
        c.setValue("fullName", name);
        c.setValue("fullNameKana", kana);
        c.setValue("company", company);
        c.setValue("companyKana", companyKana);
    });
}

} // namespace

TEST(DocStoreContextSearches, CompletionsOfNamesAndTitles) {
    auto stack = freshStack();
    stack->performAndWait([](TransactionContext& t) {
        // The names cover the matching rules for "ab": case and accents are ignored, "Nabi" fails
        // because the match is a prefix, and the repeated "Abe" appears once. The trashed "Abend"
        // and "Abel page", which sits inside another card, must not appear.
        for (const char* n : {"Abe", "ábel", "ABBOTT", "Nabi", "Abe"})
            card(t, QString::fromUtf8(n));
        card(t, "Abend")->setValue("isInTrash", true);
        auto holder = card(t, "Holder");
        card(t, "Abel page")->setObject("docCollection", holder);
        t.create<QVDocumentMO>([](QVDocumentMO& d) { d.setValue("title", "Absicht"); });
    });
    auto& c = stack->mainContext();
    // A limit of 0 means no limit, so all three names return; the limit of 2 below cuts the list,
    // and code then simply numbers the entries from 0.
    auto names = CS::searchFullName(c, "ab", 0);
    EXPECT_EQ(values(names), (QStringList{"ABBOTT", "Abe", QString::fromUtf8("ábel")}));
    EXPECT_EQ(names[0].keys(), (QStringList{"code", "isHidden", "isPreset", "referenceCount",
                                            "referenceCountInTrash", "value"}));
    auto two = CS::searchFullName(c, "ab", 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].value("code"), 0);
    EXPECT_EQ(two[1].value("code"), 1);
    EXPECT_EQ(values(CS::searchTitle(c, "AB", 10)), (QStringList{"Absicht"}));
}

TEST(DocStoreContextSearches, ImportTimesReadBackToTheMillisecondTheyWereStoredWith) {
    auto stack = freshStack();
    // Times whose seconds times 1000 fall just below the stored milliseconds.
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    // For example, 1.001 seconds times 1000 is slightly less than 1001 in floating point, so
    // cutting off the fraction would read back 1000. Rounding to the nearest millisecond is what
    // keeps the value.
    const QList<qint64> millis{549423195055, 1001};
    stack->performAndWait([&](TransactionContext& t) {
        for (qint64 ms : millis)
            t.create<QVDocumentMO>(
                [&](QVDocumentMO& d) { ContentProperties::setImportDate(d, reference.addMSecs(ms)); });
    });
    const auto history =
        CS::searchImportHistoryOptions(stack->mainContext(), QString(), std::numeric_limits<qint64>::max());
    QList<qint64> read;
    for (const auto& h : history)
        read << reference.msecsTo(h.value("value").toDateTime());
    // Sorting removes the order of the history from the comparison, as this test is concerned with
    // the exact values alone.
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, (QList<qint64>{1001, 549423195055}));
}

TEST(DocStoreContextSearches, ImportHistoryAndIndexLists) {
    auto stack = freshStack();
    stack->performAndWait([](TransactionContext& t) {
        // Only the first three strings are usable times, and two of those are the same, so two
        // entries remain. Text, a leading space, non-finite numbers and values far outside the
        // date range must be dropped without failing the search.
        for (const char* s :
             {"700000000", "700000000", "600000000.5", " 12", "abc", "nan", "inf", "1e300", "-1e300"})
            t.create<QVDocumentMO>([&](QVDocumentMO& d) { d.setValue("reserveText0", s); });
        t.create<QVDocumentMO>();
        // Company and kana are compared as a pair and with case: "Acme" with "a" occurs twice and
        // counts once, while "Acme" without kana, "acme" and the card with neither are entries of
        // their own, giving four.
        card(t, {}, {}, "Acme", "a");
        card(t, {}, {}, "Acme", {});
        card(t, {}, {}, "acme", "a");
        card(t, {}, {}, "Acme", "a");
        card(t, {}, {}, {}, {});
        auto v = t.create<QVVendorMO>([](QVVendorMO& o) { o.setValue("value", "Shop"); });
        auto trashedOnly = t.create<QVVendorMO>([](QVVendorMO& o) { o.setValue("value", "Shed"); });
        t.create<QVVendorMO>([](QVVendorMO& o) { o.setValue("value", "Unused"); });
        t.create<QVReceiptMO>([&](QVReceiptMO& r) {
            r.setObject("vendor", v);
            r.setValue("vendorKana", "shoppu");
        });
        t.create<QVReceiptMO>([&](QVReceiptMO& r) { r.setObject("vendor", v); });
        t.create<QVReceiptMO>();
        t.create<QVReceiptMO>([&](QVReceiptMO& r) {
            r.setObject("vendor", trashedOnly);
            r.setValue("isInTrash", true);
        });
    });
    auto& c = stack->mainContext();
    // The history ignores both the search text and the limit: "zzz" with 0 returns the same list
    // further down. The newer time comes first, as a date value and not as the stored string.
    auto history = CS::searchImportHistoryOptions(c, "ignored", std::numeric_limits<qint64>::max());
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].value("value").toDateTime(),
              QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()).addSecs(700000000));
    EXPECT_EQ(history[0].value("value").metaType(), QMetaType::fromType<QDateTime>());
    EXPECT_EQ(CS::searchImportHistoryOptions(c, "zzz", 0), history);

    auto companies = CS::searchAllCompany(c);
    ASSERT_EQ(companies.size(), 4u);
    QStringList pairs;
    for (const auto& m : companies)
        pairs << m.value("value").toString() + "/" + m.value("pronunciation").toString();
    pairs.sort();
    EXPECT_EQ(pairs, (QStringList{"/", "Acme/", "Acme/a", "acme/a"}));
    // A company entry has the pronunciation entry even when no kana is stored, whereas a vendor
    // entry below leaves it out. Readers of these maps cannot treat the two lists alike.
    for (const auto& m : companies)
        EXPECT_TRUE(m.contains("pronunciation"));

    // "Shop" appears twice because one receipt has a kana and the other does not. "Unused" has no
    // receipt and the only receipt of "Shed" is in the trash, so neither is listed.
    auto vendors = CS::searchAllIndexVendors(c);
    ASSERT_EQ(vendors.size(), 2u);
    int withKana = 0;
    for (const auto& m : vendors) {
        EXPECT_EQ(m.value("value"), "Shop");
        withKana += m.contains("pronunciation");
    }
    EXPECT_EQ(withKana, 1);

    // The text overload returns only vendors in use outside the trash: "sh" would match "Shed"
    // too, but one result remains. The predicate overload applies no such filter, so a null
    // predicate returns all three.
    auto used = CS::searchOptions(c, QVEntityName::vendor, QString(), 0);
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0]->stringValue("value"), "Shop");
    EXPECT_EQ(CS::searchOptions(c, QVEntityName::vendor, QString("sh"), 0).size(), 1u);
    EXPECT_EQ(CS::searchOptions(c, QVEntityName::vendor, PredicatePtr()).size(), 3u);
}

TEST(DocStoreContextSearches, CountsFoldersAndLabels) {
    auto stack = freshStack();
    // Three documents are stored, one of them inside another and one in the trash, and the count
    // expected below is two. A change to how either case is counted shifts that number.
    stack->performAndWait([&](TransactionContext& t) {
        auto d1 = t.create<QVDocumentMO>();
        t.create<QVDocumentMO>()->setObject("docCollection", d1);
        t.create<QVPhotoMO>();
        t.create<QVDocumentMO>()->setValue("isInTrash", true);
        auto parent = t.create<QVFolderMO>([](QVFolderMO& f) { f.setValue("name", "P"); });
        for (const char* n : {"a", "b"}) {
            auto s = t.create<QVFolderMO>([&](QVFolderMO& f) { f.setValue("name", n); });
            parent->addObject("subFolders", s);
        }
        // The trashed sub-folder is still expected in the results of searchSubFolders further
        // down, so that search does not filter by trash state.
        parent->objects("subFolders")[1]->setValue("isInTrash", true);
        auto alias = t.create<QVFolderAliasMO>();
        alias->setObject("originalFolder", parent);
        // The values are stored out of order, and 10 is included because sorting as text would
        // place it before 2.
        for (qint64 i : {10, 1, 2})
            t.create<QVLabelMO>([&](QVLabelMO& l) { l.setValue("sortIndex", i); });
    });
    auto& c = stack->mainContext();
    using searchdomain::DocType;
    EXPECT_EQ(CS::countGroupByDocType(c),
              (std::map<DocType, qint64>{{DocType::document, 2}, {DocType::photo, 1}}));
    EXPECT_TRUE(CS::countGroupByReceiptStatus(c).empty());
    stack->performAndWait([&](TransactionContext& t) {
        t.create<QVReceiptMO>()->setValue("reserveInteger0", 1);
        t.create<QVReceiptMO>()->setValue("reserveInteger0", 7);
        t.create<QVReceiptMO>();
    });
    using searchdomain::DocTypeStatus;
    // Three receipts were stored with 1, 7 and no value, yet the counts add up to two: one receipt
    // is left out instead of being put under a fallback status. The main context also sees this
    // second transaction without being reopened.
    EXPECT_EQ(CS::countGroupByReceiptStatus(c),
              (std::map<DocTypeStatus, qint64>{{DocTypeStatus::normal, 1}, {DocTypeStatus::invoice, 1}}));

    auto parent =
        c.fetchObjects<QVFolderMO>(FetchRequest(QVEntityName::folder, Predicate::equal("name", "P")));
    ASSERT_EQ(parent.size(), 1u);
    auto alias = c.fetchObjects<QVFolderAliasMO>(FetchRequest(QVEntityName::folderAlias));
    ASSERT_EQ(alias.size(), 1u);
    auto names = [](const CS::FolderList& l) {
        QStringList out;
        for (auto& f : l)
            out << f->name();
        return out;
    };
    EXPECT_EQ(names(CS::searchSubFolders(c, parent[0]->objectID())), (QStringList{"a", "b"}));
    // An alias id leads to the folder it points to, so both calls must give the same list.
    EXPECT_EQ(names(CS::searchSubFolders(c, alias[0]->objectID())), (QStringList{"a", "b"}));
    // A photo is an existing object but neither a folder nor an alias, so its id must raise an
    // error instead of giving an empty list.
    auto content = c.fetchObjects(FetchRequest(QVEntityName::photo));
    try {
        CS::searchSubFolders(c, content[0]->objectID());
        FAIL() << "no error";
    } catch (const QVCoreDataError& e) {
        EXPECT_EQ(e.kind().kind(), ErrorKind::managedObjectNotExist);
        EXPECT_EQ(e.function(), "searchSubFolders(under:)");
    }
    // Root folders leave the alias out; the sub-folders have a parent.
    EXPECT_EQ(names(CS::searchAllRootFolders(c)), (QStringList{"P"}));

    QList<qint64> order;
    for (auto& l : CS::searchAllLabels(c))
        order << l->integerValue("sortIndex");
    EXPECT_EQ(order, (QList<qint64>{1, 2, 10}));
}

TEST(DocStoreContextSearches, AFailingFetchNamesTheSearch) {
    auto stack = freshStack();
    try {
        // The attribute does not exist, which makes the fetch itself fail. The search wraps that
        // failure in an error carrying its own signature.
        CS::searchOptions(stack->mainContext(), QVEntityName::vendor, Predicate::equal("noSuchAttribute", 1));
        // Without this line a search that returned normally would skip the catch block and the
        // test would pass with nothing checked.
        FAIL() << "no error";
    } catch (const QVCoreDataError& e) {
        EXPECT_EQ(e.kind().kind(), ErrorKind::internalError);
        EXPECT_EQ(e.function(), "searchOptions(_:predicate:sortDescriptors:)");
        // The payload is the context's own error, kept whole.
        EXPECT_THROW(std::rethrow_exception(e.kind().error()), QVCoreDataError);
    }
}
