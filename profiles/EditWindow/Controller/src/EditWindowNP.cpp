// The edit window as the host of the network-folder cover (the state controller it shares with the
// add window), and the scanner's state asked before a network-folder profile is saved.
#include "qv/profiles/edit/QVEditProfileWindowController.h"

#include "qv/profiles/edit/CommonFuncForEdit.h"
#include "qv/profiles/main/QVProfileIndicator.h"
#include "qv/profiles/settingform/QVProfileContentController.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include <QLineEdit>
#include <QPushButton>

namespace qv::profiles {

namespace {

// Read from the store at each call, so it follows the current selection. Nothing comes back when
// the common slice is missing or holds no readable scanner.
std::optional<QVDevice> selectedDevice() {
    const auto common = QVProfileCommon::getCommonState(QVProfileCommon::currentState());
    return common ? deviceFrom(common->value(QLatin1String(COMMON_KEY_SELECTDEVICE))) : std::nullopt;
}

} // namespace

QWidget* QVEditProfileWindowController::npWindow() const {
    return window();
}
QVProfileWndID QVEditProfileWindowController::npWindowID() const {
    return QVProfileWndID::EditProfile;
}
settingform::QVProfileContentController* QVEditProfileWindowController::npForm() const {
    return form_;
}
QSharedPointer<QVDisplayObject> QVEditProfileWindowController::npDisplayObject() const {
    return qvDisplayObject;
}
QWidget* QVEditProfileWindowController::npCoverParent() const {
    return contentView();
}
void QVEditProfileWindowController::npSetCommandEnabled(bool on) {
    btnSave_->setEnabled(on);
}
void QVEditProfileWindowController::npSetWindowEnabled(bool on) {
    setEnableForNP(on);
}
// Takes the keyboard focus to the profile list, off the form controls that lie under the cover.
void QVEditProfileWindowController::npFocusUnderCover() {
    // The list and the footer's buttons stay in the key loop.
    if (proView_) proView_->setFocus(Qt::OtherFocusReason);
}
bool QVEditProfileWindowController::npWindowOpen() const {
    return isEditWndOpened;
}
void QVEditProfileWindowController::npCancelled() {
    // After a cancelled cover, Save comes back only for a profile the user created.
    btnSave_->setEnabled(bCreateByUser);
}

void QVEditProfileWindowController::hideNPCover() {
    if (np_) np_->hide();
}

void QVEditProfileWindowController::updateProfileStateForNP(int deviceState) {
    if (np_) np_->showState(deviceState);
}

void QVEditProfileWindowController::recalculateKeyLoopForNP() {
    // With the cover absent or hidden the form must stay usable, so nothing changes. With it
    // shown, the form is disabled to keep the Tab key from reaching the controls beneath.
    if (!coverViewForNP_ || coverViewForNP_->isHidden()) return;
    if (form_) form_->setEnabled(false);
    npFocusUnderCover();
}

void QVEditProfileWindowController::applyDeviceStateForNP(qint64 state, qint64 wifiMode) {
    np_->applyReply(state, wifiMode);
}

void QVEditProfileWindowController::enableFirmLink() {
    if (coverViewForNP_) coverViewForNP_->linkClickForFirm->setEnabled(true);
}

void QVEditProfileWindowController::addEditWndStateUpdateForZQ() {
    if (form_ && qvDisplayObject)
        CommonFuncForEdit::addEditWndStateUpdateForNP(form_, *qvDisplayObject, QVProfileWndID::EditProfile);
}

void QVEditProfileWindowController::releaseCoverForZQ() {
    hideNPCover();
    btnSave_->setEnabled(true);
}

void QVEditProfileWindowController::clickRetryAction() {
    // The cover's controller keeps a serial number of its own; it is renewed first so that the
    // retry asks the scanner selected now.
    np_->curDevSerialNo = curDevSerialNo;
    np_->retry();
}
void QVEditProfileWindowController::clickCancelAction() {
    np_->cancel();
}
void QVEditProfileWindowController::wifiAction() {
    np_->wifi();
}
void QVEditProfileWindowController::firmAction() {
    np_->firm();
}
void QVEditProfileWindowController::ntpAction() {
    np_->ntp();
}
void QVEditProfileWindowController::closeNetworkTimeSetWindow() {
    np_->networkTimeWindowClosed();
}
void QVEditProfileWindowController::authErrForNPCallBack(int response) {
    np_->authErrCallBack(response);
}
void QVEditProfileWindowController::openNetworkInfoWindow() {
    np_->openNetworkInfoWindow();
}

// ---- the scanner's state before a network-folder profile is saved -------------------------------

void QVEditProfileWindowController::saveAfterNPState(bool sameNameQuestion) {
    // This indicator, kept under the id `none`, covers only the question to the scanner.
    // saveEditProfile later puts up the one of the edit window.
    QVProfileIndicator& np = QVProfileIndicator::Shared(QVProfileWndID::none);
    np.showIndicatorWindow(window());
    if (!selectedDevice() || !qvDisplayObject || !form_) {
        np.closeIndicatorWindow();
        return;
    }
    // The window's own copy takes the folder and the credentials; the slice's object stays.
    qvDisplayObject = qvDisplayObject->copy();
    if (qvDisplayObject->SNetworkFolderInfo)
        qvDisplayObject->SNetworkFolderInfo = qvDisplayObject->SNetworkFolderInfo->copy();
    QVProfileCommon::setNetworkInfo(QVProfileWndID::EditProfile,
                                    form_->txtFilePathForNP ? form_->txtFilePathForNP->text() : QString(),
                                    *qvDisplayObject);
    // With a server host "alpha" at first and "beta" now, user, password and domain are emptied,
    // so credentials entered for one server are not sent to another. The emptied fields then make
    // the check below open the credentials window.
    if (auto& info = qvDisplayObject->SNetworkFolderInfo; info && form_->orgServerHost != info->ServerHost) {
        // The credentials belonged to another server.
        info->NotNeedAuthInfo = false;
        info->User.clear();
        info->Password.clear();
        info->Domain.clear();
        info->UseDomain = false;
    }
    // Cleared before each question so that an earlier answer leaves no trace; it is set again only
    // by a non-zero state together with wifiMode 1.
    zq.isNeedShowDRMsgForZQ = false;
    np_->askState(curDevSerialNo, 0, [sameNameQuestion, e = this](NPStateController::StateReply state) {
        QVProfileIndicator::Shared(QVProfileWndID::none).closeIndicatorWindow();
        if (!state) return;
        const auto [deviceState, wifiMode] = *state;
        // Any state but 0 goes to the cover and ends this save; nothing has been written yet.
        if (deviceState != 0) {
            e->zq.isNeedShowDRMsgForZQ = wifiMode == 1;
            e->updateProfileStateForNP(int(deviceState));
            return;
        }
        e->zq.iNTPOK = 1;
        // A scanner that is ready still shows state 5 on the cover while iNTPCoverViewShow is 1,
        // and the save ends here as well.
        if (e->zq.iNTPCoverViewShow == 1) {
            e->updateProfileStateForNP(5);
            return;
        }
        const auto& info = e->qvDisplayObject->SNetworkFolderInfo;
        // Credentials count as missing only when all that is in use is empty. With an empty user
        // and password but UseDomain true and the domain "office" they are not missing; with
        // NotNeedAuthInfo true the question does not arise.
        const bool noCredentials = info && !info->NotNeedAuthInfo && info->User.isEmpty() &&
                                   info->Password.isEmpty() && (!info->UseDomain || info->Domain.isEmpty());
        if (noCredentials) {
            // Set before the window opens, so that the flag already stands when the credentials
            // are entered. This save stops here.
            e->isSaveProfileToScanViewForNP = true;
            e->openNetworkInfoWindow();
            return;
        }
        CommonFuncForEdit::addEditWndStateUpdateForNP(e->form_, *e->qvDisplayObject,
                                                      QVProfileWndID::EditProfile);
        // The way on is saveEditProfile and not saveProfile: saveProfile would send a user's
        // network-folder profile straight back to this question.
        e->hideNPCover();
        e->btnSave_->setEnabled(true);
        if (sameNameQuestion)
            e->askSameName();
        else
            e->saveEditProfile();
    });
}

} // namespace qv::profiles
