/*
 * Checks the model layer's basic contracts: entity names and schema, attribute keys, error values,
 * default paths, number generators, fetch helpers and folder trees. The first tests work on plain
 * values, while the last three open a store through openStore() and write to it in
 * performAndWait() transactions. Where a test uses several transactions, the later ones check what
 * the earlier ones stored, so the order of the blocks matters. ASSERT guards the steps whose
 * results are dereferenced or indexed afterwards; EXPECT lets the remaining checks run on.
 */
#include "Fixture.h"

#include "QVDBManager/Constants.h"
#include "qv/Paths.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <limits>
#include <unordered_set>

using namespace qv::db;
using qvdbtest::openStore;

TEST(DocStoreBasics, EntityNamesInOrderAndExactOnly) {
    // The position in this list is the enum value: names[0] must be QVEntityName(0), and so on. A
    // new entity needs its name at the matching place here, because the loop below runs to
    // kEntityCount and indexes this array.
    const char* names[] = {"Folder",
                           "FolderAlias",
                           "Content",
                           "Document",
                           "Photo",
                           "BusinessCard",
                           "Receipt",
                           "Label",
                           "RAWData",
                           "ScanInfo",
                           "CardNumber",
                           "CardType",
                           "Category",
                           "CurrencySign",
                           "PaymentMethod",
                           "Vendor",
                           "TaxCategory",
                           "TaxType",
                           "DBVersionInfo",
                           "ExtractedDateInfo",
                           "ExtractedTitleInfo",
                           "Region"};
    for (int i = 0; i < kEntityCount; ++i) {
        ASSERT_EQ(entityNameFromRawValue(names[i]), QVEntityName(i));
        EXPECT_EQ(rawValue(QVEntityName(i)), names[i]);
    }
    // Lookup is case-sensitive and has no fallback: RAWData is accepted above, but other spellings
    // of it and the empty name give no value.
    EXPECT_FALSE(entityNameFromRawValue("RawData"));
    EXPECT_FALSE(entityNameFromRawValue("rawData"));
    EXPECT_FALSE(entityNameFromRawValue(""));
}

TEST(DocStoreBasics, SchemaFacts) {
    const Model& m = Model::shared();
    const auto& receipt = m.entity(QVEntityName::receipt);
    // Each matching name adds 1, since the bool from startsWith converts to 0 or 1. ownAttributes
    // is used so that inherited ones stay out of the count.
    int reserve = 0;
    for (const auto& a : receipt.ownAttributes)
        reserve += a.name.startsWith("reserveText");
    EXPECT_EQ(reserve, 9);
    EXPECT_TRUE(receipt.attribute("reserveText48"));
    EXPECT_FALSE(receipt.attribute("reserveText49"));
    EXPECT_TRUE(receipt.attribute("title")); // inherited
    const auto& region = m.entity(QVEntityName::region);
    EXPECT_TRUE(region.attribute("optionID"));
    EXPECT_FALSE(region.attribute("code"));
    EXPECT_FALSE(m.entity(QVEntityName::label).attribute("changeFlag"));
    // An alias is kept in the Folder table, so the table name cannot be taken from the entity
    // name.
    EXPECT_EQ(m.entity(QVEntityName::folderAlias).tableName(), "Folder");
    EXPECT_TRUE(m.entity(QVEntityName::businessCard).attribute("zipCode_XY"));
    // Every relationship has its inverse.
    for (const auto* e : m.entities())
        for (const auto& r : e->ownRelationships) {
            // The ASSERT stops the test before a null inverse is dereferenced. The next check
            // compares addresses, so both sides must point at the very objects held in
            // ownRelationships, not at copies.
            ASSERT_TRUE(r.inverse) << e->name.toStdString() << "." << r.name.toStdString();
            EXPECT_EQ(r.inverse->inverse, &r);
        }
}

