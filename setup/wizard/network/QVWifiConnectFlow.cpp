// The scan daemon's answer to a Wi-Fi or IP-address connection on the waiting page: what it learned
// of the scanner goes into the wizard's record, and its Wi-Fi error code decides the next step: the
// connected page, the second request, a firmware step, the RED authentication page, or a message
// after which the daemon lets the connection go.

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVWizardPages.h"
#include "QVWizardWindowController.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/Messages.h"
#include "qv/wizard/SettingsFiles.h"
#include "qv/wizard/WizardConstants.h"
#include "qv/wizard/controls/TextFields.h"

namespace qv::wizard {

namespace {

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

// A missing key, or a value held as text, boolean or double, counts as no number. The caller then
// keeps the old value instead of storing a converted one.
std::optional<qint64> integerOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QString::fromLatin1(key));
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::Double)
        return std::nullopt;
    return qv::plist::variantAsInteger(v);
}

// Nothing is returned when the key is missing or not text, but an empty string is returned as a
// value and so overwrites what the record held.
std::optional<QString> textOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QString::fromLatin1(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// The Wi-Fi error codes the flow treats apart; every other code is an other error.
enum WifiCode : qint64 {
    kNoError = 0,
    kWifiOff = 3,
    kReserveProfile = 11,
    kDeviceNotFound = 19,
    kFirmDrc = 20,
    kFirmInternetError = 21,
    kFirmUpdate = 22,
    kSoftUpdate = 23,
    kPanelSettingOpen = 25,
    kFirmSkip = 26,
    kFirmInternet4Arabic = 27,
    kFirmInternetError4Arabic = 28,
    kProfileOver = 29,
    kFirmDownload = 30,
    kFirmIntroduce = 31,
    kRedRule = 32,
    // Also stands for codes outside 0 to 33, which wifiConnectReply() folds into it.
    kOther = 33,
};

} // namespace

