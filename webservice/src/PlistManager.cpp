/*
 * Builds the settings property list for a scan and reads the file paths out of a result property
 * list. Writing starts from a fixed table of defaults, lays the values of the request over it,
 * adds the session's folder and saves the whole under one fixed name in the export folder. Reading
 * goes down the nested lists and rejects the whole file at the first element of a wrong type. The
 * class keeps no state between calls apart from the defaults table, which is built once.
 */
#include "PlistManager.h"

#include "SessionManager.h"
#include "WebSDKLog.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qv::websdk {

namespace {

// Built on first use and shared from then on; C++ makes that first construction thread-safe.
// Callers get a const reference and have to copy the map before changing it.
const QVariantMap& scanningDefaults() {
    static const QVariantMap defaults = [] {
        QVariantMap m;
        // The values are qint64 on purpose: getScanningDefaultValue accepts just that type, so an
        // entry stored as a plain int would look as if it had no default.
        const std::pair<const char*, qint64> ints[] = {
            {"AutoComposite", 1},
            {"AutoScan", 1},
            {"BWBrightness", 0},
            {"BlankPageSkip", 1},
            {"CarrierSheetMode", 1},
            {"CarrierSheetSeparatePaperSize", 0},
            {"CarrierSheetSpreadPaperSize", 1},
            {"ColorMode", 1},
            {"Compression", 3},
            {"ContinueScan", 0},
            {"ContinueScanReturnPath", 1},
            {"DateFormat", 3},
            {"Deskew", 0},
            {"DocTypeDetection", 1},
            {"FileNameFormat", 6},
            {"Format", 1},
            {"LongPage", 0},
            {"MultiFeedControl", 2},
            {"NotRegisterToDazu", 1},
            {"PDFA", 0},
            {"PDFPageSplit", 0},
            {"PaperDeskew", 0},
            {"PaperProtection", 1},
            {"PaperSize", 0},
            {"Password", 0},
            {"QuvindraAI", 0},
            {"ReduceBleedThrough", 0},
            {"ReduceStraightLine", 1},
            {"Rotation", 1},
            {"ScanMode", 99},
            {"ScanType", 0},
            {"ScanningSide", 0},
            {"Searchable", 0},
            {"SearchableLang", 100},
            {"TextOnlyDocument", 0},
            {"eScanMode", 1},
        };
        for (const auto& [key, value] : ints)
            m.insert(QLatin1String(key), QVariant(value));
        // A placeholder that writeContentToPlist replaces with the session's folder. Being a
        // string, it makes getScanningDefaultValue return nothing for this key.
        m.insert(QStringLiteral("SaveFolder"), QString());
        return m;
    }();
    return defaults;
}

QString settingsFileName() {
    return QString::fromLatin1(qv::kSuitePrefix) +
           QStringLiteral(".QuvindraWebSDKService.QuvindraInfo.plist");
}

// Returns the folder when it exists and creates it with its missing parents when it does not. An
// unknown path, a file in its place or a failed creation all throw the same error.
QString getPlistExportToFolder() {
    const std::optional<QString> path = getPathFor(AppSpecificPath::PLIST_EXPORT_FOLDER);
    if (!path) throw SdkError{QV_SDK_Error::UnableToEnsurePlistExportFolder, {}};
    const QFileInfo info(*path);
    if (info.exists() && info.isDir()) return *path;
    if (info.exists()) {
        WS_LOG_ERROR("`" + *path + "` is a file, not a folder.");
        throw SdkError{QV_SDK_Error::UnableToEnsurePlistExportFolder, {}};
    }
    if (!QDir().mkpath(*path)) {
        WS_LOG_ERROR("Can't create the folder `" + *path + "`.");
        throw SdkError{QV_SDK_Error::UnableToEnsurePlistExportFolder, {}};
    }
    return *path;
}

// Never returns, so the callers below can go on using the checked values without an else branch.
[[noreturn]] void loadFailed(const char* what, const QString& path) {
    WS_LOG_ERROR(QStringLiteral("Plist file load failed. (%1 not exists.) (").arg(QLatin1String(what)) +
                 path + ")");
    throw SdkError{QV_SDK_Error::PlistLoadFailed, {}};
}

} // namespace

// Returns a fresh map on each call, so a caller may change its copy without touching the shared
// defaults.
QVariantMap PlistManager::defaultPlistData() {
    const QVariantMap launch{
        {"AppPath", QCoreApplication::applicationFilePath()},
        {"DisableScanButton", qint64(1)},
        {"Label", QStringLiteral("Quvindra Web SDK")},
        {"ProfileName", QStringLiteral("Quvindra Web SDK")},
        {"ProfileIcon", QStringLiteral("36")},
        {"ProfileDescription", QStringLiteral("Scan by Quvindra Web SDK")},
        {"ResultFileType", qint64(1)},
        {"SaveFolderMode", qint64(1)},
    };
    return {{"Application", QVariantMap{{"AppSetting", qint64(0)}}},
            {"Info", QVariantMap{{"IFVersion", qint64(22)}}},
            {"Launch", launch},
            {"Scanning", scanningDefaults()}};
}

