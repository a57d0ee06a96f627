// The per-document-type configuration: dictionary form, load rules of its member records, file-name
// items and the custom format's pieces.

#include "qv/profiles/Config.h"
#include "LogCapture.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/Profile.h"

#include <gtest/gtest.h>

using namespace qv::profiles;
using qv::profiles::testing::LogCapture;

TEST(Config, DictionaryFormAndKeys) {
    const QVariantMap d = QVConfig().toDict();
    EXPECT_EQ(d.size(), 39);
    // Every cloud field is written, the mail fields included, so that a save keeps them.
    EXPECT_EQ(d.value("QCloudConfig").toMap().size(), 13);
    EXPECT_EQ(d.value("QCloudConfig").toMap().value("ExternalService").toString(), "none");
    EXPECT_EQ(d.value("File Format").toLongLong(), 1);
    EXPECT_EQ(d.value("TypFNUseItem").toMap().value("BusinessCard").toMap().value("Name").toLongLong(), 2);
    EXPECT_EQ(QVConfig::keyMap().size(), 15);
    EXPECT_EQ(QVConfig().load({}), QVConfig());

    LogCapture log;
    EXPECT_EQ(QVConfig().load({{"FileFormat", 2}}).FileFormat, 1);
    EXPECT_EQ(QVConfig().load({{"File Format", 2}}).FileFormat, 2);
    QVConfig c;
    c.setValue(4, "FileFormat");
    EXPECT_EQ(c.FileFormat, 4);
    c.setValue(5, "File Format");
    EXPECT_EQ(c.FileFormat, 4);
    const QVConfig text = QVConfig().load({{"File Format", "PDF"}});
    EXPECT_EQ(text.FileFormat, 1);
    ASSERT_EQ(log.at(1).size(), 2);
    EXPECT_TRUE(log.at(1)[0].contains("Unsupport the key name.[File Format]"));
    EXPECT_TRUE(log.at(1)[1].contains("Unsupport value type for the key name.[FileFormat]"));
    EXPECT_FALSE(log.at(1)[1].contains("PDF")); // values are never written to the log
    EXPECT_EQ(QVConfig().load({{"MMR2", -5}}).MMR2, -5);
    EXPECT_EQ(QVConfig().load({{"Resolutions", 42}}).Resolutions, 42); // no range check here
}

TEST(Config, MemberRecordsStartFromTheirDefaults) {
    QVConfig start;
    start.TypFNUseItem.BusinessCard.Company = 5;
    start.TypFNUseItem.Receipt.Vendor = 9;
    start.WordSettings.WordKeepImages = 0;
    const QVConfig c = start.load({
        {"TypFNUseItem", QVariantMap{{"BusinessCard", QVariantMap{{"Name", 1}}}}},
        {"WordSettings", QVariantMap{}},
        {"QCloudConfig", QVariantMap{{"MailAddress", QVariantList{"a@example.com"}}, {"Subject", "Scan"}}},
    });
    EXPECT_EQ(c.TypFNUseItem.BusinessCard.Company, 1);
    EXPECT_EQ(c.TypFNUseItem.BusinessCard.Name, 1);
    EXPECT_EQ(defaultName(c.TypFNUseItem.BusinessCard), "Company");
    EXPECT_EQ(c.TypFNUseItem.Receipt, QVReceipt()); // a fresh pair of records, whatever the receiver held
    EXPECT_EQ(c.WordSettings, QVWordSettings());
    EXPECT_EQ(c.QCloudConfig.MailAddress, QStringList{"a@example.com"});
    EXPECT_EQ(c.QCloudConfig.ExternalService, "none");
    EXPECT_EQ(c.toDict().value("QCloudConfig").toMap().value("Subject").toString(), "Scan");

    const QVConfig notADictionary = start.load({{"WordSettings", QVariantList{}}});
    EXPECT_EQ(notADictionary.WordSettings, start.WordSettings);

    QVBusinessCard email;
    for (const auto& f : QVBusinessCard::fields())
        email.setValue(qint64(0), f.name);
    email.Email = 3;
    EXPECT_EQ(defaultName(email), "Email");
    EXPECT_EQ(defaultName(QVReceipt()), "ReceiptDate_Vendor");
    QVReceipt none;
    for (const auto& f : QVReceipt::fields())
        none.setValue(qint64(0), f.name);
    EXPECT_EQ(defaultName(none), "");
    EXPECT_EQ(useItems<QVBusinessCard>().size(), 12);
}

