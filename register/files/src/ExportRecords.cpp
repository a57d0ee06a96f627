/*
 * Turns export, import and content records into variant maps and JSON files, and back. Writing
 * goes from a record's map builder to writeDicToJSON; reading goes from readDicInfoFromJSON
 * through fromDic, where the jsonread helpers take a value only when its type fits and otherwise
 * leave the field as it was. Summaries, folders and contents name their keys by hand, while
 * ContentRecord keeps a variant map that is driven by field tables giving each key's kind.
 * setVersionSources has to run before a summary is built, or the summary starts without version
 * values.
 */
#include "register/files/ExportRecords.h"

#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <QTimeZone>
#include <QUuid>

#include <cmath>
#include <limits>

namespace qv::reg {

namespace {

// The text carries no zone: getDateString converts to UTC before formatting and getDateFromString
// marks what it parsed as UTC, so the two have to change together.
const QString kDatePattern = QStringLiteral("yyyy/MM/dd HH:mm:ss");

// Both sources are empty until setVersionSources is called; until then a new summary gets an empty
// version text and store version 0.
std::function<QString()> g_appVersion;
std::function<double()> g_dbVersion;

} // namespace

// ---- typed reads ----

namespace jsonread {

// There is no conversion: a number under the key does not become text, and the field keeps its
// value, as it does when the key is absent.
void text(const QVariantMap& dic, const char* key, QString& field) {
    const QVariant v = dic.value(QLatin1String(key));
    if (v.typeId() == QMetaType::QString) field = v.toString();
}

// Takes only a whole number within min and max. Anything else leaves the field alone rather than
// being clamped: with the 16-bit range, 40000 does not become 32767, the old value stays.
void integer(const QVariantMap& dic, const char* key, int64_t& field, int64_t min, int64_t max) {
    const QVariant v = dic.value(QLatin1String(key));
    if (!plist::variantIsPlainNumber(v)) return;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        // 3.0 is taken as 3, while 3.5, NaN and the infinities are passed over. The tests have to
        // come before the cast, because converting a double that int64_t cannot hold is undefined
        // behaviour.
        if (!std::isfinite(d) || d != std::floor(d) || d < double(min) || d > double(max)) return;
        // 2^63 is the first double above the range; it is refused by the bound above only when
        // max is INT64_MAX, so check it here too.
        if (d >= 9223372036854775808.0) return;
        field = int64_t(d);
        return;
    }
    // An unsigned value above INT64_MAX would turn negative in toLongLong and could then pass the
    // range test as a wrong number.
    if ((v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong) &&
        v.toULongLong() > uint64_t(INT64_MAX))
        return;
    const int64_t n = v.toLongLong();
    if (n < min || n > max) return;
    field = n;
}

void real(const QVariantMap& dic, const char* key, double& field) {
    const QVariant v = dic.value(QLatin1String(key));
    if (plist::variantIsPlainNumber(v)) field = v.toDouble();
}

// A string always replaces the field, so an empty or unparsable one clears the date; a value of
// another type, or no value, leaves the date as it was.
void date(const QVariantMap& dic, const char* key, std::optional<QDateTime>& field) {
    const QVariant v = dic.value(QLatin1String(key));
    if (v.typeId() == QMetaType::QString) field = JSONHandler::getDateFromString(v.toString());
}

// All or nothing: one element that is not an object rejects the whole list. An empty list gives an
// empty result, which callers can tell from nullopt, the answer for a missing key or another type.
std::optional<QList<QVariantMap>> objects(const QVariantMap& dic, const char* key) {
    const QVariant v = dic.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    QList<QVariantMap> out;
    for (const QVariant& e : v.toList()) {
        if (e.typeId() != QMetaType::QVariantMap) return std::nullopt;
        out.append(e.toMap());
    }
    return out;
}

} // namespace jsonread

// ---- JSON files and dates ----

QString JSONHandler::getDateString(const std::optional<QDateTime>& date) {
    // A missing date is written as an empty string, which getDateFromString reads back as missing.
    if (!date || !date->isValid()) return QString();
    return date->toUTC().toString(kDatePattern);
}

