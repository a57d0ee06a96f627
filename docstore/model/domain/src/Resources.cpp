/*
 * Supplies the built-in option and category rows, some of them per language, together with the
 * code sequences that give each option its position. Tables that vary by language are built on
 * first request and handed out by reference from then on. The default rows depend on the
 * application language, which is asked from a replaceable text provider at each call. Changing the
 * provider therefore changes which table is picked, not the tables already built.
 */
#include "QVDBManager/Resources.h"

#include <array>
#include <mutex>

namespace qv::db {

namespace {
#include "TaxNames.inc"

// The first index is the number of the LanguageType and the second is the category number minus
// one, so the included names must follow both orders.
static const char* const kCategoryNames[14][38] = {
#include "CategoryNames.inc"
};

// Numbers of the categories that head a group. They must stay ascending, because parentRow keeps
// the last one that is not above its argument.
constexpr std::array<int, 10> kTopLevel{1, 5, 10, 14, 18, 21, 24, 27, 31, 36};

std::mutex gLanguageMutex;
std::function<QString(const QString&)> gTextProvider;

// A head is its own parent: 10 gives 10, and 12 gives 10 as well, since the next head is 14. A
// number below 1 gives 0.
int parentRow(int n) {
    int parent = 0;
    for (int top : kTopLevel)
        if (top <= n) parent = top;
    return parent;
}

template <typename Row, typename Build> const std::vector<Row>& perLanguage(LanguageType l, Build build) {
    // Built on first use, kept afterwards.
    struct Tables {
        std::once_flag once[kLanguageCount];
        std::vector<Row> rows[kLanguageCount];
    };
    // Each Build type gets its own static tables. The callers pass separate lambdas, so tax types
    // and tax categories stay apart although both use OptionRow; one shared function pointer type
    // would make them share a single set.
    static Tables tables;
    const int i = int(l);
    // Concurrent first callers wait for one build per language. If the build throws, the flag
    // stays unset and the next call tries again.
    std::call_once(tables.once[i], [&] { tables.rows[i] = build(i); });
    return tables.rows[i];
}

// Preset option rows of the given codes with their names in one language.
std::vector<OptionRow> presetRows(const qint64 (&codes)[3], const char* const (&names)[3]) {
    std::vector<OptionRow> rows;
    // Codes and names are paired by position, so the order of the codes at each call must match
    // the name table.
    for (int i = 0; i < 3; ++i)
        rows.push_back({codes[i], QString::fromUtf8(names[i]), true, 0});
    return rows;
}

// The row of `code` in the application language's table, else the first English row.
OptionRow rowWithCode(const std::vector<OptionRow>& (*table)(LanguageType), qint64 code) {
    for (const auto& r : table(AppLanguage::appLanguageType()))
        if (r.code == code) return r;
    return table(LanguageType::english).front();
}
} // namespace

QString rawValue(LanguageType l) {
    // The order must follow the numbering of LanguageType, since the value is used directly as the
    // index; languageTypeFromRawValue relies on the same list for the way back.
    static const char* const names[kLanguageCount] = {
        "english", "french", "german", "italian",  "portuguese", "spanish", "russian",
        "zh_CN",   "zh_TW",  "korean", "japanese", "dutch",      "polish",  "arabic"};
    return QString::fromLatin1(names[int(l)]);
}

std::optional<LanguageType> languageTypeFromRawValue(const QString& text) {
    // The match is exact and case-sensitive: "french" is found, "French" gives nullopt.
    for (int i = 0; i < kLanguageCount; ++i)
        if (rawValue(LanguageType(i)) == text) return LanguageType(i);
    return std::nullopt;
}

void AppLanguage::setLocalizedTextProvider(std::function<QString(const QString&)> provider) {
    std::lock_guard lock(gLanguageMutex);
    gTextProvider = std::move(provider);
}

LanguageType AppLanguage::appLanguageType() {
    const QString key = QStringLiteral("IDS_AppLanguage");
    // Without a provider the text stays the key itself, which names no language, so the result is
    // English.
    QString text = key;
    {
        std::lock_guard lock(gLanguageMutex);
        // The provider runs while the mutex is held, so it must not call back into appLanguageType
        // or setLocalizedTextProvider.
        if (gTextProvider) text = gTextProvider(key);
    }
    return languageTypeFromRawValue(text).value_or(LanguageType::english);
}

const std::vector<CategoryRow>& CategoryResource::categories(LanguageType language) {
    return perLanguage<CategoryRow>(language, [](int L) {
        std::vector<CategoryRow> rows;
        for (int n = 1; n <= 38; ++n) {
            const int p = parentRow(n);
            const bool top = p == n;
            // Ids are spaced by 1000 per language so that the 38 categories never collide. For L =
            // 2 and n = 12 the id is 2012 and the parent 2010, while a head has parent 0.
            rows.push_back({1000LL * L + n, n, top ? 0 : 1000LL * L + p,
                            QString::fromUtf8(kCategoryNames[L][n - 1]), L});
        }
        return rows;
    });
}

const std::vector<OptionRow>& TaxTypeResource::taxTypes(LanguageType language) {
    return perLanguage<OptionRow>(language, [](int L) { return presetRows({1, 2, 99}, kTaxTypeNames[L]); });
}
const std::vector<qint64>& TaxTypeResource::sequence() {
    static const std::vector<qint64> s{0, 1, 2, 99};
    return s;
}
OptionRow TaxTypeResource::defaultTaxType() {
    return rowWithCode(&TaxTypeResource::taxTypes, 1);
}

const std::vector<OptionRow>& TaxCategoryResource::taxCategories(LanguageType language) {
    return perLanguage<OptionRow>(language, [](int L) {
        // Here 99 comes first, unlike in the tax types, and the name table has to list its texts
        // in that order.
        return presetRows({99, 1, 2}, kTaxCategoryNames[L]);
    });
}
const std::vector<qint64>& TaxCategoryResource::sequence() {
    static const std::vector<qint64> s{0, 99, 1, 2};
    return s;
}
OptionRow TaxCategoryResource::defaultTaxCategory() {
    return rowWithCode(&TaxCategoryResource::taxCategories, 99);
}

const std::vector<OptionRow>& PaymentMethodResource::paymentMethods(LanguageType language) {
    return perLanguage<OptionRow>(language, [](int L) {
        // The first two names are the same in each language; only the third is looked up by
        // language.
        return std::vector<OptionRow>{{1, "CARD", true, 0},
                                      {2, "CASH", true, 0},
                                      {3, QString::fromUtf8(kOtherPaymentNames[L]), true, 0}};
    });
}
const std::vector<qint64>& PaymentMethodResource::sequence() {
    static const std::vector<qint64> s{0, 1, 2, 3};
    return s;
}

qint64 sequenceOf(qint64 code, const std::vector<qint64>& sequence) {
    // The index in the list is the position: 99 gives 3 in the tax type sequence and 1 in the tax
    // category sequence. An unlisted code gives 0, the same as the first entry.
    for (size_t i = 0; i < sequence.size(); ++i)
        if (sequence[i] == code) return qint64(i);
    return 0;
}

// Each use defines one PresetData function with its own static list, holding a single row of code
// 0 without text.
#define QVDB_EMPTY_ROW_TABLE(name)                                                                           \
    const std::vector<OptionRow>& PresetData::name() {                                                       \
        static const std::vector<OptionRow> rows{{0, QString(), true, 0}};                                   \
        return rows;                                                                                         \
    }
QVDB_EMPTY_ROW_TABLE(vendor)
QVDB_EMPTY_ROW_TABLE(paymentMethod)
QVDB_EMPTY_ROW_TABLE(cardType)
QVDB_EMPTY_ROW_TABLE(cardNumber)
QVDB_EMPTY_ROW_TABLE(taxCategory)
QVDB_EMPTY_ROW_TABLE(taxType)
#undef QVDB_EMPTY_ROW_TABLE

const std::vector<qint64>& PresetData::defaultSequenceOfPaymentMethod() {
    static const std::vector<qint64> s{0, 1, 2};
    return s;
}

const std::vector<OptionRow>& PresetData::currencySign() {
    static const std::vector<OptionRow> rows = [] {
        const char* const signs[] = {"",    "USD", "GBP", "EUR", "RUB", "CAD", "MXN",
                                     "AUD", "SGD", "CNY", "TWD", "KRW", "JPY", "BRL"};
        std::vector<OptionRow> r;
        // The code is the position in the array, from 0 for no sign and 1 for USD to 13 for BRL.
        // Inserting a sign in the middle would renumber those after it, and the bound must match
        // the array length.
        for (int i = 0; i < 14; ++i)
            r.push_back({i, QString::fromLatin1(signs[i]), true, 0});
        return r;
    }();
    return rows;
}

const std::vector<CategoryRow>& PresetData::category() {
    static const std::vector<CategoryRow> rows{{0, 0, 0, QString(), 0}};
    return rows;
}

} // namespace qv::db
