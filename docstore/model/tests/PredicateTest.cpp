/*
 * Checks that a predicate selects the same rows whether the store runs it as a fetch or `evaluate`
 * tests it on objects in memory. The predicate suite fills one store once, and its tests only read
 * from it, so expected titles, counts and maxima all follow from the same eight content rows.
 * Further tests cover text folding and LIKE matching on plain strings. The last one uses its own
 * store file, which it closes, alters through raw SQLite and reopens, to see that folded text
 * copies and an index are put back.
 */
#include "Fixture.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

using namespace qv::db;
using qvdbtest::openStore;

namespace {

// One store and its objects for every predicate below.
class DocStorePredicates : public ::testing::Test {
protected:
    // Runs once before the suite's first test. Changing a row here changes the expected lists in
    // several tests, so trace each of them before editing.
    static void SetUpTestSuite() {
        // The raw static pointer takes over ownership from the unique_ptr; TearDownTestSuite
        // deletes it.
        stack_ = openStore().release();
        // Folders, labels and the vendor are created first because the content rows link to them,
        // all in the same transaction.
        stack_->performAndWait([](TransactionContext& t) {
            auto inbox = t.create<QVFolderMO>([](QVFolderMO& f) {
                f.setValue("name", "Inbox");
                f.setValue("indexPath", "file:///home/u/Inbox/");
            });
            auto work = t.create<QVFolderMO>([](QVFolderMO& f) {
                f.setValue("name", "Work");
                // Inbox's path is a prefix of this one, so a beginswith on the Inbox path has to
                // find the content of both folders.
                f.setValue("indexPath", "file:///home/u/Inbox/Work/");
                // The folder is in the trash while its photo row is not, which keeps
                // `contentFolder.isInTrash` distinct from the content's own `isInTrash`.
                f.setValue("isInTrash", true);
            });
            auto red = t.create<QVLabelMO>([](QVLabelMO& l) { l.setValue("name", "Red"); });
            auto blue = t.create<QVLabelMO>([](QVLabelMO& l) { l.setValue("name", "Blue"); });
            auto vendor = t.create<QVVendorMO>([](QVVendorMO& v) { v.setValue("value", "Café Noir"); });
            struct Row {
                const char* entity;
                const char* title;
                qint64 status;
                double amount;
                int folder; // 0 none, 1 inbox, 2 work
                bool trashed;
                int labels; // bit 1 red, bit 2 blue
            };
            const Row rows[] = {
                {"Document", "Résumé 2024", 0x5, 0, 1, false, 1},
                {"Document", "resume draft", 0x1, 0, 1, false, 3},
                {"Document", "a*b?c", 0x4, 0, 2, true, 0},
                {"Document", "a\\b", 0x0, 0, 0, false, 2},
                {"Photo", "ÉCOLE", 0x7, 0, 2, false, 0},
                {"Receipt", "Lunch", 0x3, 12.5, 1, false, 1},
                {"Receipt", "Dinner", 0x1, 40.0, 0, true, 0},
                {"BusinessCard", "", 0x8, 0, 0, false, 0},
            };
            int i = 0;
            for (const auto& r : rows) {
                // The result of the name lookup is dereferenced unchecked, so each entity string
                // in the table must be a known entity name, and one whose class derives from
                // QVContentMO.
                auto c = std::dynamic_pointer_cast<QVContentMO>(t.create(*entityNameFromRawValue(r.entity)));
                c->setValue("title", QString::fromUtf8(r.title));
                // Replaces the empty title with a null, giving the null cases one row to find. The
                // title readers below still list it as "".
                if (QString(r.title).isEmpty()) c->setValue("title", QVariant());
                c->setValue("processStatus", r.status);
                c->setValue("isInTrash", r.trashed);
                // Row i is dated noon UTC on January 1 + i, so the first row falls on January 1
                // and the last on January 8. Noon keeps each row clear of the midnight bounds used
                // in the date cases.
                c->setValue("modifiedDate", QDateTime(QDate(2024, 1, 1 + i), QTime(12, 0), QTimeZone::utc()));
                // Only the two receipts have a positive amount, so only they get `amount` and the
                // vendor; the other entities are not asked to hold these keys.
                if (r.amount > 0) {
                    c->setValue("amount", r.amount);
                    c->setObject("vendor", vendor);
                }
                if (r.folder) c->setObject("contentFolder", r.folder == 1 ? inbox : work);
                if (r.labels & 1) c->addObject("labels", red);
                if (r.labels & 2) c->addObject("labels", blue);
                ++i;
            }
        });
    }
    static void TearDownTestSuite() {
        delete stack_;
        stack_ = nullptr;
    }

