/*
 * Runs the service and folder rows of a profile's internet destination and carries a change of
 * service through to the cloud. A service picked in the sheet is authorised if needed, written
 * into the display object, posted to the cloud, read back and only then shown as settled; a failed
 * post or read-back puts the remembered service and folder back. The display object is the shared
 * state: most methods edit it through activeConfig(), and loadViewData() redraws the controls from
 * it. Steps outside this pane go through cloudHooks() and ServiceChangeCloud, whose answers may
 * come late, so callbacks hold the pane by QPointer. The old service must be remembered before the
 * new one is written, and a save must end in endServiceChange().
 */
#include "qv/profiles/settingform/QVDestinationForInternetController.h"

#include "qv/profiles/settingform/FormAlerts.h"
#include "qv/profiles/settingform/FormPlacement.h"
#include "qv/profiles/settingform/MailServiceRules.h"
#include "qv/profiles/settingform/QVProfileContentController.h"
#include "qv/profiles/settingform/ServiceChangeRules.h"
#include "qv/profiles/settingform/ServiceSelectionRules.h"

#include "qv/appkit/Appearance.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/main/QVProfileIndicator.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include <QPointer>

#include "QVLog/QVLog.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace qv::profiles::settingform {

namespace {

constexpr int kPaneWidth = 520, kPaneHeight = 64;

// The y given here counts up from the pane's bottom edge, while Qt counts down from the top, so
// flipY converts it using the pane height. Fractions are cut off by the int casts.
void place(QWidget* w, double x, double yUp, double width, double h) {
    w->setGeometry(int(x), int(flipY(yUp, h, kPaneHeight)), int(width), int(h));
}

// A missing control and an unset string both give a null QString, so use this only where unset and
// empty mean the same.
QString str(const ControlPtr& c) {
    return c && c->strValue ? *c->strValue : QString();
}

} // namespace

// One set of hooks serves all panes. It is handed out by reference, so assigning to a member
// replaces that step for the whole program.
QVDestinationForInternetController::CloudHooks& QVDestinationForInternetController::cloudHooks() {
    // The initialisers are positional and must stay in the order in which CloudHooks declares its
    // members. Apart from the profile update, which runs this pane's own save, the defaults only
    // log, alert or answer as a failure.
    static CloudHooks hooks{
        [](QVDestinationForInternetController*, const QString&, const QString&, const QString&, qint64) {
            QV_LOG_ERROR(QStringLiteral("the cloud folder browser is not available"));
        },
        [](QVDestinationForInternetController* pane, const QString&) {
            // serviceFolderChangeAction() opened the indicator under the pane's own window ID
            // before calling this hook, so the same ID has to be used to close it.
            QVProfileIndicator::Shared(pane->profileWndID).closeIndicatorWindow();
            showPlainAlert(pane->window(), "IDS_MSG_CLOUD_COMMUNICATION_FAILED");
        },
        [](QVDestinationForInternetController* pane, bool other) {
            pane->updateProfileSettingForServiceChange(other);
        },
        [](QVDestinationForInternetController* pane) {
            // Answers as a failed check with cloud error code 1, so the pane takes whichever route
            // defaultProfileAnswer() picks for that.
            pane->getQVProfileIDForServiceChange(QVariantMap{{QStringLiteral("cloud_error_code"), qint64(1)}},
                                                 false);
        },
        [](QVDestinationForInternetController* pane, const ExternalService&, bool,
           std::function<void(bool)> done) {
            QV_LOG_ERROR(QStringLiteral("authorisation is not available"));
            Q_UNUSED(pane);
            // The answer comes before authorise() returns, so callers can't count on the callback
            // running later.
            done(false);
        },
        [](QVDestinationForInternetController*, const QUrl&, const QString&,
           std::function<void(int)> closed) {
            QV_LOG_ERROR(QStringLiteral("the mail settings window is not available"));
            // One past the first button stands for any answer other than a confirmation.
            closed(kFirstButton + 1);
        },
        [](QVDestinationForInternetController*) {
            QV_LOG_ERROR(QStringLiteral("the service selection sheet is not available"));
        },
        [](QVDestinationForInternetController*, const ExternalService&,
           std::function<void(std::optional<std::pair<QString, QString>>)> done) { done(std::nullopt); }};
    return hooks;
}

namespace {
// Until the cloud client is built nothing can be issued.
class NoServiceChangeCloud : public ServiceChangeCloud {
public:
    // False means that the request was not issued and that the Done callback will not be called.
    // The caller must therefore handle false itself, as the save does with its inner error alert.
    bool postProfile(const QVariantMap&, Done) override { return false; }
    bool updateImageProcessing(const QVProfile&, Done) override { return false; }
    bool getScanSetting(const QString&, Done) override { return false; }
    void postScanSetting(const QVariantMap&) override {}
    bool getImageProcessing(const QString&, Done) override { return false; }
};
} // namespace

// Returned by reference so that the client can be exchanged. A caller with replies pending should
// hold its own shared_ptr, as the save does, or an exchange could destroy the client in between.
std::shared_ptr<ServiceChangeCloud>& ServiceChangeCloud::shared() {
    static std::shared_ptr<ServiceChangeCloud> cloud = std::make_shared<NoServiceChangeCloud>();
    return cloud;
}

