// The shared home settings and the chosen scanner, on settings files of the private home.
#include "RoutesTestSupport.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/HomeSettings.h"

#include "qv/Paths.h"

#include <gtest/gtest.h>

using namespace qv::dazu;
using routes_test::removeSuite;
using routes_test::writeRawSuite;
using routes_test::writeSuite;

namespace {

// The type is a QVariant so that a row can store an integer, a text or, with an invalid QVariant,
// no DeviceType key at all.
QVariantMap device(const char* serial, const QVariant& type) {
    QVariantMap d{{"DeviceSerialNo", QString::fromLatin1(serial)}};
    if (type.isValid()) d.insert(QStringLiteral("DeviceType"), type);
    return d;
}

// The choice of a scanner joins two files: select() writes the wanted number to the resident
// settings, and devices() writes the known scanners to the home settings. Both are real files that
// outlast a test, as does the manager flag, so TearDown removes the suites and clears the flag.
class HomeSettings : public ::testing::Test {
protected:
    void TearDown() override {
        removeSuite(kHomeSettingsSuite);
        removeSuite(kResidentSettingsSuite);
        removeSuite(kManagerSettingsSuite);
        managerSettingsAvailable() = false;
    }
    static void select(const QVariant& selectDevice) {
        writeSuite(kResidentSettingsSuite, QVariantMap{{"SelectDevice", selectDevice}});
    }
    static void devices(const QVariantList& list) {
        writeSuite(kHomeSettingsSuite, QVariantMap{{"Devices", list}});
    }
};

} // namespace

// SelectDevice is looked for inside each serial number, and a later match replaces an earlier one:
// "1234" is part of "AB1234" and of "1234XY", so type 19 wins over 17. The number and the name are
// settled separately: a later match of type 99 is answered as the number, while the name stays
// with type 17.
TEST_F(HomeSettings, ChosenScannerByPartOfItsSerialNumber) {
    struct Case {
        const char* name;
        // A QVariant, so that one row can store the number as an integer, which is not accepted as
        // a choice.
        QVariant selectDevice;
        QVariantList devices;
        // -1 means that no scanner was found; the name then falls back to the default one.
        int type;
        const char* displayName;
    } cases[] = {
        {"last integer type of the matches wins",
         "1234",
         {device("AB1234", qint64(17)), device("1234XY", qint64(19)), device("999", qint64(16))},
         19,
         "Quvindra Condor"},
        {"no devices", "1234", {}, -1, "Quvindra Harrier"},
        {"unknown type answers but is no name",
         "1234",
         {device("AB1234", qint64(17)), device("X1234", qint64(99))},
         99,
         "Quvindra Falcon"},
        {"a match without a type changes nothing",
         "1234",
         {device("AB1234", qint64(18)), device("1234", QVariant())},
         18,
         "Quvindra Kestrel"},
        {"a type written as text is no type",
         "1234",
         {device("AB1234", QStringLiteral("19"))},
         -1,
         "Quvindra Harrier"},
        {"equal serial numbers match as well",
         "AB1234",
         {device("AB1234", qint64(32))},
         32,
         "Quvindra Robin"},
        {"no match", "5555", {device("AB1234", qint64(17))}, -1, "Quvindra Harrier"},
        {"SelectDevice not text", qint64(1234), {device("AB1234", qint64(17))}, -1, "Quvindra Harrier"},
        {"empty SelectDevice", "", {device("AB1234", qint64(17))}, -1, "Quvindra Harrier"},
    };
    // Both files are written anew for each row without a cleanup between, so the functions have to
    // read them again on each call. An empty SelectDevice is part of any serial number, and its
    // row makes sure that it still chooses nothing.
    for (const Case& c : cases) {
        select(c.selectDevice);
        devices(c.devices);
        EXPECT_EQ(getSelectDeviceForScan(), c.type) << c.name;
        EXPECT_EQ(getSelectDevice(), QLatin1String(c.displayName)) << c.name;
    }
}

