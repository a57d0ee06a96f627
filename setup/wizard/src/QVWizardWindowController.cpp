/*
 * Runs the set-up wizard's window: it lays the pages over one another, shows one at a time, and
 * turns the scan daemon's notices and answers into page changes. The window is built on first use,
 * and its start page follows from the launch argument, the chosen model and the panel status. A
 * USB connection goes through the waiting page: a short timer sends the request, the answer is
 * brought to the main thread, and usbConnectAction picks the next page, a retry or a message. The
 * page on screen is itself shared state, since many notices and answers count only while a certain
 * page is up. Answers may come after the controller is gone, so those that change pages first test
 * a weak token. The closing steps lead through the tutorial, the account and the profile import to
 * the completion page.
 */
#include "QVWizardWindowController.h"

#include "QVCustomInstallChk/QVCustomInstallChk.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/appkit/AppKit.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/Help.h"
#include "qv/wizard/SettingsFiles.h"
#include "qv/wizard/WizardConstants.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLocale>
#include <QThread>

#include <chrono>
#include <future>

namespace qv::wizard {

// Starting values for a scanner about which nothing is known yet. The constructor keeps them until
// the first answer fills the record in; the typed-address road of connectBrackenFromXPC starts
// from them too, then puts the chosen model over the default type.
QVDevice initialDeviceRecord() {
    QVDevice device;
    device.DeviceType = qint64(DeviceType::Device_FALCON);
    device.WifiDisableMode = 1;
    device.PingInfo.Ssid = QStringLiteral("-");
    device.ModelColor = QStringLiteral("00");
    return device;
}

QVWizardWindow::QVWizardWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QVWizardWindow"));
}

void QVWizardWindow::closeEvent(QCloseEvent* event) {
    // The window goes only with the wizard: its close box asks the page's quit question.
    if (onClose) {
        // Ignoring the event keeps the window open while the question is asked. The hiding is left
        // to callBack, once the answer is to quit; without a handler the window closes in Qt's
        // usual way.
        event->ignore();
        onClose();
        return;
    }
    QWidget::closeEvent(event);
}

// A null client means the shared one, so client_ is set in either case. The window is not built
// here: window() does that on first use, so the handlers assigned below can still be replaced
// before a page needs them.
QVWizardWindowController::QVWizardWindowController(QVCommunicationClient* client, QObject* parent)
    : QObject(parent), client_(client ? client : &QVCommunicationClient::shared()) {
    connectedDeviceInfo = initialDeviceRecord();
    wifiConnectAction = [this](const QVariantMap& reply) { wifiConnectReply(reply); };
    onTamarackScreenClick = [this](const QVariantMap& message) { tamarackScreenClick(message); };
    // Read once and kept for usbConnectAction. setupType and isLetUSUseShow ask QVCISilentConnect
    // again each time instead of using this field.
    silentMode = QVCISilentConnect();
    // The steps that come with the closing, firmware and network pages; until then each says so.
    twiceConnect = [this] { connectBrackenFromXPC(QVariant(qint64(lastXPCConnectInfo.connectType))); };
    doFirmwareUpdate = [this] { firmwareUpdateStep(); };
    isCheckNetworkMessage = [this] { checkNetworkMessage(); };
    gotoVideoTutorialView = [this] { closingSteps(); };
    jumpToBlueSearchView = [] { QVLOG_ERROR("the Bluetooth search is not available"); };
    // The flag is not used by this handler. Both callers, errorUsbCallback and
    // onDifferentDevicesUsbConnect, hide the window before calling, which is why it has to be
    // shown again here.
    oldDeviceLaunchAction = [this](bool) {
        // The page that handed over has hidden the window: it comes back on the model list.
        QVLOG_ERROR("the older-scanner connection bundle is not available");
        showWindow();
        setWizardWinodw(WindowIndex::DeviceSelectView);
    };
    // A scan on the scanner ends the completion page as its End would, without a click.
    connectCompleteEndAction = [this] { qvConnectCompleteController()->btnEndAction(false); };
}

QVWizardWindowController::~QVWizardWindowController() {
    // A wait for the daemon ends before the controller goes.
    waitQueue_.reset();
    // The pages own their views, which sit in the window: they go first.
    for (QVWizardPage*& page : pages_) {
        delete page;
        // Clearing the slot lets a lookup made while the remaining pages are deleted find null
        // instead of a page that is gone.
        page = nullptr;
    }
    delete window_;
}

// Builds the window on the first call. window_ is set before the two build steps, because
// awakeFromNib fills it and because a nested call to window() must find it instead of building a
// second one. The pages have to exist before windowDidLoad, which chooses one of them.
QVWizardWindow* QVWizardWindowController::window() {
    if (!window_) {
        window_ = new QVWizardWindow;
        window_->onClose = [this] { showQuitQuestion(); };
        awakeFromNib();
        windowDidLoad();
    }
    return window_;
}

// The first call also builds the window and chooses the start page, so the page is already in
// place when the window appears.
void QVWizardWindowController::showWindow() {
    QWidget* w = window();
    w->show();
    qv::appkit::orderFront(w);
}

// Builds a page for each index from 0 to kWindowIndexCount - 1 and puts all their views into the
// same grid cell. Nothing is stacked or swapped later: setWizardWinodw decides what is seen only
// by hiding and showing views.
void QVWizardWindowController::awakeFromNib() {
    window_->setFixedSize(800, 560);
    auto* layout = new QGridLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    mainView_ = new QWidget(window_);
    mainView_->setObjectName(QStringLiteral("mainView"));
    layout->addWidget(mainView_, 0, 0);
    auto* pages = new QGridLayout(mainView_);
    pages->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kWindowIndexCount; ++i) {
        const auto index = WindowIndex(i);
        QVWizardPage* page = nullptr;
        switch (index) {
        case WindowIndex::DeviceSelectView:
            page = new QVDeviceSelectViewController(this);
            break;
        case WindowIndex::BrackenSelectView:
            page = new QVBrackenSelectViewController(this);
            break;
        case WindowIndex::ConnectWattingView:
            page = new QVConnectWaittingController(this);
            break;
        case WindowIndex::FirmUpErrorView:
            page = new QVFirmUpErrorController(this);
            break;
        case WindowIndex::ConnectSuccessedView:
            page = new QVConnectSuccessedController(this);
            break;
        case WindowIndex::ConnectCompleteView:
            page = new QVConnectCompleteController(this);
            break;
        case WindowIndex::OpenQuvindraView:
            page = new QVOpenQuvindraViewController(this);
            break;
        case WindowIndex::UsbConnectPCView:
            page = new QVUSBConnectPCViewController(this);
            break;
        case WindowIndex::SelectionMethodView:
            page = new QVSelectionMethodController(this);
            break;
        case WindowIndex::QVInitializeSetView:
            page = new QVInitializeSetController(this);
            break;
        case WindowIndex::UsbConfirmView:
            page = new QVUSBConfirmViewController(this);
            break;
        case WindowIndex::SelectStartupModeView:
            page = new QVSelectStartupModeController(this);
            break;
        case WindowIndex::UsbConnectView:
            page = new QVUSBConnectViewController(this);
            break;
        case WindowIndex::VideoTutorialView:
            page = new QVVideoTutorialController(this);
            break;
        case WindowIndex::ProfileInProcessView:
            page = new QVProfileInProcessController(this);
            break;
        case WindowIndex::ProfileImportFromOtherScannerView:
            page = new QVProfileImportFromOtherScannerController(this);
            break;
        case WindowIndex::UsbConfirmFinalErrorView:
            page = new QVUSBConfirmFinalErrorViewController(this);
            break;
        case WindowIndex::UsbDisconnetView:
            page = new QVUSBDisconnectViewController(this);
            break;
        case WindowIndex::WifiSettingErrorView:
            page = new QVWifiSettingErrorViewController(this);
            break;
        case WindowIndex::WifiConnectView:
            page = new QVWifiConnectViewController(this);
            break;
        case WindowIndex::IpAddressSetView:
            page = new QVIpAddressSetController(this);
            break;
        case WindowIndex::REDModeSettingView:
            page = new QVREDModeSettingController(this);
            break;
        case WindowIndex::REDDeviceAuthenView:
            page = new QVREDDeviceAuthenController(this);
            break;
        case WindowIndex::APSettingInstructionsView:
            page = new QVAPSettingInstructionsController(this);
            break;
        case WindowIndex::APConnectionInstructionsView:
            page = new QVAPConnectionInstructionsController(this);
            break;
        case WindowIndex::WIFISettingIndicatorView:
            page = new QVWIFISettingIndicatorContorller(this);
            break;
        case WindowIndex::SettingTouchPanelView:
            page = new QVSettingTouchPanelController(this);
            break;
        case WindowIndex::InitialSettingInstructionsView:
            page = new QVInitialSettingInstructionsController(this);
            break;
        case WindowIndex::DeviceDazuScreenDisplayView:
            page = new QVDeviceDazuScreenDisplayController(this);
            break;
        case WindowIndex::CheckPanelStatusView:
            page = new QVCheckPanelStatusController(this);
            break;
        case WindowIndex::BTSwitchRecommendView:
            page = new QVBTSwitchRecommendContorller(this);
            break;
        // An index without a class of its own still gets a plain page, so each slot is filled and
        // setWizardWinodw has a view to show for it. A new page class needs a case here and, if it
        // has a getter, the same slot number there.
        default:
            page = new QVWizardPage(index, this);
            break;
        }
        page->baseWizardWndCtr = this;
        page->onCancel = [this] { showQuitQuestion(); };
        pages_[i] = page;
        QWidget* view = page->view();
        // The page's number is its view's identifier.
        view->setProperty("identifier", QString::number(i));
        view->setParent(mainView_);
        pages->addWidget(view, 0, 0);
    }
    window_->setWindowTitle(qv::strings::localizedString(IDS_WINDOW_TITLE_SETUP));
}

// The page is chosen first, so that the first notice handled is already compared with a chosen
// page.
void QVWizardWindowController::windowDidLoad() {
    chooseFirstPage();
    addNotifactionObserverFromXPC();
}

