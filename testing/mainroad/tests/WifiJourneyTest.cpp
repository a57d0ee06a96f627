// The set-up wizard's Wi-Fi road against the test build of the scan daemon, whose network holds the
// touch-panel personas of the network scanner simulator. The daemon runs in a private network
// namespace of its own (tests/private_network.sh), so that its search's broadcast never leaves this
// machine; without one the tests skip.
#include "RoadPrograms.h"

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
        prepareRoad({"QVH_SIMULATED_NETWORK_PERSONAS=1"});
    }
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
