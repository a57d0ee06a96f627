#include "CloudFixture.h"

#include "qv/cloud/QCRestFrmwk.h"

#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>

using namespace qctest;

namespace {

class Resources : public ::testing::Test {
protected:
    void SetUp() override { server(); }
    void TearDown() override { Replies::settle(); }
};

TEST_F(Resources, AccountCallsSendTheirMethodPathAuthorisationAndForm) {
    checkRows({
        {"get", [] { return getAccount(); }, "GET", "/api/v9/account", "Bearer", {}},
        {"check password", [] { return checkPassword("p&w"); }, "POST", "/api/v5/accountcheck", "Bearer",
         "password=p%26w"},
        {"register", [] { return registerAccount("a b", "pw", "Asia/Tokyo"); }, "POST", "/api/v5/account",
         "Basic", "username=a%20b&password=pw&locale=&timezone_id=Asia/Tokyo"},
        {"check code", [] { return checkAccountCode("u@x", "12/34"); }, "POST", "/api/v5/account", "Basic",
         "username=u%40x&code=12/34"},
        {"code by mail", [] { return getAccountCodeByMail("u@x"); }, "PUT", "/api/v5/account", "Bearer",
         "username=u%40x&mailclass=0&mode=1"},
        {"password change", [] { return updatePassword("new pw", "c1"); }, "PUT", "/api/v5/account", "Bearer",
         "password=new%20pw&code=c1&mode=5"},
        {"temporary password", [] { return getTempPasswordByMail(); }, "PUT", "/api/v5/account", "Bearer",
         "mailclass=1&mode=3"},
        {"settings", [] { return updateAccountSettings(true); }, "PUT", "/api/v5/account", "Bearer",
         "setting_raven=true&mode=6"},
        {"use", [] { return updateAccountUse(false, ""); }, "PUT", "/api/v5/account", "Bearer",
         "use=false&mode=7"},
        {"information", [] { return updateAccountInfoWithID_New(1, "Nick", 3, "Name", true, 0); }, "PUT",
         "/api/v5/account", "Bearer",
         "nick_name=Nick&color_id=3&is_improvement=true&mode=8&account_name=Name"},
        {"information for PDF", [] { return updateAccountInfoForPDFWithID(1, "maps", "", 0); }, "PUT",
         "/api/v5/account", "Bearer", "mode=8&pdf_clickable_map_provider=maps"},
        {"password without token", [] { return updatePasswordWithoutToken("u", "tmp", "new"); }, "PUT",
         "/api/v5/accountnotoken", "Basic", "username=u&provisional_pass=tmp&password=new"},
        {"delete", [] { return deleteAccount(); }, "DELETE", "/api/v5/account", "Bearer", {}},
        {"link providers",
         [] { return getLinkProviderOptionsWithID(1, "", 0); },
         "GET",
         "/api/v14/linkprovideroptions?lang=en",
         "Bearer",
         {}},
        {"accountless", [] { return postAccountLess("00:11", "uid", "en_US"); }, "POST",
         "/api/v12/accountless", "Basic",
         "{\"locale\":\"en_US\",\"pc_mac_address\":\"00:11\",\"pc_user_id\":\"uid\"}"},
        {"social sign-in", [] { return postSocialLogin("abc-123"); }, "POST", "/api/v12/SocialLogin", "Basic",
         "code=abc-123"},
        {"status without token",
         [] {
             setToken("", "", base(), base());
             qc::updateState([](QCModuleState& s) { s.f_accessToken.clear(); });
             return getStatus();
         },
         "GET",
         "/api/v5/status",
         "",
         {}},
        {"use policy",
         [] { return getAcceptableUsePolicy(); },
         "GET",
         "/api/v6/acceptableusepolicy",
         "Bearer",
         {}},
        {"use policy update",
         [] {
             return putAcceptableUsePolicy({{"eula", "2"}, {"privacy", "3"}});
         },
         "PUT", "/api/v6/acceptableusepolicy", "Bearer",
         "{\n    \"eula\": \"2\",\n    \"privacy\": \"3\"\n}\n"},
        {"notification information",
         [] {
             qc::updateState([](QCModuleState& s) { s.f_region_notify_url = base() + "notify/"; });
             return getNotifyInfo();
         },
         "GET",
         "/notify/api/v5/notifyinfo",
         "Bearer",
         {}},
        {"nonce from the quick menu", [] { return getNonce(true); }, "GET", "/api/v5/nonce", "Bearer", {}},
        {"firmware information",
         [] { return getFirmInfo(3, "0A01", "1033", 0); },
         "GET",
         "/api/v5/firminfo?scanner_type=Falcon&current_version=0A01&language=1033&firm_category=0",
         "Basic",
         {}},
        {"firmware information without language",
         [] { return getFirmInfo(12, "1.0", "", 1); },
         "GET",
         "/api/v5/firminfo?scanner_type=Merlin&current_version=1.0&firm_category=1",
         "Basic",
         {}},
    });
    // The quick menu's nonce names where it comes from.
    signIn();
    server().clearRequests();
    Replies replies;
    ASSERT_EQ(getNonce(true), 0u);
    ASSERT_TRUE(replies.waitForAnswers(1));
    EXPECT_EQ(server().requests()[0].header("request-from"), "ActionPickerClassic");
}

TEST_F(Resources, DeviceAndScanSettingCallsSendTheirMethodPathAuthorisationAndBody) {
    const QVariantMap local{{"color_mode", 3}, {"image_quality", 300}, {"paper_handling", 1},
                            {"paper_size", 3}, {"compression", 2},     {"mode_select_params", 1},
                            {"prof_id", "P-1"}};
    checkRows({
        {"device list", [] { return getDeviceList(); }, "GET", "/api/v5/device", "Bearer", {}},
        {"device", [] { return updateDevice("SN1", 11, "Desk", "", 1); }, "POST", "/api/v10/device", "Bearer",
         QJsonDocument::fromVariant(QVariantMap{{"scanner_type", "Harrier"},
                                                {"serial_no", "SN1"},
                                                {"scanner_name", "Desk"},
                                                {"call_timing", "0"},
                                                {"firm_category", 1}})
             .toJson(QJsonDocument::Indented)},
        {"availability", [] { return putDevice("00:11,22:33"); }, "PUT", "/api/v5/device/available", "Bearer",
         "mac_address_list=00:11,22:33"},
        {"delete", [] { return deleteDevice("SN1"); }, "DELETE", "/api/v5/device/SN1", "Bearer", {}},
        {"delete by query",
         [] { return deleteDeviceByQueryParamWithID(1, "SN1", 0); },
         "DELETE",
         "/api/v5/device?serial=SN1",
         "Basic",
         {}},
        {"device authorisation", [] { return postDeviceAuthWithID(1, "SN1", 0); }, "POST", "/api/DeviceAuth",
         "Bearer", "serial_no=SN1"},
        {"scan setting",
         [] { return getScanSetting(0, "P-1"); },
         "GET",
         "/api/v5/scansetting?prof_id=P-1",
         "Bearer",
         {}},
        {"scan setting of the long push",
         [] { return getScanSetting(1, "P-1"); },
         "GET",
         "/api/v5/scansetting?mode=longpush&prof_id=P-1",
         "Bearer",
         {}},
        {"scan setting post", [local] { return postScanSetting(local); }, "POST",
         "/api/v5/scansetting?prof_id=P-1", "Bearer",
         QJsonDocument::fromVariant(*convertScanSetting(local)).toJson(QJsonDocument::Indented)},
        {"scan configuration",
         [] {
             return postScanConfig({{"k", "v"}});
         },
         "POST", "/api/v5/scanconfig", "Bearer", "{\n    \"k\": \"v\"\n}\n"},
        {"camera settings",
         [] { return getCameraSettings(); },
         "GET",
         "/api/v5/camerasettings",
         "Bearer",
         {}},
        {"camera settings update",
         [] {
             return updateCameraSettings(QVariantMap{{"use_camera", 1}});
         },
         "PUT", "/api/v5/camerasettings", "Bearer",
         "{\n    \"upload_only_wifi\": \"true\",\n    \"use_camera\": \"true\"\n}\n"},
    });
    // The reply of a scan-setting read is the local form.
    signIn();
    server().setReply("GET", "/api/v5/scansetting", 200,
                      QJsonDocument::fromVariant(*convertScanSetting(local)).toJson());
    Replies replies;
    ASSERT_EQ(getScanSettingWithID(4, 0, "P-1", 1), 0u);
    ASSERT_TRUE(replies.waitForAnswers(1));
    const QVariantMap setting = replies.notes[0].userInfo.value("scanner_setting").toMap();
    EXPECT_EQ(setting.value("paper_size").toUInt(), 3u);
    EXPECT_EQ(setting.value("image_quality").toUInt(), 300u);
    EXPECT_EQ(replies.notes[0].userInfo.value(QC_RestFunc_Type).toInt(), 32);
    server().setReply("GET", "/api/v5/scansetting", 200, "{}");
}

TEST_F(Resources, MobileDeviceRegistrationsSendTheirFlagsAsTexts) {
    const auto pretty = [](const QVariantMap& body) { return QJsonDocument::fromVariant(body).toJson(); };
    const QVariantMap allOff{{"notification", "false"}, {"level_success", "false"},
                             {"level_error", "false"},  {"level_infomation", "false"},
                             {"level_accept", "false"}, {"level_hold", "false"},
                             {"ostype", "9"},           {"use_certificate", "overseas_eval_eu"},
                             {"os_version", "14.1"},    {"application_version", "2.0"},
                             {"call_timing", "1"}};
    QVariantMap newer{{"notification", "true"},
                      {"notification_token", "tok"},
                      {"level_success", "true"},
                      {"level_error", "false"},
                      {"level_infomation", "true"},
                      {"level_accept", "false"},
                      {"level_hold", "true"},
                      {"ostype", "0"},
                      {"use_certificate", "domestic"},
                      {"os_version", "14.1"},
                      {"application_version", "2.0"},
                      {"call_timing", "0"},
                      {"mobile_name", "Phone"},
                      {"sync_option", "true"},
                      {"mobile_device_name", "My phone"}};
    checkRows({
        {"one", [] { return getMobileDevice(); }, "GET", "/api/v5/mobiledevice", "Bearer", {}},
        {"registration with every flag off",
         [] {
             return postMobileDevice(false, "", false, false, false, false, false, 9, 5, "14.1", "2.0", 1,
                                     "");
         },
         "POST", "/api/v10/mobiledevice", "Bearer", pretty(allOff)},
        {"newer registration",
         [] {
             return NewPostMobileDeviceWithID(1, true, "tok", true, false, true, false, true, 0, 0, "14.1",
                                              "2.0", 0, "Phone", true, "My phone", 0);
         },
         "POST", "/api/v12/mobiledevice", "Bearer", pretty(newer)},
        {"removal",
         [] { return deleteMobileDevice("AB-12"); },
         "DELETE",
         "/api/v5/mobiledevice?uuid=AB-12",
         "Bearer",
         {}},
        {"removal with an empty identifier",
         [] { return deleteMobileDevice(""); },
         "DELETE",
         "/api/v5/mobiledevice",
         "Bearer",
         {}},
        {"removal of all",
         [] { return deleteMobileDevices(); },
         "DELETE",
         "/api/v5/mobiledevices",
         "Bearer",
         {}},
        {"list", [] { return getMobileDevices(); }, "GET", "/api/v10/mobiledevices", "Bearer", {}},
        {"newer list",
         [] { return NewGetMobileDevicesWithID(1, 0, 0); },
         "GET",
         "/api/v12/mobiledevices?mode=0",
         "Bearer",
         {}},
    });
    signIn();
    const auto post = [](int64_t os, int64_t certificate, int64_t timing, const QString& osVersion,
                         const QString& appVersion) {
        return postMobileDevice(true, "", true, true, true, true, true, os, certificate, osVersion,
                                appVersion, timing, "");
    };
    checkRefusals({
        {"OS type 10", [&] { return post(10, 0, 0, "1", "1"); }, 1},
        {"OS type -1", [&] { return post(-1, 0, 0, "1", "1"); }, 1},
        {"certificate kind 6", [&] { return post(0, 6, 0, "1", "1"); }, 1},
        {"call timing 2", [&] { return post(0, 0, 2, "1", "1"); }, 1},
        {"no OS version", [&] { return post(0, 0, 0, "", "1"); }, 1},
        {"no application version", [&] { return post(0, 0, 0, "1", ""); }, 1},
        {"no identifier", [] { return deleteMobileDevice(QString()); }, 1},
        {"identifier with &", [] { return deleteMobileDevice("a&b"); }, 1},
    });
    clearConnectInfo();
    checkRefusals({{"list signed out", [] { return getMobileDevices(); }, 2},
                   {"registration signed out", [&] { return post(0, 0, 0, "1", "1"); }, 2}});
}

TEST_F(Resources, VersionCheckAndDocumentAddressesSignedInAndOut) {
    checkRows({
        {"version check",
         [] { return getVersionCheck("1.2.3"); },
         "GET",
         "/api/v5/versioncheck?version=1.2.3",
         "Basic",
         {}},
        {"licence address signed in",
         [] { return getLicenseDocumentURL("ja_JP", "mac", 10, "2.0"); },
         "GET",
         "/api/v7/licensedocumenturl?urltype=11&appversion=2.0",
         "Bearer",
         {}},
        {"licence address signed out",
         [] {
             qc::updateState([](QCModuleState& s) { s.f_accessToken.clear(); });
             return getLicenseDocumentURL("ja_JP", "mac", 0, "");
         },
         "GET",
         "/api/v7/licensedocumenturl/ja_JP?os=mac&urltype=1",
         "Basic",
         {}},
        {"licence address signed out in the POSIX locale",
         [] {
             qc::updateState([](QCModuleState& s) { s.f_accessToken.clear(); });
             return getLicenseDocumentURL("en_US_POSIX", "mac", 1, "");
         },
         "GET",
         "/api/v7/licensedocumenturl/en_US?os=mac&urltype=2",
         "Basic",
         {}},
    });
}

TEST_F(Resources, AccountRefusalsSendNothing) {
    signIn();
    checkRefusals({
        {"empty password", [] { return checkPassword(""); }, 1},
        {"code with &", [] { return checkAccountCode("u", "1&2"); }, 1},
        {"time zone with a line break", [] { return registerAccount("u", "p", "Asia\nTokyo"); }, 1},
        {"use without time zone", [] { return updateAccountUse(true, ""); }, 1},
        {"language with #", [] { return getLinkProviderOptionsWithID(0, "en#x", 0); }, 1},
        {"firmware scanner type 0", [] { return getFirmInfo(0, "1", "1033", 0); }, 1},
        {"firmware scanner type 13", [] { return getFirmInfo(13, "1", "1033", 0); }, 1},
        {"firmware version with =", [] { return getFirmInfo(3, "1=2", "1033", 0); }, 1},
        {"firmware without language", [] { return getFirmInfo(3, "1", QString(), 0); }, 1},
        {"notification information without its URL", [] { return getNotifyInfo(); }, 4},
        {"device without name", [] { return updateDevice("SN1", 3, "", "", 0); }, 1},
        {"device of scanner type 13", [] { return updateDevice("SN1", 13, "n", "", 0); }, 1},
        {"device serial with a path", [] { return deleteDevice("../x"); }, 1},
        {"scan mode 2", [] { return getScanSetting(2, "P"); }, 1},
        {"scan setting without profile", [] { return getScanSetting(0, QString()); }, 1},
        {"empty scan setting", [] { return postScanSetting({}); }, 1},
        {"camera settings absent", [] { return updateCameraSettings(std::nullopt); }, 1},
        {"URL type 11", [] { return getLicenseDocumentURL("ja_JP", "mac", 11, ""); }, 1},
        {"empty version", [] { return getVersionCheck(""); }, 1},
    });
    clearConnectInfo();
    checkRefusals({
        {"get signed out", [] { return getAccount(); }, 2},
        {"nonce signed out", [] { return getNonce(false); }, 2},
        {"notification information signed out", [] { return getNotifyInfo(); }, 2},
        {"use policy signed out",
         [] {
             return putAcceptableUsePolicy({{"a", 1}});
         },
         2},
        {"register without credentials", [] { return registerAccount("u", "p", "UTC"); }, 3},
        {"firmware without credentials", [] { return getFirmInfo(3, "1", "1033", 0); }, 3},
        {"status without any base", [] { return getStatus(); }, 4},
    });
}

} // namespace

