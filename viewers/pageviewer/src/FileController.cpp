// Listing the viewer's files, making their documents and entries, and the two operations that
// write files: the merge of two documents and the save of an edited PDF, for the user's own files
// as transactions that put everything back on failure, and for handed-over contents as new contents.

#include "qv/pageviewer/FileRules.h"

#include "qv/pageviewer/FileModel.h"
#include "qv/pageviewer/ImageInfo.h"
#include "qv/pageviewer/JpegCollection.h"
#include "qv/pageviewer/JpegFile.h"
#include "qv/pageviewer/PdfFile.h"
#include "qv/pageviewer/ViewerMessages.h"
#include "qv/pageviewer/ViewerServices.h"

#include "qv/fs/Fs.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <sys/stat.h>

namespace qv::pageviewer {

namespace {

// Turns paths into file entries sorted by kind, and runs merges and saves along two routes. For
// the user's own files, runTransaction has the result written into a hidden folder beside the
// destination; moveFile then puts it in place, holding a second hard link to the old destination
// so that a failed step can be rolled back. For contents, the documents write a new content
// themselves and the entry is read back from its record file. The merge and save overloads without
// isReplace write straight to the given path; the transactions call them with a staged one. Calls
// share one piece of state, the replace question.
constexpr int kErrBadDocument = -1002;
// Doubles as the fallback code wherever a step failed without giving a code of its own.
constexpr int kErrNoTemporary = -2005;
constexpr int kErrChanged = -2006;
constexpr int kErrTrash = -2008;
constexpr int kThumbnailSide = 84;

// The error pointer is optional throughout. It is written on failure and left alone on success, so
// callers that test the code start it at 0.
void fail(int* error, int code) {
    if (error) *error = code;
}

// Holds the question in a function-local static, so setReplaceQuestion can assign through the
// returned reference. The default box has Replace as its first button and Cancel as its second;
// code 5 leaves the third out. A result of 1 therefore means Replace, while Return presses Cancel.
QVPMFileController::ReplaceQuestion& replaceQuestion() {
    static QVPMFileController::ReplaceQuestion question = [](const QString& destination) {
        return QVPMMessage::showQVPMConfirmMessage(QStringLiteral("IDS_MSG_ConfirmReplaceExistsItem"),
                                                   kButtonCancel, kButtonReplace, kButtonCancel, 5,
                                                   {destination}) == 1;
    };
    return question;
}

// The kinds act as a gate: with neither JPEG nor PDF among them there is no listing, otherwise
// both lists are present, possibly empty. Paths that give no QVPMFile, and files with no type or
// another type, are left out without an error.
std::optional<QVPMFileController::Listing> listPaths(const QStringList& paths, const QList<int>& kinds) {
    if (!kinds.contains(kKindJpeg) && !kinds.contains(kKindPdf)) return std::nullopt;
    const QStringList jpeg = QVPMFileController::supportUTIs(kKindJpeg);
    const QStringList pdf = QVPMFileController::supportUTIs(kKindPdf);
    QVPMFileController::Listing listing{{kKindJpeg, {}}, {kKindPdf, {}}};
    for (const QString& path : paths) {
        qvpmLog(kLogInfo, path);
        const QVPMFileRef file = QVPMFile::initWithUrl(path);
        if (!file) continue;
        const QVariantMap entry = file->fileEntry();
        const QString type = entry.value(QLatin1String(QVPM_KEY_FILE_TYPE)).toString();
        if (type.isEmpty()) continue;
        if (jpeg.contains(type))
            listing[kKindJpeg].append(entry);
        else if (pdf.contains(type))
            listing[kKindPdf].append(entry);
    }
    qvpmLog(kLogInfo, QStringLiteral("newFileEntrys end!"));
    return listing;
}

// The swapped order of a merge resolved: the rotations exchanged and the swap cleared. True when
// the options asked for it.
bool resolveSwap(QVariantMap* options) {
    const QString swap = QStringLiteral("QVPM_KEY_MERGE_SWAP_POSITION");
    const QString r1 = QLatin1String(QVPM_KEY_ROTATE_DEGREE_IMAGE1),
                  r2 = QLatin1String(QVPM_KEY_ROTATE_DEGREE_IMAGE2);
    // All three values must be numbers, so options that lack a rotation keep their order even when
    // the swap is set.
    if (!isNumberValue(options->value(swap)) || !isNumberValue(options->value(r1)) ||
        !isNumberValue(options->value(r2)) || !options->value(swap).toBool())
        return false;
    // With 90 for image 1 and 0 for image 2, the options leave here with 0 and 90. The caller must
    // then pass the second document first, so that each document keeps the rotation chosen for it.
    // Clearing the swap stops a later pass over the same options from exchanging them again.
    const QVariant first = options->value(r1);
    options->insert(r1, options->value(r2));
    options->insert(r2, first);
    options->insert(swap, false);
    return true;
}

// Two JPEG files or two PDF files can be merged here; a mixed pair, or a document of another
// class, falls through both tests and ends as kErrBadDocument. Any swap must already be resolved,
// because the order of the arguments is the order of the merge.
QString mergeInto(QVPMFile* first, QVPMFile* second, const QVariantMap& options, const QString& saveUrl,
                  int* error) {
    if (auto* a = dynamic_cast<QVPMJpegFile*>(first))
        if (auto* b = dynamic_cast<QVPMJpegFile*>(second))
            return a->newFileUrlByMergeWith(b, options, saveUrl, error);
    if (auto* a = dynamic_cast<QVPMPdfFile*>(first))
        if (auto* b = dynamic_cast<QVPMPdfFile*>(second))
            return a->newFileUrlByMergeWith(b, options, saveUrl, error);
    fail(error, kErrBadDocument);
    return {};
}

// A hidden staging folder beside `destination` (on its volume, so that links and renames work).
QString makeStagingFolder(const QString& destination) {
    // The random part of the name keeps two operations in the same folder from sharing a staging
    // folder. trashSetAside searches for the "/.qvstage-" prefix, so the two must change together.
    const QString folder = QFileInfo(destination).absolutePath() + QStringLiteral("/.qvstage-") +
                           QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Mode 0700 keeps other users out of the half-finished result. An empty return tells the
    // caller that no folder was made.
    if (qv::fs::makeDir(folder.toStdString(), 0700)) return {};
    return folder;
}

// Moves a file set aside in a staging folder to the Trash as the file it was: its restore record
// names its own place beside the staging folder, which is gone a moment later, so that taking it
// back from the Trash puts it where the user had it.
bool trashSetAside(const QString& setAside) {
    // False means the file is still at `setAside` and the caller has to deal with it. Once the
    // file is in the Trash the answer is true, even if its record could not be read or rewritten,
    // because the move itself has succeeded.
    QString inTrash;
    if (!QFile::moveToTrash(setAside, &inTrash)) return false;
    const QFileInfo placed(inTrash);
    // In the desktop Trash layout the files lie in one folder and their records in the sibling
    // folder "info", each named after its file with ".trashinfo" added.
    const QString record = placed.absolutePath() + QStringLiteral("/../info/") + placed.fileName() +
                           QStringLiteral(".trashinfo");
    QFile in(record);
    if (!in.open(QIODevice::ReadOnly)) return true;
    QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n');
    in.close();
    bool changed = false;
    for (QString& line : lines) {
        if (!line.startsWith(u"Path=")) continue;
        const qsizetype stage = line.indexOf(QStringLiteral("/.qvstage-"));
        // Cuts the staging folder out of the path: "Path=/home/u/.qvstage-1a/x.pdf" is split
        // before "/.qvstage-" and again at the next slash, which gives "Path=/home/u/x.pdf". A
        // line without the prefix, or with no slash after it, stays as it is.
        const qsizetype next = stage < 0 ? -1 : line.indexOf(u'/', stage + 1);
        if (next < 0) continue;
        line = line.left(stage) + line.mid(next);
        changed = true;
    }
    if (!changed) return true;
    // QSaveFile replaces the record only on commit, so a failed write leaves the former record
    // whole and costs no more than a warning.
    QSaveFile out(record);
    if (!out.open(QIODevice::WriteOnly) || out.write(lines.join(u'\n').toUtf8()) < 0 || !out.commit())
        qvpmLog(kLogWarning,
                QStringLiteral("The Trash record of %1 names its staging folder.").arg(setAside));
    return true;
}

// The conversion gives 0 for a system error it has no viewer code for; `otherwise` then stands in,
// so that a failure is not reported as 0.
int mapped(int err, int otherwise) {
    const int code = QVPMFileController::convertSystemErrorToViewerError(err);
    return code ? code : otherwise;
}

// lstat does not follow links, so a symbolic link whose target is gone still counts as occupying
// the name.
bool exists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The common part of the two transactions: the result is written by `write` into a staging folder
// beside the destination and then moved into place.
std::optional<QVariantMap>
runTransaction(const std::function<QString(const QString& tmpFile, int* error)>& write,
               const QString& saveUrl, const QStringList& sources, bool isReplace, bool askEvenForSource,
               int* error) {
    // Take a merge of a.pdf and b.pdf saved as a.pdf. The result is written to the staging folder
    // under the name a.pdf; the destination is one of the sources, so no question is asked.
    // moveFile then sends both sources to the Trash and moves the result into place. Until that
    // call nothing at the destination has been touched, so a failed write or a cancelled question
    // only needs the staging folder removed.
    const QString folder = makeStagingFolder(saveUrl);
    if (folder.isEmpty()) {
        fail(error, kErrNoTemporary);
        return std::nullopt;
    }
    // Staging under the final file name lets the writer work as if it were saving to the real
    // place.
    const QString tmpFile = folder + u'/' + QFileInfo(saveUrl).fileName();
    std::optional<QVariantMap> result;
    int code = 0;
    const QString written = write(tmpFile, &code);
    // Made absolute because it is compared as text with `sources`, which hold absolute paths.
    const QString destination = QFileInfo(saveUrl).absoluteFilePath();
    if (written.isEmpty()) {
        fail(error, code ? code : kErrNoTemporary);
    } else {
        bool replace = isReplace;
        bool cancelled = false;
        const bool isSource = sources.contains(destination);
        // A destination that is itself a merge source is on its way to the Trash anyway, so it is
        // replaced without asking unless askEvenForSource is set.
        if (!replace && (askEvenForSource || !isSource) && exists(destination)) {
            if (replaceQuestion()(destination))
                replace = true;
            else
                cancelled = true;
        }
        if (cancelled) {
            fail(error, kErrFileExists);
        } else if (QVPMFileController::moveFile(written, destination, replace || isSource, sources, &code)) {
            // The entry is read afresh from the final place; the one made during staging named a
            // path that is about to vanish.
            result = QVPMFileController::newFileEntryByUrl(destination);
        } else {
            fail(error, code);
        }
    }
    // Reached by every outcome once the staging folder exists, so neither a failure nor a cancel
    // leaves it behind.
    QVPMFileController::cleanTempFile(tmpFile);
    qv::fs::removeTree(folder.toStdString());
    return result;
}

} // namespace

void QVPMFileController::setReplaceQuestion(ReplaceQuestion question) {
    replaceQuestion() = question ? std::move(question) : ReplaceQuestion();
}

std::optional<QVPMFileController::Listing> QVPMFileController::newFilePaths(const QStringList& paths,
                                                                            const QList<int>& kinds) {
    return listPaths(paths, kinds);
}

// Lists one folder level in name order, hidden entries included. Subfolders are handed on too and
// are not descended into here. A missing folder gives no listing, whereas an empty one gives two
// empty lists.
std::optional<QVPMFileController::Listing> QVPMFileController::newFileEntrys(const QString& folder,
                                                                             const QList<int>& kinds) {
    if (!kinds.contains(kKindJpeg) && !kinds.contains(kKindPdf)) return std::nullopt;
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir()) return std::nullopt;
    qvpmLog(kLogInfo, QStringLiteral("newFileEntrys start!"));
    const QDir dir(folder);
    QStringList paths;
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        paths << dir.absoluteFilePath(name);
    return listPaths(paths, kinds);
}

