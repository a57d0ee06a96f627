// Image-processing settings, image metadata and scan batches.

#include "QCResources.h"

#include "qv/cloud/QCConvert.h"

namespace qc {

namespace {

class QCImageProcessingSettingJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override {
        switch (funcType) {
        case 6: {
            const QString profile = dictParams.value(QStringLiteral("prof_id")).toString();
            _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v14/")),
                               QStringLiteral("imageprocessingsetting"));
            if (!profile.isEmpty()) _strURL += QStringLiteral("?prof_id=") + profile;
            break;
        }
        case 7:
            _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v15/")),
                               QStringLiteral("imageprocessingsetting"));
            break;
        case 94:
            _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v12/")),
                               QStringLiteral("ActionPickerClassicProcessingSetting"));
            break;
        case 127:
            _strURL =
                joinPath(joinPath(_strURL, QStringLiteral("api/v12/")),
                         QStringLiteral("ActionPickerClassicProcessingSettingwithbasicauth?countrycode=") +
                             dictParams.value(QStringLiteral("countrycode")).toString());
            break;
        case 132:
            _strURL = joinPath(state().f_region_locale_qcloud_url, QStringLiteral("/api/imageprocessing"));
            break;
        case 133:
            _strURL = joinPath(state().f_region_locale_qcloud_url,
                               QStringLiteral("/api/imageprocessing/") +
                                   dictParams.value(QStringLiteral("document_id")).toString());
            break;
        default:
            _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v14/")),
                               QStringLiteral("imageprocessingsetting"));
            break;
        }
    }
    void setPostContent(QCURLRequest& request) override {
        if (funcType == 127) {
            request.setHeader("Authorization", basicAuthorization().toUtf8());
            return;
        }
        request.setHeader("Authorization", bearerAuthorization().toUtf8());
        if (funcType == 94 && dictParams.value(QStringLiteral("QC_ZerevErer")).toBool())
            request.setHeader("Request-From", "ActionPickerClassic");
        if (funcType == 7 || funcType == 132 || funcType == 133) {
            QVariant body;
            if (funcType == 7) {
                const QVariantMap setting =
                    dictParams.value(QStringLiteral("IMAGEPROCESSINGSETTING")).toMap();
                SDKLog(__func__, QStringLiteral("QCRestFuncType = %1, Json data from App = %2")
                                     .arg(::getFuncName(funcType), describeForLog(setting)));
                body = getStringEntriesDictionaryForFuncType(setting, 7);
            } else if (funcType == 132) {
                body = dictParams.value(QStringLiteral("imageProcessing"));
            } else {
                body = QVariantMap{
                    {"total_pages", dictParams.value(QStringLiteral("total_number_of_pages")).toULongLong()}};
            }
            if (!isValidJsonObject(body)) {
                QCLog(__func__, QStringLiteral("object \"settings\" is not an valid json object."));
                return;
            }
            request.setJsonBody(body, false);
        }
        if (funcType == 132 || funcType == 133) imageProcessingHeaders(dictParams, request);
    }
};

class QCMetaInfoJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override {
        if (funcType == 136) {
            _strURL = joinPath(state().f_region_locale_qcloud_url,
                               QStringLiteral("/api/metainfo/") +
                                   dictParams.value(QStringLiteral("image_id")).toString());
            return;
        }
        if (dictParams.contains(QStringLiteral("image_id")))
            _strURL =
                joinPath(joinPath(joinPath(_strURL, QStringLiteral("api/v5/")), QStringLiteral("metainfo")),
                         dictParams.value(QStringLiteral("image_id")).toString());
    }
    void setPostContent(QCURLRequest& request) override {
        if (funcType == 136) {
            imageProcessingHeaders(dictParams, request);
            return;
        }
        if (funcType == 80) {
            const QVariant meta = dictParams.value(QStringLiteral("metainfo"));
            SDKLog(__func__, QStringLiteral("QCRestFuncType = %1, Json data from App = %2")
                                 .arg(::getFuncName(funcType), describeForLog(meta)));
            if (meta.typeId() != QMetaType::QVariantMap) {
                QCLog(__func__, QStringLiteral("object \"dictMetaInfo\" is not an valid json object."));
                return;
            }
            request.setJsonBody(meta, false);
        }
        request.setHeader("Authorization", bearerAuthorization().toUtf8());
    }
};

class QCBatchJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override {
        const QString batch = joinPath(joinPath(_strURL, QStringLiteral("api/v5/")), QStringLiteral("batch"));
        auto value = [this](const char* key) { return dictParams.value(QLatin1String(key)).toString(); };
        switch (funcType) {
        case 0: {
            const qulonglong count = dictParams.value(QStringLiteral("BATCH_COUNT")).toULongLong();
            const auto direction = GetBatchListDirectionStringValue(
                QCRestDirectionType(dictParams.value(QStringLiteral("BATCHLISTDIRECTION")).toULongLong()));
            QString query;
            if (count >= 1) query = QStringLiteral("count=%1").arg(count);
            const auto add = [&](const char* field, const QString& v) {
                if (v.isEmpty()) return;
                if (!query.isEmpty()) query += QLatin1Char('&');
                query += QLatin1String(field) + QLatin1Char('=') + v;
            };
            add("start_id", value("BATCH_ID"));
            add("direction", direction.value_or(QString()));
            add("start_date", value("BATCHSTARTDATE"));
            _strURL = query.isEmpty() ? batch : joinPath(batch, QStringLiteral("withdocuments?") + query);
            break;
        }
        case 1:
        case 46:
            _strURL = joinPath(batch, value("batch_id"));
            break;
        default:
            _strURL = batch;
            break;
        }
    }
    void setPostContent(QCURLRequest& request) override {
        if (funcType == 46) {
            QVariantMap body;
            for (const char* key : {"execute_type", "total_number_of_pages", "prof_id"})
                if (dictParams.contains(QLatin1String(key)))
                    body.insert(QLatin1String(key), dictParams.value(QLatin1String(key)));
            SDKLog(__func__, QStringLiteral("QCRestFuncType = %1, Json data from App = %2")
                                 .arg(::getFuncName(funcType), describeForLog(body)));
            request.setJsonBody(body, false);
        }
        request.setHeader("Authorization", bearerAuthorization().toUtf8());
    }
};

} // namespace

} // namespace qc

using namespace qc;

unsigned HandleImageProcessingSettingFunc(QCHttpMethodType method, QCRestFuncType type,
                                          const QVariantMap& params) {
    return perform<QCImageProcessingSettingJson>(method, type, params);
}

unsigned getImageProcessingSettingWithID(int64_t queueID, const QString& profileID, int64_t postType) {
    if (!signedIn()) return 2;
    if (!plainPathValue(profileID)) return 1;
    QVariantMap params;
    if (!profileID.isEmpty()) params.insert("prof_id", profileID);
    return HandleImageProcessingSettingFunc(QCHttpMethodType_GET, 6, withQueue(params, queueID, postType));
}
unsigned getImageProcessingSetting(const QString& profileID) {
    return getImageProcessingSettingWithID(0, profileID, 0);
}

unsigned updateImageProcessingSettingWithID(int64_t queueID, const std::optional<QVariantMap>& setting,
                                            int64_t postType) {
    if (!signedIn()) return 2;
    if (!setting) return 1;
    QVariantMap copy = *setting;
    if (!copy.contains("use_default")) copy.insert("use_default", false);
    return HandleImageProcessingSettingFunc(QCHttpMethodType_POST, 7,
                                            withQueue({{"IMAGEPROCESSINGSETTING", copy}}, queueID, postType));
}

unsigned getZerevErerProcessingSettingWithID(int64_t queueID, bool fromQuickMenu, int64_t postType) {
    if (!signedIn()) return 2;
    return HandleImageProcessingSettingFunc(QCHttpMethodType_GET, 94,
                                            withQueue({{"QC_ZerevErer", fromQuickMenu}}, queueID, postType));
}

unsigned getZerevErerProcessingSettingBasicAuthReplyWithID(int64_t queueID, int64_t postType,
                                                           const QString& countryCode) {
    if (!isPlainFieldValue(countryCode)) return 1;
    return HandleImageProcessingSettingFunc(QCHttpMethodType_GET, 127,
                                            withQueue({{"countrycode", countryCode}}, queueID, postType));
}

