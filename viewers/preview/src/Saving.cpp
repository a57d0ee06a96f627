// The edited copies of a send: the temporary folder, the PDF save, the JPEG save with its own turn,
// and the photo date written into or removed from the copies. The user's files are only read; every
// copy is written under a hidden temporary name in the folder and renamed to its own name when
// complete.
#include "qv/preview/JpegHeader.h"
#include "qv/preview/JpegPages.h"
#include "qv/preview/STOContentFile.h"

#include "BuildFolder.h"
#include "StoredPasswords.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>
#include <QvSvcPDFMaker/QvSvcPDFMaker.h>
#include <qv/Paths.h>
#include <qv/fs/Fs.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QTimeZone>
#include <QUuid>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace qv::preview {

namespace {

// Guards currentFolder(). The mutex is not recursive: createNewTempFolderIn holds it for its whole
// run, so calling getTempFolderPath from inside it would deadlock.
QMutex& folderLock() {
    static QMutex lock;
    return lock;
}

// One folder for the whole process, empty until createNewTempFolderIn succeeds. Callers hold
// folderLock() while they use the reference.
QString& currentFolder() {
    static QString folder;
    return folder;
}

// Only the file name of the source survives, so two sources with the same name in different
// directories map to one copy path. publish() then refuses the second.
QString outPathFor(const QString& source) {
    return STOContentFileWrapper::getTempFolderPath() + QLatin1Char('/') + QFileInfo(source).fileName();
}

// A hidden name beside `out` for the copy being written.
QString partPathFor(const QString& out) {
    // The part file sits in the same directory as its final name, so the later rename stays within
    // one file system. The UUID keeps parts of equally named files apart.
    const QFileInfo info(out);
    return info.path() + QStringLiteral("/.part-") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
           QLatin1Char('-') + info.fileName();
}

// The written copy takes its own name, never over another file.
bool publish(const QString& part, const QString& out) {
    const std::string from = QFile::encodeName(part).toStdString(), to = QFile::encodeName(out).toStdString();
    // A nonzero result means the rename failed, for example because the name is taken. The part is
    // then deleted, so a refused copy leaves nothing behind.
    if (qv::fs::renameNoReplace(from, to)) {
        qv::fs::removeFile(from);
        return false;
    }
    return QFileInfo::exists(out);
}

bool readAll(const QString& path, QByteArray* data) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    *data = file.readAll();
    // An empty result can mean an empty file or a read error; the error state tells them apart.
    return file.error() == QFileDevice::NoError;
}

bool writeCopy(const QString& out, const QByteArray& data) {
    const QString part = partPathFor(out);
    QFile file(part);
    // NewOnly makes the open fail if the part name already exists, instead of truncating that
    // file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    // QFile buffers its writes, so a full disk may show up only at the flush. Both results are
    // needed before the part may be published.
    const bool written = file.write(data) == data.size() && file.flush();
    file.close();
    if (!written) {
        QFile::remove(part);
        return false;
    }
    return publish(part, out);
}

} // namespace

// Maps the user's compression choice to the setting handed to the JPEG compressor. An invalid or
// non-numeric QVariant converts to 0 and takes the default, the same 389 as choice 3.
int STOContentFileWrapper::getCompressWithType(const QVariant& type) {
    switch (type.toInt()) {
    case 1:
        return 788;
    case 2:
        return 450;
    case 3:
        return 389;
    case 4:
        return 286;
    case 5:
        return 0;
    default:
        return 389;
    }
}

QString STOContentFileWrapper::getTempFolderPath() {
    QMutexLocker g(&folderLock());
    return currentFolder();
}

bool STOContentFileWrapper::createNewTempFolder() {
    return createNewTempFolderIn(QString());
}

// Replaces the current folder with a new, uniquely named one. The copies of the previous send are
// deleted here, so a path returned earlier stops being usable once the next send begins.
bool STOContentFileWrapper::createNewTempFolderIn(const QString& callerFolder) {
    QMutexLocker g(&folderLock());
    QString& folder = currentFolder();
    if (!folder.isEmpty() && QFileInfo::exists(folder)) {
        // A nonzero result is a failure. The function leaves before the clear below, so the old
        // folder stays the current one.
        if (qv::fs::removeTree(QFile::encodeName(folder).toStdString())) {
            systemLog(QStringLiteral("Remove %1 Directory Failed").arg(QLatin1String(kTempFolderName)));
            return false;
        }
    }
    // Cleared before anything new is tried: from here on, each failure leaves getTempFolderPath()
    // returning an empty string and not a path that was just deleted.
    folder.clear();
    // Builds with kCallerFolderBuild set have no default location. createNewTempFolder() passes an
    // empty folder and therefore fails in them.
    if (kCallerFolderBuild && callerFolder.isEmpty()) {
        systemLog(QStringLiteral("Create %1 Directory Failed: no folder given")
                      .arg(QLatin1String(kTempFolderName)));
        return false;
    }
    const QString parent = !callerFolder.isEmpty()
                               ? callerFolder
                               : QString::fromStdString(qv::paths::workDir()) +
                                     QStringLiteral("/TemporaryItems/") + QLatin1String(kTempFolderParent);
    std::string made;
    if (qv::paths::ensureDir(QFile::encodeName(parent).toStdString()))
        made = qv::paths::makeTempDir(QFile::encodeName(parent).toStdString(),
                                      std::string(kTempFolderName) + "-");
    // An empty name covers both failures: the parent could not be ensured, or the unique folder
    // could not be made in it.
    if (made.empty()) {
        systemLog(QStringLiteral("Create %1 Directory Failed").arg(QLatin1String(kTempFolderName)));
        return false;
    }
    folder = QFile::decodeName(made.c_str());
    return true;
}

