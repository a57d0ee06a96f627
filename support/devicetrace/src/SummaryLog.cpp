// The summary log of a pass: when and where the collection ran, which scanner was reached over which
// interface, its serial number, which diagnostic files the pass made, and how it ended.

#include "qv/devicetrace/DeviceTrace.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <exception>
#include <syslog.h>

namespace qv::devicetrace {

namespace {

struct Line {
    QString ending;  // looked for after the device name
    QString present; // followed by the file-name part
    QString part;    // "%1" is the device name
    QString absent;
};

bool isHarrierOrMerlin(const QString& name) {
    return name == QLatin1String("Quvindra Harrier") || name == QLatin1String("Quvindra Merlin");
}

bool modelIn(const QString& name, std::initializer_list<const char*> models) {
    for (const char* m : models)
        if (name == QLatin1String("Quvindra ") + QLatin1String(m)) return true;
    return false;
}

QString dumpText(int n, const char* address, const char* size) {
    return QStringLiteral("Memory Dump %1 (StAdr=%2/Size=%3) were output (file name = ")
        .arg(n, 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(address), QLatin1String(size));
}

Line dumpLine(int n, const QString& present) {
    const QString two = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    return {QStringLiteral("_MemDump%1.bin").arg(two), present,
            QStringLiteral("%1_MemDump") + two + QStringLiteral(".bin).\r\n"),
            QStringLiteral("This model does not have Memory Dump%1.\r\n").arg(two)};
}

std::vector<Line> diagnosticLines(const QString& name) {
    const bool hm = isHarrierOrMerlin(name);
    std::vector<Line> lines{
        {"_Inquiry.bin", "Inquiry Data were output (file name = ", "%1_Inquiry.bin).\r\n",
         "This model does not have Inquiry Data.\r\n"},
        {"_GetHWStatus.bin", "GetHWStatus Data were output (file name = ", "%1_GetHWStatus.bin).\r\n",
         "This model does not have GetHWStatus Data.\r\n"},
        {"_FirmVL.bin", "Firmware Version logs were output (file name = ", "%1_FirmVL.bin).\r\n",
         "This model does not have Firmware Version logs.\r\n"},
        {hm ? "_eMMC.bin" : "_EEPROM.bin", "EEPROM datas were output (file name = ",
         hm ? "%1_eMMC.bin).\r\n" : "%1_EEPROM.bin).\r\n", "This model does not have EEPROM datas.\r\n"},
        {"_EEPROMEX.bin", "EX-EEPROM datas were output (file name = ", "%1_EEPROMEX.bin).\r\n",
         "This model does not have EX-EEPROM datas.\r\n"},
        {hm ? "_eMMCBkup.bin" : "_EEPROMBkup.bin", "EEPROM Backup datas were output (file name = ",
         hm ? "%1_eMMCBkup.bin).\r\n" : "%1_EEPROMBkup.bin).\r\n",
         "This model does not have EEPROM Backup data.\r\n"},
        {"_LIFETIME.bin", "LIFETIME LOG were output (file name = ", "%1_LIFETIME.bin).\r\n",
         "This model does not have Lifetime Log.\r\n"},
    };
    // Flash information: the SOC file of most models, the main file of the overhead scanner, none else.
    const bool soc = modelIn(
        name, {"Raven", "Curlew", "Gannet", "Robin", "Auklet", "Falcon", "Kestrel", "Condor", "Plover"});
    const bool main = name == QLatin1String(kOverheadModel);
    lines.push_back({soc    ? "_FlashInfo(SOC).bin"
                     : main ? "_FlashInfo(Main).bin"
                            : QString(),
                     "Flash Information were output (file name = ",
                     soc ? "%1_FlashInfo(SOC).bin).\r\n" : "%1_FlashInfo(Main).bin).\r\n",
                     "This model does not have Flash Information.\r\n"});
    const std::vector<Line> flash{
        {"_ScfLog000.bin", "1 flash logs were output (file name = ", "%1_ScfLogXXX.bin).\r\n",
         "This model does not have Flash Log.\r\n"},
        {"_ScfBootLog000.bin", "scf boot logs were output (file name = ", "%1_ScfBootLogXXX.bin).\r\n",
         "This model does not have scf boot log.\r\n"},
        {"_ScfDump000.bin", "1 flash dumps were output (file name = ", "%1_ScfDumpXXX.bin).\r\n",
         "This model does not have Flash Dump.\r\n"},
        {"_ScfReadingDump000.bin", "1 flash dumps were output (file name = ",
         "%1_ScfReadingDumpXXX.bin).\r\n", "This model does not have scf reading dump.\r\n"},
        {"_AcfLog000.bin", "1 flash logs were output (file name = ", "%1_AcfLogXXX.bin).\r\n",
         "This model does not have Flash Log.\r\n"},
        {"_AcfBootLog000.bin", "1 flash logs were output (file name = ", "%1_AcfBootLogXXX.bin).\r\n",
         "This model does not have acf boot log.\r\n"},
        {"_AcfDump000.bin", "1 flash dumps were output (file name = ", "%1AcfDumpXXX.bin).\r\n",
         "This model does not have Flash Dump.\r\n"},
        {"_AcfBootDump000.bin", "1 flash dumps were output (file name = ", "%1_AcfBootDumpXXX.bin).\r\n",
         "This model does not have acf boot dump.\r\n"},
    };
    lines.insert(lines.end(), flash.begin(), flash.end());
    if (hm) {
        lines.push_back({"_LinuxLog_data(panic).tgz",
                         "Linux logs(panic) were output (file name = ", "%1_LinuxLog_data(panic).tgz).\r\n",
                         "This model does not have Linux Log(panic).\r\n"});
        lines.push_back({"_LinuxLog_data(trace).tgz",
                         "Linux logs(trace) were output (file name = ", "%1_LinuxLog_data(trace).tgz).\r\n",
                         "This model does not have Linux logs(trace).\r\n"});
        for (int mode = 0; mode < 4; ++mode)
            lines.push_back(
                {QStringLiteral("_Shading_Mode%1.bin").arg(mode),
                 QStringLiteral("Shading_Mode%1 Data were output (file name = ").arg(mode),
                 QStringLiteral("%1_Shading_Mode") + QString::number(mode) + QStringLiteral(".bin).\r\n"),
                 QStringLiteral("This model does not have Shading_Mode%1 Data.\r\n").arg(mode)});
    } else {
        lines.push_back({"_LinuxLog_data.tgz", "Linux logs were output (file name = ",
                         "%1_LinuxLog_data.tgz).\r\n", "This model does not have Linux Log.\r\n"});
    }
    lines.push_back({"_PRNU.bin", "PRNU Data were output (file name = ", "%1_PRNU.bin).\r\n",
                     "This model does not have PRNU Data.\r\n"});
    lines.push_back(
        dumpLine(0, hm ? dumpText(0, "0x40100000", "0x100000") : dumpText(0, "0x00470000", "0x20000")));
    lines.push_back(
        dumpLine(1, hm ? dumpText(1, "0x40E00000", "0x300000") : dumpText(1, "0x00490000", "0x340000")));
    const bool robin = modelIn(name, {"Robin", "Auklet"});
    const bool falcon = modelIn(name, {"Falcon", "Kestrel", "Condor", "Plover"});
    QString two = dumpText(2, "0x310c0000", "0x20000");
    if (modelIn(name, {"Raven", "Curlew"}))
        two = dumpText(2, "0x30FE0000", "0x20000");
    else if (robin)
        two = dumpText(2, "0x32500000", "0x40000");
    else if (modelIn(name, {"Gannet"}))
        two = dumpText(2, "0x007F4000", "0x2000");
    lines.push_back(dumpLine(2, two));
    if (robin) {
        static const char* const dumps[][2] = {
            {"0x31040000", "0x40000"}, {"0x32B40000", "0x40000"}, {"0x30100000", "0x20"},
            {"0x303C0000", "0x40000"}, {"0x30540000", "0x40000"}, {"0x30980000", "0x40000"},
            {"0x309C0000", "0x80"},    {"0x30940000", "0x10"},    {"0x406AA1BC", "0x2"}};
        for (int i = 0; i < 9; ++i)
            lines.push_back(dumpLine(3 + i, dumpText(3 + i, dumps[i][0], dumps[i][1])));
    } else if (falcon) {
        lines.push_back(dumpLine(3, dumpText(3, "0x30540000", "0x40000")));
        lines.push_back(dumpLine(4, dumpText(4, "0x30940000", "0x0080")));
    }
    lines.push_back({"_Profile.bin", "Profile Information Data were output (file name = ",
                     "%1_Profile.bin).\r\n", "This model does not have Profile Information Data.\r\n"});
    return lines;
}

} // namespace

QByteArray summaryLogText(const PassValues& pass, int64_t resultCode, bool usbPass,
                          const QVariantMap& wifiInfo, const QString& folder, const QDateTime& now,
                          const QString& currentDir, const QString& osVersion) {
    const QString name = pass.deviceName.isEmpty() ? QStringLiteral("----") : pass.deviceName;
    QString t = QStringLiteral("Log collection Start.\r\n\r\n");
    t += QStringLiteral("Date = ") + now.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral("\r\n");
    t += QStringLiteral("Time = ") + now.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("\r\n");
    t += QStringLiteral("Program(DeviceTracePull) Version : 1, 0, 0, 10\r\n");
    t += QStringLiteral("  CommandLine = ") + currentDir + QStringLiteral("/DeviceTracePull\r\n");
    t += QStringLiteral("OS Version : ") + osVersion + QStringLiteral("\r\n");
    const QString count = QStringLiteral("Num = %1, ").arg(pass.scannerCount);
    if (usbPass) {
        t += QStringLiteral("Device Interface : ") + count +
             (pass.vendorId == kScannerVendorId ? QStringLiteral("KORVATH") : QStringLiteral("----")) + u'/' +
             name + u'/';
        t += pass.locationId && pass.deviceAddress
                 ? QStringLiteral("(0x%1 / %2)").arg(pass.locationId, 0, 16).arg(pass.deviceAddress)
                 : QStringLiteral("----");
        t += u'/' + name + QStringLiteral("\r\n");
        t += QStringLiteral("Find ScannerList(LocalName) : ") + count + name + QStringLiteral("\r\n");
        t += QStringLiteral("Wifi Interface: Num = 0\r\n");
        t += QStringLiteral("Find Wifi ScannerList(LocalName): Num = 0\r\n");
    } else {
        const QString wifiName = wifiInfo.value(QStringLiteral("Name")).toString().isEmpty()
                                     ? QStringLiteral("----")
                                     : wifiInfo.value(QStringLiteral("Name")).toString();
        t += QStringLiteral("Device Interface: Num = 0\r\n");
        t += QStringLiteral("Find ScannerList(LocalName): Num = 0\r\n");
        t += QStringLiteral("Wifi Interface : ") + count + name + u'/' + wifiName + QStringLiteral("\r\n");
        t +=
            QStringLiteral("Find Wifi ScannerList(LocalName) : ") + count + wifiName + QStringLiteral("\r\n");
    }
    t += QStringLiteral("Execution scanner name = ") + name + QStringLiteral("\r\n");
    t += QStringLiteral("Serial no. = ") + formatSerialNumber(pass.info) + QStringLiteral("\r\n\r\n");
    t += QStringLiteral("****************************************\r\n");
    for (const Line& line : diagnosticLines(pass.deviceName)) {
        const bool present = !line.ending.isEmpty() && !pass.deviceName.isEmpty() &&
                             QFileInfo::exists(folder + u'/' + pass.deviceName + line.ending);
        t += present ? line.present + QString(line.part).replace(QLatin1String("%1"), pass.deviceName)
                     : line.absent;
    }
    t += QStringLiteral("****************************************\r\n\r\n\r\n");
    if (resultCode == 0) {
        t += QStringLiteral("Log Collection Normal End.\r\n");
    } else {
        t += QStringLiteral("Log Collection Error End.\r\n");
        t += QStringLiteral(" ( error No: %1 )\r\n").arg(resultCode);
        t += QStringLiteral(" ( ") + pass.errorText + QStringLiteral(" )\r\n");
    }
    t += QStringLiteral("------------------------------------------------------------\r\n");
    return t.toUtf8();
}

int OutputSupportLogData(const PassValues& pass, int64_t resultCode, bool usbPass,
                         const QVariantMap& wifiInfo, const QString& folder, const QString& logName) {
    try {
        QSaveFile file(folder + u'/' + logName);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(summaryLogText(pass, resultCode, usbPass, wifiInfo, folder,
                                      QDateTime::currentDateTime(), QDir::currentPath(),
                                      QSysInfo::prettyProductName()));
            file.commit();
        }
        return 0;
    } catch (const std::exception& e) {
        syslog(LOG_ERR, "OutputSupportLogData exception: %s", e.what());
        return kErrException;
    }
}

} // namespace qv::devicetrace
