/*
 * Runs content searches, folder listings and option lists against real SQLite stores and checks
 * the dictionaries they return. A test fills its own store in a transaction, then searches it and
 * reads either a result under FetchedResultsKey or an error under ErrorKey. Searches for the user
 * interface return encoded chunks, which have to go through decodeChunk before their records can
 * be read. The chunk limit and the search calendar are process-wide, so tests that change them
 * must put them back.
 */
#include "QVDBManager/StackSearches.h"

#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <sqlite3.h>

using namespace qv::db;
using QP = QVContentQueryPredicate;
using SS = StackSearches;
using OS = OptionSearches;

namespace {

// Each call makes a new temporary directory, so no test sees the rows of another.
std::unique_ptr<DataStackManager> freshStack() {
    const QString path = QString::fromStdString(qv::testing::makeTempDir("stack")) + "/Managed/store.sqlite";
    return DataStackManager::setUp(path);
}

// Sorted, so that comparisons do not depend on the order of the search. The test of sortInfos
// reads the list directly for that reason.
QStringList titles(const SS::ContentList& list) {
    QStringList out;
    for (const auto& c : list)
        out << c->title();
    out.sort();
    return out;
}

struct ChunkLimit {
    // The old limit is saved in the initialiser list, before the body sets the new one. Because
    // the destructor restores that value, these objects can be nested, as the chunk test does.
    explicit ChunkLimit(qint64 n) : previous(SS::chunkLimit()) { SS::setChunkLimit(n); }
    ~ChunkLimit() { SS::setChunkLimit(previous); }
    qint64 previous;
};

// Receipts with tax amounts (gst, pst, hst, qst, othertax as the JSON text of reserveText46).
std::unique_ptr<DataStackManager> receiptStore() {
    auto stack = freshStack();
    stack->performAndWait([](TransactionContext& t) {
        // The place in the tax list says which tax it is. Apart from the last receipt the amounts
        // are 10, so a hit on 1200, 5 or 7 cannot come from the amount.
        auto receipt = [&](const char* title, const char* taxes, double amount, bool trashed = false) {
            t.create<QVReceiptMO>([&](QVReceiptMO& r) {
                r.setValue("title", title);
                r.setValue("reserveText46", taxes);
                r.setValue("amount", amount);
                r.setValue("isInTrash", trashed);
            });
        };
        receipt("gst 1200", "[1200,0,0,0,0]", 10);
        receipt("othertax 1200", "[0,0,0,0,1200]", 10);
        receipt("five and seven", "[5,7,0,0,0]", 10);
        receipt("only five", "[5,0,0,0,0]", 10);
        // A list shorter than five is still read: this receipt is found by 1200 when the trash is
        // not excluded.
        receipt("trashed 1200", "[1200]", 10, true);
        receipt("amount 450", "[]", 450);
        // Has 1200 in its title but no taxes, and is not expected among the results for the number
        // 1200.
        t.create<QVDocumentMO>([](QVDocumentMO& d) {
            d.setValue("title", "notes 1200");
            d.setValue("documentMemo", "memo");
        });
    });
    return stack;
}

} // namespace