    // Hands the predicate to the store as part of the fetch. Sorting the titles makes the
    // comparison independent of fetch order, and duplicates stay in the list, so a row returned
    // twice by a join would fail the test.
    static QStringList titlesFromStore(const PredicatePtr& p) {
        QStringList out;
        FetchRequest r(QVEntityName::content, p);
        for (auto& o : stack_->mainContext().fetchObjects(r))
            out << o->stringValue("title");
        out.sort();
        return out;
    }
    // Fetches all content without a predicate and filters it here with `evaluate`, so the store's
    // own query translation plays no part in the choice of rows.
    static QStringList titlesInMemory(const PredicatePtr& p) {
        QStringList out;
        for (auto& o : stack_->mainContext().fetchObjects(FetchRequest(QVEntityName::content)))
            if (p->evaluate(QVariant::fromValue(o))) out << o->stringValue("title");
        out.sort();
        return out;
    }

    static DataStackManager* stack_;
};
DataStackManager* DocStorePredicates::stack_ = nullptr;

// One row of the table test. `name` appears in the failure message, and `expected` may be in any
// order because the test sorts it.
struct Case {
    const char* name;
    PredicatePtr predicate;
    QStringList expected;
};

} // namespace

// Each predicate goes through both paths and must give the same titles. A new operator or option
// needs a case here, since a difference between the SQL form and the in-memory form shows up as
// one of the two expectations failing.
TEST_F(DocStorePredicates, BothBackEndsGiveTheSameRows) {
    // Both bounds are midnight UTC. Between them lie the rows of January 3, 4 and 5 at noon;
    // "Lunch", at noon on January 6, is past the upper bound.
    const QDateTime jan3(QDate(2024, 1, 3), QTime(0, 0), QTimeZone::utc());
    const QDateTime jan6(QDate(2024, 1, 6), QTime(0, 0), QTimeZone::utc());
    auto red = stack_->mainContext().label("Red");
    // Stops the test here, because building the table below dereferences `red`.
    ASSERT_TRUE(red);
    // Some results differ from plain SQL habits. "Not equal" keeps the row with a null title,
    // where SQL's <> would drop it, and a null inside an "in" list matches a null value. A bit
    // test needs all the bits of its mask: 0x5 accepts status 5 and 7 but not 4 or 1. The modifier
    // All holds for content without labels, so five of its six rows have either no label or only
    // Red; "resume draft" fails because it also has Blue. An empty "and" matches all rows, an
    // empty "or" none.
    const std::vector<Case> cases = {
        {"equal", Predicate::equal("title", "Lunch"), {"Lunch"}},
        {"equal [cd] accented",
         Predicate::compare("title", Op::Equal, "resume 2024", CaseDiacriticInsensitive),
         {"Résumé 2024"}},
        {"equal [c] keeps accents",
         Predicate::compare("title", Op::Equal, "résumé 2024", CaseInsensitive),
         {"Résumé 2024"}},
        {"equal plain is exact", Predicate::equal("title", "résumé 2024"), {}},
        {"beginswith [cd]",
         Predicate::beginsWith("title", "RESU", CaseDiacriticInsensitive),
         {"Résumé 2024", "resume draft"}},
        {"beginswith [d] keeps case", Predicate::beginsWith("title", "ecole", DiacriticInsensitive), {}},
        {"beginswith [cd] capital accent",
         Predicate::beginsWith("title", "ecole", CaseDiacriticInsensitive),
         {"ÉCOLE"}},
        {"contains [cd]",
         Predicate::compare("title", Op::Contains, "SUM", CaseDiacriticInsensitive),
         {"Résumé 2024", "resume draft"}},
        {"contains [cd] accented needle",
         Predicate::compare("title", Op::Contains, "écol", CaseDiacriticInsensitive),
         {"ÉCOLE"}},
        {"contains [cd] empty needle",
         Predicate::compare("title", Op::Contains, "", CaseDiacriticInsensitive),
         {"Dinner", "Lunch", "Résumé 2024", "a*b?c", "a\\b", "resume draft", "ÉCOLE"}},
        {"contains [c] keeps accents",
         Predicate::compare("title", Op::Contains, "SUMÉ", CaseInsensitive),
         {"Résumé 2024"}},
        {"like escaped wildcards",
         Predicate::like("title", "*" + Predicate::escapeLikePattern("a*b?") + "*"),
         {"a*b?c"}},
        {"like escaped backslash", Predicate::like("title", Predicate::escapeLikePattern("a\\b")), {"a\\b"}},
        {"like wildcard", Predicate::like("title", "?unch"), {"Lunch"}},
        {"like [cd]",
         Predicate::like("title", "*SUM*", CaseDiacriticInsensitive),
         {"Résumé 2024", "resume draft"}},
        {"like [cd] with one-character wildcards",
         Predicate::like("title", "R?SUM?*", CaseDiacriticInsensitive),
         {"Résumé 2024", "resume draft"}},
        {"like [cd] escaped wildcard",
         Predicate::like("title", "*A" + Predicate::escapeLikePattern("*") + "B*", CaseDiacriticInsensitive),
         {"a*b?c"}},
        {"like [cd] anchored", Predicate::like("title", "écol", CaseDiacriticInsensitive), {}},
        {"is null", Predicate::isNull("title"), {""}},
        {"not equal includes null",
         Predicate::notEqual("title", "Lunch"),
         {"", "Dinner", "Résumé 2024", "a*b?c", "a\\b", "resume draft", "ÉCOLE"}},
        {"in", Predicate::in("title", {"Lunch", "Dinner", "none"}), {"Dinner", "Lunch"}},
        {"in [c]", Predicate::in("title", {"LUNCH"}, CaseInsensitive), {"Lunch"}},
        {"in empty", Predicate::in("title", {}), {}},
        {"in with an absent value", Predicate::in("title", {QVariant(), "Lunch"}), {"", "Lunch"}},
        {"in with no object",
         Predicate::in("contentFolder", {QVariant::fromValue(ObjectPtr())}),
         {"", "Dinner", "a\\b"}},
        {"in a string list",
         Predicate::compare("title", Op::In, QStringList{"Lunch", "a\\b"}),
         {"Lunch", "a\\b"}},
        {"between dates", Predicate::between("modifiedDate", jan3, jan6), {"a*b?c", "a\\b", "ÉCOLE"}},
        {"date less", Predicate::compare("modifiedDate", Op::Less, jan3), {"Résumé 2024", "resume draft"}},
        {"bit test", Predicate::bitTest("processStatus", 0x5), {"Résumé 2024", "ÉCOLE"}},
        {"bit test single", Predicate::bitTest("processStatus", 0x2), {"Lunch", "ÉCOLE"}},
        {"sub-entity attribute", Predicate::compare("amount", Op::Greater, 20), {"Dinner"}},
        {"bool", Predicate::equal("isInTrash", true), {"Dinner", "a*b?c"}},
        {"to-one key path",
         Predicate::equal("contentFolder.name", "Inbox"),
         {"Lunch", "Résumé 2024", "resume draft"}},
        {"to-one key path beginswith",
         Predicate::beginsWith("contentFolder.indexPath", "file:///home/u/Inbox/"),
         {"Lunch", "Résumé 2024", "a*b?c", "resume draft", "ÉCOLE"}},
        {"to-one key path flag", Predicate::equal("contentFolder.isInTrash", true), {"a*b?c", "ÉCOLE"}},
        {"to-one null", Predicate::isNull("contentFolder"), {"", "Dinner", "a\\b"}},
        {"two to-one steps",
         Predicate::compare("vendor.value", Op::Equal, "cafe noir", CaseDiacriticInsensitive),
         {"Dinner", "Lunch"}},
        {"any to-many",
         Predicate::compare("labels.name", Op::Equal, "Blue", NoOptions, Modifier::Any),
         {"a\\b", "resume draft"}},
        {"any in objects",
         Predicate::in("labels", {QVariant::fromValue(red)}, NoOptions, Modifier::Any),
         {"Lunch", "Résumé 2024", "resume draft"}},
        // Another entity's object or id text names nothing here, whatever its row number.
        {"to-one with another entity's object",
         Predicate::equal("contentFolder", QVariant::fromValue(red)),
         {}},
        {"to-one with another entity's id text",
         Predicate::equal("contentFolder", red->stringObjectID()),
         {}},
        {"any in with another entity's id text",
         Predicate::in("labels", {red->stringObjectID().replace("/Label/", "/Folder/")}, NoOptions,
                       Modifier::Any),
         {}},
        {"self with another entity's object", Predicate::equal("", QVariant::fromValue(red)), {}},
        {"none in",
         Predicate::in("labels", {QVariant::fromValue(red)}, NoOptions, Modifier::None),
         {"", "Dinner", "a*b?c", "a\\b", "ÉCOLE"}},
        {"all",
         Predicate::compare("labels.name", Op::Equal, "Red", NoOptions, Modifier::All),
         {"", "Dinner", "Lunch", "Résumé 2024", "a*b?c", "ÉCOLE"}},
        {"count", Predicate::count("labels", Op::Greater, 1), {"resume draft"}},
        {"count zero", Predicate::count("labels", Op::Equal, 0), {"", "Dinner", "a*b?c", "ÉCOLE"}},
        {"and or not",
         Predicate::andPredicate(
             {Predicate::orPredicate({Predicate::equal("docType", 1), Predicate::equal("docType", 4)}),
              Predicate::notPredicate(Predicate::equal("isInTrash", true))}),
         {"Lunch", "Résumé 2024", "a\\b", "resume draft"}},
        {"empty and",
         Predicate::andPredicate({}),
         {"", "Dinner", "Lunch", "Résumé 2024", "a*b?c", "a\\b", "resume draft", "ÉCOLE"}},
        {"empty or", Predicate::orPredicate({}), {}},
    };
    for (const auto& c : cases) {
        // The cases are const, so a copy is sorted, in the same QStringList order that both title
        // helpers use.
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(titlesFromStore(c.predicate), expected)
            << c.name << ": " << c.predicate->description().toStdString();
        EXPECT_EQ(titlesInMemory(c.predicate), expected) << c.name << " (in memory)";
    }
}

