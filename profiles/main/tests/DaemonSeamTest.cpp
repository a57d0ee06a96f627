// The real scan daemon and the real task controller of the profile windows on a private bus: what
// the windows open and save back without edits leaves the daemon's setting file as it was, keys
// only the daemon reads included. This program runs as the home application (its file name is the
// home application's, which is how the daemon tells that the home application runs).

#include "PlistutilRead.h"
#include "QVMonitorConfigController.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/store/ProfileActionCreator.h"
#include "qv/profiles/store/ProfileCommonReducer.h"
#include "qv/profiles/store/ProfileStoreClient.h"
#include "qv/profiles/store/WindowStates.h"

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/ChildProcess.h"
#include "qv/testing/TestEnv.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <optional>

#include <unistd.h>

using namespace qv::profiles;
using qv::testing::waitUntil;

namespace {

constexpr char kRaven[] = "SEAM0001";
constexpr char kStandIn[] = "NODEV000051";

QString settingPath() {
    return qv::config::QVMonitorConfigController::getQVDazuSettingFilePath();
}

// Waits for the daemon: generous, since a loaded machine (the whole test suite in parallel) can hold
// a starting daemon's main thread for many seconds.
constexpr int kDaemonWaitMs = 60000;

// The daemon program, started with this process's environment; killed when it goes.
class Daemon {
public:
    bool start() {
        if (!process.start(QStringLiteral(QVH_RESIDENT_PATH), {})) return false;
        return waitUntil(
            [&] { return QVXPCService::registeredProcessID("QVXPC_PROCESS_DEVICE") == process.pid(); },
            kDaemonWaitMs);
    }
    bool stop() {
        process.terminate(10000);
        return !process.running();
    }
    ~Daemon() { process.kill(); }
    qv::testing::ChildProcess process;
};

// What a handler was called with, from the bus's threads.
template <class T> struct Outcome {
    std::mutex mutex;
    std::optional<T> value;
    std::optional<int> error;
    bool ended() {
        std::lock_guard lock(mutex);
        return value || error;
    }
};

enum class Kind { Boolean, Integer, Real, Text, Date, Data, Array, Dictionary, Other };
Kind kindOf(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) return Kind::Boolean;
    if (qv::plist::variantIsInteger(v)) return Kind::Integer;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Real;
    case QMetaType::QString:
        return Kind::Text;
    case QMetaType::QDateTime:
        return Kind::Date;
    case QMetaType::QByteArray:
        return Kind::Data;
    case QMetaType::QVariantList:
        return Kind::Array;
    case QMetaType::QVariantMap:
        return Kind::Dictionary;
    default:
        return Kind::Other;
    }
}

// The places where two property-list values differ: dictionaries with the same keys in any order,
// values of the same kind (integers of any width) and value.
void differences(const QVariant& a, const QVariant& b, const QString& at, QStringList& out) {
    const Kind kind = kindOf(a);
    if (kind != kindOf(b)) {
        out << at + ": " + QString::fromUtf8(a.typeName()) + " against " + QString::fromUtf8(b.typeName());
    } else if (kind == Kind::Dictionary) {
        const QVariantMap x = a.toMap(), y = b.toMap();
        for (auto it = x.cbegin(); it != x.cend(); ++it)
            if (!y.contains(it.key()))
                out << at + "/" + it.key() + ": gone";
            else
                differences(it.value(), y.value(it.key()), at + "/" + it.key(), out);
        for (auto it = y.cbegin(); it != y.cend(); ++it)
            if (!x.contains(it.key())) out << at + "/" + it.key() + ": added";
    } else if (kind == Kind::Array) {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size())
            out << at + QString(": %1 entries against %2").arg(x.size()).arg(y.size());
        else
            for (qsizetype i = 0; i < x.size(); ++i)
                differences(x[i], y[i], at + QString("[%1]").arg(i), out);
    } else {
        const bool same = kind == Kind::Integer ? a.toLongLong() == b.toLongLong()
                          : kind == Kind::Real  ? a.toDouble() == b.toDouble()
                                                : a == b;
        if (!same) out << at + ": " + a.toString() + " against " + b.toString();
    }
}

