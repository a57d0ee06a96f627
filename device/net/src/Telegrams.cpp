/*
 * Builds and parses the binary telegrams exchanged with a scanner: search and keep-alive,
 * reservation, release, and the triggers a scanner sends by itself. Fields sit at fixed offsets in
 * big-endian order, and builders start from a zeroed buffer so that unset fields go out as 0. The
 * initCreateSendData methods gather the host's addresses and pass them to createSendData, which
 * lays out the bytes. The application key in g_connectKeyCode ties the exchanges together: it is
 * stamped into outgoing headers and compared when replies and triggers come in. kForWiFiTool
 * switches many of the layouts and checks to a second set of rules.
 */
#include "QvSvcPCWIFI/Telegrams.h"

#include "QvSvcPCWIFI/Bytes.h"
#include "QvSvcPCWIFI/Defaults.h"
#include "QvSvcPCWIFI/LogManager.h"
#include "QvSvcPCWIFI/ScrambleKeys.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::atomic<uint32_t> g_searchKeyCodeUsing{0};
// While this is 0, analyzeTriggerCommand accepts the three known key codes; any other value makes
// it insist on that exact key.
std::atomic<uint32_t> g_connectKeyCode{0};

using namespace qvpcwifi;

namespace {

bool allAscii(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] > 127) return false;
    return true;
}

