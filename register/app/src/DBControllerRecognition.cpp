// Recognition state of stored contents for a re-recognition asked by the home application: the
// recognition entry of a content, its new status and language, and its cloud recognition flags.

#include "DBController.h"

#include "FileAttributes.h"
#include "LanguageCodes.h"
#include "OCRControllerPro.h"

#include "register/files/FileHandler.h"

#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/DomainPredicates.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <exception>
#include <functional>

namespace qv::reg {

using namespace qv::db;

namespace {

using PS = QVContentProcessStatus;
using AI = QVContentAIOCRStatus;

// A missing or non-numeric attribute reads as 0, which the flag tests below treat as no flag set.
int64_t integerOf(const ManagedObject& o, const char* key) {
    return qv::plist::variantAsInteger(o.value(QLatin1String(key))).value_or(0);
}

// Only a real string is accepted, with no conversion from other types. An empty string is returned
// as such, unlike in scanDataPathOf.
std::optional<QString> stringOf(const ManagedObject& o, const char* key) {
    const QVariant v = o.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// A result means that the content was scanned and its scan data location is known. settingOf uses
// this to choose between the scan settings and settings built from the file.
std::optional<QString> scanDataPathOf(const QVContentMO& c) {
    const ObjectPtr scanInfo = c.object(QStringLiteral("scanInfo"));
    if (!scanInfo) return std::nullopt;
    const QVariant v = scanInfo->value(QStringLiteral("scanDataPath"));
    if (v.typeId() != QMetaType::QString || v.toString().isEmpty()) return std::nullopt;
    return v.toString();
}

// Whether a stored content is one the recognition reads: never an "other" file; a PDF made
// elsewhere only when it is not encrypted.
bool isNeedOCR(int64_t fileType, const std::optional<QString>& path, bool isFromScan) {
    // Type 4 is refused even when it comes from a scan. For type 1 the encryption test, which has
    // to look at the file, runs only when the PDF is not from a scan and has a path; a PDF without
    // a path is accepted.
    if (fileType == 4) return false;
    if (fileType != 1 || isFromScan || !path) return true;
    return !isPDFEncrypted(*path);
}

// The content's file, through its bookmark when it has no path of its own.
std::optional<QString> recognisedPathOf(const QVContentMO& c) {
    if (auto path = ContentProperties::fullPath(c)) return path;
    const QString bookmark = c.stringValue(QStringLiteral("bookmarkPath"));
    if (bookmark.isEmpty()) return std::nullopt;
    return FileHandler::getFileFromBookmark(bookmark);
}

// Chooses the source of the recognition settings in order: the scan data, then a page or the
// content's file, then no file at all. Only the first takes the content id; the other two take the
// stored language.
QVariantMap settingOf(const QVContentMO& c, QVContentType contentType, const QString& contentID) {
    if (const auto scanDataPath = scanDataPathOf(c))
        return OCRControllerPro::createOCRSettingWithType(contentType, *scanDataPath, contentID);
    const int64_t language = convertLangStringToInt(stringOf(c, "ocrLanguage"));
    // A type 3 content is represented by its pages. The first page with a path decides both the
    // file and the content type, so the contentType argument is not used for it.
    if (integerOf(c, "fileType") == 3) {
        for (const auto& page : c.documents()) {
            if (!page) continue;
            if (const auto path = ContentProperties::fullPath(*page))
                return OCRControllerPro::createOCRSettingForDazu(
                    *path, language, convertDocTypeToContentType(integerOf(*page, "docType")));
        }
    } else if (const auto path = recognisedPathOf(c)) {
        return OCRControllerPro::createOCRSettingForDazu(*path, language, contentType);
    }
    // Reached when no file could be found. Settings are still made from the language and type, so
    // the caller gets a result in each case.
    return OCRControllerPro::createOCRSettingForDazu(std::nullopt, language, contentType);
}

// One transaction over the contents with the ids (the first of each), `setter` applied to each
// found that `needsWrite` (when given) accepts; the saved changes as the user interface reads them,
// none when nothing was saved. Unknown ids are skipped; a store failure is logged with `label`,
// sets `failed` and gives none.
std::optional<QVariantMap> updateEachContent(const QStringList& contentIDs, const char* label,
                                             const std::function<void(QVContentMO&)>& setter,
                                             const std::function<bool(const QVContentMO&)>& needsWrite = {},
                                             bool* failed = nullptr) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return std::nullopt;
    std::optional<QVariantMap> saved;
    try {
        stack->performAndWait(
            [&](TransactionContext& t) {
                // All ids share one transaction, so a store error on one of them fails the update
                // as a whole.
                for (const QString& id : contentIDs) {
                    const auto found = t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
                        Predicate::equal(ItemKey::contentIdKey.key(), id)));
                    if (found.empty() || !found.front()) continue;
                    // Skipping here avoids marking an unaffected content as changed, which would
                    // put it into the saved changes sent to the user interface.
                    if (needsWrite && !needsWrite(*found.front())) continue;
                    t.update<QVContentMO>(std::static_pointer_cast<ManagedObject>(found.front()), setter);
                }
            },
            [&](TransactionContext&, const SaveInfo& info) {
                saved = DictionaryForm::asDictionaryForUI(&info);
            });
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s catch exception. %s", label, e.what());
        // nullopt is also what a run without any save returns, so this flag is the only way for a
        // caller to tell a failure from nothing to do.
        if (failed) *failed = true;
        return std::nullopt;
    }
    return saved;
}

