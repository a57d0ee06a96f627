/*
 * Clears the newspaper background from one page: it reads the page, runs the tone curve over its
 * pixels, then writes a preview and a result file. One PageImage travels through all steps and is
 * changed in place, so each step sees what the one before left, and its destructor disposes of the
 * pixels and description on every way out. The steps return codes, and the first nonzero one ends
 * the work. The engine is a single shared object, made on first use, that sets up the image
 * framework and resets it at exit.
 */
#include "qv/archivebrowser/OVEngineController.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>
#include <QvSvcPDFMaker/QvSvcPDFMaker.h>
#include <qv/autolut/AutoLUT.h>

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

namespace qv::archivebrowser {

namespace {

// Null until the first request and again once the exit handler has run.
OVEngineController* g_engine = nullptr;
std::once_flag g_engineOnce;

// The page's pixels and description, disposed together.
struct PageImage {
    QVIMG* image = nullptr;
    ImageDescriptionExHandle desc = nullptr;
    ~PageImage() {
        if (image) QvSvcDisposeQVIMG(image);
        if (desc) QvSvcDisposeHandle(desc);
    }
};

// Cuts towards zero: 204 becomes 200, and anything from 1 to 9 becomes 0, which callers have to
// deal with.
int32_t roundDownToTen(int32_t value) {
    return value - value % 10;
}

// Goes by the name alone, in either case, so the file need not exist yet; saveJpeg relies on this
// for its destination.
bool isPdfPath(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

// A page of a stored PDF rendered at its own resolution into the framework's records.
int32_t readPdfPage(const QString& path, int pageIndex, const QString& password, PageImage& page) {
    QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(QFile::encodeName(path).constData(), nullptr);
    if (!doc) return kOVErrMemory;
    struct Closer {
        QvPDFDocumentRef doc;
        ~Closer() { QvPDFDocumentRelease(doc); }
    } closer{doc};
    // A document that needs a password and has none, or a wrong one, gives the same code as one
    // that does not open.
    if (QvPDFDocumentIsEncrypted(doc) &&
        (password.isEmpty() || !QvPDFDocumentUnlockWithPassword(doc, password.toUtf8().constData())))
        return kOVErrMemory;
    KELVAIMG bitmap{};
    ImageDescriptionHandle_QueltPDFLib pdfDesc = nullptr;
    // The call may fail after filling one of the two outputs, so each is released here on its own.
    if (QvSvcPDFAcquireBitmapWithQuartz(doc, pageIndex, &bitmap, &pdfDesc) != 0 || !bitmap.pData ||
        !pdfDesc) {
        std::free(bitmap.pData);
        if (pdfDesc) QvSvcPDFDisposeImageDescription(pdfDesc);
        return kOVErrProcess;
    }
    // The fields are copied out first because the handle is disposed of on the next line.
    const ImageDescription_QueltPDFLib d = **pdfDesc;
    QvSvcPDFDisposeImageDescription(pdfDesc);
    page.desc = reinterpret_cast<ImageDescriptionExHandle>(QvSvcNewHandle(sizeof(ImageDescriptionEx)));
    page.image = static_cast<QVIMG*>(std::malloc(sizeof(QVIMG)));
    if (!page.desc || !page.image) {
        std::free(bitmap.pData);
        return kOVErrMemory;
    }
    *page.image = QVIMG{bitmap.pData,   bitmap.nDepth,     bitmap.nWidth,
                        bitmap.nHeight, bitmap.nLineBytes, bitmap.nLineBytes * bitmap.nHeight};
    **page.desc = ImageDescriptionEx{
        d.width, d.height, roundDownToTen(d.hRes), roundDownToTen(d.vRes), d.dataSize, d.depth, 0};
    // A rendered colour page has an unused first byte a pixel; the curve takes 24-bit pixels.
    if (page.image->nDepth == 32) {
        // Converting changes the depth of the image only; the description has to be set to 24 to
        // stay in step.
        if (QvSvcConvertARGB2RGB(page.image) != 0) return kOVErrProcess;
        (*page.desc)->depth = 24;
    }
    return kOVOk;
}

int32_t readPage(const QString& path, int pageIndex, const QString& password, PageImage& page) {
    if (path.isEmpty()) return kOVErrParam;
    if (isPdfPath(path)) return readPdfPage(path, pageIndex, password, page);
    if (QvSvcReadQVIMGFromPath(&page.image, &page.desc, QFile::encodeName(path).constData()) != 0 ||
        !page.image || !page.desc || !*page.desc)
        return kOVErrProcess;
    // The resolution is the file's own, at whole tens of dots per inch.
    const std::optional<JpegResolution> resolution = OVUtility::jpegResolution(path);
    // A file that does not start with a JPEG marker ends here, while one without a JFIF density
    // comes through as 72 and is rounded to 70.
    if (!resolution) return kOVErrProcess;
    (*page.desc)->hRes = roundDownToTen(resolution->horizontal);
    (*page.desc)->vRes = roundDownToTen(resolution->vertical);
    // Rounding can bring a low density such as 8 down to 0, which is no use as a resolution.
    if ((*page.desc)->hRes <= 0 || (*page.desc)->vRes <= 0) return kOVErrProcess;
    return kOVOk;
}

// Rows are closed up in place for the tone curve (which takes them without gaps) and opened again
// afterwards, so no second pixel buffer is made.
void closeRows(QVIMG& image, int32_t rowBytes) {
    // Goes from the top down, as each row moves to a lower address. With 300 bytes used of 304,
    // row 2 moves from 608 to 600 and covers the last 4 bytes of row 1's old place, which must
    // have moved already.
    for (int32_t y = 1; y < image.nHeight; ++y)
        std::memmove(image.pData + size_t(y) * rowBytes, image.pData + size_t(y) * image.nBPL,
                     size_t(rowBytes));
}

void openRows(QVIMG& image, int32_t rowBytes) {
    // Goes from the bottom up for the opposite reason: row 1 moving from 300 to 304 reaches up to
    // 604, over the start of the packed row 2 at 600.
    for (int32_t y = image.nHeight - 1; y >= 1; --y)
        std::memmove(image.pData + size_t(y) * image.nBPL, image.pData + size_t(y) * rowBytes,
                     size_t(rowBytes));
}

// Works on 8-bit and 24-bit pixels only. The image keeps its size, depth and row length, so the
// later steps can use it unchanged.
int32_t applyToneCurve(PageImage& page) {
    QVIMG& image = *page.image;
    if (image.nDepth != 8 && image.nDepth != 24) return kOVErrProcess;
    const int32_t rowBytes = image.nWidth * (image.nDepth / 8);
    // A row longer than its stride would make the closing and opening of rows move data the wrong
    // way.
    if (rowBytes <= 0 || image.nHeight <= 0 || rowBytes > image.nBPL) return kOVErrProcess;
    const bool gaps = rowBytes != image.nBPL;
    if (gaps) closeRows(image, rowBytes);
    ZarnImageInfo info{};
    info.infoSize = sizeof(ZarnImageInfo);
    info.depth = uint8_t(image.nDepth);
    info.reserved1 = 1;
    info.resolution = uint16_t((*page.desc)->vRes);
    info.width = image.nWidth;
    info.height = image.nHeight;
    info.size = uint32_t(rowBytes) * uint32_t(image.nHeight);
    info.data = image.pData;
    AutoLUTParam param{};
    param.dAdjust = 0;
    param.dLimit = 1.0;
    param.nMode = 0;
    param.dWhitePercent = 80.0;
    param.dMidPercent = 60.0;
    param.dBlackPercent = 15.0;
    param.dWhiteTarget = 180.0;
    param.dGammaBase = 1.05;
    param.dBlackTarget = 40.0;
    AutoLUTResult result{};
    // The same record is passed as input and output, so the curve overwrites the pixels in place.
    const int status = ZarnAutoLUT(&info, &param, &info, &result);
    // Done before the status is looked at, so that the rows match nBPL again after a failure too.
    if (gaps) openRows(image, rowBytes);
    if (status == 0) return kOVOk;
    return status == 34 ? kOVErrMemory : kOVErrProcess;
}

// The framework writes the preview to a file of its own choosing and gives back the path; the file
// is then moved to the wanted name. The data handle it may also return is not needed.
int32_t savePreview(PageImage& page, const QString& preview) {
    QvHandle data = nullptr;
    int64_t length = 0;
    QvSheetRes sheet{};
    const int32_t err = QvSvcDoCreatePreviewImageData(page.image, page.desc, &data, &length, 1, &sheet);
    if (data) QvSvcDisposeHandle(data);
    if (err != 0 || !sheet.urlFacePreview) {
        if (sheet.urlFacePreview) QvSvcReleaseURL(sheet.urlFacePreview);
        return kOVErrWrite;
    }
    const QString made = QFile::decodeName(sheet.urlFacePreview);
    QvSvcReleaseURL(sheet.urlFacePreview);
    // QFile::rename does not replace an existing file, so the target is cleared first.
    QFile::remove(preview);
    if (!QFile::rename(made, preview)) {
        QFile::remove(made);
        return kOVErrWrite;
    }
    return kOVOk;
}

// A one-page PDF whose page is the image at its resolution, in whole points.
int32_t savePdf(PageImage& page, int32_t compressQTbl, const QString& destination) {
    QvHandle jpeg = nullptr;
    QvImageRef image = nullptr;
    // One-bit pixels go in as they are; other depths are compressed as JPEG first.
    if (page.image->nDepth == 1) {
        image = QvImageCreateWithSamples(page.image->nWidth, page.image->nHeight, 1, page.image->nBPL,
                                         page.image->pData);
    } else {
        if (QvSvcCompressJPEG(page.image, page.desc, compressQTbl, 0, &jpeg) != 0 || !jpeg) {
            if (jpeg) QvSvcDisposeHandle(jpeg);
            return kOVErrProcess;
        }
        image = QvImageCreateWithJPEGData(*jpeg, QvSvcGetHandleSize(jpeg));
    }
    if (jpeg) QvSvcDisposeHandle(jpeg);
    if (!image) return kOVErrMemory;
    // A resolution rounded down to 0 would divide by zero in the page size below, so 72 takes its
    // place.
    const int32_t hRes = (*page.desc)->hRes > 0 ? (*page.desc)->hRes : 72;
    const int32_t vRes = (*page.desc)->vRes > 0 ? (*page.desc)->vRes : 72;
    // Whole-number division drops the fraction: 2480 pixels at 300 dots per inch give 178560 / 300
    // = 595 points. The product is taken in 64 bits so that a large width cannot overflow.
    const QvRect rect{0, 0, double(int64_t(page.image->nWidth) * 72 / hRes),
                      double(int64_t(page.image->nHeight) * 72 / vRes)};
    QvPDFContextRef pdf = nullptr;
    int32_t code = kOVOk;
    if (QvSvcPDFCreateEmptyFileWithQuartz(QFile::encodeName(destination).constData(), &pdf) != 0 || !pdf) {
        code = kOVErrWrite;
    } else {
        QvSvcPDFSetPDFAttributeWithQuartz(pdf, "kCGPDFContextCreator", kOVCreator);
        if (QvSvcPDFAddImageWithQuartz(pdf, image, nullptr, 0, hRes, vRes, rect) != 0) code = kOVErrWrite;
        // Closed even when adding the image failed, since the context has to be given up either
        // way.
        if (QvSvcPDFSavePDFWithQuartzStatus(&pdf, nullptr) != 0) code = kOVErrWrite;
    }
    QvImageRelease(image);
    return code;
}

// The extension of the destination picks the format. The data controller gives the destination the
// source's extension, so a page from a PDF becomes a PDF again.
int32_t saveJpeg(PageImage& page, int32_t compressQTbl, const QString& destination) {
    if (destination.isEmpty()) return kOVErrParam;
    if (isPdfPath(destination)) return savePdf(page, compressQTbl, destination);
    QvHandle jpeg = nullptr;
    if (QvSvcCompressJPEG(page.image, page.desc, compressQTbl, 0, &jpeg) != 0 || !jpeg) {
        if (jpeg) QvSvcDisposeHandle(jpeg);
        return kOVErrProcess;
    }
    // The save call takes the addresses of both the path and the handle, so both are tested again
    // before they are released.
    QvURLRef url = ::strdup(QFile::encodeName(destination).constData());
    const int32_t err = QvSvcSaveJPEGImgFile(&jpeg, uint32_t(QvSvcGetHandleSize(jpeg)), 0, &url, kOVCreator);
    if (url) QvSvcReleaseURL(url);
    if (jpeg) QvSvcDisposeHandle(jpeg);
    return err == 0 ? kOVOk : kOVErrWrite;
}

} // namespace

OVEngineController::OVEngineController(LauncherKind launcher) {
    QVSVC_IMAGE_GLOBAL_PARAMS params{};
    params.ucHardWareType = 40;
    // Copies at most one byte less than the field holds; the zeroed struct supplies the ending
    // null.
    std::strncpy(params.szCreatorName, kOVCreator, sizeof params.szCreatorName - 1);
    (void)launcherForImageFramework(launcher); // temporary previews go to the framework's own folder
    (void)QvSvcImgFrmwkInit(&params, 0);
}

OVEngineController::~OVEngineController() {
    QvSvcImgFrmwkReset(1);
}

// The launcher counts only on the first call, which creates the engine; later calls get the same
// object whatever they pass. call_once lets several threads make that first call at once.
OVEngineController& OVEngineController::defaultEngineController(LauncherKind launcher) {
    std::call_once(g_engineOnce, [launcher] {
        g_engine = new OVEngineController(launcher);
        // Deleting at exit runs the destructor and so resets the framework. The reference must not
        // be used after that.
        std::atexit([] {
            delete g_engine;
            g_engine = nullptr;
        });
    });
    return *g_engine;
}

int32_t OVEngineController::launcherForImageFramework(LauncherKind launcher) {
    return launcher == LauncherKind::HomeApplication ? 0 : 1;
}

// The page index counts from 0. An error from the last step leaves the preview on disk, and the
// caller removes both files, as processPage does.
int32_t OVEngineController::doNewspaperBackgroundFilter(const QString& source, int pageIndex,
                                                        const QString& destination, const QString& preview,
                                                        const QString& pdfPassword, int32_t compressQTbl) {
    if (destination.isEmpty() || preview.isEmpty()) return kOVErrParam;
    PageImage page;
    if (const int32_t err = readPage(source, pageIndex, pdfPassword, page)) return err;
    // The curve comes before both writers, so that preview and result show the same cleared
    // pixels.
    if (const int32_t err = applyToneCurve(page)) return err;
    if (const int32_t err = savePreview(page, preview)) return err;
    return saveJpeg(page, compressQTbl, destination);
}

} // namespace qv::archivebrowser
