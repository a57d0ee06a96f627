// This computer's Wi-Fi as the set-up pages read it, against the NetworkManager stand-in on a
// private system bus: the security table of each read, the passphrase asked only when wanted, and
// the positions of the reads that fail.
#include "wifitool/CurrentWLAN.h"
#include "wifitool/QueltAppContext.h"

#include <qv/testing/DBusFixture.h>
#include <qv/testing/FakeSystemServices.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#undef signals
#include <NetworkManager.h>

namespace {

class SystemBus : public ::testing::Environment {
public:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(qv::testing::ensureSystemBus(&error)) << error;
        static int argc = 1;
        static char name[] = "qvwifitool_wlan_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
};
::testing::Environment* const kSystemBus = ::testing::AddGlobalTestEnvironment(new SystemBus);

using Network = qv::testing::FakeNetworkManager::Network;

constexpr uint kPsk = NM_802_11_AP_SEC_KEY_MGMT_PSK | NM_802_11_AP_SEC_PAIR_CCMP;

Network network(const char* ssid, uint flags, uint wpa, uint rsn,
                std::optional<QString> passphrase = std::nullopt) {
    Network n;
    n.ssid = ssid;
    n.flags = flags;
    n.wpaFlags = wpa;
    n.rsnFlags = rsn;
    n.passphrase = std::move(passphrase);
    return n;
}

class CurrentWLANTest : public ::testing::Test {
protected:
    void TearDown() override { QueltAppContext::reset(); }
    qv::testing::FakeNetworkManager m_nm;
};

TEST_F(CurrentWLANTest, TheSecurityOfTheJoinedNetworkInBothTables) {
    ASSERT_TRUE(m_nm.isValid());
    struct Case {
        const char* what;
        Network joined;
        const char* sec; // null: refused with 60
        const char* enc;
        const char* ploverSec;
        const char* ploverEnc;
    } const cases[] = {
        {"open", network("Cafe", 0, 0, 0), "OPEN", "NONE", "OPEN", "NONE"},
        {"WEP", network("Old", NM_802_11_AP_FLAGS_PRIVACY, 0, 0), "SHARED", "WEP", "SHARED", "WEP"},
        {"WPA", network("W1", NM_802_11_AP_FLAGS_PRIVACY, kPsk, 0), "WPA", "TKIP", "WPA", "TKIP"},
        {"WPA/WPA2", network("W12", NM_802_11_AP_FLAGS_PRIVACY, kPsk, kPsk), nullptr, nullptr, "MIX", "AUTO"},
        {"WPA2", network("W2", NM_802_11_AP_FLAGS_PRIVACY, 0, kPsk), "WPA2", "AES", "WPA2", "AES"},
        {"WPA3", network("W3", NM_802_11_AP_FLAGS_PRIVACY, 0, NM_802_11_AP_SEC_KEY_MGMT_SAE), nullptr,
         nullptr, nullptr, nullptr},
        {"enterprise", network("E", NM_802_11_AP_FLAGS_PRIVACY, 0, NM_802_11_AP_SEC_KEY_MGMT_802_1X), nullptr,
         nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        m_nm.setWifi(c.joined);
        CurrentWLAN plain, plover;
        const bool read = plain.getCurrentWLANInfo();
        EXPECT_EQ(read, c.sec != nullptr) << c.what;
        if (c.sec) {
            EXPECT_EQ(plain.theSsidStr(), QString::fromLatin1(c.joined.ssid)) << c.what;
            EXPECT_EQ(plain.theSecType(), c.sec) << c.what;
            EXPECT_EQ(plain.theEncType(), c.enc) << c.what;
            EXPECT_EQ(plain.theBssid(), c.joined.bssid) << c.what;
            EXPECT_EQ(plain.theErrorPos(), 0) << c.what;
        } else {
            EXPECT_EQ(plain.theErrorPos(), CurrentWLAN::kUnsupportedSecurity) << c.what;
        }
        EXPECT_EQ(plover.getCurrentWLANInfoForPloverSetUp(), c.ploverSec != nullptr) << c.what;
        if (c.ploverSec) {
            EXPECT_EQ(plover.theSecType(), c.ploverSec) << c.what;
            EXPECT_EQ(plover.theEncType(), c.ploverEnc) << c.what;
        }
    }
    // WPA3 is read for the Tamarack family's scanner, outside the Plover's set-up.
    QueltAppContext::setUsbDeviceNameSource([] { return QStringLiteral("Quvindra Harrier"); });
    m_nm.setWifi(network("W3", NM_802_11_AP_FLAGS_PRIVACY, 0, NM_802_11_AP_SEC_KEY_MGMT_SAE));
    CurrentWLAN wpa3;
    ASSERT_TRUE(wpa3.getCurrentWLANInfo());
    EXPECT_EQ(wpa3.theSecType(), "WPA3");
    EXPECT_EQ(wpa3.theEncType(), "AES");
}

TEST_F(CurrentWLANTest, ReadsThatFailSayWhere) {
    CurrentWLAN none;
    m_nm.setNoWifi();
    EXPECT_FALSE(none.getCurrentWLANInfo());
    EXPECT_EQ(none.theErrorPos(), CurrentWLAN::kNoInterface);

    m_nm.setWifi(false, "Office");
    CurrentWLAN off;
    EXPECT_FALSE(off.getCurrentWLANInfo());
    EXPECT_EQ(off.theErrorPos(), CurrentWLAN::kPowerOff);

    m_nm.setWifi(network("", 0, 0, 0));
    CurrentWLAN notJoined;
    EXPECT_FALSE(notJoined.getCurrentWLANInfo());
    EXPECT_EQ(notJoined.theErrorPos(), CurrentWLAN::kNotJoined);

    m_nm.setWifi(network("Office", NM_802_11_AP_FLAGS_PRIVACY, 0, kPsk, QStringLiteral("office-pass")));
    CurrentWLAN twice;
    EXPECT_FALSE(twice.getCurrentWLANPass()) << "nothing read yet";
    EXPECT_EQ(twice.theErrorPos(), CurrentWLAN::kPassphraseNotReady);
    ASSERT_TRUE(twice.getCurrentWLANInfo());
    EXPECT_FALSE(twice.getCurrentWLANInfo());
    EXPECT_EQ(twice.theErrorPos(), CurrentWLAN::kAlreadyRead);
}

TEST_F(CurrentWLANTest, ThePassphraseIsAskedOnlyWhenItIsWanted) {
    // An open network: an empty passphrase, NetworkManager not asked.
    m_nm.setWifi(network("Cafe", 0, 0, 0));
    CurrentWLAN open;
    ASSERT_TRUE(open.getCurrentWLANInfo());
    EXPECT_TRUE(open.getCurrentWLANPass());
    EXPECT_TRUE(open.thePassphrase().isEmpty());
    EXPECT_FALSE(open.thePassphrase().isNull());
    EXPECT_EQ(m_nm.secretRequests(), 0);

    // A WPA2 network with a saved connection: its passphrase, asked once, forgotten when cleared.
    m_nm.setWifi(network("Office", NM_802_11_AP_FLAGS_PRIVACY, 0, kPsk, QStringLiteral("office-pass")),
                 {network("Neighbour", NM_802_11_AP_FLAGS_PRIVACY, 0, kPsk, QStringLiteral("other-pass"))});
    CurrentWLAN wpa2;
    ASSERT_TRUE(wpa2.getCurrentWLANInfo());
    EXPECT_EQ(m_nm.secretRequests(), 0) << "the information read does not ask for it";
    ASSERT_TRUE(wpa2.getCurrentWLANPass());
    EXPECT_EQ(wpa2.thePassphrase(), "office-pass");
    EXPECT_EQ(m_nm.secretRequests(), 1);
    wpa2.clearPassphrase();
    EXPECT_TRUE(wpa2.thePassphrase().isNull());

    // No saved connection, and one without a secret.
    m_nm.setWifi(network("Hotel", NM_802_11_AP_FLAGS_PRIVACY, 0, kPsk));
    CurrentWLAN unsaved;
    ASSERT_TRUE(unsaved.getCurrentWLANInfo());
    EXPECT_FALSE(unsaved.getCurrentWLANPass());
    EXPECT_EQ(unsaved.theErrorPos(), CurrentWLAN::kNoPassword);
    EXPECT_FALSE(unsaved.theErr().isEmpty());
    m_nm.setWifi(network("Hotel", NM_802_11_AP_FLAGS_PRIVACY, 0, kPsk, QStringLiteral("")));
    CurrentWLAN secretless;
    ASSERT_TRUE(secretless.getCurrentWLANInfo());
    EXPECT_FALSE(secretless.getCurrentWLANPass());
    EXPECT_EQ(secretless.theErrorPos(), CurrentWLAN::kNoPassword);
}

TEST(CurrentWLANPlatform, NoOtherSystemVersionAndNetworkNamesMayBeSeen) {
    EXPECT_EQ(CurrentWLAN::getSystemProductVersion(), "Unknown");
    EXPECT_EQ(CurrentWLAN::getOSProductVersion(), 0);
    EXPECT_TRUE(CurrentWLAN::checkIsHasLocationPermission());
    EXPECT_TRUE(CurrentWLAN::getOsInfoByCommand(QStringLiteral("/nonexistent/tool"), {}).isNull());
    EXPECT_EQ(CurrentWLAN::getOsInfoByCommand(QStringLiteral("/bin/echo"), {QStringLiteral("12.4")}), "12.4");
}

} // namespace
