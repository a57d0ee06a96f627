// The common settings: dictionary form, load rules with their allowed values, member records and
// equality.

#include "qv/profiles/ComSetting.h"
#include "LogCapture.h"
#include "qv/plist/QtPlist.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qv::profiles;
using qv::profiles::testing::LogCapture;

TEST(ComSetting, DictionaryForm) {
    const QVariantMap d = QVComSetting().toDict();
    EXPECT_EQ(d.size(), 33);
    EXPECT_EQ(d.value("Reception Port").toLongLong(), 53220);
    EXPECT_TRUE(d.contains("ShowEscanMsg"));
    EXPECT_EQ(d.value("Application List"), QVariant(QVariantList{}));
    EXPECT_FALSE(d.contains("ReceptionPort"));
    EXPECT_EQ(d.value("Folder").toMap(), (QVariantMap{{"RootFolder", "~/Documents/Quvindra Zove folder"},
                                                      {"RootFolderType", qint64(0)}}));
    EXPECT_EQ(QVComSetting::keyMap().size(), 13);
    EXPECT_EQ(QVComSetting().toSaveDict().size(), 28);

    QVComSetting s;
    s.ReceptionPort = 1;
    EXPECT_EQ(s.toDict().value("Reception Port").toLongLong(), 1);
    EXPECT_EQ(QVComSetting().load({}), QVComSetting());
}

TEST(ComSetting, LoadRules) {
    struct Case {
        const char* key;
        QVariant value;
        const char* field;
        qint64 expected;
    };
    const Case cases[] = {
        {"Reception Port", 80, "ReceptionPort", 53220},
        {"Reception Port", 65535, "ReceptionPort", 65535},
        {"Reception Port", 65536, "ReceptionPort", 53220},
        {"UserColor", 0, "UserColor", 1},
        {"UserColor", 9, "UserColor", 1},
        {"UserColor", 8, "UserColor", 8},
        {"AutoStart", 5, "AutoStart", 0},
        {"ShowPageNotice", 2, "ShowPageNotice", 1},
        {"ReceptionPort", 60000, "ReceptionPort", 53220}, // the field name is no key of the dictionary
        {"AccountColor", -1, "AccountColor", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.toString().toStdString());
        const QVComSetting s = QVComSetting().load({{c.key, c.value}});
        EXPECT_EQ(s.value(c.field).toLongLong(), c.expected);
    }

    LogCapture log;
    QVComSetting port;
    port.ReceptionPort = 60000;
    port = port.load({{"Reception Port", "53220"}});
    EXPECT_EQ(port.ReceptionPort, 60000);
    ASSERT_EQ(log.at(1).size(), 1);
    EXPECT_TRUE(log.at(1)[0].contains("Unsupport value type for the key name.[ReceptionPort]"));
    port.setValue(qint64(60001), "ReceptionPort");
    EXPECT_EQ(port.ReceptionPort, 60001);
    port.setValue(1, "Nothing");
    EXPECT_TRUE(log.at(1).last().contains("Unsupport the key name.[Nothing]"));
}

