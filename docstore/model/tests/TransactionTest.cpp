/*
 * Exercises transactions from the block to the file: what a block sees, what its commit writes and
 * reports, and what remains when it fails. Many tests fill a store in one performAndWait() block
 * and check it in a later block or through the main context, so that the values come from saved
 * data. Failure tests compare dumpStore() texts taken before and after, and read the thrown kind
 * through kindOf(), where ErrorKind::unknown means that nothing was thrown. The failures come from
 * exceptions, injected statement errors, constraint violations and a real page limit.
 */
#include "Fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace qv::db;
using qvdbtest::count;
using qvdbtest::dumpStore;
using qvdbtest::freshStorePath;
using qvdbtest::kindOf;
using qvdbtest::openStore;

TEST(DocStoreTransaction, FetchOnContentGivesEveryKindAndRelationsKeepOrderInversesAndDeleteRules) {
    auto stack = openStore();
    QString folderID, collectionID;
    stack->performAndWait([&](TransactionContext& t) {
        auto folder = t.create<QVFolderMO>([](QVFolderMO& f) { f.setValue("name", "Inbox"); });
        auto doc = t.create<QVDocumentMO>([&](QVDocumentMO& d) { d.setObject("contentFolder", folder); });
        t.create<QVPhotoMO>([&](QVPhotoMO& p) { p.setObject("contentFolder", folder); });
        t.create<QVBusinessCardMO>();
        t.create<QVReceiptMO>();
        // Ordered members: appended through the to-one side, then one moved to the front.
        for (int i = 0; i < 3; ++i)
            t.create<QVDocumentMO>([&](QVDocumentMO& d) {
                d.setValue("title", QString("page %1").arg(i));
                // Setting the to-one side appends the page to doc's ordered "documents", so the
                // list is page 0, page 1, page 2 after the loop.
                d.setObject("docCollection", doc);
            });
        auto last = doc->documents().back();
        // Inserting an object that is already a member moves it instead of adding it twice: the
        // order becomes page 2, page 0, page 1.
        doc->insertObject("documents", last, 0);
        for (int i = 0; i < 2; ++i)
            t.create<QVRAWDataMO>([&](QVRAWDataMO& r) {
                r.setValue("pageNumber", i + 1);
                doc->addObject("rawdatas", r.shared_from_this());
            });
        // The two members are the collection document and the photo. The three pages have a
        // docCollection but no folder.
        EXPECT_EQ(folder->contents().size(), 2u); // inverse kept in memory
    });
    stack->performAndWait([&](TransactionContext& t) {
        auto all = t.fetchObjects<QVContentMO>(FetchRequest(QVEntityName::content));
        QSet<QString> kinds;
        for (auto& c : all)
            kinds.insert(c->entity().name);
        EXPECT_EQ(kinds, (QSet<QString>{"Document", "Photo", "BusinessCard", "Receipt"}));
        // One collection, three pages, one photo, one card and one receipt make 7.
        EXPECT_EQ(all.size(), 7u);
        FetchRequest onlyContent(QVEntityName::content);
        // Without subentities the request matches only objects whose entity is Content itself. The
        // seven all belong to more specific entities, so the count is 0.
        onlyContent.includesSubentities = false;
        EXPECT_EQ(t.fetchCount(onlyContent), 0);

        auto folder = t.fetchObjects<QVFolderMO>(FetchRequest(QVEntityName::folder)).front();
        folderID = folder->stringObjectID();
        // Only the collection has members in "documents", so the count predicate picks it out from
        // the four documents.
        auto docs = t.fetchObjects<QVDocumentMO>(
            FetchRequest(QVEntityName::document, Predicate::count("documents", Op::Greater, 0)));
        ASSERT_EQ(docs.size(), 1u);
        collectionID = docs[0]->stringObjectID();
        QStringList titles;
        for (auto& d : docs[0]->documents())
            titles << d->title();
        EXPECT_EQ(titles, (QStringList{"page 2", "page 0", "page 1"}));
        // The comparison is between pointers: within one context, the inverse leads back to the
        // same object that the fetch returned.
        EXPECT_EQ(docs[0]->documents()[0]->docCollection(), docs[0]);
        EXPECT_EQ(docs[0]->contentFolder(), folder);
        EXPECT_EQ(folder->contents().size(), 2u);
    });
    // Deleting the collection takes its raw pages with it, and leaves the folder and the members.
    stack->performAndWait([&](TransactionContext& t) { t.deleteStringObjectIDs({collectionID}); });
    EXPECT_EQ(count(*stack, QVEntityName::rawData), 0);
    // Only the collection itself is gone, 7 - 1 = 6. Its pages survive with docCollection cleared,
    // while the raw data went with it.
    EXPECT_EQ(count(*stack, QVEntityName::content), 6);
    EXPECT_EQ(count(*stack, QVEntityName::content, Predicate::isNotNull("docCollection")), 0);
    // Deleting the folder nullifies its contents' folder.
    stack->performAndWait([&](TransactionContext& t) { t.deleteStringObjectIDs({folderID}); });
    // The folder held only the photo by now. The photo stays, so the count is still 6, and no
    // content points to a folder any more.
    EXPECT_EQ(count(*stack, QVEntityName::content), 6);
    EXPECT_EQ(count(*stack, QVEntityName::content, Predicate::isNotNull("contentFolder")), 0);
}

