// The edit window's Save: the form's checks, the taken-name question, the merge of the form into the
// profile and device lists, the daemon's answer, the hand-over of the profile to the scanner, and how
// the window is left with or without unsaved changes. Every reply from the daemon's threads comes
// back to the GUI thread before it touches the window.
#include "qv/profiles/edit/QVEditProfileWindowController.h"

#include "QVMonitorConfigController.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/Vocabulary.h"
#include "qv/profiles/edit/AINotices.h"
#include "qv/profiles/edit/CommonFuncForEdit.h"
#include "qv/profiles/edit/ProfileNames.h"
#include "qv/profiles/main/QVProfileIndicator.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/settingform/FormAlerts.h"
#include "qv/profiles/settingform/QVProfileContentController.h"
#include "qv/profiles/settingform/ServiceChangeRules.h"
#include "qv/profiles/store/InfoGatherProfileLogSink.h"
#include "qv/profiles/store/ProfileActionCreator.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/ProfileStoreClient.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"
#include "dazu/common/TutorialWindow/QVTutorialGuideView.h"
#include "qv/appkit/AppKit.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUuid>

#include <atomic>
#include <thread>

namespace qv::profiles {

using settingform::kFirstButton;

namespace {

constexpr qint64 kUITypeCancel = 0, kUITypeSameName = 2, kUITypeNameEmpty = 6, kUIDeviceInUseForEdit = 23;
constexpr char kQuvindraMail[] = "Quvindra Mail";

// The profile type as a plain number, worked out from the whole object and not from Destination
// alone. The save, apply and copy paths compare it with 4 for a network folder, and the copy with
// 2 for a service profile.
qint64 kindOf(const QVDisplayObject& d) {
    return qint64(NSProfileMethods::distinguishProfileType(d));
}

// A missing control reads as 0, so an object without a Destination is treated like Destination 0
// and skips the branches for 2, 3 and 4.
qint64 valueOf(const ControlPtr& c) {
    return c ? c->value : 0;
}

QString strOf(const ControlPtr& c) {
    return c && c->strValue ? *c->strValue : QString();
}

// Both ids are read anew at each call, since the user may sign in or out of the cloud while the
// window is open. An id that is missing, or an AccountID that is no string, leaves its field as it
// was made.
profile_names::Owners owners() {
    profile_names::Owners o;
    if (const auto common = QVProfileCommon::getCommonData(QVProfileCommon::currentState()))
        o.commonUserID = common->UserID;
    if (const auto account = qv::dazu::qcloudInfoReader()(QStringLiteral("AccountID"));
        account && account->typeId() == QMetaType::QString)
        o.accountID = account->toString();
    return o;
}

std::optional<QVDevice> selectDevice() {
    const auto common = QVProfileCommon::getCommonState(QVProfileCommon::currentState());
    return common ? deviceFrom(common->value(QLatin1String(COMMON_KEY_SELECTDEVICE))) : std::nullopt;
}

void focus(QWidget* window, QWidget* control) {
    if (!window || !control) return;
    control->setFocus(Qt::OtherFocusReason);
}

// The lists a save sends: the scanner's profiles as its list of ids, the scanner replaced in place
// in the device list, and the common slice as it is after the save.
struct SavedLists {
    QList<QVProfile> main, all;
    QVDevice device;
    QList<QVDevice> devices;
    QVariantMap common;
};

// Builds the whole message of a save without touching the store or the window: `device` comes by
// value and the lists are copied. With the profiles A and B in `main`, the scanner's list becomes
// two entries, A then B, in that order.
SavedLists savedLists(const QVariantMap& common, QVDevice device, const QList<QVDevice>& devices,
                      const QList<QVProfile>& main, const QList<QVProfile>& all) {
    SavedLists out;
    out.main = main;
    out.all = all;
    // The scanner's list is built anew from `main`, so an id that `main` no longer holds drops
    // out, and the order is the one of `main`.
    device.Profiles.clear();
    for (const QVProfile& p : main) {
        QVProfileSimple entry;
        entry.ID = p.ProfileID;
        entry.LCDDisplay = 1;
        device.Profiles << entry;
    }
    out.device = device;
    out.devices = devices;
    // The scanner is matched by serial number and replaced where it stands. If the list does not
    // hold it, it is not added.
    for (QVDevice& each : out.devices)
        if (each.DeviceSerialNo == device.DeviceSerialNo) each = device;
    out.common = common;
    // Only these three keys are replaced; whatever else the common slice holds passes through
    // unchanged.
    out.common.insert(QLatin1String(COMMON_KEY_PROFILES), QVariant::fromValue(all));
    out.common.insert(QLatin1String(COMMON_KEY_DEVICES), QVariant::fromValue(out.devices));
    out.common.insert(QLatin1String(COMMON_KEY_SELECTDEVICE), QVariant::fromValue(device));
    return out;
}

// A reply from the daemon's threads, run on the GUI thread while the window is there.
template <class F>
void onMain(const std::shared_ptr<ReplyInbox>& inbox, QVEditProfileWindowController* window, F step) {
    ReplyInbox::post(inbox, [window, step = std::move(step)]() mutable { step(window); });
}

// The window's own copy of `d` (the slice's object stays as the store has it) named `name`, its
// explanation without blanks at its ends.
QSharedPointer<QVDisplayObject> namedCopy(const QVDisplayObject& d, const QString& name) {
    QSharedPointer<QVDisplayObject> c = d.copy();
    // An object without a name control gets a new one, so that the name can be stored in any case.
    if (!c->SettingName) c->SettingName = ControlPtr::create();
    c->SettingName->strValue = name;
    if (c->Explanation && c->Explanation->strValue)
        c->Explanation->strValue = profile_names::trimmed(*c->Explanation->strValue);
    return c;
}

} // namespace

// Turns the daemon's answer to a save into what saveResult does: whether it counts as success,
// which kind of message it gets, with which number, and whether the answer to the message reloads
// the profiles (syncAnswer). It has no side effects, so a new code needs a place here and nothing
// more.
SaveResultAlert saveResultAlert(qint64 code, bool profileChanged) {
    using K = SaveResultAlert::Kind;
    switch (code) {
    case 0:
        return {true, K::none, 0, false};
    case 32:
    case 39:
    case 41:
    case 48:
    case 4137:
    case 4144:
        // Icons the scanner cannot show: only a save with unsaved changes is refused.
        if (!profileChanged) return {true, K::none, 0, false};
        // The same code has two outcomes: 41 with no unsaved changes is a success, 41 with unsaved
        // changes is an alert whose answer passes the profile on and reloads.
        return {false, K::managerError, code, true};
    case 16:
        // The daemon's code is replaced by the number of a message here. Code 4112 shows the same
        // message, but its answer does not reload.
        return {false, K::uiError, kUIDeviceInUseForEdit, true};
    case 19:
        return {false, K::managerError, code, true};
    case 25:
    case 4121:
        return {false, K::version, code, false};
    case 4112:
        return {false, K::uiError, kUIDeviceInUseForEdit, false};
    case 4099:
    case 4115:
    case 4129:
    case 4130:
    case 4131:
    case 4132:
    case 4133:
    case 4134:
        return {false, K::managerError, code, false};
    default:
        // Reached only by codes without a case above, which is why 16, 19 and 25 are left out of
        // these ranges. Code 22 gives a store error; code 9 falls through to the result below, for
        // which saveResult closes the indicator and shows no message.
        if ((code >= 1 && code <= 8) || code == 17 || code == 18 || (code >= 20 && code <= 24) || code == 40)
            return {false, K::storeError, code, false};
        return {false, K::none, code, false};
    }
}

// One configuration in the mode is enough for the notice, and a scanner that supports the mode
// never gets it.
bool needsEScanModeNotice(const QVProfile& current, bool supported) {
    if (supported) return false;
    for (const QVConfig& c : current.Configs)
        if (c.EScanMode == 1) return true;
    return false;
}

// ---- the checks -------------------------------------------------------------------------------

bool QVEditProfileWindowController::profileSaveCheck() {
    // Shared by save, apply and copy. The checks run in a fixed order and stop at the first that
    // fails: hand-off target, name, folder, and for the user's own profiles the service, the mail
    // address and the hand-off settings. True means the caller may go on; nothing has been written
    // by then.
    QWidget* w = window();
    if (!qvDisplayObject || !form_) return false;
    QVDisplayObject& d = *qvDisplayObject;
    // A hand-off application saves only where it can be reached; `configured`: the user's hand-off
    // settings chose where.
    int configured = 0;
    // `configured` is filled in by this check and needed again by sharePointReady at the end, so
    // this call has to come first.
    if (!form_checks::handOffTargetReachable(w, d, false, &configured)) return false;
    const QString name =
        profile_names::trimmed(form_->txtProfileName ? form_->txtProfileName->text() : QString());
    // The name is trimmed before the test, so one made only of blanks counts as empty.
    if (name.isEmpty()) {
        settingform::showUIErrorAlert(w, kUITypeNameEmpty, {}, {});
        focus(w, form_->txtProfileName);
        return false;
    }
    const qint64 destination = valueOf(d.Destination);
    // A network-folder profile that the user did not create skips the folder check and all that
    // follows; for it the hand-off target and the name are enough.
    if (destination == 4 && !bCreateByUser) return true;
    if (!form_->saveFolderCheck()) {
        if (!w) return false;
        QWidget* control = nullptr;
        // The focus goes to the control that can mend the folder: the internet pane's button for
        // destinations 2 and 3, the path field for 4, the folder pane's button for the rest. A
        // pane that is missing gives null, which focus() passes over.
        if (destination == 2 || destination == 3)
            control = form_->internetPane ? form_->internetPane->btnFolderSetting : nullptr;
        else if (destination == 4)
            control = form_->txtFilePathForNP;
        else
            control = form_->folderPane ? form_->folderPane->btnFolderSetting : nullptr;
        focus(w, control);
        return false;
    }
    if (!bCreateByUser) return true;
    if (!form_checks::serviceChosen(w, *form_)) return false;
    if (!form_checks::mailAddressKnown(w, d)) return false;
    if (valueOf(d.ApplicationID) != 411) return true;
    // The SharePoint Online hand-off saves only once its settings have been shown; else they open.
    if (form_checks::sharePointReady(configured)) return true;
    // The settings open after this check has returned false and the save has ended. The timer is
    // bound to the window, so it does not fire once the window is destroyed.
    QTimer::singleShot(100, this, [this] { settingAction(); });
    return false;
}

void QVEditProfileWindowController::settingAction() {
    // A menu cover still attached to the window is taken off first; setting a null parent also
    // hides it.
    if (coverViewForMenu_ && coverViewForMenu_->parentWidget()) coverViewForMenu_->setParent(nullptr);
    if (form_ && form_->folderPane) form_->folderPane->appSettingAction(true);
}

// For a save or an apply the selected id is passed along, as a profile may keep its own name. For
// a copy no id is passed: the copy stands beside its source, so the unchanged name "Invoices" has
// to count as taken.
bool QVEditProfileWindowController::sameNameCheck(bool typeCopy) {
    if (!form_ || !qvDisplayObject) return false;
    QLineEdit* field = form_->txtProfileName;
    // A name being typed reaches the form first.
    if (field && field->hasFocus() &&
        (!qvDisplayObject->SettingName || !qvDisplayObject->SettingName->strValue ||
         field->text() != *qvDisplayObject->SettingName->strValue)) {
        // A field in the middle of typing may hold text the display object does not have yet.
        // Moving the focus ends the typing, and controlTextDidChange then takes the text over
        // before the name is read.
        if (QWidget* w = window()) w->setFocus(Qt::OtherFocusReason);
        form_->controlTextDidChange();
    }
    const QString name = profile_names::trimmed(field ? field->text() : QString());
    return profile_names::nameTaken(name, arrMain, kindOf(*qvDisplayObject), owners(),
                                    typeCopy ? QString() : selectProfileID);
}

// Proposes a free name among the scanner's profiles of the same type and owners. The name held in
// qvDisplayObjectCopy goes along as the base, or an empty one when there is no such copy.
QString QVEditProfileWindowController::getProfileName(const QString& profileName) const {
    const QString base = qvDisplayObjectCopy ? strOf(qvDisplayObjectCopy->SettingName) : QString();
    return profile_names::freeName(profileName, arrMain, qvDisplayObject ? kindOf(*qvDisplayObject) : 0,
                                   owners(), base);
}

// ---- the save ---------------------------------------------------------------------------------

void QVEditProfileWindowController::saveProfileAction() {
    // The entry of the Save button. From here a save goes one of three ways: through the name
    // question, through the scanner's state for a network folder, or through the notice and then
    // saveProfile. All of them end in saveEditProfile.
    if (waitingForDaemon || !qvDisplayObject || !form_) return;
    if (!profileSaveCheck()) return;
    const bool taken = sameNameCheck(false);
    // A taken name leads to the question only for the user's own profile; for any other the save
    // goes on with the name as it is.
    if (taken && bCreateByUser) {
        // A network folder first asks whether the scanner can take the profile.
        if (valueOf(qvDisplayObject->Destination) == 4)
            saveAfterNPState(true);
        else
            askSameName();
        return;
    }
    const auto device = selectDevice();
    if (!device) return;
    // The notice may wait for the user before it runs the continuation, and the window may be gone
    // by then.
    const QPointer<QVEditProfileWindowController> self(this);
    form_checks::afterArabicNotice(window(), *device, [self] {
        if (self) self->saveProfile();
    });
}

void QVEditProfileWindowController::askSameName() {
    if (!form_) return;
    const QString name = profile_names::trimmed(form_->txtProfileName->text());
    // Kept in a member because the answer arrives later; saveSameCallBack uses exactly the name
    // that the message showed.
    newProfileName = getProfileName(name);
    settingform::showUIErrorAlert(window(), kUITypeSameName, {name, newProfileName},
                                  [this](int answer) { saveSameCallBack(answer); });
}

void QVEditProfileWindowController::saveSameCallBack(int response) {
    if (response != kFirstButton || !qvDisplayObject) return;
    qvDisplayObject = namedCopy(*qvDisplayObject, newProfileName);
    // Goes past saveProfile on purpose: for a network folder the scanner was asked before the
    // question, and saveProfile would ask it again.
    saveEditProfile();
}

void QVEditProfileWindowController::saveProfile() {
    if (!qvDisplayObject || !form_) return;
    qvDisplayObject =
        namedCopy(*qvDisplayObject,
                  profile_names::trimmed(form_->txtProfileName ? form_->txtProfileName->text() : QString()));
    const QString id = strOf(qvDisplayObject->ProfileID);
    // A save replaces an entry that exists and never adds one, so an id unknown to the scanner's
    // list ends it here.
    if (id.isEmpty() || !findProfile(arrMain, id)) {
        QV_LOG_ERROR(QStringLiteral("saveEditProfile error!"));
        return;
    }
    // A user's network folder asks the scanner first, and saveAfterNPState then calls
    // saveEditProfile itself. The save that follows a delete (isAutoSelAfterDelete) skips the
    // question.
    if (valueOf(qvDisplayObject->Destination) == 4 && !isAutoSelAfterDelete && bCreateByUser) {
        saveAfterNPState(false);
        return;
    }
    saveEditProfile();
}

// Gathers what the save needs from the store, folds the form into the stored profile, and lets the
// cloud go first where the destination asks for it. The lists are not changed here; that is left
// to sendEditProfile, once the cloud step, if any, has succeeded.
void QVEditProfileWindowController::saveEditProfile() {
    const auto common = QVProfileCommon::getCommonState(QVProfileCommon::currentState());
    const auto device =
        common ? deviceFrom(common->value(QLatin1String(COMMON_KEY_SELECTDEVICE))) : std::nullopt;
    const auto devices =
        common ? devicesFrom(common->value(QLatin1String(COMMON_KEY_DEVICES))) : std::nullopt;
    const QString id = qvDisplayObject ? strOf(qvDisplayObject->ProfileID) : QString();
    const auto stored = findProfile(arrMain, id);
    if (!device || !devices || id.isEmpty() || !stored) {
        QV_LOG_ERROR(QStringLiteral("saveEditProfile error!"));
        return;
    }
    QVDisplayObject& d = *qvDisplayObject;
    // The state before the save, kept for the usage log, which compares old and new once the save
    // has been sent or taken.
    selectProfileForSave = *stored;
    QVProfileIndicator& indicator = QVProfileIndicator::Shared(QVProfileWndID::EditProfile);
    // Put up only when it is not showing yet, so that an indicator an earlier step opened is not
    // counted twice.
    if (indicator.IndicatorCount() == 0) indicator.showIndicatorWindow(window());
    const qint64 kind = kindOf(d);
    // With ProfileSync 1 on a scanner of type 52, a stored ContinueScan of 2 outlives a form that
    // shows 0. Without this the save would overwrite the 2 with 0. A form value of 1, or a stored
    // value other than 2, is written as it stands.
    const auto comSetting = comSettingFrom(common->value(QLatin1String(COMMON_KEY_COMMON)));
    if (comSetting && comSetting->ProfileSync == 1 && device->DeviceType == 52 && stored->ContinueScan == 2 &&
        d.ContinueScan && d.ContinueScan->value == 0)
        d.ContinueScan->value = 2;
    if (d.SNetworkFolderInfo) {
        // The folder object is copied before it is changed, because copying the display object
        // alone may leave this part shared with the store's slice.
        d.SNetworkFolderInfo = d.SNetworkFolderInfo->copy();
        if (kind == 4) {
            // IsRequestAuth for a network folder: 0 in the save after a delete, 2 kept when it is
            // already 2, otherwise 1. Any other kind of profile gets 0, so a former network folder
            // that now saves locally asks for no authentication.
            if (isAutoSelAfterDelete)
                d.SNetworkFolderInfo->IsRequestAuth = 0;
            else if (d.SNetworkFolderInfo->IsRequestAuth != 2)
                d.SNetworkFolderInfo->IsRequestAuth = 1;
        } else {
            d.SNetworkFolderInfo->IsRequestAuth = 0;
        }
    }
    // The form is laid over the stored profile and not over an empty one, so fields the form does
    // not carry keep their stored values.
    QVProfile profile = *stored;
    NSProfileMethods::shared().DisplayObject2ProfileST(d, profile);
    const QVUpdateProfileType change =
        ProfileActionContext::shared().completed().cloud->checkProfileDestination(d, *stored);
    // Without a cloud step the profile goes straight to the daemon. Otherwise the version the
    // cloud returned is sent, which carries its new revision; after a failure nothing is sent, and
    // the indicator has been closed by then.
    if (cloudSaveStep(change, bCreateByUser) == CloudSaveStep::none) {
        sendEditProfile(profile);
        return;
    }
    communicateQCloudForProfileType(profile, *device, change,
                                    [](QVEditProfileWindowController* e, std::optional<QVProfile> saved) {
                                        if (saved) e->sendEditProfile(*saved);
                                    });
}

// The store is read again instead of taking the values of saveEditProfile, since a cloud request
// may lie between the two and the lists may have changed meanwhile. Each early end has to close
// the indicator that saveEditProfile put up.
void QVEditProfileWindowController::sendEditProfile(const QVProfile& profile) {
    const auto common = QVProfileCommon::getCommonState(QVProfileCommon::currentState());
    const auto device =
        common ? deviceFrom(common->value(QLatin1String(COMMON_KEY_SELECTDEVICE))) : std::nullopt;
    const auto devices =
        common ? devicesFrom(common->value(QLatin1String(COMMON_KEY_DEVICES))) : std::nullopt;
    if (!device || !devices || !qvDisplayObject || !form_) {
        QVProfileIndicator::Shared(QVProfileWndID::EditProfile).closeIndicatorWindow();
        QV_LOG_ERROR(QStringLiteral("saveEditProfile error!"));
        return;
    }
    const QVDisplayObject& d = *qvDisplayObject;
    const QString id = profile.ProfileID;
    const qint64 kind = kindOf(d);
    // The profile is replaced in copies of both lists, the scanner's and the complete one. The
    // window's own lists stay as they are, so a refused save leaves nothing to roll back here.
    QList<QVProfile> main = arrMain;
    QList<QVProfile> all = allProfiles;
    for (QVProfile& p : main)
        if (p.ProfileID == id) {
            p = profile;
            break;
        }
    for (QVProfile& p : all)
        if (p.ProfileID == id) {
            p = profile;
            break;
        }
    const SavedLists lists = savedLists(*common, *device, *devices, main, all);
    // The folder is created before the lists go out, so that it exists when the daemon takes the
    // profile.
    form_->createUserFolder(valueOf(d.NotRegisterToDazu));
    selectProfileForSaveEdit = profile;
    // The same three conditions under which saveProfile asks the scanner's state: a network
    // folder, not after a delete, created by the user. Together they give 1, anything else 0.
    const qint64 forNP = kind == 4 && !isAutoSelAfterDelete && bCreateByUser ? 1 : 0;
    // Holds off further saves, applies and copies until the daemon answers; saveResult and the
    // error path below both clear it.
    waitingForDaemon = true;
    const std::shared_ptr<ReplyInbox> inbox = inbox_;
    // In turn with the store's own profile changes, so that the daemon never takes two at once.
    ProfileCommonActionCreator::saveEditedLists(
        lists.common, id, forNP,
        [inbox, self = this, kind](qint64 code) {
            // `kind` is the one at the time of sending. The form may show something else when the
            // answer comes, so it is not worked out again.
            onMain(inbox, self,
                   [code, kind](QVEditProfileWindowController* e) { e->saveResult(code, kind); });
        },
        [inbox, self = this](const QVariant& error) {
            const qint64 code = error.toLongLong();
            onMain(inbox, self, [code](QVEditProfileWindowController* e) {
                e->waitingForDaemon = false;
                QVProfileIndicator::Shared(QVProfileWndID::EditProfile).closeIndicatorWindow();
                // An error of 0 has nothing to tell: the window is released and the indicator
                // closed, but no message is dispatched.
                if (code == 0) return;
                e->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
                                QString::fromLatin1(ProfileActionType::ShowErrorMsg),
                                QString::fromLatin1(kProfileCommonKey), QVariant(code)),
                            "saveEditProfile");
            });
        });
    // A network-folder save is logged once the daemon has taken it.
    if (kind != 4) writeEditUsageLog(selectProfileForSave, selectProfileForSaveEdit);
}

