#include "CardReceiptHints/CardDictionary.h"

#include "QVLog/QVLog.h"

#include <sqlite3.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <set>
#include <thread>

#define CRH_LOG(level, ...) printLog(level, __FILE__, __func__, __LINE__, __VA_ARGS__)

namespace crh {

namespace {

// The process's one connection, shared by the searcher and the learner; absent while closed.
sqlite3* sqlite3CardDicDB = nullptr;

std::string schemaTable(const char* name, std::initializer_list<const char*> clauses) {
    std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + name + "(";
    bool first = true;
    for (const char* clause : clauses) {
        if (!first) sql += ",";
        sql += " ";
        sql += clause;
        first = false;
    }
    return sql + ")";
}

std::string itemTable(const char* name) {
    return schemaTable(name, {"Id INTEGER PRIMARY KEY AUTOINCREMENT", "Value TEXT NOT NULL",
                              "NormalizedValue TEXT NOT NULL"});
}

std::string modifiedTable(const char* name, const char* itemTableName) {
    std::string before = std::string("FOREIGN KEY(BeforeId) REFERENCES ") + itemTableName + "(Id)";
    std::string after = std::string("FOREIGN KEY(AfterId) REFERENCES ") + itemTableName + "(Id)";
    return schemaTable(name, {"BeforeId INTEGER NOT NULL", "AfterId INTEGER NOT NULL",
                              "Distance REAL NOT NULL", "ModifiedCount NOT NULL DEFAULT 0",
                              "PRIMARY KEY(BeforeId, AfterId)", before.c_str(), after.c_str()});
}

// A statement prepared with its parameters bound; finalised when it goes.
class Statement {
public:
    Statement(sqlite3* db, const Sql& sql) {
        rc_ = sqlite3_prepare_v2(db, sql.text.c_str(), static_cast<int>(sql.text.size()), &stmt_, nullptr);
        for (size_t i = 0; rc_ == SQLITE_OK && i < sql.params.size(); ++i)
            rc_ = sqlite3_bind_text(stmt_, static_cast<int>(i + 1), sql.params[i].data(),
                                    static_cast<int>(sql.params[i].size()), SQLITE_TRANSIENT);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int rc() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_;
};

int rowInt(const Row& row, const char* column) {
    auto it = row.find(column);
    if (it == row.end()) return 0;
    try {
        return static_cast<int>(std::stoll(it->second));
    } catch (...) {
        return 0;
    }
}

std::string rowText(const Row& row, const char* column) {
    auto it = row.find(column);
    return it == row.end() ? std::string() : it->second;
}

bool isBlankSql(const Sql& sql) {
    return MISChecker::isBlank(sql.text);
}

} // namespace

CardDicAccess::CardDicAccess()
    : commonWorkDirPath_(CardReceiptHintsFile().LightLearningFolderPathOnUser() + "/CardDic") {}

bool CardDicAccess::isOpen() const {
    return sqlite3CardDicDB != nullptr;
}

bool CardDicAccess::DBOpen() {
    if (sqlite3CardDicDB) return true;
    if (!MISChecker::isPathExists(commonWorkDirPath_, 2)) {
        std::error_code ec;
        std::filesystem::create_directories(commonWorkDirPath_, ec);
    }
    std::string path = commonWorkDirPath_ + "/" + DB_NAME;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        CRH_LOG(QVLOG_LEVEL_ERROR, "Open Database failed.[%s]", path.c_str());
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    sqlite3CardDicDB = db;
    if (!IsAvailableDB()) CreateTable();
    return true;
}

void CardDicAccess::DBClose() {
    if (!sqlite3CardDicDB) return;
    sqlite3_close(sqlite3CardDicDB);
    sqlite3CardDicDB = nullptr;
}

namespace {
bool transactionCommand(const char* sql, const char* errorFormat) {
    if (!sqlite3CardDicDB) return false;
    int rc = sqlite3_exec(sqlite3CardDicDB, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        printLog(QVLOG_LEVEL_ERROR, __FILE__, "transactionCommand", __LINE__, errorFormat, rc,
                 sqlite3_errmsg(sqlite3CardDicDB));
        return false;
    }
    return true;
}
} // namespace

bool CardDicAccess::DBBeginTransaction() {
    // Immediate, so that a correction waits for another process's write lock before it reads anything
    // (a deferred transaction would meet the lock on its first write, when waiting could deadlock).
    return transactionCommand("begin immediate transaction;",
                              "BeginTransaction error! error code:[%d] errmsg:[%s]");
}

bool CardDicAccess::DBCommit() {
    return transactionCommand("commit;", "Commit error! error code:[%d] errmsg:[%s]");
}

bool CardDicAccess::DBRollback() {
    return transactionCommand("rollback;", "Rollback error! error code:[%d] errmsg:[%s]");
}

bool CardDicAccess::IsAvailableDB() {
    auto tables = ExecuteReader({"SELECT * FROM sqlite_master WHERE TYPE = 'table' AND NAME = 'Config'", {}});
    if (!tables || tables->empty()) return false;
    auto version = ExecuteReader({"SELECT Value FROM Config WHERE Key = 'Version'", {}});
    return version && !version->empty() && rowText(version->front(), "Value") == DB_VERSION;
}

const std::vector<std::string>& CardDicAccess::SchemaStatements() {
    static const std::vector<std::string> statements = [] {
        std::vector<std::string> s;
        for (const char* name : {"Company", "CompanyKana", "Address", "Website", "EmailDomain"})
            s.push_back(itemTable(name));
        s.push_back(schemaTable("ModifiedCardInfo",
                                {"ContentId TEXT PRIMARY KEY",
                                 "ZipCode TEXT",
                                 "CompanyId INTEGER NOT NULL",
                                 "CompanyKanaId INTEGER NOT NULL",
                                 "AddressId INTEGER NOT NULL",
                                 "WebsiteId INTEGER NOT NULL",
                                 "EmailDomainId INTEGER NOT NULL",
                                 "CompanyModifiedCount INTEGER NOT NULL DEFAULT 0",
                                 "AddressModifiedCount INTEGER NOT NULL DEFAULT 0",
                                 "WebsiteModifiedCount INTEGER NOT NULL DEFAULT 0",
                                 "EmailDomainModifiedCount INTEGER NOT NULL DEFAULT 0",
                                 "SuggestCount INTEGER NOT NULL DEFAULT 0",
                                 "RegisterDate DATETIME NOT NULL DEFAULT (datetime('now', 'localtime'))",
                                 "LastUpdateDate DATETIME NOT NULL DEFAULT (datetime('now', 'localtime'))",
                                 "LastSuggestDate DATETIME",
                                 "FOREIGN KEY(CompanyId) REFERENCES Company(Id)",
                                 "FOREIGN KEY(AddressId) REFERENCES Address(Id)",
                                 "FOREIGN KEY(WebsiteId) REFERENCES Website(Id)",
                                 "FOREIGN KEY(EmailDomainId) REFERENCES EmailDomain(Id)",
                                 "FOREIGN KEY(CompanyKanaId) REFERENCES CompanyKana(Id)"}));
        s.push_back(modifiedTable("ModifiedCompany", "Company"));
        s.push_back(modifiedTable("ModifiedAddress", "Address"));
        s.push_back(modifiedTable("ModifiedWebsite", "Website"));
        s.push_back(modifiedTable("ModifiedEmailDomain", "EmailDomain"));
        s.push_back(schemaTable("Config", {"Key TEXT PRIMARY KEY", "Value TEXT NOT NULL"}));
        s.push_back(std::string("INSERT OR IGNORE INTO Config (Key, Value) VALUES ('Version', '") +
                    DB_VERSION + "')");
        return s;
    }();
    return statements;
}

bool CardDicAccess::CreateTable() {
    if (!sqlite3CardDicDB) return false;
    bool ok = true;
    for (const auto& statement : SchemaStatements())
        ok = ExecuteNonQueryRetry({statement, {}}) && ok;
    return ok;
}

std::optional<std::vector<Row>> CardDicAccess::ExecuteReader(const Sql& sql) {
    if (isBlankSql(sql)) {
        CRH_LOG(QVLOG_LEVEL_ERROR, "SQL isBlank.");
        return std::vector<Row>();
    }
    if (!sqlite3CardDicDB) return std::nullopt;
    Statement statement(sqlite3CardDicDB, sql);
    int rc = statement.rc();
    std::vector<Row> rows;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(statement.get());
        if (rc != SQLITE_ROW) break;
        Row row;
        int columns = sqlite3_column_count(statement.get());
        for (int c = 0; c < columns; ++c) {
            const unsigned char* value = sqlite3_column_text(statement.get(), c);
            int bytes = sqlite3_column_bytes(statement.get(), c);
            row[sqlite3_column_name(statement.get(), c)] =
                value ? std::string(reinterpret_cast<const char*>(value), static_cast<size_t>(bytes))
                      : std::string();
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        CRH_LOG(QVLOG_LEVEL_ERROR, "sqlite3_get_table error! SQL:[%s] error code:[%d]", sql.text.c_str(), rc);
        return std::nullopt;
    }
    return rows;
}

bool CardDicAccess::ExecuteNonQueryRetry(const Sql& sql) {
    if (isBlankSql(sql) || DB_RETRY_MAX <= 0 || !sqlite3CardDicDB) return false;
    for (int attempt = 0; sqlite3CardDicDB; ++attempt) {
        try {
            Statement statement(sqlite3CardDicDB, sql);
            int rc = statement.rc();
            if (rc == SQLITE_OK) {
                do
                    rc = sqlite3_step(statement.get());
                while (rc == SQLITE_ROW);
            }
            if (rc == SQLITE_DONE || rc == SQLITE_OK) return true;
            // SQLite's own refusals are not retried.
            CRH_LOG(QVLOG_LEVEL_ERROR, "ExecuteNonQueryRetry error! error code:[%d]", rc);
            return false;
        } catch (const std::exception& error) {
            char what[512];
            std::snprintf(what, sizeof what, "Failed to \"%s\". Count = %d", sql.text.c_str(), attempt);
            CRH_LOG(QVLOG_LEVEL_ERROR, "%s. error:%s", what, error.what());
            if (attempt >= DB_RETRY_MAX - 1) throw;
            std::this_thread::sleep_for(std::chrono::microseconds(RETRY_INTERVAL));
        }
    }
    return false;
}

std::vector<std::vector<int64_t>> CardDicAccess::CreateMatrix(int64_t rowSize, int64_t columnSize) {
    return std::vector<std::vector<int64_t>>(static_cast<size_t>(rowSize + 1),
                                             std::vector<int64_t>(static_cast<size_t>(columnSize + 1), 0));
}

double CardDicAccess::NormalizeDistance(const std::optional<std::string>& value, int32_t distance) {
    if (!value || value->empty()) return 0.0;
    return static_cast<double>(distance) / static_cast<double>(icu::UnicodeString::fromUTF8(*value).length());
}

double CardDicAccess::CalculateLevenshteinDistance(const std::string& str1, const std::string& str2) {
    icu::UnicodeString a = icu::UnicodeString::fromUTF8(str1);
    icu::UnicodeString b = icu::UnicodeString::fromUTF8(str2);
    const int32_t m = a.length(), n = b.length();
    if (m == 0 && n == 0) return 0.0;
    if (m == 0 || n == 0) return 1.0;
    auto d = CreateMatrix(m, n);
    for (int32_t i = 0; i <= m; ++i)
        d[i][0] = i;
    for (int32_t j = 0; j <= n; ++j)
        d[0][j] = j;
    for (int32_t i = 1; i <= m; ++i)
        for (int32_t j = 1; j <= n; ++j)
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a.charAt(i - 1) == b.charAt(j - 1) ? 0 : 1)});
    const std::string& longer = m > n ? str1 : str2;
    return NormalizeDistance(longer, static_cast<int32_t>(d[m][n]));
}