TEST(DocStoreStackSearches, QuerySearchFindsReceiptsByTaxes) {
    auto stack = receiptStore();
    // Runs inside syncSearchForUI, as the user interface's searches do. The default cancel
    // function is empty, which lets the search run to its end.
    auto search = [&](const QP& q, const SS::Cancel& cancel = {}) {
        return stack->syncSearchForUI(
            [&](ObjectContext&) { return SS::searchContents(*stack, q, {}, cancel); });
    };
    // No conditions: no store predicate and no numeric keyword, so nothing is searched.
    EXPECT_TRUE(search(QP()).empty());

    // A numeric keyword is compared with the taxes whatever their place in the list, so both the
    // first and the fifth are found. Trashed receipts are included until the query excludes them.
    QP number;
    number.addKeywordBegins("1200");
    EXPECT_EQ(titles(search(number)), (QStringList{"gst 1200", "othertax 1200", "trashed 1200"}));
    QP outside = number;
    outside.addIsInTrash(false);
    EXPECT_EQ(titles(search(outside)), (QStringList{"gst 1200", "othertax 1200"}));

    // Both numbers must be met, though by different taxes: [5,7,0,0,0] satisfies the two keywords
    // and [5,0,0,0,0] just one.
    QP two;
    two.addKeywordBegins("5");
    two.addKeywordBegins("7");
    EXPECT_EQ(titles(search(two)), (QStringList{"five and seven"}));

    // A leading space keeps the text from being a number, in line with the converter's rules, so
    // no tax search takes place.
    QP spaced;
    spaced.addKeywordBegins(" 1200");
    EXPECT_TRUE(search(spaced).empty());
    // 1.2e3 is read as 1200 and gives the same three receipts.
    QP exponent;
    exponent.addKeywordBegins("1.2e3");
    EXPECT_EQ(titles(search(exponent)), (QStringList{"gst 1200", "othertax 1200", "trashed 1200"}));

    // With a numeric keyword running the receipt search, a word-and-number collection is met by
    // the text keys or by the amount.
    QP mixed({{QP::QueryPredicate(QP::QueryOption::keyword,
                                  makeSearchKind(TextSearchKind::makeInCollection({"word", "450"})), 1)}});
    // The keyword 0 is there to start the receipt search. Of the receipts, the one with amount 450
    // also meets the collection.
    mixed.addKeywordBegins("0");
    EXPECT_EQ(titles(search(mixed)), (QStringList{"amount 450"}));

    // The cancel function says yes at the first question. Counting the questions shows that the
    // empty result comes with the function having been consulted.
    int asked = 0;
    EXPECT_TRUE(search(number, [&] {
                    ++asked;
                    return true;
                }).empty());
    EXPECT_GT(asked, 0);

    // Found by the query and again by the id list: returned once.
    QString notesId;
    // The store holds a single document, so the loop ends with its id.
    for (const auto& o : stack->mainContext().fetchObjects(FetchRequest(QVEntityName::document)))
        notesId = o->stringValue("contentId");
    ASSERT_FALSE(notesId.isEmpty());
    // Supplies further content ids for a query, which the search adds to what the query itself
    // finds.
    auto ids = [&](const QP&) { return QStringList{notesId}; };
    QP widened;
    widened.addKeywordBegins("notes");
    auto once =
        stack->syncSearchForUI([&](ObjectContext&) { return SS::searchContents(*stack, widened, ids, {}); });
    EXPECT_EQ(titles(once), QStringList{"notes 1200"});

    QP sorted;
    sorted.addDocType(searchdomain::DocType::receipt);
    // Amount descending, then title ascending. After the receipt with 450 the other five tie at
    // 10, so the title decides and "five and seven" comes next.
    sorted.sortInfos = std::vector<QP::SortInfo>{{"amount", false}, {"title", true}};
    auto list = search(sorted);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0]->title(), "amount 450");
    EXPECT_EQ(list[1]->title(), "five and seven");
}