// A subquery counts the related objects that satisfy an inner predicate and compares that count.
// The test tries one that matches and one that doesn't, in the store and in memory, then evaluates
// ordinary predicates on nested QVariantMaps in place of managed objects.
TEST_F(DocStorePredicates, SubqueryOverOptionsAndDictionaryTrees) {
    // Options used by at least one receipt outside the trash.
    auto used = Predicate::subquery("receipts", Predicate::equal("isInTrash", false), Op::Greater, 0);
    FetchRequest r(QVEntityName::vendor, used);
    auto vendors = stack_->mainContext().fetchObjects(r);
    // `vendors[0]` is read below, so a wrong size has to end the test.
    ASSERT_EQ(vendors.size(), 1u);
    EXPECT_TRUE(used->evaluate(QVariant::fromValue(vendors[0])));
    // No receipt has this title, so the count is 0 and the vendor drops out.
    auto unused = Predicate::subquery("receipts", Predicate::equal("title", "none"), Op::Greater, 0);
    EXPECT_EQ(stack_->mainContext().fetchCount(FetchRequest(QVEntityName::vendor, unused)), 0);
    EXPECT_FALSE(unused->evaluate(QVariant::fromValue(vendors[0])));

    // The same predicates in memory over user-interface dictionaries.
    const QVariantMap content{
        {"title", "Résumé"},
        {"processStatus", 7},
        {"contentFolder", QVariantMap{{"indexPath", "file:///a/"}}},
        {"labels", QVariantList{QVariantMap{{"name", "Red"}, {"objectId", "x-qvstore://S/Label/p1"}},
                                QVariantMap{{"name", "Blue"}}}}};
    EXPECT_TRUE(Predicate::beginsWith("title", "resu", CaseDiacriticInsensitive)->evaluate(content));
    // 7 & 0x6 is 6, the whole mask, so the test holds.
    EXPECT_TRUE(Predicate::bitTest("processStatus", 0x6)->evaluate(content));
    EXPECT_TRUE(Predicate::equal("contentFolder.indexPath", "file:///a/")->evaluate(content));
    // A related dictionary is matched through its `objectId` text. The second label has none, and
    // one match is enough for Any.
    EXPECT_TRUE(
        Predicate::in("labels", {"x-qvstore://S/Label/p1"}, NoOptions, Modifier::Any)->evaluate(content));
    EXPECT_TRUE(Predicate::count("labels", Op::Equal, 2)->evaluate(content));
    // The Blue label breaks All.
    EXPECT_FALSE(
        Predicate::compare("labels.name", Op::Equal, "Red", NoOptions, Modifier::All)->evaluate(content));
}