// Turns the sheet's answer into one of the steps named by selectionStep(): open the mail page,
// refuse, apply at once, or authorise first. The last two both end in selectedService().
void QVDestinationForInternetController::serviceSelectionWindowClosed(
    int response, const std::optional<ExternalService>& chosen) {
    // The folder button comes back only if a folder is shown, since the other two buttons don't
    // depend on one.
    auto restoreButtons = [this] {
        btnServiceChange->setEnabled(true);
        btnFolderSetting->setEnabled(!txtFilePath->text().isEmpty());
        btnMailSetting->setEnabled(true);
    };
    // A confirmed sheet without a chosen service counts as cancelled.
    if (response != kFirstButton || !chosen) return restoreButtons();
    const ExternalService& service = *chosen;
    QV_LOG_INFO(QStringLiteral("service %1 authorized %2 browsers %3")
                    .arg(service.name)
                    .arg(service.authorized)
                    .arg(service.allowOnlyBrowsers));
    // The v-ozav check looks at the detail of the type shown, found by its document type.
    std::optional<qint64> eScanMode;
    if (const auto detail = detailOfType(*qvDisplayObject, nAutoDocType == 0 ? 1 : nAutoDocType))
        eScanMode = detail->EScanMode ? detail->EScanMode->value : 0;
    // The mode passed in stays unset when no detail matches the type, but is 0 when the detail
    // exists without an EScanMode, so the rule can tell the two apart.
    const SelectionStep step = selectionStep(service, eScanMode, txtService->text());
    if (step == SelectionStep::Mail) {
        // The buttons are left as they are here; mailWindowClosed() enables them once the mail
        // window has gone.
        mailSerivceOpen(kFirstButton, service);
        return;
    }
    btnMailSetting->setEnabled(true);
    if (step == SelectionStep::RefuseNotEDoc) {
        btnServiceChange->setEnabled(true);
        showPlainAlert(window(), "MAINSETTING_NOT_SUPPORT_E_SCAN_MSG");
        return;
    }
    const qint64 k = kind();
    // Only the Concur service can turn this on. For kind 3 it needs both flags, for kind 2
    // isForAdmin alone, and other kinds keep the present value. With isForAdmin true and
    // enableFolderSelect false, kind 3 gives false and kind 2 gives true. Any other service clears
    // it.
    bForAdmin = service.name == QLatin1String(kConcurService)
                    ? (k == 3   ? service.isForAdmin && service.enableFolderSelect
                       : k == 2 ? service.isForAdmin
                                : bForAdmin)
                    : false;
    if (step == SelectionStep::Apply) {
        QV_LOG_INFO(QStringLiteral("Already Authorized Service."));
        // Shown before the service is applied, because the code that follows takes for granted
        // that an indicator is up and closes it when the change ends.
        QVProfileIndicator::Shared(QVProfileWndID::none).showIndicatorWindow(window());
        btnServiceChange->setEnabled(true);
        selectedService(service);
        return;
    }
    // This only warns; choosing the same service again still goes on to authorisation.
    if (step == SelectionStep::WarnSameAndAuthorise)
        showPlainAlert(window(), "IDS_MSG_SELECT_SAME_CLOUDSERVICE");
    // Authorisation can outlast the pane. The QPointer turns null when the pane is deleted, and
    // the callback then does nothing.
    QPointer<QVDestinationForInternetController> self(this);
    // A service that allows only browsers is authorised in one whatever step was chosen.
    const bool browser = step == SelectionStep::AuthoriseInBrowser || service.allowOnlyBrowsers;
    cloudHooks().authorise(this, service, browser, [self, service](bool authorised) {
        if (!self) return;
        self->btnServiceChange->setEnabled(true);
        if (!authorised) {
            QV_LOG_INFO(QStringLiteral("Authorized is canceled."));
            self->btnFolderSetting->setEnabled(!self->txtFilePath->text().isEmpty());
            return;
        }
        QVProfileIndicator::Shared(QVProfileWndID::none).showIndicatorWindow(self->window());
        // The refreshed list's entry is the one applied.
        ExternalService fresh = service;
        // If the name appears more than once the last entry wins, and if it is absent the service
        // as chosen in the sheet is used.
        for (const ExternalService& e : self->arrExService)
            if (e.name == service.name) fresh = e;
        // Type 1 is marked as authorised here because the list entry may still carry the flag from
        // before.
        if (fresh.serviceType == 1) fresh.authorized = true;
        self->selectedService(fresh);
    });
}

// Builds the mail page's address for the profile being edited or added and opens it. A confirmed
// answer without a service only gives the buttons back.
void QVDestinationForInternetController::mailSerivceOpen(int response,
                                                         const std::optional<ExternalService>& service) {
    if (response != kFirstButton) return;
    if (!service) {
        btnServiceChange->setEnabled(true);
        btnMailSetting->setEnabled(true);
        return;
    }
    auto& id = *qvDisplayObject->ProfileID;
    // The page address carries a profile ID, so an empty one is filled in first. An unset ID is
    // left unset, which the add window's branch below treats as an error. ProfileID itself must
    // not be null.
    if (id.strValue && id.strValue->isEmpty()) id.strValue = newHyphenFreeID();
    QString profileID;
    // An edited profile is named by the ID handed over in its state, a new one by the ID in the
    // display object. For other windows the ID stays empty.
    if (profileWndID == QVProfileWndID::EditProfile) {
        profileID = selectProfileID;
    } else if (profileWndID == QVProfileWndID::AddProfile) {
        if (!id.strValue) {
            QV_LOG_ERROR(QStringLiteral("ProfileId is nil."));
            return;
        }
        profileID = *id.strValue;
    }
    // Only the language part of the locale is passed on: "pt_BR" becomes "pt".
    const QUrl page =
        mailPageAddress(service->authorizeURI, QLocale().name().section(u'_', 0, 0), profileID, nAutoDocType);
    QPointer<QVDestinationForInternetController> self(this);
    // Copied because the optional belongs to the caller and may be gone when the window closes.
    const ExternalService mail = *service;
    cloudHooks().openMailWindow(this, page, service->authorizeRedirectURI, [self, mail](int r) {
        if (self) self->mailWindowClosed(r, mail);
    });
}