TEST(DocStoreStackSearches, ChunksAndContentDictionaries) {
    auto stack = receiptStore();
    ChunkLimit limit(2);
    // The prefix selects by title: "o" finds "othertax 1200" and "only five", which fill one chunk
    // of two exactly, and no empty chunk may follow.
    auto chunksFor = [&](const char* prefix) {
        QP q;
        q.addTitleBegins(prefix);
        return SS::searchContentsForUI(*stack, q, {}, {});
    };
    EXPECT_EQ(chunksFor("o").size(), 1u); // two contents
    EXPECT_EQ(chunksFor("only").size(), 1u);
    EXPECT_EQ(chunksFor("gst").size(), 1u);
    EXPECT_TRUE(chunksFor("nothing").empty());
    // This ready-made query leaves out the trash, so it gives five receipts, where the plain
    // document-type condition in the test above gave six.
    QP receipts = QP::queryByDocType(searchdomain::DocType::receipt);
    auto chunks = SS::searchContentsForUI(*stack, receipts, {}, {});
    // Five records at two per chunk make chunks of 2, 2 and 1.
    ASSERT_EQ(chunks.size(), 3u); // 5 receipts outside the trash
    int total = 0;
    for (const auto& c : chunks) {
        // A chunk is a dictionary with one key, whose value is the encoded bytes of a list of
        // records.
        ASSERT_EQ(c.keys(), QStringList{"FetchedResultsKey"});
        total += SS::decodeChunk(c.value("FetchedResultsKey").toByteArray()).size();
    }
    EXPECT_EQ(total, 5);
    {
        // Five records at three per chunk make two. The inner object restores the limit of 2 at
        // the end of its block.
        ChunkLimit three(3);
        EXPECT_EQ(SS::searchContentsForUI(*stack, QP::queryByDocType(searchdomain::DocType::receipt), {}, {})
                      .size(),
                  2u);
    }
    {
        // Chunks encoded while the next ones are made keep the records in the search's order.
        const auto idsOf = [](const SS::Chunks& found) {
            QStringList ids;
            for (const auto& c : found)
                for (const QVariant& r : SS::decodeChunk(c.value("FetchedResultsKey").toByteArray()))
                    ids << r.toMap().value(QVItemAttributeKey::kObjectIdKeyText).toString();
            return ids;
        };
        QStringList whole;
        {
            // A limit above the number of records gives the order without any splitting, as the
            // reference for the run with one record per chunk.
            ChunkLimit all(100);
            whole = idsOf(SS::searchContentsForUI(*stack, receipts, {}, {}));
        }
        ChunkLimit zero(0); // taken as 1
        const auto one = SS::searchContentsForUI(*stack, receipts, {}, {});
        EXPECT_EQ(one.size(), 5u);
        EXPECT_EQ(whole.size(), 5);
        EXPECT_EQ(idsOf(one), whole);
    }
    // The limit is 2 again here. The objects are converted inside the same call that fetched them.
    stack->syncSearchForUI([&](ObjectContext&) {
        auto all = SS::searchContents(*stack, receipts, {}, {});
        ASSERT_EQ(all.size(), 5u);
        // Three contents need a second chunk, two fill one exactly, and none give an empty list.
        // The size check above keeps begin() + 3 within the list.
        EXPECT_EQ(SS::asDictionaryForUI({all.begin(), all.begin() + 3}, std::nullopt, {}).size(), 2u);
        EXPECT_EQ(SS::asDictionaryForUI({all.begin(), all.begin() + 2}, std::nullopt, {}).size(), 1u);
        EXPECT_TRUE(SS::asDictionaryForUI({}, std::nullopt, {}).isEmpty());
    });
    // A cancel during the conversion keeps the chunks finished before it.
    int calls = 0;
    // The first four questions are answered no and the later ones yes, which leaves one finished
    // chunk of three. The number depends on how often the conversion asks, so moving or adding a
    // cancel check there can change it.
    auto partial = stack->syncSearchForUI([&](ObjectContext&) {
        auto contents = SS::searchContents(*stack, receipts, {}, {});
        return SS::asDictionaryForUI(contents, std::nullopt, [&] { return ++calls > 4; });
    });
    EXPECT_EQ(partial.size(), 1u);

    auto docs = stack->syncSearchForUI([&](ObjectContext&) {
        return SS::searchContents(*stack, QP::queryByDocType(searchdomain::DocType::document), {}, {});
    });
    ASSERT_EQ(docs.size(), 1u);
    // With no keys requested and sub-entity details switched off, the object id is still present,
    // so a record can be identified.
    QP bare;
    bare.includesInfoOfSubEntity = false;
    const QVariantMap plain = SS::contentDictionary(*docs[0], bare);
    EXPECT_EQ(plain.keys(), QStringList{"objectId"});
    // Sub-entity details are on unless switched off. They arrive as a nested map, named
    // documentInfo for a document and receiptInfo for a receipt.
    QP full;
    full.keysToFetch = std::vector<QVItemAttributeKey>{{QVEntityName::content, "title"}};
    const QVariantMap withSub = SS::contentDictionary(*docs[0], full);
    EXPECT_EQ(withSub.value("title"), "notes 1200");
    EXPECT_EQ(withSub.value("documentInfo").toMap().value("documentMemo"), "memo");

    stack->performAndWait([](TransactionContext& t) {
        // The value 1 in reserveInteger0 is what makes this receipt an invoice for the status
        // query. The receipts from receiptStore do not set it, so exactly one is found.
        t.create<QVReceiptMO>([](QVReceiptMO& r) {
            r.setValue("reserveInteger0", 1);
            r.setValue("reserveText44", "inv");
        });
    });
    auto invoices = stack->syncSearchForUI([&](ObjectContext&) {
        return SS::searchContents(*stack, QP::queryByDocTypeStatus(searchdomain::DocTypeStatus::invoice), {},
                                  {});
    });
    ASSERT_EQ(invoices.size(), 1u);
    EXPECT_EQ(SS::contentDictionary(*invoices[0], full).value("receiptInfo").toMap().value("reserveText44"),
              "inv");
}

