/*
 * Opens the selected contents in the desktop's default applications, explains why files cannot be
 * opened, and reports later edits of the opened files. A notification starts the open: the
 * selection is checked, gathered into a Pass, sent through the AI gate and then opened on the main
 * queue. A successful open updates the history and puts the files on a bounded watch list. Folder
 * events and application activation compare the files with their stored stamps and send the ids of
 * changed contents to the communication client. Queued and delayed steps hold a weak pointer to
 * alive_, so they can tell whether the opener still exists.
 */
#include "dazu/contentlist/QVHContentOpener.h"

#include "dazu/contentlist/QVHAIOcrChecks.h"

#include "ContentValues.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/Routes/DocumentPaths.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/contentlist/QVHContentRecords.h"
#include "dazu/contentlist/QVHFileListViewCtl.h"
#include "dazu/contentlist/QVHListViewDeletion.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/Models.h"
#include "dazu/state/TaskErrors.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/defaults/Defaults.h"
#include "qv/volumes/Volumes.h"
#include "qv/workspace/Workspace.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QThread>
#include <QUrl>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::dazu {

namespace {

namespace Key = db::ItemKey::Text;
using values::pagesOf;
using values::recordOf;
using values::stringOf;

// The type identifiers the desktop's image viewer reads.
bool isImageType(const QString& typeId) {
    // PDF counts as an image type here, so PDF contents also land in Pass::imageIds.
    static const QSet<QString> types{QStringLiteral("public.jpeg"), QStringLiteral("public.png"),
                                     QStringLiteral("public.tiff"), QStringLiteral("public.heic"),
                                     QStringLiteral("com.adobe.pdf")};
    return types.contains(typeId);
}

// A file's state for the watch: size, modification time and inode.
struct FileStamp {
    qint64 size = -1;
    qint64 mtimeNs = 0;
    ino_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> stampOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    // Seconds and nanoseconds are joined into one number: 2 s and 5 ns give 2000000005.
    return FileStamp{qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                     st.st_ino};
}

// The order size, time, inode is a contract with sameStamp, which reads the values by position.
QVariant stampVariant(const FileStamp& s) {
    return QVariantList{s.size, s.mtimeNs, qulonglong(s.inode)};
}

bool sameStamp(const QVariant& stored, const FileStamp& now) {
    const QVariantList l = stored.toList();
    // A variant that was never filled gives an empty list, so it counts as different from any
    // stamp.
    return l.size() == 3 && l[0].toLongLong() == now.size && l[1].toLongLong() == now.mtimeNs &&
           l[2].toULongLong() == qulonglong(now.inode);
}

// Null when there is no main window or when it is not a widget.
QWidget* mainWindowWidget() {
    return qobject_cast<QWidget*>(commandContext().mainWindow());
}

// The main window for a not-found alert: none (written out) or one showing a sheet stop it.
QObject* windowForNotFoundAlert() {
    QObject* window = commandContext().mainWindow();
    if (!window) {
        std::printf("No Main Window!\n");
        std::fflush(stdout);
        return nullptr;
    }
    if (commandContext().windowShowsSheet(window)) return nullptr;
    return window;
}

// Shows the box without blocking; the answer arrives later through pressed, as an index into
// buttonKeys. Without a main widget nothing is shown and pressed is not called.
void defaultShowAlert(const QString& messageKey, const QString& argument, const QStringList& buttonKeys,
                      std::function<void(int)> pressed) {
    QWidget* window = mainWindowWidget();
    if (!window) return;
    const auto& text = routesLocalizer();
    const QString message =
        argument.isEmpty() ? text(messageKey) : formatWithArguments(text(messageKey), {argument});
    auto* box = new QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::NoButton, window);
    QList<QPushButton*> buttons;
    for (const QString& key : buttonKeys)
        buttons << box->addButton(text(key),
                                  buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    // With several buttons the last one is the default, so Enter picks Cancel in the alert that
    // also offers Delete.
    if (buttons.size() > 1) box->setDefaultButton(buttons.last());
    // The box frees itself on closing, so no caller may keep a pointer to it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, pressed = std::move(pressed)](int) {
        // If the box closes with none of the listed buttons clicked, the index is -1 and pressed
        // is not called.
        const qsizetype index = buttons.indexOf(qobject_cast<QPushButton*>(box->clickedButton()));
        if (index >= 0 && pressed) pressed(int(index));
    });
    box->open();
}

} // namespace