TEST(DocStoreTransaction, AFailedBlockLeavesNothingAndTheNextTransactionIsClean) {
    const QString path = freshStorePath();
    auto stack = openStore(path);
    const std::string before = dumpStore(path);
    bool handlerCalled = false, hookRan = false;
    // The block makes a change and registers a hook before it throws, so there is something to
    // undo. The std::runtime_error arrives as internalError, while neither the save handler nor
    // the hook runs.
    EXPECT_EQ(kindOf([&] {
                  stack->performAndWait(
                      [&](TransactionContext& t) {
                          t.create<QVFolderMO>();
                          t.onCommit([&] { hookRan = true; });
                          throw std::runtime_error("boom");
                      },
                      [&](TransactionContext&, const SaveInfo&) { handlerCalled = true; });
              }),
              ErrorKind::internalError);
    EXPECT_FALSE(handlerCalled);
    EXPECT_FALSE(hookRan);
    EXPECT_EQ(dumpStore(path), before);
    // A store error thrown by the block arrives unchanged.
    try {
        stack->performAndWait([&](TransactionContext&) {
            throw QVDB_ERROR(ErrorKind::makeInTrash("file:///x/"), "putBack(trashedDate:)");
        });
    } catch (const QVCoreDataError& e) {
        // Both the kind and the function name must be those of the thrown error; wrapping it as
        // internalError, as is done for foreign exceptions, would lose them for the caller.
        EXPECT_EQ(e.kind().kind(), ErrorKind::inTrash);
        EXPECT_EQ(e.function(), "putBack(trashedDate:)");
    }
    // The next transaction commits only its own change.
    SaveInfo seen;
    stack->performAndWait([&](TransactionContext& t) { t.create<QVLabelMO>(); },
                          [&](TransactionContext&, const SaveInfo& info) { seen = info; });
    EXPECT_EQ(count(*stack, QVEntityName::folder), 0);
    EXPECT_EQ(count(*stack, QVEntityName::label), 1);
    // The map is keyed by entity name, so a size of 1 means that only Label had insertions. A
    // folder left over from the failed block would show up here as a second key.
    EXPECT_EQ(seen.inserted.size(), 1u);
    EXPECT_EQ(seen.inserted.count("Label"), 1u);
}

TEST(DocStoreTransaction, NestedTransactionIsAnErrorNotADeadlock) {
    auto stack = openStore();
    ErrorKind::Case inner = ErrorKind::unknown;
    stack->performAndWait([&](TransactionContext& t) {
        t.create<QVLabelMO>();
        // Transactions run one at a time, so a nested call that waited for its turn would wait for
        // the block it is in. It throws instead. kindOf() catches the error inside the outer
        // block, which then commits its label as usual.
        inner = kindOf([&] { stack->performAndWait([](TransactionContext&) {}); });
    });
    EXPECT_EQ(inner, ErrorKind::param);
    EXPECT_EQ(count(*stack, QVEntityName::label), 1);
}

TEST(DocStoreTransaction, TransactionsFromManyThreadsRunOneAtATime) {
    auto stack = openStore();
    std::atomic<int> inside{0}, maxInside{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int j = 0; j < 5; ++j)
                stack->performAndWait([&](TransactionContext& t) {
                    // The counter is raised on entry and lowered as the last step of the block. If
                    // two blocks overlapped, one of them would see a value of 2 and maxInside
                    // would keep it.
                    maxInside = std::max(maxInside.load(), ++inside);
                    auto gen = t.generator(GeneratorKind::vendorID);
                    t.create<QVVendorMO>(
                        [&](QVVendorMO& v) { v.setValue("code", gen->generate(std::nullopt)); });
                    --inside;
                });
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(maxInside.load(), 1);
    // Eight threads with five transactions each give 40 vendors. The highest code is 40 as well; a
    // number handed out twice would leave the maximum below the count.
    EXPECT_EQ(count(*stack, QVEntityName::vendor), 40);
    EXPECT_EQ(stack->fetchMaxValue(QVItemAttributeKey(QVEntityName::vendor, "code")), 40);
}

