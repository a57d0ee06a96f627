// Profiles and templates turned into display objects: the template steps per scanner model, the
// merge with an extension application's settings, and the small conversions.

#include "../../model/tests/LogCapture.h"
#include "RulesFixture.h"

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

QVTemplate templateOf(qint64 id, QVProfile profile) {
    QVTemplate t;
    t.TemplateID = id;
    t.Icon = QStringLiteral("012");
    t.TemplateName = QVariantMap{{"English", "Scan to folder"}, {"Japanese", "Scan to folder"}};
    t.ShortDescription = QVariantMap{{"English", "Short"}};
    t.Profile = std::move(profile);
    return t;
}

QVExtApplication extension(qint64 command, const QString& bundle, const QString& location, qint64 type = 0) {
    QVExtApplication r;
    r.ApplicationType = type;
    r.ApplicationCommand = command;
    r.ApplicationBundle = bundle;
    r.ApplicationLocation = location;
    return r;
}

class Conversion : public RulesTest {};

} // namespace

TEST_F(Conversion, TemplateStepsByScannerModel) {
    struct Case {
        qint64 device;
        qint64 templateID;
        QString folder;         // SaveFolder shown
        qint64 photoCorrection; // AutoHosei of the photo detail
        qint64 cardButton;      // ButtonDefination of the business-card detail
        qint64 photoButton;     // ButtonDefination of the photo detail
    };
    const Case cases[] = {
        {16, 1, "/home/user/Roots", 0, 1, 2},     {17, 1, "/home/user/Roots", 1, 1, 2},
        {18, 2, "/home/user/Documents", 1, 1, 2}, {19, 12, "/home/user/Pictures", 1, 1, 2},
        {23, 1, "/home/user/Roots", 0, 1, 2},     {30, 1, "/home/user/Roots", 0, 2, 2},
        {31, 1, "/home/user/Roots", 0, 2, 2},     {32, 1, "/home/user/Roots", 1, 2, 2},
        {40, 1, "/home/user/Roots", 0, 2, 2},     {50, 47, "/home/user/Documents", 1, 1, 2},
        {51, 42, "/home/user/Roots", 1, 1, 2},    {52, 47, "/home/user/Documents", 1, 1, 1},
    };
    QVComSetting common;
    common.Folder.RootFolder = QStringLiteral("~/Roots");
    env.commonData = [common] { return std::optional<QVComSetting>(common); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        QVProfile p = profileWith({1, 2, 3, 4});
        p.Configs[3].ButtonDefination = 2; // the photo scans one side
        const auto o = engine().template2DisplayObject(c.device, templateOf(c.templateID, p), -1);
        EXPECT_EQ(o->SaveFolder->strValue, c.folder);
        EXPECT_EQ(o->SettingName->strValue, "Scan to folder");
        EXPECT_EQ(o->ProfileIcon->strValue, "012");
        const auto detail = [&](qint64 t) { return o->DocDetails[t - 1]; };
        EXPECT_EQ(detail(4)->AutoHosei->value, c.photoCorrection);
        EXPECT_EQ(detail(2)->ButtonDefination->value, c.cardButton);
        EXPECT_EQ(detail(4)->ButtonDefination->value, c.photoButton);
    }
}

TEST_F(Conversion, TemplateFolderWithoutCommonSettingsAndEmptyFolder) {
    QVProfile p = profileWith({1});
    EXPECT_EQ(engine().template2DisplayObject(16, templateOf(1, p), -1)->SaveFolder->strValue,
              "/home/user/Documents/Quvindra Zove folder");
    p.SaveFolder.clear();
    EXPECT_EQ(engine().template2DisplayObject(16, templateOf(1, p), -1)->SaveFolder->strValue, "");
}

TEST_F(Conversion, LongPageFollowsTheTemplateUnlessTheGroupIs99) {
    QVProfile p = profileWith({1, 2, 3, 4});
    p.ContinueScan = 2;
    p.DocType = 1;
    EXPECT_EQ(engine().template2DisplayObject(51, templateOf(1, p), -1)->LongPageSizeScan->value, 1);
    EXPECT_EQ(engine().template2DisplayObject(51, templateOf(1, p), 99)->LongPageSizeScan->value, 0);
    EXPECT_EQ(engine().template2DisplayObject(50, templateOf(1, p), -1)->LongPageSizeScan->value, 0);
}

