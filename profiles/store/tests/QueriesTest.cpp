// The application, label, scanner and language questions over hand-built slices.
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/Vocabulary.h"

#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

using namespace qv::profiles;
using qv::redux::StateDict;

namespace {

// Puts the slice under the key the queries look up. An empty slice still exists, which some
// queries answer differently from having no state at all.
StateDict treeWith(const QVariantMap& slice) {
    return StateDict{{"ProfileCommon", slice}};
}

QVExtApplication app(qint64 command, const QString& bundle, qint64 type = 2) {
    QVExtApplication a;
    a.ApplicationCommand = command;
    a.ApplicationBundle = bundle;
    a.ApplicationType = type;
    return a;
}

// Unlike app(), this builds the display form with a name and a location, from which the log name
// is derived. Type 2 is the default, and the one candidate given type 3 is the one reported as an
// SDK application.
QVDisplayAppObject shown(qint64 command, const QString& name, const QString& bundle = {},
                         const QString& location = {}, qint64 type = 2) {
    QVDisplayAppObject a;
    a.ApplicationCommand = command;
    a.ApplicationName = name;
    a.ApplicationBundle = bundle;
    a.ApplicationLocation = location;
    a.ApplicationType = type;
    return a;
}

} // namespace

TEST(ProfileCommonQueries, ApplicationSettingsFlagsAndCloudTemplateNames) {
    QVComSetting common;
    common.ExtensionAppList = {app(7, "b.seven"), app(8, "b.eight"), app(9, "b.nine")};
    // The flags count only as numbers: the string "1" for b.eight does not reserve its profiles.
    // The value for b.nine is not a dictionary, so it is treated as having no settings, just like
    // application 10, which is not in the list.
    const QVariantMap settings{
        {"b.seven", QVariantMap{{"Launch", QVariantMap{{"HideAppList", 1}, {"DisableScanButton", 1}}}}},
        {"b.eight", QVariantMap{{"Launch", QVariantMap{{"HideAppList", 0}, {"DisableScanButton", "1"}}}}},
        {"b.nine", 3}};
    const StateDict t = treeWith({{"Common", QVariant::fromValue(common)}, {"ExtAppSettings", settings}});
    struct Row {
        qint64 appID;
        bool hidden, reserved;
    } rows[] = {{7, true, true}, {8, false, false}, {9, false, false}, {10, false, false}};
    for (const Row& r : rows) {
        EXPECT_EQ(QVProfileCommon::isHideAppList(t, r.appID), r.hidden) << r.appID;
        EXPECT_EQ(QVProfileCommon::isReserveProfile(t, r.appID), r.reserved) << r.appID;
    }
    EXPECT_FALSE(QVProfileCommon::getExtAppSettingByBundleID(t, "b.nine"));
    EXPECT_EQ(QVProfileCommon::getAppByID(t, "b.eight")->ApplicationCommand, 8);
    EXPECT_FALSE(QVProfileCommon::getAppByID(std::nullopt, "b.eight"));

    // Cloud application -> template id, the application id matching too.
    QVTemplateType group;
    // The first entry has the template id expected for application 300 but carries application
    // 301. It must be skipped for both: 300 goes on to "Thirty", and 301 goes on to template 32.
    // Matching by one of the two ids alone would return "wrong app".
    for (auto [templateID, appID, name] : {std::tuple{30, 301, "wrong app"},
                                           {30, 300, "Thirty"},
                                           {32, 301, "ThirtyTwo"},
                                           {28, 302, "TwentyEight"},
                                           {29, 303, "TwentyNine"},
                                           {49, 306, "FortyNine"}}) {
        QVTemplate tpl;
        tpl.TemplateID = templateID;
        tpl.Profile.ApplicationID = appID;
        tpl.defaultName = QString(name);
        group.Templates << tpl;
    }
    const StateDict withTemplates =
        treeWith({{"Templates", QVariant::fromValue(QList<QVTemplateType>{group})}});
    // Application 304 has no template in the group, so its name is empty.
    const std::pair<qint64, const char*> names[] = {{300, "Thirty"},      {301, "ThirtyTwo"},
                                                    {302, "TwentyEight"}, {303, "TwentyNine"},
                                                    {306, "FortyNine"},   {304, ""}};
    for (const auto& [cloudApp, name] : names) {
        EXPECT_EQ(QVProfileCommon::getCloudAppNameFromTemplate(withTemplates, cloudApp), name) << cloudApp;
    }
    EXPECT_EQ(QVProfileCommon::getCloudAppNameFromTemplate(treeWith({}), 300), "");
}

