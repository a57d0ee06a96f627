// The documents of the account and the documents of the cloud image-processing service.

#include "QCResources.h"

#include "qv/cloud/QCConvert.h"

namespace qc {

namespace {

bool imageProcessing(QCRestFuncType type) {
    return (type >= 128 && type <= 136) || type == 138;
}

class QCDocumentJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override {
        auto value = [this](const char* key) { return dictParams.value(QLatin1String(key)).toString(); };
        const QString id = value("document_id");
        const QString locale = state().f_region_locale_qcloud_url;
        switch (funcType) {
        case 2:
        case 44: {
            QString path = QStringLiteral("document");
            const qulonglong count = dictParams.value(QStringLiteral("document_count")).toULongLong();
            const qulonglong type = dictParams.value(QStringLiteral("document_type")).toULongLong();
            const auto direction = GetBatchListDirectionStringValue(
                QCRestDirectionType(dictParams.value(QStringLiteral("document_direction")).toULongLong()));
            const auto status = GetDocumentStatusString(
                QCDocStatus(dictParams.value(QStringLiteral("document_status")).toULongLong()));
            QString query;
            if (count >= 1) query = QStringLiteral("count=%1").arg(count);
            const auto add = [&](const QString& field, const QString& v) {
                if (v.isEmpty()) return;
                if (!query.isEmpty()) query += QLatin1Char('&');
                query += field + QLatin1Char('=') + v;
            };
            add(QStringLiteral("document_id"), id);
            add(QStringLiteral("pdf_unit_id"), value("pdf_unit_id"));
            if (type != 0)
                add(QStringLiteral("document_type"),
                    GetDocumentTypeStringValue(QCDocType(type)).value_or(QString()));
            add(QStringLiteral("start_id"), value("document_start_id"));
            add(QStringLiteral("direction"), direction.value_or(QString()));
            add(QStringLiteral("status"), status.value_or(QString()));
            if (!query.isEmpty()) path += QLatin1Char('?') + query;
            _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v5/")), path);
            break;
        }
        case 3:
        case 4:
            _strURL =
                joinPath(joinPath(_strURL, QStringLiteral("api/v5/")), QStringLiteral("document/") + id);
            break;
        case 5: {
            QString path = QStringLiteral("document/") + id;
            if (dictParams.contains(QStringLiteral("document_isPdfUnitId")))
                path += QStringLiteral("?isPdfUnitId=") +
                        QCBooleanString(dictParams.value(QStringLiteral("document_isPdfUnitId")));
            _strURL = joinPath(joinPath(_strURL, QStringLiteral("api/v5/")), path);
            break;
        }
        case 128:
            _strURL = locale + QStringLiteral("/api/document");
            break;
        case 129:
            _strURL = locale + QStringLiteral("/api/document/") + id;
            break;
        case 130:
            _strURL =
                locale + QStringLiteral("/api/document/%1?need_progress=%2").arg(id, value("need_progress"));
            break;
        case 138:
            _strURL = locale + QStringLiteral("/api/ocrtext/") + id;
            break;
        default:
            break;
        }
    }
    void setPostContent(QCURLRequest& request) override {
        if (imageProcessing(funcType)) {
            imageProcessingHeaders(dictParams, request);
            return;
        }
        if (funcType == 4) {
            QVariantMap body;
            for (const char* key : {"filename", "title", "extracted_date"})
                if (dictParams.contains(QLatin1String(key)))
                    body.insert(QLatin1String(key), dictParams.value(QLatin1String(key)));
            if (const auto type = GetDocumentTypeStringValue(
                    QCDocType(dictParams.value(QStringLiteral("document_type")).toULongLong())))
                body.insert(QStringLiteral("document_type"), *type);
            if (dictParams.contains(QStringLiteral("document_isPdfUnitId")))
                body.insert(QStringLiteral("isPdfUnitId"),
                            QCBooleanString(dictParams.value(QStringLiteral("document_isPdfUnitId"))));
            SDKLog(__func__, QStringLiteral("QCRestFuncType = %1, Json data from App = %2")
                                 .arg(::getFuncName(funcType), describeForLog(body)));
            request.setJsonBody(body, false);
        }
        request.setHeader("Authorization", bearerAuthorization().toUtf8());
        if ((funcType == 2 || funcType == 44 || funcType == 3) &&
            GetLangCode().compare(QLatin1String("ar"), Qt::CaseInsensitive) == 0)
            request.setHeader("Accept-Language", "en");
    }
};

} // namespace

} // namespace qc

using namespace qc;

unsigned HandleDocumentFunc(QCHttpMethodType method, QCRestFuncType type, const QVariantMap& params) {
    auto request = std::make_shared<QCDocumentJson>(params);
    request->httpMethodType = method;
    request->funcType = type;
    request->serialID = params.value(QC_Serial_ID).toLongLong();
    request->postType = params.value(QC_POST_TYPE).toLongLong();
    return request->connectToQCloud();
}

namespace {

QVariantMap listParams(const QString& startID, uint64_t type, uint64_t status, uint64_t direction) {
    QVariantMap params{{"document_direction", qulonglong(direction)}};
    if (type <= 16) params.insert("document_type", qulonglong(type));
    if (status <= 10) params.insert("document_status", qulonglong(status));
    if (!startID.isEmpty()) params.insert("document_start_id", startID);
    return params;
}

bool plainAll(std::initializer_list<QString> values) {
    for (const QString& v : values)
        if (!plainPathValue(v)) return false;
    return true;
}

} // namespace