namespace {

QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = QString::fromStdString(qv::testing::makeTempDir("img")) + "/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

TEST_F(Resources, PageUploadsAreMultipartWithProgressAndRefuseOtherFiles) {
    signIn();
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF") + QByteArray(3 * 1024 * 1024, 'j');
    const QString page = writeFile("page-1.JPEG", jpeg);
    server().clearRequests();
    Replies replies;
    ASSERT_EQ(postImageWithID(6, "B-1", 2, 1, 4, page, true, false, "", false, 1), 0u);
    ASSERT_TRUE(replies.waitForAnswers(1));
    Replies::settle();
    const auto sent = server().requests("/api/v5/image");
    ASSERT_EQ(sent.size(), 1u);
    const QByteArray boundary = "-------------------------acebdf13572468";
    const QByteArray expected =
        "--" + boundary +
        "\nContent-Disposition: form-data;name=\"parameter\"\nContent-Type:application/json\n\n" +
        "{\"batch_id\":\"B-1\",\"both_sides\":\"true\",\"carrier_sheet\":2,\"count\":1,\"document_type\":"
        "\"receipt\","
        "\"face\":\"back\",\"hybrid_crop\":2,\"request_order\":2}" +
        "\n--" + boundary + "\nContent-Disposition: form-data;name=\"image\";filename=\"page-1.JPEG\"\n" +
        "Content-Type:image/jpeg\n\n" + jpeg + "\n--" + boundary + "--\n";
    EXPECT_TRUE(sent[0].body == expected) << "the body differs";
    EXPECT_EQ(sent[0].header("content-type"), "multipart/form-data; boundary=" + boundary.toStdString());
    EXPECT_EQ(sent[0].header("mime-version"), "1.0");
    const auto progress = replies.named(QCloudDidReceiveImageUploadProgressNotification);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().userInfo.value("upload_progress").toInt(), 100);
    EXPECT_EQ(progress.back().userInfo.value("upload_total_size").toLongLong(), expected.size());

