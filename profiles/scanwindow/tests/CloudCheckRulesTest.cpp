// The checks before cloud mode without a window: the order of the conditions, the status bits the
// network and account answers change, the registration with the account and the alert button.
#include "qv/profiles/scanwindow/CloudCheckRules.h"

#include <gtest/gtest.h>

using namespace qv::profiles;
using namespace qv::profiles::scanwindow;

// Most rows set the bit under test together with the one checked after it, so a row fails if two
// neighbouring checks change places. The terms come first, then the connection, the reservation,
// the firmware, Wi-Fi, proxy, the profile's cloud setting, the missing profile, the account and
// last the registration.
TEST(CloudCheckRules, TheFirstUnmetConditionIsTold) {
    // The first row uses every condition bit at once; the second takes Agreement out of it, which
    // makes the connection the first thing left to report even though the firmware bit is still
    // set.
    const qint64 all = Agreement | FirmUpdate | WiFiSetting | ProxySetting | ProfileSetting | NoProfile |
                       AccountSetting | ScannerEntry;
    // The two Robin rows differ only in the ready flag: false stops at the connection with 653,
    // true lets the same input through to the firmware check with 658. The reserved row also
    // carries FirmUpdate, yet expects the alert with state ok, so the reservation must be tested
    // before the firmware bit.
    struct Case {
        const char* what;
        qint64 bits;
        qint64 type, connection, shown, lastMode;
        bool ready, social, reserved;
        CloudCheckResult::Kind kind;
        QCCheckState state;
        qint64 number; // 0: none
    } cases[] = {
        {"everything missing: the terms first", all, 16, 1, 1, 0, true, false, false,
         CloudCheckResult::explain, QCCheckState::agree, 642},
        {"a Plover in state 6 is not connected whatever its readiness", all & ~Agreement, 50, 6, 1, 0, true,
         false, false, CloudCheckResult::explain, QCCheckState::connect, 653},
        {"a Robin in mode 1 ready to scan, area not cloud-ready", FirmUpdate, 32, 1, 2, 1, false, false,
         false, CloudCheckResult::explain, QCCheckState::connect, 653},
        {"the same Robin once cloud-ready goes on", FirmUpdate, 32, 1, 2, 1, true, false, false,
         CloudCheckResult::explain, QCCheckState::firmUpdate, 658},
        {"reserved by another computer", FirmUpdate, 16, 1, 1, 0, true, false, true,
         CloudCheckResult::reservedAlert, QCCheckState::ok, 0},
        {"Wi-Fi", WiFiSetting | ProxySetting, 16, 1, 1, 0, true, false, false, CloudCheckResult::explain,
         QCCheckState::wifi, 644},
        {"proxy", ProxySetting | ProfileSetting, 16, 1, 1, 0, true, false, false, CloudCheckResult::explain,
         QCCheckState::proxy, 646},
        {"the profile's cloud setting", ProfileSetting | NoProfile, 16, 1, 1, 0, true, false, false,
         CloudCheckResult::explain, QCCheckState::profile, 155},
        {"no cloud profile", NoProfile | AccountSetting, 16, 1, 1, 0, true, false, false,
         CloudCheckResult::explain, QCCheckState::noProfile, 659},
        {"the account", AccountSetting | ScannerEntry, 16, 1, 1, 0, true, false, false,
         CloudCheckResult::explain, QCCheckState::account, 649},
        {"the account, signed in socially", AccountSetting, 16, 1, 1, 0, true, true, false,
         CloudCheckResult::explain, QCCheckState::account, 665},
        {"not registered: the state stays ok", ScannerEntry, 16, 1, 1, 0, true, false, false,
         CloudCheckResult::explain, QCCheckState::ok, 655},
        {"not registered, social", ScannerEntry, 16, 1, 1, 0, true, true, false, CloudCheckResult::explain,
         QCCheckState::ok, 665},
        {"nothing missing", 0, 16, 1, 1, 0, true, false, false, CloudCheckResult::ready, QCCheckState::ok, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh input per row keeps a flag of one case from leaking into the next.
        CloudCheckInput in;
        in.status.currentStatus = c.bits;
        in.status.isReservedScanner = c.reserved;
        in.deviceType = c.type;
        in.connectionState = c.connection;
        in.shownState = c.shown;
        in.lastConnectMode = c.lastMode;
        in.isQCloudReady = c.ready;
        in.socialLogin = c.social;
        const CloudCheckResult r = checkCloudAvailability(in);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.checkState, c.state);
        // The message is optional. An absent one is read as 0, which is how the reserved row and
        // the row with nothing missing state that no text is expected.
        EXPECT_EQ(r.message ? r.message->number() : 0, c.number);
    }
}