MissingFileKind diagnoseFile(const QString& path) {
    const std::string native = QFile::encodeName(path).toStdString();
    // Tested before existence, because a file on a volume that is cut off would otherwise look
    // deleted.
    if (volumes::isVolumeCut(native)) return MissingFileKind::unmounted;
    if (!volumes::itemExists(native)) {
        // A network server that does not answer gives no reason: the file is out of reach.
        if (volumes::isOnNetworkVolume(native)) return MissingFileKind::noAccess;
        struct stat st {};
        // Only these two errors prove that the path is gone. Others, such as a parent folder that
        // may not be searched, count as no access, since the deleted result leads to an alert
        // offering to delete the content.
        if (::stat(native.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
            return MissingFileKind::deleted;
        return MissingFileKind::noAccess;
    }
    if (!volumes::accessCheck()(native, R_OK)) return MissingFileKind::noAccess;
    return MissingFileKind::present;
}

// Detects files whose opening could run something instead of showing it. The suffix and mode tests
// come first, so the type detection, which may read the file, is often not needed.
bool isLaunchableFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) return false;
    if (info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0) return true;
    struct stat st {};
    // Any execute bit for owner, group or others is enough: mode 0755 matches, 0644 does not.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 0111)) return true;
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    for (const char* type : {"application/x-desktop", "application/x-executable", "application/x-sharedlib",
                             "application/x-shellscript", "application/x-pie-executable"})
        if (mime.inherits(QLatin1String(type))) return true;
    return false;
}

// Walks up to the nearest folder that exists: for /a/b/c.jpg with /a/b gone the result is /a. The
// root is its own parent, which is what ends the loop when nothing else exists.
QString existingFolderOf(const QString& path) {
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo(folder).isDir() && folder != QFileInfo(folder).absolutePath())
        folder = QFileInfo(folder).absolutePath();
    return folder;
}

void showFileMissingWithFolder(const QString& filePath) {
    if (!windowForNotFoundAlert()) return;
    const QString folder = existingFolderOf(filePath);
    defaultShowAlert(
        QLatin1String(OpenFilesText::kFileMissing), QString(),
        {QLatin1String(OpenFilesText::kRevealInFileManager), QLatin1String(OpenFilesText::kButtonOK)},
        [folder](int button) {
            // Uses the default services because this free function has no opener; the folder is
            // captured by value, as the answer comes after the function has returned.
            if (button == 0) QVHContentOpener::defaultServices().revealFiles({folder});
        });
}

// What one walk over the selection gathers. It is copied into the gate's callback, because the
// open may run after openFilesWithPreview has returned.
struct QVHContentOpener::Pass {
    // Set when a page is missing or a file differs from its stored size or date; leads to an edit
    // request before the open.
    bool modified = false;
    // Contents with pages or an image type; sent with that edit request and remembered as opened.
    QStringList imageIds;
    QStringList paths;
    // One history entry per content, however many pages it has.
    QVariantList records;
    // One entry per file; the stamp stays empty until watch fills it.
    std::vector<WatchedFile> opened;
    // Launchable files, kept apart so the user can reveal them instead.
    QStringList notOpenable;
};