// Clears every error bit and keeps the others. With a mask of binary 1100 as an illustration, 1101
// becomes 0001.
qint64 withoutErrors(qint64 flags) {
    return flags & ~AI::aiErrorAll;
}

} // namespace

// Collects what a new recognition needs to know about a content. It returns null for a missing id,
// a closed store, an unknown content or one that recognition does not read; the last case is not
// logged as an error.
OCRInfoPtr DBController::getOCRInfoByObjID(const std::optional<QString>& objID) {
    QVLOG_INFO("getOCRInfoByObjID Start");
    auto info = std::make_shared<OCRInfo>();
    DataStackManager* stack = DataStackManager::shared();
    if (objID && stack) {
        try {
            const auto id = stack->managedObjectID(*objID);
            stack->syncSearchForUI([&](ObjectContext& c) {
                const auto content = id ? c.fetchExistingObject<QVContentMO>(*id) : nullptr;
                if (!content) throw DBFacadeError(QStringLiteral("DB file no found"), 12);
                // The mere presence of scanInfo marks a scanned content here, even if it has no
                // scan data path. settingOf is stricter and needs the path.
                const bool fromScan = content->object(QStringLiteral("scanInfo")) != nullptr;
                if (!isNeedOCR(integerOf(*content, "fileType"), ContentProperties::fullPath(*content),
                               fromScan))
                    return;
                // Set only after the isNeedOCR test has passed. The check at the end relies on
                // this: an info without a content id means that nothing usable was read.
                info->_contentID = stringOf(*content, "contentId");
                info->_contentType = convertDocTypeToContentType(integerOf(*content, "docType"));
                info->_isInvoice = integerOf(*content, "reserveInteger0");
                info->_isDataSync = integerOf(*content, "reserveInteger1") != 0;
                info->_setting =
                    settingOf(*content, info->_contentType, info->_contentID.value_or(QString()));
            });
        } catch (const std::exception& e) {
            QVLOG_ERROR("%s", e.what());
        }
    }
    QVLOG_INFO("getOCRInfoByObjID End");
    if (!info->_contentID) return nullptr;
    return info;
}

namespace {

// Either of the two extraction bits is enough. The cloud bit AIOCRExtracting is not named in this
// test; getAIingDatasUnderFolder searches for that one.
bool isBeingRecognised(const QVContentMO& c) {
    return (integerOf(c, "processStatus") & (PS::summaryExtracting | PS::metaExtracting)) != 0;
}

// Runs `read` on the content the object id names, on a read-only connection. An id that names no
// content is the store's "not found" and is logged like a store failure; both leave the caller's
// default in place.
void withContentByObjID(const QString& objID, const std::function<void(const QVContentMO&)>& read) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return;
    try {
        const auto id = stack->managedObjectID(objID);
        stack->syncSearchForUI([&](ObjectContext& c) {
            const auto content = id ? c.fetchExistingObject<QVContentMO>(*id) : nullptr;
            // Thrown inside the search and caught below, so an unknown object takes the same
            // logged path as a store error and never reaches the caller.
            if (!content) throw DBFacadeError(QStringLiteral("DB file no found"), 12);
            read(*content);
        });
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s", e.what());
    }
}

