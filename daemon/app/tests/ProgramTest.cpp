// The real QvhResident program on the private bus.

#include "FakeNotificationServer.h"
#include "PlistutilRead.h"
#include "ProcessLock.h"
#include "QVMonitorConfigController.h"

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Paths.h"
#include "qv/appevents/AppEvents.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <optional>

using qv::testing::BusPeer;
using qv::testing::waitUntil;

namespace {

QProcessEnvironment residentEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QVH_RESIDENT_USB", "off");
    return env;
}

class Resident {
public:
    explicit Resident(const QProcessEnvironment& env = residentEnvironment()) {
        process.setProgram(QStringLiteral(QVH_RESIDENT_PATH));
        process.setProcessEnvironment(env);
        process.start();
    }
    ~Resident() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(qv::testing::programBoundMs(5000));
        }
    }
    // Registered on the bus under its own pid.
    bool registered() {
        return waitUntil(
            [&] {
                return QVXPCService::registeredProcessID("QVXPC_PROCESS_DEVICE") ==
                       pid_t(process.processId());
            },
            10000);
    }
    QProcess process;
};

// The daemon started with posix_spawn: a test that hands work to its own threads after the start
// (its bus calls) needs this, as ThreadSanitizer loses the locks of a program that started a child
// with QProcess.
class SpawnedResident {
public:
    SpawnedResident() {
        process.start(QStringLiteral(QVH_RESIDENT_PATH), {}, {residentEnvironment().toStringList()});
    }
    bool registered() {
        return process.pid() > 0 &&
               waitUntil(
                   [&] { return QVXPCService::registeredProcessID("QVXPC_PROCESS_DEVICE") == process.pid(); },
                   10000);
    }
    qv::testing::ChildProcess process;
};

// The daemon's environment with the stand-in scanner of this serial number, set up in `testMode`.
bool standInScanner(const QString& testMode, const char* serial, QProcessEnvironment* env) {
    if (testMode.isEmpty() ||
        !qv::plist::writePlist(testMode + "/QueltQvTestMode.plist",
                               QVariantMap{{"NoDeviceMode", 1}, {"SerialNo", QString::fromLatin1(serial)}},
                               qv::plist::Format::Xml))
        return false;
    *env = residentEnvironment();
    env->insert("QVH_TEST_MODE_DIR", testMode);
    env->insert("QT_QPA_PLATFORM", "offscreen");
    return true;
}

bool lockIsFree() {
    const int fd = qv::resident::GetUserProcessLock(qv::resident::kResidentLockProjectId);
    const bool free = qv::resident::TryProcessLock(fd);
    ::close(fd);
    return free;
}

} // namespace

