/*
 * Turns one scan request into store records, and finds, lists and removes such records again.
 * probe first collects the file and folder facts without touching the store; addContent then uses
 * them inside the caller's transaction to create the folder, scan, raw data, label and page
 * records and the content that ties them together. The saved changes arrive in _outContent through
 * a save handler, and insertedContentIDs reads the object ids back out of such maps for
 * removeContents and registeredFiles. removeContents also works in the caller's transaction, while
 * registeredFiles and getObjIDByContentID run searches of their own.
 */
#include "DBContentHandle.h"

#include "DBContextMethod.h"
#include "DBLabelHandle.h"
#include "FileAttributes.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/CoreDataError.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace qv::reg {

using namespace qv::db;

namespace {

using PS = QVContentProcessStatus;

// A request without scan data is treated as an empty list, and entries with an empty path are
// passed over, so the result need not belong to the first entry.
QString firstPagePath(const ActionInfo_SCAN& info) {
    for (const auto& s : info._scanData.value_or(ScanDataList()))
        if (!s->imgPath.isEmpty()) return s->imgPath;
    return {};
}
std::shared_ptr<ScanData> firstPage(const ActionInfo_SCAN& info) {
    for (const auto& s : info._scanData.value_or(ScanDataList()))
        if (!s->imgPath.isEmpty()) return s;
    return nullptr;
}

// Both the look-up and the new folder records build their indexPath here. The two have to agree,
// or a folder made by one scan would not be found by the next.
QString folderURL(const QString& path) {
    return fileURLForPath(QDir::cleanPath(path), true);
}

// Records in the trash and alias folders are passed over. If no other record matches, the path
// counts as unrecorded and the search moves on to its parent directory.
std::shared_ptr<QVFolderMO> folderAt(TransactionContext& t, const QString& path) {
    const auto list = t.fetchObjects<QVFolderMO>(
        FetchRequest::forClass<QVFolderMO>(Predicate::equal(QStringLiteral("indexPath"), folderURL(path))));
    for (const auto& f : list)
        if (!f->isInTrash() && f->value("folderType").toInt() != int(FolderType::folderAlias)) return f;
    return nullptr;
}

// The folder record of the save folder. Missing records below a recorded folder are made; a save
// folder below no recorded folder (outside the managed roots) has none.
std::shared_ptr<QVFolderMO> contentFolderFor(TransactionContext& t, const QStringList& chain) {
    // The chain runs from the save folder up to the root, and k stops one past the recorded entry.
    // For /a/b/c, /a/b, /a, / with a record at /a, k ends at 3, so the second loop starts at index
    // 1 and makes /a/b, then /a/b/c. If the save folder itself is recorded, k is 1 and nothing is
    // made.
    qsizetype k = 0;
    std::shared_ptr<QVFolderMO> parent;
    for (; k < chain.size() && !parent; ++k)
        parent = folderAt(t, chain[k]);
    if (!parent) return nullptr;
    for (qsizetype i = k - 2; i >= 0; --i) {
        auto f = t.create<QVFolderMO>();
        f->setValue("name", QFileInfo(chain[i]).fileName());
        f->setValue("indexPath", folderURL(chain[i]));
        // The new folder takes over its parent's type, which passes down the whole run of created
        // folders.
        f->setValue("folderType", parent->value("folderType"));
        f->setValue("isExpanded", false);
        // The directory's file-system number and modification time, when it can be read.
        struct stat st {};
        if (::stat(QFile::encodeName(chain[i]).constData(), &st) == 0) {
            f->setValue("fileSystemNumber", qlonglong(st.st_ino));
            // Nanoseconds are cut to whole milliseconds: 5 s and 250900000 ns give 5250.
            f->setValue("modifiedDate", QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 +
                                                                       st.st_mtim.tv_nsec / 1000000));
        } else {
            f->setValue("fileSystemNumber", qlonglong(0));
        }
        f->setObject("parentFolder", parent);
        // The next, deeper folder hangs off this one, which is why the loop has to run from the
        // top down.
        parent = f;
    }
    return parent;
}

// Formats 2 to 4 are stored unchanged, an office format becomes 4 for documents, and everything
// else becomes 1. The same office format on a card, receipt or photo therefore gives 1.
qint64 fileTypeOf(int64_t scanFormat, bool document) {
    if (scanFormat >= 2 && scanFormat <= 4) return scanFormat;
    if (document && isOfficeFormat(scanFormat)) return 4;
    return 1;
}

