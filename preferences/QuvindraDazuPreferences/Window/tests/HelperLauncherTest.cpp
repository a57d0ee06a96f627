// The helper programs started from the preferences: stand-ins registered under the helpers' bundle
// identifiers record how they were started; the scan daemon is a scripted peer on a private bus.

#include "qv/preferences/window/HelperLauncher.h"

#include "QVDispatch/NotificationCenter.h"
#include "dazu/QVCommunicationClient.h"
#include "dazu/common/BundleIds.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/Vocabulary.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WaitUntil.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

using namespace qv::preferences;
using qv::testing::waitUntil;

namespace {

// Checks how helper programs are started: which program is chosen, which arguments reach it, what
// is remembered about it and which notification goes out. An executable is copied under the
// helper's name and entered in the shared launch registry; at each start it adds one tab-separated
// line to a record file, which the tests poll. The wizard test also puts a scripted daemon on the
// session bus and compares the arguments built from its answer. The last test checks a list of
// applications and starts no process.
QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "qvpreferences_launcher_tests";
    static char* argv[] = {name, nullptr};
    static auto* a = new QCoreApplication(argc, argv);
    return *a;
}

// A copy of the stand-in under the helper's program name, registered under its bundle identifier;
// it appends its name and arguments to `record`.
void registerHelper(const char* bundleId, const QString& name, const QString& dir, const QString& record) {
    const QString copy = dir + "/" + name;
    // QFile::copy() does not overwrite an existing file, so an earlier copy has to go first.
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_FAKEHELPER_PATH), copy));
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qv::launch::Registry::shared().setProgram(
        {QString::fromLatin1(bundleId), copy, {"--record", record}, {}});
}

QStringList lines(const QString& record) {
    QFile f(record);
    // Before the helper's first write there is no file; that reads as no lines, so a poll can
    // start right after the launch.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

struct Posted {
    QStringList names;
    qv::ObserverToken token;
    Posted() {
        // The empty name lets every notification through, and the prefix test picks the launch
        // ones, whatever their ending. The block holds this, so the observer must be removed
        // before the object dies, which the destructor does.
        token = qv::NotificationCenter::defaultCenter().addObserver(
            {}, nullptr, [this](const qv::Notification& n) {
                if (n.name.startsWith("AppDidLaunchNotification")) names << n.name;
            });
    }
    ~Posted() { qv::NotificationCenter::defaultCenter().removeObserver(token); }
};

} // namespace

TEST(HelperLauncher, HelpersStartByBundleIdAndAreRemembered) {
    app();
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("helpers"));
    const QString record = dir + "/record.txt";
    qv::launch::Registry::shared().clear();
    registerHelper(qv::dazu::QUELTQVFIRMWAREUPDATE_BUNDLEID, "QueltQvFirmwareUpdate", dir, record);
    Posted posted;

    // Not installed: false, nothing posted, nothing remembered.
    EXPECT_FALSE(launchApp(qint64(QVPAppType::QueltQvWifiTool), {"-a"}, nullptr, true));
    EXPECT_FALSE(appLaunching());
    EXPECT_TRUE(posted.names.isEmpty());

    // Any type above 1 is the firmware tool; the arguments reach it unchanged.
    ASSERT_TRUE(launchApp(7, {"/tmp/status file.plist"}, nullptr, true));
    // launchApp() returns before the helper has written its line, hence the wait. The path with a
    // space arrives as one argument, since the record separates arguments by tabs.
    ASSERT_TRUE(waitUntil([&] { return lines(record).size() == 1; }, 10000));
    EXPECT_EQ(lines(record).value(0), "QueltQvFirmwareUpdate\t/tmp/status file.plist");
    ASSERT_TRUE(appLaunching());
    EXPECT_EQ(appLaunching()->bundleId, QString::fromLatin1(qv::dazu::QUELTQVFIRMWAREUPDATE_BUNDLEID));
    EXPECT_EQ(appProcessIdentifier(), appLaunching()->pid);
    EXPECT_EQ(posted.names, QStringList{"AppDidLaunchNotificationForPre"});

    // Missing again afterwards: the last helper stays remembered.
    const pid_t last = appLaunching()->pid;
    // The registry entry stays while its file goes, so the launch fails although the bundle
    // identifier is still known.
    QFile::remove(dir + "/QueltQvFirmwareUpdate");
    EXPECT_FALSE(launchApp(2, {}, nullptr, false));
    EXPECT_EQ(appProcessIdentifier(), last);
    EXPECT_EQ(posted.names.size(), 1);
}