// Expects the indicator to have been opened under profileWndID by the mail button, and closes it
// on each way out.
void QVDestinationForInternetController::getMailServiceInfo() {
    // Cleared for each new attempt, since mailWindowAnswer() later reads it to decide whether the
    // service sheet opens again.
    bShowServiceView = false;
    QVProfileIndicator& indicator = QVProfileIndicator::Shared(profileWndID);
    const auto device = QVProfileCommon::selectedScanner(QVProfileCommon::currentState());
    if (!device) {
        indicator.closeIndicatorWindow();
        QV_LOG_ERROR(QStringLiteral("device is nil."));
        return;
    }
    const qint64 type = device->DeviceType;
    // Firmware is checked for these two device types only; other types go straight on.
    if ((type == qint64(QVDeviceType::Falcon) || type == qint64(QVDeviceType::Condor)) &&
        !mailCapable(type, device->FirmwareVersion)) {
        indicator.closeIndicatorWindow();
        QPointer<QVDestinationForInternetController> self(this);
        showUIErrorAlert(window(), qint64(QVUIErrorCode::firmwareVersionMailCheck), {}, [self](int answer) {
            if (self) self->firmwareVersionMailCheckCallback(answer);
        });
        return;
    }
    // The mail service's checks go on in the maker's cloud, which this program cannot reach: the
    // reachability check answers as an offline one does.
    indicator.closeIndicatorWindow();
    showPlainAlert(window(), "IDS_MSG_CLOUD_COMMUNICATION_FAILED");
}

// The first button leads to the preferences. Any other answer matters only in the add window,
// where mail is declined through the callback set on this pane.
void QVDestinationForInternetController::firmwareVersionMailCheckCallback(int response) {
    if (response == kFirstButton) {
        openPreferencesOnItem(1, true);
        return;
    }
    if (profileWndID != QVProfileWndID::AddProfile) return;
    if (!declineMailInAddWindow) {
        QV_LOG_ERROR(QStringLiteral("the add window is not there."));
        return;
    }
    declineMailInAddWindow();
}

// Gives the buttons back on any answer, then either reopens the sheet, stops, or applies the mail
// service while a MailAddressCheck waits for the save to end.
void QVDestinationForInternetController::mailWindowClosed(int response, const ExternalService& service) {
    btnServiceChange->setEnabled(true);
    btnMailSetting->setEnabled(true);
    switch (mailWindowAnswer(response, bShowServiceView)) {
    case MailWindowAnswer::ReopenServiceSheet:
        cloudHooks().openServiceSheet(this);
        return;
    case MailWindowAnswer::RestoreOnly:
        return;
    case MailWindowAnswer::CheckMailAddress:
        break;
    }
    // The save runs here on the GUI thread; the check only waits for its end, at most 30.5 s.
    if (mailCheck_ && mailCheck_->isRunning()) return;
    // Only a finished check, or none, gets here. Deleting it also drops its connections, so
    // serviceChangeEnded reaches just the new one.
    delete mailCheck_;
    mailCheck_ = new MailAddressCheck(mailClock, this);
    // Connected before the service is applied, because the save can fail within that very call and
    // its signal would otherwise be missed.
    connect(this, &QVDestinationForInternetController::serviceChangeEnded, mailCheck_,
            &MailAddressCheck::saveEnded);
    connect(mailCheck_, &MailAddressCheck::finished, this,
            [] { QVProfileIndicator::Shared(QVProfileWndID::EMailSetting).closeIndicatorWindow(); });
    QVProfileIndicator::Shared(QVProfileWndID::EMailSetting).showIndicatorWindow(window());
    bSaveMailEnd = false;
    // Started before selectedService() for the same reason: the end of the save may arrive before
    // that call returns.
    mailCheck_->start();
    selectedService(service);
}

// Asks about the AI setting first when aiMessageBeforeApplying() calls for it. The service is
// applied whatever the answer; the first button also switches the setting off.
void QVDestinationForInternetController::selectedService(const ExternalService& service) {
    QList<TypeService> details;
    // A detail without a type or a cloud config has no service to compare and is left out.
    for (const auto& detail : qvDisplayObject->DocDetails)
        if (detail && detail->DocType && detail->QCloudConfig)
            details.append({detail->DocType->value, str(detail->QCloudConfig->ExternalService)});
    const bool useAI = qvDisplayObject->UseAISettings && qvDisplayObject->UseAISettings->value == 1;
    const qint64 docType = qvDisplayObject->DocType ? qvDisplayObject->DocType->value : 0;
    if (!aiMessageBeforeApplying(kind(), useAI, docType, nAutoDocType, service, details, arrExService))
        return selectedServiceInfo(service);
    // The indicator is taken down while the question is open and put back after the answer, so
    // that the apply step finds it showing.
    QVProfileIndicator::Shared(QVProfileWndID::none).closeIndicatorWindow();
    QPointer<QVDestinationForInternetController> self(this);
    showSettingErrorAlert(window(), 53, {}, [self, service](int response) {
        if (!self) return;
        if (response == kFirstButton) {
            self->qvDisplayObject->UseAISettings->value = 0;
            // The store gets a copy, because this pane goes on editing its own object.
            self->dispatch(self->creator().updateForControl(125, self->qvDisplayObject->copy()));
        }
        QVProfileIndicator::Shared(QVProfileWndID::none).showIndicatorWindow(self->window());
        self->selectedServiceInfo(service);
    });
}

// Writes the new service into the display object and starts the save. Some services need a default
// folder fetched first; for these the save starts from the reply.
void QVDestinationForInternetController::selectedServiceInfo(const ExternalService& service) {
    // Must come first: the next calls overwrite the very values a failed save has to put back.
    rememberCurrentService();
    setServiceName(service.name, service.displayName);
    // The old folder belongs to the old service, so its ID, path and title are emptied. needPost
    // is false because the save is started further down.
    setFolderInfo(QString(), QString(), QString(), false, service.isForBusiness);
    // A service without folder choice also loses the business flag that the line above may have
    // set.
    if (!service.enableFolderSelect) setFolderInfo(QString(), QString(), QString(), false, false);
    if (const auto rule = defaultFolderRule(service.name)) {
        QPointer<QVDestinationForInternetController> self(this);
        const DefaultFolderRule r = *rule;
        cloudHooks().fetchDefaultFolder(
            this, service, [self, r](std::optional<std::pair<QString, QString>> folder) {
                if (!self) return;
                if (!folder) {
                    QVProfileIndicator::Shared(QVProfileWndID::none).closeIndicatorWindow();
                    return;
                }
                // The rule says which halves of the reply to use; an unused half stays empty, and
                // so does the path. needPost is true here, so setFolderInfo() starts the save
                // itself.
                self->setFolderInfo(r.idFromReply ? folder->first : QString(), QString(),
                                    r.titleFromReply ? folder->second : QString(), true, false);
            });
        return;
    }
    // Kind 3 goes through an existence check first, whose answer reaches
    // getQVProfileIDForServiceChange(). Other kinds are saved directly.
    if (kind() == 3) {
        bSaveMailEnd = true;
        cloudHooks().checkSPExistence(this);
    } else {
        cloudHooks().updateProfileSetting(this, false);
    }
}

