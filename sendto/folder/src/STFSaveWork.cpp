/*
 * Puts the outcome of an edit session back onto the exported files and reports it as a result map.
 * initFilesEditInfo runs once per exported document, in order, and its records collect page turns,
 * removed pages and photo dates. writeEditedCopies turns those records into copies in a separate
 * folder, and SaveDirSaveLauncherResult compares the current contents with the exported ones,
 * swaps copies in, removes dropped files and keeps a backup link for each file it touches.
 * Afterwards deleteTempFile drops the backups or callBackTempFile restores them. The free
 * functions check names, folders and files before a save and keep the window frame.
 */
#include "sendto/folder/STFSaveWork.h"

#include "sendto/folder/STFRecords.h"

#include "QVLog/QVLog.h"
#include "QvSvcPDFMaker/QvSvcPDFMaker.h"
#include "qv/defaults/Defaults.h"
#include "qv/fs/Fs.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QTransform>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

namespace qv::sendto::folder {

namespace {

const QString kFileDataArray = QStringLiteral("FileDataArray");
const QString kFilePath = QStringLiteral("FilePath");
const QString kFileID = QStringLiteral("FileID");
const QString kRotateInfo = QStringLiteral("RotateInfo");
const QString kDeletePages = QStringLiteral("ArrDeletePages");

bool isJpeg(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

bool isPdf(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

// The fs functions take std::string paths, so the name is first put into the encoding QFile itself
// uses for file names; both then mean the same file on disk.
std::string local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A value that yields no integer, including a missing key's invalid QVariant, gives the fallback,
// so absent counts read as 0 unless the caller says otherwise.
qint64 integerOf(const QVariant& value, qint64 fallback = 0) {
    return plist::variantAsInteger(value).value_or(fallback);
}

int contentsCount(const QVariantMap& contents) {
    return int(integerOf(contents.value(QStringLiteral("ContentsCount"))));
}

// value(0) on an empty list gives an invalid QVariant, so a document without files yields an empty
// path and needs no check here.
QString firstFilePath(const QVariantMap& content) {
    return content.value(kFileDataArray).toList().value(0).toMap().value(kFilePath).toString();
}

// A probe file in `folder` with a random name, made with O_EXCL; its path, or empty.
QString makeProbe(const QString& folder, const QString& stem) {
    // Only a name clash (EEXIST) is worth another random name; any other error, such as a folder
    // without write permission, ends the loop at once with an empty path.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const QString path = QDir(folder).filePath(
            QStringLiteral(".%1-%2").arg(stem, QUuid::createUuid().toString(QUuid::Id128)));
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // The descriptor is closed but the file stays on disk: whoever receives the path has to
        // unlink it, as both probes do.
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

// Makes a file with lower-case letters in its name and looks it up in upper case: ".qvcase-ab..."
// is found as ".QVCASE-AB..." only where the folder ignores case. The stem's letters make the two
// names differ even if the random part held digits alone.
bool probeCaseSensitive(const QString& folder) {
    const QString probe = makeProbe(folder, QStringLiteral("qvcase"));
    // Without a probe file nothing can be tested, and the folder counts as case-sensitive.
    if (probe.isEmpty()) return true;
    const QString dir = QFileInfo(probe).absolutePath();
    const bool sensitive = !QFileInfo::exists(QDir(dir).filePath(QFileInfo(probe).fileName().toUpper()));
    ::unlink(QFile::encodeName(probe).constData());
    return sensitive;
}

// Creating a real file is the test, so read-only mounts and access lists count as well as
// permission bits.
bool probeWritable(const QString& folder) {
    const QString probe = makeProbe(folder, QStringLiteral("qvwrite"));
    if (probe.isEmpty()) return false;
    ::unlink(QFile::encodeName(probe).constData());
    return true;
}

// The name length of the file-name rules: UTF-16 units of the canonical decomposition.
qsizetype decomposedLength(const QString& text) {
    // For example a precomposed "é" is one UTF-16 unit in the text but counts as two here, the
    // letter and its accent.
    return text.normalized(QString::NormalizationForm_D).size();
}

} // namespace

// Hands out a reference to a static function object, so assigning to it replaces the disk probe
// for the whole process; while it is empty, folderIsCaseSensitive uses probeCaseSensitive.
std::function<bool(const QString&)>& caseSensitivityProbe() {
    static std::function<bool(const QString&)> probe;
    return probe;
}

// A path that is no directory answers false before any probe, so names are then compared without
// regard to case.
bool folderIsCaseSensitive(const QString& folder) {
    if (!QFileInfo(folder).isDir()) return false;
    return caseSensitivityProbe() ? caseSensitivityProbe()(folder) : probeCaseSensitive(folder);
}

std::function<bool(const QString&)>& writeProbe() {
    static std::function<bool(const QString&)> probe;
    return probe;
}

bool folderTakesNewFiles(const QString& folder) {
    return writeProbe() ? writeProbe()(folder) : probeWritable(folder);
}

// Compares each pair of documents once (j starts after i) and returns the first clashing name with
// its extension, or an empty string. Titles follow the folder's case rule: "Scan" and "scan", both
// pdf, clash in a folder that ignores case and pass in one that doesn't. The same title with
// another extension is no clash.
QString isFileNameSameExist(const QVariantMap& contents, const QString& saveFolder) {
    const Qt::CaseSensitivity cs =
        folderIsCaseSensitive(saveFolder) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int count = contentsCount(contents);
    for (int i = 1; i <= count; ++i) {
        const QVariantMap a = contents.value(contentKey(i)).toMap();
        const QString extension = QFileInfo(firstFilePath(a)).suffix();
        const QString title = a.value(QStringLiteral("Title")).toString();
        for (int j = i + 1; j <= count; ++j) {
            const QVariantMap b = contents.value(contentKey(j)).toMap();
            // A document without files writes nothing into the folder, so its title can't collide.
            if (b.value(kFileDataArray).toList().isEmpty()) continue;
            if (QFileInfo(firstFilePath(b)).suffix() != extension) continue;
            if (title.compare(b.value(QStringLiteral("Title")).toString(), cs) == 0)
                return extension.isEmpty() ? title : title + u'.' + extension;
        }
    }
    return {};
}

// Returns, in document order, the names that are already taken in the save folder. It builds the
// target name just as isFileNameSameExist does, title plus the first file's extension.
QStringList getExistFileNameInSaveFolder(const QVariantMap& contents, const QString& saveFolder) {
    QStringList names;
    const int count = contentsCount(contents);
    for (int d = 1; d <= count; ++d) {
        const QVariantMap content = contents.value(contentKey(d)).toMap();
        if (content.value(kFileDataArray).toList().isEmpty()) continue;
        const QString first = firstFilePath(content);
        const QString extension = QFileInfo(first).suffix();
        QString name = content.value(QStringLiteral("Title")).toString();
        if (!extension.isEmpty()) name += u'.' + extension;
        const QString target = QDir(saveFolder).filePath(name);
        // An exported file that already has its target path would find itself there, so that case
        // is left out.
        if (target != first && QFileInfo::exists(target)) names << name;
    }
    return names;
}

// Returns the first path that isAcceptedExportFile refuses; an empty result means that the listed
// files passed.
QString firstMissingFile(const QVariantMap& contents, const QStringList& acceptedFolders) {
    const int count = contentsCount(contents);
    for (int d = 1; d <= count; ++d) {
        const QVariantMap content = contents.value(contentKey(d)).toMap();
        const QVariantList files = content.value(kFileDataArray).toList();
        // FileCount may limit the check to fewer files than the list holds; when it is absent the
        // list's size takes its place. The loop tests both, so a FileCount that is too large can't
        // run past the list.
        const qint64 fileCount = integerOf(content.value(QStringLiteral("FileCount")), files.size());
        for (qint64 i = 0; i < fileCount && i < files.size(); ++i) {
            const QString path = files.at(i).toMap().value(kFilePath).toString();
            if (!isAcceptedExportFile(path, acceptedFolders)) return path;
        }
    }
    return {};
}

namespace {

// High byte first, to match the "MM" byte order of the TIFF header: 0x8769 is written as 87 69.
void put16(QByteArray* out, int value) {
    out->append(char((value >> 8) & 0xFF));
    out->append(char(value & 0xFF));
}

void put32(QByteArray* out, quint32 value) {
    put16(out, int(value >> 16));
    put16(out, int(value & 0xFFFF));
}

// One IFD entry takes 2 + 2 + 4 + 4 = 12 bytes. The offsets in exifSegment are counted from this
// size.
void putEntry(QByteArray* out, int tag, int type, quint32 count, quint32 value) {
    put16(out, tag);
    put16(out, type);
    put32(out, count);
    put32(out, value);
}

// APP1 "Exif": a big-endian TIFF block with IFD0 pointing at an EXIF IFD of the two dates.
QByteArray exifSegment(const QDateTime& date) {
    // The text has 19 characters and the NUL makes 20, the count given in both date entries below.
    const QByteArray text = date.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1() + '\0';
    // The length is passed because the literal holds NUL bytes. The header's last four bytes say
    // that IFD0 starts at offset 8, directly after it.
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8);
    put16(&tiff, 1);
    // Offset 26 is the header's 8 bytes, IFD0's entry count of 2, this entry's 12 and the 4 bytes
    // of the next-IFD link. Adding an entry to IFD0 moves it by 12.
    putEntry(&tiff, 0x8769, 4, 1, 26); // the EXIF IFD
    put32(&tiff, 0);
    put16(&tiff, 2);
    // The EXIF IFD starts at 26 and takes 2 + 2 * 12 + 4 = 30 bytes, so the first date lies at 56
    // and the second, 20 bytes on, at 76.
    putEntry(&tiff, 0x9003, 2, 20, 56); // DateTimeOriginal
    putEntry(&tiff, 0x9004, 2, 20, 76); // DateTimeDigitized
    put32(&tiff, 0);
    tiff += text + text;
    QByteArray segment("\xFF\xE1", 2);
    // A JPEG segment length counts its own two bytes but not the marker: 2, then 6 for the Exif
    // header, then 96 bytes of TIFF data make 104.
    put16(&segment, int(2 + 6 + tiff.size()));
    segment += QByteArray("Exif\0\0", 6) + tiff;
    return segment;
}

} // namespace

// Rebuilds the JPEG's header segments with a new EXIF block and copies the rest byte for byte, so
// the picture isn't compressed again. An invalid date drops the old EXIF block and adds none. The
// source is read whole before the target is opened, so both may be the same path.
bool writeJpegPhotoDate(const QString& source, const QString& target, const QDateTime& date) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = in.readAll();
    if (data.size() < 4 || uchar(data[0]) != 0xFF || uchar(data[1]) != 0xD8) return false;
    QByteArray out = data.left(2);
    qsizetype at = 2;
    bool placed = false;
    // Walk the segments before the image data: keep all but an EXIF APP1, put ours after APP0.
    while (at + 4 <= data.size() && uchar(data[at]) == 0xFF) {
        const uchar marker = uchar(data[at + 1]);
        // Start of scan (DA) and end of image (D9) close the header; what follows DA isn't laid
        // out as segments and must not be walked.
        if (marker == 0xDA || marker == 0xD9) break;
        const int length = (uchar(data[at + 2]) << 8) | uchar(data[at + 3]);
        // A length below 2 can't cover its own two bytes, and one that runs past the data means a
        // cut file. Both fail before the target is touched.
        if (length < 2 || at + 2 + length > data.size()) return false;
        const QByteArray segment = data.mid(at, 2 + length);
        const bool exif = marker == 0xE1 && segment.mid(4, 6) == QByteArray("Exif\0\0", 6);
        // The first segment that isn't APP0 marks the place: SOI, APP0, DQT becomes SOI, APP0,
        // Exif, DQT. This holds also when that segment is the old EXIF block, which is then left
        // out.
        if (!placed && marker != 0xE0) {
            if (date.isValid()) out += exifSegment(date);
            placed = true;
        }
        if (!exif) out += segment;
        at += 2 + length;
    }
    // Reached unplaced when the header held nothing but APP0 segments or none at all; the block
    // then goes directly before the image data.
    if (!placed && date.isValid()) out += exifSegment(date);
    out += data.mid(at);
    QSaveFile file(target);
    // QSaveFile replaces the target at commit, so a short write leaves an existing target as it
    // was.
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size() && file.commit();
}

// Gives the frame back only if the flag is present and false and the size still meets the minimum;
// otherwise the caller has to place the window itself.
std::optional<QRect> storedWindowFrame(const QString& domain, const QSize& minimum) {
    qv::Defaults store(domain);
    const QVariant useDefault = store.value(QStringLiteral("isSetDefaultMainWindowFrame"));
    const QVariantMap f = store.value(QStringLiteral("mainWindowFrameKey")).toMap();
    const QRect saved(f.value(QStringLiteral("x")).toInt(), f.value(QStringLiteral("y")).toInt(),
                      f.value(QStringLiteral("width")).toInt(), f.value(QStringLiteral("height")).toInt());
    if (useDefault.isValid() && !useDefault.toBool() && saved.width() >= minimum.width() &&
        saved.height() >= minimum.height())
        return saved;
    return std::nullopt;
}

void storeWindowFrame(const QString& domain, const QRect& r, const QSize& minimum, const QRect& full,
                      const QRect& visible) {
    // A window that fills the whole screen leaves the stored frame and flag untouched.
    if (r == full) return;
    const bool unusable = r.width() < minimum.width() || r.height() < minimum.height() ||
                          r.width() > visible.width() || r.height() > visible.height() ||
                          r.left() < visible.left() || r.bottom() > visible.bottom() ||
                          r.right() > visible.right();
    qv::Defaults store(domain);
    // A true flag makes storedWindowFrame ignore the frame, so an unusable one needs no deletion:
    // the older numbers stay stored but aren't read back.
    store.setValue(QStringLiteral("isSetDefaultMainWindowFrame"), unusable);
    if (!unusable)
        store.setValue(QStringLiteral("mainWindowFrameKey"),
                       QVariantMap{{QStringLiteral("x"), r.x()},
                                   {QStringLiteral("y"), r.y()},
                                   {QStringLiteral("width"), r.width()},
                                   {QStringLiteral("height"), r.height()}});
}

// Builds a creator text from the scanner's name and two optional marks. With AEDevice 1 on one of
// the two listed scanners and ConnectMode 2 the name is followed by "EZR (W)"; without a scanner
// name the result is empty.
QString editFileCreator(const QVariantMap& exportResult) {
    const QVariantMap info = exportResult.value(QStringLiteral("INFO")).toMap();
    const QString scanner = info.value(QStringLiteral("ScannerName")).toString();
    if (scanner.isEmpty()) return {};
    const bool ezr = (scanner == QLatin1String("Condor") || scanner == QLatin1String("Harrier")) &&
                     integerOf(info.value(QStringLiteral("AEDevice"))) == 1;
    const bool wifi = integerOf(info.value(QStringLiteral("ConnectMode"))) == 2;
    return QStringLiteral("Quvindra Zove #%1%2%3")
        .arg(scanner, ezr ? QStringLiteral("EZR") : QString(), wifi ? QStringLiteral(" (W)") : QString());
}

// Appends one map of records, keyed by FileID, for one document. An entry is appended even if no
// file qualifies, because the list is later read by document position.
void STFSaveWork::initFilesEditInfo(const QVariantMap& content) {
    QVariantMap records;
    const QVariantList files = content.value(kFileDataArray).toList();
    for (int i = 0; i < files.size(); ++i) {
        const QVariantMap file = files.at(i).toMap();
        const QString path = file.value(kFilePath).toString();
        const QString id = file.value(kFileID).toString();
        if (path.isEmpty() || id.isEmpty()) continue;
        // FileModifyDate is the state edits are checked against later, and FILE_INDEX, counted
        // from 1, is the key under which a page's turn is stored in RotateInfo.
        records.insert(id,
                       QVariantMap{
                           {QStringLiteral("FileModifyDate"), QFileInfo(path).lastModified()},
                           {QStringLiteral("FILE_PATH"), path},
                           {QStringLiteral("FILE_INDEX"), i + 1},
                           {QStringLiteral("Password"), file.value(QStringLiteral("Password")).toString()},
                       });
    }
    arrFilesEditInfo_.append(records);
}

// Gives the file a second name by a hard link, so its data outlives the removal of the first name.
// The callers put the backup in the file's own folder, which keeps both names on one file system.
bool STFSaveWork::setAside(const QString& path, const QString& backup) {
    // An earlier attempt's backup of the same file is the original: keep it.
    if (backups_.contains(backup) && fs::exists(local(backup))) return true;
    if (const fs::Error e = fs::link(local(path), local(backup))) {
        printLog(QVLOG_LEVEL_ERROR, __FILE__, "setAside", __LINE__, "%s", e.message().c_str());
        return false;
    }
    // Recorded after the link exists, so the map, backup to original, holds only names this object
    // made.
    backups_.insert(backup, path);
    return true;
}

// Returns 0 when every exported document got an entry, -1 without a copies folder or when an entry
// is missing, and -2 when a file operation fails or a path isn't accepted. After -2 earlier files
// may already be changed; backups_ and staged_ then hold what callBackTempFile needs to undo it.
int STFSaveWork::SaveDirSaveLauncherResult(const QString& copiesFolder, const QVariantMap& contents,
                                           const QVariantMap& oldContents, const QString& saveFolder,
                                           bool notRegistered, int saveFolderDisplay) {
    result_.clear();
    // Backups of an earlier save are dropped first. If one can't be deleted the map is kept, so
    // setAside still recognises it.
    if (deleteTempFile()) backups_.clear();
    result_.insert(QStringLiteral("CONTENTS"), QVariantMap());
    if (copiesFolder.isEmpty()) return -1;

    // What the window now holds for one document. An exported file whose id isn't in remaining was
    // removed by the user; key leads back to the document's current title.
    struct Summary {
        QStringList remaining;
        QStringList modified;
        bool rotated = false;
        bool hasRotateFlag = false;
        QVariant photoDate;
        QString key;
    };
    // Contents are matched by the text of their ContentID: the folder's are numbers, the store's
    // identifiers.
    QMap<QString, Summary> summaries;
    const int count = contentsCount(contents);
    for (int n = 1; n <= count; ++n) {
        const QVariantMap content = contents.value(contentKey(n)).toMap();
        if (!content.contains(QStringLiteral("ContentID"))) continue;
        Summary summary;
        summary.key = contentKey(n);
        // Records are found by position: the window takes a removed document out of both lists, so
        // entry n - 1 still belongs to content n.
        const QVariantMap records = arrFilesEditInfo_.value(n - 1).toMap();
        for (const QVariant& f : content.value(kFileDataArray).toList()) {
            const QString id = f.toMap().value(kFileID).toString();
            summary.remaining << id;
            if (!records.contains(id)) continue;
            summary.hasRotateFlag = true;
            const QVariantMap record = records.value(id).toMap();
            const QString copy =
                QDir(copiesFolder)
                    .filePath(QFileInfo(record.value(QStringLiteral("FILE_PATH")).toString()).fileName());
            const QVariantMap edited = record.value(QStringLiteral("FileEditedInfo")).toMap();
            // A copy exists only if writing it was needed, so an edit without a copy, such as
            // turns adding up to 360, leaves the file unmodified.
            if (!edited.isEmpty() && QFileInfo::exists(copy)) {
                summary.modified << id;
                const QVariantMap turns = edited.value(QStringLiteral("RotateInfo")).toMap();
                const QString path = record.value(QStringLiteral("FILE_PATH")).toString();
                if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
                    // A PDF holds every page of its document: a turn of any page counts.
                    for (const QVariant& turn : turns)
                        if (turn.toString().toInt() % 360 != 0) summary.rotated = true;
                } else {
                    const QString index =
                        QString::number(integerOf(record.value(QStringLiteral("FILE_INDEX"))));
                    // Each record carries the turns of the whole document, so a single-page file
                    // looks up its own number: with turns {"2": "90"} only the file with
                    // FILE_INDEX 2 counts.
                    if (turns.value(index).toString().toInt() % 360 != 0) summary.rotated = true;
                }
            }
            const QVariantMap exif = record.value(QStringLiteral("FileExifInfo")).toMap();
            if (!exif.isEmpty() && QFileInfo::exists(copy)) {
                if (!summary.modified.contains(id)) summary.modified << id;
                // The first valid date found stands for the document, and it is reported only for
                // documents that are registered.
                if (!notRegistered && !summary.photoDate.isValid() &&
                    exif.value(QStringLiteral("PhotoDateFlag")).toString() == QLatin1String("1"))
                    summary.photoDate = exif.value(QStringLiteral("PhotoDate"));
            }
        }
        summaries.insert(content.value(QStringLiteral("ContentID")).toString(), summary);
    }