TEST(DocStoreTransaction, DidSaveHandlerAndNotificationGetChangesPerEntity) {
    auto stack = openStore();
    QString labelID, folderID;
    stack->performAndWait([&](TransactionContext& t) {
        labelID = "";
        t.create<QVLabelMO>([](QVLabelMO& l) { l.setValue("name", "a"); });
        t.create<QVFolderMO>();
    });
    // The IDs are read in a block of their own, after the first commit, because inside the
    // creating block they would still be temporary.
    stack->performAndWait([&](TransactionContext& t) {
        labelID = t.fetchObjects<QVLabelMO>(FetchRequest(QVEntityName::label)).front()->stringObjectID();
        folderID = t.fetchObjects<QVFolderMO>(FetchRequest(QVEntityName::folder)).front()->stringObjectID();
    });
    QVariantMap posted;
    // The observer is added after the setup blocks, so posted can only hold the changes of the
    // transaction under test.
    auto token =
        stack->observeContextObjectsDidChange([&](const qv::Notification& n) { posted = n.userInfo; });
    SaveInfo info;
    int calls = 0;
    QString newContentID;
    stack->performAndWait(
        [&](TransactionContext& t) {
            // The block makes one insertion, one update and one deletion, on a different entity
            // each time. The new document points to the folder that is deleted further down, so
            // the save also has to deal with a relationship whose target goes away.
            auto folder = t.fetchExistingObject<QVFolderMO>(folderID);
            auto c = t.create<QVDocumentMO>([&](QVDocumentMO& d) { d.setObject("contentFolder", folder); });
            t.update<QVLabelMO>(*ObjectID::fromURIRepresentation(labelID),
                                [](QVLabelMO& l) { l.setValue("name", "b"); });
            t.deleteStringObjectIDs({folderID});
            // The hook keeps its own pointer to the document and reads the ID when it runs, after
            // the commit, when the ID is permanent. Reading it directly in the block would give
            // the temporary text.
            t.onCommit([&newContentID, c] { newContentID = c->stringObjectID(); });
        },
        [&](TransactionContext&, const SaveInfo& i) {
            ++calls;
            info = i;
        });
    stack->removeObserver(token);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(info.inserted["Document"].size(), 1u);
    EXPECT_FALSE(info.inserted["Document"][0]->objectID().isTemporaryID());
    EXPECT_EQ(info.inserted["Document"][0]->stringObjectID(), newContentID);
    ASSERT_EQ(info.updated["Label"].size(), 1u);
    EXPECT_EQ(info.updated["Label"][0]->stringObjectID(), labelID);
    ASSERT_EQ(info.deleted["Folder"].size(), 1u);
    EXPECT_EQ(info.deleted["Folder"][0]->stringObjectID(), folderID);
    // The notification carries ID texts instead of objects, in nested maps: first the kind of
    // change, then the entity name, then the list of IDs.
    EXPECT_EQ(posted.value("deleted").toMap().value("Folder").toStringList(), QStringList{folderID});
    EXPECT_EQ(posted.value("inserted").toMap().value("Document").toStringList(), QStringList{newContentID});

    // A block that only reads saves nothing and calls no handler.
    calls = 0;
    // performAndWait() hands back the value that the block returns, also when there is nothing to
    // save.
    const int v = stack->performAndWait(
        [&](TransactionContext& t) { return int(t.fetchCount(FetchRequest(QVEntityName::label))); },
        [&](TransactionContext&, const SaveInfo&) { ++calls; });
    EXPECT_EQ(v, 1);
    EXPECT_EQ(calls, 0);
}

TEST(DocStoreTransaction, PendingAndSavedOnlyFetchesDiffer) {
    auto stack = openStore();
    stack->performAndWait([&](TransactionContext& t) {
        t.create<QVLabelMO>([](QVLabelMO& l) { l.setValue("name", "kept"); });
        t.create<QVLabelMO>([](QVLabelMO& l) { l.setValue("name", "gone"); });
    });
    stack->performAndWait([&](TransactionContext& t) {
        t.create<QVLabelMO>([](QVLabelMO& l) { l.setValue("name", "new"); });
        t.deleteObject(t.label("gone"));
        auto names = [&](bool pending) {
            FetchRequest r(QVEntityName::label);
            // With pending changes the fetch includes the block's own unsaved insertion and
            // deletion; without them it gives the saved rows. Sorting by name makes the order of
            // both lists definite.
            r.includesPendingChanges = pending;
            r.sortDescriptors = {{"name", true, SortDescriptor::Comparator::Plain}};
            QStringList out;
            for (auto& d : t.context().fetchDictionaries(r))
                out << d.value("name").toString();
            return out;
        };
        // Saved are "gone" and "kept". Pending work removes "gone" and adds "new", so the first
        // list is kept, new and the second is still gone, kept.
        EXPECT_EQ(names(true), (QStringList{"kept", "new"}));
        EXPECT_EQ(names(false), (QStringList{"gone", "kept"}));
        // The reading side sees only what was saved and does not wait for this writer.
        std::thread reader(
            [&] { EXPECT_EQ(stack->newReadingContext()->fetchCount(FetchRequest(QVEntityName::label)), 2); });
        // The join happens inside the open transaction. If the reader had to wait for the writer,
        // neither thread would ever finish.
        reader.join();
    });
    EXPECT_EQ(count(*stack, QVEntityName::label), 2);
}

