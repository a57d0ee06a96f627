// The user-interface controller's answers about scanners that need no scanner: the display status
// of a network scanner's status dictionary, wear lives, battery, the capability tests by firmware,
// the stored device settings and the connection status without a connected scanner.
#include "QVMainController.h"
#include "QVScanController.h"
#include "QVUIController.h"
#include "QVXPCController.h"
#include "RecordingMessageLink.h"

#include <gtest/gtest.h>

using namespace qv::resident;

namespace {

// Fixture with a scan controller that has no scanner, an in-memory settings store and the
// controller under test wired to both. config, scan and xpc are declared before ui because ui gets
// pointers to them, and members are destroyed in reverse order, so ui goes first.
class DeviceQueriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui.setScanController(&scan);
        // The display status compares a scanner's HostID with this global, so it has to be set
        // before the first query.
        g_uiHostID = kHost;
    }
    // The value needs more than 32 bits, and kHost + 1 differs from it in the lowest bit alone, so
    // a comparison must use the full number to tell the two apart.
    static constexpr uint64_t kHost = 0x00C0FFEE00000042ull;
    InMemoryMonitorConfig config;
    QVScanController scan{nullptr};
    QVXPCController xpc;
    QVUIController ui{&config, &xpc};
};

TEST_F(DeviceQueriesTest, DisplayStatusOfANetworkScanner) {
    // With these values the answer is 0. Each case below changes one or two keys, so a different
    // answer comes from that change.
    const QVariantMap base{{"ProductID", "Quvindra Falcon "},
                           {"UseIFVersion", 5},
                           {"HostID", QVariant::fromValue(kHost)},
                           {"DeviceStatus", 1},
                           {"ConnectStatus1", 0}};
    auto with = [&](std::initializer_list<std::pair<const char*, QVariant>> changes) {
        QVariantMap m = base;
        // insert replaces the value of a key that base already has, so a change overrides base and
        // does not add a second entry.
        for (const auto& [k, v] : changes)
            m.insert(k, v);
        return m;
    };
    EXPECT_EQ(ui.getScannerDisplayStatus(nullptr), 0);
    // The first four rows keep DeviceStatus at 1, which by itself gives 0, and still get 7, 3, 6
    // and 5. Product, interface version and host are therefore judged ahead of the status number.
    // A HostID of -1 gives 6, which is kept apart from the 5 for a different host. The remaining
    // rows vary the status for a scanner that passes those tests.
    struct Case {
        QVariantMap status;
        int expected;
    } cases[] = {
        {with({{"ProductID", "Quvindra Harrier"}}), 7},
        {with({{"UseIFVersion", 2}}), 3},
        {with({{"HostID", -1}}), 6},
        {with({{"HostID", QVariant::fromValue(kHost + 1)}}), 5},
        {with({{"DeviceStatus", 1}}), 0},
        {with({{"DeviceStatus", 2}}), 4},
        {with({{"DeviceStatus", 3}}), 2},
        {with({{"DeviceStatus", 4}, {"ConnectStatus1", 1}}), 0}, // not connected here
        {with({{"DeviceStatus", 5}}), 8},
        {with({{"DeviceStatus", 7}}), 0}, // the cloud mode is off
        {with({{"DeviceStatus", 8}}), 10},
        {with({{"DeviceStatus", 9}}), 11},
        {with({{"DeviceStatus", 6}}), 0},
    };
    // The printed status is 1 for the first five rows; the expected value, different in each of
    // them, tells which one failed.
    for (const Case& c : cases)
        EXPECT_EQ(ui.getScannerDisplayStatus(&c.status), c.expected)
            << c.status.value("DeviceStatus").toInt();
    // Has to follow the table: status 8 gave 10 there with the cloud service on, and the same
    // dictionary gives 0 once it is off.
    ui.setCloudDisabled(true);
    const QVariantMap held = with({{"DeviceStatus", 8}});
    EXPECT_EQ(ui.getScannerDisplayStatus(&held), 0) << "the cloud service is switched off";
}

