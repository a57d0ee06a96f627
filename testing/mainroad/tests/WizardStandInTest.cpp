// The set-up wizard's USB road against the real daemon in its no-device mode (the run script's
// daemon): the stand-in scanner answers as a connected scanner of the model the wizard asks for.
#include "RoadPrograms.h"

#include "qv/testing/BusPeer.h"

using namespace qv::mainroad;

namespace {

class WizardStandIn : public RoadPrograms {
protected:
    // The wizard sends `message` to the daemon: the daemon's answer `reply`, or empty when none came
    // within the bound.
    QVariantMap ask(QVariantMap message, const QString& reply) {
        const QString request = path(qv::paths::cachesDir()) + "/wizard-request.plist";
        message.insert("SESSIONID", QString("wizard-%1").arg(++requests));
        message.insert("SRC_NAME", "QVXPC_PROCESS_DAZU_WIZARD");
        if (!qv::plist::writePlist(request, message, qv::plist::Format::Xml)) return {};
        qv::testing::BusPeer wizard(
            "QVDazuWizard",
            {"--name", "QVXPC_PROCESS_DAZU_WIZARD", "--send-file", "QVXPC_PROCESS_DEVICE:" + request},
            QString());
        if (!wizard.ready()) return {};
        const auto answered = [&] { return !wizard.records(reply).isEmpty(); };
        if (!qv::testing::waitUntil(answered, qv::testing::programBoundMs(20000))) {
            wizard.stop();
            ADD_FAILURE() << "no " << reply.toStdString() << " to "
                          << message.value("ACTION").toString().toStdString() << ":\n"
                          << wizard.finish().constData();
            return {};
        }
        synced += wizard.records("ACTION_DEVICE_SYNC").size();
        return wizard.records(reply).at(0);
    }
    // The wizard's USB connection of a scanner of `type`: the first step (`step` 0) connects it, the
    // second (1) adds it.
    QVariantMap connectOverUsb(int type, int step) {
        return ask({{"ACTION", "ACTION_DEVICE_WIFI_CONNECT"},
                    {"ConnectionType", 3},
                    {"DeviceType", type},
                    {"SyncProfile", step},
                    {"IsSkipFirmUpdate", 0},
                    {"SearchType", 0},
                    {"WifiToolMode", 0}},
                   "ACTION_DEVICE_WIFI_CONNECT_RE");
    }
    QVariantMap windowState(int state) {
        return ask({{"ACTION", "ACTION_DAZU_WIZARD_STATE"},
                    {"WindowState", state},
                    {"DeviceType", 17},
                    {"SetupType", 0}},
                   "ACTION_DAZU_WIZARD_STATE_RE");
    }
    int requests = 0;
    // The daemon's notices that it sets up the scanner the wizard waits for.
    qsizetype synced = 0;
};

} // namespace

// The wizard's window opens, connects the scanner it was told of over USB in its two steps and
// closes; each model the USB road sets up is connected as that model, with the stand-in's serial
// number, and no step of the connection talks to a scanner that is not there.
TEST_F(WizardStandIn, TheWizardsScannerIsConnectedAsTheModelItAsksFor) {
    startPrograms();
    if (HasFatalFailure()) return;
    for (const int type : {50, 51}) {
        SCOPED_TRACE(type);
        const qsizetype from = daemon->output().size();
        EXPECT_EQ(windowState(1).value("ERROR_CODE", -1).toInt(), 0);
        EXPECT_EQ(windowState(2).value("ERROR_CODE", -1).toInt(), 0);
        for (const int step : {0, 1}) {
            SCOPED_TRACE(step);
            const QVariantMap answer = connectOverUsb(type, step);
            EXPECT_EQ(answer.value("ERROR_CODE", -1).toInt(), 0) << daemon->output().mid(from).constData();
            EXPECT_EQ(answer.value("CurrentDevice").toInt(), type);
            EXPECT_EQ(answer.value("State").toInt(), step);
            EXPECT_EQ(answer.value("DeviceSerialNo").toString(), "NODEV000001");
        }
        // Each arrival of the scanner for the wizard's request is told to the wizard before the answer.
        EXPECT_EQ(synced, 2);
        synced = 0;
        EXPECT_EQ(windowState(0).value("ERROR_CODE", -1).toInt(), 0);
        readOutputs(0);
        const QString log = QString::fromUtf8(daemon->output().mid(from));
        EXPECT_FALSE(log.contains("DataIn size is incorrect")) << log.toStdString();
        EXPECT_FALSE(log.contains("postExecAppProcessForTamarack")) << log.toStdString();
    }
    EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
}

// The Harrier's open-the-scanner page asks until the scanner can be set up: the stand-in can.
TEST_F(WizardStandIn, TheHarriersPollIsAnswered) {
    startPrograms();
    if (HasFatalFailure()) return;
    const QVariantMap answer = ask({{"ACTION", "ACTION_DEVICE_IS_CONNECT"}}, "ACTION_DEVICE_IS_CONNECT_RE");
    EXPECT_EQ(answer.value("ERROR_CODE", -1).toInt(), 0) << daemon->output().constData();
    EXPECT_EQ(answer.value("BConnect", -1).toInt(), 0);
    EXPECT_EQ(answer.value("DeviceType").toInt(), 51);
    EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
}
