/*
 * Recognises files by the marks in their PDF attributes or JPEG comment, renders and extracts PDF
 * pages, and edits or reads the EXIF block of a JPEG byte by byte. PDF work opens the document
 * through an owning pointer, renders a page into a QImage that has its own pixels, and may then
 * scale it or store it as a 1-bit TIFF. JPEG work reads the whole file into memory, walks or
 * splices its segments with bounds checks, and writes through a temporary file. The remaining
 * functions split names, cut texts and compare versions.
 */
#include "MRCCommon.h"

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImageReader>
#include <QLocale>
#include <QSaveFile>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QTransform>

#include <cstdint>
#include <memory>

#include <tiffio.h>

namespace qv::reg {

namespace {

// The first two are searched for in existing files; the third is written into the EXIF block and
// fits its 19-byte limit.
constexpr char kBrand[] = "Quvindra";
constexpr char kEScan[] = "v-Ozav";
constexpr char kSoftware[] = "Quvindra Zove";

std::optional<QByteArray> readWhole(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray data = f.readAll();
    // A short read counts as failure. An empty file succeeds with empty data, so callers that need
    // content check for that themselves.
    if (data.size() != f.size()) return std::nullopt;
    return data;
}

// QSaveFile replaces the target only at commit(), so a failed write leaves an earlier file as it
// was.
bool writeWhole(const QString& path, const QByteArray& data) {
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(data) == data.size() && out.commit();
}

// Converts to unsigned, since char may be signed and bytes from 0x80 up would turn negative.
// Neither this nor the helpers below check the range; the caller must.
uint8_t at(const QByteArray& d, qsizetype i) {
    return uint8_t(d[i]);
}
uint16_t be16(const QByteArray& d, qsizetype i) {
    return uint16_t(at(d, i) << 8 | at(d, i + 1));
}
uint32_t be32(const QByteArray& d, qsizetype i) {
    return uint32_t(be16(d, i)) << 16 | be16(d, i + 2);
}
void put16(QByteArray& d, qsizetype i, uint16_t v) {
    d[i] = char(v >> 8);
    d[i + 1] = char(v & 0xFF);
}
void put32(QByteArray& d, qsizetype i, uint32_t v) {
    put16(d, i, uint16_t(v >> 16));
    put16(d, i + 2, uint16_t(v & 0xFFFF));
}
void putText(QByteArray& d, qsizetype i, const QString& text) {
    // At most 19 bytes, so that the 20-byte field in the zero-filled segment keeps its terminator.
    const QByteArray t = text.toUtf8().left(19);
    for (qsizetype k = 0; k < t.size(); ++k)
        d[i + k] = t[k];
}

// The brand is required in every case. needEScan demands the second mark as well, refuseEScan
// demands its absence, and with both false it does not matter.
bool markedWith(const QString& path, bool needEScan, bool refuseEScan) {
    const auto data = readWhole(path);
    if (!data || data->isEmpty()) return false;
    const auto comment = MRCCommon::jpegComment(*data);
    if (!comment || !comment->contains(QLatin1String(kBrand))) return false;
    const bool eScan = comment->contains(QLatin1String(kEScan));
    return (!needEScan || eScan) && (!refuseEScan || !eScan);
}

// The position after APP0 when the file starts with SOI and APP0, else -1.
qsizetype afterApp0(const QByteArray& d) {
    if (d.size() < 6 || at(d, 0) != 0xFF || at(d, 1) != 0xD8 || at(d, 2) != 0xFF || at(d, 3) != 0xE0)
        return -1;
    // A segment length counts its own two bytes but not the marker. The 4 stands for SOI and the
    // APP0 marker, so a length of 16 puts the next segment at 20.
    const qsizetype a = 4 + qsizetype(be16(d, 4));
    return a <= d.size() ? a : -1;
}

// The source rebuilt with `segment` in place of an EXIF APP1 right after APP0; empty on failure.
std::optional<QByteArray> replaceExif(const QByteArray& d, const QByteArray& segment) {
    const qsizetype a = afterApp0(d);
    if (a < 0) return std::nullopt;
    // Without an EXIF segment rest stays at a, and the new one is inserted without dropping
    // anything.
    qsizetype rest = a;
    if (a + 4 <= d.size() && at(d, a) == 0xFF && at(d, a + 1) == 0xE1) {
        // An APP1 of another kind, such as XMP, is refused rather than overwritten.
        if (a + 8 > d.size() || d.mid(a + 4, 4) != "Exif") return std::nullopt;
        // The segment ends where its own length says, never at some later marker.
        rest = a + 2 + qsizetype(be16(d, a + 2));
        if (rest > d.size()) return std::nullopt;
    }
    return d.left(a) + segment + d.mid(rest);
}

// The text of an ASCII entry, bounds-checked within the TIFF block.
std::optional<QByteArray> asciiValue(const QByteArray& tiff, qsizetype entry) {
    // A directory entry has 12 bytes: tag at 0, type at 2, count at 4, and at 8 the value or its
    // offset. Type 2 is ASCII.
    const uint16_t type = be16(tiff, entry + 2);
    const uint32_t count = be32(tiff, entry + 4);
    if (type != 2 || count == 0) return std::nullopt;
    qsizetype start = entry + 8; // inline up to 4 bytes
    if (count > 4) start = qsizetype(be32(tiff, entry + 8));
    // Compares with the space left instead of adding count to start, so a huge count cannot
    // overflow the sum.
    if (start < 0 || start >= tiff.size() || qsizetype(count) > tiff.size() - start) return std::nullopt;
    QByteArray text = tiff.mid(start, qsizetype(count));
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0) text.truncate(nul);
    return text.left(19);
}

// The entry of `tag` in the directory at `offset`, or -1.
qsizetype findEntry(const QByteArray& tiff, qsizetype offset, uint16_t tag) {
    // The first 8 bytes are the TIFF header, so no directory can start there.
    if (offset < 8 || offset + 2 > tiff.size()) return -1;
    const qsizetype n = be16(tiff, offset);
    // All n entries must fit into the block before the loop reads them; this also keeps the
    // callers' reads inside the returned entry in bounds.
    if (n > (tiff.size() - offset - 2) / 12) return -1;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype e = offset + 2 + 12 * i;
        if (be16(tiff, e) == tag) return e;
    }
    return -1;
}

