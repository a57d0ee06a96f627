// The cloud dialogs' shared functions as tables, and the outside-service files.

#include "qv/cloud/account/QVDazuQCloudAccount.h"
#include "qv/cloud/account/QVMCCommon.h"

#include "qv/Paths.h"
#include "qv/cloud/QCRestFrmwk.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>

namespace a = qv::cloud::account;

namespace {

// Both checks return nullopt for valid input and a message otherwise, which is why the table
// compares against the negated has_value().
TEST(CloudCommon, PasswordsAndUserNames) {
    struct Row {
        QString password;
        bool valid;
    };
    // Most rejected rows have eight or more characters, so it is the character that fails them and
    // not the length; "abcdefg" with seven is the length case. The row ending in é has exactly
    // eight and shows that a letter outside ASCII is refused.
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
    // A lone "@" is enough to pass, while an empty name and one without the sign are refused. The
    // check is thus far looser than a full mail address check.
    EXPECT_FALSE(a::VerifyUserNameAndReturnErrorMessage("@").has_value());
    EXPECT_TRUE(a::VerifyUserNameAndReturnErrorMessage("").has_value());
    EXPECT_TRUE(a::VerifyUserNameAndReturnErrorMessage("user.example").has_value());
}

// Every code the client can report, taken from its own tables, shows a sentence in each shipped
// language, never a key; a code it does not know shows the general sentence with the code.
TEST(CloudCommon, EveryCodeOfTheClientHasASentence) {
    // These codes are put in by hand so that they are covered whatever the table lookups below
    // return. The set also removes the many duplicates those lookups produce.
    QSet<uint64_t> codes{QCErrorExpiredAccessToken,
                         QCErrorJson,
                         0x20002,
                         QCErrorPostNotificationHub,
                         QCErrorLocale,
                         QCErrorNetwork,
                         QCErrorTimeOut,
                         QCErrorUndefined};
    // Pairs of error and description as a server reply would carry them. The same error appears
    // with several descriptions, and with an empty one, because both strings are passed to the
    // lookup together.
    const std::pair<const char*, const char*> answers[] = {
        {"", ""},
        {"unsupported_grant_type", ""},
        {"invalid_request", ""},
        {"unauthorized_client", ""},
        {"invalid_grant", "The refresh token is expired"},
        {"invalid_grant", "Invalid user"},
        {"invalid_grant", "Unauthorized application. This application is not authorized"},
        {"invalid_grant", "The account is locked."},
        {"invalid_grant", ""},
        {"bad_request", ""},
        {"network_error", ""},
        {"currently_unavailable", ""},
        {"mfa_code_required", ""},
        {"invalid_grant", "Invalid otp"},
        {"invalid_grant", "The number of connected terminals is exceeded."},
        {"invalid_grant", "The account is locked due to MFA failures."},
        {"invalid_token", "Invalid client"},
        {"invalid_token", "Invalid user: User does not exist"},
        {"invalid_token", "Invalid user: Invalid credentials"},
        {"invalid_token", "Invalid user: User does not agree"},
        {"invalid_token", "Invalid user: Unauthenticated mobile"},
        {"invalid_token", "Invalid user"},
        {"invalid_token", "The access token is expired"},
        {"invalid_token", "Unauthorized application. This application is not authorized"},
        {"invalid_token", ""},
        {"invalid_client", ""},
        {"other", "other"},
        {"external_service_unauthorized", ""},
        {"external_service_error", ""}};
    // Besides HTTP errors the list has 0, -1 and 599, so that statuses outside the usual ones go
    // through the lookup too.
    const int statuses[] = {0,   -1,  202, 400, 401, 403, 404, 405, 406, 409,
                            410, 412, 423, 424, 500, 502, 503, 504, 510, 599};
    // Runs every combination: 5 function types, 20 statuses and 29 answers make 2900 lookups. A
    // new function type, status or answer the client handles has to be added to these lists to be
    // covered.
    for (const QCRestFuncType type :
         {QCRestFuncType(9), QCRestFuncType(19), QCRestFuncType(42), QCRestFuncType(43), QCRestFuncType(17)})
        for (const int status : statuses)
            for (const auto& [error, description] : answers)
                codes.insert(getErrorInfoWithStatusCode(type, status, error, description)
                                 .value(cloud_error_code)
                                 .toULongLong());
    // A lookup without a code gives an invalid QVariant, which converts to 0. That stands for no
    // error code and needs no sentence.
    codes.remove(0);
    // Guards the loops below, which would pass with little to check if the lookups collapsed to a
    // few codes.
    EXPECT_GT(codes.size(), 45);
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ja")}) {
        // Stops the test if another language was selected, since the checks would then run against
        // the wrong texts.
        ASSERT_EQ(qv::strings::selectLanguage({language}), language);
        for (const uint64_t code : codes) {
            // Keys carry the code in decimal: 0x10404 is looked up as qcloud_err_66564. Checking
            // the key itself matters because GetQCloudErrMsg has a general sentence for unknown
            // codes, which would hide a missing entry.
            EXPECT_TRUE(qv::strings::hasLocalizedString(QStringLiteral("qcloud_err_%1").arg(code)))
                << language.toStdString() << " " << code;
            const QString text = a::GetQCloudErrMsg(int64_t(code));
            EXPECT_FALSE(text.isEmpty() || text.contains("qcloud_")) << code;
            // Kana and kanji lie above U+3000, so an English sentence left in the Japanese table
            // fails here.
            if (language == QLatin1String("ja"))
                EXPECT_TRUE(
                    std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; }))
                    << "no Japanese text for " << code;
        }
        EXPECT_TRUE(a::GetQCloudErrMsg(0x55555).contains("0x55555")) << language.toStdString();
    }
    // Relies on "ja" being the last language of the loop and still selected.
    EXPECT_EQ(a::GetQCloudErrMsg(0x55555), "クラウドサービスでエラーが発生しました（コード 0x55555）。");
    // The selection outlives the loop, so English is set again for the check below.
    qv::strings::selectLanguage({"en"});
    EXPECT_EQ(a::GetQCloudErrMsg(0x10404), "The item was not found on the cloud service.");
}

