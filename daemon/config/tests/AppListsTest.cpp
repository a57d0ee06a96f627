/*
 * Checks the store's lists of applications: custom commands numbered 100 to 199, predefined and
 * cloud applications, and send-to applications that become scanner profiles. The AppLists fixture
 * puts a template file and one installed application on disk before a test first opens the store.
 * Its environment closures read fixture members when they are called, so a test can change the
 * connected device type halfway through. SendToList extends this by pointing the application
 * search at a single folder, so the store finds a launcher while opening and then registers it on
 * a scanner.
 */
#include "ConfigTestSupport.h"

#include "qv/SuiteIdentifiers.h"

using namespace qv::config;
using namespace qv::config::testing;

namespace {

class AppLists : public StoreTest {
protected:
    // The base SetUp comes first because it wipes the home folders that the files below are
    // written to. It also calls environment() while `installed` is still empty, which works only
    // because the closure there reads the member later, on lookup.
    void SetUp() override {
        StoreTest::SetUp();
        share = QString::fromStdString(qv::paths::configHome()) + "/share";
        const QVariantList profiles{
            QVariantMap{{"TemplateID", 1},
                        {"Setting Name", QVariantMap{{"English", "Basic"}}},
                        {"Configs", QVariantList{QVariantMap{{"DocType", 1}, {"TypFNDateFormat", 5}}}}}};
        // Template 1 carries date format 5 so that SendToList can see the value change to 0 for an
        // application with interface version 18.
        writeRaw(share + "/QvhResident/DefaultSetting.plist",
                 qv::plist::toPlistData(profiles, qv::plist::Format::Xml));
        qputenv("QV_SHARE_DIR", share.toUtf8());
        installed = QString::fromStdString(qv::paths::dataHome()) + "/apps/Power.app";
        writeRaw(installed, "app");
    }
    void TearDown() override {
        // The variable belongs to the whole process, so it is removed here to keep later tests
        // from reading this fixture's templates.
        qunsetenv("QV_SHARE_DIR");
        StoreTest::TearDown();
    }
    ConfigEnvironment environment() override {
        ConfigEnvironment env = fixedEnvironment();
        // Captures `this` rather than the value, so assigning `connected` in a test takes effect
        // on the next call.
        env.connectedDeviceType = [this] { return connected; };
        // Only the last identifier of command 59 is installed.
        env.applicationPathForBundle = [this](const QString& id) {
            // A lookup that gave up after the first identifier would report command 59 as not
            // installed.
            return id == QVMonitorConfigController::getPredefineAppBundleIds(59).last() ? installed
                                                                                        : QString();
        };
        return env;
    }
    QString share, installed;
    int connected = 0;
};

TEST_F(AppLists, NextCustomCommandWrapsAndGivesUp) {
    QVMonitorConfigController* s = store();
    auto apps = [](std::initializer_list<int> commands) {
        QVariantList list;
        for (int c : commands)
            list << QVariantMap{{"Application Command", c}};
        return list;
    };
    // The search starts after the last index used and skips taken numbers: 150 with 151 and 152
    // taken gives 153. 199 wraps round to 100, an index of 0 lies below the range and gives 100,
    // and 99 with 100 taken gives 101.
    struct Case {
        int index;
        QVariantList used;
        int expected;
    } cases[] = {{150, apps({151, 152}), 153}, {199, {}, 100}, {0, {}, 100}, {99, apps({100}), 101}};
    for (const Case& c : cases) {
        s->setCommonValue(c.index, kComCustomAppIndex);
        s->setCommonValue(c.used, kComApplicationList);
        EXPECT_EQ(s->findNextValidApplicationCommand(), c.expected) << c.index;
    }
    // Takes all 100 numbers, so a search that wraps must end by itself instead of circling or
    // handing back the start index.
    QVariantList all;
    for (int i = 100; i <= 199; ++i)
        all << QVariantMap{{"Application Command", i}};
    s->setCommonValue(all, kComApplicationList);
    s->setCommonValue(150, kComCustomAppIndex);
    EXPECT_EQ(s->findNextValidApplicationCommand(), kNoFreeApplicationCommand); // full, not a used one
}

TEST_F(AppLists, PredefinedApplicationsAreListedInstalledOrNot) {
    QVMonitorConfigController* s = store();
    const QVariantList list = s->getCommonValueForKey(kComPredefineAppList).toList();
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list.first().toMap().value("Application Command").toInt(), 55);
    EXPECT_EQ(s->getPreDefineAppInfo(59).value("Application Location"), installed);
    EXPECT_EQ(s->getPreDefineAppInfo(59).value("Application Name"), "Power PDF");
    // Command 55 is still in the list, but without an installed bundle its name and location are
    // empty strings. Command 54, in contrast, has no bundle identifier at all.
    EXPECT_EQ(s->getPreDefineAppInfo(55).value("Application Name"), "");
    EXPECT_EQ(s->getPreDefineAppInfo(55).value("Application Location"), "");
    EXPECT_TRUE(QVMonitorConfigController::getPredefineAppBundleId(54).isNull());
    EXPECT_EQ(s->getCommonValueForKey(kComCloudServiceAppList).toList().size(), 5);
    EXPECT_EQ(s->getCloudServiceAppInfo(306).value("Application Bundle"), "iCloud Drive");
}