QStringList differences(const QVariantMap& a, const QVariantMap& b) {
    QStringList out;
    differences(a, b, QString(), out);
    return out;
}

// Whether a value carries no setting, so that it reads as an absent key does: texts empty or
// "none", numbers 0, false, and containers of such values only.
bool readsAsAbsent(const QVariant& v) {
    switch (kindOf(v)) {
    case Kind::Text:
        return v.toString().isEmpty() || v.toString() == u"none";
    case Kind::Integer:
    case Kind::Real:
        return v.toDouble() == 0;
    case Kind::Boolean:
        return !v.toBool();
    case Kind::Array:
        return std::all_of(v.toList().cbegin(), v.toList().cend(), readsAsAbsent);
    case Kind::Dictionary: {
        const QVariantMap m = v.toMap();
        return std::all_of(m.cbegin(), m.cend(), readsAsAbsent);
    }
    default:
        return false;
    }
}

// Keys with a setting that the profile windows' records write into a profile that lacks them,
// whose value changes nothing the daemon does.
bool addedWithoutEffect(const QString& key, const QVariant& value) {
    if (readsAsAbsent(value)) return true;
    // The daemon's own default for a configuration without file-name items.
    if (key == u"TypFNUseItem")
        return value == qv::config::QVMonitorConfigController::createDefaultTypFNUseItem();
    // A Finch setting of the profile windows that the daemon does not keep, and the cloud
    // account record, which the daemon reads for cloud profiles only.
    return key == u"Continue Scan For Finch" || key == u"QCloudCommon";
}

// `after` without the keys that the save added to a profile or one of its configurations without
// effect (the profile windows write every field of their records).
QVariantMap withoutAddedDefaults(const QVariantMap& before, QVariantMap after) {
    const auto strip = [](const QVariantMap& was, QVariantMap now) {
        for (const QString& key : now.keys())
            if (!was.contains(key) && addedWithoutEffect(key, now.value(key))) now.remove(key);
        return now;
    };
    const QVariantList wasProfiles = before.value("Profiles").toList();
    QVariantList profiles = after.value("Profiles").toList();
    if (profiles.size() != wasProfiles.size()) return after;
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        const QVariantMap was = wasProfiles[i].toMap();
        QVariantMap profile = strip(was, profiles[i].toMap());
        const QVariantList wasConfigs = was.value("Configs").toList();
        QVariantList configs = profile.value("Configs").toList();
        if (configs.size() == wasConfigs.size()) {
            for (qsizetype c = 0; c < configs.size(); ++c)
                configs[c] = strip(wasConfigs[c].toMap(), configs[c].toMap());
            profile.insert("Configs", configs);
        }
        profiles[i] = profile;
    }
    after.insert("Profiles", profiles);
    return after;
}

QVariantMap deviceIn(const QVariantMap& file, const QString& serial) {
    for (const QVariant& d : file.value("Devices").toList())
        if (d.toMap().value("DeviceSerialNo") == serial) return d.toMap();
    return {};
}

