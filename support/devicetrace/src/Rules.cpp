// The collector's command line, its exit codes and the texts of failed steps, and the serial-number
// rules support reads.

#include "qv/devicetrace/DeviceTrace.h"

#include <map>

namespace qv::devicetrace {

const QStringList& usbModelTable() {
    static const QStringList models{"Quvindra Robin",   "Quvindra Raven",  "Quvindra Falcon",
                                    "Quvindra Kestrel", "Quvindra Condor", "Quvindra Plover",
                                    "Quvindra Harrier", "Quvindra Merlin"};
    return models;
}

int SetupCommandLineInfo(const QStringList& arguments, const QString& currentDir, Options* options) {
    if (arguments.size() > 5) return kErrTooManyArguments;
    QString previous;
    for (const QString& entry : arguments) {
        if (previous == QLatin1String("-p")) {
            options->outputPath = entry;
        } else if (previous == QLatin1String("-l")) {
            if (entry.startsWith(u'/')) {
                options->archivePath = entry;
            } else {
                // Each leading "../" takes one component off the current directory; a relative
                // path without one stays relative.
                QString base, path = entry;
                for (int attempt = 0; attempt < 1024; ++attempt) {
                    if (!path.contains(QLatin1String("../"))) {
                        options->archivePath = base + path;
                        break;
                    }
                    if (base.isEmpty()) base = currentDir;
                    const qsizetype slash = base.lastIndexOf(u'/', attempt == 0 ? -1 : -2);
                    base = slash >= 0 ? base.left(slash + 1) : QString();
                    path = path.mid(3);
                }
            }
        }
        if (entry == QLatin1String("-d")) options->debug = true;
        previous = entry;
    }
    return 0;
}

int ExchangeErrorCode(int64_t code) {
    switch (code) {
    case 0:
    case 2:
    case -1:
    case -3:
    case -4:
    case -9:
    case -10:
    case -11:
    case -12:
    case -13:
    case -14:
    case -20:
    case -32:
    case -99:
        return int(code);
    case 1:
    case 9:
    case 901:
        return -13;
    case 7:
    case 91:
    case 92:
    case 93:
    case 95:
    case 96:
    case 97:
    case 99:
        return -32;
    case 20:
    case 40:
        return -9;
    case 21:
        return -8;
    case 30:
        return -11;
    case 50:
    case 94:
        return -14;
    case 90:
        return -3;
    case 98:
        return -10;
    default:
        break;
    }
    if ((code >= 128 && code <= 131) || (code >= 4096 && code <= 4100) || (code >= 4352 && code <= 4357))
        return -32;
    return -99;
}

QString describeCode(int64_t code) {
    static const std::map<int64_t, const char*> texts{
        {1, "Scanner command error"},
        {7, "Scanner Wi-Fi switch is Off"},
        {9, "Scanner command timeout"},
        {20, "Scanner not found error"},
        {21, "Unsupported scanner (No Quvindra)"},
        {30, "Detect scanner multi connection"},
        {40, "Unsupported scanner"},
        {50, "Scanner already used (Device Used)"},
        {90, "SEND DIAGNOSTIC command error"},
        {91, "Invalid result code"},
        {92, "(STI) create instance error"},
        {93, "Scanner get device list error"},
        {94, "Scanner already used"},
        {95, "Encode / Decode error"},
        {96, "Invalid parameter call"},
        {97, "Unmatch operation code"},
        {98, "Unlock device error"},
        {99, "File I/O error"},
        {128, "START/END error"},
        {129, "START/END error (Wi-Fi switch is Off)"},
        {130, "START/END error (Now scanning)"},
        {131, "CMD error (No possession)"},
        {901, "RECEIVE DIAGNOSTIC command error"},
        {4096, "Incorrect password"},
        {4097, "Incorrect SSID"},
        {4098, "Incorrect certify method"},
        {4099, "Incorrect crypt method"},
        {4100, "Incorrect SSID crypt method"},
        {4352, "WPS certify fail"},
        {4353, "WPS timeout"},
        {4354, "Target AP is using WEP"},
        {4355, "Invalid PIN code"},
        {4356, "Detect multiple WPS"},
        {4357, "WPS other error"},
    };
    if (const auto it = texts.find(code); it != texts.end())
        return QStringLiteral(" = ") + QLatin1String(it->second);
    return QStringLiteral(" = Unexpected error(0x%1)").arg(uint32_t(code), 8, 16, QLatin1Char('0'));
}

void ErrorFunctionName(int64_t code, QString* errorText, const QString& stepName, int64_t* firstCode) {
    if (code == 0 || !errorText->isEmpty()) return;
    *errorText = stepName + describeCode(code);
    if (*firstCode == 0) *firstCode = code;
}

QString CalculationNewSerialNo(int64_t k) {
    static constexpr char kLetters[] = "ABCDEFGHJKLMNPRTUVWY";
    return k >= 10 && k <= 29 ? QString(QLatin1Char(kLetters[k - 10])) : QStringLiteral("Z");
}

QString formatSerialNumber(const DeviceInfo& info) {
    const uint32_t n = uint32_t(info[0]) << 24 | uint32_t(info[1]) << 16 | uint32_t(info[2]) << 8 | info[3];
    if (n == 0) return QStringLiteral("------");
    if (n == 0x99999999u) return QStringLiteral("??????");
    if (info[6] == 0 && info[7] == 0 && info[8] == 0 && info[9] == 0)
        return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
    QString prefix;
    for (int i = 6; i < 10; ++i)
        prefix += QChar(QLatin1Char(char(info[size_t(i)])));
    if (n <= 999999) return prefix + QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
    return prefix + CalculationNewSerialNo(n / 100000) +
           QStringLiteral("%1").arg(n % 100000, 5, 10, QLatin1Char('0'));
}

bool bIsAUKLETDevice(const QString& serialNumber) {
    if (serialNumber.size() < 3) return false;
    const QString head = serialNumber.left(3);
    return head >= QLatin1String("D2A") && head <= QLatin1String("ZZZ");
}

} // namespace qv::devicetrace