// Runs `read` on the first content with the content id; false when none matches or the store
// failed (logged with `prefix` before the error).
bool withFirstContent(const QString& contentID, const char* prefix,
                      const std::function<void(const QVContentMO&)>& read) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return false;
    try {
        return stack->syncSearchForUI([&](ObjectContext& c) {
            const auto found = c.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
                Predicate::equal(ItemKey::contentIdKey.key(), contentID)));
            if (found.empty() || !found.front()) return false;
            read(*found.front());
            return true;
        });
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s%s", prefix, e.what());
        return false;
    }
}

} // namespace

std::optional<QString> DBController::getOCRLang(const std::optional<QString>& objID) {
    QVLOG_INFO("getOCRLang Start");
    std::optional<QString> out;
    if (objID) withContentByObjID(*objID, [&](const QVContentMO& c) { out = stringOf(c, "ocrLanguage"); });
    QVLOG_INFO("getOCRLang end");
    return out;
}

// Uses variantAsInteger directly and not integerOf, so a status that is missing or not a number
// stays nullopt and is not reported as 0.
std::optional<int64_t> DBController::getProcessStatusByObjID(const std::optional<QString>& objID) {
    QVLOG_INFO("getProcessStatusByObjID Start");
    std::optional<int64_t> out;
    if (objID)
        withContentByObjID(*objID, [&](const QVContentMO& c) {
            out = qv::plist::variantAsInteger(c.value(QStringLiteral("processStatus")));
        });
    QVLOG_INFO("getProcessStatusByObjID End");
    return out;
}

// nullopt is returned only when both ids are missing. Once an id is given, an unknown content or a
// failed search answers false. The object id is preferred, and contentID is then not looked at.
std::optional<bool> DBController::isContentOCRing(const std::optional<QString>& objID,
                                                  const std::optional<QString>& contentID) {
    if (!objID && !contentID) return std::nullopt;
    bool out = false;
    const auto read = [&](const QVContentMO& c) { out = isBeingRecognised(c); };
    if (objID)
        withContentByObjID(*objID, read);
    else
        withFirstContent(*contentID, "", read);
    return out;
}

// Null covers both an unknown content and one that is not being recognised at the moment.
OCRInfoPtr DBController::getOCRingContentOCRInfoByContentID(const QString& contentID) {
    OCRInfoPtr out;
    withFirstContent(contentID, "DB Core! ", [&](const QVContentMO& c) {
        if (isBeingRecognised(c)) out = OCRInfo::fromContentMo(c);
    });
    return out;
}

// Stores the new status and language together in one transaction, so a content is not left with
// only one of them changed. nullopt means a missing id, a closed store, an unknown content or a
// failure, or that no save was reported.
std::optional<QVariantMap> DBController::reRecogSetStatusAndOCRLang(const std::optional<QString>& objID,
                                                                    int64_t status, int64_t langCode) {
    DataStackManager* stack = DataStackManager::shared();
    if (!objID || !stack) return std::nullopt;
    std::optional<QVariantMap> saved;
    try {
        const auto id = stack->managedObjectID(*objID);
        stack->performAndWait(
            [&](TransactionContext& t) {
                const auto content = id ? t.fetchExistingObject<QVContentMO>(*id) : nullptr;
                if (!content) throw DBFacadeError(QStringLiteral("DB file no found"), 12);
                t.update<QVContentMO>(std::static_pointer_cast<ManagedObject>(content), [&](QVContentMO& c) {
                    c.setValue(QStringLiteral("processStatus"), qint64(status));
                    // The language code is stored as decimal text, for example 7 as "7". The
                    // attribute holds a string, which settingOf later turns back into a number.
                    c.setValue(QStringLiteral("ocrLanguage"), QString::number(langCode));
                });
            },
            [&](TransactionContext&, const SaveInfo& info) {
                saved = DictionaryForm::asDictionaryForUI(&info);
            });
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s", e.what());
        return std::nullopt;
    }
    return saved;
}

