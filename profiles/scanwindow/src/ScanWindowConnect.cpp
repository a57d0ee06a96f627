// The scan window's way to the scanner: the Scan button, the connect panel and its Connect, the
// daemon's connect answer with its messages, the check-again sheet, the scanner-search animation,
// the scan mode kept in the cloud-mode file, and the notifications that end a scan or an admission.

#include "qv/profiles/scanwindow/QVScanViewWindowController.h"

#include "ScanWindowDaemon.h"

#include "QVDispatch/SerialQueue.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/main/QVProfileIndicator.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/scanwindow/CloudCheckRules.h"
#include "qv/profiles/scanwindow/QVConnectTroubleHelpView.h"
#include "qv/profiles/scanwindow/QVScanAreaViewForTamarack.h"
#include "qv/profiles/scanwindow/QVScanCheckAgainWndController.h"
#include "qv/profiles/scanwindow/QVScannerAreaView.h"
#include "qv/profiles/scanwindow/QVWaitingForTokenController.h"
#include "qv/profiles/scanwindow/ScanCommandRules.h"
#include "qv/profiles/scanwindow/ScanViewReducer.h"
#include "qv/profiles/scanwindow/SocialSignIn.h"
#include "qv/profiles/settingform/FormAlerts.h"
#include "qv/profiles/store/ProfileActionCreator.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVLog/QVLog.h"
#include "dazu/common/CLCommon.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/CloudModeFile.h"
#include "qv/plist/QtPlist.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::profiles {

using namespace scanwindow;

namespace {

using UI = QVUIErrorCode;
using Cloud = QVCloudCommunicationErrorCode;
constexpr int kFirstButton = settingform::kFirstButton;
constexpr qint64 kHarrier = 51;
// The value of deviceStateOrig at which showConnectView offers a way to connect.
constexpr qint64 kSingleState = 6;

QString text(const char* key) {
    return localizedString(QString::fromLatin1(key));
}

// An omitted callback is replaced by an empty lambda, so the alert is handed something callable in
// either case.
void show(QWidget* window, UI code, const QVariantList& arguments, settingform::AlertReply done = {}) {
    settingform::showUIErrorAlert(
        window, qint64(code), arguments, done ? std::move(done) : [](int) {});
}

void dispatch(const qv::redux::ActionPtr& action, const char* operation) {
    ProfileStore::dispatchLogged(action, QLatin1String(operation));
}

bool tutorialOn() {
    return qv::dazu::QVTutorialConfig::shareInstance()->readTutorial_tutorialSwitch();
}

// Only fields that are present go into the map. connectStep can then tell a missing ERROR_CODE,
// which gives its default step, from the code 0, which means connected.
QVariant replyAsMap(const DeviceConnectResult& r) {
    QVariantMap m;
    if (r.ERROR_CODE) m.insert(QStringLiteral("ERROR_CODE"), *r.ERROR_CODE);
    if (r.PC_NAME) m.insert(QStringLiteral("PC_NAME"), *r.PC_NAME);
    if (r.ProfilesCountOver) m.insert(QStringLiteral("ProfilesCountOver"), *r.ProfilesCountOver);
    return m;
}

} // namespace

// Looks the ID up in the window's device list and returns a copy, so changing the result does not
// change the list. An empty ID and an ID no longer listed both give nullopt.
std::optional<QVDevice> QVScanViewWindowController::selectedScanner() const {
    if (selectDeviceID.isEmpty()) return std::nullopt;
    for (const QVDevice& d : scanViewDevices)
        if (d.DeviceSerialNo == selectDeviceID) return d;
    return std::nullopt;
}

// Searches only the profiles of the selected scanner; an ID left over from another scanner gives
// nullopt.
std::optional<QVProfile> QVScanViewWindowController::selectedProfile() const {
    if (selectProfileID.isEmpty()) return std::nullopt;
    for (const QVProfile& p : selectDeviceProfiles)
        if (p.ProfileID == selectProfileID) return p;
    return std::nullopt;
}

void QVScanViewWindowController::reportWindowState(qint64 state) {
    qv::dazu::sendWndState2Manager(state);
}

// The state is a set of bits, and the window is usable only when it is 0. Callers add or remove
// just their own bit: if scanning and waiting are both set and the scan fails, waiting remains and
// the areas stay disabled.
void QVScanViewWindowController::setCoverViewState(qint64 state) {
    coverViewState = state;
    if (area_) area_->setEnabled(state == 0);
    applyAreasEnabled();
    coverWindowByState();
    setCanHover(state == 0);
}

void QVScanViewWindowController::setCanHover(bool on) {
    canHover_ = on;
    // The scan areas decide their buttons' hover by the scanner's state as the daemon gave it.
    if (stdArea_) {
        // Set before setCanHover, so that the area already has the current state when it decides.
        stdArea_->devState = deviceStateOrig;
        stdArea_->setCanHover(on);
    }
    if (tamarack_) tamarack_->setCanHover(on);
}

// ---- building