    // An empty file goes out without body and without authorisation.
    server().clearRequests();
    Replies empty;
    ASSERT_EQ(postImage("B-1", 1, 0, 0, writeFile("empty.jpeg", {}), false, false, "", false), 0u);
    ASSERT_TRUE(empty.waitForAnswers(1));
    const auto bare = server().requests("/api/v5/image");
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_TRUE(bare[0].body.isEmpty());
    EXPECT_EQ(bare[0].header("authorization"), "");

    // A cloud image reports no progress.
    Replies cloudImage;
    ASSERT_EQ(postCloudImageWithID(1, "F-1", "svc", page, 1), 0u);
    ASSERT_TRUE(cloudImage.waitForAnswers(1));
    Replies::settle();
    EXPECT_TRUE(cloudImage.named(QCloudDidReceiveImageUploadProgressNotification).empty());

    const QString jpg = writeFile("page.jpg", jpeg);
    server().clearRequests();
    checkRefusals({
        {".jpg", [&] { return postImage("B", 1, 0, 1, jpg, false, false, "", false); }, 1},
        {"document type 3", [&] { return postImage("B", 1, 0, 3, page, false, false, "", false); }, 1},
        {"face 2", [&] { return postImage("B", 1, 2, 1, page, false, false, "", false); }, 1},
        {"no such file", [&] { return postImage("B", 1, 0, 1, page + ".x.jpeg", false, false, "", false); },
         1},
        {"no batch", [&] { return postImage("", 1, 0, 1, page, false, false, "", false); }, 1},
    });
}