TEST_F(AppLists, SendToApplicationsGetAProfileWhileTheScannerHasRoom) {
    QVMonitorConfigController* s = store();
    // Replaces the store's name lookup; the text returned here ends up as the new profile's
    // "Setting Name".
    s->extAppName = [](int) { return QStringLiteral("Mailer"); };
    // No device has been set and the connected type is 0, so registration is refused with 22.
    EXPECT_EQ(s->registerExtAppWithCommandID(200), 22);

    // Replaces the device list with one scanner holding `count` profile entries and reports that
    // scanner's type as connected. The entries are bare IDs without stored profiles, which is
    // enough for testing how many the scanner may hold.
    auto fill = [&](const char* serial, int type, int count) {
        QStringList ids;
        QVariantList entries;
        for (int i = 0; i < count; ++i)
            entries << QVariantMap{{"ID", QStringLiteral("%1-%2").arg(serial).arg(i)}};
        s->setAllDevices({device(serial, type, {{"Profiles", entries}})});
        connected = type;
    };
    // Room depends on the device type: 30 entries already fill type 16, while type 52 accepts a
    // profile at 99 and answers 7 at 100.
    fill("RV", 16, 30);
    EXPECT_EQ(s->registerExtAppWithCommandID(200), 7);
    fill("MG", 52, 100);
    EXPECT_EQ(s->registerExtAppWithCommandID(200), 7);
    fill("MG", 52, 99);
    ASSERT_EQ(s->registerExtAppWithCommandID(200), 0);
    // The new profile is appended, so the last of the 100 IDs is the one just made, and it also
    // becomes the scanner's current profile.
    const QStringList ids = s->getDeviceAllProfileID("MG");
    ASSERT_EQ(ids.size(), 100);
    const QVariantMap made = s->getProfileWithID(ids.last());
    EXPECT_EQ(made.value("Application ID").toInt(), 200);
    EXPECT_EQ(made.value("TemplateID").toInt(), 100);
    EXPECT_EQ(made.value("Setting Name"), "Mailer");
    EXPECT_EQ(s->getDeviceValueForKey(kDevCurrentProfileID, "MG"), ids.last());
    // A second registration selects the same profile.
    ASSERT_EQ(s->registerExtAppWithCommandID(200), 0);
    EXPECT_EQ(s->getDeviceAllProfileID("MG").size(), 100);

    const QVariantMap base{{"Configs", QVariantList{QVariantMap{{"DocType", 1}, {"TypFNDateFormat", 5}}}}};
    auto dateFormat = [](const QVariantMap& p) {
        return p.value("Configs").toList().first().toMap().value("TypFNDateFormat").toInt();
    };
    // Version 18 resets the date format to 0, whereas version 19 leaves the template's 5 alone.
    EXPECT_EQ(dateFormat(QVMonitorConfigController::setDefaultSettingByIFVersion(18, base)), 0);
    EXPECT_EQ(dateFormat(QVMonitorConfigController::setDefaultSettingByIFVersion(19, base)), 5);
}

// Adds a search folder for send-to applications. The other two folders are empty, so applications
// installed on the machine running the test cannot get into the list.
class SendToList : public AppLists {
protected:
    ConfigEnvironment environment() override {
        ConfigEnvironment env = AppLists::environment();
        home = QString::fromStdString(qv::paths::dataHome()) + "/Home.app";
        env.extApps.homeApplicationFolder = [this] { return home; };
        env.extApps.computerExtensionFolder = [] { return QString(); };
        env.extApps.userExtensionFolder = [] { return QString(); };
        return env;
    }
    QString home;
};

TEST_F(SendToList, TheStoreKeepsTheFoundApplicationsAndTheirNames) {
    const QString mailer = QString(qv::kMailLauncherBundleId);
    const QString settings =
        QString::fromStdString(qv::paths::dataHome()) +
        "/Home.app/Contents/Helpers/OfficeBridge/MailSendLauncher.app/Contents/Resources/QuvindraInfo.plist";
    // Has to be written before store() is called, since the list is refreshed when the store
    // opens.
    writeRaw(settings,
             qv::plist::toPlistData(
                 QVariantMap{{"Info", QVariantMap{{"IFVersion", 18}}},
                             {"Launch", QVariantMap{{"Label", "Mail"}}},
                             {"Languages", QVariantMap{{"English", QVariantMap{{"Label", "Mail it"}}}}}},
                 qv::plist::Format::Xml));
    QVMonitorConfigController* s = store(); // the open refreshes the list
    const QVariantList list = s->getCommonValueForKey(kComExtensionAppList).toList();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().toMap().value("Application Command").toInt(), 200);
    EXPECT_EQ(s->getCommonValueForKey(kComExternAppIndex).toInt(), 200);
    EXPECT_EQ(s->getAllExtAppProfiles().keys(), QStringList{mailer});
    // The English entry under "Languages" wins over the label under "Launch", while the stored
    // profile keeps "Mail" unchanged.
    EXPECT_EQ(s->getExtAppName(200), "Mail it");
    EXPECT_EQ(s->getExtAppProfileWithCommandID(200).value("Launch").toMap().value("Label"), "Mail");
    EXPECT_TRUE(s->isExtensionAppRegistered(200));
    EXPECT_FALSE(s->isExtensionAppRegistered(201));
    EXPECT_EQ(s->extAppInterfaceVersion(200), 18);

    // Its profile on the scanner is named after it and gets an application-settings folder.
    s->setAllDevices({device("RV", 16)});
    // Must agree with the type of the device just set, as registration works on the connected
    // scanner.
    connected = 16;
    ASSERT_EQ(s->registerExtAppWithCommandID(200), 0);
    const QVariantMap made = s->getProfileWithCurrentDeviceSerialNo("RV");
    EXPECT_EQ(made.value("Setting Name"), "Mail it");
    EXPECT_EQ(made.value("AppSettingsFolder").toString().size(), 5);
    // The template file says 5; the launcher's IFVersion of 18 turned it into 0 on the way into
    // the new profile.
    EXPECT_EQ(made.value("Configs").toList().first().toMap().value("TypFNDateFormat").toInt(), 0);
}

} // namespace
