// Telegram codecs, defaults, host-address choice and the log manager, run against both builds.
#include "QvSvcPCWIFI/Bytes.h"
#include "QvSvcPCWIFI/Defaults.h"
#include "QvSvcPCWIFI/LogManager.h"
#include "QvSvcPCWIFI/Telegrams.h"

#include <qv/testing/TestEnv.h>

#include "NetTestSupport.h"
#include "TestNames.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace qvpcwifi;

namespace {

using nettest::lanEntry;
using nettest::linkEntry;

// The provider owns a copy of the list, so it stays usable after the caller's vector is gone. It
// answers with an engaged optional even for an empty list, and stays installed until another
// provider or nullptr replaces it.
void injectInterfaces(std::vector<QvSvcPCWIFIInterfaceEntry> list) {
    QvSvcPCWIFIHostInfo::setInterfaceProvider([list] { return std::optional(list); });
}

// Takes hex text with spaces between the fields, so an expected telegram can be written field by
// field and still compare as plain bytes.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The overrides, the two global key codes and the interface provider outlive a test, so SetUp puts
// them into a known state before the test body runs. A test that needs another key code or
// interface list sets it itself.
class PCW(Codec) : public ::testing::Test {
protected:
    void SetUp() override {
        QvSvcPCWIFIDefaults::setOverrides({});
        g_connectKeyCode = 0;
        g_searchKeyCodeUsing = 0;
        // eth0 is listed twice: one entry carries its MAC address, the other its IPv4 address, and
        // the host information joins them by name. The bytes C0A8000A and 021122334455 in the
        // expected search telegrams come from these two entries.
        injectInterfaces({lanEntry("lo", "127.0.0.1", true, false, true),
                          linkEntry("eth0", {0x02, 0x11, 0x22, 0x33, 0x44, 0x55}),
                          lanEntry("eth0", "192.168.0.10")});
    }
    // Takes the injected provider and overrides out again, so later fixtures do not inherit them.
    // The key codes keep their last value here; SetUp zeroes them for the next test of this
    // fixture.
    void TearDown() override {
        QvSvcPCWIFIHostInfo::setInterfaceProvider(nullptr);
        QvSvcPCWIFIDefaults::setOverrides({});
    }
};

} // namespace

// Runs chooseLanEntry directly on lists, without the provider. It returns an index into the list
// it was given, or -1 when no entry qualifies.
TEST_F(PCW(Codec), HostAddressChoiceOverInjectedInterfaces) {
    struct Case {
        const char* what;
        std::vector<QvSvcPCWIFIInterfaceEntry> list;
        QString pinned;
        const char* expected; // nullptr: no LAN address
    };
    const std::vector<Case> cases = {
        {"loopback and tunnel only",
         {lanEntry("lo", "127.0.0.1", true, false, true), lanEntry("tun0", "10.8.0.2", true, false)},
         {},
         nullptr},
        {"first of two in system order",
         {lanEntry("wlan0", "192.168.1.5"), lanEntry("eth0", "192.168.1.6")},
         {},
         "192.168.1.5"},
        {"a down interface is passed over",
         {lanEntry("wlan0", "192.168.1.5", false), lanEntry("eth0", "192.168.1.6")},
         {},
         "192.168.1.6"},
        {"alias after its interface counts once",
         {lanEntry("eth0", "192.168.1.5", false), lanEntry("eth0:1", "192.168.1.9"),
          lanEntry("eth1", "10.0.0.3")},
         {},
         "10.0.0.3"},
        {"container bridge skipped",
         {lanEntry("docker0", "172.17.0.1"), lanEntry("br-1234", "172.18.0.1"),
          lanEntry("enp3s0", "192.168.2.2")},
         {},
         "192.168.2.2"},
        {"not broadcast-capable skipped",
         {lanEntry("ptp0", "10.1.1.1", true, false), lanEntry("eno1", "10.1.1.2")},
         {},
         "10.1.1.2"},
        {"pinned interface wins",
         {lanEntry("wlan0", "192.168.1.5"), lanEntry("eth0", "192.168.1.6")},
         "eth0",
         "192.168.1.6"},
        {"pinned interface absent", {lanEntry("wlan0", "192.168.1.5")}, "eth7", nullptr},
    };
    for (const auto& c : cases) {
        const int i = QvSvcPCWIFIHostInfo::chooseLanEntry(c.list, c.pinned);
        if (!c.expected) {
            EXPECT_EQ(i, -1) << c.what;
        } else {
            // This has to stop the test on failure: -1 cast to size_t would index far beyond the
            // list on the next line.
            ASSERT_GE(i, 0) << c.what;
            EXPECT_EQ(ipv4Text(c.list[size_t(i)].ipv4), c.expected) << c.what;
        }
    }
}