TEST(ComSetting, MemberRecordsAndLists) {
    QVComSetting start;
    start.Folder.RootFolder = "/elsewhere";
    const QVComSetting s = start.load({
        {"Folder", QVariantMap{{"RootFolderType", 1}}},
        {"OCRLang", QVariantMap{}},
        {"TaxSettings", QVariantList{QVariantMap{{"TaxName", "GST"}}}},
        {"ReceiptSetting", QVariantMap{{"Default Currency", "JPY"}, {"DefaultCurrency", "ignored"}}},
        {"Application List", QVariantList{QVariantMap{{"Application Name", "Mail"}}}},
        {"CloudService App List",
         QVariantList{QVariantMap{{"Application Bundle", "b"}, {"Application Command", 301}}}},
    });
    EXPECT_EQ(s.Folder.RootFolder, "~/Documents/Quvindra Zove folder"); // a fresh folder, not the receiver's
    EXPECT_EQ(s.Folder.RootFolderType, 1);
    EXPECT_EQ(s.OCRLang, QVOCRLang());
    EXPECT_EQ(s.OCRLang.Receipt, 1000);
    ASSERT_EQ(s.TaxSettings.size(), 1);
    EXPECT_EQ(s.TaxSettings[0].ShowTax, 1);
    EXPECT_EQ(s.TaxSettings[0].TaxName, "GST");
    EXPECT_EQ(s.ReceiptSetting.DefaultCurrency, "JPY");
    ASSERT_EQ(s.ApplicationList.size(), 1);
    EXPECT_EQ(s.ApplicationList[0].ApplicationName, "Mail");
    EXPECT_EQ(s.CloudServiceAppList[0].ApplicationCommand, 301);
    EXPECT_EQ(s.toDict()
                  .value("CloudService App List")
                  .toList()[0]
                  .toMap()
                  .value("Application Command")
                  .toLongLong(),
              301);

    // A container of the wrong kind keeps the list silently; an element that is no dictionary is refused.
    LogCapture log;
    const QVComSetting single = s.load({{"Application List", QVariantMap{{"Application Name", "X"}}}});
    EXPECT_EQ(single.ApplicationList, s.ApplicationList);
    EXPECT_TRUE(log.at(1).isEmpty());
    const QVComSetting mixed = s.load({{"Application List", QVariantList{QVariantMap{}, "text"}}});
    EXPECT_EQ(mixed.ApplicationList, s.ApplicationList);
    EXPECT_EQ(log.at(1).size(), 1);
    const QVComSetting folderText = s.load({{"Folder", "/tmp"}});
    EXPECT_EQ(folderText.Folder, s.Folder);
}

TEST(ComSetting, EqualityAndRoundTrip) {
    QVComSetting a;
    QVComSetting b;
    b.WifiConnectedScanner = {{{"Serial", "D29"}}};
    EXPECT_EQ(a, b);
    b.AutoScanToSync = 0; // takes part in the comparison
    EXPECT_FALSE(a == b);
    b = a;
    b.ExtensionAppSettingsforDazu = {{"k", 1}};
    EXPECT_FALSE(a == b);

    QVComSetting full;
    full.UserName = "ユーザー";
    full.ReceptionPort = 60000;
    full.ExtensionAppSettingsforDazu = {{"nested", QVariantMap{{"list", QVariantList{1, true, 2.5}}}}};
    full.ApplicationList = {QVCustomApplication().load({{"Application Name", "Mail"}})};
    full.WifiConnectedScanner = {{{"Serial", "D29"}, {"Ip", "127.0.0.1"}}};
    full.TaxSettings = {QVTaxSettings()};
    const QVariantMap d = full.toDict();
    EXPECT_EQ(QVComSetting().load(d).toDict(), d);
    bool ok = false;
    const QByteArray binary = qv::plist::toPlistData(d, qv::plist::Format::Binary, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(QVComSetting().load(qv::plist::fromPlistData(binary).toMap()).toDict(), d);
}

TEST(SmallRecords, PageSizeAndProfileEntry) {
    LogCapture log;
    const QVPageSize size = QVPageSize().load({{"Height", 297}, {"Other", 1}});
    EXPECT_EQ(size.Height, 297.0);
    EXPECT_EQ(size.Unit, 0);
    EXPECT_TRUE(log.at(1).isEmpty());
    const QVPageSize text = QVPageSize().load({{"Height", "297"}});
    EXPECT_EQ(text.Height, 0.0);
    EXPECT_EQ(log.at(1).size(), 1);
    // Values no real height can be: one line each, the height kept, the value never printed.
    QVPageSize start;
    start.Height = 210.0;
    const QVariant refused[] = {std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity(),
                                QVariant(std::numeric_limits<quint64>::max())};
    for (const QVariant& v : refused) {
        LogCapture one;
        EXPECT_EQ(start.load({{"Height", v}}).Height, 210.0) << qPrintable(v.toString());
        ASSERT_EQ(one.at(1).size(), 1);
        EXPECT_FALSE(one.at(1)[0].contains(v.toString())) << qPrintable(one.at(1)[0]);
    }
    EXPECT_EQ(QVPageSize::keyMap().size(), 1);
    EXPECT_EQ(QVPageSize().toDict().keys(), (QStringList{"Height", "Unit", "Width"}));
    const QVProfileSimple entry = QVProfileSimple().load({{"ID", "p1"}});
    EXPECT_EQ(entry.LCDDisplay, 1);
    EXPECT_EQ(entry.ID, "p1");
}
