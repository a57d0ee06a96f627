// The profile windows' save, copy, delete, import and scan actions: what each sends the daemon, what
// it resolves with, the one-at-a-time rule, and the tree updates over real records.
#include "qv/profiles/store/ProfileActionCreator.h"
#include "qv/profiles/store/ProfileCommonReducer.h"
#include "qv/profiles/store/WindowStates.h"

#include "qv/profiles/ProfileMethods.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qv::profiles;
using DisplayPtr = ProfileCommonActionCreator::DisplayPtr;

namespace {

QVProfile profile(const QString& id, const QString& user = "me", qint64 destination = 0) {
    QVProfile p;
    p.ProfileID = id;
    p.SettingName = id;
    p.UserID = user;
    p.Destination = destination;
    return p;
}

QList<QVProfile> numbered(int n) {
    QList<QVProfile> list;
    for (int i = 0; i < n; ++i)
        list << profile(QString("p%1").arg(i));
    return list;
}

QVDevice scanner(const QString& serial, qint64 type, const QList<QVProfile>& listed,
                 const QString& current = {}) {
    QVDevice d;
    d.DeviceSerialNo = serial;
    d.DeviceType = type;
    d.CurrentProfileID = current;
    for (const QVProfile& p : listed) {
        QVProfileSimple e;
        e.ID = p.ProfileID;
        e.LCDDisplay = 0;
        d.Profiles << e;
    }
    return d;
}

QStringList ids(const QList<QVProfile>& list) {
    QStringList out;
    for (const QVProfile& p : list)
        out << p.ProfileID;
    return out;
}

QStringList entryIds(const QVDevice& d) {
    QStringList out;
    for (const QVProfileSimple& e : d.Profiles)
        out << e.ID;
    return out;
}

StateDict treeOf(const QList<QVProfile>& all, const QVDevice& selected, const QList<QVDevice>& others = {},
                 const QVComSetting& common = {}) {
    return {
        {"ProfileCommon", QVariantMap{{"Profiles", QVariant::fromValue(all)},
                                      {"SelectDevice", QVariant::fromValue(selected)},
                                      {"Devices", QVariant::fromValue(QList<QVDevice>{selected} + others)},
                                      {"Common", QVariant::fromValue(common)}}}};
}

DisplayPtr shown(const QVProfile& p, qint64 deviceType = 16) {
    return NSProfileMethods::shared().profileST2DisplayObject(deviceType, p, false, false);
}

// A daemon that records the requests and answers when told.
struct ScriptedDaemon : ProfileRequests {
    struct Save {
        QList<QVProfile> profiles;
        QList<QVDevice> devices;
        std::optional<QString> profileID;
        qint64 isForNPUse;
        Code done;
        Failed failed;
    };
    std::vector<Save> saves;
    std::vector<std::pair<QString, QString>> profileChanges;
    std::vector<QVProfile> scans;
    qint64 scanAnswer = 0;
    void saveAll(const QList<QVProfile>& profiles, const QList<QVDevice>& devices,
                 const std::optional<QString>& profileID, qint64 isForNPUse, Code done,
                 Failed failed) override {
        saves.push_back({profiles, devices, profileID, isForNPUse, done, failed});
    }
    void profileAndAppSave(const QList<QVProfile>& profiles, const QList<QVDevice>& devices,
                           const QList<QVCustomApplication>&, qint64, Code done, Failed failed) override {
        saves.push_back({profiles, devices, std::nullopt, -1, done, failed});
    }
    void deviceProfileChange(const QString& serialNo, const QString& profileID,
                             const std::optional<QVProfile>&, Code done, Failed) override {
        profileChanges.emplace_back(serialNo, profileID);
        done(7);
    }
    void profileScan(const QVProfile& p, qint64, Code done, Failed) override {
        scans.push_back(p);
        done(scanAnswer);
    }
};

struct Outcome {
    QStringList reports;
    QVariant pending, fulfilled, rejected;
};

class ActionCreatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProfileActionContext& c = ProfileActionContext::shared();
        c.state = [this] { return state; };
        c.requests = daemon;
        c.reserveSettingsFolder = [this](const QList<QVProfile>&, const QString&) {
            return QString("%1").arg(++reserved, 5, 10, QChar('0'));
        };
        c.newProfileID = {};
        c.cloud = {};
    }
    void TearDown() override {
        for (auto& s : daemon->saves)
            if (s.done) s.done(0);
        ProfileActionContext::shared() = {};
        EXPECT_TRUE(ProfileCommonActionCreator::saveGateIdle());
    }
    std::shared_ptr<Outcome> run(const qv::redux::ActionPtr& action) {
        auto out = std::make_shared<Outcome>();
        const auto* promise = dynamic_cast<const qv::redux::PromiseAction*>(action.get());
        EXPECT_TRUE(promise);
        promise->promise()(
            [out](const QVariant& v) {
                out->reports << "pending";
                out->pending = v;
            },
            [out](const QVariant& v) {
                out->reports << "fulfilled";
                out->fulfilled = v;
            },
            [out](const QVariant& v) {
                out->reports << "rejected";
                out->rejected = v;
            });
        return out;
    }
    // Answers the oldest unanswered save.
    void answer(qint64 code) {
        for (auto& s : daemon->saves)
            if (s.done) {
                auto done = std::exchange(s.done, {});
                done(code);
                return;
            }
        ADD_FAILURE() << "no save to answer";
    }

    StateTree state;
    std::shared_ptr<ScriptedDaemon> daemon = std::make_shared<ScriptedDaemon>();
    int reserved = 0;
};

} // namespace

