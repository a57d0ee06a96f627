// The store side of the page editors' results: two A3 halves joined into one content, and an
// edited set of JPEG pages saved as a new content, each beside its sources (which the executor
// deletes in the same change when the user chose to replace them).

#include "DBContentHandle.h"
#include "DBContextMethod.h"
#include "FileAttributes.h"
#include "TaskInfoFromDazu.h"

#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"

#include <QFileInfo>

#include <algorithm>

namespace qv::reg {

using namespace qv::db;

namespace {

using PS = QVContentProcessStatus;
using Pages = std::vector<std::shared_ptr<QVContentMO>>;

// Language value under which a document, card or receipt is stored as finished at once, with no
// extraction flags in its status.
constexpr int64_t kNoOcr = 9999;

// The sources in the order of the request (never in the order a fetch gives them).
std::vector<std::shared_ptr<QVContentMO>> sourcesOf(TransactionContext& t, const ActionInfo& info) {
    // An id that has no live content is passed over, so the result can be shorter than the
    // request, or empty, and front() is the first source that still exists.
    std::vector<std::shared_ptr<QVContentMO>> out;
    for (const QString& id : info.value("_inSrcContents").toStringList())
        if (auto c = DBContextMethod::contentByContentID(t, id)) out.push_back(std::move(c));
    return out;
}

// A missing map or key reads as an empty string here, and makeEdited turns that into a null title.
QString dstTitle(const ActionInfo& info) {
    return info.value("_inDstContent").toMap().value("_title").toString();
}

// The note field of a content kind (1 document .. 4 photo).
const char* noteFieldOf(int64_t contentType) {
    // The kind is clamped before it becomes an index, so a value out of range still picks a field:
    // 0 gives documentMemo and 7 gives photoMemo.
    static const char* const note[] = {"documentMemo", "memo", "comments", "photoMemo"};
    return note[std::clamp<int64_t>(contentType, 1, 4) - 1];
}

// The source may be of another kind than the request names, so the field is first looked up in the
// source's own entity. When it has no such field, the target's note stays as it was created.
void copyNote(QVContentMO& to, const QVContentMO& from, int64_t contentType) {
    const QLatin1String field(noteFieldOf(contentType));
    if (from.entity().attribute(field) != nullptr) to.setValue(field, from.value(field));
}

// Labels are shared by reference, not cloned. Deleted ones are left out, and when none remain the
// target's relationship is not touched at all.
void copyLabels(QVContentMO& to, const QVContentMO& from) {
    std::vector<ObjectPtr> labels;
    for (const auto& l : from.objects(QStringLiteral("labels")))
        if (l && !l->isDeleted()) labels.push_back(l);
    if (!labels.empty()) to.setObjects("labels", labels);
}

// True when the request describes the result as having sub-documents. A3Merge and JPGEdit use it
// to choose between page records and one main file.
bool hasSubDocuments(const ActionInfo& info) {
    return !info.value("_inDstContent").toMap().value("_subDocuments").toList().isEmpty();
}

// Makes the page records of the kind asked for; without paths nothing is created. A kind that is
// not card, receipt or photo falls to document, as it does in entityOf. The two switches must stay
// in step, or pages and main record would be of different kinds.
Pages pagesOf(int64_t contentType, const QStringList& paths, TransactionContext& t, int64_t lang) {
    if (paths.isEmpty()) return {};
    switch (QVContentType(contentType)) {
    case QVContentType::Card:
        return DBContextMethod::addJpegCollection_Card(paths, t, lang);
    case QVContentType::recepit:
        return DBContextMethod::addJpegCollection_Receipt(paths, t, lang);
    case QVContentType::Photo:
        return DBContextMethod::addJpegCollection_Photo(paths, t, lang);
    default:
        return DBContextMethod::addJpegCollection_Document(paths, t, lang);
    }
}

QVEntityName entityOf(int64_t contentType) {
    switch (QVContentType(contentType)) {
    case QVContentType::Card:
        return QVEntityName::businessCard;
    case QVContentType::recepit:
        return QVEntityName::receipt;
    case QVContentType::Photo:
        return QVEntityName::photo;
    default:
        return QVEntityName::document;
    }
}

// The kind's date and recognition state of a new content made from edited pages.
void setDateAndStatus(QVContentMO& c, int64_t contentType, int64_t lang) {
    // Taken once in UTC for the kinds that fall back on the current time.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    switch (QVContentType(contentType)) {
    case QVContentType::Card:
        c.setValue("cardDate", now);
        c.setValue("processStatus", lang == kNoOcr ? PS::finished : PS::metaExtracting | PS::fromImport);
        break;
    case QVContentType::recepit:
        // An edited receipt starts with no date, unlike the other kinds, which get one here.
        c.setValue("receiptDate", QVariant());
        c.setValue("processStatus", lang == kNoOcr ? PS::finished : PS::metaExtracting | PS::fromImport);
        break;
    case QVContentType::Photo:
        c.setValue("photoDate", now);
        // Photos are finished whatever language was asked for, and the language the record was
        // given before is overwritten to match.
        c.setValue("processStatus", PS::finished);
        c.setValue("ocrLanguage", QStringLiteral("9999"));
        break;
    default: {
        // The record's own file creation date wins when it is set, so this has to run after the
        // call in makeEdited that fills the record from the main path.
        const QVariant created = c.value("fileCreateDate");
        c.setValue("documentDate", created.isNull() ? QVariant(now) : created);
        c.setValue("processStatus", lang == kNoOcr
                                        ? PS::finished
                                        : PS::summaryExtracting | PS::fromImport | PS::titleExtracting);
    }
    }
}

// The scan information of a content made from edited pages: made now, with neither a profile path
// nor an application.
ObjectPtr newScanInfo(TransactionContext& t) {
    ObjectPtr info = t.create(QVEntityName::scanInfo);
    info->setValue("createDate", QDateTime::currentDateTimeUtc());
    return info;
}

// The new content of an edit: its pages (when it has some) and its main record over `mainPath`.
std::shared_ptr<QVContentMO> makeEdited(TransactionContext& t, const ActionInfo& info, const QString& title,
                                        const QString& mainPath, const QStringList& pagePaths, bool isSetAttr,
                                        bool isNewContent,
                                        const std::optional<ContentFileAttributes>& mainFacts) {
    // Pages are made first, then the main record with its defaults. The explicit fields follow, so
    // that they override what the defaults put there, and the pages are attached last.
    const int64_t type = info.value("_inContentType").toLongLong();
    const int64_t lang = info.value("_inOCRLang").toLongLong();
    const Pages pages = pagesOf(type, pagePaths, t, lang);
    auto c = std::dynamic_pointer_cast<QVContentMO>(t.create(entityOf(type)));
    if (!c) throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    // The facts describe the main file, so they are withheld when there is none, as with a result
    // made of several pages.
    DBContextMethod::createdefaultContentMOByPath(*c, mainPath, lang, isSetAttr, isNewContent, 0,
                                                  mainPath.isEmpty() ? std::nullopt : mainFacts);
    c->setValue("contentId", info.value("_inContentID").toString());
    c->setValue("title", title.isEmpty() ? QVariant() : QVariant(title));
    // A content made of pages has no main file to take a type from, so the first page's type
    // stands in. For pages a.jpg and b.jpg the type of a.jpg is used; if it cannot be told, the
    // field is null.
    if (c->value("uniformTypeId").isNull() && !pagePaths.isEmpty()) {
        const auto uti = getUniformTypeId(pagePaths.front());
        c->setValue("uniformTypeId", uti ? QVariant(*uti) : QVariant());
    }
    setDateAndStatus(*c, type, lang);
    DBContextMethod::setJPGCollectionMOAttri(*c, pages);
    return c;
}

void subscribeNewContent(TransactionContext& t, ActionInfo& info) {
    // The callback keeps a plain pointer to the caller's info, so that object must outlive the
    // transaction's save. The output is written by the callback and is not there yet when the
    // calling method returns.
    ActionInfo* target = &info;
    t.subscribe([target](TransactionContext&, const SaveInfo& saved) {
        target->set("_outNewContent", DictionaryForm::asDictionaryForUI(&saved));
    });
}

} // namespace