void QVScanViewWindowController::buildConnectView() {
    // The panel covers the scan area as its child and is built hidden. Its size is left to
    // showConnectView, which sets it from the scan area's size at that moment.
    connectView_ = new QWidget(scanArea_);
    connectView_->setObjectName(QStringLiteral("scanAreaConnectView"));
    connectView_->setAutoFillBackground(true);
    // The scan area keeps its segments left to right; the panel follows the interface.
    connectView_->setLayoutDirection(isArabicY() ? Qt::RightToLeft : Qt::LeftToRight);
    auto* row = new QHBoxLayout(connectView_);
    row->setContentsMargins(16, 6, 16, 6);
    auto* info = new QLabel(text("IDS_CONNECTVIEW_LABELINFO"), connectView_);
    info->setObjectName(QStringLiteral("labelInfo"));
    btnConnect_ = new QPushButton(text("IDS_CONNECTVIEW_CONNECTBTN"), connectView_);
    btnConnect_->setObjectName(QStringLiteral("btnConnect"));
    btnConnect_->setToolTip(text("IDS_CONNECTVIEW_CONNECTBTN_TOOLTIP"));
    btnConnect_->setStyleSheet(
        QStringLiteral("QPushButton { background-color: rgb(45, 130, 220); color: white; "
                       "border-radius: 4px; padding: 4px 14px; }"
                       "QPushButton:hover { background-color: rgb(97, 165, 216); }"
                       "QPushButton:pressed { background-color: rgb(170, 227, 242); }"));
    connect(btnConnect_, &QPushButton::clicked, this, [this] { doConnect(); });
    row->addWidget(info);
    row->addStretch();
    row->addWidget(btnConnect_);
    connectView_->hide();
}

void QVScanViewWindowController::observeNotifications() {
    auto& center = qv::NotificationCenter::defaultCenter();
    // The centre delivers on the posting thread (the store's, the bus's): the window acts on its own.
    using Act = std::function<void(QVScanViewWindowController&, const qv::Notification&)>;
    // Wraps a handler so that it runs through onGui. It captures alive_ instead of this and copies
    // the notification, because the handler may run after the poster has moved on or the window
    // has gone.
    const auto heard = [alive = alive_](Act act) {
        return [alive, act](const qv::Notification& n) {
            onGui(alive, [act, n](QVScanViewWindowController& self) { act(self, n); });
        };
    };
    observers_.push_back(center.addObserver(
        QStringLiteral("QVprofileScanFailed"), nullptr,
        heard([](QVScanViewWindowController& self, const qv::Notification&) { self.doScanFailed(); })));
    observers_.push_back(
        center.addObserver(QStringLiteral("QVScanDeviceAdmitCheck"), nullptr,
                           heard([](QVScanViewWindowController& self, const qv::Notification& n) {
                               self.deviceAdmitCheck(n.userInfo);
                           })));
    observers_.push_back(center.addObserver(
        QStringLiteral("QVEndREDWndSheet"), nullptr,
        heard([](QVScanViewWindowController& self, const qv::Notification&) { self.endRedWndSheet(); })));
    observers_.push_back(
        center.addObserver(QStringLiteral("AppDidLaunchNotification"), nullptr,
                           heard([](QVScanViewWindowController& self, const qv::Notification& n) {
                               self.disableViewForLaunchApp(n.userInfo);
                           })));
    observers_.push_back(center.addObserver(
        QStringLiteral("QVScanWndShowNOProfileAEMsg"), nullptr,
        heard([](QVScanViewWindowController& self, const qv::Notification&) { self.showNOProfileAEMsg(); })));
    observers_.push_back(center.addObserver(
        QStringLiteral("step_change_notification"), nullptr,
        heard([](QVScanViewWindowController& self, const qv::Notification&) { self.tutorialStepChange(); })));
    observers_.push_back(
        center.addObserver(QStringLiteral("switch_change_notification"), nullptr,
                           heard([](QVScanViewWindowController& self, const qv::Notification&) {
                               self.tutorialSwitchChange();
                           })));
    // The end of a helper program is watched from its start (AppDidLaunchNotification); a helper
    // already running when the window loads is watched from now on.
    for (const pid_t pid : launchedHelperPids() ? launchedHelperPids()() : QList<pid_t>())
        watchHelper(pid);
}

void QVScanViewWindowController::loadScanModeFromPlist() {
    qv::CloudModeFile file;
    // A missing file is created with mode 0. When it can be neither created nor read, scanMode and
    // the scanner area keep their present values.
    if (!file.exists() && !file.create(0)) {
        QV_LOG_ERROR(QStringLiteral("loadScanModeFromPlist: Create file failed"));
        return;
    }
    const auto mode = file.mode();
    if (!mode) {
        QV_LOG_ERROR(QStringLiteral("loadScanModeFromPlist: NSMutableDictionary contentsOfFile failed"));
        return;
    }
    // The tutorial forces normal mode in the window but leaves the file alone, so a load after the
    // tutorial brings back a stored cloud mode.
    scanMode = (*mode != 0 && !tutorialOn()) ? qv::profiles::ScanMode::CloudMode
                                             : qv::profiles::ScanMode::NormalMode;
    if (scannerAreaView_) {
        scannerAreaView_->loadScanModeFromPlist();
        const auto shown = scanMode == qv::profiles::ScanMode::CloudMode ? ScannerAreaMode::CloudMode
                                                                         : ScannerAreaMode::LocalMode;
        if (scannerAreaView_->scanMode != shown) {
            scannerAreaView_->scanMode = shown;
            scannerAreaView_->updateLayout();
        }
    }
}

