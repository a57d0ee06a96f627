// The edit window's cover for network-folder profiles: what the scanner reports when it cannot take
// such a profile yet, the links that fix it (Wi-Fi setup, firmware update, Retry, Cancel), the
// scanner's state asked before a network-folder profile is saved, and the answer to the daemon's
// authentication error. Every daemon reply and every end of a tool comes back to the GUI thread.
#include "qv/profiles/edit/QVEditProfileWindowController.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/edit/CommonFuncForEdit.h"
#include "qv/profiles/main/QVProfileIndicator.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/settingform/FormAlerts.h"
#include "qv/profiles/settingform/QVProfileContentController.h"
#include "qv/profiles/store/ProfileActionCreator.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"
#include "qv/Paths.h"
#include "qv/launch/Launch.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include <stdexcept>

namespace qv::profiles {

namespace {

constexpr qint64 kUIWifiModeDirect = 76;
constexpr qint64 kEnvFirmwareNetwork = 28;
constexpr qint64 kWifiTool = 1, kFirmwareTool = 2;

std::optional<QVDevice> selectedDevice() {
    const auto common = QVProfileCommon::getCommonState(QVProfileCommon::currentState());
    return common ? deviceFrom(common->value(QLatin1String(COMMON_KEY_SELECTDEVICE))) : std::nullopt;
}

qint64 destinationOf(const QSharedPointer<QVDisplayObject>& d) {
    return d && d->Destination ? d->Destination->value : -1;
}

} // namespace

QString firmwareHandOverPath() {
    const QString base = QString::fromStdString(qv::paths::applicationSupportDir());
    return base.isEmpty()
               ? QString()
               : base + QStringLiteral("/Quelt/Quvindra/Quvindra Zove/Wizard/QueltQvFirmwareUpdate.plist");
}

void QVEditProfileWindowController::loadNPCoverTexts() {
    DisableCoverViewForNP* c = coverViewForNP_;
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
    c->clickForWifiAction = [this](QWidget*) { wifiAction(); };
    c->clickForFirmAction = [this](QWidget*) { firmAction(); };
    c->clickForNTPAction = [this](QWidget*) { ntpAction(); };
    c->clickRetryAction = [this](QWidget*) { clickRetryAction(); };
    c->clickCancelAction = [this](QWidget*) { clickCancelAction(); };
}

void QVEditProfileWindowController::prepareNPCoverTexts(const QString& deviceName, qint64 selDevType) {
    DisableCoverViewForNP* c = coverViewForNP_;
    c->textInfoConnect = localizedString(QStringLiteral("IDS_TITLE_TEXTINFOCONNECT")).arg(deviceName);
    c->textInfoConnectUser =
        localizedString(selDevType == 51 ? QStringLiteral("IDS_TITLE_TEXTINFOCONNECTUSER_HARRIER")
                                         : QStringLiteral("IDS_TITLE_TEXTINFOCONNECTUSER"))
            .arg(localizedString(QStringLiteral("IDS_TITLE_EDIT_NPPROFILE_WND")));
    c->applyTexts();
}

void QVEditProfileWindowController::hideNPCover() {
    if (!coverViewForNP_) return;
    coverViewForNP_->hide();
    zq.coverViewForZQHidden = true;
    if (form_) form_->setEnabled(true);
}

void QVEditProfileWindowController::updateProfileStateForNP(int deviceState) {
    if (!coverViewForNP_ || destinationOf(qvDisplayObject) != 4) return;
    if (QWidget* content = contentView(); content && coverViewForNP_->parentWidget() != content)
        coverViewForNP_->setParent(content);
    const NPCoverParts parts = npCoverParts(deviceState, true);
    coverViewForNP_->showParts(parts);
    coverViewForNP_->show();
    coverViewForNP_->raise();
    zq.coverViewForZQHidden = false;
    btnSave_->setEnabled(false);
    if (parts.networkTime) {
        zq.iNTPOK = 1;
        zq.iNTPCoverViewShow = 1;
    }
    if (parts.framed) coverViewForNP_->setFrame(npCoverFrame());
    recalculateKeyLoopForNP();
    if (form_) {
        for (QWidget* control :
             {static_cast<QWidget*>(form_->txtTitlePath), static_cast<QWidget*>(form_->popFeed),
              static_cast<QWidget*>(form_->popDestination), static_cast<QWidget*>(form_->txtFilePathForNP)})
            if (control) control->setToolTip(QString());
    }
}

void QVEditProfileWindowController::recalculateKeyLoopForNP() {
    if (!coverViewForNP_ || coverViewForNP_->isHidden()) return;
    // The form under the cover leaves the key loop: the list and the footer's buttons stay in it.
    if (form_) form_->setEnabled(false);
    if (proView_) proView_->setFocus(Qt::OtherFocusReason);
}

void QVEditProfileWindowController::applyDeviceStateForNP(qint64 state, qint64 wifiMode) {
    if (state != 0) {
        zq.isNeedShowDRMsgForZQ = wifiMode == 1;
        updateProfileStateForNP(int(state));
    } else {
        zq.iNTPOK = 1;
        if (zq.iNTPCoverViewShow == 1) {
            updateProfileStateForNP(5);
        } else {
            if (form_ && qvDisplayObject)
                CommonFuncForEdit::addEditWndStateUpdateForNP(form_, *qvDisplayObject,
                                                              QVProfileWndID::EditProfile);
            hideNPCover();
            btnSave_->setEnabled(true);
        }
    }
    setEnableForNP(true);
}

void QVEditProfileWindowController::askDeviceStateForNP(
    const QString& serial, qint64 isRetry,
    std::function<void(QVEditProfileWindowController*, std::optional<std::pair<qint64, qint64>>)> then) {
    const std::shared_ptr<ReplyInbox> inbox = inbox_;
    auto shared = std::make_shared<decltype(then)>(std::move(then));
    QVTaskController::shared().XPCGetDeviceStateForZQ(
        serial, isRetry, zq.iNTPOK,
        [inbox, shared, self = this](const DeviceStateForZQResult& reply) {
            std::optional<std::pair<qint64, qint64>> state;
            if (reply.State) state = std::make_pair(*reply.State, reply.WifiMode);
            ReplyInbox::post(inbox, [shared, self, state] {
                if (!state) QV_LOG_ERROR(QStringLiteral("devState is nil"));
                (*shared)(self, state);
            });
        },
        [inbox, shared, self = this](const QVXPCError& error) {
            const qint64 code = qint64(error.code);
            ReplyInbox::post(inbox, [shared, self, code] {
                QV_LOG_ERROR(QStringLiteral("XPCGetDeviceStateForNP failed: %1").arg(code));
                (*shared)(self, std::nullopt);
            });
        });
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

// ---- the cover's links ----------------------------------------------------------------------------

void QVEditProfileWindowController::setLinkBusy(qv::dazu::QVLinkTextForMessage* link, bool busy) {
    setEnableForNP(!busy);
    coverViewForNP_->setBusy(link, busy);
}

void QVEditProfileWindowController::clickRetryAction() {
    setLinkBusy(coverViewForNP_->linkClickForRetry, true);
    if (!selectedDevice()) {
        setLinkBusy(coverViewForNP_->linkClickForRetry, false);
        return;
    }
    zq.isNeedShowDRMsgForZQ = false;
    // The entry controller's own request, when one is out, refreshes the cover.
    if (mainRequestOut && mainRequestOut()) return;
    askDeviceStateForNP(curDevSerialNo, 1, [](QVEditProfileWindowController* e, auto state) {
        e->setLinkBusy(e->coverViewForNP_->linkClickForRetry, false);
        if (state) e->applyDeviceStateForNP(state->first, state->second);
    });
}

void QVEditProfileWindowController::clickCancelAction() {
    hideNPCover();
    btnSave_->setEnabled(bCreateByUser);
    if (form_) form_->recalculateKeyLoop();
    if (form_ && qvDisplayObject)
        CommonFuncForEdit::addEditWndStateUpdateForNP(form_, *qvDisplayObject, QVProfileWndID::EditProfile);
}

void QVEditProfileWindowController::wifiAction() {
    const auto device = selectedDevice();
    if (!device) {
        QV_LOG_ERROR(QStringLiteral("SelectDevice is nil."));
        return;
    }
    if (zq.isNeedShowDRMsgForZQ) {
        // The scanner is on a direct Wi-Fi link: the setup tool cannot reach it.
        settingform::showUIErrorAlert(window(), kUIWifiModeDirect, {device->DeviceName}, {});
        return;
    }
    setLinkBusy(coverViewForNP_->linkClickForWifi, true);
    const QStringList arguments{QStringLiteral("-w"), QStringLiteral("-profile"),
                                QString::number(device->DeviceType)};
    if (!launchHelperForNP(kWifiTool, arguments)) setLinkBusy(coverViewForNP_->linkClickForWifi, false);
}

void QVEditProfileWindowController::firmAction() {
    zq.isFirmWndOpenForDeviceOn = true;
    setLinkBusy(coverViewForNP_->linkClickForFirm, true);
    const auto device = selectedDevice();
    // Wherever no firmware tool starts the flag is cleared again, so that the scanner's broadcasts
    // refresh the cover.
    const auto noTool = [](QVEditProfileWindowController* e) {
        e->zq.isFirmWndOpenForDeviceOn = false;
        e->setLinkBusy(e->coverViewForNP_->linkClickForFirm, false);
    };
    if (!device) {
        noTool(this);
        return;
    }
    const std::shared_ptr<ReplyInbox> inbox = inbox_;
    QVTaskController::shared().XPCFirmUpdateForZQ(
        device->DeviceSerialNo,
        [inbox, self = this, noTool](const ErrorCodeResult& reply) {
            ReplyInbox::post(inbox, [self, noTool, reply] {
                if (!reply.ERROR_CODE) {
                    noTool(self);
                    return;
                }
                const qint64 code = *reply.ERROR_CODE;
                if (code == 0) {
                    const QString path = firmwareHandOverPath();
                    if (!path.isEmpty() && QFileInfo::exists(path) &&
                        self->launchHelperForNP(kFirmwareTool, {path}))
                        return;
                    noTool(self);
                    return;
                }
                noTool(self);
                if (code == 0x30001 || code == 0x30002)
                    settingform::showEnvErrorAlert(self->window(), kEnvFirmwareNetwork, {}, {});
                else if (code == -9998)
                    self->updateProfileStateForNP(1);
            });
        },
        [inbox, self = this, noTool](const QVXPCError& error) {
            const qint64 code = qint64(error.code);
            ReplyInbox::post(inbox, [self, noTool, code] {
                QV_LOG_ERROR(QStringLiteral("XPCFirmUpdateForNP failed: %1").arg(code));
                noTool(self);
            });
        });
}

void QVEditProfileWindowController::ntpAction() {
    setLinkBusy(coverViewForNP_->linkClickForNTP, true);
    const auto device = selectedDevice();
    if (!device) {
        setLinkBusy(coverViewForNP_->linkClickForNTP, false);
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
        if (!store) throw std::runtime_error("no profile store");
        store->dispatch(qv::preferences::PreferencesMainActionCreator::windowAction(p));
    } catch (const std::exception& e) {
        setLinkBusy(coverViewForNP_->linkClickForNTP, false);
        QV_LOG_ERROR(QStringLiteral("ntpAction: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    zq.isNTPWndOpenForDeviceOn = true;
}

void QVEditProfileWindowController::closeNetworkTimeSetWindow() {
    zq.isNTPWndOpenForDeviceOn = false;
    const auto release = [](QVEditProfileWindowController* e) {
        e->hideNPCover();
        e->btnSave_->setEnabled(true);
        e->setEnableForNP(true);
    };
    const auto device = selectedDevice();
    if (!device) {
        release(this);
        return;
    }
    zq.isNeedShowDRMsgForZQ = false;
    askDeviceStateForNP(device->DeviceSerialNo, 0, [release](QVEditProfileWindowController* e, auto state) {
        if (!state) {
            release(e);
            return;
        }
        e->setLinkBusy(e->coverViewForNP_->linkClickForNTP, false);
        e->applyDeviceStateForNP(state->first, state->second);
    });
}

bool QVEditProfileWindowController::launchHelperForNP(qint64 appType, const QStringList& arguments) {
    if (!QVProfileCommon::launchAppForNP(appType, arguments)) return false;
    const auto pid = QVProfileCommon::appProcessIdentifierForNP();
    if (!pid) return true;
    auto* watcher = new qv::launch::TerminationWatcher(*pid, this);
    connect(watcher, &qv::launch::TerminationWatcher::terminated, this, [this, watcher, appType] {
        watcher->deleteLater();
        helperEnded(appType);
    });
    return true;
}

void QVEditProfileWindowController::helperEnded(qint64 appType) {
    if (!isEditWndOpened || !coverViewForNP_ || coverViewForNP_->isHidden()) return;
    zq.isFinishWifiorFirmForZQ = false;
    if (appType == kFirmwareTool) zq.isFirmWndOpenForDeviceOn = false;
    const auto device = selectedDevice();
    if (!device) {
        zq.isFinishWifiorFirmForZQ = true;
        hideNPCover();
        btnSave_->setEnabled(true);
        setEnableForNP(true);
        return;
    }
    zq.isNeedShowDRMsgForZQ = false;
    askDeviceStateForNP(device->DeviceSerialNo, 0, [appType](QVEditProfileWindowController* e, auto state) {
        e->zq.isFinishWifiorFirmForZQ = true;
        if (!state) {
            e->hideNPCover();
            e->btnSave_->setEnabled(true);
            e->setEnableForNP(true);
            return;
        }
        e->setLinkBusy(appType == kFirmwareTool ? e->coverViewForNP_->linkClickForFirm
                                                : e->coverViewForNP_->linkClickForWifi,
                       false);
        e->applyDeviceStateForNP(state->first, state->second);
    });
}

void QVEditProfileWindowController::authErrForNPCallBack(int response) {
    if (response != settingform::kFirstButton) return;
    setEnableForNP(false);
    openNetworkInfoWindow();
}

void QVEditProfileWindowController::openNetworkInfoWindow() {
    WndActionParam p;
    p.openID = QVProfileWndID::DetailNetworkInfoWnd;
    p.closeID = QVProfileWndID::none;
    p.activeID = QVProfileWndID::EditProfile;
    p.action = QVProfileWndAction::open;
    p.modal = true;
    p.param = false;
    dispatch(qv::redux::makeAction<qv::redux::BaseAction>(QString::fromLatin1(ProfileActionType::WndAction),
                                                          QString::fromLatin1(kProfileCommonKey),
                                                          QVariant::fromValue(p)),
             "openNetworkInfoWindow");
}

// ---- the scanner's state before a network-folder profile is saved -------------------------------

void QVEditProfileWindowController::saveAfterNPState(bool sameNameQuestion) {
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
    if (auto& info = qvDisplayObject->SNetworkFolderInfo; info && form_->orgServerHost != info->ServerHost) {
        // The credentials belonged to another server.
        info->NotNeedAuthInfo = false;
        info->User.clear();
        info->Password.clear();
        info->Domain.clear();
        info->UseDomain = false;
    }
    zq.isNeedShowDRMsgForZQ = false;
    askDeviceStateForNP(curDevSerialNo, 0, [sameNameQuestion](QVEditProfileWindowController* e, auto state) {
        QVProfileIndicator::Shared(QVProfileWndID::none).closeIndicatorWindow();
        if (!state) return;
        const auto [deviceState, wifiMode] = *state;
        if (deviceState != 0) {
            e->zq.isNeedShowDRMsgForZQ = wifiMode == 1;
            e->updateProfileStateForNP(int(deviceState));
            return;
        }
        e->zq.iNTPOK = 1;
        if (e->zq.iNTPCoverViewShow == 1) {
            e->updateProfileStateForNP(5);
            return;
        }
        const auto& info = e->qvDisplayObject->SNetworkFolderInfo;
        const bool noCredentials = info && !info->NotNeedAuthInfo && info->User.isEmpty() &&
                                   info->Password.isEmpty() && (!info->UseDomain || info->Domain.isEmpty());
        if (noCredentials) {
            e->isSaveProfileToScanViewForNP = true;
            e->openNetworkInfoWindow();
            return;
        }
        CommonFuncForEdit::addEditWndStateUpdateForNP(e->form_, *e->qvDisplayObject,
                                                      QVProfileWndID::EditProfile);
        e->hideNPCover();
        e->btnSave_->setEnabled(true);
        if (sameNameQuestion)
            e->askSameName();
        else
            e->saveEditProfile();
    });
}

} // namespace qv::profiles
