#include "ConfigTestSupport.h"

using namespace qv::config;
using namespace qv::config::testing;

namespace {

enum class Where { Common, Profile, Config, Word, Device };

struct RepairCase {
    const char* name;
    Where where;
    const char* key;
    QVariant value;
    QVariant expected; // invalid: the key is absent after the check
    int docType = 1;
    bool eScan = false;
};

class Verify : public StoreTest {};

int commonIndex(const char* key) {
    for (int i = 0; i < kCommonKeyCount; ++i)
        if (getCommonKeyString(i) == QLatin1String(key)) return i;
    return -1;
}

TEST_F(Verify, RepairTable) {
    const RepairCase cases[] = {
        {"port low", Where::Common, "Reception Port", 53219, 53220},
        {"port high", Where::Common, "Reception Port", 65536, 53220},
        {"port min kept", Where::Common, "Reception Port", 53220, 53220},
        {"port max kept", Where::Common, "Reception Port", 65535, 65535},
        {"port text", Where::Common, "Reception Port", "60000", 53220},
        {"common boolean", Where::Common, "AutoStart", 2, 0},
        {"common negative", Where::Common, "NoticeResult", -1, 1},
        {"app 9999", Where::Profile, "Application ID", 9999, 10000},
        {"app 50", Where::Profile, "Application ID", 50, 0},
        {"app 451", Where::Profile, "Application ID", 451, 0},
        {"app 0 kept", Where::Profile, "Application ID", 0, 0},
        {"app 450 kept", Where::Profile, "Application ID", 450, 450},
        {"page size 99 kept", Where::Profile, "Page Size Code", 99, 99},
        {"page size 14", Where::Profile, "Page Size Code", 14, 0},
        {"destination 3", Where::Profile, "Destination", 3, 0},
        {"interval 0", Where::Profile, "First TimesScan Interval", 0, 4},
        {"unite position -1", Where::Profile, "Document Unite Position", -1, 2},
        {"profile boolean text", Where::Profile, "AutoScan", "1", 0},
        {"colour 3 kept", Where::Config, "Color Mode", 3, 3},
        {"colour 3 v-ozav", Where::Config, "Color Mode", 3, 2, 1, true},
        {"colour 1 v-ozav", Where::Config, "Color Mode", 1, 2, 1, true},
        {"resolution 4 kept", Where::Config, "Resolutions", 4, 4},
        {"resolution 4 v-ozav", Where::Config, "Resolutions", 4, 2, 1, true},
        {"resolution 1 v-ozav", Where::Config, "Resolutions", 1, 2, 1, true},
        {"qtbl 4 kept", Where::Config, "QTbl", 4, 4},
        {"qtbl 4 v-ozav", Where::Config, "QTbl", 4, 3, 1, true},
        {"photo searchable", Where::Config, "PDFSearchable", 0, 0, 4},
        {"photo text ocr", Where::Config, "TextOCRMethod", 2, 3, 4},
        {"receipt 1016 kept", Where::Config, "PaperLagOcr", 1016, 1016, 3},
        {"receipt 9999 kept", Where::Config, "PaperLagOcr", 9999, 9999, 3},
        {"receipt 1017", Where::Config, "PaperLagOcr", 1017, 1000, 3},
        {"receipt 99", Where::Config, "PaperLagOcr", 99, 1000, 3},
        {"mmr2 -5 kept", Where::Config, "MMR2", -5, -5},
        {"mmr2 6", Where::Config, "MMR2", 6, 0},
        {"document format 7 kept", Where::Config, "File Format", 7, 7},
        {"card format 7", Where::Config, "File Format", 7, 2, 2},
        {"card custom format empty", Where::Config, "TypFNCustomFormat", "", "Company_Name", 2},
        {"file head too long", Where::Config, "File name head", QString(252, QChar('h')), "untitled"},
        {"file head kept", Where::Config, "File name head", QString(251, QChar('h')),
         QString(251, QChar('h'))},
        {"brightness 1 v-ozav", Where::Config, "BW Brightness Setting", 1, 0, 1, true},
        {"document auto hosei", Where::Config, "AutoHosei", 1, 0},
        {"photo auto hosei kept", Where::Config, "AutoHosei", 1, 1, 4},
        {"split page 0", Where::Config, "Split Page Number", 0, 1},
        {"word split page", Where::Word, "WordSplitPageNumber", 1000, 1},
        {"word quality", Where::Word, "WordImageQuality", 3, 1},
        {"word ocr negative", Where::Word, "WordLagOcr", -2, 11},
        {"battery 60 kept", Where::Device, "BatteryPowerOffTime", 60, 60},
        {"battery 30", Where::Device, "BatteryPowerOffTime", 30, 5},
        {"power off 480 kept", Where::Device, "PowerOffTime", 480, 480},
        {"power off 481", Where::Device, "PowerOffTime", 481, 240},
        {"power off negative", Where::Device, "PowerOffTime", -1, 240},
        {"tamarack user 4", Where::Device, "SelectUserForTamarack", 4, 0},
    };
    QVMonitorConfigController* s = store();
    ASSERT_NE(s, nullptr);
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.name);
        QVariant got;
        switch (c.where) {
        case Where::Common: {
            s->resetCommon();
            s->setCommonValue(c.value, commonIndex(c.key));
            s->verifyCommon();
            got = s->getCommonInfo().value(c.key);
            break;
        }
        case Where::Profile:
            got = s->verifyProfileCommon(QVariantMap{{c.key, c.value}}, 40, c.eScan).value(c.key);
            break;
        case Where::Config:
            got = s->verifyProfileConfigRange(QVariantMap{{c.key, c.value}}, c.docType, c.eScan).value(c.key);
            break;
        case Where::Word:
            got = s->verifyWordSettingsRange(QVariantMap{{c.key, c.value}}).value(c.key);
            break;
        case Where::Device:
            got = s->verifyDevice(QVariantMap{{c.key, c.value}}, 40).value(c.key);
            break;
        }
        EXPECT_EQ(got, c.expected) << got.toString().left(20).toStdString();
    }
}

