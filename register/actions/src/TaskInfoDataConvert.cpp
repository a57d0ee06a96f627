/*
 * Turns a converter message, a map of string keys, into action records, and their outcomes back
 * into a reply map. checkKeyValue tests a message against a table of required keys; make then
 * picks the descriptor for the action, whose constructor copies the values into one shared record
 * in _actionInfoList. Once a record has been worked on, add folds its error code, logs and results
 * into the descriptor, and convertToReturnDictionary writes them out, so add has to come first.
 * make does not test the message itself, so the check belongs before it. The rest derives titles,
 * file names and dates for the records and builds the log records behind the reply's error
 * strings.
 */
#include "TaskInfoDataConvert.h"

#include "EngineStrings.h"
#include "MessageValues.h"
#include "SettingsLookups.h"
#include "TaskInfoQVMScan.h"

#include "qv/plist/QtPlist.h"

#include "QVLog/QVLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStringConverter>
#include <QTextBoundaryFinder>
#include <QUuid>

#include <algorithm>
#include <array>

#include <sys/stat.h>
#include <unistd.h>

namespace qv::reg {

namespace {

// The position of a name is the raw value of its QVHCActionType, and the casts in both directions
// rely on that. A new name must go where the enum has its value; entry 0 doubles as the fallback
// for values out of range.
constexpr std::array<const char*, 10> kActionNames{
    "Unknow",
    "QVHC_CREATE_FOLDER",
    "QVHC_LINK_ALIAS_FOLDER",
    "QVHC_LINK_FOLDER",
    "QVHC_CONVERT_ORGANIZER",
    "QVHC_CONVERT_NOMIRO",
    "QVHC_CONVERT_FILE",
    "QVHC_CONVERT_RECEIPT",
    "QVHC_CHECK_FOLDER_ALLOCATION",
    "QVHC_COUNT_FOLDER_ALLOCATION",
};

// Without a "/" lastIndexOf gives -1, so the cut starts at 0 and the whole text is kept.
QString baseName(const char* file) {
    const QString f = QString::fromUtf8(file);
    return f.mid(f.lastIndexOf(u'/') + 1);
}

// Counts what a reader sees as characters, not UTF-16 units: "e" followed by a combining accent
// has size() 2 but counts as 1. Empty text gives 0.
qsizetype characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    // The finder starts at position 0, so the first call already returns the end of the first
    // character; -1 means there are no more.
    while (finder.toNextBoundary() >= 0)
        ++n;
    return n;
}

bool nonEmpty(const std::optional<QString>& s) {
    return s && !s->isEmpty();
}

// The first source with text wins: the record's own value, then the localized label for the key,
// then the built-in fallback. A value of blanks alone still counts as text.
QString titlePart(const std::optional<QString>& value, const char* key, const QString& fallback) {
    if (nonEmpty(value)) return *value;
    const QString localized = localizedString(QString::fromLatin1(key));
    return localized.isEmpty() ? fallback : localized;
}

// Gives none for a path that does not exist and for a time the file system cannot supply, so
// callers that compare dates only meet valid ones.
std::optional<QDateTime> fileDate(const QString& path, QFileDevice::FileTime which) {
    const QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    QDateTime d = info.fileTime(which);
    // File systems without a birth time give the change time instead.
    if (!d.isValid() && which == QFileDevice::FileBirthTime)
        d = info.fileTime(QFileDevice::FileMetadataChangeTime);
    if (!d.isValid()) return std::nullopt;
    return d;
}

} // namespace

// The cast to size_t turns a negative value into a huge one, so the single comparison catches both
// ends of the range and yields the name at 0.
QString qvhcActionName(QVHCActionType type) {
    const auto i = size_t(type);
    return QString::fromLatin1(i < kActionNames.size() ? kActionNames[i] : kActionNames[0]);
}

// Raw 0 is in range and gives Unknow here, unlike the lookup by name, which never returns it.
std::optional<QVHCActionType> qvhcActionTypeFromRaw(int64_t raw) {
    if (raw < 0 || raw >= int64_t(kActionNames.size())) return std::nullopt;
    return QVHCActionType(raw);
}

// Starts at 1 so that the text "Unknow" is not taken for an action. The comparison is exact,
// including case.
std::optional<QVHCActionType> qvhcActionType(const QString& actionName) {
    for (size_t i = 1; i < kActionNames.size(); ++i)
        if (actionName == QLatin1String(kActionNames[i])) return QVHCActionType(i);
    return std::nullopt;
}

// ---- log records ----

