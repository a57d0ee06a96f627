// The set-up wizard's Wi-Fi road against the test build of the scan daemon, whose network holds the
// touch-panel personas of the network scanner simulator. The daemon runs in a private network
// namespace of its own (tests/private_network.sh), so that its search's broadcast never leaves this
// machine; without one the tests skip.
#include "RoadPrograms.h"

#include "QVMonitorConfigController.h"
#include "qv/netsim/TouchPanelPersonas.h"
#include "qv/testing/BusPeer.h"

using namespace qv::mainroad;

namespace {

// Whether this machine lets a test make a network namespace with its own links.
bool privateNetworksHere() {
    return runTool(QStringLiteral("/bin/sh"), {QStringLiteral(QV_PRIVATE_NETWORK), QStringLiteral("true")})
        .has_value();
}

class WifiRoad : public RoadPrograms {
protected:
    void SetUp() override {
        RoadPrograms::SetUp();
        if (!privateNetworksHere()) GTEST_SKIP() << "no private network namespace can be made here";
        setUpRoad();
    }
    // The programs' environment, once the test's own system services are in place.
    virtual void setUpRoad() { prepareRoad({"QVH_SIMULATED_NETWORK_PERSONAS=1"}); }
    // The test build of the daemon in its private network, once it has opened its USB scanner and
    // its network personas answer.
    void startDaemon() {
        daemon = std::make_unique<Program>(
            QStringLiteral("/bin/sh"), environment,
            QStringList{QStringLiteral(QV_PRIVATE_NETWORK), QStringLiteral(QV_SIMULATED_USB_DAEMON)});
        ASSERT_TRUE(daemon->started());
        if (!daemon->waitForLine("simulated network scanners answer", kStartBoundMs) ||
            !daemon->waitForLine(kUsbScannerConnected, kStartBoundMs))
            FAIL() << "the daemon did not start its scanners:\n" << daemon->output().constData();
    }
    // What a program registered as the wizard is answered to `message`: every reply `reply` that
    // came until `done` held for them, or the bound passed.
    QList<QVariantMap> ask(QVariantMap message, const QString& reply,
                           const std::function<bool(const QList<QVariantMap>&)>& done) {
        const QString request = path(qv::paths::cachesDir()) + "/wizard-request.plist";
        message.insert("SESSIONID", QString("wizard-%1").arg(++requests));
        message.insert("SRC_NAME", "QVXPC_PROCESS_DAZU_WIZARD");
        if (!qv::plist::writePlist(request, message, qv::plist::Format::Xml)) return {};
        // The daemon is the test build, one of the suite's programs from its own folder.
        qv::testing::ChildOptions options;
        options.environment = environment;
        qv::testing::BusPeer wizard(
            "QVDazuWizard",
            {"--name", "QVXPC_PROCESS_DAZU_WIZARD", "--send-file", "QVXPC_PROCESS_DEVICE:" + request},
            QString(), options);
        if (!wizard.ready()) return {};
        qv::testing::waitUntil([&] { return done(wizard.records(reply)); },
                               qv::testing::programBoundMs(kStartBoundMs));
        if (wizard.records(reply).isEmpty()) {
            wizard.stop();
            ADD_FAILURE() << "no " << reply.toStdString() << ":\n" << wizard.finish().constData();
        }
        return wizard.records(reply);
    }
    int requests = 0;
};

// The search's answers for a model: the scanners of each answer by serial number.
QList<QStringList> serialsOf(const QList<QVariantMap>& answers) {
    QList<QStringList> out;
    for (const QVariantMap& a : answers) {
        QStringList serials;
        for (const QVariant& s : a.value("WifiScanners").toList())
            serials << s.toMap().value("DeviceSerialNo").toString();
        out << serials;
    }
    return out;
}

QString describe(const QVariantMap& answer) {
    QStringList parts;
    for (auto it = answer.begin(); it != answer.end(); ++it)
        parts << it.key() + '=' + it.value().toString();
    return parts.join(", ");
}

// The serial numbers of the scanners the daemon keeps records of, as plistutil reads its settings.
QStringList storedSerials() {
    QStringList serials;
    const QString file = qv::config::QVMonitorConfigController::getQVDazuSettingFilePath();
    for (const QVariant& d : readWithPlistutil(file).value("Devices").toList())
        serials << d.toMap().value("DeviceSerialNo").toString();
    return serials;
}

bool finished(const QList<QVariantMap>& answers) {
    return !answers.isEmpty() && answers.last().value("SearchFinished").toInt() == 1;
}

} // namespace