unsigned getMetaInfoWithID(int64_t queueID, const QString& imageID, int64_t postType) {
    if (!signedIn()) return 2;
    if (imageID.isEmpty() || !plainPathValue(imageID)) return 5;
    return perform<QCMetaInfoJson>(QCHttpMethodType_GET, 79,
                                   withQueue({{"image_id", imageID}}, queueID, postType));
}

unsigned putMetaInfoWithID(int64_t queueID, const QString& imageID,
                           const std::optional<QVariantMap>& metaInfo, int64_t postType) {
    if (!signedIn()) return 2;
    if (!metaInfo || imageID.isEmpty() || !plainPathValue(imageID)) return 5;
    return perform<QCMetaInfoJson>(
        QCHttpMethodType_PUT, 80,
        withQueue({{"image_id", imageID}, {"metainfo", *metaInfo}}, queueID, postType));
}

unsigned postImageProcessingWithID(int64_t queueID, const std::optional<QVariantMap>& settings,
                                   const QString& mobileID, int64_t mode, const QString& token,
                                   int64_t postType) {
    if (!settings || mobileID.isEmpty() || !isPlainFieldValue(mobileID)) return 1;
    return HandleImageProcessingSettingFunc(
        QCHttpMethodType_POST, 132,
        withQueue(processingParams({{"imageProcessing", *settings}}, mobileID, mode, token), queueID,
                  postType));
}
unsigned postImageProcessing(const std::optional<QVariantMap>& settings, const QString& mobileID,
                             int64_t mode, const QString& token) {
    return postImageProcessingWithID(0, settings, mobileID, mode, token, 0);
}

unsigned putImageProcessingWithID(int64_t queueID, const QString& documentID, uint64_t pages,
                                  const QString& mobileID, int64_t mode, const QString& token,
                                  int64_t postType) {
    if (documentID.isEmpty() || mobileID.isEmpty() || !plainPathValue(documentID) ||
        !isPlainFieldValue(mobileID))
        return 1;
    return HandleImageProcessingSettingFunc(
        QCHttpMethodType_PUT, 133,
        withQueue(
            processingParams({{"document_id", documentID}, {"total_number_of_pages", qulonglong(pages)}},
                             mobileID, mode, token),
            queueID, postType));
}
unsigned putImageProcessing(const QString& documentID, uint64_t pages, const QString& mobileID, int64_t mode,
                            const QString& token) {
    return putImageProcessingWithID(0, documentID, pages, mobileID, mode, token, 0);
}

namespace {

// One exchange of the processing-document calls in the calling thread: the code of its outcome (and
// the message after a failure), and the answer.
QVariantMap processSynchronously(QCHttpMethodType method, QCRestFuncType type, const QVariantMap& params,
                                 QCSyncAnswer* answer, const char* name) {
    auto request = std::make_shared<QCImageProcessingSettingJson>(params);
    request->httpMethodType = method;
    request->funcType = type;
    *answer = request->connectToQcloudSynchorizeForJson();
    SDKLog(name,
           QStringLiteral("%1 responseData %2").arg(QLatin1String(name), QString::fromUtf8(answer->body)));
    QVariantMap result{{cloud_error_code, qulonglong(answer->errorCode())}};
    if (answer->errorCode() != 0)
        result.insert(cloud_error_message, answer->error.value(cloud_error_message));
    return result;
}

} // namespace

QVariantMap putImageProcessingSynchronized(const QString& documentID, uint64_t pages, const QString& mobileID,
                                           int64_t mode, const QString& token) {
    if (documentID.isEmpty() || mobileID.isEmpty() || !plainPathValue(documentID) ||
        !isPlainFieldValue(mobileID))
        return {{cloud_error_code, 1}};
    QCSyncAnswer answer;
    return processSynchronously(
        QCHttpMethodType_PUT, 133,
        processingParams({{"document_id", documentID}, {"total_number_of_pages", qulonglong(pages)}},
                         mobileID, mode, token),
        &answer, "putImageProcessingSynchronized");
}

