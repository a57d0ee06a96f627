#include "AIController.h"

#include "DBContentHandle.h"
#include "LanguageCodes.h"
#include "Personalize/FileNameProposer.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

namespace qv::reg {

QString AIController::databasePath() {
    return QString::fromStdString(qv::paths::suiteSupportDir()) +
           QStringLiteral("/Assistant/QVAssistant.sqlite");
}

AIController& AIController::shared() {
    static AIController instance;
    return instance;
}

AIController::AIController() {
    const QString path = databasePath();
    if (!QDir().mkpath(QFileInfo(path).path())) return;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        QVLOG_ERROR("assistant database %s: %s", qUtf8Printable(path),
                    db_ ? sqlite3_errmsg(db_) : "no memory");
        return;
    }
    // Opening is lazy: a first statement shows whether the file is a database.
    char* error = nullptr;
    if (sqlite3_exec(
            db_,
            "PRAGMA journal_mode=WAL; PRAGMA user_version; CREATE TABLE IF NOT EXISTS LearningText("
            "contentId TEXT PRIMARY KEY, text TEXT NOT NULL, languageCode INTEGER NOT NULL);"
            "CREATE TABLE IF NOT EXISTS MetaInfoText(contentId TEXT PRIMARY KEY, text TEXT NOT NULL, "
            "languageCode INTEGER NOT NULL);",
            nullptr, nullptr, &error) != SQLITE_OK) {
        QVLOG_ERROR("assistant database %s: %s", qUtf8Printable(path), error ? error : "");
        sqlite3_free(error);
        return;
    }
    m_initSuccess = true;
}

AIController::~AIController() {
    if (db_) sqlite3_close(db_);
}