std::optional<QDateTime> JSONHandler::getDateFromString(const QString& strDate) {
    if (strDate.isEmpty()) return std::nullopt;
    QDateTime d = QDateTime::fromString(strDate, kDatePattern);
    if (!d.isValid()) return std::nullopt;
    // The parse yields a local time, and setTimeZone keeps the clock reading while changing the
    // zone: "2024/05/01 09:00:00" becomes 09:00 UTC. Using toUTC here would shift the hour by the
    // local offset.
    d.setTimeZone(QTimeZone::utc());
    return d;
}

// The part is taken from the local calendar day, not the UTC one: 2024/12/31 20:00 UTC on a
// machine at UTC+9 is 2025/1/1, so "Y" gives 2025. A missing date and an unknown kind both give 1.
int64_t JSONHandler::getDateInt(const std::optional<QDateTime>& date, const QString& kind) {
    if (!date || !date->isValid()) return 1;
    const QDate local = date->toLocalTime().date();
    if (kind == u"Y") return local.year();
    if (kind == u"M") return local.month();
    if (kind == u"D") return local.day();
    return 1;
}

bool JSONHandler::writeDicToJSON(const QString& jsonPath, const QVariantMap& dicInfo) {
    const QJsonObject object = QJsonObject::fromVariantMap(dicInfo);
    QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    // Qt writes slashes bare already; a text that held the escaped form keeps its backslash.
    bytes.replace("\\/", "/");
    // QSaveFile writes to a temporary file and puts it in place only at commit, so a failed open,
    // a short write or a failed commit leaves an earlier file at this path untouched.
    QSaveFile file(jsonPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        QVLOG_ERROR("failed to write json data!%s", qUtf8Printable(file.errorString()));
        return false;
    }
    return true;
}

// Every failure gives nullopt. A missing file and a root that is not an object are not logged,
// while open and parse errors are. The fromDic methods that take an optional map treat nullopt as
// nothing to read.
std::optional<QVariantMap> JSONHandler::readDicInfoFromJSON(const QString& jsonPath) {
    QFile file(jsonPath);
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        QVLOG_ERROR("failed to read json data!%s", qUtf8Printable(file.errorString()));
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        QVLOG_ERROR("failed to read json data!%s", qUtf8Printable(error.errorString()));
        return std::nullopt;
    }
    if (!doc.isObject()) return std::nullopt;
    return doc.object().toVariantMap();
}

// ---- export information ----