// The daemon's network search finds the personas of the model asked for, in their own network:
// the Falcons that answer (not the silent one), and the Condor only when the Condor is asked for.
TEST_F(WifiRoad, TheDaemonsSearchFindsThePersonasOfTheModelAskedFor) {
    startDaemon();
    if (HasFatalFailure()) return;
    const struct {
        int type;
        QStringList serials;
    } cases[] = {{17, {QString::fromStdString(qv::netsim::kNetFalconSerial)}},
                 {19, {QString::fromStdString(qv::netsim::kNetCondorSerial)}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const QList<QVariantMap> answers =
            ask({{"ACTION", "ACTION_DEVICE_BRACKEN_SEARCH"}, {"DeviceType", c.type}},
                "ACTION_DEVICE_BRACKEN_SEARCH_RE", finished);
        ASSERT_TRUE(finished(answers))
            << answers.size() << " answers, the last "
            << (answers.isEmpty() ? QString() : describe(answers.last())).toStdString() << "\n"
            << daemon->output().constData();
        for (const QVariantMap& a : answers)
            EXPECT_EQ(a.value("ERROR_CODE", -1).toInt(), 0);
        EXPECT_EQ(serialsOf(answers).last(), c.serials) << answers.size() << " answers\n"
                                                        << daemon->output().constData();
    }
}

// The wizard's two connection requests for the Falcon the search found: the first connects it over
// the network, the second adds it; the daemon keeps its record under its serial number.
TEST_F(WifiRoad, TheDaemonConnectsAndAddsTheFalconFoundOnTheNetwork) {
    startDaemon();
    if (HasFatalFailure()) return;
    const QString serial = QString::fromStdString(qv::netsim::kNetFalconSerial);
    ASSERT_TRUE(finished(ask({{"ACTION", "ACTION_DEVICE_BRACKEN_SEARCH"}, {"DeviceType", 17}},
                             "ACTION_DEVICE_BRACKEN_SEARCH_RE", finished)));
    for (const int step : {0, 1}) {
        SCOPED_TRACE(step);
        const QList<QVariantMap> answers =
            ask({{"ACTION", "ACTION_DEVICE_WIFI_CONNECT"},
                 {"ConnectionType", 1},
                 {"DeviceType", 17},
                 {"DeviceSerialNo", serial},
                 {"SyncProfile", step},
                 {"IsSkipFirmUpdate", 0},
                 {"SearchType", 0},
                 {"WifiToolMode", 0}},
                "ACTION_DEVICE_WIFI_CONNECT_RE", [](const QList<QVariantMap>& a) { return !a.isEmpty(); });
        ASSERT_EQ(answers.size(), 1) << daemon->output().constData();
        EXPECT_EQ(answers.front().value("ERROR_CODE", -1).toInt(), 0)
            << describe(answers.front()).toStdString() << "\n"
            << daemon->output().constData();
        EXPECT_EQ(answers.front().value("DeviceSerialNo").toString(), serial)
            << describe(answers.front()).toStdString();
    }
    EXPECT_TRUE(storedSerials().contains(serial)) << storedSerials().join(", ").toStdString();
}

#ifdef QV_WIZARD_PATH // the wizard is part of this build

#include "qv/testing/DBusFixture.h"
#include "qv/testing/FakeSystemServices.h"
#include "qv/testing/Goldens.h"

#include <QImage>

namespace {

// The screen of the virtual display as ImageMagick's import takes it; null when it could not.
QImage screen() {
    const auto png = runTool(QStringLiteral("import"), {"-window", "root", "png:-"});
    return png ? QImage::fromData(*png, "PNG") : QImage();
}

// Whether `shot` shows the wizard's picture `name` somewhere, drawn as it is (its opaque pixels,
// each channel within a few levels).
bool shows(const QImage& shot, const QString& name) {
    const QImage picture =
        QImage(QStringLiteral(QV_WIZARD_IMAGES "/") + name + ".png").convertToFormat(QImage::Format_ARGB32);
    if (shot.isNull() || picture.isNull()) return false;
    const QImage screen = shot.convertToFormat(QImage::Format_RGB32);
    std::vector<QPoint> opaque;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) == 255) opaque.emplace_back(x, y);
    if (opaque.empty()) return false;
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
               std::abs(qBlue(a) - qBlue(b)) <= 8;
    };
    for (int top = 0; top + picture.height() <= screen.height(); ++top)
        for (int left = 0; left + picture.width() <= screen.width(); ++left) {
            bool all = true;
            for (size_t i = 0; all && i < opaque.size(); ++i) {
                const QPoint p = opaque[(i * 7919) % opaque.size()]; // spread, so that a miss is seen soon
                all = near(screen.pixel(left + p.x(), top + p.y()), picture.pixel(p));
            }
            if (all) return true;
        }
    return false;
}

