/*
 * Google Test suite checking that a content query means the same in two translations: a predicate
 * run against the store, and a filter over dictionaries held in memory. The fixture writes one
 * store, snapshots its contents as dictionaries, and shares both among its tests, so a test that
 * wrote to that store would make the two sides disagree. The remaining tests look at the
 * predicates themselves: condition order, keyword groups, the splitting of long id lists, option
 * codes, region lookup and literal wildcard characters. Two of them change process-wide state, the
 * region searcher and an environment variable, and put it back.
 */
#include "QVDBManager/ContentQuery.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/RegionTable.h"

#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <sys/resource.h>

#include <cstdlib>

using namespace qv::db;
using QP = QVContentQueryPredicate;
using Option = QP::QueryOption;
using searchdomain::OptionKind;

namespace {

// Limits for a child that runs code which may never end: 10 s of CPU, and 1 GiB of address space
// where no sanitizer reserves its shadow memory.
void boundThisProcess() {
    // Soft and hard limits are equal, so passing the CPU limit ends the process by a signal. The
    // exit check of the parent then fails, because it wants a normal exit with code 0.
    const rlimit cpu{10, 10};
    setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The cast comes before the shift so that 1 << 30 is computed in the type of the limit.
    const rlimit memory{rlim_t(1) << 30, rlim_t(1) << 30};
    setrlimit(RLIMIT_AS, &memory);
#endif
}

// Noon keeps the calendar day when the time is read in a zone less than 12 hours from UTC. At
// midnight, 1 March would be 29 February anywhere west of Greenwich, and the month searches would
// depend on the machine.
QDateTime utc(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(12, 0), QTimeZone::utc());
}

// One store, and the user-interface dictionaries of its contents as the home application holds
// them (relationships as option codes or id texts).
class DocStoreTranslation : public ::testing::Test {
protected:
    // Runs once before the first test of the fixture. Tests identify contents by title, so titles
    // must stay distinct, and a new content can change the expected lists of several cases.
    static void SetUpTestSuite() {
        const QString path =
            QString::fromStdString(qv::testing::makeTempDir("query")) + "/Managed/store.sqlite";
        // Ownership moves from the returned pointer to the raw static one, which TearDownTestSuite
        // deletes.
        stack_ = DataStackManager::setUp(path).release();
        stack_->performAndWait([](TransactionContext& t) {
            auto inbox =
                t.create<QVFolderMO>([](QVFolderMO& f) { f.setValue("indexPath", "file:///u/Inbox/"); });
            auto red = t.create<QVLabelMO>([](QVLabelMO& l) { l.setValue("name", "Red"); });
            // Blue is attached to no content. It exists so that two labels can be fetched, which
            // ReferencesResolveOnTheMainContext needs for its ambiguous reference.
            t.create<QVLabelMO>([](QVLabelMO& l) { l.setValue("name", "Blue"); });
            // The accent matters: later queries for "cafe" and "ACME CAFE" must still find this
            // vendor.
            auto vendor = t.create<QVVendorMO>([](QVVendorMO& v) { v.setValue("value", "Acme Café"); });
            auto region = t.create<QVRegionMO>([](QVRegionMO& r) {
                r.setValue("value", "Japan");
                r.setValue("optionID", "0x0411");
            });
            // Kept in a variable because the last content below refers to it as its docCollection.
            auto doc = t.create<QVDocumentMO>([&](QVDocumentMO& c) {
                c.setValue("title", "Quarterly report");
                c.setValue("documentMemo", "lunch notes");
                c.setValue("modifiedDate", utc(2024, 1, 10));
                c.addObject("labels", red);
                c.setObject("contentFolder", inbox);
            });
            // Modified in February but with a photoDate in January, so a January search can reach
            // it only through photoDate.
            t.create<QVPhotoMO>([](QVPhotoMO& c) {
                c.setValue("title", "Beach");
                c.setValue("photoMemo", "Lunch by the sea");
                c.setValue("modifiedDate", utc(2024, 2, 1));
                c.setValue("photoDate", utc(2024, 1, 20));
            });
            t.create<QVBusinessCardMO>([&](QVBusinessCardMO& c) {
                c.setValue("title", "Card");
                c.setValue("company", "Lunchbox Inc");
                c.setValue("fullName", "Ann Lee");
                c.setObject("region", region);
                c.setValue("modifiedDate", utc(2024, 3, 1));
            });
            t.create<QVReceiptMO>([&](QVReceiptMO& c) {
                c.setValue("title", "R1");
                c.setValue("amount", 1200.0);
                c.setValue("tax", 96.0);
                c.setObject("vendor", vendor);
                c.setValue("modifiedDate", utc(2024, 3, 2));
            });
            // Same entity as R1, but reserveInteger0 is 1, which is what the invoice status search
            // tells it apart by.
            t.create<QVReceiptMO>([&](QVReceiptMO& c) {
                c.setValue("title", "Invoice 7");
                c.setValue("reserveText44", "lunch order");
                c.setValue("reserveInteger0", 1);
                c.setValue("amount", 50.0);
                c.setValue("modifiedDate", utc(2024, 3, 3));
            });
            // Matches "lunch" like the others, and drops out once a query asks for isInTrash
            // false.
            t.create<QVDocumentMO>([&](QVDocumentMO& c) {
                c.setValue("title", "Lunch plan");
                c.setValue("isInTrash", true);
                c.setValue("modifiedDate", utc(2024, 3, 4));
            });
            // Belongs to another content through docCollection. It matches "lunch" and was
            // modified in March, yet no case expects it, because the translated queries begin with
            // a condition on docCollection.
            t.create<QVDocumentMO>([&](QVDocumentMO& c) {
                c.setValue("title", "lunch page");
                c.setObject("docCollection", doc);
                c.setValue("modifiedDate", utc(2024, 3, 5));
            });
        });
        // Taken after the transaction has finished, since it reads through the main context. The
        // dictionaries are copies and do not follow later changes to the store.
        for (auto& o : stack_->mainContext().fetchObjects(FetchRequest(QVEntityName::content)))
            clientValues_ << QVariant(clientForm(*o));
    }
    static void TearDownTestSuite() {
        delete stack_;
        stack_ = nullptr;
        clientValues_.clear();
    }

