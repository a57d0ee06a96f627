// The numbered settings the statistics file of profile changes reports, and their correction for the
// scanner model.
#include "qv/profiles/store/ProfileSettingsForOutput.h"
#include "qv/profiles/store/ProfileOperationLog.h"

#include <gtest/gtest.h>

using namespace qv::profiles;

namespace {

// Every option and correction is switched on, so a 0 or 99 in the output must come from the
// conversion and not from an unset field.
QVConfig config(qint64 docType, qint64 resolution = 3) {
    QVConfig c;
    c.DocType = docType;
    c.Resolutions = resolution;
    c.FileFormat = 1;
    c.PaperLagOcr = 1;
    c.PDFSearchable = 1;
    c.SkipBlankPage = 1;
    c.AutoHosei = 1;
    c.RedEyeHosei = 1;
    c.FadingHosei = 1;
    return c;
}

// Stored codes are chosen to differ from the reported ones: process mode 2 is reported as 1, and
// paper type 0 as 2. A value that skipped its conversion would therefore be noticed.
QVProfile profile(qint64 docType, qint64 destination = 0, qint64 appID = 0) {
    QVProfile p;
    p.ProfileID = QStringLiteral("P1");
    p.DocType = docType;
    p.Destination = destination;
    p.ApplicationID = appID;
    p.CSProcessMode = 2;
    p.PaperType = 0;
    p.ContinueScanForReturnPath = 1;
    p.LongPageSizeScan = 1;
    // Fills the list in type order, 1 to 5. The fifth entry alone has resolution 6, so its values
    // can be recognised wherever they turn up.
    for (qint64 t = 1; t <= 5; ++t)
        p.Configs << config(t, t == 5 ? 6 : 3);
    return p;
}

// Checks that the key exists before reading it, because a missing key would read as 0 and pass
// wherever 0 is expected. It uses EXPECT and not ASSERT, since an ASSERT cannot return from a
// function that gives back a value.
qint64 value(const QVariantMap& m, const QString& key) {
    EXPECT_TRUE(m.contains(key)) << qPrintable(key);
    return m.value(key).toLongLong();
}

// The four kinds that have keys of their own. Document type 5 has no suffix and is reported under
// the first one.
const QStringList kSuffixes{"_Document", "_Card", "_Receipt", "_Photo"};

// Goes through the dictionary form of the profile, which is what the function takes. With no
// result it records a failure and goes on with an empty map, so the caller's checks fail without
// reading an empty optional.
QVariantMap settingsOf(const QVProfile& p) {
    const auto out = info_gather::getProfileSettingsForOutput(p.toDict());
    EXPECT_TRUE(out.has_value());
    return out.value_or(QVariantMap());
}

} // namespace

