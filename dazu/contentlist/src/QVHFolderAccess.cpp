/*
 * Decides whether files picked in the content list can be reached, and reports to the user when
 * they cannot. The selection check sorts each path into a place, asks the command context for
 * access there, and turns the three-valued answer into a plain true or false, showing the error on
 * the way. The image check works on its own, directly on file descriptors. The reveal step passes
 * a single selected item to the file viewer as encoded URIs, once the scan check has granted the
 * whole selection.
 */
#include "dazu/contentlist/QVHFolderAccess.h"

#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/Routes/DocumentPaths.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/contentlist/QVHContentRecords.h"
#include "dazu/state/Models.h"
#include "dazu/state/SmallSlices.h"
#include "dazu/state/TaskErrors.h"

#include "QVDBManager/ItemKeys.h"
#include "QVReduxKit/SharedStore.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::dazu {

namespace {

// Any other variant type yields an empty map, so callers need no type check of their own.
QVariantMap recordAt(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap{};
}

QString text(const char* key) {
    return routesLocalizer()(QLatin1String(key));
}

// The places asked about, in the order they are tested.
enum Place { Documents, Desktop, Downloads, Network, UsbDrive, PlaceCount };

// Granted, or (after a refusal or a question left unanswered) false with the error shown.
bool granted(CheckAnswer answer, const QVariantMap& content) {
    switch (answer) {
    case CheckAnswer::Granted:
        return true;
    case CheckAnswer::Refused:
        QVHFileListCommonCtl::showErrFileNotExist(QVHFileListCommonCtl::getNoExistFolderType(content));
        return false;
    case CheckAnswer::Unknown:
        commandContext().showNotice(QString::fromLatin1(SelectionCheckText::kCheckNotMadeMessage));
        return false;
    }
    // Reached only by a value that matches no case; it counts as a refusal, with no message.
    return false;
}

// Whether a file's (or its folder's) flags mark it immutable; false when they cannot be read.
bool isImmutable(int fd) {
    int flags = 0;
    // A failed ioctl, as on a filesystem without these flags, counts as not immutable, so such
    // files are not rejected here.
    return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL);
}

} // namespace