TEST(DocStoreTransaction, AnyStatementFailureOrAFullDiskLeavesTheFileAsBefore) {
    const QString path = freshStorePath();
    auto stack = openStore(path);
    stack->performAndWait([&](TransactionContext& t) {
        t.create<QVFolderMO>([](QVFolderMO& f) { f.setValue("name", "keep"); });
    });
    // One unit of work that mixes a fetch, an update, three insertions and a swallowed read, so
    // that an injected failure can strike reads as well as writes.
    auto work = [&](TransactionContext& t) {
        auto f = t.fetchObjects<QVFolderMO>(FetchRequest(QVEntityName::folder)).front();
        f->setValue("name", "changed");
        for (int i = 0; i < 3; ++i)
            t.create<QVDocumentMO>([&](QVDocumentMO& d) { d.setObject("contentFolder", f); });
        // A block that swallows a store error still cannot commit.
        try {
            t.fetchCount(FetchRequest(QVEntityName::label));
        } catch (...) {
        }
    };
    const std::string before = dumpStore(path);
    int failures = 0;
    // Each round lets the nth statement fail and runs the same work. n grows until the work gets
    // through, so the failure moves step by step across the transaction.
    for (int n = 1; n <= 12; ++n) {
        stack->injectStatementFailure(n, SQLITE_IOERR);
        bool hook = false;
        const auto k = kindOf([&] {
            stack->performAndWait([&](TransactionContext& t) {
                work(t);
                t.onCommit([&] { hook = true; });
            });
        });
        // Disarms the injection before anything else touches the store; otherwise the cleanup
        // block could be hit by it.
        stack->injectStatementFailure(0, 0);
        // No error means that this round committed. Its documents are deleted again; the folder's
        // new name stays until the disk-full part sets it back.
        if (k == ErrorKind::unknown) {
            stack->performAndWait([&](TransactionContext& t) { t.deleteMatching<QVDocumentMO>(nullptr); });
            break; // n is past the transaction's last statement
        }
        ++failures;
        EXPECT_EQ(k, ErrorKind::internalError);
        EXPECT_FALSE(hook);
        EXPECT_EQ(dumpStore(path), before) << "statement " << n;
    }
    // Guards the loop itself: if the injection did not work, the first round would commit, the
    // loop would end at once and no rollback would have been tested.
    EXPECT_GT(failures, 5) << "statements failed on purpose";

    // A block that only reads and swallows the failure still fails.
    stack->injectStatementFailure(1, SQLITE_IOERR);
    // There is nothing to save here, so the error must be remembered from the failed read and
    // raised at the end of the block, not found while writing.
    EXPECT_EQ(kindOf([&] {
                  stack->performAndWait([&](TransactionContext& t) {
                      try {
                          t.fetchCount(FetchRequest(QVEntityName::label));
                      } catch (...) {
                      }
                  });
              }),
              ErrorKind::internalError);
    stack->injectStatementFailure(0, 0);

    // A real SQLITE_FULL.
    stack->performAndWait([&](TransactionContext& t) {
        t.fetchObjects<QVFolderMO>(FetchRequest(QVEntityName::folder)).front()->setValue("name", "keep");
    });
    const std::string full = dumpStore(path);
    // The present page count is read over a separate connection. Using it as the limit means that
    // the file cannot grow by a single page.
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &st, nullptr);
    sqlite3_step(st);
    const qint64 pages = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    stack->setMaxPageCount(pages);
    int code = 0;
    try {
        stack->performAndWait([&](TransactionContext& t) {
            // 2000 summaries of 200 letters come to 400,000 characters, so the block needs far
            // more room than free space inside existing pages is likely to give.
            for (int i = 0; i < 2000; ++i)
                t.create<QVDocumentMO>(
                    [&](QVDocumentMO& d) { d.setValue("summary", QString(200, QChar('x' + i % 3))); });
        });
    } catch (const QVCoreDataError& e) {
        EXPECT_EQ(e.kind().kind(), ErrorKind::internalError);
        try {
            // The SQLite error is wrapped inside the internalError and must be rethrown to read
            // its code. If something else is inside, code stays 0 and the check below fails.
            std::rethrow_exception(e.kind().error());
        } catch (const SQLiteError& s) {
            code = s.primaryCode();
        } catch (...) {
        }
    }
    EXPECT_EQ(code, SQLITE_FULL);
    // Lifts the limit to 1 << 30, or 1,073,741,824 pages, before the contents are compared with
    // the dump taken earlier.
    stack->setMaxPageCount(1 << 30);
    EXPECT_EQ(dumpStore(path), full);
}

