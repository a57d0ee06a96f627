// The profile windows' other requests as the daemon answers them: a scanner's current profile, the
// scanner switch, the windows' open state and the reservation it holds, and the saves of merged
// cloud profiles and of imported profiles. The test program connects as the daemon; a scripted peer
// plays the home application and records the answers.

#include "UiRequestsFixture.h"

using namespace qv::resident;
using qv::testing::BusPeer;
using qv::testing::waitUntil;

namespace {

constexpr char kSerial[] = "HR0001";

// Each test starts with one record, type 51, whose current profile is P1, and with no scanner
// connected: the "no scanner" cases count on that, and a test that needs a connection calls
// connectScanner itself.
class ProfileRowsTest : public qv::resident::testing::UiRequestsFixture {
protected:
    void SetUp() override {
        setUpFor(kSerial, 51);
        config.devices[kSerial][kDevCurrentProfileID] = "P1";
    }
    // Body shared by both kinds of save. Its device entry names P1, the same current profile that
    // SetUp stores. The application list and CustomAppIndex are read back in the import test only.
    static QVariantMap saveRequest(const QString& serial = kSerial) {
        return {
            {"DeviceSerialNo", serial},
            {"Profiles", QVariantList{QVariantMap{{"ProfileID", "P1"}}}},
            {"Devices", QVariantList{QVariantMap{{"DeviceSerialNo", serial}, {"Current Profile ID", "P1"}}}},
            {"Application List", QVariantList{QVariantMap{{"Application Name", "Viewer"}}}},
            {"CustomAppIndex", 3}};
    }
};

} // namespace

TEST_F(ProfileRowsTest, AScannersCurrentProfileIsStored) {
    const auto change = [&](const QString& serial, const QString& id) {
        return code("ACTION_DEVICE_PROFILECHANGE", {{"DeviceSerialNo", serial}, {"Current Profile ID", id}});
    };
    // P0 is a marker that differs from each profile used below, so it shows whether a change
    // cleared the field. The unchanged P1 has to be tried first, because the change to P2 empties
    // it.
    ui.m_strExtAppOldProfileID = "P0";
    EXPECT_EQ(change(kSerial, "P1"), 0);
    EXPECT_EQ(ui.m_strExtAppOldProfileID, "P0") << "the current profile stayed P1";
    EXPECT_EQ(change(kSerial, "P2"), 0);
    EXPECT_EQ(config.devices[kSerial][kDevCurrentProfileID].toString(), "P2");
    EXPECT_TRUE(ui.m_strExtAppOldProfileID.isEmpty()) << "a changed current profile lets the old one go";
    EXPECT_EQ(change("UNKNOWN", "P2"), 3) << "a scanner without a record";
    // An unknown scanner and a failed save both give 3. The result has to go back to 0 before the
    // last request, or that one would answer 3 as well.
    config.deviceProfileChangeResult = 3;
    EXPECT_EQ(change(kSerial, "P3"), 3) << "the save fails";
    // A connected panel scanner that the request names gets the profile too (logged here), and the
    // answer is the same.
    config.deviceProfileChangeResult = 0;
    connectScanner(51);
    EXPECT_EQ(change(kSerial, "P3"), 0);
}