// Runs on the GUI thread with the daemon's code. On success the profile goes to the scanner and
// the lists are reloaded, with the indicator left up meanwhile; on failure the indicator closes
// and saveResultAlert names the message.
void QVEditProfileWindowController::saveResult(qint64 code, qint64 kind) {
    waitingForDaemon = false;
    const SaveResultAlert r = saveResultAlert(code, bProfileChanged);
    QWidget* w = window();
    if (r.success) {
        if (kind == 4) {
            bProfileChanged = false;
            // The log that sendEditProfile left out for a network folder is written here, now that
            // the daemon has taken the profile.
            writeEditUsageLog(selectProfileForSave, selectProfileForSaveEdit);
        }
        // Set before the reload, so that it already stands when the reloaded state arrives. If the
        // reload cannot be dispatched, no state will come, and the flag and the indicator are
        // taken back at once.
        bWindowClose = true;
        changeProfileSyncToScan();
        if (!dispatchReload()) {
            QVProfileIndicator::Shared(QVProfileWndID::EditProfile).closeIndicatorWindow();
            bWindowClose = false;
        }
        return;
    }
    QVProfileIndicator::Shared(QVProfileWndID::EditProfile).closeIndicatorWindow();
    // Code 4130 comes first because its answer leads to the network folder's credentials and not
    // to a reload. The remaining codes follow syncAnswer. Only the uiError and managerError
    // messages below use this callback.
    const settingform::AlertReply answer =
        code == 4130   ? settingform::AlertReply([this](int a) { authErrForNPCallBack(a); })
        : r.syncAnswer ? settingform::AlertReply([this](int a) { profileSyncCallBack(a); })
                       : settingform::AlertReply([this](int a) { noActionPCallBack(a); });
    using K = SaveResultAlert::Kind;
    switch (r.kind) {
    case K::uiError:
        settingform::showUIErrorAlert(w, r.code, {}, answer);
        break;
    case K::managerError:
        // Set before the alert appears, so that the flag stands when the answer reaches
        // authErrForNPCallBack.
        if (code == 4130) isSaveProfileToScanViewForNP = true;
        settingform::showManagerErrorAlert(w, r.code, answer);
        break;
    case K::version:
        settingform::showVersionAlert(w);
        break;
    case K::storeError:
        // These codes are told through the store, as an action for the common slice, and not by an
        // alert of this window.
        dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
                     QString::fromLatin1(ProfileActionType::ShowErrorMsg),
                     QString::fromLatin1(kProfileCommonKey), QVariant(code)),
                 "saveResult");
        break;
    case K::none:
        break;
    }
}

