/*
 * Validates typed network settings and adapts security choices to the scanner. The address checks
 * turn text into 32-bit numbers with ConvertToInt() and compare them under the mask. That
 * conversion is lenient, so the checks of a full set run QueltSub::check_IP_address() first and do
 * arithmetic after. Results are codes for the caller to turn into messages, and nothing here keeps
 * state.
 */
#include "wifitool/QueltWindowUty.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltSub.h"
#include "wifitool/QueltUSBLists.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

uint32_t number(const QString& text, bool* ok) {
    uint32_t v = 0;
    *ok = QueltWindowUty::ConvertToInt(&v, text);
    return v;
}

// The network length (leading ones) and host length (zeros after them) of a mask.
void lengths(uint32_t mask, int* net, int* host) {
    *net = 0;
    while (*net < 32 && (mask & (0x80000000u >> *net)))
        ++*net;
    *host = 0;
    while (*net + *host < 32 && !(mask & (0x80000000u >> (*net + *host))))
        ++*host;
}

bool hostName(const QString& text) {
    if (text.isEmpty() || text.startsWith(u'.') || text.startsWith(u'-')) return false;
    if (text.trimmed().isEmpty()) return true;
    const qsizetype dot = text.lastIndexOf(u'.');
    if (dot >= 0 && dot + 1 < text.size() && text[dot + 1].isDigit()) return false;
    return true;
}

} // namespace

QString QueltWindowUty::transSec(const QString& sec, const QString& enc) {
    if (!QueltFuncVersion::isSupportFuncVersionReal(3)) return sec;
    QString result = sec;
    const bool aes = enc == QueltUSBEncTypeAES;
    if (sec == QueltUSBSeqTypeWPA2)
        result = aes ? QueltUSBSeqTypeWPA2 : QueltUSBSeqTypeMIX;
    else if (sec == QueltUSBSeqTypeWPA)
        result = QueltUSBSeqTypeMIX;
    else if (sec == QueltUSBSeqTypeWPA_E)
        result = QueltUSBSeqTypeMIX_E;
    else if (sec == QueltUSBSeqTypeWPA2_E)
        result = aes ? QueltUSBSeqTypeWPA2_E : QueltUSBSeqTypeMIX_E;
    // Done last, so it catches a mixed type chosen directly as well as one produced above. WPA2
    // with TKIP on the Tamarack family goes through both steps.
    if (result == QueltUSBSeqTypeMIX && QueltAppContext::wizardScannerIsTamarack())
        result = QueltUSBSeqTypeWPA2MIX;
    return result;
}

QString QueltWindowUty::transEnc(const QString& sec, const QString& enc) {
    if (!QueltFuncVersion::isSupportFuncVersionReal(3)) return enc;
    // The list holds the plain and the mixed kinds, so the cipher comes out the same whether the
    // security type was already translated or not.
    for (const QString* wpa :
         {&QueltUSBSeqTypeWPA2, &QueltUSBSeqTypeWPA, &QueltUSBSeqTypeMIX, &QueltUSBSeqTypeWPA2_E,
          &QueltUSBSeqTypeWPA_E, &QueltUSBSeqTypeMIX_E, &QueltUSBSeqTypeWPA2MIX, &QueltUSBSeqTypeWPA3MIX_E})
        if (sec == *wpa) return enc == QueltUSBEncTypeAES ? QueltUSBEncTypeAES : QueltUSBEncTypeAUTO;
    if (sec == QueltUSBSeqTypeWPA3_E_192Bit && enc == QueltUSBEncTypeAES) return QueltUSBEncTypeGCMP;
    return enc;
}

bool QueltWindowUty::ConvertToInt(uint32_t* result, const QString& ipv4) {
    *result = 0;
    qsizetype i = 0;
    while (i < ipv4.size() && ipv4[i].isSpace())
        ++i;
    // Blank text is the number 0 and a success.
    if (i == ipv4.size()) return true;
    uint64_t sum = 0;
    for (int k = 0; i <= ipv4.size(); ++k) {
        const qsizetype dot = ipv4.indexOf(u'.', i);
        const QStringView part = QStringView(ipv4).mid(i, (dot < 0 ? ipv4.size() : dot) - i);
        if (part.isEmpty()) {
            *result = uint32_t(sum);
            return false;
        }
        const int shift = 24 - 8 * k;
        const uint64_t value = uint32_t(QueltSub::intValue(part));
        if (shift >= 0)
            sum += value << shift;
        else if (shift > -32)
            sum += value >> -shift;
        if (dot < 0) break;
        i = dot + 1;
    }
    *result = uint32_t(sum);
    return true;
}

bool QueltWindowUty::checkRange_IPv4Address(const QString& address) {
    bool ok = false;
    const uint32_t v = number(address, &ok);
    if (!ok) return false;
    return (v >= 0x01000001u && v <= 0x7EFFFFFEu) || (v >= 0x80000001u && v <= 0xBFFFFFFEu) ||
           (v >= 0xC0000001u && v <= 0xDFFFFFFEu);
}

bool QueltWindowUty::checkRange_SubnetMask(const QString& mask) {
    bool ok = false;
    const uint32_t v = number(mask, &ok);
    if (!ok) return false;
    int net = 0, host = 0;
    lengths(v, &net, &host);
    // At least two host bits limit the prefix to 30, and a sum below 32 means that ones follow the
    // zeros.
    return net >= 1 && host >= 2 && net + host == 32;
}

