/*
 * Checks how scan profiles are converted between the local form and the service's form, and the
 * calls that carry them. getLocalSettingsWithParams joins a local profile with facts about the
 * device into the service's form, and getCloudSettingsWithParams splits that form into a profile
 * and a baseDict again. The way back uses the application list held by QCProfilesJson, so a test
 * must set it first, directly or through a list call, and TearDown empties it. The same sample
 * data feed the plain conversions, the request tables and the calls answered by the test server,
 * so a change to localProfile or baseFacts moves expected values in several tests.
 */
#include "CloudFixture.h"

#include "QCResources.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/cloud/QCConvert.h"
#include "qv/defaults/Defaults.h"
#include "qv/defaults/StoredPassword.h"

#include <QDateTime>
#include <QJsonDocument>

using namespace qctest;
using qc::QCProfilesJson;

namespace {

// Bodies are compared byte for byte, so the expected ones need the same indented layout as the
// client's. The order in which a test lists the keys does not matter, because QVariantMap sorts
// them.
QByteArray pretty(const QVariantMap& body) {
    return QJsonDocument::fromVariant(body).toJson(QJsonDocument::Indented);
}

// The same root is given to the conversion as RootFolder and starts the profile's Save Folder. The
// two must agree, or the folder would not be recognised as lying below the root.
const QString kRoot = QStringLiteral("/srv/dazu/Documents");
const QString kMail = QLatin1String(qv::kSuitePrefix) + ".ZODAvu";
const QString kPrint = QLatin1String(qv::kSuitePrefix) + ".VEZUvo";

// The arguments are the values that differ between entries. The rest is the same for each entry,
// so a difference between two converted sections comes from the document type, the languages, the
// button or the place in the list. The keys are data, so their spelling has to stay as it is.
QVariantMap configEntry(int docType, int paperLang, int pdfLang, int button) {
    return {{"DocType", docType},
            {"AutoHosei", 1},
            {"Skip Blank Page", 1},
            {"BW Brightness Setting", 0},
            {"MMR2", 128},
            {"Color Mode", 4},
            {"QTbl", 3},
            {"TypFNUseTime", 1},
            {"TypFNDateFormat", 0},
            {"Katamuki Hosei", 1},
            {"FadingHosei", 0},
            {"Use File index digits", 1},
            {"File index digits", 4},
            {"File name head", "scan"},
            {"TypFNUseDate", 0},
            {"File naming method", 1},
            {"File Format", 1},
            {"File Split", 0},
            {"Split Page Number", 1},
            {"RedEyeHosei", 0},
            {"Reduce Bleed Through", 1},
            {"Muki Hosei", 1},
            {"Resolutions", 99},
            {"Button Defination", button},
            {"EScanMode", 2},
            {"PDFSearchable", 1},
            {"PaperLagOcr", paperLang},
            {"PDFLagOcr", pdfLang},
            {"Document mode", 0},
            {"SavePassword2", 0},
            {"Password2", ""},
            {"TypFNCustomFormat", "%Y"},
            {"TypFNUseItem", QVariantMap{{"Receipt", QVariantMap{{"ReceiptDate", 1}}}, {"Title", 0}}}};
}

// A local profile with every key the conversion reads.
QVariantMap localProfile() {
    // The Configs list holds more than the conversion keeps: document type 2 occurs twice and type
    // 5 has no section in the service's form. The languages are chosen so that the first entry,
    // with 5, falls outside the language table, while 12, 1004 and 306 lie inside it.
    return {{"ProfileID", "P-1"},
            {"ProfileIcon", 3},
            {"Setting Name", "Daily"},
            {"Explanation", "Everyday scans"},
            {"TemplateID", 47},
            {"UserID", "U-1"},
            {"UserName", "Someone"},
            {"UserColor", 2},
            {"Contents Correction Type", 1},
            {"Document Unite", 0},
            {"AutoScan", 1},
            {"Book Divide Type", 0},
            {"Pre Correction", 1},
            {"CS Process Mode", 0},
            {"CS Sepa Page Size Code", 2},
            {"CS Page Size Code", 19},
            {"Contents Correction Setting", 1},
            {"Continue Scan", 0},
            {"Osprey ContinueScan Setting", 0},
            {"Osprey ContinueScan Mode", 1},
            {"Second TimesScan Interval", 5},
            {"Continue Scan For ReturnPath", 0},
            {"Dark Mode", 0},
            {"DocType", 1},
            {"HighQualityImage", 0},
            {"Multi crop", 0},
            {"Mixed Paper Size Scan With Multifeed", 2},
            {"RPP", 1},
            {"Page Size Code", 0},
            {"Custom Pagesize", QVariantMap{{"Height", 297}, {"Width", 210}, {"Unit", 0}, {"Extra", 1}}},
            {"Paper Type", 2},
            {"ReduceStraightLine", 0},
            {"Save Folder", kRoot + "/Receipts"},
            {"Osprey StartScan Setting", 0},
            {"First TimesScan Interval", 3},
            {"Check Glaze paper", 0},
            {"LongPageSizeScan", 0},
            {"Destination", 1},
            {"Application ID", 200},
            {"Labels", QVariantList{"a", "b"}},
            {"NotRegisterToDazu", 0},
            {"AppSettingsFolder", ""},
            {"Non Viewer", 0},
            {"Extension App Settings", QVariantMap{{kMail, QVariantMap{{"STMMaxFileSize", 10}}},
                                                   {kPrint, QVariantMap{{"STPAutoRotate", 1},
                                                                        {"STPCentering", 0},
                                                                        {"STPMagnification", 100},
                                                                        {"STPSaveFile", 1}}}}},
            {"SNetworkFolderInfo", QVariantMap{{"Domain", "D"},
                                               {"FolderPath", "/share"},
                                               {"IpAddress", "10.0.0.1"},
                                               {"IsRequestAuth", 1},
                                               {"NotNeedAuthInfo", 0},
                                               {"Password", "p"},
                                               {"ServerHost", "nas"},
                                               {"UseDomain", 0},
                                               {"User", "u"}}},
            {"Configs", QVariantList{configEntry(1, 5, 5, 2), configEntry(2, 3, 3, 7),
                                     configEntry(2, 12, 12, 1), configEntry(3, 1004, 1004, 1),
                                     configEntry(4, 306, 306, 2), configEntry(5, 1, 1, 1)}}};
}

// These facts do not come from the profile itself. Some of them return in baseDict, while
// RootFolder and ExtAppBundle only steer the conversion to the service's form.
QVariantMap baseFacts() {
    return {{"DeviceName", "Desk"}, {"Version", "1.0"},
            {"Creator", "home"},    {"QuvindraDazuVL", "3"},
            {"PCNo", "PC-1"},       {"SerialNo", "SN-1"},
            {"DeviceType", 51},     {"prof_revision", 4},
            {"RootFolder", kRoot},  {"ExtAppBundle", "org.example.sender"}};
}

// This RootFolder differs from the one in baseFacts, so a converted folder shows which of the two
// roots was used.
QVariantMap appList() {
    return {{"Extension App List", QVariantList{QVariantMap{{"Application Bundle", "org.example.sender"},
                                                            {"Application Command", 250}}}},
            {"RootFolder", "/home/other/Dazu"}};
}

class Profiles : public ::testing::Test {
protected:
    // The first call also writes the information file, which even a test that sends nothing may
    // read or extend.
    void SetUp() override { server(); }
    void TearDown() override {
        // Late notifications are let out before the application list is emptied. The list belongs
        // to the class and not to an object, so it would otherwise reach the next test.
        Replies::settle();
        QCProfilesJson::setExtAppList({});
    }
};

TEST_F(Profiles, LocalProfileToTheServiceFormAndBack) {
    QCProfilesJson::setExtAppList(appList());
    const QVariantMap cloud = QCProfilesJson::getLocalSettingsWithParams(localProfile(), baseFacts());
    EXPECT_EQ(cloud.size(), 24);
    // The conversion raises the revision by one: 4 in baseFacts becomes 5.
    EXPECT_EQ(cloud.value("prof_revision").toInt(), 5);
    EXPECT_EQ(cloud.value("DeviceType").toInt(), 3);
    // The cloud's template number is ambiguous without the device type: 5 stands for template 47
    // with device type 51 here, but for template 36 with device type 16 in the next test.
    EXPECT_EQ(cloud.value("TemplateID").toInt(), 5);
    EXPECT_EQ(cloud.value("ProfileName").toString(), "Daily");
    const QVariantMap common = cloud.value("ScanSettingCommon").toMap();
    // The part of the path equal to the root is replaced by a placeholder and "/Receipts" is kept,
    // so another machine can put its own root in front.
    EXPECT_EQ(common.value("SaveFolder").toString(), "<ALLPath>%QuvindraDazu%/Receipts");
    // The number 200 goes out as a pair. The way back needs both parts: in the next test the same
    // name with type 2 gives application 0.
    EXPECT_EQ(common.value("Application ID").toMap(),
              (QVariantMap{{"Type", 1}, {"Application", "EXTAPP0005"}}));
    // The local map also has the key "Extra", which is not passed on.
    EXPECT_EQ(common.value("Custom Pagesize").toMap(),
              (QVariantMap{{"Height", 297}, {"Width", 210}, {"Unit", 0}}));
    EXPECT_EQ(common.value("CarrierSheetSeparatePaperSize").toInt(), 1);
    EXPECT_EQ(common.value("CarrierSheetSpreadPaperSize").toInt(), 2);
    EXPECT_EQ(common.value("ContentCorrection").toInt(), 2);
    EXPECT_EQ(common.value("ContinueScanMode").toInt(), 2);
    EXPECT_EQ(common.value("MultiFeedControl").toInt(), 2);
    // Codes are renumbered and not just copied: the local Paper Type is 2, and 1 is sent.
    EXPECT_EQ(common.value("PaperType").toInt(), 1);
    EXPECT_EQ(common.value("Rename").toInt(), 0);
    // Names change on two levels. The bundle names become EXTAPP names, and the inner keys lose
    // their STM or STP prefix, except that STPSaveFile becomes LeaveFile.
    EXPECT_EQ(
        cloud.value("Extension App Settings").toMap(),
        (QVariantMap{
            {"EXTAPP0005", QVariantMap{{"MaxFileSize", 10}}},
            {"EXTAPP0006",
             QVariantMap{{"AutoRotate", 1}, {"Centering", 0}, {"Magnification", 100}, {"LeaveFile", 1}}}}));

    const QVariantMap document = cloud.value("ScanSettingForDocument").toMap();
    EXPECT_EQ(document.size(), 31);
    EXPECT_EQ(document.value("ColorMode").toInt(), 5);
    EXPECT_EQ(document.value("DateFormat").toInt(), 3);
    EXPECT_EQ(document.value("FileNameFormat").toInt(), 6);
    EXPECT_EQ(document.value("ScanMode").toInt(), 5);
    EXPECT_EQ(document.value("ScanningSide").toInt(), 1);
    EXPECT_EQ(document.value("SearchableLang").toInt(), 1) << "a language outside the table";
    EXPECT_EQ(document.value("PDFLagOcr").toInt(), 0);
    // ReceiptDate is sent with a second key, DateIssued, of the same value. The way back has to
    // drop that key again, or the item map would grow with a round trip.
    EXPECT_EQ(document.value("TypFNUseItem").toMap().value("Receipt").toMap(),
              (QVariantMap{{"ReceiptDate", 1}, {"DateIssued", 1}}));
    // The second card entry replaces the first; its side comes from the entry before it.
    const QVariantMap card = cloud.value("ScanSettingForCard").toMap();
    // The first card entry has language 3 and the second 12, so 2 is the number for 12. In the
    // same way 1004 is sent as 4 and 306 as 20, and the end of this test shows all three coming
    // back.
    EXPECT_EQ(card.value("SearchableLang").toInt(), 2);
    EXPECT_EQ(card.value("ScanningSide").toInt(), 0);
    EXPECT_EQ(cloud.value("ScanSettingForReceipt").toMap().value("SearchableLang").toInt(), 4);
    EXPECT_EQ(cloud.value("ScanSettingForPhoto").toMap().value("SearchableLang").toInt(), 20);

    // The result goes straight back in with no server between, so a failure from here on lies in
    // the conversions and not in the transport.
    const QVariantMap back = QCProfilesJson::getCloudSettingsWithParams(cloud);
    const QVariantMap profile = back.value("profile").toMap();
    EXPECT_EQ(profile.size(), 46);
    // The revision stays at the raised 5, and device type 3 becomes 51 again. The profile's own id
    // is added, while RootFolder and ExtAppBundle are absent because the service's form does not
    // return them.
    EXPECT_EQ(back.value("baseDict").toMap(), (QVariantMap{{"Version", "1.0"},
                                                           {"Creator", "home"},
                                                           {"QuvindraDazuVL", "3"},
                                                           {"DeviceType", 51},
                                                           {"PCNo", "PC-1"},
                                                           {"SerialNo", "SN-1"},
                                                           {"prof_revision", 5},
                                                           {"ProfileID", "P-1"},
                                                           {"DeviceName", "Desk"}}));
    EXPECT_EQ(profile.value("TemplateID").toInt(), 47) << "cloud 5 under device type 3";
    // The placeholder is filled with the root of the application list, not with the root the
    // profile was sent from.
    EXPECT_EQ(profile.value("Save Folder").toString(), "/home/other/Dazu/Receipts");
    EXPECT_EQ(profile.value("Application ID").toInt(), 200);
    EXPECT_EQ(profile.value("Extension App Settings"), localProfile().value("Extension App Settings"));
    EXPECT_EQ(profile.value("SNetworkFolderInfo"), localProfile().value("SNetworkFolderInfo"));
    // These are read at the top level of the service's form, where the forward conversion writes none.
    const std::pair<const char*, int> topLevel[] = {
        {"CS Sepa Page Size Code", 1},   {"CS Page Size Code", 1},
        {"Osprey ContinueScan Mode", 0}, {"Paper Type", 1},
        {"Contents Correction Type", 1}, {"Mixed Paper Size Scan With Multifeed", 2}};
    // With nothing to read there, fixed values come back instead of the local ones: CS Page Size
    // Code was 19 and Paper Type was 2, and both return as 1.
    for (const auto& [key, value] : topLevel)
        EXPECT_EQ(profile.value(key).toInt(), value) << key;
    const QVariantList configs = profile.value("Configs").toList();
    // Six entries went in. The two card entries became one section and the entry of type 5 has
    // none, so four remain, in the order document, card, receipt, photo.
    ASSERT_EQ(configs.size(), 4);
    const QVariantMap doc = configs[0].toMap();
    EXPECT_EQ(doc.size(), 33);
    EXPECT_EQ(doc.value("DocType").toInt(), 1);
    // A round trip does not restore each value: Color Mode began as 4 and returns as 5, and below,
    // the paper language 5 returns as 10 and the PDF language 5 as 1.
    EXPECT_EQ(doc.value("Color Mode").toInt(), 5);
    EXPECT_EQ(doc.value("TypFNUseTime").toInt(), 1);
    EXPECT_EQ(doc.value("TypFNDateFormat").toInt(), 0);
    EXPECT_EQ(doc.value("TypFNUseDate").toInt(), 0);
    EXPECT_EQ(doc.value("File naming method").toInt(), 1);
    EXPECT_EQ(doc.value("Resolutions").toInt(), 99);
    EXPECT_EQ(doc.value("Button Defination").toInt(), 2);
    EXPECT_EQ(doc.value("PaperLagOcr").toInt(), 10);
    EXPECT_EQ(doc.value("PDFLagOcr").toInt(), 1);
    EXPECT_EQ(doc.value("TypFNUseItem"), configEntry(1, 5, 5, 2).value("TypFNUseItem"))
        << "without DateIssued";
    EXPECT_EQ(configs[1].toMap().value("PaperLagOcr").toInt(), 12);
    EXPECT_EQ(configs[2].toMap().value("PaperLagOcr").toInt(), 1004);
    EXPECT_EQ(configs[3].toMap().value("PaperLagOcr").toInt(), 306);
}

TEST_F(Profiles, ApplicationsTemplatesAndSaveFoldersByTable) {
    QCProfilesJson::setExtAppList(appList());
    const QString home = QString::fromStdString(qv::paths::homeDir());
    // A home folder such as /home/name splits into "", "home" and "name", so parts 1 and 2 are its
    // first two levels. The expected folder of the first row is built from just those.
    const QStringList parts = home.split('/');
    struct Case {
        // The first four fields go in, the next three are what the service's form must hold, and
        // the last three are what must come back.
        int application, templateID, deviceType;
        QString saveFolder;
        QString sentApplication, sentFolder;
        int cloudTemplate;
        int backApplication, backTemplate;
        QString backFolder;
    };
    // A folder below the home folder is sent with a user folder placeholder, and the other folders
    // as <MacPath> with the full path. Application 260 is not in the list but is sent under the
    // bundle name given as ExtAppBundle, so it comes back as 250, the command listed for that
    // bundle. Template 99 is unknown, goes out as 1 and returns as 1; the row with 300 shows that
    // 1 is also an ordinary value.
    const Case cases[] = {
        {250, 36, 16, home + "/Scans", "org.example.sender", "<ALLPath>%userfolder%/Scans", 5, 250, 36,
         "/" + parts.value(1) + "/" + parts.value(2) + "/Scans"},
        {9999, 2, 40, "/mnt/other", "EXTAPP0003", "<MacPath>/mnt/other", 7, 9999, 2, "/mnt/other"},
        {260, 99, 99, "/x", "org.example.sender", "<MacPath>/x", 1, 250, 1, "/x"},
        {300, 1, 17, "/y", "EXTAPP0015", "<MacPath>/y", 1, 300, 1, "/y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.application);
        QVariantMap profile = localProfile();
        profile.insert("Application ID", c.application);
        profile.insert("TemplateID", c.templateID);
        profile.insert("Save Folder", c.saveFolder);
        QVariantMap base = baseFacts();
        base.insert("DeviceType", c.deviceType);
        const QVariantMap cloud = QCProfilesJson::getLocalSettingsWithParams(profile, base);
        const QVariantMap common = cloud.value("ScanSettingCommon").toMap();
        EXPECT_EQ(common.value("Application ID").toMap().value("Application").toString(), c.sentApplication);
        EXPECT_EQ(common.value("SaveFolder").toString(), c.sentFolder);
        EXPECT_EQ(cloud.value("TemplateID").toInt(), c.cloudTemplate);
        const QVariantMap back = QCProfilesJson::getCloudSettingsWithParams(cloud);
        EXPECT_EQ(back.value("profile").toMap().value("Application ID").toInt(), c.backApplication);
        EXPECT_EQ(back.value("profile").toMap().value("TemplateID").toInt(), c.backTemplate);
        EXPECT_EQ(back.value("profile").toMap().value("Save Folder").toString(), c.backFolder);
    }
    // A device type outside the table, the cloud's 0, and a folder of the other system.
    QVariantMap base = baseFacts();
    // An unknown device type is sent as -1. A missing revision counts as 0, so the first one sent
    // is 1.
    base.insert("DeviceType", 99);
    base.remove("prof_revision");
    QVariantMap cloud = QCProfilesJson::getLocalSettingsWithParams(localProfile(), base);
    EXPECT_EQ(cloud.value("DeviceType").toInt(), -1);
    EXPECT_EQ(cloud.value("prof_revision").toInt(), 1);
    // The forward conversion gave -1 here, so the 0 has to be put in by hand. It stays 0 on the
    // way back, and the cloud's template 5 is then read as 36.
    cloud.insert("DeviceType", 0);
    QVariantMap common = cloud.value("ScanSettingCommon").toMap();
    // A folder marked as belonging to the other system has no local meaning, so the whole path is
    // dropped and the root of the application list stands alone.
    common.insert("SaveFolder", "<WinPath>C:\\Scans");
    common.insert("Application ID", QVariantMap{{"Type", 2}, {"Application", "EXTAPP0005"}});
    cloud.insert("ScanSettingCommon", common);
    const QVariantMap back = QCProfilesJson::getCloudSettingsWithParams(cloud);
    EXPECT_EQ(back.value("baseDict").toMap().value("DeviceType").toInt(), 0);
    EXPECT_EQ(back.value("profile").toMap().value("Save Folder").toString(), "/home/other/Dazu");
    EXPECT_EQ(back.value("profile").toMap().value("Application ID").toInt(), 0);
    EXPECT_EQ(back.value("profile").toMap().value("TemplateID").toInt(), 36);
}

TEST_F(Profiles, PasswordsAreReEncipheredForTheService) {
    // Two keys are in play: local passwords are enciphered with this stored key, and those sent to
    // the service with the key and vector of the information file. The conversion has to decipher
    // with one and encipher with the other, in both directions.
    const QString storedKey = QStringLiteral("5E2A9C7B1D4F6083A5C7E9B2D4F61A3C");
    qv::Defaults(QLatin1String(qv::kSuitePrefix) + ".QuvindraShared")
        .setValue("StoredPasswordKey", storedKey);
    // The file is read and extended, not written anew, because it also holds the server's address
    // and authority, which the client needs in later tests.
    QVariantMap info = qv::plist::readPlist(configDir() + "/CloudInfo.plist").toMap();
    info.insert("SettingsCipherKey", "settings-key-for-tests");
    info.insert("SettingsCipherIV", "0123456789abcdef");
    ASSERT_TRUE(qv::plist::writePlist(configDir() + "/CloudInfo.plist", info, qv::plist::Format::Xml));

    QVariantMap profile = localProfile();
    // toList() and toMap() give copies, so the changed entry has to be put back into the list and
    // the list back into the profile.
    QVariantList configs = profile.value("Configs").toList();
    QVariantMap first = configs[0].toMap();
    first.insert("Password2", *qv::aes256Encrypt("pdf pässword", storedKey));
    configs[0] = first;
    profile.insert("Configs", configs);
    const QVariantMap cloud = QCProfilesJson::getLocalSettingsWithParams(profile, baseFacts());
    const QString sent = cloud.value("ScanSettingForDocument").toMap().value("Password2").toString();
    EXPECT_EQ(aes256DecryptWithKeyAndIV(sent), "pdf pässword");
    // An empty password stays empty and is not turned into the cipher text of an empty string.
    EXPECT_EQ(cloud.value("ScanSettingForCard").toMap().value("Password2").toString(), "");
    const QVariantMap back = QCProfilesJson::getCloudSettingsWithParams(cloud);
    const QString stored =
        back.value("profile").toMap().value("Configs").toList()[0].toMap().value("Password2").toString();
    EXPECT_EQ(qv::aes256Decrypt(stored, storedKey), "pdf pässword");

    // The file is shared with the other tests, so the two entries are taken out again.
    info.remove("SettingsCipherKey");
    info.remove("SettingsCipherIV");
    ASSERT_TRUE(qv::plist::writePlist(configDir() + "/CloudInfo.plist", info, qv::plist::Format::Xml));
}

TEST_F(Profiles, EmptinessTests) {
    EXPECT_TRUE(QCProfilesJson::isEmptyDictionary(QVariant()));
    EXPECT_TRUE(QCProfilesJson::isEmptyDictionary(QVariantMap()));
    EXPECT_FALSE(QCProfilesJson::isEmptyDictionary(QVariantMap{{"a", 1}}));
    // Spaces, tabs and the no-break space count as nothing, and so do three spellings of null that
    // stand for a missing value.
    for (const QVariant& empty :
         {QVariant(), QVariant::fromValue(nullptr), QVariant(QString::fromUtf8(" \t\u00A0 ")),
          QVariant("(null)"), QVariant("<null>"), QVariant("null")})
        EXPECT_TRUE(QCProfilesJson::isEmptyString(empty)) << empty.toString().toStdString();
    // A line break is not among the blanks, "Null" with a capital is ordinary text, and the number
    // 0 is a value.
    for (const QVariant& text : {QVariant("\n"), QVariant(" x "), QVariant("Null"), QVariant(0)})
        EXPECT_FALSE(QCProfilesJson::isEmptyString(text)) << text.toString().toStdString();
}

TEST_F(Profiles, CallsSendTheirMethodPathAndBody) {
    const QVariantMap search{
        {"return_all", true}, {"contain_config", false}, {"serial_no", "SN-1"}, {"icon_extension", true}};
    const QVariantList profiles{
        QVariantMap{{"prof_id", "P-1"}, {"paper_size", 3}, {"mode_select_params", 0}}};
    // The expected entry is made with the client's own helper for type 93. The row therefore pins
    // that the call uses this helper, not how the helper changes the values.
    const QVariantMap cloudBody{
        {"profiles", QVariantList{qc::getStringEntriesDictionaryForFuncType(profiles[0].toMap(), 93)}},
        {"serial_no", "SN-1"}};
    // Made with the conversion that the first test checks value by value, so the rows below only
    // have to show that its result is sent unchanged.
    const QByteArray local = pretty(QCProfilesJson::getLocalSettingsWithParams(localProfile(), baseFacts()));
    // A serial number with a space and a slash is percent-encoded, so "SN 1/2" stays one path
    // segment. An empty serial number and scanner type 0 both ask for the whole list and add no
    // segment. The call for the daemon must send the same request as the ordinary one.
    checkRows({
        {"search", [search] { return getProfiles(search); }, "POST", "/api/v5/profiles", "Bearer",
         pretty(search)},
        {"profile record", [] { return postProfiles(2, "P-1", "Daily", "", 3, 1, 0, 7, "SN-1"); }, "POST",
         "/api/v5/profile", "Bearer",
         pretty({{"version", 2},
                 {"prof_id", "P-1"},
                 {"prof_name", "Daily"},
                 {"prof_desc", ""},
                 {"icon_id", 3},
                 {"classification_type", 1},
                 {"prof_type", 0},
                 {"serial_no", "SN-1"},
                 {"prof_revision", 7}})},
        {"record removal",
         [] { return deleteProfiles("P-1"); },
         "DELETE",
         "/api/v5/profile/P-1",
         "Bearer",
         {}},
        {"all cloud profiles",
         [] { return getCloudProfiles(""); },
         "GET",
         "/api/v14/cloudprofiles",
         "Bearer",
         {}},
        {"cloud profiles of a scanner",
         [] { return getCloudProfiles("SN 1/2"); },
         "GET",
         "/api/v14/cloudprofiles/SN%201%2F2",
         "Bearer",
         {}},
        {"cloud profiles of scanner type 0",
         [] { return getCloudProfilesWithScannerType(1, 0, 0); },
         "GET",
         "/api/v14/cloudprofiles",
         "Bearer",
         {}},
        {"cloud profiles written", [profiles] { return postCloudProfiles(profiles, "SN-1"); }, "POST",
         "/api/v14/cloudprofiles", "Bearer", pretty(cloudBody)},
        {"cloud profiles written by the daemon",
         [profiles] { return postCloudProfilesWithIDForResident(3, profiles, "SN-1", 0); }, "POST",
         "/api/v14/cloudprofiles", "Bearer", pretty(cloudBody)},
        {"local removal",
         [] { return DELETELocalProfile("L-1", 1, 0); },
         "DELETE",
         "/api/v12/localprofile/L-1",
         "Bearer",
         {}},
        {"local list",
         [] { return GETLocalProfiles(appList(), 1, 0); },
         "GET",
         "/api/v12/localprofiles",
         "Bearer",
         {}},
        {"display order",
         [] { return GETProfilesDisplayOrder(1, 0); },
         "GET",
         "/api/v12/ProfilesDisplayOrder",
         "Bearer",
         {}},
        {"sync without date",
         [] { return GETSyncProfiles("", {}, 1, 0); },
         "GET",
         "/api/v14/SyncProfiles",
         "Bearer",
         {}},
        {"sync since a date",
         [] { return GETSyncProfiles("2026-12-01T10:00:00Z", {}, 1, 0); },
         "GET",
         "/api/v14/SyncProfiles?last_sync_date=2026-12-01T10:00:00Z",
         "Bearer",
         {}},
        {"local profile", [] { return POSTLocalProfile(baseFacts(), localProfile(), 1, 0); }, "POST",
         "/api/v12/localprofile", "Bearer", local},
        {"local profile replaced", [] { return PUTLocalProfile(baseFacts(), localProfile(), 1, 0); }, "PUT",
         "/api/v12/localprofile", "Bearer", local},
        {"display order written",
         [] {
             // The list is not in sorted order, so the body also proves that the given order is
             // kept.
             return POSTProfilesDisplayOrder({"P-2", "P-1"}, 1, 0);
         },
         "POST", "/api/v12/ProfilesDisplayOrder", "Bearer",
         pretty({{"profile_display_order", QVariantList{"P-2", "P-1"}}})},
    });

    // A search the service cannot be sent as JSON goes out bare.
    signIn();
    server().clearRequests();
    Replies replies;
    // The call still reports 0, because a request does go out. It has neither a body nor an
    // authorization header, although the client is signed in.
    ASSERT_EQ(getProfilesWithID(1, QVariantMap{{"when", QDateTime::currentDateTimeUtc()}}, 0), 0u);
    ASSERT_TRUE(replies.waitForAnswers(1));
    const auto sent = server().requests("/api/v5/profiles");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].body.isEmpty());
    EXPECT_EQ(sent[0].header("authorization"), "");