// The button makes no difference; the message only had to be read. The flag and the indicator move
// together: bWindowClose is raised only if the indicator was really shown, and dropped only if it
// was really closed.
void QVEditProfileWindowController::profileSyncCallBack(int) {
    QVProfileIndicator& indicator = QVProfileIndicator::Shared(QVProfileWndID::EditProfile);
    if (indicator.showIndicatorWindow(window())) bWindowClose = true;
    changeProfileSyncToScan();
    if (!dispatchReload() && indicator.closeIndicatorWindow()) bWindowClose = false;
}

void QVEditProfileWindowController::noActionPCallBack(int) {
    dispatch(qv::redux::makeAction<qv::redux::BaseAction>(QStringLiteral("action"), QString()),
             "noActionPCallBack");
}

// Tells the scanner that the selected profile has changed. It reads the store and not the form's
// lists, and ends quietly when the scanner, the profiles or the selected one are missing. Which
// profiles are announced, and whether their content goes along, depends on the scanner's type.
void QVEditProfileWindowController::changeProfileSyncToScan() {
    const auto common = QVProfileCommon::getCommonState(QVProfileCommon::currentState());
    if (!common) return;
    const auto device = deviceFrom(common->value(QLatin1String(COMMON_KEY_SELECTDEVICE)));
    const auto profiles = profilesFrom(common->value(QLatin1String(COMMON_KEY_PROFILES)));
    if (!device || !profiles || profiles->isEmpty()) return;
    auto p = findProfile(*profiles, selectProfileID);
    if (!p) return;
    std::optional<QVProfile> carried;
    switch (deviceType) {
    case 17:
    case 19:
    case 51:
    case 52: {
        // Nothing when the scan side has not set the link; the profile then counts as one that is
        // not selected there.
        const std::optional<QString> scanID =
            scanLink.selectedProfileID ? scanLink.selectedProfileID() : std::nullopt;
        // Types 17, 19, 51 and 52 hear only of profiles the user created.
        if (!bCreateByUser) return;
        // A profile with destination 2 or 3 that the scan side does not have selected raises its
        // add/edit check. If the scan side has selected "P1" and "P1" was edited, the check is
        // left alone; for "P2" it is set.
        if ((p->Destination == 2 || p->Destination == 3) && (!scanID || *scanID != selectProfileID) &&
            scanLink.setAddEditCheck)
            scanLink.setAddEditCheck(true);
        QVProfile sent = *p;
        if (qvDisplayObject) NSProfileMethods::shared().DisplayObject2ProfileST(*qvDisplayObject, sent);
        // Types 51 and 52 get the profile itself, with the form's values laid over the stored
        // ones. Types 17 and 19 get only its id.
        if (deviceType == 51 || deviceType == 52) carried = sent;
        break;
    }
    case 16:
    case 32:
        // Types 16 and 32 hear of it only in local mode and only for destination 0. An unset
        // isLocalMode counts as not local.
        if (!(scanLink.isLocalMode && scanLink.isLocalMode()) || p->Destination != 0) return;
        break;
    default:
        break;
    }
    // Nobody waits for this call: its errors go to the log alone, and the reload that the callers
    // start next does not depend on it.
    QVTaskController::shared().XPCDeviceProfileChange(
        device->DeviceSerialNo, selectProfileID, carried,
        [](qint64 c) { QV_LOG_ERROR(QStringLiteral("profile sync to scanView. errorCode = [%1]").arg(c)); },
        [](const QVXPCError& e) {
            QV_LOG_ERROR(QStringLiteral("profile sync to scanView failed: %1 (%2)")
                             .arg(e.localizedFailureReason)
                             .arg(e.code));
        });
}

