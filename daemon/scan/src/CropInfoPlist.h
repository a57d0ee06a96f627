#pragma once

// The crop-information file of one scanned sheet: the pages the image-processing server cut out of
// it (multi-crop documents, book pages, cut pieces) with the paths of their files. The daemon, the
// server and the crop-confirmation editor share it, so its keys are a file format.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace qv::resident::scan {

inline constexpr uint32_t kNoImageIndex = 4294967295u;

enum class CropPageKind { MultiCrop, Book, Cut };

// One page's dictionary form as read (only values of the expected kinds are kept; a multi-crop
// page with an incomplete "Rect" is refused) and as written (the keys every page writes filled in).
std::optional<QVariantMap> readCropPage(const QVariantMap& page, CropPageKind kind);

struct CropInfoPlist {
    uint32_t deviceType = 0;
    uint32_t scannedIndex = 0;
    QString scanSettingPath;
    uint32_t cropMode = 0;
    QVariantList cropImageInfo; // multi-crop pages
    QVariantList bookImageInfo;
    QVariantList cutImageInfo;
    bool editedConfirm = false;
    bool face = false;
    bool isValid = false;
    QString plistFilePath; // where it was read from

    // nullopt when a required key is missing or of the wrong kind, or a page cannot be read.
    static std::optional<CropInfoPlist> read(const QString& path);
    // Writes beside the target and renames over it.
    bool write(const QString& path) const;

    // Removes the first book page with the crop path; the plist stops being valid with no page left.
    void removeBookPage(const QString& cropPath);
    // Splits a whole spread into its left and right page (or updates a half), from two dictionaries
    // with "Crop Image Path" and "Preview Image Path".
    void detachBookPage(const QString& cropPath, const QVariantMap& left, const QVariantMap& right);
    // Joins the halves of a spread back into one page.
    void mergeBookPage(const QString& cropPath, const QVariantMap& whole);
};

// Sets the crop mode in every plist of the batch: the result of the last write (true for none).
bool stampCropMode(const QStringList& paths, uint32_t cropMode);

// A new book-model file name in the folder: the local time as "%d%.2d%.2d%.2d%.2d%.2d.dat", with
// "_%.3d" from 1 on while the name is taken.
QString newBookModelPath(const QString& folder, const QDateTime& now);

} // namespace qv::resident::scan