QVHContentOpener::Services QVHContentOpener::defaultServices() {
    Services s;
    s.openFiles = [](const QStringList& paths) {
        std::vector<std::string> native;
        for (const QString& p : paths)
            native.push_back(QFile::encodeName(p).toStdString());
        std::string error;
        const bool ok = workspace::openWithDefaultApplications(native, &error);
        if (!ok) QVLOG_ERROR("Opening the files failed: %s", error.c_str());
        return ok;
    };
    s.revealFiles = [](const QStringList& paths) {
        QStringList uris;
        // Full encoding keeps the address valid for names with spaces or special characters: a
        // space becomes %20.
        for (const QString& p : paths)
            uris << QUrl::fromLocalFile(p).toString(QUrl::FullyEncoded);
        if (const auto& activate = fileViewerActivator()) activate(uris);
    };
    s.showAlert = defaultShowAlert;
    s.viewMode = []() -> std::optional<int> {
        const auto mode =
            asInteger(Defaults::standard()->value(QLatin1String(FileListDefaultsKey::currentViewModeTag)));
        return mode ? std::optional<int>(int(*mode)) : std::nullopt;
    };
    // Does nothing by default; setUpOpening replaces it with a call into the visible list.
    s.openFileInRecentOpenFolder = [](int, const QVariantList&, int) {};
    // The AI-error notice first (it resets the errors), then the notice before AI results are
    // replaced; each runs the open when it may go on.
    s.aiGate = [](const QVariantList& selection, std::function<void()> proceed) {
        auto continuation = [selection, proceed] {
            QVHFileListCommonCtl::isContainAIContentsForOpenPreview(selection, proceed);
        };
        // The continuation is run here only on a false result; running it on true as well could
        // open the same files twice.
        if (!QVHFileListCommonCtl::handleAIErrorForOpenFiles(selection, continuation)) continuation();
    };
    s.deleteContents = [](const QStringList& ids) { QVHListViewDeletion::delFiles(ids); };
    s.now = [] { return QDateTime::currentDateTime(); };
    return s;
}

QVHContentOpener::QVHContentOpener(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    // Fills the empty slots one by one, so a caller may replace a single service. From here on the
    // members call services without testing them.
    const Services d = defaultServices();
    if (!services_.openFiles) services_.openFiles = d.openFiles;
    if (!services_.revealFiles) services_.revealFiles = d.revealFiles;
    if (!services_.showAlert) services_.showAlert = d.showAlert;
    if (!services_.viewMode) services_.viewMode = d.viewMode;
    if (!services_.openFileInRecentOpenFolder)
        services_.openFileInRecentOpenFolder = d.openFileInRecentOpenFolder;
    if (!services_.aiGate) services_.aiGate = d.aiGate;
    if (!services_.deleteContents) services_.deleteContents = d.deleteContents;
    if (!services_.now) services_.now = d.now;

    // A burst of folder events (an editor's temporary file, its rename) is checked once.
    recheck_.setSingleShot(true);
    recheck_.setInterval(100);
    connect(&recheck_, &QTimer::timeout, this, &QVHContentOpener::recheckWatchedFiles);
    // Starting a running timer restarts it, so the check comes 100 ms after the last event of a
    // burst.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { recheck_.start(); });
    // A folder watch reports files added, removed or renamed, but not reliably a file rewritten in
    // place. Checking on return to the application finds those edits.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) recheckWatchedFiles();
    });

    auto& centre = NotificationCenter::defaultCenter();
    std::weak_ptr<bool> alive = alive_;
    // Wraps a member function as an observer. On the GUI thread it runs at once, before the post
    // returns; from another thread it is queued, with the object copied first. The lifetime test
    // is made when the handler runs, not when it is queued.
    auto onGui = [this, alive](auto handler) {
        return [this, alive, handler](const Notification& n) {
            const QVariant object = n.userInfo.value(QStringLiteral("object"));
            if (QThread::currentThread() == qApp->thread()) {
                if (alive.lock()) (this->*handler)(object);
                return;
            }
            qv::mainQueueAsync([this, alive, handler, object] {
                if (alive.lock()) (this->*handler)(object);
            });
        };
    };
    observers_.push_back(centre.addObserver(QLatin1String(OpenFilesNotification::PreviewOpenFiles), nullptr,
                                            onGui(&QVHContentOpener::openFilesWithPreview)));
    observers_.push_back(centre.addObserver(QLatin1String(OpenFilesNotification::deleteOpenFilesHistory),
                                            nullptr,
                                            onGui(&QVHContentOpener::deleteFilesUpdateOpenFilesHistory)));
}