TEST(DocStoreTransaction, InsertHooksAndSaveCompletion) {
    auto stack = openStore();
    stack->performAndWait([&](TransactionContext& t) {
        auto a = t.create<QVDocumentMO>();
        // Defaults are filled in before the caller's setter runs, so the setter sees docType 1 and
        // its own value 2 is the one that stays.
        auto b = t.create<QVDocumentMO>([](QVDocumentMO& d) {
            EXPECT_EQ(d.docType(), 1); // the hook ran before the setter
            d.setValue("docType", 2);
        });
        EXPECT_NE(a->stringValue("contentId"), b->stringValue("contentId"));
        EXPECT_EQ(a->stringValue("contentId"), a->stringValue("contentId").toUpper());
        // Both dates are equal on a new object, so an object that was never modified can be told
        // by comparing them.
        EXPECT_EQ(a->dateValue("createDate"), a->dateValue("modifiedDate"));
        EXPECT_EQ(b->docType(), 2);
        auto alias = t.create<QVFolderAliasMO>();
        EXPECT_EQ(alias->folderType(), 4);
        EXPECT_FALSE(alias->stringValue("folderId").isEmpty());
        t.create<QVFolderMO>([](QVFolderMO& f) { f.setValue("indexPath", "file:///a/b"); });
        t.create<QVFolderMO>([](QVFolderMO& f) { f.setValue("indexPath", "file:///a/c/"); });
        t.create<QVFolderMO>();
        auto card = t.create<QVBusinessCardMO>();
        EXPECT_EQ(card->docType(), 3);
        // Defaults are cached per store, and none was set for this one, so the card is created
        // without a region.
        EXPECT_FALSE(card->object("region")); // no default region cached
    });
    QStringList paths;
    FetchRequest r(QVEntityName::folder, Predicate::isNotNull("indexPath"));
    r.sortDescriptors = {{"indexPath", true, SortDescriptor::Comparator::Plain}};
    for (auto& d : stack->mainContext().fetchDictionaries(r))
        paths << d.value("indexPath").toString();
    EXPECT_EQ(paths, (QStringList{"file:///a/b/", "file:///a/c/"}));
}

TEST(DocStoreTransaction, CreateUpdateDeleteErrors) {
    auto stack = openStore();
    QString id;
    stack->performAndWait([&](TransactionContext& t) { t.create<QVLabelMO>(); });
    stack->performAndWait([&](TransactionContext& t) {
        // Takes the permanent ID and then deletes the label, which leaves a well-formed ID of this
        // store that names nothing.
        id = t.fetchObjects<QVLabelMO>(FetchRequest(QVEntityName::label)).front()->stringObjectID();
        t.deleteStringObjectIDs({id});
    });
    stack->performAndWait([&](TransactionContext& t) {
        try {
            // Updating a missing object is an error, whereas deleting one is not. The error is
            // caught inside the block, so the transaction goes on to the next cases.
            t.update<QVLabelMO>(*ObjectID::fromURIRepresentation(id), [](QVLabelMO&) {});
            ADD_FAILURE();
        } catch (const QVCoreDataError& e) {
            EXPECT_EQ(e.kind().kind(), ErrorKind::managedObjectNotExist);
            EXPECT_EQ(e.function(), "update(_:objectID:attributeSetter:)");
        }
        // Broken and foreign texts are skipped.
        t.deleteStringObjectIDs({"not a uri", "x-qvstore://OTHER/Label/p1", id});
        try {
            // The base class is not tied to an entity, so there is no table to create a row in.
            // The error has kind param and gives the reason as text in its value.
            t.create<ManagedObject>();
            ADD_FAILURE();
        } catch (const QVCoreDataError& e) {
            EXPECT_EQ(e.kind().kind(), ErrorKind::param);
            EXPECT_TRUE(e.kind().value().toString().startsWith("Not support the moType:"));
        }
    });
}

TEST(DocStoreTransaction, ManyToManyLabelsKeepOrderAndBothSides) {
    auto stack = openStore();
    std::shared_ptr<QVDocumentMO> doc;
    stack->performAndWait([&](TransactionContext& t) {
        doc = t.create<QVDocumentMO>();
        std::vector<ObjectPtr> labels;
        // The names are not in alphabetical order, so a relationship that came back sorted by name
        // would be noticed.
        for (const char* n : {"c", "a", "b"})
            labels.push_back(t.create<QVLabelMO>([&](QVLabelMO& l) { l.setValue("name", n); }));
        doc->setObjects("labels", labels);
        auto other = t.create<QVDocumentMO>();
        // Label "a" now belongs to both documents: to doc through setObjects() and to other
        // through the label's own "contents" side.
        std::static_pointer_cast<QVLabelMO>(labels[1])->addObject("contents", other); // from the label's side
    });
    const QString id = doc->stringObjectID();
    stack->performAndWait([&](TransactionContext& t) {
        auto d = t.fetchExistingObject<QVDocumentMO>(id);
        QStringList names;
        for (auto& l : d->objects("labels"))
            names << l->stringValue("name");
        EXPECT_EQ(names, (QStringList{"c", "a", "b"}));
        auto a = t.label("a");
        EXPECT_EQ(a->objects("contents").size(), 2u);
        // Removing "a" leaves c, b. Inserting "b" at 0, where it is already a member, moves it to
        // the front: b, c. The count on the label's side drops from 2 to 1 at once, before the
        // save.
        d->removeObject("labels", a);
        d->insertObject("labels", t.label("b"), 0);
        EXPECT_EQ(a->objects("contents").size(), 1u);
    });
    stack->performAndWait([&](TransactionContext& t) {
        auto d = t.fetchExistingObject<QVDocumentMO>(id);
        QStringList names;
        for (auto& l : d->objects("labels"))
            names << l->stringValue("name");
        EXPECT_EQ(names, (QStringList{"b", "c"}));
        EXPECT_EQ(t.label("a")->objects("contents").size(), 1u);
        t.deleteObject(t.label("c")); // shared records are nullified, not cascaded
    });
    EXPECT_EQ(stack->fetchCount(FetchRequest(QVEntityName::content)), 2);
    // After "c" is deleted, doc has only "b" and the other document only "a", so both contents
    // have exactly one label.
    EXPECT_EQ(
        stack->fetchCount(FetchRequest(QVEntityName::content, Predicate::count("labels", Op::Equal, 1))), 2);
}