// Works in three stages: drop answers that are out of place, copy what the answer tells into the
// record, then act on the code. Only kNoError gets past the switch; there connectState 0 means
// that a further step is due, and another value that the connection is complete.
void QVWizardWindowController::wifiConnectReply(const QVariantMap& reply) {
    lastXPCConnectInfo.didConnect = false;
    // An answer that comes after the user has left the waiting page, or while the wizard is
    // ending, must not change the page or the record.
    if (wizardWillTerminate || getWindowIndex() != WindowIndex::ConnectWattingView) return;
    const auto rawCode = integerOf(reply, ERROR_CODE);
    if (!rawCode) {
        QVLOG_ERROR("errorCode is nil");
        return;
    }
    lastXPCConnectInfo.errCode = *rawCode;
    // Keeps the code within the known range: 40 or -1 becomes 33. The raw value stays in errCode
    // and is the one logged. Codes within the range but without a case, such as 5, end up in the
    // default branch too.
    const qint64 code = *rawCode >= 0 && *rawCode <= 33 ? *rawCode : kOther;
    QVDevice& d = connectedDeviceInfo;
    // Has to be read before the serial number, whose test below uses it. If the answer has no
    // state, the earlier one still holds.
    if (const auto v = integerOf(reply, STATE)) lastXPCConnectInfo.connectState = *v;
    if (const auto v = textOf(reply, DEVICESERIALNO)) {
        currentConnectDeviceSN = *v;
        // The record takes the serial number only from a successful final answer.
        // errorWifiCallback() relies on this, as it takes an empty number to mean that no scanner
        // has been set up yet.
        if (code == kNoError && lastXPCConnectInfo.connectState == 1) d.DeviceSerialNo = *v;
    }
    // Each field is overwritten only if the answer has it in the right type. This happens before
    // the code is judged, so a failed connection can update the record as well.
    if (const auto v = textOf(reply, FIRMVERSION)) d.FirmVersion = *v;
    if (const auto v = integerOf(reply, STARTUPMODE)) d.startupMode = *v;
    if (const auto v = integerOf(reply, DEVICETYPE)) d.DeviceType = *v;
    if (const auto v = textOf(reply, MACADDRESS)) d.MacAddress = *v;
    const QVariant networkInfo = reply.value(QString::fromLatin1(NETWORKINFO));
    // Only modes from -1 to 2 are accepted; with a 5, for instance, the record keeps its earlier
    // method.
    if (networkInfo.typeId() == QMetaType::QVariantMap)
        if (const auto mode = integerOf(networkInfo.toMap(), WIFIMODE); mode && *mode >= -1 && *mode <= 2)
            d.QuvindraConnectionMethod = *mode;
    if (const auto v = integerOf(reply, AEDEVICE)) d.AEDevice = *v;
    if (const auto v = textOf(reply, DEVICENAME)) d.DeviceName = *v;
    if (const auto v = integerOf(reply, SHOWMESSAGE)) d.ShowMessage = *v;
    if (const auto v = integerOf(reply, ISSYNC)) d.IsSync = *v;
    if (const auto v = integerOf(reply, TAMARACKCOUNT)) d.TamarackCount = *v;
    if (const auto v = integerOf(reply, ISSHOWMODEVIEW)) d.IsShowModeView = *v;
    if (const auto v = textOf(reply, MODELCOLOR)) d.ModelColor = *v;
    if (const auto v = integerOf(reply, CREATEDEFAULTEPROFILE)) d.CreateDefaultProfile = *v;

    const bool harrier = willConnectDevice == DeviceType::Device_HARRIER;
    const helpIconButtonTopic occupiedTopic =
        harrier ? helpIconButtonTopic::tb_connect_cannot : helpIconButtonTopic::open_lcd_window;
    // A message on the wizard window, answered by errorWifiCallback; the daemon is told to let the
    // connection go right after it shows.
    const auto message = [this](MessageMode mode, const char* info, bool cancel) {
        lastXPCConnectInfo.didConnect = true;
        mode.strTxt = text(IDS_MSG_QUVINDRA_WIFI_CONFIG_TITLE);
        // No text key means the caller has already filled strInfo, as the Wi-Fi case does after
        // changing its text.
        if (info) mode.strInfo = text(info);
        checkAndResumeWindowStatus();
        showComfirmMessage(this, window(), mode, [this](qint64 response) { errorWifiCallback(response); });
        // Not wanted by every caller: the Wi-Fi off and device not found case passes false and
        // sends no cancel.
        if (cancel)
            client_->XPCDeviceBrackenCancel(lastXPCConnectInfo.connectType, {}, [](const QVXPCError& error) {
                QVLOG_ERROR("the cancel was not sent: %d", error.code);
            });
    };
    const auto firmwareErrorPage = [this](FirmErrorType type) {
        lastXPCConnectInfo.didConnect = false;
        setWizardWinodw(WindowIndex::FirmUpErrorView);
        qvFirmUpdateErrorController()->viewErrorType = type;
        qvFirmUpdateErrorController()->updateFirmUpErrorView();
    };
    const auto firmwareUpdate = [this, &d](qint64 skip) {
        // Written to the record before doFirmwareUpdate() is called: 0 for a normal update, 1 for
        // one that may be skipped.
        d.IsSkipFirmUpdate = skip;
        lastXPCConnectInfo.didConnect = false;
        checkAndResumeWindowStatus();
        doFirmwareUpdate();
    };
    switch (code) {
    case kNoError:
        break;
    case kWifiOff:
    case kDeviceNotFound:
        lastXPCConnectInfo.didConnect = true;
        // With a typed address the failure is shown on the list page as an address error;
        // otherwise it comes as a message over the waiting page.
        if (!getIpAddress2String().isEmpty()) {
            setWizardWinodw(WindowIndex::BrackenSelectView);
            qvBrackenSelectViewController()->viewStatus = BrackenConnectViewStatus::IpAddressSetError;
            qvBrackenSelectViewController()->reloadView();
        } else {
            MessageMode mode = MessageMode::make(IDS_BTN_OK);
            // The text is used here without its line breaks, which is why it is set directly and
            // no key is passed on.
            mode.strInfo = text("IDS_TITLE_NETWORK_ERROR_INFO").remove(QLatin1Char('\n'));
            message(mode, nullptr, false);
        }
        return;
    case kReserveProfile:
        message(MessageMode::make(IDS_BTN_OK, "", "", "", harrier, occupiedTopic),
                harrier ? IDS_BLUE_OCCUPY_TAMARACK_CONTENT : "IDS_MSG_QUVINDRA_IS_RUNNING_OR_OTHER", true);
        return;
    case kPanelSettingOpen:
        message(MessageMode::make(IDS_BTN_OK, "", "", "", true, occupiedTopic),
                harrier ? IDS_BLUE_OCCUPY_TAMARACK_CONTENT : "IDS_TOUCH_PANEL_SETTING_SCREEN_INFO", true);
        return;
    case kProfileOver:
        message(MessageMode::make(IDS_BTN_OK), "IDS_PROFILE_OVER_LIMIT", true);
        return;
    case kFirmDrc:
        firmwareErrorPage(FirmErrorType::FirmUpdate_DRC);
        return;
    case kFirmInternetError:
        firmwareErrorPage(FirmErrorType::FirmUpdate_InternetError);
        return;
    case kFirmIntroduce:
        firmwareErrorPage(FirmErrorType::FirmUpdate_NetworkError);
        autoConnectLastView.didAutoConnect = false;
        return;
    case kSoftUpdate:
        // In silent mode this code does not stop the connection: the state moves to 1 and the
        // second request goes out, as after a successful first answer. Otherwise the user gets the
        // error page.
        if (silentMode == 1) {
            lastXPCConnectInfo.connectState = 1;
            twiceConnect();
        } else {
            firmwareErrorPage(FirmErrorType::SoftUpdate);
        }
        return;
    case kFirmUpdate:
        firmwareUpdate(0);
        return;
    case kFirmSkip:
        firmwareUpdate(1);
        return;
    // Same as kFirmUpdate, and kFirmDownload the same as kFirmSkip, except that these two also
    // switch off the automatic connection.
    case kFirmInternet4Arabic:
        firmwareUpdate(0);
        autoConnectLastView.didAutoConnect = false;
        return;
    case kFirmDownload:
        firmwareUpdate(1);
        autoConnectLastView.didAutoConnect = false;
        return;
    case kFirmInternetError4Arabic:
        lastXPCConnectInfo.didConnect = false;
        checkAndResumeWindowStatus();
        isCheckNetworkMessage();
        autoConnectLastView.didAutoConnect = false;
        return;
    case kRedRule: {
        lastXPCConnectInfo.didConnect = false;
        autoConnectLastView.didAutoConnect = false;
        const bool plover = willConnectDevice == DeviceType::Device_PLOVER;
        // Only the Harrier and the Plover have the confirmation on their screen. For another model
        // the connection is let go and no page is opened.
        if (!harrier && !plover) {
            client_->XPCDeviceBrackenCancel(lastXPCConnectInfo.connectType, {}, [](const QVXPCError& error) {
                QVLOG_ERROR("the cancel was not sent: %d", error.code);
            });
            return;
        }
        // The scanner's name: the one chosen on the list page, else the record's, else the model's.
        const std::optional<QVDevice>& chosen = qvBrackenSelectViewController()->selectedBracken;
        QString name = chosen ? chosen->DeviceName : d.DeviceName;
        if (name.isEmpty()) name = plover ? QStringLiteral("Plover") : QStringLiteral("Harrier");
        if (harrier) redScannerName = name;
        const bool typed = !getIpAddress2String().isEmpty();
        // Harrier gives 0, or 1 with a typed address; Plover gives 5, or 6 with one.
        // updateViewStatus() shows redContentText for all four.
        const qint64 status = harrier ? (typed ? 1 : 0) : (typed ? 6 : 5);
        const char* key = harrier ? "IDS_RED_RLUE_CONTENT_HARRIER_INFO" : "IDS_RED_RLUE_CONTENT_PLOVER_INFO";
        const std::weak_ptr<int> alive = alive_;
        // The page change is left to a later turn of the main queue, so the controller may be gone
        // by then and is checked first. The name and status are captured as copies, and key points
        // to a string literal, which stays valid.
        qv::mainQueueAsync([this, alive, name, status, key] {
            if (!alive.lock()) return;
            // Passing both names in one call replaces the two places in a single pass, so a name
            // that itself contains something like %2 is left as it is.
            redContentText = text(key).arg(name, name);
            REDViewStatus = status;
            setWizardWinodw(WindowIndex::REDDeviceAuthenView);
        });
        return;
    }
    default: {
        // Logs the raw code, since the folded one would show 33 for each code out of range.
        QVLOG_ERROR("wifi error code: %lld", static_cast<long long>(*rawCode));
        MessageMode mode = MessageMode::make(IDS_BTN_OK);
        auto* link = new LinkedTextField;
        link->awakeFromNib();
        link->setStringValue(text("IDS_HELP_LINK_WIFI_OTHER_ERROR"));
        link->action = [this](auto*) { helpUrlWifiOtherErrorAction(); };
        QFont font = link->font();
        font.setPointSize(11);
        link->setFont(font);
        mode.accessoryView = link;
        message(mode, "IDS_WIFI_OTHER_ERROR_MESSAGE_TXT", true);
        return;
    }
    }

    // The success path.
    if (lastXPCConnectInfo.connectState == 0) {
        // The scanner asks for the mode page first. The connection then pauses here, and
        // noteRedModeSetClick() takes it up again once the user has chosen.
        if (d.IsShowModeView == 1) {
            checkAndResumeWindowStatus();
            lastXPCConnectInfo.didConnect = false;
            autoConnectLastView.didAutoConnect = false;
            // The test further up stores the number only for state 1, and this is still state 0.
            // It is needed now because noteRedModeSetClick() sends it with the mode.
            if (const auto v = textOf(reply, DEVICESERIALNO)) d.DeviceSerialNo = *v;
            setWizardWinodw(WindowIndex::REDModeSettingView);
            lastXPCConnectInfo.connectState = 1;
        } else {
            // The state moves on before the second request, so an answer to it that carries no
            // state is taken as the final one.
            lastXPCConnectInfo.connectState = 1;
            twiceConnect();
        }
        return;
    }
    // A finished connection must say how the scanner is linked; without that map it is handled as
    // a communication error.
    if (networkInfo.typeId() != QMetaType::QVariantMap) {
        QVLOG_ERROR("NetWorkInfo is nil");
        communicateErrorSet();
        return;
    }
    // Mode 1 is the direct link. Other modes, and a missing one, count as a connection through an
    // access point.
    const bool direct = integerOf(networkInfo.toMap(), WIFIMODE) == 1;
    // A number that matches no colour is ignored, and the page keeps the colour it had.
    if (const auto v = integerOf(reply, PROFILECOLOR))
        if (const auto color = fromRaw<UserColor>(*v)) qvConnectCompleteController()->setProfileColor(*color);
    checkAndResumeWindowStatus();
    qvConnectWaittingController()->stopTextChangeAction();
    qvConnectSuccessedController()->brackenConnectedStatus =
        direct ? ConnectFinishedStatus::ConnectFinished_WIFI_Direct
               : ConnectFinishedStatus::ConnectFinished_WIFI_AP;
    // This device type skips the connected page unless the wizard was started with -plist. It goes
    // on to the profile import message, to the complete page with the scan window, or to the
    // account page.
    if (d.DeviceType == 51 && gWizardArguments != QLatin1String("-plist")) {
        if (readWizardLaunchedStatusPlistForSocial() == 1) {
            if (d.ShowMessage == 1) {
                scheduleImportProfileMsg();
            } else {
                setWizardWinodw(WindowIndex::ConnectCompleteView);
                openScanWindow();
            }
        } else {
            willShowAccountView();
        }
        return;
    }
    setWizardWinodw(WindowIndex::ConnectSuccessedView);
}