// Registers the one handler for the daemon's notices. It only checks that the action is text and
// passes the message to the main thread, where handleDeviceNotice may touch widgets. The weak
// token is tested there, at the time of running, because the controller may go while the message
// is queued.
void QVWizardWindowController::addNotifactionObserverFromXPC() {
    client_->registerNotifacation([this, alive = std::weak_ptr<int>(alive_)](const QVariantMap& message) {
        const QVariant name = message.value(QString::fromLatin1(info::ACTION));
        if (name.typeId() != QMetaType::QString) {
            QVLOG_ERROR("actName is nil");
            return;
        }
        const auto run = [this, alive, message] {
            if (alive.lock()) handleDeviceNotice(message);
        };
        // The panel's change is taken before the receive queue goes on (bounded: a main loop that
        // has ended takes nothing).
        if (name.toString() == QLatin1String(action::DEVICE_LCD_STATUS_CHANGE) && !qv::isMainThread()) {
            // The promise is shared because the wait can give up after 10 seconds while the
            // closure is still queued; the closure then sets a promise that it still owns. The
            // main thread is kept out of this branch, since it would be waiting for work that only
            // it can run.
            auto done = std::make_shared<std::promise<void>>();
            std::future<void> taken = done->get_future();
            if (qv::mainQueueAsync([run, done] {
                    run();
                    done->set_value();
                }))
                taken.wait_for(std::chrono::seconds(10));
        } else {
            qv::mainQueueAsync(run);
        }
    });
}

// The shown page comes first and the hidden window second, so a completion page is reported as
// such even while the window is hidden. window_ is read directly, as calling window() would build
// the window merely to answer a question.
WindowState QVWizardWindowController::windowStateForLetsUse() const {
    const WindowIndex shown = getWindowIndex();
    if (shown == WindowIndex::ConnectCompleteView) return WindowState::State_LetsUseWindow;
    if (shown == WindowIndex::SettingTouchPanelView) return WindowState::State_SettingTouchPanel;
    if (window_ && !window_->isVisible() && isRobinWifiConnectProcess)
        return WindowState::State_Robin_WifiConnect;
    return WindowState::State_Wizard_Start;
}

// Runs on the main thread. The page is read once at the top, so each test refers to the page that
// was up when the notice was taken, not to one shown by the branch itself. Notices that do not fit
// that page are dropped, as they belong to a step already left.
void QVWizardWindowController::handleDeviceNotice(const QVariantMap& message) {
    const QString name = message.value(QString::fromLatin1(info::ACTION)).toString();
    const WindowIndex shown = getWindowIndex();
    if (name == QLatin1String(action::DEVICE_SYNC)) {
        if (shown != WindowIndex::ConnectWattingView) return;
        checkAndResumeWindowStatus();
        // Once the synchronisation has been announced, the waiting page offers neither cancel nor
        // back.
        qvConnectWaittingController()->btnCancel->hide();
        qvConnectWaittingController()->btnBack->hide();
    } else if (name == QLatin1String(action::DEVICE_SCAN)) {
        // The flag is set whichever page is up; only the completion page also ends at once.
        isDeviceScan = true;
        if (shown == WindowIndex::ConnectCompleteView && connectCompleteEndAction) connectCompleteEndAction();
    } else if (name == QLatin1String(action::DEVICE_LETSUSE)) {
        client_->XPCWizardWindowState(
            windowStateForLetsUse(), DeviceType::Device_FALCON, setupType(), {},
            [](const QVXPCError& error) { QVLOG_ERROR("the window state was not sent: %d", error.code); });
    } else if (name == QLatin1String(action::DEVICE_ON_USB_CONNECT_RE)) {
        // With a Robin chosen and bCheckAutoConnect set, the plug-in is not allowed to take the
        // wizard over.
        if (willConnectDevice == DeviceType::Device_ROBIN && bCheckAutoConnect) return;
        onDeviceUsbConnectAction(message);
    } else if (name == QLatin1String(action::DEVICE_ON_USB_CABLE_REMOVE_RE)) {
        // The page that asks for the cable to be removed is the only one that waits for this
        // notice. From there the connection goes on over Wi-Fi, half a second after the waiting
        // page is shown.
        if (shown != WindowIndex::UsbDisconnetView) return;
        checkAndResumeWindowStatus();
        qvConnectWaittingController()->wattingConnectType = WattingMode::WattingMode_Wifi;
        qvConnectWaittingController()->initView();
        setWizardWinodw(WindowIndex::ConnectWattingView);
        performConnectAfter(ConnectMode::WifiConnectMode, 500);
    } else if (name == QLatin1String(action::DEVICE_LCD_STATUS_CHANGE)) {
        // The panel has changed while its instructions were shown, so the wizard goes straight on
        // to the USB connection without a click.
        if (shown != WindowIndex::SettingTouchPanelView) return;
        setWizardWinodw(WindowIndex::ConnectWattingView);
        qvConnectWaittingController()->wattingConnectType = WattingMode::WattingMode_USB;
        qvConnectWaittingController()->initView();
        performConnectAfter(ConnectMode::UsbConnectMode, 500);
    } else if (name == QLatin1String(action::SCANER_SCAN_OR_CANCEL_CLICK)) {
        if (onTamarackScreenClick) onTamarackScreenClick(message);
    }
}

// Makes the window ready for a new page or message: it is restored if minimised, and sheets still
// open on it are ended, so that no older question stays over the next step. It does nothing before
// the window is built.
void QVWizardWindowController::checkAndResumeWindowStatus() {
    if (!window_) return;
    if (window_->isMinimized()) {
        window_->showNormal();
        qv::appkit::orderFront(window_);
    }
    qv::appkit::SheetRegistry::shared().endSheets(window_);
}

// Asks the daemon to have the home application open its scan window. openScanWindow takes this way
// only when that application is already running; otherwise it starts it. The closures touch no
// member, so they need no life check.
void QVWizardWindowController::openScanWindowFromXPC() {
    client_->XPCDazuOpenScanWindow(
        [](const QVariantMap& reply) {
            if (reply.isEmpty()) QVLOG_ERROR("reply is nil");
        },
        [](const QVXPCError& error) { QVLOG_ERROR("the scan window was not asked for: %d", error.code); });
}

// Sends the cancel and resets the connection state at once, without waiting for the answer; a
// failure is only logged. brackenConnectCancel2XPC is the form to use when a page has to follow
// the answer.
void QVWizardWindowController::sendCancelNotification2XPC() {
    client_->XPCDeviceBrackenCancel(
        lastXPCConnectInfo.connectType,
        [](const QVariantMap& reply) {
            if (const auto code = qv::plist::variantAsInteger(reply.value(QString::fromLatin1(ERROR_CODE)));
                code && *code != 0)
                QVLOG_ERROR("cancel error: %lld", static_cast<long long>(*code));
        },
        [](const QVXPCError& error) { QVLOG_ERROR("the cancel was not sent: %d", error.code); });
    lastXPCConnectInfo.didConnect = false;
    // State 0 makes the next request start again with the first of the two passes described in
    // usbConnectAction.
    lastXPCConnectInfo.connectState = 0;
}

// The waiting page must be up before the answer arrives, because usbConnectAction drops an answer
// that finds another page. The type is set before initView, which lays the page out, and the
// request follows 500 ms later.
void QVWizardWindowController::connectByUsb() {
    qvConnectWaittingController()->wattingConnectType = WattingMode::WattingMode_USB;
    qvConnectWaittingController()->initView();
    setWizardWinodw(WindowIndex::ConnectWattingView);
    performConnectAfter(ConnectMode::UsbConnectMode, 500);
}

// The panel status kept in LCDStatusFromScan decides how much is left for the user to do:
// QVConnectMethod shows the completed-panel page, QVLAN_StartMode shows the instructions, and
// other values go straight to the USB connection. onDifferentDevicesUsbConnect applies the same
// rule to the status in a notice.
void QVWizardWindowController::panelRule() {
    if (LCDStatusFromScan == qint64(QVLCDStatus::QVConnectMethod))
        setWizardWinodw(WindowIndex::SettingPanelCompleteView);
    else if (LCDStatusFromScan == qint64(QVLCDStatus::QVLAN_StartMode))
        setWizardWinodw(WindowIndex::SettingTouchPanelView);
    else
        connectByUsb();
}

// The launch argument is looked at before the model, and each recognised argument returns on its
// own, so the choice by model at the end applies only to a start without -wifi, -plist or
// -DeviceType. It runs from window() before the window is shown, and may end the wizard instead of
// choosing a page.
void QVWizardWindowController::chooseFirstPage() {
    const DeviceType type = willConnectDevice;
    const bool touchPanel = type == DeviceType::Device_FALCON || type == DeviceType::Device_CONDOR;
    const bool usbModel = type == DeviceType::Device_KESTREL || type == DeviceType::Device_PLOVER ||
                          type == DeviceType::Device_HARRIER || type == DeviceType::Device_MERLIN;
    if (gWizardArguments == QLatin1String("-wifi")) {
        setWizardWinodw(WindowIndex::ConnectWattingView);
        return;
    }
    if (gWizardArguments == QLatin1String("-plist")) {
        const auto [flag, handedType, wizardMode] = readWifiToolKeyFromPlist();
        Q_UNUSED(handedType);
        const bool pingModel = type == DeviceType::Device_FALCON || type == DeviceType::Device_CONDOR ||
                               type == DeviceType::Device_HARRIER;
        // A false flag from the Wi-Fi tool's file means there is nothing to go on with for these
        // models: the window is hidden and the wizard ends through terminateSelf, so the daemon
        // still hears of it.
        if ((pingModel || type == DeviceType::Device_PLOVER) && !flag) {
            window_->hide();
            terminateSelf();
            return;
        }
        // A Plover joins the ping models only in wizardMode 0. The waiting page is set to ping and
        // laid out before it is shown.
        if (pingModel || (type == DeviceType::Device_PLOVER && wizardMode == 0)) {
            qvConnectWaittingController()->wattingConnectType = WattingMode::WattingMode_Ping;
            qvConnectWaittingController()->initView();
            setWizardWinodw(WindowIndex::ConnectWattingView);
            // The network check after the Wi-Fi tool belongs to the network road.
            QVLOG_NOTICE("the network check of the Wi-Fi road is not available");
        }
        return;
    }
    if (gWizardArguments == QLatin1String("-DeviceType")) {
        if (touchPanel)
            panelRule();
        else if (usbModel)
            connectByUsb();
        return;
    }
    // No model chosen leads to the model list. A Falcon or Condor goes by its panel status, the
    // four USB models connect at once.
    if (type == DeviceType::Device_None)
        setWizardWinodw(WindowIndex::DeviceSelectView);
    else if (touchPanel)
        panelRule();
    else if (usbModel)
        connectByUsb();
}

// The checked way to a page: a number outside 0 to kWindowIndexCount - 1 gives null, which
// setWizardWinodw relies on when it runs the page's steps.
QVWizardPage* QVWizardWindowController::page(WindowIndex index) const {
    const auto i = qint64(index);
    return i >= 0 && i < kWindowIndexCount ? pages_[i] : nullptr;
}