TEST(ProfileSettingsForOutput, DocumentTypeAndItsNotApplicableValues) {
    EXPECT_FALSE(info_gather::getProfileSettingsForOutput(std::nullopt).has_value());

    // A business-card profile reports only its "_Card" keys; the others hold 99.
    const QVariantMap card = settingsOf(profile(2));
    EXPECT_EQ(value(card, "ProfileSetting_Doctype"), 2);
    // Six settings times four suffixes. The comparison is between two truth values, so it fails
    // both when another kind has a real value and when the card itself holds 99.
    for (const char* setting :
         {"Resolution", "Colormode", "Blankskip", "Fileformat", "SearchablePDF", "OCRLang"})
        for (const QString& suffix : kSuffixes)
            EXPECT_EQ(value(card, QStringLiteral("ProfileSetting_") + setting + suffix) == 99,
                      suffix != "_Card")
                << setting << qPrintable(suffix);
    // The stored correction is 1 in every configuration; 99 shows that it is held back because of
    // the document type.
    EXPECT_EQ(value(card, "ProfileSetting_Autotohosei"), 99);

    // An unclassified profile reports its fifth configuration under "_Document" only.
    const QVariantMap fifth = settingsOf(profile(5));
    // Resolution 6 exists only in the fifth configuration, so this proves that the entry for type
    // 5 was read and not the one for type 1.
    EXPECT_EQ(value(fifth, "ProfileSetting_Resolution_Document"), 6);
    EXPECT_EQ(value(fifth, "ProfileSetting_Resolution_Card"), 99);
    EXPECT_EQ(value(fifth, "ProfileSetting_Resolution_Photo"), 99);
    EXPECT_EQ(value(fifth, "ProfileSetting_Fadinghosei"), 99);

    // Automatic reports every type, the photo corrections included; resolution code 5 reads as 0.
    QVProfile automatic = profile(0);
    // Only the document entry is changed. The receipt keeps 3, which shows that each kind is read
    // from its own configuration.
    automatic.Configs[0].Resolutions = 5;
    const QVariantMap all = settingsOf(automatic);
    EXPECT_EQ(value(all, "ProfileSetting_Resolution_Document"), 0);
    EXPECT_EQ(value(all, "ProfileSetting_Resolution_Receipt"), 3);
    EXPECT_EQ(value(all, "ProfileSetting_Redeyehosei"), 1);
    // The photo configuration has searchable PDF stored as 1, yet it is reported as 0. That
    // differs from 99: the photo does apply in an automatic profile, but it has no text
    // recognition.
    EXPECT_EQ(value(all, "ProfileSetting_SearchablePDF_Photo"), 0);

    // The application decides the type: 204 a document, 401 a receipt not kept in the home application.
    EXPECT_EQ(value(settingsOf(profile(2, 0, 204)), "ProfileSetting_Doctype"), 1);
    // The stored document type is 1, but application 401 turns it into 3. The application number
    // itself is reported unconverted.
    const QVariantMap receipt = settingsOf(profile(1, 0, 401));
    EXPECT_EQ(value(receipt, "ProfileSetting_Doctype"), 3);
    EXPECT_EQ(value(receipt, "ProfileSetting_NotRegistertohome"), 1);
    EXPECT_EQ(value(receipt, "ProfileSetting_OCRLangFromPlist"), 1);
    EXPECT_EQ(value(receipt, "ProfileSetting_ApplicationID"), 401);
}

TEST(ProfileSettingsForOutput, NetworkFolderProfilesHaveNoTextRecognition) {
    // Destination 4 is the network folder. The same profile with destination 0 is checked at the
    // end, so each difference is down to the destination.
    const QVProfile p = profile(1, 4);
    const QVariantMap np = settingsOf(p);
    EXPECT_EQ(value(np, "ProfileSetting_SearchablePDF_Document"), 0);
    // The stored recognition language is 1. -1 is the value for no language, the same one
    // convertOcrLang gives for 9999 in the table below.
    EXPECT_EQ(value(np, "ProfileSetting_OCRLang_Document"), -1);
    EXPECT_EQ(value(np, "ProfileSetting_NotRegistertohome"), 3);
    // The caller's profile keeps its settings.
    EXPECT_EQ(p.Configs[0].PaperLagOcr, 1);
    // The comparison case: with destination 0 the same settings report searchable PDF as 2 where
    // the network folder has 0.
    const QVariantMap folder = settingsOf(profile(1, 0));
    EXPECT_EQ(value(folder, "ProfileSetting_SearchablePDF_Document"), 2);
    EXPECT_EQ(value(folder, "ProfileSetting_NotRegistertohome"), 1);
}