std::string CardDicAccess::NormalizeItemValue(const std::string& value) {
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(value);
    source.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x0020)), icu::UnicodeString());
    source.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x3000)), icu::UnicodeString());
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    std::string out;
    if (U_FAILURE(status)) {
        source.toUTF8String(out);
        return out;
    }
    icu::UnicodeString normalized = nfkc->normalize(source, status);
    (U_FAILURE(status) ? source : normalized).toUTF8String(out);
    return out;
}

// ---- search ----

bool CardCardReceiptHints::IsValidCard(const CardInfo* card) {
    if (!card || card->ZipCode.empty()) return false;
    int filled = 0;
    for (const auto& name : CardInfo::SearchComponent())
        if (!card->GetProperty(name).empty()) ++filled;
    return filled >= REQUIRE_ITEM_NUM_THRESHOLD;
}

bool CardCardReceiptHints::ExistsHistory(const std::string& contentId) {
    if (!isOpen()) return false;
    auto rows = ExecuteReader({"SELECT * FROM ModifiedCardInfo WHERE ContentId = ?", {contentId}});
    return rows && !rows->empty();
}

std::vector<ModifiedCardInfo> CardCardReceiptHints::GetSearchList(const std::string& zipCode) {
    std::vector<ModifiedCardInfo> entries;
    if (!isOpen()) return entries;
    auto rows =
        ExecuteReader({"SELECT card.*, com.Value AS comV, com.NormalizedValue AS comNV, kana.Value AS kanaV, "
                       "kana.NormalizedValue "
                       "AS kanaNV, adr.Value AS adrV, adr.NormalizedValue AS adrNV, web.Value AS webV, "
                       "web.NormalizedValue AS "
                       "webNV, mail.Value AS mailV, mail.NormalizedValue AS mailNV FROM ModifiedCardInfo card"
                       " INNER JOIN Company com ON com.Id = card.CompanyId"
                       " INNER JOIN CompanyKana kana ON kana.Id = card.CompanyKanaId"
                       " INNER JOIN Address adr ON adr.Id = card.AddressId"
                       " INNER JOIN Website web ON web.Id = card.WebsiteId"
                       " INNER JOIN EmailDomain mail ON mail.Id = card.EmailDomainId"
                       " WHERE card.ZipCode = ? ORDER BY card.LastUpdateDate DESC",
                       {zipCode}});
    if (!rows) return entries;
    for (const Row& row : *rows) {
        ModifiedCardInfo entry;
        entry.ContentId = rowText(row, "ContentId");
        entry.ZipCode = zipCode;
        auto fill = [&](Item& item, const char* idColumn, const char* valueColumn,
                        const char* normalizedColumn) {
            item.ID = rowInt(row, idColumn);
            item.Value = rowText(row, valueColumn);
            item.NormalizedValue = rowText(row, normalizedColumn);
        };
        fill(entry.Company, "CompanyId", "comV", "comNV");
        fill(entry.CompanyKana, "CompanyKanaId", "kanaV", "kanaNV");
        fill(entry.Address, "AddressId", "adrV", "adrNV");
        fill(entry.Website, "WebsiteId", "webV", "webNV");
        fill(entry.EmailDomain, "EmailDomainId", "mailV", "mailNV");
        entry.CompanyModified = rowInt(row, "CompanyModifiedCount") > 0;
        entry.AddressModified = rowInt(row, "AddressModifiedCount") > 0;
        entry.WebsiteModified = rowInt(row, "WebsiteModifiedCount") > 0;
        entry.EmailDomainModified = rowInt(row, "EmailDomainModifiedCount") > 0;
        entries.push_back(std::move(entry));
    }
    return entries;
}

