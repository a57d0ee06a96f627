// The account's organization and the scan log of a batch.

#include "QCResources.h"

#include "qv/cloud/QCConvert.h"

namespace qc {

namespace {

class QCOrganizationJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override {
        QString resource = QStringLiteral("organization");
        if (funcType == 72)
            resource += QStringLiteral("?list=") + dictParams.value(QStringLiteral("list")).toString();
        if (funcType == 76) resource += QStringLiteral("/serialnumber");
        if (funcType == 77) resource += QStringLiteral("/member");
        _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v5/")), resource);
    }
    void setPostContent(QCURLRequest& request) override {
        if (funcType == 73) {
            SDKLog(__func__, QStringLiteral("QCRestFuncType = %1, Json data from App = %2")
                                 .arg(::getFuncName(funcType), describeForLog(dictParams)));
            request.setJsonBody(dictParams, false);
        }
        request.setHeader("Authorization", bearerAuthorization().toUtf8());
    }
};

class QCScanLogJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override {
        _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v5/")),
                           QStringLiteral("scanlog?batch_id=") +
                               dictParams.value(QStringLiteral("batch_id")).toString());
    }
    void setPostContent(QCURLRequest& request) override {
        request.setHeader("Authorization", bearerAuthorization().toUtf8());
    }
};

template <class T>
unsigned start(int64_t queueID, int64_t postType, QCHttpMethodType method, QCRestFuncType type,
               const QVariantMap& params) {
    if (state().f_accessToken.isEmpty()) return 2;
    return startRequest(std::make_shared<T>(params), queueID, postType, method, type);
}

} // namespace

} // namespace qc

using namespace qc;

unsigned getOrganizationWithID(int64_t queueID, uint64_t listMode, int64_t postType) {
    if (state().f_accessToken.isEmpty()) return 2;
    if (listMode > 1) return 1;
    return start<QCOrganizationJson>(
        queueID, postType, QCHttpMethodType_GET, 72,
        {{"list", GetOrganizationListModeStringValue(QCOrganizationListMode(listMode))}});
}
unsigned getOrganization(uint64_t listMode) {
    return getOrganizationWithID(0, listMode, 0);
}

unsigned postOrganizationWithID(int64_t queueID, const QString& name, int64_t postType) {
    return start<QCOrganizationJson>(queueID, postType, QCHttpMethodType_POST, 73,
                                     {{"organization_name", name}});
}
unsigned postOrganization(const QString& name) {
    return postOrganizationWithID(0, name, 0);
}

unsigned putOrganizationWithID(int64_t queueID, const QVariantMap& change, int64_t postType) {
    return start<QCOrganizationJson>(queueID, postType, QCHttpMethodType_PUT, 74, change);
}
unsigned deleteOrganizationWithID(int64_t queueID, int64_t postType) {
    return start<QCOrganizationJson>(queueID, postType, QCHttpMethodType_DELETE, 75, {});
}
unsigned deleteOrganization() {
    return deleteOrganizationWithID(0, 0);
}
unsigned putOrganizationSerialNumberWithID(int64_t queueID, const QVariantMap& change, int64_t postType) {
    return start<QCOrganizationJson>(queueID, postType, QCHttpMethodType_PUT, 76, change);
}
unsigned putOrganizationMumberWithID(int64_t queueID, const QVariantMap& change, int64_t postType) {
    return start<QCOrganizationJson>(queueID, postType, QCHttpMethodType_PUT, 77, change);
}

unsigned getScanLogListWithID(int64_t queueID, const QString& batchID, int64_t postType) {
    if (state().f_accessToken.isEmpty()) return 2;
    if (batchID.isEmpty() || !isPlainFieldValue(batchID)) return 1;
    return start<QCScanLogJson>(queueID, postType, QCHttpMethodType_GET, 39, {{"batch_id", batchID}});
}
unsigned getScanLogList(const QString& batchID) {
    return getScanLogListWithID(0, batchID, 0);
}
