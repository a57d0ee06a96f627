// A profile made from an application's template: the template's values win, the texts come from the
// interface language's entry, else from the launch section.
#include "ProfileFixture.h"

#include <gtest/gtest.h>

using namespace qv::profilechk;
using qv::profilechk::testing::configOf;
using qv::profilechk::testing::storedProfile;

namespace {

// Builds the application map that createDefaultProfile reads. A test gives only the sections it is
// about; a card section left out still goes in as an empty map.
QVariantMap templateApp(const QVariantMap& launch, const QVariantMap& document,
                        const QVariantMap& card = {}) {
    // Japanese is the one language listed, and its entry holds a name but no description. Any
    // other language therefore has to take its texts from the launch section.
    return {{"Info", QVariantMap{{"IFVersion", 20}}},
            {"Launch", launch},
            {"Languages", QVariantMap{{"Japanese", QVariantMap{{"ProfileName", "JP name"}}}}},
            {"TemplateScanning", document},
            {"TemplateScanningCard", card}};
}

// EXPECT_TRUE does not end the test: when no profile comes back, the caller goes on with an empty
// map, where a missing key reads as an empty string or 0.
QVariantMap made(const QVariantMap& app, const QString& language = "English", qint64 t = 51) {
    const auto p = createDefaultProfile(storedProfile(), app, language, t);
    EXPECT_TRUE(p);
    return p.value_or(QVariantMap());
}

} // namespace

TEST(ProfileChkTemplate, TakesTextsAndIconFromTheLanguageOrTheLaunchSection) {
    const QVariantMap launch{{"ProfileName", "Receipts to mail"},
                             {"ProfileDescription", "Mail receipts."},
                             {"ProfileIcon", 7},
                             {"ProfileIconImage", "/usr/share/icons/mail.png"}};
    const QVariantMap english = made(templateApp(launch, {}));
    EXPECT_EQ(english.value("Setting Name").toString(), "Receipts to mail");
    EXPECT_EQ(english.value("Explanation").toString(), "Mail receipts.");
    // A non-zero icon number wins over the image path and is stored as text padded to three
    // digits: 7 becomes "007".
    EXPECT_EQ(english.value("ProfileIcon").toString(), "007");
    EXPECT_EQ(made(templateApp(launch, {}), "Japanese").value("Setting Name").toString(), "JP name");
    QVariantMap imageLaunch = launch;
    // insert() replaces the 7 already under this key. With 0 as the number, the image path is
    // taken instead.
    imageLaunch.insert("ProfileIcon", 0);
    EXPECT_EQ(made(templateApp(imageLaunch, {})).value("ProfileIcon").toString(),
              "/usr/share/icons/mail.png");
    // Without a stored profile to start from there is no result. This calls createDefaultProfile
    // directly because made() would report the missing profile as a failure.
    EXPECT_FALSE(createDefaultProfile({}, templateApp(launch, {}), "English", 51));
}

TEST(ProfileChkTemplate, StoresTheTemplatesScanSettingsWithTheirCorrections) {
    // The first section after the empty launch map sets up documents, checked in config 1; the
    // second sets up cards, checked in config 2.
    const QVariantMap p = made(templateApp({},
                                           {{"SearchableLang", 100},
                                            {"TextOnlyDocument", 3},
                                            {"PaperSize", 4},
                                            {"FileNameFormat", 2},
                                            {"FileCounterDigits", 4},
                                            {"DateFormat", 10}},
                                           {{"SearchableLang", 99}}));
    const QVariantMap document = configOf(p, 1);
    // The language code is translated, not copied: 100 in the template is stored as 9999.
    EXPECT_EQ(document.value("PaperLagOcr").toInt(), 9999);
    EXPECT_EQ(document.value("Document mode").toInt(), 1);
    EXPECT_EQ(document.value("DocModeValue").toInt(), 3);
    EXPECT_EQ(document.value("File naming method").toInt(), 2);
    // One template value fills two keys: the digit count itself and the flag that turns it on.
    EXPECT_EQ(document.value("File index digits").toInt(), 4);
    EXPECT_EQ(document.value("Use File index digits").toInt(), 1);
    // DateFormat 10 is also split in two: the time flag becomes 1 and the stored date format 4.
    EXPECT_EQ(document.value("TypFNUseTime").toInt(), 1);
    EXPECT_EQ(document.value("TypFNDateFormat").toInt(), 4);
    EXPECT_EQ(document.value("TypFNUseDate").toInt(), 0); // no recognition: no title date
    // The paper size is kept in the profile itself, not in one of its configs.
    EXPECT_EQ(p.value("Page Size Code").toInt(), 4);
    // Cards without recognition keep their stored language.
    EXPECT_EQ(configOf(p, 2).value("PaperLagOcr"), configOf(storedProfile(), 2).value("PaperLagOcr"));

    // A mobile scanner scans documents on one side only: a double-sided template leaves the side alone.
    const QVariantMap side = templateApp({}, {{"ScanningSide", 0}}, {{"ScanningSide", 0}});
    EXPECT_EQ(configOf(made(side, "English", 30), 1).value("Button Defination").toInt(), 1);
    EXPECT_EQ(configOf(made(side, "English", 51), 1).value("Button Defination").toInt(), 1);
    EXPECT_EQ(configOf(made(side, "English", 30), 2).value("Button Defination").toInt(), 1);
    // The stored side is one higher than the template's: 0 gives 1 and 1 gives 2. A single-sided
    // template does change documents on scanner 30, so only the double-sided value is held back
    // there.
    const QVariantMap single = templateApp({}, {{"ScanningSide", 1}});
    EXPECT_EQ(configOf(made(single, "English", 30), 1).value("Button Defination").toInt(), 2);
}