TEST(ResidentProgram, OneInstancePerUserAndKillingFreesTheLock) {
    Resident first;
    ASSERT_TRUE(first.registered());
    Resident second;
    ASSERT_TRUE(second.process.waitForFinished(qv::testing::programBoundMs(10000)));
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_TRUE(second.process.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(second.process.readAllStandardError().isEmpty());
    EXPECT_EQ(first.process.state(), QProcess::Running);
    EXPECT_FALSE(lockIsFree());

    ::kill(pid_t(first.process.processId()), SIGKILL);
    ASSERT_TRUE(first.process.waitForFinished(qv::testing::programBoundMs(5000)));
    EXPECT_TRUE(lockIsFree());
    Resident third;
    EXPECT_TRUE(third.registered());
}

TEST(ResidentProgram, TellsTheHomeApplicationAtStartAndQuitsOnSigterm) {
    BusPeer home("QuvindraDazuMain", {"--name", "QVXPC_PROCESS_DAZU"}, QString());
    ASSERT_TRUE(home.ready());
    Resident resident;
    ASSERT_TRUE(resident.registered());
    ASSERT_TRUE(waitUntil([&] { return !home.records().isEmpty(); }, 10000));
    const QVariantMap first = home.records().at(0).toMap();
    EXPECT_EQ(first.value("ACTION").toString(), "ACTION_PROFILE_GET_WINDOW_STATE");
    EXPECT_EQ(first.value("SRC_NAME").toString(), "QVXPC_PROCESS_DEVICE");

    ::kill(pid_t(resident.process.processId()), SIGTERM);
    ASSERT_TRUE(resident.process.waitForFinished(qv::testing::programBoundMs(10000)));
    EXPECT_EQ(resident.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(resident.process.exitCode(), 0);
    EXPECT_TRUE(lockIsFree());
    // The daemon took its own entry out of the name table.
    EXPECT_EQ(QVXPCService::registeredProcessID("QVXPC_PROCESS_DEVICE"), 0);
}

TEST(ResidentProgram, WithoutABusTriesElevenTimesThenLogsTheFailure) {
    QProcessEnvironment env = residentEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS",
               "unix:path=" + QString::fromStdString(qv::testing::testRoot()) + "/no-bus");
    env.insert("QVH_RESIDENT_XPC_RETRY_MS", "20");
    Resident resident(env);
    QByteArray err;
    ASSERT_TRUE(waitUntil(
        [&] {
            err += resident.process.readAllStandardError();
            return err.contains("connect failed after retry 10 times.");
        },
        15000))
        << err.toStdString();
    EXPECT_EQ(err.count("connect xpc failed"), 11);
    EXPECT_EQ(resident.process.state(), QProcess::Running); // it stays, unregistered
}

TEST(ResidentProgram, MalformedMessagesAreDroppedAndTheDaemonGoesOn) {
    const QString settings = QString::fromStdString(qv::paths::suiteSupportDir());
    QDir().mkpath(settings);
    ASSERT_TRUE(qv::plist::writePlist(settings + "/QVLog.plist", QVariantMap{{"LogLevel", 3}},
                                      qv::plist::Format::Xml));
    Resident resident;
    ASSERT_TRUE(resident.registered());
    const pid_t pid = pid_t(resident.process.processId());
    // A file the sender does not own the daemon's payload folder for: it must survive.
    const QString outside = QString::fromStdString(qv::testing::makeTempDir("outside")) + "/keep.plist";
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(qv::plist::toPlistData(QVariantMap{{"ACTION", "ACTION_PROFILE_OPEN"}},
                                       qv::plist::Format::Binary));
    }
    const QList<QVariantMap> bases = {
        {{"ACTION", "ACTION_DAZU_WIZARD_STATE"}, {"SESSIONID", "s"}, {"PROCESSSESSIONID", "p"}},
        {{"SESSIONID", "no action"}},
        {{"ACTION", "ACTION_PROFILE_OPEN"}, {"XPC_USERINFO_FORM1", outside}},
        {{"SRC_NAME", "QVXPC_PROCESS_IMGPROCESS_SCAN"}, {"EventClass", "smec"}, {"EventID", "zzzz"}},
    };
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    const auto cls = qv::appevents::fourCharCode("qvec"), id = qv::appevents::fourCharCode("qvek");
    int delivered = 0;
    for (int round = 0; round < 200; ++round) {
        QByteArray data = qv::plist::toPlistData(QVariantMap{{"kMessage", bases[round % bases.size()]}},
                                                 qv::plist::Format::Binary);
        if (round >= bases.size()) {
            const int flips = 1 + int(next() % 4);
            for (int i = 0; i < flips; ++i)
                data[int(next() % data.size())] = char(next() & 0xFF);
            if (next() % 5 == 0) data.truncate(int(next() % data.size()));
        }
        const auto result = qv::appevents::sendEvent(pid, cls, id, {{"evdk", data}}, 5000);
        if (result.status == qv::appevents::kNoError) ++delivered;
    }
    EXPECT_GT(delivered, 150);
    // Still here, still registered, and the outside file is untouched.
    QThread::msleep(200);
    EXPECT_EQ(resident.process.state(), QProcess::Running);
    EXPECT_EQ(QVXPCService::registeredProcessID("QVXPC_PROCESS_DEVICE"), pid);
    EXPECT_TRUE(QFile::exists(outside));
    QByteArray err;
    EXPECT_TRUE(waitUntil([&] {
        err += resident.process.readAllStandardError();
        return err.contains("dropped a message without ACTION");
    })) << err.left(3000).toStdString();
}