double CardCardReceiptHints::SimilarityThreshold(size_t length) {
    double l = static_cast<double>(length);
    return ((l - 3.0) * 9.0 / 97.0 + 1.0) / l;
}

bool CardCardReceiptHints::HasSimilarValue(const std::string& value, const std::vector<Item>& items) {
    std::string normalized = NormalizeItemValue(value);
    for (const Item& item : items)
        if (item.NormalizedValue && item.NormalizedValue->find(normalized) != std::string::npos) return true;
    double threshold =
        SimilarityThreshold(static_cast<size_t>(icu::UnicodeString::fromUTF8(normalized).length()));
    for (const Item& item : items)
        if (CalculateLevenshteinDistance(normalized, item.NormalizedValue.value_or("")) < threshold)
            return true;
    return false;
}

void CardCardReceiptHints::GetRevisionItems(ModifiedKind modified, ItemKind itemKind, int32_t rootId,
                                            int32_t afterId, std::vector<Item>& items) {
    // A work list of values still to walk back from, so that long chains need no deep recursion.
    std::deque<int32_t> pending{afterId};
    std::set<int32_t> known;
    for (const Item& item : items)
        known.insert(item.ID);
    char threshold[32];
    std::snprintf(threshold, sizeof threshold, "%f", DISTANCE_THRESHOLD);
    while (!pending.empty() && isOpen()) {
        int32_t after = pending.front();
        pending.pop_front();
        std::string sql = std::string("SELECT mod.BeforeId, item.Value, item.NormalizedValue FROM ") +
                          tableName(modified) + " mod INNER JOIN " + tableName(itemKind) +
                          " item ON mod.BeforeId = item.Id WHERE mod.AfterId = " + std::to_string(after) +
                          " AND (mod.Distance < " + threshold +
                          " OR mod.ModifiedCount >= " + std::to_string(MODIFIED_COUNT_THRESHOLD) +
                          ") AND item.NormalizedValue <> ''";
        auto rows = ExecuteReader({sql, {}});
        if (!rows) continue;
        for (const Row& row : *rows) {
            Item found(itemKind);
            found.ID = rowInt(row, "BeforeId");
            found.Value = rowText(row, "Value");
            found.NormalizedValue = rowText(row, "NormalizedValue");
            if (found.ID == rootId || !known.insert(found.ID).second) continue;
            pending.push_back(found.ID);
            items.push_back(std::move(found));
        }
    }
}