TEST(TemplateIcon, KeepsOfferedNumbersOnly) {
    const std::pair<const char*, const char*> cases[] = {{"012", "012"}, {"97", "97"}, {"+5", "+5"},
                                                         {"98", "001"},  {"0", "001"}, {"010", "001"},
                                                         {"1a", "001"},  {"", "001"},  {"-3", "001"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(NSProfileMethods::getTemplateIcon(in), out) << in;
}

TEST_F(Conversion, EmptyConfigsAndOutOfRangeDestinations) {
    const auto o = engine().profileST2DisplayObject(16, QVProfile(), false, false);
    EXPECT_TRUE(o->DocDetails.isEmpty());
    QVProfile p;
    p.Destination = 7;
    EXPECT_EQ(NSProfileMethods::distinguishProfileType(p), QVDestination::Destination_Folder);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(NSProfileMethods::distinguishProfileType(QVariant(QStringLiteral("text"))),
              QVDestination::Destination_Folder);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Profile Data Error(distinguishProfileType)\n");
}

TEST_F(Conversion, MergedExtensionApplicationLocksTheKeysItFixes) {
    const QString location = QStringLiteral("/opt/bridge");
    QVComSetting common;
    common.ExtensionAppList = {extension(403, "com.example.bridge", location)};
    env.commonData = [common] { return std::optional<QVComSetting>(common); };
    env.applicationAt = [location](const QString& l) {
        return l == location ? std::optional<InstalledApplication>(InstalledApplication{"Bridge", ""})
                             : std::nullopt;
    };
    QVProfile p = profileWith({1, 3});
    p.ApplicationID = 403;
    p.SettingName = QStringLiteral("Stored");
    bool englishSeen = true;
    env.mergeAppProfile = [&](const QVariantMap& profile, const QVariantMap&, qint64, qint64, bool english) {
        englishSeen = english;
        QVariantMap merged = profile;
        merged["Page Size Code"] = 1;
        return std::optional<QVariantMap>(QVariantMap{
            {"ProfileData", merged},
            {"UsedKeys", QVariantMap{{"CommonKeys", QStringList{"Page Size Code"}},
                                     {"ConfigKeys", QVariantMap{{"3", QStringList{"File Format"}}}}}}});
    };
    // Without stored settings the stored profile is shown unmerged, never the defaults.
    auto o = engine().profileST2DisplayObject(16, p, false, false);
    EXPECT_EQ(o->SettingName->strValue, "Stored");
    EXPECT_TRUE(o->PageSizeCode->canSave);

    env.extAppSettings = [] {
        return QVariantMap{{"com.example.bridge", QVariantMap{{"Info", QVariantMap()}}}};
    };
    o = engine().profileST2DisplayObject(16, p, false, false);
    EXPECT_TRUE(englishSeen); // no region "JP": the English version
    EXPECT_EQ(o->PageSizeCode->value, 1);
    EXPECT_FALSE(o->PageSizeCode->canSave);
    EXPECT_FALSE(o->PageSizeCode->isEnable);
    EXPECT_TRUE(o->DocType->canSave);
    EXPECT_FALSE(o->DocDetails[1]->FileFormat->canSave);
    EXPECT_TRUE(o->DocDetails[0]->FileFormat->canSave);

    // A merge that fails shows the stored profile as it is.
    env.mergeAppProfile = [](const QVariantMap&, const QVariantMap&, qint64, qint64, bool) {
        return std::optional<QVariantMap>(QVariantMap{{"ProfileData", "broken"}});
    };
    o = engine().profileST2DisplayObject(16, p, false, false);
    EXPECT_EQ(o->SettingName->strValue, "Stored");
    EXPECT_TRUE(o->PageSizeCode->canSave);
}

TEST(FoundationObj, ParsesJsonAndLogsATruncatedText) {
    LogCapture log;
    const auto array = NSProfileMethods::getFoundationObj(QStringLiteral("[1, \"a\"]"));
    ASSERT_TRUE(array);
    EXPECT_EQ(array->toList().size(), 2);
    EXPECT_FALSE(NSProfileMethods::getFoundationObj(QStringLiteral("{\"a\": [1,")));
    ASSERT_EQ(log.at(1).size(), 1);
    EXPECT_TRUE(log.at(1).first().contains("failed to getFoundationObj!"));
}
