#pragma once

// A page record of the earlier organizer ("bookInfo_*.plist"): how the page was made, which
// scanned image, book-model data, correction result and preview belong to it (paths relative to the
// record's folder) and the scan's archived parameters. Converting a record copies those files into
// the content's managed folders, points its paths at the copies and replaces the archive by the
// path of a scan-settings file; the organizer's own record stays as it was.

#include "Entity/ImageParam.h"

#include "register/files/Errors.h"

#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace qv::reg {

enum class CropModeType : int64_t {
    singleCrop = 0,
    multiCrop = 1,
    bookCorrectNoSplit = 2,
    bookCorrectLeftRightSplit = 3,
    bookCorrectRightLeftSplit = 4,
    cutPaper = 5,
};

// The failures of one document's record conversion, by the files they concern.
struct RawConvertError {
    std::vector<ActionErr> raw, dat, thumb;
};

class QVHCBookInfoPlist {
public:
    // One entry of "Book Image Info" or "Cut Image Info"; its values are read from the body.
    struct ImageInfo {
        QString listKey;
        int index = 0;
        std::optional<int64_t> imageIndex, imagePositionType;
    };

    // The record of the file; none when no readable file is there. A file whose root is no
    // dictionary gives a record without a body.
    static std::optional<QVHCBookInfoPlist> init(const QString& path);

    std::optional<QString> qvoBookInfoURL;
    std::optional<CropModeType> cropMode;
    std::optional<bool> face;
    std::vector<ImageInfo> bookImageInfos, cutImageInfos;
    int cropImageInfoCount = 0;
    std::optional<ImageParam> imgScan;
    std::optional<QString> imgScannedSettingsURL;
    std::optional<int64_t> scannedIndex;

    std::optional<int64_t> getPageNum() const;
    std::optional<int64_t> getSheetSideForBookImageInfo() const;
    // The raw file name every entry of the record takes ("3-2.raw"); none when it cannot be formed.
    std::optional<QString> rawFileName() const;
    // Copies what the record names from `parent` into the content's raw, thumbnail and profile
    // folders and points the record at the copies; failures go into `errInfo`.
    void update(const QString& parent, const QString& rawPath, const QString& thumbPath,
                const QString& profilePath, RawConvertError& errInfo);
    // Every path of the record below `from` named below `to` instead (the record's files made in
    // one folder and moved to another).
    void relocate(const QString& from, const QString& to);
    // The body written as an XML property list at the path, under a temporary name first.
    bool write(const QString& path) const;

    // The body as it stands (for tests and the write).
    const std::optional<QVariantMap>& body() const { return body_; }

private:
    std::optional<QVariantMap> body_;
    std::optional<QString> value(const ImageInfo& e, const char* key) const;
    void setValue(const ImageInfo& e, const char* key, const QString& v);
    // The path of an entry's file below the record's folder, whole components, no link followed;
    // none (with the warning line) when no file is there or the path leaves the folder.
    std::optional<QString> qvoFileURL(const QString& parent, const QString& path) const;
    std::optional<ActionErr> updateRaw(const ImageInfo& e, const QString& parent, const QString& rawPath,
                                       const std::optional<QString>& fname);
    std::optional<ActionErr> updateDat(const ImageInfo& e, const QString& parent, const QString& rawPath);
    std::optional<ActionErr> updateResultFile(const ImageInfo& e, const QString& parent,
                                              const QString& resultPath);
    std::optional<ActionErr> updateThumb(const ImageInfo& e, const QString& parent, const QString& thumbPath);
};

} // namespace qv::reg
