/*
 * Turns a stored content record and a target document type into the input for a new OCR run: a
 * settings plist in a fresh working folder plus archived page records. create() checks the record,
 * first tries to reuse the raw scan images with their paper settings, and otherwise falls back to
 * copies of the finished result files. The outcome is kept in _hasRaw, and the message builders
 * near the end read that flag together with the fields the chosen route filled. Plists read
 * through readDataFromPath share one cache, and the test overrides for language and AI control
 * share one lock.
 */
#include "dazu/typechange/QVHOcrInfo.h"

#include "dazu/common/CLCommon.h"
#include "dazu/common/Routes/ContentFileChecks.h"

#include "QVDBManager/Constants.h"
#include "dazu/typechange/QVHUtility.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/bookmark/Bookmark.h"
#include "qv/fs/KeptAnswers.h"
#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::dazu {

namespace {

namespace S = ImgScanSettingPlistKey;
namespace I = ImgProPlistKey;
namespace D = DBPlistKey;
namespace C = ContentKey;

QString k(const char* s) {
    return QString::fromLatin1(s);
}

// The typed getters return nullopt both for a missing key and for a value of the wrong type, so
// callers handle the two alike. boolValue uses the same number check as intValue rather than a
// bool check of its own.
std::optional<qint64> intValue(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(k(key));
    if (!v.isValid() || !qv::plist::variantIsNumber(v)) return std::nullopt;
    return qv::plist::variantAsInteger(v);
}
std::optional<bool> boolValue(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(k(key));
    if (!v.isValid() || !qv::plist::variantIsNumber(v)) return std::nullopt;
    return qv::plist::variantAsBool(v);
}
std::optional<QString> stringValue(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(k(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}
std::optional<QVariantMap> mapValue(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(k(key));
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}
// A list whose elements are all dictionaries.
std::optional<QVariantList> mapListValue(const QVariant& v) {
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    const QVariantList list = v.toList();
    // One element that isn't a dictionary rejects the whole list. An empty list passes, so callers
    // that need at least one entry test for that themselves.
    for (const QVariant& e : list)
        if (e.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return list;
}

void log(const QString& text) {
    QVHUtility::log(text);
}

// Guards both overrides below; readers and setters take it, so a test can change a value while
// another thread asks for it.
std::mutex g_hookLock;
// Two levels of optional: the outer one says whether an override is set, the inner one is the
// answer to give. An override holding nullopt therefore imitates a system without a language,
// which differs from having no override.
std::optional<std::optional<QString>> g_languageHook;
std::optional<bool> g_aiHook;

} // namespace

// Stored numbers outside 1 to 4 are refused before the cast, so a damaged record can't yield a
// DocType without an enumerator name; create() then stops with "lack of docType".
std::optional<DocType> docTypeFromRawValue(qint64 v) {
    if (v < 1 || v > 4) return std::nullopt;
    return DocType(v);
}

// The number is written as the document mode on the raw route, as the OCR mode on the other route,
// and as the content type in the page registration, so changing a value here changes all three.
int contentTypeCode(DocType t) {
    switch (t) {
    case DocType::document:
        return 1;
    case DocType::bussinessCard:
        return 2;
    case DocType::receipt:
        return 3;
    case DocType::photo:
        return 4;
    }
    // Reached only by a value that matches no enumerator; it is then treated like a document.
    return 1;
}

// Names the dictionary inside the scan settings that holds the options of one type.
// convertToRawInfo passes the target type, so the OCR language comes from the block of the type
// being changed to, not the current one.
QString perTypeSettingsBlock(DocType t) {
    switch (t) {
    case DocType::document:
        return QStringLiteral("Document Settings");
    case DocType::photo:
        return QStringLiteral("Photo Settings");
    case DocType::bussinessCard:
        return QStringLiteral("Card Settings");
    case DocType::receipt:
        return QStringLiteral("Receipt Settings");
    }
    return {};
}

// These keys differ from the block names above because they index the language dictionary in the
// preferences plist. Photo has no key there: the empty string makes getLangCodeByDocType return
// nullopt, and convertToNoRawInfo skips the lookup for photos.
QString homeSettingsKey(DocType t) {
    switch (t) {
    case DocType::document:
        return QStringLiteral("Document");
    case DocType::bussinessCard:
        return QStringLiteral("Card");
    case DocType::receipt:
        return QStringLiteral("Receipt");
    case DocType::photo:
        return {};
    }
    return {};
}

// Returns an empty map for an empty path, a file that can't be statted, or a plist whose root
// isn't a dictionary, so callers can look up keys without a separate error path.
QVariantMap readDataFromPath(const QString& path) {
    if (path.isEmpty()) return {};
    // What a file read to, kept while the file is unchanged (the checks before a type change read the
    // scan settings of every selected content).
    static qv::fs::KeptAnswers<QVariantMap> kept;
    const std::string file = QFile::encodeName(path).toStdString();
    // The stat is taken before the read on purpose. If the file is rewritten while it is being
    // parsed, the answer is filed under the older state and doesn't pass for the new content.
    struct stat before {};
    const bool known = ::stat(file.c_str(), &before) == 0;
    if (!known) return {};
    if (auto answer = kept.find(file, before)) return *std::move(answer);
    const QVariant v = qv::plist::readPlist(path);
    QVariantMap map = v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
    kept.keep(file, before, map);
    return map;
}

// The id is used as a single folder name when the path of the scan result plist is built, hence no
// separators, no dot names, and no NUL, which would end the path early in the system calls.
bool isSafeContentID(const QString& id) {
    return !id.isEmpty() && id != u"." && id != u".." && !id.contains(u'/') && !id.contains(QChar(0));
}

// ---- sheets and paper settings ----

QString SheetInfo::rawName(int sheet, int side) {
    // Side is 1 for the face and 2 for the back, matching the numbers addPage reads from the
    // record.
    return QString::asprintf(TemplateRawName, sheet, side);
}

// Merges page records into one entry per sheet: records (sheet 3, side 1) and (sheet 3, side 2)
// leave a single sheet 3 with both flags set. It returns false only when the sheet number or side
// is missing or not numeric, and convertToRawInfo then gives up the raw route.
bool SheetInfos::addPage(const QVariantMap& record) {
    const auto number = intValue(record, SheetNumber);
    const auto side = intValue(record, SheetSide);
    if (!number || !side) return false;
    auto it = std::find_if(_sheets.begin(), _sheets.end(),
                           [&](const SheetInfo& s) { return s.sheetNumber == *number; });
    if (it == _sheets.end()) {
        SheetInfo s;
        s.sheetNumber = int(*number);
        _sheets.push_back(s);
        // push_back may reallocate the vector and invalidate the old iterator, so it is taken
        // again before the flags are set.
        it = _sheets.end() - 1;
    }
    if (*side == 1) it->hasFaceImage = true;
    if (*side == 2) it->hasBackImage = true;
    return true;
}

// Returns a sorted copy because page records may arrive in another order. convertToRawInfo numbers
// its files by position in this list, so sheets 5, 2 and 9 become file indexes 2, 1 and 3.
std::vector<SheetInfo> SheetInfos::sheets() const {
    std::vector<SheetInfo> sorted = _sheets;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SheetInfo& a, const SheetInfo& b) { return a.sheetNumber < b.sheetNumber; });
    return sorted;
}

// Reads the settings one sheet was scanned with. The sheet number and the eight values checked
// first are mandatory; a single missing one rejects the entry, as nothing is filled in by default
// for them.
std::optional<ScanPaperSetting> ScanPaperSetting::fromInfo(const QVariantMap& raw) {
    const auto sheet = intValue(raw, S::RawSheetNum);
    const auto param = mapValue(raw, S::ParamFromScan);
    if (!sheet || !param) return std::nullopt;
    const auto a3 = mapValue(*param, I::A3INFO);
    const auto imageParams = mapValue(*param, I::IMAGEPARAMS);
    const auto paperLength = intValue(*param, I::PAPERLENGTH);
    const auto separation = intValue(*param, I::SEPARATIONMODE);
    const auto unite = boolValue(*param, I::UNITEIMAGE);
    const auto resolution = intValue(*param, I::RESOLUTION);
    const auto mfeed = intValue(*param, I::MFEED);
    const auto pageType = intValue(*param, I::PAGETYPE);
    if (!a3 || !imageParams || !paperLength || !separation || !unite || !resolution || !mfeed || !pageType)
        return std::nullopt;
    ScanPaperSetting s;
    s.sheetNum = int(*sheet);
    s.a3Info = *a3;
    s.imageParams = *imageParams;
    s.paperLength = *paperLength;
    s.separationMode = *separation;
    s.uniteImage = *unite;
    s.resolution = *resolution;
    s.mfeed = *mfeed;
    s.pageType = *pageType;
    const auto face = intValue(*param, I::CSTYPEFACE);
    const auto back = intValue(*param, I::CSTYPEBACK);
    const auto reading = intValue(*param, I::READINGMETHOD);
    const auto a6 = boolValue(*param, I::ISA6CS);
    // With both side types and the reading method present, they are taken as stored, and a missing
    // A6 flag is derived: a face type of 2 means true. Otherwise the A6 flag is required and the
    // rest is derived from it, even if one side type was stored: true gives 2 for both sides and
    // reading method 0, false gives 0 throughout.
    if (face && back && reading) {
        s.csTypeFace = *face;
        s.csTypeBack = *back;
        s.readingMethod = *reading;
        s.IsA6CS = a6 ? *a6 : *face == 2;
    } else {
        if (!a6) return std::nullopt;
        s.IsA6CS = *a6;
        s.readingMethod = 0;
        s.csTypeFace = s.csTypeBack = *a6 ? 2 : 0;
    }
    return s;
}

// Lays the sheet out as a page event. A side without an image keeps the path that RawData started
// with, since convertToRawInfo sets a path only for sides that were recorded, and the page index
// is fixed at 0 because sheets are told apart by fileIndex.
QVariantMap RawData::dictionary() const {
    const ScanPaperSetting& p = paperSetting;
    return {{k(I::EventClass), k(I::smec)},
            {k(I::EventID), k(I::smap)},
            {k(I::FILEINDEX), fileIndex},
            {k(I::PAGEINDEX), 0},
            {k(I::IMAGEPATHFACE), faceImagePath},
            {k(I::IMAGEPATHBACK), backImagePath},
            {k(I::UNITEIMAGE), p.uniteImage},
            {k(I::A3INFO), p.a3Info},
            {k(I::PAPERLENGTH), p.paperLength},
            {k(I::SEPARATIONMODE), p.separationMode},
            {k(I::RESOLUTION), p.resolution},
            {k(I::MFEED), p.mfeed},
            {k(I::PAGETYPE), p.pageType},
            {k(I::IMAGEPARAMS), p.imageParams},
            {k(I::ISA6CS), p.IsA6CS},
            {k(I::CSTYPEFACE), p.csTypeFace},
            {k(I::CSTYPEBACK), p.csTypeBack},
            {k(I::READINGMETHOD), p.readingMethod}};
}

QByteArray RawData::getEncodedData() const {
    return qv::plist::archiveRecord(k(I::kArchiveType), dictionary());
}

// ---- languages ----

void OCRLang::setPreferredLanguageForTest(std::optional<std::optional<QString>> language) {
    std::lock_guard lock(g_hookLock);
    g_languageHook = std::move(language);
}

std::optional<QString> OCRLang::currentLanguageDesc() {
    {
        // The lock is held only for the override check and is released before the locale is
        // queried.
        std::lock_guard lock(g_hookLock);
        if (g_languageHook) return *g_languageHook;
    }
    const QStringList languages = QLocale().uiLanguages();
    if (languages.isEmpty() || languages.first().isEmpty()) return std::nullopt;
    return languages.first();
}

namespace {
// Rows are tried in order and the first matching prefix wins, so a longer tag must stand before
// the shorter one it begins with.
struct LangRow {
    const char* prefix;
    int code;
};
// Language tags come with hyphens ("zh-Hans-CN"); an older underscore form is read the same.
int lookupLang(const std::optional<QString>& lang, std::initializer_list<LangRow> rows, int fallback) {
    if (!lang) return fallback;
    // After this, "zh_Hans_CN" becomes "zh-Hans-CN" and matches the "zh-Hans" row. With the common
    // table that gives 2, while "zh-TW" matches neither script row and falls to plain "zh", giving
    // 10.
    const QString tag = QString(*lang).replace(u'_', u'-');
    for (const LangRow& row : rows) {
        const QString prefix = QString::fromLatin1(row.prefix);
        if (tag.startsWith(prefix, Qt::CaseSensitive)) return row.code;
    }
    return fallback;
}
} // namespace

// An absent language and an unlisted one both give 10, the same code as the "en" row.
int CommonOCRLang::convertLangStringToInt(const std::optional<QString>& lang) {
    return lookupLang(lang,
                      {{"ja", 1},   {"zh-Hans", 2}, {"zh-Hant", 3}, {"zh", 10},  {"ko", 4},   {"en", 10},
                       {"de", 11},  {"fr", 12},     {"it", 13},     {"es", 14},  {"pt", 15},  {"ru", 16},
                       {"sv", 310}, {"nb", 307},    {"fi", 304},    {"nl", 302}, {"da", 301}, {"el", 305},
                       {"hu", 306}, {"pl", 308},    {"cs", 300},    {"ro", 309}, {"tr", 17},  {"sq", 100},
                       {"id", 200}, {"th", 201},    {"vi", 202}},
                      10);
}

// Receipts use their own code range and also tell regions apart. "en-GB" gives 1013, whereas
// "en-NZ" has no row of its own and ends at "en" with 1000, so the regional rows must stay above
// the plain ones.
int ReceiptOCRLang::convertLangStringToInt(const std::optional<QString>& lang) {
    return lookupLang(lang,
                      {{"en-CA", 1002},
                       {"en-GB", 1013},
                       {"en-US", 1014},
                       {"en-AU", 1001},
                       {"en-SG", 1009},
                       {"en", 1000},
                       {"zh-Hans", 1004},
                       {"zh-Hant", 1012},
                       {"zh", 1000},
                       {"es", 1011},
                       {"fr-FR", 1005},
                       {"fr-CA", 1003},
                       {"fr", 1000},
                       {"de", 1006},
                       {"it", 1007},
                       {"ru", 1008},
                       {"ko", 1010},
                       {"ja", 1015}},
                      1000);
}

// ---- QVHOcrInfo ----

QVHOcrInfo::QVHOcrInfo()
    : PathComponents_QVHSettingPlist(QStringLiteral("Preferences/") + QLatin1String(qv::kSuitePrefix) +
                                     QStringLiteral(".QuvindraDazuSetting.plist")) {}

// False unless a test has set an override; regFinishInfo passes the answer on.
bool QVHOcrInfo::isShowAIControl() {
    std::lock_guard lock(g_hookLock);
    return g_aiHook.value_or(false);
}
void QVHOcrInfo::setShowAIControlForTest(std::optional<bool> v) {
    std::lock_guard lock(g_hookLock);
    g_aiHook = v;
}

// Looks up the user's OCR language for a type in the preferences plist, under the common block. It
// reads the file directly, without the cache of readDataFromPath. Nullopt covers a missing folder,
// a malformed plist, a type without a key and a value that isn't a number.
std::optional<qint64> QVHOcrInfo::getLangCodeByDocType(DocType type) {
    const QString prefs = QString::fromStdString(qv::paths::preferencesDir());
    if (prefs.isEmpty()) {
        log(QStringLiteral("UserLibrary is not found"));
        return std::nullopt;
    }
    const QString path =
        prefs + u'/' + QLatin1String(qv::kSuitePrefix) + QStringLiteral(".QuvindraDazuSetting.plist");
    const QVariant v = qv::plist::readPlist(path);
    const QVariantMap root = v.toMap();
    const auto common = mapValue(root, QVHSettingPlistKey::Common);
    const auto langs = common ? mapValue(*common, QVHSettingPlistKey::OCRLang) : std::nullopt;
    if (v.typeId() != QMetaType::QVariantMap || !langs) {
        log(QStringLiteral("QVHSettingPlist's content is wrong"));
        return std::nullopt;
    }
    const QString key = homeSettingsKey(type);
    if (key.isEmpty()) return std::nullopt;
    // The temporary byte array lives until the end of this full expression, so the pointer stays
    // valid during the call.
    return intValue(*langs, key.toLatin1().constData());
}

// File types 1 and 2 have a single result file; type 3 is a collection with one file per entry in
// documents. Other types give nullopt.
std::optional<QStringList> QVHOcrInfo::getFileList(const QVariantMap& record, int fileType) {
    if (fileType == 1 || fileType == 2) {
        if (const auto path = contentFilePath(record)) return QStringList{*path};
        log(QStringLiteral("try convert to NoRawInfo: (pdf/jpg) result file not exist"));
        return std::nullopt;
    }
    if (fileType != 3) return std::nullopt;
    const auto documents = mapListValue(record.value(k(C::documents)));
    if (!documents) {
        log(QStringLiteral("try convert to NoRawInfo: lack of <documents>"));
        return std::nullopt;
    }
    QStringList files;
    for (const QVariant& d : *documents) {
        const auto path = contentFilePath(d.toMap());
        // The collection is taken whole or not at all: one missing file fails the list, so no page
        // is silently dropped from the new OCR run.
        if (!path || !QFileInfo::exists(*path)) {
            log(QStringLiteral("try convert to NoRawInfo: (jpg collection) result file not exist"));
            return std::nullopt;
        }
        files << *path;
    }
    return files;
}

// The record is checked before the working folder is created, so early returns have nothing to
// clean up. Once the folder exists, failures have to leave through fail(), which removes it; a new
// failure exit below that point must do the same.
std::optional<QVHOcrInfo> QVHOcrInfo::create(const QVariantMap& record, DocType type) {
    QVHOcrInfo info;
    info._toDocType = type;
    const auto id = stringValue(record, C::contentId);
    // The id names folders below the store's content folder: nothing that leaves it.
    if (!id || !isSafeContentID(*id)) {
        log(QStringLiteral("lack of contentID"));
        return std::nullopt;
    }
    info._contentID = *id;
    const auto docRaw = intValue(record, C::docType);
    const auto doc = docRaw ? docTypeFromRawValue(*docRaw) : std::nullopt;
    if (!doc) {
        log(QStringLiteral("lack of docType"));
        return std::nullopt;
    }
    info._docType = *doc;
    const auto fileType = intValue(record, C::fileType);
    if (!fileType || *fileType == 4) {
        log(QStringLiteral("lack of fileType or fileType is other"));
        return std::nullopt;
    }
    info._fileType = int(*fileType);
    const auto working = QVHUtility::createWorkingPath();
    if (!working) {
        log(QStringLiteral("create working path failed"));
        return std::nullopt;
    }
    info._workingPath = *working;
    const auto fail = [&]() -> std::optional<QVHOcrInfo> {
        QVHUtility::cleanTmpSaveFolder(info._workingPath);
        return std::nullopt;
    };
    const auto files = getFileList(record, info._fileType);
    if (!files || files->isEmpty()) {
        log(QStringLiteral("No result file"));
        return fail();
    }
    info._fileList = *files;
    // The order matters: the raw route is preferred, and the fallback runs only if it was refused.
    // A refused raw attempt has changed none of the members, so the fallback starts from the same
    // state.
    info._hasRaw = info.convertToRawInfo(record);
    if (!info._hasRaw && !info.convertToNoRawInfo(record)) return fail();
    log(QStringLiteral("process as %1").arg(info._hasRaw ? QStringLiteral("Raw") : QStringLiteral("NoRaw")));
    return info;
}

// Checks that the raw images, their paper settings and the scan settings all fit together before
// it commits. Results are collected in locals and stored in members only after the last check,
// which keeps a refusal harmless for convertToNoRawInfo.
bool QVHOcrInfo::convertToRawInfo(const QVariantMap& record) {
    const auto refuse = [](const char* why) {
        log(QStringLiteral("try convert to RawInfo: ") + QLatin1String(why));
        return false;
    };
    const auto scanInfo = mapValue(record, C::scanInfo);
    const auto settingPath = scanInfo ? stringValue(*scanInfo, C::scanDataPath) : std::nullopt;
    if (!settingPath) return refuse("lack of <scanInfo> or <scanDataPath>");
    QVariantMap settings = readDataFromPath(*settingPath);
    const QVariant mode = settings.value(k(S::DocumentMode));
    // An empty map means that the settings file was absent or unusable. Only scans made in
    // automatic document mode go on; another mode sends the content to the fallback.
    if (settings.isEmpty() || !qv::plist::variantIsInteger(mode) ||
        qv::plist::variantAsInteger(mode) != DocumentMode_Auto)
        return refuse("lack of <document Mode> or <document Mode>=0");
    const QString contentFolder = QFileInfo(_fileList.first()).path();
    const auto block = mapValue(settings, perTypeSettingsBlock(_toDocType).toLatin1().constData());
    const auto ocrLang = block ? intValue(*block, S::OCRLang) : std::nullopt;
    if (!ocrLang) return refuse("lack of <OCR Lang>");
    const auto rawdatas = mapListValue(record.value(k(C::rawdatas)));
    if (!rawdatas || rawdatas->isEmpty()) return refuse("lack of <rawdatas>");
    const auto managed = stringValue(record, C::contentManagedPath);
    if (!managed) return refuse("lack of <contentManagedPath>");
    SheetInfos sheets;
    for (const QVariant& r : *rawdatas)
        if (!sheets.addPage(r.toMap())) return refuse("invalid raw data");
    const auto contentURL = qv::db::DefaultPathDirectory::contentURL();
    if (!contentURL) return refuse("failed to get contentFolder");
    // The first two characters of the id form an intermediate folder: id "ab12" leads to "ab/ab12"
    // below the scan result folder.
    const QString resultFile = QDir(qv::db::pathForFileURL(*contentURL))
                                   .filePath(ScanResultInfo + u'/' + _contentID.left(2) + u'/' + _contentID +
                                             u'/' + ScanResultPlist);
    const auto papers = readPaperSetting(resultFile);
    if (!papers) return refuse("failed to get paperSettings");
    const std::vector<SheetInfo> list = sheets.sheets();
    // Equal counts plus the lookup by sheet number below make sure that each sheet has its own
    // settings. It also refuses an empty settings list, since there is at least one sheet here.
    if (list.size() != papers->size())
        return refuse("count of sheetInfos isn't consistent with paperSettings");
    QList<QByteArray> records;
    for (size_t i = 0; i < list.size(); ++i) {
        const SheetInfo& sheet = list[i];
        RawData raw;
        // File indexes start at 1 and follow the sorted position, not the sheet number, so gaps in
        // the sheet numbers don't show up.
        raw.fileIndex = int(i) + 1;
        if (sheet.hasFaceImage) {
            raw.faceImagePath = QDir(*managed).filePath(SheetInfo::rawName(sheet.sheetNumber, 1));
            if (!QFileInfo::exists(raw.faceImagePath)) return refuse("face raw not exist");
        }
        if (sheet.hasBackImage) {
            raw.backImagePath = QDir(*managed).filePath(SheetInfo::rawName(sheet.sheetNumber, 2));
            if (!QFileInfo::exists(raw.backImagePath)) return refuse("back raw not exist");
        }
        const auto paper = std::find_if(papers->begin(), papers->end(), [&](const ScanPaperSetting& p) {
            return p.sheetNum == sheet.sheetNumber;
        });
        if (paper == papers->end()) return refuse("paper setting not found by sheet number");
        raw.paperSetting = *paper;
        records << raw.getEncodedData();
    }
    // The changes go into a copy in the working folder; the content's own settings file stays as
    // it was. For a receipt the mode becomes 3. imgProcessEnd later puts the automatic mode back
    // into this copy.
    settings.insert(k(S::DocumentMode), contentTypeCode(_toDocType));
    const QVariant force = settings.value(k(S::ForceGetMetaInfo));
    if (force.typeId() == QMetaType::Bool && force.toBool()) settings.insert(k(S::ForceGetMetaInfo), false);
    const QString newPath = QDir(_workingPath).filePath(ImgSettingFileName);
    if (!writeDataToPath(newPath, settings)) return refuse("failed to write the new scan settings");
    _rawDatas << records;
    _newSettingPath = newPath;
    _ocrLang = *ocrLang;
    _settingFile = *settingPath;
    _saveFolder = contentFolder;
    return true;
}

// Builds the OCR settings from scratch, as the raw images can't be used, taking over only the
// locale and resolution from stored scan settings if there are any. A missing settings file is no
// error here.
bool QVHOcrInfo::convertToNoRawInfo(const QVariantMap& record) {
    const auto scanInfo = mapValue(record, C::scanInfo);
    const QString settingPath =
        scanInfo ? stringValue(*scanInfo, C::scanDataPath).value_or(QString()) : QString();
    const QVariantMap stored = readDataFromPath(settingPath);
    const auto language = OCRLang::currentLanguageDesc();
    int locale = _toDocType == DocType::receipt ? ReceiptOCRLang::convertLangStringToInt(language)
                                                : CommonOCRLang::convertLangStringToInt(language);
    // A stored locale wins over the one derived from the current language, so the content keeps
    // the locale it was scanned with.
    if (const QVariant v = stored.value(k(S::LocaleInfo)); qv::plist::variantIsInteger(v))
        locale = int(*qv::plist::variantAsInteger(v));
    _localeInfoCode = locale;
    QVariantMap settings{{k(S::LocaleInfo), locale}, {k(S::OCRMode), contentTypeCode(_toDocType)}};
    // Photos keep 0, as the preferences hold no language for them. For the other types a missing
    // language is a failure, not a reason to use 0.
    qint64 ocrLang = 0;
    if (_toDocType != DocType::photo) {
        const auto code = getLangCodeByDocType(_toDocType);
        if (!code) {
            log(QStringLiteral("OCRLang is not found in QVHSettingPlist"));
            return false;
        }
        ocrLang = *code;
    }
    settings.insert(k(S::OCRLang), ocrLang);
    settings.insert(k(S::SearchableOCRLang), ocrLang);
    settings.insert(k(S::Resolution), stored.contains(k(S::Resolution)) ? stored.value(k(S::Resolution))
                                                                        : QVariant(Resolution));
    settings.insert(k(S::TitleRessult), HasTitleResult);
    // Only a change to a document needs the page count. It is checked for presence and isn't
    // copied into the settings.
    if (_toDocType == DocType::document && !qv::plist::variantIsInteger(record.value(k(C::totalPages)))) {
        log(QStringLiteral("try convert to NoRawInfo: lack of <totalPages>"));
        return false;
    }
    const QString newPath = QDir(_workingPath).filePath(OcrSettingFileName);
    if (!writeDataToPath(newPath, settings)) {
        log(QStringLiteral("try convert to NoRawInfo: failed to write the OCR settings"));
        return false;
    }
    _newSettingPath = newPath;
    QVariantList urls;
    // The OCR run gets copies rather than the stored files. One failed copy ends the attempt, and
    // create() then deletes the folder with the copies made so far.
    for (const QString& file : _fileList) {
        const auto copy = QVHUtility::copyFileForOCR(file, _workingPath);
        if (!copy) return false;
        urls << QUrl::fromLocalFile(*copy).toString();
    }
    // One record carries the URLs of all files, unlike the raw route, which archives one record
    // per sheet.
    _rawDatas << qv::plist::archiveRecord(k(I::kArchiveType), QVariantMap{{k(I::IMAGEPATH), urls}});
    return true;
}

// For file type 1 the first entry holds the settings of all sheets in its raw data array; for
// types 2 and 3 the settings are spread over the entries, which getPaperSettings sorts out.
std::optional<std::vector<ScanPaperSetting>> QVHOcrInfo::readPaperSetting(const QString& fromPath) const {
    const QVariantMap file = readDataFromPath(fromPath);
    const auto entries = mapListValue(file.value(k(S::ScanDataArray)));
    if (!entries || entries->isEmpty()) return std::nullopt;
    if (_fileType == 2 || _fileType == 3) return getPaperSettings(*entries);
    if (_fileType != 1) return std::vector<ScanPaperSetting>{};
    const auto raws = mapListValue(entries->first().toMap().value(k(S::RawDataArray)));
    if (!raws) return std::nullopt;
    std::vector<ScanPaperSetting> out;
    for (const QVariant& r : *raws) {
        const auto s = ScanPaperSetting::fromInfo(r.toMap());
        if (!s) return std::nullopt;
        out.push_back(*s);
    }
    return out;
}

// Judges by the second entry: if its first raw data has a back page number, that entry is the back
// of the first sheet. Fewer than two entries can't be a pair, so the answer is false; nullopt
// means that the raw data is missing.
std::optional<bool> QVHOcrInfo::isDoubleSided(const QVariantList& entries) {
    if (entries.size() < 2) return false;
    const auto raws = mapListValue(entries.at(1).toMap().value(k(S::RawDataArray)));
    if (!raws || raws->isEmpty()) return std::nullopt;
    return raws->first().toMap().contains(k(S::PageNumBack));
}

// Yields one setting per sheet. In double-sided scans front and back are neighbours, so every
// second entry is read: six entries give three settings, from indexes 0, 2 and 4. Single-sided,
// the same six give six. An odd count in a double-sided scan can't be paired and is refused.
std::optional<std::vector<ScanPaperSetting>> QVHOcrInfo::getPaperSettings(const QVariantList& entries) {
    const auto duplex = isDoubleSided(entries);
    if (!duplex) return std::nullopt;
    if (*duplex && entries.size() % 2 != 0) return std::nullopt;
    std::vector<ScanPaperSetting> out;
    for (qsizetype i = 0; i < entries.size(); i += *duplex ? 2 : 1) {
        const auto raws = mapListValue(entries.at(i).toMap().value(k(S::RawDataArray)));
        if (!raws || raws->isEmpty()) return std::nullopt;
        const auto s = ScanPaperSetting::fromInfo(raws->first().toMap());
        if (!s) return std::nullopt;
        out.push_back(*s);
    }
    return out;
}

// ---- messages ----

QVariantMap QVHOcrInfo::ocrStartInfo() const {
    QVariantMap archive{{k(I::PROCESSID), qint32(::getpid())}};
    if (_newSettingPath) archive.insert(k(I::SETTINGSPATH), *_newSettingPath);
    return {{k(I::EventClass), k(I::smec)},
            {k(I::EventID), k(I::smsi)},
            {k(I::smck), qv::plist::archiveRecord(k(I::kArchiveType), archive)}};
}

// Wraps the archived records in page events, in the order they were added: one per sheet for raw
// content, a single one otherwise.
QVariantList QVHOcrInfo::ocrPageInfos() const {
    QVariantList out;
    for (const QByteArray& r : _rawDatas)
        out << QVariantMap{{k(I::EventClass), k(I::smec)}, {k(I::EventID), k(I::smap)}, {k(I::smpo), r}};
    return out;
}

// Finish and cancel send the same event and differ only in this number, 1 for finish and 2 for
// cancel.
QVariantMap QVHOcrInfo::ocrEndInfo(int n) const {
    return {{k(I::EventClass), k(I::smec)}, {k(I::EventID), k(I::smei)}, {k(I::smok), n}};
}
QVariantMap QVHOcrInfo::ocrFinishInfo() const {
    return ocrEndInfo(1);
}
QVariantMap QVHOcrInfo::ocrCancelInfo() const {
    return ocrEndInfo(2);
}

// Restores the automatic mode that convertToRawInfo replaced. That route accepts only scans in
// this mode, so settings left with a fixed type would be refused at the next type change.
void QVHOcrInfo::imgProcessEnd() {
    if (!_hasRaw || !_newSettingPath) return;
    QVariantMap settings = readDataFromPath(*_newSettingPath);
    settings.insert(k(S::DocumentMode), DocumentMode_Auto);
    writeDataToPath(*_newSettingPath, settings);
}

// Adds to the engine's page results what registration needs. Raw content gets its save folder and
// OCR language; other content gets the type, format and working folder instead. Existing entries
// under the same keys are overwritten.
QVariantList QVHOcrInfo::regPageInfos(const QVariantList& results) const {
    QVariantList out;
    for (const QVariant& r : results) {
        QVariantMap m = r.toMap();
        m.insert(k(D::ContentID), _contentID);
        m.insert(k(D::HasRawFile), _hasRaw ? 1 : 0);
        if (_hasRaw) {
            m.insert(k(D::SaveFolderPath), _saveFolder.value_or(QString()));
            m.insert(k(D::OcrLanguage), _ocrLang.value_or(0));
        } else {
            m.insert(k(D::ContentType), contentTypeCode(_toDocType));
            m.insert(k(D::ScanFormat), _fileType);
            m.insert(k(D::WorkingPath), _workingPath);
        }
        out << m;
    }
    return out;
}

// HasRawFile is a bool here but the number 1 or 0 in regPageInfos, so keep the two apart when
// changing either.
QVariantMap QVHOcrInfo::regFinishInfo(int pageCount) const {
    return {{k(D::ContentID), _contentID},     {k(D::HasRawFile), _hasRaw},
            {k(D::WorkingPath), _workingPath}, {k(D::LastContent), LastContent},
            {k(D::ContentCount), pageCount},   {k(D::isShowAIControl), isShowAIControl()}};
}

// Error and cancel share this message, which names the working folder and carries the delete flag.
QVariantMap QVHOcrInfo::workingPathInfo() const {
    return {{k(D::WorkingPath), _workingPath}, {k(D::NeedDelete), NeedDelete}};
}
QVariantMap QVHOcrInfo::regErrorReInfo() const {
    return workingPathInfo();
}
QVariantMap QVHOcrInfo::regCancelInfo() const {
    return workingPathInfo();
}

} // namespace qv::dazu