// This and the getters below cast without a check. Each slot number must therefore be the index
// for which awakeFromNib built that very class; if the numbering of WindowIndex changes, the
// literal numbers here have to change with it.
QVDeviceSelectViewController* QVWizardWindowController::qvDeviceSelectViewController() const {
    return static_cast<QVDeviceSelectViewController*>(pages_[0]);
}
QVBrackenSelectViewController* QVWizardWindowController::qvBrackenSelectViewController() const {
    return static_cast<QVBrackenSelectViewController*>(pages_[1]);
}
QVConnectWaittingController* QVWizardWindowController::qvConnectWaittingController() const {
    return static_cast<QVConnectWaittingController*>(pages_[3]);
}
QVFirmUpErrorController* QVWizardWindowController::qvFirmUpdateErrorController() const {
    return static_cast<QVFirmUpErrorController*>(pages_[4]);
}
QVConnectSuccessedController* QVWizardWindowController::qvConnectSuccessedController() const {
    return static_cast<QVConnectSuccessedController*>(pages_[5]);
}
QVConnectCompleteController* QVWizardWindowController::qvConnectCompleteController() const {
    return static_cast<QVConnectCompleteController*>(pages_[7]);
}
QVOpenQuvindraViewController* QVWizardWindowController::qvOpenQuvindraViewController() const {
    return static_cast<QVOpenQuvindraViewController*>(pages_[11]);
}
// Slot 13 is also the number usbConnectAction compares with lastViewIndex to see whether the user
// came from the USB checks, so the two must be changed together.
QVUSBConfirmViewController* QVWizardWindowController::qvUSBConfirmViewController() const {
    return static_cast<QVUSBConfirmViewController*>(pages_[13]);
}
QVUSBConfirmFinalErrorViewController* QVWizardWindowController::qvUSBConfirmFinalErrorViewController() const {
    return static_cast<QVUSBConfirmFinalErrorViewController*>(pages_[14]);
}
QVVideoTutorialController* QVWizardWindowController::qvVideoTutorialController() const {
    return static_cast<QVVideoTutorialController*>(pages_[qint64(WindowIndex::VideoTutorialView)]);
}
QVProfileInProcessController* QVWizardWindowController::qvProfileInProcessController() const {
    return static_cast<QVProfileInProcessController*>(pages_[qint64(WindowIndex::ProfileInProcessView)]);
}
QVProfileImportFromOtherScannerController*
QVWizardWindowController::qvProfileImportFromOtherScannerController() const {
    return static_cast<QVProfileImportFromOtherScannerController*>(
        pages_[qint64(WindowIndex::ProfileImportFromOtherScannerView)]);
}
QVUSBConnectPCViewController* QVWizardWindowController::qvUSBConnectPCViewController() const {
    return static_cast<QVUSBConnectPCViewController*>(pages_[10]);
}

// The one place where pages change. It hides all views but one, drops state that belongs to the
// waiting page, then runs the steps of the page left and the page shown. It does nothing before
// the pages are built.
void QVWizardWindowController::setWizardWinodw(WindowIndex index) {
    if (!mainView_) return;
    if (index == WindowIndex::DeviceSelectView) qvDeviceSelectViewController()->bclick = false;
    const QString identifier = QString::number(qint64(index));
    QVWizardPage* before = nullptr;
    // The page being left is found before any view is hidden; after the next loop it could no
    // longer be told.
    for (QVWizardPage* p : pages_)
        if (p && !p->view()->isHidden()) before = p;
    for (QObject* child : mainView_->children()) {
        auto* view = qobject_cast<QWidget*>(child);
        // The children include the grid layout, which is no widget and is passed over.
        if (!view) continue;
        const QString own = view->property("identifier").toString();
        // Comparing the identifiers as text leaves exactly the wanted view unhidden: for index 3
        // the view marked "3" stays and "13" is hidden. An index without a view hides them all.
        view->setHidden(own.isEmpty() || own != identifier);
    }
    // A skipped firmware update lasts only while the waiting page is shown.
    if (connectedDeviceInfo.IsSkipFirmUpdate != 0 && connectedDeviceInfo.IsSkipFirmUpdate != 2 &&
        index != WindowIndex::ConnectWattingView && connectedDeviceInfo.DeviceType != 51)
        connectedDeviceInfo.IsSkipFirmUpdate = 0;
    // A connect request waits only with the waiting page.
    if (index != WindowIndex::ConnectWattingView)
        for (const ConnectMode mode :
             {ConnectMode::WifiConnectMode, ConnectMode::IpAddressConnectMode, ConnectMode::UsbConnectMode})
            cancelPerformConnect(mode);
    // The page left and the page shown run their steps (a page shown again runs them again).
    QVWizardPage* shown = page(index);
    // The views have already been switched, so getWindowIndex called from viewDidDisappear gives
    // the new page, not the one being left. Showing the same page again runs no disappear step.
    if (before && before != shown) before->viewDidDisappear();
    if (shown && !shown->view()->isHidden()) {
        shown->viewWillAppear();
        shown->viewDidAppear();
    }
    // Sent last, after the page's own steps. If such a step changes the page itself, the inner
    // call's signal comes before this one.
    emit pageShown(int(index));
}

// Reads the shown page from the views instead of from a field, so it cannot differ from what
// setWizardWinodw left. isHidden tells only whether the view itself was hidden, so the answer
// holds while the whole window is hidden or minimised. DeviceSelectView also stands for no page
// found, a window not yet built and an unreadable identifier.
WindowIndex QVWizardWindowController::getWindowIndex() const {
    if (!mainView_) return WindowIndex::DeviceSelectView;
    for (QObject* child : mainView_->children()) {
        auto* view = qobject_cast<QWidget*>(child);
        if (!view || view->isHidden()) continue;
        bool ok = false;
        const qint64 number = view->property("identifier").toString().toLongLong(&ok);
        if (!ok || number < 0 || number >= kWindowIndexCount) return WindowIndex::DeviceSelectView;
        return WindowIndex(number);
    }
    return WindowIndex::DeviceSelectView;
}

// Opens the help page that belongs to the alert's topic. A topic other than the two tested falls
// back to "top", and osType is true only for the panel topic. The chosen model goes along, so
// willConnectDevice must be current.
void QVWizardWindowController::alertShowHelp(const QVAlert& alert) {
    QString topic = QStringLiteral("top");
    bool osType = false;
    if (alert.helpIconTopic == helpIconButtonTopic::open_lcd_window) {
        topic = QStringLiteral("ope_lcd_window");
        osType = true;
    } else if (alert.helpIconTopic == helpIconButtonTopic::tb_connect_cannot) {
        topic = QStringLiteral("tb_connect_cannot");
    }
    QVHelp::openURLInBrowser(qint64(willConnectDevice), topic, 0, osType, QString(), QString());
}

// Asks before quitting, with a title and an explanation if the launched status reads true,
// otherwise with a short yes or no. callBack looks only at the button's position, so the first
// button must mean quit in both forms.
void QVWizardWindowController::showQuitQuestion() {
    MessageMode mode;
    if (readWizardLaunchedStatusPlist()) {
        mode = MessageMode::make(IDS_BTN_DO_STOP, IDS_BTN_CANCEL);
        mode.strTxt = qv::strings::localizedString(IDS_MSG_WIZARD_CANCEL);
        mode.strInfo = qv::strings::localizedString(IDS_MSG_WIZARD_CANCEL_TXT);
    } else {
        mode = MessageMode::make(IDS_BTN_YES, IDS_BTN_NO);
        mode.strTxt = qv::strings::localizedString(IDS_MSG_WIZARD_FIRST_CANCEL);
    }
    showComfirmMessage(this, window(), mode, [this](qint64 response) { callBack(response); });
}

// Acts on the quit question. The completion page quits on any response but the second button,
// while the other pages quit only on the first. A response that is neither therefore closes the
// finished wizard but leaves an unfinished one open.
void QVWizardWindowController::callBack(qint64 response) {
    const WindowIndex shown = getWindowIndex();
    if (shown == WindowIndex::ConnectCompleteView) {
        QVLOG_INFO("the quit question of the completion page was answered");
        if (response == kSecondButton) {
            QVLOG_INFO("close action is canceled.");
            return;
        }
    } else {
        if (response != kFirstButton) {
            QVLOG_INFO("close action is canceled.");
            return;
        }
        // With -setup and a launched status that reads true, quitting hands over to the home
        // application; a failed start is logged and does not stop the quitting. In the other cases
        // a connection under way on the waiting page is cancelled at the daemon.
        if (gWizardArguments == QLatin1String("-setup") && readWizardLaunchedStatusPlist()) {
            if (!launchApplicationProcess(QString::fromLatin1(QVHOME_BUNDLE_ID),
                                          {QString::fromLatin1(ARGUMENT_KEY_QVHOME1)}))
                QVLOG_ERROR("launch qvDazuMain failed.");
        } else if (shown == WindowIndex::ConnectWattingView) {
            brackenConnectCancel2XPC(qint64(CancelMode::CancelMode));
        }
    }
    // On the RED authentication page the daemon is told of the cancel only for these four values
    // of REDViewStatus.
    if (getWindowIndex() == WindowIndex::REDDeviceAuthenView &&
        (REDViewStatus == 0 || REDViewStatus == 1 || REDViewStatus == 5 || REDViewStatus == 6))
        client_->XPCREDNoteCancelClick(
            {}, [](const QVXPCError& error) { QVLOG_ERROR("RED cancel was not sent: %d", error.code); });
    // The window goes at once and the wizard ends a second later. The timer is bound to the
    // controller, so it does not fire if the controller is deleted in the meantime.
    if (window_) window_->hide();
    QTimer::singleShot(1000, this, [this] { terminateSelf(); });
}

// The number reported to the daemon with the window's state: 0 for -setup, 0 for -DeviceType with
// a silent connect of 1, and 1 otherwise. Once usbConnectAction has changed -DeviceType to -add,
// the answer is 1 even in silent mode.
qint64 QVWizardWindowController::setupType() const {
    if (gWizardArguments == QLatin1String("-setup")) return 0;
    if (gWizardArguments == QLatin1String("-DeviceType")) return QVCISilentConnect() == 1 ? 0 : 1;
    return 1;
}