TEST(DocStoreTransaction, UnsetScalarsReadAsZeroAndOtherAttributesAsNoValue) {
    auto stack = openStore();
    // The same expectations are applied to objects just created and to objects fetched in a later
    // transaction, so memory and file must agree on unset values.
    auto check = [](const ManagedObject& f, const ManagedObject& r) {
        EXPECT_EQ(f.value("isExpanded"), QVariant(false));
        // The type is checked apart from the value because Qt compares numeric variants by value:
        // a zero of another type would pass the comparison before it.
        EXPECT_EQ(f.value("isExpanded").typeId(), QMetaType::Bool);
        EXPECT_EQ(f.value("sortIndex"), QVariant(qlonglong(0)));
        EXPECT_EQ(f.value("sortIndex").typeId(), QMetaType::LongLong);
        EXPECT_EQ(f.value("folderType").typeId(), QMetaType::LongLong);
        EXPECT_EQ(r.value("amount"), QVariant(0.0));
        EXPECT_EQ(r.value("amount").typeId(), QMetaType::Double);
        // Dates and texts have no natural zero, so an unset one gives an invalid QVariant, which a
        // caller can tell from a stored value.
        EXPECT_FALSE(f.value("trashedDate").isValid());
        EXPECT_FALSE(f.value("reserveText0").isValid());
    };
    stack->performAndWait([&](TransactionContext& t) {
        auto f = t.create<QVFolderMO>();
        auto r = t.create<QVReceiptMO>();
        f->setValue("sortIndex", 5);
        f->setValue("sortIndex", QVariant()); // back to zero, not to no value
        check(*f, *r);
    });
    stack->performAndWait([&](TransactionContext& t) {
        check(*t.fetchObjects<QVFolderMO>(FetchRequest(QVEntityName::folder)).front(),
              *t.fetchObjects<QVReceiptMO>(FetchRequest(QVEntityName::receipt)).front());
    });
}

// Objects kept past their transaction: every write is refused where the caller sees it, nothing
// reaches the file, and relationships are refused instead of reading as absent.
TEST(DocStoreTransaction, ObjectsUsedAfterTheirTransactionFailLoudly) {
    auto stack = openStore();
    std::shared_ptr<QVFolderMO> folder;
    std::shared_ptr<QVDocumentMO> doc;
    std::shared_ptr<ManagedObject> inHandler;
    ErrorKind::Case handlerWrite = ErrorKind::unknown;
    stack->performAndWait(
        [&](TransactionContext& t) {
            folder = t.create<QVFolderMO>([](QVFolderMO& f) { f.setValue("name", "Inbox"); });
            doc = t.create<QVDocumentMO>([&](QVDocumentMO& d) {
                d.setValue("title", "kept");
                d.setObject("contentFolder", folder);
            });
        },
        [&](TransactionContext&, const SaveInfo& info) {
            // After the commit, in the did-save handler: the context still reads, but a write
            // could never be saved.
            inHandler = info.inserted.at("Document").front();
            // The error is caught within the handler and its kind checked afterwards, so the
            // refused write does not disturb the save that has already taken place.
            handlerWrite = kindOf([&] { inHandler->setValue("title", "in handler"); });
            EXPECT_TRUE(inHandler->object("contentFolder"));
        });
    EXPECT_EQ(handlerWrite, ErrorKind::param);
    const std::string before = dumpStore(stack->storePath());

    // Reads of relationships are in the table next to the writes: an empty result would look like
    // "no folder" or "no contents", which would be false for these objects.
    const std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"attribute", [&] { doc->setValue("title", "changed"); }},
        {"to-one", [&] { doc->setObject("contentFolder", nullptr); }},
        {"to-many", [&] { folder->setObjects("contents", {}); }},
        {"to-one read", [&] { doc->object("contentFolder"); }},
        {"to-many read", [&] { folder->contents(); }},
        {"value of a relationship", [&] { doc->value("contentFolder"); }},
    };
    // The name is printed with a failure, since a line number inside the loop would not tell which
    // access was accepted.
    for (const auto& [what, f] : refused)
        EXPECT_EQ(kindOf(f), ErrorKind::param) << what;
    EXPECT_EQ(doc->title(), "kept"); // attributes stay readable
    EXPECT_EQ(dumpStore(stack->storePath()), before);

    // Objects of a reading context are not changed in memory either.
    auto mainDoc = stack->fetchExistingObject<QVDocumentMO>(doc->stringObjectID());
    ASSERT_TRUE(mainDoc);
    EXPECT_EQ(kindOf([&] { mainDoc->setValue("title", "main"); }), ErrorKind::param);
    EXPECT_EQ(mainDoc->title(), "kept");
    EXPECT_TRUE(mainDoc->contentFolder()); // a live context still reads relationships
}

