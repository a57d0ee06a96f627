/*
 * Turns the service's answers into what the app sees: an error code with a message for each failed
 * reply, and notifications that carry results or errors. getErrorInfoWithStatusCode starts from
 * the HTTP status and, for some statuses, passes the reply's error and description texts to the
 * convert functions for a finer code. The resulting map uses the key constants defined here, which
 * callers then extend with the request's type, queue id and post type. Both senders hand their
 * work to the main queue, where the post type decides between immediate and idle posting.
 */
#include "QCInternal.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"

#include <algorithm>
#include <iterator>
#include <utility>

const QString QCloudDidSuccessfullReceiveDataNotification =
    QStringLiteral("QCloudDidSuccessfullReceiveDataNotification");
const QString QCloudDidReceiveErrorNotification = QStringLiteral("QCloudDidReceiveErrorNotification");
const QString QCloudDidRefreshTokenAutomaticNotification =
    QStringLiteral("QCloudDidRefreshTokenAutomaticNotification");
const QString QCloudDidReceiveImageUploadProgressNotification =
    QStringLiteral("QCloudDidReceiveImageUploadProgressNotification");
const QString QC_RestFunc_Type = QStringLiteral("QC_RestFunc_Type");
const QString QC_Serial_ID = QStringLiteral("QC_Serial_ID");
// The key's text is POST_TYPE, without the QC_ prefix of the constant's name, so code that spells
// the key out must use the short form.
const QString QC_POST_TYPE = QStringLiteral("POST_TYPE");
const QString cloud_error_code = QStringLiteral("cloud_error_code");
const QString cloud_error_message = QStringLiteral("cloud_error_message");

