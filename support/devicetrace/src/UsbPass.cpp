#include "qv/devicetrace/UsbPass.h"

#include "qv/Clock.h"
#include "qv/devicetrace/RAVEN_USBSetting.h"

#include <syslog.h>

namespace qv::devicetrace {

int64_t GetScannerSupportData(PassValues* pass, const QString& model) {
    using S = RAVEN_USBSetting;
    int64_t result = 0;
    pass->firstCode = 0;
    auto step = [&](int64_t code, const char* name) {
        if (code != 0) ErrorFunctionName(code, &pass->errorText, QLatin1String(name), &pass->firstCode);
    };
    if (const int64_t code = S::InitUSBConnection(model)) {
        syslog(LOG_NOTICE, "InitUSBConnection : %ld", long(code));
        step(code, "InitUSBConnection");
        result = code;
    } else if (const int64_t lock = S::LockScanner()) {
        syslog(LOG_NOTICE, "LockScanner fail: %ld", long(lock));
        step(lock, "LockScanner");
        pass->scannerCount = S::GetDeviceFindNumber();
        result = lock;
    } else {
        pass->vendorId = S::GetVendorID();
        pass->scannerCount = S::GetDeviceFindNumber();
        pass->deviceName = S::GetDeviceName();
        pass->locationId = S::GetLocationID();
        pass->deviceAddress = S::GetDeviceAddress();
        const QString name = pass->deviceName;
        S::setPrefixName(name);
        const bool robin = name == QLatin1String("Quvindra Robin");
        const bool emmc =
            name == QLatin1String("Quvindra Harrier") || name == QLatin1String("Quvindra Merlin");
        if (robin) step(S::GetEEPROM(&pass->info), "GetEEPROM");
        step(S::GetInquiry(), "GetInquiry");
        step(S::GetHWStatus(), "GetHWStatus");
        if (!robin) step(S::GetEEPROM(&pass->info), "GetEEPROM");
        step(S::GetEEPROM_Ex(), "GetEEPROM_Ex");
        step(S::GetEEPROM_Backup(), "GetEEPROM_Backup");
        step(S::GetFirmVersion(name), "GetFirmVersion");
        step(S::GetLifeTimeLog(), "GetLifeTimeLog");
        step(S::GetFlashInfo(name), "GetFlashInfo");
        step(S::GetFlashLog(1, 0), "GetFlashLog(SCF)");
        step(S::GetFlashDump(1, 0), "GetFlashDump(SCF)");
        step(S::GetFlashDump(1, 1), "GetFlashDump(SCF Reading)");
        step(S::GetFlashLog(2, 0), "GetFlashLog(ACF)");
        step(S::GetFlashLog(2, 1), "GetFlashLog(ACF Boot)");
        step(S::GetFlashDump(2, 0), "GetFlashDump(ACF)");
        step(S::GetFlashDump(2, 1), "GetFlashDump(ACF Boot)");
        step(S::GetMemoryDump(name), "GetMemoryDump");
        step(S::GetPRNU(), "GetPRNU");
        if (!emmc) step(S::GetProfileInformation(name), "GetProfileInformation");
        static const QStringList withShellLog{"Quvindra Raven",  "Quvindra Curlew", "Quvindra Robin",
                                              "Quvindra Falcon", "Quvindra Condor", "Quvindra Plover"};
        if (withShellLog.contains(name)) {
            std::vector<uint8_t> output(4080, 0);
            step(S::Send_Cmd(100, output.data(), uint32_t(output.size()),
                             QStringLiteral("/usr/local/scanner/bin/app/appgettrc -c data")),
                 "Send_Cmd");
            // The scanner packs its log archive meanwhile.
            Clock::shared()->sleepMicros(2000000);
            step(S::GetSupportData(100, QStringLiteral("/var/scanner/app/log/data.tgz")), "GetLinuxLog");
        } else if (emmc) {
            step(S::GetEMMCLinuxLog(), "GetLinuxLog");
            step(S::GetShading(), "GetShading");
        }
        if (robin && bIsAUKLETDevice(S::getSerialNo(pass->info)))
            pass->deviceName = QStringLiteral("Quvindra Auklet");
        result = pass->firstCode;
    }
    S::UnlockScanner();
    S::ReleaseUSBConnection();
    return result;
}

} // namespace qv::devicetrace