void QVScanViewWindowController::changeScanMode(qv::profiles::ScanMode mode) {
    qv::CloudModeFile file;
    // Read before the write, because the daemon's error callback needs the former value to go back
    // to. An unreadable file counts as 0.
    const qint64 old = file.mode().value_or(0);
    // The file is written first: if that fails, the window's mode is unchanged and the daemon is
    // not told.
    if (!file.setMode(qint64(mode))) {
        QV_LOG_ERROR(QStringLiteral("CloudMode Plist Update Error"));
        return;
    }
    scanMode = mode;
    if (scannerAreaView_) {
        scannerAreaView_->scanMode = mode == qv::profiles::ScanMode::CloudMode ? ScannerAreaMode::CloudMode
                                                                               : ScannerAreaMode::LocalMode;
        scannerAreaView_->updateLayout();
    }
    // The window changes at once and does not wait for the daemon. On an error the former mode is
    // written back and loaded: with old at 0, the file returns to 0 and loadScanModeFromPlist
    // selects normal mode again.
    QVTaskController::shared().XPCSetQCloudMode(qint64(mode), [alive = alive_, old](const QVXPCError& error) {
        QV_LOG_ERROR(QStringLiteral("updateCloudModeStatus: %1").arg(error.localizedFailureReason));
        // The daemon did not hear of it: the file keeps what the daemon knows.
        if (!qv::CloudModeFile().setMode(old)) {
            QV_LOG_ERROR(QStringLiteral("CloudMode Plist Update Error"));
            return;
        }
        onGui(alive, [](QVScanViewWindowController& self) { self.loadScanModeFromPlist(); });
    });
    if (shown_) redraw(*shown_, shown_);
}

// A function-local static, so it is created on first use and shared by all windows. It is empty
// until someone assigns it and has to be tested before a call.
std::function<bool()>& QVScanViewWindowController::cloudRegionAvailable() {
    static std::function<bool()> available;
    return available;
}

// Changes what the scanner area displays, and leaves scanMode, the file and the daemon as they
// are; changeScanMode is the way to change the mode itself.
void QVScanViewWindowController::updateProfileUI(int mode) {
    if (selectProfileID.isEmpty() || !scannerAreaView_) return;
    const auto shown = mode == 1 ? ScannerAreaMode::CloudMode : ScannerAreaMode::LocalMode;
    if (scannerAreaView_->scanMode != shown) {
        scannerAreaView_->scanMode = shown;
        scannerAreaView_->updateLayout();
    }
    if (const auto scanner = selectedScanner()) scannerAreaView_->setDevice(*scanner);
    if (shown_) redraw(*shown_, shown_);
}

// Normal mode takes effect directly. Cloud mode first asks the daemon about the scanner and the
// account, and changes the mode only when the answers allow it, so it may still be undecided when
// this method returns.
void QVScanViewWindowController::changeScanModeAction(qv::profiles::ScanMode mode) {
    _isForce = true;
    if (mode == qv::profiles::ScanMode::NormalMode) {
        changeScanMode(mode);
        // Drops the substitute state that cloud mode may have put in place of the daemon's own.
        deviceState = deviceStateOrig;
        fillDeviceList();
        return;
    }
    // Cloud mode: the switch shows local until the scanner and the account are found ready.
    const auto stayLocal = [this] {
        // The switch is put back unconditionally, since the user's click may have moved it while
        // scanMode never changed. changeScanMode writes the file and calls the daemon, so it runs
        // only when the mode really differs.
        if (scannerAreaView_) {
            scannerAreaView_->scanMode = ScannerAreaMode::LocalMode;
            scannerAreaView_->updateLayout();
        }
        if (scanMode != qv::profiles::ScanMode::NormalMode)
            changeScanMode(qv::profiles::ScanMode::NormalMode);
    };
    if (!selectedScanner() || !selectedProfile()) {
        stayLocal();
        return;
    }
    // Runs once the answers are in. The indicator is closed first, because the check that follows
    // may put up an alert on the same window.
    const auto decide = [this, stayLocal] {
        QVProfileIndicator::Shared(QVProfileWndID::Scan).closeIndicatorWindow();
        // A check supplied from outside takes the place of cloudAvailableNow, and with it the
        // alerts that method shows.
        const bool ready = checkQCloudAvailablityForNonBrackenType ? checkQCloudAvailablityForNonBrackenType()
                                                                   : cloudAvailableNow();
        if (!ready) {
            stayLocal();
            return;
        }
        changeScanMode(qv::profiles::ScanMode::CloudMode);
        // Changes only the shown state: where the daemon reports 4, the list is filled as for 1,
        // and deviceStateOrig keeps the 4 for the connect logic.
        if (deviceStateOrig == 4) deviceState = 1;
        fillDeviceList();
    };
    // The indicator is left out while the window already carries a sheet; the questions to the
    // daemon are asked all the same.
    if (QWidget* w = window(); w && qv::appkit::SheetRegistry::shared().sheets(w).isEmpty())
        QVProfileIndicator::Shared(QVProfileWndID::Scan).showIndicatorWindow(w);
    getCloudSettingStatusForScanner(decide);
}