// Address and MAC must belong to the same interface. Both interfaces here have a link and an
// address entry, so mixing them up would show as a MAC that does not match the address.
TEST_F(PCW(Codec), HostInfoGivesAddressAndMacOfOneInterfaceAndPinSetting) {
    injectInterfaces({linkEntry("wlan0", {2, 2, 3, 4, 5, 6}),
                      linkEntry("eth0", {0x02, 0xbb, 0xcc, 0xdd, 0xee, 0xff}),
                      lanEntry("wlan0", "192.168.1.5"), lanEntry("eth0", "192.168.1.6")});
    QvSvcPCWIFIHostInfo h;
    h.renewAllProperty();
    // A missing value becomes an empty text here, so it fails the comparison rather than throwing
    // or reading an empty optional.
    EXPECT_EQ(h.getLanIPAddress().value_or(""), "192.168.1.5");
    EXPECT_EQ(h.getLanMACAddress().value_or(""), "02:02:03:04:05:06");
    // The same object is renewed after the pin is set, so the checks below also show that both
    // values from the first renewal are replaced and not kept from wlan0.
    QvSvcPCWIFIDefaults::setOverrides({{keys::kLanInterfaceName, "eth0"}});
    h.renewAllProperty();
    EXPECT_EQ(h.getLanIPAddress().value_or(""), "192.168.1.6");
    // This text is in upper case, whereas the MAC address parsed from a search reply comes out in
    // lower case. Comparing the two as plain text needs the case evened out first.
    EXPECT_EQ(h.getLanMACAddress().value_or(""), "02:BB:CC:DD:EE:FF");
}

// Reads the built-in values with no overrides in place. An unknown key reads as 0, so a caller
// cannot tell a missing number from a stored zero.
TEST_F(PCW(Codec), DefaultsTypedReads) {
    auto& d = QvSvcPCWIFIDefaults::standardUserDefaults();
    EXPECT_EQ(d.intForKey(keys::kPortOfReceive4Host), 55264);
    EXPECT_EQ(d.intForKey(keys::kPortOfSearchScanner), 52217);
    // The default differs between the builds. The value 256 is what appears as the bytes 0100 at
    // offset 24 of the search telegram in the build that is not the Wi-Fi tool.
    EXPECT_EQ(d.intForKey(keys::kUseIFVersion), kForWiFiTool ? 5 : 256);
    // 0x300000 is 3 × 1048576 = 3145728.
    EXPECT_EQ(d.intForKey(keys::kMaxTransferSizeOfRead), 0x300000);
    EXPECT_EQ(d.intForKey(""), 0);
    EXPECT_FALSE(d.boolForKey(keys::kNotKeepAliveNGCheckDebug));
    EXPECT_FALSE(d.stringForKey(keys::kUseIFVersion).has_value()); // a number is no text
    EXPECT_EQ(d.intForKey("NoSuchKey"), 0);
}

// The telegram has 32 bytes: key code at 0, keep-alive word at 4, IPv4 address at 8, MAC at 12
// with two zero bytes after it, port at 20, interface version at 24 and six zero bytes. Numbers
// are big-endian, so port 55264 is 0000D7E0.
TEST_F(PCW(Codec), SearchTelegramBytes) {
    g_searchKeyCodeUsing = kKeyCodeQvNR;
    // The request names the \"qvNR\" key in both builds, but the Wi-Fi tool build sends the bytes
    // of \"VENS\" (56454E53) and the fixed version 0010 instead.
    const auto t =
        QvSvcPCWIFITelSearchScanner::initCreateSendData({kKeyCodeQvNR, false, 55264, kKeyCodeQvNR});
    ASSERT_TRUE(t);
    if (kForWiFiTool)
        EXPECT_EQ(t->toHex(),
                  hex("56454E53 00000000 C0A8000A 021122334455 0000 0000D7E0 0010 000000000000").toHex());
    else
        EXPECT_EQ(t->toHex(),
                  hex("71764E52 00000000 C0A8000A 021122334455 0000 0000D7E0 0100 000000000000").toHex());

    // Keep-alive under "VENS": the interface bytes follow the search key code in use.
    const auto k1 = QvSvcPCWIFITelSearchScanner::initCreateSendData({kKeyCodeVENS, true, 55264, 0});
    const auto k2 =
        QvSvcPCWIFITelSearchScanner::initCreateSendData({kKeyCodeVENS, true, 55264, kKeyCodeV2qv});
    ASSERT_TRUE(k1 && k2);
    // The second word is 1 in a keep-alive telegram, where the search telegram above has 0.
    EXPECT_EQ(k1->left(8).toHex(), hex("56454E53 00000001").toHex());
    EXPECT_EQ(k1->mid(24, 2).toHex(), "0010");
    // With the V2qv key in use the version bytes change from 0010 to 1000, though the telegram
    // itself still goes out under \"VENS\". The Wi-Fi tool build keeps 0010 whatever key is in
    // use.
    EXPECT_EQ(k2->mid(24, 2).toHex(), kForWiFiTool ? "0010" : "1000");

    // The override reaches the telegram in one build only: 5 gives 0005 in place of 0100 there,
    // while the Wi-Fi tool build goes on sending 0010.
    QvSvcPCWIFIDefaults::setOverrides({{keys::kUseIFVersion, 5}});
    const auto t5 =
        QvSvcPCWIFITelSearchScanner::initCreateSendData({kKeyCodeQvNR, false, 55264, kKeyCodeQvNR});
    ASSERT_TRUE(t5);
    EXPECT_EQ(t5->mid(24, 2).toHex(), kForWiFiTool ? "0010" : "0005");

    // With nothing but loopback there is no address to put at offset 8, so the builder returns an
    // empty optional. Callers have to test the result before sending.
    injectInterfaces({lanEntry("lo", "127.0.0.1", true, false, true)});
    EXPECT_FALSE(QvSvcPCWIFITelSearchScanner::initCreateSendData({kKeyCodeQvNR, false, 55264, kKeyCodeQvNR}));
}

