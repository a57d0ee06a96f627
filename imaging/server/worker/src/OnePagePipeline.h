#pragma once

// The worker's seam to the image framework's one-page pipeline and its meta-information analysis. The
// processing runs call only this interface; the binding is made once, on first use. It is the
// framework's unless $QV_IMGPROC_PIPELINE is "fixed": then it is the fixed-cost pipeline for tests and
// benchmarks, which hands each raw JPEG side through unchanged after a fixed delay
// ($QV_IMGPROC_PIPELINE_COST_MS, 0 when unset), reports the file $QV_IMGPROC_PIPELINE_OCR_RESULT as each
// face's OCR result, and as the analysis of a stored page writes a copy of that file as the page's OCR
// result file. Either one, with
// $QV_IMGPROC_PIPELINE_MARK_DIR, first makes a file named by the worker's pid there for every page it takes.

#include "qvh/OCRLanguagePack.h"
#include "qvh/PageObjects.h"
#include "qvh/ScanSettings.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>

namespace qvh {

// One side as the pipeline returns it.
struct PipelineSide {
    bool present = false;
    QByteArray jpeg; // the output image as JPEG data
    // A black-and-white output image as it is: rows of `bytesPerRow` bytes, a set bit for white,
    // the leftmost pixel in the high bit (empty for grey and colour images).
    QByteArray bits;
    int bytesPerRow = 0;
    int width = 0, height = 0, hRes = 0, vRes = 0;
    int docType = 0; // 0 document, 1 business card, 2 receipt, 3 photo
    int receiptType = 0;
    bool blank = false;
    int colorMode = 0;
    std::array<QString, 4> titles;
    int year = 0, month = 0, day = 0;
    int language = 0; // framework code
    int streakError = 0;
    int outResolution = 0;
    int rotateDir = 0;
    KelvaDigPos docPosition{};
    // A book spread's page model in its file form (BookModelData); empty when the side has none.
    QByteArray bookModel;
    QString previewPath, ocrResultPath, layoutResultPath, metaInfoPath;
    bool getMetaInfo = false; // the side's type reads titles and meta information
    // When process() fails: the stage that failed, in words ("reading the side", ...).
    QString failedStage;
};

struct PipelineRequest {
    QString faceRawPath, backRawPath; // back empty for a one-sided sheet
    int resolution = 0;
    int pageType = 0;
    QString indexText; // "<file>_<image>" or "<file>_<image>[<crop>]"
    QString workingFolder;
    const ScanSettingPlist* settings = nullptr;
    const QvhImagePageObject* page = nullptr;
    QString startKind;
    QC_OCRPACK_INFO ocrPack;
};

// What the meta-information analysis of one stored page is asked, in the framework's terms.
struct MetaAnalysisRequest {
    QByteArray ocrPath, layoutPath, metaPath; // empty: not requested
    int ocrMode = 0, direction = 0, searchable = 0, langA = 0, meta = 0, langB = 0, country = 0;
    int locale = 0, resolution = 0;
    QC_OCRPACK_INFO ocrPack;
    QByteArray layoutInput, allTextInput; // earlier result files; empty: none
};

class OnePagePipeline {
public:
    virtual ~OnePagePipeline() = default;
    // 0 when the pipeline is ready in this thread.
    virtual int init(const ScanSettingPlist& settings) = 0;
    // 0, or an error code (149: too little disk space).
    virtual int process(const PipelineRequest& request, PipelineSide* face, PipelineSide* back) = 0;
    // The analysis of one page image; it always consumes the image and its description. 0 or an error
    // code; the results go into *res.
    virtual uint32_t analyzeMetaInfo(QVIMG* image, ImageDescriptionExHandle desc,
                                     const MetaAnalysisRequest& r, QcImgProcRes* res) = 0;
    virtual void reset() = 0;
};

// A raw JPEG side as it was scanned, as a document side of the scan's resolution (300 dpi when
// unknown) that is its own preview; false when the file cannot be read or is no JPEG.
bool readSideAsScanned(const QString& path, int resolution, PipelineSide* side);

// The bound pipeline.
OnePagePipeline& boundPipeline();
void bindPipeline(std::unique_ptr<OnePagePipeline> pipeline);
std::unique_ptr<OnePagePipeline> makeFixedCostPipeline(int costMs);
std::unique_ptr<OnePagePipeline> makeFrameworkPipeline();
// With the fixed-cost pipeline, the prepared OCR result file that stands for every page's recognition
// ($QV_IMGPROC_PIPELINE_OCR_RESULT); else empty.
QString fixedOCRResultFile();
// Makes the mark file of $QV_IMGPROC_PIPELINE_MARK_DIR, when that is set.
void markPageInWork();
// With the fixed-cost pipeline and $QV_IMGPROC_PIPELINE_DIE_ON_PAGE=1, a worker ends as soon as a page
// reaches it, before it answers the hand-over: a page that kills its worker.
bool fixedPipelineDiesOnPage();

} // namespace qvh
