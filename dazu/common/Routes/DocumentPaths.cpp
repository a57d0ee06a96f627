/*
 * Resolves and checks the paths that contents live under: the root folder, trash locations,
 * bookmark targets, and files that are missing, unreadable or on a disconnected volume. The root
 * folder values are read afresh from the home settings through folderSettings on each call. The
 * existence checks build on one another, with isPathExists at the base of isFilePathVolumeCut and
 * isFilePathNotExistForContentDel. Other functions describe a file's type and size for display,
 * and revealFileInFinderAction passes checked paths to the replaceable function held by
 * fileViewerActivator.
 */
#include "dazu/common/Routes/DocumentPaths.h"
#include "dazu/common/AlertofHelp.h"
#include "dazu/common/Routes/HelpPages.h"
#include "dazu/common/Routes/HomeSettings.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/QVHCommonMessage.h"

#include "dazu/state/MainWindowServices.h"
#include "dazu/state/QVFolder.h"
#include "dazu/state/QVFolderDataManager.h"
#include "dazu/state/TaskErrors.h"

#include "QVDBManager/ItemKeys.h"
#include "QVLog/QVLog.h"
#include "qv/appkit/Appearance.h"
#include "qv/bookmark/Bookmark.h"
#include "qv/volumes/Volumes.h"
#include "qv/workspace/Workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#include <unistd.h>

