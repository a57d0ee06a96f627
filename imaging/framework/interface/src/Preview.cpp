// Resolution changes of page images and the small JPEG previews shown while pages arrive.
#include "Internal.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qvfw {

namespace {

// Zooms and compresses a preview; the new description and JPEG data are handed out.
int32_t MakePreviewJPEG(QVIMG* image, ImageDescriptionExHandle desc, char*** outData,
                        ImageDescriptionExHandle* outDesc, OSErr* zoomErr) {
    // The result names the stage that failed: 1 the zoom, 2 the memory for the description, 3 the
    // compression. For 1 and 3 *zoomErr holds the inner error; for 2 it is 0, so callers must go
    // by the stage. On success the caller owns both the data and the description.
    QVIMG* zoomed = nullptr;
    int32_t res = 0;
    *zoomErr = QDPreviewZoomImg(image, desc, &zoomed, &res);
    if (*zoomErr != 0) return 1;
    // The preview gets a description of its own, copied from the page and then corrected, so that
    // the page's resolution and size stay as they are.
    ImageDescriptionExHandle previewDesc = NewDescHandle();
    if (previewDesc == nullptr) {
        DisposeQVIMG(zoomed);
        return 2;
    }
    **previewDesc = **desc;
    (*previewDesc)->hRes = (*previewDesc)->vRes = res;
    (*previewDesc)->width = zoomed->nWidth;
    (*previewDesc)->height = zoomed->nHeight;
    (*previewDesc)->depth = int16_t(zoomed->nDepth);
    const OSErr err = QTJPEG_CompressJPEG(zoomed, previewDesc, 389, 0, outData);
    // The zoomed image is no longer needed once the compression has run, whether that succeeded or
    // not.
    DisposeQVIMG(zoomed);
    if (err != 0) {
        DisposeHandle(previewDesc);
        *zoomErr = err;
        return 3;
    }
    *outDesc = previewDesc;
    return 0;
}

int32_t CreatePreviewData(const char* function, QVIMG* image, ImageDescriptionExHandle desc,
                          QvHandle* outData, int64_t* outLength, uint8_t front, QvSheetRes* sheet,
                          const std::function<int32_t(const void*, int32_t, char**)>& write) {
    // Shared body of the two preview entries, which differ in the log name and in the write
    // function that picks the folder. On success the caller owns *outData and the sheet owns the
    // file's URL.
    if (image == nullptr || desc == nullptr || *desc == nullptr || outData == nullptr ||
        outLength == nullptr || sheet == nullptr) {
        QVFW_LOG(function, kQvSvcErrParam,
                 "The value of pSSIMG or hImg or hImageData or lDataSize or pSheetIMGPtr is null");
        return kQvSvcErrParam;
    }
    *outData = nullptr;
    *outLength = 0;
    char** data = nullptr;
    ImageDescriptionExHandle previewDesc = nullptr;
    OSErr inner = 0;
    int32_t err = 0;
    switch (MakePreviewJPEG(image, desc, &data, &previewDesc, &inner)) {
    case 0: {
        // The compression leaves the length of the JPEG in the description, and this becomes the
        // size of the file and of the handed-out data.
        const int32_t length = (*previewDesc)->dataSize;
        char* url = nullptr;
        // The file is written before anything is handed out. If that fails, *outData stays null,
        // *outLength stays 0 and the sheet keeps its earlier preview URL.
        err = write(*data, length, &url);
        if (err != 0) {
            QVFW_LOG(function, uint32_t(err), "Creating IMFR temp file failed");
            DisposeHandle(data);
        } else {
            QvURLRef& slot = front != 0 ? sheet->urlFacePreview : sheet->urlBackPreview;
            // The sheet owns its URL, so the string of an earlier preview is freed before the new
            // one takes its place.
            std::free(slot);
            slot = url;
            *outData = data;
            *outLength = length;
        }
        break;
    }
    case 1:
        QVFW_LOG(function, uint32_t(inner), "The QDPreviewZoomImg returns an error");
        err = inner;
        break;
    case 2:
        err = -108;
        break;
    default:
        QVFW_LOG(function, uint32_t(inner), "The QTJPEG_CompressJPEG() function returns an error");
        err = inner;
        break;
    }
    DisposeHandle(previewDesc);
    // Inner codes are folded into three public ones. 9, -1002 and -108 mean memory, and 38 from
    // the file writer means a full disk. The rest, such as -37 when no file name is free, becomes
    // the general failure.
    switch (err) {
    case 0:
        return 0;
    case 9:
    case -1002:
    case -108:
        QVFW_LOG(function, kQvSvcErrMemFull, "QvSvcDoCreatePreviewImageData failed memfull");
        return kQvSvcErrMemFull;
    case 38:
        QVFW_LOG(function, kQvSvcErrDiskFull, "QvSvcDoCreatePreviewImageData failed diskfull");
        return kQvSvcErrDiskFull;
    default:
        QVFW_LOG(function, kQvSvcErrFailed, "QvSvcDoCreatePreviewImageData failed");
        return kQvSvcErrFailed;
    }
}

} // namespace

