// The export page and the import-from-file page against the real scan daemon on a private bus: the
// daemon's own profiles are exported to an archive and imported back, and the daemon's setting file
// then holds the imported copies. This program carries the home application's file name, so that the
// daemon answers it.
#include "qv/profiles/exportimport/QVProfileExpImpWndController.h"

#include "QVMonitorConfigController.h"
#include "qv/appkit/AppKit.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/Action.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/ChildProcess.h"
#include "qv/testing/TestEnv.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <mutex>

// The widgets' application exists before the bus environment would make a plain one.
namespace {
// Builds the widgets' application on Qt's offscreen platform, so no display is needed. The
// platform is read while QApplication is constructed, so the variable has to be set first.
// QApplication keeps a reference to argc and uses argv for as long as it lives, which is why both,
// and the name they point to, are static. The object is not deleted.
QApplication* makeApp() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "QuvindraDazuMain";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
}
// Initialised before main, and before any later namespace-scope object of this source file.
// BusTestEnvironment.h is therefore included below this line; moving it up would turn the order
// round.
QApplication* const kApp = makeApp();
} // namespace

#include "qv/testing/BusTestEnvironment.h"

using namespace qv::profiles;
using namespace qv::profiles::exportimport;
using qv::testing::waitUntil;

namespace {

// The serial number that ties the test together: it is written into the test-mode plist, then
// looked for in the setting file and in the opened device list.
constexpr char kStandIn[] = "NODEV000051";
// The limit for each single wait, not for the whole test.
constexpr int kDaemonWaitMs = 60000;
constexpr char kSeed[] = "test-seed-common";

QString settingPath() {
    return qv::config::QVMonitorConfigController::getQVDazuSettingFilePath();
}

// The daemon's setting file as plistutil reads it (XML), parsed back.
QVariantMap settingFile() {
    // The converted XML passes through a temporary file because readPlist takes a path. A failure
    // on the way gives an empty map, which a caller sees as zero profiles.
    QProcess tool;
    tool.start(QStringLiteral("plistutil"), {"-i", settingPath(), "-f", "xml", "-o", "-"});
    // waitForFinished is false on a timeout and also when plistutil could not be started.
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0) return {};
    const QString xml = QString::fromStdString(qv::testing::makeTempDir("xml")) + "/setting.plist";
    QFile out(xml);
    if (!out.open(QIODevice::WriteOnly)) return {};
    out.write(tool.readAllStandardOutput());
    out.close();
    return qv::plist::readPlist(xml).toMap();
}

qv::redux::ReducerPtr<qv::redux::StateDict> seedReducer() {
    return qv::redux::Reducer<qv::redux::StateDict>::make(
        QStringLiteral("ProfileCommon"),
        [](const std::optional<qv::redux::StateDict>& s,
           const qv::redux::Action& a) -> std::optional<qv::redux::StateDict> {
            // An absent state counts as an empty dictionary, so the seed also works as the first
            // action.
            qv::redux::StateDict d = s.value_or(qv::redux::StateDict{});
            // The payload replaces the whole slice and is not merged with the old one. Actions of
            // other types leave the state as it was.
            if (a.type() == kSeed) d[QStringLiteral("ProfileCommon")] = a.payload();
            return d;
        });
}

class Daemon {
public:
    bool start() {
        if (!process.start(QStringLiteral(QVH_RESIDENT_PATH), {})) return false;
        // A started process is not yet one that answers. The wait ends when the service name is
        // registered under this child's own process ID, so a registration held by another process
        // does not count.
        return waitUntil(
            [&] { return QVXPCService::registeredProcessID("QVXPC_PROCESS_DEVICE") == process.pid(); },
            kDaemonWaitMs);
    }
    // Runs on every way out of the scope, including a failed ASSERT, which returns from the test
    // at once.
    ~Daemon() { process.kill(); }
    qv::testing::ChildProcess process;
};

} // namespace

