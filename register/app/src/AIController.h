#pragma once

// The search assistant's controller: made on first use, which opens the assistant's full-text
// database; initSuccess() tells whether that worked.

#include "CardReceiptHints/Suggestion.h"
#include "EngineTypes.h"
#include "Personalize/PersonalizeRecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;

namespace qv::reg {

// A failed migration of the assistant's database, with the log that describes it. Every kind names
// its log; only `unknown` may come without one.
struct UpdateError {
    enum class Kind {
        fileNotExist,
        parameter,
        corrupt,
        readFailed,
        writeFailed,
        overDisk,
        schema,
        interrupted,
        busy,
        unknown,
    };
    Kind kind = Kind::unknown;
    std::optional<QString> logPath;
};

// The keys of a candidate dictionary: the candidate word, and how many contents hold it.
namespace CandidateKey {
inline constexpr char word[] = "CandidateWord";
inline constexpr char count[] = "ContentCount";
} // namespace CandidateKey

class AIController {
public:
    static AIController& shared();
    bool m_initSuccess = false;
    // <suite settings>/Assistant/QVAssistant.sqlite
    static QString databasePath();

    // The learning text of a content: its recognised text, kept for keyword searches. Nothing
    // happens when the database did not open; a failure is logged.
    void addLearningText(const std::optional<QString>& contentID, const std::optional<QString>& text,
                         int64_t languageCode);
    void updateLearningText(const std::optional<QString>& contentID, const std::optional<QString>& text,
                            int64_t languageCode);
    // The content's learning text and metadata text both go.
    void removeLearningText(const std::optional<QString>& contentID);
    // A cloud recognition's text: added, or replacing the content's text when it has one.
    void addLearningTextForAIOCR(const std::optional<QString>& contentID, const std::optional<QString>& text,
                                 int64_t languageCode);
    // The destination content gets the source's learning and metadata texts (a copied content is
    // found by the same words); nothing when the source has none.
    void copyLearningText(const QString& srcContentId, const QString& dstContentId);
    // The contents whose learning text holds, for every group, one of the group's forms (letter
    // case aside); none when the database did not open or cannot be read.
    // A search whose `cancelled` turns true while it reads ends at once, without an answer.
    std::optional<QStringList> getContentIdList(const std::vector<QStringList>& conversions,
                                                const std::function<bool()>& cancelled = {});
    // Words of the learned texts that begin with `targetKeyword` (letter case aside), the ones held by
    // most contents first, at most `maxNumberOfCandidateWords`; `keywords` themselves are left out.
    // Empty, never absent, when the database cannot answer.
    QList<QVariantMap> getCandidateWords(const QString& targetKeyword, const QStringList& keywords,
                                         int64_t maxNumberOfCandidateWords);
    // Writing summaries needs the assistant's language models, which this engine does not have:
    // there is never a summary.
    std::optional<QString> generateSummary(const QString& text, const QString& title, int64_t languageCode);

    // ---- learning texts that travel with a user-data export ----
    // Around an export run; the assistant keeps no state for it here, the calls are logged.
    void prepareForExportLearningText();
    void finishExportLearningText();
    // {"Text": ..., "LanguageCode": ...} of the content; none when it has no learning text.
    std::optional<QVariantMap> exportLearningText(const QString& contentId);
    // Stores an exported learning text under the imported content's new id.
    void importLearningText(const QString& contentId, const QVariantMap& contentInfo);

    // ---- the file-name proposer, whose rules are kept per folder ----
    // Learns how the document's title was made from its page; the number of rules the folder
    // holds afterwards, none when the proposer failed (logged).
    std::optional<int64_t> analyzeFileNames(const QString& folderId,
                                            const Personalize::DocumentInfo& document);
    // Names the folder's rules propose for the document, best first; none when the proposer failed.
    std::optional<QStringList> getProposedFileNames(const QString& folderId,
                                                    const Personalize::DocumentInfo& docInfo);

    // The metadata text of a content (title, memo, card or receipt fields), kept beside its learning
    // text; nothing at all for the language code 0.
    void addMetaInfoText(const std::optional<QString>& contentId, const std::optional<QString>& text,
                         int64_t languageCode);
    void updateMetaInfoText(const std::optional<QString>& contentId, const std::optional<QString>& text,
                            int64_t languageCode);

