// Profiles proposed from quick-menu use and created on the user's answer, and AI OCR profiles.

#include "Alerts.h"
#include "QVScanController.h"
#include "QVUIController.h"
#include "QVXPCController.h"

#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qv::resident;
using qv::testing::waitUntil;

namespace {

// Runs the real UI controller against an in-memory configuration with one selected scanner, SN-1,
// and quick-menu files in a temporary folder. Alerts are collected as text, so a test can check
// both the result code and what the user would have been told.
class AddProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = QString::fromStdString(qv::paths::makeTempDir(qv::paths::cacheHome(), "qm"));
        ASSERT_FALSE(dir.isEmpty());
        ui.setScanController(&scan);
        ui.setQuickMenuFiles(dir + "/qm.plist", dir + "/home.plist");
        ui.setConverterCheck([] { return false; });
        ui.setProgramChecks([] { return false; }, [] { return false; });
        ui.setStorageAppBundles({"com.example.storage"});
        // The presenter captures this fixture, so TearDown() has to remove it before the fixture
        // is destroyed.
        setAlertPresenter([this](const AlertRequest& r) {
            alerts << r.text;
            return 0;
        });
        config.mainConfig[7] = "SN-1"; // the selected scanner
        config.lastConnectedSerial = "SN-1";
        config.devices["SN-1"][kDevDeviceType] = 16;
        config.devices["SN-1"][kDevDeviceSerialNo] = "SN-1";
        // The group values 1, 2 and 4 are plain markers that show which groups reach the Configs
        // array in the first test.
        scan.m_dictScanSettings = {{"DocType", 1},
                                   {"ProfileID", "P-BASE"},
                                   {"Document Settings", 1},
                                   {"Card Settings", 2},
                                   {"Photo Settings", 4}};
        // This stored profile already takes the name Viewer, which is why a profile created later
        // is expected as "Viewer (2)".
        config.profileList << QVariantMap{
            {"ProfileID", "P-BASE"}, {"Setting Name", "Viewer"}, {"DocType", 1}};
    }
    void TearDown() override {
        setAlertPresenter(nullptr);
        QDir(dir).removeRecursively();
    }
    // Writes the recommend key only when a value is given, so a test can tell an absent key from
    // an explicit 0. The Card history is fixed filler beside the Document history under test.
    void WriteQuickMenu(const QVariantList& documentLaunches, std::optional<int> recommend = std::nullopt) {
        QVariantMap q{
            {"LastConnect App Info", app},
            {"App Launch Info", QVariantMap{{"Document", documentLaunches}, {"Card", QVariantList{"x"}}}}};
        if (recommend) q.insert("Recommend create profile", *recommend);
        ASSERT_TRUE(qv::plist::writePlist(dir + "/qm.plist", q, qv::plist::Format::Xml));
    }
    // Reads the file back from disk, so it shows the history as the controller left it there.
    QVariantList DocumentLaunches() const {
        return qv::plist::readPlist(dir + "/qm.plist")
            .toMap()
            .value("App Launch Info")
            .toMap()
            .value("Document")
            .toList();
    }
    // Turns the callback form into a plain return value by waiting for the answer. The extra round
    // of events lets a queued alert reach the list before the caller counts it. Without an answer
    // the result is -1, which matches no expected code.
    int Create(const QVariantMap& info) {
        std::optional<int> result;
        ui.createProfilefromQM(info, [&](int e) { result = e; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        QCoreApplication::processEvents(); // the alert
        return result.value_or(-1);
    }

    // The order of the members matters: ui receives pointers to config and xpc, so they are
    // declared before it and outlive it.
    QString dir;
    InMemoryMonitorConfig config;
    QVScanController scan{nullptr};
    QVXPCController xpc;
    QVUIController ui{&config, &xpc};
    QStringList alerts;
    QVariantMap app{{"Application Bundle", "com.example.viewer"},
                    {"Application Type", 2},
                    {"Application Name", "Viewer"},
                    {"Application Description", "Opens the scans"},
                    {"Application Command", 203}};
};

} // namespace

