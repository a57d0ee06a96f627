/*
 * Writes one processed page into the working folder, as a JPEG file or a one-page PDF. saveImage
 * checks the input and picks the road: format 2 goes to writeJPEG, which adds a comment and, for
 * some photos, Exif dates; other formats go to writeOnePagePDF, which takes 1-bit rows where they
 * are complete and JPEG data otherwise. Both roads ask for a free name, compare the free space
 * with the page's size plus a reserve, and set the output path only after the file is written.
 */
#include "ImageOutput.h"

#include "qvh/ImageHelpers.h"
#include "qvh/ImgServerEvents.h"
#include "qvh/PageObjects.h"
#include "qvh/ServerUtils.h"

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <sys/stat.h>

namespace qvh {
namespace {

constexpr uint64_t kReserve = 52428800; // 50 MiB kept free beside every page

// Reads a big-endian 16-bit number, as JPEG segment lengths are stored. The caller must have
// checked that at + 1 lies inside the data. The casts matter where char is signed: a byte of 0x80
// or more would otherwise spread its sign into the high bits.
uint16_t be16(const QByteArray& d, qsizetype at) {
    return uint16_t((uint8_t(d[at]) << 8) | uint8_t(d[at + 1]));
}

} // namespace

// Puts the comment behind the APP0 segment if there is one, because JFIF wants that segment
// directly after the start marker. A segment's length counts its own two bytes but not the marker,
// so with a length of 16 at offset 4 the comment goes in at 4 + 16 = 20. Data that does not start
// as a JPEG, or whose APP0 runs past the end, comes back unchanged.
QByteArray insertJPEGComment(const QByteArray& jpeg, const QByteArray& comment) {
    if (jpeg.size() < 4 || uint8_t(jpeg[0]) != 0xFF || uint8_t(jpeg[1]) != 0xD8) return jpeg;
    qsizetype at = 2;
    if (uint8_t(jpeg[2]) == 0xFF && uint8_t(jpeg[3]) == 0xE0 && jpeg.size() >= 6) at = 4 + be16(jpeg, 4);
    if (at > jpeg.size()) return jpeg;
    // The cut keeps the length within its 16 bits: 65000 characters, the closing zero and the two
    // length bytes make 65003, below 65535.
    const QByteArray text = comment.left(65000) + '\0';
    QByteArray segment("\xFF\xFE", 2);
    const int length = int(text.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(text);
    return jpeg.left(at) + segment + jpeg.mid(at);
}

// Puts an Exif block with the two dates directly behind APP0, which must be there. An empty result
// means that nothing could be inserted, so the caller has to keep its own data. An APP1 segment of
// another kind in that place also gives an empty result and is not overwritten.
QByteArray insertJPGMMExif(const QByteArray& jpeg, const QByteArray& captureDate,
                           const QByteArray& digitizeDate) {
    if (jpeg.size() < 6 || uint8_t(jpeg[2]) != 0xFF || uint8_t(jpeg[3]) != 0xE0) return {};
    const qsizetype next = 4 + be16(jpeg, 4);
    if (next + 4 > jpeg.size()) return {};
    qsizetype resume = next;
    if (uint8_t(jpeg[next]) == 0xFF && uint8_t(jpeg[next + 1]) == 0xE1) {
        if (next + 8 > jpeg.size() || jpeg.mid(next + 4, 4) != "Exif") return {};
        // Exactly that APP1 segment is replaced.
        resume = next + 2 + be16(jpeg, next + 2);
        if (resume > jpeg.size()) return {};
    }
    static const uint8_t head[78] = {
        0xFF, 0xE1, 0x00, 0x90, 'E',  'x',  'i',  'f',  0,    0,    'M',  'M',  0x00, 0x2A, 0x00, 0x00,
        0x00, 0x08, 0x00, 0x02, 0x01, 0x31, 0x00, 0x02, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x6C,
        0x87, 0x69, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x26, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x02, 0x90, 0x03, 0x00, 0x02, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x44, 0x90, 0x04,
        0x00, 0x02, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x58, 0x00, 0x00, 0x00, 0x00};
    QByteArray block(reinterpret_cast<const char*>(head), 78);
    // Each text takes exactly 20 bytes, at most 19 characters and at least one zero; "2024:03:05
    // 09:08:07" just fits. The header is constant, so the widths and the order of the fields must
    // not change: 78 + 3 * 20 + 8 = 146 bytes in all.
    auto field = [](const QByteArray& text) { return (text.left(19) + QByteArray(20, '\0')).left(20); };
    block += field(captureDate) + field(digitizeDate) + field("Quvindra Zove") + QByteArray(8, '\0');
    return jpeg.left(next) + block + jpeg.mid(resume);
}

namespace {

int writeJPEG(const SaveContext& c, const QByteArray& jpeg, const QvhPageInfo& info, QString* outPath) {
    const QString path = getFileName(c.workingFolder, QStringLiteral(".jpg"), NameStyle::Worker);
    if (path.isEmpty()) return kErrMissingInput;
    QByteArray data =
        insertJPEGComment(jpeg, GetCommentWithHardWareTypeWithdocType(*c.settings, info.nDocType));
    const ScanSettingPlist& s = *c.settings;
    // Only a photo (type 4) with a complete date from the page, bound for the home library, gets
    // Exif dates; the two start kinds named here and Escan photos do not.
    const bool datedPhoto = c.startKind != QLatin1String(kModeDazuRaw) &&
                            c.startKind != QLatin1String(kModeRedo) && s.imageStructPhoto &&
                            !s.imageStructPhoto->bEscan && s.u8RegistToDazu == 1 && info.nDocType == 4 &&
                            info.dateYearRes > 0 && info.dateMonthRes > 0 && info.dateDayRes > 0;
    if (datedPhoto) {
        // The page gives a date but no time of day, so the capture time borrows the clock's: 5
        // November 2023 saved at 9:08:07 becomes "2023:11:05 09:08:07".
        const QDateTime now = QDateTime::currentDateTime();
        const QByteArray capture =
            QString::asprintf("%d:%.2d:%.2d %.2d:%.2d:%.2d", info.dateYearRes, info.dateMonthRes,
                              info.dateDayRes, now.time().hour(), now.time().minute(), now.time().second())
                .toLatin1();
        const QByteArray digitize = now.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1();
        const QByteArray withExif = insertJPGMMExif(data, capture, digitize);
        if (!withExif.isEmpty()) data = withExif; // a failed insertion keeps the file as it was
    }
    // When the free space cannot be read the check is skipped, and a full disk is then reported by
    // the write itself.
    const std::optional<uint64_t> free = GetVolumeInfo(QFileInfo(path).path());
    if (free && *free < uint64_t(data.size()) + kReserve) return kErrDiskFull;
    bool diskFull = false;
    if (!writeNewFile(path, data, &diskFull)) return diskFull ? kErrDiskFull : kErrMissingInput;
    *outPath = path;
    return 0;
}

// Without a free name this returns 0 and leaves outPath untouched, so a caller learns from the
// path, not from the code, whether there is a file. Failures after the PDF is begun remove the
// partial file.
int writeOnePagePDF(const SaveContext& c, const QByteArray& jpeg, const MonoRows& mono, int width, int height,
                    int hRes, int vRes, QString* outPath) {
    const QString path = getFileName(c.workingFolder, QStringLiteral(".pdf"), NameStyle::Worker);
    if (path.isEmpty()) return 0; // no name: nothing written
    const std::optional<uint64_t> free = GetVolumeInfo(QFileInfo(path).path());
    const qsizetype bytes = mono.empty() ? jpeg.size() : mono.bits.size();
    if (free && *free < uint64_t(bytes) + kReserve + 5120) return kErrDiskFull;
    QvImageRef image =
        mono.empty() ? QvImageCreateWithJPEGData(jpeg.constData(), size_t(jpeg.size()))
                     : QvImageCreateWithSamples(width, height, 1, mono.bytesPerRow, mono.bits.constData());
    if (image == nullptr) return kErrMissingInput;
    const QByteArray native = QFile::encodeName(path);
    QvPDFContextRef pdf = nullptr;
    int rc = QvSvcPDFCreateEmptyFileWithQuartz(native.constData(), &pdf);
    if (rc != 0) {
        NSLog("[QvSvcPDFCreateEmptyFileWithQuartz]:return error result %d", rc);
        QvImageRelease(image);
        QFile::remove(path);
        return kErrPDFCreate;
    }
    // The one-page file is a work file: the monitor reads it back into the scan's document, which it
    // saves flushed, and removes it. Only the overhead scanner's pages are named by its crop
    // information for a later step, and stay flushed.
    if (c.settings->u8DeviceType != 40) QvSvcPDFSetWorkFileWithQuartz(pdf);
    // Page size in points, 72 to the inch, in whole numbers: 2480 pixels at 300 dpi give 178560 /
    // 300 = 595. An unknown resolution counts as 72, one point per pixel.
    const QvRect page{0, 0, double(width * 72 / (hRes > 0 ? hRes : 72)),
                      double(height * 72 / (vRes > 0 ? vRes : 72))};
    rc = QvSvcPDFAddImageWithQuartz(pdf, image, nullptr, 0, hRes, vRes, page);
    QvImageRelease(image);
    char* kept = nullptr;
    // Saving runs even after a failed add; its result is held apart from rc so that the earlier
    // error is the one reported.
    const int saved = QvSvcPDFSavePDFWithQuartzStatus(&pdf, &kept);
    if (kept != nullptr) {
        QFile::remove(QFile::decodeName(kept));
        QvSvcPDFFreeData(kept);
    }
    if (rc != 0 || saved != 0) {
        NSLog("[QvSvcPDFAddImageWithQuartz]: return Error code %d", rc != 0 ? rc : saved);
        QFile::remove(path);
        return rc == kErrDiskFull ? kErrDiskFull : kErrMissingInput;
    }
    ::chmod(native.constData(), 0600);
    *outPath = path;
    return 0;
}

} // namespace

int saveImage(const SaveContext& c, const QByteArray& jpeg, int width, int height, int hRes, int vRes,
              int fileFormat, const QvhPageInfo& pageInfo, QString* outPath, const MonoRows& mono) {
    if (c.settings == nullptr) return kErrMissingInput;
    if (fileFormat == 2) return jpeg.isEmpty() ? kErrMissingInput : writeJPEG(c, jpeg, pageInfo, outPath);
    // Rows count as whole only if each holds the full width and all are there: 2480 pixels need
    // 310 bytes a row. Shorter data would be read past its end, so the page then falls back to its
    // JPEG data.
    const bool monoWhole = !mono.empty() && width > 0 && height > 0 && mono.bytesPerRow >= (width + 7) / 8 &&
                           mono.bits.size() >= qsizetype(mono.bytesPerRow) * height;
    if (!monoWhole && jpeg.isEmpty()) return kErrMissingInput;
    return writeOnePagePDF(c, jpeg, monoWhole ? mono : MonoRows{}, width, height, hRes, vRes, outPath);
}

} // namespace qvh