bool QueltWindowUty::checkHostPart_SubnetMask(const QString& mask, const QString& address) {
    bool ok1 = false, ok2 = false;
    const uint32_t m = number(mask, &ok1);
    const uint32_t a = number(address, &ok2);
    if (!ok1 || !ok2) return false;
    const uint32_t host = a & ~m;
    return host != 0 && host != ~m;
}

int QueltWindowUty::checkIpAndGateway(const QString& address, const QString& mask, const QString& gateway) {
    bool ok = false;
    const uint32_t a = number(address, &ok);
    if (!ok) return 1;
    const uint32_t gw = number(gateway, &ok);
    if (!ok) return 3;
    const uint32_t m = number(mask, &ok);
    if (!ok) return 2;
    // A gateway in another network, or equal to the address, is reported as 1; 3 is kept for one
    // that cannot be read.
    if ((a & m) == 0 || (gw & m) != (a & m) || gw == a) return 1;
    return 0;
}

int QueltWindowUty::checkIPv4SettingWithIpAddress(const QString& address, const QString& mask,
                                                  const QString& gateway) {
    // The steps build on each other: form before range, and a valid mask before the host part is
    // taken with it.
    if (!QueltSub::check_IP_address(address) || !checkRange_IPv4Address(address)) return 1;
    if (!QueltSub::check_IP_address(mask) || !checkRange_SubnetMask(mask)) return 2;
    if (!checkHostPart_SubnetMask(mask, address)) return 1;
    if (!QueltSub::check_IP_address(gateway)) return 3;
    if (QueltSub::removeZeroSuppress(gateway) == QLatin1String("0.0.0.0")) return 0;
    if (!checkRange_IPv4Address(gateway) || !checkHostPart_SubnetMask(mask, gateway)) return 3;
    return checkIpAndGateway(address, mask, gateway);
}

int QueltWindowUty::checkDNSSetting(const QString& primary, const QString& secondary) {
    if (!QueltSub::check_IP_address(primary) || !checkRange_IPv4Address(primary)) return 1;
    if (secondary.isEmpty()) return 0;
    static const QRegularExpression zeros(QStringLiteral("^[.0]+$"));
    // Tested before the form of the address, so "0" or "0.0" also means no secondary server.
    if (zeros.match(secondary).hasMatch()) return 2;
    if (!QueltSub::check_IP_address(secondary)) return 1;
    const QString p = QueltSub::removeZeroSuppress(primary), s = QueltSub::removeZeroSuppress(secondary);
    return checkRange_IPv4Address(s) && s != p ? 0 : 1;
}

bool QueltWindowUty::checkIsDigit(const QString& text) {
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    return whole.match(text).hasMatch();
}

int QueltWindowUty::checkProxySettingWithHostNameOrIpAddr(const QString& host) {
    if (QueltSub::check_IP_address(host)) {
        const QStringList parts = host.split(u'.');
        bool digits = parts.size() == 4;
        for (const QString& p : parts)
            digits = digits && checkIsDigit(p);
        if (digits && checkRange_IPv4Address(host)) return 0;
    }
    return hostName(host) ? 1 : 2;
}

int QueltWindowUty::checkIp_IpAddress(const QString& address, const QString& mask, const QString& second) {
    bool ok = false;
    const uint32_t a = number(address, &ok);
    if (!ok) return 1;
    const uint32_t b = number(second, &ok);
    if (!ok) return 3;
    const uint32_t m = number(mask, &ok);
    if (!ok) return 2;
    // 0 is the one success. The range check below treats 1, 2 and 3 alike.
    return (a & m) != 0 && (a & m) == (b & m) ? 0 : 1;
}

int QueltWindowUty::checkIPv4SettingWithIpAddressLowerRange(const QString& lower, const QString& upper,
                                                            const QString& address, const QString& mask) {
    for (const QString* bound : {&lower, &upper}) {
        if (!QueltSub::check_IP_address(*bound) || !checkRange_IPv4Address(*bound) ||
            !checkHostPart_SubnetMask(mask, *bound) || checkIp_IpAddress(address, mask, *bound) != 0)
            return 1;
    }
    bool ok1 = false, ok2 = false;
    const uint32_t lo = number(lower, &ok1), hi = number(upper, &ok2);
    // The numbers are unsigned, so they compare in address order. Equal bounds pass, as a range of
    // one address.
    return ok1 && ok2 && hi >= lo ? 0 : 1;
}

int QueltWindowUty::checkReaseLength(const QString& term) {
    if (term.isEmpty()) return 1;
    // Text after the number is ignored, so "24h" reads as 24, and text without digits reads 0 and
    // is refused.
    const int32_t v = QueltSub::intValue(term);
    return v >= 1 && v <= 240 ? 0 : 1;
}

QString QueltWindowUty::checkPinCode(const QString& pin) {
    const auto digits = [](QStringView t) {
        for (QChar c : t)
            if (c < u'0' || c > u'9') return false;
        return true;
    };
    if ((pin.size() == 4 || pin.size() == 8) && digits(pin)) return pin;
    // "1234-5670" becomes "12345670". The middle character must not be a digit, so nine digits in
    // a row are refused.
    if (pin.size() == 9 && digits(QStringView(pin).left(4)) && digits(QStringView(pin).mid(5)) &&
        !(pin[4] >= u'0' && pin[4] <= u'9'))
        return pin.left(4) + pin.mid(5);
    return QString();
}