// The type is lowered before the lookup, so the supported types must be listed in lower case to
// match. Null covers an entry without path or type, a type of neither kind, and a file its own
// class refuses to open.
std::shared_ptr<QVPMFile> QVPMFileController::newQVPMFILE(const QVariantMap& entry) {
    const QString url = entry.value(QLatin1String(QVPM_KEY_FILE_URL)).toString();
    const QString type = entry.value(QLatin1String(QVPM_KEY_FILE_TYPE)).toString().toLower();
    if (url.isEmpty() || type.isEmpty()) return nullptr;
    if (supportUTIs(kKindJpeg).contains(type)) return QVPMJpegFile::initWithUrl(url);
    if (supportUTIs(kKindPdf).contains(type)) return QVPMPdfFile::initWithUrl(url);
    return nullptr;
}

// Works in two steps: a plain QVPMFile finds the type, then the JPEG or PDF class for that type
// opens the file. A file that opens but fails its support check still gets an entry, marked
// unsupported and without a new thumbnail; one that cannot be opened gets none.
std::optional<QVariantMap> QVPMFileController::newFileEntryByUrl(const QString& path) {
    const QVPMFileRef base = QVPMFile::initWithUrl(path);
    if (!base) return std::nullopt;
    const std::shared_ptr<QVPMFile> document = newQVPMFILE(base->fileEntry());
    if (!document) return std::nullopt;
    QVariantMap entry = document->fileEntry();
    if (document->isSupportFile(nullptr)) {
        const QImage thumbnail = document->newThumbnailImage(kThumbnailSide);
        if (!thumbnail.isNull()) entry.insert(QLatin1String(QVPM_KEY_FILE_THUMNAIL_IMAGE), thumbnail);
    } else {
        entry.insert(QLatin1String(QVPM_KEY_FILE_IS_SUPPORT), false);
    }
    return entry;
}