// An absent member means that the attribute is missing; an absent PdfMarks means that the PDF
// could not be read.
struct PdfMarks {
    std::optional<QString> creator;
    std::optional<QString> producer;
};

// The two attributes of a PDF that can be read with the password; absent when it cannot.
std::optional<PdfMarks> pdfMarks(const QString& path, const QString& password) {
    const QByteArray file = QFile::encodeName(path);
    const QByteArray pass = password.toUtf8();
    QvPDFDocumentRef doc =
        QvPDFDocumentCreateWithPath(file.constData(), pass.isEmpty() ? nullptr : pass.constData());
    if (!doc) return std::nullopt;
    const bool encrypted = QvPDFDocumentIsEncrypted(doc);
    // For an encrypted PDF a password must be given, even if the library reports the document as
    // already unlocked.
    const bool readable =
        !encrypted || (!pass.isEmpty() && (QvPDFDocumentIsUnlocked(doc) ||
                                           QvPDFDocumentUnlockWithPassword(doc, pass.constData())));
    // The handle served only to test access. The attributes are read by path, so it can go before
    // them.
    QvPDFDocumentRelease(doc);
    if (!readable) return std::nullopt;
    auto attribute = [&](const char* key) -> std::optional<QString> {
        const char* value = nullptr;
        if (QvSvcPDFGetPDFAttributeWithQuartzByURL(file.constData(), key, &value) != 0 || !value)
            return std::nullopt;
        return QString::fromUtf8(value); // copied before the next call reuses the text
    };
    PdfMarks marks;
    marks.creator = attribute("Creator");
    marks.producer = attribute("Producer");
    return marks;
}