unsigned getDocumentListWithID(int64_t queueID, const QString& documentID, int64_t count,
                               uint64_t documentType, uint64_t status, const QString& startID,
                               uint64_t direction, int64_t postType) {
    if (!signedIn()) return 2;
    if (!plainAll({documentID, startID})) return 1;
    QVariantMap params = listParams(startID, documentType, status, direction);
    if (!documentID.isEmpty()) params.insert("document_id", documentID);
    if (count > 0) params.insert("document_count", qulonglong(count));
    return HandleDocumentFunc(QCHttpMethodType_GET, 2, withQueue(params, queueID, postType));
}
unsigned getDocumentList(const QString& documentID, int64_t count, uint64_t documentType, uint64_t status,
                         const QString& startID, uint64_t direction) {
    return getDocumentListWithID(0, documentID, count, documentType, status, startID, direction, 0);
}

unsigned getDocumentListByUnitIDWithID(int64_t queueID, const QString& unitID, uint64_t count,
                                       uint64_t documentType, uint64_t status, const QString& startID,
                                       uint64_t direction, int64_t postType) {
    if (!signedIn()) return 2;
    if (!plainAll({unitID, startID})) return 1;
    QVariantMap params = listParams(startID, documentType, status, direction);
    if (!unitID.isEmpty()) params.insert("pdf_unit_id", unitID);
    if (count != 0) params.insert("document_count", qulonglong(count));
    return HandleDocumentFunc(QCHttpMethodType_GET, 44, withQueue(params, queueID, postType));
}

unsigned getDocumentWithID(int64_t queueID, const QString& documentID, int64_t postType) {
    if (!signedIn()) return 2;
    if (documentID.isEmpty() || !plainPathValue(documentID)) return 1;
    return HandleDocumentFunc(QCHttpMethodType_GET, 3,
                              withQueue({{"document_id", documentID}}, queueID, postType));
}
unsigned getDocument(const QString& documentID) {
    return getDocumentWithID(0, documentID, 0);
}

unsigned updateDocumentWithID(int64_t queueID, const QString& documentID, uint64_t documentType,
                              const QString& title, const QString& extractedDate, const QString& fileName,
                              bool isPdfUnitID, int64_t postType) {
    if (!signedIn()) return 2;
    if (documentID.isEmpty() || !plainPathValue(documentID) || documentType > 16) return 1;
    QVariantMap params{{"document_id", documentID}, {"document_type", qulonglong(documentType)}};
    if (!title.isEmpty()) params.insert("title", title);
    if (!extractedDate.isEmpty()) params.insert("extracted_date", extractedDate);
    if (!fileName.isEmpty()) params.insert("filename", fileName);
    if (isPdfUnitID) params.insert("document_isPdfUnitId", true);
    return HandleDocumentFunc(QCHttpMethodType_PUT, 4, withQueue(params, queueID, postType));
}

unsigned deleteDocumentWithID(int64_t queueID, const QString& documentID, bool isPdfUnitID,
                              int64_t postType) {
    if (!signedIn()) return 2;
    if (documentID.isEmpty() || !plainPathValue(documentID)) return 1;
    QVariantMap params{{"document_id", documentID}};
    if (isPdfUnitID) params.insert("document_isPdfUnitId", true);
    return HandleDocumentFunc(QCHttpMethodType_DELETE, 5, withQueue(params, queueID, postType));
}

unsigned getListofDocumentWithID(int64_t queueID, const QString& mobileID, int64_t mode, const QString& token,
                                 int64_t postType) {
    if (mobileID.isEmpty() || !isPlainFieldValue(mobileID)) return 1;
    return HandleDocumentFunc(QCHttpMethodType_GET, 128,
                              withQueue(processingParams({}, mobileID, mode, token), queueID, postType));
}

unsigned getDocumentForImageProcWithID(int64_t queueID, const QString& documentID, const QString& mobileID,
                                       int64_t mode, const QString& token, bool needProgress,
                                       int64_t postType) {
    if (documentID.isEmpty() || mobileID.isEmpty() || !plainPathValue(documentID) ||
        !isPlainFieldValue(mobileID))
        return 1;
    return HandleDocumentFunc(QCHttpMethodType_GET, 130,
                              withQueue(processingParams({{"document_id", documentID},
                                                          {"need_progress", needProgress ? "true" : "false"}},
                                                         mobileID, mode, token),
                                        queueID, postType));
}

unsigned deleteDocumentForImageWithID(int64_t queueID, const QString& documentID, const QString& mobileID,
                                      int64_t mode, const QString& token, int64_t postType) {
    if (documentID.isEmpty() || mobileID.isEmpty() || !plainPathValue(documentID) ||
        !isPlainFieldValue(mobileID))
        return 1;
    return HandleDocumentFunc(
        QCHttpMethodType_DELETE, 129,
        withQueue(processingParams({{"document_id", documentID}}, mobileID, mode, token), queueID, postType));
}

unsigned getOCRTextWithID(int64_t queueID, const QString& documentID, const QString& mobileID, int64_t mode,
                          const QString& token, int64_t postType) {
    if (documentID.isEmpty() || mobileID.isEmpty() || !plainPathValue(documentID) ||
        !isPlainFieldValue(mobileID))
        return 1;
    return HandleDocumentFunc(
        QCHttpMethodType_GET, 138,
        withQueue(processingParams({{"document_id", documentID}}, mobileID, mode, token), queueID, postType));
}
