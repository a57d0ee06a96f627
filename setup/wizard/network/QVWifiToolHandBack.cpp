// The Wi-Fi set-up tool hands the scanner back when it ends: after a set-up run ("-s", or a wizard
// started by the tool) the wizard waits for the scan daemon and asks whether the USB cable is out;
// after a "-hawthorn" run the tool's return code decides: connect the scanner it set up, search
// again, or go back to the USB page.

#include "QVLog/QVLog.h"
#include "QVWizardPages.h"
#include "QVWizardWindowController.h"
#include "qv/wizard/SettingsFiles.h"
#include "qv/wizard/WizardConstants.h"

namespace qv::wizard {

void QVWizardWindowController::wifiToolTerminated() {
    const auto [flag, type, mode] = readWifiToolKeyFromPlist();
    (void)type;
    QVariant first = gLaunchAppArgument;
    if (first.typeId() == QMetaType::QStringList || first.typeId() == QMetaType::QVariantList) {
        const QVariantList list = first.toList();
        first = list.isEmpty() ? QVariant() : list.front();
    }
    const QString argument = first.typeId() == QMetaType::QString ? first.toString() : QString();

    if (argument == QLatin1String("-s") || gWizardArguments == QLatin1String("-plist")) {
        const DeviceType d = willConnectDevice;
        const bool plover = d == DeviceType::Device_PLOVER;
        if (d == DeviceType::Device_FALCON || d == DeviceType::Device_CONDOR ||
            d == DeviceType::Device_HARRIER || (plover && flag && mode == 0)) {
            // The cable question goes out even when the daemon never says it is up.
            waitForResident(
                61, [this] { isDeviceUsbCableRemoveXPC(); }, true);
            return;
        }
        QVLOG_ERROR("the older scanners' closing step after the Wi-Fi tool is not available");
        return;
    }
    if (argument != QLatin1String("-hawthorn")) return;
    const WifiToolReturn handed = readWifiToolReturnCodeFromPlist();
    bringWizardForward();
    QVBrackenSelectViewController* list = qvBrackenSelectViewController();
    const auto searchAgain = [this, list] {
        list->setBrackenDevicesArr({});
        list->viewStatus = BrackenConnectViewStatus::BrackenDevicesSearching;
        list->reloadView();
        setWizardWinodw(WindowIndex::BrackenSelectView);
        searchBrackenAction();
    };
    switch (handed.wifiTool_returnCode) {
    case 2:
        setWizardWinodw(WindowIndex::UsbConnectPCView);
        return;
    case 1:
        searchAgain();
        return;
    case 0: {
        qvConnectWaittingController()->wattingConnectType = WattingMode::WattingMode_Wifi;
        qvConnectWaittingController()->initView();
        setWizardWinodw(WindowIndex::ConnectWattingView);
        const WifiToolReturn again = readWifiToolReturnCodeFromPlist();
        if (again.WifiTool_SerialNumber.isEmpty()) {
            searchAgain();
            return;
        }
        QVDevice scanner = initialDeviceRecord();
        scanner.DeviceSerialNo = again.WifiTool_SerialNumber;
        scanner.DeviceType = qint64(DeviceType::Device_PLOVER);
        list->selectedBracken = scanner;
        list->btnNext->setEnabled(true);
        performConnectAfter(ConnectMode::WifiConnectMode, 0);
        return;
    }
    default:
        return;
    }
}

} // namespace qv::wizard
