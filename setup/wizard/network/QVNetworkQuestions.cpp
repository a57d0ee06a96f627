// The wizard's questions to the scan daemon about the network state of the scanner being set up:
// the ping with the messenger profile's offer, the scanner's Wi-Fi status, whether the USB cable is
// out, the messenger profile itself and whether the scanner is on an access point. Each question
// sends once; its answer is handled on the main thread against the page shown then. Each ends by its
// answer, its send error or a time-out, whichever comes first; an answer after the time-out is
// ignored.

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVWizardPages.h"
#include "QVWizardWindowController.h"
#include "qv/appkit/AppKit.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/Messages.h"
#include "qv/wizard/SettingsFiles.h"
#include "qv/wizard/WizardConstants.h"
#include "qv/wizard/controls/ButtonStyling.h"

#include <QTimer>

namespace qv::wizard {

namespace {

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

std::optional<qint64> integerOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QString::fromLatin1(key));
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::Double)
        return std::nullopt;
    return qv::plist::variantAsInteger(v);
}

std::optional<QString> textOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QString::fromLatin1(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// The scanner's Wi-Fi status of an answer: "-" and 0 for what it lacks.
QVDevicePingInfo pingInfoOf(const QVariantMap& reply) {
    return {textOf(reply, "SSID").value_or(QStringLiteral("-")), integerOf(reply, "RSSI").value_or(0),
            integerOf(reply, "ConnectStatus").value_or(0)};
}

void storeMethod(QVDevice& d, const QVariantMap& reply) {
    if (const auto v = integerOf(reply, QUVINDRACONNECTIONMETHOD); v && *v >= -1 && *v <= 2)
        d.QuvindraConnectionMethod = *v;
}

// An application-modal alert with the suite's window title; the first button answers 0.
int runAlert(const char* messageKey, QStringList buttons) {
    qv::appkit::Alert alert;
    alert.key = QString::fromLatin1(messageKey);
    alert.title = text(IDS_WINDOW_TITLE_DAZU);
    alert.message = text(messageKey);
    alert.buttons = std::move(buttons);
    return qv::appkit::AlertPresenter::current().runModal(alert);
}

} // namespace

bool QVWizardWindowController::isNeedPing(const QVDevice& device, bool handOverFlag,
                                          qint64 handOverWizardMode) {
    // Firmware versions compare as plain text.
    if (device.DeviceType == 17 &&
        device.FirmVersion.compare(QLatin1String(NEW_FIRM_WIFITOOL_SUPPORT_VERSION)) >= 0)
        return handOverFlag;
    if (device.DeviceType == 19 &&
        device.FirmVersion.compare(QLatin1String(CONDOR_FIRM_WIFITOOL_SUPPORT_VERSION)) >= 0)
        return handOverFlag;
    if (device.DeviceType == 51) return handOverFlag;
    if (device.DeviceType == 50 && handOverWizardMode == 0) return handOverFlag;
    return true;
}

bool QVWizardWindowController::hasLaunchedWifiTool() const {
    const auto program = qv::launch::Registry::shared().program(QString::fromLatin1(WIFITOOL_BUNDLE_ID));
    return program && dictLaunch.contains(program->executable);
}

void QVWizardWindowController::bringWizardForward() {
    if (!isWindowLoaded()) return;
    window()->show();
    window()->raise();
    window()->activateWindow();
}

bool QVWizardWindowController::askEnableWeChat() {
    if (isWindowLoaded()) window()->hide();
    return runAlert("IDS_TITLE_DLG_ENABLE_WECHAT_PROFILE", {text(IDS_BTN_DO_ENABLE), text(IDS_BTN_CANCEL)}) ==
           0;
}