TEST(DocStoreBasics, AttributeKeysAndKeyPaths) {
    using K = QVItemAttributeKey;
    // Both keys have the attribute name createDate and differ only in the entity, which must be
    // enough to keep them apart.
    const K a(QVEntityName::rawData, "createDate"), b(QVEntityName::content, "createDate");
    EXPECT_NE(a, b);
    // A key rebuilt from its raw value must equal the original, so the raw value has to carry the
    // entity as well as the attribute.
    EXPECT_EQ(K(a.rawValue()), a);
    // Three keys go in and the third repeats a, so two remain. This needs equal keys to have equal
    // hashes.
    std::unordered_set<K> set{a, b, K(QVEntityName::rawData, "createDate")};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(K::keyPath({}), "");
    EXPECT_EQ(K::keyPath({K(QVEntityName::content, "contentFolder"), K(QVEntityName::folder, "indexPath")}),
              "contentFolder.indexPath");
    // A key with an empty attribute name adds neither a segment nor a dot, so the path is
    // createDate and not .createDate.
    EXPECT_EQ(K::keyPath({K(QVEntityName::content, ""), K(QVEntityName::scanInfo, "createDate")}),
              "createDate");
    EXPECT_EQ(K::rawDataKeyForUI().size(), 4u);
    EXPECT_EQ(K::extractedDateInfoForUI().size(), 9u);
    // Index 8 is the last of the nine keys, so this pins the end of the list as well as its
    // length.
    EXPECT_EQ(K::extractedDateInfoForUI()[8].key(), "rectRight");
    EXPECT_EQ(K::folderAliasKeysForUI().front(), K::originalFolderKey);
    EXPECT_EQ(QVFetchedResultsInfoKey::errorKey().rawValue(), "ErrorKey");
}

TEST(DocStoreBasics, ErrorsKeepTheirFirstSiteAndWrapEverythingElse) {
    const auto e = QVDB_ERROR(ErrorKind::makeParam(), "f()");
    EXPECT_EQ(e.kind().kind(), ErrorKind::param);
    EXPECT_FALSE(e.kind().value().isValid());
    EXPECT_GT(e.line(), 0);
    EXPECT_FALSE(e.file().isEmpty());
    EXPECT_EQ(QVCoreDataError::bridgedDomain(), "QVDBManager.QVCoreDataError");
    EXPECT_EQ(QVCoreDataError::bridgedCode(), 1);
    const auto same = wrapError(std::make_exception_ptr(e), __FILE__, "outer()", 1);
    EXPECT_EQ(same.function(), "f()");
    EXPECT_EQ(same.line(), e.line());
    // A foreign exception has no place of its own, so it takes the one passed in. It becomes an
    // internalError and keeps the original message as its description.
    const auto wrapped =
        wrapError(std::make_exception_ptr(std::runtime_error("disk")), __FILE__, "outer()", 7);
    EXPECT_EQ(wrapped.kind().kind(), ErrorKind::internalError);
    EXPECT_EQ(wrapped.kind().errorDescription(), "disk");
    EXPECT_EQ(wrapped.function(), "outer()");
}