// Asks up to three questions, each from the reply to the one before, and stops at the first answer
// that settles the matter. Each path through the replies ends in one call of decide, including
// errors and missing statuses; a path without it would leave the indicator up and the mode
// undecided.
void QVScanViewWindowController::getCloudSettingStatusForScanner(std::function<void()> decide) {
    hookCalls << QStringLiteral("getCloudSettingStatusForScanner");
    // Answers are added to this record as bits and flags, so results of an earlier round must go
    // before the first question.
    cloudStatus.reset();
    // The scanner's own answers: cloud support (firmware), then its network, then the account.
    using Step = std::function<void(QVScanViewWindowController&)>;
    const auto onStatusError = [alive = alive_, decide](const QVXPCError& error) {
        QV_LOG_ERROR(QStringLiteral("getCloudSettingStatusForScanner: %1").arg(error.localizedFailureReason));
        onGui(alive, [decide](QVScanViewWindowController& self) {
            self.cloudStatus.isStatusError = true;
            decide();
        });
    };
    const auto askAccount = [alive = alive_, decide, onStatusError] {
        QVTaskController::shared().XPCGetAccountInfo(
            [alive, decide](const StatusResult& r) {
                onGui(alive, [r, decide](QVScanViewWindowController& self) {
                    if (!r.status)
                        self.cloudStatus.isOtherError = true;
                    else
                        self.cloudStatus.currentStatus =
                            applyAccountStatus(self.cloudStatus.currentStatus, *r.status);
                    decide();
                });
            },
            onStatusError);
    };
    // Taken now, because the network question is sent later and the selection may have changed by
    // then.
    const QString serial = selectDeviceID;
    const auto askNet = [alive = alive_, decide, onStatusError, askAccount, serial] {
        QVTaskController::shared().XPCGetScannerNetStatus(
            serial,
            [alive, decide, askAccount](const StatusResult& r) {
                onGui(alive, [r, decide, askAccount](QVScanViewWindowController& self) {
                    if (!r.status) {
                        self.cloudStatus.isOtherError = true;
                        decide();
                        return;
                    }
                    const NetStatusStep step = netStatusStep(*r.status);
                    // Bits are set first and cleared afterwards, so a bit named in both ends up
                    // cleared. With status 5, set 2 and clear 4, the result is 7 and then 3.
                    self.cloudStatus.currentStatus =
                        (self.cloudStatus.currentStatus | step.set) & ~step.clear;
                    if (step.reserved) self.cloudStatus.isReservedScanner = true;
                    if (step.askAccount)
                        askAccount();
                    else
                        decide();
                });
            },
            onStatusError);
    };
    QVTaskController::shared().XPCGetScannerSupportQCloud(
        [alive = alive_, decide, askNet](const StatusResult& r) {
            onGui(alive, [r, decide, askNet](QVScanViewWindowController& self) {
                if (!r.status) {
                    self.cloudStatus.isOtherError = true;
                    decide();
                } else if (*r.status == 0) {
                    // Support is confirmed, so the firmware bit is cleared before the chain goes
                    // on to the network.
                    self.cloudStatus.currentStatus &= ~qint64(FirmUpdate);
                    askNet();
                } else {
                    // 1 needs a firmware update; anything else: the scanner could not be asked.
                    if (*r.status == 1)
                        self.cloudStatus.currentStatus |= FirmUpdate;
                    else
                        self.cloudStatus.isStatusError = true;
                    decide();
                }
            });
        },
        onStatusError);
}

// Judges the answers collected in cloudStatus together with the scanner's present state. It
// returns true without a message when cloud mode can be used; otherwise it returns false, mostly
// after showing the reason. Without a selected scanner it is false and silent.
bool QVScanViewWindowController::cloudAvailableNow() {
    const auto scanner = selectedScanner();
    if (!scanner) return false;
    CloudCheckInput in;
    in.status = cloudStatus;
    in.deviceType = scanner->DeviceType;
    in.connectionState = deviceStateOrig;
    in.shownState = deviceState;
    in.lastConnectMode = scanner->LastConnectMode;
    in.isQCloudReady = scannerAreaView_ && scannerAreaView_->isQCloudReady();
    const CloudCheckResult r = checkCloudAvailability(in);
    QWidget* w = window();
    switch (r.kind) {
    case CloudCheckResult::ready:
        return true;
    case CloudCheckResult::errorAlert:
        // The flags are used up by the alert. Left set, they would bring the same alert at the
        // next check even if no new question had failed.
        cloudStatus.isNetworkError = cloudStatus.isStatusError = cloudStatus.isOtherError = false;
        settingform::showPlainAlert(w, r.alertKey.toLatin1().constData());
        return false;
    case CloudCheckResult::reservedAlert:
        // Cleared for the same reason: the notice appears once for each time the network answer
        // reports it.
        cloudStatus.isReservedScanner = false;
        settingform::showPlainAlert(w, r.alertKey.toLatin1().constData());
        return false;
    case CloudCheckResult::explain:
        // The raw code belongs to one of two message tables, and uiGroup tells which. A result
        // without a message is refused silently.
        if (r.message && r.message->uiGroup)
            show(w, UI(r.message->raw), {});
        else if (r.message)
            settingform::showCloudCommunicationAlert(w, r.message->raw, [](int) {});
        return false;
    }
    return false;
}