TEST_F(ActionCreatorTest, AnEditIsSavedWithTheChangedListsAndResolvedWithTheDaemonsCode) {
    const QList<QVProfile> main{profile("a"), profile("b")};
    state = treeOf(main + QList<QVProfile>{profile("other")}, scanner("S1", 16, main));
    QVProfile edited = profile("b");
    edited.SettingName = "renamed";
    const DisplayPtr obj = shown(edited);
    auto out = run(ProfileCommonActionCreator::applyEditProfileAction(
        obj, main, main + QList<QVProfile>{profile("other")}, 1));
    ASSERT_EQ(daemon->saves.size(), 1u);
    const auto& sent = daemon->saves[0];
    EXPECT_EQ(sent.profileID, QString("b"));
    EXPECT_EQ(sent.isForNPUse, 1);
    EXPECT_EQ(ids(sent.profiles), QStringList({"a", "b", "other"}));
    EXPECT_EQ(sent.profiles[1].SettingName, "renamed");
    ASSERT_EQ(sent.devices.size(), 1);
    EXPECT_EQ(entryIds(sent.devices[0]), QStringList({"a", "b"}));
    EXPECT_EQ(sent.devices[0].Profiles[0].LCDDisplay, 1) << "every entry of the new list is shown";
    EXPECT_EQ(out->reports, QStringList{"pending"});
    answer(16);
    ASSERT_EQ(out->reports, QStringList({"pending", "fulfilled"}));
    const QVariantList result = out->fulfilled.toList();
    ASSERT_EQ(result.size(), 3);
    EXPECT_EQ(result[0].toLongLong(), 16);
    EXPECT_EQ(profilesFrom(result[1].toMap().value("Profiles"))->at(1).SettingName, "renamed");
    EXPECT_NE(result[2].value<DisplayPtr>(), obj) << "the action's own copy";
}

