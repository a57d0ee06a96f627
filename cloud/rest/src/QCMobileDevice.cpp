// Phones and tablets registered to receive the account's notifications.

#include "QCResources.h"

#include "qv/cloud/QCConvert.h"

namespace qc {

namespace {

// Registers, lists and removes the devices that receive the account's notifications. The public
// functions check the token and their arguments, then sendMobile wraps the parameters in a request
// object and starts it with a function type. That type decides the address in initURL and whether
// setPostContent sends the parameters as a JSON body. Both registration functions build their body
// through registrationBody, so they share its checks and text formats. The results are 2 without a
// token, 1 for a refused argument, and otherwise that of startRequest.
class QCMobileDeviceJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override {
        // Appends to what _strURL already holds, so it must run once per request: a second call
        // would add its path behind the first one's.
        auto onBase = [this](const char* version, const QString& resource) {
            _strURL = joinPath(joinPath(_strURL, QLatin1String(version)), resource);
        };
        // The same resource is used under several API versions. "mobiledevice" is v5 for reading
        // and deleting, v10 for the older registration and v12 for the newer one, so version and
        // type have to be changed together.
        switch (funcType) {
        case 34:
            onBase("api/v5/", QStringLiteral("mobiledevice"));
            break;
        case 35:
            onBase("api/v10/", QStringLiteral("mobiledevice"));
            break;
        case 36: {
            // The uuid is put in unencoded, after the check in deleteMobileDeviceWithID. "ab-1"
            // gives "mobiledevice?uuid=ab-1", while an empty one leaves out the query altogether.
            const QString uuid = dictParams.value(QStringLiteral("uuid")).toString();
            onBase("api/v5/", QStringLiteral("mobiledevice") +
                                  (uuid.isEmpty() ? QString() : QStringLiteral("?uuid=") + uuid));
            break;
        }
        case 37:
            onBase("api/v5/", QStringLiteral("mobiledevices"));
            break;
        case 38:
            onBase("api/v10/", QStringLiteral("mobiledevices"));
            break;
        case 107:
            // Reading the mode as a number means that only digits and a sign can reach the query;
            // a missing mode becomes "?mode=0".
            onBase("api/v12/", QStringLiteral("mobiledevices?mode=%1")
                                   .arg(dictParams.value(QStringLiteral("mode")).toLongLong()));
            break;
        case 108:
            onBase("api/v12/", QStringLiteral("mobiledevice"));
            break;
        default:
            break;
        }
    }
    void setPostContent(QCURLRequest& request) override {
        // Only the two registrations have a body. For the other types the parameters serve the
        // address at most, and just the authorisation is set.
        if (funcType == 35 || funcType == 108) {
            if (!isValidJsonObject(dictParams)) {
                QCLog(__func__, QStringLiteral("object \"dictMDevice\" is not an valid json object."));
                return;
            }
            // The map can hold the device's notification token, so it is written through
            // describeForLog, which masks secrets.
            SDKLog(__func__, QStringLiteral("QCRestFuncType = %1, Json data from App = %2")
                                 .arg(::getFuncName(funcType), describeForLog(dictParams)));
            // The whole map is the body, so any key added to the parameters of a registration is
            // sent to the service.
            request.setJsonBody(dictParams, false);
            // setJsonBody returns nothing, so an empty body is the sign that the map could not be
            // written.
            if (request.body.isEmpty()) {
                QCLog(__func__,
                      QStringLiteral("QCMobileDeviceJson , setPostContent, dataWithJSONObject, error = %1")
                          .arg(QStringLiteral("the dictionary could not be written")));
                return;
            }
        }
        request.setHeader("Authorization", bearerAuthorization().toUtf8());
    }
};

// Passes the queue id and post type beside the map rather than inside it. For types 35 and 108 the
// map becomes the JSON body, where such keys would be sent along.
unsigned sendMobile(int64_t queueID, int64_t postType, QCHttpMethodType method, QCRestFuncType type,
                    const QVariantMap& params) {
    return startRequest(std::make_shared<QCMobileDeviceJson>(params), queueID, postType, method, type);
}

// Bundles the registration arguments for one shared check. Both callers fill it by position, so
// the order of the fields must match their lists.
struct Registration {
    bool notification;
    QString notificationToken;
    // These five flags stand side by side with the same type, so swapping two of them here or in a
    // caller still compiles but sends the wrong levels.
    bool success, error, information, accept, hold;
    int64_t osType, certificate;
    QString osVersion, applicationVersion;
    int64_t callTiming;
    QString mobileName;
};

// The registration body, or none when an argument is refused.
std::optional<QVariantMap> registrationBody(const Registration& r) {
    // The operating system version and the application version are both required; the notification
    // token and mobile name may be empty.
    if (r.osVersion.isEmpty()) return std::nullopt;
    // The unsigned casts refuse negative numbers together with large ones. This leaves 0 to 5 for
    // the certificate, 0 to 9 for the system type and 0 or 1 for the call timing; a certificate of
    // -1 wraps to a huge value and fails.
    if (r.applicationVersion.isEmpty() || uint64_t(r.certificate) > 5 || uint64_t(r.osType) > 9 ||
        uint64_t(r.callTiming) > 1)
        return std::nullopt;
    auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    // Every value is text, flags and numbers included: osType 3 is sent as "3" and a set flag as
    // "true". The keys are sent exactly as written here, so renaming one changes the request.
    QVariantMap body{
        {"notification", flag(r.notification)},
        {"level_success", flag(r.success)},
        {"level_error", flag(r.error)},
        {"level_infomation", flag(r.information)},
        {"level_accept", flag(r.accept)},
        {"level_hold", flag(r.hold)},
        {"ostype", QString::number(r.osType)},
        {"use_certificate",
         GetUseCertificateStringValue(QCRestUseCertificate(uint64_t(r.certificate))).value_or(QString())},
        {"os_version", r.osVersion},
        {"application_version", r.applicationVersion},
        {"call_timing", QString::number(r.callTiming)}};
    // An empty token or mobile name is left out of the body rather than sent as empty text.
    if (!r.notificationToken.isEmpty()) body.insert("notification_token", r.notificationToken);
    if (!r.mobileName.isEmpty()) body.insert("mobile_name", r.mobileName);
    return body;
}

} // namespace

} // namespace qc

