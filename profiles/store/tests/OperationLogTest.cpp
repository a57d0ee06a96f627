// The operation log's usage records and events for additions, edits, copies and deletions.
#include "qv/profiles/store/ProfileOperationLog.h"

#include "qv/profiles/Vocabulary.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace qv::profiles;
using namespace qv::profiles::profile_log;

namespace {

// Keeps records and events in call order, so tests can check their number, their contents and that
// both sides describe the same operation.
struct Recording : ProfileLogSink {
    void writeGatherInfo(const QVariantMap& record) override { records << record; }
    void sendProfileDatalog(const QString& name, const QVariantMap& event) override {
        names << name;
        events << event;
    }
    // The device name given here is deliberately wrong: a deletion must write the real scanner
    // name over it, while this map serves as the base of the record.
    std::optional<QVariantMap> profileSettingsForDelete(qint64, const QVProfile&, const QVProfile&) override {
        return QVariantMap{{"ProfileSetting_X", 1}, {"DeviceName", "stale"}};
    }
    QList<QVariantMap> records, events;
    QStringList names;
};

QVDevice scanner(qint64 type, const QString& serial = "A0001") {
    QVDevice d;
    d.DeviceType = type;
    d.DeviceSerialNo = serial;
    return d;
}

// The fixed values come back in the expected maps: TemplateID 7 in the record, DocType 1 and
// UseAISettings 1 in the event. Destination 2 makes it something other than a folder profile, and
// appID lets a test tie the profile to an application.
QVProfile profile(const QString& id, qint64 appID = 0) {
    QVProfile p;
    p.ProfileID = id;
    p.TemplateID = 7;
    p.DocType = 1;
    p.UseAISettings = 1;
    p.ApplicationID = appID;
    p.Destination = 2;
    return p;
}

const QDateTime kDate(QDate(2024, 12, 30), QTime(10, 20, 30), QTimeZone::utc());

class OperationLog : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected texts are written in UTC, so local time has to be UTC on every machine.
        // tzset makes the C library read the changed variable; without it a zone read earlier
        // could stay in use.
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

} // namespace

TEST_F(OperationLog, ScannerModelsAndDates) {
    // Type 32 is split by serial number. The rows fit a range over the first three characters in
    // ASCII order, from D2A to ZZZ: D2A001 and ZZZ9 give 13, D29Z lies just below, ZZa1 just above
    // because small letters sort after capitals, and D2 is too short. An unlisted type gives -1
    // and no name at all.
    const std::tuple<qint64, QString, qint64, std::optional<QString>> rows[] = {
        {16, "X", 1, getDeviceNameForLog(QVDeviceType(16))},
        {51, "X", 6, getDeviceNameForLog(QVDeviceType(51))},
        {32, "D2A001", 13, "Auklet"},
        {32, "ZZZ9", 13, "Auklet"},
        {32, "D29Z", 2, getDeviceNameForLog(QVDeviceType(32))},
        {32, "ZZa1", 2, getDeviceNameForLog(QVDeviceType(32))},
        {32, "D2", 2, getDeviceNameForLog(QVDeviceType(32))},
        {99, "X", -1, std::nullopt},
    };
    for (const auto& [type, serial, code, name] : rows) {
        EXPECT_EQ(getScannerModel(scanner(type, serial)), code) << type << " " << serial.toStdString();
        EXPECT_EQ(deviceNameForLog(scanner(type, serial)), name) << type << " " << serial.toStdString();
    }
    // The calendar year: 30 December 2024 belongs to the week-based year 2025.
    EXPECT_EQ(operateDate(kDate), "24/12/30 10:20:30");
    // The same moment without separators. This is the form that is joined to the profile id in
    // operation ids, as in P1_241230102030.
    EXPECT_EQ(profileDate(kDate), "241230102030");
}

