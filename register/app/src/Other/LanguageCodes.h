#pragma once

// The engine's numbering schemes for languages and countries and the conversions between them:
// the OCR language code of settings and stored results, the AI code (the store's OCRLanguage raw
// value), the receipt OCR code (1000 to 1016), the receipt country id and the business-card locale
// identifiers; and the receipt currency with its title formatter.

#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

namespace qv::reg {

inline constexpr int64_t kOCRCodeNone = 99;
inline constexpr int64_t kOCRCodeLocalLanguage = 9999;
inline constexpr int64_t kReceiptOCRCodeDefault = 1000;

// Absent → 99; otherwise the decimal number the text holds (leading "+" or "-" accepted), 99 when
// it holds none.
int64_t convertLangStringToInt(const std::optional<QString>& langString);
// A preferred-language identifier ("ja", "zh-Hant-TW", "pt_BR") → OCR code; unknown → 10.
int64_t convertLocalLangStringToInt(const QString& langString);
int64_t convertOCRCodeToAILangCode(int64_t ocrCode);
int64_t convertAICodeToOcrLangCode(int64_t aiLangCode);
int64_t convertReceiptOCRCodeToAILangCode(int64_t ocrCode);
// English and French pick their receipt code by the region ("AU", "CA" ...; empty for none).
int64_t convertAICodeToReceiptOCRLangCode(int64_t aiLangCode, const QString& regionCode);
int64_t convertAICodeToReceiptOCRLangCode(int64_t aiLangCode); // the current locale's region
int64_t getReceiptCountryId(int64_t ocrLanguage);
// "0x0409" ... → position in the address parser's country list; unknown → 0.
int convertCountryIdToCountryCode(const QString& countryId);

// The locale a receipt recognised in the receipt OCR language writes its amounts in; English of
// the United States for the default and unknown codes.
QLocale receiptLocale(int64_t receiptOcrCode);
// The leading number of an amount text as the locale writes it: its group separators between a
// digit and three digits (and a full-width comma there) are skipped, its decimal separator starts
// the fraction; 0 when the text has no number.
double amountFromText(const QString& text, const QLocale& locale);

// Recognition languages a request may name: 1 to 4, 10 to 17, 99, 100, 200 to 202, 300 to 310
// but 303, and 9999; receipt recognition languages: 1000 to 1016 and 9999.
bool isOCRLanguage(int64_t value);
bool isReceiptOCRLanguage(int64_t value);

// The user's first preferred language, "" when none.
QString firstPreferredLanguage();
int64_t getAILangCodeFromLocalLanguage();

bool isOSJPOrKorean(const QString& currency, const QString& preferredLanguage);
bool isOSJPOrKorean(const QString& currency); // the user's first preferred language

// The home settings' receipt currency; absent when the settings or "Default Currency" are missing.
std::optional<QString> getCurrencyFromSetting();

// Amounts in generated receipt titles: no currency symbol, no grouping, "-" before negatives, no
// decimals for yen and won on a Japanese or Korean system, two otherwise.
class CurrencyTitleFormatter {
public:
    CurrencyTitleFormatter(int decimals, QLocale locale) : decimals_(decimals), locale_(std::move(locale)) {}
    QString format(double amount) const;
    int decimals() const { return decimals_; }

private:
    int decimals_;
    QLocale locale_;
};
CurrencyTitleFormatter getCurrencyFormatterForTitle(const QString& currency);
CurrencyTitleFormatter getCurrencyFormatterForTitle(const QString& currency, const QString& preferredLanguage,
                                                    const QLocale& locale);

} // namespace qv::reg
