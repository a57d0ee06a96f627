#pragma once

// The daemon's answers to the home application's requests, without a real scanner: the test program
// connects as the daemon, its UI controller takes each request as it would from the bus, and a
// scripted peer plays the home application and records the answers.

#include "QVScanController.h"
#include "QVUIController.h"
#include "QVXPCController.h"

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/device/QVDevCtl.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>

namespace qv::resident::testing {

class UiRequestsFixture : public ::testing::Test {
protected:
    // `usb`: the bus the scan controller's USB and network connections are made over (none without).
    explicit UiRequestsFixture(usb::UsbBackend* usb = nullptr) : scan(usb) {}
    static void SetUpTestSuite() {
        QVXPCService::setProcessNameOverride("QVXPC_PROCESS_DEVICE", qv::testing::selfProcessName());
    }
    // The last connected scanner is `serial`, of `deviceType`.
    void setUpFor(const char* serial, int deviceType) {
        xpc.connectXPCService();
        ASSERT_TRUE(xpc.isConnected());
        home = std::make_unique<qv::testing::BusPeer>(
            "QuvindraDazuMain", QStringList{"--name", "QVXPC_PROCESS_DAZU"}, "QVXPC_PROCESS_DEVICE");
        ASSERT_TRUE(home->ready());
        ui.setScanController(&scan);
        scan.setUIController(&ui);
        config.lastConnectedSerial = serial;
        config.devices[serial][kDevDeviceType] = deviceType;
    }
    void TearDown() override {
        scan.setActiveDevice(nullptr);
        xpc.disConnectXPCService();
    }
    // The last connected scanner, of `type`, is on USB.
    void connectScanner(int type) {
        device.SetHardwareType(uint8_t(type));
        scan.m_ucHardWareType = uint8_t(type);
        scan.m_serialByType[uint8_t(type)] = config.lastConnectedSerial;
        scan.setActiveDevice(&device);
        ui.m_isUIDeviceConnected = true;
    }
    // The request as the home application sends it, in a session of its own.
    QVariantMap message(const QString& action, QVariantMap request = {}) {
        request.insert("ACTION", action);
        request.insert("SESSIONID", QString("req-%1").arg(++sessions));
        request.insert("SRC_NAME", "QVXPC_PROCESS_DAZU");
        return request;
    }
    // Hands the request to the daemon; returns its session.
    QString send(const QString& action, QVariantMap request = {}) {
        const QVariantMap m = message(action, std::move(request));
        ui.doWithReceiveXPCMessage(m);
        return m.value("SESSIONID").toString();
    }
    std::optional<QVariantMap> answerTo(const QString& action, const QString& session) {
        for (const QVariantMap& r : home->records(action + "_RE"))
            if (r.value("SESSIONID") == session) return r;
        return std::nullopt;
    }
    // Sends the request and waits for the answer of its session (empty, and a failure, without one).
    QVariantMap ask(const QString& action, QVariantMap request = {}, int timeoutMs = 10000) {
        const QString session = send(action, std::move(request));
        std::optional<QVariantMap> answer;
        EXPECT_TRUE(qv::testing::waitUntil([&] { return (answer = answerTo(action, session)).has_value(); },
                                           timeoutMs))
            << qUtf8Printable(action);
        return answer.value_or(QVariantMap{});
    }
    int code(const QString& action, QVariantMap request = {}) {
        return ask(action, std::move(request)).value("ERROR_CODE", -1).toInt();
    }

    InMemoryMonitorConfig config;
    QVScanController scan;
    QVXPCController xpc;
    QVUIController ui{&config, &xpc};
    qv::device::QVDevCtl device{&scan};
    std::unique_ptr<qv::testing::BusPeer> home;
    int sessions = 0;
};

} // namespace qv::resident::testing
