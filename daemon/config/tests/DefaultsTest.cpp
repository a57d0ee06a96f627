/*
 * Checks the values the store supplies when nothing has been configured. Some depend on country
 * and language, some on the device type and some on the document type. The fixture's locale
 * closures read its members, so one test can move the same open store from country to country and
 * ask again. The last test covers the label made from a computer name and a number, which needs no
 * store.
 */
#include "ConfigTestSupport.h"

using namespace qv::config;
using namespace qv::config::testing;

namespace {

class Defaults : public StoreTest {
protected:
    // Captures `this`, so a changed country or language is seen on the next question without
    // opening the store again.
    ConfigEnvironment environment() override {
        ConfigEnvironment env = fixedEnvironment();
        env.countryCode = [this] { return country; };
        env.firstLocalisation = [this] { return localisation; };
        env.receiptLanguageForCountry = [this](const QString&) { return receiptLanguage; };
        return env;
    }
    QString country = "DE";
    QString localisation = "en";
    int receiptLanguage = 1006;
};

TEST_F(Defaults, TaxRowsAndCurrencyFollowTheLocale) {
    // Canada with French gives bilingual tax names, all shown, and an "other" row in French.
    // Germany gives neutral names, all hidden.
    country = "CA";
    localisation = "fr_CA";
    QVariantList rows = store()->createDefaultTaxSettings();
    ASSERT_EQ(rows.size(), 5);
    const char* canada[] = {"GST / TPS", "HST / TVH", "PST / TVP", "QST / TVQ", "Autre"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows.at(i).toMap().value("TaxName"), canada[i]);
        EXPECT_EQ(rows.at(i).toMap().value("ShowTax").toInt(), 1);
    }
    EXPECT_EQ(store()->getDefaultCurrency(), "CAD");
    // True for Canada as well, so the name must not be read as meaning the United States alone.
    EXPECT_TRUE(store()->isUSRegion());

    country = "DE";
    localisation = "de";
    rows = store()->createDefaultTaxSettings();
    const char* other[] = {"Tax-A", "Tax-B", "Tax-C", "Tax-D", "Other"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows.at(i).toMap().value("TaxName"), other[i]);
        EXPECT_EQ(rows.at(i).toMap().value("ShowTax").toInt(), 0);
    }
    EXPECT_EQ(store()->getDefaultCurrency(), "EUR");

    country = "BR";
    // A country without a known currency yields an empty string, which callers have to expect.
    EXPECT_EQ(store()->getDefaultCurrency(), "");
    EXPECT_FALSE(store()->isUSRegion());
}

TEST_F(Defaults, DeviceTypeDependentValues) {
    QVMonitorConfigController* s = store();
    // Type 40 is the exception with 1; the types in the loop below start with 0.
    EXPECT_EQ(s->getProfileCommonDefaultValue(kPcContinueScan, 40, false).toInt(), 1);
    for (int t : {50, 51, 52, 16, 23})
        EXPECT_EQ(s->getProfileCommonDefaultValue(kPcContinueScan, t, false).toInt(), 0) << t;
    EXPECT_EQ(s->getDeviceDefaultValue(kDevPowerOffTime, 52).toInt(), 20);
    EXPECT_EQ(s->getDeviceDefaultValue(kDevPowerOffTime, 51).toInt(), 240);
    const QVariantMap dev = s->createDefaultDeviceWithDeviceType(40);
    EXPECT_EQ(dev.value("DeviceType").toInt(), 40);
    EXPECT_EQ(dev.value("ModelColor"), "00");
    // A default device has no serial number, so whoever adds it to the store must supply one.
    EXPECT_FALSE(dev.contains("DeviceSerialNo"));
    EXPECT_EQ(s->getProfileCommonDefaultValue(kPcMixedPaperSizeScanWithMultifeed, 23, false).toInt(), 0);
    EXPECT_EQ(s->getProfileCommonDefaultValue(kPcCSPageSizeCode, 40, true).toInt(), 18);
    // A key without a default gives an invalid QVariant, which differs from a valid 0 or empty
    // string.
    EXPECT_FALSE(s->getProfileCommonDefaultValue(55, 40, false).isValid());
}