    // Result 1 means that the arguments were refused. Null and empty differ: an empty description
    // and an empty serial number passed in the table above, while null is refused here. An id with
    // path or query characters is refused as well, not encoded.
    checkRefusals({
        {"no search", [] { return getProfiles(std::nullopt); }, 1},
        {"no profile id", [] { return postProfiles(1, QString(), "n", "d", 0, 0, 0, 0, "SN"); }, 1},
        {"no description", [] { return postProfiles(1, "P", "n", QString(), 0, 0, 0, 0, "SN"); }, 1},
        {"profile id with a path", [] { return deleteProfiles("../x"); }, 1},
        {"local profile id with a query", [] { return DELETELocalProfile("a?b", 0, 0); }, 1},
        {"no serial number", [] { return getCloudProfiles(QString()); }, 1},
        {"scanner type 13", [] { return getCloudProfilesWithScannerType(0, 13, 0); }, 1},
        {"no cloud profiles", [] { return postCloudProfiles(std::nullopt, "SN"); }, 1},
        {"sync date with &", [] { return GETSyncProfiles("2026&x=1", {}, 0, 0); }, 1},
        {"no local profile", [] { return POSTLocalProfile(baseFacts(), std::nullopt, 0, 0); }, 1},
        {"no local profile to replace", [] { return PUTLocalProfile(baseFacts(), std::nullopt, 0, 0); }, 1},
    });
    // The client is signed out only now, so the table above tests the arguments alone and result 2
    // below stems from the missing sign-in. The application list is emptied so that the last check
    // sees what the refused call stored.
    clearConnectInfo();
    QCProfilesJson::setExtAppList({});
    checkRefusals({
        {"search signed out", [search] { return getProfiles(search); }, 2},
        {"local list signed out", [] { return GETLocalProfiles(appList(), 0, 0); }, 2},
        {"display order signed out", [] { return POSTProfilesDisplayOrder({}, 0, 0); }, 2},
    });
    EXPECT_EQ(QCProfilesJson::extAppList(), appList()) << "a refused list call keeps its application list";
}