class DaemonSeam : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qputenv("QVH_RESIDENT_USB", "off");
        // This program plays the home application (it carries its file name) from a folder of its
        // own: the daemon carries out requests only from the suite's program folders.
        const QString self = QVXPCService::executablePathOfPid(::getpid());
        qputenv("QV_PROGRAM_DIRS", qgetenv("QV_PROGRAM_DIRS") + ':' + QFileInfo(self).path().toUtf8());
        int code = -1;
        qv::dazu::qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
    }

    // A setting file of the daemon's own making: its no-device mode's scanner connects once and
    // gets the model's default profiles. A second scanner lists them too, one hidden on its panel,
    // and both records carry values that only the daemon reads.
    static void writeFixture() {
        QFile::remove(settingPath());
        const QString testMode = QString::fromStdString(qv::testing::makeTempDir("nodev"));
        ASSERT_TRUE(qv::plist::writePlist(testMode + "/QueltQvTestMode.plist",
                                          QVariantMap{{"NoDeviceMode", 1}, {"SerialNo", kStandIn}},
                                          qv::plist::Format::Xml));
        qputenv("QVH_TEST_MODE_DIR", testMode.toUtf8());
        {
            Daemon first;
            const bool started = first.start();
            qunsetenv("QVH_TEST_MODE_DIR");
            ASSERT_TRUE(started);
            ASSERT_TRUE(waitUntil(
                [] {
                    const QVariantMap file = qv::plist::readPlist(settingPath()).toMap();
                    return !deviceIn(file, kStandIn).value("Profiles").toList().isEmpty();
                },
                kDaemonWaitMs));
            ASSERT_TRUE(first.stop());
        }
        QVariantMap file = qv::plist::readPlist(settingPath()).toMap();
        QVariantList devices = file.value("Devices").toList();
        ASSERT_EQ(devices.size(), 1);
        QVariantMap standIn = devices.at(0).toMap();
        standIn.insert("OtherProfilesCount", 12);
        standIn.insert("HasLocalHost", 1);
        standIn.insert("ProfileOrderUpdate", true);
        QVariantList entries = standIn.value("Profiles").toList();
        QVariantMap hidden = entries.takeLast().toMap();
        hidden.insert("LCDDisplay", 0);
        entries.append(hidden);
        devices = {standIn, QVariantMap{{"DeviceSerialNo", kRaven},
                                        {"DeviceType", 16},
                                        {"DeviceName", "Front desk"},
                                        {"Profiles", entries},
                                        {"Current Profile ID", hidden.value("ID")},
                                        {"HasLocalHost", 1},
                                        {"ProfileOrderUpdate", true}}};
        file.insert("Devices", devices);
        // A key of a newer suite in a profile and in its first configuration.
        QVariantList profiles = file.value("Profiles").toList();
        ASSERT_FALSE(profiles.isEmpty());
        QVariantMap profile = profiles.at(0).toMap();
        profile.insert("Scan Assist Level", 2);
        QVariantList configs = profile.value("Configs").toList();
        ASSERT_FALSE(configs.isEmpty());
        QVariantMap config = configs.at(0).toMap();
        config.insert("Scan Assist Level", 3);
        configs[0] = config;
        profile.insert("Configs", configs);
        profiles[0] = profile;
        file.insert("Profiles", profiles);
        ASSERT_TRUE(qv::plist::writePlist(settingPath(), file, qv::plist::Format::Binary));
    }
};

} // namespace