int32_t QvSvcDoCreatePreviewImageData_Dazu(QVIMG* image, ImageDescriptionExHandle desc, QvHandle* outData,
                                           int64_t* outLength, uint8_t front, QvSheetRes* sheet,
                                           const char* folder) {
    // The preview goes into the caller's folder, which must exist already. Kind 0 makes it a .jpg
    // whose name starts with ".imfrtemp" followed by the time stamp and counter.
    return CreatePreviewData("QvSvcDoCreatePreviewImageData_Dazu", image, desc, outData, outLength, front,
                             sheet, [&](const void* data, int32_t length, char** url) {
                                 return WriteScanTempFileToFloder_Dazu(data, length, url, folder, ".imfrtemp",
                                                                       0);
                             });
}

// Brings the page to the target resolution in a new image and frees the old one. *image changes on
// success, so pointers to the former image or its data must not be used afterwards.
int32_t QvSvcResoResize_Dazu_EX(QVIMG** image, ImageDescriptionExHandle desc, uint8_t updatePaperLength,
                                int32_t target, QVSVC_IMAGE_PARAMS_ALL* params) {
    if (image == nullptr || *image == nullptr || desc == nullptr || *desc == nullptr) {
        QVFW_LOG("QvSvcResoResize_Dazu_EX", -1001, "Err QvSvcResoResize Invalid Param");
        return -1001;
    }
    // The vertical resolution stands for both axes: it decides whether there is work to do and
    // serves as the source resolution.
    const int32_t oldRes = (*desc)->vRes;
    if (target == oldRes) {
        QVFW_LOG("QvSvcResoResize_Dazu_EX", 0, "QvSvcResoResize Unnecessary");
        return 0;
    }
    QVIMG* resized = nullptr;
    const OSErr err = ResizeImageWithIPPEx(*image, &resized, 2, oldRes, target);
    // Nothing has been changed yet at this point, so after a failure the caller still has the old
    // page and a matching description.
    if (err != 0 || resized == nullptr) {
        QVFW_LOG("QvSvcResoResize_Dazu_EX", kQvSvcErrProcessStep, "ResizeImageWithIPPEx Failed");
        return kQvSvcErrProcessStep;
    }
    DisposeQVIMG(*image);
    *image = resized;
    // The description must follow the new image, as later steps take size and resolution from it.
    ImageDescriptionEx& d = **desc;
    d.hRes = d.vRes = target;
    d.width = resized->nWidth;
    d.height = resized->nHeight;
    d.dataSize = resized->nSize;
    // The paper length is counted in lines, so it scales with the resolution: 7016 at 600 becomes
    // 3508 at 300. The product is formed in 64 bits so that it cannot overflow, and an old
    // resolution of 0 is left out to avoid dividing by it.
    if (updatePaperLength == 1 && params != nullptr && oldRes > 0)
        params->stCfgCommon.ulPaperLength =
            uint32_t(int64_t(target) * params->stCfgCommon.ulPaperLength / oldRes);
    return 0;
}

} // namespace qvfw

