#include "qv/cloud/account/QCRecords.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimeZone>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

namespace qv::cloud::account {

namespace {

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The text after leading white space, an optional sign and leading zeros.
QStringView significant(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    while (i < text.size() && text[i] == u'0')
        ++i;
    return text.mid(i);
}

std::optional<QString> textOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (!v.isValid() || isNullValue(v)) return std::nullopt;
    return textForm(v);
}

bool flagOf(const QVariantMap& m, const char* key, bool absent) {
    const QVariant v = m.value(QLatin1String(key));
    if (!v.isValid() || isNullValue(v)) return absent;
    return booleanReading(v);
}

std::optional<QString> machineName() {
    QFile id(QStringLiteral("/etc/machine-id"));
    if (id.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromLatin1(id.readAll()).trimmed();
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
        if (hex.match(text).hasMatch()) return text.toUpper();
    }
    return std::nullopt;
}

} // namespace

bool isNullValue(const QVariant& value) {
    return value.typeId() == QMetaType::Nullptr;
}

bool booleanReading(const QVariant& value) {
    if (!value.isValid() || isNullValue(value)) return false;
    if (isNumber(value)) return value.toDouble() != 0.0;
    if (value.typeId() != QMetaType::QString) return false;
    const QString text = value.toString();
    const QStringView rest = significant(text);
    if (rest.isEmpty()) return false;
    const QChar c = rest[0];
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

qint64 integerReading(const QVariant& value) {
    if (!value.isValid() || isNullValue(value)) return 0;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return qint64(value.toDouble());
    if (isNumber(value)) return value.toLongLong();
    if (value.typeId() != QMetaType::QString) return 0;
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch m = leading.match(value.toString());
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

QString textForm(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) return value.toString();
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantList)
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    return value.toString();
}

// ---- dates

std::optional<QDateTime> CnvQcDatestrToDate::dateRet(const QString& text) const {
    // Date, "T", time and a GMT offset ("Z", "GMT", "+09:00", "GMT+09:00", "+0900").
    static const QRegularExpression first(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(Z|GMT|(?:GMT)?([+-])(\\d{2}):?(\\d{2}))$"));
    QRegularExpressionMatch m = first.match(text);
    if (m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        int offset = 0;
        if (!m.captured(8).isEmpty())
            offset = (m.captured(8) == QLatin1String("-") ? -1 : 1) *
                     (m.captured(9).toInt() * 3600 + m.captured(10).toInt() * 60);
        const QDateTime at(date, time, QTimeZone(offset));
        if (date.isValid() && time.isValid() && at.isValid()) return at;
    }
    // Date, a space, hours minutes seconds without separators, a point and milliseconds: local time.
    static const QRegularExpression second(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2})(\\d{2})(\\d{2})\\.(\\d{3})$"));
    m = second.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                     m.captured(7).toInt());
    const QDateTime at(date, time);
    if (!date.isValid() || !time.isValid() || !at.isValid()) return std::nullopt;
    return at;
}

// ---- the accessors

std::optional<QVariant> DictionaryAccessors::dict(const QVariantMap& dictionary, const QString& key) {
    if (dictionary.isEmpty()) return std::nullopt;
    const auto it = dictionary.constFind(key);
    if (it == dictionary.constEnd() || isNullValue(*it)) return std::nullopt;
    return *it;
}

std::optional<QVariant> DictionaryAccessors::getValue(const QString& key) const {
    return dict(working_, key);
}

std::optional<QString> DictionaryAccessors::getString(const QString& key) const {
    const auto value = getValue(key);
    if (!value) return std::nullopt;
    return textForm(*value);
}

bool DictionaryAccessors::getBool(const QString& key) const {
    return booleanReading(getValue(key).value_or(QVariant()));
}

qint64 DictionaryAccessors::getInteger(const QString& key) const {
    return integerReading(getValue(key).value_or(QVariant()));
}

void DictionaryAccessors::setIdValue(const std::optional<QVariant>& value, const QString& key) {
    working_.insert(key, value ? *value : QVariant::fromValue(nullptr));
}

void DictionaryAccessors::setIdValueForOption(const std::optional<QVariant>& value, const QString& key) {
    if (value)
        working_.insert(key, *value);
    else
        working_.remove(key);
}

void DictionaryAccessors::setBool(bool value, const QString& key) {
    working_.insert(key, qlonglong(value ? 1 : 0));
}

bool DictionaryAccessors::BoolRetWithTrueFalseStr(const QString& text) {
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    return booleanReading(text);
}