TEST_F(DeviceQueriesTest, WearLivesAndBattery) {
    EXPECT_EQ(QVUIController::getConsumableRollerByDeviceType(17), 200000);
    EXPECT_EQ(QVUIController::getConsumableRollerByDeviceType(52), 200000);
    EXPECT_EQ(QVUIController::getConsumableRollerByDeviceType(32), 100000);
    EXPECT_EQ(QVUIController::setConsumableASSY(21), 10000);
    EXPECT_EQ(QVUIController::setConsumableASSY(165), 10000);
    EXPECT_EQ(QVUIController::setConsumableASSY(17), 50000);
    // Type 17 has a fixed wear life of 200000 above, but this count is read from a scanner, so
    // without one the answer is 0.
    EXPECT_EQ(ui.getRollerSetCountByDeviceType(17), 0) << "no scanner to read";

    // An out-of-range charge is neither clamped to 100 nor passed on. The caller gets an invalid
    // QVariant and must test isValid() before using the number.
    const QVariantMap full{{"robin_battery_power", 101}};
    ui.setBatteryInfo(&full);
    EXPECT_FALSE(ui.getBatteryByDeviceType(32).isValid()) << "101 is no percentage";
    const QVariantMap info{{"robin_battery_power", 55}};
    // The second dictionary takes the place of the first, so the rejected 101 leaves nothing
    // behind and 55 is read for both battery types.
    ui.setBatteryInfo(&info);
    EXPECT_EQ(ui.getBatteryByDeviceType(32).toInt(), 55);
    EXPECT_EQ(ui.getBatteryByDeviceType(172).toInt(), 55);
    EXPECT_FALSE(ui.getBatteryByDeviceType(16).isValid()) << "not a battery model";
}