TEST_F(OperationLog, EditAndCopyRecords) {
    Recording sink;
    // No state is passed, and an edit is still logged. The 4 becomes ProfileCount, the 1 becomes
    // ProfileType, the settings map is merged into the record, and the last argument lets the
    // profile's AI setting through to the event.
    showProfileLog(sink, std::nullopt, opEdit, 4, {}, profile("P1"), {{"ProfileSetting_Format", 2}}, 1, kDate,
                   "App", scanner(16), true);
    // The whole map is compared, so an additional key fails the test just as a missing or changed
    // one does.
    const QVariantMap record{{"ProfileSetting_Format", 2},
                             {"OperateDate", "24/12/30 10:20:30"},
                             {"OperateType", qint64(2)},
                             {"ProfileCount", qint64(4)},
                             {"ProfileType", qint64(1)},
                             {"ProfileSetting_AppName", "App"},
                             {"DeviceName", getDeviceNameForLog(QVDeviceType(16))},
                             {"ProfileID", "P1"},
                             {"Version", "06"},
                             {"ChangeType", qint64(2)},
                             {"TemplateID", qint64(7)},
                             {"OperateID", "P1_241230102030"}};
    ASSERT_EQ(sink.records.size(), 1);
    EXPECT_EQ(sink.records[0], record);
    // ChangeProfileID carries the same text as OperateID in the record, which is what links the
    // event to its record.
    const QVariantMap event{{"ScannerModel", qint64(1)}, {"Operation", qint64(2)},
                            {"ProfileID", "P1"},         {"ChangeProfileID", "P1_241230102030"},
                            {"ProfileState", qint64(1)}, {"DocumentTypeSetting", qint64(1)},
                            {"QuvindraAI", qint64(1)}};
    // Comparing with a list of one also proves that an edit sends a single event.
    EXPECT_EQ(sink.events, QList<QVariantMap>{event});
    EXPECT_EQ(sink.names, QStringList{"Func_ChangeProfile_End"});

    // A copy has no operation id; an unlisted scanner no device name; AI off without the control.
    Recording copySink;
    showProfileLog(copySink, std::nullopt, opCopy, 4, {}, profile("P2"), {}, 1, kDate, "App", scanner(99),
                   false);
    EXPECT_EQ(copySink.records[0].value("OperateID"), QString());
    EXPECT_FALSE(copySink.records[0].contains("DeviceName"));
    EXPECT_EQ(copySink.events[0].value("ChangeProfileID"), QString());
    // The profile itself has UseAISettings 1, so this 0 comes from the false passed as the last
    // argument.
    EXPECT_EQ(copySink.events[0].value("QuvindraAI"), QVariant(qint64(0)));
    EXPECT_EQ(copySink.events[0].value("ScannerModel"), QVariant(qint64(-1)));
}

TEST_F(OperationLog, DeletionCountsDownAndSkipsFixedApplications) {
    QVComSetting common;
    // An application whose command is 50 and whose type is 1. Profile D2 below has ApplicationID
    // 50, and that match keeps it out of the log.
    QVExtApplication fixed;
    fixed.ApplicationCommand = 50;
    fixed.ApplicationType = 1;
    common.ExtensionAppList = {fixed};
    // A deletion reads both the selected scanner and the common settings, with their application
    // list, from the ProfileCommon slice, so both have to be present.
    const StateTree state = qv::redux::StateDict{
        {"ProfileCommon", QVariantMap{{"SelectDevice", QVariant::fromValue(scanner(32, "E00"))},
                                      {"Common", QVariant::fromValue(common)}}}};
    Recording sink;
    // The count goes down for each profile in the list, written or not: from 10, D1 is logged with
    // 9, D2 silently takes 8 and D3 is logged with 7.
    showProfileLog(sink, state, opDelete, 10, {profile("D1"), profile("D2", 50), profile("D3")}, {}, {}, -1,
                   kDate, "", scanner(32, "E00"), true);
    ASSERT_EQ(sink.records.size(), 2);
    EXPECT_EQ(sink.records[0].value("ProfileCount"), QVariant(qint64(9)));
    EXPECT_EQ(sink.records[1].value("ProfileCount"), QVariant(qint64(7)));
    EXPECT_EQ(sink.records[1].value("ProfileID"), "D3");
    // Replaces the "stale" name from the sink's settings. Serial E00 lies between D2A and ZZZ, so
    // type 32 is named and numbered (13) as in the model table.
    EXPECT_EQ(sink.records[0].value("DeviceName"), "Auklet");
    EXPECT_EQ(sink.records[0].value("OperateID"), QString());
    // The call passed -1 as profile type; a deletion writes 1 whatever it was given.
    EXPECT_EQ(sink.records[0].value("ProfileType"), QVariant(qint64(1)));
    EXPECT_EQ(sink.records[0].value("ProfileSetting_AppName"), QString()); // not a folder profile
    EXPECT_FALSE(sink.records[0].contains("ProfileDate"));
    EXPECT_EQ(sink.events.size(), 2);
    EXPECT_EQ(sink.events[0].value("ProfileState"), QVariant(qint64(1)));
    EXPECT_EQ(sink.events[0].value("ScannerModel"), QVariant(qint64(13)));

    // Without the common settings nothing is written.
    Recording none;
    // Unlike an edit, a deletion cannot do without the state, because the list that tells fixed
    // applications apart is kept there.
    showProfileLog(none, std::nullopt, opDelete, 10, {profile("D1")}, {}, {}, -1, kDate, "", scanner(32),
                   true);
    EXPECT_TRUE(none.records.isEmpty() && none.events.isEmpty());
}

namespace {

// Builds one configuration with only the fields the usage event reads. The default OCR method 3
// and naming method 0 are relied on by the photo checks below, which do not set them.
QVConfig config(qint64 docType, qint64 fileFormat, qint64 searchable = 0, qint64 ocrMethod = 3,
                qint64 naming = 0, qint64 paperOcr = 9999) {
    QVConfig k;
    k.DocType = docType;
    k.FileFormat = fileFormat;
    k.PDFSearchable = searchable;
    k.TextOCRMethod = ocrMethod;
    k.FileNamingMethod = naming;
    k.PaperLagOcr = paperOcr;
    return k;
}

// The order of the configurations matters: the one for document type N is expected at index N - 1,
// and a list too short for the type yields no settings.
QVProfile withConfigs(qint64 docType, const QList<QVConfig>& configs, qint64 ai = 0, qint64 destination = 0) {
    QVProfile p;
    p.DocType = docType;
    p.Configs = configs;
    p.UseAISettings = ai;
    p.Destination = destination;
    return p;
}

} // namespace