namespace {

// The messages of one action that a peer has received so far.
QList<QVariantMap> recordsOf(const BusPeer& peer, const QString& action) {
    return peer.records(action);
}

} // namespace

TEST(ResidentProgram, ProfileOpenAndSettingsSaveAnswerTheHomeApplicationAndReachTheSettingFile) {
    SpawnedResident resident;
    ASSERT_TRUE(resident.registered());
    BusPeer home("QuvindraDazuMain",
                 {"--name", "QVXPC_PROCESS_DAZU", "--send", "QVXPC_PROCESS_DEVICE:ACTION_PROFILE_OPEN",
                  "--session", "open-1"},
                 QString());
    ASSERT_TRUE(home.ready());
    ASSERT_TRUE(waitUntil([&] { return !recordsOf(home, "ACTION_PROFILE_OPEN_RE").isEmpty(); }, 10000));
    const QVariantMap opened = recordsOf(home, "ACTION_PROFILE_OPEN_RE").at(0);
    EXPECT_EQ(opened.value("SESSIONID").toString(), "open-1");
    EXPECT_EQ(opened.value("ERROR_CODE").toInt(), 0);
    EXPECT_EQ(opened.value("ReservedApp").toInt(), 0);
    for (const char* key : {"Profiles", "Devices"})
        EXPECT_EQ(opened.value(key).typeId(), QMetaType::QVariantList) << key;
    EXPECT_EQ(opened.value("Templates").typeId(), QMetaType::QVariantMap);
    EXPECT_TRUE(opened.value("SelectDevice").toMap().contains("State"));
    QVariantMap common = opened.value("Common").toMap();
    ASSERT_TRUE(common.contains("Reception Port"));
    // Without a panel scanner there is no profile sync to wait for.
    EXPECT_FALSE(recordsOf(home, "ACTION_DEVICE_PROFILE_SYNC_FOR_QCLOUD").isEmpty());

    // The settings window sends the edited common settings back.
    common.insert("UserName", "Front Desk");
    common.insert("Not A Setting", 1);
    // The home application comes back with them: only the suite's own programs may change settings.
    home.stop();
    const QString request = QString::fromStdString(qv::testing::testRoot()) + "/envsetting-save.plist";
    ASSERT_TRUE(qv::plist::writePlist(
        request,
        QVariantMap{{"ACTION", "ACTION_ENVSETTING_SAVE"}, {"SESSIONID", "save-1"}, {"Common", common}},
        qv::plist::Format::Xml));
    BusPeer settings("QuvindraDazuMain",
                     {"--name", "QVXPC_PROCESS_DAZU", "--send-file", "QVXPC_PROCESS_DEVICE:" + request},
                     QString());
    ASSERT_TRUE(settings.ready());
    ASSERT_TRUE(waitUntil([&] { return !recordsOf(settings, "ACTION_ENVSETTING_SAVE_RE").isEmpty(); }, 10000))
        << settings.finish().toStdString();
    const QVariantMap saved = recordsOf(settings, "ACTION_ENVSETTING_SAVE_RE").at(0);
    EXPECT_EQ(saved.value("SESSIONID").toString(), "save-1");
    EXPECT_EQ(saved.value("ERROR_CODE").toInt(), 0);
    EXPECT_FALSE(saved.contains("Profiles")); // only asked for with UpdateProfile 1

    const QVariantMap file =
        readWithPlistutil(qv::config::QVMonitorConfigController::getQVDazuSettingFilePath());
    const QVariantMap stored = file.value("Common").toMap();
    EXPECT_EQ(stored.value("UserName").toString(), "Front Desk");
    EXPECT_EQ(stored.value("Reception Port"), common.value("Reception Port"));
    EXPECT_FALSE(stored.contains("Not A Setting"));
}