// Ends the wizard after telling the daemon. The answer, a send error and the timeout all lead to
// the same closure, and the shared flag lets only the first of them call terminateApplication. All
// three run on the main thread, so a plain bool is enough.
void QVWizardWindowController::terminateSelf() {
    auto ended = std::make_shared<bool>(false);
    auto quit = [this, ended] {
        if (*ended) return;
        *ended = true;
        if (terminateApplication) terminateApplication();
    };
    // From here on usbConnectAction drops its answers, so a late connection cannot bring up a page
    // while the wizard is ending.
    wizardWillTerminate = true;
    client_->XPCWizardWindowState(
        WindowState::State_Wizard_End, DeviceType::Device_FALCON, setupType(),
        [this, quit](const QVariantMap&) { onMain(quit); },
        [this, quit](const QVXPCError& error) {
            QVLOG_ERROR("the end of the wizard was not sent to the scan daemon: %d %s", error.code,
                        qPrintable(error.localizedFailureReason));
            onMain(quit);
        });
    // The daemon answers at once; one that does not must not keep the wizard running unseen.
    QTimer::singleShot(endAnswerTimeoutMs, this, [quit] {
        QVLOG_ERROR("the scan daemon did not answer the end of the wizard");
        quit();
    });
}

// Shows the scanner list with a connection error. Only a USB connection gets the USB text; an
// address connection counts as a Wi-Fi error. connectType must therefore be set before the call,
// as the typed-address check in connectBrackenFromXPC does.
void QVWizardWindowController::communicateErrorSet() {
    setWizardWinodw(WindowIndex::BrackenSelectView);
    qvBrackenSelectViewController()->viewStatus =
        lastXPCConnectInfo.connectType == ConnectMode::UsbConnectMode
            ? BrackenConnectViewStatus::USBConnectOtherError
            : BrackenConnectViewStatus::WifiConnectError;
    qvBrackenSelectViewController()->reloadView();
}

// Takes only the first, preferred language and cuts the region off. An empty list gives an empty
// string, which getImageFromLanguage treats as no language.
QString firstLocalisation(const QStringList& uiLanguages) {
    if (uiLanguages.isEmpty()) return {};
    // The wizard is localised by language (and by script for Chinese): "pl-Latn-PL" is "pl",
    // "zh-Hant-TW" is "zh-Hant".
    const QStringList parts = uiLanguages.first().split(u'-');
    // Four letters after "zh" are a script and are kept. "zh-TW" has two there, so it becomes
    // plain "zh", for which pictureSuffix has no entry and returns "en".
    if (parts.size() >= 2 && parts[0] == QLatin1String("zh") && parts[1].size() == 4)
        return parts[0] + u'-' + parts[1];
    return parts[0];
}

// Finds the ending of the picture names for a language. The first group is matched by its
// beginning, the second must match whole, without regard to case. A language in neither group gets
// the English pictures.
QString pictureSuffix(const QString& localisation, DeviceType model) {
    for (const char* prefix : {"en", "fr", "pt", "ru", "ko", "ja"})
        if (localisation.startsWith(QLatin1String(prefix))) return QString::fromLatin1(prefix);
    const struct {
        const char* language;
        const char* suffix;
    } equal[] = {{"de", "de"},      {"it", "it"}, {"es", "es"}, {"zh-Hans", "zh"},
                 {"zh-Hant", "zt"}, {"nl", "nl"}, {"pl", "pl"}, {"ar", "ar"}};
    for (const auto& e : equal)
        if (localisation.compare(QLatin1String(e.language), Qt::CaseInsensitive) == 0) {
            // Polish and Arabic have no pictures of their own for the Falcon: "pl" gives "en" for
            // that model and "pl" for the others.
            const QString suffix = QString::fromLatin1(e.suffix);
            if ((suffix == QLatin1String("pl") || suffix == QLatin1String("ar")) &&
                model == DeviceType::Device_FALCON)
                return QStringLiteral("en");
            return suffix;
        }
    return QStringLiteral("en");
}

// Builds names such as a base, an underscore and "de" for each panel picture. They depend on
// willConnectDevice, so they must be asked for again after the model changes. Without a language
// the list holds a single empty name and is not itself empty.
QStringList QVWizardWindowController::getImageFromLanguage() const {
    const QString first = firstLocalisation(QLocale().uiLanguages());
    if (first.isEmpty()) return {QString()};
    const QString suffix = pictureSuffix(first, willConnectDevice);
    QStringList names;
    for (const QString& base : panelPictureBases())
        names << base + u'_' + suffix;
    return names;
}

// Plans a connection request for later. There is at most one waiting request per mode: planning a
// mode again replaces the earlier timer, so two events close together send one request. A change
// to a page other than the waiting page cancels it.
void QVWizardWindowController::performConnectAfter(ConnectMode mode, int ms) {
    cancelPerformConnect(mode);
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    const qint64 raw = qint64(mode);
    connect(timer, &QTimer::timeout, this, [this, raw, timer] {
        // The entry goes before the request is made. connectBrackenFromXPC can show the error
        // page, whose page change cancels waiting requests, and it must not find this timer, which
        // has already fired. deleteLater is needed because the timer is still sending its signal.
        pendingConnects_.erase(raw);
        timer->deleteLater();
        connectBrackenFromXPC(QVariant(raw));
    });
    pendingConnects_[raw] = timer;
    timer->start(ms);
}

// Gives the full delay that was planned, not the time left, and -1 when no request of that mode is
// waiting.
int QVWizardWindowController::pendingConnectDelayMs(ConnectMode mode) const {
    const auto it = pendingConnects_.find(qint64(mode));
    return it == pendingConnects_.end() ? -1 : it->second->interval();
}

// Stopping the timer takes effect at once, while its deletion waits for the event loop. A request
// that has already been sent is not touched; that takes a cancel at the daemon.
void QVWizardWindowController::cancelPerformConnect(ConnectMode mode) {
    const auto it = pendingConnects_.find(qint64(mode));
    if (it == pendingConnects_.end()) return;
    it->second->stop();
    it->second->deleteLater();
    pendingConnects_.erase(it);
}

// Sends the connection request for mode 1, 2 or 3. Each road fills the device record from another
// source: the chosen model for USB, the picked list entry or the last known serial number for
// Wi-Fi, the typed numbers for an address. The answer comes back on the main thread and is routed
// by the mode that was sent.
void QVWizardWindowController::connectBrackenFromXPC(const QVariant& connectMode) {
    // The wizard connects in local mode, so a cloud mode left from before is changed both in
    // memory and in the mode file before anything is sent.
    if (preScanMode == ScanMode::CloudMode) {
        preScanMode = ScanMode::LocalMode;
        updateCloudModePlist(modePlistPath, ScanMode::LocalMode);
    }
    bool ok = false;
    const qint64 raw = connectMode.toLongLong(&ok);
    // A missing value, text that is no number, or a number such as 0 or 4 ends on the error page
    // and sends nothing. The range is tested before the cast, so the enum only gets one of its
    // known values.
    if (!connectMode.isValid() || !ok || raw < 1 || raw > 3) {
        QVLOG_ERROR("connectMode is nil");
        communicateErrorSet();
        return;
    }
    const auto mode = ConnectMode(raw);
    QVDevice device;
    QString address;
    bool wifiTool = false;
    if (mode == ConnectMode::UsbConnectMode) {
        // The model is the one the user chose, not the one last seen on the cable; a different
        // scanner is then reported through code 3. A serial number goes along only when the wizard
        // was started with -wifi.
        device.DeviceType = qint64(willConnectDevice);
        device.IsSkipFirmUpdate = connectedDeviceInfo.IsSkipFirmUpdate;
        if (gWizardArguments == QLatin1String("-wifi")) device.DeviceSerialNo = gWizardWifiArgDeviceSN;
        // Counts requests, the first one included. usbConnectAction sets it back to 0 when it
        // gives up.
        ++retryUsbConnectCount;
    } else if (mode == ConnectMode::WifiConnectMode && qvBrackenSelectViewController()->selectedBracken) {
        // The picked scanner's record is taken whole, but the skip flag comes from
        // connectedDeviceInfo, where usbConnectAction keeps the outcome of the firmware question.
        device = *qvBrackenSelectViewController()->selectedBracken;
        device.IsSkipFirmUpdate = connectedDeviceInfo.IsSkipFirmUpdate;
    } else if (mode == ConnectMode::WifiConnectMode) {
        // With no scanner picked, the serial number and model come from what the last USB answer
        // left behind, and wifiTool tells the daemon so. A Harrier started with -plist always
        // skips the firmware update here; the others keep the recorded flag.
        device.DeviceSerialNo = currentConnectDeviceSN;
        device.DeviceType = connectedDeviceInfo.DeviceType;
        device.IsSkipFirmUpdate =
            willConnectDevice == DeviceType::Device_HARRIER && gWizardArguments == QLatin1String("-plist")
                ? 1
                : connectedDeviceInfo.IsSkipFirmUpdate;
        wifiTool = true;
    } else {
        device = initialDeviceRecord();
        device.DeviceType = qint64(willConnectDevice);
        device.IsSkipFirmUpdate = connectedDeviceInfo.IsSkipFirmUpdate;
        address = getIpAddress2String();
        // Only four numbers, each in its field's range, go out as an address.
        const QStringList parts = address.split(u'.');
        // correctedValue returning something means the number is outside its field's range.
        // "192.168.1" fails because it has three parts, and "10.0..5" because its third part is
        // empty and no number.
        bool inRange = parts.size() == 4;
        for (int i = 0; inRange && i < 4; ++i) {
            bool number = false;
            const int value = parts.at(i).toInt(&number);
            inRange = number && !QVIpAddressSetController::correctedValue(i, value);
        }
        if (!inRange) {
            QVLOG_ERROR("the typed address is not one: nothing is sent");
            // The mode is stored before the error page is shown, because communicateErrorSet
            // chooses its text by it.
            lastXPCConnectInfo.didConnect = true;
            lastXPCConnectInfo.connectType = mode;
            communicateErrorSet();
            return;
        }
    }
    // Set before the request goes out, so that a cancel sent before the answer names the right
    // kind of connection. The connectState passed below is 0 on the first pass and 1 on the
    // second.
    lastXPCConnectInfo.didConnect = true;
    lastXPCConnectInfo.connectType = mode;
    const std::weak_ptr<int> alive = alive_;
    client_->XPCDeviceBrackenConnect(
        device, address, mode, lastXPCConnectInfo.connectState, wifiTool,
        [this, alive, mode](const QVariantMap& reply) {
            // The mode is captured with the request, so an answer is still routed rightly if
            // lastXPCConnectInfo has changed since.
            qv::mainQueueAsync([this, alive, reply, mode] {
                if (!alive.lock()) return;
                if (mode == ConnectMode::UsbConnectMode)
                    usbConnectAction(reply);
                else if (wifiConnectAction)
                    wifiConnectAction(reply);
                else
                    QVLOG_NOTICE("the connection answered with %lld",
                                 reply.value(QString::fromLatin1(ERROR_CODE)).toLongLong());
            });
        },
        [this, alive](const QVXPCError& error) {
            QVLOG_ERROR("the connection request was not sent: %d %s", error.code,
                        qPrintable(error.localizedFailureReason));
            qv::mainQueueAsync([this, alive] {
                if (alive.lock()) communicateErrorSet();
            });
        });
}

