// The edit window's side of profiles the maker's cloud keeps: a save writes a profile going to the
// cloud there first and deletes one leaving it, a delete removes the cloud's copy first, and the
// cloud's refusal of a profile's settings is told. Every request is asynchronous and answered on the
// GUI thread within the cloud-request service's time-out; the window waits with its controls
// disabled and its indicator up.
#include "qv/profiles/edit/QVEditProfileWindowController.h"

#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/detail/DetailWindowReducer.h"
#include "qv/profiles/edit/CommonFuncForEdit.h"
#include "qv/profiles/main/QVProfileIndicator.h"
#include "qv/profiles/settingform/FormAlerts.h"
#include "qv/profiles/settingform/QVProfileContentController.h"
#include "qv/profiles/settingform/ServiceChangeRules.h"
#include "qv/profiles/store/ProfileActionCreator.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVLog/QVLog.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"

namespace qv::profiles {

using settingform::CloudReply;
using settingform::QVCloudRequestService;
namespace cloud_requests = settingform::cloud_requests;

namespace {

// The cloud's refusal of a profile's image-processing settings, and its "not there" of a delete.
constexpr qint64 kCloudRefusedSettings = 66566;
// Only cloudDeleteSucceeded compares with this code. A delete answered with it counts as done,
// while any other refusal of a delete is told to the user.
constexpr qint64 kCloudProfileMissing = 66564;
// The message of a cloud profile of the automatic type whose service was reset.
constexpr qint64 kUIServiceReset = 90;

// Gives 0 when the answer carries no "cloud_error_code" or one that is no whole number, so the
// comparisons with 66564 and 66566 simply fail. A code sent as the text "66564" is converted and
// matches as well.
qint64 cloudErrorCode(const CloudReply& r) {
    bool ok = false;
    const qint64 code = r.userInfo.value(QStringLiteral("cloud_error_code")).toLongLong(&ok);
    return ok ? code : 0;
}

qint64 destinationKind(const QVProfile& p) {
    return qint64(NSProfileMethods::distinguishProfileType(p));
}

// The cloud's scan settings of a profile written back with its paper size and mode; nothing waits.
void refreshCloudScanSetting(const QVProfile& profile) {
    // Two requests in a chain: the settings are fetched by profile id, and the copy that
    // scanSettingCopy builds from them is posted back. The profile is captured by value because
    // the answer comes after the caller has returned. A failure of either request is passed over
    // without an alert, since the save itself does not depend on it.
    QVCloudRequestService::shared().request(
        QString::fromLatin1(cloud_requests::kGetScanSetting),
        {{QStringLiteral("scanMode"), 0}, {QStringLiteral("prof_id"), profile.ProfileID}},
        [profile](const CloudReply& r) {
            if (!r.success) return;
            // Without a usable copy nothing is posted and the cloud's settings stay as they are.
            if (const auto copy = settingform::scanSettingCopy(r.userInfo, profile))
                QVCloudRequestService::shared().request(QString::fromLatin1(cloud_requests::kPostScanSetting),
                                                        *copy, [](const CloudReply&) {});
        });
}

// A delete in the cloud: a profile the cloud no longer has is as good as deleted there.
bool cloudDeleteSucceeded(QWidget* window, const CloudReply& r) {
    // "Gone" needs a real answer from the cloud: the request went out, came back in time, the
    // cloud information file was usable, and the refusal is 66564. A timed-out request therefore
    // never passes as deleted.
    const bool gone = r.issued && !r.timedOut && r.fileError == 0 && !r.success &&
                      cloudErrorCode(r) == kCloudProfileMissing;
    // The order keeps a missing profile silent: when `gone` is true, cloudRequestSucceeded is not
    // called and its alert does not appear.
    return gone || cloudRequestSucceeded(window, r);
}

} // namespace

// The one place that decides whether a change of destination needs the cloud first. Writing there
// is reserved for the user's own profiles, removing is not: LPtoCP with createByUser false gives
// `none`, CPtoNP with createByUser false still gives `remove`. The callers and
// communicateQCloudForProfileType both ask it with bCreateByUser, so they agree on the way taken.
CloudSaveStep cloudSaveStep(QVUpdateProfileType change, bool createByUser) {
    using K = QVUpdateProfileType;
    switch (change) {
    case K::SP:
    case K::CPtoCP:
    case K::LPtoCP:
    case K::NPtoCP:
        return createByUser ? CloudSaveStep::save : CloudSaveStep::none;
    case K::CPtoLP:
    case K::CPtoNP:
        return CloudSaveStep::remove;
    default:
        return CloudSaveStep::none;
    }
}

// Tells the user about a failed request and returns false, so a caller only has to stop and must
// not alert again. The tests run from the outside in: not sent, no answer in time, unusable
// information file, then the cloud's own verdict. The later fields are looked at only once the
// earlier ones show there was an answer.
bool cloudRequestSucceeded(QWidget* window, const CloudReply& r) {
    if (!r.issued) {
        settingform::showPlainAlert(window, "IDS_MSG_INNERERROR");
        return false;
    }
    if (r.timedOut) {
        settingform::showPlainAlert(window, "IDS_MSG_CLOUD_COMMUNICATION_FAILED");
        return false;
    }
    if (r.fileError != 0) {
        settingform::showPlainAlert(window, "IDS_MSG_CLOUDINFOPLIST_ERROR");
        return false;
    }
    if (r.success) return true;
    // Refused settings raise no alert here; the notification carries the cloud's whole answer to
    // whoever listens, and the result is false all the same.
    if (cloudErrorCode(r) == kCloudRefusedSettings)
        qv::NotificationCenter::defaultCenter().post(QStringLiteral("QVGetQcloudProfileSaveError"), nullptr,
                                                     r.userInfo);
    else
        settingform::showPlainAlert(window, "IDS_MSG_CLOUD_COMMUNICATION_FAILED");
    return false;
}

// `then` gets the profile to go on with, or nothing when the cloud step failed. It runs at once
// when no cloud step is needed and after the answers otherwise, so callers must not count on
// anything being done when this returns. If the window is destroyed while a request is out, `then`
// is not called at all.
void QVEditProfileWindowController::communicateQCloudForProfileType(const QVProfile& profile,
                                                                    const QVDevice& device,
                                                                    QVUpdateProfileType change,
                                                                    CloudThen then) {
    const CloudSaveStep step = cloudSaveStep(change, bCreateByUser);
    if (step == CloudSaveStep::none) {
        then(this, profile);
        return;
    }
    // The cloud step works on this copy, and the copy is what is sent; the caller's profile stays
    // as it was passed.
    QVProfile changed = profile;
    // Closing the indicator belongs to the failure path here, because the callers put it up before
    // the cloud step and merely return when they get nothing.
    const auto fail = [](QVEditProfileWindowController* e, const CloudThen& next) {
        QVProfileIndicator::Shared(QVProfileWndID::EditProfile).closeIndicatorWindow();
        next(e, std::nullopt);
    };
    if (step == CloudSaveStep::save) {
        // Nothing has been sent at this point, so a refusal leaves both the cloud and the local
        // lists untouched.
        if (!ProfileActionContext::shared().completed().cloud->setCloudProfileInfoToSave(changed, device)) {
            settingform::showPlainAlert(window(), "IDS_MSG_CLOUDINFOPLIST_ERROR");
            fail(this, then);
            return;
        }
        const bool fromLocal = change == QVUpdateProfileType::LPtoCP || change == QVUpdateProfileType::NPtoCP;
        saveCloudProfile(
            changed, device,
            [fromLocal, then, fail](QVEditProfileWindowController* e, std::optional<QVProfile> saved) {
                if (!saved) return fail(e, then);
                // Synchronized is cleared only after the cloud has taken the profile, and only for
                // one that was not there before. With CPtoCP or SP the value stays as it was.
                if (fromLocal) saved->Synchronized = 0;
                then(e, saved);
            });
        return;
    }
    // The profile leaves the cloud: its copy there goes first, and it becomes the local user's.
    waitingForDaemon = true;
    // While this request is out, waitingForDaemon makes saveProfileAction, applyProfileAction and
    // copyProfileCommand return at once, and the disabled controls keep the form as it was sent.
    // Each path of the answer has to undo both.
    setEnableForNP(false);
    // The window can be destroyed before the answer arrives; the QPointer then reads null and the
    // answer is dropped.
    const QPointer<QVEditProfileWindowController> self(this);
    QVCloudRequestService::shared().request(
        QString::fromLatin1(cloud_requests::kDeleteProfiles),
        {{QStringLiteral("prof_id"), changed.ProfileID}}, [self, changed, then, fail](const CloudReply& r) {
            QVProfile leaving = changed;
            if (!self) return;
            // The window is released before the result is judged, so it is usable after a failed
            // delete too.
            self->waitingForDaemon = false;
            self->setEnableForNP(true);
            if (!r.issued) QV_LOG_ERROR(QStringLiteral("deleteProfiles call failed"));
            if (!cloudDeleteSucceeded(self->window(), r)) return fail(self, then);
            // Without common settings the profile keeps the owner fields it had; the delete in the
            // cloud is done either way and the save goes on.
            if (const auto settings = QVProfileCommon::getCommonData(QVProfileCommon::currentState())) {
                leaving.UserName = settings->UserName;
                leaving.UserID = settings->UserID;
                leaving.UserColor = settings->UserColor;
            }
            then(self, leaving);
        });
}

// Two requests in series: the profile's record is posted, then its image-processing settings, and
// the second answer brings the revision. `then` receives the profile with that revision, or
// nothing after the first failure, which has been told by then. The profile and device are
// captured by value since the caller's may be gone when the answers come.
void QVEditProfileWindowController::saveCloudProfile(const QVProfile& profile, const QVDevice& device,
                                                     CloudThen then) {
    waitingForDaemon = true;
    setEnableForNP(false);
    const QPointer<QVEditProfileWindowController> self(this);
    const auto end = [](QVEditProfileWindowController* e) {
        e->waitingForDaemon = false;
        e->setEnableForNP(true);
    };
    QVCloudRequestService& cloud = QVCloudRequestService::shared();
    const QVariantMap record =
        settingform::cloudProfileRecord(profile, destinationKind(profile), device.DeviceSerialNo);
    cloud.request(QString::fromLatin1(cloud_requests::kPostProfiles), record,
                  [self, profile, device, then, end](const CloudReply& posted) {
                      if (!self) return;
                      if (!posted.issued) QV_LOG_ERROR(QStringLiteral("postProfiles call failed"));
                      if (!cloudRequestSucceeded(self->window(), posted)) {
                          end(self);
                          return then(self, std::nullopt);
                      }
                      QVCloudRequestService& cloud = QVCloudRequestService::shared();
                      // Sent only after the post succeeded. The refresh of the scan settings below
                      // starts right after it, without waiting for its answer, so both requests
                      // may be out together.
                      cloud.request(QString::fromLatin1(cloud_requests::kUpdateImageProcessingSetting),
                                    {{QStringLiteral("prof_id"), profile.ProfileID},
                                     {QStringLiteral("profile"), QVariant::fromValue(profile)},
                                     {QStringLiteral("DeviceType"), device.DeviceType}},
                                    [self, profile, then, end](const CloudReply& r) {
                                        if (!self) return;
                                        // The window is released before `then` runs, and the order
                                        // matters: copyProfile starts a second saveCloudProfile
                                        // from within `then`, which sets waitingForDaemon again.
                                        // Released afterwards, the window would be open to input
                                        // during that second save.
                                        end(self);
                                        if (!r.issued)
                                            QV_LOG_ERROR(
                                                QStringLiteral("updateImageProcessingSetting call failed"));
                                        if (!cloudRequestSucceeded(self->window(), r))
                                            return then(self, std::nullopt);
                                        bool ok = false;
                                        const qint64 revision =
                                            r.userInfo.value(QStringLiteral("prof_revision")).toLongLong(&ok);
                                        QVProfile saved = profile;
                                        // A missing or unreadable revision keeps the one the
                                        // profile already had instead of setting it to 0.
                                        if (ok) saved.QCloudCommon.ProfileRevision = revision;
                                        then(self, saved);
                                    });
                      // The cloud's scan settings of the profile are brought in line whatever the answer
                      // above.
                      refreshCloudScanSetting(profile);
                  });
}

// Lists the scanner's profiles in the cloud, takes the mail settings from the selected one, and
// posts the copy as a batch of one. The scan settings are refreshed only after the batch was
// accepted, unlike in saveCloudProfile.
void QVEditProfileWindowController::saveEmailCloudProfile(const QVProfile& profile, const QVDevice& device,
                                                          CloudThen then) {
    waitingForDaemon = true;
    setEnableForNP(false);
    const QPointer<QVEditProfileWindowController> self(this);
    const auto end = [](QVEditProfileWindowController* e) {
        e->waitingForDaemon = false;
        e->setEnableForNP(true);
    };
    const QString serial = device.DeviceSerialNo;
    QVCloudRequestService::shared().request(
        QString::fromLatin1(cloud_requests::kCloudProfiles), {{QStringLiteral("DeviceSerialNo"), serial}},
        [self, profile, serial, then, end](const CloudReply& listed) {
            if (!self) return;
            // A request not sent, one without an answer in time, and an answer without "code" all
            // become 3, so only an explicit code of 0 lets the copy go on.
            const qint64 code = !listed.issued || listed.timedOut
                                    ? 3
                                    : listed.userInfo.value(QStringLiteral("code"), 3).toLongLong();
            if (code != 0) {
                end(self);
                settingform::showPlainAlert(self->window(), "IDS_MSG_CLOUD_COMMUNICATION_FAILED");
                return then(self, std::nullopt);
            }
            QVProfile copy = profile;
            bool found = false;
            for (const QVariant& v : listed.userInfo.value(QStringLiteral("profiles")).toList()) {
                const QVProfile p = QVProfile().load(v.toMap());
                // copyProfile has already given `profile` a new id, so the source is found in the
                // cloud's list by the selected id, not by the id of the copy.
                if (p.ProfileID != self->selectProfileID) continue;
                copy.QCloudConfig.Subject = p.QCloudConfig.Subject;
                copy.QCloudConfig.SizeLimit = p.QCloudConfig.SizeLimit;
                copy.QCloudConfig.Locate = p.QCloudConfig.Locate;
                copy.QCloudConfig.MailAddress = p.QCloudConfig.MailAddress;
                found = true;
                break;
            }
            // A missing source entry is logged and does not stop the copy, which then goes out
            // with the mail fields it brought along.
            if (!found) QV_LOG_ERROR(QStringLiteral("Mail information is nil"));
            const QVariantMap batch{{QStringLiteral("profiles"), QVariantList{settingform::cloudProfileRecord(
                                                                     copy, destinationKind(copy), serial)}},
                                    {QStringLiteral("serial_No"), serial}};
            QVCloudRequestService::shared().request(
                QString::fromLatin1(cloud_requests::kPostCloudProfiles), batch,
                [self, copy, then, end](const CloudReply& r) {
                    if (!self) return;
                    end(self);
                    if (!r.issued) QV_LOG_ERROR(QStringLiteral("postProfiles call failed"));
                    if (!cloudRequestSucceeded(self->window(), r)) return then(self, std::nullopt);
                    const QVariant total = r.userInfo.value(QStringLiteral("total_result"));
                    const QVariant entries = r.userInfo.value(QStringLiteral("profiles"));
                    // Both values must have the expected type: a "total_result" sent as the text
                    // "true" is not converted and ends the save with nothing.
                    if (total.typeId() != QMetaType::Bool || entries.typeId() != QMetaType::QVariantList)
                        return then(self, std::nullopt);
                    if (!total.toBool()) {
                        settingform::showPlainAlert(self->window(), "IDS_MSG_CLOUD_COMMUNICATION_FAILED");
                        return then(self, std::nullopt);
                    }
                    QVProfile saved = copy;
                    // The last entry the cloud accepted gives the revision.
                    for (const QVariant& v : entries.toList()) {
                        const QVariantMap entry = v.toMap();
                        bool ok = false;
                        const qint64 revision = entry.value(QStringLiteral("prof_revision")).toLongLong(&ok);
                        // The return code is compared as text, so a number 200 matches too. With
                        // entries (200, revision 4), (500, revision 5) and (200, revision 6) the
                        // result is 6; if no entry is accepted, the old revision stays.
                        if (entry.value(QStringLiteral("return_code")).toString() == QLatin1String("200") &&
                            ok)
                            saved.QCloudCommon.ProfileRevision = revision;
                    }
                    refreshCloudScanSetting(saved);
                    then(self, saved);
                });
        });
}

// bDeleteClick marks a delete under way from the request on and is taken back on each failure
// below. The id is captured so that the answer can be compared with the selection at that time.
void QVEditProfileWindowController::deleteCloudProfile(const QString& profileID) {
    bDeleteClick = true;
    waitingForDaemon = true;
    setEnableForNP(false);
    QVProfileIndicator::Shared(QVProfileWndID::EditProfile).showIndicatorWindow(window());
    const QPointer<QVEditProfileWindowController> self(this);
    QVCloudRequestService::shared().request(
        QString::fromLatin1(cloud_requests::kDeleteProfiles), {{QStringLiteral("prof_id"), profileID}},
        [self, profileID](const CloudReply& r) {
            // The indicator is shared and not the window's own, so it is closed even when the
            // window has gone.
            QVProfileIndicator::Shared(QVProfileWndID::EditProfile).closeIndicatorWindow();
            if (!self) return;
            self->waitingForDaemon = false;
            self->setEnableForNP(true);
            if (!r.issued) QV_LOG_ERROR(QStringLiteral("Delete profile call failed"));
            if (!cloudDeleteSucceeded(self->window(), r)) {
                self->bDeleteClick = false;
                return;
            }
            // The selection may have moved while the cloud answered.
            if (self->selectProfileID != profileID) {
                self->bDeleteClick = false;
                return;
            }
            self->deleteProfileLocally();
        });
}

// Asks the state of the cloud account before a cloud profile is merged. Only code 0 starts the
// merge; the other codes end in an alert, and the profile stays as it is.
void QVEditProfileWindowController::cloudInfoForEdit(const QVProfile& profile) {
    QVProfileIndicator::Shared(QVProfileWndID::EditProfile).showIndicatorWindow(window());
    const QPointer<QVEditProfileWindowController> self(this);
    QVCloudRequestService::shared().request(
        QString::fromLatin1(cloud_requests::kAccountInfo), {}, [self, profile](const CloudReply& r) {
            // The answer of the account check: 0 ready, 1 not signed in, 2 the cloud service not
            // turned on, 3 no answer, 4 the cloud information file unusable.
            const qint64 code = !r.issued || r.timedOut ? 3
                                : r.fileError != 0      ? 4
                                                   : r.userInfo.value(QStringLiteral("code"), 3).toLongLong();
            auto& indicator = QVProfileIndicator::Shared(QVProfileWndID::EditProfile);
            if (!self) {
                indicator.closeIndicatorWindow();
                return;
            }
            self->bCloudProfileDrag = true;
            if (code == 0) {
                // The store listener closes the indicator and selects the merged profile.
                self->bMerging = true;
                // The id and bMerging are set before the dispatch, so that a listener running
                // within it already finds them.
                self->mergingProfileID = profile.ProfileID;
                self->dispatch(ProfileCommonActionCreator::saveCloudProfileAndUpdateEditState(
                                   profile, QString(), QVProfileWndID::EditProfile),
                               "getCloudInfoForEdit");
                return;
            }
            indicator.closeIndicatorWindow();
            QWidget* w = self->window();
            // The alert can be answered after the window has gone, so the pointer is tested again
            // here and not only when the reply came.
            const auto answer = [self](int response) {
                if (self) self->accountCheckCallback(response);
            };
            // Only the codes 1 and 2 pass the callback, as these are the cases the user can settle
            // in the preferences. The other alerts are plain messages.
            if (code == 1)
                settingform::showCloudCommunicationAlert(w, 1, answer);
            else if (code == 2)
                settingform::showCloudCommunicationAlert(w, 3, answer);
            else if (code == 4)
                settingform::showPlainAlert(w, "IDS_MSG_CLOUDINFOPLIST_ERROR");
            else
                settingform::showPlainAlert(w, "IDS_MSG_CLOUD_COMMUNICATION_FAILED");
        });
}

// Anything but the first button leaves all as it was. Otherwise the profile is passed to the
// scanner and the lists are reloaded before the preferences open.
void QVEditProfileWindowController::accountCheckCallback(int response) {
    if (response != settingform::kFirstButton) return;
    changeProfileSyncToScan();
    dispatchReload();
    // The preferences open on their account page, where the user signs in or turns the service on.
    constexpr qint64 kAccountPage = 4;
    dispatch(qv::preferences::PreferencesMainActionCreator::initAction(kAccountPage, false),
             "accountCheckCallback");
}

void QVEditProfileWindowController::selectCloudProfile(const QString& profileID) {
    dispatch(AddEditBaseAction::editActionCreator().changeProfile(profileID), "selectCloudProfile");
    // A network-folder cover left from the former selection would otherwise stay over the newly
    // selected profile.
    hideNPCover();
}

void QVEditProfileWindowController::getQcloudProfileSaveError() {
    if (!qvDisplayObject) return;
    // A missing control reads as -1, not 0, because 0 is a real DocType that the test below looks
    // for.
    const auto value = [](const ControlPtr& c) { return c ? c->value : -1; };
    // Destination 3 with DocType 0 gets the message about the reset service, and the form is
    // brought in line with the cloud rules once that is answered. Destination 3 with DocType 1,
    // say, gets the general message and keeps its form.
    if (value(qvDisplayObject->Destination) == 3 && value(qvDisplayObject->DocType) == 0) {
        const QPointer<QVEditProfileWindowController> self(this);
        settingform::showUIErrorAlert(window(), kUIServiceReset, {}, [self](int) {
            const auto rules = settingform::QVProfileContentController::cloudRules();
            if (self && self->qvDisplayObject && rules)
                CommonFuncForEdit::updateCurrentDisplayObject(self->qvDisplayObject, *rules);
        });
        return;
    }
    settingform::showPlainAlert(window(), "IDS_MSG_CLOUD_COMMUNICATION_FAILED");
}

} // namespace qv::profiles
