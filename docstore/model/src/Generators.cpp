/*
 * Hands out numbers in two ways. IndexGenerator returns one more than the largest value of an
 * attribute, asking the context once per scope and counting in memory afterwards.
 * QVNumKeyGenerator returns the lowest free number instead and accepts numbers back for reuse. A
 * table ties each generator kind to its text and to the attribute it numbers.
 */
#include "QVDBManager/Generators.h"

#include "QVDBManager/CoreDataError.h"
#include "QVDBManager/TransactionContext.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <set>

namespace qv::db {

namespace {
struct KindRow {
    GeneratorKind kind;
    const char* raw;
    QVEntityName entity;
    const char* attribute;
};
// The three lookups below all search this table. A kind without a row gets null text from rawValue
// and a key with an empty attribute name from attributeKey.
const KindRow kKinds[] = {
    {GeneratorKind::categorySequence, "categorySequence", QVEntityName::category, "sequence"},
    {GeneratorKind::categoryID, "categoryID", QVEntityName::category, "code"},
    {GeneratorKind::cardNumberID, "cardNumberID", QVEntityName::cardNumber, "code"},
    {GeneratorKind::cardTypeID, "cardTypeID", QVEntityName::cardType, "code"},
    {GeneratorKind::currencySignID, "currencySignID", QVEntityName::currencySign, "code"},
    {GeneratorKind::paymentMethodID, "paymentMethodID", QVEntityName::paymentMethod, "code"},
    {GeneratorKind::vendorID, "vendorID", QVEntityName::vendor, "code"},
    {GeneratorKind::taxCategoryID, "taxCategoryID", QVEntityName::taxCategory, "code"},
    {GeneratorKind::taxTypeID, "taxTypeID", QVEntityName::taxType, "code"},
};
} // namespace

QString rawValue(GeneratorKind k) {
    for (const auto& r : kKinds)
        if (r.kind == k) return QString::fromLatin1(r.raw);
    return {};
}

std::optional<GeneratorKind> generatorKindFromRawValue(const QString& text) {
    for (const auto& r : kKinds)
        if (text == QLatin1String(r.raw)) return r.kind;
    return std::nullopt;
}

QVItemAttributeKey attributeKey(GeneratorKind k) {
    for (const auto& r : kKinds)
        if (r.kind == k) return QVItemAttributeKey(r.entity, QString::fromLatin1(r.attribute));
    return QVItemAttributeKey(QVEntityName::category, QString());
}

// Scopes count separately, and a missing scope shares its counter with an empty one. If the
// largest value found is 7, successive calls return 8, 9 and 10, the later ones from memo_ alone.
qint64 IndexGenerator::generate(const std::optional<QString>& scope) {
    const QString k = scope.value_or(QString());
    qint64 previous;
    if (auto it = memo_.find(k); it != memo_.end()) {
        previous = it.value();
    } else {
        PredicatePtr filter;
        if (!k.isEmpty())
            if (auto parent = context_->fetchExistingObject(k))
                filter = Predicate::equal("parent", QVariant::fromValue(parent));
        try {
            previous = context_->fetchMaxValue(attributeKey_, filter);
        } catch (...) {
            previous = 0;
        }
    }
    // Tested before the addition, because adding 1 to the largest qint64 is undefined behaviour.
    if (previous == std::numeric_limits<qint64>::max())
        throw QVDB_ERROR(ErrorKind::makeGenerateID(attributeKey_), "generate(for:)");
    memo_[k] = previous + 1;
    return previous + 1;
}

// Called with nothing, the returned function takes the lowest free number; called with a number,
// it gives that number back. Starting from 1, 2 and 4 in use, it yields 3 and then 5; once 2 is
// given back, the next call yields 2.
QVNumKeyGenerator::Generator QVNumKeyGenerator::generator(const std::vector<quint64>& usedNums) {
    // Only the numbers in use are kept, so a very large stored number costs nothing extra.
    struct State {
        std::set<quint64> used;
        quint64 lowest = 1; // every number below this one is in use
    };
    // Shared ownership keeps the state alive after this method returns and lets copies of the
    // function draw from one set.
    auto state = std::make_shared<State>();
    state->used.insert(usedNums.begin(), usedNums.end());
    // Numbering starts at 1. If 0 stayed in the set, giving it back would pull lowest down to 0
    // and the next call would hand it out.
    state->used.erase(0);
    return [state](std::optional<quint64> n) -> std::optional<quint64> {
        if (!n) {
            quint64 candidate = state->lowest;
            for (auto it = state->used.lower_bound(candidate); it != state->used.end() && *it == candidate;
                 ++it) {
                // Without this stop the increment would wrap round to 0.
                if (candidate == std::numeric_limits<quint64>::max()) return std::nullopt; // all taken
                ++candidate;
            }
            state->used.insert(candidate);
            state->lowest = candidate;
            return candidate;
        }
        // Only a number in use can be given back; the highest one handed out included.
        if (state->used.erase(*n) == 0) return std::nullopt;
        state->lowest = std::min(state->lowest, *n);
        return *n;
    };
}

} // namespace qv::db