using Document = std::unique_ptr<QvPDFDocument, void (*)(QvPDFDocumentRef)>;

// The document, unlocked with the password when it is encrypted; null when it cannot be read.
Document openPdf(const QString& path, const QString& password) {
    const QByteArray pass = password.toUtf8();
    Document doc(QvPDFDocumentCreateWithPath(QFile::encodeName(path).constData(),
                                             pass.isEmpty() ? nullptr : pass.constData()),
                 QvPDFDocumentRelease);
    if (!doc) return doc;
    // The same rule as in pdfMarks: an encrypted document without a password counts as unreadable.
    if (QvPDFDocumentIsEncrypted(doc.get()) &&
        (pass.isEmpty() || !(QvPDFDocumentIsUnlocked(doc.get()) ||
                             QvPDFDocumentUnlockWithPassword(doc.get(), pass.constData()))))
        doc.reset();
    return doc;
}

// A rendered page as an image of its own pixel format.
QImage toQImage(QvImageRef image) {
    // The bytes belong to the image, which renderPage releases right after this call, so every
    // branch must return pixels of its own: by copy(), by decoding or by filling a new image.
    size_t length = 0;
    const auto* data = static_cast<const uchar*>(QvImageGetData(image, &length));
    if (!data) return {};
    if (QvImageIsJPEG(image)) return QImage::fromData(data, int(length));
    const int w = QvImageGetWidth(image), h = QvImageGetHeight(image), bpr = QvImageGetBytesPerRow(image);
    // Rejects sizes that would make the reads below run past the data.
    if (w <= 0 || h <= 0 || bpr <= 0 || size_t(bpr) * size_t(h) > length) return {};
    switch (QvImageGetBitsPerPixel(image)) {
    case 1: {
        QImage out(data, w, h, bpr, QImage::Format_Mono);
        out.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        return out.copy();
    }
    case 8:
        return QImage(data, w, h, bpr, QImage::Format_Grayscale8).copy();
    case 24:
        return QImage(data, w, h, bpr, QImage::Format_RGB888).copy();
    case 32: {
        QImage out(w, h, QImage::Format_RGB888);
        for (int y = 0; y < h; ++y) {
            const uchar* src = data + size_t(y) * bpr;
            uchar* dst = out.scanLine(y);
            // Each pixel has four bytes; the first is skipped and the next three are taken as red,
            // green and blue.
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    dst[3 * x + c] = src[4 * x + 1 + c];
        }
        return out;
    }
    default:
        return {};
    }
}

// Page `index` rendered at its own resolution, with its bit depth.
std::optional<std::pair<QImage, int>> renderPage(QvPDFDocumentRef doc, int index) {
    QvImageRef image = nullptr;
    ImageDescriptionHandle_QueltPDFLib desc = nullptr;
    if (QvSvcPDFAcquireCGImageWithQuartz(doc, index, &image, &desc) != 0 || !image) {
        // A description may have been handed out even though the call failed, so it is disposed of
        // on this path too.
        if (desc) QvSvcPDFDisposeImageDescription(desc);
        return std::nullopt;
    }
    // The depth comes from the description when there is one; otherwise the bits per pixel of the
    // rendered image stand in.
    const int depth = desc && *desc ? (*desc)->depth : QvImageGetBitsPerPixel(image);
    QImage out = toQImage(image);
    QvImageRelease(image);
    if (desc) QvSvcPDFDisposeImageDescription(desc);
    if (out.isNull() || out.width() == 0 || out.height() == 0) return std::nullopt;
    return std::make_pair(out, depth);
}