    QVariantList data;
    const bool copiesExist = QFileInfo(copiesFolder).isDir();
    const int oldCount = contentsCount(oldContents);
    for (int d = 1; d <= oldCount; ++d) {
        const QVariantMap old = oldContents.value(contentKey(d)).toMap();
        if (!old.contains(QStringLiteral("ContentID"))) continue;
        const QString id = old.value(QStringLiteral("ContentID")).toString();
        const QVariantList files = old.value(kFileDataArray).toList();
        QVariantMap entry;
        const auto found = summaries.constFind(id);
        for (const QVariant& f : files) {
            const QVariantMap file = f.toMap();
            const QString path = file.value(kFilePath).toString();
            // The document's paths are tested before any of its files is changed. A path that
            // isn't accepted stops the save only if something exists there.
            if (!isAcceptedExportFile(path, acceptedFolders_) && fs::exists(local(path))) {
                printLog(QVLOG_LEVEL_ERROR, __FILE__, "SaveDirSaveLauncherResult", __LINE__,
                         "an exported file is not where the export keeps its files");
                return -2;
            }
        }
        if (found == summaries.constEnd()) {
            // The document was removed in the window: all its files go.
            for (const QVariant& f : files) {
                const QString path = f.toMap().value(kFilePath).toString();
                const QFileInfo info(path);
                const QString backup = info.absoluteDir().filePath(QStringLiteral(".~tmp") + info.fileName());
                if (fs::exists(local(path))) {
                    if (!setAside(path, backup)) return -2;
                    if (fs::removeFile(local(path))) return -2;
                }
                arrDeleteFilePath_ << path;
            }
            // The empty entry keeps the result in step with the exported order and lets the final
            // size check come out right.
            data.append(entry);
            continue;
        }
        const Summary& summary = found.value();
        entry.insert(QStringLiteral("Title"), contents.value(summary.key)
                                                  .toMap()
                                                  .value(QStringLiteral("Title"))
                                                  .toString()
                                                  .normalized(QString::NormalizationForm_C));
        entry.insert(QStringLiteral("SavePath"), saveFolder);
        if (notRegistered) entry.insert(kFilePath, files.value(0).toMap().value(kFilePath));
        QVariantList modifyPaths;
        QVariantList delPaths;
        for (const QVariant& f : files) {
            const QVariantMap file = f.toMap();
            const QString path = file.value(kFilePath).toString();
            const QString fileId = file.value(kFileID).toString();
            const QFileInfo info(path);
            QString backupName = QStringLiteral(".~tmp") + info.fileName();
            // The prefix adds 5 units to the name. With a base of 246 and an extension like ".pdf"
            // that makes 5 + 246 + 4 = 255; a longer base gets a random name in its place.
            if (notRegistered && decomposedLength(info.completeBaseName()) > 246)
                backupName = QStringLiteral(".~tmp") +
                             QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u'.' +
                             info.suffix();
            const QString backup = info.absoluteDir().filePath(backupName);
            if (summary.modified.contains(fileId) && copiesExist) {
                const QString copy = QDir(copiesFolder).filePath(info.fileName());
                if (QFileInfo::exists(copy)) {
                    if (!setAside(path, backup)) return -2;
                    const QString staging = info.absoluteDir().filePath(
                        QStringLiteral(".qvstage-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
                    // Noted before the copy starts, so a half-written staging file is also found
                    // by callBackTempFile.
                    staged_ << staging;
                    if (fs::copyFile(local(copy), local(staging))) return -2;
                    // The new data is complete beside the original before the original's name is
                    // given up, and the rename needs that name free. From here until the rename
                    // the old data is reachable through the backup alone.
                    if (fs::removeFile(local(path))) return -2;
                    if (fs::renameNoReplace(local(staging), local(path))) return -2;
                    staged_.removeAll(staging);
                }
                modifyPaths << path;
            } else if (!summary.remaining.contains(fileId)) {
                // The id is gone from the window's document, so the page was deleted. A file that
                // has already vanished is still reported as deleted.
                if (fs::exists(local(path))) {
                    if (!setAside(path, backup)) return -2;
                    if (fs::removeFile(local(path))) return -2;
                }
                delPaths << path;
                arrDeleteFilePath_ << path;
            }
        }
        entry.insert(QStringLiteral("ModifyPaths"), modifyPaths);
        entry.insert(QStringLiteral("DelPaths"), delPaths);
        if (summary.photoDate.isValid()) entry.insert(QStringLiteral("PhotoDate"), summary.photoDate);
        if (summary.hasRotateFlag) entry.insert(QStringLiteral("RotateFlag"), summary.rotated);
        data.append(entry);
    }
    result_.insert(QStringLiteral("CONTENTS"), QVariantMap{
                                                   {QStringLiteral("ContentsCount"), oldCount},
                                                   {QStringLiteral("ContentsData"), data},
                                                   {QStringLiteral("IsOpenSaveFolder"), saveFolderDisplay},
                                               });
    // Documents without a ContentID get no entry, and then the sizes differ and the save reports
    // -1.
    return data.size() == oldCount ? 0 : -1;
}

// Writes a copy, under the original's file name, for each record whose edits change something. It
// returns false at the first file that isn't accepted, can't be read or can't be written, and
// leaves earlier copies in the folder.
bool STFSaveWork::writeEditedCopies(const QString& folder) {
    for (const QVariant& v : arrFilesEditInfo_) {
        const QVariantMap records = v.toMap();
        for (auto it = records.cbegin(); it != records.cend(); ++it) {
            const QVariantMap r = it.value().toMap();
            const QVariantMap edited = r.value(QStringLiteral("FileEditedInfo")).toMap();
            if (edited.isEmpty()) continue;
            const QString path = r.value(QStringLiteral("FILE_PATH")).toString();
            const QString copy = QDir(folder).filePath(QFileInfo(path).fileName());
            if (!isAcceptedExportFile(path, acceptedFolders_)) return false;
            const QVariantMap turns = edited.value(kRotateInfo).toMap();
            if (isPdf(path)) {
                std::vector<int> remove, rotate, angles;
                for (const QVariant& p : edited.value(kDeletePages).toList())
                    remove.push_back(p.toInt());
                for (auto t = turns.cbegin(); t != turns.cend(); ++t)
                    if (t.value().toString().toInt() % 360 != 0) {
                        // RotateInfo counts pages from 1 and the page processor gets them from 0,
                        // so key "3" becomes 2. The numbers in ArrDeletePages already count from 0
                        // and pass unchanged.
                        rotate.push_back(t.key().toInt() - 1);
                        angles.push_back(t.value().toString().toInt());
                    }
                // No copy is made when nothing remains to be done, and without a copy
                // SaveDirSaveLauncherResult leaves the exported file alone.
                if (remove.empty() && rotate.empty()) continue;
                if (!QvSvcPDFProcessFilePages(QFile::encodeName(path).constData(), remove.data(),
                                              int(remove.size()), rotate.data(), angles.data(),
                                              int(rotate.size()), QFile::encodeName(copy).constData()))
                    return false;
            } else if (isJpeg(path)) {
                const int turn =
                    turns.value(QString::number(integerOf(r.value(QStringLiteral("FILE_INDEX")))))
                        .toString()
                        .toInt();
                if (turn % 360 == 0) continue;
                QImage image(path);
                if (image.isNull()) return false;
                QImageWriter writer(copy, "jpeg");
                writer.setQuality(90);
                // The picture is decoded, turned clockwise by the angle and compressed again, so
                // its old EXIF block isn't carried over; the photo date is written into the copy
                // afterwards.
                if (!writer.write(image.transformed(QTransform().rotate(turn)))) return false;
            }
        }
    }
    return true;
}

// Stops at the first backup that can't be removed and leaves backups_ as it is; clearing the map
// is up to the caller.
bool STFSaveWork::deleteTempFile() {
    for (auto it = backups_.cbegin(); it != backups_.cend(); ++it)
        if (fs::exists(local(it.key())) && fs::removeFile(local(it.key()))) return false;
    return true;
}

// Undoes a save: staging files go first, then each backup gets its original name back. Backups
// that no longer exist are passed over.
void STFSaveWork::callBackTempFile() {
    for (const QString& staging : std::as_const(staged_))
        fs::removeFile(local(staging));
    staged_.clear();
    for (auto it = backups_.cbegin(); it != backups_.cend(); ++it) {
        const std::string backup = local(it.key());
        const std::string path = local(it.value());
        if (!fs::exists(backup)) continue;
        if (fs::exists(path)) {
            // Both names still lead to one file when the save stopped between the link and the
            // removal. The original is in place then, and only the extra name has to go.
            if (fs::sameFile(backup, path)) {
                fs::removeFile(backup);
                continue;
            }
            // What stands at the path is the edited version; it has to go because the rename below
            // doesn't replace an existing file.
            fs::removeFile(path);
        }
        fs::renameNoReplace(backup, path);
    }
}

} // namespace qv::sendto::folder