TEST(DocStoreStackSearches, FolderTreeAndLabels) {
    auto stack = freshStack();
    stack->performAndWait([](TransactionContext& t) {
        // Sets isTopLevel on all the folders it makes, including those placed under another folder
        // afterwards. Those must still not show up among the top-level items.
        auto folder = [&](const char* name, bool expanded) {
            return t.create<QVFolderMO>([&](QVFolderMO& f) {
                f.setValue("name", name);
                f.setValue("isExpanded", expanded);
                f.setValue("isTopLevel", true);
            });
        };
        // The tree is Open with ClosedChild, which holds Hidden; Closed with Inner; Empty on its
        // own; and an alias of Open. Open, Hidden, Inner and Empty are expanded.
        auto open = folder("Open", true);
        auto closedChild = folder("ClosedChild", false);
        closedChild->addObject("subFolders", folder("Hidden", true));
        open->addObject("subFolders", closedChild);
        folder("Empty", true);
        auto closed = folder("Closed", false);
        closed->addObject("subFolders", folder("Inner", true));
        auto alias = t.create<QVFolderAliasMO>();
        alias->setValue("isTopLevel", true);
        alias->setValue("name", "Alias");
        alias->setObject("originalFolder", open);
    });
    const QVariantMap r = SS::searchAllTopLevelItems(*stack, true);
    ASSERT_TRUE(r.contains("FetchedResultsKey"));
    // Keyed by name so that the checks do not depend on the order of the items.
    QHash<QString, QVariantMap> byName;
    for (const auto& v : r.value("FetchedResultsKey").toList())
        byName[v.toMap().value("name").toString()] = v.toMap();
    EXPECT_EQ(byName.size(), 4);
    // Where there are no children to show, the key is left out instead of holding an empty list.
    // That applies to an expanded folder without children, to a collapsed one, and to an alias
    // even when its original is expanded.
    EXPECT_FALSE(byName["Empty"].contains("subFolders"));
    EXPECT_FALSE(byName["Closed"].contains("subFolders"));
    EXPECT_FALSE(byName["Alias"].contains("subFolders"));
    // The descent stops at a collapsed folder: ClosedChild is listed under Open, but Hidden below
    // it is not.
    const QVariantList subs = byName["Open"].value("subFolders").toList();
    ASSERT_EQ(subs.size(), 1);
    EXPECT_EQ(subs[0].toMap().value("name"), "ClosedChild");
    EXPECT_FALSE(subs[0].toMap().contains("subFolders"));

    const QVariantMap roots = SS::searchAllRootFolders(*stack);
    // Open, Empty and Closed. The alias counts as a top-level item but not as a root folder.
    EXPECT_EQ(roots.value("FetchedResultsKey").toList().size(), 3);
    const QVariantMap labels = SS::searchAllLabels(*stack);
    EXPECT_TRUE(labels.value("FetchedResultsKey").toList().isEmpty());
    // Takes the id of a real folder and replaces its final number with 999, which gives a
    // well-formed id that has no row behind it.
    ObjectID missing =
        ObjectID::fromURIRepresentation(stack->mainContext()
                                            .fetchObjects(FetchRequest(QVEntityName::folder))[0]
                                            ->stringObjectID()
                                            .replace(QRegularExpression("/p\\d+$"), "/p999"))
            .value();
    const QVariantMap bad = SS::searchSubFolders(*stack, missing);
    // A failure leaves ErrorKey as the sole key, so a caller can tell the outcome from the keys
    // alone.
    EXPECT_EQ(bad.keys(), QStringList{"ErrorKey"});
    ASSERT_TRUE(errorFromValue(bad.value("ErrorKey")));
    EXPECT_EQ(errorFromValue(bad.value("ErrorKey"))->kind().kind(), ErrorKind::managedObjectNotExist);

    // A failed result travels as a binary property list (as it does over the bus) and reads back
    // as the same error; so does an internal error with the SQLite error it wraps.
    const auto sqliteFailure = std::make_exception_ptr(QVDB_ERROR(
        ErrorKind::makeInternalError(std::make_exception_ptr(SQLiteError(SQLITE_FULL, "disk full"))),
        QStringLiteral("fetchResults(_:)")));
    // Covers a simple store error and one that wraps another exception. The form sent has to
    // consist of values a property list can hold, or writing it would not succeed.
    for (const QVariantMap& result : {bad, QVariantMap{{kErrorKey, errorValue(sqliteFailure)}}}) {
        bool ok = false;
        const QByteArray wire = qv::plist::toPlistData(result, qv::plist::Format::Binary, &ok);
        ASSERT_TRUE(ok);
        const auto sent = errorFromValue(result.value(kErrorKey));
        const auto received = errorFromValue(qv::plist::fromPlistData(wire).toMap().value(kErrorKey));
        ASSERT_TRUE(sent && received);
        // Kind, value, function and message are compared one by one, since errors made on either
        // side of the encoding are separate objects.
        EXPECT_EQ(received->kind().kind(), sent->kind().kind());
        EXPECT_EQ(received->kind().value(), sent->kind().value());
        EXPECT_EQ(received->function(), sent->function());
        EXPECT_STREQ(received->what(), sent->what());
    }
    const auto full = errorFromValue(errorValue(sqliteFailure));
    ASSERT_TRUE(full && full->kind().error());
    // The wrapped error is held as an exception pointer, so its type can be found just by throwing
    // it again and catching it.
    try {
        std::rethrow_exception(full->kind().error());
    } catch (const SQLiteError& e) {
        EXPECT_EQ(e.code(), SQLITE_FULL);
    } catch (...) {
        ADD_FAILURE() << "the wrapped SQLite error did not come back";
    }
    EXPECT_FALSE(errorFromValue(QVariantMap{{"kind", "param"}})); // not a store error's form

    // Without this flag the test would also pass if the callback were never run. It is read
    // straight after the call, so the callback must have finished by then.
    bool called = false;
    SS::searchContents(*stack, Predicate::falsePredicate(), std::nullopt, {}, [&](const QVariantMap& m) {
        called = true;
        EXPECT_TRUE(m.value("FetchedResultsKey").value<SS::Chunks>().isEmpty());
    });
    EXPECT_TRUE(called);
}

