// What is checked before a profile is added or saved (recognition packages, cloud clients, predefined
// PDF applications), the settings of the built-in send-to programs, the interface version of
// extensions, custom application identifiers and the network-folder refresh from the folder template.

#include "RulesFixture.h"

#include "qv/defaults/Defaults.h"

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

// Each test builds a display object with withApp() and passes it to one engine check. The object
// offers a single application, which is also the selected one.
class AppChecks : public RulesTest {
protected:
    // Name and location are derived from the command, and the tests rely on that: 57 gives "App
    // 57" and "/opt/app57". All other controls keep their defaults.
    static QSharedPointer<QVDisplayObject> withApp(qint64 command, qint64 type = 1,
                                                   const QString& bundle = {}) {
        auto o = QSharedPointer<QVDisplayObject>::create();
        auto app = QSharedPointer<QVDisplayAppObject>::create();
        app->ApplicationCommand = command;
        app->ApplicationType = type;
        app->ApplicationBundle = bundle;
        app->ApplicationName = QStringLiteral("App %1").arg(command);
        app->ApplicationLocation = QStringLiteral("/opt/app%1").arg(command);
        o->ApplicationID->content = DisplayAppList{app};
        o->ApplicationID->value = command;
        return o;
    }
};

} // namespace

TEST_F(AppChecks, RecognitionPackages) {
    struct Row {
        bool languages, loaded, base;
        qint64 language, code;
    };
    // Columns are languages present, module loaded, base package present, language asked for and
    // expected code. No languages or no module gives 9, even with the base package there. Without
    // the base package, language 1 gives 12 while 2 and 99 give 10. With everything present, 1 is
    // not in {2, 3} and gives 11, while 2 and 9999 pass.
    const Row rows[] = {
        {true, true, false, 99, 10}, {true, true, false, 1, 12},  {true, true, true, 1, 11},
        {true, true, true, 2, 0},    {false, true, true, 2, 9},   {true, false, true, 2, 9},
        {true, true, false, 2, 10},  {true, true, true, 9999, 0},
    };
    for (const Row& r : rows) {
        if (r.languages)
            useLanguages({2, 3});
        else
            useLanguages({});
        // Both callbacks refer to the current row, so they are installed anew in each round.
        env.ocrModuleLoaded = [&] { return r.loaded; };
        env.ocrBasePackageCheck = [&] { return r.base; };
        EXPECT_EQ(engine().doBasePakageCheck(r.language), r.code) << r.language;
    }
}

TEST_F(AppChecks, CloudClientsAndPredefinedApplications) {
    // Only kind 1 has a sync folder. Application 300 gets past the client check with it, while 302
    // is refused with 44.
    env.syncFolder = [](qint64 kind) {
        return kind == 1 ? std::optional<QString>("/home/user/Sync") : std::optional<QString>();
    };
    QStringList asked;
    // Records the identifiers it was asked about and reports only "/opt/app57" as installed, the
    // location withApp(57) produces.
    env.isAppInstalled = [&](const QString& location, const QStringList& ids) {
        asked = ids;
        return location == QLatin1String("/opt/app57");
    };
    auto o = withApp(300);
    EXPECT_EQ(engine().addProfileChkForCloudAppTemplate("", *o), UIError{});
    // The default destination text passed a moment ago; an empty string stored in it is refused
    // with 45.
    o->Destination->strValue = QString();
    EXPECT_EQ(engine().addProfileChkForCloudAppTemplate("", *o), (UIError{45, {"App 300", "App 300"}}));
    o = withApp(302);
    EXPECT_EQ(engine().addProfileChkForCloudAppTemplate("", *o),
              (UIError{44, {"IDS_CLOUDSERVICE_CLIENTAPPNAME_GOOGLEDRIVE", "IDS_TITLE_ADD"}}));
    // The platform's own drive asks for no client.
    o = withApp(306);
    EXPECT_EQ(engine().addProfileChkForCloudAppTemplate("", *o), UIError{});
    o->Destination->strValue = QString();
    EXPECT_EQ(engine().addProfileChkForCloudAppTemplate("", *o).errCode, 45);
    // An object without any application list has nothing to check and passes.
    EXPECT_EQ(engine().addProfileChkForCloudAppTemplate("", QVDisplayObject()), UIError{});

    o = withApp(53);
    // The flag picks the title in the message: false gives the save title, true the add title.
    // Application 53 reports 86 with five texts, whereas 52 reports 46 with four.
    const UIError reader = engine().addOrSaveProfileChkForPredefineApp(*o, false);
    EXPECT_EQ(reader.errCode, 86);
    EXPECT_EQ(reader.errInfo.size(), 5);
    EXPECT_EQ(reader.errInfo[1], "IDS_TITLE_SAVE");
    // Compared straight away, because the next call overwrites the recorded list.
    EXPECT_EQ(asked, NSProfileMethods::getBundleIDbyAppCommand(53));
    o = withApp(52);
    EXPECT_EQ(engine().addOrSaveProfileChkForPredefineApp(*o, true),
              (UIError{46,
                       {"App 52", "IDS_TITLE_ADD", "IDS_APPLICATIONNAME_ACROBATREADER",
                        "IDS_APPLICATIONNAME_ACROBATREADER"}}));
    o = withApp(57);
    EXPECT_EQ(engine().addOrSaveProfileChkForPredefineApp(*o, true), UIError{});
    EXPECT_TRUE(NSProfileMethods::getBundleIDbyAppCommand(58).isEmpty());
    EXPECT_EQ(NSProfileMethods::getBundleIDbyAppCommand(59).size(), 3);
    EXPECT_TRUE(engine().getCloudServiceClientAppName(306).isEmpty());

    // Application 409 reports only the action title, while 412 puts a title of its own in front of
    // it.
    EXPECT_EQ(engine().addOrSaveProfileChkForCloudClientApp(*withApp(409), true),
              (UIError{44, {"IDS_TITLE_ADD"}}));
    EXPECT_EQ(engine().addOrSaveProfileChkForCloudClientApp(*withApp(412), false),
              (UIError{44, {"IDS_TITLE_NOTION", "IDS_TITLE_SAVE"}}));
}