TEST(DocStoreBasics, ErrorFactoriesSetTheirCaseAndPayload) {
    using K = ErrorKind;
    const QVItemAttributeKey key(QVEntityName::vendor, "code");
    // The description names the key (Entity.key) and the underlying error (": ..."); text and value
    // are checked through their own accessors.
    const struct {
        ErrorKind kind;
        ErrorKind::Case c;
        QString text;
        QVariant value;
        // Expected what() text: the case name, then the payload if there is one, then the function
        // in parentheses. The value x for Vendor.code gives "invalidValue x Vendor.code (f)".
        const char* what;
    } rows[] = {
        {K::makeParam(7), K::param, "", 7, "param 7 (f)"},
        {K::makeInternalError(std::make_exception_ptr(std::runtime_error("disk"))),
         K::internalError,
         "",
         {},
         "internalError: disk (f)"},
        {K::makeUserError(std::make_exception_ptr(std::runtime_error("mine"))),
         K::userError,
         "",
         {},
         "userError: mine (f)"},
        {K::makeRequired(key), K::required, "", {}, "required Vendor.code (f)"},
        {K::makeInvalidValue(key, "x"), K::invalidValue, "", "x", "invalidValue x Vendor.code (f)"},
        {K::makeManagedObjectNotExist(3), K::managedObjectNotExist, "", 3, "managedObjectNotExist 3 (f)"},
        {K::makeFolderNotExists("file:///a/"),
         K::folderNotExists,
         "file:///a/",
         {},
         "folderNotExists file:///a/ (f)"},
        {K::makeNotInTrash("1"), K::notInTrash, "1", {}, "notInTrash 1 (f)"},
        {K::makeInTrash("2"), K::inTrash, "2", {}, "inTrash 2 (f)"},
        {K::makeNotAllowToMoveTopLevelFolder("0"),
         K::notAllowToMoveTopLevelFolder,
         "0",
         {},
         "notAllowToMoveTopLevelFolder 0 (f)"},
        {K::makeGenerateID(key), K::generateID, "", {}, "generateID Vendor.code (f)"},
        {K::makeDbNotExists("file:///db"), K::dbNotExists, "file:///db", {}, "dbNotExists file:///db (f)"},
        {K::makeDbNotWritable("file:///ro"),
         K::dbNotWritable,
         "file:///ro",
         {},
         "dbNotWritable file:///ro (f)"},
        {K::make(K::moveIntoSelf), K::moveIntoSelf, "", {}, "moveIntoSelf (f)"},
    };
    // Each message ends with r.what, so a failing check tells which row it came from.
    for (const auto& r : rows) {
        // The function f shows up as (f) in the expected texts; the file and the line do not
        // appear there.
        const QVCoreDataError e(r.kind, "file", "f", 1);
        EXPECT_EQ(e.kind().kind(), r.c) << r.what;
        EXPECT_EQ(e.kind().text(), r.text) << r.what;
        EXPECT_EQ(e.kind().value(), r.value) << r.what;
        EXPECT_STREQ(e.what(), r.what);
    }
}

TEST(DocStoreBasics, StoreConstants) {
    const QString support = QString::fromStdString(qv::paths::applicationSupportDir());
    EXPECT_EQ(DefaultPathDirectory::url(DefaultPathDirectory::store),
              fileURLForPath(support + "/Quelt/Quvindra Zove/Managed/QuvindraDazu.sqlite", false));
    // The value is a URL, so the space is written as %20, and a directory ends in a slash.
    const QString raw = *DefaultPathDirectory::url(DefaultPathDirectory::raw);
    EXPECT_TRUE(raw.endsWith("/Quvindra%20Zove/Managed/Content/raw/"));
    // The stored URL changes what thumbnailURL() returns but not url(), which still gives the
    // default. The two checks below keep them from being mixed up.
    DefaultPathDirectory::setStoredURL(DefaultPathDirectory::thumbnail, QString("file:///elsewhere/"));
    EXPECT_EQ(DefaultPathDirectory::thumbnailURL(), QString("file:///elsewhere/"));
    EXPECT_NE(DefaultPathDirectory::url(DefaultPathDirectory::thumbnail), QString("file:///elsewhere/"));
    EXPECT_EQ(thumbnailName(0), "0.thumbnail.jpg");
    EXPECT_EQ(bookmarkName(12), "12.bookmark");
    // Values outside the known sides give no result instead of being cast to the enum.
    EXPECT_FALSE(sheetSideFromRawValue(0));
    EXPECT_FALSE(sheetSideFromRawValue(3));
    EXPECT_EQ(sheetSideFromRawValue(2), SheetSide::back);
    // 0x5 sets bits 0 and 2. The two flags expected to be present must lie within those bits, and
    // removeFinger must need a bit outside them.
    QVOperations ops(0x5);
    EXPECT_TRUE(ops.contains(QVOperations::curveMend));
    EXPECT_TRUE(ops.contains(QVOperations::removeBgColor));
    EXPECT_FALSE(ops.contains(QVOperations::removeFinger));
    EXPECT_TRUE(QVOperations(QVOperations::all).isSuperset(ops));
    EXPECT_EQ(rawValue(QVBundleID::dbManager), "jp.co.quelt.QuvindraDazu.QVDBManager");
    EXPECT_EQ(DataStackManager::operationQueueLabel(), "jp.co.quelt.QuvindraDazu.QVDBManager.SerialQueue");
}

