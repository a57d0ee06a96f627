#pragma once

// The crop-information file of one source image: the pieces cut out of it (multi-crop pieces, cut
// documents, book spreads and pages), with their image paths, corner positions, page positions and
// page-model files. Written by the server's output side for the overhead scanner, read back by its
// intake and by the page-correction editors.

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include "qv/book/libdewarp.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qvh {

class ScanSettingPlist;

// Who reads a file. The server keeps the keys its own steps add ("Raw Image Path", "DPI") and only
// the path of the scan settings. The viewers and page-correction editors (files handed to them from
// outside) load the scan settings, which must read, accept only originals and settings inside the
// scan's own work folder, and write back only the format's own keys.
enum class CropInfoForm { Server, Viewer };

// Four corner points of two signed 64-bit integers (x, y): left upper, right upper, left bottom,
// right bottom. The overhead scanner's document position record.
struct KelvaDigPosRecord {
    int64_t xy[8];
};
static_assert(sizeof(KelvaDigPosRecord) == 64);

// The mobile scanner's multi-crop position: the skew, then left upper, left bottom, right upper and
// right bottom points.
struct RobinDocPosRecord {
    double skew;
    int64_t xy[8];
};

class ImageInfo {
public:
    static ImageInfo initWithDictionary(const QVariantMap& dict);
    QVariantMap dictImageInfo() const;

    QString strOrgImagePath;
    QString strRawImagePath;
    int32_t DPI = 0;
    QString strCropImagePath;
    QString strPreviewImagePath;
    QString strResultFilePath;
    QString strCardModeImagePath;
    bool bHasNomiroBigPage = false;

protected:
    void readImageInfo(const QVariantMap& dict);
    void writeImageInfo(QVariantMap& dict) const;
};

class MutilCropImageInfo : public ImageInfo {
public:
    // nullopt when "Rect" is a dictionary that lacks one of the eight corner numbers.
    static std::optional<MutilCropImageInfo> initWithDictionary(const QVariantMap& dict);
    QVariantMap dictImageInfo() const;
    // A copy without the result file path.
    MutilCropImageInfo copy() const;

    int64_t u32LeftUpperX = 0, u32LeftUpperY = 0;
    int64_t u32LeftBottomX = 0, u32LeftBottomY = 0;
    int64_t u32RightUpperX = 0, u32RightUpperY = 0;
    int64_t u32RightBottomX = 0, u32RightBottomY = 0;
    uint64_t u64PaperResultSize = 0;
    double dblSkew = 0;

protected:
    bool readCropInfo(const QVariantMap& dict);
    void writeCropInfo(QVariantMap& dict) const;
};

class CutImageInfo : public MutilCropImageInfo {
public:
    static std::optional<CutImageInfo> initWithDictionary(const QVariantMap& dict);
    QVariantMap dictImageInfo() const;
    CutImageInfo copy() const;

    uint32_t u32ImageIndex = 0xFFFFFFFFu;
};

class BookImageInfo : public ImageInfo {
public:
    static BookImageInfo initWithDictionary(const QVariantMap& dict);
    QVariantMap dictImageInfo() const;
    // The keyed-archive form (without the card-mode image path), and back.
    QByteArray encodeWithCoder() const;
    static std::optional<BookImageInfo> initWithCoder(const QByteArray& data);
    // <0, 0, >0 by the image index.
    int compareUseImageIndex(const BookImageInfo& other) const;

    uint8_t u8ImagePositionType = 0; // 0 whole spread, 1 left page, 2 right page
    QString strBookModelInfoPath;
    uint32_t u32ImageIndex = 0xFFFFFFFFu;
};

class CropInfoPlist {
public:
    static std::optional<CropInfoPlist> initWithContentOfFile(const QString& path);
    // `workFolder`: the scan's work folder the viewer form confines paths to (scanWorkFolderOf the
    // plist when empty).
    static std::optional<CropInfoPlist> initWithContentOfFile(const QString& path, CropInfoForm form,
                                                              const QString& workFolder = QString());
    // True when written; the file is replaced atomically.
    bool writeToPath(const QString& path) const;
    QVariantMap dictPlist() const;

    void addMutilCropImageInfo(const QString& cropImagePath, const QString& previewImagePath,
                               const QString& orgImagePath, const QString& rawImagePath, int32_t dpi,
                               bool hasNomiroBigPage, const KelvaDigPosRecord* rect,
                               uint64_t paperResultSize);
    void addMutilCropImageInfoRobin(const QString& cropImagePath, const QString& previewImagePath,
                                    const QString& cardModeImagePath, const QString& orgImagePath,
                                    bool hasNomiroBigPage, const RobinDocPosRecord* rect,
                                    uint64_t paperResultSize);
    void addBookImageInfo(const QString& cropImagePath, const QString& previewImagePath,
                          bool hasNomiroBigPage, uint8_t imagePositionType, const QString& orgImagePath,
                          const QString& rawImagePath, int32_t dpi, const QString& bookModelInfo,
                          const QString& resultFilePath, uint32_t imageIndex);
    void removeBookImageInfoWithCropImagePath(const QString& cropImagePath);
    // The dictionaries carry the new images under "Crop Image Path" and "Preview Image Path".
    void detachBookImageInfo(const QString& cropImagePath, const QVariantMap& leftPage,
                             const QVariantMap& rightPage);
    void mergeToOneBookImageInfo(const QString& cropImagePath, const QVariantMap& bookImageInfo);
    // True when the file and all its images are gone (raw and card-mode images are kept).
    static bool cleanFilesByPath(const QString& path);
    CropInfoPlist copy() const;

    uint32_t u32DeviceType = 0;
    uint32_t u32ScannedIndex = 0;
    std::vector<MutilCropImageInfo> arrCropImageInfo;
    std::vector<BookImageInfo> arrBookImageInfo;
    std::vector<CutImageInfo> arrCutImageInfo;
    uint32_t u32CropMode = 0;
    bool bEditedConfirm = false;
    bool bFace = false;
    bool bIsValid = false;
    QString strPlistFilePath;
    QString strScanSettingPath;
    // The viewer form's loaded settings, shared with the copies.
    std::shared_ptr<ScanSettingPlist> scanSettingPlist;
    CropInfoForm form = CropInfoForm::Server;
};

// Whether `path` lies inside `folder` (whole components, after resolving links; a file that does not
// exist yet is judged by its folder).
bool isPathInsideFolder(const QString& path, const QString& folder);

// The work folder of the scan a crop-information file belongs to: the folder that holds its
// "CropInfo" folder (where the server writes them), else the file's own folder.
QString scanWorkFolderOf(const QString& cropInfoPath);

// The page model's file form, and a readable log of a model.
class BookModelData {
public:
    static constexpr int kCurveBlockBytes = 48000;
    static constexpr int kMaxCurvePoints = kCurveBlockBytes / 8;
    static constexpr int lengthOfBookModelData() { return 384068; }

    // Empty for no model, or for a curve whose point count does not fit its block.
    static QByteArray dataWithBookModel(const tagBOOK_MODEL* model);
    // A new model with its eight curve arrays, freed with freeBookModel; null for empty or short data.
    static tagBOOK_MODEL* bookModelWithData(const QByteArray& data);
    static void freeBookModel(tagBOOK_MODEL* model);
    static void outputBookModelLogToFile(const QString& path, const tagBOOK_MODEL* model);
};

} // namespace qvh