TEST_F(AppChecks, SettingsOfTheBuiltInSendToPrograms) {
    const QString mail = QStringLiteral("jp.co.quelt.Quvindra.ZODAvu");
    qv::Defaults domain(QStringLiteral("jp.co.quelt.Quvindra.MailSendLauncherSetting"));
    // The domain is stored outside the test and keeps its value between runs, so an earlier run's
    // settings are removed first. The next call can then show that, with nothing stored, the
    // content stays as it was.
    ASSERT_TRUE(domain.remove(QStringLiteral("Quvindra Settings")));
    auto o = withApp(201, 2, mail);
    const QVariantMap other{{"other.bundle", QVariantMap{{"A", 1}}}};
    o->ExtensionAppSettings->content = other;
    engine().updateExtensionAppSettings(*o);
    EXPECT_EQ(std::get<QVariantMap>(o->ExtensionAppSettings->content), other);

    const QVariantMap settings{{"To", "someone@example.invalid"}, {"Attach", 1}};
    ASSERT_TRUE(domain.setValue(QStringLiteral("Quvindra Settings"), settings));
    engine().updateExtensionAppSettings(*o);
    // The stored settings are added under the bundle of the selected application, and the entry of
    // the other bundle survives.
    const auto& all = std::get<QVariantMap>(o->ExtensionAppSettings->content);
    EXPECT_EQ(all.value("other.bundle"), other.value("other.bundle"));
    EXPECT_EQ(all.value(mail).toMap(), settings);
    // Clears the content back to its empty state, so the next call has to create the map itself.
    // This also destroys the map that "all" refers to, so that reference must not be used from
    // here on.
    o->ExtensionAppSettings->content = {};
    engine().updateExtensionAppSettings(*o);
    EXPECT_EQ(std::get<QVariantMap>(o->ExtensionAppSettings->content).keys(), QStringList{mail});

    // Another bundle reads no file.
    o = withApp(300, 5, QStringLiteral("some.cloud.bundle"));
    engine().updateExtensionAppSettings(*o);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(o->ExtensionAppSettings->content));
}

TEST_F(AppChecks, InterfaceVersionOfExtensions) {
    QVariantMap settings;
    // The callback reads the local map by reference, so each row's settings reach the engine
    // without installing it again.
    env.extAppSettings = [&] { return settings; };
    env.commonData = [] { return std::optional<QVComSetting>(QVComSetting()); };
    struct Row {
        qint64 type;
        QVariant version;
        bool older;
        std::optional<qint64> declared;
    };
    // Types 2 and 3 are judged by their declared version: 1 is older and 13 is not. A string "13"
    // or a missing version declares nothing and counts as older. Types 1 and 4 are not judged, so
    // they are not older and declare nothing, even with a number present.
    const Row rows[] = {
        {2, 1, true, 1},           {2, 13, false, 13}, {3, 13, false, 13}, {2, "13", true, {}},
        {2, QVariant(), true, {}}, {1, 13, false, {}}, {4, 1, false, {}},
    };
    for (const Row& r : rows) {
        settings.clear();
        // For the invalid version no entry is stored at all, so that row covers a bundle without
        // settings.
        if (r.version.isValid())
            settings.insert("ext.bundle", QVariantMap{{"Info", QVariantMap{{"IFVersion", r.version}}}});
        auto o = withApp(250, r.type, "ext.bundle");
        EXPECT_EQ(engine().isOldVersionQuvindraInfo(*o), r.older)
            << r.type << r.version.toString().toStdString();
        EXPECT_EQ(engine().getIFVersionFromExtApp(*o), r.declared);
    }
}

