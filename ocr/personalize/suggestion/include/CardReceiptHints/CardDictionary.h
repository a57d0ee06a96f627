#pragma once
// The card dictionary: one SQLite database per user with the corrections users made to business cards,
// the card searcher that completes recognised cards from it, and the card learner that records
// corrections in it.

#include "CardReceiptHints/CardRecords.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace crh {

using Row = std::map<std::string, std::string>;

// Owns the one connection of the process to CardDic/CardDic.db under the learning folder.
class CardDicAccess {
public:
    static constexpr const char* DB_NAME = "CardDic.db";
    static constexpr const char* DB_VERSION = "1.0.0";
    static constexpr int DB_RETRY_MAX = 3;
    static constexpr int RETRY_INTERVAL = 200; // microseconds
    // How long a statement waits for another process's lock on the file.
    static constexpr int BUSY_TIMEOUT_MS = 2000;

    CardDicAccess();
    virtual ~CardDicAccess() = default;

    const std::string& CommonWorkDirPath() const { return commonWorkDirPath_; }

    bool DBOpen();
    void DBClose();
    // False when SQLite refused the command.
    bool DBBeginTransaction();
    bool DBCommit();
    bool DBRollback();
    bool IsAvailableDB();
    // False when a statement of the schema failed.
    bool CreateTable();
    bool isOpen() const;

    // Rows as column name to text (null reads ""); absent when SQLite fails.
    std::optional<std::vector<Row>> ExecuteReader(const Sql& sql);
    // False when SQLite refused the statement (not retried) or the connection is closed.
    bool ExecuteNonQueryRetry(const Sql& sql);

    static double CalculateLevenshteinDistance(const std::string& str1, const std::string& str2);
    static std::vector<std::vector<int64_t>> CreateMatrix(int64_t rowSize, int64_t columnSize);
    static double NormalizeDistance(const std::optional<std::string>& text, int32_t distance);
    static std::string NormalizeItemValue(const std::string& value);
    // The twelve statements that make the schema, in order.
    static const std::vector<std::string>& SchemaStatements();

protected:
    std::string commonWorkDirPath_;
};

// The card searcher.
class CardCardReceiptHints : public CardDicAccess {
public:
    static constexpr int REQUIRE_ITEM_NUM_THRESHOLD = 3;
    static constexpr double DISTANCE_THRESHOLD = 0.5;
    static constexpr int MODIFIED_COUNT_THRESHOLD = 3;

    // A copy of the card completed from the newest agreeing correction, or absent.
    std::optional<CardInfo> Search(const CardInfo& card);
    static bool IsValidCard(const CardInfo* card);
    bool ExistsHistory(const std::string& contentId);
    std::vector<ModifiedCardInfo> GetSearchList(const std::string& zipCode);
    CardSugesstedResultModel GetSuggestValue(ModifiedKind modified, ItemKind item,
                                             const std::string& targetValue, const Item& entryItem);
    // Every value from which a chain of near or repeated corrections leads to afterId, once each.
    void GetRevisionItems(ModifiedKind modified, ItemKind item, int32_t rootId, int32_t afterId,
                          std::vector<Item>& items);
    static bool HasSimilarValue(const std::string& value, const std::vector<Item>& items);
    static double SimilarityThreshold(size_t length);
};

// The card learner.
class CardMetaInfoLearning : public CardDicAccess {
public:
    // False when the pair is not learnable. Raises a HintsError (after rolling back) when a statement
    // fails or the database cannot be opened.
    bool Regist(const CardInfo& before, const CardInfo& after);
    static bool IsRegisterable(const CardInfo* before, const CardInfo* after);
    Item SelectAndInsertItem(ItemKind kind, const std::string& value);
    std::optional<ModifiedItem> InsertAndUpdateModifiedItem(ModifiedKind kind, const Item& before,
                                                            const Item& after);
    bool InsertAndUpdateModifiedCardInfo(const ModifiedCardInfo* record);

private:
    void execOrThrow(const Sql& sql);
};

} // namespace crh
