#pragma once

// The home application's cloud client. It is the cloud framework's controller in the home
// application's build (callback indexes 1 to 1000, the home account keys, the region stored by the
// server-domain reply, the outside-service files deleted at each local sign-out), with what only
// the home application does on top: the start with the installation's options, the alignment of the
// stored sign-in with them, the reachability and region checks for the windows, and the requests
// made synchronous for callers that need the answer before they go on.
//
// Every function works on the process's shared controller
// (`QVDazuQCloudController::qCloudShareManager()`). The synchronous calls block the calling thread
// until the reply has come, at most the client's time-out; the GUI thread never calls them.

#include "qv/cloud/api/QVDazuQCloudController.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <utility>

#define QV_CLOUDACCOUNT_EXPORT __attribute__((visibility("default")))

namespace qv::cloud::account {

// Chooses the home application's build of the controller; call once, before the first request.
QV_CLOUDACCOUNT_EXPORT void useHomeApplicationBuild();

// ---- the start
// Takes "QVAccountNoView" (a Bool) and "SilentConnect" (an integer) from `setInfo` when both are
// there, aligns the store with the installation (`checkValid`), readies the client and records the
// image-processing address. 0 ready or deferred to the first request, 1 failed.
QV_CLOUDACCOUNT_EXPORT int initRestFrmwk(int64_t postType, const QVariantMap& setInfo);
QV_CLOUDACCOUNT_EXPORT bool accountNoView();
QV_CLOUDACCOUNT_EXPORT int64_t silentConnect();
// The cloud image-processing address: the machine-wide "ImageProcURL", or the built-in one.
QV_CLOUDACCOUNT_EXPORT QString domainForImageProcURL();

// ---- the checks
// Signed in: an installation that hides the account views, or forbids sending serial numbers, drops
// the stored sign-in. Not signed in: such an installation, or a service that cannot be reached,
// marks the region unserved.
QV_CLOUDACCOUNT_EXPORT void checkValid();

struct OnlineCheck {
    bool connectNetwork = false;
    int fileError = 0;
};
// Whether the service answers at all (any HTTP status counts), within 10 s.
QV_CLOUDACCOUNT_EXPORT OnlineCheck checkOnline();

struct RegionState {
    bool isTargetArea = false;
    int fileError = 0;
    std::optional<QVariantMap> communicationError;
    // The answer comes from a fresh check, so the caller may tell the user.
    bool isNotice = false;
};
QV_CLOUDACCOUNT_EXPORT RegionState checkRegion(int64_t qcloudQueID, int64_t postType,
                                               bool isNetConnectionCheck, bool isUpdate);

// ---- synchronous calls (each the request of the same name, waited for)
QV_CLOUDACCOUNT_EXPORT RestCommunicationResult syncSetServerDomain(int64_t qcloudQueID, int64_t postType);
QV_CLOUDACCOUNT_EXPORT RestCommunicationResult syncGetCountryInfo(int64_t qcloudQueID, int64_t postType);
QV_CLOUDACCOUNT_EXPORT RestCommunicationResult syncRequestAccessToken(int64_t qcloudQueID,
                                                                      const std::optional<QString>& user,
                                                                      const std::optional<QString>& pass,
                                                                      const std::optional<QString>& otp,
                                                                      int64_t postType);
QV_CLOUDACCOUNT_EXPORT RestCommunicationResult syncGetAcceptableUsePolicy(int64_t qcloudQueID,
                                                                          int64_t postType);
QV_CLOUDACCOUNT_EXPORT RestCommunicationResult syncGetAccount(int64_t qcloudQueID, int64_t postType);
QV_CLOUDACCOUNT_EXPORT RestCommunicationResult
syncUpdateAccountInfo(int64_t qcloudQueID, const std::optional<QString>& nickname, int64_t colorID,
                      const std::optional<QString>& accountName, bool isImprovement, int64_t postType);
QV_CLOUDACCOUNT_EXPORT RestCommunicationResult syncGetMobileDevice(int64_t qcloudQueID, int64_t postType,
                                                                   bool ignoreNotFoundError);
QV_CLOUDACCOUNT_EXPORT RestCommunicationResult syncPostMobileDevice(int64_t qcloudQueID, bool levelSuccess,
                                                                    bool levelError, bool levelInformation,
                                                                    bool levelAccept, bool levelHold,
                                                                    uint64_t callTiming, int64_t postType);
QV_CLOUDACCOUNT_EXPORT RestCommunicationResult syncDeleteMobileDevice(int64_t qcloudQueID, int64_t postType);
QV_CLOUDACCOUNT_EXPORT RestCommunicationResult syncUpdateAccountUse(int64_t qcloudQueID, bool useQCloud,
                                                                    int64_t postType);
QV_CLOUDACCOUNT_EXPORT RestCommunicationResult syncUpdateAccountForPDF(int64_t qcloudQueID,
                                                                       const QString& strMap,
                                                                       const QString& strCalendar,
                                                                       int64_t postType);
QV_CLOUDACCOUNT_EXPORT RestCommunicationResult syncGetScanSetting(int64_t qcloudQueID, uint64_t scanMode,
                                                                  const std::optional<QString>& prof_id,
                                                                  int64_t postType);
QV_CLOUDACCOUNT_EXPORT RestCommunicationResult syncGetDataSyncSetting(int64_t qcloudQueID, int64_t postType);
QV_CLOUDACCOUNT_EXPORT RestCommunicationResult syncGetStorageServices(int64_t qcloudQueID, int64_t postType);

// The selected scanner, as the profile store's common state names it.
struct SelectedDevice {
    int64_t deviceType = 0;
    QString firmwareVersion;
};
// Scanner types whose firmware decides the outside-service list.
inline constexpr int64_t kDeviceTypeFalcon = 17;
inline constexpr int64_t kDeviceTypeCondor = 19;
inline constexpr int64_t kDeviceTypeHarrier = 51;
// Whether the selected scanner takes the list with the mail services ("V6") or the plain one ("V5").
QV_CLOUDACCOUNT_EXPORT bool takesEmailServicesList(const SelectedDevice& device);
// The outside services for `docType` and the list's version; without a scanner, no request, "V5".
QV_CLOUDACCOUNT_EXPORT std::pair<RestCommunicationResult, QString>
syncGetExternalServicesList(int64_t qcloudQueID, int64_t docType, const std::optional<SelectedDevice>& device,
                            int64_t postType);

// ---- images of the service
// Downloads the image into a new temporary ".bmp" file of this user's: its path, or none. The
// download's error goes to `error` when given; an empty id leaves it as it was.
QV_CLOUDACCOUNT_EXPORT std::optional<QString> getImagePathFromImageID(const QString& imageID,
                                                                      QVariantMap* error = nullptr);

// ---- the outside-service files
// The information file ("<prefix>.QvhISVServiceInfo.plist") and the folder file beside it.
QV_CLOUDACCOUNT_EXPORT QString isvServiceInfoPath();
QV_CLOUDACCOUNT_EXPORT QString isvServiceFolderInfoPath();
// Deletes both; the account code calls it when the account signs in or out.
QV_CLOUDACCOUNT_EXPORT void deleteIsvServiceInfoAndFolder();

} // namespace qv::cloud::account