bool QVPMFileController::isUnchangedOnDisk(const QVPMFile& document) {
    const QVariantMap entry = document.fileEntry();
    const QString path = entry.value(QLatin1String(QVPM_KEY_FILE_URL)).toString();
    if (path.isEmpty()) return false;
    // Any status but 0 counts as changed, which covers a file that has vanished (2) or whose
    // attributes cannot be read (-2006) as well as one with a new time or file number (1).
    if (getFileChangedStatus(path, entry.value(QLatin1String(QVPM_KEY_FILE_MODIFICATION_DATE)).toDateTime(),
                             entry.value(QLatin1String(QVPM_KEY_FILE_NUMBER))) != 0)
        return false;
    // The size catches a file rewritten in place whose modification time and file number still
    // match the entry.
    return QFileInfo(path).size() == entry.value(QLatin1String(QVPM_KEY_FILE_FILE_SIZE)).toLongLong();
}

std::optional<QVariantMap> QVPMFileController::newFileEntryByMerge(QVPMFile* first, QVPMFile* second,
                                                                   QVariantMap* options,
                                                                   const QString& saveUrl, int* error) {
    if (!first || !second || !options || saveUrl.isEmpty()) return std::nullopt;
    qvpmLog(kLogInfo, QStringLiteral("QVPMFileController:merge:  [start]"));
    // A file changed on disk since it was listed is never merged from its old object.
    if (!isUnchangedOnDisk(*first) || !isUnchangedOnDisk(*second)) {
        fail(error, kErrChanged);
        return std::nullopt;
    }
    int code = 0;
    // `options` is altered when a swap is resolved, so a caller that needs its own map unchanged
    // must pass a copy.
    const QString url = resolveSwap(options) ? mergeInto(second, first, *options, saveUrl, &code)
                                             : mergeInto(first, second, *options, saveUrl, &code);
    // A code counts as failure even when a path came back. An empty path without a code, as for an
    // unknown merge position, becomes kErrNoTemporary.
    if (url.isEmpty() || code) {
        fail(error, code ? code : kErrNoTemporary);
        return std::nullopt;
    }
    std::optional<QVariantMap> entry = newFileEntryByUrl(url);
    qvpmLog(kLogInfo, QStringLiteral("QVPMFileController:merge:  [end]%1").arg(entry ? url : QString()));
    return entry;
}

