#pragma once

// The cloud framework's controller. A controller readies the cloud client for a series of requests
// (`initRestFrmwk`), sends queued requests and hands each reply to the caller's callback once: on the
// main thread when the client's reply notice arrives, or 0.1 s later on a background thread when the
// framework answers a request itself. A request that returns a non-zero status never calls its
// callback. On the way, the replies that carry sign-in state (tokens, addresses, account data,
// notice switches, country settings) are written to the cloud-information store, or to the
// account-less file while an account-less sign-in is in force.
//
// Every controller of a process observes every reply notice, and the callbacks wait in one queue of
// the process, under indexes 1001 to 2000 (the sign-out helper's build: 1 to 1000). Several controllers may
// live at once; each is made, used and released on any thread. Its owner calls `removeObservers` before it
// lets it go (the destructor does it too).

#include "QVDispatch/NotificationCenter.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#define QV_CLOUDAPI_EXPORT __attribute__((visibility("default")))

namespace qv::cloud {

// The reply callback: the reply notice, true for a success notice, and the file-error code (a
// `plistAccessError` raw value).
using ReplyCallback =
    std::function<void(const qv::Notification& notification, bool communicationResult, int fileError)>;

enum class initRestFrameworkState : int { uninitialized = 0, initialized = 2 };

// The caller's queue number; passed through, it does not route a reply.
enum class QueNumber : int64_t { count = 16 };

// The result of a synchronous request.
struct QV_CLOUDAPI_EXPORT RestCommunicationResult {
    uint64_t callRestApiError = 0;
    bool qCloudCommunicationResult = false;
    std::optional<qv::Notification> notificatinData;
    int fileError = 0;
};

// The result of an account-view operation (the sign-out): 0 no error, 3 the store could not be read,
// 4 it could not be written (the sign-out gives no other code). The sign-out's detail is the
// mobile-device delete's result when the service did not confirm the delete.
struct QV_CLOUDAPI_EXPORT AccountViewCommunicationResult {
    int errorCode = 0;
    std::optional<RestCommunicationResult> restErrorDetail;
};
inline constexpr int ACCOUNTVIEWCOMMUNICATIONRESULT_NOERROR = 0;
inline constexpr int ACCOUNTVIEWCOMMUNICATIONRESULT_RESTAPI_ERROR = 1;
inline constexpr int ACCOUNTVIEWCOMMUNICATIONRESULT_RAVENSETUP_ERROR = 2;
inline constexpr int ACCOUNTVIEWCOMMUNICATIONRESULT_FILEREAD_ERROR = 3;
inline constexpr int ACCOUNTVIEWCOMMUNICATIONRESULT_FILEWRITE_ERROR = 4;
inline constexpr int ACCOUNTVIEWCOMMUNICATIONRESULT_NOT_CONNECTED_ERROR = 5;
inline constexpr int ACCOUNTVIEWCOMMUNICATIONRESULT_OLD_ACCOUNT_ERROR = 6;

// What a program's build of the controller does differently. The process chooses its build once,
// before the first controller is made (`QVDazuQCloudController::setBuild`).
struct QV_CLOUDAPI_EXPORT QCloudControllerBuild {
    // The range of the callbacks' queue indexes; replies under other indexes are not this build's.
    int64_t firstIndex = 1001;
    int64_t lastIndex = 2000;
    // A sign-in without an account keeps its tokens in the account-less file.
    bool accountLessFile = true;
    // The account reply also stores "IsSocialLoginUse", "SocialProviderName" and "AccountName", and
    // the account-information update stores "AccountName".
    bool socialAccountKeys = false;
    // Every token-expired error signs this computer out locally (the store's sign-out reset).
    bool signOutOnTokenExpired = false;
    // The account reply carries the text-recognition page counts, which it stores with the
    // searchable-PDF limit; every error reply marks the used pages unknown (-1).
    bool ocrPageKeys = true;
    // The account reply derives an absent account name from the user name and stores the clickable
    // PDF link providers ("google" when absent).
    bool homeAccountKeys = false;
    // The server-domain reply stores the target area also while signed in, and the region's
    // addresses when it carries "api_url".
    bool domainReplyStoresRegion = false;
    // Runs after each local sign-out's reset (the home application deletes its outside-service
    // files there).
    std::function<void()> afterLocalSignOut;