// ---- PDF ----

namespace {

// The input of editPdf, filled by savePDFFile or saveOlderPDFFile. Page numbers in it count from
// 1; editPdf turns them into indexes from 0.
struct PdfEdit {
    QString path;           // the user's file
    QByteArray edited;      // the document the view left after its deletions (older build), or empty
    QString password;       // deciphered
    QVariantMap turns;      // page -> degrees
    QVariantMap cloudTurns; // the older build's turns of a cloud document, by original page
    // Page numbers in the order they are to be applied. For documents edited through qpdf that
    // order matters, as each removal renumbers the pages behind it.
    QVariantList deletions;
    bool olderBuild = false;
};

// Opens the document, applies the turns and the deletions, names the creator and writes the copy
// into the send's folder under a temporary name, then under its own: 0, -1, -20 or -38.
int editPdf(const PdfEdit& e, const QString& creator) {
    const QByteArray path8 = QFile::encodeName(e.path);
    // pw points into password8, so password8 must live as long as the documents may be opened with
    // it. A null pw stands for no password.
    const QByteArray password8 = e.password.toUtf8();
    const char* pw = password8.isEmpty() ? nullptr : password8.constData();
    QPDF pdf;
    try {
        pdf.setSuppressWarnings(true);
        if (!e.edited.isEmpty())
            pdf.processMemoryFile("document", e.edited.constData(), size_t(e.edited.size()), pw);
        else
            pdf.processFile(path8.constData(), pw);
    } catch (const QPDFExc& ex) {
        // A missing or wrong password is reported as kSTOSaveFailed, while a file that cannot be
        // read or parsed gives kSTOSaveOpenFailed.
        return ex.getErrorCode() == qpdf_e_password ? kSTOSaveFailed : kSTOSaveOpenFailed;
    } catch (const std::exception&) {
        return kSTOSaveOpenFailed;
    }
    try {
        QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
        const std::string docCreator = info.isDictionary() && info.getKey("/Creator").isString()
                                           ? info.getKey("/Creator").getUTF8Value()
                                           : "";
        // The Creator text picks one of two routes: a cloud document is handed to
        // QvSvcPDFProcessFilePages as lists of indexes, any other is changed in memory and written
        // by QPDFWriter.
        const bool cloud = docCreator.find("Quelt Quvindra Cloud+") != std::string::npos;
        // The maker works on the user's file: a cloud document the view edited is opened again.
        QPDF original;
        QPDF* doc = &pdf;
        if (cloud && !e.edited.isEmpty()) {
            try {
                original.setSuppressWarnings(true);
                original.processFile(path8.constData(), pw);
            } catch (const QPDFExc& ex) {
                return ex.getErrorCode() == qpdf_e_password ? kSTOSaveFailed : kSTOSaveOpenFailed;
            }
            doc = &original;
        }
        QPDFPageDocumentHelper pages(*doc);
        std::vector<QPDFPageObjectHelper> all = pages.getAllPages();
        // The page count before any deletion. Turns are checked against it, and so are the
        // deletions of a cloud document.
        const int n = int(all.size());
        if (n < 1) return kSTOSaveFailed;

        std::vector<int> rotateIndexes, angles, removeIndexes;
        bool turned = false;
        // Cloud turns of the older build are keyed by original page because the maker reads the
        // user's file, where the pages deleted in the view are still present.
        const QVariantMap& turns = e.olderBuild && cloud ? e.cloudTurns : e.turns;
        // The map is sorted by text, so page "10" comes before "2". That does no harm, since the
        // turns are all applied before the first page is removed and the numbers stay valid.
        for (auto it = turns.cbegin(); it != turns.cend(); ++it) {
            const int p = it.key().toInt();
            const int v = it.value().toInt();
            if (v == 0) continue;
            // A key that is not a number converts to 0 and fails here too. Entries with a turn of
            // 0 were skipped before this check.
            if (p < 1 || p > n) return kSTOSaveFailed;
            if (cloud) {
                rotateIndexes.push_back(p - 1);
                angles.push_back(v);
            } else {
                // The second argument makes the turn relative: a page that already has a rotation
                // of 90 and is turned by 90 ends at 180. qpdf throws for an angle that is not a
                // multiple of 90, and the outer catch returns kSTOSaveFailed.
                all[size_t(p - 1)].rotatePage(v, true);
            }
            turned = true;
        }
        // The older build removes pages in the view; only a cloud document's go to the maker.
        const QVariantList deletions = e.olderBuild && !cloud ? QVariantList() : e.deletions;
        // Success without a copy when there is nothing to change. The exception is an edited
        // document of the older build that is not a cloud one: its deletions are already in the
        // bytes, so it must be written even with no turn.
        if (deletions.isEmpty() && !turned && (e.edited.isEmpty() || cloud)) return kSTOSaveOK;
        for (const QVariant& value : deletions) {
            const int d = value.toInt();
            // Outside the cloud route each number refers to the pages left by the removals before
            // it: with four pages, deletions 2 and 2 remove the original pages 2 and 3. Cloud
            // numbers refer to the untouched file, so their limit stays n.
            const int count = cloud ? n : int(pages.getAllPages().size());
            if (d < 1 || d > count) return kSTOSaveFailed;
            if (cloud)
                removeIndexes.push_back(d - 1);
            else
                pages.removePage(pages.getAllPages()[size_t(d - 1)]);
        }
        const QString out = outPathFor(e.path);
        const QString part = partPathFor(out);
        const QByteArray part8 = QFile::encodeName(part);
        if (cloud) {
            // The maker reads the user's file by path and writes the part file itself, so changes
            // made to the QPDF objects would not reach this copy. That is why turns and deletions
            // were collected as indexes.
            if (!QvSvcPDFProcessFilePages(path8.constData(), removeIndexes.data(), int(removeIndexes.size()),
                                          rotateIndexes.data(), angles.data(), int(angles.size()),
                                          part8.constData()))
                return kSTOSaveFailed;
        } else {
            // A document without an information dictionary gets a new one, tied to the trailer;
            // otherwise the Creator entry would have nowhere to go.
            if (!info.isDictionary()) {
                info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
                pdf.getTrailer().replaceKey("/Info", info);
            }
            info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(creator.toStdString()));
            try {
                QPDFWriter writer(pdf, part8.constData());
                // The copy of a document opened with a password is encrypted again with that same
                // password, so the recipient needs it as well.
                if (!e.password.isEmpty()) {
                    // An empty owner password would open the copy without any password: the owner
                    // password is the user's as well.
                    writer.setR6EncryptionParameters(password8.constData(), password8.constData(), true, true,
                                                     true, true, true, true, qpdf_r3p_full, true);
                }
                writer.write();
            } catch (const std::exception&) {
                // The writer was destroyed when the try block was left, so its file is closed
                // before the unfinished part is removed.
                QFile::remove(part);
                return kSTOSaveWriteFailed;
            }
        }
        return publish(part, out) ? kSTOSaveOK : kSTOSaveFailed;
    } catch (const std::exception&) {
        return kSTOSaveFailed;
    }
}

