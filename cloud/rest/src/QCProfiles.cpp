// Scan profiles in the service: the scanners' profile records, the cloud profiles, the local
// profiles in the service's form, the profiles changed since a date, and the display order.

#include "QCResources.h"

#include "qv/cloud/QCConvert.h"

#include <QJsonDocument>

namespace qc {

namespace {

// Decides for setPostContent which calls get dictParams as a JSON body: 64, 65, 93 and 104 to 106.
// The GET and DELETE calls (66, 92, 100 to 103) put what they need in the address instead, so a
// new call with a body must be added here as well as in initURL.
bool carriesBody(QCRestFuncType type) {
    switch (type) {
    case 64:
    case 65:
    case 93:
    case 104:
    case 105:
    case 106:
        return true;
    default:
        return false;
    }
}

} // namespace

// Extends the base address already held in _strURL by a version and a resource picked from
// funcType. funcType must therefore be set first, and a second call would append to the finished
// address. A type without a case leaves the address as it came.
void QCProfilesJson::initURL() {
    auto onBase = [this](const char* version, const QString& resource) {
        _strURL = joinPath(joinPath(_strURL, QLatin1String(version)), resource);
    };
    // Goes into the path unescaped for 66 and 100, which is why deleteProfilesWithID and
    // DELETELocalProfile test it with plainPathValue before sending.
    const QString profile = dictParams.value(QStringLiteral("prof_id")).toString();
    switch (funcType) {
    case 64:
        onBase("api/v5/", QStringLiteral("profiles"));
        break;
    case 65:
        onBase("api/v5/", QStringLiteral("profile"));
        break;
    case 66:
        onBase("api/v5/", QStringLiteral("profile"));
        _strURL = joinPath(_strURL, profile);
        break;
    case 92:
        onBase("api/v14/", QStringLiteral("cloudprofiles"));
        // The serial number is an optional path segment. getCloudProfilesWithID leaves the key out
        // for an empty string, and the address then ends at cloudprofiles.
        if (dictParams.contains(QStringLiteral("serial_no")))
            _strURL = joinPath(_strURL, stringByAddingPercentForURL(
                                            dictParams.value(QStringLiteral("serial_no")).toString()));
        break;
    case 93:
        onBase("api/v14/", QStringLiteral("cloudprofiles"));
        break;
    case 100:
        onBase("api/v12/", QStringLiteral("localprofile"));
        _strURL = joinPath(_strURL, profile);
        break;
    case 101:
        onBase("api/v12/", QStringLiteral("localprofiles"));
        break;
    case 102:
    case 105:
        onBase("api/v12/", QStringLiteral("ProfilesDisplayOrder"));
        break;
    case 103: {
        onBase("api/v14/", QStringLiteral("SyncProfiles"));
        const QString date = dictParams.value(QStringLiteral("last_sync_date")).toString();
        // Appended as it stands, after GETSyncProfiles has checked it with isPlainFieldValue.
        // Without a date the whole query is left out.
        if (!date.isEmpty()) _strURL += QStringLiteral("?last_sync_date=") + date;
        break;
    }
    case 104:
    case 106:
        onBase("api/v12/", QStringLiteral("localprofile"));
        break;
    default:
        break;
    }
}

// Puts the body in place first and the bearer header last. Calls without a body go straight to the
// header; a body that is not valid JSON, or that comes out empty, is logged and ends the method
// before the header is set.
void QCProfilesJson::setPostContent(QCURLRequest& request) {
    if (carriesBody(funcType)) {
        const QVariantMap body = dictParams;
        if (!isValidJsonObject(body)) {
            QCLog(__func__, QStringLiteral("object \"dictProfiles\" is not an valid json object."));
            return;
        }
        SDKLog(__func__, QStringLiteral("QCRestFuncType = %1, Json data from App = %2")
                             .arg(::getFuncName(funcType), describeForLog(body)));
        request.setJsonBody(body, false);
        if (request.body.isEmpty()) {
            QCLog(__func__, QStringLiteral("QCProfilesJson , setPostContent, dataWithJSONObject, error = %1")
                                .arg(QStringLiteral("the dictionary could not be written")));
            return;
        }
    }
    request.setHeader("Authorization", bearerAuthorization().toUtf8());
}

namespace {

// Last step shared by the entry points below: their arguments are checked by now, params becomes
// the dictParams that initURL and setPostContent read, and the result is whatever startRequest
// returns.
unsigned sendProfiles(int64_t queueID, int64_t postType, QCHttpMethodType method, QCRestFuncType type,
                      const QVariantMap& params) {
    return startRequest(std::make_shared<QCProfilesJson>(params), queueID, postType, method, type);
}

} // namespace

} // namespace qc

