// The framework's one-page pipeline behind the worker's seam: raw sides read into framework images,
// the page's parameter record, the pipeline run, and its results turned into JPEG data and the
// side's judgements.

#include "ImageParamAssembly.h"
#include "OnePagePipeline.h"

#include "qvh/CropInfo.h"
#include "qvh/ImgServerEvents.h"
#include "qvh/ServerUtils.h"
#include "qvh/SvcImgGlobalParams.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace qvh {
namespace {

// The kinds' file format in the framework's terms (the settings' format less one): JPEG files.
constexpr uint8_t kJpegFileFormat = 1;

QString fromUrl(QvURLRef url) {
    return url != nullptr ? QFile::decodeName(url) : QString();
}

// A grey copy of a 1-bit page (JPEG has no 1-bit form); null when it cannot be made. The
// framework's black-and-white pages carry a set bit for white.
QVIMG* greyCopy(const QVIMG& mono) {
    QVIMG* grey = nullptr;
    QVRect rect{0, 0, mono.nHeight, mono.nWidth};
    if (CreateNewQVIMGPtr(&grey, &rect, 8) != 0 || grey == nullptr) return nullptr;
    for (int y = 0; y < mono.nHeight; ++y) {
        const uint8_t* in = mono.pData + size_t(y) * size_t(mono.nBPL);
        uint8_t* out = grey->pData + size_t(y) * size_t(grey->nBPL);
        for (int x = 0; x < mono.nWidth; ++x)
            out[x] = (in[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
    }
    return grey;
}

// A side read as grey levels (a one-channel JPEG: depth 8, or 40 as the framework names grey) in the
// layout a colour side is read in (depth 24, RGB), so that a grey side takes the road a colour side
// takes; its description follows. False when the copy cannot be made.
bool greySideAsColour(QVIMG** image, ImageDescriptionExHandle desc) {
    const QVIMG& grey = **image;
    if (grey.nDepth != 8 && grey.nDepth != 40) return true;
    QVIMG* colour = nullptr;
    QVRect rect{0, 0, grey.nHeight, grey.nWidth};
    if (CreateNewQVIMGPtr(&colour, &rect, 24) != 0 || colour == nullptr) return false;
    for (int y = 0; y < grey.nHeight; ++y) {
        const uint8_t* in = grey.pData + size_t(y) * size_t(grey.nBPL);
        uint8_t* out = colour->pData + size_t(y) * size_t(colour->nBPL);
        for (int x = 0; x < grey.nWidth; ++x)
            out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
    }
    QvSvcDisposeQVIMG(*image);
    *image = colour;
    (*desc)->depth = 24;
    return true;
}

// JPEG data of an output image; empty when it cannot be compressed.
QByteArray compress(QVIMG* image, ImageDescriptionExHandle desc, int quality) {
    QVIMG* source = image;
    ImageDescriptionExHandle sourceDesc = desc;
    if (image->nDepth == 1) {
        source = greyCopy(*image);
        sourceDesc = reinterpret_cast<ImageDescriptionExHandle>(QvSvcNewHandle(sizeof(ImageDescriptionEx)));
        if (source == nullptr || sourceDesc == nullptr) {
            if (source != nullptr) QvSvcDisposeQVIMG(source);
            if (sourceDesc != nullptr) QvSvcDisposeHandle(sourceDesc);
            return {};
        }
        **sourceDesc = **desc;
        (*sourceDesc)->depth = 8;
        (*sourceDesc)->dataSize = source->nSize;
    }
    QvHandle stream = nullptr;
    QByteArray jpeg;
    if (QvSvcCompressJPEG(source, sourceDesc, quality, 0, &stream) == 0 && stream != nullptr)
        jpeg = QByteArray(*stream, qsizetype(QvSvcGetHandleSize(stream)));
    if (stream != nullptr) QvSvcDisposeHandle(stream);
    if (source != image) {
        QvSvcDisposeQVIMG(source);
        QvSvcDisposeHandle(sourceDesc);
    }
    return jpeg;
}

class FrameworkPipeline final : public OnePagePipeline {
public:
    ~FrameworkPipeline() override { reset(); }

    int init(const ScanSettingPlist& s) override {
        QVSVC_IMAGE_GLOBAL_PARAMS global;
        CreateSvcImgGlobalParams(&global, s);
        const uint32_t rc = QvSvcImgFrmwkInit(&global, 1);
        if (rc != 0) {
            NSLog("QvhImgProc QvSvcImgFrmwkInit failed: %u", rc);
            return int(rc);
        }
        initialised_ = true;
        return 0;
    }

    int process(const PipelineRequest& request, PipelineSide* face, PipelineSide* back) override {
        markPageInWork();
        if (!initialised_ || request.settings == nullptr || request.page == nullptr) return kErrPageGivenUp;
        const ScanSettingPlist& s = *request.settings;
        QVIMG* faceImage = nullptr;
        QVIMG* backImage = nullptr;
        ImageDescriptionExHandle faceDesc = nullptr, backDesc = nullptr;
        auto release = [&] {
            if (faceImage != nullptr) QvSvcDisposeQVIMG(faceImage);
            if (faceDesc != nullptr) QvSvcDisposeHandle(faceDesc);
            if (backImage != nullptr) QvSvcDisposeQVIMG(backImage);
            if (backDesc != nullptr) QvSvcDisposeHandle(backDesc);
        };
        auto read = [&](const QString& path, QVIMG** image, ImageDescriptionExHandle* desc) {
            if (QvSvcReadQVIMGFromPath(image, desc, QFile::encodeName(path).constData()) != 0 ||
                *image == nullptr || *desc == nullptr || !greySideAsColour(image, *desc))
                return false;
            if (request.resolution > 0) (**desc)->hRes = (**desc)->vRes = request.resolution;
            (**desc)->dataSize = (*image)->nSize;
            return true;
        };
        if (!read(request.faceRawPath, &faceImage, &faceDesc) ||
            (!request.backRawPath.isEmpty() && !read(request.backRawPath, &backImage, &backDesc))) {
            release();
            face->failedStage = QStringLiteral("reading the side");
            return kErrPageGivenUp;
        }

        const QString previewFolder =
            request.workingFolder + QStringLiteral("/PreviewImage/%1").arg(::getpid());
        QDir().mkpath(previewFolder);
        ParamContext context;
        context.workingFolder = request.workingFolder;
        context.indexText = request.indexText;
        context.startKind = request.startKind;
        context.ocrPack = request.ocrPack;
        context.previewFolder = strdup(QFile::encodeName(previewFolder + u'/').constData());
        QVSVC_IMAGE_PARAMS_ALL params{};
        if (!getpImageParamAll(s, *request.page, context, &params)) {
            NSLog("QvhImgProc: a result-file path of page %s is too long", qPrintable(request.indexText));
            std::free(context.previewFolder);
            release();
            face->failedStage = QStringLiteral("naming the result files");
            return kErrPageGivenUp;
        }
        // Invoice reading for receipts of the later models.
        if (params.stCfgCommon.u32DocKind == 2 && s.u8AEDevice == 1 &&
            (request.startKind == QLatin1String(kModeScan) || request.startKind == QLatin1String(kModeRedo)))
            params.stCfgReceipt.u32ReceiptMode = 2;

        QvImgInfoEx* faceOut = nullptr;
        QvImgInfoEx* backOut = nullptr;
        // The call takes the input images over, whatever its outcome. The back's slot is always
        // given: a one-sided book spread comes back as its left page in the face and its right page
        // in the back.
        const uint32_t rc =
            QvSvcDoOnePageImageProcess(faceImage, faceDesc, backImage, backDesc, &faceOut, &backOut,
                                       uint8_t(request.page->npageType & 0xFF), nullptr, &params);
        std::free(context.previewFolder);
        int err = 0;
        if (rc != 0) {
            NSLog("QvhImgProc QvSvcDoOnePageImageProcess failed: 0x%X", rc);
            err = rc == uint32_t(kQvSvcErrDiskFull) ? kErrDiskFull : kErrPageGivenUp;
            face->failedStage = QStringLiteral("image processing (code 0x%1)").arg(rc, 0, 16);
        } else if (!take(faceOut, params, true, face) || !take(backOut, params, false, back)) {
            err = kErrPageGivenUp;
            face->failedStage = QStringLiteral("compressing the page image");
        }
        QvSvcFreeImgInfoEx(faceOut);
        QvSvcFreeImgInfoEx(backOut);
        return err;
    }

    uint32_t analyzeMetaInfo(QVIMG* image, ImageDescriptionExHandle desc, const MetaAnalysisRequest& r,
                             QcImgProcRes* res) override {
        markPageInWork();
        ::QC_OCRPACK_INFO pack{};
        static_assert(sizeof pack.flags == sizeof r.ocrPack.flags);
        for (size_t i = 0; i < sizeof pack.flags; ++i)
            pack.flags[i] = r.ocrPack.flags[i] ? 1 : 0;
        auto text = [](const QByteArray& s) { return s.isEmpty() ? nullptr : s.constData(); };
        return QcAnalyzeMetaInfo(image, desc, r.ocrPath.constData(), r.layoutPath.constData(),
                                 r.metaPath.constData(), r.ocrMode, r.direction, r.searchable, r.langA,
                                 r.meta, r.langB, r.country, 100, r.locale, pack, r.resolution, res,
                                 text(r.layoutInput), text(r.allTextInput), false);
    }

    void reset() override {
        if (initialised_) QvSvcImgFrmwkReset(1);
        initialised_ = false;
    }

private:
    // One output record into the side's results; false when a non-blank image cannot be compressed.
    static bool take(const QvImgInfoEx* info, const QVSVC_IMAGE_PARAMS_ALL& params, bool faceSide,
                     PipelineSide* side) {
        if (info == nullptr) return true;
        side->present = true;
        if (const QcImgProcRes* res = info->pImgProcRes) {
            side->docType = res->nKind;
            side->receiptType = res->nReceiptType;
            side->blank = res->bBlank != 0;
            side->colorMode = res->nColorMode;
            for (int i = 0; i < 4; ++i)
                side->titles[i] =
                    res->pTitle[i] != nullptr ? QString::fromWCharArray(res->pTitle[i]) : QString();
            side->year = res->nYear, side->month = res->nMonth, side->day = res->nDay;
            side->language = res->nLang;
            side->streakError = res->nStreakDetect;
            side->outResolution = res->nResolution;
            side->rotateDir = res->nRotation;
            for (int i = 0; i < 4; ++i) {
                const int64_t xy[2] = {res->corners[i].x, res->corners[i].y};
                std::memcpy(side->docPosition.data() + i * 16, xy, 16);
            }
            if (const QvBookModelInfo* book = res->pBookModel) {
                tagBOOK_MODEL model{};
                std::memcpy(model.iPointX, book->nPointX, sizeof model.iPointX);
                std::memcpy(model.iPointY, book->nPointY, sizeof model.iPointY);
                for (int k = 0; k < 4; ++k) {
                    model.pCurveX[k] = book->pdCurveX[k];
                    model.pCurveY[k] = book->pdCurveY[k];
                    model.iCurveLen[k] = book->nCurveLen[k];
                    model.bCurveFlag[k] = book->bCurveFlag[k] != 0;
                }
                side->bookModel = BookModelData::dataWithBookModel(&model);
            }
        }
        const QVSVC_CFG_KIND& block = QvSvcKindConfig(params, side->docType);
        side->getMetaInfo = block.bGetMeta != 0;
        side->metaInfoPath = QFile::decodeName(faceSide ? params.stCfgCommon.szFaceMetaInfoFile
                                                        : params.stCfgCommon.szBackMetaInfoFile);
        side->previewPath = fromUrl(info->urlPreview);
        side->ocrResultPath = fromUrl(info->urlOcrResult);
        side->layoutResultPath = fromUrl(info->urlLayoutResult);
        if (info->pImage == nullptr || info->hImage == nullptr) return side->blank;
        const ImageDescriptionEx& d = **info->hImage;
        side->width = d.width;
        side->height = d.height;
        side->hRes = d.hRes;
        side->vRes = d.vRes;
        if (side->outResolution <= 0) side->outResolution = d.hRes;
        // A black-and-white page goes into a PDF as it is (the PDF maker codes 1-bit images in fax
        // Group 4); only a JPEG file needs it as grey JPEG data.
        if (info->pImage->nDepth == 1) {
            const QVIMG& mono = *info->pImage;
            side->bytesPerRow = (mono.nWidth + 7) / 8;
            side->bits.resize(qsizetype(side->bytesPerRow) * mono.nHeight);
            for (int y = 0; y < mono.nHeight; ++y)
                std::memcpy(side->bits.data() + qsizetype(y) * side->bytesPerRow,
                            mono.pData + size_t(y) * size_t(mono.nBPL), size_t(side->bytesPerRow));
            if (block.u8FileFormat != kJpegFileFormat) return true;
        }
        side->jpeg = compress(info->pImage, info->hImage, int(block.ucCompressQTbl));
        return !side->jpeg.isEmpty() || side->blank;
    }

    bool initialised_ = false;
};

} // namespace

std::unique_ptr<OnePagePipeline> makeFrameworkPipeline() {
    return std::make_unique<FrameworkPipeline>();
}

} // namespace qvh