CardSugesstedResultModel CardCardReceiptHints::GetSuggestValue(ModifiedKind modified, ItemKind itemKind,
                                                               const std::string& targetValue,
                                                               const Item& entryItem) {
    CardSugesstedResultModel result;
    if (NormalizeItemValue(targetValue).empty()) {
        result.isSuggestable = true;
        return result;
    }
    if (!entryItem.NormalizedValue || entryItem.NormalizedValue->empty()) {
        result.isSuggestable = true;
        result.suggestValue = targetValue;
        return result;
    }
    if (HasSimilarValue(targetValue, {entryItem})) {
        result.isSuggestable = true;
        result.suggestValue = entryItem.Value.value_or("");
        return result;
    }
    std::vector<Item> revisions;
    GetRevisionItems(modified, itemKind, entryItem.ID, entryItem.ID, revisions);
    if (HasSimilarValue(targetValue, revisions)) {
        result.isSuggestable = true;
        result.suggestValue = entryItem.Value.value_or("");
        return result;
    }
    result.suggestValue = targetValue;
    return result;
}

std::optional<CardInfo> CardCardReceiptHints::Search(const CardInfo& card) {
    if (!IsValidCard(&card)) return std::nullopt;
    struct Closer {
        CardDicAccess* access;
        ~Closer() { access->DBClose(); }
    } closer{this};
    try {
        DBOpen();
        if (card.ContentId && !card.ContentId->empty() && ExistsHistory(*card.ContentId)) return std::nullopt;
        for (const ModifiedCardInfo& entry : GetSearchList(card.ZipCode)) {
            auto r1 = GetSuggestValue(ModifiedKind::ModifiedCompany, ItemKind::Company, card.Company,
                                      entry.Company);
            if (!r1.isSuggestable) continue;
            auto r2 = GetSuggestValue(ModifiedKind::ModifiedAddress, ItemKind::Address, card.Address,
                                      entry.Address);
            if (!r2.isSuggestable) continue;
            auto r3 = GetSuggestValue(ModifiedKind::ModifiedWebsite, ItemKind::Website, card.Website,
                                      entry.Website);
            if (!r3.isSuggestable) continue;
            auto r4 = GetSuggestValue(ModifiedKind::ModifiedEmailDomain, ItemKind::EmailDomain,
                                      card.EmailDomain, entry.EmailDomain);
            if (!r4.isSuggestable) continue;
            ExecuteNonQueryRetry(entry.GetUpdateSuggestionSQL());
            CardInfo answer = card;
            answer.Company = r1.suggestValue;
            if (entry.Company.Value && r1.suggestValue == *entry.Company.Value)
                answer.CompanyKana = entry.CompanyKana.Value.value_or("");
            answer.Address = r2.suggestValue;
            answer.Website = r3.suggestValue;
            answer.EmailLocal = card.EmailLocal;
            answer.EmailDomain = r4.suggestValue;
            answer.Email = CardInfo::CombineEmail(answer.EmailLocal, answer.EmailDomain);
            return answer;
        }
        return std::nullopt;
    } catch (const HintsError& error) {
        CRH_LOG(QVLOG_LEVEL_ERROR, "error:%s", error.description().c_str());
        throw;
    }
}