std::optional<QImage> thumbnail(const QString& path, int maxSide) {
    const Document doc = openPdf(path, QString());
    if (!doc) return std::nullopt;
    const auto page = renderPage(doc.get(), 0);
    if (!page) return std::nullopt;
    // Fits the page into a square, enlarging small pages too: 1024 x 2048 with a side of 256
    // becomes 128 x 256. Encrypted PDFs give none, as no password is passed.
    return page->first.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Writes a 1-bit image as TIFF with CCITT Group 4 compression, through a temporary file.
bool writeG4Tiff(const QImage& bits, const QString& path, double widthPoints, double heightPoints) {
    // Lies beside the target, so the final rename stays within one file system and replaces the
    // target in one step.
    const QString temp = path + QStringLiteral(".part");
    TIFF* tif = TIFFOpen(QFile::encodeName(temp).constData(), "w");
    if (!tif) return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(bits.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(bits.height()));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_CCITTFAX4));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK)); // 1 is white
    TIFFSetField(tif, TIFFTAG_FILLORDER, uint16_t(FILLORDER_MSB2LSB));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(bits.height()));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    // Pixels per inch from a width in points, at 72 points to the inch: 2550 pixels over 612
    // points give 300. Both point sizes must be above 0.
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(bits.width() * 72.0 / widthPoints));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(bits.height() * 72.0 / heightPoints));
    bool ok = true;
    for (int y = 0; ok && y < bits.height(); ++y)
        ok = TIFFWriteScanline(tif, const_cast<uchar*>(bits.constScanLine(y)), uint32_t(y), 0) == 1;
    // Closing writes the directory and pending data, so it must come before the rename.
    TIFFClose(tif);
    if (!ok || ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

bool holds(const std::optional<QString>& text, const char* word) {
    return text && text->contains(QLatin1String(word));
}

} // namespace

bool MRCCommon::isPdfCreatedByQuvindra(const QString& path, const QString& password) {
    const auto m = pdfMarks(path, password);
    return m && (holds(m->creator, kBrand) || holds(m->producer, kBrand));
}

bool MRCCommon::isPdfCreatedByQuvindraEScan(const QString& path, const QString& password) {
    const auto m = pdfMarks(path, password);
    // The two marks may sit in different attributes, one in the creator and the other in the
    // producer.
    return m && (holds(m->creator, kBrand) || holds(m->producer, kBrand)) &&
           (holds(m->creator, kEScan) || holds(m->producer, kEScan));
}

std::optional<QString> MRCCommon::getPdfCreatedByQuvindra(const QString& path, const QString& password) {
    const auto m = pdfMarks(path, password);
    if (!m || !(holds(m->creator, kBrand) || holds(m->producer, kBrand))) return std::nullopt;
    // Can be absent even for a matching PDF, when the brand was found in the producer alone.
    return m->creator;
}

std::optional<QImage> MRCCommon::getQuvindraPDFPreviewForSync(const QString& path, const QString& password) {
    const Document doc = openPdf(path, password);
    if (!doc) return std::nullopt;
    const auto page = renderPage(doc.get(), 0);
    if (!page) return std::nullopt;
    return page->first;
}

std::optional<QImage> MRCCommon::getQuvindraPDFPreview(const QString& path, const QString& password) {
    return getQuvindraPDFPreviewForSync(path, password);
}

std::optional<QImage> MRCCommon::getPDFPreview(const QString& path) {
    return thumbnail(path, 256);
}

std::optional<QImage> MRCCommon::getPDFPreviewForSync(const QString& path) {
    return thumbnail(path, 2048);
}