TEST_F(ProfileRowsTest, TheScannerSwitchAnswersTheListsAndWhetherDefaultProfilesWereMade) {
    config.profileList = QVariantList{QVariantMap{{"ProfileID", "P1"}}};
    // A second record beside the one from SetUp, which is why the answer's device list holds two
    // entries.
    config.devices["RV0001"][kDevDeviceType] = 16;
    config.createsDefaultProfiles = true;
    // The Wi-Fi scanner the daemon connects to by itself; its search finds nothing here.
    config.common[kComAutoConnectWifi] = 1;
    config.common[kComWifiInfo] = QVariantMap{{"Ip", "127.0.0.9"}, {"PassWordExist", 0}};
    // The stub search has to be in place before the request, as the request is what sets the
    // automatic connection going.
    scan.setWifiSearch([](int, const QString&, double, int, bool) { return 0u; },
                       [] { return QVariantList(); });
    // Nothing to connect to on this machine: the scanner is selected all the same and the answer is 5.
    const QVariantMap answer = ask("ACTION_PROFILE_DEVCHANGE", {{"DeviceSerialNo", "RV0001"}});
    EXPECT_EQ(answer.value("ERROR_CODE").toInt(), 5);
    EXPECT_TRUE(scan.wifiAutoConnect().running()) << "the scanner not connected is looked for again";
    // Stopped only after the check above has seen it running, so that the search does not go on
    // behind the remaining checks.
    scan.stopAutoConnect();
    EXPECT_EQ(answer.value("DeviceSerialNo").toString(), "RV0001");
    EXPECT_EQ(answer.value("Profiles").toList().size(), 1);
    EXPECT_EQ(answer.value("Devices").toList().size(), 2);
    EXPECT_TRUE(answer.value("CreateDefaultProfile").toBool());
    EXPECT_EQ(ui.getSelectDeviceSerNo(), "RV0001");
    // The size is asserted, not merely expected, because the next line reads element 0.
    ASSERT_EQ(config.selectedDeviceProfiles.size(), 1u);
    EXPECT_EQ(config.selectedDeviceProfiles[0], "RV0001");
}

