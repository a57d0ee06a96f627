#pragma once

// The reading side of the receipt conversion: the queries over the earlier receipt product's
// database, and the receipt, image and inbox records filled from their rows, with the JSON form in
// which a receipt and its images travel to the registration engine. Only reads; an inbox name
// reaches SQLite as a bound parameter.

#include "convert/engine/SourceRecord.h"
#include "convert/engine/SqliteDB.h"

#include <memory>
#include <optional>

namespace qv::convert {

// One receipt with the values of the master rows it refers to: 37 optional fields.
class QVHCReceiptEntity : public SourceRecord {
public:
    enum class CodingKeys : int {
        ReceiptID,
        InboxID,
        InTrashBox,
        Inbox_Name,
        Unchecked,
        Vendor,
        Vendor_Name,
        TaxType,
        Category,
        Category_Name,
        Subcategory,
        Subcategory_Name,
        TaxCategory,
        ReceiptDate,
        CreatedDate,
        ModifiedDate,
        Tax,
        Amount,
        PaymentMethod,
        PaymentMethod_Value,
        CardType,
        CardType_Value,
        CardNumber,
        CardNumber_Value,
        Tags,
        Comments,
        CurrencySign,
        CurrencySign_Value,
        OCRPageNumber,
        VendorRect,
        ReceiptDateRect,
        TaxRect,
        AmountRect,
        PaymentMethodRect,
        CardTypeRect,
        CardNumberRect,
        CurrencySignRect
    };
    static constexpr int kFieldCount = 37;
    static std::span<const FieldSpec> fields();

    explicit QVHCReceiptEntity(const SqliteResult* row = nullptr);
    static std::optional<QVHCReceiptEntity> fromJsonString(const QString& json);

    QVariant value(CodingKeys key) const { return SourceRecord::value(int(key)); }
    std::optional<qint32> integer(CodingKeys key) const { return SourceRecord::integer(int(key)); }
    std::optional<QString> text(CodingKeys key) const { return SourceRecord::text(int(key)); }
};

// One image row of a receipt; SkewAngle is read as a double (an integer becomes one).
class QVHCReceiptImageEntity : public SourceRecord {
public:
    enum class CodingKeys : int {
        ImageID,
        ReceiptID,
        DeleteTarget,
        PageNumber,
        RotateType,
        SkewAngle,
        ImageFile
    };
    static constexpr int kFieldCount = 7;
    static std::span<const FieldSpec> fields();

    explicit QVHCReceiptImageEntity(const SqliteResult* row = nullptr);
    static std::optional<QVHCReceiptImageEntity> fromJsonString(const QString& json);

    QVariant value(CodingKeys key) const { return SourceRecord::value(int(key)); }
    std::optional<qint32> integer(CodingKeys key) const { return SourceRecord::integer(int(key)); }
    std::optional<double> real(CodingKeys key) const { return SourceRecord::real(int(key)); }
    std::optional<QString> text(CodingKeys key) const { return SourceRecord::text(int(key)); }
};

// One inbox (the earlier product's folders).
class QVHCReceiptFolderEntity : public SourceRecord {
public:
    enum class CodingKeys : int { InboxID, Name, InTrashBox, IsPreset, Sequence };
    static constexpr int kFieldCount = 5;
    static std::span<const FieldSpec> fields();

    explicit QVHCReceiptFolderEntity(const SqliteResult* row = nullptr);

    QVariant value(CodingKeys key) const { return SourceRecord::value(int(key)); }
    std::optional<qint32> integer(CodingKeys key) const { return SourceRecord::integer(int(key)); }
    std::optional<QString> text(CodingKeys key) const { return SourceRecord::text(int(key)); }
};

class QVHCReceiptDB {
public:
    QVHCReceiptDB() = default;
    // Releases the shared connection.
    ~QVHCReceiptDB();
    QVHCReceiptDB(const QVHCReceiptDB&) = delete;
    QVHCReceiptDB& operator=(const QVHCReceiptDB&) = delete;

    // Opens the shared connection on receipt.qvrd. Throws CannotOpenDB.
    void open(const QString& dbpath);
    // Every receipt, or with `isTrash` those in the trash box; -1 when the query gives no row.
    // Throws PrepareFailed.
    int getTotalCount(bool isTrash);
    // The receipts outside the trash box whose inbox bears the name (NULL for no name), or with
    // `isTrash` those in it, by ReceiptID; a receipt whose inbox or any master row is missing is
    // never returned. Nothing when none matches. Throws PrepareFailed.
    std::unique_ptr<SqliteResult> getReceiptData(const std::optional<QString>& dbInboxName, bool isTrash);
    // The receipt's image rows, marked ones included; nothing when it has none. Throws PrepareFailed.
    std::unique_ptr<SqliteResult> getImages(qint32 receiptID);
    // The query of the inboxes outside the trash box, by InboxID, which the conversion runs itself.
    static QString inboxQuery();
};

} // namespace qv::convert
