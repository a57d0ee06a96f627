// The outside services the account can use, their folders, and the expense service's settings.

#include "QCResources.h"

#include "qv/cloud/QCConvert.h"
#include "qv/workspace/Workspace.h"

#include <QUrl>

namespace qc {

namespace {

// Builds and starts the requests for external services, their folders and the Concur settings, and
// opens an authorisation page in the web browser. Each request function checks its arguments,
// packs them into a map and passes it, by perform or startRequest, to one of three request
// classes. There initURL appends a versioned path to the base address in _strURL, chosen by
// funcType, and setPostContent adds headers and any body from the same map. In the request
// functions 2 means that no access token is held and 1 that an argument was refused; otherwise
// connectToQCloud's result comes back. The browser function sends no cloud request.
class QCExternalServiceJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override {
        switch (funcType) {
        case 8: {
            QString path = QStringLiteral("externalservice");
            // A missing key reads as 0, the same as an explicit 0. A document type of -1 is stored
            // as 18446744073709551615, and the cast to int64_t below turns it back into -1.
            const qulonglong type = dictParams.value(QStringLiteral("EXTERNALSERVICETYPE")).toULongLong();
            // Type 0 asks for the unfiltered list, so the path stays "externalservice". A type
            // without a known text still adds "?type=", with nothing after it.
            if (type != 0)
                path += QStringLiteral("?type=") +
                        GetExDocumentTypeString(QCExDocType(int64_t(type))).value_or(QString());
            _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v11/")), path);
            break;
        }
        case 125:
            // The country code goes into the query unencoded. getZerevErerServicesListWithID
            // checks it first with isPlainFieldValue, and a new caller has to do the same.
            _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v11/")),
                               QStringLiteral("zerevererservice?countrycode=") +
                                   dictParams.value(QStringLiteral("countrycode")).toString());
            break;
        case 99:
            _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v12/")),
                               QStringLiteral("signedinexternalservices"));
            break;
        default:
            break;
        }
    }
    void setPostContent(QCURLRequest& request) override {
        // Type 125 can be sent without a signed-in account, so it takes the basic authorisation.
        // The return keeps the bearer header below from being set as well.
        if (funcType == 125) {
            request.setHeader("Authorization", basicAuthorization().toUtf8());
            return;
        }
        if (dictParams.value(QStringLiteral("QC_ZerevErer")).toBool())
            request.setHeader("Request-From", "ActionPickerClassic");
        request.setHeader("Authorization", bearerAuthorization().toUtf8());
    }
};

// Types 60 and 61 share "concursettings", and types 84 and 85 share "concurdelegator"; the HTTP
// method alone tells the read from the write. Type 62 reads the user list. Only the two PUT types
// carry a body.
class QCConcurJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override {
        // Every type except 62, 84 and 85 ends at "concursettings", so a new type with its own
        // resource needs a branch here.
        const char* resource = funcType == 62                       ? "concuruserslist"
                               : (funcType == 84 || funcType == 85) ? "concurdelegator"
                                                                    : "concursettings";
        _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v5/")), QLatin1String(resource));
    }
    void setPostContent(QCURLRequest& request) override {
        request.setHeader("Authorization", bearerAuthorization().toUtf8());
        // The flag is sent as text, not as a JSON boolean: mode true gives {"mode": "true"}.
        if (funcType == 61)
            request.setJsonBody(
                QVariantMap{{"mode", dictParams.value(QStringLiteral("mode")).toBool() ? "true" : "false"}},
                false);
        if (funcType == 85)
            request.setJsonBody(QVariantMap{{"delegator", dictParams.value(QStringLiteral("delegator"))}},
                                false);
    }
};

// Serves type 42, the folder details, and type 109, the default folder. Both are form posts, but
// the second sends only the service name.
class QCFolderInfoJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override {
        if (funcType == 42)
            _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v5/")), QStringLiteral("hierarchyinfo"));
        if (funcType == 109)
            _strURL =
                joinPath(joinPath(_strURL, QStringLiteral("api/v12/")), QStringLiteral("DefaultFolder"));
    }
    void setPostContent(QCURLRequest& request) override {
        // A key that is not in the map reads as empty text, so a folder id left out by the caller
        // still appears in the form as "folder_id=".
        auto value = [this](const char* key) { return dictParams.value(QLatin1String(key)).toString(); };
        QString form;
        // All four values go into one arg call, which fills the markers in a single pass. With
        // chained calls, an escape such as %26 in an encoded path could itself be taken for a
        // marker. The service name is not encoded here, which is why the functions below check it
        // first.
        if (funcType == 42)
            form = QStringLiteral(
                       "folder_id=%1&external_folder_path=%2&external_service=%3&for_business_mode=%4")
                       .arg(stringByAddingPercentForURL(value("folder_id")),
                            stringByAddingPercentForURL(value("folder_path")), value("external_services"),
                            QCBooleanString(dictParams.value(QStringLiteral("for_business"))));
        else
            form = QStringLiteral("external_service=") + value("external_services");
        if (dictParams.value(QStringLiteral("QC_ZerevErer")).toBool())
            request.setHeader("Request-From", "ActionPickerClassic");
        SDKLog(__func__,
               QStringLiteral("QCRestFuncType = %1, bodyString = %2").arg(::getFuncName(funcType), form));
        request.setFormBody(form.toUtf8());
        request.setHeader("Authorization", bearerAuthorization().toUtf8());
    }
};

} // namespace

} // namespace qc

