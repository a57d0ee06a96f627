// The RED step of the newer scanners: the user chooses the privacy mode, which the scan daemon writes
// to the scanner, and confirms on the scanner's screen that this computer may connect. The pages are
// the mode page (38) and the authentication page (37).

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVWizardPages.h"
#include "QVWizardWindowController.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/Messages.h"
#include "qv/wizard/WizardConstants.h"
#include "qv/wizard/controls/ButtonStyling.h"
#include "qv/wizard/controls/TextFields.h"

#include <QBoxLayout>
#include <QButtonGroup>

namespace qv::wizard {

namespace {

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

// Reads a whole number from a daemon message. Text, booleans and doubles are refused before the
// conversion, so "0" or false cannot pass for error code 0, which means success here.
std::optional<qint64> integerOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QString::fromLatin1(key));
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::Double)
        return std::nullopt;
    return qv::plist::variantAsInteger(v);
}

// These are page statuses for updateViewStatus(), not codes sent by the daemon: 2 and 3 choose the
// authentication failure texts and 4 the failed mode setting.
constexpr qint64 kAuthenErrorWifi = 2;
constexpr qint64 kAuthenErrorIp = 3;
constexpr qint64 kModeSetError = 4;

} // namespace

// ---------------------------------------------------------------- the window controller's part

QVREDModeSettingController* QVWizardWindowController::qvREDModeSettingController() const {
    // The cast is unchecked, so the page registered under this index must be of this class; the
    // same holds for the next accessor.
    return static_cast<QVREDModeSettingController*>(page(WindowIndex::REDModeSettingView));
}

QVREDDeviceAuthenController* QVWizardWindowController::qvREDDeviceAuthenController() const {
    return static_cast<QVREDDeviceAuthenController*>(page(WindowIndex::REDDeviceAuthenView));
}

// The page gets its texts before it is brought up, so the user does not see those of an earlier
// status.
void QVWizardWindowController::showREDStatus(qint64 status) {
    qvREDDeviceAuthenController()->updateViewStatus(int(status));
    REDViewStatus = status;
    setWizardWinodw(WindowIndex::REDDeviceAuthenView);
}

// Sends the chosen mode to the daemon behind the waiting page and, on success, starts the
// connection again over the same kind of link. A non-zero code or a failed send leads to the
// authentication page with status 4.
void QVWizardWindowController::noteRedModeSetClick() {
    bModeViewSerNum = true;
    QVConnectWaittingController* waiting = qvConnectWaittingController();
    // The kind of link is stored on the waiting page before its initView(), and the answer reads
    // it back from there.
    waiting->wattingConnectType = bREDUsbMode ? WattingMode::WattingMode_USB : WattingMode::WattingMode_Wifi;
    waiting->initView();
    setWizardWinodw(WindowIndex::ConnectWattingView);
    // The answer may come after this controller is gone. The weak pointer is tested on the main
    // thread, before a member is touched.
    const std::weak_ptr<int> alive = alive_;
    client_->XPCRedModeSetClick(
        qvREDModeSettingController()->selectMode == 1, willConnectDevice, connectedDeviceInfo.DeviceSerialNo,
        [this, alive](const QVariantMap& reply) {
            onMain([this, alive, reply] {
                if (!alive.lock()) return;
                const auto code = integerOf(reply, ERROR_CODE);
                if (!code) {
                    QVLOG_ERROR("the RED mode answer has no error code");
                    return;
                }
                if (*code != 0) {
                    showREDStatus(kModeSetError);
                    return;
                }
                // The flag is used up here. The choice below therefore asks the waiting page,
                // which still holds the link type set when the request went out.
                bREDUsbMode = false;
                if (qvConnectWaittingController()->wattingConnectType != WattingMode::WattingMode_USB)
                    performConnectAfter(ConnectMode::WifiConnectMode, 0);
                else
                    performConnectAfter(ConnectMode::UsbConnectMode, 500);
            });
        },
        [this, alive](const QVXPCError& error) {
            QVLOG_ERROR("the RED mode was not sent: %d", error.code);
            onMain([this, alive] {
                if (alive.lock()) showREDStatus(kModeSetError);
            });
        });
}