using namespace qc;

// The sign-in test comes before the argument test, so a call that fails both returns 2, not 1. An
// absent map is refused, an empty one is accepted. The method is POST although profiles are being
// read, because the request map travels as a body.
unsigned getProfilesWithID(int64_t queueID, const std::optional<QVariantMap>& params, int64_t postType) {
    if (!signedIn()) return 2;
    if (!params) return 1;
    return sendProfiles(queueID, postType, QCHttpMethodType_POST, 64, *params);
}
unsigned getProfiles(const std::optional<QVariantMap>& params) {
    return getProfilesWithID(0, params, 0);
}

unsigned postProfilesWithID(int64_t queueID, int64_t version, const QString& profID, const QString& profName,
                            const QString& profDesc, int64_t iconID, int64_t classificationType,
                            int64_t profType, int64_t profRevision, const QString& serialNo,
                            int64_t postType) {
    if (!signedIn()) return 2;
    // Null and empty differ here: an empty name or description is sent as "", while a null one is
    // refused with 1. The serial number is the exception, since a null one is turned into ""
    // below.
    if (profID.isNull() || profName.isNull() || profDesc.isNull()) return 1;
    return sendProfiles(queueID, postType, QCHttpMethodType_POST, 65,
                        {{"version", qlonglong(version)},
                         {"prof_id", profID},
                         {"prof_name", profName},
                         {"prof_desc", profDesc},
                         {"icon_id", qlonglong(iconID)},
                         {"classification_type", qlonglong(classificationType)},
                         {"prof_type", qlonglong(profType)},
                         {"serial_no", serialNo.isNull() ? QString("") : serialNo},
                         {"prof_revision", qlonglong(profRevision)}});
}
unsigned postProfiles(int64_t version, const QString& profID, const QString& profName,
                      const QString& profDesc, int64_t iconID, int64_t classificationType, int64_t profType,
                      int64_t profRevision, const QString& serialNo) {
    return postProfilesWithID(0, version, profID, profName, profDesc, iconID, classificationType, profType,
                              profRevision, serialNo, 0);
}

unsigned deleteProfilesWithID(int64_t queueID, const QString& profID, int64_t postType) {
    if (!signedIn()) return 2;
    // The id is the last path segment of the DELETE address, so an empty one would leave the
    // address naming no profile.
    if (profID.isEmpty() || !plainPathValue(profID)) return 1;
    return sendProfiles(queueID, postType, QCHttpMethodType_DELETE, 66, {{"prof_id", profID}});
}
unsigned deleteProfiles(const QString& profID) {
    return deleteProfilesWithID(0, profID, 0);
}

unsigned getCloudProfilesWithID(int64_t queueID, const QString& serialNo, int64_t postType) {
    if (!signedIn()) return 2;
    // Null is refused, but an empty string means no serial number: "" gives an address ending in
    // cloudprofiles, "A12" one ending in cloudprofiles/A12.
    if (serialNo.isNull()) return 1;
    QVariantMap params;
    if (!serialNo.isEmpty()) params.insert("serial_no", serialNo);
    return sendProfiles(queueID, postType, QCHttpMethodType_GET, 92, params);
}
unsigned getCloudProfiles(const QString& serialNo) {
    return getCloudProfilesWithID(0, serialNo, 0);
}

unsigned getCloudProfilesWithScannerType(int64_t queueID, int64_t scannerType, int64_t postType) {
    if (!signedIn()) return 2;
    QVariantMap params;
    if (scannerType != 0) {
        // A non-zero type for which GetScannerTypeString has no text is refused with 1; zero skips
        // the look-up.
        const std::optional<QString> type = GetScannerTypeString(QCScannerType(scannerType));
        if (!type) return 1;
        params.insert("scanner_type", *type);
    }
    return sendProfiles(queueID, postType, QCHttpMethodType_GET, 92, params);
}

