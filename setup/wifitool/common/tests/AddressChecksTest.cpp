// The checks of the addresses the user types, as tables of texts and answers.
#include "wifitool/QueltSub.h"
#include "wifitool/QueltWindowUty.h"

#include <gtest/gtest.h>

namespace {

TEST(AddressChecks, DottedFormAndLeadingZeros) {
    struct Case {
        const char* text;
        bool dotted;
    } const cases[] = {
        {"192.168.0.1", true}, {" 10.0.0.1", true},  {"01.002.3.4", true}, {"a.b.c.d", true},
        {"", false},           {"256.1.1.1", false}, {"1.2.3", false},     {"1.2.3.4.", false},
        {"1..2.3", false},     {"-1.2.3.4", false},  {"1.2.3.4.5", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QueltSub::check_IP_address(QString::fromLatin1(c.text)), c.dotted) << c.text;
    EXPECT_EQ(QueltSub::removeZeroSuppress("192.168.001.010"), "192.168.1.10");
    EXPECT_EQ(QueltSub::removeZeroSuppress("000.00.0.0"), "0.0.0.0");
}

TEST(AddressChecks, AddressMaskAndGateway) {
    struct Case {
        const char* address;
        const char* mask;
        const char* gateway;
        int answer;
    } const cases[] = {
        {"192.168.1.10", "255.255.255.0", "192.168.1.1", 0},
        {"192.168.1.10", "255.255.255.252", "0.0.0.0", 0},      // a prefix of 30 is the longest
        {"192.168.1.10", "255.255.255.254", "192.168.1.11", 2}, // one host bit is too few
        {"192.168.1.10", "255.0.255.0", "192.168.1.1", 2},      // ones not contiguous
        {"192.168.1.10", "255.255.255.0", "", 3},               // an empty gateway is refused
        {"192.168.1.10", "255.255.255.0", "000.0.00.0", 0},     // zeros: no gateway
        {"192.168.1.10", "255.255.255.0", "192.168.2.1", 1},    // another network: the pair is refused
        {"192.168.1.10", "255.255.0.0", "192.168.2.1", 0},
        {"192.168.1.10", "255.255.255.0", "192.168.1.10", 1},  // the gateway is the address
        {"192.168.1.10", "255.255.255.0", "192.168.1.255", 3}, // broadcast
        {"192.168.1.0", "255.255.255.0", "192.168.1.1", 1},    // the network's own address
        {"127.0.0.1", "255.0.0.0", "", 1},
        {"224.0.0.1", "255.255.255.0", "", 1},
        {"1.0.0.0", "255.0.0.0", "", 1},
        {"126.255.255.254", "255.0.0.0", "126.0.0.1", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QueltWindowUty::checkIPv4SettingWithIpAddress(c.address, c.mask, c.gateway), c.answer)
            << c.address << " " << c.mask << " " << c.gateway;
}

TEST(AddressChecks, DnsServersAndProxyHosts) {
    struct Dns {
        const char* primary;
        const char* secondary;
        int answer;
    } const dns[] = {
        {"192.168.1.1", "", 0},        {"192.168.1.1", "8.8.8.8", 0},       {"192.168.1.1", "0.0.0.0", 2},
        {"192.168.1.1", "000.0.0", 2}, {"192.168.1.1", "192.168.001.1", 1}, {"0.0.0.0", "", 1},
        {"192.168.1.1", "8.8.8", 1},
    };
    for (const Dns& c : dns)
        EXPECT_EQ(QueltWindowUty::checkDNSSetting(c.primary, c.secondary), c.answer)
            << c.primary << " " << c.secondary;

    struct Proxy {
        const char* host;
        int answer;
    } const proxies[] = {
        {"192.168.1.5", 0}, {"proxy.example.test", 1},
        {"proxy", 1},       {"1.2.3.a", 1},
        {"   ", 1},         {"", 2},
        {".proxy", 2},      {"-proxy", 2},
        {"proxy.9x", 2},    {"0.0.0.0", 2},
    };
    for (const Proxy& c : proxies)
        EXPECT_EQ(QueltWindowUty::checkProxySettingWithHostNameOrIpAddr(c.host), c.answer) << c.host;
}

TEST(AddressChecks, PinsLeaseTermsAndLeasedRanges) {
    struct Pin {
        const char* typed;
        const char* sent; // null: refused
    } const pins[] = {{"1234", "1234"},          {"12345670", "12345670"},
                      {"1234-5670", "12345670"}, {"1234 5670", "12345670"},
                      {"123456789", nullptr},    {"12345", nullptr},
                      {"12a45678", nullptr},     {"", nullptr}};
    for (const Pin& p : pins) {
        const QString sent = QueltWindowUty::checkPinCode(QString::fromLatin1(p.typed));
        if (p.sent)
            EXPECT_EQ(sent, QString::fromLatin1(p.sent)) << p.typed;
        else
            EXPECT_TRUE(sent.isNull()) << p.typed;
    }
    for (const char* term : {"1", "240"})
        EXPECT_EQ(QueltWindowUty::checkReaseLength(term), 0) << term;
    for (const char* term : {"", "0", "241", "-1"})
        EXPECT_EQ(QueltWindowUty::checkReaseLength(term), 1) << term;

    const QString ap = QStringLiteral("192.168.100.1"), mask = QStringLiteral("255.255.255.0");
    EXPECT_EQ(
        QueltWindowUty::checkIPv4SettingWithIpAddressLowerRange("192.168.100.10", "192.168.100.20", ap, mask),
        0);
    EXPECT_EQ(
        QueltWindowUty::checkIPv4SettingWithIpAddressLowerRange("192.168.100.10", "192.168.100.10", ap, mask),
        0);
    EXPECT_EQ(
        QueltWindowUty::checkIPv4SettingWithIpAddressLowerRange("192.168.100.20", "192.168.100.10", ap, mask),
        1);
    EXPECT_EQ(QueltWindowUty::checkIPv4SettingWithIpAddressLowerRange("192.168.100.10", "192.168.100.255", ap,
                                                                      mask),
              1);
    EXPECT_EQ(
        QueltWindowUty::checkIPv4SettingWithIpAddressLowerRange("192.168.101.10", "192.168.101.20", ap, mask),
        1);
}

} // namespace