TEST(DocStoreOptionSearches, ListsCountsAndCandidates) {
    auto stack = freshStack();
    stack->performAndWait([](TransactionContext& t) {
        t.create<QVDocumentMO>();
        t.create<QVDocumentMO>();
        t.create<QVPhotoMO>()->setValue("isInTrash", true);
        t.create<QVReceiptMO>()->setValue("reserveInteger0", 1);
        auto v = t.create<QVVendorMO>([](QVVendorMO& o) { o.setValue("value", "Bistro"); });
        t.create<QVReceiptMO>()->setObject("vendor", v);
        t.create<QVLabelMO>([](QVLabelMO& l) { l.setValue("name", "Red"); });
        t.create<QVBusinessCardMO>([](QVBusinessCardMO& c) { c.setValue("fullName", "Ann"); });
    });
    // "Nothing" is an unknown name and "Title" has no option list. Both are left out of the answer
    // without making it fail. The keys come back sorted, since QVariantMap orders them.
    const QVariantMap r =
        OS::searchOptions(*stack, {"DocType", "Label", "Nothing", "Title", "Vendor", "History"});
    ASSERT_TRUE(r.contains("FetchedResultsKey")) << r.keys().join(",").toStdString();
    const QVariantMap lists = r.value("FetchedResultsKey").toMap();
    EXPECT_EQ(lists.keys(), (QStringList{"DocType", "History", "Label", "Vendor"}));
    const QVariantList types = lists.value("DocType").toList();
    ASSERT_EQ(types.size(), 4);
    // The list has one entry per document type: two documents, a photo type that is hidden because
    // its single item is in the trash, the business card, and two receipts of which one is also
    // counted as an invoice.
    EXPECT_EQ(types[0].toMap().value("referenceCount"), 2);
    EXPECT_EQ(types[1].toMap().value("isHidden"), true);
    EXPECT_EQ(types[2].toMap().value("value"), "bussiness card");
    EXPECT_EQ(types[3].toMap().value("referenceCount"), 2);
    EXPECT_EQ(types[3].toMap().value("invoicereferenceCount"), 1);
    EXPECT_FALSE(types[0].toMap().contains("isPreset"));
    const QVariantList history = lists.value("History").toList();
    ASSERT_EQ(history.size(), 8);
    EXPECT_EQ(history[0].toMap().value("code"), 11);
    EXPECT_EQ(history[0].toMap().value("value"), "recentScan");

    // No default category: the whole answer is the error.
    const QVariantMap failed = OS::searchOptions(*stack, {"Label", "Category"});
    // One list that cannot be built replaces the whole answer, so the labels requested beside it
    // are not returned either.
    EXPECT_EQ(failed.keys(), QStringList{"ErrorKey"});
    EXPECT_EQ(errorFromValue(failed.value("ErrorKey"))->kind().kind(), ErrorKind::managedObjectNotExist);
    stack->performAndWait([](TransactionContext& t) {
        // Code 0 with an empty value marks the default category, and the category list needs
        // exactly one of them.
        auto top = t.create<QVCategoryMO>([](QVCategoryMO& c) {
            c.setValue("code", 0);
            c.setValue("value", "");
        });
        auto food = t.create<QVCategoryMO>([](QVCategoryMO& c) {
            c.setValue("code", 1);
            c.setValue("value", "Food");
        });
        food->addObject("children",
                        t.create<QVCategoryMO>([](QVCategoryMO& c) { c.setValue("value", "Lunch"); }));
        (void)top;
    });
    const QVariantList categories =
        OS::searchOptions(*stack, {"Category"}).value("FetchedResultsKey").toMap().value("Category").toList();
    ASSERT_EQ(categories.size(), 2);
    // Both categories must come with a child whose code is 0 in first place, including the default
    // one, which was given no children above. Calling first() requires the list not to be empty.
    for (const auto& c : categories)
        EXPECT_EQ(c.toMap().value("children").toList().first().toMap().value("code").toLongLong(), 0);
    // Two default categories are as wrong as none.
    stack->performAndWait([](TransactionContext& t) {
        t.create<QVCategoryMO>([](QVCategoryMO& c) {
            c.setValue("code", 0);
            c.setValue("value", "");
        });
    });
    EXPECT_EQ(OS::searchOptions(*stack, {"Category"}).keys(), QStringList{"ErrorKey"});

    // The letter "b" finds "Bistro" regardless of case. Label takes no part in candidates and is
    // dropped, while FullName stays with an empty list because "Ann" does not match.
    const QVariantMap candidates =
        OS::searchCandidates(*stack, {"Vendor", "FullName", "Label", "Title"}, "b", 5);
    const QVariantMap found = candidates.value("FetchedResultsKey").toMap();
    EXPECT_EQ(found.keys(), (QStringList{"FullName", "Title", "Vendor"}));
    ASSERT_EQ(found.value("Vendor").toList().size(), 1);
    EXPECT_EQ(found.value("Vendor").toList()[0].toMap().value("value"), "Bistro");
    EXPECT_TRUE(found.value("FullName").toList().isEmpty());
}