TEST_F(ActionCreatorTest, EveryFailureEndsTheWait) {
    const QList<QVProfile> main{profile("a")};
    // No state: rejected with the configuration's save error, nothing sent.
    auto out = run(ProfileCommonActionCreator::applyEditProfileAction(shown(profile("a")), main, main, 0));
    EXPECT_EQ(out->reports, QStringList{"rejected"});
    EXPECT_EQ(out->rejected.toLongLong(), 3);
    // A slice without its lists.
    state = StateDict{
        {"ProfileCommon", QVariantMap{{"SelectDevice", QVariant::fromValue(scanner("S1", 16, main))}}}};
    out = run(ProfileCommonActionCreator::deleteProfileAction("a", main, main));
    EXPECT_EQ(out->reports, QStringList({"pending", "rejected"}));
    EXPECT_TRUE(daemon->saves.empty());
    // A message that cannot be sent.
    state = treeOf(main, scanner("S1", 16, main));
    out = run(ProfileCommonActionCreator::deleteProfileAction("a", main, main));
    ASSERT_EQ(daemon->saves.size(), 1u);
    std::exchange(daemon->saves[0].done, {});
    daemon->saves[0].failed(qint64(1003));
    EXPECT_EQ(out->reports, QStringList({"pending", "rejected"}));
    EXPECT_EQ(out->rejected.toLongLong(), 1003);
    // A cloud save that cannot be sent names its window.
    out = run(ProfileCommonActionCreator::saveProfileForServiceChange(shown(profile("a")), main, main,
                                                                      QVProfileWndID::Detail));
    ASSERT_EQ(daemon->saves.size(), 2u);
    std::exchange(daemon->saves[1].done, {});
    daemon->saves[1].failed(qint64(1003));
    ASSERT_EQ(out->rejected.toList().size(), 2);
    EXPECT_EQ(out->rejected.toList()[1].value<QVProfileWndID>(), QVProfileWndID::Detail);
}

TEST_F(ActionCreatorTest, ProfileChangesGoOneAtATimeFromTheStateBefore) {
    const QList<QVProfile> main{profile("a"), profile("b"), profile("c")};
    state = treeOf(main, scanner("S1", 16, main));
    auto first = run(ProfileCommonActionCreator::deleteProfileAction("a", main, main));
    auto second = run(ProfileCommonActionCreator::deleteProfileAction("b", main, main));
    ASSERT_EQ(daemon->saves.size(), 1u) << "the second waits for the first";
    EXPECT_EQ(second->reports, QStringList{});
    answer(0);
    ASSERT_EQ(daemon->saves.size(), 2u);
    EXPECT_EQ(ids(daemon->saves[1].profiles), QStringList({"c"}))
        << "the second starts from the first's save";
    answer(0);
    EXPECT_EQ(second->reports, QStringList({"pending", "fulfilled"}));
    // A refused save is not the next one's start.
    run(ProfileCommonActionCreator::deleteProfileAction("a", main, main));
    run(ProfileCommonActionCreator::deleteProfileAction("b", main, main));
    answer(40);
    ASSERT_EQ(daemon->saves.size(), 4u);
    EXPECT_EQ(ids(daemon->saves[3].profiles), QStringList({"a", "c"}));
    answer(0);

    // The edit window's Save merges its lists itself and still waits its turn; the one after it
    // starts from what it saved.
    run(ProfileCommonActionCreator::deleteProfileAction("a", main, main));
    QStringList saved;
    const QList<QVProfile> edited{profile("a"), profile("b")};
    ProfileCommonActionCreator::saveEditedLists(
        treeOf(edited, scanner("S1", 16, edited)).value("ProfileCommon").toMap(), QString("b"), 1,
        [&](qint64 code) { saved << QString::number(code); }, [&](const QVariant&) { saved << "failed"; });
    run(ProfileCommonActionCreator::deleteProfileAction("a", main, main));
    ASSERT_EQ(daemon->saves.size(), 5u) << "the Save waits for the delete";
    answer(0);
    ASSERT_EQ(daemon->saves.size(), 6u);
    EXPECT_EQ(ids(daemon->saves[5].profiles), QStringList({"a", "b"}));
    EXPECT_EQ(daemon->saves[5].profileID, QString("b"));
    EXPECT_EQ(daemon->saves[5].isForNPUse, 1);
    answer(0);
    EXPECT_EQ(saved, QStringList{"0"});
    ASSERT_EQ(daemon->saves.size(), 7u);
    EXPECT_EQ(ids(daemon->saves[6].profiles), QStringList({"b"})) << "the delete after the Save";
    answer(0);
    // A slice without lists fails at once and lets the next one go.
    ProfileCommonActionCreator::saveEditedLists(
        {}, std::nullopt, 0, [&](qint64) { saved << "done"; },
        [&](const QVariant& e) { saved << e.toString(); });
    EXPECT_EQ(saved.last(), QString::number(qint64(QVManagerErrorCode::configSaveErr)));
}

