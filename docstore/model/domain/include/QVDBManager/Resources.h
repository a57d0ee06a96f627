#pragma once
// The built-in option tables: languages, receipt categories, tax types, tax categories, payment
// methods, and the fixed preset rows every new store starts with.

#include "QVDBManager/Export.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace qv::db {

enum class LanguageType {
    english,
    french,
    german,
    italian,
    portuguese,
    spanish,
    russian,
    zh_CN,
    zh_TW,
    korean,
    japanese,
    dutch,
    polish,
    arabic,
};
inline constexpr int kLanguageCount = 14;
QVDB_EXPORT QString rawValue(LanguageType l);
QVDB_EXPORT std::optional<LanguageType> languageTypeFromRawValue(const QString& text);

struct QVDB_EXPORT AppLanguage {
    // The running program's localised "IDS_AppLanguage" text read as a language; english when it
    // names none.
    static LanguageType appLanguageType();
    // Where the localised text comes from (a program sets its string table's lookup; without one the
    // key has no entry and reads as itself).
    static void setLocalizedTextProvider(std::function<QString(const QString& key)> provider);
};

struct QVDB_EXPORT CategoryRow {
    qint64 code;
    qint64 sequence;
    qint64 parentCode;
    QString value;
    qint64 language;
};
struct QVDB_EXPORT OptionRow {
    qint64 code;
    QString value;
    bool isPreset;
    qint64 refCount;
};

struct QVDB_EXPORT CategoryResource {
    static const std::vector<CategoryRow>& categories(LanguageType language);
};
struct QVDB_EXPORT TaxTypeResource {
    static const std::vector<OptionRow>& taxTypes(LanguageType language);
    static const std::vector<qint64>& sequence(); // 0, 1, 2, 99
    static OptionRow defaultTaxType();            // code 1 in the application language
};
struct QVDB_EXPORT TaxCategoryResource {
    static const std::vector<OptionRow>& taxCategories(LanguageType language);
    static const std::vector<qint64>& sequence(); // 0, 99, 1, 2
    static OptionRow defaultTaxCategory();        // code 99 in the application language
};
struct QVDB_EXPORT PaymentMethodResource {
    static const std::vector<OptionRow>& paymentMethods(LanguageType language);
    static const std::vector<qint64>& sequence(); // 0, 1, 2, 3
};

// The position of a code in a sequence list, 0 when it is not there.
QVDB_EXPORT qint64 sequenceOf(qint64 code, const std::vector<qint64>& sequence);

// The fixed rows of a new store.
struct QVDB_EXPORT PresetData {
    static const std::vector<OptionRow>& vendor();
    static const std::vector<OptionRow>& paymentMethod();
    static const std::vector<qint64>& defaultSequenceOfPaymentMethod();
    static const std::vector<OptionRow>& cardType();
    static const std::vector<OptionRow>& cardNumber();
    static const std::vector<OptionRow>& currencySign();
    static const std::vector<OptionRow>& taxCategory();
    static const std::vector<OptionRow>& taxType();
    static const std::vector<CategoryRow>& category();

    static const OptionRow& defaultVendor() { return vendor().front(); }
    static const OptionRow& defaultPaymentMethod() { return paymentMethod().front(); }
    static const OptionRow& defaultCardType() { return cardType().front(); }
    static const OptionRow& defaultCardNumber() { return cardNumber().front(); }
    static const OptionRow& defaultCurrencySign() { return currencySign().front(); }
    static const CategoryRow& defaultCategory() { return category().front(); }
};

} // namespace qv::db