namespace {

// A reply of `size` bytes with a few fields set.
QByteArray reply(uint32_t key, int16_t ifVersion, const char* product, size_t size = 144) {
    QByteArray r(int(size), '\0');
    auto* p = reinterpret_cast<uint8_t*>(r.data());
    putBE32(p, key);
    putBE16(p + 8, uint16_t(ifVersion));
    // ReplyClassification overwrites this field: 1 makes the reply refused as a search reply in
    // both builds, and 0 is accepted only outside the Wi-Fi tool build.
    putBE16(p + 10, 0x0030);
    p[16] = 127, p[17] = 0, p[18] = 0, p[19] = 9;
    putBE32(p + 20, 53218);
    putBE32(p + 24, 53219);
    const uint8_t mac[6] = {0x02, 0x01, 0x02, 0x03, 0x04, 0x0B};
    std::memcpy(p + 28, mac, 6);
    // 0xAC is 128 + 32 + 8 + 4, one bit for each of the four modes. The parser hands out the
    // masked bit itself, so the expected values are 128, 32, 8 and 4 and not 1.
    p[36] = 0xAC; // setted, wifi, red, sec
    p[37] = 0xC0; // qcloud, single
    // The name field runs from 40 to 103. No terminator is copied; the zero fill behind the 12
    // characters ends the text.
    std::memcpy(p + 40, "Desk scanner", 12);
    // The product field has 16 bytes and the copy stops there, so a longer name cannot spill into
    // what follows. A name of exactly 16 characters has no zero byte after it inside the field.
    std::memcpy(p + 104, product, std::min<size_t>(16, std::strlen(product)));
    std::memcpy(p + 132, "ABC", 3);
    return r;
}

// A refused reply turns into an empty map, so the tests can look up keys without unwrapping the
// optional first.
QVariantMap parse(const QByteArray& r) {
    return QvSvcPCWIFITelSearchScanner::analyzeSearchScanner(reinterpret_cast<const uint8_t*>(r.constData()),
                                                             size_t(r.size()))
        .value_or(QVariantMap{});
}

} // namespace

TEST_F(PCW(Codec), ReplyParsingPerInterfaceVersion) {
    const QVariantMap m = parse(reply(kKeyCodeQvNR, 256, "Quvindra Robin  "));
    EXPECT_EQ(m.value("KeyCode").toUInt(), kKeyCodeQvNR);
    EXPECT_EQ(m.value("Ip").toString(), "127.0.0.9");
    EXPECT_EQ(m.value("Port1").toString(), "53218");
    EXPECT_EQ(m.value("Port2").toString(), "53219");
    EXPECT_EQ(m.value("MacAddress").toString(), "02:01:02:03:04:0b");
    // The Wi-Fi tool build keeps the whole field with its zero bytes, 12 + 52 = 64 characters here
    // and 3 + 7 = 10 for the serial number below. The other build ends the text at the first zero
    // byte.
    EXPECT_EQ(m.value("Name").toString(),
              kForWiFiTool ? QString("Desk scanner") + QString(52, QChar(0)) : "Desk scanner");
    // The padding spaces stay in the product name. The inquiry parser for the same kind of name
    // trims them, so the two results differ as text.
    EXPECT_EQ(m.value("ProductID").toString(), "Quvindra Robin  ");
    EXPECT_EQ(m.value("SerialNo").toString(), kForWiFiTool ? QString("ABC") + QString(7, QChar(0)) : "ABC");
    EXPECT_EQ(m.value("DeviceREDMode").toInt(), 8);
    EXPECT_EQ(m.value("DeviceSECMode").toInt(), 4);
    // The Wi-Fi tool build leaves these keys out altogether, so code shared by both builds must
    // test for the key before using its value.
    EXPECT_EQ(m.contains("DeviceWifiMode"), !kForWiFiTool);
    EXPECT_EQ(m.contains("DeviceSingleMode"), !kForWiFiTool);
    if (!kForWiFiTool) {
        EXPECT_EQ(m.value("DeviceSettedMode").toInt(), 128);
        EXPECT_EQ(m.value("DeviceWifiMode").toInt(), 32);
        EXPECT_EQ(m.value("DeviceSingleMode").toInt(), 64);
    }

    // Version 255: no Wi-Fi mode or single mode keys.
    const QVariantMap m255 = parse(reply(kKeyCodeQvNR, 255, "Quvindra Robin  "));
    EXPECT_FALSE(m255.contains("DeviceWifiMode"));
    EXPECT_FALSE(m255.contains("DeviceSingleMode"));

    // Serial number: version 8 only for the named products, 20 for any.
    if (!kForWiFiTool) {
        EXPECT_FALSE(parse(reply(kKeyCodeVENS, 8, "Quvindra Finch  ")).contains("SerialNo"));
        EXPECT_TRUE(parse(reply(kKeyCodeVENS, 8, "Quvindra Robin  ")).contains("SerialNo"));
        EXPECT_TRUE(parse(reply(kKeyCodeVENS, 20, "Quvindra Finch  ")).contains("SerialNo"));
        // The same product and version had a serial number in the check before. Ten zero bytes at
        // 132 make the key absent, not present with an empty text.
        QByteArray zeroSerial = reply(kKeyCodeVENS, 20, "Quvindra Finch  ");
        std::memset(zeroSerial.data() + 132, 0, 10);
        EXPECT_FALSE(parse(zeroSerial).contains("SerialNo"));
    }
}