// Builds the set of work still to do after registration. A document waits for its summary, and for
// its title unless a title file path is given; cards and receipts wait for their metadata.
qint64 processStatusOf(const ActionInfo_SCAN& info) {
    if (info._contentType == kContentPhoto) return PS::finished;
    // Without an OCR language the content is finished at once, as a photo is. Both returns come
    // before the AI OCR flag is looked at, so that flag has no effect in these cases.
    if (info._ocrLanguage == kNoOcrLanguage) return PS::finished;
    qint64 s = PS::fromScan;
    if (info._contentType == kContentDocument) {
        s |= PS::summaryExtracting;
        if (!info._titleFilePath) s |= PS::titleExtracting;
    } else {
        s |= PS::metaExtracting;
    }
    if (info._isNeedAIOCRAfterReg) s |= PS::AIOCRExtracting;
    return s;
}

// An unlisted content type falls back to a document, in line with the default branch that sets the
// dates in addContent.
QVEntityName entityOf(int64_t contentType) {
    switch (contentType) {
    case kContentCard:
        return QVEntityName::businessCard;
    case kContentReceipt:
        return QVEntityName::receipt;
    case kContentPhoto:
        return QVEntityName::photo;
    default:
        return QVEntityName::document;
    }
}

// An absent text is written as null, not skipped, so that it stays distinct from an empty one.
void setOptionalText(ManagedObject& o, const char* key, const std::optional<QString>& v) {
    o.setValue(QLatin1String(key), v ? QVariant(*v) : QVariant());
}

} // namespace

// Gathers what addContent needs from the file system. The number of existing page files decides
// the shape: none or one is a single file, two or more a collection. Only the first case fills
// size, dates and type, and only the second fills pageAttributes.
ScanFileFacts DBContentHandle::probe(const ActionInfo_SCAN& info) {
    ScanFileFacts facts;
    for (const auto& s : info._scanData.value_or(ScanDataList()))
        if (!s->imgPath.isEmpty() && QFileInfo::exists(s->imgPath)) ++facts.existingPageFiles;
    const QString path = firstPagePath(info);
    if (!path.isEmpty() && facts.existingPageFiles < 2) {
        const QFileInfo fi(path);
        if (fi.exists()) {
            facts.fileSize = fi.size();
            // Not every file system records a creation time; the modification time stands in for
            // it.
            facts.fileCreateDate = fi.birthTime().isValid() ? fi.birthTime() : fi.lastModified();
            facts.fileModifiedDate = fi.lastModified();
        }
        facts.uniformTypeId = getUniformTypeId(path);
    }
    // The page files of a collection move after the store commits: their attributes are read now.
    if (facts.existingPageFiles >= 2)
        for (const auto& s : info._scanData.value_or(ScanDataList()))
            if (!s->imgPath.isEmpty())
                facts.pageAttributes.push_back(DBContextMethod::readFileAttributes(s->imgPath));
    if (info._saveFolderPath) {
        QString p = QDir::cleanPath(*info._saveFolderPath);
        // Lists the save folder and its parents, deepest first: /a/b gives /a/b, /a, /.
        // contentFolderFor relies on this order. The root needs its own exit because its parent
        // path is again the root, so the loop would not end.
        while (!p.isEmpty()) {
            facts.folderChain << p;
            if (p == u"/") break;
            p = QFileInfo(p).path();
        }
    }
    return facts;
}