using namespace qc;

// Needs a service name, while folder id and path are optional. The token is checked before the
// arguments, so 2 takes precedence over 1.
unsigned getFolderInfoWithID(int64_t queueID, const QString& folderID, const QString& folderPath,
                             const QString& serviceName, int64_t forBusiness, bool fromQuickMenu,
                             int64_t postType) {
    if (!signedIn()) return 2;
    // The unsigned cast turns a negative number into a huge one, so a single comparison admits
    // just 0 and 1: -1 becomes 18446744073709551615 and is refused.
    if (serviceName.isEmpty() || !isPlainFieldValue(serviceName) || uint64_t(forBusiness) > 1) return 1;
    QVariantMap params{{"external_services", serviceName},
                       {"for_business", qlonglong(forBusiness)},
                       {"QC_ZerevErer", fromQuickMenu}};
    if (!folderID.isEmpty()) params.insert("folder_id", folderID);
    if (!folderPath.isEmpty()) params.insert("folder_path", folderPath);
    // startRequest takes the queue id and post type as arguments, so this map does not go through
    // withQueue as the maps for perform do.
    return startRequest(std::make_shared<QCFolderInfoJson>(params), queueID, postType, QCHttpMethodType_POST,
                        42);
}
// Uses queue id 0 and post type 0, as do the other short forms that send a request.
unsigned getFolderInfo(const QString& folderID, const QString& folderPath, const QString& serviceName,
                       int64_t forBusiness, bool fromQuickMenu) {
    return getFolderInfoWithID(0, folderID, folderPath, serviceName, forBusiness, fromQuickMenu, 0);
}

unsigned postDefaultFolderWithID(int64_t queueID, const QString& serviceName, bool fromQuickMenu,
                                 int64_t postType) {
    if (!signedIn()) return 2;
    if (serviceName.isEmpty() || !isPlainFieldValue(serviceName)) return 1;
    // The map has no folder keys, because the form for type 109 reads none.
    return startRequest(std::make_shared<QCFolderInfoJson>(
                            QVariantMap{{"external_services", serviceName}, {"QC_ZerevErer", fromQuickMenu}}),
                        queueID, postType, QCHttpMethodType_POST, 109);
}
unsigned postDefaultFolder(const QString& serviceName, bool fromQuickMenu) {
    return postDefaultFolderWithID(0, serviceName, fromQuickMenu, 0);
}

// Takes a ready map. perform reads the queue id and post type out of it, so they must have been
// added with withQueue; without them both are 0.
unsigned HandleExternalServiceFunc(QCHttpMethodType method, QCRestFuncType type, const QVariantMap& params) {
    if (!signedIn()) return 2;
    return perform<QCExternalServiceJson>(method, type, params);
}

// Skips the token check for type 125, whose header comes from basicAuthorization. Any other type
// sent this way would still get the bearer header.
unsigned HandleExternalServiceFuncNoToken(QCHttpMethodType method, QCRestFuncType type,
                                          const QVariantMap& params) {
    return perform<QCExternalServiceJson>(method, type, params);
}

unsigned getExternalServicesListWithID(int64_t queueID, int64_t documentType, bool fromQuickMenu,
                                       int64_t postType) {
    if (!signedIn()) return 2;
    // -1 and 0 are both accepted but differ: 0 drops the type filter, while -1 is looked up as a
    // document type of its own.
    if (documentType < -1 || documentType > 8) return 1;
    return HandleExternalServiceFunc(
        QCHttpMethodType_GET, 8,
        withQueue({{"EXTERNALSERVICETYPE", qulonglong(documentType)}, {"QC_ZerevErer", fromQuickMenu}},
                  queueID, postType));
}
unsigned getExternalServicesList(int64_t documentType, bool fromQuickMenu) {
    return getExternalServicesListWithID(0, documentType, fromQuickMenu, 0);
}
// Forwards its arguments unchanged, so the document type alone selects the services, with the same
// range and results.
unsigned getEmailExternalServicesListWithID(int64_t queueID, int64_t documentType, bool fromQuickMenu,
                                            int64_t postType) {
    return getExternalServicesListWithID(queueID, documentType, fromQuickMenu, postType);
}