// An unknown key yields an invalid QVariant, which fails the type test just as a non-integer entry
// does; both give nullopt.
std::optional<qint64> PlistManager::getScanningDefaultValue(const QString& key) {
    const QVariant value = scanningDefaults().value(key);
    if (value.typeId() != QMetaType::LongLong) return std::nullopt;
    return value.toLongLong();
}

qint64 PlistManager::getLegalScanningSideValue(std::optional<qint64> value) {
    if (value && (*value == 0 || *value == 1)) return *value;
    // The dereference, here and in the two methods below, relies on the key staying in the
    // defaults table as an integer.
    return *getScanningDefaultValue(QStringLiteral("ScanningSide"));
}

// Accepts 0 to 2; a missing value or one such as 3 becomes the default, 0.
qint64 PlistManager::getLegalContinueScanValue(std::optional<qint64> value) {
    if (value && *value >= 0 && *value <= 2) return *value;
    return *getScanningDefaultValue(QStringLiteral("ContinueScan"));
}

// Accepts 0 to 25 as well as 99 and 100. A missing value or one in the gap, such as 26, becomes
// the default, 100.
qint64 PlistManager::getLegalSearchableLangValue(std::optional<qint64> value) {
    if (value && ((*value >= 0 && *value <= 25) || *value == 99 || *value == 100)) return *value;
    return *getScanningDefaultValue(QStringLiteral("SearchableLang"));
}

QString PlistManager::getPlistExportFullPath() {
    return getPlistExportToFolder() + u'/' + settingsFileName();
}

// Each call replaces the one settings file, whose name does not depend on the session; the session
// shows only in SaveFolder.
QV_SDK_RETURN_VALUE PlistManager::writeContentToPlist(const QString& sessionId,
                                                      const ScanProperty& property) {
    QVariantMap data = defaultPlistData();
    QVariantMap scanning = data.value(QStringLiteral("Scanning")).toMap();
    for (int f = 0; f < ScanProperty::kFieldCount; ++f) {
        const auto field = ScanProperty::Field(f);
        std::optional<qint64> value = property.value(field);
        // A field that the request leaves out keeps its default from the table.
        if (!value) continue;
        if (field == ScanProperty::continueScan) value = getLegalContinueScanValue(value);
        if (field == ScanProperty::searchableLang) value = getLegalSearchableLangValue(value);
        scanning.insert(QLatin1String(ScanProperty::plistKey(field)), QVariant(*value));
    }
    bool folderFailed = false;
    try {
        scanning.insert(QStringLiteral("SaveFolder"), SessionManager::getSessionFolder(sessionId));
    } catch (const SdkError&) {
        // The failure is remembered rather than returned at once: the file is still written, with
        // SaveFolder left at its default, and the caller gets ErrorWriteFile at the end.
        folderFailed = true;
    }
    // toMap() gave a copy, so the edited group has to be put back or the changes would be lost.
    data.insert(QStringLiteral("Scanning"), scanning);
    QString path;
    try {
        path = getPlistExportFullPath();
    } catch (const SdkError&) {
        return QV_SDK_RETURN_VALUE::ErrorWriteFile;
    }
    // Written under a temporary name and renamed, so the daemon never reads half a file.
    QString error;
    if (!qv::plist::writePlist(path, data, qv::plist::Format::Xml, &error)) {
        WS_LOG_ERROR("Can't write the settings file. (" + path + ")", error);
        return QV_SDK_RETURN_VALUE::ErrorWriteFile;
    }
    return folderFailed ? QV_SDK_RETURN_VALUE::ErrorWriteFile : QV_SDK_RETURN_VALUE::Success;
}

// Collects every FilePath under CONTENTS, ContentsData and FileDataArray, in file order. One
// malformed element throws and discards what was gathered, whereas an empty ContentsData gives an
// empty list. The paths are returned unchecked; openFiles compares them with the session folder.
QStringList PlistManager::getScanFileInfo(const QString& filepath) {
    const QVariant root = qv::plist::readPlist(filepath);
    const QVariant contents = root.toMap().value(QStringLiteral("CONTENTS"));
    // Reading on before the type test does no harm, as toMap() on another type returns an empty
    // map; the test below then catches the mismatch at whichever level it occurred.
    const QVariant contentsData = contents.toMap().value(QStringLiteral("ContentsData"));
    if (root.typeId() != QMetaType::QVariantMap || contents.typeId() != QMetaType::QVariantMap ||
        contentsData.typeId() != QMetaType::QVariantList)
        loadFailed("CONTENTS or ContentsData", filepath);
    QStringList paths;
    for (const QVariant& element : contentsData.toList()) {
        const QVariant files = element.toMap().value(QStringLiteral("FileDataArray"));
        if (element.typeId() != QMetaType::QVariantMap || files.typeId() != QMetaType::QVariantList)
            loadFailed("FileDataArray", filepath);
        for (const QVariant& file : files.toList()) {
            const QVariant path = file.toMap().value(QStringLiteral("FilePath"));
            if (file.typeId() != QMetaType::QVariantMap || path.typeId() != QMetaType::QString)
                loadFailed("FilePath", filepath);
            paths << path.toString();
        }
    }
    return paths;
}

} // namespace qv::websdk