TEST(ProfileCommonQueries, ApplicationNameForTheLog) {
    const QString prefix = qv::kSuitePrefix;
    // Commas and double quotes in names and paths become underscores in the log name. For
    // application 1, the last path component Word, "Bridge".desktop turns into Word_ _Bridge_,
    // gets the ending .app in place of .desktop, and is preceded by "Quelt ". Application 7 has
    // neither bundle nor location, so its plain name is cleaned instead.
    QList<QVDisplayAppObject> candidates{
        shown(1, "Word", prefix + ".WordBridge", "/opt/apps/Word, \"Bridge\".desktop"),
        shown(2, "Plain", "x", "/opt/apps/plain"),
        shown(3, "Sdk", "sdk", "", 3),
        shown(4, "Box", "com.getdropbox.dropbox"),
        shown(5, "Note", "com.evernote.Evernote"),
        shown(6, "Picker", prefix + ".ActionPicker"),
        shown(7, "Named, \"x\""),
    };
    // The argument selects the built-in entries. With 1 the list holds 305 but not 304, which is
    // why 304 is looked up below as an unknown application.
    candidates << QVProfileCommon::builtInLogApps(1);
    struct Row {
        qint64 appID;
        const char* name;
        // An empty value means that the lookup finds nothing and must leave the caller's flag
        // alone.
        std::optional<bool> sdk;
    } rows[] = {
        {1, "Quelt Word_ _Bridge_.app", false},
        {2, "plain.app", false},
        {3, "Sdk", true},
        {4, "Dropbox", false},
        {5, "Evernote", false},
        {6, "ActionPickerClassic", false},
        {7, "Named_ _x_", false},
        {0, "Non", false},
        {305, "ShowFinder", false},
        {304, "Non", std::nullopt},
    };
    for (const Row& r : rows) {
        bool sdk = false;
        bool* out = &sdk;
        if (!r.sdk) sdk = true; // must stay as it was
        EXPECT_EQ(QVProfileCommon::appNameForLog(candidates, r.appID, out), r.name) << r.appID;
        // For the row without an expected flag the fallback is true, the value set before the
        // call, so a write of false would show up here.
        EXPECT_EQ(sdk, r.sdk.value_or(true)) << r.appID;
    }
    // The flag pointer may be null. When the callable answers true, the name gains the ending .app
    // that the same application lacks in the table above.
    EXPECT_EQ(QVProfileCommon::appNameForLog(candidates, 5, nullptr, [] { return true; }), "Evernote.app");
    EXPECT_EQ(QVProfileCommon::builtInLogApps(0).last().ApplicationCommand, 304);
}

