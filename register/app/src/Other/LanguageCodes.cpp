/*
 * Translates between the language and country numbering schemes by searching small constant
 * tables, and reads and writes receipt amounts by locale. A preferred-language text becomes an OCR
 * code first and an AI code from there. Receipt codes have their own table, since several of them
 * share one AI code and differ by region. The functions without a region or language argument
 * fetch it from the system and pass it to the overload that takes it. The currency comes from
 * nested settings, and together with the language it sets the decimals of the title formatter.
 */
#include "LanguageCodes.h"

#include "SettingsLookups.h"

#include <QStringList>

#include <array>
#include <utility>

namespace qv::reg {

namespace {

// One language in three schemes. The ocr and ai values are unique in kLanguages, so a lookup in
// either direction finds one row at most and a round trip returns the starting code.
struct LanguageRow {
    // Compared as a whole with the first two letters of an identifier, so the two longer Chinese
    // entries never match that way and are handled apart.
    const char* prefix;
    int64_t ocr;
    int64_t ai;
    int64_t receipt; // 0: decided by the region
};

// clang-format off
constexpr std::array<LanguageRow, 26> kLanguages{{
    {"ja", 1, 8, 1015},        {"zh-Hans", 2, 10, 1004}, {"zh-Hant", 3, 9, 1012}, {"ko", 4, 11, 1010},
    {"en", 10, 1, 0},          {"de", 11, 3, 1000},      {"fr", 12, 2, 0},        {"it", 13, 4, 1007},
    {"es", 14, 5, 1011},       {"pt", 15, 6, 1000},      {"ru", 16, 7, 1008},     {"tr", 17, 530, 1000},
    {"sq", 100, 100, 1000},    {"id", 200, 310, 1000},   {"th", 201, 320, 1000},  {"vi", 202, 300, 1000},
    {"cs", 300, 590, 1000},    {"da", 301, 550, 1000},   {"nl", 302, 540, 1006},  {"fi", 304, 520, 1000},
    {"el", 305, 560, 1000},    {"hu", 306, 570, 1000},   {"nb", 307, 510, 1000},  {"pl", 308, 580, 1000},
    {"ro", 309, 600, 1000},    {"sv", 310, 500, 1000},
}};

// One receipt code with its AI code and its country id. The default code 1000 has no row, so
// lookups for it give 0.
struct ReceiptRow {
    int64_t code;
    int64_t ai;
    int64_t country;
};
constexpr std::array<ReceiptRow, 16> kReceipts{{
    {1001, 1, 1},  {1002, 1, 2},   {1003, 2, 2},  {1004, 10, 3}, {1005, 2, 4},  {1006, 540, 5},
    {1007, 4, 6},  {1008, 7, 9},   {1009, 1, 10}, {1010, 11, 11}, {1011, 5, 12}, {1012, 9, 13},
    {1013, 1, 14}, {1014, 1, 15},  {1015, 8, 7},  {1016, 0, 8},
}};

// The position in this list is the result of convertCountryIdToCountryCode, so entries must not be
// reordered. Position 0 is also the answer for an unknown id.
constexpr std::array<const char*, 14> kCountryIds{
    "0x0409", "0x0809", "0x0C0C", "0x0407", "0x040C", "0x0410", "0x0C0A",
    "0x0419", "0x0816", "0x0416", "0x0411", "0x0804", "0x0404", "0x0412"};
// clang-format on

constexpr int64_t kOCRCodeFallback = 10;

// The pointer refers to the constant table and stays valid for the whole run; null when the code
// has no row.
const ReceiptRow* receiptRow(int64_t code) {
    for (const ReceiptRow& r : kReceipts)
        if (r.code == code) return &r;
    return nullptr;
}

} // namespace

int64_t convertLangStringToInt(const std::optional<QString>& langString) {
    if (!langString) return kOCRCodeNone;
    bool ok = false;
    const qlonglong v = langString->toLongLong(&ok, 10);
    // The entire text must be a number: "12a" gives 99, not 12.
    return ok ? v : kOCRCodeNone;
}

int64_t convertLocalLangStringToInt(const QString& langString) {
    const QString two = langString.left(2);
    // Chinese needs the script, held in the first seven characters: "zh-Hant-TW" gives 3. An
    // identifier with a region alone, such as "zh-TW", gets the fallback 10.
    if (two == QLatin1String("zh")) {
        const QString seven = langString.left(7);
        if (seven == QLatin1String("zh-Hans") || seven == QLatin1String("zh_Hans")) return 2;
        if (seven == QLatin1String("zh-Hant") || seven == QLatin1String("zh_Hant")) return 3;
        return kOCRCodeFallback;
    }
    for (const LanguageRow& row : kLanguages)
        if (two == QLatin1String(row.prefix)) return row.ocr;
    return kOCRCodeFallback;
}

int64_t convertOCRCodeToAILangCode(int64_t ocrCode) {
    for (const LanguageRow& row : kLanguages)
        if (row.ocr == ocrCode) return row.ai;
    // The answer for codes without a row, such as 99 and 9999.
    return 0;
}

int64_t convertAICodeToOcrLangCode(int64_t aiLangCode) {
    for (const LanguageRow& row : kLanguages)
        if (row.ai == aiLangCode) return row.ocr;
    return kOCRCodeNone;
}

int64_t convertReceiptOCRCodeToAILangCode(int64_t ocrCode) {
    const ReceiptRow* row = receiptRow(ocrCode);
    return row ? row->ai : 0;
}

int64_t convertAICodeToReceiptOCRLangCode(int64_t aiLangCode, const QString& regionCode) {
    // AI codes 1 and 2 are the "en" and "fr" rows, whose receipt column is 0. They must be settled
    // here, before the table search would return that 0. Code 1 with "GB" gives 1013, and with an
    // unlisted or empty region 1014.
    if (aiLangCode == 1) {
        if (regionCode == QLatin1String("AU")) return 1001;
        if (regionCode == QLatin1String("CA")) return 1002;
        if (regionCode == QLatin1String("SG")) return 1009;
        if (regionCode == QLatin1String("GB")) return 1013;
        return 1014;
    }
    if (aiLangCode == 2) return regionCode == QLatin1String("CA") ? 1003 : 1005;
    for (const LanguageRow& row : kLanguages)
        if (row.ai == aiLangCode) return row.receipt;
    return kReceiptOCRCodeDefault;
}

int64_t convertAICodeToReceiptOCRLangCode(int64_t aiLangCode) {
    const QLocale locale = QLocale::system();
    // Without a known territory the region stays empty, which leads to 1014 for AI code 1 and 1005
    // for AI code 2.
    const QString region = locale.territory() == QLocale::AnyTerritory
                               ? QString()
                               : QLocale::territoryToCode(locale.territory());
    return convertAICodeToReceiptOCRLangCode(aiLangCode, region);
}

QLocale receiptLocale(int64_t receiptOcrCode) {
    static const std::array<std::pair<int64_t, const char*>, 15> kLocales{{
        {1001, "en_AU"},
        {1002, "en_CA"},
        {1003, "fr_CA"},
        {1004, "zh_CN"},
        {1005, "fr_FR"},
        {1006, "nl_NL"},
        {1007, "it_IT"},
        {1008, "ru_RU"},
        {1009, "en_SG"},
        {1010, "ko_KR"},
        {1011, "es_ES"},
        {1012, "zh_TW"},
        {1013, "en_GB"},
        {1014, "en_US"},
        {1015, "ja_JP"},
    }};
    for (const auto& [code, name] : kLocales)
        if (code == receiptOcrCode) return QLocale(QLatin1String(name));
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// Collects an optional sign, the whole digits and the fraction into a plain number text, then
// converts that. In United States English "1,234.56" becomes "1234.56". In "1,23" the comma is not
// followed by three digits, so reading stops there and the result is 1.
double amountFromText(const QString& text, const QLocale& locale) {
    // Separators are handled as strings of any length, so positions advance by their size.
    const QString group = locale.groupSeparator(), decimal = locale.decimalPoint();
    QString digits;
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) digits += text[i++];
    auto isDigit = [&](qsizetype at) { return at < text.size() && text[at] >= u'0' && text[at] <= u'9'; };
    // A separator between a digit and a group of exactly three digits.
    auto groupsThree = [&](qsizetype after) {
        return isDigit(after) && isDigit(after + 1) && isDigit(after + 2) && !isDigit(after + 3);
    };
    // Set by the first digit; a separator in front of it is not skipped as grouping.
    bool whole = false;
    while (i < text.size()) {
        if (isDigit(i)) {
            digits += text[i++];
            whole = true;
        } else if (whole && !group.isEmpty() && text.mid(i, group.size()) == group &&
                   groupsThree(i + group.size())) {
            i += group.size();
        } else if (whole && text[i] == QChar(0xFF0C) && groupsThree(i + 1)) {
            // The full-width comma counts as grouping in every locale, under the same three-digit
            // rule.
            ++i;
        } else {
            break;
        }
    }
    if (text.mid(i, decimal.size()) == decimal && isDigit(i + decimal.size())) {
        digits += u'.';
        i += decimal.size();
        while (isDigit(i))
            digits += text[i++];
    }
    bool ok = false;
    const double value = digits.toDouble(&ok);
    // Text without digits, or with a sign alone, fails to convert and gives 0.
    return ok ? value : 0.0;
}

int64_t getReceiptCountryId(int64_t ocrLanguage) {
    const ReceiptRow* row = receiptRow(ocrLanguage);
    return row ? row->country : 0;
}

int convertCountryIdToCountryCode(const QString& countryId) {
    for (size_t i = 0; i < kCountryIds.size(); ++i)
        if (countryId == QLatin1String(kCountryIds[i])) return int(i);
    return 0;
}

bool isOCRLanguage(int64_t v) {
    // The ranges cover exactly the ocr column of kLanguages, plus 99 and 9999. A new row there
    // needs its code admitted here too.
    return (v >= 1 && v <= 4) || (v >= 10 && v <= 17) || v == kOCRCodeNone || v == 100 ||
           (v >= 200 && v <= 202) || (v >= 300 && v <= 310 && v != 303) || v == kOCRCodeLocalLanguage;
}

bool isReceiptOCRLanguage(int64_t v) {
    return (v >= 1000 && v <= 1016) || v == kOCRCodeLocalLanguage;
}

QString firstPreferredLanguage() {
    const QStringList languages = QLocale::system().uiLanguages();
    return languages.isEmpty() ? QString() : languages.first();
}

int64_t getAILangCodeFromLocalLanguage() {
    // "ja-JP" gives OCR code 1 and then AI code 8. Without a preferred language the fallback 10
    // leads to AI code 1.
    return convertOCRCodeToAILangCode(convertLocalLangStringToInt(firstPreferredLanguage()));
}

bool isOSJPOrKorean(const QString& currency, const QString& preferredLanguage) {
    if (!preferredLanguage.startsWith(QLatin1String("ja")) &&
        !preferredLanguage.startsWith(QLatin1String("ko")))
        return false;
    // Language and currency need not belong together: "ko" with "JPY" passes as well.
    return currency == QLatin1String("JPY") || currency == QLatin1String("KRW");
}

bool isOSJPOrKorean(const QString& currency) {
    return isOSJPOrKorean(currency, firstPreferredLanguage());
}

std::optional<QString> getCurrencyFromSetting() {
    const std::optional<QVariantMap> settings = getPreferencesForQuvindraDazuSetting();
    if (!settings) return std::nullopt;
    const QVariant common = settings->value(QStringLiteral("Common"));
    // The type is checked at each level, so a value of another kind counts as absent instead of
    // being converted to an empty map or text.
    if (common.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant receipt = common.toMap().value(QStringLiteral("ReceiptSetting"));
    if (receipt.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap group = receipt.toMap();
    const QVariant currency = group.value(QStringLiteral("Default Currency"));
    if (currency.typeId() != QMetaType::QString) return std::nullopt;
    // "CUS" means that the currency is named under "Custom Currency". If that is empty, "CUS"
    // itself is returned.
    if (currency.toString() != QLatin1String("CUS")) return currency.toString();
    const QString custom = group.value(QStringLiteral("Custom Currency")).toString();
    return custom.isEmpty() ? QStringLiteral("CUS") : custom;
}

QString CurrencyTitleFormatter::format(double amount) const {
    QLocale locale = locale_;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // The absolute value is formatted and "-" put in front by hand, so the sign does not depend on
    // the locale. With two decimals in United States English, -1234.5 gives "-1234.50".
    QString text = locale.toString(amount < 0 ? -amount : amount, 'f', decimals_);
    if (amount < 0) text.prepend(u'-');
    return text;
}

CurrencyTitleFormatter getCurrencyFormatterForTitle(const QString& currency, const QString& preferredLanguage,
                                                    const QLocale& locale) {
    return CurrencyTitleFormatter(isOSJPOrKorean(currency, preferredLanguage) ? 0 : 2, locale);
}

CurrencyTitleFormatter getCurrencyFormatterForTitle(const QString& currency) {
    return getCurrencyFormatterForTitle(currency, firstPreferredLanguage(), QLocale::system());
}

} // namespace qv::reg