bool AIController::storeLearningText(const char* operation, const std::optional<QString>& contentID,
                                     const std::optional<QString>& text, int64_t languageCode, bool replace,
                                     bool metaInfo) {
    if (!contentID || contentID->isEmpty()) return false;
    const QByteArray statement = QByteArray(replace ? "INSERT OR REPLACE INTO " : "INSERT INTO ") +
                                 (metaInfo ? "MetaInfoText" : "LearningText") +
                                 "(contentId, text, languageCode) VALUES(?1, ?2, ?3)";
    const char* sql = statement.constData();
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK;
    const QByteArray id = contentID->toUtf8(), body = text.value_or(QString()).toUtf8();
    ok = ok && sqlite3_bind_text(st, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_bind_text(st, 2, body.constData(), int(body.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_bind_int64(st, 3, languageCode) == SQLITE_OK && sqlite3_step(st) == SQLITE_DONE;
    if (!ok) QVLOG_ERROR("SearchAssistant %s exception:%s", operation, sqlite3_errmsg(db_));
    sqlite3_finalize(st);
    return ok;
}

void AIController::addLearningText(const std::optional<QString>& contentID,
                                   const std::optional<QString>& text, int64_t languageCode) {
    std::lock_guard lock(mutex_);
    QVLOG_INFO("AIController.addLearningText begin");
    if (m_initSuccess) storeLearningText("AddLearningText", contentID, text, languageCode, false);
    QVLOG_INFO("AIController.addLearningText end");
}

void AIController::updateLearningText(const std::optional<QString>& contentID,
                                      const std::optional<QString>& text, int64_t languageCode) {
    std::lock_guard lock(mutex_);
    QVLOG_INFO("AIController.updateLearningText begin");
    if (m_initSuccess) storeLearningText("UpdateLearningText", contentID, text, languageCode, true);
    QVLOG_INFO("AIController.updateLearningText end");
}

bool AIController::runOnContents(const char* sql, const QString& first, const QString& second) {
    sqlite3_stmt* st = nullptr;
    const QByteArray a = first.toUtf8(), b = second.toUtf8();
    bool ok = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK &&
              sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    if (ok && sqlite3_bind_parameter_count(st) > 1)
        ok = sqlite3_bind_text(st, 2, b.constData(), int(b.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    ok = ok && sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    return ok;
}

void AIController::removeLearningText(const std::optional<QString>& contentID) {
    std::lock_guard lock(mutex_);
    QVLOG_INFO("AIController.removeLearningText begin");
    if (m_initSuccess && contentID) {
        const bool ok = runOnContents("DELETE FROM LearningText WHERE contentId = ?1", *contentID) &&
                        runOnContents("DELETE FROM MetaInfoText WHERE contentId = ?1", *contentID);
        if (!ok) QVLOG_ERROR("SearchAssistant RemoveLearningText exception:%s", sqlite3_errmsg(db_));
    }
    QVLOG_INFO("AIController.removeLearningText end");
}

void AIController::addLearningTextForAIOCR(const std::optional<QString>& contentID,
                                           const std::optional<QString>& text, int64_t languageCode) {
    std::lock_guard lock(mutex_);
    QVLOG_INFO("AIController.addLearningText begin");
    if (m_initSuccess && !storeLearningText("AddLearningText", contentID, text, languageCode, false))
        storeLearningText("UpdateLearningText", contentID, text, languageCode, true);
    QVLOG_INFO("AIController.addLearningText end");
}

void AIController::copyLearningText(const QString& srcContentId, const QString& dstContentId) {
    std::lock_guard lock(mutex_);
    QVLOG_INFO("AIController.copyLearningText begin");
    if (m_initSuccess) {
        // One transaction: the copy gets both texts or neither.
        const bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
                        runOnContents("INSERT OR REPLACE INTO LearningText(contentId, text, languageCode) "
                                      "SELECT ?2, text, languageCode FROM LearningText WHERE contentId = ?1",
                                      srcContentId, dstContentId) &&
                        runOnContents("INSERT OR REPLACE INTO MetaInfoText(contentId, text, languageCode) "
                                      "SELECT ?2, text, languageCode FROM MetaInfoText WHERE contentId = ?1",
                                      srcContentId, dstContentId) &&
                        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) {
            QVLOG_ERROR("SearchAssistant copyLearningText exception:%s", sqlite3_errmsg(db_));
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    QVLOG_INFO("AIController.copyLearningText end");
}

void AIController::mergeFolders(const QList<std::pair<QString, QString>>& folderIds) {
    QVLOG_INFO("AIController.mergeFolders begin");
    QList<Personalize::FileNameProposer::FolderPair> pairs;
    for (const auto& [from, to] : folderIds)
        pairs.push_back({from, to});
    if (const auto done = Personalize::FileNameProposer::mergeFolders(pairs); !done)
        QVLOG_ERROR("FileNameProposer mergeFolders exception:%s",
                    qUtf8Printable(Personalize::FileNameProposer::describe(done.error())));
    QVLOG_INFO("AIController.mergeFolders end");
}

void AIController::removeFolders(const QStringList& folderIds) {
    QVLOG_INFO("AIController.removeFolders begin");
    if (const auto done = Personalize::FileNameProposer::removeFolders(folderIds); !done)
        QVLOG_ERROR("FileNameProposer removeFolders exception:%s",
                    qUtf8Printable(Personalize::FileNameProposer::describe(done.error())));
    QVLOG_INFO("AIController.removeFolders end");
}

std::optional<QStringList> AIController::getContentIdList(const std::vector<QStringList>& conversions) {
    std::lock_guard lock(mutex_);
    QVLOG_INFO("AIController.getContentIdList begin");
    std::optional<QStringList> out;
    sqlite3_stmt* st = nullptr;
    if (m_initSuccess &&
        sqlite3_prepare_v2(db_, "SELECT contentId, text FROM LearningText", -1, &st, nullptr) == SQLITE_OK) {
        QStringList ids;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                                   sqlite3_column_bytes(st, 1));
            bool all = true;
            for (const QStringList& group : conversions) {
                bool any = false;
                for (const QString& form : group)
                    any = any || (!form.isEmpty() && text.contains(form, Qt::CaseInsensitive));
                all = all && any;
            }
            if (all && !conversions.empty())
                ids << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        if (rc == SQLITE_DONE) out = ids;
    }
    if (!out && m_initSuccess)
        QVLOG_ERROR("SearchAssistant getContentIdList exception:%s", sqlite3_errmsg(db_));
    sqlite3_finalize(st);
    QVLOG_INFO("AIController.getContentIdList end");
    return out;
}

std::optional<QString> AIController::generateSummary(const QString&, const QString&, int64_t) {
    QVLOG_INFO("AIController.generateSummary begin");
    QVLOG_INFO("AIController.generateSummary end");
    return std::nullopt;
}

void AIController::prepareForExportLearningText() {
    QVLOG_INFO("AIController.prepareForExportLearningText");
}

void AIController::finishExportLearningText() {
    QVLOG_INFO("AIController.finishExportLearningText");
}

std::optional<QVariantMap> AIController::exportLearningText(const QString& contentId) {
    std::lock_guard lock(mutex_);
    if (!m_initSuccess || contentId.isEmpty()) return std::nullopt;
    sqlite3_stmt* st = nullptr;
    const QByteArray id = contentId.toUtf8();
    std::optional<QVariantMap> out;
    if (sqlite3_prepare_v2(db_, "SELECT text, languageCode FROM LearningText WHERE contentId = ?1", -1, &st,
                           nullptr) == SQLITE_OK &&
        sqlite3_bind_text(st, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        out =
            QVariantMap{{"Text", QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                                   sqlite3_column_bytes(st, 0))},
                        {"LanguageCode", qint64(sqlite3_column_int64(st, 1))}};
    }
    sqlite3_finalize(st);
    return out;
}

void AIController::importLearningText(const QString& contentId, const QVariantMap& contentInfo) {
    const QVariant text = contentInfo.value(QStringLiteral("Text"));
    if (text.typeId() != QMetaType::QString) {
        QVLOG_WARN("AIController.importLearningText: no text for %s", qUtf8Printable(contentId));
        return;
    }
    const QVariant language = contentInfo.value(QStringLiteral("LanguageCode"));
    std::lock_guard lock(mutex_);
    if (m_initSuccess)
        storeLearningText("ImportLearningText", contentId, text.toString(),
                          language.canConvert<qlonglong>() ? language.toLongLong() : 0, true);
}

std::optional<int64_t> AIController::analyzeFileNames(const QString& folderId,
                                                      const Personalize::DocumentInfo& document) {
    QVLOG_INFO("AIController.analyzeFileNames begin");
    std::optional<int64_t> count;
    Personalize::FileNameProposer proposer(folderId);
    const auto learned = proposer.analyzeFileName(document);
    if (learned) {
        count = *learned;
        QVLOG_INFO("AIController.analyzeFileNames result: %lld", static_cast<long long>(*learned));
    } else {
        QVLOG_ERROR("FileNameProposer analyzeFileNames exception:%s",
                    qUtf8Printable(Personalize::FileNameProposer::describe(learned.error())));
    }
    QVLOG_INFO("AIController.analyzeFileNames end");
    return count;
}

std::optional<QStringList> AIController::getProposedFileNames(const QString& folderId,
                                                              const Personalize::DocumentInfo& docInfo) {
    QVLOG_INFO("AIController.getProposedFileNames begin");
    std::optional<QStringList> names;
    Personalize::FileNameProposer proposer(folderId);
    const auto proposed = proposer.getProposedFileNames(docInfo);
    if (proposed)
        names = *proposed;
    else
        QVLOG_ERROR("FileNameProposer getProposedFileNames exception:%s",
                    qUtf8Printable(Personalize::FileNameProposer::describe(proposed.error())));
    QVLOG_INFO("AIController.getProposedFileNames end");
    return names;
}

bool AIController::updateReceiptMetaInfo(const std::shared_ptr<crh::Receipt>& receiptBefore,
                                         const std::shared_ptr<crh::Receipt>& receiptAfter,
                                         int32_t countryId) {
    QVLOG_INFO("AIController.updateReceiptMetaInfo begin");
    const bool learned = m_suggestion.UpdateReceiptMetaInfo(receiptBefore, receiptAfter, countryId);
    QVLOG_INFO("AIController.updateReceiptMetaInfo end");
    return learned;
}

bool AIController::addCardModifiedInfo(const std::shared_ptr<crh::BusinessCard>& cardBefore,
                                       const std::shared_ptr<crh::BusinessCard>& cardAfter, int32_t) {
    // The library learns card corrections without the region.
    QVLOG_INFO("AIController.addCardModifiedInfo begin");
    const bool learned = m_suggestion.AddCardModifiedInfo(cardBefore, cardAfter);
    QVLOG_INFO("AIController.addCardModifiedInfo end");
    return learned;
}

std::shared_ptr<crh::Receipt>
AIController::getSuggestedReceiptInfo(const std::shared_ptr<crh::Receipt>& receiptIn, int32_t countryId) {
    QVLOG_INFO("AIController.getSuggestedReceiptInfo begin");
    auto suggested = m_suggestion.GetSuggestedReceiptInfo(receiptIn, countryId);
    QVLOG_INFO("AIController.getSuggestedReceiptInfo end");
    return suggested;
}

std::shared_ptr<crh::BusinessCard>
AIController::getSuggestedCardInfo(const std::shared_ptr<crh::BusinessCard>& cardIn, int32_t) {
    // The library suggests from the card alone.
    QVLOG_INFO("AIController.getSuggestedCardInfo begin");
    auto suggested = m_suggestion.GetSuggestedCardInfo(cardIn);
    QVLOG_INFO("AIController.getSuggestedCardInfo end");
    return suggested;
}

void AIController::addMetaInfoText(const std::optional<QString>& contentId,
                                   const std::optional<QString>& text, int64_t languageCode) {
    if (languageCode == 0) return;
    std::lock_guard lock(mutex_);
    QVLOG_INFO("AIController.addMetaInfoText begin");
    if (m_initSuccess) storeLearningText("AddMetaInfoText", contentId, text, languageCode, false, true);
    QVLOG_INFO("AIController.addMetaInfoText end");
}

void AIController::updateMetaInfoText(const std::optional<QString>& contentId,
                                      const std::optional<QString>& text, int64_t languageCode) {
    if (languageCode == 0) return;
    std::lock_guard lock(mutex_);
    QVLOG_INFO("AIController.updateMetaInfoText begin");
    if (m_initSuccess) storeLearningText("UpdateMetaInfoText", contentId, text, languageCode, true, true);
    QVLOG_INFO("AIController.updateMetaInfoText end");
}

namespace {
void addOrUpdateMetaInfo(int64_t contentType, const QString& objID, bool bAdd);
}

void updateMetaInfo(int64_t contentType, const QString& objID) {
    addOrUpdateMetaInfo(contentType, objID, false);
}

void AddOrUpdateMetaInfo(int64_t contentType, const QString& contentID, bool bAdd) {
    if (const auto objID = DBContentHandle::getObjIDByContentID(contentID))
        addOrUpdateMetaInfo(contentType, *objID, bAdd);
}

namespace {
void addOrUpdateMetaInfo(int64_t contentType, const QString& objID, bool bAdd) {
    if (contentType < 1 || contentType > 4) return;
    const DBContentHandle::MetaInfoText info = DBContentHandle::getMetaInfo(objID);
    if (!info.ocrLanguage || info.ocrLanguage->isEmpty() || !info.text || !info.contentId) return;
    const QString digits = info.ocrLanguage->section(QRegularExpression(QStringLiteral("[^0-9]")), 0, 0);
    const int64_t ocrCode = digits.toLongLong();
    const int64_t languageCode = ocrCode == 9999    ? getAILangCodeFromLocalLanguage()
                                 : contentType == 3 ? convertReceiptOCRCodeToAILangCode(ocrCode)
                                                    : convertOCRCodeToAILangCode(ocrCode);
    if (bAdd)
        AIController::shared().addMetaInfoText(info.contentId, info.text, languageCode);
    else
        AIController::shared().updateMetaInfoText(info.contentId, info.text, languageCode);
}
} // namespace

} // namespace qv::reg