// Creates the content with all its related records in the caller's transaction. The facts must
// come from probe on the same request. The result tells whether a folder record was found or made;
// the content is created either way.
bool DBContentHandle::addContent(TransactionContext& t, ActionInfo_SCAN& info, const ScanFileFacts& facts) {
    const auto folder = contentFolderFor(t, facts.folderChain);
    // The profile of the scan, with the application the scan was sent to.
    std::shared_ptr<QVScanInfoMO> scanInfo;
    if (info._profileSetting || info._isFromManager) {
        scanInfo = t.create<QVScanInfoMO>();
        if (info._profileSetting) scanInfo->setValue("scanDataPath", *info._profileSetting);
        if (info._extAppPath && !info._extAppPath->isEmpty())
            scanInfo->setValue("extAppPath", *info._extAppPath);
    }
    std::vector<ObjectPtr> raws;
    for (const auto& s : info._scanData.value_or(ScanDataList()))
        for (const auto& r : s->rawDataArray)
            for (int side : {1, 2}) {
                // Each side with an image path gets its own record, so a sheet scanned on one side
                // gives one and a two-sided sheet gives two with the same sheet number.
                const QString& p = side == 1 ? r->rawImgPathFront : r->rawImgPathBack;
                if (p.isEmpty()) continue;
                auto raw = t.create(QVEntityName::rawData);
                raw->setValue("createDate", QDateTime::currentDateTimeUtc());
                raw->setValue("sheetNumber", qlonglong(r->rawSheetNum));
                raw->setValue("pageNumber", qlonglong(side == 1 ? r->pageNumFront : r->pageNumBack));
                raw->setValue("sheetSide", side);
                raws.push_back(raw);
            }
    std::vector<ObjectPtr> labels;
    if (info._labelData) {
        QStringList names = *info._labelData;
        // Empty names are dropped first, so they reach neither the label records nor the count
        // check.
        names.removeAll(QString());
        const LabelNames found = DBLabelHandle::addLabelNames(names, t);
        info._outIsTagOverCount = found.isOverCount;
        for (const auto& l : found.labels)
            if (std::find(labels.begin(), labels.end(), ObjectPtr(l)) == labels.end()) labels.push_back(l);
    }

    const bool singleFile = facts.existingPageFiles < 2;
    const auto pages = singleFile ? std::vector<std::shared_ptr<QVContentMO>>()
                                  : DBContextMethod::addJpegCollection(info, t, &facts.pageAttributes);
    auto c = std::dynamic_pointer_cast<QVContentMO>(t.create(entityOf(info._contentType)));
    // Stops before any attribute is set if the created object is not a content.
    if (!c)
        throw QVDB_ERROR(ErrorKind::makeParam(qlonglong(info._contentType)), QStringLiteral("addContent"));
    const auto page = firstPage(info);
    // A single file without any page path enters neither branch and gets no file name or page
    // count here.
    if (singleFile && page) {
        c->setValue("fileName", QFileInfo(page->imgPath).fileName());
        c->setValue("totalPages", qlonglong(page->totalPages));
        if (facts.uniformTypeId) c->setValue("uniformTypeId", *facts.uniformTypeId);
        if (facts.fileSize) c->setValue("fileSize", qlonglong(*facts.fileSize));
        if (facts.fileCreateDate) c->setValue("fileCreateDate", *facts.fileCreateDate);
        if (facts.fileModifiedDate) c->setValue("fileModifiedDate", *facts.fileModifiedDate);
    } else if (!singleFile) {
        // A collection's page count is the sum over its entries: 1, 1 and 2 give 4. This local
        // number hides the list of page records of the same name, which is used again after the
        // block.
        qint64 pages = 0;
        for (const auto& s : info._scanData.value_or(ScanDataList()))
            pages += s->totalPages;
        c->setValue("totalPages", pages);
    }
    setOptionalText(*c, "title", info._title);
    setOptionalText(*c, "title1", info._title1);
    setOptionalText(*c, "title2", info._title2);
    setOptionalText(*c, "title3", info._title3);
    c->setValue("contentId", info._contentID);
    c->setValue("ocrLanguage",
                QString::number(info._contentType == kContentPhoto ? kNoOcrLanguage : info._ocrLanguage));
    c->setValue("processStatus", processStatusOf(info));
    c->setValue("fileType", fileTypeOf(info._scanFormat, info._contentType == kContentDocument));
    DBContextMethod::setJPGCollectionMOAttri(*c, pages);
    if (!raws.empty()) c->setObjects("rawdatas", raws);
    if (!labels.empty()) c->setObjects("labels", labels);
    // This is the modification date held by the record, not a fresh clock reading. The scan,
    // receipt and document dates that use it therefore agree exactly.
    const QDateTime now = c->value("modifiedDate").toDateTime();
    if (scanInfo) {
        c->setObject("scanInfo", scanInfo);
        scanInfo->setValue("createDate", now);
    }
    if (folder) c->setObject("contentFolder", folder);
    switch (info._contentType) {
    case kContentCard:
        c->setValue("cardDate", QDateTime::currentDateTimeUtc());
        break;
    case kContentReceipt:
        // Without a scan record the receipt date is written as null.
        c->setValue("receiptDate", scanInfo ? QVariant(now) : QVariant());
        break;
    case kContentPhoto: {
        QDateTime d = QDateTime::currentDateTimeUtc();
        const qint64 ft = fileTypeOf(info._scanFormat, false);
        // The date text counts only for file types 2 and 3 and only if it can be parsed; otherwise
        // the photo keeps the current time.
        if (info._photoDate && !info._photoDate->isEmpty() && (ft == 2 || ft == 3))
            if (const auto p = getPhotoDateFromString(*info._photoDate)) d = *p;
        c->setValue("photoDate", d);
        c->setValue("photoMemo", QString());
        break;
    }
    default:
        c->setValue("summary", QString());
        // A given date comes first, then the record's modification date if there is a scan record,
        // and last the file creation date stored above.
        c->setValue("documentDate", info._documentDate ? *info._documentDate
                                    : scanInfo         ? now
                                                       : c->value("fileCreateDate").toDateTime());
        break;
    }
    if (info._contentType != kContentPhoto) c->setValue("reserveInteger2", qlonglong(info._aiResultForDB));
    // Written after the values above, so an entry with the same key replaces what was derived
    // here. The hook runs later still and sees the record with its links and values in place.
    for (auto it = info._storeValues.cbegin(); it != info._storeValues.cend(); ++it)
        c->setValue(it.key(), it.value());
    if (info._storeHook) info._storeHook(t, *c);
    // The handler keeps a plain pointer to the caller's request, so info must stay alive until the
    // transaction has saved. _outContent is not filled yet when addContent returns.
    ActionInfo_SCAN* target = &info;
    t.subscribe([target](TransactionContext&, const SaveInfo& saved) {
        target->_outContent = DictionaryForm::asDictionaryForUI(&saved);
    });
    return folder != nullptr;
}

