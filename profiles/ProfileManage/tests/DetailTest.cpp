// A configuration copied into its display detail: the date format shown, the file-name items and
// their custom format, the receipt reset of the non-AE models, and the stored PDF password.

#include "RulesFixture.h"

#include "qv/keychain/SuiteSecret.h"

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

class Detail : public RulesTest {
protected:
    QVDisplayModeDetail fill(const QVConfig& config, qint64 deviceType = 50) {
        QVDisplayModeDetail d;
        engine().configST2DisplayModeDetail(config, d, o, deviceType);
        return d;
    }
    static QStringList titles(const QVariant& list) {
        QStringList out;
        for (const UIInfo& i : list.value<QList<UIInfo>>())
            out << QStringLiteral("%1=%2").arg(*i.simpleTitle).arg(i.value);
        return out;
    }
    QVDisplayObject o;
};

} // namespace

TEST_F(Detail, DateFormatShownWithAndWithoutTime) {
    const qint64 cases[][3] = {{1, 4, 10}, {0, 4, 7}, {0, 0, 0}, {1, 0, 3}, {2, 3, 0}, {0, 9, 0}, {1, 8, 17}};
    for (const auto& c : cases) {
        QVConfig config = configOf(1);
        config.TypFNUseTime = c[0];
        config.TypFNDateFormat = c[1];
        EXPECT_EQ(fill(config).TypFNDateFormatUI->value, c[2]) << c[0] << " " << c[1];
    }
}

TEST_F(Detail, ItemListsInPositionAndIdentifierOrder) {
    QVConfig receipt = configOf(3); // ReceiptDate 1, Vendor 2
    auto d = fill(receipt);
    auto items = std::get<QVariantMap>(d.TypFNUseItem->content);
    EXPECT_EQ(titles(items["ReceiptUsedItems"]), (QStringList{"ReceiptDate=1", "Vendor=2"}));
    EXPECT_EQ(titles(items["ReceiptUseableItems"]),
              (QStringList{"RefNO=0", "Terms=0", "DueDate=0", "Currency=0", "Amount=0", "Tax=0",
                           "PaymentMethod=0", "CardType=0", "CardNum=0", "ScanDate=0"}));
    EXPECT_EQ(d.TypFNCustomFormat->strValue, "IDS_RECEIPT_RECEIPTDATE_IDS_RECEIPT_VENDOR");
    EXPECT_EQ(std::get<QList<CustomName>>(d.TypFNCustomFormat->content).size(), 3);

    // Ties keep field order; a card with nothing used lists all twelve by identifier.
    QVConfig card = configOf(2);
    card.TypFNUseItem.BusinessCard = QVBusinessCard();
    card.TypFNUseItem.BusinessCard.Company = 0;
    card.TypFNUseItem.BusinessCard.Name = 0;
    card.TypFNUseItem.BusinessCard.Email = 1;
    card.TypFNUseItem.BusinessCard.Department = 1;
    items = std::get<QVariantMap>(fill(card).TypFNUseItem->content);
    EXPECT_EQ(titles(items["BCardUsedItems"]), (QStringList{"Department=1", "Email=1"}));
    card.TypFNUseItem.BusinessCard.Email = card.TypFNUseItem.BusinessCard.Department = 0;
    items = std::get<QVariantMap>(fill(card).TypFNUseItem->content);
    EXPECT_TRUE(items["BCardUsedItems"].value<QList<UIInfo>>().isEmpty());
    const auto useable = items["BCardUseableItems"].value<QList<UIInfo>>();
    ASSERT_EQ(useable.size(), 12);
    for (qsizetype i = 1; i < useable.size(); ++i)
        EXPECT_LT(useable[i - 1].identifier, useable[i].identifier);

    // A document leaves both controls alone.
    const auto doc = fill(configOf(1));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(doc.TypFNUseItem->content));
    EXPECT_FALSE(doc.TypFNCustomFormat->strValue);
}