Data_ExportSummary::Data_ExportSummary() {
    // The source is tested first because calling an empty std::function throws.
    DazuVersion = g_appVersion ? g_appVersion() : QString();
    DBVersion = localDBVersion();
    // Each new summary gets an id of its own; fromDic replaces it when the map holds an
    // ExportDataId text.
    ExportDataId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void Data_ExportSummary::setVersionSources(std::function<QString()> appVersion,
                                           std::function<double()> dbVersion) {
    g_appVersion = std::move(appVersion);
    g_dbVersion = std::move(dbVersion);
}

double Data_ExportSummary::localDBVersion() {
    // The store keeps its version as a 32-bit float; the value written must read back unchanged.
    return g_dbVersion ? double(float(g_dbVersion())) : 0.0;
}

QVariantMap Data_ExportSummary::toDictionany() const {
    // The casts to qint64 give QVariant an exact constructor match on platforms where int64_t is
    // long. The keys are the ones fromDic reads, so a key renamed here has to be renamed there
    // too.
    return {{"DazuVersion", DazuVersion},
            {"OS", OS},
            {"DBVersion", DBVersion},
            {"ExportDataId", ExportDataId},
            {"ExportDate", ExportDate},
            {"IsExportMetaInfo", qint64(IsExportMetaInfo)},
            {"ExportContentNum", qint64(ExportContentNum)},
            {"ExportImageFileTotalSize", qint64(ExportImageFileTotalSize)},
            {"ExportManagedFileTotalSize", qint64(ExportManagedFileTotalSize)},
            {"ExportRelativeFolderPath", ExportRelativeFolderPath},
            {"ExportAbsoluteFolderPath", ExportAbsoluteFolderPath},
            {"ExportFolderType", qint64(ExportFolderType)},
            {"ExportZipPath", ExportZipPath},
            {"ManagedFileRemainingSize", qint64(ManagedFileRemainingSize)},
            {"ImageFileRemainingSize", qint64(ImageFileRemainingSize)},
            {"MaxRelativeFolderPathLength", qint64(MaxRelativeFolderPathLength)},
            {"MaxRelativeFilePathLength", qint64(MaxRelativeFilePathLength)},
            {"IsCurrentUserNameFolder", qint64(IsCurrentUserNameFolder)}};
}

// Updates the summary in place: keys that are absent or of the wrong type keep what the
// constructor or an earlier read put there.
void Data_ExportSummary::fromDic(const std::optional<QVariantMap>& dic) {
    if (!dic) return;
    using namespace jsonread;
    text(*dic, "DazuVersion", DazuVersion);
    text(*dic, "OS", OS);
    // The value passes through float just as in localDBVersion, so both sides compare equal: 1.1
    // becomes about 1.10000002 in either case, whereas the plain double 1.1 would differ from it.
    double v = DBVersion;
    real(*dic, "DBVersion", v);
    DBVersion = double(float(v));
    text(*dic, "ExportDataId", ExportDataId);
    text(*dic, "ExportDate", ExportDate);
    integer(*dic, "IsExportMetaInfo", IsExportMetaInfo);
    integer(*dic, "ExportContentNum", ExportContentNum);
    integer(*dic, "ExportImageFileTotalSize", ExportImageFileTotalSize);
    integer(*dic, "ExportManagedFileTotalSize", ExportManagedFileTotalSize);
    text(*dic, "ExportRelativeFolderPath", ExportRelativeFolderPath);
    text(*dic, "ExportAbsoluteFolderPath", ExportAbsoluteFolderPath);
    integer(*dic, "ExportFolderType", ExportFolderType);
    text(*dic, "ExportZipPath", ExportZipPath);
    integer(*dic, "ManagedFileRemainingSize", ManagedFileRemainingSize);
    integer(*dic, "ImageFileRemainingSize", ImageFileRemainingSize);
    integer(*dic, "MaxRelativeFolderPathLength", MaxRelativeFolderPathLength);
    integer(*dic, "MaxRelativeFilePathLength", MaxRelativeFilePathLength);
    integer(*dic, "IsCurrentUserNameFolder", IsCurrentUserNameFolder);
    // An archive from another platform counts as one of ours made with the local store version.
    if (OS != u"Mac") {
        OS = QStringLiteral("Mac");
        DBVersion = localDBVersion();
    }
}

QVariantMap Data_ImportSummary::toDictionany() const {
    return {{"ImportDate", ImportDate},
            {"ImportType", qint64(ImportType)},
            {"ManagedFileRemainingSize", qint64(ManagedFileRemainingSize)},
            {"ImageFileRemainingSize", qint64(ImageFileRemainingSize)}};
}

void Data_ImportSummary::fromDic(const std::optional<QVariantMap>& dic) {
    if (!dic) return;
    jsonread::text(*dic, "ImportDate", ImportDate);
    jsonread::integer(*dic, "ImportType", ImportType);
    jsonread::integer(*dic, "ManagedFileRemainingSize", ManagedFileRemainingSize);
    jsonread::integer(*dic, "ImageFileRemainingSize", ImageFileRemainingSize);
}

QVariantMap Data_Content::toDic() const {
    return {{"ExpContentId", ExpContentId},
            {"ContentName", ContentName},
            {"ImpContentId", ImpContentId},
            {"ImpResult", qint64(ImpResult)}};
}

// Has no failure result: a content with missing keys is kept with its defaults, unlike a folder
// without its Contents list.
void Data_Content::fromDic(const QVariantMap& dic) {
    jsonread::text(dic, "ExpContentId", ExpContentId);
    jsonread::text(dic, "ContentName", ContentName);
    jsonread::text(dic, "ImpContentId", ImpContentId);
    jsonread::integer(dic, "ImpResult", ImpResult);
}

// Contents are nested in the folder's map in list order, while the folder tree itself stays flat
// and is expressed through ParentExpFolderId.
QVariantMap Data_Folder::toDicImport() const {
    QVariantList contents;
    for (const Data_Content& c : Contents)
        contents.append(c.toDic());
    return {{"ExpFolderId", ExpFolderId},
            {"FolderName", FolderName},
            {"ParentExpFolderId", ParentExpFolderId},
            {"ImpFolderId", ImpFolderId},
            {"ImpResult", qint64(ImpResult)},
            {"Contents", contents}};
}

// Fails when Contents is missing, is not a list or holds something other than objects; an empty
// list is fine. The texts and ImpResult are already set by then, and contents are appended, so
// call it on a fresh object and drop that object on false.
bool Data_Folder::fromDic(const QVariantMap& dic) {
    jsonread::text(dic, "ExpFolderId", ExpFolderId);
    jsonread::text(dic, "FolderName", FolderName);
    jsonread::text(dic, "ParentExpFolderId", ParentExpFolderId);
    jsonread::text(dic, "ImpFolderId", ImpFolderId);
    jsonread::integer(dic, "ImpResult", ImpResult);
    const auto contents = jsonread::objects(dic, "Contents");
    if (!contents) return false;
    for (const QVariantMap& c : *contents) {
        Data_Content content;
        content.fromDic(c);
        Contents.append(content);
    }
    return true;
}

QVariantMap Data_ExportData::toDicImport() const {
    QVariantList folders;
    for (const Data_Folder& f : Folders)
        folders.append(f.toDicImport());
    return {{"ImportFolder", ImportFolder}, {"Folders", folders}};
}

// One bad folder fails the whole block. Folders read before it remain in the list, so the caller
// has to discard the object, as JsonData_ExportInfo::fromDic does.
bool Data_ExportData::fromDic(const QVariantMap& dic) {
    jsonread::text(dic, "ImportFolder", ImportFolder);
    const auto folders = jsonread::objects(dic, "Folders");
    if (!folders) return false;
    for (const QVariantMap& f : *folders) {
        Data_Folder folder;
        if (!folder.fromDic(f)) return false;
        Folders.append(folder);
    }
    return true;
}

// The operation type written is the argument, not the OperationType member, which only fromDic
// sets from a file; this call leaves the member unchanged.
QVariantMap JsonData_ExportInfo::toDic(int64_t operationType) const {
    QVariantList data;
    for (const Data_ExportData& d : ExportData)
        data.append(d.toDicImport());
    return {{"FormatVersion", qint64(FormatVersion)},
            {"OperationType", qint64(operationType)},
            {"ExportSummary", ExportSummary.toDictionany()},
            {"ImportSummary", ImportSummary.toDictionany()},
            {"ExportData", data}};
}

// False comes only from a malformed element of ExportData. No map at all, or an ExportData that is
// missing or not a list of objects, counts as success and leaves the present list in place.
bool JsonData_ExportInfo::fromDic(const std::optional<QVariantMap>& dic) {
    if (!dic) return true;
    jsonread::integer(*dic, "FormatVersion", FormatVersion);
    jsonread::integer(*dic, "OperationType", OperationType);
    const QVariant es = dic->value(QStringLiteral("ExportSummary"));
    // A summary that is missing or not an object is passed on as nullopt, so its defaults stay and
    // the rest of the file is still read.
    ExportSummary.fromDic(es.typeId() == QMetaType::QVariantMap ? std::optional(es.toMap()) : std::nullopt);
    const QVariant is = dic->value(QStringLiteral("ImportSummary"));
    ImportSummary.fromDic(is.typeId() == QMetaType::QVariantMap ? std::optional(is.toMap()) : std::nullopt);
    if (const auto data = jsonread::objects(*dic, "ExportData")) {
        // The list is built aside and assigned once every element has been read, so a failure
        // leaves ExportData as it was; the versions and summaries above are already updated by
        // then.
        QList<Data_ExportData> list;
        for (const QVariantMap& d : *data) {
            Data_ExportData e;
            if (!e.fromDic(d)) return false;
            list.append(e);
        }
        ExportData = list;
    }
    return true;
}

// ---- content records ----

namespace {

// Int16 differs from Int only on reading, where values outside the 16-bit range are passed over;
// both are held and written as 64-bit integers.
enum class Kind { Text, Int, Int16, Real, Date, List };
struct Field {
    const char* key;
    Kind kind;
    // Has to be set for every field of kind List, since written and readInto dereference it
    // without a test. It points at tables of static lifetime, so copying a Field is cheap and the
    // pointer stays valid.
    const std::vector<Field>* element = nullptr; // the element's fields of a list
};
using Fields = std::vector<Field>;

const Fields kLabel = {{"Label", Kind::Text}, {"Order", Kind::Int}};
const Fields kDateInfo = {{"Year", Kind::Int},      {"Month", Kind::Int},     {"Day", Kind::Int},
                          {"Score", Kind::Int},     {"RectLeft", Kind::Int},  {"RectTop", Kind::Int},
                          {"RectRight", Kind::Int}, {"RectBottom", Kind::Int}};
const Fields kTitleInfo = {{"TitleString", Kind::Text},   {"TitleScore", Kind::Int},
                           {"TitleRectLeft", Kind::Int},  {"TitleRectTop", Kind::Int},
                           {"TitleRectRight", Kind::Int}, {"TitleRectBottom", Kind::Int}};
const Fields kFile = {{"FileName", Kind::Text},     {"PageNumber", Kind::Int}, {"CreateDate", Kind::Date},
                      {"ModifiedDate", Kind::Date}, {"FileSize", Kind::Int},   {"FileType", Kind::Int16}};
const Fields kRaw = {{"PageNumber", Kind::Int}, {"SheetNumber", Kind::Int}, {"SheetSide", Kind::Int16}};

// Fields carried by every document type. None of these keys occurs in a type's own table, so
// merging the two maps overwrites nothing. The closing year, month and day are read like other
// numbers but worked out anew by toDictionany.
const Fields kCommon = {{"DocType", Kind::Int16},
                        {"IsInvoice", Kind::Int},
                        {"PDFStatus", Kind::Int},
                        {"FolderId", Kind::Text},
                        {"TotalPages", Kind::Int},
                        {"Title", Kind::Text},
                        {"TitleCandidate1", Kind::Text},
                        {"TitleCandidate2", Kind::Text},
                        {"TitleCandidate3", Kind::Text},
                        {"FirstImageHeight", Kind::Int},
                        {"FirstImageWidth", Kind::Int},
                        {"ScanDate", Kind::Date},
                        {"ModifiedDate", Kind::Date},
                        {"Label", Kind::List, &kLabel},
                        {"ExtractedDateInfos", Kind::List, &kDateInfo},
                        {"ExtractedTitleInfos", Kind::List, &kTitleInfo},
                        {"ExpImpFiles", Kind::List, &kFile},
                        {"RAWData", Kind::List, &kRaw},
                        {"Language", Kind::Text},
                        {"Dpi", Kind::Int},
                        {"ScanProfile", Kind::Text},
                        {"ContentYear", Kind::Int},
                        {"ContentMonth", Kind::Int},
                        {"ContentDay", Kind::Int}};

const Fields kDocument = {
    {"DocumentDate", Kind::Date}, {"DocumentMemo", Kind::Text}, {"Summary", Kind::Text}};
const Fields kPhoto = {{"PhotoDate", Kind::Date}, {"PhotoMemo", Kind::Text}};
const Fields kCard = {{"FullName", Kind::Text},
                      {"FullNameKana", Kind::Text},
                      {"FamilyName", Kind::Text},
                      {"FamilyNameKana", Kind::Text},
                      {"FirstName", Kind::Text},
                      {"FirstNameKana", Kind::Text},
                      {"Company", Kind::Text},
                      {"CompanyKana", Kind::Text},
                      {"Department", Kind::Text},
                      {"JobTitle", Kind::Text},
                      {"ZipCode", Kind::Text},
                      {"Address", Kind::Text},
                      {"CountryNameMetaId", Kind::Int16},
                      {"CountryName", Kind::Text},
                      {"PhoneNumber", Kind::Text},
                      {"FAXNumber", Kind::Text},
                      {"MobilePhone", Kind::Text},
                      {"Email", Kind::Text},
                      {"Website", Kind::Text},
                      {"Memo", Kind::Text},
                      {"BusinessCardDate", Kind::Date},
                      {"regionValue", Kind::Text}};
const Fields kReceipt = {{"Amount", Kind::Real},
                         {"Tax", Kind::Real},
                         {"Address", Kind::Text},
                         {"PhoneNumber", Kind::Text},
                         {"ReceiptDate", Kind::Date},
                         {"Comments", Kind::Text},
                         {"CardNumberMetaId", Kind::Int},
                         {"CardNumber", Kind::Text},
                         {"CardTypeMetaId", Kind::Int},
                         {"CardType", Kind::Text},
                         {"CategoryMetaId", Kind::Int},
                         {"Category", Kind::Text},
                         {"SubcategoryMetaId", Kind::Int},
                         {"Subcategory", Kind::Text},
                         {"CurrencySignMetaId", Kind::Int},
                         {"CurrencySign", Kind::Text},
                         {"PaymentMethodMetaId", Kind::Int},
                         {"PaymentMethod", Kind::Text},
                         {"TaxCategoryMetaId", Kind::Int},
                         {"TaxCategory", Kind::Text},
                         {"TaxTypeMetaId", Kind::Int},
                         {"TaxType", Kind::Text},
                         {"VendorMetaId", Kind::Int},
                         {"Vendor", Kind::Text},
                         {"VendorKana", Kind::Text},
                         {"PaymentAccount", Kind::Text},
                         {"Duedate", Kind::Date},
                         {"Refnum", Kind::Text},
                         {"Terms", Kind::Text},
                         {"Description", Kind::Text},
                         {"MultiTax", Kind::Text}};

// Type 1 and any number not listed get the document fields. mainDateKey has to branch the same
// way: a key that is not in the chosen table would find no date, and the content would be written
// as year 1, month 1, day 1.
const Fields& typeFields(int64_t docType) {
    switch (docType) {
    case 2:
        return kPhoto;
    case 3:
        return kCard;
    case 4:
        return kReceipt;
    default:
        return kDocument;
    }
}

const char* mainDateKey(int64_t docType) {
    switch (docType) {
    case 2:
        return "PhotoDate";
    case 3:
        return "BusinessCardDate";
    case 4:
        return "ReceiptDate";
    default:
        return "DocumentDate";
    }
}

QVariant defaultOf(const Field& f) {
    switch (f.kind) {
    case Kind::Text:
        return QString();
    case Kind::Int:
    case Kind::Int16:
        return qint64(0);
    case Kind::Real:
        return 0.0;
    case Kind::Date:
        // A null variant that still has the QDateTime type: isNull() tells it from a real date,
        // and written, readInto and ContentRecord::date rely on that test.
        return QVariant(QMetaType::fromType<QDateTime>());
    case Kind::List:
        return QVariantList();
    }
    return {};
}

// Puts every key of the table into the map, so a new record already has a typed value for each
// field before anything is read.
QVariantMap defaults(const Fields& fields) {
    QVariantMap m;
    for (const Field& f : fields)
        m.insert(QLatin1String(f.key), defaultOf(f));
    return m;
}

// The table decides the output: each of its keys is written even when values lacks it (as an empty
// text, 0 or an empty list), and keys that the table does not know are left out.
QVariantMap written(const Fields& fields, const QVariantMap& values) {
    QVariantMap out;
    for (const Field& f : fields) {
        const QVariant v = values.value(QLatin1String(f.key));
        switch (f.kind) {
        case Kind::Date:
            out.insert(QLatin1String(f.key),
                       JSONHandler::getDateString(v.isNull() ? std::nullopt : std::optional(v.toDateTime())));
            break;
        case Kind::List: {
            QVariantList list;
            // List elements go through the same function with the element table, so dates and
            // numbers inside a list follow the rules of the outer level.
            for (const QVariant& e : v.toList())
                list.append(written(*f.element, e.toMap()));
            out.insert(QLatin1String(f.key), list);
            break;
        }
        case Kind::Text:
            out.insert(QLatin1String(f.key), v.toString());
            break;
        case Kind::Real:
            out.insert(QLatin1String(f.key), v.toDouble());
            break;
        default:
            out.insert(QLatin1String(f.key), qint64(v.toLongLong()));
            break;
        }
    }
    return out;
}

// Each kind starts from the value already held and stores the result back, so a key that is absent
// or of the wrong type keeps its old value. Keys outside the table are ignored.
void readInto(const Fields& fields, const QVariantMap& dic, QVariantMap& values) {
    for (const Field& f : fields) {
        const QString key = QLatin1String(f.key);
        switch (f.kind) {
        case Kind::Text: {
            QString s = values.value(key).toString();
            jsonread::text(dic, f.key, s);
            values.insert(key, s);
            break;
        }
        case Kind::Int:
        case Kind::Int16: {
            int64_t n = values.value(key).toLongLong();
            // The bounds make 32767 acceptable and 32768 not; a refused value leaves n, and so the
            // stored number, as it was.
            if (f.kind == Kind::Int16)
                jsonread::integer(dic, f.key, n, std::numeric_limits<int16_t>::min(),
                                  std::numeric_limits<int16_t>::max());
            else
                jsonread::integer(dic, f.key, n);
            values.insert(key, qint64(n));
            break;
        }
        case Kind::Real: {
            double d = values.value(key).toDouble();
            jsonread::real(dic, f.key, d);
            values.insert(key, d);
            break;
        }
        case Kind::Date: {
            const QVariant old = values.value(key);
            std::optional<QDateTime> d = old.isNull() ? std::nullopt : std::optional(old.toDateTime());
            jsonread::date(dic, f.key, d);
            // An empty or unparsable text has cleared d by now; it is stored as the typed null
            // that defaultOf uses, so the key stays in the map.
            values.insert(key, d ? QVariant(*d) : QVariant(QMetaType::fromType<QDateTime>()));
            break;
        }
        case Kind::List: {
            const auto elements = jsonread::objects(dic, f.key);
            if (!elements) break;
            // Elements are added to those already held: two labels in the record and three in the
            // map make five. Reading the same map twice therefore doubles its lists; start from a
            // record fresh from make.
            QVariantList list = values.value(key).toList();
            for (const QVariantMap& e : *elements) {
                // An element starts from its own table's defaults, not from its predecessor, so a
                // key absent in one element reads as 0, empty or no date.
                QVariantMap element = defaults(*f.element);
                readInto(*f.element, e, element);
                list.append(element);
            }
            values.insert(key, list);
            break;
        }
        }
    }
}

} // namespace

// Builds a record with every common and type-specific field at its default. The type chosen here
// decides which table later reads and writes use.
ContentRecord ContentRecord::make(int64_t docType) {
    ContentRecord r;
    r.docType = docType;
    r.values = defaults(kCommon);
    const QVariantMap own = defaults(typeFields(docType));
    for (auto it = own.begin(); it != own.end(); ++it)
        r.values.insert(it.key(), it.value());
    // Has to follow the defaults, which set DocType to 0.
    r.values.insert(QStringLiteral("DocType"), qint64(docType));
    return r;
}

// Merges the common and type-specific fields into one flat map, then adds the calendar parts that
// follow from the dates.
QVariantMap ContentRecord::toDictionany() const {
    QVariantMap out = written(kCommon, values);
    const QVariantMap own = written(typeFields(docType), values);
    for (auto it = own.begin(); it != own.end(); ++it)
        out.insert(it.key(), it.value());
    // These three replace whatever values holds under the same keys, so changing ContentYear in
    // values has no effect on the output; change the type's main date instead. Without a main date
    // all three are 1.
    const auto main = date(mainDateKey(docType));
    out.insert(QStringLiteral("ContentYear"), qint64(JSONHandler::getDateInt(main, QStringLiteral("Y"))));
    out.insert(QStringLiteral("ContentMonth"), qint64(JSONHandler::getDateInt(main, QStringLiteral("M"))));
    out.insert(QStringLiteral("ContentDay"), qint64(JSONHandler::getDateInt(main, QStringLiteral("D"))));
    // Only receipts have a due date. Its three parts are in no field table, so fromDic does not
    // read them back; they are derived again from Duedate at each write.
    if (docType == 4) {
        const auto due = date("Duedate");
        out.insert(QStringLiteral("ContentDueYear"),
                   qint64(JSONHandler::getDateInt(due, QStringLiteral("Y"))));
        out.insert(QStringLiteral("ContentDueMonth"),
                   qint64(JSONHandler::getDateInt(due, QStringLiteral("M"))));
        out.insert(QStringLiteral("ContentDueDay"),
                   qint64(JSONHandler::getDateInt(due, QStringLiteral("D"))));
    }
    return out;
}

// The member docType picks the type table and is not changed by a DocType in the map, which only
// reaches values. The record therefore has to be made with the right type before it is read into.
void ContentRecord::fromDic(const std::optional<QVariantMap>& dic) {
    if (!dic) return;
    readInto(typeFields(docType), *dic, values);
    readInto(kCommon, *dic, values);
}

// An unknown key, a null value and an invalid date all come back as nullopt, so callers need a
// single test.
std::optional<QDateTime> ContentRecord::date(const char* key) const {
    const QVariant v = values.value(QLatin1String(key));
    if (v.isNull() || !v.toDateTime().isValid()) return std::nullopt;
    return v.toDateTime();
}

// An unknown key or a value that is not a list gives an empty result. The maps are copies:
// changing one does not change the record.
QList<QVariantMap> ContentRecord::list(const char* key) const {
    QList<QVariantMap> out;
    for (const QVariant& e : values.value(QLatin1String(key)).toList())
        out.append(e.toMap());
    return out;
}

} // namespace qv::reg