unsigned postCloudProfilesWithID(int64_t queueID, const std::optional<QVariantList>& profiles,
                                 const QString& serialNo, int64_t postType) {
    if (!signedIn()) return 2;
    if (!profiles) return 1;
    QVariantList converted;
    // Map entries are rewritten by getStringEntriesDictionaryForFuncType with the rules for call
    // 93. Entries of another type pass through unchanged, so the list keeps its length and order.
    for (const QVariant& profile : *profiles)
        converted << (profile.typeId() == QMetaType::QVariantMap
                          ? QVariant(getStringEntriesDictionaryForFuncType(profile.toMap(), 93))
                          : profile);
    return sendProfiles(queueID, postType, QCHttpMethodType_POST, 93,
                        {{"profiles", converted}, {"serial_no", serialNo.isNull() ? QString("") : serialNo}});
}
unsigned postCloudProfilesWithIDForResident(int64_t queueID, const std::optional<QVariantList>& profiles,
                                            const QString& serialNo, int64_t postType) {
    return postCloudProfilesWithID(queueID, profiles, serialNo, postType);
}
unsigned postCloudProfiles(const std::optional<QVariantList>& profiles, const QString& serialNo) {
    return postCloudProfilesWithID(0, profiles, serialNo, 0);
}

unsigned DELETELocalProfile(const QString& profID, int64_t queueID, int64_t postType) {
    if (!signedIn()) return 2;
    if (profID.isEmpty() || !plainPathValue(profID)) return 1;
    return sendProfiles(queueID, postType, QCHttpMethodType_DELETE, 100, {{"prof_id", profID}});
}

unsigned GETLocalProfiles(const QVariantMap& extAppList, int64_t queueID, int64_t postType) {
    // The list is stored on the class, not in the request, and before the sign-in test, so it is
    // replaced even when this call then returns 2.
    QCProfilesJson::setExtAppList(extAppList);
    if (!signedIn()) return 2;
    return sendProfiles(queueID, postType, QCHttpMethodType_GET, 101, {});
}

unsigned GETProfilesDisplayOrder(int64_t queueID, int64_t postType) {
    if (!signedIn()) return 2;
    return sendProfiles(queueID, postType, QCHttpMethodType_GET, 102, {});
}

unsigned GETSyncProfiles(const QString& lastSyncDate, const QVariantMap& extAppList, int64_t queueID,
                         int64_t postType) {
    QCProfilesJson::setExtAppList(extAppList);
    if (!signedIn()) return 2;
    if (!isPlainFieldValue(lastSyncDate)) return 1;
    QVariantMap params;
    if (!lastSyncDate.isEmpty()) params.insert("last_sync_date", lastSyncDate);
    return sendProfiles(queueID, postType, QCHttpMethodType_GET, 103, params);
}

namespace {

// Shared by POSTLocalProfile and PUTLocalProfile, which differ in method and type alone. The body
// is not params itself but what getLocalSettingsWithParams makes of params and baseParams, so an
// absent params is refused before that step dereferences it.
unsigned sendLocalProfile(QCHttpMethodType method, QCRestFuncType type, const QVariantMap& baseParams,
                          const std::optional<QVariantMap>& params, int64_t queueID, int64_t postType) {
    if (!signedIn()) return 2;
    if (!params) return 1;
    return sendProfiles(queueID, postType, method, type,
                        QCProfilesJson::getLocalSettingsWithParams(*params, baseParams));
}

} // namespace

unsigned POSTLocalProfile(const QVariantMap& baseParams, const std::optional<QVariantMap>& params,
                          int64_t queueID, int64_t postType) {
    return sendLocalProfile(QCHttpMethodType_POST, 104, baseParams, params, queueID, postType);
}

unsigned PUTLocalProfile(const QVariantMap& baseParams, const std::optional<QVariantMap>& params,
                         int64_t queueID, int64_t postType) {
    return sendLocalProfile(QCHttpMethodType_PUT, 106, baseParams, params, queueID, postType);
}

unsigned POSTProfilesDisplayOrder(const QVariantList& order, int64_t queueID, int64_t postType) {
    if (!signedIn()) return 2;
    // The list is wrapped under a key because the request body is written from a map. An empty
    // order is not refused and goes out as an empty list.
    return sendProfiles(queueID, postType, QCHttpMethodType_POST, 105, {{"profile_display_order", order}});
}