// Collects the facts, lets settingMessageFor choose one message, and shows it. Without both a
// scanner and a profile it does nothing.
void QVScanViewWindowController::showSettingMessage(bool isLocalProfile, bool tamarack) {
    const auto scanner = selectedScanner();
    const auto profile = selectedProfile();
    if (!scanner || !profile) return;
    SettingMessageInput in;
    in.isLocalProfile = isLocalProfile;
    // Both conditions must hold: the flag alone, with iAIState other than 4, does not lead to this
    // message.
    in.cannotUseAI = bCannotUseAIPro && iAIState == 4;
    in.tamarackButton = tamarack;
    in.profileKind = profileKind(*profile);
    in.firmwareVersion = scanner->FirmwareVersion;
    in.deviceType = scanner->DeviceType;
    in.cloudStatus = cloudStatus.currentStatus;
    const SettingMessage m = settingMessageFor(in);
    QWidget* w = window();
    const auto reportEnd = [this](int) { reportWindowState(0); };
    using K = SettingMessage::Kind;
    switch (m.kind) {
    case K::notConnected: {
        // The 2 reported here is taken back by the 0 in reportEnd, which runs with the answer. An
        // exit between the two would leave the manager with the 2.
        reportWindowState(2);
        // Created without a parent and handed to the alert. The answer callback deletes it with
        // deleteLater, which waits for the event loop and so does not destroy the view while the
        // alert is still handling the answer.
        auto* help = new QVConnectTroubleHelpView;
        help->deviceType = int(scanner->DeviceType);
        help->updateLayout(int(scanner->DeviceType));
        troubleHelp_ = help;
        // The message keeps the links as long as it shows.
        settingform::showUIErrorAlertWithLinkView(w, qint64(UI::deviceNotConnect), help,
                                                  [this, help, reportEnd](int answer) {
                                                      reportEnd(answer);
                                                      help->deleteLater();
                                                  });
        return;
    }
    case K::cannotUseAI:
        reportWindowState(2);
        // The message table keeps no record of this case: its text goes as a warning sheet.
        settingform::showTextAlert(
            w,
            qv::dazu::formatWithArguments(text("IDS_ERRMSG_SCANWND_AIALERTBTN_CANNOTUSEAI"),
                                          {getFileNameTitleForAI(*profile)}),
            reportEnd);
        return;
    case K::npFirmware:
        show(w, UI::npNeedFirmUpdateAlert, {});
        return;
    case K::cloudCheck:
        // Reset before the check, whose alerts then explain the matter; its return value is not
        // needed here because the mode is not being changed.
        cloudCheckState = QCCheckState::ok;
        cloudAvailableNow();
        return;
    case K::agreement:
        cloudCheckState = m.checkState;
        settingform::showCloudCommunicationAlert(w, qint64(Cloud::notAgreementOfTerms), [](int) {});
        return;
    case K::profileSetting:
        cloudCheckState = m.checkState;
        show(w, UI::notProfileSetting, {});
        return;
    case K::unsynchronized:
        cloudCheckState = m.checkState;
        settingform::showCloudCommunicationAlert(w, qint64(Cloud::unsynchronized), [](int) {});
        return;
    case K::recheck:
        cloudCheckState = m.checkState;
        hookCalls << QStringLiteral("recheckScannerNetStatus");
        return;
    case K::clickScan:
        cloudCheckState = m.checkState;
        settingform::showPlainAlert(w, "IDS_MSG_CLICKSCAN_FROM_SCANVIEW");
        return;
    }
}

// The pending tutorial comes after the indicator has closed, so the two are not up together.
void QVScanViewWindowController::closeWaitingWindow() {
    QVProfileIndicator::Shared(QVProfileWndID::Scan).closeIndicatorWindow();
    showNewProfileTutorialIfPending();
}

void QVScanViewWindowController::closeWaitingWindowForPre() {
    // Queued on the main queue, so the closing runs after the caller has returned. The holder is
    // tested at that point, since the window may have gone in between.
    qv::mainQueueAsync([alive = alive_] {
        if (*alive) (*alive)->closeWaitingWindow();
    });
}

QString QVScanViewWindowController::getFileNameTitleForAI(const QVProfile& profile) {
    // Destination 4 counts, and so does 0 if NotRegisterToDazu is 1; a profile with Destination 0
    // and any other value there takes the second title.
    const bool folderName =
        profile.Destination == 4 || (profile.Destination == 0 && profile.NotRegisterToDazu == 1);
    const QString title = text(folderName ? "IDS_TITLE_FILENAME" : "IDS_TITLE_FILE_NAME");
    return qv::dazu::formatWithArguments(text("IDS_Title_FormatAI"), {title});
}

// ---- scanning

qint64 QVScanViewWindowController::isScanProfileSettingNeedSync() const {
    const auto scanner = selectedScanner();
    const auto profile = selectedProfile();
    // Without a scanner, a profile or a stored display object there is nothing to compare, and 0
    // asks for no sync.
    if (!scanner || !profile) return 0;
    // Converts the stored profile with the same call and flags that initScanView uses for the
    // slice, so a difference comes from edits in the window and not from the conversion.
    const auto stored =
        NSProfileMethods::shared().profileST2DisplayObject(scanner->DeviceType, *profile, false, false);
    if (!stored) return 0;
    // A null here is a valid argument: scanSettingNeedSync answers 1 when nothing is shown.
    const QVDisplayObject* shownObject =
        shown_ && shown_->displayObject ? shown_->displayObject.data() : nullptr;
    return scanSettingNeedSync(*stored, shownObject);
}