using namespace qc;

unsigned getMobileDeviceWithID(int64_t queueID, int64_t postType) {
    if (!signedIn()) return 2;
    return sendMobile(queueID, postType, QCHttpMethodType_GET, 34, {});
}
unsigned getMobileDevice() {
    return getMobileDeviceWithID(0, 0);
}

// Registers a device with type 35. An argument refused by registrationBody gives 1, and no request
// is made.
unsigned postMobileDeviceWithID(int64_t queueID, bool notification, const QString& notificationToken,
                                bool levelSuccess, bool levelError, bool levelInformation, bool levelAccept,
                                bool levelHold, int64_t osType, int64_t certificate, const QString& osVersion,
                                const QString& applicationVersion, int64_t callTiming,
                                const QString& mobileName, int64_t postType) {
    if (!signedIn()) return 2;
    const std::optional<QVariantMap> body = registrationBody(
        {notification, notificationToken, levelSuccess, levelError, levelInformation, levelAccept, levelHold,
         osType, certificate, osVersion, applicationVersion, callTiming, mobileName});
    if (!body) return 1;
    return sendMobile(queueID, postType, QCHttpMethodType_POST, 35, *body);
}
unsigned postMobileDevice(bool notification, const QString& notificationToken, bool levelSuccess,
                          bool levelError, bool levelInformation, bool levelAccept, bool levelHold,
                          int64_t osType, int64_t certificate, const QString& osVersion,
                          const QString& applicationVersion, int64_t callTiming, const QString& mobileName) {
    return postMobileDeviceWithID(0, notification, notificationToken, levelSuccess, levelError,
                                  levelInformation, levelAccept, levelHold, osType, certificate, osVersion,
                                  applicationVersion, callTiming, mobileName, 0);
}