TEST_F(Resources, ImagesAndThumbnailsAreReadSynchronously) {
    signIn();
    server().setReply("GET", "/api/v5/image/IMG-1", 200, "image-bytes");
    server().setReply("GET", "/api/v5/thumbnailimage/ICON-1", 200, "thumb-bytes");
    QVariantMap error;
    EXPECT_EQ(getImage("IMG-1", true, &error), "image-bytes");
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(server().requests("/api/v5/image/IMG-1").back().header("request-from"), "ActionPickerClassic");

    clearConnectInfo();
    ASSERT_EQ(setClientCredentials(kClientId, kClientSecret), 0u);
    qc::updateState([](QCModuleState& s) { s.f_region_qcloud_url = base(); });
    EXPECT_EQ(getThumbImage("ICON-1", &error), "thumb-bytes");
    EXPECT_EQ(server().requests("/api/v5/thumbnailimage/ICON-1").back().header("authorization"), basic());
    EXPECT_TRUE(getImage("IMG-1", false, &error).isEmpty());
    EXPECT_EQ(error.value(cloud_error_code).toInt(), 2);
    error = {{"kept", 1}};
    signIn();
    EXPECT_TRUE(getImage("", false, &error).isEmpty());
    EXPECT_EQ(error, (QVariantMap{{"kept", 1}}));

    checkRows({{"image list of a unit",
                [] { return getImageList("U-1", true); },
                "GET",
                "/api/v5/image?pdf_unit_id=U-1",
                "Bearer",
                {}}});
}

} // namespace

namespace {

TEST_F(Resources, DataSyncCallsEscapeTheirQueryAndCheckTheConfirmation) {
    checkRows({
        {"setting", [] { return getDataSyncSetting(); }, "GET", "/api/v12/datasyncsetting", "Bearer", {}},
        {"setting update", [] { return putDataSyncSetting(true, "drive"); }, "PUT",
         "/api/v12/datasyncsetting", "Bearer",
         "{\n    \"is_datasync_enabled\": \"true\",\n    \"service_name\": \"drive\"\n}\n"},
        {"meta list",
         [] { return getListOfSyncMetaInfo("word", 2, "a b&c", "M-1", 2, true, 1, 20); },
         "GET",
         "/api/v12/syncmetainfo?filter_type=word&filter_source=2&filter_content=a%20b%26c&sort_key=scan_date"
         "&sort_order=asc&page_index=1&page_size=20&mobile_uuid=M-1",
         "Bearer",
         {}},
        {"meta list without filters",
         [] { return getListOfSyncMetaInfo("", 0, "", "", 0, false, 0, 0); },
         "GET",
         "/api/v12/syncmetainfo",
         "Bearer",
         {}},
        {"storage authorisation removal",
         [] { return deleteStorageAuthWithID(1, "drive", "TRUE", 0); },
         "DELETE",
         "/api/v12/StorageAuth?service_name=drive&confirm=true",
         "Bearer",
         {}},
        {"sync data removal",
         [] { return deleteSyncDataWithID(1, "S-1", 0); },
         "DELETE",
         "/api/v12/syncdata/S-1",
         "Bearer",
         {}},
    });
    signIn();
    checkRefusals({
        {"confirm yes", [] { return deleteStorageAuthWithID(1, "drive", "yes", 0); }, 1},
        {"filter type without content",
         [] { return getListOfSyncMetaInfo("word", 0, "", "", 0, false, 0, 0); }, 1},
        {"page size below 0", [] { return getListOfSyncMetaInfo("", 0, "", "", 0, false, 1, -1); }, 1},
        {"sync data id with a path", [] { return getSyncMetaInfoWithID(0, "a/b", 0); }, 1},
    });
}

} // namespace