void QVWizardWindowController::pingNetworkAndGetWeChatOfDeviceXPC() {
    if (preScanMode == ScanMode::CloudMode) {
        preScanMode = ScanMode::LocalMode;
        updateCloudModePlist(modePlistPath, ScanMode::LocalMode);
    }
    const std::optional<QString> address =
        hasLaunchedWifiTool() ? std::nullopt : std::optional<QString>(connectedDeviceInfo.IpAddress);
    const auto [flag, type, mode] = readWifiToolKeyFromPlist();
    (void)type;
    const bool needPing = isNeedPing(connectedDeviceInfo, flag, mode);
    const std::weak_ptr<int> alive = alive_;
    // Without an answer the scanner counts as not reachable on its network: its Wi-Fi status page.
    const auto settle = startAnswerBound(this, pingAnswerTimeoutMs, [this, needPing, mode = mode] {
        QVLOG_ERROR("pingNetworkAndGetWeChatOfDeviceXPC(): the scan daemon did not answer in time");
        pingAnswer(QVariantMap{{QString::fromLatin1(ERROR_CODE), qint64(1)}}, needPing, mode);
    });
    client_->XPCDevicePingNetworkAndGetWeChat(
        address, isDeviceSetupSkip, needPing,
        [this, alive, needPing, mode = mode, settle](const QVariantMap& reply) {
            onMain([this, alive, reply, needPing, mode, settle] {
                if (alive.lock() && settle()) pingAnswer(reply, needPing, mode);
            });
        },
        [settle](const QVXPCError& error) {
            QVLOG_ERROR("pingNetworkAndGetWeChatOfDeviceXPC(): %d %s", error.code,
                        qPrintable(error.localizedFailureReason));
            settle();
        });
}

void QVWizardWindowController::pingAnswer(const QVariantMap& reply, bool needPing, qint64 wizardMode) {
    const auto code = integerOf(reply, ERROR_CODE);
    const auto weChat = [this](std::function<void()> declined) {
        if (askEnableWeChat())
            enableWeChatProfileToDeviceXPC();
        else
            declined();
    };
    if (!needPing) {
        if (code == 0 && integerOf(reply, "IsNeedSetWeChat") == 1) {
            weChat([this] {
                bringWizardForward();
                gotoVideoTutorialView();
            });
            return;
        }
        bringWizardForward();
        if (connectedDeviceInfo.DeviceType == 50 && wizardMode == 1) {
            if (readWizardLaunchedStatusPlistForSocial() == 1) {
                setWizardWinodw(WindowIndex::ConnectCompleteView);
                openScanWindow();
            } else {
                willShowAccountView();
            }
            return;
        }
        gotoVideoTutorialView();
        return;
    }
    checkAndResumeWindowStatus();
    if (!code || *code < 0 || *code > 5) return;
    storeMethod(connectedDeviceInfo, reply);
    if (*code == 0) {
        if (const auto serial = textOf(reply, DEVICESERIALNO);
            serial && gWizardArguments == QLatin1String("-plist"))
            currentConnectDeviceSN = *serial;
        if (const auto type = integerOf(reply, DEVICETYPE)) connectedDeviceInfo.DeviceType = *type;
        const auto disconnectPage = [this] {
            setWizardWinodw(WindowIndex::UsbDisconnetView);
            bringWizardForward();
        };
        if (integerOf(reply, "IsNeedSetWeChat") == 1)
            weChat(disconnectPage);
        else
            disconnectPage();
        return;
    }
    checkAndResumeWindowStatus();
    connectedDeviceInfo.PingInfo = pingInfoOf(reply);
    static_cast<QVWifiSettingErrorViewController*>(page(WindowIndex::WifiSettingErrorView))->reloadStatus();
    if (*code == 1) {
        setWizardWinodw(WindowIndex::WifiSettingErrorView);
        return;
    }
    const bool harrier = willConnectDevice == DeviceType::Device_HARRIER;
    const char* info = "IDS_MSG_USB_CONNECT_ERROR_INFO";
    bool help = false;
    if (*code == 3) {
        info = harrier ? IDS_BLUE_OCCUPY_TAMARACK_CONTENT : "IDS_TOUCH_PANEL_SETTING_SCREEN_INFO";
        help = true;
    } else if (*code == 4) {
        info = "IDS_MSG_MUTILTIP_DEVICES";
    } else if (*code == 5) {
        info = harrier ? IDS_BLUE_OCCUPY_TAMARACK_CONTENT : "IDS_MSG_QUVINDRA_IS_RUNNING_OR_OTHER";
    }
    MessageMode message =
        MessageMode::make(IDS_BTN_OK, "", "", "", help, helpIconButtonTopic::open_lcd_window);
    message.strTxt = text(IDS_MSG_QUVINDRA_WIFI_CONFIG_TITLE);
    message.strInfo = text(info);
    showComfirmMessage(this, window(), message, [this](qint64 response) {
        if (response != kFirstButton) return;
        setWizardWinodw(WindowIndex::WifiSettingErrorView);
        bringWizardForward();
    });
}

