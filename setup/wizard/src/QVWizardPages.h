#pragma once

// The wizard's pages as the window holds them: one page controller per page number, each with its
// view named by the number, a title and the common buttons. Pages whose members the window's flows
// read or set have their own classes.

#include "qv/wizard/WizardTypes.h"
#include "qv/wizard/controls/ColorButtons.h"
#include "qv/wizard/controls/QVBaseViewController.h"

#include <QLabel>
#include <QPointer>

#include <functional>

namespace qv::wizard {

// The page numbers; 40 or more is no page.
enum class WindowIndex : qint64 {
    DeviceSelectView = 0,
    BrackenSelectView,
    IpAddressSetView,
    ConnectWattingView,
    FirmUpErrorView,
    ConnectSuccessedView,
    UsbConnectView,
    ConnectCompleteView,
    UsbDisconnetView,
    WifiSettingErrorView,
    UsbConnectPCView,
    OpenQuvindraView,
    WifiConnectView,
    UsbConfirmView,
    UsbConfirmFinalErrorView,
    VideoTutorialView,
    SelectStartupModeView,
    SettingTouchPanelView,
    SettingPanelCompleteView,
    InitialSettingInstructionsView,
    APConnectionInstructionsView,
    DeviceDazuScreenDisplayView,
    CheckPanelStatusView,
    APSettingInstructionsView,
    WIFISettingIndicatorView,
    QuvindraConnectStartView,
    QuvindraWaittingConnectView,
    AccountLoginView,
    BlueConnectRingView,
    BlueUSBConnectCableView,
    USBAcCableView,
    BTSwitchRecommendView,
    ProfileInProcessView,
    ProfileImportFromOtherScannerView,
    InitializeQuvindraView,
    QuvindraNotFoundView,
    QVInitializeSetView,
    REDDeviceAuthenView,
    REDModeSettingView,
    SelectionMethodView,
};
inline constexpr int kWindowIndexCount = 40;

// The class name of a page's controller.
QString pageClassName(WindowIndex index);

class QVWizardPage : public QVBaseViewController {
    Q_OBJECT
public:
    QVWizardPage(WindowIndex index, QObject* parent = nullptr);
    WindowIndex index() const { return index_; }

    QPointer<QLabel> txtTitle;
    QPointer<QVColorButton> btnBack;
    QPointer<QVColorButton> btnCancel;
    QPointer<QVColorButton> btnNext;
    QPointer<QVColorButton> btnEnd;

    // What the page's Cancel button asks: the window controller shows the quit question.
    std::function<void()> onCancel;

protected:
    QWidget* loadView() override;

private:
    WindowIndex index_;
};

// Page 0: the scanner models.
class QVDeviceSelectViewController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVDeviceSelectViewController(QObject* parent = nullptr);
    bool bclick = false;
};

// Page 1: the scanners found, with its error states.
class QVBrackenSelectViewController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVBrackenSelectViewController(QObject* parent = nullptr);
    BrackenConnectViewStatus viewStatus = BrackenConnectViewStatus::BrackenDevicesSearching;
    std::optional<QVDevice> selectedBracken;
    void reloadView();
};

// Page 3: waiting for the scan daemon.
class QVConnectWaittingController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVConnectWaittingController(QObject* parent = nullptr);
    WattingMode wattingConnectType = WattingMode::WattingMode_USB;
    void initView() override;
};

// The firmware-error page's kinds of error.
enum class FirmErrorType : qint64 {
    FirmUpdate_None = 0,
    FirmUpdate_DRC = 1,
    FirmUpdate_InternetError = 2,
    FirmUpdate_Tool_Failed = 3,
    SoftUpdate = 4,
    FirmUpdate_Failed = 5,
    FirmUpdate_NetworkError = 6,
};

// Page 4: firmware and software update errors.
class QVFirmUpErrorController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVFirmUpErrorController(QObject* parent = nullptr);
    FirmErrorType viewErrorType = FirmErrorType::FirmUpdate_None;
};

} // namespace qv::wizard