namespace {

TEST_F(Resources, SyncDataAndThumbnailsAreMultipartAndTheThumbnailIsReadSynchronously) {
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF") + QByteArray(2048, 't');
    const QString thumb = writeFile("thumb.jpg", jpeg);
    const QByteArray b = "----WebKitFormBoundary7MA4YWxkTrZu0gW";
    const QByteArray dataHead =
        "--" + b +
        "\r\nContent-Disposition: form-data;name=\"data\"\r\nContent-Type:application/json\r\n\r\n";
    const QByteArray thumbPart =
        "--" + b +
        "\r\nContent-Disposition: form-data;name=\"thumbnail\";filename=\"thumb.jpg\"\r\n"
        "Content-Type:image/jpeg\r\n\r\n" +
        jpeg;
    const QByteArray closing = "\r\n--" + b + "--\r\n";
    const QByteArray data =
        R"({"classification_type":2,"content_id":"C-1","content_name":"scan.pdf",)"
        R"("document_date":"","file_id_list":["F-1"],"meta_info_list":[{"k":"v"}],)"
        R"("mobile_uuid":"M-1","scan_date":"","summary":"","thumbnail_id":"T-1","title":"Scan"})";
    const QVariantList files{"F-1"}, meta{QVariantMap{{"k", "v"}}};
    checkRows({
        {"post with thumbnail",
         [&] {
             return postSyncData("M-1", "C-1", "scan.pdf", "Scan", "", "", files, "T-1", 2, "", meta, thumb);
         },
         "POST", "/api/v12/syncdata", "Bearer", dataHead + data + "\r\n" + thumbPart + closing},
        {"post without thumbnail",
         [&] {
             return postSyncData("M-1", "C-1", "scan.pdf", "Scan", "", "", files, "T-1", 2, "", meta, "");
         },
         "POST", "/api/v12/syncdata", "Bearer", dataHead + data + closing},
        {"thumbnail", [&] { return putSyncThumbnailWithID(1, "S-1", thumb, 0); }, "PUT",
         "/api/v12/syncthumbnail?syncdata_id=S-1", "Bearer", thumbPart + closing},
        {"meta information",
         [&] {
             return putSyncMetaInfo("S-1", "", QString(), QString(), QString(), QString(), QString(), 3, {},
                                    "sum", meta);
         },
         "PUT", "/api/v12/syncmetainfo", "Bearer",
         QJsonDocument::fromVariant(QVariantMap{{"syncdata_id", "S-1"},
                                                {"classification_type", 3},
                                                {"title", ""},
                                                {"summary", "sum"},
                                                {"meta_info_list", meta}})
             .toJson()},
    });
    signIn();
    server().clearRequests();
    Replies typed;
    ASSERT_EQ(putSyncThumbnail("S-1", thumb), 0u);
    ASSERT_TRUE(typed.waitForAnswers(1));
    ASSERT_EQ(server().requests().size(), 1u);
    EXPECT_EQ(server().requests()[0].header("content-type"),
              "multipart/form-data; boundary=" + b.toStdString());
    Replies::settle();
    const auto progress = typed.named(QCloudDidReceiveImageUploadProgressNotification);
    ASSERT_FALSE(progress.empty()) << "the thumbnail upload reports its progress";
    EXPECT_EQ(progress.back().userInfo.value("upload_progress").toInt(), 100);
    EXPECT_EQ(progress.back().userInfo.value(QC_RestFunc_Type).toInt(), QCRestFuncType_PutSyncThumbnail);

    // An empty thumbnail file sends the request bare.
    server().clearRequests();
    Replies bare;
    ASSERT_EQ(putSyncThumbnailWithID(1, "S-1", writeFile("empty.jpg", {}), 0), 0u);
    ASSERT_TRUE(bare.waitForAnswers(1));
    ASSERT_EQ(server().requests().size(), 1u);
    EXPECT_TRUE(server().requests()[0].body.isEmpty());
    EXPECT_EQ(server().requests()[0].header("authorization"), "");

    server().setReply("GET", "/api/v12/syncthumbnail", 200, jpeg);
    server().clearRequests();
    Replies none;
    QVariantMap error;
    EXPECT_EQ(getSyncThumbnail("S-1", &error), jpeg);
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(server().requests().size(), 1u);
    EXPECT_EQ(server().requests()[0].target, "/api/v12/syncthumbnail?syncdata_id=S-1");
    server().addFault("/api/v12/syncthumbnail", qv::cloudsim::Fault::answer(500));
    EXPECT_EQ(getSyncThumbnailWithID(1, "S-1", &error, 0), "{}");
    EXPECT_EQ(error.value(cloud_error_code).toULongLong(), 0x10500u);
    Replies::settle();
    EXPECT_EQ(none.answers(), 0u) << "the synchronous read posts nothing";
    server().setReply("GET", "/api/v12/syncthumbnail", 200, "{}");

    checkRefusals({
        {"no meta information",
         [&] { return postSyncData("M-1", "C-1", "n", "t", "", "", files, "", 0, "", {}, ""); }, 1},
        {"no file ids", [&] { return postSyncData("M-1", "C-1", "n", "t", "", "", {}, "", 0, "", meta, ""); },
         1},
        {"no title", [&] { return postSyncData("M-1", "C-1", "n", "", "", "", files, "", 0, "", meta, ""); },
         1},
        {"no such thumbnail",
         [&] { return postSyncData("M-1", "C-1", "n", "t", "", "", files, "", 0, "", meta, thumb + ".x"); },
         1},
        {"thumbnail without file", [&] { return putSyncThumbnail("S-1", thumb + ".x"); }, 1},
        {"meta information without id",
         [&] { return putSyncMetaInfo("", "", "", "", "", "", "", 0, {}, "", {}); }, 1},
    });
    error = {{"kept", 1}};
    EXPECT_TRUE(getSyncThumbnail("", &error).isEmpty());
    EXPECT_EQ(error, (QVariantMap{{"kept", 1}}));
    clearConnectInfo();
    EXPECT_TRUE(getSyncThumbnail("S-1", &error).isEmpty());
    EXPECT_EQ(error, (QVariantMap{{cloud_error_code, 2}, {cloud_error_message, "access token is invalid"}}));
}

TEST_F(Resources, FoldersOfOutsideServicesAreAskedWithAForm) {
    checkRows({
        {"hierarchy of a service", [] { return getFolderInfo("", "", "drive", 0, false); }, "POST",
         "/api/v5/hierarchyinfo", "Bearer",
         "folder_id=&external_folder_path=&external_service=drive&for_business_mode=false"},
        {"hierarchy below a folder",
         [] { return getFolderInfoWithID(1, "F 1", "/a b/c", "drive", 1, true, 0); }, "POST",
         "/api/v5/hierarchyinfo", "Bearer",
         "folder_id=F%201&external_folder_path=%2Fa%20b%2Fc&external_service=drive&for_business_mode=true"},
        {"default folder", [] { return postDefaultFolder("drive", false); }, "POST", "/api/v12/DefaultFolder",
         "Bearer", "external_service=drive"},
    });
    for (const bool quickMenu : {true, false}) {
        signIn();
        server().clearRequests();
        Replies replies;
        ASSERT_EQ(postDefaultFolder("drive", quickMenu), 0u);
        ASSERT_TRUE(replies.waitForAnswers(1));
        EXPECT_EQ(server().requests()[0].header("request-from"), quickMenu ? "ActionPickerClassic" : "");
    }
    checkRefusals({{"for business 2", [] { return getFolderInfo("", "", "drive", 2, false); }, 1},
                   {"no service", [] { return getFolderInfo("F", "", "", 0, false); }, 1},
                   {"service with &", [] { return postDefaultFolder("a&b", false); }, 1}});
    clearConnectInfo();
    checkRefusals({{"signed out", [] { return postDefaultFolder("drive", false); }, 2}});
}

TEST_F(Resources, OutsideServicesByDocumentTypeAndTheExpenseService) {
    struct Type {
        int64_t value;
        const char* target;
    };
    std::vector<Row> rows;
    for (const Type& t :
         {Type{0, "/api/v11/externalservice"}, Type{-1, "/api/v11/externalservice?type=multi"},
          Type{4, "/api/v11/externalservice?type=receipt"}, Type{3, "/api/v11/externalservice?type="}})
        rows.push_back({t.target,
                        [v = t.value] { return getExternalServicesList(v, false); },
                        "GET",
                        t.target,
                        "Bearer",
                        {}});
    rows.push_back({"quick-menu services",
                    [] { return getZerevErerServicesListWithID(1, 1, 0, "JP"); },
                    "GET",
                    "/api/v11/zerevererservice?countrycode=JP",
                    "Basic",
                    {}});
    rows.push_back({"signed-in credentials",
                    [] { return deleteSignedInExternalServiceCredentialsWithID(1, true, 0); },
                    "DELETE",
                    "/api/v12/signedinexternalservices",
                    "Bearer",
                    {}});
    rows.push_back({"expense mode", [] { return putConcurSettingsWithID(1, true, 0); }, "PUT",
                    "/api/v5/concursettings", "Bearer", "{\n    \"mode\": \"true\"\n}\n"});
    rows.push_back({"expense delegator",
                    [] { return getConcurDelegatorWithID(1, 0); },
                    "GET",
                    "/api/v5/concurdelegator",
                    "Bearer",
                    {}});
    checkRows(rows);
    signIn();
    checkRefusals({
        {"document type 9", [] { return getExternalServicesList(9, false); }, 1},
        {"document type -2", [] { return getExternalServicesList(-2, false); }, 1},
        {"empty delegator", [] { return putConcurDelegatorWithID(1, "", 0); }, 1},
    });
}

} // namespace