// Handles the answer given on the scanner's screen: 0 goes on to connect, 3 shows a message that
// leads back to choosing a scanner, and other codes open the authentication page with an error.
void QVWizardWindowController::tamarackScreenClick(const QVariantMap& message) {
    const auto code = integerOf(message, ERROR_CODE);
    if (!code) {
        QVLOG_ERROR("the scanner's screen answer has no error code");
        return;
    }
    // A typed address means the user connects by IP, which decides both the way to reconnect and
    // the error shown.
    const bool typed = !getIpAddress2String().isEmpty();
    if (*code == 0) {
        QVConnectWaittingController* waiting = qvConnectWaittingController();
        waiting->wattingConnectType = WattingMode::WattingMode_Wifi;
        waiting->initView();
        setWizardWinodw(WindowIndex::ConnectWattingView);
        if (willConnectDevice == DeviceType::Device_HARRIER && bBlueWifi &&
            !qvBrackenSelectViewController()->selectedBracken) {
            QVLOG_ERROR("the Bluetooth connection is not available");
            return;
        }
        performConnectAfter(typed ? ConnectMode::IpAddressConnectMode : ConnectMode::WifiConnectMode, 0);
        return;
    }
    // This 3 is the daemon's code and has nothing to do with kAuthenErrorIp, which has the same
    // value but is a page status.
    if (*code == 3) {
        const bool harrier = willConnectDevice == DeviceType::Device_HARRIER;
        MessageMode mode =
            MessageMode::make(IDS_BTN_OK, "", "", "", harrier, helpIconButtonTopic::tb_connect_cannot);
        mode.strTxt = text(IDS_MSG_QUVINDRA_WIFI_CONFIG_TITLE);
        mode.strInfo =
            text(harrier ? IDS_BLUE_OCCUPY_TAMARACK_CONTENT : "IDS_MSG_QUVINDRA_IS_RUNNING_OR_OTHER");
        // Sheets still open on the window are ended first, so that the new message does not have
        // to share the window with an older one.
        if (isWindowLoaded()) qv::appkit::SheetRegistry::shared().endSheets(window());
        showComfirmMessage(this, window(), mode, [this](qint64 response) { redOccpyuCallback(response); });
        return;
    }
    // For example, code 5 gives status 3 when an address was typed and status 2 when it was not.
    showREDStatus(typed ? kAuthenErrorIp : kAuthenErrorWifi);
}

// Brings the user back to where the scanner was chosen: the address page, the Bluetooth search for
// a Harrier, or else the list. Other buttons than the first do nothing.
void QVWizardWindowController::redOccpyuCallback(qint64 response) {
    if (response != kFirstButton) return;
    if (!getIpAddress2String().isEmpty()) {
        setWizardWinodw(WindowIndex::IpAddressSetView);
        return;
    }
    if (willConnectDevice == DeviceType::Device_HARRIER && bBlueWifi) {
        jumpToBlueSearchView();
        return;
    }
    QVBrackenSelectViewController* list = qvBrackenSelectViewController();
    // The old results are dropped and the status set to searching before the reload, so the list
    // page opens empty. The new search starts last, when the page is already up.
    list->setBrackenDevicesArr({});
    list->viewStatus = BrackenConnectViewStatus::BrackenDevicesSearching;
    list->reloadView();
    setWizardWinodw(WindowIndex::BrackenSelectView);
    searchBrackenAction();
}

void QVWizardWindowController::noteREDCancelClick() {
    client_->XPCREDNoteCancelClick(
        {}, [](const QVXPCError& error) { QVLOG_ERROR("the RED cancel was not sent: %d", error.code); });
}

// ---------------------------------------------------------------- page 38: the RED mode

QVREDModeSettingController::QVREDModeSettingController(QObject* parent)
    : QVWizardPage(WindowIndex::REDModeSettingView, parent) {}

QWidget* QVREDModeSettingController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    txtSubTitle = addText("txtSubTitle");
    btnRadioNormal = new QRadioButton(view);
    btnRadioNormal->setObjectName(QStringLiteral("btnRadioNormal"));
    content()->addWidget(btnRadioNormal);
    txtRadioNormal = addText("txtRadioNormal");
    btnRadioPrivacy = new QRadioButton(view);
    btnRadioPrivacy->setObjectName(QStringLiteral("btnRadioPrivacy"));
    content()->addWidget(btnRadioPrivacy);
    txtRadioPrivacy = addText("txtRadioPrivacy");
    toggleText = addText("toggleText");
    toggleLink = addLink("toggleLink");
    // The group is explicit because initView() has to switch its exclusiveness off and on.
    auto* group = new QButtonGroup(view);
    group->addButton(btnRadioNormal);
    group->addButton(btnRadioPrivacy);
    // Uses clicked, which setChecked() does not send; clearing the buttons in initView() therefore
    // does not enable Next.
    connect(btnRadioNormal, &QAbstractButton::clicked, this, [this] { btnRadioAction(); });
    connect(btnRadioPrivacy, &QAbstractButton::clicked, this, [this] { btnRadioAction(); });
    connect(btnNext, &QAbstractButton::clicked, this, [this] { btnNextAction(); });
    // The window is looked up at the time of the click, and without one the link does nothing.
    toggleLink->action = [this](auto*) {
        if (QVWizardWindowController* w = wnd())
            qv::profiles::QVHelp::openURLInBrowser(qint64(w->willConnectDevice),
                                                   QStringLiteral("ope_profile_change_user"), 0, true,
                                                   QStringLiteral("ope_profile_display"), QString());
    };
    return view;
}