TEST(ProfileCommonQueries, ProfilesLabelsScannersOwnersAndLanguages) {
    // Only A lists P1. Asking about P1 with serial "A" gives false and with "B" gives true, so the
    // query looks for use on scanners other than the one named.
    QVDevice a, b;
    a.DeviceSerialNo = "A";
    a.Profiles = {QVProfileSimple{}};
    a.Profiles[0].ID = "P1";
    b.DeviceSerialNo = "B";
    b.DeviceMode = 2;
    QVProfile p1, p2;
    p1.Labels = {"L2", "L1"};
    p2.Labels = {"L3", "L2"};
    const StateDict t = treeWith({{"Devices", QVariant::fromValue(QList<QVDevice>{a, b})},
                                  {"Profiles", QVariant::fromValue(QList<QVProfile>{p1, p2})},
                                  {"SelectDevice", QVariant::fromValue(b)}});
    EXPECT_FALSE(QVProfileCommon::checkProfileUsed(t, "P1", "A"));
    EXPECT_TRUE(QVProfileCommon::checkProfileUsed(t, "P1", "B"));
    // L1 is passed in and also appears in the first profile, and L2 is in both profiles, yet each
    // is returned once.
    EXPECT_EQ(QVProfileCommon::getAllLabels(t, {"L1"}), (QStringList{"L1", "L2", "L3"}));
    EXPECT_EQ(QVProfileCommon::getAllLabels(treeWith({{"Profiles", QVariantList{}}}), {"L1"}),
              QStringList{"L1"});
    // A missing profile list gives an empty result and even drops the labels passed in, whereas an
    // empty list, as in the check before, returns them.
    EXPECT_EQ(QVProfileCommon::getAllLabels(treeWith({}), {"L1"}), QStringList{});
    // The selected scanner is stored here as a plain dictionary instead of a typed value, and its
    // mode is still read. The scanner list is empty, so the mode comes from the selection itself.
    EXPECT_EQ(
        QVProfileCommon::getDeviceMode(treeWith({{"Devices", QVariantList{}}, {"SelectDevice", b.toDict()}})),
        2);
    EXPECT_EQ(QVProfileCommon::getDeviceMode(treeWith({})), -1);

    // The profile's application in 203-206 / 403-406 missing from the display object: 92.
    for (auto [profileApp, shownApp, code] :
         {std::tuple{205, 0, 92}, {205, 205, 0}, {205, 7, 0}, {404, 0, 92}, {207, 0, 0}, {202, 0, 0}}) {
        QVProfile p;
        p.ApplicationID = profileApp;
        QVDisplayObject obj;
        // The field is a pointer, so the control has to be created before its value can be set.
        obj.ApplicationID = ControlPtr::create();
        obj.ApplicationID->value = shownApp;
        EXPECT_EQ(QVProfileCommon::checkProfileByApp(p, obj), code) << profileApp << " " << shownApp;
    }

    // Owners by destination.
    QVComSetting common;
    // Destinations 0 and 4 compare the owner with this id exactly, including case. Destination 2
    // compares with the account in upper case without dashes, so "account-12" matches "ACCOUNT12"
    // only. Destination 3 keeps the dashes and accepts the upper-case account, or the upper-case
    // user id when an account is present.
    common.UserID = "User-1";
    struct Owner {
        qint64 type;
        const char* user;
        std::optional<QString> account;
        bool mine;
    } owners[] = {
        {0, "User-1", {}, true},
        {0, "user-1", {}, false},
        {4, "User-1", {}, true},
        {2, "ACCOUNT12", QString("account-12"), true},
        {2, "account-12", QString("account-12"), false},
        {2, "User-1", {}, false},
        {3, "ACCOUNT-12", QString("account-12"), true},
        {3, "USER-1", QString("account-12"), true},
        {3, "User-1", {}, false},
    };
    for (const Owner& o : owners)
        EXPECT_EQ(QVProfileCommon::isProfileCreateByUser(std::nullopt, o.user, o.type, common, o.account),
                  o.mine)
            << o.type << " " << o.user;
    // Without common settings there is no user to compare with, so the profile is not the user's
    // own.
    EXPECT_FALSE(QVProfileCommon::isProfileCreateByUser(std::nullopt, "User-1", 0, std::nullopt, {}));

    using L = Languages;
    // Matching is by listed spelling and not by language prefix: "fr-CA" gives French, but "de-AT"
    // falls back to English. Case is not ignored either, since "DE" is accepted and "Ja" is not. A
    // missing locale is English as well.
    const std::pair<std::optional<QString>, L> languages[] = {
        {std::nullopt, L::LAN_EN}, {"en-GB", L::LAN_EN},   {"fr-CA", L::LAN_FR}, {"pt-BR", L::LAN_PT},
        {"ru", L::LAN_RU},         {"ko", L::LAN_KO},      {"ja", L::LAN_JA},    {"Ja", L::LAN_EN},
        {"DE", L::LAN_DE},         {"de-AT", L::LAN_EN},   {"it", L::LAN_IT},    {"es", L::LAN_ES},
        {"zh-hans", L::LAN_ZH},    {"zh-Hant", L::LAN_ZT}, {"zh-HK", L::LAN_EN}, {"nl", L::LAN_NL},
        {"pl", L::LAN_PL},         {"ar", L::LAN_AR},      {"EN", L::LAN_EN}};
    for (const auto& [loc, language] : languages)
        EXPECT_EQ(QVProfileCommon::getLocalLanguage(loc), language) << loc.value_or("none").toStdString();
    EXPECT_TRUE(QVProfileCommon::getCurSystemLanIsSupportAE(QString("fr-CA")));
    EXPECT_FALSE(QVProfileCommon::getCurSystemLanIsSupportAE(QString("de")));
    EXPECT_FALSE(QVProfileCommon::getCurSystemLanIsSupportAE(std::nullopt));
}