namespace {

TEST_F(Resources, AnOutsideServicesSignInPageOpensInTheDefaultBrowser) {
    // A browser of the test's own: it writes the address it was given.
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("browser"));
    const QString opened = dir + "/opened";
    const QString script =
        writeFile("browser.sh",
                  "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" " + opened.toUtf8() + "\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
    QDir().mkpath(apps);
    QFile entry(apps + "/qvtestbrowser.desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Test browser\nExec=" + script.toUtf8() +
                " %u\nMimeType=x-scheme-handler/https;\n");
    entry.close();
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    QDir().mkpath(config);
    QFile mimeapps(config + "/mimeapps.list");
    ASSERT_TRUE(mimeapps.open(QIODevice::WriteOnly));
    mimeapps.write("[Default Applications]\nx-scheme-handler/https=qvtestbrowser.desktop\n");
    mimeapps.close();

    signIn();
    server().clearRequests();
    const QString page = "https://auth.example.invalid/authorize?client=q&state=a%20b";
    EXPECT_EQ(getExternalServiceToken(page), 1u);
    EXPECT_TRUE(Replies::waitUntil([&] { return QFile::exists(opened); })) << "the browser was not started";
    QFile got(opened);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), page.toUtf8());
    got.remove();

    EXPECT_EQ(getExternalServiceToken(""), 1u);
    EXPECT_EQ(getExternalServiceToken("file:///etc/passwd"), 0u) << "only web pages are opened";
    EXPECT_EQ(getExternalServiceToken("x-other:open"), 0u);
    Replies::settle();
    EXPECT_TRUE(server().requests().empty()) << "nothing goes to the cloud";
    EXPECT_FALSE(QFile::exists(opened));
    clearConnectInfo();
    EXPECT_EQ(getExternalServiceToken(page), 2u);
    QFile::remove(config + "/mimeapps.list");
    QFile::remove(apps + "/qvtestbrowser.desktop");
}

TEST_F(Resources, OrganizationAndScanLog) {
    checkRows({
        {"by serial number",
         [] { return getOrganization(1); },
         "GET",
         "/api/v5/organization?list=serial_no",
         "Bearer",
         {}},
        {"by member",
         [] { return getOrganization(0); },
         "GET",
         "/api/v5/organization?list=member",
         "Bearer",
         {}},
        {"create", [] { return postOrganization("Team"); }, "POST", "/api/v5/organization", "Bearer",
         "{\n    \"organization_name\": \"Team\"\n}\n"},
        {"members",
         [] {
             return putOrganizationMumberWithID(1, {{"m", 1}}, 0);
         },
         "PUT",
         "/api/v5/organization/member",
         "Bearer",
         {}},
        {"delete", [] { return deleteOrganization(); }, "DELETE", "/api/v5/organization", "Bearer", {}},
        {"scan log",
         [] { return getScanLogList("B-9"); },
         "GET",
         "/api/v5/scanlog?batch_id=B-9",
         "Bearer",
         {}},
    });
    signIn();
    checkRefusals({{"list mode 2", [] { return getOrganization(2); }, 1},
                   {"empty batch", [] { return getScanLogList(""); }, 1}});
}

} // namespace