TEST(ExpImpDaemon, ExportedProfilesImportBackIntoTheDaemonsSettingFile) {
    // The environment is prepared before the first daemon is started, because a child gets its
    // environment at launch.
    qputenv("QVH_RESIDENT_USB", "off");
    const QString self = QVXPCService::executablePathOfPid(::getpid());
    qputenv("QV_PROGRAM_DIRS", qgetenv("QV_PROGRAM_DIRS") + ':' + QFileInfo(self).path().toUtf8());
    // Starts at -1 so that a callback that has not run is told apart from code 0. The next check
    // reads it without waiting, so the answer must be in by the time connectXPC returns.
    int connected = -1;
    qv::dazu::qvCommunicateClient().connectXPC([&](const QVXPCError& e) { connected = e.code; });
    ASSERT_EQ(connected, 0);

    // The daemon's no-device scanner gets the model's default profiles.
    QFile::remove(settingPath());
    const QString testMode = QString::fromStdString(qv::testing::makeTempDir("nodev"));
    ASSERT_TRUE(qv::plist::writePlist(testMode + "/QueltQvTestMode.plist",
                                      QVariantMap{{"NoDeviceMode", 1}, {"SerialNo", kStandIn}},
                                      qv::plist::Format::Xml));
    qputenv("QVH_TEST_MODE_DIR", testMode.toUtf8());
    {
        // The first run makes the setting file; the import goes to a daemon that has finished
        // setting its scanner up.
        Daemon first;
        ASSERT_TRUE(first.start());
        // Reads the setting file anew on each try. A file without the scanner, or with the scanner
        // but an empty profile list, counts as not ready.
        ASSERT_TRUE(waitUntil(
            [] {
                for (const QVariant& d :
                     qv::plist::readPlist(settingPath()).toMap().value("Devices").toList())
                    if (d.toMap().value("DeviceSerialNo") == kStandIn)
                        return !d.toMap().value("Profiles").toList().isEmpty();
                return false;
            },
            kDaemonWaitMs));
        first.process.terminate(10000);
        // The second daemon works on the same setting file, so the first must be gone before it
        // starts.
        ASSERT_FALSE(first.process.running());
    }
    // Cleared between the two runs: only the first daemon is started with the test-mode folder.
    qunsetenv("QVH_TEST_MODE_DIR");
    Daemon daemon;
    ASSERT_TRUE(daemon.start());

    // What the profile windows open with becomes the common slice.
    std::mutex mutex;
    // Empty until the reply comes. The callback fills it under the mutex and the wait below reads
    // it under the same mutex, as the reply may arrive on another thread.
    std::optional<ProfileOpenResult> opened;
    QVTaskController::shared().XPCProfileOpen(
        [&](const ProfileOpenResult& r) {
            std::lock_guard lock(mutex);
            opened = r;
        },
        [](const QVXPCError&) {});
    ASSERT_TRUE(waitUntil(
        [&] {
            std::lock_guard lock(mutex);
            return opened.has_value();
        },
        kDaemonWaitMs));
    // All three are optional and are dereferenced below. Common is not required here, since it
    // falls back to a default further down.
    ASSERT_TRUE(opened->Profiles && opened->Devices && opened->SelectDevice);
    const QList<QVProfile> profiles = *opened->Profiles;
    // Stays default-constructed when no scanner has the serial, and the check for an empty profile
    // list then stops the test.
    QVDevice target;
    for (const QVDevice& d : *opened->Devices)
        if (d.DeviceSerialNo == kStandIn) target = d;
    ASSERT_FALSE(target.Profiles.isEmpty());
    QVariantList devices, all;
    for (const auto& d : *opened->Devices)
        devices << d.toDict();
    for (const auto& p : profiles)
        all << p.toDict();
    QVComSetting common = opened->Common.value_or(QVComSetting());
    // The reducer has to be in the store before the seed is dispatched, since it alone knows that
    // action type.
    ProfileStore::appendProfileReducers(ProfileStore::shared().get(), {seedReducer()});
    ProfileStore::shared()->dispatch(
        qv::redux::makeAction<qv::redux::BaseAction>(QString(kSeed), QStringLiteral("ProfileCommon"),
                                                     QVariantMap{{"Devices", devices},
                                                                 {"SelectDevice", target.toDict()},
                                                                 {"Profiles", all},
                                                                 {"Common", common.toDict()}}));
    // An empty block run synchronously on the store's queue: it returns after the work queued
    // before it, so the window opens on the seeded state.
    ProfileStore::registry().queue()->sync([] {});

    auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 0);
    // A borrowed pointer, taken before ownership moves to setCurrent. It must not be used once the
    // presenter is replaced at the end of the test.
    auto* alerts = presenter.get();
    qv::appkit::AlertPresenter::setCurrent(std::move(presenter));

    QVProfileExpImpWndController window;
    // Collects the scanner's own profiles in the order of its ID list. An ID without a matching
    // profile is skipped.
    QList<QVProfile> mine;
    for (const auto& s : target.Profiles)
        for (const auto& p : profiles)
            if (p.ProfileID == s.ID) mine << p;
    window.runFromScanWindow(mine, target.OtherProfilesCount);

    // Export every profile the page lists.
    window.viewChanged(PROFILE_EXPVIEW_ID);
    auto* page = window.expProfileViewController;
    ASSERT_FALSE(page->profileData.isEmpty());
    const QString archive = QString::fromStdString(qv::testing::makeTempDir("archive")) + "/daemon.qvmp";
    page->expProfileToFile(archive);
    ASSERT_TRUE(waitUntil([&] { return !alerts->alerts().isEmpty(); }, kDaemonWaitMs));
    ASSERT_EQ(alerts->alerts().last().key, "IDS_PROFILE_EXP_MSG_SUCCESS");
    ASSERT_TRUE(QFileInfo::exists(archive));
    // The dismissed success message closes the window.
    ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }, kDaemonWaitMs));

    // Import one of them back through the daemon.
    window.runFromScanWindow(mine, target.OtherProfilesCount);
    window.viewChanged(PROFILE_IMPFROMFILEVIEW_ID);
    auto* imp = window.impProfileFFileViewController;
    ASSERT_TRUE(imp->filePathCheck(archive));
    imp->getProfileListFromFile(archive);
    ASSERT_FALSE(imp->profileData.isEmpty());
    // The loop starts at 1 so that only the first row is left to import. The counts below rely on
    // exactly one.
    for (int i = 1; i < imp->profileData.size(); ++i)
        imp->profileData[i].checkState = false;
    imp->profileData[0].checkState = true;
    const QString name = imp->profileData[0].displayProfile.SettingName;
    const qsizetype before = settingFile().value("Profiles").toList().size();
    // Also catches a failed conversion, which settingFile reports as an empty map.
    ASSERT_GT(before, 0);
    // The export's message is still recorded, so the import's message is recognised by the count
    // growing past this value.
    const qsizetype shown = alerts->alerts().size();
    imp->importProfieAction();
    ASSERT_TRUE(waitUntil([&] { return alerts->alerts().size() > shown; }, kDaemonWaitMs));
    // Compared by prefix because success has two keys, one of them for profiles changed on the way
    // in.
    EXPECT_TRUE(alerts->alerts().last().key.startsWith("IDS_PROFILE_IMP_MSG_SUCCESS"))
        << alerts->alerts().last().key.toStdString();

    const QVariantMap file = settingFile();
    const QVariantList saved = file.value("Profiles").toList();
    EXPECT_EQ(saved.size(), before + 1);
    // Counts by prefix, as the copy keeps the original name at its start. The chosen name must
    // therefore not begin the name of an unrelated profile.
    int named = 0;
    for (const QVariant& p : saved)
        named += p.toMap().value("Setting Name").toString().startsWith(name) ? 1 : 0;
    // The original and its imported copy, renamed to stay unique.
    EXPECT_EQ(named, 2) << name.toStdString();
    for (const QVariant& d : file.value("Devices").toList())
        if (d.toMap().value("DeviceSerialNo") == kStandIn)
            EXPECT_EQ(d.toMap().value("Profiles").toList().size(), target.Profiles.size() + 1);
    qv::appkit::AlertPresenter::setCurrent(nullptr);
}