TEST_F(Verify, WholeProfiles) {
    QVMonitorConfigController* s = store();
    // A cloud profile keeps everything, even values out of range, but a value of the wrong kind
    // takes its default.
    const QVariantMap cloud{{"Destination", 3},
                            {"Application ID", 5},
                            {"Page Size Code", 77},
                            {"Configs", QVariantList{QVariantMap{{"DocType", 7}, {"QTbl", 9}}}}};
    EXPECT_EQ(s->verifyProfileRange(cloud, true), cloud);
    QVariantMap wrong = cloud;
    wrong.insert("Page Size Code", "big");
    wrong.insert("Configs",
                 QVariantList{QVariantMap{{"DocType", 1}, {"QTbl", QVariantList{}}, {"File name head", 3}}});
    const QVariantMap repaired = s->verifyProfileRange(wrong, true);
    EXPECT_EQ(repaired.value("Page Size Code").toInt(), 0);
    EXPECT_EQ(repaired.value("Application ID").toInt(), 5);
    const QVariantMap config = repaired.value("Configs").toList().first().toMap();
    EXPECT_EQ(config.value("QTbl").toInt(), 3);
    EXPECT_EQ(config.value("File name head"), "untitled");

    // Two document configurations and one of type 7: only the first document configuration stays.
    const QVariantMap p{
        {"ProfileID", "X"},
        {"Configs", QVariantList{QVariantMap{{"DocType", 1}, {"QTbl", 2}},
                                 QVariantMap{{"DocType", 1}, {"QTbl", 5}}, QVariantMap{{"DocType", 7}}}}};
    const QVariantList configs = s->verifyProfileRange(p, true).value("Configs").toList();
    ASSERT_EQ(configs.size(), 1);
    EXPECT_EQ(configs.first().toMap().value("QTbl").toInt(), 2);

    // Missing keys stay missing in profiles; v-ozav mode comes from the configuration of the
    // profile's document type.
    const QVariantMap eScan{
        {"DocType", 0},
        {"Pre Correction", 1},
        {"Configs", QVariantList{QVariantMap{{"DocType", 2}, {"EScanMode", 1}, {"Color Mode", 1}}}}};
    EXPECT_TRUE(QVMonitorConfigController::isProfileCommonEScan(eScan));
    const QVariantMap out = s->verifyProfileRange(eScan, true);
    EXPECT_EQ(out.value("Pre Correction").toInt(), 0);
    EXPECT_FALSE(out.contains("Destination"));
    EXPECT_EQ(out.value("Configs").toList().first().toMap().value("Color Mode").toInt(), 2);
    // With v-ozav checking off, the same values stay.
    EXPECT_EQ(s->verifyProfileRange(eScan, false).value("Pre Correction").toInt(), 1);
}

} // namespace