TEST(ResidentProgram, AConnectingScannerIsAnnouncedToTheUser) {
    qv::testing::FakeNotificationServer server;
    ASSERT_TRUE(server.start());
    const QString testMode = QString::fromStdString(qv::paths::makeTempDir(qv::paths::cacheHome(), "nodev"));
    QProcessEnvironment env;
    ASSERT_TRUE(standInScanner(testMode, "NODEV000002", &env));
    Resident resident(env);
    ASSERT_TRUE(resident.registered());
    // The stand-in scanner (a panel model) connects: the user is told which scanner it is.
    ASSERT_TRUE(waitUntil([&] { return !server.calls.empty(); }, 20000))
        << resident.process.readAllStandardError().constData();
    const QString body = server.calls.front().body;
    EXPECT_TRUE(body.contains("NODEV000002") && body.endsWith("is connected.")) << body.toStdString();
    resident.process.terminate();
    EXPECT_TRUE(resident.process.waitForFinished(qv::testing::programBoundMs(15000)));
    QDir(testMode).removeRecursively();
}

TEST(ResidentProgram, TheProfilesMadeForANewScannerEachHaveAnIcon) {
    const QString testMode = QString::fromStdString(qv::paths::makeTempDir(qv::paths::cacheHome(), "nodev"));
    QProcessEnvironment env;
    ASSERT_TRUE(standInScanner(testMode, "NODEV000003", &env));
    Resident resident(env);
    ASSERT_TRUE(resident.registered());
    // The scanner's first connection gives it the shipped default profiles, as the file holds them.
    const QString settings = qv::config::QVMonitorConfigController::getQVDazuSettingFilePath();
    QVariantList profiles;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (!QFile::exists(settings)) return false;
            profiles = readWithPlistutil(settings).value("Profiles").toList();
            return !profiles.isEmpty();
        },
        20000))
        << resident.process.readAllStandardError().constData();
    for (const QVariant& p : profiles)
        EXPECT_FALSE(p.toMap().value("ProfileIcon").toString().isEmpty())
            << p.toMap().value("Setting Name").toString().toStdString();
    resident.process.terminate();
    EXPECT_TRUE(resident.process.waitForFinished(qv::testing::programBoundMs(15000)));
    QDir(testMode).removeRecursively();
}

