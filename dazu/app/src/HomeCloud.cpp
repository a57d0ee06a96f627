/*
 * Connects the home application's windows and data-sync helpers to the cloud client. Named
 * requests enter through HomeCloudRequestService::issue(), which runs either a check made of
 * blocking calls or a single client request on the account pages' queue. The destination pane's
 * hooks open the sheets for services, folders, authorisation, mail and expense users, and hold the
 * pane through guarded pointers because it may close before an answer comes. The bridge,
 * QCloudController::shared(), holds the service list that these sheets, the authorisation and the
 * profile upload share. installHomeCloud() sets all this up and then queues the client's
 * initialisation for the main loop.
 */
#include "HomeCloud.h"

#include "QVCustomInstallChk/QVCustomInstallChk.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVMonitorConfigController.h"
#include "qv/appkit/AppKit.h"
#include "qv/cloud/QCRestFrmwk.h"
#include "qv/cloud/account/QCloudController.h"
#include "qv/cloud/account/QVDazuQCloudAccount.h"
#include "qv/cloud/account/QVDazuQCloudAccountPage.h"
#include "qv/cloud/account/QVMCCommon.h"
#include "qv/cloud/dialogs/QVMCAuthorization.h"
#include "qv/cloud/dialogs/QVMCConcurControl.h"
#include "qv/cloud/dialogs/QVMCFolderInfoWndController.h"
#include "qv/cloud/dialogs/QVMCServiceSelectionSheetWindow.h"
#include "qv/cloud/info/QVDazuQCloudDefines.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"
#include "qv/preferences/state/PreferencesQueries.h"
#include "qv/preferences/window/CloudServiceQueries.h"
#include "qv/profiles/Profile.h"
#include "qv/profiles/main/QVProfileIndicator.h"
#include "qv/profiles/scanwindow/SocialSignIn.h"
#include "qv/profiles/settingform/QVDestinationForInternetController.h"
#include "qv/profiles/settingform/ServiceSelectionRules.h"
#include "qv/strings/LocalizedString.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>