// ---- the v-ozav mode ---------------------------------------------------------------------------

void QVEditProfileWindowController::runEScanModeCheck() {
    const auto common = QVProfileCommon::getCommonState(QVProfileCommon::currentState());
    if (!common) return;
    const auto profiles = profilesFrom(common->value(QLatin1String(COMMON_KEY_PROFILES)));
    const auto device = deviceFrom(common->value(QLatin1String(COMMON_KEY_SELECTDEVICE)));
    if (!profiles || !device) return;
    // The profile looked at is the scanner's current one, which need not be the one selected in
    // this window.
    const auto current = findProfile(*profiles, device->CurrentProfileID);
    if (!current ||
        !needsEScanModeNotice(*current, NSProfileMethods::shared().eScanModeSupportCheck(device->DeviceType)))
        return;
    settingform::showUIErrorAlert(window(), 20, {}, [this](int answer) { eScanModeCallBack(answer); });
}

void QVEditProfileWindowController::eScanModeCallBack(int response) {
    if (response == kFirstButton) {
        // The profile as the form shows it, without the mode the scanner lacks, is written.
        applyProfileAction();
        // applyProfileAction takes over from here with its own indicator and reload, so the steps
        // below must not run as well.
        return;
    }
    QVProfileIndicator& indicator = QVProfileIndicator::Shared(QVProfileWndID::EditProfile);
    // Any other button writes nothing: the lists are loaded again from the daemon, and
    // bWindowClose follows whether the indicator was shown.
    bWindowClose = indicator.showIndicatorWindow(window());
    changeProfileSyncToScan();
    if (!dispatchReload() && indicator.closeIndicatorWindow()) bWindowClose = false;
}

