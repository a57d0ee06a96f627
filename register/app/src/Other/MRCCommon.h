#pragma once

// Stateless file, image and name utilities of the engine: name parts, the product's marking of its
// JPEG files, the EXIF dates the engine writes and reads, JPEG rotation, the black-and-white test
// and the reduction to 1 bit, string cutting that keeps characters whole, and version comparison.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace qv::reg {

class MRCCommon {
public:
    // {"firstName", "middleName", "familyName"}, any of them; absent for an absent name.
    static std::optional<QVariantMap> separateName(const std::optional<QString>& name);
    // 1 when no UTF-16 unit is above U+3000, else 0.
    static int languageTypeOfaString(const QString& text);

    // PDF marking from the document information's Creator and Producer; an encrypted document needs
    // a non-empty password that unlocks it.
    static bool isPdfCreatedByQuvindra(const QString& path, const QString& password);
    static bool isPdfCreatedByQuvindraEScan(const QString& path, const QString& password);
    // The Creator of a marked PDF (absent when it has none or is not marked).
    static std::optional<QString> getPdfCreatedByQuvindra(const QString& path, const QString& password);

    static bool isJpgCreatedByQuvindra(const QString& path);
    static bool isJpgCreatedByQuvindraEScan(const QString& path);
    static bool isJpgCreatedByQuvindraNotEScan(const QString& path);
    // The text of the last comment segment before the start of scan, as UTF-8; absent without one.
    static std::optional<QString> jpegComment(const QByteArray& jpeg);

    // Writes the source with the engine's EXIF segment (after APP0, replacing an EXIF APP1 there)
    // to the target; the target may be the source.
    static bool writeJPGMMExif(const QString& source, const QString& dateTimeOriginal,
                               const QString& dateTimeDigitized, const QString& target);
    // Writes the source without the EXIF APP1 segment after APP0.
    static bool removeJPGExif(const QString& source, const QString& target);
    // The DateTimeDigitized text of a big-endian EXIF block; absent when there is none or it is not
    // a date "yyyy:MM:dd HH:mm:ss".
    static std::optional<QString> getJPGExifDigitTime(const QString& path);

    // Page 1 rendered at its own resolution (absent without a password that unlocks an encrypted
    // file, or for an empty page).
    static std::optional<QImage> getQuvindraPDFPreviewForSync(const QString& path, const QString& password);
    static std::optional<QImage> getQuvindraPDFPreview(const QString& path, const QString& password);
    // Thumbnails of page 1 within 256 x 256 and 2048 x 2048 pixels.
    static std::optional<QImage> getPDFPreview(const QString& path);
    static std::optional<QImage> getPDFPreviewForSync(const QString& path);
    // Writes the page's image into the folder: PostImage_<n>.tiff (CCITT G4) for a black-and-white
    // page, PostImage_<n>.jpeg otherwise; its path, or absent.
    static std::optional<QString> extractOriginalImage(const QString& path, int pageIndex,
                                                       const QString& folder, const QString& password,
                                                       bool older);

    static QByteArray rotateJPEGData(const QByteArray& data, int degrees);
    static bool isBinaryImageByRange(const QImage& image);
    // A 1-bit image (white = 1) or a null image when the input cannot be made grey.
    static QImage thresholdTo1Bit(const QImage& image);

    // An application for the bundle identifier is installed: with a path, something is there;
    // without one, the registry names an existing program for it outside the Trash.
    static bool searchAppByID(const std::optional<QString>& bundleID, const std::optional<QString>& path);
};

// The launch services' "application not found".
inline constexpr int kApplicationNotFound = -10814;
// The executable of the application with the bundle identifier (the launch registry's program),
// in `url`: 0, or kApplicationNotFound when none is registered, it does not exist, or it or the
// given path lies in a Trash.
int QVFindApplicationForInfo(const QString& bundleID, const std::optional<QString>& appPath, QString* url);
// Whether the application at the path is not older than the one registered for the identifier: 0
// when it is older, 1 otherwise. Programs carry no bundle version here, so it is always 1.
int IsFindExtAppByPath(const std::optional<QString>& appPath, const std::optional<QString>& bundleID);
// A path inside the user's Trash or a volume's Trash folder.
bool isInTrash(const QString& path);

// Cuts to at most `limit` UTF-16 units without splitting a composed character sequence.
QString substringToIndexEnsureCharacterIntegrity(const QString& text, qsizetype limit);
// The length of the canonical decomposition in UTF-16 units.
qsizetype lengthD(const QString& text);
// Cuts to at most `limit` decomposed units without splitting a character.
QString substringDToIndexEnsureCharacterIntegrity(const QString& text, qsizetype limit);

// Compares dotted version texts by number ("1.10" is above "1.9"): negative, 0 or positive.
int compareVersions(const QString& a, const QString& b);

// The engine's EXIF segment for two date texts (146 bytes).
QByteArray engineExifSegment(const QString& dateTimeOriginal, const QString& dateTimeDigitized);

} // namespace qv::reg