TEST(ResidentProgram, ExtensionApplicationsAreAnsweredThroughAppEvents) {
    // A stand-in application in a bundle of its own: the daemon names a sender by the bundle its
    // executable lies in, whatever the request says.
    const QString bundle = QString::fromStdString(qv::testing::makeTempDir("apps")) + "/Viewer.app";
    const QString executable = bundle + "/Contents/MacOS/Viewer";
    ASSERT_TRUE(QDir().mkpath(bundle + "/Contents/MacOS"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QVH_EXTAPP_SENDER_PATH), executable));
    ASSERT_TRUE(QFile::setPermissions(executable, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    ASSERT_TRUE(qv::plist::writePlist(bundle + "/Contents/Info.plist",
                                      QVariantMap{{"CFBundleIdentifier", "org.example.viewer"}},
                                      qv::plist::Format::Xml));
    Resident resident;
    ASSERT_TRUE(resident.registered());
    auto send = [&](const QString& program, int command) {
        QProcess sender;
        sender.start(program, {QString::number(resident.process.processId()), QString::number(command)});
        if (!sender.waitForFinished(qv::testing::programBoundMs(30000))) return std::string("no answer");
        return (sender.readAllStandardOutput().trimmed() + sender.readAllStandardError().trimmed())
            .toStdString();
    };
    // The daemon joins the bus before its scan run takes the extension interface's events.
    ASSERT_TRUE(
        waitUntil([&] { return send(executable, 1024).find("NotHandled") == std::string::npos; }, 10000));
    EXPECT_EQ(send(executable, 1024), "RC 5") << "an unknown command";
    EXPECT_EQ(send(executable, 256), "RC 6") << "registration: no scanner is connected";
    EXPECT_EQ(send(executable, 512), "RC 4") << "release: nothing is registered";
    EXPECT_EQ(send(executable, 768), "RC 4") << "a scan needs a registration";
    EXPECT_EQ(send(QStringLiteral(QVH_EXTAPP_SENDER_PATH), 256), "RC 153") << "a sender outside any bundle";
    EXPECT_EQ(resident.process.state(), QProcess::Running);
}

namespace {

// A message file for a peer's --send-file: one message or a list of them.
QString messageFile(const QString& name, const QVariant& messages) {
    const QString path = QString::fromStdString(qv::testing::testRoot()) + u'/' + name;
    return qv::plist::writePlist(path, messages, qv::plist::Format::Xml) ? path : QString();
}

} // namespace

TEST(ResidentProgram, RequestsAreCarriedOutOnlyForTheSuitesOwnPrograms) {
    SpawnedResident resident;
    ASSERT_TRUE(resident.registered());
    // The settings as they are, read by the home application.
    QVariantMap common;
    {
        BusPeer home("QuvindraDazuMain",
                     {"--name", "QVXPC_PROCESS_DAZU", "--send", "QVXPC_PROCESS_DEVICE:ACTION_PROFILE_OPEN"},
                     QString());
        ASSERT_TRUE(home.ready());
        ASSERT_TRUE(waitUntil([&] { return !recordsOf(home, "ACTION_PROFILE_OPEN_RE").isEmpty(); }, 10000));
        common = recordsOf(home, "ACTION_PROFILE_OPEN_RE").at(0).value("Common").toMap();
    }
    ASSERT_FALSE(common.isEmpty());

    // Callers that are not the home application ask to change the settings and to scan; each
    // request reaches the daemon (it acknowledges receipt) and is refused there.
    const struct {
        const char* caller;
        QString program;
        QStringList args;
    } strangers[] = {
        {"a copy of the home application in another folder",
         "elsewhere/QuvindraDazuMain",
         {"--name", "QVXPC_PROCESS_DAZU"}},
        {"an unregistered peer naming itself the home application", "QuvindraDazuMain", {}},
    };
    for (const auto& s : strangers) {
        QVariantMap changed = common;
        changed.insert("UserName", QString::fromLatin1(s.caller));
        const QString request = messageFile(
            "stranger.plist", QVariantList{QVariantMap{{"ACTION", "ACTION_ENVSETTING_SAVE"},
                                                       {"SRC_NAME", "QVXPC_PROCESS_DAZU"},
                                                       {"Common", changed}},
                                           QVariantMap{{"ACTION", "ACTION_PROFILE_SCAN"},
                                                       {"SRC_NAME", "QVXPC_PROCESS_DAZU"},
                                                       {"Profile", QVariantMap{{"Profile ID", "P-1"}}}}});
        BusPeer stranger(
            s.program,
            s.args + QStringList{"--send-file", "QVXPC_PROCESS_DEVICE:" + request, "--exit-after-send"},
            QString());
        ASSERT_TRUE(stranger.ready()) << s.caller;
        EXPECT_TRUE(stranger.finish().contains("SENT 0 0")) << s.caller;
    }

    // The home application itself is answered, after anything the strangers' requests could have
    // done. A scan may write only into the user's documents or its profile's own folder: one into
    // another folder is refused (22); one into the documents is taken and finds no scanner (6).
    const QString documents = QDir::homePath() + "/Documents/Scans";
    ASSERT_TRUE(QDir().mkpath(documents));
    const QString outside = QString::fromStdString(qv::testing::makeTempDir("outside"));
    auto scan = [](const char* session, const QString& folder) {
        return QVariantMap{{"ACTION", "ACTION_PROFILE_SCAN"},
                           {"SESSIONID", session},
                           {"Profile", QVariantMap{{"Profile ID", "P-1"}, {"Save Folder", folder}}}};
    };
    const QString requests = messageFile(
        "home.plist", QVariantList{scan("outside", outside), scan("documents", documents),
                                   QVariantMap{{"ACTION", "ACTION_PROFILE_OPEN"}, {"SESSIONID", "open"}}});
    BusPeer home("QuvindraDazuMain",
                 {"--name", "QVXPC_PROCESS_DAZU", "--send-file", "QVXPC_PROCESS_DEVICE:" + requests},
                 QString());
    ASSERT_TRUE(home.ready());
    ASSERT_TRUE(waitUntil([&] { return !recordsOf(home, "ACTION_PROFILE_OPEN_RE").isEmpty(); }, 10000));
    EXPECT_EQ(recordsOf(home, "ACTION_ENVSETTING_SAVE_RE").size(), 0);
    const QList<QVariantMap> scanned = recordsOf(home, "ACTION_PROFILE_SCAN_RE");
    ASSERT_EQ(scanned.size(), 2);
    EXPECT_EQ(scanned.at(0).value("SESSIONID").toString(), "outside");
    EXPECT_EQ(scanned.at(0).value("ERROR_CODE").toInt(), 22);
    EXPECT_EQ(scanned.at(1).value("SESSIONID").toString(), "documents");
    EXPECT_EQ(scanned.at(1).value("ERROR_CODE").toInt(), 6);
    EXPECT_EQ(recordsOf(home, "ACTION_PROFILE_OPEN_RE").at(0).value("Common").toMap().value("UserName"),
              common.value("UserName"));

    // While the daemon runs, nobody else connects under its name: neither a copy of its program, in
    // a trusted folder or elsewhere, nor another of the suite's programs. A copy run as the shipped
    // programs are, without the test's trusted folders, still sees the daemon as one of the suite's.
    QStringList shipped;
    for (char** e = environ; *e; ++e)
        if (!QByteArray(*e).startsWith("QV_PROGRAM_DIRS=")) shipped << QString::fromLocal8Bit(*e);
    const struct {
        const char* caller;
        const char* program;
        std::optional<QStringList> environment;
    } usurpers[] = {
        {"a copy of the daemon in the test's program folder", "QvhResident", std::nullopt},
        {"a copy of the daemon in another folder", "elsewhere/QvhResident", std::nullopt},
        {"a copy of the daemon in another folder, as shipped", "elsewhere/QvhResident", shipped},
        {"the home application's program", "QuvindraDazuMain", std::nullopt},
    };
    for (const auto& u : usurpers) {
        BusPeer usurper(u.program, {"--name", "QVXPC_PROCESS_DEVICE"}, QString(), {u.environment});
        EXPECT_FALSE(usurper.ready()) << u.caller;
        usurper.finish();
        EXPECT_EQ(usurper.exitCode(), 3) << u.caller << ": the peer's exit when its connect is refused";
    }
    EXPECT_EQ(QVXPCService::registeredProcessID("QVXPC_PROCESS_DEVICE"), resident.process.pid());
    // Another instance of the very executable that holds a name takes it over, as a program
    // relaunched while its last instance still ends does.
    BusPeer relaunched("QuvindraDazuMain", {"--name", "QVXPC_PROCESS_DAZU"}, QString());
    ASSERT_TRUE(relaunched.ready());
    EXPECT_EQ(QVXPCService::registeredProcessID("QVXPC_PROCESS_DAZU"), relaunched.pid());
}

// The set-up wizard tells the daemon its window state; each report is answered.
TEST(ResidentProgram, TheWizardsWindowStatesAreAnswered) {
    SpawnedResident resident;
    ASSERT_TRUE(resident.registered());
    auto state = [](const char* session, int windowState) {
        return QVariantMap{{"ACTION", "ACTION_DAZU_WIZARD_STATE"},
                           {"SESSIONID", session},
                           {"SetupType", 0},
                           {"WindowState", windowState}};
    };
    const QString requests = messageFile("wizard.plist", QVariantList{state("panel", 4), state("closed", 0)});
    BusPeer wizard("QVDazuWizard",
                   {"--name", "QVXPC_PROCESS_DAZU_WIZARD", "--send-file", "QVXPC_PROCESS_DEVICE:" + requests},
                   QString());
    ASSERT_TRUE(wizard.ready());
    ASSERT_TRUE(
        waitUntil([&] { return recordsOf(wizard, "ACTION_DAZU_WIZARD_STATE_RE").size() == 2; }, 10000))
        << wizard.finish().toStdString();
    const QList<QVariantMap> replies = recordsOf(wizard, "ACTION_DAZU_WIZARD_STATE_RE");
    EXPECT_EQ(replies[0].value("SESSIONID").toString(), "panel");
    EXPECT_EQ(replies[1].value("SESSIONID").toString(), "closed");
    for (const QVariantMap& r : replies)
        EXPECT_EQ(r.value("ERROR_CODE").toInt(), 0);
    EXPECT_TRUE(resident.process.running());
}
