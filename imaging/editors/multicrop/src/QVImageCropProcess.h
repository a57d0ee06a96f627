#pragma once

// The multi-crop editor's bridge to the image framework: the framework's settings from the first
// sheet's scan settings, and cutting one crop area out of a sheet into a JPEG or a one-page PDF in
// the scan's work folder. Main thread only.

#include "QvSvcImgFrmwk/QvSvcImgFrmwk.h"
#include "QvSvcImgFrmwk/QvSvcPipeline.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace qvh {
class ScanSettingPlist;
}

namespace qv::multicrop {

class QVMCCropPlist;

// The bundle-wide settings the host hands over; the crop process reads the processor flag.
extern int32_t g_iLangId;
extern int32_t g_iOCRopenMode;
extern bool g_bHasSSE2;

inline constexpr int32_t kCropErrParam = 0x2F000001;
inline constexpr int32_t kCropErrDiskFull = 0x2F000003;

// One crop area on its way to the framework and the files it gave back.
struct SheetImage {
    QString previewImage;
    QString cardModeImage;
    QString cropImage;
    QString sourceImage;
    std::unique_ptr<QvDigPos> corners; // the area's crop-position block
    int32_t deviceType = 0;
    uint8_t cropMode = 0;
    uint8_t hasNomiroBigPage = 0;
    int32_t paperResultSize = 0;
};

// 0, or kCropErrParam without a source or a record. Coordinates are truncated toward zero.
int32_t createSheetImage(const QString& source, const QString& crop, const QString& preview,
                         const QString& card, int32_t deviceType, uint8_t cropMode, double upperLeftX,
                         double upperLeftY, double upperRightX, double upperRightY, double lowerLeftX,
                         double lowerLeftY, double lowerRightX, double lowerRightY, SheetImage* record);

// An image for PDF_Create: 0 JPEG data, 1 PNG data, 2 bilevel pixels.
struct PdfImage {
    uint16_t kind = 0;
    QVIMG* image = nullptr;                  // kinds 0 and 1: disposed by the call
    ImageDescriptionExHandle desc = nullptr; // read only
};
// Free bytes of the volume that holds `folder`; -1 when they cannot be read.
using FreeSpaceFunction = std::function<int64_t(const QString& folder)>;
FreeSpaceFunction& volumeFreeBytes();
// Writes one image as a one-page PDF at `path` (none: only the checks); 0 or an error code.
int32_t PDF_Create(PdfImage* record, int32_t compression, const QString& path, const char* creator);

// The framework's paper size in millimetres of a page-size code.
void paperSizeForCode(uint32_t code, int32_t deviceType, double* width, double* height);
// The home application's language codes in the framework's.
int32_t langFromDazuToFramework(int32_t code);
void langForReceipt(int32_t code, int32_t* lang, int32_t* country);

class QVImageCropProcess {
public:
    QVImageCropProcess();
    ~QVImageCropProcess();

    // Takes the settings of the sheet and initialises the framework: 0 or a failure.
    int32_t construct(QVMCCropPlist& plist);
    // Only the settings (no framework initialisation), for `construct` and the tests.
    int32_t CreateImageParams(QVSVC_IMAGE_PARAMS_ALL* params, const qvh::ScanSettingPlist& settings);
    int32_t CreateSvcImgGlobalParams(QVSVC_IMAGE_GLOBAL_PARAMS* params,
                                     const qvh::ScanSettingPlist& settings);
    void takeSettings(const qvh::ScanSettingPlist& settings, int32_t deviceType);

    int32_t DoImageCropProcessSingle(SheetImage* sheet);
    // Finds the document inside the area the user marked on the sheet image at `imagePath`.
    int32_t getSinglePointsFromSpecArea(const QString& imagePath, const KELVADIGPOS& marked,
                                        KELVADIGPOS* found);
    // The first free "<folder>/<yyyyMMddhhmmss>[nnn].<pdf|jpg>"; empty with *status -4960 when none.
    QString getFileName(const QString& folder, bool isTempFolder, int32_t* status = nullptr) const;

    const QVSVC_IMAGE_PARAMS_ALL& imageParams() const { return m_pImageParams; }

    int32_t m_hRes = 300, m_vRes = 300;
    int32_t m_iFormat = 1;
    int32_t m_ucDeviceType = 40;
    bool m_bOCRRun = false;
    bool m_bMukihosei = false;
    bool m_bDarkMode = false;
    int32_t nLCInfo = 0;
    QString _workingFolder;
    int32_t _nResolution = 0;
    QString _rawImagePath;
    // The time stamped into new file names (now by default).
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

private:
    int32_t compressionForKind() const;
    // The sheet image read and stamped with the sheet's resolution.
    int32_t CreateQVImage(const QString& path, QVIMG** image, ImageDescriptionExHandle* desc) const;
    int32_t saveImageToFile(QVIMG** image, ImageDescriptionExHandle desc, int32_t compression,
                            SheetImage* sheet);

    QVSVC_IMAGE_PARAMS_ALL m_pImageParams{};
    bool m_bInitialised = false;
};

} // namespace qv::multicrop