TEST_F(DeviceQueriesTest, CapabilityTestsByFirmware) {
    // Each pair sits on the two sides of a limit: type 50 changes between 0K99 and 0L00, type 32
    // between BD99 and BE00. The limit belongs to the type, so a new type needs a pair of its own.
    EXPECT_FALSE(ui.isSupportForRED(50, "0K99"));
    EXPECT_TRUE(ui.isSupportForRED(50, "0L00"));
    EXPECT_FALSE(ui.isSupportForRED(32, "BD99"));
    EXPECT_TRUE(ui.isSupportForRED(32, "BE00"));
    EXPECT_TRUE(ui.isSupportForRED(51, "0000")) << "no device object: taken as following the scheme";
    EXPECT_TRUE(ui.isSupportForRED(17, ""));
    EXPECT_TRUE(QVUIController::isSupportFixedPositionUnite(50));
    EXPECT_FALSE(QVUIController::isSupportFixedPositionUnite(16));

    // The three NP tests depend on the hardware type held by the scan controller, so it is written
    // directly here in place of a connection.
    scan.m_ucHardWareType = 51;
    // Exactly one of the three answers is true in each row. Support is not one continuous range:
    // 0G00 is too low, 0G01 is supported, 0S00 and 0S99 are excluded, and 0T00 is supported again.
    struct Case {
        const char* firmware;
        bool low, firstWeChat, supported;
    } cases[] = {{"0G00", true, false, false},
                 {"0G01", false, false, true},
                 {"0S00", false, true, false},
                 {"0S99", false, true, false},
                 {"0T00", false, false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(ui.isTamarackFirmLowForNP(c.firmware), c.low) << c.firmware;
        EXPECT_EQ(ui.isNotSupportNPForFirstWChatTamarack(c.firmware), c.firstWeChat) << c.firmware;
        EXPECT_EQ(ui.isSupportNPForTamarack(c.firmware), c.supported) << c.firmware;
    }
    // 0T00 was accepted for type 51 just above, so the refusal here comes from the hardware type
    // and not from the firmware.
    scan.m_ucHardWareType = 17;
    EXPECT_FALSE(ui.isSupportNPForTamarack("0T00")) << "only the Harrier";
}

TEST_F(DeviceQueriesTest, FirstAEAndOtherScannerAreRecordedOnce) {
    constexpr int kCondorAdded = 11, kOtherAdded = 12;
    // Makes the store refuse to open. The failed call must write nothing, and the same call
    // repeated after the store opens must still record the scanner.
    config.mainConfigOpens = false;
    ui.saveAEDeviceAddInfo(true);
    EXPECT_TRUE(config.mainConfig.empty()) << "the settings could not be opened";
    config.mainConfigOpens = true;
    ui.saveAEDeviceAddInfo(true);
    EXPECT_EQ(config.mainConfig[kCondorAdded].toInt(), 1);
    // count leaves the map as it is, whereas operator[] would insert the key that is expected to
    // be missing.
    EXPECT_FALSE(config.mainConfig.count(kOtherAdded));
    ui.saveAEDeviceAddInfo(false);
    EXPECT_EQ(config.mainConfig[kOtherAdded].toInt(), 1);
    // Without a current device object no edition is offered.
    EXPECT_FALSE(ui.bIsAEDevice());
    EXPECT_FALSE(ui.bIsAETamarackDevice());
    EXPECT_FALSE(ui.isSupportLongPage());
    EXPECT_FALSE(ui.isSupport500DocLen());
    EXPECT_FALSE(ui.bIsREDDevice());
    EXPECT_TRUE(ui.createCurrentDeviceList().empty());
    EXPECT_EQ(ui.getDeviceState(), 1);
}

TEST_F(DeviceQueriesTest, StoredDeviceSettings) {
    // The stored type decides which settings an entry may change, so both serial numbers need one
    // before the calls below.
    config.devices["SN1"][kDevDeviceType] = 50;
    config.devices["SN2"][kDevDeviceType] = 16;
    // The error is the positive number 4026531841 in 64 bits, not a negative 32-bit value. A
    // missing list is an error, while an empty list succeeds with nothing to do.
    EXPECT_EQ(ui.setDevicesByActionType(3, nullptr), int64_t(0xF0000001));
    const QVariantList none;
    EXPECT_EQ(ui.setDevicesByActionType(3, &none), 0);

    // The same list goes to actions 5 and 27, so the difference in what is stored comes from the
    // action number alone.
    const QVariantList power{
        QVariantMap{{"DeviceSerialNo", "SN1"},
                    {"StartMode", 1},
                    {"PowerOff", 1},
                    {"PowerOffTime", 15},
                    {"BatteryPowerOffTime", 0}},
        QVariantMap{{"DeviceSerialNo", "SN2"}, {"StartMode", 1}, {"PowerOff", 0}, {"PowerOffTime", 5}}};
    EXPECT_EQ(ui.setDevicesByActionType(5, &power), 0);
    EXPECT_FALSE(config.deviceValue(kDevPowerOffTime, "SN1").isValid()) << "action 5 stores nothing";
    EXPECT_EQ(ui.setDevicesByActionType(27, &power), 0);
    EXPECT_EQ(config.deviceValue(kDevPowerOffTime, "SN1").toInt(), 15);
    EXPECT_EQ(config.deviceValue(kDevStartMode, "SN1").toInt(), 1);
    // Action 27 returned 0 although this entry's StartMode was skipped for type 16. A result of 0
    // therefore does not mean that every value was stored.
    EXPECT_FALSE(config.deviceValue(kDevStartMode, "SN2").isValid()) << "only the Plover and Merlin";

    // The second entry has no serial number. Entries are applied in order without rollback, so P1
    // for SN2 is already stored when the call returns the error.
    const QVariantList broken{QVariantMap{{"DeviceSerialNo", "SN2"}, {"Profiles", QVariantList{"P1"}}},
                              QVariantMap{{"Profiles", QVariantList{"P2"}}}};
    EXPECT_EQ(ui.setDevicesByActionType(3, &broken), int64_t(0xF0000001));
    EXPECT_EQ(config.deviceValue(kDevProfiles, "SN2").toList(), QVariantList{"P1"}) << "earlier entries stay";

    config.devices["SN1"][kDevMacAddress] = "02:00:00:00:00:0A";
    // mac differs from the stored address only in the case of its last letter and must match;
    // other differs in the last digit itself and must not.
    const QString mac = "02:00:00:00:00:0a", other = "02:00:00:00:00:0B";
    EXPECT_TRUE(ui.checkWhetherDeviceIsFALCON(&mac));
    EXPECT_FALSE(ui.checkWhetherDeviceIsFALCON(&other));
    EXPECT_FALSE(ui.checkWhetherDeviceIsFALCON(nullptr));
}

TEST_F(DeviceQueriesTest, ConnectionStatusWithoutAScanner) {
    EXPECT_EQ(ui.getDeviceConnectStatus(""), 4);
    EXPECT_EQ(ui.getDeviceConnectStatus("SN1"), 4);
    // Single occupation turns the answer for the same serial number from 4 into 6, while the
    // general device state stays 1.
    scan.setSingleOccupy(1);
    EXPECT_EQ(ui.getDeviceConnectStatus("SN1"), 6);
    EXPECT_EQ(ui.getDeviceState(), 1);
    EXPECT_EQ(ui.testQcloudNetworkStatus(), 0) << "no scanner controller of USB";
    EXPECT_EQ(ui.doSetProxyInfo(nullptr), 1);
    EXPECT_TRUE(ui.getCurrentDeviceWifiInfoForFALCON().isEmpty());
}

} // namespace

