/*
 * Reads receipts, their images and their inbox folders from a source database and turns rows into
 * records with fixed keys. The reader returns cursors for receipts and images, while for inboxes
 * it supplies only the statement text. An entity constructed on a cursor takes column i for entry
 * i of its field table, so each select has to list its columns in table order. Queries go through
 * the connection shared by the process, which has to be open first and outlive the cursors.
 */
#include "convert/engine/QVHCReceiptDB.h"

#include <cstdio>

namespace qv::convert {

namespace {

// Entry i receives column i of kReceiptSelect, so both must change together. Each lookup id is
// followed by its looked-up text, as with Vendor at 5 and Vendor_Name at 6. Tax and Amount are of
// kind Text: a value stored as a number in those columns leaves the field absent.
constexpr FieldSpec kReceiptFields[] = {
    {"ReceiptID", FieldKind::Int32},
    {"InboxID", FieldKind::Int32},
    {"InTrashBox", FieldKind::Int32},
    {"Inbox_Name", FieldKind::Text},
    {"Unchecked", FieldKind::Int32},
    {"Vendor", FieldKind::Int32},
    {"Vendor_Name", FieldKind::Text},
    {"TaxType", FieldKind::Int32},
    {"Category", FieldKind::Int32},
    {"Category_Name", FieldKind::Text},
    {"Subcategory", FieldKind::Int32},
    {"Subcategory_Name", FieldKind::Text},
    {"TaxCategory", FieldKind::Int32},
    {"ReceiptDate", FieldKind::Text},
    {"CreatedDate", FieldKind::Text},
    {"ModifiedDate", FieldKind::Text},
    {"Tax", FieldKind::Text},
    {"Amount", FieldKind::Text},
    {"PaymentMethod", FieldKind::Int32},
    {"PaymentMethod_Value", FieldKind::Text},
    {"CardType", FieldKind::Int32},
    {"CardType_Value", FieldKind::Text},
    {"CardNumber", FieldKind::Int32},
    {"CardNumber_Value", FieldKind::Text},
    {"Tags", FieldKind::Text},
    {"Comments", FieldKind::Text},
    {"CurrencySign", FieldKind::Int32},
    {"CurrencySign_Value", FieldKind::Text},
    {"OCRPageNumber", FieldKind::Int32},
    {"VendorRect", FieldKind::Text},
    {"ReceiptDateRect", FieldKind::Text},
    {"TaxRect", FieldKind::Text},
    {"AmountRect", FieldKind::Text},
    {"PaymentMethodRect", FieldKind::Text},
    {"CardTypeRect", FieldKind::Text},
    {"CardNumberRect", FieldKind::Text},
    {"CurrencySignRect", FieldKind::Text},
};
// Guards the number of entries against the entity's constant; a swapped pair, or a column missing
// from the select, still builds.
static_assert(std::size(kReceiptFields) == QVHCReceiptEntity::kFieldCount);

// SkewAngle is the one Double here, so a stored integer 0 is kept as 0.0; as Int32, a stored real
// would be dropped.
constexpr FieldSpec kImageFields[] = {
    {"ImageID", FieldKind::Int32},    {"ReceiptID", FieldKind::Int32},  {"DeleteTarget", FieldKind::Int32},
    {"PageNumber", FieldKind::Int32}, {"RotateType", FieldKind::Int32}, {"SkewAngle", FieldKind::Double},
    {"ImageFile", FieldKind::Text},
};
static_assert(std::size(kImageFields) == QVHCReceiptImageEntity::kFieldCount);

// Matches the column order of inboxQuery(). The other reader has a table of the same name; the
// unnamed namespaces keep the two apart.
constexpr FieldSpec kFolderFields[] = {
    {"InboxID", FieldKind::Int32},  {"Name", FieldKind::Text},      {"InTrashBox", FieldKind::Int32},
    {"IsPreset", FieldKind::Int32}, {"Sequence", FieldKind::Int32},
};
static_assert(std::size(kFolderFields) == QVHCReceiptFolderEntity::kFieldCount);

// The aliases are not used for reading: Sub_Category_Name fills Subcategory_Name because both are
// at position 11. Category is joined twice, as Cat and SubCat, to look up two ids in one table.
// The joins are inner, so a receipt appears only when all eight lookups find a row. The text ends
// with a space, which is why the conditions added in getReceiptData() start directly with "where".
const char* const kReceiptSelect =
    "select Receipt.ReceiptID, Receipt.InboxID, Receipt.InTrashBox, Inbox.Name as Inbox_Name, "
    "Receipt.Unchecked, "
    "Receipt.Vendor, Vendor.Value as Vendor_Name, Receipt.TaxType, Receipt.Category, Cat.Value as "
    "Category_Name, "
    "Receipt.Subcategory, SubCat.Value as Sub_Category_Name, Receipt.TaxCategory, Receipt.ReceiptDate, "
    "Receipt.CreatedDate, Receipt.ModifiedDate, Receipt.Tax, Receipt.Amount, Receipt.PaymentMethod, "
    "PaymentMethod.Value as Paymentmethod_Value, Receipt.CardType, CardType.Value as Cardtype_Value, "
    "Receipt.CardNumber, CardNumber.Value as Cardnumber_Value, Receipt.Tags, Receipt.Comments, "
    "Receipt.CurrencySign, "
    "CurrencySign.Value as Currencysign_Value, Receipt.OCRPageNumber, Receipt.VendorRect, "
    "Receipt.ReceiptDateRect, "
    "Receipt.TaxRect, Receipt.AmountRect, Receipt.PaymentMethodRect, Receipt.CardTypeRect, "
    "Receipt.CardNumberRect, "
    "Receipt.CurrencySignRect from Receipt "
    "inner join Inbox on Receipt.InboxID = Inbox.InboxID "
    "inner join Vendor on Receipt.Vendor = Vendor.ID "
    "inner join Category as Cat on Receipt.Category = Cat.ID "
    "inner join Category as SubCat on Receipt.Subcategory = SubCat.ID "
    "inner join PaymentMethod on Receipt.PaymentMethod = PaymentMethod.ID "
    "inner join CardType on Receipt.CardType = CardType.ID "
    "inner join CardNumber on Receipt.CardNumber = CardNumber.ID "
    "inner join CurrencySign on Receipt.CurrencySign = CurrencySign.ID ";

} // namespace

std::span<const FieldSpec> QVHCReceiptEntity::fields() {
    return kReceiptFields;
}

// Needs a result of kReceiptSelect standing on the wanted row; the values are copied into the
// record, which does not keep the cursor.
QVHCReceiptEntity::QVHCReceiptEntity(const SqliteResult* row) : SourceRecord(kReceiptFields) {
    fill(row);
}

std::optional<QVHCReceiptEntity> QVHCReceiptEntity::fromJsonString(const QString& json) {
    QVHCReceiptEntity record;
    // decode() refuses text that is no JSON object and any known key of the wrong kind; keys
    // outside the table are ignored.
    if (!record.decode(json)) return std::nullopt;
    return record;
}

std::span<const FieldSpec> QVHCReceiptImageEntity::fields() {
    return kImageFields;
}

// Expects the column order of getImages().
QVHCReceiptImageEntity::QVHCReceiptImageEntity(const SqliteResult* row) : SourceRecord(kImageFields) {
    fill(row);
}

std::optional<QVHCReceiptImageEntity> QVHCReceiptImageEntity::fromJsonString(const QString& json) {
    QVHCReceiptImageEntity record;
    if (!record.decode(json)) return std::nullopt;
    return record;
}

std::span<const FieldSpec> QVHCReceiptFolderEntity::fields() {
    return kFolderFields;
}

// Expects a row of the statement from inboxQuery().
QVHCReceiptFolderEntity::QVHCReceiptFolderEntity(const SqliteResult* row) : SourceRecord(kFolderFields) {
    fill(row);
}

// Releases the process-wide connection, so a cursor taken from this reader has to be finalized
// before the reader goes.
QVHCReceiptDB::~QVHCReceiptDB() {
    SqliteDB::release();
}

// With a database already open the path has no effect; changing to another file takes a release
// first.
void QVHCReceiptDB::open(const QString& dbpath) {
    SqliteDB::open(dbpath);
}

// Counts the Receipt table alone, without the joins of getReceiptData(), so the number can be
// higher than the rows that method yields. Without isTrash, receipts in the trash are included.
int QVHCReceiptDB::getTotalCount(bool isTrash) {
    auto result = SqliteDB::shared()->execute(
        isTrash ? QStringLiteral("select count(*) from Receipt where InTrashBox = 1")
                : QStringLiteral("select count(*) from Receipt"));
    if (!result) return -1;
    const int count = result->fieldValue(0).toInt();
    std::printf("レシートDBカウント：%d\n", count);
    // Pushes the line out at once, since stdout is usually held back in a buffer when it goes to a
    // pipe or file.
    std::fflush(stdout);
    result->finalize();
    return count;
}

std::unique_ptr<SqliteResult> QVHCReceiptDB::getReceiptData(const std::optional<QString>& dbInboxName,
                                                            bool isTrash) {
    const auto db = SqliteDB::shared();
    const QString select = QLatin1String(kReceiptSelect);
    const QString order = QStringLiteral(" order by Receipt.ReceiptID");
    // The trash is listed across all inboxes; dbInboxName plays no part here.
    if (isTrash) return db->execute(select + QStringLiteral("where Receipt.InTrashBox = 1") + order);
    // Because Inbox is inner-joined, this finds receipts whose inbox row exists but has a NULL
    // name, not receipts without an inbox.
    if (!dbInboxName)
        return db->execute(select + QStringLiteral("where Receipt.InTrashBox = 0 and Inbox.Name is null") +
                           order);
    sqlite3_stmt* stmt = db->prepareStatement(
        select + QStringLiteral("where Receipt.InTrashBox = 0 and Inbox.Name = ?") + order);
    // A null QString would be bound as NULL and equal nothing, so it is swapped for a non-null
    // text before binding.
    SqliteDB::bindText(stmt, 1, dbInboxName->isNull() ? QStringLiteral("") : *dbInboxName);
    return db->executeStatement(stmt);
}

// The id is a qint32 and formats to digits with at most a minus sign, so it is written into the
// text instead of bound. There is no order by: a caller that needs page order has to sort by
// PageNumber.
std::unique_ptr<SqliteResult> QVHCReceiptDB::getImages(qint32 receiptID) {
    return SqliteDB::shared()->execute(
        QStringLiteral("select ImageID, ReceiptID, DeleteTarget, PageNumber, RotateType, "
                       "SkewAngle, ImageFile from Image where ReceiptID = %1")
            .arg(receiptID));
}

// Only the text is returned; whoever runs it gets the columns in kFolderFields order, sorted by
// InboxID and not by Sequence.
QString QVHCReceiptDB::inboxQuery() {
    return QStringLiteral("select InboxID, Name, InTrashBox, IsPreset, Sequence from Inbox where InTrashBox "
                          "= 0 order by InboxID");
}

} // namespace qv::convert
