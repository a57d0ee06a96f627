// The home application's save of all profiles as the daemon answers it: the Harrier's profile
// limit, the store's answer, and the write to a connected panel scanner. The test program connects
// as the daemon; a scripted peer plays the home application and records the answers.

#include "UiRequestsFixture.h"

#include <tuple>

using namespace qv::resident;
using qv::testing::BusPeer;
using qv::testing::waitUntil;

namespace {

constexpr char kSerial[] = "HR0001";

// The record starts with P1 as its current profile, and request() names P1 too, so a plain save
// leaves the current profile as it was.
class SaveAllTest : public qv::resident::testing::UiRequestsFixture {
protected:
    void SetUp() override {
        setUpFor(kSerial, 51);
        config.devices[kSerial][kDevCurrentProfileID] = "P1";
    }
    // The device record holds `local` entries of this computer and `others` of other computers.
    void storeCounts(int local, int others, int networkFolders = 0) {
        QVariantList entries;
        for (int i = 0; i < local; ++i) {
            const QString id = QString("P%1").arg(i + 1);
            entries << QVariantMap{{"ID", id}};
            // Marks the first entries as network-folder profiles: with 60 local and 2 folders, P1
            // and P2. A later call with fewer folders does not take the marks back, so the rows
            // that use them stand last in the table.
            if (i < networkFolders) config.profileCommon[id][qv::config::kPcDestination] = 4;
        }
        config.devices[kSerial][kDevProfiles] = entries;
        config.devices[kSerial][kDevOtherProfilesCount] = others;
    }
    // Sends the request and waits for its answer's code.
    int saveAll(QVariantMap request) {
        const QVariantMap answer = ask("ACTION_PROFILE_SAVE_ALL", std::move(request));
        EXPECT_TRUE(answer.contains("Profiles")) << "the answer is made from the request";
        // An answer without a code gives -1, which no case expects, so a missing code fails the
        // test.
        return answer.value("ERROR_CODE", -1).toInt();
    }
    // The extra keys go in first and the three standard ones after them, so a standard key wins if
    // both are given. A test that wants other devices has to replace that entry afterwards.
    static QVariantMap request(const QString& serial = kSerial, QVariantMap extra = {}) {
        extra.insert("DeviceSerialNo", serial);
        extra.insert("Profiles", QVariantList{QVariantMap{{"ProfileID", "P1"}}});
        extra.insert("Devices",
                     QVariantList{QVariantMap{{"DeviceSerialNo", serial}, {"Current Profile ID", "P1"}}});
        return extra;
    }
};

} // namespace

TEST_F(SaveAllTest, TheHarrierProfileLimitIsCheckedBeforeAnythingIsStored) {
    const QVariantMap check{{"IsCheckProfileCount", 1}};
    struct Case {
        const char* what;
        // The sum decides: 60 + 39 = 99 passes and 60 + 40 = 100 is refused with 40. With firmware
        // 0G00 the two folder profiles count again, 60 + 38 + 2 = 100, and the save is refused;
        // with 0G01 the sum stays 98 and it passes.
        int local, others, networkFolders;
        const char* firmware;
        QVariantMap extra;
        int code;
    } cases[] = {
        {"99 profiles leave room for the save", 60, 39, 0, "0H00", check, 0},
        {"100 profiles are the limit", 60, 40, 0, "0H00", check, 40},
        {"without the check the limit does not apply", 60, 40, 0, "0H00", {}, 0},
        {"older firmware counts the network-folder profiles twice", 60, 38, 2, "0G00", check, 40},
        {"newer firmware keeps them apart", 60, 38, 2, "0G01", check, 0},
    };
    connectScanner(51);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        storeCounts(c.local, c.others, c.networkFolders);
        config.devices[kSerial][kDevFirmwareVersion] = c.firmware;
        const size_t stored = config.profileSaveAlls.size();
        // Left unreserved on purpose: a save that gets past the limit is stored and then stops at
        // the scanner with 16, so 16 here means that the limit did not apply. A refusal by the
        // limit leaves the store untouched.
        ui.m_isDeviceReserve = false;
        const int code = saveAll(request(kSerial, c.extra));
        EXPECT_EQ(code, c.code == 0 ? 16 : c.code) << "a save that passes meets the unreserved scanner";
        EXPECT_EQ(config.profileSaveAlls.size() - stored, c.code == 0 ? 1u : 0u);
    }
    // The limit belongs to the Harrier that is connected and named.
    storeCounts(60, 40);
    // OTHER is of the limited type but is not the connected scanner, so neither the limit nor the
    // missing reservation touches its save, and the answer is 0.
    config.devices["OTHER"][kDevDeviceType] = 51;
    EXPECT_EQ(saveAll(request("OTHER", check)), 0);
    // Only the record's type changes, while the counts still add up to 100. The answer moves from
    // the limit's 40 to the reservation's 16.
    config.devices[kSerial][kDevDeviceType] = 19;
    EXPECT_EQ(saveAll(request(kSerial, check)), 16);
}