    // The cloud framework's build.
    static QCloudControllerBuild framework();
    // The sign-out helper's build.
    static QCloudControllerBuild signOutHelper();
    // The home application's build (its owner adds `afterLocalSignOut`).
    static QCloudControllerBuild homeApplication();
};

// The region check's answer: whether the region is served, and the communication error if any.
struct RegionCheck {
    bool isTargetArea = false;
    std::optional<QVariantMap> communicationError;
};

// The process-wide queue of reply callbacks.
class QV_CLOUDAPI_EXPORT QVDazuQCloudQueController {
public:
    static QVDazuQCloudQueController& qCloudQueShareManager();

    // The next index, 1001 to 2000 in turn; a callback still stored there is dropped uncalled.
    int64_t enqueCallback(ReplyCallback reply);
    std::optional<ReplyCallback> dequeCallback(int64_t index);
    // Calls and removes the callback stored under the index; "Callback lost." when there is none.
    void dequeCallbackAndExec(int64_t index, const qv::Notification& notification, bool communicationResult,
                              int fileError);

    QVDazuQCloudQueController();
    ~QVDazuQCloudQueController();
    QVDazuQCloudQueController(const QVDazuQCloudQueController&) = delete;
    QVDazuQCloudQueController& operator=(const QVDazuQCloudQueController&) = delete;

    struct Impl;
    Impl& impl() { return *d; }

private:
    std::unique_ptr<Impl> d;
};

class QV_CLOUDAPI_EXPORT QVDazuQCloudController {
public:
    QVDazuQCloudController();
    ~QVDazuQCloudController();
    QVDazuQCloudController(const QVDazuQCloudController&) = delete;
    QVDazuQCloudController& operator=(const QVDazuQCloudController&) = delete;

    static void setBuild(const QCloudControllerBuild& build);
    static QCloudControllerBuild build();

    static std::shared_ptr<QVDazuQCloudController> qCloudShareManager();
    static void setQCloudShareManager(std::shared_ptr<QVDazuQCloudController> controller);

    // ---- stored properties
    QString domain() const;
    void setDomain(const QString& domain);
    int64_t useTestCertification() const;
    void setUseTestCertification(int64_t value);
    QString mobileUUID() const;
    void setMobileUUID(const QString& uuid);
    QString osVersion() const;
    QString appVersion() const;
    QString mobile_name() const;
    QString appLocale() const;
    void setAppLocale(const QString& locale);
    QString appLang() const;
    int64_t initRestFramework() const;
    void setInitRestFramework(int64_t state);
    int64_t silentConnect() const;
    void setSilentConnect(int64_t value);

    // ---- start
    // 0 ready, 1 failed.
    int initRestFrmwk(int64_t postType, const QVariantMap& setInfo);
    void removeObservers();

    // ---- synchronous calls
    bool checkNetwork();
    RegionCheck checkRegionValid(int64_t postType, const std::optional<QString>& checkLocal);
    QVariantMap getImageForService(const QString& imageId, bool bQM);
    QVariantMap getThumbImageForService(const QString& imageId);

    // ---- the sign-out
    // Deletes this computer's mobile-device registration at the service (whatever the service
    // answers), clears the client's connection, resets the store and posts "LogOut". Steps after
    // the delete always run.
    AccountViewCommunicationResult signOut(int64_t qcloudQueID);
    // The mobile-device delete, waited for (at most the client's time-out).
    RestCommunicationResult syncDeleteMobileDevice(int64_t qcloudQueID, int64_t postType);

