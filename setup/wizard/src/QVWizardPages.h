#pragma once

// The wizard's pages as the window holds them: one page controller per page number, each with its
// view named by the number, a title and the common buttons. Pages whose members the window's flows
// read or set have their own classes.

#include "qv/wizard/WizardTypes.h"
#include "qv/wizard/controls/ColorButtons.h"
#include "qv/wizard/controls/QVBaseViewController.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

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

    // The seconds counted while the daemon connects (1 to 60) and the label that shows them.
    int timerCount = 1;
    QPointer<QLabel> txtCount;
    QPointer<QLabel> txtWattingInfo;
    void startTextChangeAction();
    void stopTextChangeAction();
    bool isCounting() const { return timer_ != nullptr; }

protected:
    QWidget* loadView() override;

private:
    void tick();
    QTimer* timer_ = nullptr;
};

// Page 5: the scanner is connected.
class QVConnectSuccessedController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVConnectSuccessedController(QObject* parent = nullptr);
    ConnectFinishedStatus brackenConnectedStatus = ConnectFinishedStatus::ConnectFinished_USB;
};

// Page 7: the set-up is complete.
class QVConnectCompleteController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVConnectCompleteController(QObject* parent = nullptr);
    std::optional<UserColor> profileColor;
};

// Page 11: open the scanner.
class QVOpenQuvindraViewController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVOpenQuvindraViewController(QObject* parent = nullptr);
    qint64 connectionMode = 0;
};

// Page 13: check the USB cable, step by step.
class QVUSBConfirmViewController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVUSBConfirmViewController(QObject* parent = nullptr);
    enum class Step { Step1 = 0, Step2, Step3, Step4 };
    Step stepNumber = Step::Step1;
    int selectedTab = 0;
};

// Page 14: the USB connection failed again.
class QVUSBConfirmFinalErrorViewController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVUSBConfirmFinalErrorViewController(QObject* parent = nullptr);
    bool isFinalViewRetried = false;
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