// The launches are counted per application, not by list length. Two viewer launches among three
// entries propose nothing and leave the file's history alone; three among four propose a profile
// and remove just the viewer entries, leaving "other".
TEST_F(AddProfileTest, TheThirdLaunchForADocumentTypeProposesAProfileAndClearsThatHistory) {
    const QString folder = dir + "/scans";
    WriteQuickMenu({"com.example.viewer", "other", "com.example.viewer"});
    EXPECT_EQ(ui.checkAndcreateAddProfileInfo(&folder), std::nullopt);
    EXPECT_EQ(DocumentLaunches().size(), 3);

    WriteQuickMenu({"com.example.viewer", "other", "com.example.viewer", "com.example.viewer"});
    // The home file holds extension settings keyed by bundle; the entry for the launched
    // application is expected in the proposal under "Extapp Settings".
    qv::plist::writePlist(
        dir + "/home.plist",
        QVariantMap{{"Zereverer Settings",
                     QVariantMap{{"Extension App Settings",
                                  QVariantMap{{"com.example.viewer", QVariantMap{{"a", 1}}}}}}}},
        qv::plist::Format::Xml);
    const auto info = ui.checkAndcreateAddProfileInfo(&folder);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(DocumentLaunches(), QVariantList{"other"});
    EXPECT_EQ(info->value("Save path"), folder);
    EXPECT_EQ(info->value("Serial"), "SN-1");
    EXPECT_EQ(info->value("Profile Id"), "P-BASE");
    EXPECT_EQ(info->value("Base Profile").toMap().value("Setting Name"), "Viewer");
    EXPECT_EQ(info->value("Device Type"), 16);
    EXPECT_EQ(info->value("Extapp Settings"), (QVariantMap{{"com.example.viewer", QVariantMap{{"a", 1}}}}));
    // The document groups become one array, ending at the first one missing.
    EXPECT_EQ(info->value("Scan Settings").toMap().value("Configs"), (QVariantList{1, 2}));
    // The photo group comes after the gap, so its value 4 is left out of Configs, yet its own key
    // is removed as well.
    EXPECT_FALSE(info->value("Scan Settings").toMap().contains("Photo Settings"));

    // Asked not to propose again: nothing proposed, the history is still cleared.
    WriteQuickMenu({"com.example.viewer", "com.example.viewer", "com.example.viewer"}, 0);
    // The folder pointer may be null. The three launches reach the threshold, so it is the stored
    // 0 alone that holds the proposal back.
    EXPECT_EQ(ui.checkAndcreateAddProfileInfo(nullptr), std::nullopt);
    EXPECT_TRUE(DocumentLaunches().isEmpty());
    // Without the settings file nothing is written.
    QFile::remove(dir + "/qm.plist");
    EXPECT_FALSE(ui.setQMSettingProfile(1, "Recommend create profile"));
    EXPECT_FALSE(QFile::exists(dir + "/qm.plist"));
}