// The deciphered password of an entry; false when a stored one cannot be opened.
bool entryPassword(const QVariantMap& entry, QString* password) {
    const QString stored = entry.value(QStringLiteral("Password")).toString();
    // No stored password is a success: *password keeps its initial empty value, and editPdf then
    // opens the document without one.
    if (stored.isEmpty()) return true;
    const std::optional<QString> clear = decipherStoredPassword(stored);
    if (!clear) return false;
    *password = *clear;
    return true;
}

} // namespace

// Returns kSTOSaveOK both when a copy was written and when the entry holds no edits, so success
// alone does not prove that a copy exists in the folder.
int STOContentFileWrapper::savePDFFile(const QVariantMap& entry, const QString& creator) {
    if (!entry.contains(QStringLiteral("FILE_PATH"))) return kSTOSaveFailed;
    PdfEdit e;
    e.path = entry.value(QStringLiteral("FILE_PATH")).toString();
    const QVariantMap edits = entry.value(QStringLiteral("FileEditedInfo")).toMap();
    if (edits.isEmpty()) return kSTOSaveOK;
    e.turns = edits.value(QStringLiteral("RotateInfo")).toMap();
    e.deletions = edits.value(QStringLiteral("ArrDeletePages")).toList();
    if (e.turns.isEmpty() && e.deletions.isEmpty()) return kSTOSaveOK;
    // The password is deciphered only after the checks for edits, so an entry with nothing to save
    // succeeds even if its password cannot be opened.
    if (!entryPassword(entry, &e.password)) return kSTOSaveFailed;
    return editPdf(e, creator);
}

// The older build's counterpart of savePDFFile. It uses the key FilePath, may bring the document
// already edited by the view, and carries a second set of turns by original page. Unlike
// savePDFFile it does not return early on empty turns and deletions; editPdf decides that.
int saveOlderPDFFile(const QVariantMap& entry, const QString& creator) {
    if (!entry.contains(QStringLiteral("FilePath"))) return kSTOSaveFailed;
    PdfEdit e;
    e.olderBuild = true;
    e.path = entry.value(QStringLiteral("FilePath")).toString();
    const QVariantMap edits = entry.value(QStringLiteral("FileEditedInfo")).toMap();
    if (edits.isEmpty()) return kSTOSaveOK;
    if (!QFileInfo::exists(e.path)) return kSTOSaveFailed;
    e.edited = edits.value(QStringLiteral("PDFDoc")).toByteArray();
    e.turns = edits.value(QStringLiteral("RotateInfo")).toMap();
    e.cloudTurns = edits.value(QStringLiteral("RotateInfo_OriginalPage")).toMap();
    e.deletions = edits.value(QStringLiteral("ArrDeletePages")).toList();
    if (!entryPassword(entry, &e.password)) return kSTOSaveFailed;
    return editPdf(e, creator);
}