void QVWizardWindowController::getSsidAndWifiSignalOfDeviceXPC() {
    const std::weak_ptr<int> alive = alive_;
    const auto updateBack = [this] {
        auto* errorPage =
            static_cast<QVWifiSettingErrorViewController*>(page(WindowIndex::WifiSettingErrorView));
        if (errorPage->btnUpdate) errorPage->btnUpdate->setEnabled(true);
    };
    // Without an answer the status shown stays, and Update can ask again.
    const auto settle = startAnswerBound(this, networkQuestionTimeoutMs, [updateBack] {
        QVLOG_ERROR("getSsidAndWifiSignalOfDeviceXPC(): the scan daemon did not answer in time");
        updateBack();
    });
    client_->XPCDeviceGetSsidAndWifiSignal(
        [this, alive, settle, updateBack](const QVariantMap& reply) {
            onMain([this, alive, reply, settle, updateBack] {
                if (!alive.lock() || !settle()) return;
                updateBack();
                connectedDeviceInfo.PingInfo = pingInfoOf(reply);
                storeMethod(connectedDeviceInfo, reply);
                static_cast<QVWifiSettingErrorViewController*>(page(WindowIndex::WifiSettingErrorView))
                    ->reloadStatus();
            });
        },
        [this, alive, settle, updateBack](const QVXPCError& error) {
            QVLOG_ERROR("getSsidAndWifiSignalOfDeviceXPC(): %d", error.code);
            onMain([alive, settle, updateBack] {
                if (alive.lock() && settle()) updateBack();
            });
        });
}

void QVWizardWindowController::isDeviceUsbCableRemoveXPC() {
    const std::weak_ptr<int> alive = alive_;
    // Without an answer nothing changes: Next asks again.
    const auto settle = startAnswerBound(this, networkQuestionTimeoutMs, [] {
        QVLOG_ERROR("isDeviceUsbCableRemoveXPC(): the scan daemon did not answer in time");
    });
    client_->XPCDeviceIsUsbCableRemove(
        [this, alive, settle](const QVariantMap& reply) {
            onMain([this, alive, reply, settle] {
                if (alive.lock() && settle()) usbCableAnswer(reply);
            });
        },
        [settle](const QVXPCError& error) {
            QVLOG_ERROR("isDeviceUsbCableRemoveXPC(): %d", error.code);
            settle();
        });
}

void QVWizardWindowController::usbCableAnswer(const QVariantMap& reply) {
    const auto removed = integerOf(reply, "IsRemove");
    if (!removed) return;
    if (getWindowIndex() == WindowIndex::UsbDisconnetView) {
        if (*removed == 1) {
            checkAndResumeWindowStatus();
            qvConnectWaittingController()->wattingConnectType = WattingMode::WattingMode_Wifi;
            qvConnectWaittingController()->initView();
            setWizardWinodw(WindowIndex::ConnectWattingView);
            performConnectAfter(ConnectMode::WifiConnectMode, 500);
        } else {
            qvUSBDisconnectViewController()->doMessageBoxUsbCableNotRemove();
        }
        return;
    }
    if (*removed == 1) {
        runAlert("IDS_TITLE_DLG_DEVICE_POWER_NOT_ON", {text(IDS_BTN_OK)});
        bringWizardForward();
        gotoVideoTutorialView();
        return;
    }
    const auto [flag, type, mode] = readWifiToolKeyFromPlist();
    (void)type;
    if (isNeedPing(connectedDeviceInfo, flag, mode)) {
        bringWizardForward();
        qvConnectWaittingController()->wattingConnectType = WattingMode::WattingMode_Ping;
        qvConnectWaittingController()->initView();
        setWizardWinodw(WindowIndex::ConnectWattingView);
    }
    pingNetworkAndGetWeChatOfDeviceXPC();
}

