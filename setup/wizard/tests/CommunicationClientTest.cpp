// The bus client's messages and how answers and broadcasts reach their closures.

#include "QVCommunicationClient.h"

#include <gtest/gtest.h>

using namespace qv::wizard;

namespace {

QVDevice record(const QString& serial, const QString& mac, qint64 skip) {
    QVDevice d;
    d.DeviceSerialNo = serial;
    d.MacAddress = mac;
    d.DeviceType = 50;
    d.IsSkipFirmUpdate = skip;
    d.SearchType = 1;
    return d;
}

TEST(CommunicationClient, ConnectPayloadCarriesOnlyTheKeysThatApply) {
    struct Case {
        const char* name;
        std::optional<QVDevice> device;
        QString ip;
        ConnectMode mode;
        QVariantMap expected;
    };
    const QVariantMap tail{{"WifiToolMode", 0}, {"SyncProfile", 7}};
    auto with = [&](QVariantMap m, ConnectMode mode) {
        m.insert(tail);
        m.insert("ConnectionType", qint64(mode));
        return m;
    };
    const Case cases[] = {
        {"empty serial and address", record("", "", 0), "", ConnectMode::UsbConnectMode,
         with({{"DeviceType", 50}, {"IsSkipFirmUpdate", 0}, {"SearchType", 1}}, ConnectMode::UsbConnectMode)},
        {"full record, never update sent as skip", record("SN1", "aa:bb", 2), "10.0.0.2",
         ConnectMode::WifiConnectMode,
         with({{"DeviceSerialNo", "SN1"},
               {"MacAddress", "aa:bb"},
               {"DeviceType", 50},
               {"IsSkipFirmUpdate", 1},
               {"SearchType", 1}},
              ConnectMode::WifiConnectMode)},
        {"skip 3 unchanged", record("SN1", "", 3), "", ConnectMode::UsbConnectMode,
         with({{"DeviceSerialNo", "SN1"}, {"DeviceType", 50}, {"IsSkipFirmUpdate", 3}, {"SearchType", 1}},
              ConnectMode::UsbConnectMode)},
        {"no record, address mode with address", std::nullopt, "10.0.0.2", ConnectMode::IpAddressConnectMode,
         with({{"IP", "10.0.0.2"}}, ConnectMode::IpAddressConnectMode)},
        {"no record, address mode without address", std::nullopt, "", ConnectMode::IpAddressConnectMode,
         with({}, ConnectMode::IpAddressConnectMode)},
        {"USB mode with an address sends none", std::nullopt, "10.0.0.2", ConnectMode::UsbConnectMode,
         with({}, ConnectMode::UsbConnectMode)},
    };
    for (const Case& c : cases) {
        const QVariantMap got = QVCommunicationClient::connectPayload(c.device, c.ip, c.mode, 7, false);
        EXPECT_EQ(got.keys(), c.expected.keys()) << c.name;
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(got.value(it.key()).toString(), it.value().toString())
                << c.name << " " << it.key().toStdString();
        // Integers go as integers.
        EXPECT_EQ(got.value("ConnectionType").typeId(), QMetaType::LongLong) << c.name;
    }
    EXPECT_EQ(QVCommunicationClient::connectPayload({}, {}, ConnectMode::WifiConnectMode, 0, true)
                  .value("WifiToolMode"),
              QVariant(qint64(1)));
}

TEST(CommunicationClient, AnswersReachTheirSessionEveryTimeAndBroadcastsFollow) {
    QVCommunicationClient client(nullptr);
    QStringList calls;
    client.registerNotifacation(
        [&](const QVariantMap& m) { calls << "broadcast:" + m.value("ACTION").toString(); });
    int searchAnswers = 0;
    client.XPCDeviceBrackenSearch(DeviceType::Device_PLOVER, [&](const QVariantMap&) { ++searchAnswers; },
                                  {});
    const QString search = client.lastSessionID();
    client.XPCDeviceIsUsbCableRemove(
        [&](const QVariantMap& m) { calls << "request:" + m.value("ACTION").toString(); }, {});
    const QString pending = client.lastSessionID();
    ASSERT_NE(search, pending);
    EXPECT_EQ(search, search.toUpper());

    for (int i = 0; i < 10; ++i)
        client.receive(QVariantMap{{"ACTION", "ACTION_DEVICE_BRACKEN_SEARCH_RE"}, {"SESSIONID", search}});
    EXPECT_EQ(searchAnswers, 10);

    // A broadcast that also carries a pending session reaches both, the request first.
    client.receive(QVariantMap{{"ACTION", "ACTION_DEVICE_ON_USB_CONNECT_RE"}, {"SESSIONID", pending}});
    EXPECT_EQ(calls, (QStringList{"request:ACTION_DEVICE_ON_USB_CONNECT_RE",
                                  "broadcast:ACTION_DEVICE_ON_USB_CONNECT_RE"}));

    // Unknown sessions, mistyped ids, other actions and absent messages reach nobody.
    calls.clear();
    client.receive(QVariantMap{{"ACTION", "ACTION_DEVICE_WIFI_CONNECT_RE"}, {"SESSIONID", "NOPE"}});
    client.receive(QVariantMap{{"ACTION", 6}, {"SESSIONID", 12}});
    client.receive(std::nullopt);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(searchAnswers, 10);
}

TEST(CommunicationClient, EveryBroadcastActionReachesTheLatestHandler) {
    QVCommunicationClient client(nullptr);
    int first = 0, second = 0;
    client.registerNotifacation([&](const QVariantMap&) { ++first; });
    client.registerNotifacation([&](const QVariantMap&) { ++second; });
    for (const QString& name : actionNamesFromDevice())
        client.receive(QVariantMap{{"ACTION", name}});
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 7);
}

} // namespace
