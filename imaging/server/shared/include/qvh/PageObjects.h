#pragma once

// The page objects that travel between the server and its workers.
//
// QvhImagePageObject: one scanned sheet for image processing (modes 0, 1, 7), with a QvhPageInfo
// per side. QvhOCRPageObject: one image to recognise (modes 2, 3, 5, 6). QvhPageInfo travels only
// as a dictionary inside its image page object.
//
// Two wire forms: the daemon form of one sheet ("smap", upper-case keys, read by the server only)
// and the archived form (encodeData / initWithData), a keyed archive tagged with the class name.
// Data that is not such an archive gives an object with bInitDataFlg false, which receivers drop.

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

namespace qvh {

class QvhImgOCRSettings;

// Four corner points, x then y, signed 64-bit each: 64 bytes in machine order.
using KelvaDigPos = std::array<uint8_t, 64>;

class QvhPageInfo {
public:
    QvhPageInfo() = default;
    static QvhPageInfo fromDictionary(const QVariantMap& dict);
    QVariantMap dictPageInfo() const;

    QString rawImagePath;
    QByteArray CropInfo;
    bool hasCropInfo = false;
    int32_t npaperLength = 0;
    QVariantMap dictImageParams;
    bool hasImageParams = false;
    QString OCRResult;
    QString LayoutResult;
    int32_t nDocType = 0;
    int32_t nReceiptType = 0;
    int32_t nFileFormat = 0;
    bool bBlankPage = false;
    int32_t nColorMode = 0;
    int32_t nOCRLang = 0;
    int32_t nRotateDir = 0;
    QString cropImagePath;
    QString previewImagePath;
    int32_t nA3UniteOrder = 0;
    int32_t nRemoveStreakError = 0;
    QString titleRes1, titleRes2, titleRes3, titleRes4;
    int32_t dateYearRes = 0, dateMonthRes = 0, dateDayRes = 0;
    QByteArray titleCardRes;
    bool hasTitleCardRes = false;
    QByteArray titleReceiptRes;
    bool hasTitleReceiptRes = false;
    int32_t outResolution = 0;
    QString originalRawPath;
    QString bookModelInfo;
};

// Which program holds the object: the two copies differ in endFlag and the start of nSaveMFeed.
enum class Side { Server, Worker };

class QvhImagePageObject {
public:
    explicit QvhImagePageObject(Side side = Side::Server);

    // The daemon form (server only).
    static std::shared_ptr<QvhImagePageObject> initWithDataFromDazu(const QByteArray& data);
    // The archived form.
    static std::shared_ptr<QvhImagePageObject> initWithData(const QByteArray& data, Side side);
    QByteArray encodeData() const;
    // A copy through the archived form, as the server makes one.
    std::shared_ptr<QvhImagePageObject> copyByArchive() const;

    Side side;
    int64_t nPageIndex = std::numeric_limits<int64_t>::max();
    int32_t nOCRState = 0;
    int32_t nRetryCounts = 0;
    bool bInitDataFlg = true;
    int32_t nFileIndex = 0;
    int32_t nImageIndex = 0;
    int32_t nMAXProcessNum = 0;
    int32_t nProcessTime = 0;
    int32_t npageType = 0;
    uint64_t nCropCount = ~uint64_t(0);
    int32_t nCropIndex = -1;
    bool bUniteImage = false;
    bool bIsA6CS = false;
    int32_t nCSTypeFace = 0;
    int32_t nCSTypeBack = 0;
    int32_t nReadingMethod = 0;
    std::optional<QvhPageInfo> pageInfoFace;
    std::optional<QvhPageInfo> pageInfoBack;
    int32_t resolution = 0;
    int32_t nProcErr = 0;
    bool bMultiFeed = false;
    int32_t bMultiFeedForAutoMerge = 0;
    int32_t nProcMode = 0;
    int32_t nCountForTogetherPage = 0;
    QString titleFilePath;
    int32_t nSaveMFeed;
    int32_t nSeparationMode = 0;
    bool bSeparationModeUnit = false;
    int32_t nDevError = 0;
    int32_t nWaitState = 0;
    int32_t nFrontPlacement = -1;
    bool bBackFlip = false;
    bool bLastObj = false;
    std::optional<KelvaDigPos> pKelvaDigPos;
    QString strCropInfoPath;
    bool bMultiCropOver = false;
    int32_t endFlag = 0; // server copy only
    int32_t nManualRotation = 0;
};

class QvhOCRPageObject {
public:
    QvhOCRPageObject() = default;
    static std::shared_ptr<QvhOCRPageObject> initWithData(const QByteArray& data);
    static std::shared_ptr<QvhOCRPageObject> initWithImagePath(const QString& path, int32_t fileIndex,
                                                               int32_t imageIndex,
                                                               const QvhImgOCRSettings& settings);
    QByteArray encodeData() const;

    int32_t nContentsIndex = 0;
    int32_t nFileIndex = 0;
    int32_t nImageIndex = 0;
    int32_t nMAXProcessNum = 0;
    QString imagePath;
    QString layoutResFilePath;
    QString allTextResFilePath;
    int32_t OCRMode = 0;
    int32_t searchableOCRLang = 0;
    int32_t OCRLang = 0;
    int32_t localeInfo = 0;
    int32_t Resolution = 0;
    bool bGetMeta = false;
    bool bSearchable = false;
    QString workingPath;
    int32_t nProcessTime = 0;
    int32_t nProcErr = 0;
    int32_t nLang = 0;
    QString titleInfoPath;
    QString layoutInfoPath;
    QString metaInfoPath;
    int32_t ocrType = 0;
    int32_t searchableOCR = 0;
    bool bInitDataFlg = true;
    int32_t nOCRState = 0;
    bool bLastObj = false;
    QString pdfPassword;
    int32_t nRetryCounts = 0;
    QString titleRes1, titleRes2, titleRes3, titleRes4;
    int32_t dateYearRes = 0, dateMonthRes = 0, dateDayRes = 0;
    int32_t nSeparationMode = 0;
    bool bSeparationModeUnit = false;
    int32_t OCRSource = 0;
    int32_t DocTypeStatus = -1;
};

// "Object Type" of an archived page: 0 image page object, 1 OCR page object; -1 when the data is
// no page archive.
int archivedObjectType(const QByteArray& data);

// A dictionary archived for a bus payload, and back (nullopt when the data is no such archive).
QByteArray archiveDictionary(const QVariantMap& dict);
std::optional<QVariantMap> unarchiveDictionary(const QByteArray& data);

} // namespace qvh