    // Builds the dictionary the in-memory filter reads: common attributes at the top,
    // relationships as id texts, and type-specific attributes in a nested dictionary chosen by
    // docType. The key names must equal the key paths of the client predicates, for example
    // businessCardInfo.company.
    static QVariantMap clientForm(const ManagedObject& o) {
        QVariantMap m;
        for (const char* k : {"title", "docType", "isInTrash", "modifiedDate", "contentId"})
            m[k] = o.value(k);
        // The key is left out when there is no parent, whereas labels is always present, if need
        // be as an empty list.
        if (o.object("docCollection")) m["docCollection"] = o.object("docCollection")->stringObjectID();
        QVariantList labels;
        for (auto& l : o.objects("labels"))
            labels << l->stringObjectID();
        m["labels"] = labels;
        // Both path and id are stored because folder queries can go by either.
        if (auto f = o.object("contentFolder")) {
            m["contentFolderPath"] = f->value("indexPath");
            m["contentFolder"] = f->stringObjectID();
        }
        QVariantMap sub;
        const qint64 type = o.value("docType").toLongLong();
        // Asks the entity for the attribute before reading it, so a key the entity does not have
        // is left out instead of being read.
        auto copy = [&](std::initializer_list<const char*> keys) {
            for (const char* k : keys)
                if (o.entity().attributeInHierarchy(k)) sub[k] = o.value(k);
        };
        if (type == 1) {
            copy({"documentMemo", "documentDate"});
            m["documentInfo"] = sub;
        } else if (type == 2) {
            copy({"photoMemo", "photoDate"});
            m["photoInfo"] = sub;
        } else if (type == 3) {
            copy({"company", "fullName", "cardDate"});
            // A region appears as its option code, such as 0x0411, not as its name. A search for
            // "japan" therefore has to turn the name into a code first.
            if (auto r = o.object("region")) sub["region"] = r->value("optionID");
            m["businessCardInfo"] = sub;
        } else if (type == 4) {
            copy({"comments", "amount", "tax", "reserveText44", "receiptDate", "reserveInteger0"});
            // This code must equal the one optionCodes() lists for the vendor. If the two differ,
            // the vendor cases fail in the client form only.
            if (o.object("vendor")) sub["vendor"] = "1";
            m["receiptInfo"] = sub;
            // Stored here as well as inside receiptInfo, so it can be reached by the bare key as
            // well as by the prefixed one.
            m["reserveInteger0"] = o.value("reserveInteger0");
        }
        return m;
    }

