// The current profile as it will be scanned, and the templates of extension applications.

#include "ExportImportFixture.h"

#include "qv/plist/QtPlist.h"

namespace qv::profiles::exportimport::testing {

namespace {

// Adds one extension application with command 220 and one custom application with command 120 to
// the common settings, so that a test picks the kind of application through ApplicationID alone.
class DisplayTest : public ExportImportTest {
protected:
    void SetUp() override {
        // The base call comes first: it fills the common settings and installs the fake merge that
        // these tests look for.
        ExportImportTest::SetUp();
        QVExtApplication ext;
        ext.ApplicationType = 2;
        // Has to equal the key in extSettings below; this id is what links the application to its
        // settings.
        ext.ApplicationBundle = QStringLiteral("org.example.ext");
        ext.ApplicationCommand = 220;
        ext.ApplicationLocation = QStringLiteral("/opt/ext");
        common.ExtensionAppList = {ext};
        QVCustomApplication custom;
        custom.ApplicationCommand = 120;
        custom.ApplicationLocation = QStringLiteral("/opt/custom");
        common.ApplicationList = {custom};
        extSettings = {
            {QStringLiteral("org.example.ext"), QVariantMap{{"Launch", QVariantMap{{"ProfileName", "Ext"}}},
                                                            {"Info", QVariantMap{{"IFVersion", 12}}}}}};
    }
};

// The settings are merged when the application is an extension and the destination is a local
// folder (0) or a network folder (4). Cloud destinations 2 and 3, a custom application and no
// application give the stored profile back.
TEST_F(DisplayTest, CurrentProfileWithTheApplicationsSettings) {
    QVDevice device;
    device.DeviceType = 52;
    const struct {
        const char* what;
        qint64 app, destination;
        bool merges;
    } cases[] = {
        {"extension application, local folder", 220, 0, true},
        {"extension application, network folder", 220, 4, true},
        {"extension application, cloud service", 220, 2, false},
        {"extension application, own cloud", 220, 3, false},
        {"custom application", 120, 0, false},
        {"no application", 0, 0, false},
    };
    for (const auto& c : cases) {
        QVProfile p = profileNamed(QStringLiteral("Shown"));
        p.ApplicationID = c.app;
        p.Destination = c.destination;
        const QVProfile shown = methods().getcurrentProDisplayObject(p, device);
        // The fixture's merge writes the device type into the explanation, so "merged for 52"
        // proves both that it ran and that it was given this device. An unmerged profile has an
        // empty explanation.
        EXPECT_EQ(shown.Explanation, c.merges ? QStringLiteral("merged for 52") : QString()) << c.what;
        // Displaying must not renew the id, unlike the check on import.
        EXPECT_EQ(shown.ProfileID, p.ProfileID) << c.what;
    }
    // A merge that fails shows the profile as stored, never a blank one.
    merge = nullptr;
    // With merge empty, the engine's environment answers nullopt instead of calling an empty
    // std::function, which would throw.
    QVProfile p = profileNamed(QStringLiteral("Shown"));
    p.ApplicationID = 220;
    EXPECT_EQ(methods().getcurrentProDisplayObject(p, device).toDict(), p.toDict());
}

TEST_F(DisplayTest, TemplatesFromApplicationTemplates) {
    // Passes the profile through with a name of three blanks, so the name has to come from the
    // application's location.
    createDefault = [](const QVariantMap& profile, const QVariantMap&, const QString&, qint64) {
        QVariantMap out = profile;
        out.insert(QStringLiteral("Setting Name"), QStringLiteral("   "));
        return std::optional<QVariantMap>(out);
    };
    QVTemplate def;
    def.Icon = QStringLiteral("005");
    def.Profile = profileNamed(QStringLiteral("Default"));
    // Cleared so that the icon found in the result must have been filled in while the template was
    // made.
    def.Profile.ProfileIcon.clear();
    // The Japanese entry is not a dictionary and has to be skipped, which leaves English as the
    // single template name.
    const QVariantMap settings{{"Info", QVariantMap{{"IFVersion", 19}}},
                               {"Languages", QVariantMap{{"en", QVariantMap{{"ProfileName", "Ext EN"}}},
                                                         {"ja", "not a dictionary"}}}};
    // From IFVersion 19 on the date format is three times the region: region 2 gives 6 and region
    // 1 gives 3. With 18 the seeded 9 stays.
    const struct {
        qint64 region, ifVersion, format;
    } cases[] = {{2, 19, 6}, {1, 19, 3}, {0, 19, 0}, {2, 18, 9}};
    for (const auto& c : cases) {
        // The captured c is an element of cases, which outlives the loop, so the calls after it
        // still get the region of the last row.
        dateRegion = [&c] { return c.region; };
        QVariantMap s = settings;
        s.insert("Info", QVariantMap{{"IFVersion", c.ifVersion}});
        // The seed 9 is none of the values computed from a region, so an untouched format can be
        // recognised.
        QVTemplate seeded = def;
        for (QVConfig& cfg : seeded.Profile.Configs)
            cfg.TypFNDateFormat = 9;
        const auto t = methods().createTemplateWithExtAppTemplate(17, seeded, 230,
                                                                  QStringLiteral("/opt/Sorter Pro.app"), s);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->TemplateID, 100);
        EXPECT_EQ(t->Profile.ApplicationID, 230);
        EXPECT_EQ(t->Profile.SettingName, QStringLiteral("Sorter Pro")); // three blanks: the file name
        EXPECT_EQ(t->defaultName, QStringLiteral("Sorter Pro"));         // no "Launch": the file name
        EXPECT_EQ(t->defaultExplanation, QString());
        EXPECT_EQ(t->TemplateName, (QVariantMap{{"en", "Ext EN"}}));
        EXPECT_FALSE(t->Icon.isEmpty());
        EXPECT_EQ(t->Icon, t->Profile.ProfileIcon);
        for (const QVConfig& cfg : t->Profile.Configs)
            EXPECT_EQ(cfg.TypFNDateFormat, c.format) << c.region << "/" << c.ifVersion;
    }
    // Photo corrections off on a Raven, kept on a Falcon; business cards simplex on a Robin.
    QVTemplate seeded = def;
    // Switched on in all configurations, so a 0 in the result can only come from making the
    // template.
    for (QVConfig& cfg : seeded.Profile.Configs)
        cfg.AutoHosei = cfg.RedEyeHosei = cfg.FadingHosei = 1;
    const auto raven =
        methods().createTemplateWithExtAppTemplate(16, seeded, 230, QStringLiteral("/opt/a.app"), settings);
    const auto falcon =
        methods().createTemplateWithExtAppTemplate(17, seeded, 230, QStringLiteral("/opt/a.app"), settings);
    const auto robin =
        methods().createTemplateWithExtAppTemplate(32, seeded, 230, QStringLiteral("/opt/a.app"), settings);
    ASSERT_TRUE(raven && falcon && robin);
    // Configs[3] is the photo configuration; each correction was 1 before, so a sum of 0 shows
    // that all three were turned off.
    EXPECT_EQ(raven->Profile.Configs[3].AutoHosei + raven->Profile.Configs[3].RedEyeHosei +
                  raven->Profile.Configs[3].FadingHosei,
              0);
    EXPECT_EQ(falcon->Profile.Configs[3].AutoHosei, 1);
    EXPECT_EQ(robin->Profile.Configs[1].ButtonDefination, 2);
    // Compared with the default and not with a fixed number, so the simplex setting is shown to be
    // particular to type 32.
    EXPECT_EQ(falcon->Profile.Configs[1].ButtonDefination, def.Profile.Configs[1].ButtonDefination);
    // A failed merge makes no template.
    createDefault = nullptr;
    EXPECT_FALSE(
        methods().createTemplateWithExtAppTemplate(17, def, 230, QStringLiteral("/opt/a.app"), settings));
}

// The shipped template merge of the profile library over the suite's mail send-to application's
// profile with a template of colour documents on A4.
TEST_F(DisplayTest, TemplatesWithTheProfileLibrarysMerge) {
    // Replaces the fake with the function of the default environment, so the real merge runs here.
    createDefault = defaultExportImportEnvironment().createDefaultProfile;
    QVariantMap mail =
        qv::plist::readPlist(QStringLiteral(QV_SOURCE_DIR "/sendto/mail/resources/QuvindraInfo.plist"))
            .toMap();
    // Needed before the edits: an unreadable list would give an empty map, and the lines below
    // would build a "Launch" of their own and hide it.
    ASSERT_TRUE(mail.contains("Launch"));
    mail.insert("Info", QVariantMap{{"IFVersion", 20}});
    // value() returns a copy, so the changed dictionary has to be inserted again afterwards.
    QVariantMap launch = mail.value("Launch").toMap();
    launch.insert("ProfileName", "Mail scans");
    // Given as a number; the template is expected to carry it as three digits, 012.
    launch.insert("ProfileIcon", 12);
    mail.insert("Launch", launch);
    mail.insert("TemplateScanning", QVariantMap{{"ColorMode", 2}, {"PaperSize", 4}});
    QVTemplate def;
    def.Icon = QStringLiteral("005");
    def.Profile = profileNamed(QStringLiteral("Default"));
    const auto t =
        methods().createTemplateWithExtAppTemplate(17, def, 230, QStringLiteral("/opt/Mailer.app"), mail);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->TemplateID, 100);
    EXPECT_EQ(t->Profile.ApplicationID, 230);
    EXPECT_EQ(t->Profile.SettingName, QStringLiteral("Mail scans"));
    EXPECT_EQ(t->Profile.ProfileIcon, QStringLiteral("012"));
    // Read through the stored form, which checks that the template's PaperSize 4 and ColorMode 2
    // arrive under the keys a saved profile uses.
    const QVariantMap made = t->Profile.toDict();
    EXPECT_EQ(made.value("Page Size Code").toLongLong(), 4);
    EXPECT_EQ(made.value("Configs").toList().value(0).toMap().value("Color Mode").toLongLong(), 2);
}

} // namespace

} // namespace qv::profiles::exportimport::testing