// The common end of a save, whether it worked or not. A running MailAddressCheck waits for the
// signal, so a new way out of the save must pass through here too.
void QVDestinationForInternetController::endServiceChange() {
    bSaveMailEnd = true;
    QVProfileIndicator::Shared(QVProfileWndID::none).closeIndicatorWindow();
    emit serviceChangeEnded();
}

// Posts the profile, then its image processing, then reads the result back, each step starting
// from the reply to the one before. "other" is true when further document types are being changed,
// and makes a failure restore all the details instead of one config.
void QVDestinationForInternetController::updateProfileSettingForServiceChange(bool other) {
    const auto device = QVProfileCommon::selectedScanner(QVProfileCommon::currentState());
    // The scanner selected now takes precedence; the one handed over with the state is the
    // fallback.
    const QVDevice dev = device ? *device : selectDevice;
    // The record posted below needs a serial number, so nothing is sent without one. Ending the
    // change still closes the indicator and releases a waiting mail check.
    if (dev.DeviceSerialNo.isEmpty()) {
        endServiceChange();
        QV_LOG_ERROR(QStringLiteral("service change parameter error!"));
        return;
    }
    selectDevice = dev;
    // The stored or template profile is the base and the display object is written over it. If no
    // stored profile matches, or the window is of another kind, the base is a default QVProfile.
    QVProfile before;
    if (profileWndID == QVProfileWndID::EditProfile) {
        for (const QVProfile& p : mainProfiles)
            if (p.ProfileID == selectProfileID) before = p;
    } else if (profileWndID == QVProfileWndID::AddProfile) {
        before = templateProfile;
    }
    const qint64 k = kind();
    // Has to run before the conversion below, so that its changes to the display object reach the
    // posted profile.
    prepareForServiceChange(*qvDisplayObject, k);
    QVProfile profile = before;
    NSProfileMethods::shared().DisplayObject2ProfileST(*qvDisplayObject, profile);
    QPointer<QVDestinationForInternetController> self(this);
    // The change is ended before the alert so that the indicator is down when the message appears.
    // A null alert restores without a message. It captures by value, because replies may come
    // after this method has returned.
    auto restore = [self, other](const char* alert) {
        if (!self) return;
        self->endServiceChange();
        if (alert) showPlainAlert(self->window(), alert);
        self->restoreServiceAndFolderInfo(true, other);
    };
    QV_LOG_INFO(QStringLiteral("Update Profile to qCloud Server"));
    // The callbacks hold this pointer by value, so the same client lives on and serves the steps
    // to the end even if the shared one is exchanged meanwhile.
    const auto cloud = ServiceChangeCloud::shared();
    const bool issued = cloud->postProfile(
        cloudProfileRecord(profile, k, dev.DeviceSerialNo), [=](const ServiceChangeCloud::Reply& r) {
            if (!self) return;
            // A file error also restores: the cloud kept the old service.
            if (r.fileError != 0) return restore("IDS_MSG_CLOUDINFOPLIST_ERROR");
            // Checked after the file error, so that a file error gets its own message instead of
            // the general one.
            if (!r.success) return restore("IDS_MSG_CLOUD_COMMUNICATION_FAILED");
            const bool sent = cloud->updateImageProcessing(profile, [=](const ServiceChangeCloud::Reply& i) {
                if (!self) return;
                if (i.fileError != 0) return restore("IDS_MSG_CLOUDINFOPLIST_ERROR");
                if (!i.success) {
                    const qint64 docType =
                        self->qvDisplayObject->DocType ? self->qvDisplayObject->DocType->value : 0;
                    // The profile has already been posted by now, so in the cases this rule
                    // accepts the new service stays and only error 90 is shown. Otherwise the old
                    // service comes back.
                    if (keepsServiceAfterImageFailure(
                            i.userInfo, self->profileWndID == QVProfileWndID::EditProfile, k, docType)) {
                        self->endServiceChange();
                        showUIErrorAlert(self->window(), 90, {}, {});
                        return;
                    }
                    return restore("IDS_MSG_CLOUD_COMMUNICATION_FAILED");
                }
                // Must be set before the read-back, which takes the profile and its ID from here.
                self->updatedServiceProfile = profile;
                // A side job: neither its return value nor its reply affects the service change.
                // If scanSettingCopy() gives nothing, nothing is posted.
                cloud->getScanSetting(profile.ProfileID,
                                      [cloud, profile](const ServiceChangeCloud::Reply& s) {
                                          if (const auto copy = scanSettingCopy(s.userInfo, profile))
                                              cloud->postScanSetting(*copy);
                                      });
                // Starts at once, without waiting for the scan setting.
                self->readBackServiceChange(other);
            });
            // A request that was not issued gets no reply, so the restore has to happen here. The
            // same holds for the profile post below.
            if (!sent) {
                QV_LOG_ERROR(QStringLiteral("PostImageProcessingSetting call failed"));
                restore("IDS_MSG_INNERERROR");
            }
        });
    if (!issued) {
        QV_LOG_ERROR(QStringLiteral("PostProfile call failed"));
        restore("IDS_MSG_INNERERROR");
    }
}