// Renders the page to judge whether it is black and white, then fetches the embedded image. A
// black and white page is written as a Group 4 TIFF made from the rendering; any other page gets
// the embedded JPEG data, turned if needed. Returns the path written.
std::optional<QString> MRCCommon::extractOriginalImage(const QString& path, int pageIndex,
                                                       const QString& folder, const QString& password,
                                                       bool older) {
    const Document doc = openPdf(path, password);
    if (!doc) return std::nullopt;
    const auto rendered = renderPage(doc.get(), pageIndex);
    if (!rendered) return std::nullopt;
    const auto& [image, depth] = *rendered;
    const bool monochrome = image.format() == QImage::Format_Mono ||
                            image.format() == QImage::Format_Grayscale8 ||
                            image.format() == QImage::Format_Indexed8;
    const bool blackAndWhite = monochrome && isBinaryImageByRange(image);

    void* data = nullptr;
    ImageDescriptionHandle_QueltPDFLib desc = nullptr;
    int rotation = 0;
    const int rc = older
                       ? QvSvcPDFAcquireImageWithQuartz(doc.get(), pageIndex, &data, &desc, &rotation)
                       : QvSvcPDFAcquireImageWithQuartz_Update(doc.get(), pageIndex, &data, &desc, &rotation);
    // The call may have filled only one of the two results, so each is released on its own.
    if (rc != 0 || !data || !desc || !*desc) {
        if (data) QvSvcPDFFreeData(data);
        if (desc) QvSvcPDFDisposeImageDescription(desc);
        return std::nullopt;
    }
    // The description and the bytes are copied first, because both are used after the library's
    // memory is released.
    const ImageDescription_QueltPDFLib d = **desc;
    const QByteArray embedded(static_cast<const char*>(data), d.dataSize > 0 ? d.dataSize : 0);
    QvSvcPDFFreeData(data);
    QvSvcPDFDisposeImageDescription(desc);

    // The look of the page alone is not enough: either the rendered depth is 1 or the embedded
    // image is a 1-bit one of this name.
    const bool tiff = blackAndWhite &&
                      (depth == 1 || (d.depth == 1 && qstrncmp(d.name, "Quvindra_Tiff", sizeof d.name) == 0));
    // pageIndex counts from 0, file names and QvPDFDocumentGetPage from 1, so index 0 gives
    // "PostImage_1".
    const QString target =
        folder + QStringLiteral("/PostImage_%1.%2").arg(pageIndex + 1).arg(tiff ? "tiff" : "jpeg");
    // Removes an earlier result, so that none is left at this path if a later step fails.
    QFile::remove(target);
    if (tiff) {
        QvPDFPageRef page = QvPDFDocumentGetPage(doc.get(), pageIndex + 1);
        int pageDepth = 0, hRes = 0, vRes = 0, width = 0, height = 0;
        if (!page || QvSvcPDFGetPageSizeInfo(page, 0, &pageDepth, &hRes, &vRes, &width, &height) != 0 ||
            width <= 0 || height <= 0)
            return std::nullopt;
        // The size info gives the media box in pixels at the page's resolution.
        const double wPoints = hRes > 0 ? width * 72.0 / hRes : width;
        // 3508 pixels at 300 per inch give 841.92 points. Without a resolution, pixels are taken
        // as points.
        const double hPoints = vRes > 0 ? height * 72.0 / vRes : height;
        const QImage bits = thresholdTo1Bit(image);
        if (bits.isNull() || !writeG4Tiff(bits, target, wPoints, hPoints)) return std::nullopt;
        return target;
    }
    // Without a rotation the embedded bytes are stored as they are, with no second compression.
    const QByteArray jpeg = rotation != 0 ? rotateJPEGData(embedded, rotation) : embedded;
    if (jpeg.isEmpty() || !writeWhole(target, jpeg)) return std::nullopt;
    return target;
}

// Splits a name at spaces. Text without characters above U+3000 is read as first, middle, family
// name; other text as family name followed by the first name. An absent name gives an absent
// result, a blank one empty pieces.
std::optional<QVariantMap> MRCCommon::separateName(const std::optional<QString>& name) {
    if (!name) return std::nullopt;
    QVariantMap result;
    QString work = *name;
    // The ideographic space becomes a plain one of equal length, so sizes of pieces cut from work
    // also fit remainder, which is cut from the original name.
    work.replace(QChar(0x3000), u' ');
    const QString trimmed = work.trimmed();
    QString remainder;
    QStringList pieces;
    if (trimmed.isEmpty()) {
        pieces = work.split(u' ');
        remainder = *name;
    } else {
        pieces = trimmed.split(u' ');
        remainder = name->trimmed();
    }
    if (languageTypeOfaString(*name) == 1) {
        if (pieces.size() >= 3) {
            result.insert("firstName", pieces.first());
            result.insert("familyName", pieces.last());
            remainder.remove(0, pieces.first().size() + 1);
            // For "First Mid Last" the line above leaves "Mid Last"; dropping 4 + 1 characters
            // from the end leaves "Mid". The minimum keeps the cut within the text.
            remainder.chop(std::min(remainder.size(), pieces.last().size() + 1));
            result.insert("middleName", remainder.trimmed());
        } else if (pieces.size() == 2) {
            result.insert("firstName", pieces[0]);
            result.insert("familyName", pieces[1]);
        } else if (pieces.size() == 1) {
            result.insert("firstName", pieces[0]);
        }
    } else {
        result.insert("familyName", pieces.first());
        if (pieces.size() > 1) {
            remainder.remove(0, pieces.first().size() + 1);
            result.insert("firstName", remainder.trimmed());
        }
    }
    return result;
}

