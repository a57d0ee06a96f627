// The collection pass over the network: the device class chosen by the scanner's product, its
// password, the connection and reservation, the readers in each model's order and the release.

#include "qv/devicetrace/QVCommonFunc.h"
#include "qv/devicetrace/QVDevCtlRavenWifi.h"
#include "qv/devicetrace/QVDevCtlTamarack.h"

#include "qv/Clock.h"

#include <memory>
#include <syslog.h>

namespace qv::devicetrace {

namespace {

constexpr double kKeepAliveSeconds = 30;
constexpr uint32_t kReserveForTool = 2;

QString text(const QVariantMap& info, const char* key) {
    return info.value(QLatin1String(key)).toString();
}

// The pass values every network pass sets once the scanner is reserved.
void setPassValues(PassValues* pass, QVDevCtlRavenWifi& device, const QString& productId) {
    pass->vendorId = kScannerVendorId;
    pass->scannerCount = 1;
    pass->deviceName = productId.trimmed();
    device.setPrefixName(pass->deviceName);
    device.setModelName(pass->deviceName);
}

// Records a step's code under its name; the first failure stays.
struct Steps {
    PassValues* pass;
    void operator()(int64_t code, const char* step) const {
        ErrorFunctionName(code, &pass->errorText, QLatin1String(step), &pass->firstCode);
    }
};

// The full reading of the newer models, from the EEPROM to the scanner's own log archive.
void readNewerModel(QVDevCtlRavenWifi& d, const QString& name, const Steps& step) {
    step(d.GetEEPROM(), "GetEEPROM");
    step(d.GetEEPROM_Ex(), "GetEEPROM_Ex");
    step(d.GetEEPROM_Backup(), "GetEEPROM_Backup");
    step(d.GetLifeTimeLog(), "GetLifeTimeLog");
    step(d.GetFlashInfo(name), "GetFlashInfo");
    step(d.GetFlashLog(1, 0), "GetFlashLog(SCF)");
    step(d.GetFlashDump(1, 0), "GetFlashDump(SCF)");
    step(d.GetFlashDump(1, 1), "GetFlashDump(SCF Reading)");
    step(d.GetFlashLog(2, 0), "GetFlashLog(ACF)");
    step(d.GetFlashLog(2, 1), "GetFlashLog(ACF Boot)");
    step(d.GetFlashDump(2, 0), "GetFlashDump(ACF)");
    step(d.GetFlashDump(2, 1), "GetFlashDump(ACF Boot)");
    step(d.GetMemoryDump(name), "GetMemoryDump");
    step(d.GetPRNU(), "GetPRNU");
    // The scanner packs its log before it can be fetched.
    qv::Clock::shared()->sleepMicros(2000000);
    step(d.GetSupportData(QStringLiteral("/usr/local/scanner/bin/app/appgettrc -c data"),
                          QStringLiteral("/var/scanner/app/log/data.tgz"),
                          QStringLiteral("LinuxLog_data.tgz")),
         "GetLinuxLog");
}

void readFirstRecords(QVDevCtlRavenWifi& d, PassValues* pass, const Steps& step) {
    d.GetDeviceID(&pass->info);
    step(d.GetInquiry(), "GetInquiry");
    step(d.GetHWStatus(), "GetHWStatus");
    step(d.GetFirmVersion(), "GetFirmVersion");
}

int64_t refuseProduct(const QString& productId, const Steps& step) {
    syslog(LOG_ERR, "Connect Device ProductID isn't Support(%s) : %ld", qPrintable(productId),
           long(kWifiGeneral));
    step(kWifiGeneral, "GetScannerSupportDataByWifi");
    return kWifiGeneral;
}

int64_t result(const PassValues* pass, int64_t reservation) {
    return pass->firstCode != 0 ? pass->firstCode : reservation;
}

} // namespace

QString wifiScannerPassword(const QVariantMap& info) {
    QString password;
    if (copyKeyChainPassword(&password, text(info, "MacAddress")) == 0) return password;
    const QString name = text(info, "Name").trimmed();
    return name.size() >= 5 ? name.right(4) : QStringLiteral("");
}

int64_t GetRedRavenDevSupportDataByWifi(PassValues* pass, const QVariantMap& info) {
    const Steps step{pass};
    const QString productId = text(info, "ProductID");
    const uint8_t type = QVDevCtlRavenWifi::typeOfProduct(productId);
    if (type != QVDevCtlRavenWifi::kRobin && type != QVDevCtlRavenWifi::kPlover)
        return refuseProduct(productId, step);
    auto device = std::make_unique<QVDevCtlRavenWifi>();
    device->setDevCtlType(type);
    const QString password =
        type == QVDevCtlRavenWifi::kPlover ? QStringLiteral("") : wifiScannerPassword(info);
    int64_t reservation = 0;
    if (const uint32_t rc = device->CreateDevice(info, password, kKeepAliveSeconds)) {
        syslog(LOG_ERR, "CreateDevice : %ld", long(rc));
        step(rc, "CreateDevice");
    } else {
        if (type == QVDevCtlRavenWifi::kPlover) {
            device->WaitLockDevice();
            if (const uint32_t r =
                    device->ReserveDevice(info, password, kKeepAliveSeconds, kReserveForTool)) {
                device->UnlockDevice();
                syslog(LOG_ERR, "DoReserveByWifiTool failed : result = %ld", long(r));
                reservation = r;
            }
        }
        if (reservation == 0) {
            setPassValues(pass, *device, productId);
            readFirstRecords(*device, pass, step);
            if (type == QVDevCtlRavenWifi::kPlover) readNewerModel(*device, pass->deviceName, step);
        }
    }
    device->ReleaseDevice(true);
    return result(pass, reservation);
}

int64_t GetScannerSupportDataByWifi(PassValues* pass, const QVariantMap& info) {
    const Steps step{pass};
    const QString productId = text(info, "ProductID");
    const uint8_t type = QVDevCtlRavenWifi::typeOfProduct(productId);
    if (type == 0) return refuseProduct(productId, step);
    int64_t reservation = 0;
    if (type == QVDevCtlRavenWifi::kHarrier) {
        auto device = std::make_unique<QVDevCtlTamarack>();
        if (const uint32_t rc = device->CreateDevice(info, QVCommonFunc::getconnectorId())) {
            syslog(LOG_ERR, "CreateDevice : %ld", long(rc));
            step(rc, "CreateDevice");
        } else {
            device->WaitLockDevice();
            QVariantMap response;
            const QVariantMap request{{QStringLiteral("occupier_info"),
                                       QVariantMap{{QStringLiteral("local_id"), QVCommonFunc::getLocalId()},
                                                   {QStringLiteral("function_type"), 2}}}};
            if (const uint32_t r = device->DoPostInitFuncProcess(request, &response, 0)) {
                device->UnlockDevice();
                syslog(LOG_ERR, "DoReserveByWifiTool failed : result = %ld", long(r));
                reservation = r;
            } else {
                setPassValues(pass, *device, productId);
                step(device->GetInquiry(), "GetInquiry");
                step(device->GetHWStatus(), "GetHWStatus");
                step(device->GetFirmVersion(), "GetFirmVersion");
                step(device->GetEEPROM(&pass->info), "GetEEPROM");
                step(device->GetEEPROM_Backup(), "GetEEPROM_Backup");
                step(device->GetLifeTimeLog(), "GetLifeTimeLog");
                step(device->GetFlashLog(), "GetFlashLog(SCF)");
                step(device->GetFlashDump(0), "GetFlashDump(SCF)");
                step(device->GetFlashDump(1), "GetFlashDump(SCF Reading)");
                step(device->GetMemoryDump(), "GetMemoryDump");
                step(device->GetPRNU(), "GetPRNU");
                step(device->GetEMMCLinuxLog(), "GetLinuxLog");
                step(device->GetShading(), "GetShading");
            }
        }
        device->ReleaseDevice(true);
        return result(pass, reservation);
    }
    auto device = std::make_unique<QVDevCtlRavenWifi>();
    device->setDevCtlType(type);
    const bool older = type == QVDevCtlRavenWifi::kRaven || type == QVDevCtlRavenWifi::kRobin;
    const QString password = older ? wifiScannerPassword(info) : QStringLiteral("");
    if (const uint32_t rc = device->CreateDevice(info, password, kKeepAliveSeconds)) {
        syslog(LOG_ERR, "CreateDevice : %ld", long(rc));
        step(rc, "CreateDevice");
    } else {
        if (!older) {
            device->WaitLockDevice();
            if (const uint32_t r =
                    device->ReserveDevice(info, password, kKeepAliveSeconds, kReserveForTool)) {
                device->UnlockDevice();
                syslog(LOG_ERR, "DoReserveByWifiTool failed : result = %ld", long(r));
                reservation = r;
            }
        }
        if (reservation == 0) {
            setPassValues(pass, *device, productId);
            readFirstRecords(*device, pass, step);
            if (!older) readNewerModel(*device, pass->deviceName, step);
        }
    }
    device->ReleaseDevice(true);
    return result(pass, reservation);
}

} // namespace qv::devicetrace
