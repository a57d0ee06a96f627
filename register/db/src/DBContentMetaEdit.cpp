// The metadata panel's edit of contents: the changes written onto every content named, and the
// file attributes of contents whose files the edit rewrote.

#include "DBContentHandle.h"
#include "DBContextMethod.h"

#include "TaskInfoFromDazu.h"

#include "register/files/FileHandler.h"

#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/MetaInfo.h"
#include "QVLog/QVLog.h"

namespace qv::reg {

using namespace qv::db;

namespace {

// The managed path comes first and the bookmark is resolved only when there is none. No result
// means the record has neither.
std::optional<QString> pathOf(const QVContentMO& c) {
    if (auto path = ContentProperties::fullPath(c)) return path;
    const QString bookmark = c.stringValue(QStringLiteral("bookmarkPath"));
    if (bookmark.isEmpty()) return std::nullopt;
    return FileHandler::getFileFromBookmark(bookmark);
}

} // namespace

// The result is keyed by the rewritten file's path, not by content or backup. For example, {"id1":
// {"/b/a.pdf": ["/d/a.pdf"]}} gives one entry under "/d/a.pdf". A file whose attributes cannot be
// read gets no entry, and its record later keeps the attributes it has.
QHash<QString, ContentFileAttributes>
DBContentHandle::probeRewrittenFiles(const QVariantMap& contentBackInfoDic) {
    QHash<QString, ContentFileAttributes> facts;
    for (const QVariant& backups : contentBackInfoDic)
        for (const QVariant& replaced : backups.toMap())
            for (const QVariant& path : replaced.toList())
                if (const auto a = DBContextMethod::readFileAttributes(path.toString()))
                    facts.insert(path.toString(), *a);
    return facts;
}

namespace {

QStringList metaIDsOf(const ActionInfo& info) {
    QStringList ids;
    for (const QVariant& v : info.value("_inMetaIDs").toList())
        ids << v.toString();
    return ids;
}

} // namespace

// Errors pass through unchanged, leaving the caller to decide about its transaction. The handler
// holds a pointer to `info`, which must live until that transaction is over.
void DBContentHandle::editContentMetaData(TransactionContext& t, ActionInfo& info) {
    MetaInfo::updateMetaInfo(t, metaIDsOf(info), info.value("_inMetaInfoKind").toMap());
    ActionInfo* target = &info;
    t.subscribe([target](TransactionContext&, const SaveInfo& saved) {
        target->set("_outMetas", QVariantList{DictionaryForm::asDictionaryForUI(&saved)});
    });
}

void DBContentHandle::editContentMetaData(ActionInfo& info,
                                          const std::optional<QVariantMap>& contentBackInfoDic,
                                          const QHash<QString, ContentFileAttributes>& rewrittenFiles) {
    QVLOG_INFO("editContentMetaData Start");
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) {
        // A store that cannot be opened changed nothing: the caller is told so.
        QVLOG_ERROR("editContentMetaData catch exception. the store is not open");
        throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    }
    const QStringList ids = metaIDsOf(info);
    const QVariantMap changes = info.value("_inMetaInfoKind").toMap();
    try {
        // The metadata and the file attributes share one transaction, so an error at any content
        // takes back the changes already made to the others.
        stack->performAndWait(
            [&](TransactionContext& t) {
                MetaInfo::updateMetaInfo(t, ids, changes);
                // Without rewritten files the edit consists of the metadata alone.
                if (!contentBackInfoDic) return;
                for (auto it = contentBackInfoDic->cbegin(); it != contentBackInfoDic->cend(); ++it) {
                    const auto id = stack->managedObjectID(it.key());
                    const auto content = id ? t.fetchExistingObject<QVContentMO>(*id) : nullptr;
                    // Code 12 does not leave this method: the catch below turns it into 27, and
                    // only the log shows which step failed.
                    if (!content) throw DBContentError(QStringLiteral("DB file no found"), 12);
                    auto refresh = [&](const std::shared_ptr<QVContentMO>& page) {
                        const auto path = page ? pathOf(*page) : std::nullopt;
                        // The lookup needs the very path text that probeRewrittenFiles was given.
                        // A record with no path, or one whose file was not rewritten, is passed
                        // over without error.
                        if (!path || !rewrittenFiles.contains(*path)) return;
                        t.update<QVContentMO>(ObjectPtr(page), [&](QVContentMO& m) {
                            DBContextMethod::applyFileAttributes(m, rewrittenFiles.value(*path));
                        });
                    };
                    const auto pages = content->documents();
                    // A content without pages carries its file itself, so its own record is
                    // refreshed and there are no totals to bring up to date.
                    if (pages.empty()) {
                        refresh(content);
                        continue;
                    }
                    for (const auto& page : pages)
                        refresh(page);
                    // Comes after the loop because the collection's totals rest on its pages,
                    // which must hold their new attributes first.
                    DBContextMethod::updateJPGCollection(t, *content);
                }
            },
            [&](TransactionContext&, const SaveInfo& saved) {
                // Capturing `info` by reference is enough here, since the call waits for the
                // transaction to finish.
                info.set("_outMetas", QVariantList{DictionaryForm::asDictionaryForUI(&saved)});
            });
    } catch (const std::exception& e) {
        QVLOG_ERROR("editContentMetaData catch exception. %s", e.what());
        throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    }
    QVLOG_INFO("editContentMetaData End");
}

} // namespace qv::reg