// ---- what the daemon and the scanners report --------------------------------------------------

void QVEditProfileWindowController::showProfileSyncMsg(const QVariantMap& userInfo) {
    // An answer without a readable "Error Code" is dropped here, and the usage log at the end is
    // not written for it either.
    const QVariant value = userInfo.value(QStringLiteral("Error Code"));
    if (!value.isValid() || !value.canConvert<qint64>()) return;
    // Codes without a message of their own (success among them) show nothing.
    const qint64 code = value.toLongLong();
    QWidget* w = window();
    const auto sync = [this](int a) { profileSyncCallBack(a); };
    switch (code) {
    case 16:
    case 4112:
        // A scanner in use has two wordings: 23 for a profile the user created, 24 for any other.
        settingform::showUIErrorAlert(w, bCreateByUser ? 23 : 24, {}, {});
        break;
    case 25:
    case 4121:
        settingform::showVersionAlert(w);
        break;
    case 4130:
        // The opposite of saveResult, which raises the flag for this code: after an apply the
        // alert has no callback, so no save is to follow the credentials.
        isSaveProfileToScanViewForNP = false;
        settingform::showManagerErrorAlert(w, code, {});
        break;
    case 41:
    case 48:
    case 4137:
    case 4144:
        // These four reload the profiles once the alert is answered. The codes 32 and 39 in the
        // next group are only told.
        settingform::showManagerErrorAlert(w, code, sync);
        break;
    case 19:
    case 4115:
    case 32:
    case 4099:
    case 4129:
    case 4131:
    case 4132:
    case 4133:
    case 4134:
    case 39:
        settingform::showManagerErrorAlert(w, code, {});
        break;
    default:
        break;
    }
    // A network-folder apply the daemon took (or took with a notice) is logged now.
    if (qvDisplayObject && kindOf(*qvDisplayObject) == 4 && (code == 0 || code == 19 || code == 30))
        writeEditUsageLog(selectProfileForApply, selectProfileForApplyEdit);
}

void QVEditProfileWindowController::deviceStateChange(const QVariantMap& userInfo) {
    // While the tutorial is switched on, the reports of scanners are ignored, so no disconnect
    // message breaks into it.
    if (qv::dazu::QVTutorialConfig::shareInstance()->readTutorial_tutorialSwitch()) return;
    // Only a report that brings the scanner as a map is used; anything else changes neither the
    // hold state nor the messages.
    if (userInfo.value(QLatin1String(COMMON_KEY_SELECTDEVICE)).typeId() != QMetaType::QVariantMap) return;
    currentHoldState = 1;
    form_checks::tellDisconnectOnce(window(), userInfo,
                                    valueOf(qvDisplayObject ? qvDisplayObject->Destination : ControlPtr()),
                                    deviceType, deviceDisconnectMsgShow);
}

void QVEditProfileWindowController::getSelDeviceCurrentHoldState(const QVariantMap& userInfo) {
    // Only whole-number types are taken. A text or a missing value leaves currentHoldState as it
    // was and does not turn it into 0.
    const QVariant v = userInfo.value(QStringLiteral("CurrentHoldState"));
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt ||
        v.typeId() == QMetaType::ULongLong)
        currentHoldState = v.toLongLong();
}

// ---- leaving the window -----------------------------------------------------------------------

