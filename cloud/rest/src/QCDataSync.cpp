// The data-sync and storage family, left out of the classic build.

#include "QCResources.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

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
        case 115:
        case 118:
        case 121:
            path = QStringLiteral("syncthumbnail");
            if (!value("syncdata_id").isEmpty())
                path += QStringLiteral("?syncdata_id=") + value("syncdata_id");
            break;
        case 119:
            path = QStringLiteral("syncdata");
            break;
        case 120:
            path = QStringLiteral("syncmetainfo");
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
        switch (funcType) {
        case 119:
        case 121:
            if (!setMultipartBody(request)) return;
            break;
        case 120:
        case 122:
        case 123:
            if (!isValidJsonObject(dictParams)) {
                QCLog(__func__, QStringLiteral("object \"dictDataSync\" is not an valid json object."));
                return;
            }
            SDKLog(__func__, QStringLiteral("QCRestFuncType = %1, Json data from App = %2")
                                 .arg(::getFuncName(funcType), describeForLog(dictParams)));
            request.setJsonBody(dictParams, false);
            break;
        default:
            break;
        }
        request.setHeader("Authorization", bearerAuthorization().toUtf8());
    }

private:
    // The data part (posts) and the thumbnail part; false when the request goes out bare.
    bool setMultipartBody(QCURLRequest& request) {
        static const QByteArray kBoundary = "----WebKitFormBoundary7MA4YWxkTrZu0gW";
        QByteArray body, logged;
        if (funcType == 119) {
            QVariantMap data;
            for (const char* key :
                 {"mobile_uuid", "content_id", "content_name", "title", "file_id_list", "classification_type",
                  "meta_info_list", "scan_date", "document_date", "thumbnail_id", "summary"})
                if (dictParams.contains(QLatin1String(key)))
                    data.insert(QLatin1String(key), dictParams.value(QLatin1String(key)));
            if (!isValidJsonObject(data)) {
                SDKLog(__func__, QStringLiteral("object \"dictJson\" is not an valid json object."));
                return false;
            }
            body = "--" + kBoundary + "\r\nContent-Disposition: form-data;name=\"data\"\r\n" +
                   "Content-Type:application/json\r\n\r\n" +
                   QJsonDocument::fromVariant(data).toJson(QJsonDocument::Compact);
            logged = body;
        }
        const QString path = dictParams.value(QStringLiteral("imagePath")).toString();
        if (funcType == 121 || dictParams.contains(QStringLiteral("imagePath"))) {
            QFile file(path);
            const QByteArray image = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            if (image.isEmpty()) {
                SDKLog(__func__, QStringLiteral("object \"fileData\" is empty."));
                return false;
            }
            QByteArray head = funcType == 119 ? QByteArray("\r\n") : QByteArray();
            head += "--" + kBoundary + "\r\nContent-Disposition: form-data;name=\"thumbnail\";filename=\"" +
                    path.section(QLatin1Char('/'), -1).toUtf8() + "\"\r\nContent-Type:image/jpeg\r\n\r\n";
            body += head + image;
            logged += head + QStringLiteral("<@INCLUDE *%1*@>").arg(path).toUtf8();
        }
        const QByteArray tail = "\r\n--" + kBoundary + "--\r\n";
        body += tail;
        logged += tail;
        SDKLog(__func__, QStringLiteral("QCRestFuncType = %1, Json data from App = %2")
                             .arg(::getFuncName(funcType), QString::fromUtf8(logged)));
        request.body = body;
        request.setHeader("Content-Type", "multipart/form-data; boundary=" + kBoundary);
        request.setHeader("Content-Length", QByteArray::number(body.size()));
        return true;
    }
};

unsigned sendSync(int64_t queueID, int64_t postType, QCHttpMethodType method, QCRestFuncType type,
                  const QVariantMap& params) {
    return startRequest(std::make_shared<QCDataSyncJson>(params), queueID, postType, method, type);
}

