/*
 * Checks the values derived from stored contents and the maps that describe stored objects for the
 * user interface. Each test opens a seeded store and works on objects through the
 * TransactionContext passed to its callback. The first tests cover paths, dates and tax amounts,
 * where missing or malformed data must give a defined result. The later ones check which related
 * objects appear as full maps, which as bare ids, and which keys are left out.
 */
#include "DomainFixture.h"

#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/OptionOperations.h"

#include <gtest/gtest.h>

using namespace qv::db;
using CP = ContentProperties;

namespace {
// Only the index path is set; name and parent stay unset, so a test links folders itself where it
// needs a tree.
std::shared_ptr<QVFolderMO> folderAt(TransactionContext& t, const QString& indexPath) {
    auto f = t.create<QVFolderMO>();
    f->setValue("indexPath", indexPath);
    return f;
}
} // namespace

// A content on its own counts as a single page, whatever page number it stores, while a page takes
// its folder and its content id from the collection.
TEST(DomainContentProperties, PathsOfStandAloneContentsAndCollectionPages) {
    auto s = domaintest::openSeeded();
    s->performAndWait([&](TransactionContext& t) {
        auto tax = folderAt(t, "file:///Users/u/Docs/Tax/");
        auto c = t.create<QVDocumentMO>();
        c->setObject("contentFolder", tax);
        c->setValue("fileName", "A b.pdf");
        c->setValue("contentId", "3F00AA");
        c->setValue("pageNumber", 4);
        // The full path is a plain file path, whereas the folder path keeps its file URL form.
        EXPECT_EQ(CP::fullPath(*c), QString("/Users/u/Docs/Tax/A b.pdf"));
        EXPECT_EQ(CP::contentFolderPath(*c), QString("file:///Users/u/Docs/Tax/"));
        // The first two characters of the content id form the outer folder, so 3F00AA lies in
        // 3F/3F00AA.
        EXPECT_EQ(CP::contentIDPath(*c), QString("3F/3F00AA"));
        // The stored number is 4, but without a collection the page reads as 1, and the thumbnail
        // and bookmark files are named after that 1.
        EXPECT_EQ(CP::value(*c, "pageNumber"), 1);
        ASSERT_TRUE(CP::thumbnail(*c));
        EXPECT_TRUE(CP::thumbnail(*c)->endsWith("/thumbnail/3F/3F00AA/1.thumbnail.jpg"))
            << CP::thumbnail(*c)->toStdString();
        EXPECT_TRUE(CP::bookmarkPath(*c)->endsWith("/raw/3F/3F00AA/1.bookmark"));
        EXPECT_FALSE(CP::draftDate(*c));
        // The draft date of a document comes from its documentDate, so it was absent until this
        // line.
        c->setValue("documentDate", QDateTime::fromSecsSinceEpoch(100, Qt::UTC));
        EXPECT_EQ(CP::value(*c, "draftDate"), QDateTime::fromSecsSinceEpoch(100, Qt::UTC));

        auto collection = t.create<QVDocumentMO>();
        collection->setObject("contentFolder", tax);
        collection->setValue("fileName", "Scan");
        collection->setValue("contentId", "C0LL");
        // The page gets neither a folder nor a content id of its own; both must come through
        // docCollection, while its page number 4 is kept for the thumbnail.
        auto page = t.create<QVDocumentMO>();
        page->setObject("docCollection", collection);
        page->setValue("pageNumber", 4);
        page->setValue("fileName", "4.jpg");
        EXPECT_EQ(CP::contentFolderPath(*page), QString("file:///Users/u/Docs/Tax/Scan/"));
        EXPECT_EQ(CP::fullPath(*page), QString("/Users/u/Docs/Tax/Scan/4.jpg"));
        EXPECT_TRUE(CP::thumbnail(*page)->endsWith("/C0/C0LL/4.thumbnail.jpg"));
        // A collection without a file name adds no path segment, so the page falls back to the
        // folder of the collection.
        collection->setValue("fileName", QVariant());
        EXPECT_EQ(CP::contentFolderPath(*page), QString("file:///Users/u/Docs/Tax/"));

        // Without a folder there is nothing to build a path from, even though the file name is
        // set.
        auto loose = t.create<QVContentMO>();
        loose->setValue("fileName", "x.pdf");
        EXPECT_FALSE(CP::fullPath(*loose));
        EXPECT_FALSE(CP::draftDate(*loose));
        auto bad = t.create<QVDocumentMO>();
        // "%zz" is no valid percent escape, so the folder has no URL and the content no path.
        bad->setObject("contentFolder", folderAt(t, "file:///a%zz/"));
        bad->setValue("fileName", "x.pdf");
        EXPECT_FALSE(CP::contentFolderURL(*bad));
        EXPECT_FALSE(CP::fullPath(*bad));
        // The folder is still valid here; the empty file name alone is enough to leave the path
        // out.
        c->setValue("fileName", "");
        EXPECT_FALSE(CP::fullPath(*c));
    });
}