unsigned deleteMobileDeviceWithID(int64_t queueID, const QString& uuid, int64_t postType) {
    if (!signedIn()) return 2;
    // Tests for null, not for empty. An empty but non-null uuid that passes isPlainFieldValue
    // produces an address without a uuid, so callers should know which of the two they pass.
    if (uuid.isNull() || !isPlainFieldValue(uuid)) return 1;
    return sendMobile(queueID, postType, QCHttpMethodType_DELETE, 36, {{"uuid", uuid}});
}
unsigned deleteMobileDevice(const QString& uuid) {
    return deleteMobileDeviceWithID(0, uuid, 0);
}

unsigned deleteMobileDevicesWithID(int64_t queueID, int64_t postType) {
    if (!signedIn()) return 2;
    // Type 37 addresses the plural resource without any parameter, so the deletion is not narrowed
    // to one device.
    return sendMobile(queueID, postType, QCHttpMethodType_DELETE, 37, {});
}
unsigned deleteMobileDevices() {
    return deleteMobileDevicesWithID(0, 0);
}

unsigned getMobileDevicesWithID(int64_t queueID, int64_t postType) {
    if (!signedIn()) return 2;
    return sendMobile(queueID, postType, QCHttpMethodType_GET, 38, {});
}
unsigned getMobileDevices() {
    return getMobileDevicesWithID(0, 0);
}

unsigned NewGetMobileDevicesWithID(int64_t queueID, int64_t postType, int64_t mode) {
    if (!signedIn()) return 2;
    // The mode is passed on as given, without a range check: 2 becomes "mobiledevices?mode=2".
    return sendMobile(queueID, postType, QCHttpMethodType_GET, 107, {{"mode", qlonglong(mode)}});
}
unsigned NewGetMobileDevices(int64_t mode) {
    return NewGetMobileDevicesWithID(0, 0, mode);
}

// Works like postMobileDeviceWithID but sends type 108, whose body also has the sync option and,
// if given, a device name separate from the mobile name.
unsigned NewPostMobileDeviceWithID(int64_t queueID, bool notification, const QString& notificationToken,
                                   bool levelSuccess, bool levelError, bool levelInformation,
                                   bool levelAccept, bool levelHold, int64_t osType, int64_t certificate,
                                   const QString& osVersion, const QString& applicationVersion,
                                   int64_t callTiming, const QString& mobileName, bool syncOption,
                                   const QString& mobileDeviceName, int64_t postType) {
    if (!signedIn()) return 2;
    // Not const, unlike in the older registration, because the extra keys are added once the
    // shared checks have passed.
    std::optional<QVariantMap> body = registrationBody(
        {notification, notificationToken, levelSuccess, levelError, levelInformation, levelAccept, levelHold,
         osType, certificate, osVersion, applicationVersion, callTiming, mobileName});
    if (!body) return 1;
    body->insert("sync_option", syncOption ? QStringLiteral("true") : QStringLiteral("false"));
    // Only a null name is left out. An empty non-null one is sent as empty text, whereas
    // registrationBody drops an empty mobile name.
    if (!mobileDeviceName.isNull()) body->insert("mobile_device_name", mobileDeviceName);
    return sendMobile(queueID, postType, QCHttpMethodType_POST, 108, *body);
}
unsigned NewPostMobileDevice(bool notification, const QString& notificationToken, bool levelSuccess,
                             bool levelError, bool levelInformation, bool levelAccept, bool levelHold,
                             int64_t osType, int64_t certificate, const QString& osVersion,
                             const QString& applicationVersion, int64_t callTiming, const QString& mobileName,
                             bool syncOption, const QString& mobileDeviceName) {
    return NewPostMobileDeviceWithID(0, notification, notificationToken, levelSuccess, levelError,
                                     levelInformation, levelAccept, levelHold, osType, certificate, osVersion,
                                     applicationVersion, callTiming, mobileName, syncOption, mobileDeviceName,
                                     0);
}