TEST(Config, CustomFormatPieces) {
    QVConfig photo;
    photo.DocType = 4;
    EXPECT_TRUE(photo.customFormatArray().isEmpty());
    QVConfig receipt;
    receipt.DocType = 3;
    EXPECT_EQ(receipt.customFormatArray(),
              (QList<CustomName>{
                  {charType::item, "ReceiptDate"}, {charType::symbol, "_"}, {charType::item, "Vendor"}}));
    const QStringList items{"Date", "Title", "Name"};
    const QStringList symbols{"%", "_", "-", "&", "{", "}"};
    EXPECT_EQ(useItemStringToArray("DateTitle--x", symbols, items),
              (QList<CustomName>{{charType::item, "Date"},
                                 {charType::item, "Title"},
                                 {charType::symbol, "--"},
                                 {charType::item, "x"}}));
    EXPECT_TRUE(useItemStringToArray("", symbols, items).isEmpty());
    // A run just started is not compared with the items until it grows: "_Name" then "Date".
    EXPECT_EQ(
        useItemStringToArray(QString::fromUtf8("Date_Name"), symbols, {"Date", "N"}),
        (QList<CustomName>{{charType::item, "Date"}, {charType::symbol, "_"}, {charType::item, "Name"}}));
    EXPECT_EQ(label2Identifier(QVBusinessCard(), "PhoneNumber"), 7);
    EXPECT_EQ(label2Identifier(QVBusinessCard(), "company"), 1);
    EXPECT_EQ(label2Identifier(QVReceipt(), "ScanDate"), 13);
    EXPECT_EQ(label2Identifier(QVReceipt(), "Category"), 1);
}

TEST(Config, RoundTripKeepsKindsAndValues) {
    QVConfig c;
    c.MMR2 = -5;
    c.DocType = 3;
    c.Password2 = "0A1B";
    c.QCloudConfig.MailAddress = {"x@example.com"};
    c.TypFNCustomFormat = "Vendor_Amount";
    const QVariantMap d = c.toDict();
    EXPECT_EQ(QVConfig().load(d), c);
    bool ok = false;
    const QVariant back = qv::plist::fromPlistData(qv::plist::toPlistData(d, qv::plist::Format::Binary, &ok));
    ASSERT_TRUE(ok);
    EXPECT_EQ(QVConfig().load(back.toMap()), c);
    QVConfig other = c;
    other.EScanMode = 1;
    EXPECT_FALSE(other == c); // the v-ozav mode takes part
}

TEST(Config, KeysNoFieldReadsAreWrittenBackAndNotCompared) {
    const QVariantMap stored{{"File Format", 2}, {"Scan Assist Level", 3}, {"Newer", QVariantMap{{"a", 1}}}};
    const QVConfig loaded = QVConfig().load(stored);
    const QVariantMap d = loaded.toDict();
    EXPECT_EQ(d.value("Scan Assist Level").toInt(), 3);
    EXPECT_EQ(d.value("Newer").toMap().value("a").toInt(), 1);
    EXPECT_EQ(d.value("File Format").toLongLong(), 2);
    EXPECT_EQ(d.size(), 41);
    EXPECT_EQ(loaded, QVConfig().load({{"File Format", 2}}));
    // A configuration inside a profile keeps them too.
    const QVProfile profile = QVProfile().load({{"ProfileID", "P"}, {"Configs", QVariantList{stored}}});
    EXPECT_EQ(profile.toDict().value("Configs").toList().value(0).toMap().value("Scan Assist Level").toInt(),
              3);
}
