#pragma once
// The one error type of the document store.

#include "QVDBManager/AttributeKey.h"
#include "QVDBManager/Export.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace qv::db {

// What failed, with its payload. The cases keep their declaration order.
class QVDB_EXPORT ErrorKind {
public:
    enum Case {
        param,
        internalNSError,
        internalError,
        userError,
        required,
        invalidValue,
        managedObjectNotExist,
        folderNotExists,
        notInTrash,
        inTrash,
        notAllowToMoveTopLevelFolder,
        generateID,
        dbNotExists,
        dbNotWritable,
        unknown,
        loadModel,
        moveIntoSelf,
    };

    static ErrorKind makeParam(const QVariant& value = {});
    static ErrorKind makeInternalError(std::exception_ptr error);
    static ErrorKind makeUserError(std::exception_ptr error);
    static ErrorKind makeRequired(const QVItemAttributeKey& key);
    static ErrorKind makeInvalidValue(const QVItemAttributeKey& key, const QVariant& value);
    static ErrorKind makeManagedObjectNotExist(const QVariant& value);
    static ErrorKind makeFolderNotExists(const QString& url);
    static ErrorKind makeNotInTrash(const QString& text);
    static ErrorKind makeInTrash(const QString& indexPath);
    static ErrorKind makeNotAllowToMoveTopLevelFolder(const QString& indexPath);
    static ErrorKind makeGenerateID(const QVItemAttributeKey& key);
    static ErrorKind makeDbNotExists(const QString& url);
    static ErrorKind makeDbNotWritable(const QString& url);
    static ErrorKind make(Case c); // unknown, loadModel, moveIntoSelf

    Case kind() const { return kind_; }
    // param, invalidValue, managedObjectNotExist: the value; otherwise null.
    const QVariant& value() const { return value_; }
    // required, invalidValue, generateID: the key.
    const std::optional<QVItemAttributeKey>& key() const { return key_; }
    // folderNotExists, dbNotExists, dbNotWritable: a file URL text; notInTrash, inTrash,
    // notAllowToMoveTopLevelFolder: the text.
    const QString& text() const { return text_; }
    // internalError, internalNSError, userError: the wrapped error.
    std::exception_ptr error() const { return error_; }
    // A readable description of the wrapped error (its what()), or empty.
    QString errorDescription() const;

    QString caseName() const;

private:
    friend class QVCoreDataError;
    Case kind_ = unknown;
    QVariant value_;
    std::optional<QVItemAttributeKey> key_;
    QString text_;
    std::exception_ptr error_;
};

class QVDB_EXPORT QVCoreDataError : public std::exception {
public:
    QVCoreDataError(ErrorKind kind, QString file, QString function, qint64 line);

    const ErrorKind& kind() const { return kind_; }
    const QString& file() const { return file_; }
    const QString& function() const { return function_; }
    qint64 line() const { return line_; }

    const char* what() const noexcept override { return what_.c_str(); }

    // The error as a property-list dictionary, for places the error object cannot go (a search
    // result sent over the bus): "domain", "code" (the bridged ones), "kind" (the case name),
    // "description" (what()), "function", "file", "line", and where the case has them "value",
    // "keyEntity" and "key", "text", and the wrapped error as "underlyingError" (a dictionary
    // of this form for a store error, else {"description", and "sqliteCode" for SQLite's}).
    QVariantMap dictionaryForm() const;
    // The error a dictionary of that form describes; nullopt for anything else.
    static std::optional<QVCoreDataError> fromDictionaryForm(const QVariantMap& dictionary);

    // The bridged error object: domain "QVDBManager.QVCoreDataError", code 1, no user info.
    static QString bridgedDomain() { return QStringLiteral("QVDBManager.QVCoreDataError"); }
    static int bridgedCode() { return 1; }

private:
    ErrorKind kind_;
    QString file_;
    QString function_;
    qint64 line_;
    std::string what_;
};

// The wrapping rule at every boundary: a QVCoreDataError passes unchanged; anything else becomes
// internalError carrying it, raised at the given site.
QVDB_EXPORT QVCoreDataError wrapError(std::exception_ptr error, const char* file, const QString& function,
                                      qint64 line);

// An SQLite failure, carried inside internalError.
class QVDB_EXPORT SQLiteError : public std::runtime_error {
public:
    SQLiteError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; } // extended result code
    int primaryCode() const { return code_ & 0xff; }

private:
    int code_;
};

} // namespace qv::db

#define QVDB_ERROR(kind, function)                                                                           \
    ::qv::db::QVCoreDataError((kind), QStringLiteral(__FILE__), (function), __LINE__)
#define QVDB_WRAP(eptr, function) ::qv::db::wrapError((eptr), __FILE__, (function), __LINE__)