std::optional<QVHCLog> QVHCLog::make(LogType type, std::optional<ActionErr> error, const QString& str,
                                     const char* file, const char* function, int line) {
    // Held in a local so that the pointer handed to the log calls stays valid. The text goes
    // through "%s", so a percent sign in it is printed and not read as a format.
    const QByteArray text = str.toUtf8();
    // Only LogWarn and LogError leave the switch and become a record; the lower levels are written
    // to the log at most and return none.
    switch (type) {
    case LogNone:
        return std::nullopt;
    case LogDebug:
        QVLOG_DEBUG("%s", text.constData());
        return std::nullopt;
    case LogInfo:
        QVLOG_INFO("%s", text.constData());
        return std::nullopt;
    case LogNotice:
        QVLOG_NOTICE("%s", text.constData());
        return std::nullopt;
    case LogWarn:
        QVLOG_WARN("%s", text.constData());
        break;
    case LogError:
        QVLOG_ERROR("%s", text.constData());
        break;
    }
    QVHCLog r;
    // Stays empty when the caller has no action error, as in checkKeyValue; toLog then writes
    // "-1".
    r._Error = error;
    r._FileStr = baseName(file);
    r._FuncStr = QString::fromUtf8(function);
    r._Line = line;
    r._Content = str;
    r._Date = QDateTime::currentDateTime();
    r._Type = type;
    return r;
}

QStringList QVHCLog::toLog() const {
    // Indexed directly by _Type, so the order must follow the LogType values.
    static const char* const kLevels[] = {"None", "Debug", "Info", "Notice", "Warn", "Error"};
    // The C locale keeps the month names in English whatever language the user has set.
    const QLocale posix(QLocale::C);
    return {QString::fromLatin1(kLevels[_Type]),
            _Error ? QString::number(qint64(*_Error)) : QStringLiteral("-1"),
            posix.toString(_Date, QStringLiteral("MMM dd HH:mm:ss.zzz")), QStringLiteral("QvhRegister"),
            QStringLiteral("%1 : at %2(%3)<%4>").arg(_Content, _FileStr, _FuncStr).arg(_Line)};
}

// A record adds one element that is itself a list of five texts. The QVariant around toLog() keeps
// those texts together as one entry.
QVariantList errorStrings(const std::vector<QVHCLog>& logs) {
    QVariantList out;
    for (const QVHCLog& l : logs)
        if (l._Type == QVHCLog::LogWarn || l._Type == QVHCLog::LogError) out << QVariant(l.toLog());
    return out;
}

// ---- entities of the earlier products ----