TEST(DomainContentProperties, ImportDatesDueDatesAndTaxAmounts) {
    // Stored dates are seconds counted from this moment, the start of 2001 in UTC.
    const QDateTime ref(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    // The whole text must be a number: blanks at either end, a tab, trailing letters and empty
    // text are refused rather than trimmed or cut short.
    for (const char* bad : {" 0", "0 ", "12abc", "", "\t5"})
        EXPECT_FALSE(CP::date(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(CP::date("0"), ref);
    // From 2001 to 2023 there are 22 years with 5 leap days, which makes 8035 days of 86400
    // seconds, or 694224000.
    EXPECT_EQ(CP::date("694224000"), QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC));
    // Half a second is written as a fraction, while a whole second gets no decimal point.
    EXPECT_EQ(CP::timeIntervalString(QDateTime(QDate(2023, 1, 1), QTime(0, 0, 0, 500), Qt::UTC)),
              "694224000.5");
    EXPECT_EQ(CP::timeIntervalString(QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC)), "694224000");

    auto s = domaintest::openSeeded();
    s->performAndWait([&](TransactionContext& t) {
        auto r = t.create<QVReceiptMO>();
        CP::setImportDate(*r, ref);
        EXPECT_EQ(r->stringValue("reserveText0"), "0");
        // Setting no date leaves the stored one in place, so the import date still reads as the
        // reference date.
        CP::setImportDate(*r, std::nullopt);
        EXPECT_EQ(CP::importDate(*r), ref);

        // With no tax list stored, each amount reads as zero instead of a null value.
        for (const char* k : {"gst", "pst", "hst", "qst", "othertax"})
            EXPECT_EQ(CP::value(*r, k), 0.0) << k;
        // All amounts share one list in reserveText46; writing hst creates five slots and fills
        // the third.
        CP::setValue(*r, "hst", 2.5);
        EXPECT_EQ(ReceiptTaxes::multitaxs(r->value("reserveText46")), (QList<double>{0, 0, 2.5, 0, 0}));
        // Text, a null value and NaN are no usable amounts: after all three gst still reads 0, and
        // hst keeps its 2.5.
        CP::setValue(*r, "gst", "7");
        CP::setValue(*r, "gst", QVariant());
        CP::setValue(*r, "gst", std::nan(""));
        EXPECT_EQ(CP::value(*r, "gst"), 0.0);
        EXPECT_EQ(CP::value(*r, "hst"), 2.5);
        // A list longer than five must survive a write: only the first slot changes to 9, and the
        // values 6 and 7 stay at the end.
        r->setValue("reserveText46", "[1,2,3,4,5,6,7]");
        CP::setValue(*r, "gst", 9);
        EXPECT_EQ(ReceiptTaxes::multitaxs(r->value("reserveText46")), (QList<double>{9, 2, 3, 4, 5, 6, 7}));
        // Text that cannot be parsed counts as no amounts, so the read gives zero and does not
        // throw.
        r->setValue("reserveText46", "not json");
        EXPECT_EQ(CP::value(*r, "qst"), 0.0);

        ReceiptTaxes::setDuedate(*r, QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC));
        EXPECT_EQ(r->stringValue("reserveText42"), "694224000");
        // As with the import date, passing no due date does not erase the stored one.
        ReceiptTaxes::setDuedate(*r, std::nullopt);
        EXPECT_EQ(r->stringValue("reserveText42"), "694224000");
    });
}