TEST_F(ProfileRowsTest, TheWindowStateHoldsAConnectedPanelScannerReserved) {
    struct Case {
        const char* what;
        // The state in the message and the status kept are numbered differently: 1 and 5 both
        // become 1, 2 becomes 3, 3 becomes 2, and 4 stays 4. A close with -1 takes status 1 to 0
        // but leaves 2 alone; only -3 ends status 2.
        int relaunch, state, before, after;
    } cases[] = {
        {"relaunch with the profile window", 1, 1, 0, 1},
        {"relaunch with the edit window", 1, 5, 0, 1},
        {"relaunch with window 4", 1, 4, 0, 4},
        {"relaunch with the preferences", 1, 3, 0, 2},
        {"relaunch with window 2", 1, 2, 0, 3},
        {"relaunch with none", 1, 0, 1, 0},
        {"window 2 opens", 0, 2, 0, 3},
        {"the preferences open", 0, 3, 0, 2},
        {"window 4 opens", 0, 4, 0, 4},
        {"a window closes", 0, -1, 1, 0},
        {"the preferences stay through another close", 0, -1, 2, 2},
        {"the preferences close", 0, -3, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set by hand for each case, so no row depends on what the row before it left behind.
        ui.m_siSettingWindowStatus = c.before;
        ui.doWithReceiveXPCMessage(
            message("ACTION_PROFILE_WINDOW_STATE", {{"WindowState", c.state}, {"ReLaunchFlag", c.relaunch}}));
        EXPECT_EQ(ui.m_siSettingWindowStatus, c.after);
    }
    // Checked before the first connection, so the exact counts of 1 and 2 further down start from
    // zero.
    EXPECT_EQ(config.reserveCalls, 0) << "no scanner connected";

    connectScanner(51);
    // State 5 is kept as status 1, like state 1, so the separate edit window flag is what tells
    // the two apart.
    ui.doWithReceiveXPCMessage(
        message("ACTION_PROFILE_WINDOW_STATE", {{"WindowState", 5}, {"DeviceSerialNo", kSerial}}));
    EXPECT_EQ(ui.m_siSettingWindowStatus, 1);
    EXPECT_TRUE(ui.m_isDeviceReserve);
    EXPECT_TRUE(ui.m_bEditProfileWindowOpened);
    EXPECT_EQ(config.reserveCalls, 1);
    // The close names no scanner and still gives the reservation back, once, and clears the edit
    // window flag.
    ui.doWithReceiveXPCMessage(message("ACTION_PROFILE_WINDOW_STATE", {{"WindowState", -1}}));
    EXPECT_FALSE(ui.m_isDeviceReserve);
    EXPECT_FALSE(ui.m_bEditProfileWindowOpened);
    EXPECT_EQ(config.releaseCalls, 1);
    // A refused reservation is not held; another scanner than the connected one is not reserved.
    config.reserveResult = 1;
    ui.doWithReceiveXPCMessage(
        message("ACTION_PROFILE_WINDOW_STATE", {{"WindowState", 1}, {"DeviceSerialNo", kSerial}}));
    EXPECT_FALSE(ui.m_isDeviceReserve);
    // Accepting again matters here: with the refusal still set, the false below would not show
    // that the serial number was the reason.
    config.reserveResult = 0;
    ui.doWithReceiveXPCMessage(
        message("ACTION_PROFILE_WINDOW_STATE", {{"WindowState", 1}, {"DeviceSerialNo", "OTHER"}}));
    EXPECT_FALSE(ui.m_isDeviceReserve);
    // Two calls: the accepted one and the refused one. The request for OTHER did not get as far as
    // asking for a reservation.
    EXPECT_EQ(config.reserveCalls, 2);
    EXPECT_TRUE(home->records("ACTION_PROFILE_WINDOW_STATE_RE").isEmpty());
}

TEST_F(ProfileRowsTest, MergedCloudProfilesAreStoredAndWrittenToTheNamedPanelScanner) {
    struct Case {
        const char* what;
        int connectedType; // 0: none
        // The writer's result is translated for the answer: 0 stays 0, 13 becomes 25 and 2 becomes
        // 16. The same 16 is answered when no write is tried, so the count of writes is needed to
        // tell those cases apart.
        int writeResult;
        int code, writes;
    } cases[] = {
        {"no scanner connected", 0, 0, 16, 0},
        {"a scanner without a panel", 16, 0, 16, 0},
        {"written", 51, 0, 0, 1},
        {"the scanner refuses them", 51, 13, 25, 1},
        {"the write fails", 19, 2, 16, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A connection is not undone between rows, so the row without a scanner has to come first.
        if (c.connectedType != 0) connectScanner(c.connectedType);
        config.syncProfilesResult = c.writeResult;
        config.syncProfilesCalls = 0;
        // Raised before each request, so the check below proves that every outcome in the table
        // lowers it, including the two that end without a write.
        ui.m_bCloudSyncState = true;
        // Saves pile up over the rows; the difference in size isolates the one made by this
        // request.
        const size_t stored = config.profileSaveAllsForCloud.size();
        EXPECT_EQ(code("ACTION_PROFILE_SAVE_ALL_FOR_QCLOUD", saveRequest()), c.code);
        EXPECT_EQ(config.profileSaveAllsForCloud.size() - stored, 1u) << "stored in every case";
        EXPECT_EQ(config.syncProfilesCalls, c.writes);
        EXPECT_FALSE(ui.m_bCloudSyncState);
        // Rows without a write say nothing about this flag, so it is compared only where the
        // writer ran.
        if (c.writes > 0) {
            EXPECT_EQ(ui.m_isProfileSyncSuccessed.load(), c.writeResult == 0);
        }
    }
}

TEST_F(ProfileRowsTest, ImportedProfilesAreStoredWithTheApplicationsAndWritten) {
    // Unlike the cloud save, an import with no scanner connected answers 0, and a connected panel
    // scanner must be reserved or the answer is 16. In the row where the store fails, the scanner
    // is reserved and the writer would succeed, so the 3 can only come from the store.
    struct Case {
        const char* what;
        int connectedType;
        bool reserved;
        int storeResult, writeResult;
        int code;
    } cases[] = {
        {"no scanner connected", 0, false, 0, 0, 0},           {"the store cannot save", 51, true, 3, 0, 3},
        {"a panel scanner not reserved", 51, false, 0, 0, 16}, {"written", 51, true, 0, 0, 0},
        {"the scanner refuses them", 19, true, 0, 13, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.connectedType != 0) connectScanner(c.connectedType);
        // The reservation is set directly here instead of through a window state message, which
        // keeps these cases independent of the window rules.
        ui.m_isDeviceReserve = c.reserved;
        config.profileSaveAllResult = c.storeResult;
        config.syncProfilesResult = c.writeResult;
        EXPECT_EQ(code("ACTION_PROFILE_IMPORT_SAVE", saveRequest()), c.code);
    }
    ASSERT_FALSE(config.profileImportSaves.empty());
    // Every row sends the same request, so the last recorded save can stand for all of them.
    EXPECT_EQ(config.profileImportSaves.back().value("CustomAppIndex").toInt(), 3);
    EXPECT_EQ(config.profileImportSaves.back().value("Application List").toList().size(), 1);
}
