#include "QVDBManager/CoreDataError.h"

namespace qv::db {

namespace {
// A case with one of its payload fields set (the factories below name the field).
template <class T, class V> ErrorKind withField(ErrorKind::Case c, T ErrorKind::*field, const V& value) {
    ErrorKind k = ErrorKind::make(c);
    k.*field = value;
    return k;
}
} // namespace

ErrorKind ErrorKind::make(Case c) {
    ErrorKind k;
    k.kind_ = c;
    return k;
}
ErrorKind ErrorKind::makeParam(const QVariant& v) {
    return withField(param, &ErrorKind::value_, v);
}
ErrorKind ErrorKind::makeInternalError(std::exception_ptr e) {
    return withField(internalError, &ErrorKind::error_, e);
}
ErrorKind ErrorKind::makeUserError(std::exception_ptr e) {
    return withField(userError, &ErrorKind::error_, e);
}
ErrorKind ErrorKind::makeRequired(const QVItemAttributeKey& key) {
    return withField(required, &ErrorKind::key_, key);
}
ErrorKind ErrorKind::makeInvalidValue(const QVItemAttributeKey& key, const QVariant& v) {
    auto k = withField(invalidValue, &ErrorKind::key_, key);
    k.value_ = v;
    return k;
}
ErrorKind ErrorKind::makeManagedObjectNotExist(const QVariant& v) {
    return withField(managedObjectNotExist, &ErrorKind::value_, v);
}
ErrorKind ErrorKind::makeFolderNotExists(const QString& url) {
    return withField(folderNotExists, &ErrorKind::text_, url);
}
ErrorKind ErrorKind::makeNotInTrash(const QString& t) {
    return withField(notInTrash, &ErrorKind::text_, t);
}
ErrorKind ErrorKind::makeInTrash(const QString& t) {
    return withField(inTrash, &ErrorKind::text_, t);
}
ErrorKind ErrorKind::makeNotAllowToMoveTopLevelFolder(const QString& t) {
    return withField(notAllowToMoveTopLevelFolder, &ErrorKind::text_, t);
}
ErrorKind ErrorKind::makeGenerateID(const QVItemAttributeKey& key) {
    return withField(generateID, &ErrorKind::key_, key);
}
ErrorKind ErrorKind::makeDbNotExists(const QString& url) {
    return withField(dbNotExists, &ErrorKind::text_, url);
}
ErrorKind ErrorKind::makeDbNotWritable(const QString& url) {
    return withField(dbNotWritable, &ErrorKind::text_, url);
}

QString ErrorKind::errorDescription() const {
    if (!error_) return {};
    try {
        std::rethrow_exception(error_);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString ErrorKind::caseName() const {
    static const char* names[] = {"param",
                                  "internalNSError",
                                  "internalError",
                                  "userError",
                                  "required",
                                  "invalidValue",
                                  "managedObjectNotExist",
                                  "folderNotExists",
                                  "notInTrash",
                                  "inTrash",
                                  "notAllowToMoveTopLevelFolder",
                                  "generateID",
                                  "dbNotExists",
                                  "dbNotWritable",
                                  "unknown",
                                  "loadModel",
                                  "moveIntoSelf"};
    return names[kind_];
}

QVCoreDataError::QVCoreDataError(ErrorKind kind, QString file, QString function, qint64 line)
    : kind_(std::move(kind)), file_(std::move(file)), function_(std::move(function)), line_(line) {
    QString w = kind_.caseName();
    if (!kind_.text().isEmpty()) w += " " + kind_.text();
    if (kind_.value().isValid()) w += " " + kind_.value().toString();
    if (kind_.key()) w += " " + rawValue(kind_.key()->entityName()) + "." + kind_.key()->key();
    if (kind_.error()) w += ": " + kind_.errorDescription();
    w += " (" + function_ + ")";
    what_ = w.toStdString();
}

QVCoreDataError wrapError(std::exception_ptr error, const char* file, const QString& function, qint64 line) {
    try {
        std::rethrow_exception(error);
    } catch (const QVCoreDataError& e) {
        return e;
    } catch (...) {
        return QVCoreDataError(ErrorKind::makeInternalError(error), QString::fromUtf8(file), function, line);
    }
}

} // namespace qv::db
