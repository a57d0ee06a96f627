// Store reads of the user-data export: the store's version, the root folders, a content's record
// for the archive and the folder tree to export with its contents. All on the read-only connection.

#include "ArchiveFields.h"
#include "DBContextMethod.h"
#include "DBController.h"
#include "DBControllerRead.h"

#include "register/files/ExportRecords.h"

#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"

#include <QSet>

#include <algorithm>

namespace qv::reg {

using namespace qv::db;

namespace {

// Gives nullopt both for a null attribute and for a value that does not convert to a valid date
// and time, so callers have a single missing case to handle.
std::optional<QDateTime> dateOf(const ManagedObject& o, const char* key) {
    const QVariant v = o.value(QLatin1String(key));
    if (v.isNull() || !v.toDateTime().isValid()) return std::nullopt;
    return v.toDateTime();
}

// A missing date becomes a null QVariant that still has the QDateTime type. The key therefore
// stays in the map, and a reader can tell an absent date from an absent field.
QVariant dateValue(const std::optional<QDateTime>& d) {
    return d ? QVariant(*d) : QVariant(QMetaType::fromType<QDateTime>());
}

// Describes one file of a content. recordOf calls it on the content itself or on each of its
// members.
QVariantMap fileEntry(const QVContentMO& c) {
    return {{"FileName", c.stringValue(QStringLiteral("fileName"))},
            {"PageNumber", c.integerValue(QStringLiteral("pageNumber"))},
            {"FileSize", c.integerValue(QStringLiteral("fileSize"))},
            {"FileType", c.integerValue(QStringLiteral("fileType"))},
            {"CreateDate", dateValue(dateOf(c, "fileCreateDate"))},
            {"ModifiedDate", dateValue(dateOf(c, "modifiedDate"))}};
}

// Follows a to-one relationship and takes the "value" of the object at its end; an unset
// relationship gives an empty string, not a missing key.
QString optionValue(const QVContentMO& c, const char* relationship) {
    const ObjectPtr o = c.object(QLatin1String(relationship));
    return o ? o->stringValue(QStringLiteral("value")) : QString();
}

// Starts from the record that ContentRecord::make builds for the docType, then writes the fields
// shared by the types, the lists built from to-many relationships and last the fields of the one
// type. A key not written here keeps whatever make gave it.
ContentRecord recordOf(const QVContentMO& c) {
    const int64_t docType = c.integerValue(QStringLiteral("docType"));
    ContentRecord r = ContentRecord::make(docType);
    // QVariantMap::insert replaces the value of a key that is already there, so a value set here
    // wins over one from make.
    auto set = [&](const char* key, const QVariant& v) { r.values.insert(QLatin1String(key), v); };
    set("IsInvoice", c.integerValue(QStringLiteral("reserveInteger0")));
    set("PDFStatus", c.integerValue(QStringLiteral("reserveInteger2")));
    // Without a folder the key is not written at all, unlike the dates, which are written as null.
    if (const auto f = c.contentFolder()) set("FolderId", f->stringValue(QStringLiteral("folderId")));
    set("TotalPages", c.integerValue(QStringLiteral("totalPages")));
    set("Title", c.stringValue(QStringLiteral("title")));
    set("TitleCandidate1", c.stringValue(QStringLiteral("title1")));
    set("TitleCandidate2", c.stringValue(QStringLiteral("title2")));
    set("TitleCandidate3", c.stringValue(QStringLiteral("title3")));
    set("FirstImageHeight", c.integerValue(QStringLiteral("firstImageHeight")));
    set("FirstImageWidth", c.integerValue(QStringLiteral("firstImageWidth")));
    // Both scan fields depend on the related scanInfo object; when there is none, neither is
    // touched.
    if (const ObjectPtr scan = c.object(QStringLiteral("scanInfo"))) {
        set("ScanDate", dateValue(dateOf(*scan, "createDate")));
        set("ScanProfile", scan->stringValue(QStringLiteral("scanDataPath")));
    }
    set("ModifiedDate", dateValue(dateOf(c, "modifiedDate")));
    QVariantList labels;
    for (const ObjectPtr& l : c.objects(QStringLiteral("labels")))
        if (l)
            labels.append(QVariantMap{{"Label", l->stringValue(QStringLiteral("name"))},
                                      {"Order", l->integerValue(QStringLiteral("sortIndex"))}});
    set("Label", labels);
    QVariantList dates;
    for (const ObjectPtr& d : c.objects(QStringLiteral("extractedDateInfos"))) {
        if (!d) continue;
        QVariantMap m;
        // The table pairs the key in the archive with the attribute in the store, so a further
        // integer field needs a new pair there and no change here.
        for (const auto& [key, attribute] : archivefields::kExtractedDate)
            m.insert(QLatin1String(key), d->integerValue(QLatin1String(attribute)));
        dates.append(m);
    }
    set("ExtractedDateInfos", dates);
    QVariantList titles;
    for (const ObjectPtr& d : c.objects(QStringLiteral("extractedTitleInfos"))) {
        if (!d) continue;
        // The title text is set by itself because it is a string; the loop below reads its
        // attributes as integers.
        QVariantMap m{{"TitleString", d->stringValue(QStringLiteral("titleString"))}};
        for (const auto& [key, attribute] : archivefields::kExtractedTitleNumbers)
            m.insert(QLatin1String(key), d->integerValue(QLatin1String(attribute)));
        titles.append(m);
    }
    set("ExtractedTitleInfos", titles);
    QVariantList files;
    // A content with members lists the members and not itself; one without lists itself as its
    // single file. So three members give three entries, and none gives one.
    const auto members = c.objectsAs<QVContentMO>(QStringLiteral("documents"));
    if (members.empty()) {
        files.append(fileEntry(c));
    } else {
        for (const auto& m : members)
            if (m) files.append(fileEntry(*m));
    }
    set("ExpImpFiles", files);
    QVariantList raws;
    for (const ObjectPtr& raw : c.objects(QStringLiteral("rawdatas")))
        if (raw)
            raws.append(QVariantMap{{"PageNumber", raw->integerValue(QStringLiteral("pageNumber"))},
                                    {"SheetNumber", raw->integerValue(QStringLiteral("sheetNumber"))},
                                    {"SheetSide", raw->integerValue(QStringLiteral("sheetSide"))}});
    set("RAWData", raws);
    set("Language", c.stringValue(QStringLiteral("ocrLanguage")));
    set("Dpi", c.integerValue(QStringLiteral("dpi")));
    // Copies a string attribute under its archive key; it captures set, which must be declared
    // before it.
    auto text = [&](const char* key, const char* attribute) {
        set(key, c.stringValue(QLatin1String(attribute)));
    };
    // Each case adds the fields of one docType to the shared ones above. The numbers must agree
    // with the range that getContentInfoFromDB lets through.
    switch (docType) {
    case 1:
        set("DocumentDate", dateValue(dateOf(c, "documentDate")));
        text("DocumentMemo", "documentMemo");
        text("Summary", "summary");
        break;
    case 2:
        set("PhotoDate", dateValue(dateOf(c, "photoDate")));
        text("PhotoMemo", "photoMemo");
        break;
    case 3: {
        for (const auto& [key, attribute] : archivefields::kCardTexts)
            text(key, attribute);
        set("CountryNameMetaId", c.integerValue(QStringLiteral("countryID")));
        set("BusinessCardDate", dateValue(dateOf(c, "cardDate")));
        // The region is a related object and is recorded by its optionID; without one the key is
        // still written, as an empty string.
        const ObjectPtr region = c.object(QStringLiteral("region"));
        set("regionValue", region ? region->stringValue(QStringLiteral("optionID")) : QString());
        break;
    }
    // Amounts are read as doubles, plain texts through the table, and the due date through
    // ReceiptTaxes instead of a direct attribute read.
    case 4: {
        set("Amount", c.doubleValue(QStringLiteral("amount")));
        set("Tax", c.doubleValue(QStringLiteral("tax")));
        for (const auto& [key, attribute] : archivefields::kReceiptTexts)
            text(key, attribute);
        set("ReceiptDate", dateValue(dateOf(c, "receiptDate")));
        // These fields are relationships to other objects, not attributes of the content, so they
        // go through optionValue and not through text.
        const std::pair<const char*, const char*> options[] = {{"CardNumber", "cardNumber"},
                                                               {"CardType", "cardType"},
                                                               {"Category", "category"},
                                                               {"Subcategory", "subcategory"},
                                                               {"CurrencySign", "currencySign"},
                                                               {"PaymentMethod", "paymentMethod"},
                                                               {"TaxCategory", "taxCategory"},
                                                               {"TaxType", "taxType"},
                                                               {"Vendor", "vendor"}};
        for (const auto& [key, relationship] : options)
            set(key, optionValue(c, relationship));
        set("Duedate", dateValue(ReceiptTaxes::duedate(c)));
        break;
    }
    // Any other type keeps just the shared fields; getContentInfoFromDB turns such types away
    // before it calls recordOf.
    default:
        break;
    }
    return r;
}

// A folder id met twice, or a folder without id or name: the tree cannot be described.
struct TreeError : std::exception {
    // The exception owns the UTF-8 bytes, so the pointer from what() stays valid as long as the
    // exception lives. Returning toUtf8().constData() directly would leave it dangling.
    QByteArray text;
    explicit TreeError(const QString& t) : text(t.toUtf8()) {}
    const char* what() const noexcept override { return text.constData(); }
};

} // namespace

// Takes the first row fetched, and 0.0 when there is none. The value passes through float and so
// is rounded to single precision: a stored 1.1 comes back as about 1.10000002, while 1.5 is
// unchanged. Comparing the result with a double such as 1.1 for equality would therefore fail.
double DBController::getDBVersion() {
    return readStore<double>("getDBVersion", 0.0, [](DataStackManager&, ObjectContext& c) -> double {
        const auto rows = c.fetchObjects<QVDBVersionInfoMO>(FetchRequest::forClass<QVDBVersionInfoMO>());
        return rows.empty() || !rows.front()
                   ? 0.0
                   : double(float(rows.front()->doubleValue(QStringLiteral("dbVersion"))));
    });
}

// Root here means no parent folder, not an alias and not in the trash. A root without an index
// path is dropped as well.
std::optional<QVariantList> DBController::getAllRootResultsInfo() {
    return readStore<std::optional<QVariantList>>(
        "getAllRootResultsInfo", std::nullopt,
        [](DataStackManager&, ObjectContext& c) -> std::optional<QVariantList> {
            QVariantList out;
            const auto roots =
                c.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(Predicate::andPredicate(
                    {Predicate::isNull(QStringLiteral("parentFolder")),
                     Predicate::notEqual(QStringLiteral("folderType"), int(FolderType::folderAlias)),
                     Predicate::notEqual(QStringLiteral("isInTrash"), true)})));
            for (const auto& f : roots)
                if (f && !f->indexPath().toString().isEmpty())
                    out.append(QVariantMap{{"indexPath", f->indexPath().toString()},
                                           {"folderType", f->folderType()},
                                           {"folderId", f->stringValue(QStringLiteral("folderId"))}});
            // No usable root is reported as nullopt, so a caller that gets a list can count on at
            // least one entry.
            if (out.isEmpty()) return std::nullopt;
            return out;
        });
}