// Leaves the choice to decideScan and carries it out. Only the scan case goes on past the switch;
// the others end with a message or silently.
void QVScanViewWindowController::doScan() {
    const auto scanner = selectedScanner();
    const auto profile = selectedProfile();
    const ScanDecision d =
        decideScan(scanner, profile, scanMode == qv::profiles::ScanMode::CloudMode, coverViewState);
    switch (d.kind) {
    case ScanDecision::nothing:
    case ScanDecision::ignored:
        return;
    case ScanDecision::modeSheet:
        settingform::showCloudCommunicationAlert(window(), qint64(Cloud::notCloudMode), [this](int answer) {
            if (answer != kFirstButton) return;
            // After the sheet has gone, as the mode button itself would.
            QTimer::singleShot(0, this, [this] { changeScanMode(qv::profiles::ScanMode::CloudMode); });
        });
        return;
    case ScanDecision::alert:
        settingform::showPlainAlert(window(), d.alertKey.toLatin1().constData());
        return;
    case ScanDecision::scan:
        break;
    }
    // Set before the dispatch, so a second click is ignored by decideScan and a failure reported
    // early finds the bit there to clear.
    setCoverViewState(coverViewState | qint64(CoverState::scanning));
    // The store's scan action applies the slice's shown settings to the selected profile and sends
    // it; the daemon's refusal or a failed request comes back as "QVprofileScanFailed" with the
    // daemon's message.
    dispatch(ProfileCommonActionCreator::doScanAction(isScanProfileSettingNeedSync()), "doScan(_:)");
}

void QVScanViewWindowController::doScanFailed() {
    // Clears only the scanning bit; a connection wait that is also running keeps the window
    // covered.
    setCoverViewState(coverViewState & ~qint64(CoverState::scanning));
}

// ---- connecting

void QVScanViewWindowController::doConnect() {
    const auto scanner = selectedScanner();
    // Any cover bit blocks a connection, so neither a running scan nor a wait already in progress
    // can be joined by another request.
    if (selectDeviceID.isEmpty() || coverViewState != 0) return;
    // Plover gives 1 and connects by force from the first attempt. Other models start with 0 and
    // reach 1 through the take-over question or a granted admission.
    deviceConnect(scanner ? forceConnectFor(scanner->DeviceType) : 0);
}

void QVScanViewWindowController::deviceConnect(qint64 forceConnect) {
    // The wait starts before the request goes out. It ends in the error callback or in
    // handleConnectReply, where each branch stops it; a new branch has to do the same or the
    // window stays covered.
    startWaitAnimation();
    lastForceConnect = forceConnect == 1 ? 1 : 0;
    ++connectRequests;
    QVTaskController::shared().XPCActionDeviceConnect(
        forceConnect == 1 ? 1 : 0,
        [alive = alive_](const DeviceConnectResult& r) {
            // The typed result becomes a map that the lambda owns, so handleConnectReply can work
            // with it after this callback has returned.
            const QVariant reply = replyAsMap(r);
            onGui(alive, [reply](QVScanViewWindowController& self) { self.handleConnectReply(reply); });
        },
        [alive = alive_](const QVXPCError& error) {
            QV_LOG_ERROR(QStringLiteral("deviceConnect(selectDeviceID:forceConnect:): %1 (%2)")
                             .arg(error.localizedFailureReason)
                             .arg(error.code));
            onGui(alive, [](QVScanViewWindowController& self) { self.stopWaitingAnimation(); });
        });
}

// Carries out the step that connectStep reads from the reply. The wait is ended in each case, and
// where a message is shown it ends before the message goes up.
void QVScanViewWindowController::handleConnectReply(const QVariant& reply) {
    const ConnectStep step = connectStep(reply, selectDevice.DeviceType);
    if (!step.logError.isEmpty()) QV_LOG_ERROR(step.logError);
    QWidget* w = window();
    // Reports the end of the message and then lets showConnectView decide again whether the
    // connect panel belongs on the window.
    const auto thenRefresh = [this](int) {
        reportWindowState(0);
        showConnectView();
    };
    switch (step.kind) {
    case ConnectStep::stopOnly:
        stopWaitingAnimation();
        return;
    case ConnectStep::connected:
        showConnectView();
        stopWaitingAnimation();
        return;
    case ConnectStep::takeOver: {
        reportWindowState(2);
        const auto again = [this](int answer) {
            reportWindowState(0);
            // The selection is checked again, because the scanner may have disappeared from the
            // list while the question was up.
            if (answer == kFirstButton && !selectDeviceID.isEmpty()) {
                // The user agreed to take the scanner over, so this attempt uses force. Its reply
                // comes back through handleConnectReply and may raise another message.
                deviceConnect(1);
                return;
            }
            stopWaitingAnimation();
        };
        // The wait ends with the question up; its first button starts the next one.
        stopWaitingAnimation();
        if (selectDevice.DeviceType == kHarrier)
            show(w, UI::scannerToPcConnectTamarack, {selectDevice.DeviceName}, again);
        else
            show(w, UI::scannerToPcConnect, {selectDevice.DeviceName, step.pcName}, again);
        return;
    }
    case ConnectStep::notFound:
        reportWindowState(2);
        stopWaitingAnimation();
        show(w, UI::scannerNotFind, {}, thenRefresh);
        return;
    case ConnectStep::profileLimit:
        reportWindowState(2);
        stopWaitingAnimation();
        show(w, UI::scannerProfileLimit, {}, thenRefresh);
        return;
    case ConnectStep::tooManyCloud:
        reportWindowState(2);
        stopWaitingAnimation();
        show(w, UI::invalidCloudProfileCountHARRIER, {step.countOver}, [this](int answer) {
            // Only the first button leads on to deleting profiles; any other answer ends here.
            if (answer != kFirstButton) return;
            WndActionParam p;
            // The window is opened by way of the store and not directly. It is asked for as modal,
            // and no window is named to be closed.
            p.openID = QVProfileWndID::DeleteProfileWnd;
            p.closeID = QVProfileWndID::none;
            p.activeID = QVProfileWndID::Scan;
            p.action = QVProfileWndAction::open;
            p.modal = true;
            dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
                         QString::fromLatin1(ProfileActionType::WndAction),
                         QString::fromLatin1(kProfileCommonKey), QVariant::fromValue(p)),
                     "showDeleteWindow()");
            messageState &= ~qint64(2);
        });
        return;
    case ConnectStep::checkAgain: {
        auto* sheet = scanCheckAgainWndController();
        // The arguments go by position: type, name, then the flag. The sheet object is reused, so
        // they must be set before it is shown again.
        sheet->prepareShowWindow(QVariantList{selectDevice.DeviceType, selectDevice.DeviceName, false});
        if (w) qv::appkit::SheetRegistry::shared().beginSheet(w, sheet);
        stopWaitingAnimation();
        return;
    }
    }
}