TEST(DomainDictionaryForm, FoldersAliasesAndContents) {
    auto s = domaintest::openSeeded();
    s->performAndWait([&](TransactionContext& t) {
        auto root = folderAt(t, "file:///D/");
        auto sub = folderAt(t, "file:///D/A/");
        sub->setObject("parentFolder", root);
        // Relations without a target are left out of the map. The key subFolders is missing too,
        // although sub names root as its parent.
        const auto rootForm = DictionaryForm::asDictionaryForUI(*root);
        EXPECT_FALSE(rootForm.contains("parentFolder"));
        EXPECT_FALSE(rootForm.contains("folderAlias"));
        EXPECT_FALSE(rootForm.contains("subFolders"));
        EXPECT_EQ(rootForm.value("objectId"), root->stringObjectID());
        EXPECT_EQ(DictionaryForm::asDictionaryForUI(*sub).value("parentFolder"), root->stringObjectID());

        auto alias = t.create<QVFolderAliasMO>();
        alias->setObject("originalFolder", sub);
        const auto aliasForm = DictionaryForm::asDictionaryForUI(*alias);
        // The original folder of an alias is written out as a map, but its own parent is only an
        // id, so the nesting stops there.
        const auto original = aliasForm.value("originalFolder").toMap();
        EXPECT_EQ(original.value("objectId"), sub->stringObjectID());
        EXPECT_EQ(original.value("parentFolder"), root->stringObjectID());
        EXPECT_EQ(aliasForm.value("folderType"), 4);

        auto scan = t.create<QVScanInfoMO>();
        auto label = t.create<QVLabelMO>();
        label->setValue("name", "Work");
        auto doc = t.create<QVDocumentMO>();
        doc->setObject("contentFolder", sub);
        doc->setObject("scanInfo", scan);
        doc->setValue("fileName", "a.pdf");
        doc->setValue("documentMemo", "memo");
        doc->addObject("labels", label);
        auto page = t.create<QVDocumentMO>();
        page->setObject("docCollection", doc);
        // Passing the document as its base type must still give the document's own keys, such as
        // documentInfo. Without a list of names, scanInfo and documents are expanded, while the
        // folder and the labels stay ids.
        const auto plain = DictionaryForm::asDictionaryForUI(*static_cast<ManagedObject*>(doc.get()));
        EXPECT_EQ(plain.value("scanInfo").typeId(), QMetaType::QVariantMap);
        ASSERT_EQ(plain.value("documents").toList().size(), 1);
        EXPECT_EQ(plain.value("documents").toList()[0].typeId(), QMetaType::QVariantMap);
        EXPECT_EQ(plain.value("contentFolder"), sub->stringObjectID());
        EXPECT_EQ(plain.value("labels").toList(), QVariantList{label->stringObjectID()});
        EXPECT_EQ(plain.value("fullPath"), "/D/A/a.pdf");
        EXPECT_EQ(plain.value("documentInfo").toMap().value("documentMemo"), "memo");
        // The nested documentInfo holds the extra fields only and does not repeat the object id.
        EXPECT_FALSE(plain.value("documentInfo").toMap().contains("objectId"));

        // An empty list is not the same as no list: nothing is expanded, so scanInfo becomes an
        // id. An empty relation to many still appears, as an empty list.
        const auto allIds = DictionaryForm::asDictionaryForUI(*doc, QStringList{});
        EXPECT_EQ(allIds.value("scanInfo"), scan->stringObjectID());
        EXPECT_EQ(allIds.value("rawdatas").toList().size(), 0);
        // A name in the list asks for that relation as full maps, and naming it twice changes
        // nothing.
        const auto withLabels = DictionaryForm::asDictionaryForUI(*doc, QStringList{"labels", "labels"});
        EXPECT_EQ(withLabels.value("labels").toList()[0].toMap().value("name"), "Work");

        auto receipt = t.create<QVReceiptMO>();
        EXPECT_FALSE(DictionaryForm::asDictionaryForUI(*receipt)
                         .value("receiptInfo")
                         .toMap()
                         .contains("reserveText44"));
        // On a fresh receipt reserveText44 was absent; it appears once reserveInteger0 is 1 and
        // the text is set.
        receipt->setValue("reserveInteger0", 1);
        receipt->setValue("reserveText44", "30 days");
        const auto info = DictionaryForm::asDictionaryForUI(*receipt).value("receiptInfo").toMap();
        EXPECT_EQ(info.value("reserveText44"), "30 days");
        // The tax amounts are part of the receipt map even when none is stored, and the vendor
        // appears as a string, not as a nested map.
        EXPECT_EQ(info.value("gst"), 0.0);
        EXPECT_EQ(info.value("vendor").typeId(), QMetaType::QString);
    });
}