QVariantMap dataSyncThumbnailRequest(const QString& syncDataID) {
    return {{"syncdata_id", syncDataID}};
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

unsigned getSyncMetaInfo(const QString& syncDataID) {
    return getSyncMetaInfoWithID(0, syncDataID, 0);
}
unsigned deleteSyncData(const QString& syncDataID) {
    return deleteSyncDataWithID(0, syncDataID, 0);
}
unsigned deleteSyncThumbnail(const QString& syncDataID) {
    return deleteSyncThumbnailWithID(0, syncDataID, 0);
}
unsigned getStorageServices() {
    return getStorageServicesWithID(0, 0);
}
unsigned getStorageAuth(const QString& serviceName) {
    return getStorageAuthWithID(0, serviceName, 0);
}
unsigned putStorageAuth(const QString& serviceName) {
    return putStorageAuthWithID(0, serviceName, 0);
}
unsigned deleteStorageAuth(const QString& serviceName, const QString& confirm) {
    return deleteStorageAuthWithID(0, serviceName, confirm, 0);
}

unsigned putSyncMetaInfoWithID(int64_t queueID, const QString& syncDataID, const QString& title,
                               const QString& scanDate, const QString& documentDate, const QString& contentID,
                               const QString& contentName, const QString& thumbnailID,
                               int64_t classificationType, const QVariantList& fileIDList,
                               const QString& summary, const QVariantList& metaInfoList, int64_t postType) {
    if (!signedIn()) return 2;
    if (syncDataID.isEmpty()) return 1;
    QVariantMap params{{"syncdata_id", syncDataID}, {"classification_type", qlonglong(classificationType)}};
    const std::pair<const char*, const QString*> texts[] = {
        {"title", &title},          {"scan_date", &scanDate},       {"document_date", &documentDate},
        {"content_id", &contentID}, {"content_name", &contentName}, {"thumbnail_id", &thumbnailID},
        {"summary", &summary}};
    for (const auto& [key, value] : texts)
        if (!value->isNull()) params.insert(QLatin1String(key), *value);
    if (!fileIDList.isEmpty()) params.insert("file_id_list", fileIDList);
    if (!metaInfoList.isEmpty()) params.insert("meta_info_list", metaInfoList);
    return sendSync(queueID, postType, QCHttpMethodType_PUT, 120, params);
}
unsigned putSyncMetaInfo(const QString& syncDataID, const QString& title, const QString& scanDate,
                         const QString& documentDate, const QString& contentID, const QString& contentName,
                         const QString& thumbnailID, int64_t classificationType,
                         const QVariantList& fileIDList, const QString& summary,
                         const QVariantList& metaInfoList) {
    return putSyncMetaInfoWithID(0, syncDataID, title, scanDate, documentDate, contentID, contentName,
                                 thumbnailID, classificationType, fileIDList, summary, metaInfoList, 0);
}

unsigned postSyncDataWithID(int64_t queueID, const QString& mobileUUID, const QString& contentID,
                            const QString& contentName, const QString& title, const QString& scanDate,
                            const QString& documentDate, const QVariantList& fileIDList,
                            const QString& thumbnailID, int64_t classificationType, const QString& summary,
                            const QVariantList& metaInfoList, const QString& imagePath, int64_t postType) {
    if (!signedIn()) return 2;
    if (mobileUUID.isEmpty() || contentID.isEmpty() || contentName.isEmpty() || title.isEmpty()) return 1;
    if (metaInfoList.isEmpty() || fileIDList.isEmpty()) return 1;
    if (!imagePath.isEmpty() && !QFileInfo(imagePath).isFile()) return 1;
    const auto orEmpty = [](const QString& v) { return v.isEmpty() ? QString("") : v; };
    QVariantMap params{{"mobile_uuid", mobileUUID},
                       {"content_id", contentID},
                       {"content_name", contentName},
                       {"title", title},
                       {"file_id_list", fileIDList},
                       {"classification_type", qlonglong(classificationType)},
                       {"meta_info_list", metaInfoList},
                       {"scan_date", orEmpty(scanDate)},
                       {"document_date", orEmpty(documentDate)},
                       {"thumbnail_id", orEmpty(thumbnailID)},
                       {"summary", orEmpty(summary)}};
    if (!imagePath.isEmpty()) params.insert("imagePath", imagePath);
    return sendSync(queueID, postType, QCHttpMethodType_POST, 119, params);
}
unsigned postSyncData(const QString& mobileUUID, const QString& contentID, const QString& contentName,
                      const QString& title, const QString& scanDate, const QString& documentDate,
                      const QVariantList& fileIDList, const QString& thumbnailID, int64_t classificationType,
                      const QString& summary, const QVariantList& metaInfoList, const QString& imagePath) {
    return postSyncDataWithID(0, mobileUUID, contentID, contentName, title, scanDate, documentDate,
                              fileIDList, thumbnailID, classificationType, summary, metaInfoList, imagePath,
                              0);
}

unsigned putSyncThumbnailWithID(int64_t queueID, const QString& syncDataID, const QString& imagePath,
                                int64_t postType) {
    if (!signedIn()) return 2;
    if (syncDataID.isEmpty() || !isPlainFieldValue(syncDataID) || imagePath.isEmpty() ||
        !QFileInfo(imagePath).isFile())
        return 1;
    return sendSync(queueID, postType, QCHttpMethodType_PUT, 121,
                    {{"syncdata_id", syncDataID}, {"imagePath", imagePath}});
}
unsigned putSyncThumbnail(const QString& syncDataID, const QString& imagePath) {
    return putSyncThumbnailWithID(0, syncDataID, imagePath, 0);
}

QByteArray getSyncThumbnailWithID(int64_t queueID, const QString& syncDataID, QVariantMap* error,
                                  int64_t postType) {
    if (!signedIn()) {
        if (error)
            *error = {{cloud_error_code, 2},
                      {cloud_error_message, QStringLiteral("access token is invalid")}};
        return {};
    }
    if (syncDataID.isEmpty() || !isPlainFieldValue(syncDataID)) return {};
    auto request = std::make_shared<QCDataSyncJson>(dataSyncThumbnailRequest(syncDataID));
    request->httpMethodType = QCHttpMethodType_GET;
    request->funcType = 115;
    request->serialID = queueID;
    request->postType = postType;
    return request->connectToQcloudSynchorize(error);
}
QByteArray getSyncThumbnail(const QString& syncDataID, QVariantMap* error) {
    return getSyncThumbnailWithID(0, syncDataID, error, 0);
}

#endif