// Covers the 20 bytes that follow the 144-byte basic reply, then fields that cannot be read as
// text, then buffers that end early.
TEST_F(PCW(Codec), ReplyExtensionProfileBitsAndBadInput) {
    QByteArray r = reply(kKeyCodeV2qv, 300, "Quvindra Harrier", 164);
    // The host ID takes bytes 148 to 163, which ends exactly at the 164-byte reply. Counting
    // values make a shifted or reversed copy visible in the hex text.
    for (int i = 0; i < 16; ++i)
        r[148 + i] = char(i);
    // Byte 146 steers both profile texts. 0x18 gives stand alone with no save mode key, 0x58 (the
    // same plus 0x40) adds the save mode as invalid, and 0 gives save mode valid with specified
    // device.
    r[146] = 0x18;
    QVariantMap m = parse(r);
    if (kForWiFiTool) {
        EXPECT_FALSE(m.contains("SelectHostID"));
    } else {
        EXPECT_EQ(m.value("SelectHostID").toString(), "000102030405060708090a0b0c0d0e0f");
        EXPECT_EQ(m.value("ProfileDisplayMode").toString(), "profile display mode : stand alone");
        EXPECT_FALSE(m.contains("ProfileSaveMode"));
        r[146] = 0x58;
        EXPECT_EQ(parse(r).value("ProfileSaveMode").toString(), "profile save mode invalid");
        r[146] = 0;
        m = parse(r);
        EXPECT_EQ(m.value("ProfileSaveMode").toString(), "profile save mode valid");
        EXPECT_EQ(m.value("ProfileDisplayMode").toString(), "profile display mode : specified device");
        // A Harrier reply cut to 144 bytes has no extension at all.
        EXPECT_FALSE(parse(r.left(144)).contains("ReserveMode"));
    }

    // Non-ASCII name and product: the keys are absent. A name without a zero byte is 64 characters.
    QByteArray bad = reply(kKeyCodeVENS, 256, "Quvindra Robin  ");
    // Index 41 is the second byte of the name and 110 the seventh byte of the product. A single
    // such byte drops the whole field instead of being replaced or skipped.
    bad[41] = char(0xE9);
    bad[110] = char(0xFF);
    m = parse(bad);
    EXPECT_FALSE(m.contains("Name"));
    EXPECT_FALSE(m.contains("ProductID"));
    QByteArray full = reply(kKeyCodeVENS, 256, "Quvindra Robin  ");
    // The 64 characters fill bytes 40 to 103, right up to the product name, so the parser has to
    // stop at the field's length and not look for a zero byte.
    std::memset(full.data() + 40, 'x', 64);
    EXPECT_EQ(parse(full).value("Name").toString().size(), 64);

    // Short buffers: only the fields they hold.
    const QByteArray shortReply = reply(kKeyCodeVENS, 256, "Quvindra Robin  ").left(30);
    m = parse(shortReply);
    EXPECT_TRUE(m.contains("Port2"));
    EXPECT_FALSE(m.contains("MacAddress"));
    EXPECT_FALSE(QvSvcPCWIFITelSearchScanner::analyzeSearchScanner(nullptr, 0));
    EXPECT_FALSE(QvSvcPCWIFITelSearchScanner::isTelSearchScanner(reinterpret_cast<const uint8_t*>("ab"), 2));
}

// The first half decides from raw bytes what kind of reply came in; the second half decides from
// the parsed map whether a scanner may appear in a list.
TEST_F(PCW(Codec), ReplyClassification) {
    auto u8 = [](const QByteArray& b) { return reinterpret_cast<const uint8_t*>(b.constData()); };
    QByteArray r = reply(kKeyCodeVENS, 256, "Quvindra Robin  ");
    putBE16(reinterpret_cast<uint8_t*>(r.data()) + 10, 1);
    EXPECT_FALSE(QvSvcPCWIFITelSearchScanner::isTelSearchScanner(u8(r), 144));
    putBE16(reinterpret_cast<uint8_t*>(r.data()) + 10, 0);
    EXPECT_EQ(QvSvcPCWIFITelSearchScanner::isTelSearchScanner(u8(r), 144), !kForWiFiTool);
    // Bytes 80 01 at offset 4 mark the reply as an answer to a keep-alive telegram.
    r[4] = char(0x80), r[5] = 0x01;
    EXPECT_TRUE(QvSvcPCWIFITelSearchScanner::isKeepAliveTelScanner(u8(r), 144));

    QVariantMap m = parse(reply(kKeyCodeQvNR, 256, "Quvindra Robin  "));
    EXPECT_EQ(QvSvcPCWIFITelSearchScanner::isListable(m), !kForWiFiTool);
    // Only the key code changes between this check and the one before, so it alone decides:
    // \"VENS\" is listable in both builds, \"qvNR\" only outside the Wi-Fi tool build.
    m["KeyCode"] = quint32(kKeyCodeVENS);
    EXPECT_TRUE(QvSvcPCWIFITelSearchScanner::isListable(m));
    // A ConnectStatus2 of -1 hides the scanner although its key code is accepted. It goes back to
    // 0 below so that the unknown key code is the sole reason for the last refusal.
    m["ConnectStatus2"] = -1;
    EXPECT_FALSE(QvSvcPCWIFITelSearchScanner::isListable(m));
    m["ConnectStatus2"] = 0;
    m["KeyCode"] = 0x12345678u;
    EXPECT_FALSE(QvSvcPCWIFITelSearchScanner::isListable(m));
}