bool QVEditProfileWindowController::dispatchReload() {
    // Starts a fresh load of all profiles through the daemon: XPCProfileOpen fetches them, and
    // profileOpenState turns the result into the state the store takes. True means the action was
    // dispatched or there is no store, not that the profiles have arrived. False comes only from
    // an exception, and the callers then take back their indicator and flag.
    auto& tasks = QVTaskController::shared();
    const auto action = ProfileStoreClient::initAction(
        0,
        [&tasks](auto handler, auto errorHandler) {
            tasks.XPCProfileOpen(
                [handler](const ProfileOpenResult& r) { handler(ProfileStoreClient::profileOpenState(r)); },
                [errorHandler](const QVXPCError& error) { errorHandler(qint64(error.code)); });
        },
        {}, nullptr);
    const auto store = ProfileStore::shared();
    if (!store) return true;
    try {
        store->dispatch(action);
        return true;
    } catch (const std::exception& e) {
        QV_LOG_ERROR(
            QStringLiteral("reload of the profile windows failed: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
}

// The order matters: the indicator first, then the scanner is told, then the reload. When the
// reload fails, bWindowClose is cleared in any case with clearAlways, and otherwise only if the
// indicator was really closed.
void QVEditProfileWindowController::reloadProfiles(bool clearAlways) {
    QVProfileIndicator& indicator = QVProfileIndicator::Shared(QVProfileWndID::EditProfile);
    bWindowClose = indicator.showIndicatorWindow(window());
    changeProfileSyncToScan();
    if (dispatchReload()) return;
    const bool closed = indicator.closeIndicatorWindow();
    if (clearAlways || closed) bWindowClose = false;
}

// The answer to leaving with unsaved changes. The first button saves, the third (kFirstButton + 2)
// drops the changes by reloading, and the second does nothing, so the window stays as it is.
void QVEditProfileWindowController::cancelCallBack(int response) {
    if (response == kFirstButton) {
        if (btnSave_) saveProfileAction();
    } else if (response == kFirstButton + 2) {
        reloadProfiles(true);
    }
}

void QVEditProfileWindowController::switchProfileCallBack(int response) {
    if (response == kFirstButton) {
        // The applied state that reports the change as saved selects the asked profile.
        applyProfileAction();
        // willSelectIndexPaths is kept on this way, because the selection is made later from it.
        // The other ways clear it below.
        return;
    }
    if (response == kFirstButton + 2 && !willSelectIndexPaths.empty()) {
        const QVIndexPathSet asked{*willSelectIndexPaths.begin()};
        // The unsaved changes are given up before the selection is tried, so that the switch is
        // not held up by them again.
        bProfileChanged = false;
        // An answer equal to oldIndexPaths means the list stays where it was, and neither the
        // window nor the view is moved. Only the first of the asked paths counts, as the window
        // edits one profile at a time.
        if (shouldSelectItemsAt(proView_, asked) != oldIndexPaths) {
            didSelectItemsAt(proView_, asked);
            proView_->selectItems(asked);
        }
    }
    willSelectIndexPaths.clear();
}

void QVEditProfileWindowController::checkSheetClose() {
    // The stored selection waits until the window shows no sheet; a window that has gone ends the
    // wait, and so does this window's close.
    const QPointer<QVEditProfileWindowController> self(this);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [self, poll] {
        if (!self) return;
        QWidget* w = self->window();
        // A closed or hidden window drops the stored selection, so that it does not come up when
        // the window is opened again.
        if (!self->isEditWndOpened || !w || !w->isVisible()) {
            self->willSelectIndexPaths.clear();
            return;
        }
        // Looks again every 100 ms while a sheet is open. A sheet closed after 250 ms is thus
        // noticed at about the third look.
        if (!qv::appkit::SheetRegistry::shared().sheets(w).isEmpty()) {
            QTimer::singleShot(100, self.data(), [poll] { (*poll)(); });
            return;
        }
        if (!self->willSelectIndexPaths.empty()) {
            const QVIndexPathSet asked{*self->willSelectIndexPaths.begin()};
            if (self->shouldSelectItemsAt(self->proView_, asked) != self->oldIndexPaths) {
                self->didSelectItemsAt(self->proView_, asked);
                self->proView_->selectItems(asked);
            }
        }
        // Cleared whether or not the list moved, so a stored selection is tried only once.
        self->willSelectIndexPaths.clear();
    };
    // The first look waits for the next turn of the event loop, which lets a sheet that is closing
    // at the moment finish.
    QTimer::singleShot(0, this, [poll] { (*poll)(); });
}

// ---- apply ------------------------------------------------------------------------------------

void QVEditProfileWindowController::applyProfileAction() {
    // Follows the checks of a save but writes through the store's apply. The scanner's state is
    // not asked beforehand, even for a network folder.
    if (waitingForDaemon || !qvDisplayObject || !form_) return;
    if (!profileSaveCheck()) return;
    const QString name =
        profile_names::trimmed(form_->txtProfileName ? form_->txtProfileName->text() : QString());
    if (sameNameCheck(false) && bCreateByUser) {
        newProfileName = getProfileName(name);
        settingform::showUIErrorAlert(window(), kUITypeSameName, {name, newProfileName},
                                      [this](int answer) { applySameCallBack(answer); });
        return;
    }
    qvDisplayObject = namedCopy(*qvDisplayObject, name);
    applyNamedProfile();
}

void QVEditProfileWindowController::applySameCallBack(int response) {
    if (response != kFirstButton || !qvDisplayObject) return;
    qvDisplayObject = namedCopy(*qvDisplayObject, newProfileName);
    applyNamedProfile();
}

// Prepares the apply once the name is settled: it marks the authentication, lays the form over the
// stored profile, lets the cloud go first if needed, and then hands over to applyProfile. The name
// must be in the display object before this is called.
void QVEditProfileWindowController::applyNamedProfile() {
    if (!qvDisplayObject || !form_) return;
    const auto device = selectDevice();
    const auto stored = findProfile(arrMain, selectProfileID);
    if (!device || !stored) {
        QV_LOG_ERROR(QStringLiteral("applyEditProfile error!"));
        return;
    }
    selectProfileForApply = *stored;
    QVDisplayObject& d = *qvDisplayObject;
    const qint64 kind = kindOf(d);
    if (d.SNetworkFolderInfo) {
        d.SNetworkFolderInfo = d.SNetworkFolderInfo->copy();
        if (kind == 4) {
            // As in the save, a 2 is kept and anything else becomes 1, but without the exception
            // for the time after a delete.
            if (d.SNetworkFolderInfo->IsRequestAuth != 2) d.SNetworkFolderInfo->IsRequestAuth = 1;
            QVProfileCommon::setNetworkInfo(
                QVProfileWndID::EditProfile,
                form_->txtFilePathForNP ? form_->txtFilePathForNP->text() : QString(), d);
        } else {
            d.SNetworkFolderInfo->IsRequestAuth = 0;
        }
    }
    QVProfile profile = *stored;
    NSProfileMethods::shared().DisplayObject2ProfileST(d, profile);
    const QVDevice scanner = *device;
    const auto apply = [scanner](QVEditProfileWindowController* e, const QVProfile& applied) {
        if (!e->form_) return;
        // The display object is built again from the profile as it will be applied, because the
        // store's apply starts from that object; what the cloud changed in the profile thus
        // reaches it. If it cannot be built, the present one stays.
        if (auto rebuilt =
                NSProfileMethods::shared().profileST2DisplayObject(scanner.DeviceType, applied, false, false))
            e->qvDisplayObject = rebuilt;
        e->selectProfileForApplyEdit = applied;
        e->form_->createUserFolder(valueOf(e->qvDisplayObject->NotRegisterToDazu));
        const QPointer<QVEditProfileWindowController> self(e);
        form_checks::afterArabicNotice(e->window(), scanner, [self] {
            if (self) self->applyProfile();
        });
    };
    const QVUpdateProfileType change =
        ProfileActionContext::shared().completed().cloud->checkProfileDestination(d, *stored);
    if (cloudSaveStep(change, bCreateByUser) == CloudSaveStep::none) {
        apply(this, profile);
        return;
    }
    // The cloud's side of the profile changes first.
    QVProfileIndicator::Shared(QVProfileWndID::EditProfile).showIndicatorWindow(window());
    communicateQCloudForProfileType(
        profile, scanner, change, [apply](QVEditProfileWindowController* e, std::optional<QVProfile> saved) {
            // Nothing more to do on failure: communicateQCloudForProfileType has told the user and
            // closed the indicator.
            if (!saved) return;
            // Closed before the notice can appear, so that the user is not asked something while
            // the window still looks busy.
            QVProfileIndicator::Shared(QVProfileWndID::EditProfile).closeIndicatorWindow();
            apply(e, *saved);
        });
}

// Runs after the notice, perhaps some time later, so the store and the display object are checked
// again.
void QVEditProfileWindowController::applyProfile() {
    const auto common = QVProfileCommon::getCommonState(QVProfileCommon::currentState());
    const auto device =
        common ? deviceFrom(common->value(QLatin1String(COMMON_KEY_SELECTDEVICE))) : std::nullopt;
    const auto devices =
        common ? devicesFrom(common->value(QLatin1String(COMMON_KEY_DEVICES))) : std::nullopt;
    if (!device || !devices || !qvDisplayObject) {
        QV_LOG_ERROR(QStringLiteral("applyEditProfile error!"));
        return;
    }
    // The store's apply folds the form into the stored profile, saves the lists through the daemon
    // and gives the edit slice the saved profile.
    const qint64 forNP = kindOf(*qvDisplayObject) == 4 ? 1 : 0;
    if (!dispatch(
            ProfileCommonActionCreator::applyEditProfileAction(qvDisplayObject, arrMain, allProfiles, forNP),
            "applyProfile"))
        return;
    // A network-folder apply is logged by showProfileSyncMsg instead, when the daemon reports 0,
    // 19 or 30.
    if (forNP == 0) writeEditUsageLog(selectProfileForApply, selectProfileForApplyEdit);
}

void QVEditProfileWindowController::writeEditUsageLog(const QVProfile& oldProfile,
                                                      const QVProfile& newProfile) {
    const StateTree state = QVProfileCommon::currentState();
    const auto device = QVProfileCommon::selectedScanner(state);
    if (!device) {
        QV_LOG_ERROR(QStringLiteral("oldDict or newDict is nil."));
        return;
    }
    const qint64 count = ownProfileCount(state);
    // The count is passed twice, as before and after, because an edit leaves the number of
    // profiles unchanged. A sink set on the window takes the place of the shared one.
    profile_log::logProfileChange(usageLog ? *usageLog : InfoGatherProfileLogSink::shared(), state,
                                  profile_log::opEdit, count, count, oldProfile, newProfile, *device, true,
                                  NSProfileMethods::shared().isShowAIControl(), QDateTime::currentDateTime());
}

qint64 QVEditProfileWindowController::ownProfileCount(const StateTree& state) const {
    // Read once ahead of the loop, so that the account information is not fetched again for each
    // profile.
    const std::optional<QString> account = owners().accountID;
    return std::count_if(arrMain.begin(), arrMain.end(), [&](const QVProfile& p) {
        return QVProfileCommon::isProfileCreateByUser(state, p.UserID, p.Destination, std::nullopt, account);
    });
}

// Has to run before the copy is dispatched. It notes the ids present then, and writeCopyUsageLog
// later takes the one not among them for the copy: A and B before, A, B and C after, so C is
// logged.
void QVEditProfileWindowController::expectCopyLog(const QVDevice& device) {
    PendingCopyLog pending;
    pending.device = device;
    for (const QVProfile& p : arrMain)
        pending.idsBefore << p.ProfileID;
    pending.ownCount = ownProfileCount(QVProfileCommon::currentState());
    pendingCopyLog = pending;
}

void QVEditProfileWindowController::writeCopyUsageLog() {
    if (!pendingCopyLog) return;
    const auto copy = std::find_if(arrMain.begin(), arrMain.end(), [&](const QVProfile& p) {
        return !pendingCopyLog->idsBefore.contains(p.ProfileID);
    });
    // The copy has not reached the list yet; the note stays for the next call.
    if (copy == arrMain.end()) return;
    const PendingCopyLog pending = *pendingCopyLog;
    // Dropped before the log is written, so that one copy is logged once.
    pendingCopyLog.reset();
    profile_log::logProfileCopy(usageLog ? *usageLog : InfoGatherProfileLogSink::shared(),
                                QVProfileCommon::currentState(), pending.ownCount, *copy, pending.device,
                                NSProfileMethods::shared().isShowAIControl(), QDateTime::currentDateTime());
}

// ---- copy and delete --------------------------------------------------------------------------

void QVEditProfileWindowController::copyProfileCommand() {
    // Guards the number of profiles before a copy. The limit is 100 for types 51 and 52 and 30 for
    // all others; only below it does the notice and then copyProfile follow.
    if (waitingForDaemon || !qvDisplayObject || !form_) return;
    if (!profileSaveCheck()) return;
    const StateTree state = QVProfileCommon::currentState();
    const qint64 type = QVProfileCommon::getDeviceType(state);
    const qint64 mode = QVProfileCommon::getDeviceMode(state);
    const qsizetype count = arrMain.size();
    if (type == 51) {
        const auto device = QVProfileCommon::selectedScanner(state);
        const bool edit = state && state->contains(QStringLiteral("EditProfile"));
        // For type 51 the profiles of others on the scanner count too: 70 in this list and an
        // OtherProfilesCount of 30 make 100, and the copy is refused. The test applies only while
        // the state holds the edit slice.
        if (edit && count + (device ? device->OtherProfilesCount : 0) >= 100) {
            QV_LOG_INFO(QStringLiteral("the scanner holds no more profiles"));
            return;
        }
    } else if (type == 52) {
        if (count >= 100) {
            QV_LOG_INFO(QStringLiteral("the scanner holds no more profiles"));
            return;
        }
    } else if (count >= 30) {
        // In modes 2 and 3 and for type 50 the user is offered the window for deleting profiles.
        // In all other cases the copy ends here without a message.
        if (mode == 2 || mode == 3 || type == 50) {
            QV_LOG_INFO(QStringLiteral("the scanner holds no more profiles"));
            settingform::showUIErrorAlert(window(), 51, {}, [this](int answer) {
                if (answer != kFirstButton) return;
                WndActionParam p;
                p.openID = QVProfileWndID::DeleteProfileWnd;
                p.closeID = QVProfileWndID::none;
                p.activeID = QVProfileWndID::EditProfile;
                p.action = QVProfileWndAction::open;
                p.modal = true;
                p.param = QVariant::fromValue(QVProfileWndID::EditProfile);
                dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
                             QString::fromLatin1(ProfileActionType::WndAction),
                             QString::fromLatin1(kProfileCommonKey), QVariant::fromValue(p)),
                         "showDeleteProfileWindow");
            });
        }
        return;
    }
    const auto device = selectDevice();
    if (!device) return;
    const QPointer<QVEditProfileWindowController> self(this);
    form_checks::afterArabicNotice(window(), *device, [self] {
        if (self) self->copyProfile();
    });
}

// Takes one of two ways. A service profile is registered with the cloud first and copied locally
// with the id and revision used there; any other profile is copied by the store alone, which makes
// the id itself.
void QVEditProfileWindowController::copyProfile() {
    if (!qvDisplayObject || !form_) return;
    if (NSProfileMethods::shared().isArabicOC()) isFirstWindowOpen = false;
    const QString typed =
        profile_names::trimmed(form_->txtProfileName ? form_->txtProfileName->text() : QString());
    // A copy that keeps the name of its source counts as taken and gets a free name; a name typed
    // anew and still free is used as it is.
    const QString name = sameNameCheck(true) ? getProfileName(typed) : typed;
    form_->createUserFolder(valueOf(qvDisplayObject->NotRegisterToDazu));
    QSharedPointer<QVDisplayObject> d = qvDisplayObject->copy();
    const qint64 kind = kindOf(*d);
    const auto source = findProfile(arrMain, selectProfileID);
    if (source && kind == 2) {
        const auto device = selectDevice();
        if (!device) return;
        // Starts from the stored source with the form's values over it, so unsaved changes go into
        // the copy while the source stays as stored.
        QVProfile copy = *source;
        NSProfileMethods::shared().DisplayObject2ProfileST(*d, copy);
        // A service profile is registered with the cloud under its new id before it is copied.
        const QString newCPID = settingform::newHyphenFreeID();
        copy.ProfileID = newCPID;
        copy.SettingName = name;
        QVProfileIndicator::Shared(QVProfileWndID::EditProfile).showIndicatorWindow(window());
        const QVDevice scanner = *device;
        const auto dispatchCopy = [d, name, newCPID, scanner](QVEditProfileWindowController* e,
                                                              const QVProfile& saved) {
            // The window takes the new object only after the cloud has accepted the copy; after a
            // failure it still shows the source as before.
            e->qvDisplayObject = d;
            if (e->form_)
                CommonFuncForEdit::addEditWndStateUpdateForNP(e->form_, *d, QVProfileWndID::EditProfile);
            // Before the dispatch, since the list of known ids must not contain the copy yet. A
            // dispatch that fails drops the note again, or a later new profile would be logged as
            // this copy.
            e->expectCopyLog(scanner);
            if (!e->dispatch(
                    ProfileCommonActionCreator::copyProfileAction(
                        d, e->arrMain, e->allProfiles, name, newCPID, saved.QCloudCommon.ProfileRevision),
                    "copyProfile"))
                e->pendingCopyLog.reset();
            e->hideNPCover();
        };
        if (copy.QCloudConfig.ExternalService == QLatin1String(kQuvindraMail)) {
            // The mail service's copy is posted once, with the mail settings the cloud keeps.
            saveEmailCloudProfile(
                copy, scanner,
                [dispatchCopy](QVEditProfileWindowController* e, std::optional<QVProfile> saved) {
                    if (!saved) {
                        QVProfileIndicator::Shared(QVProfileWndID::EditProfile).closeIndicatorWindow();
                        return;
                    }
                    dispatchCopy(e, *saved);
                });
            return;
        }
        saveCloudProfile(
            copy, scanner,
            [scanner, dispatchCopy](QVEditProfileWindowController* e, std::optional<QVProfile> once) {
                if (!once) {
                    QVProfileIndicator::Shared(QVProfileWndID::EditProfile).closeIndicatorWindow();
                    return;
                }
                // The profile is sent twice, the second time with the revision the first answer
                // gave. The local copy gets the revision of the second answer, so dispatchCopy has
                // to wait for both.
                e->saveCloudProfile(
                    *once, scanner,
                    [dispatchCopy](QVEditProfileWindowController* w, std::optional<QVProfile> twice) {
                        if (!twice) {
                            QVProfileIndicator::Shared(QVProfileWndID::EditProfile).closeIndicatorWindow();
                            return;
                        }
                        dispatchCopy(w, *twice);
                    });
            });
        return;
    }
    if (source && kind == 4 && d->SNetworkFolderInfo) {
        // The folder part is copied before the change, so that the source's own IsRequestAuth is
        // not reset along with the copy's.
        d->SNetworkFolderInfo = d->SNetworkFolderInfo->copy();
        d->SNetworkFolderInfo->IsRequestAuth = 0;
    }
    qvDisplayObject = d;
    CommonFuncForEdit::addEditWndStateUpdateForNP(form_, *d, QVProfileWndID::EditProfile);

    if (!source) {
        // Nothing to copy from: the action reports its end and changes nothing.
        dispatch(qv::redux::makeAction<qv::redux::PromiseAction>(
                     QString::fromLatin1(ProfileActionType::CopyProfile),
                     QString::fromLatin1(kProfileCommonKey), QVariant(), QVariant(), false,
                     [](const auto& pending, const auto& fulfilled, const auto&) {
                         pending(QVariant());
                         fulfilled(QVariant());
                     }),
                 "copyProfile");
        hideNPCover();
        return;
    }
    // The store's copy gives the copy its id, a settings folder of its own and the name, clears
    // network credentials, saves the lists through the daemon and selects the copy.
    if (const auto device = selectDevice()) expectCopyLog(*device);
    // The id is left empty and the revision 0, as no cloud has given any on this way.
    if (!dispatch(ProfileCommonActionCreator::copyProfileAction(d, arrMain, allProfiles, name, QString(), 0),
                  "copyProfile"))
        pendingCopyLog.reset();
    hideNPCover();
}

// Decides where a confirmed delete begins. The profile is looked up in the store's full list, and
// if it, the scanner or the device list is missing, nothing is deleted.
void QVEditProfileWindowController::deleteProfileAnswer(int response) {
    if (response != kFirstButton) return;
    const auto common = QVProfileCommon::getCommonState(QVProfileCommon::currentState());
    const auto profiles =
        common ? profilesFrom(common->value(QLatin1String(COMMON_KEY_PROFILES))) : std::nullopt;
    const auto profile = profiles ? findProfile(*profiles, selectProfileID) : std::nullopt;
    const auto device =
        common ? deviceFrom(common->value(QLatin1String(COMMON_KEY_SELECTDEVICE))) : std::nullopt;
    const auto devices =
        common ? devicesFrom(common->value(QLatin1String(COMMON_KEY_DEVICES))) : std::nullopt;
    if (!profile || !device || !devices) {
        QV_LOG_ERROR(QStringLiteral("deleteCallBack: the selected profile is not in the store"));
        return;
    }
    if (NSProfileMethods::shared().isArabicOC()) isFirstWindowOpen = false;
    const qint64 kind = qint64(NSProfileMethods::distinguishProfileType(*profile));
    // The cloud counts as involved when any of three says so: the stored profile, the object kept
    // as qvDisplayObjectCopy, or the form. A cloud profile just switched to a local folder but not
    // saved is thus still deleted in the cloud.
    const bool oldCloud = qvDisplayObjectCopy && profile_names::isCloudKind(kindOf(*qvDisplayObjectCopy));
    const bool newCloud = qvDisplayObject && profile_names::isCloudKind(kindOf(*qvDisplayObject));
    // Only the user's own profile is removed from the cloud. Someone else's, or one that
    // isDefaultSP claims, is taken off locally alone.
    const bool owned =
        QVProfileCommon::isProfileCreateByUser(QVProfileCommon::currentState(), profile->UserID,
                                               profile->Destination, std::nullopt, owners().accountID);
    const bool scannerDefault = isDefaultSP && isDefaultSP(*profile);
    if ((oldCloud || newCloud || profile_names::isCloudKind(kind)) && owned && !scannerDefault) {
        // The cloud keeps this profile: it is deleted there first.
        deleteCloudProfile(selectProfileID);
        return;
    }
    deleteProfileLocally();
}

// The local half of a delete, reached directly or after the cloud's copy has gone. It reads the
// scanner again, because the cloud's answer may have taken a while.
void QVEditProfileWindowController::deleteProfileLocally() {
    const auto common = QVProfileCommon::getCommonState(QVProfileCommon::currentState());
    const auto device =
        common ? deviceFrom(common->value(QLatin1String(COMMON_KEY_SELECTDEVICE))) : std::nullopt;
    const auto devices =
        common ? devicesFrom(common->value(QLatin1String(COMMON_KEY_DEVICES))) : std::nullopt;
    if (!device || !devices) {
        // Taken back because deleteCloudProfile may have set it earlier; left standing, it would
        // mark a delete that is not happening.
        bDeleteClick = false;
        QV_LOG_ERROR(QStringLiteral("deleteCallBack: the selected scanner is not in the store"));
        return;
    }
    bDeleteClick = true;
    if (form_ && qvDisplayObject)
        CommonFuncForEdit::addEditWndStateUpdateForNP(form_, *qvDisplayObject, QVProfileWndID::EditProfile);
    const auto store = ProfileStore::shared();
    if (!store) return;
    // The store's delete moves the scanner's current profile to a neighbour, takes the profile off
    // the scanners sharing it and keeps it while another scanner still lists it.
    try {
        store->dispatch(
            ProfileCommonActionCreator::deleteProfileAction(selectProfileID, arrMain, allProfiles));
    } catch (const std::exception& e) {
        // A store that throws ends the delete here: the flag is reset, the cover stays, and no
        // usage log is written.
        bDeleteClick = false;
        QV_LOG_ERROR(QStringLiteral("deleteCallBack: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    hideNPCover();
    // The usage log of a delete of the user's own profile, counted before the delete.
    const StateTree state = QVProfileCommon::currentState();
    const auto deleted = findProfile(arrMain, selectProfileID);
    const auto own = [&](const QVProfile& p) {
        return QVProfileCommon::isProfileCreateByUser(state, p.UserID, p.Destination, std::nullopt,
                                                      owners().accountID);
    };
    // Only a delete of the user's own profile is logged. The count includes the deleted one: three
    // own profiles in the list, one of them being deleted, are logged as 3.
    if (!deleted || !own(*deleted)) return;
    const qint64 count = std::count_if(arrMain.begin(), arrMain.end(), own);
    profile_log::showProfileLog(usageLog ? *usageLog : InfoGatherProfileLogSink::shared(), state,
                                profile_log::opDelete, count, {*deleted}, QVProfile(), {}, -1,
                                QDateTime::currentDateTime(), QString(), *device,
                                NSProfileMethods::shared().isShowAIControl());
}

} // namespace qv::profiles