namespace {
// A table of a layer above the model, registered for the stores opened while it lives.
struct ExtraTable {
    ExtraTable() {
        // The statement is registered under the key "test" and is run when a store is opened. IF
        // NOT EXISTS lets a store that already has the table be opened again.
        DataStackManager::setExtraSchema(
            "test", {"CREATE TABLE IF NOT EXISTS T_EXTRA (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, "
                     "Z_NAME TEXT NOT NULL)"});
    }
    // An empty list for the same key withdraws the table, so that stores opened by later tests do
    // not receive it.
    ~ExtraTable() { DataStackManager::setExtraSchema("test", {}); }
};

// Reads through the stack's query(), which sees saved data only. Ordering by key gives the names
// in the order of their insertion.
QStringList extraNames(DataStackManager& s) {
    QStringList names;
    for (const auto& row : s.query("SELECT Z_NAME FROM T_EXTRA ORDER BY Z_PK"))
        names << row.value(0).toString();
    return names;
}
} // namespace

TEST(DocStoreTransaction, StatementsOnALayersTableCommitAndRollBackWithTheObjects) {
    const QString path = freshStorePath();
    // A store made before the table was registered receives it when it is next opened.
    openStore(path).reset();
    // Declared before the stack, so it is destroyed after it: the schema stays registered for as
    // long as this stack is open.
    ExtraTable table;
    auto stack = openStore(path);

    QVariant id;
    bool hook = false;
    stack->performAndWait([&](TransactionContext& t) {
        t.create<QVLabelMO>();
        // RETURNING makes the INSERT give back a row, from which the new key is read. The later
        // UPDATE uses that key to address the row.
        id = t.execute("INSERT INTO T_EXTRA (Z_NAME) VALUES (?) RETURNING Z_PK", {"one"}).at(0).value(0);
        // Inside the transaction the writer sees the row; the saved data does not have it yet.
        EXPECT_EQ(t.execute("SELECT count(*) FROM T_EXTRA").at(0).value(0).toInt(), 1);
        // The helper reads from outside the transaction while it is still open, so the uncommitted
        // row must not appear.
        EXPECT_TRUE(extraNames(*stack).isEmpty());
        t.onCommit([&] { hook = true; });
    });
    EXPECT_TRUE(hook);
    EXPECT_EQ(extraNames(*stack), QStringList{"one"});
    EXPECT_EQ(count(*stack, QVEntityName::label), 1);

    // Statements alone commit, and post no save notification.
    int notes = 0;
    auto token = stack->observeContextObjectsDidChange([&](const qv::Notification&) { ++notes; });
    stack->performAndWait([&](TransactionContext& t) {
        t.execute("UPDATE T_EXTRA SET Z_NAME = ? WHERE Z_PK = ?", {"renamed", id});
    });
    stack->removeObserver(token);
    EXPECT_EQ(extraNames(*stack), QStringList{"renamed"});
    // Notifications report changes to model objects. The transaction wrote only to the extra
    // table, so it committed without one.
    EXPECT_EQ(notes, 0);

    const std::string before = dumpStore(path);
    // A failed block takes its statements with it.
    EXPECT_EQ(kindOf([&] {
                  stack->performAndWait([&](TransactionContext& t) {
                      t.execute("INSERT INTO T_EXTRA (Z_NAME) VALUES ('gone')");
                      throw std::runtime_error("boom");
                  });
              }),
              ErrorKind::internalError);
    // A statement's SQLite error poisons the transaction even when the block catches it.
    hook = false;
    EXPECT_EQ(kindOf([&] {
                  stack->performAndWait([&](TransactionContext& t) {
                      // The label and the first row are valid work, done before the error, and
                      // must disappear along with the rest.
                      t.create<QVLabelMO>();
                      t.execute("INSERT INTO T_EXTRA (Z_NAME) VALUES ('lost')");
                      // The NOT NULL column rejects the row. kindOf() catches the error inside the
                      // block, which then continues and even registers a hook, yet the commit is
                      // refused and the hook does not run.
                      EXPECT_EQ(kindOf([&] { t.execute("INSERT INTO T_EXTRA (Z_NAME) VALUES (NULL)"); }),
                                ErrorKind::internalError);
                      t.onCommit([&] { hook = true; });
                  });
              }),
              ErrorKind::internalError);
    EXPECT_FALSE(hook);
    // An injected failure of the statement itself.
    stack->injectStatementFailure(1, SQLITE_IOERR);
    EXPECT_EQ(kindOf([&] {
                  stack->performAndWait(
                      [&](TransactionContext& t) { t.execute("INSERT INTO T_EXTRA (Z_NAME) VALUES ('x')"); });
              }),
              ErrorKind::internalError);
    stack->injectStatementFailure(0, 0);
    // One comparison covers the three failed transactions above: the thrown exception, the
    // constraint error and the injected failure.
    EXPECT_EQ(dumpStore(path), before);

    // Outside a transaction nothing runs, and a query never writes.
    EXPECT_EQ(kindOf([&] { stack->transactionContext()->execute("DELETE FROM T_EXTRA"); }), ErrorKind::param);
    EXPECT_EQ(kindOf([&] { stack->query("DELETE FROM T_EXTRA"); }), ErrorKind::internalError);
    EXPECT_EQ(dumpStore(path), before);
}