// The road with the real wizard on the test's virtual display, read and pressed as an assistive tool
// does, and the computer's Wi-Fi on and joined to a network (the stand-in NetworkManager).
class WifiJourney : public WifiRoad {
protected:
    void setUpRoad() override {
        if (!qv::testing::VirtualDisplay::shared().ok())
            GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
        std::string error;
        ASSERT_TRUE(qv::testing::ensureSystemBus(&error)) << error;
        networkManager = std::make_unique<qv::testing::FakeNetworkManager>();
        ASSERT_TRUE(networkManager->isValid());
        networkManager->setWifi(true, "Office");
        WifiRoad::setUpRoad();
        startAccessibility();
    }
    void TearDown() override {
        if (wizard && wizard->running()) wizard->quit(15000);
        WifiRoad::TearDown();
    }
    void startWizard(const QStringList& arguments) {
        QStringList env = environment;
        env.removeAll(QStringLiteral("QT_QPA_PLATFORM=offscreen"));
        env << "QT_QPA_PLATFORM=xcb"
            << "LANG=en_US.UTF-8"
            << "LC_ALL=en_US.UTF-8"
            << "QV_ALERT_RECORD=" + alerts;
        wizard = std::make_unique<Program>(QStringLiteral(QV_WIZARD_PATH), env, arguments);
        ASSERT_TRUE(wizard->started());
    }
    // Waits for the wizard to show `page` (one of its texts, or of its controls of `pageRole`) and
    // presses its control of `role` named `name` (no role: presses nothing); what showed when it did
    // not. `shown` holds the controls of `pageRole` when it pressed.
    bool step(const QString& page, const QString& role, const QString& name, const QString& action = {},
              const QString& pageRole = QStringLiteral("label")) {
        QStringList press{QStringLiteral(QV_ATSPI_PRESS),
                          "--pid",
                          QString::number(wizard->pid()),
                          "--role",
                          role,
                          "--name",
                          name};
        if (!action.isEmpty()) press << "--action" << action;
        std::optional<QStringList> shown;
        bool pressed = false;
        for (const auto end = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(qv::testing::programBoundMs(kStartBoundMs));
             !pressed && wizard->running() && std::chrono::steady_clock::now() < end;) {
            wizard->readOutput(100);
            shown = accessibleNames(wizard->pid(), pageRole);
            if (shown && shown->contains(page))
                pressed = role.isEmpty() || runTool("python3", press).has_value();
        }
        if (shown) this->shown = *shown;
        EXPECT_TRUE(pressed) << "the page \"" << page.toStdString() << "\" with its " << role.toStdString()
                             << " \"" << name.toStdString() << "\" did not show; it shows:\n"
                             << (shown ? shown->join('\n').toStdString() : std::string("nothing")) << "\n"
                             << wizard->output().constData() << "\nThe daemon:\n"
                             << (daemon ? daemon->output().constData() : "");
        return pressed;
    }
    std::unique_ptr<qv::testing::FakeNetworkManager> networkManager;
    std::unique_ptr<Program> wizard;
    QStringList shown;
    QString alerts = path(qv::paths::cachesDir()) + "/wizard-alerts.txt";
};

} // namespace

// A user adds a Falcon that is to work over Wi-Fi: the model page, the Wi-Fi link of the cable page,
// the access-point and panel pages, the list page where the persona on the network shows, and its
// connection, up to the completion page.
TEST_F(WifiJourney, AFalconOnTheNetworkIsAddedThroughTheWifiRoad) {
    startDaemon();
    if (HasFatalFailure()) return;
    startWizard({"-add"});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(step("Select your scanner", "table cell", "Falcon", "toggle"));
    ASSERT_TRUE(step("Select your scanner", "push button", "Begin the setup"));
    ASSERT_TRUE(step("Connect the scanner to the computer.", "link",
                     "Place the scanner where it can reach the access point."));
    ASSERT_TRUE(step("Connect the scanner to a wireless access point.", "push button", "Next"));
    ASSERT_TRUE(step("Open the scanner and turn it on", "push button", "Next"));
    ASSERT_TRUE(step("The touch panel moves to the next screen.", "push button", "Next"));
    ASSERT_TRUE(step("Connect to the access point.", "push button", "Next"));
    ASSERT_TRUE(step("Show the home screen", "push button", "Next"));
    // The list shows the Falcon that answers; not the silent one, nor the Condor.
    ASSERT_TRUE(step("Falcon at the desk", "push button", "Next", {}, "table cell"));
    EXPECT_EQ(shown.filter(" at the desk"), QStringList{"Falcon at the desk"})
        << shown.join('\n').toStdString();
    // Connected over the network: the connected page shows the scanner at the access point, and
    // the daemon keeps the Falcon's record.
    ASSERT_TRUE(step("The scanner is connected.", {}, {}));
    QImage shot;
    EXPECT_TRUE(qv::testing::waitUntil(
        [&] {
            shot = screen();
            return shows(shot, "img_success_acpoint");
        },
        qv::testing::programBoundMs(kStartBoundMs)))
        << "the connected page does not show the access-point picture";
    EXPECT_FALSE(shows(shot, "img_success_usb"));
    ASSERT_TRUE(step("The scanner is connected.", "push button", "Next"));
    ASSERT_TRUE(step("The scanner is ready to use.", "push button", "Close"));
    EXPECT_TRUE(wizard->waitForEnd(kStartBoundMs)) << "the wizard did not end";
    const QStringList serials = storedSerials();
    EXPECT_TRUE(serials.contains(QString::fromStdString(qv::netsim::kNetFalconSerial)))
        << serials.join(", ").toStdString() << "\n"
        << daemon->output().constData();
    QFile shownAlerts(alerts);
    EXPECT_FALSE(shownAlerts.open(QIODevice::ReadOnly) && !shownAlerts.readAll().isEmpty())
        << "an alert showed";
}

#endif