// Cancels the connection and goes on in cancelAction once the daemon has answered. An error code
// in the answer is only logged, since the page has to go on either way. cancelMode travels with
// the closures and decides the page that follows.
void QVWizardWindowController::brackenConnectCancel2XPC(qint64 cancelMode) {
    if (getWindowIndex() != WindowIndex::BrackenSelectView) {
        if (auto* waiting = qvConnectWaittingController(); waiting && waiting->btnCancel) {
            // Both buttons stay off until cancelAction turns them on again, so a second click
            // cannot send a second cancel. From the scanner list nothing needs to be blocked.
            waiting->btnCancel->setEnabled(false);
            waiting->btnBack->setEnabled(false);
        }
    }
    const std::weak_ptr<int> alive = alive_;
    client_->XPCDeviceBrackenCancel(
        lastXPCConnectInfo.connectType,
        [this, alive, cancelMode](const QVariantMap& reply) {
            const QVariant code = reply.value(QString::fromLatin1(ERROR_CODE));
            if (code.toLongLong() != 0) QVLOG_ERROR("cancel error: %lld", code.toLongLong());
            qv::mainQueueAsync([this, alive, cancelMode] {
                if (alive.lock()) cancelAction(cancelMode);
            });
        },
        [this, alive, cancelMode](const QVXPCError& error) {
            QVLOG_ERROR("the cancel (%lld) was not sent: %d", cancelMode, error.code);
            // The daemon cannot be asked: the waiting page goes on all the same, so that its
            // buttons do not stay off.
            qv::mainQueueAsync([this, alive, cancelMode] {
                if (alive.lock()) cancelAction(cancelMode);
            });
        });
}

// Finishes a cancel: RetryMode asks for the scanner list again, BackMode goes to the page before,
// and CancelMode changes no page. In each case the buttons come back on and the waiting text
// stops.
void QVWizardWindowController::cancelAction(qint64 cancelMode) {
    QVConnectWaittingController* waiting = qvConnectWaittingController();
    if (cancelMode == qint64(CancelMode::RetryMode)) getBrackenDevicesFromXPC();
    // The way back from the scanner list depends on the model. None of these targets is the
    // waiting page, so the next block, which reads the page again, does not take the user back a
    // second step.
    if (cancelMode == qint64(CancelMode::BackMode) && getWindowIndex() == WindowIndex::BrackenSelectView) {
        if (willConnectDevice == DeviceType::Device_PLOVER) {
            setWizardWinodw(WindowIndex::UsbConnectPCView);
        } else if (willConnectDevice == DeviceType::Device_HARRIER) {
            setWizardWinodw(WindowIndex::APConnectionInstructionsView);
        } else {
            setWizardWinodw(WindowIndex::DeviceDazuScreenDisplayView);
        }
    }
    if (cancelMode == qint64(CancelMode::BackMode) && getWindowIndex() == WindowIndex::ConnectWattingView) {
        if (qvUSBConfirmFinalErrorViewController()->isFinalViewRetried) {
            // The flag serves once: it brings a retry started from the final error page back
            // there, and must be cleared so that a later cancel takes the normal way.
            qvUSBConfirmFinalErrorViewController()->isFinalViewRetried = false;
            setWizardWinodw(WindowIndex::UsbConfirmFinalErrorView);
        } else if (willConnectDevice == DeviceType::Device_HARRIER) {
            // bNOFoundView is read for the choice of page before it is cleared two lines on; the
            // order matters.
            setWizardWinodw(bNOFoundView ? WindowIndex::QuvindraNotFoundView
                                         : WindowIndex::QVInitializeSetView);
            bNOFoundView = false;
            bModeViewSerNum = false;
        } else {
            // The mode is set back before the page is shown, because showing a page runs its steps
            // at once.
            qvOpenQuvindraViewController()->connectionMode = 0;
            setWizardWinodw(WindowIndex::OpenQuvindraView);
        }
    }
    if (waiting->btnCancel) {
        waiting->btnCancel->setEnabled(true);
        waiting->btnBack->setEnabled(true);
    }
    waiting->stopTextChangeAction();
}

// Goes on only when the first button confirmed the cancel. The request always names the USB
// connection, whatever the last one was, and the set-up moves to the closing steps without waiting
// for the answer.
void QVWizardWindowController::wifiSettingCancelMsgCallBack(qint64 response) {
    if (response != kFirstButton) return;
    client_->XPCDeviceBrackenCancel(
        ConnectMode::UsbConnectMode,
        [](const QVariantMap& reply) {
            if (const auto code = qv::plist::variantAsInteger(reply.value(QString::fromLatin1(ERROR_CODE)));
                code && *code != 0)
                QVLOG_ERROR("cancel error: %lld", static_cast<long long>(*code));
        },
        [](const QVXPCError& error) { QVLOG_ERROR("the cancel was not sent: %d", error.code); });
    qvConnectWaittingController()->stopTextChangeAction();
    gotoVideoTutorialView();
}

// Tells closingSteps whether the tutorial may be considered. Starts with -account or -plist never
// show it. With -DeviceType a Falcon is refused when silent connect is 0, and also when silent
// connect and the managed profile type are both 1; with silent connect 1 and another managed type
// it is allowed.
bool QVWizardWindowController::isLetUSUseShow() const {
    if (gWizardArguments == QLatin1String("-account") || gWizardArguments == QLatin1String("-plist"))
        return false;
    if (gWizardArguments == QLatin1String("-DeviceType")) {
        if (QVCISilentConnect() == 1 && QVCIProfileManagedType() == 1) return false;
        const DeviceType d = willConnectDevice;
        const bool newer = d == DeviceType::Device_FALCON || d == DeviceType::Device_CONDOR ||
                           d == DeviceType::Device_KESTREL || d == DeviceType::Device_PLOVER ||
                           d == DeviceType::Device_HARRIER || d == DeviceType::Device_MERLIN;
        if (newer && QVCISilentConnect() == 0) return false;
    }
    return true;
}

void QVWizardWindowController::closingSteps() {
    // After the tutorial (or without it): the account, the import question or the completion page.
    const auto rest = [this](bool openScan) {
        // The account comes first, the import question second, the completion page last. openScan
        // counts only on that last branch.
        if (readWizardLaunchedStatusPlistForSocial() != 1) {
            willShowAccountView();
        } else if (isImportOffered()) {
            scheduleImportProfileMsg();
        } else {
            setWizardWinodw(WindowIndex::ConnectCompleteView);
            if (openScan) openScanWindow();
        }
    };
    if (!isLetUSUseShow()) {
        rest(false);
        return;
    }
    const QLocale locale;
    const QString region = QLocale::territoryToCode(locale.territory());
    const QString language = QLocale::languageToCode(locale.language());
    // A locale without a region or a language (the C locale) offers no tutorial; the set-up goes on.
    if (region.isEmpty() || language.isEmpty()) QVLOG_ERROR("not exist countryCode or preferredLang info");
    // Region and language must fit together: en with US qualifies and ja with JP too, but fr with
    // CA does not. An empty code matches nothing, so such a locale simply goes on without the
    // tutorial.
    const bool eligible =
        (region == QLatin1String("JP") && language.startsWith(QLatin1String("ja"))) ||
        ((region == QLatin1String("US") || region == QLatin1String("CA") || region == QLatin1String("GB")) &&
         language.startsWith(QLatin1String("en")));
    if (eligible && connectedDeviceInfo.AEDevice != 1 && willConnectDevice != DeviceType::Device_HARRIER &&
        willConnectDevice != DeviceType::Device_MERLIN) {
        // The steps that follow are not run now; this return leaves the wizard on the tutorial
        // page.
        setWizardWinodw(WindowIndex::VideoTutorialView);
        return;
    }
    rest(true);
}

void QVWizardWindowController::willShowAccountView() {
    // No cloud client is part of the wizard yet: the cloud area reads as none.
    QVLOG_NOTICE("the cloud sign-in is not available; the set-up goes on without it");
    if (isImportOffered()) {
        scheduleImportProfileMsg();
        return;
    }
    endWithScanWindow();
}

// ShowMessage comes from the USB answer. A -DeviceType start is never asked, but one that
// usbConnectAction has turned into -add can be.
bool QVWizardWindowController::isImportOffered() const {
    return connectedDeviceInfo.ShowMessage == 1 && gWizardArguments != QLatin1String("-DeviceType");
}

// The common end of the account and import roads, used by their failures as well, so that a set-up
// which cannot import still reaches the completion page.
void QVWizardWindowController::endWithScanWindow() {
    setWizardWinodw(WindowIndex::ConnectCompleteView);
    openScanWindow();
}

// The question is asked from the event loop, after the caller has returned. showImportProfileMsg
// waits for the answer in place, which would otherwise hold up the page step or daemon answer that
// led here.
void QVWizardWindowController::scheduleImportProfileMsg() {
    QTimer::singleShot(0, this, [this] { showImportProfileMsg(); });
}

// Asks whether profiles should be imported and, on yes, shows the progress page and asks the
// daemon for scanners to import from. A no and a request that cannot be sent both end at the
// completion page.
void QVWizardWindowController::showImportProfileMsg() {
    // The question stands alone on the screen while the window is out of sight.
    if (window_) window_->hide();
    const bool yes = runImportProfileQuestion(willConnectDevice);
    showWindow();
    if (!yes) {
        endWithScanWindow();
        return;
    }
    // The layout is set before the page is shown, so it appears in its waiting form.
    qvProfileInProcessController()->updateLayout(qint64(QVProfileImportViewStatus::Process));
    setWizardWinodw(WindowIndex::ProfileInProcessView);
    client_->XPCGetProfileList(
        connectedDeviceInfo.DeviceSerialNo,
        [this, alive = std::weak_ptr<int>(alive_)](const QVariantMap& reply) {
            onMain([this, alive, reply] {
                if (alive.lock()) profileListAnswer(reply);
            });
        },
        [this, alive = std::weak_ptr<int>(alive_)](const QVXPCError& error) {
            QVLOG_ERROR("the profile list was not asked for: %d", error.code);
            onMain([this, alive] {
                if (alive.lock()) endWithScanWindow();
            });
        });
}

