#pragma once
// Number generators: the per-transaction index generators of option codes and category sequences,
// and the free-number generator that numbers the parts of a search request.

#include "QVDBManager/AttributeKey.h"

#include <QHash>

#include <functional>
#include <optional>
#include <vector>

namespace qv::db {

class TransactionContext;

enum class GeneratorKind {
    categorySequence,
    categoryID,
    cardNumberID,
    cardTypeID,
    currencySignID,
    paymentMethodID,
    vendorID,
    taxCategoryID,
    taxTypeID,
};
QVDB_EXPORT QString rawValue(GeneratorKind k);
QVDB_EXPORT std::optional<GeneratorKind> generatorKindFromRawValue(const QString& text);
// The entity and attribute a kind numbers.
QVDB_EXPORT QVItemAttributeKey attributeKey(GeneratorKind k);

class QVDB_EXPORT QVGenerator {
public:
    virtual ~QVGenerator() = default;
    virtual qint64 generate(const std::optional<QString>& scope) = 0;
};

// Next number of one integer attribute within one transaction: the first request of a scope takes
// the stored maximum (under the parent the scope's id text names, or over the whole entity) plus
// one; later requests count on. Fails with generateID when the next number would not fit.
class QVDB_EXPORT IndexGenerator : public QVGenerator {
public:
    IndexGenerator(QVItemAttributeKey key, TransactionContext& context)
        : attributeKey_(std::move(key)), context_(&context) {}
    qint64 generate(const std::optional<QString>& scope) override;
    const QVItemAttributeKey& attributeKey() const { return attributeKey_; }

private:
    QHash<QString, qint64> memo_;
    QVItemAttributeKey attributeKey_;
    TransactionContext* context_;
};

// Hands out the smallest free positive number; a number in use that is given back (the highest
// one included) becomes free again.
class QVDB_EXPORT QVNumKeyGenerator {
public:
    using Generator = std::function<std::optional<quint64>(std::optional<quint64>)>;
    static Generator generator(const std::vector<quint64>& usedNums);
};

} // namespace qv::db
