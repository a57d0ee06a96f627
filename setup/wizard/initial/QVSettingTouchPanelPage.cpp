// Page 17: the settings the user makes on the scanner's touch panel before the USB connection (the
// language, the start-up mode and the computer connection), played as four step pictures. Next asks
// the scan daemon for the panel's status: while the initial settings are still needed the page says
// so and stays, otherwise the USB connection starts.

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVWizardPages.h"
#include "QVWizardWindowController.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/Messages.h"
#include "qv/wizard/WizardConstants.h"

#include <QDialog>

namespace qv::wizard {

namespace {

// Plays four pictured steps and leaves the page on Next only after the scan daemon has answered.
// Next locks the buttons, arms a time-out and sends the status request; the reply, the send error
// and the time-out share one settle function, so a single one of them decides. A reply goes to
// panelStatusAnswer(), which unlocks the buttons and then either shows a message and stays, or
// opens the waiting page and starts the USB connection. Back asks the daemon for no status and
// returns straight to the page before.
QString text(const char* key) {
    return qv::strings::localizedString(key);
}

} // namespace

// The cast is unchecked, so the page kept under this index has to be of this class.
QVSettingTouchPanelController* QVWizardWindowController::qvSettingTouchPanelController() const {
    return static_cast<QVSettingTouchPanelController*>(page(WindowIndex::SettingTouchPanelView));
}

// The steps play in the order given, numbered 0 to 3; only the last one carries a second text key,
// the hint to press Next.
QVSettingTouchPanelController::QVSettingTouchPanelController(QObject* parent)
    : QVPanelStepsPage(WindowIndex::SettingTouchPanelView,
                       {{"IDS_TXT_SELECT_LANGUAGE_AND_PROCEED", 0, ""},
                        {"IDS_TXT_SELECT_STARTUPMODE_AND_PROCEED", 1, ""},
                        {"IDS_TXT_SELECT_COMPUTER_AND_PROCEED", 2, ""},
                        {"IDS_TXT_USB_CONNECTION_WILL_START", 3, "IDS_TXT_PRESS_THE_NEXT_BUTTON"}},
                       parent) {}

void QVSettingTouchPanelController::initView() {
    initStepsView("IDS_TXT_ADVANCES_TOUCH_PANEL");
}

// Cancel is locked together with Next and Back, so none of the three can leave the page while an
// answer is awaited. A null button is skipped.
void QVSettingTouchPanelController::setPageButtonsEnabled(bool enabled) {
    for (QVColorButton* b : {btnNext.data(), btnBack.data(), btnCancel.data()})
        if (b) b->setEnabled(enabled);
}

void QVSettingTouchPanelController::viewDidAppear() {
    // The animation, the keyboard loop and the default button as on every steps page.
    QVPanelStepsPage::viewDidAppear();
    QVWizardWindowController* w = wnd();
    if (!w) return;
    // A failure is only logged: the page works the same whether or not the daemon learns of its
    // state.
    w->client().XPCWizardWindowState(WindowState::State_SettingTouchPanel, DeviceType::Device_FALCON,
                                     w->setupType(), {}, [](const QVXPCError& error) {
                                         QVLOG_ERROR("viewDidAppear(): the window state was not sent: %d",
                                                     error.code);
                                     });
}

void QVSettingTouchPanelController::nextButtonAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    // Locked before the request goes out, so a second press cannot start a second request. Each of
    // the three outcomes below unlocks the buttons again.
    setPageButtonsEnabled(false);
    // One answer per press: the reply, the send error or the time-out, whichever comes first.
    const QPointer<QVSettingTouchPanelController> self(this);
    // Both callbacks ask settle() before they act, and false means this press is already answered.
    // A reply that comes after the time-out, for example, is dropped and cannot change the page.
    const auto settle = startAnswerBound(this, panelStatusTimeoutMs, [this] {
        QVLOG_ERROR("nextButtonAction(_:): the scan daemon did not tell the panel status in time");
        setPageButtonsEnabled(true);
    });
    w->client().XPCDeviceLCDStatus(
        w->willConnectDevice,
        [self, settle](const QVariantMap& reply) {
            // The answer is handled on the main queue because it touches widgets. The page is
            // tested there and not earlier, as it may be destroyed while the block waits in the
            // queue.
            qv::mainQueueAsync([self, settle, reply] {
                if (!self || !settle()) return;
                self->panelStatusAnswer(reply);
            });
        },
        [self, settle](const QVXPCError& error) {
            // Logged before settle() is asked, so an error that arrives after the time-out still
            // reaches the log.
            QVLOG_ERROR("nextButtonAction(_:): %d", error.code);
            qv::mainQueueAsync([self, settle] {
                if (self && settle()) self->setPageButtonsEnabled(true);
            });
        });
}