    // Option lists as the home application holds them.
    static QP::OptionCodeGetter optionCodes() {
        // The callback ignores the predicate and returns its whole list, because objectIDGetter
        // itself picks the matching entries.
        return QP::objectIDGetter(
            [](OptionKind kind, const PredicatePtr&) -> std::optional<QList<QVariantMap>> {
                if (kind == OptionKind::vendor)
                    return QList<QVariantMap>{{{"code", "1"}, {"value", "Acme Café"}}};
                if (kind == OptionKind::region)
                    return QList<QVariantMap>{{{"code", "0x0411"}, {"value", "Japan"}}};
                // No list for this kind, which objectIDGetter turns into an empty list of codes.
                return std::nullopt;
            });
    }

    // Translates the query, fetches from the store and returns the titles. They are sorted because
    // the request names no order; duplicates are kept, so a content found twice would fail the
    // comparison.
    static QStringList fromStore(const QP& q) {
        QStringList out;
        auto p = q.predicateForSearch(stack_);
        for (auto& o : stack_->mainContext().fetchObjects(FetchRequest(QVEntityName::content, p)))
            out << o->stringValue("title");
        out.sort();
        return out;
    }
    // Counterpart of fromStore over the dictionaries, with the same sorting so that both can be
    // compared with one expected list.
    static QStringList inMemory(const QP& q) {
        QStringList out;
        for (const auto& v : q.filter(clientValues_, optionCodes()))
            out << v.toMap().value("title").toString();
        out.sort();
        return out;
    }

    static DataStackManager* stack_;
    static QVariantList clientValues_;
};
DataStackManager* DocStoreTranslation::stack_ = nullptr;
QVariantList DocStoreTranslation::clientValues_;

// Flattens a predicate for comparison: one entry for each direct member, with the keys of a nested
// compound joined by "&". An And of docType and businessCardInfo.company inside the outer And
// becomes "docType&businessCardInfo.company". And and Or look alike here, so tests that care check
// type() separately. A null predicate gives an empty list.
QStringList keyPaths(const PredicatePtr& p) {
    QStringList out;
    if (!p) return out;
    if (p->type() == Predicate::Type::And || p->type() == Predicate::Type::Or) {
        for (const auto& s : p->subpredicates())
            out << keyPaths(s).join("&");
    } else {
        out << p->keyPath();
    }
    return out;
}

} // namespace