int MRCCommon::languageTypeOfaString(const QString& text) {
    // U+3000 itself is not above the limit, so an ideographic space does not change the type.
    for (const QChar c : text)
        if (c.unicode() > 0x3000) return 0;
    return 1;
}

// Walks the segments up to the image data and returns the last comment found. A broken segment
// ends the walk with whatever was found before it. Absent means no comment, while a comment that
// is not UTF-8 gives an empty text.
std::optional<QString> MRCCommon::jpegComment(const QByteArray& d) {
    if (d.size() < 4 || at(d, 0) != 0xFF || at(d, 1) != 0xD8) return std::nullopt;
    std::optional<QString> comment;
    qsizetype i = 2;
    while (i + 4 <= d.size()) {
        if (at(d, i) != 0xFF) return comment;
        const uint8_t marker = at(d, i + 1);
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        // Compressed data follows the scan header and has no segment lengths to walk by.
        if (marker == 0xDA || marker == 0xD9) break; // start of scan, end of image
        const qsizetype len = be16(d, i + 2);
        // A length includes its own two bytes, so anything below 2 is invalid and would keep the
        // walk from advancing properly.
        if (len < 2 || i + 2 + len > d.size()) return comment;
        if (marker == 0xFE) {
            QByteArray text = d.mid(i + 4, len - 2);
            const qsizetype nul = text.indexOf('\0');
            if (nul >= 0) text.truncate(nul);
            const QString decoded = QString::fromUtf8(text);
            // Text that is not UTF-8 is no comment of ours.
            comment = decoded.toUtf8() == text ? std::optional<QString>(decoded)
                                               : std::optional<QString>(QString());
        }
        // Two bytes for the marker, plus the length, which covers the rest.
        i += 2 + len;
    }
    return comment;
}

bool MRCCommon::isJpgCreatedByQuvindra(const QString& path) {
    return markedWith(path, false, false);
}
bool MRCCommon::isJpgCreatedByQuvindraEScan(const QString& path) {
    return markedWith(path, true, false);
}
bool MRCCommon::isJpgCreatedByQuvindraNotEScan(const QString& path) {
    return markedWith(path, false, true);
}

// Builds an APP1 segment of fixed layout: two directories of two entries each, then three text
// fields of 20 bytes. Offsets inside it count from the TIFF header at byte 10, so a stored offset
// of 68 means byte 78. Change a position and its stored offset together.
QByteArray engineExifSegment(const QString& dateTimeOriginal, const QString& dateTimeDigitized) {
    // The zero fill supplies the text terminators and the "no next directory" values at 44 and 74,
    // which are not written below.
    QByteArray s(146, '\0');
    put16(s, 0, 0xFFE1);
    // The 146 bytes less the two of the marker.
    put16(s, 2, 144);
    s.replace(4, 4, "Exif");
    // "MM" declares big-endian order, which put16 and put32 write and getJPGExifDigitTime insists
    // on.
    s.replace(10, 2, "MM");
    put16(s, 12, 0x002A);
    put32(s, 14, 8);
    put16(s, 18, 2);
    // Software: 20 bytes of ASCII at offset 108, which is byte 118.
    put16(s, 20, 0x0131), put16(s, 22, 2), put32(s, 24, 20), put32(s, 28, 108);
    // The pointer to the EXIF directory: its value is the offset 38, which is byte 48.
    put16(s, 32, 0x8769), put16(s, 34, 4), put32(s, 36, 1), put32(s, 40, 38);
    put16(s, 48, 2);
    put16(s, 50, 0x9003), put16(s, 52, 2), put32(s, 54, 20), put32(s, 58, 68);
    // The digitized date, the entry getJPGExifDigitTime looks for; offset 88 is byte 98.
    put16(s, 62, 0x9004), put16(s, 64, 2), put32(s, 66, 20), put32(s, 70, 88);
    putText(s, 78, dateTimeOriginal);
    putText(s, 98, dateTimeDigitized);
    putText(s, 118, QString::fromLatin1(kSoftware));
    return s;
}