TEST_F(Defaults, OcrLanguages) {
    // A receipt language of 1000 is not used as a default but replaced by 1014, while 1006 passes
    // through unchanged.
    receiptLanguage = 1000;
    EXPECT_EQ(store()->getDefaultOCRLanguage(kDocReceipt), 1014);
    receiptLanguage = 1006;
    EXPECT_EQ(store()->getDefaultOCRLanguage(kDocReceipt), 1006);
    // 11 is the system language in the fixed environment; the resource language would have given
    // 10.
    EXPECT_EQ(store()->getDefaultOCRLanguage(kDocDocument), 11);
    EXPECT_EQ(store()->getDefaultOCRLanguage(kDocCard), 11);
}

TEST_F(Defaults, PerDocumentTypeValues) {
    QVMonitorConfigController* s = store();
    EXPECT_FALSE(s->getProfileDefaultValue(38, 1, false).isValid());
    EXPECT_EQ(s->getProfileDefaultValue(kPfTypFNCustomFormat, 1, false), "");
    EXPECT_EQ(s->getProfileDefaultValue(kPfTypFNCustomFormat, 2, false), "Company_Name");
    EXPECT_EQ(s->getProfileDefaultValue(kPfTypFNCustomFormat, 3, false), "ReceiptDate_Vendor");
    // Stays at 1000 although the environment offers 1006 for receipts, so this table does not ask
    // for the country's language.
    EXPECT_EQ(s->getProfileDefaultValue(kPfPaperLagOcr, 3, false).toInt(), 1000);
    EXPECT_EQ(s->getProfileDefaultValue(kPfFileFormat, 1, false).toInt(), 1);
    EXPECT_EQ(s->getProfileDefaultValue(kPfFileFormat, 4, false).toInt(), 2);
    // Asked for type 2, the map still holds the items of receipts too. The numbers are positions
    // in the file name: Name is 2, as in "Company_Name", and Vendor is 2, as in
    // "ReceiptDate_Vendor".
    const QVariantMap items = s->getProfileDefaultValue(kPfTypFNUseItem, 2, false).toMap();
    EXPECT_EQ(items.value("BusinessCard").toMap().value("Name").toInt(), 2);
    EXPECT_EQ(items.value("Receipt").toMap().value("Vendor").toInt(), 2);
    EXPECT_EQ(s->getProfileDefaultValue(kPfWordSettings, 1, false).toMap().value("WordLagOcr").toInt(), 11);
}

TEST_F(Defaults, UserNameLabel) {
    const QString forty(40, QChar('n'));
    // The label holds at most 30 units including the number: 26 + 4 for "(12)" and 27 + 3 for
    // "(3)". The numbers 100 and 0 add no suffix.
    EXPECT_EQ(QVMonitorConfigController::convertComputerName(forty, 12), forty.left(26) + "(12)");
    EXPECT_EQ(QVMonitorConfigController::convertComputerName(forty, 3), forty.left(27) + "(3)");
    EXPECT_EQ(QVMonitorConfigController::convertComputerName(forty, 100), forty.left(30));
    EXPECT_EQ(QVMonitorConfigController::convertComputerName(QString(), 0), "");
    // A cut never halves a character of two units.
    const QString emoji = QString(29, QChar('a')) + QString::fromUtf16(u"\U0001F600");
    // The text has 29 + 2 = 31 units, so a plain cut at 30 would keep half of the last character;
    // it is dropped whole and 29 remain.
    EXPECT_EQ(QVMonitorConfigController::convertComputerName(emoji, 0), QString(29, QChar('a')));
}

} // namespace
