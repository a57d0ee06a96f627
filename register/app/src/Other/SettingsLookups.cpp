/*
 * Looks up single values in property lists that other programs write (the home application's
 * preferences, a scan's settings, a content's ScanResultInfo.plist) and in the engine's own bundle
 * information. Most lookups go the same way: read the file, take one group from it, take a number
 * or text from the group, and put a fixed default in place of whatever is missing or of the wrong
 * type. Nothing is kept between calls, so no order of calls is needed. The title functions read no
 * file and only shorten or clean text.
 */
#include "SettingsLookups.h"

#include "MRCCommon.h"

#include "EngineStrings.h"

#include "QVDBManager/Constants.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

#include <QFileInfo>

#include <memory>

namespace qv::reg {

namespace {

// The results for a language that is not set. Receipts get their own one from the home
// application's settings, but not from a scan's settings, where kNoOCRLanguage serves the receipt
// group too.
constexpr int64_t kNoOCRLanguage = 99;
constexpr int64_t kReceiptDefaultLanguage = 1000;

// An unreadable file or a missing group gives an empty map, so callers go straight on to their own
// defaults without an error case.
QVariantMap commonGroup() {
    return getPreferencesForQuvindraDazuSetting().value_or(QVariantMap()).value("Common").toMap();
}

// Absent is kept apart from 0, which matters to callers: a stored 0 is a choice, a missing key
// takes the default.
std::optional<int64_t> numberAt(const QVariantMap& m, const char* key) {
    return qv::plist::variantAsInteger(m.value(QLatin1String(key)));
}

// The scan settings' group of a content kind; kinds other than 2 to 4 read the document group.
QVariantMap scanGroup(const QVariantMap& settings, int64_t contentType) {
    const char* group = "Document Settings";
    if (contentType == 2) group = "Card Settings";
    if (contentType == 3) group = "Receipt Settings";
    if (contentType == 4) group = "Photo Settings";
    return settings.value(QLatin1String(group)).toMap();
}

QVariantMap readDictionary(const QString& path) {
    if (path.isEmpty()) return {};
    return qv::plist::readPlist(path).toMap();
}

} // namespace

std::optional<QVariantMap> getPreferencesForQuvindraDazuSetting() {
    const QString path = QString::fromStdString(qv::paths::preferencesDir()) + u'/' +
                         QLatin1String(qv::kSuitePrefix) + QStringLiteral(".QuvindraDazuSetting.plist");
    const QVariant v = qv::plist::readPlist(path);
    // The type is checked before the conversion because toMap() turns anything else into an empty
    // map; this way an empty dictionary counts as present and an unreadable file does not.
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

std::optional<QVariantMap> getPreferencesForDirSavePlugin() {
    const QString path = QString::fromStdString(qv::paths::preferencesDir()) + u'/' +
                         QLatin1String(qv::kSecondPrefix) + QStringLiteral(".Quvindra.DirSavePlugin.plist");
    const QVariant v = qv::plist::readPlist(path);
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

// Photos have no entry of their own here and get 99 whatever the file says, as does a kind outside
// the enumeration.
int64_t getOCRLanguageFromSettingFile(QVContentType contentType) {
    const QVariantMap lang = commonGroup().value("OCRLang").toMap();
    switch (contentType) {
    case QVContentType::Doc:
        return numberAt(lang, "Document").value_or(kNoOCRLanguage);
    case QVContentType::Card:
        return numberAt(lang, "Card").value_or(kNoOCRLanguage);
    case QVContentType::recepit:
        return numberAt(lang, "Receipt").value_or(kReceiptDefaultLanguage);
    case QVContentType::Photo:
        break;
    }
    return kNoOCRLanguage;
}

DazuFolderType getFolderTypeFromSettingFile() {
    const QVariantMap folder = commonGroup().value("Folder").toMap();
    auto type = numberAt(folder, "FolderType");
    // The second key is read only when the first is absent. FolderType 0 with RootFolderType 1 is
    // therefore local.
    if (!type) type = numberAt(folder, "RootFolderType");
    // Only 1 names a network volume; any other number reads as local.
    return type == 1 ? DazuFolderType::Net : DazuFolderType::Local;
}

bool isNeedFeedback() {
    const QVariant v = commonGroup().value("InfoAutoHosei");
    // Only a stored boolean counts. A number, even 0, reads as true, the same as a missing key.
    return v.typeId() == QMetaType::Bool ? v.toBool() : true;
}

int64_t getOCRLanguageFromScanSettingFile(QVContentType contentType, const QString& settingFilePath) {
    return numberAt(scanGroup(readDictionary(settingFilePath), int64_t(contentType)), "OCR Lang")
        .value_or(kNoOCRLanguage);
}

int64_t Common::getTitleExtractMode(const QString& settingPath, int64_t contentType) {
    return numberAt(scanGroup(readDictionary(settingPath), contentType), "Get Title").value_or(1);
}

QString Common::trimContentTitle(const QString& title) {
    return substringToIndexEnsureCharacterIntegrity(title, 64);
}

QString Common::trimString(const QString& string, qsizetype length) {
    // A negative length passes this test and is raised to 0 below, giving an empty string.
    if (string.size() <= length) return string;
    qsizetype cut = std::max<qsizetype>(0, length);
    // A character outside the basic plane is kept whole or left out, never cut in two.
    if (cut > 0 && string[cut - 1].isHighSurrogate()) --cut;
    return string.left(cut);
}

std::optional<QString> Common::getTitle(const std::optional<QString>& title) {
    if (!title) return std::nullopt;
    // Going through UTF-8 and back leaves no unpaired surrogate in a title that becomes a file
    // name.
    QString t = QString::fromUtf8(title->toUtf8());
    t.remove(u'/');
    t.remove(u':');
    // Leading dots go last, since removing the separators can bring new ones to the front: "./.:a"
    // becomes "..a" and then "a". A title made only of these characters ends up empty, not absent.
    while (t.startsWith(u'.'))
        t.remove(0, 1);
    return t;
}

// Returns a pattern in each case, falling back to yyyyMMdd. The unnamed flag has no effect.
std::optional<QString> Common::getDateFormat(const QString& settingPath, int64_t contentType, bool) {
    const QString fallback = QStringLiteral("yyyyMMdd");
    if (contentType < 1 || contentType > 4) return fallback;
    const QVariantMap settings = readDictionary(settingPath);
    const QVariant group = settings.value(QLatin1String(contentType == 2   ? "Card Settings"
                                                        : contentType == 3 ? "Receipt Settings"
                                                        : contentType == 4 ? "Photo Settings"
                                                                           : "Document Settings"));
    if (group.typeId() != QMetaType::QVariantMap) return fallback;
    const auto n = numberAt(group.toMap(), "Scan Date Format");
    if (!n) return fallback;
    // The table key is the localized prefix followed by the format number. Number 5 ends the key
    // in "5", or in "51" when Locale Info is 1 and RegionType is 0; a missing value of either adds
    // nothing.
    QString key = localizedString(QStringLiteral("scan_date_format_key")) + QString::number(*n);
    if (numberAt(settings, "Locale Info") == 1 && numberAt(settings, "RegionType") == 0 &&
        (*n == 2 || *n == 5 || *n == 8))
        key += u'1';
    // A format number the table does not know keeps the default pattern.
    return qv::strings::hasLocalizedString(key) ? localizedString(key) : fallback;
}

QString scanResultInfoPath(const QString& contentID) {
    const QString folder = qv::db::pathForFileURL(
        qv::db::DefaultPathDirectory::url(qv::db::DefaultPathDirectory::content).value_or(QString()));
    QString content = folder;
    // Trailing slashes are dropped so that the joined path has single ones. The identifier "AB12"
    // gives .../ScanResultInfo/AB/AB12/ScanResultInfo.plist.
    while (content.endsWith(u'/'))
        content.chop(1);
    return content + QStringLiteral("/ScanResultInfo/") + contentID.left(2) + u'/' + contentID +
           QStringLiteral("/ScanResultInfo.plist");
}

std::optional<QVariantMap> getScanResultInfo(const QString& contentID) {
    // An identifier that could leave the content folder names no content.
    if (contentID.isEmpty() || contentID.contains(u'/') || contentID.startsWith(u'.')) return std::nullopt;
    const QVariant v = qv::plist::readPlist(scanResultInfoPath(contentID));
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

QString sharedSettingsDomain() {
    return QLatin1String(qv::kSuitePrefix) + QStringLiteral(".QuvindraShared");
}

QString getPswInfoWithDic(const std::optional<QVariantMap>& scanSetting,
                          const std::optional<QString>& contentID, int64_t contentType, bool isNeedDecrypt) {
    if (contentType < 0 || !contentID || !scanSetting) return {};
    int64_t kind = contentType;
    // The settings group is chosen by the first source that has a say: a nonzero Document Mode,
    // then the content's recorded ContentType, then the caller's kind. With mode 0, a recorded 3
    // and contentType 1, the receipt group is read. The recorded information is not opened when
    // the mode decides.
    if (const auto mode = numberAt(*scanSetting, "Document Mode"); mode && *mode != 0) {
        kind = *mode;
    } else if (const auto info = getScanResultInfo(*contentID)) {
        if (const auto type = numberAt(*info, "ContentType")) kind = *type;
    }
    // Unlike scanGroup, a kind outside 1 to 4 does not fall back to the document group but gives
    // no password. A contentType of 0 is let through above because the mode or the record may
    // still replace it.
    const char* name = kind == 1   ? "Document Settings"
                       : kind == 2 ? "Card Settings"
                       : kind == 3 ? "Receipt Settings"
                       : kind == 4 ? "Photo Settings"
                                   : nullptr;
    if (!name) return {};
    const QVariant group = scanSetting->value(QLatin1String(name));
    if (group.typeId() != QMetaType::QVariantMap) return {};
    const QVariantMap g = group.toMap();
    // Only an explicit 0 turns the password off; without the key, a stored password is still used.
    if (numberAt(g, "SavePassword") == 0) return {};
    const QVariant stored = g.value(QStringLiteral("Password"));
    if (stored.typeId() != QMetaType::QString) return {};
    if (!isNeedDecrypt) return stored.toString();
    return openStoredPassword(stored.toString(), storedPasswordKey()).value_or(QString());
}

QString getPswInfo(const QString& settingPath, const std::optional<QString>& contentID, int64_t contentType,
                   bool isNeedDecrypt) {
    // An empty path or an unreadable file is passed on as absent settings, which give an empty
    // password.
    const QVariant v = settingPath.isEmpty() ? QVariant() : qv::plist::readPlist(settingPath);
    return getPswInfoWithDic(v.typeId() == QMetaType::QVariantMap ? std::optional(v.toMap()) : std::nullopt,
                             contentID, contentType, isNeedDecrypt);
}

QString engineBundleInfoPath() {
    return QString::fromStdString(qv::paths::resourceDir("QvhRegister")) + QStringLiteral("/Info.plist");
}

namespace {
QVariantMap engineBundleInfo() {
    return qv::plist::readPlist(engineBundleInfoPath()).toMap();
}
} // namespace

bool needRemoveWorkingPath() {
    return qv::plist::variantAsBool(engineBundleInfo().value(QStringLiteral("RemoveWorkingPath")))
        .value_or(true);
}

QString getQvDazuVersion() {
    const QVariant main = engineBundleInfo().value(QStringLiteral("QuvindraDazuMainPath"));
    if (main.typeId() != QMetaType::QString || main.toString().isEmpty()) return QStringLiteral("0.0.0");
    // The bundle's information file is "Info.plist"; a case-sensitive file system may hold either.
    const QString contents = main.toString() + QStringLiteral("/Contents/");
    QString path = contents + QStringLiteral("info.plist");
    if (!QFileInfo::exists(path)) path = contents + QStringLiteral("Info.plist");
    const QVariant info = qv::plist::readPlist(path);
    // If neither spelling of the file can be read, the map is empty and the version is not a
    // string, so the result is 0.0.0.
    const QVariant version = info.toMap().value(QStringLiteral("CFBundleShortVersionString"));
    return version.typeId() == QMetaType::QString ? version.toString() : QStringLiteral("0.0.0");
}

} // namespace qv::reg