TEST(DocStoreBasics, NumKeyGeneratorFillsGapsFirst) {
    // With 1, 2 and 5 taken, the gaps 3 and 4 come first. Then counting goes on after the highest
    // number, giving 6 and 7.
    auto g = QVNumKeyGenerator::generator({1, 2, 5});
    std::vector<quint64> got;
    for (int i = 0; i < 4; ++i)
        got.push_back(*g(std::nullopt));
    EXPECT_EQ(got, (std::vector<quint64>{3, 4, 6, 7}));
    // Passing a number gives it back and returns it. The next request gets 2 because it is now the
    // lowest free number.
    EXPECT_EQ(g(2), 2u);
    EXPECT_EQ(g(std::nullopt), 2u);
    EXPECT_EQ(g(7), 7u); // the highest one handed out is free again too
    EXPECT_FALSE(g(7));  // and cannot be given back twice
    EXPECT_EQ(g(std::nullopt), 7u);
    // 9 was neither in the initial set nor handed out, so it cannot be given back and the call
    // returns nothing.
    EXPECT_FALSE(g(9));
    EXPECT_EQ(*QVNumKeyGenerator::generator({1})(std::nullopt), 2u);
    auto empty = QVNumKeyGenerator::generator({});
    EXPECT_EQ(*empty(std::nullopt), 1u);
    EXPECT_EQ(*empty(std::nullopt), 2u);
    // A stored number far beyond the rest neither hangs the generator nor is handed out again.
    const quint64 far = quint64(1) << 62;
    // The input is unsorted and contains the largest quint64, where adding 1 would wrap to 0. The
    // lowest gap, 2, must still be found.
    auto sparse = QVNumKeyGenerator::generator({far, 1, std::numeric_limits<quint64>::max()});
    EXPECT_EQ(*sparse(std::nullopt), 2u);
    EXPECT_EQ(sparse(far), far);
    EXPECT_FALSE(sparse(far));
    // The number just given back is free again, but 3 is lower and goes first.
    EXPECT_EQ(*sparse(std::nullopt), 3u);
}

