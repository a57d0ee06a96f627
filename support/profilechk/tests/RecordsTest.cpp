// The records of the profile library: the text measures, the application-profile checks (which clear
// a bad value) and the stored-profile checks (which replace it by a fixed valid one).
#include "ProfileFixture.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qv::profilechk;
using qv::profilechk::testing::configOf;
using qv::profilechk::testing::storedProfile;
using qv::profilechk::testing::withConfig;

// Three measures are at work: charCount counts a wide character as two, lengthD counts decomposed
// units, and the cuts take an index in UTF-16 or in decomposed units. A cut that would land inside
// a character moves back to its start.
TEST(ProfileChkText, MeasuresAndCutsAtCharacterBoundaries) {
    // One for the Latin letter and two for the wide one.
    EXPECT_EQ(charCount(QString::fromUtf8("Aあ")), 3);
    EXPECT_EQ(charCount(QString()), 0);
    EXPECT_EQ(lengthD(QString::fromUtf8("é")), 2); // e + combining accent
    // Index 1 lies between the letter and its accent, so the whole character goes and nothing is
    // left.
    EXPECT_EQ(substringToIndexEnsureCharacterIntegrity(QString::fromUtf8("e\u0301x"), 1), QString());
    EXPECT_EQ(substringToIndexEnsureCharacterIntegrity(QStringLiteral("abc"), 2), QStringLiteral("ab"));
    EXPECT_EQ(substringToIndexEnsureCharacterIntegrity(QStringLiteral("abc"), 0), QString());
    // A surrogate pair is never split.
    EXPECT_EQ(substringToIndexEnsureCharacterIntegrity(QString::fromUtf8("a😀b"), 2), QStringLiteral("a"));
    // Three precomposed letters are six decomposed units: four units keep two letters.
    EXPECT_EQ(substringDToIndexEnsureCharacterIntegrity(QString::fromUtf8("ééé"), 4),
              QString::fromUtf8("éé"));
}

// Bad values are removed from the launch section, not replaced. The label limit is 62 by
// charCount: 31 wide characters measure 62 and stay, 32 measure 64 and go. Icon 60 needs version
// 15, and without a version the last two switches are cleared.
TEST(ProfileChkLaunch, ClearsWhatIsOutOfRangeOrTooNewForTheVersion) {
    struct Case {
        QVariantMap in;
        std::optional<qint64> ifVersion;
        // The complete expected section, so a key that should have been cleared fails the case
        // too. It also shows side effects: DisableScanButton 1 forces HideAppList to 1, while the
        // invalid 2 is cleared and leaves it at 0.
        QVariantMap out;
    } cases[] = {
        {{{"Label", ""}}, 20, {}},
        {{{"Label", QString(31, QChar(0x6F22))}}, 20, {{"Label", QString(31, QChar(0x6F22))}}},
        {{{"Label", QString(32, QChar(0x6F22))}}, 20, {}},
        {{{"Label", QString(62, 'a')}}, 20, {{"Label", QString(62, 'a')}}},
        {{{"Label", QString(63, 'a')}}, 20, {}},
        {{{"CardDataFileFormat", -1}}, 20, {{"CardDataFileFormat", -1}}},
        {{{"CardDataFileFormat", 0}}, 20, {}},
        {{{"DisableScanButton", 1}, {"HideAppList", 0}}, 20, {{"DisableScanButton", 1}, {"HideAppList", 1}}},
        {{{"DisableScanButton", 2}, {"HideAppList", 0}}, 20, {{"HideAppList", 0}}},
        {{{"ProfileIcon", 60}}, 14, {}},
        {{{"ProfileIcon", 60}}, 15, {{"ProfileIcon", 60}}},
        {{{"AutoSelectProfile", 1}, {"DisableSettingButton", 1}}, std::nullopt, {}},
        {{{"ProfileIcon", "seven"}}, 20, {}}, // a text where a number belongs reads as absent
    };
    for (const Case& c : cases) {
        QVLaunch launch;
        launch.setData(c.in);
        launch.verifyIfVersionValid(c.ifVersion);
        launch.verifyValid();
        QVariantMap expected;
        // Int literals in the table are widened to 64 bits so that the expected map uses one
        // number type; texts are taken as they are.
        for (auto it = c.out.cbegin(); it != c.out.cend(); ++it)
            expected.insert(it.key(), it->typeId() == QMetaType::Int ? QVariant(it->toLongLong()) : *it);
        // firstKey needs a non-empty map, so a new case must give at least one input key.
        EXPECT_EQ(launch.getData(), expected) << c.in.firstKey().toStdString();
    }
    // The numbers sit on both sides of the gaps in the accepted icons, for example 7 and 9 around
    // 8.
    for (int icon : {7, 9, 12, 17, 25, 27, 91, 8, 10, 11, 18, 26, 92, -1}) {
        QVLaunch launch;
        launch.setData({{"ProfileIcon", icon}});
        launch.verifyValid();
        // Only the refused icons are listed here, so a refused number added to the loop must be
        // added to this list as well.
        const bool kept = !QList<int>{8, 10, 11, 18, 26, 92, -1}.contains(icon);
        EXPECT_EQ(launch.has("ProfileIcon"), kept) << icon;
    }
    QVInfo info;
    // A missing version counts as the manager version, just like version 1.
    EXPECT_TRUE(info.isManagerVersion());
    info.setData({{"IFVersion", 1}});
    EXPECT_TRUE(info.isManagerVersion());
    info.setData({{"IFVersion", 2}});
    EXPECT_FALSE(info.isManagerVersion());
    QVLanguages languages;
    languages.setData({{"English", QVariantMap{{"ProfileName", "Mail"}}}});
    EXPECT_EQ(languages.languageWithLocalLanguage("English")->text("ProfileName"), QStringLiteral("Mail"));
    // The lookup is exact, including case, and an unknown language gives no section.
    EXPECT_FALSE(languages.languageWithLocalLanguage("english"));
    EXPECT_FALSE(languages.languageWithLocalLanguage("zh-Hans"));
}

