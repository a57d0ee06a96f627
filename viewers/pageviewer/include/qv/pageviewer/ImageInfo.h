#pragma once

// Describing page images for the viewer's file models: an image's size, resolution, depth and
// colour model as an information dictionary, its image description, page sizes, rotation
// transforms, the resolution of large merged pages, equal page sizes for a merge, the one-bit
// threshold of a grey image and unique temporary folders.

#include <qv/pixel/ImageRecords.h>

#include <QIODevice>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <QVariantMap>

#include <optional>

namespace qv::pageviewer {

// Keys of the image information dictionary (numbers unless stated).
inline constexpr const char* QVPM_KEY_IMAGE_DPI_WIDTH = "QVPM_KEY_IMAGE_DPI_WIDTH";
inline constexpr const char* QVPM_KEY_IMAGE_DPI_HEIGHT = "QVPM_KEY_IMAGE_DPI_HEIGHT";
inline constexpr const char* QVPM_KEY_IMAGE_PIXEL_WIDTH = "QVPM_KEY_IMAGE_PIXEL_WIDTH";
inline constexpr const char* QVPM_KEY_IMAGE_PIXEL_HEIGHT = "QVPM_KEY_IMAGE_PIXEL_HEIGHT";
inline constexpr const char* QVPM_KEY_IMAGE_DEPTH = "QVPM_KEY_IMAGE_DEPTH";
inline constexpr const char* QVPM_KEY_IMAGE_COLOR_MODEL = "QVPM_KEY_IMAGE_COLOR_MODEL"; // "Gray", "RGB"

// What an image reader reports of a file's first image; a property the file lacks is invalid.
struct ImageSourceProperties {
    QVariant pixelWidth, pixelHeight, depth, colorModel, dpiWidth, dpiHeight;
    int orientation = 1; // 1 to 8, as the file's orientation tag
};
// Reads the properties of the image file at `path` without decoding its pixels; nullopt when it is
// not an image.
std::optional<ImageSourceProperties> readImageSourceProperties(const QString& path);
std::optional<ImageSourceProperties> readImageSourceProperties(QIODevice* device);

// The information dictionary of an image source: empty when a size, the depth or the colour model
// is missing; 72 dpi for a missing resolution; size and resolution exchanged for an image stored
// turned by a quarter (orientations 5 to 8).
QVariantMap copyImageInfoFromImageSource(const ImageSourceProperties& source);
QVariantMap copyImageInfoFromImageSource(const QString& path);

// Width, height, resolutions and depth of the dictionary into the description (0 for a value that
// is missing or not a number); nothing without either argument.
void addImageInfoIntoImgDesHandle(const QVariantMap& info, ImageDescriptionExHandle handle);

// The page size in inches (unit 2: millimetres); `size` stays as it was unless all four numbers are
// there.
inline constexpr int kUnitMillimetre = 2;
void getPageSize(const QVariantMap& info, int unit, QSizeF* size);

// The transform that turns an image of the given size by a quarter, a half or three quarters.
void getTransform(double degrees, QTransform* transform, double width, double height);

// Halves the resolution pair (never below 72) of a page larger than both A4 and Letter whose
// vertical resolution is at least 600 (1200 with the excellent-quality flag).
void downgradeDpiIfA4OrLetterOrExcellent(const QVariantMap& info, QSizeF* dpi, bool excellent);

// Gives two page sizes the same long side and the larger short side (square: the long side both).
void makeSizeToSame(QSizeF* first, QSizeF* second, bool square);

// Thresholds an 8-bit image into a new one-bit image (bytes of 127 and more give 1): 0, -1001 for
// a missing input, -4001 when memory runs out. The destination's buffer belongs to the caller
// (free with std::free).
int ConvertImageFrom8BitTo1Bit(const QVIMG* source, QVIMG* destination);

// A new folder path under the user's temporary folder, named by a new UUID; with `create`, the
// folder is made (mode 0700), and a failure gives an empty string.
QString uniqueTmpSaveDir(bool create);

} // namespace qv::pageviewer