QString DictionaryAccessors::StrTrueFalseRetFromBool(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

ValBase::ValBase(const std::optional<QVariantMap>& dictionary) {
    setSrcDictionary(dictionary);
}

void ValBase::setSrcDictionary(const std::optional<QVariantMap>& dictionary) {
    working_ = dictionary.value_or(QVariantMap());
}

void ValBase::setInteger(qint64 value, const QString& key) {
    working_.insert(key, qlonglong(value));
}

std::optional<QDateTime> ValBase::dateRet(const QString& text) const {
    static const CnvQcDatestrToDate converter;
    return converter.dateRet(text);
}

QCBaseObject::QCBaseObject(const std::optional<QVariantMap>& dictionary) {
    parseAttributesWithDictionary(dictionary);
    working_ = dictionary.value_or(QVariantMap());
}

void QCBaseObject::parseAttributesWithDictionary(const std::optional<QVariantMap>& dictionary) {
    if (dictionary) original_ = *dictionary;
}

std::optional<QDateTime> QCBaseObject::dateRet(const QString& text) const {
    static const CnvQcDatestrToDate converter;
    return converter.dateRet(text);
}

// ---- the outside service

QCExternalService::QCExternalService(const std::optional<QVariantMap>& dictionary)
    : QCBaseObject(dictionary) {
    const QVariantMap d = dictionary.value_or(QVariantMap());
    // The keys only: the service's texts are no business of the log.
    qv::logInfo("QCExternalService", "initWithDictionary:", __LINE__,
                "ExSrvice: " + QStringList(d.keys()).join(QLatin1Char(',')).toStdString());
    authorizeURI = textOf(d, "authorize_uri");
    authorizeRedirectURI = d.contains(QStringLiteral("authorized_redirect_uri"))
                               ? textOf(d, "authorized_redirect_uri")
                               : textOf(d, "authorize_redirect_uri");
    authorized = flagOf(d, "authorized", false);
    service_uri_scheme = textOf(d, "service_url_scheme");
    display_service_name = textOf(d, "display_service_name");
    name = textOf(d, "name");
    serviceIconURI = textOf(d, "service_icon_id");
    serviceURI = textOf(d, "service_uri");
    sync = flagOf(d, "sync", false);
    type = uint64_t(integerReading(d.value(QStringLiteral("type"))));
    enableFolderSelect = flagOf(d, "enable_folder_select", false);
    enableFileRename = flagOf(d, "enable_file_rename", false);
    serviceType = integerReading(d.value(QStringLiteral("external_service_type")));
    forBusiness = flagOf(d, "for_business", false);
    configurableDocType = uint64_t(integerReading(d.value(QStringLiteral("configurable_doctype"))));
    isEDocService = flagOf(d, "e_doc_service", false);
    isFileFormatChangeable = flagOf(d, "file_format_changeable", false);
    pdfFileSplittable = flagOf(d, "pdf_file_splittable", false);
    pdfSplitMode = integerReading(d.value(QStringLiteral("pdf_split_mode")));
    searchablePDFService = flagOf(d, "searchable_pdf_service", false);
    allowOnlyBrowsers = flagOf(d, "allow_only_browsers", false);
    isSupportMetaInfo = flagOf(d, "supported_meta_info", false);
    availableProfileType = int32_t(integerReading(d.value(QStringLiteral("available_profile_type"))));
    forAdmin = flagOf(d, "for_admin", false);
    canExtractTitle = flagOf(d, "can_extract_title", false);
}

// ---- folders

QCFolderCategory::QCFolderCategory(const QVariant& dictionary) {
    const QVariantMap d = dictionary.toMap(); // the null value: an empty dictionary
    const QVariant path = d.value(QStringLiteral("child_path"));
    texts_.id = textOf(d, "child_id");
    texts_.title = textOf(d, "child_title");
    texts_.path = isNullValue(path) ? std::optional<QString>(QString("")) : textOf(d, "child_path");
    texts_.fullname = textOf(d, "child_fullname").value_or(QString(""));
    isBusinessFolder = flagOf(d, "isBusinessFolder", false);
    childHasChildren = flagOf(d, "child_has_children", true);
    childSelectable = flagOf(d, "child_selectable", true);
}

QCFolderCategory::QCFolderCategory(const QCFolderCategory& other)
    : isBusinessFolder(other.isBusinessFolder), childHasChildren(other.childHasChildren),
      childSelectable(other.childSelectable) {
    std::lock_guard guard(other.lock_);
    texts_ = other.texts_;
}

QCFolderCategory& QCFolderCategory::operator=(const QCFolderCategory& other) {
    if (this == &other) return *this;
    Texts copy;
    {
        std::lock_guard guard(other.lock_);
        copy = other.texts_;
    }
    std::lock_guard guard(lock_);
    texts_ = std::move(copy);
    isBusinessFolder = other.isBusinessFolder;
    childHasChildren = other.childHasChildren;
    childSelectable = other.childSelectable;
    return *this;
}

std::optional<QString> QCFolderCategory::childID() const {
    std::lock_guard guard(lock_);
    return texts_.id;
}
std::optional<QString> QCFolderCategory::childTitle() const {
    std::lock_guard guard(lock_);
    return texts_.title;
}
std::optional<QString> QCFolderCategory::childPath() const {
    std::lock_guard guard(lock_);
    return texts_.path;
}
QString QCFolderCategory::childFullname() const {
    std::lock_guard guard(lock_);
    return texts_.fullname;
}

QCFolderInfo::QCFolderInfo(const QVariantMap& d) {
    auto list = std::make_shared<QList<QCFolderCategory>>();
    const QVariant category = d.value(QStringLiteral("category"));
    if (category.typeId() == QMetaType::QVariantList)
        for (const QVariant& entry : category.toList())
            list->append(QCFolderCategory(entry));
    fields_.categories = std::move(list);
    // Absent: no value; null: the empty text.
    auto nullable = [&](const char* key) -> std::optional<QString> {
        const QVariant v = d.value(QLatin1String(key));
        if (isNullValue(v)) return QString("");
        return textOf(d, key);
    };
    fields_.parentID = nullable("parent_id");
    fields_.parentPath = nullable("parent_path");
    fields_.exService = nullable("external_service");
    fields_.currentID = textOf(d, "current_id").value_or(QString(""));
    fields_.currentTitle = textOf(d, "current_title").value_or(QString(""));
    fields_.currentFullname = textOf(d, "current_fullname").value_or(QString(""));
    currentSelectable = flagOf(d, "current_selectable", true);
}

QCFolderInfo::QCFolderInfo(const QCFolderInfo& other) : currentSelectable(other.currentSelectable) {
    std::lock_guard guard(other.lock_);
    fields_ = other.fields_;
}

QCFolderInfo& QCFolderInfo::operator=(const QCFolderInfo& other) {
    if (this == &other) return *this;
    Fields copy;
    {
        std::lock_guard guard(other.lock_);
        copy = other.fields_;
    }
    std::lock_guard guard(lock_);
    fields_ = std::move(copy);
    currentSelectable = other.currentSelectable;
    return *this;
}

#define QC_FOLDER_FIELD(Type, getter, setter, member)                                                        \
    Type QCFolderInfo::getter() const {                                                                      \
        std::lock_guard guard(lock_);                                                                        \
        return fields_.member;                                                                               \
    }                                                                                                        \
    void QCFolderInfo::setter(const Type& value) {                                                           \
        std::lock_guard guard(lock_);                                                                        \
        fields_.member = value;                                                                              \
    }

QC_FOLDER_FIELD(std::optional<QString>, parentID, setParentID, parentID)
QC_FOLDER_FIELD(std::optional<QString>, parentPath, setParentPath, parentPath)
QC_FOLDER_FIELD(std::optional<QString>, exService, setExService, exService)
QC_FOLDER_FIELD(QString, currentID, setCurrentID, currentID)
QC_FOLDER_FIELD(QString, currentTitle, setCurrentTitle, currentTitle)
QC_FOLDER_FIELD(QString, currentFullname, setCurrentFullname, currentFullname)

std::shared_ptr<const QList<QCFolderCategory>> QCFolderInfo::categories() const {
    std::lock_guard guard(lock_);
    return fields_.categories;
}

// ---- temporary files

std::optional<QString> uniqueTempFilePathWithFileExtentsion(const std::optional<QString>& extension) {
    const std::string dir = qv::paths::runtimeDir();
    if (dir.empty()) return std::nullopt;
    const QString base = QString::fromStdString(dir) + QLatin1Char('/') +
                         machineName().value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    const QString suffix = extension && !extension->isEmpty() ? QLatin1Char('.') + *extension : QString();
    for (int n = 0; n <= 999; ++n) {
        const QString path =
            n == 0 ? base + suffix : base + QStringLiteral("_%1").arg(n, 3, 10, QLatin1Char('0')) + suffix;
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

} // namespace qv::cloud::account