TEST_F(DaemonSeam, OpenAndSaveAllWithoutEditsLeaveTheSettingFileAsItWas) {
    writeFixture();
    if (HasFatalFailure()) return;
    Daemon daemon;
    ASSERT_TRUE(daemon.start());

    QVTaskController tc(qv::dazu::qvCommunicateClient());
    auto opened = std::make_shared<Outcome<ProfileOpenResult>>();
    tc.XPCProfileOpen(
        [opened](const ProfileOpenResult& r) {
            std::lock_guard lock(opened->mutex);
            opened->value = r;
        },
        [opened](const QVXPCError& e) {
            std::lock_guard lock(opened->mutex);
            opened->error = e.code;
        });
    ASSERT_TRUE(waitUntil([&] { return opened->ended(); }, kDaemonWaitMs));
    ASSERT_TRUE(opened->value) << "error " << opened->error.value_or(0);
    const ProfileOpenResult open = *opened->value;
    ASSERT_EQ(open.ErrorCode.value_or(-1), 0);
    ASSERT_TRUE(open.Profiles && open.Devices && open.SelectDevice);
    ASSERT_FALSE(open.Profiles->isEmpty());
    ASSERT_EQ(open.Devices->size(), 2);

    // The daemon saved at the open: this is the file as the daemon keeps it.
    const QVariantMap before = readWithPlistutil(settingPath());
    for (const char* serial : {kRaven, kStandIn}) {
        EXPECT_EQ(deviceIn(before, serial).value("HasLocalHost").toInt(), 1) << serial;
        EXPECT_TRUE(deviceIn(before, serial).value("ProfileOrderUpdate").toBool()) << serial;
    }

    const QVariantMap kept = before.value("Profiles").toList().value(0).toMap();
    EXPECT_EQ(kept.value("Scan Assist Level").toInt(), 2);
    EXPECT_EQ(kept.value("Configs").toList().value(0).toMap().value("Scan Assist Level").toInt(), 3);

    const QVDevice selected = *open.SelectDevice;
    tc.setSelectedDeviceSource([selected] { return std::optional<QVDevice>(selected); });
    auto saved = std::make_shared<Outcome<qint64>>();
    tc.XPCProfileSaveAll(
        *open.Profiles, *open.Devices, std::nullopt, qint64(0), std::nullopt,
        [saved](qint64 code) {
            std::lock_guard lock(saved->mutex);
            saved->value = code;
        },
        [saved](const QVXPCError& e) {
            std::lock_guard lock(saved->mutex);
            saved->error = e.code;
        });
    ASSERT_TRUE(waitUntil([&] { return saved->ended(); }, kDaemonWaitMs));
    ASSERT_TRUE(saved->value) << "error " << saved->error.value_or(0);
    EXPECT_EQ(*saved->value, 0);

    const QVariantMap after = readWithPlistutil(settingPath());
    // Nothing of the file changes: no key goes, no value differs, and the keys a profile gains are
    // the profile windows' defaults for settings the daemon's profile leaves out.
    const QStringList changed = differences(before, withoutAddedDefaults(before, after));
    EXPECT_TRUE(changed.isEmpty()) << qUtf8Printable(changed.join('\n'));
    EXPECT_EQ(deviceIn(after, kStandIn).value("OtherProfilesCount").toInt(), 12);
    for (const char* key : {"Version", "Modify", "ProfileVersion"})
        EXPECT_TRUE(after.contains(key)) << key;
    EXPECT_EQ(deviceIn(after, kRaven).value("Profiles").toList().last().toMap().value("LCDDisplay").toInt(),
              0);
}

// The network-folder flag of a save reaches the daemon under the name it reads: with no scanner
// to write to, the daemon's network-folder save answers 0x1000 + 19 and the file keeps its profiles.
TEST_F(DaemonSeam, ASaveForNetworkFoldersTakesTheDaemonsNetworkFolderPath) {
    writeFixture();
    if (HasFatalFailure()) return;
    Daemon daemon;
    ASSERT_TRUE(daemon.start());
    const QVariantMap before = readWithPlistutil(settingPath());

    QVTaskController tc(qv::dazu::qvCommunicateClient());
    auto opened = std::make_shared<Outcome<ProfileOpenResult>>();
    tc.XPCProfileOpen(
        [opened](const ProfileOpenResult& r) {
            std::lock_guard lock(opened->mutex);
            opened->value = r;
        },
        [opened](const QVXPCError& e) {
            std::lock_guard lock(opened->mutex);
            opened->error = e.code;
        });
    ASSERT_TRUE(waitUntil([&] { return opened->ended(); }, kDaemonWaitMs));
    ASSERT_TRUE(opened->value && opened->value->Profiles && opened->value->Devices);
    QList<QVProfile> profiles = *opened->value->Profiles;
    profiles.removeLast();

    auto saved = std::make_shared<Outcome<qint64>>();
    tc.XPCProfileSaveAll(
        profiles, *opened->value->Devices, std::nullopt, qint64(1), qint64(0),
        [saved](qint64 code) {
            std::lock_guard lock(saved->mutex);
            saved->value = code;
        },
        [saved](const QVXPCError& e) {
            std::lock_guard lock(saved->mutex);
            saved->error = e.code;
        });
    ASSERT_TRUE(waitUntil([&] { return saved->ended(); }, kDaemonWaitMs));
    ASSERT_TRUE(saved->value) << "error " << saved->error.value_or(0);
    EXPECT_EQ(*saved->value, 0x1000 + 19);
    EXPECT_EQ(readWithPlistutil(settingPath()).value("Profiles").toList().size(),
              before.value("Profiles").toList().size());
}

