// The profile record: its dictionary form, the reader's rules for nested records and labels, the
// network-folder and cloud records, and what never leaves the record.

#include "qv/profiles/Profile.h"
#include "LogCapture.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/Vocabulary.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qv::profiles;
using qv::profiles::testing::LogCapture;

TEST(Profile, DictionaryForm) {
    const QVariantMap d = QVProfile().toDict();
    EXPECT_EQ(d.size(), 61);
    EXPECT_EQ(d.value("Save Folder").toString(), "~/Documents/QuvindraDazu");
    EXPECT_EQ(d.value("Service").toString(), "Evernote");
    EXPECT_EQ(d.value("Mixed Paper Size Scan With Multifeed").toLongLong(), 2);
    EXPECT_EQ(d.value("Document Unite Position").toLongLong(), 2);
    EXPECT_EQ(d.value("QCloudConfig").toMap().value("ExternalService").toString(), "none");
    for (const char* key : {"Custom Pagesize", "WindowID", "ResolutionX", "ResolutionY", "CompressionType",
                            "JpegQuality", "EmailAddressIsEmpty"})
        EXPECT_FALSE(d.contains(key)) << key;
    EXPECT_EQ(QVProfile::keyMap().size(), 32);

    QVProfile p;
    p.WindowID = "w1";
    p.JpegQuality = "80";
    p.CustomPagesize = QVPageSize();
    const QVariantMap withSize = p.toDict();
    EXPECT_EQ(withSize.size(), 62);
    EXPECT_EQ(withSize.value("Custom Pagesize").toMap().keys(), (QStringList{"Height", "Unit", "Width"}));

    p.QCloudCommon.AccessToken = "secret-access";
    p.QCloudCommon.RefreshToken = "secret-refresh";
    p.SNetworkFolderInfo.Password = "C1PHER";
    const QVariantMap cloud = p.toDict().value("QCloudCommon").toMap();
    EXPECT_FALSE(cloud.contains("AccessToken"));
    EXPECT_FALSE(cloud.contains("RefreshToken"));
    EXPECT_FALSE(p.QCloudCommon.description().contains("secret"));
    EXPECT_FALSE(p.SNetworkFolderInfo.description().contains("C1PHER"));
}

TEST(Profile, ReaderRules) {
    LogCapture log;
    const QVProfile named = QVProfile().load({{"Setting Name", "A"}, {"SettingName", "B"}});
    EXPECT_EQ(named.SettingName, "A");
    QVProfile start;
    start.SettingName = "kept";
    const QVProfile wrong = start.load({{"Setting Name", 3}});
    EXPECT_EQ(wrong.SettingName, "kept");
    ASSERT_EQ(log.at(1).size(), 1);
    EXPECT_TRUE(log.at(1)[0].contains("Unsupport value type for the key name.[SettingName]"));

    const QVProfile size = QVProfile().load({{"Custom Pagesize", QVariantMap{{"Width", 210.0}}}});
    ASSERT_TRUE(size.CustomPagesize);
    EXPECT_EQ(size.CustomPagesize->Width, 210.0);
    EXPECT_EQ(size.CustomPagesize->Height, 0.0);
    const QVProfile nanHeight = QVProfile().load(
        {{"Custom Pagesize", QVariantMap{{"Height", std::numeric_limits<double>::quiet_NaN()}}}});
    EXPECT_EQ(nanHeight.CustomPagesize->Height, 0.0); // refused, so no record is unequal to itself
    EXPECT_TRUE(nanHeight == nanHeight);

    start.QCloudCommon.ReleaseHold = 5;
    const QVProfile cloud = start.load({{"QCloudCommon", QVariantMap{{"AccountName", "me"}}}});
    EXPECT_EQ(cloud.QCloudCommon.AccountName, "me");
    EXPECT_EQ(cloud.QCloudCommon.ReleaseHold, 0);
    EXPECT_EQ(cloud.QCloudCommon.ProfileRevision, 1);

    start.Configs = {QVConfig()};
    const QVProfile single = start.load({{"Configs", QVariantMap{{"DocType", 2}}}});
    EXPECT_EQ(single.Configs.size(), 1);
    EXPECT_EQ(single.Configs[0].DocType, 1);

    const QVariantMap labels{{"English", QVariantList{"Invoice"}}, {"Japanese", QVariantList{"請求書"}}};
    const struct {
        Languages language;
        QStringList expected;
    } languages[] = {
        {Languages::LAN_EN, {"Invoice"}}, {Languages::LAN_JA, {"請求書"}}, {Languages::LAN_KO, {}}};
    for (const auto& l : languages) {
        profileEnvironment().localLanguage = [&] { return l.language; };
        EXPECT_EQ(QVProfile().load({{"Labels", labels}}).Labels, l.expected);
    }
    resetProfileEnvironment();

    // The records' own wordings, never with the value.
    LogCapture own;
    QVCloudCommon().load({{"ProfileRevision", "2"}});
    QVCloudConfig().load({{"SizeLimit", "big"}});
    QVNetworkFolderInfo().load({{"IsRequestAuth", "1"}});
    ASSERT_EQ(own.at(1).size(), 3);
    EXPECT_TRUE(own.at(1)[0].contains("Unsupport value tyep for the key name.[ProfileRevision]"));
    EXPECT_TRUE(own.at(1)[1].contains("Unsupport value type for the kye name.[SizeLimit]"));
    EXPECT_TRUE(own.at(1)[2].contains("Unsupport value type for the key name.[IsRequestAuth]"));
    EXPECT_FALSE(own.at(1)[1].contains("big"));
}