TEST_F(ActionCreatorTest, ACopyGetsANewIdAFreshFolderAndNoCredentials) {
    QVProfile network = profile("n", "me", 4);
    network.AppSettingsFolder = "00001";
    network.SNetworkFolderInfo.User = "alice";
    network.SNetworkFolderInfo.Password = "secret";
    network.SNetworkFolderInfo.Domain = "WORK";
    QVProfile service = profile("s", "me", 2);
    const QList<QVProfile> main{network, service};
    QVComSetting common;
    common.UserID = "me";
    state = treeOf(main, scanner("S1", 16, main), {}, common);

    auto out =
        run(ProfileCommonActionCreator::copyProfileAction(shown(network), main, main, "Copy", "CLOUD-ID", 5));
    ASSERT_EQ(daemon->saves.size(), 1u);
    const QVProfile added = daemon->saves[0].profiles.last();
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(added.ProfileID).hasMatch())
        << added.ProfileID.toStdString();
    EXPECT_EQ(added.SettingName, "Copy");
    EXPECT_EQ(added.AppSettingsFolder, "00001") << "a newly reserved folder";
    EXPECT_TRUE(added.SNetworkFolderInfo.User.isEmpty());
    EXPECT_TRUE(added.SNetworkFolderInfo.Password.isEmpty());
    EXPECT_TRUE(added.SNetworkFolderInfo.Domain.isEmpty());
    EXPECT_EQ(entryIds(daemon->saves[0].devices[0]).last(), added.ProfileID);
    answer(0);
    const QVariantList pair = out->fulfilled.toList()[2].toList();
    EXPECT_EQ(pair[0].value<DisplayPtr>()->ProfileID->strValue, added.ProfileID);
    EXPECT_EQ(pair[1].value<DisplayPtr>()->ProfileID->strValue, QString("n")) << "the source keeps its id";

    run(ProfileCommonActionCreator::copyProfileAction(shown(service), main, main, "Copy 2", "CLOUD-ID", 5));
    ASSERT_EQ(daemon->saves.size(), 2u);
    EXPECT_EQ(daemon->saves[1].profiles.last().ProfileID, "CLOUD-ID");
    EXPECT_EQ(daemon->saves[1].profiles.last().AppSettingsFolder, "00002")
        << "two copies never share a folder";
    answer(0);
}

TEST_F(ActionCreatorTest, ACopyTheCloudRefusesLeavesTheStateAsItWas) {
    struct Refusing : ProfileCloudUtility {
        bool setCloudProfileInfoToSave(QVProfile&, const QVDevice&) const override { return false; }
    };
    const QList<QVProfile> main{profile("a")};
    const StateDict tree = treeOf(main, scanner("S1", 16, main));
    ProfileActionContext c = ProfileActionContext::shared();
    c.cloud = std::make_shared<Refusing>();
    DisplayPtr obj = shown(profile("a"));
    obj->Destination->value = 2; // the copy goes to a service: local to cloud
    std::optional<QVProfile> added;
    const QVariantMap slice = ProfileCommonActionCreator::updateCommonStateForCopyProfile(
        tree, tree.value("ProfileCommon").toMap(), *obj, main, main, "Copy", "CID", 1, c, &added);
    EXPECT_EQ(slice, tree.value("ProfileCommon").toMap());
    EXPECT_FALSE(added);
}