QVHContentOpener::~QVHContentOpener() {
    *alive_ = false;
    for (ObserverToken t : observers_)
        NotificationCenter::defaultCenter().removeObserver(t);
}

// Ignores anything but a non-empty list of maps. The trash and busy checks stop the whole
// selection before a file is touched.
void QVHContentOpener::openFilesWithPreview(const QVariant& object) {
    const auto list = asListOfMaps(object);
    if (!list || list->isEmpty()) return;
    const QVariantList selection = *list;
    const auto& text = routesLocalizer();

    if (QVHFileListCommonCtl::checkFolderType().bInTrash) {
        // The alert names the first selected content only, however many are selected.
        const QString title = stringOf(recordOf(selection.first()), Key::titleKey).value_or(QString());
        QVHErrorInfo info;
        info.parwindow = commandContext().mainWindow();
        info.error = QVHError(getuserInfobystring(
            formatWithArguments(text(QLatin1String(OpenFilesText::kTrashFileCanNotOpen)), {title}),
            {text(QLatin1String(OpenFilesText::kButtonOK))}, {[](const std::optional<QString>&) {}}));
        info.alertStyle = QVHErrorInfo::AlertStyle::warning;
        dispatchToShared(QVHErrorActionCreator::setError(info));
        return;
    }
    // One content still under AI recognition is enough to block the whole selection.
    if (QVHFileListCommonCtl::isHasAIOcrContent(selection)) {
        if (commandContext().mainWindow())
            commandContext().showNotice(QLatin1String(SelectionCheckText::kAIOcrBusy));
        return;
    }

    // Every selected content's files gone: explained from the first, nothing opens.
    auto missing = [](const QString& path) { return diagnoseFile(path) != MissingFileKind::present; };
    // Collects contents from the front until one with a reachable file ends the loop. With three
    // selected and the second present, gone holds one of three, so the open pass runs and deals
    // with the missing one.
    QVariantList gone;
    for (const QVariant& item : selection) {
        QVariantMap record = recordOf(item);
        if (asInteger(record.value(QLatin1String(Key::fileTypeKey))) == kFileTypeJpegCollection) {
            const auto pages = pagesOf(record);
            // A collection without a page list is not counted as gone, which keeps the two sizes
            // different and leads to the open pass.
            if (!pages) continue;
            bool allGone = true;
            for (const QVariant& p : *pages) {
                const QVariantMap page = recordOf(p);
                std::optional<QString> path = stringOf(page, Key::fullPathKey);
                // The stored path is preferred; the bookmark is resolved only when there is none.
                // A page with neither is passed over and does not save the collection from
                // counting as gone.
                if (!path)
                    if (const auto bookmark = stringOf(page, Key::bookmarkPathKey))
                        path = getFileFromBookmark(*bookmark);
                if (!path) continue;
                if (!missing(*path)) {
                    allGone = false;
                    break;
                }
            }
            if (!allGone) break;
            // The tag is put on a copy of the record; openShowForPreviewOpen reads it to choose
            // between the first page and the full path.
            record.insert(QLatin1String(OpenFilesKey::isjpegCollection), true);
            gone << record;
            continue;
        }
        const auto path = QVHContentRecords::getFilePath(record);
        if (path && !missing(*path)) break;
        record.insert(QLatin1String(OpenFilesKey::isjpegCollection), false);
        gone << record;
    }
    if (gone.size() == selection.size()) {
        // Equal sizes mean nothing was skipped, so the first entry is also the first selected
        // content.
        openShowForPreviewOpen(gone.first().toMap());
        return;
    }

    // The open pass.
    Pass pass;
    FileNotExistType flags;
    // Merges the folder kinds of several contents, so that a single message can cover them.
    auto setMissing = [&flags](const QVariantMap& record) {
        const FileNotExistType kind =
            FileNotExistType::ofFolderKind(QVHFileListCommonCtl::getNoExistFolderType(record));
        flags.bLocalFolder |= kind.bLocalFolder;
        flags.bNetworkFolder |= kind.bNetworkFolder;
        flags.bOtherFolder |= kind.bOtherFolder;
    };
    const auto& exists = commandContext().fileExists;
    auto checkModified = [&pass](const QString& path, const QVariantMap& values) {
        // The flag covers the whole pass, so one difference is enough and later files need no
        // comparison.
        if (pass.modified) return;
        const QVariant size = values.value(QLatin1String(Key::fileSizeKey));
        const QVariant date = values.value(QLatin1String(Key::fileModifiedDateKey));
        if (size.isValid() && date.isValid()) pass.modified = isFileModified(path, size, date);
    };
    for (const QVariant& item : selection) {
        const QVariantMap record = recordOf(item);
        const auto objectId = stringOf(record, Key::objectIdKey);
        QStringList contentPaths;
        QString path;
        const auto pages = pagesOf(record);
        if (pages) {
            bool incomplete = false;
            for (const QVariant& p : *pages) {
                const QVariantMap page = recordOf(p);
                const auto pagePath = QVHContentRecords::getFilePath(page);
                if (!pagePath || !exists(*pagePath)) {
                    // A missing page counts as a modification, yet the pages that remain are still
                    // opened.
                    pass.modified = true;
                    incomplete = true;
                    continue;
                }
                contentPaths << *pagePath;
                checkModified(*pagePath, page);
                // Ends as the last existing page, whose type then stands for the whole content.
                path = *pagePath;
            }
            if (incomplete) setMissing(record);
        } else {
            const auto own = QVHContentRecords::getFilePath(record);
            if (own && exists(*own)) {
                contentPaths << *own;
                checkModified(*own, record);
                path = *own;
            } else {
                setMissing(record);
            }
        }
        // Desktop entries and programs are not handed to the opener.
        QStringList openable;
        for (const QString& p : contentPaths)
            (isLaunchableFile(p) ? pass.notOpenable : openable) << p;
        // A content with nothing to open adds no history entry and no watch.
        if (openable.isEmpty()) continue;
        pass.paths << openable;
        // Without an object id the file still opens, but a later edit could not be assigned to a
        // content, so it is not watched.
        if (objectId)
            for (const QString& p : openable)
                pass.opened.push_back({*objectId, p, QVariant()});
        if (path.isEmpty()) continue;
        const auto contentId = stringOf(record, Key::contentIdKey);
        const auto typeId = getUniformTypeId(path);
        // A three-page content gives three paths above but a single record here.
        if (objectId && contentId && typeId) {
            pass.records << QVariantMap{{QLatin1String(Key::objectIdKey), *objectId},
                                        {QLatin1String(Key::contentIdKey), *contentId},
                                        {QLatin1String(ContentRecordKey::openFileDate), services_.now()}};
            if (pages || isImageType(*typeId)) pass.imageIds << *objectId;
        }
    }
    // Missing files are mentioned only when nothing opens and nothing was refused; in a mixed
    // selection the rest opens without this message.
    if ((flags.bLocalFolder || flags.bNetworkFolder || flags.bOtherFolder) && pass.paths.isEmpty() &&
        pass.notOpenable.isEmpty())
        QVHFileListCommonCtl::fileNotExist_showErrorMessage(flags);
    // The text names the first refused file, but the button reveals them all. The other files go
    // on to the gate.
    if (!pass.notOpenable.isEmpty()) {
        const QStringList reveal = pass.notOpenable;
        services_.showAlert(
            QLatin1String(OpenFilesText::kNotOpenableFile), reveal.first(),
            {QLatin1String(OpenFilesText::kRevealInFileManager), QLatin1String(OpenFilesText::kButtonCancel)},
            [this, reveal](int button) {
                if (button == 0) services_.revealFiles(reveal);
            });
    }

    std::weak_ptr<bool> alive = alive_;
    // The gate also runs with no paths; openFilesProcess may then still send the edit request.
    // Queuing lets the gate's own call finish before the files open.
    services_.aiGate(selection, [this, alive, pass] {
        qv::mainQueueAsync([this, alive, pass] {
            if (alive.lock()) openFilesProcess(pass);
        });
    });
}