// Chooses between three ways: no usable scanner ends the set-up, one is imported from without
// asking, and two or more let the user choose. Entries that are not maps are dropped before
// counting, so a list of two with one bad entry counts as one.
void QVWizardWindowController::profileListAnswer(const QVariantMap& reply) {
    const auto code = qv::plist::variantAsInteger(reply.value(QString::fromLatin1(ERROR_CODE)));
    if (!code) QVLOG_ERROR("the profile list's answer has no ERROR_CODE");
    const QVariant list = reply.value(QStringLiteral("QVScannerList"));
    QVariantList scanners;
    if (list.typeId() == QMetaType::QVariantList)
        for (const QVariant& entry : list.toList())
            if (entry.typeId() == QMetaType::QVariantMap) scanners << entry;
    // No scanner to import from (the daemon answers 1), or no list to read: the wait would never
    // end, so the set-up ends as without the import.
    if (!code || *code != 0 || scanners.isEmpty()) {
        QVLOG_NOTICE("no scanner to import profiles from (%lld)", static_cast<long long>(code.value_or(-1)));
        endWithScanWindow();
        return;
    }
    QVProfileImportFromOtherScannerController* importPage = qvProfileImportFromOtherScannerController();
    importPage->scannerList = scanners;
    if (scanners.size() < 2) {
        // An earlier choice is cleared first. If the only entry has no serial number as text, the
        // choice stays empty and xpcProfileImport ends the set-up instead of importing from the
        // wrong scanner.
        importPage->selectedDeviceSerialNo.reset();
        for (const QVariant& entry : std::as_const(scanners)) {
            const QVariant serial = entry.toMap().value(QString::fromLatin1(DEVICESERIALNO));
            if (serial.typeId() == QMetaType::QString) {
                importPage->selectedDeviceSerialNo = serial.toString();
                break;
            }
        }
        qvProfileInProcessController()->updateLayout(qint64(QVProfileImportViewStatus::Import));
        setWizardWinodw(WindowIndex::ProfileInProcessView);
        xpcProfileImport();
        return;
    }
    // The choices are filled in from scannerList, so the list must be stored first and the page
    // shown last.
    importPage->setupPopButton();
    setWizardWinodw(WindowIndex::ProfileImportFromOtherScannerView);
}

// Imports from the scanner chosen on the import page, or picked by profileListAnswer, into the
// connected one. A missing choice, a send error and any answer all lead to endWithScanWindow, so
// the progress page is not left standing.
void QVWizardWindowController::xpcProfileImport() {
    const std::optional<QString> source = qvProfileImportFromOtherScannerController()->selectedDeviceSerialNo;
    if (!source) {
        // Nothing to import from: the set-up ends as without the import.
        QVLOG_ERROR("no scanner was chosen to import profiles from");
        endWithScanWindow();
        return;
    }
    client_->XPCProfileImport(
        *source, connectedDeviceInfo.DeviceSerialNo,
        [this, alive = std::weak_ptr<int>(alive_)](const QVariantMap& reply) {
            onMain([this, alive, reply] {
                if (!alive.lock()) return;
                const auto code = qv::plist::variantAsInteger(reply.value(QString::fromLatin1(ERROR_CODE)));
                if (!code)
                    QVLOG_ERROR("the profile import's answer has no ERROR_CODE");
                else if (*code == 2)
                    QVLOG_ERROR("the daemon could not save the imported profiles");
                // Code 1 with the home application running means its scan window has to take over
                // the new profiles. That is asked for before endWithScanWindow asks for the window
                // itself.
                if (code && *code == 1 && isApplicationRunning(QString::fromLatin1(QVHOME_BUNDLE_ID)))
                    noteScanWindowSyncCP();
                endWithScanWindow();
            });
        },
        [this, alive = std::weak_ptr<int>(alive_)](const QVXPCError& error) {
            QVLOG_ERROR("the profile import was not asked for: %d", error.code);
            onMain([this, alive] {
                if (alive.lock()) endWithScanWindow();
            });
        });
}

void QVWizardWindowController::noteScanWindowSyncCP() {
    client_->XPCScanWindowSyncProfile(
        [](const QVariantMap& reply) {
            if (reply.isEmpty()) QVLOG_ERROR("reply is nil");
        },
        [](const QVXPCError& error) {
            QVLOG_ERROR("the scan window's profiles were not synchronised: %d", error.code);
        });
}

// Opens the home application's scan window: through the daemon if the application is running, by
// starting it with the option to show the window if not. A -plist start opens none.
void QVWizardWindowController::openScanWindow() {
    if (gWizardArguments == QLatin1String("-plist")) return;
    if (isApplicationRunning(QString::fromLatin1(QVHOME_BUNDLE_ID))) {
        openScanWindowFromXPC();
        return;
    }
    if (!launchApplicationProcess(
            QString::fromLatin1(QVHOME_BUNDLE_ID),
            {QStringLiteral("-showOptions"), QStringLiteral("2"), QStringLiteral("notOnlineUpdate")}))
        QVLOG_ERROR("launch qvDazuMain failed.");
}

// False covers both a program that is not registered and one that is not running;
// launchApplicationProcess tells the two apart.
bool QVWizardWindowController::isApplicationRunning(const QString& bundleId) const {
    const auto program = qv::launch::Registry::shared().program(bundleId);
    return program && qv::launch::runningPid(*program) > 0;
}

// Starts a registered program, or treats one already running as a success. dictLaunch records the
// process by its executable in both cases. gLaunchAppArgument changes only on a new start and
// holds plain text for a single argument but a list for none or several, so readers must expect
// both forms.
bool QVWizardWindowController::launchApplicationProcess(const QString& bundleId,
                                                        const QStringList& arguments) {
    const auto program = qv::launch::Registry::shared().program(bundleId);
    if (!program) {
        QVLOG_ERROR("App does not exist! [%s]", qPrintable(bundleId));
        return false;
    }
    if (const pid_t running = qv::launch::runningPid(*program); running > 0) {
        dictLaunch.insert(program->executable, qint64(running));
        // A running program is brought forward: the home application's second start hands its
        // running instance a reopen, which shows the home window.
        if (bundleId != QLatin1String(QVHOME_BUNDLE_ID)) return true;
        // A failure here is only logged and the call still succeeds, because the home application
        // is running in any case.
        QString error;
        if (qv::launch::launch(*program, arguments, &error) <= 0) QVLOG_ERROR("%s", qPrintable(error));
        return true;
    }
    QString error;
    const pid_t pid = qv::launch::launch(*program, arguments, &error);
    if (pid <= 0) {
        QVLOG_ERROR("%s", qPrintable(error));
        return false;
    }
    dictLaunch.insert(program->executable, qint64(pid));
    // The firmware update tool's order file leaves the arguments of the last other launch, which
    // tell the Wi-Fi tool's runs apart.
    if (bundleId != QLatin1String(FIRMUP_BUNDLE_ID))
        gLaunchAppArgument = arguments.size() == 1 ? QVariant(arguments.first()) : QVariant(arguments);
    // The firmware update tool and the Wi-Fi set-up tool hand the connection back when they end.
    if (bundleId == QLatin1String(FIRMUP_BUNDLE_ID) || bundleId == QLatin1String(WIFITOOL_BUNDLE_ID))
        watchHelperEnd(bundleId, pid);
    return true;
}

// Work called on the main thread runs at once, before this returns, and is not tested against the
// token. Callers whose answer may come late therefore test alive in their own closure as well.
void QVWizardWindowController::onMain(std::function<void()> work) {
    if (qv::isMainThread()) {
        work();
        return;
    }
    qv::mainQueueAsync([alive = std::weak_ptr<int>(alive_), work = std::move(work)] {
        if (alive.lock()) work();
    });
}

namespace {

// Text and booleans are turned away before the conversion, so "3" or true counts as no number.
// Callers then keep the value they had or report the field as missing.
std::optional<qint64> integerOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QString::fromLatin1(key));
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::Bool) return std::nullopt;
    return qv::plist::variantAsInteger(v);
}

// Only real text is accepted. An empty string is still a value and overwrites the old one, whereas
// a missing key leaves it alone.
std::optional<QString> textOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QString::fromLatin1(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

} // namespace

// Gives the wait up to the next multiple of ten on the waiting page's counter: 0 gives 10, 7 gives
// 3, 59 gives 1. The result lies between 1 and 10 for counts from 0 up, so a retry is never
// planned without a delay.
int QVWizardWindowController::usbRetryDelaySeconds(int timerCount) {
    return 10 - (timerCount % 10);
}

// Shows one of the connection errors with a single OK button and then cancels the connection at
// the daemon. The error number shown comes from lastXPCConnectInfo, so it must be stored before
// the call. Older sheets are ended first, so that only this message stands on the window.
void QVWizardWindowController::showUsbErrorMessage(const char* info, const char* text, bool help,
                                                   helpIconButtonTopic topic,
                                                   std::function<void(qint64)> answer) {
    checkAndResumeWindowStatus();
    MessageMode mode = MessageMode::make(IDS_BTN_OK, "", "", "", help, topic);
    mode.strTxt = qv::strings::localizedString(info);
    mode.strInfo = qv::strings::localizedString(text);
    mode.errCode = lastXPCConnectInfo.errCode;
    showComfirmMessage(this, window(), mode, std::move(answer));
    // After a connection error the daemon lets the connection go at once.
    client_->XPCDeviceBrackenCancel(lastXPCConnectInfo.connectType, {}, [](const QVXPCError& error) {
        QVLOG_ERROR("the cancel was not sent: %d", error.code);
    });
}