    // ---- the sign-out helper's requests (its build only calls them)
    // The region's sign-in address for `functype` (the function type the reply carries); the locale
    // is the store's "UserLocale". Synchronous: the client has answered when it returns.
    uint64_t getRegionAuthorizeURLWithDomainReply(int64_t qcloudQueID, int64_t functype, ReplyCallback reply,
                                                  int64_t postType);
    // The address of licence document `urlType` (0 to 10); the reply stores it by the kept type.
    uint64_t getLicenseDocumentURLReply(int64_t qcloudQueID, uint64_t urlType, ReplyCallback reply,
                                        int64_t postType);
    uint64_t postSocialLoginReply(int64_t qcloudQueID, const std::optional<QString>& authorization_code,
                                  ReplyCallback reply, int64_t postType);
    // `baseDict` must be a dictionary ("convert baseDict failed" and 1 otherwise).
    uint64_t getSyncProfilesReply(int64_t qcloudQueID, const std::optional<QString>& lastSyncDate,
                                  const QVariant& baseDict, ReplyCallback reply, int64_t postType);
    uint64_t getStorageServicesReply(int64_t qcloudQueID, ReplyCallback reply, int64_t postType);
    uint64_t getDataSyncSettingReply(int64_t qcloudQueID, ReplyCallback reply, int64_t postType);
    uint64_t putDataSyncSettingReply(int64_t qcloudQueID, bool is_datasync_enabled,
                                     const std::optional<QString>& service_name, ReplyCallback reply,
                                     int64_t postType);
    uint64_t getStorageAuthReply(int64_t qcloudQueID, const std::optional<QString>& service_name,
                                 ReplyCallback reply, int64_t postType);
    // The account-information update with the account name, which its reply stores as well.
    uint64_t updateAccountInfoReply(int64_t qcloudQueID, const std::optional<QString>& nickname,
                                    int64_t colorID, const std::optional<QString>& accountName,
                                    bool isImprovement, ReplyCallback reply, int64_t postType);

    // A request made synchronous: `request` sends it with the given callback and answers its status.
    // A refusal logs `failMessage` under `function` and returns at once; otherwise the call waits
    // for the reply, at most the client's time-out, running this thread's events while it waits
    // when it is the main thread.
    static RestCommunicationResult syncRequest(const char* function, const char* failMessage,
                                               const std::function<uint64_t(ReplyCallback)>& request);

    // ---- the server-domain request
    uint64_t setServerDomainReply(int64_t qcloudQueID, int64_t domainMode, ReplyCallback reply,
                                  int64_t postType);

    // ---- account requests
    uint64_t getCountryInfoReply(int64_t qcloudQueID, ReplyCallback reply, int64_t postType);
    uint64_t requestAccessTokenReply(int64_t qcloudQueID, const std::optional<QString>& username,
                                     const std::optional<QString>& password,
                                     const std::optional<QString>& otp, ReplyCallback reply,
                                     int64_t postType);
    uint64_t getAccountReply(int64_t qcloudQueID, ReplyCallback reply, int64_t postType);
    uint64_t updateAccountUseReply(int64_t qcloudQueID, bool useQCloud, ReplyCallback reply,
                                   int64_t postType);
    uint64_t updateAccountInfoReply(int64_t qcloudQueID, const std::optional<QString>& nickname,
                                    int64_t colorID, bool isImprovement, ReplyCallback reply,
                                    int64_t postType);
    uint64_t getAcceptableUsePolicyReply(int64_t qcloudQueID, ReplyCallback reply, int64_t postType);
    uint64_t putAcceptableUsePolicyReply(int64_t qcloudQueID, ReplyCallback reply, int64_t postType);
    // The clickable PDF links' map and calendar providers; its reply stores the two.
    uint64_t UpdateAccountForPDFReply(int64_t qcloudQueID, const QString& strMap, const QString& strCalendar,
                                      ReplyCallback reply, int64_t postType);
    // The providers the service offers for the clickable PDF links, in the language `appLang`.
    uint64_t getLinkProviderOptionsReply(int64_t qcloudQueID, ReplyCallback reply, int64_t postType);
    uint64_t postAcountLessReply(int64_t qcloudQueID, const std::optional<QString>& MacAddress,
                                 const std::optional<QString>& UserID,
                                 const std::optional<QString>& checkLocal, ReplyCallback reply,
                                 int64_t postType);