namespace qv::dazu {

namespace {

// The volume and bookmark helpers take byte strings, so the path is put into the file system's
// encoding first; getFileFromBookmark does the reverse with decodeName.
std::string native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Checks the type at each level down to the folder map. Callers see the same empty answer for
// absent settings and for malformed ones.
std::optional<QVariantMap> folderSettings() {
    const auto settings = getPreferencesForQuvindraDazuSetting();
    if (!settings) return std::nullopt;
    const QVariant common = settings->value(QLatin1String(HomeSettingsKey::Common));
    if (common.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant folder = common.toMap().value(QLatin1String(HomeSettingsKey::Folder));
    if (folder.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return folder.toMap();
}

QString expandHome(const QString& path) {
    if (path == QLatin1String("~")) return QDir::homePath();
    // Keeping the slash through mid(1) turns "~/Docs" into the home path plus "/Docs". A form such
    // as "~name/Docs" comes back unchanged.
    if (path.startsWith(QLatin1String("~/"))) return QDir::homePath() + path.mid(1);
    return path;
}

// Gives no default, unlike getRootFolder, so that getTrushfilePathForfilename can refuse when no
// root folder is stored.
std::optional<QString> storedRootFolder() {
    const auto folder = folderSettings();
    if (!folder) return std::nullopt;
    const QVariant root = folder->value(QLatin1String(HomeSettingsKey::RootFolder));
    if (root.typeId() != QMetaType::QString) return std::nullopt;
    return expandHome(root.toString());
}

QString localized(const char* key) {
    return routesLocalizer()(QLatin1String(key));
}

} // namespace

QString getRootFolder() {
    return storedRootFolder().value_or(expandHome(QLatin1String(kDefaultRootFolder)));
}

int getRootFolderType() {
    const auto folder = folderSettings();
    if (!folder) return -1;
    const auto type = asInteger(folder->value(QLatin1String(HomeSettingsKey::RootFolderType)));
    // Only 0 and 1 are accepted; another number, or a value that is not an integer, becomes -1.
    return type && (*type == 0 || *type == 1) ? int(*type) : -1;
}

int adjustFolderType(const QString& folderObjectId) {
    SidebarNode node;
    {
        QVFolderDataManager& manager = QVFolderDataManager::shared();
        // The lock covers just the lookup and is released before getRootFolderType reads the
        // settings. An unknown id yields an empty node and ends as -1.
        std::lock_guard lock(manager.lock);
        node = manager.dicFolderMap.value(folderObjectId);
    }
    if (!node) return -1;
    const auto type = asInteger(node->value(QLatin1String(QVSidebarItemKey::type)));
    if (!type) return -1;
    // Type 1 takes over the root folder's own type, which may itself be -1, while types 2 and 3
    // have the fixed answers 0 and 1.
    switch (*type) {
    case 1:
        return getRootFolderType();
    case 2:
        return 0;
    case 3:
        return 1;
    default:
        return -1;
    }
}

// The id becomes a folder name in the trash path, so separators and dots must not pass. The limit
// of 128 is needed because isLetterOrNumber also accepts letters outside ASCII, such as "é".
bool isValidContentId(const QString& contentId) {
    if (contentId.isEmpty()) return false;
    for (QChar c : contentId)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_') return false;
    return true;
}

std::optional<QString> getTrushfilePathForfilename(const QString& fileName, const QString& contentId) {
    if (fileName.isEmpty() || contentId.isEmpty()) return std::nullopt;
    if (!isValidContentId(contentId)) {
        QVLOG_ERROR("content id refused for a trash path");
        return std::nullopt;
    }
    // The name has to be a single path component: a slash, "." or ".." would lead out of the
    // content's own trash folder, and a NUL would cut the path short in system calls.
    if (fileName.contains(u'/') || fileName.contains(QChar(0)) || fileName == QLatin1String(".") ||
        fileName == QLatin1String(".."))
        return std::nullopt;
    if (getFoldertype() != kFolderTypeTrash) return std::nullopt;
    const auto root = storedRootFolder();
    if (!root) return std::nullopt;
    // The first two characters of the id form an extra level: id "abcd12" with "scan.pdf" gives
    // <root>/.Trash/ab/abcd12/scan.pdf.
    return *root + QStringLiteral("/.Trash/") + contentId.left(2) + u'/' + contentId + u'/' + fileName;
}

// Uses only the last component of the path. When the trash path is refused for whatever reason,
// the given path comes back unchanged, so a result equal to the input means no trash path was
// made.
QString getTrushfilePath(const QString& filePath, const QString& contentId) {
    if (filePath.isEmpty()) return filePath;
    return getTrushfilePathForfilename(QFileInfo(filePath).fileName(), contentId).value_or(filePath);
}

// Needs both existence and read permission. A missing file and an unreadable one give the same
// false and the same log line.
bool isPathExists(const QString& filePath) {
    const std::string path = native(filePath);
    if (qv::volumes::itemExists(path) && qv::volumes::accessCheck()(path, R_OK)) return true;
    QVLOG_ERROR("%s has no read access!", qPrintable(filePath));
    return false;
}

// Tests existence alone: a folder without read permission still counts here, though isPathExists
// would reject it.
bool isFolderPathExists(const QString& filePath) {
    return qv::volumes::itemExists(native(filePath));
}

// Answers true only if the path cannot be read, it belongs to a known volume, and that volume is
// unmounted or its root is gone. On a volume that is still present, a missing file is just
// missing, so the answer is false.
bool isFilePathVolumeCut(const QString& path) {
    if (isPathExists(path)) return false;
    const auto root = qv::volumes::volumeRootOf(native(path));
    if (!root) return false;
    if (qv::volumes::isMounted(*root) && qv::volumes::itemExists(*root)) return false;
    QVLOG_ERROR("%s のネットワーク切断", qPrintable(path));
    return true;
}

bool isFilePathNotExistForContentDel(const QString& path) {
    // A path with fewer than two parts, such as "/" or "/home", is reported as not missing, so a
    // caller deleting contents does not act on it.
    if (QDir::fromNativeSeparators(path).split(u'/', Qt::SkipEmptyParts).size() <= 1) {
        QVLOG_ERROR("%s path error.", qPrintable(path));
        return false;
    }
    // On a disconnected volume the file may still be there once the volume returns, so it is not
    // reported as gone.
    if (qv::volumes::volumeRootOf(native(path)) && isFilePathVolumeCut(path)) return false;
    return !isPathExists(path);
}

std::optional<QString> getUniformTypeId(const QString& filePath) {
    if (filePath.isEmpty() || !QFileInfo::exists(filePath)) return std::nullopt;
    const QString mime = QMimeDatabase().mimeTypeForFile(filePath).name();
    // The MIME type is tried first; without an identifier for it, directories and other files get
    // the two generic ones.
    if (const auto identifier = qv::workspace::typeIdentifierForMime(mime.toStdString()))
        return QString::fromStdString(*identifier);
    return QFileInfo(filePath).isDir() ? QStringLiteral("public.folder") : QStringLiteral("public.data");
}

std::optional<QString> getFileFromBookmark(const QString& bookmarkFilePath) {
    const auto target = qv::bookmark::resolveFile(native(bookmarkFilePath));
    if (!target || target->empty()) return std::nullopt;
    return QFile::decodeName(QByteArray::fromStdString(*target));
}

QString localizedTypeDescriptionOf(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return {};
    return QMimeDatabase().mimeTypeForFile(path).comment();
}

QString getAppDisplayName(const QString& path) {
    if (path.isEmpty()) return {};
    return QFileInfo(path).fileName();
}

// Units step by 1000, not 1024, and end at GB. In an English locale 999 gives "999 bytes", 1500
// gives "1.5 KB" and 1234567 gives "1.23 MB". The unit is chosen before rounding, so 999999 is
// shown as "1,000 KB".
QString formatedFileSize(qint64 isize, const std::optional<QLocale>& formatter) {
    const bool arabic = qv::appkit::isArabicOC();
    float v = float(isize);
    int unit = 0;
    if (isize >= 1000) {
        if (v / 1000.0f < 1000.0f) {
            v /= 1000.0f;
            unit = 1;
        } else if (v / 1000000.0f < 1000.0f) {
            v /= 1000000.0f;
            unit = 2;
        } else {
            v /= 1000000000.0f;
            unit = 3;
        }
    }
    static const char* const words[] = {" bytes", " KB", " MB", " GB"};
    static const char* const arabicWords[] = {" بايت", " كيلوبايت", " ميغابايت", " غيغابايت "};
    const QLocale locale = formatter.value_or(QLocale());
    // The pattern "#,###.##": groups, at most two decimals, no trailing zeros.
    QString text = locale.toString(double(v), 'f', 2);
    const QString point = locale.decimalPoint();
    // Zeros are cut only behind a decimal point, and the loop stops at that point: "500.00"
    // becomes "500." and then "500", keeping its own zeros.
    if (text.contains(point)) {
        while (text.endsWith(locale.zeroDigit()))
            text.chop(locale.zeroDigit().size());
        if (text.endsWith(point)) text.chop(point.size());
    }
    if (text.isEmpty()) return QString::fromUtf8(arabic ? "0 بايت" : "0 bytes");
    return text + QString::fromUtf8(arabic ? arabicWords[unit] : words[unit]);
}

// Returns a reference to one shared function object, so assigning to it replaces the action for
// later callers. The default asks the desktop's file manager over D-Bus without waiting for a
// reply; the empty second argument is the startup id.
std::function<void(const QStringList&)>& fileViewerActivator() {
    static std::function<void(const QStringList&)> activator = [](const QStringList& uris) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << uris << QString();
        QDBusConnection::sessionBus().asyncCall(call);
    };
    return activator;
}

void revealFileInFinderAction(const QVariantMap& contentInfo) {
    const QVariant id = contentInfo.value(qv::db::ItemKey::contentIdKey.key());
    const QVariant paths = contentInfo.value(qv::db::ItemKey::fullPathKey.key());
    if (id.typeId() != QMetaType::QString) return;
    QStringList list;
    if (paths.typeId() == QMetaType::QStringList) {
        list = paths.toStringList();
    } else if (paths.typeId() == QMetaType::QVariantList) {
        for (const QVariant& p : paths.toList()) {
            // One entry that is not text abandons the whole action without a message.
            if (p.typeId() != QMetaType::QString) return;
            list << p.toString();
        }
    } else {
        return;
    }
    QWidget* main = findContentMainWindow();
    // This test comes before the empty-list test, so a content without paths still brings up the
    // notice. The button's callback does nothing, and without a main window no notice is shown.
    if (QVHFileListCommonCtl::isContentsEditByScanTo({id.toString()}, false)) {
        if (!main) return;
        const QVHError error(getuserInfobystring(localized("IDS_Scan_Edit_Failed"),
                                                 {localized("IDS_Title_Button_OK")},
                                                 {[](const std::optional<QString>&) {}}));
        QVHCommonMessage::create(main, error, QString())->showSheetModalDialogWith(AlertStyle::informational);
        return;
    }
    if (list.isEmpty()) return;
    QStringList uris;
    for (const QString& path : list) {
        // The first missing or unreadable path ends the action. Nothing is revealed then, not even
        // the good paths before it, because the list is handed over only after the loop.
        if (!QFileInfo::exists(path) || !isPathExists(path)) {
            if (!main || !helpEnvironment().isHomeDelegate()) return;
            const QString message =
                formatWithArguments(localized("IDS_revealFileInFinder_FileNotExist"), {path});
            // The text is already made: the string table has no entry for it, so it shows as it stands.
            applicationHelpAlert()->helpAlertForSync(
                main, message, localized("IDS_Title_Button_OK"), std::nullopt, std::nullopt, true, {},
                nullptr, AlertStyle::informational, QLatin1String(kTopicContentsFileNotFound), {});
            return;
        }
        // The file manager interface takes URIs, not paths, so special characters must be
        // percent-encoded; a space becomes %20.
        uris << QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    }
    // The shared function may have been set to an empty one, and calling that would throw.
    if (const auto& activate = fileViewerActivator()) activate(uris);
}

} // namespace qv::dazu