void QVWizardWindowController::enableWeChatProfileToDeviceXPC() {
    const std::weak_ptr<int> alive = alive_;
    const auto answered = [this](qint64 code) {
        if (code != 0) runAlert("IDS_TITLE_DLG_ENABLE_WECHAT_PROFILE_ERROR", {text(IDS_BTN_OK)});
        bringWizardForward();
        if (std::get<0>(readWifiToolKeyFromPlist()))
            setWizardWinodw(WindowIndex::UsbDisconnetView);
        else
            gotoVideoTutorialView();
    };
    // The window is hidden while the profile is written: without an answer it comes back with the
    // failure's message.
    const auto settle = startAnswerBound(this, networkQuestionTimeoutMs, [answered] {
        QVLOG_ERROR("enableWeChatProfileToDeviceXPC(): the scan daemon did not answer in time");
        answered(-1);
    });
    client_->XPCDeviceEnableWeChatProfile(
        [this, alive, settle, answered](const QVariantMap& reply) {
            onMain([alive, reply, settle, answered] {
                if (!alive.lock()) return;
                const auto code = integerOf(reply, ERROR_CODE);
                if (!code || !settle()) return;
                answered(*code);
            });
        },
        [this, alive, settle, answered](const QVXPCError& error) {
            QVLOG_ERROR("enableWeChatProfileToDeviceXPC(): %d", error.code);
            onMain([alive, settle, answered] {
                if (alive.lock() && settle()) answered(-1);
            });
        });
}

void QVWizardWindowController::XPCDeviceIsNetworkAvailable() {
    const std::weak_ptr<int> alive = alive_;
    const auto buttonsBack = [this] {
        QVConnectSuccessedController* page = qvConnectSuccessedController();
        if (page->btnWifiConnect) page->btnWifiConnect->setEnabled(true);
        if (page->btnEndSetup) {
            page->btnEndSetup->setEnabled(true);
            if (isWindowLoaded()) page->btnEndSetup->setFocus(Qt::OtherFocusReason);
        }
    };
    // Without an answer the buttons come back with the message that the scanner is not on the
    // access point.
    const auto settle = startAnswerBound(this, networkQuestionTimeoutMs, [this] {
        QVLOG_ERROR("XPCDeviceIsNetworkAvailable(): the scan daemon did not answer in time");
        networkAvailableAnswer(QVariantMap{{QString::fromLatin1(ERROR_CODE), qint64(-1)}});
    });
    client_->XPCDeviceIsNetworkAvailable(
        [this, alive, settle](const QVariantMap& reply) {
            onMain([this, alive, reply, settle] {
                if (alive.lock() && settle()) networkAvailableAnswer(reply);
            });
        },
        [this, alive, buttonsBack, settle](const QVXPCError& error) {
            QVLOG_ERROR("XPCDeviceIsNetworkAvailable(): %d", error.code);
            onMain([alive, buttonsBack, settle] {
                if (alive.lock() && settle()) buttonsBack();
            });
        });
}