    // ---- scanners and this computer
    uint64_t updateDeviceReply(int64_t qcloudQueID, const std::optional<QString>& serialNo,
                               uint64_t scannerType, const std::optional<QString>& scannerName,
                               const std::optional<QString>& scannerMac, uint64_t firmCategory,
                               ReplyCallback reply, int64_t postType);
    // Scanner type 11 with a colour other than "00" sends the colour; every other call sends none.
    uint64_t updateDeviceReply(int64_t qcloudQueID, const std::optional<QString>& serialNo,
                               uint64_t scannerType, const std::optional<QString>& scannerName,
                               const std::optional<QString>& scannerMac, uint64_t firmCategory,
                               const QString& modelColor, ReplyCallback reply, int64_t postType);
    uint64_t getDeviceListReply(int64_t qcloudQueID, ReplyCallback reply, int64_t postType);
    uint64_t postMobileDeviceReply(int64_t qcloudQueID, bool levelSuccess, bool levelError,
                                   bool levelInformation, bool levelAccept, bool levelHold,
                                   uint64_t callTiming, ReplyCallback reply, int64_t postType);
    uint64_t getMobileDeviceReply(int64_t qcloudQueID, ReplyCallback reply, int64_t postType,
                                  bool ignoreNotFoundError);
    uint64_t deleteMobileDeviceReply(int64_t qcloudQueID, ReplyCallback reply, int64_t postType);
    uint64_t postDeviceAuthWithIDReply(int64_t qcloudQueID, const std::optional<QString>& serial_No,
                                       ReplyCallback reply, int64_t postType);
    uint64_t getFirmInfoReply(int64_t qcloudQueID, uint64_t scannerType, uint64_t firmCategory,
                              const std::optional<QString>& currentVersion,
                              const std::optional<QString>& language, ReplyCallback reply, int64_t postType);

    // ---- profiles and settings
    uint64_t getProfilesReply(int64_t qcloudQueID, const std::optional<QVariantMap>& profiles,
                              ReplyCallback reply, int64_t postType);
    uint64_t postProfilesReply(int64_t qcloudQueID, int64_t version, const std::optional<QString>& prof_id,
                               const std::optional<QString>& prof_name,
                               const std::optional<QString>& prof_desc, int64_t icon_id,
                               int64_t classification_type, int64_t prof_type, int64_t prof_revision,
                               const std::optional<QString>& serial_No, ReplyCallback reply,
                               int64_t postType);
    uint64_t deleteProfilesReply(int64_t qcloudQueID, const std::optional<QString>& prof_id,
                                 ReplyCallback reply, int64_t postType);
    uint64_t getCloudProfilesReply(int64_t qcloudQueID, const std::optional<QString>& serial_no,
                                   ReplyCallback reply, int64_t postType);
    uint64_t getCloudProfilesByScannerTypeReply(int64_t qcloudQueID, uint64_t scannerType,
                                                ReplyCallback reply, int64_t postType);
    uint64_t postCloudProfilesReply(int64_t qcloudQueID, const std::optional<QVariantList>& profiles,
                                    const std::optional<QString>& serial_No, ReplyCallback reply,
                                    int64_t postType);
    uint64_t postCloudProfilesWithServerFormatReply(int64_t qcloudQueID,
                                                    const std::optional<QVariantList>& profiles,
                                                    const std::optional<QString>& serial_No,
                                                    ReplyCallback reply, int64_t postType);
    uint64_t getScanSettingReply(int64_t qcloudQueID, uint64_t scanMode,
                                 const std::optional<QString>& prof_id, ReplyCallback reply,
                                 int64_t postType);
    uint64_t postScanSettingReply(int64_t qcloudQueID, const std::optional<QVariantMap>& scanSetting,
                                  ReplyCallback reply, int64_t postType);
    uint64_t getImageProcessingSettingReply(int64_t qcloudQueID, const std::optional<QString>& prof_id,
                                            ReplyCallback reply, int64_t postType);
    uint64_t updateImageProcessingSettingReply(int64_t qcloudQueID,
                                               const std::optional<QVariantMap>& imageProcessingSetting,
                                               ReplyCallback reply, int64_t postType);

