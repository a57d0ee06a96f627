// The data-sync and storage family (left out of the classic build) and the folders of outside
// services.

#include "QCResources.h"

namespace qc {

namespace {

class QCDataSyncJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override {
        auto value = [this](const char* key) { return dictParams.value(QLatin1String(key)).toString(); };
        QString path;
        switch (funcType) {
        case 110:
        case 122:
            path = QStringLiteral("datasyncsetting");
            break;
        case 111: {
            QString query;
            const auto add = [&](const char* key, bool escaped) {
                const QString v = value(key);
                if (!v.isEmpty())
                    query += QLatin1Char('&') + QLatin1String(key) + QLatin1Char('=') +
                             (escaped ? stringByAddingPercentForURL(v) : v);
            };
            add("filter_type", true);
            add("filter_source", false);
            add("filter_content", true);
            add("sort_key", true);
            add("sort_order", true);
            add("page_index", false);
            add("page_size", false);
            add("mobile_uuid", true);
            if (!query.isEmpty()) query[0] = QLatin1Char('?');
            path = QStringLiteral("syncmetainfo") + query;
            break;
        }
        case 114:
            path = QStringLiteral("syncmetainfo/") + value("syncdata_id");
            break;
        case 117:
            path = QStringLiteral("syncdata/") + value("syncdata_id");
            break;
        case 118:
            path = QStringLiteral("syncthumbnail?syncdata_id=") + value("syncdata_id");
            break;
        case 113:
            path = QStringLiteral("StorageServices");
            break;
        case 112:
            path = QStringLiteral("StorageAuth?service_name=") + value("service_name");
            break;
        case 123:
            path = QStringLiteral("StorageAuth");
            break;
        case 116:
            path = QStringLiteral("StorageAuth?service_name=") + value("service_name");
            if (!value("confirm").isEmpty()) path += QStringLiteral("&confirm=") + value("confirm");
            break;
        default:
            break;
        }
        _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v12/")), path);
    }
    void setPostContent(QCURLRequest& request) override {
        request.setHeader("Authorization", bearerAuthorization().toUtf8());
        if (funcType == 122)
            request.setJsonBody(QVariantMap{{"is_datasync_enabled", dictParams.value("is_datasync_enabled")},
                                            {"service_name", dictParams.value("service_name")}},
                                false);
        if (funcType == 123)
            request.setJsonBody(QVariantMap{{"service_name", dictParams.value("service_name")}}, false);
    }
};

unsigned sendSync(int64_t queueID, int64_t postType, QCHttpMethodType method, QCRestFuncType type,
                  const QVariantMap& params) {
    auto request = std::make_shared<QCDataSyncJson>(params);
    request->httpMethodType = method;
    request->funcType = type;
    request->serialID = queueID;
    request->postType = postType;
    return request->connectToQCloud();
}

} // namespace

} // namespace qc

using namespace qc;

#if !defined(QC_CLASSIC_BUILD)

unsigned getDataSyncSettingWithID(int64_t queueID, int64_t postType) {
    if (!signedIn()) return 2;
    return sendSync(queueID, postType, QCHttpMethodType_GET, 110, {});
}
unsigned getDataSyncSetting() {
    return getDataSyncSettingWithID(0, 0);
}

unsigned putDataSyncSettingWithID(int64_t queueID, bool enabled, const QString& serviceName,
                                  int64_t postType) {
    if (!signedIn()) return 2;
    if (serviceName.isEmpty()) return 1;
    return sendSync(queueID, postType, QCHttpMethodType_PUT, 122,
                    {{"is_datasync_enabled", enabled ? "true" : "false"}, {"service_name", serviceName}});
}
unsigned putDataSyncSetting(bool enabled, const QString& serviceName) {
    return putDataSyncSettingWithID(0, enabled, serviceName, 0);
}