// Chooses the page to return to after a connection message is answered with its first button;
// other answers leave the page as it is.
void QVWizardWindowController::errorWifiCallback(qint64 response) {
    if (response != kFirstButton) return;
    // The cancel goes out before the page changes. The list is then shown with the scanners found
    // earlier, not with a new search.
    const auto backToList = [this] {
        sendCancelNotification2XPC();
        setWizardWinodw(WindowIndex::BrackenSelectView);
        QVBrackenSelectViewController* list = qvBrackenSelectViewController();
        list->viewStatus = BrackenConnectViewStatus::BrackenDevicesFound;
        list->reloadView();
        list->hideHeaderGuruGuru();
    };
    // With no scanner on record this is a first setup, so the user goes back to where the scanner
    // was chosen. A Plover, a -plist start or a recorded serial number is decided by the launch
    // argument below.
    if (connectedDeviceInfo.DeviceSerialNo.isEmpty() && gWizardArguments != QLatin1String("-plist") &&
        willConnectDevice != DeviceType::Device_PLOVER) {
        if (willConnectDevice == DeviceType::Device_HARRIER && bBlueWifi) {
            // Cleared before the search page opens, so the next attempt does not begin as a
            // Bluetooth one.
            bBlueWifi = false;
            jumpToBlueSearchView();
            return;
        }
        if (!getIpAddress2String().isEmpty()) {
            setWizardWinodw(WindowIndex::IpAddressSetView);
            return;
        }
        backToList();
        return;
    }
    // The argument can be a single value or a list, of which only the first item counts. An empty
    // list becomes an invalid value that reads as empty text, so it takes the UsbDisconnetView
    // branch.
    QVariant argument = gLaunchAppArgument;
    if (argument.typeId() == QMetaType::QStringList || argument.typeId() == QMetaType::QVariantList) {
        const QVariantList list = argument.toList();
        argument = list.isEmpty() ? QVariant() : list.front();
    }
    if (argument.toString() != QLatin1String("-hawthorn")) {
        setWizardWinodw(WindowIndex::UsbDisconnetView);
        return;
    }
    // The order matters: a known MAC address leads to the list even if an address was typed. The
    // typed address comes next, and with neither the user starts over at the USB page.
    if (!connectedDeviceInfo.MacAddress.isEmpty()) {
        backToList();
    } else if (!getIpAddress2String().isEmpty()) {
        sendCancelNotification2XPC();
        setWizardWinodw(WindowIndex::IpAddressSetView);
    } else {
        sendCancelNotification2XPC();
        setWizardWinodw(WindowIndex::UsbConnectPCView);
    }
}

} // namespace qv::wizard