TEST(DocStoreBasics, IndexGeneratorsCountOnFromTheStoredMaximum) {
    auto stack = openStore();
    QString parentA, parentB;
    stack->performAndWait([&](TransactionContext& t) {
        // The codes are deliberately out of order with gaps. The highest is 9, so the next must be
        // 10; unlike QVNumKeyGenerator, these generators do not fill gaps.
        for (qint64 code : {3, 9, 4})
            t.create<QVVendorMO>([&](QVVendorMO& v) { v.setValue("code", code); });
        auto a = t.create<QVCategoryMO>([](QVCategoryMO& c) { c.setValue("code", 1); });
        t.create<QVCategoryMO>([](QVCategoryMO& c) { c.setValue("code", 2); });
        // Two children under a get sequences 1 and 2, while the two top-level categories get no
        // sequence and the children no code. Each generator below thus has its own maximum to
        // find.
        for (int s : {1, 2})
            t.create<QVCategoryMO>([&](QVCategoryMO& c) {
                c.setValue("sequence", s);
                c.setObject("parent", a);
            });
    });
    stack->performAndWait([&](TransactionContext& t) {
        // Only the first category has children, so this condition finds it without knowing its ID.
        // The size is asserted before cats[0] is used.
        auto cats = t.fetchObjects<QVCategoryMO>(
            FetchRequest(QVEntityName::category, Predicate::count("children", Op::Greater, 0)));
        ASSERT_EQ(cats.size(), 1u);
        parentA = cats[0]->stringObjectID();
        parentB =
            t.fetchObjects<QVCategoryMO>(FetchRequest(QVEntityName::category, Predicate::equal("code", 2)))[0]
                ->stringObjectID();
        auto* vendors = t.generator(GeneratorKind::vendorID);
        EXPECT_EQ(vendors->generate(std::nullopt), 10);
        // An empty string counts as no parent, so it continues the same counter: 10 and then 11,
        // although no vendor with code 10 was stored.
        EXPECT_EQ(vendors->generate(QString()), 11);
        // No card type is stored, so numbering starts at 1.
        EXPECT_EQ(t.generator(GeneratorKind::cardTypeID)->generate(std::nullopt), 1);
        auto* seq = t.generator(GeneratorKind::categorySequence);
        // Sequences are counted separately for each parent. The first parent has 1 and 2 stored,
        // so it gets 3; the second has no children and starts at 1. Going back to the first gives
        // 4, so its counter was kept in between.
        EXPECT_EQ(seq->generate(parentA), 3);
        EXPECT_EQ(seq->generate(parentB), 1);
        EXPECT_EQ(seq->generate(parentA), 4);
        // This ID matches no category, so the maximum is taken over all of them. That is 2, giving
        // 3; the numbers already handed out for the first parent do not count.
        EXPECT_EQ(seq->generate(QString("x-qvstore://nothing/Category/p99")), 3); // whole entity
        EXPECT_EQ(t.generator(GeneratorKind::categoryID)->generate(std::nullopt), 3);
        // Stores the largest qint64 as a code, so that the next transaction has no number left
        // above the maximum.
        t.create<QVVendorMO>([](QVVendorMO& v) { v.setValue("code", std::numeric_limits<qint64>::max()); });
    });
    // A new transaction starts from the stored maximum; the largest integer is reported, not wrapped.
    stack->performAndWait([&](TransactionContext& t) {
        try {
            t.generator(GeneratorKind::vendorID)->generate(std::nullopt);
            // Reached only if generate() returns, which would mean the missing exception went
            // unnoticed.
            ADD_FAILURE() << "generated past the largest integer";
        } catch (const QVCoreDataError& e) {
            EXPECT_EQ(e.kind().kind(), ErrorKind::generateID);
            EXPECT_EQ(e.kind().key(), QVItemAttributeKey(QVEntityName::vendor, "code"));
        }
        // Gives 3 again because the numbers handed out earlier were not stored: the highest saved
        // sequence is still 2.
        EXPECT_EQ(t.generator(GeneratorKind::categorySequence)->generate(std::nullopt), 3);
    });
}

