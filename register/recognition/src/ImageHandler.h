#pragma once

// The small JPEG pictures that stand for a stored content: its thumbnail (the first page of its
// PDF, or its JPEG image), the larger preview of the data sync and the preview of a PDF made by the
// cloud recognition; and the resolution of an image file. Stateless; any thread.

#include <QImage>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace qv::reg {

class ImageHandler {
public:
    // The PDF's open password, when there is one.
    using PasswordHandle = std::function<std::optional<QString>()>;

    // The previews are JPEGs of the strongest compression written atomically to `previewPath`;
    // the picture keeps its pixels and records the fitted size (longer side at most 256 or 2048
    // points) as its resolution. True when written, and in the cases where nothing is to be written
    // (a locked PDF without a usable password for the larger previews); false for a file that is
    // neither PDF nor JPEG, a picture that cannot be had or a failed write.
    static bool createPreviewImage(const std::optional<QString>& filePath,
                                   const std::optional<QString>& previewPath,
                                   const PasswordHandle& passwordHandle = {});
    static bool createPreviewImageForSync(const QString& filePath, const QString& previewPath,
                                          const PasswordHandle& passwordHandle = {});
    static bool createPreviewImageForAIFile(const QString& filePath, const QString& previewPath,
                                            const PasswordHandle& passwordHandle = {});
    // The first page of the PDF drawn at its size fitted to 256 points; none when it cannot be read.
    static std::optional<QImage> getPDFPreviewForAIFile(const QString& filePath);
    // The horizontal resolution of the image (the vertical one when the horizontal is 0), in dots
    // per inch; 0 when the file has none or cannot be read.
    static int64_t getImageDPI(const QString& filePath);
    // The size with its longer side at most `limit`, proportions kept.
    static QSizeF fitSize(const QSizeF& size, double limit);
};

} // namespace qv::reg