std::optional<InfoPlist> InfoPlist::init(const QString& documentPath) {
    // The plist lies beside the document, in a hidden folder that repeats the full file name: for
    // /a/b.pdf it is /a/.organizer/b.pdf/info.plist.
    const QFileInfo doc(documentPath);
    const QString path =
        doc.path() + QStringLiteral("/.organizer/") + doc.fileName() + QStringLiteral("/info.plist");
    if (!QFileInfo(path).isFile()) return std::nullopt;
    const QVariant whole = qv::plist::readPlist(path);
    // Both the root and its "Common" entry must be dictionaries; otherwise the document counts as
    // having no plist at all.
    if (whole.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant common = whole.toMap().value("Common");
    if (common.typeId() != QMetaType::QVariantMap) return std::nullopt;
    InfoPlist p;
    p._dict = whole.toMap();
    const QVariantMap c = common.toMap();
    // The three fields are taken only when the stored type fits. A wrong type leaves that one
    // field at its default and does not reject the plist.
    if (c.value("OriginalUpdateDate").typeId() == QMetaType::QDateTime)
        p.originalUpdateDate = c.value("OriginalUpdateDate").toDateTime();
    if (qv::plist::variantIsPlainNumber(c.value("OriginalFileSize")))
        p.originalFileSize = qv::plist::variantAsReal(c.value("OriginalFileSize"));
    if (qv::plist::variantIsInteger(c.value("TotalPage")))
        p.totalPage = qv::plist::variantAsInteger(c.value("TotalPage"));
    return p;
}

// True for an existing folder with the suffix qvjpgs, in any case, that does not itself lie inside
// another such folder: /a/x.qvjpgs qualifies, /a/x.qvjpgs/y.qvjpgs does not.
bool isJPGCollection(const QString& path) {
    const QFileInfo info(path);
    if (!info.isDir() || info.suffix().compare(QLatin1String("qvjpgs"), Qt::CaseInsensitive) != 0)
        return false;
    // Walks up from the parent to the root. cleanPath comes first because path() of a name ending
    // in "/" would give the folder itself and not its parent.
    for (QString up = QFileInfo(QDir::cleanPath(path)).path(); up != QLatin1String("/") && !up.isEmpty();
         up = QFileInfo(up).path()) {
        if (QFileInfo(up).suffix().compare(QLatin1String("qvjpgs"), Qt::CaseInsensitive) == 0) return false;
        // For a relative path the walk ends at ".", whose parent is again "."; without this stop
        // the loop would not end.
        if (up == QFileInfo(up).path()) break;
    }
    return true;
}

std::optional<QDateTime> ActionInfo_CONVERT_ORGANIZER::JpgInfo::documentDate() const {
    return fileDate(srcFileURL, QFileDevice::FileBirthTime);
}

// The update date recorded in the page's plist takes precedence over the file's own modification
// time.
std::optional<QDateTime> ActionInfo_CONVERT_ORGANIZER::JpgInfo::modifiedDate() const {
    if (infoPlist && infoPlist->originalUpdateDate) return infoPlist->originalUpdateDate;
    return fileDate(srcFileURL, QFileDevice::FileModificationTime);
}

// A single file answers with its own birth time. A collection answers with the earliest date among
// its pages, so qvjpgs must be filled beforehand; with no pages, or none that has a date, the
// result is none.
std::optional<QDateTime> ActionInfo_CONVERT_ORGANIZER::documentDate() const {
    if (!srcFilePath) return std::nullopt;
    if (!isJPGCollection(*srcFilePath)) return fileDate(*srcFilePath, QFileDevice::FileBirthTime);
    std::optional<QDateTime> earliest;
    for (const JpgInfo& page : qvjpgs)
        if (const auto d = page.documentDate(); d && (!earliest || *d < *earliest)) earliest = d;
    return earliest;
}

// The counterpart of documentDate: a collection takes the latest date of its pages. The document's
// own plist is consulted only for a single file, since each page brings its own.
std::optional<QDateTime> ActionInfo_CONVERT_ORGANIZER::modifiedDate() const {
    if (!srcFilePath) return std::nullopt;
    if (!isJPGCollection(*srcFilePath)) {
        if (infoPlist && infoPlist->originalUpdateDate) return infoPlist->originalUpdateDate;
        return fileDate(*srcFilePath, QFileDevice::FileModificationTime);
    }
    std::optional<QDateTime> latest;
    for (const JpgInfo& page : qvjpgs)
        if (const auto d = page.modifiedDate(); d && (!latest || *d > *latest)) latest = d;
    return latest;
}

// Swaps one character for one underscore, so the length stays the same: ".a/b:c" becomes "_a_b_c".
// Titles that differ only in replaced characters end up with the same name.
QString convertedFileName(const QString& title) {
    QString name = title;
    for (const QChar c : {QChar(0x00A5), QChar(u'/'), QChar(u':'), QChar(u'*'), QChar(u'?'), QChar(u'\\'),
                          QChar(u'"'), QChar(u'<'), QChar(u'>'), QChar(u'|')})
        name.replace(c, u'_');
    // A leading dot would make the file hidden. Empty text has no first character and passes
    // through unchanged.
    if (name.startsWith(u'.')) name[0] = u'_';
    return name;
}

// Works without a decoded entity too, since both parts then fall back to their labels.
QString ActionInfo_CONVERT_NOMIRO::title() const {
    const QString company = titlePart(srcEntity ? srcEntity->company : std::nullopt, "title_part_Company",
                                      QStringLiteral("(会社)"));
    const QString name = titlePart(srcEntity ? srcEntity->full_name : std::nullopt, "title_part_Name",
                                   QStringLiteral("(名前)"));
    // The limit applies to the joined text, not to its parts, so a company name that fills all 64
    // leaves no room for the person's name.
    return substringTo(company + u'_' + name, 64);
}

// The characters are replaced after the title was cut, which cannot lengthen it again.
QString ActionInfo_CONVERT_NOMIRO::filename() const {
    return convertedFileName(title());
}

// One entry that is not a folder is enough. Hidden entries are not listed, as the filter does not
// ask for them, so a folder holding only those counts as empty.
bool ActionInfo_CONVERT_NOMIRO::existsAttachedFile() const {
    if (!_srcRootFolder || !srcEntity || !srcEntity->cardid) return false;
    // The card's folder is one name below Files, never a way out of the earlier library.
    const QString& id = *srcEntity->cardid;
    // An empty id would name the Files folder itself, and every file in it would then pass for
    // this card's attachment.
    if (id.isEmpty() || id.contains(u'/') || id == u"." || id == u"..") return false;
    const QDir folder(*_srcRootFolder + QStringLiteral("/Files/") + *srcEntity->cardid);
    if (!folder.exists()) return false;
    for (const QFileInfo& e : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (!e.isDir()) return true;
    return false;
}

QString ActionInfo_CONVERT_RECEIPT::title() const {
    const std::optional<QString> date = srcEntity ? srcEntity->ReceiptDate : std::nullopt;
    // A date shorter than its ten characters of year, month and day is replaced.
    const QString ten = date ? substringTo(*date, 10) : QString();
    // If the cut shortened the text, it had more than ten characters; if not, the count separates
    // exactly ten from fewer. "2020-01-02 10:00" gives "2020-01-02", while "2020-1-2" with its
    // eight characters gives way to the label.
    const bool full = date && (ten.size() < date->size() || characterCount(*date) >= 10);
    const QString first =
        full ? ten : titlePart(std::nullopt, "title_part_ReceiptDate", QStringLiteral("(レシート日付)"));
    const QString vendor = titlePart(srcEntity ? srcEntity->Vendor_Name : std::nullopt, "title_part_Vendor",
                                     QStringLiteral("(店名)"));
    // As with the card title, the joined text is cut, so the vendor loses its end and the date in
    // front is kept.
    return substringTo(first + u'_' + vendor, 64);
}

QString ActionInfo_CONVERT_RECEIPT::filename() const {
    return convertedFileName(title());
}

// ---- action records ----

ActionInfoDataConverter::ActionInfoDataConverter(QVHCActionType k)
    : kind(k), _contentID(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()),
      _ocrLanguage(getOCRLanguageFromSettingFile(QVContentType::Doc)) {}

// Writes to the log right away through make, but only warnings and errors are kept in _Logs and so
// can reach the reply.
void ActionInfoDataConverter::appendErrorStr(QVHCLog::LogType type, std::optional<ActionErr> error,
                                             const QString& str, const char* file, const char* function,
                                             int line) {
    if (auto r = QVHCLog::make(type, error, str, file, function, line)) _Logs.push_back(std::move(*r));
}

// Needs both a language other than 9999 and _canOCR. The warning goes to the log only, not into
// _Logs, so the requester does not see it.
bool ActionInfoDataConverter::isNeedOCR() const {
    if (_ocrLanguage != 9999 && _canOCR) return true;
    QVLOG_WARN("Not do OCR");
    return false;
}

// ---- request descriptors ----

TaskInfoDataConvert::TaskInfoDataConvert(const QVariantMap& taskInfo) {
    // Runs before the constructors of the derived descriptors, which copy these fields into their
    // action record. A missing key is not refused here; that is the task of checkKeyValue.
    _actionName = stringValueOf(taskInfo, "ACTION");
    _sessionID = stringValueOf(taskInfo, "SESSIONID");
    _srcRootFolder = stringValueOf(taskInfo, "QVHC_SRC_ROOT_FOLDER");
    _parentFolderID = stringValueOf(taskInfo, "QVHC_PARENT_FOLDER_ID");
    _tags = stringListOf(taskInfo.value("QVHC_TAGS"));
}

// Takes in the outcome of one record. A null item still has its code counted but brings no values
// or logs.
void TaskInfoDataConvert::add(const ActionInfoDataConverterPtr& returnItem, ActionErr withErrorCode) {
    _errorCodeList.push_back(withErrorCode);
    // The last failure is the one reported, and a later success does not clear it: OK, error A, OK
    // ends as A.
    if (withErrorCode != ActErr_OK) _retErrorCode = withErrorCode;
    if (!returnItem) return;
    // Both fields are overwritten even when the record has none, so the reply carries what the
    // record holds at this moment and not what the message brought.
    _parentFolderID = returnItem->_parentFolderID;
    _tags = returnItem->_tags;
    _Logs.insert(_Logs.end(), returnItem->_Logs.begin(), returnItem->_Logs.end());
}

// The reply repeats the action name with "_RE" appended, and the session id lets the requester
// match it. The action error is translated to a task error first, as the two use different code
// sets.
QVariantMap TaskInfoDataConvert::convertToReturnDictionary() const {
    QVariantMap r{{"ACTION", _actionName.value_or(QString()) + QStringLiteral("_RE")},
                  {"SESSIONID", _sessionID.value_or(QString())},
                  {"ERROR_CODE", qint64(convertActionErrorToTaskError(_retErrorCode))},
                  {"QVHC_ERROR_STRINGS", errorStrings(_Logs)}};
    // A field without a value is left out of the map instead of being sent as empty text.
    if (_parentFolderID) r.insert("QVHC_PARENT_FOLDER_ID", *_parentFolderID);
    if (_tags) r.insert("QVHC_TAGS", *_tags);
    return r;
}

namespace {

// The three folder kinds: the created folder's id and name travel back.
template <class Record> class TaskInfoFolder : public TaskInfoDataConvert {
public:
    using TaskInfoDataConvert::TaskInfoDataConvert;
    // Stay unset until a record of the matching type has been added, and their keys are then
    // absent from the reply.
    std::optional<QString> createdFolderID, createdFolderName;
    void add(const ActionInfoDataConverterPtr& returnItem, ActionErr withErrorCode) override {
        TaskInfoDataConvert::add(returnItem, withErrorCode);
        // A null item or a record of another type fails the cast and leaves the values from before
        // in place.
        if (const auto r = std::dynamic_pointer_cast<Record>(returnItem)) {
            createdFolderID = r->createdFolderID;
            createdFolderName = r->createdFolderName;
        }
    }
    QVariantMap convertToReturnDictionary() const override {
        QVariantMap r = TaskInfoDataConvert::convertToReturnDictionary();
        if (createdFolderID) r.insert("QVHC_CREATED_FOLDER_ID", *createdFolderID);
        if (createdFolderName) r.insert("QVHC_CREATED_FOLDER_NAME", *createdFolderName);
        return r;
    }
};

// The request values are copied into the record because the record is what gets processed; the
// descriptor itself only collects the result. The base constructor has already read the root and
// parent folder by then.
class TaskInfo_CREATE_FOLDER : public TaskInfoFolder<ActionInfo_CREATE_FOLDER> {
public:
    explicit TaskInfo_CREATE_FOLDER(const QVariantMap& m) : TaskInfoFolder(m) {
        folderName = stringValueOf(m, "QVHC_CREATE_FOLDER_NAME");
        auto r = std::make_shared<ActionInfo_CREATE_FOLDER>();
        r->_srcRootFolder = _srcRootFolder;
        r->_parentFolderID = _parentFolderID;
        r->folderName = folderName;
        _actionInfoList.push_back(r);
    }
    std::optional<QString> folderName;
};

// The record gets just the source path and the alias. No parent folder is passed on, and the check
// table does not ask for one either.
class TaskInfo_LINK_ALIAS_FOLDER : public TaskInfoFolder<ActionInfo_LINK_ALIAS_FOLDER> {
public:
    explicit TaskInfo_LINK_ALIAS_FOLDER(const QVariantMap& m) : TaskInfoFolder(m) {
        aliasName = stringValueOf(m, "QVHC_LINK_ALIAS_FOLDER_NAME");
        srcFolderPath = stringValueOf(m, "QVHC_SRC_FOLDER_PATH");
        auto r = std::make_shared<ActionInfo_LINK_ALIAS_FOLDER>();
        r->srcFolderPath = srcFolderPath;
        r->aliasName = aliasName;
        _actionInfoList.push_back(r);
    }
    std::optional<QString> aliasName, srcFolderPath;
};

// Unlike the alias kind, this one hands on the parent folder, which the check table makes a
// required key.
class TaskInfo_LINK_FOLDER : public TaskInfoFolder<ActionInfo_LINK_FOLDER> {
public:
    explicit TaskInfo_LINK_FOLDER(const QVariantMap& m) : TaskInfoFolder(m) {
        srcFolderPath = stringValueOf(m, "QVHC_SRC_FOLDER_PATH");
        auto r = std::make_shared<ActionInfo_LINK_FOLDER>();
        r->_parentFolderID = _parentFolderID;
        r->srcFolderPath = srcFolderPath;
        _actionInfoList.push_back(r);
    }
    std::optional<QString> srcFolderPath;
};

class TaskInfo_CHECK_FOLDER_ALLOCATION : public TaskInfoDataConvert {
public:
    explicit TaskInfo_CHECK_FOLDER_ALLOCATION(const QVariantMap& m) : TaskInfoDataConvert(m) {
        fetchFoderPath = stringValueOf(m, "QVHC_FETCH_FOLDER_PATH");
        auto r = std::make_shared<ActionInfo_CHECK_FOLDER_ALLOCATION>();
        r->fetchFolderPath = fetchFoderPath;
        _actionInfoList.push_back(r);
    }
    std::optional<QString> fetchFoderPath;
    // Unset means no answer has come back, which the reply shows by leaving out IS_ALLOCATION and
    // not by sending false.
    std::optional<bool> isAllocation;
    void add(const ActionInfoDataConverterPtr& returnItem, ActionErr withErrorCode) override {
        TaskInfoDataConvert::add(returnItem, withErrorCode);
        if (const auto r = std::dynamic_pointer_cast<ActionInfo_CHECK_FOLDER_ALLOCATION>(returnItem))
            isAllocation = r->isAllocation;
    }
    QVariantMap convertToReturnDictionary() const override {
        QVariantMap r = TaskInfoDataConvert::convertToReturnDictionary();
        if (isAllocation) r.insert("IS_ALLOCATION", *isAllocation);
        return r;
    }
};

class TaskInfo_COUNT_FOLDER_ALLOCATION : public TaskInfoDataConvert {
public:
    explicit TaskInfo_COUNT_FOLDER_ALLOCATION(const QVariantMap& m) : TaskInfoDataConvert(m) {
        auto r = std::make_shared<ActionInfo_COUNT_FOLDER_ALLOCATION>();
        r->_srcRootFolder = _srcRootFolder;
        _actionInfoList.push_back(r);
    }
    // Both numbers go into the reply in any case, so -1 is what a requester sees when no record
    // came back. It matches the value countAllocationFolder gives without a store.
    int64_t count = -1;
    int64_t folderRelation = 0;
    void add(const ActionInfoDataConverterPtr& returnItem, ActionErr withErrorCode) override {
        TaskInfoDataConvert::add(returnItem, withErrorCode);
        if (const auto r = std::dynamic_pointer_cast<ActionInfo_COUNT_FOLDER_ALLOCATION>(returnItem)) {
            count = r->count;
            folderRelation = r->folderRelation;
        }
    }
    QVariantMap convertToReturnDictionary() const override {
        QVariantMap r = TaskInfoDataConvert::convertToReturnDictionary();
        r.insert("COUNT", qint64(count));
        r.insert("FOLDER_RELATION", qint64(folderRelation));
        return r;
    }
};

class TaskInfo_CONVERT_ORGANIZER : public TaskInfoDataConvert {
public:
    explicit TaskInfo_CONVERT_ORGANIZER(const QVariantMap& m) : TaskInfoDataConvert(m) {
        srcFilePath = stringValueOf(m, "QVHC_SRC_FILE_PATH");
        // Only a real boolean counts; a number or the text "true" leaves the option unset.
        if (m.value("CONVERT_KEYWORD").typeId() == QMetaType::Bool)
            convertKeyword = m.value("CONVERT_KEYWORD").toBool();
        auto r = std::make_shared<ActionInfo_CONVERT_ORGANIZER>();
        r->_srcRootFolder = _srcRootFolder;
        r->_parentFolderID = _parentFolderID;
        r->srcFilePath = srcFilePath;
        r->convertKeyword = convertKeyword;
        // Reads from disk while the descriptor is being built, so the document's plist must be in
        // place by then. Later changes to it are not noticed.
        if (srcFilePath) r->infoPlist = InfoPlist::init(*srcFilePath);
        _actionInfoList.push_back(r);
    }
    std::optional<QString> srcFilePath;
    std::optional<bool> convertKeyword;
};

class TaskInfo_CONVERT_NOMIRO : public TaskInfoDataConvert {
public:
    explicit TaskInfo_CONVERT_NOMIRO(const QVariantMap& m) : TaskInfoDataConvert(m) {
        srcMeta = stringValueOf(m, "QVHC_SRC_META");
        auto r = std::make_shared<ActionInfo_CONVERT_NOMIRO>();
        r->_srcRootFolder = _srcRootFolder;
        r->_parentFolderID = _parentFolderID;
        // The entity may be missing when the text does not decode; title and existsAttachedFile
        // both allow for that.
        r->srcEntity = QVHCNomiroEntity::newInstance(srcMeta);
        _actionInfoList.push_back(r);
    }
    std::optional<QString> srcMeta;
};

class TaskInfo_CONVERT_FILE : public TaskInfoDataConvert {
public:
    explicit TaskInfo_CONVERT_FILE(const QVariantMap& m) : TaskInfoDataConvert(m) {
        srcFilePath = stringValueOf(m, "QVHC_SRC_FILE_PATH");
        auto r = std::make_shared<ActionInfo_CONVERT_FILE>();
        r->_srcRootFolder = _srcRootFolder;
        r->_parentFolderID = _parentFolderID;
        r->srcFilePath = srcFilePath;
        // The tags must be on the record, because add later replaces the descriptor's tags with
        // the record's.
        r->_tags = _tags;
        _actionInfoList.push_back(r);
    }
    std::optional<QString> srcFilePath;
};

class TaskInfo_CONVERT_RECEIPT : public TaskInfoDataConvert {
public:
    explicit TaskInfo_CONVERT_RECEIPT(const QVariantMap& m) : TaskInfoDataConvert(m) {
        srcMeta = stringValueOf(m, "QVHC_SRC_META");
        auto r = std::make_shared<ActionInfo_CONVERT_RECEIPT>();
        r->_srcRootFolder = _srcRootFolder;
        r->_parentFolderID = _parentFolderID;
        r->srcEntity = QVHCReceiptEntity::newInstance(srcMeta);
        // Without a usable list the receipt simply has no image records; the constructor does not
        // fail.
        if (const auto images = stringListOf(m.value("QVHC_SRC_IMAGE_META")))
            r->srcImageEntities = decodeImageEntities(*images);
        _actionInfoList.push_back(r);
    }
    std::optional<QString> srcMeta;
    // An entry that does not decode is left out.
    static std::vector<QVHCReceiptImageEntity> decodeImageEntities(const QStringList& srcImageEntities) {
        std::vector<QVHCReceiptImageEntity> out;
        // The order of the message is kept. One bad entry does not fail the receipt, and it is
        // noted only in the log, not in the reply.
        for (const QString& s : srcImageEntities) {
            if (auto e = QVHCReceiptImageEntity::newInstance(s))
                out.push_back(std::move(*e));
            else
                QVLOG_WARN("receipt image record does not decode: left out");
        }
        return out;
    }
};

} // namespace

// Gives null for Unknow, so the caller has to test the result. There is no default label, which
// lets the compiler warn when a new enum value has no case here.
std::shared_ptr<TaskInfoDataConvert> TaskInfoDataConvert::make(QVHCActionType type, const QVariantMap& m) {
    switch (type) {
    case QVHCActionType::CreateFolder:
        return std::make_shared<TaskInfo_CREATE_FOLDER>(m);
    case QVHCActionType::LinkFolderAlias:
        return std::make_shared<TaskInfo_LINK_ALIAS_FOLDER>(m);
    case QVHCActionType::LinkFolder:
        return std::make_shared<TaskInfo_LINK_FOLDER>(m);
    case QVHCActionType::Organizer:
        return std::make_shared<TaskInfo_CONVERT_ORGANIZER>(m);
    case QVHCActionType::Nomiro:
        return std::make_shared<TaskInfo_CONVERT_NOMIRO>(m);
    case QVHCActionType::ConvertFile:
        return std::make_shared<TaskInfo_CONVERT_FILE>(m);
    case QVHCActionType::Receipt:
        return std::make_shared<TaskInfo_CONVERT_RECEIPT>(m);
    case QVHCActionType::CheckFolderAllocation:
        return std::make_shared<TaskInfo_CHECK_FOLDER_ALLOCATION>(m);
    case QVHCActionType::CountFolderAllocation:
        return std::make_shared<TaskInfo_COUNT_FOLDER_ALLOCATION>(m);
    case QVHCActionType::Unknow:
        break;
    }
    return nullptr;
}

// ---- the check of a converter message ----

namespace {

constexpr const char* kCheckFile = "TaskInfoFromDataConvert";
constexpr const char* kCheckFunction = "checkKeyValue(taskInfo:)";

// Text asks for a string with at least one character. TextList asks only that stringListOf yields
// a list and does not look at its length.
enum class Need { Text, TextList };
struct Required {
    const char* key;
    Need need;
};
// Checks that go beyond presence. They run after the required keys have been found, so they may
// read those values without testing for them; a row using one must list the key it needs.
enum class Further { None, Readable, Length, AliasName, FolderName, CollectionName };

struct Row {
    QVHCActionType type;
    std::vector<Required> keys;
    std::vector<Further> checks;
};

// Built once, on first use. A new action needs a row here as well as its name in kActionNames and
// its case in make; without a row checkKeyValue refuses it.
const std::vector<Row>& rows() {
    using T = QVHCActionType;
    using F = Further;
    // The checks of a row run in the order written, which decides the error reported: a folder
    // that is both unreadable and too long is answered as an access error.
    static const std::vector<Row> table{
        {T::CreateFolder, {{"QVHC_CREATE_FOLDER_NAME", Need::Text}}, {}},
        {T::CheckFolderAllocation, {{"QVHC_FETCH_FOLDER_PATH", Need::Text}}, {}},
        {T::CountFolderAllocation, {{"QVHC_SRC_ROOT_FOLDER", Need::Text}}, {}},
        {T::LinkFolderAlias,
         {{"QVHC_SRC_FOLDER_PATH", Need::Text}, {"QVHC_LINK_ALIAS_FOLDER_NAME", Need::Text}},
         {F::Readable, F::Length, F::AliasName}},
        {T::LinkFolder,
         {{"QVHC_SRC_FOLDER_PATH", Need::Text}, {"QVHC_PARENT_FOLDER_ID", Need::Text}},
         {F::Readable, F::Length, F::FolderName}},
        {T::Organizer,
         {{"QVHC_SRC_FILE_PATH", Need::Text}, {"QVHC_PARENT_FOLDER_ID", Need::Text}},
         {F::CollectionName}},
        {T::Nomiro,
         {{"QVHC_SRC_META", Need::Text},
          {"QVHC_SRC_ROOT_FOLDER", Need::Text},
          {"QVHC_PARENT_FOLDER_ID", Need::Text}},
         {}},
        {T::ConvertFile, {{"QVHC_SRC_FILE_PATH", Need::Text}, {"QVHC_PARENT_FOLDER_ID", Need::Text}}, {}},
        {T::Receipt,
         {{"QVHC_SRC_ROOT_FOLDER", Need::Text},
          {"QVHC_SRC_META", Need::Text},
          {"QVHC_SRC_IMAGE_META", Need::TextList},
          {"QVHC_PARENT_FOLDER_ID", Need::Text}},
         {}},
    };
    return table;
}

bool hasNonEmptyText(const QVariantMap& m, const char* key) {
    const auto s = stringValueOf(m, key);
    return s && !s->isEmpty();
}

// Covers fewer characters than convertedFileName, and here the name is refused, not altered.
bool illegalNameChar(const QString& name) {
    return name.contains(u'/') || name.contains(u':');
}

} // namespace

// Stops at the first rule broken and returns its code with a log record; a message that passes
// gives TskErr_OK and no record. The order is general keys, known action, the action's own keys,
// then its further checks.
std::pair<TaskError, std::optional<QVHCLog>> TaskInfoDataConvert::checkKeyValue(const QVariantMap& taskInfo) {
    // Building the record also writes the error to the log. The position comes in as an argument
    // because __LINE__ inside the lambda would be the same for every refusal.
    const auto refuse = [](TaskError code, const QString& text, int line) {
        return std::pair{
            code, QVHCLog::make(QVHCLog::LogError, std::nullopt, text, kCheckFile, kCheckFunction, line)};
    };
    // Tested before anything else so that the action can be read without a check below. The text
    // names no action, as there may be none.
    if (!hasNonEmptyText(taskInfo, "ACTION") || !hasNonEmptyText(taskInfo, "SESSIONID"))
        return refuse(TskErr_InvalidParam, QStringLiteral("TskErr_InvalidParam: Parameter error."), __LINE__);
    const QString action = *stringValueOf(taskInfo, "ACTION");
    const auto type = qvhcActionType(action);
    // An unknown name leaves type empty, no row matches, and the search ends at end(). Testing
    // type first keeps the empty value from being read.
    const auto row =
        std::find_if(rows().begin(), rows().end(), [&](const Row& r) { return type && r.type == *type; });
    const QString invalid = QStringLiteral("TskErr_InvalidParam: Action=") + action;
    if (row == rows().end()) return refuse(TskErr_InvalidParam, invalid, __LINE__);
    for (const Required& k : row->keys) {
        const bool present = k.need == Need::Text ? hasNonEmptyText(taskInfo, k.key)
                                                  : bool(stringListOf(taskInfo.value(QLatin1String(k.key))));
        if (!present) return refuse(TskErr_InvalidParam, invalid, __LINE__);
    }
    // Empty for actions that have no source folder. Only the two link kinds use it, and both
    // require the key.
    const QString folderValue = stringValueOf(taskInfo, "QVHC_SRC_FOLDER_PATH").value_or(QString());
    // The path of the folder as a directory: without its trailing "/".
    QString folderPath = folderValue;
    // Stops at one character so that the root "/" survives. "/a/b//" becomes "/a/b", which lets
    // the name check see "b" and not an empty last part.
    while (folderPath.size() > 1 && folderPath.endsWith(u'/'))
        folderPath.chop(1);
    const QString illegalFolder =
        QStringLiteral("TskErr_InvalidFolder: Folder name contains illegal char. Action=") + action +
        QStringLiteral(", path=") + folderPath;
    for (const Further f : row->checks) {
        switch (f) {
        case Further::None:
            break;
        case Further::Readable:
            // Also fails for a path that does not exist, which is therefore reported as an access
            // error too. encodeName gives the bytes the file system expects.
            if (::access(QFile::encodeName(folderPath).constData(), R_OK) != 0)
                return refuse(TskErr_FolderAccessError,
                              QStringLiteral("TskErr_FolderAccessError: Action=") + action +
                                  QStringLiteral(", path=") + folderPath,
                              __LINE__);
            break;
        case Further::Length:
            // Measures the value as sent, trailing "/" included, in UTF-16 units: 180 passes, 181
            // is refused.
            if (folderValue.size() > 180)
                return refuse(TskErr_OverMaxLength,
                              QStringLiteral("TskErr_OverMaxLength Action=") + action +
                                  QStringLiteral(" path=") + folderPath,
                              __LINE__);
            break;
        case Further::AliasName:
            if (illegalNameChar(*stringValueOf(taskInfo, "QVHC_LINK_ALIAS_FOLDER_NAME")))
                return refuse(TskErr_InvalidFolder, illegalFolder, __LINE__);
            break;
        case Further::FolderName:
            // Looks at the last part of the path only, which can no longer contain "/", so ":" is
            // what this finds: "/a:b/c" passes, "/a/b:c" does not.
            if (illegalNameChar(folderPath.mid(folderPath.lastIndexOf(u'/') + 1)))
                return refuse(TskErr_InvalidFolder, illegalFolder, __LINE__);
            break;
        case Further::CollectionName: {
            const QString file = *stringValueOf(taskInfo, "QVHC_SRC_FILE_PATH");
            // Applies to page collections only; a PDF with ":" in its name passes. Only the last
            // suffix is dropped before the test, so "a:b.qvjpgs" is judged by "a:b".
            if (isJPGCollection(file) && illegalNameChar(QFileInfo(QDir::cleanPath(file)).completeBaseName()))
                return refuse(
                    TskErr_InvalidFolder,
                    QStringLiteral("TskErr_InvalidFolder: File name contains illegal char. Action=") +
                        action + QStringLiteral(", path=") + file,
                    __LINE__);
            break;
        }
        }
    }
    return {TskErr_OK, std::nullopt};
}

} // namespace qv::reg