namespace {

TEST_F(Resources, DocumentsTheirListQueryAndTheImageProcessingFamily) {
    const auto onLocaleBase = [] {
        qc::updateState([](QCModuleState& s) { s.f_region_locale_qcloud_url = base().chopped(1); });
    };
    checkRows({
        {"list page",
         [] { return getDocumentList("", 20, 4, 0, "D-9", 2); },
         "GET",
         "/api/v5/document?count=20&document_type=receipt&start_id=D-9&direction=older",
         "Bearer",
         {}},
        {"list without filters",
         [] { return getDocumentList("", 0, 0, 0, "", 0); },
         "GET",
         "/api/v5/document",
         "Bearer",
         {}},
        {"document", [] { return getDocument("D-1"); }, "GET", "/api/v5/document/D-1", "Bearer", {}},
        {"document change", [] { return updateDocumentWithID(1, "D-1", 2, "Title", "", "", true, 0); }, "PUT",
         "/api/v5/document/D-1", "Bearer",
         "{\n    \"document_type\": \"card\",\n    \"isPdfUnitId\": \"true\",\n    \"title\": "
         "\"Title\"\n}\n"},
        {"unit removal",
         [] { return deleteDocumentWithID(1, "U-1", true, 0); },
         "DELETE",
         "/api/v5/document/U-1?isPdfUnitId=true",
         "Bearer",
         {}},
        {"OCR text under client credentials",
         [onLocaleBase] {
             onLocaleBase();
             return getOCRTextWithID(1, "P-1", "MOB-1", 1, "jwt", 0);
         },
         "GET",
         "/api/ocrtext/P-1",
         "Basic",
         {}},
    });
    // The caller's token in any other mode, and the mobile identifier.
    signIn();
    onLocaleBase();
    server().clearRequests();
    Replies replies;
    ASSERT_EQ(getDocumentForImageProcWithID(1, "P-1", "MOB-1", 0, "jwt-token", true, 1), 0u);
    ASSERT_TRUE(replies.waitForAnswers(1));
    const auto sent = server().requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, "/api/document/P-1?need_progress=true");
    EXPECT_EQ(sent[0].header("authorization"), "Bearer jwt-token");
    EXPECT_EQ(sent[0].header("x-quvindra-mobileuuid"), "MOB-1");

    // Under Arabic the document list asks for English.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    server().clearRequests();
    Replies arabic;
    ASSERT_EQ(getDocument("D-1"), 0u);
    ASSERT_TRUE(arabic.waitForAnswers(1));
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(server().requests()[0].header("accept-language"), "en");

    checkRefusals(
        {{"no mobile identifier", [] { return getOCRTextWithID(1, "P-1", "", 1, "", 0); }, 1},
         {"document type 17", [] { return updateDocumentWithID(1, "D-1", 17, "", "", "", false, 0); }, 1},
         {"document id with a path", [] { return getDocument("a/b"); }, 1}});
}

} // namespace

namespace {

TEST_F(Resources, ImagesAndProcessingDocumentsOfTheImageProcessingService) {
    const auto onLocaleBase = [] {
        qc::updateState([](QCModuleState& s) { s.f_region_locale_qcloud_url = base().chopped(1); });
    };
    const QByteArray tiffBytes = "II*\0" + QByteArray(1500, 'p');
    const QString tiff = writeFile("page-2.TIFF", tiffBytes);
    const QString jpeg = writeFile("page-3.jpeg", "\xFF\xD8\xFFjpeg");
    const QByteArray b = "-------------------------acebdf13572468";
    const auto text = [&](const char* name, const char* value) {
        return "--" + b + "\r\nContent-Disposition: form-data;name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };
    const QByteArray page = text("document_id", "D1") + text("request_order", "2") + text("face", "back") +
                            text("resolution", "300") + text("rotation", "90") + "\r\n--" + b +
                            "\r\nContent-Disposition: form-data;name=\"image\";filename=\"page-2.TIFF\"\r\n"
                            "Content-Type:image/tiff\r\n\r\n" +
                            tiffBytes + "\r\n--" + b + "--\r\n";
    checkRows({
        {"images of a document",
         [&] {
             onLocaleBase();
             return getListofImagesWithID(1, "D1", "MOB-1", 1, "jwt", 0);
         },
         "GET",
         "/api/image?document_id=D1",
         "Basic",
         {}},
        {"a TIFF page",
         [&] {
             onLocaleBase();
             return postImageForImageProc("D1", 2, 1, tiff, 90, 300, "MOB-1", 1, "jwt");
         },
         "POST", "/api/image", "Basic", page},
        {"processing document opened",
         [&] {
             onLocaleBase();
             return postImageProcessing(QVariantMap{{"ocr", 1}}, "MOB-1", 1, "jwt");
         },
         "POST", "/api/imageprocessing", "Basic", "{\n    \"ocr\": 1\n}\n"},
        {"processing document closed",
         [&] {
             onLocaleBase();
             return putImageProcessingWithID(1, "D1", 12, "MOB-1", 1, "jwt", 0);
         },
         "PUT", "/api/imageprocessing/D1", "Basic", "{\n    \"total_pages\": 12\n}\n"},
        {"metadata of a result",
         [&] {
             onLocaleBase();
             return getMetaInfoForImageProc("I-1", "MOB-1", 1, "jwt");
         },
         "GET",
         "/api/metainfo/I-1",
         "Basic",
         {}},
    });

    // A JPEG page under the caller's token, without progress notices.
    signIn();
    onLocaleBase();
    server().clearRequests();
    Replies replies;
    ASSERT_EQ(postImageForImageProcWithID(3, "D1", 1, 0, jpeg, 0, 200, "MOB-1", 2, "jwt-token", 1), 0u);
    ASSERT_TRUE(replies.waitForAnswers(1));
    Replies::settle();
    ASSERT_EQ(server().requests().size(), 1u);
    EXPECT_EQ(server().requests()[0].header("authorization"), "Bearer jwt-token");
    EXPECT_EQ(server().requests()[0].header("x-quvindra-mobileuuid"), "MOB-1");
    EXPECT_EQ(server().requests()[0].header("mime-version"), "1.0");
    EXPECT_TRUE(server().requests()[0].body.contains("Content-Type:image/jpeg\r\n\r\n\xFF\xD8\xFFjpeg\r\n"));
    EXPECT_TRUE(replies.named(QCloudDidReceiveImageUploadProgressNotification).empty());

    // A result file is downloaded whole or not at all.
    server().setReply("GET", "/api/image/R-1", 200, tiffBytes);
    const QString target = QString::fromStdString(qv::testing::makeTempDir("result")) + "/result.tiff";
    QVariantMap error;
    getImageForImageProc("R-1", target, "MOB-1", 1, "jwt", &error);
    EXPECT_TRUE(error.isEmpty());
    QFile result(target);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), tiffBytes);
    result.close();
    EXPECT_EQ(server().requests("/api/image/R-1").back().target, "/api/image/R-1?image_type=0");
    QFile::remove(target);
    server().addFault("/api/image/R-1", qv::cloudsim::Fault::of(qv::cloudsim::Fault::Gone));
    getImageForImageProcWithID(1, "R-1", target, "MOB-1", 1, "jwt", &error, 0);
    EXPECT_EQ(error.value(cloud_error_code).toULongLong(), 0x10404u);
    EXPECT_FALSE(QFile::exists(target)) << "no half file";
    EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    error = {{"kept", 1}};
    getImageForImageProc("R-1", "", "MOB-1", 1, "jwt", &error);
    getImageForImageProc("R-1", target, "", 1, "jwt", &error);
    EXPECT_EQ(error, (QVariantMap{{"kept", 1}}));