void QVSettingTouchPanelController::panelStatusAnswer(const QVariantMap& reply) {
    QVWizardWindowController* w = wnd();
    // Comes before the early returns, so that each of them leaves a page the user can work with.
    setPageButtonsEnabled(true);
    if (!w) return;
    const std::optional<qint64> status =
        qv::plist::variantAsInteger(reply.value(QString::fromLatin1(LCDSTATUS)));
    // Without a readable integer under LCDSTATUS the page stays as it is, and the user can press
    // Next again.
    if (!status) return;
    // The first sheet open on the window is ended before the message or the page change, so that
    // neither has to appear behind it.
    if (const QList<QDialog*> sheets = qv::appkit::SheetRegistry::shared().sheets(w->window());
        !sheets.isEmpty())
        sheets.first()->reject();
    // These two values mean the settings are unfinished. Any other integer, even one unknown here,
    // goes on to the USB connection.
    if (*status == qint64(QVLCDStatus::QVLAN_StartMode) || *status == qint64(QVLCDStatus::QVConnectMethod)) {
        MessageMode mode = MessageMode::make(IDS_BTN_OK);
        mode.strTxt = text("IDS_QUVINDRA_INITIAL_SETTINGS_REQUIRED");
        mode.strInfo = text("IDS_QUVINDRA_INITIAL_SETTING_REQUIRED_INFO");
        const QPointer<QVSettingTouchPanelController> self(this);
        // The response is ignored because the message has just the OK button; closing it puts the
        // focus on Cancel.
        showComfirmMessage(nullptr, w->window(), mode, [self](qint64) {
            if (self) self->btnCancel->setFocus(Qt::OtherFocusReason);
        });
        return;
    }
    stopCurrentAnimation();
    w->client().XPCWizardWindowState(
        WindowState::State_Wizard_Start, DeviceType::Device_FALCON, w->setupType(), {},
        [](const QVXPCError& error) {
            QVLOG_ERROR("nextButtonAction(_:): the window state was not sent: %d", error.code);
        });
    // The order matters: the waiting page is opened, its type is set before initView() fills it,
    // and the connection starts last, when there is already a page to show its progress.
    w->setWizardWinodw(WindowIndex::ConnectWattingView);
    w->qvConnectWaittingController()->wattingConnectType = WattingMode::WattingMode_USB;
    w->qvConnectWaittingController()->initView();
    w->performConnectAfter(ConnectMode::UsbConnectMode, 0);
}

void QVSettingTouchPanelController::backButtonAction() {
    QVWizardWindowController* w = wnd();
    // Stopped before the window test, so the animation ends even when there is no window
    // controller to switch pages.
    stopCurrentAnimation();
    if (!w) return;
    w->client().XPCWizardWindowState(
        WindowState::State_Wizard_Start, DeviceType::Device_FALCON, w->setupType(), {},
        [](const QVXPCError& error) {
            QVLOG_ERROR("backButtonAction(_:): the window state was not sent: %d", error.code);
        });
    // Reset before the switch, so the page that opens does not start with the mode of an earlier
    // attempt.
    w->qvOpenQuvindraViewController()->connectionMode = 0;
    w->setWizardWinodw(WindowIndex::OpenQuvindraView);
}

} // namespace qv::wizard