void QVHContentOpener::openFilesProcess(const Pass& pass) {
    // Must come before the open: watch takes the file's current state as its baseline and would
    // not notice this earlier edit.
    if (pass.modified) editFilesFinishFromPreviewAction(pass.imageIds);
    if (pass.paths.isEmpty()) return;
    // A failed open leaves through this branch, so it adds neither history nor watched files.
    if (!services_.openFiles(pass.paths)) {
        // Nothing else tells the user: no window of another application comes up.
        if (windowForNotFoundAlert())
            services_.showAlert(QLatin1String(OpenFilesText::kFailedToOpenFile), QString(),
                                {QLatin1String(OpenFilesText::kButtonOK)}, [](int) {});
        return;
    }
    updateOpenFileHistory(pass.records);
    for (const QString& id : pass.imageIds)
        if (!arrOpendFileObjectId_.contains(id)) arrOpendFileObjectId_ << id;
    watch(pass.opened);
    if (pass.records.size() == 1) {
        QStringList printed;
        for (const QVariant& r : pass.records)
            printed << r.toMap().value(QLatin1String(Key::contentIdKey)).toString();
        QVLOG_NOTICE("The contentId of the open file is in %s", qPrintable(printed.join(u',')));
    }
}

// Keeps watched_ ordered from oldest to newest with one entry per path, and at most
// kMaxWatchedFiles entries.
void QVHContentOpener::watch(const std::vector<WatchedFile>& files) {
    for (WatchedFile f : files) {
        // The baseline is the file as it is now: an edit found before the open was sent already.
        const auto stamp = stampOf(f.path);
        // The file vanished since it was collected, so there is no state to compare with later.
        if (!stamp) continue;
        f.stamp = stampVariant(*stamp);
        // A file opened again is the newest.
        std::erase_if(watched_, [&f](const WatchedFile& w) { return w.path == f.path; });
        watched_.push_back(f);
        const QString folder = QFileInfo(f.path).absolutePath();
        // Folders are watched rather than files, because a file watch ends when an editor replaces
        // the file by renaming. The test avoids adding a folder shared by several files twice.
        if (!watcher_.directories().contains(folder)) watcher_.addPath(folder);
    }
    while (watched_.size() > kMaxWatchedFiles) {
        const QString folder = QFileInfo(watched_.front().path).absolutePath();
        // The entry must be gone before unwatchUnused runs, or it would itself keep the folder in
        // use.
        watched_.erase(watched_.begin());
        unwatchUnused(folder);
    }
}