// Purely textual: symbolic links are not resolved. The added slash keeps siblings apart, so
// "/home/a/Doc" does not contain "/home/a/Documents". The root folder "/" already ends in a slash,
// and adding another would make it match no child.
bool isPathAtOrBelow(const QString& path, const QString& folder) {
    if (folder.isEmpty()) return false;
    const QString base = QDir::cleanPath(folder);
    const QString p = QDir::cleanPath(path);
    if (p == base) return true;
    return p.startsWith(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/'));
}

QStringList QVHFileListCommonCtl::getConnectMoveDriver() {
    return commandContext().usbVolumeRoots();
}

bool QVHFileListCommonCtl::checkOS1015ContentAccess(const QVariantList& arrSelected) {
    const CommandContext& c = commandContext();
    const std::array<QStringList, 3> lists = c.standardFolders();
    // Must come before the first() calls below, which need non-empty lists. It also means an empty
    // selection fails when a standard folder is unknown.
    for (const QStringList& list : lists)
        if (list.isEmpty()) return false;
    if (arrSelected.isEmpty()) return true;
    const QString folders[3] = {QDir::cleanPath(lists[0].first()), QDir::cleanPath(lists[1].first()),
                                QDir::cleanPath(lists[2].first())};
    // One flag per place, so each is asked about until granted once. With three files under
    // Downloads, the first triggers two questions, for the file and then the folder, and the other
    // two pass without any.
    bool done[PlaceCount] = {};
    const int bound = c.waitBoundMs;
    for (const QVariant& item : arrSelected) {
        const QVariantMap content = recordAt(item);
        const QStringList paths = QVHContentRecords::getSelectedContentPath(content);
        // An item without a path is skipped and does not fail the selection.
        if (paths.isEmpty() || paths.first().isEmpty()) continue;
        const QString path = paths.first();
        const QString root = c.volumeRootOf(path);
        bool matched = false;
        // The first three Place values double as indexes into folders, so the enum order and that
        // array must stay in step.
        for (int place = Documents; place <= Downloads; ++place) {
            if (!isPathAtOrBelow(path, folders[place])) continue;
            matched = true;
            if (done[place]) break;
            if (!granted(c.askFolderAccess(path, false, false, bound), content)) return false;
            if (!granted(c.askFolderAccess(folders[place], true, false, bound), content)) return false;
            done[place] = true;
            break;
        }
        if (matched) continue;
        // Network files get one question, for the path itself, with no second one for a containing
        // folder.
        if (c.isOnNetworkVolume(path)) {
            if (done[Network]) continue;
            if (!granted(c.askFolderAccess(path, false, true, bound), content)) return false;
            done[Network] = true;
            continue;
        }
        // A path on no known place falls through here without a question and is accepted.
        if (!root.isEmpty() && getConnectMoveDriver().contains(root) && !done[UsbDrive]) {
            if (!granted(c.askFolderAccess(path, false, false, bound), content)) return false;
            if (!granted(c.askFolderAccess(root, true, false, bound), content)) return false;
            done[UsbDrive] = true;
        }
    }
    return true;
}

void QVHFileListCommonCtl::showErrFileNotExist(int fileNotExistType) {
    const char* key =
        fileNotExistType == 1 ? FolderAccessText::kNetFolder : FolderAccessText::kLocalFileNotExist;
    const QVHError error(getuserInfobystring(text(key), {text(FolderAccessText::kOK)}, {}));
    auto store = redux::QVStore::shared();
    // Without a shared store the message is dropped silently.
    if (!store) return;
    QVHErrorInfo info;
    info.parwindow = contentMainWindow();
    info.error = error;
    info.alertStyle = QVHErrorInfo::AlertStyle::critical;
    dispatchToShared(QVHErrorActionCreator::setError(info));
}

void QVHFileListCommonCtl::folderAccessError() {
    dispatchTaskErrorAction(int(QVHErrorCode::TskErr_FolderAccessError), QString(), {ErrorBtn::OK},
                            {[](const std::optional<QString>&) {}}, QVHErrorInfo::AlertStyle::informational);
}

bool QVHFileListCommonCtl::checkImageAccess(const QString& filePath) {
    const QByteArray file = QFile::encodeName(filePath);
    // O_NONBLOCK keeps the open from hanging if the path names a FIFO with no writer.
    const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    const bool fileOk = ::fstat(fd, &st) == 0 && !isImmutable(fd);
    ::close(fd);
    if (!fileOk) return false;
    // The folder is tested too, since an immutable directory blocks creating, renaming or removing
    // entries even when the file itself is unrestricted.
    const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return false;
    const bool folderOk = ::fstat(dirFd, &st) == 0 && !isImmutable(dirFd);
    ::close(dirFd);
    return folderOk;
}

void QVHFileListCommonCtl::revealFileInFinder(const QVariantList& arrSelectedFiles) {
    const CommandContext& c = commandContext();
    // Runs before the size test, so a held selection of several items still gets its alert.
    if (const CheckAnswer held = scanToHoldOf(arrSelectedFiles); held != CheckAnswer::Granted) {
        const char* reason = held == CheckAnswer::Refused ? FolderAccessText::kScanEditFailed
                                                          : SelectionCheckText::kCheckNotMadeMessage;
        if (QObject* window = c.mainWindow())
            c.showAlert(window, text(reason), {QLatin1String(FolderAccessText::kAlertOK)}, {{}});
        return;
    }
    if (arrSelectedFiles.size() != 1) return;
    const QStringList paths = getSlectedFilePathForOpen(recordAt(arrSelectedFiles.first()));
    QStringList uris;
    for (const QString& p : paths)
        uris << QUrl::fromLocalFile(p).toString(QUrl::FullyEncoded);
    if (uris.isEmpty()) return;
    if (const auto& activate = fileViewerActivator()) activate(uris);
}

} // namespace qv::dazu
