// The merge of an application's settings into a stored profile: the corrections it makes without an
// application profile, the application's values as far as the other settings allow, and the keys it
// reports; over the application profiles of the suite's own send-to applications.
#include "ProfileFixture.h"

#include "qv/plist/QtPlist.h"

#include <gtest/gtest.h>

using namespace qv::profilechk;
using qv::profilechk::testing::configOf;
using qv::profilechk::testing::storedProfile;
using qv::profilechk::testing::withConfig;

namespace {

// A file that cannot be read as a map records a failure naming the plugin, but the test goes on
// with an empty map. QV_SOURCE_DIR has to be a string literal, since it is joined to the path at
// compile time.
QVariantMap bundleProfile(const char* plugin) {
    const QVariant read = qv::plist::readPlist(
        QStringLiteral(QV_SOURCE_DIR "/sendto/%1/resources/QuvindraInfo.plist").arg(QLatin1String(plugin)));
    EXPECT_EQ(read.typeId(), QMetaType::QVariantMap) << plugin;
    return read.toMap();
}

// A merge that returns nothing fails the expectation and yields an empty map, so the caller's own
// checks still run and report instead of reading an empty optional. The default device type 51 is
// the one most cases need.
QVariantMap merge(const QVariantMap& profile, const std::optional<QVariantMap>& app, qint64 t = 51,
                  const ProfileChkContext& context = {}) {
    const auto merged = mergeAppProfileToProfile(profile, app, t, 0, context);
    EXPECT_TRUE(merged);
    return merged.value_or(QVariantMap());
}

// The report is nested as UsedKeys, ConfigKeys, then the document type as text. A missing level
// reads as an empty list, so "not contained" also holds when the type has no entry at all.
QStringList configKeys(const QVariantMap& merged, int docType) {
    return merged.value("UsedKeys")
        .toMap()
        .value("ConfigKeys")
        .toMap()
        .value(QString::number(docType))
        .toStringList();
}

QStringList commonKeys(const QVariantMap& merged) {
    return merged.value("UsedKeys").toMap().value("CommonKeys").toStringList();
}

// The section is replaced as a whole, not merged with what the application had there. The
// application is taken by value, so calls can be nested to set several sections while the caller's
// map stays as it was.
QVariantMap withScanning(QVariantMap app, const QVariantMap& scanning, const char* section = "Scanning") {
    app.insert(section, scanning);
    return app;
}

} // namespace

// With no application the stored profile is still corrected: tilt correction 0 together with page
// size 0 comes back as 1. Such a correction is not reported as a common key, although EScanMode is
// reported for all four document types. An empty profile gives no result from the plain merge and
// an empty map from the resident one.
TEST(ProfileChkMerge, WithoutApplicationProfileOnlyCorrects) {
    const QVariantMap merged =
        merge(storedProfile({{"Paper Tilt Correction", 0}, {"Page Size Code", 0}}), std::nullopt);
    const QVariantMap data = merged.value("ProfileData").toMap();
    EXPECT_EQ(data.value("Paper Tilt Correction").toInt(), 1);
    EXPECT_TRUE(commonKeys(merged).isEmpty());
    for (int d = 1; d <= 4; ++d)
        EXPECT_TRUE(configKeys(merged, d).contains("EScanMode")) << d;
    EXPECT_FALSE(mergeAppProfileToProfile({}, std::nullopt, 51, 0, {}));
    EXPECT_TRUE(mergeAppProfileToProfileForResident({}, std::nullopt, 51, 0, {}).isEmpty());
}

// The suite's send-to applications give launch and language sections and no scan settings: the merge
// keeps the stored scan settings and dictates none of them.
TEST(ProfileChkMerge, SuiteSendToApplicationsDictateNoScanSettings) {
    const QVariantMap profile = storedProfile();
    for (const char* plugin : {"folder", "mail", "print"}) {
        const QVariantMap merged = merge(profile, bundleProfile(plugin));
        const QVariantMap data = merged.value("ProfileData").toMap();
        EXPECT_TRUE(commonKeys(merged).isEmpty()) << plugin;
        for (int d = 1; d <= 4; ++d) {
            // The whole list is compared, so an additional reported key fails here, not just a
            // missing EScanMode.
            EXPECT_EQ(configKeys(merged, d), QStringList{"EScanMode"}) << plugin << d;
            EXPECT_EQ(configOf(data, d).value("Color Mode"), configOf(profile, d).value("Color Mode"))
                << plugin;
            EXPECT_EQ(configOf(data, d).value("File Format"), configOf(profile, d).value("File Format"))
                << plugin;
        }
        EXPECT_EQ(data.value("Setting Name"), profile.value("Setting Name")) << plugin;
        // The resident variant returns the bare profile data, without the UsedKeys wrapper, and
        // must agree with the plain merge.
        EXPECT_EQ(mergeAppProfileToProfileForResident(profile, bundleProfile(plugin), 51, 0, {}), data)
            << plugin;
    }
}