TEST_F(Profiles, AnswersAreFilteredByScannerTypeAndLocalProfilesConverted) {
    signIn();
    // The group names differ in letter case, and the last group has no "profiles", which gives the
    // filter both cases to deal with.
    const QByteArray grouped =
        R"({"cloud_profiles":[{"scanner_type":"robin","profiles":[{"prof_id":"R"}]},
                              {"scanner_type":"FALCON","profiles":[{"prof_id":"F"}]},
                              {"scanner_type":"Merlin"}]})";
    server().setReply("GET", "/api/v14/cloudprofiles", 200, grouped);
    struct Case {
        int64_t scannerType;
        QVariantList profiles; // empty: no "profiles" when `filtered` is false
        bool filtered;
    };
    // Type 3 picks the FALCON group. Type 12 finds Merlin, which has no profiles, and type 5 finds
    // no group; both give an empty list. Type 0 does not filter, so the answer keeps its groups
    // and gets no "profiles" of its own.
    for (const Case& c : {Case{3, {QVariantMap{{"prof_id", "F"}}}, true}, Case{12, {}, true},
                          Case{5, {}, true}, Case{0, {}, false}}) {
        SCOPED_TRACE(c.scannerType);
        Replies replies;
        ASSERT_EQ(getCloudProfilesWithScannerType(2, c.scannerType, 1), 0u);
        ASSERT_TRUE(replies.waitForAnswers(1));
        const QVariantMap answer = replies.notes[0].userInfo;
        ASSERT_EQ(replies.notes[0].name, QCloudDidSuccessfullReceiveDataNotification);
        EXPECT_EQ(answer.contains("profiles"), c.filtered);
        if (c.filtered) {
            const QVariantList got = answer.value("profiles").toList();
            ASSERT_EQ(got.size(), c.profiles.size());
            if (!got.isEmpty()) {
                EXPECT_EQ(got[0].toMap().value("prof_id"), c.profiles[0].toMap().value("prof_id"));
            }
        }
    }
    // The prepared reply stays on the shared server and would answer later tests too.
    server().clearReply("GET", "/api/v14/cloudprofiles");

    // The local profiles of a list come back in the local form, converted with the list's
    // application list.
    const QVariantMap cloud = QCProfilesJson::getLocalSettingsWithParams(localProfile(), baseFacts());
    server().setReply(
        "GET", "/api/v12/localprofiles", 200,
        QJsonDocument::fromVariant(QVariantMap{{"LocalProfiles", QVariantList{cloud}}}).toJson());
    Replies list;
    ASSERT_EQ(GETLocalProfiles(appList(), 5, 1), 0u);
    ASSERT_TRUE(list.waitForAnswers(1));
    const QVariantList converted = list.notes[0].userInfo.value("LocalProfiles").toList();
    ASSERT_EQ(converted.size(), 1);
    const QVariantMap profile = converted[0].toMap().value("profile").toMap();
    EXPECT_EQ(profile.value("Save Folder").toString(), "/home/other/Dazu/Receipts");
    EXPECT_EQ(profile.value("Setting Name").toString(), "Daily");
    EXPECT_EQ(converted[0].toMap().value("baseDict").toMap().value("SerialNo").toString(), "SN-1");
    server().clearReply("GET", "/api/v12/localprofiles");

    // A sync answer without local profiles gets an empty list.
    server().setReply("GET", "/api/v14/SyncProfiles", 200, R"({"CloudProfiles":[]})");
    // The collector `list` is still registered and receives this answer too. A new one makes
    // notes[0] the answer to this call.
    Replies sync;
    ASSERT_EQ(GETSyncProfiles("", appList(), 6, 1), 0u);
    ASSERT_TRUE(sync.waitForAnswers(1));
    // The presence of the key is tested on its own, because value() on a missing key would also
    // give an empty list.
    EXPECT_TRUE(sync.notes[0].userInfo.contains("LocalProfiles"));
    EXPECT_TRUE(sync.notes[0].userInfo.value("LocalProfiles").toList().isEmpty());
    server().clearReply("GET", "/api/v14/SyncProfiles");
}

