/*
 * Makes JPEG previews of PDF and JPEG files and reads the resolution recorded in a JPEG. The
 * preview functions classify the file, obtain a picture by decoding it or rendering the PDF, and
 * hand it to writePreview(), which records a fitted size and replaces the preview file. Encrypted
 * PDFs take an extra path that asks the password handle. The small preview has its own flow, while
 * the two larger ones share createLargePreview() and differ in renderer and failure result.
 */
#include "ImageHandler.h"

#include "FileAttributes.h"
#include "MRCCommon.h"

#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

namespace qv::reg {

namespace {

enum class Kind { Other, Pdf, Jpeg };

Kind kindOf(const QString& path) {
    switch (getFileType(path)) {
    case ImportFileType::pdf:
        return Kind::Pdf;
    case ImportFileType::jpg:
        return Kind::Jpeg;
    default:
        return Kind::Other;
    }
}

// The size in points, 72 to the inch. A missing resolution counts as 72 dpi, which makes one pixel
// one point.
QSizeF pointSizeOf(const QImage& image) {
    const double dpiX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : 72.0;
    const double dpiY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() * 0.0254 : 72.0;
    return {image.width() * 72.0 / dpiX, image.height() * 72.0 / dpiY};
}

std::optional<QImage> imageFile(const QString& path) {
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

// Encoding and file failures are kept apart because the callers answer them differently.
enum class Written { Yes, NotEncoded, WriteFailed };

// The picture with the fitted size recorded as its resolution, as a JPEG of the strongest
// compression, written in one step.
Written writePreview(QImage image, double limit, const QString& previewPath) {
    // The pixels are not resampled; only the resolution changes. A picture of 1700 x 2200 pixels
    // at 200 dpi measures 612 x 792 points; a limit of 256 fits it to about 198 x 256, which is
    // recorded as roughly 619 dpi.
    const QSizeF fitted = ImageHandler::fitSize(pointSizeOf(image), limit);
    if (fitted.width() > 0 && fitted.height() > 0) {
        image.setDotsPerMeterX(int(std::lround(image.width() / (fitted.width() / 72.0) / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(image.height() / (fitted.height() / 72.0) / 0.0254)));
    }
    QSaveFile file(previewPath);
    if (!file.open(QIODevice::WriteOnly)) return Written::WriteFailed;
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(0);
    if (!writer.write(image)) {
        // Until commit() the data is in a temporary file, so cancelling leaves an existing preview
        // untouched.
        file.cancelWriting();
        return Written::NotEncoded;
    }
    return file.commit() ? Written::Yes : Written::WriteFailed;
}

// The larger previews, which differ only in the renderer of an ordinary PDF and in what a failed
// encoding answers.
bool createLargePreview(const QString& filePath, const QString& previewPath,
                        const ImageHandler::PasswordHandle& passwordHandle,
                        const std::function<std::optional<QImage>(const QString&)>& renderPdf,
                        bool encodingFailureIsOK) {
    // True does not promise that a preview was written: an encrypted PDF that yields no picture
    // also answers true, as does a failed encoding when `encodingFailureIsOK` is set.
    const Kind kind = kindOf(filePath);
    if (kind == Kind::Other) return false;
    std::optional<QImage> image;
    bool encrypted = false;
    if (kind == Kind::Jpeg) {
        image = imageFile(filePath);
    } else if (!passwordHandle) {
        // Without a handle the encryption is not looked up, so a PDF that gives no picture answers
        // false here even if it is encrypted.
        image = renderPdf(filePath);
    } else {
        const PdfAttributeSync attributes = getPDFAttributeSync(filePath);
        encrypted = attributes.isEncrypted;
        if (!encrypted) {
            image = renderPdf(filePath);
        } else {
            const std::optional<QString> password = passwordHandle();
            if (password && MRCCommon::isPdfCreatedByQuvindra(filePath, *password)) {
                image = MRCCommon::getQuvindraPDFPreviewForSync(filePath, *password);
                if (!image) return true;
            } else if (attributes.isLocked) {
                // The PDF is locked and the password did not lead to a preview of its own, so the
                // ordinary renderer is not tried.
                return true;
            } else {
                image = renderPdf(filePath);
            }
        }
    }
    // Without a picture there is nothing to show; an encrypted PDF is simply left without one.
    if (!image || image->isNull()) return encrypted;
    switch (writePreview(*image, 2048, previewPath)) {
    case Written::Yes:
        return true;
    case Written::NotEncoded:
        return encodingFailureIsOK;
    case Written::WriteFailed:
        return false;
    }
    return false;
}

} // namespace

// Shrinks the longer side to the limit, keeps the proportions and never enlarges. With a limit of
// 256, 612 x 792 becomes about 198 x 256, and 200 x 100 stays as it is.
QSizeF ImageHandler::fitSize(const QSizeF& size, double limit) {
    const double w = size.width(), h = size.height();
    if (h > w && h > limit) return {w / (h / limit), limit};
    if (w > limit) return {limit, h / (w / limit)};
    return size;
}

bool ImageHandler::createPreviewImage(const std::optional<QString>& filePath,
                                      const std::optional<QString>& previewPath,
                                      const PasswordHandle& passwordHandle) {
    if (!filePath) return false;
    const Kind kind = kindOf(*filePath);
    if (kind == Kind::Other) return false;
    std::optional<QImage> image;
    if (kind == Kind::Jpeg) {
        image = imageFile(*filePath);
    } else {
        if (passwordHandle && getPDFAttribute(*filePath).isEncrypted) {
            const std::optional<QString> password = passwordHandle();
            if (password && MRCCommon::isPdfCreatedByQuvindra(*filePath, *password))
                image = MRCCommon::getQuvindraPDFPreview(*filePath, *password);
        }
        // Reached for unencrypted PDFs and also when the password path gave no picture; unlike the
        // larger previews, an encrypted PDF without a picture ends in false.
        if (!image) image = MRCCommon::getPDFPreview(*filePath);
    }
    if (!image || image->isNull() || !previewPath) return false;
    // A picture that cannot be encoded leaves the thumbnail as it was.
    return writePreview(*image, 256, *previewPath) != Written::WriteFailed;
}

bool ImageHandler::createPreviewImageForSync(const QString& filePath, const QString& previewPath,
                                             const PasswordHandle& passwordHandle) {
    return createLargePreview(filePath, previewPath, passwordHandle, &MRCCommon::getPDFPreviewForSync, true);
}

bool ImageHandler::createPreviewImageForAIFile(const QString& filePath, const QString& previewPath,
                                               const PasswordHandle& passwordHandle) {
    return createLargePreview(filePath, previewPath, passwordHandle, &getPDFPreviewForAIFile, false);
}

std::optional<QImage> ImageHandler::getPDFPreviewForAIFile(const QString& filePath) {
    // The first page at its own resolution, drawn whole into the fitted size.
    const std::optional<QImage> page = MRCCommon::getQuvindraPDFPreview(filePath, QString());
    if (!page || page->isNull()) return std::nullopt;
    const QSizeF fitted = fitSize(pointSizeOf(*page), 256);
    // At least one pixel each way: a page of 2000 x 2 points fits to 256 x 0.256, whose height
    // would round to 0 and give a null image.
    QImage out(
        QSize(std::max(1, int(std::lround(fitted.width()))), std::max(1, int(std::lround(fitted.height())))),
        QImage::Format_RGB32);
    QPainter painter(&out);
    // The new image's pixels are uninitialised, so the page has to overwrite them; blending would
    // mix in whatever they held.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(out.size())), *page, QRectF(page->rect()));
    painter.end();
    return out;
}

// The result is 0 whenever no resolution is found, be it an unreadable file, another format or a
// JPEG without a usable JFIF segment.
int64_t ImageHandler::getImageDPI(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray head = file.read(64 * 1024);
    // A JPEG's resolution is in its JFIF segment: units (1 per inch, 2 per centimetre), then the
    // horizontal and vertical densities.
    if (head.size() < 20 || uchar(head[0]) != 0xFF || uchar(head[1]) != 0xD8) return 0;
    qsizetype i = 2;
    while (i + 4 <= head.size() && uchar(head[i]) == 0xFF) {
        const uchar marker = uchar(head[i + 1]);
        const qsizetype length = qsizetype(uchar(head[i + 2]) << 8 | uchar(head[i + 3]));
        // Compressed data follows the 0xDA segment, so the search ends there. The length counts
        // its own two bytes, so a value below 2 is malformed.
        if (marker == 0xDA || length < 2) break;
        // The size check covers the bytes up to i + 15, the last one read below.
        if (marker == 0xE0 && length >= 14 && i + 4 + 12 <= head.size() &&
            head.mid(i + 4, 5) == QByteArray("JFIF\0", 5)) {
            const uchar units = uchar(head[i + 11]);
            const int x = uchar(head[i + 12]) << 8 | uchar(head[i + 13]);
            const int y = uchar(head[i + 14]) << 8 | uchar(head[i + 15]);
            // With other units the densities give only a pixel aspect ratio, not a resolution.
            if (units != 1 && units != 2) return 0;
            // For example, 118 per centimetre gives 299.72, which rounds to 300 dpi.
            const double scale = units == 2 ? 2.54 : 1.0;
            if (x > 0) return int64_t(std::lround(x * scale));
            if (y > 0) return int64_t(std::lround(y * scale));
            return 0;
        }
        // The marker's two bytes are not part of the length: a segment at 2 with length 16 is
        // followed by the next one at 20.
        i += 2 + length;
    }
    return 0;
}

} // namespace qv::reg