TEST(Profile, RoundTripAndEquality) {
    QVProfile p;
    p.ProfileID = "p1";
    p.SettingName = "Scan";
    p.Labels = {"a", "b"};
    p.ExtensionAppSettings = {{"app", QVariantMap{{"x", QVariantList{1, true}}}}};
    p.Configs = {QVConfig(), QVConfig()};
    p.Configs[1].DocType = 3;
    p.Configs[1].MMR2 = -5;
    p.CustomPagesize = QVPageSize();
    p.CustomPagesize->Height = 297;
    p.QCloudConfig.MailAddress = {"x@example.com"};
    p.SNetworkFolderInfo.UseDomain = true;
    p.UseAISettings = std::numeric_limits<qint64>::max();
    const QVariantMap d = p.toDict();
    EXPECT_EQ(QVProfile().load(d), p);
    bool ok = false;
    const QVariantMap binary =
        qv::plist::fromPlistData(qv::plist::toPlistData(d, qv::plist::Format::Binary, &ok)).toMap();
    ASSERT_TRUE(ok);
    EXPECT_EQ(QVProfile().load(binary), p);
    EXPECT_EQ(binary.value("SNetworkFolderInfo").toMap().value("UseDomain").typeId(), QMetaType::Bool);

    // Keys a newer program wrote survive a save through this record.
    QVariantMap newer = d;
    newer.insert("Future Setting", QVariantMap{{"k", 1}});
    EXPECT_EQ(QVProfile().load(newer).toDict().value("Future Setting"), newer.value("Future Setting"));

    QVProfile other = p;
    other.WindowID = "w";
    EXPECT_FALSE(other == p);
    QVProfile none1, none2;
    EXPECT_TRUE(none1 == none2);
    other = p;
    other.SNetworkFolderInfo.Password = "different";
    EXPECT_FALSE(other == p);

    // An edit inside the free-form dictionaries is a change, so the edited profile gets saved.
    const QVariantMap edits[] = {
        {{"app", QVariantMap{{"x", QVariantList{2, true}}}}},
        {{"app", QVariantMap{{"x", QVariantList{1, false}}}}},
        {{"app", QVariantMap{{"x", QVariantList{1}}}}},
        {{"app", QVariantMap{{"x", QVariantList{1, true}}, {"y", 0.5}}}},
    };
    for (const QVariantMap& edit : edits) {
        other = p;
        other.ExtensionAppSettings = edit;
        EXPECT_FALSE(other == p) << qPrintable(QVariant(edit).toString());
        other = p;
        other.TemporaryScanInfo = edit;
        EXPECT_FALSE(other == p);
    }
}