// Waits for the one answer of a call and gives it.
qv::Notification answerOf(const std::function<unsigned()>& call) {
    Replies replies;
    EXPECT_EQ(call(), 0u);
    EXPECT_TRUE(replies.waitForAnswers(1)) << "no answer";
    // The first answer ends the wait, so the loop runs a little longer to let a second one show
    // before exactly one is required.
    Replies::settle();
    EXPECT_EQ(replies.answers(), 1u);
    // The checks above do not leave the function when they fail, so reading the first entry has to
    // be guarded.
    return replies.notes.empty() ? qv::Notification{} : replies.notes[0];
}

TEST_F(Profiles, LocalProfilesAndRecordsKeptByTheServiceComeBack) {
    // The server keeps profiles between tests, so they are cleared at both ends. The steps between
    // build on one another and cannot be reordered.
    server().clearProfiles();
    signIn();
    QVariantMap profile = localProfile();
    EXPECT_EQ(answerOf([&] { return POSTLocalProfile(baseFacts(), profile, 1, 0); }).name,
              QCloudDidSuccessfullReceiveDataNotification);
    profile.insert("Setting Name", "Renamed");
    EXPECT_EQ(answerOf([&] { return PUTLocalProfile(baseFacts(), profile, 2, 0); }).name,
              QCloudDidSuccessfullReceiveDataNotification);
    QVariantMap other = profile;
    other.insert("ProfileID", "P-unknown");
    // Replacing does not create: an id the service does not hold is answered with an error, whose
    // code ends in the digits of status 404.
    const qv::Notification unknown = answerOf([&] { return PUTLocalProfile(baseFacts(), other, 3, 0); });
    EXPECT_EQ(unknown.name, QCloudDidReceiveErrorNotification);
    EXPECT_EQ(code(unknown), 0x10404u);

    const qv::Notification list = answerOf([] { return GETLocalProfiles(appList(), 4, 0); });
    const QVariantList kept = list.userInfo.value("LocalProfiles").toList();
    // A single entry shows that the second call replaced the first profile and that the refused
    // one was not kept.
    ASSERT_EQ(kept.size(), 1);
    const QVariantMap back = kept[0].toMap().value("profile").toMap();
    EXPECT_EQ(back.value("Setting Name").toString(), "Renamed");
    EXPECT_EQ(back.value("ProfileID").toString(), "P-1");
    EXPECT_EQ(back.value("Save Folder").toString(), "/home/other/Dazu/Receipts");
    EXPECT_EQ(back.value("Configs").toList().size(), 4);
    // The revision is 5 and not 6, because both calls start from the 4 in baseFacts and replacing
    // adds nothing.
    EXPECT_EQ(kept[0].toMap().value("baseDict").toMap().value("prof_revision").toInt(), 5);

    EXPECT_EQ(answerOf([] { return DELETELocalProfile("P-1", 5, 0); }).name,
              QCloudDidSuccessfullReceiveDataNotification);
    // Removing the same id again is an error and not a silent success.
    EXPECT_EQ(code(answerOf([] { return DELETELocalProfile("P-1", 6, 0); })), 0x10404u);
    EXPECT_TRUE(answerOf([] { return GETLocalProfiles(appList(), 7, 0); })
                    .userInfo.value("LocalProfiles")
                    .toList()
                    .isEmpty());

    // Both records have the serial number searched for below, so a single result proves that the
    // removal took R-1 and left R-2 alone.
    for (const char* id : {"R-1", "R-2"})
        answerOf([id] { return postProfiles(1, id, "Name", "", 2, 0, 0, 1, "SN-1"); });
    answerOf([] { return deleteProfiles("R-1"); });
    const QVariantList records = answerOf([] {
                                     return getProfiles(QVariantMap{{"serial_no", "SN-1"}});
                                 })
                                     .userInfo.value("profiles")
                                     .toList();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].toMap().value("prof_id").toString(), "R-2");
    EXPECT_EQ(records[0].toMap().value("icon_id").toInt(), 2);
    server().clearProfiles();
}

} // namespace
