// The checks of the user's input before anything is sent: Wi-Fi keys, address sets, certificate
// files and WPS at the scanner's own access point.
#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltCom.h"
#include "wifitool/QueltGlobal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Passes keys, addresses, file paths and stored settings to the static checks of QueltCom and
// compares the code, flag or text they answer; no scanner and no controller take part. Some checks
// judge only their arguments, while others also read the certificate kind from QueltAppContext or
// the lists and access point settings from QueltGlobal, so those tests fill the shared state
// before the call. The fixture empties that state around each test, which keeps the results
// independent of the order the tests run in.
class InputChecks : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // The shared stores outlive a test. The expectations marked "nothing read yet" need the lists
    // and access point settings empty, and the certificate selection test starts with the kind
    // this reset leaves in force.
    static void reset() {
        QueltGlobal::shared().resetForTests();
        QueltGlobal::shared().theUSBCLCertList.clear();
        QueltGlobal::shared().theUSBCACertList.clear();
        QueltGlobal::shared().theUSBApSettingInfo.clear();
        QueltAppContext::reset();
    }
};

// The length picks the rule. For WEP, 5 or 13 bytes may be anything and 10 or 26 must be
// hexadecimal, so 27 digits fail by length although each is valid. For AES and TKIP, 7 characters
// are too few, 8 pass as a phrase, and 64 must be hexadecimal. NONE and an empty type accept
// whatever is given.
TEST_F(InputChecks, WifiKeysByEncryptionType) {
    const QString hex26 = QString("0123456789abcdefABCDEF0123");
    const QString hex64 = QString("0123456789abcdef").repeated(4);
    struct Case {
        const char* type;
        QString key;
        // 0 accepts the key, 1 means its length fits no form of the type, 2 means the length calls
        // for hexadecimal but another character was found.
        int expected;
    } cases[] = {
        {"WEP", hex26, 0},
        {"WEP", hex26.left(25) + "g", 2},
        {"WEP", "g" + hex26.mid(1), 2},
        {"WEP", hex26 + "0", 1},
        {"WEP", "ab!@#$%^&*()~", 0}, // 13 characters: any
        {"WEP", "abcde", 0},         // 5 characters: any
        {"WEP", "01234567g9", 2},    // 10 characters: hexadecimal
        {"WEP", "0123456", 1},
        {"WEP",
         QString::fromUtf8("\xC3\xA9\xC3\xA9"
                           "a"),
         0},                                                       // 5 bytes in UTF-8
        {"WEP", QString::fromUtf8("\xC3\xA9\xC3\xA9\xC3\xA9"), 1}, // 3 characters, 6 bytes
        {"AES", hex64, 0},
        {"AES", hex64 + "0", 1},
        {"AES", "1234567", 1},
        {"AES", hex64.left(63) + "x", 2},
        {"TKIP", "password", 0},
        {"AUTO", "a phrase of any characters", 0},
        {"NONE", "", 0},
        {"NONE", "x", 0},
        {"", QString(300, 'x'), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QueltCom::check_SecKeyWithEncrypt(c.type, c.key), c.expected)
            << c.type << " key " << c.key.toStdString();
}

TEST_F(InputChecks, DottedAddressesConvertPartByPart) {
    struct Case {
        const char* text;
        bool converted;
        uint32_t value;
    } cases[] = {
        {"192.168.1.10", true, 0xC0A8010A},
        {"", true, 0},
        {"1.2.300.4", true, 0x01020000 + (300u << 8) + 4}, // carries into the part above
        {"1.2.3.4.5", true, 0x01020304},                   // a fifth part adds nothing
        {"10", true, 0x0A000000},
        {"1..3.4", false, 0x01000000}, // the parts before the gap are kept
        {"1.2.3.", false, 0x01020300},
        {".1.2.3", false, 0},
    };
    for (const Case& c : cases) {
        // The preset shows that the output is written even when the answer is false: ".1.2.3" must
        // leave 0 here, not the old value.
        uint32_t value = 0xDEADBEEF;
        EXPECT_EQ(QueltCom::ConvertToInt(&value, c.text), c.converted) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(QueltCom::ToBitsStringFromInt(0xFFFFFF00), QString(24, '1') + QString(8, '0'));
    // The first number is the run of ones at the start, the second the run of zeros directly after
    // it, not the zeros at the end. "00110" therefore gives 0 and 2, where counting from the end
    // would give 1. For a proper mask the two add up to its length, as 30 and 2 do for 32 bits.
    int32_t net = -1, host = -1;
    QueltCom::getNetLen(&net, &host, QueltCom::ToBitsStringFromInt(0xFFFFFFFC));
    EXPECT_EQ(net, 30);
    EXPECT_EQ(host, 2);
    QueltCom::getNetLen(&net, &host, "00110");
    EXPECT_EQ(net, 0);
    EXPECT_EQ(host, 2);
    QueltCom::getNetLen(&net, &host, "111");
    EXPECT_EQ(net, 3);
    EXPECT_EQ(host, 0);
}

TEST_F(InputChecks, AddressMaskAndGatewayInTheirOrder) {
    struct Case {
        const char *ip, *mask, *gateway;
        // 0 accepts the set; 1 blames the address, 2 the mask and 3 the gateway.
        int expected;
    } cases[] = {
        {"192.168.1.10", "255.255.255.0", "192.168.1.1", 0},
        {"192.168.1.1", "255.255.255.252", "192.168.1.2", 0},  // prefix 30
        {"192.168.1.10", "255.255.255.254", "192.168.1.1", 2}, // prefix 31
        {"192.168.1.10", "255.0.255.0", "192.168.1.1", 2},
        {"192.168.1.10", "0.0.0.0", "192.168.1.1", 2},
        {"192.168.1.10", "255.255.255.255", "192.168.1.1", 2},
        {"192.168.1.0", "255.255.255.0", "192.168.1.1", 1},   // the network itself
        {"192.168.1.255", "255.255.255.0", "192.168.1.1", 1}, // its broadcast
        {"192.168.1.10", "255.255.255.0", "192.168.1.255", 3},
        {"192.168.1.10", "255.255.255.0", "192.168.1.0", 3},
        {"192.168.1.10", "255.255.255.0", "10.0.0.1", 0}, // another network is allowed
        {"192.168..10", "255.255.", "10..0.1", 1},        // the address first
        {"192.168.1.10", "255.255.", "10..0.1", 3},       // then the gateway
        {"192.168.1.10", "255.255.", "10.0.0.1", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QueltCom::checkIpv4MoreWithIp(c.ip, c.mask, c.gateway), c.expected)
            << c.ip << " " << c.mask << " " << c.gateway;
}

// Kind 0 takes P12 and PFX endings, kind 2 takes PEM and DER, and kind 1 takes neither sample. The
// ending is matched without its dot, so "apem" passes, and letter case is not simply ignored:
// "pfx" passes but "Pfx" does not.
TEST_F(InputChecks, CertificateFilesByKindNameAndSize) {
    struct Case {
        int64_t kind;
        const char* path;
        bool allowed;
    } cases[] = {
        {0, "/x/a.P12", true},  {0, "/x/a.pfx", true},  {0, "/x/a.pem", false}, {0, "/x/a.Pfx", false},
        {2, "/x/a.pem", true},  {2, "/x/a.DER", true},  {2, "/x/a.P12", false}, {2, "/x/apem", true},
        {1, "/x/a.P12", false}, {1, "/x/a.pem", false},
    };
    for (const Case& c : cases) {
        QueltAppContext::setTheCertKind(c.kind);
        EXPECT_EQ(QueltCom::isAllowedFileType(c.path), c.allowed) << c.kind << " " << c.path;
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Resizing gives the exact length without writing contents. The file closes when the lambda
    // returns, before the check looks at it, and the temporary directory removes it at the end of
    // the test.
    const auto make = [&dir](const char* name, qint64 size) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(size));
        return file.fileName();
    };
    // The accepted range is 1 to 1048576 bytes (1 MiB), both ends included. A missing file and a
    // directory are refused as well.
    EXPECT_FALSE(QueltCom::isValidFilesize(make("empty.pem", 0)));
    EXPECT_TRUE(QueltCom::isValidFilesize(make("one.pem", 1)));
    EXPECT_TRUE(QueltCom::isValidFilesize(make("full.pem", 1048576)));
    EXPECT_FALSE(QueltCom::isValidFilesize(make("over.pem", 1048577)));
    EXPECT_FALSE(QueltCom::isValidFilesize(dir.filePath("missing.pem")));
    EXPECT_FALSE(QueltCom::isValidFilesize(dir.path()));
    // Existence alone is asked here, so a directory counts too; telling it from a file is left to
    // the size check.
    EXPECT_TRUE(QueltCom::isFileExsisting(dir.filePath("one.pem")));
    EXPECT_TRUE(QueltCom::isFileExsisting(dir.path()));
    EXPECT_FALSE(QueltCom::isFileExsisting(dir.filePath("missing.pem")));
    EXPECT_FALSE(QueltCom::isFileExsisting(QString()));
}

// The kind in force chooses the list, and that list's own zero-based index chooses the entry:
// index 1 of the two clients gives "second.p12". A null name stands for every case without a
// selection, be it an unread list, kind 1 or a bad index.
TEST_F(InputChecks, TheSelectedCertificateOfTheKindInForce) {
    const auto cert = [](const char* name) {
        QueltUSBCert c;
        c.theFileName = name;
        return c;
    };
    QueltUSBCLCertList clients;
    clients.theCLCertList = {cert("first.p12"), cert("second.p12")};
    clients.theSelectdIdx = 1;
    QueltUSBCACertList authorities;
    authorities.theCACertList = {cert("root.pem")};
    authorities.theSelectdIdx = 0;

    EXPECT_TRUE(QueltCom::GetCertFileName().isNull()); // nothing read yet
    QueltGlobal::shared().theUSBCLCertList.set(clients);
    QueltGlobal::shared().theUSBCACertList.set(authorities);
    EXPECT_EQ(QueltCom::GetCertFileName(), "second.p12");
    QueltAppContext::setTheCertKind(2);
    EXPECT_EQ(QueltCom::GetCertFileName(), "root.pem");
    QueltAppContext::setTheCertKind(1);
    EXPECT_TRUE(QueltCom::GetCertFileName().isNull());

    // With one entry, index 1 equals the list's size and is the smallest one out of range, so this
    // catches a bound check that is off by one.
    authorities.theSelectdIdx = 1; // past the list's end
    QueltGlobal::shared().theUSBCACertList.set(authorities);
    QueltAppContext::setTheCertKind(2);
    EXPECT_TRUE(QueltCom::GetCertFileName().isNull());
}

// A nonzero stealth setting rules WPS out even with AES and WPA2PSK. Otherwise it takes WEP
// together with OPEN or SHARED; neither half is enough alone, as WEP with WPAPSK and NONE with
// OPEN both stay possible. Settings not yet read do not count as an obstacle.
TEST_F(InputChecks, WpsAtTheScannersAccessPoint) {
    struct Case {
        int64_t stealth;
        const char *cipher, *auth;
        bool impossible;
    } cases[] = {
        {1, "AES", "WPA2PSK", true}, {0, "WEP", "OPEN", true},     {0, "WEP", "SHARED", true},
        {0, "WEP", "WPAPSK", false}, {0, "AES", "WPA2PSK", false}, {0, "NONE", "OPEN", false},
    };
    EXPECT_FALSE(QueltCom::isSoftAPWPSImposible()); // nothing read yet
    for (const Case& c : cases) {
        QueltUSBApSettingInfo info;
        info.theStealth = c.stealth;
        info.theCipher = c.cipher;
        info.theAuth = c.auth;
        QueltGlobal::shared().theUSBApSettingInfo.set(info);
        EXPECT_EQ(QueltCom::isSoftAPWPSImposible(), c.impossible) << c.stealth << c.cipher << c.auth;
    }
}

} // namespace