// The template comes from the state when the slice has templates, and from the file when there is
// no slice. Either way the returned profile gets a new id, so even a failed lookup yields a usable
// record.
TEST(ProfileCommonQueries, AIProfileFromTheStateOrTheBuiltInFile) {
    QVTemplate ai;
    ai.TemplateID = 52;
    ai.Profile.SettingName = "AI";
    QVTemplateType aiGroup;
    // The AI group is found by its type 6. Another group stands before it in the state and in the
    // file, so taking the first group would fail.
    aiGroup.type = 6;
    aiGroup.Templates = {ai};
    QVTemplateType other;
    other.type = 1;
    QVComSetting common;
    common.UserID = "U7";
    common.UserName = "Seven";
    const StateDict withAI =
        treeWith({{"Templates", QVariant::fromValue(QList<QVTemplateType>{other, aiGroup})},
                  {"Common", QVariant::fromValue(common)}});
    // A path that cannot be read shows that the results below come from the state.
    const QString noFile = "/nonexistent/Template.plist";

    // Two calls with the same input must give different ids, or two added AI profiles would
    // collide. An id has 32 characters, upper case and without dashes.
    const QVProfile a = QVProfileCommon::getAIProfile(withAI, noFile, 17);
    const QVProfile b = QVProfileCommon::getAIProfile(withAI, noFile, 17);
    EXPECT_EQ(a.ProfileID.size(), 32);
    EXPECT_FALSE(a.ProfileID.contains('-'));
    EXPECT_EQ(a.ProfileID, a.ProfileID.toUpper());
    EXPECT_NE(a.ProfileID, b.ProfileID);
    // The owner is filled in from the common settings, not from the template, which has no user
    // set.
    EXPECT_EQ(a.UserID, "U7");
    EXPECT_EQ(a.UserName, "Seven");

    // Templates without an AI group: the file is not read, the empty template is used.
    const QVProfile empty = QVProfileCommon::getAIProfile(
        treeWith({{"Templates", QVariant::fromValue(QList<QVTemplateType>{other})}}), noFile, 17);
    EXPECT_EQ(empty.ProfileID.size(), 32);
    EXPECT_NE(empty.SettingName, "AI");

    // No slice: the built-in file.
    QTemporaryDir dir;
    // The directory is temporary and removed at the end of the test, so the file has to be read
    // while it is in scope.
    const QString file = dir.filePath("Template.plist");
    QVariantMap aiDict = ai.toDict();
    // The file names its keys "TemplateTypes", "Type" and "Templates". Writing it must succeed
    // before going on, because an unreadable file silently leads to the empty template and the
    // later comparison would mislead.
    ASSERT_TRUE(qv::plist::writePlist(
        file,
        QVariantMap{
            {"TemplateTypes", QVariantList{QVariantMap{{"Type", 1}, {"Templates", QVariantList{}}},
                                           QVariantMap{{"Type", 6}, {"Templates", QVariantList{aiDict}}}}}},
        qv::plist::Format::Xml));
    const QVProfile fromFile = QVProfileCommon::getAIProfile(std::nullopt, file, 17);
    EXPECT_EQ(fromFile.ProfileID.size(), 32);
    EXPECT_EQ(fromFile.SettingName, a.SettingName); // the AI template of the file
    // An unreadable file is not an error for the caller: the result has the setting name of the
    // empty template and still carries a full id.
    const QVProfile unreadable = QVProfileCommon::getAIProfile(std::nullopt, noFile, 17);
    EXPECT_EQ(unreadable.ProfileID.size(), 32);
    EXPECT_EQ(unreadable.SettingName, empty.SettingName);

    // -1 means that nothing has been stored yet. This check has to come before the value is
    // written below.
    EXPECT_EQ(QVProfileCommon::getCurrentShowAddAIProfileWindow(), -1);
    qv::Defaults("jp.co.quelt.QvhResident").setValue("isShowAddAIProfileWindow", 1);
    EXPECT_EQ(QVProfileCommon::getCurrentShowAddAIProfileWindow(), 1);
}

