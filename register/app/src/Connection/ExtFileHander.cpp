/*
 * Creates, fills and removes the folders through which result plists and contact files reach
 * another program. A builder gets a fresh folder below one base, writes into it, and either passes
 * its path on or takes the folder away again when the writing fails. Removal of a single folder
 * goes through a check that the path lies directly below that base. A handed-over folder then ends
 * with the receiving process, through the ChildTerminations signal, or with the purge, which
 * clears the whole base.
 */
#include "ExtFileHander.h"

#include "ContactFileHandler.h"
#include "DBController.h"
#include "ProcessController.h"
#include "SettingsLookups.h"
#include "TaskInfoScan.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/fs/Fs.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <functional>

namespace qv::reg {

// The cast alone would accept whatever number a plist or message holds. 1 and 3 lie between named
// modes but have no enumerator, so they give none like 7 or -1.
std::optional<LaunchMode> launchModeFromRaw(int64_t raw) {
    switch (raw) {
    case 0:
    case 2:
    case 4:
    case 5:
    case 6:
        return LaunchMode(raw);
    default:
        return std::nullopt;
    }
}

namespace {

// A direct child of the base folder, named by it: nothing else is ever removed as a hand-over.
bool isHandOverFolder(const QString& folder) {
    // With a base of /b, the path /b/x passes, because its parent is /b and its name is x. /b/x/y
    // fails, because its parent is /b/x, and /b/ fails for want of a name. The names . and .. need
    // their own test, since they would lead to the base itself or above it, and a link is refused
    // whatever it points to.
    const QFileInfo info(folder);
    const QString base = QDir::cleanPath(ExtFileHander::resultFileBaseFolder());
    return !folder.isEmpty() && QDir::cleanPath(info.absolutePath()) == base && !info.fileName().isEmpty() &&
           info.fileName() != QLatin1String("..") && info.fileName() != QLatin1String(".") &&
           !info.isSymLink();
}

} // namespace

QString ExtFileHander::resultFileBaseFolder() {
    return QString::fromStdString(qv::paths::runtimeDir()) + u'/' + QLatin1String(kMakerFolderName) + u'/' +
           QLatin1String(kSuiteFolderName) + QStringLiteral("/Extension/Temp");
}

std::optional<QString> ExtFileHander::createResultFileSaveFolder() {
    const std::string base = resultFileBaseFolder().toStdString();
    const std::string made = qv::paths::makeTempDir(base, "");
    if (made.empty()) {
        // errno is read here for the message, so no call that may change it can be put between
        // makeTempDir and this line.
        QVLOG_ERROR("create path failed: %s (%s)", base.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    return QString::fromStdString(made);
}

std::optional<QString> ExtFileHander::writeExtResultFile(const QString& saveFolder,
                                                         const QVariantMap& resultInfo) {
    if (saveFolder.isEmpty()) return std::nullopt;
    // A folder that already exists is used with the mode it has; 0700 applies to one made here.
    if (!QFileInfo(saveFolder).isDir() && !qv::paths::ensureDir(saveFolder.toStdString(), 0700)) {
        QVLOG_ERROR("Create folder failed");
        return std::nullopt;
    }
    const QString path = saveFolder + QStringLiteral("/ExportResult.plist");
    QString error;
    // The plist layer writes through a temporary file and a rename: whole file or nothing.
    if (!qv::plist::writePlist(path, resultInfo, qv::plist::Format::Xml, &error)) {
        QVLOG_ERROR("writing %s failed: %s", qUtf8Printable(path), qUtf8Printable(error));
        return std::nullopt;
    }
    return path;
}

// A refused path is logged and the caller gets no sign of it, so a caller that must know has to
// look whether the folder is gone.
void ExtFileHander::removeResultFileSaveFolder(const QString& folder) {
    if (!isHandOverFolder(folder)) {
        QVLOG_WARN("%s is no hand-over folder; it stays", qUtf8Printable(folder));
        return;
    }
    if (const qv::fs::Error e = qv::fs::removeTree(folder.toStdString()))
        QVLOG_ERROR("removing the hand-over folder failed: %s", e.message().c_str());
}

void ExtFileHander::removeWhenEnded(const QString& folder, pid_t pid) {
    if (folder.isEmpty()) return;
    // Without a child to wait for, no signal would ever trigger the removal, so the folder goes at
    // once.
    if (pid <= 0 || !ChildTerminations::isRunning(pid)) {
        removeResultFileSaveFolder(folder);
        return;
    }
    // The handle lies on the heap because the slot has to disconnect itself, yet the lambda is
    // built before connect returns the handle. It captures the pointer and reads the handle when
    // it runs. Whichever branch removes the folder must also free the handle.
    auto* connection = new QMetaObject::Connection;
    *connection = QObject::connect(&ChildTerminations::shared(), &ChildTerminations::terminated,
                                   &ChildTerminations::shared(), [folder, pid, connection](pid_t ended, int) {
                                       // The signal carries the pid of whichever child ended, so
                                       // other children's ends are passed over and the connection
                                       // stays.
                                       if (ended != pid) return;
                                       QObject::disconnect(*connection);
                                       delete connection;
                                       removeResultFileSaveFolder(folder);
                                   });
    // The child may have ended between the check and the connection.
    if (!ChildTerminations::isRunning(pid)) {
        // Disconnecting comes before the delete, or a later signal would run the slot with a freed
        // handle.
        QObject::disconnect(*connection);
        delete connection;
        removeResultFileSaveFolder(folder);
    }
}

// Nothing here asks whether a program still reads a folder, so this has to run before the first
// hand-over of the current run is made.
void ExtFileHander::purgeStaleFolders() {
    const QString base = resultFileBaseFolder();
    const QDir dir(base);
    if (!dir.exists()) return;
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const qv::fs::Error e = qv::fs::removeTree((base + u'/' + name).toStdString());
        // A folder that cannot be removed is logged and the loop goes on with the next one.
        if (e) QVLOG_ERROR("removing a stale hand-over failed: %s", e.message().c_str());
    }
}

namespace {

// Contact files made by `make` (vCard files, or XML files one per card) in a new hand-over folder,
// which goes again when they fail. None for a format that is no contact format.
std::optional<QStringList> contactFilesInNewFolder(
    ExportFormat fileFormat, QString* folder,
    const std::function<std::optional<QStringList>(bool vcard, const QString& folder)>& make) {
    const bool vcard = fileFormat == ExportFormat::vCard || fileFormat == ExportFormat::UnicodeVCard;
    // The format is tested before the folder is made, so an unsupported format leaves nothing to
    // clean up.
    if (!vcard && fileFormat != ExportFormat::contentXML) return std::nullopt;
    const auto saveFolder = ExtFileHander::createResultFileSaveFolder();
    if (!saveFolder) return std::nullopt;
    const auto files = make(vcard, *saveFolder);
    // `make` may have written some files before it failed; they go together with the folder.
    if (!files) {
        ExtFileHander::removeResultFileSaveFolder(*saveFolder);
        return std::nullopt;
    }
    // The caller's string is set on success alone and keeps its old value otherwise. From here the
    // caller owns the folder and has to arrange its removal.
    if (folder) *folder = *saveFolder;
    return files;
}

std::optional<QStringList> storedContactFiles(const QStringList& contentIDs, ExportFormat fileFormat,
                                              QString* folder) {
    // Without a card no folder is made at all.
    if (contentIDs.isEmpty()) return std::nullopt;
    return contactFilesInNewFolder(fileFormat, folder, [&](bool vcard, const QString& saveFolder) {
        // The false for XML asks for one file per card instead of one for all.
        return vcard ? ContactFileHandler::createvCardFiles(contentIDs, saveFolder)
                     : ContactFileHandler::createXMLFiles(contentIDs, false, saveFolder);
    });
}

} // namespace

std::optional<QStringList> ExtFileHander::createExtDataFile_Dazu(const QStringList& fileIDs,
                                                                 ExportFormat fileFormat, QString* folder) {
    QStringList contentIDs;
    for (const QString& id : fileIDs) {
        const auto contentID = DBController::getContentIDByObjID(id, false);
        if (!contentID) {
            QVLOG_WARN("%s: no such content; no contact file for it", qUtf8Printable(id));
            continue;
        }
        if (!contentIDs.contains(*contentID)) contentIDs << *contentID;
    }
    return storedContactFiles(contentIDs, fileFormat, folder);
}

std::optional<QStringList>
ExtFileHander::createExtDataFile_Scan(const std::vector<ActionInfoScanPtr>& scanInfos,
                                      ExportFormat fileFormat, QString* folder) {
    // An unregistered scan's cards come from its records; a registered one's from the store.
    if (!scanInfos.empty() && scanInfos.front() && scanInfos.front()->_notRegisterToDazu == 1)
        return contactFilesInNewFolder(fileFormat, folder, [&](bool vcard, const QString& saveFolder) {
            return vcard ? ContactFileHandler::createvCardFiles(scanInfos, saveFolder)
                         : ContactFileHandler::createXMLFiles(scanInfos, false, saveFolder);
        });
    // Reached with an empty list, a null first record or a registered scan. The first record's
    // flag decides for the whole list, so registered and unregistered records must not be mixed.
    QStringList contentIDs;
    for (const auto& record : scanInfos)
        if (record && !contentIDs.contains(record->_contentID)) contentIDs << record->_contentID;
    return storedContactFiles(contentIDs, fileFormat, folder);
}

std::optional<QString> ExtFileHander::createExtResultFile_Dazu(const std::optional<QVariantMap>& results,
                                                               const QStringList& fileIDs) {
    if (!results) return std::nullopt;
    const auto folder = createResultFileSaveFolder();
    if (!folder) return std::nullopt;
    // The folder itself is not returned; a caller finds it as the parent of the plist's path.
    const auto written = writeExtResultFile(*folder, DBController::getSDKResultData(*results, fileIDs));
    if (!written) removeResultFileSaveFolder(*folder);
    return written;
}

QVariantMap ExtFileHander::createSTWEPResultDicInfoDazu(const QStringList& filePaths,
                                                        const QString& bundleID) {
    QVariantMap settings;
    if (const auto home = getPreferencesForQuvindraDazuSetting()) {
        const QVariant common = home->value(QStringLiteral("Common"));
        const QVariant apps = common.toMap().value(QStringLiteral("Extension App Settings for Zove"));
        const QVariant entry = apps.toMap().value(bundleID);
        // The lookups above can run before this test because toMap on an unsuitable value gives an
        // empty map. If one level is absent or no dictionary, the settings stay empty but the key
        // is still written below.
        if (common.typeId() == QMetaType::QVariantMap && apps.typeId() == QMetaType::QVariantMap &&
            entry.typeId() == QMetaType::QVariantMap)
            settings = entry.toMap();
    }
    return {{"Files", filePaths},
            {"LaunchMode", qint64(LaunchMode::ProfileSetLaunch)},
            {"NotRegisterToDazu", qint64(0)},
            {"Quvindra Settings", settings}};
}

} // namespace qv::reg