std::optional<QVariantMap> QVPMFileController::newFileEntryBySave(QVPMFile* document, const QString& saveUrl,
                                                                  int* error) {
    auto* pdf = dynamic_cast<QVPMPdfFile*>(document);
    if (!pdf || saveUrl.isEmpty()) return std::nullopt;
    // The save takes kept pages from the source file on disk, so a source altered since listing
    // would no longer fit the page entries held in memory.
    if (!isUnchangedOnDisk(*pdf)) {
        fail(error, kErrChanged);
        return std::nullopt;
    }
    int code = 0;
    const QString url = pdf->saveToURL(saveUrl, &code);
    if (url.isEmpty()) {
        fail(error, code ? code : kErrNoTemporary);
        return std::nullopt;
    }
    return newFileEntryByUrl(url);
}

std::optional<QVariantMap> QVPMFileController::newFileEntryByMerge(QVPMFile* first, QVPMFile* second,
                                                                   const QVariantMap& options,
                                                                   const QString& saveUrl, bool isReplace,
                                                                   int* error) {
    if (!first || !second || saveUrl.isEmpty()) return std::nullopt;
    // These paths serve twice: they tell whether the destination is a source, and they are what
    // moveFile sends to the Trash once the merge has been written.
    const QStringList sources{QFileInfo(first->fileUrl()).absoluteFilePath(),
                              QFileInfo(second->fileUrl()).absoluteFilePath()};
    return runTransaction(
        [&](const QString& tmpFile, int* code) {
            // A copy, because resolving a swap rewrites the map. Getting an entry back also proves
            // that the staged result opens as a document; if it does not, the empty path ends the
            // transaction before the destination is touched.
            QVariantMap copy = options;
            const auto entry = newFileEntryByMerge(first, second, &copy, tmpFile, code);
            return entry ? entry->value(QLatin1String(QVPM_KEY_FILE_URL)).toString() : QString();
        },
        saveUrl, sources, isReplace, false, error);
}