// Table-driven: each query has one expected list, and both translations are held to it.
TEST_F(DocStoreTranslation, StoreSearchAndClientFilterAgree) {
    auto red = stack_->mainContext().label("Red");
    ASSERT_TRUE(red);
    struct Case {
        const char* name;
        QP query;
        QStringList expected;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, const std::function<void(QP&)>& build, QStringList expected) {
        QP q;
        build(q);
        cases.push_back({name, q, expected});
    };
    // Each hit comes from a different place: photoMemo for Beach, company for Card, reserveText44
    // for Invoice 7, title for Lunch plan and documentMemo for Quarterly report.
    add("keyword over six groups", [](QP& q) { q.addKeywordContains("lunch"); },
        {"Beach", "Card", "Invoice 7", "Lunch plan", "Quarterly report"});
    add("keyword by vendor option", [](QP& q) { q.addKeywordContains("acme"); }, {"R1"});
    add("keyword by region value", [](QP& q) { q.addKeywordContains("japan"); }, {"Card"});
    // The text is also read as a number and compared with the amount of 1200.0.
    add("keyword as amount", [](QP& q) { q.addKeywordBegins("1200"); }, {"R1"});
    // The trailing space stops the text from counting as a number, so the amount is not compared
    // and nothing matches.
    add("keyword as amount with trailing text", [](QP& q) { q.addKeywordBegins("1200 "); }, {});
    add("keyword outside the trash",
        [](QP& q) {
            q.addIsInTrash(false);
            q.addKeywordContains("lunch");
        },
        {"Beach", "Card", "Invoice 7", "Quarterly report"});
    add("title and type",
        [](QP& q) {
            q.addTitleBegins("r");
            q.addDocType(searchdomain::DocType::receipt);
        },
        {"R1"});
    add("invoice status", [](QP& q) { q.addDocTypeStatus(searchdomain::DocTypeStatus::invoice); },
        {"Invoice 7"});
    add("labels", [&](QP& q) { q.addLabel({{red->stringObjectID(), "Red"}}); }, {"Quarterly report"});
    add("labels tagged", [](QP& q) { q.addLabelTagged(); }, {"Quarterly report"});
    add("company", [](QP& q) { q.addCompanyNameContains("box"); }, {"Card"});
    add("person", [](QP& q) { q.addPersonNameEquals("ann lee"); }, {"Card"});
    // Beach matches by its photoDate of 20 January, Quarterly report by its modifiedDate of 10
    // January.
    add("date of any kind in January",
        [](QP& q) { q.addDate(DateSearchKind::makeYearMonth(utc(2024, 1, 15))); },
        {"Beach", "Quarterly report"});
    // Quarterly report drops out here: its January date is a modifiedDate, and the fixture gives
    // it no documentDate.
    add("draft date in January", [](QP& q) { q.addDraft(DateSearchKind::makeYearMonth(utc(2024, 1, 15))); },
        {"Beach"});
    add("vendor by text", [](QP& q) { q.addVendorContainsText("cafe"); }, {"R1"});
    // The 9th only names the month; the matching contents were modified on 1 to 4 March.
    add("modified in March", [](QP& q) { q.addModifiedDate(DateSearchKind::makeYearMonth(utc(2024, 3, 9))); },
        {"Card", "R1", "Invoice 7", "Lunch plan"});
    // The fixture does not set contentId, so the value has to be read back from the store.
    QString reportId;
    for (auto& o : stack_->mainContext().fetchObjects(FetchRequest(QVEntityName::content)))
        if (o->stringValue("title") == "Quarterly report") reportId = o->stringValue("contentId");
    ASSERT_FALSE(reportId.isEmpty());
    // An unknown id in the list matches nothing and does not disturb the known one.
    cases.push_back({"content ids", QP::queryByContentIDs({"none", reportId}), {"Quarterly report"}});
    auto inbox = stack_->mainContext().fetchObjects(FetchRequest(QVEntityName::folder));
    ASSERT_EQ(inbox.size(), 1u);
    cases.push_back({"folder path",
                     QP::queryBase(QP::queryByFolderID(inbox[0]->stringObjectID(), "file:///u/")),
                     {"Quarterly report"}});
    cases.push_back({"folder by id",
                     QP::queryByFolderID(inbox[0]->stringObjectID(), "file:///u/Inbox/"),
                     {"Quarterly report"}});
    for (const auto& c : cases) {
        // The expected lists above are not all written in order, while both helpers return sorted
        // titles.
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(fromStore(c.query), expected) << c.name;
        EXPECT_EQ(inMemory(c.query), expected) << c.name << " (client form)";
    }
}