// Handles the answer to a USB request. The connection takes two passes: code 0 with state 0 ends
// the first and starts the second, code 0 with state 1 ends the set-up of the connection. The
// record is filled in before the code is looked at, because the branches read it.
void QVWizardWindowController::usbConnectAction(const QVariantMap& reply) {
    // An answer that comes after the user has left the waiting page, or while the wizard is
    // ending, changes nothing.
    if (wizardWillTerminate || getWindowIndex() != WindowIndex::ConnectWattingView) return;
    const auto rawCode = integerOf(reply, ERROR_CODE);
    if (!rawCode) {
        QVLOG_ERROR("errorCode is nil");
        return;
    }
    // A number outside 0 to 18 takes the way of code 0, while errCode keeps the number received:
    // 25 runs case 0 with errCode 25. A new code needs this range widened as well as a case below.
    const qint64 code = *rawCode >= 0 && *rawCode <= 18 ? *rawCode : 0;
    QVConnectWaittingController* waiting = qvConnectWaittingController();
    // Codes 1, 8 and 18 may be tried again, and the retry test below reads the running counter and
    // its text, so these must not be stopped yet.
    if (code != 1 && code != 8 && code != 18) waiting->stopTextChangeAction();
    lastXPCConnectInfo.errCode = *rawCode;
    const auto current = integerOf(reply, CURRENTDEVICE);
    if (!current || !fromRaw<DeviceType>(*current)) {
        QVLOG_ERROR("currentDevice is nil");
        communicateErrorSet();
        return;
    }
    // A field is overwritten only when the answer holds it in the right type. What the first pass
    // reported thus stays if the second pass leaves it out.
    QVDevice& d = connectedDeviceInfo;
    d.DeviceType = *current;
    if (const auto v = integerOf(reply, STATE)) lastXPCConnectInfo.connectState = *v;
    if (const auto v = textOf(reply, DEVICESERIALNO)) {
        currentConnectDeviceSN = *v;
        // The state must have been read just above for this test. Only a finished connection puts
        // the serial number into the record; currentConnectDeviceSN is updated in any case and
        // serves the Wi-Fi request.
        if (code == 0 && lastXPCConnectInfo.connectState == 1) d.DeviceSerialNo = *v;
    }
    if (const auto v = textOf(reply, FIRMVERSION)) d.FirmVersion = *v;
    if (const auto v = integerOf(reply, QUVINDRACONNECTIONMETHOD); v && *v >= -1 && *v <= 2)
        d.QuvindraConnectionMethod = *v;
    if (const auto v = integerOf(reply, WIFIDISABLEMODE); v && (*v == 0 || *v == 1)) d.WifiDisableMode = *v;
    if (const auto v = textOf(reply, IPADDRESS)) d.IpAddress = *v;
    if (const auto v = integerOf(reply, ISDEVICESETUPSKIP)) isDeviceSetupSkip = *v == 1;
    if (const auto v = integerOf(reply, ISAREAFHK)) d.isAreaFHK = *v == 1;
    if (const auto v = integerOf(reply, STARTUPMODE)) d.startupMode = *v;
    if (const auto v = integerOf(reply, AEDEVICE)) d.AEDevice = *v;
    if (const auto v = textOf(reply, DEVICENAME)) d.DeviceName = *v;
    if (const auto v = integerOf(reply, SHOWMESSAGE)) d.ShowMessage = *v;
    if (const auto v = integerOf(reply, ISSYNC)) d.IsSync = *v;
    if (const auto v = integerOf(reply, TAMARACKCOUNT)) d.TamarackCount = *v;
    if (const auto v = integerOf(reply, ISSHOWMODEVIEW)) d.IsShowModeView = *v;
    if (const auto v = textOf(reply, MODELCOLOR)) d.ModelColor = *v;
    if (const auto v = integerOf(reply, CREATEDEFAULTEPROFILE)) d.CreateDefaultProfile = *v;

    // A scanner whose firmware sets itself up is added, not set up.
    if (isDeviceSetupSkip && gWizardArguments == QLatin1String("-DeviceType")) {
        // Types 17 and 19 need at least the firmware named for them, type 51 any. Changing the
        // argument to -add has effects further on: the silent shortcut in case 0 no longer
        // applies, setupType gives 1 and the import may be offered.
        const bool add = (d.DeviceType == 17 &&
                          d.FirmVersion.compare(QLatin1String(NEW_FIRM_WIFITOOL_SUPPORT_VERSION)) >= 0) ||
                         (d.DeviceType == 19 &&
                          d.FirmVersion.compare(QLatin1String(CONDOR_FIRM_WIFITOOL_SUPPORT_VERSION)) >= 0) ||
                         d.DeviceType == 51;
        if (add) gWizardArguments = QStringLiteral("-add");
    }

    const bool harrier = willConnectDevice == DeviceType::Device_HARRIER;
    const helpIconButtonTopic occupiedTopic =
        harrier ? helpIconButtonTopic::tb_connect_cannot : helpIconButtonTopic::open_lcd_window;
    const auto answer = [this](qint64 response) { errorUsbCallback(response); };
    switch (code) {
    case 0:
        if (lastXPCConnectInfo.connectState == 0) {
            // The first pass is done. If the mode page is wanted, the user chooses there and the
            // second pass waits; otherwise it starts at once.
            if (d.IsShowModeView == 1) {
                checkAndResumeWindowStatus();
                lastXPCConnectInfo.didConnect = false;
                autoConnectLastView.didAutoConnect = false;
                bREDUsbMode = true;
                // The general update above stores the serial number only in state 1, so it is
                // taken here for the mode page, which comes up in state 0.
                if (const auto v = textOf(reply, DEVICESERIALNO)) d.DeviceSerialNo = *v;
                setWizardWinodw(WindowIndex::REDModeSettingView);
                lastXPCConnectInfo.connectState = 1;
            } else {
                // Set before twiceConnect, because connectBrackenFromXPC sends this state and the
                // daemon's next answer is then read as the second pass.
                lastXPCConnectInfo.connectState = 1;
                twiceConnect();
            }
            return;
        }
        if (const auto v = integerOf(reply, PROFILECOLOR))
            if (const auto color = fromRaw<UserColor>(*v))
                qvConnectCompleteController()->setProfileColor(*color);
        qvConnectSuccessedController()->brackenConnectedStatus = ConnectFinishedStatus::ConnectFinished_USB;
        // A silent start for a given model skips the success page and goes straight to the closing
        // steps, without bringing the window forward.
        if (silentMode == 1 && gWizardArguments == QLatin1String("-DeviceType")) {
            gotoVideoTutorialView();
        } else {
            checkAndResumeWindowStatus();
            setWizardWinodw(WindowIndex::ConnectSuccessedView);
        }
        waiting->stopTextChangeAction();
        autoConnectLastView.didAutoConnect = false;
        return;
    case 1:
    case 8:
    case 18: {
        QVLOG_ERROR("USB connection error %lld", code);
        // A retry begins with the first pass again.
        lastXPCConnectInfo.connectState = 0;
        // Retries go on while the counter is at most 59 and its text is still shown. At a count of
        // 23 the next request goes out after 7000 ms, when the count reaches 30.
        if (waiting->timerCount <= 59 && waiting->txtCount && !waiting->txtCount->isHidden() &&
            !waiting->txtCount->text().isEmpty()) {
            performConnectAfter(lastXPCConnectInfo.connectType,
                                usbRetryDelaySeconds(waiting->timerCount) * 1000);
            QVLOG_NOTICE("USB Connect retry %lld times.", retryUsbConnectCount);
            return;
        }
        retryUsbConnectCount = 0;
        checkAndResumeWindowStatus();
        waiting->stopTextChangeAction();
        // The time for retries is over. A retry that came from the final error page goes back to
        // it, and the flag is cleared so that it counts once; otherwise the USB checks are shown.
        if (qvUSBConfirmFinalErrorViewController()->isFinalViewRetried) {
            setWizardWinodw(WindowIndex::UsbConfirmFinalErrorView);
            qvUSBConfirmFinalErrorViewController()->isFinalViewRetried = false;
        } else {
            // The checks start again from the first step (set before the page shows it).
            if (!(autoConnectLastView.didAutoConnect && autoConnectLastView.lastViewIndex == 13)) {
                // Left alone when the plug-in interrupted the USB checks themselves (page 13), so
                // the user comes back to the same tab and step.
                qvUSBConfirmViewController()->selectedTab = 0;
                qvUSBConfirmViewController()->stepNumber = QVUSBConfirmViewController::Step::Step1;
            }
            setWizardWinodw(WindowIndex::UsbConfirmView);
        }
        autoConnectLastView.didAutoConnect = false;
        return;
    }
    case 2:
        lastXPCConnectInfo.didConnect = true;
        showUsbErrorMessage(IDS_MSG_QUVINDRA_WIFI_CONFIG_TITLE,
                            harrier ? IDS_BLUE_OCCUPY_TAMARACK_CONTENT
                                    : "IDS_MSG_QUVINDRA_IS_RUNNING_OR_OTHER",
                            harrier, occupiedTopic, answer);
        return;
    // Another scanner than the chosen one is on the cable. Both names are needed for the text, so
    // an unknown one ends here with a log entry. The message is not shown through
    // showUsbErrorMessage, because its OK leads to the model list instead of errorUsbCallback.
    case 3: {
        const auto connected = fromRaw<DeviceType>(d.DeviceType);
        const QString connectedName = connected ? getDeviceName(*connected) : QString();
        const QString expectedName =
            willConnectDevice == DeviceType::Device_None ? QString() : getDeviceName(willConnectDevice);
        if (connectedName.isEmpty()) {
            QVLOG_ERROR("currentDeviceTypeName is nil");
            return;
        }
        if (expectedName.isEmpty()) {
            QVLOG_ERROR("selectedDeviceTypeName is nil");
            return;
        }
        checkAndResumeWindowStatus();
        MessageMode mode = MessageMode::make(IDS_BTN_OK);
        mode.strTxt =
            qv::strings::localizedString("IDS_MSG_USB_DIFFERENT_SCANNER_CONNECT_TXT").arg(connectedName);
        mode.strInfo =
            qv::strings::localizedString("IDS_MSG_USB_DIFFERENT_SCANNER_CONNECT").arg(expectedName);
        showComfirmMessage(this, window(), mode, [this](qint64 response) {
            if (response != kFirstButton) return;
            setWizardWinodw(WindowIndex::DeviceSelectView);
            autoConnectLastView.didAutoConnect = false;
            qvUSBConfirmFinalErrorViewController()->isFinalViewRetried = false;
        });
        client_->XPCDeviceBrackenCancel(lastXPCConnectInfo.connectType, {}, [](const QVXPCError& error) {
            QVLOG_ERROR("the cancel was not sent: %d", error.code);
        });
        return;
    }
    case 4:
        showUsbErrorMessage(IDS_MSG_QUVINDRA_WIFI_CONFIG_TITLE, "IDS_MSG_MUTILTIP_DEVICES", false,
                            helpIconButtonTopic::noErrorTopic, answer);
        return;
    // Code 5 is shown as an internet error, 17 as a network error. The type is set before
    // updateFirmUpErrorView, which redraws the page with it.
    case 5:
    case 17:
        lastXPCConnectInfo.didConnect = false;
        setWizardWinodw(WindowIndex::FirmUpErrorView);
        qvFirmUpdateErrorController()->viewErrorType =
            code == 5 ? FirmErrorType::FirmUpdate_InternetError : FirmErrorType::FirmUpdate_NetworkError;
        qvFirmUpdateErrorController()->updateFirmUpErrorView();
        autoConnectLastView.didAutoConnect = false;
        return;
    case 7:
        // In silent mode nobody is asked: the second pass starts as after a code 0. Otherwise the
        // page asks for the software update.
        if (silentMode == 1) {
            lastXPCConnectInfo.connectState = 1;
            twiceConnect();
        } else {
            lastXPCConnectInfo.didConnect = false;
            setWizardWinodw(WindowIndex::FirmUpErrorView);
            qvFirmUpdateErrorController()->viewErrorType = FirmErrorType::SoftUpdate;
            qvFirmUpdateErrorController()->updateFirmUpErrorView();
        }
        autoConnectLastView.didAutoConnect = false;
        return;
    case 6:
    case 12:
    case 13:
    case 16:
        // Codes 6 and 13 give 0, codes 12 and 16 give 1. The next request carries the flag, but a
        // change to another page than the waiting page sets a 1 back to 0, except for type 51.
        d.IsSkipFirmUpdate = code == 6 || code == 13 ? 0 : 1;
        lastXPCConnectInfo.didConnect = false;
        if (window_) qv::appkit::SheetRegistry::shared().endSheets(window_);
        doFirmwareUpdate();
        autoConnectLastView.didAutoConnect = false;
        return;
    case 14:
        lastXPCConnectInfo.didConnect = false;
        if (window_) qv::appkit::SheetRegistry::shared().endSheets(window_);
        isCheckNetworkMessage();
        autoConnectLastView.didAutoConnect = false;
        return;
    case 9:
        lastXPCConnectInfo.didConnect = true;
        showUsbErrorMessage(IDS_MSG_QUVINDRA_WIFI_CONFIG_TITLE,
                            harrier ? IDS_BLUE_OCCUPY_TAMARACK_CONTENT
                                    : "IDS_TOUCH_PANEL_SETTING_SCREEN_INFO",
                            true, occupiedTopic, answer);
        return;
    case 10:
        lastXPCConnectInfo.didConnect = false;
        // A Harrier goes straight to its initialising page; the other models get a message whose
        // OK leads through errorUsbCallback.
        if (harrier) {
            setWizardWinodw(WindowIndex::QVInitializeSetView);
            return;
        }
        showUsbErrorMessage("IDS_QUVINDRA_INITIAL_SETTINGS_REQUIRED",
                            "IDS_QUVINDRA_INITIAL_SETTING_REQUIRED_INFO", false,
                            helpIconButtonTopic::noErrorTopic, answer);
        return;
    case 11:
        lastXPCConnectInfo.didConnect = false;
        showUsbErrorMessage(IDS_MSG_QUVINDRA_WIFI_CONFIG_TITLE, "IDS_COULD_NOT_CONNECT_TO_QUVINDRA_INFO",
                            false, helpIconButtonTopic::noErrorTopic, answer);
        return;
    case 15:
        lastXPCConnectInfo.didConnect = true;
        showUsbErrorMessage(IDS_MSG_QUVINDRA_WIFI_CONFIG_TITLE, "IDS_PROFILE_OVER_LIMIT", false,
                            helpIconButtonTopic::noErrorTopic, answer);
        return;
    default:
        return;
    }
}

