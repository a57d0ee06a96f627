// The exported JPEG stream wrappers: each forwards to its operation and turns the inner result into a
// framework code with a log line.
#include "Internal.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <string>

namespace {

// Success passes straight through as 0. A result of -108 becomes kQvSvcErrMemFull for every
// caller, while -34 becomes kQvSvcErrDiskFull only where the caller passed diskFull. So -34 from
// QvSvcSaveJPEGImgFile comes out as disk full, but the same -34 from QvSvcCompressJPEG falls
// through to kQvSvcErrFailed.
int32_t Translate(const char* function, const char* operation, OSErr err, bool diskFull) {
    if (err == 0) return 0;
    // Built after the success return, so a call that succeeds neither builds the string nor logs.
    std::string message = operation;
    if (err == -108) {
        QVFW_LOG(function, kQvSvcErrMemFull, (message + " failed memfull").c_str());
        return kQvSvcErrMemFull;
    }
    if (diskFull && err == -34) {
        QVFW_LOG(function, kQvSvcErrDiskFull, (message + " failed diskfull").c_str());
        return kQvSvcErrDiskFull;
    }
    // The inner code is dropped here: neither the message nor the returned value carries err, so
    // different failures look alike to the exported caller.
    QVFW_LOG(function, kQvSvcErrFailed, (message + " failed").c_str());
    return kQvSvcErrFailed;
}

} // namespace

extern "C" {

int32_t QvSvcCompressJPEG(QVIMG* image, ImageDescriptionExHandle desc, int32_t qualityId, int32_t reserved,
                          QvHandle* outStream) {
    return Translate("QvSvcCompressJPEG", "QTJPEG_CompressJPEG",
                     qvfw::QTJPEG_CompressJPEG(image, desc, qualityId, reserved, outStream), false);
}

int32_t QvSvcSaveJPEGImgFile(QvHandle* stream, uint32_t length, int32_t fileMode, QvURLRef* url,
                             const char* comment) {
    // diskFull is true because this operation writes a file; the stream readers and the compressor
    // pass false.
    return Translate("QvSvcSaveJPEGImgFile", "QTJPEG_SaveImgFile",
                     qvfw::QTJPEG_SaveImgFile(stream, length, fileMode, url, comment), true);
}

int32_t QvSvcSplitJPEG(uint8_t** stream, uint8_t** outSecond, uint32_t* length, uint32_t* outSecondLength,
                       ImageDescriptionExHandle* outDesc) {
    return Translate("QvSvcSplitJPEG", "QTJPEG_SplitJPEG",
                     qvfw::QTJPEG_SplitJPEG(stream, outSecond, length, outSecondLength, outDesc), false);
}

int32_t QvSvcReadSplitedJPEG(const uint8_t* stream, uint32_t length, ImageDescriptionExHandle desc,
                             QVIMG** outImage, int32_t option) {
    return Translate("QvSvcReadSplitedJPEG", "QTJPEG_ReadSplitedJPEG",
                     qvfw::QTJPEG_ReadSplitedJPEG(stream, length, desc, outImage, option), false);
}

int32_t QvSvcReadJPEGForSubImage(const uint8_t* stream, uint32_t length, ImageDescriptionExHandle* outDesc,
                                 QVIMG** outImage, int32_t bandHeight, int32_t bandTop) {
    // The height goes before the top, and both are int32_t, so swapping them would still compile.
    return Translate("QvSvcReadJPEGForSubImage", "QTJPEG_ReadJPEGForSubImage",
                     qvfw::QTJPEG_ReadJPEGForSubImage(stream, length, outDesc, outImage, bandHeight, bandTop),
                     false);
}

int32_t QvSvcReadJPEG(const uint8_t* stream, uint32_t length, ImageDescriptionExHandle* outDesc,
                      QVIMG** outImage, int32_t option) {
    return Translate("QvSvcReadJPEG", "QTJPEG_ReadJPEG",
                     qvfw::QTJPEG_ReadJPEG(stream, length, outDesc, outImage, option), false);
}

int32_t QvSvcChangeJPEGHeight(uint8_t* stream, uint32_t length, int32_t height) {
    return Translate("QvSvcChangeJPEGHeight", "QTJPEG_ChangeHeight",
                     qvfw::QTJPEG_ChangeHeight(stream, length, height), false);
}

int32_t QvSvcGetScaleCopy(QVIMG* image, QVIMG** outGray, ImageDescriptionExHandle desc) {
    return Translate("QvSvcGetScaleCopy", "GetGrayScaleCopy", GetGrayScaleCopy(image, outGray, desc), false);
}

int32_t QvSvcAutoSize(QVIMG* src, int32_t* size, const int32_t* topLeft, const int32_t* bottomRight,
                      QVIMG** outCopy) {
    // The codes are mapped as Translate would with diskFull false, but directly, so a failure here
    // writes no log line. The fixed 0 is an argument that callers of the export cannot choose.
    const OSErr err = qvfw::AutoSize(src, size, topLeft, bottomRight, 0, outCopy);
    if (err == 0) return 0;
    return err == -108 ? kQvSvcErrMemFull : kQvSvcErrFailed;
}

int32_t QvSvcDoBizConvertProcess(const char* frontURL, const char* backURL, char** ioText) {
    // The cast brings the result to the type Translate compares. As in the file saver, -34 is
    // reported as disk full.
    return Translate("QvSvcDoBizConvertProcess", "DoBizConvertProcess",
                     OSErr(qvfw::DoBizConvertProcess(frontURL, backURL, ioText)), true);
}

} // extern "C"
