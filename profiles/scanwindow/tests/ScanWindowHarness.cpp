// The scan window's test harness: the real scan daemon with a two-scanner setting file on the
// program's private bus, and the real profile store and entry controller of the home application.
#include "ScanWindowHarness.h"

#include "qv/profiles/scanwindow/ScanWindowInstall.h"

#include "DaemonBundle.h"
#include "QVMonitorConfigController.h"
#include "qv/profiles/main/QVProfileStoreBinding.h"
#include "qv/profiles/main/QVTaskController.h"

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/ChildProcess.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/ProgramBounds.h"
#include "qv/testing/TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <memory>

#include <unistd.h>

using namespace qv::profiles;

namespace {

constexpr char kFront[] = "SCANWIN0001";
constexpr char kBack[] = "SCANWIN0002";
// Serial number of the scanner the daemon makes up in its no-device mode; its entry serves as the
// template for the front and back scanners.
constexpr char kStandIn[] = "NODEV000051";
constexpr int kDaemonWaitMs = 60000;

// Tests the condition before the deadline in each round, so one that already holds succeeds even
// with no time left. Pending events are handled between tests, since answers that arrive through
// this thread's event loop would otherwise never be seen; the short sleep keeps the loop from
// spinning.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QDeadlineTimer deadline(qint64(qv::testing::programBoundMs(timeoutMs)));
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

QString settingPath() {
    return qv::config::QVMonitorConfigController::getQVDazuSettingFilePath();
}

class Daemon {
public:
    // A started process is not enough: the name on the bus must be registered to this very child,
    // so another process holding the name does not count.
    bool start() {
        if (!process.start(QStringLiteral(QVH_RESIDENT_PATH), {})) return false;
        return waitUntil(
            [&] { return QVXPCService::registeredProcessID("QVXPC_PROCESS_DEVICE") == process.pid(); },
            kDaemonWaitMs);
    }
    // Reports whether the process is really gone, because the setting file is rewritten next and a
    // running daemon could still write to it.
    bool stop() {
        process.terminate(10000);
        return !process.running();
    }
    // Covers the early returns too, so a failed start leaves no daemon behind.
    ~Daemon() { process.kill(); }
    qv::testing::ChildProcess process;
};

// The home application's answers: nothing runs besides the window.
class Host : public QVProfileHost {};

// Declared in the order they are built; the binding refers to the host, so stop takes them down in
// reverse.
std::unique_ptr<Daemon> residentDaemon;
std::unique_ptr<Host> host;
std::unique_ptr<QVProfileStoreBinding> binding;

// The daemon's no-device mode makes its model's profiles once; the fixture then gives the front
// scanner seven profiles (one of another user) and the back scanner, a Harrier, two.
QString writeFixture() {
    // A file left from an earlier run could already hold profiles and end the wait below before
    // the daemon has written anything.
    QFile::remove(settingPath());
    const QString testMode = QString::fromStdString(qv::testing::makeTempDir("nodev"));
    if (!qv::plist::writePlist(testMode + "/QueltQvTestMode.plist",
                               QVariantMap{{"NoDeviceMode", 1}, {"SerialNo", kStandIn}},
                               qv::plist::Format::Xml))
        return "cannot write the test mode";
    qputenv("QVH_TEST_MODE_DIR", testMode.toUtf8());
    {
        Daemon first;
        const bool started = first.start();
        // Cleared before the result is looked at, so that on failure too the variable does not
        // stay set for the second daemon.
        qunsetenv("QVH_TEST_MODE_DIR");
        if (!started) return "the daemon did not start";
        // Waits for the scanner and its profiles both, since the file may list a scanner before
        // any profile is assigned to it.
        if (!waitUntil(
                [] {
                    const QVariantList devices =
                        qv::plist::readPlist(settingPath()).toMap().value("Devices").toList();
                    return !devices.isEmpty() && !devices[0].toMap().value("Profiles").toList().isEmpty();
                },
                kDaemonWaitMs))
            return "the daemon made no profiles";
        if (!first.stop()) return "the daemon did not stop";
    }
    QVariantMap file = qv::plist::readPlist(settingPath()).toMap();
    // The profile the daemon made is the template for all nine, so fields not set below keep
    // values the daemon itself wrote.
    const QVariantMap seed = file.value("Profiles").toList().value(0).toMap();
    const QString owner = seed.value("UserID").toString();
    QVariantList profiles, front, back;
    const char* names[] = {"Invoices",    "Letters", "Contracts", "Receipts", "Cards",
                           "Shared team", "Archive", "Photos",    "Notes"};
    // Indexes 0 to 6 become SW-1 to SW-7 on the front scanner, 7 and 8 become SW-8 and SW-9 on the
    // back one. Colours cycle from 1 to 6: SW-6 has 6 and SW-7 starts again at 1.
    for (int i = 0; i < 9; ++i) {
        QVariantMap p = seed;
        const QString id = QStringLiteral("SW-%1").arg(i + 1);
        p.insert("ProfileID", id);
        p.insert("Setting Name", QString::fromLatin1(names[i]));
        p.insert("UserColor", (i % 6) + 1);
        // The back scanner's second profile sorts its pages by document type.
        // The front scanner's second profile does so too, with settings for each document type.
        if (i == 8 || i == 1) p.insert("DocType", 0);
        if (i == 1) {
            const QVariantMap first = p.value("Configs").toList().value(0).toMap();
            QVariantList configs;
            // Four copies of the first configuration, differing only in their document type, 1 to
            // 4.
            for (int type = 1; type <= 4; ++type) {
                QVariantMap c = first;
                c.insert("DocType", type);
                configs << c;
            }
            p.insert("Configs", configs);
        }
        // SW-6, named Shared team, is the one profile of another user.
        if (i == 5) {
            p.insert("UserID", QStringLiteral("another-user"));
            p.insert("UserName", QStringLiteral("Another user"));
        }
        profiles << p;
        (i < 7 ? front : back) << QVariantMap{{"ID", id}, {"LCDDisplay", 1}};
    }
    file.insert("Profiles", profiles);
    QVariantMap standIn = file.value("Devices").toList().value(0).toMap();
    QVariantMap a = standIn, b = standIn;
    a.insert("DeviceSerialNo", kFront);
    a.insert("DeviceType", 17);
    a.insert("DeviceName", "Front desk");
    a.insert("Profiles", front);
    // The current profile must be one of the scanner's own: SW-1 is in the front list, SW-8 in the
    // back list.
    a.insert("Current Profile ID", "SW-1");
    b.insert("DeviceSerialNo", kBack);
    b.insert("DeviceType", 51);
    b.insert("DeviceName", "Back office");
    b.insert("Profiles", back);
    b.insert("Current Profile ID", "SW-8");
    file.insert("Devices", QVariantList{a, b});
    if (!qv::plist::writePlist(settingPath(), file, qv::plist::Format::Binary))
        return "cannot write the fixture";
    // The daemon opens its profiles on the scanner it last had selected.
    qv::Defaults(qv::config::daemonBundleIdentifier())
        .setValue(QStringLiteral("SelectDevice"), QString::fromLatin1(kFront));
    // With no owner on the template, SW-6 would not differ from the others as another user's
    // profile, so this counts as a failure.
    return owner.isEmpty() ? QString("the daemon's profile has no owner") : QString();
}

} // namespace