TEST(DocStoreBasics, FetchHelpers) {
    auto stack = openStore();
    QStringList ids;
    stack->performAndWait([&](TransactionContext& t) {
        auto folder = t.create<QVFolderMO>();
        auto fresh = t.create<QVLabelMO>();
        EXPECT_EQ(t.fetchExistingObject<QVLabelMO>(fresh), fresh); // an unsaved object of this transaction
        EXPECT_EQ(t.fetchExistingObject<QVLabelMO>(fresh->stringObjectID()), fresh);
        // The ID exists but belongs to a folder, so asking for it as content gives nothing instead
        // of a wrongly typed object.
        EXPECT_FALSE(t.fetchExistingObject<QVContentMO>(folder));
        // Together with the unnamed label above this makes four labels, which is why ids[3] can be
        // used below. The repeated name sets up the ambiguous lookup.
        for (const char* n : {"same", "same", "one"})
            t.create<QVLabelMO>([&](QVLabelMO& l) { l.setValue("name", n); });
        // Makes two documents and one receipt, which become the two docType sections checked
        // below.
        for (int type : {1, 1, 4})
            t.create(type == 1 ? QVEntityName::document : QVEntityName::receipt);
    });
    stack->performAndWait([&](TransactionContext& t) {
        for (auto& l : t.fetchObjects<QVLabelMO>(FetchRequest(QVEntityName::label)))
            ids << l->stringObjectID();
    });
    auto& main = stack->mainContext();
    // Two labels have this name, so the lookup returns none instead of picking one.
    EXPECT_FALSE(main.label("same"));
    EXPECT_FALSE(main.label("none"));
    EXPECT_TRUE(main.label("one"));
    EXPECT_FALSE(main.fetchExistingObject(QString()));
    EXPECT_FALSE(main.fetchExistingObject(QString("not a url")));
    // Replaces the number after the last p with 999. The ID is then well formed but has no row,
    // unlike the malformed string above.
    EXPECT_FALSE(main.fetchExistingObject(ids[0].left(ids[0].lastIndexOf('p') + 1) + "999"));
    // The unreadable ID is left out without an error, and the others keep the order in which they
    // were asked for.
    auto some = main.fetchExistingObjects<QVLabelMO>(QStringList{ids[1], "broken", ids[3]});
    ASSERT_EQ(some.size(), 2u);
    EXPECT_EQ(some[0]->stringObjectID(), ids[1]);
    EXPECT_EQ(some[1]->stringObjectID(), ids[3]);
    EXPECT_EQ(main.fetchResults(FetchRequest(QVEntityName::scanInfo)).objects.size(), 0u);

    // The callback has to run before fetchResults() returns, because sections is read straight
    // after the call.
    std::optional<SectionedFetchResult> sections;
    main.fetchResults(FetchRequest(QVEntityName::content), QString("docType"),
                      [&](const SectionedFetchResult& r) { sections = r; });
    ASSERT_TRUE(sections && sections->sections);
    ASSERT_EQ(sections->sections->size(), 2u);
    // The first section is docType 1 with the two documents, and the second holds the receipt.
    EXPECT_EQ((*sections->sections)[0].first.toInt(), 1);
    EXPECT_EQ((*sections->sections)[0].second.size(), 2u);
    EXPECT_EQ((*sections->sections)[1].second.size(), 1u);
    // Without a section key the objects arrive in list as one flat result, here all three
    // contents.
    main.fetchResults(FetchRequest(QVEntityName::content), std::nullopt,
                      [&](const SectionedFetchResult& r) { sections = r; });
    EXPECT_EQ(sections->list->size(), 3u);
    // A failed fetch is delivered through the callback's error field and is not thrown.
    main.fetchResults(FetchRequest(QVEntityName::content, Predicate::equal("noSuchKey", 1)), std::nullopt,
                      [&](const SectionedFetchResult& r) { sections = r; });
    ASSERT_TRUE(sections->error);
    EXPECT_EQ(sections->error->kind().kind(), ErrorKind::internalError);
    EXPECT_EQ(sections->error->function(), "fetchResults(_:sectionNameKeyPath:completionBlock:)");
}