// Confirms the save by asking the cloud for the image processing again. The reply only has to be a
// map; its contents are not used, and the profile that was posted is the one applied.
void QVDestinationForInternetController::readBackServiceChange(bool other) {
    QPointer<QVDestinationForInternetController> self(this);
    auto restore = [self, other](const char* alert) {
        if (!self) return;
        self->endServiceChange();
        if (alert) showPlainAlert(self->window(), alert);
        self->restoreServiceAndFolderInfo(true, other);
    };
    // The pane may have moved to another profile while the save ran. The change then ends and is
    // restored without an alert.
    if (updatedServiceProfile.ProfileID != str(qvDisplayObject->ProfileID)) return restore(nullptr);
    const bool issued = ServiceChangeCloud::shared()->getImageProcessing(
        updatedServiceProfile.ProfileID, [self, restore](const ServiceChangeCloud::Reply& r) {
            if (!self) return;
            if (r.fileError != 0) return restore("IDS_MSG_CLOUDINFOPLIST_ERROR");
            if (!r.success) return restore("IDS_MSG_CLOUD_COMMUNICATION_FAILED");
            if (r.userInfo.typeId() != QMetaType::QVariantMap) return restore(nullptr);
            self->applyServiceChange(self->updatedServiceProfile);
        });
    if (!issued) {
        QV_LOG_ERROR(QStringLiteral("GetImageProcssingSetting call failed"));
        restore("IDS_MSG_INNERERROR");
    }
}

// Rebuilds the display object from the saved profile. If the conversion gives nothing, the present
// object is kept.
void QVDestinationForInternetController::applyServiceChange(const QVProfile& profile) {
    updatedServiceProfile = profile;
    if (auto shown = NSProfileMethods::shared().profileST2DisplayObject(selectDevice.DeviceType, profile,
                                                                        false, false))
        qvDisplayObject = shown;
    // The store is updated before the end is signalled, so listeners to serviceChangeEnded find
    // the new service there.
    dispatch(creator().updateDisplayObject(qvDisplayObject->copy()));
    endServiceChange();
    // Comes last because it may ask a question and begin another save.
    setServiceToOtherDocType();
}

// Offers to give the service of document type 1 to the other types that otherDocTypeTargets()
// names. Agreeing starts a save that ends here again, so the round stops once there are no targets
// or the user declines.
void QVDestinationForInternetController::setServiceToOtherDocType() {
    QList<DetailService> details;
    QString documentService = QStringLiteral("none");
    for (const auto& detail : qvDisplayObject->DocDetails) {
        if (!detail || !detail->DocType || !detail->QCloudConfig) continue;
        const auto service = detail->QCloudConfig->ExternalService->strValue;
        details.append({detail->DocType->value, service});
        if (detail->DocType->value == 1) documentService = service.value_or(QStringLiteral("none"));
    }
    // currentService still holds the service from before the change, and the rule needs that one.
    // The assignment below replaces it, so the two must not be swapped.
    const QList<qint64> targets = otherDocTypeTargets(kind(), nAutoDocType, currentService, details);
    if (targets.isEmpty()) return;
    currentService = documentService;
    // Only isForBusiness is used from this entry; with no match in the list a default entry stands
    // in.
    ExternalService service;
    for (const ExternalService& e : arrExService)
        if (e.name == currentService) service = e;
    QPointer<QVDestinationForInternetController> self(this);
    // Waits for the next turn of the event loop, so that the reply handler which led here has
    // returned before the alert opens.
    QTimer::singleShot(0, this, [self, targets, service] {
        if (!self) return;
        QVProfileIndicator::Shared(QVProfileWndID::none).closeIndicatorWindow();
        showUIErrorAlert(self->window(), 29, {}, [self, targets, service](int response) {
            if (!self || response != kFirstButton) return;
            // Taken before the details are overwritten; restoreServiceAndFolderInfo() goes back to
            // this copy if the second save fails.
            self->currentDisplayObject = self->qvDisplayObject->copy();
            for (const auto& detail : self->qvDisplayObject->DocDetails) {
                if (!detail || !targets.contains(detail->DocType->value)) continue;
                auto& c = *detail->QCloudConfig;
                c.ExternalService->strValue = self->currentService;
                // Folder IDs, paths and titles of the old service mean nothing to the new one, so
                // the targets start without a folder.
                c.FolderID->strValue = QString();
                c.FolderPath->strValue = QString();
                c.FolderTitle->strValue = QString();
                c.BusinessFolder->value = service.isForBusiness ? 1 : 0;
            }
            QVProfileIndicator::Shared(QVProfileWndID::none).showIndicatorWindow(self->window());
            self->updateProfileSettingForServiceChange(true);
        });
    });
}

// Starts with an empty display object so that methods can dereference it before any state has been
// taken.
QVDestinationForInternetController::QVDestinationForInternetController(QWidget* parent)
    : QWidget(parent), qvDisplayObject(QSharedPointer<QVDisplayObject>::create()) {
    setObjectName(QStringLiteral("QVDestinationForInternetController"));
    buildControls();
}

QVDestinationForInternetController::~QVDestinationForInternetController() = default;