// Builds one complete reservation request and checks it offset by offset, then the log dump, a
// version 3 request, and the inputs that are refused.
TEST_F(PCW(Codec), ReservationTelegram) {
    g_connectKeyCode = kKeyCodeQvNR;
    QvSvcPCWIFITelReserveScanner::Request rq;
    rq.passwordFlag = true;
    rq.password = "ABCDEFGHIJKLMNOP";
    rq.triggerPort = 55265;
    rq.scannerTimeOut = 30;
    rq.hostId = 0x0102030405060708ull;
    rq.reserveMode = 1;
    rq.interfaceVersion = 4;
    // The fixed offset of nine hours keeps the expected bytes independent of the time zone of the
    // machine that runs the test.
    const QDateTime when(QDate(2025, 3, 4), QTime(5, 6, 7), QTimeZone(9 * 3600));
    const auto t =
        QvSvcPCWIFITelReserveScanner::createSendData(rq, false, "192.168.0.10", "02:11:22:33:44:55", when);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->size(), 128);
    const auto* p = reinterpret_cast<const uint8_t*>(t->constData());
    EXPECT_EQ(getBE32(p), 128u);
    // The key code is taken from g_connectKeyCode, which has to be set before the telegram is
    // built. The Wi-Fi tool build sends \"VENS\" regardless.
    EXPECT_EQ(getBE32(p + 4), kForWiFiTool ? kKeyCodeVENS : kKeyCodeQvNR);
    EXPECT_EQ(getBE32(p + 8), 0x11u);
    EXPECT_EQ(t->mid(16, 8).toHex(), "0211223344550000");
    EXPECT_EQ(getBE16(p + 32), 4);
    EXPECT_EQ(p[34], 30);
    EXPECT_EQ(getBE32(p + 36), kForWiFiTool ? 2u : 1u);
    EXPECT_EQ(getBE32(p + 40), 1u);
    EXPECT_EQ(t->mid(44, 4).toHex(), "c0a8000a");
    EXPECT_EQ(getBE32(p + 48), 55265u);
    // A 16-character password fills all 48 digits and unscrambles to itself.
    const QString digits = QString::fromLatin1(t->mid(52, 48));
    EXPECT_EQ(digits.size(), 48);
    for (QChar c : digits)
        EXPECT_TRUE(c.isDigit());
    // Unscrambled the way the scanner does it, with the key it holds: each character is its three
    // digits less the key character at its place and 11.
    const char scannerKey[] = "qVzRtLmNpKsWdXbF";
    QString unscrambled;
    // Character i owns the three digits from 3 × i on, so the 48 digits split into 16 groups with
    // no separators between them.
    for (int i = 0; i < 16; ++i)
        unscrambled += QChar(digits.mid(3 * i, 3).toInt() - scannerKey[i] - 11);
    EXPECT_EQ(unscrambled, "ABCDEFGHIJKLMNOP");
    // The date goes out as a two-byte year and one byte for each other part: 07e9 is 2025, then
    // month 3, day 4 and 05:06:07.
    EXPECT_EQ(t->mid(100, 7).toHex(), "07e90304050607");
    EXPECT_EQ(getBE64(p + 108), 0x0102030405060708ull);
    // The offset is sent in seconds with its sign turned round: nine hours ahead of UTC is 9 ×
    // 3600 = 32400, sent as -32400.
    EXPECT_EQ(int32_t(getBE32(p + 116)), -32400);

    // The log never shows the scrambled password.
    const QString dump = QvSvcPCWIFITelReserveScanner::dumpForLog(*t);
    // One mark for each of the 48 digit bytes, so the dump keeps its layout. The check below looks
    // for the first three digits in hex as well, in case they turn up elsewhere in the dump.
    EXPECT_EQ(dump.count("** "), 48);
    EXPECT_FALSE(
        dump.contains(QString::asprintf("%02x %02x %02x ", uint8_t(digits[0].unicode()),
                                        uint8_t(digits[1].unicode()), uint8_t(digits[2].unicode()))));

    rq.interfaceVersion = 3;
    // This form of the telegram is 384 bytes long. The word at 116, which held the time offset
    // above, is zero here, and so is all of the rest: 384 - 120 = 264 bytes.
    const auto t3 = QvSvcPCWIFITelReserveScanner::createSendData(rq, true, "192.168", "", when);
    ASSERT_TRUE(t3);
    EXPECT_EQ(t3->size(), 384);
    EXPECT_EQ(t3->mid(116, 4).toHex(), "00000000");
    EXPECT_EQ(t3->mid(44, 4).toHex(), "00000000"); // fewer than four address parts
    EXPECT_EQ(t3->mid(120).count('\0'), 264);

    // Over 16 characters: refused, never sent with an empty password field.
    rq.password = "ABCDEFGHIJKLMNOPQ";
    QvSvcPCWIFITelReserveScanner::BuildError err;
    EXPECT_FALSE(QvSvcPCWIFITelReserveScanner::createSendData(rq, false, "192.168.0.10", "", when, &err));
    EXPECT_EQ(err, QvSvcPCWIFITelReserveScanner::BuildError::PasswordTooLong);
    // The password is short again, so the port of -1 is the only reason left for the refusal. With
    // the second argument true the same request is built.
    rq.password = "x";
    rq.triggerPort = -1;
    EXPECT_FALSE(QvSvcPCWIFITelReserveScanner::createSendData(rq, false, "192.168.0.10", "", when, &err));
    EXPECT_TRUE(QvSvcPCWIFITelReserveScanner::createSendData(rq, true, "192.168.0.10", "", when));
}