TEST_F(DocStoreTranslation, ReferencesResolveOnTheMainContext) {
    auto vendors = stack_->mainContext().fetchObjects(FetchRequest(QVEntityName::vendor));
    ASSERT_EQ(vendors.size(), 1u);
    EXPECT_EQ(fromStore(QP::queryByVendorID(vendors[0]->stringObjectID(), "Acme Café")), QStringList{"R1"});
    // With both options, case and accents are ignored even for equality, so "ACME CAFE" equals
    // "Acme Café".
    EXPECT_EQ(fromStore(QP::queryByVendor("ACME CAFE", TextSearchOptions::both())), QStringList{"R1"});

    // A vendor that is gone is an error, not an empty result.
    QString gone = vendors[0]->stringObjectID();
    // Only the row number at the end changes. The id still points at the vendor table of this
    // store, where the single vendor has another row.
    gone.replace(QRegularExpression("/p\\d+$"), "/p999");
    try {
        // No fetch is made: the error has to come from the translation itself.
        QP::queryByVendorID(gone, "Gone").predicateForSearch(stack_);
        FAIL() << "no error";
    } catch (const QVCoreDataError& e) {
        EXPECT_EQ(e.kind().kind(), ErrorKind::managedObjectNotExist);
    }

    // So is a reference that resolves to several objects.
    const auto labels = stack_->mainContext().fetchObjects(FetchRequest(QVEntityName::label));
    ASSERT_EQ(labels.size(), 2u);
    // Returns both labels whatever it is asked, which forces an equality reference to resolve to
    // two objects.
    const QP::ObjectGetter both = [&](const RefObjectSearchKind&) { return labels; };
    EXPECT_THROW(
        RefObjectSearchKind::makeEquals(labels[0]->stringObjectID(), "Red").predicate("labels", both),
        QVCoreDataError);

    // Called directly without a getter, a reference condition is a parameter error.
    QP q;
    const auto label = q.addLabelTagged();
    try {
        QP::toPredicateForSearch(label, {});
        FAIL() << "no error";
    } catch (const QVCoreDataError& e) {
        EXPECT_EQ(e.kind().kind(), ErrorKind::param);
        // Message and function name are compared literally, so rewording either in the query code
        // breaks this test.
        EXPECT_EQ(e.kind().value().toString(), "objectGetter is required!");
        EXPECT_EQ(e.function(), "_toNSPredicateForSearch(_:objectGetter:)");
    }
    try {
        QP::toPredicateForClient(label, {});
        FAIL() << "no error";
    } catch (const QVCoreDataError& e) {
        EXPECT_EQ(e.kind().value().toString(), "objectIDGetter is required!");
        EXPECT_EQ(e.function(), "predicateGetter(_:option:)");
    }
}

TEST(DocStoreQueryTranslation, OrderOfConditions) {
    QP empty;
    // Without conditions there is no predicate at all, and that means everything passes: filter
    // returns its input unchanged and arrange puts it all in the first list.
    EXPECT_FALSE(empty.predicateForClient());
    const QVariantList values{QVariantMap{{"title", "a"}}};
    EXPECT_EQ(empty.filter(values), values);
    EXPECT_EQ(empty.arrange(values), std::make_pair(values, QVariantList{}));

    // Conditions are added as labels, title, contentId, title and come out as contentId, title,
    // title, labels, behind docCollection. The order follows the kind of condition; within one
    // kind the order of adding stays, so "a" precedes "b".
    QP q;
    q.addLabel({{"l1", "Red"}});
    q.addTitleBegins("a");
    q.addContentID({"c1"});
    q.addTitleBegins("b");
    auto p = q.predicateForClient();
    ASSERT_TRUE(p);
    EXPECT_EQ(keyPaths(p), (QStringList{"docCollection", "contentId", "title", "title", "labels"}));
    EXPECT_EQ(p->subpredicates()[2]->value(), "a");
    EXPECT_EQ(p->subpredicates()[3]->value(), "b");
    // A content can have several labels, so one matching label has to be enough.
    EXPECT_EQ(p->subpredicates()[4]->modifier(), Modifier::Any);

    // A condition whose kind gives nothing adds nothing, not even its document-type restriction.
    struct Nothing : ValueSearchKind {
        PredicatePtr predicate(const QString&) const override { return nullptr; }
        PredicatePtr predicateForClient(const QString&) const override { return nullptr; }
        bool isEqual(const ValueSearchKind&) const override { return false; }
        QString description() const override { return {}; }
        QVariantMap asDictionary() const override { return {}; }
    };
    QP n({{QP::QueryPredicate(Option::companyName, std::make_shared<Nothing>(), 1),
           QP::QueryPredicate(Option::isFavorite,
                              makeSearchKind(NumberSearchKind(NumberSearchKind::eq, true)), 0)}});
    // Neither docType nor the company key is left. Compare the company query at the end of this
    // test, which yields both.
    EXPECT_EQ(keyPaths(n.predicateForClient()), (QStringList{"docCollection", "isFavorite"}));
    // An OR of keys is formed even when no key gave anything.
    QP d({{QP::QueryPredicate(Option::draftDate, std::make_shared<Nothing>(), 1)}});
    auto dp = d.predicateForClient();
    ASSERT_TRUE(dp);
    // Index 0 is the docCollection condition, so the first condition of the query itself is at 1.
    EXPECT_EQ(dp->subpredicates()[1]->type(), Predicate::Type::Or);
    EXPECT_TRUE(dp->subpredicates()[1]->subpredicates().empty());

    QP path = QP::queryBase(QP::queryByFolderID("f", "file:///u/A/"));
    // queryBase contributes the isInTrash condition between docCollection and the folder.
    EXPECT_EQ(keyPaths(path.predicateForClient()),
              (QStringList{"docCollection", "isInTrash", "contentFolderPath"}));
    auto company = QP::queryByCompany("x", {}).predicateForClient();
    EXPECT_EQ(keyPaths(company),
              (QStringList{"docCollection", "isInTrash", "docType&businessCardInfo.company"}));
}

