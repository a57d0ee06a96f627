#include "ResidentConfigEnvironment.h"

#include "ModelTable.h"
#include "OCRLanguages.h"
#include "QVScanController.h"
#include "QVUIController.h"
#include "ScannerRecords.h"

#include "qv/device/QVDevCtl.h"

namespace qv::resident::scan {

namespace {

// The device object of the connected scanner: the one the USB connection opened last (the store is
// asked while that connection reports the arrival, before the scan controller takes the device
// over), else the scan controller's; null when no scanner is connected.
device::QVDevCtl* connectedDevice() {
    QVScanController* scan = g_pScanController;
    if (!scan || !scan->isHasDeviceConnected()) return nullptr;
    connection::QVUsbConnection* usb = scan->usbConnection();
    device::QVDevCtl* opened = usb ? usb->active() : nullptr;
    if (opened && opened->DeviceOpened() && !scan->isWifiConnected()) return opened;
    return scan->activeDevice();
}

// The hardware type of the connected scanner, 0 when none is.
int connectedType() {
    QVScanController* scan = g_pScanController;
    if (!scan || !scan->isHasDeviceConnected()) return 0;
    device::QVDevCtl* device = connectedDevice();
    return device ? device->HardwareType() : scan->m_ucHardWareType.load();
}

} // namespace

qv::config::ConfigEnvironment residentConfigEnvironment() {
    qv::config::ConfigEnvironment env = qv::config::ConfigEnvironment::system();
    env.connectedDeviceType = connectedType;
    env.modelName = [](int type) {
        const auto row = connection::modelOfProduct(connection::getProductIDWithHardwareType(uint8_t(type)));
        // A type of no row has no model name (its product id would name another model's).
        return row && row->hardwareType == type ? QString::fromLatin1(row->model) : QString();
    };
    env.connectedFirmwareVersion = [] {
        device::QVDevCtl* device = connectedDevice();
        return device ? ScannerRecords::firmwareOfDevice(device).value_or(QString()) : QString();
    };
    env.isAEDevice = [] {
        QVScanController* scan = g_pScanController;
        return scan && scan->uiController() && scan->uiController()->bIsAEDevice();
    };
    env.isAETamarackDevice = [] {
        QVScanController* scan = g_pScanController;
        return scan && scan->uiController() && scan->uiController()->bIsAETamarackDevice();
    };
    env.isLanguagePackInstalled = [](int languageId) { return isLanguagePackInstall(languageId); };
    env.languageCheckPackage = [] { return languageCheckPakage(); };
    // The maker's and the custom install's default settings, the profile-managed type and the maker's
    // application-settings folder come with custom-install data, which this build does not ship: the
    // system's answers (none) stand, and the store reads the default settings installed with the
    // program.
    return env;
}

} // namespace qv::resident::scan