unsigned getZerevErerServicesListWithID(int64_t queueID, int64_t documentType, int64_t postType,
                                        const QString& countryCode) {
    if (!isPlainFieldValue(countryCode)) return 1;
    return HandleExternalServiceFuncNoToken(
        QCHttpMethodType_GET, 125,
        withQueue({{"EXTERNALSERVICETYPE", qulonglong(documentType)}, {"countrycode", countryCode}}, queueID,
                  postType));
}

// The address names no single service, so the request concerns the signed-in services as a whole.
unsigned deleteSignedInExternalServiceCredentialsWithID(int64_t queueID, bool fromQuickMenu,
                                                        int64_t postType) {
    if (!signedIn()) return 2;
    return HandleExternalServiceFunc(QCHttpMethodType_DELETE, 99,
                                     withQueue({{"QC_ZerevErer", fromQuickMenu}}, queueID, postType));
}

// Does not check for a token itself; the five functions below do so before they call it.
unsigned HandleConcurFunc(QCHttpMethodType method, QCRestFuncType type, const QVariantMap& params) {
    return perform<QCConcurJson>(method, type, params);
}

unsigned getConcurSettingsWithID(int64_t queueID, int64_t postType) {
    if (!signedIn()) return 2;
    return HandleConcurFunc(QCHttpMethodType_GET, 60, withQueue({}, queueID, postType));
}
unsigned putConcurSettingsWithID(int64_t queueID, bool mode, int64_t postType) {
    if (!signedIn()) return 2;
    return HandleConcurFunc(QCHttpMethodType_PUT, 61, withQueue({{"mode", mode}}, queueID, postType));
}
unsigned getConcurUsersListWithID(int64_t queueID, int64_t postType) {
    if (!signedIn()) return 2;
    return HandleConcurFunc(QCHttpMethodType_GET, 62, withQueue({}, queueID, postType));
}
unsigned getConcurDelegatorWithID(int64_t queueID, int64_t postType) {
    if (!signedIn()) return 2;
    return HandleConcurFunc(QCHttpMethodType_GET, 84, withQueue({}, queueID, postType));
}
unsigned putConcurDelegatorWithID(int64_t queueID, const QString& delegator, int64_t postType) {
    if (!signedIn()) return 2;
    // An empty delegator is refused, so this call cannot be used to clear the setting.
    if (delegator.isEmpty()) return 1;
    return HandleConcurFunc(QCHttpMethodType_PUT, 85,
                            withQueue({{"delegator", delegator}}, queueID, postType));
}

// Hands the address to the default browser instead of sending a request, so no reply follows and
// the queue id has no use. The result is 0 when the address is not a web address, or when no
// browser is found or started; the log tells which.
unsigned getExternalServiceTokenWithID(int64_t queueID, const QString& address) {
    Q_UNUSED(queueID);
    if (!signedIn()) return 2;
    if (address.isEmpty()) return 1;
    // Only a web page is handed to the browser: any other scheme would start whatever handles it.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        QCLog(__func__,
              QStringLiteral("The authorisation page's address is not a web address; nothing was opened."));
        return 0;
    }
    // The lookup uses the address's own scheme, for example "x-scheme-handler/https", so http and
    // https may lead to different applications.
    const std::optional<qv::workspace::Application> browser =
        qv::workspace::defaultApplicationForType("x-scheme-handler/" + scheme.toStdString());
    if (!browser) {
        // Only the host is logged, which keeps the address's path and query out of the log.
        QCLog(
            __func__,
            QStringLiteral("No web browser is set up to open the authorisation page of %1.").arg(url.host()));
        return 0;
    }
    std::string error;
    // The fully encoded form is plain ASCII, with spaces and other special characters
    // percent-escaped, so the browser gets one unbroken address.
    if (!qv::workspace::openUriWithApplication(browser->desktopId,
                                               url.toString(QUrl::FullyEncoded).toStdString(), &error)) {
        QCLog(__func__,
              QStringLiteral("The web browser could not be started: %1").arg(QString::fromStdString(error)));
        return 0;
    }
    return 1;
}
unsigned getExternalServiceToken(const QString& address) {
    return getExternalServiceTokenWithID(0, address);
}