// Works in two modes. With allJPEGs the turns belong to the whole list and each key picks a file;
// without it the entry describes one file and the first turn in the map is applied to that file.
int saveOlderJPEGFile(const QVariantMap& entry, const QStringList& files, bool allJPEGs,
                      const QVariantList& edits, const QString& creator) {
    const QVariantMap edited = entry.value(QStringLiteral("FileEditedInfo")).toMap();
    if (edited.isEmpty()) return kSTOSaveOK;
    const QVariantMap turns = edited.value(QStringLiteral("RotateInfo")).toMap();
    if (turns.isEmpty()) return kSTOSaveOK;
    if (!allJPEGs)
        return rotateJPEGPage(
            entry.value(QStringLiteral("FilePath")).toString(), turns.cbegin().value().toInt(),
            STOContentFileWrapper::getCompressWithType(entry.value(QStringLiteral("FileCompress"))), creator);
    if (files.isEmpty()) return kSTOSaveOK;
    // Key "3" turns files.at(2). The keys are checked one at a time, so an invalid key stops the
    // loop after earlier files have already been written to the folder.
    for (auto it = turns.cbegin(); it != turns.cend(); ++it) {
        const int p = it.key().toInt();
        if (p < 1 || p > files.size()) return kSTOSaveFailed;
        const QString file = files.at(p - 1);
        // Used when no entry in edits names this file. It equals the default of
        // getCompressWithType.
        int setting = 389;
        for (const QVariant& other : edits) {
            const QVariantMap m = other.toMap();
            if (m.value(QStringLiteral("FilePath")).toString() == file) {
                setting = STOContentFileWrapper::getCompressWithType(m.value(QStringLiteral("FileCompress")));
                break;
            }
        }
        const int r = rotateJPEGPage(file, it.value().toInt(), setting, creator);
        if (r != kSTOSaveOK) return r;
    }
    return kSTOSaveOK;
}

// Returns the folder path, or an empty string if there is nothing to do or a file fails. After a
// failure the folder and its finished copies stay until the next folder is created.
QString saveOlderFilesToTemporary(const QVariantList& edits, const QStringList& files, bool allJPEGs,
                                  const QString& creator) {
    if (edits.isEmpty() || files.isEmpty()) return {};
    if (!STOContentFileWrapper::createNewTempFolder()) return {};
    if (allJPEGs) {
        // When all files are JPEGs, the turns are taken from the first entry alone; the other
        // entries serve to look up each file's compression.
        if (saveOlderJPEGFile(edits.first().toMap(), files, true, edits, creator) != kSTOSaveOK) return {};
        return STOContentFileWrapper::getTempFolderPath();
    }
    for (const QVariant& value : edits) {
        const QVariantMap entry = value.toMap();
        int r = kSTOSaveOK;
        switch (STOFile::getFileType(entry.value(QStringLiteral("FilePath")).toString())) {
        // An unrecognised file is tried as a PDF, so it fails the send if it has edits and cannot
        // be opened. Types not listed here are passed over as successes.
        case kSTOFileUnknown:
        case kSTOFilePDF:
            r = saveOlderPDFFile(entry, creator);
            break;
        case kSTOFileJPEG:
            r = saveOlderJPEGFile(entry, files, false, edits, creator);
            break;
        default:
            break;
        }
        if (r != kSTOSaveOK) return {};
    }
    return STOContentFileWrapper::getTempFolderPath();
}

// ---- JPEG ----

} // namespace qv::preview

// Reads size and resolution from the header without decoding the pixels. Returns 0, or -1 with
// *properties left untouched.
extern "C" int32_t readJPEGProperties(QVJPEGProperties* properties, const char* path) {
    if (!properties || !path) return -1;
    QByteArray data;
    // The size check also protects the subtraction for limit below, which would wrap around on
    // empty data.
    if (!qv::preview::readAll(QFile::decodeName(path), &data) || data.size() < 4) return -1;
    QTJPEGHeader record{};
    // The reader gets the address of a pointer to the record on the stack, so the results land in
    // record and there is no header to free. The comment, in contrast, is freed here.
    QTJPEGHeader* handle = &record;
    uint32_t limit = uint32_t(data.size() - 1);
    char* comment = nullptr;
    QTJPEG_ReadJPEGHeader(reinterpret_cast<uint8_t*>(data.data()), &limit, &handle, 0, &comment);
    std::free(comment);
    // The reader's status is not used; positive dimensions decide whether the header counts as
    // read.
    if (record.width <= 0 || record.height <= 0) return -1;
    // Multiplied in 64 bits because 65535 x 65535 is 4,294,836,225, more than a signed 32-bit
    // product can hold.
    if (uint64_t(uint32_t(record.width)) * uint32_t(record.height) > uint64_t(qv::preview::kMaxImagePixels)) {
        qv::preview::systemLog(QStringLiteral("JPEG File Size Too Big."));
        return -1;
    }
    properties->pixelWidth = uint32_t(record.width);
    properties->pixelHeight = uint32_t(record.height);
    // A file without a JFIF resolution reads as 72 dpi.
    properties->hDpi = record.hRes > 0 ? uint32_t(record.hRes) >> 16 : 72;
    // The resolution is fixed point with the whole dpi in the upper 16 bits: 300 dpi is stored as
    // 19,660,800, and shifting right by 16 gives 300 again.
    properties->vDpi = record.vRes > 0 ? uint32_t(record.vRes) >> 16 : 72;
    return 0;
}