// Several watched files can share a folder, so the watch is dropped only after the last of them
// has left.
void QVHContentOpener::unwatchUnused(const QString& folder) {
    for (const WatchedFile& w : watched_)
        if (QFileInfo(w.path).absolutePath() == folder) return;
    watcher_.removePath(folder);
}

void QVHContentOpener::recheckWatchedFiles() {
    QStringList changed;
    for (WatchedFile& w : watched_) {
        const auto stamp = stampOf(w.path);
        // A file missing at this moment, perhaps in the middle of a save, keeps its old stamp, so
        // it is compared again when it returns.
        if (!stamp || sameStamp(w.stamp, *stamp)) continue;
        // The new stamp is stored at once, so one edit is reported once.
        w.stamp = stampVariant(*stamp);
        // Two changed pages of the same content give one id.
        if (!changed.contains(w.objectId)) changed << w.objectId;
    }
    if (!changed.isEmpty()) editFilesFinishFromPreviewAction(changed);
}

// Answers false whenever a comparison is impossible: no integer size, no valid date or no file. So
// false does not prove that the file is unchanged.
bool QVHContentOpener::isFileModified(const QString& strFilePath, const QVariant& oldFileSize,
                                      const QVariant& oldFileModifiedData) {
    const auto size = asInteger(oldFileSize);
    if (!size || oldFileModifiedData.typeId() != QMetaType::QDateTime) return false;
    const QDateTime date = oldFileModifiedData.toDateTime();
    const QFileInfo info(strFilePath);
    if (!info.exists() || !date.isValid()) return false;
    if (info.size() != *size) return true;
    const qint64 fileMs = info.lastModified().toMSecsSinceEpoch();
    const qint64 storedMs = date.toMSecsSinceEpoch();
    // A store that keeps whole seconds is compared in whole seconds.
    if (storedMs % 1000 == 0) return fileMs / 1000 != storedMs / 1000;
    return fileMs != storedMs;
}

