/*
 * Keeps the module's shared cloud state behind one mutex and supplies the helpers that request
 * code builds on: settings from plist files, masked log text, JSON checks, URL joining and header
 * building. Readers get a copy of the state from state() and writers pass a change to
 * updateState(), so the authorization builders work on a private snapshot. Request data travels in
 * parameter maps and a QCURLRequest, whose headers are written through setHeader() to keep one
 * entry per name. The functions at the end expose the timeout, TLS setup and state outside the
 * namespace.
 */
#include "QCInternal.h"

#include <QSslCertificate>

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QThreadPool>

#include <cmath>
#include <mutex>

namespace qc {

namespace {

// Guards g_state. Only state() and updateState() take it, and neither hands out a reference to the
// guarded object.
std::mutex g_stateLock;
QCModuleState g_state;

// Replies larger or deeper than this are not read.
constexpr qsizetype kMaxReplyBytes = 32 * 1024 * 1024;
constexpr int kMaxReplyDepth = 64;

// The first file of that name in the machine-wide data folders.
QString configFile(const QString& name) {
    for (const std::string& dir : qv::paths::dataDirs()) {
        const QString path =
            QString::fromStdString(dir) + QStringLiteral("/Quelt/Quvindra/Zove/Config/") + name;
        if (QFileInfo::exists(path)) return path;
    }
    // An empty path means no folder has the file; the callers below then fall back to their own
    // defaults.
    return {};
}

// Keys whose values never reach a log line (compared without regard to case).
const char* const kSecretKeys[] = {"authorization",
                                   "access_token",
                                   "refresh_token",
                                   "client_secret",
                                   "clientsecret",
                                   "password",
                                   "passwd",
                                   "otp",
                                   "code",
                                   "nonce",
                                   "token",
                                   "secret",
                                   "userName",
                                   "username",
                                   "account_password",
                                   "jwt"};

} // namespace

// Returns a copy made under the lock. Fields that belong together must come from one call, since
// another thread may change the state between two calls.
QCModuleState state() {
    std::lock_guard lock(g_stateLock);
    return g_state;
}

// The change runs on a copy while the lock is held, so readers see either the old state or the
// complete new one, and a throwing change leaves the old one in place. The callback must not call
// state() or updateState(): the mutex is not recursive.
void updateState(const std::function<void(QCModuleState&)>& change) {
    std::lock_guard lock(g_stateLock);
    QCModuleState next = g_state;
    change(next);
    g_state = std::move(next);
}

// Accepts only numeric plist values from 1 to 86399 seconds. For example, 45 gives 45, while 0,
// 86400 or the text "45" give 30, as does a missing file.
int requestTimeoutSeconds() {
    const QString path = configFile(QStringLiteral("CloudSetting.plist"));
    if (path.isEmpty()) return 30;
    const QVariant value = qv::plist::readPlist(path).toMap().value(QStringLiteral("URLRequestTimeOut"));
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: {
        const long long seconds = value.toLongLong();
        return seconds > 0 && seconds < 24 * 3600 ? int(seconds) : 30;
    }
    default:
        return 30;
    }
}

// Yields certificate data only when UseTestCertificate is true, otherwise nothing. The authority
// may be stored as raw data or as text; text is turned into UTF-8 bytes. QCTlsConfiguration()
// reads the result as PEM.
QByteArray extraTrustedAuthorities() {
    const QString path = configFile(QStringLiteral("CloudInfo.plist"));
    if (path.isEmpty()) return {};
    const QVariantMap info = qv::plist::readPlist(path).toMap();
    if (!info.value(QStringLiteral("UseTestCertificate")).toBool()) return {};
    const QVariant authority = info.value(QStringLiteral("TestAuthority"));
    return authority.typeId() == QMetaType::QByteArray ? authority.toByteArray()
                                                       : authority.toString().toUtf8();
}

// Returns the key first and the IV second. Either can be empty by itself when its entry is
// missing, so callers have to test both.
std::pair<QString, QString> settingsCipher() {
    const QString path = configFile(QStringLiteral("CloudInfo.plist"));
    if (path.isEmpty()) return {};
    const QVariantMap info = qv::plist::readPlist(path).toMap();
    return {info.value(QStringLiteral("SettingsCipherKey")).toString(),
            info.value(QStringLiteral("SettingsCipherIV")).toString()};
}

// The block runs later on a pool thread, so whatever it captures must still be alive then and must
// tolerate use from another thread.
void QCPerformAsync(std::function<void()> block) {
    QThreadPool::globalInstance()->start(std::move(block));
}

// Without a main queue the block never runs, and the caller learns of it only through the log.
void QCPerformOnMainThreadAsync(std::function<void()> block) {
    if (!qv::mainQueueAsync(std::move(block)))
        QCLog(__func__, QStringLiteral("no main queue, the work is dropped"));
}