std::optional<QVariantMap> QVPMFileController::newFileEntryBySave(QVPMFile* document, const QString& saveUrl,
                                                                  bool isReplace, int* error) {
    if (!dynamic_cast<QVPMPdfFile*>(document) || saveUrl.isEmpty()) return std::nullopt;
    // No sources are passed, so the edited file is not sent to the Trash when it is saved under
    // another name. Saving over an existing file, the edited one included, asks first unless
    // isReplace is set.
    return runTransaction(
        [&](const QString& tmpFile, int* code) {
            const auto entry = newFileEntryBySave(document, tmpFile, code);
            return entry ? entry->value(QLatin1String(QVPM_KEY_FILE_URL)).toString() : QString();
        },
        saveUrl, {}, isReplace, true, error);
}

// Runs in a fixed order: link the old destination aside, move the listed paths to the Trash,
// remove the old name, move the result in, and only then dispose of the set-aside link. Each step
// records in `trashed`, `setAside` or `destinationGone` what rollback has to reverse.
bool QVPMFileController::moveFile(const QString& source, const QString& destination, bool isReplace,
                                  const QStringList& pathsMoveToTrash, int* error) {
    if (source.isEmpty() || destination.isEmpty()) {
        fail(error, kErrParameter);
        return false;
    }
    if (!QVPMFile::checkDstFolderPermission(QFileInfo(destination).absolutePath())) {
        fail(error, kErrNotWritable);
        return false;
    }
    const std::string dst = QFile::encodeName(destination).toStdString();
    QMap<QString, QString> trashed;
    QString setAside;             // the hard link that keeps the old destination
    bool destinationGone = false; // the old destination's name was removed
    int code = 0;
    // Returns false so that a failing step can end with it directly. `code` is captured by
    // reference and must be set before the call, as this is where it reaches the caller.
    auto rollback = [&] {
        // Keys are the original places and values the places in the Trash, so each file moves from
        // value to key. One that is no longer in the Trash is skipped.
        for (auto it = trashed.cbegin(); it != trashed.cend(); ++it) {
            if (!QFileInfo(it.value()).isFile()) continue;
            if (const qv::fs::Error e = qv::fs::move(QFile::encodeName(it.value()).toStdString(),
                                                     QFile::encodeName(it.key()).toStdString()))
                qvpmLog(kLogError, QStringLiteral("restore of %1 failed: %2")
                                       .arg(it.key(), QString::fromStdString(e.message())));
        }
        if (!setAside.isEmpty()) {
            if (destinationGone) {
                if (const qv::fs::Error e =
                        qv::fs::renameNoReplace(QFile::encodeName(setAside).toStdString(), dst))
                    qvpmLog(kLogError, QStringLiteral("restore of %1 failed: %2")
                                           .arg(destination, QString::fromStdString(e.message())));
            } else {
                // The destination still has its own name here, so the second link is surplus and
                // dropping it leaves the file as it was.
                qv::fs::removeFile(QFile::encodeName(setAside).toStdString());
            }
            qv::fs::removeTree(QFile::encodeName(QFileInfo(setAside).absolutePath()).toStdString());
        }
        fail(error, code);
        return false;
    };
    // The old destination is kept under a second name first, so that it can always come back.
    if (exists(destination)) {
        if (!isReplace) {
            code = kErrFileExists;
            return rollback();
        }
        const QString folder = makeStagingFolder(destination);
        if (folder.isEmpty()) {
            code = kErrNoTemporary;
            return rollback();
        }
        setAside = folder + u'/' + QFileInfo(destination).fileName();
        // A hard link gives the same file a second name without copying it, so removing the
        // destination's name later does not remove its data. It requires one volume, hence a
        // staging folder beside the destination.
        if (const qv::fs::Error e = qv::fs::link(dst, QFile::encodeName(setAside).toStdString())) {
            qv::fs::removeTree(QFile::encodeName(folder).toStdString());
            // Cleared so that rollback does not try to restore from a link that was never made.
            setAside.clear();
            code = mapped(e.code, kErrNoTemporary);
            return rollback();
        }
    }
    if (!pathsMoveToTrash.isEmpty()) {
        QMap<QString, QString> places;
        const bool moved = QVPMFile::movePathsToTrash(pathsMoveToTrash, &places);
        // Taken over before the result is tested: if the second of two files fails, the first is
        // already in the Trash and rollback must know where it went.
        trashed = places;
        if (!moved) {
            code = mapped(errno, kErrTrash);
            return rollback();
        }
        // When the destination was one of the trashed files its name is already free, and the
        // removal below must be skipped.
        if (trashed.contains(QFileInfo(destination).absoluteFilePath())) destinationGone = true;
    }
    if (!setAside.isEmpty() && !destinationGone) {
        if (const qv::fs::Error e = qv::fs::removeFile(dst)) {
            code = mapped(e.code, kErrNoTemporary);
            return rollback();
        }
        destinationGone = true;
    }
    if (const qv::fs::Error e = qv::fs::move(QFile::encodeName(source).toStdString(), dst)) {
        code = mapped(e.code, kErrNoTemporary);
        return rollback();
    }
    if (!setAside.isEmpty()) {
        // The old destination stays set aside in the staging folder only until the result is in.
        const QString folder = QFileInfo(setAside).absolutePath();
        // A destination that was also a source already lies in the Trash under its own path, so
        // its second link is merely dropped. Otherwise the set-aside link is the old file, and it
        // goes to the Trash now that the result is in place.
        if (!trashed.contains(QFileInfo(destination).absoluteFilePath())) {
            if (!trashSetAside(setAside)) qv::fs::removeFile(QFile::encodeName(setAside).toStdString());
        } else {
            qv::fs::removeFile(QFile::encodeName(setAside).toStdString());
        }
        qv::fs::removeTree(QFile::encodeName(folder).toStdString());
    }
    return true;
}