namespace {

// Must stay sorted by number, because getFuncName finds entries by binary search; an entry out of
// order could make itself or its neighbours unfindable. Gaps such as 53 to 56 are allowed.
const std::pair<QCRestFuncType, const char*> kFuncNames[] = {
    {-1, "QCRestFuncType_Unknown"},
    {0, "QCRestFuncType_GetBatchList"},
    {1, "QCRestFuncType_DeleteBatch"},
    {2, "QCRestFuncType_GetDocumentList"},
    {3, "QCRestFuncType_GetDocument"},
    {4, "QCRestFuncType_PutDocument"},
    {5, "QCRestFuncType_DeleteDocument"},
    {6, "QCRestFuncType_GetImageProcessingSetting"},
    {7, "QCRestFuncType_UpdateImageProcessingSetting"},
    {8, "QCRestFuncType_GetExternalServiceList"},
    {9, "QCRestFuncType_RequestAccessToken"},
    {10, "QCRestFuncType_RefreshingAccessToken"},
    {11, "QCRestFuncType_PostNotificationHub"},
    {12, "QCRestFuncType_GetDeviceList"},
    {13, "QCRestFuncType_PostDevice"},
    {14, "QCRestFuncType_PutDevice"},
    {15, "QCRestFuncType_DeleteDevice"},
    {16, "QCRestFuncType_DeleteDeviceByQueryParam"},
    {17, "QCRestFuncType_GetAccount"},
    {18, "QCRestFuncType_CheckPassword"},
    {19, "QCRestFuncType_RegisterAccount"},
    {20, "QCRestFuncType_CheckAccountCode"},
    {21, "QCRestFuncType_GetAccountCodeByMail"},
    {22, "QCRestFuncType_UpdateAccountName"},
    {23, "QCRestFuncType_GetTempPasswordByMail"},
    {24, "QCRestFuncType_UpdateTempPassword"},
    {25, "QCRestFuncType_UpdatePassword"},
    {26, "QCRestFuncType_GetPasswordByMailWithoutToken"},
    {27, "QCRestFuncType_UpdatePasswordWithoutToken"},
    {28, "QCRestFuncType_DeleteAccount"},
    {29, "QCRestFuncType_GetRegion"},
    {30, "QCRestFuncType_GetImageList"},
    {31, "QCRestFuncType_GetImage"},
    {32, "QCRestFuncType_GetScanSetting"},
    {33, "QCRestFuncType_PostScanSetting"},
    {34, "QCRestFuncType_GetMobileDevice"},
    {35, "QCRestFuncType_PostMobileDevice"},
    {36, "QCRestFuncType_DeleteMobileDevice"},
    {37, "QCRestFuncType_DeleteMobileDevices"},
    {38, "QCRestFuncType_GetMobileDevices"},
    {39, "QCRestFuncType_GetScanLogList"},
    {40, "QCRestFuncType_GetStatus"},
    {41, "QCRestFuncType_GetFirmInfo"},
    {42, "QCRestFuncType_GetFolderInfo"},
    {43, "QCRestFuncType_SetServerDomain"},
    {44, "QCRestFuncType_GetDocumentListByUnitID"},
    {45, "QCRestFuncType_PostBatch"},
    {46, "QCRestFuncType_PutBatch"},
    {47, "QCRestFuncType_PostImage"},
    {48, "QCRestFuncType_GetCountryInfo"},
    {49, "QCRestFuncType_GetCameraSettings"},
    {50, "QCRestFuncType_UpdateCameraSettings"},
    {51, "QCRestFuncType_UpdateAccountSettings"},
    {52, "QCRestFuncType_Reserve1"},
    {57, "QCRestFuncType_GetVersionCheck"},
    {58, "QCRestFuncType_GetAcceptableUsePolicy"},
    {59, "QCRestFuncType_PutAcceptableUsePolicy"},
    {60, "QCRestFuncType_GetConcurSettings"},
    {61, "QCRestFuncType_PutConcurSettings"},
    {62, "QCRestFuncType_GetConcurUsersList"},
    {63, "QCRestFuncType_GetNonce"},
    {64, "QCRestFuncType_GetProfiles"},
    {65, "QCRestFuncType_PostProfiles"},
    {66, "QCRestFuncType_DeleteProfiles"},
    {71, "QCRestFuncType_GetNotifyInfo"},
    {72, "QCRestFuncType_GetOrganization"},
    {73, "QCRestFuncType_PostOrganization"},
    {74, "QCRestFuncType_PutOrganization"},
    {75, "QCRestFuncType_DeleteOrganization"},
    {76, "QCRestFuncType_PutOrganizationSerialNumber"},
    {77, "QCRestFuncType_PutOrganizationMumber"},
    {78, "QCRestFuncType_PostScanConfig"},
    {79, "QCRestFuncType_GetMetaInfo"},
    {80, "QCRestFuncType_PutMetaInfo"},
    {81, "QCRestFuncType_GetLicenseDocumentURL"},
    {82, "QCRestFuncType_UpdateAccountUse"},
    {83, "QCRestFuncType_UpdateAccountInfo"},
    {84, "QCRestFuncType_GetConcurDelegator"},
    {85, "QCRestFuncType_PutConcurDelegator"},
    {86, "QCRestFuncType_PostHierarchyInfo"},
    {90, "QCRestFuncType_CheckRegionValidWithID"},
    {92, "QCRestFuncType_GetCloudProfiles"},
    {93, "QCRestFuncType_PostCloudProfiles"},
    {94, "QCRestFuncType_GetActionPickerClassicProcessingSetting"},
    {95, "QCRestFuncType_PostCloudImage"},
    {96, "QCRestFuncType_PostAccountLess"},
    {97, "QCRestFuncType_PostSocialLogin"},
    {98, "QCRestFuncType_getRegionAuthorizeURL"},
    {99, "QCRestFuncType_deleteSignedInExternalServiceCredentials"},
    {100, "QCRestFuncType_DELETELocalProfile"},
    {101, "QCRestFuncType_GETLocalProfiles"},
    {102, "QCRestFuncType_GETProfilesDisplayOrder"},
    {103, "QCRestFuncType_GETSyncProfiles"},
    {104, "QCRestFuncType_POSTLocalProfile"},
    {105, "QCRestFuncType_POSTProfilesDisplayOrder"},
    {106, "QCRestFuncType_PUTLocalProfile"},
    {107, "QCRestFuncType_GetMobileDevices_New"},
    {108, "QCRestFuncType_PostMobileDevice_New"},
    {109, "QCRestFuncType_PostDefaultFolder"},
    {110, "QCRestFuncType_GetDataSyncSetting"},
    {111, "QCRestFuncType_GetListOfSyncMetaInfo"},
    {112, "QCRestFuncType_GetStorageAuth"},
    {113, "QCRestFuncType_GetStorageServices"},
    {114, "QCRestFuncType_GetSyncMetaInfo"},
    {115, "QCRestFuncType_GetSyncThumbnail"},
    {116, "QCRestFuncType_DeleteStorageAuth"},
    {117, "QCRestFuncType_DeleteSyncData"},
    {118, "QCRestFuncType_DeleteSyncThumbnail"},
    {119, "QCRestFuncType_PostSyncData"},
    {120, "QCRestFuncType_PutSyncMetaInfo"},
    {121, "QCRestFuncType_PutSyncThumbnail"},
    {122, "QCRestFuncType_PutDataSyncSetting"},
    {123, "QCRestFuncType_PutStorageAuth"},
    {124, "QCRestFuncType_PostDeviceAuth"},
    {125, "QCRestFuncType_GetActionPickerClassicServiceList"},
    {126, "QCRestFuncType_GetThumbImage"},
    {127, "QCRestFuncType_GetActionPickerClassicProcessingSettingBasicAuth"},
    {128, "QCRestFuncType_GetListofDocument"},
    {129, "QCRestFuncType_DeleteDocumentForImage"},
    {130, "QCRestFuncType_GetDocumentForImageProc"},
    {131, "QCRestFuncType_GetImageForImageProc"},
    {132, "QCRestFuncType_PostImageProcessing"},
    {133, "QCRestFuncType_PutImageProcessing"},
    {134, "QCRestFuncType_GetListofImages"},
    {135, "QCRestFuncType_PostImageForImageProc"},
    {136, "QCRestFuncType_GetMetaInfoForImageProc"},
    {137, "QCRestFuncType_GetRegionForLocale"},
    {138, "QCRestFuncType_GetOCRText"},
    {143, "QCRestFuncType_GetLinkProviderOptions"},
};

// Compares whole strings without regard to case. The contains tests in the convert functions are
// case-sensitive, so the two are not interchangeable.
bool same(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Picks the message shown for a failure: the description if there is one, else the error word,
// else a fixed text, so the message is not empty.
QString descriptionFirst(const QString& error, const QString& description) {
    if (!description.isEmpty()) return description;
    if (!error.isEmpty()) return error;
    return QStringLiteral("Undefined error");
}

// The code is stored as qulonglong, which lets readers fetch it with toULongLong. Callers treat a
// code of 0 as success.
QVariantMap info(uint64_t code, const QString& message) {
    return {{cloud_error_code, QVariant::fromValue<qulonglong>(code)}, {cloud_error_message, message}};
}

} // namespace

QString getFuncName(QCRestFuncType type) {
    // lower_bound gives the first entry not below type, which may be a different one, so the
    // number is compared again. For 139 it stops at 143, the test fails, and the result is
    // "QCRestFuncType_139"; for 200 it reaches the end of the table.
    const auto it = std::lower_bound(std::begin(kFuncNames), std::end(kFuncNames), type,
                                     [](const auto& entry, QCRestFuncType v) { return entry.first < v; });
    if (it != std::end(kFuncNames) && it->first == type) return QString::fromLatin1(it->second);
    return QStringLiteral("QCRestFuncType_%1").arg(type);
}

// Maps the texts of a 400 reply to a code, and also serves status 423. Several errors count only
// with an empty description: "invalid_request" alone gives 0x12400, but with any description it
// falls to 0x1F400, the code for everything unrecognised. getErrorInfoWithStatusCode tests for
// that value, so it must not be given to a recognised case.
uint64_t convert400ErrorCode(const QString& error, const QString& description) {
    if (error.isEmpty()) return 0x1F400;
    const bool empty = description.isEmpty();
    auto contains = [&](const char* text) { return description.contains(QLatin1String(text)); };
    auto equals = [&](const char* text) { return same(description, text); };
    if (same(error, "unsupported_grant_type") && empty) return 0x11400;
    if (same(error, "invalid_request") && empty) return 0x12400;
    if (same(error, "unauthorized_client") && empty) return 0x13400;
    // A description that matches nothing in this block does not end the search; it falls through
    // to the second invalid_grant block further down.
    if (same(error, "invalid_grant")) {
        if (contains("The refresh token is expired")) return 0x14400;
        if (contains("Invalid user")) return 0x15400;
        if (contains("Unauthorized application. This application is not authorized")) return 0x17400;
        if (equals("The account is locked.")) return 0x18400;
        if (empty) return 0x19400;
    }
    if (same(error, "bad_request") && empty) return 0x10400;
    if (same(error, "network_error") && empty) return 0x1D400;
    if (same(error, "currently_unavailable") && empty) return 0x1E400;
    if (same(error, "mfa_code_required") && empty) return 0x20400;
    // Reached when the first block found no match. With "Invalid otp" as the description, the
    // tests that need an empty description are passed over and this block returns 0x21400.
    if (same(error, "invalid_grant")) {
        if (contains("Invalid otp")) return 0x21400;
        if (equals("The number of connected terminals is exceeded.")) return 0x22400;
        if (equals("The account is locked due to MFA failures.")) return 0x23400;
    }
    return 0x1F400;
}

// Same idea for 401 replies, with most detail under invalid_token. The order of the tests matters:
// a description holding both "Invalid client" and "Invalid user" gives 0x12401, as the client test
// runs first.
uint64_t convert401ErrorCode(const QString& error, const QString& description) {
    auto contains = [&](const char* text) { return description.contains(QLatin1String(text)); };
    if (same(error, "invalid_token")) {
        if (contains("Invalid client")) return 0x12401;
        // Narrows a user failure by a second phrase in the same description: "Invalid user: User
        // does not exist" gives 0x20401, and "Invalid user" without a known second phrase gives
        // 0x13401.
        if (contains("Invalid user")) {
            if (contains("User does not exist")) return 0x20401;
            if (contains("Invalid credentials")) return 0x21401;
            if (contains("User does not agree")) return 0x22401;
            if (contains("Unauthenticated mobile")) return 0x23401;
            return 0x13401;
        }
        if (contains("The access token is expired")) return 0x11401;
        if (contains("Unauthorized application. This application is not authorized")) return 0x14401;
    }
    // Both texts empty gets its own code, 0x15401, distinct from 0x16401, where the error word is
    // present and only the description is lacking.
    if (error.isEmpty() && description.isEmpty()) return 0x15401;
    if (same(error, "invalid_token") && description.isEmpty()) return 0x16401;
    if (same(error, "invalid_client") && description.isEmpty()) return 0x17401;
    return 0x1F401;
}

// The description plays no part here; an error word other than these two, or none, gives 0x10424.
uint64_t convert424ErrorCode(const QString& error) {
    if (same(error, "external_service_unauthorized")) return 0x11424;
    if (same(error, "external_service_error")) return 0x12424;
    return 0x10424;
}

// The low three hex digits of the status-based codes spell the HTTP status in decimal, as in
// 0x10404 for 404. regionErrorCode and regionReadingCode in QCResources.cpp read those digits
// back, so new codes need to keep the pattern. Statuses 0 and -1 stand for a timeout and a network
// error and get codes without it.
QVariantMap getErrorInfoWithStatusCode(QCRestFuncType type, QCResponseStatusCode status, const QString& error,
                                       const QString& description) {
    switch (status) {
    case 0:
        return info(0x30002, description.isEmpty() ? QStringLiteral("Time out") : description);
    case -1:
        return info(0x30001, description.isEmpty() ? QStringLiteral("network error") : description);
    case 200:
    case 201:
        return info(0, error.isEmpty() ? QStringLiteral("Undefined error") : error);
    case 202:
        return info(0x10202, QStringLiteral("accepted"));
    case 400:
        // The reply's texts are examined for the two token requests alone; other types get a fixed
        // code and message whatever the service wrote.
        if (type == 9 || type == 10)
            return info(convert400ErrorCode(error, description), descriptionFirst(error, description));
        if (type == 43) return info(0x20004, QStringLiteral("locale error"));
        return info(0x10400, QStringLiteral("bad request error"));
    case 401:
        switch (type) {
        case 19:
        case 20:
        case 26:
        case 27:
        case 41:
        case 48:
        case 57:
        case 96:
        case 97:
            // These calls get one fixed answer that blames the client id or secret. The other
            // types go to convert401ErrorCode, which tells the token and user cases apart.
            return info(0x10401, QStringLiteral("client id or client secret is invalid"));
        default:
            return info(convert401ErrorCode(error, description), descriptionFirst(error, description));
        }
    case 403:
        return info(0x10403, QStringLiteral("access forbidden"));
    case 404:
        return info(0x10404, QStringLiteral("not found"));
    case 405:
        return info(0x10405, QStringLiteral("method not allowed"));
    case 406:
        return info(0x10406, QStringLiteral("request is not acceptable"));
    case 409:
        return info(0x10409, QStringLiteral("conflict"));
    case 410:
        return info(0x10410, QStringLiteral("gone"));
    case 412:
        return info(0x10412, QStringLiteral("preconditional failed"));
    case 423: {
        uint64_t code = convert400ErrorCode(error, description);
        // The converter's code for "unrecognised" is replaced by the locked-account code, because
        // the status already says that much. Empty texts thus give 0x18400, while "invalid_grant"
        // with "The account is locked due to MFA failures." keeps 0x23400.
        if (code == 0x1F400) code = 0x18400;
        return info(code, description.isEmpty() ? QStringLiteral("account was locked") : description);
    }
    case 424:
        return info(convert424ErrorCode(error), error.isEmpty() ? QStringLiteral("Undefined error") : error);
    case 500:
        return info(0x10500, QStringLiteral("internal server error"));
    case 502:
        return info(0x10502, QStringLiteral("bad gateway"));
    case 503:
        return info(0x10503, QStringLiteral("service unavailable"));
    case 504:
        return info(0x10504, QStringLiteral("gateway timeout"));
    case 510:
        // For these three types 510 is reported as an external service being unavailable; for the
        // rest it ends like an unknown status.
        if (type == 4 || type == 7 || type == 42)
            return info(0x10510, QStringLiteral("external service unavailable"));
        return info(0x40001, QStringLiteral("Undefined error"));
    default:
        return info(0x40001, QStringLiteral("Undefined error"));
    }
}

namespace qc {

// Posts with the request object kept alive until the notification is out.
void sendNotificationKeeping(const QString& name, const QVariantMap& userInfo,
                             std::shared_ptr<const void> object) {
    // The raw pointer is taken before object is moved into the block. It serves as the
    // notification's sender, while the shared pointer beside it keeps that address valid.
    const void* sender = object.get();
    // The lambda is mutable so that object can be moved on into enqueue; a const capture would be
    // copied instead. The post type is read from userInfo, and a missing entry reads as 0, which
    // means idle posting.
    qv::mainQueueAsync([name, userInfo, sender, object = std::move(object)]() mutable {
        const auto style = userInfo.value(QC_POST_TYPE).toULongLong() == 1 ? qv::PostingStyle::PostNow
                                                                           : qv::PostingStyle::PostWhenIdle;
        qv::NotificationCenter::defaultCenter().enqueue({name, sender, userInfo}, style, std::move(object));
    });
}

} // namespace qc

// Variant without ownership: object is kept as a bare address, so the caller has to see to its
// lifetime if an observer dereferences it. An empty name posts nothing. The map is copied into the
// block, so the caller may change or drop its own at once.
void SendNotification(const QString& name, const QVariantMap& userInfo, const void* object) {
    if (name.isEmpty()) return;
    const void* sender = object;
    qv::mainQueueAsync([name, userInfo, sender] {
        const auto style = userInfo.value(QC_POST_TYPE).toULongLong() == 1 ? qv::PostingStyle::PostNow
                                                                           : qv::PostingStyle::PostWhenIdle;
        qv::NotificationCenter::defaultCenter().enqueue({name, sender, userInfo}, style);
    });
}
