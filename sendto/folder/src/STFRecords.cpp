/*
 * Holds the records behind a folder save: a reader for the export result, the file set with an
 * exported and an edited copy, and the settings stored per profile. The reader turns the document
 * array into a map with numbered keys, and the file set copies that map twice so edits can be
 * compared with the original. Settings are changed in memory and reach the disk only through the
 * two save methods, which do nothing until a path and data have been set.
 */
#include "sendto/folder/STFRecords.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <sys/stat.h>

namespace qv::sendto::folder {

namespace {

const QString kTitle = QStringLiteral("Title");
const QString kFileDataArray = QStringLiteral("FileDataArray");
const QString kFilePath = QStringLiteral("FilePath");

qint64 integerOf(const QVariant& value, qint64 fallback = 0) {
    return plist::variantAsInteger(value).value_or(fallback);
}

} // namespace

// Numbers start at 1, so the first array entry is found under CONTENT1.
QString contentKey(int d) {
    return QStringLiteral("CONTENT%1").arg(d);
}

bool isAcceptedExportFile(const QString& path, const QStringList& folders) {
    if (path.isEmpty() || !QFileInfo(path).isAbsolute()) return false;
    struct stat st {};
    // lstat() does not follow a link, so a path that is itself a symbolic link is refused even if
    // it points to a regular file.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty()) return false;
    for (const QString& folder : folders) {
        const QString base = QFileInfo(folder).canonicalFilePath();
        // Both paths are resolved first, so links in parent folders and ".." do not count. The
        // added slash keeps /data/work2/a.pdf from matching the folder /data/work.
        if (!base.isEmpty() && real.startsWith(base + u'/')) return true;
    }
    return false;
}

QStringList acceptedExportFolders(const QString& exportResultPath) {
    QStringList folders{QFileInfo(exportResultPath).absolutePath(),
                        QString::fromStdString(paths::suiteSupportDir()),
                        QString::fromStdString(paths::workDir())};
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A documents folder set to the home folder is left out, as it would let in every file below
    // home.
    if (!documents.isEmpty() && documents != QDir::homePath()) folders << documents;
    return folders;
}

// ---- export-result reader ----

bool STFContentsPlistInfo::setPlistPath(const QString& path) {
    if (path.isNull()) return false;
    _strPlistPath = path;
    return true;
}

// Rebuilds the map from the file; the old content stays if the file is missing or is not a
// dictionary. Three entries with a count of 5 give CONTENT1 to CONTENT3 and a stored count of 3.
int STFContentsPlistInfo::readPlistInfo() {
    if (_strPlistPath.isEmpty() || !QFileInfo(_strPlistPath).isFile()) return kNoPlistFile;
    const QVariant read = plist::readPlist(_strPlistPath);
    if (read.typeId() != QMetaType::QVariantMap) return kPlistNotADictionary;
    const QVariantMap result = read.toMap();
    const QVariantMap contents = result.value(QStringLiteral("CONTENTS")).toMap();
    const bool notRegistered = integerOf(result.value(QStringLiteral("NOTREGISTERTOHOME"))) == 1;
    _dictContentsInfo.clear();
    _dictContentsInfo.insert(QStringLiteral("ProfileID"),
                             result.value(QStringLiteral("INFO")).toMap().value(QStringLiteral("ProfileID")));
    const qint64 count = integerOf(contents.value(QStringLiteral("ContentsCount")));
    const QVariantList data = contents.value(QStringLiteral("ContentsData")).toList();
    _dictContentsInfo.insert(QStringLiteral("ContentsCount"), count);
    for (qint64 d = 1; d <= count && d <= data.size(); ++d) {
        QVariantMap content = data.at(d - 1).toMap();
        QVariantList files = content.value(kFileDataArray).toList();
        for (QVariant& file : files) {
            QVariantMap record = file.toMap();
            // A new ID is made on each read, so IDs from two reads of the same file do not match.
            record.insert(QStringLiteral("FileID"),
                          QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
            if (notRegistered)
                content.insert(kTitle, QFileInfo(record.value(kFilePath).toString()).completeBaseName());
            file = record;
        }
        content.insert(kFileDataArray, files);
        content.insert(QStringLiteral("ContentID"), d);
        _dictContentsInfo.insert(contentKey(int(d)), content);
    }
    // A count beyond the entries present counts only the entries there are.
    if (count > data.size()) _dictContentsInfo.insert(QStringLiteral("ContentsCount"), qint64(data.size()));
    return kRecordOK;
}

// Reads the file again on each call, which also reaches top-level keys that readPlistInfo() does
// not keep, such as NOTREGISTERTOHOME.
QVariant STFContentsPlistInfo::objectForKey(const QString& key) const {
    if (key.isNull() || _strPlistPath.isEmpty() || !QFileInfo::exists(_strPlistPath)) return {};
    return plist::readPlist(_strPlistPath).toMap().value(key);
}

// ---- file-set record ----

void STFFiles::setOldContentsInfo(const QStringList& paths) {
    STFContentsPlistInfo reader;
    // An empty list yields a null string, which is refused; the read then finds no path and both
    // copies stay empty, so the document count reads as 0.
    reader.setPlistPath(paths.value(0));
    reader.readPlistInfo();
    // QVariant containers are values: the edited copy shares nothing with the exported one.
    _dictOldContentsInfo = reader.getContentsInfoDict();
    _dictContentsInfo = _dictOldContentsInfo;
    if (integerOf(reader.objectForKey(QStringLiteral("NOTREGISTERTOHOME"))) != 1) return;
    const qint64 count = integerOf(_dictContentsInfo.value(QStringLiteral("ContentsCount")));
    for (int d = 1; d <= count; ++d) {
        QVariantMap content = _dictContentsInfo.value(contentKey(d)).toMap();
        // Only the edited copy takes the display name as its title; the exported copy keeps the
        // title it was read with.
        if (content.contains(QStringLiteral("DisplayName")))
            content.insert(kTitle, content.value(QStringLiteral("DisplayName")));
        _dictContentsInfo.insert(contentKey(d), content);
    }
}

void STFFiles::addEditedNumber(const QString& key) {
    if (key.isEmpty()) return;
    // Removing the key first keeps it unique and orders the list by latest edit: 1, 2, 1 ends as
    // 2, 1.
    _arrEditedNumber.removeAll(key);
    _arrEditedNumber.append(key);
}

// Sizes are in units of 1,000,000 bytes, so 2,500,000 bytes give 2.5. A missing file gives 0 here,
// unlike in getContentSize().
float STFFiles::getFileSize(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return 0;
    return float(info.size()) / 1000000.0f;
}

float STFFiles::getContentSize(const QVariantMap& content) {
    QStringList paths;
    const QVariantList files = content.value(kFileDataArray).toList();
    const qint64 count = integerOf(content.value(QStringLiteral("FileCount")));
    for (qint64 i = 0; i < count && i < files.size(); ++i) {
        const QString path = files.at(i).toMap().value(kFilePath).toString();
        if (!path.isEmpty()) paths << path;
    }
    float bytes = 0;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // One missing file makes the whole size -1, which sets it apart from a document that is
        // really empty. Records without a path are skipped beforehand.
        if (!info.exists()) return -1;
        bytes += float(info.size());
    }
    return bytes / 1000000.0f;
}

// ---- settings record ----

QString STFPlistInfo::defaultPlistPath() {
    return QDir(QString::fromStdString(paths::preferencesDir()))
        .filePath(QString::fromLatin1(kSuitePrefix) + QStringLiteral(".DirSavePlugin.plist"));
}

bool STFPlistInfo::setPlistPath(const QString& path) {
    if (path.isNull()) return false;
    _strPlistPath = path;
    return true;
}

// Supplies the defaults and marks the section as present; until then setPlistConfig() and
// addObject() drop what they are given.
int STFPlistInfo::resetPlistConfig() {
    _dictPlistInfo = QVariantMap{
        {QStringLiteral("STFPreview"), 1},
        {QStringLiteral("STFDeleteFile"), 1},
        {QStringLiteral("STFAddPath"), 1},
        {QStringLiteral("STFSaveFolderDisplay"), 1},
        {QStringLiteral("STFFlieNameHistory"), QVariantList()},
        {QStringLiteral("STFNetworkHistory"), QVariantList()},
        {QStringLiteral("STFNetworkFolderInfoHistory"), QVariantList()},
        {QStringLiteral("STFServerList"), QVariantList()},
        {QStringLiteral("STFLocalFolderHistory"), QVariantList()},
        {QStringLiteral("STFLocalFolderInfoHistory"), QVariantList()},
    };
    _hasSection = true;
    return kRecordOK;
}

int STFPlistInfo::readPlistConfig(const QString& profileId) {
    if (_strPlistPath.isEmpty()) return kNoPlistFile;
    // Defaults go in first and stored values are laid over them, so a key missing from an older
    // section still has a value. A missing file therefore counts as success.
    resetPlistConfig();
    if (!QFileInfo::exists(_strPlistPath)) return kRecordOK;
    const QVariantMap stored = plist::readPlist(_strPlistPath).toMap().value(profileId).toMap();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        _dictPlistInfo.insert(it.key(), it.value());
    return kRecordOK;
}

bool STFPlistInfo::savePlistConfig(const QString& profileId) {
    if (_strPlistPath.isEmpty() || !_hasSection) return false;
    // The file is read again so that the sections of other profiles survive the write; only this
    // profile's entry is replaced. Three of the values are also copied to the top level, outside
    // any profile.
    QVariantMap whole = plist::readPlist(_strPlistPath).toMap();
    whole.insert(profileId, _dictPlistInfo);
    for (const char* key : {"STFPreview", "STFDeleteFile", "STFAddPath"})
        whole.insert(QLatin1String(key), _dictPlistInfo.value(QLatin1String(key)));
    QDir().mkpath(QFileInfo(_strPlistPath).absolutePath());
    return plist::writePlist(_strPlistPath, whole, plist::Format::Xml);
}

QVariant STFPlistInfo::getConfigForKey(const QString& key) const {
    if (key.isNull()) return {};
    // The launch mode comes from the setting file's data once that is present, whatever the case
    // of the key; other keys are matched exactly in the profile's section.
    if (key.compare(QStringLiteral("LaunchMode"), Qt::CaseInsensitive) == 0 && _hasSetting)
        return _dictSettingPlistInfo.value(QStringLiteral("LaunchMode"));
    if (!_hasSection) return {};
    return _dictPlistInfo.value(key);
}

void STFPlistInfo::setPlistConfig(const QVariant& value, const QString& key) {
    if (_hasSection) _dictPlistInfo.insert(key, value);
}

void STFPlistInfo::addObject(const QString& value, const QString& arrayKey) {
    if (!_hasSection) return;
    QVariantList list = _dictPlistInfo.value(arrayKey).toList();
    if (!list.isEmpty()) {
        const qsizetype at = list.indexOf(QVariant(value));
        if (at >= 0)
            list.removeAt(at);
        else if (list.size() == 10)
            list.removeLast();
    }
    list.prepend(value);
    _dictPlistInfo.insert(arrayKey, list);
}

QString STFPlistInfo::launcherInfoPlistPath() {
    return QDir(QString::fromStdString(paths::resourceDir("DirSaveLauncher")))
        .filePath(QStringLiteral("QuvindraInfo.plist"));
}

bool STFPlistInfo::readSettingPlistConfig() {
    // The setting file the launcher's information plist names, else the default name.
    const QString named = plist::readPlist(launcherInfoPlistPath())
                              .toMap()
                              .value(QStringLiteral("Application"))
                              .toMap()
                              .value(QStringLiteral("SettingFile"))
                              .toString();
    const QString name =
        !named.isEmpty() && !named.contains(u'/') && named != QLatin1String("..")
            ? named
            : QString::fromLatin1(kSuitePrefix) + QStringLiteral(".DirSavePluginSetting.plist");
    // Stored before the read, so that after a failed read resetSettingPlistConfig() followed by a
    // save still has a file to write.
    _strSettingPlistPath = QDir(QString::fromStdString(paths::preferencesDir())).filePath(name);
    const QVariant read = plist::readPlist(_strSettingPlistPath);
    if (read.typeId() != QMetaType::QVariantMap) return false;
    _dictSettingPlistInfo = read.toMap();
    _hasSetting = true;
    // The data stays loaded although the result is false; a caller that then resets replaces it
    // with a map holding only LaunchMode.
    if (!_dictSettingPlistInfo.contains(QStringLiteral("LaunchMode"))) return false;
    _nLaunchMode = int(integerOf(_dictSettingPlistInfo.value(QStringLiteral("LaunchMode"))));
    return true;
}

bool STFPlistInfo::saveSettingPlistConfig() {
    if (_strSettingPlistPath.isEmpty() || !_hasSetting) return false;
    QDir().mkpath(QFileInfo(_strSettingPlistPath).absolutePath());
    return plist::writePlist(_strSettingPlistPath, _dictSettingPlistInfo, plist::Format::Xml);
}

bool STFPlistInfo::resetSettingPlistConfig() {
    _dictSettingPlistInfo = QVariantMap{{QStringLiteral("LaunchMode"), _nLaunchMode}};
    _hasSetting = true;
    return true;
}

void STFPlistInfo::setLaunchMode(int mode) {
    // Kept even when no setting data is loaded, because resetSettingPlistConfig() builds its map
    // from this field.
    _nLaunchMode = mode;
    if (_hasSetting) _dictSettingPlistInfo.insert(QStringLiteral("LaunchMode"), mode);
}

} // namespace qv::sendto::folder