std::optional<QVariantMap> QVPMFileController::fileEntryByContentFileURL(const QString& contentFile) {
    const QVPMFileRef document = QVPMFile::qvpmFileWithContentsOf(contentFile);
    if (!document) return std::nullopt;
    QVariantMap entry = document->fileEntry();
    if (entry.isEmpty()) return std::nullopt;
    const QImage thumbnail = document->newThumbnailImage(kThumbnailSide);
    if (thumbnail.isNull()) return entry;
    // The entry is built anew rather than extended, so that the thumbnail and the document's
    // content go in together. Without a thumbnail the document's own entry serves.
    return QVPMFile::createFileEntry(document->fileURL(), document->fileType(), document->displayName(),
                                     thumbnail, document->fileSize(), document->fileCreationDate(),
                                     document->fileModificationDate(), document->fileNumber(),
                                     document->isSupport(), document->content());
}

// The document returns the path of the new content's record file, not of a page file, and the
// entry is made from that record. An unreadable record is therefore a failure even though the save
// itself reported none.
std::optional<QVariantMap> QVPMFileController::fileEntryBySave(QVPMFile* document, const QString& saveUrl,
                                                               int* error) {
    auto* pdf = dynamic_cast<QVPMPdfFile*>(document);
    auto* pages = dynamic_cast<QVPMJpegCollection*>(document);
    if (!pdf && !pages) {
        fail(error, kErrNoTemporary);
        qvpmLog(kLogError, QStringLiteral("Only a PDF file or a JPEG collection saves its pages."));
        return std::nullopt;
    }
    int code = 0;
    const QString record = pdf ? pdf->contentFileUrlBySaveToURL(saveUrl, &code)
                               : pages->contentFileUrlBySaveToURL(saveUrl, &code);
    if (record.isEmpty()) {
        fail(error, code ? code : kErrNoTemporary);
        return std::nullopt;
    }
    auto entry = fileEntryByContentFileURL(record);
    if (!entry) fail(error, kErrNoTemporary);
    return entry;
}