// ---- learning ----

bool CardMetaInfoLearning::IsRegisterable(const CardInfo* before, const CardInfo* after) {
    if (!before || !after || !before->ContentId || !after->ContentId || before->ContentId->empty() ||
        after->ContentId->empty() || *before->ContentId != *after->ContentId)
        return false;
    for (const auto& name : CardInfo::LearningComponent())
        if (before->GetProperty(name) != after->GetProperty(name)) return true;
    return false;
}

namespace {
// The library's error for the statement SQLite refused last on the connection.
HintsError databaseError(sqlite3* db, const std::string& what) {
    int code = db ? sqlite3_errcode(db) : SQLITE_CANTOPEN;
    std::string message = what + (db ? std::string(": ") + sqlite3_errmsg(db) : std::string());
    // A write the file system refuses for lack of permission has the library's own code.
    if (code == SQLITE_READONLY || code == SQLITE_PERM || code == SQLITE_AUTH) code = kErrorPermissionDenied;
    return HintsError(databaseDomain(), code, message);
}
} // namespace

void CardMetaInfoLearning::execOrThrow(const Sql& sql) {
    if (!ExecuteNonQueryRetry(sql)) throw databaseError(sqlite3CardDicDB, "Failed to \"" + sql.text + "\"");
}

Item CardMetaInfoLearning::SelectAndInsertItem(ItemKind kind, const std::string& value) {
    Item item(kind);
    item.Value = value;
    item.NormalizedValue = NormalizeItemValue(value);
    if (!isOpen()) return item;
    auto rows = ExecuteReader(*item.GetSelectFromValueSQL());
    if (!rows) throw databaseError(sqlite3CardDicDB, "Cannot look up a value of " + item.TableName);
    if (!rows->empty()) {
        item.ID = rowInt(rows->front(), "Id");
        return item;
    }
    execOrThrow(*item.GetInsertSQL());
    auto inserted = ExecuteReader(item.GetSelectFromLastInsertRowIdSQL());
    if (!inserted || inserted->empty())
        throw databaseError(sqlite3CardDicDB, "Cannot read the new row of " + item.TableName);
    item.ID = rowInt(inserted->front(), "Id");
    return item;
}