bool MRCCommon::writeJPGMMExif(const QString& source, const QString& dateTimeOriginal,
                               const QString& dateTimeDigitized, const QString& target) {
    // The source is read completely and closed before the target is written, so both may be the
    // same path.
    const auto data = readWhole(source);
    if (!data) return false;
    const auto out = replaceExif(*data, engineExifSegment(dateTimeOriginal, dateTimeDigitized));
    return out && writeWhole(target, *out);
}

bool MRCCommon::removeJPGExif(const QString& source, const QString& target) {
    const auto data = readWhole(source);
    if (!data) return false;
    // An empty segment takes the EXIF block out. A JPEG without one, but with APP0, is written
    // unchanged.
    const auto out = replaceExif(*data, QByteArray());
    return out && writeWhole(target, *out);
}

// Looks at the first APP1 only and follows the directory pointer to the digitized date. Big-endian
// EXIF data is required; a missing part or a range error gives an absent result.
std::optional<QString> MRCCommon::getJPGExifDigitTime(const QString& path) {
    const auto file = readWhole(path);
    if (!file || file->size() <= 3 || at(*file, 0) != 0xFF || at(*file, 1) != 0xD8) return std::nullopt;
    const QByteArray& d = *file;
    // Walk the segments to the first APP1.
    qsizetype i = 2;
    while (true) {
        if (i + 4 > d.size() || at(d, i) != 0xFF) return std::nullopt;
        const uint8_t marker = at(d, i + 1);
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;
        const qsizetype len = be16(d, i + 2);
        if (len < 2 || i + 2 + len > d.size()) return std::nullopt;
        if (marker == 0xE1) {
            // Two length bytes, six of identifier and eight of TIFF header; with fewer, reading
            // the first directory offset would leave the data.
            if (len < 16) return std::nullopt;
            const QByteArray body = d.mid(i + 4, len - 2);
            if (!body.startsWith("Exif") || body.mid(6, 2) != "MM") return std::nullopt;
            // Offsets count from the TIFF header, so the "Exif" identifier and its two zero bytes
            // are cut off.
            const QByteArray tiff = body.mid(6);
            const qsizetype ifd0 = qsizetype(be32(tiff, 4));
            const qsizetype pointer = findEntry(tiff, ifd0, 0x8769);
            if (pointer < 0) return std::nullopt;
            const qsizetype exifIfd = qsizetype(be32(tiff, pointer + 8));
            const qsizetype entry = findEntry(tiff, exifIfd, 0x9004);
            if (entry < 0) return std::nullopt;
            const auto text = asciiValue(tiff, entry);
            if (!text || text->isEmpty()) return std::nullopt;
            const QString date = QString::fromUtf8(*text);
            // Parsed only to check that it is a real date in this pattern; the text itself is
            // returned.
            if (!QLocale(QLocale::English, QLocale::UnitedStates)
                     .toDateTime(date, QStringLiteral("yyyy:MM:dd HH:mm:ss"))
                     .isValid())
                return std::nullopt;
            return date;
        }
        i += 2 + len;
    }
}