void QVWizardWindowController::networkAvailableAnswer(const QVariantMap& reply) {
    QVConnectSuccessedController* page = qvConnectSuccessedController();
    if (page->btnWifiConnect) page->btnWifiConnect->setEnabled(true);
    if (page->btnEndSetup) {
        page->btnEndSetup->setEnabled(true);
        if (isWindowLoaded()) page->btnEndSetup->setFocus(Qt::OtherFocusReason);
    }
    const auto code = integerOf(reply, ERROR_CODE);
    if (!code) return;
    if (*code != 0) {
        MessageMode mode = MessageMode::make(IDS_BTN_OK);
        mode.strTxt = text("IDS_MSG_QUVINDRA_AP_NOT_CONNECT");
        showComfirmMessage(this, window(), mode, {});
        return;
    }
    qvConnectWaittingController()->wattingConnectType = WattingMode::WattingMode_Ping;
    qvConnectWaittingController()->initView();
    setWizardWinodw(WindowIndex::ConnectWattingView);
    pingNetworkAndGetWeChatOfDeviceXPC();
}

} // namespace qv::wizard

namespace qv::wizard {

QVUSBDisconnectViewController* QVWizardWindowController::qvUSBDisconnectViewController() const {
    return static_cast<QVUSBDisconnectViewController*>(page(WindowIndex::UsbDisconnetView));
}

// ---------------------------------------------------------------- page 8: unplug the cable

QVUSBDisconnectViewController::QVUSBDisconnectViewController(QObject* parent)
    : QVWizardPage(WindowIndex::UsbDisconnetView, parent) {}

QString QVUSBDisconnectViewController::pictureOf(DeviceType type) {
    return type == DeviceType::Device_PLOVER ? QStringLiteral("img_connect_acpoint_Plover")
                                             : QStringLiteral("img_connect_acpoint");
}

QWidget* QVUSBDisconnectViewController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    txtSubtitle = addText("txtSubtitle");
    imgViewUsbDisconnect = addPicture("imgViewUsbDisconnect");
    connect(btnNext, &QAbstractButton::clicked, this, [this] { btnNextAction(); });
    return view;
}

void QVUSBDisconnectViewController::initView() {
    view();
    btnBack->hide();
    txtTitle->setText(text("IDS_TITLE_USB_CABLE_DISCONNECT"));
    txtSubtitle->setText(text("IDS_TITLE_USB_CABLE_DISCONNECT_INFO"));
    btnCancel->setText(text(IDS_BTN_CANCEL));
    btnNext->setText(text(IDS_BTN_NEXT));
    if (QVWizardWindowController* w = wnd())
        showPicture(imgViewUsbDisconnect, pictureOf(w->willConnectDevice));
    qvGaryButtons = {btnCancel};
    qvBlueButtons = {btnNext};
    QVBaseViewController::initView();
}

void QVUSBDisconnectViewController::viewWillAppear() {
    if (QVWizardWindowController* w = wnd())
        showPicture(imgViewUsbDisconnect, pictureOf(w->willConnectDevice));
    btnCancel->setFocus(Qt::OtherFocusReason);
    QWidget::setTabOrder(btnCancel, btnNext);
    makeDefaultButton(btnNext, true);
}

void QVUSBDisconnectViewController::btnNextAction() {
    if (QVWizardWindowController* w = wnd()) w->isDeviceUsbCableRemoveXPC();
}

void QVUSBDisconnectViewController::cancelButtonAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    MessageMode mode = MessageMode::make(IDS_BTN_DO_STOP, IDS_BTN_CANCEL);
    mode.strTxt = text("IDS_TITLE_DLG_CANCEL_WIFI_SETTING");
    mode.strInfo = text("IDS_TITLE_DLG_CANCEL_WIFI_SETTING_INFO");
    showComfirmMessage(nullptr, w->window(), mode,
                       [w](qint64 response) { w->wifiSettingCancelMsgCallBack(response); });
}

void QVUSBDisconnectViewController::doMessageBoxUsbCableNotRemove() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    MessageMode mode = MessageMode::make(IDS_BTN_OK);
    mode.strTxt = text("IDS_TITLE_DEVICE_USB_CABLE_REMOVE");
    showComfirmMessage(nullptr, w->window(), mode, {});
}

} // namespace qv::wizard