// Returns nullopt when no content has the id or when its docType is outside 1 to 4. If several
// rows matched, the first one fetched would be used.
std::optional<QVariantMap> DBController::getContentInfoFromDB(const QString& contentID) {
    return readStore<std::optional<QVariantMap>>(
        "getContentInfoFromDB", std::nullopt,
        [&](DataStackManager&, ObjectContext& c) -> std::optional<QVariantMap> {
            const auto found = c.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
                Predicate::equal(QStringLiteral("contentId"), contentID)));
            if (found.empty() || !found.front()) return std::nullopt;
            const QVContentMO& content = *found.front();
            const int64_t docType = content.integerValue(QStringLiteral("docType"));
            // Types 0 and 5, for example, stop here. A new type needs this range widened together
            // with a new case in recordOf.
            if (docType < 1 || docType > 4) return std::nullopt;
            return recordOf(content).toDictionany();
        });
}

// Works in two passes: the first lays out the folder tree as a flat list, parents before children,
// and the second fills in the contents of each folder. No id, no stack or an unknown folder gives
// two present but empty lists; an exception gives a default-constructed ExportDatas instead.
DBController::ExportDatas DBController::getExportDatasInFolder(const std::optional<QString>& folderObjID) {
    const ExportDatas empty{QVariantList(), QStringList()};
    if (!folderObjID) return empty;
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return empty;
    try {
        return stack->syncSearchForUI([&](ObjectContext& c) -> ExportDatas {
            const auto id = stack->managedObjectID(*folderObjID);
            auto folder = id ? c.fetchExistingObject<QVFolderMO>(*id) : nullptr;
            if (!folder) return empty;
            QString name;
            // An alias lends its name while the tree comes from the original folder. The name has
            // to be read before folder is replaced, or the alias name would be lost.
            if (folder->folderType() == int(FolderType::folderAlias)) {
                name = folder->name();
                const auto alias = std::dynamic_pointer_cast<QVFolderAliasMO>(folder);
                folder = alias ? alias->originalFolder() : nullptr;
                if (!folder) throw TreeError(QStringLiteral("alias without its folder"));
            } else if (const ObjectPtr alias = folder->object(QStringLiteral("folderAlias"))) {
                // Reached through the original folder, the export still carries the alias name, so
                // both ways in lead to the same name.
                name = alias->stringValue(QStringLiteral("name"));
            }
            // By now folder is the original one, so an alias with an empty name falls back to the
            // name of the folder it points to.
            if (name.isEmpty()) name = folder->name();
            const QString rootID = folder->stringValue(QStringLiteral("folderId"));
            if (rootID.isEmpty() || name.isEmpty())
                throw TreeError(QStringLiteral("Exist Repeat Data.Id:") + rootID + QStringLiteral(" Name:") +
                                name);
            // Keeps the folder object beside its record, because the second pass needs it to read
            // the contents.
            struct Entry {
                std::shared_ptr<QVFolderMO> folder;
                QVariantMap record;
            };
            // The starting folder becomes the root of the export: its ParentFolderId is empty even
            // if it has a parent in the store. Its index path may be null, which is not accepted
            // for the folders below it.
            std::vector<Entry> walk{
                {folder,
                 {{"ParentFolderId", QString()},
                  {"FolderName", name},
                  {"IndexPath", folder->indexPath().isNull() ? QVariant() : folder->indexPath()}}}};
            // Holds the ids met so far, the root's included. A folder that led back to one of its
            // ancestors would hit this set and end the walk with an exception instead of looping
            // forever.
            QSet<QString> seen{rootID};
            walk.front().record.insert(QStringLiteral("FolderId"), rootID);
            // The list grows while it is walked, so the loop uses an index and asks for size()
            // each time; an iterator would be invalidated by the insert.
            for (size_t i = 0; i < walk.size(); ++i) {
                auto subs = walk[i].folder->subFolders();
                // Null entries must go before the sort, whose comparison dereferences both sides.
                // Dropping a trashed folder also drops everything beneath it, since its subfolders
                // are not visited.
                subs.erase(std::remove_if(subs.begin(), subs.end(),
                                          [](const auto& s) { return !s || s->isInTrash(); }),
                           subs.end());
                // Sorted in descending order on purpose of the insert below: each folder goes in
                // right after its parent and pushes the earlier ones back, so they end up
                // ascending. The paths compare as text.
                std::sort(subs.begin(), subs.end(), [](const auto& a, const auto& b) {
                    return a->indexPath().toString() > b->indexPath().toString();
                });
                // Copied out before the loop, because the inserts may move the elements of walk
                // and would invalidate a reference into it.
                const QString parentID = walk[i].record.value(QStringLiteral("FolderId")).toString();
                for (const auto& sub : subs) {
                    const QString subID = sub->stringValue(QStringLiteral("folderId"));
                    const QString subName = sub->name();
                    const QString index = sub->indexPath().toString();
                    // One unusable subfolder fails the whole export instead of being skipped, so
                    // no partial tree is returned.
                    if (subID.isEmpty() || subName.isEmpty() || index.isEmpty() || seen.contains(subID)) {
                        QVLOG_ERROR("Exist Repeat Data.Id:%s Name:%s", qUtf8Printable(subID),
                                    qUtf8Printable(subName));
                        throw TreeError(QStringLiteral("Exist Repeat Data.Id:") + subID);
                    }
                    QVLOG_INFO("Exp_FolderName:%s", qUtf8Printable(subName));
                    seen.insert(subID);
                    // Gives depth-first order. With root R, children A and B and C under A, B goes
                    // in first and then A, giving R, A, B; visiting A then gives R, A, C, B.
                    walk.insert(walk.begin() + std::ptrdiff_t(i) + 1, Entry{sub,
                                                                            {{"FolderId", subID},
                                                                             {"ParentFolderId", parentID},
                                                                             {"FolderName", subName},
                                                                             {"IndexPath", index}}});
                }
            }
            ExportDatas out{QVariantList(), QStringList()};
            // Folders are taken in walk order, so contentIDs runs through the contents folder by
            // folder, in the same order as the records.
            for (Entry& e : walk) {
                QVariantList contents;
                // In the order they were stored.
                auto stored = e.folder->contents();
                std::sort(stored.begin(), stored.end(), [](const auto& a, const auto& b) {
                    return a && b && a->objectID().primaryKey < b->objectID().primaryKey;
                });
                for (const auto& content : stored) {
                    // Members of a docCollection are not listed as contents of their own.
                    if (!content || content->boolValue(QStringLiteral("isInTrash")) ||
                        content->object(QStringLiteral("docCollection")))
                        continue;
                    const QString contentID = content->stringValue(QStringLiteral("contentId"));
                    // Read as a QVariant so that null can be told from empty: a content with a
                    // null title is skipped, one with an empty title stays.
                    const QVariant title = content->value(QStringLiteral("title"));
                    if (contentID.isEmpty() || title.isNull()) continue;
                    contents.append(
                        QVariantMap{{"ID", contentID},
                                    {"Title", title.toString()},
                                    {"DocType", content->integerValue(QStringLiteral("docType"))}});
                    // Appended after the same checks as the entry above, so every ID under a
                    // folder's Contents also appears in this flat list.
                    out.contentIDs->append(contentID);
                }
                // Written even when the list is empty, so a folder without contents still has its
                // record and the tree keeps its shape.
                e.record.insert(QStringLiteral("Contents"), contents);
                out.folderInfoDics->append(e.record);
            }
            return out;
        });
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s", e.what());
        return {};
    }
}

} // namespace qv::reg
