#include "QVDBManager/CoreDataError.h"

namespace qv::db {

namespace {
ErrorKind build(ErrorKind::Case c) {
    return ErrorKind::make(c);
}
} // namespace

ErrorKind ErrorKind::make(Case c) {
    ErrorKind k;
    k.kind_ = c;
    return k;
}
ErrorKind ErrorKind::makeParam(const QVariant& v) {
    auto k = build(param);
    k.value_ = v;
    return k;
}
ErrorKind ErrorKind::makeInternalError(std::exception_ptr e) {
    auto k = build(internalError);
    k.error_ = e;
    return k;
}
ErrorKind ErrorKind::makeUserError(std::exception_ptr e) {
    auto k = build(userError);
    k.error_ = e;
    return k;
}
ErrorKind ErrorKind::makeRequired(const QVItemAttributeKey& key) {
    auto k = build(required);
    k.key_ = key;
    return k;
}
ErrorKind ErrorKind::makeInvalidValue(const QVItemAttributeKey& key, const QVariant& v) {
    auto k = build(invalidValue);
    k.key_ = key;
    k.value_ = v;
    return k;
}
ErrorKind ErrorKind::makeManagedObjectNotExist(const QVariant& v) {
    auto k = build(managedObjectNotExist);
    k.value_ = v;
    return k;
}
ErrorKind ErrorKind::makeFolderNotExists(const QString& url) {
    auto k = build(folderNotExists);
    k.text_ = url;
    return k;
}
ErrorKind ErrorKind::makeNotInTrash(const QString& t) {
    auto k = build(notInTrash);
    k.text_ = t;
    return k;
}
ErrorKind ErrorKind::makeInTrash(const QString& t) {
    auto k = build(inTrash);
    k.text_ = t;
    return k;
}
ErrorKind ErrorKind::makeNotAllowToMoveTopLevelFolder(const QString& t) {
    auto k = build(notAllowToMoveTopLevelFolder);
    k.text_ = t;
    return k;
}
ErrorKind ErrorKind::makeGenerateID(const QVItemAttributeKey& key) {
    auto k = build(generateID);
    k.key_ = key;
    return k;
}
ErrorKind ErrorKind::makeDbNotExists(const QString& url) {
    auto k = build(dbNotExists);
    k.text_ = url;
    return k;
}
ErrorKind ErrorKind::makeDbNotWritable(const QString& url) {
    auto k = build(dbNotWritable);
    k.text_ = url;
    return k;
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