TEST_F(DaemonSeam, StartUpFillsTheCommonSliceFromTheDaemon) {
    writeFixture();
    if (HasFatalFailure()) return;
    Daemon daemon;
    ASSERT_TRUE(daemon.start());

    QVTaskController tc(qv::dazu::qvCommunicateClient());
    struct Reports {
        std::mutex mutex;
        QList<std::pair<qv::redux::ActionStatus, QVariant>> list;
    };
    auto reports = std::make_shared<Reports>();
    const auto record = [reports](qv::redux::ActionStatus status) {
        return [reports, status](const QVariant& v) {
            std::lock_guard lock(reports->mutex);
            reports->list.append({status, v});
        };
    };
    ProfileStoreFlags::bScanFromDazu = false;
    const auto action = ProfileStoreClient::initAction(
        0,
        [&tc](auto handler, auto errorHandler) {
            tc.XPCProfileOpen(
                [handler](const ProfileOpenResult& r) { handler(ProfileStoreClient::profileOpenState(r)); },
                [errorHandler](const QVXPCError& e) { errorHandler(qint64(e.code)); });
        },
        {}, nullptr);
    dynamic_cast<const qv::redux::PromiseAction&>(*action).promise()(
        record(qv::redux::ActionStatus::Pending), record(qv::redux::ActionStatus::Fulfilled),
        record(qv::redux::ActionStatus::Rejected));
    ASSERT_TRUE(waitUntil(
        [&] {
            std::lock_guard lock(reports->mutex);
            return !reports->list.isEmpty() && reports->list.last().first != qv::redux::ActionStatus::Pending;
        },
        kDaemonWaitMs));
    QList<std::pair<qv::redux::ActionStatus, QVariant>> got;
    {
        std::lock_guard lock(reports->mutex);
        got = reports->list;
    }
    ASSERT_EQ(got.size(), 2);
    ASSERT_EQ(got[1].first, qv::redux::ActionStatus::Fulfilled);

    // The reports folded by the common reducer: the daemon's scanners and profiles, the scan window.
    ProfileCommonReducer reducer;
    qv::redux::StateDict tree{{"ProfileCommon", QVariantMap{}}};
    for (const auto& [status, payload] : got)
        tree =
            *reducer
                 .handleAction(tree, qv::redux::StatusChangedAction(ProfileActionType::Init, "ProfileCommon",
                                                                    payload, QVariant(), false, status))
                 .state;
    const QVariantMap slice = tree.value("ProfileCommon").toMap();
    EXPECT_EQ(devicesFrom(slice.value("Devices")).value_or(QList<QVDevice>{}).size(), 2);
    EXPECT_FALSE(profilesFrom(slice.value("Profiles")).value_or(QList<QVProfile>{}).isEmpty());
    EXPECT_TRUE(deviceFrom(slice.value("SelectDevice")));
    EXPECT_EQ(QVProfileCommon::getCurrentWindowID(tree).first, QVProfileWndID::Scan);
    EXPECT_EQ(slice.value("ShouldShowScanMessage"), QVariant(true));
}