TEST_F(SaveAllTest, AnswersFromTheStoreAndTheScannerWrite) {
    struct Case {
        const char* what;
        int connectedType; // 0: no scanner
        bool reserved;
        // The store is asked first, and its 3 ends the save without a write. After that the
        // writer's result is translated: 13 becomes 25, 1 becomes 19, and 7 is answered with 0
        // although the sync does not count as succeeded.
        int storeResult, writeResult;
        int code;
        bool syncSucceeded;
        int writes;
    } cases[] = {
        {"no scanner connected", 0, false, 0, 0, 0, false, 0},
        {"the store cannot save", 51, true, 3, 0, 3, false, 0},
        {"a scanner without a panel", 16, true, 0, 0, 0, false, 0},
        {"a panel scanner not reserved", 19, false, 0, 0, 16, false, 0},
        {"written", 51, true, 0, 0, 0, true, 1},
        {"the scanner refuses the profiles", 51, true, 0, 13, 25, false, 1},
        {"the writer found nothing to write", 17, true, 0, 7, 0, false, 1},
        {"the writer failed", 51, true, 0, 1, 19, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Connections carry over from row to row, so the row without a scanner has to be the
        // first.
        if (c.connectedType != 0) connectScanner(c.connectedType);
        // Keeps the record's type in step with the connected scanner; the row without one falls
        // back to 51.
        config.devices[kSerial][kDevDeviceType] = c.connectedType == 0 ? 51 : c.connectedType;
        ui.m_isDeviceReserve = c.reserved;
        // Starts as the opposite of the expected value, so a request that leaves the flag alone
        // fails the check.
        ui.m_isProfileSyncSuccessed = !c.syncSucceeded;
        config.profileSaveAllResult = c.storeResult;
        config.syncProfilesResult = c.writeResult;
        config.syncProfilesCalls = 0;
        EXPECT_EQ(saveAll(request()), c.code);
        EXPECT_EQ(config.syncProfilesCalls, c.writes);
        if (c.writes > 0) {
            EXPECT_EQ(ui.m_isProfileSyncSuccessed, c.syncSucceeded);
        }
        // The missing reservation clears the flag even though the writer was not called, which the
        // check on writes above does not cover.
        if (c.connectedType == 19 && !c.reserved) {
            EXPECT_FALSE(ui.m_isProfileSyncSuccessed);
        }
    }
    // A scanner that the request does not name is not written.
    connectScanner(51);
    // Connected and reserved, so the serial number in the request is the only thing left that can
    // hold back the write.
    ui.m_isDeviceReserve = true;
    config.syncProfilesCalls = 0;
    config.devices["OTHER"][kDevDeviceType] = 51;
    EXPECT_EQ(saveAll(request("OTHER")), 0);
    EXPECT_EQ(config.syncProfilesCalls, 0);
}

TEST_F(SaveAllTest, AnIconTheScannerCannotShowIsSavedAndReported) {
    connectScanner(51);
    ui.m_isDeviceReserve = true;
    config.devices[kSerial][kDevFirmwareVersion] = "0H00";
    config.devices[kSerial][kDevAEDevice] = 1;
    std::vector<std::tuple<int, QString, int, int>> asked;
    // The callback captures this by reference, so the loop can change the icon answer without
    // installing the callback again.
    int check = 1;
    ui.setProfileIconCheck([&](int icon, const QString& firmware, int type, int ae) {
        asked.emplace_back(icon, firmware, type, ae);
        return check;
    });
    // This top-level ProfileID is what gets the icon checked. P1 inside the Profiles list alone
    // does not, as the request without it shows further down.
    const QVariantMap withIcon{{"ProfileID", "P1"}};
    config.profileCommon["P1"][qv::config::kPcProfileIcon] = "007";
    // Pairs of icon answer and resulting code: 1 is good, 2 to 4 have codes of their own, and both
    // 0 and -1 end in 32.
    for (const auto& [answer, code] :
         std::vector<std::pair<int, int>>{{1, 0}, {2, 39}, {3, 41}, {4, 48}, {0, 32}, {-1, 32}}) {
        check = answer;
        EXPECT_EQ(saveAll(request(kSerial, withIcon)), code) << "icon check " << answer;
    }
    ASSERT_FALSE(asked.empty());
    // The icon stored as the text "007" reaches the check as the number 7, together with the
    // firmware, type and AE value from the scanner's record.
    EXPECT_EQ(asked.back(), std::make_tuple(7, QString("0H00"), 51, 1));
    // Cleared so that the final check covers only the two saves below. The icon answer is still -1
    // from the loop, so a call would also show up as 32.
    asked.clear();
    EXPECT_EQ(saveAll(request()), 0) << "no profile named";
    config.devices[kSerial][kDevFirmwareVersion] = "";
    EXPECT_EQ(saveAll(request(kSerial, withIcon)), 0) << "no firmware version known";
    EXPECT_TRUE(asked.empty());
}

TEST_F(SaveAllTest, NetworkProfilesOrderMarksAndTheExtensionApplicationsProfile) {
    // The network-folder save cannot be written here: its failure comes above 0x1000, nothing stored.
    EXPECT_EQ(saveAll(request(kSerial, {{"IsForNPUse", 1}})), 0x1000 + 19);
    EXPECT_TRUE(config.profileSaveAlls.empty());

    // Another Harrier's profile order is marked; the connected one's is not.
    connectScanner(51);
    ui.m_isDeviceReserve = true;
    // One more record of type 51 and one of type 16: the first can receive the order mark, and the
    // second shows that other types do not.
    config.devices["HR0002"][kDevDeviceType] = 51;
    config.devices["RV0001"][kDevDeviceType] = 16;
    EXPECT_EQ(saveAll(request("HR0002")), 0);
    EXPECT_TRUE(config.devices["HR0002"][kDevProfileOrderUpdate].toBool());
    EXPECT_EQ(saveAll(request()), 0);
    // count looks the key up without creating it, which operator[] would do.
    EXPECT_FALSE(config.devices[kSerial].count(kDevProfileOrderUpdate));
    // With profile sync, every Harrier but the connected one.
    config.devices["HR0002"].erase(kDevProfileOrderUpdate);
    // Now the request names only the connected scanner and HR0002 is marked all the same. The mark
    // left by the earlier save was erased first, so it cannot be mistaken for a new one.
    config.common[kComProfileSync] = 1;
    EXPECT_EQ(saveAll(request()), 0);
    EXPECT_TRUE(config.devices["HR0002"][kDevProfileOrderUpdate].toBool());
    EXPECT_FALSE(config.devices[kSerial].count(kDevProfileOrderUpdate));
    EXPECT_FALSE(config.devices["RV0001"].count(kDevProfileOrderUpdate));

    // A changed current profile lets go of the profile an extension application's release puts back.
    ui.m_strExtAppOldProfileID = "P0";
    // Request and record both say P1, so nothing changes and P0 is kept. This has to run before
    // the change to P2, which empties the field.
    EXPECT_EQ(saveAll(request()), 0);
    EXPECT_EQ(ui.m_strExtAppOldProfileID, "P0") << "the current profile stayed P1";
    QVariantMap change = request();
    // insert replaces the Devices entry that request() made, so P2 is the only current profile
    // named for this scanner.
    change.insert("Devices",
                  QVariantList{QVariantMap{{"DeviceSerialNo", kSerial}, {"Current Profile ID", "P2"}}});
    EXPECT_EQ(saveAll(change), 0);
    EXPECT_TRUE(ui.m_strExtAppOldProfileID.isEmpty());
}