// Missing sources are tolerated here: the content is still made, but takes no folder from a
// source. Return value is whether the new content ended up in a folder.
bool DBContentHandle::A3Merge(TransactionContext& t, ActionInfo& info, const QStringList& filePaths,
                              const std::optional<ContentFileAttributes>& mainFacts) {
    subscribeNewContent(t, info);
    const auto sources = sourcesOf(t, info);
    // Scan information only when every source has one; an invoice only when every source is one.
    const bool scanInfo = std::all_of(sources.begin(), sources.end(),
                                      [](const auto& s) { return bool(s->object("scanInfo")); });
    // Any value other than 0 counts as an invoice, and one source with 0 is enough to make the
    // result a plain receipt. Over an empty list all_of is true.
    const bool invoice = std::all_of(sources.begin(), sources.end(), [](const auto& s) {
        return s->integerValue(QStringLiteral("reserveInteger0")) != 0;
    });
    QString mainPath;
    QStringList pages;
    // With sub-documents the files become pages; otherwise the first file is the main one and
    // further files are not used.
    if (hasSubDocuments(info))
        pages = filePaths;
    else if (!filePaths.isEmpty())
        mainPath = filePaths.front();
    // One file never makes a collection. Sub-documents with the single file a.jpg first give pages
    // = {a.jpg} and no main path; this step makes a.jpg the main file and empties the pages.
    if (mainPath.isEmpty() && filePaths.size() == 1) {
        mainPath = filePaths.front();
        pages.clear();
    }
    try {
        auto c = makeEdited(t, info, dstTitle(info), mainPath, pages, true, false, mainFacts);
        // The first source in request order decides the folder.
        if (!sources.empty())
            if (const auto folder = sources.front()->contentFolder()) c->setObject("contentFolder", folder);
        if (scanInfo) c->setObject("scanInfo", newScanInfo(t));
        // The invoice mark is written for receipts alone; other kinds keep the field as created.
        if (QVContentType(info.value("_inContentType").toLongLong()) == QVContentType::recepit)
            c->setValue("reserveInteger0", qlonglong(invoice ? 1 : 0));
        return c->contentFolder() != nullptr;
    } catch (const std::exception& e) {
        QVLOG_ERROR("DB catch exception. %s", e.what());
        // Standard exceptions leave as one error kind, so the cause can be read only in the log.
        throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    }
}