// Each case merges one application section into one stored profile and checks a single key twice:
// its value, and whether it is reported as used. For example, a card stored with format 2 and
// given ColorMode 3 takes the colour and is reported for it, while its format moves to 1 without
// being reported.
TEST(ProfileChkMerge, TakesTheApplicationsValuesAsFarAsTheProfileAllows) {
    const QVariantMap mail = bundleProfile("mail");
    struct Case {
        const char* what;
        QVariantMap profile;
        QVariantMap app;
        // The device matters to the paper rules: the book cases run on type 40, where A4 is not
        // taken over, and the cut-sheet case on 51, where it is.
        qint64 deviceType;
        // 0 selects the common record, 1 to 4 the record of that document type.
        int docType;
        const char* key;
        QVariant expected;
        // True where the application's value is taken under this key. It is false where a
        // correction or the stored value decides, as when RemoveScanMode 1 withholds the stored
        // Resolutions 5 and the result is 1.
        bool marked;
    } cases[] = {
        {"black and white without a format turns JPEG into PDF",
         withConfig(storedProfile(), 2, {{"File Format", 2}}),
         withScanning(mail, {{"ColorMode", 3}}, "ScanningCard"), 51, 2, "File Format", 1, false},
        {"... and takes black and white", withConfig(storedProfile(), 2, {{"File Format", 2}}),
         withScanning(mail, {{"ColorMode", 3}}, "ScanningCard"), 51, 2, "Color Mode", 3, true},
        {"JPEG and black and white keep the stored colour",
         withConfig(storedProfile(), 2, {{"Color Mode", 2}}),
         withScanning(mail, {{"ColorMode", 3}, {"Format", 2}}, "ScanningCard"), 51, 2, "Color Mode", 2,
         false},
        {"a stored black and white JPEG becomes automatic",
         withConfig(storedProfile(), 2, {{"Color Mode", 3}}),
         withScanning(mail, {{"ColorMode", 3}, {"Format", 2}}, "ScanningCard"), 51, 2, "Color Mode", 1,
         false},
        {"A4 on books keeps the automatic size", storedProfile({{"Page Size Code", 10}}),
         withScanning(mail, {{"PaperType", 1}, {"PaperSize", 4}}), 40, 0, "Page Size Code", 10, false},
        {"A4 on books resets another size", storedProfile({{"Page Size Code", 5}}),
         withScanning(mail, {{"PaperType", 1}, {"PaperSize", 4}}), 40, 0, "Page Size Code", 0, false},
        {"A4 on cut sheets", storedProfile(), withScanning(mail, {{"PaperSize", 4}}), 51, 0, "Page Size Code",
         4, true},
        {"AI keeps documents off scan mode 4", storedProfile({{"UseAISettings", 1}}),
         withScanning(mail, {{"ScanMode", 4}}), 51, 1, "Resolutions", 5, false},
        {"AI takes scan mode 4 for photos", storedProfile({{"UseAISettings", 1}}),
         withScanning(mail, {{"ScanMode", 4}}, "ScanningPhoto"), 51, 4, "Resolutions", 4, true},
        {"application 206 makes cards unsearchable", storedProfile({{"Application ID", 206}}),
         withScanning(mail, {{"Searchable", 1}}, "ScanningCard"), 51, 2, "PDFSearchable", 0, false},
        {"application 206 keeps documents searchable", storedProfile({{"Application ID", 206}}),
         withScanning(mail, {{"Searchable", 1}}), 51, 1, "PDFSearchable", 1, true},
        {"receipts of version 13 without recognition forbid titles",
         withConfig(storedProfile(), 3, {{"File naming method", 0}}),
         withScanning(withScanning(mail, {{"IFVersion", 13}}, "Info"), {{"SearchableLang", 99}},
                      "ScanningReceipt"),
         51, 3, "File naming method", 1, false},
        {"receipts of version 12 keep titles", withConfig(storedProfile(), 3, {{"File naming method", 0}}),
         withScanning(withScanning(mail, {{"IFVersion", 12}}, "Info"), {{"SearchableLang", 99}},
                      "ScanningReceipt"),
         51, 3, "File naming method", 0, false},
        {"a stored mode the application withholds becomes the first one offered", storedProfile(),
         withScanning(mail, {{"RemoveScanMode", 1}}), 51, 1, "Resolutions", 1, false},
        {"a stored mode the application offers is kept", storedProfile(),
         withScanning(mail, {{"RemoveScanMode", 2}}), 51, 1, "Resolutions", 5, false},
        {"the application's save folder is passed apart", storedProfile({{"NotRegisterToDazu", 1}}),
         withScanning(mail, {{"SaveFolder", "/tmp"}}), 51, 0, "SDKSaveFolder", "/tmp", false},
    };
    for (const Case& c : cases) {
        const QVariantMap merged = merge(c.profile, c.app, c.deviceType);
        const QVariantMap data = merged.value("ProfileData").toMap();
        const QVariantMap record = c.docType ? configOf(data, c.docType) : data;
        // Comparing as text lets int and 64-bit numbers match. A missing key reads as an empty
        // text, which no case here expects.
        EXPECT_EQ(record.value(c.key).toString(), c.expected.toString()) << c.what;
        const QStringList keys = c.docType ? configKeys(merged, c.docType) : commonKeys(merged);
        EXPECT_EQ(keys.contains(c.key), c.marked) << c.what;
    }
    // The folder's value arrives under SDKSaveFolder, which is not reported itself; the report
    // names the stored key "Save Folder" instead. The table checks one key per case, so this half
    // is checked apart.
    EXPECT_TRUE(commonKeys(merge(storedProfile({{"NotRegisterToDazu", 1}}),
                                 withScanning(mail, {{"SaveFolder", "/tmp"}})))
                    .contains("Save Folder"));
}