TEST_F(Detail, ReceiptOfANonAEScannerIsResetToDateAndVendor) {
    QVConfig receipt = configOf(3);
    receipt.TypFNUseItem.Receipt = QVReceipt();
    receipt.TypFNUseItem.Receipt.ReceiptDate = 0;
    receipt.TypFNUseItem.Receipt.Vendor = 1;
    receipt.TypFNUseItem.Receipt.Terms = 2;
    receipt.TypFNCustomFormat = QStringLiteral("Vendor-Terms");
    struct Case {
        qint64 device;
        std::optional<qint64> ae; // none: no scanner selected
        QStringList used;
        QString format;
    };
    const Case cases[] = {
        {52, 0, {"ReceiptDate=1", "Vendor=2"}, "IDS_RECEIPT_RECEIPTDATE_IDS_RECEIPT_VENDOR"},
        {51, 0, {"ReceiptDate=1", "Vendor=2"}, "IDS_RECEIPT_RECEIPTDATE_IDS_RECEIPT_VENDOR"},
        {50, 0, {"Vendor=1", "Terms=2"}, "IDS_RECEIPT_VENDOR-IDS_RECEIPT_TERMS"},
        {52, std::nullopt, {"Vendor=1", "Terms=2"}, "IDS_RECEIPT_VENDOR-IDS_RECEIPT_TERMS"},
        {52, 1, {"Vendor=1", "Terms=2"}, "IDS_RECEIPT_VENDOR-IDS_RECEIPT_TERMS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        if (c.ae)
            selectDevice(*c.ae);
        else
            selectNoDevice();
        const auto d = fill(receipt, c.device);
        const auto items = std::get<QVariantMap>(d.TypFNUseItem->content);
        EXPECT_EQ(titles(items["ReceiptUsedItems"]), c.used);
        EXPECT_EQ(d.TypFNCustomFormat->strValue, c.format);
        if (c.used.first() == "ReceiptDate=1") {
            const auto useable = items["ReceiptUseableItems"].value<QList<UIInfo>>();
            EXPECT_EQ(useable.size(), 10);
            for (const UIInfo& i : useable)
                EXPECT_EQ(i.value, 0);
        }
    }
}

TEST_F(Detail, TitlesOfCustomFormats) {
    const QList<CustomName> format{
        {charType::item, "Vendor"}, {charType::symbol, "-"}, {charType::item, "Amount"}};
    env.localString = [](const QString& key) { return key == "IDS_RECEIPT_AMOUNT" ? "100%%" : key; };
    EXPECT_EQ(engine().gettypFNCustomFormatTitle("IDS_RECEIPT_", format, true, o),
              "[IDS_RECEIPT_VENDOR]-[100%]");
    EXPECT_FALSE(engine().gettypFNCustomFormatTitle("IDS_RECEIPT_", {}, true, o));
    // The AE wording of the receipt date only for a folder or network folder.
    selectDevice(1);
    o.DocType->value = 3;
    const QList<CustomName> date{{charType::item, "ReceiptDate"}};
    EXPECT_EQ(engine().gettypFNCustomFormatTitle("IDS_RECEIPT_", date, false, o),
              "IDS_RECEIPT_RECEIPTDATE_AE");
    o.Destination->value = 2;
    EXPECT_EQ(engine().gettypFNCustomFormatTitle("IDS_RECEIPT_", date, false, o), "IDS_RECEIPT_RECEIPTDATE");
}

TEST_F(Detail, StoredPasswordsAreOpenedForTheForm) {
    QVConfig c = configOf(1);
    c.SavePassword2 = 2;
    auto d = fill(c);
    EXPECT_EQ(d.UseFixedPassword->value, 1);
    EXPECT_EQ(d.Password2->strValue, QString()); // empty, not absent
    EXPECT_EQ(d.PDFPassword->strValue, QString());

    c.SavePassword2 = 1;
    c.Password2 = QString::fromStdString(*qv::keychain::sealSuiteSecret("s3cret"));
    d = fill(c);
    EXPECT_EQ(d.UseFixedPassword->value, 0);
    EXPECT_EQ(d.Password2->strValue, "s3cret");
    EXPECT_EQ(d.PDFPassword->strValue, "s3cret");

    // A text sealed under another key, or garbage, opens to nothing; nothing is reported.
    c.Password2 = QStringLiteral("v2:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    d = fill(c);
    EXPECT_FALSE(d.Password2->strValue);
    EXPECT_FALSE(d.PDFPassword->strValue);
}
