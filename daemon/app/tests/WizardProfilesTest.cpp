// The set-up wizard's start-up mode and its copy of another scanner's profiles onto a Harrier, as the
// daemon answers them on the bus: which scanners are offered and with which profiles, and what the
// copy answers when it could not be saved or left another computer's profiles behind.
#include "UiRequestsFixture.h"

#include <QJsonDocument>

using namespace qv::resident;
using namespace qv::resident::testing;
using namespace qv::config;

namespace {

// Requests are handed straight to the coordinator, while the answers travel over the bus to a
// scripted wizard process, whose records the tests read. The scanner under test is H1 of type 51,
// the Harrier.
class WizardProfilesTest : public UiRequestsFixture {
protected:
    void SetUp() override {
        setUpFor("H1", 51);
        wizard = std::make_unique<qv::testing::BusPeer>(
            "QVDazuWizard", QStringList{"--name", "QVXPC_PROCESS_DAZU_WIZARD"}, "QVXPC_PROCESS_DEVICE");
        // The wizard has to be on the bus before the first request, since its answers are read
        // from what this peer recorded.
        ASSERT_TRUE(wizard->ready());
        // Profiles whose owner is this id count as the user's own; addProfile sets the owner to
        // compare with it.
        config.common[kComUserID] = "ME";
    }
    // The wizard's request and the daemon's answer to it.
    QVariantMap fromWizard(const QString& action, QVariantMap request = {}) {
        request.insert("ACTION", action);
        // The peer keeps earlier answers to the same action, so a new session id per request is
        // what tells this answer from those.
        request.insert("SESSIONID", QString("w-%1").arg(++sessions));
        request.insert("SRC_NAME", "QVXPC_PROCESS_DAZU_WIZARD");
        ui.doWithReceiveXPCMessage(request);
        QVariantMap answer;
        EXPECT_TRUE(qv::testing::waitUntil(
            [&] {
                // The assignment copies the matching record out of the lambda. It holds at least
                // its SESSIONID, so it is not empty and the wait ends. After ten seconds without a
                // match the check fails but the test goes on with an empty map, which is why
                // several callers read ERROR_CODE with a default of -1.
                for (const QVariantMap& r : wizard->records(action + "_RE"))
                    if (r.value("SESSIONID") == request.value("SESSIONID")) return !(answer = r).isEmpty();
                return false;
            },
            10000))
            << qUtf8Printable(action);
        return answer;
    }
    void addProfile(const QString& serial, const QString& id, const QString& owner, int destination,
                    const QString& icon) {
        // A profile is stored in two places joined by its id: the scanner's list, which is empty
        // until the first id is appended, and the common record with the owner, destination and
        // icon.
        QVariantList ids = config.devices[serial][kDevProfiles].toList();
        config.devices[serial][kDevProfiles] = ids << id;
        config.profileCommon[id][kPcUserID] = owner;
        config.profileCommon[id][kPcDestination] = destination;
        config.profileCommon[id][kPcSettingName] = id + " name";
        config.profileCommon[id][kPcProfileIcon] = icon;
        config.profileCommon[id][kPcUserColor] = 3;
    }
    std::unique_ptr<qv::testing::BusPeer> wizard;
};

TEST_F(WizardProfilesTest, TheStartupModeIsStoredForTheScanner) {
    EXPECT_EQ(fromWizard("ACTION_DEVICE_SELECT_STARTUP_MODE", {{"DeviceSerialNo", "H1"}, {"StartupMode", 2}})
                  .value("ERROR_CODE", -1),
              0);
    EXPECT_EQ(config.deviceValue(kDevStartMode, "H1").toInt(), 2);
    EXPECT_EQ(
        fromWizard("ACTION_DEVICE_SELECT_STARTUP_MODE", {{"DeviceSerialNo", "H1"}}).value("ERROR_CODE", -1),
        0);
    // The first request stored 2, so reading 0 shows that a request without StartupMode overwrites
    // the old mode instead of keeping it.
    EXPECT_EQ(config.deviceValue(kDevStartMode, "H1").toInt(), 0) << "no mode is mode 0";
    EXPECT_GE(config.saves, 2);
}

TEST_F(WizardProfilesTest, TheOfferedScannersGiveThisUsersLocalProfiles) {
    // Alone, the Harrier has nothing to copy from.
    EXPECT_EQ(fromWizard("ACTION_DEVICE_SCANNER_PROFILELIST", {{"CurrentDeviceSerialNo", "H1"}})
                  .value("ERROR_CODE"),
              1);

    config.devices["FC1"][kDevDeviceType] = 17;
    config.devices["FC1"][kDevDeviceName] = "Falcon at the desk";
    // Marks FC1 as a scanner without AE, for which P1's stored icon 093 is answered as 001.
    config.devices["FC1"][kDevAEDevice] = 0;
    // Of these four only P1 passes both filters: P2 fails on its owner, P3 and P4 on their
    // destination.
    addProfile("FC1", "P1", "ME", kDestLocal, "093");
    addProfile("FC1", "P2", "SOMEONE", kDestLocal, "002");    // another computer's
    addProfile("FC1", "P3", "ME", kDestNetworkFolder, "004"); // a network folder this Harrier cannot take
    addProfile("FC1", "P4", "ME", kDestCloud, "005");
    config.devices["OV1"][kDevDeviceType] = 40; // the overhead scanner is never offered
    // P5 would pass the owner and destination filters, so OV1's absence from the answer is due to
    // its type and not to a lack of profiles.
    addProfile("OV1", "P5", "ME", kDestLocal, "006");

    const QVariantMap answer =
        fromWizard("ACTION_DEVICE_SCANNER_PROFILELIST", {{"CurrentDeviceSerialNo", "H1"}});
    EXPECT_EQ(answer.value("ERROR_CODE"), 0);
    const QVariantList scanners = answer.value("QVScannerList").toList();
    // Stops the test here on a wrong count, because first() below needs an element; the whole
    // answer is printed to show what was offered.
    ASSERT_EQ(scanners.size(), 1) << QJsonDocument::fromVariant(answer).toJson().constData();
    const QVariantMap falcon = scanners.first().toMap();
    EXPECT_EQ(falcon.value("DeviceSerialNo"), "FC1");
    EXPECT_EQ(falcon.value("DeviceName"), "Falcon at the desk");
    EXPECT_EQ(falcon.value("DeviceType").toInt(), 17);
    const QVariantList profiles = falcon.value("Profiles").toList();
    ASSERT_EQ(profiles.size(), 1);
    EXPECT_EQ(profiles.first().toMap().value("Setting Name"), "P1 name");
    EXPECT_EQ(profiles.first().toMap().value("ProfileIcon"), "001") << "icon 93 of a scanner without AE";
    EXPECT_EQ(profiles.first().toMap().value("UserColor").toInt(), 3);

    // Two Harriers sharing their profiles copy nothing from each other.
    config.devices["H2"][kDevDeviceType] = 52;
    // FC1 and its P1 are still in the store, so the answer 1 comes from the sharing setting
    // together with H2, not from an empty store.
    config.common[kComProfileSync] = 1;
    EXPECT_EQ(fromWizard("ACTION_DEVICE_SCANNER_PROFILELIST", {{"CurrentDeviceSerialNo", "H1"}})
                  .value("ERROR_CODE"),
              1);
}

TEST_F(WizardProfilesTest, TheCopyAnswersWhatItLeftAndEveryAnswerBroadcastsTheProfiles) {
    struct Case {
        const char* what;
        int saveResult;
        bool otherHosts;
        bool connected;
        int answer;
        int writes;
    };
    // The row without a connection must stay first: connectScanner is not undone inside the loop,
    // so later rows keep the scanner connected. The store's result is not passed through: a save
    // result of 3 is answered as 2, while 1 means saved with profiles left behind.
    const Case cases[] = {
        {"saved, the Harrier not connected", 0, false, false, 0, 0},
        {"saved and written to the connected Harrier", 0, false, true, 0, 1},
        {"another computer's profiles left behind", 0, true, true, 1, 1},
        {"not saved: nothing is written", 3, false, true, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config.importSaveResult = c.saveResult;
        config.importExistCP = c.otherHosts;
        // The store's counters and import list add up over the rows, so they are reset to let each
        // row count only its own request.
        config.syncProfilesCalls = 0;
        config.imports.clear();
        if (c.connected) connectScanner(51);
        // The home peer's records are not cleared between rows, so a new broadcast is recognised
        // by the count growing past this value.
        const qsizetype broadcasts = home->records("ACTION_DEVICE_PROFILE_SYNC").size();
        EXPECT_EQ(fromWizard("ACTION_DEVICE_PROFILE_IMPORT",
                             {{"CurrentDeviceSerialNo", "H1"}, {"SelectDeviceSerialNo", "FC1"}})
                      .value("ERROR_CODE", -1),
                  c.answer);
        ASSERT_EQ(config.imports.size(), 1u);
        // The receiving scanner comes first and the source second: H1 takes the profiles of FC1.
        EXPECT_EQ(config.imports.front(), std::make_pair(QString("H1"), QString("FC1")));
        EXPECT_EQ(config.syncProfilesCalls, c.writes);
        // The broadcast goes to another process than the answer, so it may arrive later and needs
        // its own wait. It is expected even in the row where saving failed.
        EXPECT_TRUE(qv::testing::waitUntil(
            [&] { return home->records("ACTION_DEVICE_PROFILE_SYNC").size() > broadcasts; }, 10000))
            << "the profiles were not broadcast";
    }
}

} // namespace
