// The communication layer's checks of the user's input and its result-message table.
#include "wifitool/QueltCom.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltGlobal.h"

#include "qv/strings/LocalizedString.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <climits>

namespace {

// The length of the run of hexadecimal digits at the start of a text.
qsizetype leadingHexDigits(const QByteArray& text) {
    qsizetype n = 0;
    while (n < text.size() && std::isxdigit(static_cast<unsigned char>(text[n])))
        ++n;
    return n;
}

// A part of a dotted address read as a decimal integer: an optional sign and the digits that follow
// it, anything after them ignored, held to the range of a 32-bit integer.
int32_t decimalPart(QStringView part) {
    qsizetype i = 0;
    bool negative = false;
    if (i < part.size() && (part[i] == u'+' || part[i] == u'-')) negative = part[i++] == u'-';
    int64_t value = 0;
    for (; i < part.size() && part[i] >= u'0' && part[i] <= u'9'; ++i) {
        value = value * 10 + (part[i].unicode() - u'0');
        if (value > int64_t(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    return int32_t(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// The host part of an address under a mask is all zeros or all ones.
bool hostPartIsEdge(uint32_t address, uint32_t mask) {
    const uint32_t host = address & ~mask;
    return host == 0 || host == ~mask;
}

QString helpIdentifier(const char* number) {
    return number ? QStringLiteral("WST_MSG_") + QLatin1String(number) : QString();
}

struct MessageRow {
    const char* message;
    const char* help; // null: no help topic
};

// The row of a result code; formatted rows are handled by the caller.
MessageRow messageRow(int64_t code) {
    const QString device = QueltAppContext::get_UsbDeviceName4Wiz();
    switch (code) {
    case -1:
        return {"00001-137", "E0327"};
    case 1:
    case 131:
        return {"00001-029", "E0104"};
    case 5:
        return {"00001-052", "E0127"};
    case 7:
        return {QueltAppContext::isSupportBrackenSerials(device) ? "05454-105" : "00001-041", "E0207"};
    case 9:
        return {"00001-017", "E0100"};
    case 20:
    case 21:
    case 40:
    case 8449:
    case 8451:
        return {"00001-040", "E0204"};
    case 30:
        return {"00001-062", "E0210"};
    case 32:
        return {"00001-082", "E0146"};
    case 33:
        return {"00001-083", "E0147"};
    case 34:
        return {"00001-097", "E0153"};
    case 50:
        return {"00001-019", "E0208"};
    case 90:
    case 95:
    case 96:
    case 97:
        return {"00001-003", "E0101"};
    case 98:
        return {"00001-028", "E0103"};
    case 110:
        return {"05461-001", nullptr};
    case 128:
    case 129:
    case 130:
    case 132:
    case 133:
    case 134:
        return {"00001-027", "E0102"};
    case 257:
        return {"00001-126", "E0325"};
    case 258:
        return {"00001-149", "E0154"};
    case 4096:
        return {"00001-034", "E0122"};
    case 4097:
        return {"00001-035", "E0123"};
    case 4098:
        return {"00001-036", "E0124"};
    case 4099:
        return {"00001-037", "E0125"};
    case 4100:
        return {"00001-060", "E0126"};
    case 4101:
        return {"00001-085", "E0149"};
    case 4102:
        return {"00001-086", "E0150"};
    case 4103:
        return {"00001-098", "E0151"};
    case 4352:
        return {"00001-031", "E0114"};
    case 4353:
        return {"00001-030", "E0113"};
    case 4354:
        return {"00007-007", "E0131"};
    case 4355:
        return {"00001-033", "E0120"};
    case 4356:
        return {"00001-032", "E0115"};
    case 4357:
        return {"00007-008", "E0143"};
    case 8193:
        return {QueltAppContext::isSupportForTamarack(device) ? "05454-110-1" : "05454-110", nullptr};
    case 8448:
        return {QueltAppContext::isSupportForTamarack(device) ? "05454-098" : "05454-096", nullptr};
    case 8450:
        return {"05454-108", nullptr};
    case 8452:
        return {"00001-152", nullptr};
    case 8453:
        return {"05454-111", nullptr};
    case 0x10002:
    case 0x10003:
    case 0x30003:
    case 0x30005:
        return {"00001-145", "E0159"};
    default:
        return {nullptr, nullptr};
    }
}

} // namespace

int QueltCom::check_SecKeyWithEncrypt(const QString& encryptType, const QString& key) {
    const QByteArray bytes = key.toUtf8();
    const qsizetype length = bytes.size();
    bool lengthOk = true, mustBeHex = false;
    if (encryptType == QLatin1String("WEP")) {
        lengthOk = length == 5 || length == 10 || length == 13 || length == 26;
        mustBeHex = length == 10 || length == 26;
    } else if (encryptType == QLatin1String("TKIP") || encryptType == QLatin1String("AES") ||
               encryptType == QLatin1String("AUTO")) {
        lengthOk = length >= 8 && length <= 64;
        mustBeHex = length == 64;
    }
    if (!lengthOk) return 1;
    if (mustBeHex && leadingHexDigits(bytes) != length) return 2;
    return 0;
}

bool QueltCom::ConvertToInt(uint32_t* result, const QString& ipv4) {
    uint32_t sum = 0;
    bool converted = true;
    if (!ipv4.isEmpty()) {
        const QStringList parts = ipv4.split(u'.');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (parts[i].isEmpty()) {
                converted = false;
                break;
            }
            if (i < 4) sum += uint32_t(decimalPart(parts[i])) << (24 - 8 * i);
        }
    }
    if (result) *result = sum;
    return converted;
}

QString QueltCom::ToBitsStringFromInt(uint32_t value) {
    QString bits(32, u'0');
    for (int i = 0; i < 32; ++i)
        if (value & (0x80000000u >> i)) bits[i] = u'1';
    return bits;
}

void QueltCom::getNetLen(int32_t* netLen, int32_t* hostLen, const QString& bits) {
    qsizetype firstZero = bits.indexOf(u'0');
    const int32_t net = int32_t(firstZero < 0 ? bits.size() : firstZero);
    int32_t host = 0;
    if (firstZero >= 0) {
        const qsizetype nextOne = bits.indexOf(u'1', firstZero);
        host = int32_t((nextOne < 0 ? bits.size() : nextOne) - firstZero);
    }
    if (netLen) *netLen = net;
    if (hostLen) *hostLen = host;
}

int QueltCom::checkIpv4MoreWithIp(const QString& ip, const QString& subnet, const QString& gateway) {
    uint32_t address = 0, mask = 0, gate = 0;
    if (!ConvertToInt(&address, ip)) return 1;
    if (!ConvertToInt(&gate, gateway)) return 3;
    if (!ConvertToInt(&mask, subnet)) return 2;
    int32_t net = 0, host = 0;
    getNetLen(&net, &host, ToBitsStringFromInt(mask));
    if (net < 1 || host < 2 || net + host != 32) return 2;
    if (hostPartIsEdge(address, mask)) return 1;
    if (hostPartIsEdge(gate, mask)) return 3;
    return 0;
}

QString QueltCom::GetCertFileName(int) {
    QueltGlobal& global = QueltGlobal::shared();
    switch (QueltAppContext::theCertKind()) {
    case 0:
        if (const auto list = global.theUSBCLCertList.get();
            list && list->theSelectdIdx >= 0 && list->theSelectdIdx < list->theCLCertList.size())
            return list->theCLCertList.at(list->theSelectdIdx).theFileName;
        return {};
    case 2:
        if (const auto list = global.theUSBCACertList.get();
            list && list->theSelectdIdx >= 0 && list->theSelectdIdx < list->theCACertList.size())
            return list->theCACertList.at(list->theSelectdIdx).theFileName;
        return {};
    default:
        return {};
    }
}

bool QueltCom::isAllowedFileType(const QString& path) {
    static const QStringList client{"p12", "P12", "pfx", "PFX"};
    static const QStringList authority{"cer", "CER", "crt", "CRT", "der", "DER", "pem", "PEM"};
    const int64_t kind = QueltAppContext::theCertKind();
    const QStringList* allowed = kind == 0 ? &client : kind == 2 ? &authority : nullptr;
    if (!allowed) return false;
    return std::any_of(allowed->cbegin(), allowed->cend(),
                       [&path](const QString& extension) { return path.endsWith(extension); });
}

bool QueltCom::isFileExsisting(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool QueltCom::isValidFilesize(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() >= 1 && info.size() <= kMaxCertFileBytes;
}

bool QueltCom::isSoftAPWPSImposible() {
    const auto info = QueltGlobal::shared().theUSBApSettingInfo.get();
    if (!info) return false;
    if (info->theStealth == 1) return true;
    return info->theCipher == QLatin1String("WEP") &&
           (info->theAuth == QLatin1String("OPEN") || info->theAuth == QLatin1String("SHARED"));
}

void QueltCom::setErrMsg(int64_t code, QString* message, QString* button, QString* helpId) {
    QString text, help;
    switch (code) {
    case 100:
    case 255:
        text = qv::strings::localizedString("00001-011").arg(QString::number(code));
        help = helpIdentifier("E0145");
        break;
    case 0x10001:
    case 0x20001:
    case 0x30001:
    case 0x30002:
    case 0x30004:
    case 0x30007:
        text =
            qv::strings::localizedString("00001-011").arg(QStringLiteral("0x") + QString::number(code, 16));
        help = helpIdentifier("E0145");
        break;
    default:
        if (const MessageRow row = messageRow(code); row.message) {
            text = QString::fromLatin1(row.message);
            help = helpIdentifier(row.help);
        } else {
            text = qv::strings::localizedString("00001-101").arg(QString::number(code));
            help = helpIdentifier("E0154");
        }
    }
    if (message) *message = text;
    if (button) *button = QString::fromLatin1(kOkButtonKey);
    if (helpId) *helpId = help;
}

void QueltCom::setDCErrMsg(int64_t code, QString* message, QString* button, QString* helpId) {
    const char* key = nullptr;
    const char* help = nullptr;
    switch (code) {
    case 4352:
        key = "00001-123", help = "E0156";
        break;
    case 4353:
        key = "00001-122", help = "E0155";
        break;
    case 4355:
        key = "00001-124", help = "E0157";
        break;
    default:
        return;
    }
    if (message) *message = QString::fromLatin1(key);
    if (button) *button = QString::fromLatin1(kOkButtonKey);
    if (helpId) *helpId = helpIdentifier(help);
}