// Places the controls for left-to-right text in two rows, with y counted from the bottom.
// updateControl() later moves them to suit the language.
void QVDestinationForInternetController::buildControls() {
    resize(kPaneWidth, kPaneHeight);
    auto label = [this](const char* key, const char* name) {
        auto* l = new QLabel(key ? localizedString(key) : QString(), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    labelServiceName = label("IDS_TITLE_SERVICE", "labelServiceName");
    txtService = label(nullptr, "txtService");
    // Stays hidden but holds the service's internal name, which selectionStep() is given as the
    // current service. The label at the same spot shows the display name.
    txtService->hide();
    txtDisplaySvc = label("IDS_TITLE_UNSELECTED", "txtDisplaySvc");
    labelStoreDestination = label("IDS_TITLE_DESTINATION", "labelStoreDestination");
    txtFilePath = label(nullptr, "txtFilePath");
    txtMailAddressMsg = label("IDS_MSG_TXTMAILADDRESS", "txtMailAddressMsg");
    txtMailAddressMsg->setWordWrap(true);
    imageView = label(nullptr, "imageView");
    imageView->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    btnServiceChange = new QPushButton(localizedString("IDS_TITLE_SERVICE_SELECT"), this);
    btnServiceChange->setObjectName(QStringLiteral("btnServiceChange"));
    btnFolderSetting = new QPushButton(localizedString("IDS_SETTING_TITLE_CHOOSE"), this);
    btnFolderSetting->setObjectName(QStringLiteral("btnFolderSetting"));
    btnMailSetting = new QPushButton(localizedString("IDS_MSG_BTNMAILSETTING"), this);
    btnMailSetting->setObjectName(QStringLiteral("btnMailSetting"));

    place(labelServiceName, -2, 40, 150, 18);
    place(txtService, 158, 40, 243, 18);
    place(txtDisplaySvc, 158, 40, 243, 18);
    place(btnServiceChange, 410, 36, 100, 26);
    place(labelStoreDestination, -2, 8, 150, 18);
    place(txtFilePath, 158, 8, 243, 18);
    place(btnFolderSetting, 410, 4, 100, 26);
    // Shares the lower row with the folder controls; loadViewData() decides which set is seen.
    place(btnMailSetting, 158, 4, 150, 26);
    place(imageView, 316, 9, 16, 16);
    place(txtMailAddressMsg, 336, 0, 180, 30);
    for (QWidget* w : {static_cast<QWidget*>(labelServiceName), static_cast<QWidget*>(labelStoreDestination)})
        static_cast<QLabel*>(w)->setIndent(4);
    btnMailSetting->hide();
    imageView->hide();
    txtMailAddressMsg->hide();

    connect(btnFolderSetting, &QPushButton::clicked, this, [this] { serviceFolderChangeAction(); });
    // The hook is looked up at each click, so one exchanged after the pane was built still takes
    // effect.
    connect(btnServiceChange, &QPushButton::clicked, this, [this] { cloudHooks().openServiceSheet(this); });
    connect(btnMailSetting, &QPushButton::clicked, this, [this] {
        QVProfileIndicator::Shared(profileWndID).showIndicatorWindow(window());
        getMailServiceInfo();
    });
}

// Copies the display object, so edits here don't reach the state that was passed in, and replaces
// a null one with an empty object.
void QVDestinationForInternetController::takeState(const AddProfileState& s) {
    qvDisplayObject =
        s.qvDisplayObject ? s.qvDisplayObject->copy() : QSharedPointer<QVDisplayObject>::create();
    nAutoDocType = s.nAutoDocType;
    selectDevice = s.qvDevice;
    loadViewData();
}

// The fields must be set before loadViewData(), which reads the document type and, through
// updateControl(), bCreateByUser.
void QVDestinationForInternetController::takeState(const EditProfileState& s) {
    qvDisplayObject =
        s.qvDisplayObject ? s.qvDisplayObject->copy() : QSharedPointer<QVDisplayObject>::create();
    nAutoDocType = s.nAutoDocType;
    bCreateByUser = s.bCreateByUser;
    selectDevice = s.qvDevice;
    selectProfileID = s.selectProfileID;
    mainProfiles = s.mainProfile;
    loadViewData();
}

// Worked out anew on each call, so it follows changes to the display object.
qint64 QVDestinationForInternetController::kind() const {
    return qint64(NSProfileMethods::distinguishProfileType(*qvDisplayObject));
}

// Finds the config that the rows show and edit. Kind 2 has one for the whole profile; kind 3 has
// one per document type, with type 0 read as 1, so 0 and 1 both give the detail of type 1. Other
// kinds, or a missing detail, give null. The pointer is shared, so writing through it changes the
// display object.
QSharedPointer<QVCloudConfigObject> QVDestinationForInternetController::activeConfig() const {
    const qint64 k = kind();
    if (k == 2) return qvDisplayObject->QCloudConfig;
    if (k == 3) {
        const auto detail = detailOfType(*qvDisplayObject, nAutoDocType == 0 ? 1 : nAutoDocType);
        return detail ? detail->QCloudConfig : QSharedPointer<QVCloudConfigObject>();
    }
    return {};
}

// Gathers the facts from the display object, lets internetPaneView() decide, and copies the result
// into the controls. An optional left unset means that the row keeps its present visibility.
void QVDestinationForInternetController::loadViewData() {
    const auto config = activeConfig();
    InternetPaneFacts f;
    f.kind = kind();
    f.hasConfig = bool(config);
    if (config && config->ExternalService) f.service = config->ExternalService->strValue;
    f.docType = qvDisplayObject->DocType ? qvDisplayObject->DocType->value : 0;
    f.emailAddressIsEmpty =
        qvDisplayObject->EmailAddressIsEmpty ? qvDisplayObject->EmailAddressIsEmpty->value : 0;
    f.folderTitle = config ? str(config->FolderTitle) : QString();
    const QString unselected = localizedString("IDS_TITLE_UNSELECTED");
    const InternetPaneView v = internetPaneView(f, QVProfileContentController::serviceList(), unselected);
    // Nothing is touched in this case, not even by updateControl().
    if (!v.changes) return;
    txtFilePath->setText(v.folderText);
    if (v.folderRowShown) {
        labelStoreDestination->setVisible(*v.folderRowShown);
        btnFolderSetting->setVisible(*v.folderRowShown);
        txtFilePath->setVisible(*v.folderRowShown);
    }
    if (v.mailRowShown) btnMailSetting->setVisible(*v.mailRowShown);
    if (v.noticeShown) {
        imageView->setVisible(*v.noticeShown);
        txtMailAddressMsg->setVisible(*v.noticeShown);
    }
    labelStoreDestination->setText(
        localizedString(v.officeCaption ? "IDS_TITLE_OFFICE" : "IDS_TITLE_DESTINATION"));
    txtDisplaySvc->setText(v.displayName);
    // "none" is the stored name for no service, and the field shows the localised text for it
    // instead.
    txtService->setText(v.serviceName == QLatin1String("none") ? unselected : v.serviceName);
    btnServiceChange->setText(
        localizedString(v.disconnect ? "IDS_TITLE_DISCONNECT" : "IDS_TITLE_SERVICE_SELECT"));
    // Fitted to its title, its right edge kept.
    const int right = btnServiceChange->geometry().right();
    const int fit = std::max(100, btnServiceChange->sizeHint().width() + 14);
    // right() is x + width - 1, hence the + 1. A button at x 410, 100 wide, has its right at 509;
    // with a size hint of 130 the fit is 144 and x becomes 366. A hint of 80 keeps the minimum of
    // 100.
    btnServiceChange->setGeometry(right + 1 - fit, btnServiceChange->y(), fit, btnServiceChange->height());
    txtFilePath->setToolTip(txtFilePath->text());
    // Last, because it reads the texts set above for colours and may hide rows that were just
    // shown.
    updateControl();
}

// Applies language layout, then enabled and hidden states, then colours. It runs after each
// redraw, so its steps have to bear repetition.
void QVDestinationForInternetController::updateControl() {
    const bool arabic = qv::appkit::isArabicOC();
    const bool spanish = QLocale().language() == QLocale::Spanish;
    const bool cloud = kind() == 3;
    if (!arabic) {
        // These positions are absolute, so running this again changes nothing.
        const InternetRowColumns c = internetRowColumns(spanish);
        for (QWidget* w :
             {static_cast<QWidget*>(labelServiceName), static_cast<QWidget*>(labelStoreDestination)})
            w->setGeometry(int(c.labelX), w->y(), w->width(), w->height());
        for (QWidget* w : {static_cast<QWidget*>(txtService), static_cast<QWidget*>(txtFilePath),
                           static_cast<QWidget*>(txtDisplaySvc)})
            w->setGeometry(int(c.fieldX), w->y(), int(c.width), w->height());
    } else {
        const int W = kPaneWidth;
        for (QLabel* l : {labelServiceName, labelStoreDestination}) {
            // Mirrors the left-to-right x of -2: with a width of 150 the label lands at 520 - 150
            // + 2 = 372, or 410 for kind 3.
            l->move(W - l->width() + 2 + (cloud ? 38 : 0), l->y());
            l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        for (QLabel* l : {txtService, txtDisplaySvc}) {
            // Mirrors the x of 158: 520 - 243 - 158 = 119, or 152 for kind 3.
            l->move(W - l->width() - 158 + (cloud ? 33 : 0), l->y());
            l->resize(243, l->height());
        }
        txtFilePath->resize(cloud ? 231 : 243, txtFilePath->height());
        // Lines up with the right edge of the service field, so it must follow that field's move.
        // For kind 3 the edge is 152 + 243 = 395 and x becomes 395 - 231 = 164.
        txtFilePath->move(txtService->geometry().right() + 1 - txtFilePath->width(), txtFilePath->y());
        // These moves start from the present x, so a second pass would swing the controls back.
        // The flag limits them to one.
        if (!mirrored_) {
            mirrored_ = true;
            for (QLabel* l : {txtDisplaySvc, txtFilePath, txtMailAddressMsg})
                l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The folder button at x 410, 100 wide, goes to 520 - 410 - 100 - 1 = 9.
            for (QWidget* w : {static_cast<QWidget*>(btnFolderSetting), static_cast<QWidget*>(btnMailSetting),
                               static_cast<QWidget*>(txtMailAddressMsg), static_cast<QWidget*>(imageView)})
                w->move(W - w->x() - w->width() - 1, w->y());
            btnServiceChange->move(btnFolderSetting->x(), btnServiceChange->y());
        }
    }
    const auto config = activeConfig();
    // With no folder control to ask, a default one supplies the enabled and hidden flags.
    const ControlPtr folder = config && config->FolderPath ? config->FolderPath : ControlPtr::create();
    const ControlPtr service = qvDisplayObject->Service;
    for (QWidget* w : {static_cast<QWidget*>(txtFilePath), static_cast<QWidget*>(btnFolderSetting)}) {
        // This row is only ever hidden here, since loadViewData() has already chosen whether to
        // show it. The service row below is set both ways.
        w->setEnabled(bCreateByUser && folder->isEnable);
        if (!bCreateByUser || folder->isHidden) w->hide();
    }
    for (QWidget* w : {static_cast<QWidget*>(txtDisplaySvc), static_cast<QWidget*>(btnServiceChange),
                       static_cast<QWidget*>(labelServiceName)}) {
        w->setEnabled(bCreateByUser && service && service->isEnable);
        w->setHidden(!bCreateByUser || !service || service->isHidden);
    }
    txtService->setEnabled(false);
    txtService->hide();
    // The unselected colours.
    const QString unselected = localizedString("IDS_TITLE_UNSELECTED");
    const QString grey = QStringLiteral("color: rgb(193,193,193)");
    // The text on screen decides, so it must be compared with the same localised string that
    // loadViewData() puts there.
    const bool none = txtDisplaySvc->text() == unselected;
    txtDisplaySvc->setStyleSheet(none ? grey : QString());
    txtFilePath->setStyleSheet(none || txtFilePath->text() == unselected ? grey : QString());
    // Must follow the enabling loop above, which would otherwise turn the button back on. Without
    // a service there is no folder to choose.
    if (none) btnFolderSetting->setEnabled(false);
    if (txtDisplaySvc->text() == QLatin1String(kMailService)) btnFolderSetting->hide();
}

void QVDestinationForInternetController::dispatch(const qv::redux::ActionPtr& action) {
    ProfileStore::dispatchLogged(action, QStringLiteral("dispatch"));
}

// Changes the labels and the config but does not tell the store; the setFolderInfo() call that
// follows in selectedServiceInfo() does that. The config gets the internal name, not the display
// name.
void QVDestinationForInternetController::setServiceName(const QString& name, const QString& displayName) {
    txtService->setText(name);
    txtDisplaySvc->setText(displayName);
    if (const auto config = activeConfig()) config->ExternalService->strValue = name;
}

// With needPost the change is saved to the cloud, and the store hears of it when that save is
// applied. Without it only the store is updated.
void QVDestinationForInternetController::setFolderInfo(const QString& folderID, const QString& folderPath,
                                                       const QString& folderTitle, bool needPost,
                                                       bool isBusiness) {
    if (const auto config = activeConfig()) {
        config->FolderID->strValue = folderID;
        config->FolderPath->strValue = folderPath;
        config->FolderTitle->strValue = folderTitle;
        config->BusinessFolder->value = isBusiness ? 1 : 0;
    }
    // Set even when there is no active config to write to.
    txtFilePath->setText(folderTitle);
    if (needPost) {
        if (kind() == 3)
            cloudHooks().checkSPExistence(this);
        else
            cloudHooks().updateProfileSetting(this, false);
        return;
    }
    dispatch(creator().updateDisplayObject(qvDisplayObject->copy()));
}

// Keeps what a failed change has to put back. Unset values are stored as fallbacks, so an unset
// name would return as "none". An unset path becomes "default" for kind 3 and empty for kind 2.
// Without a config the earlier values stay.
void QVDestinationForInternetController::rememberCurrentService() {
    const auto config = activeConfig();
    if (!config) return;
    const bool cloud = kind() == 3;
    auto orDefault = [](const ControlPtr& c, const char* fallback) {
        return c && c->strValue ? *c->strValue : QString::fromLatin1(fallback);
    };
    currentService = orDefault(config->ExternalService, "none");
    currentFolderID = orDefault(config->FolderID, "default");
    currentFolderPath = orDefault(config->FolderPath, cloud ? "default" : "");
    currentFolerTitle = orDefault(config->FolderTitle, "default");
    currentBusinessFolder = config->BusinessFolder ? config->BusinessFolder->value : 0;
}

// Puts back either all the details from the copy taken in setServiceToOtherDocType(), or the
// remembered values of the active config, which rememberCurrentService() must have stored
// beforehand. Then it redraws the pane.
void QVDestinationForInternetController::restoreServiceAndFolderInfo(bool dispatchRestore,
                                                                     bool isSetOtherDocType) {
    if (isSetOtherDocType && kind() == 3 && currentDisplayObject) {
        // Takes the details from a fresh copy, so later edits leave the kept one unchanged.
        qvDisplayObject->DocDetails = currentDisplayObject->copy()->DocDetails;
    } else if (const auto config = activeConfig()) {
        config->ExternalService->strValue = currentService;
        config->FolderID->strValue = currentFolderID;
        config->FolderPath->strValue = currentFolderPath;
        config->FolderTitle->strValue = currentFolerTitle;
        config->BusinessFolder->value = currentBusinessFolder;
    }
    // The store's slice still holds the previous service unless told otherwise; the pane redraws.
    if (dispatchRestore) dispatch(creator().updateDisplayObject(qvDisplayObject->copy()));
    loadViewData();
}

// Opens the folder choice for the current service. Without a config, or with an empty service
// name, it does nothing.
void QVDestinationForInternetController::serviceFolderChangeAction() {
    const auto config = activeConfig();
    QString service;
    qint64 businessMode = 0;
    if (config) {
        service = config->ExternalService->strValue.value_or(QStringLiteral("none"));
        // A missing mode and a negative one both become 0: -1 gives 0, 2 stays 2.
        businessMode = std::max<qint64>(0, config->BusinessMode ? config->BusinessMode->value : 0);
    }
    if (service == QLatin1String(kConcurService)) {
        QVProfileIndicator::Shared(profileWndID).showIndicatorWindow(window());
        cloudHooks().openConcur(this, str(qvDisplayObject->QCloudConfig->FolderID));
        return;
    }
    if (service.isEmpty()) return;
    cloudHooks().openFolderBrowser(this, service, config ? str(config->FolderID) : QString(),
                                   config ? str(config->FolderPath) : QString(), businessMode);
}

// Takes a folder only from a confirmed answer in which ID, path and title are all set. The result
// goes to the store but is not posted from here.
void QVDestinationForInternetController::folderBrowserResult(int response, const std::optional<QString>& id,
                                                             const std::optional<QString>& path,
                                                             const std::optional<QString>& title,
                                                             bool isBusiness, const QString& service) {
    if (response != kFirstButton || !id || !path || !title) return;
    setFolderInfo(*id, folderResultPath(*path, service), *title, false, isBusiness);
}

// Takes the answer to the kind 3 existence check and either goes on with the save, puts the old
// service back with a message, or just closes the indicator.
void QVDestinationForInternetController::getQVProfileIDForServiceChange(
    const std::optional<QVariantMap>& userInfo, bool isSuccess) {
    switch (defaultProfileAnswer(userInfo, isSuccess, str(qvDisplayObject->ProfileID))) {
    case DefaultProfileAnswer::CloseOnly:
        QVProfileIndicator::Shared(QVProfileWndID::none).closeIndicatorWindow();
        return;
    case DefaultProfileAnswer::GoOn:
        // The indicator stays up, because the save closes it when it ends.
        cloudHooks().updateProfileSetting(this, false);
        return;
    case DefaultProfileAnswer::RestoreAlreadyExisted:
        QVProfileIndicator::Shared(QVProfileWndID::none).closeIndicatorWindow();
        // Passing false redraws the pane from the remembered values without a dispatch to the
        // store.
        restoreServiceAndFolderInfo(false);
        showPlainAlert(window(), "IDS_MSG_ALREADY_EXISTED_SP");
        return;
    case DefaultProfileAnswer::RestoreCommunicationFailed:
        QVProfileIndicator::Shared(QVProfileWndID::none).closeIndicatorWindow();
        showPlainAlert(window(), "IDS_MSG_CLOUD_COMMUNICATION_FAILED");
        restoreServiceAndFolderInfo(false);
        return;
    }
}

} // namespace qv::profiles::settingform