void QVREDModeSettingController::initView() {
    view();
    btnBack->hide();
    btnCancel->hide();
    txtTitle->setText(text(IDS_RED_DISPLAY_MODE_SELECT));
    txtSubTitle->setText(text("IDS_RED_TOUCH_PANEL_PROFILE_SELECT"));
    toggleText->setText(text("IDS_RED_TOGGLE_DISPALY_PROFILE_TITLE"));
    toggleLink->setStringValue(text("IDS_RED_TOGGLE_DISPALY_PROFILE_LINK"));
    btnRadioPrivacy->setText(text(IDS_RED_RADIO_BTN_PROVICY_TITLE));
    btnRadioNormal->setText(text(IDS_RED_RADIO_BTN_NORMAL_TITLE));
    txtRadioPrivacy->setText(text(IDS_RED_RADIO_BTN_PROVICY_CONTENT_AFTER));
    txtRadioNormal->setText(text(IDS_RED_RADIO_BTN_NORMAL_CONTENT));
    btnNext->setText(text(IDS_BTN_NEXT));
    // Neither mode is chosen until the user chooses one.
    btnRadioNormal->group()->setExclusive(false);
    // A button group that is exclusive does not let its checked button be unchecked, hence the
    // switch to non-exclusive around these two calls. Without it, the choice of an earlier visit
    // would stay.
    btnRadioNormal->setChecked(false);
    btnRadioPrivacy->setChecked(false);
    btnRadioNormal->group()->setExclusive(true);
    qvBlueButtons = {btnNext};
    qvLinkUrls = {toggleLink};
    // btnRadioAction() enables Next again. selectMode is not reset here and may hold an older
    // choice, but it is set anew before Next can be pressed.
    btnNext->setEnabled(false);
    QVBaseViewController::initView();
}

// The tab order runs from Next through the two modes to the link. The focus goes to the chosen
// mode, or to the normal one while nothing is chosen.
void QVREDModeSettingController::viewDidAppear() {
    QWidget::setTabOrder(btnNext, btnRadioNormal);
    QWidget::setTabOrder(btnRadioNormal, btnRadioPrivacy);
    QWidget::setTabOrder(btnRadioPrivacy, toggleLink);
    makeDefaultButton(btnNext, true);
    (btnRadioPrivacy->isChecked() ? btnRadioPrivacy : btnRadioNormal)->setFocus(Qt::OtherFocusReason);
}

// Stores the choice as 0 for normal and 1 for privacy. noteRedModeSetClick() sends only whether it
// is 1.
void QVREDModeSettingController::btnRadioAction() {
    if (btnRadioNormal->isChecked()) {
        btnRadioNormal->setFocus(Qt::OtherFocusReason);
        selectMode = 0;
    } else if (btnRadioPrivacy->isChecked()) {
        btnRadioPrivacy->setFocus(Qt::OtherFocusReason);
        selectMode = 1;
    }
    btnNext->setEnabled(true);
}

// Privacy mode is sent at once, but normal mode needs a Yes first. After a No the page stays as it
// is, with the choice still marked.
void QVREDModeSettingController::btnNextAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    if (!btnRadioNormal->isChecked()) {
        w->noteRedModeSetClick();
        return;
    }
    MessageMode mode = MessageMode::make(IDS_BTN_YES, IDS_BTN_NO);
    mode.strTxt = text(IDS_RED_NORMAL_SELECT_MSG);
    showComfirmMessage(nullptr, w->window(), mode, [w](qint64 response) {
        if (response == kFirstButton) w->noteRedModeSetClick();
    });
}

// ---------------------------------------------------------------- page 37: the scanner's screen

QVREDDeviceAuthenController::QVREDDeviceAuthenController(QObject* parent)
    : QVWizardPage(WindowIndex::REDDeviceAuthenView, parent) {}

QWidget* QVREDDeviceAuthenController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    txtContent = addText("txtContent");
    return view;
}

// Sets the texts for a status. view() is called first because the labels may not exist yet when
// the controller reports a status before the page was ever shown.
void QVREDDeviceAuthenController::updateViewStatus(int status) {
    view();
    viewStatus = status;
    QVWizardWindowController* w = wnd();
    const bool plover = w && w->willConnectDevice == DeviceType::Device_PLOVER;
    switch (status) {
    case 0:
    case 1:
    case 5:
    case 6:
        // These four are the requests to confirm on the scanner: 0 and 1 for a Harrier, 5 and 6
        // for a Plover, the second of each pair with a typed address. The text comes from
        // redContentText, which must be filled before.
        if (w) txtContent->setText(w->redContentText);
        break;
    case 2:
    case 3:
        // Only the title tells the two failures apart: 3 is the one by IP address. The content
        // depends on the scanner model instead.
        txtTitle->setText(text(status == 3 ? IDS_RED_FAILED_TITLE_IP : "IDS_RED_SET_ERROR_TITLE"));
        txtContent->setText(
            text(plover ? IDS_RED_AUTHEN_ERROR_CONTENT_PLOVER : IDS_RED_AUTHEN_ERROR_CONTENT));
        break;
    case 4:
        txtTitle->setText(text("IDS_RED_SET_ERROR_TITLE"));
        txtContent->setText(text("IDS_RED_SET_ERROR_CONTENT"));
        break;
    // An unknown status is stored, but the texts stay as they were.
    default:
        break;
    }
}

} // namespace qv::wizard