// Decides where OK on a connection error leads. Without an automatic connection it is the final
// error page or the start of the connection steps. After one, the user is taken back to the page
// that the plug-in interrupted, as recorded in autoConnectLastView.
void QVWizardWindowController::errorUsbCallback(qint64 response) {
    if (response != kFirstButton) return;
    AutoConnectLastView& last = autoConnectLastView;
    if (!last.didAutoConnect) {
        if (qvUSBConfirmFinalErrorViewController()->isFinalViewRetried) {
            setWizardWinodw(WindowIndex::UsbConfirmFinalErrorView);
            qvUSBConfirmFinalErrorViewController()->isFinalViewRetried = false;
        } else {
            qvOpenQuvindraViewController()->connectionMode = 0;
            setWizardWinodw(WindowIndex::OpenQuvindraView);
        }
        return;
    }
    const auto v = WindowIndex(last.lastViewIndex);
    const DeviceType d = last.lastDeviceType;
    const bool current = d == DeviceType::Device_FALCON || d == DeviceType::Device_CONDOR ||
                         d == DeviceType::Device_KESTREL || d == DeviceType::Device_PLOVER ||
                         d == DeviceType::Device_HARRIER || d == DeviceType::Device_MERLIN;
    // These two pages suit every model, so they are tested before the model. The model list may
    // have been left with no model chosen, which would otherwise fall into the branch for older
    // scanners.
    if (v == WindowIndex::DeviceSelectView || v == WindowIndex::UsbConfirmView) {
        setWizardWinodw(v);
    } else if (current) {
        if (willConnectDevice == DeviceType::Device_HARRIER) {
            // For a Harrier the two Bluetooth waiting pages cannot simply be shown again; the
            // search starts anew.
            if (v == WindowIndex::QuvindraConnectStartView || v == WindowIndex::QuvindraWaittingConnectView)
                jumpToBlueSearchView();
            else
                setWizardWinodw(v);
        } else if (v == WindowIndex::BlueUSBConnectCableView || v == WindowIndex::USBAcCableView ||
                   v == WindowIndex::BTSwitchRecommendView || v == WindowIndex::QuvindraConnectStartView ||
                   v == WindowIndex::QuvindraWaittingConnectView) {
            // The cable and Bluetooth pages are not returned to for the other models, which start
            // again from the model list.
            setWizardWinodw(WindowIndex::DeviceSelectView);
        } else {
            setWizardWinodw(v);
        }
    } else {
        if (window_) window_->hide();
        // The plug-in had replaced the chosen model, so the older one is put back before the
        // hand-over.
        willConnectDevice = d;
        oldDeviceLaunchAction(false);
        return;
    }
    // The record is used up, so the next error takes the ordinary way unless another plug-in fills
    // it again.
    last.didAutoConnect = false;
}

// A scanner has been plugged in while the wizard is open. If the page shown may be interrupted,
// the present page and model are recorded and the wizard goes over to the new scanner. A notice
// without a known type or a panel status is dropped.
void QVWizardWindowController::onDeviceUsbConnectAction(const QVariantMap& message) {
    const auto rawType = integerOf(message, DEVICETYPE);
    const auto type = rawType ? fromRaw<DeviceType>(*rawType) : std::nullopt;
    if (!type) {
        QVLOG_ERROR("currentDevice is nil");
        return;
    }
    const auto lcd = integerOf(message, LCDSTATUS);
    if (!lcd) {
        QVLOG_ERROR("LCDStatus is nil");
        return;
    }
    QVLOG_NOTICE("auto skip, detected deviceType: %s", qPrintable(getDeviceName(*type)));
    // The older scanners' bundle window is not part of this suite: only the wizard's pages give way.
    if (!window_ || (!window_->isVisible() && !window_->isMinimized())) return;
    const WindowIndex shown = getWindowIndex();
    // Only these pages give way to a plug-in. Others, such as the waiting page and the completion
    // page, are left alone, so a running connection is not replaced. A new early page has to be
    // added here.
    static const QList<WindowIndex> early = {
        WindowIndex::DeviceSelectView,
        WindowIndex::IpAddressSetView,
        WindowIndex::UsbConnectPCView,
        WindowIndex::OpenQuvindraView,
        WindowIndex::WifiConnectView,
        WindowIndex::UsbConfirmView,
        WindowIndex::InitialSettingInstructionsView,
        WindowIndex::APConnectionInstructionsView,
        WindowIndex::DeviceDazuScreenDisplayView,
        WindowIndex::CheckPanelStatusView,
        WindowIndex::APSettingInstructionsView,
        WindowIndex::WIFISettingIndicatorView,
        WindowIndex::QuvindraConnectStartView,
        WindowIndex::QuvindraWaittingConnectView,
        WindowIndex::BlueUSBConnectCableView,
        WindowIndex::USBAcCableView,
        WindowIndex::BTSwitchRecommendView,
        WindowIndex::InitializeQuvindraView,
        WindowIndex::QuvindraNotFoundView,
        WindowIndex::QVInitializeSetView,
        WindowIndex::SelectionMethodView,
    };
    // The scanner list gives way only while its status comes before PcWifiUnuseable, so this test
    // depends on the order of BrackenConnectViewStatus.
    const bool listWithoutError =
        shown == WindowIndex::BrackenSelectView &&
        qvBrackenSelectViewController()->viewStatus < BrackenConnectViewStatus::PcWifiUnuseable;
    if (!early.contains(shown) && !listWithoutError) return;
    QVLOG_NOTICE("auto skip, new window, WindowIndex : %s", qPrintable(pageClassName(shown)));
    checkAndResumeWindowStatus();
    // Recorded before the next call, which overwrites willConnectDevice and the page;
    // errorUsbCallback needs the old values to find the way back.
    autoConnectLastView = {true, willConnectDevice, qint64(shown), 1};
    onDifferentDevicesUsbConnect(*type, *lcd);
}

// Takes over the new model and chooses its way: the older types and an unknown one leave through
// oldDeviceLaunchAction, a Falcon or Condor goes by the panel status in the notice, and everything
// else connects by USB.
void QVWizardWindowController::onDifferentDevicesUsbConnect(DeviceType type, qint64 lcdStatus) {
    willConnectDevice = type;
    switch (type) {
    case DeviceType::Device_None:
    case DeviceType::Device_RAVEN:
    case DeviceType::Device_ROBIN:
    case DeviceType::Device_Heroni:
    case DeviceType::Device_Finch:
    case DeviceType::Device_Finchi:
    case DeviceType::Device_Osprey:
        if (window_) window_->hide();
        oldDeviceLaunchAction(true);
        return;
    default:
        break;
    }
    // The window comes to the front before the page changes, as the plug-in may find it minimised
    // or behind other windows.
    showWindow();
    if (type == DeviceType::Device_FALCON || type == DeviceType::Device_CONDOR) {
        if (lcdStatus == qint64(QVLCDStatus::QVConnectMethod)) {
            setWizardWinodw(WindowIndex::SettingPanelCompleteView);
            return;
        }
        if (lcdStatus == qint64(QVLCDStatus::QVLAN_StartMode)) {
            setWizardWinodw(WindowIndex::SettingTouchPanelView);
            return;
        }
    }
    connectByUsb();
}

} // namespace qv::wizard