std::optional<QVariantMap> QVPMFileController::fileEntryByMerge(QVPMFile* first, QVPMFile* second,
                                                                const QVariantMap& options,
                                                                const QString& saveUrl, int* error) {
    const auto savesItself = [](QVPMFile* d) {
        return dynamic_cast<QVPMJpegFile*>(d) || dynamic_cast<QVPMPdfFile*>(d) ||
               dynamic_cast<QVPMJpegCollection*>(d);
    };
    // A null document fails the casts as well, so it ends as kErrBadDocument like a document of
    // another class.
    const bool saves = savesItself(first) && savesItself(second);
    if (!saves) {
        fail(error, kErrBadDocument);
        return std::nullopt;
    }
    QVariantMap copy = options;
    QVPMFile* a = first;
    QVPMFile* b = second;
    // The swap is settled before the class is chosen. If a JPEG file and a PDF are given with the
    // swap set, the PDF becomes `a` and its class does the merge.
    if (resolveSwap(&copy)) std::swap(a, b);
    int code = 0;
    QString record;
    // The second document is passed as a plain QVPMFile, so unlike mergeInto this does not demand
    // two of a kind; the first document's class decides what it accepts. One of the three casts
    // succeeds, because both documents passed the test above.
    if (auto* jpeg = dynamic_cast<QVPMJpegFile*>(a))
        record = jpeg->contentFileUrlByMergeWith(b, copy, saveUrl, &code);
    else if (auto* pdf = dynamic_cast<QVPMPdfFile*>(a))
        record = pdf->contentFileUrlByMergeWith(b, copy, saveUrl, &code);
    else if (auto* pages = dynamic_cast<QVPMJpegCollection*>(a))
        record = pages->contentFileUrlByMergeWith(b, copy, saveUrl, &code);
    if (record.isEmpty()) {
        fail(error, code ? code : kErrNoTemporary);
        return std::nullopt;
    }
    auto entry = fileEntryByContentFileURL(record);
    if (!entry) fail(error, kErrNoTemporary);
    return entry;
}

} // namespace qv::pageviewer