TEST(ProfileChkMerge, CutsAStoredCustomNameAtACharacterBoundary) {
    // Composed and decomposed letters alternate. The name is 75 × 1 + 75 × 2 = 225 UTF-16 units
    // long but measures 300 decomposed ones, so a limit applied to the plain length would not cut
    // it at all.
    QString name;
    for (int i = 0; i < 150; ++i)
        name += QString::fromUtf8(i % 2 ? "é" : "e\u0301"); // 300 decomposed units
    const QVariantMap profile = withConfig(storedProfile({{"NotRegisterToDazu", 1}}), 1,
                                           {{"File naming method", 2},
                                            {"File name head", name},
                                            {"File index digits", 3},
                                            {"Use File index digits", 1}});
    const QString cut = configOf(merge(profile, bundleProfile("folder")).value("ProfileData").toMap(), 1)
                            .value("File name head")
                            .toString();
    EXPECT_LE(lengthD(cut), 248);
    // The lower bound catches a cut that throws away far more than the limit demands. Every letter
    // measures two units, so a cut between letters can come close to 248.
    EXPECT_GT(lengthD(cut), 240);
    // The comparison is by code unit, so it also shows that the cut keeps the original mix of
    // forms and does not return a normalized name.
    EXPECT_TRUE(name.startsWith(cut));
    EXPECT_NE(cut.back(), QChar('e')); // never an accent torn from its letter
}

TEST(ProfileChkMerge, VOzavStepNeedsAllRecordsAndHonoursTheLanguageCheck) {
    QVConfigProfile p;
    p.setData(storedProfile());
    // The reference is taken after loading, so changes made by setData itself do not count as
    // changes made by the step.
    const QVariantMap before = p.getData();
    QVScanning s;
    updateEScanForDocType(&p, &s, nullptr);
    updateEScanForDocType(&p, nullptr, nullptr);
    EXPECT_EQ(p.getData(), before);

    // A recognition language whose package is missing is not taken.
    const QVariantMap app = withScanning(bundleProfile("mail"), {{"SearchableLang", 1}});
    // The application's language 1 is converted to 10 before it is stored, replacing the fixture's
    // 1. With the default context nothing stops it.
    EXPECT_EQ(
        configOf(merge(storedProfile(), app).value("ProfileData").toMap(), 1).value("PaperLagOcr").toInt(),
        10);
    // The check is asked about the converted code 10, not the application's 1. Refusing it leaves
    // the stored language 1 in place.
    const ProfileChkContext missing{
        .isLangPackageInstalled = [](qint64 language, qint64) { return language != 10; }};
    EXPECT_EQ(configOf(merge(storedProfile(), app, 51, missing).value("ProfileData").toMap(), 1)
                  .value("PaperLagOcr")
                  .toInt(),
              1);
}