// The same input is reused and the flags pile up, so each expectation also proves a priority: the
// status error wins over the other error already set, and the network error wins over both.
// Agreement stays set throughout, which would otherwise lead to the explanation for the terms.
TEST(CloudCheckRules, AnErrorFlagIsOneAlertBeforeAnyCondition) {
    CloudCheckInput in;
    in.status.currentStatus = Agreement;
    in.status.isOtherError = true;
    EXPECT_EQ(checkCloudAvailability(in).alertKey, "IDS_MSG_INNER");
    in.status.isStatusError = true;
    EXPECT_EQ(checkCloudAvailability(in).alertKey, "IDS_MSG_SCANNER_DISCONNECTION");
    in.status.isNetworkError = true;
    const CloudCheckResult r = checkCloudAvailability(in);
    EXPECT_EQ(r.kind, CloudCheckResult::errorAlert);
    EXPECT_EQ(r.alertKey, "IDS_MSG_CLOUD_COMMUNICATION_FAILED");
}

// One status number feeds two functions: netStatusStep says which status bits to set and clear,
// recheckStep says what a recheck does next. Keeping both in one row shows that they agree, for
// example that status 2 clears both network bits and goes on to the account.
TEST(CloudCheckRules, NetworkStatusAndAccountAnswers) {
    struct Case {
        qint64 net;
        // Set and clear are separate masks because an answer can do both: status 5 sets the proxy
        // bit and clears the Wi-Fi bit. An unknown number such as 9 leaves the bits alone.
        qint64 set, clear;
        bool reserved, account;
        RecheckStep::Kind recheck;
    } cases[] = {
        {0, WiFiSetting, 0, false, false, RecheckStep::wifiMessage},
        {6, WiFiSetting, 0, false, false, RecheckStep::wifiMessage},
        {2, 0, WiFiSetting | ProxySetting, false, true, RecheckStep::account},
        {3, 0, 0, false, false, RecheckStep::notConnected},
        {4, 0, 0, true, false, RecheckStep::reserved},
        {5, ProxySetting, WiFiSetting, false, false, RecheckStep::proxyMessage},
        {9, 0, 0, false, false, RecheckStep::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.net);
        const NetStatusStep s = netStatusStep(c.net);
        EXPECT_EQ(s.set, c.set);
        EXPECT_EQ(s.clear, c.clear);
        EXPECT_EQ(s.reserved, c.reserved);
        EXPECT_EQ(s.askAccount, c.account);
        EXPECT_EQ(recheckStep(c.net).kind, c.recheck);
    }
    // Answer 3 adds the account bit and keeps the Wi-Fi bit, which this answer says nothing about.
    EXPECT_EQ(applyAccountStatus(WiFiSetting, 3), WiFiSetting | AccountSetting);
    // Answer 0 replaces the account condition with the registration one. The result is compared as
    // a whole, so a bit of 0xC0 left over outside the two expected ones would fail.
    EXPECT_EQ(applyAccountStatus(WiFiSetting | AccountSetting | 0xC0, 0), WiFiSetting | ScannerEntry);
}

// The answer's device list is searched by serial number. A match ends in registered; a successful
// answer without the serial leads to registerNow, which also has to carry the codes for the
// scanner's type and firmware category.
TEST(CloudCheckRules, RegistrationWithTheAccount) {
    // The list holds R1 only, so the calls below choose between found and not found just by
    // passing R1 or R2.
    const QVariantMap listed{{"devices", QVariantList{QVariantMap{{"serial_no", "R1"}}}}};
    EXPECT_EQ(registrationStep(true, listed, "R1", 16, 0).kind, RegistrationStep::registered);
    const RegistrationStep robin = registrationStep(true, listed, "R2", 32, 1);
    EXPECT_EQ(robin.kind, RegistrationStep::registerNow);
    EXPECT_EQ(robin.scannerTypeCode, 1);
    EXPECT_EQ(robin.firmCategory, 1);
    EXPECT_EQ(registrationStep(true, listed, "R2", 50, 2).scannerTypeCode, 10);
    // Type 16 with a last argument of 2 gives category 0, while type 32 with 1 gives 1 above, so
    // the argument is not simply passed through.
    EXPECT_EQ(registrationStep(true, listed, "R2", 16, 2).firmCategory, 0);
    // An empty list answers 66564; other failures end the check.
    const RegistrationStep empty = registrationStep(false, {{"cloud_error_code", 66564}}, "R1", 16, 0);
    EXPECT_EQ(empty.kind, RegistrationStep::registerNow);
    EXPECT_EQ(empty.scannerTypeCode, 2);
    // A failure with some other code counts as a network error, one without a code as another
    // error.
    EXPECT_EQ(registrationStep(false, {{"cloud_error_code", 5}}, "R1", 16, 0).kind,
              RegistrationStep::networkError);
    EXPECT_EQ(registrationStep(false, {}, "R1", 16, 0).kind, RegistrationStep::otherError);
    // Success alone is not enough: the devices entry must really be a list, and a string there is
    // treated as an error instead of as an empty list.
    EXPECT_EQ(registrationStep(true, {{"devices", "x"}}, "R1", 16, 0).kind, RegistrationStep::otherError);
}