bool DBContentHandle::JPGEdit(TransactionContext& t, ActionInfo& info, const QStringList& filePaths,
                              const std::optional<ContentFileAttributes>& mainFacts) {
    subscribeNewContent(t, info);
    const auto sources = sourcesOf(t, info);
    // An edit takes labels, favourite mark, folder and note from the first source, so unlike the
    // A3 merge it cannot go on without one.
    if (sources.empty()) {
        QVLOG_ERROR("DB catch exception. the edited content is gone");
        throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    }
    const bool scanInfo = std::all_of(sources.begin(), sources.end(),
                                      [](const auto& s) { return bool(s->object("scanInfo")); });
    const auto& old = sources.front();
    // A single file is the main file even when sub-documents are described. Three files with
    // sub-documents give three pages and an empty main path.
    const QStringList pages = hasSubDocuments(info) && filePaths.size() != 1 ? filePaths : QStringList();
    const QString mainPath = filePaths.size() == 1 ? filePaths.front() : QString();
    try {
        auto c = makeEdited(t, info, dstTitle(info), mainPath, pages, false, true, mainFacts);
        copyLabels(*c, *old);
        c->setValue("isFavorite", old->value("isFavorite"));
        // The folder comes from the old content, and the return value below reports whether the
        // new one has any.
        if (const auto folder = old->contentFolder()) c->setObject("contentFolder", folder);
        if (scanInfo) c->setObject("scanInfo", newScanInfo(t));
        const int64_t type = info.value("_inContentType").toLongLong();
        copyNote(*c, *old, type);
        // Kind 3 is a receipt; its invoice mark is carried over as it stands, not worked out from
        // all sources as in A3Merge.
        if (type == 3) c->setValue("reserveInteger0", old->value("reserveInteger0"));
        return c->contentFolder() != nullptr;
    } catch (const std::exception& e) {
        QVLOG_ERROR("DB catch exception. %s", e.what());
        throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    }
}

