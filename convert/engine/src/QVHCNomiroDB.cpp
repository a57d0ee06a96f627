/*
 * Reads cards and folders from a source database and turns its rows into records with fixed keys.
 * The reader joins the column lists below with a condition and an order, runs the statement and
 * hands back a cursor; an entity constructed on that cursor copies the current row by column
 * position. Each field table must therefore keep the same order as its column list. The connection
 * is the one the whole process shares, so a database has to be open before a query, and cursors
 * have to be finished before the reader is destroyed.
 */
#include "convert/engine/QVHCNomiroDB.h"

#include <cstdio>

namespace qv::convert {

namespace {

// Position ties this table to the rest: entry i takes column i of kCardColumns and is also
// CodingKeys(i). For example, cardid is entry 21 and C.ZCARDID is column 21, both counted from 0.
// A field added or moved here needs the same change in the column list and the enum, or values
// land under the wrong key.
constexpr FieldSpec kCardFields[] = {
    {"_pk", FieldKind::Int32},
    {"_ent", FieldKind::Int32},
    {"_opt", FieldKind::Int32},
    {"back_image_page", FieldKind::Int32},
    {"check", FieldKind::Int32},
    {"connected", FieldKind::Int32},
    {"countryid", FieldKind::Int32},
    {"deletedflag", FieldKind::Int32},
    {"face_image_page", FieldKind::Int32},
    {"fixed_flag", FieldKind::Int32},
    {"input_type", FieldKind::Int32},
    {"other_image_page", FieldKind::Int32},
    {"scannow", FieldKind::Int32},
    {"select", FieldKind::Int32},
    {"status", FieldKind::Int32},
    {"accept_date", FieldKind::Double},
    {"register_date", FieldKind::Double},
    {"update_date", FieldKind::Double},
    {"address", FieldKind::Text},
    {"address_xy", FieldKind::Text},
    {"back_image_file", FieldKind::Text},
    {"cardid", FieldKind::Text},
    {"city", FieldKind::Text},
    {"company", FieldKind::Text},
    {"company_kana", FieldKind::Text},
    {"company_xy", FieldKind::Text},
    {"country", FieldKind::Text},
    {"department", FieldKind::Text},
    {"department_xy", FieldKind::Text},
    {"e_mail", FieldKind::Text},
    {"e_mail_xy", FieldKind::Text},
    {"face_image_file", FieldKind::Text},
    {"family_name", FieldKind::Text},
    {"family_name_kana", FieldKind::Text},
    {"fax_number", FieldKind::Text},
    {"fax_number_xy", FieldKind::Text},
    {"first_name", FieldKind::Text},
    {"first_name_kana", FieldKind::Text},
    {"flag1", FieldKind::Text},
    {"flag2", FieldKind::Text},
    {"full_name", FieldKind::Text},
    {"full_name_kana", FieldKind::Text},
    {"full_name_xy", FieldKind::Text},
    {"groupid", FieldKind::Text},
    {"job_title", FieldKind::Text},
    {"job_title_xy", FieldKind::Text},
    {"memo", FieldKind::Text},
    {"memo_xy", FieldKind::Text},
    {"middle_name", FieldKind::Text},
    {"middle_name_kana", FieldKind::Text},
    {"mobile_number", FieldKind::Text},
    {"mobile_number_xy", FieldKind::Text},
    {"other_image_file", FieldKind::Text},
    {"prefix_name", FieldKind::Text},
    {"prefix_name_kana", FieldKind::Text},
    {"previous_creator", FieldKind::Text},
    {"short_cut", FieldKind::Text},
    {"state", FieldKind::Text},
    {"street", FieldKind::Text},
    {"suffix_name", FieldKind::Text},
    {"suffix_name_kana", FieldKind::Text},
    {"syncid", FieldKind::Text},
    {"sync_email", FieldKind::Text},
    {"sync_phone_fax", FieldKind::Text},
    {"sync_phone_mobile", FieldKind::Text},
    {"sync_phone_work", FieldKind::Text},
    {"sync_street", FieldKind::Text},
    {"sync_url", FieldKind::Text},
    {"telephone_number", FieldKind::Text},
    {"telephone_number_xy", FieldKind::Text},
    {"web_page_address", FieldKind::Text},
    {"web_page_address_xy", FieldKind::Text},
    {"zip_postalcode", FieldKind::Text},
    {"zip_postalcode_xy", FieldKind::Text},
};
// Only the number of entries is checked at build time; the order, and the length of kCardColumns,
// are not compared.
static_assert(std::size(kCardFields) == QVHCNomiroEntity::kFieldCount);

// Read across each line and then down, this is the column order of kFolderColumns: folder_id is
// entry 8, as ZFOLDER_ID is column 8 from 0.
constexpr FieldSpec kFolderFields[] = {
    {"_pk", FieldKind::Int32},          {"_ent", FieldKind::Int32},
    {"_opt", FieldKind::Int32},         {"folder_attribute", FieldKind::Int32},
    {"folder_level", FieldKind::Int32}, {"folder_type", FieldKind::Int32},
    {"create_date", FieldKind::Double}, {"update_date", FieldKind::Double},
    {"folder_id", FieldKind::Text},     {"folder_name", FieldKind::Text},
    {"folder_parent", FieldKind::Text}, {"smart_condition", FieldKind::Text},
};
static_assert(std::size(kFolderFields) == QVHCNomiroFolderEntity::kFieldCount);

// Every card with each of its memberships: a membership names its card by the card's id text or by
// its key.
const char* const kJoin = " from ZCARD C join ZCARDBELONG B on (B.ZCARDID = C.ZCARDID or B.ZCARDID = C.Z_PK)";

// A bare column list without select or from, so that getCardData() can put kJoin behind it. The C.
// prefix matters at least for ZCARDID, which the joined ZCARDBELONG has as well.
const char* const kCardColumns =
    "C.Z_PK, C.Z_ENT, C.Z_OPT, C.ZBACK_IMAGE_PAGE, C.ZCHECK, C.ZCONNECTED, C.ZCOUNTRYID, C.ZDELETEDFLAG, "
    "C.ZFACE_IMAGE_PAGE, C.ZFIXED_FLAG, C.ZINPUT_TYPE, C.ZOTHER_IMAGE_PAGE, C.ZSCANNOW, C.ZSELECT, "
    "C.ZSTATUS, C.ZACCEPT_DATE, C.ZREGISTER_DATE, C.ZUPDATE_DATE, C.ZADDRESS, C.ZADDRESS_XY, "
    "C.ZBACK_IMAGE_FILE, C.ZCARDID, C.ZCITY, C.ZCOMPANY, C.ZCOMPANY_KANA, C.ZCOMPANY_XY, C.ZCOUNTRY, "
    "C.ZDEPARTMENT, C.ZDEPARTMENT_XY, C.ZE_MAIL, C.ZE_MAIL_XY, C.ZFACE_IMAGE_FILE, C.ZFAMILY_NAME, "
    "C.ZFAMILY_NAME_KANA, C.ZFAX_NUMBER, C.ZFAX_NUMBER_XY, C.ZFIRST_NAME, C.ZFIRST_NAME_KANA, C.ZFLAG1, "
    "C.ZFLAG2, C.ZFULL_NAME, C.ZFULL_NAME_KANA, C.ZFULL_NAME_XY, C.ZGROUPID, C.ZJOB_TITLE, C.ZJOB_TITLE_XY, "
    "C.ZMEMO, C.ZMEMO_XY, C.ZMIDDLE_NAME, C.ZMIDDLE_NAME_KANA, C.ZMOBILE_NUMBER, C.ZMOBILE_NUMBER_XY, "
    "C.ZOTHER_IMAGE_FILE, C.ZPREFIX_NAME, C.ZPREFIX_NAME_KANA, C.ZPREVIOUS_CREATOR, C.ZSHORT_CUT, C.ZSTATE, "
    "C.ZSTREET, C.ZSUFFIX_NAME, C.ZSUFFIX_NAME_KANA, C.ZSYNCID, C.ZSYNC_EMAIL, C.ZSYNC_PHONE_FAX, "
    "C.ZSYNC_PHONE_MOBILE, C.ZSYNC_PHONE_WORK, C.ZSYNC_STREET, C.ZSYNC_URL, C.ZTELEPHONE_NUMBER, "
    "C.ZTELEPHONE_NUMBER_XY, C.ZWEB_PAGE_ADDRESS, C.ZWEB_PAGE_ADDRESS_XY, C.ZZIP_POSTALCODE, "
    "C.ZZIP_POSTALCODE_XY";

// Unlike the card list, this is a whole statement up to the table name; getFolders() adds only the
// condition and the order.
const char* const kFolderColumns =
    "select Z_PK, Z_ENT, Z_OPT, ZFOLDER_ATTRIBUTE, ZFOLDER_LEVEL, ZFOLDER_TYPE, "
    "ZCREATE_DATE, ZUPDATE_DATE, ZFOLDER_ID, ZFOLDER_NAME, ZFOLDER_PARENT, "
    "ZSMART_CONDITION from ZFOLDER";

} // namespace

std::span<const FieldSpec> QVHCNomiroEntity::fields() {
    return kCardFields;
}

// Compares whole key texts, case included, and casts the matching index to the enum: "cardid"
// gives CodingKeys(21), "CardID" gives nothing.
std::optional<QVHCNomiroEntity::CodingKeys> QVHCNomiroEntity::codingKey(const QString& key) {
    for (int i = 0; i < kFieldCount; ++i)
        if (key == QLatin1String(kCardFields[i].key)) return CodingKeys(i);
    return std::nullopt;
}

// The base function has to be named in full because this class's own keyText() hides it. A key
// outside the table makes it return nullptr, which becomes a null QString.
QString QVHCNomiroEntity::keyText(CodingKeys key) {
    return QString::fromLatin1(SourceRecord::keyText(kCardFields, int(key)));
}

// The result has to come from a select of kCardColumns, since fill() goes by column number and
// does not look at column names.
QVHCNomiroEntity::QVHCNomiroEntity(const SqliteResult* row) : SourceRecord(kCardFields) {
    fill(row);
}

std::optional<QVHCNomiroEntity> QVHCNomiroEntity::fromJsonString(const QString& json) {
    QVHCNomiroEntity record;
    // One known key with a value of the wrong kind drops the whole record; a missing key only
    // leaves its field absent.
    if (!record.decode(json)) return std::nullopt;
    return record;
}

std::span<const FieldSpec> QVHCNomiroFolderEntity::fields() {
    return kFolderFields;
}

QVHCNomiroFolderEntity::QVHCNomiroFolderEntity(const SqliteResult* row) : SourceRecord(kFolderFields) {
    fill(row);
}

std::optional<QVHCNomiroFolderEntity> QVHCNomiroFolderEntity::fromJsonString(const QString& json) {
    QVHCNomiroFolderEntity record;
    if (!record.decode(json)) return std::nullopt;
    return record;
}

// The connection belongs to the process and not to this object, so destroying one reader releases
// it for the others too.
QVHCNomiroDB::~QVHCNomiroDB() {
    SqliteDB::release();
}

void QVHCNomiroDB::open(const QString& dbpath) {
    SqliteDB::open(dbpath);
}

// Counts rows of the join, not distinct cards: a card with two memberships adds 2, a card with
// none adds 0. Without isTrash there is no condition, so deleted cards are counted as well.
int QVHCNomiroDB::getTotalCardCount(bool isTrash) {
    QString sql = QStringLiteral("select count(*)") + QLatin1String(kJoin);
    if (isTrash) sql += QStringLiteral(" where C.ZDELETEDFLAG = 1");
    auto result = SqliteDB::shared()->execute(sql);
    // A count over no rows is still one row holding 0, so -1 means that the query gave no row at
    // all and is distinct from an empty database.
    if (!result) return -1;
    const int count = result->fieldValue(0).toInt();
    std::printf("Card DB count: %d\n", count);
    std::fflush(stdout);
    result->finalize();
    return count;
}

std::unique_ptr<SqliteResult> QVHCNomiroDB::getFolders(const std::optional<QString>& parent) {
    const auto db = SqliteDB::shared();
    const QString order = QStringLiteral(" order by ZFOLDER_TYPE");
    // An absent and an empty parent both mean the top level, which has its own condition below and
    // no value to bind.
    if (parent && !parent->isEmpty()) {
        sqlite3_stmt* stmt = db->prepareStatement(QLatin1String(kFolderColumns) +
                                                  QStringLiteral(" where ZFOLDER_PARENT = ?") + order);
        SqliteDB::bindText(stmt, 1, *parent);
        return db->executeStatement(stmt);
    }
    return db->execute(QLatin1String(kFolderColumns) +
                       QStringLiteral(" where ZFOLDER_PARENT = '' or ZFOLDER_PARENT is null") + order);
}

// The trash flag wins over the folder: with isTrash set, dbfolderId is ignored and deleted cards
// of every folder come back. Otherwise an absent id selects memberships whose folder is NULL, and
// a given id is bound and compared. A null pointer means that no row matched.
std::unique_ptr<SqliteResult> QVHCNomiroDB::getCardData(const std::optional<QString>& dbfolderId,
                                                        bool isTrash) {
    const auto db = SqliteDB::shared();
    const QString select = QStringLiteral("select ") + QLatin1String(kCardColumns) + QLatin1String(kJoin);
    const QString order = QStringLiteral(" order by C.ZCARDID");
    if (isTrash) return db->execute(select + QStringLiteral(" where C.ZDELETEDFLAG = 1") + order);
    if (!dbfolderId)
        return db->execute(select + QStringLiteral(" where C.ZDELETEDFLAG = 0 and B.ZFOLDER_ID is null") +
                           order);
    sqlite3_stmt* stmt = db->prepareStatement(
        select + QStringLiteral(" where C.ZDELETEDFLAG = 0 and B.ZFOLDER_ID = ?") + order);
    // bindText() would bind a null QString as NULL, and a comparison with = NULL matches no row,
    // so a non-null text is bound instead.
    SqliteDB::bindText(stmt, 1, dbfolderId->isNull() ? QStringLiteral("") : *dbfolderId);
    return db->executeStatement(stmt);
}

} // namespace qv::convert