    // The synchronous forms.
    server().setReply("POST", "/api/imageprocessing", 200, R"({"document_id":"D7"})");
    EXPECT_EQ(postImageProcessingSynchronized(QVariantMap{{"ocr", 1}}, "MOB-1", 1, "jwt"),
              (QVariantMap{{"document_id", "D7"}, {cloud_error_code, 0}}));
    server().addFault("/api/imageprocessing", qv::cloudsim::Fault::of(qv::cloudsim::Fault::NotJson));
    EXPECT_EQ(postImageProcessingSynchronized(QVariantMap{{"ocr", 1}}, "MOB-1", 1, "jwt"), std::nullopt);
    server().setReply("POST", "/api/imageprocessing", 200, "{}");
    EXPECT_EQ(putImageProcessingSynchronized("D7", 3, "MOB-1", 1, "jwt"),
              (QVariantMap{{cloud_error_code, 0}}));
    server().addFault("/api/imageprocessing/D7", qv::cloudsim::Fault::answer(500));
    const QVariantMap failed = putImageProcessingSynchronized("D7", 3, "MOB-1", 1, "jwt");
    EXPECT_EQ(failed.value(cloud_error_code).toULongLong(), 0x10500u);
    EXPECT_TRUE(failed.contains(cloud_error_message));
    Replies::settle();
    EXPECT_EQ(replies.answers(), 1u) << "the synchronous forms post nothing";

    server().clearRequests();
    EXPECT_EQ(putImageProcessingSynchronized("D7", 3, "", 1, "jwt"), (QVariantMap{{cloud_error_code, 1}}));
    EXPECT_EQ(postImageProcessingSynchronized(std::nullopt, "MOB-1", 1, "jwt"),
              (QVariantMap{{cloud_error_code, 1}}));
    checkRefusals({
        {".tif",
         [&] { return postImageForImageProc("D1", 1, 0, writeFile("p.tif", "x"), 0, 0, "MOB-1", 1, ""); }, 1},
        {"face 2", [&] { return postImageForImageProc("D1", 1, 2, jpeg, 0, 0, "MOB-1", 1, ""); }, 1},
        {"page without mobile identifier",
         [&] { return postImageForImageProc("D1", 1, 0, jpeg, 0, 0, "", 1, ""); }, 1},
        {"page without document", [&] { return postImageForImageProc("", 1, 0, jpeg, 0, 0, "MOB-1", 1, ""); },
         1},
        {"images without document", [] { return getListofImages("", "MOB-1", 1, ""); }, 1},
        {"open without settings", [] { return postImageProcessing(std::nullopt, "MOB-1", 1, ""); }, 1},
        {"close without mobile identifier", [] { return putImageProcessing("D1", 1, "", 1, ""); }, 1},
        {"close of a path", [] { return putImageProcessing("a/b", 1, "MOB-1", 1, ""); }, 1},
        {"metadata without image", [] { return getMetaInfoForImageProc("", "MOB-1", 1, ""); }, 1},
    });
}

TEST_F(Resources, ImageProcessingSettingsMetadataAndBatches) {
    checkRows({
        {"setting without profile",
         [] { return getImageProcessingSetting(""); },
         "GET",
         "/api/v14/imageprocessingsetting",
         "Bearer",
         {}},
        {"setting of a profile",
         [] { return getImageProcessingSetting("P-1"); },
         "GET",
         "/api/v14/imageprocessingsetting?prof_id=P-1",
         "Bearer",
         {}},
        {"setting update",
         [] {
             return updateImageProcessingSettingWithID(1, QVariantMap{{"feed", 1}}, 0);
         },
         "POST", "/api/v15/imageprocessingsetting", "Bearer",
         "{\n    \"feed\": \"1\",\n    \"use_default\": \"0\"\n}\n"},
        {"quick-menu setting before sign-in",
         [] { return getZerevErerProcessingSettingBasicAuthReplyWithID(1, 0, "US"); },
         "GET",
         "/api/v12/ActionPickerClassicProcessingSettingwithbasicauth?countrycode=US",
         "Basic",
         {}},
        {"metadata",
         [] {
             return putMetaInfoWithID(1, "I-1", QVariantMap{{"k", "v"}}, 0);
         },
         "PUT", "/api/v5/metainfo/I-1", "Bearer", "{\n    \"k\": \"v\"\n}\n"},
        {"batch list page",
         [] { return getBatchList(10, "B-1", 1, ""); },
         "GET",
         "/api/v5/batch/withdocuments?count=10&start_id=B-1&direction=newer",
         "Bearer",
         {}},
        {"batch list", [] { return getBatchList(0, "", 0, ""); }, "GET", "/api/v5/batch", "Bearer", {}},
        {"batch start", [] { return putBatchWithID(1, "B-1", 4, 0); }, "PUT", "/api/v5/batch/B-1", "Bearer",
         "{\n    \"execute_type\": \"start\",\n    \"total_number_of_pages\": 4\n}\n"},
        {"batch removal",
         [] { return deleteBatchWithID(1, "B-1", 0); },
         "DELETE",
         "/api/v5/batch/B-1",
         "Bearer",
         {}},
    });
    signIn();
    checkRefusals(
        {{"metadata without image", [] { return getMetaInfoWithID(1, "", 0); }, 5},
         {"setting absent", [] { return updateImageProcessingSettingWithID(1, std::nullopt, 0); }, 1},
         {"batch without id", [] { return putBatchWithID(1, "", 1, 0); }, 1}});
}

} // namespace
