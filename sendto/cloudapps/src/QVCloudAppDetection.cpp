// The cloud-storage clients: where each is installed, which file records its synchronised folders,
// how that file is read, and which of the folders can take scans.
#include "sendto/cloudapps/QVCloudAppDetection.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/volumes/Volumes.h"
#include "qv/workspace/Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStringDecoder>
#include <QUrl>

#include <sqlite3.h>

namespace qv::cloudapps {

const char CloudAppInfoKey_ID[] = "CloudAppID";
const char CloudAppInfoKey_Name[] = "CloudAppName";
const char CloudAppInfoKey_CurrentSyncPaths[] = "CurrentSyncPaths";
const char SyncPathsDidChangeNotification[] = "SyncPathsDidChangeNotification";
const char SyncSubFolderName[] = "Quvindra";
const char CloudSettingPlistFolderPathComponent[] = "Quelt/Quvindra Zove";
const char CloudAppSettingPlistKey_Setting[] = "QVOCloudClientSettings";
const char CloudAppSettingPlistKey_Version[] = "Version";
const char CloudAppSettingInfoKey_Path[] = "PathOfCloudClientSetting";

const char GOOGLEDRIVE_APP_BUNDLE_ID[] = "com.google.GoogleDrive";
const char GOOGLEDRIVE_APP_BUNDLE_ID_NEW[] = "com.google.drivefs";
const char GOOGLEDRIVE_DB_FILE_PATH[] = "Google/Drive/sync_config.db";
const char GOOGLEDRIVE_DB_FILE_PATH2[] = "Google/Drive/user_default/sync_config.db";
const char GOOGLEDRIVE_DB_FILE_PATH_NEW[] = "Google/DriveFS/root_preference_sqlite.db";
const char GOOGLEDRIVE_DB_KEY_NAME[] = "data_value";
const char GOOGLEDRIVE_DB_KEY_NAME_NEW[] = "last_seen_absolute_path";
const char KEY_NAME_SYNCTARGETS[] = "SyncTargets";
const char KEY_NAME_MYDRIVENAME[] = "com.google.drivefs.MyDriveName";

namespace {

constexpr char kDropboxBundleId[] = "com.getdropbox.dropbox";
constexpr char kOneDriveBundleId[] = "com.microsoft.OneDrive";
constexpr char kOneDriveMacBundleId[] = "com.microsoft.OneDrive-mac";
// Statements of fixed text; the values go in as bound parameters.
constexpr char kSqlRoots[] = "select last_seen_absolute_path from roots where is_my_drive=?1;";
constexpr char kSqlOldRoot[] = "select data_value from data where entry_key=?1;";
constexpr char kOldRootKey[] = "local_sync_root_path";

QString homePath() {
    return QString::fromStdString(qv::paths::homeDir());
}
// "~/Library/Application Support/<rest>"
QString supportPath(const QString& rest) {
    return QString::fromStdString(qv::paths::applicationSupportDir()) + u'/' + rest;
}
// "~/Library/Preferences/<rest>"
QString preferencesPath(const QString& rest) {
    return QString::fromStdString(qv::paths::configHome()) + u'/' + rest;
}

bool isFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

// Whole-component containment.
bool isUnder(const QString& path, const QString& root) {
    if (root.isEmpty()) return false;
    if (path == root) return true;
    return path.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

// A folder named by a client's settings is taken only when it really lies in the user's home or
// on a mounted volume (a symlink leading elsewhere is refused).
bool isAcceptedLocation(const QString& folder) {
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty()) return false;
    const QString home = QFileInfo(homePath()).canonicalFilePath();
    if (isUnder(real, home)) return true;
    return qv::volumes::volumeRootOf(real.toStdString()).has_value();
}

QString appNameFor(const QString& bundleId, const QString& fallback) {
    if (auto app = qv::workspace::applicationForDesktopId((bundleId + ".desktop").toStdString()))
        if (!app->name.empty()) return QString::fromStdString(app->name);
    return fallback;
}

// Rows of one column of a read-only query with one bound text or integer.
std::optional<QStringList> queryColumn(const QString& dbPath, const char* sql, const QVariant& parameter,
                                       int* errorCode = nullptr) {
    if (dbPath.isEmpty() || !isFile(dbPath)) return std::nullopt;
    const QByteArray uri = QUrl::fromLocalFile(dbPath).toEncoded() + "?immutable=1";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return std::nullopt;
    }
    sqlite3_busy_timeout(db, 3000);
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    std::optional<QStringList> rows;
    if (rc == SQLITE_OK) {
        if (parameter.typeId() == QMetaType::Int)
            sqlite3_bind_int(stmt, 1, parameter.toInt());
        else {
            const QByteArray text = parameter.toString().toUtf8();
            sqlite3_bind_text(stmt, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        QStringList values;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            const QString value = text ? QString::fromUtf8(text) : QString();
            if (!value.isEmpty()) values << value;
        }
        if (rc == SQLITE_DONE) rows = values;
    }
    if (!rows && errorCode) *errorCode = rc;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

} // namespace

// ---- helpers

std::optional<QString> QVCCommonFunc::stringWithBase64EncodedString(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    QByteArray bytes;
    quint32 group = 0;
    int count = 0;
    for (QChar c : text) {
        if (c.unicode() > 0x7f) return std::nullopt;
        const char ch = char(c.unicode());
        int value;
        if (ch >= 'A' && ch <= 'Z')
            value = ch - 'A';
        else if (ch >= 'a' && ch <= 'z')
            value = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9')
            value = ch - '0' + 52;
        else if (ch == '+')
            value = 62;
        else if (ch == '/')
            value = 63;
        else if (ch == '=' || ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v')
            continue;
        else
            return std::nullopt;
        group = (group << 6) | quint32(value);
        if (++count == 4) {
            bytes.append(char(group >> 16)).append(char(group >> 8)).append(char(group));
            group = 0;
            count = 0;
        }
    }
    if (count == 1) return std::nullopt;
    if (count == 3) bytes.append(char(group >> 10)).append(char(group >> 2));
    if (count == 2) bytes.append(char(group >> 4));
    if (bytes.isEmpty()) return std::nullopt;
    return QString::fromUtf8(bytes.constData()); // up to the first NUL
}

bool QVCCommonFunc::isFilePaths(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size()) return false;
    for (const QString& path : a)
        if (!b.contains(path)) return false;
    return true;
}

std::optional<QString> QVCCommonFunc::convertToUT8String(const QString& path) {
    if (path.isEmpty()) {
        QVLOG_INFO("convertToUT8String: no file-system representation");
        return std::nullopt;
    }
    return QFile::decodeName(QFile::encodeName(path.normalized(QString::NormalizationForm_D)));
}

bool QVCCommonFunc::renamePath(const QString& path, const QString& newName) {
    const QFileInfo info(path);
    if (newName.isEmpty() || (!info.exists() && !info.isSymLink())) return false;
    return QFile::rename(path, info.dir().filePath(newName));
}

QString QVCCommonFunc::normalizePathForSyncFolderPath(const QString& path) {
    const QString decomposed = path.normalized(QString::NormalizationForm_D);
    if (decomposed == path) return path;
    const QFileInfo info(path);
    const QString temporary = info.fileName() + u'~';
    if (renamePath(path, temporary)) {
        const QString moved = info.dir().filePath(temporary);
        // Back to the name it had when the second step fails, so that nothing is left under the
        // temporary name.
        if (!renamePath(moved, QFileInfo(decomposed).fileName())) renamePath(moved, info.fileName());
    }
    return decomposed;
}

QStringList QVCCommonFunc::normalizeSyncFolderPaths(const QStringList& paths) {
    QStringList out;
    for (const QString& p : paths)
        out << normalizePathForSyncFolderPath(p);
    return out;
}

std::optional<QString> QVCCommonFunc::valueForKeyFromINIFile(const QString& key, const QString& path) {
    if (!isFile(path)) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString& line : text.split(u'\n')) {
        int i = 0;
        while (i < line.size() && line.at(i) == u' ')
            ++i;
        if (line.mid(i, key.size()) != key) continue;
        i += int(key.size());
        while (i < line.size() && line.at(i) == u' ')
            ++i;
        if (i >= line.size() || line.at(i) != u'=') continue;
        QString value = line.mid(i + 1);
        int start = 0, end = int(value.size());
        while (start < end && value.at(start) == u' ')
            ++start;
        while (end > start && value.at(end - 1) == u' ')
            --end;
        return value.mid(start, end - start);
    }
    return std::nullopt;
}

// ---- the SyncTargets message

bool QVCloudFileData::getByte(unsigned char* out) {
    if (remaining() < 1) return false;
    *out = Data_[Position_++];
    return true;
}

bool QVCloudFileData::getSize(quint32* out) {
    if (remaining() < 1) return false;
    const unsigned char first = Data_[Position_];
    if (first < 0x80) {
        *out = first;
        ++Position_;
        return true;
    }
    if (remaining() < 2) return false;
    *out = quint32(first & 0x7f) + (quint32(Data_[Position_ + 1]) << 7);
    Position_ += 2;
    return true;
}

bool QVCloudFileData::getData(const unsigned char** out, quint32 length) {
    if (remaining() < length) return false;
    *out = Data_ + Position_;
    Position_ += length;
    return true;
}

bool QVCloudFileData::getString(QString* out, quint32 length) {
    const unsigned char* bytes = nullptr;
    if (!getData(&bytes, length)) return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(QByteArrayView(reinterpret_cast<const char*>(bytes), length));
    *out = decoder.hasError() ? QString() : text;
    return true;
}

bool QVCloudFileInfo::load(const QByteArray& section) {
    QVCloudFileData data(reinterpret_cast<const unsigned char*>(section.constData()),
                         quint32(section.size()));
    unsigned char key = 0;
    while (data.getByte(&key)) {
        if (!isValidKey(key)) continue;
        quint32 length = 0;
        const unsigned char* block = nullptr;
        if (!data.getSize(&length) || !data.getData(&block, length)) return false;
        QVCloudFileData inner(block, length);
        if (key == 0x0A) {
            unsigned char tag = 0;
            quint32 idLength = 0;
            if (!inner.getByte(&tag) || tag != 0x0A || !inner.getSize(&idLength) ||
                !inner.getString(&ID_, idLength))
                return false;
        } else if (!inner.getString(key == 0x12 ? &SyncFolder_ : &ReserveFolder_, length)) {
            return false;
        }
    }
    return !isEmpty();
}

bool QVCloudFileDecoder::findValidData(const QByteArray& value, QList<QByteArray>* sections) {
    QVCloudFileData data(reinterpret_cast<const unsigned char*>(value.constData()), quint32(value.size()));
    unsigned char key = 0;
    while (data.getByte(&key)) {
        if (key != 0x0A) continue;
        quint32 length = 0;
        const unsigned char* block = nullptr;
        if (!data.getSize(&length) || !data.getData(&block, length)) return false;
        sections->append(QByteArray(reinterpret_cast<const char*>(block), qsizetype(length)));
    }
    return true;
}

bool QVCloudFileDecoder::load(const QByteArray& value) {
    Sections_.clear();
    if (value.isEmpty()) return false;
    QList<QByteArray> sections;
    if (!findValidData(value, &sections) || sections.isEmpty()) return false;
    for (const QByteArray& section : sections) {
        QVCloudFileInfo info;
        if (info.load(section)) Sections_.append(info);
    }
    return true;
}

// ---- the base client

QVCCloudApp::QVCCloudApp(int cloudAppID) : m_cloudAppID(cloudAppID) {}

QVCCloudApp::~QVCCloudApp() {
    stopWatchOfSyncPaths();
}

void QVCCloudApp::settle() {
    const auto path = pathOfFileRecordingSyncPaths();
    m_haveSettingFile = path.has_value();
    m_strFilePathSavingSyncFolder = path.value_or(QString());
}

QString QVCCloudApp::strFilePathSavingSyncFolder() const {
    QMutexLocker locker(&m_lock);
    return m_strFilePathSavingSyncFolder;
}

bool QVCCloudApp::isInstalledByInstallationLocation(const QString& bundleId) {
    if (bundleId.isEmpty()) return false;
    if (qv::workspace::applicationForDesktopId((bundleId + ".desktop").toStdString())) return true;
    const auto program = qv::launch::Registry::shared().program(bundleId);
    return program && !program->executable.isEmpty() && QFileInfo(program->executable).isExecutable();
}

std::optional<QString> QVCCloudApp::pathOfFileRecordingSyncPaths() const {
    const QString plistPath =
        QString::fromStdString(qv::paths::suiteSupportDir()) + u'/' + strBundleId() + ".plist";
    if (QFileInfo(plistPath).isFile()) {
        const QVariantMap plist = qv::plist::readPlist(plistPath).toMap();
        const QVariant settings = plist.value(CloudAppSettingPlistKey_Setting);
        const QVariant version = plist.value(CloudAppSettingPlistKey_Version);
        if (settings.typeId() == QMetaType::QVariantList && version.typeId() == QMetaType::QString) {
            QList<QString> paths;
            bool any = false;
            for (const QVariant& element : settings.toList()) {
                if (element.typeId() != QMetaType::QVariantMap) continue;
                any = true;
                const QVariant p = element.toMap().value(CloudAppSettingInfoKey_Path);
                if (p.typeId() == QMetaType::QString) paths << p.toString();
            }
            if (any) {
                for (QString p : paths) {
                    if (p.startsWith(u'~')) p = homePath() + p.mid(1);
                    if (!p.isEmpty() && QFileInfo::exists(p)) return p;
                }
                return std::nullopt;
            }
        }
    }
    return defaultPathOfCloudClientSetting();
}

std::optional<QStringList> QVCCloudApp::searchSyncFolderPaths() {
    if (!m_haveSettingFile || m_strFilePathSavingSyncFolder.isEmpty()) return std::nullopt;
    QStringList folders = getSyncPathsFromFilePath(m_strFilePathSavingSyncFolder).value_or(QStringList());
    if (!m_cloudSettingSyncPaths || *m_cloudSettingSyncPaths != folders) {
        const auto normalised = normalizePathsForSyncFolderPaths(folders);
        m_cloudSettingSyncPaths = folders;
        if (normalised) folders = *normalised;
    }
    QStringList usable;
    for (const QString& folder : folders) {
        QFileInfo info(folder);
        if (!info.isDir()) {
            QThread::msleep(1000);
            info.refresh();
        }
        if (!info.isDir() || !info.isWritable() || !isAcceptedLocation(folder)) continue;
        usable << QDir(folder).filePath(SyncSubFolderName);
    }
    return usable;
}

std::optional<QStringList> QVCCloudApp::arrSyncFolderPathsAndAppIsInstalled(bool* installed) {
    QMutexLocker locker(&m_lock);
    const bool present = isInstalled();
    if (installed) *installed = present;
    if (!present) return std::nullopt;
    auto result = searchSyncFolderPaths();
    if (result) m_arrSyncPaths = *result;
    return result;
}

std::optional<QString> QVCCloudApp::currentCloudSettingSyncPath() {
    bool remembered;
    {
        QMutexLocker locker(&m_lock);
        remembered = m_cloudSettingSyncPaths.has_value();
    }
    if (!remembered) arrSyncFolderPathsAndAppIsInstalled(nullptr);
    QMutexLocker locker(&m_lock);
    if (!m_cloudSettingSyncPaths || m_cloudSettingSyncPaths->isEmpty()) return std::nullopt;
    return QVCCommonFunc::convertToUT8String(m_cloudSettingSyncPaths->first());
}

QStringList QVCCloudApp::arrSyncPaths() const {
    QMutexLocker locker(&m_lock);
    return m_arrSyncPaths;
}

bool QVCCloudApp::startWatchOfSyncPaths() {
    if (m_threadWatch && !m_threadWatch->isFinished()) return true;
    delete m_threadWatch;
    m_threadWatch = QThread::create([this] {
        while (!QThread::currentThread()->isInterruptionRequested()) {
            QStringList now;
            bool changed = false;
            {
                QMutexLocker locker(&m_lock);
                now = searchSyncFolderPaths().value_or(QStringList());
                if (!QVCCommonFunc::isFilePaths(now, m_arrSyncPaths)) {
                    m_arrSyncPaths = now;
                    changed = true;
                }
            }
            if (changed) {
                const QVariantMap info{{CloudAppInfoKey_ID, m_cloudAppID},
                                       {CloudAppInfoKey_CurrentSyncPaths, now}};
                QMetaObject::invokeMethod(
                    this, [this, info] { emit syncPathsDidChange(info); }, Qt::QueuedConnection);
            }
            QThread::msleep(100);
        }
    });
    m_threadWatch->start();
    return true;
}

void QVCCloudApp::stopWatchOfSyncPaths() {
    if (!m_threadWatch) return;
    m_threadWatch->requestInterruption();
    m_threadWatch->wait();
    delete m_threadWatch;
    m_threadWatch = nullptr;
}

// ---- Dropbox

QVCDropBoxCloudApp::QVCDropBoxCloudApp() : QVCCloudApp(1) {
    settle();
}
bool QVCDropBoxCloudApp::isInstalled() const {
    return isInstalledByInstallationLocation(kDropboxBundleId);
}
QString QVCDropBoxCloudApp::appName() const {
    return appNameFor(kDropboxBundleId, "Dropbox");
}
QString QVCDropBoxCloudApp::strBundleId() const {
    return kDropboxBundleId;
}
QString QVCDropBoxCloudApp::defaultPathOfCloudClientSetting() const {
    return homePath() + "/.dropbox/host.db";
}
std::optional<QStringList> QVCDropBoxCloudApp::getSyncPathsFromFilePath(const QString& path) const {
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (lines.size() < 2) return std::nullopt;
    const auto folder = QVCCommonFunc::stringWithBase64EncodedString(lines.at(1));
    if (!folder || folder->isEmpty()) return std::nullopt;
    return QStringList{*folder};
}

// ---- OneDrive

namespace {
QString oneDriveInstalledBundleId() {
    for (const char* id : {kOneDriveMacBundleId, kOneDriveBundleId})
        if (qv::workspace::applicationForDesktopId(std::string(id) + ".desktop") ||
            qv::launch::Registry::shared().program(id))
            return id;
    return {};
}
} // namespace

QVCOneDriveCloudApp::QVCOneDriveCloudApp() : QVCCloudApp(4) {
    settle();
}
bool QVCOneDriveCloudApp::isInstalled() const {
    return isInstalledByInstallationLocation(kOneDriveMacBundleId) ||
           isInstalledByInstallationLocation(kOneDriveBundleId);
}
QString QVCOneDriveCloudApp::appName() const {
    return appNameFor(kOneDriveMacBundleId, "OneDrive");
}
QString QVCOneDriveCloudApp::strBundleId() const {
    return kOneDriveBundleId;
}
QString QVCOneDriveCloudApp::defaultPathOfCloudClientSetting() const {
    const QString installed = oneDriveInstalledBundleId();
    const QString containers = homePath() + "/Library/Containers/";
    const QString tail = "/Data/Library/Application Support/OneDrive/settings/";
    QStringList candidates;
    if (installed == kOneDriveMacBundleId)
        candidates << containers + kOneDriveMacBundleId + tail + "Personal/global.ini";
    else if (installed == kOneDriveBundleId)
        candidates << supportPath("OneDrive/settings/Personal/global.ini");
    candidates << containers + kOneDriveBundleId + tail + "Personal/global.ini"
               << containers + kOneDriveBundleId + tail + "global.ini";
    for (const QString& c : candidates)
        if (isFile(c)) return c;
    return candidates.first();
}
std::optional<QStringList> QVCOneDriveCloudApp::getSyncPathsFromFilePath(const QString& path) const {
    if (path.isEmpty()) return std::nullopt;
    const auto cid = QVCCommonFunc::valueForKeyFromINIFile("cid", path);
    if (!cid || cid->isEmpty()) return std::nullopt;
    // The cid names a file beside the settings file; only a plain name is taken.
    if (cid->contains(u'/') || *cid == "." || *cid == "..") return std::nullopt;
    const auto library =
        QVCCommonFunc::valueForKeyFromINIFile("library", QFileInfo(path).dir().filePath(*cid + ".ini"));
    if (!library) return std::nullopt;
    const qsizetype at = library->indexOf("personal");
    if (at < 0) return std::nullopt;
    const QString rest = library->mid(at + 8);
    const qsizetype first = rest.indexOf(u'"'), last = rest.lastIndexOf(u'"');
    if (first < 0 || last <= first) return std::nullopt;
    const QString folder = rest.mid(first + 1, last - first - 1);
    if (folder.isEmpty()) return std::nullopt;
    return QStringList{folder};
}

// ---- Google Drive

QVCGoogleDriveCloudApp::QVCGoogleDriveCloudApp() : QVCCloudApp(3) {
    settle();
}
bool QVCGoogleDriveCloudApp::isNew() const {
    // The older client's entry decides when present, as its fixed installation place does.
    if (isInstalledByInstallationLocation(GOOGLEDRIVE_APP_BUNDLE_ID)) return false;
    return isInstalledByInstallationLocation(GOOGLEDRIVE_APP_BUNDLE_ID_NEW);
}
bool QVCGoogleDriveCloudApp::isInstalled() const {
    return isNew() || isInstalledByInstallationLocation(GOOGLEDRIVE_APP_BUNDLE_ID);
}
QString QVCGoogleDriveCloudApp::appName() const {
    return appNameFor(strBundleId(), "Google Drive");
}
QString QVCGoogleDriveCloudApp::strBundleId() const {
    return isNew() ? GOOGLEDRIVE_APP_BUNDLE_ID_NEW : GOOGLEDRIVE_APP_BUNDLE_ID;
}
QString QVCGoogleDriveCloudApp::defaultPathOfCloudClientSetting() const {
    const QStringList candidates =
        isNew() ? QStringList{supportPath(GOOGLEDRIVE_DB_FILE_PATH_NEW)}
                : QStringList{supportPath(GOOGLEDRIVE_DB_FILE_PATH2), supportPath(GOOGLEDRIVE_DB_FILE_PATH)};
    for (const QString& c : candidates)
        if (isFile(c)) return c;
    return candidates.first();
}
std::optional<QVariantMap> QVCGoogleDriveCloudApp::getDicOfPlist() const {
    const QString path = preferencesPath(strBundleId() + ".plist");
    if (!isFile(path)) return std::nullopt;
    const QVariant value = qv::plist::readPlist(path);
    if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return value.toMap();
}
QStringList QVCGoogleDriveCloudApp::logInUsersVolumnPath() const {
    QStringList volumes;
    const auto plist = getDicOfPlist();
    if (!plist) return volumes;
    const QVariant targets = plist->value(KEY_NAME_SYNCTARGETS);
    if (targets.typeId() != QMetaType::QByteArray) return volumes;
    QVCloudFileDecoder decoder;
    if (!decoder.load(targets.toByteArray())) return volumes;
    for (const QVCloudFileInfo& section : decoder.Sections_) {
        if (section.SyncFolder_.isEmpty()) continue;
        QVLOG_INFO("----Volumns path=-----%s", qUtf8Printable(section.SyncFolder_));
        QVLOG_INFO("----SyncFolder path=-----%s", qUtf8Printable(section.ReserveFolder_));
        volumes << section.SyncFolder_;
    }
    return volumes;
}
std::optional<QStringList> QVCGoogleDriveCloudApp::getSyncPath(const QString& dbPath, int mode) const {
    return queryColumn(dbPath, kSqlRoots, QVariant(mode));
}
std::optional<QStringList> QVCGoogleDriveCloudApp::getSyncPathsFromNewFilePath(const QString& dbPath) const {
    const QStringList volumes = logInUsersVolumnPath();
    if (volumes.size() != 1) return QStringList();
    QStringList paths;
    const QStringList myDrive = getSyncPath(dbPath, 1).value_or(QStringList());
    if (!myDrive.isEmpty()) {
        paths << myDrive.first();
    } else if (const auto plist = getDicOfPlist()) {
        const QString name = plist->value(KEY_NAME_MYDRIVENAME).toString();
        paths << QDir(volumes.first()).filePath(name);
    }
    paths << getSyncPath(dbPath, 0).value_or(QStringList());
    return paths;
}
std::optional<QStringList> QVCGoogleDriveCloudApp::getSyncPathsFromOldFilePath(const QString& dbPath) const {
    return queryColumn(dbPath, kSqlOldRoot, QVariant(QString(kOldRootKey)));
}
std::optional<QStringList> QVCGoogleDriveCloudApp::getSyncPathsFromFilePath(const QString& path) const {
    return isNew() ? getSyncPathsFromNewFilePath(path) : getSyncPathsFromOldFilePath(path);
}
std::optional<QStringList>
QVCGoogleDriveCloudApp::normalizePathsForSyncFolderPaths(const QStringList& paths) const {
    return QVCCommonFunc::normalizeSyncFolderPaths(paths);
}

// ---- the detection

QVCloudAppDetection::QVCloudAppDetection()
    : m_apps{new QVCDropBoxCloudApp, new QVCGoogleDriveCloudApp, new QVCOneDriveCloudApp} {}

QVCloudAppDetection::~QVCloudAppDetection() {
    qDeleteAll(m_apps);
}

QVCCloudApp* QVCloudAppDetection::cloudApp(int id) const {
    for (QVCCloudApp* app : m_apps)
        if (app->cloudAppID() == id) return app;
    return nullptr;
}

bool QVCloudAppDetection::isCloudAppInstalled(int id) const {
    QVCCloudApp* app = cloudApp(id);
    return app && app->isInstalled();
}

std::optional<QStringList> QVCloudAppDetection::arrSyncFolderPathsOfCloudApp(int id, bool* installed) {
    if (installed) *installed = false;
    QVCCloudApp* app = cloudApp(id);
    if (!app) return std::nullopt;
    return app->arrSyncFolderPathsAndAppIsInstalled(installed);
}

std::optional<QString> QVCloudAppDetection::strCloudSettingSyncPathOfCloudApp(int id) {
    QVCCloudApp* app = cloudApp(id);
    return app ? app->currentCloudSettingSyncPath() : std::nullopt;
}

bool QVCloudAppDetection::startWatchOfSyncPathsOfCloudApp(int id) {
    QVCCloudApp* app = cloudApp(id);
    return app ? app->startWatchOfSyncPaths() : false;
}

void QVCloudAppDetection::stopWatchOfSyncPathsOfCloudApp(int id) {
    if (QVCCloudApp* app = cloudApp(id)) app->stopWatchOfSyncPaths();
}

QVariantList QVCloudAppDetection::arrSupportedCloudAppList() const {
    QVariantList list;
    for (QVCCloudApp* app : m_apps)
        list << QVariantMap{{CloudAppInfoKey_ID, app->cloudAppID()}, {CloudAppInfoKey_Name, app->appName()}};
    return list;
}

} // namespace qv::cloudapps