namespace {

// The common slice after the daemon's profile open, folded by the common reducer.
qv::redux::StateDict openedTree(QVTaskController& tc) {
    auto reply = std::make_shared<Outcome<ProfileOpenResult>>();
    tc.XPCProfileOpen(
        [reply](const ProfileOpenResult& r) {
            std::lock_guard lock(reply->mutex);
            reply->value = r;
        },
        [reply](const QVXPCError& e) {
            std::lock_guard lock(reply->mutex);
            reply->error = e.code;
        });
    EXPECT_TRUE(waitUntil([&] { return reply->ended(); }, kDaemonWaitMs));
    if (!reply->value) return {};
    ProfileCommonReducer reducer;
    return *reducer
                .handleAction(
                    qv::redux::StateDict{{"ProfileCommon", QVariantMap{}}},
                    qv::redux::StatusChangedAction(ProfileActionType::Init, "ProfileCommon",
                                                   ProfileStoreClient::profileOpenState(*reply->value),
                                                   QVariant(), false, qv::redux::ActionStatus::Pending))
                .state;
}

// Runs a profile action's promise; its last report, once it came.
struct Settled {
    std::mutex mutex;
    std::optional<std::pair<qv::redux::ActionStatus, QVariant>> last;
};
std::shared_ptr<Settled> runAction(const qv::redux::ActionPtr& action) {
    auto s = std::make_shared<Settled>();
    const auto report = [s](qv::redux::ActionStatus status) {
        return [s, status](const QVariant& v) {
            std::lock_guard lock(s->mutex);
            s->last = std::pair{status, v};
        };
    };
    dynamic_cast<const qv::redux::PromiseAction&>(*action).promise()(
        [](const QVariant&) {}, report(qv::redux::ActionStatus::Fulfilled),
        report(qv::redux::ActionStatus::Rejected));
    return s;
}
std::optional<std::pair<qv::redux::ActionStatus, QVariant>> settle(const std::shared_ptr<Settled>& s) {
    EXPECT_TRUE(waitUntil(
        [&] {
            std::lock_guard lock(s->mutex);
            return s->last.has_value();
        },
        kDaemonWaitMs));
    std::lock_guard lock(s->mutex);
    return s->last;
}

QStringList profileIdsIn(const QVariantMap& file) {
    QStringList out;
    for (const QVariant& p : file.value("Profiles").toList())
        out << p.toMap().value("ProfileID").toString();
    return out;
}

} // namespace