TEST_F(ActionCreatorTest, ACopyIsSortedOnSingleModeAndHarrierScanners) {
    const QList<QVProfile> main{profile("b", "other", 2), profile("a")};
    for (const auto& [type, mode, sorted] : std::vector<std::tuple<qint64, qint64, bool>>{
             {16, 0, false}, {16, 2, true}, {16, 3, true}, {51, 0, true}}) {
        SCOPED_TRACE(QString("type %1 mode %2").arg(type).arg(mode).toStdString());
        QVDevice d = scanner("S1", type, main);
        d.DeviceMode = mode;
        QVComSetting common;
        common.UserID = "me";
        const StateDict tree = treeOf(main, d, {}, common);
        DisplayPtr obj = shown(profile("a"), type);
        const QVariantMap slice = ProfileCommonActionCreator::updateCommonStateForCopyProfile(
            tree, tree.value("ProfileCommon").toMap(), *obj, main, main, "Copy", "CID", 1,
            ProfileActionContext::shared());
        const QStringList listed = entryIds(*deviceFrom(slice.value("SelectDevice")));
        ASSERT_EQ(listed.size(), 3);
        const QString copy = *obj->ProfileID->strValue;
        // The user's own profiles first, then the others.
        EXPECT_EQ(listed, sorted ? QStringList({"a", copy, "b"}) : QStringList({"b", "a", copy}));
        EXPECT_EQ(ids(*profilesFrom(slice.value("Profiles"))).mid(0, 2), QStringList({"b", "a"}))
            << "the all list keeps the copy at its end";
    }
}