TEST(ProfileSettingsForOutput, ConvertersTable) {
    struct Case {
        const char* name;
        qint64 got, expected;
    };
    // Several pairs differ in one input to show what decides the result: PaperLagOcr 1 gives 0 for
    // a photo but 2 for a document, and the custom naming settings with four digits give 5 when
    // the first argument is 1 but 0 when it is 0. Codes with no counterpart end in a fixed value,
    // as receipt language 1017 does in 99.
    const Case cases[] = {
        {"process 2", info_gather::convertCSProcessMode(2), 1},
        {"paper 0", info_gather::convertPaperType(0), 2},
        {"paper 1", info_gather::convertPaperType(1), 0},
        {"colour 4", info_gather::convertColorMode(4), 2},
        {"muki 2 one side", info_gather::convertMukiHosei(2, 1), 5},
        {"muki 4 two sides", info_gather::convertMukiHosei(4, 2), 4},
        {"muki 6 one side", info_gather::convertMukiHosei(6, 0), 6},
        {"format jpeg", info_gather::convertFileFormat(2), 1},
        {"format ppt", info_gather::convertFileFormat(9), 4},
        {"ocr photo", info_gather::convertPaperOcr(1, 4), 0},
        {"ocr document", info_gather::convertPaperOcr(1, 1), 2},
        {"receipt 1004", info_gather::convertReceiptLang(1004), 2},
        {"receipt 1017", info_gather::convertReceiptLang(1017), 99},
        {"cloud 12", info_gather::GetOCRLangForCloud(12), 310},
        {"cloud 27", info_gather::GetOCRLangForCloud(27), 0},
        {"lang none", info_gather::convertOcrLang(9999, 1), -1},
        {"lang 99", info_gather::convertOcrLang(99, 1), 100},
        {"lang 1000 receipt", info_gather::convertOcrLang(1000, 3), 100},
        {"date 0 with time", info_gather::convertDateFormatForCollect(0, {{"TypFNUseTime", 1}}), 13},
        {"date 8 without time", info_gather::convertDateFormatForCollect(0, {{"TypFNDateFormat", 8}}), 27},
        {"custom digits",
         info_gather::convertDateFormatForCollect(
             1, {{"File naming method", 2}, {"Use File index digits", 1}, {"File index digits", 4}}),
         5},
        {"custom unregistered",
         info_gather::convertDateFormatForCollect(
             0, {{"File naming method", 2}, {"Use File index digits", 1}, {"File index digits", 4}}),
         0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
    // The first argument is the profile's document type and the second the kind being reported;
    // true means that the kind gets the fixed 99. A card profile fixes the document kind, while
    // automatic (0) fixes none.
    EXPECT_TRUE(info_gather::isFixOutputValue(2, 1));
    EXPECT_FALSE(info_gather::isFixOutputValue(0, 3));
    // Type 5 counts as a document: it fixes the card kind but not kind 1. This is the rule behind
    // the "_Document" keys checked for the unclassified profile above.
    EXPECT_TRUE(info_gather::isFixOutputValue(5, 2));
    EXPECT_FALSE(info_gather::isFixOutputValue(5, 1));
}

TEST(ProfileSettingDict, CorrectedForTheScannerModel) {
    // Both profiles are automatic and hold the same options; only the destination differs, 0 here
    // and 1 for the other. A difference between the two dictionaries therefore comes from the
    // destination.
    const QVProfile folder = profile(0, 0);
    const QVProfile shared = profile(0, 1);
    struct Case {
        qint64 deviceType;
        // Expected values after the correction. The two process columns belong to the folder
        // profile and the shared one; for the other columns one of the two dictionaries is
        // checked.
        qint64 blank, processOld, processNew, paper, returnPath, longPage;
    };
    // Osprey: no blank-page skip, no process mode; Plover keeps the return path; Harrier and Merlin
    // report the profiles' long-page setting, others 0; the process mode only for folder profiles.
    const Case cases[] = {
        {40, 0, 0, 0, 2, 0, 0}, {23, 1, 0, 0, 0, 0, 0}, {50, 1, 1, 0, 0, 1, 0},
        {51, 1, 1, 0, 0, 0, 1}, {52, 1, 1, 0, 0, 0, 1}, {16, 1, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The result keeps the order of the arguments: the first dictionary belongs to the folder
        // profile, the last to the shared one.
        const QList<QVariantMap> dicts = getProfileSettingDict(c.deviceType, folder, shared);
        ASSERT_EQ(dicts.size(), 2);
        const QVariantMap& o = dicts.first();
        const QVariantMap& n = dicts.last();
        // The configurations all have blank-page skipping on, so the 0 for type 40 is the
        // scanner's correction.
        EXPECT_EQ(value(n, "ProfileSetting_Blankskip_Document"), c.blank) << c.deviceType;
        // Stored mode 2 converts to 1. Types 40 and 23 lose it for both profiles, and the other
        // types keep it for the folder profile only.
        EXPECT_EQ(value(o, "ProfileSetting_Uintprocessmode"), c.processOld) << c.deviceType;
        EXPECT_EQ(value(n, "ProfileSetting_Uintprocessmode"), c.processNew) << c.deviceType;
        // Paper type 0 converts to 2, and only type 40 keeps that; the remaining scanners report
        // 0.
        EXPECT_EQ(value(o, "ProfileSetting_Papertype"), c.paper) << c.deviceType;
        EXPECT_EQ(value(n, "ProfileSetting_Returncontinuescan"), c.returnPath) << c.deviceType;
        // The profile has the setting on, so types 51 and 52 pass on the stored 1, while the
        // others are set to 0.
        EXPECT_EQ(value(o, "ProfileSetting_LongPageSizeScan"), c.longPage) << c.deviceType;
    }
}

namespace {

// Leaves out the event names, and keeps the base class's settings hook for deletions because no
// deletion is logged here.
struct Recording : ProfileLogSink {
    void writeGatherInfo(const QVariantMap& record) override { records << record; }
    void sendProfileDatalog(const QString&, const QVariantMap& event) override { events << event; }
    QList<QVariantMap> records, events;
};

} // namespace

TEST(ProfileSettingDict, AnAdditionWritesTwoLinesAndAnUnchangedEditNone) {
    QVDevice device;
    device.DeviceType = 51;
    device.DeviceSerialNo = QStringLiteral("A0001");
    // The state before an addition is the template the new profile is made from. It has an id of
    // its own, so the test can see which id gets into the first line.
    QVProfile before = profile(1, 2);
    before.ProfileID = QStringLiteral("template");
    QVProfile added = profile(1, 2);
    added.ProfileID = QStringLiteral("NEW");
    // The only setting that differs between the two. Scanner type 51 is needed to see it, since
    // type 16 would report 0 on both lines.
    added.LongPageSizeScan = 0;
    const QDateTime now = QDateTime::currentDateTime();

    Recording sink;
    // The two counts, 2 and 3, are the number of profiles before and after the addition; each goes
    // to its own line.
    ASSERT_TRUE(profile_log::logProfileChange(sink, {}, profile_log::opAdd, 2, 3, before, added, device,
                                              false, false, now));
    ASSERT_EQ(sink.records.size(), 2);
    // The first line describes the template's settings but carries the new profile's id, so both
    // lines can be matched to one operation.
    EXPECT_EQ(sink.records[0].value("ProfileID"), "NEW");
    EXPECT_EQ(sink.records[0].value("ProfileCount").toLongLong(), 2);
    EXPECT_EQ(sink.records[1].value("ProfileCount").toLongLong(), 3);
    EXPECT_EQ(sink.records[0].value("OperateType").toLongLong(), 0);
    // ProfileType tells the two lines apart: 0 is the state before, 1 the state after.
    EXPECT_EQ(sink.records[0].value("ProfileType").toLongLong(), 0);
    EXPECT_EQ(sink.records[1].value("ProfileType").toLongLong(), 1);
    EXPECT_EQ(sink.records[0].value("ProfileSetting_LongPageSizeScan").toLongLong(), 1);
    EXPECT_EQ(sink.records[1].value("ProfileSetting_LongPageSizeScan").toLongLong(), 0);
    EXPECT_EQ(sink.records[1].value("ProfileSetting_Resolution_Document").toLongLong(), 3);
    EXPECT_EQ(sink.events.size(), 2);

    Recording unchanged;
    // The same profile is passed as before and after. With no setting changed the call returns
    // false, and neither a record nor an event may have gone out by then.
    EXPECT_FALSE(profile_log::logProfileChange(unchanged, {}, profile_log::opEdit, 3, 3, added, added, device,
                                               true, false, now));
    EXPECT_TRUE(unchanged.records.isEmpty());
    EXPECT_TRUE(unchanged.events.isEmpty());
}