std::optional<ModifiedItem>
CardMetaInfoLearning::InsertAndUpdateModifiedItem(ModifiedKind kind, const Item& before, const Item& after) {
    if (before.ID == after.ID) return std::nullopt;
    ModifiedItem record(kind);
    record.BeforeItem = before;
    record.AfterItem = after;
    record.Distance =
        CalculateLevenshteinDistance(before.NormalizedValue.value_or(""), after.NormalizedValue.value_or(""));
    execOrThrow(*record.GetInsertSQL());
    execOrThrow(*record.GetUpdateModifiedCountOnlySQL());
    return record;
}

bool CardMetaInfoLearning::InsertAndUpdateModifiedCardInfo(const ModifiedCardInfo* record) {
    if (!record) return false;
    execOrThrow(record->GetInsertSQL());
    execOrThrow(record->GetUpdateLearningSQL());
    return true;
}

bool CardMetaInfoLearning::Regist(const CardInfo& before, const CardInfo& after) {
    if (!IsRegisterable(&before, &after)) return false;
    struct Closer {
        CardDicAccess* access;
        ~Closer() { access->DBClose(); }
    } closer{this};
    bool inTransaction = false;
    try {
        if (!DBOpen()) throw HintsError(databaseDomain(), SQLITE_CANTOPEN, "Open Database failed.");
        if (!DBBeginTransaction()) throw databaseError(sqlite3CardDicDB, "Cannot begin a transaction");
        inTransaction = true;
        Item b[] = {SelectAndInsertItem(ItemKind::Company, before.Company),
                    SelectAndInsertItem(ItemKind::CompanyKana, before.CompanyKana),
                    SelectAndInsertItem(ItemKind::Address, before.Address),
                    SelectAndInsertItem(ItemKind::Website, before.Website),
                    SelectAndInsertItem(ItemKind::EmailDomain, before.EmailDomain)};
        Item a[] = {SelectAndInsertItem(ItemKind::Company, after.Company),
                    SelectAndInsertItem(ItemKind::CompanyKana, after.CompanyKana),
                    SelectAndInsertItem(ItemKind::Address, after.Address),
                    SelectAndInsertItem(ItemKind::Website, after.Website),
                    SelectAndInsertItem(ItemKind::EmailDomain, after.EmailDomain)};
        auto company = InsertAndUpdateModifiedItem(ModifiedKind::ModifiedCompany, b[0], a[0]);
        auto address = InsertAndUpdateModifiedItem(ModifiedKind::ModifiedAddress, b[2], a[2]);
        auto website = InsertAndUpdateModifiedItem(ModifiedKind::ModifiedWebsite, b[3], a[3]);
        auto domain = InsertAndUpdateModifiedItem(ModifiedKind::ModifiedEmailDomain, b[4], a[4]);

        ModifiedCardInfo row;
        row.ContentId = after.ContentId;
        row.ZipCode = after.ZipCode;
        row.Company = a[0];
        row.CompanyKana = a[1];
        row.Address = a[2];
        row.Website = a[3];
        row.EmailDomain = a[4];
        row.CompanyModified = company.has_value();
        row.AddressModified = address.has_value();
        row.WebsiteModified = website.has_value();
        row.EmailDomainModified = domain.has_value();
        InsertAndUpdateModifiedCardInfo(&row);
        if (!DBCommit()) throw databaseError(sqlite3CardDicDB, "Cannot commit");
        inTransaction = false;
    } catch (const HintsError& error) {
        if (inTransaction) DBRollback();
        CRH_LOG(QVLOG_LEVEL_ERROR, "error:%s", error.description().c_str());
        throw;
    }
    return true;
}

} // namespace crh