namespace {

TEST_F(DeviceQueriesTest, DeviceModeMessageIsShownOnlyWhenTheRecordSaysItIsDue) {
    const qv::resident::testing::ShownMessages messages =
        qv::resident::testing::RecordingMessageLink::install(ui);
    // A reference into the list that messages points to, so clear() empties the list in which the
    // next shown window is counted.
    std::vector<qv::resident::testing::ShownMessage>& shown = *messages;
    // An invalid QVariant leaves the key out of the record, which differs from storing 0: with
    // nothing stored, mode 2 is due for type 17, but a stored 0 without a type is not. A stored 1
    // still leads to a message for type 17 at 0U00, but not at 0V01, nor for types 19 and 50 in
    // these rows.
    struct Case {
        int mode;
        QVariant stored, type, firmware;
        bool due;
    } cases[] = {
        {1, QVariant(), 17, "0A00", false}, // not a mode change
        {2, QVariant(), 17, "0A00", true},  // nothing stored yet
        {3, 2, 17, "0A00", false},          // already in a changed mode
        {2, 0, QVariant(), "0A00", false},  // no type stored
        {2, 1, 17, "0V01", false},          // newer Falcon already told
        {2, 1, 17, "0U00", true},           // older Falcon
        {2, 0, 19, "0C99", false},          // Condor before the mode
        {2, 1, 19, "0D00", false},          {2, 0, 19, "0D00", true},
        {2, 1, 50, "0A00", false},          {2, 0, 50, "0A00", true},
    };
    for (const Case& c : cases) {
        // Keys are written only when the row has a value, so without the erase a mode or type from
        // the previous row would remain and change the answer.
        config.devices.erase("SN9");
        if (c.stored.isValid()) config.devices["SN9"][kDevDeviceMode] = c.stored;
        if (c.type.isValid()) config.devices["SN9"][kDevDeviceType] = c.type;
        config.devices["SN9"][kDevFirmwareVersion] = c.firmware;
        shown.clear();
        ui.checkAndOpenDeviceModeChangedWindow(c.mode, "SN9");
        EXPECT_EQ(shown.size(), c.due ? 1u : 0u) << c.mode << " " << c.stored.toInt() << " " << c.type.toInt()
                                                 << " " << c.firmware.toString().toStdString();
    }
    shown.clear();
    // This serial number has no record at all, not even a type, and the message is still due.
    ui.checkAndOpenDeviceModeChangedWindow(2, "SN-new");
    // ASSERT ends the test here if the list is empty, because front() below needs an element.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().window, "device mode");
    // keys() returns the keys in ascending order, so the expected list is sorted too. Comparing
    // whole lists also catches an additional key.
    EXPECT_EQ(shown.front().message.keys(),
              (QStringList{"HelpURL", "Icon", "Message", "TxtCancel", "TxtOK"}));
}

} // namespace