// One scanning map with several sections is checked first, then single records against version and
// device rules.
TEST(ProfileChkScanning, ChecksPerDocumentTypeDeviceAndVersion) {
    QVScanning s;
    s.setData(
        {{"Scanning", QVariantMap{{"Searchable", 1},
                                  {"SearchableLang", 0},
                                  {"FileNameFormat", 3},
                                  {"ColorMode", 4},
                                  {"ScanMode", 99},
                                  {"CarrierSheetMode", 0},
                                  {"FileName", ".hidden"},
                                  {"RemoveScanMode", 13}}},
         {"ScanningPhoto", QVariantMap{{"Searchable", 1}, {"SearchableLang", 0}, {"AutoEnhancement", 1}}},
         {"ScanningReceipt", QVariantMap{{"AutoEnhancement", 1}, {"FileName", QString(64, 'r')}}}});
    s.verifyValid({});
    // Records are indexed by document type minus one, so configs[0] holds documents, configs[2]
    // receipts and configs[3] photos.
    const QVScanningConfig& doc = s.configs[0];
    EXPECT_EQ(doc.num("Searchable"), 1);
    EXPECT_EQ(doc.num("SearchableLang"), 0);
    EXPECT_EQ(doc.num("FileNameFormat"), 3);
    EXPECT_FALSE(doc.has("ColorMode"));
    // 99 is valid as a scan mode and is stored as resolution 5.
    EXPECT_EQ(doc.convertScanMode(), 5);
    EXPECT_FALSE(doc.has("FileName"));
    EXPECT_FALSE(s.common.has("CarrierSheetMode"));
    // RemoveScanMode is a set of bits: 13 = 1 + 4 + 8 withholds three modes.
    EXPECT_EQ(doc.removeScanModeToResolutions(), (QList<qint64>{99, 2, 3}));
    // The same keys fare differently by type: photos lose search and language but keep
    // AutoEnhancement, which receipts lose.
    EXPECT_FALSE(s.configs[3].has("Searchable"));
    EXPECT_FALSE(s.configs[3].has("SearchableLang"));
    EXPECT_EQ(s.configs[3].num("AutoEnhancement"), 1);
    EXPECT_FALSE(s.configs[2].has("AutoEnhancement"));
    EXPECT_TRUE(s.configs[2].has("FileName"));
    EXPECT_EQ(s.getData().value("ScanningCard").toMap(), QVariantMap());

    // A copy is changed, so the record in s keeps its mask of 13.
    QVScanningConfig e = doc;
    e.eScan = true;
    e.verifyValidForEScan();
    // The e-scan check takes the lowest bit out of the mask, 13 - 1 = 12. The 17 below is not
    // reduced to 16 but removed entirely.
    EXPECT_EQ(e.num("RemoveScanMode"), 12);
    QVScanningConfig seventeen;
    seventeen.docType = 1;
    seventeen.setData({{"RemoveScanMode", 17}});
    seventeen.eScan = true;
    seventeen.verifyValidForEScan();
    EXPECT_FALSE(seventeen.has("RemoveScanMode"));

    // FileCounterDigits by interface version.
    for (auto [version, kept99, kept3] : {std::tuple{1, false, true}, {2, false, false}, {19, true, true}}) {
        // Version 1 accepts 3 digits but not 99, version 2 neither, and version 19 both.
        QVScanningConfig c;
        c.docType = 1;
        c.setData({{"FileCounterDigits", 99}});
        c.verifyValidForIFVersion(version);
        EXPECT_EQ(c.has("FileCounterDigits"), kept99) << version;
        c.setData({{"FileCounterDigits", 3}});
        c.verifyValidForIFVersion(version);
        EXPECT_EQ(c.has("FileCounterDigits"), kept3) << version;
    }
    // Double-sided scanning on a mobile scanner only for cards of version 12 and later.
    QVInfo v12, v11;
    v12.setData({{"IFVersion", 12}});
    v11.setData({{"IFVersion", 11}});
    // Type 30 is the mobile scanner. Side 0 goes for cards of version 11, and for documents even
    // at version 12.
    for (auto [docType, info, kept] : {std::tuple{2, &v12, true}, {2, &v11, false}, {1, &v12, false}}) {
        QVScanningConfig c;
        c.docType = docType;
        c.setData({{"ScanningSide", 0}});
        c.verifyValidForDevice(30, info);
        EXPECT_EQ(c.has("ScanningSide"), kept) << docType;
    }
    // The same number can be valid for one document type and not for another, so the conversion
    // takes the type and the version along with the language.
    EXPECT_EQ(QVScanningConfigBase::convertSearchableLang(18, 1, &v12), 304);
    EXPECT_FALSE(QVScanningConfigBase::convertSearchableLang(12, 2, &v12));
    QVInfo v13;
    v13.setData({{"IFVersion", 13}});
    // 9999 is the code that the template merge tests for to recognize "no recognition".
    EXPECT_EQ(QVScanningConfigBase::convertSearchableLang(99, 2, &v13), 9999);
    EXPECT_FALSE(
        QVScanningConfigBase::convertSearchableLang(99, 2, &v12)); // "no recognition" needs version 13
    EXPECT_FALSE(QVScanningConfigBase::convertSearchableLang(99, 2, nullptr));

    // Device rules of the common settings.
    for (auto [type, keepsContinue2, keepsStraight] : {std::tuple{17, true, true}, {16, false, false}}) {
        // Two neighbouring device types: 17 keeps both settings and 16 loses both.
        QVScanningCommon c;
        c.setData({{"ContinueScan", 2}, {"ReduceStraightLine", 1}});
        c.verifyValidForDevice(type);
        EXPECT_EQ(c.has("ContinueScan"), keepsContinue2) << type;
        EXPECT_EQ(c.has("ReduceStraightLine"), keepsStraight) << type;
    }
    QVScanningCommon english;
    english.setData({{"eScanMode", 1}});
    english.verifyValid({.englishLanguageVersion = true});
    EXPECT_FALSE(english.has("eScanMode"));
}