QVScanCheckAgainWndController* QVScanViewWindowController::scanCheckAgainWndController() {
    // Created at first use and kept, so endRedWndSheet and deviceAdmitCheck can test the pointer
    // to learn whether the sheet was ever needed.
    if (!checkAgain_) checkAgain_ = new QVScanCheckAgainWndController(window());
    return checkAgain_;
}

void QVScanViewWindowController::endRedWndSheet() {
    if (checkAgain_ && checkAgain_->isVisible()) checkAgain_->done(QDialog::Rejected);
}

void QVScanViewWindowController::deviceAdmitCheck(const QVariantMap& userInfo) {
    // The answer counts only while the check-again sheet is up. After the user has closed it, a
    // late notification must not start a connection.
    if (!checkAgain_ || !checkAgain_->isVisible()) return;
    endRedWndSheet();
    // With no scanner selected, admitStep gives its default step, so the sheet closes and neither
    // branch below is meant to follow.
    const AdmitStep step = admitStep(userInfo, !selectDeviceID.isEmpty());
    if (step.kind == AdmitStep::reconnect) {
        // Admission was granted, so the connection is tried again, this time with force.
        deviceConnect(1);
    } else if (step.kind == AdmitStep::message) {
        settingform::showUIErrorAlert(window(), step.uiError, {}, [](int) {});
    }
}

// ---- the connect panel

void QVScanViewWindowController::showConnectView() {
    if (!connectView_) return;
    const auto remove = [this] {
        // The flag is true while the panel is up. Without this early return, each refresh would
        // pull the keyboard focus to the device list.
        if (!bRemoveConnectView) return;
        connectView_->hide();
        bRemoveConnectView = false;
        if (btnScan_) {
            btnScan_->setFocusPolicy(Qt::StrongFocus);
            btnScan_->setToolTip(QString());
        }
        if (deviceListButton_) deviceListButton_->setFocus();
    };
    // The Tamarack area offers its own Connect in the Scan button's place.
    if (tamarack_)
        tamarack_->setConnectShown(isTamarack(selectDevice.DeviceType) && deviceStateOrig == kSingleState &&
                                   !scanViewDevices.isEmpty());
    if (tutorialOn() || isTamarack(selectDevice.DeviceType)) {
        remove();
        return;
    }
    // Done before the checks below, so a panel that is already up follows a changed size of the
    // scan area.
    connectView_->setGeometry(0, 0, scanArea_->width(), scanArea_->height());
    if (deviceStateOrig != kSingleState) {
        remove();
        return;
    }
    // Already shown: a second pass would only raise it again.
    if (bRemoveConnectView) return;
    // Comes before the cloud-mode test, so the window turns to the scan view even when the panel
    // itself is then left out.
    if (currentViewID != ScanViewID::scan) currentViewID = ScanViewID::scan;
    if (scanMode == qv::profiles::ScanMode::CloudMode) return;
    bRemoveConnectView = true;
    connectView_->show();
    connectView_->raise();
    // The panel hides the Scan button from the mouse, but the Tab key could still reach it; remove
    // restores the focus policy.
    if (btnScan_) btnScan_->setFocusPolicy(Qt::NoFocus);
}

// ---- the search animation

bool QVScanViewWindowController::isAnimating() const {
    return timmer_ && timmer_->isActive();
}

void QVScanViewWindowController::startWaitAnimation() {
    // Covers the window through the waiting bit, which also makes doConnect refuse a second
    // request until stopWaitingAnimation clears it.
    setCoverViewState(coverViewState | qint64(CoverState::waiting));
    if (deviceListButton_)
        deviceListButton_->setToolTip(text("IDS_SCANVIEW_TOOLTIP_SCANNERSTATE") +
                                      text("IDS_SCANVIEW_INSEARCHING"));
    // The timer is created once and reused. A tick of 100 ms and steps of 30 degrees make one turn
    // in 1.2 seconds, and starting it while it runs only restarts the current interval.
    if (!timmer_) {
        timmer_ = new QTimer(this);
        timmer_->setInterval(100);
        connect(timmer_, &QTimer::timeout, this, [this] {
            rotateIndex = nextRotation(rotateIndex);
            if (!deviceListButton_) return;
            const int item = deviceListButton_->currentIndex();
            // Index -1 means that no entry is current. Entries whose user data is above 10 are not
            // turned.
            if (item < 0 || deviceListButton_->itemData(item).toInt() > 10) return;
            // The angle has a role of its own next to Qt::UserRole, which the test above reads, so
            // turning does not overwrite that value.
            deviceListButton_->setItemData(item, rotateIndex, Qt::UserRole + 1);
        });
    }
    timmer_->start();
}