// A fetch that names to-many relationships for prefetching reads their members for all its objects
// at once: each object then holds the members, in the order, that its own read gives.
TEST(DocStoreTransaction, PrefetchedMembersAreTheMembersEachObjectReads) {
    const QString path = freshStorePath();
    auto stack = openStore(path);
    ASSERT_TRUE(stack);
    stack->performAndWait([&](TransactionContext& t) {
        std::vector<std::shared_ptr<QVLabelMO>> labels;
        for (int i = 0; i < 3; ++i)
            labels.push_back(
                t.create<QVLabelMO>([&](QVLabelMO& l) { l.setValue("name", QString("tag %1").arg(i)); }));
        // More objects than one prefetch statement takes; labels in different orders, some none.
        for (int i = 0; i < 1100; ++i) {
            auto doc = t.create<QVDocumentMO>(
                [&](QVDocumentMO& d) { d.setValue("title", QString("doc %1").arg(i)); });
            // The number of labels is i % 4, so 0 to 3. The offsets 0, 2 and 4 differ modulo 3, so
            // a document never gets the same label twice. For i = 3 the indices are 0, 2, 1.
            for (int k = 0; k < i % 4; ++k)
                doc->addObject("labels", labels[size_t((i + 2 * k) % 3)]);
            // True for i = 1, 251, 501, 751 and 1001: five documents with three pages each give 15
            // more contents. Moving the last page to the front makes the order differ from that of
            // creation.
            if (i % 250 == 1) {
                for (int p = 0; p < 3; ++p)
                    t.create<QVDocumentMO>([&](QVDocumentMO& d) {
                        d.setValue("title", QString("page %1 of %2").arg(p).arg(i));
                        d.setObject("docCollection", doc);
                    });
                doc->insertObject("documents", doc->documents().back(), 0);
            }
        }
        // A content of another kind, so that the prefetch has to serve a mixed result and not just
        // documents.
        t.create<QVPhotoMO>([&](QVPhotoMO& p) { p.addObject("labels", labels[2]); });
    });
    // Each content's labels and pages, by its title, as the given context reads them.
    const auto membersOf = [](ObjectContext& context, const QStringList& prefetch) {
        FetchRequest r(QVEntityName::content);
        r.includesPendingChanges = false;
        r.relationshipKeyPathsForPrefetching = prefetch;
        QMap<QString, QStringList> members;
        for (const auto& c : context.fetchObjects<QVContentMO>(r)) {
            QStringList m;
            for (const auto& l : c->objects("labels"))
                m << l->value("name").toString();
            // Only documents have pages; for the photo the cast gives null and its entry holds
            // labels alone.
            if (const auto* d = dynamic_cast<QVDocumentMO*>(c.get()))
                for (const auto& p : d->documents())
                    m << p->title();
            // The entity name and the title form the key. Titles are unique among the documents,
            // so no entry overwrites another and the size of the map equals the number of
            // contents.
            members[c->entity().name + ":" + c->value("title").toString()] = m;
        }
        return members;
    };
    // A second stack on the same file reads the members object by object. Its context is separate,
    // so nothing prefetched can slip into the expected values.
    auto lazy = openStore(path);
    ASSERT_TRUE(lazy);
    const auto expected = membersOf(lazy->mainContext(), {});
    // 1100 documents, 15 pages and one photo make 1116 entries.
    ASSERT_EQ(expected.size(), 1100 + 15 + 1);
    EXPECT_EQ(expected.value("Document:doc 3"), (QStringList{"tag 0", "tag 2", "tag 1"}));
    // Document 1 has one label, index 1 % 3 = 1, followed by its pages with the last one moved to
    // the front.
    EXPECT_EQ(expected.value("Document:doc 1"),
              (QStringList{"tag 1", "page 2 of 1", "page 0 of 1", "page 1 of 1"}));
    // The main context of this stack has not been read from until now, so the lists were not
    // already loaded by an earlier read. The request also names contentFolder, a to-one
    // relationship, and the result must still be the same.
    EXPECT_EQ(membersOf(stack->mainContext(), {"contentFolder", "labels", "scanInfo", "documents"}),
              expected);
}