TEST(DocStoreStackSearches, CollectionKeywordLedByANumberIsANumericKeyword) {
    auto stack = receiptStore();
    stack->performAndWait([](TransactionContext& t) {
        t.create<QVReceiptMO>([](QVReceiptMO& r) {
            r.setValue("title", "pst 450");
            // 450 is the second tax, and the amount is kept at 10 so that the amount cannot be the
            // reason this receipt is found. "amount 450" is the opposite case, with an empty tax
            // list.
            r.setValue("reserveText46", "[0,450,0,0,0]");
            r.setValue("amount", 10.0);
        });
    });
    // Led by 450, the collection is a numeric keyword: receipts with a tax of 450 are found
    // without the collection's text or amount having to match.
    QP q({{QP::QueryPredicate(QP::QueryOption::keyword,
                              makeSearchKind(TextSearchKind::makeInCollection({"450", "word"})), 1)}});
    auto found =
        stack->syncSearchForUI([&](ObjectContext&) { return SS::searchContents(*stack, q, {}, {}); });
    EXPECT_EQ(titles(found), (QStringList{"amount 450", "pst 450"}));
}

TEST(DocStoreOptionSearches, HistoryCountsAndStoredListOrder) {
    // Must be set before the lists are requested, because the history counts are worked out from
    // its current time and zone.
    SearchCalendar cal;
    const QDateTime now(QDate(2024, 5, 8), QTime(12, 0), QTimeZone::utc());
    cal.now = [now] { return now; };
    cal.timeZone = QTimeZone::utc();
    cal.locale = QLocale::c();
    SearchCalendar::setCurrent(cal);

    auto stack = freshStack();
    stack->performAndWait([&](TransactionContext& t) {
        // Gives a document its scan date through a scan record of its own. The document made
        // without such a record must not be counted in the history.
        auto scanned = [&](const QDateTime& when, bool trashed = false) {
            auto info = t.create<QVScanInfoMO>([&](QVScanInfoMO& s) { s.setValue("createDate", when); });
            t.create<QVDocumentMO>([&](QVDocumentMO& d) {
                d.setObject("scanInfo", info);
                d.setValue("isInTrash", trashed);
            });
        };
        scanned(now.addSecs(-3 * 3600));                                      // today
        // 30 April lies inside the fourteen days that start on 25 April, but before 2 May, where
        // this week starts.
        scanned(now.addDays(-8));                                             // recent, not this week
        scanned(QDateTime(QDate(2022, 1, 1), QTime(9, 0), QTimeZone::utc())); // long ago
        scanned(now.addSecs(-3600), true);                                    // in the trash
        t.create<QVDocumentMO>();                                             // never scanned
        auto vendor = [&](const char* value, qint64 sequence, bool hidden) {
            t.create<QVVendorMO>([&](QVVendorMO& v) {
                v.setValue("value", value);
                v.setValue("sequence", sequence);
                v.setValue("isHidden", hidden);
            });
        };
        // The vendors are added out of order on purpose. The sequence is compared first, which
        // puts z ahead, and the value settles the tie between A and b. Being hidden does not take
        // a vendor off the list.
        vendor("b", 1, false);
        vendor("A", 1, false);
        vendor("z", 0, true);
    });
    const QVariantMap lists =
        OS::searchOptions(*stack, {"History", "Vendor"}).value("FetchedResultsKey").toMap();
    // Put back before the first assertion, because a failed ASSERT leaves the test at once and
    // would hand the fixed clock to later tests.
    SearchCalendar::resetToSystem();

    const QVariantList history = lists.value("History").toList();
    ASSERT_EQ(history.size(), 8);
    struct Count {
        const char* value;
        qint64 count;
    };
    // The scan from this morning is in every row but longAgo. The one from 30 April adds to
    // recentScan and to the month, quarter and year rows. The scan from 2022 is the one under
    // longAgo.
    const Count expected[] = {{"recentScan", 2}, {"today", 1},         {"threeDays", 1}, {"thisWeek", 1},
                              {"thisMonth", 2},  {"threeMonthAgo", 2}, {"thisYear", 2},  {"longAgo", 1}};
    for (int i = 0; i < 8; ++i) {
        const QVariantMap e = history[i].toMap();
        EXPECT_EQ(e.value("value"), expected[i].value) << i;
        EXPECT_EQ(e.value("referenceCount").toLongLong(), expected[i].count) << expected[i].value;
        // The trashed scan is from today, yet it raises neither the count for today nor the trash
        // count, which stays 0 in this list.
        EXPECT_EQ(e.value("referenceCountInTrash").toLongLong(), 0) << expected[i].value;
    }

    const QVariantList vendors = lists.value("Vendor").toList();
    QStringList order;
    for (const auto& v : vendors)
        order << v.toMap().value("value").toString();
    EXPECT_EQ(order, (QStringList{"z", "A", "b"}));
    ASSERT_EQ(vendors.size(), 3);
    EXPECT_EQ(vendors[0].toMap().value("isHidden"), true);
}