// First creates a profile and checks what was stored, then walks through the reasons for refusal.
// The result is 0 when created, 1 while a scan runs, 2 when the connected scanner's type differs
// from the proposal's, and 3 when the scanner has no room.
TEST_F(AddProfileTest, CreationChecksAndTheStoredProfile) {
    const QVariantMap base{{"ProfileID", "P-BASE"}, {"Setting Name", "Viewer"}};
    QVariantMap info{{"LastConnect App Info", app},
                     {"Device Type", 16},
                     {"Base Profile", base},
                     {"Save path", "/tmp/scans"}};
    EXPECT_EQ(Create(info), 0);
    const QVariantMap made = config.profileWithId(ui.m_strAddProfileId);
    ASSERT_FALSE(made.isEmpty());
    EXPECT_NE(ui.m_strAddProfileId, "P-BASE");
    EXPECT_EQ(made.value("Setting Name"), "Viewer (2)"); // unique among the stored names
    EXPECT_EQ(made.value("Explanation"), "Opens the scans");
    EXPECT_EQ(made.value("Application ID"), 203);
    EXPECT_FALSE(made.contains("Save Folder")); // not a storage application
    // The new profile also becomes the scanner's current one.
    EXPECT_EQ(config.devices["SN-1"][kDevCurrentProfileID], ui.m_strAddProfileId);
    EXPECT_TRUE(alerts.isEmpty());

    // This bundle is in the storage list given in SetUp(), so the proposal's save path now has to
    // appear as the profile's save folder. getLPProfile() is called directly to look at the built
    // profile alone.
    app["Application Bundle"] = "com.example.storage";
    info["LastConnect App Info"] = app;
    EXPECT_EQ(ui.getLPProfile(base, info).value("Save Folder"), "/tmp/scans");

    // Here type is the connected scanner's type and wantedType the one in the proposal; stored is
    // the number of profile ids on the scanner and others its separate count of further profiles.
    struct Case {
        const char* name;
        int type;
        int stored;
        int others;
        bool scanning;
        int wantedType;
        int error;
    };
    // The limits depend on the type: type 22 is full at 30, while type 52 still accepts a profile
    // at 99 and refuses at 100. For type 51 the two counts add up, so 60 + 40 reaches 100 and is
    // refused.
    const Case cases[] = {
        {"a Heron with 30 profiles", 22, 30, 0, false, 22, 3},
        {"a Merlin with 99 profiles", 52, 99, 0, false, 52, 0},
        {"a Merlin with 100 profiles", 52, 100, 0, false, 52, 3},
        {"a Harrier counting its other profiles", 51, 60, 40, false, 51, 3},
        {"a scan is running", 16, 0, 0, true, 16, 1},
        {"proposed for another scanner", 16, 0, 0, false, 32, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing at the start of each round, not at its end, leaves the last case's alert for
        // the check after the loop. The case for another scanner therefore has to stay last.
        alerts.clear();
        config.devices["SN-1"][kDevDeviceType] = c.type;
        QVariantList ids;
        for (int i = 0; i < c.stored; ++i)
            ids << QString::number(i);
        config.devices["SN-1"][kDevProfiles] = ids;
        config.devices["SN-1"][kDevOtherProfilesCount] = c.others;
        ui.m_bIsScanning = c.scanning;
        info["Device Type"] = c.wantedType;
        EXPECT_EQ(Create(info), c.error);
        EXPECT_EQ(alerts.size(), c.error == 0 ? 0 : 1);
    }
    EXPECT_EQ(alerts, QStringList{localizedString("AddProfileErrorMsg_Device")});
}

// Status 0 marks the synchronisation as running and Status 1 as ended. The creation is requested
// in between and may answer only after the second message.
TEST_F(AddProfileTest, ACloudSynchronisationIsWaitedFor) {
    // The home application reports its synchronisation running, and its end.
    ui.doWithReceiveXPCMessage(
        {{"ACTION", "ACTION_DAZU_CLOUD_SYNC"}, {"SRC_NAME", "QVXPC_PROCESS_DAZU"}, {"Status", 0}});
    ASSERT_TRUE(ui.m_bCloudSyncState);
    // The timer needs the event loop, so the end message cannot arrive before waitUntil() runs.
    // That makes the check for a missing result just after the request reliable.
    QTimer::singleShot(100, [&] {
        ui.doWithReceiveXPCMessage(
            {{"ACTION", "ACTION_DAZU_CLOUD_SYNC"}, {"SRC_NAME", "QVXPC_PROCESS_DAZU"}, {"Status", 1}});
    });
    const QVariantMap message{{"DeviceType", 16},
                              {"Profile", QVariantMap{{"ProfileID", "P-AI"}, {"Setting Name", "AI OCR"}}}};
    config.common[kComUserID] = "U-1";
    std::optional<int> result;
    ui.createAIProfilefromDefault(message, [&](int e) { result = e; });
    EXPECT_FALSE(result.has_value()); // waiting, the main thread free
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, 0);
    // The profile keeps the id it was sent with, unlike one created from the quick menu, and gains
    // the user id from the common settings.
    EXPECT_EQ(config.profileWithId("P-AI").value("UserID"), "U-1");
    EXPECT_EQ(config.profileWithId("P-AI").value("Setting Name"), "AI OCR");
}