extern "C" {

// Does the change within the same QVIMG object: *image stays the same pointer, but its pData may
// move. Here params is required, unlike in QvSvcResoResize_Dazu_EX.
int32_t QvSvcResoResize(QVIMG** image, ImageDescriptionExHandle desc, int32_t updatePaperLength,
                        int32_t target, QVSVC_IMAGE_PARAMS* params) {
    using namespace qvfw;
    if (image == nullptr || *image == nullptr || desc == nullptr || *desc == nullptr || params == nullptr) {
        QVFW_LOG("QvSvcResoResize", -1001, "Err QvSvcResoResize Invalid Param");
        return -1001;
    }
    ImageDescriptionEx& d = **desc;
    if (target == d.vRes) {
        QVFW_LOG("QvSvcResoResize", 0, "QvSvcResoResize Unnecessary");
        return 0;
    }
    QVIMG* img = *image;
    // Describes the page to the resize library without copying pixels. The last four values span
    // the whole page, so 100 columns run from 0 to 99.
    const KELVAIMG view{img->pData, img->nDepth, 0, img->nWidth, img->nHeight,    img->nBPL,       img->nSize,
                        d.hRes,     d.vRes,      0, 0,           img->nWidth - 1, img->nHeight - 1};
    KELVAIMG out{};
    // This call comes first because its output size decides whether the pixel buffer has to grow.
    if (KelvaGetResizePrm(&view, &out, target) != 0) {
        QVFW_LOG("QvSvcResoResize", kQvSvcErrProcessStep, "KelvaGetResizePrm Failed");
        return kQvSvcErrProcessStep;
    }
    // The buffer is enlarged but never shrunk: after a reduction the block stays larger than nSize
    // says.
    if (img->nSize < out.nImageSize) {
        auto* grown = static_cast<uint8_t*>(std::realloc(img->pData, size_t(out.nImageSize)));
        if (grown == nullptr) {
            QVFW_LOG("QvSvcResoResize", -1002, "Err Get Memory");
            return -1002;
        }
        // realloc may have moved the block and freed the old one, so the image must take the new
        // address at once, before any later step can fail.
        img->pData = grown;
    }
    // The view still holds the address from before the realloc, so both records are pointed at the
    // current buffer. Source and result share it, and the resize runs in place.
    KELVAIMG source = view;
    source.pData = img->pData;
    out.pData = img->pData;
    if (KelvaResize(&source, &out) != 0) {
        QVFW_LOG("QvSvcResoResize", kQvSvcErrProcessStep, "KelvaResize Failed");
        return kQvSvcErrProcessStep;
    }
    // Saved before d.vRes is overwritten, because the paper length below needs the ratio of new to
    // old.
    const int32_t oldRes = d.vRes;
    d.hRes = out.nXReso;
    d.vRes = out.nYReso;
    d.width = out.nWidth;
    d.height = out.nHeight;
    d.dataSize = out.nImageSize;
    // A 1-bit page comes back as grey: the records say so.
    if (img->nDepth != out.nDepth && d.depth == img->nDepth) d.depth = int16_t(out.nDepth);
    img->nDepth = out.nDepth;
    img->nWidth = out.nWidth;
    img->nHeight = out.nHeight;
    img->nBPL = out.nLineBytes;
    img->nSize = out.nImageSize;
    // The scale uses the resolution the library reported: a length of 2200 going from 200 to 300
    // becomes 3300.
    if (updatePaperLength != 0 && oldRes > 0)
        params->ulPaperLength = uint32_t(int64_t(params->ulPaperLength) * d.vRes / oldRes);
    return 0;
}

int32_t QvSvcDoCreatePreviewImageData(QVIMG* image, ImageDescriptionExHandle desc, QvHandle* outData,
                                      int64_t* outLength, uint8_t front, QvSheetRes* sheet) {
    using namespace qvfw;
    // A launcher type of 1 puts the IMFRFiles folder below QuvindraOrganizer. The folder is
    // created if needed, unlike the one given to the _Dazu entry.
    const int32_t launcher = int32_t(globalParams().nLauncherType);
    return CreatePreviewData("QvSvcDoCreatePreviewImageData", image, desc, outData, outLength, front, sheet,
                             [&](const void* data, int32_t length, char** url) {
                                 return WriteScanTempFile(data, length, url, "IMFRFiles", launcher,
                                                          ".imfrtemp", 0);
                             });
}

// Renews the preview of one side and records in the sheet whether it was skipped. With skip set no
// image is needed and the preview stays null, but the side is still marked. A null previewData
// means that nobody wants a preview, which is a success.
int32_t QvSvcDoProcessPreviewImage_Dazu(QVIMG* image, ImageDescriptionExHandle desc, QvHandle* previewData,
                                        int32_t* flags, uint8_t skip, uint8_t front, QvSheetRes* sheet,
                                        QvURLRef folder) {
    using namespace qvfw;
    if (sheet == nullptr) {
        QVFW_LOG("QvSvcDoProcessPreviewImage_Dazu", kQvSvcErrProcessStep,
                 "The value of pSheetIMGPtr is null");
        return kQvSvcErrProcessStep;
    }
    if (previewData == nullptr) {
        QVFW_LOG("QvSvcDoProcessPreviewImage_Dazu", 0, "The value of hImageData is null");
        return 0;
    }
    // The old preview goes first, so *previewData is null after each failure below. On entry it
    // must be null or a handle this function may dispose of.
    DisposeHandle(*previewData);
    *previewData = nullptr;
    QvHandle data = nullptr;
    if (skip == 0) {
        if (image == nullptr || desc == nullptr || *desc == nullptr) {
            QVFW_LOG("QvSvcDoProcessPreviewImage_Dazu", kQvSvcErrProcessStep,
                     "The value of pSSIMG or hImg is null");
            return kQvSvcErrProcessStep;
        }
        int64_t length = 0;
        const int32_t err =
            QvSvcDoCreatePreviewImageData_Dazu(image, desc, &data, &length, front, sheet, folder);
        if (err != 0) {
            QVFW_LOG("QvSvcDoProcessPreviewImage_Dazu", uint32_t(err), "Creating preview data failed");
            return err;
        }
        if (data == nullptr || length == 0) {
            DisposeHandle(data);
            QVFW_LOG("QvSvcDoProcessPreviewImage_Dazu", kQvSvcErrProcessStep,
                     "Preview image is null when creating it");
            return kQvSvcErrProcessStep;
        }
    }
    (front != 0 ? sheet->bFacePreviewSkipped : sheet->bBackPreviewSkipped) = skip;
    const uint8_t series = state().series;
    // For a sheet whose sides are to be united, the front's preview is not handed out and no flag
    // is set, except for series 5 and 8. The preview file and its URL in the sheet remain.
    if (sheet->bUniteImage == 1 && sheet->bNotUnite == 0 && front != 0 && series != 5 && series != 8) {
        DisposeHandle(data);
        return 0;
    }
    *previewData = data;
    // Bits add up over the two sides: 1 front made, 2 front skipped, 4 back made, 8 back skipped.
    // A front with a preview and a skipped back give 9.
    if (flags != nullptr) *flags |= skip != 0 ? (front != 0 ? 2 : 8) : (front != 0 ? 1 : 4);
    return 0;
}

// Makes the preview in memory alone: no file is written and no sheet is touched. The caller owns
// *outData, which is null after a failure past the parameter check.
int32_t QvSvcDoProcessPreviewData(QVIMG* image, ImageDescriptionExHandle desc, QvHandle* outData) {
    using namespace qvfw;
    if (image == nullptr || desc == nullptr || *desc == nullptr || outData == nullptr) {
        QVFW_LOG("QvSvcDoProcessPreviewData", kQvSvcErrParam, "Param Error.");
        return kQvSvcErrParam;
    }
    *outData = nullptr;
    char** data = nullptr;
    ImageDescriptionExHandle previewDesc = nullptr;
    OSErr inner = 0;
    // The failed stage alone picks the returned code here; the inner error is not looked at.
    switch (MakePreviewJPEG(image, desc, &data, &previewDesc, &inner)) {
    case 0:
        DisposeHandle(previewDesc);
        *outData = data;
        return 0;
    case 1:
        QVFW_LOG("QvSvcDoProcessPreviewData", kQvSvcErrFailed, "QDPreviewZoomImg() Error.");
        return kQvSvcErrFailed;
    case 2:
        QVFW_LOG("QvSvcDoProcessPreviewData", kQvSvcErrMemFull, "Get Memory Error.");
        return kQvSvcErrMemFull;
    default:
        QVFW_LOG("QvSvcDoProcessPreviewData", kQvSvcErrFailed, "QTJPEG_CompressJPEG() Error.");
        return kQvSvcErrFailed;
    }
}

// Passes the zoom through and translates its error: -108 and -1002 become the memory code, other
// errors the general failure.
int32_t QvSvcQDPreviewZoomImg(QVIMG* image, ImageDescriptionExHandle desc, QVIMG** outPreview,
                              int32_t* outRes) {
    using namespace qvfw;
    const OSErr err = QDPreviewZoomImg(image, desc, outPreview, outRes);
    if (err == 0) return 0;
    if (err == -108 || err == -1002) {
        QVFW_LOG("QvSvcQDPreviewZoomImg", kQvSvcErrMemFull, "QDPreviewZoomImg failed memfull");
        return kQvSvcErrMemFull;
    }
    QVFW_LOG("QvSvcQDPreviewZoomImg", kQvSvcErrFailed, "QDPreviewZoomImg failed");
    return kQvSvcErrFailed;
}

} // extern "C"
