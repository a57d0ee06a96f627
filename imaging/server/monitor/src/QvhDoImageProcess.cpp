/*
 * Prepares a scanned page before the workers get it, either by cutting several documents out of it
 * or by trimming one side. Both cutting methods call prepare() to load the raw image and lay out
 * 20 output paths, let the framework write the JPEG files, and turn the files into pages with
 * pieceOf(). The Robin variant trims the image first, with the same method that serves single
 * sides. The loaded image and its description belong to CropInput, which frees them when the call
 * ends.
 */
#include "QvhDoImageProcess.h"

#include "qvh/ServerUtils.h"

#include <QvSvcImgFrmwk/QvSvcPipeline.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstring>

namespace qvh {
namespace {

// Cuts the fraction off: 220 mm at 300 dpi is 2598.4 and gives 2598.
int32_t mmToPixels(double mm, int32_t resolution) {
    return int32_t(mm / 25.4 * resolution);
}
// Rounds down, so 2598 becomes 2592.
int32_t roundTo8(int32_t v) {
    return v & ~7;
}

} // namespace

QString QvhDoImageProcess::getTime() {
    return QLocale::system().toString(QDateTime::currentDateTime(), QStringLiteral("yyyyMMddHHmmss"));
}

bool QvhDoImageProcess::prepare(const QvhImagePageObject& page, const QString& workingPath, CropInput* in) {
    const QString folder = workingPath + QStringLiteral("/MultiCropImage/") + getTime();
    if (!page.pageInfoFace || !QDir().mkpath(folder)) return false;
    // The folder is named after the current second, so pages handled within one second may share
    // it; the file index in the name keeps them apart, as in CroppedImg7_03.jpg for file 7, slot
    // 3.
    for (int k = 0; k < kPieceSlots; ++k) {
        const QByteArray path =
            QFile::encodeName(folder + QString::asprintf("/CroppedImg%d_%.2d.jpg", page.nFileIndex, k));
        // A path the framework cannot take whole is refused, never cut.
        if (path.size() > kMaxPathLength) return false;
        in->paths.push_back(path);
    }
    // These pointers lead into the strings of paths, which must not change once they are taken.
    for (int k = 0; k < kPieceSlots; ++k)
        in->names[k] = in->paths[size_t(k)].constData();
    // The face's raw image with the page's resolution.
    const QByteArray raw = QFile::encodeName(page.pageInfoFace->rawImagePath);
    if (QvSvcReadQVIMGFromPath(&in->image, &in->desc, raw.constData()) != 0 || in->image == nullptr ||
        in->desc == nullptr)
        return false;
    (*in->desc)->hRes = (*in->desc)->vRes = page.resolution;
    (*in->desc)->dataSize = in->image->nSize;
    return true;
}

ImagePage QvhDoImageProcess::pieceOf(const QvhImagePageObject& page, const QByteArray& path, int index,
                                     int count, int type) {
    ImagePage piece = page.copyByArchive();
    if (!piece->pageInfoFace) piece->pageInfoFace = QvhPageInfo();
    // Saved before the next line puts the piece's own file in its place.
    piece->pageInfoFace->originalRawPath = piece->pageInfoFace->rawImagePath;
    piece->pageInfoFace->rawImagePath = QFile::decodeName(path);
    // 0x10 marks the first piece and 0x20 the last. Three pieces of type 8 get 0x18, 0x08 and
    // 0x28; a single one gets 0x38.
    piece->npageType = type | (index == 0 ? 0x10 : 0) | (index == count - 1 ? 0x20 : 0);
    piece->nCropCount = uint64_t(count);
    piece->nCropIndex = index;
    return piece;
}

uint32_t QvhDoImageProcess::DoImfrwMultiCropForRobinWithImgObj(const QvhImagePageObject& page,
                                                               std::vector<ImagePage>* out,
                                                               const QString& workingPath) {
    out->clear();
    CropInput in;
    if (!prepare(page, workingPath, &in)) return kMultiCropMemory;
    // A failed trim is not fatal: the cutting goes on with the image as it was read.
    DoSingleFacePreProcessForAvianwithImageObject(page, &in.image, in.desc);
    const ScanSettingPlist& s = *scanSettingPlist;
    QVSVC_IMAGE_PARAMS_ALL params{};
    params.stCfgCommon.u32DocKind = int32_t(s.u32DocumentMode);
    params.stCfgCommon.u32StreakMode = s.uiRemoveStreak;
    params.stCfgDocument.bEscan = s.imageParamForDocType(1).bEscan ? 1 : 0;
    params.stCfgPhoto.bEscan = s.imageParamForDocType(4).bEscan ? 1 : 0;
    params.stCfgReceipt.bEscan = s.imageParamForDocType(3).bEscan ? 1 : 0;
    params.stCfgCard.bEscan = s.imageParamForDocType(2).bEscan ? 1 : 0;
    params.stCfgAuto.bEscan = s.imageParamForDocType(1).bEscan ? 1 : 0;
    int32_t count = 0, unused = 0;
    uint32_t rc = QvSvcGetDocPosMultiToJPG_Robin(in.image, in.desc, uint32_t(page.nDevError), in.names,
                                                 &count, &unused, params);
    // The device error is reported when the count is 0; with pieces found the call goes on.
    if (page.nDevError != 0 && count == 0) return kMultiCropDeviceError;
    if (rc == kMultiCropMemory) return rc;
    // Other failures are treated as a page without pieces. Too many pieces is kept as a result,
    // and the pieces cut are marked with bMultiCropOver.
    if (rc != 0 && rc != kMultiCropTooMany) count = 0, rc = 0;
    for (int k = 0; k < count && k < kPieceSlots; ++k) {
        ImagePage piece = pieceOf(page, in.paths[size_t(k)], k, count, 8);
        piece->bMultiCropOver = rc == kMultiCropTooMany;
        out->push_back(piece);
    }
    return rc;
}

uint32_t QvhDoImageProcess::DoImfrwMultiCropForOspreyWithImgObj(const QvhImagePageObject& page,
                                                                std::vector<ImagePage>* out,
                                                                const QString& workingPath) {
    out->clear();
    CropInput in;
    if (!prepare(page, workingPath, &in)) return kMultiCropMemory;
    const ScanSettingPlist& s = *scanSettingPlist;
    QVSVC_IMAGE_PARAMS_ALL params{};
    params.stCfgCommon.bDarkMode = s.uiDarkMode != 0 ? 1 : 0;
    params.stCfgCommon.u32ContentsCorrect = s.u8ContentsCorrect;
    KELVADIGPOS positions[kPieceSlots];
    std::memset(positions, 0, sizeof positions);
    int32_t count = 0;
    const uint32_t rc = QvSvcMultiGetPosToJPG_Osprey(in.image, in.desc, in.names, positions, &count, params);
    // Here a failed cut is an empty success, apart from the memory code; unlike the Robin variant
    // there is no separate outcome for too many pieces.
    if (rc == kMultiCropMemory) return rc;
    if (rc != 0) count = 0;
    static_assert(sizeof(KELVADIGPOS) == sizeof(KelvaDigPos));
    for (int k = 0; k < count && k < kPieceSlots; ++k) {
        ImagePage piece = pieceOf(page, in.paths[size_t(k)], k, count, 0x48);
        KelvaDigPos position{};
        std::memcpy(position.data(), &positions[k], sizeof position);
        piece->pKelvaDigPos = position;
        out->push_back(piece);
    }
    return 0;
}

// Three cases: a long page or an A3 half is trimmed into a new image through the framework, while
// other pages merely have their row count lowered in place. Callers must have set hRes already,
// since the millimetre sizes depend on it.
int32_t QvhDoImageProcess::DoSingleFacePreProcessForAvianwithImageObject(const QvhImagePageObject& page,
                                                                         QVIMG** image,
                                                                         ImageDescriptionExHandle desc) {
    if (image == nullptr || *image == nullptr || desc == nullptr || *desc == nullptr) return -50;
    const ScanSettingPlist& s = *scanSettingPlist;
    const QVariantMap params = page.pageInfoFace ? page.pageInfoFace->dictImageParams : QVariantMap();
    const bool rounded = params.value(QStringLiteral("AUTO_SIZE_FLAG")).toBool();
    const int32_t length = params.value(QStringLiteral("AUTO_SIZE_LENGTH")).toInt();
    const int32_t width = params.value(QStringLiteral("AUTO_SIZE_WIDTH")).toInt();
    ImageDescriptionEx& d = **desc;
    const int32_t res = d.hRes, iw = d.width, ih = d.height;
    const int device = s.u8DeviceType;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    const bool longPage = (s.u32PageSize == 0x35 || s.u32PageSize == 0x8036) && device != 17 &&
                          device != 18 && device != 19 && device != 50 && device != 51 && device != 52;
    if (longPage) {
        if (page.bUniteImage) {
            right = roundTo8(mmToPixels(220, res));
            bottom = std::min(roundTo8(mmToPixels(335, res)), ih);
        } else {
            right = width;
            bottom = length + mmToPixels(1.1, res);
            if (rounded) bottom = roundTo8(bottom);
        }
        // Until here right holds a width. On models other than 32 and 33 it is centred: width 2400
        // in an image of 2600 gives left 100 and right 2500.
        if (device != 32 && device != 33 && right != 0) {
            left = (iw - right) / 2;
            right = left + right;
        }
    } else if (page.bUniteImage) {
        // At 300 dpi the frame is 2592 wide, so an image of 2700 is cut from 54 to 2646. The
        // height is 3952 plus 72 rows, or the image's height if that is less.
        const int32_t frame = roundTo8(mmToPixels(220, res));
        left = iw > frame ? (iw - frame) / 2 : 0;
        right = iw > frame ? left + frame : iw;
        bottom = std::min(std::min(roundTo8(mmToPixels(335, res)), ih) + roundTo8(mmToPixels(6.5, res)), ih);
    } else {
        const int32_t cut = rounded ? roundTo8(length) : length;
        // A length of 0, also the value when the parameter is missing, leaves the image whole.
        if (cut == 0) return 0;
        // The length never describes more rows than the image holds.
        const int32_t rows = std::min(cut, (*image)->nHeight);
        d.height = rows;
        (*image)->nHeight = rows;
        (*image)->nSize = (*image)->nBPL * rows;
        d.dataSize = (*image)->nSize;
        return 0;
    }
    // The framework takes the rectangle as top, left, bottom, right, kept within the image.
    QvhRect rect;
    DoSetRect(&rect, std::max(left, 0), std::max(top, 0), std::clamp(right, 0, iw),
              std::clamp(bottom, 0, ih));
    int32_t size[2] = {0, 0};
    QVIMG* trimmed = nullptr;
    const int32_t rc = QvSvcAutoSize(*image, size, &rect.top, &rect.bottom, &trimmed);
    if (rc != 0) return rc;
    // Freed after the trim has succeeded; on failure the caller keeps the original image.
    QvSvcDisposeQVIMG(*image);
    *image = trimmed;
    d.width = trimmed->nWidth;
    d.height = trimmed->nHeight;
    d.dataSize = trimmed->nSize;
    return 0;
}

} // namespace qvh