void QCLog(const char* function, const QString& text) {
    // The text is an argument to "%s" and not the format itself, so percent signs in it are
    // printed as they are. The function name comes from the caller, but file and line are those of
    // this call.
    printLog(QVLOG_LEVEL_NOTICE, __FILE__, function, __LINE__, "%s", text.toUtf8().constData());
}

void SDKLog(const char* function, const QString& text) {
    printLog(QVLOG_LEVEL_DEBUG, __FILE__, function, __LINE__, "%s", text.toUtf8().constData());
}

bool isSecretKey(const QString& key) {
    for (const char* secret : kSecretKeys)
        if (key.compare(QLatin1String(secret), Qt::CaseInsensitive) == 0) return true;
    // The exact list catches short names such as "code", which would hide too much as a substring:
    // "countryCode" stays readable. These three words match anywhere, so "idToken" is masked as
    // well.
    return key.contains(QLatin1String("token"), Qt::CaseInsensitive) ||
           key.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
           key.contains(QLatin1String("secret"), Qt::CaseInsensitive);
}

// Walks maps and lists recursively and masks by key at each map level; a secret key hides its
// whole value, nested or not. For example, user "a" and otp "123456" become "{otp = ********; user
// = a}", in key order. A bare string has no key to judge by and is returned unmasked.
QString describeForLog(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        QStringList parts;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            parts << it.key() + QStringLiteral(" = ") +
                         (isSecretKey(it.key()) ? QStringLiteral("********") : describeForLog(it.value()));
        return QStringLiteral("{") + parts.join(QStringLiteral("; ")) + QStringLiteral("}");
    }
    case QMetaType::QVariantList: {
        QStringList parts;
        for (const QVariant& item : value.toList())
            parts << describeForLog(item);
        return QStringLiteral("(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    case QMetaType::QByteArray:
        // Only the size is shown, so binary content stays out of the log.
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    default:
        return value.toString();
    }
}

