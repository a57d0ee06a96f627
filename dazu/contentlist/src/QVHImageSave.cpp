/*
 * Copies the image files of selected contents into a folder the user picks and reports the outcome
 * in an alert. Control passes from a readability check of the sources to the folder chooser, then
 * to a snapshot of application state taken on the GUI thread, and last to a pool thread that
 * copies and posts its result back. A single file lands directly in the destination, while a
 * multi-page collection gets a subfolder named from its title. Name clashes are settled by a
 * numeric suffix. The run stops at the first failure and keeps what was already copied.
 */
#include "dazu/contentlist/QVHImageSave.h"

#include "ContentValues.h"
#include "FolderChooser.h"

#include "dazu/common/Helpers/QVHSpinProgressIndicator.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/contentlist/QVHContentRecords.h"
#include "dazu/contentlist/QVHMissingFileChecks.h"
#include "dazu/contentlist/QVHSelectionChecks.h"
#include "dazu/sidebar/SidebarItem.h"
#include "dazu/state/TaskErrors.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/SerialQueue.h"
#include "qv/appkit/AppKit.h"
#include "qv/fs/Fs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QUrl>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::dazu {

namespace {

namespace Key = db::ItemKey::Text;
using values::integerOf;
using values::recordOf;

QString text(const char* key) {
    return routesLocalizer()(QString::fromLatin1(key));
}

// Accepts only a value stored as a string. A number under the key gives nullopt instead of being
// converted, so callers can treat it like a missing field.
std::optional<QString> stringOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

std::string bytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

void diagnostic(const QString& line) {
    std::fputs(qUtf8Printable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// A file system that does not support the flags request makes the ioctl fail, and that counts as
// not immutable, so such sources stay usable.
bool immutable(int fd) {
    int flags = 0;
    return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL);
}

// Tests access by really opening the file and then its parent folder, so the kernel applies the
// permissions. An immutable flag on either one makes the source unusable.
bool defaultCheckImageAccess(const QString& path) {
    if (path.isEmpty()) return false;
    // O_NONBLOCK keeps the open from hanging when the path turns out to be a FIFO without a
    // writer.
    const int fd = ::open(bytes(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    const bool fileOk = ::fstat(fd, &st) == 0 && !immutable(fd);
    ::close(fd);
    if (!fileOk) return false;
    const int dir = ::open(bytes(QFileInfo(path).absolutePath()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    const bool folderOk = ::fstat(dir, &st) == 0 && !immutable(dir);
    ::close(dir);
    return folderOk;
}

// Fills each unset hook, so the rest of the code can call them without testing; calling an empty
// std::function would throw.
ImageSaveContext withDefaults(ImageSaveContext c) {
    if (!c.chooseFolder) c.chooseFolder = chooseFolderOnSheet;
    if (!c.checkImageAccess) c.checkImageAccess = defaultCheckImageAccess;
    if (!c.isNetWorkPath) c.isNetWorkPath = [](const QString& path) { return isNetWorkPath(path); };
    if (!c.finished) c.finished = [](saveImageErr) {};
    return c;
}

// ---- unique names ----

// A name made of `base`, "_" and a counter of three digits or more, and `extension` (with its dot);
// the base is cut at a character so that the whole stays one path component.
QString counted(const QString& base, qint64 counter, const QString& extension) {
    // The counter is padded to three digits and grows past them: base "scan" with ".jpg" gives
    // "scan_001.jpg" for 1 and "scan_1000.jpg" for 1000.
    const QString suffix = QStringLiteral("_%1").arg(counter, 3, 10, QLatin1Char('0')) + extension;
    // The limit is in bytes, not characters, so the suffix is measured in UTF-8. Only the base is
    // shortened; counter and extension stay whole, which keeps the names of a series distinct.
    const size_t room = fs::kMaxNameBytes - size_t(suffix.toUtf8().size());
    return QString::fromStdString(fs::cutAtCharacter(base.toStdString(), room)) + suffix;
}

// The names of a wanted file or folder, in the order they are tried: the name itself, then with
// the counter 1, 2, 3 ...
struct NameSeries {
    QString wanted;
    QString base;
    QString extension; // with its dot; empty for folders and names without one
    // Counter 0 stands for the unchanged name, so a file without a clash keeps the name it had.
    QString at(qint64 counter) const { return counter == 0 ? wanted : counted(base, counter, extension); }
    static NameSeries forFolder(const QString& name) { return {name, name, {}}; }
    static NameSeries forFile(const QString& name) {
        const QFileInfo info(name);
        const QString suffix = info.suffix();
        // A leading dot alone ("." files) is no extension.
        if (suffix.isEmpty() || info.completeBaseName().isEmpty()) return {name, name, {}};
        // Only the last suffix is split off: "a.tar.gz" becomes base "a.tar" and extension ".gz",
        // and its first alternative is "a.tar_001.gz".
        return {name, name.left(name.size() - suffix.size() - 1), u'.' + suffix};
    }
};

// The first counter from `from` whose name is not among `taken`.
qint64 freeCounter(const NameSeries& series, const QSet<QString>& taken, qint64 from = 0) {
    // The loop ends because the set is finite and each counter yields another name. With "a.jpg"
    // and "a_001.jpg" taken, a start at 0 returns 2.
    qint64 n = from;
    while (taken.contains(series.at(n)))
        ++n;
    return n;
}

// An empty set means an empty folder, while nullopt means the folder could not be read. Callers
// must keep the two apart, since only the second is a failure.
std::optional<QSet<QString>> entriesOf(const QString& folder) {
    fs::Error error;
    const auto names = fs::listDir(bytes(folder), &error);
    if (!names) {
        diagnostic(QStringLiteral("get file error: ") + QString::fromStdString(error.message()));
        return std::nullopt;
    }
    QSet<QString> set;
    for (const std::string& n : *names)
        set.insert(QFile::decodeName(QByteArray::fromStdString(n)));
    return set;
}

QString joined(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The entries of each folder a run writes into: listed once, then kept up to date with what the
// run makes there (another writer's new entries are caught by the exclusive creation).
using Listings = QHash<QString, QSet<QString>>;

// Makes the target of `series` in `folder`, exclusively: `make` creates one path and answers its
// errno; on EEXIST the next free counter is taken. The created path, or the failure; none when the
// folder cannot be listed.
struct Made {
    // When error is set, this is the path that was attempted, not one that was made.
    QString path;
    fs::Error error;
};
std::optional<Made> makeUnique(const QString& folder, const NameSeries& series,
                               const std::function<fs::Error(const std::string&)>& make, Listings& listings) {
    // The listing is read on the first use of a folder in a run. Later files reuse it, so a long
    // selection does not list the destination again for each file.
    auto it = listings.find(folder);
    if (it == listings.end()) {
        auto entries = entriesOf(folder);
        if (!entries) return std::nullopt;
        it = listings.insert(folder, std::move(*entries));
    }
    // This reference points into the hash, so nothing may be inserted into listings while it is in
    // use.
    QSet<QString>& taken = *it;
    qint64 n = freeCounter(series, taken);
    for (;;) {
        const QString name = series.at(n);
        const fs::Error e = make(bytes(joined(folder, name)));
        // Any outcome other than EEXIST ends the search. A full disk or a denied write would fail
        // the same way under the next name, so it goes straight back to the caller.
        if (e.code != EEXIST) {
            // Recording the new name makes the next source of the same name move on: two sources
            // called "p.jpg" end up as "p.jpg" and "p_001.jpg".
            if (!e) taken.insert(name);
            return Made{joined(folder, name), e};
        }
        // Another writer took the name after the listing was read. It is remembered and the search
        // resumes at the next counter.
        taken.insert(name);
        n = freeCounter(series, taken, n + 1);
    }
}

// ---- the copying ----

// What the save reads of the application, gathered on the GUI thread before the work starts.
struct SaveProbe {
    QHash<QString, int> folderKinds; // contentFolder -> kind
    bool destinationOnNetwork = false;
    std::function<bool(const QString&)> checkImageAccess;
    // A folder that was not looked up answers -1, which sourceUnusable treats like a non-local
    // one.
    int kindOf(const QString& folder) const { return folderKinds.value(folder, -1); }
};

// Must run before the work is handed to another thread, because it calls commandContext and
// imageSaveContext. Each distinct folder is asked for its kind once, however many records share
// it.
SaveProbe probeFor(const QString& destination, const QVariantList& records) {
    SaveProbe probe;
    for (const QVariant& item : records)
        if (const auto folder = stringOf(recordOf(item), Key::contentFolderKey))
            if (!probe.folderKinds.contains(*folder))
                probe.folderKinds.insert(*folder, commandContext().folderKindOf(*folder));
    probe.destinationOnNetwork = imageSaveContext().isNetWorkPath(destination);
    // The hook is copied, so replacing the context during a run does not affect the worker.
    probe.checkImageAccess = imageSaveContext().checkImageAccess;
    return probe;
}

// Only a full disk has its own result; every other file system error becomes the general saveErr,
// with the detail left to the diagnostic line.
saveImageErr copyFailure(const fs::Error& error) {
    diagnostic(QStringLiteral("copy file error: ") + QString::fromStdString(error.message()));
    return error.kind() == fs::ErrorKind::OutOfDisk ? saveImageErr::noSpace : saveImageErr::saveErr;
}

// Chooses the message by where the content lives: kind 0 gives localIllegal, any other kind
// networkIllegal. Without a folder entry, singleFile decides between the two remaining results.
saveImageErr sourceUnusable(const QVariantMap& record, const SaveProbe& probe, bool singleFile) {
    const auto folder = stringOf(record, Key::contentFolderKey);
    if (!folder) return singleFile ? saveImageErr::fileNotExist : saveImageErr::paramErr;
    return probe.kindOf(*folder) == 0 ? saveImageErr::localIllegal : saveImageErr::networkIllegal;
}

// One source file of a content into `target` (D, or the content's subfolder made before the first
// page); nothing when it was copied.
std::optional<saveImageErr> copyOne(const QVariantMap& content, const QVariantMap& source, bool singleFile,
                                    const QString& destination,
                                    const std::function<std::optional<QString>()>& target,
                                    const SaveProbe& probe, Listings& listings) {
    const auto path = QVHContentRecords::getFilePath(source);
    if (!path || !fs::exists(bytes(*path))) return sourceUnusable(content, probe, false);
    if (!probe.checkImageAccess(*path)) return sourceUnusable(content, probe, singleFile);
    // Checked again for each file, because the destination can vanish during a long run, for
    // instance when a drive is unplugged.
    if (!QFileInfo(destination).isDir()) return saveImageErr::saveErr;
    fs::Error volumeError;
    const auto volume = fs::volumeInfo(bytes(destination), &volumeError);
    if (!volume) return copyFailure(volumeError);
    // The size comes from the content record, also when the source is one page of a collection. A
    // missing size is a parameter error, while zero or less skips the space check.
    const auto size = integerOf(content, Key::fileSizeKey);
    if (!size) return saveImageErr::paramErr;
    if (*size > 0 && volume->freeBytes < quint64(*size)) return saveImageErr::noSpace;
    // Asked for only after the checks above have passed, so a collection whose first page is
    // unusable leaves no empty subfolder behind.
    const auto folder = target();
    if (!folder) return saveImageErr::saveErr; // reported by target()
    const NameSeries series = NameSeries::forFile(QFileInfo(*path).fileName());
    const auto made = makeUnique(
        *folder, series,
        [&](const std::string& to) { return fs::copyFile(bytes(*path), to, {.sync = false}); }, listings);
    // No value here means the target folder could not be listed, which is reported as an access
    // problem of the destination, not of the source.
    if (!made)
        return probe.destinationOnNetwork ? saveImageErr::networkIllegal : saveImageErr::localAccessErr;
    if (made->error) return copyFailure(made->error);
    return std::nullopt;
}

// Works only from its arguments, the probe and the file system, which is what allows it to run off
// the GUI thread. Records are handled in order.
saveImageErr runSave(const QString& destination, const QVariantList& records, const SaveProbe& probe) {
    if (records.isEmpty()) {
        diagnostic(QStringLiteral("saveImageErr.noSelectedFile.rawValue"));
        // An empty selection counts as success, so the caller shows the success message.
        return saveImageErr::success;
    }
    // Shared by all records of the run, so names made for one content are known when the next one
    // is placed.
    Listings listings;
    for (const QVariant& item : records) {
        const QVariantMap content = recordOf(item);
        const QVariant pages = content.value(QLatin1String(Key::documentsKey));
        // A collection type whose pages are not a list falls through to the single-file path and
        // is copied by its own file path.
        const bool collection = integerOf(content, Key::fileTypeKey) == kFileTypeJpegCollection &&
                                pages.typeId() == QMetaType::QVariantList;
        if (!collection) {
            auto inDestination = [&]() -> std::optional<QString> { return destination; };
            if (auto failed = copyOne(content, content, true, destination, inDestination, probe, listings))
                return *failed;
            continue;
        }
        const QVariantList list = pages.toList();
        if (list.isEmpty()) continue;
        // All pages are checked before the first is copied, so a malformed record leaves none of
        // its own files behind.
        for (const QVariant& page : list)
            if (page.typeId() != QMetaType::QVariantMap) return saveImageErr::paramErr;
        // The subfolder, made before the first page is copied.
        std::optional<QString> subfolder;
        // The target callback can only answer a folder or nothing. The precise reason is kept
        // here, because copyOne turns a missing folder into the general saveErr.
        std::optional<saveImageErr> subfolderFailure;
        auto inSubfolder = [&]() -> std::optional<QString> {
            // Later pages get the folder made for the first one; without this, each page would
            // create another numbered folder.
            if (subfolder) return subfolder;
            const auto title = stringOf(content, Key::titleKey);
            if (!title) {
                subfolderFailure = saveImageErr::paramErr;
                return std::nullopt;
            }
            const QString name =
                folderNameFromTitle(*title).value_or(text(SaveImageText::kDefaultFolderName));
            // Folders use the same series as files, without an extension: two contents titled
            // "Report" become "Report" and "Report_001".
            const auto made = makeUnique(
                destination, NameSeries::forFolder(name),
                [](const std::string& to) { return fs::makeDir(to); }, listings);
            if (!made) {
                subfolderFailure =
                    probe.destinationOnNetwork ? saveImageErr::networkIllegal : saveImageErr::localAccessErr;
                return std::nullopt;
            }
            if (made->error) {
                subfolderFailure = copyFailure(made->error);
                return std::nullopt;
            }
            subfolder = made->path;
            return subfolder;
        };
        for (const QVariant& page : list)
            if (auto failed =
                    copyOne(content, page.toMap(), false, destination, inSubfolder, probe, listings))
                return subfolderFailure.value_or(*failed);
    }
    return saveImageErr::success;
}

// Access problems go to the help sheet and everything else to a plain alert. The window may be
// null if it was closed during the copy, and the plain alert then becomes application-modal.
void showResult(QWidget* window, saveImageErr result) {
    const QString message = text(saveImageMessageKey(result).toLatin1().constData());
    if (saveImageShowsHelp(result)) {
        const QVHError error(getuserInfobystring(message, {text(SaveImageText::kButtonOK)},
                                                 {[](const std::optional<QString>&) {}}));
        QVHCommonMessage::create(window, error, QString())
            ->showhelpSheetModalDialogWith(
                AlertStyle::critical, [] {}, [] {});
        return;
    }
    qv::appkit::Alert alert;
    alert.key = saveImageMessageKey(result);
    alert.message = message;
    alert.buttons = {text(SaveImageText::kButtonOK)};
    if (window)
        qv::appkit::AlertPresenter::current().showSheet(window, alert, [](int) {});
    else
        qv::appkit::AlertPresenter::current().showApplicationModal(nullptr, alert, [](int) {});
}

} // namespace

QString saveImageMessageKey(saveImageErr result) {
    namespace T = SaveImageText;
    switch (result) {
    case saveImageErr::success:
        return QLatin1String(T::kSuccess);
    case saveImageErr::noSpace:
        return QLatin1String(T::kOutOfDisk);
    case saveImageErr::saveErr:
        return QLatin1String(T::kSaveErr);
    case saveImageErr::fileNotExist:
        return QLatin1String(T::kFileNotExist);
    case saveImageErr::paramErr:
        return QLatin1String(T::kParamErr);
    case saveImageErr::networkIllegal:
        return QLatin1String(T::kNetworkIllegal);
    case saveImageErr::localIllegal:
        return QLatin1String(T::kLocalIllegal);
    case saveImageErr::localAccessErr:
        return QLatin1String(T::kLocalAccessErr);
    }
    // Reached only for a value outside the enumerators; it gives an empty key.
    return {};
}

bool saveImageShowsHelp(saveImageErr result) {
    return result == saveImageErr::networkIllegal || result == saveImageErr::localIllegal ||
           result == saveImageErr::localAccessErr;
}

// One context for the whole process, built with defaults on first use. It has no lock, so worker
// code must use the copies held in SaveProbe.
ImageSaveContext& imageSaveContext() {
    static ImageSaveContext context = withDefaults({});
    return context;
}

// Members left unset return to their defaults instead of keeping the earlier hooks, so passing an
// empty context resets everything.
void setImageSaveContext(ImageSaveContext context) {
    imageSaveContext() = withDefaults(std::move(context));
}

// Turns a title into one valid path component: "A/B" becomes "A_B", and control characters are
// replaced in the same way. Nullopt tells the caller to use its default name.
std::optional<QString> folderNameFromTitle(const QString& title) {
    QString name;
    name.reserve(title.size());
    for (const QChar c : title)
        name += (c == u'/' || c.unicode() < 0x20 || c.unicode() == 0x7f) ? QChar(u'_') : c;
    // Normalising can change the byte length, so it has to come before the cut to the name limit.
    name = QString::fromStdString(fs::cutAtCharacter(fs::toNfc(name.toStdString()), fs::kMaxNameBytes));
    // "." and ".." contain nothing to replace, yet they name existing directories and cannot be
    // created.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return std::nullopt;
    return name;
}

// Only proposes a path and creates nothing, so the name is not reserved and may be taken before
// the caller uses it. An unreadable folder gives an empty string.
QString QVHFileListCommonCtl::createDicSaveName(const QString& dicPath, const QString& dicName) {
    const auto taken = entriesOf(dicPath);
    if (!taken) return {};
    const NameSeries series = NameSeries::forFolder(dicName);
    return joined(dicPath, series.at(freeCounter(series, *taken)));
}

QString QVHFileListCommonCtl::createFileSaveName(const QString& filePath, const QString& fileName) {
    const auto taken = entriesOf(filePath);
    if (!taken) return {};
    const NameSeries series = NameSeries::forFile(fileName);
    return joined(filePath, series.at(freeCounter(series, *taken)));
}

// Blocks the calling thread until the copy ends and shows no alert; the result is only returned.
saveImageErr QVHFileListCommonCtl::saveImage(const QString& fileUrl, const QVariantList& arrSelectedFiles) {
    return runSave(fileUrl, arrSelectedFiles, probeFor(fileUrl, arrSelectedFiles));
}

void QVHFileListCommonCtl::openSaveImagePanel(QWidget* window, const QVariantList& arrSelectedFiles) {
    const auto& access = imageSaveContext().checkImageAccess;
    bool allReadable = true, localSeen = false, networkSeen = false;
    for (const QVariant& item : arrSelectedFiles) {
        const QVariantMap content = recordOf(item);
        bool unreadable = false;
        if (integerOf(content, Key::fileTypeKey) == kFileTypeJpegCollection) {
            for (const QVariant& page : content.value(QLatin1String(Key::documentsKey)).toList()) {
                const auto path = QVHContentRecords::getFilePath(recordOf(page));
                // One unreadable page marks the whole content. A page without a path is passed
                // over here and fails later in copyOne.
                if (path && !access(*path)) unreadable = true;
            }
        } else if (const auto path = QVHContentRecords::getFilePath(content)) {
            unreadable = !access(*path);
        }
        if (!unreadable) continue;
        allReadable = false;
        const int kind = getNoExistFolderType(content);
        if (kind == 1) networkSeen = true;
        if (kind == 0) localSeen = true;
    }
    // The chooser opens only if no content was unreadable; a single bad one stops the whole
    // selection before a folder is asked for.
    if (allReadable) return openSavePanel(window, arrSelectedFiles);
    FileNotExistType type;
    (networkSeen && !localSeen ? type.bNetworkFolder : type.bLocalFolder) = true;
    fileNotExist_showErrorMessage(type);
}

void QVHFileListCommonCtl::openSavePanel(QWidget* window, const QVariantList& arrSelectedFiles) {
    // The chooser may answer after the window is gone. The guard then reads null, and the raw
    // pointer is not used.
    QPointer<QWidget> guard(window);
    imageSaveContext().chooseFolder(window, text(SaveImageText::kChooserPrompt),
                                    [guard, window, arrSelectedFiles](std::optional<QString> folder) {
                                        if (!folder) return;
                                        // Queued so that the chooser's callback returns before the
                                        // progress indicator starts.
                                        QMetaObject::invokeMethod(
                                            QCoreApplication::instance(),
                                            [guard, window, folder = *folder, arrSelectedFiles] {
                                                saveImageErrMsgPanel(guard ? window : nullptr, folder,
                                                                     arrSelectedFiles);
                                            },
                                            Qt::QueuedConnection);
                                    });
}

void QVHFileListCommonCtl::saveImageErrMsgPanel(QWidget* window, const QString& fileUrl,
                                                const QVariantList& arrSelectedFiles) {
    auto& spinner = QVHSpinProgressIndicator::shared();
    const auto token = spinner.beginProgress(text(SaveImageText::kProgress), QString(), window, false, false);
    // The records and what the copy asks of the application are read here; the copy runs on a worker
    // and the alert comes back to the GUI thread.
    SaveProbe probe = probeFor(fileUrl, arrSelectedFiles);
    QPointer<QWidget> guard(window);
    QThreadPool::globalInstance()->start([fileUrl, arrSelectedFiles, probe = std::move(probe), guard, token] {
        const saveImageErr result = runSave(fileUrl, arrSelectedFiles, probe);
        qv::mainQueueAsync([guard, token, result] {
            // The indicator ends before the alert appears, and the finished hook runs last.
            QVHSpinProgressIndicator::shared().endProgress(token);
            showResult(guard.data(), result);
            imageSaveContext().finished(result);
        });
    });
}

// For a collection, gives the first page whose file exists, passing over malformed pages. A single
// file's path is returned without an existence check.
QUrl QVHFileListCommonCtl::getFileUrl(const QVariantMap& fileItem) {
    const QVariant pages = fileItem.value(QLatin1String(Key::documentsKey));
    if (integerOf(fileItem, Key::fileTypeKey) == kFileTypeJpegCollection &&
        pages.typeId() == QMetaType::QVariantList) {
        for (const QVariant& page : pages.toList()) {
            if (page.typeId() != QMetaType::QVariantMap) continue;
            const auto path = QVHContentRecords::getFilePath(page.toMap());
            if (path && QFileInfo::exists(*path)) return QUrl::fromLocalFile(*path);
        }
        return {};
    }
    const auto path = QVHContentRecords::getFilePath(fileItem);
    return path ? QUrl::fromLocalFile(*path) : QUrl();
}

// Refuses the whole selection if one item does not qualify. A record without a type is not refused
// by the type test, since an absent value differs from the "other" type.
bool QVHFileListCommonCtl::validateBeforeImageSaveContent(const QVariantList& arrSelectedFiles) {
    if (checkFolderType().bInTrash || arrSelectedFiles.isEmpty()) return false;
    const SelectedFileTypeFlag flag = getSelectedFilesTypeFlag(arrSelectedFiles);
    if (flag.bNoFilePath || flag.bFeedbacking) return false;
    for (const QVariant& item : arrSelectedFiles)
        if (integerOf(recordOf(item), Key::fileTypeKey) == qint64(db::FileType::other)) return false;
    return !isHasAIOcrContent(arrSelectedFiles);
}

} // namespace qv::dazu