// Removes the error flags of the contents that have some. An empty map means that no change was
// reported, while nullopt is kept for a failed transaction; the failed flag makes this difference
// possible.
std::optional<QVariantMap> DBController::resetAIPDFStatusFromError(const QStringList& contentIDs) {
    QVLOG_INFO("resetAIPDFStatusFromError Start");
    bool failed = false;
    // Only a content with an error is written.
    const auto saved = updateEachContent(
        contentIDs, "resetAIPDFStatusFromError",
        [](QVContentMO& c) {
            c.setValue(QStringLiteral("reserveInteger2"), withoutErrors(integerOf(c, "reserveInteger2")));
        },
        [](const QVContentMO& c) { return (integerOf(c, "reserveInteger2") & AI::aiErrorAll) != 0; },
        &failed);
    if (failed) return std::nullopt;
    QVLOG_INFO("resetAIPDFStatusFromError end");
    return saved.value_or(QVariantMap());
}

// Writes to every content found, with no test beforehand. nullopt here can mean a failure or that
// nothing was saved, since no failure flag is requested.
std::optional<QVariantMap> DBController::resetAIPDFContentStatus(const QStringList& contentIDs,
                                                                 std::optional<int64_t> aiStatus,
                                                                 std::optional<int64_t> contentStatus) {
    QVLOG_INFO("resetAIPDFContentStatus Start");
    auto saved = updateEachContent(contentIDs, "resetAIPDFContentStatus", [&](QVContentMO& c) {
        // A given aiStatus replaces the whole value, including flags that are not errors. Without
        // one, only the error bits are cleared and the rest is kept.
        c.setValue(QStringLiteral("reserveInteger2"),
                   aiStatus ? qint64(*aiStatus) : withoutErrors(integerOf(c, "reserveInteger2")));
        if (contentStatus) c.setValue(QStringLiteral("processStatus"), qint64(*contentStatus));
    });
    QVLOG_INFO("resetAIPDFContentStatus end");
    return saved;
}

// Ends a cloud recognition as failed: the contents get the default error and are no longer marked
// as being extracted.
std::optional<QVariantMap> DBController::reSetAIContentStatus(const QStringList& contentIDs) {
    QVLOG_INFO("reSetAIContentStatus Start");
    auto saved = updateEachContent(contentIDs, "reSetAIContentStatus", [](QVContentMO& c) {
        // Earlier errors are cleared before the default one is added; otherwise the old bits would
        // remain beside it.
        c.setValue(QStringLiteral("reserveInteger2"),
                   withoutErrors(integerOf(c, "reserveInteger2")) | AI::aiErrordefault);
        // Only the cloud bit is removed, so other work in progress stays visible. If no bit is
        // left, the status becomes finished, since 0 would name no state: AIOCRExtracting alone
        // ends as finished, while AIOCRExtracting with metaExtracting ends as metaExtracting.
        int64_t status = integerOf(c, "processStatus") & ~PS::AIOCRExtracting;
        if (status == 0) status = PS::finished;
        c.setValue(QStringLiteral("processStatus"), qint64(status));
    });
    QVLOG_INFO("reSetAIContentStatus end");
    return saved;
}

// Lists the contents below a folder that are still in cloud recognition, as dictionaries for the
// user interface. A closed store gives an empty list, a failed search nullopt.
std::optional<QVariantList> DBController::getAIingDatasUnderFolder(const QString& folderPath) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return QVariantList();
    try {
        return stack->syncSearchForUI([&](ObjectContext& c) {
            QVariantList list;
            // All four conditions must hold. The bit test also matches contents with further
            // status bits set, and the docCollection condition leaves out contents that belong to
            // a collection.
            const auto predicate = Predicate::andPredicate(
                {Predicate::bitTest(QStringLiteral("processStatus"), PS::AIOCRExtracting),
                 Predicate::isNull(QStringLiteral("docCollection")), ContentPredicates::byIsInTrash(false),
                 ContentPredicates::underFolderPath(folderPath, false)});
            for (const auto& content :
                 c.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(predicate)))
                if (content) list << DictionaryForm::asDictionaryForUI(*content);
            return list;
        });
    } catch (const std::exception& e) {
        QVLOG_ERROR("getAIingDatasUnderFolder catch exception. %s", e.what());
        return std::nullopt;
    }
}

} // namespace qv::reg