    // The folders' learned naming rules: each pair's source rules join the destination folder's,
    // and removed folders' rules go. Failures are logged.
    void mergeFolders(const QList<std::pair<QString, QString>>& folderIds);
    void removeFolders(const QStringList& folderIds);

    // ---- the card and receipt hints library ----
    // Records a user's correction of a receipt or business card; whether it was learned.
    bool updateReceiptMetaInfo(const std::shared_ptr<crh::Receipt>& receiptBefore,
                               const std::shared_ptr<crh::Receipt>& receiptAfter, int32_t countryId);
    bool addCardModifiedInfo(const std::shared_ptr<crh::BusinessCard>& cardBefore,
                             const std::shared_ptr<crh::BusinessCard>& cardAfter, int32_t countryId);

    // What the library suggests for a recognised receipt or card from the corrections it learned;
    // the record itself when it has nothing to suggest.
    std::shared_ptr<crh::Receipt> getSuggestedReceiptInfo(const std::shared_ptr<crh::Receipt>& receiptIn,
                                                          int32_t countryId);
    std::shared_ptr<crh::BusinessCard> getSuggestedCardInfo(const std::shared_ptr<crh::BusinessCard>& cardIn,
                                                            int32_t countryId);

    // ---- a failed migration of the database, reported to the user ----
    static ErrorType convertUpdateErrorToErrorType(const UpdateError& errorCode);
    static QString getLogPath(const UpdateError& errorCode);
    // Leaves a notice naming the failure's log and tells the home application.
    void migrationFailed(const UpdateError& errorCode);

    // The schema the assistant's database is migrated to when it opens.
    static constexpr int kSchemaVersion = 1;

private:
    AIController();
    // Gives the database its word index and the schema version `toVersion`; false (reported) when
    // that failed.
    bool migrate(bool fresh, int toVersion);
    // The words of one text of the content (source 0 learning text, 1 metadata text) replace its
    // earlier ones; inside the caller's transaction.
    bool replaceWords(const QString& contentId, int source, const QString& text);
    ~AIController();
    bool storeLearningText(const char* operation, const std::optional<QString>& contentID,
                           const std::optional<QString>& text, int64_t languageCode, bool replace,
                           bool metaInfo = false);
    // One statement over content ids bound as ?1 (and ?2); false when it failed.
    bool runOnContents(const char* sql, const QString& first, const QString& second = QString());
    // The index of the learning texts' three-character runs (case-folded): made or remade on open when
    // it is missing or does not hold the texts' rows; false when it could not be made, and then the
    // searches read every text.
    bool openTextIndex();
    bool buildTextIndex();
    // Inside the caller's transaction: the content's learning text leaves the index (before it is
    // replaced or deleted) or enters it (after it is written).
    bool unindexLearningText(const QString& contentId);
    bool indexLearningText(const QString& contentId);
    // The rows whose text may hold the forms: for each group whose forms all have three characters or
    // more, the rows holding one of them, intersected; nullopt when no group can be looked up so.
    std::optional<std::vector<qint64>> indexedCandidates(sqlite3* db,
                                                         const std::vector<QStringList>& conversions);
    sqlite3* db_ = nullptr;
    // The searches' own read-only connection, so that a search never holds up a write (and a write
    // never a search); null when it could not be opened, and then the searches use db_.
    sqlite3* readDb_ = nullptr;
    std::mutex readMutex_; // one search at a time on readDb_
    // The word table exists: candidate words can be answered and are kept up to date.
    bool wordsReady_ = false;
    // The text index exists and holds every learning text.
    bool textIndexReady_ = false;
    crh::Suggestion m_suggestion;
    std::mutex mutex_; // one statement at a time, as the assistant's serial queue
};

// Hands the stored metadata text of the content (1 document, 2 business card, 3 receipt, 4 photo)
// to the search assistant, in the language its recognition language maps to.
void updateMetaInfo(int64_t contentType, const QString& objID);
// The same for the content with the identifier, added as new text when `bAdd` is set.
void AddOrUpdateMetaInfo(int64_t contentType, const QString& contentID, bool bAdd);

} // namespace qv::reg