TEST_F(DocStoreTranslation, LongContentIdListsAreSplit) {
    QStringList ids;
    for (int i = 0; i < 250000; ++i)
        ids << QString::number(i);
    int calls = 0;
    // Captures ids and calls by reference, so the later changes to ids alter what the same getter
    // returns.
    auto getter = [&](const QP&) {
        ++calls;
        return ids;
    };
    QP q;
    q.addKeywordContains("lunch");
    q.addFavorite(true);
    auto list = q.predicateArrayForSearch(stack_, getter);
    ASSERT_TRUE(list);
    // One leading predicate plus the id chunks: 250000 ids at 200000 a chunk give two, so three in
    // all. The leading one is there even when no ids are found.
    ASSERT_EQ(list->size(), 3u);
    // The ids are asked for once and then split, not once for each chunk.
    EXPECT_EQ(calls, 1);
    auto idsOf = [](const PredicatePtr& p) { return p->subpredicates()[1]->value().toList(); };
    EXPECT_EQ(keyPaths((*list)[1]), (QStringList{"docCollection", "contentId", "isFavorite"}));
    EXPECT_EQ(idsOf((*list)[1]).size(), 200000);
    EXPECT_EQ(idsOf((*list)[2]).size(), 50000);
    // Each id is the text of its own index, so a second chunk starting with "200000" shows that
    // nothing was skipped or repeated at the boundary.
    EXPECT_EQ(idsOf((*list)[2]).first().toString(), "200000");

    // Exactly one full chunk: no empty chunk may follow it.
    ids = ids.mid(0, 200000);
    EXPECT_EQ(q.predicateArrayForSearch(stack_, getter)->size(), 2u);
    ids.clear();
    EXPECT_EQ(q.predicateArrayForSearch(stack_, getter)->size(), 1u);

    // A limit below 1 would never finish: it is taken as 1. Each case runs in a child bounded in
    // time and (outside sanitizer builds) in memory, so a chunking that never advances fails here
    // instead of exhausting the machine.
    ids = {"a", "b", "c"};
    for (const qint64 limit : {qint64(0), qint64(-5)}) {
        q.MaxLimits_ContentID = limit;
        // Runs in a child process, so the resource limits do not touch the test program. With a
        // limit of 1, three ids give three chunks plus the leading predicate, hence 4. _Exit skips
        // destructors and exit handlers, so the child does not tear down the store it shares with
        // its parent.
        EXPECT_EXIT(
            {
                boundThisProcess();
                const auto list = q.predicateArrayForSearch(stack_, getter);
                std::_Exit(list && list->size() == 4u ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << "limit " << limit;
    }

    // Without a keyword the getter is not asked.
    calls = 0;
    // One predicate is enough here, since only a keyword needs ids to be looked up.
    QP plain;
    plain.addFavorite(true);
    EXPECT_EQ(plain.predicateArrayForSearch(stack_, getter)->size(), 1u);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(QP().predicateArrayForSearch(stack_, getter));

    // Only a keyword: each chunk is the exclusion and the ids.
    QP only;
    only.addKeywordContains("lunch");
    ids = {"x"};
    auto chunks = only.predicateArrayForSearch(stack_, getter);
    ASSERT_EQ(chunks->size(), 2u);
    EXPECT_EQ(keyPaths((*chunks)[1]), (QStringList{"docCollection", "contentId"}));
}

TEST(DocStoreQueryTranslation, OptionCodesFromEveryLevel) {
    auto getter =
        QP::objectIDGetter([](OptionKind, const PredicatePtr&) -> std::optional<QList<QVariantMap>> {
            return QList<QVariantMap>{
                {{"code", "2"}, {"value", "Food"}},
                {{"code", "1"},
                 {"value", "Travel"},
                 {"children", QVariantList{QVariantMap{{"code", "2"}, {"value", "Food"}}}}},
                {{"code", "3"},
                 {"value", "Fuel"},
                 {"children", QVariantList{QVariantMap{{"code", "4"}, {"value", "Food"}}}}},
            };
        });
    // Entries that do not match are still searched for children: Fuel leads to code 4. Code 2
    // occurs at the top and again under Travel, but is returned once.
    EXPECT_EQ(getter(OptionKind::category, Predicate::equal("value", "Food")), (QStringList{"2", "4"}));
    EXPECT_TRUE(QP::objectIDGetter([](OptionKind, const PredicatePtr&) { return std::nullopt; })(
                    OptionKind::category, Predicate::truePredicate())
                    .isEmpty());
}

TEST(DocStoreQueryTranslation, KeywordGroups) {
    QP q;
    // "12.5" reads as a number, so the receipt group also gets members for amount and tax.
    const auto kw = q.addKeywordBegins("12.5");
    // With a getter, every group is present, in fixed order.
    const QP::ObjectGetter none = [](const RefObjectSearchKind&) { return std::vector<ObjectPtr>{}; };
    auto p = QP::toPredicateForSearchForKeyword(kw, none);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->subpredicates().size(), 6u);
    auto receipt = p->subpredicates()[4];
    EXPECT_EQ(receipt->subpredicates()[0]->value(), 4);
    // 5 text keys, amount, tax, 9 option references.
    EXPECT_EQ(receipt->subpredicates()[1]->subpredicates().size(), 5u + 2u + 9u);
    auto card = p->subpredicates()[3]->subpredicates()[1];
    EXPECT_EQ(card->subpredicates().size(), 15u + 1u); // no region table: only the stored-value member
    // The group at index 5 starts with its own compound, which narrows receipts to invoices by
    // docType and reserveInteger0.
    auto invoice = p->subpredicates()[5]->subpredicates()[0];
    EXPECT_EQ(keyPaths(invoice), (QStringList{"docType", "reserveInteger0"}));

    // Without a getter: text members only, and no numeric members for a text that is no number.
    QP w;
    auto word = QP::toPredicateForSearchForKeyword(w.addKeywordBegins("abc"), {});
    EXPECT_EQ(word->subpredicates()[3]->subpredicates()[1]->subpredicates().size(), 15u);
    EXPECT_EQ(word->subpredicates()[4]->subpredicates()[1]->subpredicates().size(), 5u);

    // A region table answering adds the member by localised name; an empty answer still adds it.
    QP::setRegionIDSearcher([](const TextSearchKind&) { return QStringList{}; });
    auto withRegion = QP::toPredicateForSearchForKeyword(kw, none);
    QP::setRegionIDSearcher({});
    // 15 text members, the stored-value member and the one by localised name make 17.
    EXPECT_EQ(withRegion->subpredicates()[3]->subpredicates()[1]->subpredicates().size(), 17u);

    // A keyword condition of another kind gives nothing.
    QP::QueryPredicate number(Option::keyword, makeSearchKind(NumberSearchKind(NumberSearchKind::eq, 1)), 1);
    EXPECT_FALSE(QP::toPredicateForSearchForKeyword(number, none));
    EXPECT_FALSE(QP::toPredicateForClientForKeyword(number, {}));

    // inCollection: one numeric member per converted string, for each numeric key.
    QP::QueryPredicate coll(Option::keyword,
                            makeSearchKind(TextSearchKind::makeInCollection({"x", "3", "4"})), 1);
    auto c = QP::toPredicateForClientForKeyword(coll, {});
    auto members = c->subpredicates()[4]->subpredicates()[1]->subpredicates();
    // Five text keys, then amount and tax; without a getter there are no option members. Index 5
    // is therefore amount, and it holds two members because "x" is not a number while "3" and "4"
    // are.
    ASSERT_EQ(members.size(), 7u);
    EXPECT_EQ(members[5]->subpredicates().size(), 2u);
    EXPECT_EQ(members[5]->subpredicates()[0]->keyPath(), "receiptInfo.amount");
}

TEST(DocStoreQueryTranslation, FirstMatchingRegionIsTheLowestId) {
    // Two regions of the same name, written highest id first.
    const QString share = QString::fromStdString(qv::testing::makeTempDir("regions"));
    QDir().mkpath(share + "/QVDBManager/aa.lproj");
    QFile f(share + "/QVDBManager/aa.lproj/QVRegions.plist");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 0x0411 is 1041 and 0x0011 is 17, so a lookup in file order would return the wrong one first.
    // The names differ in case, which the match has to ignore.
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>0x0411</key><string>Japan</string><key>0x0011</key><string>JAPAN</string>"
            "<key>-1</key><string>Unknown</string></dict></plist>\n");
    // Closing writes out the buffered text before the lookups read the file.
    f.close();
    // A null array means the variable was not set, which differs from set but empty. The restore
    // below depends on that difference.
    const QByteArray saved = qgetenv("QV_SHARE_DIR");
    qputenv("QV_SHARE_DIR", share.toUtf8());
    const auto first = RegionTable::searchFirstRegionID(RegionTable::nameEquals("japan"), QString("aa"));
    // Naming no language must still find the table of aa.
    const auto any = RegionTable::searchFirstRegionID(RegionTable::nameEquals("japan"), std::nullopt);
    const auto all = RegionTable::searchRegionIDs(RegionTable::nameEquals("japan"), std::nullopt);
    if (saved.isNull())
        qunsetenv("QV_SHARE_DIR");
    else
        qputenv("QV_SHARE_DIR", saved);
    EXPECT_EQ(first, QString("0x0011"));
    EXPECT_EQ(any, QString("0x0011"));
    EXPECT_EQ(all, (QStringList{"0x0011", "0x0411"}));
}

TEST(DocStoreQueryTranslation, WildcardsAndLikeCharactersInTexts) {
    const QString path = QString::fromStdString(qv::testing::makeTempDir("like")) + "/Managed/store.sqlite";
    // A separate store, so these titles do not enter the contents of the shared fixture.
    auto stack = DataStackManager::setUp(path);
    // Titles come in pairs: a literal one and a neighbour that would match if the special
    // character acted as a wildcard or vanished. "50%" as a pattern would take in "500 off", and
    // "k\s" without its backslash would match "backslash".
    const QStringList titles{"xa*b?y", "xaZbQy", "50% off",     "500 off",
                             "a_b",    "acb",    "back\\slash", "backslash"};
    stack->performAndWait([&](TransactionContext& t) {
        for (const auto& title : titles)
            t.create<QVDocumentMO>([&](QVDocumentMO& d) { d.setValue("title", title); });
    });
    struct Case {
        QString text;
        QStringList expected;
    };
    const Case cases[] = {
        {"a*b?", {"xa*b?y"}}, {"50%", {"50% off"}}, {"a_b", {"a_b"}}, {"k\\s", {"back\\slash"}}};
    for (const auto& c : cases) {
        QP q;
        q.addTitleContains(c.text);
        QStringList found;
        for (auto& o : stack->mainContext().fetchObjects(
                 FetchRequest(QVEntityName::content, q.predicateForSearch(stack.get()))))
            found << o->stringValue("title");
        EXPECT_EQ(found, c.expected) << c.text.toStdString();
        QVariantList values;
        // These dictionaries hold nothing but a title, so a missing docCollection key has to pass
        // as having no parent.
        for (const auto& title : titles)
            values << QVariant(QVariantMap{{"title", title}});
        QStringList filtered;
        for (const auto& v : q.filter(values))
            filtered << v.toMap().value("title").toString();
        EXPECT_EQ(filtered, c.expected) << c.text.toStdString() << " (client form)";
    }

    // An empty text asked for equality finds an empty or an absent title.
    stack->performAndWait([&](TransactionContext& t) {
        // One title is an empty text and the next a null value. The eight earlier titles are not
        // empty, so the count of 2 is made up of just these.
        t.create<QVDocumentMO>([&](QVDocumentMO& d) { d.setValue("title", ""); });
        t.create<QVDocumentMO>([&](QVDocumentMO& d) { d.setValue("title", QVariant()); });
    });
    QP empty;
    empty.addTitleEquals("");
    EXPECT_EQ(stack->mainContext()
                  .fetchObjects(FetchRequest(QVEntityName::content, empty.predicateForSearch(stack.get())))
                  .size(),
              2u);
}