TEST_F(PCW(Codec), ScrambleAndReplies) {
    EXPECT_EQ(QvSvcPCWIFITelReserveScanner::uniCodeOfString("A"), 65);
    // 0xE9 is 233, which read as a signed byte is 233 - 256 = -23. Characters above 127 therefore
    // count as negative.
    EXPECT_EQ(QvSvcPCWIFITelReserveScanner::uniCodeOfString(QString(QChar(0xE9))), -23);
    EXPECT_EQ(QvSvcPCWIFITelReserveScanner::uniCodeOfString(""), 0);
    EXPECT_FALSE(QvSvcPCWIFITelReserveScanner::codeQueltCipher(""));
    // Three digits per character, so the result is three times as long as the input.
    EXPECT_EQ(QvSvcPCWIFITelReserveScanner::codeQueltCipher("abc")->size(), 9);
    const QString secret = "Pa55 w0rd!~Z";
    EXPECT_EQ(cipher::decodeQueltCipher(*cipher::codeQueltCipher(secret)).value_or(""), secret);
    // Four digits do not divide into groups of three. The 51 digits below do, but make 17
    // characters, one over the limit of 16.
    EXPECT_FALSE(cipher::decodeQueltCipher("1234"));
    EXPECT_FALSE(cipher::decodeQueltCipher(QString(51, '1')));

    g_connectKeyCode = kKeyCodeVENS;
    // Sets only the key code at 4 and the status at 8. The length word at 0 stays zero, and the
    // parser still accepts the reply.
    auto replyWith = [](uint32_t key, int32_t status) {
        QByteArray r(20, '\0');
        putBE32(reinterpret_cast<uint8_t*>(r.data()) + 4, key);
        putBE32(reinterpret_cast<uint8_t*>(r.data()) + 8, uint32_t(status));
        return r;
    };
    auto reserve = [](const QByteArray& r) {
        return QvSvcPCWIFITelReserveScanner::analysisReserve(reinterpret_cast<const uint8_t*>(r.constData()),
                                                             20);
    };
    // Status 0 is success and -5 becomes 5. A status of -8 or a positive one becomes -1, so
    // neither can be confused with 8, which stands for a key code other than g_connectKeyCode.
    EXPECT_EQ(reserve(replyWith(kKeyCodeVENS, 0)), 0);
    EXPECT_EQ(reserve(replyWith(kKeyCodeVENS, -5)), 5);
    EXPECT_EQ(reserve(replyWith(kKeyCodeVENS, -8)), -1);
    EXPECT_EQ(reserve(replyWith(kKeyCodeVENS, 1)), -1);
    EXPECT_EQ(reserve(replyWith(kKeyCodeQvNR, 0)), 8);
    EXPECT_EQ(QvSvcPCWIFITelReserveScanner::resultForReserveStatus(3), kResultWrongPassword);
    EXPECT_EQ(QvSvcPCWIFITelReserveScanner::resultForReserveStatus(8), kResultScannerError);
    EXPECT_STREQ(QvSvcPCWIFITelReserveScanner::wordForReserveStatus(4), "AlreadyOccupied");

    const QByteArray rel1 = QvSvcPCWIFITelReleaseScanner::createSendData(1, "02:11:22:33:44:55");
    const QByteArray rel2 = QvSvcPCWIFITelReleaseScanner::createSendData(2, "02:11:22:33:44:55");
    EXPECT_EQ(rel1.toHex(),
              hex("00000020 56454E53 00000012 00000000 0211223344550000 00000001 00000000").toHex());
    // The word at 24 is 1 for an argument of 1 and 0 for an argument of 2; the argument is not
    // copied through.
    EXPECT_EQ(rel2.mid(24, 4).toHex(), "00000000");
    const QByteArray relReply = replyWith(kKeyCodeVENS, 3).left(16);
    EXPECT_EQ(QvSvcPCWIFITelReleaseScanner::analysisRelease(
                  reinterpret_cast<const uint8_t*>(relReply.constData()), 16),
              1);
}