TEST(UsageEventSettings, PerDocumentTypeValues) {
    // One configuration for each document type, in type order. Only the photo entry has file
    // format 2; the tests copy this list and change a single entry.
    const QList<QVConfig> five{config(1, 1), config(2, 1), config(3, 1), config(4, 2), config(5, 1)};
    // A card profile with searchable PDF and AI on: its own values, 99 for the other kinds.
    QList<QVConfig> card = five;
    // Index 1 is document type 2, the card. Its values differ from the defaults of the other
    // entries (searchable 1, OCR method 2, naming 1), so a value taken from the wrong
    // configuration would show.
    card[1] = config(2, 1, 1, 2, 1, 5);
    const QVariantMap c = getProfileSettingsDict(withConfigs(2, card, 1), {}, 16);
    EXPECT_EQ(c.value("OcrMode_Card").toLongLong(), 2);
    EXPECT_EQ(c.value("SerchablePDF_Card").toLongLong(), 1);
    EXPECT_EQ(c.value("TitleFormat_Card").toLongLong(), 1);
    EXPECT_EQ(c.value("OCR_Card").toLongLong(), 2);
    for (const char* key : {"SerchablePDF_Document", "OcrMode_Receipt", "TitleFormat_Photo", "OCR_Document",
                            "FileFormat_Photo"})
        EXPECT_EQ(c.value(key).toLongLong(), 99) << key;
    // Five settings for each of the four kinds make 20 keys; the kinds that do not apply are still
    // present, with 99.
    EXPECT_EQ(c.size(), 20);

    // A photo profile named automatically leaves its title as the event had it.
    const QVariantMap photo =
        getProfileSettingsDict(withConfigs(4, five), {{"TitleFormat_Photo", "kept"}}, 16);
    // With naming method 0 the key is not written at all, so the value handed in survives where
    // other settings would be overwritten.
    EXPECT_EQ(photo.value("TitleFormat_Photo").toString(), "kept");
    EXPECT_EQ(photo.value("OcrMode_Photo").toLongLong(), 3);
    EXPECT_EQ(photo.value("FileFormat_Photo").toLongLong(), 1) << "JPEG";

    // Automatic profiles report each kind's file kind, never the document file kind.
    struct Format {
        qint64 format, expected;
    };
    // In an automatic profile formats 2 and 7 both end as 1, and format 3 as 0. Format 7 is the
    // telling row, since a fixed document profile reports it as 2.
    for (const Format f : {Format{2, 1}, Format{7, 1}, Format{3, 0}}) {
        // Works on a copy, so that a format set for one row does not carry over to the next or to
        // the checks below.
        QList<QVConfig> automatic = five;
        automatic[0] = config(1, f.format);
        EXPECT_EQ(getProfileSettingsDict(withConfigs(0, automatic), {}, 16).value("FileFormat_Document"),
                  f.expected)
            << f.format;
    }
    // A fixed document type does report it: Word is 2.
    QList<QVConfig> word = five;
    word[0] = config(1, 7);
    EXPECT_EQ(getProfileSettingsDict(withConfigs(1, word), {}, 16).value("FileFormat_Document"), 2);

    // A network folder reports no searchable PDF and OCR mode 3, except the Harrier's searchable value.
    QList<QVConfig> network = five;
    // Searchable PDF and OCR method are both stored as 1, so the 0 and 3 expected below can only
    // come from the network destination.
    network[0] = config(1, 1, 1, 1);
    // The last argument, 4, is the network folder destination. AI stays on, so the destination is
    // shown to win over it.
    const QVProfile np = withConfigs(1, network, 1, 4);
    EXPECT_EQ(getProfileSettingsDict(np, {}, 16).value("SerchablePDF_Document"), 0);
    EXPECT_EQ(getProfileSettingsDict(np, {}, 16).value("OcrMode_Document"), 3);
    // Type 51 is the exception: it reports the stored 1 where type 16 reports 0 for the same
    // profile.
    EXPECT_EQ(getProfileSettingsDict(np, {}, 51).value("SerchablePDF_Document"), 1);
    // The counterpart with destination 0: same configuration and AI setting, but now the stored
    // OCR method 1 gets through.
    EXPECT_EQ(getProfileSettingsDict(withConfigs(1, network, 1), {}, 16).value("OcrMode_Document"), 1)
        << "the AI's one-click recognition";

    // A document type past the configurations adds nothing.
    EXPECT_EQ(getProfileSettingsDict(withConfigs(3, {config(1, 1)}), {{"EventName", "e"}}, 16),
              (QVariantMap{{"EventName", "e"}}));
}
