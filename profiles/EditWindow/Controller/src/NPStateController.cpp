/*
 * Runs the cover that lies over an edit form whose destination value is 4, and the links on that
 * cover. askState() fetches a scanner state and applyReply() acts on it, either covering the form
 * again through showState() or uncovering it through hide(). The Wi-Fi and firmware links start
 * helper tools whose end reaches toolEnded(); the network time link opens a window whose closing
 * reaches networkTimeWindowClosed(). Both then ask for the state again. Flags in the shared window
 * state carry what one step must tell the next. loadTexts() has to run before the links work,
 * since it attaches their actions.
 */
#include "qv/profiles/edit/NPStateController.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/edit/CommonFuncForEdit.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/settingform/FormAlerts.h"
#include "qv/profiles/settingform/QVProfileContentController.h"
#include "qv/profiles/store/ProfileActionCreator.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/launch/Launch.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>

#include <stdexcept>

namespace qv::profiles {

namespace {

constexpr qint64 kUIWifiModeDirect = 76;
constexpr qint64 kEnvFirmwareNetwork = 28;
// Given to launchHelper() as the application type and handed back to toolEnded(), which uses it to
// pick the link to free.
constexpr qint64 kWifiTool = 1, kFirmwareTool = 2;

// Reads the store anew on each call, so a method that runs after a wait sees the present
// selection. Empty when there is no common state.
std::optional<QVDevice> selectedDevice() {
    const auto common = QVProfileCommon::getCommonState(QVProfileCommon::currentState());
    return common ? deviceFrom(common->value(QLatin1String(COMMON_KEY_SELECTDEVICE))) : std::nullopt;
}

// A missing object or Destination gives -1, which cannot equal the 4 that showState() tests for.
qint64 destinationOf(const QSharedPointer<QVDisplayObject>& d) {
    return d && d->Destination ? d->Destination->value : -1;
}

} // namespace

// An empty support directory gives an empty path instead of one starting at the file system root.
// firm() takes the empty path to mean that there is no tool to start.
QString firmwareHandOverPath() {
    const QString base = QString::fromStdString(qv::paths::applicationSupportDir());
    return base.isEmpty()
               ? QString()
               : base + QStringLiteral("/Quelt/Quvindra/Quvindra Zove/Wizard/QueltQvFirmwareUpdate.plist");
}

// The host and the window state are held by reference and the cover by plain pointer, so all three
// must outlive the controller's use of them. The inbox is shared because pending request handlers
// keep their own copy.
NPStateController::NPStateController(NPStateHost& host, ZQWindowState& zq, DisableCoverViewForNP* cover,
                                     std::shared_ptr<ReplyInbox> inbox, QObject* parent)
    : QObject(parent), host_(host), zq_(zq), cover_(cover), inbox_(std::move(inbox)) {}

// Fills the texts that do not depend on a scanner; prepareTexts() supplies the two that do.
void NPStateController::loadTexts() {
    DisableCoverViewForNP* c = cover_;
    const auto t = [](const char* key) { return localizedString(QString::fromLatin1(key)); };
    c->textInfoErrTitle = t("IDS_TITLE_TEXTINFOERROR");
    c->textInfoWifi = t("IDS_TITLE_TEXTINFOWIFI");
    c->textInfoFirm = t("IDS_TITLE_TEXTINFOFIRM");
    c->textInfoNTP = t("IDS_TITLE_TEXTINFONTP");
    c->textLinkClickForWifi = c->textLinkClickForFirm = c->textLinkClickForNTP = t("IDS_MSG_SET");
    c->textLinkClickForRetry = t("IDS_BTN_RETRY");
    c->textLinkClickCancel = t("IDS_MSG_ALERT_CANCEL");
    c->textInfoWifiUse = c->textInfoFirmUse = c->textInfoNTPUse = t("IDS_TITLE_SETTINGINUSE");
    c->textInfoRetryUse = t("IDS_TITLE_RETRYINUSE");
    c->textInfoWeChat = t("IDS_ERRORMSG_NETWORKFOLDER_PROFILECANNOTUSE_ALERT");
    c->applyTexts();
    // The actions capture this controller by pointer, so the cover must not run them once the
    // controller is gone.
    c->clickForWifiAction = [this](QWidget*) { wifi(); };
    c->clickForFirmAction = [this](QWidget*) { firm(); };
    c->clickForNTPAction = [this](QWidget*) { ntp(); };
    c->clickRetryAction = [this](QWidget*) { retry(); };
    c->clickCancelAction = [this](QWidget*) { cancel(); };
}

// The window name arrives as a text key and is localized before it goes into the second sentence.
// Device type 51 takes the key ending in HARRIER; another type, such as 19, takes the common one.
void NPStateController::prepareTexts(const QString& deviceName, qint64 selDevType,
                                     const QString& windowNameKey) {
    DisableCoverViewForNP* c = cover_;
    c->textInfoConnect = localizedString(QStringLiteral("IDS_TITLE_TEXTINFOCONNECT")).arg(deviceName);
    c->textInfoConnectUser =
        localizedString(selDevType == 51 ? QStringLiteral("IDS_TITLE_TEXTINFOCONNECTUSER_HARRIER")
                                         : QStringLiteral("IDS_TITLE_TEXTINFOCONNECTUSER"))
            .arg(localizedString(windowNameKey));
    c->applyTexts();
}

// Also enables the form that showState() disabled. The command and the window stay as they are, so
// a caller that wants them back uses release() or enables them itself.
void NPStateController::hide() {
    cover_->hide();
    zq_.coverViewForZQHidden = true;
    if (auto* form = host_.npForm()) form->setEnabled(true);
}

// The way out when no scanner is selected or no state arrives: form, command and window become
// usable again without a reply being applied.
void NPStateController::release() {
    hide();
    host_.npSetCommandEnabled(true);
    host_.npSetWindowEnabled(true);
}

// Shows the parts that npCoverParts() picks for the state. With a destination other than 4 it
// returns before touching anything, so a late reply cannot cover a form whose destination has
// changed meanwhile.
void NPStateController::showState(int deviceState) {
    if (destinationOf(host_.npDisplayObject()) != 4) return;
    // Qt hides a widget when its parent changes, so this has to come before show().
    if (QWidget* parent = host_.npCoverParent(); parent && cover_->parentWidget() != parent)
        cover_->setParent(parent);
    const NPCoverParts parts = npCoverParts(deviceState, host_.npCancelAllowed());
    cover_->showParts(parts);
    cover_->show();
    cover_->raise();
    zq_.coverViewForZQHidden = false;
    host_.npSetCommandEnabled(false);
    // Remembers that the network time part was shown. applyReply() then answers state 0 with
    // showState(5) instead of uncovering the form, and iNTPOK goes out with the next askState().
    if (parts.networkTime) {
        zq_.iNTPOK = 1;
        zq_.iNTPCoverViewShow = 1;
    }
    if (parts.framed) cover_->setFrame(host_.npCoverFrame());
    // The form under the cover leaves the key loop.
    if (auto* form = host_.npForm()) form->setEnabled(false);
    host_.npFocusUnderCover();
    if (auto* form = host_.npForm()) {
        for (QWidget* control :
             {static_cast<QWidget*>(form->txtTitlePath), static_cast<QWidget*>(form->popFeed),
              static_cast<QWidget*>(form->popDestination), static_cast<QWidget*>(form->txtFilePathForNP)})
            if (control) control->setToolTip(QString());
    }
}

// When the reply applies, state 3 with mode 1 sets the direct link flag and shows the cover for
// state 3. State 0 leaves that flag alone and uncovers the form, unless the network time part has
// been shown before.
void NPStateController::applyReply(qint64 state, qint64 wifiMode) {
    // Without a selection the reply changes nothing; the window stays covered.
    if (!host_.npReplyApplies()) return;
    if (state != 0) {
        zq_.isNeedShowDRMsgForZQ = wifiMode == 1;
        showState(int(state));
    } else {
        zq_.iNTPOK = 1;
        if (zq_.iNTPCoverViewShow == 1) {
            showState(5);
        } else {
            auto* form = host_.npForm();
            // Brings the form up to date before hide() enables it for the user.
            if (const auto d = host_.npDisplayObject(); form && d)
                CommonFuncForEdit::addEditWndStateUpdateForNP(form, *d, host_.npWindowID());
            hide();
            host_.npSetCommandEnabled(true);
        }
    }
    // A busy link has disabled the window, so it is enabled again whether the form ends up covered
    // or not.
    host_.npSetWindowEnabled(true);
}

// Hands the outcome to the given function through the inbox: state and Wi-Fi mode, or nothing when
// the reply has no State or the call failed. Callers can thus treat both failures alike. isRetry
// is 1 from retry() and 0 after a tool or the network time window has ended.
void NPStateController::askState(const QString& serial, qint64 isRetry,
                                 std::function<void(StateReply)> then) {
    const std::shared_ptr<ReplyInbox> inbox = inbox_;
    // The reply handler and the error handler both need the function, so they share one copy;
    // moving it into the first would leave the second with an empty one.
    auto shared = std::make_shared<std::function<void(StateReply)>>(std::move(then));
    QVTaskController::shared().XPCGetDeviceStateForZQ(
        serial, isRetry, zq_.iNTPOK,
        [inbox, shared](const DeviceStateForZQResult& reply) {
            StateReply state;
            if (reply.State) state = std::make_pair(*reply.State, reply.WifiMode);
            ReplyInbox::post(inbox, [shared, state] {
                if (!state) QV_LOG_ERROR(QStringLiteral("devState is nil"));
                (*shared)(state);
            });
        },
        [inbox, shared](const QVXPCError& error) {
            // Only the number goes into the posted function, which therefore does not depend on
            // how long the error object lives.
            const qint64 code = qint64(error.code);
            ReplyInbox::post(inbox, [shared, code] {
                QV_LOG_ERROR(QStringLiteral("XPCGetDeviceStateForNP failed: %1").arg(code));
                (*shared)(std::nullopt);
            });
        });
}

// A busy link disables the whole window too, so a path that passes true needs a matching false or
// a release() later on.
void NPStateController::setLinkBusy(qv::dazu::QVLinkTextForMessage* link, bool busy) {
    host_.npSetWindowEnabled(!busy);
    cover_->setBusy(link, busy);
}

void NPStateController::retry() {
    setLinkBusy(cover_->linkClickForRetry, true);
    if (!selectedDevice()) {
        setLinkBusy(cover_->linkClickForRetry, false);
        return;
    }
    // applyReply() writes this flag only for a state other than 0. Without the reset, an old true
    // would survive a reply of 0 and wifi() would go on showing its alert.
    zq_.isNeedShowDRMsgForZQ = false;
    // The entry controller's own request, when one is out, refreshes the cover.
    if (mainRequestOut && mainRequestOut()) return;
    askState(curDevSerialNo, 1, [this](StateReply state) {
        setLinkBusy(cover_->linkClickForRetry, false);
        if (state) applyReply(state->first, state->second);
    });
}

// The host handles the cancel before the display object is fetched, so the form update works on
// what the host left behind.
void NPStateController::cancel() {
    hide();
    host_.npCancelled();
    auto* form = host_.npForm();
    if (form) form->recalculateKeyLoop();
    if (const auto d = host_.npDisplayObject(); form && d)
        CommonFuncForEdit::addEditWndStateUpdateForNP(form, *d, host_.npWindowID());
}

void NPStateController::wifi() {
    const auto device = selectedDevice();
    if (!device) {
        QV_LOG_ERROR(QStringLiteral("SelectDevice is nil."));
        return;
    }
    if (zq_.isNeedShowDRMsgForZQ) {
        // The scanner is on a direct Wi-Fi link: the setup tool cannot reach it.
        settingform::showUIErrorAlert(host_.npWindow(), kUIWifiModeDirect, {device->DeviceName}, {});
        return;
    }
    // The link stays busy while the tool runs, and toolEnded() frees it. For device type 19 the
    // arguments are -w -profile 19.
    setLinkBusy(cover_->linkClickForWifi, true);
    const QStringList arguments{QStringLiteral("-w"), QStringLiteral("-profile"),
                                QString::number(device->DeviceType)};
    if (!launchHelper(kWifiTool, arguments)) setLinkBusy(cover_->linkClickForWifi, false);
}

// The error code of the reply decides what follows. Code 0 with an existing hand-over file starts
// the tool, and the flag and the busy link then last until toolEnded(). Otherwise noTool() undoes
// both; 0x30001 and 0x30002 also bring an alert, and -9998 shows the cover for state 1.
void NPStateController::firm() {
    zq_.isFirmWndOpenForDeviceOn = true;
    setLinkBusy(cover_->linkClickForFirm, true);
    const auto device = selectedDevice();
    // Wherever no firmware tool starts the flag is cleared again, so that the scanner's broadcasts
    // refresh the cover.
    const auto noTool = [this] {
        zq_.isFirmWndOpenForDeviceOn = false;
        setLinkBusy(cover_->linkClickForFirm, false);
    };
    if (!device) {
        noTool();
        return;
    }
    const std::shared_ptr<ReplyInbox> inbox = inbox_;
    QVTaskController::shared().XPCFirmUpdateForZQ(
        device->DeviceSerialNo,
        [inbox, self = this, noTool](const ErrorCodeResult& reply) {
            ReplyInbox::post(inbox, [self, noTool, reply] {
                if (!reply.ERROR_CODE) {
                    noTool();
                    return;
                }
                const qint64 code = *reply.ERROR_CODE;
                if (code == 0) {
                    const QString path = firmwareHandOverPath();
                    // Code 0 is not enough by itself: the file must be there, because its path is
                    // the one argument the tool gets.
                    if (!path.isEmpty() && QFileInfo::exists(path) &&
                        self->launchHelper(kFirmwareTool, {path}))
                        return;
                    noTool();
                    return;
                }
                // Comes before the alert so that the window is enabled again by the time the alert
                // is shown.
                noTool();
                if (code == 0x30001 || code == 0x30002)
                    settingform::showEnvErrorAlert(self->host_.npWindow(), kEnvFirmwareNetwork, {}, {});
                else if (code == -9998)
                    self->showState(1);
            });
        },
        [inbox, noTool](const QVXPCError& error) {
            const qint64 code = qint64(error.code);
            ReplyInbox::post(inbox, [noTool, code] {
                QV_LOG_ERROR(QStringLiteral("XPCFirmUpdateForNP failed: %1").arg(code));
                noTool();
            });
        });
}

void NPStateController::ntp() {
    setLinkBusy(cover_->linkClickForNTP, true);
    const auto device = selectedDevice();
    if (!device) {
        setLinkBusy(cover_->linkClickForNTP, false);
        return;
    }
    qv::preferences::PreWndActionParam p;
    p.windowID = qv::preferences::PreferenceState::networkTimeSetWindow;
    p.beforeWindowID = qv::preferences::PreferenceState::preferenceWindow;
    p.action = qv::preferences::PreWndAction::open;
    p.modal = true;
    // The scanner, the server type, the server name and that an add or edit window asks.
    p.param = QVariantList{device->DeviceSerialNo, qint64(3), QString(), true};
    const auto store = ProfileStore::shared();
    try {
        // A missing store is thrown as well, so that it shares the failure path that frees the
        // link and logs.
        if (!store) throw std::runtime_error("no profile store");
        store->dispatch(qv::preferences::PreferencesMainActionCreator::windowAction(p));
    } catch (const std::exception& e) {
        setLinkBusy(cover_->linkClickForNTP, false);
        QV_LOG_ERROR(QStringLiteral("ntpAction: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    // Set once the dispatch has gone through, so a failed opening leaves the flag untouched. The
    // link stays busy until networkTimeWindowClosed() deals with it.
    zq_.isNTPWndOpenForDeviceOn = true;
}

// The state may have changed while the window was open, so it is asked for again. Without a
// scanner or an answer the form is released, not left under a cover whose state is no longer
// known.
void NPStateController::networkTimeWindowClosed() {
    zq_.isNTPWndOpenForDeviceOn = false;
    const auto device = selectedDevice();
    if (!device) {
        release();
        return;
    }
    zq_.isNeedShowDRMsgForZQ = false;
    askState(device->DeviceSerialNo, 0, [this](StateReply state) {
        if (!state) {
            release();
            return;
        }
        setLinkBusy(cover_->linkClickForNTP, false);
        applyReply(state->first, state->second);
    });
}

// The result tells the caller whether to keep its link busy. When a process id is known, a watcher
// reports the end of the tool to toolEnded() together with the type given here.
bool NPStateController::launchHelper(qint64 appType, const QStringList& arguments) {
    if (!QVProfileCommon::launchAppForNP(appType, arguments)) return false;
    const auto pid = QVProfileCommon::appProcessIdentifierForNP();
    if (!pid) return true;
    auto* watcher = new qv::launch::TerminationWatcher(*pid, this);
    connect(watcher, &qv::launch::TerminationWatcher::terminated, this, [this, watcher, appType] {
        // Deleted later because its own signal is still being delivered at this point.
        watcher->deleteLater();
        toolEnded(appType);
    });
    return true;
}

// Does nothing when the window is closed or the cover has been hidden meanwhile, for example by
// cancel(). isHidden() looks at the cover itself, so a cover that is out of sight just because its
// parent is hidden still counts as shown.
void NPStateController::toolEnded(qint64 appType) {
    if (!host_.npWindowOpen() || cover_->isHidden()) return;
    // Stays false while the state is being asked for. The three ways out below, no scanner, no
    // answer and an answer, each set it to true again.
    zq_.isFinishWifiorFirmForZQ = false;
    if (appType == kFirmwareTool) zq_.isFirmWndOpenForDeviceOn = false;
    const auto device = selectedDevice();
    if (!device) {
        zq_.isFinishWifiorFirmForZQ = true;
        release();
        return;
    }
    zq_.isNeedShowDRMsgForZQ = false;
    askState(device->DeviceSerialNo, 0, [this, appType](StateReply state) {
        zq_.isFinishWifiorFirmForZQ = true;
        if (!state) {
            release();
            return;
        }
        // Freed before the reply is applied, because applyReply() can return early without
        // enabling the window.
        setLinkBusy(appType == kFirmwareTool ? cover_->linkClickForFirm : cover_->linkClickForWifi, false);
        applyReply(state->first, state->second);
    });
}

// An answer other than the first button changes nothing. On the first one the window is disabled
// before the request to open the next window goes out.
void NPStateController::authErrCallBack(int response) {
    if (response != settingform::kFirstButton) return;
    host_.npSetWindowEnabled(false);
    openNetworkInfoWindow();
}

// Names no window to close and gives the edit window as the active one, so the new modal window
// opens in addition to it.
void NPStateController::openNetworkInfoWindow() {
    WndActionParam p;
    p.openID = QVProfileWndID::DetailNetworkInfoWnd;
    p.closeID = QVProfileWndID::none;
    p.activeID = host_.npWindowID();
    p.action = QVProfileWndAction::open;
    p.modal = true;
    p.param = false;
    ProfileStore::dispatchLogged(qv::redux::makeAction<qv::redux::BaseAction>(
                                     QString::fromLatin1(ProfileActionType::WndAction),
                                     QString::fromLatin1(kProfileCommonKey), QVariant::fromValue(p)),
                                 QStringLiteral("openNetworkInfoWindow"));
}

} // namespace qv::profiles
