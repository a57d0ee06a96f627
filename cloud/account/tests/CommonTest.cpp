// The cloud dialogs' shared functions as tables, and the outside-service files.

#include "qv/cloud/account/QVDazuQCloudAccount.h"
#include "qv/cloud/account/QVMCCommon.h"

#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace a = qv::cloud::account;

namespace {

TEST(CloudCommon, PasswordsAndUserNames) {
    struct Row {
        QString password;
        bool valid;
    };
    const Row rows[] = {
        {"abcdefg", false},   {"abcdefgh", true},          {"abcd~efgh", false},
        {"abcd efgh", false}, {"abcd;efgh", false},        {"abc\"defgh", false},
        {"abc`defgh", false}, {"!#$%()*+,-./:?@[]", true}, {QString::fromUtf8("abcdefgé"), false},
        {"abcdefgh{|}", true}};
    for (const Row& row : rows)
        EXPECT_EQ(!a::VerifyPasswordAndReturnErrorMessage(row.password).has_value(), row.valid)
            << row.password.toStdString();
    EXPECT_EQ(a::VerifyPasswordAndReturnErrorMessage("short").value_or(""),
              "The password must have at least 8 characters: letters, digits and symbols other than \" & ' ; "
              "< = > ` "
              "and ~, without spaces.");
    EXPECT_FALSE(a::VerifyUserNameAndReturnErrorMessage("@").has_value());
    EXPECT_TRUE(a::VerifyUserNameAndReturnErrorMessage("").has_value());
    EXPECT_TRUE(a::VerifyUserNameAndReturnErrorMessage("user.example").has_value());
}

TEST(CloudCommon, StatusesAndTokenExpiryFromCodes) {
    struct Row {
        uint64_t code;
        int64_t status;
        bool expired;
    };
    const Row rows[] = {{0x13401, 401, false}, {0x12401, 401, true},  {0x11400, 400, true},
                        {0x10400, 400, false}, {0x15400, 400, false}, {0x409, 409, false},
                        {0x10404, 404, false}};
    for (const Row& row : rows) {
        EXPECT_EQ(a::GetResponseStatuCodeWithQCloudErrorCode(row.code), row.status) << std::hex << row.code;
        EXPECT_EQ(a::IsUserTokenExpired(row.code), row.expired) << std::hex << row.code;
    }
    EXPECT_EQ(a::STSTR(QByteArray("\x00\x7f\x80", 3)), QString("[0x00,0x7F,0x80]"));
    EXPECT_FALSE(a::STSTR({}).has_value());
    EXPECT_EQ(a::getHelpLanguage("zh"), "en");
    EXPECT_EQ(a::getHelpLanguage("pt"), "pt");
    EXPECT_EQ(a::getHelpLanguage("JA"), "jp");
    EXPECT_EQ(a::getHelpLanguage("it"), "al");
}

TEST(CloudCommon, TheDateOrderOfARegion) {
    EXPECT_EQ(a::getQVDateFormatRegionCodeForCloudProfile("US"), 0) << "no common settings file";
    const QString dir = QString::fromStdString(qv::paths::dataDirs().front()) + "/Quelt/Quvindra/Zove/Config";
    QDir().mkpath(dir);
    ASSERT_TRUE(qv::plist::writePlist(
        dir + "/QVCommonSettings.plist",
        QVariantMap{{"DateFormatRegion", QVariantMap{{"YMDRegion", QStringList{"JP", "XX"}},
                                                     {"MDYRegion", QStringList{"US", "XX"}},
                                                     {"DMYRegion", QStringList{"DE"}}}}},
        qv::plist::Format::Xml));
    EXPECT_EQ(a::getQVDateFormatRegionCodeForCloudProfile("JP"), 0);
    EXPECT_EQ(a::getQVDateFormatRegionCodeForCloudProfile("US"), 1);
    EXPECT_EQ(a::getQVDateFormatRegionCodeForCloudProfile("DE"), 2);
    EXPECT_EQ(a::getQVDateFormatRegionCodeForCloudProfile("XX"), 0) << "the first list wins";
    EXPECT_EQ(a::getQVDateFormatRegionCodeForCloudProfile("FR"), 0);
}

TEST(CloudCommon, ServicesMergeWithTheirSettingsAndTheInformationFileReplacesBoth) {
    const QVariantList services{QVariantMap{{"name", "Drive"}}, QVariantMap{{"name", "Box"}}};
    const QVariantList settings{QVariantMap{{"external_service", "Box"}, {"n", 1}},
                                QVariantMap{{"external_service", "Box"}, {"n", 2}},
                                QVariantMap{{"external_service", "Gone"}}};
    const QVariantList merged = a::arrMergeExternalServicesWithProcessSettings(settings, services);
    ASSERT_EQ(merged.size(), 2);
    EXPECT_FALSE(merged[0].toMap().contains("Settings"));
    EXPECT_EQ(merged[1].toMap().value("Settings").toMap().value("n").toInt(), 1) << "the first that names it";
    EXPECT_EQ(a::arrMergeExternalServicesWithProcessSettings(QVariantList{}, services).size(), 2);
    EXPECT_TRUE(a::arrMergeExternalServicesWithProcessSettings(std::nullopt, services).isEmpty());

    EXPECT_FALSE(a::isCloudAccountLogin());
    QDir().mkpath(QFileInfo(a::isvServiceFolderInfoPath()).path());
    QFile folders(a::isvServiceFolderInfoPath());
    ASSERT_TRUE(folders.open(QIODevice::WriteOnly));
    folders.close();
    ASSERT_TRUE(a::setQCloudISVFileInfo({{"Service", merged}}));
    EXPECT_FALSE(QFile::exists(a::isvServiceFolderInfoPath())) << "the folder file goes";
    EXPECT_TRUE(a::isCloudAccountLogin()) << "no isAccountLess key";
    ASSERT_TRUE(a::setQCloudISVFileInfo({{"isAccountLess", true}}));
    EXPECT_FALSE(a::isCloudAccountLogin());
}

} // namespace
