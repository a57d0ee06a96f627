// The profile lists written into a touch-panel scanner: the records made of the daemon's profiles,
// the other computers' records kept on the panel, no write when the panel holds the list already,
// the scanner's refusals, and the selection. The scanner is a panel kept in memory behind the
// exchange function.
#include "ConfigTestSupport.h"

#include "QVScannerProfileController.h"

#include <QJsonDocument>

#include <memory>

using namespace qv::config;
using namespace qv::config::testing;

namespace {

// A panel's list and selection, answering the exchange as the scanner does.
struct Panel {
    QByteArray list = R"({"version": 1, "profiles": []})";
    QByteArray selection;
    uint32_t refusal = 0;
    int writes = 0;
    QVScannerProfileController::Exchange exchange() {
        return [this](uint32_t mode, const QByteArray& send, QByteArray* reply) -> uint32_t {
            if (mode == kScannerProfileReadAll) *reply = list;
            if (mode == kScannerProfileWrite) {
                if (refusal != 0) return refusal;
                list = send;
                ++writes;
            }
            if (mode == kScannerProfileSelect) selection = send;
            return 0;
        };
    }
    QVariantList records() const {
        return QJsonDocument::fromJson(list).toVariant().toMap().value("profiles").toList();
    }
    QStringList ids() const {
        QStringList out;
        for (const QVariant& r : records())
            out << r.toMap().value("prof_id").toString();
        return out;
    }
};

class ScannerProfiles : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        store()->setCommonValue("this-host", kComUserID);
        scanner = std::make_unique<QVScannerProfileController>(*store());
        scanner->exchange = panel.exchange();
    }
    void TearDown() override {
        scanner.reset();
        StoreTest::TearDown();
    }
    Panel panel;
    std::unique_ptr<QVScannerProfileController> scanner;
};

} // namespace

TEST_F(ScannerProfiles, TheDaemonsProfilesGoFirstAndTheOtherComputersStay) {
    // The panel holds a profile of another computer and an old one of this computer.
    panel.list = R"({"version": 1, "profiles": [
        {"prof_id": "OLD", "user_id": "this-host", "disp_order": 1},
        {"prof_id": "THEIRS", "user_id": "other-host", "prof_name": "Theirs", "disp_order": 2}]})";
    const QVariantList profiles{
        profile("B", {{"UserID", "this-host"},
                      {"Setting Name", "Cards"},
                      {"DocType", 2},
                      {"Destination", 4},
                      {"Explanation", QString(60, u'x')},
                      {"Configs",
                       QVariantList{QVariantMap{{"DocType", 2}, {"Color Mode", 3}, {"Resolutions", 4}}}}}),
        profile(
            "A",
            {{"UserID", "this-host"}, {"Setting Name", "Documents"}, {"DocType", 0}, {"Continue Scan", 1}})};
    ASSERT_EQ(scanner->saveScannerProfilesWithoutDoReserve(profiles), kScannerProfileDone);
    EXPECT_EQ(panel.ids(), (QStringList{"B", "A", "THEIRS"})) << "this computer's old profile is gone";
    const QVariantList records = panel.records();
    const QVariantMap cards = records.at(0).toMap(), documents = records.at(1).toMap();
    EXPECT_EQ(cards.value("disp_order").toInt(), 1);
    EXPECT_EQ(records.at(2).toMap().value("disp_order").toInt(), 3);
    EXPECT_EQ(records.at(2).toMap().value("prof_name").toString(), "Theirs");
    EXPECT_EQ(cards.value("prof_name").toString(), "Cards");
    EXPECT_EQ(cards.value("prof_desc").toString().size(), 48);
    EXPECT_EQ(cards.value("classification_type").toInt(), 2);
    EXPECT_TRUE(cards.value("use_default").toBool());
    EXPECT_EQ(cards.value("prof_type").toInt(), 3) << "a network-folder profile";
    const QVariantMap scan = cards.value("scan_info").toList().value(0).toMap();
    EXPECT_EQ(scan.value("doc_type").toString(), "card");
    EXPECT_EQ(scan.value("color_mode").toString(), "monochrome");
    EXPECT_EQ(scan.value("resolution").toString(), "excellent");
    EXPECT_EQ(documents.value("classification_type").toInt(), 6);
    EXPECT_FALSE(documents.value("use_default").toBool());
    EXPECT_EQ(documents.value("feed").toString(), "continuous");
    // This computer's ordinary profile leaves the per-scan choices to the computer.
    EXPECT_FALSE(documents.value("scan_info").toList().value(0).toMap().contains("blank_page"));
    EXPECT_FALSE(documents.contains("qcloud_info"));

    // The same list again: the panel is not written.
    ASSERT_EQ(scanner->saveScannerProfilesWithoutDoReserve(profiles), kScannerProfileDone);
    EXPECT_EQ(panel.writes, 1);
}

TEST_F(ScannerProfiles, ARefusedListIsToldInWordsAndTheSelectionIsSent) {
    const QVariantList profiles{profile("A", {{"UserID", "this-host"}})};
    struct Case {
        uint32_t refusal;
        int result;
        const char* words;
    } cases[] = {
        {257, kScannerProfileError257, "The scanner refused the profiles (its error 257)"},
        {259, kScannerProfileError259, "The scanner refused the profiles (its error 259)"},
        {264, kScannerProfileError264, "The scanner refused the profiles (its error 264)"},
        {260, kScannerProfileRefused, "The scanner did not take the profiles"},
        {0xD0020001u, kScannerProfileRefused, "The scanner did not take the profiles"},
    };
    for (const Case& c : cases) {
        panel.refusal = c.refusal;
        EXPECT_EQ(scanner->saveScannerProfilesWithoutDoReserve(profiles), c.result) << c.refusal;
        EXPECT_TRUE(QVScannerProfileController::resultDescription(c.result).startsWith(c.words)) << c.refusal;
        EXPECT_TRUE(panel.records().isEmpty()) << "the panel keeps its list";
    }
    EXPECT_EQ(scanner->notifyScannerWithSelectProfile(QString()), kScannerProfileNoData);
    EXPECT_TRUE(panel.selection.isEmpty());
    ASSERT_EQ(scanner->notifyScannerWithSelectProfile("A"), kScannerProfileDone);
    const QVariantMap selected = QJsonDocument::fromJson(panel.selection).toVariant().toMap();
    EXPECT_EQ(selected.value("prof_id").toString(), "A");
    EXPECT_EQ(selected.value("req_mode").toInt(), 1);
    EXPECT_EQ(selected.value("version").toInt(), 1);
}