// Covers what a fetch can do beyond choosing rows: projected key paths, sorting, distinct rows,
// grouping with a count, maxima and limits.
TEST_F(DocStorePredicates, ProjectionsSortsAndAggregates) {
    // Leaves the five rows that have a folder, three in Inbox and two in Work.
    FetchRequest r(QVEntityName::content, Predicate::isNotNull("contentFolder"));
    r.resultType = FetchRequest::ResultType::Dictionaries;
    r.propertiesToFetch = {PropertyDescription::keyPathProperty("contentFolder.name"),
                           PropertyDescription::keyPathProperty("title")};
    // Folders descend, so Work comes before Inbox, and titles ascend within a folder.
    r.sortDescriptors = {{"contentFolder.name", false, SortDescriptor::Comparator::Plain},
                         {"title", true, SortDescriptor::Comparator::LocalizedCaseInsensitive}};
    QStringList rows;
    for (const auto& d : stack_->mainContext().fetchDictionaries(r))
        rows << d.value("contentFolder.name").toString() + ":" + d.value("title").toString();
    // "resume draft" before "Résumé 2024" shows that the comparator ignores case but not accents.
    // With accents folded, '2' would sort before 'd' and swap the two; by code point, 'R' would
    // come before 'r' and do the same.
    EXPECT_EQ(rows, (QStringList{"Work:a*b?c", "Work:ÉCOLE", "Inbox:Lunch", "Inbox:resume draft",
                                 "Inbox:Résumé 2024"}));

    FetchRequest distinct(QVEntityName::content);
    distinct.resultType = FetchRequest::ResultType::Dictionaries;
    // The eight rows hold four different `docType` values, so without this flag the fetch would
    // return eight dictionaries.
    distinct.returnsDistinctResults = true;
    distinct.propertiesToFetch = {PropertyDescription::keyPathProperty("docType")};
    EXPECT_EQ(stack_->mainContext().fetchDictionaries(distinct).size(), 4);

    // Two of the eight rows are in the trash, so the group counts below must add up to 6: 3 + 1 +
    // 1 + 1.
    FetchRequest grouped(QVEntityName::content, Predicate::equal("isInTrash", false));
    grouped.resultType = FetchRequest::ResultType::Dictionaries;
    grouped.propertiesToFetch = {
        PropertyDescription::keyPathProperty("docType"),
        PropertyDescription::expression("count", PropertyDescription::Function::Count, "")};
    grouped.propertiesToGroupBy = {"docType"};
    // Groups have no promised order without a sort, and the expected list depends on it.
    grouped.sortDescriptors = {{"docType", true, SortDescriptor::Comparator::Plain}};
    QStringList counts;
    for (const auto& d : stack_->mainContext().fetchDictionaries(grouped))
        counts << QString("%1=%2").arg(d.value("docType").toInt()).arg(d.value("count").toInt());
    EXPECT_EQ(counts, (QStringList{"1=3", "2=1", "3=1", "4=1"}));

    // The highest status is 0x8, on the business card. With a predicate that matches no row the
    // maximum comes back as 0, so a caller can't tell that from a real maximum of 0.
    EXPECT_EQ(stack_->fetchMaxValue(QVItemAttributeKey(QVEntityName::content, "processStatus")), 8);
    EXPECT_EQ(stack_->fetchMaxValue(QVItemAttributeKey(QVEntityName::content, "processStatus"),
                                    Predicate::equal("title", "x")),
              0);

    FetchRequest limited(QVEntityName::content);
    // Newest first, and the limit applies after the sort: January 8 is the row with the null
    // title, January 7 is "Dinner".
    limited.sortDescriptors = {{"modifiedDate", false, SortDescriptor::Comparator::Plain}};
    limited.fetchLimit = 2;
    auto latest = stack_->mainContext().fetchObjects(limited);
    ASSERT_EQ(latest.size(), 2u);
    EXPECT_TRUE(latest[0]->value("title").isNull());
    EXPECT_EQ(latest[1]->stringValue("title"), "Dinner");
}