TEST(ProfileCommonQueries, LogNameOfTheBuiltInEntriesWithoutAStore) {
    // The flag starts as true so that the false expected afterwards proves it was written.
    bool sdk = true;
    EXPECT_EQ(QVProfileCommon::getAppNameForLog(304, 0, &sdk), "ShowQuvindraDazu");
    EXPECT_FALSE(sdk);
    // The second argument picks the built-in set, as with builtInLogApps: 304 is found with 0 and
    // 305 with 1. An id in neither set gives "Non".
    EXPECT_EQ(QVProfileCommon::getAppNameForLog(305, 1, nullptr), "ShowFinder");
    EXPECT_EQ(QVProfileCommon::getAppNameForLog(9999, 0, nullptr), "Non");
}

TEST(Queries, SwitchTitleNamesTheServiceOfTheDestination) {
    // The title is taken from the localized strings instead of being spelled out, so the test
    // holds in other languages as long as the placeholder is there.
    const QString format = qv::strings::localizedString("IDS_Title_SwitchAI");
    ASSERT_TRUE(format.contains("%@"));
    // Destinations 2 and 3 share one service name. Those with an empty name expect no title at
    // all, not a title with a blank in it.
    const std::pair<qint64, QString> rows[] = {
        {0, "Quvindra Zove"}, {1, ""}, {2, "Quvindra Cloud"}, {3, "Quvindra Cloud"}, {4, ""}};
    for (const auto& [destination, service] : rows) {
        QVDisplayObject object;
        object.Destination = ControlPtr::create();
        object.Destination->value = destination;
        // QString::replace changes the string in place, so each row works on a copy and the format
        // keeps its placeholder for the next row.
        const QString expected = service.isEmpty() ? QString() : QString(format).replace("%@", service);
        EXPECT_EQ(QVProfileCommon::getSwitchTitle(object), expected) << destination;
    }
}