// Can be called when no wait is running, as after a declined take-over question: the bit is then
// already clear, and the call serves to fill the device list again.
void QVScanViewWindowController::stopWaitingAnimation() {
    if (timmer_) timmer_->stop();
    setCoverViewState(coverViewState & ~qint64(CoverState::waiting));
    if (deviceListButton_) deviceListButton_->setToolTip(text("IDS_SCANVIEW_TOOLTIP_SCANNERSTATE"));
    fillDeviceList();
}

} // namespace qv::profiles

namespace qv::profiles {

// ---- social sign-in

void QVScanViewWindowController::startSocialSignIn(int provider, const QString& address) {
    // The waiting sheet is shared and not owned by this window, so its callback has to be set anew
    // for each sign-in.
    auto* sheet = QVWaitingForTokenController::shared();
    socialNetNameForScan = localizedString(socialProviderTitleKey(provider));
    // An earlier attempt is given up before the new state replaces its own; afterwards its state
    // would be lost and its wait could no longer be cancelled.
    if (!signInState_.isEmpty()) SignInReplyRouter::shared().cancel(signInState_);
    // The state is the key under which the router waits for the reply. The verifier stays with the
    // window until the returned code is exchanged, so both must come from the same attempt.
    const PendingSignIn pending = PendingSignIn::make();
    signInState_ = pending.state;
    signInVerifier_ = pending.verifier;
    QPointer<QVScanViewWindowController> self(this);
    // The wait is registered before the page is opened, so that even a quick reply finds its
    // receiver.
    SignInReplyRouter::shared().wait(pending.state, [alive = alive_](const QString& url) {
        onGui(alive, [url](QVScanViewWindowController& self) { self.handleGetURLEventForSCANSocial(url); });
    });
    // The shared sheet can outlive this window, so the callback goes through a QPointer, which
    // turns null when the window is destroyed.
    sheet->backtoLocalMode = [self] {
        if (self) self->backtoLocalMode();
    };
    sheet->showWaitingSheetOnParent(window());
    const auto url = socialLoginURL(address, socialProviderDomain(provider), pending);
    if (!url) return; // the sheet stays until it is cancelled
    sheet->setViewInfo(true);
    const QUrl target(*url);
    // A supplied openURL takes the place of the desktop service. A failure is logged and the sheet
    // stays up, which leaves the user its Cancel button.
    if (openURL ? !openURL(target) : !QDesktopServices::openUrl(target))
        QV_LOG_ERROR(QStringLiteral("the sign-in page could not be opened"));
}

void QVScanViewWindowController::endSignInWait(qint64 envError, const QVariantList& arguments) {
    // The sheet closes before the alert opens, so the alert does not have to share the window with
    // it.
    QVWaitingForTokenController::shared()->closeWaitingSheet();
    settingform::showEnvErrorAlert(window(), envError, arguments, [](int) {});
}

void QVScanViewWindowController::handleGetURLEventForSCANSocial(const QString& url) {
    // The reply has used up this state; clearing it keeps backtoLocalMode from cancelling a wait
    // that is over.
    signInState_.clear();
    auto* sheet = QVWaitingForTokenController::shared();
    // The sheet is no longer waiting, for instance after a cancel, so the reply is dropped without
    // a message.
    if (!sheet->b_socialWaiting) return;
    // From here on the code is being evaluated and exchanged, and a cancel in the middle would
    // compete with the answer.
    sheet->btnCancel()->setEnabled(false);
    const SignInReply reply = signInReply(url);
    if (!reply.code) {
        QV_LOG_ERROR(reply.logLine);
        endSignInWait(qint64(reply.error), {});
        return;
    }
    // With nothing installed to exchange the code, the wait ends with an alert; otherwise the
    // sheet would stay up with its Cancel button disabled.
    if (!exchangeSignInCode) {
        endSignInWait(qint64(QVEnvErrorCode::userLocked), {socialNetNameForScan});
        return;
    }
    exchangeSignInCode(*reply.code, signInVerifier_, [alive = alive_](bool ok, const QVariantMap& info) {
        // The answer may come on the cloud client's thread; the window acts on its own. The account
        // password in `info` is never logged.
        onGui(alive, [ok, info](QVScanViewWindowController& self) {
            if (ok) {
                QVWaitingForTokenController::shared()->closeWaitingSheet();
                self.hookCalls << QStringLiteral("setSocialInfo");
                return;
            }
            // A missing or non-integer code becomes nullopt, so signInErrorFor can tell it from a
            // real code 0.
            const QVariant code = info.value(QStringLiteral("cloud_error_code"));
            const auto raw =
                qv::plist::variantIsInteger(code) ? std::optional<qint64>(code.toLongLong()) : std::nullopt;
            const QVEnvErrorCode error = signInErrorFor(raw);
            // The network's name is passed along for userLocked only; the other errors go out
            // without arguments.
            self.endSignInWait(qint64(error), error == QVEnvErrorCode::userLocked
                                                  ? QVariantList{self.socialNetNameForScan}
                                                  : QVariantList{});
        });
    });
}

void QVScanViewWindowController::backtoLocalMode() {
    // The cancel needs the state, so it comes before the clearing; reversed, the router would go
    // on waiting for a reply.
    if (!signInState_.isEmpty()) SignInReplyRouter::shared().cancel(signInState_);
    signInState_.clear();
    // changeScanMode writes the file and calls the daemon, so it is skipped when the window is
    // already in normal mode.
    if (scanMode != qv::profiles::ScanMode::NormalMode) changeScanMode(qv::profiles::ScanMode::NormalMode);
}

} // namespace qv::profiles