namespace scanwindow_test {

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    return waitUntil(done, timeoutMs);
}

QString start() {
    std::string error;
    if (!qv::testing::ensureSessionBus(&error)) return QString::fromStdString(error);
    // Set before any daemon is started, so that the child processes inherit it.
    qputenv("QVH_RESIDENT_USB", "off");
    const QString self = QVXPCService::executablePathOfPid(::getpid());
    // Adds this program's own folder to the list and keeps the entries already there.
    qputenv("QV_PROGRAM_DIRS", qgetenv("QV_PROGRAM_DIRS") + ':' + QFileInfo(self).path().toUtf8());
    // Starts at -1 so that a callback that never came is reported as a failed connection; only an
    // explicit 0 lets the start go on.
    int code = -1;
    qv::dazu::qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    if (code != 0) return QStringLiteral("no bus connection (%1)").arg(code);
    const QString failure = writeFixture();
    if (!failure.isEmpty()) return failure;
    // The second daemon, started only now that the finished fixture is on disk and the first one
    // has stopped.
    residentDaemon = std::make_unique<Daemon>();
    if (!residentDaemon->start()) return "the daemon did not start";
    installScanWindows();
    host = std::make_unique<Host>();
    binding = std::make_unique<QVProfileStoreBinding>(*host, QVTaskController::shared(),
                                                      qv::dazu::qvCommunicateClient());
    return {};
}

// The binding goes first because it was built on the host, and the daemon last, so it outlives its
// clients. Afterwards scanController returns null and the notices do nothing.
void stop() {
    binding.reset();
    host.reset();
    residentDaemon.reset();
}

QVScanViewWndController* scanController() {
    return binding ? binding->mainProfileController()->scanController() : nullptr;
}

void openFromMenu() {
    if (binding)
        binding->mainProfileController()->handlerNotification(
            {{QStringLiteral("ACTION"), QStringLiteral("ACTION_MENUBAR_OPENSCANWINDOW")}});
}

void daemonNotice(const char* action) {
    if (binding)
        binding->mainProfileController()->handlerNotification(
            {{QStringLiteral("ACTION"), QString::fromLatin1(action)}});
}

QString settingFile() {
    return settingPath();
}

} // namespace scanwindow_test