TEST(DocStoreStackSearches, RelatedObjectsInContentDictionaries) {
    auto stack = freshStack();
    stack->performAndWait([](TransactionContext& t) {
        auto inbox = t.create<QVFolderMO>([](QVFolderMO& f) { f.setValue("indexPath", "file:///u/Inbox/"); });
        t.create<QVDocumentMO>([&](QVDocumentMO& d) {
            d.setValue("title", "filed");
            d.setObject("contentFolder", inbox);
        });
    });
    QP q;
    q.addTitleBegins("filed");
    // Sub-entity details are switched off and a single key is requested, so the record shows how
    // the relation itself is presented.
    q.includesInfoOfSubEntity = false;
    q.keysToFetch = std::vector<QVItemAttributeKey>{{QVEntityName::content, "contentFolder"}};
    // Returns an empty map when nothing was found, so that a failed search shows up in the checks
    // and not as an access beyond the list.
    auto dictionaryOf = [&](const QP& query) {
        auto chunks = SS::searchContentsForUI(*stack, query, {}, {});
        EXPECT_EQ(chunks.size(), 1u);
        if (chunks.isEmpty()) return QVariantMap();
        const QVariantList list = SS::decodeChunk(chunks[0].value("FetchedResultsKey").toByteArray());
        return list.isEmpty() ? QVariantMap() : list[0].toMap();
    };
    // Without relation keys the folder is named by its id; with them it carries the asked attributes.
    const QVariantMap plain = dictionaryOf(q);
    EXPECT_EQ(plain.value("contentFolder").metaType(), QMetaType::fromType<QString>());
    // Maps a relation to the attributes wanted from the object at its other end. The same query is
    // reused with this one change, so the difference in form comes from it: a string before, a map
    // now.
    q.KeysOfRelationToFetch =
        QP::KeysOfRelation{{{QVEntityName::content, "contentFolder"}, {{QVEntityName::folder, "indexPath"}}}};
    const QVariantMap detailed = dictionaryOf(q);
    EXPECT_EQ(detailed.value("contentFolder").toMap().value("indexPath"), "file:///u/Inbox/");
}