QString encodeBase64String(const QString& text) {
    if (text.isEmpty()) return {};
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// Also encodes separators, so it suits a single component and not a whole URL: "a b/c" becomes
// "a%20b%2Fc".
QString stringByAddingPercentForURL(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

// Refuses characters that would start another form field, a fragment or a new header line. An
// empty value passes, so callers that need content must check for it themselves.
bool isPlainFieldValue(const QString& value) {
    static const QRegularExpression bad(QStringLiteral("[&#=\\r\\n]"));
    return !value.contains(bad);
}

// Adds "/" and "?" to the refused characters, so the value stays within one path segment.
bool plainPathValue(const QString& value) {
    return isPlainFieldValue(value) && !value.contains(QLatin1Char('/')) && !value.contains(QLatin1Char('?'));
}

// Tells only that an access token is stored, not that the server still accepts it.
bool signedIn() {
    return !state().f_accessToken.isEmpty();
}

// Works on its own copy of the map, and replaces any earlier entries under these two keys.
QVariantMap withQueue(QVariantMap params, int64_t queueID, int64_t postType) {
    params.insert(QC_Serial_ID, qlonglong(queueID));
    params.insert(QC_POST_TYPE, qlonglong(postType));
    return params;
}

// The fields are filled in before connectToQCloud(), so the request is complete when it starts.
// Its result code is passed on unchanged.
unsigned startRequest(std::shared_ptr<QCBaseJson> request, int64_t queueID, int64_t postType,
                      QCHttpMethodType method, QCRestFuncType type) {
    request->httpMethodType = method;
    request->funcType = type;
    request->serialID = queueID;
    request->postType = postType;
    return request->connectToQCloud();
}

// Stores the three values that imageProcessingHeaders() later reads back, so the key spellings in
// both functions must stay the same.
QVariantMap processingParams(QVariantMap params, const QString& mobileID, int64_t mode,
                             const QString& token) {
    params.insert(QStringLiteral("X-Quvindra-MobileUuid"), mobileID);
    params.insert(QStringLiteral("imageProMode"), qlonglong(mode));
    params.insert(QStringLiteral("JWT"), token);
    return params;
}

void imageProcessingHeaders(const QVariantMap& params, QCURLRequest& request) {
    // Mode 1 signs with the client ID and secret. Other modes, including a missing entry, which
    // reads as 0, send the JWT from the parameters and not the stored access token.
    if (params.value(QStringLiteral("imageProMode")).toLongLong() == 1)
        request.setHeader("Authorization", basicAuthorization().toUtf8());
    else
        request.setHeader(
            "Authorization",
            (QStringLiteral("Bearer ") + params.value(QStringLiteral("JWT")).toString()).toUtf8());
    request.setHeader("X-Quvindra-MobileUuid",
                      params.value(QStringLiteral("X-Quvindra-MobileUuid")).toString().toUtf8());
}

namespace {

bool isJsonValue(const QVariant& value, int depth) {
    // The outermost value has depth 0 and a value at depth 64 still passes. The limit also bounds
    // the recursion.
    if (depth > kMaxReplyDepth) return false;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        // JSON has no notation for NaN or infinity, so such numbers make the whole value invalid.
        return std::isfinite(value.toDouble());
    case QMetaType::QVariantList:
        for (const QVariant& item : value.toList())
            if (!isJsonValue(item, depth + 1)) return false;
        return true;
    case QMetaType::QStringList:
        return true;
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (!isJsonValue(it.value(), depth + 1)) return false;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// The top level must be a map; a list is refused even when its items are valid.
bool isValidJsonObject(const QVariant& value) {
    return value.typeId() == QMetaType::QVariantMap && isJsonValue(value, 0);
}

// Gives nullopt for a body that is too large, too deep or malformed, and for a top-level scalar
// unless allowScalar is set. The depth scan comes first, so an over-deep body never reaches the
// parser.
std::optional<QVariant> parseReplyJson(const QByteArray& body, bool allowScalar) {
    if (body.size() > kMaxReplyBytes) return std::nullopt;
    // Depth outside strings.
    int depth = 0;
    // Brackets inside strings do not count. The escaped flag covers the one character after a
    // backslash, so \" does not end a string. Stray closing brackets can take the depth below
    // zero; the parser refuses such a body later.
    bool inString = false, escaped = false;
    for (char c : body) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > kMaxReplyDepth) return std::nullopt;
        } else if (c == ']' || c == '}')
            --depth;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError && (doc.isObject() || doc.isArray())) return doc.toVariant();
    if (!allowScalar) return std::nullopt;
    // A top-level scalar: parse it as the single element of an array.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + body + "]", &error);
    if (error.error != QJsonParseError::NoError || wrapped.array().size() != 1) return std::nullopt;
    return wrapped.array().first().toVariant();
}

QString joinPath(const QString& base, const QString& component) {
    if (base.isEmpty()) return component;
    QString left = base;
    while (left.endsWith(QLatin1Char('/')) && !left.endsWith(QLatin1String("://")))
        left.chop(1);
    QString right = component;
    while (right.startsWith(QLatin1Char('/')))
        right.remove(0, 1);
    return left + QLatin1Char('/') + right;
}

QString basicAuthorization() {
    // One snapshot supplies both fields, so ID and secret come from the same moment. ID "id" with
    // secret "pw" gives "Basic aWQ6cHc=".
    const QCModuleState s = state();
    return QStringLiteral("Basic ") +
           encodeBase64String(s.f_client_id + QLatin1Char(':') + s.f_client_secret);
}

// With no stored token the result is just the scheme and a space; signedIn() tells the cases
// apart.
QString bearerAuthorization() {
    return QStringLiteral("Bearer ") + state().f_accessToken;
}

// Header names compare without regard to case, as in HTTP. A match keeps its position and its
// first spelling, and only the value changes.
void QCURLRequest::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    headers.append({name, value});
}

// An absent header and one with an empty value both give an empty result.
QByteArray QCURLRequest::header(const QByteArray& name) const {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

// The form must arrive already encoded, as it is stored unchanged. Content-Length is set here, so
// a later direct change to the body has to update it too.
void QCURLRequest::setFormBody(const QByteArray& form) {
    body = form;
    setHeader("Content-Type", "application/x-www-form-urlencoded");
    setHeader("Content-Length", QByteArray::number(form.size()));
}

void QCURLRequest::setJsonBody(const QVariant& object, bool compact) {
    const QJsonDocument doc = QJsonDocument::fromVariant(object);
    // A value that is neither map nor list, such as a number, gives a null document; the earlier
    // body and headers then stay as they were.
    if (doc.isNull()) return;
    body = doc.toJson(compact ? QJsonDocument::Compact : QJsonDocument::Indented);
    setHeader("Content-Type", "application/json");
    setHeader("Content-Length", QByteArray::number(body.size()));
}

} // namespace qc

int QCRequestTimeoutSeconds() {
    return qc::requestTimeoutSeconds();
}

QSslConfiguration QCTlsConfiguration() {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    const QByteArray extra = qc::extraTrustedAuthorities();
    // Extra authorities are added to the default ones and do not replace them. Data without a PEM
    // certificate yields an empty list and adds nothing.
    if (!extra.isEmpty()) tls.addCaCertificates(QSslCertificate::fromData(extra, QSsl::Pem));
    return tls;
}

QCModuleState QCGetModuleState() {
    return qc::state();
}
