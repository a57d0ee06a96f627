#include "LanguageCodes.h"

#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qv::reg;

TEST(LanguageCodes, PreferredLanguagesToOCRAndAICodes) {
    const std::tuple<const char*, int64_t, int64_t> cases[] = {
        {"ja-JP", 1, 8}, {"zh-Hans-CN", 2, 10}, {"zh-Hant-TW", 3, 9}, {"zh-HK", 10, 1}, {"pt-BR", 15, 6},
        {"en", 10, 1},   {"tr-TR", 17, 530},    {"sv", 310, 500},     {"xx", 10, 1},    {"nb-NO", 307, 510},
    };
    for (const auto& [lang, ocr, ai] : cases) {
        EXPECT_EQ(convertLocalLangStringToInt(lang), ocr) << lang;
        EXPECT_EQ(convertOCRCodeToAILangCode(ocr), ai) << lang;
        EXPECT_EQ(convertAICodeToOcrLangCode(ai), ocr) << lang;
    }
    EXPECT_EQ(convertAICodeToOcrLangCode(0), 99);
    EXPECT_EQ(convertOCRCodeToAILangCode(99), 0);

    EXPECT_EQ(convertLangStringToInt(std::nullopt), 99);
    EXPECT_EQ(convertLangStringToInt(QString("+12")), 12);
    EXPECT_EQ(convertLangStringToInt(QString("-3")), -3);
    EXPECT_EQ(convertLangStringToInt(QString("1015")), 1015);
}

TEST(LanguageCodes, RecognitionLanguagesARequestMayName) {
    for (int64_t v : {1, 4, 10, 17, 99, 100, 200, 202, 300, 302, 304, 310, 9999})
        EXPECT_TRUE(isOCRLanguage(v)) << v;
    for (int64_t v : {0, 5, 9, 18, 98, 101, 199, 203, 303, 311, 1000, 9998})
        EXPECT_FALSE(isOCRLanguage(v)) << v;
    for (int64_t v : {1000, 1016, 9999})
        EXPECT_TRUE(isReceiptOCRLanguage(v)) << v;
    for (int64_t v : {999, 1017, 1, 99})
        EXPECT_FALSE(isReceiptOCRLanguage(v)) << v;
}

TEST(LanguageCodes, ReceiptCodesAndCountries) {
    EXPECT_EQ(convertAICodeToReceiptOCRLangCode(1, "AU"), 1001);
    EXPECT_EQ(convertAICodeToReceiptOCRLangCode(1, ""), 1014);
    EXPECT_EQ(convertAICodeToReceiptOCRLangCode(1, "GB"), 1013);
    EXPECT_EQ(convertAICodeToReceiptOCRLangCode(2, "BE"), 1005);
    EXPECT_EQ(convertAICodeToReceiptOCRLangCode(2, "CA"), 1003);
    EXPECT_EQ(convertAICodeToReceiptOCRLangCode(3, "DE"), 1000); // German: the default
    EXPECT_EQ(convertAICodeToReceiptOCRLangCode(540, ""), 1006);
    EXPECT_EQ(convertAICodeToReceiptOCRLangCode(12345, ""), 1000);

    EXPECT_EQ(getReceiptCountryId(1016), 8);
    EXPECT_EQ(convertReceiptOCRCodeToAILangCode(1016), 0);
    EXPECT_EQ(getReceiptCountryId(1003), 2);
    EXPECT_EQ(convertReceiptOCRCodeToAILangCode(1003), 2);
    EXPECT_EQ(getReceiptCountryId(1000), 0);
    EXPECT_EQ(convertReceiptOCRCodeToAILangCode(999), 0);
    // Every receipt code the language table yields converts back to its language.
    for (int64_t ai : {8, 10, 9, 11, 4, 5, 7, 540})
        EXPECT_EQ(convertReceiptOCRCodeToAILangCode(convertAICodeToReceiptOCRLangCode(ai, "")), ai) << ai;

    EXPECT_EQ(convertCountryIdToCountryCode("0x0409"), 0);
    EXPECT_EQ(convertCountryIdToCountryCode("0x0C0A"), 6);
    EXPECT_EQ(convertCountryIdToCountryCode("0x0412"), 13);
    EXPECT_EQ(convertCountryIdToCountryCode("0x0c0a"), 0); // exact comparison
}