unsigned getListOfSyncMetaInfoWithID(int64_t queueID, const QString& filterType, int64_t filterSource,
                                     const QString& filterContent, const QString& mobileUUID,
                                     uint64_t sortKey, bool ascending, int64_t pageIndex, int64_t pageSize,
                                     int64_t postType) {
    if (!signedIn()) return 2;
    QVariantMap params;
    if (!filterType.isEmpty()) {
        if (filterContent.isEmpty()) return 1;
        params.insert("filter_type", filterType);
        params.insert("filter_content", filterContent);
    }
    if (filterSource >= 1 && filterSource <= 4) params.insert("filter_source", QString::number(filterSource));
    static const char* const kSortKeys[] = {"title", "scan_date", "document_date", "last_updated_date"};
    if (sortKey >= 1 && sortKey <= 4) {
        params.insert("sort_key", kSortKeys[sortKey - 1]);
        params.insert("sort_order", ascending ? "asc" : "desc");
    }
    if (pageIndex >= 1) {
        if (pageSize < 0) return 1;
        params.insert("page_index", QString::number(pageIndex));
        params.insert("page_size", QString::number(pageSize));
    }
    if (!mobileUUID.isEmpty()) params.insert("mobile_uuid", mobileUUID);
    return sendSync(queueID, postType, QCHttpMethodType_GET, 111, params);
}
unsigned getListOfSyncMetaInfo(const QString& filterType, int64_t filterSource, const QString& filterContent,
                               const QString& mobileUUID, uint64_t sortKey, bool ascending, int64_t pageIndex,
                               int64_t pageSize) {
    return getListOfSyncMetaInfoWithID(0, filterType, filterSource, filterContent, mobileUUID, sortKey,
                                       ascending, pageIndex, pageSize, 0);
}

unsigned getSyncMetaInfoWithID(int64_t queueID, const QString& syncDataID, int64_t postType) {
    if (!signedIn()) return 2;
    if (syncDataID.isEmpty() || !plainPathValue(syncDataID)) return 1;
    return sendSync(queueID, postType, QCHttpMethodType_GET, 114, {{"syncdata_id", syncDataID}});
}

unsigned deleteSyncDataWithID(int64_t queueID, const QString& syncDataID, int64_t postType) {
    if (!signedIn()) return 2;
    if (syncDataID.isEmpty() || !plainPathValue(syncDataID)) return 1;
    return sendSync(queueID, postType, QCHttpMethodType_DELETE, 117, {{"syncdata_id", syncDataID}});
}

unsigned deleteSyncThumbnailWithID(int64_t queueID, const QString& syncDataID, int64_t postType) {
    if (!signedIn()) return 2;
    if (syncDataID.isEmpty() || !plainPathValue(syncDataID)) return 1;
    return sendSync(queueID, postType, QCHttpMethodType_DELETE, 118, {{"syncdata_id", syncDataID}});
}

unsigned getStorageServicesWithID(int64_t queueID, int64_t postType) {
    if (!signedIn()) return 2;
    return sendSync(queueID, postType, QCHttpMethodType_GET, 113, {});
}

unsigned getStorageAuthWithID(int64_t queueID, const QString& serviceName, int64_t postType) {
    if (!signedIn()) return 2;
    if (serviceName.isEmpty() || !plainPathValue(serviceName)) return 1;
    return sendSync(queueID, postType, QCHttpMethodType_GET, 112, {{"service_name", serviceName}});
}

unsigned putStorageAuthWithID(int64_t queueID, const QString& serviceName, int64_t postType) {
    if (!signedIn()) return 2;
    if (serviceName.isEmpty()) return 1;
    return sendSync(queueID, postType, QCHttpMethodType_PUT, 123, {{"service_name", serviceName}});
}

unsigned deleteStorageAuthWithID(int64_t queueID, const QString& serviceName, const QString& confirm,
                                 int64_t postType) {
    if (!signedIn()) return 2;
    if (serviceName.isEmpty() || !plainPathValue(serviceName)) return 1;
    QVariantMap params{{"service_name", serviceName}};
    if (!confirm.isEmpty()) {
        const QString lower = confirm.toLower();
        if (lower != QLatin1String("true") && lower != QLatin1String("false")) return 1;
        params.insert("confirm", lower);
    }
    return sendSync(queueID, postType, QCHttpMethodType_DELETE, 116, params);
}

#endif