TEST_F(ActionCreatorTest, TheDeletedProfileLeavesTheListsAndTheCurrentProfileMoves) {
    struct Case {
        const char* what;
        int size;
        int deleted;
        int current; // -1: another profile is current
        QString expectedCurrent;
    } cases[] = {
        {"the only profile", 1, 0, 0, "p0"},       {"the last of two", 2, 1, 1, "p0"},
        {"the first of two", 2, 0, 0, "p1"},       {"one of thirty in the middle", 30, 12, 12, "p13"},
        {"the last of thirty", 30, 29, 29, "p28"}, {"not the current one", 30, 3, 7, "p7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<QVProfile> main = numbered(c.size);
        const QString id = main[c.deleted].ProfileID;
        const StateDict tree = treeOf(main, scanner("S1", 16, main, main[c.current].ProfileID));
        const QVariantMap slice = ProfileCommonActionCreator::updateCommonStateForDeleteProfile(
            tree, tree.value("ProfileCommon").toMap(), id, main);
        const QVDevice d = *deviceFrom(slice.value("SelectDevice"));
        EXPECT_EQ(d.CurrentProfileID, c.expectedCurrent);
        EXPECT_EQ(d.Profiles.size(), c.size - 1);
        EXPECT_FALSE(entryIds(d).contains(id));
        EXPECT_FALSE(ids(*profilesFrom(slice.value("Profiles"))).contains(id));
    }
    // A profile another scanner lists stays among all profiles; with profile sharing on a Harrier
    // the other Harriers and Merlins take its list without the deleted entry.
    const QList<QVProfile> main = numbered(3);
    QVComSetting sharing;
    sharing.ProfileSync = 1;
    const QVDevice other = scanner("S2", 51, {main[1], main[1]});
    const QVDevice raven = scanner("S3", 16, {main[1]});
    StateDict tree = treeOf(main, scanner("S1", 51, main), {other, raven}, sharing);
    QVariantMap slice = ProfileCommonActionCreator::updateCommonStateForDeleteProfile(
        tree, tree.value("ProfileCommon").toMap(), "p1", main);
    EXPECT_TRUE(ids(*profilesFrom(slice.value("Profiles"))).contains("p1"))
        << "still used by another scanner";
    const QList<QVDevice> devices = *devicesFrom(slice.value("Devices"));
    ASSERT_EQ(devices.size(), 3);
    EXPECT_EQ(entryIds(devices[1]), QStringList({"p0", "p2"}))
        << "the other Harrier shares the list and loses the deleted entry";
    EXPECT_EQ(entryIds(devices[2]), QStringList{"p1"}) << "the Raven keeps its list";
    // An id among all profiles but not in the window's list changes nothing.
    slice = ProfileCommonActionCreator::updateCommonStateForDeleteProfile(
        tree, tree.value("ProfileCommon").toMap(), "p2", main.mid(0, 2));
    EXPECT_EQ(slice, tree.value("ProfileCommon").toMap());
}

TEST_F(ActionCreatorTest, TheMerlinKeepsContinuousScanningWhenSharing) {
    struct Case {
        qint64 sync, type, stored, shownValue, expected;
    } cases[] = {
        {1, 52, 2, 0, 2}, {0, 52, 2, 0, 0}, {1, 51, 2, 0, 0}, {1, 52, 1, 0, 0}, {1, 52, 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QString("%1 %2 %3 %4").arg(c.sync).arg(c.type).arg(c.stored).arg(c.shownValue).toStdString());
        QVProfile p = profile("a");
        p.ContinueScan = c.stored;
        QVComSetting common;
        common.ProfileSync = c.sync;
        const StateDict tree = treeOf({p}, scanner("S1", c.type, {p}), {}, common);
        DisplayPtr obj = shown(p, c.type);
        obj->ContinueScan->value = c.shownValue;
        const QVariantMap slice = ProfileCommonActionCreator::updateCommonStateForSaveEdit(
            tree, tree.value("ProfileCommon").toMap(), *obj, {p}, {p}, ProfileCloudUtility());
        EXPECT_EQ(obj->ContinueScan->value, c.expected);
        EXPECT_EQ(profilesFrom(slice.value("Profiles"))->at(0).ContinueScan, c.expected);
    }
}

TEST_F(ActionCreatorTest, TheScannerChoiceIsFulfilledFirstAndTheDaemonToldAfter) {
    const QList<QVProfile> main{profile("a"), profile("b")};
    state = treeOf(main, scanner("S1", 16, main, "a"));
    auto out = run(ProfileCommonActionCreator::saveScanDeviceAction(QString("b"), std::nullopt));
    EXPECT_EQ(out->reports, QStringList{"fulfilled"});
    const QVariantList r = out->fulfilled.toList();
    EXPECT_EQ(r[0].toLongLong(), 0);
    EXPECT_EQ(deviceFrom(r[1].toMap().value("SelectDevice"))->CurrentProfileID, "b");
    EXPECT_EQ(devicesFrom(r[1].toMap().value("Devices"))->first().CurrentProfileID, "b");
    EXPECT_TRUE(r[2].toBool());
    ASSERT_EQ(daemon->profileChanges.size(), 1u);
    EXPECT_EQ(daemon->profileChanges[0], std::make_pair(QString("S1"), QString("b")));
    // A profile the scanner does not list sends nothing.
    out = run(ProfileCommonActionCreator::saveScanDeviceAction(QString("zz"), std::nullopt));
    EXPECT_TRUE(out->reports.isEmpty());
    EXPECT_EQ(daemon->profileChanges.size(), 1u);
}

TEST_F(ActionCreatorTest, AScanSendsTheScanWindowsSettingsInItsProfile) {
    const QList<QVProfile> main{profile("a"), profile("b")};
    state = treeOf(main, scanner("S1", 16, main));
    // No scan window: rejected, so that the window hears of it.
    auto out = run(ProfileCommonActionCreator::doScanAction(1));
    EXPECT_EQ(out->reports, QStringList{"rejected"});
    EXPECT_EQ(out->rejected.toLongLong(), 6);
    ScanViewState scan;
    QVProfile b = profile("b");
    b.DocType = 3;
    scan.displayObject = shown(b);
    state->insert("ScanView", QVariant::fromValue(scan));
    daemon->scanAnswer = 6;
    out = run(ProfileCommonActionCreator::doScanAction(1));
    ASSERT_EQ(daemon->scans.size(), 1u);
    EXPECT_EQ(daemon->scans[0].ProfileID, "b");
    EXPECT_EQ(daemon->scans[0].DocType, 3);
    EXPECT_EQ(out->fulfilled.toList()[0].toLongLong(), 6);
    EXPECT_EQ(out->fulfilled.toList()[1].value<QVProfile>().ProfileID, "b");
}

TEST_F(ActionCreatorTest, NewCommonSettingsRefreshTheUsersProfiles) {
    struct Account : ProfileCloudUtility {
        std::optional<QString> accountID() const override { return QString("acct"); }
        std::optional<std::pair<QString, qint64>> accountUser() const override {
            return std::pair{QString("Cloud Ann"), 9};
        }
    };
    QVComSetting stored;
    stored.UserID = "me";
    stored.UserName = "Ann";
    stored.UserColor = 1;
    stored.AutoStart = 1;
    QVComSetting fresh = stored;
    fresh.UserName = "Anne";
    fresh.UserColor = 3;
    fresh.AccountColor = 5;
    fresh.AutoStart = 0;
    struct Case {
        const char* what;
        qint64 destination, mode, type;
        QString user;
        QString name;
        qint64 colour;
    } cases[] = {
        {"a folder profile of the user", 0, 0, 16, "me", "Anne", 3},
        {"a network-folder profile, whatever the mode", 4, 2, 16, "me", "Anne", 3},
        {"a service profile in single mode", 2, 2, 16, "acct", "Anne", 3},
        {"a service profile in single mode on a Harrier", 2, 3, 51, "acct", "Anne", 5},
        {"a service profile otherwise takes the account's", 2, 0, 16, "acct", "Cloud Ann", 9},
        {"a service profile of another account", 2, 0, 16, "other", "Ann", 1},
        {"another user's profile", 0, 0, 16, "other", "Ann", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVProfile p = profile("p", c.user, c.destination);
        p.UserName = "Ann";
        p.UserColor = 1;
        QVDevice d = scanner("S1", c.type, {p});
        d.DeviceMode = c.mode;
        StateDict tree = treeOf({p}, d, {}, stored);
        ScanViewState scan;
        scan.profiles = {p};
        tree.insert("ScanView", QVariant::fromValue(scan));
        tree = ProfileCommonActionCreator::updateCommonStateForComSetting(tree, fresh, Account());
        const QVariantMap slice = tree.value("ProfileCommon").toMap();
        const QVProfile after = profilesFrom(slice.value("Profiles"))->at(0);
        EXPECT_EQ(after.UserName, c.name);
        EXPECT_EQ(after.UserColor, c.colour);
        EXPECT_EQ(tree.value("ScanView").value<ScanViewState>().profiles[0].UserName, c.name);
        const QVComSetting merged = *comSettingFrom(slice.value("Common"));
        EXPECT_EQ(merged.UserName, "Anne");
        EXPECT_EQ(merged.AutoStart, 1) << "a setting the preferences do not edit stays";
    }
    // Only a setting the windows do not show changed: the scan window is left alone.
    QVProfile p = profile("p");
    p.UserName = "Ann";
    StateDict tree = treeOf({p}, scanner("S1", 16, {p}), {}, stored);
    ScanViewState scan;
    scan.profiles = {p};
    tree.insert("ScanView", QVariant::fromValue(scan));
    QVComSetting onlyAutoStart = stored;
    onlyAutoStart.AutoStart = 0;
    onlyAutoStart.UserName = "Ann";
    tree = ProfileCommonActionCreator::updateCommonStateForComSetting(tree, onlyAutoStart);
    EXPECT_EQ(tree.value("ScanView").value<ScanViewState>().profiles[0].UserName, "Ann");
}

TEST_F(ActionCreatorTest, AForgottenSelectedScannerLeavesTheScanWindowDisconnected) {
    const QList<QVProfile> all{profile("a"), profile("b")};
    const QVDevice s1 = scanner("S1", 16, all, "b");
    const QVDevice s2 = scanner("S2", 16, {all[0]}, "a");
    StateDict tree = treeOf(all, s1, {s2});
    ScanViewState scan;
    scan.devices = {s1, s2};
    scan.selectDeviceID = "S1";
    scan.deviceState = 1;
    scan.displayObject = shown(all[1]);
    const DisplayPtr before = scan.displayObject;
    tree.insert("ScanView", QVariant::fromValue(scan));
    QVSelectDevice selection;
    selection.DeviceSerialNo = "S1";
    selection.State = 1;
    StateDict after = ProfileCommonActionCreator::updateStateForDeviceSetting(tree, {s2}, selection, all);
    ScanViewState s = after.value("ScanView").value<ScanViewState>();
    EXPECT_TRUE(s.profiles.isEmpty());
    EXPECT_TRUE(s.selectDeviceID.isEmpty());
    EXPECT_EQ(s.deviceState, 4);
    EXPECT_EQ(s.displayObject, before);
    const QVariantMap slice = after.value("ProfileCommon").toMap();
    EXPECT_EQ(slice.value("DeviceStatus").toLongLong(), 4);
    EXPECT_EQ(deviceFrom(slice.value("SelectDevice"))->DeviceSerialNo, "S1") << "the stale entry stays";
    // A listed selection shows its profiles and current profile.
    selection.DeviceSerialNo = "S2";
    after = ProfileCommonActionCreator::updateStateForDeviceSetting(tree, {s2}, selection, all);
    s = after.value("ScanView").value<ScanViewState>();
    EXPECT_EQ(ids(s.profiles), QStringList{"a"});
    EXPECT_EQ(s.selectDeviceID, "S2");
    EXPECT_EQ(s.deviceState, 1);
    EXPECT_EQ(s.displayObject->ProfileID->strValue, QString("a"));
}

TEST_F(ActionCreatorTest, AScannerChangeToACloudScannerMergesItsCloudProfiles) {
    struct Changing : ScriptedDaemon {
        QVariantMap reply;
        void profileDeviceChange(const QString&, std::function<void(const QVariantMap&)> done,
                                 Failed) override {
            done(reply);
        }
    };
    auto changing = std::make_shared<Changing>();
    ProfileActionContext& c = ProfileActionContext::shared();
    c.requests = changing;
    std::vector<qv::redux::ActionPtr> dispatched;
    c.dispatch = [&](const qv::redux::ActionPtr& a) { dispatched.push_back(a); };
    bool useQcloud = true;
    c.useQcloud = [&] { return useQcloud; };
    struct Case {
        const char* what;
        qint64 type;
        bool cloud;
        bool merges;
    } cases[] = {
        {"a Raven with the cloud in use", 16, true, true},
        {"a Harrier with the cloud in use", 51, true, true},
        {"a Merlin", 52, true, false},
        {"a Raven without the cloud", 16, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        dispatched.clear();
        useQcloud = k.cloud;
        changing->reply = {{"ErrorCode", qint64(0)},
                           {"DeviceSerialNo", "S2"},
                           {"Devices", QVariant::fromValue(QList<QVDevice>{scanner("S2", k.type, {})})}};
        auto out = run(ProfileCommonActionCreator::changeDeviceAction("S2"));
        EXPECT_EQ(out->reports, QStringList({"pending", "fulfilled"}));
        EXPECT_EQ(out->fulfilled.toMap(), changing->reply) << "the reply as it came";
        ASSERT_EQ(dispatched.size(), k.merges ? 1u : 0u);
        if (k.merges) EXPECT_EQ(dispatched[0]->type(), ProfileActionType::MergeCloudProfile);
    }
}