// Asks the client to process edited contents. The callbacks capture nothing of this object, so
// they need no lifetime check, and they move to the main queue before dispatching.
void QVHContentOpener::editFilesFinishFromPreviewAction(const QStringList& arrFileObjectIds) {
    editRequests_ << arrFileObjectIds;
    qvCommunicateClient().editFilesFinishFromPreview(
        arrFileObjectIds,
        [](const QVariantMap& reply) {
            qv::mainQueueAsync([reply] {
                const auto code = asInteger(reply.value(QLatin1String(ExtAppKey::ERROR_CODE)));
                // A reply without an integer code matches neither branch and is dropped.
                if (code == 0) {
                    const QVariant files = reply.value(QLatin1String(ExtAppKey::FILES));
                    if (files.typeId() == QMetaType::QVariantList)
                        dispatchToShared(QVFileActionCreator::registerWithUpdateFolder(files, false));
                } else if (code == TskErr::ContentFileNotFound) {
                    const QVariant session = reply.value(QLatin1String(OpenFilesKey::SESSIONID));
                    // For missing content files the session is confirmed with 0; without a string
                    // session id there is nothing to confirm.
                    if (session.typeId() == QMetaType::QString)
                        qvCommunicateClient().confirmExecute(session.toString(), 0, [](const QVXPCError&) {});
                }
            });
        },
        [](const QVariantMap&) {},
        [](const QVXPCError& error) {
            if (error.code == 0) return;
            qv::mainQueueAsync([error] { dispatchCommunicateError(error, commandContext().mainWindow()); });
        });
}

void QVHContentOpener::updateOpenFileHistory(const QVariantList& arrTempOpenFiles) {
    // Called before the tests below, so the recent list is merged whichever folder is shown; those
    // tests decide only about refreshing the view.
    const QVariantList merged = QVHFileListCommonCtl::updateRecentOpenWith(arrTempOpenFiles);
    if (merged.isEmpty() || arrTempOpenFiles.isEmpty() ||
        !QVHFileListCommonCtl::checkFolderType().bRecentOpen)
        return;
    const auto mode = services_.viewMode();
    // An unknown view mode is an empty optional, which equals neither number, so the dereference
    // below is reached only with a value.
    if (mode == 2 || mode == 0)
        services_.openFileInRecentOpenFolder(*mode, merged, int(arrTempOpenFiles.size()));
}

// Forgets deleted contents in three places: the opened ids, the watch list and the stored history.
void QVHContentOpener::deleteFilesUpdateOpenFilesHistory(const QVariant& object) {
    const auto ids = asStringList(object);
    if (!ids) return;
    for (const QString& id : *ids) {
        arrOpendFileObjectId_.removeAll(id);
        // The folders are noted before the entries are erased, since the entries hold the paths,
        // and released afterwards, when the entries no longer count as users.
        QStringList folders;
        for (const WatchedFile& w : watched_)
            if (w.objectId == id) folders << QFileInfo(w.path).absolutePath();
        std::erase_if(watched_, [&id](const WatchedFile& w) { return w.objectId == id; });
        for (const QString& folder : folders)
            unwatchUnused(folder);
    }
    const QString key = QLatin1String(ContentRecordKey::openFileHistorys);
    const auto stored = asListOfMaps(Defaults::standard()->value(key));
    if (!stored) return;
    QVariantList history = *stored;
    const QString idKey = QLatin1String(Key::objectIdKey);
    for (const QString& id : *ids)
        for (qsizetype i = 0; i < history.size(); ++i) {
            const QVariant other = history[i].toMap().value(idKey);
            if (other.typeId() == QMetaType::QString && other.toString() == id) {
                history.removeAt(i);
                // Leaving the loop after a removal avoids stepping on with a shifted index; at
                // most one entry per id is removed.
                break;
            }
        }
    Defaults::standard()->setValue(key, history);
}