// The profile kind picks the rule. Cloud kinds 2 and 3 look at the status bits and the owner,
// folder kind 0 looks at the connection state, and network folder kind 4 looks at the model and
// its firmware.
TEST(CloudCheckRules, TheAlertButtonByProfileKind) {
    // The Harrier rows show that one minimum version cannot express the rule. In ascending order
    // 0G00 shows the button, 0H00 hides it, 0S00 shows it again and 0T00 hides it again.
    struct Case {
        const char* what;
        qint64 kind;
        bool mine;
        qint64 status, state, type;
        const char* firmware;
        bool shown, local;
    } cases[] = {
        {"a cloud profile with a missing condition", 3, true, Agreement, 1, 16, "", true, false},
        {"a cloud profile with none", 2, true, 0, 1, 16, "", false, false},
        {"another user's cloud profile", 3, false, Agreement, 1, 16, "", false, false},
        {"a folder profile, scanner not connected", 0, true, 0, 4, 17, "", true, true},
        {"a folder profile, scanner held elsewhere", 0, true, 0, 6, 17, "", true, true},
        {"a folder profile, scanner ready", 0, true, 0, 1, 17, "", false, true},
        {"a network folder on a Harrier at 0S00", 4, true, 0, 1, 51, "0S00", true, false},
        {"a network folder on a Harrier at 0T00", 4, true, 0, 1, 51, "0T00", false, false},
        {"a network folder on a Harrier at 0H00", 4, true, 0, 1, 51, "0H00", false, false},
        {"a network folder on a Harrier below 0G01", 4, true, 0, 1, 51, "0G00", true, false},
        {"a network folder elsewhere", 4, true, 0, 4, 19, "0A00", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AlertButton b = alertButtonFor(c.kind, c.mine, c.status, c.state, c.type, c.firmware);
        EXPECT_EQ(b.shown, c.shown);
        // The flag is compared only for a shown button, so the local column has no effect in rows
        // where shown is false.
        if (b.shown) EXPECT_EQ(b.isLocalProfile, c.local);
    }
}

// Kind and check state are separate results and need not move together. A missing proxy setting on
// type 18 still answers clickScan, but the state records the proxy.
TEST(CloudCheckRules, TheAlertButtonsMessage) {
    using K = SettingMessage::Kind;
    // The input is filled by position, so reordering the members of SettingMessageInput would
    // silently change the rows. A set bit means something is missing, which is why Synchronized
    // stands for the unsynchronised case; it counts on type 19 and is passed over on type 18. Type
    // 50 answers cloudCheck although the terms bit is set, so the model is decided before the
    // bits.
    struct Case {
        const char* what;
        SettingMessageInput in;
        K kind;
        QCCheckState state;
    } cases[] = {
        {"a folder profile, scanner not connected",
         {true, true, false, 0, "", 17, Agreement},
         K::notConnected,
         QCCheckState::ok},
        {"AI not usable with the file name",
         {false, true, false, 0, "", 17, 0},
         K::cannotUseAI,
         QCCheckState::ok},
        {"network folder, Tamarack button, old firmware",
         {false, false, true, 4, "0S10", 51, 0},
         K::npFirmware,
         QCCheckState::ok},
        {"network folder, ordinary button, old firmware",
         {false, false, false, 4, "0S10", 51, 0},
         K::clickScan,
         QCCheckState::ok},
        {"a mode-switch model", {false, false, false, 3, "", 50, Agreement}, K::cloudCheck, QCCheckState::ok},
        {"terms first",
         {false, false, false, 3, "", 17, Agreement | WiFiSetting},
         K::agreement,
         QCCheckState::agree},
        {"cloud setting missing",
         {false, false, false, 3, "", 17, ProfileSetting},
         K::profileSetting,
         QCCheckState::profile},
        {"unsynchronised on a Condor",
         {false, false, false, 3, "", 19, Synchronized},
         K::unsynchronized,
         QCCheckState::synchro},
        {"unsynchronised elsewhere",
         {false, false, false, 3, "", 18, Synchronized},
         K::clickScan,
         QCCheckState::ok},
        {"Wi-Fi on a Falcon", {false, false, false, 3, "", 17, WiFiSetting}, K::recheck, QCCheckState::wifi},
        {"proxy elsewhere",
         {false, false, false, 3, "", 18, ProxySetting},
         K::clickScan,
         QCCheckState::proxy},
        {"account", {false, false, false, 3, "", 18, AccountSetting}, K::recheck, QCCheckState::account},
        {"nothing missing", {false, false, false, 3, "", 17, 0}, K::clickScan, QCCheckState::ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SettingMessage m = settingMessageFor(c.in);
        EXPECT_EQ(m.kind, c.kind);
        EXPECT_EQ(m.checkState, c.state);
    }
}