namespace qv::dazu {

namespace {

namespace acc = qv::cloud::account;
using qv::cloud::QVDazuQCloudController;
using qv::cloud::QVDazuQCloudUtil;
using qv::cloud::RestCommunicationResult;
using qv::profiles::settingform::CloudReply;
namespace requests = qv::profiles::settingform::cloud_requests;
namespace queries = qv::preferences::cloud_queries;

constexpr int64_t kPostNow = qv::cloud::NOTIFICATION_SENDTYPE_POSTNOW;
// A refusal of the client, or an answer it could not use, as the helpers' code.
constexpr int kNoAnswer = -1;

// The service's error code takes precedence. Without one, the result is 0 only if the
// communication succeeded and the file error is 0; for example, error 0 with file error 2 gives
// -1.
int codeOf(const RestCommunicationResult& r) {
    if (r.callRestApiError != 0) return int(r.callRestApiError);
    return r.qCloudCommunicationResult && r.fileError == 0 ? 0 : kNoAnswer;
}

// Without notification data this is an empty map, so later lookups find invalid values instead of
// needing a null test.
QVariantMap replyOf(const RestCommunicationResult& r) {
    return r.notificatinData ? r.notificatinData->userInfo : QVariantMap();
}

// Keeps absent and empty apart: a missing or null value gives nullopt, while an empty string is
// passed on as an empty string. Other types are converted, so the number 5 becomes "5".
std::optional<QString> text(const QVariantMap& p, const char* key) {
    const QVariant v = p.value(QLatin1String(key));
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toString();
}

// The fallback covers both a missing value and one that does not convert: "12" gives 12, while
// "abc" gives the fallback.
qint64 integer(const QVariantMap& p, const char* key, qint64 fallback = 0) {
    bool ok = false;
    const qint64 v = p.value(QLatin1String(key)).toLongLong(&ok);
    return ok ? v : fallback;
}

bool flag(const QVariantMap& p, const char* key) {
    return p.value(QLatin1String(key)).toBool();
}

std::optional<QVariantMap> map(const QVariantMap& p, const char* key) {
    const QVariant v = p.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

// The type must be exactly a variant list. A QStringList gives nullopt, although QVariant could
// convert it.
std::optional<QVariantList> list(const QVariantMap& p, const char* key) {
    const QVariant v = p.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    return v.toList();
}

using Send = std::function<uint64_t(QVDazuQCloudController&, const QVariantMap&, qv::cloud::ReplyCallback)>;

// The named requests that are one request of the client each.
const QMap<QString, Send>& sends() {
    // Each entry turns the loose parameter map into the typed arguments of one client call and
    // returns the client's status, where 0 means the request was accepted. A new single-call
    // request needs only an entry here; issue() supplies the queue, the reply and the handling of
    // a refusal.
    static const QMap<QString, Send> table{
        {QLatin1String(requests::kImageProcessingSetting),
         [](QVDazuQCloudController& c, const QVariantMap& p, qv::cloud::ReplyCallback r) {
             return c.getImageProcessingSettingReply(0, text(p, "prof_id"), std::move(r), kPostNow);
         }},
        {QLatin1String(requests::kUpdateImageProcessingSetting),
         [](QVDazuQCloudController& c, const QVariantMap& p, qv::cloud::ReplyCallback r) {
             // The profile's settings in the service's words, by the scan daemon's own rule.
             const QVariantMap body = qv::config::QVMonitorConfigController::createCloudImgSettings(
                 p.value(QStringLiteral("profile")).value<qv::profiles::QVProfile>().toDict(),
                 int(integer(p, "DeviceType")), list(p, "services").value_or(QVariantList()));
             // The services come from the caller or, when the caller gave none, from the bridge's
             // list that issue() adds. Without either, the settings are built with an empty list.
             return c.updateImageProcessingSettingReply(0, body, std::move(r), kPostNow);
         }},
        {QLatin1String(requests::kGetScanSetting),
         [](QVDazuQCloudController& c, const QVariantMap& p, qv::cloud::ReplyCallback r) {
             return c.getScanSettingReply(0, uint64_t(integer(p, "scanMode")), text(p, "prof_id"),
                                          std::move(r), kPostNow);
         }},
        {QLatin1String(requests::kPostScanSetting),
         [](QVDazuQCloudController& c, const QVariantMap& p, qv::cloud::ReplyCallback r) {
             // The whole parameter map is the request body, so whatever the caller puts in it goes
             // to the client.
             return c.postScanSettingReply(0, p, std::move(r), kPostNow);
         }},
        {QLatin1String(requests::kDeleteProfiles),
         [](QVDazuQCloudController& c, const QVariantMap& p, qv::cloud::ReplyCallback r) {
             return c.deleteProfilesReply(0, text(p, "prof_id"), std::move(r), kPostNow);
         }},
        {QLatin1String(requests::kPostProfiles),
         [](QVDazuQCloudController& c, const QVariantMap& p, qv::cloud::ReplyCallback r) {
             // A missing version counts as 1 and the other missing numbers as 0, while missing
             // texts stay absent rather than becoming empty strings.
             return c.postProfilesReply(
                 0, integer(p, "version", 1), text(p, "prof_id"), text(p, "prof_name"), text(p, "prof_desc"),
                 integer(p, "icon_id"), integer(p, "classification_type"), integer(p, "prof_type"),
                 integer(p, "prof_revision"), text(p, "serial_No"), std::move(r), kPostNow);
         }},
        {QLatin1String(requests::kPostCloudProfiles),
         [](QVDazuQCloudController& c, const QVariantMap& p, qv::cloud::ReplyCallback r) {
             // If "profiles" is missing or not a variant list, the client gets nullopt, not an
             // empty list.
             return c.postCloudProfilesReply(0, list(p, "profiles"), text(p, "serial_No"), std::move(r),
                                             kPostNow);
         }},
        {QLatin1String(queries::kEmailServicesList),
         [](QVDazuQCloudController& c, const QVariantMap& p, qv::cloud::ReplyCallback r) {
             return c.getEmailExternalServicesListReply(0, integer(p, "docType"), flag(p, "bQM"),
                                                        std::move(r), kPostNow);
         }},
        {QLatin1String(queries::kClassicServicesList),
         [](QVDazuQCloudController& c, const QVariantMap& p, qv::cloud::ReplyCallback r) {
             return c.getZerevErerServicesListReply(0, integer(p, "docType"), text(p, "contryinfo"),
                                                    std::move(r), kPostNow);
         }},
        {QLatin1String(queries::kClassicProcessingSetting),
         [](QVDazuQCloudController& c, const QVariantMap& p, qv::cloud::ReplyCallback r) {
             return c.GetZerevErerProcessingSettingBasicAuthReply(0, text(p, "contryinfo"), std::move(r),
                                                                  kPostNow);
         }},
    };
    return table;
}

// ---- the windows' checks made of several requests, each run on the account pages' queue

// The answer of a check: it ran (success), its outcome is "code" and what it read beside it.
CloudReply checked(qint64 code, QVariantMap more = {}) {
    // Success stays true even when the check found a problem, so receivers must read "code" for
    // the outcome. A "code" already present in the extra values is overwritten.
    CloudReply r;
    r.success = true;
    more.insert(QStringLiteral("code"), code);
    r.userInfo = more;
    return r;
}

// Whether the signed-in account may use the cloud service: 0 yes, 1 not signed in, 2 the use of
// the service is off, 3 the service did not answer, 4 the cloud-information file is unusable.
CloudReply checkAccountInfo(const QVariantMap&) {
    // The daemon hears of the check from the window's thread, where the bus client lives.
    qv::mainQueueAsync([] { qv::preferences::sendToResidentForAccountChange(); });
    // Three outcomes: no value means the sign-in information could not be read (4), false means
    // signed out (1), and only true goes on to ask the service.
    const std::optional<bool> signedIn = QVDazuQCloudUtil::isAccountSignIn();
    if (!signedIn) return checked(4);
    if (!*signedIn) return checked(1);
    const RestCommunicationResult r = acc::syncGetAccount(0, kPostNow);
    // The file error is tested before the service's error, so a result with both gives 4 and not
    // 3.
    if (r.fileError != 0) return checked(4);
    if (r.callRestApiError != 0 || !r.qCloudCommunicationResult) return checked(3);
    const QVariant use = replyOf(r).value(QLatin1String(qv::cloud::GETACCOUNT_NOTIFICATION_USEQCLOUD));
    // Only a genuine boolean true counts as permission. A missing value, the number 1 or the text
    // "true" gives 2.
    return checked(use.typeId() == QMetaType::Bool && use.toBool() ? 0 : 2);
}

// The cloud profiles of a scanner ("DeviceSerialNo"; "DeviceType" 51 reads them by scanner type):
// "code" 0 with "profiles" as the service sent them, 0 with none when the service has none (66564),
// the service's error code, or -1 when nothing usable came back.
CloudReply getCloudProfiles(const QVariantMap& p) {
    // DeviceType 51 is asked for with scanner type 11, and its serial number is not sent; the
    // other types are asked for by "DeviceSerialNo".
    constexpr int64_t kHarrier = 51, kHarrierScannerType = 11;
    QVDazuQCloudController& client = *QVDazuQCloudController::qCloudShareManager();
    const RestCommunicationResult r =
        integer(p, "DeviceType") == kHarrier
            ? QVDazuQCloudController::syncRequest("getCloudProfiles",
                                                  "getCloudProfilesByScannerType call failed",
                                                  [&](qv::cloud::ReplyCallback reply) {
                                                      return client.getCloudProfilesByScannerTypeReply(
                                                          0, kHarrierScannerType, std::move(reply), kPostNow);
                                                  })
            : QVDazuQCloudController::syncRequest(
                  "getCloudProfiles", "getCloudProfiles call failed", [&](qv::cloud::ReplyCallback reply) {
                      return client.getCloudProfilesReply(0, text(p, "DeviceSerialNo"), std::move(reply),
                                                          kPostNow);
                  });
    if (r.callRestApiError != 0 || r.fileError != 0 || !r.notificatinData) return checked(-1);
    const QVariantMap reply = replyOf(r);
    bool isCode = false;
    const qint64 code = reply.value(cloud_error_code).toLongLong(&isCode);
    // Any numeric error code ends the check here without "profiles". 0x10404 is 66564 in decimal
    // and becomes 0, so callers must accept code 0 with no "profiles" entry as an empty result.
    if (reply.contains(cloud_error_code) && isCode) return checked(code == 0x10404 ? 0 : code);
    const QVariant profiles = reply.value(QStringLiteral("profiles"));
    if (profiles.typeId() != QMetaType::QVariantList) return checked(-1);
    // One entry that is not a map rejects the whole list with -1, so a receiver that gets
    // "profiles" can read each entry as a map.
    for (const QVariant& entry : profiles.toList())
        if (entry.typeId() != QMetaType::QVariantMap) return checked(-1);
    return checked(0, {{QStringLiteral("profiles"), profiles}});
}

// Whether the user agreed to the mail service's current use policy: 0 yes, 1 a newer one is to be
// agreed to, 2 the policy could not be read.
CloudReply checkUsePolicyVersion(const QVariantMap&) {
    const RestCommunicationResult r = acc::syncGetAcceptableUsePolicy(0, kPostNow);
    if (r.callRestApiError != 0 || !r.qCloudCommunicationResult || r.fileError != 0) {
        qv::logError("HomeCloud", "checkUsePolicyVersion", __LINE__,
                     std::string("Get Acceptable Use Policy Error."));
        return checked(2);
    }
    const QVariantMap reply = replyOf(r);
    const QVariant agreed = reply.value(QStringLiteral("agree_to_use_policy_version"));
    const QVariant current = reply.value(QStringLiteral("quvindra_mail_use_policy_version"));
    // Only integer types are accepted: a version sent as the text "3" or as the floating-point
    // number 3.0 gives 2 instead of being converted.
    const auto isInteger = [](const QVariant& v) {
        return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int ||
               v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::UInt;
    };
    if (!isInteger(agreed) || !isInteger(current)) {
        qv::logError("HomeCloud", "checkUsePolicyVersion", __LINE__, std::string("Key not found"));
        return checked(2);
    }
    // Agreed version 3 against current version 4 gives 1; 4 against 4 gives 0, and so does an
    // agreed version above the current one.
    return checked(agreed.toLongLong() < current.toLongLong() ? 1 : 0);
}

// These functions wait for the service's answer before they return, so issue() runs them on the
// account pages' queue and not on the window's thread.
const QMap<QString, std::function<CloudReply(const QVariantMap&)>>& composites() {
    static const QMap<QString, std::function<CloudReply(const QVariantMap&)>> table{
        {QLatin1String(requests::kAccountInfo), checkAccountInfo},
        {QLatin1String(requests::kCloudProfiles), getCloudProfiles},
        {QLatin1String(requests::kUsePolicyVersion), checkUsePolicyVersion},
    };
    return table;
}

// ---- the destination pane's service sheet

using qv::profiles::settingform::ExternalService;
using qv::profiles::settingform::QVDestinationForInternetController;

// Copies a service of the bridge into the pane's own type. The name must be carried over
// unchanged, because openServiceSheet() and bridgeService() use it to find the bridge's entry
// again. A missing display name falls back to the name, and missing texts become empty.
ExternalService paneService(const acc::QCExternalService& s) {
    ExternalService out;
    out.name = s.name.value_or(QString());
    out.displayName = s.display_service_name.value_or(out.name);
    out.authorizeURI = s.authorizeURI.value_or(QString());
    out.authorizeRedirectURI = s.authorizeRedirectURI.value_or(QString());
    out.authorized = s.authorized;
    out.allowOnlyBrowsers = s.allowOnlyBrowsers;
    out.isEDocService = s.isEDocService;
    out.isForAdmin = s.isForAdmin();
    out.enableFolderSelect = s.enableFolderSelect;
    out.searchablePDFService = s.searchablePDFService;
    out.canExtractTitle = s.canExtractTitle;
    out.isForBusiness = s.isForBusiness();
    out.availableProfileType = qint64(s.availableProfileType);
    out.serviceType = qint64(s.serviceType);
    return out;
}

// Opens the sheet on the pane's window and fills it with the cloud's list for the selected scanner
// when the list comes; the pane hears the sheet's answer.
void openServiceSheet(QVDestinationForInternetController* pane) {
    namespace sf = qv::profiles::settingform;
    // The sheet and the request can outlast the pane, so each callback tests this pointer before
    // touching it.
    const QPointer<QVDestinationForInternetController> p(pane);
    const auto restore = [p] {
        if (!p) return;
        p->btnServiceChange->setEnabled(true);
        // The folder button depends on a path being present; enabling it unconditionally would
        // offer it with no folder configured.
        p->btnFolderSetting->setEnabled(!p->txtFilePath->text().isEmpty());
        p->btnMailSetting->setEnabled(true);
    };
    // Disabled before the sheet opens, so that these buttons cannot open another one meanwhile.
    // restore() enables them again when the device is missing or the request is refused.
    pane->btnServiceChange->setEnabled(false);
    pane->btnFolderSetting->setEnabled(false);
    pane->btnMailSetting->setEnabled(false);
    // Both the serial number and the type must be unset to count as no device; a device with only
    // one of them still gets the sheet.
    if (pane->selectDevice.DeviceSerialNo.isEmpty() && pane->selectDevice.DeviceType == 0) {
        qv::logError("HomeCloud", "openServiceSheet", __LINE__, std::string("device is nil."));
        return restore();
    }
    const bool mailList = sf::mailCapable(pane->selectDevice.DeviceType, pane->selectDevice.FirmwareVersion);
    auto* sheet = new qv::cloud::dialogs::QVMCServiceSelectionSheetWindow(pane->window());
    const QPointer<qv::cloud::dialogs::QVMCServiceSelectionSheetWindow> shown(sheet);
    sheet->delegate = [p, shown](int code, const std::optional<acc::QCExternalService>& chosen) {
        // The deletion is deferred because the sheet itself is making this call.
        if (shown) shown->deleteLater();
        if (!p) return;
        // The pane is told of each closing, also when no service was chosen; the code then comes
        // with nullopt.
        p->serviceSelectionWindowClosed(code, chosen ? std::optional<ExternalService>(paneService(*chosen))
                                                     : std::nullopt);
    };
    const qv::cloud::ReplyCallback reply = [p, shown, mailList](const qv::Notification& n, bool ok, int) {
        acc::QCloudController& bridge = acc::QCloudController::shared();
        if (!ok) return bridge.didReceiveErrorNotification(n);
        bridge.didSuccessfullReceiveDataNotification(n);
        // The bridge has already taken the new list, so it stays current for other users even if
        // the pane or the sheet has gone.
        if (!p || !shown) return;
        QList<ExternalService> list;
        for (const acc::QCExternalService& s : bridge.arrExService)
            list << paneService(s);
        p->arrExService = list;
        // With no display object or no document type set on it, 0 is passed to the selection rule.
        const qint64 docType =
            p->qvDisplayObject && p->qvDisplayObject->DocType ? p->qvDisplayObject->DocType->value : 0;
        const sf::ServiceSelection kept =
            sf::serviceSelection(p->kind(), list, docType, p->nAutoDocType, mailList);
        // The rule works on the pane's type, but the sheet needs the bridge's entries, so each
        // kept service is looked up by name. The result follows the rule's order: if the bridge
        // lists A, B, C and the rule keeps C, A, the sheet gets C, A. The break takes the first
        // entry of a name only, so a repeated name in the bridge adds no second copy.
        QList<acc::QCExternalService> services;
        for (const ExternalService& e : kept.services)
            for (const acc::QCExternalService& s : bridge.arrExService)
                if (s.name.value_or(QString()) == e.name) {
                    services << s;
                    break;
                }
        shown->setExServiceList(services, uint64_t(kept.mask));
    };
    sheet->show();
    // The request may look the region up first: it goes out from the account pages' queue.
    acc::accountPageQueue().async([reply, mailList, shown, restore] {
        QVDazuQCloudController& client = *QVDazuQCloudController::qCloudShareManager();
        // The same flag picks the request here and the rule in the reply, so the list is filtered
        // as the kind that was asked for.
        const uint64_t status = mailList
                                    ? client.getEmailExternalServicesListReply(0, 0, false, reply, kPostNow)
                                    : client.getExternalServicesListReply(0, 0, false, reply, kPostNow);
        if (status == 0) return;
        // A refused request is cleaned up on the main queue, because the sheet, the buttons and
        // the warning belong to the window's thread.
        qv::mainQueueAsync([mailList, shown, restore] {
            qv::logError("HomeCloud", "openServiceSheet", __LINE__,
                         std::string(mailList ? "Request Error at getEmailExternalServiceListReply."
                                              : "Request Error at getExternalServiceListReply."));
            if (shown) shown->deleteLater();
            restore();
            acc::QCloudController::applicationHooks().showWarning(
                qv::strings::localizedString("IDS_MSG_CLOUD_COMMUNICATION_FAILED"));
        });
    });
}

// Opens the folder browser on the pane's window at the folder configured so far; the pane hears
// the chosen folder.
void openFolderBrowser(QVDestinationForInternetController* pane, const QString& service,
                       const QString& folderID, const QString& folderPath, qint64 businessMode) {
    const QPointer<QVDestinationForInternetController> p(pane);
    // An empty identifier or path means none is configured, and the browser is given nullopt for
    // it.
    const auto optional = [](const QString& s) {
        return s.isEmpty() ? std::nullopt : std::optional<QString>(s);
    };
    // A negative business mode is raised to 0 before the unsigned conversion; -1 would otherwise
    // become 18446744073709551615.
    qv::cloud::dialogs::QVMCFolderInfoWndController::sharedController().beginSheetWithModalWindow(
        pane->window(), service, optional(folderID), optional(folderPath),
        uint64_t(std::max<qint64>(0, businessMode)),
        [p, service](int code, const std::optional<QString>& id, const std::optional<QString>& name,
                     const std::optional<QString>& path, bool business) {
            // The browser reports identifier, name, path, while the pane takes identifier, path,
            // name. Both are texts, so the compiler would not notice if they were exchanged.
            if (p) p->folderBrowserResult(code, id, path, name, business, service);
        });
}

// ---- the authorisation of an outside service

using qv::cloud::dialogs::QVMCOAuth2WndController;

// The authorisations that wait for the cloud's nonce and errors: a profile's or the metadata's, and
// the storage service's of data synchronisation (the application's `appAuthCtl` and
// `appAuthCtlForGoogleDrive`).
QPointer<QVMCOAuth2WndController>& appAuthCtl() {
    // The guarded pointer turns null when the controller is deleted elsewhere, so hasAppAuthCtl
    // cannot report a controller that no longer exists.
    static QPointer<QVMCOAuth2WndController> controller;
    return controller;
}

QPointer<QVMCOAuth2WndController>& appAuthCtlForGoogleDrive() {
    static QPointer<QVMCOAuth2WndController> controller;
    return controller;
}

// The pane's copy does not replace the bridge's entry, which the authorisation windows take. The
// first entry with exactly this name is returned, or nullopt if the list has changed and no longer
// holds it.
std::optional<acc::QCExternalService> bridgeService(const QString& name) {
    for (const acc::QCExternalService& s : acc::QCloudController::shared().arrExService)
        if (s.name.value_or(QString()) == name) return s;
    return std::nullopt;
}

// The pane's list from the bridge's, which the authorisation has refreshed.
void refreshPaneList(QVDestinationForInternetController* pane) {
    QList<ExternalService> list;
    for (const acc::QCExternalService& s : acc::QCloudController::shared().arrExService)
        list << paneService(s);
    pane->arrExService = list;
}

// Asks the cloud for the outside services again; `done` hears on the window's thread whether the
// list came.
void refreshServiceList(std::function<void(bool)> done) {
    const qv::cloud::ReplyCallback reply = [done](const qv::Notification& n, bool ok, int) {
        // The bridge's list is changed on the main queue, where the windows read it.
        qv::mainQueueAsync([done, n, ok] {
            acc::QCloudController& bridge = acc::QCloudController::shared();
            if (ok)
                bridge.didSuccessfullReceiveDataNotification(n);
            else
                bridge.didReceiveErrorNotification(n);
            // Called after the bridge has processed the answer, so the callback can read the
            // refreshed list at once.
            done(ok);
        });
    };
    acc::accountPageQueue().async([reply, done] {
        if (QVDazuQCloudController::qCloudShareManager()->getExternalServicesListReply(0, 0, false, reply,
                                                                                       kPostNow) == 0)
            return;
        qv::logError("HomeCloud", "refreshServiceList", __LINE__,
                     std::string("Request Error at getExternalServiceListReply."));
        // No list will be read after a refusal, so the caller hears false here and is not left
        // waiting.
        qv::mainQueueAsync([done] { done(false); });
    });
}

// A profile's outside service: in the browser through the controller the bridge hands the nonce
// to, or through the waiting sheet; either way the pane hears whether the refreshed list names the
// service authorised.
void authorise(QVDestinationForInternetController* pane, const ExternalService& chosen, bool inBrowser,
               std::function<void(bool)> done) {
    const QPointer<QVDestinationForInternetController> p(pane);
    const std::optional<acc::QCExternalService> service = bridgeService(chosen.name);
    // Without a listed service and its page there is nothing to open, and the callback hears false
    // before this function returns.
    if (!service || service->authorizeURI.value_or(QString()).isEmpty()) {
        qv::logError("HomeCloud", "authorise", __LINE__,
                     std::string("The cloud names no authorisation page for the service."));
        return done(false);
    }
    if (inBrowser) {
        // Only one browser authorisation is held at a time; starting another discards the one
        // still waiting, since a nonce is handed to whichever controller is stored here.
        if (appAuthCtl()) appAuthCtl()->deleteLater();
        // Owned by the application and not by the pane, so it survives the pane's closing while
        // the browser is still open.
        appAuthCtl() = new QVMCOAuth2WndController(QCoreApplication::instance());
        appAuthCtl()->authorizesExternalService(*service, pane->window(), [p, done](bool ok) {
            if (appAuthCtl()) appAuthCtl()->deleteLater();
            // Deletion is deferred because the controller is making this call, so the pointer is
            // cleared by hand; until then hasAppAuthCtl would still answer true.
            appAuthCtl() = nullptr;
            // The pane's list is renewed after a failure as well, before the callback runs.
            if (p) refreshPaneList(p);
            done(ok);
        });
        return;
    }
    auto* sheet = new qv::cloud::dialogs::QVMCAuthorizeWndController(pane->window());
    const QPointer<qv::cloud::dialogs::QVMCAuthorizeWndController> shown(sheet);
    const QString name = chosen.name;
    sheet->showOnParent(pane->window(), [p, shown, name, done](int code) {
        if (shown) shown->deleteLater();
        // Any other code, such as a cancelled sheet, ends as not authorised without asking the
        // cloud again.
        if (code != qv::cloud::dialogs::kAuthorizeReached) return done(false);
        refreshServiceList([p, name, done](bool ok) {
            if (p) refreshPaneList(p);
            const std::optional<acc::QCExternalService> fresh = bridgeService(name);
            // Reaching the end of the sheet is not enough: the new list must have come, still name
            // the service and mark it authorised. If the list came but the flag is false, the
            // answer is false.
            done(ok && fresh && fresh->authorized);
        });
    });
    // Given after showOnParent() has received the callback, so an answer that follows from setting
    // the service has somewhere to go.
    sheet->setAuthorizeService(*service);
}

// The mail service's settings page, open in the browser while the sheet waits.
void openMailWindow(QVDestinationForInternetController* pane, const QUrl& page, const QString& redirect,
                    std::function<void(int)> closed) {
    auto* sheet = new qv::cloud::dialogs::QVMCMailWndController(pane->window());
    const QPointer<qv::cloud::dialogs::QVMCMailWndController> shown(sheet);
    sheet->showOnParent(pane->window(), [shown, closed](int code) {
        if (shown) shown->deleteLater();
        closed(code);
    });
    // The fully encoded form keeps reserved and non-ASCII characters percent-encoded, so a space
    // in the address stays "%20" instead of being decoded.
    sheet->setServiceURL(page.toString(QUrl::FullyEncoded), redirect);
}

// ---- the expense service's user

// Sets the chosen user as the account's delegator; the pane shows the user once the cloud took it.
void putDelegator(const QPointer<QVDestinationForInternetController>& p, const QVariantMap& user) {
    namespace dl = qv::cloud::dialogs;
    const QString id = user.value(QLatin1String(dl::kConcurID)).toString();
    const QString name = user.value(QLatin1String(dl::kConcurName)).toString();
    const qv::cloud::ReplyCallback reply = [p, id, name](const qv::Notification& n, bool ok, int) {
        qv::mainQueueAsync([p, id, name, n, ok] {
            // Success needs both the client's ok and an error code of 0; an answer that arrives
            // with another code is treated as a failure.
            const qint64 code = acc::integerReading(n.userInfo.value(cloud_error_code));
            if (ok && code == 0) {
                // The pane changes only now, so a refused user never appears as the chosen one. If
                // the pane has closed, the delegator is still set in the account.
                if (p) p->setFolderInfo(id, QString(), name, false, false);
                return;
            }
            // Response status 409 has a message of its own for this request; the other codes use
            // the general cloud error texts.
            const QString message =
                acc::GetResponseStatuCodeWithQCloudErrorCode(uint64_t(code)) == 409
                    ? *acc::QVMCLocalizedString(QStringLiteral("putConcurDelegator_err_409"))
                    : acc::GetQCloudErrMsg(code);
            if (acc::QCloudController::applicationHooks().showWarning)
                acc::QCloudController::applicationHooks().showWarning(message);
        });
    };
    acc::accountPageQueue().async([reply, id] {
        if (QVDazuQCloudController::qCloudShareManager()->putConcurDelegatorReply(0, id, reply, kPostNow) ==
            0)
            return;
        qv::logError("HomeCloud", "putDelegator", __LINE__,
                     std::string("Request Error at putConcurDelegator."));
        qv::mainQueueAsync([] {
            acc::QCloudController::applicationHooks().showWarning(
                qv::strings::localizedString("IDS_MSG_CLOUD_COMMUNICATION_FAILED"));
        });
    });
}

// Lists the account's expense-service users in the sheet, the delegator chosen; OK sets the chosen
// user as the delegator.
void openConcur(QVDestinationForInternetController* pane, const QString& delegator) {
    const QPointer<QVDestinationForInternetController> p(pane);
    // Copied now, because the progress indicator must be closed even if the pane has gone by the
    // time the answer comes.
    const qv::profiles::QVProfileWndID wnd = pane->profileWndID;
    const qv::cloud::ReplyCallback reply = [p, wnd, delegator](const qv::Notification& n, bool ok, int) {
        qv::mainQueueAsync([p, wnd, delegator, n, ok] {
            // Closed before anything is tested, so an error or a closed pane cannot leave the
            // indicator on screen.
            qv::profiles::QVProfileIndicator::Shared(wnd).closeIndicatorWindow();
            acc::QCloudController& bridge = acc::QCloudController::shared();
            if (!ok || acc::integerReading(n.userInfo.value(cloud_error_code)) != 0)
                return bridge.didReceiveErrorNotification(n);
            if (!p) return;
            const QVariant users = n.userInfo.value(QStringLiteral("category"));
            // An answer without a usable list is shown as an empty list of users, not as an error.
            bridge.concurUsersList =
                users.typeId() == QMetaType::QVariantList ? users.toList() : QVariantList();
            bridge.concurDelegator = delegator;
            auto* sheet = new qv::cloud::dialogs::QVMCConcurControl(p->window());
            bridge.concurCtl = sheet;
            sheet->setModalDelegate(sheet,
                                    [](QWidget* window, int, const QString&) { window->deleteLater(); });
            sheet->showConcurWindow(delegator.isEmpty() ? std::nullopt : std::optional<QString>(delegator),
                                    bridge.concurUsersList, p->window(),
                                    [p](const QVariantMap& user) { putDelegator(p, user); });
            // A sheet that did not become visible is deleted here, as no closing by the user would
            // do it. A second deleteLater() on the same object does no harm.
            if (!sheet->isVisible()) sheet->deleteLater();
        });
    };
    acc::accountPageQueue().async([reply, wnd] {
        if (QVDazuQCloudController::qCloudShareManager()->getConcurUsersListReply(0, reply, kPostNow) == 0)
            return;
        qv::logError("HomeCloud", "openConcur", __LINE__,
                     std::string("Request Error at getConcurUsersList."));
        // The reply closes the indicator when the request was accepted; a refused one must close
        // it here.
        qv::mainQueueAsync([wnd] {
            qv::profiles::QVProfileIndicator::Shared(wnd).closeIndicatorWindow();
            acc::QCloudController::applicationHooks().showWarning(
                qv::strings::localizedString("IDS_MSG_CLOUD_COMMUNICATION_FAILED"));
        });
    });
}

void installAuthorization() {
    namespace sw = qv::profiles::scanwindow;
    // Waiting for a browser redirect goes through the sign-in router, keyed by the nonce. wait and
    // cancel must use the same router and the same nonce, or a cancelled wait would stay
    // registered.
    qv::cloud::dialogs::redirectWaiting().wait = [](const QString& nonce,
                                                    std::function<void(const QString&)> w) {
        sw::SignInReplyRouter::shared().wait(nonce, std::move(w));
    };
    qv::cloud::dialogs::redirectWaiting().cancel = [](const QString& nonce) {
        sw::SignInReplyRouter::shared().cancel(nonce);
    };
    acc::QCloudApplicationHooks& app = acc::QCloudController::applicationHooks();
    app.hasAppAuthCtl = [] { return !appAuthCtl().isNull(); };
    app.appAuthCtlSetNonce = [](const QString& nonce) {
        // Tested again because the controller may have gone between the caller's hasAppAuthCtl
        // question and this call.
        if (appAuthCtl()) appAuthCtl()->setNonce(nonce);
    };
    app.appAuthCtlReceivedError = [](const QVariantMap& error) {
        if (appAuthCtl()) appAuthCtl()->receivedError(error);
    };
    app.hasAppAuthCtlForGoogleDrive = [] { return !appAuthCtlForGoogleDrive().isNull(); };
    app.googleDriveSetNonce = [](const QString& nonce) {
        if (appAuthCtlForGoogleDrive()) appAuthCtlForGoogleDrive()->setNonce(nonce);
    };
    auto& hooks = QVDestinationForInternetController::cloudHooks();
    hooks.authorise = authorise;
    hooks.openMailWindow = openMailWindow;
    hooks.openConcur = openConcur;
}

} // namespace

// ---- the data-sync helpers' side

bool HomeCloudServices::hasAccount() {
    // Sign-in information that cannot be read counts as no account here, unlike in
    // checkAccountInfo(), which reports it separately as 4.
    return QVDazuQCloudUtil::isAccountSignIn().value_or(false);
}

std::pair<int, QVariantMap> HomeCloudServices::getDataSyncSetting() {
    const RestCommunicationResult r = acc::syncGetDataSyncSetting(0, kPostNow);
    const int code = codeOf(r);
    // The settings are returned only with code 0; an error's reply is dropped, so its contents
    // cannot be taken for settings.
    return {code, code == 0 ? replyOf(r) : QVariantMap()};
}

std::pair<int, QVariantList> HomeCloudServices::getListOfStorageServices() {
    const RestCommunicationResult r = acc::syncGetStorageServices(0, kPostNow);
    int code = codeOf(r);
    const QVariant services =
        replyOf(r).value(QLatin1String(qv::cloud::DATASYNC_NOTIFICATION_STORAGESERVICES));
    // A successful answer without a service list becomes -1, so code 0 assures the caller of a
    // list, though it may be empty.
    if (code == 0 && services.typeId() != QMetaType::QVariantList) code = kNoAnswer;
    return {code, code == 0 ? services.toList() : QVariantList()};
}

bool HomeCloudServices::getThumbnail(const QString& filePath, const QString& syncDataId) {
    QVariantMap error;
    const QByteArray data = getThumbImage(syncDataId, &error);
    // An empty image counts as a failure even when no error was reported, so no empty thumbnail
    // file is written.
    if (!error.isEmpty() || data.isEmpty()) return false;
    // QSaveFile writes to a temporary file and replaces the target only in commit(). A failed or
    // short write returns before that and leaves an existing thumbnail unchanged.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) return false;
    return file.commit();
}

std::optional<QVariant> HomeCloudServices::getQCloudInfoPlist(const QString& key) {
    return QVDazuQCloudUtil::getQCloudInfoPlist(key);
}

bool HomeCloudServices::setQCloudInfoPlist(const QVariantMap& dict) {
    return QVDazuQCloudUtil::setQCloudInfoPlist(dict);
}

bool HomeCloudServices::setQCloudInfoPlist(const QString& key, const QVariant& value) {
    return QVDazuQCloudUtil::setQCloudInfoPlist(key, value);
}

// ---- the windows' named requests

bool HomeCloudRequestService::issue(const QString& name, const QVariantMap& parameters,
                                    std::function<void(CloudReply)> done) {
    // The checks are looked up before the single requests, so a name in both tables would run the
    // check. A true return means only that the work was queued; the outcome comes through the
    // callback, which for a check runs on the account pages' queue and not on the caller's thread.
    if (const auto check = composites().constFind(name); check != composites().constEnd()) {
        acc::accountPageQueue().async(
            [check = *check, parameters, done = std::move(done)] { done(check(parameters)); });
        return true;
    }
    const auto send = sends().constFind(name);
    if (send == sends().constEnd()) {
        qv::logError("HomeCloud", "issue", __LINE__,
                     "The cloud client has no request " + name.toStdString() + ".");
        // False means the name is in neither table. The callback is not called in this case, so
        // the caller must handle the return value.
        return false;
    }
    // Copied so that the service list can be added without changing the caller's map; a "services"
    // value the caller supplied is kept.
    QVariantMap sent = parameters;
    // The outside services the bridge listed last, read here on the window's thread.
    if (name == QLatin1String(requests::kUpdateImageProcessingSetting) &&
        !sent.contains(QStringLiteral("services"))) {
        QVariantList services;
        for (const acc::QCExternalService& service : acc::QCloudController::shared().arrExService)
            services << QVariantMap{{QStringLiteral("name"), service.name.value_or(QString())},
                                    {QStringLiteral("external_service_type"), qint64(service.serviceType)},
                                    {QStringLiteral("authorized"), service.authorized}};
        sent.insert(QStringLiteral("services"), services);
    }
    acc::accountPageQueue().async([send = *send, name, parameters = sent, done = std::move(done)] {
        const auto reply = [done](const qv::Notification& n, bool ok, int fileError) {
            CloudReply r;
            r.success = ok;
            r.fileError = fileError;
            r.userInfo = n.userInfo;
            done(r);
        };
        const uint64_t status = send(*QVDazuQCloudController::qCloudShareManager(), parameters, reply);
        // From here on the reply answers an accepted request. The callback was copied into it,
        // which leaves this block's own copy for the refusal below.
        if (status == 0) return;
        qv::logError("HomeCloud", "issue", __LINE__,
                     name.toStdString() + " was refused by the cloud client: " + std::to_string(status));
        CloudReply refused;
        // Tells a request that never went out from one that the service answered with an error,
        // where issued keeps its default.
        refused.issued = false;
        done(refused);
    });
    return true;
}

// Call this before any pane or sheet is used. Some failure paths above call showWarning without
// testing it, so the hook has to be in place before the first request.
void installHomeCloud() {
    acc::useHomeApplicationBuild();
    setCloudServices(std::make_shared<HomeCloudServices>());
    qv::profiles::settingform::QVCloudRequestService::setShared(std::make_unique<HomeCloudRequestService>());
    qv::profiles::settingform::QVDestinationForInternetController::cloudHooks().openServiceSheet =
        openServiceSheet;
    qv::profiles::settingform::QVDestinationForInternetController::cloudHooks().openFolderBrowser =
        openFolderBrowser;
    installAuthorization();
    // The bridge's warnings: the cloud's error in a sentence, one OK button.
    acc::QCloudController::applicationHooks().showWarning = [](const QString& message) {
        qv::appkit::Alert alert;
        alert.key = QStringLiteral("cloud_error_message");
        alert.message = message;
        alert.buttons = {qv::strings::localizedString("IDS_TITLE_OK")};
        // No parent window is passed, because a warning can come after the pane that caused it has
        // closed. With its single button the answer carries no choice and is ignored.
        qv::appkit::AlertPresenter::current().showApplicationModal(nullptr, alert, [](int) {});
    };
    // Read now and copied into the timer's callback, so the later start uses the values found at
    // installation.
    const QVariantMap options{{QLatin1String(qv::cloud::CI_QV_ACCOUNT_NO_VIEW), QVCIAccountNoView()},
                              {QLatin1String(qv::cloud::CI_SILENT_CONNECT), QVCISilentConnect()}};
    // The start asks whether the service can be reached (at most 10 s, the events going on meanwhile),
    // once the main loop runs; a quit ends that wait with it.
    QTimer::singleShot(0, QCoreApplication::instance(), [options] {
        // A failure here is only logged: the hooks and services stay installed, and later requests
        // report their own errors.
        if (acc::initRestFrmwk(kPostNow, options) != 0)
            qv::logError("HomeCloud", "installHomeCloud", __LINE__,
                         std::string("The cloud client could not be readied from the stored sign-in."));
    });
}

} // namespace qv::dazu