// A stored profile has to stay complete, so a bad value is replaced by a fixed one where the
// application checks would clear it.
TEST(ProfileChkStored, ReplacesBadValuesByFixedOnes) {
    QVConfigProfile empty;
    empty.setData({{"DocType", 0}});
    // A record that was not in the loaded data is written out as an empty map, even after a value
    // has been set on it.
    empty.configs[1].setValue(3, 3);
    EXPECT_EQ(empty.getData().value("Configs").toList(), QVariantList(4, QVariant(QVariantMap())));

    QVConfigProfile twice;
    twice.setData({{"Configs", QVariantList{QVariantMap{{"DocType", 2}, {"Color Mode", 2}},
                                            QVariantMap{{"DocType", 2}, {"Color Mode", 4}}}}});
    // When two records claim the same document type, the later one wins: 4, not 2.
    EXPECT_EQ(twice.configs[1].integerForKey(3), 4);
    EXPECT_EQ(twice.configs[1].integerForKey(24), 3); // "File index digits" defaults to 3

    // The replacement can depend on other settings. Document Unite 5 becomes 1, but 0 in a v-ozav
    // profile; page size 12 becomes 0 on device 51 and stays on 40; date format 9 becomes 3 for
    // region 1.
    struct Case {
        const char* what;
        QVariantMap profile;
        qint64 deviceType;
        ProfileChkContext context;
        const char* key;
        int docType; // 0: the common record
        QVariant expected;
    } cases[] = {
        {"page size 12 on a sheet-fed scanner",
         storedProfile({{"Page Size Code", 12}}),
         51,
         {},
         "Page Size Code",
         0,
         0},
        {"page size 12 on the overhead scanner",
         storedProfile({{"Page Size Code", 12}}),
         40,
         {},
         "Page Size Code",
         0,
         12},
        {"unite 5 in a v-ozav profile",
         withConfig(storedProfile({{"Document Unite", 5}}), 1, {{"EScanMode", 1}}),
         51,
         {},
         "Document Unite",
         0,
         0},
        {"unite 5 otherwise", storedProfile({{"Document Unite", 5}}), 51, {}, "Document Unite", 0, 1},
        {"v-ozav off in the English version",
         withConfig(storedProfile(), 1, {{"EScanMode", 1}}),
         51,
         {.englishLanguageVersion = true},
         "EScanMode",
         1,
         0},
        {"photos are never searchable",
         withConfig(storedProfile(), 4, {{"PDFSearchable", 1}}),
         51,
         {},
         "PDFSearchable",
         4,
         0},
        {"date format 9 by a month-day-year region",
         withConfig(storedProfile(), 1, {{"TypFNDateFormat", 9}}),
         51,
         {.dateFormatRegion = 1},
         "TypFNDateFormat",
         1,
         3},
        {"icon 93 without an AE scanner",
         storedProfile({{"ProfileIcon", "093"}}),
         51,
         {},
         "ProfileIcon",
         0,
         "001"},
        {"receipt language out of range",
         withConfig(storedProfile(), 3, {{"PaperLagOcr", 5}}),
         51,
         {},
         "PaperLagOcr",
         3,
         1000},
        {"save folder under the home folder",
         storedProfile({{"Save Folder", "~/Scans"}}),
         51,
         {},
         "Save Folder",
         0,
         QDir::homePath() + "/Scans"},
    };
    for (const Case& c : cases) {
        QVConfigProfile p;
        p.setData(c.profile);
        // All three checks run in this order on one profile, so an expected value is what remains
        // after the last of them.
        p.verifyValidWithDeviceType(c.deviceType, c.context);
        p.verifyValidForDevice(c.deviceType);
        p.verifyValidForAEDevice(0, c.deviceType, nullptr);
        const QVariantMap data = c.docType ? configOf(p.getData(), c.docType) : p.getData();
        // Text comparison serves the numeric and the text cases alike, such as icon "001" and the
        // expanded home folder.
        EXPECT_EQ(data.value(c.key).toString(), c.expected.toString()) << c.what;
    }
    QVConfigProfile colour;
    // One record with another colour mode is enough: documents have 2 while the other three keep
    // 1.
    colour.setData(withConfig(storedProfile(), 1, {{"Color Mode", 2}}));
    EXPECT_FALSE(colour.isProfileCommonColor());
}