TEST(LanguageCodes, CurrencySettingAndTitleFormatter) {
    const QString path =
        QString::fromStdString(qv::paths::preferencesDir()) + "/jp.co.quelt.QuvindraDazuSetting.plist";
    QDir().mkpath(QString::fromStdString(qv::paths::preferencesDir()));
    auto write = [&](const QVariantMap& receipt) {
        ASSERT_TRUE(qv::plist::writePlist(
            path, QVariantMap{{"Common", QVariantMap{{"ReceiptSetting", receipt}}}}, qv::plist::Format::Xml));
    };
    QFile::remove(path);
    EXPECT_FALSE(getCurrencyFromSetting());
    write({{"Custom Currency", "ABC"}});
    EXPECT_FALSE(getCurrencyFromSetting());
    write({{"Default Currency", "EUR"}, {"Custom Currency", "ABC"}});
    EXPECT_EQ(getCurrencyFromSetting(), QString("EUR"));
    write({{"Default Currency", "CUS"}, {"Custom Currency", ""}});
    EXPECT_EQ(getCurrencyFromSetting(), QString("CUS"));
    write({{"Default Currency", "CUS"}, {"Custom Currency", "ABC"}});
    EXPECT_EQ(getCurrencyFromSetting(), QString("ABC"));
    QFile::remove(path);

    EXPECT_TRUE(isOSJPOrKorean("JPY", "ja-JP"));
    EXPECT_TRUE(isOSJPOrKorean("KRW", "ko"));
    EXPECT_FALSE(isOSJPOrKorean("USD", "ja"));
    EXPECT_FALSE(isOSJPOrKorean("JPY", "en-US"));

    const QLocale c = QLocale::c();
    EXPECT_EQ(getCurrencyFormatterForTitle("JPY", "ja-JP", c).format(1234), QString("1234"));
    EXPECT_EQ(getCurrencyFormatterForTitle("JPY", "en-US", c).format(1234), QString("1234.00"));
    EXPECT_EQ(getCurrencyFormatterForTitle("EUR", "de", c).format(-1234567.5), QString("-1234567.50"));
    EXPECT_EQ(getCurrencyFormatterForTitle("EUR", "de", QLocale(QLocale::German)).format(12.5),
              QString("12,50"));
}

TEST(LanguageCodes, AmountsAsTheReceiptsLocaleWritesThem) {
    const QLocale english = receiptLocale(1014), french = receiptLocale(1005), japanese = receiptLocale(1015);
    EXPECT_EQ(receiptLocale(1000), english); // the default code
    const QString frenchGroup = french.groupSeparator();
    struct Case {
        QString text;
        QLocale locale;
        double value;
    };
    const Case cases[] = {
        {"1,200", english, 1200},
        {"1,234,567.25 USD", english, 1234567.25},
        {"12,5", english, 12},  // no group of three: the number ends at the comma
        {"1,2345", english, 1}, // nor of four
        {"1200.50", english, 1200.5},
        {" -3.5", english, -3.5},
        {".5", english, 0.5},
        {"abc", english, 0},
        {"", english, 0},
        {"1" + frenchGroup + "200,50", french, 1200.5},
        {"12,5", french, 12.5},
        {"1,200", french, 1.2},         // a French comma is the decimal separator
        {"1\uFF0C200", japanese, 1200}, // a full-width comma between groups
        {"1,200", japanese, 1200},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(amountFromText(c.text, c.locale), c.value)
            << c.text.toStdString() << " in " << c.locale.name().toStdString();
}