namespace qv::preview {

// Turns an image counterclockwise, taking row 0 as the top, into a newly allocated one. Despite
// the name it accepts 1, 4, 8, 24 and 32 bits per pixel. On success the caller owns *out and
// disposes of it; on failure *out is not written.
bool rotateMonochromeDIB(const QVIMG* image, uint64_t angle, QVIMG** out) {
    if (!image || !image->pData || !out || (angle != 0 && angle != 90 && angle != 180 && angle != 270))
        return false;
    const int W = image->nWidth, H = image->nHeight, depth = image->nDepth;
    if (W <= 0 || H <= 0 || (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32))
        return false;
    const bool quarter = angle == 90 || angle == 270;
    const int outW = quarter ? H : W, outH = quarter ? W : H;
    // A quarter turn makes the old height the new row length, so the stride is computed again and
    // rounded up to 4 bytes: 100 pixels of 1 bit need 13 bytes and get 16. Other angles keep the
    // source stride.
    const int64_t bpl = quarter ? int64_t((int64_t(depth) * H + 31) / 32) * 4 : image->nBPL;
    // After a quarter turn the buffer has its row count rounded up to a multiple of 8: a width of
    // 100 allocates 104 rows. The size stored in the record still counts just the 100 real ones.
    const int64_t rows = quarter ? ((int64_t(W) + 7) / 8) * 8 : H;
    const int64_t size = bpl * rows;
    // Stride and size are stored as 32-bit integers, so a larger image is refused before the casts
    // below could cut them off.
    if (size <= 0 || size > INT32_MAX) return false;
    auto* record = static_cast<QVIMG*>(std::calloc(1, sizeof(QVIMG)));
    auto* pixels = static_cast<uint8_t*>(std::calloc(size_t(size), 1));
    // Either allocation may have failed; free accepts null, so both are released without a
    // separate test.
    if (!record || !pixels) {
        std::free(record);
        std::free(pixels);
        return false;
    }
    *record = QVIMG{pixels, depth, outW, outH, int32_t(bpl), int32_t(quarter ? bpl * outH : size)};
    // Maps a source pixel to its place in the result. With W = 3 and H = 2, the top right pixel
    // (2, 0) goes to (0, 0) at 90 and to (1, 2) at 270, inside a result 2 wide and 3 high.
    const auto target = [&](int x, int y, int* tx, int* ty) {
        switch (angle) {
        case 0:
            *tx = x, *ty = y;
            break;
        case 90:
            *tx = y, *ty = W - 1 - x;
            break;
        case 180:
            *tx = W - 1 - x, *ty = H - 1 - y;
            break;
        default:
            *tx = H - 1 - y, *ty = x;
        }
    };
    for (int y = 0; y < H; ++y) {
        const uint8_t* row = image->pData + int64_t(y) * image->nBPL;
        for (int x = 0; x < W; ++x) {
            int tx = 0, ty = 0;
            target(x, y, &tx, &ty);
            uint8_t* orow = pixels + int64_t(ty) * bpl;
            switch (depth) {
            case 1: {
                // The leftmost pixel is the highest bit: x = 10 is byte 1, mask 0x20. Clear pixels
                // need no write because calloc zeroed the buffer.
                const bool set = row[x >> 3] & (0x80 >> (x & 7));
                if (set) orow[tx >> 3] |= uint8_t(0x80 >> (tx & 7));
                break;
            }
            case 4: {
                // An even x is the upper half of the byte. The write below keeps the other half,
                // which may already hold a neighbouring pixel.
                const uint8_t nib = (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
                if (tx & 1)
                    orow[tx >> 1] = uint8_t((orow[tx >> 1] & 0xF0) | nib);
                else
                    orow[tx >> 1] = uint8_t((orow[tx >> 1] & 0x0F) | (nib << 4));
                break;
            }
            // Depths of 8, 24 and 32 get here, the depth check above having refused the rest, so a
            // pixel is a whole number of bytes.
            default: {
                const int bytes = depth / 8;
                std::memcpy(orow + int64_t(tx) * bytes, row + int64_t(x) * bytes, size_t(bytes));
            }
            }
        }
    }
    *out = record;
    return true;
}

// Looks up the turn under the entry's own FILE_INDEX. A missing or zero turn is a success without
// a copy, so the file is not compressed again for nothing.
int STOContentFileWrapper::saveJPEGFile(const QVariantMap& entry, const QVariant& compressType,
                                        const QString& creator) {
    if (!entry.contains(QStringLiteral("FILE_PATH"))) return kSTOSaveFailed;
    const QString path = entry.value(QStringLiteral("FILE_PATH")).toString();
    const QVariantMap edits = entry.value(QStringLiteral("FileEditedInfo")).toMap();
    if (edits.isEmpty()) return kSTOSaveOK;
    const QVariantMap turns = edits.value(QStringLiteral("RotateInfo")).toMap();
    if (turns.isEmpty()) return kSTOSaveOK;
    const QString index = QString::number(entry.value(QStringLiteral("FILE_INDEX")).toInt());
    const int deg = turns.value(index).toInt();
    if (!turns.contains(index) || deg == 0) return kSTOSaveOK;
    return rotateJPEGPage(path, deg, getCompressWithType(compressType), creator);
}

// Decodes the file, turns the pixels, compresses them and publishes the copy. Errors of the image
// library are returned unchanged, so callers compare with kSTOSaveOK and should not expect just
// the kSTOSave values.
int rotateJPEGPage(const QString& path, int deg, int setting, const QString& creator) {
    if (path.isEmpty()) return kSTOSaveFailed;
    if (deg == 0) return kSTOSaveOK;
    const QByteArray path8 = QFile::encodeName(path);
    QVJPEGProperties properties{};
    // Comes before the decoding because it refuses images above kMaxImagePixels, which would
    // otherwise be unpacked into memory first.
    if (readJPEGProperties(&properties, path8.constData()) != 0) return kSTOSaveFailed;
    QVIMG* image = nullptr;
    ImageDescriptionExHandle desc = nullptr;
    int32_t rc = QvSvcReadQVIMGFromPath(&image, &desc, path8.constData());
    if (rc != 0) {
        // A failed read may still have set one of the two results, so each is released if present.
        if (image) QvSvcDisposeQVIMG(image);
        if (desc) QvSvcDisposeHandle(desc);
        return rc;
    }
    if (!desc || !*desc) {
        QvSvcDisposeQVIMG(image);
        return kSTOSaveFailed;
    }
    (*desc)->hRes = int32_t(properties.hDpi);
    (*desc)->vRes = int32_t(properties.vDpi);
    // A horizontal resolution outside 150 to 600 sets both directions to 300: a file without a
    // resolution reads as 72 and is saved as 300 x 300. The pixels are not resampled.
    if (properties.hDpi < 150 || properties.hDpi > 600) (*desc)->hRes = (*desc)->vRes = 300;
    QVIMG* turned = nullptr;
    // Turns are clockwise here but counterclockwise in rotateMonochromeDIB: 90 becomes 270, and
    // -90 becomes 90. A turn of 45 becomes 315, which is refused, so the save fails.
    const bool ok = rotateMonochromeDIB(image, uint64_t((360 - (deg % 360)) % 360), &turned);
    QvSvcDisposeQVIMG(image);
    // After a successful turn the description takes the new width and height, which a quarter turn
    // swaps; the compressor receives it together with the turned image and the two must agree.
    if (!ok) {
        QvSvcDisposeHandle(desc);
        return kSTOSaveFailed;
    }
    (*desc)->width = turned->nWidth;
    (*desc)->height = turned->nHeight;
    QvHandle jpeg = nullptr;
    rc = QvSvcCompressJPEG(turned, desc, setting, 0, &jpeg);
    QvSvcDisposeQVIMG(turned);
    QvSvcDisposeHandle(desc);
    if (rc != 0) {
        if (jpeg) QvSvcDisposeHandle(jpeg);
        return rc;
    }
    const QString out = outPathFor(path);
    const QString part = partPathFor(out);
    // The save call takes the addresses of both the path and the JPEG handle, so each is tested
    // again before it is released.
    QvURLRef url = strdup(QFile::encodeName(part).constData());
    // The creator is passed as the comment text. saveJPEGExifInfo later gives a turned copy a date
    // only if its comment contains "Quvindra", so this text affects that step.
    const QByteArray comment = creator.toUtf8();
    rc = QvSvcSaveJPEGImgFile(&jpeg, uint32_t(QvSvcGetHandleSize(jpeg)), 0, &url, comment.constData());
    if (url) QvSvcReleaseURL(url);
    if (jpeg) QvSvcDisposeHandle(jpeg);
    if (rc != 0) {
        QFile::remove(part);
        return rc;
    }
    return publish(part, out) ? kSTOSaveOK : kSTOSaveFailed;
}

// ---- Photo date ----

bool STOContentFileWrapper::isJpgCreatedByQuvindraNotEScan(const QString& path) {
    // Decides by the JPEG comment alone: it must contain "Quvindra" and must not contain "v-Ozav".
    // An unreadable file, a bad header or a missing comment gives false, which callers treat as a
    // file to leave alone.
    QByteArray data;
    if (!readAll(path, &data) || data.isEmpty()) return false;
    QTJPEGHeader record{};
    QTJPEGHeader* handle = &record;
    uint32_t limit = uint32_t(data.size() - 1);
    char* comment = nullptr;
    const int16_t status =
        QTJPEG_ReadJPEGHeader(reinterpret_cast<uint8_t*>(data.data()), &limit, &handle, 0, &comment);
    if (status != 0 || !comment) {
        std::free(comment);
        return false;
    }
    const QString text = QString::fromUtf8(comment);
    std::free(comment);
    return text.contains(QLatin1String("Quvindra")) && !text.contains(QLatin1String("v-Ozav"));
}

namespace {

// Where the segment after APP0 starts; -1 when the data do not start with SOI and APP0.
qsizetype afterApp0(const QByteArray& data) {
    if (data.size() < 6 || uchar(data[2]) != 0xFF || uchar(data[3]) != 0xE0) return -1;
    // The big-endian length counts its own two bytes, which start at offset 4. A length of 16
    // therefore puts the next segment at 20.
    const qsizetype length = (qsizetype(uchar(data[4])) << 8) | uchar(data[5]);
    const qsizetype a = 4 + length;
    return a <= data.size() ? a : -1;
}

bool hasApp1At(const QByteArray& data, qsizetype a) {
    return a + 1 < data.size() && uchar(data[a]) == 0xFF && uchar(data[a + 1]) == 0xE1;
}

// The distance from `a` to the first comment marker at or after it; -1 without one.
qsizetype cutToComment(const QByteArray& data, qsizetype a) {
    // With a = 20 and the marker at 5000 the result is 4980. Callers drop that whole stretch, and
    // the comment itself survives.
    for (qsizetype i = a; i + 1 < data.size(); ++i)
        if (uchar(data[i]) == 0xFF && uchar(data[i + 1]) == 0xFE) return i - a;
    return -1;
}

// Writes the high byte first, as the "MM" mark in exifBlock promises to readers. put32 does the
// same.
void put16(QByteArray& b, int at, int v) {
    b[at] = char((v >> 8) & 0xFF);
    b[at + 1] = char(v & 0xFF);
}

void put32(QByteArray& b, int at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
}

// One directory entry of 12 bytes: tag, type, count and value. A text longer than 4 bytes does not
// fit in the value, which then holds the offset of the text.
void entry(QByteArray& b, int at, int tag, int type, uint32_t count, uint32_t value) {
    put16(b, at, tag);
    put16(b, at + 2, type);
    put32(b, at + 4, count);
    put32(b, at + 8, value);
}

// Cutting at 19 bytes leaves the last of the 20 as the terminating zero, which the zero-filled
// block already contains.
void text20(QByteArray& b, int at, const QString& text) {
    const QByteArray bytes = text.toUtf8().left(19);
    std::memcpy(b.data() + at, bytes.constData(), size_t(bytes.size()));
}

// Builds a complete APP1 segment of 146 bytes: the 2-byte marker and the 0x0090 = 144 bytes its
// length counts. All positions are fixed, so a changed field means recomputing the offsets and the
// length.
QByteArray exifBlock(const QString& date, const QString& time) {
    QByteArray b(146, '\0');
    b[0] = char(0xFF), b[1] = char(0xE1);
    put16(b, 2, 0x0090);
    std::memcpy(b.data() + 4, "Exif", 4);
    // Offsets inside the block count from this byte, position 10. Value 108 thus means position
    // 118, 38 means 48, 68 means 78 and 88 means 98, where the texts and the second directory are
    // written.
    b[10] = 'M', b[11] = 'M';
    put16(b, 12, 0x002A);
    put32(b, 14, 8);
    // The first directory: a 2-byte count, two entries of 12 bytes and a 4-byte zero for no
    // further directory. From 18 that ends at 48, where the second one starts.
    put16(b, 18, 2);
    entry(b, 20, 0x0131, 2, 20, 108);
    entry(b, 32, 0x8769, 4, 1, 38);
    put32(b, 44, 0);
    put16(b, 48, 2);
    // The photo date and the time of saving go under the two standard Exif tags for when a picture
    // was taken and when it was digitized.
    entry(b, 50, 0x9003, 2, 20, 68);
    entry(b, 62, 0x9004, 2, 20, 88);
    put32(b, 74, 0);
    text20(b, 78, date);
    text20(b, 98, time);
    text20(b, 118, QStringLiteral("Quvindra Zove"));
    return b;
}

} // namespace

// Puts a new Exif block right behind APP0, replacing an existing one. The file must have APP0 at
// offset 2, otherwise nothing is written and the result is false.
bool STOContentFileWrapper::writeJPGMMExif(const QString& source, const QString& date, const QString& time,
                                           const QString& destination) {
    QByteArray data;
    if (!readAll(source, &data)) return false;
    const qsizetype a = afterApp0(data);
    if (a < 0) return false;
    // Stays 0 when no APP1 follows, so the block is inserted and the rest of the file is kept in
    // full.
    qsizetype cut = 0;
    if (hasApp1At(data, a)) {
        // APP1 can also carry data other than Exif; such a file is refused. The name starts 4
        // bytes in, after the marker and the length.
        if (a + 8 > data.size() || data.mid(a + 4, 4) != "Exif") return false;
        cut = cutToComment(data, a);
        if (cut < 0) return false;
    }
    // With a = 20 and a comment at 5000, the copy is the first 20 bytes, the 146 new ones and the
    // source from 5000 on.
    const QByteArray out = data.left(a) + exifBlock(date, time) + data.mid(a + cut);
    // publish() does not replace an existing file, so the destination has to go first. By now the
    // new content is complete in memory.
    if (QFileInfo::exists(destination) && !QFile::remove(destination)) return false;
    return writeCopy(destination, out);
}

bool STOContentFileWrapper::removeJPGExif(const QString& source, const QString& destination) {
    QByteArray data;
    if (!readAll(source, &data)) return false;
    const qsizetype a = afterApp0(data);
    if (a < 0) return false;
    // Without an APP1 there is nothing to remove: the result is true, yet no destination is
    // written.
    if (!hasApp1At(data, a)) return true;
    if (a + 8 > data.size() || data.mid(a + 4, 4) != "Exif") return false;
    const qsizetype cut = cutToComment(data, a);
    if (cut < 0) return false;
    if (QFileInfo::exists(destination) && !QFile::remove(destination)) return false;
    return writeCopy(destination, data.left(a) + data.mid(a + cut));
}

// Flag "0" asks for the date to be removed; any other flag writes PhotoDate. Entries without a
// flag or a date, and JPEGs whose comment does not qualify, are successes without a change.
int STOContentFileWrapper::saveJPEGExifInfo(const QVariantMap& entry) {
    if (!entry.contains(QStringLiteral("FILE_PATH"))) return kSTOSaveFailed;
    const QString path = entry.value(QStringLiteral("FILE_PATH")).toString();
    if (!entry.contains(QStringLiteral("FileExifInfo"))) return kSTOSaveOK;
    const QVariantMap exif = entry.value(QStringLiteral("FileExifInfo")).toMap();
    if (!exif.contains(QStringLiteral("PhotoDateFlag"))) return kSTOSaveOK;
    const QString flag = exif.value(QStringLiteral("PhotoDateFlag")).toString();
    const QString out = outPathFor(path);
    if (flag == QLatin1String("0")) {
        if (!isJpgCreatedByQuvindraNotEScan(path)) return kSTOSaveOK;
        return removeJPGExif(path, out) ? kSTOSaveOK : kSTOSaveFailed;
    }
    if (!exif.contains(QStringLiteral("PhotoDate"))) return kSTOSaveOK;
    const QVariant dateValue = exif.value(QStringLiteral("PhotoDate"));
    // Accepts a real QDateTime or a text in ISO form; anything else yields an invalid date and
    // fails the save.
    const QDateTime date = dateValue.typeId() == QMetaType::QDateTime
                               ? dateValue.toDateTime()
                               : QDateTime::fromString(dateValue.toString(), Qt::ISODate);
    if (!date.isValid()) return kSTOSaveFailed;
    const QString format = QStringLiteral("yyyy:MM:dd HH:mm:ss");
    // A fixed locale keeps the digits independent of the user's settings, as the Exif text must
    // have one form everywhere.
    const QLocale en(QStringLiteral("en_US"));
    const QString dateText = en.toString(date.toLocalTime(), format);
    const QString timeText = en.toString(QDateTime::currentDateTime(), format);
    // The pattern yyyy:MM:dd HH:mm:ss gives exactly 19 characters, which with the terminating zero
    // fill the 20 bytes declared in exifBlock.
    if (dateText.size() != 19 || timeText.size() != 19) return kSTOSaveFailed;
    if (QFileInfo::exists(out)) {
        // The page was turned by the JPEG save of this send: the date goes into that copy.
        if (!isJpgCreatedByQuvindraNotEScan(out)) return kSTOSaveOK;
        // The turned copy is moved aside so that its name is free for the dated one. The UUID
        // avoids a clash with other copies in the folder.
        const QString moved = getTempFolderPath() + QLatin1Char('/') +
                              QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.') +
                              QFileInfo(out).suffix();
        if (!QFile::rename(out, moved)) return kSTOSaveFailed;
        if (writeJPGMMExif(moved, dateText, timeText, out)) {
            QFile::remove(moved);
            return kSTOSaveOK;
        }
        // Puts the turned copy back under its name, so a failed date does not lose the turn.
        QFile::rename(moved, out);
        return kSTOSaveFailed;
    }
    if (!isJpgCreatedByQuvindraNotEScan(path)) return kSTOSaveOK;
    return writeJPGMMExif(path, dateText, timeText, out) ? kSTOSaveOK : kSTOSaveFailed;
}

// Each item of the list is a map of files, and compress is looked up under the same key as the
// file. Returns the folder path, even if no entry needed a copy, or an empty string on failure.
QString saveFilesToTemporary(const QVariantList& list, const QVariantMap& compress, const QString& creator,
                             const QString& callerFolder) {
    if (list.isEmpty()) return {};
    if (!STOContentFileWrapper::createNewTempFolderIn(callerFolder)) return {};
    for (const QVariant& content : list) {
        const QVariantMap files = content.toMap();
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            const QVariantMap entry = it.value().toMap();
            const QVariantMap edited = entry.value(QStringLiteral("FileEditedInfo")).toMap();
            const QVariantMap exif = entry.value(QStringLiteral("FileExifInfo")).toMap();
            if (edited.isEmpty() && exif.isEmpty()) break; // the rest of this content is not visited
            int r = kSTOSaveOK;
            switch (STOFile::getFileType(entry.value(QStringLiteral("FILE_PATH")).toString())) {
            case kSTOFileUnknown:
            case kSTOFilePDF:
                r = STOContentFileWrapper::savePDFFile(entry, creator);
                break;
            case kSTOFileJPEG:
                // The turn must be saved before the date: saveJPEGExifInfo checks whether a copy
                // already exists and then dates that copy instead of the user's unturned file.
                if (STOContentFileWrapper::saveJPEGFile(entry, compress.value(it.key()), creator) !=
                    kSTOSaveOK)
                    return {};
                r = STOContentFileWrapper::saveJPEGExifInfo(entry);
                break;
            default:
                break;
            }
            // The first failure ends the whole send with an empty path. Copies made so far remain
            // on disk until createNewTempFolderIn removes the folder.
            if (r != kSTOSaveOK) return {};
        }
    }
    return STOContentFileWrapper::getTempFolderPath();
}

} // namespace qv::preview