TEST_F(DaemonSeam, TheProfileWindowsSavesReachTheDaemonsSettingFile) {
    writeFixture();
    if (HasFatalFailure()) return;
    Daemon daemon;
    ASSERT_TRUE(daemon.start());
    QVTaskController& tc = QVTaskController::shared();
    qv::redux::StateDict tree = openedTree(tc);
    // The open names the selected scanner; the windows keep its record as the selected one.
    const auto named = deviceFrom(tree.value("ProfileCommon").toMap().value("SelectDevice"));
    ASSERT_TRUE(named);
    std::optional<QVDevice> selected;
    for (const QVDevice& d : *devicesFrom(tree.value("ProfileCommon").toMap().value("Devices")))
        if (d.DeviceSerialNo == named->DeviceSerialNo) selected = d;
    ASSERT_TRUE(selected);
    QVariantMap opened = tree.value("ProfileCommon").toMap();
    opened.insert("SelectDevice", QVariant::fromValue(*selected));
    tree.insert("ProfileCommon", opened);
    tc.setSelectedDeviceSource([selected] { return selected; });
    ProfileActionContext::shared().state = [&tree] { return StateTree(tree); };
    const QVariantMap slice = tree.value("ProfileCommon").toMap();
    const QList<QVProfile> all = *profilesFrom(slice.value("Profiles"));
    const QList<QVProfile> main = deviceProfileList(*selected, all);
    ASSERT_FALSE(main.isEmpty());

    // An edit: the profile's new name is in the file.
    auto shown =
        NSProfileMethods::shared().profileST2DisplayObject(selected->DeviceType, main[0], false, false);
    shown->SettingName->strValue = QStringLiteral("Renamed by the edit window");
    auto result = settle(runAction(ProfileCommonActionCreator::applyEditProfileAction(shown, main, all, 0)));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->first, qv::redux::ActionStatus::Fulfilled);
    EXPECT_EQ(result->second.toList().value(0).toLongLong(), 0);
    QVariantMap file = readWithPlistutil(settingPath());
    const auto nameOf = [&](const QString& id) {
        for (const QVariant& p : file.value("Profiles").toList())
            if (p.toMap().value("ProfileID") == id) return p.toMap().value("Setting Name").toString();
        return QString();
    };
    EXPECT_EQ(nameOf(main[0].ProfileID), "Renamed by the edit window");
    tree.insert("ProfileCommon", result->second.toList().value(1).toMap());

    // A copy: a new profile listed by the scanner after the source.
    shown = NSProfileMethods::shared().profileST2DisplayObject(selected->DeviceType, main[0], false, false);
    result =
        settle(runAction(ProfileCommonActionCreator::copyProfileAction(shown, main, all, "The copy", "", 0)));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->second.toList().value(0).toLongLong(), 0);
    file = readWithPlistutil(settingPath());
    ASSERT_EQ(file.value("Profiles").toList().size(), all.size() + 1);
    const QString copyID = profileIdsIn(file).last();
    EXPECT_EQ(nameOf(copyID), "The copy");
    EXPECT_EQ(deviceIn(file, selected->DeviceSerialNo).value("Profiles").toList().last().toMap().value("ID"),
              copyID);
    tree.insert("ProfileCommon", result->second.toList().value(1).toMap());

    // The scanner choice: the daemon keeps the current profile.
    result = settle(runAction(ProfileCommonActionCreator::saveScanDeviceAction(copyID, std::nullopt)));
    ASSERT_TRUE(result);
    EXPECT_TRUE(waitUntil(
        [&] {
            return deviceIn(readWithPlistutil(settingPath()), selected->DeviceSerialNo)
                       .value("Current Profile ID")
                       .toString() == copyID;
        },
        kDaemonWaitMs));

    // A deletion: the copy leaves the file again.
    const QVariantMap afterCopy = tree.value("ProfileCommon").toMap();
    const QList<QVProfile> allNow = *profilesFrom(afterCopy.value("Profiles"));
    const QList<QVProfile> mainNow = deviceProfileList(*deviceFrom(afterCopy.value("SelectDevice")), allNow);
    result = settle(runAction(ProfileCommonActionCreator::deleteProfileAction(copyID, mainNow, allNow)));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->second.toList().value(0).toLongLong(), 0);
    file = readWithPlistutil(settingPath());
    EXPECT_FALSE(profileIdsIn(file).contains(copyID));
    EXPECT_EQ(deviceIn(file, selected->DeviceSerialNo).value("Current Profile ID").toString(),
              main[0].ProfileID)
        << "the current profile moved to its neighbour";

    // The cloud merge's save: the merged profiles join the stored ones by id; without a panel scanner
    // to write them to, the answer is 16.
    {
        QList<QVProfile> merged = all;
        merged[0].SettingName = QStringLiteral("Merged from the cloud");
        auto saved = std::make_shared<Outcome<qint64>>();
        tc.XPCQCloudProfileSaveAll(
            merged, {*selected}, selected, std::nullopt,
            [saved](qint64 code) {
                std::lock_guard lock(saved->mutex);
                saved->value = code;
            },
            [saved](const QVXPCError& e) {
                std::lock_guard lock(saved->mutex);
                saved->error = e.code;
            });
        ASSERT_TRUE(waitUntil([&] { return saved->ended(); }, kDaemonWaitMs));
        ASSERT_TRUE(saved->value) << "error " << saved->error.value_or(0);
        EXPECT_EQ(*saved->value, 16);
        file = readWithPlistutil(settingPath());
        EXPECT_EQ(nameOf(all[0].ProfileID), "Merged from the cloud");
    }

    // A scanner the daemon cannot connect here: answered 5, which the reducer turns into DisConnect.
    result = settle(runAction(ProfileCommonActionCreator::changeDeviceAction(kRaven)));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->first, qv::redux::ActionStatus::Fulfilled);
    EXPECT_EQ(result->second.toMap().value("ErrorCode").toLongLong(), 5);
    ProfileCommonReducer reducer;
    const auto changed = reducer.handleAction(
        tree, qv::redux::StatusChangedAction(ProfileActionType::ChangeDevice, "ProfileCommon", result->second,
                                             QVariant(), false, qv::redux::ActionStatus::Fulfilled));
    EXPECT_EQ(changed.state->value("ProfileCommon").toMap().value("DeviceStatus").toLongLong(), 4);
    EXPECT_EQ(QVProfileCommon::getSelectDeviceID(changed.state), kRaven);
    ProfileActionContext::shared() = {};
}