TEST_F(PCW(Codec), TriggerAnalysis) {
    // The buffer is 48 bytes whatever `size` claims, so a test can let the declared length and the
    // real one disagree.
    auto trig = [](uint32_t size, uint32_t key, uint32_t cmd, uint8_t panel = 0) {
        QByteArray t(48, '\0');
        auto* p = reinterpret_cast<uint8_t*>(t.data());
        putBE32(p, size);
        putBE32(p + 4, key);
        putBE32(p + 8, cmd);
        p[14] = panel;
        return t;
    };
    auto an = [](const QByteArray& t) {
        return QvSvcPCWIFITelScannerTrigger::analyzeTriggerCommand(
            reinterpret_cast<const uint8_t*>(t.constData()), size_t(t.size()));
    };
    qvpcwifi::setSystemLogSink([](const QString&) {});
    EXPECT_EQ(an(trig(48, kKeyCodeVENS, 1)), 1u);
    // Bit 0x20 in byte 14 adds 0x10000000 to the command number. Callers have to allow for that
    // bit when they compare the result with a plain command.
    EXPECT_EQ(an(trig(48, kKeyCodeVENS, 1, 0x20)), kForWiFiTool ? 1u : 0x10000001u);
    EXPECT_EQ(an(trig(48, kKeyCodeVENS, 35)), kForWiFiTool ? 0xFFFF0002u : 35u);
    // Two refusals are kept apart: 0xFFFF0002 for a command the build does not know, 0xFFFF0001
    // for a bad length or a wrong key code.
    EXPECT_EQ(an(trig(48, kKeyCodeVENS, 99)), 0xFFFF0002u);
    // A declared length of 68 passes with just 48 bytes in the buffer for command 33, outside the
    // Wi-Fi tool build. A declared 60 or a buffer of 47 bytes is refused.
    EXPECT_EQ(an(trig(68, kKeyCodeVENS, 33)), kForWiFiTool ? 0xFFFF0001u : 33u);
    EXPECT_EQ(an(trig(60, kKeyCodeVENS, 1)), 0xFFFF0001u);
    EXPECT_EQ(an(trig(48, 0x11223344, 1)), 0xFFFF0001u);
    EXPECT_EQ(an(trig(48, kKeyCodeVENS, 1).left(47)), 0xFFFF0001u);
    g_connectKeyCode = kKeyCodeQvNR;
    EXPECT_EQ(an(trig(48, kKeyCodeVENS, 1)), kForWiFiTool ? 1u : 0xFFFF0001u);
    // The value for 2 is the common 0x11 (17) with 0x100000 added; 9 gets 0x11 alone.
    EXPECT_EQ(QvSvcPCWIFITelScannerTrigger::releaseValue(2), 0x100011u);
    EXPECT_EQ(QvSvcPCWIFITelScannerTrigger::releaseValue(9), 17u);
    QByteArray follow(68, '\0');
    // The connector's 16 bytes start at 52 and end with the 68-byte telegram.
    for (int i = 0; i < 16; ++i)
        follow[52 + i] = char(i);
    EXPECT_EQ(
        QvSvcPCWIFITelScannerTrigger::connectorInfo(reinterpret_cast<const uint8_t*>(follow.constData())),
        "000102030405060708090a0b0c0d0e0f");
    qvpcwifi::setSystemLogSink(nullptr);
}

TEST_F(PCW(Codec), LogLevelsLineFormatAndRotation) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("netlog"));
    const QString path = dir + "/framework.log";
    QStringList systemLines;
    // The sink holds a reference to systemLines, so it has to be taken out before this test
    // returns.
    qvpcwifi::setSystemLogSink([&](const QString& l) { systemLines << l; });
    // Drops any log manager an earlier test created, so this one starts without a file and with
    // its initial level.
    QvSvcPCWIFILogManager::sharedManagerClose();
    auto& log = QvSvcPCWIFILogManager::sharedManager();

    // Before any file is set: nothing written, levels 6-8 reach the system log.
    log.addLog("quiet", 5);
    log.addLog("loud", 6);
    ASSERT_EQ(systemLines.size(), 1);
    EXPECT_TRUE(systemLines[0].contains(" _Warning_ loud\n"));

    // With setting 1 the line of level 4 is held back and the one of level 7 is written. Once a
    // file is set, the level 7 line no longer goes to the system log.
    log.setLogInfo(path, 1, 2048);
    log.addLog("not written", 4);
    log.addLog("error line", 7);
    EXPECT_EQ(systemLines.size(), 1); // level 7 went to the file only
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    f.close();
    // A file that the manager creates at this point opens with the information block, ahead of the
    // first log line.
    EXPECT_TRUE(text.startsWith("[Hardware Information]\nHost Name: PC\nModel Name: "));
    EXPECT_FALSE(text.contains("not written"));
    const QRegularExpression line(
        R"(\n\[\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\] \(THREAD: [0-9a-f]+(\(Main\))? PID: \d+ PPID: \d+\) _Error_ error line\n$)");
    EXPECT_TRUE(line.match(text).hasMatch()) << text.toStdString();

    // Setting 3 lets even level 1 through. The file is opened again for each check, so the text is
    // read from the start with the new lines in it.
    log.setLogModeLevel(3);
    log.addLog("START FUNCTION: x", 1);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(" _Finest_ START FUNCTION: x\n"));
    f.close();

    // A maximum of 0 moves the file aside before every line; the new file has no information block.
    log.setLogInfo(path, 3, 0);
    log.addLog("after rotation", 3);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString rotated = QString::fromUtf8(f.readAll());
    f.close();
    EXPECT_FALSE(rotated.contains("[Hardware Information]"));
    EXPECT_TRUE(rotated.contains(" _Fine_ after rotation\n"));
    const QStringList others = QDir(dir).entryList(QDir::Files);
    // The file in use and the one moved aside before the line was written.
    EXPECT_EQ(others.size(), 2);
    const QDateTime when(QDate(2024, 5, 1), QTime(12, 3, 4));
    // One build appends .bak, so the name is the same at every rotation; the other puts the time
    // as year to second in front of the extension, 20240501120304 here.
    EXPECT_EQ(QvSvcPCWIFILogManager::backupPathFor("/x/a.log", when),
              kForWiFiTool ? "/x/a.log.bak" : "/x/a_20240501120304.log");
    EXPECT_STREQ(QvSvcPCWIFILogManager::labelForLevel(9), " _Unset_");
    EXPECT_EQ(QvSvcPCWIFILogManager::outputLevelForSetting(2), 3);

    // An existing empty file gets no information block.
    const QString empty = dir + "/empty.log";
    // The temporary QFile closes at the end of this statement and leaves a file of zero length for
    // the manager to find.
    QFile(empty).open(QIODevice::WriteOnly);
    log.setLogInfo(empty, 3, 2048);
    log.addLog("first", 3);
    QFile e(empty);
    ASSERT_TRUE(e.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(e.readAll()).startsWith("["));
    QvSvcPCWIFILogManager::sharedManagerClose();
    qvpcwifi::setSystemLogSink(nullptr);
}