TEST(DomainDictionaryForm, OptionsLabelsAndCategories) {
    auto s = domaintest::openSeeded();
    s->performAndWait([&](TransactionContext& t) {
        auto label = t.create<QVLabelMO>();
        label->setValue("name", "Tax");
        // Three contents carry the label and the first is in the trash. The total of 3 includes
        // that one, and the trash count shows it separately.
        for (int i = 0; i < 3; ++i) {
            auto c = t.create<QVDocumentMO>();
            c->addObject("labels", label);
            if (i == 0) c->setValue("isInTrash", true);
        }
        const auto l = DictionaryForm::asDictionaryForUI(*label);
        EXPECT_EQ(l.value("referenceCount"), 3);
        EXPECT_EQ(l.value("referenceCountInTrash"), 1);
        EXPECT_EQ(l.value("isHidden"), false);
        EXPECT_FALSE(l.contains("createDate"));

        // An option that no content uses must still report both counts as 0. Its code is its
        // object id, and the missing pronunciation is left out.
        auto vendor = OptionOperations::createOptionIfNotExists(t, "Vendor", "Lonely");
        const auto v = DictionaryForm::asDictionaryForUI(*vendor);
        EXPECT_EQ(v.value("referenceCount"), 0);
        EXPECT_EQ(v.value("referenceCountInTrash"), 0);
        EXPECT_EQ(v.value("code"), vendor->stringObjectID());
        EXPECT_FALSE(v.contains("pronunciation"));

        auto travel = OptionOperations::createOptionIfNotExists(t, "Category", "Travel");
        // The extra map is put before the real children, so the list holds it and the two
        // categories below Travel, 37 and 38.
        const auto withDefault =
            DictionaryForm::categoryAsDictionaryForUI(*travel, QVariantMap{{"value", "none"}});
        const auto children = withDefault.value("children").toList();
        ASSERT_EQ(children.size(), 3);
        EXPECT_EQ(children[0].toMap().value("value"), "none");
        EXPECT_EQ(children[1].toMap().value("parent"), travel->stringObjectID());
        // A child refers to its parent by id and has no children key of its own when there is
        // nothing below it.
        EXPECT_FALSE(children[1].toMap().contains("children"));
        // Travel is number 36, one of the group heads, so its parent number is 0.
        EXPECT_EQ(withDefault.value("optionID"), 36);
        EXPECT_EQ(withDefault.value("parentID"), 0);
    });
}

TEST(DomainDictionaryForm, SaveNotifications) {
    auto s = domaintest::openSeeded();
    // Kept outside the callbacks, because the folder is created in one transaction, updated in the
    // second and deleted in the third.
    std::shared_ptr<QVFolderMO> folder;
    s->performAndWait([&](TransactionContext& t) { folder = folderAt(t, "file:///D/"); });
    QVariantMap form;
    s->performAndWait(
        [&](TransactionContext& t) {
            t.create<QVDocumentMO>();
            t.create<QVPhotoMO>();
            // The folder comes from an earlier transaction, so it is changed through update, which
            // hands over the object to write to.
            t.update<QVFolderMO>(folder, [](QVFolderMO& f) { f.setValue("name", "D"); });
        },
        [&](TransactionContext&, const SaveInfo& info) {
            // An exception is turned into a test failure here, so it does not leave the callback.
            try {
                form = DictionaryForm::asDictionaryForUI(&info);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        });
    ASSERT_TRUE(form.contains("Content"));
    // The document and the photo are both listed under Content, giving 2 inserted. The lists for
    // updated and deleted are present even when they are empty.
    const auto content = form.value("Content").toMap();
    EXPECT_EQ(content.value("inserted").toList().size(), 2);
    EXPECT_EQ(content.value("updated").toList().size(), 0);
    EXPECT_EQ(content.value("deleted").toList().size(), 0);
    EXPECT_EQ(form.value("Folder").toMap().value("updated").toList().size(), 1);
    EXPECT_EQ(form.value("Folder").toMap().value("inserted").toList().size(), 0);
    // The cast selects the overload for SaveInfo; a null pointer gives an empty map.
    EXPECT_TRUE(DictionaryForm::asDictionaryForUI(static_cast<const SaveInfo*>(nullptr)).isEmpty());

    // Deleted objects are converted from what they held.
    s->performAndWait([&](TransactionContext& t) { t.deleteObject(folder); },
                      [&](TransactionContext&, const SaveInfo& info) {
                          try {
                              form = DictionaryForm::asDictionaryForUI(&info);
                          } catch (const std::exception& e) {
                              ADD_FAILURE() << e.what();
                          }
                      });
    const auto deleted = form.value("Folder").toMap().value("deleted").toList();
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(deleted[0].toMap().value("indexPath"), "file:///D/");
}