// Exercises the text functions directly, without a store. In C++ source each backslash is doubled,
// so the pattern "x\\\\y" is x\\y, an escaped backslash that matches one literal backslash.
TEST(DocStorePredicateText, FoldingAndLikeRules) {
    EXPECT_EQ(foldText("Ärger", CaseDiacriticInsensitive), "arger");
    // Dropping only diacritics keeps the capital letter.
    EXPECT_EQ(foldText("Ärger", DiacriticInsensitive), "Arger");
    EXPECT_TRUE(likeMatch("x\\y", "x\\\\y", 0));
    EXPECT_FALSE(likeMatch("xzy", "x\\\\y", 0));
    // The emoji takes two UTF-16 units in a QString, yet a single "?" has to cover it whole.
    EXPECT_TRUE(likeMatch("🙂!", "?!", 0));
    // The input a\*? becomes a\\\*\?: the backslash is escaped as well as the two wildcards,
    // otherwise it would act as an escape for the character after it.
    EXPECT_EQ(Predicate::escapeLikePattern("a\\*?"), "a\\\\\\*\\?");
    // Each "*" may match nothing, so a run of them accepts empty text.
    EXPECT_TRUE(likeMatch("", "**", 0));
}

// Folded keyword text is searched through the folded copy the store keeps: it follows every
// change, and a store opened without copies (or with copies of another folding) gets them.
TEST(DocStoreFoldedText, CopiesFollowChangesAndOlderStoresAreFilledAtOpen) {
    const QString path = qvdbtest::freshStorePath();
    auto stack = openStore(path);
    stack->performAndWait([](TransactionContext& t) {
        t.create<QVDocumentMO>([](QVDocumentMO& d) { d.setValue("title", "Crème brûlée"); });
        t.create<QVReceiptMO>([](QVReceiptMO& r) { r.setValue("comments", "Team LUNCH"); });
    });
    // Counts the rows that contain `text`, ignoring case and accents, and also checks how they
    // were found: the observer collects the SQL of the fetch, which must not mention
    // `qv_contains`. That way a search that gives the right rows without using the folded copies
    // still fails.
    auto found = [&](DataStackManager& s, const char* key, const char* text) {
        QStringList sql;
        DataStackManager::setQueryPlanObserver([&](const QString& q, const QStringList&) { sql << q; });
        const auto rows = s.mainContext().fetchObjects(FetchRequest(
            QVEntityName::content, Predicate::compare(key, Op::Contains, text, CaseDiacriticInsensitive)));
        // The observer is static and holds a reference to the local `sql`, so it must be cleared
        // before this lambda returns.
        DataStackManager::setQueryPlanObserver({});
        EXPECT_FALSE(sql.join('\n').contains("qv_contains")) << sql.join('\n').toStdString();
        return qint64(rows.size());
    };
    // "Crème brûlée" folds to "creme brulee", which contains the folded needle "brule".
    EXPECT_EQ(found(*stack, "title", "BRULE"), 1);
    EXPECT_EQ(found(*stack, "comments", "lunch"), 1);
    stack->performAndWait([](TransactionContext& t) {
        // The fetch names the sub-entity, but the objects are handled through their common base
        // class, where the title can be set.
        for (auto& c : t.fetchObjects<QVContentMO>(FetchRequest(QVEntityName::document)))
            c->setValue("title", "Tarte tatin");
        for (auto& c : t.fetchObjects<QVContentMO>(FetchRequest(QVEntityName::receipt)))
            c->setValue("comments", QVariant());
    });
    EXPECT_EQ(found(*stack, "title", "brule"), 0);
    EXPECT_EQ(found(*stack, "title", "TATIN"), 1);
    EXPECT_EQ(found(*stack, "comments", "lunch"), 0);
    // Closes the store before the file is altered through a separate connection; the same is done
    // before each later direct access.
    stack.reset();

    // A store as an older build left it: no folded column, no search index, no fold version.
    auto sql = [&](const char* statement) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
    sql("DROP INDEX Content_modifiedDate; ALTER TABLE Content DROP COLUMN Z_FOLD_title;"
        "DELETE FROM Z_METADATA WHERE Z_KEY = 'foldVersion'");
    // Opening has to add the missing column and fill it from the existing titles. No title is
    // written after this point, so a match can come only from that fill.
    stack = openStore(path);
    EXPECT_EQ(found(*stack, "title", "tatin"), 1);
    stack.reset();
    // Copies made by another folding are made again.
    sql("UPDATE Content SET Z_FOLD_title = 'stale'; UPDATE Z_METADATA SET Z_VALUE = '0' WHERE Z_KEY = "
        "'foldVersion'");
    stack = openStore(path);
    EXPECT_EQ(found(*stack, "title", "tatin"), 1);
    // Shows that the old copies were replaced: had they been kept, "stale" would match and "tatin"
    // would not.
    EXPECT_EQ(found(*stack, "title", "stale"), 0);
    stack.reset();

    // The index dropped earlier must exist again. It is looked up in the schema table because a
    // missing index would not change any search result.
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE name = 'Content_modifiedDate'", -1, &s,
                       nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 1);
    sqlite3_finalize(s);
    sqlite3_close(db);
}
