// The description of a stored document that the file-name proposer learns from and proposes names
// for, with the folder whose naming rules it belongs to.

#include "DBContentHandle.h"

#include "register/files/FileUtility.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"

namespace qv::reg {

using namespace qv::db;

namespace {

// Both functions below turn away a content whose docType differs from this value.
constexpr int64_t kDocTypeDocument = 1;

// Reads four integer attributes of one record. The names differ between title and date records, so
// the caller passes them in, and the order top, bottom, left, right has to match the fields of
// Position.
Personalize::Position positionOf(const ManagedObject& o, const char* top, const char* bottom,
                                 const char* left, const char* right) {
    return {o.integerValue(QLatin1String(top)), o.integerValue(QLatin1String(bottom)),
            o.integerValue(QLatin1String(left)), o.integerValue(QLatin1String(right))};
}

} // namespace

// Reads one content by its contentId in a single UI search and copies what the proposer needs into
// plain values. The result is empty when the store is not open, no row matches, the docType is
// another one, or the search throws. The document part and the folderId are filled independently,
// so a caller can get one without the other.
DocumentNamingInfo DBContentHandle::getDocumentInfo(const QString& contentId) {
    QVLOG_INFO("getDocumentInfo Start");
    DocumentNamingInfo out;
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) {
        QVLOG_ERROR("getDocumentInfo: the store is not open");
        return out;
    }
    try {
        out = stack->syncSearchForUI([&](ObjectContext& c) {
            DocumentNamingInfo found;
            const auto rows = c.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
                Predicate::equal(QStringLiteral("contentId"), contentId)));
            if (rows.empty() || rows.front()->docType() != kDocTypeDocument) return found;
            const QVContentMO& content = *rows.front();
            const auto titles = content.objects(QStringLiteral("extractedTitleInfos"));
            const auto dates = content.objects(QStringLiteral("extractedDateInfos"));
            // One list with entries is enough to go on. With both empty the search ends here,
            // before the folder is read, so folderId stays unset as well.
            if (titles.empty() && dates.empty()) return found;
            Personalize::DocumentInfo document;
            const QString id = content.stringValue(QStringLiteral("contentId"));
            // Kept as a QVariant because toString() would turn a null title into an empty string,
            // and the test further down has to tell the two apart.
            const QVariant title = content.value(QStringLiteral("title"));
            document.id = id;
            document.title = title.toString();
            document.dpi = content.integerValue(QStringLiteral("dpi"));
            document.language = content.integerValue(QStringLiteral("language"));
            for (const ObjectPtr& t : titles) {
                if (!t) continue;
                const QVariant word = t->value(QStringLiteral("titleString"));
                // A title record without text is left out, while an empty but non-null text is
                // kept. Date records have no such test and are taken with whatever integers they
                // hold.
                if (word.isNull()) continue;
                document.extractedTitles.append(
                    {word.toString(),
                     positionOf(*t, "titleRectTop", "titleRectBottom", "titleRectLeft", "titleRectRight"),
                     t->integerValue(QStringLiteral("titleScore"))});
            }
            for (const ObjectPtr& d : dates) {
                if (!d) continue;
                document.extractedDates.append(
                    {d->integerValue(QStringLiteral("year")), d->integerValue(QStringLiteral("month")),
                     d->integerValue(QStringLiteral("day")),
                     positionOf(*d, "rectTop", "rectBottom", "rectLeft", "rectRight"),
                     d->integerValue(QStringLiteral("score"))});
            }
            if (const ObjectPtr scan = content.object(QStringLiteral("scanInfo"))) {
                const QDateTime created = scan->value(QStringLiteral("createDate")).toDateTime();
                if (created.isValid()) {
                    // The calendar day is taken in local time, not as stored: 23:30 UTC on 31
                    // March becomes 1 April in a zone two hours ahead. The scan date has no place
                    // on the page, hence the default position and the score 0.
                    const QDate day = created.toLocalTime().date();
                    document.scanDate = Personalize::ExtractDate{day.year(), day.month(), day.day(), {}, 0};
                }
            }
            // The document is handed over only with an id and a non-null title; an empty title
            // passes. Otherwise everything gathered above is dropped, yet the folder below is
            // still looked up.
            if (!id.isEmpty() && !title.isNull()) {
                document.ocrBinaryFilePath = FileUtility::getOcrResultInfoManagedFolderPath(id) +
                                             QStringLiteral("/FirstPageOcrResult.tsv");
                found.document = document;
            }
            if (const auto folder = content.contentFolder()) {
                const QString folderId = folder->stringValue(QStringLiteral("folderId"));
                if (!folderId.isEmpty()) found.folderId = folderId;
            }
            return found;
        });
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s", e.what());
        return DocumentNamingInfo{};
    }
    QVLOG_INFO("getDocumentInfo End");
    return out;
}

// Fills the title slots with the first three distinct texts from the proposals followed by the
// stored titles. With proposals A, B and slots B, C, null the list is A, B, B, C, then A, B, C
// after removing repeats, so the slots become A, B, C. The result is set by the save handler; a
// store that is not open or an exception gives nullopt.
std::optional<QVariantMap>
DBContentHandle::updateContent_DocumentTitle123(const QString& contentID,
                                                const QStringList& proposedFileNames) {
    QVLOG_INFO("updateContent_DocumentTitle123 Start");
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return std::nullopt;
    std::optional<QVariantMap> out;
    try {
        stack->performAndWait(
            [&](TransactionContext& t) {
                const auto rows = t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
                    Predicate::equal(QStringLiteral("contentId"), contentID)));
                // Without a matching document or without proposals the slots are left untouched.
                if (rows.empty() || rows.front()->docType() != kDocTypeDocument ||
                    proposedFileNames.isEmpty())
                    return;
                const auto& content = rows.front();
                // The proposals first, then the candidates the document had; each text once.
                QStringList candidates;
                for (const QString& name : proposedFileNames) {
                    QVLOG_INFO("proposedFileName: %s", qUtf8Printable(name));
                    candidates << name;
                }
                for (const char* slot : {"title1", "title2", "title3"}) {
                    const QVariant v = content->value(QLatin1String(slot));
                    if (!v.isNull()) candidates << v.toString();
                }
                // The first occurrence of each text survives, so a proposal keeps its earlier
                // place over an equal stored title.
                candidates.removeDuplicates();
                const char* titleSlots[] = {"title1", "title2", "title3"};
                // Slots past the end of a short list are not written.
                for (qsizetype i = 0; i < 3 && i < candidates.size(); ++i)
                    content->setValue(QLatin1String(titleSlots[i]), candidates[i]);
            },
            [&](TransactionContext&, const SaveInfo& saved) {
                out = DictionaryForm::asDictionaryForUI(&saved);
            });
    } catch (const std::exception& e) {
        QVLOG_ERROR("updateContent_DocumentTitle123 catch exception. %s", e.what());
        return std::nullopt;
    }
    QVLOG_INFO("updateContent_DocumentTitle123 end");
    return out;
}

} // namespace qv::reg