TEST_F(PCW(Codec), TextAndHexHelpers) {
    const QByteArray bytes(64, '\x0a');
    const QString dump = hexStringWithRange(bytes, 16, 64);
    // One line break comes first and one follows each full row of 16: 1 + 64 / 16 = 5. With three
    // characters per byte the size is 1 + 192 + 4 = 197.
    EXPECT_EQ(dump.count('\n'), 5);
    EXPECT_TRUE(dump.startsWith("\n0a 0a "));
    EXPECT_EQ(dump.size(), 1 + 64 * 3 + 4);
    // The pair is a start and a length: {2, 3} hides bytes 2, 3 and 4. Eight bytes do not fill a
    // row, so no line break ends the text.
    EXPECT_EQ(hexStringWithRange(bytes, 16, 8, {{2, 3}}), "\n0a 0a ** ** ** 0a 0a 0a ");
    const uint8_t robin[] = "Quvindra Robin  ";
    EXPECT_EQ(stringTrimSpaceWithCharacters(robin, 16).value_or("?"), "Quvindra Robin");
    const uint8_t ab[] = {'A', 'B', 0, 'x', 'y', 0};
    // The text ends at the first zero byte; the x and y behind it are not picked up.
    EXPECT_EQ(stringTrimSpaceWithCharacters(ab, 6).value_or("?"), "AB");
    const uint8_t bad[] = {0xFF, 0xFE, 'a'};
    EXPECT_FALSE(stringTrimSpaceWithCharacters(bad, 3));
}

TEST_F(PCW(Codec), TriggerPortSearchAndSendAll) {
    // The first free port above the receive port; one held exclusively by another socket is passed over.
    int held = -1;
    uint16_t start = 0;
    // Binding to port 0 lets the system pick a free port, which becomes `start`; then the port
    // above it is taken and held. Another process may own that one, so the search is tried up to
    // 20 times.
    for (int attempt = 0; attempt < 20 && held < 0; ++attempt) {
        const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t l = sizeof a;
        getsockname(probe, reinterpret_cast<sockaddr*>(&a), &l);
        start = ntohs(a.sin_port);
        ::close(probe);
        // Keeps the start well below 65534, the highest port the check further down allows, so
        // there is room above the held port for a free one.
        if (start >= 65500) continue;
        held = ::socket(AF_INET, SOCK_DGRAM, 0);
        a.sin_port = htons(uint16_t(start + 1));
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        if (::bind(held, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(held);
            held = -1;
        }
    }
    ASSERT_GE(held, 0);
    // The search begins above the receive port, so its first candidate is start + 1, the port held
    // here. A result above that shows it moved on.
    QvSvcPCWIFIDefaults::setOverrides({{keys::kPortOfReceive4Host, start}});
    const int32_t port = QvSvcPCWIFITelReserveScanner::connectedTriggerPortNum();
    EXPECT_GT(port, int32_t(start) + 1);
    EXPECT_LE(port, 65534);
    ::close(held);

    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const QByteArray data(64, 'd');
    EXPECT_EQ(QvSvcPCWIFISendDataCommon::sendDataWithSocket(
                  pair[0], reinterpret_cast<const uint8_t*>(data.constData()), 64),
              1);
    // Sending nothing counts as success, and the null pointer is accepted along with the length of
    // 0.
    EXPECT_EQ(QvSvcPCWIFISendDataCommon::sendDataWithSocket(pair[0], nullptr, 0), 1);
    char got[64];
    EXPECT_EQ(::read(pair[1], got, 64), 64);
    ::close(pair[1]);
    // The other end is closed, so sending fails. A plain write would raise SIGPIPE here, which by
    // default ends the process; the call has to report -1 instead.
    EXPECT_EQ(QvSvcPCWIFISendDataCommon::sendDataWithSocket(
                  pair[0], reinterpret_cast<const uint8_t*>(data.constData()), 64),
              -1);
    ::close(pair[0]);
}