// Follows Content, inserted, objectId through the map. A missing level reads as empty, so an
// incomplete map gives an empty list.
QStringList DBContentHandle::insertedContentIDs(const QVariantMap& outContent) {
    QStringList ids;
    const QVariantList inserted = outContent.value("Content").toMap().value("inserted").toList();
    for (const QVariant& v : inserted) {
        const QString id = v.toMap().value(QStringLiteral("objectId")).toString();
        if (!id.isEmpty()) ids << id;
    }
    return ids;
}

// Deletes the contents named in the given change maps, along with their scan, page and raw data
// records. Labels are judged in a second pass, once all contents are marked: a label shared by two
// removed contents would otherwise still seem to be in use when the first one goes.
void DBContentHandle::removeContents(TransactionContext& t, const QVariantList& contentInfos,
                                     QVariantList* out) {
    std::vector<ObjectPtr> labels;
    for (const QVariant& info : contentInfos)
        for (const QString& id : insertedContentIDs(info.toMap())) {
            auto c = t.fetchExistingObject<QVContentMO>(id);
            // An id listed twice is handled once, as the second fetch finds no record or a deleted
            // one.
            if (!c || c->isDeleted()) continue;
            for (const auto& l : c->objects("labels"))
                labels.push_back(l);
            // The description is taken before the deletions below, while the content still has its
            // related records.
            if (out) out->append(DictionaryForm::asDictionaryForUI(*c));
            if (auto s = c->object("scanInfo")) t.deleteObject(s);
            t.deleteObjects(c->objects("documents"));
            t.deleteObjects(c->objects("rawdatas"));
            t.deleteObject(c);
        }
    // Labels that no content carries any more go with their last content.
    for (const auto& l : labels)
        if (!l->isDeleted()) {
            // A label gathered from several contents appears several times in the list; the
            // isDeleted test above skips it once an earlier pass has removed it.
            const auto users = l->objects("contents");
            if (std::all_of(users.begin(), users.end(),
                            [](const ObjectPtr& u) { return !u || u->isDeleted(); }))
                t.deleteObject(l);
        }
}

// Returns content ids first and file paths second. The lists do not run in parallel: a collection
// adds a path for each page that has one, and a content without a path adds just its id.
std::pair<QStringList, QStringList> DBContentHandle::registeredFiles(const QVariantList& contentInfos) {
    std::pair<QStringList, QStringList> out;
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return out;
    QStringList ids;
    for (const QVariant& info : contentInfos)
        ids << insertedContentIDs(info.toMap());
    try {
        stack->syncSearchForUI([&](ObjectContext& ctx) {
            for (const QString& id : ids) {
                const auto c = ctx.fetchExistingObject<QVContentMO>(id);
                if (!c) continue;
                out.first << c->value("contentId").toString();
                if (const auto path = ContentProperties::fullPath(*c)) out.second << *path;
                for (const auto& page : c->documents())
                    if (const auto path = page ? ContentProperties::fullPath(*page) : std::nullopt)
                        out.second << *path;
            }
        });
    } catch (const std::exception& e) {
        // The failure is logged and not passed on; the caller gets whatever was gathered before
        // it.
        QVLOG_ERROR("registered files look-up failed: %s", e.what());
    }
    return out;
}

// Takes the first match. A store that is not open, an unknown id and a failed search all give
// nullopt, and only the last is logged here.
std::optional<QString> DBContentHandle::getObjIDByContentID(const QString& contentID) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return std::nullopt;
    try {
        const auto rows = stack->syncSearchForUI([&](ObjectContext& c) {
            return c.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
                Predicate::equal(QStringLiteral("contentId"), contentID)));
        });
        if (rows.empty()) return std::nullopt;
        return rows.front()->stringObjectID();
    } catch (const std::exception& e) {
        QVLOG_ERROR("content id look-up failed: %s", e.what());
        return std::nullopt;
    }
}

} // namespace qv::reg
