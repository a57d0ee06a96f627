/*
 * Builds the errors of the store layer and converts them to and from a plain map. An ErrorKind
 * holds a case plus the payload fields that its factory sets, and QVCoreDataError adds the place
 * of origin and composes the message once, in its constructor. The map form nests the underlying
 * error, so a chain of errors survives the round trip, with foreign exception types reduced to
 * their text. wrapError brings any other exception into this form.
 */
#include "QVDBManager/CoreDataError.h"

#include "qv/plist/QtPlist.h"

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
// Fills two payload fields, the key and the rejected value; withField sets just one, so the second
// is assigned afterwards.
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

// An exception_ptr can be read only by rethrowing it. Anything not derived from std::exception has
// no text to offer and becomes "unknown error"; with no error held, the result is empty.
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

// The table is indexed by the case number and must follow the order of Case. Its texts are also
// what dictionaryForm stores and fromDictionaryForm looks up, so changing one makes maps written
// earlier unreadable for that case.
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

// Appends the parts that are present in a fixed order: text, value, key, underlying error,
// function. A required error for labelName raised in "save" reads "required Label.name (save)".
// The body must read the members, because the parameters have already been moved from.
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

namespace {
const QString kDomainKey = QStringLiteral("domain"), kCodeKey = QStringLiteral("code"),
              kKindKey = QStringLiteral("kind"), kDescriptionKey = QStringLiteral("description"),
              kFunctionKey = QStringLiteral("function"), kFileKey = QStringLiteral("file"),
              kLineKey = QStringLiteral("line"), kValueKey = QStringLiteral("value"),
              kKeyEntityKey = QStringLiteral("keyEntity"), kKeyKey = QStringLiteral("key"),
              kTextKey = QStringLiteral("text"), kUnderlyingKey = QStringLiteral("underlyingError"),
              kSqliteCodeKey = QStringLiteral("sqliteCode");

// A payload value as a property list holds it: as it is where a property list can carry it,
// else as text.
QVariant plainValue(const QVariant& v) {
    if (qv::plist::fromVariant(v)) return v;
    // A value with no text form becomes an invalid QVariant, which dictionaryForm then leaves out
    // of the map.
    return v.canConvert<QString>() ? QVariant(v.toString()) : QVariant();
}

// The pointer must not be null, since rethrowing a null one is undefined; dictionaryForm checks
// this before calling. The specific types are caught ahead of std::exception so that their extra
// detail, the nested map or the SQLite code, is kept.
QVariantMap underlyingForm(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const QVCoreDataError& inner) {
        return inner.dictionaryForm();
    } catch (const SQLiteError& s) {
        return {{kDescriptionKey, QString::fromUtf8(s.what())}, {kSqliteCodeKey, s.code()}};
    } catch (const std::exception& other) {
        return {{kDescriptionKey, QString::fromUtf8(other.what())}};
    } catch (...) {
        return {{kDescriptionKey, QStringLiteral("unknown error")}};
    }
}

// Tries the richest form first: a full QVCoreDataError, then an SQLite error if a code is present,
// else a runtime_error with the description. The last case does not restore the original exception
// type, just its text.
std::exception_ptr underlyingFromForm(const QVariantMap& m) {
    if (auto inner = QVCoreDataError::fromDictionaryForm(m)) return std::make_exception_ptr(*inner);
    const std::string text = m.value(kDescriptionKey).toString().toStdString();
    if (m.contains(kSqliteCodeKey))
        return std::make_exception_ptr(SQLiteError(m.value(kSqliteCodeKey).toInt(), text));
    return std::make_exception_ptr(std::runtime_error(text));
}
} // namespace

// The entries listed first are written for every error; value, key, text and underlying error are
// added only when there is something to store. A reader must therefore expect them to be absent.
QVariantMap QVCoreDataError::dictionaryForm() const {
    QVariantMap m{{kDomainKey, bridgedDomain()},
                  {kCodeKey, bridgedCode()},
                  {kKindKey, kind_.caseName()},
                  {kDescriptionKey, QString::fromStdString(what_)},
                  {kFunctionKey, function_},
                  {kFileKey, file_},
                  {kLineKey, line_}};
    if (const QVariant v = plainValue(kind_.value()); v.isValid()) m.insert(kValueKey, v);
    if (kind_.key()) {
        m.insert(kKeyEntityKey, rawValue(kind_.key()->entityName()));
        m.insert(kKeyKey, kind_.key()->key());
    }
    if (!kind_.text().isEmpty()) m.insert(kTextKey, kind_.text());
    if (kind_.error()) m.insert(kUnderlyingKey, underlyingForm(kind_.error()));
    return m;
}

std::optional<QVCoreDataError> QVCoreDataError::fromDictionaryForm(const QVariantMap& m) {
    if (m.value(kDomainKey).toString() != bridgedDomain()) return std::nullopt;
    const QString name = m.value(kKindKey).toString();
    std::optional<ErrorKind::Case> found;
    // moveIntoSelf is the upper bound of the search, so a case added after it is not recognised
    // until the bound moves too.
    for (int c = ErrorKind::param; c <= ErrorKind::moveIntoSelf; ++c)
        if (ErrorKind::make(ErrorKind::Case(c)).caseName() == name) found = ErrorKind::Case(c);
    if (!found) return std::nullopt;
    ErrorKind k = ErrorKind::make(*found);
    k.value_ = m.value(kValueKey);
    // The key is restored only if the entity text is known and the attribute name is present; one
    // without the other is dropped.
    if (const auto e = entityNameFromRawValue(m.value(kKeyEntityKey).toString()); e && m.contains(kKeyKey))
        k.key_ = QVItemAttributeKey(*e, m.value(kKeyKey).toString());
    k.text_ = m.value(kTextKey).toString();
    // Recurses through underlyingFromForm, one level for each nested error in the map.
    if (m.contains(kUnderlyingKey)) k.error_ = underlyingFromForm(m.value(kUnderlyingKey).toMap());
    return QVCoreDataError(std::move(k), m.value(kFileKey).toString(), m.value(kFunctionKey).toString(),
                           m.value(kLineKey).toLongLong());
}

// An error that already is a QVCoreDataError comes back with its own file, function and line, so
// the place nearest the cause is kept through several layers. Other exceptions become the
// underlying error of an internalError that carries the place given here. The pointer must not be
// null.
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