TEST_F(AppChecks, CustomApplications) {
    const auto list = [](std::initializer_list<qint64> ids) {
        QList<QVCustomApplication> out;
        for (qint64 id : ids) {
            QVCustomApplication c;
            c.ApplicationCommand = id;
            out << c;
        }
        return out;
    };
    struct Row {
        qint64 counter;
        QList<QVCustomApplication> used;
        qint64 id, counterAfter;
    };
    // Identifiers run from 100 to 199. With counter 0 and 100 and 105 in use, the next is 106, not
    // the gap at 101. Counter 150 gives 151, although 180 is in use. A counter of 199 has no room
    // above it, so the first gap, 102, is taken and the counter stays. An identifier outside the
    // range, such as 50, is ignored.
    const Row rows[] = {
        {0, list({100, 105}), 106, 106},
        {150, list({180}), 151, 151},
        {199, list({100, 101, 103}), 102, 199},
        {0, {}, 100, 100},
        {0, list({50}), 100, 100},
    };
    for (const Row& r : rows) {
        qint64 counter = r.counter;
        // A copy, because the call appends the new application to the list it is given. The
        // identifier is written into app as well, so both places are checked.
        QList<QVCustomApplication> apps = r.used;
        QVCustomApplication app;
        app.ApplicationName = "New";
        ASSERT_TRUE(NSProfileMethods::updateCusAppList(counter, app, apps));
        EXPECT_EQ(app.ApplicationCommand, r.id);
        EXPECT_EQ(counter, r.counterAfter);
        EXPECT_EQ(apps.last().ApplicationCommand, r.id);
    }
    // Every identifier in use: nothing is handed out, 200 belongs to the mail launcher.
    QList<QVCustomApplication> full;
    for (qint64 id = 100; id <= 199; ++id)
        full << list({id});
    qint64 counter = 199;
    QVCustomApplication app;
    EXPECT_FALSE(NSProfileMethods::updateCusAppList(counter, app, full));
    // A refused application must not be appended, so the list keeps its 100 entries.
    EXPECT_EQ(full.size(), 100);

    DisplayAppList shown;
    // The commands become 101, 104 and 105, so the surviving 104 shows that only type 4 is turned
    // into a custom application.
    for (qint64 type : {1, 4, 5}) {
        auto a = QSharedPointer<QVDisplayAppObject>::create();
        a->ApplicationType = type;
        a->ApplicationCommand = 100 + type;
        a->SupportFormat = 3;
        shown << a;
    }
    const auto custom = NSProfileMethods::displayAppObject2CustomApplication(shown);
    ASSERT_EQ(custom.size(), 1);
    EXPECT_EQ(custom[0].ApplicationCommand, 104);
    EXPECT_EQ(custom[0].SupportFormat, 3);
}

TEST_F(AppChecks, NetworkFolderRefreshFromTheFolderTemplate) {
    auto o = QSharedPointer<QVDisplayObject>::create();
    o->ProfileID->strValue = "P1";
    o->ProfileIcon->strValue = "icon";
    o->SettingName->strValue = "Mine";
    o->Explanation->strValue = "About";
    // A copy is needed because the refresh works on the object itself. This first call must leave
    // it equal to the copy.
    const auto before = o->copy();
    engine().viewRefreshForDestinationChangeForNP(*o, 51);
    EXPECT_TRUE(o->isEqual(before.data()));

    QVTemplate cloud, folder;
    cloud.Profile.Destination = 2;
    folder.Profile = profileWith({1, 2});
    folder.Profile.Destination = 0;
    QVTemplateType other, folders;
    other.type = 1;
    other.Templates = {folder};
    folders.type = 0;
    // The cloud template stands ahead of the folder one in the type 0 group, so the refresh has to
    // look at the destination and not simply take the first entry.
    folders.Templates = {cloud, folder};
    env.templateGroups = [&] { return std::optional<QList<QVTemplateType>>({other, folders}); };
    env.dateFormatRegionCode = [] { return qint64(2); };
    engine().viewRefreshForDestinationChangeForNP(*o, 51);
    // The folder template has configurations of types 1 and 2, hence two details. The assertion
    // guards the indexed reads that follow.
    ASSERT_EQ(o->DocDetails.size(), 2);
    const auto& d = *o->DocDetails[0];
    EXPECT_EQ(d.Resolutions->value, 5);
    EXPECT_EQ(d.FileNamingMethod->value, 1);
    EXPECT_EQ(d.TypFNDateFormat->value, 6);
    EXPECT_EQ(d.DocModeValue->value, 1);
    EXPECT_EQ(choiceValuesOf(o->DocDetails[1]->FileFormat), (QList<qint64>{1, 2}));
    // The refresh replaces the scan settings, but the identity, name and explanation the user
    // already had must survive it.
    EXPECT_EQ(o->ProfileID->strValue, "P1");
    EXPECT_EQ(o->SettingName->strValue, "Mine");
    EXPECT_EQ(o->Explanation->strValue, "About");
}