// The explicit length keeps zero bytes and padding as characters, so the result has n characters
// unless the caller trims.
QString latin(const uint8_t* p, size_t n) {
    return QString::fromLatin1(reinterpret_cast<const char*>(p), qsizetype(n));
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Search and keep-alive telegrams

QByteArray QvSvcPCWIFITelSearchScanner::createSendData(const Fields& f, const QString& ip,
                                                       const QString& mac) {
    QByteArray out(32, '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    const uint32_t key = kForWiFiTool ? kKeyCodeVENS : f.keyCode;
    putBE32(p, key);
    putBE32(p + 4, f.keepAlive ? 1 : 0);
    const QStringList parts = ip.split('.');
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        p[8 + i] = uint8_t(parts[i].toLongLong());
    parseMacText(mac, p + 12);
    putBE32(p + 20, f.recvPort);
    // The version field follows interfaceKeyCode, not the keyCode written at offset 0, so the two
    // can be chosen independently.
    if (kForWiFiTool) {
        putBE16(p + 24, 0x0010);
    } else if (f.interfaceKeyCode == kKeyCodeV2qv) {
        putBE16(p + 24, 0x1000);
    } else if (f.interfaceKeyCode == kKeyCodeQvNR) {
        putBE16(p + 24, uint16_t(QvSvcPCWIFIDefaults::standardUserDefaults().intForKey(keys::kUseIFVersion)));
    } else {
        putBE16(p + 24, 0x0010);
    }
    return out;
}

// Without a LAN address there is no telegram, but a missing MAC address is passed on as an empty
// string and does not stop the build.
std::optional<QByteArray> QvSvcPCWIFITelSearchScanner::initCreateSendData(const Fields& fields) {
    QvSvcPCWIFIHostInfo host;
    host.renewAllProperty();
    const auto ip = host.getLanIPAddress();
    if (!ip) {
        if (kForWiFiTool) QVPCWIFI_LOG(6, "TelSearchScanner initCreateSendData: failed to getLanIPAddress");
        return std::nullopt;
    }
    return createSendData(fields, *ip, host.getLanMACAddress().value_or(QString()));
}

// Each field is added only when the telegram is long enough to hold it, so a short reply gives a
// smaller map instead of an error. Callers must test for a key before relying on its value; only a
// null pointer gives nullopt.
std::optional<QVariantMap> QvSvcPCWIFITelSearchScanner::analyzeSearchScanner(const uint8_t* d, size_t n) {
    if (!d) {
        if (kForWiFiTool) QVPCWIFI_LOG(2, "TelSearchScanner analyzeSearchScanner: parameter error");
        return std::nullopt;
    }
    QVariantMap m;
    auto has = [&](size_t off, size_t len) { return off + len <= n; };
    if (has(0, 4)) m.insert(dev::kKeyCode, quint32(getBE32(d)));
    // The 16-bit status fields are read as signed, so FFFF on the wire becomes -1, the value
    // isListable looks for in the second one.
    if (has(4, 2)) m.insert(dev::kConnectStatus1, int(int16_t(getBE16(d + 4))));
    if (has(6, 2)) m.insert(dev::kConnectStatus2, int(int16_t(getBE16(d + 6))));
    int ifVersion = 0;
    const bool hasIF = has(8, 2);
    if (hasIF) {
        ifVersion = int16_t(getBE16(d + 8));
        m.insert(dev::kUseIFVersion, ifVersion);
    }
    if (has(10, 2)) m.insert(dev::kType, int(int16_t(getBE16(d + 10))));
    if (has(12, 4)) m.insert(dev::kPassWordExist, quint32(getBE32(d + 12)));
    if (has(16, 4)) m.insert(dev::kIp, QString::asprintf("%u.%u.%u.%u", d[16], d[17], d[18], d[19]));
    if (has(20, 4)) m.insert(dev::kPort1, QString::asprintf("%u", getBE32(d + 20)));
    if (has(24, 4)) m.insert(dev::kPort2, QString::asprintf("%u", getBE32(d + 24)));
    if (has(28, 6)) m.insert(dev::kMacAddress, macTextLower(d + 28));
    // From version 256 (0x0100) on, further bits of the two mode bytes are reported.
    const bool highIF = hasIF && ifVersion >= 256;
    // Flags are stored as the weight of their bit, not as 1. A byte of 0x88 gives deviceSettedMode
    // 128, deviceREDMode 8 and deviceSECMode 0.
    if (has(36, 1)) {
        const uint8_t b = d[36];
        if (!kForWiFiTool) m.insert(dev::kDeviceSettedMode, (b & 0x80) ? 128 : 0);
        if (!kForWiFiTool && highIF) m.insert(dev::kDeviceWifiMode, (b & 0x20) ? 32 : 0);
        m.insert(dev::kDeviceREDMode, (b & 0x08) ? 8 : 0);
        m.insert(dev::kDeviceSECMode, (b & 0x04) ? 4 : 0);
    }
    if (has(37, 1) && !kForWiFiTool) {
        const uint8_t b = d[37];
        m.insert(dev::kDeviceQCloudStatus, (b & 0x80) ? 128 : 0);
        if (highIF) m.insert(dev::kDeviceSingleMode, (b & 0x40) ? 64 : 0);
    }
    if (has(38, 2)) m.insert(dev::kDeviceStatus, uint(getBE16(d + 38)));
    if (has(40, 64)) {
        // Normally the name ends at the first zero byte, and what follows is neither kept nor
        // checked for ASCII. With kForWiFiTool all 64 bytes count, zeros included.
        size_t len = 64;
        if (!kForWiFiTool) {
            len = 0;
            while (len < 64 && d[40 + len] != 0)
                ++len;
        }
        if (allAscii(d + 40, len)) m.insert(dev::kName, latin(d + 40, len));
    }
    QString product;
    if (has(104, 16) && allAscii(d + 104, 16)) {
        product = latin(d + 104, 16);
        m.insert(dev::kProductID, product);
    }
    if (has(120, 4))
        m.insert(dev::kHostIPAddress, QString::asprintf("%u.%u.%u.%u", d[120], d[121], d[122], d[123]));
    if (has(124, 8)) m.insert(dev::kHostID, quint64(getBE64(d + 124)));
    const bool harrier = product.contains(QLatin1String("Quvindra Harrier"));
    if (has(132, 10)) {
        // The serial number is taken for interface versions 16 to 31 and from 256 up; versions
        // such as 32 or 255 need a matching product text. Both product literals here are 16
        // characters long, as long as the product field itself, so contains() amounts to a full
        // comparison including trailing spaces.
        const bool qualifies = (hasIF && (ifVersion >= 256 || (ifVersion >= 16 && ifVersion <= 31))) ||
                               product.contains(QLatin1String("Quvindra Robin  ")) || harrier;
        // This branch keeps all 10 bytes as they come, zeros included. The other one demands ASCII
        // and drops zero bytes, so a field of zeros adds no serial number.
        if (kForWiFiTool && product.startsWith(QLatin1String("Quvindra Robin"))) {
            m.insert(dev::kSerialNo, latin(d + 132, 10));
        } else if (qualifies && allAscii(d + 132, 10)) {
            QString serial;
            for (int i = 0; i < 10; ++i)
                if (d[132 + i] != 0) serial += QChar(d[132 + i]);
            if (!serial.isEmpty()) m.insert(dev::kSerialNo, serial);
        }
    }
    // The extra block ends at offset 144 + 20 = 164, so a shorter telegram leaves all of these
    // keys out.
    if (!kForWiFiTool && harrier && has(144, 20)) {
        m.insert(dev::kReserveMode, int(int16_t(getBE16(d + 144))));
        const uint8_t pb = d[146];
        // Zero means both defaults. Otherwise only what the bits state is added: 0x50 gives an
        // invalid save mode and display for a specified user, while 0x20 adds neither key.
        if (pb == 0) {
            m.insert(dev::kProfileSaveMode, "profile save mode valid");
            m.insert(dev::kProfileDisplayMode, "profile display mode : specified device");
        } else {
            if (pb & 0x40) m.insert(dev::kProfileSaveMode, "profile save mode invalid");
            const bool b4 = pb & 0x10, b3 = pb & 0x08;
            if (b4 && !b3)
                m.insert(dev::kProfileDisplayMode, "profile display mode : specified user");
            else if (b3 && !b4)
                m.insert(dev::kProfileDisplayMode, "profile display mode : all user");
            else if (b3 && b4)
                m.insert(dev::kProfileDisplayMode, "profile display mode : stand alone");
        }
        // Both halves are zero-padded to 16 hex digits, so the text always has 32 and its halves
        // can be told apart.
        m.insert(dev::kSelectHostID, QString::asprintf("%016llx%016llx", (unsigned long long)getBE64(d + 148),
                                                       (unsigned long long)getBE64(d + 156)));
    }
    return m;
}

// The type is at offset 10, hence the minimum of 12 bytes. Type 0 passes as well unless
// kForWiFiTool is set.
bool QvSvcPCWIFITelSearchScanner::isTelSearchScanner(const uint8_t* d, size_t n) {
    if (!d || n < 12) return false;
    const uint16_t type = getBE16(d + 10);
    if (kForWiFiTool) {
        QVPCWIFI_LOG(5, "TelSearchScanner isTelSearchScanner: telSearchTerminalType: %hx", type);
        return type == 0x0030;
    }
    return type == 0 || type == 0x0030;
}

// Tests the same two bytes that analyzeSearchScanner stores as the first connect status, where
// 0x8001 would appear as the signed number -32767.
bool QvSvcPCWIFITelSearchScanner::isKeepAliveTelScanner(const uint8_t* d, size_t n) {
    return d && n >= 6 && getBE16(d + 4) == 0x8001;
}

// A reply qualifies only if it was long enough to carry both fields, has a known key code and a
// second status other than -1.
bool QvSvcPCWIFITelSearchScanner::isListable(const QVariantMap& r) {
    if (!r.contains(dev::kKeyCode) || !r.contains(dev::kConnectStatus2)) return false;
    const uint32_t key = r.value(dev::kKeyCode).toUInt();
    const bool known = kForWiFiTool ? key == kKeyCodeVENS
                                    : (key == kKeyCodeVENS || key == kKeyCodeQvNR || key == kKeyCodeV2qv);
    return known && r.value(dev::kConnectStatus2).toInt() != -1;
}

// Absent keys print as 0 or as empty text, so a zero in this summary does not prove that the
// scanner sent the field.
QString QvSvcPCWIFITelSearchScanner::replySummary(const QVariantMap& r) {
    auto i = [&](const char* k) { return r.value(k).toLongLong(); };
    auto s = [&](const char* k) { return r.value(k).toString(); };
    QString t = "TelSearchScanner";
    t += QString::asprintf("\n KeyCode %lu", (unsigned long)r.value(dev::kKeyCode).toUInt());
    // The cast to 16 bits undoes the sign extension of the parser: a stored -1 prints as 65535,
    // the value on the wire.
    t += QString::asprintf("\n connectStatusCode1 %u", unsigned(uint16_t(i(dev::kConnectStatus1))));
    t += QString::asprintf("\n connectStatusCode2 %u", unsigned(uint16_t(i(dev::kConnectStatus2))));
    t += QString::asprintf("\n useIFVersion %u", unsigned(uint16_t(i(dev::kUseIFVersion))));
    t += QString::asprintf("\n type %d", int(i(dev::kType)));
    t += QString::asprintf("\n passWordExist %d", int(i(dev::kPassWordExist)));
    t += "\n ip " + s(dev::kIp) + "\n port1 " + s(dev::kPort1) + "\n port2 " + s(dev::kPort2) +
         "\n macAddress " + s(dev::kMacAddress);
    if (kForWiFiTool) {
        t += QString::asprintf("\n deviceStatus %d", int(i(dev::kDeviceStatus)));
        t += "\n name " + s(dev::kName) + "\n productID " + s(dev::kProductID) + "\n hostIPAddress " +
             s(dev::kHostIPAddress) + "\n serialNo " + s(dev::kSerialNo);
        t += QString::asprintf("\n deviceREDMode %d\n deviceSECMode %d", int(i(dev::kDeviceREDMode)),
                               int(i(dev::kDeviceSECMode)));
        return t;
    }
    t += QString::asprintf("\n deviceSettedMode %d\n deviceWifiMode %d\n deviceREDMode %d\n deviceSECMode %d",
                           int(i(dev::kDeviceSettedMode)), int(i(dev::kDeviceWifiMode)),
                           int(i(dev::kDeviceREDMode)), int(i(dev::kDeviceSECMode)));
    t += QString::asprintf("\n deviceQCloudStatus %d\n deviceStatus %d", int(i(dev::kDeviceQCloudStatus)),
                           int(i(dev::kDeviceStatus)));
    t += "\n name " + s(dev::kName) + "\n productID " + s(dev::kProductID) + "\n hostIPAddress " +
         s(dev::kHostIPAddress) + "\n serialNo " + s(dev::kSerialNo) + "\n hostID " + s(dev::kHostID) +
         "\n profileSaveMode " + s(dev::kProfileSaveMode) + "\n profileDisplayMode " +
         s(dev::kProfileDisplayMode) + "\n selectHostID " + s(dev::kSelectHostID);
    return t;
}

// Repeats until all bytes are out and returns 1, otherwise -1. A socket that is not ready (EAGAIN)
// counts as a failure, so unlike StreamLink::sendAll this expects a blocking socket.
int QvSvcPCWIFISendDataCommon::sendDataWithSocket(int socket, const uint8_t* data, int64_t size) {
    int64_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(socket, data + sent, size_t(size - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        sent += n;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Application telegram header

void qvpcwifi::app::writeHeader(uint8_t* b, uint32_t length, uint32_t command, const QString& mac) {
    // Fills the first 24 bytes, so the buffer must hold at least that many. The length is that of
    // the whole telegram including this header, for example 32 for a release.
    putBE32(b, length);
    putBE32(b + 4, g_connectKeyCode.load());
    putBE32(b + 8, command);
    putBE32(b + 12, 0);
    parseMacText(mac, b + 16);
    b[22] = b[23] = 0;
}

// A reply carries its status at offset 8, where a request has its command. Each output pointer may
// be null; on failure none of them is written.
bool qvpcwifi::app::readReplyHeader(const uint8_t* r, size_t n, uint32_t* size, uint32_t* key,
                                    int32_t* status) {
    if (!r || n < 12) return false;
    if (size) *size = getBE32(r);
    if (key) *key = getBE32(r + 4);
    if (status) *status = int32_t(getBE32(r + 8));
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Reservation and release

int32_t QvSvcPCWIFITelReserveScanner::uniCodeOfString(const QString& s) {
    // Adds up the UTF-16 bytes, low byte first, shifted by 0, 8, 16, 24 and then 0 again. "A"
    // gives 65 and "AB" gives 65 + (66 << 16) = 4325441. The sum is unsigned so that an overflow
    // wraps around instead of being undefined.
    uint32_t sum = 0;
    int index = 0;
    for (QChar c : s) {
        const uint16_t u = c.unicode();
        const uint8_t bytes[2] = {uint8_t(u & 0xFF), uint8_t(u >> 8)};
        for (uint8_t b : bytes) {
            const int shift = (8 * index) % 32;
            // Each byte counts as signed: U+00E9 has the low byte E9 and gives -23, not 233. For a
            // single ASCII character the result is simply its code.
            sum += uint32_t(int32_t(int8_t(b))) << shift;
            ++index;
        }
    }
    return int32_t(sum);
}

// Each character becomes the decimal sum of its code, the key character's code and 11. With a key
// character of code 50, "A" gives 50 + 65 + 11 = 126. ASCII sums reach at most 127 + 127 + 11 =
// 265 and so fit three digits, and 16 characters give 48. Empty or longer text gives nullopt; the
// key needs at least as many characters as the text.
static std::optional<QString> scrambleWithKey(const QString& text, const char* key) {
    if (text.isEmpty() || text.size() > 16) return std::nullopt;
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        const int32_t k = QvSvcPCWIFITelReserveScanner::uniCodeOfString(QString(QChar(key[i])));
        const int32_t c = QvSvcPCWIFITelReserveScanner::uniCodeOfString(QString(text[i]));
        out += QString::asprintf("%03d", int(int64_t(k) + c + 11));
    }
    return out;
}

std::optional<QString> QvSvcPCWIFITelReserveScanner::codeQueltCipher(const QString& password) {
    return scrambleWithKey(password, keys::kReserveCipherKey);
}

std::optional<QString> qvpcwifi::cipher::codeQueltCipher(const QString& text) {
    return scrambleWithKey(text, keys::kStringCipherKey);
}

// A character that is not an ASCII digit counts as 0 but keeps its place: "1x3" gives 103. There
// is no overflow check; decodeQueltCipher passes three characters at a time.
int32_t qvpcwifi::cipher::string2int32(const QString& digits) {
    int32_t v = 0;
    for (QChar c : digits)
        v = v * 10 + (c.isDigit() && c.unicode() < 128 ? c.unicode() - '0' : 0);
    return v;
}

// Only the low 16 bits survive, so a negative code wraps to a high character instead of failing.
QString qvpcwifi::cipher::stringOfUniCode(int32_t code) {
    return QString(QChar(char16_t(uint16_t(code))));
}

// Reverses cipher::codeQueltCipher, three digits per character: "126" with a key character of code
// 50 gives 126 - 50 - 11 = 65, "A". The limit of 48 digits matches the 16 characters accepted
// there. It uses the string key, so it does not undo the reservation password, which is scrambled
// with another one.
std::optional<QString> qvpcwifi::cipher::decodeQueltCipher(const QString& digits) {
    if (digits.isEmpty() || digits.size() > 48 || digits.size() % 3 != 0) return std::nullopt;
    QString out;
    for (int i = 0; i < digits.size() / 3; ++i) {
        const int32_t k =
            QvSvcPCWIFITelReserveScanner::uniCodeOfString(QString(QChar(keys::kStringCipherKey[i])));
        out += stringOfUniCode(string2int32(digits.mid(3 * i, 3)) - k - 11);
    }
    return out;
}

// Lays out a reservation request from the given values alone, with no look at the clock or the
// network. The telegram has 384 bytes in the high form and 128 otherwise, and the header carries
// that length.
std::optional<QByteArray> QvSvcPCWIFITelReserveScanner::createSendData(const Request& r, bool high,
                                                                       const QString& ip, const QString& mac,
                                                                       const QDateTime& now,
                                                                       BuildError* error) {
    if (error) *error = BuildError::None;
    const int len = high ? 384 : 128;
    // Only the short form insists on a trigger port. In the high form -1 passes and goes out as
    // FFFFFFFF at offset 48.
    if (!high && r.triggerPort == -1) {
        if (error) *error = BuildError::NoTriggerPort;
        return std::nullopt;
    }
    std::optional<QString> scrambled;
    if (r.passwordFlag) {
        if (r.password.size() > 16) {
            if (error) *error = BuildError::PasswordTooLong;
            return std::nullopt;
        }
        // An empty password gives nullopt here. The telegram is still built, with the password
        // flag set to 1 and the password field left at zero.
        scrambled = codeQueltCipher(r.password);
    }
    QByteArray out(len, '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    app::writeHeader(p, uint32_t(len), 0x11, mac);
    // Must follow writeHeader, which has just put g_connectKeyCode into the same four bytes.
    if (kForWiFiTool) putBE32(p + 4, kKeyCodeVENS);
    putBE16(p + 32, r.interfaceVersion);
    p[34] = r.scannerTimeOut;
    putBE32(p + 36, kForWiFiTool ? 2 : r.reserveMode);
    if (r.passwordFlag) {
        putBE32(p + 40, 1);
        if (scrambled) {
            const QByteArray digits = scrambled->toUtf8();
            // The cap of 48 bytes keeps a longer digit string, possible with characters beyond
            // ASCII, from running over the fields behind it.
            std::memcpy(p + kPasswordOffset, digits.constData(),
                        size_t(std::min<qsizetype>(digits.size(), 48)));
        }
    }
    parseIPv4Parts(ip, p + 44);
    putBE32(p + 48, uint32_t(r.triggerPort));
    const QDate d = now.date();
    const QTime t = now.time();
    // Date and time are written as now holds them, without conversion to UTC; the offset below is
    // what relates them to it.
    putBE16(p + 100, uint16_t(d.year()));
    p[102] = uint8_t(d.month());
    p[103] = uint8_t(d.day());
    p[104] = uint8_t(t.hour());
    p[105] = uint8_t(t.minute());
    p[106] = uint8_t(t.second());
    putBE64(p + 108, r.hostId);
    // Qt counts seconds east of UTC as positive and the telegram uses the opposite sign: UTC+9 is
    // sent as -32400. Below interface version 4 the field stays 0.
    if (r.interfaceVersion >= 4) putBE32(p + 116, uint32_t(int32_t(-now.offsetFromUtc())));
    return out;
}

std::optional<QByteArray> QvSvcPCWIFITelReserveScanner::initCreateSendData(const Request& request, bool high,
                                                                           BuildError* error) {
    QvSvcPCWIFIHostInfo host;
    host.renewAllProperty();
    const auto ip = host.getLanIPAddress();
    if (!ip) {
        if (kForWiFiTool) QVPCWIFI_LOG(6, "TelReserveScanner initCreateSendData: failed to getLanIPAddress");
        if (error) *error = BuildError::NoLanAddress;
        return std::nullopt;
    }
    // Works on a copy, so the caller's request keeps its own triggerPort. With kForWiFiTool that
    // port is replaced by a free one, and the chosen number leaves this method only inside the
    // telegram, at offset 48.
    Request r = request;
    if (kForWiFiTool) {
        r.triggerPort = connectedTriggerPortNum();
        if (r.triggerPort == -1) {
            QVPCWIFI_LOG(2, "TelReserveScanner initCreateSendData: failed to connectedTriggerPortNum");
            if (error) *error = BuildError::NoTriggerPort;
            return std::nullopt;
        }
    }
    return createSendData(r, high, *ip, host.getLanMACAddress().value_or(QString()),
                          QDateTime::currentDateTime(), error);
}

QString QvSvcPCWIFITelReserveScanner::dumpForLog(const QByteArray& telegram) {
    return hexStringWithRange(telegram, 16, uint32_t(telegram.size()), {{kPasswordOffset, kPasswordLength}});
}

// Turns the scanner's status 0 to -7 into 0 to 7, so -3 becomes 3, "WrongPassword". A reply with a
// foreign key gives 8 before its status is looked at; a short reply or another status gives -1.
int QvSvcPCWIFITelReserveScanner::analysisReserve(const uint8_t* reply, size_t n) {
    uint32_t key = 0;
    int32_t status = 0;
    if (!app::readReplyHeader(reply, n, nullptr, &key, &status)) return -1;
    const uint32_t expected = kForWiFiTool ? kKeyCodeVENS : g_connectKeyCode.load();
    if (key != expected) return 8;
    if (kForWiFiTool) QVPCWIFI_LOG(5, "TelReserveScanner analysisReserve: statusCode: %x", unsigned(status));
    if (status >= -7 && status <= 0) return -status;
    return -1;
}

const char* QvSvcPCWIFITelReserveScanner::wordForReserveStatus(int s) {
    // The order follows the negated scanner status and must stay in step with the codes in
    // resultForReserveStatus.
    static const char* const words[] = {"Success",       "WrongParameter",  "WrongPasswordOpt",
                                        "WrongPassword", "AlreadyOccupied", "WrongVersionIF",
                                        "UnRegHostId",   "WrongHostId"};
    if (s >= 0 && s <= 7) return words[s];
    if (s == 8) return "Other";
    return "Error";
}

uint32_t QvSvcPCWIFITelReserveScanner::resultForReserveStatus(int s) {
    static const uint32_t codes[] = {0,
                                     kResultWrongParameter,
                                     kResultWrongPasswordOpt,
                                     kResultWrongPassword,
                                     kResultAlreadyOccupied,
                                     kResultWrongVersionIF,
                                     kResultUnRegHostId,
                                     kResultWrongHostId};
    if (s >= 0 && s <= 7) return codes[s];
    // Both the foreign key (8) and the unreadable reply (-1) end up here, so the result code does
    // not tell them apart, while wordForReserveStatus does.
    return kResultScannerError;
}

// Looks for a UDP port that can be bound, starting just after the stored one. With 50000 stored it
// tries 50001 to 65534, then 49152 to 49999, and gives up with -1 on reaching 50000 again.
int32_t QvSvcPCWIFITelReserveScanner::connectedTriggerPortNum() {
    const int start = QvSvcPCWIFIDefaults::standardUserDefaults().intForKey(keys::kPortOfReceive4Host);
    int candidate = start;
    int wraps = 0;
    for (;;) {
        if (candidate >= 65534) {
            candidate = 49152;
            // A start below 49152 is not met again after the wrap, so the second wrap ends the
            // search instead.
            if (++wraps >= 2) return -1;
        } else {
            ++candidate;
        }
        if (candidate == start) return -1;
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
        addrinfo* res = nullptr;
        const QByteArray port = QByteArray::number(candidate);
        // The loop moves to the next candidate before anything else, so continuing here cannot
        // retry the same port.
        if (getaddrinfo(nullptr, port.constData(), &hints, &res) != 0 || !res) continue;
        const int fd = ::socket(res->ai_family, res->ai_socktype | SOCK_CLOEXEC, res->ai_protocol);
        bool bound = false;
        if (fd >= 0) {
            const int one = 1;
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            // The socket is bound only as a test and closed again, so the returned number is not
            // held for the caller.
            bound = ::bind(fd, res->ai_addr, res->ai_addrlen) == 0;
            ::close(fd);
        }
        freeaddrinfo(res);
        if (bound) return candidate;
    }
}

QByteArray QvSvcPCWIFITelReleaseScanner::createSendData(int8_t forced, const QString& mac) {
    QByteArray out(32, '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    app::writeHeader(p, 32, 0x12, mac);
    // Only the value 1 asks for a forced release; any other non-zero value counts as a normal one.
    putBE32(p + 24, forced == 1 ? 1 : 0);
    return out;
}

QByteArray QvSvcPCWIFITelReleaseScanner::initCreateSendData(int8_t forced) {
    QvSvcPCWIFIHostInfo host;
    host.renewAllProperty();
    return createSendData(forced, host.getLanMACAddress().value_or(QString()));
}

// Returns 0 for success, 2 for a foreign key and 1 for a short reply or any other status. The
// numbers differ from those of analysisReserve, which reports a foreign key as 8.
int QvSvcPCWIFITelReleaseScanner::analysisRelease(const uint8_t* reply, size_t n) {
    uint32_t key = 0;
    int32_t status = 0;
    if (!app::readReplyHeader(reply, n, nullptr, &key, &status)) return 1;
    if (key != g_connectKeyCode.load()) return 2;
    return status == 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------------
// Trigger telegrams

uint32_t QvSvcPCWIFITelScannerTrigger::releaseValue(uint8_t reason) {
    // Every result has 17 (0x11) in its low 16 bits, and the reason goes above it: reason 1 gives
    // 0x20011, that is 2 and 17. An unknown reason leaves the upper half 0.
    switch (reason) {
    case 0:
        return 0x10011;
    case 1:
        return 0x20011;
    case 2:
        return 0x100011;
    case 3:
        return 0x110011;
    default:
        return 17;
    }
}

// Returns the command, kUnknown for a well-formed telegram with an unlisted command, or kRejected
// for one that fails the length, size or key check. Only a rejection is logged and fills in
// reason.
uint32_t QvSvcPCWIFITelScannerTrigger::analyzeTriggerCommand(const uint8_t* d, size_t n, QString* reason) {
    auto reject = [&](const char* why) {
        if (reason) *reason = QString::fromUtf8(why);
        systemLog(QString("QvSvcPCWIFITelScannerTrigger/analyzeTriggerCommand: ") + QString::fromUtf8(why));
        return kRejected;
    };
    if (!d || n < 48) return reject("解析データが存在しません");
    const uint32_t size = getBE32(d);
    // This is the size the telegram states about itself; the check above only made sure that 48
    // bytes are really there.
    if (kForWiFiTool ? size != 48 : (size != 48 && size != 68))
        return reject("トリガーコマンド受信電文のデータサイズが不正です");
    const uint32_t key = getBE32(d + 4);
    const uint32_t connect = g_connectKeyCode.load();
    bool keyOk;
    if (kForWiFiTool)
        keyOk = key == kKeyCodeVENS;
    else if (connect != 0)
        keyOk = key == connect;
    else
        keyOk = key == kKeyCodeQvNR || key == kKeyCodeVENS || key == kKeyCodeV2qv;
    if (!keyOk) return reject("トリガーコマンド受信電文のキーコードが不正です");
    const uint32_t cmd = getBE32(d + 8);
    if (kForWiFiTool) {
        if (cmd == 1 || cmd == 16 || cmd == 17 || cmd == 32 || cmd == 33) return cmd;
        return kUnknown;
    }
    switch (cmd) {
    case 16:
    case 17:
    case 32:
    case 33:
    case 34:
    case 35:
    case 48:
        return cmd;
    case 1:
        // A start command is split by the byte at offset 14: 0x20 gives 0x10000001, a value made
        // up here so that callers can tell the two apart. Received as a command, that number would
        // fall to kUnknown.
        return d[14] == 0x20 ? 0x10000001 : 1;
    default:
        return kUnknown;
    }
}

QString QvSvcPCWIFITelScannerTrigger::logLineForCommand(uint32_t c) {
    switch (c) {
    case 1:
        return "RecvTrigger: Notificaton(StartScan)";
    case 0x10000001:
        return "RecvTrigger: Notificaton(StartScanLGSW)";
    case 16:
        return "RecvTrigger: Notificaton(ReleaseForPowerDown)";
    case 17:
        return "RecvTrigger: Notificaton(ReleaseForForceRelease)";
    case 32:
        return "RecvTrigger: Notificaton(BeforeLot6Timeout)";
    case 33:
        return "RecvTrigger: Notificaton(PowerOn)";
    case 34:
        return "RecvTrigger: Notificaton(BeforeBatterySaveMode)";
    case 35:
        return "RecvTrigger: Notificaton(HostIDRegist)";
    case 48:
        return "RecvTrigger: Notificaton(ProfileUpdate)";
    default:
        // Printed as signed, so a command of FFFFFFFF appears as -1.
        return QString::asprintf("RecvTrigger: Notificaton(Unknown: %d)", int32_t(c));
    }
}

// Writes bytes 52 to 67 as 32 hex digits. There is no length to check against, so the caller must
// pass a telegram of at least 68 bytes; the 48-byte kind ends before this field.
QString QvSvcPCWIFITelScannerTrigger::connectorInfo(const uint8_t* f) {
    QString s;
    for (int i = 52; i < 68; ++i)
        s += QString::asprintf("%02x", f[i]);
    return s;
}