// Decodes, turns and encodes again, at the cost of a new compression. If any of these steps fails,
// the original bytes come back unturned.
QByteArray MRCCommon::rotateJPEGData(const QByteArray& data, int degrees) {
    if (degrees == 0 || data.isEmpty()) return data;
    QImage image;
    if (!image.loadFromData(data)) return data;
    const QImage turned = image.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    if (!buffer.open(QIODevice::WriteOnly) || !turned.save(&buffer, "JPEG")) return data;
    return out;
}

bool MRCCommon::isBinaryImageByRange(const QImage& image) {
    if (image.isNull() || image.width() == 0 || image.height() == 0) return false;
    switch (image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
        break;
    default:
        return false; // an image in a colour space is never black and white
    }
    // Turns palette indexes and 1-bit values into brightness, so one count serves every accepted
    // format.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    qint64 dark = 0, middle = 0, light = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            const int v = row[x];
            // Values between the three bands are counted in none of them but still belong to the
            // total.
            if (v <= 30)
                ++dark;
            else if (v >= 81 && v <= 174)
                ++middle;
            else if (v >= 225)
                ++light;
        }
    }
    const double n = double(grey.width()) * grey.height();
    // With 5% dark, 2% middle and 90% light the image passes, as 0.95 is above 0.85. With 10% dark
    // and 70% light the sum is 0.80 and it fails.
    return (middle / n < 0.15 || dark / n > 0.03 || light / n > 0.03) && (dark + light) / n > 0.85;
}

QImage MRCCommon::thresholdTo1Bit(const QImage& image) {
    if (image.isNull()) return {};
    const QImage grey = image.format() == QImage::Format_Grayscale8
                            ? image
                            : image.convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull()) return {};
    QImage out(grey.size(), QImage::Format_Mono);
    out.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // The loop only sets bits, and a new QImage has undefined content, so all pixels must start
    // black.
    out.fill(0);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        uchar* bits = out.scanLine(y);
        // Above 128 is white, 128 itself black. The leftmost pixel is the highest bit: x = 10 sets
        // 0x20 in byte 1.
        for (int x = 0; x < grey.width(); ++x)
            if (row[x] > 128) bits[x >> 3] |= uchar(0x80 >> (x & 7));
    }
    return out;
}

QString substringToIndexEnsureCharacterIntegrity(const QString& text, qsizetype limit) {
    if (limit >= text.size()) return text;
    if (limit <= 0) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(limit);
    // Moves back to the start of the character the limit would split. "abc" followed by an emoji
    // of two units, cut at 4, gives "abc".
    if (!finder.isAtBoundary()) finder.toPreviousBoundary();
    return text.left(std::max<qsizetype>(0, finder.position()));
}

qsizetype lengthD(const QString& text) {
    // Counts UTF-16 units after decomposition: a composed "é" counts as 2.
    return text.normalized(QString::NormalizationForm_D).size();
}

QString substringDToIndexEnsureCharacterIntegrity(const QString& text, qsizetype limit) {
    if (limit >= lengthD(text)) return text;
    const QString r = substringToIndexEnsureCharacterIntegrity(text, limit);
    if (lengthD(r) <= limit) return r;
    qsizetype sum = 0;
    // Adds up decomposed lengths until the limit is passed and cuts before that unit. For two
    // composed "é" and a limit of 3 the sums are 2 and 4, so one "é" remains.
    for (qsizetype i = 0; i < text.size(); ++i) {
        sum += lengthD(text.mid(i, 1));
        if (sum > limit) return i == 0 ? text : substringToIndexEnsureCharacterIntegrity(text, i);
    }
    return text;
}

int compareVersions(const QString& a, const QString& b) {
    const QStringList pa = a.split(u'.'), pb = b.split(u'.');
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        // Parts compare as numbers, so "1.10" is above "1.9". A missing or non-numeric part counts
        // as 0, which makes "1.2" equal to "1.2.0".
        const qlonglong x = i < pa.size() ? pa[i].toLongLong() : 0;
        const qlonglong y = i < pb.size() ? pb[i].toLongLong() : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace qv::reg