TEST_F(HomeSettings, MissingOrDamagedFilesGiveTheDefaults) {
    devices({device("AB1234", qint64(17))});
    EXPECT_EQ(getSelectDeviceForScan(), -1); // no resident file
    EXPECT_EQ(getSelectDevice(), QLatin1String(kDefaultDeviceName));
    // From here on the resident settings are in order, so the following answers depend on the home
    // settings alone: first an entry that is no dictionary, then XML that breaks off inside a tag.
    select(QStringLiteral("1234"));
    writeSuite(kHomeSettingsSuite,
               QVariantMap{{"Devices", QVariantList{QStringLiteral("not a dictionary")}}});
    EXPECT_EQ(getSelectDeviceForScan(), -1);
    writeRawSuite(kHomeSettingsSuite,
                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Devices</key><arr");
    EXPECT_EQ(getSelectDeviceForScan(), -1);
    EXPECT_EQ(getSelectDevice(), QLatin1String(kDefaultDeviceName));
    EXPECT_FALSE(getTaxSettingsArray());
}

// Each write follows a read of the same settings, so a value kept from the first call would show
// up as 17 instead of 50.
TEST_F(HomeSettings, AnotherProgramsWriteIsSeenAtTheNextCall) {
    select(QStringLiteral("1234"));
    devices({device("AB1234", qint64(17))});
    EXPECT_EQ(getSelectDeviceForScan(), 17);
    devices({device("AB1234", qint64(50))});
    EXPECT_EQ(getSelectDeviceForScan(), 50);
    EXPECT_EQ(getSelectDevice(), QStringLiteral("Quvindra Plover"));
    // The device list is still there, but without a chosen number there is nothing to look up in
    // it.
    removeSuite(kResidentSettingsSuite);
    EXPECT_EQ(getSelectDeviceForScan(), -1);
}

TEST_F(HomeSettings, TaxSlotsByPosition) {
    // The middle entry has its ShowTax stored as text and is left out, so three entries give two
    // slots, and PST, third in the file, is found as the second.
    const QVariantList entries = {
        QVariantMap{{"ShowTax", qint64(1)}, {"TaxName", "GST"}},
        QVariantMap{{"ShowTax", QStringLiteral("1")}, {"TaxName", "skipped"}},
        QVariantMap{{"ShowTax", qint64(2)}, {"TaxName", "PST"}},
    };
    writeSuite(kHomeSettingsSuite, QVariantMap{{"Common", QVariantMap{{"TaxSettings", entries}}}});
    const auto taxSlots = getTaxSettingsArray();
    // The slots are dereferenced on the next lines, so the test has to stop here if there are
    // none.
    ASSERT_TRUE(taxSlots);
    ASSERT_EQ(taxSlots->size(), 2);
    const auto pst = getTaxSettingItemByIndex(taxSlots, multiTaxIndex::Tax_PST);
    ASSERT_TRUE(pst);
    EXPECT_EQ(pst->taxNameValue, QStringLiteral("PST"));
    EXPECT_FALSE(pst->showTax); // "ShowTax" 2
    // A ShowTax of 1 turns the tax on. The 2 of PST keeps its slot but leaves it off.
    EXPECT_TRUE(getTaxSettingItemByIndex(taxSlots, multiTaxIndex::Tax_GST)->showTax);
    // An index beyond the two filled slots gives no item, and so does asking without any slots.
    EXPECT_FALSE(getTaxSettingItemByIndex(taxSlots, multiTaxIndex::Tax_QST));
    EXPECT_FALSE(getTaxSettingItemByIndex(taxSlots, multiTaxIndex::Tax_Other));
    EXPECT_FALSE(getTaxSettingItemByIndex(std::nullopt, multiTaxIndex::Tax_GST));
    // Name and slot have to match together, and the name is compared with its case: "pst" fails in
    // the right slot, "PST" fails in another one.
    EXPECT_TRUE(isTaxSettingItem(QStringLiteral("PST"), multiTaxIndex::Tax_PST, taxSlots));
    EXPECT_FALSE(isTaxSettingItem(QStringLiteral("pst"), multiTaxIndex::Tax_PST, taxSlots));
    EXPECT_FALSE(isTaxSettingItem(QStringLiteral("PST"), multiTaxIndex::Tax_QST, taxSlots));
    EXPECT_FALSE(isTaxSettingItem(QStringLiteral("GST"), multiTaxIndex::Tax_GST, std::nullopt));

    // An empty list in the file is an answer of its own, a present but empty result. A missing
    // TaxSettings key, a Common that is text, or a TaxSettings that is text gives no result at
    // all.
    writeSuite(kHomeSettingsSuite, QVariantMap{{"Common", QVariantMap{{"TaxSettings", QVariantList{}}}}});
    EXPECT_TRUE(getTaxSettingsArray() && getTaxSettingsArray()->isEmpty());
    for (const QVariant& common : {QVariant(QVariantMap{{"Other", 1}}), QVariant(QStringLiteral("text")),
                                   QVariant(QVariantMap{{"TaxSettings", QStringLiteral("GST")}})}) {
        writeSuite(kHomeSettingsSuite, QVariantMap{{"Common", common}});
        EXPECT_FALSE(getTaxSettingsArray());
    }
    removeSuite(kHomeSettingsSuite);
    EXPECT_FALSE(getTaxSettingsArray());
    EXPECT_EQ(string(TaxCategory::notDeduction), QStringLiteral("Not Deduction"));
    EXPECT_EQ(string(TaxType::business), QStringLiteral("Business"));
}

TEST_F(HomeSettings, LanguageVersionAndPaths) {
    EXPECT_TRUE(isOSJPOrCh(QStringLiteral("zh-Hans")));
    EXPECT_TRUE(isOSJPOrCh(QStringLiteral("ja-JP")));
    EXPECT_FALSE(isOSJPOrCh(QStringLiteral("en-US")));
    EXPECT_TRUE(isOSJPOrCh(QString())); // no preferred language

    // Takes the first two parts and drops the rest. A missing or unreadable part becomes 0, and of
    // "12b" the leading digits count, so "12b.x" gives 12 and 0.
    EXPECT_EQ(productVersionParts(QStringLiteral("14")), std::make_pair(14, 0));
    EXPECT_EQ(productVersionParts(QStringLiteral("13.6.1")), std::make_pair(13, 6));
    EXPECT_EQ(productVersionParts(QStringLiteral("Unknown")), std::make_pair(0, 0));
    EXPECT_EQ(productVersionParts(QStringLiteral("12b.x")), std::make_pair(12, 0));
    const QString osRelease = QString::fromStdString(qv::paths::cacheHome()) + QStringLiteral("/os-release");
    // Opening a file for writing does not create its directory, so that is made first.
    QDir().mkpath(QFileInfo(osRelease).path());
    QFile file(osRelease);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("NAME=\"Test\"\nVERSION_ID=\"12.4\"\n");
    // Closing writes out the buffered text; getOSProductVersion() reads the file by its path and
    // would otherwise find it incomplete.
    file.close();
    // The path is shared by the process, so it is put back after the check. It is swapped only
    // after the ASSERT above, so a failed open leaves it untouched.
    const QString saved = QVHCommon::tools().osRelease;
    QVHCommon::tools().osRelease = osRelease;
    EXPECT_EQ(getOSProductVersion(), std::make_pair(12, 4));
    QVHCommon::tools().osRelease = saved;

    // An empty library directory gives an empty path instead of one that starts at the root.
    EXPECT_EQ(getManagerConversionFilePath(QString()), QString());
    EXPECT_EQ(getManagerConversionFilePath(QStringLiteral("/home/u/Library")),
              QStringLiteral("/home/u/Library/Logs/Quvindra/ManagerConversion.txt"));
    EXPECT_TRUE(getManagerConversionFilePath().endsWith(QStringLiteral("/Quvindra/ManagerConversion.txt")));

    const QString temp = QString::fromStdString(qv::paths::suiteSupportDir()) +
                         QStringLiteral("/Managed/QuvindraDazuSearch_V2_Temp.db");
    // The answer rests on the temporary database being there, not on its content: the file created
    // below stays empty and still counts.
    EXPECT_FALSE(isAIDBUpdating());
    QDir().mkpath(QFileInfo(temp).path());
    QFile db(temp);
    ASSERT_TRUE(db.open(QIODevice::WriteOnly));
    db.close();
    EXPECT_TRUE(isAIDBUpdating());
    // TearDown removes only the settings suites, so this file has to go here, or later tests would
    // see an update in progress.
    QFile::remove(temp);
}

// The stored value is ignored until the flag is set, even though the file is already there. After
// that only an integer is taken: 30 is answered, the text "30" is not converted, and a missing
// file gives -1.
TEST_F(HomeSettings, OlderManagerAnswersOnlyWhereItExists) {
    writeSuite(kManagerSettingsSuite, QVariantMap{{"Last Connected Devices", qint64(30)}});
    EXPECT_EQ(getDevicetypeFromManager(), -1);
    managerSettingsAvailable() = true;
    EXPECT_EQ(getDevicetypeFromManager(), 30);
    writeSuite(kManagerSettingsSuite, QVariantMap{{"Last Connected Devices", QStringLiteral("30")}});
    EXPECT_EQ(getDevicetypeFromManager(), -1);
    removeSuite(kManagerSettingsSuite);
    EXPECT_EQ(getDevicetypeFromManager(), -1);
}

// Mistyped and truncated settings files: every answer stays one of the defaults' kind and nothing
// goes wrong (run under the sanitizers with the other tests).
TEST_F(HomeSettings, MutatedSettingsFilesGiveDefaultAnswers) {
    const QVariantMap home{
        {"Devices", QVariantList{device("AB1234", qint64(17)), device("1234XY", qint64(19))}},
        {"Common",
         QVariantMap{{"TaxSettings", QVariantList{QVariantMap{{"ShowTax", qint64(1)}, {"TaxName", "GST"}}}},
                     {"NoticeResult", false}}}};
    // The same settings in both formats, so that the text reader and the binary reader each get
    // damaged input.
    const QByteArray homeXml = qv::plist::toPlistData(home, qv::plist::Format::Xml);
    const QByteArray homeBinary = qv::plist::toPlistData(home, qv::plist::Format::Binary);
    const QByteArray resident =
        qv::plist::toPlistData(QVariantMap{{"SelectDevice", "1234"}}, qv::plist::Format::Binary);
    // A fixed seed and a plain multiply-and-add generator, whose quint32 wraps on overflow, repeat
    // the same damage on the next run. The round number printed by a failed check is therefore
    // enough to find the input again.
    quint32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 300; ++round) {
        QByteArray mutated = round % 2 ? homeBinary : homeXml;
        // Two formats and three kinds of damage share no factor, so every six rounds cover each
        // pairing once. Kind 0 cuts the file, kind 2 inserts a run of equal bytes, and all three
        // overwrite single bytes.
        const int kind = round % 3;
        // The new length lies between 0 and one less than the old, so the file can end up empty.
        // The loop below checks for that before it takes a remainder by the size.
        if (kind == 0) mutated.truncate(int(next() % mutated.size()));
        // The bound is drawn again on each pass, so between one and four bytes are overwritten.
        for (int n = 0; n < 1 + int(next() % 4); ++n)
            if (!mutated.isEmpty()) mutated[int(next() % mutated.size())] = char(next());
        // The added 1 allows an insertion at the very end and avoids a remainder by zero. The run
        // is 0 to 15 bytes long.
        if (kind == 2)
            mutated.insert(int(next() % (mutated.size() + 1)), QByteArray(int(next() % 16), char(next())));
        writeRawSuite(kHomeSettingsSuite, mutated);
        QByteArray res = resident;
        // Only every fifth round damages the resident settings; in the others the number stays
        // readable, so the search reaches the damaged device list.
        if (round % 5 == 0 && !res.isEmpty()) res[int(next() % res.size())] = char(next());
        writeRawSuite(kResidentSettingsSuite, res);
        (void)getSelectDeviceForScan(); // any integer a mutated type holds, or -1
        EXPECT_TRUE(getSelectDevice().startsWith(QStringLiteral("Quvindra "))) << round;
        if (const auto taxSlots = getTaxSettingsArray()) {
            // The undamaged file holds a single tax entry, so more than one slot would mean that
            // the reader had made one up.
            EXPECT_LE(taxSlots->size(), 1) << round;
        }
        (void)getPreferencesForQuvindraDazuSetting();
    }
}