TEST(DocStoreBasics, TreeWalksAndContentConveniences) {
    auto stack = openStore();
    stack->performAndWait([&](TransactionContext& t) {
        auto root = t.create<QVFolderMO>([](QVFolderMO& f) { f.setValue("name", "root"); });
        auto sub = t.create<QVFolderMO>([&](QVFolderMO& f) {
            f.setValue("name", "sub");
            f.setObject("parentFolder", root);
        });
        auto inRoot = t.create<QVDocumentMO>([&](QVDocumentMO& d) {
            d.setValue("title", "r1");
            d.setObject("contentFolder", root);
        });
        t.create<QVDocumentMO>([&](QVDocumentMO& d) {
            d.setValue("title", "s1");
            d.setObject("contentFolder", sub);
        });
        QStringList order;
        // With false, a folder is reported before its contents, and its subfolders come last.
        root->enumerateFolderTree(
            false, nullptr, nullptr, [&](QVContentMO& c) { order << "c:" + c.title(); },
            [&](QVFolderMO& f) { order << "f:" + f.name(); });
        EXPECT_EQ(order, (QStringList{"f:root", "c:r1", "f:sub", "c:s1"}));
        order.clear();
        // With true, both folders come after the contents, and a subfolder comes before its
        // parent. A handler could thus remove a folder once everything below it has been handled.
        root->enumerateFolderTree(
            true, nullptr, nullptr, [&](QVContentMO& c) { order << "c:" + c.title(); },
            [&](QVFolderMO& f) { order << "f:" + f.name(); });
        EXPECT_EQ(order, (QStringList{"c:r1", "c:s1", "f:sub", "f:root"}));
        int handled = 0;
        EXPECT_THROW(root->enumerateFolderTree(false, nullptr, nullptr, nullptr,
                                               [&](QVFolderMO&) {
                                                   // Throws on the first of two folders. The exception
                                                   // must reach the caller, and handled staying at 1
                                                   // shows that the walk did not go on.
                                                   if (++handled == 1) throw std::runtime_error("stop");
                                               }),
                     std::runtime_error);
        EXPECT_EQ(handled, 1);

        // Map and reduce over the folder tree.
        auto tree = enumerateTreeNode<QVFolderMO>(
            *root, [](QVFolderMO& f) { return f.subFolders(); }, [](QVFolderMO&) { return false; },
            [](QVFolderMO& f) {
                return std::optional<QVariantMap>(QVariantMap{{"name", f.name()}});
            },
            [](const std::optional<QVariantMap>& self, const std::vector<QVariantMap>& children) {
                // Receives the node's own mapped value and its children's finished results, and
                // puts the latter into the parent's map as a list.
                QVariantMap m = self.value_or(QVariantMap());
                QVariantList l;
                for (auto& c : children)
                    l << c;
                m.insert("children", l);
                return std::optional<QVariantMap>(m);
            });
        ASSERT_TRUE(tree);
        // root has sub as its single child. sub has none, so its map comes back as the mapping
        // step made it, without a children entry.
        EXPECT_EQ(tree->value("children").toList().size(), 1);
        EXPECT_FALSE(
            tree->value("children").toList()[0].toMap().contains("children")); // a leaf is not reduced

        // Trash and put back with a collection whose member went earlier.
        const QDateTime early(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC),
            late(QDate(2024, 2, 1), QTime(0, 0), Qt::UTC);
        std::vector<std::shared_ptr<QVDocumentMO>> members;
        for (int i = 0; i < 3; ++i)
            members.push_back(
                t.create<QVDocumentMO>([&](QVDocumentMO& d) { d.setObject("docCollection", inRoot); }));
        // Trashing one member first gives it an earlier date than the rest. Trashing the
        // collection afterwards must not overwrite that date, since putting back depends on it.
        members[2]->moveToTrash(early);
        inRoot->moveToTrash(late);
        EXPECT_EQ(members[0]->trashedDate(), late);
        EXPECT_EQ(members[2]->trashedDate(), early);
        EXPECT_EQ(inRoot->trashedDate(), late);
        // Marks the folder itself as trashed, so putting its document back has no usable place and
        // must fail. With indexPath cleared, the text in the error is expected to be empty.
        root->setValue("isInTrash", true);
        root->setValue("indexPath", QVariant());
        try {
            inRoot->putBack();
            ADD_FAILURE();
        } catch (const QVCoreDataError& e) {
            EXPECT_EQ(e.kind().kind(), ErrorKind::inTrash);
            EXPECT_EQ(e.kind().text(), "");
        }
        // The refused call must leave the document in the trash.
        EXPECT_TRUE(inRoot->isInTrash());
        // Passing the date succeeds although root is still marked as trashed. Member 1 went to the
        // trash with the collection at late and returns with it; member 2 went at early and stays.
        inRoot->putBack(late);
        EXPECT_FALSE(inRoot->isInTrash());
        EXPECT_FALSE(members[1]->isInTrash());
        EXPECT_TRUE(members[2]->isInTrash());
        // The folder is still marked as trashed, so an inTrash error here would mean that the
        // document's own state was not checked first.
        inRoot->putBack(); // not in the trash: nothing happens

        // Moving a member to a folder also takes it out of its collection. Two of the three
        // members remain, and the one still in the trash counts among them.
        members[0]->move(sub);
        EXPECT_FALSE(members[0]->docCollection());
        EXPECT_EQ(members[0]->contentFolder(), sub);
        EXPECT_EQ(inRoot->documents().size(), 2u);
        members[1]->rename("renamed.pdf");
        EXPECT_EQ(members[1]->fileName(), "renamed.pdf");
    });
}