    // ---- outside services and the quick menu
    uint64_t getExternalServicesListReply(int64_t qcloudQueID, int64_t docType, bool bQM, ReplyCallback reply,
                                          int64_t postType);
    uint64_t getEmailExternalServicesListReply(int64_t qcloudQueID, int64_t docType, bool bQM,
                                               ReplyCallback reply, int64_t postType);
    uint64_t getZerevErerServicesListReply(int64_t qcloudQueID, int64_t docType,
                                           const std::optional<QString>& countrycode, ReplyCallback reply,
                                           int64_t postType);
    uint64_t GetZerevErerProcessingSettingReply(int64_t qcloudQueID, bool bQM, ReplyCallback reply,
                                                int64_t postType);
    uint64_t GetZerevErerProcessingSettingBasicAuthReply(int64_t qcloudQueID,
                                                         const std::optional<QString>& countrycode,
                                                         ReplyCallback reply, int64_t postType);
    uint64_t deleteSignedInExternalServiceCredentialsReply(int64_t qcloudQueID, bool bQM, ReplyCallback reply,
                                                           int64_t postType);
    uint64_t getNonceReply(int64_t qcloudQueID, bool bQM, ReplyCallback reply, int64_t postType);
    uint64_t postHierarchyInfoReply(int64_t qcloudQueID, const std::optional<QString>& folderID,
                                    const std::optional<QString>& exFolderPath,
                                    const std::optional<QString>& exService, uint64_t businessMode, bool bQM,
                                    ReplyCallback reply, int64_t postType);
    uint64_t postCloudImageReply(int64_t qcloudQueID, const std::optional<QString>& folderId,
                                 const std::optional<QString>& service,
                                 const std::optional<QString>& imagePath, ReplyCallback reply,
                                 int64_t postType);
    uint64_t getConcurSettingsReply(int64_t qcloudQueID, ReplyCallback reply, int64_t postType);
    uint64_t putConcurSettingsReply(int64_t qcloudQueID, bool mode, ReplyCallback reply, int64_t postType);
    uint64_t getConcurUsersListReply(int64_t qcloudQueID, ReplyCallback reply, int64_t postType);
    uint64_t getConcurDelegatorReply(int64_t qcloudQueID, ReplyCallback reply, int64_t postType);
    uint64_t putConcurDelegatorReply(int64_t qcloudQueID, const std::optional<QString>& delegator,
                                     ReplyCallback reply, int64_t postType);

    // ---- the reply notice handlers (registered for the client's three notices)
    void didSuccessfullReceiveDataNotification(const qv::Notification& notification);
    void didReceiveErrorNotification(const qv::Notification& notification);
    void didRefreshAccessTokenAutomaticNotification(const qv::Notification& notification);

    struct State;

private:
    std::shared_ptr<State> d;
};

// The controller's fixed settings: the machine-wide cloud information file (none when absent) and
// the client credentials it supplies.
QV_CLOUDAPI_EXPORT QString cloudInfoFilePath();
QV_CLOUDAPI_EXPORT QString CLIENT_ID();
QV_CLOUDAPI_EXPORT QString CLIENT_SECRET();
QV_CLOUDAPI_EXPORT QString DOMAIN_URL();

} // namespace qv::cloud
