#pragma once
// Options: the choice lists of receipts and business cards (card numbers, card types, categories,
// currency signs, payment methods, vendors, tax categories, tax types, regions), their kinds, the
// key vocabulary of their dictionary form and the change vocabulary of option edits.

#include "QVDBManager/Entities.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace qv::db {

enum class OptionKind {
    cardNumber,
    cardType,
    category,
    currencySign,
    paymentMethod,
    vendor,
    indexVendors,
    taxCategory,
    taxType,
    region,
    company,
    fullName,
    title,
    history,
    docType,
    label,
    importHistory,
};
QVDB_EXPORT QString rawValue(OptionKind k);
// The case name in code ("indexVendors"), used in messages.
QVDB_EXPORT QString caseName(OptionKind k);
QVDB_EXPORT std::optional<OptionKind> optionKindFromRawValue(const QString& text);
// The stored entity of a kind; none for the lists derived from contents.
QVDB_EXPORT std::optional<QVEntityName> entityName(OptionKind k);
// The nine kinds that have a stored option entity (labels excluded).
QVDB_EXPORT bool isOptionEntityKind(OptionKind k);
QVDB_EXPORT std::optional<OptionKind> optionKindForEntity(QVEntityName e);

// The keys of an option dictionary.
class QVDB_EXPORT QVOptionsKey {
public:
    explicit QVOptionsKey(QString raw) : raw_(std::move(raw)) {}
    const QString& rawValue() const { return raw_; }
    bool operator==(const QVOptionsKey& o) const { return raw_ == o.raw_; }

    static const QString code, parent, value, pronunciation, sequence, isHidden, isPreset, referenceCount,
        invoicereferenceCount, referenceCountInTrash, children, changeFlag, optionID, parentID, createDate,
        modifiedDate, receipts;
    static std::vector<QVOptionsKey> allKeys();

    // The arguments of an option dictionary; "code" and "value" are always written, every other
    // entry only when present.
    struct Fields {
        QVariant code;
        QString value;
        std::optional<QVariant> parentCode = std::nullopt; // written under "parent"
        std::optional<QString> pronunciation = std::nullopt;
        std::optional<qint64> sequence = std::nullopt;
        std::optional<bool> isHidden = std::nullopt;
        std::optional<bool> isPreset = std::nullopt;
        std::optional<qint64> referenceCount = std::nullopt;
        std::optional<qint64> invoicereferenceCount = std::nullopt;
        std::optional<qint64> referenceCountInTrash = std::nullopt;
        std::optional<QVariantList> children = std::nullopt;
        std::optional<QVariant> optionID = std::nullopt;
        std::optional<QVariant> parentID = std::nullopt;
        std::optional<QDateTime> createDate = std::nullopt;
        std::optional<QDateTime> modifiedDate = std::nullopt;
    };
    static QVariantMap asDictionary(const Fields& fields);
    static QVariantMap asDictionaryForDoctype(const Fields& fields) { return asDictionary(fields); }

    // Fills the empty "value" of records that carry an "optionID" with the name the resource table
    // of a localisation gives for it (the region table, usually).
    static QVariantList updateValues(const QVariantList& records, const QString& resourceName,
                                     const QString& localizationName);

private:
    QString raw_;
};

enum class ChangeFlag : int { insert = 1, update = 2, delete_ = 3 };
QVDB_EXPORT std::optional<ChangeFlag> changeFlagFromRawValue(qint64 raw);
// The flag of a record entry: an integer 1 to 3 (not a boolean, not a text).
QVDB_EXPORT std::optional<ChangeFlag> changeFlagFromVariant(const QVariant& v);

enum class ChangesDataKindKey { diff, all };
QVDB_EXPORT QString rawValue(ChangesDataKindKey k); // "Differences", "All"
QVDB_EXPORT std::optional<ChangesDataKindKey> changesDataKindKeyFromRawValue(const QString& text);

QVDB_EXPORT extern const QString IsUsingOptionNameKey;

// The common interface of the nine option classes over a stored object.
class QVDB_EXPORT OptionEntity {
public:
    // None when the object is no option.
    static std::optional<OptionEntity> from(const ObjectPtr& object);
    static bool isOption(const ManagedObject& object);

    const ObjectPtr& object() const { return object_; }
    bool isRegion() const;
    bool isCategory() const;

    qint64 code() const;
    void setCode(qint64 code); // ignored by regions
    qint64 parentCode() const;
    void setParentCode(qint64 code); // categories only
    QVariant value() const;          // text or null
    void setValue(const QVariant& value);
    bool isHidden() const;
    void setIsHidden(bool hidden);
    bool isPreset() const;
    void setIsPreset(bool preset);
    qint64 sequence() const;
    void setSequence(qint64 sequence);
    // Coded classes: the decimal text of the code; regions: the stored identifier.
    std::optional<QString> optionID() const;
    // Coded classes: a signed decimal text becomes the code, anything else changes nothing.
    void setOptionID(const std::optional<QString>& text);

private:
    explicit OptionEntity(ObjectPtr o) : object_(std::move(o)) {}
    ObjectPtr object_;
};

// Strict signed 64-bit decimal: optional sign, digits only, in range.
QVDB_EXPORT std::optional<qint64> parseSignedDecimal(const QString& text);
// Spaces and tabs removed at both ends.
QVDB_EXPORT QString trimBlanks(const QString& text);

} // namespace qv::db