std::optional<QVariantMap> postImageProcessingSynchronized(const std::optional<QVariantMap>& settings,
                                                           const QString& mobileID, int64_t mode,
                                                           const QString& token) {
    if (!settings || mobileID.isEmpty() || !isPlainFieldValue(mobileID))
        return QVariantMap{{cloud_error_code, 1}};
    QCSyncAnswer answer;
    const QVariantMap result = processSynchronously(
        QCHttpMethodType_POST, 132, processingParams({{"imageProcessing", *settings}}, mobileID, mode, token),
        &answer, "postImageProcessingSynchronized");
    if (answer.errorCode() != 0) return result;
    if (!answer.json || answer.json->typeId() != QMetaType::QVariantMap) return std::nullopt;
    QVariantMap out = answer.json->toMap();
    out.insert(cloud_error_code, 0);
    return out;
}

unsigned getMetaInfoForImageProcWithID(int64_t queueID, const QString& imageID, const QString& mobileID,
                                       int64_t mode, const QString& token, int64_t postType) {
    if (imageID.isEmpty() || mobileID.isEmpty() || !plainPathValue(imageID) || !isPlainFieldValue(mobileID))
        return 1;
    return perform<QCMetaInfoJson>(
        QCHttpMethodType_GET, 136,
        withQueue(processingParams({{"image_id", imageID}}, mobileID, mode, token), queueID, postType));
}
unsigned getMetaInfoForImageProc(const QString& imageID, const QString& mobileID, int64_t mode,
                                 const QString& token) {
    return getMetaInfoForImageProcWithID(0, imageID, mobileID, mode, token, 0);
}

unsigned HandleBatchFunc(QCHttpMethodType method, QCRestFuncType type, const QVariantMap& params) {
    return perform<QCBatchJson>(method, type, params);
}

unsigned getBatchListWithID(int64_t queueID, int64_t pageSize, const QString& startBatchID,
                            uint64_t direction, const QString& startDate, int64_t postType) {
    if (!signedIn()) return 2;
    if (!isPlainFieldValue(startBatchID) || !isPlainFieldValue(startDate)) return 1;
    QVariantMap params;
    if (pageSize > 0) params.insert("BATCH_COUNT", qulonglong(pageSize));
    if (!startBatchID.isEmpty()) params.insert("BATCH_ID", startBatchID);
    if (direction == 1 || direction == 2) params.insert("BATCHLISTDIRECTION", qulonglong(direction));
    if (!startDate.isEmpty()) params.insert("BATCHSTARTDATE", startDate);
    return HandleBatchFunc(QCHttpMethodType_GET, 0, withQueue(params, queueID, postType));
}
unsigned getBatchList(int64_t pageSize, const QString& startBatchID, uint64_t direction,
                      const QString& startDate) {
    return getBatchListWithID(0, pageSize, startBatchID, direction, startDate, 0);
}

unsigned postBatchWithID(int64_t queueID, const QString& profileID, int64_t postType) {
    if (!signedIn()) return 2;
    if (profileID.isNull()) return 1;
    return HandleBatchFunc(QCHttpMethodType_POST, 45, withQueue({{"prof_id", profileID}}, queueID, postType));
}

unsigned putBatchWithID(int64_t queueID, const QString& batchID, uint64_t pages, int64_t postType) {
    if (!signedIn()) return 2;
    if (batchID.isEmpty() || !plainPathValue(batchID)) return 1;
    return HandleBatchFunc(
        QCHttpMethodType_PUT, 46,
        withQueue(
            {{"batch_id", batchID}, {"total_number_of_pages", qulonglong(pages)}, {"execute_type", "start"}},
            queueID, postType));
}

unsigned deleteBatchWithID(int64_t queueID, const QString& batchID, int64_t postType) {
    if (!signedIn()) return 2;
    if (batchID.isEmpty() || !plainPathValue(batchID)) return 1;
    return HandleBatchFunc(QCHttpMethodType_DELETE, 1, withQueue({{"batch_id", batchID}}, queueID, postType));
}