TEST(CloudCommon, StatusesAndTokenExpiryFromCodes) {
    struct Row {
        uint64_t code;
        int64_t status;
        bool expired;
    };
    // The status is the last three hexadecimal digits read as decimal ones: 0x13401 gives 401.
    // Expiry depends on the digits before them as well, since 0x12401 counts as expired and
    // 0x13401 does not, though both have status 401.
    const Row rows[] = {{0x13401, 401, false}, {0x12401, 401, true},  {0x11400, 400, true},
                        {0x10400, 400, false}, {0x15400, 400, false}, {0x409, 409, false},
                        {0x10404, 404, false}};
    for (const Row& row : rows) {
        EXPECT_EQ(a::GetResponseStatuCodeWithQCloudErrorCode(row.code), row.status) << std::hex << row.code;
        EXPECT_EQ(a::IsUserTokenExpired(row.code), row.expired) << std::hex << row.code;
    }
    // The length is given explicitly because the array starts with a zero byte, which would
    // otherwise end the string at once. Empty input gives nullopt, not "[]".
    EXPECT_EQ(a::STSTR(QByteArray("\x00\x7f\x80", 3)), QString("[0x00,0x7F,0x80]"));
    EXPECT_FALSE(a::STSTR({}).has_value());
    // The result is the help's own language code, not always the usual one: Japanese becomes "jp"
    // and Italian "al". Case is ignored, and "zh" gets the English help.
    EXPECT_EQ(a::getHelpLanguage("zh"), "en");
    EXPECT_EQ(a::getHelpLanguage("pt"), "pt");
    EXPECT_EQ(a::getHelpLanguage("JA"), "jp");
    EXPECT_EQ(a::getHelpLanguage("it"), "al");
}

TEST(CloudCommon, TheDateOrderOfARegion) {
    // Must run before the settings file is written below. The later results also show that this
    // first answer is not kept.
    EXPECT_EQ(a::getQVDateFormatRegionCodeForCloudProfile("US"), 0) << "no common settings file";
    const QString dir = QString::fromStdString(qv::paths::dataDirs().front()) + "/Quelt/Quvindra/Zove/Config";
    QDir().mkpath(dir);
    // XX stands in two lists to show which one is searched first. FR stands in none and gets 0,
    // the same value as the year-first list.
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
    // Box has two settings and Drive none, while "Gone" names no service. The merge follows the
    // services, so the result has two entries and "Gone" adds nothing.
    const QVariantList services{QVariantMap{{"name", "Drive"}}, QVariantMap{{"name", "Box"}}};
    const QVariantList settings{QVariantMap{{"external_service", "Box"}, {"n", 1}},
                                QVariantMap{{"external_service", "Box"}, {"n", 2}},
                                QVariantMap{{"external_service", "Gone"}}};
    const QVariantList merged = a::arrMergeExternalServicesWithProcessSettings(settings, services);
    ASSERT_EQ(merged.size(), 2);
    EXPECT_FALSE(merged[0].toMap().contains("Settings"));
    EXPECT_EQ(merged[1].toMap().value("Settings").toMap().value("n").toInt(), 1) << "the first that names it";
    // An empty settings list and a missing one differ: the first keeps both services, the second
    // gives an empty result.
    EXPECT_EQ(a::arrMergeExternalServicesWithProcessSettings(QVariantList{}, services).size(), 2);
    EXPECT_TRUE(a::arrMergeExternalServicesWithProcessSettings(std::nullopt, services).isEmpty());

    EXPECT_FALSE(a::isCloudAccountLogin());
    // An empty folder file is made by hand so that its removal can be observed. Its directory has
    // to be created first, because QFile does not create one.
    QDir().mkpath(QFileInfo(a::isvServiceFolderInfoPath()).path());
    QFile folders(a::isvServiceFolderInfoPath());
    ASSERT_TRUE(folders.open(QIODevice::WriteOnly));
    folders.close();
    ASSERT_TRUE(a::setQCloudISVFileInfo({{"Service", merged}}));
    EXPECT_FALSE(QFile::exists(a::isvServiceFolderInfoPath())) << "the folder file goes";
    EXPECT_TRUE(a::isCloudAccountLogin()) << "no isAccountLess key";
    // Writing again replaces the earlier information, and with isAccountLess set to true the
    // account no longer counts as logged in.
    ASSERT_TRUE(a::setQCloudISVFileInfo({{"isAccountLess", true}}));
    EXPECT_FALSE(a::isCloudAccountLogin());
}

} // namespace