TEST(HelperLauncher, TheWizardStartsWithTheDaemonsUsbScanners) {
    app();
    std::string error;
    ASSERT_TRUE(qv::testing::ensureSessionBus(&error)) << error;
    int code = -1;
    // The bus has to exist before the client connects. The code starts at -1, so a callback that
    // had not run by the next line would fail the check.
    qv::dazu::qvCommunicateClient().connectXPC([&](const auto& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("wizard"));
    const QString record = dir + "/record.txt";
    registerHelper(qv::dazu::QVHOMEWIZARD_BUNDLEID, "QVDazuWizard", dir, record);
    const QString usb = dir + "/usb.plist";
    ASSERT_TRUE(qv::plist::writePlist(usb, QVariantList{16, 19}, qv::plist::Format::Xml));

    struct Case {
        const char* what;
        QStringList rules;
        const char* expected;
    } cases[] = {
        {"two scanners and the panel status",
         {"ACTION_DAZU_WIZARD_DEVICE_CONNECT setfile USBConnectDevice " + usb,
          "ACTION_DAZU_WIZARD_DEVICE_CONNECT set LCDStatus 1", "ACTION_DAZU_WIZARD_DEVICE_CONNECT reply"},
         "QVDazuWizard\t-setup\t16\t19\tLCDStatus1"},
        {"no panel status",
         {"ACTION_DAZU_WIZARD_DEVICE_CONNECT setfile USBConnectDevice " + usb,
          "ACTION_DAZU_WIZARD_DEVICE_CONNECT reply"},
         "QVDazuWizard\t-setup"},
        {"no daemon to ask", {}, "QVDazuWizard\t-setup"},
    };
    int started = 0;
    // The scanner numbers 16 and 19 are passed on only together with a panel status. With the same
    // scanner list but no LCDStatus, the wizard gets the bare mode, just as when no daemon
    // answers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList args{"--name", "QVXPC_PROCESS_DEVICE"};
        for (const QString& r : c.rules)
            args << "--on" << r;
        // The peer lives for one pass of the loop, so the last case, which has no rules, really
        // finds no daemon on the bus.
        std::unique_ptr<qv::testing::BusPeer> daemon;
        if (!c.rules.isEmpty()) {
            daemon = std::make_unique<qv::testing::BusPeer>("QvhResident", args);
            ASSERT_TRUE(daemon->ready());
        }
        launchWizardWithMode("-setup", nullptr, true);
        // The record file grows over all cases; the wait is for as many lines as there were
        // starts, and the last line belongs to this case.
        ++started;
        ASSERT_TRUE(waitUntil(
            [&] {
                QCoreApplication::processEvents();
                return lines(record).size() == started;
            },
            20000));
        EXPECT_EQ(lines(record).last(), c.expected);
    }
    // One entry that is not a number discards the whole list and the status with it: neither 16
    // nor the status is passed.
    EXPECT_EQ(wizardArguments("-m", QVariantList{16, "x"}, QVariant(1)), QStringList{"-m"});
}

TEST(HelperLauncher, TheOcrSuiteNeedsItsFourApplications) {
    using B = qv::profiles::QVApplicationBundle;
    const auto app = [](B b) {
        qv::profiles::QVExtApplication a;
        a.ApplicationBundle = qv::profiles::rawString(b);
        return a;
    };
    const QList<qv::profiles::QVExtApplication> four{app(B::AppBundle_Word), app(B::AppBundle_Excel),
                                                     app(B::AppBundle_PowerPoint),
                                                     app(B::AppBundle_SearchablePDF)};
    // The list must be exactly these four. Three of them fail, and so do the four with Word named
    // a second time.
    EXPECT_TRUE(checkForOcrSuiteIsValid(four));
    EXPECT_FALSE(checkForOcrSuiteIsValid(four.mid(0, 3)));
    EXPECT_FALSE(checkForOcrSuiteIsValid(four + QList{app(B::AppBundle_Word)}));
    EXPECT_FALSE(checkForOcrSuiteIsValid({}));
}