TEST(SystemQueries, TheWifiNameComesFromTheProviderAndTheToolsMustBeInstalled) {
    struct Fake : WifiNetworkProvider {
        QString name;
        QString currentSsid() const override { return name; }
    };
    auto fake = std::make_shared<Fake>();
    // The provider is shared by the whole process. The test keeps its own pointer to the same
    // object, so changing the name in the loop changes what the query reads. It is taken out again
    // afterwards so that later tests do not see it.
    WifiNetworkProvider::setShared(fake);
    for (const auto& [given, shown] : std::vector<std::pair<QString, QString>>{
             {"Office 5G", "Office 5G"}, {"  \tHome net \t", "Home net"}, {"", ""}}) {
        fake->name = given;
        // Spaces and tabs around the name are removed while inner spaces stay, so "Home net"
        // remains two words. An empty name is passed on as empty.
        EXPECT_EQ(QVProfileCommon::getOS15SSIDByCommand(), shown);
    }
    WifiNetworkProvider::setShared(nullptr);

    // A tool the registry does not know, and the wizard, which has no helper here.
    qv::launch::Registry::shared().clear();
    EXPECT_FALSE(QVProfileCommon::launchAppForNP(1, {"-a"}));
    EXPECT_FALSE(QVProfileCommon::launchAppForNP(0, {}));
    // No process identifier exists until a launch succeeds, so this has to be checked before the
    // tool is started below. The two failed launches must not leave one behind.
    EXPECT_FALSE(QVProfileCommon::appProcessIdentifierForNP());
    // An installed tool starts with the mode as its arguments.
    qv::launch::Program tool;
    // The registry finds programs by bundle id, so the entry must use the very id that the
    // launcher derives from tool number 2.
    tool.bundleId = QVProfileCommon::helperBundleIdForNP(2);
    tool.executable = "/bin/true";
    qv::launch::Registry::shared().setProgram(tool);
    EXPECT_TRUE(QVProfileCommon::launchAppForNP(2, {"--check"}));
    EXPECT_TRUE(QVProfileCommon::appProcessIdentifierForNP());
    // The registry is shared as well. It is emptied again so that the installed tool does not leak
    // into other tests.
    qv::launch::Registry::shared().clear();
}

namespace {

// A delegate with the answers the case gives.
struct Delegate : ProfileApplicationDelegate {
    // The defaults describe a delegate that knows nothing: no scanner, type -1, no controller, no
    // home settings, no manager and no country. A case then sets just the answers it is about.
    std::optional<QVDevice> preferences;
    qint64 preferencesType = -1;
    bool mainController = false;
    std::optional<QVariantMap> home;
    bool manager = false;
    QString country;
    std::optional<QVDevice> preferencesSelectedScanner() const override { return preferences; }
    qint64 preferencesDeviceType() const override { return preferencesType; }
    bool hasMainProfileController() const override { return mainController; }
    std::optional<QVariantMap> homeSettings() const override { return home; }
    bool managerInstalled() const override { return manager; }
    QString cloudCountryCode() const override { return country; }
};

QVDevice device(const QString& serial, qint64 type) {
    QVDevice d;
    d.DeviceSerialNo = serial;
    d.DeviceType = type;
    return d;
}

} // namespace