bool DBContentHandle::BookCorrect(TransactionContext& t, ActionInfo& info, const QStringList& filePaths,
                                  const std::optional<ContentFileAttributes>& mainFacts) {
    subscribeNewContent(t, info);
    // Book correction works on one source, named by its own key in the request rather than by the
    // source list.
    const auto old = DBContextMethod::contentByContentID(t, info.value("_inSrcContentID").toString());
    if (!old) {
        QVLOG_ERROR("DB catch exception. the corrected content is gone");
        throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    }
    // Exactly one file becomes the main file. Two or more become pages, and then the main path is
    // empty.
    const QString mainPath = filePaths.size() == 1 ? filePaths.front() : QString();
    const QStringList pages = filePaths.size() == 1 ? QStringList() : filePaths;
    const QVariantList infos = info.value("_inPlistBookInfos").toList();
    try {
        // Raw page records from the pages' raw images ("<sheet>-<side>"); without any, the old
        // content's records move over.
        std::vector<ObjectPtr> raws;
        for (const QVariant& v : infos) {
            const QString raw = v.toMap().value("_inRawPath").toString();
            if (raw.isEmpty()) continue;
            // The name without its last suffix must be two numbers: "12-2.jpg" gives sheet 12,
            // side 2. "12.jpg", "12-2-1.jpg" and "x-1.jpg" are skipped without an error.
            const QStringList parts = QFileInfo(raw).completeBaseName().split(u'-');
            bool sheetOk = false, sideOk = false;
            const qlonglong sheet = parts.size() == 2 ? parts[0].toLongLong(&sheetOk) : 0;
            const short side = parts.size() == 2 ? parts[1].toShort(&sideOk) : 0;
            if (!sheetOk || !sideOk) continue;
            auto r = t.create(QVEntityName::rawData);
            r->setValue("createDate", QDateTime::currentDateTimeUtc());
            r->setValue("pageNumber", qlonglong(0));
            r->setValue("sheetSide", side);
            r->setValue("sheetNumber", sheet);
            raws.push_back(r);
        }
        // Reached also when there were raw paths but no name could be read. The records are
        // collected before the old relationship is emptied, since afterwards they could no longer
        // be found through it. The old content loses them even if it is kept.
        if (raws.empty()) {
            for (const auto& r : old->objects(QStringLiteral("rawdatas")))
                if (r && !r->isDeleted()) raws.push_back(r);
            old->setObjects("rawdatas", {});
        }
        ObjectPtr scanInfo;
        // The scan data path comes from the first book info, while creation date and application
        // are taken over from the old scan information. Without book infos the new content is
        // given no scan information here.
        if (!infos.isEmpty()) {
            scanInfo = t.create(QVEntityName::scanInfo);
            scanInfo->setValue("scanDataPath", infos.front().toMap().value("_inScanInfoPath").toString());
            if (const auto s = old->object("scanInfo")) {
                scanInfo->setValue("createDate", s->value("createDate"));
                scanInfo->setValue("extAppPath", s->value("extAppPath"));
            }
        }
        // The title comes from its own key here, not from the destination map that the other two
        // edits read.
        auto c =
            makeEdited(t, info, info.value("_intitle").toString(), mainPath, pages, true, false, mainFacts);
        const int64_t type = info.value("_inContentType").toLongLong();
        copyLabels(*c, *old);
        c->setValue("isFavorite", old->value("isFavorite"));
        c->setValue("reserveText1", old->value("reserveText1"));
        if (const auto folder = old->contentFolder()) c->setObject("contentFolder", folder);
        copyNote(*c, *old, type);
        // The new records, or those taken from the old content, are linked only now that the
        // content exists.
        if (!raws.empty()) c->setObjects("rawdatas", raws);
        if (scanInfo) c->setObject("scanInfo", scanInfo);
        return c->contentFolder() != nullptr;
    } catch (const std::exception& e) {
        QVLOG_ERROR("DB catch exception. %s", e.what());
        throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    }
}

} // namespace qv::reg