// Explains one unreachable content, tagged by the check in openFilesWithPreview. For a page
// collection the first page stands for the whole.
void QVHContentOpener::openShowForPreviewOpen(const QVariantMap& content) {
    QString path;
    if (content.value(QLatin1String(OpenFilesKey::isjpegCollection)).toBool()) {
        const auto pages = pagesOf(content);
        if (pages && !pages->isEmpty())
            path = QVHContentRecords::getFilePath(recordOf(pages->first())).value_or(QString());
    } else {
        const auto full = stringOf(content, Key::fullPathKey);
        if (!full) return openShowNotFoundFileAccessMsg(content);
        path = *full;
    }
    // Reached with an empty path when the first page cannot be resolved or there are no pages;
    // nothing is shown then.
    if (path.isEmpty()) return;
    switch (diagnoseFile(path)) {
    case MissingFileKind::unmounted:
        return openShowNotFoundFileAccessMsg(content);
    case MissingFileKind::noAccess:
        if (windowForNotFoundAlert()) commandContext().showNotice(QLatin1String(OpenFilesText::kFileAccess));
        return;
    case MissingFileKind::deleted:
        // The alert offers deletion by id, so a record without one gets no alert.
        if (const auto id = stringOf(content, Key::objectIdKey)) openShowNotFoundFileDeleteMsg(path, *id);
        return;
    // The file may have come back since the first check; there is nothing left to explain.
    case MissingFileKind::present:
        return;
    }
}

void QVHContentOpener::openShowNotFoundFileAccessMsg(const QVariantMap& content) {
    if (!windowForNotFoundAlert()) return;
    QVHFileListCommonCtl::fileNotExist_showErrorMessage(
        FileNotExistType::ofFolderKind(QVHFileListCommonCtl::getNoExistFolderType(content)));
}

void QVHContentOpener::openShowNotFoundFileDeleteMsg(const QString& filePath, const QString& objectId) {
    if (!windowForNotFoundAlert()) return;
    std::weak_ptr<bool> alive = alive_;
    const QString folder = existingFolderOf(filePath);
    // The numbers tested below follow this order: 0 reveals, 1 deletes, 2 cancels and does
    // nothing.
    services_.showAlert(QLatin1String(OpenFilesText::kFileMissing), QString(),
                        {QLatin1String(OpenFilesText::kRevealInFileManager),
                         QLatin1String(OpenFilesText::kButtonDelete),
                         QLatin1String(OpenFilesText::kButtonCancel)},
                        [this, alive, objectId, folder](int button) {
                            // The alert does not block, so the opener may be gone by the time a
                            // button is pressed.
                            if (!alive.lock()) return;
                            if (button == 0) services_.revealFiles({folder});
                            if (button == 1) services_.deleteContents({objectId});
                        });
}

// Creates the opener with two services bound to this view: the live view mode instead of the saved
// default, and the refresh of the recent list. The callbacks hold a QPointer, which turns null
// when the view is destroyed.
void QVHFileListViewCtl::setUpOpening() {
    QVHContentOpener::Services s = QVHContentOpener::defaultServices();
    QPointer<QVHFileListViewCtl> self(this);
    s.viewMode = [self]() -> std::optional<int> {
        return self ? self->_currentFileListViewMode : std::nullopt;
    };
    s.openFileInRecentOpenFolder = [self](int mode, const QVariantList& history, int count) {
        if (!self) return;
        // A mode without a collection gives null, and the refresh is skipped.
        if (QVHCollectionListChild* list = self->collectionOf(mode))
            list->openFileInRecentOpenFolder(history, count);
    };
    opener_ = std::make_unique<QVHContentOpener>(std::move(s));
    cardExport_ = std::make_unique<QVHCardExportProgress>(
        [self]() -> QWidget* { return self ? self->window() : nullptr; });
}

} // namespace qv::dazu