TEST(ProfileCommonQueries, TheScannerTheApplicationWorksWith) {
    // The windows' state holds WIN1 both as the selection and in the scanner list, so it can
    // supply a serial and a type whenever it is consulted.
    const StateTree state = treeWith({{"SelectDevice", QVariant::fromValue(device("WIN1", 17))},
                                      {"Devices", QVariant::fromValue(QList<QVDevice>{device("WIN1", 17)})}});
    // Two scanners are listed so that taking the first one can be told from taking another. HOME2
    // has no type, which would also show as a wrong answer.
    const QVariantMap home{
        {"Devices", QVariantList{QVariantMap{{"DeviceSerialNo", "HOME1"}, {"DeviceType", 30}},
                                 QVariantMap{{"DeviceSerialNo", "HOME2"}}}}};
    struct Case {
        const char* what;
        std::function<void(Delegate&)> set;
        StateTree state;
        QString serial;
        qint64 type;
    };
    // The sources are tried in order: the preferences, then the windows' state if its controller
    // exists, then the first scanner of the home settings. A source without a scanner passes on to
    // the next, and when all are exhausted the serial is empty and the type is -1.
    const std::vector<Case> cases = {
        {"the preferences' scanner first",
         [](Delegate& d) {
             d.preferences = device("PRE1", 51);
             d.preferencesType = 51;
             // The controller is present too, so WIN1 is available here and the preferences must
             // win over it.
             d.mainController = true;
         },
         state, "PRE1", 51},
        {"then the profile windows' scanner", [](Delegate& d) { d.mainController = true; }, state, "WIN1",
         17},
        {"the windows' scanner only with their controller", [](Delegate&) {}, state, "HOME1", 30},
        {"a windows' state without scanners", [](Delegate& d) { d.mainController = true; }, std::nullopt,
         "HOME1", 30},
        {"the home settings' first scanner without its fields",
         [](Delegate& d) {
             // The serial is the number 7 and not a string, so it is read as empty, and the absent
             // type becomes -1.
             d.home = QVariantMap{{"Devices", QVariantList{QVariantMap{{"DeviceSerialNo", 7}}}}};
         },
         std::nullopt, "", -1},
        {"no home settings", [](Delegate& d) { d.home.reset(); }, std::nullopt, "", -1},
        {"an empty scanner list",
         [](Delegate& d) {
             d.home = QVariantMap{{"Devices", QVariantList{}}};
         },
         std::nullopt, "", -1},
    };
    for (const Case& c : cases) {
        Delegate d;
        // The home settings go in before the case runs its function, which may then replace or
        // clear them.
        d.home = home;
        c.set(d);
        EXPECT_EQ(QVProfileCommon::getFirstDeviceSerialNo(c.state, &d), c.serial) << c.what;
        EXPECT_EQ(QVProfileCommon::getFirstDeviceType(c.state, &d), c.type) << c.what;
    }
    // Without a delegate nothing is known, whatever the state holds.
    EXPECT_EQ(QVProfileCommon::getFirstDeviceSerialNo(state, nullptr), "");
    EXPECT_EQ(QVProfileCommon::getFirstDeviceType(state, nullptr), -1);
    // The installed delegate answers the store's queries.
    auto installed = std::make_shared<Delegate>();
    installed->home = home;
    ProfileApplicationDelegate::setShared(installed);
    // Called without arguments, the query uses the installed delegate. That delegate has no
    // controller, so the answer comes from its home settings.
    EXPECT_EQ(QVProfileCommon::getFirstDeviceSerialNo(), "HOME1");
    ProfileApplicationDelegate::setShared(nullptr);
    EXPECT_EQ(QVProfileCommon::getFirstDeviceSerialNo(), "");
}

TEST(ProfileCommonQueries, TheAIControlsShowOnlyForTheJapaneseCloudRegion) {
    struct Case {
        bool manager;
        const char* country;
        bool shown;
    };
    // Both conditions must hold: no manager installed and a country code of exactly "JP".
    // Lower-case "jp" is refused, as is an empty code.
    for (const Case& c : {Case{false, "JP", true}, Case{true, "JP", false}, Case{false, "", false},
                          Case{false, "jp", false}, Case{false, "FR", false}}) {
        Delegate d;
        d.manager = c.manager;
        d.country = c.country;
        EXPECT_EQ(QVProfileCommon::isShowAIControl(&d), c.shown) << c.manager << " " << c.country;
    }
    // The home application has no cloud service: the controls stay hidden.
    EXPECT_FALSE(QVProfileCommon::isShowAIControl(nullptr));
    // The rules engine, which hides and shows the windows' AI controls, asks the store.
    ASSERT_TRUE(ProfileStore::shared());
    auto japan = std::make_shared<Delegate>();
    japan->country = "JP";
    ProfileApplicationDelegate::setShared(japan);
    // The same object is asked before and after the delegate is removed and must change its
    // answer, so the result may not be cached.
    EXPECT_TRUE(NSProfileMethods::shared().isShowAIControl());
    // Removing the delegate is part of the check and also leaves none installed for the tests that
    // follow.
    ProfileApplicationDelegate::setShared(nullptr);
    EXPECT_FALSE(NSProfileMethods::shared().isShowAIControl());
}
